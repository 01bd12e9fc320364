// The closest point of a whole surface to a space point: cell by cell, cells subdivided
// into patches small and flat enough, the clip started in every patch whose boundary
// seen through the corner normals can hold the foot point, a bisection where the clip
// fails, and the boundary curve searched when the best sample lies on an edge.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_project.h"

namespace {

// Finds the least square distance from a space point to a surface and the parameters where it is
// reached. The entry function seeds the search with the nearest surface corner, walks the knot
// spans, halves each cell into leaf patches and runs a local solve in the leaves that can hold the
// foot point. All steps share the file-wide S, which keeps solved results (best) apart from plain
// samples (candidate) until the end. S is reset at entry and written throughout, so two searches
// cannot overlap.
struct corner_rec {
  double X[3] = {};
  double N[3] = {};
  bool has_normal = false;
};

// A patch: corners A (ua, va), B (ua, vb), C (ub, vb), D (ub, va) with their normals, its
// box and whether its bottom, left, top and right edges lie on the surface's.
struct patch_rec {
  corner_rec A, B, C, D;
  double ua, ub, va, vb;
  bool first_v, first_u, last_v, last_u;
};

// The depths are the halvings a cell gets in any case and the levels count those in force on the
// current recursion path; stop is set once a solved point lies within eps of P.
struct search_rec {
  const vmesh_surface_rec* surface = nullptr;
  double P[3] = {};
  double best_d2 = 0.0, candidate_d2 = 0.0;
  double best[2] = {}, candidate[2] = {};
  int stop = 0;
  int depth_u = 0, depth_v = 0, level_u = 0, level_v = 0;
} S;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}
double eps() { return vmesh_model.eps; }

// Exact comparison works because boundary parameters are the literals 0.0 and 1.0 handed down
// unchanged; halving only makes new values strictly between them.
bool on_boundary(double u, double v) { return u == 0.0 || u == 1.0 || v == 0.0 || v == 1.0; }

[[noreturn]] void bad_parameterisation(double u, double v, const double* at) {
  const vmesh_surface_rec* s = S.surface;
  if (vmesh_model.run_terminating == 0) {
    vmesh_mark_error_point(at, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, "vmesh_get_surface_point_square_distance", "%ld %f %f",
              static_cast<long>(s->id), vmesh_map_surface_u(s, u),
              vmesh_map_surface_v(s, v));
}

corner_rec point_at(double u, double v) {
  corner_rec c;
  vmesh_get_surface_point(S.surface, u, v, c.X);
  return c;
}

// The normal where a patch needs it: absent on the surface boundary, an error inside.
void normal_by_position(corner_rec& c, double u, double v) {
  c.has_normal = vmesh_get_surface_normal(S.surface, u, v, c.N) != 0;
  if (!c.has_normal && !on_boundary(u, v)) bad_parameterisation(u, v, c.X);
}

void offer_candidate(const double* X, double u, double v) {
  const double d2 = dist2(X, S.P);
  // A tie passes, so of equally near samples the last one offered is kept.
  if (d2 > S.candidate_d2) return;
  S.candidate_d2 = d2, S.candidate[0] = u, S.candidate[1] = v;
}

void offer_best(const double* X, double u, double v) {
  const double d2 = dist2(X, S.P);
  if (d2 > S.best_d2) return;
  S.best_d2 = d2, S.best[0] = u, S.best[1] = v;
  if (d2 < eps() * eps()) S.stop = 1;
}

// s(N) = (P - X) . ((Y - X) x N) > 0 for every normal there: P lies outside the edge.
bool outside_edge(const corner_rec& X, const corner_rec& Y, const corner_rec& first, const corner_rec& second) {
  // With X = (0,0,0), Y = (1,0,0) and N = (0,0,1) the product e x N is (0,-1,0), so P = (0.5,-1,0)
  // gives 1 and lies outside, while P = (0.5,1,0) gives -1 and lies inside.
  const double e[3] = {Y.X[0] - X.X[0], Y.X[1] - X.X[1], Y.X[2] - X.X[2]};
  const double p[3] = {S.P[0] - X.X[0], S.P[1] - X.X[1], S.P[2] - X.X[2]};
  int tested = 0;
  for (const corner_rec* c : {&first, &second}) {
    if (!c->has_normal) continue;
    ++tested;
    const double n[3] = {e[1] * c->N[2] - e[2] * c->N[1], e[2] * c->N[0] - e[0] * c->N[2],
                         e[0] * c->N[1] - e[1] * c->N[0]};
    if (dot(p, n) <= 0.0) return false;
  }
  // With no normal at either end nothing was tested, and the edge must not exclude the patch.
  return tested > 0;
}

int check_point_subsurface_enclosure(const patch_rec& p) {
  // The edges are taken in the ring A-D-C-B-A, which keeps the patch on the same side of each. An
  // edge on the surface's own boundary is skipped, since P may lie beyond it and still have its
  // closest point on it.
  if (!p.first_v && outside_edge(p.A, p.D, p.D, p.A)) return 0;
  if (!p.first_u && outside_edge(p.B, p.A, p.A, p.B)) return 0;
  if (!p.last_v && outside_edge(p.C, p.B, p.B, p.C)) return 0;
  if (!p.last_u && outside_edge(p.D, p.C, p.C, p.D)) return 0;
  return 1;
}

struct midpoints_rec {
  double um, vm;
  corner_rec M, Mb, Ml, Mt, Mr;
};

midpoints_rec midpoints(const patch_rec& p) {
  midpoints_rec m;
  m.um = 0.5 * (p.ua + p.ub), m.vm = 0.5 * (p.va + p.vb);
  m.M = point_at(m.um, m.vm);
  m.Mb = point_at(m.um, p.va), m.Ml = point_at(p.ua, m.vm);
  m.Mt = point_at(m.um, p.vb), m.Mr = point_at(p.ub, m.vm);
  return m;
}

// The four quadrants in the order of the search.
void quadrants(const patch_rec& p, const midpoints_rec& m, patch_rec q[4]) {
  // The midpoints are copied by value into the quadrants, so their normals have to be set before
  // this call. An edge flag passes on only to quadrants touching that edge; the cuts through M are
  // inner edges and get false.
  q[0] = {p.A, m.Ml, m.M, m.Mb, p.ua, m.um, p.va, m.vm, p.first_v, p.first_u, false, false};
  q[1] = {m.Ml, p.B, m.Mt, m.M, p.ua, m.um, m.vm, p.vb, false, p.first_u, p.last_v, false};
  q[2] = {m.M, m.Mt, p.C, m.Mr, m.um, p.ub, m.vm, p.vb, false, false, p.last_v, p.last_u};
  q[3] = {m.Mb, m.M, m.Mr, p.D, m.um, p.ub, p.va, m.vm, p.first_v, false, false, p.last_u};
}

// The normal at an edge midpoint of the bisection: an error only when both corners of
// the edge have normals.
void edge_normal(corner_rec& c, double u, double v, const corner_rec& a, const corner_rec& b) {
  c.has_normal = vmesh_get_surface_normal(S.surface, u, v, c.N) != 0;
  if (!c.has_normal && a.has_normal && b.has_normal) bad_parameterisation(u, v, c.X);
}

int get_subsurface_point_uv(const patch_rec& p) {
  const double um = 0.5 * (p.ua + p.ub), vm = 0.5 * (p.va + p.vb);
  // Both directions are halved until both sides are below 1e-9; a side of length 1 takes 30
  // halvings (2^-30 is about 9.3e-10).
  if (p.ub - p.ua >= 1e-9 || p.vb - p.va >= 1e-9) {
    if (check_point_subsurface_enclosure(p) == 0) return 0;
    midpoints_rec m = midpoints(p);
    m.M.has_normal = vmesh_get_surface_normal(S.surface, um, vm, m.M.N) != 0;
    if (!m.M.has_normal) {
      // A missing centre normal is tolerated when a corner lacks one too: the patch is then given
      // up with 0, and the caller treats it like an excluded one.
      if (!(p.A.has_normal && p.B.has_normal && p.C.has_normal && p.D.has_normal)) return 0;
      bad_parameterisation(um, vm, m.M.X);
    }
    edge_normal(m.Mb, um, p.va, p.A, p.D);
    edge_normal(m.Ml, p.ua, vm, p.A, p.B);
    edge_normal(m.Mt, um, p.vb, p.B, p.C);
    edge_normal(m.Mr, p.ub, vm, p.C, p.D);
    patch_rec q[4];
    quadrants(p, m, q);
    bool any = false;
    // The recursive call stands before the || so that it runs for every quadrant; the other way
    // round, the first hit would skip the rest.
    for (const patch_rec& r : q) any = get_subsurface_point_uv(r) != 0 || any;
    if (any) return 1;
    // The patch passed the enclosure test but none of its quadrants did, so the five midpoints are
    // kept as samples. Returning 1 then stops the parent patch from doing the same.
    offer_candidate(m.Mb.X, um, p.va);
    offer_candidate(m.Ml.X, p.ua, vm);
    offer_candidate(m.Mt.X, um, p.vb);
    offer_candidate(m.Mr.X, p.ub, vm);
    offer_candidate(m.M.X, um, vm);
    return 1;
  }
  const double dA = std::sqrt(dist2(p.A.X, S.P)), dB = std::sqrt(dist2(p.B.X, S.P));
  const double dC = std::sqrt(dist2(p.C.X, S.P)), dD = std::sqrt(dist2(p.D.X, S.P));
  const double sum = dA + dB + dC + dD;
  double u = um, v = vm;
  if (sum > eps()) {
    // Each side is weighted by the distances of the opposite corners, which pulls the point
    // towards the nearer side: dA = dB = 1 and dC = dD = 3 give u = 0.75 ua + 0.25 ub. When all
    // four distances vanish the centre is kept, avoiding a division by zero.
    u = ((dD + dC) * p.ua + (dB + dA) * p.ub) / sum;
    v = ((dC + dB) * p.va + (dD + dA) * p.vb) / sum;
  }
  double X[3];
  vmesh_get_surface_point(S.surface, u, v, X);
  const double d2 = dist2(X, S.P);
  if (d2 <= S.best_d2) S.best_d2 = d2, S.best[0] = u, S.best[1] = v;
  return 1;
}

bool clip(double* uv, double* Q) {
  double N[3], Su[3], Sv[3];
  return vmesh_clip_point_surface(S.surface, uv, N, Su, Sv, Q, S.P, eps(), 1e-7, 1e-6, 0, 1) != 0;
}

void search_leaf(const patch_rec& p) {
  // Neighbouring patches share corners, so a patch offers its C and adds the others only on the
  // surface's left or bottom edge, where no neighbour has them as its C. This comes before the
  // enclosure test, so excluded patches still supply samples.
  offer_candidate(p.C.X, p.ub, p.vb);
  if (p.first_u) offer_candidate(p.B.X, p.ua, p.vb);
  if (p.first_v) offer_candidate(p.D.X, p.ub, p.va);
  if (p.first_u && p.first_v) offer_candidate(p.A.X, p.ua, p.va);
  if (check_point_subsurface_enclosure(p) == 0) return;
  double uv[2] = {0.5 * (p.ua + p.ub), 0.5 * (p.va + p.vb)}, Q[3];
  if (clip(uv, Q)) return offer_best(Q, uv[0], uv[1]);
  // A failed clip still leaves a point and its parameters in Q and uv; they serve as a sample and
  // as the start of the second try.
  offer_candidate(Q, uv[0], uv[1]);
  const bool normals = p.A.has_normal && p.B.has_normal && p.C.has_normal && p.D.has_normal;
  const double hu = 0.5 * (p.ub - p.ua), hv = 0.5 * (p.vb - p.va);
  // The patch grown by half its size on each side: ua = 0.25 and ub = 0.5 accept u from 0.125 to
  // 0.625. A failed clip that ended beyond this drops the patch instead of starting the costly
  // bisection.
  const auto widened = [&] {
    return p.ua - hu <= uv[0] && uv[0] <= p.ub + hu && p.va - hv <= uv[1] && uv[1] <= p.vb + hv;
  };
  if (normals) {
    if (!widened()) return;
    if (clip(uv, Q)) return offer_best(Q, uv[0], uv[1]);
    offer_candidate(Q, uv[0], uv[1]);
    if (!widened()) return;
  }
  get_subsurface_point_uv(p);
}

void traverse_subsurface(const patch_rec& p) {
  midpoints_rec m = midpoints(p);
  // Seen from the centre, opposite edge midpoints of a flat patch lie in opposite directions and
  // give a negative product. A positive one means an angle below 90 degrees: (1,0,1) and
  // (-0.5,0,1) give 0.5, and the patch is split beyond its set depth.
  const auto folds = [&](const corner_rec& a, const corner_rec& b) {
    const double x[3] = {a.X[0] - m.M.X[0], a.X[1] - m.M.X[1], a.X[2] - m.M.X[2]};
    const double y[3] = {b.X[0] - m.M.X[0], b.X[1] - m.M.X[1], b.X[2] - m.M.X[2]};
    return dot(x, y) > 0.0;
  };
  const bool split_u = S.level_u < S.depth_u || folds(m.Mr, m.Ml);
  const bool split_v = S.level_v < S.depth_v || folds(m.Mt, m.Mb);
  // A split in u makes Mb and Mt corners of the halves, a split in v does so with Ml and Mr, so
  // exactly these need normals before they are copied.
  if (split_u) normal_by_position(m.Mb, m.um, p.va), normal_by_position(m.Mt, m.um, p.vb);
  if (split_v) normal_by_position(m.Ml, p.ua, m.vm), normal_by_position(m.Mr, p.ub, m.vm);
  if (split_u && split_v) {
    m.M.has_normal = vmesh_get_surface_normal(S.surface, m.um, m.vm, m.M.N) != 0;
    if (!m.M.has_normal) bad_parameterisation(m.um, m.vm, m.M.X);
    ++S.level_u, ++S.level_v;
    patch_rec q[4];
    quadrants(p, m, q);
    // Once stop is set the remaining siblings are skipped at each level on the way back, while the
    // level counters are still restored.
    for (int i = 0; i < 4; ++i)
      if (i == 0 || S.stop == 0) traverse_subsurface(q[i]);
    --S.level_u, --S.level_v;
    return;
  }
  if (split_u) {
    ++S.level_u;
    traverse_subsurface({p.A, p.B, m.Mt, m.Mb, p.ua, m.um, p.va, p.vb, p.first_v, p.first_u, p.last_v, false});
    if (S.stop == 0)
      traverse_subsurface({m.Mb, m.Mt, p.C, p.D, m.um, p.ub, p.va, p.vb, p.first_v, false, p.last_v, p.last_u});
    --S.level_u;
    return;
  }
  if (split_v) {
    ++S.level_v;
    traverse_subsurface({p.A, m.Ml, m.Mr, p.D, p.ua, p.ub, p.va, m.vm, p.first_v, p.first_u, false, p.last_u});
    if (S.stop == 0)
      traverse_subsurface({m.Ml, p.B, p.C, m.Mr, p.ua, p.ub, m.vm, p.vb, false, p.first_u, p.last_v, p.last_u});
    --S.level_v;
    return;
  }
  search_leaf(p);
}

// The ends of the distinct spans of one direction.
std::vector<double> span_ends(int knot_count, const double* knots) {
  std::vector<double> ends;
  // Only strict increases inside (0, 1) are taken, so repeated knots give no empty span: 0, 0,
  // 0.5, 0.5, 1, 1 yields 0.5 and 1. The closing 1.0 guarantees at least one span.
  for (int i = 0; i < knot_count; ++i)
    if (knots[i] > 0.0 && knots[i] < 1.0 && (ends.empty() || knots[i] > ends.back())) ends.push_back(knots[i]);
  ends.push_back(1.0);
  return ends;
}

void traverse_subsurface_spanwise(const corner_rec* V) {
  const vmesh_surface_rec* s = S.surface;
  const std::vector<double> eu = span_ends(s->knot_count_u, s->knots_u), ev = span_ends(s->knot_count_v, s->knots_v);
  double F = 0.0;
  for (size_t row = 0; row < ev.size(); ++row) {
    const double G = ev[row];
    double w = 0.0;
    for (size_t col = 0; col < eu.size(); ++col) {
      const double Q = eu[col];
      // A direction of degree 3 is halved three times, giving at least 8 strips per span.
      S.depth_u = s->degree_u, S.depth_v = s->degree_v;  // the levels stand at degree + 1
      const auto corner = [&](double u, double v, int index) {
        // The surface's own corners carry the given points and normals.
        if ((u == 0.0 || u == 1.0) && (v == 0.0 || v == 1.0)) return V[index];
        corner_rec c = point_at(u, v);
        normal_by_position(c, u, v);
        return c;
      };
      // Matches the order of V, which is (0,0), (0,1), (1,1), (1,0). For points that are not
      // surface corners the index is computed but not used.
      const auto index = [](double u, double v) { return u == 0.0 ? (v == 0.0 ? 0 : 1) : (v == 0.0 ? 3 : 2); };
      patch_rec p{corner(w, F, index(w, F)), corner(w, G, index(w, G)), corner(Q, G, index(Q, G)),
                  corner(Q, F, index(Q, F)), w, Q, F, G, row == 0, col == 0, row + 1 == ev.size(),
                  col + 1 == eu.size()};
      traverse_subsurface(p);
      w = Q;
    }
    F = G;
  }
}

}  // namespace

double vmesh_get_surface_point_square_distance(const vmesh_surface_rec* surface, const double P[3], double uv[2]) {
  S = search_rec{};
  S.surface = surface;
  for (int j = 0; j < 3; ++j) S.P[j] = P[j];
  const double corner_uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  corner_rec V[4];
  uv[0] = uv[1] = 0.0;
  double d = 0.0;
  for (int i = 0; i < 4; ++i) {
    V[i] = point_at(corner_uv[i][0], corner_uv[i][1]);
    const double di = dist2(V[i].X, P);
    if (i == 0 || di < d) d = di, uv[0] = corner_uv[i][0], uv[1] = corner_uv[i][1];
  }
  S.candidate_d2 = d;
  // P coincides with a corner within eps, so the search is skipped and uv already holds that
  // corner.
  if (d < eps() * eps()) return d;
  for (int i = 0; i < 4; ++i)
    V[i].has_normal = vmesh_get_surface_normal(surface, corner_uv[i][0], corner_uv[i][1], V[i].N) != 0;
  // Both results start from the nearest corner, so the answer can never be worse than it.
  S.best_d2 = d;
  S.best[0] = S.candidate[0] = uv[0], S.best[1] = S.candidate[1] = uv[1];
  traverse_subsurface_spanwise(V);
  double r = S.best_d2;
  uv[0] = S.best[0], uv[1] = S.best[1];
  if (S.best_d2 > S.candidate_d2) r = S.candidate_d2, uv[0] = S.candidate[0], uv[1] = S.candidate[1];
  // A best sample on the boundary: the boundary curve there may do better.
  const double cu = S.candidate[0], cv = S.candidate[1];
  struct side_rec {
    bool use;
    int curve;  // index: v = 0, u = 0, v = 1, u = 1
    double fixed;
    bool along_v;
  };
  const side_rec sides[4] = {{cu == 0.0, 1, 0.0, true}, {cu == 1.0, 3, 1.0, true}, {cv == 0.0, 0, 0.0, false},
                             {cv == 1.0, 2, 1.0, false}};
  for (const side_rec& side : sides) {
    const vmesh_curve_rec* c = surface->curve[side.curve];
    if (!side.use || c == nullptr) continue;
    double t = 0.0;
    const double dc = vmesh_get_curve_point_square_distance(c, P, &t);
    if (dc >= r) continue;
    r = dc;
    // The curve may run against the surface parameter: t = 0.25 on a reversed curve is 0.75 along
    // the side.
    const double s = surface->reversed[side.curve] != 0 ? 1.0 - t : t;
    if (side.along_v) uv[0] = side.fixed, uv[1] = s;
    else uv[0] = s, uv[1] = side.fixed;
  }
  return r;
}
