// Shape functions and natural derivatives of the line, triangle, quadrilateral, brick,
// tetrahedron, wedge and pyramid kinds.

#include "ZKSpaceInterpolationShapes.h"

#include "ZKUtils/utility.h"

namespace zk_shapes {

namespace {
// Evaluates shape functions and their natural derivatives at one point, writing them into storage
// the caller supplies. Most kinds first compute a base function for their nodes and then let each
// present optional node take half of its function, value and derivatives alike, from the two nodes
// it lies between; what is added equals what is taken, so a sum of one is kept. Absent optional
// nodes of these kinds are set to zero. The cubic line and both pyramids use closed formulas
// instead. The node mask only selects which terms take part, and nothing is stored between calls.
void clear(Values& v, int n, int dims) {
  for (int i = 0; i < n; ++i) {
    v.h[i] = 0.0;
    for (int k = 0; k < dims; ++k) v.d[i][k] = 0.0;
  }
}
}  // namespace

// Writes the first four entries and one derivative each. A key length of 4 selects the cubic; any
// other starts from the two linear functions, to which 3 adds a middle node.
void line(unsigned mask, double r, Values& v) {
  clear(v, 4, 1);
  const int variant = key_length(mask);
  if (variant == 4) {
    // Cubic Lagrange functions with nodes at -1, +1, -1/3, +1/3.
    constexpr double c = 9.0 / 16.0, e = 27.0 / 16.0, third = 1.0 / 3.0;
    // Each factor vanishes at one node, and each function multiplies the three factors of the
    // other nodes. For h[0] at r = -1, p * m * b is (-2/3)(-4/3)(-2) = -16/9, and -9/16 scales it
    // to 1.
    const double a = r + 1.0, b = r - 1.0, p = r + third, m = r - third;
    v.h[0] = -c * p * m * b;
    v.h[1] = c * a * p * m;
    v.h[2] = e * a * b * m;
    v.h[3] = -e * a * b * p;
    v.d[0][0] = -c * (m * b + p * b + p * m);
    v.d[1][0] = c * (p * m + a * m + a * p);
    v.d[2][0] = e * (b * m + a * m + a * b);
    v.d[3][0] = -e * (b * p + a * p + a * b);
    return;
  }
  v.h[0] = 0.5 * (1.0 - r);
  v.h[1] = 0.5 * (1.0 + r);
  v.d[0][0] = -0.5;
  v.d[1][0] = 0.5;
  if (variant == 3) {
    v.h[2] = 1.0 - r * r;
    v.d[2][0] = -2.0 * r;
    // Must follow both the linear functions and the middle one. At r = 0 the ends drop from 0.5 to
    // 0.5 - 0.5 * 1 = 0.
    correct(v, 3, 1, 2, 1);
  }
}

// Gives the uncorrected functions of all six nodes: the corners stay linear and do not vanish at
// the mid-sides. Both triangle and wedge rely on this and make their own corrections.
void triangle_base(double r, double s, double h[6], double d[6][2]) {
  const double L = 1.0 - r - s;
  h[0] = L, d[0][0] = -1.0, d[0][1] = -1.0;
  h[1] = r, d[1][0] = 1.0, d[1][1] = 0.0;
  h[2] = s, d[2][0] = 0.0, d[2][1] = 1.0;
  // L falls by one per unit of r and of s, hence 4 * (L - r) from the product rule and the lone
  // -4r.
  h[3] = 4.0 * L * r, d[3][0] = 4.0 * (L - r), d[3][1] = -4.0 * r;
  h[4] = 4.0 * r * s, d[4][0] = 4.0 * s, d[4][1] = 4.0 * r;
  h[5] = 4.0 * L * s, d[5][0] = -4.0 * s, d[5][1] = 4.0 * (L - s);
}

// Index j of optional stands for node 4 + j, held at h[3 + j]. With node 4 present, at r = 0.5, s
// = 0 the base values are L = 0.5, r = 0.5 and h[3] = 1, so both corners end at zero.
void triangle(const bool optional[3], double r, double s, double h[6], double d[6][2]) {
  static const int depends[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  triangle_base(r, s, h, d);
  for (int j = 0; j < 3; ++j) {
    const int m = 3 + j;
    if (!optional[j]) {
      // The base function was computed regardless of presence, so it must be wiped before it
      // reaches the caller.
      h[m] = 0.0, d[m][0] = 0.0, d[m][1] = 0.0;
      continue;
    }
    for (int e = 0; e < 2; ++e) {
      const int a = depends[j][e];
      h[a] -= 0.5 * h[m];
      d[a][0] -= 0.5 * d[m][0];
      d[a][1] -= 0.5 * d[m][1];
    }
  }
}

// Works in three passes whose order matters: base functions, sides correcting corners, then the
// centre correcting both. The centre weights below assume that the sides have already passed their
// halves to the corners.
void quadrilateral(const bool optional[5], double r, double s, double h[9], double d[9][2]) {
  static const int corner[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  static const int sides[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};  // corners of sides 5 to 8
  for (int c = 0; c < 4; ++c) {
    const double fr = 1.0 + corner[c][0] * r, fs = 1.0 + corner[c][1] * s;
    h[c] = 0.25 * fr * fs;
    d[c][0] = 0.25 * corner[c][0] * fs;
    d[c][1] = 0.25 * corner[c][1] * fr;
  }
  const double gr = 1.0 - r * r, gs = 1.0 - s * s;
  // Sides: 5 (0, 1), 6 (-1, 0), 7 (0, -1), 8 (1, 0).
  h[4] = 0.5 * gr * (1.0 + s), d[4][0] = -r * (1.0 + s), d[4][1] = 0.5 * gr;
  h[5] = 0.5 * gs * (1.0 - r), d[5][0] = -0.5 * gs, d[5][1] = -s * (1.0 - r);
  h[6] = 0.5 * gr * (1.0 - s), d[6][0] = -r * (1.0 - s), d[6][1] = -0.5 * gr;
  h[7] = 0.5 * gs * (1.0 + r), d[7][0] = 0.5 * gs, d[7][1] = -s * (1.0 + r);
  // The centre bubble is zero on the whole boundary, so adding multiples of it later cannot
  // disturb the values at corner and side nodes.
  h[8] = gr * gs, d[8][0] = -2.0 * r * gs, d[8][1] = -2.0 * s * gr;
  for (int j = 0; j < 4; ++j) {
    const int m = 4 + j;
    if (!optional[j]) {
      h[m] = 0.0, d[m][0] = 0.0, d[m][1] = 0.0;
      continue;
    }
    for (int e = 0; e < 2; ++e) {
      const int a = sides[j][e];
      h[a] -= 0.5 * h[m];
      d[a][0] -= 0.5 * d[m][0];
      d[a][1] -= 0.5 * d[m][1];
    }
  }
  // Without a centre node the side corrections are already the final result; only the bubble has
  // to be cleared.
  if (!optional[4]) {
    h[8] = 0.0, d[8][0] = 0.0, d[8][1] = 0.0;
    return;
  }
  // At the centre a corner is worth 1/4 less 1/4 per present adjacent side, and each
  // present side 1/2: the centre function takes exactly that away from each.
  for (int c = 0; c < 4; ++c) {
    int adjacent = 0;
    for (int j = 0; j < 4; ++j)
      if (optional[j] && (sides[j][0] == c || sides[j][1] == c)) ++adjacent;
    // With both adjacent sides present a corner stands at 1/4 - 2/4 = -1/4 in the centre, and f =
    // +1/4 brings it to 0. With one side f is 0, and with none it is -1/4.
    const double f = 0.25 * (adjacent - 1);
    h[c] += f * h[8];
    d[c][0] += f * d[8][0];
    d[c][1] += f * d[8][1];
  }
  // Runs after the corner pass and leaves the corners alone: their share of this change is already
  // inside f.
  for (int j = 0; j < 4; ++j) {
    if (!optional[j]) continue;
    h[4 + j] -= 0.5 * h[8];
    d[4 + j][0] -= 0.5 * d[8][0];
    d[4 + j][1] -= 0.5 * d[8][1];
  }
}

// Translates mask bits 5 to 9 into flags and copies nine nodes with two derivatives; the third
// derivative and the later entries of v are not written.
void quad_kind(unsigned mask, const double* x, Values& v) {
  const bool optional[5] = {present(mask, 5), present(mask, 6), present(mask, 7), present(mask, 8), present(mask, 9)};
  double h[9], d[9][2];
  quadrilateral(optional, x[0], x[1], h, d);
  for (int i = 0; i < 9; ++i) {
    v.h[i] = h[i];
    v.d[i][0] = d[i][0];
    v.d[i][1] = d[i][1];
  }
}

// Same translation for mask bits 4 to 6, filling six nodes and two derivatives.
void triangle_kind(unsigned mask, const double* x, Values& v) {
  const bool optional[3] = {present(mask, 4), present(mask, 5), present(mask, 6)};
  double h[6], d[6][2];
  triangle(optional, x[0], x[1], h, d);
  for (int i = 0; i < 6; ++i) {
    v.h[i] = h[i];
    v.d[i][0] = d[i][0];
    v.d[i][1] = d[i][1];
  }
}

// Each node function is a product of three one-dimensional factors chosen by its position in
// lcoords. The entries of depends are 1-based node numbers, as correct expects, with row 0
// belonging to node 9.
void brick(unsigned mask, const double* x, Values& v, const int32_t lcoords[20][3], const int32_t depends[12][2]) {
  // The one-dimensional factors of each direction for a node coordinate -1, 0, +1.
  double g[3][3], dg[3][3];
  for (int k = 0; k < 3; ++k) {
    const double y = x[k];
    g[k][0] = 0.5 * (1.0 - y), g[k][1] = 1.0 - y * y, g[k][2] = 0.5 * (1.0 + y);
    dg[k][0] = -0.5, dg[k][1] = -2.0 * y, dg[k][2] = 0.5;
  }
  for (int i = 0; i < 20; ++i) {
    // Nodes 1 to 8 are evaluated whatever the mask says; only nodes 9 to 20 are optional.
    if (i >= 8 && !present(mask, i + 1)) {
      v.h[i] = 0.0, v.d[i][0] = v.d[i][1] = v.d[i][2] = 0.0;
      continue;
    }
    // Adding one turns a coordinate of -1, 0 or +1 into a factor index, so lcoords may hold no
    // other values. A node at (0, 1, 1) gets (1 - r²)(1 + s)(1 + t) / 4.
    const int a = lcoords[i][0] + 1, b = lcoords[i][1] + 1, c = lcoords[i][2] + 1;
    const double fr = g[0][a], fs = g[1][b], ft = g[2][c];
    v.h[i] = fr * fs * ft;
    v.d[i][0] = dg[0][a] * fs * ft;
    v.d[i][1] = fr * dg[1][b] * ft;
    v.d[i][2] = fr * fs * dg[2][c];
  }
  // Kept apart from the loop above because the functions being reduced must exist first; otherwise
  // a later assignment would overwrite the correction.
  for (int m = 9; m <= 20; ++m)
    if (present(mask, m)) correct(v, m, depends[m - 9][0], depends[m - 9][1], 3);
}

// The flag changes only which of the numbers 8, 9 and 10 belongs to which edge running to node 4.
// Presence is then tested by these final numbers, so mask and flag have to agree.
void tetrahedron(unsigned mask, const double* x, Values& v, bool second_order) {
  const double r = x[0], s = x[1], t = x[2], L = 1.0 - r - s - t;
  auto set = [&](int node, double h, double dr, double ds, double dt) {
    v.h[node - 1] = h, v.d[node - 1][0] = dr, v.d[node - 1][1] = ds, v.d[node - 1][2] = dt;
  };
  set(1, L, -1, -1, -1);
  set(2, r, 1, 0, 0);
  set(3, s, 0, 1, 0);
  set(4, t, 0, 0, 1);
  // Edge nodes by edge; the edges away from node 1 carry the extra factor.
  const int e14 = second_order ? 8 : 10, e24 = second_order ? 9 : 8, e34 = second_order ? 10 : 9;
  set(5, 4 * L * r, 4 * (L - r), -4 * r, -4 * r);
  set(6, 4 * r * s * (1 - t), 4 * s * (1 - t), 4 * r * (1 - t), -4 * r * s);
  set(7, 4 * L * s, -4 * s, 4 * (L - s), -4 * s);
  set(e24, 4 * r * t * (1 - s), 4 * t * (1 - s), -4 * r * t, 4 * r * (1 - s));
  set(e34, 4 * s * t * (1 - r), -4 * s * t, 4 * t * (1 - r), 4 * s * (1 - r));
  set(e14, 4 * L * t, -4 * t, -4 * t, 4 * (L - t));
  // Indexed directly by node number, so rows 0 to 4 stay unused. The three edges to node 4 go
  // through the same variables as their functions, which keeps both in step.
  int depends[11][2] = {};
  depends[5][0] = 1, depends[5][1] = 2;
  depends[6][0] = 2, depends[6][1] = 3;
  depends[7][0] = 1, depends[7][1] = 3;
  depends[e24][0] = 2, depends[e24][1] = 4;
  depends[e34][0] = 3, depends[e34][1] = 4;
  depends[e14][0] = 1, depends[e14][1] = 4;
  for (int m = 5; m <= 10; ++m) {
    if (present(mask, m))
      correct(v, m, depends[m][0], depends[m][1], 3);
    else
      set(m, 0, 0, 0, 0);
  }
}

// Multiplies triangle functions by factors in t: nodes 1 to 3 and 7 to 9 belong to t = +1, 4 to 6
// and 10 to 12 to t = -1, and 13 to 15 lie halfway between. The uncorrected triangle is needed
// because a mid-side node may be present on one face and absent on the other.
void wedge(unsigned mask, const double* x, Values& v) {
  double T[6], dT[6][2];
  triangle_base(x[0], x[1], T, dT);
  const double t = x[2];
  const double fp = 0.5 * (1.0 + t), fm = 0.5 * (1.0 - t), f0 = 1.0 - t * t;
  const double dfp = 0.5, dfm = -0.5, df0 = -2.0 * t;
  auto set = [&](int node, int tri, double f, double df) {
    v.h[node - 1] = f * T[tri];
    v.d[node - 1][0] = f * dT[tri][0];
    v.d[node - 1][1] = f * dT[tri][1];
    v.d[node - 1][2] = df * T[tri];
  };
  for (int j = 0; j < 3; ++j) {
    set(1 + j, j, fp, dfp);
    set(4 + j, j, fm, dfm);
    set(7 + j, 3 + j, fp, dfp);
    set(10 + j, 3 + j, fm, dfm);
    set(13 + j, j, f0, df0);
  }
  // The first seven rows are fillers so that the node number is the index.
  static const int depends[16][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 2},
                                     {2, 3}, {1, 3}, {4, 5}, {5, 6}, {4, 6}, {1, 4}, {2, 5}, {3, 6}};
  for (int m = 7; m <= 15; ++m) {
    if (present(mask, m)) {
      correct(v, m, depends[m][0], depends[m][1], 3);
    } else {
      v.h[m - 1] = 0.0, v.d[m - 1][0] = v.d[m - 1][1] = v.d[m - 1][2] = 0.0;
    }
  }
}

// Has two fixed layouts, 13 nodes or the basic 5, with no corrections for subsets in between. The
// basic one writes only the first five entries of v.
void pyramid(unsigned mask, const double* x, Values& v) {
  const double r = x[0], s = x[1], t = x[2];
  static const int corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  auto set = [&](int node, double h, double dr, double ds, double dt) {
    v.h[node - 1] = h, v.d[node - 1][0] = dr, v.d[node - 1][1] = ds, v.d[node - 1][2] = dt;
  };
  if (key_length(mask) != 13) {
    for (int c = 0; c < 4; ++c) {
      const double a = corner[c][0], b = corner[c][1];
      const double fr = 1.0 + a * r, fs = 1.0 + b * s, ft = 1.0 - t;
      set(c + 1, fr * fs * ft / 8, a * fs * ft / 8, b * fr * ft / 8, -fr * fs / 8);
    }
    set(5, 0.5 * (1.0 + t), 0, 0, 0.5);
    return;
  }
  for (int c = 0; c < 4; ++c) {
    const double a = corner[c][0], b = corner[c][1];
    const double fr = 1.0 + a * r, fs = 1.0 + b * s, ft = 1.0 - t;
    // Q removes a corner function from the neighbouring mid-edge nodes. For corner (-1, -1) it is
    // 1 at the corner itself, where P = 8, and 1 + 1 - 2 = 0 at (0, -1, -1). Its derivatives a, b
    // and -1 supply the second terms below.
    const double P = fr * fs * ft, Q = a * r + b * s - t - 2.0;
    set(c + 1, P * Q / 8, (a * fs * ft * Q + P * a) / 8, (b * fr * ft * Q + P * b) / 8, (-fr * fs * Q - P) / 8);
    // Edge from the corner to the apex, at (a, b, 0).
    const double g = 1.0 - t * t;
    set(10 + c, fr * fs * g / 4, a * fs * g / 4, b * fr * g / 4, -2.0 * t * fr * fs / 4);
  }
  set(5, t * (1.0 + t) / 2, 0, 0, t + 0.5);
  // Base edge functions, largest at t = -1: node 6 at (0, -1, -1) gives 1 * 2 * 2 / 4 = 1. The
  // factor ft makes them vanish at the apex.
  const double gr = 1.0 - r * r, gs = 1.0 - s * s, ft = 1.0 - t;
  set(6, gr * (1 - s) * ft / 4, -2 * r * (1 - s) * ft / 4, -gr * ft / 4, -gr * (1 - s) / 4);
  set(7, gs * (1 + r) * ft / 4, gs * ft / 4, -2 * s * (1 + r) * ft / 4, -gs * (1 + r) / 4);
  set(8, gr * (1 + s) * ft / 4, -2 * r * (1 + s) * ft / 4, gr * ft / 4, -gr * (1 + s) / 4);
  set(9, gs * (1 - r) * ft / 4, -gs * ft / 4, -2 * s * (1 - r) * ft / 4, -gs * (1 - r) / 4);
}

}  // namespace zk_shapes
