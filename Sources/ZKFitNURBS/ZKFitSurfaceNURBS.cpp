// Fitting of a mesher surface to sample points on isolines (or at given parameters).
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "Vmesh/vmesh_geometry.h"
#include "ZKFitNURBS/ZKFitNURBS.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

namespace {

using Flags = ZKFitNURBS::ExtraParams;

std::ostream* out() { return ZKZeltoStreams::zkout_ptr(); }

// Context for calculate_fit_error during solve. It borrows the caller's objects, which must
// outlive the solve. params holds one (u, v) pair per sample in the same order, so the two lists
// must stay in step.
struct SurfaceFitData {
  ZKFitPoints* samples;
  ZKFitPoints* params;
  vmesh_surface_rec* surface;
  int flags;
};

// Elements of a ZKFitPoint count from 1, hence the increment before use.
ZKFitPoint make(std::initializer_list<double> v) {
  ZKFitPoint q;
  q.SetSize(static_cast<int>(v.size()), -1);
  int k = 0;
  for (double d : v) q(++k) = d;
  return q;
}

// NaN marks a parameter to be computed. It compares unequal even to itself, so it cannot be found
// with ==.
bool free_value(double v) { return std::isnan(v); }

// Unknown net points: all with the aggressive flag, else those off the boundary rows and
// columns.
bool free_point(const vmesh_surface_rec* s, int i, int j, int flags) {
  if (flags & Flags::FIT_AGGRESSIVE) return true;
  // In a 4 by 4 net this leaves the four points with i and j of 1 or 2.
  return i > 0 && j > 0 && i < s->ctrl_count_u - 1 && j < s->ctrl_count_v - 1;
}

void listing(vmesh_surface_rec* s, ZKFitPoints& samples, ZKFitPoints& params) {
  std::ostream* o = out();
  if (o == nullptr) return;
  for (int i = 1; i <= samples.GetSize(); ++i) {
    double p[3];
    const double u = params(i)(1), v = params(i)(2);
    vmesh_get_surface_point(s, u, v, p);
    ZKFitPoint& q = samples(i);
    *o << "\nu: " << u << " v: " << v << " sample x: " << q(1) << ", y: " << q(2) << ", z: " << q(3) << "\nu: " << u
       << " v: " << v << " fitted x: " << p[0] << ", y: " << p[1] << ", z: " << p[2] << "\n";
  }
}

}  // namespace

// Must agree with the entries get_x visits. For a 4 by 5 net with 8 and 9 knots and everything
// fitted, the interior has 2 * 3 = 6 points, so n is 18 + 6 + 13 = 37; with the aggressive flag it
// is 60 + 20 + 17 = 97.
int ZKFitSurfaceNURBS::unknown_count(int cu, int cv, int ku, int kv, int flags) {
  const bool all = (flags & ExtraParams::FIT_AGGRESSIVE) != 0;
  // Each direction is clamped by itself, because for a 1 by 1 net the product (-1) * (-1) would
  // count one free point.
  const int points = all ? cu * cv : std::max(cu - 2, 0) * std::max(cv - 2, 0);
  int n = 0;
  if (flags & ExtraParams::FIT_CTRL_POINTS) n += 3 * points;
  if (flags & ExtraParams::FIT_WEIGHTS) n += points;
  if (flags & ExtraParams::FIT_KNOTS) n += all ? ku + kv : ku + kv - 4;
  return std::max(n, 0);
}

// Order in x: coordinates of the free points, their weights, free u knots, free v knots. set_x and
// set_bounds rely on it.
void ZKFitSurfaceNURBS::get_x(const vmesh_surface_rec* s, double* x, int n, int flags) {
  int j = 0;
  const int f = flags & ExtraParams::FIT_AGGRESSIVE ? 0 : 1;
  // Walks the net with u running fastest, so with 4 points in u, a = 1 and b = 2 is net entry 9.
  // Coordinates and weights share this walk, which keeps their point order the same.
  auto each = [&](auto&& fn) {
    for (int b = 0; b < s->ctrl_count_v; ++b)
      for (int a = 0; a < s->ctrl_count_u; ++a)
        if (free_point(s, a, b, flags)) fn(*s->ctrl_net[b * s->ctrl_count_u + a]);
  };
  if (flags & ExtraParams::FIT_CTRL_POINTS) each([&](vmesh_ctrl_point_rec& p) {
      if (j + 2 < n) x[j++] = p.x, x[j++] = p.y, x[j++] = p.z;
    });
  if (flags & ExtraParams::FIT_WEIGHTS) each([&](vmesh_ctrl_point_rec& p) {
      if (j < n) x[j++] = p.weight;
    });
  if (flags & ExtraParams::FIT_KNOTS) {
    for (int i = f; i < s->knot_count_u - f && j < n; ++i) x[j++] = s->knots_u[i];
    for (int i = f; i < s->knot_count_v - f && j < n; ++i) x[j++] = s->knots_v[i];
  }
}

// Mirror of get_x, so both must change together. Boundary points, end knots and kinds whose flag
// is off keep the record's values.
void ZKFitSurfaceNURBS::set_x(vmesh_surface_rec* s, const double* x, int n, int flags) {
  int j = 0;
  const int f = flags & ExtraParams::FIT_AGGRESSIVE ? 0 : 1;
  auto each = [&](auto&& fn) {
    for (int b = 0; b < s->ctrl_count_v; ++b)
      for (int a = 0; a < s->ctrl_count_u; ++a)
        if (free_point(s, a, b, flags)) fn(*s->ctrl_net[b * s->ctrl_count_u + a]);
  };
  if (flags & ExtraParams::FIT_CTRL_POINTS) each([&](vmesh_ctrl_point_rec& p) {
      if (j + 2 < n) p.x = x[j++], p.y = x[j++], p.z = x[j++];
    });
  if (flags & ExtraParams::FIT_WEIGHTS) each([&](vmesh_ctrl_point_rec& p) {
      if (j < n) p.weight = x[j++];
    });
  if (flags & ExtraParams::FIT_KNOTS) {
    for (int i = f; i < s->knot_count_u - f && j < n; ++i) s->knots_u[i] = x[j++];
    for (int i = f; i < s->knot_count_v - f && j < n; ++i) s->knots_v[i] = x[j++];
  }
}

// Groups of consecutive samples on one isoline get chord-length parameters between the
// two boundary points inserted around them; samples with both parameters keep them.
void ZKFitSurfaceNURBS::calculate_u_knots(vmesh_surface_rec* s, ZKFitPoints& samples, ZKFitPoints& params) {
  // Results go into new lists because each group grows by two points, which would shift the
  // indices still to be read.
  ZKFitPoints out_samples, out_params;
  const int N = std::min(samples.GetSize(), params.GetSize());
  int i = 1;
  while (i <= N) {
    const double u = params(i)(1), v = params(i)(2);
    const bool u_free = free_value(u), v_free = free_value(v);
    // Equal states mean there is no isoline to follow: the pair is either complete or empty.
    if (u_free == v_free) {
      // Both given (or neither: such a sample has no usable parameters and is left out).
      if (!u_free) {
        out_samples.AddF(samples(i));
        out_params.AddF(params(i));
      }
      ++i;
      continue;
    }
    // The fixed parameter of the isoline. Later samples are compared with this first value, not
    // with their neighbour, so small differences cannot add up along a group.
    const double given = u_free ? v : u;
    int last = i;
    while (last + 1 <= N) {
      const double nu = params(last + 1)(1), nv = params(last + 1)(2);
      // A group ends where the free direction changes, even if the given number is the same: (NaN,
      // 0.5) and (0.5, NaN) lie on different isolines.
      if (free_value(nu) != u_free || free_value(nv) != v_free) break;
      if (!is_equal(u_free ? nv : nu, given, ZK_TINY_VALUE, ZK_RELATIVE_FLOOR)) break;
      ++last;
    }
    double p[3];
    std::vector<ZKFitPoint> pts;
    if (u_free)
      vmesh_get_surface_point(s, 0.0, given, p);
    else
      vmesh_get_surface_point(s, given, 0.0, p);
    pts.push_back(make({p[0], p[1], p[2]}));
    for (int k = i; k <= last; ++k) pts.push_back(samples(k));
    if (u_free)
      vmesh_get_surface_point(s, 1.0, given, p);
    else
      vmesh_get_surface_point(s, given, 1.0, p);
    pts.push_back(make({p[0], p[1], p[2]}));
    // Distances accumulated along the group, including both boundary points. Chords of 1, 1 and 2
    // give t = 0, 1, 2, 4 and parameters 0, 0.25, 0.5, 1.
    std::vector<double> t(pts.size(), 0.0);
    for (size_t k = 1; k < pts.size(); ++k) {
      double d = 0.0;
      for (int c = 1; c <= 3; ++c) d += (pts[k](c) - pts[k - 1](c)) * (pts[k](c) - pts[k - 1](c));
      t[k] = t[k - 1] + std::sqrt(d);
    }
    const double L = t.back();
    for (size_t k = 0; k < pts.size(); ++k) {
      // If all points of the group coincide, L is 0 and each gets parameter 0 instead of a
      // division by zero.
      const double w = L > 0.0 ? t[k] / L : 0.0;
      out_samples.AddF(pts[k]);
      ZKFitPoint uv = u_free ? make({w, given}) : make({given, w});
      out_params.AddF(uv);
    }
    i = last + 1;
  }
  // The caller's lists are replaced: two samples on one isoline come back as four, each with a
  // full (u, v) pair.
  samples = out_samples;
  params = out_params;
}

// Residual callback for solve: writes the trial unknowns into the surface, then stores surface
// minus sample at the fixed (u, v) pairs. The surface is therefore left in the trial state after
// each call.
void ZKFitSurfaceNURBS::calculate_fit_error(int* m, int* n, double* x, double* f, void* data) {
  auto& d = *static_cast<SurfaceFitData*>(data);
  set_x(d.surface, x, *n, d.flags);
  for (int i = 0; i < d.samples->GetSize() && 3 * i + 2 < *m; ++i) {
    double p[3];
    vmesh_get_surface_point(d.surface, (*d.params)(i + 1)(1), (*d.params)(i + 1)(2), p);
    ZKFitPoint& s = (*d.samples)(i + 1);
    for (int k = 0; k < 3; ++k) f[3 * i + k] = p[k] - s(k + 1);
  }
}

// Fits the mesher's surface in place and returns 1 if the residual norm dropped. Otherwise the net
// and knots end as they began, though samples and params may still come back rewritten by
// calculate_u_knots.
int ZKFitSurfaceNURBS::fit_surface_NURBS(int surface_id, ZKFitPoints& samples, ZKFitPoints& params, int flags,
                                         const SolverSettings& settings) {
  if (std::ostream* o = out()) *o << "\n\nFitting parameters for the surface: " << surface_id << " - start\n";
  vmesh_surface_rec* s = vmesh_get_surface_by_id(surface_id);
  if (s == nullptr) {
    if (std::ostream* o = out()) *o << "\n\n The surface: " << surface_id << " does not exist!";
    return 0;
  }
  const int cn = s->ctrl_count_u * s->ctrl_count_v;
  std::vector<vmesh_ctrl_point_rec> net(static_cast<size_t>(cn));
  // Copies the records, not the pointers, so reverting writes the old values into the same net
  // points and addresses held elsewhere stay valid.
  for (int i = 0; i < cn; ++i) net[i] = *s->ctrl_net[i];
  std::vector<double> ku(s->knots_u, s->knots_u + s->knot_count_u), kv(s->knots_v, s->knots_v + s->knot_count_v);

  calculate_u_knots(s, samples, params);
  listing(s, samples, params);
  const int n = unknown_count(s->ctrl_count_u, s->ctrl_count_v, s->knot_count_u, s->knot_count_v, flags);
  const int m = 3 * samples.GetSize();
  // A 2 by 2 net with a fixed boundary and coordinates alone has no unknowns, so n is 0. A 4 by 4
  // net needs n = 12, thus at least 4 samples, counting the added boundary points. The surface is
  // unchanged at this point.
  if (n > m || n == 0) return 0;
  std::vector<double> x(static_cast<size_t>(n)), lower(static_cast<size_t>(n)), upper(static_cast<size_t>(n));
  get_x(s, x.data(), n, flags);
  const int points = flags & ExtraParams::FIT_AGGRESSIVE
                         ? cn
                         : std::max(s->ctrl_count_u - 2, 0) * std::max(s->ctrl_count_v - 2, 0);
  set_bounds(n, x.data(), flags & ExtraParams::FIT_CTRL_POINTS ? 3 * points : 0,
             flags & ExtraParams::FIT_WEIGHTS ? points : 0, lower.data(), upper.data());
  SurfaceFitData data{&samples, &params, s, flags};
  SolveReport report;
  const int ok = solve(n, m, x.data(), lower.data(), upper.data(), &calculate_fit_error, &data, settings, report);
  if (std::ostream* o = out())
    *o << "\nSum fitting error before: " << report.error_before << " and after: " << report.error_after;
  // x holds the solver's final point even when it brought no gain, so the listing below shows the
  // attempt before any revert.
  set_x(s, x.data(), n, flags);
  if (std::ostream* o = out()) *o << "\n\nFitting parameters for the surface: " << s->id << " - end\n";
  listing(s, samples, params);
  if (!ok) {
    if (std::ostream* o = out()) *o << "\nFitting unsuccessful, reverting to original parameters";
    for (int i = 0; i < cn; ++i) *s->ctrl_net[i] = net[i];
    std::copy(ku.begin(), ku.end(), s->knots_u);
    std::copy(kv.begin(), kv.end(), s->knots_v);
  }
  return ok;
}

// For callers with their own unknowns and residual function; n goes in as the room in x and comes
// out as the number of unknowns. No isoline parameters are computed here, so f must know its own.
int ZKFitSurfaceNURBS::fit_surface_NURBS(double* x, int& n, zk_fit_residual_fn f, int samples, int cu, int cv,
                                         int ku, int kv, int flags, void* data, const SolverSettings& settings) {
  const int saved = n;
  n = unknown_count(cu, cv, ku, kv, flags);
  if (saved < n) throw_zk(ZKException, 303, "dim_x<=dim_x_save");
  const int m = 3 * samples;
  if (m < n || n == 0) return 0;
  // solve overwrites x even without a gain, and this copy lets the failure branch put it back.
  // What f stored through data is not restored.
  std::vector<double> copy(x, x + n), lower(static_cast<size_t>(n)), upper(static_cast<size_t>(n));
  const int points = flags & ExtraParams::FIT_AGGRESSIVE ? cu * cv : std::max(cu - 2, 0) * std::max(cv - 2, 0);
  set_bounds(n, x, flags & ExtraParams::FIT_CTRL_POINTS ? 3 * points : 0,
             flags & ExtraParams::FIT_WEIGHTS ? points : 0, lower.data(), upper.data());
  SolveReport report;
  int flags_data = flags;
  const int ok = solve(n, m, x, lower.data(), upper.data(), f, data != nullptr ? data : &flags_data, settings, report);
  if (std::ostream* o = out())
    *o << "\nSum fitting error before: " << report.error_before << " and after: " << report.error_after;
  if (!ok) {
    if (std::ostream* o = out()) *o << "\nFitting unsuccessful, reverting to original parameters";
    std::copy(copy.begin(), copy.end(), x);
  }
  return ok;
}
