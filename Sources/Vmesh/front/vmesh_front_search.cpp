// The neighbourhood search of a front step: the front nodes around the ideal point that
// could close the triangle instead of a new node, the Delaunay choice among them, the
// greater-neighbourhood fallback that may move a neighbour, and the crossing check of the
// new sides against the front, which advances a blocking front edge first.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_front_private.h"

using namespace vmesh_front_detail;

namespace {

const char* const kSearch = "vmesh_search_surface_point_neighbourhood";

// A reference, not a copy: assigning a saved record to F rewrites the global front state that
// nested steps share.
vmesh_surface_front_rec& F = vmesh_front;

// The heap copy of a crowded search's candidates (null otherwise).
vmesh_front_candidate* heap_candidates = nullptr;

// The quad front's search keeps its normal tests strict whatever the option says.
bool curvature_violation() { return vmesh_settings.o.curvature_violation != 0 && F.quad == 0; }

// Planar entities skip the tests on node normals and the curvature correction of the angles.
bool curved() { return vmesh_current.planar != 1; }

// The search found more nodes (8058 in the quad front, else 3681) or edges (8059, 3682)
// around the ideal point P than its fixed storage holds.
void crowded_warning(int number, const double* P) {
  if (F.quad != 0)
    VMESH_WARNING(number == 3681 ? 8058 : 8059, "%f %f %f", P[0], P[1], P[2]);
  else
    VMESH_WARNING(number, nullptr);
  ++vmesh_run.warning_count;
}

// A growing array that starts in the given fixed storage and moves to the heap once.
template <class T>
struct work_array {
  T* data;
  int capacity;
  int count = 0;
  // Refers to a pointer that outlives the array, so storage left behind when an error cuts a
  // search short can still be freed by the clean-up routine.
  T*& heap;
  int step;
  int warning;
  const double* at;  // the location the quad front's warning names
  bool warned = false;
  work_array(T* fixed, int size, T*& heap_ptr, int warning_number, const double* location)
      : data(fixed), capacity(size), heap(heap_ptr), step(size), warning(warning_number), at(location) {}
  // The returned pointer holds until the next growth, which may move the array, so a record has to
  // be filled before another is pushed.
  T* push() {
    if (count == capacity) grow();
    return &data[count++];
  }
  // Capacity rises by the starting size each time, for example 100, 200, 300. The warning is given
  // once for an array, however often it grows.
  void grow() {
    if (!warned) {
      crowded_warning(warning, at);
      warned = true;
    }
    T* bigger = static_cast<T*>(std::realloc(heap, sizeof(T) * (capacity + step)));
    if (bigger == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, kSearch, nullptr);
    // On the first growth realloc receives null and just allocates, so the records have to be
    // copied out of the fixed storage; later calls preserve them by themselves.
    if (heap == nullptr)
      for (int i = 0; i < count; ++i) bigger[i] = data[i];
    heap = bigger;
    data = bigger;
    capacity += step;
  }
  // The shared pointer is cleared so that the next array starts from its fixed storage. The data
  // member is not reset and must not be read afterwards.
  void release() {
    std::free(heap);
    heap = nullptr;
  }
};

vmesh_curve_rec* node_curve(const vmesh_node_rec* n) {
  return n->type == VMESH_CURVE ? static_cast<vmesh_curve_rec*>(n->entity) : nullptr;
}
vmesh_vertex_rec* node_vertex(const vmesh_node_rec* n) {
  return n->type == VMESH_VERTEX ? static_cast<vmesh_vertex_rec*>(n->entity) : nullptr;
}
bool node_marked(const vmesh_node_rec* n) {
  if (const vmesh_vertex_rec* v = node_vertex(n)) return vmesh_get_vertex_coinciding_mark(v) != 0;
  if (const vmesh_curve_rec* c = node_curve(n)) return vmesh_get_curve_coinciding_mark(c) != 0;
  return false;
}
bool edge_marked(const vmesh_edge_rec* e) {
  return e->type == VMESH_CURVE && vmesh_get_curve_coinciding_mark(static_cast<const vmesh_curve_rec*>(e->entity)) != 0;
}
// A curve or vertex with a coinciding partner on the current boundary that is not marked.
template <class T>
bool unmarked_coinciding(const T* x, int (*mark)(const T*)) {
  // A null entity counts as having no partner, which lets the node version pass both its curve and
  // its vertex although at most one of them exists.
  if (x == nullptr) return false;
  for (vmesh_list_rec* l = x->coinciding; l != nullptr; l = l->next) {
    auto* o = static_cast<const T*>(l->item);
    if (o != x && vmesh_get_mesh_entity(o)->boundary_mark == 1 && mark(o) == 0) return true;
  }
  return false;
}
bool unmarked_coinciding(const vmesh_curve_rec* c) { return unmarked_coinciding(c, vmesh_get_curve_coinciding_mark); }
bool unmarked_coinciding(const vmesh_vertex_rec* v) { return unmarked_coinciding(v, vmesh_get_vertex_coinciding_mark); }
bool unmarked_coinciding(const vmesh_node_rec* n) {
  return unmarked_coinciding(node_curve(n)) || unmarked_coinciding(node_vertex(n));
}

// The neighbour front edges at A and B.
struct neighbours_rec {
  vmesh_edge_rec* edge_A = nullptr;
  vmesh_edge_rec* edge_B = nullptr;
  vmesh_node_rec* node_A = nullptr;
  vmesh_node_rec* node_B = nullptr;
  // The scan looks for the largest measure at A and the smallest at B, so both start at the worst
  // value a direction can have.
  double best_A = -1.0, best_B = 1.0;
};

// The angle measure of X at A (at_A) or at B, as the neighbour scan rates it.
double measure(const vmesh_node_rec* X, const double* from, const double d[3], bool at_A) {
  double r[3];
  sub(X->point, from, r);
  const double l = norm(r);
  // A node lying on the end point has no direction and gets the worst value for that end, which
  // cannot beat the starting bound.
  if (l <= 0.0) return at_A ? -1.0 : 1.0;
  double a = dot(r, F.e) / l;
  const double c = dot(r, d) / l;
  const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
  // For a direction leaning away from the edge, the cosine along e is replaced by the sine of the
  // angle to d, which also counts any part out of their plane. With a = -0.5 and c = 0.7 at A, s
  // is 0.714 and the result -0.714. Within the plane of e and d both values agree.
  if (at_A && a < 0.0) a = -s;
  if (!at_A && a > 0.0) a = s;
  return a;
}

struct search_rec {
  // A private copy of the ideal point's data. The direction d is filled in last, after the search
  // has recomputed it for curved entities.
  double uv[2], P[3], nP[3], Pu[3], Pv[3], d[3], m[3];
  int boundary, failed;
};

void scan_neighbours(const search_rec& q, neighbours_rec& nb) {
  for (int side = 0; side < 2; ++side) {
    const bool at_A = side == 0;
    vmesh_node_rec* Y = at_A ? F.A : F.B;
    const double* from = at_A ? F.a : F.b;
    // A neighbour's normal is compared with the normal at the opposite end of the current edge,
    // which is the third corner's far partner if the neighbour is chosen.
    const double* n_other = at_A ? F.nB : F.nA;
    for (vmesh_record_list_rec* l = Y->edges; l != nullptr; l = l->next) {
      auto* e = static_cast<vmesh_edge_rec*>(l->item);
      // Skips the current edge itself, deleted edges and edges that have no open side left.
      if (e == F.edge || e->id == 0 || e->open_sides == 0 || vmesh_edge_sides(e) == nullptr) continue;
      const int slot = at_A ? open_slot_at_A(e, Y) : open_slot_at_B(e, Y);
      // The edge must be open on the side that continues the front's orientation; an edge open
      // just on its other side belongs to a different stretch of front.
      if (vmesh_edge_sides(e)->elem[slot] != nullptr) continue;
      vmesh_node_rec* X = far_node(e, Y);
      double r[3];
      sub(X->point, from, r);
      // A neighbour has to lie ahead of the current edge, on the side the front advances to.
      if (!(dot(r, q.d) > 0.0)) continue;
      if (F.coinciding != 0 && (edge_marked(e) || node_marked(X))) continue;
      if (curved()) {
        double nX[3];
        // These parameters tell node_normal where to lean when X is singular: towards Y if it has
        // a position of its own, otherwise towards the ideal point.
        const double* towards = Y->position != nullptr ? &Y->position->u : q.uv;
        const double uvY[2] = {towards[0], Y->position != nullptr ? Y->position->v : q.uv[1]};
        if (node_normal(X, uvY, nX)) {
          // If the ideal point's evaluation failed, its normal means nothing and that comparison
          // is skipped; the one with the far end still applies.
          if (q.failed == 0) {
            const bool pass = dot(q.nP, nX) > 0.0 ||
                              (curvature_violation() && dot(q.nP, nX) > -0.5 && vmesh_check_fold_forbidden() == 0);
            if (!pass) continue;
          }
          // A cosine of -0.5 is 120 degrees, so normals further apart than that are refused unless
          // folds are tolerated.
          if (!(dot(n_other, nX) > -0.5)) {
            if (!(curvature_violation() && vmesh_check_fold_forbidden() == 0)) continue;
            // A tolerated fold here makes the candidate collection test normals against both ends
            // of the edge as well.
            F.fold_checks = 1;
          }
        }
      }
      const double a = measure(X, from, q.d, at_A);
      // At A a larger cosine means a smaller angle to the edge, at B a smaller one does, hence the
      // opposite comparisons.
      if (at_A ? a > nb.best_A : a < nb.best_B) {
        (at_A ? nb.best_A : nb.best_B) = a;
        (at_A ? nb.edge_A : nb.edge_B) = e;
        (at_A ? nb.node_A : nb.node_B) = X;
      }
      // With two front edges at the node, the current edge and this one are both accounted for, so
      // nothing is left to find.
      if (vmesh_get_front_count(Y) == 2) break;
    }
  }
}

// With more than two front edges at the node, a neighbour on a curve whose partner is still
// unmarked ends the search. With exactly two the neighbour is accepted.
bool abandon_at(const vmesh_edge_rec* e, const vmesh_node_rec* Y) {
  if (e == nullptr || e->type != VMESH_CURVE || vmesh_get_front_count(Y) == 2) return false;
  return unmarked_coinciding(static_cast<const vmesh_curve_rec*>(e->entity));
}

// With an edge, or with a second node, the first node must be given as well, because its id goes
// into the message. With none of them the message names the entity alone.
[[noreturn]] void raise_with(int number, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_edge_rec* e, const double* at, double size) {
  enter_error(at, size, a, b, e);
  if (e != nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, number + kind_offset(), kSearch, "%d %d %d", a->id, e->id, vmesh_current.id);
  if (b != nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, number + kind_offset(), kSearch, "%d %d %d", a->id, b->id, vmesh_current.id);
  VMESH_ERROR(VMESH_MANIP_ERROR, number + kind_offset(), kSearch, "%d", vmesh_current.id);
}

// The curvature factor between the edge normal and a normal at the candidate.
double curvature_factor(const double nX[3]) {
  // Equal unit normals give 1, normals at 90 degrees give 1 - 1/2 = 0.5 and opposite ones 1 -
  // 2/2.5 = 0.2. The stronger the bend, the less an angle counts.
  const double delta = 1.0 - dot(F.n, nX);
  return 1.0 - delta / (0.5 * delta + 1.5);
}

// The candidate records: the front nodes in the octants around P, A and B.
void collect_candidates(const search_rec& q, const neighbours_rec& nb, work_array<vmesh_front_candidate>& out,
                        double* size_P) {
  vmesh_octant_rec* found[3][64];
  int counts[3];
  counts[0] = vmesh_locate_point_octant(vmesh_mesh.root_octant, found[0], q.P, 1.0);
  // The regions around A and B are searched at half scale inside an entity and at full scale on a
  // boundary search.
  const double factor = q.boundary ? 1.0 : 0.5;
  counts[1] = vmesh_locate_point_octant(F.A->octant != nullptr ? F.A->octant : vmesh_mesh.root_octant, found[1], F.a,
                                        factor);
  counts[2] = vmesh_locate_point_octant(F.B->octant != nullptr ? F.B->octant : vmesh_mesh.root_octant, found[2], F.b,
                                        factor);
  std::vector<vmesh_octant_rec*> octants;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < counts[k]; ++i)
      if (found[k][i]->id > 0) {
        // The negative id marks an octant as already listed, so one found around two of the three
        // points enters the list once. The loop below gives the ids their sign back.
        found[k][i]->id = -found[k][i]->id;
        octants.push_back(found[k][i]);
      }
  for (vmesh_octant_rec* o : octants) o->id = -o->id;
  // The ideal point may lie out of the model: its size is taken at the octree's border.
  vmesh_octant_rec* at = vmesh_mesh.root_octant;
  *size_P = vmesh_get_octree_mesh_size(&at, q.P, 0);

  double M0[3];
  for (int j = 0; j < 3; ++j) M0[j] = 0.5 * (F.a[j] + F.b[j]);
  const bool C = curvature_violation();
  auto consider = [&](vmesh_node_rec* X) {
    if (F.coinciding != 0 && node_marked(X)) return;
    double r[3];
    sub(X->point, M0, r);
    // Measures how far the node lies ahead of the edge's mid-point along d; zero or less means
    // beside or behind it.
    const double t = dot(r, q.d);
    if (t <= 0.0) {
      // A node within tolerance of the edge line and plane and no further from the mid-point than
      // half the length sits on the edge itself, so no valid triangle can be built there.
      if (std::fabs(t) < vmesh_model.eps && norm(r) < 0.5 * F.L + vmesh_model.eps &&
          std::fabs(dot(r, F.n)) < vmesh_model.eps)
        raise_with(3568, X, nullptr, F.edge, X->point, 0.55 * F.L);
      // The quad front keeps a neighbour behind the edge as a candidate: a search that
      // ends on it gives up.
      if (!(F.quad != 0 && (X == nb.node_A || X == nb.node_B))) return;
    }
    const bool neighbour = X == nb.node_A || X == nb.node_B;
    // The neighbours are exempt because the scan has already tested their normals.
    if (!neighbour && q.failed == 0 && vmesh_check_surface_branche(X, q.P, q.nP, q.uv[0], q.uv[1], 0) != 1) return;
    double nX[3];
    const bool have_normal = curved() && node_normal(X, q.uv, nX);
    if (F.fold_checks != 0 && have_normal) {
      const bool fold_ok = C && vmesh_check_fold_forbidden() != 1;
      if (!(dot(F.nA, nX) > -0.5) && !fold_ok) return;
      if (!(dot(F.nB, nX) > -0.5) && !fold_ok) return;
    }
    const double dA = std::sqrt(dist2(X->point, F.a)), dB = std::sqrt(dist2(X->point, F.b));
    if (dA < vmesh_model.eps) raise_with(3565, F.A, X, nullptr, X->point, 0.55 * F.L);
    if (dB < vmesh_model.eps) raise_with(3565, F.B, X, nullptr, X->point, 0.55 * F.L);
    // A candidate is hidden when, seen from A or B, it lies beyond that end's neighbour edge, so a
    // side to it would have to pass that edge. The opposite neighbour is not judged this way.
    const bool hidden = (nb.node_A != nullptr && nb.node_A != X && measure(X, F.a, q.d, true) < nb.best_A &&
                         X != nb.node_B) ||
                        (nb.node_B != nullptr && nb.node_B != X && measure(X, F.b, q.d, false) > nb.best_B &&
                         X != nb.node_A);
    vmesh_front_candidate* c = out.push();
    *c = vmesh_front_candidate{X, 2.0, 1.0, 0.0, 0.0};
    if (!hidden) {
      // The cosine of the angle under which the node sees the edge: the smaller the value, the
      // wider the angle and the better the candidate. Hidden nodes skip this but stay recorded,
      // because their edges can still block a new side.
      c->h = corner_cosine(F.a, X->point, F.b);
      c->dA = dA, c->dB = dB;
      if (curved() && q.failed == 0) {
        double f = 1.0;
        if (have_normal) {
          f = std::max(0.0, curvature_factor(nX));
        } else {
          const vmesh_surface_rec* s = vmesh_current.surface;
          VMESH_WARNING(8061, "%d %f %f", s->id, vmesh_map_surface_u(s, X->position->u),
                        vmesh_map_surface_v(s, X->position->v));
          ++vmesh_run.warning_count;
        }
        c->f = f;
        // Pulls the cosine towards 1 on bent surfaces: 0.5 with a factor of 0.8 becomes 0.6, so
        // the node competes as if its angle were narrower.
        c->h = (c->h - 1.0) * f + 1.0;
      }
    }
    // Curve nodes are held back from closing triangles at curve edges; the quad front
    // takes them as corners like any other.
    if (F.quad == 0 && curve_node(X) && (curve_node(F.A) || curve_node(F.B))) c->h = (c->h - 1.0) * 0.9 + 1.0;
  };
  for (vmesh_octant_rec* o : octants) {
    if (o->links == nullptr) continue;
    const vmesh_octant_link_rec* links = o->links;
    for (int i = links->node_count - 1; i >= 0; --i) {
      vmesh_node_rec* X = links->nodes[i];
      // The neighbours are skipped here and come in when A or B itself turns up below, so they are
      // considered even if their own octants were not found.
      if (X->id == 0 || X->front_count == 0 || X == nb.node_A || X == nb.node_B) continue;
      if (X == F.A) {
        if (nb.node_A != nullptr) consider(nb.node_A);
        continue;
      }
      if (X == F.B) {
        // One node can be the neighbour at both ends, when the front closes to a triangle; it then
        // gets a single record.
        if (nb.node_B != nullptr && nb.node_B != nb.node_A) consider(nb.node_B);
        continue;
      }
      consider(X);
    }
  }
}

// The node lies on or behind the current edge, seen from its mid-point along d.
bool behind_edge(const vmesh_node_rec* X, const double d[3]) {
  double r[3];
  for (int j = 0; j < 3; ++j) r[j] = X->point[j] - 0.5 * (F.a[j] + F.b[j]);
  return !(dot(r, d) > 0.0);
}

// Returns null for a null node and for a node that was not collected, so callers can pass a
// missing neighbour directly.
vmesh_front_candidate* record_of(vmesh_front_candidate* c, int count, const vmesh_node_rec* X) {
  if (X == nullptr) return nullptr;
  for (int i = 0; i < count; ++i)
    if (c[i].node == X) return &c[i];
  return nullptr;
}

// The taken cosine becomes F.cS, the bar that later candidates must reach in
// vmesh_pick_best_candidate.
void take(const vmesh_front_candidate* r) {
  F.dSA = r->dA, F.dSB = r->dB, F.cS = r->h, F.fS = r->f;
}

// The choice: the neighbour node, a candidate near P, then the widest angle.
vmesh_node_rec* choose(const search_rec& q, const neighbours_rec& nb, vmesh_front_candidate* c, int count,
                       double size_P) {
  vmesh_node_rec* chosen = nullptr;
  double PA[3], PB[3], YA[3], YB[3];
  sub(q.P, F.a, PA);
  sub(q.P, F.b, PB);
  vmesh_front_candidate* rA = record_of(c, count, nb.node_A);
  vmesh_front_candidate* rB = record_of(c, count, nb.node_B);
  if (rA != nullptr) {
    sub(nb.node_A->point, F.a, YA);
    // A's neighbour wins if its edge leans at least as close to the current edge as the ideal side
    // does, or lies within about 25 degrees of that side, whose cosine is 0.906. Otherwise a thin
    // gap would remain between them.
    if (nb.best_A >= cosine(F.e, PA) || cosine(PA, YA) >= 0.906) chosen = nb.node_A, take(rA);
  }
  if (chosen == nullptr && rB != nullptr) {
    sub(nb.node_B->point, F.b, YB);
    if (nb.best_B <= cosine(F.e, PB) || cosine(PB, YB) >= 0.906) chosen = nb.node_B, take(rB);
  }
  if (chosen == nullptr)
    for (int i = count - 1; i >= 0; --i) {
      if (!(c[i].h < 1.0)) continue;
      vmesh_node_rec* X = c[i].node;
      // Half the mean of the two sizes: sizes of 2 and 2 give a radius of 1. A candidate this
      // close to the ideal point is used instead of a new node.
      double rho = 0.25 * (X->size + size_P);
      if (q.boundary) rho *= 2.0;
      if (X == nb.node_A && nb.edge_A != nullptr && curve_edge(nb.edge_A)) rho *= 0.85;
      if (X == nb.node_B && nb.edge_B != nullptr && curve_edge(nb.edge_B)) rho *= 0.85;
      // Other curve nodes attract at half the radius, so the interior front does not snap to the
      // boundary too early.
      if (X != nb.node_A && X != nb.node_B && curve_node(X) && !q.boundary) rho *= 0.5;
      if (dist2(X->point, q.P) < rho * rho) {
        chosen = X;
        take(&c[i]);
        break;
      }
    }
  // The selected node, or the ideal point if there is none, can still lose to a candidate that
  // sees the edge under a wider angle.
  return vmesh_pick_best_candidate(chosen, c, count, 0);
}

// The open edges leaving the candidates, each with its candidate's record.
struct crossing_edge_rec {
  vmesh_edge_rec* edge;
  // Points into the candidate storage, so it is valid only until that storage is released.
  vmesh_front_candidate* record;
};

void collect_edges(vmesh_front_candidate* c, int count, vmesh_node_rec* chosen, std::vector<crossing_edge_rec>& out,
                   const double* P) {
  // For the time of this loop a negative front count means the node is a candidate, which saves a
  // search of the list for each edge. The signs are restored before returning.
  for (int i = 0; i < count; ++i) c[i].node->front_count = -c[i].node->front_count;
  for (int i = 0; i < count; ++i) {
    vmesh_node_rec* X = c[i].node;
    if (X == chosen) continue;
    for (vmesh_record_list_rec* l = X->edges; l != nullptr; l = l->next) {
      auto* e = static_cast<vmesh_edge_rec*>(l->item);
      if (e->id == 0 || e->open_sides == 0 || vmesh_edge_sides(e) == nullptr) continue;
      vmesh_node_rec* Y = far_node(e, X);
      // An edge between two candidates is kept once: it can block the new sides as well.
      const bool candidate = Y->front_count < 0;
      // Edges that end at A, B or the chosen node touch the new triangle at a corner and are left
      // out.
      if ((!candidate && Y->front_count < 1) || Y == F.A || Y == F.B || Y == chosen) continue;
      // Such an edge is met from both of its ends; comparing the addresses keeps it from one of
      // them.
      if (candidate && !(X < Y)) continue;
      if (vmesh_edge_sides(e)->elem[0] != nullptr && vmesh_edge_sides(e)->elem[1] != nullptr) continue;
      if (F.coinciding != 0 && edge_marked(e)) continue;
      out.push_back({e, &c[i]});
    }
  }
  for (int i = 0; i < count; ++i) c[i].node->front_count = -c[i].node->front_count;
  // Exceeding the limit only brings a warning here; the vector keeps all the edges.
  if (static_cast<int>(out.size()) > VMESH_NEIGHBOUR_EDGE && !out.empty()) {
    crowded_warning(3682, P);
  }
}

struct crossing_rec {
  vmesh_edge_rec* edge = nullptr;
  vmesh_front_candidate* record = nullptr;
  // Real crossings have a sigma strictly between 0 and 1, so the first one found replaces this.
  double sigma = 2.0;
  int slot = -1;
};

// Whether the edge crosses the segment from Q0 to C, and where (sigma along it).
bool crosses(const vmesh_edge_rec* e, const double* Q0, const double* C, const double* m, double dP, double* sigma,
             int* slot) {
  double s[3], q[3], w[3];
  sub(C, Q0, s);
  const double ls = norm(s);
  if (ls < vmesh_model.eps) unexpected(kSearch);
  const double sh[3] = {s[0] / ls, s[1] / ls, s[2] / ls};
  sub(e->node[1]->point, e->node[0]->point, q);
  const double q2 = dot(q, q);
  if (q2 < vmesh_model.eps2) unexpected(kSearch);
  sub(e->node[0]->point, Q0, w);
  double mn[3];
  copy3(mn, m);
  if (!curved()) {
    double mp[3];
    cross(mn, sh, mp);
    const double qm = dot(q, mp);
    // The left side is the squared sine between the edge and the new side within the plane, so
    // this rejects parallel lines before the division by qm.
    if (qm * qm / q2 < 1e-20) return false;
    const double tau = -dot(w, mp) / qm;
    // Both bounds are strict, so a side that merely meets an end of the edge does not cross it.
    if (!(tau > 0.0 && tau < 1.0)) return false;
    *sigma = (dot(q, sh) * tau + dot(w, sh)) / ls;
    if (!(*sigma > 0.0 && *sigma < 1.0)) return false;
  } else {
    double X1[3], X2[3], s1, s2;
    const double lq = std::sqrt(q2);
    const double qh[3] = {q[0] / lq, q[1] / lq, q[2] / lq};
    // On a curved entity the two segments seldom meet exactly, so their closest points stand in
    // for the crossing.
    if (vmesh_get_line_line_closest_points(Q0, e->node[0]->point, sh, qh, ls, lq, X1, X2, &s1, &s2) == 0)
      return false;
    if (!(s1 > 0.0 && s1 < 1.0 && s2 > 0.0 && s2 < 1.0)) return false;
    // dP is the square of the longer of the current edge and the new side, so the gap may reach a
    // quarter of that length.
    if (dist2(X1, X2) > dP / 16.0) return false;
    // The walk onto the surface needs a start with usable parameters, meaning a position with flag
    // 0; the second end is tried when the first has none.
    const vmesh_node_rec* from = (e->node[0]->position != nullptr && e->node[0]->position->flag == 0) ? e->node[0]
                                                                                                        : e->node[1];
    const vmesh_node_rec* base = (F.A->position != nullptr && F.A->position->flag == 0) ? F.A : F.B;
    if (from->position == nullptr || from->position->flag != 0 || base->position == nullptr ||
        base->position->flag != 0) {
      enter_error(X1, 0.55 * F.N);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3613, kSearch, "%d", vmesh_current.surface->id);
    }
    double Y1[3], Y2[3], n1[3], n2[3], du[3], dv[3];
    auto clip = [&](const vmesh_node_rec* start, const double* X, double* Y, double* nY) {
      // Works on copies of the start node's position, so the node's own record is not altered.
      const vmesh_position_rec* r = start->position;
      double uv[2] = {r->u, r->v};
      copy3(nY, r->n), copy3(du, r->du), copy3(dv, r->dv), copy3(Y, start->point);
      if (vmesh_clip_point_surface(vmesh_current.surface, uv, nY, du, dv, Y, X, 1e-6, 0.0, 1e-6, 0, 0) == 0) {
        enter_error(X, 0.55 * F.N);
        const vmesh_surface_rec* sf = vmesh_current.surface;
        VMESH_ERROR(VMESH_MANIP_ERROR, 3614, kSearch, "%d %f %f", sf->id, vmesh_map_surface_u(sf, uv[0]),
                    vmesh_map_surface_v(sf, uv[1]));
      }
    };
    clip(from, X2, Y2, n2);
    clip(base, X1, Y1, n1);
    // The two surface points must have normals less than 90 degrees apart and lie within a tenth
    // of the length. This rejects an edge on another sheet that just passes close by in space.
    if (!(dot(n1, n2) > 0.0 && dist2(Y1, Y2) <= dP / 100.0)) return false;
    *sigma = s1;
    copy3(mn, n1);
  }
  double mp[3];
  // The vector mp lies across the new side. An edge running against it is met on its slot 1,
  // otherwise on its slot 0, and that is the side to be advanced.
  cross(mn, sh, mp);
  *slot = dot(q, mp) < 0.0 ? 1 : 0;
  return true;
}

// The first crossing of the new side from A to C (smallest sigma).
crossing_rec find_crossing(const std::vector<crossing_edge_rec>& edges, vmesh_node_rec* chosen, const double* C,
                           const double* m) {
  crossing_rec best;
  {
    const double* Q0 = F.a;
    const double dP = std::max(F.L * F.L, dist2(C, Q0));
    for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
      vmesh_edge_rec* e = it->edge;
      // An edge ending at the chosen node shares the new side's end point and is no obstacle.
      if (chosen != nullptr && (e->node[0] == chosen || e->node[1] == chosen)) continue;
      if (vmesh_edge_sides(e)->elem[0] != nullptr && vmesh_edge_sides(e)->elem[1] != nullptr) continue;
      double sigma;
      int slot;
      if (!crosses(e, Q0, C, m, dP, &sigma, &slot)) continue;
      if (sigma < best.sigma) {
        best.edge = e, best.record = it->record, best.sigma = sigma;
        // The slot becomes -1 when the side that was hit is already occupied, which tells the
        // caller that this edge cannot be advanced from there.
        best.slot = vmesh_edge_sides(e)->elem[slot] == nullptr ? slot : -1;
      }
    }
  }
  return best;
}

// No neighbour is moved off an iso grid: the triangular front keeps a neighbour whose
// edge bounds a grid quad or whose first face is a grid face, the quad front one whose
// edge has a grid element in its slot 1 (a quad: positive id, a face: negative). The
// elements the fronts make carry iso type 0; neighbours away from the grid move as on
// any patch.
bool iso_blocked(const vmesh_edge_rec* edge) {
  if (F.quad == 0) {
    if (vmesh_current.iso_quads > 0 && vmesh_edge_quads(edge) != nullptr) return true;
    const auto* first = vmesh_first_edge_face(edge);
    return vmesh_current.iso_faces > 0 && first != nullptr && first->mark != 0;
  }
  const void* element = vmesh_edge_sides(edge) != nullptr ? vmesh_edge_sides(edge)->elem[1] : nullptr;
  if (element == nullptr) return false;
  // The id is read through the element's first four bytes, so both element records must keep it as
  // their first member, and with its sign.
  if (*static_cast<const int32_t*>(element) > 0)
    return vmesh_current.iso_quads > 0 && static_cast<const vmesh_quad_rec*>(element)->mark != 0;
  return vmesh_current.iso_faces > 0 && static_cast<const vmesh_face_rec*>(element)->mark != 0;
}

vmesh_node_rec* third_node_of(const vmesh_face_rec* f, const vmesh_edge_rec* e) {
  for (vmesh_node_rec* n : f->node)
    if (n != e->node[0] && n != e->node[1]) return n;
  return nullptr;
}

}  // namespace

int vmesh_check_surface_branche(vmesh_node_rec* node, const double* /*P*/, const double nP[3], double u, double v,
                                int mode) {
  // Mode 1 is rejected with an error before anything is computed.
  if (mode == 1) VMESH_ERROR(VMESH_MANIP_ERROR, 3865, "vmesh_check_surface_branche", nullptr);
  if (!curved()) return 1;
  double n[3];
  const double uv[2] = {u, v};
  if (!node_normal(node, uv, n)) {
    const vmesh_surface_rec* s = vmesh_current.surface;
    enter_error(node->point, 0.55 * node->size, node);
    VMESH_ERROR(VMESH_MANIP_ERROR, 3606, "vmesh_check_surface_branche", "%d %f %f", s->id,
                vmesh_map_surface_u(s, node->position->u), vmesh_map_surface_v(s, node->position->v));
  }
  const double c = dot(n, nP);
  if (c > 0.0) return 1;
  // Normals between 90 and 120 degrees apart pass only if curvature violation is enabled, the quad
  // front is not running and folds are not forbidden.
  return curvature_violation() && c >= -0.5 && vmesh_check_fold_forbidden() != 1 ? 1 : 0;
}

vmesh_node_rec* vmesh_pick_best_candidate(vmesh_node_rec* node, vmesh_front_candidate* candidates, int count,
                                          int mode) {
  // In mode 0 the best candidate at or below F.cS is returned and its values are stored in F; if
  // none qualifies the given node comes back. Mode 1 only asks whether a rival exists: it returns
  // the first one or null and leaves F alone.
  double best = F.cS;
  for (int i = count - 1; i >= 0; --i) {
    vmesh_front_candidate& r = candidates[i];
    // Equal cosines pass, so in a tie the record with the lower index, visited later, wins in mode
    // 0.
    if (r.node == node || r.h > best) continue;
    if (mode == 1) return r.node;
    node = r.node;
    best = r.h;
    take(&r);
  }
  return mode == 1 ? nullptr : node;
}

void vmesh_get_ray_circumcircle_point(double result[3], const double Q[3], const vmesh_node_rec* X,
                                      const vmesh_node_rec* Y, const vmesh_node_rec* Z) {
  double h[3], q[3], x[3], z[3], zx[3], yx[3];
  sub(Q, Y->point, q);
  sub(X->point, Y->point, x);
  // The sum of both vectors points from Y through the mid-point of Q and X.
  for (int j = 0; j < 3; ++j) h[j] = q[j] + x[j];
  sub(Z->point, Y->point, z);
  sub(Y->point, X->point, yx);
  sub(Z->point, X->point, zx);
  const double alpha = std::acos(std::clamp(cosine(h, z), -1.0, 1.0));
  const double beta = std::acos(std::clamp(cosine(yx, zx), -1.0, 1.0));
  const double sb = std::sin(beta);
  // The law of sines gives the distance from Y to the second point where the ray meets the circle
  // through X, Y and Z, since that point sees YZ under the same angle beta. With |z| = 2, alpha 60
  // and beta 90 degrees, t is 2 * 0.5 / 1 = 1. If sin(beta) is 0 the result is Y itself.
  const double t = sb != 0.0 ? norm(z) * std::sin(alpha + beta) / sb : 0.0;
  unit(h);
  for (int j = 0; j < 3; ++j) result[j] = Y->point[j] + t * h[j];
}

vmesh_node_rec* vmesh_search_greater_neighbourhood(vmesh_edge_rec* edge_A, vmesh_edge_rec* edge_B,
                                                   vmesh_node_rec* node_A, vmesh_node_rec* node_B, const double P[3],
                                                   const double nP[3], const double Pu[3], const double Pv[3],
                                                   const double uv[2], const double e[3], const double d[3],
                                                   const double m[3], vmesh_front_candidate* candidates,
                                                   vmesh_front_candidate* record_A, vmesh_front_candidate* record_B,
                                                   double best_A, double best_B, double size_P, int count,
                                                   int failed) {
  auto mu = [&](const vmesh_node_rec* X) {
    double r[3];
    sub(X->point, P, r);
    const double sigma = 0.5 * (X->size + size_P);
    // Values below 1 fill an ellipsoid around the ideal point reaching 0.8 sigma along the edge,
    // 0.5 sigma along d and 0.25 sigma across. A node 0.6 sigma away along the edge gives 0.75
    // squared, about 0.56.
    const double a = 1.25 * dot(r, e) / sigma, b = 2.0 * dot(r, d) / sigma, c = 4.0 * dot(r, m) / sigma;
    double value = a * a + b * b + c * c;
    if (curve_edge(F.edge)) value *= 0.85;
    return value;
  };
  // The quad front permits each side separately.
  const bool permit_A = F.quad == 0 || vmesh_quad_front.permit[0] != 0;
  const bool permit_B = F.quad == 0 || vmesh_quad_front.permit[1] != 0;
  // The value 2.0 rules a side out, as it fails the test against 1 below. A side also needs a
  // recorded neighbour and an interior end node.
  const double mu_A = permit_A && record_A != nullptr && interior(F.A) && node_A != nullptr ? mu(node_A) : 2.0;
  const double mu_B = permit_B && record_B != nullptr && interior(F.B) && node_B != nullptr ? mu(node_B) : 2.0;
  if (mu_A >= 1.0 && mu_B >= 1.0) return nullptr;
  const bool side_A = mu_A <= mu_B;
  vmesh_node_rec* Y = side_A ? node_A : node_B;
  vmesh_front_candidate* record = side_A ? record_A : record_B;
  vmesh_edge_rec* edge_Y = side_A ? edge_A : edge_B;
  vmesh_node_rec* end = side_A ? F.A : F.B;
  const double s_end = side_A ? F.sA : F.sB;
  // Kept because the values of the trial are written to F before it is known whether the neighbour
  // will be used.
  const vmesh_surface_front_rec saved = F;

  bool shift = false;
  double Ys[3], uvs[2] = {uv[0], uv[1]}, ns[3], dus[3], dvs[3];
  // 0.087 is the cosine of about 85 degrees, so moving is considered only if the neighbour's edge
  // opens wider than that.
  const bool wide = side_A ? best_A < 0.087 : best_B > -0.087;
  // The node must be interior and have just two edges, so that moving it distorts as little of the
  // finished mesh as possible.
  if (wide && Y->num_edges == 2 && interior(Y) && edge_Y != nullptr && !iso_blocked(edge_Y)) {
    vmesh_node_rec* Z = nullptr;
    if (F.quad != 0) {
      // The quad front moves the neighbour half-way to the ideal point.
      for (int j = 0; j < 3; ++j) Ys[j] = 0.5 * (P[j] + Y->point[j]);
    } else {
      // The face already standing on the neighbour's edge supplies the circle. The moved node
      // stays on that circle, so the face keeps its circumcircle.
      auto* f = static_cast<vmesh_face_rec*>(vmesh_edge_sides(edge_Y)->elem[1]);
      if (f == nullptr) f = static_cast<vmesh_face_rec*>(vmesh_edge_sides(edge_Y)->elem[0]);
      Z = f != nullptr ? third_node_of(f, edge_Y) : nullptr;
      if (Z != nullptr) vmesh_get_ray_circumcircle_point(Ys, P, Y, end, Z);
    }
    if (Z != nullptr || F.quad != 0) {
      // The new place must keep at least half the end node's size value away from that node,
      // otherwise the neighbour is left where it is.
      if (std::sqrt(dist2(Ys, end->point)) >= 0.5 * s_end) {
        const vmesh_node_rec* start = nullptr;
        if (failed == 0) {
          copy3(ns, nP), copy3(dus, Pu), copy3(dvs, Pv);
        } else {
          start = (end->position != nullptr && end->position->flag == 0) ? end : Y;
          if (start->position == nullptr || start->position->flag != 0) {
            enter_error(Ys, 0.55 * F.N);
            VMESH_ERROR(VMESH_MANIP_ERROR, 3644, kSearch, "%d", vmesh_current.surface->id);
          }
          uvs[0] = start->position->u, uvs[1] = start->position->v;
          copy3(ns, start->position->n), copy3(dus, start->position->du), copy3(dvs, start->position->dv);
        }
        double S0[3], target[3];
        // The wanted place is kept apart from S0, which the surface walk moves from the start
        // point and which then becomes the new position.
        copy3(target, Ys);
        copy3(S0, start != nullptr ? start->point : P);
        if (vmesh_clip_point_surface(vmesh_current.surface, uvs, ns, dus, dvs, S0, target, 1e-6, 0.0, 1e-6, 0, 0) ==
            0) {
          enter_error(target, 0.55 * F.N);
          const vmesh_surface_rec* sf = vmesh_current.surface;
          VMESH_ERROR(VMESH_MANIP_ERROR, 3648, kSearch, "%d %f %f", sf->id, vmesh_map_surface_u(sf, uvs[0]),
                      vmesh_map_surface_v(sf, uvs[1]));
        }
        copy3(Ys, S0);
        if (!curved()) copy3(ns, vmesh_current.normal);
        shift = true;
      }
    }
  }
  if (!shift) {
    if (!(record->h < 1.0)) return nullptr;
    take(record);
  } else {
    F.dSA = std::sqrt(dist2(Ys, F.a)), F.dSB = std::sqrt(dist2(Ys, F.b));
    // Rates the triangle as if the neighbour stood at the new place already; the node itself has
    // not moved yet.
    double c = corner_cosine(F.a, Ys, F.b);
    const double f = curved() ? std::max(0.0, curvature_factor(ns)) : 1.0;
    F.cS = (c - 1.0) * f + 1.0, F.fS = f;
  }
  const double limit = 1.75 * std::min(0.5 * (Y->size + size_P), F.L);
  // Gives up if a side would exceed 1.75 times the smaller of the mean size and the edge length,
  // for example 2.625 for 2 and 1.5, or if another candidate sees the edge at least as wide. The
  // ideal point's values then go back into F.
  if (F.dSA > limit || F.dSB > limit || vmesh_pick_best_candidate(Y, candidates, count, 1) != nullptr) {
    F.dSA = saved.dSA, F.dSB = saved.dSB, F.cS = saved.cS, F.fS = saved.fS;
    return nullptr;
  }
  if (shift) {
    copy3(Y->point, Ys);
    // The octant is updated right after the move, because later searches find nodes through the
    // octree.
    vmesh_update_node_octant(Y);
    vmesh_position_rec* r = Y->position;
    r->u = uvs[0], r->v = uvs[1];
    copy3(r->n, ns), copy3(r->du, dus), copy3(r->dv, dvs);
    if (Y->param != nullptr) Y->param[0] = uvs[0], Y->param[1] = uvs[1];
    if (F.quad != 0) vmesh_quad_front.corner[side_A ? 0 : 1] = 1;
  }
  return Y;
}

namespace {

// The blocking edge is advanced on its open side first, then the search runs anew.
bool advance_blocking_edge(vmesh_edge_rec* blocking, int slot) {
  // The blocking edge is the one whose step started this one, so advancing it again would go round
  // in circles. With the cycle flag set, the nested search picks a node of the blocking edge
  // instead.
  if (F.depth > 0 && blocking == F.outer_edge) F.cycle = 1;
  if (F.depth >= 4 && F.cycle == 0) raise_with(3607, nullptr, nullptr, nullptr, F.P0, 0.55 * F.N);
  // The marks belong to the current edge and must be off while another edge is advanced, which
  // sets its own; they are put back only if this step goes on.
  vmesh_mark_edge_coinciding(F.edge, 0);
  vmesh_mark_node_coinciding(F.A, 0);
  vmesh_mark_node_coinciding(F.B, 0);
  // The nested step overwrites F completely, so the copy is taken here and written back
  // afterwards.
  const vmesh_surface_front_rec saved = F;
  F.outer_edge = saved.edge;
  ++F.depth;
  F.side = slot;
  vmesh_edge_rec* item = blocking;
  if (F.advance != nullptr)
    F.advance(&item, nullptr);
  else
    vmesh_generate_face(&item, nullptr);
  const int32_t depth = saved.depth;
  F = saved;
  F.depth = depth;
  F.cycle = 0;
  // The nested step may have used up this edge or closed the side being worked on; then nothing is
  // left to search for.
  if (F.edge->id == 0 || vmesh_edge_sides(F.edge)->elem[F.side] != nullptr) return false;
  vmesh_mark_edge_coinciding(F.edge, 1);
  vmesh_mark_node_coinciding(F.A, 1);
  vmesh_mark_node_coinciding(F.B, 1);
  return true;
}

}  // namespace

vmesh_node_rec* vmesh_search_surface_point_neighbourhood(double uv[2], double P[3], double nP[3], double Pu[3],
                                                         double Pv[3], const double P0[3], const double e[3],
                                                         double d[3], int boundary, int failed) {
  search_rec q;
  q.uv[0] = uv[0], q.uv[1] = uv[1];
  copy3(q.P, P), copy3(q.nP, nP), copy3(q.Pu, Pu), copy3(q.Pv, Pv);
  q.boundary = boundary, q.failed = failed;

  // The ideal triangle and its curvature-corrected angle at P.
  F.dSA = std::sqrt(dist2(P, F.a)), F.dSB = std::sqrt(dist2(P, F.b));
  double PA[3], PB[3];
  sub(P, F.a, PA);
  sub(P, F.b, PB);
  cross(PA, PB, q.m);
  unit(q.m);
  F.cS = corner_cosine(F.a, P, F.b), F.fS = 1.0;
  if (curved()) {
    // For curved entities d is rebuilt perpendicular to the edge in the plane of A, B and P. It is
    // written to the caller's array, so the caller sees the new direction.
    cross(q.m, e, d);
    if (failed == 0) {
      double f = curvature_factor(nP);
      if (f < 0.0) {
        if (!curvature_violation()) unexpected(kSearch);
        f = 0.0;
      }
      F.fS = f;
      F.cS = (F.cS - 1.0) * f + 1.0;
    }
  }
  copy3(q.d, d);

  // The neighbours along the front.
  neighbours_rec nb;
  // Reset before the scan, because the scan is what raises it.
  F.fold_checks = 0;
  scan_neighbours(q, nb);
  if (abandon_at(nb.edge_A, F.A) || abandon_at(nb.edge_B, F.B)) {
    F.abandon = 1;
    return nullptr;
  }

  // Candidates.
  vmesh_front_candidate fixed[VMESH_NEIGHBOUR_NODE];
  work_array<vmesh_front_candidate> cand(fixed, VMESH_NEIGHBOUR_NODE, heap_candidates, 3681, P);
  double size_P = 0.0;
  collect_candidates(q, nb, cand, &size_P);
  // No record is pushed after this point, so the count and the pointer hold until the storage is
  // released.
  const int count = cand.count;
  vmesh_front_candidate* c = cand.data;
  // Releases the candidates on the way out, so neither c nor any record may be read after this
  // call.
  auto finish = [&](vmesh_node_rec* X) {
    cand.release();
    if (F.quad != 0 && X != nullptr && (X == nb.node_A || X == nb.node_B) && behind_edge(X, d)) {
      F.abandon = 1;
      return static_cast<vmesh_node_rec*>(nullptr);
    }
    return X;
  };

  // Choice.
  const double cS_ideal = F.cS;
  vmesh_node_rec* chosen = choose(q, nb, c, count, size_P);
  vmesh_front_candidate* rA = record_of(c, count, nb.node_A);
  vmesh_front_candidate* rB = record_of(c, count, nb.node_B);
  if (chosen == nullptr) {
    // A boundary search has to end on an existing node; without one it stops with an error and
    // does not fall back on the ideal point.
    if (boundary) {
      enter_error(P, 0.55 * size_P);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3603 + kind_offset(), kSearch, "%d", vmesh_current.id);
    }
    chosen = vmesh_search_greater_neighbourhood(nb.edge_A, nb.edge_B, nb.node_A, nb.node_B, P, nP, Pu, Pv, uv, e, d,
                                                q.m, c, rA, rB, nb.best_A, nb.best_B, size_P, count, failed);
    // The fallback may have changed the value, and the choice below compares against the ideal
    // point's angle.
    if (chosen == nullptr) F.cS = cS_ideal;
  }
  if (chosen != nullptr && (chosen == nb.node_A || chosen == nb.node_B)) return finish(chosen);

  // The new side from A must not cross the front.
  std::vector<crossing_edge_rec> edges;
  collect_edges(c, count, chosen, edges, P);
  if (chosen == nullptr)
    for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
      const vmesh_edge_rec* g = it->edge;
      double M[3], t[3];
      for (int j = 0; j < 3; ++j) M[j] = 0.5 * (g->node[0]->point[j] + g->node[1]->point[j]);
      sub(g->node[1]->point, g->node[0]->point, t);
      const double l2 = dot(t, t), pm = dist2(P, M);
      // Looks for a front edge too close to the ideal point. For an edge of length 2, the point
      // must lie within 1 of the mid-point and then within 0.577 of the mid-point or of the edge's
      // line.
      if (!(pm <= l2 / 4.0)) continue;
      if (!(pm <= l2 / 12.0 || vmesh_get_point_line_square_distance(P, g->node[0]->point, t, l2) <= l2 / 12.0))
        continue;
      if (it->record->h < 1.0) {
        take(it->record);
        chosen = vmesh_pick_best_candidate(it->record->node, c, count, 0);
        if (chosen == nb.node_A || chosen == nb.node_B) return finish(chosen);
      }
      // The first edge that is close enough decides, even if its candidate was unusable.
      break;
    }
  // A round either returns or replaces the chosen node by one belonging to the blocking edge and
  // tests the side again.
  for (;;) {
    const double* C = chosen != nullptr ? chosen->point : P;
    if ((chosen != nullptr && unmarked_coinciding(chosen)) || F.abandon != 0) {
      F.abandon = 1;
      return finish(nullptr);
    }
    const crossing_rec x = find_crossing(edges, chosen, C, q.m);
    if (x.edge == nullptr) return finish(chosen);
    if (x.slot < 0) {
      // The quad front seeks a corner across its quad's diagonal, which may meet the
      // closed side of the front: that quad cannot be made, and the search gives up.
      if (F.quad == 0) unexpected(kSearch);
      F.abandon = 1;
      return finish(nullptr);
    }
    if ((curve_edge(x.edge) && unmarked_coinciding(static_cast<vmesh_curve_rec*>(x.edge->entity)))) {
      F.abandon = 1;
      return finish(nullptr);
    }
    if (F.cycle != 0 || x.edge->id < 1) {
      // A cosine of 2.0 lies above any real one, so the node whose side was blocked is not picked
      // again in a later round.
      if (vmesh_front_candidate* r = record_of(c, count, chosen)) r->h = 2.0, r->dA = r->dB = 0.0;
      take(x.record);
      chosen = vmesh_pick_best_candidate(x.record->node, c, count, 0);
      continue;
    }
    // A blocking edge is advanced first.
    cand.release();
    // The candidate storage has to be released by now: the nested search uses the same heap
    // pointer and would otherwise resize this search's records. The edge counts are noted to
    // detect changes at A and B.
    const int edges_A = F.A->num_edges, edges_B = F.B->num_edges;
    // Null without the abandon flag tells the caller that the current edge was dealt with by the
    // nested step.
    if (!advance_blocking_edge(x.edge, x.slot)) return nullptr;
    // The quad front's step is run anew on a front changed at the edge's ends: the
    // advance may have taken the area the search looked into (a triangle on A, say), and
    // a search run again there finds nothing.
    if (F.quad != 0 && (F.A->num_edges != edges_A || F.B->num_edges != edges_B)) {
      quad_search_front_changed = true;
      return nullptr;
    }
    // The whole search is repeated for the same ideal point, because the advance has changed the
    // front and the collected candidates and edges are out of date.
    vmesh_node_rec* again = vmesh_search_surface_point_neighbourhood(uv, P, nP, Pu, Pv, P0, e, d, boundary, failed);
    // The search run anew may itself have changed the quad front at the edge's ends: the
    // quad step is then run anew, nothing failed.
    if (again == nullptr && F.abandon == 0 && !quad_search_front_changed) {
      enter_error(P, 0.55 * F.N);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3610 + kind_offset(), kSearch, "%d", vmesh_current.id);
    }
    return again;
  }
}

vmesh_front_segment_rec* vmesh_find_crossed_segment(vmesh_node_rec* node, vmesh_node_rec* other, const double point[3],
                                                    vmesh_front_segment_rec* segments, int count) {
  double r[3];
  sub(node->point, point, r);
  const double l = norm(r);
  if (l <= 0.0) return nullptr;
  for (int j = 0; j < 3; ++j) r[j] /= l;
  const double tol = 4.0 * vmesh_model.eps2;
  // Goes from the last segment to the first and returns the first crossing met, which need not be
  // the one nearest to the point.
  for (int i = count - 1; i >= 0; --i) {
    vmesh_front_segment_rec& s = segments[i];
    if (s.flag == 0 || s.edge == nullptr) continue;
    const vmesh_edge_rec* e = s.edge;
    // Segments that share an end with either given node touch the line there and do not count.
    if (e->node[0] == node || e->node[1] == node || e->node[0] == other || e->node[1] == other) continue;
    double g[3];
    sub(e->node[1]->point, e->node[0]->point, g);
    const double lg = norm(g);
    if (lg <= 0.0) continue;
    const double gh[3] = {g[0] / lg, g[1] / lg, g[2] / lg};
    const double plane = vmesh_get_point_plane_square_distance(e->node[0]->point, point, r, gh);
    if (plane > tol) continue;
    double X1[3], X2[3], p, t;
    if (vmesh_get_line_line_closest_points(point, e->node[0]->point, r, gh, l, lg, X1, X2, &p, &t) == 0) continue;
    if (!(p > 0.0 && p < 1.0 && t > 0.0 && t < 1.0)) continue;
    // The tolerance tightens towards the middle of both lines: with p and t at 0.5, w is 0.5 and a
    // quarter of tol is allowed; at 0.9 it is 0.81 of it.
    const double w = std::max({p, 1.0 - p, t, 1.0 - t});
    if (plane <= tol * w * w) return &s;
  }
  return nullptr;
}

// Frees candidates left by a search that an error ended before its release. Calling it twice is
// harmless, since the pointer is cleared and free accepts null.
void vmesh_clean_up_face_discretization() {
  std::free(heap_candidates);
  heap_candidates = nullptr;
}
