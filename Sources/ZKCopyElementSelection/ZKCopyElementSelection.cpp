// Copies of listed elements on new nodes moved by an affine map, repeatedly.
#include "ZKCopyElementSelection/ZKCopyElementSelection.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "Vmesh/zelto_interface.h"
#include "ZKCopyElementSelection/ZKSelectionMacroSupport.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Duplicates a set of elements into the target group on freshly made nodes, placed by a map T that
// carries source_nodes onto principal_nodes. read() collects the input, check() verifies the node
// counts, and the one-argument generate_elements settles defaults before starting the recursive
// overload at copy 1. That overload makes the nodes first, then the elements, which find their
// nodes through a table from source id to copy id, and then calls itself on a temporary object
// whose source names are those just written. T is computed in the first copy and handed on by
// reference; results of deeper copies are merged back into the caller.
ZK_IMPLEMENT_OBJECT(ZKCopyElementSelection, ZKMacroElement, 3)

namespace {

constexpr const char* kKeywords[] = {"SOURCE_NODES", "SOURCE_ELEMPROP", "SOURCE_NODEPROP", "ACCOMPLISH",
                                     "TIMES",        "SOURCE_GROUP",    "KEEP_ELEM_IDS"};

ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

// Falls back to 2 when there is no model, where current_model() throws, so the constructor can run
// before a model exists.
int model_dimension() {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr && model->get_dimension() == 3 ? 3 : 2;
}

}  // namespace

// An affine map is fixed by one node more than the dimension: 3 entries in 2D, 4 in 3D. read()
// takes as many ids as this size, and check() compares it with principal_nodes.
ZKCopyElementSelection::ZKCopyElementSelection() { source_nodes.SetSize(model_dimension() + 1, -1); }

// The recursion builds each further copy with this constructor, so a new member must be added here
// and in operator=, or later copies lose it. scratch can be left out because item_ptr refills it
// before returning its address.
ZKCopyElementSelection::ZKCopyElementSelection(const ZKCopyElementSelection& src) : ZKMacroElement(src) {
  source_elemprop = src.source_elemprop;
  source_nodeprops = src.source_nodeprops;
  source_nodes = src.source_nodes;
  copy_count = src.copy_count;
  source_group = src.source_group;
  keep_elem_ids = src.keep_elem_ids;
}

ZKCopyElementSelection& ZKCopyElementSelection::operator=(const ZKCopyElementSelection& src) {
  if (this == &src) return *this;
  ZKMacroElement::operator=(src);
  source_elemprop = src.source_elemprop;
  source_nodeprops = src.source_nodeprops;
  source_nodes = src.source_nodes;
  copy_count = src.copy_count;
  source_group = src.source_group;
  keep_elem_ids = src.keep_elem_ids;
  return *this;
}

// Loading must follow the storing order exactly. Archives hold source_group from version 2 on and
// keep_elem_ids from version 3 on; the two lists come last in all versions. A further field needs
// a higher number here and in the class macro, plus a default for older archives.
void ZKCopyElementSelection::Serialize(CArchive& ar) {
  ZKMacroElement::Serialize(ar);
  int version = 3;
  if (!ar.IsStoring()) {
    version = get_archive_version_id(GetThisClass());
    if (version <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  if (ar.IsStoring()) {
    ar << copy_count << source_elemprop;
    source_group.Serialize(ar);
    ar << keep_elem_ids;
  } else {
    ar >> copy_count >> source_elemprop;
    // An id of 0 means that no source group is set; generate_elements then uses group_id.
    if (version >= 2)
      source_group.Serialize(ar);
    else
      source_group.attach_id(0);
    if (version >= 3)
      ar >> keep_elem_ids;
    else
      keep_elem_ids = 0;
  }
  source_nodeprops.Serialize(ar);
  source_nodes.Serialize(ar);
}

// Items are numbered 1 to 4 for the base class, 5 and 6 for source name and group, then k source
// nodes, m node list names, the count and the id flag. With k = 4 and m = 2, items 7 to 10 are
// SPN1 to SPN4, 11 and 12 the names, 13 Count and 14 KElId. item_type, item_ptr and
// number_of_items must keep the same layout.
CString ZKCopyElementSelection::item_label(int item) const {
  const int k = source_nodes.GetSize(), m = source_nodeprops.GetSize();
  if (item <= 4) return ZKMacroElement::item_label(item);
  char text[32];
  if (item == 5) return CString("Src Elemprop");
  if (item == 6) return CString("SrcGr");
  if (item <= 6 + k) return std::snprintf(text, sizeof text, "SPN%i", item - 6), CString(text);
  if (item <= 6 + k + m) return std::snprintf(text, sizeof text, "SrcNodeProp%i", item - 6 - k), CString(text);
  if (item == 7 + k + m) return CString("Count");
  if (item == 8 + k + m) return CString("KElId");
  return CString("Unknown");
}

// Tells the caller how to read the address from item_ptr: 2 for a CString, 3 for an int, 0 for an
// item outside the range.
int ZKCopyElementSelection::item_type(int item) const {
  const int k = source_nodes.GetSize(), m = source_nodeprops.GetSize();
  if (item <= 4) return ZKMacroElement::item_type(item);
  if (item == 5 || (item > 6 + k && item <= 6 + k + m)) return 2;
  if (item <= 8 + k + m) return 3;
  return 0;
}

// Group and node ids are computed into the shared scratch, so such a value holds until the next
// call for an id item, and writing to it does not change the member. The other items handled here
// point straight at their members.
void* ZKCopyElementSelection::item_ptr(int item) const {
  const int k = source_nodes.GetSize(), m = source_nodeprops.GetSize();
  if (item <= 4) return ZKMacroElement::item_ptr(item);
  if (item == 5) return const_cast<CString*>(&source_elemprop);
  if (item == 6) {
    scratch = static_cast<int>(source_group) != 0 ? source_group.get_ref_id() : 0;
    return &scratch;
  }
  if (item <= 6 + k) {
    scratch = zk_selection_shown_id(source_nodes(item - 6));
    return &scratch;
  }
  if (item <= 6 + k + m) return const_cast<CString*>(&source_nodeprops(item - 6 - k));
  if (item == 7 + k + m) return const_cast<int32_t*>(&copy_count);
  if (item == 8 + k + m) return const_cast<int32_t*>(&keep_elem_ids);
  return nullptr;
}

int ZKCopyElementSelection::number_of_items() const {
  return 4 + source_nodes.GetSize() + source_nodeprops.GetSize() + 4;
}

// The case numbers are positions in kKeywords, so both must change together, along with the count
// 7. ACCOMPLISH reads the number of copies and TIMES is a filler word after it. SOURCE_GROUP
// accepts negative numbers because generation works with the absolute value.
int ZKCopyElementSelection::read() {
  return zk_selection_read(*this, 7, kKeywords, [this](int k) {
    switch (k) {
      case 0:
        for (int i = 1; i <= source_nodes.GetSize(); ++i) source_nodes(i).set_ref_id(zk_selection_read_int(1), -1);
        break;
      case 1: zk_selection_read_name(source_elemprop); break;
      case 2: zk_selection_read_names(source_nodeprops); break;
      case 3: copy_count = zk_selection_read_int(1); break;
      case 4: break;
      case 5: source_group.set_ref_id(zk_selection_read_int(INT_MIN), -1); break;
      case 6: keep_elem_ids = 1; break;
    }
  });
}

// Both node lists must hold dimension + 1 entries, since zk_selection_affine_map indexes them that
// far without testing their sizes.
void ZKCopyElementSelection::check() {
  ZKMacroElement::check();
  ZKFEModel& model = current_model();
  ZKFEModelGenerate& gen = zk_selection_generator(model);
  const int n = principal_nodes.GetSize();
  const int D = model.get_dimension() == 3 ? 3 : 2;
  if (n != D + 1) throw_zk(ZKFEModelGenerateExc, 311, zkint_to_zkstring(n, 0), label(&gen));
  if (n != source_nodes.GetSize()) throw_zk(ZKFEModelGenerateExc, 315, zkint_to_zkstring(n, 0), label(&gen));
}

int ZKCopyElementSelection::generate_elements(ZKFEModel* model) {
  if (model == nullptr) return 0;
  const int D = model->get_dimension() == 3 ? 3 : 2;
  RM T(D + 1, D + 1);
  if (static_cast<int>(source_group) == 0) source_group = group_id;
  // Source and duplicate cannot share an id within one group, so keeping ids is switched off when
  // both groups are the same.
  if (std::abs(static_cast<int>(source_group)) == std::abs(static_cast<int>(group_id))) keep_elem_ids = 0;
  // Passing n = 0 asks the first copy to take the whole source.
  return generate_elements(model, 1, T, 0);
}

// Makes copy number copy and, through recursion, those after it. An object that already holds
// generated nodes returns 0 at once, so a repeated call adds nothing.
int ZKCopyElementSelection::generate_elements(ZKFEModel* model, int copy, RM& T, int n) {
  if (model == nullptr || generated_nodes.GetSize() > 0) return 0;
  node_prop_names.RemoveAll();
  node_props.RemoveAll();
  ZKFEModelGenerate& gen = zk_selection_generator(*model);
  const int D = model->get_dimension() == 3 ? 3 : 2;
  if (static_cast<int>(source_group) == 0) source_group = group_id;
  const int sg = std::abs(static_cast<int>(source_group));
  const int tg = std::abs(static_cast<int>(group_id));
  if (sg < 1 || sg > model->element_groups.GetSize() || tg < 1 || tg > model->element_groups.GetSize()) return 0;
  int made = 0;
  {
    ZKSelectionNamingPause pause(gen);
    AB_UM<int, int>* source = zk_selection_named_list(*model, source_elemprop);
    const int available = source != nullptr ? source->GetSize() : model->element_groups(sg).elements.GetSize();
    // n is fixed before anything is added. Without a named list the source is positions 1 to n of
    // the group, so elements appended to that same group during the loops are not taken as
    // sources.
    if (n == 0) n = available;
    // Later copies read at most what the previous copy listed.
    if (n > available) n = available;
    if (n <= 0) return 0;
    std::vector<AB_UM<int, int>*> lists;
    std::vector<CString> list_names;
    for (int i = 1; i <= source_nodeprops.GetSize(); ++i)
      if (AB_UM<int, int>* l = zk_selection_named_list(*model, source_nodeprops(i))) {
        lists.push_back(l);
        list_names.push_back(source_nodeprops(i));
      }
    // Later copies have empty node lists and reuse T. Applied to nodes that were already moved, a
    // shift by 5 puts the second copy at 10 and the third at 15.
    if (copy == 1) zk_selection_affine_map(gen, source_nodes, principal_nodes, D, T, label(&gen));

    // The source element of entry l: its position in the source group, 0 when unresolved.
    auto element_at = [&](int l) {
      ZKElementGroup& group = model->element_groups(sg);
      if (source == nullptr) return l <= group.elements.GetSize() && static_cast<int>(group.elements(l).element_id) >= 1 ? l : 0;
      const int id = (*source)(l);
      // The list holds element ids, not positions; an id that the group does not know is reported
      // and skipped.
      const int e = group.elements_map.get_id(id, -1, 1);
      if (e < 1 || e > group.elements.GetSize() || static_cast<int>(group.elements(e).element_id) < 1) {
        zk_selection_warn_invalid("element_id", id, "generating element");
        return 0;
      }
      return e;
    };
    // Collecting positions in a set copies a shared node once, which keeps neighbouring duplicates
    // connected. Two quadrilaterals with a common edge have 8 incidences but 6 positions, hence 6
    // new nodes.
    std::set<int> positions;
    for (int l = 1; l <= n; ++l) {
      const int e = element_at(l);
      if (e == 0) continue;
      ZKElement& el = model->element_groups(sg).elements(e);
      for (int i = 1; i <= el.incidences.GetSize(); ++i) {
        const int p = model->nodes_smart_ids_map.get_id(el.incidences(i).get_ref_id(), -1, 1);
        if (p >= 1 && p <= model->nodes.GetSize()) positions.insert(p);
      }
    }
    std::map<int, int> copy_of;  // source node id -> its copy's id
    for (int p : positions) {
      double x[3];
      zk_selection_apply_map(T, D, model->nodes(p).coords, x);
      // Coordinates and id of the source are read before the output call, which adds to the same
      // node array.
      const int source_id = model->nodes(p).node_id.get_ref_id();
      const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
      const int at = zk_macro_output_node(*model, ref, x[0], x[1], x[2]);
      SId<int, int, ZKNode> sid;
      sid.attach_id(at);
      // generated_nodes records the position returned by the output call, while copy_of records
      // the id, which is what incidences and node lists use.
      generated_nodes.AddF(sid);
      copy_of[source_id] = ref;
    }
    // Length of the prefix that Mid(L) cuts from list names after the first copy. With elem_prop
    // "A" and list "N", copy 1 writes "A_N"; copy 2 has source name "A", so L = 1, and "A$1" +
    // "_N" gives "A$1_N".
    const int L = source_elemprop.GetLength();
    for (int f = 1; f <= n; ++f) {
      const int e = element_at(f);
      if (e == 0) continue;
      ZKElementGroup& group = model->element_groups(sg);
      const int source_id = group.elements(e).element_id.get_ref_id();
      std::vector<int> nodes;
      // The node ids are saved now because adding an element may move the source element.
      for (int i = 1; i <= group.elements(e).incidences.GetSize(); ++i)
        nodes.push_back(group.elements(e).incidences(i).get_ref_id());
      const int ref = keep_elem_ids ? source_id : model->element_groups(tg).elements_map.generate_next_ref_id(0, 1);
      // The duplicate arrives with the source's incidences; the loop below redirects them to the
      // new nodes.
      const int p = zk_selection_duplicate_element(*model, tg, ref, model->element_groups(sg).elements(e));
      ZKElement& made_el = model->element_groups(tg).elements(p);
      for (size_t j = 0; j < nodes.size(); ++j)
        made_el.incidences(static_cast<int>(j) + 1).set_ref_id(copy_of[nodes[j]], -1);
      SId<int, int, ZKElement> sid;
      sid.group_id.attach_id(tg);
      sid.attach_id(p);
      generated_elements.AddF(sid);
      if (elem_prop.GetLength() > 0) {
        set_vmesh_static_fem_data(ref, model->element_groups(tg).group_id.get_ref_id(), 0);
        output_elemprop(ref, elem_prop.GetString());
      }
      for (int node : nodes)
        for (size_t k = 0; k < lists.size(); ++k)
          for (int i = 1; i <= lists[k]->GetSize(); ++i) {
            // A new node joins the derived list when its source node's id stands in the original
            // list.
            if ((*lists[k])(i) != node) continue;
            const CString name =
                copy == 1 ? elem_prop + "_" + list_names[k] : elem_prop + list_names[k].Mid(L);
            output_nodeprop(copy_of[node], name.GetString());
          }
    }
    // With copy_count = 3 the calls nest as copies 1, 2 and 3, and the deepest finishes first.
    if (copy < copy_count) {
      ZKCopyElementSelection next(*this);
      // The ids were already used by the first copy, so further copies draw new ones.
      next.keep_elem_ids = 0;
      next.source_elemprop = elem_prop;
      next.elem_prop = zk_selection_next_name(elem_prop, copy);
      // Must form the same names as the output_nodeprop call above, otherwise the next copy does
      // not find its node lists.
      for (int i = 1; i <= next.source_nodeprops.GetSize(); ++i)
        next.source_nodeprops(i) = copy == 1 ? elem_prop + "_" + source_nodeprops(i) : elem_prop + source_nodeprops(i).Mid(L);
      next.source_nodes.RemoveAll();
      next.principal_nodes.RemoveAll();
      // Without this the next call would return at once, since the copied object already holds
      // generated nodes.
      next.generated_nodes.RemoveAll();
      next.generated_elements.RemoveAll();
      next.generate_elements(model, copy + 1, T, n);
      // Merging at each level leaves the outermost object with the nodes and elements of all
      // copies.
      for (int i = 1; i <= next.generated_nodes.GetSize(); ++i) generated_nodes.AddF(next.generated_nodes(i));
      for (int i = 1; i <= next.generated_elements.GetSize(); ++i) generated_elements.AddF(next.generated_elements(i));
      // The temporary copy must not take this macro-element's id with it.
      next.id.attach_id(0);
    }
    made = generated_elements.GetSize() > 0 ? 1 : 0;
  }
  // Runs after the inner block, so the outermost call has its naming mode restored before the base
  // class takes over.
  zk_register_nodal_coordinate_items(model->output_register);
  zk_register_element_description_items(model->output_register);
  ZKMacroElement::generate_elements(model);
  return made;
}
