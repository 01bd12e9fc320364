// The base of the beam section materials: the elastic part, the solution and drift
// parameters, their keywords, items and archive form.
#include <algorithm>
#include <cmath>

#include "ClassLib/CArchive.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamDriftRule.h"
#include "ZKMaterial/ZKBeamResultData.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Holds what the beam section materials share: elastic values reached by keyword, solution and
// drift parameters with their copying and archive form, and helpers for diagram angles and drift
// limits. The drift functions add the displacement vectors d1 and d2, compare a drift with a limit
// and, beyond it, set end forces to zero and return bits that record this. drift_limits takes
// earlier bits back through history and then keeps the forces at zero, whereas
// check_flexural_drift and check_shear_drift decide afresh on each call.
ZK_IMPLEMENT_OBJECT(ZKBeamBaseMaterial, ZK1DElastIsotropic, 2)

namespace {

// The order is tied to the case numbers in set_parameter and get_parameter, since find_keyword
// returns the index plus one and 0 for no match. MU, NY and POISSON all stand for mu.
const char* const kElasticKeywords[] = {"E", "MU", "NY", "POISSON", "RHO", "ALPHA", "DAMPING_MASS", "DAMPING_STIFF"};
constexpr int kElasticCount = 8;

[[noreturn]] void illegal_real(double value) { throw_zk(ZKInpFExc, 503, zkreal_to_zkstring(value, 0, 0).GetString()); }

}  // namespace

ZKBeamBaseMaterial::ZKBeamBaseMaterial(int n) : ZK1DElastIsotropic(n) {
  // The beam result attributes, once per model; a material made outside a model has none.
  zk_register_beam_result_data(FE_Model_Ptr.get());
}

ZKBeamBaseMaterial::ZKBeamBaseMaterial(const ZKBeamBaseMaterial& src) : ZK1DElastIsotropic(src) { copy_fields(src); }

ZKBeamBaseMaterial::~ZKBeamBaseMaterial() = default;

ZKBeamBaseMaterial& ZKBeamBaseMaterial::operator=(const ZKBeamBaseMaterial& src) {
  if (this != &src) {
    ZK1DElastIsotropic::operator=(src);
    copy_fields(src);
  }
  return *this;
}

// Shared by copying, assignment and the reading of version 1 archives; a new parameter belongs
// here as well as in Serialize.
void ZKBeamBaseMaterial::copy_fields(const ZKBeamBaseMaterial& src) {
  REL_TOL = src.REL_TOL;
  ITER_MAX = src.ITER_MAX;
  EPS_SMALL = src.EPS_SMALL;
  ALPHA_STEP = src.ALPHA_STEP;
  ALPHA_TOL = src.ALPHA_TOL;
  FLEX_DRIFT_COEFF = src.FLEX_DRIFT_COEFF;
  SHEAR_DRIFT_COEFF = src.SHEAR_DRIFT_COEFF;
}

void ZKBeamBaseMaterial::Serialize(CArchive& ar) {
  ZK1DElastIsotropic::Serialize(ar);
  if (ar.IsStoring()) {
    ar << REL_TOL << ITER_MAX << EPS_SMALL << ALPHA_STEP << ALPHA_TOL << FLEX_DRIFT_COEFF << SHEAR_DRIFT_COEFF;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  // Version 1 archives are read without these seven parameters, so nothing may be taken from the
  // stream here; a default-made material supplies the values.
  if (s < 2) {
    const ZKBeamBaseMaterial defaults;
    copy_fields(defaults);
    return;
  }
  ar >> REL_TOL >> ITER_MAX >> EPS_SMALL >> ALPHA_STEP >> ALPHA_TOL >> FLEX_DRIFT_COEFF >> SHEAR_DRIFT_COEFF;
}

CString ZKBeamBaseMaterial::unit_name(int type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model ? model->units[type].name : CString();
}

int ZKBeamBaseMaterial::find_keyword(const CString& keyword, const char* const* table, int n) {
  for (int i = 0; i < n; ++i)
    if (keyword.CompareNoCase(table[i]) == 0) return i + 1;
  return 0;
}

int ZKBeamBaseMaterial::set_parameter(const CString& parameter, double& value) {
  switch (find_keyword(parameter, kElasticKeywords, kElasticCount)) {
    case 1:
      E = value;
      // The negated comparison refuses NaN as well as zero and negative values.
      if (!(value > 0.0)) illegal_real(value);
      // Stiffness and compliance are renewed here so that they agree with the new E.
      calculate_elast_stiff();
      calculate_elast_compl();
      return 1;
    case 2:
    case 3:
    case 4:
      mu = value;
      if (!(value >= 0.0)) illegal_real(value);
      return 1;
    case 5: rho = value; return 1;
    case 6: alpha = value; return 1;
    case 7: damping_mass = value; return 1;
    case 8: damping_stiff = value; return 1;
    default: return 0;
  }
}

int ZKBeamBaseMaterial::get_parameter(const CString& parameter, double& value) {
  switch (find_keyword(parameter, kElasticKeywords, kElasticCount)) {
    case 1: value = E; return 1;
    case 2:
    case 3:
    case 4: value = mu; return 1;
    case 5: value = rho; return 1;
    case 6: value = alpha; return 1;
    case 7: value = damping_mass; return 1;
    case 8: value = damping_stiff; return 1;
    default: return 0;
  }
}

// Fits a whole number of intervals into the full turn and derives delta from it, so the grid
// closes even where alpha_step does not divide the turn. A step of 10 gives a quotient of 0.63,
// hence k = 1 and delta = 2 pi. alpha_step must not be zero.
ZKBeamBaseMaterial::GridStep ZKBeamBaseMaterial::diagram_grid_step(double alpha_step) {
  const double two_pi = 2.0 * M_PI;
  GridStep grid;
  grid.step = alpha_step;
  // A step beyond a full turn still leaves one grid interval.
  grid.k = std::max(1, zkreal_to_zkint(two_pi / alpha_step));
  grid.delta = two_pi / grid.k;
  return grid;
}

ZKBeamBaseMaterial::GridAngles ZKBeamBaseMaterial::diagram_grid_angles(double alpha, double alpha_step) {
  return diagram_grid_angles(alpha, diagram_grid_step(alpha_step));
}

ZKBeamBaseMaterial::GridAngles ZKBeamBaseMaterial::diagram_grid_angles(double alpha, const GridStep& grid) {
  const int k = grid.k;
  const double delta = grid.delta;
  GridAngles g;
  // Every grid angle is its index times delta, so that the same angle met from either
  // side (or wrapped) is the same number.
  const double j = std::floor(alpha / delta);
  g.alpha_lo = j * delta;
  g.alpha_hi = (j + 1.0) * delta;
  // An upper angle beyond pi is taken back by one turn. With k = 5, delta is 72 degrees; for alpha
  // = 170 degrees j = 2, alpha_hi = 216 and hi_key = (3 - 5) * 72 = -144.
  g.hi_key = g.alpha_hi > M_PI ? (j + 1.0 - k) * delta : g.alpha_hi;
  // The weights use alpha_hi rather than hi_key, because the wrapped angle no longer bounds the
  // interval. With delta = 45 degrees and alpha = 100, the bounds 90 and 135 give w_lo = 35/45 and
  // w_hi = 10/45.
  g.w_lo = (g.alpha_hi - alpha) / (g.alpha_hi - g.alpha_lo);
  g.w_hi = (alpha - g.alpha_lo) / (g.alpha_hi - g.alpha_lo);
  return g;
}

double ZKBeamBaseMaterial::interpolate_a_c_function(const double* n_list, const double* values, int count, double N) {
  return DiagramSegment(n_list, count, N).value(values);
}

namespace {
// Bits are numbered from 1, so bit(13) is 4096.
constexpr unsigned int bit(int n) { return 1u << (n - 1); }
}  // namespace

// Takes the larger end value in each plane and joins the planes as a root of squares. With length
// 2, u(8) = 0.02 and the rest zero, psi_y and the result are 0.01; with u(6) = u(12) = 0.01 as
// well, the member merely turns and the result is 0.
double ZKBeamBaseMaterial::chord_rotation_drift(const RCV& d1, const RCV& d2, double length) {
  auto u = [&](int i) { return d1(i) + d2(i); };
  // A member without length has no chord rotation of its own.
  const double psi_y = length != 0.0 ? (u(8) - u(2)) / length : 0.0;
  const double psi_z = length != 0.0 ? (u(9) - u(3)) / length : 0.0;
  // The chord rotation against the end tangents of each plane: a rotation about z is
  // +dv/dx and one about y is -dw/dx, so the x-y plane takes the difference and the x-z
  // plane the sum; a member that turns with its chord has none.
  const double theta_y = std::max(std::fabs(u(6) - psi_y), std::fabs(u(12) - psi_y));
  const double theta_z = std::max(std::fabs(psi_z + u(5)), std::fabs(psi_z + u(11)));
  return std::sqrt(theta_y * theta_y + theta_z * theta_z);
}

unsigned int ZKBeamBaseMaterial::drift_limits(const RCV& d1, const RCV& d2, double length, RCV& forces,
                                              RCV* ultimate_first, RCV* ultimate_second, unsigned int status,
                                              unsigned int history) const {
  // The shear limit goes before the flexural one; both are doubles, so a swap would compile
  // unnoticed.
  return drift_limits_with(d1, d2, length, forces, ultimate_first, ultimate_second, status, history,
                           SHEAR_DRIFT_COEFF, FLEX_DRIFT_COEFF);
}

unsigned int ZKBeamBaseMaterial::drift_limits_with(const RCV& d1, const RCV& d2, double length, RCV& forces,
                                                   RCV* ultimate_first, RCV* ultimate_second, unsigned int status,
                                                   unsigned int history, double shear_limit, double flexural_limit) {
  const unsigned int drift_bits = bit(13) | bit(14) | bit(15) | bit(16);
  // Drift bits already in history are returned as they stand, without measuring again or adding
  // others, and the forces are cleared once more.
  unsigned int result = history & drift_bits;
  if (result == 0) {
    if (!zk_beam_drift::reads_displacements(status, history)) return 0;
    const double theta = chord_rotation_drift(d1, d2, length);
    // Exceeding a limit counts only where status has a matching bit: 2 or 3 leads to 13, 8 or 9 to
    // 15, and for the flexural limit 5 or 6 to 14, 11 or 12 to 16.
    if (theta > shear_limit) {
      if (status & (bit(2) | bit(3))) result |= bit(13);
      if (status & (bit(8) | bit(9))) result |= bit(15);
    }
    if (theta > flexural_limit) {
      if (status & (bit(5) | bit(6))) result |= bit(14);
      if (status & (bit(11) | bit(12))) result |= bit(16);
    }
    if (result == 0) return 0;
  }
  // A single drift bit is enough to clear the shears and moments of both ends; entries 1, 4, 7 and
  // 10 are kept.
  for (int i : {2, 3, 5, 6, 8, 9, 11, 12}) forces(i) = 0.0;
  for (RCV* u : {ultimate_first, ultimate_second})
    if (u)
      for (int i : {2, 3, 5, 6}) (*u)(i) = 0.0;
  return result;
}

namespace {

// b > h beyond the tolerances of equality.
bool wider_than_high(const ZKBeamGeometry* g) {
  if (!g) return false;
  return g->width > g->height && !is_equal(g->width, g->height, 2.2250738585072014e-303, 2.220446049250313e-13);
}

double drift_over(double d, double length) {
  // Divides by the length unless it is negligible against d, in which case d itself is returned: d
  // = 0.02 and length = -4 give 0.005, length = 0 gives 0.02.
  return std::fabs(length) > 2.220446049250313e-13 * d ? d / std::fabs(length) : d;
}

}  // namespace

unsigned int ZKBeamBaseMaterial::check_flexural_drift(const RCV& d1, const RCV& d2, double length,
                                                      const ZKBeamGeometry* geometry, RCV& f, RCV* ultimate_first,
                                                      RCV* ultimate_second) const {
  auto u = [&](int i) { return d1(i) + d2(i); };
  // Half the difference of the end moments gives the direction alpha. It has to be read before the
  // moments are cleared below.
  const double my = (f(11) - f(5)) / 2.0, mz = (f(12) - f(6)) / 2.0;
  double alpha;
  if (std::fabs(my) > 1e-10 || std::fabs(mz) > 1e-10) alpha = std::atan2(mz, my);
  else alpha = wider_than_high(geometry) ? M_PI / 2.0 : 0.0;
  const double c = std::cos(alpha), s = std::sin(alpha);
  // This is the displacement across the moment axis. A moment about y alone gives alpha = 0 or pi,
  // so the z displacements count; u(3) = 0 and u(9) = 0.06 over length 3 give a drift of 0.02.
  const double w1 = u(3) * c - u(2) * s, w2 = u(9) * c - u(8) * s;
  if (!(FLEX_DRIFT_COEFF < drift_over(std::fabs(w1 - w2), length))) return 0;
  for (int i : {5, 6, 11, 12}) f(i) = 0.0;
  for (RCV* v : {ultimate_first, ultimate_second})
    if (v) (*v)(5) = (*v)(6) = 0.0;
  return bit(14) | bit(16);
}

unsigned int ZKBeamBaseMaterial::check_shear_drift(const RCV& d1, const RCV& d2, double length,
                                                   const ZKBeamGeometry* geometry, RCV& f, RCV* ultimate_first,
                                                   RCV* ultimate_second) const {
  auto u = [&](int i) { return d1(i) + d2(i); };
  const double vy = (f(8) - f(2)) / 2.0, vz = (f(9) - f(3)) / 2.0;
  double alpha;
  // The direction of the mean shear (Vy, Vz): a shear along y measures the y displacements.
  if (std::fabs(vy) > 1e-10 || std::fabs(vz) > 1e-10) alpha = std::atan2(vz, vy);
  else alpha = wider_than_high(geometry) ? 0.0 : M_PI / 2.0;
  const double c = std::cos(alpha), s = std::sin(alpha);
  const double w1 = u(3) * s + u(2) * c, w2 = u(9) * s + u(8) * c;
  if (!(SHEAR_DRIFT_COEFF < drift_over(std::fabs(w1 - w2), length))) return 0;
  // Only shear entries are read and cleared here, and only moments in check_flexural_drift, so
  // neither check alters the forces the other depends on.
  for (int i : {2, 3, 8, 9}) f(i) = 0.0;
  for (RCV* v : {ultimate_first, ultimate_second})
    if (v) (*v)(2) = (*v)(3) = 0.0;
  return bit(13) | bit(15);
}

void ZKBeamBaseMaterial::calculate_flexural_and_shear_deformations(const RCV& d1, const RCV& d2, double length,
                                                                   const ZKBeamGeometry*, double& flexural,
                                                                   double& shear) const {
  // Both results are the same chord rotation that drift_limits_with compares with its two limits;
  // the geometry plays no part.
  flexural = shear = chord_rotation_drift(d1, d2, length);
}
