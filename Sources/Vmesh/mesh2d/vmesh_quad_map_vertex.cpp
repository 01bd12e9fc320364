// Vertices fixed inside a mapped entity: while the grid is built each vertex learns its
// nearest grid node; a vertex inside that node's cell takes the node's place (the mesh
// stays structured), the others are inserted into an element that contains them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "vmesh_quad_map_private.h"

using namespace vmesh_quad_map_detail;

namespace {

// Carries one record per fixed vertex through two placement rounds. The list is rebuilt from the
// fixed vertices, grid nodes are then offered one by one, and a record keeps the nearest. The node
// round takes the records by rising distance and either swaps the vertex into the grid or sets it
// aside; the element round, which must come second, inserts those set aside. A non-null node in a
// record means that its vertex still waits for a place. Element ids double as visit marks through
// their sign, so walks around a node end by making them positive again.
std::vector<vmesh_vertex_candidate_rec> candidates;

// A plain length, while the records hold squared distances, so a root is taken before the two are
// compared.
double user_eps() { return vmesh_settings.o.eps; }

// Farther than any two points of the model; a candidate set above it is out of the race.
double unreachable() {
  // Squared, because the candidates store squared distances: a root size of 10 gives 100.
  const double R = vmesh_mesh.root_size > 0.0 ? vmesh_mesh.root_size : vmesh_model.model_size;
  return R > 0.0 ? R * R : 1e300;
}

// Takes the candidate out of pick_nearest but leaves its node set, so the element round still
// finds it and knows where to start. The comparison there is strict, so this works even at 1e300,
// where adding 1 changes nothing.
void exclude(vmesh_vertex_candidate_rec& c) { c.distance = unreachable() + 1.0; }

double square_distance(const double* a, const double* b) {
  double d[3];
  sub(a, b, d);
  return dot(d, d);
}

// Needs a vertex that has a node; vmesh_reset_vertex_candidates leaves out those without one.
const double* vertex_point(const vmesh_vertex_rec* v) { return v->node->point; }

// Squared length of the surface path between two parameter points, summed over chords
// of steps that stay within a fraction of a knot span.
double path_square_distance(const vmesh_vertex_rec* v, const vmesh_node_rec* node) {
  const vmesh_position_rec* a = v->node->position;
  const vmesh_position_rec* b = node->position;
  if (a == nullptr || b == nullptr) return square_distance(vertex_point(v), node->point);
  const double du = b->u - a->u, dv = b->v - a->v;
  const vmesh_surface_rec* s = vmesh_current.surface;
  // Four steps per knot span: a difference of 0.25 over 6 spans gives 0.25 * 6 * 4 = 6 steps. The
  // cap of 64 bounds the number of surface evaluations.
  const double fu = std::fabs(du) * std::max<int>(1, s->spans_u) * 4.0;
  const double fv = std::fabs(dv) * std::max<int>(1, s->spans_v) * 4.0;
  const int steps = std::min(64, static_cast<int>(std::ceil(std::max(fu, fv))));
  if ((std::fabs(du) <= 1e-9 && std::fabs(dv) <= 1e-9) || steps <= 1)
    return square_distance(vertex_point(v), node->point);
  double length = 0.0, previous[3];
  for (int k = 0; k < 3; ++k) previous[k] = vertex_point(v)[k];
  for (int i = 1; i <= steps; ++i) {
    double P[3];
    // The path ends on the node's own point, not on an evaluated one, so that it measures to the
    // same place as the straight distance.
    if (i == steps) {
      for (int k = 0; k < 3; ++k) P[k] = node->point[k];
    } else {
      const double t = static_cast<double>(i) / steps;
      vmesh_get_surface_point(s, a->u + t * du, a->v + t * dv, P);
    }
    length += std::sqrt(square_distance(P, previous));
    for (int k = 0; k < 3; ++k) previous[k] = P[k];
  }
  // Squared so that it compares with square_distance, which the short cuts above return.
  return length * length;
}

void mark_error(vmesh_node_rec* a, vmesh_node_rec* b, const double* point, double radius) {
  if (vmesh_model.error_marker_flag != 0) return;
  switch (vmesh_current.type) {
    case VMESH_SURFACE: vmesh_add_error_surface(vmesh_current.entity); break;
    case VMESH_PATCH: vmesh_add_error_patch(vmesh_current.entity); break;
    default: vmesh_add_error_shell(vmesh_current.entity); break;
  }
  if (a != nullptr) vmesh_add_error_node(a);
  if (b != nullptr) vmesh_add_error_node(b);
  vmesh_mark_error_point(point, radius);
}

// A region on either side of the entity that is to be hexa-mapped.
vmesh_region_rec* hexa_mapped_region() {
  vmesh_region_rec* sides[2] = {};
  switch (vmesh_current.type) {
    case VMESH_SURFACE: {
      auto* e = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
      sides[0] = e->outer_region, sides[1] = e->inner_region;
      break;
    }
    case VMESH_PATCH: {
      auto* e = static_cast<vmesh_patch_rec*>(vmesh_current.entity);
      sides[0] = e->outer_region, sides[1] = e->inner_region;
      break;
    }
    default: {
      auto* e = static_cast<vmesh_shell_rec*>(vmesh_current.entity);
      sides[0] = e->outer_region, sides[1] = e->inner_region;
      break;
    }
  }
  // The outer side is looked at first. Null means that no side has a region marked as mapped.
  for (vmesh_region_rec* r : sides)
    if (r != nullptr && r->mapped != 0) return r;
  return nullptr;
}

bool on_entity(const vmesh_node_rec* n) { return n->type == vmesh_current.type && n->entity == vmesh_current.entity; }

// Expects n to be an end of e; for a foreign node the first end comes back.
vmesh_node_rec* other_node(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  return e->node[0] == n ? e->node[1] : e->node[0];
}

// The normal of the enclosure test: given, the entity's stored one, or the surface's.
void enclosure_normal(const double* given, double u, double v, double n[3]) {
  // A given normal wins and u and v are then not read, which lets callers pass zeros for them.
  if (given != nullptr) {
    for (int k = 0; k < 3; ++k) n[k] = given[k];
    return;
  }
  if (vmesh_current.planar == 1) {
    for (int k = 0; k < 3; ++k) n[k] = vmesh_current.normal[k];
    return;
  }
  const vmesh_surface_rec* s = vmesh_current.surface;
  if (vmesh_get_surface_normal(s, u, v, n) == 1) return;
  if (vmesh_model.error_marker_flag == 0) {
    vmesh_add_error_surface(const_cast<vmesh_surface_rec*>(s));
    double X[3];
    vmesh_get_surface_point(s, u, v, X);
    vmesh_mark_error_point(X, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, "vmesh_check_point_quadrangle_enclosure", "%d %.15g %.15g", s->id,
              vmesh_map_surface_u(s, u), vmesh_map_surface_v(s, v));
}

// The cell of a grid node: corners 45 % of the way to each neighbour, in edge-list order.
bool cell_encloses(const vmesh_vertex_rec* v, const vmesh_node_rec* r) {
  // With four neighbours at distance 1 on the axes the corners lie at 0.45 and the cell is the
  // diamond |x| + |y| <= 0.45: a vertex at (0.2, 0.2) is inside, one at (0.3, 0.3) is not. The
  // edge list must run round the node, or the corners would form a crossed shape.
  double P[4][3];
  int k = 0;
  for (const vmesh_record_list_rec* l = r->edges; l != nullptr; l = l->next, ++k) {
    // A node with more or fewer than four edges has no cell, so its vertex is left to the element
    // round.
    if (k == 4) return false;
    const vmesh_node_rec* nb = other_node(static_cast<const vmesh_edge_rec*>(l->item), r);
    for (int c = 0; c < 3; ++c) P[k][c] = 0.55 * r->point[c] + 0.45 * nb->point[c];
  }
  if (k != 4) return false;
  const vmesh_position_rec* rec = r->position;
  double n[3];
  enclosure_normal(rec != nullptr && rec->flag == 0 ? rec->n : nullptr, rec != nullptr ? rec->u : 0.0,
                   rec != nullptr ? rec->v : 0.0, n);
  // The cell runs clockwise about the normal in an unmirrored grid; a mirrored grid or
  // an oddly oriented patch turns it round, and the test must look from the other side.
  double a[3], b[3], w[3];
  // The cross product of the diagonals points along n when the corners run counterclockwise about
  // it.
  sub(P[2], P[0], a);
  sub(P[3], P[1], b);
  cross(a, b, w);
  if (dot(w, n) > 0.0)
    for (double& c : n) c = -c;
  return vmesh_check_point_quadrangle_enclosure(vertex_point(v), P, n, 0.0, 0.0) == 1;
}

void replace_in(vmesh_node_rec** nodes, int n, const vmesh_node_rec* from, vmesh_node_rec* to) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] == from) nodes[i] = to;
}

// The element's id as visit mark: true on the first meeting.
template <class T>
bool first_meeting(T* elem) {
  // A walk over a node's edges meets an element at two of them: the first call turns the id
  // negative, the second turns it back and gives false. A third meeting would count as a first
  // again, and an element met once stays negative until its id is restored. An id of 0 gives
  // false.
  if (elem->id > 0) {
    elem->id = -elem->id;
    return true;
  }
  if (elem->id < 0) elem->id = -elem->id;
  return false;
}

template <class Node>
void append_list(Node** to, Node* list) {
  // Links the lists without copying, so the source must give up its head afterwards or both would
  // own the same records.
  if (*to == nullptr)
    *to = list;
  else
    vmesh_get_list_tail(*to)->next = list;
}

// The vertex's node q takes the grid node r's place in every edge and element.
void take_node_place(vmesh_vertex_candidate_rec& c) {
  // Afterwards r is a dead node with id 0 whose type and entity name the vertex; standing_for uses
  // that to lead later candidates to q.
  vmesh_node_rec* r = c.node;
  vmesh_node_rec* q = c.vertex->node;
  for (vmesh_record_list_rec* l = r->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    replace_in(e->node, 2, r, q);
    for (vmesh_record_list_rec* m = vmesh_edge_quads(e); m != nullptr; m = m->next) {
      auto* quad = static_cast<vmesh_quad_rec*>(m->item);
      if (first_meeting(quad)) replace_in(quad->node, 4, r, q);
    }
    for (vmesh_face_rec* face : vmesh_edge_faces(e)) {
      if (first_meeting(face)) replace_in(face->node, 3, r, q);
    }
  }
  if (vmesh_mesh.renumbering_type != 0) {
    // The diagonal partners still point back at r, so their entries are changed before r's own
    // list moves to q.
    for (vmesh_list_rec* l = r->diagonals; l != nullptr; l = l->next)
      for (vmesh_list_rec* m = static_cast<vmesh_node_rec*>(l->item)->diagonals; m != nullptr; m = m->next)
        if (m->item == r) m->item = q;
    append_list(&q->diagonals, r->diagonals);
    r->diagonals = nullptr;
  }
  append_list(&q->edges, r->edges);
  q->num_edges = static_cast<int16_t>(q->num_edges + r->num_edges);
  r->edges = nullptr;
  // Called with q because the edges have moved there; elements met once in the loop above still
  // carry negative ids.
  vmesh_restore_element_ids_at_node(q);
  r->id = 0;
  if (r->octant != nullptr) vmesh_remove_node_from_octant(r);
  r->type = VMESH_VERTEX;
  r->entity = c.vertex;
  c.node = nullptr;
  c.on_node = 1;
  ++vmesh_quad_map.accommodated;
  // One grid node drops out, so the mesh total and the entity's own counts fall by one.
  --vmesh_mesh.nodes.count;
  vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(vmesh_current.entity);
  --e->nodes, --e->all_nodes;
}

vmesh_vertex_candidate_rec* pick_nearest() {
  vmesh_vertex_candidate_rec* best = nullptr;
  // Taking the nearest first settles contests: of two vertices at one grid node the nearer gets
  // it, and the other later finds that node's id at 0. At equal distance the earlier record wins.
  const double U = unreachable();
  for (vmesh_vertex_candidate_rec& c : candidates)
    if (c.node != nullptr && c.distance < U && (best == nullptr || c.distance < best->distance)) best = &c;
  return best;
}

void mean_parameters(vmesh_node_rec* const* nodes, int n, double* u, double* v) {
  *u = *v = 0.0;
  for (int i = 0; i < n; ++i)
    if (nodes[i]->position != nullptr) *u += nodes[i]->position->u / n, *v += nodes[i]->position->v / n;
}

void placed(vmesh_vertex_rec* vertex) {
  // Clearing the node tells the element round that this vertex is done. The lookup may find
  // nothing, since the public insert functions also accept vertices outside the list.
  if (vmesh_vertex_candidate_rec* c = vmesh_get_vertex_candidate(vertex)) c->node = nullptr;
  vmesh_quad_map.unstructured = 1;
}

// The overloads for quads and triangles let insert_into_listed handle both kinds with one body.
int encloses(const vmesh_quad_rec* q, const double* X, double u, double v) {
  return vmesh_check_point_quad_enclosure(q, X, u, v);
}
int encloses(const vmesh_face_rec* f, const double* X, double u, double v) {
  return vmesh_check_point_face_enclosure(f, X, u, v);
}
void insert_node(vmesh_quad_rec* q, vmesh_node_rec* n) { vmesh_split_quad_to_4faces(q, n); }
void insert_node(vmesh_face_rec* f, vmesh_node_rec* n) { vmesh_insert_face_node(f, n, 0); }

// The first element of the entity in the list, met for the first time around the node,
// that holds the vertex gets it inserted. Start parameters: the given ones, or with
// none the mean of the element's nodes.
template <class T, int N, class Range>
bool insert_into_listed(Range list, vmesh_vertex_rec* vertex, vmesh_node_rec* node, const double* start) {
  for (T* elem : list) {
    // The visit mark is tested last because it changes the id; elements of other entities must
    // keep theirs.
    if (elem->entity != vmesh_current.entity || elem->id == 0 || !first_meeting(elem)) continue;
    double u = 0.0, v = 0.0;
    if (start != nullptr)
      u = start[0], v = start[1];
    else
      mean_parameters(elem->node, N, &u, &v);
    // The id is positive during the enclosure test and negative again after it, so the visit mark
    // survives.
    elem->id = -elem->id;
    const int in = encloses(elem, vertex_point(vertex), u, v);
    elem->id = -elem->id;
    if (in != 1) continue;
    // The marks are cleared before the insertion changes the edges and elements this walk depends
    // on. For the same reason the function returns right after it instead of going on through the
    // list.
    vmesh_restore_element_ids_at_node(node);
    const int before = face_listing_count();
    insert_node(elem, vertex->node);
    settle_new_faces(before);
    placed(vertex);
    return true;
  }
  return false;
}

// Through all the node's edges, or only those of the entity kind with the edge midpoint
// as start: quads first, then triangles of each edge.
int insert_around(vmesh_vertex_rec* vertex, vmesh_node_rec* node, bool through_edges) {
  // An element is tested at its first meeting only, so in edge mode it is tried from the midpoint
  // of whichever of its edges comes first.
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (through_edges && e->type != vmesh_current.type) continue;
    double mid[2] = {0.0, 0.0};
    if (through_edges) mean_parameters(e->node, 2, &mid[0], &mid[1]);
    const double* start = through_edges ? mid : nullptr;
    if (insert_into_listed<vmesh_quad_rec, 4>(vmesh_edge_quad_records(e), vertex, node, start) ||
        insert_into_listed<vmesh_face_rec, 3>(vmesh_edge_faces(e), vertex, node, start))
      return 1;
  }
  // Elements reached through one edge, such as those beside a skipped edge, are still negative
  // after a failed walk.
  vmesh_restore_element_ids_at_node(node);
  return 0;
}

bool try_node(vmesh_vertex_rec* vertex, vmesh_node_rec* node) {
  return vmesh_insert_vertex_into_element_at_node(vertex, node) == 1 ||
         vmesh_insert_vertex_into_element_at_edges(vertex, node) == 1;
}

bool fixed_vertex_node(const vmesh_node_rec* p) {
  return p->type == VMESH_VERTEX && vmesh_get_vertex_candidate(static_cast<const vmesh_vertex_rec*>(p->entity)) != nullptr;
}

// A grid node that another vertex took over leads to that vertex's node.
vmesh_node_rec* standing_for(vmesh_node_rec* r) {
  // The id test leaves living vertex nodes as they are; a dead node is followed to the vertex that
  // replaced it.
  if (r->id == 0 && r->type == VMESH_VERTEX && r->entity != nullptr)
    return static_cast<vmesh_vertex_rec*>(r->entity)->node;
  return r;
}

void place_in_element(vmesh_vertex_candidate_rec& c) {
  vmesh_vertex_rec* vertex = c.vertex;
  // The search widens: elements at the nearest node, the same ones from edge midpoints on a curved
  // entity, those at neighbouring nodes, and last those at the living nodes of the whole entity.
  // The first hit must end it, because an insertion changes the lists being walked.
  vmesh_node_rec* r = standing_for(c.node);
  if (vmesh_insert_vertex_into_element_at_node(vertex, r) == 1) return;
  if (vmesh_current.planar != 1 && vmesh_insert_vertex_into_element_at_edges(vertex, r) == 1) return;
  if (on_entity(r))
    for (vmesh_record_list_rec* l = r->edges; l != nullptr; l = l->next) {
      auto* e = static_cast<vmesh_edge_rec*>(l->item);
      if (e->type != vmesh_current.type) continue;
      vmesh_node_rec* p = other_node(e, r);
      // Neighbours on the surrounding curves are passed over, while nodes of listed fixed vertices
      // are accepted like the entity's own.
      if ((on_entity(p) || fixed_vertex_node(p)) && try_node(vertex, p)) return;
    }
  for (int i = 1; vmesh_current.nodes != nullptr && i <= vmesh_current.nodes->count; ++i) {
    // Pool positions start at 1, and a node with id 0 has left the mesh.
    auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, i));
    if (n->id != 0 && vmesh_insert_vertex_into_element_at_edges(vertex, n) == 1) return;
  }
  mark_error(vertex->node, nullptr, vertex_point(vertex), 0.0);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3582 + kind_offset(), "vmesh_accommodate_vertex_elem", "%d %d", vertex->id,
              vmesh_current.id);
}

}  // namespace

// The pointer holds until vmesh_reset_vertex_candidates rebuilds the list.
vmesh_vertex_candidate_rec* vmesh_get_vertex_candidate(const vmesh_vertex_rec* vertex) {
  for (vmesh_vertex_candidate_rec& c : candidates)
    if (c.vertex == vertex) return &c;
  return nullptr;
}

// Must run before grid nodes are offered. Virtual vertices and those without a node get no record
// and take no part in the placement.
void vmesh_reset_vertex_candidates() {
  candidates.clear();
  for (vmesh_list_rec* l = vmesh_quad_map.fixed_vertices; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    if (v->is_virtual == 1 || v->node == nullptr) continue;
    vmesh_vertex_candidate_rec c;
    c.vertex = v;
    candidates.push_back(c);
  }
}

void vmesh_update_vertex_candidate_node(vmesh_node_rec* node, int row, int column) {
  for (vmesh_vertex_candidate_rec& c : candidates) {
    if (c.on_node == 1) continue;
    // On a curved entity the distance follows the surface, so a node across a narrow fold, close
    // in space but far along the surface, does not win.
    const double d = vmesh_current.planar == 1 ? square_distance(vertex_point(c.vertex), node->point)
                                               : path_square_distance(c.vertex, node);
    // The first node offered is taken without comparison; at equal distance a later node replaces
    // the earlier one.
    if (c.node != nullptr && d > c.distance) continue;
    c.node = node, c.distance = d, c.row = row, c.column = column;
  }
}

int vmesh_accommodate_vertex_node() {
  vmesh_quad_map.accommodated = 0;
  const int k = kind_offset();
  // A pass without an error either places the picked vertex or excludes it, so the loop runs out
  // of candidates. The result is the number of vertices that took a grid node.
  for (;;) {
    vmesh_vertex_candidate_rec* c = pick_nearest();
    if (c == nullptr) {
      // A vertex left over here would be inserted into an element and make the mesh unstructured,
      // which is an error beside a region that is to be hexa-mapped.
      vmesh_region_rec* region = hexa_mapped_region();
      if (region != nullptr)
        for (const vmesh_vertex_candidate_rec& left : candidates)
          if (left.node != nullptr)
            VMESH_ERROR(VMESH_MANIP_ERROR, 3872 + k, "vmesh_accommodate_vertex_node", "%d %d %d", left.vertex->id,
                        vmesh_current.id, region->id);
      return vmesh_quad_map.accommodated;
    }
    vmesh_node_rec* r = c->node;
    // A grid node that a nearer vertex took: that vertex's cell is not this one's.
    if (r->id == 0) {
      exclude(*c);
      continue;
    }
    if (r->type == VMESH_CURVE || r->type == VMESH_VERTEX) {
      // Measured anew and straight, because the stored distance is squared and may follow the
      // surface. A vertex at least the tolerance away goes to the element round; a closer one
      // coincides with the boundary node, which is an error.
      const double d = std::sqrt(square_distance(vertex_point(c->vertex), r->point));
      if (d >= user_eps()) {
        exclude(*c);
        continue;
      }
      mark_error(c->vertex->node, r, vertex_point(c->vertex), 0.0);
      if (r->type == VMESH_CURVE)
        VMESH_ERROR(VMESH_MANIP_ERROR, 3559 + k, "vmesh_accommodate_vertex_node", "%d %d %d", c->vertex->id,
                    static_cast<vmesh_curve_rec*>(r->entity)->id, vmesh_current.id);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3556 + k, "vmesh_accommodate_vertex_node", "%d %d %d", c->vertex->id,
                  static_cast<vmesh_vertex_rec*>(r->entity)->id, vmesh_current.id);
    }
    if (!on_entity(r)) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_accommodate_vertex_node", nullptr);
    if (cell_encloses(c->vertex, r))
      take_node_place(*c);
    else
      exclude(*c);
  }
}

int vmesh_check_point_quadrangle_enclosure(const double X[3], const double P[4][3], const double* normal, double u,
                                           double v) {
  double n[3];
  enclosure_normal(normal, u, v, n);
  // Each side spans a plane along the normal and X must lie on the inner side of all four, so its
  // height above the quadrangle has no effect. The corners must be convex and run clockwise about
  // the normal. A point on a side counts as inside, and the negated comparison puts a NaN outside.
  for (int k = 0; k < 4; ++k) {
    double d[3], w[3], x[3];
    sub(P[k], P[(k + 1) % 4], d);
    cross(n, d, w);
    sub(X, P[k], x);
    if (!(dot(w, x) >= 0.0)) return 0;
  }
  return 1;
}

void vmesh_accommodate_vertex_elem() {
  // Picks up the vertices excluded in the node round, whose node is still set. The list does not
  // grow during the loop, so the reference stays valid.
  for (vmesh_vertex_candidate_rec& c : candidates)
    if (c.node != nullptr && c.on_node == 0) place_in_element(c);
}

int vmesh_insert_vertex_into_element_at_node(vmesh_vertex_rec* vertex, vmesh_node_rec* node) {
  return insert_around(vertex, node, false);
}

int vmesh_insert_vertex_into_element_at_edges(vmesh_vertex_rec* vertex, vmesh_node_rec* node) {
  return insert_around(vertex, node, true);
}

void vmesh_restore_element_ids_at_node(vmesh_node_rec* node) {
  // Ids that are positive or 0 are left alone, so a repeated call does no harm.
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    for (vmesh_record_list_rec* m = vmesh_edge_quads(e); m != nullptr; m = m->next) {
      auto* q = static_cast<vmesh_quad_rec*>(m->item);
      if (q->id < 0) q->id = -q->id;
    }
    for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
      if (f->id < 0) f->id = -f->id;
    }
  }
}
