// ZKCopyElementSelection: copies the elements of a named element list (or of a whole
// source group) into the macro-element's group, on new nodes placed by the affine map
// that carries the D+1 source macro nodes onto the D+1 principal nodes. ACCOMPLISH n
// TIMES repeats the copy on the previous copy. Membership of the source nodes in the
// SOURCE_NODEPROP lists is carried over: copy 1 to ELEMPROP_<list>, later copies to
// ELEMPROP$1_<list>, ELEMPROP$2_<list>, ...; the copied elements go to ELEMPROP,
// ELEMPROP$1, ...
#pragma once

#include <cstdint>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKMacroElement/ZKMacroElement.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

class ZKCopyElementSelection : public ZKMacroElement {
  ZK_DECLARE_OBJECT(ZKCopyElementSelection, ZKMacroElement)

 public:
  CString source_elemprop;
  AO_UM<CString, CString&> source_nodeprops;
  AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&> source_nodes;  // D+1 entries
  int32_t copy_count = 1;
  SId<int, int, ZKElementGroup> source_group;
  int32_t keep_elem_ids = 0;

  ZKCopyElementSelection();
  ZKCopyElementSelection(const ZKCopyElementSelection& src);
  ~ZKCopyElementSelection() override = default;
  ZKCopyElementSelection& operator=(const ZKCopyElementSelection& src);
  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  int read() override;
  void check() override;
  int generate_elements(ZKFEModel* model) override;
  // Copy number `copy` with the map T (made at copy 1) from n source entries (0: all).
  int generate_elements(ZKFEModel* model, int copy, RM& T, int n);
  int draw_macro_element() { return 1; }

 private:
  mutable int32_t scratch = 0;
};
