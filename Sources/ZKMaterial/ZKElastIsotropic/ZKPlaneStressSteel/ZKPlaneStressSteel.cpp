// The plane-stress steel: parameters, state, the return onto the von Mises ellipse of
// the principal stresses with the strength of the hardening function, and the outputs.
#include "ZKMaterial/ZKElastIsotropic/ZKPlaneStressSteel/ZKPlaneStressSteel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterialBasicExc.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Turns a strain increment into a stress by an elastic trial through the base class matrices and
// then, if a hardening function is assigned, by repeated projection onto a yield ellipse whose
// size follows the accumulated plastic strain. The history sits in the state object of the
// material point, which create_state builds and steel_state fetches. calculate_response changes
// that state only under UPDATE_STATE. The tangent methods read the stored state, so they describe
// the last accepted step and not a trial one. Without a usable function number, hardening gives
// null and the law stays linear elastic.
ZK_IMPLEMENT_OBJECT(ZKPlaneStressSteelState, (ZKElastState<SigPSS, EEpsPSS>), 1)
// Registered under its run-time type name, as archives hold it.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKPlaneStressSteelState", ZKPlaneStressSteelState)
ZK_IMPLEMENT_OBJECT(ZKPlaneStressSteel, (ZKElastIsotropic<SigPSS, EEpsPSS, ZKElastState<SigPSS, EEpsPSS>, 3>), 1)

namespace {

constexpr double kPi = 3.141592653589793;

// A failed allocation becomes a ZKAllocExc instead of a null item in the state. The index returned
// is what the state keeps to find the item again.
template <class T>
int add_item(ZKMaterState& state, const char* label) {
  T* item = new (std::nothrow) T;
  if (item == nullptr) throw_zk(ZKAllocExc, 401);
  item->zero();
  return state.add_state_data(item, label);
}

// Principal values (p1 >= p2) and the angle of the first direction of a plane tensor
// with the shear component s12 (the tensor's own, not engineering).
void principal(double xx, double yy, double s12, double& p1, double& p2, double& angle) {
  const double c = 0.5 * (xx + yy), r = std::sqrt(0.25 * (xx - yy) * (xx - yy) + s12 * s12);
  p1 = c + r;
  p2 = c - r;
  // Half of the atan2 gives the direction without dividing by xx - yy, which may be zero. For xx =
  // 100, yy = 0, s12 = 50 the principal values are 120.7 and -20.7 and the angle is 22.5 degrees.
  angle = 0.5 * std::atan2(2.0 * s12, xx - yy);
}

}  // namespace

// ---- state ----

ZKPlaneStressSteelState::ZKPlaneStressSteelState() : base_state(0, 0) {
  plastic_strain_index = add_item<SEEps<2, 1, 1>>(*this, "PLASTIC_STRAIN");
  eq_strain_index = add_item<ZKEqPlasticStrain>(*this, "EQ_PLASTIC_STRAIN");
  performance_index = add_item<ZKPerformanceIndex>(*this, "PERFORMANCE_INDEX");
}

// A source of the same kind goes on to the typed assignment below; from another kind just the base
// part is taken and the three indexes stay as they are.
ZKMaterState& ZKPlaneStressSteelState::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKPlaneStressSteelState*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

ZKPlaneStressSteelState& ZKPlaneStressSteelState::operator=(const ZKPlaneStressSteelState& src) {
  base_state::operator=(src);
  plastic_strain_index = src.plastic_strain_index;
  eq_strain_index = src.eq_strain_index;
  performance_index = src.performance_index;
  return *this;
}

void ZKPlaneStressSteelState::Serialize(CArchive& ar) {
  base_state::Serialize(ar);
  if (ar.IsStoring())
    ar << plastic_strain_index << eq_strain_index;
  else
    ar >> plastic_strain_index >> eq_strain_index;
}

// ---- material ----

ZKPlaneStressSteel::ZKPlaneStressSteel() : elastic(0) {
  calculate_elast_stiff();
  calculate_elast_compl();
}

ZKPlaneStressSteel::ZKPlaneStressSteel(double e, double density, double expansion, int function_index)
    : elastic(e, 0.0, density, expansion) {
  function.set_ref_id(function_index, -1);
}

ZKPlaneStressSteel::ZKPlaneStressSteel(const ZKPlaneStressSteel& src)
    : elastic(src), function(src.function), rule(src.rule) {}

ZKPlaneStressSteel& ZKPlaneStressSteel::operator=(const ZKPlaneStressSteel& src) {
  if (&src == this) return *this;
  elastic::operator=(src);
  function = src.function;
  return *this;
}

void ZKPlaneStressSteel::Serialize(CArchive& ar) {
  elastic::Serialize(ar);
  function.Serialize(ar);
}

CString ZKPlaneStressSteel::item_label(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_label(item);
  return item == n + 1 ? CString("Function") : CString("UNKNOWN");
}
int ZKPlaneStressSteel::item_type(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_type(item);
  return item == n + 1 ? 3 : 0;
}
CString ZKPlaneStressSteel::item_units(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_units(item);
  return item == n + 1 ? CString("None") : CString();
}
void* ZKPlaneStressSteel::item_ptr(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_ptr(item);
  if (item != n + 1) return nullptr;
  // The caller gets the address of a copy, so writing through it does not change the reference,
  // and the next call overwrites the value.
  item_value = static_cast<int>(function);
  return &item_value;
}

void ZKPlaneStressSteel::write() const {
  elastic::write();
  zkout << "FUNCTION" << " " << "\n *data_id_ptr: " << static_cast<int>(function);
}

int ZKPlaneStressSteel::set_parameter(const CString& name, double& value) {
  const int base = elastic::set_parameter(name, value);
  if (name.CompareNoCase("FUNCTION") != 0) return base;
  // The fraction is cut off, so 2.9 selects function 2. The reference is already changed when the
  // range test below throws.
  function.set_ref_id(static_cast<int>(value), -1);
  const int f = function;
  if (f < 1) throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 504, zkint_to_zkstring(f, 0));
  return 1;
}

int ZKPlaneStressSteel::get_parameter(const CString& name, double& value) {
  const int base = elastic::get_parameter(name, value);
  if (name.CompareNoCase("FUNCTION") != 0) return base;
  value = static_cast<int>(function);
  return 1;
}

void ZKPlaneStressSteel::check(ZKFEModel* model) {
  if (model == nullptr) return;
  const int f = function;
  // Function numbers count from 1 and the last one equals GetSize. Values -1 and 0 pass because
  // they mean that no function is assigned.
  if (f >= -1 && f <= model->functions.GetSize()) return;
  const CString id_text = mapped_zkint_to_zkstring(f, model->functions_smart_ids_map, 0);
  throw_zk(ZKFEModelExc, 301, "function_id", id_text.GetString(), label(model).GetString());
}

// Null tells the callers to stay elastic. It covers both an unassigned number and one beyond the
// model's list, while a missing model is an error once a number is assigned.
const ZKFunction* ZKPlaneStressSteel::hardening() const {
  const int f = function;
  if (f < 1) return nullptr;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  if (f > model->functions.GetSize()) return nullptr;
  return static_cast<ZKFunction*>(model->functions(f));
}

ZKPlaneStressSteelState& ZKPlaneStressSteel::steel_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKPlaneStressSteelState*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk(ZKException, 303, "0");
  return *state;
}

ZKMaterState* ZKPlaneStressSteel::create_state() const {
  ZKPlaneStressSteelState* state = new (std::nothrow) ZKPlaneStressSteelState;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  reset_state(*state);
  return state;
}

void ZKPlaneStressSteel::reset_state(ZKMaterState& s) const {
  elastic::reset_state(s);
  auto& state = dynamic_cast<ZKPlaneStressSteelState&>(s);
  // The plastic history matters only with a hardening function, so it is cleared only then.
  if (static_cast<int>(function) >= 1) {
    state.plastic_strain().zero();
    state.eq_strain() = 0.0;
  }
}

void ZKPlaneStressSteel::register_output_data(const CString&) const {
  elastic::register_output_data(CString());
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || static_cast<int>(function) < 1) return;
  ZKOutputRegister& output = model->output_register;
  int id = output.find_data_attr("PLASTIC_STRAIN", "ELEMENT_IPS", -1, 0);
  // The lookup comes first so that several steels in one model share a single attribute; a new one
  // is looked up again to learn its number.
  if (id < 1) {
    id = -1;
    output.register_data(new ZKElemIntPointDataAttr("PLASTIC_STRAIN", static_cast<ZKDataAttr::Identification>(0),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(1), 1, 3),
                         id, nullptr, nullptr, 1);
    id = output.find_data_attr("PLASTIC_STRAIN", "ELEMENT_IPS", -1, 0);
  }
  // The entry after the one found gets the same flags; the range test skips it when the plastic
  // strain is the last entry.
  for (int k : {id, id + 1}) {
    if (k < 1 || k > output.GetSize()) continue;
    if (ZKDataAttr* attribute = output.data_attr(k)) {
      attribute->iterator_fix_flag = 2;
      attribute->iterator_fix_mode = 2;
    }
  }
}

// ---- the return ----

void ZKPlaneStressSteel::rotate(double x, double y, double alpha, double& rx, double& ry) {
  // Turns the vector (x, y) by alpha through its polar angle, which is put together by quadrant in
  // the range 0 to 2 pi. The origin has no direction and throws, so callers must pass a nonzero
  // vector.
  const double r = std::sqrt(x * x + y * y);
  double theta = 0.0;
  if (x > 0.0 && y >= 0.0)
    theta = std::acos(x / r);
  else if (x > 0.0 && y < 0.0)
    theta = 2.0 * kPi - std::asin(-y / r);
  else if (x <= 0.0 && y > 0.0)
    theta = kPi - std::asin(y / r);
  else if (x < 0.0 && y <= 0.0)
    theta = kPi + std::acos(-x / r);
  else if (x == 0.0 && y < 0.0)
    theta = 2.0 * kPi - std::asin(-y / r);
  else
    throw_zk(ZKException, 303, "0");
  rx = r * std::cos(theta + alpha);
  ry = r * std::sin(theta + alpha);
}

void ZKPlaneStressSteel::project_on_ellipse(double u, double v, double a, double b, double& pu, double& pv) {
  if (!(std::fabs(u) <= a)) {
    // Equal biaxial overloads end here; the bisection's fixed ordinate is not defined.
    const double r = std::sqrt(u * u / (a * a) + v * v / (b * b));
    // Scaling along the ray puts the point on the ellipse. With a = 339.4, b = 196 and (u, v) =
    // (424.3, 0), r is 1.25 and the result is (339.4, 0).
    pu = u / r;
    pv = v / r;
    return;
  }
  const double sx = u < 0.0 ? -1.0 : 1.0, sy = v < 0.0 ? -1.0 : 1.0;
  // The search stays in the quadrant of the given point, between the centre and the end of the
  // axis a. Halving down to 1e-5 of a takes 17 steps.
  double lo = std::min(sx * a, 0.0), hi = std::max(sx * a, 0.0);
  const double t = 1e-5 * a;
  const double root = std::sqrt((1.0 - u * u / (a * a)) * b * b);
  const double yq = sy * root, s = -sy * b * b * u / (a * a * root);
  // This is the derivative of the squared distance to the ellipse, with ordinate yq and slope s
  // held at abscissa u. That makes it linear in m and the result an approximation to the nearest
  // point.
  auto g = [&](double m) { return -2.0 * (u - m) - 2.0 * s * (v - yq); };
  auto sgn = [](double z) { return z > 0.0 ? 1 : z < 0.0 ? -1 : 0; };
  while (hi - lo > t) {
    const double mid = 0.5 * (lo + hi);
    if (sgn(g(lo)) != sgn(g(mid)))
      hi = mid;
    else
      lo = mid;
  }
  pu = 0.5 * (lo + hi);
  // Taking the ordinate from the ellipse equation keeps the result on the curve whatever the error
  // in pu.
  pv = sy * std::sqrt((1.0 - pu * pu / (a * a)) * b * b);
}

// Tells whether the stored stress lies on the yield surface for the stored plastic strain. On
// false the slope is left untouched and the caller keeps the elastic matrix.
bool ZKPlaneStressSteel::yield_slope(ZKMaterPoint& point, double& slope) const {
  const ZKFunction* f = hardening();
  if (f == nullptr) return false;
  ZKPlaneStressSteelState& state = steel_state(point);
  const double S[3] = {state.sigma()(1), state.sigma()(2), state.sigma()(3)};
  const double tau = std::max(std::fabs((*f)(state.eq_strain())) * 0.5773502691896258, 1e-7 * E);
  const double J2 = (S[0] * S[0] - S[0] * S[1] + S[1] * S[1]) / 3.0 + S[2] * S[2];
  // A converged return ends within 1e-4 tau_y of the ellipse, on either side.
  if (std::sqrt(J2) < tau * (1.0 - 1e-4) - 2.2250738585072014e-303) return false;
  slope = f->df_dx(state.eq_strain());
  return true;
}

void ZKPlaneStressSteel::tangent_stiff(ZKMaterPoint& point, RM& K) {
  elastic::tangent_stiff(point, K);
  double slope = 0.0;
  // The whole matrix is scaled by one factor: with E = 210000 and a slope of 2100 it is 0.01. The
  // floor of 0.001 E keeps the stiffness positive for a flat or falling function.
  if (E > 0.0 && yield_slope(point, slope)) K *= std::max(slope, 0.001 * E) / E;
}

void ZKPlaneStressSteel::tangent_compl(ZKMaterPoint& point, RM& C) {
  elastic::tangent_compl(point, C);
  double slope = 0.0;
  // A slope of 2100 with E = 210000 gives the factor 100; a flat function would divide by zero and
  // gets a very large factor instead.
  if (E > 0.0 && yield_slope(point, slope)) C *= std::fabs(slope) <= 2.220446049250313e-13 ? 1e20 * E : E / slope;
}

double ZKPlaneStressSteel::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  ZKPlaneStressSteelState& state = steel_state(point);
  const RM& D = get_elast_stiff();
  const RM& C = get_elast_compl();
  double d[3] = {0.0, 0.0, 0.0}, s0[3], S[3], ds[3];
  // Rows missing from the increment count as zero strain. The third one is the engineering shear.
  for (int i = 1; i <= 3 && i <= de.rows(); ++i) d[i - 1] = de(i);
  for (int i = 0; i < 3; ++i) s0[i] = state.sigma()(i + 1);
  for (int i = 0; i < 3; ++i) {
    ds[i] = D(i + 1, 1) * d[0] + D(i + 1, 2) * d[1] + D(i + 1, 3) * d[2];
    S[i] = s0[i] + ds[i];
  }
  const ZKFunction* f = hardening();
  double F = 0.0, tau = 1.0, kappa = f != nullptr ? state.eq_strain() : 0.0, dep[3] = {0.0, 0.0, 0.0};
  if (f != nullptr) {
    const double kappa0 = state.eq_strain();
    double best = 1e60, bestF = 0.0, bestS[3] = {S[0], S[1], S[2]}, bestKappa = kappa0, bestDep[3] = {0, 0, 0};
    double angle = 0.0;
    for (int i = 0;;) {
      // The plastic part is what the elastic strain of the stress change leaves of the increment.
      // On the first pass ds is the elastic trial, so only round-off should remain.
      for (int k = 0; k < 3; ++k) dep[k] = d[k] - (C(k + 1, 1) * ds[0] + C(k + 1, 2) * ds[1] + C(k + 1, 3) * ds[2]);
      double e1 = 0.0, e2 = 0.0, a_e = 0.0, zz = 0.0;
      if (std::sqrt(dep[0] * dep[0] + dep[1] * dep[1] + dep[2] * dep[2]) > 1e-6) {
        principal(dep[0], dep[1], 0.5 * dep[2], e1, e2, a_e);
        zz = -(e1 + e2);
      }
      // The out-of-plane strain zz follows from constant plastic volume. For dep = (0.002, -0.001,
      // 0) zz is -0.001, the root is 0.00245 and kappa grows by 0.002, as in a uniaxial test.
      kappa = kappa0 + 0.816496580927726 * std::sqrt(dep[0] * dep[0] + dep[1] * dep[1] + zz * zz +
                                                      0.5 * dep[2] * dep[2]);
      const double fy = (*f)(kappa);
      tau = std::fabs(fy) * 0.5773502691896258;
      double fe = fy;
      const double tau_min = 1e-7 * E;
      // The floor keeps the ellipse from shrinking to a point when the function drops to zero. fe
      // must follow tau, since the axes below are built from it.
      if (tau < tau_min) {
        tau = tau_min;
        fe = tau_min * 1.7320508075688772;
      }
      const double J2 = (S[0] * S[0] - S[0] * S[1] + S[1] * S[1]) / 3.0 + S[2] * S[2];
      F = std::sqrt(J2) - tau;
      // The pass with the smallest misfit is kept, because the iteration need not improve at each
      // pass.
      if (std::fabs(F) < best) {
        best = std::fabs(F);
        bestF = F;
        for (int k = 0; k < 3; ++k) {
          bestS[k] = S[k];
          bestDep[k] = dep[k];
        }
        bestKappa = kappa;
      }
      if (std::fabs(F) < 1e-4 * tau) {
        F = 0.0;
        break;
      }
      // Only the trial may stop inside the surface. On later passes a negative F means that
      // hardening has grown the ellipse past the stress, which must then move out to it.
      if (F <= 0.0 && i == 0) break;
      if (++i >= 50) {
        for (int k = 0; k < 3; ++k) {
          S[k] = bestS[k];
          dep[k] = bestDep[k];
        }
        kappa = bestKappa;
        F = bestF;
        break;
      }
      double p1 = 0.0, p2 = 0.0;
      if (std::sqrt(S[0] * S[0] + S[1] * S[1] + S[2] * S[2]) > 1e-6) principal(S[0], S[1], S[2], p1, p2, angle);
      double u = 0.0, v = 0.0, pu = 0.0, pv = 0.0, q1 = 0.0, q2 = 0.0;
      // Turning the principal axes by -45 degrees lines them up with the ellipse. Principal
      // stresses (300, 0) become (212.1, -212.1); for a strength of 240 the half-axes are 339.4
      // and 196.
      rotate(p1, p2, -0.7853981633974483, u, v);
      const double a = std::fabs(fe * 1.4142135623730951), b = std::fabs(fe * 0.816496580927726);
      // The negated comparison also catches a NaN from the hardening function.
      if (!(a > 0.0) || !(b > 0.0)) {
        char ta[64], tb[64];
        std::snprintf(ta, sizeof ta, "Axis of elipse a=%g", a);
        std::snprintf(tb, sizeof tb, "Axis of elipse b=%g", b);
        throw_zk(ZKMaterialBasicExc, 504, ta, tb);
      }
      project_on_ellipse(u, v, a, b, pu, pv);
      rotate(pu, pv, 0.7853981633974483, q1, q2);
      const double c = std::cos(angle), sn = std::sin(angle);
      // The returned principal stresses keep the directions of the stress before projection, so
      // only their sizes change.
      S[0] = q1 * c * c + q2 * sn * sn;
      S[1] = q1 * sn * sn + q2 * c * c;
      S[2] = (q1 - q2) * c * sn;
      // The stress change is measured from the start of the step, so the next pass gets the
      // plastic strain of the whole increment and not of one projection.
      for (int k = 0; k < 3; ++k) ds[k] = S[k] - s0[k];
    }
  }
  s.resize(3);
  for (int i = 0; i < 3; ++i) s(i + 1) = S[i];
  // The stress is returned for each flag, but a trial call must leave the history as it was.
  if (flag != UPDATE_STATE) return 0.0;
  for (int i = 0; i < 3; ++i) {
    state.eps()(i + 1) += d[i];
    state.sigma()(i + 1) = S[i];
  }
  if (f != nullptr) {
    // Negative inside the surface, for example -0.25 at three quarters of the strength, and zero
    // after convergence; a positive rest can remain when the passes run out.
    state.performance() = F / tau;
    for (int i = 0; i < 3; ++i) state.plastic_strain()(i + 1) += dep[i];
    state.eq_strain() = kappa;
  }
  return 0.0;
}
