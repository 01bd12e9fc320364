// ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>: the layered shells with director
// vectors. The nodes lie on the mid-surface; each carries five element dofs (u, v, w in
// the global axes, the rotations alpha about v1 and beta about v2 of its director frame)
// and hands the global system six, or five where its rotations stay in the element's
// frame. The thickness is the group geometry's THICKNESS_EQN at the nodes; the section
// is the stack of solid and reinforcement layers of the group's "LayeredShell" geometry,
// each layer point with its own material point. Integration points are numbered in-plane
// point by in-plane point, within one the solid layers from the bottom face up, then the
// reinforcement layers in input order.
//
// Instances (TYPE names): ZKIsoShellQuad4_3D ... ZKIsoShellQuad9_3D (shape 11),
// ZKIsoShellTriangle3_3D ... ZKIsoShellTriangle6_3D (shape 10); which node positions an
// instance uses is its decoration (preset_finite_element).
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementType.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation18.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSpaceIntegration/ZKSpaceIntegration.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"

class ZKLayeredShellGeometry;
class ZKFEModel;

namespace zk_shell2d {

// Scratch objects of the per-thread heap; the first 47 in the order of the archive.
enum Slot {
  LOCAL_ELEM_STIFF_AT_IP, LOCAL_ELEM_STIFF, LOCAL_ELEM_MASS_AT_IP, LOCAL_ELEM_MASS, LOCAL_ELEM_FORCES_AT_IP,
  LOCAL_ELEM_FORCES, NODAL_VECTOR, ELEM_DISPLS,
  THICK_SIZE, R_VALUE_AT_NODE, H_VALUE_AT_NODE, V1_TDT, V2_TDT, VN_T, VN_TDT, DU_DX, DU_TDT_DX, EPS_LOCAL,
  DEPS_LOCAL_INI, TAU_LOCAL,
  G2L_STRESS, G2L_STRAIN, JACOBIAN, INVERSE_JACOBIAN, U_MATRIX, MAT_STIFF, MAT_STIFF_LOCAL, MAT_STIFF_SEMI_LOCAL,
  EPS, DEPS_INI, INIT_DSIG_DEPS, TAU, TTAU, B_L, B_NL, MAT_STIFF_B_L, MAT_STIFF_B_NL, ELEMENT_COORDS,
  COORDS_TRANSF,
  DOFS_TRANSF_I, DOFS_TRANSF_J, SUB_LL, SUB_GL, SUB_LG, SUB_GG, SUB_VECTOR_L, SUB_VECTOR_G,
  ARCHIVED_COUNT,
  DEFORMATION_GRADIENT = ARCHIVED_COUNT, LOCAL_ELEM_LOAD, ELEMENT_LOAD, SMOOTH_LHS, SMOOTH_RHS,
  SLOT_COUNT
};

inline constexpr const char* kScratchNames[SLOT_COUNT] = {
    "LocalElemStiffAtIP", "LocalElemStiff", "LocalElemMassAtIP", "LocalElemMass", "LocalElemForcesAtIP",
    "LocalElemForces", "NodalVector", "ElemDispls",
    "ThickSize", "rValueAtNode", "hValueAtNode", "V1_TDT_Vector", "V2_TDT_Vector", "VN_T_Vector", "VN_TDT_Vector",
    "DuDx", "Du_tdtDx", "epsLocalVector", "depsLocal_iniVector", "tauLocalVector",
    "GlobalToLocalStressM", "GlobalToLocalStrainM", "JacobianMatrix", "InverseJacobianMatrix", "Umatrix",
    "MatStiff", "MatStiffLocal", "MatStiffSemiLocal",
    "epsVector", "deps_iniVector", "InitDsigDeps", "tauVector", "ttauMatrix", "b_lMatrix", "b_nlMatrix",
    "MatStiff*b_lMatrix", "MatStiff*b_nlMatrix", "ElementCoords", "CoordsTransf",
    "DofsTransfI", "DofsTransfJ", "SubMatrixLL", "SubMatrixGL", "SubMatrixLG", "SubMatrixGG", "SubVectorL",
    "SubVectorG",
    "DeformationGradient", "LocalElemLoad", "ElementLoad", "SmoothLHS", "SmoothRHS"};

// Storage class of a slot: column vectors (the names the isoparametric elements keep as
// vectors in the same heap), the row "rValueAtNode", the one real array, matrices.
enum Kind { VECTOR, ROW, ARRAY, MATRIX };
constexpr Kind kind_of(int s) {
  switch (s) {
    case LOCAL_ELEM_FORCES_AT_IP: case LOCAL_ELEM_FORCES: case NODAL_VECTOR: case ELEM_DISPLS: case THICK_SIZE:
    case DU_TDT_DX: case EPS_LOCAL: case DEPS_LOCAL_INI: case TAU_LOCAL: case EPS: case DEPS_INI: case TAU:
    case SUB_VECTOR_L: case SUB_VECTOR_G: case LOCAL_ELEM_LOAD: case ELEMENT_LOAD:
      return VECTOR;
    case R_VALUE_AT_NODE:
      return ROW;
    case INIT_DSIG_DEPS:
      return ARRAY;
    default:
      return MATRIX;
  }
}

// One layer point of an in-plane point: its running number P, layer k (1-based over the
// solid and then the reinforcement layers), reinforcement number r (0 for solid layers),
// material id, position zeta in [-1, 1] and weight in natural units.
struct LayerPoint {
  int P = 0;
  int layer = 0;
  int rfc = 0;
  int material = 0;
  int reinforcement = 0;
  double zeta = -1.0;
  double weight = 0.0;
};

// The next layer point of in-plane point q; t the thickness at q for the REF_THICK
// rescaling of reinforcement layers (0: none). false when q has no further point.
bool next_layer_point(int q, const ZKLayeredShellGeometry& g, double t, LayerPoint& p);
// Layers of the geometry: solid plus reinforcement.
int layer_count(const ZKLayeredShellGeometry& g);
// The group's geometry as a layered shell geometry, else ZKFEModelExc 360 with the
// geometry's label and the label given.
ZKLayeredShellGeometry* shell_geometry(ZKFEModel* model, const ZKElementGroup* group, const CString& who);
// The layered geometry of the group or null.
ZKLayeredShellGeometry* find_shell_geometry(ZKFEModel* model, const ZKElementGroup* group);
// The node order that turns the normal over (REVERSE_DEPTH); null when the node count
// keeps its order.
const int* reversed_order(int shape, int nodes);

}  // namespace zk_shell2d

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
class ZKIsoShell_2D : public ZKIsoIdealisation<LAYERED_SHELL_2D>, public Interp, public Integ, public ZKElementType {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKIsoShell_2D, ZKElementType)

 public:
  typedef ZKIsoIdealisation<LAYERED_SHELL_2D> Idealisation;
  static constexpr int element_dofs = 5 * Nodes;
  static constexpr int global_dofs = 6 * Nodes;
  static constexpr bool triangle = Shape == 10;

  int32_t hints[zk_shell2d::SLOT_COUNT];

  ZKIsoShell_2D();
  ZKIsoShell_2D(const ZKIsoShell_2D& src);
  ~ZKIsoShell_2D() override = default;
  ZKIsoShell_2D& operator=(const ZKIsoShell_2D& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- element-type slots, in the base's order ----
  int get_element_ideal_type() override { return LAYERED_SHELL_2D; }
  // The three rotation dofs: the node keeps them in its director frame.
  int get_element_local_dofs_cs() override { return 56; }
  int get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement* element) override;
  unsigned get_decorated_type(ZKElement*) override { return Interp::get_decorated_type(); }
  int prepare_calculation(ZKFEModel* model, int id) override;
  void preset_finite_element(unsigned decoration) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  void add_element_load_to_rhs_bcs(int mode, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double factor, int temperature, int body, int a, int b) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;
  int calculate_element_intergrate_smooth(int group, int element, ZKDataAttr* ip_data,
                                          ZKDataAttr* node_data) override;
  int calculate_thickness_at_enode(int node, ZKElement* element, double& thickness, double& width) override;
  double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double limit) override;
  double integ_point_max_size(ZKElement* element, int ip, double limit) override;
  void create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) override;
  int get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id) override;
  int get_local_tau_dim() override { return 5; }
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& points, int setup,
                                    ZKElement* element) override;
  int fix_rotations(ZKObject* support, ZKElementGroup* group, ZKElement* element, int k, unsigned decoration,
                    RCV& xs, RCV& ys, RCV& zs, int count, double x, double y, double z, double scale, int flag,
                    ZKLhsBC* bc_a, ZKLhsBC* bc_b, ZKLhsBC* bc_c) override;
  // The box of the nodes widened by half the thickness along every axis.
  void find_limits(ZKElement* element, void* nodes, void* limits) override;
  using ZKElementType::node_indices_for_3D;
  void node_indices_for_3D(int shape, unsigned decoration, int k, int& bottom, int& top) const override;

  // ---- loads on faces and edges: temporary face and edge elements ----
  virtual void add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                    double factor, int a, int b);

  // The object of a slot in the heap, found by name (the hint only speeds it up),
  // created when missing and sized rows x columns when it differs.
  template <class T>
  T& slot(ZKObjectHeap& heap, int s, int rows, int columns);
  // The element's director frames at t in its own store, created when missing; true
  // when both were created now (then they are computed from scratch). A half-created
  // pair raises 303.
  static bool frames_at_t(ZKElement* element, RMO*& v1, RMO*& v2);
  // Layer-point frame at the in-plane point: "CoordsTransf" (unit a1, a2, a3 = a1 x a2 as
  // columns) and the strain map "GlobalToLocalStrainM" from the nodal v1, v2.
  static void layer_frame(const RCV& h, const RM& v1, const RM& v2, RM& T, RM& G);

 private:
  void copy_hints(const ZKIsoShell_2D& src);
};

// The ten registered instances.
#define ZK_ISO_SHELL_2D_INSTANCES(X)                                                                        \
  X(3, 3, 4, 11) X(3, 3, 5, 11) X(3, 3, 6, 11) X(3, 3, 7, 11) X(3, 3, 8, 11) X(3, 3, 9, 11) X(2, 2, 3, 10) \
      X(2, 2, 4, 10) X(2, 2, 5, 10) X(2, 2, 6, 10)

#define ZK_ISO_SHELL_2D_TYPE(K, M, N, S) ZKIsoShell_2D<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, 18, N, S>
#define ZK_ISO_SHELL_2D_EXTERN(K, M, N, S) extern template class ZK_ISO_SHELL_2D_TYPE(K, M, N, S);
#define ZK_ISO_SHELL_2D_INSTANTIATE(K, M, N, S) template class ZK_ISO_SHELL_2D_TYPE(K, M, N, S);

typedef ZK_ISO_SHELL_2D_TYPE(3, 3, 4, 11) ZKIsoShellQuad4_3D;
typedef ZK_ISO_SHELL_2D_TYPE(3, 3, 5, 11) ZKIsoShellQuad5_3D;
typedef ZK_ISO_SHELL_2D_TYPE(3, 3, 6, 11) ZKIsoShellQuad6_3D;
typedef ZK_ISO_SHELL_2D_TYPE(3, 3, 7, 11) ZKIsoShellQuad7_3D;
typedef ZK_ISO_SHELL_2D_TYPE(3, 3, 8, 11) ZKIsoShellQuad8_3D;
typedef ZK_ISO_SHELL_2D_TYPE(3, 3, 9, 11) ZKIsoShellQuad9_3D;
typedef ZK_ISO_SHELL_2D_TYPE(2, 2, 3, 10) ZKIsoShellTriangle3_3D;
typedef ZK_ISO_SHELL_2D_TYPE(2, 2, 4, 10) ZKIsoShellTriangle4_3D;
typedef ZK_ISO_SHELL_2D_TYPE(2, 2, 5, 10) ZKIsoShellTriangle5_3D;
typedef ZK_ISO_SHELL_2D_TYPE(2, 2, 6, 10) ZKIsoShellTriangle6_3D;
