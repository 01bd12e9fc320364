// A SHELL statement made into a shell: the statement's own checks, the requests that
// exclude one another, the mesh size, the boundary merged with the subshells' and
// cleaned into side and fixed curves, the boundary and fixed vertices, the checks
// against the background surface, coincidences and dependencies.
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_shell.h"

namespace {

// Works the parsed statement into a consistent shell and links it to its neighbours. Conflicting
// requests are settled first, then the side lists are merged, cleaned and put in order, and the
// vertices are derived from them. The curve marks side_mark_a and side_mark_b carry the state from
// reading: merge_subshells edits them, and clean_side reads and clears them. Vertices are marked
// by negative ids, but only between boundary_vertices and the end of settle_fixed_vertices. Checks
// and dependencies come last because they work on the final lists, so the order in
// vmesh_complete_shell matters.
void warn(int number, int a, int b = 0) {
  VMESH_WARNING(number, "%d %d", a, b);
  ++vmesh_run.warning_count;
}

template <class F>
void each_item(vmesh_list_rec* list, F f) {
  // The next pointer is read after f returns, so f must not free the node it is called for.
  // Prepending to the same list is harmless to the walk, which does not see the new node.
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
    if (l->item != nullptr) f(l->item);
}

vmesh_curve_rec* curve_of(void* item) { return static_cast<vmesh_curve_rec*>(item); }
vmesh_vertex_rec* vertex_of(void* item) { return static_cast<vmesh_vertex_rec*>(item); }

// Null arguments are skipped and the shell is always added; nothing is recorded once a termination
// is under way.
void error_entities(vmesh_shell_rec* h, vmesh_vertex_rec* v, vmesh_curve_rec* c, vmesh_surface_rec* s) {
  if (vmesh_run.terminating != 0) return;
  if (v != nullptr) vmesh_add_error_vertex(v);
  if (c != nullptr) vmesh_add_error_curve(c);
  if (s != nullptr) vmesh_add_error_surface(s);
  vmesh_add_error_shell(h);
}

void statement_checks(vmesh_shell_rec* h, const vmesh_shell_statement& s) {
  // Resets the taken marks of fixed_vertex before anything else, or a later statement that fixes
  // the same vertex would skip it.
  each_item(h->fixed_vertices, [](void* v) { vertex_of(v)->counter = 0; });
  // From here on h->bg_surface is not null, which merge_subshells and check_fixed_entities rely
  // on.
  if (h->bg_surface == nullptr) VMESH_INPUT_FAIL(3315, nullptr);
  if (s.context == HK_BOUNDARY) VMESH_INPUT_FAIL(3316, nullptr);
  if (s.context == HK_FIXED) VMESH_INPUT_FAIL(3317, nullptr);
  if (s.context == HK_COINCIDE) VMESH_INPUT_FAIL(3318, nullptr);
  if (s.context == HK_ATTRACT) VMESH_INPUT_FAIL(3319, nullptr);
  if (h->mirror_weak != 0 && h->mirror_simple != 0) VMESH_INPUT_FAIL(3974, nullptr);
  if (h->curves_pos == nullptr && h->curves_neg == nullptr) VMESH_INPUT_FAIL(3320, nullptr);
}

void settle_requests(vmesh_shell_rec* h, vmesh_shell_statement& s) {
  // Done first and without warnings, so the tests below find the cleared fields at zero and stay
  // silent for a virtual shell.
  if (h->is_virtual != 0) {
    h->hole = h->hidden = h->property = h->output_elems = 0;
    h->quad = h->mapped = h->equidistant = h->diagonal = 0;
    s.duplicate = s.mirror = nullptr;
    h->slave = h->master = h->noslave = h->nomaster = 0;
  }
  if (h->hole != 0) {
    if (h->hidden != 0) warn(8183, h->id), h->hidden = 0;
    if (h->property != 0) warn(8182, h->id), h->property = 0;
    if (h->output_nodes != 0) warn(8184, h->id), h->output_elems = 0;
    if (s.duplicate != nullptr) warn(8181, h->id), s.duplicate = nullptr;
    if (s.mirror != nullptr) warn(8185, h->id), s.mirror = nullptr;
  }
  // Order matters here: a hidden shell with property 3 and node output loses the property with
  // 8186, and then the hidden flag with 8187.
  if (h->hidden != 0 && h->property != 0) warn(8186, h->id), h->property = 0;
  if (h->slave != 0 && h->master != 0) VMESH_INPUT_FAIL(4175, nullptr);
  if (h->output_nodes != 0 && h->hidden != 0) warn(8187, h->id), h->hidden = 0;
  if (h->diagonal != 0 && h->mapped == 0) warn(8248, h->id), h->diagonal = 0;
  // The request is kept despite the warning. Diagonal 2, given by a point, does not depend on the
  // LCS curves and is left out of the test.
  if (h->lcs_curve1 == nullptr && (h->diagonal == 1 || h->diagonal == -1)) warn(8272, h->id);
}

void join_duplicates_and_mirror(vmesh_shell_rec* h, const vmesh_shell_statement& s) {
  if (vmesh_shell_rec* d = s.duplicate) {
    if (d->is_virtual != 0) {
      warn(8188, h->id, d->id);
    } else if (d->hole != 0) {
      warn(8189, h->id, d->id);
    } else {
      // Every shell of a duplicate group lists all the others. If 4 already has 2 and 3, a new
      // shell 5 takes 2, 3 and 4, and each of them takes 5. The partner itself is linked after the
      // walk over its list.
      each_item(d->duplicates, [&](void* other) {
        vmesh_add_item_to_head(&h->duplicates, other);
        vmesh_add_item_to_head(&static_cast<vmesh_shell_rec*>(other)->duplicates, h);
      });
      vmesh_add_item_to_head(&h->duplicates, d);
      vmesh_add_item_to_head(&d->duplicates, h);
    }
  }
  if (vmesh_shell_rec* m = s.mirror) {
    // A virtual or hole partner is only warned about; the shell then stays without a mirror and
    // without the dependency.
    if (m->is_virtual != 0) {
      warn(8190, h->id, m->id);
    } else if (m->hole != 0) {
      warn(8191, h->id, m->id);
    } else {
      h->mirror_shell = m;
      h->mirror = 1;
      vmesh_input_depend(VMESH_SHELL, h, VMESH_SHELL, m);
    }
  }
}

// Single precision as the record keeps it.
void mesh_size(vmesh_shell_rec* h, const vmesh_shell_statement& s) {
  const vmesh_options_rec& o = vmesh_settings.o;
  // A zero size factor switches the size off, whatever SIZE and FACTOR said.
  if (o.size_factor == 0.0) {
    h->size = h->factor = 0.0f;
    return;
  }
  if (s.size_given) {
    const bool def = s.seen[HK_DEF] != 0, uni = s.seen[HK_UNI] != 0;
    float base = h->size;
    if (def) base = static_cast<float>(vmesh_settings.eff_default_size);
    if (uni) base = static_cast<float>(vmesh_settings.eff_uniform_size);
    // For SIZE 2 * 3 with FACTOR 0.5 and a size factor of 1, this gives 6 and the last line of the
    // function 3. DEF and UNI replace the base value that size() left alone.
    h->size = static_cast<float>(s.size_multiplier) * base;
    if (h->size == 0.0f && (def || uni) && h->factor != 0.0f) warn(8208, h->id);
  }
  if (h->size == 0.0f) {
    if (s.seen[HK_FACTOR] != 0 && h->factor != 0.0f) warn(8008, h->id);
    // Without a size the factor has nothing to scale, so both end at zero; the warning comes only
    // if FACTOR was actually written.
    h->factor = 0.0f;
  }
  h->size *= h->factor;
}

// The subshells' boundaries join with opposite sides; a curve bounding both on the same
// side cancels.
void merge_subshells(vmesh_shell_rec* h, const vmesh_shell_statement& s) {
  each_item(s.subshells, [&](void* item) {
    auto* sub = static_cast<vmesh_shell_rec*>(item);
    // A subshell keeps the first parent it was given.
    if (sub->parent == nullptr) sub->parent = h;
    vmesh_surface_rec* a = sub->bg_surface != nullptr ? sub->bg_surface->surface : nullptr;
    vmesh_surface_rec* b = h->bg_surface->surface;
    // Different surfaces are accepted as long as they share the same root surface.
    if (a != b && vmesh_get_root_surface(a) != vmesh_get_root_surface(b)) {
      if (vmesh_run.terminating == 0) vmesh_add_error_shell(h), vmesh_add_error_shell(sub);
      VMESH_INPUT_FAIL(3461, "%d %d", h->id, sub->id);
    }
    if (h->is_virtual == 0 && sub->is_virtual != 0) VMESH_INPUT_FAIL(3459, "%d %d", sub->id, h->id);
    auto merge = [&](vmesh_list_rec* list, bool left) {
      each_item(list, [&](void* c_item) {
        vmesh_curve_rec* c = curve_of(c_item);
        int32_t& same = left ? c->side_mark_a : c->side_mark_b;
        int32_t& other = left ? c->side_mark_b : c->side_mark_a;
        // Cancelling clears only the mark; the node stays in its list until clean_side drops it.
        // With curve 8 left of one subshell and right of the next, the first puts it on the right
        // of the shell and the second cancels it.
        if (same != 0) {
          same = 0;
          return;
        }
        // A curve that is left of the subshell goes to the shell's right list, and the reverse.
        // The mark test avoids a second entry while the curve is already on that side.
        if (other == 0) vmesh_add_item_to_head(left ? &h->curves_neg : &h->curves_pos, c);
        other = 1;
      });
    };
    merge(sub->curves_pos, true);
    merge(sub->curves_neg, false);
  });
}

void link_bounded(vmesh_shell_rec* h, vmesh_curve_rec* c) {
  vmesh_input_link(&c->bounded_shells, h);
  vmesh_curve_rec* top = vmesh_get_physical_parent_curve(c);
  // The physical parent gets the same link as the curve, unless the curve is its own parent.
  if (top != nullptr && top != c) vmesh_input_link(&top->bounded_shells, h);
  // The shell's mesh decides the edges of its boundary.
  if (h->hole == 0) {
    c->size_driven = 1;
    if (top != nullptr) top->size_driven = 1;
  }
}

// One side list cleaned: cancelled curves go, curves on both sides become fixed curves.
void clean_side(vmesh_shell_rec* h, vmesh_list_rec** list, bool left) {
  const bool physical = h->is_virtual == 0;
  std::vector<vmesh_curve_rec*> kept;
  each_item(*list, [&](void* item) {
    vmesh_curve_rec* c = curve_of(item);
    if (physical && c->is_virtual != 0) {
      error_entities(h, nullptr, c, nullptr);
      VMESH_INPUT_FAIL(3371, "%d %d", c->id, h->id);
    }
    const bool here = (left ? c->side_mark_a : c->side_mark_b) != 0;
    const bool there = (left ? c->side_mark_b : c->side_mark_a) != 0;
    // Returns without touching the marks: the curve may still be set on the other side, and the
    // pass over that list needs to see it.
    if (!here) return;
    if (!there) {
      kept.push_back(c);
      if (physical) link_bounded(h, c);
    } else if (c->is_virtual == 0) {
      // Set on both sides, the curve lies inside the shell. A virtual curve in this position is
      // dropped without an entry.
      vmesh_add_item_to_head(&h->fixed_curves, c);
      if (physical && h->hole == 0) {
        vmesh_input_link(&c->inner_shells, h);
        c->size_driven = 1;
      }
    }
    // Clearing both marks makes any further entry of the curve, in this list or the other one,
    // fail the test above, so it is used once. It also leaves the curve unmarked for the next
    // statement.
    c->side_mark_a = c->side_mark_b = 0;
  });
  *list = vmesh_destroy_list(*list);
  // Prepending from the back keeps the order of the old list, here the latest curve first;
  // vmesh_complete_shell reverses it afterwards.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) vmesh_add_item_to_head(list, *it);
}

void check_subshell_curves(vmesh_shell_rec* h, const vmesh_shell_statement& s) {
  // Runs after clean_side, so curves that cancelled against a subshell are no longer compared.
  if (h->is_virtual != 0) return;
  each_item(s.subshells, [&](void* item) {
    auto* sub = static_cast<vmesh_shell_rec*>(item);
    for (vmesh_list_rec* sub_list : {sub->curves_pos, sub->curves_neg})
      each_item(sub_list, [&](void* a) {
        vmesh_curve_rec* c1 = curve_of(a);
        auto check = [&](vmesh_list_rec* list, int number) {
          each_item(list, [&](void* b) {
            vmesh_curve_rec* c2 = curve_of(b);
            // The same curve in both shells is allowed. Two different curves related as ancestors
            // are fatal, with separate numbers for boundary and fixed curves.
            if (c1 == c2 || vmesh_check_curve_ancestor(c1, c2) == 0) return;
            vmesh_curve_rec* top = vmesh_get_physical_parent_curve(c1);
            VMESH_INPUT_FAIL(number, "%d %d %d %d %d", c1->id, sub->id, h->id, c2->id, top != nullptr ? top->id : 0);
          });
        };
        check(h->curves_pos, 4139);
        check(h->curves_neg, 4139);
        check(h->fixed_curves, 4140);
      });
  });
}

// Marks by negated ids, restored when the statement leaves them.
struct Marks {
  std::vector<vmesh_vertex_rec*> marked;
  bool has(const vmesh_vertex_rec* v) const { return v->id < 0; }
  void set(vmesh_vertex_rec* v) {
    // A second set must not negate again, as that would remove the mark. The scheme needs ids
    // above zero, because 0 has no negative.
    if (v->id < 0) return;
    v->id = -v->id;
    marked.push_back(v);
  }
  // Not on destruction: an error end has freed the model by then.
  void clear() {
    for (vmesh_vertex_rec* v : marked) v->id = -v->id;
    marked.clear();
  }
};

void boundary_vertices(vmesh_shell_rec* h, Marks& marks) {
  for (vmesh_list_rec* list : {h->curves_pos, h->curves_neg})
    each_item(list, [&](void* item) {
      vmesh_curve_rec* c = curve_of(item);
      for (vmesh_vertex_rec* end : {c->vertex1, c->vertex2}) {
        // A physical shell uses physical parents, a virtual one root vertices, so curve ends that
        // share such a vertex meet in one entry.
        vmesh_vertex_rec* v = h->is_virtual == 0 ? vmesh_get_physical_parent_vertex(end) : vmesh_get_root_vertex(end);
        if (v == nullptr || marks.has(v)) continue;
        // Marking on first sight lists each vertex once: curves from 1 to 2 and from 2 to 3 give
        // 1, 2, 3 after the final reversal. The marks stay for settle_fixed_vertices.
        marks.set(v);
        vmesh_add_item_to_head(&h->vertices, v);
      }
    });
  vmesh_reverse_list(&h->vertices);
}

void mark_curve_fixed_vertices(vmesh_curve_rec* c, Marks& marks) {
  for (vmesh_list_rec* list :
       {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down, c->fixed_vertices_other})
    each_item(list, [&](void* item) {
      // Virtual fixed vertices are passed over; for the others the physical parent is marked,
      // since the shell's fixed list holds physical parents too.
      if (vertex_of(item)->is_virtual != 0) return;
      if (vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(vertex_of(item))) marks.set(p);
    });
}

// Fixed vertices on the boundary or on a boundary or fixed curve leave the list; the
// ends of the fixed curves join it.
void settle_fixed_vertices(vmesh_shell_rec* h, Marks& marks) {
  // A virtual shell keeps its fixed vertices as they were read.
  if (h->is_virtual != 0) return;
  for (vmesh_list_rec* list : {h->curves_pos, h->curves_neg, h->fixed_curves})
    each_item(list, [&](void* c) { mark_curve_fixed_vertices(curve_of(c), marks); });
  std::vector<vmesh_vertex_rec*> keep;
  each_item(h->fixed_vertices, [&](void* item) {
    vmesh_vertex_rec* v = vertex_of(item);
    if (marks.has(v)) {
      // fixed_vertex linked the shell from the vertex while reading; that link has to go together
      // with the list entry.
      vmesh_remove_item_list(&v->fixed_shells, h);
      return;
    }
    keep.push_back(v);
    // Marked as well, so that a fixed curve ending in this vertex does not add it a second time
    // below.
    marks.set(v);
  });
  std::vector<vmesh_vertex_rec*> fixed(keep.rbegin(), keep.rend());  // input order
  each_item(h->fixed_curves, [&](void* item) {
    for (vmesh_vertex_rec* end : {curve_of(item)->vertex1, curve_of(item)->vertex2}) {
      vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(end);
      // Ends already on the boundary, on another curve or in the kept list are skipped, so the
      // list has no duplicates.
      if (p == nullptr || marks.has(p)) continue;
      marks.set(p);
      fixed.push_back(p);
      vmesh_input_link(&p->fixed_shells, h);
    }
  });
  h->fixed_vertices = vmesh_destroy_list(h->fixed_vertices);
  for (auto it = fixed.rbegin(); it != fixed.rend(); ++it) vmesh_add_item_to_head(&h->fixed_vertices, *it);
}

// Fixed entities lie on the background surface and inside the shell.
void check_fixed_entities(vmesh_shell_rec* h) {
  // An empty shell has id 0 by now and is passed by, like a hole.
  if (h->hole != 0 || h->id == 0) return;
  const double eps = vmesh_settings.o.eps;
  vmesh_bg_surface_rec* bg = h->bg_surface;
  const double uv_box[4] = {bg->u_min, bg->v_min, bg->u_max, bg->v_max};
  each_item(h->fixed_vertices, [&](void* item) {
    vmesh_vertex_rec* v = vertex_of(item);
    const vmesh_ctrl_point_rec* q = v->ctrl_point;
    const double P[3] = {q->x, q->y, q->z};
    double uv[2];
    // Compares squares, so no root is needed: with eps 0.001 a distance of 0.002 gives 4e-6
    // against 1e-6 and fails. The call also yields the uv used in the box test below.
    if (vmesh_get_surface_point_square_distance(bg->surface, P, uv) > eps * eps) {
      error_entities(h, v, nullptr, bg->surface);
      VMESH_INPUT_FAIL(3551, "%d %d %d", v->id, h->id, bg->surface->id);
    }
    // Both boxes must hold the point, the one in space and the one in the surface parameters.
    // h->extent has to be computed before this function runs.
    if (vmesh_check_point_in_box(P, h->extent, eps) == 0 || vmesh_check_uv_point_in_box(uv, uv_box) == 0) {
      error_entities(h, v, nullptr, nullptr);
      VMESH_INPUT_FAIL(3514, "%d %d", v->id, h->id);
    }
  });
  each_item(h->fixed_curves, [&](void* item) {
    vmesh_curve_rec* c = curve_of(item);
    double box[4], xyz[6];
    // On success this also fills box with the curve's parameter range, which is then compared with
    // that of the shell.
    if (vmesh_get_curve_uv_box_on_surface(c, bg->surface, eps, box) == 0) {
      error_entities(h, nullptr, c, bg->surface);
      VMESH_INPUT_FAIL(3552, "%d %d %d", c->id, h->id, bg->surface->id);
    }
    vmesh_get_curve_box(c, xyz);
    if (vmesh_check_box_inclusion(xyz, h->extent, eps) == 0 || vmesh_check_uv_box_inclusion(box, uv_box) == 0) {
      error_entities(h, nullptr, c, nullptr);
      VMESH_INPUT_FAIL(3515, "%d %d", c->id, h->id);
    }
  });
}

// The partners' coincidences joined with the shell's, then the partner itself.
template <class R>
void coincide_with(vmesh_shell_rec* h, R* partner, vmesh_list_rec** own_list) {
  // The member argument picks the list of the other entity that takes the shell, which lets one
  // walk serve surfaces, patches and shells.
  auto join = [&](vmesh_list_rec* list, vmesh_list_rec** mine, auto member) {
    each_item(list, [&](void* other) {
      vmesh_input_link(mine, other);
      vmesh_input_link(member(other), h);
    });
  };
  join(partner->coincide_surfaces, &h->coincide_surfaces,
       [](void* o) { return &static_cast<vmesh_surface_rec*>(o)->coincide_shells; });
  join(partner->coincide_patches, &h->coincide_patches,
       [](void* o) { return &static_cast<vmesh_patch_rec*>(o)->coincide_shells; });
  join(partner->coincide_shells, &h->coincide_shells,
       [](void* o) { return &static_cast<vmesh_shell_rec*>(o)->coincide_shells; });
  // If surface 1 already coincides with patch 2, a shell naming surface 1 is linked to both. The
  // partner comes last, so its shell list is walked before this shell is added to it.
  vmesh_input_link(own_list, partner);
  vmesh_input_link(&partner->coincide_shells, h);
}

void link_coinciding(vmesh_shell_rec* h, vmesh_shell_statement& s) {
  // The work lists were prepended while reading; reversing them makes the links follow the input
  // order.
  for (vmesh_list_rec*& list : s.coinciding) vmesh_reverse_list(&list);
  each_item(s.coinciding[0], [&](void* e) {
    auto* surface = static_cast<vmesh_surface_rec*>(e);
    // Coincidence needs both sides to be physical; the patches and shells below follow the same
    // rule.
    if (h->is_virtual != 0 || surface->is_virtual != 0) VMESH_INPUT_FAIL(3546, nullptr);
    coincide_with(h, surface, &h->coincide_surfaces);
  });
  each_item(s.coinciding[1], [&](void* e) {
    auto* patch = static_cast<vmesh_patch_rec*>(e);
    if (h->is_virtual != 0 || patch->is_virtual != 0) VMESH_INPUT_FAIL(3547, nullptr);
    coincide_with(h, patch, &h->coincide_patches);
  });
  each_item(s.coinciding[2], [&](void* e) {
    auto* shell = static_cast<vmesh_shell_rec*>(e);
    if (h->is_virtual != 0 || shell->is_virtual != 0) VMESH_INPUT_FAIL(3548, nullptr);
    coincide_with(h, shell, &h->coincide_shells);
  });
}

void link_dependencies(vmesh_shell_rec* h) {
  // Taken from the cleaned lists, so curves that cancelled and vertices that were dropped leave no
  // dependency behind.
  for (vmesh_list_rec* list : {h->curves_pos, h->curves_neg, h->fixed_curves})
    each_item(list, [&](void* c) { vmesh_input_depend(VMESH_SHELL, h, VMESH_CURVE, c); });
  each_item(h->fixed_vertices, [&](void* v) { vmesh_input_depend(VMESH_SHELL, h, VMESH_VERTEX, v); });
}

}  // namespace

void vmesh_complete_shell(vmesh_shell_rec* h, vmesh_shell_statement& s) {
  statement_checks(h, s);
  settle_requests(h, s);
  join_duplicates_and_mirror(h, s);
  mesh_size(h, s);
  // The subshells must be merged before either side is cleaned, because cleaning clears the marks
  // by which the merge recognises shared curves.
  merge_subshells(h, s);
  clean_side(h, &h->curves_pos, true);
  clean_side(h, &h->curves_neg, false);
  check_subshell_curves(h, s);
  // The lists ran from the latest curve to the first. Input order is restored before the vertices
  // are collected, since their order follows the curves.
  vmesh_reverse_list(&h->curves_pos);
  vmesh_reverse_list(&h->curves_neg);
  {
    Marks marks;
    boundary_vertices(h, marks);
    settle_fixed_vertices(h, marks);
    // The ids must be positive again before the checks below use them or print them in messages.
    marks.clear();
  }
  if (h->vertices == nullptr) {
    // Boundary curves without a single vertex are an internal error; without curves the shell is
    // merely empty, for instance when its boundary cancelled against the subshells.
    if (h->curves_pos != nullptr || h->curves_neg != nullptr)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_complete_shell", nullptr);
    // Kept with id 0: the checks against the background surface pass it by.
    warn(8016, h->id);
    h->id = 0;
  }
  vmesh_check_shell_topology(h);
  vmesh_check_shell_geometry(h);
  // Fills the extent that check_fixed_entities compares against.
  vmesh_get_shell_box(h, h->extent);
  check_fixed_entities(h);
  link_coinciding(h, s);
  link_dependencies(h);
}
