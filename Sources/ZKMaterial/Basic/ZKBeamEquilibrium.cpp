// Checks after the section check: the equilibrium of a limited element and the drift
// limits of its members, through the material interface.
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"

namespace {

// Passes end forces and resistances on to the drift checks, and brings the forces of a limited
// element back into balance. Forces are one vector, first end at 1 to 6 and second at 7 to 12, and
// status bits 1 to 12 follow that numbering. The balance step changes forces and status in place,
// in a fixed order: axial, shear and torsion pairs, then shear against moments, then the bits.
constexpr unsigned int bit(int n) { return 1u << (n - 1); }

// Gives null for a missing element or fewer than six rows, so the drift checks get either null or
// a vector with all six components.
RCV* vector_of(ZKBeam_3DElementData* u, int which) {
  if (!u) return nullptr;
  RCV& v = which == 1 ? u->end_1 : u->end_2;
  return v.rows() >= 6 ? &v : nullptr;
}

// The end with the larger magnitude takes the other's (opposite) value.
void equalise(RCV& f, int k) {
  if (std::fabs(f(k)) > std::fabs(f(k + 6))) f(k) = -f(k + 6);
  else f(k + 6) = -f(k);
}

}  // namespace

unsigned int ZKBeamBaseMaterial::check_flexural_and_shear_element_drift_limits(RCVO& d1, RCVO& d2, double length,
                                                                                ZKBeamGeometry*, RCVO* forces,
                                                                                ZKBeam_3DElementData* ultimate,
                                                                                unsigned int status,
                                                                                unsigned int history) {
  if (!forces) return 0;
  return drift_limits(d1, d2, length, *forces, vector_of(ultimate, 1), vector_of(ultimate, 2), status, history);
}

unsigned int ZKBeamBaseMaterial::check_flexural_element_drift_limits(RCVO& d1, RCVO& d2, double length,
                                                                     ZKBeamGeometry* geometry, RCVO* forces,
                                                                     ZKBeam_3DElementData* ultimate) {
  if (!forces) return 0;
  return check_flexural_drift(d1, d2, length, geometry, *forces, vector_of(ultimate, 1), vector_of(ultimate, 2));
}

unsigned int ZKBeamBaseMaterial::check_shear_element_drift_limits(RCVO& d1, RCVO& d2, double length,
                                                                  ZKBeamGeometry* geometry, RCVO* forces,
                                                                  ZKBeam_3DElementData* ultimate) {
  if (!forces) return 0;
  return check_shear_drift(d1, d2, length, geometry, *forces, vector_of(ultimate, 1), vector_of(ultimate, 2));
}

// Returns 1 when the axial pair was limited, moments were scaled, or shears were cut after the
// first iteration. Equalising shear or torsion alone leaves it 0.
int ZKBeamBaseMaterial::check_beam_equilibrium(double L, RCVO* forces, unsigned int& status, int iteration,
                                               ZKBeam_3DElementData* ultimate, RCV& midpoint) {
  if (!forces) return 0;
  RCV& f = *forces;
  int result = 0;
  auto has = [&](int n) { return (status & bit(n)) != 0; };
  // 1, 2. Equal end forces of the limited components.
  if (has(1) || has(7)) {
    equalise(f, 1);
    result = 1;
  }
  if (has(2) || has(8)) equalise(f, 2);
  if (has(3) || has(9)) equalise(f, 3);
  if (has(4) || has(10)) equalise(f, 4);
  if (has(13)) equalise(f, 2);
  if (has(15)) equalise(f, 3);
  // 3, 4. Shear against the end moments of its plane.
  auto plane = [&](int v, int m, double sign) {
    const double sum = f(m) + f(m + 6);
    // An element of almost no length takes half the difference of its end shears, which avoids the
    // division.
    const double V = std::fabs(L) > 1e-10 ? sign * sum / L : f(v + 6) / 2.0 - f(v) / 2.0;
    // The negated test also leaves the plane alone when V is not a number.
    if (!(std::fabs(V - f(v + 6)) >= 1e-10)) return;
    if (std::fabs(V) >= std::fabs(f(v + 6))) {
      double k = 1.0;
      // With L = 4, moments 10 and 6 and shears -3 and 3, V is 4 and k = 6 * 0.5 * 4 / 16 = 0.75.
      // The moments become 7.5 and 4.5, whose sum over L is the shear 3. A shear of opposite sense
      // clamps k to 0.
      if (std::fabs(sum) > 1e-10) k = std::clamp(sign * (f(v + 6) - f(v)) * 0.5 * L / sum, 0.0, 1.0);
      f(m) *= k;
      f(m + 6) *= k;
      result = 1;
    } else {
      f(v + 6) = signed_by(V, f(v + 6));
      f(v) = signed_by(V, f(v));
      if (iteration > 1) result = 1;
    }
  };
  plane(3, 5, 1.0);
  plane(2, 6, -1.0);
  // 5. Components that fell back below their resistance lose their bits.
  auto clear_below = [&](const RCV* u, int j, double x, int n) {
    if (!u || u->rows() < j) return;
    const double U = std::fabs((*u)(j));
    // The bit goes once the force is about 1% under the resistance: for U = 200, 198 clears it and
    // 199 keeps it.
    if (U - std::fabs(x) + 1e-10 >= 0.01 * std::max(U, 1e-10)) status &= ~bit(n);
  };
  const RCV* u1 = ultimate ? &ultimate->end_1 : nullptr;
  const RCV* u2 = ultimate ? &ultimate->end_2 : nullptr;
  const RCV* um = ultimate ? &ultimate->mid_section : nullptr;
  for (int j = 1; j <= 6; ++j) {
    clear_below(u1, j, f(j), j);
    clear_below(u2, j, f(j + 6), j + 6);
    // Midpoint components use bits 17 to 22.
    if (midpoint.rows() >= j) clear_below(um, j, midpoint(j), j + 16);
  }
  // 6. Drift bits without their cause.
  if (!has(2) && !has(3) && !has(4)) status &= ~bit(13);
  // Reads status as step 5 left it, so this must stay after the clearing.
  if (!has(8) && !has(9) && !has(10)) status &= ~bit(15);
  if (!has(1) && !has(5) && !has(6)) status &= ~bit(14);
  if (!has(7) && !has(11) && !has(12)) status &= ~bit(16);
  return result;
}
