// The Newton-Raphson step solution, the best-iteration store and restore that it shares
// with the arc-length solution, and the check of suspiciously large increments.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKGlobalMatrix/ZKGlobalVector_slaves.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKStructuresStep.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

using namespace zk_step;

namespace {

// Copies live in the same lists as their originals and differ only by this prefix. The length
// below must match it, since both the prefix test and the removal of the prefix rely on it. The
// name "BeSt_ItEr_GlobalDispls" is spelled out separately in the store and the restore, so a new
// prefix has to be changed there too.
constexpr const char* kBestPrefix = "BeSt_ItEr_";
constexpr int kBestPrefixLength = 10;

bool has_best_prefix(const CString& name) { return std::strncmp(name.GetString(), kBestPrefix, kBestPrefixLength) == 0; }

// The entry named name of the list: a fresh deep copy of source (appended when absent).
void store_copy(AOp_UM<Op_UM<ZKObject*>>& list, const CString& name, const Op_UM<ZKObject*>& source) {
  int at = list.FindNoteF(name.GetString(), 0, 0, -1, 0);
  if (at < 1) {
    list.SetSize(list.GetSize() + 1, -1);
    at = list.GetSize();
  }
  Op_UM<ZKObject*>& entry = list(at);
  entry = static_cast<ZKObject*>(nullptr);
  entry = source;
  // The name is set last, so that the next store finds this entry and reuses it; the list grows
  // only when a name is stored for the first time.
  entry.data_note(name.GetString());
}

// Every named object of the list that is no copy (and not excluded) into its copy.
void store_list(AOp_UM<Op_UM<ZKObject*>>& list, bool group) {
  // The size is taken before the loop because store_copy may append to this same list; the new
  // copies then lie beyond n.
  const int n = list.GetSize();
  for (int i = 1; i <= n; ++i) {
    const CString name = list(i).data_note();
    // An unnamed object could not be found again at restore, and copying a copy left by an earlier
    // store would pile up prefixes.
    if (name.IsEmpty() || has_best_prefix(name)) continue;
    // These two group entries get no copy, so a restore leaves them as the last iteration made
    // them.
    if (group && (name == "ASSOCIATED_LC_ID" || name == "BEAM_CHECK_M_N_DATA")) continue;
    store_copy(list, CString(kBestPrefix) + name, list(i));
  }
}

// Every copy back into the entry it was made from, when that entry exists.
void restore_list(AOp_UM<Op_UM<ZKObject*>>& list) {
  for (int i = 1; i <= list.GetSize(); ++i) {
    const CString name = list(i).data_note();
    if (!has_best_prefix(name)) continue;
    const CString original = name.Mid(kBestPrefixLength);
    const int at = list.FindNoteF(original.GetString(), 0, 0, -1, 0);
    if (at < 1) continue;
    Op_UM<ZKObject*>& entry = list(at);
    entry = static_cast<ZKObject*>(nullptr);
    entry = list(i);
    // The source carries the prefixed name, so the original one is put back: "BeSt_ItEr_X" without
    // its first 10 characters gives "X". The copy itself stays in the list.
    entry.data_note(original.GetString());
  }
}

}  // namespace

// Solves one load step. The vector du serves in turn as the right-hand side, the solved increment
// and the new residual, so the order of statements in the loop matters. The local code starts at 1
// and becomes 0 on convergence, on a requested stop, or when a restored best iteration meets the
// criteria; final_divergence_checks then has the last word.
int ZKStructures::execute_model_load_step_NR_method(const CString&, AO<SId<int, int, ZKLoadCase>>& cases,
                                                    AB_UM<double, double>& coeffs) {
  const Criteria crit(*this);
  AB_UM<double, double> e, best_e;
  e.SetSizeAndZero(4, -1);
  best_e.SetSizeAndZero(4, -1);
  double best_measure = 1e20;
  int best_iteration = -1;
  const CString task("NEWTON-RAPHSON Iteration");
  current_iteration = 0;
  undeformed_coords = 0;
  arc_length.step_lambda_incr = 0.0;
  arc_length.iter_lambda_incr = 1.0;
  zk_issue_message("ZKStructures", 1002);
  ZKData_STEP_CONVERGENCE* convergence = step_convergence(*this);
  IterationOutput iteration_output(*this);

  StepObjects s = step_objects(*this);
  find_nodal_dofs_allocated_by_elements();
  actualize_bcs(cases, coeffs, 0, 1);
  s.K->set_matrix_symmetry(1);
  s.K->set_up_global_dofs_mapping();
  // The numbering and the constraint records stand until the step ends.
  const ZKSlaveTermsScope slave_terms(*this);
  size_vector(*s.u, *s.K);
  size_vector(*s.du, *s.K);
  ZKGlobalVector& u = *s.u;
  ZKGlobalVector& du = *s.du;

  // The residual of the step's loads on the accepted state.
  current_iteration = 1;
  put_prescribed(*this, u);
  calculate_global_data(s.K, nullptr, &du, nullptr, &u, 2);
  add_rhs_bcs(0, 1, 1);
  add_subtraction_gv(global_external_loads, global_forces, du);
  add_rhs_bcs(du, 1, 0, 0, 0, 1);
  du.compact_vector();
  // The count was 1 only for the assembly above; from 0, the loop's own increment makes its first
  // pass iteration 1.
  current_iteration = 0;

  const unsigned flags = static_cast<unsigned>(arc_length.options);
  const bool full_nr = (flags & kFullNR) != 0;
  const bool each_iteration = (flags & kUpdateIpEachIteration) != 0;
  // Bit 1 is always set, 2 is added for full Newton-Raphson and 16 for an update in each
  // iteration: full without the update gives 3, with it 19.
  const unsigned mode = 1u | (full_nr ? 2u : 0u) | (each_iteration ? 16u : 0u);
  const double eta = arc_length.displacement_factor;
  const int d = get_dimension();
  const int N = nodes.GetSize();
  double R = 1.0, A = 1.0;
  int code = 1;
  bool stopped = false;

  while (current_iteration < iterations) {
    ++current_iteration;
    report_task(8, task, 0, current_iteration, 1);
    // Without full Newton-Raphson the matrix is factorized once, and the later iterations reuse
    // those factors with new right-hand sides.
    if (full_nr || current_iteration == 1) { ZKTimeShareScope timed(ZKTimeShares::SOLVER); s.K->triangulize(); }
    double out = 0.0;
    { ZKTimeShareScope timed(ZKTimeShares::SOLVER); s.K->back_substitute(du, out, 0, 1, 1); }
    check_singularity(&du);
    // Scaling comes before the norm and the update, so both see the same increment; a factor of
    // 0.5 halves what is added to u and also v.
    if (!is_equal(eta, 1.0, kTiny, kEps)) du.multiply_by(eta);
    const double v = du.norm(du.get_number_of_dofs());
    for (int i = 1; i <= u.get_total_number_of_dofs(); ++i) u(i) += du(i);
    // u received the prescribed values before the loop, so they enter du only after du has been
    // added to u and measured.
    if (current_iteration == 1) put_prescribed(*this, du);
    element_load_factor = 1.0;  // the first right-hand side carried the initial strains
    calculate_global_data(nullptr, nullptr, nullptr, nullptr, &du, 32);
    arc_length.step_lambda_incr = 1.0;
    arc_length.iter_lambda_incr = 0.0;
    // Cleared before the evaluation, because the convergence test below needs the count of this
    // iteration alone.
    slips_not_converged = 0;
    calculate_global_data(s.K, nullptr, nullptr, nullptr, &u, mode);
    if (each_iteration) move_nodes_keeping(*this, u);

    // From here du holds the residual, which is also the right-hand side of the next solve; v had
    // to be taken before this.
    subtraction_gv(global_external_loads, global_forces, du);
    du.add_unbal_reacts(supports, global_external_loads, extra_rhs_bcs, 1.0);
    du.compact_vector();
    const double r = du.norm(du.get_number_of_dofs());
    const double ra = du.max_abs(du.get_number_of_dofs());

    if (current_iteration == 1) {
      // The floor holds in every step, so that a model that has not moved yet never
      // divides by zero.
      displacement_norm_reference += std::max(u.norm(), displacement_floor(*this));
      // R and A are fixed in the first iteration and scale the residuals of the whole step. The
      // lower bounds keep them usable when the forces are tiny; the one for R grows with the
      // model, for example 300 times the relative value for 100 nodes in 3 dimensions.
      R = std::max(ZKGlobalVector::norm(global_forces), d * negligible_residual_rel * N);
      A = std::max(ZKGlobalVector::max_abs(global_forces), negligible_residual_abs);
    }
    const double D = displacement_norm_reference;
    e(1) = v / D;
    e(2) = r / R;
    e(3) = ra / A;
    // The product of the first two measures: 0.01 and 0.02 give 0.0002.
    e(4) = r * v / (R * D);
    notice("%10i %10.2g%1s %10.2g%1s %10.2g%1s %10.2g%1s", current_iteration, e(1), crit.mark(e, 1), e(2),
           crit.mark(e, 2), e(3), crit.mark(e, 3), e(4), crit.mark(e, 4));
    set_convergence(convergence, e, crit);
    // The nodes have already moved by u in this mode, so the next increment starts from zero.
    if (each_iteration) u.zero();
    iteration_output.write();
    report_task(8, task, 0, current_iteration, 0);
    if (best_iteration_criteria != 0) best_iteration_store(e, best_e, best_measure, best_iteration);
    if (stop_requested(*this)) {
      code = 0;
      stopped = true;
      break;
    }
    // The first iteration can end the loop neither as converged nor as diverging. Later, one
    // measure above its own limit is enough to give up: a tolerance of 0.01 with a stop factor of
    // 1000 allows values up to 10.
    if (current_iteration >= 2) {
      if (crit.converged(e) && slips_not_converged == 0) {
        code = 0;
        break;
      }
      bool diverging = false;
      for (int k = 1; k <= 4; ++k)
        if (e(k) > crit.iter_stop[k] * crit.tol[k]) diverging = true;
      if (diverging) break;
    }
  }

  if (code != 0 && !stopped) {
    zk_issue_message("ZKStructures", 701);
    // The restore must run before the criteria are tested, since it fills e with the stored
    // measures. A stored iteration can meet them although the loop went on, because the loop also
    // demands that slips_not_converged is zero.
    if (best_iteration_criteria != 0 && best_iteration > 0 && step_load_reduction_allowance <= 0 &&
        best_iteration_restore(e, best_e, best_iteration) == 1 && crit.converged(e))
      code = 0;
  }

  flush_output();
  step_iteration_count = current_iteration;
  // With an update in each iteration this work was done inside the loop; otherwise it waits until
  // here, so that it uses the final u, restored or not.
  if (!each_iteration) {
    calculate_global_data(nullptr, nullptr, nullptr, nullptr, &u, best_iteration > 1 ? 17 : 16);
    update_nodes_coordinates(u);
  }
  return final_divergence_checks(*this, e, crit, code);
}

// Keeps the state of the current iteration if it is the best so far, and returns 1 only when it
// stored something. Iteration 1 is never stored.
int ZKStructures::best_iteration_store(AB_UM<double, double>& e, AB_UM<double, double>& best_e, double& best_measure,
                                       int& best_iteration) {
  const uint32_t word = static_cast<uint32_t>(best_iteration_criteria);
  if (word == 0 || current_iteration <= 1) return 0;
  const Criteria crit(*this);
  double m = 0.0;
  // Only selected measures above their tolerance count, as multiples of it: ratios of 3, 0.5, 2
  // and 1 with all four selected give 5.
  for (int k = 1; k <= 4; ++k)
    if ((word & (1u << (k - 1))) != 0 && e(k) / crit.tol[k] > 1.0) m += e(k) / crit.tol[k];
  // The low four bits of the word select the measures and the high half holds an iteration number:
  // 0x0003000F selects all four and gives 3.
  const int min_id = static_cast<int>(word >> 16);
  if ((static_cast<unsigned>(arc_length.options) & kUpdateIpEachIteration) != 0) return 0;
  // Up to min_id each iteration replaces the stored one, even if it is worse; after that only a
  // strictly smaller measure does. With 3, iterations 2 and 3 are stored and iteration 4 must beat
  // iteration 3.
  if (!(m < best_measure || current_iteration <= min_id)) return 0;
  best_iteration = current_iteration;
  best_measure = m;
  for (int k = 1; k <= 4; ++k) best_e(k) = e(k);
  ZKGlobalVector* u = heap_vector(*this, "GlobalDispls");
  ZKGlobalVector* copy = heap_vector(*this, "BeSt_ItEr_GlobalDispls");
  *copy = *u;
  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    ZKElementGroup& group = element_groups(g);
    store_list(group.data_list, true);
    for (int i = 1; i <= group.elements.GetSize(); ++i) store_list(group.elements(i).data_list(), false);
  }
  return 1;
}

int ZKStructures::best_iteration_restore(AB_UM<double, double>& e, AB_UM<double, double>& best_e, int iteration) {
  // Nothing is restored when the best iteration is the current one, whose state is already in
  // place; the caller then keeps its own e and code.
  if ((static_cast<unsigned>(arc_length.options) & kUpdateIpEachIteration) != 0 || iteration < 2 ||
      iteration == current_iteration)
    return 0;
  int at = -1;
  auto* u = dynamic_cast<ZKGlobalVector*>(get_object_ptr(global_data_heap, "GlobalDispls", at, -1, 0));
  auto* copy = dynamic_cast<ZKGlobalVector*>(get_object_ptr(global_data_heap, "BeSt_ItEr_GlobalDispls", at, -1, 0));
  if (u != nullptr && copy != nullptr) *u = *copy;
  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    ZKElementGroup& group = element_groups(g);
    restore_list(group.data_list);
    for (int i = 1; i <= group.elements.GetSize(); ++i) restore_list(group.elements(i).data_list());
  }
  monitor_1.revert_to_best_iteration(iteration);
  monitor_2.revert_to_best_iteration(iteration);
  zk_issue_message("ZKFEModel", 1018, zkint_to_zkstring(iteration, 0));
  const Criteria crit(*this);
  // The convergence record and the caller's e take the stored measures, so that both describe the
  // restored state and not the last iteration.
  set_convergence(step_convergence(*this), best_e, crit);
  for (int k = 1; k <= 4; ++k) e(k) = best_e(k);
  return 1;
}

// Reports suspicious increments with their nodes and elements, but neither changes the vector nor
// stops the solution. The step calls it right after the solve, before the increment is scaled.
void ZKStructures::check_singularity(ZKObject* increment) {
  auto* du = dynamic_cast<ZKGlobalVector*>(increment);
  if (du == nullptr) return;
  // The larger limit wins: an extent of 10 with a relative value of 0.1 gives 1, so an absolute
  // value of 5 would decide.
  const double L = std::max(max_extent * iter_stop_displacement_rel, iter_stop_displacement_abs);
  bool reported = false;
  int listed = 0;
  const int n = std::min(du->get_number_of_dofs(), du->get_total_number_of_dofs());
  for (int i = 1; i <= n; ++i) {
    const double value = (*du)(i);
    if (!(std::fabs(value) > L)) continue;
    // The owner of a dof is found by searching all nodes, a cost paid only for excessive values.
    // The search does not stop at the first match, so each node dof mapped to the same number is
    // reported.
    for (int node = 1; node <= nodes.GetSize(); ++node) {
      ZKNode& at = nodes(node);
      for (int k = 1; k <= at.dofs.GetSize(); ++k) {
        if (ZKGlobalMatrix::get_global_dof(node, k, 1) != i) continue;
        CString text = reported ? "Warning: Node " : "\nWarning: Node ";
        reported = true;
        text += zkint_to_zkstring(static_cast<int64_t>(nodes_smart_ids_map.get_id(node, -1, 0)), 0);
        text += " dof ";
        text += zkint_to_zkstring(k, 0);
        text += " has probably excessive value ";
        text += zkreal_to_zkstring(value, 0, 6);
        text += " used in ";
        bool first = true;
        for (int g = 1; g <= element_groups.GetSize(); ++g) {
          ZKElementGroup& group = element_groups(g);
          for (int el = 1; el <= group.elements.GetSize(); ++el) {
            ZKElement& element = group.elements(el);
            bool uses = false;
            // Stopping at the first match lists an element once even if it refers to the node
            // repeatedly.
            for (int j = 1; j <= element.incidences.GetSize() && !uses; ++j)
              uses = static_cast<int>(element.incidences(j)) == node;
            if (!uses) continue;
            if (!first) text += ", ";
            first = false;
            text += " ";
            text += element.label(this, &group);
            ++listed;
          }
        }
        zk_issue_message("ZKFEModel", 800, text);
      }
    }
    // The count is of listed elements, not of dofs, and is tested only after a dof is fully
    // reported, so it can pass 200: 195 plus 20 more ends at 215.
    if (listed > 200) {
      zk_issue_message("ZKFEModel", 800, "Warning: Too many ill dofs to be reported. The check is abandoned.\n\n");
      break;
    }
  }
  if (reported) {
    if (ZKZeltoStreams::zkerr_ptr != nullptr) zkerr << std::flush;
    if (ZKZeltoStreams::zkmsg_ptr != nullptr) zkmsg << std::flush;
  }
}
