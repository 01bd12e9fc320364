// Location domains of the database records: adding a location, simple merging of
// neighbouring boxes while the database is built, and the advanced merging after it
// (table-tested bounding boxes for strategies 3 and 4, model-aware neighbours for 2).
#include <algorithm>

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrRecord.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKUtils/ZKException.h"
#include "ZKFEModel/ZKDataAttrRecordTables.h"

namespace {

typedef ZKDataAttrRecord::MergeContinuousDomainsStrategy Strategy;

Strategy strategy() { return ZKDataAttr::merge_continuous_domains_strategy; }

// Makes a box holding a single location: ids 3, 7 become [3,3] x [7,7].
void set_point_box(ZKIntervalHeap<int>& box, const AB_UM<int, int>& ids) {
  box.SetSize(ids.GetSize(), -1);
  for (int c = 1; c <= ids.GetSize(); ++c) {
    box(c).from = box(c).to = ids(c);
    box(c).by = 1;
  }
}

// Adds a location to a domain list whose last filled domain is last_domain.
void add_to_domains(ZKArrayIntervalHeap<int>& domains, int& last_domain, AB_UM<int, int>& ids) {
  // This strategy keeps no domain lists, and last_domain 0 tells callers there is no current
  // domain.
  if (strategy() == ZKDataAttrRecord::OPTIMIZE_IM_SPEED) {
    last_domain = 0;
    return;
  }
  // Just the last domain is tested, which suits locations arriving in order. A location inside an
  // earlier domain still gets a new box.
  if (last_domain > 0 && last_domain <= domains.GetSize() && zk_domain_contains(domains(last_domain), ids)) return;
  // A location without components has nothing to tell it apart, so one domain is enough.
  if (last_domain > 0 && ids.GetSize() == 0) return;
  if (last_domain <= 0) last_domain = 0;
  ++last_domain;
  if (domains.GetSize() < last_domain) domains.SetSize(last_domain, -1);
  set_point_box(domains(last_domain), ids);
  // The merge may fold the new box into its predecessors and lowers last_domain accordingly, so
  // callers must go on with the updated value.
  ZKDataAttrRecord::simple_merge_continuous_domains(domains, last_domain);
}

// Entry of the table at a location; false when the location lies beyond its extent.
bool table_entry(ZKObject* table, const int* ids, int n, int& entry) {
  // Every index is checked against its own level before use, because inner tables can differ in
  // length. On false, entry keeps its former value.
  if (n == 1) {
    Table1* t = record_table_as<Table1>(table);
    if (t == nullptr || ids[0] < 1 || ids[0] > t->GetSize()) return false;
    entry = (*t)(ids[0]);
    return true;
  }
  if (n == 2) {
    Table2* t = record_table_as<Table2>(table);
    if (t == nullptr || ids[0] < 1 || ids[0] > t->GetSize()) return false;
    Table1& inner = (*t)(ids[0]);
    if (ids[1] < 1 || ids[1] > inner.GetSize()) return false;
    entry = inner(ids[1]);
    return true;
  }
  Table3* t = record_table_as<Table3>(table);
  if (t == nullptr || ids[0] < 1 || ids[0] > t->GetSize()) return false;
  Table2& middle = (*t)(ids[0]);
  if (ids[1] < 1 || ids[1] > middle.GetSize()) return false;
  Table1& inner = middle(ids[1]);
  if (ids[2] < 1 || ids[2] > inner.GetSize()) return false;
  entry = inner(ids[2]);
  return true;
}

// True when no visited location of the box belongs to a record other than r. Strategy 4
// visits the whole box, strategy 3 the box outside domain `skip`; locations beyond the
// table are not visited.
bool box_free_for(ZKObject* table, const ZKIntervalHeap<int>& box, const ZKIntervalHeap<int>& skip, int r,
                  bool whole_box) {
  const int n = box.GetSize();
  // Record-id tables exist here for one to three components; a box of another size is reported as
  // not free and so stays unmerged.
  if (n < 1 || n > 3) return false;
  int ids[3] = {0, 0, 0};
  AB_UM<int, int> point;
  point.SetSize(n, -1);
  // The ranges are walked while inside the table: each level stops at its extent.
  struct Walker {
    ZKObject* table;
    const ZKIntervalHeap<int>& box;
    const ZKIntervalHeap<int>& skip;
    int r, n;
    bool whole_box;
    int* ids;
    AB_UM<int, int>& point;
    bool walk(int level) {
      // Upper bounds can be as large as 9999999, so the breaks at the table's extent also keep
      // this loop short.
      for (int v = box(level).from; v <= box(level).to; ++v) {
        ids[level - 1] = v;
        int entry = 0;
        if (level < n) {
          // A prefix beyond the table's extent ends this level's range.
          if (!prefix_inside(level)) break;
          if (!walk(level + 1)) return false;
          continue;
        }
        if (!table_entry(table, ids, n, entry)) break;
        for (int c = 1; c <= n; ++c) point(c) = ids[c - 1];
        // Strategy 3 trusts that domain j already belongs to r and saves the lookups' verdict
        // there; strategy 4 judges these locations too.
        if (!whole_box && zk_domain_contains(skip, point)) continue;
        // Entry 0 means no record at that location, so a merged box may cover places without data
        // but not those of another record.
        if (entry != 0 && entry != r) return false;
      }
      return true;
    }
    bool prefix_inside(int level) {
      if (n == 2) {
        Table2* t = record_table_as<Table2>(table);
        return t != nullptr && ids[0] >= 1 && ids[0] <= t->GetSize();
      }
      Table3* t = record_table_as<Table3>(table);
      if (t == nullptr || ids[0] < 1 || ids[0] > t->GetSize()) return false;
      if (level == 1) return true;
      return ids[1] >= 1 && ids[1] <= (*t)(ids[0]).GetSize();
    }
  } walker{table, box, skip, r, n, whole_box, ids, point};
  return walker.walk(1);
}

// Covers both boxes and whatever lies between them: [1,3] x [2,2] and [5,5] x [2,4] give [1,5] x
// [2,4]. The added locations are why the caller must test the box against the table.
ZKIntervalHeap<int> bounding_box(const ZKIntervalHeap<int>& a, const ZKIntervalHeap<int>& b) {
  ZKIntervalHeap<int> box(a);
  for (int c = 1; c <= box.GetSize() && c <= b.GetSize(); ++c) {
    box(c).from = std::min(a(c).from, b(c).from);
    box(c).to = std::max(a(c).to, b(c).to);
    box(c).by = 1;
  }
  return box;
}

// Tries each pair of a record's domains and replaces domain j by the common box when the table
// allows it. A grown j is then used for the remaining k. The table must still be present, so it is
// released after this step.
void table_tested_merging(ZKDataAttr* attr) {
  ZKObject* table = attr->current_record_ids;
  const bool whole_box = strategy() == ZKDataAttrRecord::TABLE_TESTED_WHOLE_BOX;
  for (int r = 1; r <= attr->records.GetSize(); ++r) {
    ZKArrayIntervalHeap<int>& domains = attr->records(r).domains;
    for (int j = 1; j <= domains.GetSize(); ++j) {
      for (int k = j + 1; k <= domains.GetSize();) {
        const ZKIntervalHeap<int> box = bounding_box(domains(j), domains(k));
        if (box_free_for(table, box, domains(j), r, whole_box)) {
          domains(j) = box;
          domains.RemoveAtF(k, 1);  // the next k now stands at this position
        } else {
          ++k;
        }
      }
    }
  }
}

void empty_all_domains(ZKDataAttr* attr) {
  for (int r = 1; r <= attr->records.GetSize(); ++r) attr->records(r).domains.RemoveAll();
}

// Location types count from 1; a type outside the list gives null, which the callers test for.
const ZKDataAttrLocation* location_of(const ZKDataAttr* attr) {
  const int loc = attr->get_loc_type();
  if (loc < 1 || loc > ZKDataAttr::data_attr_locations.GetSize()) return nullptr;
  return ZKDataAttr::data_attr_locations(loc);
}

// The part of the advanced merging shared by the three dimensions; true when the
// model-aware merging is to follow.
bool merge_with_table_or_release(ZKDataAttr* attr) {
  if (static_cast<ZKObject*>(attr->current_record_ids) != nullptr) {
    // Strategies 3 and 4 need the table just for this merging and drop it afterwards. Any other
    // strategy arriving with a table keeps the table and empties the domain lists instead.
    const Strategy s = strategy();
    if (s == ZKDataAttrRecord::TABLE_TESTED_OUTSIDE_FIRST || s == ZKDataAttrRecord::TABLE_TESTED_WHOLE_BOX) {
      table_tested_merging(attr);
      attr->current_record_ids = static_cast<ZKObject*>(nullptr);
    } else {
      empty_all_domains(attr);
    }
    return false;
  }
  if (strategy() == ZKDataAttrRecord::OPTIMIZE_IM_SIZE) return true;
  attr->current_record_ids = static_cast<ZKObject*>(nullptr);
  return false;
}

// Gives 0 without a model or for a group out of range, so the callers need no checks of their own.
int number_of_elements(int group) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || group < 1) return 0;
  if (group > zk_model_access::number_of_element_groups(model)) return 0;
  return zk_model_access::number_of_elements(model, group);
}

// Intervals [a_from, a_to] of j and [b_from, b_to] of k may merge when equal, or when
// their lower bounds agree and the shorter one ends at its last id (j's last, k's first).
bool ends_fit(const ZKInterval<int>& a, int a_last, const ZKInterval<int>& b, int b_last) {
  // If group 1 ends at element 8 and group 2 at 12, [1,8] and [1,12] fit: the common range [1,12]
  // adds to group 1 just ids it does not have. [1,5] would not fit, since elements 6 to 8 exist
  // but are not in the domain.
  if (a.from != b.from) return false;
  if (a.to == b.to) return true;
  return a.to < b.to ? a.to == a_last : b.to == b_last;
}

// Joins a domain that starts right behind another. For nodes it also bridges a gap whose nodes all
// have active_dofs 0: [1,4] and [7,9] become [1,9] when nodes 5 and 6 are such nodes.
void model_aware_1D(ZKDataAttr* attr) {
  const ZKDataAttrLocation* location = location_of(attr);
  const bool nodes = location != nullptr && location->name == "NODES";
  AO_UM<ZKNode, ZKNode&>* node_array =
      nodes ? static_cast<AO_UM<ZKNode, ZKNode&>*>(SId<int, int, ZKNode>::data_heap_of(FE_Model_Ptr.get()))
            : nullptr;
  // One id outside the node array or one node with active dofs keeps the gap open. Without a node
  // array no gap is bridged.
  auto gap_without_dofs = [&](int first, int last) {
    if (node_array == nullptr) return false;
    for (int i = first; i <= last; ++i)
      if (i < 1 || i > node_array->GetSize() || (*node_array)(i).active_dofs != 0) return false;
    return true;
  };
  for (int r = 1; r <= attr->records.GetSize(); ++r) {
    ZKArrayIntervalHeap<int>& domains = attr->records(r).domains;
    for (int j = 1; j <= domains.GetSize(); ++j) {
      for (int k = j + 1; k <= domains.GetSize();) {
        ZKInterval<int>& a = domains(j)(1);
        const ZKInterval<int>& b = domains(k)(1);
        const bool next = b.from == a.to + 1;
        if (next || (b.from > a.to + 1 && nodes && gap_without_dofs(a.to + 1, b.from - 1))) {
          // b refers to an element of the list, so its end must be taken before the removal.
          a.to = b.to;
          domains.RemoveAtF(k, 1);
        } else {
          ++k;
        }
      }
    }
  }
}

// Merges domains of consecutive groups whose element ranges fit. Other two-component locations
// keep the domains that the simple merging left.
void model_aware_2D(ZKDataAttr* attr) {
  const ZKDataAttrLocation* location = location_of(attr);
  if (location == nullptr || location->name != "ELEMENTS") return;
  for (int r = 1; r <= attr->records.GetSize(); ++r) {
    ZKArrayIntervalHeap<int>& domains = attr->records(r).domains;
    for (int j = 1; j <= domains.GetSize(); ++j) {
      for (int k = j + 1; k <= domains.GetSize();) {
        ZKIntervalHeap<int>& a = domains(j);
        const ZKIntervalHeap<int>& b = domains(k);
        // Element counts are asked for the two groups that meet, the last of j and the first of k.
        // The test must therefore precede the change of a(1).to.
        const bool fits = b(1).from == a(1).to + 1 &&
                          ends_fit(a(2), number_of_elements(a(1).to), b(2), number_of_elements(b(1).from));
        if (fits) {
          a(1).to = b(1).to;
          a(2).to = std::max(a(2).to, b(2).to);
          domains.RemoveAtF(k, 1);
        } else {
          ++k;
        }
      }
    }
  }
}

// Extends the two-component rule by the points of an element, integration points or element nodes
// according to the location. A different location name raises an exception.
void model_aware_3D(ZKDataAttr* attr) {
  const ZKDataAttrLocation* location = location_of(attr);
  const bool ips = location != nullptr && location->name == "ELEMENT_IPS";
  const bool element_nodes = location != nullptr && location->name == "ELEMENT_NODES";
  if (!ips && !element_nodes) throw_zk(ZKException, 303, "0");
  ZKFEModel* model = FE_Model_Ptr.get();
  auto last_third = [&](int group, int element) {
    int (*count)(ZKFEModel*, int, int) =
        ips ? zk_model_access::number_of_integ_points : zk_model_access::number_of_element_nodes;
    // An element outside its group gives 0, so ranges of unequal length then do not fit, while
    // equal ranges still do.
    if (count == nullptr || model == nullptr || element < 1 || element > number_of_elements(group)) return 0;
    return count(model, group, element);
  };
  for (int r = 1; r <= attr->records.GetSize(); ++r) {
    ZKArrayIntervalHeap<int>& domains = attr->records(r).domains;
    for (int j = 1; j <= domains.GetSize(); ++j) {
      for (int k = j + 1; k <= domains.GetSize();) {
        ZKIntervalHeap<int>& a = domains(j);
        const ZKIntervalHeap<int>& b = domains(k);
        // Groups must follow each other, and both the element and the point ranges must fit at the
        // border. The point count is taken from the last element of each range, not from every
        // element in it.
        const bool fits = b(1).from == a(1).to + 1 &&
                          ends_fit(a(2), number_of_elements(a(1).to), b(2), number_of_elements(b(1).from)) &&
                          ends_fit(a(3), last_third(a(1).to, a(2).to), b(3), last_third(b(1).from, b(2).from));
        if (fits) {
          a(1).to = b(1).to;
          a(2).to = std::max(a(2).to, b(2).to);
          a(3).to = std::max(a(3).to, b(3).to);
          domains.RemoveAtF(k, 1);
        } else {
          ++k;
        }
      }
    }
  }
}

}  // namespace

void ZKDataAttrRecord::add_continuous_domain(int& last_domain, AB_UM<int, int>& ids) {
  add_to_domains(domains, last_domain, ids);
}

// Appends a box over the full range of count components without any merging. The upper end 9999999
// equals that of the walk box in create_data_attr_database.
void ZKDataAttrRecord::add_continuous_domain(int& last_domain, int count) {
  ZKIntervalHeap<int>& box = domains.GetAtAdd();
  box.SetSize(count, -1);
  for (int c = 1; c <= count; ++c) {
    box(c).from = 1;
    box(c).to = 9999999;
    box(c).by = 1;
  }
  last_domain = domains.GetSize();
}

// Keeps a list outside the record, valid for one pair of model stamps. The first location added
// under new stamps discards the old domains.
void ZKDataAttrRecord::add_continuous_domain(ZKArrayIntervalHeap<int>& list, AB_UM<int, int>& ids, int& stamp_1,
                                             int& stamp_2) {
  if (strategy() == OPTIMIZE_IM_SPEED) return;
  ZKFEModel* model = zk_current_fe_model();
  int s1 = 0, s2 = 0;
  zk_model_access::data_stamps(model, s1, s2);
  if (s1 != stamp_1 || s2 != stamp_2) {
    list.RemoveAll();
    stamp_1 = s1;
    stamp_2 = s2;
  }
  // Must follow the clearing above, so that a fresh list starts with last_domain 0.
  int last_domain = list.GetSize();
  add_to_domains(list, last_domain, ids);
}

void ZKDataAttrRecord::simple_merge_continuous_domains(int& last_domain) {
  simple_merge_continuous_domains(domains, last_domain);
}

// Folds the last domain into the one before it and repeats with the result. After (1,[1,9]) and
// (2,[1,8]), adding (2,[9,9]) first gives (2,[1,9]) and then ([1,2],[1,9]). It stops at the first
// pair that cannot be joined exactly.
void ZKDataAttrRecord::simple_merge_continuous_domains(ZKArrayIntervalHeap<int>& list, int& last_domain) {
  while (last_domain > 1 && last_domain <= list.GetSize() && strategy() != NO_MERGING) {
    ZKIntervalHeap<int>& p = list(last_domain - 1);
    const ZKIntervalHeap<int>& c = list(last_domain);
    if (p.GetSize() != c.GetSize()) return;
    int differing = 0;
    for (int k = c.GetSize(); k >= 1; --k) {
      const ZKInterval<int>& pi = p(k);
      const ZKInterval<int>& ci = c(k);
      if (pi.from == ci.from && pi.to == ci.to) continue;
      // The last box may reach one id beyond the former at one end and must stay within it at the
      // other. Thus [5,5] or [3,5] extends [1,4] to [1,5], while [6,6] would leave a gap.
      const bool extends = (ci.from >= pi.from && ci.to == pi.to + 1) || (ci.from == pi.from - 1 && ci.to <= pi.to);
      // Two differing components would make the union cover locations that neither box holds.
      if (differing != 0 || !extends) return;
      differing = k;
    }
    if (differing != 0) {
      p(differing).from = std::min(p(differing).from, c(differing).from);
      p(differing).to = std::max(p(differing).to, c(differing).to);
    }
    // With no differing component the last box is a duplicate and is simply dropped. The
    // references p and c must not be used after the removal.
    list.RemoveAtF(last_domain, 1);
    --last_domain;
  }
}

// Runs once the records are complete, since the table tests need every location entered. The speed
// strategy leaves before the dimension check; otherwise a dimension outside 1 to 3 raises an
// exception.
void ZKDataAttrRecord::advanced_merge_continuous_domains(ZKDataAttr* attr) {
  if (strategy() == OPTIMIZE_IM_SPEED) return;
  switch (attr->get_loc_dim()) {
    case 1:
      advanced_merge_continuous_domains_1D(attr);
      break;
    case 2:
      advanced_merge_continuous_domains_2D(attr);
      break;
    case 3:
      advanced_merge_continuous_domains_3D(attr);
      break;
    default:
      throw_zk(ZKException, 303, "0");
  }
}

void ZKDataAttrRecord::advanced_merge_continuous_domains_1D(ZKDataAttr* attr) {
  if (merge_with_table_or_release(attr)) model_aware_1D(attr);
}

void ZKDataAttrRecord::advanced_merge_continuous_domains_2D(ZKDataAttr* attr) {
  if (merge_with_table_or_release(attr)) model_aware_2D(attr);
}

void ZKDataAttrRecord::advanced_merge_continuous_domains_3D(ZKDataAttr* attr) {
  if (merge_with_table_or_release(attr)) model_aware_3D(attr);
}
