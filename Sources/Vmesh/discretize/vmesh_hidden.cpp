// Hidden curves, surfaces, patches and shells: a request to join the meshes on both sides of an
// entity is honoured only where the entity separates exactly two compatible neighbours;
// otherwise it is dropped, silently for curves and with a warning for the others.
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

// Set to 1 whenever one of the routines below honours a request; none of them sets it back.
int32_t vmesh_hidden_entities_smoothed = 0;
// Both callbacks are optional and are tested before use. Without them an honoured entity still
// keeps its hidden flag, and a curve still gets its neighbour links.
vmesh_hidden_smoothers_rec vmesh_hidden_smoothers;

namespace {

// Two regions that both exist, neither a hole, of one property, neither mapped nor
// extruded.
int check_regions(const vmesh_region_rec* a, const vmesh_region_rec* b) {
  // The null tests stand first because the later ones read both regions. A sheet on the outside of
  // the model has a region on one side only and fails here.
  if (a == nullptr || b == nullptr || a->id == 0 || b->id == 0) return 0;
  if (a->hole != 0 || b->hole != 0 || a->property != b->property) return 0;
  if (a->mapped != 0 || b->mapped != 0 || a->extrude != 0 || b->extrude != 0) return 0;
  return 1;
}

// Puts surfaces, patches and shells into one form so that vmesh_hide_curve can compare any two of
// them. The normal is a borrowed pointer, so what it points to must outlive the comparison.
struct neighbour {
  int kind;
  void* entity;
  int property;
  int planar;
  const double* normal;
  int output_elems;
  int quads;
};

// A shell lies in a plane only through its background surface.
const vmesh_surface_rec* shell_surface(const vmesh_shell_rec* s) {
  return s->bg_surface != nullptr ? s->bg_surface->surface : nullptr;
}

}  // namespace

// Returns 1 if all subcurves, at any depth, are virtual. A curve without subcurves gives 1 as
// well.
int vmesh_check_fixed_curves_virtual(vmesh_curve_rec* curve) {
  for (vmesh_list_rec* l = curve->subcurves; l != nullptr; l = l->next) {
    auto* sub = static_cast<vmesh_curve_rec*>(l->item);
    if (sub->is_virtual != 1 || vmesh_check_fixed_curves_virtual(sub) == 0) return 0;
  }
  return 1;
}

// Tells whether a hide request could be honoured, without changing the flag. vmesh_hide_curve
// relies on this, as it asks before the sheets' own requests are handled.
int vmesh_check_surface_hidden(vmesh_surface_rec* s) {
  if (s->mapped != 0) return 0;
  return check_regions(s->outer_region, s->inner_region);
}

int vmesh_check_patch_hidden(vmesh_patch_rec* p) {
  if (p->mapped != 0) return 0;
  return check_regions(p->outer_region, p->inner_region);
}

int vmesh_check_shell_hidden(vmesh_shell_rec* s) {
  if (s->mapped != 0) return 0;
  return check_regions(s->outer_region, s->inner_region);
}

void vmesh_hide_curve(vmesh_curve_rec* c) {
  if (c->id == 0 || c->hidden == 0) return;
  // The request is dropped first and set again only after the last test has passed, so each early
  // return leaves the curve not hidden.
  c->hidden = 0;
  if (c->is_virtual == 1 || c->collapsed == 1) return;
  if (vmesh_get_physical_parent_curve(c) != c) return;
  // A curve that lies within a non-virtual surface, or inside a patch or shell, does not part two
  // sheets and is refused.
  if (c->parent_surface != nullptr && c->parent_surface->surface != nullptr &&
      c->parent_surface->surface->is_virtual != 1)
    return;
  if (c->inner_patches != nullptr || c->inner_shells != nullptr) return;
  if (vmesh_check_fixed_curves_virtual(c) == 0) return;

  neighbour found[2];
  int total = 0, surfaces = 0, patches = 0;
  for (vmesh_list_rec* l = c->bounded_surfaces; l != nullptr; l = l->next) {
    auto* s = static_cast<vmesh_surface_rec*>(l->item);
    // Holes do not count as neighbours, nor does a sheet that will itself be hidden between its
    // regions.
    if (s->hole == 1 || (s->hidden == 1 && vmesh_check_surface_hidden(s) == 1)) continue;
    if (++surfaces > 2) return;
    // The total goes on counting past the two stored entries, so that the test after the loops can
    // tell three neighbours from two.
    if (total < 2) found[total] = {VMESH_SURFACE, s, s->property, s->planar, s->plane_normal, s->output_elems, s->quad_count};
    ++total;
  }
  for (vmesh_list_rec* l = c->bounded_patches; l != nullptr; l = l->next) {
    auto* p = static_cast<vmesh_patch_rec*>(l->item);
    if (p->hole == 1 || (p->hidden == 1 && vmesh_check_patch_hidden(p) == 1)) continue;
    if (++patches > 2) return;
    if (total < 2) found[total] = {VMESH_PATCH, p, p->property, p->planar, p->normal, p->output_elems, p->quad_count};
    ++total;
  }
  int shells = 0;
  // Static because found keeps the pointer after the loop has ended.
  static const double no_normal[3] = {};
  for (vmesh_list_rec* l = c->bounded_shells; l != nullptr; l = l->next) {
    auto* s = static_cast<vmesh_shell_rec*>(l->item);
    if (s->hole == 1 || (s->hidden == 1 && vmesh_check_shell_hidden(s) == 1)) continue;
    if (++shells > 2) return;
    const vmesh_surface_rec* bg = shell_surface(s);
    if (total < 2)
      found[total] = {VMESH_SHELL, s, s->property, bg != nullptr ? bg->planar : 0,
                      bg != nullptr ? bg->plane_normal : no_normal, s->output_elems, s->quad_count};
    ++total;
  }
  // Each loop limits its own kind to two, but two surfaces and one patch pass those limits and
  // give three. Exactly two in total are required.
  if (total != 2) return;
  const neighbour &a = found[0], &b = found[1];
  if (a.property != b.property || a.planar != 1 || b.planar != 1) return;
  const double dot = a.normal[0] * b.normal[0] + a.normal[1] * b.normal[1] + a.normal[2] * b.normal[2];
  // For unit normals this allows an angle of about 0.26 degrees. Opposite normals give -1 and are
  // refused, so the two sheets must also be oriented alike.
  if (std::fabs(dot - 1.0) > 1e-5) return;
  c->hidden = 1;
  vmesh_hidden_entities_smoothed = 1;
  if (vmesh_hidden_smoothers.curve_between != nullptr)
    vmesh_hidden_smoothers.curve_between(c, a.kind, a.entity, b.kind, b.entity);
  // The elements on both sides become neighbours across the curve's edges.
  if (a.output_elems == 1 && b.output_elems == 1 && (vmesh_get_output_spec() & VMESH_OUT_NEIGHBOURS) != 0) {
    // One quadrilateral on either side is enough to need the linking for mixed elements.
    const bool with_quads = a.quads != 0 || b.quads != 0;
    const vmesh_curve_mesh_rec* mesh = vmesh_get_curve_mesh(c);
    int visited = 0;
    for (vmesh_edge_rec* e : vmesh_get_curve_mesh_edges(c)) {
      // Only the first out_edges edges are linked: with a value of 3, the edges numbered 0 to 2
      // are handled and the loop stops at the fourth.
      if (visited++ >= mesh->out_edges) break;
      if (with_quads)
        vmesh_neighbour_edge_elems(e);
      else
        vmesh_neighbour_edge_faces(e);
    }
  }
}

// Runs after the regions are filled. The flag is cleared first and restored only if the check
// passes; a virtual surface is dropped without a warning.
void vmesh_hide_surface(vmesh_surface_rec* s) {
  if (s->id == 0 || s->hidden == 0) return;
  s->hidden = 0;
  if (s->is_virtual == 1) return;
  if (vmesh_check_surface_hidden(s) == 1) {
    s->hidden = 1;
    vmesh_hidden_entities_smoothed = 1;
    if (vmesh_hidden_smoothers.sheet != nullptr) vmesh_hidden_smoothers.sheet(VMESH_SURFACE, s);
    return;
  }
  VMESH_WARNING(8225, "%ld", static_cast<long>(s->id));
  ++vmesh_run.warning_count;
}

void vmesh_hide_patch(vmesh_patch_rec* p) {
  if (p->id == 0 || p->hidden == 0) return;
  p->hidden = 0;
  // An iso patch is refused before its regions are looked at, with a warning of its own.
  if (p->iso != 0) {
    VMESH_WARNING(8241, "%ld", static_cast<long>(p->id));
    ++vmesh_run.warning_count;
    return;
  }
  if (vmesh_check_patch_hidden(p) == 1) {
    p->hidden = 1;
    vmesh_hidden_entities_smoothed = 1;
    if (vmesh_hidden_smoothers.sheet != nullptr) vmesh_hidden_smoothers.sheet(VMESH_PATCH, p);
    return;
  }
  VMESH_WARNING(8226, "%ld", static_cast<long>(p->id));
  ++vmesh_run.warning_count;
}

// Works as for surfaces, but without the test for virtual entities.
void vmesh_hide_shell(vmesh_shell_rec* s) {
  if (s->id == 0 || s->hidden == 0) return;
  s->hidden = 0;
  if (vmesh_check_shell_hidden(s) == 1) {
    s->hidden = 1;
    vmesh_hidden_entities_smoothed = 1;
    if (vmesh_hidden_smoothers.sheet != nullptr) vmesh_hidden_smoothers.sheet(VMESH_SHELL, s);
    return;
  }
  VMESH_WARNING(8227, "%ld", static_cast<long>(s->id));
  ++vmesh_run.warning_count;
}
