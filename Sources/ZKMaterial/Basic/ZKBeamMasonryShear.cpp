// Shear resistance of a masonry section by building code: the compressed area, the
// masonry and the dowel action of the longitudinal bars.
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKUtils/utility.h"

namespace {

// Smallest area the axial force may be divided by.
constexpr double kTiny = 2.2250738585072014e-303;
// Relative limit: a divisor smaller than this share of the dividend counts as zero.
constexpr double kRel = 2.220446049250313e-13;

}  // namespace

// Returns the compressed depth times b1 and sets A_b to the area of the bars inside the compressed
// zone. Compression is negative N; without it both are 0 for a non-negative b2.
double ZKBeamMasonryMaterial::calculate_shear_area(ZKBeamGeometry* geometry, double b1, double b2, double N, double M,
                                                   double& A_b, double f_d) const {
  A_b = 0.0;
  if (N >= -1e-10) return std::min(0.0, b2) * b1;
  const double W = geometry ? geometry->width : 0.0;
  const double n = std::fabs(N), m = std::fabs(M);
  const bool along_b2 = std::fabs(b2 - W) > 1e-10;
  const double L = along_b2 ? b2 : b1;
  // With next to no axial force the eccentricity is put just outside the section, which makes L_e
  // zero.
  const double e = n > m * kRel ? m / n : L / 2.0 + 1e-10;
  // Length under a triangular stress that cannot pull: L = 3 and e = 1 give 3 * (1.5 - 1) = 1.5,
  // and e up to L / 6 gives the full L.
  const double L_e = e < L / 2.0 - 1e-10 ? std::min(3.0 * (L / 2.0 - e), L) : 0.0;
  const double t = along_b2 ? b1 : b2;
  const double block = std::fabs(f_d) * LAMBDA * t;
  // Without strength the stress block spans the whole section.
  const double L_b = block > 0.0 ? n / block : b2;
  // The longer estimate wins, within b2. For b1 = 0.25, b2 = 3, n = 600, m = 750, a strength of
  // 2000 and LAMBDA = 0.8, L_b = 600 / 400 = 1.5 and L_e = 0.75, so L_c = 1.5.
  const double L_c = std::min(std::max({L_b, L_e, 0.0}), b2);
  if (geometry && geometry->number_of_bars() > 0) {
    const bool b1_is_w = std::fabs(b1 - W) <= 1e-10;
    const bool b2_is_w = std::fabs(b2 - W) <= 1e-10;
    double lo = 0.0, hi = 0.0;
    bool use_z = true;
    if (b1_is_w) {
      // In a section more than four times as long as wide, the zone searched for bars is at least
      // b1 deep, even if L_c is less. The returned area still uses L_c.
      const double u = (L_c >= b1 || b1 >= b2 / 4.0) ? L_c : b1;
      // The sign of M picks the compressed end; a moment near zero falls to the else side. The
      // branch below uses the opposite ends.
      if (M <= -1e-10) lo = b2 / 2.0 - u, hi = b2 / 2.0;
      else lo = -b2 / 2.0, hi = -b2 / 2.0 + u;
    } else if (b2_is_w) {
      use_z = false;
      const double u = (L_c >= b2 || b2 >= b1 / 4.0) ? L_c : b2;
      if (M <= -1e-10) lo = -b2 / 2.0, hi = -b2 / 2.0 + u;
      else lo = b2 / 2.0 - u, hi = b2 / 2.0;
    }
    for (int i = 1; i <= geometry->number_of_bars(); ++i) {
      const double c = use_z ? geometry->transf_z2glob(geometry->bar_coords(2)(i))
                             : geometry->transf_y2glob(geometry->bar_coords(1)(i));
      if (is_between(c, lo, hi)) A_b += geometry->transf_area2glob(geometry->bar_areas(i));
    }
  }
  return L_c * b1;
}

// Adds the dowel action of the bars to the masonry resistance. Codes other than 3 use one strength
// formula; code 3 takes the lower of two and has its own pushover form.
double ZKBeamMasonryMaterial::calculate_shear_from_solid_and_long_reinforcement(ZKBeamGeometry* geometry,
                                                                                const ShearInput& in) const {
  const int code = in.building_code;
  const double k = code == 2 ? 0.2 : (code == 3 ? COEFF_LAMBDA_C : 0.0);
  double N_s = std::fabs(in.N) > in.N_limit ? in.N_limit : in.N;
  N_s = signed_by(N_s, in.N);
  double Md = 0.0;
  if (in.Md > 0.0) Md = std::min(in.Md, in.Mu);
  else if (in.Md < 0.0) Md = std::max(in.Md, in.Mu);
  // A moment that dM turns against Mu counts as zero: Md = 50, dM = 60 and Mu = 80 leave -10, so
  // M_p = 0.
  const double M_p = (Md - in.dM) * in.Mu >= 0.0 ? Md - in.dM : 0.0;
  const double M_s = signed_by(std::min(std::fabs(M_p), std::fabs(in.M)), in.M);

  double A_b = 0.0;
  const double A_sh = calculate_shear_area(geometry, in.b1, in.b2, N_s, M_s, A_b, in.f_d);
  double A = std::max(A_sh, in.A_c);
  const double A_l = std::max(A_b, in.A_sc);
  const bool bars = geometry && geometry->number_of_bars() > 0;
  const double dowel_area = (bars && (code == 2 || code == 3)) ? A_l : in.A_sc;
  if (bars && (code == 0 || code == 1)) A = in.b1 * in.b2;
  const double V_d = k * dowel_area * in.f_yd_mean;
  // Tension must not lower the friction strength below, so only compression is kept.
  if (N_s > -1e-10) N_s = 0.0;
  const bool reduce = std::fabs(A) > kTiny && std::fabs(A) > kRel * std::fabs(N_s);
  const double gamma = GAMMA_M != 0.0 ? GAMMA_M : 1.0;

  if (code != 3) {
    double f_v;
    if (std::fabs(F_VD) > 1e-10) {
      f_v = F_VD;
    } else {
      double f_vk = R_RATIO * F_VK0, f_vlt = F_VLT;
      if (reduce) {
        // N_s is not positive here, so this raises the strength: 200 with COEFF_F_VK = 0.4, N_s =
        // -100 and A = 0.5 becomes 280.
        f_vk -= COEFF_F_VK * N_s / A;
        f_vlt -= F_VLT_COEFF * N_s / A;
      }
      // F_VLT is an upper limit: 280 against 250 with gamma = 2 gives 125. A given F_VD skips both
      // this limit and gamma.
      f_v = f_vk >= 0.0 ? std::min(f_vlt, f_vk) / gamma : 0.0;
    }
    return V_d + f_v * A;
  }

  const double W = geometry ? geometry->width : 0.0;
  const bool b1_is_w = std::fabs(in.b1 - W) <= 1e-10;
  const double t_w = b1_is_w ? in.b1 : in.b2;
  const double l_w = b1_is_w ? in.b2 : in.b1;
  const double l_c = t_w != 0.0 ? A / t_w : 0.0;
  double sigma;
  if (in.pushover_active) {
    // Confinement adds compression that grows with the shear: V = 50, length = 3 and l_w = 2 add
    // -60.
    if (IS_CONFINED != 0 && l_w != 0.0) N_s += -0.8 * std::fabs(in.V) * in.length / l_w;
    sigma = l_w * t_w != 0.0 ? N_s / (l_w * t_w) : 0.0;
  } else {
    sigma = std::fabs(l_c) > 1e-10 ? N_s / A : 0.0;
  }
  double f_v0, f_v;
  if (std::fabs(F_VD) > 1e-10) {
    f_v0 = f_v = F_VD;
  } else {
    f_v0 = R_RATIO * F_VK0 / gamma;
    f_v = std::max(R_RATIO * F_VK0 - (reduce ? sigma * COEFF_F_VK : 0.0), 0.0) / gamma;
  }
  double V_1;
  if (in.pushover_active) {
    // An exact comparison: a LAMBDA even slightly off 0.75 takes 2.35.
    const double c = LAMBDA == 0.75 ? 2.667 : 2.35;
    // Without a compressive strength the first term has no meaning and gives nothing.
    const double ratio = std::fabs(in.f_d) > 1e-10 ? sigma / in.f_d : 0.0;
    // The ratio is positive only when f_d is negative like sigma. With sigma = -1, f_d = -2 and
    // l_w = 2 the length is 2 * (0.5 * 2.35 - 1) = 0.35.
    V_1 = f_v0 * t_w * std::max(l_w * (ratio * c - 1.0), 0.0) + COEFF_F_VK * std::max(-N_s, 0.0);
  } else {
    V_1 = f_v * A;
  }
  double V = V_1;
  // The second formula needs the unit strength (f_bt from F_B) or a given F_VD_I.
  bool second = true;
  double f_vi = 0.0;
  if (std::fabs(F_VD_I) > 1e-10) {
    f_vi = F_VD_I;
  } else {
    const double f_bt = 0.035 * F_B;
    if (std::fabs(f_bt) <= 1e-10) {
      second = false;
    } else {
      const double root = 5.0 * sigma / f_bt + 1.0;
      // F_B has to be negative for a positive result. F_B = -10 gives f_bt = -0.35; sigma = -0.21
      // makes root = 4, so f_vi = 0.154 before gamma.
      f_vi = root > 0.0 ? -0.22 * f_bt * std::sqrt(root) / gamma : 0.0;
    }
  }
  if (second && l_w != 0.0) {
    const double beta = std::clamp(geometry ? geometry->ro_n * in.length / l_w : 1.0, 1.0, 1.5);
    V = std::min(l_w * t_w / beta * f_vi, V_1);
  }
  V += V_d;
  // Tests the force as passed in, since N_s may have been changed above.
  if (in.N < 0.0) V += V_RSC;
  return V;
}

// Raises Vu_y and Vu_z in place by the same stirrup share, then for codes 2 and 3 caps the totals.
// Without bars, geometry or model it returns before either step.
void ZKBeamMasonryMaterial::add_shear_from_shear_reinforcement(ZKFEModel* model, ZKBeamGeometry* geometry,
                                                               double length, double& Vu_y, double& Vu_z, double b,
                                                               double h) const {
  if (!geometry || geometry->number_of_bars() < 1 || !model) return;
  const int code = model->building_code;
  // A material not defined yet holds a negative index; the class check below refuses it.
  const int index = std::abs(static_cast<int>(STIRRUPS_MATERIAL));
  const auto* bars =
      index >= 1 && index <= model->materials.GetSize()
          ? dynamic_cast<const ZKBeamReinfBarMaterial*>(static_cast<ZKMaterial*>(model->materials(index)))
          : nullptr;
  if (bars && std::fabs(STIRRUPS_SPACING) > 1e-10) {
    const double f_yw = bars->design_f_yd();
    // Whole stirrups only: b = 0.25, h = 2, length = 3 and spacing 0.3 give 6.67, so 6.
    const int n = static_cast<int>(std::min(std::max(b, h), length) / STIRRUPS_SPACING);
    const double V_s = n * STIRRUPS_AREA * f_yw * ((code == 2 || code == 3) ? 0.8 : 0.9);
    Vu_y += V_s;
    Vu_z += V_s;
  }
  if (code == 2 || code == 3) {
    // 2 MPa in the model's stress unit (MPa is entry 2 of the stress table).
    const double cap = model->convert_from_units(2.0, 2, ZK_UNITS_STRESS, 1) * b * h;
    Vu_y = std::min(Vu_y, cap);
    Vu_z = std::min(Vu_z, cap);
  }
}
