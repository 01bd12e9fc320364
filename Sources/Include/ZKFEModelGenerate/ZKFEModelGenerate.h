// ZKFEModelGenerate: the generator object of a finite-element model. It holds what the
// input builds above single nodes and elements (macro nodes, macro-elements, selection
// definitions, the mesher expansion settings, the linearization policy) and runs the
// last command loop of the input language. The model creates it by class name (or the
// class its get_generator_name names, ZKStructuresGenerate for the structural model)
// and reaches it through zk_fe_model_generator_hooks(), which this library fills when
// it loads.
//
// A derived generator (ZKStructuresGenerate) runs its own loop first and hands the
// words it does not know to ZKFEModelGenerate::process_zelto_format(). Its per-step
// hook override reads the two step arrays and calls the base hook with them:
//
//   int ZKStructuresGenerate::execute_model_load_step(ZKStep* step, int n, ...) {
//     va_list a; va_start(a, n);
//     auto* cases = va_arg(a, ZKStepLoadCases*);
//     auto* coeffs = va_arg(a, ZKStepCoefficients*);
//     va_end(a);
//     ... its own work ...
//     return ZKFEModelGenerate::execute_model_load_step(step, 2, cases, coeffs);
//   }
#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFEModelGenerate/ZKMacroNode.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKMacroElement/ZKMacroElement.h"
#include "ZKSelection/ZKSelection.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKLoadCase;
class ZKNode;
class ZKStep;

// The two step arrays the per-step hook receives.
typedef AO<SId<int, int, ZKLoadCase>> ZKStepLoadCases;
typedef AB_UM<double, double> ZKStepCoefficients;

// The 17 commands of the generator's loop, in index order.
inline constexpr const char* ZK_FE_MODEL_GENERATE_COMMANDS[] = {
    "ZKFEMODEL_GENERATE", "MACRO_JOINT",          "MACRO_ELEMENT",
    "VMESH_GENERATE",     "VMESH_EXPAND_SELECTIONS", "POSTPROCESS",
    "SELECTION",          "SELECTION_REAL",       "MACRO_DELETE",
    "FIX_ELEMS_DISTORTION", "VMESH_FIT_NURBS",    "UPDATE_ELEMENT_CONSTRUCT_TIME",
    "TRANSFORM_COORDS",   "REMOVE_NLIN_NODES_POLICY", "VMESH_DESTROY_MODEL",
    "VMESH_LINEARIZE_ELEMENT", ";"};
inline constexpr int ZK_NUM_FE_MODEL_GENERATE_COMMANDS = 17;

// The sub-keywords of VMESH_EXPAND_SELECTIONS, in index order (9-27 set the name formats).
inline constexpr const char* ZK_VMESH_EXPAND_KEYWORDS[] = {
    "ALL", "CURVE", "PATCH", "INTERFACE", "SURFACE", "SHELL", "REGION", "EXPAND_SUFFIX", "GROUP_SUFFIX",
    "DEF_VERTEX_FMT_FOR_NODES", "DEF_MNODE_FMT_FOR_NODES", "DEF_CURVE_FMT_FOR_NODES", "DEF_PATCH_FMT_FOR_NODES",
    "DEF_INTERFACE_FMT_FOR_NODES", "DEF_SURFACE_FMT_FOR_NODES", "DEF_SHELL_FOR_NODES", "DEF_REGION_FMT_FOR_NODES",
    "DEF_MELEMENT_FMT_FOR_NODES", "DEF_BAR_REINFORCEMENT_FMT_FOR_NODES",
    "DEF_BAR_REINFORCEMENT_FMT_FOR_PRINCIPAL_NODES", "DEF_CURVE_FMT_FOR_ELEMENTS", "DEF_PATCH_FMT_FOR_ELEMENTS",
    "DEF_INTERFACE_FMT_FOR_ELEMENTS", "DEF_SURFACE_FMT_FOR_ELEMENTS", "DEF_SHELL_FOR_ELEMENTS",
    "DEF_REGION_FMT_FOR_ELEMENTS", "DEF_MELEMENT_FMT_FOR_ELEMENTS", "DEF_BAR_REINFORCEMENT_FMT_FOR_ELEMENTS",
    "PROP_GENERATION"};
inline constexpr int ZK_NUM_VMESH_EXPAND_KEYWORDS = 29;
inline constexpr int ZK_NUM_NAME_FORMATS = 19;

// Positions of the name formats (in the order of the sub-keywords above).
enum ZKNameFormat {
  FMT_VERTEX_NODES = 0, FMT_MNODE_NODES, FMT_CURVE_NODES, FMT_PATCH_NODES, FMT_INTERFACE_NODES,
  FMT_SURFACE_NODES, FMT_SHELL_NODES, FMT_REGION_NODES, FMT_MELEMENT_NODES, FMT_BAR_REINF_NODES,
  FMT_BAR_REINF_PRINCIPAL_NODES, FMT_CURVE_ELEMENTS, FMT_PATCH_ELEMENTS, FMT_INTERFACE_ELEMENTS,
  FMT_SURFACE_ELEMENTS, FMT_SHELL_ELEMENTS, FMT_REGION_ELEMENTS, FMT_MELEMENT_ELEMENTS, FMT_BAR_REINF_ELEMENTS
};

// The words of REMOVE_NLIN_NODES_POLICY (policy 0-3) and PROP_GENERATION (mode 0-2).
inline constexpr const char* ZK_NLIN_NODES_POLICY_KEYWORDS[] = {
    "SKIP_REMOVE_NLIN_NODES", "ONLY_DISCONNECT_NLIN_NODES", "DISCONNECT_NLIN_NODES_AND_FIX_THEM",
    "DISCONNECT_NLIN_NODES_AND_ERASE_THEM"};
inline constexpr const char* ZK_PROP_GENERATION_KEYWORDS[] = {"NONE", "SEMIAUTOMATIC", "AUTOMATIC"};

// The ids of the macro objects' output attributes, in the order the generator keeps them.
enum ZKMacroDataAttr {
  MACRO_ATTR_NODAL_COORDINATES = 0, MACRO_ATTR_ELEMENT_INCIDENCES, MACRO_ATTR_ELEMENT_GENERATED_NODES,
  MACRO_ATTR_ELEMENT_GENERATED_ELEMENTS, MACRO_ATTR_ELEMENT_DATA, MACRO_ATTR_ELEMENT_PROPERTIES
};

class ZKFEModelGenerate : public ZKObject {
  ZK_DECLARE_OBJECT(ZKFEModelGenerate, ZKObject)

 public:
  ZKFEModelGenerate();
  ZKFEModelGenerate(const ZKFEModelGenerate& src);
  ~ZKFEModelGenerate() override;
  ZKFEModelGenerate& operator=(const ZKFEModelGenerate& src);
  void Serialize(CArchive& ar) override;

  // ---- slots after those of ZKObject ----
  virtual ZKObject* get_macro_nodes_ptr() { return &macro_nodes; }
  virtual SIdM<int, int>* get_macro_nodes_smart_ids_map_ptr() { return &macro_nodes_smart_ids_map; }
  virtual void macro_nodes_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_macro_elements_ptr() { return &macro_elements; }
  virtual SIdM<int, int>* get_macro_elements_smart_ids_map_ptr() { return &macro_elements_smart_ids_map; }
  virtual void macro_elements_smart_id_extra_data_setup_ptr(int) {}
  virtual void set_ids_mapping() {}
  // The command loop on zkinp: the number of commands executed (0: the first word was not
  // one of them).
  virtual int process_zelto_format();
  // Before every load step and eigenvalue analysis: n is 2, followed by the step's
  // AO<SId<int,int,ZKLoadCase>>* load cases and AB_UM<double,double>* coefficients.
  // Returns 0.
  virtual int execute_model_load_step(ZKStep* step, int n, ...);
  virtual int set_data_attr_locations();
  virtual void check();
  // SELECTION and SELECTION_REAL after their keyword.
  virtual void read_list();
  virtual void read_list_real();
  // Makes quadratic elements linear under the policy (0 does nothing): 1 when cut-off
  // nodes were recorded (policies 2 and 3).
  virtual int linearize_element_incidences(int policy);
  // Repairs twisted quadrilateral and hexahedral elements: all of them without a node
  // map, else those holding a node of the map (a ZKIdsObjectMap of node smart ids, which
  // is emptied); any other object does nothing.
  virtual void fix_distorted_element_shape(ZKObject* node_map);

  // ---- fields, in the order of the generator's data ----
  static int32_t vmesh_total_use_counter;  // sum of the mesher use counts of living generators

  int32_t vmesh_use_count = 0;
  CString expand_suffix;
  CString group_suffix;
  CString name_formats[ZK_NUM_NAME_FORMATS];
  int32_t prop_generation = 0;  // 0 NONE, 1 SEMIAUTOMATIC, 2 AUTOMATIC
  AO<SId<int, int, ZKNode>> macro_nodes_model_nodes;
  SIdM<int, int> macro_nodes_smart_ids_map;
  AO_UM<ZKMacroNode, ZKMacroNode&> macro_nodes;
  SIdM<int, int> macro_elements_smart_ids_map;
  AOp_UM<Op_UM<ZKMacroElement*>> macro_elements;
  AO_UM<ZKSelection, ZKSelection&> selections;
  int32_t data_attr_ids[6] = {-1, -1, -1, -1, -1, -1};
  SId<int, int, ZKLoadCase> linearization_load_case;
  int32_t linearization_policy = 0;

  static const char* const default_name_formats[ZK_NUM_NAME_FORMATS];

  // Numbering bases of generated meshes (GROUP ... COUNTER): the node counter and the
  // element counter of each element group by its user id. Not archived.
  int32_t node_counter = 0;
  std::map<int, int> element_counters;

  // MACRO_JOINT, its COORDINATES list, MACRO_DELETE and MACRO_ELEMENT after their keyword.
  void read_macro_joint();
  void read_macro_coordinates();
  virtual void read_macro_delete();
  void read_macro_element();
  // The services for other libraries by code (macro nodes and macro-elements, their
  // counts and ids); n is the number of arguments that follow. Results go through
  // pointer arguments; code 12 returns its macro-element. Unknown codes return null.
  virtual void* execute_generator_service(int code, int n, ...);
  // VMESH_FIT_NURBS after its keyword: 1 when the fit improved the curve or surface.
  int fit_NURBS();
  // TRANSFORM_COORDS after its keyword; the Python function of one coordinate, called with
  // the old coordinates (527 on a Python failure).
  void read_transform_coords();
  static double python_coordinate_function(const char* module, const char* function, const RCV& coords);

  // ---- measures (no state; patched forms move every vertex by half the tolerance away
  // from the centroid, mode != 0, or towards it, mode 0) ----
  static double surface_area(const RCV& p1, const RCV& p2, const RCV& p3);
  static double surface_area(const RCV& p1, const RCV& p2, const RCV& p3, const RCV& p4);
  static double surface_area(int dim, const AB_UM<int, int>& nodes, int n, ZKObject* node_array);
  static double patched_surface_area(int mode, const RCV& p1, const RCV& p2, const RCV& p3, double tol);
  static double patched_surface_area(int mode, const RCV& p1, const RCV& p2, const RCV& p3, const RCV& p4,
                                     double tol);
  static double patched_surface_area(int mode, int dim, const AB_UM<int, int>& nodes, int n,
                                     ZKObject* node_array, double tol);
  static double solid_volume(const AB_UM<int, int>& nodes, ZKObject* node_array);
  static double composed_solid_volume(AB_UM<int, int>& nodes, ZKObject* node_array, int fifth);
  virtual double virtual_linked_surface_area(const RCV& p1, const RCV& p2, const RCV& p3, const RCV& p4) {
    return surface_area(p1, p2, p3, p4);
  }
  virtual double virtual_linked_surface_area(const RCV& p1, const RCV& p2, const RCV& p3) {
    return surface_area(p1, p2, p3);
  }
  virtual double virtual_linked_surface_area(int dim, const AB_UM<int, int>& nodes, int n, ZKObject* node_array) {
    return surface_area(dim, nodes, n, node_array);
  }

  // ---- intersections: 1 when the figures meet within the tolerance t, else 0 ----
  static int line_3_nodes_triangular_plane_intersection_3D(const RCV& p1, const RCV& p2, const RCV& p3,
                                                           const RCV& a, const RCV& b, RCV& x, RCV& l, double t);
  static int line_4_nodes_quad_plane_intersection_3D(const RCV& p1, const RCV& p2, const RCV& p3, const RCV& p4,
                                                     const RCV& a, const RCV& b, RCV& x, RCV* n, double t);
  static int line_plane_intersection_3D(unsigned shape, const RCV& a, const RCV& b, RCV& x, RCV* n, double t,
                                        int count, ...);
  static int curve_3_nodes_triangular_plane_intersection_3D(const RCV& t1, const RCV& t2, const RCV& t3,
                                                            const RCV& c1, const RCV& c2, const RCV& c3, RCV& x,
                                                            RCV* tri_weights, RCV* curve_weights, double t);
  static int curve_4_nodes_quad_plane_intersection_3D(const RCV& q1, const RCV& q2, const RCV& q3, const RCV& q4,
                                                      const RCV& c1, const RCV& c2, const RCV& c3, RCV& x,
                                                      RCV* quad_weights, RCV* curve_weights, double t);
  static int line_line_intersection_2D(const RCV& a1, const RCV& a2, const RCV& b1, const RCV& b2, double& x,
                                       double& y, double& s1, double& s2, double t);
  static int curve_line_intersection_2D(const RCV& c1, const RCV& c2, const RCV& c3, const RCV& a, const RCV& b,
                                        double& x, double& y, double& w1, double& w2, double& w3, double t);
  // Registers the macro objects' output attributes that are still missing.
  void register_macro_data_attrs();

 protected:
  // The step-hook work on the step's two arrays (either may be null).
  int run_model_load_step(ZKStep* step, ZKStepLoadCases* cases, ZKStepCoefficients* coeffs);
  void read_vmesh_expand_selections();
  void copy_fields(const ZKFEModelGenerate& src);
};
