// Vertex records: creation, destruction, lookup, input order, removal, the fixing
// chains, the parameter searches and the binary stream record.
#include "Vmesh/vmesh_vertex.h"

#include <cstring>

#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Covers the life of a vertex record: creation, links to other entities, lookup, and its form in
// the binary stream. The kind is registered at program start through kOps, which hands over
// detach_op and destroy_op. Parent pointers form the chain that the root, physical-parent and
// common-vertex queries climb, and the search for a vertex's parameter on a curve builds on those
// queries. The stream reader fills records that already exist and can resolve links only once the
// entities they name are registered.
constexpr const char* kWrite = "vmesh_write_vertex_to_file";
constexpr const char* kRead = "vmesh_read_vertex_from_file";

void destroy_op(void* record, void* ignored) { vmesh_destroy_vertex(static_cast<vmesh_vertex_rec*>(record), ignored); }

// The links that other entities keep to the vertex, each only towards live entities.
void detach_op(void* record) {
  // Follows v's own links and removes v from the list at the other end of each, so it must run
  // before vmesh_destroy_vertex empties those lists. An id above 0 marks an entity as live.
  auto* v = static_cast<vmesh_vertex_rec*>(record);
  if (v->parent != nullptr && v->parent->id > 0) vmesh_remove_item_list(&v->parent->children, v);
  if (v->curve != nullptr && v->curve->id > 0) {
    vmesh_remove_item_list(&v->curve->fixed_vertices, v);
    // Other curves of the tree can list the vertex too, so the sweep starts at the physical parent
    // and goes down through the subcurves.
    if (vmesh_curve_rec* top = vmesh_get_physical_parent_curve(v->curve)) vmesh_detach_vertex_from_curve_tree(top, v);
  }
  if (v->surface != nullptr && v->surface->id > 0) vmesh_remove_item_list(&v->surface->fixed_vertices, v);
  if (v->region != nullptr && v->region->id > 0) vmesh_remove_item_list(&v->region->fixed_vertices, v);
  for (vmesh_list_rec* n = v->fixed_patches; n != nullptr; n = n->next) {
    auto* p = static_cast<vmesh_patch_rec*>(n->item);
    if (p != nullptr && p->id > 0) vmesh_remove_item_list(&p->fixed_vertices, v);
  }
  for (vmesh_list_rec* n = v->fixed_shells; n != nullptr; n = n->next) {
    auto* h = static_cast<vmesh_shell_rec*>(n->item);
    if (h != nullptr && h->id > 0) vmesh_remove_item_list(&h->fixed_vertices, v);
  }
  for (vmesh_list_rec* n = v->coinciding; n != nullptr; n = n->next) {
    auto* other = static_cast<vmesh_vertex_rec*>(n->item);
    if (other != nullptr && other->id > 0) vmesh_remove_item_list(&other->coinciding, v);
  }
}

const vmesh_kind_ops kOps = vmesh_make_kind_ops<vmesh_vertex_rec>("vertex", 3212, 1, detach_op, destroy_op);
// Runs during static initialization, after kOps, which is defined above it; the comma expression
// makes the registration a side effect of setting a bool.
const bool kRegistered = (vmesh_set_kind_ops(VMESH_VERTEX, &kOps), true);

template <class T>
void put(const T& v) { vmesh_put_value(v, kWrite); }
template <class T>
T get() { return vmesh_get_value<T>(kRead); }

// Relies on each record kind keeping its int32_t id as the first member; a null record is stored
// as 0.
int32_t id_of(const void* record) { return record != nullptr ? *static_cast<const int32_t*>(record) : 0; }

void* get_ref(int kind) {
  const int32_t id = get<int32_t>();
  if (id < 0) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr);
  // An id of 0 stands for no entity. Others are looked up, so the target must already exist;
  // vmesh_read_model_from_file creates all entities before it reads the first record.
  return id != 0 ? vmesh_get_entity_by_id(kind, id) : nullptr;
}

// Kinds of the dependency lists in registry order.
int list_kind(int index) { return vmesh_registry_kind(index); }

// Walks V's chain from V upwards.
template <class F>
bool any_on_chain(vmesh_vertex_rec* v, F f) {
  for (; v != nullptr; v = v->parent)
    if (f(v)) return true;
  return false;
}

// t of a vertex fixed to curve d mapped up d's fixing chain until c is reached.
bool map_up_to(const vmesh_curve_rec* c, const vmesh_curve_rec* d, double t, double* out) {
  for (; d != nullptr; d = d->parent_curve != nullptr ? d->parent_curve->curve : nullptr) {
    if (d == c) return *out = t, true;
    if (d->parent_curve == nullptr) return false;
    // t runs from 0 to 1 over d, which covers t0 to t1 of its parent: with t0 = 0.2 and t1 = 0.6,
    // t = 0.5 becomes 0.5 * 0.4 + 0.2 = 0.4.
    t = t * (d->parent_curve->t1 - d->parent_curve->t0) + d->parent_curve->t0;
  }
  return false;
}

[[noreturn]] void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }

}  // namespace

vmesh_vertex_rec* vmesh_create_vertex(int id) {
  (void)kRegistered;
  auto* v = static_cast<vmesh_vertex_rec*>(vmesh_create_entity(VMESH_VERTEX, id));
  v->own_point.size = static_cast<float>(vmesh_settings.eff_default_size);
  v->own_point.vertex = v;
  return v;
}

// Only drops the pointers; the node and the work items are not freed here.
void vmesh_clear_vertex_mesh(vmesh_vertex_rec* v) {
  if (v == nullptr || v->id == 0) return;
  v->discretized = 0;
  v->node = nullptr;
  for (void*& w : v->mesh_work) w = nullptr;
}

// Frees what the record holds, not the record itself, and does nothing for an id of 0.
void vmesh_destroy_vertex(vmesh_vertex_rec* v, void*) {
  if (v == nullptr || v->id == 0) return;
  if (vmesh_run.mesh_absent == 0) vmesh_clear_vertex_mesh(v);
  for (vmesh_list_rec** list : {&v->fixed_patches, &v->fixed_shells, &v->bounded_curves, &v->children,
                                &v->coinciding, &v->work_list})
    *list = vmesh_destroy_list(*list);
  // The stream reader allocates params only for a vertex fixed to a curve or a surface, so these
  // two pointers decide whether there is an array to delete.
  if (v->curve != nullptr || v->surface != nullptr) {
    delete[] v->params;
    v->params = nullptr;
  }
  vmesh_destroy_dependency_lists(v->depends_on, v->dependents);
  delete[] v->node_property;
  v->node_property = nullptr;
}

void vmesh_remove_vertex(vmesh_vertex_rec* v, void* user) { vmesh_remove_entity(VMESH_VERTEX, v, user); }

// Recurses through the subcurves and takes v out of four lists of each. A negative id ends the
// descent at that curve and leaves its subtree untouched; an id of 0 does not.
void vmesh_detach_vertex_from_curve_tree(vmesh_curve_rec* c, vmesh_vertex_rec* v) {
  if (c == nullptr || c->id < 0) return;
  for (vmesh_list_rec** list : {&c->fixed_vertices, &c->fixed_vertices_up, &c->fixed_vertices_down,
                                &c->fixed_vertices_other})
    vmesh_remove_item_list(list, v);
  vmesh_list_rec* next = nullptr;
  for (vmesh_list_rec* n = c->subcurves; n != nullptr; n = next) {
    next = n->next;
    vmesh_detach_vertex_from_curve_tree(static_cast<vmesh_curve_rec*>(n->item), v);
  }
}

vmesh_vertex_rec* vmesh_get_vertex_by_id(int id) {
  return static_cast<vmesh_vertex_rec*>(vmesh_get_entity_by_id(VMESH_VERTEX, id));
}

vmesh_vertex_rec* vmesh_lookup_vertex(int id) { return vmesh_get_vertex_by_id(id); }

vmesh_vertex_rec* vmesh_get_next_vertex(vmesh_vertex_rec* v, int wrap) {
  return static_cast<vmesh_vertex_rec*>(vmesh_get_next_entity(VMESH_VERTEX, v, wrap));
}

vmesh_vertex_rec* vmesh_get_prev_vertex(vmesh_vertex_rec* v, int wrap) {
  return static_cast<vmesh_vertex_rec*>(vmesh_get_prev_entity(VMESH_VERTEX, v, wrap));
}

std::vector<vmesh_vertex_rec*> vmesh_list_vertices() {
  std::vector<vmesh_vertex_rec*> all;
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_VERTEX]; n != nullptr; n = n->next)
    all.push_back(static_cast<vmesh_vertex_rec*>(n->item));
  return all;
}

// The parent chain must be free of cycles, or this loop and the other climbs would never end.
vmesh_vertex_rec* vmesh_get_root_vertex(vmesh_vertex_rec* v) {
  if (v == nullptr) return nullptr;
  while (v->parent != nullptr) v = v->parent;
  return v;
}

// Stops below the first virtual parent, and a virtual start gives null. For a physical A under a
// virtual B under a physical C it returns A, whereas vmesh_get_top_physical_vertex climbs past B
// and returns C.
vmesh_vertex_rec* vmesh_get_physical_parent_vertex(vmesh_vertex_rec* v) {
  if (v == nullptr || v->is_virtual != 0) return nullptr;
  while (v->parent != nullptr && v->parent->is_virtual == 0) v = v->parent;
  return v;
}

vmesh_vertex_rec* vmesh_get_top_physical_vertex(vmesh_vertex_rec* v) {
  vmesh_vertex_rec* top = nullptr;
  for (; v != nullptr; v = v->parent)
    if (v->is_virtual == 0) top = v;
  return top;
}

vmesh_vertex_rec* vmesh_get_common_root_vertex(vmesh_vertex_rec* a, vmesh_vertex_rec* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  vmesh_vertex_rec* root = vmesh_get_root_vertex(a);
  return root == vmesh_get_root_vertex(b) ? root : nullptr;
}

vmesh_vertex_rec* vmesh_get_common_physical_vertex(vmesh_vertex_rec* a, vmesh_vertex_rec* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  // For two virtual vertices both parents are null and compare equal, but the value returned is
  // then null as well, so it still reads as no match.
  vmesh_vertex_rec* parent = vmesh_get_physical_parent_vertex(a);
  return parent == vmesh_get_physical_parent_vertex(b) ? parent : nullptr;
}

int vmesh_is_vertex_in_parent_chain(const vmesh_vertex_rec* v, const vmesh_vertex_rec* w) {
  if (w == nullptr) return 0;
  for (; v != nullptr; v = v->parent)
    if (v == w) return 1;
  return 0;
}

// Tries the four pairs of ends, a's vertex1 first, and returns the shared root. va and vb receive
// the ends themselves, which may differ from that root, and are left untouched when no pair
// matches.
vmesh_vertex_rec* vmesh_get_common_curve_vertex(vmesh_curve_rec* a, vmesh_curve_rec* b, vmesh_vertex_rec** va,
                                                vmesh_vertex_rec** vb) {
  if (a == nullptr || b == nullptr) return nullptr;
  for (vmesh_vertex_rec* x : {a->vertex1, a->vertex2})
    for (vmesh_vertex_rec* y : {b->vertex1, b->vertex2})
      if (vmesh_vertex_rec* root = vmesh_get_common_root_vertex(x, y)) {
        if (va != nullptr) *va = x;
        if (vb != nullptr) *vb = y;
        return root;
      }
  return nullptr;
}

// Compares pointers only: two different vertices under one root do not match here, unlike in
// vmesh_get_common_curve_vertex.
vmesh_vertex_rec* vmesh_get_shared_curve_end_vertex(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  if (a->vertex1 == b->vertex1 || a->vertex1 == b->vertex2) return a->vertex1;
  if (a->vertex2 == b->vertex1 || a->vertex2 == b->vertex2) return a->vertex2;
  return nullptr;
}

// Tries three sources in turn: a parameter fixed on c or mapped up to it, an end of c on v's
// chain, and a root shared with just one end. *t is written only when the result is 1.
int vmesh_search_curve_vertex_t(const vmesh_curve_rec* c, const vmesh_vertex_rec* vertex, double* t) {
  if (c == nullptr || vertex == nullptr) return 0;
  auto* v = const_cast<vmesh_vertex_rec*>(vertex);
  auto* cc = const_cast<vmesh_curve_rec*>(c);
  // Fixed to the curve or to a curve of its tree.
  double found = 0.0;
  if (any_on_chain(v, [&](vmesh_vertex_rec* q) {
        if (q->curve == nullptr || q->params == nullptr) return false;
        if (q->curve == c) return found = q->params[0], true;
        // The root test rules out curves of other trees. map_up_to only climbs, so a curve above c
        // or beside it yields nothing.
        return vmesh_get_common_root_curve(q->curve, cc) != nullptr && map_up_to(c, q->curve, q->params[0], &found);
      }))
    return *t = found, 1;
  // An end vertex on the chain; a closed curve cannot tell its ends apart.
  for (vmesh_vertex_rec* q = v; q != nullptr; q = q->parent) {
    if (q != c->vertex1 && q != c->vertex2) continue;
    // With equal ends the two root tests below also agree, so a closed curve ends in 0 unless a
    // fixed parameter was found above.
    if (c->vertex1 == c->vertex2) break;
    return *t = q == c->vertex1 ? 0.0 : 1.0, 1;
  }
  const bool first = vmesh_get_common_root_vertex(v, c->vertex1) != nullptr;
  const bool second = vmesh_get_common_root_vertex(v, c->vertex2) != nullptr;
  if (first == second) return 0;
  return *t = first ? 0.0 : 1.0, 1;
}

double vmesh_get_curve_vertex_fix_down_t(vmesh_curve_rec* c, vmesh_vertex_rec* v) {
  double t = 0.0;
  if (vmesh_search_curve_vertex_t(c, v, &t) != 1) unexpected("vmesh_get_curve_vertex_fix_down_t");
  return t;
}

// Gives the stored parameter without mapping it to the curve passed in; a vertex without one gives
// 0.0, which looks the same as a stored 0.0.
double vmesh_get_vertex_own_t(vmesh_curve_rec*, vmesh_vertex_rec* v) {
  return v != nullptr && v->curve != nullptr && v->params != nullptr ? v->params[0] : 0.0;
}

void* vmesh_read_entity_ref_from_file(int kind) { return get_ref(kind); }

void vmesh_write_entity_list_to_file(const vmesh_list_rec* list) {
  put<int32_t>(vmesh_count_list_items(list));
  for (; list != nullptr; list = list->next) put<int32_t>(id_of(list->item));
}

void vmesh_read_entity_list_from_file(vmesh_list_rec** list, int kind) {
  const int32_t count = get<int32_t>();
  if (count < 0) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr);
  for (int32_t i = 0; i < count; ++i)
    if (void* item = get_ref(kind)) vmesh_add_item_to_head(list, item);
  // Adding at the head leaves 5, 7, 9 as 9, 7, 5 until this turns it round. The whole list is
  // turned, so it should be empty on entry; skipped null references can make it shorter than
  // count.
  vmesh_reverse_list(list);
}

void vmesh_write_vertex_list_to_file(const vmesh_list_rec* list) { vmesh_write_entity_list_to_file(list); }

void vmesh_read_vertex_list_from_file(vmesh_list_rec** list) { vmesh_read_entity_list_from_file(list, VMESH_VERTEX); }

void vmesh_write_vertex_to_file(const vmesh_vertex_rec* v) {
  if (v == nullptr || v->id == 0) return;
  for (int32_t x : {v->id, v->property, v->work_index}) put(x);
  put(v->effective_size);
  put(v->factor);
  for (int32_t x : {v->reserved1, v->reserved2, v->slave, v->master, v->noslave, v->nomaster, v->fixed, v->hidden,
                    v->is_virtual, v->bounds_curve, v->discretized, v->output_nodes, v->output_elems, v->reserved3})
    put(x);
  vmesh_write_ctrl_point_to_file(v->ctrl_point);
  put<int32_t>(id_of(v->parent));
  put<int32_t>(id_of(v->curve));
  put<int32_t>(id_of(v->surface));
  // Missing params go out as zeros, because the reader expects one value after a curve and two
  // after a surface.
  if (v->curve != nullptr) put(v->params != nullptr ? v->params[0] : 0.0);
  if (v->surface != nullptr)
    for (int k = 0; k < 2; ++k) put(v->params != nullptr ? v->params[k] : 0.0);
  put<int32_t>(id_of(v->region));
  for (const vmesh_list_rec* list : {v->fixed_patches, v->fixed_shells, v->bounded_curves, v->children})
    vmesh_write_entity_list_to_file(list);
  for (const vmesh_list_rec* list : v->depends_on) vmesh_write_entity_list_to_file(list);
  for (const vmesh_list_rec* list : v->dependents) vmesh_write_entity_list_to_file(list);
  vmesh_write_string_to_file(v->node_property);
  vmesh_write_entity_list_to_file(v->coinciding);
}

void vmesh_read_vertex_from_file(vmesh_vertex_rec* v) {
  // This is the version of the stream being read, set by vmesh_read_model_from_file; the tests
  // below skip fields that its layout does not hold.
  const int version = vmesh_stream.version;
  v->id = get<int32_t>();
  v->property = get<int32_t>();
  v->work_index = get<int32_t>();
  v->effective_size = get<float>();
  v->factor = get<float>();
  v->reserved1 = get<int32_t>();
  if (version >= 2) v->reserved2 = get<int32_t>();
  if (version < 12) get<int32_t>();  // a word of older streams, dropped
  v->slave = get<int32_t>();
  v->master = get<int32_t>();
  if (version >= 13) v->noslave = get<int32_t>(), v->nomaster = get<int32_t>();
  for (int32_t* x : {&v->fixed, &v->hidden, &v->is_virtual, &v->bounds_curve, &v->discretized, &v->output_nodes,
                     &v->output_elems})
    *x = get<int32_t>();
  if (version >= 11) v->reserved3 = get<int32_t>();
  vmesh_read_ctrl_point_from_file(v->ctrl_point);
  v->ctrl_point->vertex = v;
  v->parent = static_cast<vmesh_vertex_rec*>(get_ref(VMESH_VERTEX));
  v->curve = static_cast<vmesh_curve_rec*>(get_ref(VMESH_CURVE));
  v->surface = static_cast<vmesh_surface_rec*>(get_ref(VMESH_SURFACE));
  if (v->curve != nullptr) {
    v->params = new double[1];
    v->params[0] = get<double>();
  }
  if (v->surface != nullptr) {
    // A vertex fixed to both keeps only the surface pair. The curve's single value still had to be
    // read to stay in step with the stream, and its array is freed here.
    delete[] v->params;
    v->params = new double[2];
    v->params[0] = get<double>();
    v->params[1] = get<double>();
  }
  v->region = static_cast<vmesh_region_rec*>(get_ref(VMESH_REGION));
  vmesh_read_entity_list_from_file(&v->fixed_patches, VMESH_PATCH);
  vmesh_read_entity_list_from_file(&v->fixed_shells, VMESH_SHELL);
  vmesh_read_entity_list_from_file(&v->bounded_curves, VMESH_CURVE);
  vmesh_read_entity_list_from_file(&v->children, VMESH_VERTEX);
  // The writer puts out all of depends_on before dependents. Streams before version 11 hold no
  // interface list in either group.
  for (vmesh_list_rec** group : {v->depends_on, v->dependents})
    for (int k = 0; k < VMESH_KIND_COUNT; ++k)
      if (k != VMESH_REG_INTERFACE || version >= 11) vmesh_read_entity_list_from_file(&group[k], list_kind(k));
  vmesh_read_string_from_file(&v->node_property);
  vmesh_read_entity_list_from_file(&v->coinciding, VMESH_VERTEX);
}
