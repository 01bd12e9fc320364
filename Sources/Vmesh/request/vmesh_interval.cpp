// Interval records: the curves that must carry the same number of edges (opposite sides
// of mapped entities, duplication groups, lateral curves of extruded regions) gathered
// once per run, their common count settled from prescribed counts or the size field.
#include <algorithm>
#include <new>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "vmesh_request_private.h"

using namespace vmesh_request_detail;

namespace {

// The curves gathered by the collection under way.
vmesh_list_rec* work_list = nullptr;

// A negative id is the visit mark. It relies on ids being positive outside a collection, and
// vmesh_propagate_interval_assignment turns the sign back once the record is built.
bool visited(const vmesh_curve_rec* c) { return c->id < 0; }

// The outside of the model, a null region, counts as letting the mirror through, just like an
// extruded region.
bool region_lets_mirror(const vmesh_region_rec* r) { return r == nullptr || r->extrude != 0; }

// A mirrored entity between extruded regions (or none) takes its mesh from elsewhere.
template <class E, class M>
bool mirrored_between_extrusions(const E* e, const M* target) {
  return target != nullptr && region_lets_mirror(e->outer_region) && region_lets_mirror(e->inner_region);
}

template <class E>
vmesh_curve_rec* opposite_side(const E* e, const vmesh_curve_rec* c) {
  // Opposite sides sit next to each other in work_refs, as 0 with 1 and 2 with 3, so k ^ 1 swaps
  // within a pair: a curve found at 2 yields the one at 3. A curve that is not among the four
  // yields null.
  for (int k = 0; k < 4; ++k)
    if (e->work_refs[k] == c) return static_cast<vmesh_curve_rec*>(e->work_refs[k ^ 1]);
  return nullptr;
}

// Through a mapped entity to the opposite side, or the free-side flag from an entity
// meshed without mapping.
template <class E, class M>
void follow_entity(E* e, const M* target, vmesh_curve_rec* c, int& free) {
  // A hole carries no mesh constraint and is ignored. A mapped entity ties c to its opposite side,
  // and the collection continues from there; an unmapped one makes the side free unless its mesh
  // is mirrored between extrusions.
  if (e->hole != 0) return;
  if (e->mapped != 0) {
    vmesh_curve_rec* r = opposite_side(e, c);
    if (r != nullptr && !visited(r)) vmesh_collect_interval_curves(r);
  } else if (!(free == 0 && mirrored_between_extrusions(e, target))) {
    free = 1;
  }
}

// A portion of the physical parent that overlaps the curve is free in an unmapped entity.
template <class E, class M>
bool overlapping_portion_free(const E* e, const M* target, vmesh_curve_rec* P, vmesh_curve_rec* c,
                              std::initializer_list<const vmesh_list_rec*> lists) {
  // Holes, mapped entities and mirrored ones cannot free a side, the same exclusions as in
  // follow_entity, so their boundary lists need no walk.
  if (e->hole != 0 || e->mapped != 0 || mirrored_between_extrusions(e, target)) return false;
  for (const vmesh_list_rec* l : lists)
    for (const vmesh_list_rec* n = l; n != nullptr; n = n->next) {
      vmesh_curve_rec* b = at<vmesh_curve_rec>(n);
      // Sharing the physical parent is not enough, since two subcurves may cover separate
      // stretches of it; the overlap test settles whether b and c share a portion.
      if (vmesh_get_physical_parent_curve(b) == P && vmesh_check_subcurve_overlap(b, c) == 1) return true;
    }
  return false;
}

// Looks at the entities that use the physical parent, which the walk over the curve's own users
// does not reach. A curve that is its own parent has had its users examined already, hence the
// early false.
bool parent_portion_free(vmesh_curve_rec* c) {
  vmesh_curve_rec* P = vmesh_get_physical_parent_curve(c);
  if (P == nullptr || P == c) return false;
  for (const vmesh_list_rec* n = P->bounded_surfaces; n != nullptr; n = n->next) {
    auto* s = at<vmesh_surface_rec>(n);
    // A surface keeps its sides in an array, so they are wrapped in a list to go through the same
    // walk as patch and shell boundaries.
    const vmesh_scoped_list sides(s->curve);
    if (overlapping_portion_free(s, s->mirror_surface, P, c, {sides.head})) return true;
  }
  for (const vmesh_list_rec* n = P->bounded_patches; n != nullptr; n = n->next) {
    auto* p = at<vmesh_patch_rec>(n);
    if (overlapping_portion_free(p, p->mirror_patch, P, c, {p->curves_pos, p->curves_neg})) return true;
  }
  for (const vmesh_list_rec* n = P->bounded_shells; n != nullptr; n = n->next) {
    auto* h = at<vmesh_shell_rec>(n);
    if (overlapping_portion_free(h, h->mirror_shell, P, c, {h->curves_pos, h->curves_neg})) return true;
  }
  return false;
}

// Moves the curves of X into Q and destroys X. After the call a pointer to X is dangling, so
// callers must go on with Q.
void merge_into(vmesh_interval_rec* X, vmesh_interval_rec* Q) {
  if (X == Q) return;
  // The curves are redirected while X's list still stands alone; once the nodes are joined to Q's
  // list, X's members can no longer be told apart.
  for (vmesh_list_rec* n = X->curves; n != nullptr; n = n->next) at<vmesh_curve_rec>(n)->interval = Q;
  if (X->curves != nullptr) {
    vmesh_add_listing_node_to_head(&Q->curves, X->curves);
    // X lets go of the nodes because Q owns them now; freeing them through both records would
    // release them twice.
    X->curves = nullptr;
  }
  // The record leaves the global list before it is deleted, or later walks over the intervals
  // would read freed memory.
  vmesh_remove_item_list(&vmesh_requests.intervals, X);
  delete X;
}

// Curves without a record are left alone here, unlike the fixed curves in
// vmesh_merge_extrusion_interval_records, which are added to Q. The test against Q also guards
// against a second merge when two vertex pairs lead to the same record.
void merge_lateral(vmesh_curve_rec* c, vmesh_curve_rec* L, vmesh_interval_rec* Q) {
  if (c == nullptr || c == L || c->interval == nullptr || c->interval == Q) return;
  merge_into(c->interval, Q);
}

void merge_vertex_pairs(const vmesh_list_rec* a, const vmesh_list_rec* b, const vmesh_region_rec* g,
                        vmesh_curve_rec* L, vmesh_interval_rec* Q) {
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
    merge_lateral(find_lateral_curve(at<vmesh_vertex_rec>(a), at<vmesh_vertex_rec>(b), g), L, Q);
}

}  // namespace

// Depth-first collection of the curves tied to c, through mapped opposite sides and duplicates,
// into work_list. Ids stay negative on return and the caller must restore them. The free-side flag
// of every curve reached is set on the way out.
void vmesh_collect_interval_curves(vmesh_curve_rec* c) {
  // Marking comes before any recursion; otherwise two opposite sides of one mapped entity would
  // call each other without end.
  c->id = -c->id;
  vmesh_add_item_to_head(&work_list, c);
  // A curve with patches or shells in its inner lists starts out free, whatever its bounding
  // entities say.
  int free = c->inner_patches != nullptr || c->inner_shells != nullptr ? 1 : 0;
  for (const vmesh_list_rec* n = c->bounded_surfaces; n != nullptr; n = n->next) {
    auto* s = at<vmesh_surface_rec>(n);
    follow_entity(s, s->mirror_surface, c, free);
  }
  for (const vmesh_list_rec* n = c->bounded_patches; n != nullptr; n = n->next) {
    auto* p = at<vmesh_patch_rec>(n);
    follow_entity(p, p->mirror_patch, c, free);
  }
  for (const vmesh_list_rec* n = c->bounded_shells; n != nullptr; n = n->next) {
    auto* h = at<vmesh_shell_rec>(n);
    follow_entity(h, h->mirror_shell, c, free);
  }
  for (const vmesh_list_rec* n = c->duplicates; n != nullptr; n = n->next) {
    vmesh_curve_rec* d = at<vmesh_curve_rec>(n);
    if (d->is_virtual == 0 && !visited(d)) vmesh_collect_interval_curves(d);
  }
  // Even when no bounding entity frees the curve, a non-virtual duplicate with a free side, or an
  // unmapped entity using an overlapping portion of the parent, does. This comes after the
  // recursion so that duplicates first reached from here have their flag settled.
  if (free == 0) {
    bool partner_free = false;
    for (const vmesh_list_rec* n = c->duplicates; n != nullptr; n = n->next)
      if (at<vmesh_curve_rec>(n)->is_virtual == 0 && at<vmesh_curve_rec>(n)->free_side != 0) partner_free = true;
    if (partner_free || parent_portion_free(c)) free = 1;
  }
  c->free_side = free;
}

// Works in two stages: first every group of tied curves gets a record, then the records are
// checked for composed curves that overlap other members, and records with a single curve are
// neutralised.
void vmesh_propagate_interval_assignment() {
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) {
    if (c->is_virtual != 0 || c->interval != nullptr) return;
    // A curve used by no mapped side, not flagged as a component and without duplicates has
    // nothing to agree with, so it gets no record.
    if (c->mapped_side_uses == 0 && c->component_flag == 0 && c->duplicates == nullptr) return;
    // Leftovers are dropped so that the new record holds the curves of this collection alone.
    vmesh_destroy_list(work_list);
    work_list = nullptr;
    vmesh_collect_interval_curves(c);
    if (work_list == nullptr) return;
    auto* r = new (std::nothrow) vmesh_interval_rec;
    if (r == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_propagate_interval_assignment", nullptr);
    r->curves = work_list;
    work_list = nullptr;
    for (vmesh_list_rec* n = r->curves; n != nullptr; n = n->next) {
      vmesh_curve_rec* x = at<vmesh_curve_rec>(n);
      // Undoes the sign change made by vmesh_collect_interval_curves; a curve left negative would
      // look visited to the next collection.
      x->id = -x->id;
      x->interval = r;
    }
    vmesh_add_item_to_head(&vmesh_requests.intervals, r);
  });
  for (vmesh_list_rec* n = vmesh_requests.intervals; n != nullptr;) {
    auto* r = at<vmesh_interval_rec>(n);
    const int k = vmesh_count_list_items(r->curves);
    // A return of 0 means a curve's mesh was just reset, so the scan starts over from the head
    // instead of trusting the node in hand. Records already passed are checked again.
    if (k > 1 && vmesh_check_interval_map_recursion(r) == 0) {
      n = vmesh_requests.intervals;
      continue;
    }
    // A lone curve has no partner to match, so its count, flag and link are cleared. The record
    // itself stays listed until drop_single_curve_record can remove it.
    if (k == 1) {
      vmesh_curve_rec* s = at<vmesh_curve_rec>(r->curves);
      s->assigned_count = 0, s->free_side = 0, s->interval = nullptr;
    }
    n = n->next;
  }
}

// Brings the curves that run along the extrusion into the record of the region's extrusion curve,
// so that they end up with one count. Records must exist already: without one on the extrusion
// curve nothing is merged.
void vmesh_merge_extrusion_interval_records(vmesh_region_rec* g) {
  if (g->id == 0 || g->is_virtual != 0 || g->extrude == 0) return;
  vmesh_curve_rec* L = g->extrusion_curve;
  vmesh_interval_rec* Q = L != nullptr ? L->interval : nullptr;
  if (Q == nullptr) return;
  for (const vmesh_list_rec* n = g->fixed_curves; n != nullptr; n = n->next) {
    vmesh_curve_rec* c = at<vmesh_curve_rec>(n);
    // A fixed curve without a record joins Q directly; one with another record brings all of that
    // record's curves along.
    if (c->interval == nullptr) {
      c->interval = Q;
      vmesh_add_item_to_head(&Q->curves, c);
    } else if (c->interval != Q) {
      merge_into(c->interval, Q);
    }
  }
  // base_kind decides which cast of base and top is valid. Surfaces pair their four corners by
  // index and then their fixed vertices; patches and shells pair their boundary vertices.
  if (g->base_kind == VMESH_SURFACE) {
    auto *b = static_cast<vmesh_surface_rec*>(g->base), *t = static_cast<vmesh_surface_rec*>(g->top);
    if (b == nullptr || t == nullptr) return;
    for (int i = 0; i < 4; ++i) merge_lateral(find_lateral_curve(b->vertex[i], t->vertex[i], g), L, Q);
    merge_vertex_pairs(b->fixed_vertices, t->fixed_vertices, g, L, Q);
  } else if (g->base_kind == VMESH_PATCH) {
    auto *b = static_cast<vmesh_patch_rec*>(g->base), *t = static_cast<vmesh_patch_rec*>(g->top);
    if (b != nullptr && t != nullptr) merge_vertex_pairs(b->vertices, t->vertices, g, L, Q);
  } else if (g->base_kind == VMESH_SHELL) {
    auto *b = static_cast<vmesh_shell_rec*>(g->base), *t = static_cast<vmesh_shell_rec*>(g->top);
    if (b != nullptr && t != nullptr) merge_vertex_pairs(b->vertices, t->vertices, g, L, Q);
  }
}

void vmesh_clear_curve_marks() {
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) { c->mark = 0; });
}

// Settles every record in turn. If some curve has a prescribed count, the largest one wins;
// otherwise the size field decides. The result goes to the curves that are not composed.
void vmesh_propagate_interval_counts() {
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) {
    // The marks record which counts were prescribed before the loop starts. The loop writes
    // assigned_count itself, so testing that field later would mistake computed counts for
    // prescribed ones.
    c->mark = c->is_virtual == 0 && c->collapsed == 0 && c->assigned_count != 0 ? 1 : 0;
  });
  for (vmesh_list_rec* n = vmesh_requests.intervals; n != nullptr; n = n->next) {
    auto* R = at<vmesh_interval_rec>(n);
    int a = 0;
    for (vmesh_list_rec* m = R->curves; m != nullptr; m = m->next) {
      vmesh_curve_rec* S = at<vmesh_curve_rec>(m);
      int b;
      if (S->components != nullptr) {
        // Tells vmesh_check_mesh_transition that composed curves exist and their sums need a
        // compatibility check.
        vmesh_requests.composed_count = 1;
        b = vmesh_assign_composed_curve_count(S);
      } else {
        b = S->mark;
        const int least = vmesh_get_curve_least_count(S);
        // A prescribed count below the curve's least count is raised with a warning before it
        // enters the maximum.
        if (S->assigned_count != 0 && S->assigned_count < least) {
          VMESH_WARNING(8339, "%d %d %d", S->id, S->assigned_count, least);
          S->assigned_count = least;
        }
      }
      // Prescribed counts of 6 and 9 in one record give 9, so no curve gets fewer edges than
      // asked.
      if (b == 1) a = a == 0 ? S->assigned_count : std::max(a, S->assigned_count);
    }
    bool from_field = a == 0;
    float mean = 0.0f;
    if (from_field) {
      int least = 1;
      double s1 = 0.0, s2 = 0.0;
      for (vmesh_list_rec* m = R->curves; m != nullptr; m = m->next) {
        vmesh_curve_rec* S = at<vmesh_curve_rec>(m);
        // For a composed curve the estimate is the total that vmesh_assign_composed_curve_count
        // stored just above; the others ask the size field directly.
        double e = S->estimated_count;
        if (S->components == nullptr) {
          e = vmesh_get_subcurve_element_count(S, 0.0, 1.0);
          least = std::max(least, vmesh_get_curve_least_count(S));
        }
        s1 += e, s2 += e * e;
      }
      // The mean is weighted by the estimates themselves, which favours the finer curves: 2 and 8
      // give 68 / 10 = 6.8, where a plain mean gives 5. The test on s1 avoids a division by zero.
      const double m = s1 > 0.0 ? s2 / s1 : 0.0;
      mean = static_cast<float>(m);
      a = std::max(least, vmesh_round_element_count(m));
    }
    R->count = a;
    for (vmesh_list_rec* m = R->curves; m != nullptr; m = m->next) {
      vmesh_curve_rec* S = at<vmesh_curve_rec>(m);
      // A composed curve keeps the sum of its components even if that differs from the record's
      // count; the compatibility check reconciles the two.
      if (S->components != nullptr) continue;
      S->assigned_count = a;
      if (from_field) S->estimated_count = mean;
    }
  }
  vmesh_clear_curve_marks();
}

// Frees the node lists, the records and then the list of records. Curves keep their old interval
// pointers, so when the model lives on, vmesh_release_interval_records is the one to call.
void vmesh_destroy_interval_records() {
  // The curves are not touched: some may be gone since the records were built.
  vmesh_apply_to_list(
      vmesh_requests.intervals,
      [](void* item, void*) {
        auto* r = static_cast<vmesh_interval_rec*>(item);
        vmesh_destroy_list(r->curves);
        delete r;
      },
      nullptr);
  vmesh_requests.intervals = vmesh_destroy_list(vmesh_requests.intervals);
  work_list = vmesh_destroy_list(work_list);
}

void vmesh_release_interval_records() {
  // The model stays: no curve or region may point into the freed records.
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) { c->interval = nullptr; });
  for_each_entity<vmesh_region_rec>(VMESH_REGION, [](vmesh_region_rec* g) {
    for (vmesh_interval_rec*& i : g->hexa_intervals) i = nullptr;
  });
  vmesh_destroy_interval_records();
}
