// ZKIsoBeam_3D: the beam-bricks, hexahedral solids of three translations per node whose
// volume is integrated like a fibre beam: NUMBER_OF_IPS_IN_R Gauss points along the axis
// and, at each, the cells and bars of the group's "Beam3D" section. Every section point
// is a material point of a 3D material called in the local beam frame (x' along the axis,
// y' across the width, z' across the height).
//
// Nodes: 1-4 the corners of end section 1 (r = +1), 5-8 those of end section 2 (r = -1);
// the 20-node element adds the mid-sides 9-12 and 13-16 of the end sections and the
// middle section's corners 17-20; the 12-node element has the middle corners as 9-12.
// In a section e = +1 on the side of corners 1 and 4 (width), f = +1 on the side of
// corners 1 and 2 (height).
//
// Registered names: "ZKIsoBeamBrick8_3D", "ZKIsoBeamBrick12_3D", "ZKIsoBeamBrick20_3D".
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementType.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKSpaceInterpolation/ZKSpaceDerivatives.h"

class ZKBeam3DGeometry;

// Names of the scratch objects, in the order of the element type's identifiers.
inline constexpr const char* ZK_ISO_BEAM_3D_SCRATCH_NAMES[] = {
    "LocalElemStiffAtIP", "NodalVector", "LocalElemForcesAtIP", "LocalElemForces", "ElemDispls", "epsVector",
    "deps_iniVector", "InitDsigDeps", "tauVector", "ttauMatrix", "MatStiff", "MatStiffLocal", "MatStiffSemiLocal",
    "b_lMatrix", "b_nlMatrix", "MatStiff*b_lMatrix", "MatStiff*b_nlMatrix", "ElementCoords", "CoordsTransf",
    "DeformationGradient", "LocalElemLoad", "ElementLoad", "epsLocalVector", "depsLocal_iniVector", "tauLocalVector",
    "GlobalToLocalStrainM", "h0Value", "dh0/drValue"};

// One section point of an axial point.
struct ZKIsoBeam_3DSectionPoint {
  int ip = 0;          // running integration-point number over all axial points
  double e = 0.0;      // natural width coordinate
  double f = 0.0;      // natural height coordinate
  double weight = 0.0; // natural cell area, or the bar's area
  int material = 0;
  int skip = 0;        // a void cell
  int bar = 0;         // bar number, 0 for a cell
};

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
class ZKIsoBeam_3D : public ZKIsoIdealisation<Ideal>,
                     public ZKElementType,
                     public ZKSpaceDerivatives<Interp, Integ, 3, Nodes> {
 public:
  typedef ZKIsoIdealisation<Ideal> Idealisation;
  typedef ZKSpaceDerivatives<Interp, Integ, 3, Nodes> Derivatives;
  static constexpr int sections = Nodes == 8 ? 2 : 3;

  ZK_DECLARE_TEMPLATE_OBJECT(ZKIsoBeam_3D, ZKElementType)

 public:
  enum Hint {
    LOCAL_ELEM_STIFF_AT_IP, NODAL_VECTOR, LOCAL_ELEM_FORCES_AT_IP, LOCAL_ELEM_FORCES, ELEM_DISPLS, EPS_VECTOR,
    DEPS_INI_VECTOR, INIT_DSIG_DEPS, TAU_VECTOR, TTAU_MATRIX, MAT_STIFF, MAT_STIFF_LOCAL, MAT_STIFF_SEMI_LOCAL,
    B_L_MATRIX, B_NL_MATRIX, MAT_STIFF_B_L, MAT_STIFF_B_NL, ELEMENT_COORDS, COORDS_TRANSF, DEFORMATION_GRADIENT,
    LOCAL_ELEM_LOAD, ELEMENT_LOAD, EPS_LOCAL_VECTOR, DEPS_LOCAL_INI_VECTOR, TAU_LOCAL_VECTOR,
    GLOBAL_TO_LOCAL_STRAIN_M, H0_VALUE, DH0_DR_VALUE, HINT_COUNT
  };
  int32_t hints[HINT_COUNT];
  int32_t axial_points = 2;  // NUMBER_OF_IPS_IN_R of the group whose element was created last

  ZKIsoBeam_3D();
  ZKIsoBeam_3D(const ZKIsoBeam_3D& src);
  ~ZKIsoBeam_3D() override = default;
  ZKIsoBeam_3D& operator=(const ZKIsoBeam_3D& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  int get_element_ideal_type() override { return Ideal; }
  int get_element_local_dofs_cs() override { return 0; }
  int get_number_of_nodes_for_draw() override { return Nodes < 16 ? Nodes : 16; }
  int get_number_of_artificial_nodes() override { return Nodes == 12 ? 8 : 0; }
  unsigned get_decorated_type(ZKElement*) override { return Interp::get_decorated_type(); }
  int get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement* element) override;
  int prepare_calculation(ZKFEModel* model, int id) override;
  void preset_finite_element(unsigned decorated_type) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  int calculate_element_intergrate_smooth(int group, int element, ZKDataAttr* source, ZKDataAttr* target) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* source, ZKDataAttr* target) override;
  void add_element_load_to_rhs_bcs(int no_assembly, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double multiplier, int initial_strains, int body_loads, int a8, int a9) override;
  // Pressures and line loads on node lists acting on the faces and edges of the element.
  virtual void add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                    double multiplier, int i1, int i2);
  void create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) override;
  int get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id) override;
  int get_local_tau_dim() override { return 6; }
  // Section height and width at an element node: distances between two nodes of its
  // section, across the height and the width.
  int calculate_thickness_at_enode(int node, ZKElement* element, double& height, double& width) override;
  double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double limit) override;
  double integ_point_max_size(ZKElement* element, int ip, double limit) override;
  void calculate_integ_point_coords(const RM& X, AOp_UM<Op_UM<ZKObject*>>& heap, RM& coords, int set_up,
                                    ZKElement* element) override;

  // The next section point of axial point a (0 after the last, the cursor reset).
  static int next_section_point(const ZKBeam3DGeometry& geometry, int group_material, int axial, int& cursor,
                                ZKIsoBeam_3DSectionPoint& p);
  // The local beam frame at an axial point: rows x', y', z' into C and the strain
  // transformation into G, from X (+ u), the axial weights h0 and dh/dr at the centre.
  static void calculate_beam_frame(const RM& X, const RCV* u, const RCV& h0, const RM& dhdr, RM& C, RM& G);

 private:
  template <class T>
  T& scratch(ZKObjectHeap& heap, Hint h, int rows, int columns);
};

typedef ZKIsoBeam_3D<ZKSpaceInterpolation<9>, ZKSpaceIntegration<1>, BRICK, 8, 4> ZKIsoBeamBrick8_3D;
typedef ZKIsoBeam_3D<ZKSpaceInterpolation<9>, ZKSpaceIntegration<1>, BRICK, 12, 4> ZKIsoBeamBrick12_3D;
typedef ZKIsoBeam_3D<ZKSpaceInterpolation<9>, ZKSpaceIntegration<1>, BRICK, 20, 4> ZKIsoBeamBrick20_3D;

extern template class ZKIsoBeam_3D<ZKSpaceInterpolation<9>, ZKSpaceIntegration<1>, BRICK, 8, 4>;
extern template class ZKIsoBeam_3D<ZKSpaceInterpolation<9>, ZKSpaceIntegration<1>, BRICK, 12, 4>;
extern template class ZKIsoBeam_3D<ZKSpaceInterpolation<9>, ZKSpaceIntegration<1>, BRICK, 20, 4>;
