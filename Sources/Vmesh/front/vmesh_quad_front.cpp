// The quadrilateral advancing front of a surface, patch or shell: each front edge is
// closed by a quad whose side nodes are the neighbours at close corners, or at the ideal
// points the front nodes that the neighbourhood search finds there or new nodes, a
// reflex quad split into two triangles, its too long top side split. The third node,
// sought first, decides whether a quad fits and on which side it goes; the fourth is
// sought on the diagonal of the quad half made for it, so that the steps nested in that
// search find the quad's area taken. Where no quad fits, the triangle on the third node
// closes the edge when sound; where that or the quad would not be sound, the triangular
// step closes it instead, its node shifted when it closed a corner through a spike of
// the front. An edge leaving a
// 270-degree corner waits until the quad on the edge arriving there is made; a spike
// beside the quad is merged into the element beyond it.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_improve.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_front_private.h"

using namespace vmesh_front_detail;

namespace {

const char* const kStep = "vmesh_generate_quad";

vmesh_surface_front_rec& F = vmesh_front;

vmesh_edge_rec* listed_edge(void* item) { return *static_cast<vmesh_edge_rec**>(item); }

// The open sides of an edge, a postponement left out.
int open_count(const vmesh_edge_rec* e) {
  return e->open_sides >= VMESH_POSTPONED ? e->open_sides - VMESH_POSTPONED : e->open_sides;
}
// An element was put on the edge: a postponement is over.
void settle(vmesh_edge_rec* e) {
  if (e != nullptr && e->open_sides > VMESH_POSTPONED - 1) e->open_sides -= VMESH_POSTPONED;
}

// Edges postponed behind a 270-degree corner, with the side index they wait on.
struct postponed_rec {
  vmesh_edge_rec* edge;
  int side;
};
std::vector<postponed_rec> postponed;

// One end of the current edge: its node, normal, in-plane left normal and tangent
// direction along the edge towards the other end, the best neighbour and its measure.
struct end_rec {
  vmesh_node_rec* node = nullptr;
  double n[3] = {}, left[3] = {}, t[3] = {};
  vmesh_edge_rec* edge = nullptr;  // the front edge to the neighbour
  vmesh_node_rec* neighbour = nullptr;
  double measure = -3.0;
  bool close = false;
  double h = 0.0;
};

// Between 135 degrees and a full turn: the quad's node there goes on the bisector.
bool bisect_corner(const end_rec& x) { return !x.close && x.measure > -1.9999999; }

void set_end(end_rec& x, vmesh_node_rec* node, const double* n, double sign) {
  x.node = node;
  copy3(x.n, vmesh_current.planar == 1 ? vmesh_current.normal : n);
  cross(x.n, F.e, x.left);
  unit(x.left);
  const double k = dot(F.e, x.n);
  for (int j = 0; j < 3; ++j) x.t[j] = sign * (F.e[j] - k * x.n[j]);
  unit(x.t);
}

// On a curve or vertex marked as coinciding with the current edge's or its nodes' own.
bool marked(const vmesh_node_rec* n) {
  if (n->type == VMESH_VERTEX)
    return vmesh_get_vertex_coinciding_mark(static_cast<const vmesh_vertex_rec*>(n->entity)) != 0;
  if (n->type == VMESH_CURVE) return vmesh_get_curve_coinciding_mark(static_cast<const vmesh_curve_rec*>(n->entity)) != 0;
  return false;
}
bool marked(const vmesh_edge_rec* e) {
  return e->type == VMESH_CURVE && vmesh_get_curve_coinciding_mark(static_cast<const vmesh_curve_rec*>(e->entity)) != 0;
}

// A singular neighbour (on a collapsed side of the parameter square) takes its normal a
// little way towards the end's parameters; false when that normal turns away from the
// end's by more than 120 degrees, the neighbour then lying on another sheet of the surface.
bool faces_the_end(const vmesh_node_rec* P, const end_rec& x) {
  const vmesh_surface_rec* sf = vmesh_current.surface;
  const vmesh_position_rec *r = P->position, *o = x.node->position;
  if (vmesh_current.planar == 1 || sf == nullptr || r == nullptr || r->flag != 1 || o == nullptr) return true;
  const double u = r->u + 0.05 * (o->u - r->u), v = r->v + 0.05 * (o->v - r->v);
  double Tu[3], Tv[3], n[3];
  if (!(vmesh_get_surface_u_tangent(sf, u, v, Tu) > 0.0) || !(vmesh_get_surface_v_tangent(sf, u, v, Tv) > 0.0))
    return true;
  unit(Tu), unit(Tv);
  cross(Tu, Tv, n);
  if (dot(n, n) < 1e-20) return true;
  unit(n);
  return dot(n, x.n) >= -0.5;
}

// The front neighbour of the end with the smallest turn into the open side; the other
// side of a coinciding curve is no neighbour.
void scan(end_rec& x, bool at_A) {
  for (vmesh_record_list_rec* l = x.node->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e == F.edge || e->id <= 0 || e->open_sides <= 0 || vmesh_edge_sides(e) == nullptr) continue;
    const int slot = at_A ? open_slot_at_A(e, x.node) : open_slot_at_B(e, x.node);
    if (!interior(e) && vmesh_edge_sides(e)->elem[slot] != nullptr) continue;
    if (interior(e) && vmesh_edge_sides(e)->elem[0] != nullptr) continue;
    vmesh_node_rec* P = far_node(e, x.node);
    if (F.coinciding != 0 && (marked(e) || marked(P))) continue;
    if (!faces_the_end(P, x)) continue;
    double w[3];
    sub(P->point, x.node->point, w);
    if (vmesh_current.planar != 1) {
      const double k = dot(w, x.n);
      for (int j = 0; j < 3; ++j) w[j] -= k * x.n[j];
    }
    const double c = cosine(w, x.t);
    const double m = dot(w, x.left) > 0.0 ? c : -c - 2.0;
    if (m > x.measure) x.measure = m, x.neighbour = P, x.edge = e;
    // A front count of 2 leaves one front edge at the node besides the current one.
    if (vmesh_get_front_count(x.node) == 2) break;
  }
  const double m = x.measure;
  x.close = m > -1.0 && m >= -0.7071068;
  if (x.close)
    x.h = m;
  else if (m > -1.0)
    x.h = std::sqrt((m + 1.0) / 2.0);
  else if (m > -1.9999999)
    x.h = -std::sqrt(-0.5 - 0.5 * m);
  else
    x.h = 0.0;
}

// A node to come: an existing one or the data of a new one.
struct corner_rec {
  vmesh_node_rec* node = nullptr;
  double uv[2] = {}, P[3] = {}, Pu[3] = {}, Pv[3] = {}, n[3] = {};
  int failed = 0, border = 0;
  const double* point() const { return node != nullptr ? node->point : P; }
  double u() const { return node != nullptr ? node->position->u : uv[0]; }
  double v() const { return node != nullptr ? node->position->v : uv[1]; }
};

// The ideal point from the end: along the bisector at a bisect corner, else along the
// left normal, stretched by the inverse half-angle sine.
void ideal_corner(const end_rec& x, double size, corner_rec& c) {
  double d[3];
  copy3(d, x.left);
  double factor = 1.0;
  const bool bisect = !x.close && x.measure > -1.9999999 && x.neighbour != nullptr;
  if (bisect) {
    double b[3];
    sub(x.node->point, x.neighbour->point, b);
    unit(b);
    for (int j = 0; j < 3; ++j) b[j] += x.t[j];
    cross(x.n, b, d);
    unit(d);
    if (dot(d, x.left) < 0.0)
      for (double& y : d) y = -y;
    const double s = std::sqrt(std::max(0.0, 1.0 - x.h * x.h));
    // The step follows the mean size of the corner's three nodes, not the end's alone.
    const double stretch = (x.neighbour->size + F.sA + F.sB) / 3.0 / size;
    factor = stretch / std::max(s, 0.7071068);
  }
  const vmesh_position_rec* r = x.node->position;
  c.uv[0] = r->u, c.uv[1] = r->v;
  copy3(c.P, x.node->point);
  copy3(c.Pu, r->du), copy3(c.Pv, r->dv), copy3(c.n, x.n);
  vmesh_generate_ideal_point(F.e, x.node->point, d, x.n, c.uv, c.n, c.Pu, c.Pv, c.P, F.edge, size, factor, &c.failed,
                             &c.border);
}

// ---- checks in the parameter square ----

double orient(double au, double av, double bu, double bv, double cu, double cv) {
  return (bu - au) * (cv - av) - (cu - au) * (bv - av);
}

bool segments_cross(const double* a, const double* b, const double* c, const double* d) {
  const double d1 = orient(c[0], c[1], d[0], d[1], a[0], a[1]), d2 = orient(c[0], c[1], d[0], d[1], b[0], b[1]);
  const double d3 = orient(a[0], a[1], b[0], b[1], c[0], c[1]), d4 = orient(a[0], a[1], b[0], b[1], d[0], d[1]);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// The open edges of the front: those of the entity and those of its boundary.
std::vector<vmesh_edge_rec*> front_edges() {
  std::vector<vmesh_edge_rec*> out;
  auto take = [&](vmesh_pool_rec* listing) {
    for (int k = 1; listing != nullptr && k <= listing->count; ++k) {
      auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(listing, k));
      if (e->id > 0 && e->open_sides > 0) out.push_back(e);
    }
  };
  take(vmesh_current.edges);
  for (vmesh_node_rec* X : {F.A, F.B})
    for (vmesh_record_list_rec* l = X->edges; l != nullptr; l = l->next) {
      auto* e = static_cast<vmesh_edge_rec*>(l->item);
      if (!interior(e) && e->open_sides > 0) out.push_back(e);
    }
  return out;
}

std::vector<vmesh_edge_rec*> boundary_front;  // open curve edges of the entity, gathered once

// No node lies inside the polygon A, B, ... (k corners in the parameters, those beyond A
// and B given) or on its sides, a new corner keeps its distance from every node made so
// far and from the boundary, and no open edge crosses its sides other than A-B.
bool polygon_clear(const double (*q)[2], int k, std::initializer_list<const corner_rec*> corners, double size) {
  const vmesh_node_rec* mine[4] = {F.A, F.B, corners.begin()[0]->node,
                                   k == 4 ? corners.begin()[1]->node : nullptr};
  auto rejects = [&](const vmesh_node_rec* n) {
    if (n->id == 0 || n->position == nullptr || std::find(mine, mine + k, n) != mine + k) return false;
    for (const corner_rec* c : corners)
      if (c->node == nullptr && dist2(n->point, c->P) < 0.36 * size * size) return true;
    const double p[2] = {n->position->u, n->position->v};
    // A node within 1 % of a side's length outside it counts as on it.
    for (int i = 0; i < k; ++i) {
      const double* a = q[i];
      const double* b = q[(i + 1) % k];
      const double l2 = (b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]);
      if (!(orient(a[0], a[1], b[0], b[1], p[0], p[1]) > -0.01 * l2)) return false;
    }
    return true;
  };
  for (int i = 1; vmesh_current.nodes != nullptr && i <= vmesh_current.nodes->count; ++i)
    if (rejects(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, i)))) return false;
  for (vmesh_edge_rec* e : boundary_front)
    for (vmesh_node_rec* n : e->node)
      if (rejects(n)) return false;
  std::vector<vmesh_edge_rec*> edges = front_edges();
  edges.insert(edges.end(), boundary_front.begin(), boundary_front.end());
  for (vmesh_edge_rec* e : edges) {
    if (e == F.edge || e->open_sides <= 0) continue;
    const double a[2] = {e->node[0]->position->u, e->node[0]->position->v};
    const double b[2] = {e->node[1]->position->u, e->node[1]->position->v};
    for (int i = 1; i < k; ++i)
      if (segments_cross(q[i], q[(i + 1) % k], a, b)) return false;
  }
  return true;
}

// A sound quad A, B, C, D: convex in the parameters with corners between about 35 and
// 145 degrees and of quality 0.2 at least, no node inside it or on its sides, none too near a new node, no front
// edge crossing its new sides.
bool sound_quad(const corner_rec& C, const corner_rec& D, double size) {
  const double q[4][2] = {{F.A->position->u, F.A->position->v}, {F.B->position->u, F.B->position->v},
                          {C.u(), C.v()}, {D.u(), D.v()}};
  for (int k = 0; k < 4; ++k) {
    const double* a = q[k];
    const double* b = q[(k + 1) % 4];
    const double* c = q[(k + 2) % 4];
    if (!(orient(a[0], a[1], b[0], b[1], c[0], c[1]) > 0.0)) return false;
  }
  const double* X[4] = {F.a, F.b, C.point(), D.point()};
  for (int k = 0; k < 4; ++k) {
    const double c = corner_cosine(X[(k + 3) % 4], X[k], X[(k + 1) % 4]);
    if (c > 0.82 || c < -0.82) return false;
  }
  // A quad of poor shape is left to two triangles.
  vmesh_node_rec temporary[2] = {};
  temporary[0].point = const_cast<double*>(C.P), temporary[1].point = const_cast<double*>(D.P);
  vmesh_quad_rec trial{};
  trial.id = -1;
  trial.node[0] = F.A, trial.node[1] = F.B;
  trial.node[2] = C.node != nullptr ? C.node : &temporary[0];
  trial.node[3] = D.node != nullptr ? D.node : &temporary[1];
  if (vmesh_get_quad_quality(&trial) < 0.2) return false;
  return polygon_clear(q, 4, {&C, &D}, size);
}

// A sound triangle A, B, T: turning left in the parameters, no node inside it or on its
// sides, none too near a new T, no front edge crossing its new sides.
bool sound_triangle(const corner_rec& T, double size) {
  const double q[3][2] = {{F.A->position->u, F.A->position->v}, {F.B->position->u, F.B->position->v}, {T.u(), T.v()}};
  if (!(orient(q[0][0], q[0][1], q[1][0], q[1][1], q[2][0], q[2][1]) > 0.0)) return false;
  return polygon_clear(q, 3, {&T}, size);
}

// ---- building the quad ----

vmesh_node_rec* make_node(corner_rec& c) {
  if (c.node != nullptr) return c.node;
  c.node = vmesh_create_node(c.P, c.uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
  vmesh_position_rec* r = vmesh_new_position(c.node);
  r->u = c.uv[0], r->v = c.uv[1];
  copy3(r->du, c.Pu), copy3(r->dv, c.Pv), copy3(r->n, c.n);
  r->flag = c.failed;
  return c.node;
}

// The diagonals of the quads half made by the steps under way, linked into their nodes'
// edge lists; never sides of an element.
std::vector<const vmesh_edge_rec*> linked_diagonals;

bool temporary(const vmesh_edge_rec* e) {
  return std::find(linked_diagonals.begin(), linked_diagonals.end(), e) != linked_diagonals.end();
}

// The open edge between the nodes, a half-made quad's diagonal left out.
vmesh_edge_rec* open_edge(vmesh_node_rec* from, vmesh_node_rec* to) {
  vmesh_edge_rec* e = vmesh_find_edge(from, to);
  while (e != nullptr && (e->open_sides <= 0 || temporary(e))) e = vmesh_find_next_edge(from, to, e);
  return e;
}

// The slot an element takes on the existing edge whose side from..to it lies on.
int side_slot(const vmesh_edge_rec* e, const vmesh_node_rec* from) {
  return interior(e) ? 0 : (e->node[0] == from ? 1 : 0);
}

// The element goes on the side from..to, which has it on its right: an open edge between
// the nodes is closed, a missing one made with the element in slot 1.
vmesh_edge_rec* close_side(vmesh_node_rec* from, vmesh_node_rec* to, void* element) {
  vmesh_edge_rec* e = open_edge(from, to);
  if (e != nullptr) {
    --e->open_sides;
    settle(e);
    vmesh_edge_sides(e)->elem[side_slot(e, from)] = element;
  } else {
    e = vmesh_create_edge(from, to, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
    vmesh_new_side_pair(e)->elem[1] = element;
    e->open_sides = 1;
  }
  return e;
}

vmesh_edge_rec* put_side(vmesh_node_rec* from, vmesh_node_rec* to, vmesh_quad_rec* quad) {
  vmesh_edge_rec* e = close_side(from, to, quad);
  vmesh_add_item_to_head(vmesh_edge_quad_list(e), quad);
  return e;
}

void recount(vmesh_node_rec* n) {
  int count = 0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e->id != 0 && e->open_sides > 0 && !temporary(e)) count += open_count(e);
  }
  n->front_count = count;
}

// The quad half made while its fourth node is sought (mode 1: node 3 next to B, mode 2:
// next to A): a placeholder (id 0) holds the current edge's slot and that of the real side
// between node 3 and its end, and the diagonal from the other end to node 3 (id -1) is
// linked into both nodes' lists, open on the side of the fourth node, so that the steps
// and searches nested in that search see the quad's area as taken. The records are the
// step's own: a nested step has its own; the diagonal lies with the pools' records, as the
// nodes' edge lists need.
struct half_quad_rec {
  vmesh_quad_rec placeholder{};
  vmesh_step_record<vmesh_edge_rec> diagonal_record;
  vmesh_edge_rec& diagonal = *diagonal_record.rec;
  vmesh_edge_extra_rec diagonal_extra{};
  vmesh_side_pair_rec diagonal_sides{};
  vmesh_edge_rec* edge = nullptr;  // the current edge
  int slot = 0, mode = 0;
  vmesh_edge_rec* side = nullptr;  // node 3 to its end
  int side_at = 0;
  bool side_made = false, linked = false;

  half_quad_rec() = default;
  half_quad_rec(const half_quad_rec&) = delete;
  half_quad_rec& operator=(const half_quad_rec&) = delete;
  ~half_quad_rec() { unlink(); }

  void build(int quad_mode, vmesh_node_rec* node3) {
    edge = F.edge, slot = F.side, mode = quad_mode;
    placeholder.id = 0, placeholder.type = vmesh_current.type, placeholder.entity = vmesh_current.entity;
    vmesh_edge_sides(edge)->elem[slot] = &placeholder;
    --edge->open_sides;
    hold_side(node3);
    diagonal.id = -1, diagonal.type = vmesh_current.type, diagonal.entity = vmesh_current.entity;
    diagonal.node[0] = mode == 1 ? F.A : node3;
    diagonal.node[1] = mode == 1 ? node3 : F.B;
    diagonal.extra = &diagonal_extra;
    diagonal_extra.sides = &diagonal_sides;
    diagonal_sides.elem[1] = &placeholder;
    diagonal.open_sides = 1;
    for (vmesh_node_rec* n : diagonal.node) {
      vmesh_add_item_to_head(&n->edges, &diagonal);
      ++n->num_edges;
    }
    linked_diagonals.push_back(&diagonal);
    linked = true;
    for (vmesh_node_rec* n : {F.A, F.B, node3}) recount(n);
  }

  void unlink() {
    if (!linked) return;
    linked = false;
    // An aborted run's clean-up has let the diagonals and the mesh go already.
    const auto at = std::find(linked_diagonals.begin(), linked_diagonals.end(), &diagonal);
    if (at == linked_diagonals.end()) return;
    linked_diagonals.erase(at);
    for (vmesh_node_rec* n : diagonal.node) {
      vmesh_detach_item_list(&n->edges, &diagonal);
      --n->num_edges;
    }
  }

  // The fourth node's side of the diagonal was filled by a nested step.
  bool diagonal_filled() const { return diagonal_sides.elem[0] != nullptr; }

  // The element made takes the placeholder's slots and the diagonal is unlinked.
  void replace(void* element, bool is_quad) {
    unlink();
    for (auto [e, at] : {std::pair{edge, slot}, std::pair{side, side_at}}) {
      if (vmesh_edge_sides(e)->elem[at] != &placeholder) unexpected(kStep);
      vmesh_edge_sides(e)->elem[at] = element;
      settle(e);
      vmesh_link_edge_element(e, is_quad, element);
    }
  }

  // The side opens again as it was (a side made for the quad goes), the current edge's
  // slot kept by the placeholder; false when a nested step has used a made side.
  bool release_side() {
    unlink();
    vmesh_node_rec* const ends[2] = {side->node[0], side->node[1]};
    if (side_made) {
      if (side->open_sides != 1 || vmesh_edge_sides(side)->elem[0] != nullptr) return false;
      vmesh_delete_edge(side);
    } else {
      vmesh_edge_sides(side)->elem[side_at] = nullptr;
      ++side->open_sides;
    }
    // A deleted side's open end no longer counts at node 3 either.
    for (vmesh_node_rec* n : ends) recount(n);
    side = nullptr;
    return true;
  }

  // The quad is given up before anything is made of it: the current edge opens again, and
  // a node 3 made for it and left without edges goes. False when a nested step has used
  // a made side.
  bool undo(vmesh_node_rec* node3, bool node3_made) {
    if (!release_side()) return false;
    vmesh_edge_sides(edge)->elem[slot] = nullptr;
    ++edge->open_sides;
    for (vmesh_node_rec* n : edge->node) recount(n);
    if (node3_made && node3->num_edges == 0) {
      if (node3->octant != nullptr) vmesh_remove_node_from_octant(node3);
      node3->id = 0;
      node3->front_count = 0;
    }
    return true;
  }

  // The side of node 3 takes the placeholder (again after an elimination that did not
  // apply).
  void hold_side(vmesh_node_rec* node3) {
    vmesh_node_rec* from = mode == 1 ? node3 : F.A;
    vmesh_node_rec* to = mode == 1 ? F.B : node3;
    side = open_edge(from, to);
    side_made = side == nullptr;
    if (side_made) {
      side = vmesh_create_edge(from, to, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
      vmesh_new_side_pair(side);
      side->open_sides = 1;
      side_at = 1;
    } else {
      --side->open_sides;
      side_at = side_slot(side, from);
    }
    vmesh_edge_sides(side)->elem[side_at] = &placeholder;
    for (vmesh_node_rec* n : side->node) recount(n);
  }
};

// The triangle node 1, node 2, node 3 closes the edge, on the quad half made for it or
// directly; its id is negated.
vmesh_face_rec* close_front_triangle(vmesh_node_rec* node3, half_quad_rec* half) {
  vmesh_face_rec* f = vmesh_create_face(F.A, F.B, node3, vmesh_current.type, vmesh_current.entity,
                                        vmesh_current.faces, nullptr);
  f->id = -f->id;
  auto put = [&](vmesh_node_rec* from, vmesh_node_rec* to) {
    vmesh_link_edge_face(close_side(from, to, f), f);
  };
  if (half != nullptr) {
    half->replace(f, false);
    if (half->mode == 1)
      put(F.A, node3);
    else
      put(node3, F.B);
  } else {
    vmesh_edge_sides(F.edge)->elem[F.side] = f;
    --F.edge->open_sides;
    settle(F.edge);
    vmesh_link_edge_face(F.edge, f);
    put(F.A, node3);
    put(node3, F.B);
  }
  for (vmesh_node_rec* n : {F.A, F.B, node3}) recount(n);
  return f;
}

// The triangular step closes the edge; its face gets the negative id of this front's
// triangles.
void close_with_triangle(void* item) {
  const int before = vmesh_current.faces != nullptr ? vmesh_current.faces->count : 0;
  const int side = F.side;
  F.no_swap = 1;
  auto* advance = F.advance;
  const int32_t quad = F.quad;
  F.advance = nullptr, F.quad = 0;
  vmesh_generate_face(item, nullptr);
  F.advance = advance, F.quad = quad;
  F.no_swap = 0;
  F.side = side;
  for (int k = before + 1; vmesh_current.faces != nullptr && k <= vmesh_current.faces->count; ++k) {
    auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, k));
    if (f->id > 0) f->id = -f->id;
    for (int i = 0; i < 3; ++i) settle(vmesh_find_edge(f->node[i], f->node[(i + 1) % 3]));
  }
}

// The edge between a node of the current edge and an existing node that closes the quad
// beside it: past closed edges of other entities between boundary nodes, it must be on
// the front when it exists.
vmesh_edge_rec* front_side_edge(vmesh_node_rec* S, vmesh_node_rec* X) {
  vmesh_edge_rec* e = vmesh_find_edge(S, X);
  auto passed = [&] { return temporary(e) || (!interior(X) && e->open_sides == 0 && !interior(e)); };
  while (e != nullptr && passed()) e = vmesh_find_next_edge(S, X, e);
  return e;
}

void check_front_side(vmesh_node_rec* S, vmesh_node_rec* X) {
  vmesh_edge_rec* e = front_side_edge(S, X);
  if (e == nullptr || e->open_sides != 0) return;
  double M[3];
  for (int j = 0; j < 3; ++j) M[j] = 0.5 * (e->node[0]->point[j] + e->node[1]->point[j]);
  enter_error(M, 0.55 * std::sqrt(dist2(e->node[0]->point, e->node[1]->point)), nullptr, nullptr, e);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3665 + kind_offset(), kStep, "%d", vmesh_current.id);
}

// A node of the quad whose normal opposes that of an end of the edge it stands on: the
// sizes are too coarse for the surface's curvature there, and the run ends.
void check_node_normal(const corner_rec& c, const double* n1, const double* n2, double size) {
  const double* n = c.node != nullptr ? c.node->position->n : c.n;
  const int singular = c.node != nullptr ? c.node->position->flag : c.failed;
  if (vmesh_current.planar == 1 || singular == 1 || (dot(n, n1) > -0.5 && dot(n, n2) > -0.5)) return;
  const double* X = c.point();
  enter_error(X, 0.55 * size);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3651 + kind_offset(), kStep, "%d %e %e %e", vmesh_current.id, X[0], X[1], X[2]);
}

// The normal for a singular end of the current edge: the surface's at the parameter
// midpoint of the edge, moved off a border of the parameter square it lies on.
double singular_n[3];

void singular_normal(const vmesh_position_rec* rA, const vmesh_position_rec* rB, double n[3]) {
  const vmesh_surface_rec* sf = vmesh_current.surface;
  if (sf == nullptr) {
    copy3(n, vmesh_current.normal);
    return;
  }
  double u = 0.5 * (rA->u + rB->u), v = 0.5 * (rA->v + rB->v);
  const double du = std::fabs(rB->u - rA->u), dv = std::fabs(rB->v - rA->v);
  if (u == 0.0) u += 0.05 * dv;
  if (u == 1.0) u -= 0.05 * dv;
  if (v == 0.0) v += 0.05 * du;
  if (v == 1.0) v -= 0.05 * du;
  double Tu[3], Tv[3];
  if (vmesh_get_surface_u_tangent(sf, u, v, Tu) > 0.0 && vmesh_get_surface_v_tangent(sf, u, v, Tv) > 0.0) {
    if (vmesh_current.planar == 1) {
      copy3(n, vmesh_current.normal);
      return;
    }
    unit(Tu), unit(Tv);
    cross(Tu, Tv, n);
    if (dot(n, n) >= 1e-20) {
      unit(n);
      return;
    }
  }
  double X[3];
  for (int j = 0; j < 3; ++j) X[j] = 0.5 * (F.a[j] + F.b[j]);
  enter_error(X, 0.55 * F.L, F.A, F.B, F.edge);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3636, kStep, "%d %f %f", sf->id, vmesh_map_surface_u(sf, u),
              vmesh_map_surface_v(sf, v));
}

// The size the closeness checks of this front measure the edge's own pair and a node on
// the edge against: the mean of the end sizes (the triangular front's harmonic mean is
// smaller where the sizes differ).
double closeness_size() { return 0.5 * (F.sA + F.sB); }

// The closeness checks of a node of the quad against the current edge.
void check_closeness(vmesh_node_rec* X) {
  F.dSA = std::sqrt(dist2(X->point, F.a)), F.dSB = std::sqrt(dist2(X->point, F.b));
  check_front_node_closeness(X);
}

// A new quad that came out reflex is split into two triangles along the diagonal through
// its reflex corner, or when slightly reflex and of poor boundary quality, unless a
// triangle of that split would be worse still. True when it was split.
bool control_convexity(vmesh_quad_rec* quad) {
  vmesh_node_rec* worst = nullptr;
  double measure = 0.0;
  if (vmesh_check_quad_convexity(quad, &worst, &measure) == 1 || worst == nullptr) return false;
  if (measure < 1.0) {
    const double q = vmesh_get_convex_quad_face_boundary_quality(quad, nullptr);
    if (q >= 0.2) return false;
    vmesh_node_rec* W1 = vmesh_get_elem_node_after(quad->node, 4, worst, 1);
    vmesh_node_rec* W2 = vmesh_get_elem_node_after(quad->node, 4, worst, 2);
    vmesh_node_rec* W3 = vmesh_get_elem_node_after(quad->node, 4, worst, 3);
    const double t1 = vmesh_get_node_tria_quality(worst, W1, W2, 0), t2 = vmesh_get_node_tria_quality(worst, W2, W3, 0);
    if (t1 * t1 < q || t2 * t2 < q) return false;
    bool any_interior = false;
    for (const vmesh_node_rec* n : quad->node) any_interior = any_interior || interior(n);
    const double shape = vmesh_get_quad_map_shape(quad, nullptr, nullptr, nullptr);
    if (!any_interior && (t1 < shape || t2 < shape)) return false;
  }
  vmesh_split_quad_to_2faces(quad, worst);
  return true;
}

// Where the third node would be sought first: 1 at node 1 (A), 2 at node 2 (B).
int choose_side(const end_rec& A, const end_rec& B) {
  const double ratio = (A.h + 1.0) / (B.h + 1.0);
  int side = A.h < B.h ? 2 : 1;
  if (side == 2 && (A.close || A.close == B.close) && ratio > 0.9) side = 1;
  const double q = F.sA / F.sB;
  if (!A.close && !B.close && ratio > 0.9 && (q >= 1.1 || q <= 0.9090909090909091)) side = q >= 1.0 ? 2 : 1;
  return side;
}

// ---- existing front nodes at the ideal corners ----

// A front edge that blocks a corner search is advanced by a quad step of its own, which
// does not postpone.
void advance_by_quad(void* item, void* data) {
  const int32_t permit = vmesh_quad_front.recursion;
  vmesh_quad_front.recursion = 0;
  vmesh_generate_quad(item, data);
  vmesh_quad_front.recursion = permit;
}

// The front node that closes the triangle on the edge X-Y (open on its left) instead of
// the ideal point of the corner c built from base, or null; abandoned: the search gave up;
// changed: a blocking edge it advanced changed the front at X or Y, and it gave no node.
vmesh_node_rec* search_triangle_node(vmesh_edge_rec* e, vmesh_node_rec* X, vmesh_node_rec* Y, const double* nX,
                                     const double* nY, corner_rec& c, const double* base, bool* abandoned,
                                     bool* changed) {
  const vmesh_surface_front_rec saved = F;
  F.edge = e, F.A = X, F.B = Y;
  if (e != saved.edge) F.side = 0;
  copy3(F.a, X->point), copy3(F.b, Y->point);
  F.nA = nX, F.nB = nY;
  F.sA = X->size, F.sB = Y->size;
  F.N = 2.0 * F.sA * F.sB / (F.sA + F.sB);
  sub(F.b, F.a, F.e);
  F.L = norm(F.e);
  for (double& x : F.e) x /= F.L;
  copy3(F.P0, base);
  if (vmesh_current.planar == 1) {
    copy3(F.n, vmesh_current.normal);
  } else {
    for (int j = 0; j < 3; ++j) F.n[j] = nX[j] + nY[j];
    unit(F.n);
  }
  double d[3], uv[2] = {c.uv[0], c.uv[1]}, P[3], nP[3], Pu[3], Pv[3];
  cross(F.n, F.e, d);
  unit(d);
  copy3(P, c.P), copy3(nP, c.n), copy3(Pu, c.Pu), copy3(Pv, c.Pv);
  F.abandon = 0;
  F.advance = advance_by_quad;
  F.quad = 1;
  vmesh_mark_edge_coinciding(e, 1);
  vmesh_mark_node_coinciding(X, 1);
  vmesh_mark_node_coinciding(Y, 1);
  quad_search_front_changed = false;
  vmesh_node_rec* S = vmesh_search_surface_point_neighbourhood(uv, P, nP, Pu, Pv, base, F.e, d, c.border, c.failed);
  *changed = quad_search_front_changed;
  quad_search_front_changed = false;
  vmesh_mark_edge_coinciding(e, 0);
  vmesh_mark_node_coinciding(X, 0);
  vmesh_mark_node_coinciding(Y, 0);
  *abandoned = S == nullptr && F.abandon != 0;
  F = saved;
  return S;
}

const double* node_normal_of(const vmesh_node_rec* n, const end_rec& A, const end_rec& B) {
  return n == A.node ? A.n : n == B.node ? B.n : n->position->n;
}

// What a corner's search gave: its node kept (found or still to be made at the ideal
// point), the search gave up, it shifted a neighbour to close a corner (the node taken
// all the same), a nested step filled the current edge meanwhile, or one changed the
// front at the searched edge's ends (the step is to be run anew).
enum class seek_result { kept, gave_up, corner_closed, edge_filled, front_changed };

// The corner at B (at_B) or at A, when not a close corner, takes the existing front node
// that the neighbourhood search finds at its ideal point: on the current edge while the
// other corner has no node, else on the quad's diagonal (A to C for D, D to B for C). A
// node joined to the corner's end by a closed edge is left.
seek_result seek_corner(bool at_B, const end_rec& A, const end_rec& B, corner_rec& C, corner_rec& D,
                        vmesh_edge_rec* linked = nullptr, const void* hold = nullptr) {
  corner_rec& X = at_B ? C : D;
  const end_rec& x = at_B ? B : A;
  const corner_rec& other = at_B ? D : C;
  if (x.close || X.failed != 0 || X.node != nullptr) return seek_result::kept;
  vmesh_node_rec* found;
  bool abandoned = false, changed = false;
  vmesh_quad_front.corner[0] = vmesh_quad_front.corner[1] = 0;
  if (other.node == nullptr) {
    // On the current edge the search may not move the neighbour of a close corner.
    vmesh_quad_front.permit[0] = at_B && A.close ? 0 : 1;
    vmesh_quad_front.permit[1] = !at_B && B.close ? 0 : 1;
    found = search_triangle_node(F.edge, F.A, F.B, A.n, B.n, X, x.node->point, &abandoned, &changed);
  } else if (linked != nullptr) {
    vmesh_quad_front.permit[0] = vmesh_quad_front.permit[1] = 1;
    found = search_triangle_node(linked, linked->node[0], linked->node[1], node_normal_of(linked->node[0], A, B),
                                 node_normal_of(linked->node[1], A, B), X, x.node->point, &abandoned, &changed);
  } else {
    vmesh_quad_front.permit[0] = vmesh_quad_front.permit[1] = 1;
    // The quad's diagonal, never kept in the mesh; a search nested in this one has its own.
    vmesh_node_rec* from = at_B ? other.node : F.A;
    vmesh_node_rec* to = at_B ? F.B : other.node;
    vmesh_edge_rec diagonal{};
    vmesh_edge_extra_rec diagonal_extra{};
    vmesh_side_pair_rec diagonal_sides{};
    diagonal.id = -1, diagonal.type = vmesh_current.type, diagonal.entity = vmesh_current.entity;
    diagonal.node[0] = from, diagonal.node[1] = to;
    diagonal.extra = &diagonal_extra;
    diagonal_extra.sides = &diagonal_sides;
    diagonal.open_sides = 1;
    found = search_triangle_node(&diagonal, from, to, node_normal_of(from, A, B), node_normal_of(to, A, B), X,
                                 x.node->point, &abandoned, &changed);
  }
  vmesh_quad_front.permit[0] = vmesh_quad_front.permit[1] = 1;
  void* slot = vmesh_edge_sides(F.edge)->elem[F.side];
  if (F.edge->id == 0 || (slot != nullptr && slot != hold)) return seek_result::edge_filled;
  if (changed) return seek_result::front_changed;
  if (abandoned) return seek_result::gave_up;
  const bool shifted = vmesh_quad_front.corner[0] != 0 || vmesh_quad_front.corner[1] != 0;
  const seek_result kept = shifted ? seek_result::corner_closed : seek_result::kept;
  if (found == nullptr || found == F.A || found == F.B || found == other.node || found->position == nullptr)
    return kept;
  const vmesh_edge_rec* joined = vmesh_find_edge(x.node, found);
  if (joined != nullptr && joined->open_sides == 0) return kept;
  X.node = found;
  return kept;
}

// The end's corner: its neighbour at a close corner, else the ideal point from it.
void end_corner(const end_rec& x, double size, corner_rec& c) {
  c = corner_rec{};
  if (x.close)
    c.node = x.neighbour;
  else
    ideal_corner(x, size, c);
}

// Taken at the octree's border for a point out of the model, as the fronts' ideal points may be.
double octree_size_at(const double* P) {
  vmesh_octant_rec* at = vmesh_mesh.root_octant;
  return vmesh_get_octree_mesh_size(&at, P, 0);
}

double corner_size(const corner_rec& c) { return c.node != nullptr ? c.node->size : octree_size_at(c.P); }

// The cosine between the end's edge direction and the direction to P, in the end's
// tangent plane.
double tangent_cosine(const end_rec& x, const double* P) {
  double w[3];
  sub(P, x.node->point, w);
  if (vmesh_current.planar != 1) {
    const double k = dot(w, x.n);
    for (int j = 0; j < 3; ++j) w[j] -= k * x.n[j];
  }
  return cosine(w, x.t);
}

// The mode of the step with the third node found at the end of the side given.
int quad_mode(const end_rec& A, const end_rec& B, int side, const corner_rec& third) {
  vmesh_quad_mode_rec q;
  q.m[0] = A.measure, q.m[1] = B.measure;
  q.h[0] = A.h, q.h[1] = B.h;
  q.close[0] = A.close, q.close[1] = B.close;
  q.c[0] = tangent_cosine(A, third.point()), q.c[1] = tangent_cosine(B, third.point());
  q.side = side;
  q.node3_new = third.node == nullptr;
  q.node3_interior = third.node == nullptr || interior(third.node);
  q.edge13 = third.node != nullptr && front_side_edge(F.A, third.node) != nullptr;
  q.edge32 = third.node != nullptr && front_side_edge(third.node, F.B) != nullptr;
  q.boundary_edge = !interior(F.edge);
  q.L = F.L;
  q.size3 = corner_size(third);
  return vmesh_decide_quad_mode(q);
}

// The fourth point falls on the third node: S4 the sizes there summed.
bool fourth_on_third(const corner_rec& third, const corner_rec& fourth) {
  const double S4 = octree_size_at(fourth.point()) + corner_size(third);
  return dist2(third.point(), fourth.point()) < S4 * S4 / 256.0;
}

// Every element at the node still turns left in the parameters with the node at uv.
bool keeps_elements(vmesh_node_rec* node, const double uv[2]) {
  auto left = [&](vmesh_node_rec* const* n, int k) {
    for (int i = 0; i < k; ++i) {
      double p[3][2];
      for (int j = 0; j < 3; ++j) {
        const vmesh_node_rec* x = n[(i + j) % k];
        p[j][0] = x == node ? uv[0] : x->position->u, p[j][1] = x == node ? uv[1] : x->position->v;
      }
      if (!(orient(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]) > 0.0)) return false;
    }
    return true;
  };
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    for (vmesh_face_rec* f : vmesh_edge_faces(e))
      if (!left(f->node, 3)) return false;
    for (vmesh_record_list_rec* q = vmesh_edge_quads(e); q != nullptr; q = q->next)
      if (!left(static_cast<vmesh_quad_rec*>(q->item)->node, 4)) return false;
  }
  return true;
}

// The lowest quality among the elements at the node.
double worst_element_at(const vmesh_node_rec* node) {
  double worst = 1.0;
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    for (vmesh_face_rec* f : vmesh_edge_faces(e))
      worst = std::min(worst, vmesh_get_face_quality(f, nullptr));
    for (vmesh_record_list_rec* q = vmesh_edge_quads(e); q != nullptr; q = q->next)
      worst = std::min(worst, vmesh_get_quad_quality(static_cast<vmesh_quad_rec*>(q->item)));
  }
  return worst;
}

// No edge at the node, with the node at uv, crosses a front edge or a boundary curve.
bool edges_stay_clear(vmesh_node_rec* node, const double uv[2]) {
  std::vector<vmesh_edge_rec*> others = front_edges();
  others.insert(others.end(), boundary_front.begin(), boundary_front.end());
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* y = far_node(e, node);
    const double b[2] = {y->position->u, y->position->v};
    for (vmesh_edge_rec* g : others) {
      if (g->id == 0 || g->node[0] == node || g->node[1] == node || g->node[0] == y || g->node[1] == y) continue;
      const double c[2] = {g->node[0]->position->u, g->node[0]->position->v};
      const double d[2] = {g->node[1]->position->u, g->node[1]->position->v};
      if (segments_cross(uv, b, c, d)) return false;
    }
  }
  return true;
}

// Node 3 of a triangle moves half-way towards the ideal point from the other end of the
// current edge, onto the surface.
void shift_node(vmesh_node_rec* node, const end_rec& other, double size) {
  corner_rec c;
  ideal_corner(other, size, c);
  vmesh_position_rec* r = node->position;
  const bool singular = r->flag == 1;
  if (c.failed == 1 && singular) return;
  // A singular node starts from the point itself.
  double uv[2] = {r->u, r->v}, n[3], du[3], dv[3], X[3], target[3];
  copy3(n, r->n), copy3(du, r->du), copy3(dv, r->dv), copy3(X, node->point);
  if (singular) uv[0] = c.uv[0], uv[1] = c.uv[1], copy3(n, c.n), copy3(du, c.Pu), copy3(dv, c.Pv), copy3(X, c.P);
  for (int j = 0; j < 3; ++j) target[j] = 0.5 * (X[j] + c.P[j]);
  const vmesh_surface_rec* sf = vmesh_current.surface;
  if (vmesh_clip_point_surface(sf, uv, n, du, dv, X, target, vmesh_model.eps, 0.0, 1e-6, 0, 0) == 0) {
    enter_error(target, 0.55 * size, node);
    const int id = sf != nullptr ? sf->id : vmesh_current.id;
    const double u = sf != nullptr ? vmesh_map_surface_u(sf, uv[0]) : uv[0];
    const double v = sf != nullptr ? vmesh_map_surface_v(sf, uv[1]) : uv[1];
    VMESH_ERROR(VMESH_MANIP_ERROR, 3648, kStep, "%d %f %f", id, u, v);
  }
  if (vmesh_current.planar == 1) copy3(n, vmesh_current.normal);
  if (!keeps_elements(node, uv) || !edges_stay_clear(node, uv)) return;
  double old_point[3];
  copy3(old_point, node->point);
  const double before = worst_element_at(node);
  copy3(node->point, X);
  if (worst_element_at(node) < before) {
    copy3(node->point, old_point);
    return;
  }
  r->u = uv[0], r->v = uv[1];
  copy3(r->n, n), copy3(r->du, du), copy3(r->dv, dv);
  if (singular) r->flag = c.failed;
  if (node->param != nullptr) node->param[0] = uv[0], node->param[1] = uv[1];
  vmesh_update_node_octant(node);
}

// What the ends' neighbours were before a triangle closes the edge: their edge counts and
// whether they were joined to the other end.
struct before_triangle_rec {
  int edges_A = 0, edges_B = 0;
  bool A_to_B = false, B_to_A = false;
};

before_triangle_rec before_triangle(const end_rec& A, const end_rec& B) {
  before_triangle_rec b;
  if (A.neighbour != nullptr)
    b.edges_A = A.neighbour->num_edges, b.A_to_B = vmesh_find_edge(A.neighbour, F.B) != nullptr;
  if (B.neighbour != nullptr)
    b.edges_B = B.neighbour->num_edges, b.B_to_A = vmesh_find_edge(B.neighbour, F.A) != nullptr;
  return b;
}

// The triangle on the current edge closed the corner at one end through a front node of
// two edges only, seen from that end: the node is shifted towards the other end's ideal
// point so that the triangle does not lean.
void shift_after_triangle(vmesh_edge_rec* edge, int slot, const end_rec& A, const end_rec& B,
                          const before_triangle_rec& before) {
  if (edge->id == 0 || vmesh_edge_sides(edge) == nullptr) return;
  auto* f = static_cast<vmesh_face_rec*>(vmesh_edge_sides(edge)->elem[slot]);
  if (f == nullptr || f->id >= 0) return;
  vmesh_node_rec* third = nullptr;
  for (vmesh_node_rec* n : f->node)
    if (n != F.A && n != F.B) third = n;
  if (third == nullptr || !interior(third) || third->position == nullptr) return;
  const int side = choose_side(A, B);
  if (side == 1 && third == A.neighbour && before.edges_A == 2 && !before.A_to_B)
    shift_node(third, B, F.sB);
  else if (side == 2 && third == B.neighbour && before.edges_B == 2 && !before.B_to_A)
    shift_node(third, A, F.sA);
}

// The widened element beyond a spike stays convex in the parameters: node 3 replaced by
// the far end, each corner turns left.
bool widened_convex(void* beyond, bool is_quad, const vmesh_node_rec* node3, const vmesh_node_rec* far) {
  const vmesh_node_rec* n[4];
  const int k = is_quad ? 4 : 3;
  for (int i = 0; i < k; ++i) {
    const vmesh_node_rec* x =
        is_quad ? static_cast<vmesh_quad_rec*>(beyond)->node[i] : static_cast<vmesh_face_rec*>(beyond)->node[i];
    n[i] = x == node3 ? far : x;
  }
  for (int i = 0; i < k; ++i) {
    const vmesh_position_rec *p = n[i]->position, *q = n[(i + 1) % k]->position, *r = n[(i + 2) % k]->position;
    if (!(orient(p->u, p->v, q->u, q->v, r->u, r->v) > 0.0)) return false;
  }
  return true;
}

// Node 3 of the quad (mode 1: next to B, mode 2: next to A) is an interior spike of the
// front: its only edges lead to node 4 and to the current edge, with one element beyond
// both. Making the quad would leave it with two edges, so the element beyond is widened
// over the quad instead. True when done.
bool eliminate_spike(int mode, vmesh_node_rec* node3, vmesh_node_rec* node4, void* hold) {
  if (!interior(node3) || node3->num_edges != 2 || vmesh_get_front_count(node3) != 2) return false;
  vmesh_node_rec* beside = mode == 1 ? F.B : F.A;
  vmesh_node_rec* far = mode == 1 ? F.A : F.B;
  vmesh_edge_rec* e34 = vmesh_find_edge(node3, node4);
  vmesh_edge_rec* side3 = vmesh_find_edge(beside, node3);
  if (e34 == nullptr || side3 == nullptr || vmesh_edge_sides(e34) == nullptr || vmesh_edge_sides(side3) == nullptr)
    return false;
  void* beyond = vmesh_edge_sides(e34)->elem[1];
  if (beyond == nullptr || vmesh_edge_sides(side3)->elem[1] != beyond || vmesh_edge_sides(e34)->elem[0] != nullptr ||
      vmesh_edge_sides(side3)->elem[0] != nullptr || e34->open_sides != 1 || side3->open_sides != 1)
    return false;
  const bool is_quad = *static_cast<int32_t*>(beyond) > 0;
  if (!widened_convex(beyond, is_quad, node3, far)) return false;
  vmesh_eliminate_front_node(is_quad ? static_cast<vmesh_quad_rec*>(beyond) : nullptr,
                             is_quad ? nullptr : static_cast<vmesh_face_rec*>(beyond), F.edge, node3, e34, side3,
                             nullptr, F.A, F.B, node4, hold, F.side, mode);
  return true;
}

// An interior node with two edges of its own (a half-made quad's diagonal besides): a
// spike the elimination may take.
bool spike_at(const vmesh_node_rec* n) {
  int own = 0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next)
    own += temporary(static_cast<vmesh_edge_rec*>(l->item)) ? 0 : 1;
  return interior(n) && own == 2;
}

double side_cosine(const end_rec& x, const double* P) {
  double w[3];
  sub(P, x.node->point, w);
  return cosine(w, x.t);
}

}  // namespace

int vmesh_generate_quad(void* item, void* /*data*/) {
  vmesh_edge_rec* edge = listed_edge(item);
  if (edge->id == 0 || edge->open_sides == 0) return 100;
  if (vmesh_edge_sides(edge) == nullptr || vmesh_edge_sides(edge)->elem[F.side] != nullptr) return 0;
  F.edge = edge;
  F.A = edge->node[F.side];
  F.B = edge->node[1 - F.side];
  const vmesh_position_rec *rA = F.A->position, *rB = F.B->position;
  if (rA == nullptr || rB == nullptr) unexpected(kStep);
  copy3(F.a, F.A->point);
  copy3(F.b, F.B->point);
  F.sA = F.A->size, F.sB = F.B->size;
  sub(F.b, F.a, F.e);
  F.L = norm(F.e);
  if (F.L <= 0.0) unexpected(kStep);
  for (double& x : F.e) x /= F.L;
  F.nA = rA->n, F.nB = rB->n;
  if (rA->flag == 1 || rB->flag == 1) {
    singular_normal(rA, rB, singular_n);
    if (rA->flag == 1) F.nA = singular_n;
    if (rB->flag == 1) F.nB = singular_n;
  } else if (vmesh_current.planar != 1 && dot(F.nA, F.nB) <= -0.5) {
    double X[3];
    for (int j = 0; j < 3; ++j) X[j] = (F.sB * F.a[j] + F.sA * F.b[j]) / (F.sA + F.sB);
    enter_error(X, 0.55 * 2.0 * F.sA * F.sB / (F.sA + F.sB));
    VMESH_ERROR(VMESH_MANIP_ERROR, 3651 + kind_offset(), kStep, "%d %e %e %e", vmesh_current.id, X[0], X[1], X[2]);
  }
  end_rec A, B;
  set_end(A, F.A, F.nA, 1.0);
  set_end(B, F.B, F.nB, -1.0);
  auto mark_coinciding = [&](int value) {
    vmesh_mark_edge_coinciding(edge, value);
    vmesh_mark_node_coinciding(F.A, value);
    vmesh_mark_node_coinciding(F.B, value);
  };
  F.coinciding = 0;
  mark_coinciding(1);
  scan(A, true);
  // A 270-degree corner at A: the edge waits until the quad at the corner is made.
  if (vmesh_quad_front.recursion == 1 && F.B->type != VMESH_VERTEX && std::fabs(A.measure + 2.0) < 1e-5) {
    mark_coinciding(0);
    edge->open_sides += VMESH_POSTPONED;
    postponed.push_back({edge, F.side});
    return VMESH_POSTPONED;
  }
  scan(B, false);
  mark_coinciding(0);
  vmesh_quad_front.size_factor = 1.0;
  if (!interior(edge) && A.measure > -1.0 && B.measure > -1.0 && A.h > 0.0 && B.h > 0.0) {
    const double H = 2.0 * F.sA * F.sB / (F.sA + F.sB);
    if ((F.L - A.h * F.sA - B.h * F.sB) / H < 0.5) vmesh_quad_front.size_factor = 0.5;
  }

  // The quad's nodes next to B (C) and next to A (D).
  corner_rec C, D;
  if (A.close && B.close && A.neighbour == B.neighbour) {
    close_with_triangle(item);
    return 0;
  }
  end_corner(A, F.sA, D);
  end_corner(B, F.sB, C);
  const int edges_A = F.A->num_edges, edges_B = F.B->num_edges;
  // A blocking edge advanced by a search changed the front at the edge: step anew.
  auto front_changed = [&] { return F.A->num_edges != edges_A || F.B->num_edges != edges_B; };
  auto triangle = [&] {
    const before_triangle_rec before = before_triangle(A, B);
    close_with_triangle(item);
    shift_after_triangle(edge, F.side, A, B, before);
    return 0;
  };

  // The triangle A, B, node 3, where sound; else the triangular step's.
  auto direct_triangle = [&](corner_rec t) {
    if (t.failed != 0 || !sound_triangle(t, 0.5 * (F.sA + F.sB))) return triangle();
    const before_triangle_rec before = before_triangle(A, B);
    F.N = closeness_size();
    if (t.node != nullptr) check_closeness(t.node);
    const bool made = t.node == nullptr;
    vmesh_node_rec* node3 = make_node(t);
    if (made) check_closeness(node3);
    close_front_triangle(node3, nullptr);
    // A new apex between two bisect corners stands over the end it was made from: it moves
    // half-way towards the other end's ideal point.
    if (made && bisect_corner(A) && bisect_corner(B)) {
      if (choose_side(A, B) == 1)
        shift_node(node3, B, F.sB);
      else
        shift_node(node3, A, F.sA);
    } else {
      shift_after_triangle(edge, F.side, A, B, before);
    }
    return 0;
  };

  // The third node, at the end chosen first; it decides between triangle and quad, and
  // the side of the quad it goes to.
  const int side = choose_side(A, B);
  const seek_result third_found = seek_corner(side == 2, A, B, C, D);
  // A search that gave up leaves the edge on the front, for a later step to take.
  if (third_found == seek_result::edge_filled || third_found == seek_result::gave_up) return 0;
  if (third_found == seek_result::front_changed || front_changed()) return vmesh_generate_quad(item, nullptr);
  if (third_found != seek_result::kept) return triangle();
  const corner_rec third = side == 2 ? C : D;
  check_node_normal(third, A.n, B.n, side == 2 ? F.sB : F.sA);
  const int mode = quad_mode(A, B, side, third);
  if (mode == 0) return direct_triangle(third);
  if (mode == 1 && side == 1) C = third, end_corner(A, F.sA, D);
  if (mode == 2 && side == 2) D = third, end_corner(B, F.sB, C);
  const corner_rec& fourth = mode == 1 ? D : C;
  if (fourth_on_third(third, fourth)) return triangle();
  corner_rec& T = mode == 1 ? C : D;  // node 3 in its place
  corner_rec& Q = mode == 1 ? D : C;  // node 4
  const double size = 0.5 * (F.sA + F.sB);
  // The half-made quad falls back on its triangle A, B, node 3: a new node 3 must make
  // it sound.
  if (T.failed != 0 || (T.node == nullptr && !sound_triangle(T, size))) return triangle();
  F.N = closeness_size();
  if (T.node != nullptr) {
    check_front_side(mode == 1 ? F.B : F.A, T.node);
    check_closeness(T.node);
  }
  const bool new_3 = T.node == nullptr;
  vmesh_node_rec* node3 = make_node(T);
  if (new_3) check_closeness(node3);

  // The fourth node is sought on the diagonal of the quad half made.
  const before_triangle_rec before = before_triangle(A, B);
  half_quad_rec half;
  half.build(mode, node3);
  const int built_A = F.A->num_edges, built_B = F.B->num_edges;
  const seek_result fourth_found = seek_corner(mode == 2, A, B, C, D, &half.diagonal, &half.placeholder);
  if (fourth_found == seek_result::edge_filled) unexpected(kStep);
  // A blocking edge advanced by the search changed the front at the edge: step anew.
  const bool changed = fourth_found == seek_result::front_changed;
  if ((changed || F.A->num_edges != built_A || F.B->num_edges != built_B) && half.undo(node3, new_3))
    return vmesh_generate_quad(item, nullptr);
  auto half_triangle = [&] {
    // The triangle is left to the triangular step, unless a nested step has built on the
    // quad's side.
    if (half.undo(node3, new_3)) return triangle();
    close_front_triangle(node3, &half);
    shift_after_triangle(edge, F.side, A, B, before);
    return 0;
  };
  // The quad's area changed under the search and its side cannot be let go: its triangle.
  if (changed) return half_triangle();
  if (fourth_found == seek_result::gave_up || half.diagonal_filled()) return half_triangle();
  if (node3->position->flag != 1)
    check_node_normal(Q, mode == 1 ? A.n : node3->position->n, mode == 1 ? node3->position->n : B.n,
                      mode == 1 ? F.sA : F.sB);
  if (Q.node != nullptr) {
    check_front_side(mode == 1 ? F.A : F.B, Q.node);
    check_closeness(Q.node);
  }
  // What the mode leaves is made only when it is sound.
  if (Q.failed != 0 || !sound_quad(C, D, size)) return half_triangle();
  // A top side that exists closed (another entity's or already meshed) cannot take the quad.
  if (C.node != nullptr && D.node != nullptr) {
    vmesh_edge_rec* top = vmesh_find_edge(D.node, C.node);
    if (top != nullptr && top->open_sides <= 0) return half_triangle();
  }

  // A spike of the front beside the quad goes into the element beyond it.
  if (C.node != nullptr && D.node != nullptr && (spike_at(C.node) || spike_at(D.node))) {
    if (half.release_side()) {
      if (eliminate_spike(1, C.node, D.node, &half.placeholder) ||
          eliminate_spike(2, D.node, C.node, &half.placeholder))
        return 0;
      half.hold_side(node3);
    }
  }

  // Node 4 is new only when the search found no front node for it.
  const bool new_4 = Q.node == nullptr;
  const bool new_C = mode == 1 ? new_3 : new_4, new_D = mode == 1 ? new_4 : new_3;
  const bool new_top = new_C || new_D || vmesh_find_edge(D.node, C.node) == nullptr;
  vmesh_node_rec* c = make_node(C);
  vmesh_node_rec* d = make_node(D);
  if (mode == 1 && new_D) check_closeness(d);
  if (mode == 2 && new_C) check_closeness(c);
  vmesh_quad_rec* quad = vmesh_create_quad(F.A, F.B, c, d, vmesh_current.type, vmesh_current.entity,
                                           vmesh_current.quads);
  half.replace(quad, true);
  vmesh_edge_rec* side_A = mode == 2 ? half.side : put_side(F.A, d, quad);
  vmesh_edge_rec* side_B = mode == 1 ? half.side : put_side(c, F.B, quad);
  vmesh_edge_rec* top = put_side(d, c, quad);
  for (vmesh_node_rec* n : {F.A, F.B, c, d}) recount(n);

  const bool split = !(new_C && new_D) && control_convexity(quad);
  // A top side far longer than the sizes at its ends is split.
  if (new_top && !split) {
    const double mean = 0.5 * (c->size + d->size);
    const double length = std::sqrt(dist2(c->point, d->point)), r = length / mean;
    const double limit = r > 1.5 && A.h < -0.087 && B.h < -0.087 ? 1.65 : 1.5;
    if (r > limit)
      vmesh_split_quad(quad, side_A, side_B, top, std::sqrt(dist2(d->point, F.a)), std::sqrt(dist2(c->point, F.b)),
                       length, side_cosine(A, d->point), side_cosine(B, c->point), A.n, B.n, F.e, A.left, B.left, r,
                       mean);
  }
  // Exactly 270 degrees at B with a new node beside it: the quad's side there is meshed
  // now, then the edge that waited behind the corner.
  if (vmesh_quad_front.recursion == 1) {
    vmesh_quad_front.recursion = 0;
    if (std::fabs(B.measure + 2.0) < 1e-5 && new_C) {
      const int side = F.side;
      F.side = 0;
      vmesh_generate_quad(&side_B, nullptr);
      vmesh_edge_rec* waiting = B.edge;
      if (waiting != nullptr && waiting->id != 0 && waiting->open_sides > VMESH_POSTPONED) {
        waiting->open_sides -= VMESH_POSTPONED;
        F.side = waiting->node[0] == B.node ? 0 : 1;
        vmesh_generate_quad(&waiting, nullptr);
      }
      F.side = side;
    }
    vmesh_quad_front.recursion = 1;
  }
  return 0;
}

namespace {

void step(void* item, void* data) { vmesh_generate_quad(item, data); }

void gather_curve(vmesh_curve_rec* c) {
  vmesh_pool_rec* edges = c != nullptr ? vmesh_get_curve_edge_listing(c) : nullptr;
  for (int k = 1; edges != nullptr && k <= edges->count; ++k)
    boundary_front.push_back(static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, k)));
}

void gather_list(vmesh_list_rec* list) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) gather_curve(static_cast<vmesh_curve_rec*>(l->item));
}

// The curve edges bounding the entity, for the crossing checks.
void gather_boundary_front() {
  boundary_front.clear();
  if (vmesh_current.type == VMESH_SURFACE) {
    auto* s = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
    for (vmesh_curve_rec* c : s->curve) gather_curve(c);
    gather_list(s->fixed_curves);
    for (vmesh_list_rec* l = s->fixed_surfaces; l != nullptr; l = l->next)
      for (vmesh_curve_rec* c : static_cast<vmesh_surface_rec*>(l->item)->curve) gather_curve(c);
  } else if (vmesh_current.type == VMESH_PATCH) {
    auto* p = static_cast<vmesh_patch_rec*>(vmesh_current.entity);
    for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg, p->fixed_curves}) gather_list(list);
  } else {
    auto* h = static_cast<vmesh_shell_rec*>(vmesh_current.entity);
    for (vmesh_list_rec* list : {h->curves_pos, h->curves_neg, h->fixed_curves}) gather_list(list);
  }
}

// An edge whose corner was never closed by a neighbour's quad would leave a hole: it is
// stepped once more without postponement, and the front run on to its end again.
void take_up_postponed() {
  bool stepped = false;
  for (postponed_rec p : postponed) {
    if (p.edge->id == 0 || p.edge->open_sides < VMESH_POSTPONED) continue;
    p.edge->open_sides -= VMESH_POSTPONED;
    if (p.edge->open_sides == 0) continue;
    vmesh_quad_front.recursion = 0;
    F.side = p.side;
    vmesh_generate_quad(&p.edge, nullptr);
    vmesh_quad_front.recursion = 1;
    stepped = true;
  }
  postponed.clear();
  if (stepped) vmesh_step_entity_edges(step);
}

template <class Mark>
void mesh_entity(Mark mark_boundary, void (*fix)(int)) {
  vmesh_register_clean_up(vmesh_clean_up_quad_discretization);
  vmesh_register_clean_up(vmesh_clean_up_face_discretization);  // the triangular steps' search
  vmesh_front = vmesh_surface_front_rec{};
  vmesh_quad_front = vmesh_quad_front_state_rec{};
  if (vmesh_current.planar == 1 || vmesh_current.type == VMESH_PATCH) copy3(F.n, vmesh_current.normal);
  gather_boundary_front();
  mark_boundary(1);
  postponed.clear();
  vmesh_step_entity_boundary(step, 1);
  vmesh_step_entity_edges(step);
  take_up_postponed();
  if (fix != nullptr) fix(1);
  mark_boundary(0);
  boundary_front.clear();
}

}  // namespace

void vmesh_clean_up_quad_discretization() {
  postponed.clear();
  quad_search_front_changed = false;
  linked_diagonals.clear();
  vmesh_front.advance = nullptr;
  vmesh_front.quad = 0;
  vmesh_quad_front.recursion = 1;
  boundary_front.clear();
  boundary_front.shrink_to_fit();
}

void vmesh_discretize_surface_quad_front() {
  auto* s = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  mesh_entity([s](int v) { vmesh_mark_surface_region_boundary(s, v); }, vmesh_fix_degenerated_surface_regions);
}

void vmesh_discretize_patch_quad_front() {
  auto* p = static_cast<vmesh_patch_rec*>(vmesh_current.entity);
  mesh_entity([p](int v) { vmesh_mark_patch_region_boundary(p, v); }, vmesh_fix_degenerated_patch_regions);
}

void vmesh_discretize_shell_quad_front() {
  auto* h = static_cast<vmesh_shell_rec*>(vmesh_current.entity);
  mesh_entity([h](int v) { vmesh_mark_shell_region_boundary(h, v); }, vmesh_fix_degenerated_shell_regions);
}
