// The edge, face or base quad of an element between given nodes, chosen among the
// parallel edges that join two nodes, and the entity normal at a face or quad.
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_region.h"
#include "vmesh_mesh_vector.h"

using namespace vmesh_vec;

namespace {

// Being noreturn, it lets callers end on this call without a return value, so the error raised
// here has to leave the routine.
[[noreturn]] void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }

bool is_surface_kind(int type) { return type == VMESH_SURFACE || type == VMESH_PATCH || type == VMESH_SHELL; }

// Rests on the numeric order of the type codes: every code not above VMESH_CURVE counts, so a new
// code placed below it would change the searches that follow.
bool on_vertex_or_curve(const vmesh_node_rec* n) { return n->type <= VMESH_CURVE; }

// Items are matched by address, not by content, and an empty list gives false.
template <class Node>
bool in_list(const Node* list, const void* item) {
  for (; list != nullptr; list = list->next)
    if (list->item == item) return true;
  return false;
}

// The type is tested before the entity is looked up, so the lookup is made for surface kinds only.
// The region may be on either side of the entity, or on both.
bool has_region_side(int type, const void* entity, const vmesh_region_rec* region) {
  if (!is_surface_kind(type) || entity == nullptr) return false;
  const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity);
  return e->first_region == region || e->second_region == region;
}

// Slave copies are passed over; edges of other kinds always pass.
bool passes_slave_check(const vmesh_edge_rec* e) {
  // An edge without an entity passes, as it has no slave flag to read.
  if (e->type == VMESH_CURVE) return e->entity == nullptr || static_cast<const vmesh_curve_rec*>(e->entity)->slave == 0;
  if (is_surface_kind(e->type)) return e->entity == nullptr || vmesh_get_mesh_entity(e->entity)->slave == 0;
  return true;
}

// Reads both slots, so links must point to a pair. Callers ask elem[0].made() first.
bool links_name(const vmesh_elem_slot* links, int type, const void* elem) {
  return links[0].names(type, elem) || links[1].names(type, elem);
}

bool same_owner(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  return e->type == n->type && e->entity == n->entity;
}

// Face and quad edges share the rule; `held` tells whether an edge's list holds the item.
template <class Held>
vmesh_edge_rec* item_edge(int32_t id, const void* entity, vmesh_node_rec* n1, vmesh_node_rec* n2, Held held,
                          const char* routine) {
  vmesh_edge_rec* first = vmesh_find_edge(n1, n2);
  if (first == nullptr) unexpected(routine);
  // No list is searched when the first edge lies on the item's own entity or shares its owner,
  // type and entity alike, with one of its end nodes.
  if (first->entity == entity || same_owner(first, n1) || same_owner(first, n2)) return first;
  if (id == -1) {
    // A temporary item is in no edge's list: the one admissible parallel edge is taken.
    if (vmesh_find_next_edge(n1, n2, first) == nullptr) return first;
    vmesh_edge_rec* candidate = nullptr;
    // The first edge competes only when both ends are vertices. With any other end it is left out,
    // and one of the later parallel edges has to qualify.
    if (n1->type == VMESH_VERTEX && n2->type == VMESH_VERTEX && passes_slave_check(first)) candidate = first;
    for (vmesh_edge_rec* e = vmesh_find_next_edge(n1, n2, first); e != nullptr; e = vmesh_find_next_edge(n1, n2, e)) {
      if (!passes_slave_check(e)) continue;
      // Two admissible edges leave the choice open, which is an error rather than a silent pick of
      // the first. Of three parallel edges between vertices, two being slave copies, the remaining
      // one is returned; with one slave copy this error is raised.
      if (candidate != nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3865, routine, nullptr);
      candidate = e;
    }
    if (candidate == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3865, routine, nullptr);
    return candidate;
  }
  // Starts again at the first edge, which the shortcuts above did not accept but whose list may
  // still hold the item.
  for (vmesh_edge_rec* e = first; e != nullptr; e = vmesh_find_next_edge(n1, n2, e))
    if (held(e)) return e;
  unexpected(routine);
}

// Gives the first node of the face that is neither n1 nor n2, or null if there is none. It is the
// face's apex only when both given nodes belong to the face.
vmesh_node_rec* third_node(const vmesh_face_rec* f, const vmesh_node_rec* n1, const vmesh_node_rec* n2) {
  for (vmesh_node_rec* n : f->node)
    if (n != n1 && n != n2) return n;
  return nullptr;
}

// Tells whether an edge usable in this region links the two nodes. Edges on vertices, curves or
// surfaces count for whichever region asks, while an edge inside a region counts only for its own.
bool joined(vmesh_node_rec* node, const vmesh_node_rec* other, const vmesh_region_rec* region) {
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    // Only id 0 is dropped here. The search below negates the ids of the edges on its path, and
    // those must still count as links between nodes.
    if (e->id == 0 || (e->type == VMESH_REGION && e->entity != region)) continue;
    if ((e->node[0] == node && e->node[1] == other) || (e->node[1] == node && e->node[0] == other)) return true;
  }
  return false;
}

}  // namespace

// Depth-first walk from node along edges usable in the region. It succeeds on reaching a node
// joined to node1, node2 and at least one of node3 and node4. Every node on the way must itself be
// joined to node1 and node2, which keeps the walk close around that pair.
int vmesh_search_edge_connection(vmesh_node_rec* node, vmesh_region_rec* region, vmesh_node_rec* node1,
                                 vmesh_node_rec* node2, vmesh_node_rec* node3, vmesh_node_rec* node4) {
  if (!joined(node, node1, region) || !joined(node, node2, region)) return 0;
  if (joined(node, node3, region) || joined(node, node4, region)) return 1;
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    // Negative ids are edges already on the current path; skipping them keeps the recursion from
    // going round in circles.
    if (e->id <= 0 || (e->type == VMESH_REGION && e->entity != region)) continue;
    vmesh_node_rec* far = e->node[0] == node ? e->node[1] : e->node[0];
    // The sign serves as the visited mark, so edge ids are altered while the search runs and
    // nothing else may rely on them meanwhile.
    e->id = -e->id;
    const int found = vmesh_search_edge_connection(far, region, node1, node2, node3, node4);
    // The mark is removed before the result is looked at, so ids are restored on success as well
    // as on failure. It also frees the edge for another branch of the walk.
    e->id = -e->id;
    if (found != 0) return 1;
  }
  return 0;
}

// The face's membership test goes through the edge's own face list, so the edges must already list
// the face unless its id is -1 or a shortcut applies.
vmesh_edge_rec* vmesh_get_face_edge(const vmesh_face_rec* face, vmesh_node_rec* n1, vmesh_node_rec* n2) {
  return item_edge(
      face->id, face->entity, n1, n2, [face](const vmesh_edge_rec* e) { return vmesh_edge_lists_face(e, face); },
      "vmesh_get_face_edge");
}

vmesh_edge_rec* vmesh_get_quad_edge(const vmesh_quad_rec* quad, vmesh_node_rec* n1, vmesh_node_rec* n2) {
  return item_edge(
      quad->id, quad->entity, n1, n2, [quad](const vmesh_edge_rec* e) { return in_list(vmesh_edge_quads(e), quad); },
      "vmesh_get_quad_edge");
}

// Picks the parallel edge that carries a face or quad on the boundary of the region. An edge
// inside a region, or one without parallels, is returned without that test.
vmesh_edge_rec* vmesh_get_region_elem_edge(vmesh_region_rec* region, vmesh_node_rec* n1, vmesh_node_rec* n2) {
  vmesh_edge_rec* first = vmesh_find_edge(n1, n2);
  if (first == nullptr) unexpected("vmesh_get_region_elem_edge");
  if (first->type == VMESH_REGION || vmesh_find_next_edge(n1, n2, first) == nullptr) return first;
  for (vmesh_edge_rec* e = first; e != nullptr; e = vmesh_find_next_edge(n1, n2, e)) {
    for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
      if (has_region_side(f->type, f->entity, region)) return e;
    }
    for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next) {
      auto* q = static_cast<vmesh_quad_rec*>(l->item);
      if (has_region_side(q->type, q->entity, region)) return e;
    }
  }
  // No edge borders the region. Unlike a missing edge this raises no error, so callers, including
  // those of the pyramid, hexa and wedge variants, can receive null.
  return nullptr;
}

vmesh_edge_rec* vmesh_get_pyram_edge(const vmesh_pyram_rec* pyram, vmesh_node_rec* n1, vmesh_node_rec* n2) {
  return vmesh_get_region_elem_edge(pyram->region, n1, n2);
}

namespace {

// Each surface kind has its own list on the curve, so the type must match the entity; other types
// give false.
bool curve_holds_side(const vmesh_curve_rec* c, int type, const void* entity) {
  switch (type) {
    case VMESH_SURFACE: return in_list(c->bounded_surfaces, entity);
    case VMESH_PATCH: return in_list(c->bounded_patches, entity);
    case VMESH_SHELL: return in_list(c->bounded_shells, entity);
    default: return false;
  }
}

// An edge fits a side in one of three ways: it lies on the side's entity, an edge in its master
// list lies on that entity or on a curve bounding it, or one of its quads lies on the entity.
bool edge_fits_side(const vmesh_edge_rec* e, int type, const void* entity) {
  if (e->type == type && e->entity == entity) return true;
  // The master pointer is read as a list of edges below, and only under these conditions:
  // master-slave handling is on and the edge has a positive id.
  if (vmesh_mesh.master_slave != 0 && vmesh_edge_master(e) != nullptr && e->id > 0) {
    for (auto* l = static_cast<const vmesh_list_rec*>(vmesh_edge_master(e)); l != nullptr; l = l->next) {
      auto* s = static_cast<const vmesh_edge_rec*>(l->item);
      if (s->type == type && s->entity == entity) return true;
      if (s->type == VMESH_CURVE && curve_holds_side(static_cast<const vmesh_curve_rec*>(s->entity), type, entity))
        return true;
    }
  }
  for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next) {
    auto* q = static_cast<const vmesh_quad_rec*>(l->item);
    if (q->type == type && q->entity == entity) return true;
  }
  return false;
}

// The edge of an interface element on the side that node1 lies on.
vmesh_edge_rec* interface_edge(void* entity, bool first_side, vmesh_node_rec* n1, vmesh_node_rec* n2,
                               const char* routine) {
  vmesh_edge_rec* first = vmesh_find_edge(n1, n2);
  if (first == nullptr) unexpected(routine);
  // An edge of interface type needs no choice of side, and neither does an edge without parallels.
  if (first->type == VMESH_INTERFACE || vmesh_find_next_edge(n1, n2, first) == nullptr) return first;
  const vmesh_mesh_entity_rec* i = vmesh_get_mesh_entity(entity);
  // Index into the interface's side arrays: 0 for the side of the element's leading nodes, 1 for
  // the other.
  const int side = first_side ? 0 : 1;
  for (vmesh_edge_rec* e = first; e != nullptr; e = vmesh_find_next_edge(n1, n2, e))
    if (edge_fits_side(e, i->side_type[side], i->side_entity[side])) return e;
  unexpected(routine);
}

bool among(vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* node) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] == node) return true;
  return false;
}

}  // namespace

vmesh_edge_rec* vmesh_get_hexa_edge(const vmesh_hexa_rec* hexa, vmesh_node_rec* n1, vmesh_node_rec* n2) {
  // The entity is a region only when the type is not interface, so this test has to come before
  // the cast.
  if (hexa->type != VMESH_INTERFACE)
    return vmesh_get_region_elem_edge(static_cast<vmesh_region_rec*>(hexa->entity), n1, n2);
  // Nodes 0 to 3 make up the first side. n1 alone decides: with n1 equal to node[5] the edge is
  // sought on side 1, wherever n2 lies.
  return interface_edge(hexa->entity, among(hexa->node, 4, n1), n1, n2, "vmesh_get_hexa_edge");
}

vmesh_edge_rec* vmesh_get_wedge_edge(const vmesh_wedge_rec* wedge, vmesh_node_rec* n1, vmesh_node_rec* n2) {
  if (wedge->type != VMESH_INTERFACE)
    return vmesh_get_region_elem_edge(static_cast<vmesh_region_rec*>(wedge->entity), n1, n2);
  // Same rule as for the hexa with three nodes a side, so node[3] already belongs to side 1.
  return interface_edge(wedge->entity, among(wedge->node, 3, n1), n1, n2, "vmesh_get_wedge_edge");
}

// Goes from cheap and certain to costly: the first edge if no choice is needed, then existing
// links from faces to this tetra, and last a search over the region's boundary faces.
vmesh_edge_rec* vmesh_get_tetra_edge(const vmesh_tetra_rec* tetra, vmesh_node_rec* n1, vmesh_node_rec* n2) {
  const char* routine = "vmesh_get_tetra_edge";
  vmesh_edge_rec* first = vmesh_find_edge(n1, n2);
  if (first == nullptr) unexpected(routine);
  if (first->type == VMESH_REGION || vmesh_find_next_edge(n1, n2, first) == nullptr) return first;
  // Pass one: a face already linked to this tetra.
  for (vmesh_edge_rec* e = first; e != nullptr; e = vmesh_find_next_edge(n1, n2, e))
    for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
      // The slots are compared only once the first one is made, since before that they name no
      // element.
      if (f->elem[0].made() && links_name(f->elem, VMESH_ELEM_TETRA, tetra)) return e;
    }
  vmesh_region_rec* region = vmesh_tetra_region(tetra);
  const vmesh_mesh_entity_rec* r = vmesh_get_mesh_entity(region);
  // Once the region has its face listing and its faces are made, pass one should have found the
  // link. Not finding it is therefore an error, and the search below serves regions whose faces
  // are not made yet.
  if (region->face_listing() != nullptr && r->faces_made != 0) unexpected(routine);
  vmesh_node_rec* other[2] = {};
  // Collects the two tetra nodes off the edge; they are the targets of the connection search and
  // the points measured in pass three.
  for (int i = 0, k = 0; i < 4 && k < 2; ++i)
    if (tetra->node[i] != n1 && tetra->node[i] != n2) other[k++] = tetra->node[i];
  // Pass two: boundary faces whose third node lies inside a surface, by edge connection;
  // pass three: third nodes on vertices and curves, by the side of the other two nodes.
  for (int pass = 2; pass <= 3; ++pass)
    for (vmesh_edge_rec* e = first; e != nullptr; e = vmesh_find_next_edge(n1, n2, e))
      for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
        if (!has_region_side(f->type, f->entity, region)) continue;
        vmesh_node_rec* q = third_node(f, n1, n2);
        // Splits the faces between the passes by where the third node lies, so no face is examined
        // in both.
        if (q == nullptr || on_vertex_or_curve(q) != (pass == 3)) continue;
        if (pass == 3) {
          const vmesh_mesh_entity_rec* s = vmesh_get_mesh_entity(f->entity);
          // With the region on both sides of the entity a normal rules nothing out. Both distances
          // therefore start above the threshold: an eps of 0.001 gives 0.002, and the face goes
          // straight to the connection search.
          double d1 = 2.0 * vmesh_model.eps, d2 = d1;
          if (!(s->first_region == region && s->second_region == region)) {
            double n[3];
            const double area =
                s->first_region == region ? vmesh_get_face_normal(f, n) : vmesh_get_face_opposite_normal(f, n);
            // A face of zero area has no direction to measure against, so the search stops here.
            if (area == 0.0) VMESH_ERROR(VMESH_MANIP_ERROR, 3699, routine, nullptr);
            double a[3], b[3];
            sub(other[0]->point, q->point, a);
            sub(other[1]->point, q->point, b);
            d1 = dot(a, n);
            d2 = dot(b, n);
          }
          if (!(d1 > vmesh_model.eps || d2 > vmesh_model.eps)) continue;
        }
        // Both passes end with this test: the face's third node must be connected through the
        // region to one of the tetra's other two nodes before its edge is accepted.
        if (vmesh_search_edge_connection(q, region, n1, n2, other[0], other[1]) != 0) return e;
      }
  unexpected(routine);
}

namespace {

bool is_curve_edge(const vmesh_edge_rec* e) { return e->type == VMESH_CURVE; }

// The faces of the edge holding the node that lie on an entity with the region on a side.
struct face_pick {
  vmesh_face_rec* region_face = nullptr;
  vmesh_face_rec* boundary_face = nullptr;
  // Tells the caller whether boundary_face, the first one met, is the only candidate.
  int boundary_count = 0;
};

// Since the faces come from the edge, holding the node as well fixes all three corners. A null
// edge gives an empty pick.
face_pick pick_faces(vmesh_edge_rec* e, const vmesh_node_rec* node, const vmesh_region_rec* region) {
  face_pick p;
  if (e == nullptr) return p;
  for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
    if (f->node[0] != node && f->node[1] != node && f->node[2] != node) continue;
    if (f->type == VMESH_REGION) {
      p.region_face = f;
      // A face inside a region settles the matter at once, so the boundary fields may be
      // incomplete when region_face is set.
      return p;
    }
    if (has_region_side(f->type, f->entity, region)) {
      if (p.boundary_count++ == 0) p.boundary_face = f;
    }
  }
  return p;
}

}  // namespace

// Finds the face on three given nodes, where several faces may share the same corners. Each edge
// is paired with the node opposite it: e23 with n1, e31 with n2, e12 with n3. The result may be
// null.
vmesh_face_rec* vmesh_get_common_face_tetra(vmesh_node_rec* n1, vmesh_node_rec* n2, vmesh_node_rec* n3,
                                            vmesh_edge_rec* e23, vmesh_edge_rec* e31, vmesh_edge_rec* e12,
                                            vmesh_region_rec* region, vmesh_node_rec* n4) {
  const char* routine = "vmesh_get_common_face_tetra";
  vmesh_edge_rec* edges[3] = {e23, e31, e12};
  vmesh_node_rec* opposite[3] = {n1, n2, n3};
  // An edge off the curves is enough to look the face up directly; the later steps deal with
  // corners that all lie on curves or vertices.
  for (int i = 0; i < 3; ++i)
    if (edges[i] != nullptr && !is_curve_edge(edges[i])) return vmesh_find_face(edges[i], opposite[i]);
  for (int i = 0; i < 3; ++i)
    if (!on_vertex_or_curve(opposite[i])) return vmesh_find_face(edges[i], opposite[i]);
  const face_pick first = pick_faces(e23, n1, region);
  if (first.region_face != nullptr) return first.region_face;
  // The count on e23 decides: none means there is no such face, one is the answer, and two or more
  // send the search on to the other edges and then to geometry.
  if (first.boundary_count == 0) return nullptr;
  if (first.boundary_count == 1) return first.boundary_face;
  for (int i = 1; i < 3; ++i) {
    const face_pick p = pick_faces(edges[i], opposite[i], region);
    if (p.region_face != nullptr) return p.region_face;
  }
  // Geometric pass: the face on whose region side the fourth node lies.
  for (int i = 0; i < 3; ++i) {
    if (edges[i] == nullptr) continue;
    for (vmesh_face_rec* f : vmesh_edge_faces(edges[i])) {
      if (f->node[0] != opposite[i] && f->node[1] != opposite[i] && f->node[2] != opposite[i]) continue;
      if (!has_region_side(f->type, f->entity, region)) continue;
      const vmesh_mesh_entity_rec* s = vmesh_get_mesh_entity(f->entity);
      // With the region on both sides, the position of the fourth node cannot tell the faces
      // apart.
      if (s->first_region == region && s->second_region == region) unexpected(routine);
      double n[3];
      if (vmesh_get_face_normal(f, n) == 0.0) VMESH_ERROR(VMESH_MANIP_ERROR, 3699, routine, nullptr);
      double d[3];
      // The opposite node is a corner of this face, so the dot product with the normal measures
      // how far the fourth node is off the face's plane.
      sub(n4->point, opposite[i]->point, d);
      const double distance = dot(d, n);
      if (s->first_region == region ? distance < -vmesh_model.eps : distance > vmesh_model.eps) return f;
    }
  }
  return nullptr;
}

// Edges may be passed as null and are looked up only when a step needs them. The steps run from a
// node off the curves, through edges off the curves, to existing links to the tetra, and finally
// to the common-face search.
vmesh_face_rec* vmesh_get_tetra_face(const vmesh_tetra_rec* tetra, vmesh_node_rec* n1, vmesh_node_rec* n2,
                                     vmesh_node_rec* n3, vmesh_edge_rec* e23, vmesh_edge_rec* e31,
                                     vmesh_edge_rec* e12) {
  vmesh_node_rec* nodes[3] = {n1, n2, n3};
  vmesh_edge_rec* edges[3] = {e23, e31, e12};
  // Recorded before any lookup, because the lambda below fills edges in place and would hide which
  // ones the caller supplied.
  const bool given[3] = {e23 != nullptr, e31 != nullptr, e12 != nullptr};
  // Edge i joins the two nodes other than node i.
  auto edge = [&](int i) {
    // Indices wrap around: i = 0 joins nodes 1 and 2, i = 2 joins nodes 0 and 1. The result is
    // kept, so each edge is looked up once.
    if (edges[i] == nullptr) edges[i] = vmesh_get_tetra_edge(tetra, nodes[(i + 1) % 3], nodes[(i + 2) % 3]);
    return edges[i];
  };
  for (int i = 0; i < 3; ++i)
    if (!on_vertex_or_curve(nodes[i])) return vmesh_find_face(edge(i), nodes[i]);
  // Supplied edges are tried first since they cost no lookup; the next loop tests the remaining
  // ones.
  for (int i = 0; i < 3; ++i)
    if (given[i] && !is_curve_edge(edges[i])) return vmesh_find_face(edges[i], nodes[i]);
  for (int i = 0; i < 3; ++i)
    if (!given[i] && !is_curve_edge(edge(i))) return vmesh_find_face(edges[i], nodes[i]);
  // All three on curves: a face already linked to this tetra.
  for (int i = 0; i < 3; ++i) {
    vmesh_node_rec *a = nodes[(i + 1) % 3], *b = nodes[(i + 2) % 3];
    // All parallel edges are walked, not just the one in edges, as the linked face may hang on
    // another of them.
    for (vmesh_edge_rec* e = vmesh_find_edge(a, b); e != nullptr; e = vmesh_find_next_edge(a, b, e)) {
      vmesh_face_rec* f = vmesh_find_face(e, nodes[i]);
      if (f != nullptr && f->elem[0].made() && links_name(f->elem, VMESH_ELEM_TETRA, tetra)) return f;
    }
  }
  // The tetra's node off the face, which the geometric pass of the common-face search measures.
  vmesh_node_rec* fourth = nullptr;
  for (vmesh_node_rec* n : tetra->node)
    if (n != n1 && n != n2 && n != n3) fourth = n;
  return vmesh_get_common_face_tetra(n1, n2, n3, edge(0), edge(1), edge(2), vmesh_tetra_region(tetra), fourth);
}

// Looks for the base through the edge between nodes 0 and 1, which must therefore both be base
// corners, and accepts the quad whose element slots name this pyramid.
vmesh_quad_rec* vmesh_get_pyram_quad(const vmesh_pyram_rec* pyram) {
  vmesh_node_rec *a = pyram->node[0], *b = pyram->node[1];
  for (vmesh_edge_rec* e = vmesh_find_edge(a, b); e != nullptr; e = vmesh_find_next_edge(a, b, e))
    for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next) {
      auto* q = static_cast<vmesh_quad_rec*>(l->item);
      // Quads on a surface that bounds no region are passed over before their element slots are
      // read.
      if (is_surface_kind(q->type) && vmesh_check_entity_bounds_region(q->entity) == 0) continue;
      if (!q->elem[0].made()) continue;
      if (links_name(q->elem, VMESH_ELEM_PYRAM, pyram)) return q;
    }
  unexpected("vmesh_get_pyram_quad");
}

namespace {

// The (u, v) of a corner node on a vertex or a boundary curve of the surface: the
// surface's sides run along u at v = 0, 1 (curves 0, 2) and along v at u = 0, 1 (1, 3).
bool boundary_uv(const vmesh_surface_rec* s, const vmesh_node_rec* node, double uv[2]) {
  for (int k = 0; k < 4; ++k) {
    const vmesh_curve_rec* c = s->curve[k];
    if (c == nullptr) continue;
    auto put = [&](double t) {
      // A reversed curve runs against the surface's parameter: t = 0.25 on reversed curve 0 gives
      // (0.75, 0). On curve 3, not reversed, the same t gives (1, 0.25).
      const double a = s->reversed[k] != 0 ? 1.0 - t : t;
      const double fixed = k < 2 ? 0.0 : 1.0;
      uv[0] = k % 2 == 0 ? a : fixed;
      uv[1] = k % 2 == 0 ? fixed : a;
    };
    if (node->type == VMESH_CURVE && node->entity == c) {
      put(node->param[0]);
      return true;
    }
    if (node->type == VMESH_VERTEX) {
      // Vertices are compared through their physical parents, so distinct vertices with a common
      // parent match. The null tests keep two missing parents from counting as equal.
      auto* v = vmesh_get_physical_parent_vertex(static_cast<vmesh_vertex_rec*>(node->entity));
      // Tested before vertex2, so on a closed curve, whose ends share a parent, the vertex gets t
      // = 0.
      if (v != nullptr && v == vmesh_get_physical_parent_vertex(c->vertex1)) {
        put(0.0);
        return true;
      }
      if (v != nullptr && v == vmesh_get_physical_parent_vertex(c->vertex2)) {
        put(1.0);
        return true;
      }
    }
  }
  return false;
}

// Returns the entity's stored normal for patches and planar surfaces, the caller's buffer when the
// normal is computed, or null when there is none to give. Callers must use the returned pointer,
// as the buffer is left unfilled in the other cases.
const double* entity_normal(int type, void* entity, vmesh_node_rec* const* nodes, int count, double factor,
                            double* normal, const char* routine) {
  if (entity == nullptr) return nullptr;
  vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity);
  if (type == VMESH_PATCH) return e->normal;
  // A shell has no parameters of its own here and borrows the surface it refers to, if any.
  const vmesh_surface_rec* s = type == VMESH_SURFACE ? static_cast<const vmesh_surface_rec*>(entity) : e->surface;
  if (s == nullptr) return nullptr;
  if (vmesh_get_mesh_entity(s)->planar != 0) return e->normal;
  double u = 0.0, v = 0.0;
  bool all_on_entity = true;
  for (int i = 0; i < count; ++i) {
    // Nodes of the entity's own type carry their (u, v) directly; the others are converted in the
    // second loop.
    if (nodes[i]->type == type) {
      u += nodes[i]->param[0];
      v += nodes[i]->param[1];
    } else {
      all_on_entity = false;
    }
  }
  if (!all_on_entity) {
    // The conversion below works only from a surface's own boundary curves, so a shell with a
    // corner elsewhere gets no normal.
    if (type == VMESH_SHELL) return nullptr;
    for (int i = 0; i < count; ++i) {
      if (nodes[i]->type != VMESH_VERTEX && nodes[i]->type != VMESH_CURVE) continue;
      double uv[2];
      if (!boundary_uv(s, nodes[i], uv)) unexpected(routine);
      u += std::fabs(uv[0]);
      v += std::fabs(uv[1]);
    }
  }
  // The factor turns the sums into a mean: corners at u = 0, 0.3 and 0.6 add up to 0.9, and a
  // third of that puts the evaluation at u = 0.3.
  if (vmesh_get_surface_normal(s, u * factor, v * factor, normal) == 0)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3644, routine, "%d", s->id);
  return normal;
}

}  // namespace

const double* vmesh_get_face_entity_normal(const vmesh_face_rec* face, double normal[3]) {
  return entity_normal(face->type, face->entity, face->node, 3, 0.3333333333333333, normal,
                       "vmesh_get_face_entity_normal");
}

// The factor must stay the reciprocal of the node count, here 1/4 for four corners, or the point
// moves off the quad's parametric centre.
const double* vmesh_get_quad_entity_normal(const vmesh_quad_rec* quad, double normal[3]) {
  return entity_normal(quad->type, quad->entity, quad->node, 4, 0.25, normal, "vmesh_get_quad_entity_normal");
}
