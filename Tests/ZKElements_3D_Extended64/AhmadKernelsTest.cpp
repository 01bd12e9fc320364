// The degenerated-shell routines: Gauss rules, shape functions, local frames, the assumed
// shear field, and flat layered shells assembled from them checked against plate and beam
// solutions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZKAhmadElement/ZKAhmadKernels.h"
#include "ZKRaised.h"

namespace {

double& at(std::vector<double>& a, int ld, int r, int c) { return a[(c - 1) * ld + (r - 1)]; }

TEST(AhmadKernels, GaussRulesHoldTheInPlaneAndTheTwoPointRule) {
  const double s = 1.0 / std::sqrt(3.0), p = std::sqrt(0.6);
  struct Case {
    int n;
    double pos[5], w[5];
  };
  const Case cases[] = {{2, {-s, s, 0, -s, s}, {1, 1, 0, 1, 1}},
                        {3, {-p, 0, p, -s, s}, {5.0 / 9, 8.0 / 9, 5.0 / 9, 1, 1}}};
  for (const Case& c : cases) {
    double pos[5], w[5];
    set_ahmad_gauss_points(c.n, pos, w);
    for (int e = 0; e < 5; ++e) {
      EXPECT_NEAR(pos[e], c.pos[e], 1e-14) << c.n << " entry " << e + 1;
      EXPECT_NEAR(w[e], c.w[e], 1e-14) << c.n << " entry " << e + 1;
    }
  }
}

// The serendipity functions sum to one with derivatives summing to zero, each is 1 at its
// own node and 0 at the others; the bubble is 1 at the centre and 0 on the edges.
TEST(AhmadKernels, ShapeFunctionsInterpolateTheNodesAndTheBubbleVanishesOnEdges) {
  const double nodes[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  std::vector<double> shape(27);
  for (int k = 1; k <= 8; ++k) {
    calculate_ahmad_shape_functions(shape.data(), nodes[k - 1][0], nodes[k - 1][1]);
    for (int m = 1; m <= 8; ++m) EXPECT_NEAR(at(shape, 3, 1, m), m == k ? 1.0 : 0.0, 1e-14) << k << " " << m;
    EXPECT_NEAR(at(shape, 3, 1, 9), 0.0, 1e-14);
  }
  const double points[][2] = {{0.3, -0.7}, {-0.9, 0.2}, {0.0, 0.0}};
  for (const auto& p : points) {
    calculate_ahmad_shape_functions(shape.data(), p[0], p[1]);
    double n = 0, dx = 0, de = 0;
    for (int m = 1; m <= 8; ++m) n += at(shape, 3, 1, m), dx += at(shape, 3, 2, m), de += at(shape, 3, 3, m);
    EXPECT_NEAR(n, 1.0, 1e-14);
    EXPECT_NEAR(dx, 0.0, 1e-14);
    EXPECT_NEAR(de, 0.0, 1e-14);
    // The derivatives by central differences.
    std::vector<double> a(27), b(27);
    const double h = 1e-6;
    calculate_ahmad_shape_functions(a.data(), p[0] + h, p[1]);
    calculate_ahmad_shape_functions(b.data(), p[0] - h, p[1]);
    for (int m = 1; m <= 9; ++m) EXPECT_NEAR(at(shape, 3, 2, m), (at(a, 3, 1, m) - at(b, 3, 1, m)) / (2 * h), 1e-8);
    calculate_ahmad_shape_functions(a.data(), p[0], p[1] + h);
    calculate_ahmad_shape_functions(b.data(), p[0], p[1] - h);
    for (int m = 1; m <= 9; ++m) EXPECT_NEAR(at(shape, 3, 3, m), (at(a, 3, 1, m) - at(b, 3, 1, m)) / (2 * h), 1e-8);
  }
  calculate_ahmad_shape_functions(shape.data(), 0.0, 0.0);
  EXPECT_DOUBLE_EQ(at(shape, 3, 1, 9), 1.0);
}

// One flat shell element: eight nodes of a square of side `side`, thickness h, in the
// plane through the origin spanned by the unit vectors p (xi) and q (eta); the top face
// lies along n = p x q.
struct FlatElement {
  std::vector<double> coord = std::vector<double>(72, 0.0);
  std::vector<double> dicos = std::vector<double>(81, 0.0);
  std::vector<double> thick = std::vector<double>(9, 0.0);
  FlatElement(const double (&x)[9][2], double h, const double p[3], const double q[3], int nodes = 8) {
    const double n[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    for (int k = 1; k <= nodes; ++k) {
      for (int c = 1; c <= 3; ++c) {
        const double m = x[k - 1][0] * p[c - 1] + x[k - 1][1] * q[c - 1];
        at(coord, 9, k, c) = m + 0.5 * h * n[c - 1];
        at(coord, 9, k, c + 4) = m - 0.5 * h * n[c - 1];
        dicos[9 * (k - 1) + c - 1] = p[c - 1];
        dicos[9 * (k - 1) + 3 + c - 1] = q[c - 1];
        dicos[9 * (k - 1) + 6 + c - 1] = n[c - 1];
      }
      thick[k - 1] = h;
    }
  }
};

const double kUnitSquare[9][2] = {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}, {0.5, 0.5}};

// x' is the reference direction Y x n projected into the plane: +X for a shell in the
// XY plane; in the XZ plane (normal +Y) the special case gives -X, and y' = z' x x' = +Z.
TEST(AhmadKernels, LocalFrameOfFlatShells) {
  struct Case {
    const char* name;
    double p[3], q[3], x[3], y[3], z[3];
  };
  const Case cases[] = {{"XY plane", {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                        {"XZ plane", {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}};
  for (const Case& c : cases) {
    FlatElement e(kUnitSquare, 0.1, c.p, c.q);
    std::vector<double> shape(27), work(3 * 24), B(5 * 40), G(2 * 40);
    calculate_ahmad_shape_functions(shape.data(), 0.2, -0.3);
    double det_inverse = 0, det = 0;
    calculate_ahmad_jacobian(B.data(), shape.data(), e.thick.data(), 4, 8, 40, 0.5, e.coord.data(), e.coord.data(),
                             0, e.dicos.data(), 9, G.data(), work.data(), det_inverse, det, "E1");
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(work[21 + i], c.x[i], 1e-12) << c.name;
      EXPECT_NEAR(work[24 + i], c.y[i], 1e-12) << c.name;
      EXPECT_NEAR(work[27 + i], c.z[i], 1e-12) << c.name;
    }
    // J of the unit square of thickness 0.1: 0.5 x 0.5 x 0.05.
    EXPECT_NEAR(det, 0.0125, 1e-14) << c.name;
    EXPECT_NEAR(det_inverse, 80.0, 1e-10) << c.name;
  }
}

TEST(AhmadKernels, ZeroAreaElementStopsWithBadShellShape) {
  double squashed[9][2];
  for (int k = 0; k < 9; ++k) squashed[k][0] = kUnitSquare[k][0], squashed[k][1] = 0.0;
  const double p[3] = {1, 0, 0}, q[3] = {0, 1, 0};
  FlatElement e(squashed, 0.1, p, q);
  std::vector<double> shape(27), work(3 * 24), B(5 * 40), G(2 * 40);
  calculate_ahmad_shape_functions(shape.data(), 0.0, 0.0);
  double det_inverse = 0, det = 0;
  const zk_test::Raised bad = zk_test::raised_by([&] {
    calculate_ahmad_jacobian(B.data(), shape.data(), e.thick.data(), 1, 8, 40, 0.0, e.coord.data(), e.coord.data(), 1,
                             e.dicos.data(), 9, G.data(), work.data(), det_inverse, det, "E7");
  });
  EXPECT_EQ(bad.number, 304);
  EXPECT_NE(bad.text.find("ZERO DETERMINANT, PROBABLY BAD SHELL SHAPE"), std::string::npos) << bad.text;
}

// With a = 3, b = 2 the shear rows at every 3 x 3 point and every layer are the bilinear
// interpolation of the four mid-surface samples; with a = b they are computed at the point.
TEST(AhmadKernels, AssumedShearRowsInterpolateTheTwoByTwoSamples) {
  double skewed[9][2];
  for (int k = 0; k < 9; ++k)
    skewed[k][0] = kUnitSquare[k][0] + 0.2 * kUnitSquare[k][1], skewed[k][1] = kUnitSquare[k][1];
  skewed[1][1] = 0.1;  // a curved edge
  const double p[3] = {1, 0, 0}, q[3] = {0, 1, 0};
  FlatElement e(skewed, 0.1, p, q);
  double pos[5], w[5];
  set_ahmad_gauss_points(3, pos, w);
  const double t[2] = {1.0, 1.0};
  zk_ahmad::AhmadLayers layers;
  layers.nl = 2, layers.t = t;
  std::vector<double> shape(27), work(3 * 24), B(5 * 40), G(2 * 40), S(8 * 40), Bp(5 * 40), Gs(2 * 40);
  double di = 0, det = 0, dV = 0;
  const double z0 = -1.0 / std::sqrt(3.0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int l = 1; l <= 2; ++l) {
        calculate_ahmad_b_matrix(shape.data(), e.coord.data(), e.coord.data(), 0, e.dicos.data(), 9, 40, 3, 2, 8, pos,
                                 w, layers, e.thick.data(), work.data(), di, det, B.data(), G.data(), dV, i, j, l,
                                 S.data(), "E2");
        const double xi = pos[i - 1], eta = pos[j - 1];
        const double sample[4][2] = {{z0, z0}, {z0, -z0}, {-z0, z0}, {-z0, -z0}};
        for (int c = 1; c <= 40; c += 3) {
          double expect4 = 0, expect5 = 0;
          for (int s = 0; s < 4; ++s) {
            calculate_ahmad_shape_functions(shape.data(), sample[s][0], sample[s][1]);
            calculate_ahmad_jacobian(nullptr, shape.data(), e.thick.data(), 0, 8, 40, 0.0, e.coord.data(),
                                     e.coord.data(), 0, e.dicos.data(), 9, Gs.data(), work.data(), di, det, "E2");
            const double ws = 0.25 * (1 + (s < 2 ? 1 : -1) * xi / z0) * (1 + (s % 2 == 0 ? 1 : -1) * eta / z0);
            expect4 += ws * at(Gs, 2, 1, c), expect5 += ws * at(Gs, 2, 2, c);
          }
          EXPECT_NEAR(at(B, 5, 4, c), expect4, 1e-10) << i << j << l << " column " << c;
          EXPECT_NEAR(at(B, 5, 5, c), expect5, 1e-10) << i << j << l << " column " << c;
        }
      }
  // a = b: the rows at the point itself.
  set_ahmad_gauss_points(2, pos, w);
  calculate_ahmad_b_matrix(shape.data(), e.coord.data(), e.coord.data(), 0, e.dicos.data(), 9, 40, 2, 2, 8, pos, w,
                           layers, e.thick.data(), work.data(), di, det, B.data(), G.data(), dV, 2, 1, 2, S.data(),
                           "E2");
  calculate_ahmad_shape_functions(shape.data(), pos[1], pos[0]);
  calculate_ahmad_jacobian(Bp.data(), shape.data(), e.thick.data(), 1, 8, 40, 0.5, e.coord.data(), e.coord.data(), 0,
                           e.dicos.data(), 9, Gs.data(), work.data(), di, det, "E2");
  for (int c = 1; c <= 40; ++c)
    for (int m = 1; m <= 5; ++m) EXPECT_NEAR(at(B, 5, m, c), at(Bp, 5, m, c), 1e-12);
}

// A steel layer given for REF_THICK keeps its distance from the nearer face in length
// units: in an element twice as thick, r = 1/2, the relative thickness halves and the
// position 0.5 becomes 1 - 0.5 r = 0.75 (-0.5 becomes -0.75); the mid-surface stays put.
TEST(AhmadKernels, SteelLayersKeepTheirCoverWhenTheShellIsThicker) {
  struct Case {
    double ref, t, thick, pos, expect_thick, expect_pos;
  };
  const Case cases[] = {{0.2, 0.4, 0.01, 0.5, 0.005, 0.75},
                        {0.2, 0.4, 0.01, -0.5, 0.005, -0.75},
                        {0.2, 0.4, 0.01, 0.0, 0.005, 0.0},
                        {0.2, 0.1, 0.01, 0.8, 0.02, 0.6}};
  for (const Case& c : cases) {
    double thick = 0.0, pos = 0.0;
    scale_ahmad_steel_layer(c.ref, c.t, c.thick, c.pos, thick, pos);
    EXPECT_NEAR(thick, c.expect_thick, 1e-15) << c.pos;
    EXPECT_NEAR(pos, c.expect_pos, 1e-15) << c.pos;
  }
}

// ---- flat layered shells assembled from the routines ----

// A plate in the XY plane meshed with n_x x n_y eight-node elements on [0, lx] x [0, ly],
// thickness h, nl equal elastic layers. Dofs per node: u, v, w, alpha, beta with
// V1 = X, V2 = Y, so u_x = z alpha and u_y = -z beta.
class FlatShellModel {
 public:
  int nx, ny, a, b, nl;
  double lx, ly, h;
  std::vector<int> id;  // grid point -> node (0 none)
  std::vector<double> X, Y;
  int nodes = 0;
  std::vector<double> K, F;
  std::vector<char> fixed;

  FlatShellModel(int nx_, int ny_, double lx_, double ly_, double h_, int a_, int b_, int nl_)
      : nx(nx_), ny(ny_), a(a_), b(b_), nl(nl_), lx(lx_), ly(ly_), h(h_) {
    const int gx = 2 * nx + 1, gy = 2 * ny + 1;
    id.assign(gx * gy, 0);
    for (int j = 0; j < gy; ++j)
      for (int i = 0; i < gx; ++i) {
        if (i % 2 == 1 && j % 2 == 1) continue;
        id[j * gx + i] = ++nodes;
        X.push_back(lx * i / (gx - 1));
        Y.push_back(ly * j / (gy - 1));
      }
    K.assign(25 * nodes * nodes, 0.0);
    F.assign(5 * nodes, 0.0);
    fixed.assign(5 * nodes, 0);
  }
  int node(int i, int j) const { return id[j * (2 * nx + 1) + i]; }
  int dofs() const { return 5 * nodes; }

  // Assembles the stiffness with the elastic layer matrix of E, nu and, with q, the
  // uniform pressure q (downwards) as a body force q / h.
  void assemble(double E, double nu, double q) {
    std::vector<double> D(25, 0.0);
    const double c = E / (1 - nu * nu), Gm = E / (2 * (1 + nu));
    at(D, 5, 1, 1) = at(D, 5, 2, 2) = c;
    at(D, 5, 1, 2) = at(D, 5, 2, 1) = c * nu;
    at(D, 5, 3, 3) = Gm;
    at(D, 5, 4, 4) = at(D, 5, 5, 5) = Gm;
    scale_ahmad_layer_stiffness(D.data());
    std::vector<double> t(nl, 2.0 / nl);
    zk_ahmad::AhmadLayers layers;
    layers.nl = nl, layers.t = t.data();
    double pos[5], w[5];
    set_ahmad_gauss_points(a, pos, w);
    static const int kXi[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, kEta[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    const double px[3] = {1, 0, 0}, py[3] = {0, 1, 0};
    for (int ey = 0; ey < ny; ++ey)
      for (int ex = 0; ex < nx; ++ex) {
        int n[8];
        double xy[9][2] = {};
        for (int k = 0; k < 8; ++k) {
          n[k] = node(2 * ex + 1 + kXi[k], 2 * ey + 1 + kEta[k]);
          xy[k][0] = X[n[k] - 1], xy[k][1] = Y[n[k] - 1];
        }
        FlatElement e(xy, h, px, py);
        std::vector<double> Ke(40 * 40, 0.0), Fe(40, 0.0), shape(27), work(72), B(200), G(80), S(320);
        double di = 0, det = 0, dV = 0;
        for (int i = 1; i <= a; ++i)
          for (int j = 1; j <= a; ++j)
            for (int l = 1; l <= nl; ++l) {
              calculate_ahmad_b_matrix(shape.data(), e.coord.data(), e.coord.data(), 0, e.dicos.data(), 9, 40, a, b,
                                       8, pos, w, layers, e.thick.data(), work.data(), di, det, B.data(), G.data(),
                                       dV, i, j, l, S.data(), "E");
              add_ahmad_material_stiffness(Ke.data(), B.data(), D.data(), 40, dV);
              const double f[3] = {0, 0, -q / h};
              add_ahmad_body_load_at_point(Fe.data(), f, e.dicos.data(), e.thick.data(), 8, pos, layers, i, j, l, dV);
            }
        for (int c = 1; c <= 40; ++c)
          for (int r = c + 1; r <= 40; ++r) at(Ke, 40, r, c) = at(Ke, 40, c, r);
        for (int r = 1; r <= 40; ++r) {
          const int gr = 5 * (n[(r - 1) / 5] - 1) + (r - 1) % 5;
          F[gr] += Fe[r - 1];
          for (int c = 1; c <= 40; ++c) {
            const int gc = 5 * (n[(c - 1) / 5] - 1) + (c - 1) % 5;
            K[static_cast<size_t>(gc) * dofs() + gr] += at(Ke, 40, r, c);
          }
        }
      }
  }
  void fix(int nd, int d) { fixed[5 * (nd - 1) + d - 1] = 1; }

  // Solves K u = F with the fixed dofs at zero (Gaussian elimination, partial pivoting).
  std::vector<double> solve() const {
    const int n = dofs();
    std::vector<int> free;
    for (int i = 0; i < n; ++i)
      if (!fixed[i]) free.push_back(i);
    const int m = static_cast<int>(free.size());
    std::vector<double> A(static_cast<size_t>(m) * m), r(m);
    for (int i = 0; i < m; ++i) {
      r[i] = F[free[i]];
      for (int j = 0; j < m; ++j) A[static_cast<size_t>(i) * m + j] = K[static_cast<size_t>(free[j]) * n + free[i]];
    }
    for (int k = 0; k < m; ++k) {
      int p = k;
      for (int i = k + 1; i < m; ++i)
        if (std::fabs(A[static_cast<size_t>(i) * m + k]) > std::fabs(A[static_cast<size_t>(p) * m + k])) p = i;
      if (p != k) {
        for (int j = 0; j < m; ++j) std::swap(A[static_cast<size_t>(k) * m + j], A[static_cast<size_t>(p) * m + j]);
        std::swap(r[k], r[p]);
      }
      const double d = A[static_cast<size_t>(k) * m + k];
      for (int i = k + 1; i < m; ++i) {
        const double f = A[static_cast<size_t>(i) * m + k] / d;
        if (f == 0.0) continue;
        for (int j = k; j < m; ++j) A[static_cast<size_t>(i) * m + j] -= f * A[static_cast<size_t>(k) * m + j];
        r[i] -= f * r[k];
      }
    }
    std::vector<double> x(m);
    for (int k = m - 1; k >= 0; --k) {
      double s = r[k];
      for (int j = k + 1; j < m; ++j) s -= A[static_cast<size_t>(k) * m + j] * x[j];
      x[k] = s / A[static_cast<size_t>(k) * m + k];
    }
    std::vector<double> u(n, 0.0);
    for (int i = 0; i < m; ++i) u[free[i]] = x[i];
    return u;
  }
};

// Simply supported square plate (side 1, h = 0.01, nu = 0.3) under uniform pressure q:
// Kirchhoff solution w = 0.00406 q a^4 / D (Timoshenko), D = E h^3 / (12 (1 - nu^2)).
// The nl equal layers integrate zeta^2 by the midpoint rule, 2/3 (1 - 1/nl^2), which
// makes the layered plate softer by that factor. Hard support: w = 0 on the edges,
// beta = 0 on x = 0, 1 and alpha = 0 on y = 0, 1; the membrane dofs are held (a flat
// plate does not couple them). The serendipity field lacks the x^2 y^2 term of the plate's
// deflection, so a quarter needs a few elements: 1.5 % on 4 x 4, 0.3 % on 8 x 8 (the
// shear deformation, about 0.03 % at a / h = 100, and the rounding of 0.00406 stay inside).
TEST(AhmadKernels, SimplySupportedPlateUnderPressureMatchesThePlateSolution) {
  const double E = 2.1e8, nu = 0.3, h = 0.01, q = 1.0;
  const int nl = 10;
  const double D = E * h * h * h / (12 * (1 - nu * nu)) * (1.0 - 1.0 / (nl * nl));
  const double w_plate = 0.00406 * q / D;
  struct Case {
    int n, a, b;
    double tolerance;  // relative
  };
  const Case cases[] = {{4, 3, 2, 0.015}, {8, 3, 2, 0.003}, {4, 2, 2, 0.015}, {8, 2, 2, 0.003}};
  for (const Case& c : cases) {
    FlatShellModel model(c.n, c.n, 1.0, 1.0, h, c.a, c.b, nl);
    model.assemble(E, nu, q);
    const int g = 2 * c.n;
    for (int j = 0; j <= g; ++j)
      for (int i = 0; i <= g; ++i) {
        const int nd = model.node(i, j);
        if (nd == 0) continue;
        model.fix(nd, 1), model.fix(nd, 2);
        if (i == 0 || i == g) model.fix(nd, 3), model.fix(nd, 5);
        if (j == 0 || j == g) model.fix(nd, 3), model.fix(nd, 4);
      }
    const std::vector<double> u = model.solve();
    const double w = -u[5 * (model.node(c.n, c.n) - 1) + 2];
    EXPECT_NEAR(w / w_plate, 1.0, c.tolerance) << c.n << " x " << c.n << " elements, rule " << c.a << c.b
                                               << ": w = " << w << ", plate " << w_plate;
  }
}

// Cantilever strip (length 1, width 0.2, h = 0.02, nu = 0) clamped at x = 0 with a tip
// moment M: beam solution w = -M L^2 / (2 E I), slope alpha = M L / (E I), with
// I = b h^3 / 12 times the layer factor 1 - 1/nl^2. The quadratic elements hold the
// pure-bending field exactly. The moment enters as the work-conjugate of alpha at the tip
// edge nodes, M (1/6, 4/6, 1/6).
TEST(AhmadKernels, CantileverStripUnderTipMomentMatchesTheBeamSolution) {
  const double E = 3.0e7, L = 1.0, width = 0.2, h = 0.02, M = 2.0;
  const int nl = 8;
  const double EI = E * width * h * h * h / 12.0 * (1.0 - 1.0 / (nl * nl));
  const int rules[][2] = {{3, 2}, {3, 3}, {2, 2}};
  for (const auto& r : rules) {
    FlatShellModel model(4, 1, L, width, h, r[0], r[1], nl);
    model.assemble(E, 0.0, 0.0);
    const int g = 8;
    for (int j = 0; j <= 2; ++j) {
      const int root = model.node(0, j);
      if (root != 0)
        for (int d = 1; d <= 5; ++d) model.fix(root, d);
    }
    const double share[3] = {1.0 / 6, 4.0 / 6, 1.0 / 6};
    for (int j = 0; j <= 2; ++j) model.F[5 * (model.node(g, j) - 1) + 3] += M * share[j];
    const std::vector<double> u = model.solve();
    for (int j = 0; j <= 2; ++j) {
      const int tip = model.node(g, j);
      EXPECT_NEAR(u[5 * (tip - 1) + 2] / (-M * L * L / (2 * EI)), 1.0, 1e-6) << r[0] << r[1] << " tip node " << j;
      EXPECT_NEAR(u[5 * (tip - 1) + 3] / (M * L / EI), 1.0, 1e-6) << r[0] << r[1] << " tip node " << j;
    }
  }
}

}  // namespace
