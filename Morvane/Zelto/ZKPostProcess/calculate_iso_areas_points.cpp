// Iso-band points: the band of a value on the colour scale, and outlines refined so that
// every point carries the middle value of its band and every crossed band boundary gets
// a pair of coincident points (the band below, then the band above).
#include <cmath>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/utility.h"

namespace {

// Turns outlines with values at their points into outlines split at the iso levels. The two entry
// points fill the point arrays, one from element nodes and the other from given coordinates, and
// refine_iso_outline rewrites them in place, asking find_band for the bands at both ends of each
// edge. Bands count from 0, and band w lies between iso_levels(w + 1) and iso_levels(w + 2). A
// flag of 0 marks a point without a value, and edges touching one are not split.
constexpr double kTiny = 2.2250738585072014e-303, kRelative = 2.220446049250313e-13;

bool within(double v, double lo, double hi, double a, double r) {
  // The ends count as inside even when rounding puts the value slightly beyond them.
  return is_equal(v, lo, a, r) || is_equal(v, hi, a, r) || (v > lo && v < hi);
}

struct Outline {
  std::vector<double> value, x, y, z;
  std::vector<int> flag;
};

}  // namespace

// Finds the band of v on an edge running from value b to value c; b and c matter only when v lies
// on an inner band boundary. With scale values 0, 10, 20 and 4 subdivisions, v = 6 is 2.4 steps of
// 2.5 above 0, so for a small tolerance it gets band 2 and middle value 6.25.
void ZKPostProcess::find_band(double v, double b, double c, int& band, double& band_value) {
  const int n = scale_count, S = iso_subdivisions;
  const AB_UM<double, double>& s = scale_values;
  const int f = (n - 1) * S;
  const double w = (s(n) - s(1)) / f;
  // The absolute tolerance is a fraction of the average band width, so it follows the range of the
  // scale.
  const double a = std::fabs(w * value_tolerance), r = std::max(value_tolerance, 1e-10);
  // A flat scale, or a value outside it, gives band -1 and the value itself.
  if (is_equal(s(n), s(1), a, r) || !within(v, s(1), s(n), a, r)) {
    band = -1;
    band_value = v;
    return;
  }
  int base = 0;
  double lo = 0.0, hi = 0.0;
  for (int i = 1; i <= n - 1; ++i)
    if (within(v, s(i), s(i + 1), a, r)) {
      // The first matching interval wins, so a value on a shared scale value belongs to the lower
      // one: in the example above, 10 gets band 3 and 8.75.
      base = (i - 1) * S, lo = s(i), hi = s(i + 1);
      break;
    }
  if (is_equal(hi, lo, a, r)) {
    band = base;
    band_value = hi;
    return;
  }
  const double u = (hi - lo) / S;
  const double p = (v - lo) / u;
  const double q = std::round(p);
  if (is_equal(p, q, value_tolerance, value_tolerance)) {
    if (is_equal(v, lo, a, r)) {
      band = base;
      band_value = lo + u / 2;
    } else if (is_equal(v, hi, a, r)) {
      band = base + S - 1;
      band_value = lo + (S - 0.5) * u;
    } else {
      // An inner boundary counts in the band that lies inside the edge.
      const double d = 0.1 * w;
      const bool at_end = is_equal(v, c, a, r);
      // Shifts v a tenth of a band width into the edge and asks again. In the same example, 5 as
      // the start of an edge to 9 becomes 5.25, band 2; as the end of an edge from 1 it becomes
      // 4.75, band 1.
      const double moved = c >= b ? (at_end ? v - d : v + d) : (at_end ? v + d : v - d);
      find_band(moved, b, c, band, band_value);
    }
  } else {
    int t = static_cast<int>(std::trunc(p));
    t = std::max(0, std::min(t, S - 1));
    band = base + t;
    band_value = lo + (t + 0.5) * u;
  }
  band = std::max(0, std::min(band, f));
}

void ZKPostProcess::refine_iso_outline(AB_UM<double, double>& values, AB_UM<int, int>& flags,
                                       AB_UM<double, double>& xs, AB_UM<double, double>& ys,
                                       AB_UM<double, double>& zs) {
  const bool three_d = is_3d != 0;
  Outline o;
  const int N0 = values.GetSize();
  for (int k = 1; k <= N0; ++k) {
    o.value.push_back(values(k));
    o.flag.push_back(flags(k));
    o.x.push_back(xs(k));
    o.y.push_back(ys(k));
    o.z.push_back(three_d ? zs(k) : 0.0);
  }
  const int L = iso_levels.GetSize();
  auto middle = [&](int w) { return 0.5 * (iso_levels(w + 1) + iso_levels(w + 2)); };
  if (!o.value.empty()) {
    // The raw value and position of the edge's start are kept apart, because o.value is
    // overwritten with band middles while the next edge still needs the raw value.
    double e0 = o.value[0], P0[3] = {o.x[0], o.y[0], o.z[0]};
    int f0 = o.flag[0];
    // k is 0-based here: the end point of the current edge.
    for (size_t k = 1; k < o.value.size(); ++k) {
      // These are copies, since the insertions below move the vector elements.
      const double e1 = o.value[k], P1[3] = {o.x[k], o.y[k], o.z[k]};
      const int f1 = o.flag[k];
      if (f0 != 0 && f1 != 0) {
        int b0, b1;
        // An inner point is classified twice, as the end of one edge and then as the start of the
        // next; the later result stays in o.value.
        find_band(e0, e0, e1, b0, o.value[k - 1]);
        find_band(e1, e0, e1, b1, o.value[k]);
        // find_band gives -1 on both sides of the scale; a value above the top level becomes L +
        // 1, so it sorts above all bands and -1 means below.
        if (b0 == -1 && L > 0 && e0 > iso_levels(L)) b0 = L + 1;
        if (b1 == -1 && L > 0 && e1 > iso_levels(L)) b1 = L + 1;
        // If the band middles run against the raw values, the end takes the start's band and no
        // crossing is inserted.
        if ((o.value[k] - o.value[k - 1]) * (e1 - e0) < 0) {
          b1 = b0;
          o.value[k] = o.value[k - 1];
        }
        double before = o.value[k - 1];
        const bool level_edge = is_equal(e1, e0, kTiny, kRelative);
        auto insert_pair = [&](double level, double after, double outside) {
          // Linear position of the level on the edge; a level edge uses its middle, and a result
          // outside 0 to 1 is replaced by the limit the caller passes.
          double t = level_edge ? 0.5 : (level - e0) / (e1 - e0);
          if (t < 0.0 || t > 1.0) t = outside;
          double X[3];
          for (int c = 0; c < 3; ++c)
            X[c] = is_equal(P1[c], P0[c], kTiny, kRelative) ? 0.5 * (P0[c] + P1[c]) : P0[c] + t * (P1[c] - P0[c]);
          const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(k);
          o.value.insert(o.value.begin() + at, {before, after});
          o.flag.insert(o.flag.begin() + at, {1, 1});
          o.x.insert(o.x.begin() + at, {X[0], X[0]});
          o.y.insert(o.y.begin() + at, {X[1], X[1]});
          o.z.insert(o.z.begin() + at, {X[2], X[2]});
          // The pair goes in before the end point, so k moves by two to keep pointing at that end
          // point; the next pair then follows this one.
          k += 2;
          before = after;
        };
        if (b0 < b1) {
          for (int w = b0; w < b1; ++w) {
            // Leaving the last band, L - 2, crosses the top level; what follows lies above the
            // scale, so the end point's own value is used. With 5 levels, going from band 0 to 2
            // never gets here and crosses levels 2 and 3.
            if (w > L - 3) {
              insert_pair(iso_levels(L), o.value[k], 0.0);
              break;
            }
            insert_pair(iso_levels(w + 2), middle(w + 1), 0.0);
          }
        } else {
          for (int w = b0; w > b1; --w) {
            if (w < 1) {
              insert_pair(iso_levels(1), o.value[k], 1.0);
              break;
            }
            // From above the scale w starts at L + 1; the first two steps match no level and are
            // skipped, and w = L - 1 crosses level L into band L - 2.
            if (w > L - 1) continue;
            insert_pair(iso_levels(w + 1), middle(w - 1), 1.0);
          }
        }
      }
      e0 = e1, f0 = f1;
      for (int c = 0; c < 3; ++c) P0[c] = P1[c];
    }
  }
  const int N = static_cast<int>(o.value.size());
  values.SetSize(N, -1), flags.SetSize(N, -1), xs.SetSize(N, -1), ys.SetSize(N, -1);
  zs.SetSize(three_d ? N : 0, -1);
  for (int k = 1; k <= N; ++k) {
    values(k) = o.value[k - 1], flags(k) = o.flag[k - 1], xs(k) = o.x[k - 1], ys(k) = o.y[k - 1];
    if (three_d) zs(k) = o.z[k - 1];
  }
}

void ZKPostProcess::calculate_iso_areas_points(const AB_UM<int, int>& nodes, const AB_UM<int, int>* mid_nodes,
                                               ZKFEModel* model, ZKGlobalVector* displacements, int group,
                                               int element, AB_UM<double, double>& values, AB_UM<int, int>& flags,
                                               AB_UM<double, double>& xs, AB_UM<double, double>& ys,
                                               AB_UM<double, double>& zs, double dx, double dy, double dz,
                                               double dvalue, int dflag) {
  std::vector<int> list;
  for (int i = 1; i <= nodes.GetSize(); ++i) list.push_back(nodes(i));
  // Inserting backwards at position 1 keeps the middle nodes in order after the first corner:
  // nodes 1, 2 with middle nodes 5, 6 give 1, 5, 6, 2.
  if (mid_nodes != nullptr)
    for (int i = mid_nodes->GetSize(); i >= 1; --i) list.insert(list.begin() + std::min<size_t>(1, list.size()), (*mid_nodes)(i));
  const int N = static_cast<int>(list.size());
  const bool three_d = is_3d != 0;
  values.SetSize(N, -1), flags.SetSize(N, -1), xs.SetSize(N, -1), ys.SetSize(N, -1);
  zs.SetSize(three_d ? N : 0, -1);
  for (int j = 1; j <= N; ++j) {
    const int m = list[static_cast<size_t>(j - 1)];
    if (m == 0) {
      // The default point (a face centre); a middle one gets it too.
      xs(j) = dx, ys(j) = dy, values(j) = dvalue, flags(j) = dflag;
      if (three_d) zs(j) = dz;
      continue;
    }
    const int g = element_node(model, group, element, m);
    // Marks the node as used by an outline, if its number is within the flag array.
    if (g >= 1 && g <= node_flags.GetSize()) node_flags(g) |= 1u;
    double p[3];
    node_position(model, displacements, g, p);
    xs(j) = p[0], ys(j) = p[1];
    if (three_d) zs(j) = p[2];
    values(j) = 0.0, flags(j) = 0;
    // The key must be set first, since the read that follows takes no node; if it finds no value,
    // the flag stays 0.
    set_node_location_key(group, element, m, g);
    double v = 0.0;
    if (read_location_value(v) != 0) values(j) = v, flags(j) = 1;
  }
  refine_iso_outline(values, flags, xs, ys, zs);
}

// The points come with their values, so all flags are 1 and every edge may be split; in_z is read
// only in 3D.
void ZKPostProcess::calculate_iso_areas_points_2(const AB_UM<double, double>& in_x, const AB_UM<double, double>& in_y,
                                                 const AB_UM<double, double>& in_z,
                                                 const AB_UM<double, double>& in_values, AB_UM<double, double>& values,
                                                 AB_UM<int, int>& flags, AB_UM<double, double>& xs,
                                                 AB_UM<double, double>& ys, AB_UM<double, double>& zs) {
  const int N = in_values.GetSize();
  const bool three_d = is_3d != 0;
  values.SetSize(N, -1), flags.SetSize(N, -1), xs.SetSize(N, -1), ys.SetSize(N, -1);
  zs.SetSize(three_d ? N : 0, -1);
  for (int k = 1; k <= N; ++k) {
    values(k) = in_values(k), flags(k) = 1, xs(k) = in_x(k), ys(k) = in_y(k);
    if (three_d) zs(k) = in_z(k);
  }
  refine_iso_outline(values, flags, xs, ys, zs);
}
