// Interval counts kept consistent with composed curves and reconciled with the mesh-size
// field: where a fixed count makes the mesh much finer than the field, the octree is
// refined along the curve; where much coarser, the count is raised.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_request.h"
#include "vmesh_request_private.h"

using namespace vmesh_request_detail;

namespace {

// Bounds on the two repair loops, which end in an error when the counts do not settle.
constexpr int kCompatibilityPasses = 10;
constexpr int kTransitionPasses = 50;

// The next node is read first because f may delete the record and unlink its node, as
// drop_single_curve_record does. f must not remove any other record.
void for_each_interval(void (*f)(vmesh_interval_rec*)) {
  for (vmesh_list_rec* n = vmesh_requests.intervals; n != nullptr;) {
    vmesh_list_rec* next = n->next;
    f(at<vmesh_interval_rec>(n));
    n = next;
  }
}

// Gives the whole record the count a. For a composed curve the count is spread over its
// components, which may belong to other records, so a change here can upset a record already
// handled.
void set_interval_count(vmesh_interval_rec* R, int a) {
  R->count = a;
  for (vmesh_list_rec* m = R->curves; m != nullptr; m = m->next) {
    vmesh_curve_rec* S = at<vmesh_curve_rec>(m);
    if (S->assigned_count == a) continue;
    if (S->components != nullptr)
      vmesh_distribute_composed_curve_count(S, a);
    else
      S->assigned_count = a;
  }
}

// Compares each composed curve's component sum with its record. With a record count of 6, a sum of
// 4 is spread up to 6, while a sum of 8 lifts the whole record to 8. False means a mismatch was
// met, even if repaired, so that another pass confirms the result.
bool compatibility_pass() {
  bool consistent = true;
  for (vmesh_list_rec* n = vmesh_requests.intervals; n != nullptr; n = n->next) {
    auto* R = at<vmesh_interval_rec>(n);
    int a = R->count;
    for (vmesh_list_rec* m = R->curves; m != nullptr; m = m->next) {
      vmesh_curve_rec* S = at<vmesh_curve_rec>(m);
      if (S->components == nullptr) continue;
      const int b = vmesh_sum_composed_curve_count(S);
      if (b == a) continue;
      consistent = false;
      if (b < a)
        vmesh_distribute_composed_curve_count(S, a);
      else
        a = b;
    }
    if (a != R->count) set_interval_count(R, a);
  }
  return consistent;
}

// Removes a record that ties nothing together and clears what it left on its curve. A component
// with a count keeps its record, since vmesh_check_curve_mesh_transition reads the count from
// there.
void drop_single_curve_record(vmesh_interval_rec* R) {
  if (vmesh_count_list_items(R->curves) != 1) return;
  vmesh_curve_rec* S = at<vmesh_curve_rec>(R->curves);
  if (S->component_flag != 0 && S->assigned_count != 0) return;
  // The link may already be null from vmesh_propagate_interval_assignment, or lead to another
  // record, which must stay.
  if (S->interval == R) S->interval = nullptr;
  S->free_side = 0, S->assigned_count = 0;
  vmesh_destroy_list(R->curves);
  R->curves = nullptr;
  vmesh_remove_item_list(&vmesh_requests.intervals, R);
  delete R;
}

}  // namespace

// Sums the components' counts bottom-up into C and returns 1 when the result counts as prescribed:
// either all leaf components were marked, or C itself was. Leaves without a count get one from the
// size field.
int vmesh_assign_composed_curve_count(vmesh_curve_rec* C) {
  int result = 1, sum = 0;
  double total = 0.0;
  for (vmesh_list_rec* n = C->components; n != nullptr; n = n->next) {
    vmesh_curve_rec* S = at<vmesh_curve_rec>(n);
    if (S->components != nullptr) {
      if (vmesh_assign_composed_curve_count(S) == 0) result = 0;
    } else {
      if (S->mark != 1) result = 0;
      const int least = vmesh_get_curve_least_count(S);
      if (S->assigned_count != 0) {
        if (S->assigned_count < least) {
          VMESH_WARNING(8339, "%d %d %d", S->id, S->assigned_count, least);
          S->assigned_count = least;
        }
        S->estimated_count = static_cast<float>(S->assigned_count);
      } else {
        const double e = vmesh_get_subcurve_element_count(S, 0.0, 1.0);
        S->estimated_count = static_cast<float>(e);
        const int m = vmesh_round_element_count(e);
        // The least count overrides the field, and the estimate follows it so that the totals
        // built from it match.
        if (m < least)
          S->assigned_count = least, S->estimated_count = static_cast<float>(least);
        else
          S->assigned_count = m;
      }
    }
    sum += S->assigned_count;
    total += S->estimated_count;
  }
  const int d = C->assigned_count;
  if (d != 0 && C->mark == 1) result = 1;
  // A count d on C above the sum is spread over the components: with d = 10 and components 3 and
  // 4, C holds 7 during the distribution and 10 afterwards. With d = 5 the sum of 7 wins.
  if (d != 0 && sum < d) {
    C->assigned_count = sum;
    vmesh_distribute_composed_curve_count(C, d);
    if (result == 1)
      for (vmesh_list_rec* n = C->components; n != nullptr; n = n->next) at<vmesh_curve_rec>(n)->mark = 1;
    C->assigned_count = d;
  } else {
    C->assigned_count = sum;
  }
  C->estimated_count = static_cast<float>(total);
  return result;
}

// Alternates repair and propagation until a pass finds no mismatch. Counts assigned by then are
// nonzero, so the propagation takes them as prescribed and keeps the largest. Ten passes with
// mismatches raise error 3579.
void vmesh_check_interval_assignment_compatibility() {
  for (int pass = 0;; ++pass) {
    if (pass == kCompatibilityPasses)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3579, "vmesh_check_interval_assignment_compatibility", nullptr);
    if (compatibility_pass()) return;
    vmesh_propagate_interval_counts();
  }
}

// Looks for a composed curve sharing its record with a curve that overlaps it on the same physical
// parent. If that curve were a component, its count would have to equal a sum containing it. The
// first one found has its mesh reset, and 0 tells the caller to read the records again.
int vmesh_check_interval_map_recursion(vmesh_interval_rec* R) {
  for (vmesh_list_rec* n = R->curves; n != nullptr; n = n->next) {
    vmesh_curve_rec* P = at<vmesh_curve_rec>(n);
    if (P->components == nullptr) continue;
    vmesh_curve_rec* root = vmesh_get_physical_parent_curve(P);
    for (vmesh_list_rec* m = R->curves; m != nullptr; m = m->next) {
      vmesh_curve_rec* S = at<vmesh_curve_rec>(m);
      if (S == P || vmesh_get_physical_parent_curve(S) != root) continue;
      if (vmesh_check_subcurve_overlap(P, S) == 1) {
        VMESH_COUNTED_WARNING(7032, "%d", S->id);
        vmesh_reset_curve_mesh(S);
        return 0;
      }
    }
  }
  return 1;
}

// Returns 1 if the count fits the size field within the curve's two ratios, and 0 after changing
// the field or the count, so the caller must test again. A curve without components must have an
// interval record.
int vmesh_check_curve_mesh_transition(vmesh_curve_rec* C) {
  if (C->components != nullptr) {
    for (vmesh_list_rec* n = C->components; n != nullptr; n = n->next) {
      vmesh_curve_rec* q = at<vmesh_curve_rec>(n);
      if (q->interval != nullptr && vmesh_check_curve_mesh_transition(q) == 0) return 0;
    }
    return 1;
  }
  vmesh_interval_rec* I = C->interval;
  const double c = std::max(vmesh_get_subcurve_element_count(C, 0.0, 1.0), 1.0);
  const int d = I->count;
  if (c < d) {
    const double f1 = C->transition_f2c;
    if (f1 * c >= d) return 1;
    vmesh_requests.octree_refined = 1;
    // With a ratio f1 of 2, a field count of 3 and a fixed count of 10, 6 falls short of 10 and
    // the factor is 0.909 * 6 / 10 = 0.545. The floor of 0.25 limits how far one pass refines.
    vmesh_refine_octree_curve(C, 0.0, 1.0, std::max(0.9090909090909091 * f1 * c / d, 0.25));
    return 0;
  }
  const float f2 = C->transition_c2f;
  if (c <= static_cast<float>(d) * f2) return 1;
  // The new count lies above c / f2, so the same field passes next time: c = 20, f2 = 2 and d = 5
  // give 11, and 11 * 2 covers 20.
  I->count = static_cast<int>(std::trunc(c / f2 + 1.0));
  bool composed = false;
  for (vmesh_list_rec* m = I->curves; m != nullptr; m = m->next) {
    vmesh_curve_rec* S = at<vmesh_curve_rec>(m);
    if (S->components == nullptr) S->assigned_count = I->count;
    // Composed curves and components are not settled by the plain assignment; their sums have to
    // be brought into line by the compatibility check.
    if (S->components != nullptr || S->component_flag != 0) composed = true;
  }
  if (composed) vmesh_check_interval_assignment_compatibility();
  return 0;
}

// The first loop does not stop at a failure, so one pass treats all free sides. Refinement at the
// curve samples follows in a loop of its own and does not affect the result.
int vmesh_check_curve_transitions() {
  int result = 1;
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [&](vmesh_curve_rec* c) {
    if (c->interval != nullptr && c->free_side != 0 && vmesh_check_curve_mesh_transition(c) == 0) result = 0;
  });
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) {
    if (c->interval != nullptr && c->free_side != 0 && c->sample_count != 0) vmesh_refine_octree_curve_samples(c);
  });
  return result;
}

// The order matters: lone records go first so that they take no part in the propagation, then
// counts are settled, then tested against the field. Changing the field or a count can upset other
// curves, hence the repeated passes; the fiftieth failure raises error 3580.
void vmesh_check_mesh_transition() {
  for_each_interval(drop_single_curve_record);
  vmesh_requests.composed_count = 0;
  vmesh_propagate_interval_counts();
  if (vmesh_requests.composed_count != 0) vmesh_check_interval_assignment_compatibility();
  vmesh_requests.octree_refined = 0;
  for (int pass = 1; vmesh_check_curve_transitions() == 0; ++pass)
    if (pass == kTransitionPasses) VMESH_ERROR(VMESH_MANIP_ERROR, 3580, "vmesh_check_mesh_transition", nullptr);
  if (vmesh_requests.octree_refined != 0) VMESH_COUNTED_WARNING(8336, nullptr);
}
