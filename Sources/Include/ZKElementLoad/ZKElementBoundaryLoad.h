// ZKElementBoundaryLoad: a load per unit of boundary on the element edges or faces that
// lie on a named node list. A load read after an equal one of its load case may merge
// into it (MERGE, MERGE_ADVANCED, MERGE_STRING): its nodes join the earlier load's private
// list "<NODES>&$BOUNDLMERGED$&" and read answers 0. The REF_V1 keywords give a reference
// vector that orients the load's local directions on an element.
//
//   LOAD BOUNDARY <element-load keywords> [VALUE] X x Y y Z z ROT_X.. DOF i v NODES "list"
//        EDGE|LINE|SURFACE|EDGE_NO_DUPLICATES|LINE_NO_DUPLICATES MERGE|MERGE_ADVANCED
//        MERGE_STRING "text" NO_ELEM_OUTPUT MULTIPLE NO|YES MNODE_IDS "ids" MNODE_LOADS "l"
//        MNODE_DOFS_MASK m MNODE_MAX_DISTANCE d MNODE_DIM1 n MNODE_DIM2 n REF_V1_IDS a b
//        REF_V1_VECTOR vx vy [vz] REF_V1_X_EQN "e" ... PROJECTION px py [pz] COMPATIBLE_3D
#pragma once

class ZKElementType;
class ZKGlobalVector;

#include <cstdint>
#include <string>

#include "ZKFEModel/ZKNode.h"
#include "ZKLoad/ZKElementLoad.h"

class ZKFEModel;

inline constexpr const char* ZK_BOUNDARY_LOAD_KEYWORDS[] = {
    "VALUE",          "X",
    "Y",              "Z",
    "ROT_X",          "ROT_Y",
    "ROT_Z",          "NODES",
    "EDGE",           "LINE",
    "SURFACE",        "DOF",
    "MERGE",          "MERGE_ADVANCED",
    "NO_ELEM_OUTPUT", "EDGE_NO_DUPLICATES",
    "LINE_NO_DUPLICATES", "MERGE_STRING",
    "MULTIPLE",       "MNODE_IDS",
    "MNODE_LOADS",    "MNODE_DOFS_MASK",
    "MNODE_MAX_DISTANCE", "MNODE_DIM1",
    "MNODE_DIM2",     "REF_V1_IDS",
    "REF_V3_IDS",     "REF_V1_VECTOR",
    "REF_V3_VECTOR",  "REF_V1_X_EQN",
    "REF_V1_Y_EQN",   "REF_V1_Z_EQN",
    "REF_V3_X_EQN",   "REF_V3_Y_EQN",
    "REF_V3_Z_EQN",   "PROJECTION",
    "COMPATIBLE_3D"};

inline constexpr const char* ZK_BOUNDARY_MERGED_MARKER = "&$BOUNDLMERGED$&";

class ZKElementBoundaryLoad : public ZKElementLoad {
  ZK_DECLARE_OBJECT(ZKElementBoundaryLoad, ZKElementLoad)

 public:
  AB_UM<double, double> components;  // per unit of boundary, 1-based by dof
  CString nodes_name;
  uint32_t boundary_node_key = 0;  // per-element copies: bit j = element node j on the boundary
  int32_t boundary_type = 0;       // 1 edge, 2 surface
  int32_t no_duplicates = 0;
  CString merge_string;
  int32_t multiple = 0;
  CString mnode_ids, mnode_loads;
  uint32_t mnode_dofs_mask = 0;
  double mnode_max_distance = 0.0;
  double mnode_coeff = 1.0;
  int32_t mnode_dim1 = 1, mnode_dim2 = 1;
  int32_t ids_position = -1, loads_position = -1, internal_position = -1, map_position = -1;  // not archived
  SId<int, int, ZKNode> head_node, tail_node;
  AB_UM<double, double> ref_vector;
  CString ref_v1_x_eqn, ref_v1_y_eqn, ref_v1_z_eqn;
  AB_UM<double, double> projection;

  ZKElementBoundaryLoad();
  ZKElementBoundaryLoad(const ZKElementBoundaryLoad& src) = default;
  ~ZKElementBoundaryLoad() override = default;
  ZKElementBoundaryLoad& operator=(const ZKElementBoundaryLoad& src) = default;
  // The element-load part only.
  ZKElementBoundaryLoad& assign_element_load(const ZKElementLoad& src) {
    ZKElementLoad::operator=(src);
    return *this;
  }

  void Serialize(CArchive& ar) override;
  CString description() const override { return ZKElementLoad::description(); }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 16 + 19 + components.GetSize() + projection.GetSize(); }
  // 0 when the load merged into an earlier load of its load case.
  int read() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;

  void boundary_load_suffix(std::string& suffix) const;
  void boundary_load_suffix(CString& suffix) const;
  void boundary_cload_suffix(std::string& suffix) const;
  void boundary_cload_suffix(CString& suffix) const;
  static int assert_boundary_load_suffix(std::string&) { return 1; }
  int has_same_suffices(const ZKElementBoundaryLoad& other, int skip_nodes) const;
  int has_same_suffices_and_elem_coeffs(const ZKElementBoundaryLoad& other, int skip_nodes, double abs_tol,
                                        double rel_tol) const;
  // Merges this load into an earlier one of its load case; result 0 when merged.
  void merge_boundary_load(ZKFEModel* model, int& result, int mode);
  // The private merged node list of name (name gets the marker), or null when a list of
  // the marked name existed already.
  static AB_UM<int, int>* build_merge_list_of_nodes(CString& name, AB_UM<int, int>* nodes, const char* marker);
  // 1 head/tail nodes, 2 a three-component vector, 3 three expressions, 0 none.
  int use_user_ref_v1(int& head, int& tail, AB_UM<double, double>& vector, CString expressions[3]) const;
  int calculate_tmp_ref_v1_vector(ZKElement* element, ZKFEModel* model, AB_UM<double, double>& v);

  // The macro-node form over cells of at most two directions into the element's dofs,
  // packed node after node, added once to the global vector given (or the model's
  // external loads); 1 when a sub-point was applied by this call.
  int add_element_mnode_boundary_load_to_rhs_bcs(ZKElementType* type, ZKElement* element, ZKGlobalVector* global,
                                                 double factor, int, int);
  // Sub-point position and load values of a cell of at most two directions, as for the
  // body load (corner coordinates 3 x c, corners[3 * i + k]).
  int calculate_subpoint_data_1(int first, int t, int c, double xi, double eta, double zeta, double& x, double& y,
                                double& z, double& w, const double* corners) const;
  int calculate_subpoint_data_2(int first, const AB_UM<double, double>& loads, int t, int c, double xi, double eta,
                                double zeta, AB_UM<double, double>& values, const double* corners) const;
};
