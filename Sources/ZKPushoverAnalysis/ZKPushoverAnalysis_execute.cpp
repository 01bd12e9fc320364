// The pushover evaluation (N2 method): the capacity curve from the two monitor series,
// the equivalent single-degree-of-freedom system with its bilinear idealisation, the
// targets of the elastic spectrum, the ULS and DLS criteria with the storey drifts, the
// chart series and the memory word; the step supervision with its messages.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKStep/ZKStep.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* kModule = "ZKStructures";
constexpr double kTiny = 1e-10;
constexpr double kMinNormal = 2.2250738585072014e-303;
constexpr double kFourPiSquared = 39.47841760435743;
constexpr double kTwoPi = 6.283185307179586;

CString real_text(double x) { return zkreal_to_zkstring(x, 0, 6); }

[[noreturn]] void raise(int number, const CString& a) { throw_zk_m(ZKFEModelExc, kModule, number, a); }
[[noreturn]] void raise(int number, const CString& a, const CString& b) {
  throw_zk_m(ZKFEModelExc, kModule, number, a, b);
}

// Quotient that is 0 when the divisor vanishes (a missing spectrum, a zero ground
// acceleration) instead of an infinity or NaN in the results.
double guarded(double num, double den) { return std::fabs(den) > kMinNormal ? num / den : 0.0; }

bool is_romanian(const ZKFEModel& model) { return model.building_code == 2 || model.building_code == 3; }

void set_points(AB_UM<double, double>& d, AB_UM<double, double>& a, std::initializer_list<double> xs,
                std::initializer_list<double> ys) {
  d.SetSize(static_cast<int>(xs.size()), -1);
  a.SetSize(static_cast<int>(ys.size()), -1);
  int k = 1;
  for (double x : xs) d(k++) = x;
  k = 1;
  for (double y : ys) a(k++) = y;
}

}  // namespace

void ZKPushoverAnalysis::update_status_with_memory() {
  const unsigned int s = po_status;
  unsigned int w = po_status_with_memory;
  // The ULS follows the last evaluation: before the peak a met target may be lost again as
  // F_max and d_t grow, after it the ULS no longer changes. Only an instability before the
  // fall fails it.
  w &= ~6u;
  if (curve_peak_passed == 0 && uls_failed(s) != 0)
    w |= 4u;
  else
    w |= s & 6u;
  if (dls_failed(s) == 0)
    w |= s & 0x18u;
  else if (dls_ok(w) == 0)
    w &= ~0x10u;
  po_status_with_memory = w & ~1u;
}

void ZKPushoverAnalysis::storey_drifts(ZKFEModel& model, double& largest, int& governing) const {
  largest = -1e20;
  governing = 0;
  const int dim = model.dimension;
  const int storeys = storey_nodes_ids.GetSize() - 1;
  // A node's reference and current coordinate on an axis; the empty id is a fixed point at 0.
  auto node_index = [&](int k) {
    const int p = static_cast<int>(storey_nodes_ids(k));
    if (p == 0) return 0;
    if (p < 0 || p > model.nodes.GetSize() || static_cast<int>(model.nodes(p).node_id) <= 0)
      throw_zk_m(ZKFEModelExc, kModule, 301, "storey node id", zkint_to_zkstring(storey_nodes_ids(k).get_ref_id(), 0),
                 "Pushover analysis");
    return p;
  };
  auto coordinate = [&](int p, int axis, bool current) -> double {
    if (p == 0) return 0.0;
    const RCV& c = current || p > model.reference_nodes.GetSize() ? model.nodes(p).coords
                                                                   : model.reference_nodes(p).coords;
    return axis <= c.GetSize() ? c(axis) : 0.0;
  };
  for (int s = 1; s <= storeys; ++s) {
    const int lower = node_index(s), upper = node_index(s + 1);
    double h = 0.0, delta = 0.0;
    for (int axis = 1; axis <= dim; ++axis) {
      if (axis == vertical_axis_id) {
        h = std::fabs(coordinate(upper, axis, false) - coordinate(lower, axis, false));
        continue;
      }
      const double du = coordinate(upper, axis, true) - coordinate(upper, axis, false);
      const double dl = coordinate(lower, axis, true) - coordinate(lower, axis, false);
      if (horizontal_axis_id == 0)
        delta += (du - dl) * (du - dl);
      else if (axis == horizontal_axis_id)
        delta = std::fabs(du - dl);
    }
    if (horizontal_axis_id == 0) delta = std::sqrt(delta);
    if (std::fabs(h) <= kTiny) raise(305, real_text(h), zkint_to_zkstring(s, 0));
    const double ratio = delta / h;
    if (ratio > largest) {
      largest = ratio;
      governing = s;
    }
  }
}

void ZKPushoverAnalysis::execute_pushover_analysis(ZKFEModel& model) {
  // 1. The monitor points of this step are recorded now, once.
  for (int q = 1; q <= model.output_requests.GetSize(); ++q) {
    auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model.output_requests(q)));
    if (request == nullptr || request->each_iteration() != 0) continue;
    const bool taken = (monitor_id == 1 && (request->flags & ZK_OUT_MONITOR_1) != 0) ||
                       (monitor_id == 2 && (request->flags & ZK_OUT_MONITOR_2) != 0);
    if (!taken) continue;
    const CString name = model.output_requests(q).data_note();
    if (name == force_monitor_name || name == displs_monitor_name) {
      request->write_output_data(name, 0);
      request->flags |= ZK_OUT_SUPPRESSED;
    }
  }

  // 2. The two series of the capacity curve.
  ZKOutputMonitor& monitor = monitor_id == 1 ? model.monitor_1 : model.monitor_2;
  ZKOutputMonitor::Component* forces = monitor.get_monitor_data(0, force_monitor_name, force_item_id);
  ZKOutputMonitor::Component* displs = monitor.get_monitor_data(0, displs_monitor_name, displs_item_id);
  auto no_curve = [&] {
    d_t = d_td = 0.0;
    update_status_with_memory();
  };
  if (forces == nullptr || displs == nullptr) return no_curve();

  // 3. Points before the first evaluation belong to the vertical loads.
  const int n = std::min(forces->GetSize(), displs->GetSize());
  if (first_curve_point == 0) first_curve_point = n;

  // 4.
  const double gd = gamma_factor_d, gf = gamma_factor_f;
  if (std::fabs(gd) <= kTiny) raise(308, real_text(gd));
  if (std::fabs(gf) <= kTiny) raise(306, real_text(gf));

  // 5. The SDOF curve from the origin.
  std::vector<double> F{0.0}, D{0.0};
  int jF = 0, jD = 0;
  double max_f = -1e20, max_d = -1e20;
  for (int i = std::max(first_curve_point, 1); i <= n; ++i) {
    const double fi = (*forces)(i), di = (*displs)(i);
    if (std::isnan(fi) || std::isnan(di)) continue;
    F.push_back(fi / gf);
    D.push_back(di / gd);
    if (std::fabs(F.back()) > max_f) {
      max_f = std::fabs(F.back());
      jF = static_cast<int>(F.size()) - 1;
    }
    if (std::fabs(D.back()) > max_d) {
      max_d = std::fabs(D.back());
      jD = static_cast<int>(D.size()) - 1;
    }
  }
  int N = static_cast<int>(F.size()) - 1;  // 0-based index of the last point

  // 6. Push direction: the curve is mirrored so that the extremes are positive.
  if (N == 0 || std::fabs(F[jF]) <= kTiny) return no_curve();
  if (F[jF] < 0.0)
    for (double& f : F) f = -f;
  if (std::fabs(D[jD]) <= kTiny) return no_curve();
  if (D[jD] < 0.0)
    for (double& d : D) d = -d;
  // The curve judged ends at the first fall below p_f of the largest force before it: a
  // force that comes back later moves neither the capacity nor the target. The fall is
  // found on the whole curve, so a model restored after a step taken back finds it again.
  const double last_f = F[N], all_max = max_f;
  int fall = 0;
  for (int k = 1, top = 0; k <= N && fall == 0; ++k) {
    if (F[top] > 0.0 && F[k] < p_f * F[top]) fall = k;
    if (F[k] > F[top]) top = k;
  }
  curve_peak_passed = fall > 0 ? 1 : 0;
  const bool fell_before = fall > 0 && fall < N;  // decided at an earlier evaluation
  if (fall > 0) {
    N = fall;
    F.resize(N + 1);
    D.resize(N + 1);
    jF = static_cast<int>(std::max_element(F.begin(), F.end()) - F.begin());
    jD = static_cast<int>(std::max_element(D.begin(), D.end()) - D.begin());
    max_f = F[jF];
  }
  const double Fy = F[jF], Dmax = D[jD];

  // 7. Equal-energy elastic-perfectly plastic idealisation up to the largest force.
  const double dm = D[jF];
  double Em = 0.0;
  for (int k = 0; k < jF; ++k) Em += (F[k] + F[k + 1]) * (D[k + 1] - D[k]) / 2.0;
  const double dy = std::max(2.0 * (dm - Em / Fy), kTiny);

  // 8. and 10. Equivalent mass (checked before the period is taken) and period.
  const double m = is_romanian(model) ? mass : mass_norm;
  if (!(m > kTiny)) raise(307, real_text(m));
  const double T = kTwoPi * std::sqrt(m * dy / Fy);
  period_t_norm = T;

  // 9.
  const double Se = spectral_acceleration(T);
  const double g = spectral_acceleration(1.0, T);
  const double SeD = guarded(Se * accel_ground_d, accel_ground);

  // 11. Demand.
  const double det = Se * m * dy / Fy;
  const double detD = guarded(det * accel_ground_d, accel_ground);
  const double ay = Fy / m;
  const double DN = D[N];
  const double TC = period_t_c;
  double dt_star = 0.0, dtD_star = 0.0;
  // The ground acceleration at which the displacement d reaches p_d times the target.
  auto limit_acceleration = [&](double d) {
    const double Dd = d / p_d;
    if (T >= TC) return guarded(kFourPiSquared * Dd, g * T * T);
    if (is_romanian(model))
      return guarded(kFourPiSquared * Dd, std::clamp(3.0 - 2.5 * T / TC, 1.0, 2.0) * g * T * T);
    // The branch is that of the response at the acceleration sought, not at a_g: the
    // SDOF system stays elastic while its target d_et = Se T^2 / 4 pi^2 is within d_y
    // (Se <= a_y), and both inverses give a_y / g at d_y.
    if (Dd <= dy) return guarded(kFourPiSquared * Dd, g * T * T);
    return guarded(ay * (1.0 - T / TC) + kFourPiSquared * Dd / (TC * T), g);
  };
  if (T >= TC) {
    dt_star = det;
    dtD_star = detD;
  } else if (is_romanian(model)) {
    const double c = std::clamp(3.0 - 2.5 * T / TC, 1.0, 2.0);
    dt_star = c * det;
    dtD_star = c * detD;
  } else {
    if (ay >= Se) {
      dt_star = det;
    } else {
      const double q = Se / ay;
      dt_star = std::max(det / q * (1.0 + (q - 1.0) * TC / T), det);
    }
    if (ay >= SeD) {
      dtD_star = detD;
    } else {
      const double qD = SeD / ay;
      dtD_star = std::max(detD / qD * (1.0 + (qD - 1.0) * TC / T), detD);
    }
  }

  // 12. ULS. The capacity is where the force falls below p_f of the largest: between the
  // last point that kept it and the first that does not, the crossing is interpolated
  // linearly in the displacement, so that a verdict does not turn on the step length.
  const unsigned int old_status = po_status;
  const double P = max_f;
  const double limit = p_f * P;
  const bool force_ok = F[N] >= limit;
  const bool stable = last_f >= ext_p_f * all_max;
  const bool crossed = !force_ok && N >= 1 && F[N - 1] >= limit;
  const double d_cap = crossed ? D[N - 1] + (F[N - 1] - limit) / (F[N - 1] - F[N]) * (D[N] - D[N - 1]) : DN;
  if (force_ok || crossed) {
    uls_capacity = gd * d_cap;
    d_t = gd * dt_star;
    if (!fell_before) uls_step_index = model.current_step_id;
    max_accel_ground = limit_acceleration(d_cap);
    ductility = uls_capacity / dy;
  }
  if (force_ok) {
    // Still holding the force: the target grows with F_max, so meeting it is not yet final.
    po_status = (gd * DN >= p_d * d_t ? 4u : 0u) + 2u + (stable ? 0u : 1u);
  } else {
    // The peak is passed: the ULS is decided at the crossing. The status is that of the
    // crossing point, which keeps p_f of the largest force; the last point tells the
    // stability, also the one of a step that falls past both.
    const bool met = uls_capacity > 0.0 && uls_capacity >= p_d * d_t;
    po_status = (met ? 6u : 4u) + (stable ? 0u : 1u);
  }

  // 13. Axes.
  if (vertical_axis_id == 0) vertical_axis_id = 3;
  const int dim = model.dimension;
  if (vertical_axis_id < 0 || vertical_axis_id > dim) raise(303, zkint_to_zkstring(vertical_axis_id, 0));
  if (horizontal_axis_id < 0 || horizontal_axis_id > dim || horizontal_axis_id == vertical_axis_id)
    raise(304, zkint_to_zkstring(horizontal_axis_id, 0));

  // 14. and 15. Storey drifts and the DLS.
  double largest = -1e20;
  int governing = 0;
  storey_drifts(model, largest, governing);
  if (fell_before) {
    // Beyond the ULS capacity the drifts are not judged: the DLS stays as at the fall.
    po_status = (po_status & ~0x18u) | (old_status & 0x18u);
  } else {
    if (largest > storey_dls_coeff) {
      po_status &= ~0x10u;
    } else {
      po_status |= 0x10u;
      // Never past the ULS capacity, also when this step went beyond the fall.
      dls_capacity = crossed ? std::min(gd * DN, uls_capacity) : gd * DN;
      d_td = gd * dtD_star;
      // With no storey to check the ratio is 0, not the search's start value.
      r_shift = governing > 0 ? largest : 0.0;
      entry_damage_time = model.current_time;
      storey = governing;
      dls_step_index = model.current_step_id;
    }
    if (dls_capacity > d_td)
      po_status |= 8u;
    else
      po_status &= ~8u;
  }

  // 16. Demand spectrum.
  spectrum_d.SetSize(14, -1);
  spectrum_a.SetSize(14, -1);
  spectrum_d(1) = spectrum_a(1) = 0.0;
  const double TB = period_t_b, TD = period_t_d;
  const double periods[13] = {0.25 * TB, 0.5 * TB,  0.75 * TB,          TB,
                              TC,        TC + 0.25 * (TD - TC), TC + 0.5 * (TD - TC), TC + 0.75 * (TD - TC),
                              TD,        1.25 * TD, 1.5 * TD,           1.75 * TD,
                              2.0 * TD};
  // The spectrum in acceleration-displacement form: Sd = Se T^2 / 4 pi^2 (a straight line
  // through d_et would show no corner at T_C).
  for (int k = 0; k < 13; ++k) {
    spectrum_a(k + 2) = spectral_acceleration(periods[k]);
    spectrum_d(k + 2) = spectrum_a(k + 2) * periods[k] * periods[k] / kFourPiSquared;
  }

  // 17. Chart series.
  // After a crossing the curves end at the capacity.
  if ((po_status & 2u) != 0 || crossed) {
    const double Fa = Fy / m;
    const double Du = crossed ? d_cap : Dmax;
    set_points(sdof_curve_d, sdof_curve_a, {0.0, dy, Du}, {0.0, Fa, Fa});
    set_points(period_line_d, period_line_a, {0.0, det}, {0.0, Se});
    set_points(capacity_curve_d, capacity_curve_f, {0.0, gd * dy, gd * Du}, {0.0, gf * Fy, gf * Fy});
    set_points(yield_line_d, yield_line_f, {gd * dy, gd * dy}, {0.0, gf * Fy});
    set_points(max_displ_line_d, max_displ_line_f, {gd * Du, gd * Du}, {0.0, gf * Fy});
    set_points(target_line_d, target_line_f, {d_t, d_t}, {0.0, gf * Fy});
    set_points(dls_target_line_d, dls_target_line_f, {d_td, d_td}, {0.0, gf * Fy});
  }

  // 18.
  update_status_with_memory();
}

unsigned int ZKPushoverAnalysis::after_load_step(ZKFEModel& model, ZKStep& step, unsigned int& code) {
  // A try without equilibrium is computed again with less load or taken back by the
  // load-step driver: it is not judged, so it leaves no monitor point, record, status
  // word or message behind.
  if ((code & 1u) != 0 && model.ends_run_at_unconverged_step() != 0) return code;
  const unsigned int old = po_status;
  execute_pushover_analysis(model);
  const unsigned int now = po_status;
  const unsigned int changed = old ^ now;
  auto issue = [&](int number) {
    const CString label = step.label(&model);
    zk_issue_message(kModule, number, label);
  };
  if ((changed & 6u) != 0) {
    if (uls_ok(now)) {
      issue(802);
    } else if (uls_failed(now)) {
      issue(803);
    } else {
      if ((changed & 4u) != 0) issue((now & 4u) != 0 ? 804 : 805);
      if ((changed & 2u) != 0) issue((now & 2u) != 0 ? 806 : 807);
    }
  }
  if ((changed & 0x18u) != 0) {
    if (dls_ok(now)) {
      issue(810);
    } else if (dls_failed(now)) {
      issue(811);
    } else {
      if ((changed & 8u) != 0) issue((now & 8u) != 0 ? 814 : 815);
      if ((changed & 0x10u) != 0) issue((now & 0x10u) != 0 ? 813 : 812);
    }
  }
  if (model.abandon_step_execution() != 0) {
    code |= 0x20u;
    issue(816);
  }
  return code;
}
