// The chain operations of mirrored curves, surfaces, patches and shells: clearing a link, the
// weak-link check, the searches along and between chains, the chain's end, reversing a
// chain and making a link (areas mirror their curves pairwise with it).
#include "Vmesh/vmesh_mirror.h"
#include "vmesh_mirror_kinds.h"

using namespace vmesh_mirror;

// The count on the target is lowered before the link is dropped, so the target no longer counts
// this curve. The curve's own count is left alone, because others may still mirror it.
void vmesh_clear_curve_mirroring(vmesh_curve_rec* curve) { clear(curve); }
void vmesh_clear_surface_mirroring(vmesh_surface_rec* surface) { clear(surface); }
void vmesh_clear_patch_mirroring(vmesh_patch_rec* patch) { clear(patch); }
void vmesh_clear_shell_mirroring(vmesh_shell_rec* shell) { clear(shell); }

// Gives 0 as soon as one record from the curve on, the curve itself included, has its weak flag
// set. A null curve gives 1, since the walk takes no step.
int vmesh_check_curve_mirror_chain(vmesh_curve_rec* curve) { return chain_ok(curve); }
int vmesh_check_surface_mirror_chain(vmesh_surface_rec* surface) { return chain_ok(surface); }
int vmesh_check_patch_mirror_chain(vmesh_patch_rec* patch) { return chain_ok(patch); }
int vmesh_check_shell_mirror_chain(vmesh_shell_rec* shell) { return chain_ok(shell); }

// Gives 1 when item lies on the chain that begins at start, with start itself counting. If
// last_free is given it receives the last free link met up to item, or up to the chain's end when
// item isn't found, and null when there was none. In a chain A to B to C with both links free, a
// search from A for C gives B, as C has no link of its own.
int vmesh_find_curve_in_mirror_chain(vmesh_curve_rec* start, vmesh_curve_rec* item, vmesh_curve_rec** last_free) {
  return find_in_chain(start, item, last_free);
}
int vmesh_find_surface_in_mirror_chain(vmesh_surface_rec* start, vmesh_surface_rec* item,
                                       vmesh_surface_rec** last_free) {
  return find_in_chain(start, item, last_free);
}
int vmesh_find_patch_in_mirror_chain(vmesh_patch_rec* start, vmesh_patch_rec* item, vmesh_patch_rec** last_free) {
  return find_in_chain(start, item, last_free);
}
int vmesh_find_shell_in_mirror_chain(vmesh_shell_rec* start, vmesh_shell_rec* item, vmesh_shell_rec** last_free) {
  return find_in_chain(start, item, last_free);
}

// Finds the first record of b's chain that also lies on a's chain. With a null j only the yes or
// no answer is worked out and free_a and free_b are not written. The search marks a's chain by
// turning its ids negative for a while, so ids must be positive on entry and nothing else may read
// them meanwhile.
int vmesh_find_curve_mirror_chain_junction(vmesh_curve_rec* a, vmesh_curve_rec* b, vmesh_curve_rec** j,
                                           vmesh_curve_rec** free_a, vmesh_curve_rec** free_b) {
  return junction(a, b, j, free_a, free_b);
}
int vmesh_find_surface_mirror_chain_junction(vmesh_surface_rec* a, vmesh_surface_rec* b, vmesh_surface_rec** j,
                                             vmesh_surface_rec** free_a, vmesh_surface_rec** free_b) {
  return junction(a, b, j, free_a, free_b);
}
int vmesh_find_patch_mirror_chain_junction(vmesh_patch_rec* a, vmesh_patch_rec* b, vmesh_patch_rec** j,
                                           vmesh_patch_rec** free_a, vmesh_patch_rec** free_b) {
  return junction(a, b, j, free_a, free_b);
}
int vmesh_find_shell_mirror_chain_junction(vmesh_shell_rec* a, vmesh_shell_rec* b, vmesh_shell_rec** j,
                                           vmesh_shell_rec** free_a, vmesh_shell_rec** free_b) {
  return junction(a, b, j, free_a, free_b);
}

// The walk begins at the surface's target, so on a chain without a loop a surface is not its own
// ancestor. The surface must not be null, while a null other gives 0.
int vmesh_check_surface_mirror_ancestor(vmesh_surface_rec* surface, vmesh_surface_rec* other) {
  return ancestor(surface, other);
}
int vmesh_check_patch_mirror_ancestor(vmesh_patch_rec* patch, vmesh_patch_rec* other) {
  return ancestor(patch, other);
}
int vmesh_check_shell_mirror_ancestor(vmesh_shell_rec* shell, vmesh_shell_rec* other) {
  return ancestor(shell, other);
}

// An unmirrored curve is its own root, and null gives null.
vmesh_curve_rec* vmesh_find_curve_mirror_root(vmesh_curve_rec* curve) { return root(curve); }
vmesh_surface_rec* vmesh_find_surface_mirror_root(vmesh_surface_rec* surface) { return root(surface); }
vmesh_patch_rec* vmesh_find_patch_mirror_root(vmesh_patch_rec* patch) { return root(patch); }
vmesh_shell_rec* vmesh_find_shell_mirror_root(vmesh_shell_rec* shell) { return root(shell); }

// Turns the chain round so that the given curve becomes its end: A to B to C becomes C to B to A.
// Nothing happens when the curve has no target.
void vmesh_reroot_curve_mirror_chain(vmesh_curve_rec* curve) { reroot(curve); }
void vmesh_reroot_surface_mirror_chain(vmesh_surface_rec* surface) { reroot(surface); }
void vmesh_reroot_patch_mirror_chain(vmesh_patch_rec* patch) { reroot(patch); }
void vmesh_reroot_shell_mirror_chain(vmesh_shell_rec* shell) { reroot(shell); }

namespace {

// The curves at equal positions of two lists mirrored, the lists walked together.
void mirror_curve_lists(vmesh_list_rec* a, vmesh_list_rec* b, int weak) {
  // The walk ends with the shorter list, so surplus curves stay unlinked without an error. Pairing
  // goes by position alone, hence both lists must be in matching order.
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
    vmesh_set_curve_mirroring(static_cast<vmesh_curve_rec*>(a->item), static_cast<vmesh_curve_rec*>(b->item), 0, 0,
                              weak, 0, 0);
}

}  // namespace

void vmesh_mirror_surface_boundary_curves(vmesh_surface_rec* x, vmesh_surface_rec* y, int weak) {
  // Side i is tied to side i, so both surfaces must number their sides in the same sense.
  for (int i = 0; i < 4; ++i) vmesh_set_curve_mirroring(x->curve[i], y->curve[i], 0, 0, weak, 0, 0);
  mirror_curve_lists(x->fixed_curves, y->fixed_curves, weak);
  // A pair of fixed surfaces gets links only between its four sides; the fixed surfaces themselves
  // are not linked to each other here.
  for (vmesh_list_rec *a = x->fixed_surfaces, *b = y->fixed_surfaces; a != nullptr && b != nullptr;
       a = a->next, b = b->next) {
    auto* fa = static_cast<vmesh_surface_rec*>(a->item);
    auto* fb = static_cast<vmesh_surface_rec*>(b->item);
    for (int i = 0; i < 4; ++i) vmesh_set_curve_mirroring(fa->curve[i], fb->curve[i], 0, 0, weak, 0, 0);
  }
}

// The positive list is paired with the positive one and the negative with the negative one. The
// mesh copy later pairs curves in this same order, positive, negative, fixed.
void vmesh_mirror_patch_boundary_curves(vmesh_patch_rec* x, vmesh_patch_rec* y, int weak) {
  mirror_curve_lists(x->curves_pos, y->curves_pos, weak);
  mirror_curve_lists(x->curves_neg, y->curves_neg, weak);
  mirror_curve_lists(x->fixed_curves, y->fixed_curves, weak);
}

void vmesh_mirror_shell_boundary_curves(vmesh_shell_rec* x, vmesh_shell_rec* y, int weak) {
  mirror_curve_lists(x->curves_pos, y->curves_pos, weak);
  mirror_curve_lists(x->curves_neg, y->curves_neg, weak);
  mirror_curve_lists(x->fixed_curves, y->fixed_curves, weak);
}

// Y must not be null, as its count is raised. No loop check is made here: if y's chain already led
// back to x, the walks along the chain would not end, so the caller has to rule that out first.
void vmesh_link_curve_mirror(vmesh_curve_rec* x, vmesh_curve_rec* y, int established, int simple, int weak, int octree,
                             int octree_given) {
  link(x, y, established, simple, weak, octree, octree_given);
}
void vmesh_link_surface_mirror(vmesh_surface_rec* x, vmesh_surface_rec* y, int established, int simple, int weak,
                               int octree, int octree_given) {
  // The established, simple and octree values stay on the surface's own link; of the flags, only
  // weak is handed on to the boundary curves.
  link(x, y, established, simple, weak, octree, octree_given);
  vmesh_mirror_surface_boundary_curves(x, y, weak);
}
void vmesh_link_patch_mirror(vmesh_patch_rec* x, vmesh_patch_rec* y, int established, int simple, int weak, int octree,
                             int octree_given) {
  link(x, y, established, simple, weak, octree, octree_given);
  vmesh_mirror_patch_boundary_curves(x, y, weak);
}
void vmesh_link_shell_mirror(vmesh_shell_rec* x, vmesh_shell_rec* y, int established, int simple, int weak, int octree,
                             int octree_given) {
  link(x, y, established, simple, weak, octree, octree_given);
  vmesh_mirror_shell_boundary_curves(x, y, weak);
}
