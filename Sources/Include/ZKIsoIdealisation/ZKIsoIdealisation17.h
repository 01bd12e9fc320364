// ZKIsoIdealisation<17> (BEAM_NL_1D): the geometrically nonlinear beam on two or three
// axis nodes with six dofs each, a degenerated continuum whose section directors V_t,
// V_s and depths a, b at every node come from the beam geometry's expressions in x, y,
// z. Strains are Green-Lagrange strains in global coordinates, six components 11, 22,
// 33, 12, 23, 13; the gradient G is the 9-vector du_i/dx_j in row order.
//
// The geometry's expressions are evaluated with an evaluator of the calling thread, so
// elements of one group may be calculated in parallel.
#pragma once

#include "ZKIsoIdealisation/ZKIsoIdealisation.h"

class ZKBeam1DGeometry;
class RMO;
class RRV;
template <unsigned K>
class ZKSpaceInterpolation;

// The kinematics shared by the nonlinear beams, over the stations of the element
// (column 6(k-1)+m of a matrix over element variables is dof m of station k).
namespace zk_beam_nl {
void calculate_u(int stations, RCVO& h, double s, double t, RCVO& a, RCVO& b, RMO& Vt, RMO& Vs, RMO& H);
void calculate_dudx(int stations, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt, RM& Vs, RM& J_inv,
                    RM& dGdq);
void calculate_du_tdtdx(int stations, RCV& u, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt, RM& Vs,
                        RM& Vt_cur, RM& Vs_cur, RM& J_inv, RCV& G);
void calculate_b(int stations, RM& dGdq, RM& B, RM* dGdq_copy);
void add_b_l1(int stations, RM& dGdq, RCV& G, RM& B);
void add_nonlinear_strains(RCV& G, RCV& eps, RM& F);
void calculate_ttau(RCV& sigma, RM& S);
void add_to_ttau(RCV& sigma, RM& S);
void calculate_elem_mass(RM& H, double factor, RM& work, RM& mass);

// The initial loads of the beams' section points, whose components are 11, 12 and 13
// (1, 4 and 6 of the loads' six). f times the initial strain of point ip, and the
// thermal strain of the temperature interpolated with the weights w, on component 11.
int add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, const RCV& w, double alpha,
                        double f, int ip, AB_UM<double, double>& scratch, RCV& strain);
int add_initial_stresses(ZKElementObjectList& current, double f, int ip, AB_UM<double, double>& scratch,
                         RCV& stress);
}  // namespace zk_beam_nl

template <>
class ZKIsoIdealisation<BEAM_NL_1D> : public ZKIsoIdealisationParams<BEAM_NL_1D> {
 public:
  std::atomic<int32_t> g2l_record_position{-1};
  EvalParser axis_parser;  // kept for the layout; evaluations use the thread's own

  ZKIsoIdealisation() = default;
  ZKIsoIdealisation(const ZKIsoIdealisation& src)
      : ZKIsoIdealisationParams<BEAM_NL_1D>(src), g2l_record_position(src.g2l_record_position.load(std::memory_order_relaxed)) {}
  ZKIsoIdealisation& operator=(const ZKIsoIdealisation&) { return *this; }
  virtual ~ZKIsoIdealisation() = default;
  virtual void Serialize(CArchive&) {}

  // Global coordinates of the nodes into the 3 x n matrix; the transformations stay.
  virtual void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM& T,
                                                               RM& dof_T);
  // The element type must be given; its own choice of local dofs always applies.
  virtual void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& dof_T, ZKElementType* type,
                                        RCV& node_work, RCV& u);
  // Not available: general exception 303.
  virtual void get_masked_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, unsigned, unsigned mask,
                                               RM& dof_T, RCV& node_work, RCV& u, ZKElementType* type);
  // Directors from the geometry (build set), current directors from the rotations of
  // the displacement vector (both requested), depths always. 311 for a director that
  // cannot be normalised.
  virtual void calculate_vs_vt(int build, ZKSpaceInterpolation<7>* interpolation, RM& X, ZKBeam1DGeometry* geometry,
                               RMO& dh_work, RRV& point_work, int nodes, ZKElement* element, ZKGlobalVector* gv,
                               RM& Vt, RM& Vs, RM* Vt_cur, RM* Vs_cur, RCV& a, RCV& b);
  // The element's variables with the rotations of its nodes (one row per element node) as
  // the look-up of calculate_vs_vt reads them, from one read of each node.
  void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, ZKElementType* type, RCV& node_work, RCV& u,
                                double (*rotations)[3]);
  // calculate_vs_vt with both current directors, from the nodes' rotations given.
  void calculate_vs_vt(int build, RM& X, ZKBeam1DGeometry* geometry, RMO& dh_work, RRV& point_work, int nodes,
                       ZKElement* element, const double (*rotations)[3], RM& Vt, RM& Vs, RM& Vt_cur, RM& Vs_cur,
                       RCV& a, RCV& b);

  // The element's average frame: axis node 2 -> node 1, the mean V_s made normal to it.
  int calculate_aver_elem_G2L_node_transf_matrix(int build, ZKSpaceInterpolation<7>* interpolation, RM& X,
                                                 ZKBeam1DGeometry* geometry, RMO& dh_work, RRV& point_work,
                                                 ZKElement* element, int nodes, RM& Vt, RM& Vs, RCV& a, RCV& b);

  // Jacobian J(i, j) = dx_j / dr_i (r, s, t) at the section point (s, t).
  void calculate_dxdr(int nodes, ZKElement* element, double s, double t, RCV& a, RCV& b, RCV& h, RM& dhdr, RM& Vt,
                      RM& Vs, RMO& J, RMO& J_inv, double& det);
  // The same from the element's coordinates X (3 x n) as calculate_elem_local_coords_and_transf_matrices
  // gave them: the node look-ups once per element instead of once per point.
  void calculate_dxdr(int nodes, const RM& X, double s, double t, RCV& a, RCV& b, RCV& h, RM& dhdr, RM& Vt, RM& Vs,
                      RMO& J, RMO& J_inv, double& det);
  // Interpolation matrix H (3 x 6n): H q = sum h_k (U_k + theta_k x d_k).
  void calculate_u(int nodes, RCVO& h, double s, double t, RCVO& a, RCVO& b, RMO& Vt, RMO& Vs, RMO& H);
  // dG/dq (9 x 6n) with small rotations.
  void calculate_dudx(int nodes, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt, RM& Vs, RM& J_inv,
                      RM& dGdq);
  // The total displacement gradient from the translations and the director changes.
  void calculate_du_tdtdx(int nodes, RCV& u, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt, RM& Vs,
                          RM& Vt_cur, RM& Vs_cur, RM& J_inv, RCV& G);
  void calculate_b(int nodes, RM& dGdq, RM& B, RM* dGdq_copy);
  void add_b_l1(int nodes, RM& dGdq, RCV& G, RM& B);
  void add_nonlinear_strains(RCV& G, RCV& eps, RM& F);
  void calculate_ttau(RCV& sigma, RM& S);
  void add_to_ttau(RCV& sigma, RM& S);
  void calculate_elem_mass(RM& H, double factor, RM& work, RM& mass);
  double nodal_h_value(int, int node, RCV& h, double, double);

  // Body loads with fixed strides: component j of node k to entry 6(k-1)+j.
  int add_elem_body_load(ZKElement* element, int nodes, RCV& h, double volume, ZKElementObjectList& list,
                         double multiplier, RCV& global, RCV& local, int& local_flag);

  // Initial strains (11, 12, 13) and the temperature of the nodes' values on 11.
  int add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, RCV& h, double alpha, double f,
                          int ip, AB_UM<double, double>& scratch, RCV& strain) {
    return zk_beam_nl::add_initial_strains(current, total, h, alpha, f, ip, scratch, strain);
  }
  int add_initial_stresses(ZKElementObjectList& current, double f, int ip, AB_UM<double, double>& scratch,
                           RCV& stress) {
    return zk_beam_nl::add_initial_stresses(current, f, ip, scratch, stress);
  }
  int add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKMaterPoint& point,
                                                             ZKElementObjectList& current, ZKElementObjectList& total,
                                                             RCV& h, double alpha, RM& D, RCV& initial, double f,
                                                             int ip, AB_UM<double, double>& scratch, RCV& stress);

  // The evaluator of the calling thread.
  static EvalParser& thread_parser();

 private:
  // Row k of the current directors: the directors of node k turned by theta, normalised.
  static void turn_directors(int k, const double theta[3], ZKElement* element, const RM& Vt, const RM& Vs, RM& Vt_cur,
                             RM& Vs_cur);
  // The section height and width at the nodes from the geometry's formulas.
  static void section_depths(const RM& X, const ZKBeam1DGeometry* geometry, int nodes, RCV& a, RCV& b);
};
