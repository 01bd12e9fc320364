// ZKElementBodyLoad: a load per unit volume acting through the elements it covers; one
// component per dof bit ("X", "Y", "Z", "ROT_X", "ROT_Y", "ROT_Z", then further dofs),
// scaled by the spatial coefficient of the element load base. The macro-node form gives
// the values at macro nodes of the generator (named lists MNODE_IDS and MNODE_LOADS),
// sampled at MNODE_DIM1 x MNODE_DIM2 x MNODE_DIM3 sub-points per cell.
//
//   LOAD BODY <element-load keywords> [VALUE] X x Y y Z z ROT_X a ROT_Y b ROT_Z c DOF i v
//        MNODE_IDS "ids" MNODE_LOADS "loads" MNODE_DOFS_MASK m MNODE_MAX_DISTANCE d
//        MNODE_DIM1 n1 MNODE_DIM2 n2 MNODE_DIM3 n3
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ZKLoad/ZKElementLoad.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKElementType;
template <class TYPE, class ARG_TYPE>
class SIdM;

inline constexpr const char* ZK_BODY_LOAD_KEYWORDS[] = {
    "VALUE", "X", "Y", "Z", "ROT_X", "ROT_Y", "ROT_Z", "DOF", "MNODE_IDS", "MNODE_LOADS", "MNODE_DOFS_MASK",
    "MNODE_MAX_DISTANCE", "MNODE_DIM1", "MNODE_DIM2", "MNODE_DIM3"};

// Tolerances under which two element-load copies count as equal.
inline constexpr double ZK_ELEM_LOAD_ABS_TOL = 2.2250738585072014e-303;
inline constexpr double ZK_ELEM_LOAD_REL_TOL = 2.220446049250313e-13;

// Grows v to at least n entries, new ones 0.
void zk_grow_zeroed(AB_UM<double, double>& v, int n);
// The macro nodes of the model's generator, which the loads given at macro nodes name: the
// generator's macro-node id map (323 when the model has no generator), and the corners of
// one cell of a load's macro-node list: the count ids from the 1-based first, their
// internal positions remembered in internal, their coordinates into corners (3 each); 0
// when one of them is not a macro node. The generator's library is not linked here: both
// go through its hook table.
SIdM<int, int>& zk_macro_nodes_map(ZKFEModel* model);
int zk_macro_cell_corners(ZKFEModel* model, SIdM<int, int>& map, AB_UM<int, int>& ids, AB_UM<int, int>& internal,
                          int first, int count, double* corners);

class ZKElementBodyLoad : public ZKElementLoad {
  ZK_DECLARE_OBJECT(ZKElementBodyLoad, ZKElementLoad)

 public:
  AB_UM<double, double> components;  // 1-based, in dof-bit order
  int32_t mnode_dim1 = 1, mnode_dim2 = 1, mnode_dim3 = 1;
  CString mnode_ids;
  CString mnode_loads;
  uint32_t mnode_dofs_mask = 0;
  double mnode_max_distance = 0.0;
  double mnode_coeff = 1.0;
  // Search hints of the named objects; copied, never archived.
  int32_t ids_position = -1, loads_position = -1, internal_position = -1, map_position = -1;

  // As many zero components as the current model has coordinates; 401 without a model.
  ZKElementBodyLoad();
  ZKElementBodyLoad(const ZKElementBodyLoad& src) = default;
  ~ZKElementBodyLoad() override = default;
  ZKElementBodyLoad& operator=(const ZKElementBodyLoad& src) = default;

  void Serialize(CArchive& ar) override;
  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 16 + 6 + components.GetSize(); }
  int read() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;

  void body_load_suffix(std::string& suffix) const;
  int has_same_suffices(const ZKElementBodyLoad& other) const;
  int has_same_suffices_and_elem_coeffs(const ZKElementBodyLoad& other) const;

  // The macro-node form of the load into the element vectors (one block per element node);
  // 1 when a sub-point was applied by this call.
  int add_element_mnode_body_load_to_rhs_bcs(ZKElementType* type, ZKElement* element, RCV& local_vector,
                                             RCV& global_vector, double factor, int, int);
  // Position of a sub-point of a cell of c = 2^t corners (corner coordinates 3 x c,
  // column-major: corners[3 * i + k]); w: the last corner's shape value.
  int calculate_subpoint_data_1(int first, int t, int c, double xi, double eta, double zeta, double& x, double& y,
                                double& z, double& w, const double* corners) const;
  // The m load values of a sub-point times the measure of its share of the cell.
  int calculate_subpoint_data_2(int first, const AB_UM<double, double>& loads, int t, int c, double xi, double eta,
                                double zeta, AB_UM<double, double>& values, const double* corners) const;
  // The shares' half-widths come from these counts (reordered, up to three).
  static void reorder_dims(int32_t& d1, int32_t& d2, int32_t& d3);

  // The sub-points of the load's macro-node cells that lie in the element, each at most
  // once per step (the step heap keeps the applied ones under map_prefix and the names):
  // visit(coeffs, values, x, y, z) gets the element's interpolation coefficients at the
  // sub-point and its load values. The counts are reordered first; owner names the load
  // in 356. 1 when a sub-point was visited.
  typedef std::function<void(const RCV& coeffs, const AB_UM<double, double>& values, double x, double y, double z)>
      SubpointVisit;
  int visit_mnode_subpoints(ZKElementType* type, ZKElement* element, const char* map_prefix, const ZKLoad& owner,
                            const SubpointVisit& visit);
};
