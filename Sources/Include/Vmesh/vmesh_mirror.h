// Mirroring of the mesher's curves, surfaces and patches: an entity points to the entity
// whose mesh it copies (its mirror target), so entities form chains that end at one
// meshed by itself. The request and interface checks, the chain operations, the setup
// that inserts a link into the chains, the duplication groups mirroring implies, and
// the octree size transfer between mirrored entities.
#pragma once

#include <cstdint>
#include <vector>

struct vmesh_curve_rec;
struct vmesh_surface_rec;
struct vmesh_patch_rec;
struct vmesh_shell_rec;
struct vmesh_interface_rec;
struct vmesh_octree_patch_rec;

// ---- chain operations (a link is free when established, simple and weak are clear) ----
// Drops the entity's own link: the target's count falls, the block is cleared except
// for the simple-in-effect flag.
void vmesh_clear_curve_mirroring(vmesh_curve_rec* curve);
void vmesh_clear_surface_mirroring(vmesh_surface_rec* surface);
void vmesh_clear_patch_mirroring(vmesh_patch_rec* patch);
void vmesh_clear_shell_mirroring(vmesh_shell_rec* shell);
// 1 when no member of the chain from the entity (itself included) is weak.
int vmesh_check_curve_mirror_chain(vmesh_curve_rec* curve);
int vmesh_check_surface_mirror_chain(vmesh_surface_rec* surface);
int vmesh_check_patch_mirror_chain(vmesh_patch_rec* patch);
int vmesh_check_shell_mirror_chain(vmesh_shell_rec* shell);
// 1 when item lies on the chain from start; last_free (when given) receives the last
// free link with a further target met up to item.
int vmesh_find_curve_in_mirror_chain(vmesh_curve_rec* start, vmesh_curve_rec* item, vmesh_curve_rec** last_free);
int vmesh_find_surface_in_mirror_chain(vmesh_surface_rec* start, vmesh_surface_rec* item,
                                       vmesh_surface_rec** last_free);
int vmesh_find_patch_in_mirror_chain(vmesh_patch_rec* start, vmesh_patch_rec* item, vmesh_patch_rec** last_free);
int vmesh_find_shell_in_mirror_chain(vmesh_shell_rec* start, vmesh_shell_rec* item, vmesh_shell_rec** last_free);
// Without junction: 1 when both chains end alike. With it: the first member of b's chain
// on a's chain, the first free link of a's chain before it and the last free link of
// b's chain up to it; 0 when the chains never meet.
int vmesh_find_curve_mirror_chain_junction(vmesh_curve_rec* a, vmesh_curve_rec* b, vmesh_curve_rec** junction,
                                           vmesh_curve_rec** free_a, vmesh_curve_rec** free_b);
int vmesh_find_surface_mirror_chain_junction(vmesh_surface_rec* a, vmesh_surface_rec* b, vmesh_surface_rec** junction,
                                             vmesh_surface_rec** free_a, vmesh_surface_rec** free_b);
int vmesh_find_patch_mirror_chain_junction(vmesh_patch_rec* a, vmesh_patch_rec* b, vmesh_patch_rec** junction,
                                           vmesh_patch_rec** free_a, vmesh_patch_rec** free_b);
int vmesh_find_shell_mirror_chain_junction(vmesh_shell_rec* a, vmesh_shell_rec* b, vmesh_shell_rec** junction,
                                           vmesh_shell_rec** free_a, vmesh_shell_rec** free_b);
// 1 when other is reached from the entity by following targets (itself excluded).
int vmesh_check_surface_mirror_ancestor(vmesh_surface_rec* surface, vmesh_surface_rec* other);
int vmesh_check_patch_mirror_ancestor(vmesh_patch_rec* patch, vmesh_patch_rec* other);
int vmesh_check_shell_mirror_ancestor(vmesh_shell_rec* shell, vmesh_shell_rec* other);

// The last entity of the chain.
vmesh_curve_rec* vmesh_find_curve_mirror_root(vmesh_curve_rec* curve);
vmesh_surface_rec* vmesh_find_surface_mirror_root(vmesh_surface_rec* surface);
vmesh_patch_rec* vmesh_find_patch_mirror_root(vmesh_patch_rec* patch);
vmesh_shell_rec* vmesh_find_shell_mirror_root(vmesh_shell_rec* shell);
// Reverses the links from the entity to the end of its chain, so that it becomes the end.
void vmesh_reroot_curve_mirror_chain(vmesh_curve_rec* curve);
void vmesh_reroot_surface_mirror_chain(vmesh_surface_rec* surface);
void vmesh_reroot_patch_mirror_chain(vmesh_patch_rec* patch);
void vmesh_reroot_shell_mirror_chain(vmesh_shell_rec* shell);
// x's target becomes y with the flags; areas then mirror their curves pairwise.
void vmesh_link_curve_mirror(vmesh_curve_rec* x, vmesh_curve_rec* y, int established, int simple, int weak, int octree,
                             int octree_given);
void vmesh_link_surface_mirror(vmesh_surface_rec* x, vmesh_surface_rec* y, int established, int simple, int weak,
                               int octree, int octree_given);
void vmesh_link_patch_mirror(vmesh_patch_rec* x, vmesh_patch_rec* y, int established, int simple, int weak, int octree,
                             int octree_given);
void vmesh_link_shell_mirror(vmesh_shell_rec* x, vmesh_shell_rec* y, int established, int simple, int weak, int octree,
                             int octree_given);
void vmesh_mirror_surface_boundary_curves(vmesh_surface_rec* x, vmesh_surface_rec* y, int weak);
void vmesh_mirror_patch_boundary_curves(vmesh_patch_rec* x, vmesh_patch_rec* y, int weak);
void vmesh_mirror_shell_boundary_curves(vmesh_shell_rec* x, vmesh_shell_rec* y, int weak);

// ---- setup: e is to mirror m (request 1: e's own MIRROR request) ----
void vmesh_set_curve_mirroring(vmesh_curve_rec* e, vmesh_curve_rec* m, int request, int simple, int weak, int octree,
                               int octree_given);
void vmesh_set_surface_mirroring(vmesh_surface_rec* e, vmesh_surface_rec* m, int request, int simple, int weak,
                                 int octree, int octree_given);
void vmesh_set_patch_mirroring(vmesh_patch_rec* e, vmesh_patch_rec* m, int request, int simple, int weak, int octree,
                               int octree_given);
void vmesh_set_shell_mirroring(vmesh_shell_rec* e, vmesh_shell_rec* m, int request, int simple, int weak, int octree,
                               int octree_given);

// ---- request and interface checks ----
void vmesh_check_curve_mirror_request(vmesh_curve_rec* curve);
void vmesh_check_surface_mirror_request(vmesh_surface_rec* surface);
void vmesh_check_patch_mirror_request(vmesh_patch_rec* patch);
void vmesh_check_shell_mirror_request(vmesh_shell_rec* shell);
void vmesh_check_weak_mirroring();
void vmesh_check_interface_mirror(vmesh_interface_rec* interface);
void vmesh_check_weak_interface_mirroring();

// ---- duplication groups ----
void vmesh_merge_curve_duplication_groups(vmesh_curve_rec* a, vmesh_curve_rec* b);
void vmesh_merge_surface_curve_duplication_groups(vmesh_surface_rec* e, vmesh_surface_rec* q);
void vmesh_merge_patch_curve_duplication_groups(vmesh_patch_rec* e, vmesh_patch_rec* q);
void vmesh_merge_shell_curve_duplication_groups(vmesh_shell_rec* e, vmesh_shell_rec* q);
void vmesh_join_surface_duplication_group(vmesh_surface_rec* surface);
void vmesh_join_patch_duplication_group(vmesh_patch_rec* patch);
void vmesh_join_shell_duplication_group(vmesh_shell_rec* shell);
void vmesh_check_surface_duplication_request(vmesh_surface_rec* surface);
void vmesh_check_patch_duplication_request(vmesh_patch_rec* patch);
void vmesh_check_shell_duplication_request(vmesh_shell_rec* shell);
void vmesh_check_surface_duplication_mapping(vmesh_surface_rec* surface);
void vmesh_check_patch_duplication_mapping(vmesh_patch_rec* patch);
void vmesh_check_shell_duplication_mapping(vmesh_shell_rec* shell);
void vmesh_mark_mapped_curve_mirror_chains(vmesh_curve_rec* curve);
void vmesh_mark_curve_mirror_chains_to_mapped(vmesh_curve_rec* curve);
void vmesh_duplicate_mirror_curve_quad_mapping(vmesh_curve_rec* curve);

// ---- octree size transfer (clip 0, spread 0) ----
// The pass of the octree step: curves, surfaces, patches, shells, twice over.
void vmesh_mirror_octree_entities();
void vmesh_mirror_octree_curve(vmesh_curve_rec* curve);
void vmesh_mirror_octree_curve_spans(const double start[3], const double end[3], double t0, double t1, int c);
void vmesh_mirror_octree_subcurve(const double Pa[3], const double Pb[3], double ta, double tb, int c);
void vmesh_mirror_octree_surface(vmesh_surface_rec* surface);
void vmesh_mirror_octree_surface_box(double u0, double v0, double u1, double v1, int cu, int cv);
void vmesh_mirror_octree_subsurface(double u0, double v0, double u1, double v1, int cu, int cv);
void vmesh_mirror_octree_patch(vmesh_patch_rec* patch);
void vmesh_mirror_octree_subpatch(double a_len, double b_len, double a0, double b0, double a1, double b1, int cu,
                                  int cv);
// The cells (1 inside, 2 crossed, 3 outside) of an na x nb grid over a patch frame; a cell
// left undecided ends the run (3657) in the routine named.
void vmesh_classify_octree_patch_grid(const vmesh_octree_patch_rec* patch, int na, int nb,
                                      std::vector<std::vector<int32_t>>& cells, const char* routine);
// Background surface to background surface, each over its own shell's parameter box.
void vmesh_mirror_octree_shell(vmesh_shell_rec* shell);
