// The element callbacks of the output pass: one finite-element element per mesh record,
// with its element group, incidences, owner entity, optional element data and selection.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/zelto_interface.h"

namespace {

// Declared noreturn because callers lean on it: owner indexes the group array right after its slot
// check, and check_interface_ends dereferences both ends after its null check.
[[noreturn]] void unexpected(const char* routine) {
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
}

// A null node becomes id 0, so an optional mid-node or bubble that is absent goes out as 0 and
// needs no test at the call site.
int id_of(const vmesh_node_rec* n) { return n != nullptr ? n->id : 0; }
int mid_of(const vmesh_edge_rec* e) { return e != nullptr ? id_of(vmesh_edge_midnode(e)) : 0; }

bool is_sheet(int type) { return type == VMESH_SURFACE || type == VMESH_PATCH || type == VMESH_SHELL; }

// The owner's element group and selection name for the kind; slot k of the owner types
// that the kind accepts, -1 for an owner it does not.
struct group_rule {
  // Slots are counted per owner type: slot 0 of a region and slot 0 of a surface are different
  // groups, because each owner type has its own entity record.
  int sheet_slot, curve_slot, region_slot, interface_slot;
};

// What the owner lookup yields for one element: the entity record copied out, and the group picked
// from it for the element's kind.
struct owner_facts {
  vmesh_output_entity_rec entity;
  int group = 0;
};

// Picks the slot from the owner type, then reads the group out of that owner's record. A quad on
// an interface uses slot 0 and one on a surface slot 1, while an edge whose type is a surface gets
// -1 and ends in unexpected, before the entity is looked up.
owner_facts owner(int type, const void* entity, const group_rule& rule, const char* routine) {
  int slot = -1;
  if (is_sheet(type)) slot = rule.sheet_slot;
  else if (type == VMESH_CURVE) slot = rule.curve_slot;
  else if (type == VMESH_REGION) slot = rule.region_slot;
  else if (type == VMESH_INTERFACE) slot = rule.interface_slot;
  if (slot < 0) unexpected(routine);
  owner_facts f;
  f.entity = vmesh_get_output_entity(type, entity);
  f.group = f.entity.groups[slot];
  return f;
}

// The rules below must agree with how the groups array is filled. A region keeps tetra, pyram,
// wedge and hexa at slots 0 to 3; an interface shares slot 0 between edges, quads and wedges and
// keeps hexas at slot 1.
constexpr group_rule kEdgeRule{-1, 0, -1, 0};
constexpr group_rule kFaceRule{0, -1, -1, -1};
constexpr group_rule kQuadRule{1, -1, -1, 0};
constexpr group_rule kTetraRule{-1, -1, 0, -1};
constexpr group_rule kPyramRule{-1, -1, 1, -1};
constexpr group_rule kWedgeRule{-1, -1, 2, 0};
constexpr group_rule kHexaRule{-1, -1, 3, 1};

// Neighbour ids of the side links: the element's id when its type is accepted.
int neighbour(const vmesh_elem_link_rec* link, int lo, int hi) {
  // The bounds are inclusive and compare element type codes, so they depend on the numeric order
  // of the VMESH_ELEM constants. Reordering those constants would silently change which neighbours
  // are accepted; a rejected or absent one is reported as 0.
  if (link == nullptr || link->elem == nullptr || link->type < lo || link->type > hi) return 0;
  // The element's kind is not resolved here: the id is read from the first four bytes, so each
  // record a link can point to must begin with its 32-bit id.
  return *static_cast<const int32_t*>(link->elem);
}

// Boundary data: faces (id, type code, property) and edges (id, property).
struct boundary_rec {
  // Sized for a hexa, the largest kind, with 6 faces and 12 edges; smaller kinds fill only the
  // leading slots. Everything starts at zero, and a zero entry means that no entity is named
  // there.
  int face_ids[6] = {}, face_props[6] = {};
  int16_t face_types[6] = {};
  int edge_ids[12] = {}, edge_props[12] = {};
};

void put_edge(boundary_rec& b, int k, const vmesh_edge_rec* e) {
  // Only an edge lying on a curve is named. An edge inside a face or region, or one that was not
  // found, leaves its slot at zero.
  if (e == nullptr || e->type != VMESH_CURVE) return;
  const vmesh_output_entity_rec c = vmesh_get_output_entity(VMESH_CURVE, e->entity);
  b.edge_ids[k] = c.id;
  b.edge_props[k] = c.property;
}

// A face of a surface, patch or shell names it; a face inside the region names nothing.
void put_sheet(boundary_rec& b, int k, int type, const void* entity, const char* routine) {
  if (is_sheet(type)) {
    const vmesh_output_entity_rec s = vmesh_get_output_entity(type, entity);
    b.face_ids[k] = s.id;
    // The code written is the owner type plus one, while a slot without a surface, patch or shell
    // keeps the initial 0.
    b.face_types[k] = static_cast<int16_t>(type + 1);
    b.face_props[k] = s.property;
    return;
  }
  // A face owned by a region is normal and leaves the slot at zero. Any other owner type, an
  // interface included, is an error, which is why the wedge and hexa callbacks skip the lateral
  // faces of interface elements.
  if (type != VMESH_REGION) unexpected(routine);
}

void put_face(boundary_rec& b, int k, const vmesh_face_rec* f, const char* routine) {
  if (f != nullptr) put_sheet(b, k, f->type, f->entity, routine);
}

void put_quad(boundary_rec& b, int k, const vmesh_quad_rec* q, const char* routine) {
  if (q != nullptr) put_sheet(b, k, q->type, q->entity, routine);
}

// The common tail of every callback, from the group hook on.
struct element_out {
  // Borrowed from the owner_facts local of the calling store function, so an element_out must not
  // outlive that call.
  const vmesh_output_entity_rec* entity;
  int16_t owner_type;
  int id;
};

// Called after the element has been output and before its optional property, neighbour and
// boundary data; finish comes last, once that data has been handed over.
void announce(const element_out& e) {
  zelto_set_output_entity(e.owner_type, e.entity->id, e.entity->property);
}

void finish(const element_out& e) {
  zelto_add_elem_to_selection(e.id, e.entity->elem_prop);
  vmesh_step_output_progress();
}

int spec() { return vmesh_get_output_spec(); }

// ---- edges ----

void store_edge(vmesh_edge_rec* r, bool quadratic) {
  // A record with id 0 is not part of the output. The same test opens every store function, and it
  // comes before any group, element or progress call.
  if (r->id == 0) return;
  // When a curve is returned for the edge, it replaces the edge's own entity as owner. The type
  // passed on is still r->type, so it must be one that kEdgeRule accepts, a curve or an interface.
  const vmesh_curve_rec* bar_of = vmesh_get_output_edge_curve(r);
  const owner_facts o = owner(r->type, bar_of != nullptr ? static_cast<const void*>(bar_of) : r->entity.get(), kEdgeRule, "vmesh_store_edge");
  zelto_set_output_elemprop(o.group);
  if (quadratic)
    zelto_output_quadratic_edge(r->id, id_of(r->node[0]), id_of(r->node[1]), id_of(vmesh_edge_midnode(r)));
  else
    zelto_output_linear_edge(r->id, id_of(r->node[0]), id_of(r->node[1]));
  const element_out e{&o.entity, static_cast<int16_t>(r->type), r->id};
  announce(e);
  finish(e);
}

// ---- faces and quads ----

void store_face(vmesh_face_rec* r, bool quadratic) {
  if (r->id == 0) return;
  const char* routine = "vmesh_store_face";
  vmesh_node_rec* const* n = r->node;
  int ids[7] = {id_of(n[0]), id_of(n[1]), id_of(n[2])};
  const int s = spec();
  vmesh_edge_rec* edges[3] = {};
  // Mid-nodes and boundary data both need the edges, so they are looked up once, and not at all
  // for a linear face without boundary data. Edge i joins corner i to the next one: edge 2 joins
  // corners 2 and 0, and its mid-node goes to ids[5].
  if (quadratic || (s & VMESH_OUT_BOUNDARY) != 0)
    for (int i = 0; i < 3; ++i) edges[i] = vmesh_get_face_edge(r, n[i], n[(i + 1) % 3]);
  if (quadratic) {
    for (int i = 0; i < 3; ++i) ids[3 + i] = mid_of(edges[i]);
    ids[6] = id_of(vmesh_face_midnode(r));
  }
  int neighbours[3] = {};
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) {
    // The output order differs from the record's: slot 0 takes side 2, slot 1 takes side 0 and
    // slot 2 takes side 1.
    const int order[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) neighbours[i] = neighbour(vmesh_face_side(r, order[i]), VMESH_ELEM_FACE, VMESH_ELEM_QUAD);
  }
  boundary_rec b;
  if ((s & VMESH_OUT_BOUNDARY) != 0)
    for (int i = 0; i < 3; ++i) put_edge(b, i, edges[i]);
  const owner_facts o = owner(r->type, r->entity, kFaceRule, routine);
  zelto_set_output_elemprop(o.group);
  if (!quadratic) zelto_output_linear_face(r->id, ids);
  else if (vmesh_output_state.bubble_output != 0) zelto_output_quadratic_face_bubble(r->id, ids);
  else zelto_output_quadratic_face(r->id, ids);
  const element_out e{&o.entity, static_cast<int16_t>(r->type), r->id};
  announce(e);
  if ((s & VMESH_OUT_ISO_TYPE) != 0) zelto_output_elem_property(r->mark);
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) zelto_output_face_neighbours(neighbours);
  // A face element has no faces of its own to describe, so the three face arrays are null and only
  // the edge arrays are passed.
  if ((s & VMESH_OUT_BOUNDARY) != 0) zelto_output_face_boundary(nullptr, nullptr, nullptr, b.edge_ids, b.edge_props);
  finish(e);
}

void store_quad(vmesh_quad_rec* r, bool quadratic) {
  if (r->id == 0) return;
  const char* routine = "vmesh_store_quad";
  vmesh_node_rec* const* n = r->node;
  int ids[9] = {id_of(n[0]), id_of(n[1]), id_of(n[2]), id_of(n[3])};
  const int s = spec();
  const bool interface = r->type == VMESH_INTERFACE;
  vmesh_edge_rec* edges[4] = {};
  const bool want_edges = quadratic || (s & VMESH_OUT_BOUNDARY) != 0;
  // The two sides of an interface quad that join its faces have no edge of their own.
  for (int i = 0; i < 4 && want_edges; ++i)
    if (!interface || i % 2 == 0) edges[i] = vmesh_get_quad_edge(r, n[i], n[(i + 1) % 4]);
  if (quadratic) {
    // For an interface quad, edges 1 and 3 were left null above, so ids[5] and ids[7] go out as 0.
    for (int i = 0; i < 4; ++i) ids[4 + i] = mid_of(edges[i]);
    ids[8] = id_of(r->midnode);
  }
  int neighbours[4] = {};
  if ((s & VMESH_OUT_NEIGHBOURS) != 0)
    for (int i = 0; i < 4; ++i) neighbours[i] = neighbour(r->side[i], VMESH_ELEM_FACE, VMESH_ELEM_QUAD);
  boundary_rec b;
  if ((s & VMESH_OUT_BOUNDARY) != 0)
    for (int i = 0; i < 4; ++i) put_edge(b, i, edges[i]);
  const owner_facts o = owner(r->type, r->entity, kQuadRule, routine);
  zelto_set_output_elemprop(o.group);
  if (!quadratic) zelto_output_linear_quad(r->id, ids);
  else if (vmesh_output_state.bubble_output != 0) zelto_output_quadratic_quad_bubble(r->id, ids);
  else zelto_output_quadratic_quad(r->id, ids);
  const element_out e{&o.entity, static_cast<int16_t>(r->type), r->id};
  announce(e);
  if ((s & VMESH_OUT_ISO_TYPE) != 0) zelto_output_elem_property(r->mark);
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) zelto_output_quad_neighbours(neighbours);
  if ((s & VMESH_OUT_BOUNDARY) != 0) zelto_output_quad_boundary(nullptr, nullptr, nullptr, b.edge_ids, b.edge_props);
  finish(e);
}

// ---- volume elements ----

// The volume elements' edge mid-node ids in output order, gathered while the edges
// were there; read back in the same order once the edges are gone.
struct gathered_mids {
  // The list mixes all volume kinds and stores no record ids, so a value's position is its only
  // link to its element. The cursor next moves forward by 6, 8, 9 or 12 per element, depending on
  // the kind.
  std::vector<int32_t> ids;
  std::size_t next = 0;
  bool in_use = false;
};

// One static instance serves the gather, store, use and drop functions, so state left by one pass
// is seen by the next until it is dropped.
gathered_mids& gathered() {
  static gathered_mids g;
  return g;
}

// The mid-node ids of the listed node pairs (1-based) through the kind's edge lookup,
// or the next gathered ones.
template <class R, class F>
void put_mids(const R* r, int* ids, int from, const int (*pairs)[2], int count, F lookup) {
  gathered_mids& g = gathered();
  // In this mode neither the record's nodes nor the lookup is touched, which is what lets the
  // edges be gone by now.
  if (g.in_use) {
    // Guards the copy and keeps next from passing the end of the list. With 10 ids left, a hexa
    // that needs 12 stops here instead of reading beyond the vector.
    if (g.ids.size() - g.next < static_cast<std::size_t>(count)) unexpected("vmesh_store_mesh_default");
    std::copy_n(g.ids.begin() + static_cast<std::ptrdiff_t>(g.next), count, ids + from);
    g.next += static_cast<std::size_t>(count);
    return;
  }
  for (int k = 0; k < count; ++k) ids[from + k] = mid_of(lookup(r, r->node[pairs[k][0] - 1], r->node[pairs[k][1] - 1]));
}

template <class R, class F>
void gather_mids(const R* r, const int (*pairs)[2], int count, F lookup) {
  // Must skip the same records as the store functions do. If an id-0 record were gathered but not
  // stored, each later element would read mid-nodes belonging to another.
  if (r->id == 0) return;
  // Room for the 12 edges of a hexa, the longest pair list.
  int ids[12];
  // Relies on in_use being false, so that put_mids goes through the lookup.
  // vmesh_gather_volume_midnodes sees to that by dropping the old state first.
  put_mids(r, ids, 0, pairs, count, lookup);
  gathered().ids.insert(gathered().ids.end(), ids, ids + count);
}

// Edge lookups tied to the kind, and the edges of a pair list for the boundary data.
template <class R, class F>
void boundary_edges(const R* r, const int (*pairs)[2], int count, F lookup, boundary_rec& b) {
  // Unlike put_mids, this always goes through the lookup, so boundary data needs the nodes and
  // edges present even when the mid-nodes were gathered beforehand.
  for (int k = 0; k < count; ++k) put_edge(b, k, lookup(r, r->node[pairs[k][0] - 1], r->node[pairs[k][1] - 1]));
}

// The order of the pairs fixes the order of the mid-node ids and also of the boundary edges. For a
// tetra, pair 4 is {1, 4}, so its mid-node lands in ids[7] and its curve in edge_ids[3].
constexpr int kTetraPairs[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
constexpr int kPyramPairs[8][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 5}};
constexpr int kWedgeMidPairs[9][2] = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}};
constexpr int kHexaMidPairs[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                      {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};

// node_ids: the corner ids taken before the nodes went, else null.
void store_tetra(vmesh_tetra_rec* r, bool quadratic, const int* node_ids = nullptr) {
  if (r->id == 0) return;
  const char* routine = "vmesh_store_tetra";
  int ids[15] = {};
  // Supplied ids replace only the reading of the corner nodes; the boundary part below still works
  // from r->node.
  for (int i = 0; i < 4; ++i) ids[i] = node_ids != nullptr ? node_ids[i] : id_of(r->node[i]);
  const int s = spec();
  if (quadratic) {
    put_mids(r, ids, 4, kTetraPairs, 6, vmesh_get_tetra_edge);
    // Reorders the face nodes to the output's face order. The faces listed in the boundary part
    // leave out corners 3, 2, 0 and 1 in turn, the same sequence as these slots; the neighbours
    // use it too, so face k means the same face in all three.
    const int slots[4] = {3, 2, 0, 1};
    for (int i = 0; i < 4; ++i) ids[10 + i] = id_of(vmesh_tetra_face_node(r, slots[i]));
    ids[14] = id_of(vmesh_tetra_bubble(r));
  }
  int neighbours[4] = {};
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) {
    const int order[4] = {3, 2, 0, 1};
    for (int i = 0; i < 4; ++i) neighbours[i] = neighbour(vmesh_tetra_side(r, order[i]), VMESH_ELEM_TETRA, VMESH_ELEM_WEDGE);
  }
  boundary_rec b;
  if ((s & VMESH_OUT_BOUNDARY) != 0) {
    vmesh_node_rec* const* n = r->node;
    const int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    for (int k = 0; k < 4; ++k)
      put_face(b, k, vmesh_get_tetra_face(r, n[faces[k][0]], n[faces[k][1]], n[faces[k][2]], nullptr, nullptr, nullptr),
               routine);
    boundary_edges(r, kTetraPairs, 6, vmesh_get_tetra_edge, b);
  }
  const owner_facts o = owner(VMESH_REGION, vmesh_tetra_region(r), kTetraRule, routine);
  zelto_set_output_elemprop(o.group);
  // The ids array is filled alike for both quadratic forms; bubble_output only chooses which call
  // receives it.
  if (!quadratic) zelto_output_linear_tetra(r->id, ids);
  else if (vmesh_output_state.bubble_output != 0) zelto_output_quadratic_tetra_bubble(r->id, ids);
  else zelto_output_quadratic_tetra(r->id, ids);
  const element_out e{&o.entity, VMESH_REGION, r->id};
  announce(e);
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) zelto_output_tetra_neighbours(neighbours);
  if ((s & VMESH_OUT_BOUNDARY) != 0)
    zelto_output_tetra_boundary(b.face_ids, b.face_types, b.face_props, b.edge_ids, b.edge_props);
  finish(e);
}

// A run of linear tetrahedra of one group, without neighbour or boundary data: made
// together, then announced one by one as store_tetra does, their progress steps (where a
// stop may be asked for) after the whole run is in its selections; one by one through
// store_tetra when the model cannot make them so.
struct tetra_run {
  // Upper limit of a run, and the size of its fixed arrays. Only the first count entries hold
  // data; the rest are uninitialised.
  static constexpr int kMost = 256;
  int count = 0;
  int ids[kMost];
  int nodes[4 * kMost];
  int at[kMost];  // the record's index in the caller's lists
  owner_facts facts;
};

void store_tetra_run(const tetra_run& run, vmesh_tetra_rec* const* records, const int* node_ids) {
  // A zero return sends the whole run through store_tetra again, so it has to mean that none of
  // the run's elements were made. The index in at finds both the record and its corner ids: index
  // 5 reads node_ids from position 20.
  if (zelto_output_linear_tetras(run.facts.group, run.ids, run.nodes, run.count) == 0) {
    for (int k = 0; k < run.count; ++k) store_tetra(records[run.at[k]], false, node_ids + 4 * run.at[k]);
    return;
  }
  const vmesh_output_entity_rec& entity = run.facts.entity;
  zelto_announce_linear_tetras(run.facts.group, run.ids, run.nodes, run.count, VMESH_REGION, entity.id,
                               entity.property, entity.elem_prop);
  // Kept apart from the announcement so that a stop during a progress step finds every element of
  // the run already announced and selected.
  for (int k = 0; k < run.count; ++k) {
    zelto_count_output_element();
    vmesh_step_output_progress();
  }
}

void store_pyram(vmesh_pyram_rec* r, bool quadratic) {
  if (r->id == 0) return;
  const char* routine = "vmesh_store_pyram";
  // Layout: 5 corners at 0 to 4, 8 edge mid-nodes at 5 to 12, 5 face nodes at 13 to 17 and the
  // bubble at 18.
  int ids[19] = {};
  for (int i = 0; i < 5; ++i) ids[i] = id_of(r->node[i]);
  const int s = spec();
  if (quadratic) {
    put_mids(r, ids, 5, kPyramPairs, 8, vmesh_get_pyram_edge);
    for (int i = 0; i < 5; ++i) ids[13 + i] = id_of(r->face_node[i]);
    ids[18] = id_of(r->bubble);
  }
  int neighbours[5] = {};
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) {
    // Side 0 is the four-node base, so its neighbour is taken from the range pyram to hexa; the
    // other four sides are triangles and use the range tetra to wedge.
    neighbours[0] = neighbour(r->side[0], VMESH_ELEM_PYRAM, VMESH_ELEM_HEXA);
    for (int i = 1; i < 5; ++i) neighbours[i] = neighbour(r->side[i], VMESH_ELEM_TETRA, VMESH_ELEM_WEDGE);
  }
  boundary_rec b;
  if ((s & VMESH_OUT_BOUNDARY) != 0) {
    vmesh_node_rec* const* n = r->node;
    vmesh_edge_rec* base[4];
    for (int k = 0; k < 4; ++k) base[k] = vmesh_get_pyram_edge(r, n[k], n[(k + 1) % 4]);
    // The base quad is found from its edge between corners 0 and 1 plus the two remaining corners.
    // Each triangle k is found from base edge k and the apex, and fills slot 1 + k.
    put_quad(b, 0, vmesh_find_edge_quad(base[0], n[2], n[3]), routine);
    for (int k = 0; k < 4; ++k) put_face(b, 1 + k, vmesh_find_face(base[k], n[4]), routine);
    boundary_edges(r, kPyramPairs, 8, vmesh_get_pyram_edge, b);
  }
  const owner_facts o = owner(VMESH_REGION, r->region, kPyramRule, routine);
  const zelto_pyramid_rec facts{r->id, o.entity.id, o.entity.property, o.entity.elem_prop};
  zelto_set_output_elemprop(o.group);
  // The pointer refers to a local, so it has to be reset to null before this function returns. It
  // stays set over both the output call and the announcement.
  zelto_set_output_pyram(&facts);
  if (!quadratic) zelto_output_linear_pyram(r->id, ids);
  else if (vmesh_output_state.bubble_output != 0) zelto_output_quadratic_pyram_bubble(r->id, ids);
  else zelto_output_quadratic_pyram(r->id, ids);
  const element_out e{&o.entity, VMESH_REGION, r->id};
  announce(e);
  zelto_set_output_pyram(nullptr);
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) zelto_output_pyram_neighbours(neighbours);
  if ((s & VMESH_OUT_BOUNDARY) != 0)
    zelto_output_pyram_boundary(b.face_ids, b.face_types, b.face_props, b.edge_ids, b.edge_props);
  finish(e);
}

// Both end faces of an interface element must exist and one of them lie on a side entity.
template <class End>
void check_interface_ends(int type, const void* entity, End first, End second, const char* routine) {
  // Elements that are not owned by an interface pass without any test, and their end faces may be
  // null.
  if (type != VMESH_INTERFACE) return;
  if (first == nullptr || second == nullptr) unexpected(routine);
  const vmesh_mesh_entity_rec* i = vmesh_get_mesh_entity(entity);
  // Null side entities are skipped, so an end face without an entity cannot match by accident. One
  // match between either end and either side is enough.
  for (int k = 0; k < 2; ++k)
    if (i->side_entity[k] != nullptr && (first->entity == i->side_entity[k] || second->entity == i->side_entity[k]))
      return;
  unexpected(routine);
}

void store_wedge(vmesh_wedge_rec* r, bool quadratic) {
  if (r->id == 0) return;
  const char* routine = "vmesh_store_wedge";
  // Layout: 6 corners at 0 to 5, 9 edge mid-nodes at 6 to 14, 5 face nodes at 15 to 19 and the
  // bubble at 20.
  int ids[21] = {};
  for (int i = 0; i < 6; ++i) ids[i] = id_of(r->node[i]);
  const int s = spec();
  const bool interface = r->type == VMESH_INTERFACE;
  if (quadratic) {
    put_mids(r, ids, 6, kWedgeMidPairs, 9, vmesh_get_wedge_edge);
    for (int i = 0; i < 5; ++i) ids[15 + i] = id_of(r->face_node[i]);
    ids[20] = id_of(r->bubble);
  }
  int neighbours[5] = {};
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) {
    neighbours[0] = neighbour(r->side[0], VMESH_ELEM_TETRA, VMESH_ELEM_WEDGE);
    neighbours[1] = neighbour(r->side[1], VMESH_ELEM_TETRA, VMESH_ELEM_WEDGE);
    // The two triangular ends keep their places, but the lateral sides are reordered: output slots
    // 2, 3 and 4 take sides 4, 2 and 3.
    const int lateral[3] = {4, 2, 3};
    for (int i = 0; i < 3; ++i) neighbours[2 + i] = neighbour(r->side[lateral[i]], VMESH_ELEM_PYRAM, VMESH_ELEM_HEXA);
  }
  boundary_rec b;
  if ((s & VMESH_OUT_BOUNDARY) != 0) {
    vmesh_node_rec* const* n = r->node;
    vmesh_face_rec* bottom = vmesh_find_face(vmesh_get_wedge_edge(r, n[0], n[1]), n[2]);
    vmesh_face_rec* top = vmesh_find_face(vmesh_get_wedge_edge(r, n[3], n[4]), n[5]);
    // Runs before the ends are stored because put_face accepts a null face silently; for an
    // interface wedge a missing end must be an error.
    check_interface_ends(r->type, r->entity, bottom, top, routine);
    put_face(b, 0, bottom, routine);
    put_face(b, 1, top, routine);
    // Lateral faces of an interface wedge are the interface itself: no entity to name.
    for (int k = 0; k < 3 && !interface; ++k) {
      // Lateral quad k stands on the upright edge at corner a and is completed by the upright at
      // the next corner c. For k = 2 that is the edge from node 2 to node 5 with nodes 0 and 3,
      // stored in slot 4.
      const int a = k, c = (k + 1) % 3;
      put_quad(b, 2 + k, vmesh_find_edge_quad(vmesh_get_wedge_edge(r, n[a], n[a + 3]), n[c], n[c + 3]), routine);
    }
    boundary_edges(r, kWedgeMidPairs, 9, vmesh_get_wedge_edge, b);
  }
  const owner_facts o = owner(r->type, r->entity, kWedgeRule, routine);
  zelto_set_output_elemprop(o.group);
  if (!quadratic) zelto_output_linear_wedge(r->id, ids);
  else if (vmesh_output_state.bubble_output != 0) zelto_output_quadratic_wedge_bubble(r->id, ids);
  else zelto_output_quadratic_wedge(r->id, ids);
  const element_out e{&o.entity, static_cast<int16_t>(r->type), r->id};
  announce(e);
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) zelto_output_wedge_neighbours(neighbours);
  if ((s & VMESH_OUT_BOUNDARY) != 0)
    zelto_output_wedge_boundary(b.face_ids, b.face_types, b.face_props, b.edge_ids, b.edge_props);
  finish(e);
}

void store_hexa(vmesh_hexa_rec* r, bool quadratic) {
  if (r->id == 0) return;
  const char* routine = "vmesh_store_hexa";
  // Layout: 8 corners at 0 to 7, 12 edge mid-nodes at 8 to 19, 6 face nodes at 20 to 25 and the
  // bubble at 26.
  int ids[27] = {};
  for (int i = 0; i < 8; ++i) ids[i] = id_of(r->node[i]);
  const int s = spec();
  const bool interface = r->type == VMESH_INTERFACE;
  if (quadratic) {
    put_mids(r, ids, 8, kHexaMidPairs, 12, vmesh_get_hexa_edge);
    for (int i = 0; i < 6; ++i) ids[20 + i] = id_of(r->face_node[i]);
    ids[26] = id_of(r->bubble);
  }
  int neighbours[6] = {};
  if ((s & VMESH_OUT_NEIGHBOURS) != 0)
    for (int i = 0; i < 6; ++i) neighbours[i] = neighbour(r->side[i], VMESH_ELEM_PYRAM, VMESH_ELEM_HEXA);
  boundary_rec b;
  if ((s & VMESH_OUT_BOUNDARY) != 0) {
    vmesh_node_rec* const* n = r->node;
    vmesh_quad_rec* bottom = vmesh_find_edge_quad(vmesh_get_hexa_edge(r, n[0], n[1]), n[2], n[3]);
    vmesh_quad_rec* top = vmesh_find_edge_quad(vmesh_get_hexa_edge(r, n[4], n[5]), n[6], n[7]);
    check_interface_ends(r->type, r->entity, bottom, top, routine);
    put_quad(b, 0, bottom, routine);
    put_quad(b, 1, top, routine);
    for (int k = 0; k < 4 && !interface; ++k) {
      // Works as for the wedge, with the top corners 4 higher: k = 3 takes the edge from node 3 to
      // node 7 with nodes 0 and 4 and fills slot 5.
      const int a = k, c = (k + 1) % 4;
      put_quad(b, 2 + k, vmesh_find_edge_quad(vmesh_get_hexa_edge(r, n[a], n[a + 4]), n[c], n[c + 4]), routine);
    }
    boundary_edges(r, kHexaMidPairs, 12, vmesh_get_hexa_edge, b);
  }
  const owner_facts o = owner(r->type, r->entity, kHexaRule, routine);
  zelto_set_output_elemprop(o.group);
  if (!quadratic) zelto_output_linear_hexa(r->id, ids);
  else if (vmesh_output_state.bubble_output != 0) zelto_output_quadratic_hexa_bubble(r->id, ids);
  else zelto_output_quadratic_hexa(r->id, ids);
  const element_out e{&o.entity, static_cast<int16_t>(r->type), r->id};
  announce(e);
  if ((s & VMESH_OUT_ISO_TYPE) != 0) zelto_output_elem_property(r->mark);
  if ((s & VMESH_OUT_NEIGHBOURS) != 0) zelto_output_hexa_neighbours(neighbours);
  if ((s & VMESH_OUT_BOUNDARY) != 0)
    zelto_output_hexa_boundary(b.face_ids, b.face_types, b.face_props, b.edge_ids, b.edge_props);
  finish(e);
}

}  // namespace

// These wrappers cast the untyped record without a check, so each must be given records of its own
// kind.
void vmesh_store_linear_edge(void* r) { store_edge(static_cast<vmesh_edge_rec*>(r), false); }
void vmesh_store_linear_face(void* r) { store_face(static_cast<vmesh_face_rec*>(r), false); }
void vmesh_store_linear_quad(void* r) { store_quad(static_cast<vmesh_quad_rec*>(r), false); }
void vmesh_store_linear_tetra(void* r) { store_tetra(static_cast<vmesh_tetra_rec*>(r), false); }
void vmesh_store_linear_tetra_of(vmesh_tetra_rec* r, const int* node_ids) { store_tetra(r, false, node_ids); }
// node_ids holds four corner ids per record, placed by the record's index in the list, so skipped
// records still take up their four places.
void vmesh_store_linear_tetras_of(vmesh_tetra_rec* const* records, const int* node_ids, int count) {
  // A run carries neither neighbour nor boundary data, so either flag sends each record through
  // store_tetra.
  if ((spec() & (VMESH_OUT_NEIGHBOURS | VMESH_OUT_BOUNDARY)) != 0) {
    for (int k = 0; k < count; ++k) store_tetra(records[k], false, node_ids + 4 * k);
    return;
  }
  tetra_run run;
  const void* region = nullptr;
  for (int k = 0; k < count; ++k) {
    const vmesh_tetra_rec* r = records[k];
    if (r->id == 0) continue;  // not handed over: its node ids were not taken
    const void* of = vmesh_tetra_region(r);
    // A run keeps one owner, whose facts are read again only when the owner changes.
    if (run.count > 0 && (of != region || run.count == tetra_run::kMost)) {
      // The old run must go out before run.facts is overwritten, since it is stored under those
      // facts. For 600 tetras of one region the runs are 256, 256 and 88, and the owner is looked
      // up once.
      store_tetra_run(run, records, node_ids);
      run.count = 0;
    }
    // A null region means that no owner has been read yet, so the first record always fetches its
    // facts.
    if (region == nullptr || of != region) {
      run.facts = owner(VMESH_REGION, of, kTetraRule, "vmesh_store_tetra");
      region = of;
    }
    run.ids[run.count] = r->id;
    std::copy_n(node_ids + 4 * k, 4, run.nodes + 4 * run.count);
    run.at[run.count] = k;
    ++run.count;
  }
  // Stores the last run, which no change of owner or full buffer has flushed.
  if (run.count > 0) store_tetra_run(run, records, node_ids);
}
void vmesh_store_linear_pyram(void* r) { store_pyram(static_cast<vmesh_pyram_rec*>(r), false); }
void vmesh_store_linear_wedge(void* r) { store_wedge(static_cast<vmesh_wedge_rec*>(r), false); }
void vmesh_store_linear_hexa(void* r) { store_hexa(static_cast<vmesh_hexa_rec*>(r), false); }
void vmesh_store_quadratic_edge(void* r) { store_edge(static_cast<vmesh_edge_rec*>(r), true); }
void vmesh_store_quadratic_face(void* r) { store_face(static_cast<vmesh_face_rec*>(r), true); }
void vmesh_store_quadratic_quad(void* r) { store_quad(static_cast<vmesh_quad_rec*>(r), true); }
void vmesh_store_quadratic_tetra(void* r) { store_tetra(static_cast<vmesh_tetra_rec*>(r), true); }
void vmesh_store_quadratic_pyram(void* r) { store_pyram(static_cast<vmesh_pyram_rec*>(r), true); }
void vmesh_store_quadratic_wedge(void* r) { store_wedge(static_cast<vmesh_wedge_rec*>(r), true); }
void vmesh_store_quadratic_hexa(void* r) { store_hexa(static_cast<vmesh_hexa_rec*>(r), true); }

// Starts a gathering pass. Next come the gather calls for each record, then
// vmesh_use_volume_midnodes, then the quadratic store calls in the same order across all kinds,
// and finally the drop. The reserve argument counts ids, not elements, and only spares
// reallocation.
void vmesh_gather_volume_midnodes(std::size_t reserve) {
  vmesh_drop_volume_midnodes();
  gathered().ids.reserve(reserve);
}
void vmesh_gather_tetra_midnodes(void* r) {
  gather_mids(static_cast<vmesh_tetra_rec*>(r), kTetraPairs, 6, vmesh_get_tetra_edge);
}
void vmesh_gather_pyram_midnodes(void* r) {
  gather_mids(static_cast<vmesh_pyram_rec*>(r), kPyramPairs, 8, vmesh_get_pyram_edge);
}
void vmesh_gather_wedge_midnodes(void* r) {
  gather_mids(static_cast<vmesh_wedge_rec*>(r), kWedgeMidPairs, 9, vmesh_get_wedge_edge);
}
void vmesh_gather_hexa_midnodes(void* r) {
  gather_mids(static_cast<vmesh_hexa_rec*>(r), kHexaMidPairs, 12, vmesh_get_hexa_edge);
}
// Switches put_mids from lookup to reading back and rewinds the cursor, so calling it again allows
// another pass over the same list.
void vmesh_use_volume_midnodes() {
  gathered().in_use = true;
  gathered().next = 0;
}
void vmesh_drop_volume_midnodes() {
  // Swapping with an empty temporary releases the memory, whereas clear would keep the capacity.
  std::vector<int32_t>().swap(gathered().ids);
  gathered().next = 0;
  gathered().in_use = false;
}
