// The continuum-based layered shell: Jacobian through the thickness, displacement
// gradients, strain-displacement and stress matrices, displacement interpolation.
#include "ZKIsoIdealisation/ZKIsoIdealisation18.h"

#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

// Works out, at one height zeta in the thickness, the geometry and the strain matrices of a shell
// with five unknowns per node: three displacements and the rotations alpha about v1 and beta about
// v2. calculate_dxdr gives the inverse Jacobian that calculate_dudx and calculate_du_tdtdx take.
// Both order their gradients by rows 3(i-1)+c for du_i/dx_c, and calculate_b, add_b_l1 and
// add_nonlinear_strains rely on that order. Strain rows run 11, 22, 33, 12, 23, 13 with
// engineering shears. add_b_l1 adds to B, so calculate_b, which clears it, has to run first.
typedef ZKIsoIdealisation<LAYERED_SHELL_2D> Shell2D;

namespace {

// A node's coordinate; a geometrically linear shell keeps to the input geometry, which the
// steps do not move.
template <class Self>
double node_x(const Self* self, ZKFEModel* model, ZKElement* element, int k, int c) {
  return zk_ideal::linear_geometry(dynamic_cast<const ZKElementType*>(self)) ? zk_ideal::node_ref_coord(model, element, k, c)
                                                                              : zk_ideal::node_coord(model, element, k, c);
}

}  // namespace

void Shell2D::calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM&, RM&) {
  ZKFEModel* model = zk_ideal::current_model();
  // A negative node count stands for its magnitude, and columns of X beyond that count keep their
  // old values.
  const int n = nodes < 0 ? -nodes : nodes;
  for (int j = 1; j <= n && j <= X.columns(); ++j)
    for (int c = 1; c <= 3; ++c) X(c, j) = node_x(this, model, element, j, c);
}

// Masked gathering is not supported for this shell: the call raises an assertion and writes
// nothing to the output vectors.
void Shell2D::get_masked_local_elem_variables(ZKGlobalVector&, ZKElement*, unsigned, unsigned, RM&, RCV&, RCV&,
                                              ZKElementType*) {
  zk_ideal::raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/get_local_elem_variables(LAYERED_SHELL_2D)",
                            "0");
}

void Shell2D::calculate_a_value(const char* expression, RM& points, RCV& result) {
  // A copy of the input's evaluator, so that the thickness formula knows the variables
  // defined in the input.
  EvalParser& parser = zk_ideal::thread_axis_parser();
  const int level = ZKZeltoStreams::use_zkinp_id;
  // parser is a reference, so the assignment below overwrites the thread's own parser, which still
  // holds the input's variables after this call. Without an open input that has an evaluator, the
  // thread's parser is used as it stands.
  if (level >= 1 && level <= ZKZeltoStreams::zkinp_ptr_heap.GetSize() && ZKZeltoStreams::zkinp_ptr() != nullptr &&
      zkinp.eval_parser_ptr != nullptr)
    parser = *zkinp.eval_parser_ptr;
  for (int i = 1; i <= points.columns() && i <= result.rows(); ++i)
    result(i) = parser.evaluate(expression, 3, "x", points(1, i), "y", points(2, i), "z", points(3, i));
}

// Interpolates the nodal thicknesses with the shape functions: h = (0.25, 0.75) and thicknesses
// (1, 2) give 0.25 + 1.5 = 1.75.
double Shell2D::calculate_thickness_at_ip(RCV& thickness, RCV& h) {
  double t = 0.0;
  for (int i = 1; i <= h.rows(); ++i) t += h(i) * thickness(i);
  return t;
}

// Differentiates x = sum of h_j (x_j + zeta t_j/2 vn_j). Rows of J are the directions r, s, zeta
// and columns are x, y, z, so J_inverse(c, k) is the derivative of natural coordinate k by x_c.
void Shell2D::calculate_dxdr(int n, ZKElement* element, double zeta, RCV& thickness, RCV& h, RM& dh, RM& vn, RMO& J,
                             RMO& J_inverse, double& det) {
  ZKFEModel* model = zk_ideal::current_model();
  J.SetSize(3, 3);
  J.zero();
  for (int j = 1; j <= n; ++j) {
    const double half = 0.5 * thickness(j);
    for (int c = 1; c <= 3; ++c) {
      // The point on the node's director at height zeta: with thickness 2 and zeta 0.5 it lies 0.5
      // along vn from the node.
      const double x = node_x(this, model, element, j, c) + zeta * half * vn(j, c);
      J(1, c) += x * dh(j, 1);
      J(2, c) += x * dh(j, 2);
      // The position is linear in zeta, so this row does not depend on zeta itself.
      J(3, c) += h(j) * half * vn(j, c);
    }
  }
  // The inverse from the cofactors: J^-1 = adj(J) / det.
  double a[3][3], adj[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) a[i][k] = J(i + 1, k + 1);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      // The cyclic indices carry the cofactor signs, so no alternating factor is needed. For i =
      // 0, k = 1 they give a[2][1] a[0][2] - a[2][2] a[0][1], which is already the negated minor.
      const int r1 = (k + 1) % 3, r2 = (k + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      adj[i][k] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
    }
  det = a[0][0] * adj[0][0] + a[0][1] * adj[1][0] + a[0][2] * adj[2][0];
  J_inverse.SetSize(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) J_inverse(i + 1, k + 1) = adj[i][k] / det;
}

void Shell2D::calculate_dudx(int n, RCV& h, RM& dh, double zeta, RCV& thickness, RM& v1, RM& v2, RM& J_inverse,
                             RM& D) {
  D.zero();
  for (int j = 1; j <= n; ++j) {
    double g[3], w[3];
    const double half = 0.5 * thickness(j);
    for (int c = 0; c < 3; ++c) {
      // The shape functions do not vary with zeta, so the third column of the inverse plays no
      // part in their gradient.
      g[c] = J_inverse(c + 1, 1) * dh(j, 1) + J_inverse(c + 1, 2) * dh(j, 2);
      // The product rule on h_j zeta t_j/2: one term from the gradient of h_j, the other from the
      // gradient of zeta.
      w[c] = half * (zeta * g[c] + h(j) * J_inverse(c + 1, 3));
    }
    const int col = 5 * (j - 1);
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) {
        D(3 * i + c + 1, col + i + 1) = g[c];
        // A small rotation alpha about v1 moves the director by -alpha v2, and beta about v2 moves
        // it by +beta v1. calculate_u uses the same signs, and the two must change together.
        D(3 * i + c + 1, col + 4) = -v2(j, i + 1) * w[c];
        D(3 * i + c + 1, col + 5) = v1(j, i + 1) * w[c];
      }
  }
}

void Shell2D::calculate_b(int n, RM& D, RM& B, RM* G) {
  B.zero();
  if (G != nullptr) G->zero();
  for (int k = 1; k <= 5 * n; ++k) {
    double q[10];
    for (int r = 1; r <= 9; ++r) q[r] = D(r, k);
    B(1, k) = q[1], B(2, k) = q[5], B(3, k) = q[9];
    B(4, k) = q[2] + q[4], B(5, k) = q[6] + q[8], B(6, k) = q[3] + q[7];
    if (G != nullptr) {
      // G regroups the rows by derivative direction: first du1, du2, du3 by x1, then by x2, then
      // by x3. This fits the 3x3 blocks of the stress matrix from calculate_ttau.
      static constexpr int order[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
      for (int r = 0; r < 9; ++r) (*G)(r + 1, k) = q[order[r]];
    }
  }
}

// Takes the rotation part from the change of the director between the two frames, not from entries
// 4 and 5 of du, which are never read here. Finite director changes are thus followed without
// linearising them.
void Shell2D::calculate_du_tdtdx(int n, RCV& du, RCV& h, RM& dh, double zeta, RCV& thickness, RM& vn_start,
                                 RM& vn_end, RM& J_inverse, RCV& gradient) {
  double natural[3][3] = {};  // natural[k][i]: d (increment component i) / d (r, s, zeta)_k
  for (int j = 1; j <= n; ++j) {
    const double half = 0.5 * thickness(j);
    for (int i = 0; i < 3; ++i) {
      const double dvn = vn_end(j, i + 1) - vn_start(j, i + 1);
      const double v = du(5 * (j - 1) + i + 1) + zeta * half * dvn;
      natural[0][i] += dh(j, 1) * v;
      natural[1][i] += dh(j, 2) * v;
      natural[2][i] += h(j) * half * dvn;
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += J_inverse(c + 1, k + 1) * natural[k][i];
      gradient(3 * i + c + 1) = s;
    }
}

// Adds the quadratic Green-Lagrange terms to eps, which must already hold the linear ones, and
// sets F to the identity plus the gradient. With d(1) = 0.1 alone, eps(1) grows by 0.005 and F(1,
// 1) becomes 1.1.
void Shell2D::add_nonlinear_strains(RCV& d, RCV& eps, RM& F) {
  eps(1) += 0.5 * (d(1) * d(1) + d(4) * d(4) + d(7) * d(7));
  eps(2) += 0.5 * (d(2) * d(2) + d(5) * d(5) + d(8) * d(8));
  eps(3) += 0.5 * (d(3) * d(3) + d(6) * d(6) + d(9) * d(9));
  eps(4) += d(1) * d(2) + d(4) * d(5) + d(7) * d(8);
  eps(5) += d(2) * d(3) + d(5) * d(6) + d(8) * d(9);
  eps(6) += d(1) * d(3) + d(4) * d(6) + d(7) * d(9);
  F.zero();
  for (int i = 1; i <= 3; ++i)
    for (int c = 1; c <= 3; ++c) F(i, c) = (i == c ? 1.0 : 0.0) + d(3 * (i - 1) + c);
}

// The derivative of those quadratic terms by each unknown: 0.5 d(1)^2 contributes d(1) times row 1
// of D, and a shear product contributes two terms per displacement component.
void Shell2D::add_b_l1(int n, RM& D, RCV& d, RM& B) {
  for (int k = 1; k <= 5 * n; ++k) {
    double q[10], e[10];
    for (int r = 1; r <= 9; ++r) q[r] = D(r, k), e[r] = d(r);
    B(1, k) += e[1] * q[1] + e[4] * q[4] + e[7] * q[7];
    B(2, k) += e[2] * q[2] + e[5] * q[5] + e[8] * q[8];
    B(3, k) += e[3] * q[3] + e[6] * q[6] + e[9] * q[9];
    B(4, k) += e[1] * q[2] + e[2] * q[1] + e[4] * q[5] + e[5] * q[4] + e[7] * q[8] + e[8] * q[7];
    B(5, k) += e[2] * q[3] + e[3] * q[2] + e[5] * q[6] + e[6] * q[5] + e[8] * q[9] + e[9] * q[8];
    B(6, k) += e[1] * q[3] + e[3] * q[1] + e[4] * q[6] + e[6] * q[4] + e[7] * q[9] + e[9] * q[7];
  }
}

void Shell2D::calculate_ttau(RCV& sigma, RM& S) {
  S.zero();
  add_to_ttau(sigma, S);
}

void Shell2D::add_to_ttau(RCV& sigma, RM& S) {
  // Block (a, b) of directions a, b: its last diagonal entry accumulates, the rest follow.
  const int a_of[6] = {1, 2, 3, 1, 2, 1}, b_of[6] = {1, 2, 3, 2, 3, 3};
  for (int m = 0; m < 6; ++m) {
    const int a = a_of[m], b = b_of[m];
    // For the 12 stress, a = 1 and b = 2: S(3, 6) accumulates and is then copied to S(1, 4) and
    // S(2, 5) and to the mirrored block. The other diagonal entries are overwritten, so S should
    // hold only what this method wrote.
    S(3 * a, 3 * b) += sigma(m + 1);
    const double v = S(3 * a, 3 * b);
    for (int i = 1; i <= 3; ++i) {
      S(3 * (a - 1) + i, 3 * (b - 1) + i) = v;
      S(3 * (b - 1) + i, 3 * (a - 1) + i) = v;
    }
  }
}

// Fills N so that N times the nodal unknowns gives the displacement at height zeta; on the
// mid-surface, zeta = 0, the rotation columns vanish.
void Shell2D::calculate_u(int n, RCVO& h, double zeta, RCVO& thickness, RMO& v1, RMO& v2, RMO& N) {
  N.zero();
  for (int j = 1; j <= n; ++j) {
    const double c = h(j) * thickness(j) * zeta / 2.0;
    const int col = 5 * (j - 1);
    for (int i = 1; i <= 3; ++i) {
      N(i, col + i) = h(j);
      N(i, col + 4) = -c * v2(j, i);
      N(i, col + 5) = c * v1(j, i);
    }
  }
}

void Shell2D::calculate_elem_mass(RM& N, double factor, RM& work, RM& mass) {
  const int n = N.columns();
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) {
      double s = 0.0;
      for (int r = 1; r <= N.rows(); ++r) s += N(r, i) * N(r, k);
      // work keeps this call's contribution alone, while mass accumulates over the calls and has
      // to be cleared by the caller beforehand.
      work(i, k) = factor * s;
      mass(i, k) += work(i, k);
    }
}
