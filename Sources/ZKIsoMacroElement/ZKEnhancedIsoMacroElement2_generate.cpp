// Generation of the enhanced macro-element over an edge network: the parametrisation of
// both edge families, where each edge lies across the other family, the edges around a
// point, and each node as the Boolean sum of the two loftings between the edges around
// it less the mean of the two bilinear (trilinear) corner estimates of its cell.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ZKIsoMacroSupport.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement2.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"
#include "ZKUtils/zkimsl.h"

namespace {

// Turns two families of edges into a placement function for the nodes of the grid. Every edge
// first gets parameters from -1 to 1 along its length, optionally shared within its family; only
// then can each edge be located across the other family, since that position is read from those
// parameters. For each node the placement finds the edges on either side in both families, blends
// points on them and combines the four results. A separate method derives the divisions from
// wanted element sizes and walks the same node list, R-edges before S-edges.
constexpr double kFar = 1e20;

using zk_iso_macro::coord;
using zk_iso_macro::distance;
using zk_iso_macro::model_dimension;
using zk_iso_macro::node_at;

// Equality within a tolerance, so that nearly coincident bounds do not become a tiny divisor in
// the local coordinate.
bool equal(double a, double b) { return is_equal(a, b, ZK_TINY_VALUE, ZK_RELATIVE_FLOOR); }

}  // namespace

// Parametrises each edge by its accumulated chord length and records its first and last position
// in the principal node list. The position in running carries over between calls: the R-edges are
// processed first, and the S-edges continue where they stopped.
void ZKEnhancedIsoMacroElement2::calculate_rs_edges_p_values_and_rs_edges_p_index_start_end(
    int dim, MacroNodes& nodes, PrincipalNodes& ids, int& running, const Ints& counts, EdgeValues& p, Ints& start,
    Ints& end) {
  const int n = counts.GetSize();
  p.SetSize(n, -1);
  start.SetSize(n, -1);
  end.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) {
    const int m = counts[i - 1];
    Values& v = p(i);
    v.SetSize(m, -1);
    start(i) = running + 1;
    for (int j = 1; j <= m; ++j) {
      ++running;
      // Coincident consecutive points stay 1e-5 apart.
      v(j) = j == 1 ? 0.0
                    : v(j - 1) + std::max(distance(node_at(nodes, ids, running - 1), node_at(nodes, ids, running), dim),
                                          1e-5);
    }
    end(i) = running;
    // An edge without points has no last value to scale by; its start then lies one past its end.
    if (m < 1) continue;
    const double total = v(m);
    // Scales the lengths to -1 to 1: segments of length 1 and 3 accumulate to 0, 1, 4 and become
    // -1, -0.5, 1. A single point has no length and gets -1.
    for (int j = 1; j <= m; ++j) v(j) = total > 0.0 ? 2.0 * v(j) / total - 1.0 : -1.0;
  }
}

// Sharing one parametrisation needs equal point counts. An empty family or a single edge passes,
// because the loop starts at the second edge.
int ZKEnhancedIsoMacroElement2::check_struct_mapping(const Ints& counts) {
  for (int i = 2; i <= counts.GetSize(); ++i)
    if (counts[i - 1] != counts[0]) return 0;
  return 1;
}

// A positive k copies the values of edge k to the whole family, zero gives all edges the mean, and
// a negative k changes nothing. The caller makes sure beforehand that all edges have the same
// number of points.
void ZKEnhancedIsoMacroElement2::enforce_struct_mapping_to_edges_p_values(EdgeValues& p, int k) {
  const int n = p.GetSize();
  if (k < 0 || n == 0) return;
  if (k > 0) {
    // A setting beyond the family names no edge: each edge keeps its own.
    if (k > n) return;
    // A copy, since the loop also writes to p(k) itself.
    const Values reference = p(k);
    for (int i = 1; i <= n; ++i) p(i) = reference;
    return;
  }
  Values mean;
  const int m = p(1).GetSize();
  mean.SetSize(m, -1);
  for (int j = 1; j <= m; ++j) mean(j) = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m && j <= p(i).GetSize(); ++j) mean(j) += p(i)(j);
  // Averages point by point: values of -0.5 and 0.1 at the same point give -0.2, while the ends
  // stay at -1 and 1.
  for (int j = 1; j <= m; ++j) mean(j) /= n;
  for (int i = 1; i <= n; ++i) p(i) = mean;
}

// Finds where each edge of one family lies in the parameter of the other: the end nodes are looked
// up in the other family's edges, and the values found there are averaged. An inner edge that
// starts at -0.2 and ends at 0.4 lies at 0.1. The flag tells the edges of the first face from
// those of the second in a HEXA.
void ZKEnhancedIsoMacroElement2::calculate_rs_edge_sr_coord(MacroNodes& nodes, PrincipalNodes& ids, unsigned shape,
                                                            int count, const Ints& start, const Ints& end,
                                                            int other_count, const Ints& other_start,
                                                            const Ints& other_end, EdgeValues& other_p, Values& cross,
                                                            Ints& flags) {
  (void)nodes;
  cross.SetSize(count, -1);
  flags.SetSize(count, -1);
  for (int i = 1; i <= count; ++i) cross(i) = 0.0, flags(i) = 0;
  if (shape == 1) {
    if (count >= 1) flags(1) = 1, cross(1) = 1.0;
    return;
  }
  auto node = [&](int p) { return std::abs(static_cast<int>(ids(p))); };
  // Beyond the four boundary edges, the first half of the inner ones counts to the first face:
  // with 8 edges, 5 and 6 belong to it and 7 and 8 do not.
  const int face1_inner = other_count > 4 ? (other_count - 4) / 2 : 0;
  for (int i = 1; i <= count; ++i) {
    const int first = node(start[i - 1]), last = node(end[i - 1]);
    double at[2] = {0.0, 0.0};
    bool found[2] = {false, false};
    int flag = 0;
    for (int j = 1; j <= other_count; ++j) {
      const int a = other_start[j - 1], m = other_end[j - 1] - a + 1;
      for (int k = 1; k <= m; ++k) {
        const int here = node(a + k - 1);
        for (int e = 0; e < 2; ++e) {
          if (here != (e == 0 ? first : last)) continue;
          if (shape != 3 && shape != 11 && shape != 4) throw_zk(ZKException, 303, "0");
          const double v = other_p(j)(k);
          if (!found[e])
            at[e] = v, found[e] = true;
          else
            at[e] = (i == 2 || i == 3) ? std::max(at[e], v) : std::min(at[e], v);
          // A node met on several edges keeps the larger value for edges 2 and 3 and the smaller
          // one for the others. For shapes other than the HEXA a single match is enough to set the
          // flag.
          if (shape != 4 || j == 1 || j == 2 || (j >= 5 && j <= 4 + face1_inner)) flag = 1;
        }
      }
    }
    // An end that is not found on the other family counts as kFar, which moves the edge far
    // outside the range of -1 to 1.
    cross(i) = ((found[0] ? at[0] : kFar) + (found[1] ? at[1] : kFar)) / 2.0;
    flags(i) = flag;
  }
}

// Slots 1 and 2 take the nearest flagged edge above and below x, slots 4 and 3 the nearest
// unflagged ones. With flagged edges at 1, -1 and 0.2, x = 0.5 gives edge 1 above and edge 3
// below; x = 0.2 gives edge 3 on both sides.
void ZKEnhancedIsoMacroElement2::find_surrounding_sr_edges_for_rs_coord(double x, const Values& cross,
                                                                       const Ints& flags, Surrounding& around) {
  // The bounds start far outside, so that the first candidate on either side replaces them.
  around.bounds[1] = around.bounds[4] = kFar;
  around.bounds[2] = around.bounds[3] = -kFar;
  for (int i = 1; i <= cross.GetSize(); ++i) {
    const double a = cross[i - 1];
    const bool flagged = flags[i - 1] != 0;
    // Within 1e-10 an edge counts both above and below; among equal ones the later wins.
    if (x < a + 1e-10) {
      const int slot = flagged ? 1 : 4;
      if (a <= around.bounds[slot]) around.bounds[slot] = a, around.edges[slot] = i;
    }
    if (x > a - 1e-10) {
      const int slot = flagged ? 2 : 3;
      if (a >= around.bounds[slot]) around.bounds[slot] = a, around.edges[slot] = i;
    }
  }
}

// The offset is the number of principal nodes before the edge, that is, its start position less
// one. An edge without values leaves the output as it was.
void ZKEnhancedIsoMacroElement2::interpolate_coords(double x, int dim, MacroNodes& nodes, unsigned kind, int offset,
                                                    const Values& p, RCV& out, Values& xs, Values& ys) {
  if (p.GetSize() < 1) return;
  // This kind smooths a segment only when the mask marks both its points.
  zk_iso_macro::edge_point(x, dim, nodes, principal_nodes, offset, p, static_cast<int>(kind), smooth_mask, true,
                                out, xs, ys);
}

namespace {

// The local coordinate of b between the lower and the upper bound (0 when they agree).
double between(double b, double lower, double upper) {
  // For bounds 0.2 and 1, b = 0.5 gives (1 - 1.2) / 0.8 = -0.25. The zero for equal bounds weights
  // both sides by one half, which is right when one edge is found both above and below.
  return equal(upper, lower) ? 0.0 : (2.0 * b - upper - lower) / (upper - lower);
}

}  // namespace

// Lofts across one family: each surrounding edge is evaluated at a along its length, and the
// points are blended linearly by b. A NaN in t means a single face with two edges; otherwise all
// four slots are used.
void ZKEnhancedIsoMacroElement2::rs_based_approximate(double a, double b, double t, int dim, MacroNodes& nodes,
                                                      unsigned kind, int count, EdgeValues& p,
                                                      const Surrounding& around, const Ints& start, RCV& out,
                                                      RCV& work, Values& xs, Values& ys) {
  if (count < 2) return;
  const bool quad = std::isnan(t);
  for (int c = 1; c <= dim; ++c) out(c) = 0.0;
  const double l12 = between(b, around.bounds[2], around.bounds[1]);
  const double l34 = between(b, around.bounds[3], around.bounds[4]);
  for (int u = 1; u <= (quad ? 2 : 4); ++u) {
    const int e = around.edges[u];
    if (e < 1 || e > p.GetSize()) throw_zk(ZKFEModelGenerateExc, 319, label(nullptr));
    interpolate_coords(a, dim, nodes, kind, start[e - 1] - 1, p(e), work, xs, ys);
    const double l = u <= 2 ? l12 : l34;
    // Slots 1 and 4 are the upper edges, 2 and 3 the lower ones. A local coordinate of -0.25 gives
    // weights 0.375 and 0.625, and the pair sums to 1.
    double weight = (u == 1 || u == 4) ? (1.0 + l) / 2.0 : (1.0 - l) / 2.0;
    // The first face carries full weight at t = 1 and the second at t = -1.
    if (!quad) weight *= u <= 2 ? (1.0 + t) / 2.0 : (1.0 - t) / 2.0;
    for (int c = 1; c <= dim; ++c) out(c) += weight * work(c);
  }
}

// Estimates the point from the corners of its cell alone: the surrounding edges of this family are
// evaluated where the surrounding edges of the other family lie, and the four points are blended
// bilinearly.
void ZKEnhancedIsoMacroElement2::iso_rs_edges_based_approximate(double a, double b, double t, int dim,
                                                                MacroNodes& nodes, unsigned kind, const Ints& start,
                                                                EdgeValues& p, const Surrounding& own,
                                                                const Surrounding& other, RCV& out, RCV& work,
                                                                Values& xs, Values& ys) {
  const bool quad = std::isnan(t);
  for (int c = 1; c <= dim; ++c) out(c) = 0.0;
  // One face: upper and lower edge of this family, bounds of both families, and the
  // weight of the face.
  auto face = [&](int upper, int lower, int up_bound, int low_bound, double factor) {
    const double D = own.bounds[up_bound], E = own.bounds[low_bound];
    const double B = other.bounds[up_bound], C = other.bounds[low_bound];
    // A runs across this family and w along it, each from -1 to 1 between the bounds of the cell.
    const double A = between(b, E, D), w = between(a, C, B);
    const int eu = own.edges[upper], el = own.edges[lower];
    if (eu < 1 || eu > p.GetSize() || el < 1 || el > p.GetSize())
      throw_zk(ZKFEModelGenerateExc, 319, label(nullptr));
    const struct {
      int edge;
      double at, weight;
    } corners[4] = {{eu, B, (1 + w) * (1 + A)}, {eu, C, (1 - w) * (1 + A)},
                    {el, C, (1 - w) * (1 - A)}, {el, B, (1 + w) * (1 - A)}};
    // The four products add up to 4, so the factor 0.25 makes the weights sum to 1. With w = 0.5
    // and A = 0 the corners get 0.375, 0.125, 0.125 and 0.375.
    for (const auto& k : corners) {
      interpolate_coords(k.at, dim, nodes, kind, start[k.edge - 1] - 1, p(k.edge), work, xs, ys);
      for (int c = 1; c <= dim; ++c) out(c) += factor * k.weight * work(c);
    }
  };
  if (quad) {
    face(1, 2, 1, 2, 0.25);
    return;
  }
  // The factors of both faces add up to 0.25 for any t, which keeps the total weight at 1 in three
  // dimensions.
  face(1, 2, 1, 2, (1.0 + t) / 8.0);
  if (dim == 3) face(4, 3, 4, 3, (1.0 - t) / 8.0);
}

int ZKEnhancedIsoMacroElement2::generate_elements(ZKFEModel* model) {
  // Nodes generated earlier are kept: a second call returns 0 without placing anything.
  if (model == nullptr || generated_nodes.GetSize() > 0) return 0;
  auto* gen = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  if (gen == nullptr) return 0;
  const int D = model_dimension();
  const int nr = r_edge_points.GetSize(), ns = s_edge_points.GetSize();
  const bool quad = shape == 3 || shape == 11;
  const int needed = shape == 4 ? 4 : 2;
  if ((quad || shape == 4) && (nr < needed || ns < needed)) {
    // Without both families there is no network; the layouts the first enhanced kind
    // knows (none, or the boundary edges of one family) get its placement.
    if ((nr == 0 || nr == needed) && (ns == 0 || ns == needed)) return ZKEnhancedIsoMacroElement::generate_elements(model);
    throw_zk(ZKFEModelGenerateExc, 319, label(gen));
  }
  MacroNodes& nodes = gen->macro_nodes;

  // The networks: p values and end positions of the R-edges, then of the S-edges (one
  // running position), the shared parametrisations, then where each edge lies.
  EdgeValues rp, sp;
  Ints rstart, rend, sstart, send, rflags, sflags;
  Values rcross, scross;
  // Shared by the two calls below; the R-edges have to come first, in line with the order of the
  // principal nodes.
  int running = 0;
  calculate_rs_edges_p_values_and_rs_edges_p_index_start_end(D, nodes, principal_nodes, running, r_edge_points, rp,
                                                              rstart, rend);
  calculate_rs_edges_p_values_and_rs_edges_p_index_start_end(D, nodes, principal_nodes, running, s_edge_points, sp,
                                                              sstart, send);
  // Sharing must happen before the edges are located, because the positions are read from the
  // shared values. A negative setting or unequal point counts leave each edge its own
  // parametrisation.
  if (struct_edge_r >= 0 && check_struct_mapping(r_edge_points)) enforce_struct_mapping_to_edges_p_values(rp, struct_edge_r);
  if (struct_edge_s >= 0 && check_struct_mapping(s_edge_points)) enforce_struct_mapping_to_edges_p_values(sp, struct_edge_s);
  const unsigned sh = static_cast<unsigned>(shape == 11 ? 3 : shape);
  // Each family is located on the values of the other: R-edges through sp, S-edges through rp.
  calculate_rs_edge_sr_coord(nodes, principal_nodes, sh, nr, rstart, rend, ns, sstart, send, sp, rcross, rflags);
  calculate_rs_edge_sr_coord(nodes, principal_nodes, sh, ns, sstart, send, nr, rstart, rend, rp, scross, sflags);

  // Scratch of the run: nothing is allocated per node.
  RCV lr(D), ls(D), cr(D), cs(D), work(D);
  Values xs, ys;
  xs.SetSize(4, -1);
  ys.SetSize(4, -1);
  Surrounding around_r, around_s;  // R-edges around s, S-edges around r
  const unsigned kr = static_cast<unsigned>(smooth_r), ks = static_cast<unsigned>(smooth_s);

  // Captures the locals of this method by reference, scratch included, so it may be called only
  // while the method runs and not by two threads at once.
  const NodePlacer place = [&](const double* local, double* xyz) {
    const double r = local[0], s = local[1];
    RCV* result = &lr;
    if (shape == 1) {
      if (nr == 1) {
        interpolate_coords(r, D, nodes, kr, rstart(1) - 1, rp(1), lr, xs, ys);
      } else {
        // Without an R-edge the line runs straight between the first two principal nodes, from r =
        // -1 to r = 1.
        const RCV& a = node_at(nodes, principal_nodes, 1);
        const RCV& b = node_at(nodes, principal_nodes, 2);
        for (int c = 1; c <= D; ++c) lr(c) = (1 - r) / 2 * coord(a, c) + (1 + r) / 2 * coord(b, c);
      }
    } else {
      const double t = shape == 4 ? local[2] : std::numeric_limits<double>::quiet_NaN();
      // The S-edges are searched with r and the R-edges with s, since each family is spread along
      // the parameter of the other. Both searches come before the blends, which read their edges
      // and bounds.
      find_surrounding_sr_edges_for_rs_coord(r, scross, sflags, around_s);
      find_surrounding_sr_edges_for_rs_coord(s, rcross, rflags, around_r);
      rs_based_approximate(r, s, t, D, nodes, kr, nr, rp, around_r, rstart, lr, work, xs, ys);
      rs_based_approximate(s, r, t, D, nodes, ks, ns, sp, around_s, sstart, ls, work, xs, ys);
      iso_rs_edges_based_approximate(r, s, t, D, nodes, kr, rstart, rp, around_r, around_s, cr, work, xs, ys);
      iso_rs_edges_based_approximate(s, r, t, D, nodes, ks, sstart, sp, around_s, around_r, cs, work, xs, ys);
      // Each of the four results has weights that sum to 1, and 1 + 1 - (1 + 1) / 2 is again 1.
      // Where all four give the same point, that point comes out unchanged.
      for (int c = 1; c <= D; ++c) lr(c) = lr(c) + ls(c) - (cr(c) + cs(c)) / 2.0;
    }
    // Always fills three coordinates; those beyond the dimension of the model are zero.
    for (int c = 0; c < 3; ++c) xyz[c] = c < D ? (*result)(c + 1) : 0.0;
  };
  return generate_enhanced_grid(model, &place);
}

// Converts the wanted element sizes into divisions and, where a reference edge exists, into
// division ratios. Returns 1 once a direction has been set. The model must not be null.
int ZKEnhancedIsoMacroElement2::try_apply_dxyz(ZKFEModel* model) {
  auto* gen = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  if (gen == nullptr) return 0;
  MacroNodes& nodes = gen->macro_nodes;
  const int D = model_dimension();
  auto given = [&](int d) {
    // The lower limit on the size keeps the division below away from zero; a direction without a
    // usable size keeps its divisions.
    return d <= default_sizes.GetSize() && d <= divisions.GetSize() && default_sizes(d) >= 1e-10;
  };
  // At least one division, even when the length is zero or much smaller than the size.
  auto count_of = [](double length, double size) { return std::max(zkreal_to_zkint(length / size), 1); };
  int result = 0;
  int offset = 0;  // the S-edges follow the R-edges in the list
  for (int family = 1; family <= 2; ++family) {
    const Ints& counts = family == 1 ? r_edge_points : s_edge_points;
    const int k = family == 1 ? struct_edge_r : struct_edge_s;
    const int edges = counts.GetSize();
    double total = 0.0;
    Values segments;  // of the reference edge, from its end back to its start
    int a = offset;
    for (int j = 1; j <= edges; ++j) {
      const int n = counts[j - 1];
      const bool reference = k == j || k == 0;
      // Room for the segments is made at the reference edge, or at the first edge when the mean of
      // all is wanted.
      if ((k == j || (k == 0 && j == 1)) && n >= 2) {
        segments.SetSize(n - 1, -1);
        for (int i = 1; i <= n - 1; ++i) segments(i) = 0.0;
      }
      for (int i = 1; i < n; ++i) {
        // The same least distance as in the parametrisation, so that coincident points still give
        // a segment of positive length.
        const double d =
            std::max(distance(node_at(nodes, principal_nodes, a + i), node_at(nodes, principal_nodes, a + i + 1), D),
                     1e-5);
        total += d;
        // With the mean of all edges, an edge of another point count has no place in it.
        if (reference && segments.GetSize() == n - 1) segments(n - i) += d;
      }
      a += n;
    }
    // Set before the size is tested, so that the S-edges are found in the right place even if the
    // R direction has no size.
    offset = a;
    if (!given(family)) continue;
    const double size = default_sizes(family);
    double L = edges > 0 ? total / edges : 0.0;
    AB_UM<double, double>& ratios = division_ratios(family);
    ratios.RemoveAll();
    divisions(family) = count_of(L, size);
    result = 1;
    // Without a reference edge the direction keeps the even count from the mean edge length.
    if (segments.GetSize() == 0) continue;
    // With one reference edge, L becomes the length of that edge; with the mean, the summed
    // segments are divided by the number of edges and L stays the mean length.
    if (k > 0) {
      L = 0.0;
      for (int i = 1; i <= segments.GetSize(); ++i) L += segments(i);
    } else {
      for (int i = 1; i <= segments.GetSize(); ++i) segments(i) /= edges;
    }
    const int first = count_of(L, size);
    int sum = 0;
    // Every segment of the reference edge divided evenly, so that the grid passes its
    // points.
    for (int i = 1; i <= segments.GetSize(); ++i) {
      const double g = segments(i);
      // Segments of 3 and 1 with size 0.5 give L = 4 and 8 divisions, split into 6 and 2; each
      // ratio is then 0.125, and all of them sum to 1. A short segment still gets one division.
      const int c = std::max(zkreal_to_zkint(first * g / L), 1);
      for (int q = 0; q < c; ++q) ratios.AddF(g / (c * L));
      sum += c;
    }
    // The ratios decide the final count, which can differ from the first estimate because every
    // segment is counted on its own.
    divisions(family) = sum;
  }
  if (given(3)) {
    double Lt = 0.0;
    const int nr = r_edge_points.GetSize();
    auto dist = [&](int p, int q) {
      return distance(node_at(nodes, principal_nodes, p), node_at(nodes, principal_nodes, q), D);
    };
    int c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    corner_principal_positions(c);
    if (shape == 4) {
      if (nr >= 4) {
        Ints start, end;
        start.SetSize(4, -1), end.SetSize(4, -1);
        int at = 0;
        for (int e = 1; e <= 4; ++e) start(e) = at + 1, at += r_edge_points(e), end(e) = at;
        // Averages the four distances between the faces: R-edge 1 faces R-edge 4 and R-edge 2
        // faces R-edge 3, at their starts and at their ends.
        Lt = (dist(start(1), start(4)) + dist(start(2), start(3)) + dist(end(1), end(4)) + dist(end(2), end(3))) / 4;
      } else {
        // The same pairs as above: with two points on each R-edge, the starts of edges 1 and 4 are
        // positions 1 and 7, which are c[0] and c[6].
        Lt = (dist(c[0], c[6]) + dist(c[2], c[4]) + dist(c[1], c[7]) + dist(c[3], c[5])) / 4;
      }
    } else if (shape != 1) {
      Lt = (dist(c[0], c[2]) + dist(c[1], c[3])) / 2;
    }
    division_ratios(3).RemoveAll();
    // For a line Lt is still zero here, which gives one division.
    divisions(3) = count_of(Lt, default_sizes(3));
    result = 1;
  }
  return result;
}
