// Duplicates of listed elements on their own nodes, repeatedly.
#include "ZKOverlayElementSelection/ZKOverlayElementSelection.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "Vmesh/zelto_interface.h"
#include "ZKCopyElementSelection/ZKSelectionMacroSupport.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Lays duplicates of existing elements over a source, either a named element list or a whole
// element group, and puts them into the target group in one or more layers. The reader fills the
// settings, the item methods expose them by number, and the one-argument generate_elements starts
// the first layer. Each layer prepares a modified copy of this object for the next one, runs it,
// and then gathers what that copy generated. A filled generated_elements blocks a second run.
ZK_IMPLEMENT_OBJECT(ZKOverlayElementSelection, ZKMacroElement, 1)

namespace {

// The position of a word is its case number in read(), and the number of words is passed there as
// 5, so the three must change together.
constexpr const char* kKeywords[] = {"SOURCE_ELEMPROP", "ACCOMPLISH", "TIMES", "SOURCE_GROUP", "KEEP_ELEM_IDS"};

}  // namespace

// The layers in generate_elements are built with this constructor, so a field left out here would
// be lost from the second layer on.
ZKOverlayElementSelection::ZKOverlayElementSelection(const ZKOverlayElementSelection& src) : ZKMacroElement(src) {
  source_elemprop = src.source_elemprop;
  copy_count = src.copy_count;
  source_group = src.source_group;
  keep_elem_ids = src.keep_elem_ids;
}

ZKOverlayElementSelection& ZKOverlayElementSelection::operator=(const ZKOverlayElementSelection& src) {
  if (this == &src) return *this;
  ZKMacroElement::operator=(src);
  source_elemprop = src.source_elemprop;
  copy_count = src.copy_count;
  source_group = src.source_group;
  keep_elem_ids = src.keep_elem_ids;
  return *this;
}

void ZKOverlayElementSelection::Serialize(CArchive& ar) {
  ZKMacroElement::Serialize(ar);
  if (!ar.IsStoring() && get_archive_version_id(GetThisClass()) <= 0)
    throw_zk(ZKException, 303, "archive_version_id > 0");
  // Loading must take the fields in the order they were stored. source_group serializes itself
  // between the two groups of plain fields, hence the second storing test.
  if (ar.IsStoring())
    ar << copy_count << source_elemprop;
  else
    ar >> copy_count >> source_elemprop;
  source_group.Serialize(ar);
  if (ar.IsStoring())
    ar << keep_elem_ids;
  else
    ar >> keep_elem_ids;
}

CString ZKOverlayElementSelection::item_label(int item) const {
  // Numbers up to b belong to the base class and the own items follow: with b = 10, item 12 is
  // source_group. item_type and item_ptr rely on the same offsets.
  const int b = ZKMacroElement::number_of_items();
  if (item <= b) return ZKMacroElement::item_label(item);
  switch (item - b) {
    case 1: return CString("Src Elemprop");
    case 2: return CString("SrcGr");
    case 3: return CString("Count");
    case 4: return CString("KElId");
    default: return CString("Unknown");
  }
}

int ZKOverlayElementSelection::item_type(int item) const {
  const int b = ZKMacroElement::number_of_items();
  if (item <= b) return ZKMacroElement::item_type(item);
  const int k = item - b;
  // Type 2 goes with the string that item_ptr returns, type 3 with its integers, and 0 with its
  // null pointer.
  return k == 1 ? 2 : k >= 2 && k <= 4 ? 3 : 0;
}

void* ZKOverlayElementSelection::item_ptr(int item) const {
  const int b = ZKMacroElement::number_of_items();
  if (item <= b) return ZKMacroElement::item_ptr(item);
  switch (item - b) {
    case 1: return const_cast<CString*>(&source_elemprop);
    case 2:
      // The pointer gives a snapshot: the next query of this item overwrites it, and a write
      // through it does not reach source_group.
      scratch = static_cast<int>(source_group) != 0 ? source_group.get_ref_id() : 0;
      return &scratch;
    case 3: return const_cast<int32_t*>(&copy_count);
    case 4: return const_cast<int32_t*>(&keep_elem_ids);
    default: return nullptr;
  }
}

int ZKOverlayElementSelection::read() {
  return zk_selection_read(*this, 5, kKeywords, [this](int k) {
    switch (k) {
      case 0: zk_selection_read_name(source_elemprop); break;
      // In "ACCOMPLISH 3 TIMES" the number is read here, at the first word, which leaves TIMES
      // nothing to do.
      case 1: copy_count = zk_selection_read_int(1); break;
      case 2: break;
      case 3: source_group.set_ref_id(zk_selection_read_int(INT_MIN), -1); break;
      case 4: keep_elem_ids = 1; break;
    }
  });
}

int ZKOverlayElementSelection::generate_elements(ZKFEModel* model) {
  if (model == nullptr) return 0;
  // With one group as both source and target, a kept id would occur twice in it. The member itself
  // is cleared, not just a setting of this run.
  if (static_cast<int>(source_group) == 0 ||
      std::abs(static_cast<int>(source_group)) == std::abs(static_cast<int>(group_id)))
    keep_elem_ids = 0;
  return generate_elements(model, 1, 0);
}

// Makes layer number depth from the first n source entries, where n = 0 asks for all of them.
// Returns 1 if this layer or a later one generated something. The early returns also skip the
// registration and the base class call at the end.
int ZKOverlayElementSelection::generate_elements(ZKFEModel* model, int depth, int n) {
  if (model == nullptr || generated_elements.GetSize() > 0) return 0;
  node_prop_names.RemoveAll();
  node_props.RemoveAll();
  if (static_cast<int>(source_group) == 0) source_group = group_id;
  const int sg = std::abs(static_cast<int>(source_group));
  const int tg = std::abs(static_cast<int>(group_id));
  if (sg < 1 || sg > model->element_groups.GetSize() || tg < 1 || tg > model->element_groups.GetSize()) return 0;
  ZKFEModelGenerate& gen = zk_selection_generator(*model);
  int made = 0;
  {
    ZKSelectionNamingPause pause(gen);
    AB_UM<int, int>* source = zk_selection_named_list(*model, source_elemprop);
    // The count is fixed before the loop, so duplicates added to the same group are not duplicated
    // again within this layer.
    const int available = source != nullptr ? source->GetSize() : model->element_groups(sg).elements.GetSize();
    if (n == 0) n = available;
    // Later overlays read at most what the previous one listed.
    if (n > available) n = available;
    if (n <= 0) return 0;
    for (int i = 1; i <= n; ++i) {
      ZKElementGroup& group = model->element_groups(sg);
      int e = i;
      if (source != nullptr) {
        const int id = (*source)(i);
        // A listed id is turned into a position in the group, and the range is tested before the
        // element is touched. A bad entry is reported and skipped, so a layer can hold fewer than
        // n elements.
        e = group.elements_map.get_id(id, -1, 1);
        if (e < 1 || e > group.elements.GetSize() || static_cast<int>(group.elements(e).element_id) < 1) {
          zk_selection_warn_invalid("element_id", id, "generating element");
          continue;
        }
      } else if (static_cast<int>(group.elements(e).element_id) < 1) {
        continue;  // an emptied slot
      }
      const int ref = keep_elem_ids ? group.elements(e).element_id.get_ref_id()
                                    : model->element_groups(tg).elements_map.generate_next_ref_id(0, 1);
      const int p = zk_selection_duplicate_element(*model, tg, ref, model->element_groups(sg).elements(e));
      SId<int, int, ZKElement> sid;
      sid.group_id.attach_id(tg);
      sid.attach_id(p);
      generated_elements.AddF(sid);
      if (elem_prop.GetLength() > 0) {
        set_vmesh_static_fem_data(ref, model->element_groups(tg).group_id.get_ref_id(), 0);
        output_elemprop(ref, elem_prop.GetString());
      }
    }
    // With copy_count 3 the layers have depth 1, 2 and 3, and the last starts no other. Values of
    // 1 or less give a single layer.
    if (depth < copy_count) {
      ZKOverlayElementSelection next(*this);
      // Only the first layer may keep the source ids; later ones go into the same target group and
      // need new ids.
      next.keep_elem_ids = 0;
      next.source_elemprop = elem_prop;
      next.elem_prop = zk_selection_next_name(elem_prop, depth);
      next.principal_nodes.RemoveAll();
      next.generated_nodes.RemoveAll();
      // An entry left here would make the recursive call return at its first test.
      next.generated_elements.RemoveAll();
      next.generate_elements(model, depth + 1, n);
      for (int i = 1; i <= next.generated_nodes.GetSize(); ++i) generated_nodes.AddF(next.generated_nodes(i));
      for (int i = 1; i <= next.generated_elements.GetSize(); ++i) generated_elements.AddF(next.generated_elements(i));
      next.id.attach_id(0);
    }
    made = generated_elements.GetSize() > 0 ? 1 : 0;
  }
  zk_register_element_description_items(model->output_register);
  ZKMacroElement::generate_elements(model);
  return made;
}
