// Shear resistance of a reinforced-concrete beam section after the shear provisions of
// EN 1992-1-1, clause 6.2: the concrete part with the axial stress and the stirrups.
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Takes the shear resistance of a concrete section as the larger of its concrete part and its
// stirrup part. The two overloads that get a direction s, c fill scratch lists with the turned
// outline and bars, then hand them to the third, which does the calculation. That one converts
// lengths, forces and stresses by the model's unit settings, so a current model must exist, and
// returns the result in the model's force unit. Compression is negative in the inputs. The drift
// limit check at the end only passes its arguments on.
double ZKBeamRCMaterial::calculate_shear(double N, double A_c, ZKBeamGeometry* geometry, double s, double c,
                                         const ZKPoint2D& p, double f_cd) const {
  // One pair of lists per thread: threads checking elements side by side do not share them, and
  // their memory is kept for the next call. Their contents last only until that call.
  thread_local std::vector<ZKPoint2D> corners;
  thread_local std::vector<SectionBar> bars;
  section_outline(geometry, s, c, corners);
  // The shear reads the bars' areas and positions only.
  turned_bars(geometry, s, c, bars);
  return calculate_shear(N, A_c, geometry, corners, bars, p, f_cd);
}

// For callers that turn the same bars several times: the cached section check fetches the unturned
// bars once and passes them here for each section.
double ZKBeamRCMaterial::calculate_shear(double N, double A_c, ZKBeamGeometry* geometry,
                                         const std::vector<SectionBar>& unturned, double s, double c,
                                         const ZKPoint2D& p, double f_cd) const {
  thread_local std::vector<ZKPoint2D> corners;
  thread_local std::vector<SectionBar> bars;
  section_outline(geometry, s, c, corners);
  turn_bars(unturned, s, c, bars);
  return calculate_shear(N, A_c, geometry, corners, bars, p, f_cd);
}

// The second parameter is ignored; the gross area is formed from width and height instead. The
// sign of p.y tells which side is compressed, and f_cd_design is expected negative.
double ZKBeamRCMaterial::calculate_shear(double N, double, ZKBeamGeometry* geometry,
                                         const std::vector<ZKPoint2D>& corners, const std::vector<SectionBar>& bars,
                                         const ZKPoint2D& p, double f_cd_design) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (!model) throw_zk(ZKAllocExc, 401);
  const double b = geometry->width, h = geometry->height;
  // The formulas work in mm, N and MPa.
  const double k_L = ZKFEModel::LENGTH_UNITS_FACTOR[1] / ZKFEModel::LENGTH_UNITS_FACTOR[model->units[ZK_UNITS_LENGTH].id];
  const double k_F = ZKFEModel::FORCE_UNITS_FACTOR[0] / ZKFEModel::FORCE_UNITS_FACTOR[model->units[ZK_UNITS_FORCE].id];
  const double k_S = ZKFEModel::STRESS_UNITS_FACTOR[2] / ZKFEModel::STRESS_UNITS_FACTOR[model->units[ZK_UNITS_STRESS].id];
  // 1. Axial stress.
  const double f_cd = std::max(-k_S * f_cd_design, 0.0);
  const double sigma = std::fabs(h * b) > 1e-10 ? k_S * N / (h * b) : 0.0;
  // Tension gives no axial stress, and compression counts up to 0.2 f_cd: with f_cd = 20 MPa, a
  // stress of -6 MPa enters as 4.
  const double sigma_cp = sigma >= 0.0 ? 0.0 : std::min(0.2 * f_cd, -sigma);
  // 2. Bars: all of them, and those on the tension side of the compression point.
  double A_s = 0.0, A_t = 0.0, S_t = 0.0;
  for (const SectionBar& bar : bars) {
    A_s += bar.area;
    // Bars level with the axis count as tension bars too, and with p.y = 0 every bar does.
    if (bar.at.y * p.y <= 0.0) {
      A_t += bar.area;
      S_t += bar.area * bar.at.y;
    }
  }
  // 3. Edges.
  double y_top = 0.0, y_bot = 0.0;
  // The halves make a mean of two corners per side: corners at y = 250, 250, -250 and -250 give
  // y_top = 250 and y_bot = -250.
  for (const ZKPoint2D& q : corners) {
    if (q.y >= 0.0 || std::fabs(q.y) <= 1e-10) y_top += 0.5 * q.y;
    else y_bot += 0.5 * q.y;
  }
  const bool top = std::fabs(p.y) <= 1e-10 || p.y >= 0.0;
  const double y_c = top ? y_top : y_bot, u = top ? -0.5 : 0.5;
  // 4. Effective depth and size factor.
  const double y_t = std::fabs(A_t) > 1e-10 ? S_t / A_t : (y_top - y_bot) * u;
  // A given effective depth wins. Otherwise d runs from the compressed edge to the centroid of the
  // tension bars, or to the opposite edge without such bars. A depth of 500 mm gives a size factor
  // of 1.63; at 200 mm or less it is 2.
  const double d = std::fabs(STIRRUPS_EFFECTIVE_DEPTH) > 1e-10 ? std::fabs(STIRRUPS_EFFECTIVE_DEPTH) : std::fabs(y_c - y_t);
  // A depth of 0 takes the largest size factor.
  const double k = d * k_L > 0.0 ? std::min(1.0 + std::sqrt(200.0 / (k_L * d)), 2.0) : 2.0;
  // 5. Gross section and bar ratio.
  const double A_cm = (k_L * h) * (k_L * b);
  const double rho_l = A_cm > 0.0 ? std::min(A_s * k_L * k_L / A_cm, 0.02) : 0.0;
  // 6, 7. Factors of the call; the material keeps what the input gave.
  const double gamma = GAMMA_M != 0.0 ? GAMMA_M : 1.0;
  const double C_Rd_c = std::fabs(STIRRUPS_C_RD_C) > 1e-10 ? STIRRUPS_C_RD_C : 0.18 / gamma;
  const double f_ck = std::max(-k_S * F_CK, 0.0);
  const double v_min =
      std::fabs(k_S * STIRRUPS_NI_MIN) > 1e-10 ? k_S * STIRRUPS_NI_MIN : 0.035 * k * std::sqrt(f_ck * k);
  // 8. Concrete.
  const double V_c0 = std::pow(100.0 * rho_l * f_ck, 0.3333) * k * C_Rd_c * A_cm;
  // The minimum strength is a floor for the formula value, and the axial part is added to the
  // larger. With ratio 0.01, f_ck = 25, k = 1.63, C_Rd_c = 0.12 and 300 x 500 mm, 85.8 kN beats
  // 54.6 kN.
  const double V_c = (std::max(sigma_cp, 0.0) * STIRRUPS_K_I * A_cm + std::max(A_cm * v_min, V_c0)) / k_F;
  // 9. Stirrups.
  double V_s = 0.0;
  const int id = static_cast<int>(STIRRUPS_MATERIAL);
  const int index = std::abs(id);
  // The sign of the material number is ignored. A number outside the list, or one of another
  // material type, leaves the pointer null and so the stirrup part 0.
  const auto* stirrups = !bars.empty() && std::fabs(STIRRUPS_AREA) > 1e-10 && id != 0 && index >= 1 &&
                                 index <= model->materials.GetSize()
                             ? dynamic_cast<const ZKBeamReinfBarMaterial*>(static_cast<ZKMaterial*>(model->materials(index)))
                             : nullptr;
  // Without spacing there is no stirrup ratio: no stirrup part.
  if (stirrups && std::fabs(STIRRUPS_SPACING) > 1e-10 && f_cd > 0.0 && b > 0.0) {
    const double f_ywd = k_S * stirrups->design_f_yd();
    if (f_ywd > 0.0) {
      const double alpha_cw = 1.0 + sigma_cp / f_cd;
      double nu_1 = STIRRUPS_NI_1;
      if (!(std::fabs(nu_1) > 1e-10)) {
        const double q = k_S * F_CK;
        // A strength of 70 MPa gives 0.9 - 0.35 = 0.55; from 80 MPa on the floor of 0.5 holds.
        nu_1 = q >= -60.0 ? 0.6 : std::max(0.9 - 0.005 * std::fabs(q), 0.5);
      }
      const double z = std::fabs(0.9 * k_L * h);
      const double rho_w = (k_L * k_L * STIRRUPS_AREA) / ((k_L * STIRRUPS_SPACING) * (k_L * b));
      const double rho_w_max = std::fabs(0.5 * nu_1 * f_cd / f_ywd);
      const double ratio = std::min(rho_w_max, rho_w);
      // Until the next line this is the squared cotangent at which strut and stirrups fail
      // together. With alpha_cw = 1, nu_1 = 0.6, f_cd = 20, f_ywd = 435 and ratio 0.004 it is 5.9,
      // so cot = 2.43. The value 6.25 stands for the upper limit 2.5.
      double cot = ratio > 0.0 ? alpha_cw * nu_1 * f_cd / (ratio * f_ywd) - 1.0 : 6.25;
      cot = std::clamp(cot > 0.0 ? std::sqrt(cot) : 1.0, 1.0, 2.5);
      const double V_max = alpha_cw * nu_1 * f_cd * (k_L * b) * z / (cot + 1.0 / cot);
      const double V_Rd_s = z * cot * f_ywd * k_L * k_L * STIRRUPS_AREA / (k_L * STIRRUPS_SPACING);
      V_s = std::min(V_max, V_Rd_s) / k_F;
    }
  }
  // The two parts are alternatives and are not added.
  return std::max(V_c, V_s);
}

unsigned int ZKBeamRCMaterial::check_flexural_and_shear_element_drift_limits(RCVO& d1, RCVO& d2, double length,
                                                                              ZKBeamGeometry* geometry, RCVO* forces,
                                                                              ZKBeam_3DElementData* ultimate,
                                                                              unsigned int status,
                                                                              unsigned int history) {
  // The forces are dereferenced below, so their absence ends the check with no status bits. The
  // ultimate forces are optional and go on as null pointers.
  if (!forces) return 0;
  RCV* u1 = ultimate ? &ultimate->end_1 : nullptr;
  RCV* u2 = ultimate ? &ultimate->end_2 : nullptr;
  return drift_limits_rc(FE_Model_Ptr.get(), d1, d2, length, geometry, *forces, u1, u2, status, history);
}
