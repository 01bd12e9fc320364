// The cyclic reinforcement law (Menegotto-Pinto branches after yielding), its stiffness
// forms and its state with the reversal memory.
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKCyclingReinforcement/ZKCyclingReinforcement.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

// Computes the stress of a bar under reversing strain by following a hardening diagram until it
// yields, then curved branches between reversals. cyclic_response works on local copies of the
// history and stores them only under UPDATE_STATE, while branch evaluates one curve without
// touching the state. The state remembers the last reversal point, the strain distance between
// reversals, the yield flag and the last step, whose sign reveals a change of direction.
// law_tangent and law_secant read this stored history, and the matrix methods wrap their values as
// 1x1 matrices or reciprocals.
ZK_IMPLEMENT_OBJECT(ZKCyclingReinfState, ZKReinforcementState, 1)
ZK_IMPLEMENT_OBJECT(ZKCyclingReinforcement, ZKReinforcement, 1)

using namespace zk_reinf_detail;

namespace {

// Serves both as the smallest strain step that can cause yielding and as a stress tolerance at the
// diagram.
constexpr double kStepBound = 1e-10;
// The order is shared by name_index, the switch cases of the parameter methods and the item
// numbers, so all must change together.
constexpr const char* kNames[3] = {"R", "C1", "C2"};

int name_index(const CString& name) {
  for (int i = 0; i < 3; ++i)
    if (name.CompareNoCase(kNames[i]) == 0) return i;
  return -1;
}

}  // namespace

// ---- state ----

ZKMaterState& ZKCyclingReinfState::operator=(const ZKMaterState& src) {
  // A state of another kind supplies just the base part; the reversal memory of this one then
  // stays unchanged.
  if (const auto* s = dynamic_cast<const ZKCyclingReinfState*>(&src)) return *this = *s;
  return ZKReinforcementState::operator=(src);
}

ZKCyclingReinfState& ZKCyclingReinfState::operator=(const ZKCyclingReinfState& src) {
  ZKReinforcementState::operator=(src);
  sig_r = src.sig_r;
  eps_r = src.eps_r;
  ksi = src.ksi;
  yield_flag = src.yield_flag;
  deps = src.deps;
  return *this;
}

void ZKCyclingReinfState::Serialize(CArchive& ar) {
  ZKReinforcementState::Serialize(ar);
  if (ar.IsStoring())
    ar << sig_r << eps_r << ksi << yield_flag << deps;
  else
    ar >> sig_r >> eps_r >> ksi >> yield_flag >> deps;
}

// ---- material ----

ZKCyclingReinforcement& ZKCyclingReinforcement::operator=(const ZKReinforcement& src) {
  // Assigning from another reinforcement law leaves R, C1 and C2 as they are.
  if (const auto* s = dynamic_cast<const ZKCyclingReinforcement*>(&src)) return *this = *s;
  ZKReinforcement::operator=(src);
  return *this;
}

ZKCyclingReinforcement& ZKCyclingReinforcement::operator=(const ZKCyclingReinforcement& src) {
  if (&src == this) return *this;
  ZKReinforcement::operator=(static_cast<const ZKReinforcement&>(src));
  r0 = src.r0;
  c1 = src.c1;
  c2 = src.c2;
  return *this;
}

void ZKCyclingReinforcement::Serialize(CArchive& ar) {
  ZKReinforcement::Serialize(ar);
  if (ar.IsStoring())
    ar << r0 << c1 << c2;
  else
    ar >> r0 >> c1 >> c2;
}

CString ZKCyclingReinforcement::item_label(int item) const {
  const int n = ZKReinforcement::number_of_items();
  if (item <= n) return ZKReinforcement::item_label(item);
  // Here item exceeds n, so the index into the names cannot be negative.
  return item - n <= 3 ? CString(kNames[item - n - 1]) : CString("UNKNOWN");
}
int ZKCyclingReinforcement::item_type(int item) const {
  const int n = ZKReinforcement::number_of_items();
  if (item <= n) return ZKReinforcement::item_type(item);
  return item - n <= 3 ? 5 : 0;
}
CString ZKCyclingReinforcement::item_units(int item) const {
  const int n = ZKReinforcement::number_of_items();
  if (item <= n) return ZKReinforcement::item_units(item);
  return item - n <= 3 ? CString("None") : CString();
}
void* ZKCyclingReinforcement::item_ptr(int item) const {
  const int n = ZKReinforcement::number_of_items();
  if (item <= n) return ZKReinforcement::item_ptr(item);
  // The pointer leads to the member itself, so a write through it changes the law.
  auto* self = const_cast<ZKCyclingReinforcement*>(this);
  switch (item - n) {
    case 1: return &self->r0;
    case 2: return &self->c1;
    case 3: return &self->c2;
    default: return nullptr;
  }
}

void ZKCyclingReinforcement::write() const {
  ZKReinforcement::write();
  zkout << "R" << " " << r0 << " " << "C1" << " " << c1 << " " << "C2" << " " << c2 << " ";
}

int ZKCyclingReinforcement::set_parameter(const CString& name, double& value) {
  const int base = ZKReinforcement::set_parameter(name, value);
  switch (name_index(name)) {
    case 0: r0 = value; return 1;
    case 1: c1 = value; return 1;
    case 2: c2 = value; return 1;
    default: return base;
  }
}

int ZKCyclingReinforcement::get_parameter(const CString& name, double& value) {
  const int base = ZKReinforcement::get_parameter(name, value);
  switch (name_index(name)) {
    case 0: value = r0; return 1;
    case 1: value = c1; return 1;
    case 2: value = c2; return 1;
    default: return base;
  }
}

ZKCyclingReinfState& ZKCyclingReinforcement::cyclic_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKCyclingReinfState*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk(ZKException, 303, "0");
  return *state;
}

ZKMaterState* ZKCyclingReinforcement::create_state() const {
  ZKCyclingReinfState* state = new (std::nothrow) ZKCyclingReinfState;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  reset_state(*state);
  return state;
}

void ZKCyclingReinforcement::reset_state(ZKMaterState& s) const {
  ZKReinforcement::reset_state(s);
  auto& state = dynamic_cast<ZKCyclingReinfState&>(s);
  // A cleared flag puts the bar back on the diagram, and a zero reversal strain makes the first
  // reversal distance run from zero strain.
  state.sig_r = state.eps_r = state.ksi = state.deps = 0.0;
  state.yield_flag = 0;
}

// ---- the law ----

double ZKCyclingReinforcement::branch(double er, double sr, double xi, double eps, double d, double m,
                                      double t) const {
  // The curve starts at the reversal point (er, sr) with the elastic slope and bends towards the
  // stress level s0. The asymptotes cross at strain e0, where the elastic line through the
  // reversal reaches s0.
  const double Em = modulus();
  const double s0 = sgn(m - std::fabs(xi * t), d);
  double e0 = er + (s0 - sr) / Em;
  if (is_equal(e0, er, kTiny, kRel)) e0 = -er;
  // A longer distance between reversals lowers R and rounds the bend; at xi = c2 the drop is half
  // of c1. The lower bound of 1 keeps the exponent 1/R finite.
  const double R = std::max(r0 - c1 * xi / (c2 + xi), 1.0);
  const double b = t / Em;
  const double reach = eps + d - er;
  const double x = std::fabs(e0 - er) > kRel * std::fabs(reach) ? std::fabs(reach / (e0 - er)) : 1.0;
  // With modulus 200000, reversal at (0.01, 400), s0 = -400, b = 0 and R = 20, e0 is 0.006. Strain
  // 0.008 gives x = 0.5 and a stress near 0; strain 0.006 gives x = 1, y = 0.966 and about -373.
  const double y = b * x + (1.0 - b) * x / std::pow(1.0 + std::pow(x, R), 1.0 / R);
  return sr + y * (s0 - sr);
}

double ZKCyclingReinforcement::cyclic_response(double de, UpdateFlag flag, ZKCyclingReinfState& state) const {
  const double Em = modulus();
  const double sigma = state.sigma()(1), eps = state.eps()(1);
  const double sigma_t = cut_start(state, Em) + Em * de;
  double out = sigma_t, dep = 0.0;
  const ZKFunction* f = diagram();
  double kappa = f != nullptr ? state.eq_strain() : 0.0;
  double sr = state.sig_r, er = state.eps_r, xi = state.ksi, delta = state.deps;
  int y = state.yield_flag;
  const double kappa0 = kappa;

  // A bar without compression goes slack once its strain falls below the plastic strain, and the
  // history is then left alone.
  if (compression == 0 && eps + de - state.eps_plast()(1) < 0.0) {
    out = 0.0;
  } else if (f != nullptr && std::fabs(de) > kStepBound) {
    // Tiny steps keep the elastic trial and do not touch the stored direction, so noise cannot
    // pass for a reversal.
    const double m = (*f)(kappa), t = f->df_dx(kappa);
    bool on_skeleton_loading = y != 1;
    if (y == 1) {
      double w = 0.0;
      if (std::fabs(sigma) >= m - kTiny) {
        // The product with the last step is negative only when the direction has changed. On the
        // diagram, going on in the same direction means further yielding.
        if (delta * de >= 0.0) {
          on_skeleton_loading = true;
        } else {
          // The distance must be taken before er is overwritten, or it would be zero. After
          // reversals at 0.01 and 0.004 it is 0.006.
          xi = std::fabs(eps - er);
          er = eps;
          sr = sigma;
          w = branch(er, sr, xi, eps, de, m, t);
        }
      } else {
        if (delta * de < 0.0) {
          xi = std::fabs(eps - er);
          er = eps;
          sr = sigma;
        }
        w = branch(er, sr, xi, eps, de, m, t);
        // A branch bends towards the diagram without quite meeting it, so a stress within half a
        // percent is put on it: with m = 400, from 398 to 402.
        if (std::fabs(std::fabs(w) - m) <= 0.005 * m) w = sgn(m, w);
      }
      if (!on_skeleton_loading) {
        // What the branch falls short of the elastic trial counts as plastic strain; its size
        // always adds to kappa, whatever the direction.
        dep = (sigma_t - w) / Em;
        kappa = kappa0 + std::fabs(dep);
        out = w;
        delta = de;
      }
    }
    if (on_skeleton_loading) {
      delta = de;
      if (std::fabs(sigma_t) > m) {
        // One explicit step without iteration. With modulus 200000, m = 400, slope 2000 and a
        // trial of 440, kappa grows by 0.0002, the new strength is 400.4 and the plastic strain is
        // 0.000198.
        kappa = kappa0 + (std::fabs(sigma_t) - m) / Em;
        const double s_new = (*f)(kappa);
        if (std::fabs(sigma_t) - s_new > kStepBound) {
          y = 1;
          dep = sgn((std::fabs(sigma_t) - s_new) / Em, sigma_t);
          out = sgn(s_new, sigma_t);
        }
      }
    }
  }
  // Trial calls end here with the stress alone, so they can be repeated from the same start.
  if (flag == UPDATE_STATE) {
    state.eps()(1) = eps + de;
    state.sigma()(1) = out;
    if (f != nullptr) {
      state.eps_plast()(1) += dep;
      state.eq_strain() = kappa;
      state.sig_r = sr;
      state.eps_r = er;
      state.ksi = xi;
      state.yield_flag = y;
      state.deps = delta;
    }
  }
  return out;
}

double ZKCyclingReinforcement::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point,
                                                  RCV& s) const {
  const double out = cyclic_response(de.rows() >= 1 ? de(1) : 0.0, flag, cyclic_state(point));
  s.resize(1);
  s(1) = out;
  return 0.0;
}

double ZKCyclingReinforcement::law_tangent(ZKCyclingReinfState& state) const {
  const double Em = modulus();
  const ZKFunction* f = diagram();
  if (f == nullptr) return Em;
  const double sigma = state.sigma()(1), eps = state.eps()(1);
  // A slack bar keeps a thousandth of the modulus, so the compliance methods can take the
  // reciprocal.
  if (compression == 0 && eps - state.eps_plast()(1) < 0.0) return 0.001 * Em;
  const double kappa = state.eq_strain(), m = (*f)(kappa), t = f->df_dx(kappa);
  double k = Em;
  if (std::fabs(sigma) >= m - kStepBound) {
    k = t;
  } else if (state.yield_flag != 0) {
    const double er = state.eps_r, sr = state.sig_r, xi = state.ksi, delta = state.deps;
    double s0 = sgn(m, delta);
    double e0 = er - sr / Em + sgn(m / Em, delta);
    if (is_equal(e0, er, kTiny, kRel)) e0 = -er;
    if (is_equal(s0, sr, kTiny, kRel)) s0 = -s0;
    const double R = r0 - c1 * xi / (xi + c2);
    const double b = t / Em;
    const double reach = eps + delta - er;
    const double x = std::fabs(e0 - er) > kRel * std::fabs(reach) ? std::fabs(reach / (e0 - er)) : 1.0;
    // The derivative of the branch curve with respect to x. It is 1 at the reversal, which gives
    // the elastic slope, and tends to b far along the branch; for x = 1, R = 20 and b = 0 it is
    // 0.48.
    const double g = std::fabs(R) > kRel ? b + (1.0 - b) * std::pow(1.0 + std::pow(x, R), -(R + 1.0) / R) : b;
    k = (s0 - sr) / (e0 - er) * g;
  }
  // A flat or falling diagram would give zero or a negative stiffness without this bound.
  return std::max(k, 0.001 * Em);
}

double ZKCyclingReinforcement::law_secant(ZKCyclingReinfState& state) const {
  const double Em = modulus();
  const ZKFunction* f = diagram();
  if (f == nullptr) return Em;
  const double sigma = state.sigma()(1), eps = state.eps()(1);
  if (compression == 0 && eps - state.eps_plast()(1) < 0.0) return 0.001 * Em;
  const double kappa = state.eq_strain();
  double k = Em;
  if (std::fabs(sigma) >= (*f)(kappa) - kTiny) {
    // On the diagram the secant runs from its origin to the point at kappa; at zero kappa the
    // modulus stands in for the division.
    k = kappa > kRel * std::fabs(sigma) ? std::fabs(sigma) / kappa : Em;
  } else if (state.yield_flag != 0) {
    // On a branch the secant starts at the last reversal, not at the origin. Just after a reversal
    // both differences vanish and the modulus is used.
    const double de = eps - state.eps_r, ds = sigma - state.sig_r;
    k = std::fabs(de) > kRel * std::fabs(ds) ? ds / de : Em;
  }
  return std::max(k, 0.001 * Em);
}

void ZKCyclingReinforcement::tangent_stiff(ZKMaterPoint& point, RM& K) {
  set_1x1(K, law_tangent(cyclic_state(point)));
}
void ZKCyclingReinforcement::secant_stiff(ZKMaterPoint& point, RM& K) {
  set_1x1(K, law_secant(cyclic_state(point)));
}
void ZKCyclingReinforcement::tangent_compl(ZKMaterPoint& point, RM& C) {
  set_1x1(C, 1.0 / law_tangent(cyclic_state(point)));
}
void ZKCyclingReinforcement::secant_compl(ZKMaterPoint& point, RM& C) {
  set_1x1(C, 1.0 / law_secant(cyclic_state(point)));
}
