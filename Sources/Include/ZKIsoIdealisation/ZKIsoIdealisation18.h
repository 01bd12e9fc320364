// ZKIsoIdealisation<18> (LAYERED_SHELL_2D): the kinematics of the continuum-based layered
// shells with one node per mid-surface point, each with a director frame (v1, v2 tangent,
// vn normal), a thickness t and five dofs u_x, u_y, u_z, alpha (about v1), beta (about v2).
// A point (r, s, zeta) lies at sum h_j (x_j + zeta t_j / 2 vn_j) and moves by
// sum h_j (u_j + zeta t_j / 2 (-alpha_j v2_j + beta_j v1_j)). Directors are n x 3 (row j the
// vector of node j); displacement gradients are 9-vectors du_x/dx, du_x/dy, du_x/dz, du_y/dx,
// ...; strains and stresses are global in the order xx, yy, zz, xy, yz, zx.
#pragma once

#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"

class ZKLayeredShellGeometry;

template <>
class ZKIsoIdealisation<LAYERED_SHELL_2D> : public ZKIsoIdealisationParams<LAYERED_SHELL_2D> {
 public:
  std::atomic<int32_t> g2l_record_position{-1};
  EvalParser axis_parser;  // kept for the layout; evaluations use the thread's own

  ZKIsoIdealisation() = default;
  ZKIsoIdealisation(const ZKIsoIdealisation& src)
      : ZKIsoIdealisationParams<LAYERED_SHELL_2D>(src),
        g2l_record_position(src.g2l_record_position.load(std::memory_order_relaxed)) {}
  ZKIsoIdealisation& operator=(const ZKIsoIdealisation&) { return *this; }
  virtual ~ZKIsoIdealisation() = default;
  virtual void Serialize(CArchive&) {}

  // Column j of X := the current coordinates of node j; the transformations stay.
  virtual void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM& T,
                                                               RM& dof_T);
  // Not available: 303.
  virtual void get_masked_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, unsigned, unsigned mask,
                                               RM& dof_T, RCV& node_work, RCV& u, ZKElementType* type);
  // Element variables u_x, u_y, u_z, alpha, beta per node; a node with the three global
  // rotations gives v1 . theta and v2 . theta for its last two.
  virtual void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RMO* v1, RMO* v2, ZKElementType* type,
                                        RCV& node_work, RCV& u);
  // The director frames at the nodes (mode non-zero: from the geometry and the reference;
  // 0: vn from the given v1 and v2) and, when asked, the frames turned by the nodes'
  // rotations alpha and beta of the global vector. 312 (or, on triangles, 303) for a
  // degenerate frame.
  virtual void calculate_v1_v2(int mode, ZKSpaceInterpolation<2>* interpolation, RM& X, ZKLayeredShellGeometry* geometry,
                               RMO& dh, RRV& point, int n, ZKElement* element, ZKGlobalVector* gv, RM& v1, RM& v2,
                               RM& vn, RM* v1_tdt, RM* v2_tdt, RM* vn_tdt);
  virtual void calculate_v1_v2(int mode, ZKSpaceInterpolation<3>* interpolation, RM& X, ZKLayeredShellGeometry* geometry,
                               RMO& dh, RRV& point, int n, ZKElement* element, ZKGlobalVector* gv, RM& v1, RM& v2,
                               RM& vn, RM* v1_tdt, RM* v2_tdt, RM* vn_tdt);
  // result(i) := the expression at the i-th point (column) of the points.
  virtual void calculate_a_value(const char* expression, RM& points, RCV& result);

  // "AVER_G2L_TRANSF_MATRIX" := the unit means of the nodal v1, v2 and vn as rows.
  int calculate_aver_elem_G2L_node_transf_matrix(RM& X, ZKLayeredShellGeometry* geometry, RMO& dh, RRV& point,
                                                 ZKElement* element, int n, ZKSpaceInterpolation<2>* interpolation,
                                                 RM& v1, RM& v2, RM& vn);
  int calculate_aver_elem_G2L_node_transf_matrix(RM& X, ZKLayeredShellGeometry* geometry, RMO& dh, RRV& point,
                                                 ZKElement* element, int n, ZKSpaceInterpolation<3>* interpolation,
                                                 RM& v1, RM& v2, RM& vn);
  // Body loads by fixed strides: local 5 per node, global 6 per node.
  int add_elem_body_load(ZKElement* element, int n, RCV& h, double volume, ZKElementObjectList& list,
                         double multiplier, RCV& global, RCV& local, int& local_flag);
  // Initial strains and stresses through the shell map; the thermal strain on the two
  // normal shell components.
  int add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, const RCV& h, double alpha,
                          double f, int ip, AB_UM<double, double>& scratch, RCV& strain);
  int add_initial_stresses(ZKElementObjectList& current, double f, int ip, AB_UM<double, double>& scratch,
                           RCV& stress);

  // sum h_i t_i.
  double calculate_thickness_at_ip(RCV& thickness, RCV& h);
  double nodal_h_value(int, int j, RCV& h, double) { return h(j); }
  // J (rows r, s, zeta; columns x, y, z), its inverse and determinant at the point.
  void calculate_dxdr(int n, ZKElement* element, double zeta, RCV& thickness, RCV& h, RM& dh, RM& vn, RMO& J,
                      RMO& J_inverse, double& det);
  // The gradient matrix D (9 x 5n): the displacement gradient of the point from the element variables.
  void calculate_dudx(int n, RCV& h, RM& dh, double zeta, RCV& thickness, RM& v1, RM& v2, RM& J_inverse, RM& D);
  // B (6 x 5n) and the geometric gradient matrix G (9 x 5n, by direction) from D.
  void calculate_b(int n, RM& D, RM& B, RM* G);
  // The increment's displacement gradient with the exact director change.
  void calculate_du_tdtdx(int n, RCV& du, RCV& h, RM& dh, double zeta, RCV& thickness, RM& vn_start, RM& vn_end,
                          RM& J_inverse, RCV& gradient);
  // Green-Lagrange terms of the gradient d and F = I + d.
  void add_nonlinear_strains(RCV& d, RCV& eps, RM& F);
  // The initial-displacement term d . D into B.
  void add_b_l1(int n, RM& D, RCV& d, RM& B);
  // The 9 x 9 stress matrix: blocks sigma_ab I by direction.
  void calculate_ttau(RCV& sigma, RM& S);
  void add_to_ttau(RCV& sigma, RM& S);
  // The displacement interpolation N (3 x 5n) of the point.
  void calculate_u(int n, RCVO& h, double zeta, RCVO& thickness, RMO& v1, RMO& v2, RMO& N);
  // The stress of the initial strains and temperature (D times them) less a cable prestress.
  int add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKMaterPoint& point,
                                                             ZKElementObjectList& current, ZKElementObjectList& total,
                                                             const RCV& h, double alpha, RM& D, RCV& initial,
                                                             double f, int ip, AB_UM<double, double>& scratch,
                                                             RCV& stress) {
    if (!(std::fabs(f) > zk_ideal::kNegligibleFactor)) return 0;
    initial.zero();
    const int contributed = add_initial_strains(current, total, h, alpha, f, ip, scratch, initial);
    return zk_ideal::add_stresses_of_initial_strains(material, point, current, D, initial, stress, 5, contributed,
                                                     true);
  }
  // mass += factor N^T N (work := factor N^T N).
  void calculate_elem_mass(RM& N, double factor, RM& work, RM& mass);
};
