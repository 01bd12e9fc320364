// ZKBeamNL_3D: the geometrically nonlinear 3D beam whose section is given by twelve
// circumferential nodes (the corners of its two end sections and of its middle section)
// and whose dofs are the six of the three beam nodes 13, 14, 15 at the section centroids.
// The section (cells of HEIGHTS x WIDTHS and bars of a "Beam3D" geometry) is integrated
// point by point at NUMBER_OF_IPS_IN_R Gauss stations along the axis; each section point
// is a material point of idealisation BEAM_NL_3D (sigma_x, tau_xy, tau_xz in the local
// triad: x axis, y width, z height).
//
// Element nodes 1-4, 5-8 and 9-12 are the corners of the sections at r = +1, -1 and 0,
// at (s, t) = (+1, +1), (-1, +1), (-1, -1), (+1, -1); 13-15 their beam nodes.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementType.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation13.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSpaceIntegration/ZKSpaceIntegration.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"
#include "ZKFEModel/ZKSmartId.h"

class ZKBeam3DGeometry;
class ZKFEModel;
class ZKLoadCase;

// Names of the scratch objects, in the order of the element type's hints.
inline constexpr const char* ZK_BEAM_NL_3D_SCRATCH_NAMES[] = {
    "LocalElemStiffAtIP", "LocalElemStiff", "LocalElemMassAtIP", "LocalElemMass", "NodalVector",
    "LocalElemForcesAtIP", "LocalElemForces", "ElemDispls", "epsVector", "deps_iniVector", "InitDsigDeps",
    "tauVector", "ttauMatrix", "MatStiff", "b_lMatrix", "b_nlMatrix", "MatStiff*b_lMatrix", "MatStiff*b_nlMatrix",
    "ElementCoords", "CoordsTransf", "DeformationGradient", "LocalElemLoad", "ElementLoad", "AVertCSSize",
    "BVertCSSize", "VS_T_Vector", "VT_T_Vector", "VS_TDT_Vector", "VT_TDT_Vector", "DuDx", "Du_tdtDx",
    "epsLocalVector", "depsLocal_iniVector", "tauLocalVector", "MatStiffSemiLocal", "MatStiffLocal",
    "GlobalToLocalStressM", "GlobalToLocalStrainM", "JacobianMatrix", "InverseJacobianMatrix", "Umatrix"};

// One section point of an axial station, as the section iterator delivers it.
struct ZKBeamNL_3DSectionPoint {
  int ip = 0;           // running integration-point number over all stations
  double s = 0.0;       // natural width coordinate
  double t = 0.0;       // natural height coordinate
  double weight = 0.0;  // natural cell area, or the bar's area
  int material = 0;
  int is_void = 0;      // a cell of a zone whose material is not positive
  int bar = 0;          // bar number, 0 for a cell
};

class ZKBeamNL_3D : public ZKIsoIdealisation<BEAM_NL_3D>,
                    public ZKSpaceInterpolation<7>,
                    public ZKSpaceIntegration<1>,
                    public ZKElementType {
  ZK_DECLARE_OBJECT(ZKBeamNL_3D, ZKElementType)

 public:
  enum Hint {
    LOCAL_ELEM_STIFF_AT_IP, LOCAL_ELEM_STIFF, LOCAL_ELEM_MASS_AT_IP, LOCAL_ELEM_MASS, NODAL_VECTOR,
    LOCAL_ELEM_FORCES_AT_IP, LOCAL_ELEM_FORCES, ELEM_DISPLS, EPS_VECTOR, DEPS_INI_VECTOR, INIT_DSIG_DEPS,
    TAU_VECTOR, TTAU_MATRIX, MAT_STIFF, B_L_MATRIX, B_NL_MATRIX, MAT_STIFF_B_L, MAT_STIFF_B_NL, ELEMENT_COORDS,
    COORDS_TRANSF, DEFORMATION_GRADIENT, LOCAL_ELEM_LOAD, ELEMENT_LOAD, A_VERT_CS_SIZE, B_VERT_CS_SIZE,
    VS_T_VECTOR, VT_T_VECTOR, VS_TDT_VECTOR, VT_TDT_VECTOR, DU_DX, DU_TDT_DX, EPS_LOCAL_VECTOR,
    DEPS_LOCAL_INI_VECTOR, TAU_LOCAL_VECTOR, MAT_STIFF_SEMI_LOCAL, MAT_STIFF_LOCAL, GLOBAL_TO_LOCAL_STRESS_M,
    GLOBAL_TO_LOCAL_STRAIN_M, JACOBIAN_MATRIX, INVERSE_JACOBIAN_MATRIX, U_MATRIX, HINT_COUNT
  };
  static constexpr int kDofs = 18;

  int32_t hints[HINT_COUNT];
  // The load case of the circumferential nodes' ties to the beam nodes.
  SId<int, int, ZKLoadCase> constraints_load_case;

  ZKBeamNL_3D();
  ZKBeamNL_3D(const ZKBeamNL_3D& src);
  ~ZKBeamNL_3D() override = default;
  ZKBeamNL_3D& operator=(const ZKBeamNL_3D& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- element type slots ----
  int get_element_ideal_type() override { return 13; }
  int get_element_local_dofs_cs() override { return 0; }
  int get_local_tau_dim() override { return 3; }
  int get_number_of_artificial_nodes() override { return 8; }
  unsigned get_decorated_type(ZKElement*) override { return 0xF00FFu; }
  int get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement* element) override;
  int prepare_calculation(ZKFEModel* model, int id) override;
  void preset_finite_element(unsigned mask) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  void add_element_load_to_rhs_bcs(int no_assembly, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double multiplier, int initial_strains, int body_loads, int a8, int a9) override;
  int calculate_element_intergrate_smooth(int group, int element, ZKDataAttr* source, ZKDataAttr* target) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* source, ZKDataAttr* target) override;
  int calculate_thickness_at_enode(int node, ZKElement* element, double& height, double& width) override;
  double integ_point_max_size(ZKElement* element, int ip, double limit) override;
  // The extent of the element's end sections along a direction turned into the local
  // frame of the thread's last point; needs the thread's "ElementCoords".
  double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double limit) override;
  double integ_point_size(ZKElement* element, int ip, const RCV& direction, double limit) override;
  // The points' coordinates from the corners in the columns of nodal; warning 712
  // without an element.
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& coords, int prepare,
                                    ZKElement* element) override;
  void create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) override;
  int get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id) override;

  // ---- section and axis ----
  // The next section point of one station into p (0 after the last, cursor reset). With
  // the axial shape values and the section sizes given, bars follow REF_HEIGHT and
  // REF_WIDTH.
  // With the element's coordinates X (a column per node, the four corners of each
  // station in turn) the section is measured at the bar itself, else by the station
  // sizes a and b.
  int next_section_point(const ZKBeam3DGeometry& geometry, int group_material, int& cursor, int& ip, const RCV* h,
                         const RCV* a, const RCV* b, ZKBeamNL_3DSectionPoint& p, const RM* X = nullptr) const;
  static int section_points(const ZKBeam3DGeometry& geometry);
  // The stations' quadratic functions (r = +1, -1, 0), or the linear ones when nodes is 2.
  static void shape_values(int nodes, double r, RCV& h, RM& dhdr);
  // Local frame at an axial point (rows of C: axis, width, height) and the strain and
  // stress transformations from the global to the local components.
  static void calculate_ip_local_frame(const RCV& h, const RM& dhdr, const RM& X, const RM& Vt, RM& C, RM& Teps,
                                       RM* Tsig);
  // The group's geometry as a Beam3D geometry, else ZKFEModelExc 360 naming label.
  static ZKBeam3DGeometry* beam_geometry(ZKFEModel* model, const ZKElementGroup* group, const CString& label);
  // The next corner of the same end section (positions 1-4 or 5-8), cyclic in the sense step.
  static int step_section_corner(int corner, int step);
  // Face and edge loads: temporary quadrilaterals and trusses on the loaded corners, whose
  // loads act on the corners' translations and reach the beam nodes through the ties.
  void add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                            double multiplier, int a8, int a9);

 private:
  void copy_hints(const ZKBeamNL_3D& src);
};
