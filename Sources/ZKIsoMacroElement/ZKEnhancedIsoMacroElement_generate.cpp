// Generation of the enhanced macro-element: the run of the isoparametric base with each
// node placed by transfinite blending of the edge curves (the blends between opposite
// edges less the multilinear blend of the corners), and divisions from default sizes
// measured along the edges.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ZKIsoMacroSupport.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFixedSize.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"
#include "ZKUtils/zkimsl.h"

namespace {

using zk_iso_macro::coord;
using zk_iso_macro::current_model;
using zk_iso_macro::distance;
using zk_iso_macro::model_dimension;

ZKFEModelGenerate& generator() { return *zk_iso_macro::generator_ptr(current_model()); }

// Coordinates of the macro node at list position p.
const RCV& point_at(ZKFEModelGenerate& gen, ZKMacroElement& me, int p) {
  return zk_iso_macro::node_at(gen.macro_nodes, me.principal_nodes, p);
}

}  // namespace

// Binary search in ascending parameters. A hit returns the 1-based position and sets lower to the
// 0-based one; a miss returns 0 and sets lower to the number of parameters below x. With t = {-1,
// 0, 1}, x = 0.5 gives 0 and lower = 2, x = 0 gives 2 and lower = 1. Callers must test the return
// value first, since lower means something different in the two cases. An empty list gives 0 and
// lower = 0.
int zk_find_edge_parameter(double x, const AB_UM<double, double>& t, int& lower) {
  int lo = 0, hi = t.GetSize();  // t[lo..hi-1] undecided
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (is_equal(x, t[mid], ZK_TINY_VALUE, ZK_RELATIVE_FLOOR)) return lower = mid, mid + 1;
    if (t[mid] < x)
      lo = mid + 1;
    else
      hi = mid;
  }
  lower = lo;
  return 0;
}

// Gives the n points that follow offset in the principal node list a parameter in -1 to +1 by
// accumulated chord length. Pieces of length 1 and 3 accumulate to 0, 1, 4 and become -1, -0.5,
// +1. The result ascends, as the binary search of zk_find_edge_parameter needs. A single point
// gets 0.
void ZKEnhancedIsoMacroElement::edge_parameters(int offset, int n, AB_UM<double, double>& t) {
  ZKFEModelGenerate& gen = generator();
  const int D = model_dimension();
  t.SetSize(n, -1);
  if (n < 1) return;
  t(1) = 0.0;
  for (int j = 2; j <= n; ++j) t(j) = t(j - 1) + distance(point_at(gen, *this, offset + j - 1), point_at(gen, *this, offset + j), D);
  // Taken before the loop because t(n) itself is rescaled there.
  const double total = t(n);
  for (int j = 1; j <= n; ++j) {
    // An edge whose points all coincide gets evenly spaced parameters.
    if (total > 0.0)
      t(j) = 2.0 * t(j) / total - 1.0;
    else
      t(j) = n > 1 ? -1.0 + 2.0 * (j - 1) / (n - 1) : 0.0;
  }
}

// Finds the interval of t that holds x, then either fits a curve through the neighbouring points
// or goes straight between its two ends. Point j of the edge is list position a + j. xs and ys are
// work space of the caller and need at least four entries each; out receives D components.
void zk_iso_macro::edge_point(double x, int D, MacroNodes& nodes, const PrincipalNodes& ids, int a,
                                   const Values& t, int kind, const AB_UM<unsigned, unsigned>& mask,
                                   bool both_marked, RCV& out, Values& xs, Values& ys) {
  using Smoothing = ZKEnhancedIsoMacroElement::Smoothing;
  const int n = t.GetSize();
  auto X = [&](int j) -> const RCV& { return node_at(nodes, ids, a + j); };
  auto put = [&](const RCV& p) {
    for (int c = 1; c <= D; ++c) out(c) = coord(p, c);
  };
  int lower = 0;
  // A parameter that matches a given point returns that point itself, so the edge passes through
  // its points whatever the smoothing. An x outside the range is held at the nearer end point
  // rather than extrapolated.
  if (const int hit = zk_find_edge_parameter(x, t, lower)) return put(X(hit));
  if (lower == 0) return put(X(1));
  if (lower == n) return put(X(n));
  const int m = lower + 1;  // t(m-1) < x < t(m)

  // An empty mask smooths every interval. Otherwise the bits are numbered by position in the whole
  // principal node list, not within the edge, and positions beyond the mask's last word count as
  // unmarked.
  bool smooth = mask.GetSize() == 0;
  if (!smooth) {
    auto& bits = const_cast<AB_UM<unsigned, unsigned>&>(mask);
    auto marked = [&](int p) { return p <= 32 * bits.GetSize() && is_set_bit_wide(bits, p); };
    smooth = both_marked ? marked(a + m - 1) && marked(a + m) : marked(a + m - 1) || marked(a + m);
  }
  // Only a damaged archive holds another kind; it stops the run even where the edge of
  // two points would be straight anyway.
  if (smooth && kind != Smoothing::SMOOTH_OFF &&
      (kind < Smoothing::SMOOTH_QUADRATIC || kind > Smoothing::SMOOTH_PIECEWISE_CUBIC))
    throw_zk(ZKException, 303, "0");
  if (smooth && kind != Smoothing::SMOOTH_OFF && n > 2) {
    // An edge is closed when its first and last points agree in each of the D coordinates within
    // tolerance; its end intervals can then borrow a neighbour from the other end.
    bool closed = true;
    for (int c = 1; c <= D; ++c)
      if (!is_equal(coord(X(1), c), coord(X(n), c), 1e-5, 0.001)) closed = false;
    // The points used, in order: before (if any), m-1, m, after (if any).
    int idx[4], w = 0;
    double par[4];
    if (m - 2 >= 1) {
      idx[w] = m - 2, par[w++] = t[m - 3];
    } else if (closed) {
      // Point n repeats point 1, so the neighbour before the start is n - 1, moved back by one
      // full parameter range to keep the parameters ascending. With t = {-1, -0.5, 0.5, 1} and m =
      // 2, point 3 enters at 0.5 - 2 = -1.5. The other end does the same with point 2 moved
      // forward.
      idx[w] = n - 1, par[w++] = t[n - 2] - (t[n - 1] - t[0]);
    }
    idx[w] = m - 1, par[w++] = t[m - 2];
    idx[w] = m, par[w++] = t[m - 1];
    if (m + 1 <= n) {
      idx[w] = m + 1, par[w++] = t[m];
    } else if (closed) {
      idx[w] = 2, par[w++] = t[1] + (t[n - 1] - t[0]);
    }
    for (int k = 0; k < w; ++k) xs[k] = par[k];
    for (int c = 1; c <= D; ++c) {
      for (int k = 0; k < w; ++k) ys[k] = coord(X(idx[k]), c);
      double v = 0.0;
      // Since n > 2, at least three points are at hand here. An end interval of an open edge has
      // just three and gets one parabola for each of the smoothing kinds. With four, the last
      // branch averages the parabola through the first three points and the one through the last
      // three, both of which pass through m-1 and m.
      if (w < 4 || kind == Smoothing::SMOOTH_CUBIC)
        v = interpolate_lagrange(x, w, &xs[0], &ys[0]);
      else if (kind == Smoothing::SMOOTH_PIECEWISE_CUBIC)
        v = interpolate_piecewise_cubic(x, 4, &xs, &ys);
      else
        v = (interpolate_lagrange(x, 3, &xs[0], &ys[0]) + interpolate_lagrange(x, 3, &xs[1], &ys[1])) / 2.0;
      out(c) = v;
    }
    return;
  }
  // Straight piece between the neighbouring points; parameters closer than 1e-10 give their
  // midpoint instead of a division by almost zero.
  const double t0 = t[m - 2], t1 = t[m - 1];
  const RCV& A = X(m - 1);
  const RCV& B = X(m);
  for (int c = 1; c <= D; ++c)
    out(c) = std::fabs(t1 - t0) > 1e-10 ? ((x - t0) * coord(B, c) + (t1 - x) * coord(A, c)) / (t1 - t0)
                                        : (coord(A, c) + coord(B, c)) / 2.0;
}

void ZKEnhancedIsoMacroElement::interpolate_edge_coords(double x, int a, const AB_UM<double, double>& t, RCV& out,
                                                        int kind) {
  ZKFEModelGenerate& gen = generator();
  ZKFixedSize<AB_UM<double, double>, 4> xs, ys;
  xs.SetSize(4, -1);
  ys.SetSize(4, -1);
  // The false argument means one marked end is enough to smooth an interval. The number of
  // components comes from the rows of out, so the caller must size it to the model's dimension.
  zk_iso_macro::edge_point(x, out.rows(), gen.macro_nodes, principal_nodes, a, t, kind, smooth_mask, false, out,
                                xs, ys);
}

namespace {

// Local coordinates of those corners.
constexpr int kQuadCornerRS[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
constexpr int kHexaCornerRST[8][3] = {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1},
                                      {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}};

}  // namespace

// Fills c with the 1-based list positions of the corners, in the order of the two tables above.
// The R-edges decide when there are enough of them, then the S-edges, else the list holds the
// corners themselves. A QUAD with R-edges of 3 and 2 points gives 1, 3, 4, 5; with S-edges of 3
// and 2 points instead it gives 5, 3, 4, 1. A bar sets two entries and a QUAD four, so the rest
// stay as the caller left them.
void ZKEnhancedIsoMacroElement::corner_principal_positions(int* c) const {
  const auto& r = r_edge_points;
  const auto& s = s_edge_points;
  const int nr = r.GetSize(), ns = s.GetSize();
  if (shape == 1) {
    c[0] = 1, c[1] = nr >= 1 ? r[0] : 2;
    return;
  }
  if (shape == 4) {
    if (nr >= 4) {
      const int r1 = r[0], r2 = r[1], r3 = r[2], r4 = r[3];
      const int p[8] = {1, r1, r1 + 1, r1 + r2, r1 + r2 + 1, r1 + r2 + r3, r1 + r2 + r3 + 1, r1 + r2 + r3 + r4};
      for (int i = 0; i < 8; ++i) c[i] = p[i];
    } else if (ns >= 4) {
      // S-edge 1 at (+1, t+1) and 2 at (-1, t+1) run from s = -1 to +1, S-edge 3 at
      // (-1, t-1) and 4 at (+1, t-1) likewise.
      int o = 0;  // the S-edges follow the R-edges in the list
      for (int i = 0; i < nr; ++i) o += r[i];
      const int s1 = s[0], s2 = s[1], s3 = s[2], s4 = s[3];
      const int p[8] = {o + s1 + s2, o + s1, o + s1 + 1, o + 1, o + s1 + s2 + 1, o + s1 + s2 + s3 + 1,
                        o + s1 + s2 + s3, o + s1 + s2 + s3 + s4};
      for (int i = 0; i < 8; ++i) c[i] = p[i];
    } else {
      for (int i = 0; i < 8; ++i) c[i] = i + 1;
    }
    return;
  }
  if (nr >= 2) {
    c[0] = 1, c[1] = r[0], c[2] = r[0] + 1, c[3] = r[0] + r[1];
  } else if (ns >= 2) {
    // S-edge 1 (r = +1) and S-edge 2 (r = -1), each from s = -1 to s = +1, after the
    // R-edges in the list.
    int o = 0;
    for (int i = 0; i < nr; ++i) o += r[i];
    c[0] = o + s[0] + s[1], c[1] = o + s[0], c[2] = o + s[0] + 1, c[3] = o + 1;
  } else {
    for (int i = 0; i < 4; ++i) c[i] = i + 1;
  }
}

int ZKEnhancedIsoMacroElement::generate_enhanced_grid(ZKFEModel* model, const NodePlacer* place) {
  // The corner table of the run (bar r = -1, +1; QUAD (+1, +1), (-1, +1), (-1, -1),
  // (+1, -1); HEXA the same at t = +1 and then at t = -1) by the positions above.
  int c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  corner_principal_positions(c);
  int corners[8] = {c[0], c[1], 3, 4, 5, 6, 7, 8};
  if (shape == 4) {
    // The grid starts at local +1 and runs down to -1, so its first corner is (+1, +1, +1), which
    // is entry 1 of the table, and (-1, +1, +1), entry 0, comes second. The t = -1 half is
    // reordered likewise, entries 7 and 6 before 4 and 5. The wrong order would attach the corner
    // names to the wrong nodes.
    const int order[8] = {1, 0, 2, 3, 7, 6, 4, 5};
    for (int i = 0; i < 8; ++i) corners[i] = c[order[i]];
  } else if (shape != 1) {
    const int order[4] = {1, 0, 2, 3};
    for (int i = 0; i < 4; ++i) corners[i] = c[order[i]];
  }
  return generate_grid(model, place, corners);
}

// Computes the edge parameters once, then hands generate_grid a placer that turns local
// coordinates into a point. The placer captures local variables by reference and so must not
// outlive this call. An element that already has nodes is left as it is.
int ZKEnhancedIsoMacroElement::generate_elements(ZKFEModel* model) {
  if (model == nullptr || generated_nodes.GetSize() > 0) return 0;
  ZKFEModelGenerate& gen = *dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  const int D = model_dimension();
  const int nr = r_edge_points.GetSize(), ns = s_edge_points.GetSize();
  // Edge parameters of R-edge 1, 2, ... and then of S-edge 1, 2, ...
  AO_UM<AB_UM<double, double>, AB_UM<double, double>&> params;
  params.SetSize(nr + ns, -1);
  std::vector<int> offsets(static_cast<size_t>(nr + ns) + 1, 0);
  int a = 0;
  for (int e = 1; e <= nr + ns; ++e) {
    const int n = e <= nr ? r_edge_points(e) : s_edge_points(e - nr);
    offsets[e - 1] = a;
    edge_parameters(a, n, params(e));
    a += n;
  }
  int corners[8];
  corner_principal_positions(corners);
  // Work vectors shared by all calls of the placer. R and S both write their result to edge, so it
  // has to be added to a sum before the next call.
  RCV edge(D), rterm(D), sterm(D), corner(D);
  auto R = [&](int k, double x) { interpolate_edge_coords(x, offsets[k - 1], params(k), edge, smooth_r); };
  auto S = [&](int k, double x) {
    interpolate_edge_coords(x, offsets[nr + k - 1], params(nr + k), edge, smooth_s);
  };
  auto add = [&](RCV& sum, double f, const RCV& p) {
    for (int c = 1; c <= D; ++c) sum(c) += f * coord(p, c);
  };

  // A local coordinate serves directly as the edge parameter, so equal grid steps are equal steps
  // of chord length along an edge. Each edge is weighted by a factor that is 1 on that edge and 0
  // on the other edges of its family.
  const NodePlacer place = [&](const double* local, double* xyz) {
    const double r = local[0], s = local[1], t = local[2];
    rterm = 0.0, sterm = 0.0, corner = 0.0;
    RCV* result = &corner;
    if (shape == 1) {
      if (nr == 1) {
        R(1, r);
        add(corner, 1.0, edge);
      } else {
        add(corner, (1 - r) / 2, point_at(gen, *this, 1));
        add(corner, (1 + r) / 2, point_at(gen, *this, 2));
      }
    } else if (shape == 4) {
      const bool re = nr == 4, se = ns == 4;
      if (re) {
        const double f[4] = {(1 + s) * (1 + t) / 4, (1 - s) * (1 + t) / 4, (1 - s) * (1 - t) / 4,
                             (1 + s) * (1 - t) / 4};
        for (int k = 1; k <= 4; ++k) R(k, r), add(rterm, f[k - 1], edge);
      }
      if (se) {
        const double f[4] = {(1 + r) * (1 + t) / 4, (1 - r) * (1 + t) / 4, (1 - r) * (1 - t) / 4,
                             (1 + r) * (1 - t) / 4};
        for (int k = 1; k <= 4; ++k) S(k, s), add(sterm, f[k - 1], edge);
      }
      // The corner blend is needed when both families are given, to be subtracted, or when neither
      // is, as the result itself. With one family alone, its blend already runs straight between
      // the edges.
      if (!(re != se)) {
        for (int i = 0; i < 8; ++i) {
          const auto& q = kHexaCornerRST[i];
          add(corner, (1 + q[0] * r) * (1 + q[1] * s) * (1 + q[2] * t) / 8, point_at(gen, *this, corners[i]));
        }
      }
      // Both blends contain the corners, so one multilinear part comes off: at a corner P the sum
      // is P + P - P = P. Along R-edge 1 the S blend is just the straight line between its
      // corners, which the corner term cancels, leaving the curve.
      if (re && se) {
        for (int c = 1; c <= D; ++c) corner(c) = rterm(c) + sterm(c) - corner(c);
      } else if (re) {
        result = &rterm;
      } else if (se) {
        result = &sterm;
      }
    } else {
      const bool re = nr == 2, se = ns == 2;
      if (re) {
        R(1, r), add(rterm, (1 + s) / 2, edge);
        R(2, r), add(rterm, (1 - s) / 2, edge);
      }
      if (se) {
        S(1, s), add(sterm, (1 + r) / 2, edge);
        S(2, s), add(sterm, (1 - r) / 2, edge);
      }
      if (!(re != se)) {
        for (int i = 0; i < 4; ++i) {
          const auto& q = kQuadCornerRS[i];
          add(corner, (1 + q[0] * r) * (1 + q[1] * s) / 4, point_at(gen, *this, corners[i]));
        }
      }
      if (re && se) {
        for (int c = 1; c <= D; ++c) corner(c) = rterm(c) + sterm(c) - corner(c);
      } else if (re) {
        result = &rterm;
      } else if (se) {
        result = &sterm;
      }
    }
    for (int c = 0; c < 3; ++c) xyz[c] = c < D ? (*result)(c + 1) : 0.0;
  };
  return generate_enhanced_grid(model, &place);
}

// Replaces the divisions of each direction that has a default size by mean length over size and
// returns 1 if it changed one. Lengths follow the given points, not the smoothed curve. Two
// R-edges of lengths 4 and 6 average 5, which a size of 1 turns into 5 divisions.
int ZKEnhancedIsoMacroElement::try_apply_dxyz(ZKFEModel* model) {
  (void)model;
  ZKFEModelGenerate& gen = generator();
  const int D = model_dimension();
  const int nr = r_edge_points.GetSize(), ns = s_edge_points.GetSize();
  int corners[8];
  corner_principal_positions(corners);
  auto given = [&](int d) { return d <= default_sizes.GetSize() && default_sizes(d) >= 1e-10; };
  auto apply = [&](int d, double length) {
    // Ratios belong to the old number of divisions, so they are dropped and the new divisions come
    // out even. A size longer than the edge still leaves one division.
    division_ratios(d).RemoveAll();
    const int n = zkreal_to_zkint(length / default_sizes(d));
    divisions(d) = n > 0 ? n : 1;
  };
  // Mean length of an edge family: the sum of the straight pieces of every edge.
  auto family_length = [&](int first, int count, int offset) {
    double sum = 0.0;
    int a = offset;
    for (int e = first; e < first + count; ++e) {
      const int n = e <= nr ? r_edge_points(e) : s_edge_points(e - nr);
      for (int j = 2; j <= n; ++j) sum += distance(point_at(gen, *this, a + j - 1), point_at(gen, *this, a + j), D);
      a += n;
    }
    return sum / count;
  };
  // A family without edges, and the t direction, measure between corner pairs.
  auto corner_mean = [&](std::initializer_list<std::pair<int, int>> pairs) {
    double sum = 0.0;
    for (const auto& [p, q] : pairs) sum += distance(point_at(gen, *this, corners[p]), point_at(gen, *this, corners[q]), D);
    return sum / static_cast<double>(pairs.size());
  };
  const int dirs = shape == 1 ? 1 : shape == 4 ? 3 : 2;
  int result = 0;
  if (given(1)) {
    double L = 0.0;
    if (nr > 0)
      L = family_length(1, nr, 0);
    else if (shape == 1)
      L = distance(point_at(gen, *this, 1), point_at(gen, *this, 2), D);
    else if (shape == 4)
      L = corner_mean({{0, 1}, {2, 3}, {4, 5}, {6, 7}});
    else
      L = corner_mean({{0, 1}, {2, 3}});
    apply(1, L), result = 1;
  }
  if (dirs >= 2 && given(2)) {
    int offset = 0;
    // The points of the S-edges start after those of all R-edges.
    for (int e = 1; e <= nr; ++e) offset += r_edge_points(e);
    double L = 0.0;
    if (ns > 0)
      L = family_length(nr + 1, ns, offset);
    else if (shape == 4)
      L = corner_mean({{3, 1}, {2, 0}, {4, 6}, {5, 7}});
    else
      L = corner_mean({{2, 0}, {3, 1}});
    apply(2, L), result = 1;
  }
  if (dirs >= 3 && given(3)) {
    // The four straight edges in t: corners (1, r1+r2+r3+1), (r1+1, r1+r2+1), (r1, R), (r1+r2, r1+r2+r3).
    apply(3, corner_mean({{0, 6}, {2, 4}, {1, 7}, {3, 5}})), result = 1;
  }
  return result;
}
