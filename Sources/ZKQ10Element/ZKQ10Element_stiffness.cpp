// The Q10 element's condensed stiffness, its internal forces, the equivalent forces of
// initial strains and stresses, and the recovery of the internal displacement.
#include <cmath>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKQ10Element_local.h"
#include "ZKUtils/ZKConvert.h"

using namespace zk_q10;

namespace {

// Column sums of a 3 x 4 corner table.
inline void column_sums(const RM& T, double S[4]) {
  for (int j = 1; j <= 4; ++j) S[j - 1] = T(1, j) + T(2, j) + T(3, j);
}

}  // namespace

void ZKQ104_2D::calculate_elem_stiff(ZKElementGroup* group, ZKElement* element, ZKMaterial& material,
                                     ZKElementState& state, const RM& coords, double h, RM& S) {
  ZKFEModel* model = current_model();
  // The name must be qualified: the reference K is already in scope inside its own initializer, so
  // a bare K there would mean the reference itself, not the scratch slot.
  RMO& K = scratch<RMO>(zk_q10::K);
  RMO& D = scratch<RMO>(MAT_STIFF);
  RCVO& a = scratch<RCVO>(Q10_A);
  RCVO& b = scratch<RCVO>(Q10_B);
  RMO& X = scratch<RMO>(U1);
  RMO& Y = scratch<RMO>(V1);
  RMO& aa = scratch<RMO>(AA);
  RMO& hh = scratch<RMO>(HH);
  RMO& cc = scratch<RMO>(CC);
  RMO& kuu = scratch<RMO>(K_UU);
  RMO& kvv = scratch<RMO>(K_VV);
  RMO& kuv = scratch<RMO>(K_UV);
  RMO& kee = scratch<RMO>(K_EE);
  RMO& kii = scratch<RMO>(K_II);
  // Both triangles are summed into K with +=, so contents left in the scratch matrix by an earlier
  // element would end up in this stiffness.
  K.zero();
  // One material matrix, that of point 1, serves both triangles.
  state.predictor_stiff(1, material, D, static_cast<unsigned>(model->arc_length.options) & 0xC000u);
  const double D11 = D(1, 1), D12 = D(1, 2), D13 = D(1, 3), D22 = D(2, 2), D23 = D(2, 3), D33 = D(3, 3);
  ZKQ10_Data& data = element_data(element);
  const int diagonal = get_diagonal_flag(&data);
  int nodes[4], dofs[8];
  for (int t = 1; t <= 2; ++t) {
    // Refills nodes for each triangle. Entries 1 to 3 are its corners on the outline or diagonal,
    // and the fourth function belongs to internal node 5.
    get_triangle_indices(diagonal, t, nodes, dofs);
    const double A = triangle_tables(element, group, nodes, coords, a, b, X, Y);
    double SX[4], SY[4];
    column_sums(X, SX);
    column_sums(Y, SY);
    // (1/A) times the integrals of the derivative products, by the corner rule.
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        // For two linear fields f and g, the integral over a triangle is A/12 times (sum of f
        // times sum of g, plus the sum of the corner products). With f = g = 1 this gives (9 +
        // 3)/12 = 1 times A. The products of sums start the value here and the loop over r adds
        // the corner products.
        double xx = SX[i - 1] * SX[j - 1], xy = SX[i - 1] * SY[j - 1], yy = SY[i - 1] * SY[j - 1];
        for (int r = 1; r <= 3; ++r) {
          xx += X(r, i) * X(r, j);
          xy += X(r, i) * Y(r, j);
          yy += Y(r, i) * Y(r, j);
        }
        // hh is not symmetric: its row belongs to the x-derivative and its column to the
        // y-derivative. That is why the blocks below use both hh(i, j) and hh(j, i).
        aa(i, j) = xx / 12.0, hh(i, j) = xy / 12.0, cc(i, j) = yy / 12.0;
      }
    const double w = A * h;
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        // Product of strain table, material matrix and strain table, written out for the u-u, v-v
        // and u-v blocks. Just the upper triangle of D was read, so D is taken as symmetric.
        kuu(i, j) = w * (D11 * aa(i, j) + D33 * cc(i, j) + D13 * (hh(i, j) + hh(j, i)));
        kvv(i, j) = w * (D22 * cc(i, j) + D33 * aa(i, j) + D23 * (hh(i, j) + hh(j, i)));
        kuv(i, j) = w * (D12 * hh(i, j) + D13 * aa(i, j) + D23 * cc(i, j) + D33 * hh(j, i));
      }
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        // Node p owns rows 2p - 1 (u) and 2p (v) of the 10 x 10 matrix. Node 5 therefore lands in
        // rows 9 and 10, behind the eight outer ones.
        const int p = nodes[i - 1], q = nodes[j - 1];
        K(2 * p - 1, 2 * q - 1) += kuu(i, j);
        K(2 * p, 2 * q) += kvv(i, j);
        K(2 * p - 1, 2 * q) += kuv(i, j);
        // The v-u block is the transpose of the u-v block, hence the swapped indices; this keeps K
        // symmetric.
        K(2 * p, 2 * q - 1) += kuv(j, i);
      }
  }
  for (int j = 1; j <= 8; ++j)
    for (int i = 1; i <= 8; ++i) kee(i, j) = K(i, j);
  // Splits off rows and columns 9 and 10. The coupling block goes into the element's own data, not
  // into scratch, because the force and recovery routines need it after this call.
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 2; ++i) kii(i, j) = K(8 + i, 8 + j);
    for (int i = 1; i <= 8; ++i) data.k_ei(i, j) = K(i, 8 + j);
  }
  const double k11 = kii(1, 1), k12 = kii(1, 2), k21 = kii(2, 1), k22 = kii(2, 2);
  // The limit below is relative to the squared entries, so it does not depend on the units of the
  // stiffness. It is written as a negated comparison so that a NaN determinant also ends in the
  // exception, as does an all-zero block, where 0 > 0 is false.
  const double det = k11 * k22 - k12 * k21;
  // A singular internal block has no condensation.
  if (!(std::fabs(det) > 1e-14 * (k11 * k11 + k22 * k22 + k12 * k12 + k21 * k21)) || !std::isfinite(det))
    throw_zk(ZKFEModelExc, 312, zkreal_to_zkstring(det, 0, 0), element->label(model, group));
  // Kept with the element for the same reason as k_ei. The two must come from the same K, or the
  // condensed forces and the recovered displacement would not fit S.
  RM& M = data.k_ii_inverse;
  M(1, 1) = k22 / det, M(1, 2) = -k12 / det, M(2, 1) = -k21 / det, M(2, 2) = k11 / det;
  const RM& E = data.k_ei;
  for (int j = 1; j <= 8; ++j)
    for (int i = 1; i <= 8; ++i) {
      // Entry (i, j) of k_ei times k_ii_inverse times the transpose of k_ei, the part of the
      // stiffness that is lost when the internal node is free to move.
      double s = 0.0;
      for (int p = 1; p <= 2; ++p)
        for (int q = 1; q <= 2; ++q) s += E(i, p) * M(p, q) * E(j, q);
      S(i, j) = K(i, j) - s;
    }
}

// Strains at the three corners of one triangle; returns its area.
static double calculate_triangle_strains(const RCV& u, const RCV& w, const int dofs[8], const RM& X, const RM& Y,
                                         RCV& ex, RCV& ey, RCV& gxy, RCV& mid) {
  for (int r = 1; r <= 3; ++r) {
    // The fourth function is that of the internal node. Its displacement w is not part of u, so
    // its share is added apart from the corner loop.
    double sx = X(r, 4) * w(1), sy = Y(r, 4) * w(2), sxy = Y(r, 4) * w(1) + X(r, 4) * w(2);
    for (int k = 1; k <= 3; ++k) {
      // dofs holds u and v of each corner in turn: corner k = 2 reads dofs[2] and dofs[3].
      const double uk = u(dofs[2 * k - 2]), vk = u(dofs[2 * k - 1]);
      sx += X(r, k) * uk;
      sy += Y(r, k) * vk;
      sxy += Y(r, k) * uk + X(r, k) * vk;
    }
    ex(r) = sx, ey(r) = sy, gxy(r) = sxy;
  }
  // Point 1 takes the mean of the four strains at the diagonal's ends.
  mid(1) += (ex(1) + ex(2)) / 4.0;
  mid(2) += (ey(1) + ey(2)) / 4.0;
  mid(3) += (gxy(1) + gxy(2)) / 4.0;
  return 0.0;
}

// G and H of one triangle from its corner stresses: forces into F and the internal ones.
static void integrate_triangle(const int nodes[4], const int dofs[8], double w, const RM& X, const RM& Y,
                               const RCV& sx, const RCV& sy, const RCV& txy, RCV& internal_force, RCV& F) {
  for (int j = 1; j <= 4; ++j) {
    // Same corner rule as in the stiffness, with the factor 1/12 carried by w. With X = 1 and sx =
    // 1 at the three corners, G is 3 times (3 + 1) = 12, and w = A h/12 turns it into A h.
    const double SX = X(1, j) + X(2, j) + X(3, j), SY = Y(1, j) + Y(2, j) + Y(3, j);
    double G = 0.0, H = 0.0;
    for (int r = 1; r <= 3; ++r) {
      G += (SX + X(r, j)) * sx(r) + (SY + Y(r, j)) * txy(r);
      H += (SY + Y(r, j)) * sy(r) + (SX + X(r, j)) * txy(r);
    }
    // The internal node has no place among the eight outer dofs of F. Its forces are collected
    // apart and condensed by the caller once both triangles are in.
    if (nodes[j - 1] == 5) {
      internal_force(1) += w * G;
      internal_force(2) += w * H;
    } else {
      F(dofs[2 * j - 2]) += w * G;
      F(dofs[2 * j - 1]) += w * H;
    }
  }
}

// Works in two passes: strains of both triangles first, then stresses and forces, and finally the
// condensation. It relies on k_ei and k_ii_inverse as calculate_elem_stiff last stored them, so
// that routine must have run for the element before.
void ZKQ104_2D::calculate_elem_forces(ZKElementGroup* group, ZKElement* element, const RCV& u, double h,
                                      const RM& coords, RCV& F, unsigned request) {
  ZKFEModel* model = current_model();
  // The share of the step's initial strains that the right-hand side has carried so far.
  const double lambda = model->element_load_factor;
  const int s = initial_strain_switch(model);
  ZKQ10_Data& data = element_data(element);
  const int diagonal = get_diagonal_flag(&data);
  ZKElementState& state = element_state(group, element);
  RCVO& a = scratch<RCVO>(Q10_A);
  RCVO& b = scratch<RCVO>(Q10_B);
  RCVO& mid = scratch<RCVO>(MID_POINT_EPS);
  RCVO& deps = scratch<RCVO>(DEPS_INI_VECTOR);
  RCVO& tau = scratch<RCVO>(TAU_VECTOR);
  // Each triangle has its own tables and strains because the first pass must finish for both
  // before the second reads them.
  RMO* X[2] = {&scratch<RMO>(U1), &scratch<RMO>(U2)};
  RMO* Y[2] = {&scratch<RMO>(V1), &scratch<RMO>(V2)};
  RCVO* ex[2] = {&scratch<RCVO>(EPS1_X), &scratch<RCVO>(EPS2_X)};
  RCVO* ey[2] = {&scratch<RCVO>(EPS1_Y), &scratch<RCVO>(EPS2_Y)};
  RCVO* gxy[2] = {&scratch<RCVO>(GAMA1_XY), &scratch<RCVO>(GAMA2_XY)};
  RCV* stresses[3] = {&scratch<RCVO>(SIG_X), &scratch<RCVO>(SIG_Y), &scratch<RCVO>(TAU_XY)};
  // These three are summed into by both triangles. For mid, each triangle adds a quarter of two
  // corner strains: 0.1 and 0.3 in one and 0.2 and 0.2 in the other give 0.1 + 0.1 = 0.2.
  data.internal_force.zero();
  mid.zero();
  F.zero();
  int nodes[4], dofs[8];
  double area[2];
  for (int t = 0; t < 2; ++t) {
    get_triangle_indices(diagonal, t + 1, nodes, dofs);
    area[t] = triangle_tables(element, group, nodes, coords, a, b, *X[t], *Y[t]);
    calculate_triangle_strains(u, data.internal_displacement, dofs, *X[t], *Y[t], *ex[t], *ey[t], *gxy[t], mid);
  }
  const ZKMaterial::UpdateFlag update =
      (request & zk_request::END_OF_STEP) != 0 ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE;
  // Point 1, the internal point: its state follows the mean strain; its stress is not used.
  deps.zero();
  ZKMaterial& material = point_material(group, element, 1);
  // nodes still describes triangle 2 after the loop above, while point 1 is evaluated with the
  // nodes of triangle 1.
  get_triangle_indices(diagonal, 1, nodes, dofs);
  if (s != 0) add_initial_strains(element, nodes, expansion_coeff(material, state, 1), -lambda, 1, deps);
  state.calculate_response(material, 1, mid, deps, update, tau, 1, 0);
  for (int t = 0; t < 2; ++t) {
    // Refilled because nodes and dofs are shared by both triangles; stale ones would send forces
    // to the wrong dofs.
    get_triangle_indices(diagonal, t + 1, nodes, dofs);
    const RCV* strains[3] = {ex[t], ey[t], gxy[t]};
    calculate_triangle_forces(element, t + 1, nodes, dofs, h, state, group, strains, stresses, *X[t], *Y[t], area[t],
                              data.internal_force, F, request, lambda, s);
  }
  // Condensation of the internal-dof forces.
  const RM& E = data.k_ei;
  const RM& M = data.k_ii_inverse;
  // Must follow both triangles, since internal_force is complete only then. When the internal
  // forces balance internal_load, the bracket is zero and F keeps the plain corner forces.
  for (int k = 1; k <= 8; ++k)
    for (int p = 1; p <= 2; ++p) {
      const double c = E(k, 1) * M(1, p) + E(k, 2) * M(2, p);
      F(k) += c * (data.internal_load(p) - data.internal_force(p));
    }
}

double ZKQ104_2D::calculate_triangle_forces(ZKElement* element, int triangle, const int nodes[4], const int dofs[8],
                                            double h, ZKElementState& state, ZKElementGroup* group,
                                            const RCV* strains[3], RCV* stresses[3], const RM& X, const RM& Y,
                                            double A, RCV& internal_force, RCV& F, unsigned request, double lambda,
                                            int switch_ini) {
  RCVO& eps = scratch<RCVO>(EPS_VECTOR);
  RCVO& deps = scratch<RCVO>(DEPS_INI_VECTOR);
  RCVO& tau = scratch<RCVO>(TAU_VECTOR);
  const ZKMaterial::UpdateFlag update =
      (request & zk_request::END_OF_STEP) != 0 ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE;
  // Triangle 1 uses material points 2 to 4 and triangle 2 points 5 to 7; point 1 is the internal
  // one. Corner r = 3 of triangle 2 is thus point 7.
  const int base = triangle == 1 ? 1 : 4;
  const bool own_expansion = dynamic_cast<ZKQ10Tarno4_2D*>(this) == nullptr;
  for (int r = 1; r <= 3; ++r) {
    const int p = base + r;
    // The vector is shared with the caller and with the previous corner. With the initial strains
    // switched off it must still go into the response as zeros.
    deps.zero();
    ZKMaterial& material = point_material(group, element, p);
    if (switch_ini != 0) {
      const double e = own_expansion ? expansion_coeff(material, state, p)
                                     : expansion_coeff(point_material(group, element, 1), state, 1);
      add_initial_strains(element, nodes, e, -lambda, p, deps);
    }
    eps(1) = (*strains[0])(r), eps(2) = (*strains[1])(r), eps(3) = (*strains[2])(r);
    state.calculate_response(material, p, eps, deps, update, tau, r == 1 ? 1 : -1, 0);
    (*stresses[0])(r) = tau(1), (*stresses[1])(r) = tau(2), (*stresses[2])(r) = tau(3);
  }
  // Has to wait for all three corners, because each nodal force combines the stresses of the whole
  // triangle.
  integrate_triangle(nodes, dofs, A * h / 12.0, X, Y, *stresses[0], *stresses[1], *stresses[2], internal_force, F);
  return 0.0;
}

double ZKQ10Tarno4_2D::calculate_triangle_forces(ZKElement* element, int triangle, const int nodes[4],
                                                 const int dofs[8], double h, ZKElementState& state,
                                                 ZKElementGroup* group, const RCV* strains[3], RCV* stresses[3],
                                                 const RM& X, const RM& Y, double A, RCV& internal_force, RCV& F,
                                                 unsigned request, double lambda, int switch_ini) {
  // The same computation; the expansion of every corner is that of point 1.
  return ZKQ104_2D::calculate_triangle_forces(element, triangle, nodes, dofs, h, state, group, strains, stresses, X, Y,
                                              A, internal_force, F, request, lambda, switch_ini);
}

// Turns initial strains and stresses into corner stresses, integrates them to nodal forces and
// condenses the internal ones. Like calculate_elem_forces it needs the blocks stored by
// calculate_elem_stiff, and it overwrites the element's internal_force.
void ZKQ104_2D::calculate_elem_forces1(ZKElementGroup* group, ZKElement* element, double h, const RM& coords,
                                       int switch_strains, int switch_stresses, double multiplier, RCV& R,
                                       int& found_flag) {
  ZKQ10_Data& data = element_data(element);
  const int diagonal = get_diagonal_flag(&data);
  ZKElementState& state = element_state(group, element);
  const bool own_point = dynamic_cast<ZKQ10Tarno4_2D*>(this) == nullptr;
  RMO& D = scratch<RMO>(MAT_STIFF);
  RCVO& strain = scratch<RCVO>(DEPS_INI_VECTOR);
  RCVO& a = scratch<RCVO>(Q10_A);
  RCVO& b = scratch<RCVO>(Q10_B);
  RMO& X = scratch<RMO>(U1);
  RMO& Y = scratch<RMO>(V1);
  RCVO& sx = scratch<RCVO>(SIG_X);
  RCVO& sy = scratch<RCVO>(SIG_Y);
  RCVO& txy = scratch<RCVO>(TAU_XY);
  data.internal_force.zero();
  R.zero();
  bool found = false;
  // Raised before use, so the corners take points 2 to 7 in the same order as in
  // calculate_triangle_forces. Point 1 adds no force of its own.
  int p = 1;
  int nodes[4], dofs[8];
  RCV s0(3);
  for (int t = 1; t <= 2; ++t) {
    get_triangle_indices(diagonal, t, nodes, dofs);
    for (int r = 1; r <= 3; ++r) {
      ++p;
      ZKMaterial& material = point_material(group, element, p);
      // Both sources below work on s0, so it has to start from zero at each corner.
      s0.zero();
      if (switch_strains != 0) {
        // The variant turns every corner's initial strain into stress with point 1.
        ZKMaterial& source = own_point ? material : point_material(group, element, 1);
        const int q = own_point ? p : 1;
        if (add_stresses_from_initial_strains_and_temperature_load(source, state, q, element, nodes,
                                                                   expansion_coeff(source, state, q), D, strain,
                                                                   multiplier, p, s0) != 0)
          found = true;
      }
      // Initial stresses enter with the sign opposite to that of initial strains: in sigma = D
      // (eps - eps0) + sigma0 the two stand on opposite sides.
      if (switch_stresses != 0 && add_initial_stresses(element, -multiplier, p, s0) != 0) found = true;
      // An element with neither kind leaves here at its first corner, with R zero and found_flag
      // as the caller set it. found is not reset between corners, so after one hit the rest are
      // all processed.
      if (!found) return;
      found_flag = 1;
      sx(r) = s0(1), sy(r) = s0(2), txy(r) = s0(3);
    }
    const double A = triangle_tables(element, group, nodes, coords, a, b, X, Y);
    integrate_triangle(nodes, dofs, A * h / 12.0, X, Y, sx, sy, txy, data.internal_force, R);
  }
  const RM& E = data.k_ei;
  const RM& M = data.k_ii_inverse;
  // The same elimination as in calculate_elem_forces, but internal_load takes no part in it.
  for (int k = 1; k <= 8; ++k)
    for (int q = 1; q <= 2; ++q) R(k) -= (E(k, 1) * M(1, q) + E(k, 2) * M(2, q)) * data.internal_force(q);
}

// Plain forwarding is enough, because the base routine recognises this class by its dynamic_cast
// and then takes point 1 as the source.
void ZKQ10Tarno4_2D::calculate_elem_forces1(ZKElementGroup* group, ZKElement* element, double h, const RM& coords,
                                            int switch_strains, int switch_stresses, double multiplier, RCV& R,
                                            int& found) {
  ZKQ104_2D::calculate_elem_forces1(group, element, h, coords, switch_strains, switch_stresses, multiplier, R, found);
}

// Solves the two internal equations for the change that goes with du: minus k_ii_inverse times the
// transposed k_ei times du. The result is added to the stored displacement, so the routine must
// run once per increment, before a new stiffness replaces the two blocks. With an inverse of
// diag(0.5, 0.5) and c = (4, 2), the changes are -2 and -1.
void ZKQ104_2D::calculate_elem_internal_variables(ZKElement* element, const RCV& du) {
  ZKQ10_Data& data = element_data(element);
  const RM& E = data.k_ei;
  const RM& M = data.k_ii_inverse;
  double c[2] = {0.0, 0.0};
  for (int q = 1; q <= 2; ++q)
    for (int k = 1; k <= 8 && k <= du.rows(); ++k) c[q - 1] += E(k, q) * du(k);
  for (int p = 1; p <= 2; ++p) data.internal_displacement(p) -= M(p, 1) * c[0] + M(p, 2) * c[1];
}

// Gives the recovery, which only adds increments, a fresh starting point.
void ZKQ104_2D::zero_elem_internal_displacement(ZKElement* element) { element_data(element).internal_displacement.zero(); }
