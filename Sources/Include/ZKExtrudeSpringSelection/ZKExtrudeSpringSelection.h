// ZKExtrudeSpringSelection: springs on a boundary of existing elements. The boundary is
// a named node list B over the elements of a named element list; by the node count of
// the macro-element group's type the springs have one node (at each node of B), two
// (along the boundary edges, once per edge) or three (on the boundary faces, a
// quadrilateral face split in two triangles with alternating diagonals). The springs
// connect coincident copies of the boundary nodes, listed in ELEMPROP_B<- so that later
// input can tie or support them.
#pragma once

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKMacroElement/ZKMacroElement.h"

class ZKExtrudeSpringSelection : public ZKMacroElement {
  ZK_DECLARE_OBJECT(ZKExtrudeSpringSelection, ZKMacroElement)

 public:
  CString source_groupprop;
  CString source_elemprop;
  AO_UM<CString, CString&> source_nodeprops;
  SId<int, int, ZKElementGroup> source_group;

  ZKExtrudeSpringSelection() = default;
  ZKExtrudeSpringSelection(const ZKExtrudeSpringSelection& src);
  ~ZKExtrudeSpringSelection() override = default;
  ZKExtrudeSpringSelection& operator=(const ZKExtrudeSpringSelection& src);
  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 4 + source_nodeprops.GetSize() + 3; }

  int read() override;
  void check() override;
  int generate_elements(ZKFEModel* model) override;
  int draw_macro_element() { return 1; }

 private:
  mutable int32_t scratch = 0;
};
