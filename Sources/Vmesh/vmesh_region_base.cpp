// The extrusion base of a region whose EXTRUDE request names none: the one pair of
// non-quadrilateral faces of a prism-like region.
#include "Vmesh/vmesh_region.h"

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

bool surface_candidate(const vmesh_surface_rec* s) {
  for (const vmesh_curve_rec* c : s->curve)
    if (c != nullptr && c->collapsed != 0) return true;
  for (const vmesh_list_rec* n = s->fixed_surfaces; n != nullptr; n = n->next)
    if (static_cast<const vmesh_surface_rec*>(n->item)->is_virtual == 0) return true;
  return false;
}

// Patches and shells: four curves, the first not running between the same two vertices
// as the second or third.
template <class Face>
bool patch_candidate(const Face* p) {
  const vmesh_curve_rec* curves[4] = {};
  int count = 0;
  for (const vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (const vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      const auto* c = static_cast<const vmesh_curve_rec*>(n->item);
      if (c->collapsed != 0) continue;
      if (count < 4) curves[count] = c;
      ++count;
    }
  if (count != 4) return true;
  auto ends = [](const vmesh_curve_rec* c, vmesh_vertex_rec** a, vmesh_vertex_rec** b) {
    *a = vmesh_get_physical_parent_vertex(c->vertex1);
    *b = vmesh_get_physical_parent_vertex(c->vertex2);
  };
  vmesh_vertex_rec *a0, *b0;
  ends(curves[0], &a0, &b0);
  for (int k : {1, 2}) {
    vmesh_vertex_rec *a, *b;
    ends(curves[k], &a, &b);
    if ((a == a0 && b == b0) || (a == b0 && b == a0)) return true;
  }
  return false;
}

void refuse(vmesh_region_rec* r, int number) {
  r->extrude = 0;
  VMESH_WARNING(number, "%d", r->id);
  ++vmesh_run.warning_count;
}

}  // namespace

int vmesh_find_region_extrusion_base(vmesh_region_rec* r) {
  r->extrude = 1;
  int faces = 0, candidates = 0, kinds[2] = {-1, -1};
  void* last[3] = {};  // the last candidate surface, patch and shell in list order
  auto slot = [](int kind) { return kind == VMESH_SURFACE ? 0 : kind == VMESH_PATCH ? 1 : 2; };
  auto candidate = [&](int kind, void* e) {
    if (candidates < 2) kinds[candidates] = kind;
    ++candidates;
    last[slot(kind)] = e;
  };
  for (vmesh_list_rec* n = r->boundary_surfaces; n != nullptr; n = n->next, ++faces)
    if (surface_candidate(static_cast<const vmesh_surface_rec*>(n->item))) candidate(VMESH_SURFACE, n->item);
  for (vmesh_list_rec* n = r->boundary_patches; n != nullptr; n = n->next, ++faces)
    if (patch_candidate(static_cast<const vmesh_patch_rec*>(n->item))) candidate(VMESH_PATCH, n->item);
  for (vmesh_list_rec* n = r->boundary_shells; n != nullptr; n = n->next, ++faces)
    if (patch_candidate(static_cast<const vmesh_shell_rec*>(n->item))) candidate(VMESH_SHELL, n->item);
  if (candidates > 0) {
    if (candidates == 2 && kinds[0] == kinds[1]) {
      r->base_kind = kinds[0];
      r->base = last[slot(kinds[0])];
      return 1;
    }
    refuse(r, 7098);
    return 0;
  }
  if (faces != 6) {
    refuse(r, 7086);
    return 0;
  }
  // Six quadrilateral faces: the base is chosen when the domain is prepared.
  return 0;
}
