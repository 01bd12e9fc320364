// The layer material calls of the degenerated shell and the stiffness and internal-force
// contributions of one layer point.
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKAhmadElement/ZKAhmadKernels.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation12.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKException.h"

namespace {

// Connects the shell kernels with the material state at one layer point and adds that point's
// stiffness or internal forces. Both contribution routines first extend B by the slope terms when
// nonlinear is 1, then form strains, initial strains and stresses in that order. The stiffness
// path asks for a trial response, while the force path can also update the stored state. A missing
// element state or material raises an exception.
ZKElementState& state_of(const zk_ahmad::AhmadLayerPoint& p) {
  auto* state = dynamic_cast<ZKElementState*>(p.element->element_state());
  if (state == nullptr) throw_zk(ZKException, 303, "element_state != NULL");
  return *state;
}

}  // namespace

// id starts at 0, so a lookup that leaves it unset ends in the exception.
ZKMaterial& zk_ahmad::AhmadLayerPoint::material() const {
  int id = 0;
  type->get_mater_ip_prop_id(ip, group, element, id);
  ZKMaterial* m = id >= 1 ? model->get_material_ptr(id) : nullptr;
  if (m == nullptr) throw_zk(ZKException, 303, "material != NULL");
  return *m;
}

void add_ahmad_layer_initial_strains(const zk_ahmad::AhmadLayerPoint& p, RCV& initial, int clear, double factor,
                                     RM* H) {
  // Clearing comes before the early returns, so a skipped point gives zero initial strains rather
  // than those of the previous point.
  if (clear != 0) initial.zero();
  const int nl = p.layers->nl, total = nl + p.layers->ns;
  if (total < 1) return;
  // Layers run fastest in the point numbering. With nl = 3 and ns = 2, ip = 9 gives n = 8 % 5 + 1
  // = 4, the first further layer.
  const int n = (p.ip - 1) % total + 1;
  const bool ordinary = (p.layer_selection & 0x1u) != 0, further = (p.layer_selection & 0x4u) != 0;
  // The selection filters only when exactly one of the two bits is set; with both or neither, all
  // layers take part.
  if (ordinary != further && ((ordinary && n > nl) || (further && n <= nl))) return;
  double zeta = 0.0, weight = 0.0;
  p.layers->layer(n, zeta, weight);
  auto* ideal = dynamic_cast<ZKIsoIdealisation<LAYERED_SHELL>*>(p.type->get_idealisation_ptr());
  if (ideal == nullptr) return;
  thread_local ZKMaterPoint no_point;
  ZKMaterPoint* point = state_of(p).get_mater_point(p.ip);
  const double alpha = p.material().get_expansion_coeff(point != nullptr ? *point : no_point);
  thread_local AB_UM<double, double> scratch;
  ideal->add_initial_strains(p.element->data_list(), p.element->total_data_list(), H, zeta, alpha, factor, p.ip, scratch,
                             initial);
}

void calculate_ahmad_layer_response(const zk_ahmad::AhmadLayerPoint& p, RCV& strain, RCV& initial, int update,
                                    int nonlinear, RCV& stress, double w_x, double w_y, RM* transformation) {
  ZKMaterial& material = p.material();
  ZKElementState& state = state_of(p);
  state.calculate_response(material, p.ip, strain, initial, update == 0 ? ZKMaterial::TRIAL_STATE
                                                                          : ZKMaterial::UPDATE_STATE,
                           stress, 1, 0);
  // The same factor is applied to the shear columns of D, so that stresses and stiffness agree.
  stress(4) *= zk_ahmad::kShearFactor;
  stress(5) *= zk_ahmad::kShearFactor;
  // Only the two slope entries are written here, so the caller must have set the rest of the
  // matrix.
  if (update != 0 && nonlinear != 0 && transformation != nullptr) {
    (*transformation)(1, 3) = w_x;
    (*transformation)(2, 3) = w_y;
    state.transform_state(p.ip, material, *transformation);
  }
}

void get_ahmad_layer_stiffness(const zk_ahmad::AhmadLayerPoint& p, RM& D, unsigned kind) {
  state_of(p).predictor_stiff(p.ip, p.material(), D, kind);
  for (int r = 1; r <= 5; ++r) D(r, 4) *= zk_ahmad::kShearFactor, D(r, 5) *= zk_ahmad::kShearFactor;
}

// B must be freshly formed and is changed in place. In the linear case strain, initial and stress
// are left untouched.
void add_ahmad_stiffness_at_point(const zk_ahmad::AhmadLayerPoint& p, double load_factor, double* B, const double* G,
                                  RM& D, RCV& strain, RCV& initial, RCV& stress, const double* u, int ndof,
                                  double dV, int nonlinear, unsigned kind, double* K) {
  // Zeroed because the strain routine subtracts half of BNL for any positive nonlinear, while it
  // is filled only for the value 1.
  double BNL[5 * zk_ahmad::kMaxDofs] = {};
  double w_x = 0.0, w_y = 0.0;
  if (nonlinear == 1) add_ahmad_nonlinear_b_matrix(B, G, u, ndof, BNL, w_x, w_y);
  get_ahmad_layer_stiffness(p, D, kind);
  double Dv[25];
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) Dv[(c - 1) * 5 + r - 1] = D(r, c);
  add_ahmad_material_stiffness(K, B, Dv, ndof, dV);
  if (nonlinear == 0) return;
  double eps[5];
  calculate_ahmad_strains(eps, B, BNL, u, nonlinear, 5, ndof);
  for (int m = 1; m <= 5; ++m) strain(m) = eps[m - 1];
  // The initial strains enter with the load factor negated, and clear = 1 discards what the
  // previous point left.
  add_ahmad_layer_initial_strains(p, initial, 1, -load_factor, nullptr);
  calculate_ahmad_layer_response(p, strain, initial, 0, nonlinear, stress, w_x, w_y, nullptr);
  const double sigma[3] = {stress(1), stress(2), stress(3)};
  // Uses the in-plane stresses of the current displacements, hence the response call before it.
  add_ahmad_geometric_stiffness(K, G, sigma, ndof, dV);
}

void add_ahmad_internal_forces_at_point(const zk_ahmad::AhmadLayerPoint& p, double load_factor, double* B,
                                        const double* G, RCV& strain, RCV& initial, RCV& stress, const double* u,
                                        int ndof, double dV, int nonlinear, int update, int add, RM* transformation,
                                        double* F) {
  double BNL[5 * zk_ahmad::kMaxDofs] = {};
  double w_x = 0.0, w_y = 0.0;
  if (nonlinear == 1) add_ahmad_nonlinear_b_matrix(B, G, u, ndof, BNL, w_x, w_y);
  double eps[5];
  calculate_ahmad_strains(eps, B, BNL, u, nonlinear, 5, ndof);
  for (int m = 1; m <= 5; ++m) strain(m) = eps[m - 1];
  add_ahmad_layer_initial_strains(p, initial, 1, -load_factor, nullptr);
  calculate_ahmad_layer_response(p, strain, initial, update, nonlinear, stress, w_x, w_y, transformation);
  // Tested after the response, so a call with add = 0 still updates the state and returns the
  // stresses.
  if (add == 0 || F == nullptr) return;
  double sigma[5];
  for (int m = 1; m <= 5; ++m) sigma[m - 1] = stress(m);
  // B already contains the slope terms here, so the forces match the strain variation at the
  // current displacements.
  add_ahmad_initial_stress_forces(F, 5, ndof, sigma, dV, B);
}
