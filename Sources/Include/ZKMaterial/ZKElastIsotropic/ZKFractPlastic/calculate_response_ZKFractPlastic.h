// The response of the fracture-plastic template: the strain increment is split between
// the fracture part and the plastic part by running them alternately on it until the
// inelastic increments settle (a relaxed fixed-point iteration), with the state
// operations and the stiffness of the combined material. All working data are the
// calling thread's scratch, one object per type; the point gets its own state back on
// every path, exceptions of the parts included.
#pragma once

#include <array>
#include <cmath>

#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic_ComDef.h"

namespace zk_fp_detail {

// Guards the divisions of the iteration: a ratio is formed only while its divisor exceeds this
// fraction of its numerator, so a zero divisor never gets divided by.
inline constexpr double kEps0 = 2.220446049250313e-13;
inline constexpr double kTolerance = 0.001;
// When the last pass still leaves e at or above kTolerance, the call goes on with that pass's
// results, and e reaches the caller in the return value.
inline constexpr int kMaxIterations = 20;

typedef std::array<double, 6> V6;

inline double norm(const V6& v) {
  double sum = 0.0;
  for (double x : v) sum += x * x;
  return std::sqrt(sum);
}

// The point holds the given state until the guard ends.
class StateSwap {
 public:
  // A part finds its state through the point, so its own state type must be attached while it
  // runs. attach hands back the state held before, which the destructor attaches again.
  StateSwap(ZKMaterPoint& point, ZKMaterState& state) : point_(point), own_(point.state.attach(&state)) {}
  StateSwap(const StateSwap&) = delete;
  StateSwap& operator=(const StateSwap&) = delete;
  ~StateSwap() { point_.state.attach(own_); }

 private:
  ZKMaterPoint& point_;
  ZKMaterState* own_;
};

// A part state of one use; the use keeps the objects of different operations apart.
template <class S, int Use>
struct PartScratch {
  S state;
};
enum Use { RESET_USE, TRANSFORM_USE, TANGENT_USE, SECANT_USE };

// The working data of one response call.
template <class F, class P>
struct ResponseData {
  // Lives in scratch and keeps its values between calls. A call must therefore clear what it reads
  // before writing: deps_next, deps_fract, deps_plast and correction.
  F fract_state;
  P plast_state;
  V6 deps_next{}, deps_fract{}, deps_plast{}, deps_fract_prev{}, deps_plast_prev{}, diff_fract{}, diff_plast{},
      correction{}, plast_strain_before{}, fract_strain_before{}, mean_elastic_strain{};
  RCV sigma_plast = RCV(6), sigma_fract = RCV(6), increment = RCV(6);
};

[[noreturn]] void raise_abandoned(const ZKMaterial& material);
[[noreturn]] void raise_not_a_number();

}  // namespace zk_fp_detail

#define ZK_FP_TEMPLATE \
  template <int n, int m, class Sig, class Eps, class SEps0, class SEps1, class FRH, class GP_, class FRS_, class GPS_>
#define ZK_FP FP<n, m, Sig, Eps, SEps0, SEps1, FRH, GP_, FRS_, GPS_>

ZK_FP_TEMPLATE
void ZK_FP::modify_fract_state(GPS_& p, ZKMaterPoint&, FRS_& f) const {
  // The plastic strain is handed on only in softening and above 1e-10 in size. With kappa = -0.002
  // the fracture state gets -0.002 when softening and 0 otherwise. Fracture states without
  // min_crack_strain are left as they are.
  const double kappa = p.eq_plastic_strain();
  const bool crushing = (p.yield_info().flags & ZK_YIELD_SOFTENING) != 0 && std::fabs(kappa) > 1e-10;
  if constexpr (requires { f.min_crack_strain(); }) f.min_crack_strain() = crushing ? kappa : 0.0;
}

ZK_FP_TEMPLATE
double ZK_FP::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s_out) const {
  using namespace zk_fp_detail;
  if (kind().abandoned) raise_abandoned(*this);
  State& state = fp_state(*static_cast<ZKMaterState*>(point.state));
  if (de.rows() != 6) {
    // The reduced calculation is not told the flag and works on the point's real state, so a copy
    // is kept and put back unless the caller asked for an update.
    State& kept = scratch<State>(thread_index, thread_index);
    kept = state;
    const double r = const_cast<FP*>(this)->calculate_reduced_response(de, point, s_out);
    if (flag != UPDATE_STATE) state = kept;
    return r;
  }
  V6 d{};
  for (int i = 0; i < 6; ++i) d[i] = de(i + 1);
  double nrm = norm(d);
  // A strain that is not a number would otherwise pass as a zero increment.
  if (std::isnan(nrm)) raise_not_a_number();
  s_out.resize(6);
  if (nrm == 0.0) {
    for (int i = 1; i <= 6; ++i) s_out(i) = state.sigma()(i);
    return 0.0;
  }

  ResponseData<FRS_, GPS_>& w = scratch<ResponseData<FRS_, GPS_>>(thread_index);
  FRS_& F = w.fract_state;
  GPS_& P = w.plast_state;
  // Each pass starts again from the point's stored state, so passes replace one another instead of
  // adding up. Each part sees the total strain less the other's inelastic strain: with eps 0.003,
  // plastic 0.001 and crack strain 0.0015, F.eps is 0.002 and P.eps 0.0015, which leaves the same
  // elastic strain of 0.0005 in both.
  auto load_working_states = [&] {
    State::copy_fps_to_plast_state(state, P);
    State::copy_fps_to_fract_state(state, F);
    P.sigma() = state.sigma();
    F.sigma() = state.sigma();
    for (int i = 1; i <= 6; ++i) {
      F.eps()(i) = state.eps()(i) - P.plastic_strain()(i);
      P.eps()(i) = state.eps()(i) - F.fracture_strain()(i);
    }
  };
  auto set_increment = [&] {
    for (int i = 0; i < 6; ++i) w.increment(i + 1) = w.deps_next[i];
  };

  w.deps_next = d;
  w.deps_fract = {};
  w.deps_plast = {};
  w.correction = {};
  double omega = 0.0, q1 = 0.0, q2 = 0.0, e = 0.0, sum = 0.0;
  bool fract_first = false;

  for (int it = 1; it <= kMaxIterations; ++it) {
    sum = 0.0;
    w.deps_plast_prev = w.deps_plast;
    w.deps_fract_prev = w.deps_fract;
    load_working_states();
    for (int j = 1; j <= 2; ++j) {
      // Plastic then fracture while fract_first is false, the reverse once it is true.
      const bool plastic_step = (j == 1) != fract_first;
      if (plastic_step) {
        StateSwap swap(point, P);
        modify_plast_state(F, point, P);
        for (int i = 0; i < 6; ++i) w.plast_strain_before[i] = P.plastic_strain()(i + 1);
        set_increment();
        // UPDATE_STATE whatever the caller's flag: it changes only the scratch state P, and the
        // growth of its plastic strain is the result needed here.
        sum += plastic.calculate_response(w.increment, UPDATE_STATE, point, w.sigma_plast);
        for (int i = 0; i < 6; ++i) {
          w.deps_plast[i] = P.plastic_strain()(i + 1) - w.plast_strain_before[i];
          // The other part gets what is left: of a component of 1e-4 with 3e-5 taken plastically,
          // cracking is offered 7e-5.
          w.deps_next[i] = d[i] - w.deps_plast[i];
        }
        continue;
      }
      StateSwap swap(point, F);
      modify_fract_state(P, point, F);
      // The plastic part's stress would open or extend a crack: the fracture part goes
      // first on the whole increment, for the rest of the call.
      if (it == 1 && j == 2 && !fract_first && check_fract_sigma(w.sigma_plast, F) == 0) {
        w.deps_next = d;
        fract_first = true;
        load_working_states();
        // The loop's increment turns this into 1, so the pass restarts with the fracture part. The
        // reload above discards what the plastic trial did to P.
        j = 0;
        continue;
      }
      for (int i = 0; i < 6; ++i) w.fract_strain_before[i] = F.fracture_strain()(i + 1);
      set_increment();
      sum += fracture.calculate_response(w.increment, UPDATE_STATE, point, w.sigma_fract);
      for (int i = 0; i < 6; ++i) {
        w.deps_fract[i] = F.fracture_strain()(i + 1) - w.fract_strain_before[i];
        w.deps_next[i] = d[i] - w.deps_fract[i];
      }
    }
    for (int i = 0; i < 6; ++i) {
      w.diff_plast[i] = w.deps_plast_prev[i] - w.deps_plast[i];
      w.diff_fract[i] = w.deps_fract_prev[i] - w.deps_fract[i];
    }
    // first belongs to the part that ran first in this pass. Only the change in the second part
    // feeds the correction, since its result sets the increment that opens the next pass.
    const V6& first = fract_first ? w.diff_fract : w.diff_plast;
    const V6& second = fract_first ? w.diff_plast : w.diff_fract;
    const double A = norm(first), B = norm(second), f = (1.0 - omega) * nrm;
    q1 = f > A * kEps0 ? A / f : 0.0;
    q2 = A > B * kEps0 ? B / A : f > B * kEps0 ? B / f : 0.0;
    for (int i = 0; i < 6; ++i) w.correction[i] += second[i];
    // The product estimates how much of the last correction survives a pass. Above 0.8 the
    // relaxation grows: 1.6 gives mm = 1 - 0.5 = 0.5. omega never falls within a call and stays
    // below 0.99, so 1 - omega cannot reach zero.
    if (q1 * q2 > 0.8) {
      const double mm = 1.0 - 0.8 / (q1 * q2);
      if (mm > omega && mm < 0.99) omega = mm;
    }
    // Taken before the scaling by omega, so that strong relaxation does not pass for convergence.
    nrm = norm(w.correction);
    for (int i = 0; i < 6; ++i) {
      w.correction[i] *= omega;
      // Blends old and new results. If the second part's increment went from 2e-5 to 4e-5 and
      // omega is 0.5, with nothing carried over, the next pass starts from d - 3e-5.
      w.deps_next[i] -= w.correction[i];
      w.mean_elastic_strain[i] = 0.5 * ((P.eps()(i + 1) - P.plastic_strain()(i + 1)) +
                                        (F.eps()(i + 1) - F.fracture_strain()(i + 1)));
    }
    const double elastic_norm = norm(w.mean_elastic_strain);
    // Relative to the mean elastic strain, or absolute when that is practically zero. A correction
    // of 2e-7 at an elastic strain of 1e-4 gives 0.002, hence another pass.
    e = elastic_norm > nrm * kEps0 ? nrm / elastic_norm : nrm;
    if (!(e >= kTolerance)) break;
  }

  for (int i = 1; i <= 6; ++i) s_out(i) = w.sigma_fract(i);
  // Until here only scratch states have changed, so without UPDATE_STATE the point stays as it
  // was.
  if (flag == UPDATE_STATE) {
    State::copy_fract_state_to_fps(state, F);
    State::copy_plast_state_to_fps(state, P);
    for (int i = 1; i <= 6; ++i) {
      state.sigma()(i) = s_out(i);
      // The total strain grows by the full increment, not by the share either part was given.
      state.eps()(i) += de(i);
    }
    state.performance() += e + sum;
  }
  return e + sum;
}

ZK_FP_TEMPLATE
void ZK_FP::reset_state(ZKMaterState& s) const {
  using namespace zk_fp_detail;
  State& state = fp_state(s);
  FRS_& F = scratch<PartScratch<FRS_, RESET_USE>>(thread_index).state;
  GPS_& P = scratch<PartScratch<GPS_, RESET_USE>>(thread_index).state;
  // The parts reset states of their own types, which are then merged into the combined one.
  fracture.reset_state(F);
  plastic.reset_state(P);
  State::copy_fract_state_to_fps(state, F);
  State::copy_plast_state_to_fps(state, P);
  state.sigma().zero();
  state.eps().zero();
  state.performance() = 0.0;
}

ZK_FP_TEMPLATE
void ZK_FP::transform_state(const RM& T, ZKMaterPoint& point) const {
  using namespace zk_fp_detail;
  elastic::transform_state(T, point);
  State& state = fp_state(*static_cast<ZKMaterState*>(point.state));
  GPS_& P = scratch<PartScratch<GPS_, TRANSFORM_USE>>(thread_index).state;
  State::copy_fps_to_plast_state(state, P);
  {
    StateSwap swap(point, P);
    plastic.transform_state(T, point);
  }
  State::copy_plast_state_to_fps(state, P);
  FRS_& F = scratch<PartScratch<FRS_, TRANSFORM_USE>>(thread_index).state;
  // Loaded only after the plastic result is back in state, so that the fracture copy starts from
  // the updated point.
  State::copy_fps_to_fract_state(state, F);
  {
    StateSwap swap(point, F);
    fracture.transform_state(T, point);
  }
  State::copy_fract_state_to_fps(state, F);
}

// The stiffness of the material is that of its cracks.
ZK_FP_TEMPLATE
void ZK_FP::tangent_stiff(ZKMaterPoint& point, RM& D) {
  using namespace zk_fp_detail;
  // Must precede the swap: afterwards the point holds the fracture state, which fp_state would
  // reject with 303.
  State& state = fp_state(*static_cast<ZKMaterState*>(point.state));
  FRS_& F = scratch<PartScratch<FRS_, TANGENT_USE>>(thread_index).state;
  State::copy_fps_to_fract_state(state, F);
  StateSwap swap(point, F);
  fracture.tangent_stiff(point, D);
}

ZK_FP_TEMPLATE
void ZK_FP::secant_stiff(ZKMaterPoint& point, RM& D) {
  using namespace zk_fp_detail;
  State& state = fp_state(*static_cast<ZKMaterState*>(point.state));
  FRS_& F = scratch<PartScratch<FRS_, SECANT_USE>>(0).state;
  State::copy_fps_to_fract_state(state, F);
  // The secant is taken at the point's total strain and stress; unlike in calculate_response, the
  // plastic strain is not subtracted.
  F.eps() = state.eps();
  F.sigma() = state.sigma();
  StateSwap swap(point, F);
  fracture.secant_stiff(point, D);
}

#undef ZK_FP
#undef ZK_FP_TEMPLATE
