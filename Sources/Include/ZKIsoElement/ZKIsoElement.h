// ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape>: the isoparametric element type. One
// instance is one element type with its own registered name (ZKIsoQuad4_2D ...). It
// joins the kinematics of one idealisation, the element-type interface and the shape
// functions, rule and Jacobian of one element shape, and holds no element data: every
// computation works on the element passed in, with its matrices taken from the calling
// thread's scratch heap of the element group (set up by set_finite_element).
//
// Request bits acted on: 0x1 forces, 0x2 stiffness, 0x4 mass, 0x8 stiffness and mass
// kept in the thread's matrices, 0x10 the committing pass, 0x40 integration-point
// coordinates, 0x80 smoothing, 0x200 element loads; 0x20 and 0x4000 compute nothing.
//
// The computation is in ZKIsoElementImpl.h; a library instantiates and names its
// instances in one source file (ZK_ISO_ELEMENT_NAME).
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementType.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKSpaceInterpolation/ZKSpaceDerivatives.h"

// Names of the scratch objects, in member order.
inline constexpr const char* ZK_ISO_ELEMENT_SCRATCH_NAMES[29] = {
    "LocalElemStiffAtIP", "LocalElemStiff",      "LocalElemMass",  "NodalVector",    "LocalElemForcesAtIP",
    "LocalElemForces",    "ElemDispls",          "SubMatrixLL",    "SubMatrixGL",    "SubMatrixLG",
    "SubMatrixGG",        "SubVectorL",          "SubVectorG",     "epsVector",      "deps_iniVector",
    "InitDsigDeps",       "tauVector",           "ttauMatrix",     "MatStiff",       "b_lMatrix",
    "b_nlMatrix",         "MatStiff*b_lMatrix",  "MatStiff*b_nlMatrix", "ElementCoords", "CoordsTransf",
    "DofsTransf",         "DeformationGradient", "LocalElemLoad",  "ElementLoad"};

namespace zk_iso {

// Slots of the scratch positions (member order, from 0).
enum Slot {
  LOCAL_ELEM_STIFF_AT_IP,
  LOCAL_ELEM_STIFF,
  LOCAL_ELEM_MASS,
  NODAL_VECTOR,
  LOCAL_ELEM_FORCES_AT_IP,
  LOCAL_ELEM_FORCES,
  ELEM_DISPLS,
  SUB_MATRIX_LL,
  SUB_MATRIX_GL,
  SUB_MATRIX_LG,
  SUB_MATRIX_GG,
  SUB_VECTOR_L,
  SUB_VECTOR_G,
  EPS_VECTOR,
  DEPS_INI_VECTOR,
  INIT_DSIG_DEPS,
  TAU_VECTOR,
  TTAU_MATRIX,
  MAT_STIFF,
  B_L_MATRIX,
  B_NL_MATRIX,
  MAT_STIFF_B_L,
  MAT_STIFF_B_NL,
  ELEMENT_COORDS,
  COORDS_TRANSF,
  DOFS_TRANSF,
  DEFORMATION_GRADIENT,
  LOCAL_ELEM_LOAD,
  ELEMENT_LOAD,
  SLOT_COUNT
};

// Slots that hold column vectors; the others hold matrices even with one column (a
// spring's one-by-one material stiffness), as the computation reads them.
constexpr bool is_vector_slot(int s) {
  switch (s) {
    case NODAL_VECTOR: case ELEM_DISPLS: case LOCAL_ELEM_FORCES_AT_IP: case LOCAL_ELEM_FORCES:
    case SUB_VECTOR_L: case SUB_VECTOR_G: case EPS_VECTOR: case DEPS_INI_VECTOR: case TAU_VECTOR:
    case LOCAL_ELEM_LOAD: case ELEMENT_LOAD:
      return true;
    default:
      return false;
  }
}

// Archive order of the slots: 1 to 13, then "MatStiff", then 14 to 18, then 20 to 29.
inline constexpr int kArchiveOrder[SLOT_COUNT] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 18, 13,
                                                  14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

// Corner count of a shape (the category bit and smoothing use it).
constexpr int corner_count(int shape) {
  return shape == 1 ? 2 : shape == 2 || shape == 10 ? 3 : shape == 3 || shape == 5 || shape == 11 ? 4
         : shape == 12 ? 5 : shape == 6 ? 6 : shape == 4 ? 8 : 0;
}

// Number of stress and strain components of an idealisation.
constexpr int tau_dim(int ideal) {
  return ideal == PLANE_2D || ideal == PLANE_2_5D || ideal == PLANE_3D ? 3
         : ideal == AXISYMMETRIC ? 4 : ideal == BRICK ? 6 : ideal == GAP_2D ? 2 : ideal == GAP_3D ? 3 : 1;
}

// The category bit the constructor adds to the element type's flag word; -1 for a
// shape the idealisation does not accept.
constexpr int category_bit(int ideal, int shape, int nodes) {
  const bool plane = ideal == PLANE_2D || ideal == TRUSS_2D;
  const bool axisymmetric = ideal == AXISYMMETRIC || ideal == TRUSS_ASYM;
  const bool spatial = ideal == PLANE_2_5D || ideal == PLANE_3D || ideal == BRICK || ideal == TRUSS_3D;
  const bool flat = shape == 1 || shape == 2 || shape == 3 || shape == 10 || shape == 11;
  const bool solid = flat || (shape >= 4 && shape <= 6) || shape == 12;
  const bool above = nodes > corner_count(shape);
  if (plane) return flat ? (above ? 1 : 0) : -1;
  // The longitudinal truss of the meridian plane is a ring type whatever its nodes.
  if (ideal == TRUSS_ASYM) return shape == 1 ? 2 : -1;
  if (axisymmetric) return flat ? (above ? 4 : 2) : -1;
  if (spatial) return solid ? (above ? 16 : 8) : -1;
  return 0;
}

// Functions of the shape: the gaps interpolate over their mid-line or mid-surface, one
// function per node pair.
constexpr int derivative_nodes(int ideal, int nodes) { return ideal == GAP_2D || ideal == GAP_3D ? nodes / 2 : nodes; }

}  // namespace zk_iso

// Ring 1 makes the gap of the meridian plane of axisymmetric models, whose points weigh
// the ring they sweep about the axis; 0 for every other instance.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring = 0>
class ZKIsoElement : public ZKIsoIdealisation<Ideal>,
                     public ZKElementType,
                     public ZKSpaceDerivatives<Interp, Integ, (Interp::natural_dimension == 3 || Ideal == TRUSS_3D) ? 3 : 2,
                                               zk_iso::derivative_nodes(Ideal, Nodes)> {
 public:
  static constexpr int dim = (Interp::natural_dimension == 3 || Ideal == TRUSS_3D) ? 3 : 2;
  static constexpr int S = zk_iso::tau_dim(Ideal);
  static constexpr int coords = dim;
  // The trusses: a 2 x 2 stress matrix per translation count and a 1 x 1 stretch.
  static constexpr bool truss = ZKIsoIdealisation<Ideal>::is_truss;
  // The plane elements placed in space compute in their frame (3 x 3) and turn their
  // results into the nodes' dofs; the 3D plane's normal w has its own gradients.
  static constexpr bool in_space = Ideal == PLANE_2_5D || Ideal == PLANE_3D;
  static constexpr int frame = in_space ? 3 : coords;
  // The axisymmetric types add the hoop term u / r to the gradients and the hoop stretch.
  static constexpr int gradients = truss                   ? ZKIsoIdealisation<Ideal>::dofs
                                   : Ideal == PLANE_3D     ? 6
                                   : Ideal == AXISYMMETRIC ? 5
                                                           : dim * dim;
  static constexpr int stretch = truss ? 1 : Ideal == AXISYMMETRIC ? 3 : dim;
  typedef ZKIsoIdealisation<Ideal> Idealisation;
  typedef ZKSpaceDerivatives<Interp, Integ, dim, zk_iso::derivative_nodes(Ideal, Nodes)> Derivatives;

  ZK_DECLARE_TEMPLATE_OBJECT(ZKIsoElement, ZKElementType)

 public:
  int32_t scratch_slots[zk_iso::SLOT_COUNT];  // remembered heap positions, -1 until set up

  ZKIsoElement();
  ZKIsoElement(const ZKIsoElement& src);
  ~ZKIsoElement() override = default;
  ZKIsoElement& operator=(const ZKIsoElement& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- primary slots 6 and 7 ----
  virtual void add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                    double factor, int a, int b);
  virtual double integ_point_reduction_factor(ZKElement* element, ZKGeometry* geometry, ZKObjectHeap& heap, int ip);

  // ---- element-type slots ----
  int get_element_ideal_type() override { return Ideal; }
  int get_element_local_dofs_cs() override { return 0; }
  unsigned get_decorated_type(ZKElement*) override { return Interp::get_decorated_type(); }
  void preset_finite_element(unsigned decorated_type) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  void add_element_load_to_rhs_bcs(int keep_local, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double factor, int initial_strains, int loads, int a, int b) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;
  double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double max_size) override {
    if constexpr (Ideal == TRUSS_ASYM) return ring_bar_size(element, direction, max_size);
    return ZKElementType::integ_point_size_basic(element, ip, direction, max_size);
  }
  double integ_point_max_size(ZKElement* element, int ip, double max_size) override {
    if constexpr (Ideal == TRUSS_ASYM) return ring_bar_max_size(element, max_size);
    return ZKElementType::integ_point_max_size(element, ip, max_size);
  }
  int get_local_tau_dim() override { return S; }
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& points, int flag,
                                    ZKElement* element) override;
  unsigned get_elem_space_interpolation_type() override { return Interp::interpolation_type; }
  int is_gap() override { return Ideal == GAP_2D || Ideal == GAP_3D ? 1 : 0; }

  // Dofs per node of the group's elements: local l and global g.
  void dofs_per_node(ZKObjectHeap& heap, int& l, int& g);

  // The measure across the plane at a point: the group's thickness t, or for the
  // axisymmetric types the ring 2 pi r, r interpolated from the nodes' x in X (the
  // longitudinal truss: the ring of its section t).
  static double across_plane(const RCV& h, const RM& X, double t) {
    if constexpr (Ideal == AXISYMMETRIC || Ideal == TRUSS_ASYM) {
      double r = 0.0;
      for (int k = 1; k <= X.columns() && k <= h.rows(); ++k) r += h(k) * X(1, k);
      return Ideal == TRUSS_ASYM ? 6.283185307179586 * r * t : 6.283185307179586 * r;
    } else {
      (void)h, (void)X;
      return t;
    }
  }

 private:
  template <class T>
  T& slot(ZKObjectHeap& heap, int s);
  void copy_slots(const ZKIsoElement& src);
  // After loading: the node keys and the integration points within those of the class (303
  // otherwise).
  void check_loaded_type() const;
  // The longitudinal truss's extent along a direction and its largest size, from the
  // element coordinates the thread's last computation left.
  // The thread's element coordinates (303 without), t the group's section when it has one.
  RMO* ring_bar_coords(ZKElement* element, double& t);
  double ring_bar_size(ZKElement* element, const RCV& direction, double max_size);
  double ring_bar_max_size(ZKElement* element, double max_size);
};
