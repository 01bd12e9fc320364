// The Q10 quadrilateral of the basic 2D element library. ZKQ104_2D divides a four-node
// plane element along one diagonal into two triangles that share an internal point at
// the middle of that diagonal (node 5, element dofs 9 and 10). The displacement is
// quadratic along the diagonal and linear along the other edges, so each triangle has a
// linear strain field; the two internal dofs are condensed inside the element and only
// the eight nodal dofs reach the global system. Results are kept at seven points: point
// 1 at the internal point, 2 to 4 at the corners of triangle 1, 5 to 7 at those of
// triangle 2.
//
// ZKQ10Tarno4_2D is the same element with one real material point (point 1) and six
// virtual points at the triangle corners, which borrow the secant stiffness of point 1;
// its internal displacement is never reset.
//
// Request bits acted on: 0x1 forces, 0x2 stiffness, 0x4 and 0x8 mass (always zero),
// 0x10 the committing pass, 0x20 recovery of the internal displacement, 0x40
// integration-point coordinates, 0x200 element loads, 0x800 with 0x10 the reset of the
// internal displacement, 0x4000 nothing.
//
// Every element of a Q10 type owns one ZKQ10_Data, kept under "ZKQ10_Data" in its named
// element objects. Elements whose triangles are not counter-clockwise with a positive
// area, and elements whose internal block is singular, are refused with message 312.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementType.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

class ZKElementState;
class ZKMaterial;
class ZKMaterPoint;

// The per-element internal data of a Q10 element.
class ZKQ10_Data : public ZKObject {
  ZK_DECLARE_OBJECT(ZKQ10_Data, ZKObject)

 public:
  RCV internal_load;          // 2: load on the internal dofs
  RCV internal_force;         // 2: internal-dof forces of the last force or load evaluation
  RCV internal_displacement;  // 2: displacement of the internal point
  RM k_ei;                    // 8 x 2: coupling of the nodal and the internal dofs
  RM k_ii_inverse;            // 2 x 2: inverse of the internal block
  int32_t diagonal_flag = 0;  // 0 not chosen, 1 diagonal 1-3, other: diagonal 2-4

  ZKQ10_Data();
  ZKQ10_Data(const ZKQ10_Data& src);
  ~ZKQ10_Data() override = default;
  ZKQ10_Data& operator=(const ZKQ10_Data& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
};

// Names of the scratch objects, in the archive order of the handles (empty: reserved).
inline constexpr int ZK_Q10_HANDLE_COUNT = 36;
inline constexpr const char* ZK_Q10_SCRATCH_NAMES[ZK_Q10_HANDLE_COUNT] = {
    "ElemDispls",   "epsVector",    "deps_iniVector", "InitDsigDeps", "tauVector",     "MatStiff",
    "ElementCoords", "NodalVector", "Q10_mid_point_eps", "Q10_a",     "Q10_b",         "Q10_u1",
    "Q10_u2",       "Q10_v1",       "Q10_v2",         "Q10_aa",       "Q10_hh",        "Q10_cc",
    "Q10_k_ee",     "Q10_k_ii",     "",               "",             "Q10_k_uu",      "Q10_k_vv",
    "Q10_k_uv",     "Q10_k",        "",               "Q10_eps1_x",   "Q10_eps2_x",    "Q10_eps1_y",
    "Q10_eps2_y",   "Q10_gama1_xy", "Q10_gama2_xy",   "Q10_sig_x",    "Q10_sig_y",     "Q10_tau_xy"};

namespace zk_q10 {
// Handle positions (0-based) in ZK_Q10_SCRATCH_NAMES.
enum Handle {
  ELEM_DISPLS, EPS_VECTOR, DEPS_INI_VECTOR, INIT_DSIG_DEPS, TAU_VECTOR, MAT_STIFF, ELEMENT_COORDS, NODAL_VECTOR,
  MID_POINT_EPS, Q10_A, Q10_B, U1, U2, V1, V2, AA, HH, CC, K_EE, K_II, RESERVED_21, RESERVED_22, K_UU, K_VV, K_UV,
  K, RESERVED_27, EPS1_X, EPS2_X, EPS1_Y, EPS2_Y, GAMA1_XY, GAMA2_XY, SIG_X, SIG_Y, TAU_XY
};

// The triangle tables: node numbers of triangle t (1 or 2) for the diagonal 1-3
// (diagonal != 0) or 2-4, and their element dofs.
void get_triangle_indices(int diagonal, int triangle, int nodes[4], int dofs[8]);
}  // namespace zk_q10

class ZKQ104_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKQ104_2D, ZKElementType)

 public:
  int32_t handles[ZK_Q10_HANDLE_COUNT];  // scratch positions, -1 until set up

  ZKQ104_2D();
  ZKQ104_2D(const ZKQ104_2D& src);
  ~ZKQ104_2D() override = default;
  ZKQ104_2D& operator=(const ZKQ104_2D& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- element-type slots ----
  int get_element_ideal_type() override { return 1; }
  int get_element_local_dofs_cs() override { return 0; }
  unsigned get_decorated_type(ZKElement*) override { return 15u; }
  void preset_finite_element(unsigned) override { number_of_integ_points = 7; }
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* vector,
                         unsigned request) override;
  void add_element_load_to_rhs_bcs(int keep, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double factor, int initial_strains, int loads, int a, int b) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;
  double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double max_size) override {
    return ZKElementType::integ_point_size_basic(element, ip, direction, max_size);
  }
  double integ_point_max_size(ZKElement* element, int ip, double max_size) override {
    return ZKElementType::integ_point_max_size(element, ip, max_size);
  }
  int get_local_tau_dim() override { return 3; }
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& coords, int flag,
                                    ZKElement* element) override;

  // ---- own slots ----
  // Stresses at the three corners of triangle t and their forces into F and the
  // internal-dof forces.
  virtual double calculate_triangle_forces(ZKElement* element, int triangle, const int nodes[4], const int dofs[8],
                                           double thickness, ZKElementState& state, ZKElementGroup* group,
                                           const RCV* strains[3], RCV* stresses[3], const RM& X, const RM& Y,
                                           double area, RCV& internal_force, RCV& F, unsigned request,
                                           double lambda, int switch_ini);
  virtual void get_elem_variables(ZKGlobalVector& gv, ZKElement* element, RCV& node_values, RCV& out);
  // Equivalent nodal forces of initial strains and stresses into R; found set to 1 when any.
  virtual void calculate_elem_forces1(ZKElementGroup* group, ZKElement* element, double thickness, const RM& coords,
                                      int switch_strains, int switch_stresses, double multiplier, RCV& R,
                                      int& found);
  virtual void calculate_elem_internal_variables(ZKElement* element, const RCV& du);
  virtual void zero_elem_internal_displacement(ZKElement* element);
  virtual void calculate_elem_ip_coords(ZKElement* element, const RM& coords, int count, RM& ip_coords);
  virtual void add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                    double factor, int a, int b);

  // ---- shared operations ----
  static int get_diagonal_flag(ZKQ10_Data* data);
  // The element's data, created zero on first use.
  static ZKQ10_Data& element_data(ZKElement* element);
  static void get_elem_node_coords(ZKElement* element, int count, RM& coords);
  // Initial strain (and temperature) of the element's loads at point ip, times the
  // coefficient, added to strain; 1 when something was added.
  int add_initial_strains(ZKElement* element, const int nodes[4], double expansion, double coefficient, int ip,
                          RCV& strain);
  int add_initial_stresses(ZKElement* element, double coefficient, int ip, RCV& stress);
  int add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKElementState& state, int point,
                                                             ZKElement* element, const int nodes[4],
                                                             double expansion, RM& D, RCV& strain,
                                                             double coefficient, int ip, RCV& stress);
  // Condensed 8 x 8 stiffness into S; keeps k_ei and the inverse internal block.
  void calculate_elem_stiff(ZKElementGroup* group, ZKElement* element, ZKMaterial& material, ZKElementState& state,
                            const RM& coords, double thickness, RM& S);
  // Internal forces (condensed) into F.
  void calculate_elem_forces(ZKElementGroup* group, ZKElement* element, const RCV& u, double thickness,
                             const RM& coords, RCV& F, unsigned request);
  int add_elem_body_load(ZKElementGroup* group, ZKElement* element, double factor, RCV& load);
  // The element's area (thickness times the shoelace sum), stored as its volume; 312 when
  // not above 1e-10.
  static double checked_volume(ZKElement* element, ZKElementGroup* group, const RM& coords, double thickness);

 protected:
  // Scratch object of handle h in the calling thread's heap of the group.
  template <class T>
  T& scratch(int h);
  // The material of point p: its own or the group's.
  ZKMaterial& point_material(ZKElementGroup* group, ZKElement* element, int p);
  ZKElementState& element_state(ZKElementGroup* group, ZKElement* element);
  static double expansion_coeff(ZKMaterial& material, ZKElementState& state, int p);
  // Triangle geometry: b into "Q10_b", c into "Q10_a", the x and y tables, the area
  // (312 when the triangle is not counter-clockwise with a positive area).
  static double triangle_tables(ZKElement* element, ZKElementGroup* group, const int nodes[4], const RM& coords,
                                RCV& a, RCV& b, RM& X, RM& Y);
};

class ZKQ10Tarno4_2D : public ZKQ104_2D {
  ZK_DECLARE_OBJECT(ZKQ10Tarno4_2D, ZKQ104_2D)

 public:
  ZKQ10Tarno4_2D() { number_of_integ_points = 1; }
  ZKQ10Tarno4_2D(const ZKQ10Tarno4_2D& src) = default;
  ~ZKQ10Tarno4_2D() override = default;
  ZKQ10Tarno4_2D& operator=(const ZKQ10Tarno4_2D& src) = default;

  void Serialize(CArchive& ar) override { ZKQ104_2D::Serialize(ar); }

  void preset_finite_element(unsigned) override { number_of_integ_points = 1; }
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;
  void create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) override;
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& coords, int flag,
                                    ZKElement* element) override;

  double calculate_triangle_forces(ZKElement* element, int triangle, const int nodes[4], const int dofs[8],
                                   double thickness, ZKElementState& state, ZKElementGroup* group,
                                   const RCV* strains[3], RCV* stresses[3], const RM& X, const RM& Y, double area,
                                   RCV& internal_force, RCV& F, unsigned request, double lambda,
                                   int switch_ini) override;
  void get_elem_variables(ZKGlobalVector& gv, ZKElement* element, RCV& node_values, RCV& out) override;
  void calculate_elem_forces1(ZKElementGroup* group, ZKElement* element, double thickness, const RM& coords,
                              int switch_strains, int switch_stresses, double multiplier, RCV& R,
                              int& found) override;
  void zero_elem_internal_displacement(ZKElement*) override {}
  void calculate_elem_ip_coords(ZKElement* element, const RM& coords, int count, RM& ip_coords) override;
};
