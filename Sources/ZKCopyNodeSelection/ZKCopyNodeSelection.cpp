// Affine copies of listed nodes, repeatedly.
#include "ZKCopyNodeSelection/ZKCopyNodeSelection.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "ZKCopyElementSelection/ZKSelectionMacroSupport.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Creates moved duplicates of the nodes in a named list and enters them in an output list,
// elem_prop. read() and check() prepare two matching sets of macro nodes, or none at all, and the
// first copy turns them into the map M or an identity. Each further copy is made by a temporary
// object that takes the previous output list as its input, so M is applied again to nodes already
// moved. The node lists named in source_nodeprops are carried along under derived names, and the
// new nodes are merged back into the calling object.
ZK_IMPLEMENT_OBJECT(ZKCopyNodeSelection, ZKMacroElement, 2)

namespace {

constexpr const char* kKeywords[] = {"SOURCE_NODES", "INPUT_NODEPROP", "SOURCE_NODEPROP", "ACCOMPLISH",
                                     "TIMES",        "SOURCE_GROUP",   "OUTPUT_NODEPROP"};

ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

}  // namespace

// Further copies are made from objects built here, so a new member belongs both here and in
// operator=.
ZKCopyNodeSelection::ZKCopyNodeSelection(const ZKCopyNodeSelection& src) : ZKMacroElement(src) {
  input_nodeprop = src.input_nodeprop;
  source_nodeprops = src.source_nodeprops;
  source_node_ids = src.source_node_ids;
  copy_count = src.copy_count;
  source_group = src.source_group;
}

ZKCopyNodeSelection& ZKCopyNodeSelection::operator=(const ZKCopyNodeSelection& src) {
  if (this == &src) return *this;
  ZKMacroElement::operator=(src);
  input_nodeprop = src.input_nodeprop;
  source_nodeprops = src.source_nodeprops;
  source_node_ids = src.source_node_ids;
  copy_count = src.copy_count;
  source_group = src.source_group;
  return *this;
}

void ZKCopyNodeSelection::Serialize(CArchive& ar) {
  ZKMacroElement::Serialize(ar);
  // Storing counts as version 2, so the test on source_group below serves both directions. The
  // number must agree with the one in the class macro.
  const int version = ar.IsStoring() ? 2 : get_archive_version_id(GetThisClass());
  if (version <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  if (ar.IsStoring())
    ar << copy_count << input_nodeprop;
  else
    ar >> copy_count >> input_nodeprop;
  // The first schema has no source group.
  if (version >= 2)
    source_group.Serialize(ar);
  else
    source_group = SId<int, int, ZKElementGroup>();
  source_nodeprops.Serialize(ar);
  source_node_ids.Serialize(ar);
}

// Own items start after the b items of the base class: source name, group, k node ids, m list
// names and the count. With k = 3 and m = 1, i = 3 to 5 are SPN1 to SPN3, i = 6 is SrcNodeProp1
// and i = 7 is Count. The three methods below depend on the same order.
CString ZKCopyNodeSelection::item_label(int item) const {
  const int b = ZKMacroElement::number_of_items();
  const int k = source_node_ids.GetSize(), m = source_nodeprops.GetSize();
  if (item <= b) return ZKMacroElement::item_label(item);
  const int i = item - b;
  char text[32];
  if (i == 1) return CString("Src Elemprop");
  if (i == 2) return CString("SrcGr");
  if (i <= 2 + k) return std::snprintf(text, sizeof text, "SPN%i", i - 2), CString(text);
  if (i <= 2 + k + m) return std::snprintf(text, sizeof text, "SrcNodeProp%i", i - 2 - k), CString(text);
  if (i == 3 + k + m) return CString("Count");
  return CString("Unknown");
}

// 2 stands for a CString and 3 for an int behind the address from item_ptr; 0 marks an item past
// the end.
int ZKCopyNodeSelection::item_type(int item) const {
  const int b = ZKMacroElement::number_of_items();
  const int k = source_node_ids.GetSize(), m = source_nodeprops.GetSize();
  if (item <= b) return ZKMacroElement::item_type(item);
  const int i = item - b;
  if (i == 1 || (i > 2 + k && i <= 2 + k + m)) return 2;
  return i <= 3 + k + m ? 3 : 0;
}

// The group and node ids share scratch, so read the value before asking for another such item.
void* ZKCopyNodeSelection::item_ptr(int item) const {
  const int b = ZKMacroElement::number_of_items();
  const int k = source_node_ids.GetSize(), m = source_nodeprops.GetSize();
  if (item <= b) return ZKMacroElement::item_ptr(item);
  const int i = item - b;
  if (i == 1) return const_cast<CString*>(&input_nodeprop);
  if (i == 2) {
    scratch = static_cast<int>(source_group) != 0 ? source_group.get_ref_id() : 0;
    return &scratch;
  }
  if (i <= 2 + k) {
    scratch = zk_selection_shown_id(source_node_ids(i - 2));
    return &scratch;
  }
  if (i <= 2 + k + m) return const_cast<CString*>(&source_nodeprops(i - 2 - k));
  if (i == 3 + k + m) return const_cast<int32_t*>(&copy_count);
  return nullptr;
}

int ZKCopyNodeSelection::number_of_items() const {
  return ZKMacroElement::number_of_items() + 3 + source_node_ids.GetSize() + source_nodeprops.GetSize();
}

// Cases follow the order of kKeywords. SOURCE_NODES needs a current model, because its dimension
// decides whether 3 or 4 ids are read, and OUTPUT_NODEPROP is stored in elem_prop, the name that
// generation writes to.
int ZKCopyNodeSelection::read() {
  return zk_selection_read(*this, 7, kKeywords, [this](int k) {
    switch (k) {
      case 0: {
        const int n = (current_model().get_dimension() == 3 ? 3 : 2) + 1;
        source_node_ids.SetSize(n, -1);
        for (int i = 1; i <= n; ++i) source_node_ids(i).set_ref_id(zk_selection_read_int(1), -1);
        break;
      }
      case 1: zk_selection_read_name(input_nodeprop); break;
      case 2: zk_selection_read_names(source_nodeprops); break;
      case 3: copy_count = zk_selection_read_int(1); break;
      case 4: break;
      case 5: source_group.set_ref_id(zk_selection_read_int(INT_MIN), -1); break;
      case 6: zk_selection_read_name(elem_prop); break;
    }
  });
}

// Principal nodes must be positions of existing macro nodes; a negative position is rejected here,
// and its absolute value serves to find the id for the message.
void ZKCopyNodeSelection::check() {
  ZKFEModel& model = current_model();
  ZKFEModelGenerate& gen = zk_selection_generator(model);
  for (int i = 1; i <= principal_nodes.GetSize(); ++i) {
    const int k = static_cast<int>(principal_nodes(i));
    if (k < 1 || k > gen.macro_nodes.GetSize() || static_cast<int>(gen.macro_nodes(k).id) < 0)
      throw_zk(ZKFEModelExc, 301, "macro_element_node_id",
               zkint_to_zkstring(gen.macro_nodes_smart_ids_map.get_ref_id(std::abs(k)), 0), label(&gen));
  }
  const int n = principal_nodes.GetSize();
  const int D = model.get_dimension() == 3 ? 3 : 2;
  // Zero principal nodes are allowed and mean copying without a map; otherwise 3 are needed in 2D
  // and 4 in 3D.
  if (n != 0 && n != D + 1) throw_zk(ZKFEModelGenerateExc, 311, zkint_to_zkstring(n, 0), label(&gen));
  // Each principal node needs its source partner, so the two lists must be equally long, also when
  // empty.
  if (n != source_node_ids.GetSize()) throw_zk(ZKFEModelGenerateExc, 315, zkint_to_zkstring(n, 0), label(&gen));
}

int ZKCopyNodeSelection::generate_elements(ZKFEModel* model) {
  if (model == nullptr) return 0;
  const int D = model->get_dimension() == 3 ? 3 : 2;
  RM M(D + 1, D + 1);
  return generate_elements(model, 1, M);
}

// Makes one copy and recurses for the rest. Nodes left from an earlier run make it return 0 at
// once.
int ZKCopyNodeSelection::generate_elements(ZKFEModel* model, int copy, RM& M) {
  if (model == nullptr || generated_nodes.GetSize() > 0) return 0;
  node_prop_names.RemoveAll();
  node_props.RemoveAll();
  ZKFEModelGenerate& gen = zk_selection_generator(*model);
  const int D = model->get_dimension() == 3 ? 3 : 2;
  {
    ZKSelectionNamingPause pause(gen);
    AB_UM<int, int>* input = zk_selection_named_list(*model, input_nodeprop);
    // There is no fallback to a whole group here: without a filled input list nothing is copied,
    // and the pause still restores the naming mode.
    if (input == nullptr || input->GetSize() == 0) return 0;
    std::vector<AB_UM<int, int>*> lists;
    std::vector<CString> names;
    for (int i = 1; i <= source_nodeprops.GetSize(); ++i)
      if (AB_UM<int, int>* l = zk_selection_named_list(*model, source_nodeprops(i))) {
        lists.push_back(l);
        names.push_back(source_nodeprops(i));
      }
    if (copy == 1) {
      const int n = D + 1;
      // The sizes are tested again because the map routine indexes both lists up to D + 1; with
      // other sizes the nodes are copied in place.
      if (principal_nodes.GetSize() == n && source_node_ids.GetSize() == n) {
        zk_selection_affine_map(gen, source_node_ids, principal_nodes, D, M, label(&gen));
      } else {
        M = RM(n, n);
        for (int i = 1; i <= n; ++i) M(i, i) = 1.0;
      }
    }
    // The set drops repeated ids and orders the work by node position, not by list order: a list
    // 7, 7, 9 gives two new nodes. It is complete before the first output, so ids appended later
    // do not become sources of this copy.
    std::set<int> positions;
    for (int i = 1; i <= input->GetSize(); ++i) {
      const int p = model->nodes_smart_ids_map.get_id((*input)(i), -1, 1);
      // An id without a valid node is reported and left out; the remaining ids are still copied.
      if (p < 1 || p > model->nodes.GetSize() || static_cast<int>(model->nodes(p).node_id) < 1) {
        zk_selection_warn_invalid("node_id", (*input)(i), "generating node");
        continue;
      }
      positions.insert(p);
    }
    // Later copies cut this many characters from the list names. With elem_prop "B" and list
    // "LOAD", copy 1 writes "B_LOAD"; copy 2 has input "B" and L = 1, and writes "B$1_LOAD".
    const int L = input_nodeprop.GetLength();
    for (int p : positions) {
      double x[3];
      zk_selection_apply_map(M, D, model->nodes(p).coords, x);
      // Read before the new node is added, since lists are searched by the source's id and the
      // node array is about to grow.
      const int source_id = model->nodes(p).node_id.get_ref_id();
      const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
      const int at = zk_macro_output_node(*model, ref, x[0], x[1], x[2]);
      SId<int, int, ZKNode> sid;
      sid.attach_id(at);
      generated_nodes.AddF(sid);
      for (size_t k = 0; k < lists.size(); ++k)
        for (int i = 1; i <= lists[k]->GetSize(); ++i) {
          if ((*lists[k])(i) != source_id) continue;
          const CString name = copy == 1 ? elem_prop + "_" + names[k] : elem_prop + names[k].Mid(L);
          output_nodeprop(ref, name.GetString());
        }
      // This list is the input of the next copy. With an empty elem_prop the next copy finds no
      // input and returns, so a single copy results whatever copy_count says.
      if (elem_prop.GetLength() > 0) output_nodeprop(ref, elem_prop.GetString());
    }
    // For copy_count = 3 and elem_prop "B" the output lists are "B", "B$1" and "B$2", each read by
    // the copy that follows.
    if (copy < copy_count) {
      ZKCopyNodeSelection next(*this);
      next.input_nodeprop = elem_prop;
      next.elem_prop = zk_selection_next_name(elem_prop, copy);
      // Repeats the naming used for output_nodeprop above; the two must stay alike or the next
      // copy misses its lists.
      for (int i = 1; i <= next.source_nodeprops.GetSize(); ++i)
        next.source_nodeprops(i) =
            copy == 1 ? elem_prop + "_" + source_nodeprops(i) : elem_prop + source_nodeprops(i).Mid(L);
      next.source_node_ids.RemoveAll();
      next.principal_nodes.RemoveAll();
      // Needed to pass the guard at the start of the next call, which stops on an object that
      // already has nodes.
      next.generated_nodes.RemoveAll();
      next.generated_elements.RemoveAll();
      next.generate_elements(model, copy + 1, M);
      // Brings the nodes of all deeper copies into this object, since the temporary one ends with
      // this block.
      for (int i = 1; i <= next.generated_nodes.GetSize(); ++i) generated_nodes.AddF(next.generated_nodes(i));
      // Clears the id taken over from this object before the temporary one is destroyed.
      next.id.attach_id(0);
    }
  }
  // Placed behind the inner block so that the outermost call runs the base class step with the
  // naming mode restored.
  zk_register_nodal_coordinate_items(model->output_register);
  ZKMacroElement::generate_elements(model);
  return generated_elements.GetSize() > 0 ? 1 : 0;
}
