// ZKAhmadElement<12, a, b, v>: the degenerated (Ahmad) shell for layered shells. Its nodes
// are those of the sixteen outer nodes of a twenty-node brick (and the two face centres
// 17, 18 of the nine-node layouts): pairs of face nodes, each pair one shell node with five
// dofs (u, v, w of the mid-surface point, two director rotations). Integrated over a x a
// Gauss points in the plane and layer by layer through the thickness of the group's
// "LayeredShell" geometry (solid layers, then reinforcement layers), each layer point with
// its own material point. b != a samples the transverse shear at the 2 x 2 points; v is the
// layout: 1 eight-node serendipity, 2 nine-node heterosis, 3 nine-node Lagrange.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementType.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation12.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKLoadCase/ZKLoadCase.h"

class ZKLayeredShellGeometry;

// Names of the per-thread scratch objects, in the order of the element type's hints.
inline constexpr const char* ZK_AHMAD_SCRATCH_NAMES[] = {
    "Ahmad_COORD", "Ahmad_REF_COORD", "Ahmad_DICOS", "Ahmad_WORMX", "Ahmad_THICK", "Ahmad_coords_transf_L2G",
    "Ahmad_dofs_transf_N2L", "Ahmad_dofs_transf_N2G", "Ahmad_dofs_transf_L2N", "Ahmad_dofs_transf_G2N",
    "Ahmad_dofs_transf_GL2N", "Ahmad_dofs_transf_N2GL", "Ahmad_elem_displs", "Ahmad_nodal_vector", "Ahmad_BMATX",
    "Ahmad_GMATX", "Ahmad_POSGP", "Ahmad_WEIGP", "InitDsigDeps", "deps_iniVector", "epsVector", "MatStiff",
    "LocalElemStiff", "tauVector", "LocalElemForces", "LocalElemMassAtIP", "LocalElemMass", "Umatrix", "SubVectorN",
    "SubVectorL", "SubVectorG", "SubMatrixLL", "SubMatrixGL", "SubMatrixLG", "SubMatrixGG", "SubMatrixNN",
    "SubMatrixNL", "SubMatrixNG", "DeformationGradient", "IP_SHAPE", "Ahmad_BDUMY", "ElementCoords",
    "Ahmad_steel_thick_save", "Ahmad_steel_pos_save", "Ahmad_nodal_thicknesses"};

template <int Ideal, int A, int B, int V>
class ZKAhmadElement : public ZKIsoIdealisation<LAYERED_SHELL>, public ZKElementType {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKAhmadElement, ZKElementType)

 public:
  static constexpr int kShellNodes = V == 1 ? 8 : 9;
  static constexpr int kDofs = 5 * kShellNodes;
  static constexpr int kWork = 24;  // three-vectors of the frame routines
  enum Hint {
    COORD, REF_COORD, DICOS, WORMX, THICK, COORDS_TRANSF_L2G, DOFS_N2L, DOFS_N2G, DOFS_L2N, DOFS_G2N, DOFS_GL2N,
    DOFS_N2GL, ELEM_DISPLS, NODAL_VECTOR, BMATX, GMATX, POSGP, WEIGP, INIT_DSIG_DEPS, DEPS_INI, EPS, MAT_STIFF,
    LOCAL_STIFF, TAU, LOCAL_FORCES, LOCAL_MASS_AT_IP, LOCAL_MASS, U_MATRIX, SUB_VECTOR_N, SUB_VECTOR_L,
    SUB_VECTOR_G, SUB_LL, SUB_GL, SUB_LG, SUB_GG, SUB_NN, SUB_NL, SUB_NG, DEFORMATION_GRADIENT, IP_SHAPE, BDUMY,
    ELEMENT_COORDS, STEEL_THICK_SAVE, STEEL_POS_SAVE, NODAL_THICKNESSES, HINT_COUNT
  };

  int32_t hints[HINT_COUNT];
  double reserved[2] = {-1.0, -1.0};  // kept, copied and archived; nothing reads them
  // The element type's own load case of the shell-node pair constraints.
  SId<int, int, ZKLoadCase> constraint_load_case;

  ZKAhmadElement();
  ZKAhmadElement(const ZKAhmadElement& src);
  ~ZKAhmadElement() override = default;
  ZKAhmadElement& operator=(const ZKAhmadElement& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  int get_element_ideal_type() override { return 12; }
  int get_element_local_dofs_cs() override { return 0; }
  int get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement* element) override;
  int get_number_of_nodes_for_draw() override { return 16; }
  int get_number_of_artificial_nodes() override { return 4; }
  unsigned get_decorated_type(ZKElement*) override { return 65535u; }
  // Interpolated over the outer nodes of a brick: a shell brick.
  unsigned get_elem_space_interpolation_type() override { return 8; }
  // Creates the constraint load case once.
  void preset_finite_element(unsigned mask) override;
  // Brick-shaped input reoriented and cut to sixteen nodes, then one pair constraint per
  // shell node (no stretch along the director); answers the constraint load case's id.
  int prepare_calculation(ZKFEModel* model, int id) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  // Body loads and initial stresses integrated layer by layer into the element's vector.
  void add_element_load_to_rhs_bcs(int no_assembly, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double factor, int initial_strains, int body_loads, int a8, int a9) override;
  // A data item of the integration points fitted to the sixteen face nodes by least
  // squares through the thickness.
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;
  // The layer stresses integrated through the thickness into the nine shell resultants at
  // the shell nodes; 1 when nodal values were written.
  int calculate_element_intergrate_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;
  double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double max_size) override;
  double integ_point_max_size(ZKElement* element, int ip, double max_size) override;
  void create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) override;
  int get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id) override;
  ZKObject* get_idealisation_ptr() override { return this; }
  int get_local_tau_dim() override { return 5; }
  int calculate_thickness_at_enode(int node, ZKElement* element, double& thickness, double& factor) override;
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& coords, int flag,
                                    ZKElement* element) override;

  // Boundary loads on node lists: each loaded face or edge integrated by a temporary
  // quadrilateral or truss of its nodes, the result added at this element's nodes.
  virtual void add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                    double factor, int a, int b);

  // Layers of the geometry: solid-layer materials plus reinforcement-layer materials.
  static int layer_count(const ZKLayeredShellGeometry& geometry);
  // The group's geometry as a layered shell geometry, else ZKFEModelExc 360.
  static ZKLayeredShellGeometry* shell_geometry(ZKFEModel* model, const ZKElementGroup* group);

 private:
  void copy_hints(const ZKAhmadElement& src);
  void add_centre_nodes(ZKFEModel* model, ZKElement& element);
  void add_heterosis_centre_supports(ZKLoadCase& load_case, int lc, int F, int G, int d, const double* VN);
};
