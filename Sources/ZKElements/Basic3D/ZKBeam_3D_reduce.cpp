// Reduction of the beam's end forces to the resistance of its section: the section
// material's check says which components exceed their resistance (status bits from 1:
// component j of one end j, of the other end j + 6, of the mid-section j + 16); shears
// are cut to the ultimate shear and the end moments cut until they fit it (secant steps
// on the moment reduction o, bisection once the root is bracketed).
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKBeam_3D.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKException.h"

namespace {

constexpr unsigned bit(int b) { return 1u << (b - 1); }

// |v| with the sign of x; an x of no magnitude counts as positive.
double with_sign_of(double v, double x) {
  return std::fabs(x) <= 2.2250738585072014e-303 || x > 0.0 ? std::fabs(v) : -std::fabs(v);
}

struct Direction {
  int component;        // 2 (y) or 3 (z)
  int moment_1, moment_2;  // end moments of the plane
  unsigned shear_bits;
  unsigned bending_bits;
};

const Direction kDirections[2] = {
    {2, 6, 12, bit(2) | bit(8) | bit(18), bit(6) | bit(12) | bit(22)},
    {3, 5, 11, bit(3) | bit(9) | bit(19), bit(5) | bit(11) | bit(21)},
};
constexpr unsigned kAllShearBits = bit(2) | bit(3) | bit(8) | bit(9) | bit(18) | bit(19);

void set_shear(RCVO& F, RCV& S, int c, double V) {
  F(c) = with_sign_of(V, F(c));
  F(c + 6) = with_sign_of(V, F(c + 6));
  S(c) = with_sign_of(V, S(c));
}

}  // namespace

int ZKBeam_3D::reduce_element_forces(ZKElement* element, double L, RCVO& F, ZKMaterial* material,
                                     ZKBeamGeometry* geometry, RCVO& total_displacements,
                                     RCVO& displacement_increments, ZKBeam_3DElemNLParams* P, RCV& S) {
  const double tol = geometry->iter_tol;
  const int itmax = geometry->miter;
  P->decor = 0;
  P->mdcor = 0;
  ZKBeam_3DElementData* U = nullptr;
  {
    int at = -1;
    get_object_ptr(element->internal_data_list, ZK_ULTIMATE_BEAM_FORCES, at, U, -1, 0);
  }
  if (U == nullptr) throw_zk(ZKException, 303, "0");
  auto check = [&] {
    return material->check_beam_M_N_T(element, L, geometry, &F, total_displacements, displacement_increments, P, U,
                                      S);
  };

  const double Vy0 = std::fabs(F(2)), Vz0 = std::fabs(F(3));
  unsigned& DECOR = P->decor;
  DECOR = check();
  int i = 0;
  if (DECOR != 0) {
    // Shear from the end moments of a plane whose bending exceeds its resistance.
    {
      const double V = (DECOR & kDirections[0].bending_bits) != 0 ? (F(6) + F(12)) / L : Vy0;
      set_shear(F, S, 2, V);
    }
    {
      const double V = (DECOR & kDirections[1].bending_bits) != 0 ? (F(5) + F(11)) / L : Vz0;
      set_shear(F, S, 3, V);
    }
    double Vy = std::fabs(F(2)), Vz = std::fabs(F(3));
    for (int d = 0; d < 2; ++d) {
      if (d == 1 && (DECOR & kAllShearBits) == 0) break;
      const Direction& dir = kDirections[d];
      const int c = dir.component;
      DECOR &= ~dir.shear_bits;
      i = 1;
      double o = 0.0, oa = 0.0, Wa = 0.0, ob = 0.0, Wb = 0.0;
      double sum = 0.0, m_min = 0.0, sign_reduced = 1.0, sign_other = 1.0;
      int reduced = 0;  // moment index of the end that is reduced
      int other = 0;
      for (;;) {
        set_shear(F, S, 2, Vy);
        set_shear(F, S, 3, Vz);
        DECOR |= check();
        if (DECOR == 0) return i;
        if ((DECOR & kAllShearBits) == 0 || (DECOR & dir.shear_bits) == 0) break;
        const double Vu = std::min({std::fabs(U->end_1(c)), std::fabs(U->end_2(c)), std::fabs(U->mid_section(c))});
        set_shear(F, S, c, Vu);
        if (i == 1) {
          const double M1 = F(dir.moment_1), M2 = F(dir.moment_2);
          sum = M1 + M2;
          reduced = std::fabs(M1) > std::fabs(M2) ? dir.moment_1 : dir.moment_2;
          other = reduced == dir.moment_1 ? dir.moment_2 : dir.moment_1;
          m_min = F(other);
          sign_reduced = with_sign_of(1.0, F(reduced));
          sign_other = with_sign_of(1.0, F(other));
          Wa = Vu * L - std::fabs(sum);
          if (Wa >= -1e-10) break;  // the end moments fit already
          o = 1.0 - Vu * L / std::fabs(sum);
          ob = o;
        } else {
          const double W = Vu * L - std::fabs(sum) * (1.0 - o);
          if (i == 2) {
            Wb = W;
          } else if (W * Wa >= 0.0) {
            if (o <= ob) {
              oa = o;
              Wa = W;
            } else {
              oa = ob;
              Wa = Wb;
              ob = o;
              Wb = W;
            }
          } else if (oa < o) {
            ob = o;
            Wb = W;
          } else {
            ob = oa;
            Wb = Wa;
            oa = o;
            Wa = W;
          }
          if (!(std::fabs(W) > Vu * tol && i <= itmax && std::fabs(W) > 1e-10)) break;
          if (Wa * Wb >= 0.0 && std::fabs(Wb - Wa) > std::fabs(ob - oa) * 2.220446049250313e-13)
            o = oa - (ob - oa) * Wa / (Wb - Wa);
          else
            // Bracketed root, or two points of one residual (no secant): halve the interval.
            o = (oa + ob) / 2.0;
        }
        F(reduced) = sign_reduced * std::fabs(m_min - (1.0 - o) * sum);
        F(other) = sign_other * std::fabs(m_min);
        DECOR &= ~dir.bending_bits;
        ++i;
      }
      // The next direction's checks see this direction's shear as reduced, not the
      // elastic shear again.
      Vy = std::fabs(F(2));
      Vz = std::fabs(F(3));
    }
    // The three values of each shear component share the smallest magnitude.
    for (int c = 2; c <= 3; ++c) {
      const double m = std::min({std::fabs(F(c)), std::fabs(F(c + 6)), std::fabs(S(c))});
      set_shear(F, S, c, m);
    }
  }
  DECOR |= material->check_flexural_and_shear_element_drift_limits(total_displacements, displacement_increments, L,
                                                                   geometry, &F, U, DECOR, P->udcor);
  P->mdcor = DECOR;
  for (int j = 1; j <= 6; ++j) S(j) = (F(j + 6) - F(j)) / 2.0;
  return i;
}
