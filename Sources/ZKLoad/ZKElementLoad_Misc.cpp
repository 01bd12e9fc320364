// ZKElementLoad: the named lists, the iteration over the covered groups and elements,
// the spatial coefficient and the boundary decoration map.
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/utility.h"

namespace {

// Elements of the thread's integer heap that remember the list positions.
enum { HINT_ELEMENT_LIST = 64, HINT_GROUP_LIST = 65 };
// A coefficient at or below this in absolute value counts as zero: 1e-12 does, 1e-9 does not.
constexpr double kNoCoefficient = 1e-10;

// One integer list per global node, read in threes as group, element and local node number.
typedef AO_UM<AB_UM<int, int>, AB_UM<int, int>&> ZKElementNodesMap;

// Returns a reference so that lookup can write a found position back. A slot the heap does not
// hold gets the thread's fallback, which both list slots share.
int& hint(int element, int thread) {
  static thread_local int fallback = -1;
  ZKTLSIntHeap& heap = get_TLS_Global_IntHeap();
  if (thread < 1) thread = 0;
  if (thread > heap.GetSize() || heap.get_container(thread).GetSize() < element) return fallback;
  return *heap.get_element(element, thread);
}

// An empty name gives null without touching the store. Without allocate, an entry that is not an
// integer list also ends as null, through the dynamic_cast.
AB_UM<int, int>* lookup(ZKFEModel* model, const CString& name, int slot, int thread, bool allocate) {
  if (name.IsEmpty()) return nullptr;
  AOp_UM<Op_UM<ZKObject*>>& store = *zk_named_selections(model);
  int& h = hint(slot, thread);
  int index = 0;
  AB_UM<int, int>* list = nullptr;
  if (allocate)
    allocate_object_ptr(store, name.GetString(), index, list, h);
  else
    list = dynamic_cast<AB_UM<int, int>*>(get_object_ptr(store, name.GetString(), index, h, 0));
  if (index > 0) h = index;
  return list;
}

bool function_set(const SId<int, int, ZKFunction>& f) { return static_cast<int>(f) > 0; }

// A set id outside the model's functions, or one whose entry is null, contributes 0 and raises no
// error.
double evaluate(ZKFEModel* model, const SId<int, int, ZKFunction>& f, double x) {
  const int i = static_cast<int>(f);
  if (i < 1 || i > model->functions.GetSize()) return 0.0;
  const ZKFunction* function = static_cast<ZKFunction*>(model->functions(i));
  return function != nullptr ? (*function)(x) : 0.0;
}

// The node's reference coordinates, components 1..d.
void reference_point(ZKFEModel* model, int node, int d, double x[3]) {
  x[0] = x[1] = x[2] = 0.0;
  if (node < 1 || node > model->reference_nodes.GetSize()) return;
  const RCV& c = model->reference_nodes(node).coords;
  for (int k = 1; k <= d && k <= c.rows(); ++k) x[k - 1] = c(k);
}

// The step counts from the lower bound: from 3 to 10 with step 3, the values 3, 6 and 9 pass.
// Steps below 1 act as 1, which also prevents a remainder by zero.
bool in_range(int v, int from, int to, int step) { return v >= from && v <= to && (v - from) % std::max(1, step) == 0; }

}  // namespace

// A null pointer on return means that no list was named; a name that yields no integer list ends
// in error 325.
void ZKElementLoad::get_ref_group_element_list_ptrs(AB_UM<int, int>*& groups, AB_UM<int, int>*& elements,
                                                    int thread) {
  ZKFEModel* model = zk_current_fe_model();
  groups = lookup(model, group_list_name, HINT_GROUP_LIST, thread, false);
  if (!group_list_name.IsEmpty() && groups == nullptr)
    throw_zk(ZKFEModelExc, 325, group_list_name, label(model, nullptr));
  elements = lookup(model, element_list_name, HINT_ELEMENT_LIST, thread, false);
  if (!element_list_name.IsEmpty() && elements == nullptr)
    throw_zk(ZKFEModelExc, 325, element_list_name, label(model, nullptr));
}

void ZKElementLoad::allocate_ref_group_element_list_ptrs(AB_UM<int, int>*& groups, AB_UM<int, int>*& elements,
                                                         int thread) {
  ZKFEModel* model = zk_current_fe_model();
  groups = lookup(model, group_list_name, HINT_GROUP_LIST, thread, true);
  elements = lookup(model, element_list_name, HINT_ELEMENT_LIST, thread, true);
}

// The iteration's state is cursor: start it at 0 or below and pass it back unchanged until the
// result is 0. A list takes precedence over the id range, and the range over all groups of the
// model.
int ZKElementLoad::get_next_group_id(int& group, ZKFEModel* model, AB_UM<int, int>* groups, int& cursor) {
  cursor = cursor < 0 ? 1 : cursor + 1;
  group = 0;
  const int N = model->element_groups.GetSize();
  if (groups != nullptr) {
    // Entries that lead to no valid group are skipped, and cursor moves to the entry used so that
    // the next call starts behind it.
    for (int p = cursor; p <= groups->GetSize(); ++p) {
      const int g = model->element_groups_smart_ids_map.get_id((*groups)(p), -1, 1);
      if (g >= 1 && g <= N && static_cast<int>(model->element_groups(g).group_id) == g) {
        group = g;
        cursor = p;
        return 1;
      }
    }
    return 0;
  }
  const int from = static_cast<int>(group_id_from);
  if (from > 0) {
    // From 4 to 8 with step 2, cursors 1, 2 and 3 give 4, 6 and 8; cursor 4 gives 10 and ends the
    // iteration.
    const int v = from + (cursor - 1) * std::max(1, static_cast<int>(group_step));
    if (v > static_cast<int>(group_id_to) || v > N) return 0;
    group = v;
    return 1;
  }
  if (cursor > N) return 0;
  group = cursor;
  return 1;
}

// Works like get_next_group_id within one group, so cursor has to be restarted for each group.
// Listed reference ids that this group does not have are passed over.
int ZKElementLoad::get_next_element_id(int& element, ZKElementGroup* group, AB_UM<int, int>* elements, int& cursor) {
  cursor = cursor < 0 ? 1 : cursor + 1;
  element = 0;
  const int count = group->elements.GetSize();
  if (elements != nullptr) {
    if (cursor > elements->GetSize()) return 0;
    bool by_range = false;
    for (int p = cursor; p <= elements->GetSize(); ++p) {
      const int ref = (*elements)(p);
      if (ref <= 0) {
        by_range = true;
        break;
      }
      const int e = group->elements_map.get_id(ref, -1, 1);
      if (e >= 1 && e <= count) {
        element = e;
        cursor = p;
        return 1;
      }
    }
    if (!by_range) return 0;
  }
  const int from = static_cast<int>(element_id_from);
  if (from > 0) {
    // Ids beyond this group's elements are passed over.
    const int v = from + (cursor - 1) * std::max(1, static_cast<int>(element_step));
    if (v > static_cast<int>(element_id_to) || v > count) return 0;
    element = v;
    return 1;
  }
  if (cursor > count) return 0;
  element = cursor;
  return 1;
}

// Fills values for the nodes behind offset and returns the value at the element's centre. With 8
// nodes and offset 4, values gets 4 entries and node 5 goes to values(1). If nodes or values is
// null, just the centre is evaluated.
double ZKElementLoad::get_spatial_coeff(ZKFEModel* model, ZKElement* element,
                                        AO_UM<SId<int, int, ZKNode>, SId<int, int, ZKNode>&>* nodes,
                                        AB_UM<double, double>* values, int offset) {
  const bool any_function = function_set(function_x) || function_set(function_y) || function_set(function_z);
  const bool with_nodes = nodes != nullptr && values != nullptr;
  const int first = std::max(0, offset);
  if (std::fabs(coeff_x) <= kNoCoefficient && std::fabs(coeff_y) <= kNoCoefficient &&
      std::fabs(coeff_z) <= kNoCoefficient && !any_function) {
    if (with_nodes) {
      values->SetSize(std::max(0, nodes->GetSize() - first), -1);
      for (int j = 1; j <= values->GetSize(); ++j) (*values)(j) = constant;
    }
    return constant;
  }
  const int d = model->get_dimension();
  if (d > 3) throw_zk(ZKException, 303, "0");
  // One set function replaces the linear form altogether: constant and the coefficients are then
  // ignored and the functions' values are added. Without functions, constant 2 and coeff_x 0.5
  // give 4 at x = 4 when the other coefficients are 0.
  auto at = [&](const double x[3]) {
    if (any_function) {
      double r = 0.0;
      const SId<int, int, ZKFunction>* f[3] = {&function_x, &function_y, &function_z};
      for (int k = 0; k < d; ++k)
        if (function_set(*f[k])) r += evaluate(model, *f[k], x[k]);
      return r;
    }
    double r = constant + coeff_x * x[0] + coeff_y * x[1];
    if (d > 2) r += coeff_z * x[2];
    return r;
  };
  // The centre: the mean of the element's nodes from offset + 1 on.
  double centre[3] = {0.0, 0.0, 0.0};
  const int n = element->incidences.GetSize();
  for (int j = first + 1; j <= n; ++j) {
    double x[3];
    reference_point(model, static_cast<int>(element->incidences(j)), d, x);
    for (int k = 0; k < 3; ++k) centre[k] += x[k];
  }
  // With no node behind the offset the centre stays at the origin instead of being divided by
  // zero.
  if (n - first > 0)
    for (double& c : centre) c /= (n - first);
  if (with_nodes) {
    values->SetSize(std::max(0, nodes->GetSize() - first), -1);
    for (int j = first + 1; j <= nodes->GetSize(); ++j) {
      double x[3];
      reference_point(model, static_cast<int>((*nodes)(j)), d, x);
      (*values)(j - first) = at(x);
    }
  }
  return at(centre);
}

int ZKElementLoad::has_same_coeffs(const ZKElementLoad& other, double abs_tol, double rel_tol) const {
  return is_equal(coeff_x, other.coeff_x, abs_tol, rel_tol) && is_equal(coeff_y, other.coeff_y, abs_tol, rel_tol) &&
                 is_equal(coeff_z, other.coeff_z, abs_tol, rel_tol) &&
                 is_equal(constant, other.constant, abs_tol, rel_tol)
             ? 1
             : 0;
}

// The group takes the low 32 bits, the element the high ones: group 2 and element 3 give 3 * 2^32
// + 2 = 12884901890. The casts through uint32_t keep a negative id's sign out of the other half.
void ZKElementLoad::assemble_ref_group_elem_id_key(int group, int element, uint64_t& key) {
  key = static_cast<uint64_t>(static_cast<uint32_t>(group)) | (static_cast<uint64_t>(static_cast<uint32_t>(element)) << 32);
}

void ZKElementLoad::disassemble_group_elem_id_key(uint64_t key, int& group, int& element) {
  group = static_cast<int>(static_cast<uint32_t>(key & 0xffffffffu));
  element = static_cast<int>(static_cast<uint32_t>(key >> 32));
}

// Leaves at most one of the three sets filled, depending on which lists are given. Multisets keep
// repeated entries, so a count tells how often an element or group is listed.
void ZKElementLoad::assemble_ref_group_elem_uomsets(AB_UM<int, int>* groups, AB_UM<int, int>* elements,
                                                    std::unordered_multiset<uint64_t>& pairs,
                                                    std::unordered_multiset<int>& group_set,
                                                    std::unordered_multiset<int>& element_set) {
  if (groups != nullptr && elements != nullptr) {
    // Lists are paired by position and the longer one's surplus is ignored: 5 groups with 3
    // elements give 3 pairs.
    const int n = std::min(groups->GetSize(), elements->GetSize());
    if (static_cast<int>(pairs.size()) != n) {
      pairs.clear();
      for (int i = 1; i <= n; ++i) {
        uint64_t key = 0;
        assemble_ref_group_elem_id_key((*groups)(i), (*elements)(i), key);
        pairs.insert(key);
      }
    }
    group_set.clear();
    element_set.clear();
  } else if (groups != nullptr) {
    if (static_cast<int>(group_set.size()) != groups->GetSize()) {
      group_set.clear();
      for (int i = 1; i <= groups->GetSize(); ++i) group_set.insert((*groups)(i));
    }
    pairs.clear();
    element_set.clear();
  } else if (elements != nullptr) {
    if (static_cast<int>(element_set.size()) != elements->GetSize()) {
      element_set.clear();
      for (int i = 1; i <= elements->GetSize(); ++i) element_set.insert((*elements)(i));
    }
    pairs.clear();
    group_set.clear();
  } else {
    pairs.clear();
    group_set.clear();
    element_set.clear();
  }
}

// Marks each listed node's local number in a bit word of the covered elements that contain it,
// then renumbers the words. The lists hold reference ids, but map is keyed by group and element
// positions. It should come in empty, because the second pass renumbers every word in it.
void ZKElementLoad::optimize_boundary_list(AB_UM<int, int>* groups, AB_UM<int, int>* elements, AB_UM<int, int>* nodes,
                                           ZKBoundaryDecorationMap& map) {
  ZKFEModel* model = zk_current_fe_model();
  std::unordered_multiset<uint64_t> pairs;
  std::unordered_multiset<int> group_set, element_set;
  assemble_ref_group_elem_uomsets(groups, elements, pairs, group_set, element_set);

  ZKElementNodesMap* at_nodes = ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::model_element_nodes_map(model);

  const int from = static_cast<int>(group_id_from), to = static_cast<int>(group_id_to);
  const int e_from = static_cast<int>(element_id_from), e_to = static_cast<int>(element_id_to);
  for (int i = 1; nodes != nullptr && i <= nodes->GetSize(); ++i) {
    const int n = model->nodes_smart_ids_map.get_id((*nodes)(i), -1, 1);
    if (n < 1 || n > at_nodes->GetSize() || static_cast<int>(model->nodes(n).node_id) <= 0) continue;
    const AB_UM<int, int>& triples = (*at_nodes)(n);
    for (int t = 1; t + 2 <= triples.GetSize(); t += 3) {
      const int g = triples(t), e = triples(t + 1), l = triples(t + 2);
      ZKElementGroup& group = model->element_groups(g);
      const int group_ref = group.group_id.get_ref_id();
      const int element_ref = group.elements(e).element_id.get_ref_id();
      // m is how often the load covers this element; 0 leaves it out.
      std::size_t m = 0;
      if (groups != nullptr) {
        if (elements != nullptr) {
          uint64_t key = 0;
          assemble_ref_group_elem_id_key(group_ref, element_ref, key);
          m = pairs.count(key);
        } else {
          m = group_set.count(group_ref);
        }
      } else {
        // Ranges are tested on the positions g and e, lists on the reference ids.
        if (from > 0 && !in_range(g, from, to, group_step)) continue;
        if (elements != nullptr)
          m = element_set.count(element_ref);
        else if (e_from > 0 && !in_range(e, e_from, e_to, element_step))
          m = 0;
        else
          m = 1;
      }
      if (m == 0) continue;
      std::unordered_multimap<int, unsigned>& words = map[g];
      auto [first, last] = words.equal_range(e);
      // Later nodes set their bit in all copies of the element's word; m matters at the first node
      // alone. An element listed twice with nodes 1 and 2 marked ends with two words, each holding
      // bits 1 and 2.
      if (first != last) {
        for (auto it = first; it != last; ++it) set_bit(it->second, l);
      } else {
        unsigned word = 0u;
        set_bit(word, l);
        for (std::size_t c = 0; c < m; ++c) words.emplace(e, word);
      }
    }
  }
  // Local node j is reported at its position in the element type's full numbering.
  for (auto& [g, words] : map) {
    ZKElementGroup& group = model->element_groups(g);
    ZKElementType* type = group.get_element_type(model);
    if (type == nullptr) continue;
    for (auto& [e, word] : words) {
      if (word == 0u) continue;
      ZKElement* element = e >= 1 && e <= group.elements.GetSize() ? &group.elements(e) : nullptr;
      const unsigned decorated = type->get_decorated_type(element);
      if (decorated == 0u) continue;  // no decoration: the numbering is the full one
      // With positions 1, 2, 3 and 5 set in decorated, j reaches 4 at q = 5, so bit 4 of word
      // becomes bit 5 here. A separate word is needed because word is still being read.
      unsigned renumbered = 0u;
      int j = 0;
      for (int q = 1; q <= 32; ++q) {
        if (is_set_bit(decorated, q) == 0) continue;
        ++j;
        if (is_set_bit(word, j) != 0) set_bit(renumbered, q);
      }
      word = renumbered;
    }
  }
}

// The result is 0 both for an absent group and for an absent element; find avoids adding empty
// entries to map.
unsigned ZKElementLoad::retrieve_boundary_node_decoration(int group, int element, ZKBoundaryDecorationSingleMap& map) {
  const auto found = map.find(group);
  if (found == map.end()) return 0u;
  const std::unordered_map<int, unsigned> words = found->second;
  const auto at = words.find(element);
  return at == words.end() ? 0u : at->second;
}
