// ZKOverlayElementSelection: duplicates the elements of a named element list (or of a
// whole source group) into the macro-element's group on the same nodes, with new ids
// (or, from another group with KEEP_ELEM_IDS, the same ids). ACCOMPLISH n TIMES
// duplicates the previous duplicates again; the duplicates go to ELEMPROP, ELEMPROP$1, ...
#pragma once

#include <cstdint>

#include "ZKMacroElement/ZKMacroElement.h"

class ZKOverlayElementSelection : public ZKMacroElement {
  ZK_DECLARE_OBJECT(ZKOverlayElementSelection, ZKMacroElement)

 public:
  CString source_elemprop;
  int32_t copy_count = 1;
  SId<int, int, ZKElementGroup> source_group;
  int32_t keep_elem_ids = 0;

  ZKOverlayElementSelection() = default;
  ZKOverlayElementSelection(const ZKOverlayElementSelection& src);
  ~ZKOverlayElementSelection() override = default;
  ZKOverlayElementSelection& operator=(const ZKOverlayElementSelection& src);
  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return ZKMacroElement::number_of_items() + 4; }

  int read() override;
  void check() override { ZKMacroElement::check(); }
  int generate_elements(ZKFEModel* model) override;
  // Overlay number `depth` from n source entries (0: all) and the ones after it.
  int generate_elements(ZKFEModel* model, int depth, int n);
  int draw_macro_element() { return 1; }

 private:
  mutable int32_t scratch = 0;
};
