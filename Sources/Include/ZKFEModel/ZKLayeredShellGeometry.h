// ZKLayeredShellGeometry: section of layered and degenerated shells: solid layers that
// fill the depth (isoparametric, -1 bottom to 1 top, thicknesses adding up to 2) and
// reinforcement layers with material, smeared thickness, position and bar diameter; how
// the depth direction is found, an optional user direction v1, a reference thickness,
// shear reduction flags, the thickness as an expression and interface nodes. Input
// (GEOMETRY ... TYPE "LayeredShell"), items in any order up to the first other word:
//
//   SOLID LAYER k MATERIAL m THICKNESS t [SAME_AS j]
//   REINFORCEMENT LAYER k MATERIAL m THICKNESS t POSITION p DIAMETER d [IGNORE_REF_THICKNESS]
//   DETECT_DEPTH | SET_DEPTH_T|R|S | SET_DEPTH_REVERSED_T|R|S  DETECT_VECTOR a b c
//   DETECT_DEPTH_IDS tail head  DETECT_DEPTH_X_EQN "ex" (and Y, Z)  TOP_NODES_SELECTION "name"
//   REF_V1_IDS tail head  REF_V1_VECTOR a b c  REF_V1_X_EQN "ex" (and Y, Z)  REF_THICK t
//   INTERFACE "name"  REDUCE_TAU_XY  REDUCE_TAU_XZ_YZ  FULL_TAU  THICKNESS_EQN "t"  REVERSE_DEPTH
//
// Invariants: the two solid arrays have one length, the five reinforcement arrays another.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"

class ZKMaterial;

inline constexpr const char* ZK_LAYERED_SHELL_GEOMETRY_KEYWORDS[] = {
    "SOLID",          "REINFORCEMENT",       "LAYER",           "MATERIAL",          "THICKNESS",
    "POSITION",       "DIAMETER",            "IGNORE_REF_THICKNESS", "SAME_AS",      "REVERSE_DEPTH",
    "DETECT_DEPTH",   "SET_DEPTH_T",         "SET_DEPTH_R",     "SET_DEPTH_S",       "SET_DEPTH_REVERSED_T",
    "SET_DEPTH_REVERSED_R", "SET_DEPTH_REVERSED_S", "DETECT_VECTOR", "DETECT_DEPTH_IDS", "DETECT_DEPTH_X_EQN",
    "DETECT_DEPTH_Y_EQN", "DETECT_DEPTH_Z_EQN", "REF_V1_IDS",     "REF_V1_VECTOR",     "REF_V1_X_EQN",
    "REF_V1_Y_EQN",   "REF_V1_Z_EQN",        "REF_THICK",       "INTERFACE",         "REDUCE_TAU_XY",
    "REDUCE_TAU_XZ_YZ", "FULL_TAU",          "THICKNESS_EQN",   "TOP_NODES_SELECTION"};

// Option bit of a reinforcement layer: it ignores the reference thickness.
enum : unsigned { ZK_LAYER_IGNORE_REF_THICKNESS = 1 };

class ZKLayeredShellGeometry : public ZKGeometry {
  ZK_DECLARE_OBJECT(ZKLayeredShellGeometry, ZKGeometry)

 public:
  typedef AO_UM<SId<int, int, ZKMaterial>, SId<int, int, ZKMaterial>&> MaterialIds;
  typedef AB_UM<double, double> Reals;

  MaterialIds solid_materials;
  Reals solid_thicknesses;
  MaterialIds rfc_materials;
  Reals rfc_thicknesses;
  Reals rfc_positions;
  Reals rfc_diameters;
  int32_t reverse_depth = 0;
  // 1 detected, -1 .. -3 the element's t, r, s axis, -4 .. -6 reversed; 0 none.
  int32_t depth_detection = 0;
  CString top_nodes_selection;
  int32_t top_nodes_sorted_step = -1;  // step at which the top-node list was last sorted
  SId<int, int, ZKNode> depth_head_node;
  SId<int, int, ZKNode> depth_tail_node;
  Reals depth_vector;
  CString depth_x_eqn, depth_y_eqn, depth_z_eqn;
  SId<int, int, ZKNode> ref_head_node;
  SId<int, int, ZKNode> ref_tail_node;
  Reals ref_vector;
  CString ref_x_eqn, ref_y_eqn, ref_z_eqn;
  CString thickness_eqn;
  double ref_thickness = 0.0;  // real thickness the reinforcement layers were given for
  CString interface_nodes;
  int32_t reduce_tau_xy = 0;
  int32_t reduce_tau_xz_yz = 0;
  AB_UM<unsigned, unsigned> rfc_options;

  ZKLayeredShellGeometry();
  ZKLayeredShellGeometry(const ZKLayeredShellGeometry& src);
  ~ZKLayeredShellGeometry() override;
  ZKLayeredShellGeometry& operator=(const ZKLayeredShellGeometry& src);

  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void read() override;
  UserRefV1 use_user_ref_v1(int& head_node, int& tail_node, AB_UM<double, double>*& vector, CString*& x_eqn,
                            CString*& y_eqn, CString*& z_eqn) override;
  UserDetectDepth use_user_detect_depth(int& head_node, int& tail_node, AB_UM<double, double>*& vector,
                                        CString*& x_eqn, CString*& y_eqn, CString*& z_eqn) override;

  int number_of_solid_layers() const { return solid_thicknesses.GetSize(); }
  int number_of_rfc_layers() const { return rfc_thicknesses.GetSize(); }
  // Centre and thickness in the depth coordinate of layer k (solid layers first, then the
  // reinforcement layers); x is the element's real thickness at the point (0: none).
  void get_layer_thick_and_pos(double x, int k, double& pos, double& thick) const;
  // The depth direction for the element (1 nodes, 2 vector, 3 expressions, 4 from the
  // top-node list, which sets depth_detection to the face code; 0 none, v empty).
  UserDetectDepth get_detect_depth_vector(ZKFEModel* model, ZKElement* element, AB_UM<double, double>& v);
  using ZKGeometry::reduction_factor;
  // Corrosion factor of reinforcement layer j at the point with the shape values N.
  double reduction_factor(int layer, ZKElement* element, const RCV* shape_values) const;
};
