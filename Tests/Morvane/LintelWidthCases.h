// Lintel widths against the thickness of the opening they span, and whether the
// derivation warns of them (0.1 m or more apart): the cases of the mesh warning and of
// the mark on the Windows/Doors page, so that the two keep one rule.
#pragma once

namespace mv_test {

struct LintelWidthCase {
  double b, thickness;
  bool warned;
};

inline constexpr LintelWidthCase kLintelWidthCases[] = {
    {0.36, 0.36, false},  // as wide as the wall
    {0.30, 0.36, false},  // 0.06 m narrower
    {0.44, 0.36, false},  // 0.08 m wider
    {0.25, 0.36, true},   // a 0.25 m lintel in a 0.36 m outer wall
    {0.26, 0.36, true},   // 0.1 m narrower
    {0.48, 0.36, true},   // 0.12 m wider
    {0.25, 0.25, false},  // an inner wall's lintel
};

}  // namespace mv_test
