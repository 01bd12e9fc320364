// The numerical routines of the degenerated layered shell.
#include "ZKAhmadElement/ZKAhmadKernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "ZKIsoIdealisation/ZKCppAhmadElementIdeal.h"

namespace {

// Computes the strain-displacement matrices, stiffness terms and load terms of a degenerated
// layered shell at one integration point. calculate_ahmad_b_matrix drives the geometry: it
// evaluates the shape functions, asks AhmadLayers for the zeta and weight of the layer, and has
// calculate_ahmad_jacobian fill B, G and det. The stiffness and force routines then add their
// share into the caller's arrays. Matrices are column-major with 1-based indices, and work is a
// row of 3-vectors numbered from 1. The caller owns work, bdumy, B and G, and bdumy must keep its
// contents from one point to the next.
inline double& at(double* a, int ld, int r, int c) { return a[(c - 1) * ld + (r - 1)]; }
inline double at(const double* a, int ld, int r, int c) { return a[(c - 1) * ld + (r - 1)]; }
inline double* vec(double* w, int v) { return w + 3 * (v - 1); }
inline const double* vec(const double* w, int v) { return w + 3 * (v - 1); }
inline double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void cross(const double* a, const double* b, double* c) {
  const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  c[0] = r[0], c[1] = r[1], c[2] = r[2];
}

uint64_t length_of(const char* label) { return label != nullptr ? static_cast<uint64_t>(std::strlen(label)) : 0u; }

// Vectors 1-4: position and the rows of J at zeta, over the eight serendipity functions.
void geometry_rows(const double* shape, const double* coord, int nn, double zeta, double* work) {
  for (int v = 1; v <= 4; ++v)
    for (int c = 0; c < 3; ++c) vec(work, v)[c] = 0.0;
  for (int k = 1; k <= 8; ++k) {
    const double N = at(shape, 3, 1, k), Nx = at(shape, 3, 2, k), Ne = at(shape, 3, 3, k);
    for (int c = 1; c <= 3; ++c) {
      // Column c of coord holds the top coordinate and column c + 4 the bottom one. The position
      // is linear in zeta, so half their difference is the zeta derivative at any depth.
      const double top = at(coord, nn, k, c), bottom = at(coord, nn, k, c + 4);
      const double x = 0.5 * ((1.0 + zeta) * top + (1.0 - zeta) * bottom);
      vec(work, 1)[c - 1] += N * x;
      vec(work, 2)[c - 1] += Nx * x;
      vec(work, 3)[c - 1] += Ne * x;
      vec(work, 4)[c - 1] += N * 0.5 * (top - bottom);
    }
  }
}

}  // namespace

// Ordinary layers are stacked upwards from zeta = -1, with thicknesses in zeta units. For t =
// {0.5, 1.5}, layer 2 gives zeta = -1 + 0.5 + 0.75 = 0.25 and weight 1.5. Numbers above nl read
// the further layers, which carry their own positions and add nothing to the stack.
void zk_ahmad::AhmadLayers::layer(int l, double& zeta, double& weight) const {
  if (l <= nl) {
    double below = 0.0;
    for (int h = 1; h < l; ++h) below += t[h - 1];
    zeta = -1.0 + below + 0.5 * t[l - 1];
    weight = t[l - 1];
    return;
  }
  zeta = further_pos[l - nl - 1];
  weight = further_t[l - nl - 1];
}

// Slots 0 to 2 take the in-plane rule, with n forced to 2 or 3. Slots 3 and 4 take the two-point
// rule whatever n is, because the shear sampling reads its points there.
void set_ahmad_gauss_points(int n, double* posgp, double* weigp) {
  for (int e = 0; e < 5; ++e) posgp[e] = weigp[e] = 0.0;
  if (n < 3) {
    n = 2;
    posgp[0] = -0.577350269189626, weigp[0] = 1.0;
  } else {
    n = 3;
    posgp[0] = -0.774596669241483, posgp[1] = 0.0;
    weigp[0] = 5.0 / 9.0, weigp[1] = 8.0 / 9.0;
  }
  // For n = 3 this writes slot 2 alone and leaves the middle point as set above.
  for (int m = 1; m <= n / 2; ++m) posgp[n - m] = -posgp[m - 1], weigp[n - m] = weigp[m - 1];
  posgp[3] = -1.0 / std::sqrt(3.0), posgp[4] = 1.0 / std::sqrt(3.0);
  weigp[3] = weigp[4] = 1.0;
}

void calculate_ahmad_shape_functions(double* shape, double xi, double eta) {
  // The nodes run round the edge from (-1, -1), so corners have odd numbers and a zero coordinate
  // marks a midside node.
  static const double kXi[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
  static const double kEta[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
  for (int k = 1; k <= 8; ++k) {
    const double a = kXi[k - 1], b = kEta[k - 1];
    double N, Nx, Ne;
    if (a != 0.0 && b != 0.0) {
      const double p = 1.0 + xi * a, q = 1.0 + eta * b, r = xi * a + eta * b - 1.0;
      N = 0.25 * p * q * r;
      // Product rule on p * r, both of which have the xi derivative a.
      Nx = 0.25 * a * q * (r + p);
      Ne = 0.25 * b * p * (r + q);
    } else if (a == 0.0) {
      N = 0.5 * (1.0 - xi * xi) * (1.0 + eta * b);
      Nx = -xi * (1.0 + eta * b);
      Ne = 0.5 * b * (1.0 - xi * xi);
    } else {
      N = 0.5 * (1.0 + xi * a) * (1.0 - eta * eta);
      Nx = 0.5 * a * (1.0 - eta * eta);
      Ne = -eta * (1.0 + xi * a);
    }
    at(shape, 3, 1, k) = N, at(shape, 3, 2, k) = Nx, at(shape, 3, 3, k) = Ne;
  }
  // The ninth function is a bubble that vanishes on the element edges. The other eight are not
  // reduced by it: at the centre they already sum to 4 * (-0.25) + 4 * 0.5 = 1, so the ninth
  // node's values are increments to their interpolation, not total displacements.
  at(shape, 3, 1, 9) = (1.0 - xi * xi) * (1.0 - eta * eta);
  at(shape, 3, 2, 9) = -2.0 * xi * (1.0 - eta * eta);
  at(shape, 3, 3, 9) = -2.0 * eta * (1.0 - xi * xi);
}

// mode sets how far the work goes: 2 stops after the gradients and det, 4 after the local frame.
// Mode 0 fills G with the two transverse shear rows and leaves B untouched, so B may be null; mode
// 1 fills both B and G.
void calculate_ahmad_jacobian(double* B, const double* shape, const double* thick, int mode, int nnode, int ndof,
                              double zeta, const double* coord, const double* ref_coord, int use_reference_vector,
                              const double* dicos, int nn, double* G, double* work, double& det_inverse, double& det,
                              const char* label) {
  const uint64_t len = length_of(label);
  double s = 0.0, w = 0.0;
  static const int one = 1, two = 2, four = 4, five = 5, six = 6, eight = 8, ten = 10;
  (void)five;
  // The in-plane reference direction (vector 8).
  if (use_reference_vector < 1) {
    geometry_rows(shape, ref_coord, nn, zeta, work);
    cross(vec(work, 2), vec(work, 3), vec(work, 10));
    ZKCppAhmadElementIdeal::FRAME(eight, ten, ten, one, work, s, w, label, len);
  } else {
    for (int c = 1; c <= 3; ++c) vec(work, 8)[c - 1] = at(ref_coord, nn, 1, c) - at(ref_coord, nn, 1, c + 4);
  }
  // This overwrites vectors 1-4, which the reference geometry may have used above, so it has to
  // follow the setting of vector 8.
  geometry_rows(shape, coord, nn, zeta, work);
  // Gradients of xi, eta, zeta: the inverse transpose of the rows of J.
  ZKCppAhmadElementIdeal::MATM(two, five, five, one, work, s, w, label, len);
  double c34[3];
  cross(vec(work, 3), vec(work, 4), c34);
  det = dot(vec(work, 2), c34);
  // Taken before the next FRAME call, which is handed the same s.
  det_inverse = s;
  if (mode == 2) return;
  cross(vec(work, 2), vec(work, 3), vec(work, 10));
  ZKCppAhmadElementIdeal::FRAME(eight, ten, ten, six, work, s, w, label, len);
  if (mode == 4) return;
  const double* x[3] = {vec(work, 8), vec(work, 9), vec(work, 10)};
  const double *gxi = vec(work, 5), *geta = vec(work, 6), *gzeta = vec(work, 7);
  (void)four;
  for (int k = 1; k <= nnode; ++k) {
    const double N = at(shape, 3, 1, k), Nx = at(shape, 3, 2, k), Ne = at(shape, 3, 3, k);
    const double h2 = 0.5 * thick[k - 1];
    for (int d = 1; d <= 5; ++d) {
      const int c = 5 * (k - 1) + d;
      // Drops the last dofs when ndof is below 5 * nnode: with ndof = 40, a ninth node contributes
      // no columns.
      if (c > ndof) break;
      // Unit dof field u = a (c1 N + ...) : L = a (x) g with the gradient g below.
      double a[3] = {0.0, 0.0, 0.0}, c1 = 1.0, c2 = 0.0;
      if (d <= 3) {
        a[d - 1] = 1.0;
      } else {
        const double* V = vec(dicos, 3 * (k - 1) + (d == 4 ? 1 : 2));
        const double sign = d == 4 ? 1.0 : -1.0;
        for (int e = 0; e < 3; ++e) a[e] = sign * V[e];
        // A rotation moves the point by zeta * h2 * N along a nodal director, so its gradient has
        // an in-plane part that grows with zeta and a part along gzeta that remains at the
        // mid-surface.
        c1 = zeta * h2, c2 = h2 * N;
      }
      double g[3];
      for (int e = 0; e < 3; ++e) g[e] = c1 * (Nx * gxi[e] + Ne * geta[e]) + c2 * gzeta[e];
      double pa[3], pg[3];
      for (int p = 0; p < 3; ++p) pa[p] = dot(x[p], a), pg[p] = dot(x[p], g);
      // L'_pq = (x'_p . a)(x'_q . g)
      auto Lp = [&](int p, int q) { return pa[p - 1] * pg[q - 1]; };
      if (mode == 0) {
        at(G, 2, 1, c) = Lp(1, 3) + Lp(3, 1);
        at(G, 2, 2, c) = Lp(2, 3) + Lp(3, 2);
        continue;
      }
      at(B, 5, 1, c) = Lp(1, 1);
      at(B, 5, 2, c) = Lp(2, 2);
      at(B, 5, 3, c) = Lp(1, 2) + Lp(2, 1);
      at(B, 5, 4, c) = Lp(1, 3) + Lp(3, 1);
      at(B, 5, 5, c) = Lp(2, 3) + Lp(3, 2);
      // In this mode G holds the local slopes of the normal displacement, which the nonlinear and
      // geometric terms use.
      at(G, 2, 1, c) = Lp(3, 1);
      at(G, 2, 2, c) = Lp(3, 2);
    }
  }
}

// With a != b the transverse shear rows of B are replaced by values interpolated from four
// sampling points. These are stored in bdumy at the point i = j = l = 1, so that point must be
// computed first for each element. dV and det belong to the requested point, since its Jacobian is
// formed last.
void calculate_ahmad_b_matrix(double* shape, const double* coord, const double* ref_coord, int use_reference_vector,
                              const double* dicos, int nn, int ndof, int a, int b, int nnode,
                              const double* posgp, const double* weigp, const zk_ahmad::AhmadLayers& layers,
                              const double* thick, double* work, double& det_inverse, double& det, double* B,
                              double* G, double& dV, int i, int j, int l, double* bdumy, const char* label) {
  if (a != b && i == 1 && j == 1 && l == 1) {
    for (int s1 = 1; s1 <= 2; ++s1)
      for (int s2 = 1; s2 <= 2; ++s2) {
        // Sample s owns rows 2s - 1 and 2s of bdumy; the order, with s2 fastest, must match that
        // of ws below.
        const int s = 2 * (s1 - 1) + s2;
        calculate_ahmad_shape_functions(shape, posgp[s1 + 2], posgp[s2 + 2]);
        calculate_ahmad_jacobian(nullptr, shape, thick, 0, nnode, ndof, 0.0, coord, ref_coord,
                                 use_reference_vector, dicos, nn, G, work, det_inverse, det, label);
        for (int c = 1; c <= ndof; ++c) {
          at(bdumy, 8, 2 * s - 1, c) = at(G, 2, 1, c);
          at(bdumy, 8, 2 * s, c) = at(G, 2, 2, c);
        }
      }
  }
  const double xi = posgp[i - 1], eta = posgp[j - 1];
  calculate_ahmad_shape_functions(shape, xi, eta);
  double zeta = 0.0, t = 0.0;
  layers.layer(l, zeta, t);
  calculate_ahmad_jacobian(B, shape, thick, 1, nnode, ndof, zeta, coord, ref_coord, use_reference_vector, dicos, nn,
                           G, work, det_inverse, det, label);
  dV = det * weigp[i - 1] * weigp[j - 1] * t;
  if (a == b) return;
  const double z0 = posgp[3];
  // Bilinear weights that are 1 at their own sampling point and 0 at the others. With three-point
  // integration, xi / z0 reaches about 1.34, so the one-direction factors become about 1.17 and
  // -0.17 and the shear is extrapolated.
  const double ws[4] = {0.25 * (1.0 + xi / z0) * (1.0 + eta / z0), 0.25 * (1.0 + xi / z0) * (1.0 - eta / z0),
                        0.25 * (1.0 - xi / z0) * (1.0 + eta / z0), 0.25 * (1.0 - xi / z0) * (1.0 - eta / z0)};
  for (int c = 1; c <= ndof; ++c) {
    double x = 0.0, y = 0.0;
    for (int s = 1; s <= 4; ++s) x += ws[s - 1] * at(bdumy, 8, 2 * s - 1, c), y += ws[s - 1] * at(bdumy, 8, 2 * s, c);
    at(B, 5, 4, c) = x;
    at(B, 5, 5, c) = y;
  }
}

// Adds the slope terms to B in place, so B must be freshly formed for each call. BNL is also
// returned on its own because the strains need half of it taken off again.
void add_ahmad_nonlinear_b_matrix(double* B, const double* G, const double* u, int ndof, double* BNL, double& w_x,
                                  double& w_y) {
  w_x = w_y = 0.0;
  for (int c = 1; c <= ndof; ++c) w_x += at(G, 2, 1, c) * u[c - 1], w_y += at(G, 2, 2, c) * u[c - 1];
  for (int c = 1; c <= ndof; ++c) {
    const double g1 = at(G, 2, 1, c), g2 = at(G, 2, 2, c);
    at(BNL, 5, 1, c) = w_x * g1;
    at(BNL, 5, 2, c) = w_y * g2;
    at(BNL, 5, 3, c) = w_y * g1 + w_x * g2;
    at(BNL, 5, 4, c) = at(BNL, 5, 5, c) = 0.0;
    for (int m = 1; m <= 3; ++m) at(B, 5, m, c) += at(BNL, 5, m, c);
  }
}

void calculate_ahmad_strains(double* strain, const double* B, const double* BNL, const double* u, int nonlinear,
                             int ncomp, int ndof) {
  for (int m = 1; m <= ncomp; ++m) {
    double s = 0.0;
    for (int c = 1; c <= ndof; ++c) {
      double b = at(B, ncomp, m, c);
      // BNL * u yields w_x squared where the strain needs half of that. With w_x = 0.1 the full
      // term is 0.01, and removing half leaves 0.005.
      if (nonlinear > 0 && BNL != nullptr) b -= 0.5 * at(BNL, ncomp, m, c);
      s += b * u[c - 1];
    }
    strain[m - 1] = s;
  }
}

void add_ahmad_geometric_stiffness(double* K, const double* G, const double* stress, int ndof, double dV) {
  const double sx = stress[0], sy = stress[1], txy = stress[2];
  for (int c = 1; c <= ndof; ++c) {
    const double g1 = at(G, 2, 1, c), g2 = at(G, 2, 2, c);
    const double a = sx * g1 + txy * g2, b = txy * g1 + sy * g2;
    // Fills the upper triangle only, as the material stiffness does; the lower one is left as it
    // was.
    for (int r = 1; r <= c; ++r) at(K, ndof, r, c) += dV * (at(G, 2, 1, r) * a + at(G, 2, 2, r) * b);
  }
}

void add_ahmad_material_stiffness(double* K, const double* B, const double* D, int ndof, double dV) {
  // The stack buffer bounds ndof by kMaxDofs.
  double DB[5 * zk_ahmad::kMaxDofs];
  for (int c = 1; c <= ndof; ++c)
    for (int m = 1; m <= 5; ++m) {
      double s = 0.0;
      for (int q = 1; q <= 5; ++q) s += at(D, 5, m, q) * at(B, 5, q, c);
      at(DB, 5, m, c) = s;
    }
  for (int c = 1; c <= ndof; ++c)
    for (int r = 1; r <= c; ++r) {
      double s = 0.0;
      for (int m = 1; m <= 5; ++m) s += at(B, 5, m, r) * at(DB, 5, m, c);
      at(K, ndof, r, c) += s * dV;
    }
}

void add_ahmad_initial_stress_forces(double* F, int ncomp, int ndof, const double* sigma, double dV, const double* B) {
  for (int c = 1; c <= ndof; ++c) {
    double s = 0.0;
    for (int m = 1; m <= ncomp; ++m) s += at(B, ncomp, m, c) * sigma[m - 1];
    F[c - 1] += s * dV;
  }
}

// The moments use the same director signs and zeta * h2 arm as the rotation columns of B. F needs
// 5 * nnode entries.
void add_ahmad_body_load_at_point(double* F, const double f[3], const double* dicos, const double* thick, int nnode,
                                  const double* posgp, const zk_ahmad::AhmadLayers& layers, int i, int j, int l,
                                  double dV) {
  double shape[27];
  calculate_ahmad_shape_functions(shape, posgp[i - 1], posgp[j - 1]);
  double zeta = 0.0, t = 0.0;
  layers.layer(l, zeta, t);
  const double q[3] = {dV * f[0], dV * f[1], dV * f[2]};
  for (int k = 1; k <= nnode; ++k) {
    const double N = at(shape, 3, 1, k), h2 = 0.5 * thick[k - 1];
    const int c = 5 * (k - 1);
    for (int d = 0; d < 3; ++d) F[c + d] += N * q[d];
    F[c + 3] += dot(q, vec(dicos, 3 * (k - 1) + 1)) * N * h2 * zeta;
    F[c + 4] += -dot(q, vec(dicos, 3 * (k - 1) + 2)) * N * h2 * zeta;
  }
}

void scale_ahmad_layer_stiffness(double* D) {
  // Scaling the columns alone applies the factor once to the diagonal shear terms; scaling the
  // rows as well would square it.
  for (int r = 1; r <= 5; ++r) at(D, 5, r, 4) *= zk_ahmad::kShearFactor, at(D, 5, r, 5) *= zk_ahmad::kShearFactor;
}

// Keeps the layer's physical thickness and its distance to the nearer face when the shell
// thickness changes from ref_thick to t, which must not be zero.
void scale_ahmad_steel_layer(double ref_thick, double t, double saved_thick, double saved_pos, double& thick,
                             double& pos) {
  const double r = ref_thick / t;
  thick = r * saved_thick;
  pos = saved_pos;
  if (std::fabs(saved_pos) > 1e-10) {
    const double s = saved_pos > 0.0 ? 1.0 : -1.0;
    // With ref_thick = 0.2, t = 0.25 and saved_pos = 0.9, r is 0.8 and pos = 1 - 0.1 * 0.8 = 0.92;
    // the distance to the face stays 0.01 in length.
    pos = s - (s - saved_pos) * r;
  }
}
