// Reduction of the beam's end forces to the resistance of its section: the section
// material's check says which components exceed their resistance (status bits from 1:
// component j of one end j, of the other end j + 6, of the mid-section j + 16); shears
// are cut to the ultimate shear and the end moments cut until they fit it (secant steps
// on the moment reduction o, bisection once the root is bracketed). Whatever way the
// reduction ends, the element leaves it in equilibrium: V L = M1 + M2 in both planes and
// equal and opposite end forces, so that the residual and the reactions see a balanced
// element (the element's nodal forces: F(2) = (F(6) + F(12)) / L, F(3) = -(F(5) + F(11)) / L).
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKBeam_3D.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamCheckPass.h"
#include "ZKMaterial/ZKBeamDriftRule.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr unsigned bit(int b) { return 1u << (b - 1); }

// |v| with the sign of x; an x of no magnitude counts as positive.
double with_sign_of(double v, double x) {
  // Not below -2.2250738585072014e-303 (a NaN is): |x| of no magnitude or x positive.
  return x >= -2.2250738585072014e-303 ? std::fabs(v) : -std::fabs(v);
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

// The end moments a (the larger) and b brought to the sum T (of the sign of a + b, not
// above it in magnitude). The larger end comes down first; once it is down to the other
// end's magnitude both come down together, so that no end turns against the other and
// the end that governs the shear resistance is relieved too.
void share_moment_sum(double& a, double& b, double T) {
  const bool same_sign = a * b > 0.0;
  if (same_sign && std::fabs(T) < 2.0 * std::fabs(b)) {
    a = b = T / 2.0;
  } else {
    a = T - b;
  }
}

constexpr double kBalanceTol = 1e-9;

// Equal and opposite end forces and shears that match the end moments. A plane whose
// moments need more shear than it carries (the shear was cut to its resistance) gets its
// end moments reduced to the shear; one whose shear exceeds what its moments give (the
// moments were cut) gets the shear of its moments. True when anything changed.
bool balance_end_forces(RCVO& F, double L) {
  bool changed = false;
  auto set = [&](int j, double v) {
    if (F(j) != v) changed = true;
    F(j) = v;
  };
  // Axial force and torsion: the smaller end value at both ends.
  for (int j : {1, 4}) {
    const double m = std::min(std::fabs(F(j)), std::fabs(F(j + 6)));
    const double s = std::fabs(F(j + 6)) > 0.0 ? F(j + 6) : -F(j);
    set(j + 6, with_sign_of(m, s));
    set(j, -F(j + 6));
  }
  if (!(L > 0.0)) return changed;
  // x-y plane: shear 2, moments 6 and 12, F(2) = sum / L; x-z plane: shear 3, moments 5
  // and 11, F(3) = -sum / L.
  const struct {
    int shear, m1, m2;
    double sign;
  } planes[2] = {{2, 6, 12, 1.0}, {3, 5, 11, -1.0}};
  for (const auto& p : planes) {
    const double V = std::min(std::fabs(F(p.shear)), std::fabs(F(p.shear + 6)));
    double a = F(p.m1), b = F(p.m2);
    double sum = a + b;
    if (std::fabs(sum) > V * L * (1.0 + kBalanceTol) + 1e-12) {
      const double T = with_sign_of(V * L, sum);
      if (std::fabs(a) >= std::fabs(b))
        share_moment_sum(a, b, T);
      else
        share_moment_sum(b, a, T);
      set(p.m1, a);
      set(p.m2, b);
      sum = a + b;
    }
    const double shear = p.sign * sum / L;
    if (std::fabs(F(p.shear) - shear) > kBalanceTol * (std::fabs(shear) + 1e-12)) set(p.shear, shear);
    if (std::fabs(F(p.shear + 6) + shear) > kBalanceTol * (std::fabs(shear) + 1e-12)) set(p.shear + 6, -shear);
  }
  return changed;
}

// The end moments of a plane exceed what its shear carries.
bool moments_exceed_shear(const RCVO& F, double L, int c, int m1, int m2) {
  return std::fabs(F(m1) + F(m2)) > std::fabs(F(c)) * L * (1.0 + kBalanceTol) + 1e-12;
}

// In a try that holds back the members' failures (see the arc-length step), a member that
// meets its drift limit keeps its forces while the step finds its equilibrium with them.
// Then its shear and bending follow, elastically, what it deforms from the state it met
// its limit in, up to the unreleased share of the forces it had there: a member the
// others unload carries less, as a member at its resistance does, instead of pressing a
// fixed force on a storey that cannot carry it. The member stays released for the rest of
// the try with the components its limit took out then, whatever its checks find later. A
// member that failed in an earlier step carries none as always. `trial` holds the
// member's elastic trial forces; `limits` applies the drift limits to F and U.
// Which of a member end's six forces are shear and bending (not N and T).
constexpr bool kShearAndBending[6] = {false, true, true, false, true, true};

template <class Limits>
unsigned held_drift_limits(ZKStructures& model, const ZKElement* element, unsigned history, RCVO& F,
                           ZKBeam_3DElementData& U, const double (&trial)[12], Limits limits) {
  RCV* const parts[] = {&F, &U.end_1, &U.end_2, &U.mid_section};
  ZKStructures::ReleasedMember met;
  {
    const std::lock_guard<std::mutex> lock(model.failed_members_guard);
    const auto found = model.released_members.find(element);
    if (found != model.released_members.end()) met = found->second;
  }
  if (met.forces.empty() && (history & zk_beam_drift::kDriftBits) != 0) return limits();
  std::vector<double> now;
  for (const RCV* v : parts)
    for (int i = 1; i <= v->rows(); ++i) now.push_back((*v)(i));
  const unsigned bits = limits();
  if (met.forces.empty() && (bits & zk_beam_drift::kDriftBits) == 0) return bits;
  const double share = model.drift_release;
  auto keep_forces = [&] {
    std::size_t k = 0;
    for (RCV* v : parts)
      for (int i = 1; i <= v->rows(); ++i) (*v)(i) = now[k++];
  };
  if (!(share > 0.0)) {
    keep_forces();
    const std::lock_guard<std::mutex> lock(model.failed_members_guard);
    ++model.held_members;
    return bits & ~zk_beam_drift::kDriftBits;
  }
  if (met.forces.empty()) {
    met.forces = now;
    met.trial.assign(trial, trial + 12);
    // The member's shear and bending, and its resistances, that the limits zeroed.
    for (const RCV* v : parts)
      for (int i = 1; i <= v->rows(); ++i)
        met.taken.push_back((*v)(i) == 0.0 && (v != &F || kShearAndBending[(i - 1) % 6]));
    met.drift_bits = bits & zk_beam_drift::kDriftBits;
    met.from = share;
    const std::lock_guard<std::mutex> lock(model.failed_members_guard);
    model.released_members.emplace(element, met);
  }
  // The components taken out come back as the elastic continuation from the state at the
  // limit, scaled back where it exceeds the unreleased share. One scale for all of them
  // keeps the member's end forces in balance.
  keep_forces();
  double continued[12] = {};
  double held = 0.0, reached = 0.0;
  for (std::size_t k = 0; k < 12; ++k) {
    if (!met.taken[k]) continue;
    continued[k] = met.forces[k] + (trial[k] - met.trial[k]);
    held += met.forces[k] * met.forces[k];
    reached += continued[k] * continued[k];
  }
  const double cap = (1.0 - share) * std::sqrt(held);
  reached = std::sqrt(reached);
  const double scale = reached > cap ? cap / reached : 1.0;
  for (std::size_t k = 0; k < 12; ++k)
    if (met.taken[k]) F(static_cast<int>(k) + 1) = scale * continued[k];
  {
    const std::lock_guard<std::mutex> lock(model.failed_members_guard);
    model.released_members[element].carried = scale;
  }
  // Their resistances keep the unreleased share.
  std::size_t k = static_cast<std::size_t>(F.rows());
  for (int p = 1; p < 4; ++p)
    for (int i = 1; i <= parts[p]->rows(); ++i, ++k)
      if (met.taken[k]) (*parts[p])(i) = (1.0 - share) * met.forces[k];
  return (bits & ~zk_beam_drift::kDriftBits) | met.drift_bits;
}

}  // namespace

int ZKBeam_3D::reduce_element_forces(ZKElement* element, double L, RCVO& F, ZKMaterial* material,
                                     ZKBeamGeometry* geometry, RCVO& total_displacements,
                                     RCVO& displacement_increments, ZKBeam_3DElemNLParams* P, RCV& S,
                                     const RM* dofs_transf, RCV* nodal, ZKBeam_3DElementData* ultimate) {
  const double tol = geometry->iter_tol;
  const int itmax = geometry->miter;
  // The elastic trial forces, which a member released in parts follows.
  double trial[12];
  for (int j = 0; j < 12; ++j) trial[j] = F(j + 1);
  P->decor = 0;
  P->mdcor = 0;
  ZKBeam_3DElementData* U = ultimate;
  if (U == nullptr) {
    // The elements' records mostly lie at like positions: the last one found is tried first.
    thread_local int hint = -1;
    int at = -1;
    get_object_ptr(element->internal_data_list(), ZK_ULTIMATE_BEAM_FORCES, at, U, hint, 0);
    if (at > 0) hint = at;
  }
  if (U == nullptr) throw_zk(ZKException, 303, "0");
  // The checks below see one material, element, geometry and length.
  const ZKBeamCheckPass pass;
  // The total displacements, which only some drift limits read.
  auto plain_drift_limits = [&](unsigned status) {
    if (dofs_transf != nullptr && nodal != nullptr && zk_beam_drift::reads_displacements(status, P->udcor))
      get_total_local_elem_displacements(FE_Model_Ptr.get(), element, *dofs_transf, *nodal, total_displacements);
    return material->check_flexural_and_shear_element_drift_limits(total_displacements, displacement_increments, L,
                                                                   geometry, &F, U, status, P->udcor);
  };
  auto drift_limits = [&](unsigned status) {
    ZKStructures* structures = ZKStructures::holding_failures(FE_Model_Ptr.get());
    if (structures == nullptr) return plain_drift_limits(status);
    return held_drift_limits(*structures, element, P->udcor, F, *U, trial,
                             [&] { return plain_drift_limits(status); });
  };
  auto check = [&] {
    return material->check_beam_M_N_T(element, L, geometry, &F, total_displacements, displacement_increments, P, U,
                                      S);
  };

  const double Vy0 = std::fabs(F(2)), Vz0 = std::fabs(F(3));
  unsigned& DECOR = P->decor;
  DECOR = check();
  int i = 0;
  // The shears the checks below cut to their resistances: a pass clears its plane's
  // shear bits to see whether the shear still exceeds, and a shear the other plane's pass
  // already cut no longer does, yet the member stays at its shear resistance for the
  // drift limit.
  unsigned cut_shears = 0;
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
      const Direction& dir = kDirections[d];
      // The check cuts shears itself: a plane whose moments no longer fit its shear needs
      // the reduction as much as one with a shear bit.
      if (d == 1 && (DECOR & kAllShearBits) == 0 && !moments_exceed_shear(F, L, 3, 5, 11)) break;
      const int c = dir.component;
      DECOR &= ~dir.shear_bits;
      i = 1;
      double o = 0.0, oa = 0.0, Wa = 0.0, ob = 0.0, Wb = 0.0;
      double sum = 0.0, m_reduced = 0.0, m_min = 0.0;
      int reduced = 0;  // moment index of the end that is reduced
      int other = 0;
      for (;;) {
        set_shear(F, S, 2, Vy);
        set_shear(F, S, 3, Vz);
        const unsigned found = check();
        cut_shears |= found & kAllShearBits;
        DECOR |= found;
        // Once the moments are being reduced, the root of W is followed to the end: a
        // check that passes means only that the root was overshot.
        if (i == 1) {
          if (DECOR == 0) {
            if (balance_end_forces(F, L))
              for (int j = 1; j <= 6; ++j) S(j) = (F(j + 6) - F(j)) / 2.0;
            if (cut_shears == 0) return i;
            // Nothing exceeds any more, but a shear an earlier pass cut still meets the
            // drift limit.
            DECOR = cut_shears;
            DECOR |= drift_limits(DECOR);
            P->mdcor = DECOR;
            for (int j = 1; j <= 6; ++j) S(j) = (F(j + 6) - F(j)) / 2.0;
            return i;
          }
          if (((DECOR & kAllShearBits) == 0 || (DECOR & dir.shear_bits) == 0) &&
              !moments_exceed_shear(F, L, c, dir.moment_1, dir.moment_2))
            break;
        }
        const double Vu = std::min({std::fabs(U->end_1(c)), std::fabs(U->end_2(c)), std::fabs(U->mid_section(c))});
        set_shear(F, S, c, Vu);
        if (i == 1) {
          const double M1 = F(dir.moment_1), M2 = F(dir.moment_2);
          sum = M1 + M2;
          reduced = std::fabs(M1) > std::fabs(M2) ? dir.moment_1 : dir.moment_2;
          other = reduced == dir.moment_1 ? dir.moment_2 : dir.moment_1;
          m_reduced = F(reduced);
          m_min = F(other);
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
        // The moments of the first pass brought to the sum (1 - o) of theirs.
        double a = m_reduced, b = m_min;
        share_moment_sum(a, b, (1.0 - o) * sum);
        F(reduced) = a;
        F(other) = b;
        DECOR &= ~dir.bending_bits;
        ++i;
      }
      // The next direction's checks see this direction's shear as reduced, not the
      // elastic shear again. The other shear stays as it came: the check cut it at one end
      // only, end 1 or end 2 as the member happens to be numbered, and its own pass starts
      // from the shear both ends carry.
      (d == 0 ? Vy : Vz) = std::fabs(F(c));
    }
    // The three values of each shear component share the smallest magnitude.
    for (int c = 2; c <= 3; ++c) {
      const double m = std::min({std::fabs(F(c)), std::fabs(F(c + 6)), std::fabs(S(c))});
      set_shear(F, S, c, m);
    }
    // The iteration limit, a shear cut by the check in the other plane's pass and the
    // check's own cuts leave end forces that need not match: the element is balanced here.
    balance_end_forces(F, L);
  }
  DECOR |= cut_shears;
  DECOR |= drift_limits(DECOR);
  P->mdcor = DECOR;
  for (int j = 1; j <= 6; ++j) S(j) = (F(j + 6) - F(j)) / 2.0;
  return i;
}
