// ZKBeamNL_1D: the geometrically nonlinear beam on two or three axis nodes, a
// degenerated solid whose section (cells of HEIGHTS x WIDTHS and bars of a "Beam1D"
// geometry) is integrated point by point at NUMBER_OF_IPS_IN_R Gauss stations along the
// axis. Six dofs per node; the section directors of every node turn with its rotations.
// Each section point is a material point of idealisation BEAM_NL_1D: three stress
// components (sigma_rr, tau_rs, tau_rt) in the local triad (r axis, s width, t height).
//
// Registered names: "ZKBeamNL_1D" (three nodes), "ZKIsoBeamBar2_3D" (two nodes) and
// "ZKIsoBeamBar3_3D" (three nodes), the beam-bars adding nothing but their records.
// Node 1 lies at r = +1, node 2 at r = -1, node 3 at r = 0.
//
// Per element: "VS_T_Vector", "VT_T_Vector" (committed directors, n x 3) and their first
// committed copies "REF_VS_T_Vector", "REF_VT_T_Vector" in the element's internal list.
#pragma once

#include <cstdint>
#include <memory>

#include "ZKFEModel/ZKElementType.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation17.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSpaceIntegration/ZKSpaceIntegration.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"

class ZKBeam1DGeometry;
class ZKFEModel;
struct ZKBeamSectionCells;
namespace zk_beam_keep {
class Key;
class Store;
}  // namespace zk_beam_keep

// Names of the scratch objects, in the order of the element type's hints.
inline constexpr const char* ZK_BEAM_NL_1D_SCRATCH_NAMES[] = {
    "LocalElemStiffAtIP", "LocalElemStiff", "LocalElemMassAtIP", "LocalElemMass", "NodalVector",
    "LocalElemForcesAtIP", "LocalElemForces", "ElemDispls", "epsVector", "deps_iniVector", "InitDsigDeps",
    "tauVector", "ttauMatrix", "MatStiff", "b_lMatrix", "b_nlMatrix", "MatStiff*b_lMatrix", "MatStiff*b_nlMatrix",
    "ElementCoords", "CoordsTransf", "DeformationGradient", "LocalElemLoad", "ElementLoad", "AVertCSSize",
    "BVertCSSize", "rValueAtNode", "hValueAtNode", "VS_T_Vector", "VT_T_Vector", "VS_TDT_Vector", "VT_TDT_Vector",
    "DuDx", "Du_tdtDx", "epsLocalVector", "depsLocal_iniVector", "tauLocalVector", "MatStiffSemiLocal",
    "MatStiffLocal", "GlobalToLocalStressM", "GlobalToLocalStrainM", "JacobianMatrix", "InverseJacobianMatrix",
    "Umatrix"};

// One section point of a station, as the section iterator delivers it.
struct ZKBeamNL_1DSectionPoint {
  int ip = 0;          // running integration-point number over all stations
  double s = 0.0;      // natural width coordinate S
  double t = 0.0;      // natural height coordinate T
  double weight = 0.0; // natural cell area, or the bar's area
  int material = 0;    // material id of the point
  int is_void = 0;     // a cell of a domain whose material is not positive
  int bar = 0;         // bar number, 0 for a cell
};

class ZKBeamNL_1D : public ZKIsoIdealisation<BEAM_NL_1D>,
                    public ZKSpaceInterpolation<7>,
                    public ZKSpaceIntegration<1>,
                    public ZKElementType {
  ZK_DECLARE_OBJECT(ZKBeamNL_1D, ZKElementType)

 public:
  enum Hint {
    LOCAL_ELEM_STIFF_AT_IP, LOCAL_ELEM_STIFF, LOCAL_ELEM_MASS_AT_IP, LOCAL_ELEM_MASS, NODAL_VECTOR,
    LOCAL_ELEM_FORCES_AT_IP, LOCAL_ELEM_FORCES, ELEM_DISPLS, EPS_VECTOR, DEPS_INI_VECTOR, INIT_DSIG_DEPS,
    TAU_VECTOR, TTAU_MATRIX, MAT_STIFF, B_L_MATRIX, B_NL_MATRIX, MAT_STIFF_B_L, MAT_STIFF_B_NL, ELEMENT_COORDS,
    COORDS_TRANSF, DEFORMATION_GRADIENT, LOCAL_ELEM_LOAD, ELEMENT_LOAD, A_VERT_CS_SIZE, B_VERT_CS_SIZE,
    R_VALUE_AT_NODE, H_VALUE_AT_NODE, VS_T_VECTOR, VT_T_VECTOR, VS_TDT_VECTOR, VT_TDT_VECTOR, DU_DX, DU_TDT_DX,
    EPS_LOCAL_VECTOR, DEPS_LOCAL_INI_VECTOR, TAU_LOCAL_VECTOR, MAT_STIFF_SEMI_LOCAL, MAT_STIFF_LOCAL,
    GLOBAL_TO_LOCAL_STRESS_M, GLOBAL_TO_LOCAL_STRAIN_M, JACOBIAN_MATRIX, INVERSE_JACOBIAN_MATRIX, U_MATRIX,
    HINT_COUNT
  };

  int32_t hints[HINT_COUNT];
  int32_t nodes_n = 3;         // element nodes, 2 or 3
  int32_t element_dofs = 18;   // 6n: the element vectors and matrices
  int32_t element_dofs_u = 18; // 6n: "Umatrix", "DuDx", "ElementLoad"

  explicit ZKBeamNL_1D(int nodes);
  ZKBeamNL_1D();
  ZKBeamNL_1D(const ZKBeamNL_1D& src);
  ~ZKBeamNL_1D() override = default;
  ZKBeamNL_1D& operator=(const ZKBeamNL_1D& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- element type slots ----
  int get_element_ideal_type() override { return 17; }
  int get_element_local_dofs_cs() override { return 0; }
  int get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement* element) override;
  unsigned get_decorated_type(ZKElement*) override { return nodes_n == 3 ? 7u : 3u; }
  int prepare_calculation(ZKFEModel* model, int id) override;
  void preset_finite_element(unsigned mask) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  void add_element_load_to_rhs_bcs(int no_assembly, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double multiplier, int initial_strains, int body_loads, int a8, int a9) override;
  // Boundary loads on node lists that hold the axis nodes: line loads along the axis.
  virtual void add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                    double multiplier, int i1, int i2);
  int calculate_element_intergrate_smooth(int group, int element, ZKDataAttr* source, ZKDataAttr* target) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* source, ZKDataAttr* target) override;
  int calculate_thickness_at_enode(int node, ZKElement* element, double& height, double& width) override;
  double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double limit) override;
  double integ_point_max_size(ZKElement* element, int ip, double limit) override;
  // The section points' coordinates (3 x points) from the node coordinates X (3 x n) and
  // the element's directors; void points stay zero.
  void calculate_integ_point_coords(const RM& X, AOp_UM<Op_UM<ZKObject*>>& heap, RM& coords, int set_up,
                                    ZKElement* element) override;
  void create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) override;
  int get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id) override;
  int get_local_tau_dim() override { return 3; }
  // Rotations of a node embedded in solids (ZKBeam1DToSolid), in its own source file.
  int fix_rotations(ZKObject* support, ZKElementGroup* group, ZKElement* element, int local_node, unsigned shape,
                    RCV& xs, RCV& ys, RCV& zs, int n, double x, double y, double z, double tolerance,
                    int translations_free, ZKLhsBC* r4, ZKLhsBC* r5, ZKLhsBC* r6) override;
  void find_limits(ZKElement* element, void* nodes, void* limits) override;
  void node_indices_for_3D(int index, int flag, int& a, int& b, int& c, int& d) const override;

  // ---- section ----
  // The next section point of one station into p (0 after the last, indices reset).
  // With shape values h and node coordinates X given, bars are rescaled to the section
  // by REF_HEIGHT and REF_WIDTH. kept, when given, holds the cells that the stations of
  // one element computation share.
  int next_section_point(ZKBeam1DGeometry& geometry, int group_material, int& cursor, int& ip, const RCV* h,
                         const RM* X, ZKBeamNL_1DSectionPoint& p, ZKBeamSectionCells* kept = nullptr);
  // Number of section points nW nH + nB.
  static int section_points(const ZKBeam1DGeometry& geometry);
  // Line shape values and their r-derivatives of nodes at r = +1, -1 (and 0).
  static void shape_values(int nodes, double r, RCV& h, RM& dhdr);
  // Gauss points of the axial rule (n = 1 .. 6), 1-based arrays of n.
  static void gauss_rule(int n, double* r, double* w);

  // The group's geometry as a Beam1D geometry, else ZKFEModelExc 360 naming label.
  static ZKBeam1DGeometry* beam_geometry(ZKFEModel* model, const ZKElementGroup* group, const CString& label);

  // Whether a LINEAR element's point matrices are kept (formed from the inputs it had at
  // its last computation).
  bool keeps_points_of(const ZKElement* element) const;

 private:
  void copy_hints(const ZKBeamNL_1D& src);
  // A trial of a LINEAR element that its kept stiffness answers, its inputs checked in
  // this step: answered without the set-up of a computation that forms anything.
  bool answer_from_kept(ZKElementGroup* group, ZKElement* element, ZKGlobalVector& displacements, unsigned request);
  // The inputs of a LINEAR element's point matrices added to key (started by the caller):
  // its sizes, coordinates, committed directors, section sizes and section points. The
  // model's size tolerance is not one: the kept Jacobians are checked against it anew.
  void points_key(ZKElement* element, ZKBeam1DGeometry& g, int group_material, const RM& X, const RM& Vt,
                  const RM& Vs, const RCV& a, const RCV& b, RCV& h, RM& dhdr, zk_beam_keep::Key& key);
  // The part of that key before the section points, which a computation adds as it starts.
  void points_key_start(const ZKBeam1DGeometry& g, const RM& X, const RM& Vt, const RM& Vs, const RCV& a,
                        const RCV& b, zk_beam_keep::Key& key) const;

  std::shared_ptr<zk_beam_keep::Store> kept;  // never shared: each type object keeps its own
};

class ZKIsoBeamBar2_3D : public ZKBeamNL_1D {
  ZK_DECLARE_OBJECT(ZKIsoBeamBar2_3D, ZKBeamNL_1D)

 public:
  ZKIsoBeamBar2_3D() : ZKBeamNL_1D(2) {}
  ZKIsoBeamBar2_3D(const ZKIsoBeamBar2_3D& src) = default;
  ~ZKIsoBeamBar2_3D() override = default;
  ZKIsoBeamBar2_3D& operator=(const ZKIsoBeamBar2_3D& src) {
    ZKBeamNL_1D::operator=(src);
    return *this;
  }
};

class ZKIsoBeamBar3_3D : public ZKBeamNL_1D {
  ZK_DECLARE_OBJECT(ZKIsoBeamBar3_3D, ZKBeamNL_1D)

 public:
  ZKIsoBeamBar3_3D() : ZKBeamNL_1D(3) {}
  ZKIsoBeamBar3_3D(const ZKIsoBeamBar3_3D& src) = default;
  ~ZKIsoBeamBar3_3D() override = default;
  ZKIsoBeamBar3_3D& operator=(const ZKIsoBeamBar3_3D& src) {
    ZKBeamNL_1D::operator=(src);
    return *this;
  }
};
