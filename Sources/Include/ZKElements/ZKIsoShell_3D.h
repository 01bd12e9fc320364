// ZKIsoShell_3D: the solid-shell bricks and wedges, three translations per node with the
// nodes on the top and the bottom face of a shell. The element is interpolated over the
// mid-surface (linear or quadratic by the mid-edge nodes present) and linearly through
// the thickness, and integrated layer by layer through the group's "LayeredShell"
// geometry: at every in-plane point one point per solid layer (bottom up) and then one
// per reinforcement layer, each with its own material. Stresses are formed in the local
// shell frame (e1, e2 in the mid-surface, e3 the normal), where the shear terms may be
// reduced.
//
// Nodes of the bricks: corners 1-4 on the top face at (r, s) = (+,+), (-,+), (-,-), (+,-),
// corners 5-8 below them, then the top mid-edge nodes present (edges 1-2, 2-3, 3-4, 4-1),
// the bottom ones in the same order, then the top and the bottom face centres. Wedges:
// corners 1-3 on top, 4-6 below, then the top and the bottom mid-edge nodes (1-2, 2-3, 3-1).
//
// Registered names: "ZKIsoShellBrick8_3D" ... "ZKIsoShellBrick18_3D" (8, 10, 12, 14, 16,
// 18 nodes), "ZKIsoShellWedge6_3D" ... "ZKIsoShellWedge12_3D" (6, 8, 10, 12 nodes).
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementType.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKSpaceInterpolation/ZKSpaceDerivatives.h"

class ZKLayeredShellGeometry;

// Names of the scratch objects, in the order of the element type's hints.
inline constexpr const char* ZK_ISO_SHELL_3D_SCRATCH_NAMES[] = {
    "LocalElemStiffAtIP", "NodalVector", "LocalElemForcesAtIP", "LocalElemForces", "ElemDispls", "MatStiff",
    "MatStiffSemiLocal", "MatStiffLocal", "epsVector", "deps_iniVector", "InitDsigDeps", "tauVector", "ttauMatrix",
    "epsLocalVector", "depsLocal_iniVector", "tauLocalVector", "b_lMatrix", "b_nlMatrix", "MatStiff*b_lMatrix",
    "MatStiff*b_nlMatrix", "ElementCoords", "CoordsTransf", "GlobalToLocalStrainM", "h0Value", "dh0/drValue",
    "DeformationGradient", "LocalElemLoad", "ElementLoad"};

namespace zk_iso_shell_3d {

// Node pair (top, bottom) of in-plane node b (compact numbering) of a brick (shape 8) or
// a wedge (shape 9) with the decorated type; assertion 303 "0" for another shape.
void node_pair(int shape, unsigned decorated_type, int b, int& top, int& bottom);
// The orientation rows of the 27-node brick numbering: new node i is old node
// kOrientations[o - 1][i - 1] (o = 1 t, 2 r, 3 s, 4 -t, 5 -r, 6 -s).
extern const int kOrientations[6][27];
// The orientation of a brick from its current node coordinates x (x[k - 1][c] for nodes
// k = 1..8): with a detection vector the thickness vector most aligned with it (reversed
// when it points against it), without one the shortest.
int detect_orientation(const double x[8][3], const double* detection_vector);
// The layered geometry of the group, or null.
ZKLayeredShellGeometry* shell_geometry(ZKFEModel* model, const ZKElementGroup* group);
// The same, assertion 303 "geometry_ptr" when the group has none.
ZKLayeredShellGeometry& checked_geometry(ZKFEModel* model, const ZKElementGroup* group);
// Layer k (1-based over solid then reinforcement layers) of integration point j.
inline int layer_of_point(int j, int layers) { return layers > 0 ? (j - 1) % layers + 1 : 0; }
// The material of layer k (0 without one).
int layer_material(const ZKLayeredShellGeometry& g, int k);
// The local shell frame from the tangents a1, a2 and the user direction q (kind 0: none):
// columns e1, e2, e3 into T, and when G is given the engineering-strain transformation
// from global to local components; false for a degenerate frame.
bool shell_frame(const double a1[3], const double a2[3], int user_kind, const double q[3], RM& T, RM* G);
// The shear reduction of the local stress (may be null) and the local stiffness (may be null).
void reduce_shear(const ZKLayeredShellGeometry& g, RCV* stress, RM* stiffness);

}  // namespace zk_iso_shell_3d

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
class ZKIsoShell_3D : public ZKIsoIdealisation<Ideal>,
                      public ZKElementType,
                      public ZKSpaceDerivatives<Interp, Integ, 3, Nodes> {
 public:
  typedef ZKIsoIdealisation<Ideal> Idealisation;
  typedef ZKSpaceDerivatives<Interp, Integ, 3, Nodes> Derivatives;
  static constexpr bool brick = Shape == 8;
  // Entries of the in-plane functions: four corners, four mid-edges and the centre (the
  // triangle the first six).
  static constexpr int in_plane_positions = brick ? 9 : 6;

  ZK_DECLARE_TEMPLATE_OBJECT(ZKIsoShell_3D, ZKElementType)

 public:
  enum Hint {
    LOCAL_ELEM_STIFF_AT_IP, NODAL_VECTOR, LOCAL_ELEM_FORCES_AT_IP, LOCAL_ELEM_FORCES, ELEM_DISPLS, MAT_STIFF,
    MAT_STIFF_SEMI_LOCAL, MAT_STIFF_LOCAL, EPS_VECTOR, DEPS_INI_VECTOR, INIT_DSIG_DEPS, TAU_VECTOR, TTAU_MATRIX,
    EPS_LOCAL_VECTOR, DEPS_LOCAL_INI_VECTOR, TAU_LOCAL_VECTOR, B_L_MATRIX, B_NL_MATRIX, MAT_STIFF_B_L, MAT_STIFF_B_NL,
    ELEMENT_COORDS, COORDS_TRANSF, GLOBAL_TO_LOCAL_STRAIN_M, H0_VALUE, DH0_DR_VALUE, DEFORMATION_GRADIENT,
    LOCAL_ELEM_LOAD, ELEMENT_LOAD, HINT_COUNT
  };
  // The archived hints: the first 25 (the last three are neither stored nor copied).
  static constexpr int archived_hints = 25;
  int32_t hints[HINT_COUNT];
  int32_t in_plane_points = 0;  // points of the in-plane rule

  ZKIsoShell_3D();
  ZKIsoShell_3D(const ZKIsoShell_3D& src);
  ~ZKIsoShell_3D() override = default;
  ZKIsoShell_3D& operator=(const ZKIsoShell_3D& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- nodes, dofs and points ----
  int get_element_ideal_type() override { return Ideal; }
  int get_element_local_dofs_cs() override { return 0; }
  int get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement* element) override;
  int get_number_of_nodes_for_draw() override { return number_of_nodes < 16 ? number_of_nodes : 16; }
  int get_number_of_artificial_nodes() override {
    return brick ? (Nodes == 8 ? 0 : Nodes == 18 ? 9 : 4) : 3;
  }
  unsigned get_decorated_type(ZKElement*) override { return Interp::get_decorated_type(); }
  // ---- preparation and set-up ----
  int prepare_calculation(ZKFEModel* model, int id) override;
  void preset_finite_element(unsigned decorated_type) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  // ---- computation ----
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  // ---- loads ----
  void add_element_load_to_rhs_bcs(int no_assembly, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double multiplier, int initial_strains, int body_loads, int a8, int a9) override;
  // Pressures and line loads on node lists acting on the faces and edges of the element.
  virtual void add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                    double multiplier, int i1, int i2);
  // ---- results ----
  void calculate_element_smooth(int group, int element, ZKDataAttr* source, ZKDataAttr* target) override;
  int calculate_element_intergrate_smooth(int group, int element, ZKDataAttr* source, ZKDataAttr* target) override;
  int calculate_thickness_at_enode(int node, ZKElement* element, double& thickness, double& weight) override;
  double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double size) override;
  double integ_point_max_size(ZKElement* element, int ip, double size) override;
  int get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id) override;
  int get_local_tau_dim() override { return 6; }
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& coords, int set_up,
                                    ZKElement* element) override;
  void node_indices_for_3D(int a, int b, int& c, int& d, int& e, int& f) const override {
    ZKElementType::node_indices_for_3D(a, b, c, d, e, f);
  }
  void node_indices_for_3D(int shape, unsigned decorated_type, int b, int& top, int& bottom) const override {
    zk_iso_shell_3d::node_pair(shape, decorated_type, b, top, bottom);
  }
  unsigned get_elem_space_interpolation_type() override { return Interp::interpolation_type; }

  // The local frame at the current in-plane point from the coordinates X (+ u) and the
  // three-dimensional derivatives on the mid-surface ("dh/drValue" of the heap); G may be null.
  void calculate_elem_dofs_transf_matrices(ZKElement* element, const RM& X, const RCV* u, const RM& dhdr, RM& T,
                                           RM* G);
  // The reference thickness at the in-plane point with the functions h0 (0 without REF_THICK).
  double reference_thickness(ZKFEModel* model, const ZKLayeredShellGeometry& g, ZKElement* element, const RCV& h0);
  // The default node set of the instance.
  static unsigned default_decorated_type();

 private:
  template <class T>
  T& scratch(ZKObjectHeap& heap, Hint h, int rows, int columns);
};

// (interpolation, integration, nodes, shape) of the registered instances.
#define ZK_ISO_SHELL_3D_INSTANCES(X)                                                                   \
  X(8, 3, 8, 8) X(8, 3, 10, 8) X(8, 3, 12, 8) X(8, 3, 14, 8) X(8, 3, 16, 8) X(8, 3, 18, 8) X(10, 2, 6, 9) \
      X(10, 2, 8, 9) X(10, 2, 10, 9) X(10, 2, 12, 9)

typedef ZKIsoShell_3D<ZKSpaceInterpolation<8>, ZKSpaceIntegration<3>, BRICK, 8, 8> ZKIsoShellBrick8_3D;
typedef ZKIsoShell_3D<ZKSpaceInterpolation<8>, ZKSpaceIntegration<3>, BRICK, 10, 8> ZKIsoShellBrick10_3D;
typedef ZKIsoShell_3D<ZKSpaceInterpolation<8>, ZKSpaceIntegration<3>, BRICK, 12, 8> ZKIsoShellBrick12_3D;
typedef ZKIsoShell_3D<ZKSpaceInterpolation<8>, ZKSpaceIntegration<3>, BRICK, 14, 8> ZKIsoShellBrick14_3D;
typedef ZKIsoShell_3D<ZKSpaceInterpolation<8>, ZKSpaceIntegration<3>, BRICK, 16, 8> ZKIsoShellBrick16_3D;
typedef ZKIsoShell_3D<ZKSpaceInterpolation<8>, ZKSpaceIntegration<3>, BRICK, 18, 8> ZKIsoShellBrick18_3D;
typedef ZKIsoShell_3D<ZKSpaceInterpolation<10>, ZKSpaceIntegration<2>, BRICK, 6, 9> ZKIsoShellWedge6_3D;
typedef ZKIsoShell_3D<ZKSpaceInterpolation<10>, ZKSpaceIntegration<2>, BRICK, 8, 9> ZKIsoShellWedge8_3D;
typedef ZKIsoShell_3D<ZKSpaceInterpolation<10>, ZKSpaceIntegration<2>, BRICK, 10, 9> ZKIsoShellWedge10_3D;
typedef ZKIsoShell_3D<ZKSpaceInterpolation<10>, ZKSpaceIntegration<2>, BRICK, 12, 9> ZKIsoShellWedge12_3D;

#define ZK_ISO_SHELL_3D_EXTERN(K, M, N, S) \
  extern template class ZKIsoShell_3D<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, BRICK, N, S>;
ZK_ISO_SHELL_3D_INSTANCES(ZK_ISO_SHELL_3D_EXTERN)
#undef ZK_ISO_SHELL_3D_EXTERN
