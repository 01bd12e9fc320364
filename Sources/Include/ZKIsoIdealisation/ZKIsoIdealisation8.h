// ZKIsoIdealisation<8> (CIRCUMFERENTIAL_TRUSS_ASYM) and <14> (CIRCUMFERENTIAL_TRUSS2_ASYM):
// ring bars around the symmetry axis of an axisymmetric model (x the radius, y the axis),
// straining only in the hoop direction: u_r / r of the one node (8), or the mean of u_r / r
// over the two nodes of a ring band (14). Two element variables per node (u_r, u_z), of
// which only the radial ones enter; one strain and stress component; no element frame.
#pragma once

#include "ZKIsoIdealisation/ZKIsoIdealisation.h"

// Both idealisations share one template (an unconstrained one, so that every compiler
// matches its out-of-line members); each is its explicit specialisation below.
template <int N>
class ZKCircumferentialTrussIdealisation : public ZKIsoIdealisationParams<N> {
 public:
  static constexpr bool is_truss = false;
  static constexpr bool band = N == CIRCUMFERENTIAL_TRUSS2_ASYM;
  static constexpr int dofs = 2;
  static constexpr unsigned default_key = 3u;

  std::atomic<int32_t> g2l_record_position{-1};
  EvalParser axis_parser;  // kept for the layout; no reference formulas here

  ZKCircumferentialTrussIdealisation() = default;
  ZKCircumferentialTrussIdealisation(const ZKCircumferentialTrussIdealisation& src)
      : ZKIsoIdealisationParams<N>(src), g2l_record_position(src.g2l_record_position.load(std::memory_order_relaxed)) {}
  ZKCircumferentialTrussIdealisation& operator=(const ZKCircumferentialTrussIdealisation&) { return *this; }
  virtual ~ZKCircumferentialTrussIdealisation() = default;
  virtual void Serialize(CArchive&) {}

  // X(1, i) := the radius (x) of node i; the transformations stay as given.
  virtual void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM& T,
                                                               RM& dof_T);
  // 8: no record (0); 14: the plane truss's 2 x 2 record from a two-row X (1).
  virtual int calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, int nodes, RM& X, RM& T);
  // 8: the radial value of node 1 into entry 1; 14: the common gathering.
  virtual void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& dof_T, RCV& node_work, RCV& u,
                                        ZKElementType* type);
  // 8: not available (303); 14: the common masked gathering.
  virtual void get_masked_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, unsigned, unsigned mask,
                                               RM& dof_T, RCV& node_work, RCV& u, ZKElementType* type);

  // 8: B(1, 1) = 1 / r (entry 2 left as given); 14: B = [0.5 / r1, 0, 0.5 / r2, 0] after
  // the radius rule, 303 when a radius is zero. G as B when given.
  void calculate_b(RCV*, RM*, RM&, RM& B, RM* G, int, RM& X, RCV*) {
    if constexpr (band) {
      B.zero();
      if (G != nullptr) G->zero();
      double r1, r2;
      radii(X, r1, r2, "Sources/Include/ZKIsoIdealisation/calculate_b(CIRCUMFERENTIAL_TRUSS2_ASYM)");
      B(1, 1) = 0.5 / r1, B(1, 3) = 0.5 / r2;
      if (G != nullptr) (*G)(1, 1) = B(1, 1), (*G)(1, 3) = B(1, 3);
    } else {
      B(1, 1) = 1.0 / X(1, 1);
      if (G != nullptr) (*G)(1, 1) = B(1, 1);
    }
  }
  // epsilon += e^2 / 2 with the linear hoop strain e = B u.
  void add_nonlinear_strains(RM& B, RCV& u, RCV& eps, RM&) {
    double e = B(1, 1) * u(1);
    if constexpr (band) e += B(1, 3) * u(3);
    eps(1) += 0.5 * e * e;
  }
  // The initial-displacement term into B, the hoop stretch into F(1, 1).
  void add_b_l1(RCV*, RM&, RM& B, int, RM& X, RCV& u, RM& F) {
    if constexpr (band) {
      double r1, r2;
      radii(X, r1, r2, "Sources/Include/ZKIsoIdealisation/add_b_l1(CIRCUMFERENTIAL_TRUSS2_ASYM)");
      B(1, 1) += u(1) / (2.0 * r1 * r1);
      B(1, 3) += u(3) / (2.0 * r2 * r2);
      F(1, 1) = 0.5 * ((r1 + u(1)) / r1 + (r2 + u(3)) / r2);
    } else {
      const double r = X(1, 1);
      B(1, 1) += u(1) / (r * r);
      F(1, 1) = (r + u(1)) / r;
    }
  }
  void calculate_ttau(RCV& sigma, RM& S) { S(1, 1) = sigma(1); }
  void add_to_ttau(RCV& sigma, RM& S) { S(1, 1) += sigma(1); }
  // The ring's mass on its radial dofs (halved over the band's two nodes).
  void calculate_elem_mass(int, RCV&, double factor, RM& mass) {
    if constexpr (band) {
      mass(1, 1) += 0.5 * factor;
      mass(3, 3) += 0.5 * factor;
    } else {
      mass(1, 1) += factor;
    }
  }

  // The radial component of each body load times its coefficient, w and q.
  int add_elem_body_load(ZKElement* element, int nodes, RCV& h, double volume, ZKElementObjectList& list,
                         double multiplier, RCV& global, RCV& local, int& local_flag, ZKElementType* type);
  // factor times the first initial strain component, and the temperature strain
  // (uniform value plus the first nodal value) times alpha and factor.
  int add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, const RCV& h, double alpha,
                          double f, int ip, AB_UM<double, double>& scratch, RCV& strain);
  int add_initial_stresses(ZKElementObjectList& current, double f, int ip, AB_UM<double, double>& scratch,
                           RCV& stress) {
    static constexpr int map[1] = {1};
    return zk_ideal::add_initial_values(current, 1, f, ip, scratch, stress, map, 1);
  }
  // D(1, 1) times the initial hoop strain; no cable prestress.
  int add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKMaterPoint& point,
                                                             ZKElementObjectList& current, ZKElementObjectList& total,
                                                             const RCV& h, double alpha, RM& D, RCV& initial,
                                                             double f, int ip, AB_UM<double, double>& scratch,
                                                             RCV& stress) {
    if (!(std::fabs(f) > zk_ideal::kNegligibleFactor)) return 0;
    initial.zero();
    const int contributed = add_initial_strains(current, total, h, alpha, f, ip, scratch, initial);
    return zk_ideal::add_stresses_of_initial_strains(material, point, current, D, initial, stress, 1, contributed,
                                                     false);
  }

 private:
  // The band's radii: both replaced by their mean when one is not above 1e-10; 303 when
  // one is still zero.
  static void radii(const RM& X, double& r1, double& r2, const char* source) {
    r1 = X(1, 1), r2 = X(1, 2);
    if (std::fabs(r1) <= zk_ideal::kNegligibleFactor || std::fabs(r2) <= zk_ideal::kNegligibleFactor)
      r1 = r2 = 0.5 * (r1 + r2);
    if (std::fabs(r1) <= zk_ideal::kZeroLength) zk_ideal::raise_assertion(__LINE__, source, "!is_zero(x1)");
    if (std::fabs(r2) <= zk_ideal::kZeroLength) zk_ideal::raise_assertion(__LINE__, source, "!is_zero(x2)");
  }
};

extern template class ZKCircumferentialTrussIdealisation<CIRCUMFERENTIAL_TRUSS_ASYM>;
extern template class ZKCircumferentialTrussIdealisation<CIRCUMFERENTIAL_TRUSS2_ASYM>;

template <>
class ZKIsoIdealisation<CIRCUMFERENTIAL_TRUSS_ASYM>
    : public ZKCircumferentialTrussIdealisation<CIRCUMFERENTIAL_TRUSS_ASYM> {};
template <>
class ZKIsoIdealisation<CIRCUMFERENTIAL_TRUSS2_ASYM>
    : public ZKCircumferentialTrussIdealisation<CIRCUMFERENTIAL_TRUSS2_ASYM> {};
