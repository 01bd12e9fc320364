// Bounding boxes of surfaces: the boundary curves' boxes, then a sampling grid per knot
// span whose local extremes of each coordinate are refined by a pattern search. Only
// three rows of samples are kept.
#include <algorithm>
#include <array>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_surface.h"

namespace {

using Point = std::array<double, 3>;

// The box holds the three minima first and the three maxima after them, so box[k] and box[k + 3]
// bound coordinate k. It can only widen, so start_box has to give the box a real point first.
void grow(double box[6], const double P[3]) {
  for (int k = 0; k < 3; ++k) box[k] = std::min(box[k], P[k]), box[k + 3] = std::max(box[k + 3], P[k]);
}

void start_box(double box[6], const double P[3]) {
  for (int k = 0; k < 3; ++k) box[k] = box[k + 3] = P[k];
}

// The distinct knots of a direction.
std::vector<double> distinct_knots(const double* U, int m) {
  std::vector<double> D;
  // The comparison is exact and looks only at the last value kept, so the knots must be in
  // non-decreasing order. {0, 0, 0, 0.5, 1, 1, 1} gives {0, 0.5, 1}.
  for (int i = 0; i < m; ++i)
    if (D.empty() || U[i] != D.back()) D.push_back(U[i]);
  return D;
}

// Samples of [lo, hi]: every knot span inside gets n steps, a partial span its share of
// them but at least 3; the last sample is exactly hi.
std::vector<double> samples(const std::vector<double>& D, int n, double lo, double hi) {
  std::vector<double> x{lo};
  for (std::size_t k = 0; k + 1 < D.size(); ++k) {
    const double a = std::max(D[k], lo), b = std::min(D[k + 1], hi);
    // Spans outside [lo, hi] and empty ones add nothing; with lo equal to hi the result is a
    // single sample.
    if (!(b > a)) continue;
    const double share = (b - a) / (D[k + 1] - D[k]);
    // With n = 8 and lo = 0.3 in the span [0, 0.5], the share is 0.4 and 3.7 truncates to 3 steps.
    // With lo = 0.4 the share is 0.2, which rounds to 2 and is lifted to 3.
    const int steps = share >= 1.0 ? n : std::max(3, static_cast<int>(share * n + 0.5));
    // The last step takes b itself rather than the formula, so rounding cannot shift a sample off
    // the knot.
    for (int i = 1; i <= steps; ++i) x.push_back(i == steps ? b : a + (b - a) * i / steps);
  }
  x.back() = hi;
  return x;
}

// The number of steps per full knot span. A surface of one span in both directions gets an even
// count, any other an odd one; a sampling below 2 counts as 2, giving 4 or 3 steps.
int per_span(const vmesh_surface_rec* s, int sampling) {
  const int n = std::max<int>(sampling, 2);
  return s->spans_u == 1 && s->spans_v == 1 ? 2 * n : 2 * n - 1;
}

// The grid scan: a sample not beaten by any neighbour inside the grid, and not equal to
// all of them, starts the search with the larger spacing next to it.
void scan_grid(const vmesh_surface_rec* s, const std::vector<double>& us, const std::vector<double>& vs,
               double box[6]) {
  const int nu = static_cast<int>(us.size()), nv = static_cast<int>(vs.size());
  std::vector<Point> ring[3];
  auto row = [&](int j, std::vector<Point>& r) {
    r.resize(static_cast<std::size_t>(nu));
    for (int i = 0; i < nu; ++i) {
      vmesh_get_surface_point(s, us[i], vs[j], r[i].data());
      // Each sample widens the box at once, so the grid is enclosed even where no search starts.
      grow(box, r[i].data());
    }
  };
  // The two gaps around a sample can differ, because spans have different widths and partial spans
  // their own step count. The larger one is used so the search can reach either neighbour.
  auto spacing = [](const std::vector<double>& x, int i) {
    const int n = static_cast<int>(x.size());
    double h = 0.0;
    if (i > 0) h = std::max(h, x[i] - x[i - 1]);
    if (i + 1 < n) h = std::max(h, x[i + 1] - x[i]);
    return h;
  };
  // Rows outside the grid are passed as null and skipped, so border samples are compared only with
  // the neighbours they have.
  auto visit = [&](int j, const std::vector<Point>* below, const std::vector<Point>& mid,
                   const std::vector<Point>* above) {
    for (int i = 0; i < nu; ++i)
      for (int c = 0; c < 3; ++c) {
        const double value = mid[i][c];
        bool is_max = true, is_min = true, all_equal = true;
        for (const std::vector<Point>* r : {below, &mid, above}) {
          if (r == nullptr) continue;
          for (int di = -1; di <= 1; ++di) {
            const int k = i + di;
            if (k < 0 || k >= nu || (r == &mid && di == 0)) continue;
            const double other = (*r)[k][c];
            // The tests are strict, so a tie does not disqualify a sample: 2 with neighbours 2 and
            // 1 still counts as a maximum.
            if (value < other) is_max = false;
            if (value > other) is_min = false;
            if (value != other) all_equal = false;
          }
        }
        // A coordinate that is constant around the sample, such as z on a flat horizontal patch,
        // would otherwise start two searches at each sample. A grid of one sample has no
        // neighbours and also ends here.
        if (all_equal) continue;
        // On the grid's border the search stays on it.
        const double du = i == 0 || i == nu - 1 ? 0.0 : spacing(us, i);
        // A spacing of zero switches the direction off in the search. At a corner of the grid both
        // are zero and the search just returns the sample's own point.
        const double dv = j == 0 || j == nv - 1 ? 0.0 : spacing(vs, j);
        double P[3];
        if (is_max) {
          vmesh_search_surface_extreme(s, us[i], vs[j], du, dv, value, c, 1, P);
          grow(box, P);
        }
        if (is_min) {
          vmesh_search_surface_extreme(s, us[i], vs[j], du, dv, value, c, -1, P);
          grow(box, P);
        }
      }
  };
  row(0, ring[0]);
  if (nv == 1) return visit(0, nullptr, ring[0], nullptr);
  row(1, ring[1]);
  visit(0, nullptr, ring[0], &ring[1]);
  // Row j lives in slot j % 3, so row j + 1 overwrites row j - 2, which is no longer needed. At j
  // = 3, row 4 replaces row 1 in slot 1 while rows 2 and 3 stay in slots 2 and 0. The new row must
  // be filled before row j is visited.
  for (int j = 1; j + 1 < nv; ++j) {
    row(j + 1, ring[(j + 1) % 3]);
    visit(j, &ring[(j - 1) % 3], ring[j % 3], &ring[(j + 1) % 3]);
  }
  visit(nv - 1, &ring[(nv - 2) % 3], ring[(nv - 1) % 3], nullptr);
}

const vmesh_surface_rec* root_of(const vmesh_surface_rec* s) {
  return vmesh_get_root_surface(const_cast<vmesh_surface_rec*>(s));
}

}  // namespace

// Pattern search from (u, v) for the largest (sense 1) or smallest (sense -1) value of coordinate
// c. Each round halves the steps, tests up to eight points around the centre and moves to the
// best. Starting from du = 0.25 it takes 8 rounds, as 0.25 / 256 is the first step not above
// 0.001.
void vmesh_search_surface_extreme(const vmesh_surface_rec* s, double u, double v, double du, double dv, double value,
                                  int c, int sense, double point[3]) {
  double best = value;
  while (du > 0.001 || dv > 0.001) {
    // A step that has reached 0.001 keeps its size while the other direction goes on halving.
    if (du > 0.001) du *= 0.5;
    if (dv > 0.001) dv *= 0.5;
    // The centre stays put until all neighbours are tested, so they are all measured from the same
    // point.
    double bu = u, bv = v;
    for (int dj = -1; dj <= 1; ++dj) {
      const double y = v + dj * dv;
      if (y < 0.0 || y > 1.0) continue;
      for (int di = -1; di <= 1; ++di) {
        const double x = u + di * du;
        if (x < 0.0 || x > 1.0 || (di == 0 && dj == 0) || (di != 0 && du == 0.0) || (dj != 0 && dv == 0.0)) continue;
        double P[3];
        vmesh_get_surface_point(s, x, y, P);
        // The sign folds both senses into one test: for a minimum, 2 against a best of 3 gives -1
        // * (2 - 3) = 1 and is accepted. Equal values do not move the centre.
        if (sense * (P[c] - best) > 0.0) best = P[c], bu = x, bv = y;
      }
    }
    u = bu, v = bv;
  }
  vmesh_get_surface_point(s, u, v, point);
}

void vmesh_get_surface_extent(const vmesh_surface_rec* s, double box[6]) {
  double P[3];
  // Stays true only if the first corner and all four curves exist; only then can the curves' boxes
  // stand for the whole surface.
  bool from_curves = s->vertex[0] != nullptr;
  if (from_curves) {
    const vmesh_ctrl_point_rec* corner = s->vertex[0]->ctrl_point;
    const double C[3] = {corner->x, corner->y, corner->z};
    start_box(box, C);
  } else {
    vmesh_get_surface_point(s, 0.0, 0.0, P);
    start_box(box, P);
  }
  for (vmesh_curve_rec* c : s->curve) {
    if (c == nullptr) {
      from_curves = false;
      continue;
    }
    double cb[6];
    vmesh_get_curve_box(c, cb);
    // The curve's box is merged by adding its lowest and highest corners as two points.
    grow(box, cb);
    grow(box, cb + 3);
  }
  const vmesh_surface_rec* root = root_of(s);
  // With two control points in a direction the surface is straight along it, so its points lie on
  // segments between opposite boundary curves, whose boxes are already in. The grid can be
  // skipped.
  if (from_curves && (root->ctrl_count_u == 2 || root->ctrl_count_v == 2)) return;
  const std::vector<double> us = samples(distinct_knots(s->knots_u, s->knot_count_u), per_span(s, s->sampling_u), 0, 1);
  const std::vector<double> vs = samples(distinct_knots(s->knots_v, s->knot_count_v), per_span(s, s->sampling_v), 0, 1);
  scan_grid(s, us, vs, box);
}

void vmesh_get_surface_uv_box_extent(const vmesh_surface_rec* s, double box[6], double u_min, double v_min,
                                     double u_max, double v_max) {
  double P[3];
  vmesh_get_surface_point(s, 0.5 * (u_min + u_max), 0.5 * (v_min + v_max), P);
  start_box(box, P);
  const vmesh_surface_rec* root = root_of(s);
  // Here both directions must be straight, since no curve boxes cover the edges of the parameter
  // box. Each coordinate then has its extremes at the four corners.
  if (root->ctrl_count_u == 2 && root->ctrl_count_v == 2) {
    for (double u : {u_min, u_max})
      for (double v : {v_min, v_max}) {
        vmesh_get_surface_point(s, u, v, P);
        grow(box, P);
      }
    return;
  }
  const std::vector<double> us =
      samples(distinct_knots(s->knots_u, s->knot_count_u), per_span(s, s->sampling_u), u_min, u_max);
  const std::vector<double> vs =
      samples(distinct_knots(s->knots_v, s->knot_count_v), per_span(s, s->sampling_v), v_min, v_max);
  scan_grid(s, us, vs, box);
}
