// ZKExtrudeElementSelection: grows layers of elements out of a boundary of existing
// elements. For every element of a named element list, the nodes that are in a named
// node list pick one of its edges (2D) or faces (3D); the edge or face is moved by the
// vector from the single source node to the single principal node and a new element
// of the macro-element's group fills the space between: a quadrilateral from an edge,
// a brick from a quadrilateral face, a wedge from a triangular face. With DIRECT_FIX
// the new elements share the base nodes, otherwise they get copies of them.
//
// Derived lists: the elements of layer 1 go to ELEMPROP (or SOURCE_ELEMPROP + "$"),
// those of later layers to ELEMPROP$1, ELEMPROP$2, ...; the base-side and top-side
// nodes of node list B to ELEMPROP_B<- and ELEMPROP_B-> (per layer, with that layer's
// element list name in front).
#pragma once

#include <cstdint>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKMacroElement/ZKMacroElement.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKExtrudeElementSelection : public ZKMacroElement {
  ZK_DECLARE_OBJECT(ZKExtrudeElementSelection, ZKMacroElement)

 public:
  CString source_elemprop;
  AO_UM<CString, CString&> source_nodeprops;
  AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&> source_nodes;  // one entry
  int32_t layer_count = 1;
  SId<int, int, ZKElementGroup> source_group;
  int32_t direct_fix = 0;

  ZKExtrudeElementSelection();
  ZKExtrudeElementSelection(const ZKExtrudeElementSelection& src);
  ~ZKExtrudeElementSelection() override = default;
  ZKExtrudeElementSelection& operator=(const ZKExtrudeElementSelection& src);
  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  int read() override;
  void check() override;
  int generate_elements(ZKFEModel* model) override;
  // One layer with the translation v; later layers follow from a temporary copy.
  int generate_elements(ZKFEModel* model, int layer, const RCV& v);
  int draw_macro_element() { return 1; }

 private:
  mutable int32_t scratch = 0;
};
