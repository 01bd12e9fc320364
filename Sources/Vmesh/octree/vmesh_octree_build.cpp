// The octree step of a mesher run: the set-up over the model box, the settled mesh sizes,
// the background mesh, then the sizes of the model's vertices, curves, surfaces, patches
// and shells, then the octree mirror marks and the size transfer between mirrors.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bgmesh.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Entries without an item are skipped. The cast is unchecked, so T has to be the type stored under
// that list index, and n->next is read after f returns, so f must leave the current node in place.
template <class T>
void visit(int list, void (*f)(T*)) {
  for (vmesh_list_rec* n = vmesh_model.registry.lists[list]; n != nullptr; n = n->next)
    if (n->item != nullptr) f(static_cast<T*>(n->item));
}

// The same walk as visit, adding up what f returns; an empty list gives 0.
template <class T>
double sum(int list, double (*f)(T*)) {
  double total = 0.0;
  for (vmesh_list_rec* n = vmesh_model.registry.lists[list]; n != nullptr; n = n->next)
    if (n->item != nullptr) total += f(static_cast<T*>(n->item));
  return total;
}

// The partner's octree mirroring is switched on by default for simple, strong mirrors.
template <class T>
void mark_mirror(T* x, const void* partner) {
  // An explicit setting wins: with mirror_octree_given set, mirror_octree stays as it is, whether
  // on or off.
  if (partner == nullptr || x->mirror_octree_given != 0) return;
  if (x->mirror_simple == 0 || x->mirror_weak != 0) return;
  x->mirror_octree = 1;
}

// Sizes go from shell to shell at equal parameters, which only fit where the two
// parameter boxes nearly agree.
constexpr double kBoxAgreement = 0.2;
// The differences are absolute, in parameter units: u_min values of 0.0 and 0.15 agree, 0.0 and
// 0.3 do not. A missing background surface on either side counts as disagreement.
bool boxes_agree(const vmesh_bg_surface_rec* a, const vmesh_bg_surface_rec* b) {
  if (a == nullptr || b == nullptr) return false;
  return std::fabs(a->u_min - b->u_min) <= kBoxAgreement && std::fabs(a->v_min - b->v_min) <= kBoxAgreement &&
         std::fabs(a->u_max - b->u_max) <= kBoxAgreement && std::fabs(a->v_max - b->v_max) <= kBoxAgreement;
}

// The nodes of a region of its own size fill its box, about one per cube of that size: a
// fine region size asks far more than its surfaces do.
double region_request(vmesh_region_rec* r) {
  // Written as !(size > 0) so that a NaN size is turned away along with zero and negative ones.
  if (r->id == 0 || r->hole != 0 || !(r->size > 0.0f)) return 0.0;
  // The box starts inside out, so the first surface extent replaces all six values. If no surface
  // contributes, it stays inverted and the test after the loop returns 0.
  double box[6] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (vmesh_list_rec* n = r->boundary_surfaces; n != nullptr; n = n->next) {
    if (n->item == nullptr) continue;
    double extent[6];
    vmesh_get_surface_extent(static_cast<vmesh_surface_rec*>(n->item), extent);
    for (int j = 0; j < 3; ++j) {
      box[j] = std::min(box[j], extent[j]);
      box[j + 3] = std::max(box[j + 3], extent[j + 3]);
    }
  }
  if (!(box[3] >= box[0] && box[4] >= box[1] && box[5] >= box[2])) return 0.0;
  const double h = r->size;
  // Box volume over cube volume: a 2 x 1 x 1 box with size 0.1 asks for 2 / 0.001 = 2000 nodes. A
  // flat box gives 0.
  return (box[3] - box[0]) * (box[4] - box[1]) * (box[5] - box[2]) / (h * h * h);
}

}  // namespace

// The order matters: sizes are propagated before anything reads them, and the mirror marks are
// complete for curves, surfaces, patches and shells before the final transfer.
void vmesh_build_octree() {
  vmesh_init_octree();
  // Set before the curve passes, whose length tests divide by this factor; it must not be zero.
  vmesh_octree.chord_factor = VMESH_CHORD_FACTOR;
  vmesh_propagate_mesh_sizes();
  vmesh_build_octree_bg_mesh();
  // The estimate is summed before the entity passes below start refining. Vertices and patches add
  // nothing to it.
  vmesh_check_octree_request(sum<vmesh_curve_rec>(VMESH_REG_CURVE, vmesh_get_octree_curve_request) +
                             sum<vmesh_surface_rec>(VMESH_REG_SURFACE, vmesh_get_octree_surface_request) +
                             sum<vmesh_shell_rec>(VMESH_REG_SHELL, vmesh_get_octree_shell_request) +
                             sum<vmesh_region_rec>(VMESH_REG_REGION, region_request));
  visit<vmesh_vertex_rec>(VMESH_REG_VERTEX, vmesh_refine_octree_vertex);
  visit<vmesh_curve_rec>(VMESH_REG_CURVE, vmesh_refine_octree_curve_entity);
  visit<vmesh_surface_rec>(VMESH_REG_SURFACE, vmesh_refine_octree_surface);
  visit<vmesh_patch_rec>(VMESH_REG_PATCH, vmesh_refine_octree_patch);
  visit<vmesh_shell_rec>(VMESH_REG_SHELL, vmesh_refine_octree_shell);
  visit<vmesh_curve_rec>(VMESH_REG_CURVE, vmesh_mark_curve_octree_mirror);
  visit<vmesh_surface_rec>(VMESH_REG_SURFACE, vmesh_mark_surface_octree_mirror);
  visit<vmesh_patch_rec>(VMESH_REG_PATCH, vmesh_mark_patch_octree_mirror);
  visit<vmesh_shell_rec>(VMESH_REG_SHELL, vmesh_mark_shell_octree_mirror);
  vmesh_mirror_octree_entities();
}

// Climbs the parent vertices first, then asks the host curve or, failing that, the host surface.
// The vertex's own is_virtual flag is not tested, so callers check it themselves.
int vmesh_check_vertex_virtual_ancestry(const vmesh_vertex_rec* v) {
  if (v->parent != nullptr && (v->parent->is_virtual == 0 || vmesh_check_vertex_virtual_ancestry(v->parent) == 0))
    return 0;
  // A host curve settles the answer; the surface is looked at only for a vertex without a curve.
  if (v->curve != nullptr)
    return v->curve->is_virtual == 0 ? 0 : vmesh_check_curve_virtual_ancestry(v->curve);
  if (v->surface != nullptr)
    return v->surface->is_virtual == 0 ? 0 : vmesh_check_surface_virtual_ancestry(v->surface);
  // No host and no real parent found: a vertex with no ancestors at all counts as having virtual
  // ancestry.
  return 1;
}

void vmesh_refine_octree_vertex(vmesh_vertex_rec* v) {
  if (v->id == 0) return;
  const double P[3] = {v->position->x, v->position->y, v->position->z};
  // Clipping needs all four conditions: a virtual vertex, virtual entities not included, no real
  // ancestor, and a point outside the octree box. One real ancestor is enough to keep the size
  // unclipped.
  const int clip = v->is_virtual != 0 && vmesh_model.include_virtual == 0 && vmesh_check_vertex_virtual_ancestry(v) != 0 &&
                           vmesh_check_point_in_box(P, vmesh_octree.box, 0.0) == 0
                       ? 1
                       : 0;
  vmesh_impose_vertex_size_on_octree(P, v->effective_size, v->factor, clip);
}

void vmesh_refine_octree_surface(vmesh_surface_rec* s) {
  if (s->id == 0 || s->hole != 0) return;
  // The same rule as for a vertex, but tested on the whole extent: a surface that is only partly
  // inside the box fails the inclusion test and is clipped.
  const int clip = s->is_virtual != 0 && vmesh_model.include_virtual == 0 &&
                           vmesh_check_surface_virtual_ancestry(s) != 0 &&
                           vmesh_check_box_inclusion(s->extent, vmesh_octree.box, 0.0) == 0
                       ? 1
                       : 0;
  vmesh_octree_surface_rec record;
  std::vector<double> holes;
  vmesh_get_surface_octree_record(s, &record, &holes);
  // The full parameter square, since a surface is refined as a whole; a shell passes its own
  // smaller box instead.
  const double whole[4] = {0.0, 0.0, 1.0, 1.0};
  vmesh_refine_octree_surface_part(&record, whole, clip);
}

double vmesh_get_octree_surface_request(vmesh_surface_rec* s) {
  // The same guard as in vmesh_refine_octree_surface, so a surface that will not be refined adds
  // nothing to the request.
  if (s->id == 0 || s->hole != 0) return 0.0;
  vmesh_octree_surface_rec record;
  std::vector<double> holes;
  vmesh_get_surface_octree_record(s, &record, &holes);
  const double whole[4] = {0.0, 0.0, 1.0, 1.0};
  return vmesh_get_octree_surface_part_request(&record, whole);
}

double vmesh_get_octree_shell_request(vmesh_shell_rec* h) {
  if (h->id == 0 || h->hole != 0) return 0.0;
  vmesh_octree_surface_rec record;
  double box[4];
  // Without a usable view, record and box must not be read; the refinement of shells skips on the
  // same result.
  if (vmesh_get_shell_octree_view(h, &record, box) == 0) return 0.0;
  return vmesh_get_octree_surface_part_request(&record, box);
}

void vmesh_refine_octree_patch(vmesh_patch_rec* p) {
  if (p->id == 0 || p->hole != 0) return;
  // With factor 0 only a negative size still carries a request, so zero or positive sizes leave
  // nothing to impose.
  if (p->factor == 0.0f && !(p->size < 0.0f)) return;
  vmesh_octree_patch_rec record;
  std::vector<vmesh_curve_rec*> curves;
  vmesh_get_patch_octree_record(p, &record, &curves);
  vmesh_refine_octree_patch_part(&record);
}

// A shell is refined as the part of its background surface in its parameter box, with
// its own sizes, and never clipped.
void vmesh_refine_octree_shell(vmesh_shell_rec* h) {
  if (h->id == 0 || h->hole != 0) return;
  vmesh_octree_surface_rec record;
  double box[4];
  if (vmesh_get_shell_octree_view(h, &record, box) == 0) return;
  vmesh_refine_octree_surface_part(&record, box, 0);
}

void vmesh_mark_surface_octree_mirror(vmesh_surface_rec* s) { mark_mirror(s, s->mirror_surface); }
void vmesh_mark_patch_octree_mirror(vmesh_patch_rec* p) { mark_mirror(p, p->mirror_patch); }

void vmesh_mark_shell_octree_mirror(vmesh_shell_rec* h) {
  const vmesh_shell_rec* partner = h->mirror_shell;
  if (partner == nullptr) return;
  mark_mirror(h, partner);
  // This tests the mark itself, which may have been given explicitly, so boxes that disagree
  // switch off even an explicit mark. The warning appears only when a mark is really dropped.
  if (h->mirror_octree == 0 || boxes_agree(h->bg_surface, partner->bg_surface)) return;
  VMESH_WARNING(8321, "%ld %ld", static_cast<long>(partner->id), static_cast<long>(h->id));
  ++vmesh_run.warning_count;
  h->mirror_octree = 0;
}

// Two ways to ask for a size: with factor 0 a negative size is an absolute one, so -0.1 imposes
// 0.1, and zero or positive sizes impose nothing. With any other factor, size is used as it comes.
void vmesh_impose_vertex_size_on_octree(const double point[3], double size, double factor, int clip) {
  if (factor == 0.0) {
    if (size < 0.0) vmesh_impose_point_size_on_octree(point, -size, 0.5, clip, 1);
    return;
  }
  // The third argument shrinks as the factor grows: factor 0.4 gives 0.8, and factor 1 gives 0.5,
  // the value used for absolute sizes.
  vmesh_impose_point_size_on_octree(point, size, 1.0 - 0.5 * factor, clip, 1);
}
