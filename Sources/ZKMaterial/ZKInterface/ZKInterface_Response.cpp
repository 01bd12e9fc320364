// The interface law: the normal return onto the (softened) tensile strength, then the
// Mohr-Coulomb return of the tangential traction, each by a bracketing secant search of
// at most 10 steps; and the diagonal tangent and secant operators of the committed state.
#include <cmath>
#include <limits>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKInterface/ZKInterface.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Computes the traction of an interface for a displacement increment, and the diagonal matrices
// that belong to a stored state. calculate_response takes an elastic trial, returns the normal
// part to the tensile strength, then the tangential part to the limit that capacity gives for that
// normal stress, so the normal return must come first. The inelastic slip and opening found on the
// way drive the softening of both strengths. The state changes under UPDATE_STATE alone, and the
// four operator methods work from what was stored then. kEps is the threshold below which a
// divisor counts as zero.
constexpr double kEps = 2.220446049250313e-13;
constexpr int kMaxSteps = 10;

// Flag bits of the yield word Y and the cracking word C.
constexpr int32_t Y_ELASTIC = 1, Y_FAILED = 2, Y_SOFT = 4, Y_PERFECT = 8, Y_HARD = 16, Y_WAS_FAILED = 32;
// The masks in calculate_response combine these bits: 60 keeps all but elastic and failed, 28 also
// drops was-failed, and 13 keeps all but open.
constexpr int32_t C_INTACT = 1, C_OPEN = 2, C_NO_TENSION = 4, C_CLOSING = 8;

// Ids count from 1. An unset id, a missing model or an id beyond the list gives null, which the
// callers take as no softening law.
const ZKFunction* model_function(int id) {
  if (id <= 0) return nullptr;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || id > model->functions.GetSize()) return nullptr;
  return static_cast<ZKFunction*>(model->functions(id));
}

// One thread's working copies for one dimension.
template <int N>
struct StaticData {
  RCV s{N}, dup{N}, sigma{N};
  double K[N + 1] = {};
};

template <int N>
StaticData<N>& static_data() {
  thread_local StaticData<N> data;
  return data;
}

}  // namespace

template <int N>
const ZKFunction* ZKInterface<N>::tension_law() const {
  return model_function(static_cast<int>(const_cast<SId<int, int, ZKFunction>&>(tension_function)));
}

template <int N>
const ZKFunction* ZKInterface<N>::cohesion_law() const {
  return model_function(static_cast<int>(const_cast<SId<int, int, ZKFunction>&>(cohesion_function)));
}

// Gives the largest tangential traction for cohesion c and normal stress sigma_n: c - mu *
// sigma_n, not below zero. With cap set it may also lower sigma_n and f_t in the caller; guarded
// makes it fall back to the straight line where the ellipse degenerates.
template <int N>
double ZKInterface<N>::capacity(double c, double& sigma_n, double& f_t, bool cap, bool guarded) const {
  const double mu = FRICTION;
  double q = c - mu * sigma_n;
  if (!(q > 0.0)) q = 0.0;
  if (cap) {
    // The line reaches zero at c / mu, and the strength is held to 95 percent of that: c = 1, mu =
    // 0.5 and f_t = 3 lower f_t to 1.9.
    const double m = mu > kEps ? 0.95 * c / mu : std::numeric_limits<double>::max();
    if (f_t > m) {
      if (sigma_n > m) sigma_n = m;
      f_t = m;
    }
  }
  if (sigma_n > 0.0 && sigma_n <= f_t && f_t > 0.0 && TENSION_ELIPS == 1 && c > 2.0 * f_t * mu) {
    // In tension an ellipse replaces the line. It starts at c with slope -mu and falls to zero at
    // f_t. For c = 3, mu = 0.5 and f_t = 1 the centre h is -0.25 and W is 0.64; sigma_n = 0.5 then
    // gives e = 0.64 and q = 2.45, where the line gives 2.75.
    const double a = c - 2.0 * f_t * mu, b = f_t * f_t * mu;
    if (std::fabs(a) > kEps * std::fabs(b)) {
      const double h = -b / a;
      const double d2 = (f_t - h) * (f_t - h);
      if (guarded && !(std::fabs(d2) > kEps * h * h)) return q;
      const double W = 1.0 / d2;
      const double root = std::sqrt(1.0 - h * h * W);
      if (guarded && !(root > kEps * std::fabs(c))) return q;
      const double e = 1.0 - (sigma_n - h) * (sigma_n - h) * W;
      q = e <= kEps ? 0.0 : (c / root) * std::sqrt(e);
    }
  }
  return q;
}

template <int N>
double ZKInterface<N>::calculate_response(const RCV& du, UpdateFlag flag, ZKMaterPoint& point, RCV& sigma) const {
  ZKInterfaceState<N>& state = state_of(point);
  StaticData<N>& w = static_data<N>();
  int32_t Y = state.yield().flags;
  int32_t C = state.cracking()(1);
  const RCV& u = state.displacement();
  const RCV& sigma0 = state.stress();
  double v_t = state.inelastic()(1), v_n = state.inelastic()(2);
  for (int i = 1; i < N; ++i) w.K[i] = K_TT;
  w.K[N] = K_NN;
  const double k_n = K_NN;
  const ZKFunction* F_t = tension_law();
  const ZKFunction* F_c = cohesion_law();
  const double s0n = sigma0(N), un = u(N), dun = du(N);

  // An open interface unloads along its secant.
  if (un > 0.0 && (C & C_OPEN) != 0)
    w.K[N] = F_t != nullptr && std::fabs(un) > kEps * std::fabs(s0n) ? s0n / un : kEps;
  if (w.K[N] < kEps) w.K[N] = kEps;

  RCV& s = w.sigma;
  for (int i = 1; i <= N; ++i) s(i) = w.K[i] * du(i) + sigma0(i);
  const double wn = un + dun;
  if (wn < 0.0) s(N) = K_NN * wn;

  double f_t = (C & C_OPEN) == 0 ? FT : 0.0;
  if (F_t != nullptr) f_t = FT * (*F_t)(std::sqrt(v_t * v_t + v_n * v_n));
  if ((C & C_OPEN) != 0 && dun < 0.0) C |= C_CLOSING;

  if (s(N) > f_t) {
    C = (C & C_NO_TENSION) | C_OPEN;
    Y = (Y & 60) | Y_FAILED;
    if (F_t == nullptr) C |= C_NO_TENSION;
    const double g = std::fabs(s(N) - s0n) > kEps * std::fabs(f_t - s0n) ? (f_t - s0n) / (s(N) - s0n) : 1.0;
    s(N) = s0n + g * (f_t - s0n) + (1.0 - g) * k_n * dun;
    double h = s(N) - f_t;
    double delta = k_n > kEps ? h / k_n : dun;
    auto residual = [&](double d, double& ft) {
      // Writes the strength for this trial opening back through ft, so f_t ends up softened and
      // the shear step below uses that value.
      ft = F_t != nullptr ? FT * (*F_t)(std::sqrt((v_n + d) * (v_n + d) + v_t * v_t)) : 0.0;
      return s(N) - d * k_n - ft;
    };
    double F = residual(delta, f_t);
    const double tol = FT > kEps ? 0.001 * FT : 1e-4;
    double lo = 0.0;
    // After ten steps the last trial is used even if the residual still exceeds tol; no error is
    // raised.
    for (int step = 0; step < kMaxSteps && std::fabs(F) > tol; ++step) {
      double next = delta;
      if (F - h >= 0.0)
        next = (s(N) - f_t) / k_n;
      else if (std::fabs(F - h) > kEps * std::fabs(delta - lo))
        next = lo - (delta - lo) * h / (F - h);
      const double F_next = residual(next, f_t);
      if (F_next >= 0.0) {
        h = F;
        lo = delta;
      }
      delta = next;
      F = F_next;
    }
    s(N) -= delta * k_n;
    v_n += delta;
  }
  if (wn > 0.0 && F_t == nullptr) s(N) = 0.0;

  // Shear.
  w.dup.zero();
  w.s.zero();
  double tau = 0.0;
  for (int i = 1; i < N; ++i) tau += s(i) * s(i);
  tau = std::sqrt(tau);
  if (tau > kEps)
    for (int i = 1; i < N; ++i) w.s(i) = s(i) / tau;
  const double r0 = std::sqrt(v_n * v_n + v_t * v_t);
  double c = (Y & Y_FAILED) == 0 ? COHESION : 0.0;
  if (F_c != nullptr) c = COHESION * (*F_c)(r0);
  double sn = s(N);
  const double q = capacity(c, sn, f_t, true, false);
  s(N) = sn;
  // Marks a failure already known at this point. The sliding branch clears the bit again, so
  // sliding() is true just for a state whose last update slid.
  if ((Y & Y_FAILED) != 0) Y |= Y_WAS_FAILED;
  double v_t_new = v_t;
  if (N > 1 && tau > q) {
    Y = (Y & 28) | Y_FAILED;
    C = (C & 13) | C_OPEN;
    if (F_t == nullptr) C |= C_NO_TENSION;
    double g = tau > kEps * (tau - q) ? (tau - q) / tau : 1.0;
    double F_lo = tau - q, g_lo = 0.0;
    // Leaves the slip in dup and v_t_new as a side effect. Each trial evaluated becomes the
    // current g, so after the loop both belong to the final one.
    auto residual = [&](double gg) {
      double norm = 0.0;
      for (int i = 1; i < N; ++i) {
        w.dup(i) = gg * tau * w.s(i) / w.K[i];
        norm += w.dup(i) * w.dup(i);
      }
      v_t_new = v_t + std::sqrt(norm);
      const double c_new = F_c != nullptr ? COHESION * (*F_c)(std::sqrt(v_t_new * v_t_new + v_n * v_n)) : 0.0;
      double sn_copy = s(N), ft_copy = f_t;
      return tau - gg * tau - capacity(c_new, sn_copy, ft_copy, false, true);
    };
    double F = residual(g);
    const double tol = COHESION > kEps ? 0.001 * COHESION : 1e-4;
    for (int step = 0; step < kMaxSteps && std::fabs(F) > tol; ++step) {
      const double next =
          std::fabs(F - F_lo) > kEps * std::fabs(g - g_lo) ? g_lo - F_lo * (g - g_lo) / (F - F_lo) : g;
      const double F_next = residual(next);
      if (F_next >= 0.0) {
        F_lo = F;
        g_lo = g;
      }
      g = next;
      F = F_next;
    }
  }
  for (int i = 1; i < N; ++i) s(i) -= w.K[i] * w.dup(i);
  v_t = v_t_new;

  if (F_c != nullptr) {
    // The slope of the cohesion law at the new point picks hardening, perfect or softening. The
    // masks above keep these bits, so they add up over the steps.
    const double d = F_c->df_dx(std::sqrt(v_n * v_n + v_t * v_t));
    Y |= d > 0.0 ? Y_HARD : d == 0.0 ? Y_PERFECT : Y_SOFT;
  }
  (void)Y_ELASTIC;
  (void)C_INTACT;

  // Other flags leave the state as it is, so an increment can be tried repeatedly. The normal
  // plastic entry gets nothing; the opening is kept in inelastic entry 2.
  if (flag == UPDATE_STATE) {
    for (int i = 1; i <= N; ++i) {
      state.displacement()(i) += du(i);
      state.stress()(i) = s(i);
      state.plastic()(i) += i < N ? w.dup(i) : 0.0;
    }
    state.inelastic()(1) = v_t;
    state.inelastic()(2) = v_n;
    state.yield().flags = Y;
    state.cracking()(1) = C;
    state.performance().value = 0.0;
  }
  sigma.resize(N);
  for (int i = 1; i <= N; ++i) sigma(i) = s(i);
  return 0.0;
}

namespace {

void diagonal(RM& M, int n) {
  M.resize(n, n);
  M.zero();
}

bool sliding(int32_t Y) { return (Y & (Y_FAILED | Y_WAS_FAILED)) == Y_FAILED; }

}  // namespace

// While opening, the normal entry is K_NN_MIN; once closing, it is the secant to the origin but at
// least K_NN_MIN: stress 2 at opening 0.01 gives 200 if the minimum is lower.
template <int N>
void ZKInterface<N>::tangent_stiff(ZKMaterPoint& point, RM& D) {
  ZKInterfaceState<N>& st = state_of(point);
  const int32_t Y = st.yield().flags, C = st.cracking()(1);
  const double un = st.displacement()(N), sn = st.stress()(N);
  diagonal(D, N);
  for (int i = 1; i < N; ++i) D(i, i) = sliding(Y) ? K_TT_MIN : K_TT;
  double k = K_NN;
  if ((C & C_OPEN) != 0 && un > 0.0) {
    k = K_NN_MIN;
    if ((C & C_CLOSING) != 0 && std::fabs(un) > kEps * std::fabs(sn)) k = std::fmax(K_NN_MIN, std::fabs(sn / un));
  }
  D(N, N) = k;
}

template <int N>
void ZKInterface<N>::tangent_compl(ZKMaterPoint& point, RM& Cm) {
  ZKInterfaceState<N>& st = state_of(point);
  const int32_t Y = st.yield().flags, C = st.cracking()(1);
  const double un = st.displacement()(N), sn = st.stress()(N);
  diagonal(Cm, N);
  for (int i = 1; i < N; ++i) Cm(i, i) = 1.0 / (sliding(Y) ? K_TT_MIN : K_TT);
  double k = K_NN;
  if ((C & C_OPEN) != 0 && sn > 0.0) {
    k = K_NN_MIN;
    if ((C & C_CLOSING) != 0 && std::fabs(un) > kEps * std::fabs(sn)) k = std::fmax(K_NN_MIN, std::fabs(sn / un));
  }
  Cm(N, N) = 1.0 / k;
}

// After failure a tangential entry is stress over elastic displacement, with the slip taken off:
// displacement 0.05, slip 0.03 and stress 2 give 100. A vanishing divisor falls back to K_TT.
template <int N>
void ZKInterface<N>::secant_stiff(ZKMaterPoint& point, RM& D) {
  ZKInterfaceState<N>& st = state_of(point);
  const int32_t Y = st.yield().flags, C = st.cracking()(1);
  diagonal(D, N);
  for (int i = 1; i < N; ++i) {
    const double e = std::fabs(st.displacement()(i) - st.plastic()(i)), t = std::fabs(st.stress()(i));
    D(i, i) = (Y & Y_FAILED) != 0 && e > kEps * t ? t / e : K_TT;
  }
  const double un = std::fabs(st.displacement()(N)), sn = st.stress()(N);
  if ((C & C_OPEN) != 0 && sn > 0.0)
    D(N, N) = un > kEps * std::fabs(sn) ? std::fabs(sn) / un : K_NN_MIN;
  else
    D(N, N) = K_NN;
}

template <int N>
void ZKInterface<N>::secant_compl(ZKMaterPoint& point, RM& Cm) {
  ZKInterfaceState<N>& st = state_of(point);
  const int32_t Y = st.yield().flags, C = st.cracking()(1);
  diagonal(Cm, N);
  for (int i = 1; i < N; ++i) {
    const double e = std::fabs(st.displacement()(i) - st.plastic()(i)), t = std::fabs(st.stress()(i));
    Cm(i, i) = (Y & Y_FAILED) != 0 && t > kEps * e ? e / t : 1.0 / K_TT;
  }
  const double un = std::fabs(st.displacement()(N)), sn = st.stress()(N);
  if ((C & C_OPEN) != 0 && sn > 0.0)
    Cm(N, N) = std::fabs(sn) > kEps * un ? un / std::fabs(sn) : 1.0 / K_NN_MIN;
  else
    Cm(N, N) = 1.0 / K_NN;
}

// These members are defined here, out of reach of the class instantiation in ZKInterface.cpp, so
// each is instantiated by name; a new member in this source needs a line too.
#define ZK_INTERFACE_RESPONSE_INSTANCE(n)                                                                     \
  template const ZKFunction* ZKInterface<n>::tension_law() const;                                           \
  template const ZKFunction* ZKInterface<n>::cohesion_law() const;                                          \
  template double ZKInterface<n>::capacity(double, double&, double&, bool, bool) const;                     \
  template double ZKInterface<n>::calculate_response(const RCV&, UpdateFlag, ZKMaterPoint&, RCV&) const;    \
  template void ZKInterface<n>::tangent_stiff(ZKMaterPoint&, RM&);                                          \
  template void ZKInterface<n>::tangent_compl(ZKMaterPoint&, RM&);                                          \
  template void ZKInterface<n>::secant_stiff(ZKMaterPoint&, RM&);                                           \
  template void ZKInterface<n>::secant_compl(ZKMaterPoint&, RM&);

ZK_INTERFACE_RESPONSE_INSTANCE(1)
ZK_INTERFACE_RESPONSE_INSTANCE(2)
ZK_INTERFACE_RESPONSE_INSTANCE(3)
