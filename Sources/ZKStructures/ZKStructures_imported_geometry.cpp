// Imported geometry coefficients: for every node of the model, the points of another
// analysis's mesh (read from its binary geometry file) from which a nodal value is
// interpolated, with their weights. A node inside an imported element takes the
// element's shape values there; from a file of points only, a node takes the barycentric
// weights of a segment, triangle or tetrahedron of nearby points; a node that cannot be
// placed takes its nearest imported point.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKStream.h"

namespace {

// One element as read from the file: a shape code for the shape value routines and one point list
// per cell. Cells are entered in the grid and tested separately, as pairs of element and cell
// index.
struct ImportedElement {
  int shape = 0;
  std::vector<std::vector<int>> cells;  // point positions, 0-based
};

// The search grid over the model's nodes: bounds, cell counts and the cell of a position.
struct Grid {
  int c = 2;
  double lower[3] = {0, 0, 0}, upper[3] = {0, 0, 0};
  // In 2D the third axis keeps its single cell, so the same three-index formulas serve both
  // dimensions.
  int n[3] = {1, 1, 1};
  int index(int j, double x) const {
    // Cells count from 1 along an axis. With bounds 0 and 10 and 5 cells, x = 3.9 gives int(1.95)
    // + 1 = 2, and x = 10 gives 6, clamped to 5. Positions beyond the bounds fall into the border
    // cells. The upper bound must exceed the lower one.
    int i = static_cast<int>((x - lower[j]) * n[j] / (upper[j] - lower[j])) + 1;
    return std::clamp(i, 1, n[j]);
  }
  // Turns 1-based indices into a 0-based position, the last axis running fastest. For 4 x 3 x 2
  // cells, (2, 1, 2) gives (1 * 3 + 0) * 2 + 1 = 7.
  int cell(int a, int b, int g) const { return ((a - 1) * n[1] + (b - 1)) * n[2] + (g - 1); }
  int cells() const { return n[0] * n[1] * n[2]; }
};

template <class T>
void read_value(std::ifstream& in, T& v, const CString& file) {
  // The raw bytes are taken in the machine's own byte order and size of T, so the file must match
  // both. A short read ends the import.
  in.read(reinterpret_cast<char*>(&v), sizeof v);
  if (in.gcount() != static_cast<std::streamsize>(sizeof v))
    throw_zk(ZKException, 303, (CString("complete geometry file ") + file).GetString());
}

// Kept squared, so comparisons need no root; tolerances are squared to match.
double distance2(const std::vector<double>& p, const double x[3], int c) {
  double s = 0.0;
  for (int j = 0; j < c; ++j) s += (p[j] - x[j]) * (p[j] - x[j]);
  return s;
}


// The int is an imported point's id as given in the file, not its position in the point array.
typedef std::vector<std::pair<int, double>> PairList;
typedef std::vector<std::vector<double>> Points;

double det3(const double a[3][3]) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The determinant of the 4 x 4 matrix of rows (1, 1, 1, 1) and the columns p, q, r, s.
double det4(const double* p, const double* q, const double* r, const double* s) {
  // Subtracting the first column leaves the 3 x 3 determinant of the differences.
  double a[3][3];
  // The result is six times the signed volume of the tetrahedron p q r s: 1 for the origin and the
  // three unit points, and 0 when the four points lie in one plane.
  for (int j = 0; j < 3; ++j) {
    a[j][0] = q[j] - p[j];
    a[j][1] = r[j] - p[j];
    a[j][2] = s[j] - p[j];
  }
  return det3(a);
}

double dist(const double* a, const double* b, int c) {
  double s = 0.0;
  for (int j = 0; j < c; ++j) s += (a[j] - b[j]) * (a[j] - b[j]);
  return std::sqrt(s);
}

constexpr double kTinyDen = 2.2250738585072014e-303;

// Barycentric weights of x in the triangle P1 P2 P3 projected on the axes (a, b), accepted
// when the clamped position lies within 2 p / 3 of x on every axis.
void triangle_weights(const double* P[3], const int id[3], const double* x, int c, int a, int b, double p,
                      PairList& out) {
  // D is twice the signed area of the projected triangle, and the weights follow by Cramer's rule.
  // For (0,0), (4,0), (0,2) and x = (1,1), D = 8, w2 = 2 / 8 = 0.25, w3 = 4 / 8 = 0.5 and w1 =
  // 0.25.
  const double D = (P[1][a] - P[0][a]) * (P[2][b] - P[0][b]) - (P[2][a] - P[0][a]) * (P[1][b] - P[0][b]);
  if (std::fabs(D) <= kTinyDen) throw_zk(ZKException, 303, "!is_zero(den)");
  const double w2 = ((x[a] - P[0][a]) * (P[2][b] - P[0][b]) - (P[2][a] - P[0][a]) * (x[b] - P[0][b])) / D;
  const double w3 = ((P[1][a] - P[0][a]) * (x[b] - P[0][b]) - (x[a] - P[0][a]) * (P[1][b] - P[0][b])) / D;
  const double w[3] = {1.0 - w2 - w3, w2, w3};
  double v[3];
  // Clamping runs in order, and a later weight gets at most what the earlier ones left: (0.5, 0.8,
  // -0.3) becomes (0.5, 0.5, 0).
  v[0] = std::clamp(w[0], 0.0, 1.0);
  v[1] = std::clamp(w[1], 0.0, 1.0 - v[0]);
  v[2] = std::clamp(w[2], 0.0, 1.0 - v[0] - v[1]);
  for (int j = 0; j < c; ++j) {
    const double y = v[0] * P[0][j] + v[1] * P[1][j] + v[2] * P[2][j];
    if (std::fabs(y - x[j]) > 2.0 * p / 3.0) {
      // The first corner stands in alone; map_node_to_points passes its nearest point there.
      out = {{id[0], 1.0}};
      return;
    }
  }
  // The clamped values serve the test only. The stored weights are the raw ones, which sum to 1
  // and may be negative when x lies slightly outside.
  out = {{id[0], w[0]}, {id[1], w[1]}, {id[2], w[2]}};
}

void tetrahedron_weights(const double* P[4], const int id[4], const double* x, double V, PairList& out) {
  // l is a length drawn from the volume by a cube root, and it sets the tolerance below in
  // proportion to the size of the tetrahedron.
  const double l = std::pow(8.48528137423857 * V, 0.3333);
  const double D = det4(P[0], P[1], P[2], P[3]);
  if (std::fabs(D) <= kTinyDen) throw_zk(ZKException, 303, "!is_zero(den)");
  double w[4];
  for (int i = 0; i < 4; ++i) {
    const double* Q[4] = {P[0], P[1], P[2], P[3]};
    // Putting x in place of corner i gives the signed volume opposite that corner; divided by the
    // whole it is the weight. The order of the corners does not matter, as a change of sign hits
    // both determinants.
    Q[i] = x;
    w[i] = det4(Q[0], Q[1], Q[2], Q[3]) / D;
  }
  double v[4], used = 0.0;
  for (int i = 0; i < 4; ++i) {
    v[i] = std::clamp(w[i], 0.0, 1.0 - used);
    used += v[i];
  }
  for (int j = 0; j < 3; ++j) {
    double y = 0.0;
    for (int i = 0; i < 4; ++i) y += v[i] * P[i][j];
    if (std::fabs(y - x[j]) > 2.0 * l) {
      out = {{id[0], 1.0}};
      return;
    }
  }
  // As with the triangle, the raw weights are stored and not the clamped ones.
  out = {{id[0], w[0]}, {id[1], w[1]}, {id[2], w[2]}, {id[3], w[3]}};
}

// The point-based mapping of one node: a point, segment, triangle or tetrahedron of
// nearby imported points around x, the search box growing towards the sides on which no
// chosen point lies yet.
void map_node_to_points(const Grid& grid, const std::vector<std::vector<int>>& cell_points, const Points& points,
                        const std::vector<int>& ids, const double* box_lo, const double* box_hi, double d,
                        const double* x, PairList& out) {
  // Each pass of the outer loop widens the box of cells and sorts its points by distance. The
  // inner loop then tries a point, a segment, a triangle and a tetrahedron in turn. It either
  // fills out and returns, or records in F which sides are covered and asks for a wider box.
  const int c = grid.c;
  const unsigned full = c == 3 ? 63u : 15u;
  // Two bits per axis: the lower one says that p is not above x, the upper one that p is not below
  // it, both within d. For x = (5,5), p = (3,5) and a small d the result is 1 + 4 + 8 = 13: p lies
  // to the left and is level on the second axis.
  auto bits = [&](const std::vector<double>& p) {
    unsigned b = 0;
    if (x[0] > p[0] - d) b |= 1u;
    if (x[0] < p[0] + d) b |= 2u;
    if (x[1] > p[1] - d) b |= 4u;
    if (x[1] < p[1] + d) b |= 8u;
    if (c == 3) {
      if (x[2] > p[2] - d) b |= 16u;
      if (x[2] < p[2] + d) b |= 32u;
    }
    return b;
  };
  // A candidate must cover a side that is still open. Once all sides are covered, further points
  // pass regardless.
  auto passes = [&](unsigned m, unsigned b) {
    const unsigned n = m | b;
    return __builtin_popcount(n) > __builtin_popcount(m) || n == full;
  };
  int lo[3], hi[3], at[3];
  for (int j = 0; j < 3; ++j) at[j] = j < c ? grid.index(j, x[j]) : 1, lo[j] = hi[j] = at[j];
  std::vector<int> C = cell_points[grid.cell(at[0], at[1], at[2])];
  unsigned F = 0;
  size_t t = 0;  // the second point is searched from position t + 1 on (0-based)
  // Position of the nearest point tried so far, the answer when the box can grow no further.
  int fallback = -1;
  bool first_pass = true;
  for (;;) {
    // Grow the box towards the uncovered sides and take in the new cells' points.
    int nlo[3] = {lo[0], lo[1], lo[2]}, nhi[3] = {hi[0], hi[1], hi[2]};
    for (int j = 0; j < c; ++j) {
      // A clear bit means no chosen point lies on that side yet. F starts at 0, so the first pass
      // takes in the neighbours on all sides; later passes grow only towards the open ones.
      if (!(F & (1u << (2 * j))) && nlo[j] > 1) --nlo[j];
      if (!(F & (2u << (2 * j))) && nhi[j] < grid.n[j]) ++nhi[j];
    }
    const bool grown = nlo[0] != lo[0] || nlo[1] != lo[1] || nlo[2] != lo[2] || nhi[0] != hi[0] ||
                       nhi[1] != hi[1] || nhi[2] != hi[2];
    // The first pass is exempt because a grid of a single cell cannot grow, yet its points must
    // still be tried. Later passes either grow the box or end here, which bounds the outer loop.
    if (!grown && !first_pass) {
      if (fallback < 0) throw_zk(ZKException, 303, "nearest_node_id");
      out = {{ids[fallback], 1.0}};
      return;
    }
    first_pass = false;
    for (int a = nlo[0]; a <= nhi[0]; ++a)
      for (int b = nlo[1]; b <= nhi[1]; ++b)
        for (int g = nlo[2]; g <= nhi[2]; ++g) {
          // Cells of the previous box are already in C; reading them again would enter their
          // points twice.
          if (a >= lo[0] && a <= hi[0] && b >= lo[1] && b <= hi[1] && g >= lo[2] && g <= hi[2]) continue;
          for (int k : cell_points[grid.cell(a, b, g)]) C.push_back(k);
        }
    for (int j = 0; j < 3; ++j) lo[j] = nlo[j], hi[j] = nhi[j];
    // F is still 0 while no point has been found, so the next pass grows on all sides again.
    if (C.empty()) continue;
    // C[0] becomes the nearest point, and the scans below meet candidates in order of distance.
    // The stable sort keeps points at equal distance in the order they were gathered.
    std::stable_sort(C.begin(), C.end(),
                     [&](int p, int q) { return distance2(points[p], x, c) < distance2(points[q], x, c); });
    const int P1 = C[0];
    const double* p1 = points[P1].data();
    bool next_pass = false;
    while (!next_pass) {
      unsigned m = bits(points[P1]);
      bool close = true, inside = true;
      for (int j = 0; j < c; ++j) {
        // close needs x within d of the nearest point on all axes. inside needs x strictly within
        // the widened box of the imported points. A node that coincides with a point or lies
        // beyond the mesh takes the nearest point.
        if (std::fabs(x[j] - p1[j]) > d) close = false;
        if (!(box_lo[j] < x[j] && x[j] < box_hi[j])) inside = false;
      }
      if (close || !inside) {
        out = {{ids[P1], 1.0}};
        return;
      }
      fallback = P1;
      // C.size() stands for "none found"; k3 and k4 use the same mark.
      size_t k2 = C.size();
      for (size_t k = t + 1; k < C.size(); ++k) {
        const unsigned b = bits(points[C[k]]);
        if (!passes(m, b)) continue;
        // A point within d of the first would give a segment without usable length.
        if (distance2(points[C[k]], p1, c) <= d * d) continue;
        m |= b;
        k2 = k;
        break;
      }
      if (k2 == C.size()) {
        // The sides covered so far steer the growth of the box on the next pass.
        F = m;
        next_pass = true;
        break;
      }
      const int P2 = C[k2];
      const double* p2 = points[P2].data();
      const double L = dist(p1, p2, c);
      // The detour over x compared with the direct way; it is 0 on the segment. It grows with the
      // square of the offset: for p1 = (0,0), p2 = (4,0) and x = (2, 0.1) it is about 0.005.
      const double gap = dist(p2, x, c) + dist(p1, x, c) - L;
      if (-d <= gap && gap <= d) {
        // The axis of the longest extent keeps the divisor away from zero. With p1 at 0, p2 at 4
        // and x at 1 the weights are 3/4 and 1/4.
        int a = 0;
        for (int j = 1; j < c; ++j)
          if (std::fabs(p1[j] - p2[j]) > std::fabs(p1[a] - p2[a])) a = j;
        const double w1 = (p2[a] - x[a]) / (p2[a] - p1[a]), w2 = (x[a] - p1[a]) / (p2[a] - p1[a]);
        const double v1 = std::clamp(w1, 0.0, 1.0), v2 = std::clamp(w2, 0.0, 1.0);
        for (int j = 0; j < c; ++j)
          if (std::fabs(v1 * p1[j] + v2 * p2[j] - x[j]) > 2.0 * L) {
            out = {{ids[P1], 1.0}};
            return;
          }
        out = {{ids[P1], w1}, {ids[P2], w2}};
        return;
      }
      bool abandon = false;
      size_t k3 = C.size();
      double A = 0.0, perimeter = 0.0;
      for (size_t k = k2 + 1; k < C.size() && !abandon; ++k) {
        const unsigned b = bits(points[C[k]]);
        if (!passes(m, b)) continue;
        // m is kept so that a rejected third point does not leave its sides marked as covered.
        const unsigned before = m;
        m |= b;
        const double* p3 = points[C[k]].data();
        const double b23 = dist(p2, p3, c), b13 = dist(p1, p3, c);
        if (b23 * b23 <= d * d) {
          m = before;
          continue;
        }
        // A third point more than ten times the first edge away from p2, or from p1 below, makes a
        // badly stretched triangle. The trio is given up and a different second point is sought.
        if (b23 > 10.0 * L) {
          abandon = true;
          break;
        }
        if (b13 * b13 <= d * d) {
          m = before;
          continue;
        }
        if (b13 > 10.0 * L) {
          abandon = true;
          break;
        }
        const double p = L + b23 + b13, s = 0.5 * p;
        // Heron's formula: sides 3, 4, 5 give s = 6 and an area of 6. The max keeps rounding on
        // nearly collinear points from putting a negative number under the root.
        const double area = std::sqrt(std::max(0.0, s * (s - L) * (s - b23) * (s - b13)));
        // The area must exceed the mean side times d, which rejects slivers; for sides 3, 4, 5 the
        // limit is 4 d.
        if (area > p / 3.0 * d) {
          k3 = k;
          A = area;
          perimeter = p;
          break;
        }
        m = before;
      }
      if (abandon) {
        // The search for the second point starts one position later. When t runs past the last
        // candidate, no second point is found and the box grows, so the inner loop ends.
        ++t;
        continue;
      }
      if (k3 == C.size()) {
        F = m;
        next_pass = true;
        break;
      }
      const int P3 = C[k3];
      const double* tri[3] = {p1, p2, points[P3].data()};
      const int tri_ids[3] = {ids[P1], ids[P2], ids[P3]};
      if (c == 2) {
        triangle_weights(tri, tri_ids, x, c, 0, 1, perimeter, out);
        return;
      }
      // The volume spanned by the triangle and x. As it is a third of area times height, the test
      // below accepts a height of up to 3 d as lying in the plane.
      const double V0 = std::fabs(det4(p1, p2, tri[2], x)) / 6.0;
      if (V0 <= A * d) {
        // The coordinate plane on which the triangle shows the largest area.
        const int planes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
        int best = 0;
        double largest = -1.0;
        for (int q = 0; q < 3; ++q) {
          const int a = planes[q][0], b = planes[q][1];
          // Twice the projected area. A triangle standing upright on a coordinate plane projects
          // to a line there, and triangle_weights would then throw on a zero determinant; the
          // largest projection avoids that.
          const double area = std::fabs((p2[a] - p1[a]) * (tri[2][b] - p1[b]) - (tri[2][a] - p1[a]) * (p2[b] - p1[b]));
          if (area > largest) largest = area, best = q;
        }
        triangle_weights(tri, tri_ids, x, c, planes[best][0], planes[best][1], perimeter, out);
        return;
      }
      size_t k4 = C.size();
      double V = 0.0;
      for (size_t k = k3 + 1; k < C.size(); ++k) {
        const unsigned b = bits(points[C[k]]);
        if (!passes(m, b)) continue;
        m |= b;
        const double v = std::fabs(det4(p1, p2, tri[2], points[C[k]].data())) / 6.0;
        // Limits the fourth point to a volume of ten times the triangle's area times its mean
        // side. Beyond that the trio is given up as well and a new second point is tried.
        if (v > 10.0 * A * perimeter / 3.0) {
          abandon = true;
          break;
        }
        // The fourth point lies within 3 d of the triangle's plane, too flat for a tetrahedron.
        if (v <= A * d) continue;
        k4 = k;
        V = v;
        break;
      }
      if (abandon) {
        ++t;
        continue;
      }
      if (k4 == C.size()) {
        F = m;
        next_pass = true;
        break;
      }
      const double* tet[4] = {p1, p2, tri[2], points[C[k4]].data()};
      const int tet_ids[4] = {ids[P1], ids[P2], ids[P3], ids[C[k4]]};
      tetrahedron_weights(tet, tet_ids, x, V, out);
      return;
    }
  }
}

}  // namespace

// Lays a search grid over the nodes, reads the file, enters its points and cells in the grid, then
// places the nodes one at a time. On return coeffs[u - 1] holds the pairs of node u, and at least
// one pair for each node. Unreadable or mismatched files end in an exception.
void ZKStructures::calculate_imported_geometry_coeffs(CString& file,
                                                      std::vector<std::vector<std::pair<int, double>>>& coeffs) {
  const double d = get_negligible_absolute_size_error(0.0);
  const int c = get_dimension() >= 3 ? 3 : 2;
  const int N = nodes.GetSize();
  // The reference positions are used when they cover all nodes. Both lists are indexed by the same
  // u, so a shorter one cannot stand in.
  AO<ZKNode>& ref = reference_nodes.GetSize() >= N ? reference_nodes : nodes;
  auto coord = [&](int u, int j) {
    // Coordinates are stored from 1 while j counts from 0; a coordinate the node lacks reads as 0.
    const RCV& x = ref(u).coords;
    return j < x.rows() ? x(j + 1) : 0.0;
  };

  // The grid: cells of about one element each, centred on the node box.
  Grid grid;
  grid.c = c;
  for (int j = 0; j < c; ++j) grid.lower[j] = 1e20, grid.upper[j] = -1e20;
  for (int u = 1; u <= N; ++u)
    for (int j = 0; j < c; ++j) {
      grid.lower[j] = std::min(grid.lower[j], coord(u, j));
      grid.upper[j] = std::max(grid.upper[j], coord(u, j));
    }
  // Without nodes the bounds would stay inverted and give negative extents.
  if (N < 1)
    for (int j = 0; j < c; ++j) grid.lower[j] = grid.upper[j] = 0.0;
  long S = 0, R = 0;
  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    ZKElementType* type = static_cast<int>(element_groups(g).group_id) >= 1 ? element_groups(g).get_element_type(this)
                                                                           : nullptr;
    const int shape = type != nullptr ? type->element_shape : 0;
    const bool filling = c == 2 ? (shape == 2 || shape == 3 || shape == 10 || shape == 11)
                                : (shape == 4 || shape == 5 || shape == 6 || shape == 8 || shape == 9);
    (filling ? S : R) += element_groups(g).elements.GetSize();
  }
  // Elements that fill the space of the problem set the cell size; others count only when there
  // are none, and the 1 avoids a division by zero.
  const double n_el = S != 0 ? S : R != 0 ? R : 1;
  double V = 1.0, longest = 0.0;
  for (int j = 0; j < c; ++j) {
    V *= grid.upper[j] - grid.lower[j];
    longest = std::max(longest, grid.upper[j] - grid.lower[j]);
  }
  // A 10 x 4 box with 40 elements gives h = sqrt(40 / 40) = 1.
  double h = std::pow(V / n_el, 1.0 / c);
  // A box flat along an axis has no volume: the cells then follow its longest extent, and
  // never fall below the negligible size.
  if (!(h > d)) h = std::max(longest / n_el, std::max(d, 1e-10));
  for (int j = 0; j < c; ++j) {
    // The margin keeps border nodes off the grid's edge and gives a flat box some width, which
    // Grid::index needs for its division.
    grid.lower[j] -= 0.1 * h;
    grid.upper[j] += 0.1 * h;
    int n = static_cast<int>((grid.upper[j] - grid.lower[j]) / h);
    if (grid.upper[j] > grid.lower[j] + n * h) ++n;
    n = std::max(n, 1);
    // The cell count is rounded up and the surplus split between both ends. An extent of 4 with h
    // = 1 becomes 4.2, needs 5 cells, and is widened by 0.4 at each end.
    const double e = (grid.lower[j] + n * h - grid.upper[j]) * 0.5;
    grid.lower[j] -= e;
    grid.upper[j] += e;
    grid.n[j] = n;
  }

  get_full_path(file, work_directory, current_step_id);
  std::ifstream in(file.GetString(), std::ios::binary);
  if (!in) throw_zk(ZKFEModelExc, 341, file.GetString());
  // Layout of the file: 8 header bytes that are skipped, the point count, the dimension, then an
  // id and c coordinates per point, and after that an optional element section.
  char header[8];
  in.read(header, 8);
  if (in.gcount() != 8) throw_zk(ZKException, 303, (CString("complete geometry file ") + file).GetString());
  int32_t P = 0, dim = 0;
  read_value(in, P, file);
  read_value(in, dim, file);
  // The dimension fixes how many coordinates follow each id, so it must agree before any point is
  // read.
  if (dim != c) throw_zk(ZKException, 303, "import_dim==problem_dim");
  if (P < 1) throw_zk(ZKException, 303, "closest_import_node_id>0");
  std::vector<std::vector<double>> points(static_cast<size_t>(P), std::vector<double>(static_cast<size_t>(c)));
  std::vector<int> ids(static_cast<size_t>(P));
  for (int k = 0; k < P; ++k) {
    int32_t id = 0;
    read_value(in, id, file);
    ids[k] = id;
    for (int j = 0; j < c; ++j) read_value(in, points[k][j], file);
  }
  std::vector<ImportedElement> elements;
  std::vector<char> marked(static_cast<size_t>(P), 0);
  int32_t M = 0;
  in.read(reinterpret_cast<char*>(&M), 4);
  // A file that ends after its points is valid. M = 0 then selects the mapping by points alone.
  if (in.gcount() != 4) M = 0;
  for (int e = 0; e < M; ++e) {
    ImportedElement element;
    int32_t count = 0, shape = 0;
    read_value(in, count, file);
    read_value(in, shape, file);
    element.shape = shape;
    for (int l = 0; l < count; ++l) {
      int32_t n = 0;
      read_value(in, n, file);
      std::vector<int> cell;
      for (int i = 0; i < n; ++i) {
        int32_t k = 0;
        read_value(in, k, file);
        // The file gives positions in its point list, counted from 1, and not point ids. They are
        // checked before use as indices and stored from 0.
        if (k < 1 || k > P) throw_zk(ZKException, 303, (CString("point positions in ") + file).GetString());
        cell.push_back(k - 1);
        // When the file has elements, the nearest point is sought only among points that some cell
        // uses.
        marked[k - 1] = 1;
      }
      element.cells.push_back(cell);
    }
    elements.push_back(element);
  }
  in.close();

  double box_lo[3] = {1e20, 1e20, 1e20}, box_hi[3] = {-1e20, -1e20, -1e20};
  for (const auto& p : points)
    for (int j = 0; j < c; ++j) box_lo[j] = std::min(box_lo[j], p[j]), box_hi[j] = std::max(box_hi[j], p[j]);
  // Widened by d so that a node on the mesh boundary does not count as outside through rounding.
  for (int j = 0; j < c; ++j) box_lo[j] -= d, box_hi[j] += d;

  auto cell_of = [&](const double* x, int idx[3]) {
    for (int j = 0; j < 3; ++j) idx[j] = j < c ? grid.index(j, x[j]) : 1;
  };
  // The grid spans the model, not the imported mesh. Points beyond it are clamped into border
  // cells, so none is lost.
  std::vector<std::vector<int>> cell_points(static_cast<size_t>(grid.cells()));
  for (int k = 0; k < P; ++k) {
    int idx[3];
    cell_of(points[k].data(), idx);
    cell_points[grid.cell(idx[0], idx[1], idx[2])].push_back(k);
  }
  std::vector<std::vector<std::pair<int, int>>> cell_elements(static_cast<size_t>(grid.cells()));
  for (int e = 0; e < M; ++e)
    for (int l = 0; l < static_cast<int>(elements[e].cells.size()); ++l) {
      // A cell without points leaves lo above hi on the first two axes, so the loops below enter
      // it nowhere.
      int lo[3] = {1 << 30, 1 << 30, 1}, hi[3] = {0, 0, 1};
      for (int k : elements[e].cells[l]) {
        int idx[3];
        cell_of(points[k].data(), idx);
        for (int j = 0; j < c; ++j) lo[j] = std::min(lo[j], idx[j]), hi[j] = std::max(hi[j], idx[j]);
      }
      // The cell goes into all grid cells its points span, so a node later needs to look in its
      // own grid cell only.
      for (int a = lo[0]; a <= hi[0]; ++a)
        for (int b = lo[1]; b <= hi[1]; ++b)
          for (int g = lo[2]; g <= hi[2]; ++g) cell_elements[grid.cell(a, b, g)].push_back({e, l});
    }

  coeffs.assign(static_cast<size_t>(N), {});
  const bool use_marks = M > 0;
  // Enough rings to reach the whole grid from any starting cell.
  const int rings = std::max({grid.n[0], grid.n[1], grid.n[2]});
  int failed = 0;
  for (int u = 1; u <= N; ++u) {
    double x[3] = {coord(u, 0), coord(u, 1), c == 3 ? coord(u, 2) : 0.0};
    int at[3];
    cell_of(x, at);
    // The nearest point, ring by ring around the node's cell.
    int q = -1;
    double best = 1e300;
    // The search stops after the first ring radius whose block of cells holds a usable point, and
    // q is the nearest one within that block.
    for (int r = 0; r <= rings && q < 0; ++r) {
      for (int a = std::max(1, at[0] - r); a <= std::min(grid.n[0], at[0] + r); ++a)
        for (int b = std::max(1, at[1] - r); b <= std::min(grid.n[1], at[1] + r); ++b)
          for (int g = std::max(1, at[2] - r); g <= std::min(grid.n[2], at[2] + r); ++g)
            for (int k : cell_points[grid.cell(a, b, g)]) {
              if (use_marks && !marked[k]) continue;
              const double s = distance2(points[k], x, c);
              if (s < best) best = s, q = k;
            }
    }
    if (q < 0) throw_zk(ZKException, 303, "closest_import_node_id>0");
    auto& list = coeffs[u - 1];
    // Without elements the node is handed over to the point search; the checks below need cells.
    if (!use_marks) {
      map_node_to_points(grid, cell_points, points, ids, box_lo, box_hi, d, x, list);
      continue;
    }
    const double delta = std::sqrt(best);
    if (delta <= d) {
      list.push_back({ids[q], 1.0});
      continue;
    }
    double outside = -1e300;
    // The largest overshoot past the box over the axes, negative inside. For a box from 0 to 10, x
    // = 12 gives 2 and x = 4 gives max(-4, -6) = -4.
    for (int j = 0; j < c; ++j) outside = std::max({outside, box_lo[j] - x[j], x[j] - box_hi[j]});
    if (outside > 0.0) {
      list.push_back({ids[q], 1.0});
      zk_issue_message("ZKFEModel", 724, zkint_to_zkstring(ref(u).node_id.get_ref_id(), 0),
                       zkreal_to_zkstring(outside, 0, 6));
      ++failed;
      continue;
    }
    // The best accuracy among the cells that refused the node, kept for the message. It stays at
    // 1e20 when the grid cell lists no candidate.
    double smallest = 1e20;
    bool placed = false;
    // The first cell that accepts the node wins; on a shared face the order in the file therefore
    // decides.
    for (const auto& pair : cell_elements[grid.cell(at[0], at[1], at[2])]) {
      const ImportedElement& element = elements[pair.first];
      const std::vector<int>& cell = element.cells[pair.second];
      int n = static_cast<int>(cell.size());
      RCV xs(n), ys(n), zs(n), w(n);
      for (int i = 0; i < n; ++i) {
        xs(i + 1) = points[cell[i]][0];
        ys(i + 1) = points[cell[i]][1];
        zs(i + 1) = c == 3 ? points[cell[i]][2] : 0.0;
      }
      double accuracy = 1e20;
      const int inside =
          c == 2 ? ZKMasterSlaveNodes::calculate_master_node_coefficients_2D(element.shape, xs, ys, n, x[0], x[1], w, 1,
                                                                             0.0, d, accuracy)
                 : ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(nullptr, nullptr, element.shape, xs, ys,
                                                                             zs, n, x[0], x[1], x[2], w, 1, 0.0, d,
                                                                             accuracy, nullptr);
      if (inside != 0) {
        // Bounded by the cell's own size as well as by n, so no id is read past its end. The
        // weights count from 1, the cell's points from 0.
        for (int i = 0; i < n && i < static_cast<int>(cell.size()); ++i) list.push_back({ids[cell[i]], w(i + 1)});
        placed = true;
        break;
      }
      smallest = std::min(smallest, accuracy);
    }
    if (!placed) {
      list.push_back({ids[q], 1.0});
      zk_issue_message("ZKFEModel", 724, zkint_to_zkstring(ref(u).node_id.get_ref_id(), 0),
                       zkreal_to_zkstring(smallest, 0, 6));
      ++failed;
    }
  }
  // Counts the nodes that fell outside the box or into no cell. Nodes mapped by points alone are
  // never counted here.
  if (failed > 0) zk_issue_message("ZKFEModel", 823, zkint_to_zkstring(failed, 0), zkint_to_zkstring(N, 0));

  // A list that lands farther from its node than its first point keeps that point alone.
  for (int u = 1; u <= N; ++u) {
    auto& list = coeffs[u - 1];
    // A single point cannot land farther away than itself.
    if (list.size() < 2) continue;
    double x[3] = {coord(u, 0), coord(u, 1), c == 3 ? coord(u, 2) : 0.0};
    // The lists hold ids, so the position has to be searched for, through all points at worst. If
    // an id occurs twice, the first one is taken.
    auto point_of = [&](int id) -> const std::vector<double>& {
      for (int k = 0; k < P; ++k)
        if (ids[k] == id) return points[k];
      return points[0];
    };
    double y[3] = {0, 0, 0};
    for (const auto& pair : list) {
      const auto& p = point_of(pair.first);
      for (int j = 0; j < c; ++j) y[j] += pair.second * p[j];
    }
    std::vector<double> yv(y, y + c);
    // For x = (1,1), a first point (0,0) and a weighted position (3,1), the squared distances are
    // 4 and 2, so the list is cut. In a list from an element the first entry is the cell's first
    // point, which need not be the nearest.
    if (distance2(yv, x, c) > distance2(point_of(list[0].first), x, c)) {
      list.resize(1);
      // The weight left over from the longer list is replaced, so that the remaining one sums to
      // 1.
      list[0].second = 1.0;
    }
  }
}
