// The end of a REGION statement: the statement's checks, the mesh sizes, the subregions,
// the sides of the boundary entities, the fixed entities and the dependency links.
#include <cmath>
#include <set>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_region.h"

namespace {

// Finishes a region once its statement has been read: it checks the clauses against each other,
// settles the mesh sizes, and turns the claims left on surfaces, patches and shells into links to
// the region. The steps share the region record and the claim fields of the entities, and their
// order matters. The region box comes before the tests against it, subregions adjust claims before
// these become links, and fixed curves and vertices are sorted out once the boundary and fixed
// lists are settled. Dependencies are recorded from the final lists.
constexpr int kBoundaryKinds[3] = {VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL};

void warn(int number, int id) {
  VMESH_WARNING(number, "%d", id);
  ++vmesh_run.warning_count;
}

// Gives the row in kSides and kNotBoundary, which follow the order of kBoundaryKinds.
int kind_index(int kind) { return kind == VMESH_SURFACE ? 0 : kind == VMESH_PATCH ? 1 : 2; }

void add_error_entity(int kind, void* e) {
  if (vmesh_run.terminating != 0) return;
  if (kind == VMESH_SURFACE) vmesh_add_error_surface(e);
  else if (kind == VMESH_PATCH) vmesh_add_error_patch(e);
  else vmesh_add_error_shell(e);
}

// Records the entity and the region as error items before failing, and skips both while the run is
// terminating.
[[noreturn]] void fail_on(int number, int kind, void* e, vmesh_region_rec* r, int a, int b) {
  add_error_entity(kind, e);
  if (vmesh_run.terminating == 0) vmesh_add_error_region(r);
  VMESH_INPUT_FAIL(number, "%d %d", a, b);
}

void statement_checks(vmesh_region_rec* r, const vmesh_region_statement& s) {
  if (r->weak != 0 && r->simple != 0) VMESH_INPUT_FAIL(3978, nullptr);
  if (r->boundary_surfaces == nullptr && r->boundary_patches == nullptr && r->boundary_shells == nullptr)
    VMESH_INPUT_FAIL(3333, nullptr);
  // With ISO on, the directions come as a pair or not at all.
  if (r->iso == 1 && s.seen[RK_DIR2] != 0 && s.seen[RK_DIR1] == 0) VMESH_INPUT_FAIL(3334, nullptr);
  if (r->iso == 1 && s.seen[RK_DIR1] != 0 && s.seen[RK_DIR2] == 0) VMESH_INPUT_FAIL(3335, nullptr);
}

// A virtual region is never meshed: what only a mesh would use is undone quietly.
void undo_for_virtual(vmesh_region_rec* r, const vmesh_region_statement& s) {
  // The seen marks limit the reset to what this statement asked for. Running before
  // hole_and_directions also means that a virtual region gets no warnings about a hole.
  if (r->is_virtual == 0) return;
  if (s.seen[RK_HOLE] != 0) r->hole = 0;
  if (s.seen[RK_PROPERTY] != 0) r->property = 0;
  if (s.seen[RK_OUTPUT] != 0) r->output_nodes = r->output_elems = 0;
  if (s.seen[RK_EXTRUDE] != 0) r->extrude = 0, r->base_kind = -1, r->base = r->top = nullptr, r->base_given = 0;
  if (s.seen[RK_HEXA] != 0 || s.seen[RK_MAP] != 0) r->hexa = r->mapped = 0;
  if (s.seen[RK_ISO] != 0) r->iso = 0;
  if (s.seen[RK_EQUIDISTANT] != 0) r->equidistant = 0;
}

void hole_and_directions(vmesh_region_rec* r, const vmesh_region_statement& s) {
  if (r->hole != 0) {
    // A hole keeps neither property nor output; each is dropped with a warning.
    if (r->property != 0) warn(8198, r->id), r->property = 0;
    if (r->output_nodes == 1) warn(8199, r->id), r->output_nodes = r->output_elems = 0;
  }
  if (r->iso == 1 && s.seen[RK_DIR1] != 0 && s.seen[RK_DIR2] != 0) {
    // Both vectors have unit length, so the product is the cosine of the angle between them: 1 0 0
    // and 0.6 0.8 0 give 0.6 and fail. Directions must be perpendicular within 1e-10.
    const double dot = r->iso_dir1[0] * r->iso_dir2[0] + r->iso_dir1[1] * r->iso_dir2[1] +
                       r->iso_dir1[2] * r->iso_dir2[2];
    if (std::fabs(dot) > 1e-10) VMESH_INPUT_FAIL(3587, nullptr);
  }
  // The curves of LCS are kept only for a mapped region. The flag is also 0 when MAP was answered
  // with no or was undone for a virtual region.
  if (s.seen[RK_LCS] != 0 && r->mapped == 0) {
    warn(8258, r->id);
    for (vmesh_curve_rec*& c : r->lcs_curves) c = nullptr;
  }
}

// Works in doubles and stores floats at the end. With a default size of 0.5, SIZE DEF * 2 and
// FACTOR 3 give 0.5 * 2 = 1, then 1 * 3 = 3.
void sizes(vmesh_region_rec* r, vmesh_region_statement& s) {
  const vmesh_options_rec& o = vmesh_settings.o;
  double size = s.size, iso_size = s.iso_size, factor = s.factor;
  // A zero size factor switches sizing off altogether, so DEF and UNI are not looked up either.
  if (o.size_factor == 0.0) {
    size = iso_size = factor = 0.0;
  } else {
    if (s.seen[RK_SIZE] != 0) {
      if (s.size_def) size = vmesh_settings.eff_default_size;
      if (s.size_uni) size = vmesh_settings.eff_uniform_size;
      size *= s.size_multiplier;
      // DEF or UNI that comes out as zero gives no size control; the warning is left out when the
      // factor is zero anyway.
      if (size == 0.0 && (s.size_def || s.size_uni) && factor != 0.0) warn(8209, r->id);
    }
    if (s.seen[RK_SZ] != 0) {
      if (s.sz_def) iso_size = vmesh_settings.eff_default_size;
      if (s.sz_uni) iso_size = vmesh_settings.eff_uniform_size;
      iso_size *= s.sz_multiplier;
    } else {
      // Without SZ the size is taken over before the factor is applied, so both values are
      // multiplied by it exactly once.
      iso_size = size;
    }
    // With no size of either sort there is nothing to scale, so the factor becomes zero, with a
    // warning if a nonzero one was typed.
    if (size == 0.0 && iso_size == 0.0) {
      if (s.factor_given && factor != 0.0) warn(8009, r->id);
      factor = 0.0;
    }
    size *= factor;
    iso_size *= factor;
  }
  r->size = static_cast<float>(size);
  r->iso_size = static_cast<float>(iso_size);
  r->factor = static_cast<float>(factor);
  // ISO needs a size to work with and is switched off without one. The warning number tells a
  // statement with no SIZE or SZ from one whose size came out as zero.
  if (iso_size == 0.0 && r->iso == 1) {
    r->iso = 0;
    warn(s.seen[RK_SIZE] == 0 && s.seen[RK_SZ] == 0 ? 8202 : 8350, r->id);
  }
}

// Claims the side of E for the region, listing E when the region held no claim on it.
void claim(vmesh_region_rec* r, int kind, void* e, int32_t* side_claim, bool had_claim) {
  *side_claim = 1;
  // An entity with a claim from this statement is already on the list, and adding it again would
  // duplicate it.
  if (!had_claim) vmesh_add_item_to_head(vmesh_region_boundary_list(r, kind), e);
}

void subregions(vmesh_region_rec* r, const vmesh_region_statement& s) {
  const double eps = vmesh_settings.o.eps;
  for (vmesh_list_rec* n = s.subregions; n != nullptr; n = n->next) {
    auto* sub = static_cast<vmesh_region_rec*>(n->item);
    // A parent set earlier is kept.
    if (sub->parent == nullptr) sub->parent = r;
    // The box test is left out for subregions bounded by shells.
    if (sub->boundary_shells == nullptr && vmesh_check_box_inclusion(sub->box, r->box, eps) == 0)
      VMESH_INPUT_FAIL(3462, "%d %d", sub->id, r->id);
    // A virtual region takes no sides, so for it the work ends with the parent and the box test.
    if (r->is_virtual != 0) continue;
    if (sub->is_virtual != 0) VMESH_INPUT_FAIL(3463, "%d %d", sub->id, r->id);
    for (int kind : kBoundaryKinds)
      for (vmesh_list_rec* m = *vmesh_region_boundary_list(sub, kind); m != nullptr; m = m->next) {
        vmesh_region_side side{};
        vmesh_region_side_of(kind, m->item, &side);
        // The region lies on the free side of the subregion's boundary; a claim of the
        // other side by this statement cancels against it.
        if (*side.outer == nullptr) {
          // Read before the claims change. Take a surface with the subregion inside and nothing
          // outside: if unclaimed, the region gets an outer claim and the surface is listed; if
          // claimed with a plus sign, that claim is cancelled and boundary_sides unlists it. A
          // surface between two subregions has both sides taken and is left alone.
          const bool held = *side.inner_claim != 0 || *side.outer_claim != 0;
          if (*side.inner_claim != 0) *side.inner_claim = 0;
          else claim(r, kind, m->item, side.outer_claim, held);
        }
        if (*side.inner == nullptr) {
          const bool held = *side.inner_claim != 0 || *side.outer_claim != 0;
          if (*side.outer_claim != 0) *side.outer_claim = 0;
          else claim(r, kind, m->item, side.inner_claim, held);
        }
      }
    // Goes through the subregion's own patches, whatever happened to their claims above.
    for (vmesh_list_rec* m = sub->boundary_patches; m != nullptr; m = m->next) {
      const auto* p = static_cast<const vmesh_patch_rec*>(m->item);
        if (p->iso != 0) VMESH_WARNING(8001, "%d %d", p->id, r->id), ++vmesh_run.warning_count;
      }
  }
}

struct SideWords {
  int is_virtual, inner_used, outer_used, hole_bounds, hole_fixed;
};
constexpr SideWords kSides[3] = {{3372, 3389, 3390, 3409, 3412},
                                 {3373, 3391, 3392, 3410, 3413},
                                 {3374, 3393, 3394, 3411, 3414}};

// The claims of a physical region become side links; an entity with this region on both
// sides is fixed inside it.
void boundary_sides(vmesh_region_rec* r) {
  // Works on a copy of the list, because the loop removes entries from the list itself.
  for (int kind : kBoundaryKinds) {
    const SideWords& w = kSides[kind_index(kind)];
    vmesh_list_rec** list = vmesh_region_boundary_list(r, kind);
    std::vector<void*> items;
    for (vmesh_list_rec* n = *list; n != nullptr; n = n->next) items.push_back(n->item);
    std::set<void*> done;
    for (void* e : items) {
      if (!done.insert(e).second) continue;  // listed with both signs
      vmesh_region_side side{};
      vmesh_region_side_of(kind, e, &side);
      // A physical region cannot be bounded by a virtual entity.
      if (side.is_virtual != 0) fail_on(w.is_virtual, kind, e, r, side.id, r->id);
      // No claim is left when a subregion cancelled it, so the entity does not bound this region.
      // The loop removes every copy.
      if (*side.inner_claim == 0 && *side.outer_claim == 0) {
        while (vmesh_remove_item_list(list, e) != nullptr) {
        }
        continue;
      }
      // A side can belong to one region only, so a link that is already there is an error naming
      // its owner.
      if (*side.inner_claim != 0) {
        if (*side.inner != nullptr) fail_on(w.inner_used, kind, e, r, side.id, (*side.inner)->id);
        *side.inner = r;
      }
      if (*side.outer_claim != 0) {
        if (*side.outer != nullptr) fail_on(w.outer_used, kind, e, r, side.id, (*side.outer)->id);
        *side.outer = r;
      }
      *side.inner_claim = *side.outer_claim = 0;
      *side.bounds_region = 1;
      // Different regions on the two sides, or none on one of them, make a true boundary, which
      // stays listed. A hole entity may then not touch a region that is not itself a hole, on
      // either side.
      if (*side.inner != *side.outer) {
        const bool solid = (*side.inner != nullptr && (*side.inner)->hole == 0) ||
                           (*side.outer != nullptr && (*side.outer)->hole == 0);
        if (side.hole != 0 && solid)
          fail_on(w.hole_bounds, kind, e, r, side.id, r->id);
        continue;
      }
      // From here the region lies on both sides, so the entity is inside it. It may be listed once
      // through FIXED or twice through both signs; all copies go and one entry is made on the
      // fixed list.
      if (side.hole != 0 && r->hole == 0) fail_on(w.hole_fixed, kind, e, r, side.id, r->id);
      while (vmesh_remove_item_list(list, e) != nullptr) {
      }
      vmesh_add_item_to_head(vmesh_region_fixed_list(r, kind), e);
    }
  }
}

void named_base(vmesh_region_rec* r) {
  if (r->is_virtual != 0 || r->extrude != 1) return;
  if (r->base_given == 0) {
    if (r->simple == 1) warn(8327, r->id);
    if (r->octree_mirror == 1) warn(8328, r->id);
    // The lists are in reverse input order at this point. They are turned to input order for the
    // search and back again, since vmesh_complete_region reverses them once more later.
    for (int kind : kBoundaryKinds) vmesh_reverse_list(vmesh_region_boundary_list(r, kind));
    vmesh_find_region_extrusion_base(r);
    for (int kind : kBoundaryKinds) vmesh_reverse_list(vmesh_region_boundary_list(r, kind));
    // The search may switch the extrusion off or find no base, and then there is nothing to check.
    if (r->extrude != 1 || r->base == nullptr) return;
  }
  constexpr int kNotBoundary[3] = {3901, 3902, 3903};
  // The base must still be on the boundary list; one that has the region on both sides was moved
  // to the fixed list and fails here. Reading the id through an int32_t pointer relies on it being
  // the first field of all three record types.
  if (vmesh_find_item_list(*vmesh_region_boundary_list(r, r->base_kind), r->base) == nullptr)
    VMESH_INPUT_FAIL(kNotBoundary[kind_index(r->base_kind)], "%d %d", *static_cast<int32_t*>(r->base), r->id);
}

// The curves and vertices on the boundary, each with its physical parent.
struct BoundaryItems {
  std::set<vmesh_curve_rec*> curves;
  std::set<vmesh_vertex_rec*> vertices;
  // Keeps the curve itself as well as its physical parent, while vertex keeps the parent alone.
  // Code that looks in vertices must therefore ask with a physical parent.
  void curve(vmesh_curve_rec* c) {
    if (c == nullptr) return;
    curves.insert(c);
    curves.insert(vmesh_get_physical_parent_curve(c));
  }
  void vertex(vmesh_vertex_rec* v) {
    if (v != nullptr) vertices.insert(vmesh_get_physical_parent_vertex(v));
  }
  // Curves and vertices fixed on a surface, patch or shell are treated as part of it.
  void fixed_on(vmesh_list_rec* curves_list, vmesh_list_rec* vertices_list) {
    for (vmesh_list_rec* n = curves_list; n != nullptr; n = n->next) curve(static_cast<vmesh_curve_rec*>(n->item));
    for (vmesh_list_rec* n = vertices_list; n != nullptr; n = n->next) vertex(static_cast<vmesh_vertex_rec*>(n->item));
  }
  bool has(vmesh_curve_rec* c) const { return curves.count(c) != 0 || curves.count(vmesh_get_physical_parent_curve(c)) != 0; }
};

// Patches and shells: the curves of both boundary lists.
template <class R, class F>
void each_patch_curve(const R* p, F f) {
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) f(static_cast<vmesh_curve_rec*>(n->item));
}

// Steps one level up from a portion of a curve to the curve it was cut from, or gives null at the
// top.
vmesh_curve_rec* parent_of(const vmesh_curve_rec* c) {
  return c->parent_curve != nullptr ? c->parent_curve->curve : nullptr;
}

// Gives the region an unowned vertex and lists it. One that the region already owns is left as it
// is, so shared end points are not listed twice.
void localize_vertex(vmesh_region_rec* r, vmesh_vertex_rec* v) {
  v = vmesh_get_physical_parent_vertex(v);
  if (v->region == nullptr) {
    v->region = r;
    vmesh_add_item_to_head(&r->fixed_vertices, v);
  } else if (v->region != r) {
    VMESH_INPUT_FAIL(3445, "%d %d", v->id, v->region->id);
  }
}

// Curves are settled before vertices, because the boundary vertices are gathered from the boundary
// curves and the end points from the fixed curves that remain.
void fixed_entities(vmesh_region_rec* r) {
  BoundaryItems b;
  for (vmesh_list_rec* n = r->boundary_surfaces; n != nullptr; n = n->next) {
    auto* s = static_cast<vmesh_surface_rec*>(n->item);
    for (vmesh_curve_rec* c : s->curve) b.curve(c);
    b.fixed_on(s->fixed_curves, s->fixed_vertices);
  }
  for (vmesh_list_rec* n = r->boundary_patches; n != nullptr; n = n->next) {
    auto* p = static_cast<vmesh_patch_rec*>(n->item);
    each_patch_curve(p, [&](vmesh_curve_rec* c) { b.curve(c); });
    b.fixed_on(p->fixed_curves, p->fixed_vertices);
  }
  for (vmesh_list_rec* n = r->boundary_shells; n != nullptr; n = n->next) {
    auto* h = static_cast<vmesh_shell_rec*>(n->item);
    each_patch_curve(h, [&](vmesh_curve_rec* c) { b.curve(c); });
    b.fixed_on(h->fixed_curves, h->fixed_vertices);
  }
  // For entities fixed inside, only what is fixed on them is gathered here. Their own bounding
  // curves become fixed curves of the region further down.
  for (vmesh_list_rec* n = r->fixed_surfaces; n != nullptr; n = n->next) {
    auto* s = static_cast<vmesh_surface_rec*>(n->item);
    b.fixed_on(s->fixed_curves, s->fixed_vertices);
  }
  for (vmesh_list_rec* n = r->fixed_patches; n != nullptr; n = n->next) {
    auto* p = static_cast<vmesh_patch_rec*>(n->item);
    b.fixed_on(p->fixed_curves, p->fixed_vertices);
  }
  for (vmesh_list_rec* n = r->fixed_shells; n != nullptr; n = n->next) {
    auto* h = static_cast<vmesh_shell_rec*>(n->item);
    b.fixed_on(h->fixed_curves, h->fixed_vertices);
  }
  // Boundary curves are meshed with the boundary: they are not fixed inside.
  std::vector<vmesh_curve_rec*> drop;
  for (vmesh_list_rec* n = r->fixed_curves; n != nullptr; n = n->next)
    if (b.has(static_cast<vmesh_curve_rec*>(n->item))) drop.push_back(static_cast<vmesh_curve_rec*>(n->item));
  // Collected first and removed afterwards, so the list is not changed while it is walked.
  // Ownership is given up only if this region holds it.
  for (vmesh_curve_rec* c : drop) {
    vmesh_remove_item_list(&r->fixed_curves, c);
    if (c->region == r) c->region = nullptr;
  }
  // A curve owned by another region is still listed here without changing its owner; the ownership
  // check below then reports it.
  auto add_fixed_curve = [&](vmesh_curve_rec* c) {
    if (c == nullptr || b.has(c) || vmesh_find_item_list(r->fixed_curves, c) != nullptr) return;
    if (c->region == nullptr) c->region = r;
    vmesh_add_item_to_head(&r->fixed_curves, c);
  };
  for (vmesh_list_rec* n = r->fixed_surfaces; n != nullptr; n = n->next)
    for (vmesh_curve_rec* c : static_cast<vmesh_surface_rec*>(n->item)->curve) add_fixed_curve(c);
  for (vmesh_list_rec* n = r->fixed_patches; n != nullptr; n = n->next)
    each_patch_curve(static_cast<vmesh_patch_rec*>(n->item), add_fixed_curve);
  for (vmesh_list_rec* n = r->fixed_shells; n != nullptr; n = n->next)
    each_patch_curve(static_cast<vmesh_shell_rec*>(n->item), add_fixed_curve);
  // The end points and the physical vertices fixed on a boundary curve count as boundary vertices
  // too.
  for (vmesh_curve_rec* c : b.curves) {
    b.vertex(c->vertex1), b.vertex(c->vertex2);
    for (vmesh_list_rec* n = c->fixed_vertices; n != nullptr; n = n->next) {
      auto* v = static_cast<vmesh_vertex_rec*>(n->item);
      if (v->is_virtual == 0) b.vertex(v);
    }
  }
  for (vmesh_list_rec* n = r->fixed_curves; n != nullptr; n = n->next) {
    auto* c = static_cast<vmesh_curve_rec*>(n->item);
    if (c->region != nullptr && c->region != r) VMESH_INPUT_FAIL(3451, "%d %d", c->id, c->region->id);
  }
  // A vertex on the boundary is not fixed inside as well. The plain lookup works because the list
  // holds physical parents, as fix_vertex and localize_vertex put them there.
  std::vector<vmesh_vertex_rec*> on_boundary;
  for (vmesh_list_rec* n = r->fixed_vertices; n != nullptr; n = n->next)
    if (b.vertices.count(static_cast<vmesh_vertex_rec*>(n->item)) != 0)
      on_boundary.push_back(static_cast<vmesh_vertex_rec*>(n->item));
  for (vmesh_vertex_rec* v : on_boundary) {
    vmesh_remove_item_list(&r->fixed_vertices, v);
    if (v->region == r) v->region = nullptr;
  }
  std::vector<vmesh_curve_rec*> within_parent;
  for (vmesh_list_rec* n = r->fixed_curves; n != nullptr; n = n->next) {
    auto* c = static_cast<vmesh_curve_rec*>(n->item);
    // End points off the boundary become fixed vertices. This comes before the test for a parent,
    // so the ends of a portion stay fixed even when the portion itself is dropped.
    for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2})
      if (v != nullptr && b.vertices.count(vmesh_get_physical_parent_vertex(v)) == 0) localize_vertex(r, v);
    // A portion of a curve fixed in the region goes with its parent.
    vmesh_curve_rec* p = parent_of(c);
    while (p != nullptr && p->region == nullptr) p = parent_of(p);
    // The climb passes over ancestors without a region. If none has one, the curve stays listed by
    // itself; if the nearest owner is another region, the two contradict each other.
    if (p == nullptr) continue;
    if (p->region != r) VMESH_INPUT_FAIL(3452, "%d %d", c->id, p->id);
    within_parent.push_back(c);
  }
  for (vmesh_curve_rec* c : within_parent) {
    vmesh_remove_item_list(&r->fixed_curves, c);
    // Can be cleared without a test, since the check above left only curves with no region or with
    // this one.
    c->region = nullptr;
  }
}

// A coarse test with the tolerance eps: it catches an entity that sticks out of the region's box,
// but one in a corner of the box may pass and still lie outside the boundary.
void inside_box(vmesh_region_rec* r) {
  const double eps = vmesh_settings.o.eps;
  for (vmesh_list_rec* n = r->fixed_vertices; n != nullptr; n = n->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(n->item);
    const double P[3] = {v->position->x, v->position->y, v->position->z};
    if (vmesh_check_point_in_box(P, r->box, eps) == 0) VMESH_INPUT_FAIL(3507, "%d %d", v->id, r->id);
  }
  for (vmesh_list_rec* n = r->fixed_curves; n != nullptr; n = n->next) {
    auto* c = static_cast<vmesh_curve_rec*>(n->item);
    double box[6];
    vmesh_get_curve_box(c, box);
    if (vmesh_check_box_inclusion(box, r->box, eps) == 0) VMESH_INPUT_FAIL(3508, "%d %d", c->id, r->id);
  }
  for (vmesh_list_rec* n = r->fixed_surfaces; n != nullptr; n = n->next) {
    auto* s = static_cast<vmesh_surface_rec*>(n->item);
    double box[6];
    vmesh_get_surface_extent(s, box);
    if (vmesh_check_box_inclusion(box, r->box, eps) == 0) VMESH_INPUT_FAIL(3509, "%d %d", s->id, r->id);
  }
  for (vmesh_list_rec* n = r->fixed_patches; n != nullptr; n = n->next) {
    auto* p = static_cast<vmesh_patch_rec*>(n->item);
    if (vmesh_check_box_inclusion(p->extent, r->box, eps) == 0) VMESH_INPUT_FAIL(3510, "%d %d", p->id, r->id);
  }
}

// The direction of a link depends on the role: the region is built on its boundary, while fixed
// entities are built on the region. An entity must therefore be on its final list by now.
void dependencies(vmesh_region_rec* r) {
  for (int kind : kBoundaryKinds)
    for (vmesh_list_rec* n = *vmesh_region_boundary_list(r, kind); n != nullptr; n = n->next)
      vmesh_input_depend(VMESH_REGION, r, kind, n->item);
  // Entities fixed inside are built on the region.
  for (vmesh_list_rec* n = r->fixed_vertices; n != nullptr; n = n->next)
    vmesh_input_depend(VMESH_VERTEX, n->item, VMESH_REGION, r);
  for (vmesh_list_rec* n = r->fixed_curves; n != nullptr; n = n->next)
    vmesh_input_depend(VMESH_CURVE, n->item, VMESH_REGION, r);
  for (int kind : kBoundaryKinds)
    for (vmesh_list_rec* n = *vmesh_region_fixed_list(r, kind); n != nullptr; n = n->next)
      vmesh_input_depend(kind, n->item, VMESH_REGION, r);
}

}  // namespace

void vmesh_complete_region(vmesh_region_rec* r, vmesh_region_statement& s) {
  // The scope is opened with the line where the statement started, since reading has moved on to
  // its end.
  vmesh_line_scope line(s.start_line);
  statement_checks(r, s);
  undo_for_virtual(r, s);
  hole_and_directions(r, s);
  sizes(r, s);
  // Needed by the box tests in subregions and inside_box.
  vmesh_get_region_box(r, r->box);
  subregions(r, s);
  // Comes after subregions, which may add or cancel claims. A virtual region links no sides, so
  // its entities keep the inner and outer regions they had.
  if (r->is_virtual == 0) boundary_sides(r);
  named_base(r);
  vmesh_check_region_topology(r);
  // Undoes the head insertion, so the boundary ends up in the order in which it was given.
  for (int kind : kBoundaryKinds) vmesh_reverse_list(vmesh_region_boundary_list(r, kind));
  if (r->hole == 0) {
    if (r->is_virtual == 0) fixed_entities(r);
    inside_box(r);
  }
  dependencies(r);
  // Left to the end because sizes may have switched iso off, and HEXA is kept only together with
  // iso or mapped.
  if (r->hexa == 1 && r->iso == 0 && r->mapped == 0) warn(8002, r->id), r->hexa = 0;
}
