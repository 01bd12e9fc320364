// When the drift limits of a beam section material read the member's displacements: the
// element forms its total displacements for them only then.
#pragma once

namespace zk_beam_drift {

// The drift bits (13 to 16) and the shear and bending bits (2, 3, 5, 6 and 8, 9, 11, 12)
// of a section check's status.
constexpr unsigned kDriftBits = 0xF000u;
constexpr unsigned kCauseBits = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7) | (1u << 8) |
                                (1u << 10) | (1u << 11);

// What is left of the bending and shear stiffness of a member that lost them, in the
// matrix: it carries nothing, and a trace keeps the nodes that only it holds from being
// free.
constexpr double kFailedMemberStiffness = 1e-4;

// A member with a drift bit in its history keeps those bits whatever it drifts; one
// with no shear or bending bit meets no drift limit.
constexpr bool reads_displacements(unsigned status, unsigned history) {
  return (history & kDriftBits) == 0u && (status & kCauseBits) != 0u;
}

}  // namespace zk_beam_drift
