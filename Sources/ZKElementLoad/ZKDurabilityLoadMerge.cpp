// Merging of a durability load into an earlier one of its load case with the same mix or
// profile: the earlier load takes the new one's elements and a merged list of its
// boundary nodes, as the element boundary loads merge.
#include <cctype>
#include <cstdio>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementDurabilityLoads.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace {

// These go to has_same_coeffs only; the mix and profile values are compared with their own
// tolerances.
constexpr double kAbsTol = 2.2250738585072014e-303, kRelTol = 2.220446049250313e-13;

// Gives null for an empty name, an unknown selection or one that is not an integer list.
AB_UM<int, int>* named_list(ZKFEModel* model, const CString& name) {
  if (name.IsEmpty()) return nullptr;
  int index = 0;
  return dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*zk_named_selections(model), name.GetString(), index, -1, 0));
}

// True when the load covers exactly one element of one group.
bool single(const ZKElementLoad& l) {
  return static_cast<int>(l.group_id_from) == static_cast<int>(l.group_id_to) &&
         static_cast<int>(l.element_id_from) == static_cast<int>(l.element_id_to);
}

// Both names are needed, because group and element lists are used as pairs.
bool named(const ZKElementLoad& l) { return !l.group_list_name.IsEmpty() && !l.element_list_name.IsEmpty(); }

void append(AB_UM<int, int>* to, AB_UM<int, int>* from) {
  if (to == nullptr || from == nullptr) return;
  for (int i = 1; i <= from->GetSize(); ++i) to->GetAtGrowF(to->GetSize() + 1) = (*from)(i);
}

// The earlier load's merged node list: its selection name extended by the marker, a copy
// of its selection, created once.
AB_UM<int, int>* merged_node_list(ZKFEModel* model, CString& name, AB_UM<int, int>* nodes, const char* marker) {
  // A name that already carries the marker is kept, so a second merge into the same load finds the
  // same list instead of building a longer name. "S1" becomes "S1" plus the marker once and then
  // stays.
  const CString merged_name = name.Find(marker) >= 0 ? name : name + marker;
  AB_UM<int, int>* merged = nullptr;
  int index = 0;
  const int created = allocate_object_ptr(*zk_named_selections(model), merged_name.GetString(), index, merged, -1);
  if (merged == nullptr) throw_zk(ZKAllocExc, 401);
  if (created != 0) {
    // Copied only on creation; copying again would drop the nodes merged in since.
    if (nodes != nullptr && nodes != merged) *merged = *nodes;
    zk_register_list_result(model, merged_name.GetString());
  }
  // name is the load's own member, so the load now uses the merged list while the selection it had
  // before stays unchanged for its other users.
  name = merged_name;
  return merged;
}

bool same_carbonation(const ZKElementCarbonationLoad& a, const ZKElementCarbonationLoad& b) {
  return is_equal(a.water, b.water, 1e-10, 1e-05) && is_equal(a.cement, b.cement, 1e-10, 1e-05) &&
         is_equal(a.scm, b.scm, 1e-10, 1e-05) && is_equal(a.k_co2, b.k_co2, 1e-10, 1e-05) &&
         is_equal(a.co2, b.co2, 1e-10, 1e-05) && is_equal(a.rh, b.rh, 1e-10, 1e-05) &&
         is_equal(a.cover, b.cover, 1e-10, 1e-05);
}

bool same_chlorides(const ZKElementChloridesLoad& a, const ZKElementChloridesLoad& b) {
  return is_equal(a.cover, b.cover, 1e-10, 1e-05) && is_equal(a.C_s, b.C_s, 1e-10, 1e-05) &&
         is_equal(a.C_crit, b.C_crit, 1e-10, 1e-05);
}

// These overloads let the merge template pick the comparison by load type.
bool same(const ZKElementCarbonationLoad& a, const ZKElementCarbonationLoad& b) { return same_carbonation(a, b); }
bool same(const ZKElementChloridesLoad& a, const ZKElementChloridesLoad& b) { return same_chlorides(a, b); }

// Merges `self` into an earlier load of its load case; 0 when merged, else 1.
template <class Load>
int merge_durability_load(Load& self, int mode, const char* marker) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  const int lc = static_cast<int>(self.load_case);
  // Without a valid load case there is nothing to merge with, and 1 tells the caller that the load
  // stays separate.
  if (lc < 1 || lc > model->load_cases.GetSize()) return 1;
  // May be null; the ranges can then still merge, but no nodes are added.
  AB_UM<int, int>* own_nodes = named_list(model, self.nodes_name);
  ZKLoadCase& lcase = model->load_cases(lc);
  const auto gi = [](const auto& id) { return static_cast<int>(id); };
  for (int i = 1; i <= lcase.loads.GetSize(); ++i) {
    auto* A = dynamic_cast<Load*>(static_cast<ZKLoad*>(lcase.loads(i)));
    // The cast alone would also accept a derived class, so the runtime class has to match exactly.
    if (A == nullptr || A == &self || A->GetRuntimeClass() != self.GetRuntimeClass()) continue;
    if (A->merge_string != self.merge_string) continue;
    if (A->has_same_coeffs(self, kAbsTol, kRelTol) == 0 || !same(*A, self)) continue;
    // The code says how the element ranges fit: 1 for equal ranges, where only nodes join, 2 for a
    // range extended by one step, 20 for two named loads, 36 for a named load taking a single
    // element and 24 for a single element joined by a named load. Codes 0, 4, 8 and 40 do not
    // merge. The first match decides, so equal ranges win over named lists.
    int code = -1;
    if (gi(A->group_id_from) == gi(self.group_id_from) && gi(A->group_id_to) == gi(self.group_id_to) &&
        A->group_step == self.group_step && gi(A->element_id_from) == gi(self.element_id_from) &&
        gi(A->element_id_to) == gi(self.element_id_to) && A->element_step == self.element_step)
      code = 1;
    else if (mode == 1 && single(self) && gi(self.group_id_from) == gi(A->group_id_to) &&
             gi(self.element_id_from) == gi(A->element_id_to) + A->element_step && gi(A->element_id_to) >= 1 &&
             self.group_list_name.IsEmpty() && self.element_list_name.IsEmpty() && A->group_list_name.IsEmpty() &&
             A->element_list_name.IsEmpty())
      code = 2;
    else if (named(*A) && named(self))
      code = 20;
    else if (named(*A) && single(self))
      code = 36;
    else if (named(*A))
      code = 4;
    else if (!single(*A))
      code = 0;
    else if (named(self))
      code = 24;
    else if (single(self))
      code = 40;
    else
      code = 8;
    // Element ranges that the earlier load cannot take: the loads stand side by side.
    if (code == 0 || code == 40 || code == 4 || code == 8) continue;
    switch (code) {
      // Extends the range to the new element. If the earlier load covers elements 3 to 7 with step
      // 1 and the new one is element 8 of the same end group, the range becomes 3 to 8.
      case 2: A->element_id_to = self.element_id_from; break;
      case 20: {
        AB_UM<int, int>*ag = nullptr, *ae = nullptr, *sg = nullptr, *se = nullptr;
        A->get_ref_group_element_list_ptrs(ag, ae, 0);
        self.get_ref_group_element_list_ptrs(sg, se, 0);
        // Both lists grow by the matching lists of the new load, so the group and element at the
        // same position still belong together.
        append(ag, sg);
        append(ae, se);
        break;
      }
      case 36: {
        AB_UM<int, int>*ag = nullptr, *ae = nullptr;
        A->get_ref_group_element_list_ptrs(ag, ae, 0);
        // The lists hold user ids, not internal indices, so the reference ids are added.
        if (ag != nullptr) ag->GetAtGrowF(ag->GetSize() + 1) = self.group_id_from.get_ref_id();
        if (ae != nullptr) ae->GetAtGrowF(ae->GetSize() + 1) = self.element_id_from.get_ref_id();
        break;
      }
      case 24: {
        // A freshly generated id goes into both names, keeping them apart from those of other
        // merges. With 7 and nodes "S" the group list is called "GenerRefGroupListName7For_S".
        const int k = self.load_case.generate_next_ref_id();
        char number[32];
        std::snprintf(number, sizeof number, "%i", k);
        const int g = A->group_id_from.get_ref_id(), e = A->element_id_from.get_ref_id();
        A->group_list_name = CString("GenerRefGroupListName") + number + "For_" + self.nodes_name;
        A->element_list_name = CString("GenerRefElemListName") + number + "For_" + self.nodes_name;
        AB_UM<int, int>*ag = nullptr, *ae = nullptr, *sg = nullptr, *se = nullptr;
        A->allocate_ref_group_element_list_ptrs(ag, ae, 0);
        // The earlier load's own element comes first, since from now on the lists stand for it
        // too; the new load's pairs follow.
        if (ag != nullptr) ag->GetAtGrowF(ag->GetSize() + 1) = g;
        if (ae != nullptr) ae->GetAtGrowF(ae->GetSize() + 1) = e;
        self.get_ref_group_element_list_ptrs(sg, se, 0);
        append(ag, sg);
        append(ae, se);
        break;
      }
      default: break;
    }
    AB_UM<int, int>* a_nodes = named_list(model, A->nodes_name);
    // A load that is merged into must have a node selection to start from.
    if (a_nodes == nullptr) throw_zk(ZKException, 303, "0");
    AB_UM<int, int>* merged = merged_node_list(model, A->nodes_name, a_nodes, marker);
    // Adds only ids not yet in the list. Merging 3, 4 into 1, 2, 3 gives 1, 2, 3, 4, and a repeat
    // within the new nodes is also caught because the list is searched afresh for each id.
    for (int j = 1; own_nodes != nullptr && j <= own_nodes->GetSize(); ++j) {
      const int id = (*own_nodes)(j);
      bool held = false;
      for (int m = 1; m <= merged->GetSize() && !held; ++m) held = (*merged)(m) == id;
      if (!held) merged->GetAtGrowF(merged->GetSize() + 1) = id;
    }
    // The first load that fits takes the new one; later candidates are not looked at.
    return 0;
  }
  return 1;
}

}  // namespace

// Each load kind has its own marker, so carbonation and chloride loads on the same selection build
// separate merged lists.
int zk_merge_durability_load(ZKElementCarbonationLoad& load, int mode) {
  return merge_durability_load(load, mode, "&$CARBONATIONLMERGED$&");
}

int zk_merge_durability_load(ZKElementChloridesLoad& load, int mode) {
  return merge_durability_load(load, mode, "&$CHLORIDELMERGED$&");
}
