// The arc-length and line-search step solution (methods 2 arc length, 4 Newton-Raphson
// with line search, 6 both) and the totals of the element loads that follow the load
// factor.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ZKFEModel/ZKSelectedProduct.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector_slaves.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKStep/ZKArcLengthOptions.h"
#include "ZKStep/ZKArcLengthSelections.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKStructuresStep.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

using namespace zk_step;

namespace {

constexpr double kGiven = 1e-10;
constexpr double kDirection = 2.220446049250313e-16;
constexpr unsigned kLineSearchWithoutIterations = 0x400u;
constexpr unsigned kLimitEta = 0x800u;
constexpr unsigned kResetStepLength = 0x1000u;
constexpr unsigned kResetStepLengthOnce = 0x10000u;
constexpr unsigned kWeightingBits = 0x70u;
constexpr unsigned kScaleConstant = 0x10u;
constexpr unsigned kBerganConstant = 0x20u;

bool negligible(double x) { return !(std::fabs(x) > kTiny); }

// The prescribed entries of the step (equation, value) and the weighted product of the
// selection (empty: all equations, weight 1).
struct Selection {
  AB_UM<int, int>* equations = nullptr;       // the resolved LOCATION list, may be empty
  AB_UM<double, double>* weights = nullptr;
  AB_UM<int, int>* prescribed = nullptr;      // "NZLhsBcsIDs": equation numbers
  AB_UM<double, double>* values = nullptr;    // "NZLhsBcs"

  int size() const { return equations != nullptr ? equations->GetSize() : 0; }
  double weight(int i) const {
    return weights != nullptr && i <= weights->GetSize() ? (*weights)(i) : 1.0;
  }
  // The equations and their weights come in pairs and are numbered dofs (resolved below);
  // the product changes neither vector.
  double product(const ZKGlobalVector& a, const ZKGlobalVector& b) const {
    return selected_product(const_cast<ZKGlobalVector&>(a), const_cast<ZKGlobalVector&>(b), *equations, *weights,
                            nullptr, nullptr, 0.0, nullptr, 0.0);
  }
  // Sum of omega_j c_j v(e_j) over the prescribed pairs.
  double prescribed_sum(const ZKGlobalVector& v) const {
    double sum = 0.0;
    for (int j = 1; j <= prescribed->GetSize(); ++j) sum += values_weight(j) * (*values)(j) * v((*prescribed)(j));
    return sum;
  }
  // The weight of pair j in the products: 1 without a selection, its own position's
  // weight in one, 0 when the selection does not hold it (it is then only applied).
  double values_weight(int j) const {
    if (size() == 0) return 1.0;
    const int e = (*prescribed)(j);
    for (int i = 1; i <= size(); ++i)
      if ((*equations)(i) == e) return weight(i);
    return 0.0;
  }
};

// The LOCATION entries as equations of the current numbering, sorted, each with its
// entry's coefficient (1 when it has none; a dof named twice weighs with their sum); a
// dof the node does not have adds nothing.
void resolve_processed_dofs(ZKArcLength& al) {
  al.processed_dof_equations.RemoveAll();
  al.processed_dof_weights.RemoveAll();
  std::map<int, double> found;
  for (int k = 1; k <= al.processed_dof_intervals.GetSize(); ++k) {
    ZKSmartIdIntervalHeap<int>& pair = al.processed_dof_intervals(k);
    if (pair.GetSize() < 2) continue;
    ZKSmartIdInterval<int>& nodes = pair(1);
    ZKSmartIdInterval<int>& dofs = pair(2);
    if (static_cast<ZKObject*>(nodes.from) == nullptr || static_cast<ZKObject*>(dofs.from) == nullptr) continue;
    const double c = k <= al.processed_dof_coeffs.GetSize() ? al.processed_dof_coeffs(k) : 1.0;
    int node = 0, dof = 0;
    for (nodes.reset(); nodes.get_next(node) != 0;)
      for (dofs.reset(); dofs.get_next(dof) != 0;) {
        const int e = ZKGlobalMatrix::get_global_dof(node, dof, 1);
        if (e > 0) found[e] += c;
      }
  }
  for (const ZKSelectedDof& d : zk_arc_length_selected_dofs(al, *zk_current_fe_model())) {
    const int e = ZKGlobalMatrix::get_global_dof(d.node, d.dof, 1);
    if (e > 0) found[e] += d.coeff;
  }
  for (const auto& [e, c] : found) {
    al.processed_dof_equations.Add(e);
    al.processed_dof_weights.Add(c);
  }
}

// The tangent displacement of the reference load (warning 706 when that load is zero)
// and the increment of the residual, with the same factors: on the skyline in one pass
// over them.
void solve_together(ZKGlobalMatrix& K, ZKGlobalVector& reference, ZKGlobalVector& residual) {
  double out[2] = {};
  if (auto* skyline = dynamic_cast<ZKSkyLineMatrix*>(&K)) {
    ZKGlobalVector* const b[2] = {&reference, &residual};
    const int warn_zero[2] = {1, 0};
    skyline->back_substitute_several(b, out, warn_zero, 2, 0, 1);
    return;
  }
  K.back_substitute(reference, out[0], 0, 1, 1);
  K.back_substitute(residual, out[1], 0, 1, 0);
}

// The factor the step's own load had reached before the step: the multipliers its load
// cases booked in earlier steps, per unit of their multiplier here (a pattern pushed
// step by step books the same factor for each of its cases).
double factor_before_step(const ZKFEModel& model, AO<SId<int, int, ZKLoadCase>>& cases, AB_UM<double, double>& coeffs) {
  double factor = 0.0;
  for (int i = 1; i <= cases.GetSize() && i <= coeffs.GetSize(); ++i) {
    const double c = coeffs(i);
    if (negligible(c)) continue;
    const int id = cases(i).get_ref_id();
    for (int k = 1; k <= model.lc_contributions.GetSize(); ++k)
      if (model.lc_contributions(k).master_val == id && std::fabs(model.lc_contributions(k).slave_val / c) > std::fabs(factor))
        factor = model.lc_contributions(k).slave_val / c;
  }
  return factor;
}

// The relaxation of a sequence of corrections that shrink by a nearly constant ratio
// (Irons and Tuck's form of Aitken's): each factor from the last two corrections, the
// first 1, and never below the plain correction nor beyond a tenfold one. Corrections that
// grow are not extrapolated back: in a storey being released the factor that would take
// them back drives the iterations away from its equilibrium.
class Relaxation {
 public:
  // The correction is r + x t: the residual's r and the load's tangent t in the share x
  // the constraint gives it.
  double factor(const ZKGlobalVector& r, const ZKGlobalVector& t, double x, int n) {
    if (previous_.size() == static_cast<std::size_t>(n)) {
      double along = 0.0, change = 0.0;
      for (int k = 1; k <= n; ++k) {
        const double d = r(k) + x * t(k) - previous_[k - 1];
        along += previous_[k - 1] * d;
        change += d * d;
      }
      if (change > kTiny) {
        const double estimate = -omega_ * along / change;
        omega_ = std::clamp(estimate, 1.0, 10.0);
      }
    }
    previous_.resize(n);
    for (int k = 1; k <= n; ++k) previous_[k - 1] = r(k) + x * t(k);
    return omega_;
  }

 private:
  std::vector<double> previous_;
  double omega_ = 1.0;
};

// The largest and the smallest part in which a try releases the members it held at their
// drift limits; the share of its lateral load below which a step measures its residual
// against the load it has come down to; and the least lateral load (a share of the one it
// set out with) it is measured against: a storey that collapses leaves next to no load,
// and the points of its collapse, a few per cent of the peak, are to balance within a
// per cent of their own.
constexpr double kReleasePart = 1.0 / 16;
constexpr double kSmallestReleasePart = 1.0 / 128;
constexpr double kFallenLoadShare = 0.5;
constexpr double kReleasedLoadFloor = 0.01;

// The held failures of one try: the model's release share and members, cleared at the
// start and the end of the try.
class HeldFailures {
 public:
  HeldFailures(ZKStructures& model, bool active) : model_(model), active_(active) { reset(); }
  HeldFailures(const HeldFailures&) = delete;
  HeldFailures& operator=(const HeldFailures&) = delete;
  ~HeldFailures() { reset(); }
  void new_pass() {
    if (!active_) return;
    const std::lock_guard<std::mutex> lock(model_.failed_members_guard);
    model_.held_members = 0;
  }
  bool releasing() const { return model_.drift_release > 0.0; }
  double share() const { return model_.drift_release; }
  // After a state of equilibrium (the step's increment u at load factor lambda): whether
  // a part is left to release (none when no member was held back, nor released, in it).
  // The state is kept, to take a part that finds no equilibrium again from it, or to end
  // the step at.
  bool next_part(const ZKGlobalVector& u, double lambda, double stored, const AB_UM<double, double>& e) {
    if (!active_ || !(model_.drift_release < 1.0)) return false;
    {
      const std::lock_guard<std::mutex> lock(model_.failed_members_guard);
      if (!releasing() && model_.held_members == 0) return false;
      if (releasing() && model_.released_members.empty()) return false;
    }
    std::swap(previous_, kept_);
    kept_.u = u;
    kept_.lambda = lambda;
    kept_.stored = stored;
    kept_.share = model_.drift_release;
    for (int q = 1; q <= 4; ++q) kept_.e[q - 1] = e(q);
    kept_.valid = true;
    // A part that found its equilibrium lets the next one be twice as large again.
    if (releasing()) part_ = std::min(2.0 * part_, kReleasePart);
    model_.drift_release = std::min(kept_.share + part_, 1.0);
    return true;
  }
  // A part that finds no equilibrium is taken again from the state kept before it, half
  // as large, down to the smallest part; nullptr when none is left to try.
  const ZKGlobalVector* smaller_part(double& lambda, double& stored, AB_UM<double, double>& e) {
    // The part as it was taken: the last one stops at all of the release.
    const double failed = std::min(part_, model_.drift_release - kept_.share);
    if (!releasing() || !kept_.valid || !(failed / 2.0 >= kSmallestReleasePart)) return nullptr;
    part_ = failed / 2.0;
    const ZKGlobalVector* kept = kept_state(lambda, stored, e);
    model_.drift_release = kept_.share + part_;
    return kept;
  }
  // The state a part may set out from: the kept one carried on along the line through
  // the two states of equilibrium before it, in proportion to the part. A storey
  // that collapses as its members are released loses its load over several parts, and
  // iterations with the matrix of a far stiffer building close that distance slowly; false
  // when no two states lie before it.
  bool path_ahead(ZKGlobalVector& u, double& lambda) const {
    if (!kept_.valid || !previous_.valid) return false;
    const double before = kept_.share - previous_.share;
    if (!(before > 0.0)) return false;
    const double t = (model_.drift_release - kept_.share) / before;
    u = kept_.u;
    for (int k = 1; k <= u.get_total_number_of_dofs(); ++k) u(k) += t * (kept_.u(k) - previous_.u(k));
    lambda = kept_.lambda + t * (kept_.lambda - previous_.lambda);
    return true;
  }
  // The state of equilibrium of the last part released.
  const ZKGlobalVector* last_released_state(double& lambda, double& stored, AB_UM<double, double>& e) {
    if (!kept_.valid || !(kept_.share > 0.0)) return nullptr;
    return kept_state(lambda, stored, e);
  }
 private:
  void reset() {
    const std::lock_guard<std::mutex> lock(model_.failed_members_guard);
    model_.drift_release = 0.0;
    model_.released_members.clear();
    model_.held_members = 0;
  }
  // The kept state, with the share released in it set again: the members that met their
  // limits after it have not met them there.
  const ZKGlobalVector* kept_state(double& lambda, double& stored, AB_UM<double, double>& e) {
    {
      const std::lock_guard<std::mutex> lock(model_.failed_members_guard);
      auto& members = model_.released_members;
      for (auto m = members.begin(); m != members.end();)
        m = m->second.from > kept_.share ? members.erase(m) : std::next(m);
    }
    model_.drift_release = kept_.share;
    lambda = kept_.lambda;
    stored = kept_.stored;
    for (int q = 1; q <= 4; ++q) e(q) = kept_.e[q - 1];
    return &kept_.u;
  }
  struct Kept {
    ZKGlobalVector u;
    double lambda = 0.0, stored = 1.0, share = 0.0;
    double e[4] = {};
    bool valid = false;
  };
  ZKStructures& model_;
  bool active_;
  double part_ = kReleasePart;
  Kept kept_, previous_;
};

// The sum of |v(k)| over the first n equations.
double absolute_sum(const ZKGlobalVector& v, int n) {
  double sum = 0.0;
  for (int k = 1; k <= n; ++k) sum += std::fabs(v(k));
  return sum;
}

}  // namespace

void ZKStructures::name_unsettled_members() {
  // A member that changed its state in a pass or two settled; one that kept changing is
  // where the iterations found no equilibrium. At most ten, by count, then by id.
  constexpr int kSettled = 2;
  constexpr std::size_t kNamed = 10;
  std::vector<std::pair<int, int>> counted;
  {
    const std::lock_guard<std::mutex> lock(failed_members_guard);
    for (const auto& [id, passes] : unsettled_members)
      if (passes > kSettled) counted.emplace_back(-passes, id);
  }
  if (counted.empty()) return;
  std::sort(counted.begin(), counted.end());
  std::string named;
  for (std::size_t i = 0; i < counted.size() && i < kNamed; ++i) {
    if (!named.empty()) named += ", ";
    named += std::to_string(counted[i].second) + " (" + std::to_string(-counted[i].first) + ")";
  }
  if (counted.size() > kNamed) named += " and " + std::to_string(counted.size() - kNamed) + " more";
  zk_issue_message("ZKStructures", 818, zkint_to_zkstring(current_step_id, 0), CString(named.c_str()));
}

int ZKStructures::execute_model_load_step_AL_LS_method(const CString&, AO<SId<int, int, ZKLoadCase>>& cases,
                                                       AB_UM<double, double>& coeffs) {
  ZKArcLength& al_state = arc_length;
  const bool al = (solution_method & 2) != 0;
  const bool ls = (solution_method & 4) != 0;
  const Criteria crit(*this);
  AB_UM<double, double> e, best_e;
  e.SetSizeAndZero(4, -1);
  best_e.SetSizeAndZero(4, -1);
  double best_measure = 1e20;
  int best_iteration = -1;
  double& lambda = al_state.step_lambda_incr;
  lambda = 0.0;
  al_state.iter_lambda_incr = 1.0;
  double stored = 1.0, best_lambda = 0.0, best_stored = 1.0, Lambda = 0.0;
  const CString task("ARC-Length/Line Search Iteration");
  undeformed_coords = 0;
  zk_issue_message("ZKStructures", al && ls ? 1003 : (al ? 1005 : 1006));
  ZKData_STEP_CONVERGENCE* convergence = step_convergence(*this);
  IterationOutput iteration_output(*this);

  StepObjects s = step_objects(*this);
  ZKGlobalVector& u = *s.u;
  ZKGlobalVector& du = *s.du;
  ZKGlobalVector& uT = *heap_vector(*this, "GlobalDisplsT");
  ZKGlobalVector& G = ls ? *heap_vector(*this, "GlobalG") : du;
  Selection sel;
  sel.equations = &al_state.processed_dof_equations;
  sel.weights = &al_state.processed_dof_weights;
  int at = -1;
  allocate_object_ptr(global_data_heap, "NZLhsBcsIDs", at, sel.prescribed, -1);
  at = -1;
  allocate_object_ptr(global_data_heap, "NZLhsBcs", at, sel.values, -1);

  find_nodal_dofs_allocated_by_elements();
  actualize_bcs(cases, coeffs, 0, 1);
  s.K->set_matrix_symmetry(1);
  s.K->set_up_global_dofs_mapping();
  resolve_processed_dofs(al_state);
  // The numbering and the constraint records stand until the step ends.
  const ZKSlaveTermsScope slave_terms(*this);
  size_vector(u, *s.K);
  size_vector(du, *s.K);
  size_vector(uT, *s.K);
  if (ls) size_vector(G, *s.K);
  const int nf = u.get_number_of_dofs();
  const int n = u.get_total_number_of_dofs();
  current_iteration = 1;
  report_task(8, task, 0, 1, 1);

  // The tangent displacement of load factor 1, prescribed displacements included.
  put_prescribed(*this, u);
  AB_UM<int, int>& pe = *sel.prescribed;
  AB_UM<double, double>& pc = *sel.values;
  pe.RemoveAll();
  pc.RemoveAll();
  auto take_prescribed = [&](int eq) {
    if (std::fabs(u(eq)) > kGiven) {
      pe.Add(eq);
      pc.Add(u(eq));
    }
  };
  bool selected_constrained = false;
  for (int i = 1; i <= sel.size(); ++i) selected_constrained = selected_constrained || (*sel.equations)(i) > nf;
  if (selected_constrained) {
    for (int i = 1; i <= sel.size(); ++i)
      if ((*sel.equations)(i) > nf && (*sel.equations)(i) <= n) take_prescribed((*sel.equations)(i));
  } else {
    for (int eq = nf + 1; eq <= n; ++eq) take_prescribed(eq);
  }
  calculate_global_data(s.K, nullptr, &uT, nullptr, &u, 2);
  { ZKTimeShareScope timed(ZKTimeShares::SOLVER); s.K->triangulize(); }
  add_rhs_bcs(uT, 1, 1, 1, 0, 1);
  uT.compact_vector();
  // The load of factor 1, for the tangent of a matrix taken later in the step.
  const ZKGlobalVector reference_load = uT;
  // The reference load stays for P0: in G with the line search; without it G is the
  // increment, which takes the residual, and a copy keeps the load.
  ZKGlobalVector load_copy;
  if (al && ls) G = uT;
  if (al && !ls) load_copy = uT;
  const ZKGlobalVector& load = ls ? G : load_copy;
  // The residual of the accepted state, solved with the reference load.
  subtraction_gv(global_external_loads, global_forces, du);
  du.add_unbal_reacts(supports, global_external_loads, extra_rhs_bcs, 1.0);
  du.compact_vector();
  double out = 0.0;
  { ZKTimeShareScope timed(ZKTimeShares::SOLVER); solve_together(*s.K, uT, du); }
  check_singularity(&uT);
  addition_gv(uT, u, uT);
  const double eta0 = al_state.displacement_factor;
  const double k0 = (1.0 - eta0) / eta0;
  double f = sel.product(uT, uT);
  for (int j = 1; j <= pe.GetSize(); ++j)
    f += sel.values_weight(j) * (2.0 * k0 * pc(j) * uT(pe(j)) + k0 * k0 * pc(j) * pc(j));
  double P0 = 1.0;
  if (al) {
    P0 = sel.product(load, uT) + k0 * sel.prescribed_sum(load);
    if (negligible(f) || negligible(P0)) zk_issue_message("ZKStructures", 702);
  }

  check_singularity(&du);

  if (al_state.load_scale < 0.0) {
    al_state.load_scale = al_state.load_displacement_ratio * al_state.load_displacement_ratio * f;
    al_state.reference_tangent_norm = f;
    al_state.last_iteration_count = al_state.reference_number_of_iterations;
  }
  const double a = al_state.load_scale;

  // The step length and the predictor's increment of the load factor.
  const double dl1 = std::sqrt(f + a);
  double dlambda = 1.0;
  double& dl = al_state.current_step_length;
  double& dl_ref = al_state.reference_step_length;
  auto ratio_to_dl1 = [&](double length) { return negligible(dl1) ? 1.0 : length / dl1; };
  auto unset_lengths = [&] {
    if (dl < 0.0) {
      dl = dl1;
      al_state.last_iteration_count = al_state.reference_number_of_iterations;
    }
    if (dl_ref < 0.0) {
      dl_ref = dl1;
      al_state.last_iteration_count = al_state.reference_number_of_iterations;
    }
  };
  uint32_t& flags = reinterpret_cast<uint32_t&>(al_state.options);
  const bool rel_given = al_state.rel_step_length_once > 0.0 || al_state.rel_ref_step_length_once > 0.0 ||
                         al_state.rel_step_length > 0.0 || al_state.rel_ref_step_length > 0.0;
  if (!al) {
    dlambda = 1.0;
    dl = dl_ref = dl1;
  } else if ((flags & kResetStepLength) != 0) {
    dlambda = 1.0;
    dl = dl_ref = dl1;
  } else if ((flags & kResetStepLengthOnce) != 0) {
    dlambda = 1.0;
    dl = dl_ref = dl1;
    flags &= ~kResetStepLengthOnce;
  } else if (al_state.step_length > kGiven) {
    dl = dl_ref = al_state.step_length;
    dlambda = ratio_to_dl1(al_state.step_length);
  } else if (al_state.step_length_once > kGiven) {
    dl = dl_ref = al_state.step_length_once;
    dlambda = ratio_to_dl1(al_state.step_length_once);
    al_state.step_length_once = -1.0;
  } else if (!rel_given) {
    unset_lengths();
    double q = al_state.initiate_delta_lambda();
    if (al_state.min_rel_step_length > 0.0) q = std::max(q, al_state.min_rel_step_length);
    if (al_state.max_rel_step_length > 0.0) q = std::min(q, al_state.max_rel_step_length);
    dl = q * dl;
    double r = negligible(dl_ref) ? 1.0 : dl / dl_ref;
    if (al_state.min_rel_ref_step_length > 0.0 && r < al_state.min_rel_ref_step_length) {
      r = al_state.min_rel_ref_step_length;
      dl = r * dl_ref;
    }
    if (al_state.max_rel_ref_step_length > 0.0 && r > al_state.max_rel_ref_step_length)
      dl = al_state.max_rel_ref_step_length * dl_ref;
    if (al_state.min_step_length > kGiven && dl < al_state.min_step_length) dl = al_state.min_step_length;
    if (al_state.max_step_length > kGiven && dl > al_state.max_step_length) dl = al_state.max_step_length;
    dlambda = ratio_to_dl1(dl);
    if (al_state.dlambda_min > 0.0 && dlambda < al_state.dlambda_min) {
      dlambda = al_state.dlambda_min;
      dl = dlambda * dl1;
    }
    if (al_state.dlambda_max > 0.0 && dlambda > al_state.dlambda_max) {
      dlambda = al_state.dlambda_max;
      dl = dlambda * dl1;
    }
    if (P0 < -kDirection) dlambda = -dlambda;
    if (negligible(dl1 * dlambda)) zk_issue_message("ZKStructures", 703);
  } else {
    unset_lengths();
    double multiplier = 0.0, base = 0.0;
    if (al_state.rel_step_length_once > 0.0) {
      multiplier = al_state.rel_step_length_once;
      base = dl;
    } else if (al_state.rel_ref_step_length_once > 0.0) {
      multiplier = al_state.rel_ref_step_length_once;
      base = dl_ref;
    } else if (al_state.rel_step_length > 0.0) {
      multiplier = al_state.rel_step_length;
      base = dl;
    } else {
      multiplier = al_state.rel_ref_step_length;
      base = dl_ref;
    }
    dl = base * multiplier;
    dlambda = ratio_to_dl1(dl);
    if (negligible(dl1 * dlambda)) zk_issue_message("ZKStructures", 703);
    if (al_state.rel_step_length_once > 0.0)
      al_state.rel_step_length_once = -1.0;
    else if (al_state.rel_ref_step_length_once > 0.0)
      al_state.rel_ref_step_length_once = -1.0;
  }
  al_state.iter_lambda_incr = dlambda;

  const unsigned options = static_cast<unsigned>(al_state.options);
  const bool full_nr = (options & kFullNR) != 0;
  const bool each_iteration = (options & kUpdateIpEachIteration) != 0;
  const unsigned mode = 1u | (full_nr ? 2u : 0u) | (each_iteration ? 16u : 0u);
  const int d = get_dimension();
  const int N = nodes.GetSize();
  int code = 1;
  bool stopped = false;
  double eta = eta0;
  auto table_line = [&](double shown_lambda, double shown_eta) {
    if (al)
      notice("%5i %9.2g %9.2g %9.2g%s %9.2g%s %9.2g%s %9.2g%s (AL)", current_iteration, shown_lambda, shown_eta, e(1),
             crit.mark(e, 1), e(2), crit.mark(e, 2), e(3), crit.mark(e, 3), e(4), crit.mark(e, 4));
    else
      notice("%5i %9.2g %9.2g%s %9.2g%s %9.2g%s %9.2g%s (NR)", current_iteration, shown_eta, e(1), crit.mark(e, 1),
             e(2), crit.mark(e, 2), e(3), crit.mark(e, 3), e(4), crit.mark(e, 4));
  };
  auto residual = [&] {
    subtraction_gv(global_external_loads, global_forces, G);
    G.add_unbal_reacts(supports, global_external_loads, extra_rhs_bcs, 1.0);
    G.compact_vector();
  };
  auto* pushover = dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(pushover_analysis));
  const bool lateral = pushover != nullptr && pushover->is_active != 0;
  // A try that holds back the members' failures finds its equilibrium with their
  // resistance first; it then releases them at the step's control displacement (the arc
  // length stays that of the step) in equal parts, each part with its own iterations and
  // its residual measured against the lateral load it has come down to.
  HeldFailures held(*this, al && lateral && !ls && (options & kArcLengthHeldFailures) != 0);
  // Members that lost their shear and bending in the pass just computed are named; the
  // step then goes on with a matrix without them (and the tangent of the reference load
  // on it), so that the others take up their share at once instead of over many
  // iterations of a matrix that still holds them. The solution is the same either way;
  // steps with prescribed displacements and the full Newton-Raphson keep their matrices.
  {
    const std::lock_guard<std::mutex> lock(failed_members_guard);
    failed_members.clear();
    unsettled_members.clear();
  }
  // The relaxation of the corrections (below) starts anew with each matrix.
  Relaxation relaxation;
  // Steps with prescribed displacements and the full Newton-Raphson keep their matrices.
  const bool matrix_kept = full_nr || pe.GetSize() > 0;
  // A new matrix of the members' states, and the tangent of the reference load on it.
  auto form_matrix = [&] {
    ZKGlobalVector none;
    size_vector(none, *s.K);
    calculate_global_data(s.K, nullptr, nullptr, nullptr, &none, 2);
    { ZKTimeShareScope timed(ZKTimeShares::SOLVER); s.K->triangulize(); }
    uT = reference_load;
    { ZKTimeShareScope timed(ZKTimeShares::SOLVER); s.K->back_substitute(uT, out, 0, 1, 1); }
    check_singularity(&uT);
    f = sel.product(uT, uT);
    relaxation = Relaxation();
  };
  auto take_failed_members = [&](bool new_matrix) {
    std::vector<std::string> named;
    {
      const std::lock_guard<std::mutex> lock(failed_members_guard);
      named.swap(failed_members);
    }
    if (named.empty()) return;
    flags |= kArcLengthMembersFailed;
    std::sort(named.begin(), named.end());
    for (const std::string& m : named) notice("Lost its shear and bending at the drift limit: %s", m.c_str());
    if (!new_matrix || matrix_kept) return;
    form_matrix();
  };

  // Predictor.
  for (int k = 1; k <= n; ++k) u(k) = (dlambda * uT(k) + du(k)) * eta0;
  for (int j = 1; j <= pe.GetSize(); ++j) u(pe(j)) += (1.0 - eta0) * dlambda * pc(j);
  element_load_factor = 1.0;  // the reference load carried the initial strains so far
  calculate_global_data(nullptr, nullptr, nullptr, nullptr, &u, 32);
  lambda += dlambda;
  update_total_element_loads(cases, lambda, stored);
  calculate_global_data(s.K, nullptr, nullptr, nullptr, &u, mode);
  if (each_iteration) move_nodes_keeping(*this, u);
  // The floor holds in every step (see the Newton-Raphson solution).
  displacement_norm_reference += std::max(u.norm(), displacement_floor(*this));
  // The residual of a pushover's lateral step is measured against the lateral load it
  // has reached, not against the internal forces, which carry the building's weight too:
  // against those the unbalanced share of the base shear would grow with the height. The
  // largest unbalanced nodal force is measured against the whole lateral force, the base
  // shear, as the largest internal force would be.
  const double factor_before = lateral ? factor_before_step(*this, cases, coeffs) : 0.0;
  const double pushed = factor_before + lambda;
  const double reached = lateral ? std::fabs(pushed) : 0.0;
  const double load_norm = reference_load.norm(nf), load_sum = absolute_sum(reference_load, nf);
  double R = std::max(lateral ? reached * load_norm : ZKGlobalVector::norm(global_forces),
                      d * negligible_residual_rel * N);
  double A = std::max(lateral ? reached * load_sum : ZKGlobalVector::max_abs(global_forces), negligible_residual_abs);
  // The residual measured against the lateral load the state has come down to, never less
  // than a share of the one the step set out with.
  auto measure_against_fallen_load = [&] {
    const double against = std::max(std::fabs(factor_before + lambda), kReleasedLoadFloor * reached);
    R = std::max(against * load_norm, d * negligible_residual_rel * N);
    A = std::max(against * load_sum, negligible_residual_abs);
  };
  const double D = displacement_norm_reference;
  add_rhs_bcs(dlambda, 0, 1, 1);
  residual();
  {
    const double un = u.norm(), gn = G.norm(nf);
    e(1) = un / D;
    e(2) = gn / R;
    e(3) = G.max_abs(nf) / A;
    e(4) = un * gn / (R * D);
  }
  table_line(lambda, eta0);
  set_convergence(convergence, e, crit);
  iteration_output.write();
  report_task(8, task, 0, current_iteration, 0);
  if (stop_requested(*this)) {
    code = 0;
    stopped = true;
  }
  take_failed_members(!stopped);

  const double limit = al_state.line_search_tolerance;
  // The lateral steps of a pushover iterate with the matrix of the step's start, far
  // stiffer than the building once its piers reach their resistance: the corrections then
  // shrink by a nearly constant ratio, and their relaxation takes most of the iterations
  // out (a line search, where one runs, scales them itself). A try the driver asks for
  // plain corrections goes without.
  const bool accelerated = lateral && !ls && (options & kArcLengthPlainCorrections) == 0;
  // Messages 819 and 820: the step, the share released and the load factor reached.
  auto release_message = [&](int number, double settled) {
    zk_issue_message("ZKStructures", number, zkint_to_zkstring(current_step_id, 0),
                     zkreal_to_zkstring(held.share(), 0, 0), zkreal_to_zkstring(factor_before + settled, 0, 0));
  };
  // The state a release returns to or sets out from: the step's increment at a load
  // factor, with the share released there.
  double kept_lambda = 0.0, kept_stored = 1.0;
  auto move_to = [&](const ZKGlobalVector& v, double at, double at_stored) {
    for (int q = 1; q <= n; ++q) u(q) = v(q);
    add_rhs_bcs(at - lambda, 0, 1, 1);
    lambda = at;
    stored = at_stored;
    update_total_element_loads(cases, lambda, stored);
    calculate_global_data(s.K, nullptr, nullptr, nullptr, &u, 1);
    residual();
    measure_against_fallen_load();
  };
  // A part sets out along the path of the two parts before it, unless that path takes the
  // lateral load past the push's side: a part would be judged by where it set out.
  ZKGlobalVector ahead;
  auto set_out_along_the_path = [&](double at_stored) {
    double at = 0.0;
    if (!held.path_ahead(ahead, at) || !((factor_before + at) * pushed > 0.0)) return false;
    move_to(ahead, at, at_stored);
    return true;
  };
  int part_start = 0;
  // A part of the release that finds no equilibrium is taken again from the part before,
  // in halves.
  auto part_again = [&] {
    const ZKGlobalVector* kept = held.smaller_part(kept_lambda, kept_stored, e);
    if (kept == nullptr) return false;
    take_failed_members(false);
    if (!set_out_along_the_path(kept_stored)) move_to(*kept, kept_lambda, kept_stored);
    release_message(819, kept_lambda);
    part_start = current_iteration;
    if (!matrix_kept) form_matrix();
    relaxation = Relaxation();
    return true;
  };
  while (!stopped && (current_iteration - part_start < iterations || part_again())) {
    ++current_iteration;
    report_task(8, task, 0, current_iteration, 1);
    if (full_nr) { ZKTimeShareScope timed(ZKTimeShares::SOLVER); s.K->triangulize(); }
    if (ls) du = G;
    { ZKTimeShareScope timed(ZKTimeShares::SOLVER); s.K->back_substitute(du, out, 0, 1, 0); }
    check_singularity(&du);
    eta = al_state.displacement_factor;
    double p2 = 0.0, p3 = 0.0, p4 = 0.0, p5 = 0.0, Z = 0.0, dlam = 0.0;
    double uq = 0.0, rq = 0.0, pu = 0.0, pdu = 0.0;
    // The load factor's correction for the corrections scaled by eta.
    auto constrained = [&] {
      const double k = (1.0 - eta) / eta;
      p3 = uq + k * pu;
      Z = rq + k * pdu;
      return al_state.delta_lambda(a, eta, p2, p3, p4, f, Z, p5, lambda, 0.0, dl);
    };
    if (al) {
      p2 = sel.product(u, u);
      p4 = sel.product(u, du);
      p5 = sel.product(du, du);
      uq = sel.product(u, uT);
      rq = sel.product(uT, du);
      pu = sel.prescribed_sum(u);
      pdu = sel.prescribed_sum(du);
    }
    // The corrections are relaxed as the constraint takes them: in a pushover step most of
    // the residual's correction lies along the load's tangent, which the constraint takes
    // out again, and its ratios say little of the corrections the state goes by.
    if (accelerated) {
      const double omega = relaxation.factor(du, uT, al ? constrained() : 0.0, nf);
      if (omega != 1.0) flags |= kArcLengthRelaxedCorrections;
      eta *= omega;
    }
    if (al) dlam = constrained();
    al_state.iter_lambda_incr = dlam;
    for (int q = 1; q <= n; ++q) du(q) = (dlam * uT(q) + du(q)) * eta;
    for (int j = 1; j <= pe.GetSize(); ++j) du(pe(j)) += (1.0 - eta) * dlam * pc(j);
    // G still holds the residual of the previous iteration.
    const double H = ls ? (sel.product(du, G) - dlam * sel.prescribed_sum(G)) / eta : 0.0;
    double M = du.norm(nf), O = 0.0, B = 0.0;
    for (int m = 1;; ++m) {
      ZKGlobalVector& inc = m == 1 ? du : G;
      calculate_global_data(nullptr, nullptr, nullptr, nullptr, &inc, 32);
      for (int q = 1; q <= n; ++q) u(q) += inc(q);
      if (m == 1) {
        lambda += dlam;
        update_total_element_loads(cases, lambda, stored);
      }
      slips_not_converged = 0;
      held.new_pass();
      if (each_iteration) {
        calculate_global_data(s.K, nullptr, nullptr, nullptr, &inc, full_nr ? 19 : 17);
        move_nodes_keeping(*this, inc);
      } else {
        calculate_global_data(s.K, nullptr, nullptr, nullptr, &u, full_nr ? 3 : 1);
      }
      if (m == 1 && al) add_rhs_bcs(dlam, 0, 1, 1);
      residual();
      // A step whose lateral load falls (members released, a storey that collapses)
      // measures its residual against the load it has come down to.
      if (lateral && (held.releasing() || std::fabs(factor_before + lambda) < kFallenLoadShare * reached))
        measure_against_fallen_load();
      O = G.norm(nf);
      B = G.max_abs(nf);
      e(1) = M / D;
      e(2) = O / R;
      e(3) = B / A;
      e(4) = O * M / (R * D);
      if (!ls) break;
      if (crit.converged(e) || ((options & kLineSearchWithoutIterations) != 0 && m > 1)) break;
      const double sv = (sel.product(G, du) - dlam * sel.prescribed_sum(G)) / eta;
      if (negligible(sv) || negligible(H)) break;
      const double rho = sv / H;
      if (std::fabs(rho) < limit) break;
      if (m > al_state.line_search_iteration_limit) {
        zk_issue_message("ZKStructures", 704);
        break;
      }
      if (H - sv < 0.0) break;
      if (m > 1 && (is_equal(eta, al_state.minimum_eta, kTiny, kEps) || is_equal(eta, al_state.maximum_eta, kTiny, kEps)))
        break;
      double V = H / (H - sv);
      double eta_new = V * eta;
      if ((options & kLimitEta) != 0) {
        eta_new = std::min(std::max(eta_new, al_state.minimum_eta), al_state.maximum_eta);
        V = eta_new / eta;
      }
      const char* rho_mark = std::fabs(rho) > limit ? "!" : " ";
      if (al)
        notice("%5i %9.2g %9.2g                       %9.2g%s %9.2g%s (LS)", m, lambda + Lambda, eta_new, rho, rho_mark,
               limit, " ");
      else
        notice("%5i %9.2g                       %9.2g%s %9.2g%s (LS)", m, eta_new, rho, rho_mark, limit, " ");
      if (std::fabs(V - 1.0) <= 1e-10) {
        zk_issue_message("ZKStructures", 705);
        break;
      }
      M *= std::fabs(V);
      const double dlam_old = dlam;
      double X = 0.0;
      if (al) {
        dlam = al_state.delta_lambda(a, eta_new, p2, p3, p4, f, Z, p5, lambda, 0.0, dl);
        add_rhs_bcs(dlam - dlam_old, 0, 1, 1);
        Lambda += dlam - dlam_old;
        X = (dlam - dlam_old) * eta_new;
      }
      for (int q = 1; q <= n; ++q) G(q) = (V - 1.0) * du(q) + (al ? X * uT(q) : 0.0);
      for (int j = 1; j <= pe.GetSize(); ++j)
        G(pe(j)) += ((1.0 - eta_new) * dlam - (1.0 - eta) * dlam_old) * pc(j);
      for (int q = 1; q <= n; ++q) du(q) += G(q);
      eta = eta_new;
    }
    al_state.iter_lambda_incr = dlam;
    e(1) = M / D;
    e(2) = O / R;
    e(3) = B / A;
    e(4) = O * M / (R * D);
    table_line(lambda + Lambda, eta);
    set_convergence(convergence, e, crit);
    iteration_output.write();
    report_task(8, task, 0, current_iteration, 0);
    if (best_iteration_criteria != 0 && best_iteration_store(e, best_e, best_measure, best_iteration) == 1) {
      best_lambda = lambda;
      best_stored = stored;
    }
    if (stop_requested(*this)) {
      code = 0;
      stopped = true;
      break;
    }
    // A part whose lateral load turns against the push has no equilibrium on the push's
    // side: the storey released in it has collapsed.
    const bool turned = held.releasing() && (factor_before + lambda) * pushed < 0.0;
    if (!turned && crit.converged(e) && slips_not_converged == 0) {
      // A release whose storey carries next to nothing has shown its collapse: what is
      // left to release would move a load its residual can no longer be measured against.
      const bool spent = held.releasing() && std::fabs(factor_before + lambda) < kReleasedLoadFloor * reached;
      if (!spent && held.next_part(u, lambda, stored, e)) {
        release_message(819, lambda);
        set_out_along_the_path(stored);
        part_start = current_iteration;
        // Each part with the released members' secants where it sets out.
        if (!matrix_kept) form_matrix();
        relaxation = Relaxation();
        continue;
      }
      code = 0;
      break;
    }
    bool diverging = false;
    for (int q = 1; q <= 4; ++q)
      if (e(q) > crit.iter_stop[q] * crit.tol[q]) diverging = true;
    if (diverging || turned) {
      if (part_again()) continue;
      break;
    }
    take_failed_members(true);
  }
  take_failed_members(false);

  // A release that finds no equilibrium in its smallest part ends the step at the part
  // before: the members keep the share of their shear and bending not yet released.
  if (code != 0 && !stopped)
    if (const ZKGlobalVector* kept = held.last_released_state(kept_lambda, kept_stored, e)) {
      move_to(*kept, kept_lambda, kept_stored);
      e(2) = G.norm(nf) / R;
      e(3) = G.max_abs(nf) / A;
      if (crit.converged(e)) {
        code = 0;
        release_message(820, lambda);
      }
    }
  if (code != 0 && !stopped) {
    zk_issue_message("ZKStructures", 701);
    name_unsettled_members();
    if (best_iteration_criteria != 0 && best_iteration > 0 && step_load_reduction_allowance <= 0 &&
        best_iteration_restore(e, best_e, best_iteration) == 1) {
      add_rhs_bcs(best_lambda - lambda, 0, 1, 1);
      lambda = best_lambda;
      stored = best_stored;
      if (crit.converged(e)) code = 0;
    }
  }

  flush_output();
  if (al) {
    // A step that ends without load factor keeps the load term of the last one.
    if (std::fabs(lambda) > kGiven) {
      const double p = sel.product(u, u) / (lambda * lambda);
      const unsigned weighting = options & kWeightingBits;
      if (weighting == kScaleConstant)
        al_state.load_scale = al_state.load_displacement_ratio * al_state.load_displacement_ratio * p;
      else if (weighting == kBerganConstant && !negligible(p))
        al_state.load_scale = al_state.load_scale * al_state.reference_tangent_norm / p;
      al_state.reference_tangent_norm = p;
    }
  }
  if (!each_iteration) {
    calculate_global_data(nullptr, nullptr, nullptr, nullptr, &u, best_iteration > 1 ? 17 : 16);
    update_nodes_coordinates(u);
  }
  undeformed_coords = 1;  // the step's displacements are in the coordinates
  update_total_element_loads(cases, lambda, stored);
  al_state.last_iteration_count = current_iteration;
  step_iteration_count = current_iteration;
  code = final_divergence_checks(*this, e, crit, code);
  lambda += Lambda;
  return code;
}
