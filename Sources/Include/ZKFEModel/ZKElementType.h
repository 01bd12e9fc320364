// ZKElementType: abstract base of every element formulation. Element libraries derive
// their classes from it and register them by class name; the ELEMENT TYPE command makes
// one object per definition. The object is shared by all threads of the element loop
// and is only read during element computations (tmp_ref_v1_vector excepted, which only
// the boundary-load code of the element libraries uses).
//
// Operations a derived class must provide raise assertion 303 "0" in this base.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKFixedSize.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKElement;
class ZKElementGroup;
class ZKElementLoad;
class ZKGlobalVector;
class ZKDataAttr;
class ZKLhsBC;
class ZKGeometry;
class RM;
class RCV;
class RMO;
template <class TYPE, class ARG_TYPE>
class AO_RM;

// Idealisation numbers answered by get_element_ideal_type.
enum ZKElementIdealType {
  ZK_PLANE_2D = 1,
  ZK_PLANE_2_5D = 2,
  ZK_PLANE_3D = 3,
  ZK_AXISYMMETRIC = 4,
  ZK_BRICK = 5,
  ZK_TRUSS_2D = 6,
  ZK_TRUSS_3D = 7,
  ZK_CIRCUMFERENTIAL_TRUSS_ASYM = 8,
  ZK_BEAM_3D = 9,
  ZK_GAP_2D = 10,
  ZK_GAP_3D = 11,
  ZK_LAYERED_SHELL = 12,
  ZK_BEAM_NL_3D = 13,
  ZK_CIRCUMFERENTIAL_TRUSS2_ASYM = 14,
  ZK_TRUSS_ASYM = 15,
  ZK_LAYERED_SHELL_3D = 16,
  ZK_BEAM_NL_1D = 17,
  ZK_LAYERED_SHELL_2D = 18
};

// Linearity of an element type.
enum { ZK_ELTYPE_LINEAR = 0, ZK_ELTYPE_NONLINEAR = 1, ZK_ELTYPE_SEMINONLINEAR = 2 };

class ZKElementType : public ZKObject {
  ZK_DECLARE_OBJECT(ZKElementType, ZKObject)

 public:
  ZKElementType();
  ZKElementType(const ZKElementType& src);
  ~ZKElementType() override;
  ZKElementType& operator=(const ZKElementType& src);

  void Serialize(CArchive& ar) override;

  // ---- virtual operations, in slot order ----
  virtual int get_element_ideal_type() { return 0; }
  virtual int get_element_local_dofs_cs() { return 0; }
  virtual int get_total_number_of_integ_points(const ZKElementGroup*, const ZKElement*) {
    return number_of_integ_points;
  }
  virtual int get_total_number_of_nodes() { return number_of_nodes; }
  virtual int get_number_of_nodes_for_draw() { return number_of_nodes; }
  virtual int get_number_of_artificial_nodes() { return 0; }
  virtual unsigned get_decorated_type(ZKElement*) { return 0; }
  virtual int get_number_of_points_linear_element() { return get_number_of_points_linear_element(element_shape); }
  virtual int prepare_calculation(ZKFEModel*, int) { return 0; }
  virtual void preset_finite_element(unsigned decoration_mask);
  virtual void set_finite_element(ZKElementGroup* group, unsigned request, int);
  virtual void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, unsigned request);
  virtual void add_element_load_to_rhs_bcs(int, ZKElementGroup*, ZKElement*, ZKGlobalVector*, double, int, int, int,
                                           int);
  virtual void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data);
  virtual void calculate_element_smooth_nearest_ip(int group, int element, ZKDataAttr* ip_data,
                                                   ZKDataAttr* node_data);
  virtual void calculate_box_3D_element_smooth_nodes_nearest_ip(int group, int element, ZKDataAttr* ip_data,
                                                                AO_RM<RCV, RCV&>& points, AO_RM<RCV, RCV&>& values);
  virtual int calculate_element_intergrate_smooth(int, int, ZKDataAttr*, ZKDataAttr*) { return 0; }
  virtual int calculate_thickness_at_enode(int, ZKElement*, double& t1, double& t2) {
    t1 = t2 = 0.0;
    return 0;
  }
  virtual double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double max_size);
  virtual double integ_point_size(ZKElement* element, int ip, const RCV& direction, double max_size);
  virtual double integ_point_max_size(ZKElement* element, int ip, double max_size);
  virtual void create_element_state(const ZKElementGroup* group, ZKElement* element, int flag);
  virtual int get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id);
  virtual ZKObject* get_idealisation_ptr();
  virtual int get_local_tau_dim();
  virtual void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& coords, int,
                                            ZKElement* element);
  virtual int fix_rotations(ZKObject*, ZKElementGroup*, ZKElement*, int, unsigned, RCV&, RCV&, RCV&, int, double,
                            double, double, double, int, ZKLhsBC*, ZKLhsBC*, ZKLhsBC*);
  virtual int is_spring() { return 0; }
  virtual int is_gap() { return 0; }
  virtual int is_supporting_slips() { return 0; }
  virtual void find_limits(ZKElement* element, void* nodes, void* limits);
  virtual void node_indices_for_3D(int, int, int&, int&, int&, int&) const {}
  virtual void node_indices_for_3D(int, unsigned, int, int&, int&) const {}
  virtual int map_elem_ideal_to_global(int component) {
    return map_elem_ideal_to_global(get_element_ideal_type(), component);
  }
  virtual int map_elem_global_to_ideal(int component) {
    return map_elem_global_to_ideal(get_element_ideal_type(), component);
  }
  virtual unsigned get_elem_space_interpolation_type() { return 0; }

  // ---- non-virtual members ----
  // Component maps between an idealisation's vector and the global order
  // (1 xx, 2 yy, 3 zz, 4 xy, 5 yz, 6 xz); 0 where there is none.
  static int map_elem_ideal_to_global(int ideal_type, int component);
  static int map_elem_global_to_ideal(int ideal_type, int component);
  static int get_number_of_points_linear_element(int shape);
  // Node count from which an element of the shape counts as quadratic (0: never).
  static int get_number_of_points_quadratic_element(int shape);
  // Forms for callers holding the node coordinates (one column per node).
  static double integ_point_size_basic(const RCV& direction, double max_size, double gamma_ref, double gamma_coeff,
                                       int shape, double thickness, RMO* coords);
  static double integ_point_size(const RCV& direction, double max_size, double gamma_ref, double gamma_coeff,
                                 int shape, double thickness, RMO* coords);
  static double integ_point_max_size(double max_size, double gamma_ref, double gamma_coeff, int shape,
                                     double thickness, RMO* coords);
  // Factor reducing a boundary load along its projection direction to the load per
  // projected length or area (1.0 when the load is no boundary load or has no projection).
  double calculate_boundary_load_projection_coeff(ZKElement* element, ZKElementLoad* load);
  // 1 when the element class must set up its per-group data again (see the .cpp).
  int register_fe_group_and_request(ZKElementGroup* group, unsigned request, AOp_UM<Op_UM<ZKObject*>>& heap,
                                    int reset);

  CString& get_eltype_name() { return eltype_name; }
  void store_eltype_name(CString& name) { eltype_name = name; }

  int number_of_nodes = 0;
  AB_UM<unsigned int, unsigned int> node_dofs;        // per node (1-based), global dof key
  AB_UM<unsigned int, unsigned int> node_local_dofs;  // per node (1-based), local dof key
  int number_of_integ_points = 0;
  CString eltype_name;         // TYPE text as written
  int element_flags = 0;       // bits of the element class
  int linearity = ZK_ELTYPE_NONLINEAR;
  double gamma_ref = 1.0;      // GAMMA_REF
  double gamma_coeff = 1.0;    // GAMMA_COEFF
  int element_shape = 0;       // shape number
  int processing_flags = 0;    // bits of the ELEMENT TYPE processing keywords
  // Set by an element class whose computation returns at once for a recovery request: the
  // element loop then leaves its groups out of the recovery passes. Not archived.
  bool recovers_nothing = false;
  AB_UM<double, double> tmp_ref_v1_vector;  // boundary-load scratch: never copied or archived
  int fe_signature_index = -1;              // search hint of "SetFE_Signature"

 private:
  void copy_fields(const ZKElementType& src);
};

// What the element-type base takes from the boundary loads of the structural library,
// which links this one. That library fills the entries when it loads; an entry still
// null when a load reaches it raises assertion error 303 naming what is missing.
struct ZKElementTypeServices {
  // Kind of a boundary load (1 EDGE and LINE, 2 SURFACE), 0 when the load is none.
  int (*boundary_load_kind)(const ZKElementLoad* load) = nullptr;
  // The PROJECTION vector of a boundary load (null or empty when not given).
  const AB_UM<double, double>* (*boundary_load_projection)(const ZKElementLoad* load) = nullptr;
};
ZKElementTypeServices& zk_element_type_services();

// Processing flag bits of ELEMENT TYPE.
enum : int {
  ZK_INITIAL_STRAIN_ONLY_INTO_SOLID = 0x1,
  ZK_INITIAL_STRESS_ONLY_INTO_SOLID = 0x2,
  ZK_INITIAL_STRAIN_ONLY_INTO_REINF = 0x4,
  ZK_INITIAL_STRESS_ONLY_INTO_REINF = 0x8,
  ZK_IGNORE_NEGATIVE_JACOBIAN = 0x10,
  ZK_IGNORE_ELEMENT_TYPE_EXCEPTION = 0x20
};
