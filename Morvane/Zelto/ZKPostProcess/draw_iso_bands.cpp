// Lines and triangles in discrete colour bands: each refined edge drawn segment by
// segment, and each triangle split into one polygon per band, every piece in the flat
// colour of its band.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/utility.h"

namespace {

// Parallel 1-based arrays with one entry per point along the edge: entry k of x, y, z, value and
// flag describes one point, and segment k joins points k and k + 1. A zero flag means the point
// has no value to colour by.
struct BandedEdge {
  AB_UM<double, double> x, y, z, value;
  AB_UM<int, int> flag;
};

// The two ends of an edge as entries 1 and 2; their order gives the direction in which the edge is
// walked.
AB_UM<double, double> two(double a, double b) {
  AB_UM<double, double> v;
  v.AddF(a);
  v.AddF(b);
  return v;
}

}  // namespace

// The colour is set before the vertex because a vertex takes the colour that is current when it is
// issued. With a zero has_value the colour routine gets a null pointer in place of a value.
void ZKPostProcess::emit_band_point(double x, double y, double z, double value, int has_value) {
  set_value_colour(has_value != 0 ? &value : nullptr, 0);
  vertex_save.set_vertex(x, y, z);
}

namespace {

// Each segment of a banded edge as its own pair of vertices, a new line primitive for
// every segment after the first.
void draw_segments(ZKPostProcess& pp, const BandedEdge& e) {
  const int mode = pp.vertex_save.recording != 0 ? pp.vertex_save.primitive : GL_LINES;
  const int n = e.value.GetSize();
  for (int i = 1; i < n; ++i) {
    // The first segment goes into the primitive the caller has open, and the last one is left open
    // for the caller to end. Four points thus give three segments and two end/begin pairs.
    if (i > 1) {
      pp.vertex_save.end_primitive();
      pp.vertex_save.begin_primitive(mode);
    }
    for (int k = i; k <= i + 1; ++k)
      pp.emit_band_point(e.x(k), e.y(k), pp.is_3d != 0 ? e.z(k) : 0.0, e.value(k), e.flag(k));
  }
}

}  // namespace

void ZKPostProcess::draw_banded_polyline(const AB_UM<double, double>& xs, const AB_UM<double, double>& ys,
                                         const AB_UM<double, double>& zs, const AB_UM<double, double>& values) {
  BandedEdge e;
  calculate_iso_areas_points_2(xs, ys, zs, values, e.value, e.flag, e.x, e.y, e.z);
  draw_segments(*this, e);
}

void ZKPostProcess::draw_banded_element_edge(const AB_UM<int, int>& nodes, const AB_UM<int, int>* mid_nodes,
                                             ZKFEModel* model, ZKGlobalVector* displacements, int group,
                                             int element) {
  BandedEdge e;
  calculate_iso_areas_points(nodes, mid_nodes, model, displacements, group, element, e.value, e.flag, e.x, e.y, e.z,
                             0.0, 0.0, 0.0, 0.0, 0);
  draw_segments(*this, e);
}

namespace {

// The three banded edges of a triangle cut into one polygon per band.
void draw_banded_pieces(ZKPostProcess& pp, const BandedEdge edges[3]) {
  const int n = pp.scale_count;
  const AB_UM<double, double>& s = pp.scale_values;
  // One hundredth of the mean band width: a scale from 0 to 10 with n = 11 and one subdivision
  // gives 0.01. At least two scale points and a nonzero subdivision count are needed, or the
  // divisor is zero.
  const double a = std::fabs(s(n) - s(1)) / ((n - 1) * pp.iso_subdivisions) * 0.01;
  const double S = std::fabs(s(1)) + std::fabs(s(n));
  // The relative tolerance is a quarter of a over the summed sizes of the scale ends, in the same
  // example 0.01 / 10 * 0.25 = 0.00025. Where that sum is practically zero the division is avoided
  // and a serves for both.
  const double r = S <= 2.2250738585072014e-303 || S <= std::fabs(a) * 2.220446049250313e-13 ? a : a / S * 0.25;
  // The distinct values, equal within the tolerances counted once, ascending.
  std::vector<double> set;
  for (int e = 0; e < 3; ++e)
    for (int k = 1; k <= edges[e].value.GetSize(); ++k) {
      const double v = edges[e].value(k);
      if (std::none_of(set.begin(), set.end(), [&](double w) { return is_equal(v, w, a, r); })) set.push_back(v);
    }
  std::sort(set.begin(), set.end());
  auto position = [&](double v) {
    for (size_t i = 0; i < set.size(); ++i)
      if (is_equal(v, set[i], a, r)) return static_cast<int>(i);
    return 0;
  };
  const int L = pp.iso_levels.GetSize();
  std::vector<std::vector<std::pair<int, int>>> groups(set.size());  // (edge, point)
  int below = -1, above = -1;
  for (int e = 0; e < 3; ++e)
    for (int k = 1; k <= edges[e].value.GetSize(); ++k) {
      const double v = edges[e].value(k);
      int g = position(v);
      // Values below the lowest level form one band whatever their size, so they join the group of
      // the first one met. With a lowest level of 0, the values -3 and -1 end in one polygon and
      // the group of the later one stays empty.
      if (L > 0 && v < pp.iso_levels(1)) {
        if (below < 0) below = g;
        g = below;
      } else if (L > 0 && v > pp.iso_levels(L)) {
        if (above < 0) above = g;
        g = above;
      }
      // Points are stored in the order of the walk round the triangle, which is the order the
      // polygon's outline needs; another order would make the piece cross itself.
      groups[static_cast<size_t>(g)].push_back({e, k});
    }
  const int mode = pp.vertex_save.recording != 0 ? pp.vertex_save.primitive : GL_POLYGON;
  bool first = true;
  for (const auto& group : groups) {
    if (group.empty()) continue;
    if (!first) {
      pp.vertex_save.end_primitive();
      pp.vertex_save.begin_primitive(mode);
    }
    first = false;
    for (const auto& [e, k] : group) {
      const BandedEdge& E = edges[e];
      pp.emit_band_point(E.x(k), E.y(k), pp.is_3d != 0 ? E.z(k) : 0.0, E.value(k), E.flag(k));
    }
  }
}

}  // namespace

void ZKPostProcess::draw_banded_triangle(const AB_UM<double, double>& xs, const AB_UM<double, double>& ys,
                                         const AB_UM<double, double>& zs, const AB_UM<double, double>& values) {
  BandedEdge edges[3];
  for (int e = 0; e < 3; ++e) {
    // The edges run 1-2, 2-3 and 3-1, a closed walk in one direction, on which the grouping in
    // draw_banded_pieces relies.
    const int i = e + 1, j = e == 2 ? 1 : e + 2;
    const double zi = is_3d != 0 ? zs(i) : 0.0, zj = is_3d != 0 ? zs(j) : 0.0;
    calculate_iso_areas_points_2(two(xs(i), xs(j)), two(ys(i), ys(j)), two(zi, zj), two(values(i), values(j)),
                                 edges[e].value, edges[e].flag, edges[e].x, edges[e].y, edges[e].z);
  }
  draw_banded_pieces(*this, edges);
}

void ZKPostProcess::draw_banded_surface_triangle(int node_a, int node_b, ZKFEModel* model,
                                                 ZKGlobalVector* displacements, int group, int element, double cx,
                                                 double cy, double cz, double cvalue, int cflag) {
  BandedEdge edges[3];
  // The third corner has no node number: 0 stands in its place, and its coordinates, value and
  // flag are handed on with the call.
  const int ends[3][2] = {{node_a, node_b}, {node_b, 0}, {0, node_a}};
  for (int e = 0; e < 3; ++e) {
    AB_UM<int, int> nodes;
    nodes.AddF(ends[e][0]);
    nodes.AddF(ends[e][1]);
    calculate_iso_areas_points(nodes, nullptr, model, displacements, group, element, edges[e].value, edges[e].flag,
                               edges[e].x, edges[e].y, edges[e].z, cx, cy, cz, cvalue, cflag);
  }
  draw_banded_pieces(*this, edges);
}
