// ZKIsoMacroElement: a bar, quadrilateral or hexahedron given by the principal nodes of
// one isoparametric element (corners always, mid-side nodes where the decoration marks
// them), filled with a structured mesh of linear or quadratic bars, quadrilaterals or
// hexahedra of its element group. Divisions per local direction come from DIVISION and
// the ratios DR, or from the default sizes for the time of one generation.
#pragma once

#include <cstdint>
#include <functional>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKMacroElement/ZKMacroElement.h"

class ZKIsoMacroElement : public ZKMacroElement {
  ZK_DECLARE_OBJECT(ZKIsoMacroElement, ZKMacroElement)

 public:
  enum ElemDirOrder {
    ORDER_RS = 1, ORDER_SR, ORDER_RST, ORDER_RTS, ORDER_SRT, ORDER_STR, ORDER_TRS, ORDER_TSR, ORDER_R
  };

  AB_UM<int, int> divisions;  // per direction r, s, t (1-based)
  AO_UM<AB_UM<double, double>, AB_UM<double, double>&> division_ratios;
  int32_t quadratic = 0;
  AB_UM<double, double> default_sizes;  // below 1e-10: not given

  ZKIsoMacroElement();
  ZKIsoMacroElement(const ZKIsoMacroElement& src);
  ~ZKIsoMacroElement() override = default;
  ZKIsoMacroElement& operator=(const ZKIsoMacroElement& src);
  void Serialize(CArchive& ar) override;

  // Output items after the four of the base: the order flag, the divisions, the default
  // sizes and the ratios of each direction.
  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  int read() override;
  void check() override;
  int generate_elements(ZKFEModel* model) override;

  virtual int try_apply_dxyz(ZKFEModel* model);
  virtual int try_apply_dxyz_bar(ZKFEModel* model);
  virtual int try_apply_dxyz_quad(ZKFEModel* model);
  virtual int try_apply_dxyz_brick(ZKFEModel* model);

  // The local number (1-based) of grid point (i, j, k); 0 for an order outside 1 to 9.
  int get_elem_node_id(int i, int j, int k, int order, int serendipity);
  // The division coordinates of direction d, from +1 down to -1 (with mid-points when
  // quadratic); empty when the ratios give no usable sizes.
  void division_coordinates(int d, AB_UM<double, double>& c);

 protected:
  // Where a grid point at local coordinates (r, s, t) lies: xyz receives x, y and z.
  using NodePlacer = std::function<void(const double* local, double* xyz)>;
  // The generation run; without a placer the nodes lie where the shape functions of the
  // principal nodes put them. corners, when given, holds the list position of each corner
  // (in the order of the corner table) whose NODEPROP name the corner carries.
  int generate_grid(ZKFEModel* model, const NodePlacer* place, const int* corners = nullptr);
};

// Creates (or redefines) model node `ref` at (x, y, z): its internal index.
int zk_macro_output_node(ZKFEModel& model, int ref, double x, double y, double z);
// Creates element `ref` of the element group at internal index `group` with the given
// node user ids: its position in the group's element array.
int zk_macro_output_element(ZKFEModel& model, int group, int ref, const int* nodes, int n);
