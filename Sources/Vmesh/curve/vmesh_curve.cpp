// Curve records: creation, the model's curve tables, lookup, destruction and the walks
// along the chains of parent curves.
#include "Vmesh/vmesh_curve.h"

#include <cstddef>
#include <algorithm>
#include <new>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "vmesh_curve_private.h"

// Manages curve records from creation to destruction and answers questions about how curves derive
// from one another. The global model holds the registry, the defaults and the flags that steer
// this code, and the generic entity functions do the table work after the curve kind has
// registered its operations here. Removing a curve takes it out of the lists of its neighbours,
// while destroying it releases what it owns. Derived curves carry a link with the parent and an
// interval t0 to t1, and the queries climb these links.
vmesh_model_rec vmesh_model;

namespace {

// One polygon slot for each degree from the curve's own up to VMESH_MAX_DEGREE.
int level_count(const vmesh_curve_rec* c) { return VMESH_MAX_DEGREE + 1 - c->degree; }


// The first and last entries belong to the end vertices, so only the inner points are destroyed
// with the array.
void free_polygon(vmesh_ctrl_point_rec** points, int count) {
  if (points == nullptr) return;
  for (int i = 1; i + 1 < count; ++i) vmesh_destroy_ctrl_point(points[i]);
  delete[] points;
}

// Sides 0 and 2 run along u, the others along v. The surface is read here, so it must still exist
// when the curve's side polygons are freed.
int surface_side_count(const vmesh_surface_polygon_rec* node) {
  if (node->surface == nullptr) return 0;
  return node->side == 0 || node->side == 2 ? node->surface->ctrl_count_u : node->surface->ctrl_count_v;
}

// Interval [s, e] of the curve mapped up to its root.
vmesh_curve_rec* root_interval(vmesh_curve_rec* c, double* s, double* e) {
  *s = 0.0, *e = 1.0;
  // Each step maps the interval into the next parent. Example: a curve covering 0.5 to 1 of a
  // parent that covers 0 to 0.5 of the root ends up with 0.25 to 0.5.
  while (c->parent_curve != nullptr && c->parent_curve->curve != nullptr) {
    const double t0 = c->parent_curve->t0, t1 = c->parent_curve->t1;
    *s = t0 + *s * (t1 - t0);
    *e = t0 + *e * (t1 - t0);
    c = c->parent_curve->curve;
  }
  return c;
}

vmesh_curve_rec* parent_of(const vmesh_curve_rec* c) {
  return c->parent_curve != nullptr ? c->parent_curve->curve : nullptr;
}

void destroy_op(void* record, void*) { vmesh_destroy_curve(static_cast<vmesh_curve_rec*>(record)); }

template <class T>
void leave(vmesh_list_rec** list, const T* owner, const vmesh_curve_rec* c) {
  // Owners without a positive id are skipped; id 0 marks a record that is no longer in use.
  if (owner != nullptr && owner->id > 0) vmesh_remove_item_list(list, c);
}

// The removal's own detachments, after the dependency lists: the physical ends, the
// parent curve and surface, the region, the patches it lies in, duplicates and
// coinciding curves no longer list the curve.
void detach(void* record) {
  // Only lists held by other records change here. The curve's own lists stay intact, because the
  // loops below still walk them, and are freed by vmesh_destroy_curve.
  auto* c = static_cast<vmesh_curve_rec*>(record);
  if (c->is_virtual == 0)
    for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2})
      if (vmesh_vertex_rec* top = v != nullptr ? vmesh_get_physical_parent_vertex(v) : nullptr)
        vmesh_remove_item_list(&top->bounded_curves, c);
  // Just the direct parent lists the curve, so no further climb is needed.
  if (vmesh_curve_rec* p = parent_of(c)) leave(&p->subcurves, p, c);
  if (c->parent_surface != nullptr && c->parent_surface->surface != nullptr)
    leave(&c->parent_surface->surface->fixed_curves, c->parent_surface->surface, c);
  if (c->region != nullptr) leave(&c->region->fixed_curves, c->region, c);
  for (vmesh_list_rec* n = c->inner_patches; n != nullptr; n = n->next) {
    auto* p = static_cast<vmesh_patch_rec*>(n->item);
    if (p != nullptr) leave(&p->fixed_curves, p, c);
  }
  for (vmesh_list_rec* list : {c->duplicates, c->coinciding})
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      auto* d = static_cast<vmesh_curve_rec*>(n->item);
      // The relation is mutual: a curve found among the duplicates is left through its own
      // duplicates list, a coinciding one through its coinciding list.
      if (d != nullptr) leave(list == c->duplicates ? &d->duplicates : &d->coinciding, d, c);
    }
}

const vmesh_kind_ops kOps = vmesh_make_kind_ops<vmesh_curve_rec>("curve", 3213, 1, detach, destroy_op);
// Runs during static initialisation. It must stand after kOps, since objects of one source file
// are initialised in the order of their definition.
const bool kRegistered = (vmesh_set_kind_ops(VMESH_CURVE, &kOps), true);

}  // namespace

void vmesh_preallocate_curves(int max_id) {
  (void)kRegistered;
  vmesh_preallocate_entities(VMESH_CURVE, max_id);
}

vmesh_curve_rec* vmesh_create_curve(int id) {
  auto* c = static_cast<vmesh_curve_rec*>(vmesh_create_entity(VMESH_CURVE, id));
  // The defaults are copied at creation, so a later change in the model does not reach existing
  // curves.
  c->rate = static_cast<float>(vmesh_model.default_rate);
  c->density = static_cast<float>(vmesh_model.default_density);
  c->output_bassoc = vmesh_model.default_bassoc;
  c->transition_f2c = static_cast<float>(vmesh_model.default_f2c);
  c->transition_c2f = static_cast<float>(vmesh_model.default_c2f);
  return c;
}

void vmesh_insert_curve(vmesh_curve_rec* c) { vmesh_register_entity(VMESH_CURVE, c); }

// Takes the curve out of the tables only. vmesh_destroy_all_curves releases its contents and
// memory in separate steps.
void vmesh_unlink_curve(vmesh_curve_rec* c) { vmesh_unregister_entity(VMESH_CURVE, c); }

void vmesh_remove_curve(vmesh_curve_rec* c, void* user) { vmesh_remove_entity(VMESH_CURVE, c, user); }

void vmesh_create_curve_ctrl_polygon(vmesh_curve_rec* c) {
  // Both end vertices must be set beforehand, as they supply the end points. The degree limit
  // keeps the number of level slots at 1 or more.
  const int n = c->ctrl_count;
  if (c->vertex1 == nullptr || c->vertex2 == nullptr || n < 2 || c->degree < 0 || c->degree > VMESH_MAX_DEGREE)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_create_curve_ctrl_polygon", nullptr);
  // The trailing parentheses set the slots to null. Levels that are never built then stay null,
  // and vmesh_free_curve_geometry passes over them.
  c->polygon = new (std::nothrow) vmesh_ctrl_point_rec** [static_cast<std::size_t>(level_count(c))]();
  vmesh_ctrl_point_rec** points = new (std::nothrow) vmesh_ctrl_point_rec*[static_cast<std::size_t>(n)];
  if (c->polygon == nullptr || points == nullptr)
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_create_curve_ctrl_polygon", nullptr);
  // The ends are the vertices' own records, not copies, so moving a vertex moves the end of the
  // curve too.
  points[0] = c->vertex1->ctrl_point;
  for (int i = 1; i + 1 < n; ++i) points[i] = vmesh_create_ctrl_point();
  points[n - 1] = c->vertex2->ctrl_point;
  c->polygon[0] = points;
}

// The default polygon of a curve whose points were not all given: the evenly divided
// chord.
void vmesh_interpolate_curve_ctrl_point_sizes(vmesh_curve_rec* c, const int* given) {
  vmesh_ctrl_point_rec** P = c->polygon[0];
  const int n = c->ctrl_count;
  const vmesh_ctrl_point_rec* A = P[0];
  const vmesh_ctrl_point_rec* B = P[n - 1];
  for (int i = 1; i + 1 < n; ++i) {
    // A null array means that no point was given, and all inner points are computed.
    if (given != nullptr && given[i] == 1) continue;
    // With n = 5 the inner points lie at 0.25, 0.5 and 0.75. For n = 2 the loop does not run.
    const double t = static_cast<double>(i) / (n - 1);
    P[i]->x = vmesh_interpolate_value(t, A->x, B->x);
    P[i]->y = vmesh_interpolate_value(t, A->y, B->y);
    P[i]->z = vmesh_interpolate_value(t, A->z, B->z);
    P[i]->weight = vmesh_interpolate_value(t, A->weight, B->weight);
    P[i]->size = static_cast<float>(vmesh_interpolate_value(t, A->size, B->size));
  }
}

void vmesh_reset_curve_discretization(vmesh_curve_rec* c) {
  if (c == nullptr || c->id == 0) return;
  c->mesh_length = 0.0f;
  c->discretized = 0;
  // While a stream is being read only the length and the discretized mark are reset, and lists and
  // samples stay as they are.
  if (vmesh_model.stream_reading != 0) return;
  c->components = vmesh_destroy_list(c->components);
  delete[] c->sample_params;
  delete[] c->sample_sizes;
  c->sample_params = c->sample_sizes = nullptr;
  c->sample_count = 0;
  c->assigned_count = c->mapped_side_uses = c->component_flag = c->free_side = 0;
  // The interval is only let go, not freed.
  c->interval = nullptr;
  c->estimated_count = 0.0f;
}

void vmesh_free_curve_geometry(vmesh_curve_rec* c) {
  if (c->polygon != nullptr) {
    // Level k has one more point per span for each degree gained: 4 points and 1 span make 6 at
    // level 2. The counts and the degree must therefore still be those of the allocation when this
    // runs.
    for (int k = 0; k < level_count(c); ++k) free_polygon(c->polygon[k], c->ctrl_count + k * c->spans);
    delete[] c->polygon;
    c->polygon = nullptr;
  }
  delete[] c->multiplicity;
  delete[] c->knots;
  c->multiplicity = nullptr;
  c->knots = nullptr;
}

// One knot goes through plain insertion, several through refinement, which needs the queue in
// ascending order. An empty queue also takes the second way and yields a plain copy. Q needs room
// for n + r points and U2 for m + r knots.
void vmesh_insert_queued_knots(vmesh_ctrl_point_rec** P, vmesh_ctrl_point_rec** Q, int p, int n,
                               const std::vector<double>& queued, const double* U, double* U2) {
  const int r = static_cast<int>(queued.size()), m = n + p + 1;
  if (r == 1) {
    const double u = queued[0];
    const int k = vmesh_find_knot_span(p, m, U, u);
    // The multiplicity counts exactly equal values, so a queued knot meant to repeat an existing
    // one must carry the same double.
    const int s = static_cast<int>(std::count(U, U + m, u));
    vmesh_insert_ctrl_polygon_knot(P, Q, p, n, u, k, s, 1, U, U2);
  } else {
    vmesh_refine_ctrl_polygon_knots(P, Q, p, n, r, queued.data(), U, U2);
  }
}

// Releases what the record owns but neither the record itself nor its id; that is left to the
// caller. A null curve or one with id 0 is ignored.
void vmesh_destroy_curve(vmesh_curve_rec* c) {
  if (c == nullptr || c->id == 0) return;
  if (vmesh_model.model_teardown == 0) vmesh_reset_curve_discretization(c);
  for (vmesh_list_rec** list : {&c->fixed_vertices, &c->fixed_vertices_up, &c->fixed_vertices_down,
                                &c->fixed_vertices_other, &c->subcurves, &c->inner_patches, &c->inner_shells,
                                &c->bounded_surfaces, &c->bounded_patches, &c->bounded_shells, &c->duplicates,
                                &c->coinciding, &c->components})
    *list = vmesh_destroy_list(*list);
  // After a reset these pointers are already null and deleting them does nothing. During a model
  // teardown the reset is skipped and the arrays are freed here.
  delete[] c->sample_params;
  delete[] c->sample_sizes;
  c->sample_params = c->sample_sizes = nullptr;
  c->sample_count = 0;
  // The items are freed before the list, as its nodes are the way to reach them.
  for (vmesh_list_rec* node = c->surface_polygons; node != nullptr; node = node->next) {
    auto* sp = static_cast<vmesh_surface_polygon_rec*>(node->item);
    free_polygon(sp->points, surface_side_count(sp));
    delete sp;
  }
  c->surface_polygons = vmesh_destroy_list(c->surface_polygons);
  vmesh_free_curve_geometry(c);
  // Deletes the link record with its interval, not the parent curve.
  delete c->parent_curve;
  delete c->parent_surface;
  c->parent_curve = nullptr;
  c->parent_surface = nullptr;
  for (int kind = 0; kind < VMESH_KIND_COUNT; ++kind) {
    c->depends_on[kind] = vmesh_destroy_list(c->depends_on[kind]);
    c->dependents[kind] = vmesh_destroy_list(c->dependents[kind]);
  }
  delete[] c->node_prop;
  delete[] c->elem_prop;
  c->node_prop = c->elem_prop = nullptr;
}

void vmesh_destroy_all_curves() {
  // The flag is saved and put back at the end, so a call from within a larger teardown leaves that
  // state unchanged.
  const int32_t teardown = vmesh_model.model_teardown;
  vmesh_model.model_teardown = 1;
  vmesh_registry_rec& r = vmesh_model.registry;
  // Takes the head of the list each time. The loop ends because unlinking removes that head.
  while (r.lists[VMESH_REG_CURVE] != nullptr) {
    auto* c = static_cast<vmesh_curve_rec*>(r.lists[VMESH_REG_CURVE]->item);
    vmesh_unlink_curve(c);
    vmesh_destroy_curve(c);
    const auto* first = static_cast<vmesh_curve_rec*>(r.arrays[VMESH_REG_CURVE]);
    // A curve inside the preallocated block cannot be deleted singly and only gets id 0. With a
    // maximum id of 100 the block spans first to first + 99. Other curves were allocated one by
    // one and are deleted.
    if (first != nullptr && c >= first && c < first + r.max_ids[VMESH_REG_CURVE])
      c->id = 0;
    else
      delete c;
  }
  vmesh_model.model_teardown = teardown;
}

vmesh_curve_rec* vmesh_get_curve_by_id(int id) {
  return static_cast<vmesh_curve_rec*>(vmesh_get_entity_by_id(VMESH_CURVE, id));
}

vmesh_curve_rec* vmesh_lookup_curve(int id) { return vmesh_get_curve_by_id(id); }

vmesh_curve_rec* vmesh_get_next_curve(vmesh_curve_rec* c, int wrap) {
  return static_cast<vmesh_curve_rec*>(vmesh_get_next_entity(VMESH_CURVE, c, wrap));
}

vmesh_curve_rec* vmesh_get_prev_curve(vmesh_curve_rec* c, int wrap) {
  return static_cast<vmesh_curve_rec*>(vmesh_get_prev_entity(VMESH_CURVE, c, wrap));
}

// Climbs to the end of the chain, whether the curves on the way are virtual or not.
vmesh_curve_rec* vmesh_get_root_curve(vmesh_curve_rec* c) {
  if (c == nullptr) return nullptr;
  while (parent_of(c) != nullptr) c = parent_of(c);
  return c;
}

// Stops below the first virtual ancestor, and a virtual curve has no result. For a physical curve
// under a virtual one under a physical root, this returns the curve itself.
vmesh_curve_rec* vmesh_get_physical_parent_curve(vmesh_curve_rec* c) {
  if (c == nullptr || c->is_virtual != 0) return nullptr;
  while (parent_of(c) != nullptr && parent_of(c)->is_virtual == 0) c = parent_of(c);
  return c;
}

// Virtual curves are passed over instead of ending the search, so the highest physical curve of
// the chain wins. In a chain physical, virtual, physical root the result is the root.
vmesh_curve_rec* vmesh_get_top_physical_curve(vmesh_curve_rec* c) {
  vmesh_curve_rec* top = nullptr;
  for (; c != nullptr; c = parent_of(c))
    if (c->is_virtual == 0) top = c;
  return top;
}

vmesh_curve_rec* vmesh_get_common_root_curve(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  vmesh_curve_rec* root = vmesh_get_root_curve(a);
  return root == vmesh_get_root_curve(b) ? root : nullptr;
}

vmesh_curve_rec* vmesh_get_common_physical_curve(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  vmesh_curve_rec* parent = vmesh_get_physical_parent_curve(a);
  // Two virtual curves both yield null here, and null is then also the answer.
  return parent == vmesh_get_physical_parent_curve(b) ? parent : nullptr;
}

int vmesh_check_curve_identity(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  if (a == b) return 1;
  if (a == nullptr || b == nullptr) return 0;
  double as, ae, bs, be;
  // Intervals can be compared only in the parameter of a common root, so different roots mean
  // different curves.
  if (root_interval(a, &as, &ae) != root_interval(b, &bs, &be)) return 0;
  // The ends are compared without a tolerance.
  return as == bs && ae == be ? 1 : 0;
}

int vmesh_check_subcurve_overlap(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  if (a == b) return 1;
  if (a == nullptr || b == nullptr) return 0;
  double as, ae, bs, be;
  if (root_interval(a, &as, &ae) != root_interval(b, &bs, &be)) return 0;
  // Strict comparison: curves that merely touch do not overlap. For 0 to 0.5 and 0.5 to 1 the test
  // 0.5 < 0.5 fails and the result is 0.
  return bs < ae && be > as ? 1 : 0;
}

// A curve counts as its own ancestor. A null other gives 0.
int vmesh_check_curve_ancestor(vmesh_curve_rec* c, vmesh_curve_rec* other) {
  if (other == nullptr) return 0;
  for (; c != nullptr; c = parent_of(c))
    if (c == other) return 1;
  return 0;
}

// Clears the size_driven mark of listed curves that no longer bound anything. The bounded lists
// must be updated before the call, as they alone decide.
void vmesh_release_bounding_curves(vmesh_list_rec* curves) {
  auto unused = [](const vmesh_curve_rec* c) {
    return c->bounded_surfaces == nullptr && c->bounded_patches == nullptr && c->bounded_shells == nullptr;
  };
  for (vmesh_list_rec* l = curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (c == nullptr || !unused(c)) continue;
    c->size_driven = 0;
    // The physical parent is tested separately, because it may still bound something when the
    // listed curve does not.
    vmesh_curve_rec* top = vmesh_get_physical_parent_curve(c);
    if (top != nullptr && top != c && unused(top)) top->size_driven = 0;
  }
}
