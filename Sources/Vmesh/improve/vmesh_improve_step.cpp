// The improvement step before each smoothing sweep of a quad-meshed patch, shell or
// surface, and the repair step after it: which topological operations run is decided by
// the smoothing pass counter.
#include "Vmesh/vmesh_improve.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Chooses by the smoothing pass counter which sweeps run over the current entity, and registers
// itself in the smoothing's step table. An improvement call settles the thresholds, turns
// triangles into quads where it can, then swaps for quality on odd passes and for connectivity on
// even ones. The sweeps read their settings from the shared vmesh_improve state, so flags such as
// insertion must be set before the sweep they are meant for. The values here index its run and
// restart arrays.
enum { PATCH_KIND = 0, SHELL_KIND = 1, SURFACE_KIND = 2 };

int has_faces() { return vmesh_get_mesh_entity(vmesh_current.entity)->faces_live > 0 ? 1 : 0; }

void sweep_nodes(void (*visit)(void*)) { vmesh_sweep_listing(vmesh_current.nodes, visit); }
void sweep_edges(void (*visit)(void*)) { vmesh_sweep_listing(vmesh_current.edges, visit); }
void sweep_faces(void (*visit)(void*)) { vmesh_sweep_listing(vmesh_current.faces, visit); }
void sweep_quads(void (*visit)(void*)) { vmesh_sweep_listing(vmesh_current.quads, visit); }

// Thresholds of the call; false when the call only resets.
bool set_thresholds(int kind, int iso) {
  vmesh_improve_state_rec& s = vmesh_improve;
  const int k = vmesh_smooth.pass;
  // After a restart the first call with a nonzero counter only clears the thresholds and does no
  // work. A pass 0 call clears them too but goes on.
  if (s.restart[kind] == 1) {
    s.face_threshold = 0.0, s.quad_threshold = 0.0;
    s.restart[kind] = 0;
    if (k != 0) return false;
  }
  if (k == 0) s.face_threshold = 0.55, s.quad_threshold = 0.2;
  // This overrides the pass 0 value, so with iso the quad threshold is 0.4 on every working pass.
  // Without iso, later passes keep what the reset left, 0 for both.
  if (iso == 1) s.face_threshold = 0.55, s.quad_threshold = 0.4;
  return true;
}

void merge_triangles() {
  sweep_nodes(vmesh_remove_three_edge_node);
  // Asked again because the node sweep may have changed the number of triangles.
  if (has_faces() == 0) return;
  sweep_faces(vmesh_set_face_merge_quality);
  // Each round starts from a zero count; the loop ends when a sweep leaves it at 0 or no triangle
  // remains.
  do {
    vmesh_improve.merge_count = 0;
    sweep_faces(vmesh_merge_face_pairs);
  } while (vmesh_improve.merge_count > 0 && has_faces() == 1);
}

void eliminate_triangles() {
  // Hexagons are first tried with insertion off; only without iso do the octagons follow, and then
  // the hexagons again with insertion on.
  vmesh_improve.insertion = 0;
  sweep_faces(vmesh_resplit_face_hexagons);
  if (vmesh_improve.iso == 1) return;
  sweep_faces(vmesh_resplit_face_octagons);
  vmesh_improve.insertion = 1;
  sweep_faces(vmesh_resplit_face_hexagons);
}

void quality_swaps() {
  sweep_nodes(vmesh_improve_three_quad_node);
  sweep_edges(vmesh_improve_quad_pair);
  // This function runs on odd passes, so the exchange with triangles starts at pass 3.
  if (has_faces() == 1 && vmesh_smooth.pass != 1) sweep_faces(vmesh_improve_face_quad);
}

void connectivity_swaps() {
  const int k = vmesh_smooth.pass;
  // Set here as well because eliminate_triangles leaves the flag at 0 with iso and is not called
  // when no triangles remain.
  if (k != 0) vmesh_improve.insertion = 1;
  for (int flag : {0, 1}) {
    vmesh_improve.boundary_config = flag;
    sweep_nodes(vmesh_balance_three_quad_node);
    sweep_edges(vmesh_balance_quad_pair);
  }
  if (has_faces() == 1 && k != 0) {
    sweep_nodes(vmesh_balance_mixed_node);
    sweep_faces(vmesh_balance_face_quad);
  }
}

void improve(int kind, int discretized, int iso) {
  vmesh_improve_state_rec& s = vmesh_improve;
  // A new run is noted before the early return, so a discretized entity also gets its restart
  // flag.
  if (s.run[kind] != vmesh_run.run_counter) s.run[kind] = vmesh_run.run_counter, s.restart[kind] = 1;
  if (discretized == 1) return;
  s.iso = iso;
  if (!set_thresholds(kind, iso)) return;
  const int k = vmesh_smooth.pass;
  if (has_faces() == 1) {
    merge_triangles();
    if (has_faces() == 1 && k != 0) eliminate_triangles();
  }
  if (k % 2 == 1)
    quality_swaps();
  else
    connectivity_swaps();
  // Makes the next call for this kind reset the thresholds used in pass 0.
  if (k == 0) s.restart[kind] = 1;
}

// Quads are repaired in passes 0 and 1, triangles in pass 1 only; later passes do nothing.
void repair() {
  const int k = vmesh_smooth.pass;
  if (k > 1) return;
  sweep_quads(vmesh_repair_bad_quad);
  if (k != 0 && has_faces() == 1) sweep_faces(vmesh_repair_bad_face);
}

}  // namespace

void vmesh_improve_patch_mesh() {
  auto* p = static_cast<vmesh_patch_rec*>(vmesh_current.entity);
  improve(PATCH_KIND, p->discretized, p->iso == 1 ? 1 : 0);
}

void vmesh_improve_shell_mesh() {
  auto* h = static_cast<vmesh_shell_rec*>(vmesh_current.entity);
  improve(SHELL_KIND, h->discretized, 0);
}

void vmesh_improve_surface_mesh() {
  auto* s = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  improve(SURFACE_KIND, s->discretized, 0);
}

void vmesh_repair_patch_mesh() { repair(); }
void vmesh_repair_shell_mesh() { repair(); }
void vmesh_repair_surface_mesh() { repair(); }

namespace {

// The entity made current when the smoothing reaches it outside its meshing; a shell
// has to be current already.
bool make_current(int kind, void* entity) {
  if (vmesh_current.entity == entity && vmesh_current.type == kind) return true;
  if (kind == VMESH_SURFACE) vmesh_set_current_surface(static_cast<vmesh_surface_rec*>(entity));
  if (kind == VMESH_PATCH) vmesh_set_current_patch(static_cast<vmesh_patch_rec*>(entity));
  // False when the entity could not be made current; the callers then leave the mesh untouched.
  return vmesh_current.entity == entity;
}

}  // namespace

void vmesh_improve_entity_mesh(int kind, void* entity) {
  if (!make_current(kind, entity)) return;
  if (kind == VMESH_PATCH) vmesh_improve_patch_mesh();
  if (kind == VMESH_SHELL) vmesh_improve_shell_mesh();
  if (kind == VMESH_SURFACE) vmesh_improve_surface_mesh();
}

void vmesh_repair_entity_mesh(int kind, void* entity) {
  if (!make_current(kind, entity)) return;
  if (kind == VMESH_PATCH) vmesh_repair_patch_mesh();
  if (kind == VMESH_SHELL) vmesh_repair_shell_mesh();
  if (kind == VMESH_SURFACE) vmesh_repair_surface_mesh();
}

namespace {

// The smoothing calls the improvement through its step table.
const bool steps_registered = [] {
  // Filled during static initialization, ahead of any smoothing started from main. The order
  // between source files is not fixed, so other static initializers cannot rely on these entries.
  vmesh_smooth_steps.improve = vmesh_improve_entity_mesh;
  vmesh_smooth_steps.repair = vmesh_repair_entity_mesh;
  return true;
}();

}  // namespace
