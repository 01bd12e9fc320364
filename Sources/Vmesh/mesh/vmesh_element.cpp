// Creation, deletion and elementary lookups of the mesh records.
#include <functional>
#include <new>
#include <unordered_map>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh.h"

namespace {

// The record is value-initialised in the pool's storage, so the fields a creator does not set
// start from zero or their defaults, even in an item used before. The storage belongs to the pool;
// nothing here deletes a record singly.
template <class T>
T* new_record(vmesh_pool_rec* pool) {
  return new (vmesh_get_pool_item(pool)) T{};
}

// The side links of the faces that have them, by the face's address.
std::unordered_map<const vmesh_face_rec*, vmesh_face_neighbours_rec*> face_sides;
// The extra records of the tetrahedra that have them, by the tetrahedron's address.
std::unordered_map<const vmesh_tetra_rec*, vmesh_tetra_extra_rec*> tetra_extras;
// The centre nodes and master/slave links of the faces that have them, by the face's address.
std::unordered_map<const vmesh_face_rec*, vmesh_node_rec*> face_midnodes;

// The owners of faces by number, 0 for none; the owner asked for last and its number:
// faces are made by the thousand for one owner in a row.
std::vector<void*> owners{nullptr};
// The number is the entity's index in owners, so the two must grow together, as they do in
// vmesh_owner_number.
std::unordered_map<const void*, uint32_t> owner_numbers;
const void* last_owner = nullptr;
uint32_t last_owner_number = 0;

void put_in_list(vmesh_pool_rec* list, void* record) { vmesh_put_pool_pointer(list, record); }

// With a null point the three values are not written here. The derived nodes take this way and get
// their coordinates from set_mean afterwards.
double* new_coordinates(const double* point) {
  auto* p = static_cast<double*>(vmesh_get_pool_item(vmesh_mesh.coord_pool));
  if (point != nullptr)
    for (int j = 0; j < 3; ++j) p[j] = point[j];
  return p;
}

vmesh_elem_link_rec* new_link(vmesh_pool_rec* pool, int type, void* elem) {
  auto* link = new_record<vmesh_elem_link_rec>(pool);
  link->type = type;
  link->elem = elem;
  return link;
}

// Every node that takes an id is counted, but only the nodes the meshers create are
// checked against the node limit: mid-, centre and bubble nodes come after the mesh is
// made and never end the run, though they count towards a later node's check.
int32_t next_node_id(bool checked) {
  // The count is raised before the test, so with a node_limit of 1000 the 1000th node passes and
  // the 1001st raises the error. A limit of 0 means no limit.
  vmesh_mesh_count_rec& c = vmesh_mesh.nodes;
  ++c.count;
  if (checked && vmesh_mesh.node_limit != 0 && c.count > vmesh_mesh.node_limit)
    VMESH_ERROR(VMESH_MANIP_ERROR, 4015, "vmesh_create_node", nullptr);
  return ++c.last_id;
}

vmesh_mesh_entity_rec* entity_of(const void* entity) { return vmesh_get_mesh_entity(entity); }

// A new record with the next id of its kind, put into the caller's list.
template <class T>
T* new_element(vmesh_pool_rec* pool, vmesh_pool_rec* list, vmesh_mesh_count_rec& counts) {
  auto* r = new_record<T>(pool);
  put_in_list(list, r);
  // The id comes from last_id and not from the count, so the two counters can differ without two
  // elements sharing an id.
  r->id = ++counts.last_id;
  ++counts.count;
  return r;
}

// Both counters of the owning entity: records made and records live.
void raise_counters(const void* entity, int32_t vmesh_mesh_entity_rec::*made, int32_t vmesh_mesh_entity_rec::*live) {
  // An element without an owner is counted in the mesh totals by new_element, but in no entity.
  if (entity == nullptr) return;
  vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity);
  ++(e->*made);
  ++(e->*live);
}

// Point as the sum of the nodes times w.
void set_mean(double* p, vmesh_node_rec* const* nodes, int n, double w) {
  // The target is cleared before the nodes are read, so it must not be the point of one of them.
  // The factor applies to the whole sum: a true mean needs 1/n.
  p[0] = p[1] = p[2] = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 3; ++j) p[j] += nodes[i]->point[j];
  for (int j = 0; j < 3; ++j) p[j] *= w;
}

// The record of a derived node with an id (mid-, centre and bubble nodes).
vmesh_node_rec* new_derived_node(int type, void* entity, vmesh_pool_rec* list) {
  // Only all_nodes of the entity is raised, where vmesh_create_node raises nodes as well. The
  // parameter and the octant stay unset, and the coordinates are unwritten until the caller fills
  // them.
  auto* n = new_record<vmesh_node_rec>(vmesh_mesh.node_pool);
  put_in_list(list, n);
  n->id = next_node_id(false);
  n->point = new_coordinates(nullptr);
  n->type = type;
  n->entity = entity;
  if (entity != nullptr) ++entity_of(entity)->all_nodes;
  return n;
}

bool is_surface_kind(int type) { return type == VMESH_SURFACE || type == VMESH_PATCH || type == VMESH_SHELL; }

// Diagonal links of a quad: wanted with renumbering on where its entity's nodes are
// output and it is no slave copy; a degenerate interface quad gets none.
bool quad_has_diagonals(const vmesh_quad_rec* q) {
  if (vmesh_mesh.renumbering_type == 0) return false;
  const int t = q->type;
  if (!is_surface_kind(t) && t != VMESH_REGION && t != VMESH_INTERFACE) return true;
  if (q->entity == nullptr || entity_of(q->entity)->node_output != 1) return false;
  if (is_surface_kind(t) && entity_of(q->entity)->slave != 0) return false;
  if (t == VMESH_INTERFACE && (q->node[0] == q->node[3] || q->node[1] == q->node[2])) return false;
  return true;
}

void add_diagonal(vmesh_node_rec* a, vmesh_node_rec* b) { vmesh_add_item_to_head(&a->diagonals, b); }

void add_diagonal_pair(vmesh_node_rec* a, vmesh_node_rec* b) {
  add_diagonal(a, b);
  add_diagonal(b, a);
}

// Elements in a region always get element links; those on a surface, patch or shell only if that
// entity bounds a region. All other kinds get none.
bool links_wanted(int type, const void* entity) {
  if (type == VMESH_REGION) return true;
  return is_surface_kind(type) && vmesh_check_entity_bounds_region(entity) != 0;
}

// Nodes are compared by address, so two distinct nodes at the same place do not match.
bool holds_node(vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* node) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] == node) return true;
  return false;
}

vmesh_elem_link_rec* new_origin(int type, void* elem) { return new_link(vmesh_mesh.origin_pool, type, elem); }

}  // namespace

void vmesh_refuse_elem_slot() {
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_elem_slot", nullptr);
}

void vmesh_face_chain::refuse(const vmesh_face_rec*) {
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_link_edge_face", nullptr);
}

namespace {

// A link is kept per pair of face and edge, so one face can have a separate link for each of its
// edges.
struct aside_key {
  const vmesh_face_rec* face;
  const vmesh_edge_rec* edge;
  bool operator==(const aside_key&) const = default;
};
struct aside_hash {
  std::size_t operator()(const aside_key& k) const {
    // The factor makes the two parts count differently, so exchanging the face and edge hashes
    // does not in general give the same value.
    return std::hash<const void*>{}(k.face) * 31 + std::hash<const void*>{}(k.edge);
  }
};
// The keys are addresses. An entry must be dropped before its face or edge item is used for
// another record, or make_aside would find the key taken and refuse it. A reference to a stored
// link stays valid while other entries come and go.
std::unordered_map<aside_key, vmesh_face_link, aside_hash> asides;

}  // namespace

// The pair must have been entered by make_aside. The lookup relies on refuse not returning, since
// there is no link to hand out when the pair is absent.
vmesh_face_link& vmesh_face_chain::aside(const vmesh_face_rec* f, const vmesh_edge_rec* e) {
  const auto it = asides.find({f, e});
  if (it == asides.end()) refuse(f);
  return it->second;
}

vmesh_face_link& vmesh_face_chain::make_aside(const vmesh_face_rec* f, const vmesh_edge_rec* e) {
  // try_emplace leaves an existing entry as it is, so a pair made twice is refused and its first
  // link is not overwritten. A new link starts from 0.
  const auto [it, made] = asides.try_emplace({f, e}, 0);
  if (!made) refuse(f);
  return it->second;
}

// Dropping a pair that has no entry does nothing.
void vmesh_face_chain::drop_aside(const vmesh_face_rec* f, const vmesh_edge_rec* e) { asides.erase({f, e}); }

// This ends every reference that aside or make_aside has handed out.
void vmesh_face_chain::clear_asides() { asides = {}; }

// A face that is not linked to the edge is an error here, where vmesh_unlink_edge_face merely
// reports it by its result.
void vmesh_detach_edge_face(vmesh_edge_rec* e, const vmesh_face_rec* f) {
  if (!vmesh_unlink_edge_face(e, f)) VMESH_ERROR(VMESH_MANIP_ERROR, 3708, "vmesh_detach_item_list", nullptr);
}

// The parameters follow the type: one value on a curve, two on a surface, patch or shell, each 0
// when the caller passes none. Other types ignore param. The octant link comes last because it
// reads the node's point and type.
vmesh_node_rec* vmesh_create_node(const double point[3], const double* param, int type, void* entity,
                                  vmesh_pool_rec* list) {
  auto* n = new_record<vmesh_node_rec>(vmesh_mesh.node_pool);
  put_in_list(list, n);
  n->id = next_node_id(true);
  n->point = new_coordinates(point);
  n->type = type;
  n->entity = entity;
  switch (type) {
    // The parameter pointer shares the coordinates instead of copying them, so moving the point
    // moves the parameter as well. Region nodes do the same.
    case VMESH_VERTEX: n->param = n->point; break;
    case VMESH_CURVE:
      n->param = static_cast<double*>(vmesh_get_pool_item(vmesh_mesh.u_pool));
      n->param[0] = param != nullptr ? param[0] : 0.0;
      break;
    case VMESH_SURFACE:
    case VMESH_PATCH:
    case VMESH_SHELL:
      n->param = static_cast<double*>(vmesh_get_pool_item(vmesh_mesh.uv_pool));
      n->param[0] = param != nullptr ? param[0] : 0.0;
      n->param[1] = param != nullptr ? param[1] : 0.0;
      break;
    case VMESH_REGION: n->param = n->point; break;
    default: break;
  }
  // A vertex node has its entity recorded but is not counted in it.
  if (type != VMESH_VERTEX && entity != nullptr) {
    vmesh_mesh_entity_rec* e = entity_of(entity);
    ++e->all_nodes;
    ++e->nodes;
  }
  vmesh_link_node_octant(n);
  return n;
}

// Without an octree this returns null and leaves the node unlinked. Otherwise the search starts at
// the root and leaves the octant it settles on in the local pointer, which the node then records
// together with the mesh size there.
vmesh_octant_rec* vmesh_link_node_octant(vmesh_node_rec* node) {
  vmesh_octant_rec* octant = vmesh_mesh.root_octant;
  if (octant == nullptr) return nullptr;
  const double size = vmesh_get_octree_mesh_size(&octant, node->point, 1);
  node->octant = octant;
  node->size = static_cast<float>(size);
  // A node that is not in a region sets the status to 4 whatever it was. A region node only moves
  // 2 to 3 and leaves other values alone, so a status of 4 survives later region nodes.
  if (node->type != VMESH_REGION)
    octant->status = 4;
  else if (octant->status == 2)
    octant->status = 3;
  vmesh_add_octant_node(octant->links, node);
  return octant;
}

// The node must be linked to an octant. The pointer is cleared afterwards, so a second removal
// raises the error instead of searching the octant's list again.
void vmesh_remove_node_from_octant(vmesh_node_rec* node) {
  if (node->octant == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3708, "vmesh_remove_node_from_octant", nullptr);
  vmesh_detach_octant_node(node->octant->links, node);
  node->octant = nullptr;
}

// Both end nodes must exist. The edge enters the list of each, and num_edges is raised in step:
// vmesh_find_edge uses that counter to choose the shorter list and to decide that a front ring is
// complete.
vmesh_edge_rec* vmesh_create_edge(vmesh_node_rec* node1, vmesh_node_rec* node2, int type, void* entity,
                                  vmesh_pool_rec* list) {
  auto* e = new_element<vmesh_edge_rec>(vmesh_mesh.edge_pool, list, vmesh_mesh.edges);
  e->type = type;
  // The owner is recorded only for types from curve to interface; for others the entity passed in
  // is dropped and nothing is counted in it.
  if (type >= VMESH_CURVE && type <= VMESH_INTERFACE) {
    e->entity = entity;
    raise_counters(entity, &vmesh_mesh_entity_rec::edges_made, &vmesh_mesh_entity_rec::edges_live);
  }
  e->node[0] = node1;
  e->node[1] = node2;
  ++node1->num_edges;
  ++node2->num_edges;
  vmesh_add_item_to_head(&node1->edges, e);
  vmesh_add_item_to_head(&node2->edges, e);
  return e;
}

// The face goes into the mesh's own pool unless the caller names another, but its id and the mesh
// totals come from the same counters either way.
vmesh_face_rec* vmesh_create_face(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_node_rec* node3, int type,
                                  void* entity, vmesh_pool_rec* list, vmesh_pool_rec* face_pool) {
  auto* f =
      new_element<vmesh_face_rec>(face_pool != nullptr ? face_pool : vmesh_mesh.face_pool, list, vmesh_mesh.faces);
  // A pool item handed out again must not find the side links of the face it held.
  if (!face_sides.empty()) face_sides.erase(f);
  if (!face_midnodes.empty()) face_midnodes.erase(f);
  f->type = type;
  if (type >= VMESH_SURFACE && type <= VMESH_SHELL) {
    f->entity = entity;
    raise_counters(entity, &vmesh_mesh_entity_rec::faces_made, &vmesh_mesh_entity_rec::faces_live);
  }
  f->node[0] = node1;
  f->node[1] = node2;
  f->node[2] = node3;
  // Only faces that can have volume elements beside them have their two element slots opened.
  if (links_wanted(type, entity)) {
    f->elem[0].make_open();
    f->elem[1].make_open();
  }
  return f;
}

vmesh_quad_rec* vmesh_create_quad(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_node_rec* node3,
                                  vmesh_node_rec* node4, int type, void* entity, vmesh_pool_rec* list) {
  auto* q = new_element<vmesh_quad_rec>(vmesh_mesh.quad_pool, list, vmesh_mesh.quads);
  q->type = type;
  // The range reaches to interfaces here, while vmesh_create_face stops at shells, so a quad of a
  // region or an interface keeps its owner.
  if (type >= VMESH_SURFACE && type <= VMESH_INTERFACE) {
    q->entity = entity;
    raise_counters(entity, &vmesh_mesh_entity_rec::quads_made, &vmesh_mesh_entity_rec::quads_live);
  }
  q->node[0] = node1;
  q->node[1] = node2;
  q->node[2] = node3;
  q->node[3] = node4;
  if (links_wanted(type, entity)) {
    q->elem[0].make_open();
    q->elem[1].make_open();
  }
  // The test comes after the type, entity and nodes are stored because quad_has_diagonals reads
  // them. Each diagonal is entered at both of its ends, which makes four links.
  if (quad_has_diagonals(q)) {
    add_diagonal(node1, node3);
    add_diagonal(node2, node4);
    add_diagonal(node3, node1);
    add_diagonal(node4, node2);
  }
  return q;
}

vmesh_tetra_rec* vmesh_create_tetra(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_node_rec* node3,
                                    vmesh_node_rec* node4, vmesh_region_rec* region, vmesh_pool_rec* list) {
  auto* t = new_element<vmesh_tetra_rec>(vmesh_mesh.tetra_pool, list, vmesh_mesh.tetras);
  // A pool item handed out again must not find the extra record of the tetrahedron it held.
  if (!tetra_extras.empty()) tetra_extras.erase(t);
  raise_counters(region, &vmesh_mesh_entity_rec::tetras_made, &vmesh_mesh_entity_rec::tetras_live);
  // The region is not stored as a pointer but as a place in a table, 0 for none; see the setter
  // for the numbering.
  vmesh_set_tetra_region(t, region);
  t->node[0] = node1;
  t->node[1] = node2;
  t->node[2] = node3;
  t->node[3] = node4;
  return t;
}

// The apex goes into place 4 after the base nodes 0 to 3. create_bubble_node relies on this order
// for its weights.
vmesh_pyram_rec* vmesh_create_pyram(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_node_rec* node3,
                                    vmesh_node_rec* node4, vmesh_node_rec* apex, vmesh_region_rec* region,
                                    vmesh_pool_rec* list) {
  auto* p = new_element<vmesh_pyram_rec>(vmesh_mesh.pyram_pool, list, vmesh_mesh.pyrams);
  raise_counters(region, &vmesh_mesh_entity_rec::pyrams_made, &vmesh_mesh_entity_rec::pyrams_live);
  p->region = region;
  p->node[0] = node1;
  p->node[1] = node2;
  p->node[2] = node3;
  p->node[3] = node4;
  p->node[4] = apex;
  return p;
}

vmesh_wedge_rec* vmesh_create_wedge(vmesh_node_rec* const node[6], int type, void* entity, vmesh_pool_rec* list) {
  auto* w = new_element<vmesh_wedge_rec>(vmesh_mesh.wedge_pool, list, vmesh_mesh.wedges);
  w->type = type;
  w->entity = entity;
  // Type and entity are stored whatever the type, but the entity's counters are raised only for a
  // region or an interface.
  if (type == VMESH_REGION || type == VMESH_INTERFACE)
    raise_counters(entity, &vmesh_mesh_entity_rec::wedges_made, &vmesh_mesh_entity_rec::wedges_live);
  for (int i = 0; i < 6; ++i) w->node[i] = node[i];
  return w;
}

vmesh_hexa_rec* vmesh_create_hexa(vmesh_node_rec* const node[8], int type, void* entity, vmesh_pool_rec* list) {
  auto* h = new_element<vmesh_hexa_rec>(vmesh_mesh.hexa_pool, list, vmesh_mesh.hexas);
  h->type = type;
  h->entity = entity;
  if (type == VMESH_REGION || type == VMESH_INTERFACE)
    raise_counters(entity, &vmesh_mesh_entity_rec::hexas_made, &vmesh_mesh_entity_rec::hexas_live);
  for (int i = 0; i < 8; ++i) h->node[i] = node[i];
  if (vmesh_mesh.renumbering_type != 0) {
    vmesh_node_rec* const* n = h->node;
    // The four space diagonals join corners 0-6, 2-4, 1-7 and 3-5, each entered at both ends.
    if (type != VMESH_INTERFACE) {
      add_diagonal_pair(n[0], n[6]);
      add_diagonal_pair(n[2], n[4]);
      add_diagonal_pair(n[1], n[7]);
      add_diagonal_pair(n[3], n[5]);
    } else {
      // Opposite nodes that coincide leave a degenerate interface hexa without diagonals.
      if (n[0] != n[4] && n[2] != n[6]) {
        // The two groups are tested apart. If nodes 0 and 4 coincide but 1, 5 and 3, 7 are
        // distinct, links 0-6 and 2-4 are left out while 1-7 and 3-5 are still made.
        add_diagonal_pair(n[0], n[6]);
        add_diagonal_pair(n[2], n[4]);
      }
      if (n[5] != n[1] && n[7] != n[3]) {
        add_diagonal_pair(n[1], n[7]);
        add_diagonal_pair(n[3], n[5]);
      }
    }
  }
  return h;
}

// Only edges on curves, surfaces, patches and shells are accepted. The new node is recorded in the
// edge and placed halfway: ends at x = 0 and x = 2 give x = 1.
vmesh_node_rec* vmesh_create_edge_midnode(vmesh_edge_rec* edge) {
  if (edge->type < VMESH_CURVE || edge->type > VMESH_SHELL)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3198, "vmesh_create_edge_midnode", nullptr);
  vmesh_node_rec* n = new_derived_node(edge->type, edge->entity, vmesh_mesh.midnodes);
  vmesh_set_edge_midnode(edge, n);
  ++vmesh_mesh.midnode_count;
  set_mean(n->point, edge->node, 2, 0.5);
  // The midnode's list points back to its edge, but num_edges is not raised: the edge does not end
  // at this node.
  vmesh_add_item_to_head(&n->edges, edge);
  return n;
}

namespace {

// The type is checked before anything is created, so a refused element leaves the counters alone.
// The origin link leads from the node back to its element, and the factor w must be one over n.
vmesh_node_rec* create_centre_node(int type, void* entity, vmesh_node_rec* const* nodes, int n, double w, int elem_type,
                                   void* elem, const char* routine) {
  if (!is_surface_kind(type)) VMESH_ERROR(VMESH_MANIP_ERROR, 3198, routine, nullptr);
  vmesh_node_rec* c = new_derived_node(type, entity, vmesh_mesh.centre_nodes);
  ++vmesh_mesh.centre_count;
  set_mean(c->point, nodes, n, w);
  c->origin = new_origin(elem_type, elem);
  return c;
}

// A temporary centre node of a region face or quad: no id, not counted as a node. With
// boundary-conforming elements it keeps the element's edges when one of them lies off
// the region.
vmesh_node_rec* create_tmp_centre_node(void* entity, int n, int elem_type, vmesh_edge_rec* const* edges) {
  auto* c = new_record<vmesh_node_rec>(vmesh_mesh.node_pool);
  put_in_list(vmesh_mesh.tmp_centre_nodes, c);
  ++vmesh_mesh.tmp_centre_count;
  c->point = new_coordinates(nullptr);
  c->type = VMESH_REGION;
  c->entity = entity;
  if (edges != nullptr) {
    bool off_region = false;
    // Each entry is read here, so a caller that passes edges must have found all n of them.
    for (int i = 0; i < n; ++i) off_region = off_region || edges[i]->type != VMESH_REGION;
    // Pushed in reverse so that the list reads in the element's order from its head.
    if (off_region)
      for (int i = n - 1; i >= 0; --i) vmesh_add_item_to_head(&c->edges, edges[i]);
  }
  // The link carries only the kind of the element; its pointer is null, unlike the origin of a
  // centre node with an id.
  c->origin = new_origin(elem_type, nullptr);
  return c;
}

bool all_region_nodes(vmesh_node_rec* const* nodes, int n) {
  for (int i = 0; i < n; ++i)
    if (nodes[i]->type != VMESH_REGION) return false;
  return true;
}

// The node count and weights follow from the element kind. Any kind not named takes the pyramid
// branch, which reads five nodes.
vmesh_node_rec* create_bubble_node(void* entity, vmesh_node_rec* const* nodes, int elem_type, void* elem) {
  vmesh_node_rec* b = new_derived_node(VMESH_REGION, entity, vmesh_mesh.bubble_nodes);
  ++vmesh_mesh.bubble_count;
  switch (elem_type) {
    case VMESH_ELEM_TETRA: set_mean(b->point, nodes, 4, 0.25); break;
    case VMESH_ELEM_WEDGE: set_mean(b->point, nodes, 6, 0.16666666666666666); break;
    case VMESH_ELEM_HEXA: set_mean(b->point, nodes, 8, 0.125); break;
    default:
      // On the axis at three eighths of the height.
      set_mean(b->point, nodes, 4, 0.15625);
      // The weights sum to one: 4 x 0.15625 = 0.625 for the base and 0.375 for the apex. A base at
      // height 0 with the apex at 8 puts the node at 3.
      for (int j = 0; j < 3; ++j) b->point[j] += 0.375 * nodes[4]->point[j];
      break;
  }
  b->origin = new_origin(elem_type, elem);
  return b;
}

}  // namespace

// This is defined after owners so that the vector is already built when its address is taken. The
// address holds only until the vector grows, so vmesh_owner_number sets it again after each
// addition.
void* const* vmesh_owner_table = owners.data();

// Numbers are given in the order entities are first asked for, starting at 1 because place 0 is
// filled from the start. Asking again gives the same number, as no entry is ever removed. A run of
// calls for one owner is answered from the last result without a map lookup.
uint32_t vmesh_owner_number(const void* entity) {
  if (entity == last_owner && entity != nullptr) return last_owner_number;
  const auto [it, made] = owner_numbers.try_emplace(entity, static_cast<uint32_t>(owners.size()));
  if (made) {
    owners.push_back(const_cast<void*>(entity));
    vmesh_owner_table = owners.data();
  }
  last_owner = entity;
  last_owner_number = it->second;
  return last_owner_number;
}

// The test for an empty table saves hashing the address in meshes where no face has a centre node.
vmesh_node_rec* vmesh_face_midnode(const vmesh_face_rec* f) {
  if (face_midnodes.empty()) return nullptr;
  const auto it = face_midnodes.find(f);
  return it != face_midnodes.end() ? it->second : nullptr;
}

// A null midnode removes the entry, so the table holds only faces that really have one.
void vmesh_set_face_midnode(vmesh_face_rec* f, vmesh_node_rec* midnode) {
  if (midnode != nullptr)
    face_midnodes[f] = midnode;
  else if (!face_midnodes.empty())
    face_midnodes.erase(f);
}

vmesh_node_rec* vmesh_create_face_midnode(vmesh_face_rec* face) {
  vmesh_node_rec* c = create_centre_node(face->type, face->entity, face->node, 3, 0.3333333333333333,
                                         VMESH_ELEM_FACE, face, "vmesh_create_face_midnode");
  vmesh_set_face_midnode(face, c);
  return c;
}

vmesh_node_rec* vmesh_create_quad_midnode(vmesh_quad_rec* quad) {
  return quad->midnode = create_centre_node(quad->type, quad->entity, quad->node, 4, 0.25, VMESH_ELEM_QUAD, quad,
                                            "vmesh_create_quad_midnode");
}

// Edge k lies opposite node k: edge 0 joins nodes 1 and 2. The edges are looked up only for
// boundary-conforming elements with at least one node off the region; otherwise the array stays
// unset and null is passed in its place.
vmesh_node_rec* vmesh_create_tmp_face_midnode(vmesh_face_rec* face) {
  vmesh_edge_rec* edges[3];
  const bool conforming = vmesh_mesh.boundary_conforming != 0 && !all_region_nodes(face->node, 3);
  if (conforming) {
    vmesh_node_rec* const* n = face->node;
    edges[0] = vmesh_get_face_edge(face, n[1], n[2]);
    edges[1] = vmesh_get_face_edge(face, n[2], n[0]);
    edges[2] = vmesh_get_face_edge(face, n[0], n[1]);
  }
  vmesh_node_rec* c = create_tmp_centre_node(face->entity, 3, VMESH_ELEM_FACE, conforming ? edges : nullptr);
  vmesh_set_face_midnode(face, c);
  return c;
}

vmesh_node_rec* vmesh_create_tmp_quad_midnode(vmesh_quad_rec* quad) {
  vmesh_edge_rec* edges[4];
  const bool conforming = vmesh_mesh.boundary_conforming != 0 && !all_region_nodes(quad->node, 4);
  // Edge i joins node i with the next one round the quad; the remainder closes the ring, so edge 3
  // joins nodes 3 and 0.
  if (conforming)
    for (int i = 0; i < 4; ++i) edges[i] = vmesh_get_quad_edge(quad, quad->node[i], quad->node[(i + 1) % 4]);
  return quad->midnode = create_tmp_centre_node(quad->entity, 4, VMESH_ELEM_QUAD, conforming ? edges : nullptr);
}


// The record is made at the first request, so merely asking adds the face to the table; use
// vmesh_face_side to look without adding. The result points into the pool record, not into the
// map, and so survives the map's growth.
vmesh_elem_link_rec** vmesh_get_face_sides(vmesh_face_rec* f) {
  vmesh_face_neighbours_rec*& n = face_sides[f];
  if (n == nullptr) n = new_record<vmesh_face_neighbours_rec>(vmesh_mesh.face_neighbours_pool);
  return n->side;
}

// A face without side links gives null, the same answer as an empty side.
vmesh_elem_link_rec* vmesh_face_side(const vmesh_face_rec* f, int k) {
  if (face_sides.empty()) return nullptr;
  const auto it = face_sides.find(f);
  return it != face_sides.end() ? it->second->side[k] : nullptr;
}

// All three tables are keyed by addresses, so they must be emptied together when the records
// behind those addresses go. The records in the pools are not released here.
void vmesh_clear_face_sides() {
  face_sides = {};
  face_midnodes = {};
  vmesh_face_chain::clear_asides();
}

// Places count from 1 so that 0 can mean no region. With regions A and B in the table, B gets
// place 2, and a new region C is appended and gets 3. Entries must not be removed or reordered
// while tetrahedra hold their places.
void vmesh_set_tetra_region(vmesh_tetra_rec* t, vmesh_region_rec* region) {
  if (region == nullptr) {
    t->region_place = 0;
    return;
  }
  std::vector<vmesh_region_rec*>& regions = vmesh_mesh.tetra_regions;
  // Tetrahedra come region by region: the last place is the likely one.
  for (std::size_t k = regions.size(); k-- > 0;)
    if (regions[k] == region) {
      t->region_place = static_cast<int32_t>(k + 1);
      return;
    }
  regions.push_back(region);
  t->region_place = static_cast<int32_t>(regions.size());
}

// The record is made on first use and kept in the edge itself, so later calls return the same one.
vmesh_edge_extra_rec* vmesh_get_edge_extra(vmesh_edge_rec* e) {
  if (e->extra == nullptr) e->extra = new_record<vmesh_edge_extra_rec>(vmesh_mesh.edge_extra_pool);
  return e->extra;
}

// This adds a record when there is none, whereas vmesh_find_tetra_extra only looks. The reference
// into the map is filled at once, so the table never keeps a null entry.
vmesh_tetra_extra_rec* vmesh_get_tetra_extra(vmesh_tetra_rec* t) {
  vmesh_tetra_extra_rec*& x = tetra_extras[t];
  if (x == nullptr) x = new_record<vmesh_tetra_extra_rec>(vmesh_mesh.tetra_extra_pool);
  return x;
}

vmesh_tetra_extra_rec* vmesh_find_tetra_extra(const vmesh_tetra_rec* t) {
  if (tetra_extras.empty()) return nullptr;
  const auto it = tetra_extras.find(t);
  return it != tetra_extras.end() ? it->second : nullptr;
}

void vmesh_clear_tetra_extras() { tetra_extras = {}; }

// The bubble node sits in the tetrahedron's extra record, which is made here if needed; the other
// element kinds hold it in their own record.
vmesh_node_rec* vmesh_create_tetra_bubble_node(vmesh_tetra_rec* t) {
  return vmesh_get_tetra_extra(t)->bubble = create_bubble_node(vmesh_tetra_region(t), t->node, VMESH_ELEM_TETRA, t);
}

vmesh_node_rec* vmesh_create_pyram_bubble_node(vmesh_pyram_rec* p) {
  return p->bubble = create_bubble_node(p->region, p->node, VMESH_ELEM_PYRAM, p);
}

vmesh_node_rec* vmesh_create_wedge_bubble_node(vmesh_wedge_rec* w) {
  return w->bubble = create_bubble_node(w->entity, w->node, VMESH_ELEM_WEDGE, w);
}

vmesh_node_rec* vmesh_create_hexa_bubble_node(vmesh_hexa_rec* h) {
  return h->bubble = create_bubble_node(h->entity, h->node, VMESH_ELEM_HEXA, h);
}

// The record stays where it is, and an id of 0 marks it as deleted. Both end nodes lose the edge
// from list and counter alike, which keeps num_edges in step for vmesh_find_edge.
void vmesh_delete_edge(vmesh_edge_rec* edge) {
  vmesh_unchain_edge(edge);
  edge->id = 0;
  vmesh_detach_item_list(&edge->node[0]->edges, edge);
  vmesh_detach_item_list(&edge->node[1]->edges, edge);
  --edge->node[0]->num_edges;
  --edge->node[1]->num_edges;
}

void vmesh_delete_quad(vmesh_quad_rec* quad) {
  quad->id = 0;
  // The four removals mirror the four links made at creation. They go through the quad's present
  // nodes, so the nodes must not have been exchanged since.
  if (!quad_has_diagonals(quad)) return;
  vmesh_node_rec* const* n = quad->node;
  vmesh_detach_item_list(&n[0]->diagonals, n[2]);
  vmesh_detach_item_list(&n[1]->diagonals, n[3]);
  vmesh_detach_item_list(&n[2]->diagonals, n[0]);
  vmesh_detach_item_list(&n[3]->diagonals, n[1]);
}

namespace {

// This tests only one end. The callers take the edges from the other node's list, so the pair is
// complete.
bool edge_joins(const vmesh_edge_rec* e, const vmesh_node_rec* node) {
  return e->node[0] == node || e->node[1] == node;
}

}  // namespace

// A null node or two equal nodes give null. Where several edges join the same two nodes, the first
// in node1's list is returned, and vmesh_find_next_edge goes on from there.
vmesh_edge_rec* vmesh_find_edge(vmesh_node_rec* node1, vmesh_node_rec* node2) {
  if (node1 == nullptr || node2 == nullptr || node1 == node2) return nullptr;
  // The edges at a region node are made only where none joins the two nodes: a front edge
  // there is the one edge, found in the ring without the walk through the list, and a ring
  // that holds all the node's edges, as most do while the node is new to the front, tells
  // there is none.
  if (const vmesh_front_ring_rec* ring = node1->front_ring; ring != nullptr && node1->type == VMESH_REGION) {
    for (const vmesh_front_ring_entry& x : vmesh_front_ring(node1))
      if (x.other == node2) return x.edge();
    // With 5 edges at the node and 5 in the ring, all have been compared and the answer is final.
    // With 4 in the ring, one edge lies outside it and the list must be walked.
    if (ring->count == node1->num_edges) return nullptr;
  }
  // Either end's list then holds that one edge: the shorter is walked.
  vmesh_node_rec* from = node1;
  vmesh_node_rec* to = node2;
  // The ends are exchanged only when one is a region node. Between two other nodes several edges
  // may exist, and then the order of node1's list decides which one is found, so that list must be
  // used even if it is longer.
  if ((node1->type == VMESH_REGION || node2->type == VMESH_REGION) && node2->num_edges < node1->num_edges)
    from = node2, to = node1;
  for (vmesh_record_list_rec* l = from->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (edge_joins(e, to)) return e;
  }
  return nullptr;
}

// To go through all edges between two nodes, start with a null edge and pass each result back in
// until null comes. Keep node1 the same throughout: the search resumes behind the given edge in
// node1's list, and an edge not in that list ends it with null.
vmesh_edge_rec* vmesh_find_next_edge(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_edge_rec* edge) {
  if (edge == nullptr) return vmesh_find_edge(node1, node2);
  if (node1 == nullptr || node2 == nullptr || node1 == node2) return nullptr;
  vmesh_record_list_rec* l = vmesh_find_item_list(node1->edges, edge);
  if (l == nullptr) return nullptr;
  for (l = l->next; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (edge_joins(e, node2)) return e;
  }
  return nullptr;
}

// The first face in the edge's chain that holds the node is returned. A node that is an end of the
// edge is held by every face there, so the call is useful only with the third corner.
vmesh_face_rec* vmesh_find_face(vmesh_edge_rec* edge, vmesh_node_rec* node) {
  if (edge == nullptr || node == nullptr) return nullptr;
  for (vmesh_face_rec* f : vmesh_edge_faces(edge)) {
    if (holds_node(f->node, 3, node)) return f;
  }
  return nullptr;
}

vmesh_quad_rec* vmesh_find_edge_quad(vmesh_edge_rec* edge, vmesh_node_rec* node1, vmesh_node_rec* node2) {
  if (edge == nullptr || node1 == nullptr || node2 == nullptr) return nullptr;
  for (vmesh_record_list_rec* l = vmesh_edge_quads(edge); l != nullptr; l = l->next) {
    auto* q = static_cast<vmesh_quad_rec*>(l->item);
    int matches = 0;
    // The four corners are compared with both nodes. For a quad A, B, C, D on edge A-B, asking for
    // C and D counts 2 and matches; asking for C and another node counts 1.
    for (int i = 0; i < 4; ++i) matches += (q->node[i] == node1) + (q->node[i] == node2);
    if (matches == 2) return q;
  }
  return nullptr;
}

// The node is meant to be the corner opposite the face, which tells the tetrahedra on its two
// sides apart. A corner of the face itself belongs to both, and the first slot would win.
vmesh_tetra_rec* vmesh_get_face_tetra_with_node(vmesh_face_rec* face, vmesh_node_rec* node) {
  if (face == nullptr || node == nullptr) return nullptr;
  for (vmesh_elem_slot& link : face->elem) {
    // The slot must be known to be made before its type and element are read. The type is tested
    // before the cast, since a slot can hold other element kinds whose records differ.
    if (!link.made() || link.type() != VMESH_ELEM_TETRA || link.elem() == nullptr) continue;
    auto* t = static_cast<vmesh_tetra_rec*>(link.elem());
    if (holds_node(t->node, 4, node)) return t;
  }
  return nullptr;
}
