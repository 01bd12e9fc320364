// Data-attribute locations: reading and building location ranges (location lists of
// the output requests), plain and by named selection.
#include <cstdlib>

#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// A row can be long enough and still have an empty slot, because add_range sizes it up to the
// component it fills. Both bounds must therefore exist as well, and the length is tested first to
// keep the access in range.
bool has_component(ZKSmartIdIntervalHeap<int>& row, int i) {
  return row.GetSize() >= i && static_cast<ZKSmartIdBase<int, int>*>(row(i).from) != nullptr &&
         static_cast<ZKSmartIdBase<int, int>*>(row(i).to) != nullptr;
}

int count_of(AB_UM<int, int>& counts, int i) { return i <= counts.GetSize() ? counts(i) : 0; }

// counts(c) is the number of rows filled for component c. The reference points into the array, so
// use it before counts can grow again.
int& count_ref(AB_UM<int, int>& counts, int i) {
  if (counts.GetSize() < i) counts.SetSizeAndZero(i, -1);
  return counts(i);
}

// Makes an interval of one id. An element range must be tied to its group before this, because the
// reference id is looked up through the bound's map.
void set_single_id(ZKSmartIdInterval<int>& range, int ref_id) {
  range.from->set_nearest_ref_id(ref_id, -1);
  range.to->set_nearest_ref_id(ref_id, -1);
  range.by = 1;
}

// The keyword is tried before the sign of component is looked at, since selection_list then
// expects the quoted name next in the input. With use_name set the input is not touched, and a
// null name means no selection unless component is negative.
bool is_selection(int component, int use_name, const char* name) {
  const bool keyword = use_name == 0 && zkinp.read_keyword(1, ZK_LOCATION_SELECTION_KEYWORD) == 0;
  if (component < 0) return true;
  return use_name == 0 ? keyword : name != nullptr;
}

}  // namespace

// Each component fills its own column from the top: after three ranges for component 1, the first
// one for component 2 goes into row 1. The returned row number is the new count. Growing rows can
// move them, so callers index rows again afterwards.
int ZKDataAttrLocation::add_range(ZKArraySmartIdIntervalHeap<int>& rows, AB_UM<int, int>& counts, int c) {
  if (c < 1) raise_component_error(__LINE__);
  const int r = ++count_ref(counts, c);
  if (rows.GetSize() < r) rows.SetSize(r, -1);
  ZKSmartIdIntervalHeap<int>& row = rows(r);
  if (row.GetSize() < c) row.SetSize(c, -1);
  ZKSmartIdInterval<int>& range = row(c);
  range.from = create_default_smart_id(c);
  range.to = create_default_smart_id(c);
  range.by = 1;
  return r;
}

// Null covers all failures alike: no name, no selections, an unknown name or a selection that is
// not an integer list.
AB_UM<int, int>* ZKDataAttrLocation::find_selection(const char* name) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (name == nullptr) return nullptr;
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(model);
  if (heap == nullptr) return nullptr;
  const int i = heap->FindNoteF(name);
  if (i < 1) return nullptr;
  return dynamic_cast<AB_UM<int, int>*>(static_cast<ZKObject*>(heap->GetAtF(i)));
}

// An unknown name in the input throws, while one passed by the caller gives null. The null
// branches of the callers therefore concern only use_name.
AB_UM<int, int>* ZKDataAttrLocation::selection_list(int use_name, const char* name) {
  if (use_name != 0) return find_selection(name);
  CString text;
  if (zkinp.read_quotation(text) < 0) throw_zk(ZKInpFExc, 501);
  AB_UM<int, int>* list = find_selection(text);
  if (list == nullptr) {
    // The error shows the unknown name as the data being processed.
    CString quoted = "\"";
    quoted += text;
    quoted += "\"";
    zkinp.putback(quoted);
    throw_zk(ZKInpFExc, 501);
  }
  return list;
}

// A map with 250 ids gives 1 to 250, an empty map 0 to 0, and without a map the range ends at a
// fixed high bound. Only the map of from is consulted, so both bounds must be tied alike.
void ZKDataAttrLocation::set_whole_range(ZKSmartIdInterval<int>& range) {
  ZKSmartIdBase<int, int>* from = range.from;
  ZKSmartIdBase<int, int>* to = range.to;
  SIdM<int, int>* map = from->smart_ids_map_ptr();
  if (map == nullptr) {
    from->attach_id(1);
    to->attach_id(9999999);
  } else if (map->GetSize() == 0) {
    from->attach_id(0);
    to->attach_id(0);
  } else {
    from->attach_id(1);
    to->attach_id(map->GetSize());
  }
  range.by = 1;
}

void ZKDataAttrLocation::read_location(ZKArraySmartIdIntervalHeap<int>& rows, AB_UM<int, int>& counts,
                                       int component, int use_name, const char* name) {
  if (is_selection(component, use_name, name)) {
    AB_UM<int, int>* list = selection_list(use_name, name);
    if (list != nullptr) {
      const int n = list->GetSize();
      const int k = component < 0 ? -component : 0;
      for (int i = 1; i <= n; ++i) {
        // A component of -k means that the list runs through k components in turn. With -2 and
        // empty rows, the list 1, 10, 2, 20 gives the rows (1, 10) and (2, 20).
        const int c = k > 0 ? (i - 1) % k + 1 : component;
        const int r = add_range(rows, counts, c);
        set_single_id(rows(r)(c), (*list)(i));
      }
      return;
    }
    // A named selection that was not found adds nothing in this form; for a single component it
    // falls through to the whole range.
    if (component < 0) return;
  }
  const int r = add_range(rows, counts, component);
  ZKSmartIdInterval<int>& range = rows(r)(component);
  if (use_name == 0)
    range.read();
  else
    set_whole_range(range);
}

// ---- element kinds ----

int ZKElementDataAttrLocation::row_group(ZKSmartIdIntervalHeap<int>& row) {
  if (!has_component(row, 1)) return 0;
  return std::abs(static_cast<int>(*static_cast<ZKSmartIdBase<int, int>*>(row(1).from)));
}

// The attached id 0 is just a start value. Call this before setting the real ids, as they are
// resolved in the map of the group.
void ZKElementDataAttrLocation::tie_to_group(ZKSmartIdInterval<int>& range, int group) {
  range.from->attach_id(0, group);
  range.to->attach_id(0, group);
}

// Completes row r, which just got its elements, with the other components of the row above. The
// caller must make sure that r > 1.
void ZKElementDataAttrLocation::fill_from_previous_row(ZKArraySmartIdIntervalHeap<int>& rows,
                                                        AB_UM<int, int>& counts, int r, int use_name,
                                                        bool count_copies) {
  for (int i = 1; i <= dimension; ++i) {
    // A component whose count has caught up with that of the elements has a value of its own in
    // this row, which must not be overwritten.
    if (i == 2 || count_of(counts, i) >= count_of(counts, 2)) continue;
    if (has_component(rows(r - 1), i)) {
      if (rows(r).GetSize() < i) rows(r).SetSize(i, -1);
      rows(r)(i) = rows(r - 1)(i);
      if (count_copies) ++count_ref(counts, i);
    } else if (count_copies && use_name != 0) {
      // With a null name and use_name set this adds the whole range of the component.
      ZKDataAttrLocation::read_location(rows, counts, i, use_name, nullptr);
    } else {
      break;
    }
  }
}

void ZKElementDataAttrLocation::read_selected_elements(ZKArraySmartIdIntervalHeap<int>& rows,
                                                        AB_UM<int, int>& counts, const AB_UM<int, int>& list,
                                                        int use_name) {
  for (int i = 1; i <= list.GetSize(); ++i) {
    const int r = add_range(rows, counts, 2);
    // The group has to be in the row before row_group reads it below. For group 2 in row 1 and the
    // elements 11, 12, 13 the result is three rows, each with group 2 and one element.
    if (r > 1) fill_from_previous_row(rows, counts, r, use_name, true);
    ZKSmartIdInterval<int>& range = rows(r)(2);
    tie_to_group(range, row_group(rows(r)));
    set_single_id(range, list(i));
  }
}

// One element interval per group of the row's group range, each in a row of its own.
void ZKElementDataAttrLocation::read_element_intervals(ZKArraySmartIdIntervalHeap<int>& rows,
                                                        AB_UM<int, int>& counts, int use_name) {
  // Groups 1 to 3 in row 1 become three rows: the first pass narrows row 1 to group 1, and each
  // pass then prepares the next row with the following group until the end of the range is passed.
  bool first = true;
  int last_group = 0;
  for (;;) {
    const int r = add_range(rows, counts, 2);
    tie_to_group(rows(r)(2), row_group(rows(r)));
    if (!has_component(rows(r), 1)) return;
    ZKSmartIdInterval<int>& groups = rows(r)(1);
    if (first) {
      // Saved on the first pass, because the upper bound is overwritten below with the current
      // group.
      last_group = static_cast<int>(*static_cast<ZKSmartIdBase<int, int>*>(groups.to));
      first = false;
    }
    const int g = static_cast<int>(*static_cast<ZKSmartIdBase<int, int>*>(groups.from));
    groups.to->attach_id(g);
    if (g == 0) return;

    if (use_name == 0)
      rows(r)(2).read();
    else
      set_whole_range(rows(r)(2));
    // The copies are not counted here, so a range given later for such a component still starts at
    // its own next free row and replaces the copy.
    if (r > 1) fill_from_previous_row(rows, counts, r, use_name, false);

    const int step = rows(r)(1).by;
    const int next = g + step;
    // The sign of the step decides which side ends the loop: 5 to 1 by -2 visits 5, 3 and 1 and
    // stops at -1. A step of 0 ends after one group.
    if (step == 0 || (step > 0 && next > last_group) || (step < 0 && next < last_group)) return;

    if (rows.GetSize() < r + 1) rows.SetSize(r + 1, -1);
    int& group_count = count_ref(counts, 1);
    // The added group rows must be counted, or the next group range would be put on top of them.
    if (group_count < r + 1) group_count = r + 1;
    ZKSmartIdIntervalHeap<int>& row = rows(r + 1);
    if (row.GetSize() < 1) row.SetSize(1, -1);
    if (!has_component(row, 1)) {
      row(1).from = create_default_smart_id(1);
      row(1).to = create_default_smart_id(1);
    }
    row(1).from->attach_id(next);
    row(1).to->attach_id(next);
    // The row holds a single group, yet the step is kept because the next pass reads it from here
    // to find the group after it.
    row(1).by = step;
  }
}

void ZKElementDataAttrLocation::read_location(ZKArraySmartIdIntervalHeap<int>& rows, AB_UM<int, int>& counts,
                                              int component, int use_name, const char* name) {
  if (component == 1 || component == 3) {
    // The name is dropped when use_name is set, so groups and points get their whole range instead
    // of a lookup of the selection.
    ZKDataAttrLocation::read_location(rows, counts, component, use_name, use_name != 0 ? nullptr : name);
    return;
  }
  if (is_selection(component, use_name, name)) {
    AB_UM<int, int>* list = selection_list(use_name, name);
    if (list != nullptr) {
      if (component == 2) {
        read_selected_elements(rows, counts, *list, use_name);
        return;
      }
      const int k = -component;
      for (int i = 1; i <= list->GetSize(); ++i) {
        const int c = (i - 1) % k + 1;
        const int r = add_range(rows, counts, c);
        ZKSmartIdInterval<int>& range = rows(r)(c);
        // The group of this row was set by the list entry for component 1 just before, so the
        // element can be tied to it.
        if (c == 2) tie_to_group(range, row_group(rows(r)));
        set_single_id(range, (*list)(i));
      }
      return;
    }
    if (component < 0) return;
  }
  if (component != 2) raise_component_error(__LINE__);
  read_element_intervals(rows, counts, use_name);
}
