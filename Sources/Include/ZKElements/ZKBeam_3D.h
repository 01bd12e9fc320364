// ZKBeam_3D: the two-node space-frame element, six dofs per node (u, v, w, θx, θy, θz),
// formulated in closed form in its local frame (x along the axis, y across the width,
// z across the height): elastic stiffness by the geometry's beam theory, geometric
// stiffness from the axial force, consistent mass with rotary inertia, and end forces
// updated incrementally from the last committed state, then reduced to the section
// resistance by the group's beam section material.
//
// Element type of the input "ZKBeam" in a 3D model; the group needs a geometry of TYPE
// "BEAM" (ZKBeamGeometry, error 348 otherwise) and a beam section material
// (ZKBeamBaseMaterial, error 349 otherwise). Per element it keeps "BEAM_FORCES",
// "ULTIMATE_BEAM_FORCES" (ZKBeam_3DElementData) and "BEAM_NL_PARAMS"
// (ZKBeam_3DElemNLParams) in the element's object container.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

class ZKBeamGeometry;
class ZKMaterial;
class ZKElementLoad;

// Names of the per-element records.
inline constexpr const char* ZK_BEAM_FORCES = "BEAM_FORCES";
inline constexpr const char* ZK_ULTIMATE_BEAM_FORCES = "ULTIMATE_BEAM_FORCES";
inline constexpr const char* ZK_BEAM_NL_PARAMS = "BEAM_NL_PARAMS";

// Names of the scratch objects, in the order of the element type's slots.
inline constexpr const char* ZK_BEAM_3D_SCRATCH_NAMES[] = {
    "LocalElemStiff", "LocalElemMass", "NodalVector", "LocalElemForces", "ElemDispls", "TotalElemDispls",
    "SubMatrixLL",    "SubMatrixGL",   "SubMatrixLG", "SubMatrixGG",     "SubVectorL", "SubVectorG",
    "ElementCoords",  "CoordsTransf",  "DofsTransf",  "LocalElemLoad",   "ElementLoad"};

class ZKBeam_3D : public ZKElementType, public ZKIsoIdealisationParams<9> {
  ZK_DECLARE_OBJECT(ZKBeam_3D, ZKElementType)

 public:
  // Request bits of set_finite_element and calculate_element.
  enum : unsigned {
    INTERNAL_FORCES = zk_request::INTERNAL_FORCES,
    STIFFNESS = zk_request::STIFFNESS,
    MASS = zk_request::MASS,
    LOCAL_MATRICES = zk_request::LOCAL_MATRICES,
    END_OF_STEP = zk_request::END_OF_STEP,
    NOTHING = zk_request::RECOVERY,
    IP_COORDS = zk_request::IP_COORDS,
    SMOOTHING = zk_request::SMOOTHING,
    ELEMENT_LOADS = zk_request::ELEMENT_LOADS,
    ELEMENT_STABILITY = zk_request::ELEMENT_STABILITY,
    COMMIT_FORCES = zk_request::COMMIT_FORCES
  };
  // Slots of the scratch objects (indices into scratch_slots).
  enum Slot {
    LOCAL_ELEM_STIFF,
    LOCAL_ELEM_MASS,
    NODAL_VECTOR,
    LOCAL_ELEM_FORCES,
    ELEM_DISPLS,
    TOTAL_ELEM_DISPLS,
    SUB_MATRIX_LL,
    SUB_MATRIX_GL,
    SUB_MATRIX_LG,
    SUB_MATRIX_GG,
    SUB_VECTOR_L,
    SUB_VECTOR_G,
    ELEMENT_COORDS,
    COORDS_TRANSF,
    DOFS_TRANSF,
    LOCAL_ELEM_LOAD,
    ELEMENT_LOAD,
    SLOT_COUNT
  };

  int32_t scratch_slots[SLOT_COUNT];  // heap positions, -1 until the first set-up

  ZKBeam_3D();
  ZKBeam_3D(const ZKBeam_3D& src);
  ~ZKBeam_3D() override = default;
  ZKBeam_3D& operator=(const ZKBeam_3D& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- element type slots ----
  void preset_finite_element(unsigned decoration_mask) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  void add_element_load_to_rhs_bcs(int compute_only, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double factor, int, int loads, int a, int b) override;
  // The beam has no integration-point results to smooth.
  void calculate_element_smooth(int, int, ZKDataAttr*, ZKDataAttr*) override {}

  // ---- local frame (returns the element length L) ----
  // From the nodes' coordinates; the axis from the displaced positions when
  // update_direction is set (then without the planarity check).
  double calculate_elem_local_coords_and_transf_matrices(ZKFEModel* model, ZKElementGroup* group, ZKElement* element,
                                                         ZKBeamGeometry* geometry, RM& coords_transf,
                                                         RM& dofs_transf, RM& element_coords);
  // read, when given, holds the values of the two nodes as read_node_values read them.
  double calculate_elem_local_coords_and_transf_matrices1(ZKFEModel* model, ZKElementGroup* group,
                                                          ZKElement* element, ZKBeamGeometry* geometry,
                                                          ZKGlobalVector* displacements, RM& coords_transf,
                                                          RM& dofs_transf, RM& element_coords,
                                                          const RCV* read = nullptr);

  // ---- local matrices ----
  void calculate_linear_stiffness(double L, double G, double E, ZKBeamGeometry* geometry, double N, RM& K,
                                  unsigned request, double k1, double k2, double k3);
  void calculate_linear_stiff_yz_constants(double L, double E, double G, double I, double A, double kappa, double N,
                                           double k, double p, double& e1, double& e2, double& e3, double& e4,
                                           double& e5, double& e6, unsigned request);
  void calculate_linear_stiff_x_constants(double L, double E, double A, double G, double It, double kx, double& c1,
                                          double& c2, double& c3, double& c4);
  void calculate_geometric_stiffness(double L, double G, double E, ZKBeamGeometry* geometry, double N, RM& K,
                                     unsigned request, double k1, double k2, double k3);
  void calculate_nonlinear_stiff_yz_constants(double L, double E, double G, double I, double A, double kappa,
                                              double N, double k, double p, double& g1, double& g2, double& g3,
                                              double& g4, double& g5, double& g6, unsigned request);
  void calculate_mass_matrix(double L, double G, double E, double rho, ZKBeamGeometry* geometry, RM& M);
  void calculate_mass_yz_constants(double L, double E, double G, double I, double A, double kappa, double rho,
                                   double& d1, double& d2, double& d3, double& d4, double& d5, double& d6);
  void calculate_mass_x_constants(double L, double A, double rho, double polar, double& m1, double& m2, double& m3,
                                  double& m4);

  // ---- displacements and forces ----
  void get_local_elem_displacements(ZKElement* element, ZKGlobalVector* displacements, const RM& dofs_transf,
                                    RCV& nodal, RCV& local, const RCV* read = nullptr);
  // The six values of each node (read[0], read[1]) under the type's dofs of the node, as
  // get_local_elem_displacements reads them.
  void read_node_values(ZKElement* element, ZKGlobalVector& displacements, RCV* read);
  void get_total_local_elem_displacements(ZKFEModel* model, ZKElement* element, const RM& dofs_transf, RCV& nodal,
                                          RCV& total);
  // Stiffness coefficients of the area, Iy and Iz from the ratios of reduced to elastic
  // axial force (r1), shear along y (r2) and along z (r3), each kept within [0.1, 1].
  static void calculate_stiffness_coefficients(double r1, double r2, double r3, double L, double E, double G,
                                               const ZKBeamGeometry* geometry, double& k1, double& k2, double& k3);
  // The end forces F reduced to the resistance of the section; the iteration count. Given
  // the element's dofs transformation (and a scratch vector), the total displacements are
  // formed here, only for drift limits that read them; else they are the ones given. The
  // element's ultimate forces record, when not given, is looked up.
  int reduce_element_forces(ZKElement* element, double L, RCVO& F, ZKMaterial* material, ZKBeamGeometry* geometry,
                            RCVO& total_displacements, RCVO& displacement_increments, ZKBeam_3DElemNLParams* params,
                            RCV& mid_section, const RM* dofs_transf = nullptr, RCV* nodal = nullptr,
                            ZKBeam_3DElementData* ultimate = nullptr);

  // ---- element loads ----
  int add_body_load_to_element_load(ZKElement* element, double L, double factor, ZKBeamGeometry* geometry,
                                    RCV& local_load, RCV& global_load);
  int add_boundary_load_to_element_load(ZKElement* element, double L, double factor, RCV& local_load,
                                        RCV& global_load);

  // Section constants of the geometry (area, inertias, polar and torsion moments) from
  // its rectangle and bars where they are not given; E of the group's material.
  static void complete_section_constants(ZKFEModel* model, ZKBeamGeometry* geometry, double E);

 private:
  void copy_slots(const ZKBeam_3D& src);
  // The geometry as a beam geometry, else ZKFEModelExc 348 naming it and the element.
  static ZKBeamGeometry* beam_geometry(ZKFEModel* model, ZKElementGroup* group, ZKElement* element);
};

// Result item of the beam's end forces at the element nodes ("BEAM_FORCES", and
// "ULTIMATE_BEAM_FORCES" over the ultimate record): node 1 shows the negated end-1
// vector (the section force), node 2 the end-2 vector.
class ZKData_BEAM_ELEMENT_FORCES : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_BEAM_ELEMENT_FORCES, ZKElemNodalDataAttr)

 public:
  int32_t record_position = -1;  // cached position of the record in the element's container

  ZKData_BEAM_ELEMENT_FORCES();
  ZKData_BEAM_ELEMENT_FORCES(const char* name, int interpolateable);
  ZKData_BEAM_ELEMENT_FORCES(const ZKData_BEAM_ELEMENT_FORCES& src) = default;
  ~ZKData_BEAM_ELEMENT_FORCES() override = default;
  ZKData_BEAM_ELEMENT_FORCES& operator=(const ZKData_BEAM_ELEMENT_FORCES& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 6; }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  mutable double item_value = 0.0;
};
