// ZKIsoIdealisation<13> (BEAM_NL_3D): the nonlinear beam whose section is given by
// twelve corner nodes, four per axis station (nodes 4k-3 .. 4k at (s, t) = (+1, +1),
// (-1, +1), (-1, -1), (+1, -1)), and the axis nodes 13, 14, 15 of the stations at
// r = +1, -1, 0. The element variables are the 18 dofs of the axis nodes; the
// kinematics are those of the 1D beam (zk_beam_nl) over the three stations.
#pragma once

#include "ZKIsoIdealisation/ZKIsoIdealisation17.h"

template <>
class ZKIsoIdealisation<BEAM_NL_3D> : public ZKIsoIdealisationParams<BEAM_NL_3D> {
 public:
  static constexpr int element_nodes = 15;
  std::atomic<int32_t> g2l_record_position{-1};

  ZKIsoIdealisation() = default;
  ZKIsoIdealisation(const ZKIsoIdealisation& src)
      : ZKIsoIdealisationParams<BEAM_NL_3D>(src), g2l_record_position(src.g2l_record_position.load(std::memory_order_relaxed)) {}
  ZKIsoIdealisation& operator=(const ZKIsoIdealisation&) { return *this; }
  virtual ~ZKIsoIdealisation() = default;
  virtual void Serialize(CArchive&) {}

  virtual void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM& T,
                                                               RM& dof_T);
  // The element type must be given; the nodes' local-frame flags pass unchanged.
  virtual void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& dof_T, ZKElementType* type,
                                        RCV& node_work, RCV& u);
  // Not available: general exception 303.
  virtual void get_masked_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, unsigned, unsigned mask,
                                               RM& dof_T, RCV& node_work, RCV& u, ZKElementType* type);

  // Directors and depths of the three stations from their corners; the current ones
  // (when requested) add the corners' translations of the displacement vector.
  void calculate_vs_vt(int nodes, ZKElement* element, ZKGlobalVector* gv, RM& Vt, RM& Vs, RM* Vt_cur, RM* Vs_cur,
                       RCV& a, RCV& b);
  int calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, int nodes, RM& Vt, RM& Vs, RCV& a, RCV& b);
  void calculate_dxdr(int nodes, ZKElement* element, double s, double t, RCV& a, RCV& b, RCV& h, RM& dhdr, RM& Vt,
                      RM& Vs, RMO& J, RMO& J_inv, double& det);
  void calculate_u(int nodes, RCVO& h, double s, double t, RCVO& a, RCVO& b, RMO& Vt, RMO& Vs, RMO& H);
  void calculate_dudx(int nodes, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt, RM& Vs, RM& J_inv,
                      RM& dGdq);
  void calculate_du_tdtdx(int nodes, RCV& u, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt, RM& Vs,
                          RM& Vt_cur, RM& Vs_cur, RM& J_inv, RCV& G);
  void calculate_b(int nodes, RM& dGdq, RM& B, RM* dGdq_copy);
  void add_b_l1(int nodes, RM& dGdq, RCV& G, RM& B);
  void add_nonlinear_strains(RCV& G, RCV& eps, RM& F) { zk_beam_nl::add_nonlinear_strains(G, eps, F); }
  void calculate_ttau(RCV& sigma, RM& S) { zk_beam_nl::calculate_ttau(sigma, S); }
  void add_to_ttau(RCV& sigma, RM& S) { zk_beam_nl::add_to_ttau(sigma, S); }
  void calculate_elem_mass(RM& H, double factor, RM& work, RM& mass) {
    zk_beam_nl::calculate_elem_mass(H, factor, work, mass);
  }
  // h of the axis node, or h_k (1 + s s_c)(1 + t t_c) / 4 of a corner.
  double nodal_h_value(int, int node, RCV& h, double s, double t);

  // Body loads on the three stations with fixed strides 6, components 4 to 6 on the
  // rotations; no element type.
  int add_elem_body_load(ZKElement* element, int nodes, RCV& h, double volume, ZKElementObjectList& list,
                         double multiplier, RCV& global, RCV& local, int& local_flag);

  // Initial strains (11, 12, 13) at the section point (s, t); the temperature there
  // interpolates the values of the twelve corners (those it lacks count as 0).
  int add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, RCV& h, double s, double t,
                          double alpha, double f, int ip, AB_UM<double, double>& scratch, RCV& strain);
  int add_initial_stresses(ZKElementObjectList& current, double f, int ip, AB_UM<double, double>& scratch,
                           RCV& stress) {
    return zk_beam_nl::add_initial_stresses(current, f, ip, scratch, stress);
  }
  int add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKMaterPoint& point,
                                                             ZKElementObjectList& current, ZKElementObjectList& total,
                                                             RCV& h, double s, double t, double alpha, RM& D,
                                                             RCV& initial, double f, int ip,
                                                             AB_UM<double, double>& scratch, RCV& stress);
};
