// ZKCopyNodeSelection: new nodes as affine copies of the nodes of a named node list,
// the map carrying the D+1 source macro nodes onto the D+1 principal nodes (without
// them, the identity). ACCOMPLISH n TIMES copies the previous copy again. The copies go
// to OUTPUT_NODEPROP (then OUT$1, OUT$2, ...), the copies of the members of each
// SOURCE_NODEPROP list L to OUT_L (then OUT$1_L, ...). No elements are made.
#pragma once

#include <cstdint>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKMacroElement/ZKMacroElement.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

class ZKCopyNodeSelection : public ZKMacroElement {
  ZK_DECLARE_OBJECT(ZKCopyNodeSelection, ZKMacroElement)

 public:
  CString input_nodeprop;
  AO_UM<CString, CString&> source_nodeprops;
  AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&> source_node_ids;
  int32_t copy_count = 1;
  SId<int, int, ZKElementGroup> source_group;  // recorded only

  ZKCopyNodeSelection() = default;
  ZKCopyNodeSelection(const ZKCopyNodeSelection& src);
  ~ZKCopyNodeSelection() override = default;
  ZKCopyNodeSelection& operator=(const ZKCopyNodeSelection& src);
  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  int read() override;
  void check() override;
  int generate_elements(ZKFEModel* model) override;
  // Copy number `copy` with the map M (made at copy 1) and the ones after it.
  int generate_elements(ZKFEModel* model, int copy, RM& M);
  int draw_macro_element() { return 1; }

 private:
  mutable int32_t scratch = 0;
};
