// The end of a PATCH statement: requests that exclude one another, sizes, the outlines of
// the subpatches, the side claims of the curves, the boundary and fixed vertices, the
// plane and its orientation, the topology check, coincidences and dependency links.
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_patch.h"

namespace {

// Turns the clauses read from one PATCH statement into a finished patch record, or reports that
// nothing of its outline is left. vmesh_complete_patch runs the steps in a fixed order:
// conflicting requests are settled, subpatch outlines are cancelled against the patch's own, and
// vertices, plane and links are then derived from what remains. State passes between steps on the
// entities themselves: side_mark_a and side_mark_b on a curve hold the claims of its two sides,
// and counter on a vertex says it was already collected. Both are cleared again once used.
// Warnings let completion go on, often with the request dropped, while failures do not return.
void warn(int number, int id) {
  VMESH_WARNING(number, "%d", id);
  ++vmesh_run.warning_count;
}

void warn2(int number, int a, int b) {
  VMESH_WARNING(number, "%d %d", a, b);
  ++vmesh_run.warning_count;
}

[[noreturn]] void manip_fail(int number, int id) {
  VMESH_ERROR(VMESH_MANIP_ERROR, number, "vmesh_input_patch", "%d", id);
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void point_of(const vmesh_vertex_rec* v, double P[3]) {
  P[0] = v->ctrl_point->x, P[1] = v->ctrl_point->y, P[2] = v->ctrl_point->z;
}

template <class T>
T* item(vmesh_list_rec* n) {
  return static_cast<T*>(n->item);
}

// Falls back to v itself when the lookup finds no physical parent, so a non-null v gives a
// non-null result.
vmesh_vertex_rec* physical(vmesh_vertex_rec* v) {
  vmesh_vertex_rec* top = vmesh_get_physical_parent_vertex(v);
  return top != nullptr ? top : v;
}

void statement_checks(const vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  // boundary_vertices skips a vertex whose counter is not zero, so a mark left on a fixed vertex
  // would keep it out of the outline's vertices.
  for (vmesh_list_rec* n = p->fixed_vertices; n != nullptr; n = n->next) item<vmesh_vertex_rec>(n)->counter = 0;
  // The outline can supply a plane but not which way it faces, so without a normal a reference
  // point is required.
  if (!s.normal_given && !s.ref_given) VMESH_INPUT_FAIL(3989, nullptr);
  if (s.context == PK_BOUNDARY) VMESH_INPUT_FAIL(3299, nullptr);
  if (s.context == PK_FIXED) VMESH_INPUT_FAIL(3300, nullptr);
  if (s.context == PK_COINCIDE) VMESH_INPUT_FAIL(3301, nullptr);
  if (s.context == PK_ATTRACT) VMESH_INPUT_FAIL(3302, nullptr);
  if (p->mirror_weak != 0 && p->mirror_simple != 0) VMESH_INPUT_FAIL(3971, nullptr);
  // This runs before merge_subpatches, so a patch needs a boundary curve of its own; the outlines
  // of its subpatches do not count.
  if (p->curves_pos == nullptr && p->curves_neg == nullptr) VMESH_INPUT_FAIL(3303, nullptr);
}

void settle_requests(vmesh_patch_rec* p, vmesh_patch_statement& s) {
  // Clearing a virtual patch's requests first keeps the checks below from warning about them or
  // failing on slave with master.
  if (p->is_virtual != 0) {
    p->hole = p->hidden = p->property = p->output_nodes = p->output_elems = 0;
    p->iso = p->quad = p->mapped = p->equidistant = p->diagonal = 0;
    p->slave = p->master = p->noslave = p->nomaster = 0;
    s.duplicated = s.mirrored = nullptr;
  }
  if (p->hole != 0) {
    if (p->hidden != 0) warn(8161, p->id), p->hidden = 0;
    if (p->property != 0) warn(8159, p->id), p->property = 0;
    if (p->output_nodes == 1) warn(8160, p->id), p->output_nodes = p->output_elems = 0;
    if (s.duplicated != nullptr) warn(8158, p->id), s.duplicated = nullptr;
    if (s.mirrored != nullptr) warn(8162, p->id), s.mirrored = nullptr;
  }
  // Hidden wins over property here, yet loses to node output two lines below. A patch that asks
  // for all three therefore ends with node output alone.
  if (p->hidden == 1 && p->property != 0) warn(8163, p->id), p->property = 0;
  if (p->slave == 1 && p->master == 1) VMESH_INPUT_FAIL(4173, nullptr);
  if (p->output_nodes == 1 && p->hidden == 1) warn(8164, p->id), p->hidden = 0;
  if (p->iso == 1) {
    if (p->hidden == 1) warn(8468, p->id), p->hidden = 0;
    // An iso request without a type gets 4 with quad and 3 otherwise. diagonal() tests for type 4
    // later, so the default must be set by then.
    if (p->iso_type == 0) p->iso_type = p->quad == 1 ? 4 : 3;
  }
}

void link_duplicate_and_mirror(vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  if (vmesh_patch_rec* d = s.duplicated) {
    if (d->is_virtual != 0) {
      warn2(8165, p->id, d->id);
    } else if (d->hole != 0) {
      warn2(8166, p->id, d->id);
    } else {
      // The new patch joins the whole group of duplicates. If d already has 3 and 4, p gets 3, 4
      // and d, and each of them gets p. Linking d and p first would put p into the list being
      // walked.
      for (vmesh_list_rec* n = d->duplicates; n != nullptr; n = n->next) {
        vmesh_add_item_to_head(&p->duplicates, n->item);
        vmesh_add_item_to_head(&item<vmesh_patch_rec>(n)->duplicates, p);
      }
      vmesh_add_item_to_head(&p->duplicates, d);
      vmesh_add_item_to_head(&d->duplicates, p);
    }
  }
  if (vmesh_patch_rec* m = s.mirrored) {
    if (m->is_virtual != 0) {
      warn2(8167, p->id, m->id);
    } else if (m->hole != 0) {
      warn2(8168, p->id, m->id);
    } else {
      // A mirrored patch is recorded as a base that p depends on, whereas a duplicate gets mutual
      // list entries and no dependency.
      vmesh_input_depend(VMESH_PATCH, p, VMESH_PATCH, m);
      p->mirror_patch = m;
      p->mirror = 1;
    }
  }
}

void mesh_size(vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  const vmesh_options_rec& o = vmesh_settings.o;
  // A global size factor of zero switches off sizing for the patch, whatever the statement gave.
  if (o.size_factor == 0.0) {
    p->factor = p->size = 0.0f;
  } else {
    if (s.size_given) {
      // The later assignment wins if both DEF and UNI are set. With a default size of 2.0, a
      // multiplier of 0.5 and a factor of 1.5, the size goes from 2.0 to 1.0 here and to 1.5 at
      // the end.
      if (s.size_def) p->size = static_cast<float>(vmesh_settings.eff_default_size);
      if (s.size_uni) p->size = static_cast<float>(vmesh_settings.eff_uniform_size);
      p->size = static_cast<float>(p->size * s.size_multiplier);
      if ((s.size_def || s.size_uni) && p->size == 0.0f && p->factor != 0.0f) warn(8207, p->id);
    }
    // Without a size there is nothing for the factor to scale, so it is zeroed too, with a warning
    // if the statement gave it.
    if (p->size == 0.0f) {
      if (s.factor_given && p->factor != 0.0f) warn(8007, p->id);
      p->factor = 0.0f;
    }
    p->size *= p->factor;
  }
  // The test comes after the factor is applied, so a factor of zero cancels iso just as a missing
  // size does.
  if (p->size == 0.0f && p->iso == 1) warn(8171, p->id), p->iso = 0;
}

void diagonal(vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  // A diagonal needs a mapped mesh or iso type 4; otherwise it is dropped.
  if (p->diagonal != 0 && p->mapped == 0 && p->iso_type != 4) warn(8246, p->id), p->diagonal = 0;
  // Only the values 1 and -1 need a direction to refer to: lcs without iso, dir with it. A missing
  // one gives a warning and the request stays. mesh_size may already have cleared iso, which
  // decides the branch taken.
  if (p->diagonal != 1 && p->diagonal != -1) return;
  if (!s.lcs_given && p->iso == 0) warn(8271, p->id);
  if (!s.dir_given && p->iso == 1) warn(8273, p->id);
}

// Each entity once: its id is negated while collected.
struct Collected {
  std::vector<int32_t*> marked;
  bool add(void* e) {
    // The cast relies on the id being the first member of each record passed in.
    auto* id = static_cast<int32_t*>(e);
    // Ids must be positive on entry. A zero id does not change when negated, so such an entity
    // would be collected again each time it is met.
    if (*id < 0) return false;
    *id = -*id;
    marked.push_back(id);
    return true;
  }
  ~Collected() {
    for (int32_t* id : marked) *id = -*id;
  }
};

// The plane of the patch's and its subpatches' outlines, oriented towards the reference
// point, before the outlines are merged.
void normal_from_subpatches(vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  // A temporary record carries the combined curves and vertices, so the fit leaves the patch's own
  // lists alone.
  vmesh_patch_rec probe;
  {
    // The inner scope ends before the fit, so the destructor has restored the ids by the time
    // vmesh_get_patch_normal sees the entities.
    Collected collected;
    auto take_curves = [&](vmesh_list_rec* list, bool skip_collapsed) {
      for (; list != nullptr; list = list->next) {
        auto* c = item<vmesh_curve_rec>(list);
        if (skip_collapsed && c->collapsed != 0) continue;
        if (collected.add(c)) vmesh_add_item_to_head(&probe.curves_pos, c);
      }
    };
    take_curves(p->curves_pos, true);
    take_curves(p->curves_neg, true);
    for (vmesh_list_rec* n = s.subpatches; n != nullptr; n = n->next) {
      take_curves(item<vmesh_patch_rec>(n)->curves_pos, false);
      take_curves(item<vmesh_patch_rec>(n)->curves_neg, false);
    }
    for (vmesh_list_rec* n = probe.curves_pos; n != nullptr; n = n->next)
      for (vmesh_vertex_rec* v : {item<vmesh_curve_rec>(n)->vertex1, item<vmesh_curve_rec>(n)->vertex2})
        if (collected.add(v)) vmesh_add_item_to_head(&probe.vertices, v);
    for (vmesh_list_rec* n = p->fixed_vertices; n != nullptr; n = n->next)
      if (collected.add(n->item)) vmesh_add_item_to_head(&probe.vertices, n->item);
  }
  double Q[3];
  const int fitted = vmesh_get_patch_normal(&probe, Q);
  // The lists are released before the result is tested because manip_fail does not return.
  probe.curves_pos = vmesh_destroy_list(probe.curves_pos);
  probe.vertices = vmesh_destroy_list(probe.vertices);
  if (fitted == 0) manip_fail(3477, p->id);
  for (int k = 0; k < 3; ++k) p->normal[k] = probe.normal[k];
  // Q is the point of the fitted plane. With normal (0,0,1), Q (0,0,2) and a reference point
  // (0,0,-1), d is -3 and the normal becomes (0,0,-1).
  const double r[3] = {s.ref[0] - Q[0], s.ref[1] - Q[1], s.ref[2] - Q[2]};
  const double d = dot(r, p->normal);
  // A reference point in the plane itself, within 1e-10, picks no side.
  if (std::fabs(d) < 1e-10) manip_fail(3959, p->id);
  if (d < 0.0)
    for (double& x : p->normal) x = -x;
}

// One curve of a subpatch's outline against this patch's claims of one side.
void take_against(vmesh_patch_rec* p, vmesh_curve_rec* c, bool left) {
  // A subpatch is cut out of the patch, so its outline bounds the patch from the opposite side. A
  // claim already held on the same side cancels; otherwise the curve joins the opposite list. Two
  // neighbouring subpatches show it: the first puts their shared curve in curves_neg with mark b,
  // the second meets that mark from its own negative side and clears it, and resolve_claims then
  // removes the curve.
  int32_t& same = left ? c->side_mark_a : c->side_mark_b;
  int32_t& other = left ? c->side_mark_b : c->side_mark_a;
  if (same != 0) {
    same = 0;
  } else if (other == 0) {
    vmesh_add_item_to_head(left ? &p->curves_neg : &p->curves_pos, c);
    other = 1;
  }
}

void merge_subpatches(vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  for (vmesh_list_rec* n = s.subpatches; n != nullptr; n = n->next) {
    auto* sub = item<vmesh_patch_rec>(n);
    // A subpatch named by several patches keeps the first as its parent.
    if (sub->parent == nullptr) sub->parent = p;
    const double c = dot(sub->normal, p->normal);
    // For unit normals this is the cosine of 45 degrees. A subpatch tilted by 30 degrees gives
    // 0.866 and passes, one tilted by 60 degrees gives 0.5 and fails; the sign is left to the next
    // step.
    if (std::fabs(c) < 0.70710678) VMESH_INPUT_FAIL(3889, "%d %d", p->id, sub->id);
    if (p->is_virtual == 0 && sub->is_virtual != 0) VMESH_INPUT_FAIL(3456, "%d %d", sub->id, p->id);
    // Seen from the patch, a subpatch facing the other way has its two sides exchanged.
    vmesh_list_rec* first = c > 0.0 ? sub->curves_pos : sub->curves_neg;
    vmesh_list_rec* second = c > 0.0 ? sub->curves_neg : sub->curves_pos;
    for (vmesh_list_rec* m = first; m != nullptr; m = m->next) take_against(p, item<vmesh_curve_rec>(m), true);
    for (vmesh_list_rec* m = second; m != nullptr; m = m->next) take_against(p, item<vmesh_curve_rec>(m), false);
  }
}

// The claims of one boundary list become boundary curves or curves inside the patch.
void resolve_claims(vmesh_patch_rec* p, vmesh_list_rec** list, bool left) {
  // Needs the marks left by merge_subpatches. One mark means a boundary curve, both marks a curve
  // with the patch on either side, which moves to fixed_curves, and no mark a cancelled claim,
  // whose node is removed.
  const bool physical = p->is_virtual == 0;
  vmesh_list_rec* prev = nullptr;  // the last node kept in the list, null before the first
  auto after = [&] { return prev != nullptr ? static_cast<vmesh_list_rec*>(prev->next) : *list; };
  while (after() != nullptr) {
    vmesh_list_rec* node = after();
    auto* c = item<vmesh_curve_rec>(node);
    // The check precedes the mark test, so a virtual curve fails a physical patch even if its
    // claim was cancelled.
    if (physical && c->is_virtual != 0) VMESH_INPUT_FAIL(3370, "%d %d", c->id, p->id);
    const int32_t same = left ? c->side_mark_a : c->side_mark_b;
    const int32_t other = left ? c->side_mark_b : c->side_mark_a;
    if (same == 0) {
      vmesh_remove_next_item_list(list, prev);
      continue;
    }
    // Clearing both marks also settles further nodes of this curve, here or in the other list:
    // they find no claim and are removed.
    c->side_mark_a = c->side_mark_b = 0;
    if (other == 0) {
      if (physical) {
        vmesh_add_item_to_head(&c->bounded_patches, p);
        // The topmost physical curve learns of the patch too, unless it is this curve, which would
        // otherwise be linked twice.
        vmesh_curve_rec* top = vmesh_get_physical_parent_curve(c);
        if (top != nullptr && top != c) vmesh_add_item_to_head(&top->bounded_patches, p);
        // The patch's mesh decides the edges of its boundary.
        if (p->hole == 0) {
          c->size_driven = 1;
          if (top != nullptr) top->size_driven = 1;
        }
      }
      prev = node;
      continue;
    }
    // The node is detached rather than removed because it is reused in fixed_curves below; prev
    // stays, so the loop goes on with the following node.
    vmesh_detach_next_item_list(list, prev);
    if (c->is_virtual != 0) {
      delete node;
      continue;
    }
    vmesh_add_listing_node_to_head(&p->fixed_curves, node);
    if (physical && p->hole == 0) {
      vmesh_add_item_to_head(&c->inner_patches, p);
      c->size_driven = 1;
    }
  }
}

void check_subpatch_curves(vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  // Runs after resolve_claims so that it compares with the final lists. A subpatch may share a
  // curve with the patch, but not have one related by ancestry to a different curve of it: 4137
  // for the outline, 4138 for fixed curves.
  if (p->is_virtual != 0) return;
  for (vmesh_list_rec* n = s.subpatches; n != nullptr; n = n->next) {
    auto* sub = item<vmesh_patch_rec>(n);
    for (vmesh_list_rec* sides : {sub->curves_pos, sub->curves_neg})
      for (vmesh_list_rec* m = sides; m != nullptr; m = m->next) {
        auto* c = item<vmesh_curve_rec>(m);
        auto against = [&](vmesh_list_rec* list, int number) {
          for (; list != nullptr; list = list->next) {
            auto* r = item<vmesh_curve_rec>(list);
            if (r == c || vmesh_check_curve_ancestor(c, r) == 0) continue;
            vmesh_curve_rec* top = vmesh_get_physical_parent_curve(c);
            VMESH_INPUT_FAIL(number, "%d %d %d %d %d", c->id, sub->id, p->id, r->id, top != nullptr ? top->id : c->id);
          }
        };
        against(p->curves_pos, 4137);
        against(p->curves_neg, 4137);
        against(p->fixed_curves, 4138);
      }
  }
}

void boundary_vertices(vmesh_patch_rec* p) {
  for (vmesh_list_rec* sides : {p->curves_pos, p->curves_neg})
    for (vmesh_list_rec* n = sides; n != nullptr; n = n->next)
      for (vmesh_vertex_rec* v : {item<vmesh_curve_rec>(n)->vertex1, item<vmesh_curve_rec>(n)->vertex2}) {
        // Vertices are reduced to one representative, the root for a virtual patch and the
        // physical parent otherwise, so curves meeting at a corner add it once. The counters stay
        // set because fixed_vertices uses them to recognise the outline.
        vmesh_vertex_rec* top = p->is_virtual != 0 ? vmesh_get_root_vertex(v) : physical(v);
        if (top->counter != 0) continue;
        top->counter = 1;
        vmesh_add_item_to_head(&p->vertices, top);
      }
}

// Fixed vertices on the outline or on a fixed curve go; the ends of the fixed curves come.
void fixed_vertices(vmesh_patch_rec* p) {
  if (p->is_virtual != 0) return;
  vmesh_list_rec* on_curves = nullptr;
  auto mark = [&](vmesh_vertex_rec* v) {
    if (v->counter != 0) return;
    v->counter = 1;
    vmesh_add_item_to_head(&on_curves, v);
  };
  // Vertices fixed on outline curves or fixed curves are already held by those curves, so they are
  // marked to be dropped from the patch's own list.
  for (vmesh_list_rec* lists : {p->curves_pos, p->curves_neg, p->fixed_curves})
    for (vmesh_list_rec* n = lists; n != nullptr; n = n->next) {
      auto* c = item<vmesh_curve_rec>(n);
      for (vmesh_list_rec* l : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down,
                                c->fixed_vertices_other})
        for (; l != nullptr; l = l->next)
          if (item<vmesh_vertex_rec>(l)->is_virtual == 0) mark(physical(item<vmesh_vertex_rec>(l)));
    }
  vmesh_list_rec* prev = nullptr;  // the last node kept, null before the first
  auto after = [&] { return prev != nullptr ? static_cast<vmesh_list_rec*>(prev->next) : p->fixed_vertices; };
  while (after() != nullptr) {
    vmesh_list_rec* node = after();
    auto* v = item<vmesh_vertex_rec>(node);
    if (v->counter != 0) {
      vmesh_remove_next_item_list(&p->fixed_vertices, prev);
      continue;
    }
    // Marking a kept vertex also removes any repetition later in the list.
    v->counter = 1;
    prev = node;
  }
  for (vmesh_list_rec* n = p->fixed_curves; n != nullptr; n = n->next)
    for (vmesh_vertex_rec* end : {item<vmesh_curve_rec>(n)->vertex1, item<vmesh_curve_rec>(n)->vertex2}) {
      vmesh_vertex_rec* v = physical(end);
      if (v->counter != 0) continue;
      // These ends are new to the patch, so the link back from the vertex is made here as well.
      vmesh_add_item_to_head(&p->fixed_vertices, v);
      vmesh_add_item_to_head(&v->fixed_patches, p);
      v->counter = 1;
    }
  // Outline vertices that are in neither list keep their mark; vmesh_complete_patch clears those.
  for (vmesh_list_rec* n = p->fixed_vertices; n != nullptr; n = n->next) item<vmesh_vertex_rec>(n)->counter = 0;
  for (vmesh_list_rec* n = on_curves; n != nullptr; n = n->next) item<vmesh_vertex_rec>(n)->counter = 0;
  vmesh_destroy_list(on_curves);
}

// An empty patch leaves no trace on the entities it named.
void unlink_empty(vmesh_patch_rec* p) {
  // The bounded_patches lists need no clean-up, since an empty outline means resolve_claims kept
  // no curve.
  for (vmesh_list_rec* n = p->fixed_vertices; n != nullptr; n = n->next)
    vmesh_remove_item_list(&item<vmesh_vertex_rec>(n)->fixed_patches, p);
  for (vmesh_list_rec* n = p->fixed_curves; n != nullptr; n = n->next)
    vmesh_remove_item_list(&item<vmesh_curve_rec>(n)->inner_patches, p);
}

// origin = V + ((origin - V) . normal) normal: V projected onto the plane through origin.
void project_onto_plane(vmesh_patch_rec* p, const double V[3]) {
  // Needs a unit normal. With origin (0,0,5), normal (0,0,1) and V (3,4,1), d is 4 and the origin
  // becomes (3,4,5).
  const double r[3] = {p->origin[0] - V[0], p->origin[1] - V[1], p->origin[2] - V[2]};
  const double d = dot(r, p->normal);
  for (int k = 0; k < 3; ++k) p->origin[k] = V[k] + d * p->normal[k];
}

void plane(vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  // The caller has already returned for an empty outline, so one of the two lists has a curve.
  vmesh_list_rec* first = p->curves_pos != nullptr ? p->curves_pos : p->curves_neg;
  double V[3];
  point_of(item<vmesh_curve_rec>(first)->vertex1, V);
  if (!s.normal_given) {
    double Q[3];
    // The fit is made on the merged outline and its vertices, so it replaces the provisional
    // normal from normal_from_subpatches.
    if (vmesh_get_patch_normal(p, Q) == 0) manip_fail(3477, p->id);
    if (!s.origin_given) {
      for (int k = 0; k < 3; ++k) p->origin[k] = Q[k];
      vmesh_setup_patch_plane(p);
    }
    project_onto_plane(p, V);
    const double r[3] = {s.ref[0] - Q[0], s.ref[1] - Q[1], s.ref[2] - Q[2]};
    const double d = dot(r, p->normal);
    if (std::fabs(d) < 1e-10) manip_fail(3959, p->id);
    if (d < 0.0)
      for (double& x : p->normal) x = -x;
    return;
  }
  if (!s.origin_given) {
    for (int k = 0; k < 3; ++k) p->origin[k] = V[k];
    vmesh_setup_patch_plane(p);
  } else {
    project_onto_plane(p, V);
  }
  if (!s.ref_given) return;
  const double r[3] = {s.ref[0] - p->origin[0], s.ref[1] - p->origin[1], s.ref[2] - p->origin[2]};
  const double d = dot(r, p->normal);
  // A given normal is not turned round: a reference point behind it is a contradiction and fails.
  // A point in the plane is an error only if the origin was given too.
  if (std::fabs(d) < 1e-10) {
    if (s.origin_given) manip_fail(3959, p->id);
  } else if (d < 0.0) {
    manip_fail(3960, p->id);
  }
}

void iso_direction(vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  if (p->iso != 1 || !s.dir_given) return;
  double* d = p->iso_direction;
  // Removes the part along the normal and rescales. With normal (0,0,1), direction (0.6,0,0.8)
  // becomes (0.6,0,0) and then (1,0,0). It needs the final normal, hence its place after plane().
  const double along = dot(d, p->normal);
  for (int k = 0; k < 3; ++k) d[k] -= along * p->normal[k];
  const double length = std::sqrt(dot(d, d));
  // A unit direction within a millionth of the normal has no usable part in the plane.
  if (length < 1e-6) VMESH_INPUT_FAIL(3962, "%d", p->id);
  for (int k = 0; k < 3; ++k) d[k] /= length;
}

// The surfaces, patches and shells already coinciding with one another.
struct Group {
  vmesh_list_rec** surfaces;
  vmesh_list_rec** patches;
  vmesh_list_rec** shells;
};

void take_over_group(vmesh_patch_rec* p, const Group& g) {
  // Every member already in the group is linked with p in both directions, so the group stays
  // fully connected.
  for (vmesh_list_rec* n = *g.surfaces; n != nullptr; n = n->next) {
    vmesh_add_item_to_head(&p->coincide_surfaces, n->item);
    vmesh_add_item_to_head(&item<vmesh_surface_rec>(n)->coincide_patches, p);
  }
  for (vmesh_list_rec* n = *g.patches; n != nullptr; n = n->next) {
    vmesh_add_item_to_head(&p->coincide_patches, n->item);
    vmesh_add_item_to_head(&item<vmesh_patch_rec>(n)->coincide_patches, p);
  }
  for (vmesh_list_rec* n = *g.shells; n != nullptr; n = n->next) {
    vmesh_add_item_to_head(&p->coincide_shells, n->item);
    vmesh_add_item_to_head(&item<vmesh_shell_rec>(n)->coincide_patches, p);
  }
}

void coincidences(vmesh_patch_rec* p, const vmesh_patch_statement& s) {
  for (vmesh_list_rec* n = s.coincide[0]; n != nullptr; n = n->next) {
    auto* other = item<vmesh_surface_rec>(n);
    if (p->is_virtual != 0 || other->is_virtual != 0) VMESH_INPUT_FAIL(3543, nullptr);
    // The group is copied before other and p are linked, as p would otherwise appear in the list
    // being copied. If surface 5 already coincides with patch 7, p ends up linked with both.
    take_over_group(p, {&other->coincide_surfaces, &other->coincide_patches, &other->coincide_shells});
    vmesh_add_item_to_head(&p->coincide_surfaces, other);
    vmesh_add_item_to_head(&other->coincide_patches, p);
  }
  for (vmesh_list_rec* n = s.coincide[1]; n != nullptr; n = n->next) {
    auto* other = item<vmesh_patch_rec>(n);
    if (p->is_virtual != 0 || other->is_virtual != 0) VMESH_INPUT_FAIL(3544, nullptr);
    take_over_group(p, {&other->coincide_surfaces, &other->coincide_patches, &other->coincide_shells});
    vmesh_add_item_to_head(&p->coincide_patches, other);
    vmesh_add_item_to_head(&other->coincide_patches, p);
  }
  for (vmesh_list_rec* n = s.coincide[2]; n != nullptr; n = n->next) {
    auto* other = item<vmesh_shell_rec>(n);
    if (p->is_virtual != 0 || other->is_virtual != 0) VMESH_INPUT_FAIL(3545, nullptr);
    take_over_group(p, {&other->coincide_surfaces, &other->coincide_patches, &other->coincide_shells});
    vmesh_add_item_to_head(&p->coincide_shells, other);
    vmesh_add_item_to_head(&other->coincide_patches, p);
  }
}

void dependencies(vmesh_patch_rec* p) {
  // The direction differs by role: the patch depends on its outline curves, while fixed vertices
  // and fixed curves are entered as dependents of the patch.
  for (vmesh_list_rec* sides : {p->curves_pos, p->curves_neg})
    for (vmesh_list_rec* n = sides; n != nullptr; n = n->next) vmesh_input_depend(VMESH_PATCH, p, VMESH_CURVE, n->item);
  for (vmesh_list_rec* n = p->fixed_vertices; n != nullptr; n = n->next)
    vmesh_input_depend(VMESH_VERTEX, n->item, VMESH_PATCH, p);
  for (vmesh_list_rec* n = p->fixed_curves; n != nullptr; n = n->next)
    vmesh_input_depend(VMESH_CURVE, n->item, VMESH_PATCH, p);
}

}  // namespace

bool vmesh_complete_patch(vmesh_patch_rec* p, vmesh_patch_statement& s) {
  vmesh_line_scope line(s.start_line);
  statement_checks(p, s);
  settle_requests(p, s);
  link_duplicate_and_mirror(p, s);
  mesh_size(p, s);
  diagonal(p, s);
  // merge_subpatches compares normals to choose sides, so a provisional normal is needed before
  // the final outline exists.
  if (s.subpatches != nullptr && !s.normal_given) normal_from_subpatches(p, s);
  merge_subpatches(p, s);
  resolve_claims(p, &p->curves_pos, true);
  resolve_claims(p, &p->curves_neg, false);
  check_subpatch_curves(p, s);
  // The list is released only now because check_subpatch_curves still walks it.
  s.subpatches = vmesh_destroy_list(s.subpatches);
  // Entries are added at the head, so reversing brings them back into the order in which they were
  // added.
  vmesh_reverse_list(&p->curves_pos);
  vmesh_reverse_list(&p->curves_neg);
  if (p->hole == 0) vmesh_reverse_list(&p->fixed_curves);
  boundary_vertices(p);
  fixed_vertices(p);
  // The marks of boundary_vertices must last through fixed_vertices and are cleared here, before
  // the empty case can return.
  for (vmesh_list_rec* n = p->vertices; n != nullptr; n = n->next) item<vmesh_vertex_rec>(n)->counter = 0;
  // Every claim can cancel, for example when a subpatch facing the same way has exactly the
  // patch's outline. That gives a warning and false, while curves without vertices are an error.
  if (p->vertices == nullptr) {
    if (p->curves_pos != nullptr || p->curves_neg != nullptr) manip_fail(3864, p->id);
    warn(8015, p->id);
    unlink_empty(p);
    return false;
  }
  plane(p, s);
  iso_direction(p, s);
  vmesh_check_patch_topology(p);
  vmesh_update_patch_extent(p, p->extent, 1);
  // Coincidence and dependency links are made last, so an empty patch has not entered any by then.
  coincidences(p, s);
  dependencies(p);
  return true;
}
