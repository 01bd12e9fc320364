// The region driver of the tetrahedral front: the boundary faces are handed to the
// generator side by side, then the faces the front creates in order of creation, and the
// meshed volume is checked against the volume the boundary encloses.
#include <cmath>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"

namespace {

// The base face's edges are looked up in its nodes' edge lists, which lie scattered: the
// nodes and the lists' first entries are asked for four and two faces ahead of the one
// handed over.
void prefetch_faces_ahead(const vmesh_pool_rec* listing, int k, int last) {
  if (k + 4 <= last)
    if (const auto* f = static_cast<const vmesh_face_rec*>(vmesh_get_pool_pointer_at(listing, k + 4)))
      for (const vmesh_node_rec* n : f->node) __builtin_prefetch(n);
  if (k + 2 <= last)
    if (const auto* f = static_cast<const vmesh_face_rec*>(vmesh_get_pool_pointer_at(listing, k + 2)))
      for (const vmesh_node_rec* n : f->node)
        if (n != nullptr) __builtin_prefetch(n->edges);
}

// Past this share of the region's volume the front nears its close, where the mesh's
// records peak: the table of kept node reaches shrinks to what the few nodes of the last
// faces fill (the answers stay the same).
constexpr double kNearClose = 0.95;
constexpr int kNearCloseReachBits = 13;

// Visits the faces of a listing with the generator; count limits the visit (-1: to the
// end, also over faces appended meanwhile). A close volume above 0 shrinks the kept
// reaches once the meshed volume reaches it, looked at every 256 faces.
void visit_faces(vmesh_pool_rec* listing, int count, double close_volume = 0.0) {
  if (listing == nullptr) return;
  const vmesh_front_state_rec& s = vmesh_front_state;
  for (int k = 1; count < 0 ? k <= listing->count : k <= count; ++k) {
    prefetch_faces_ahead(listing, k, count < 0 ? listing->count : count);
    auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(listing, k));
    vmesh_generate_tetra(&f, nullptr);
    if ((k & 255) == 0 && close_volume > 0.0 && s.meshed_volume >= close_volume) {
      vmesh_shrink_node_reaches(kNearCloseReachBits);
      close_volume = 0.0;
    }
  }
}

template <class Entity>
void visit_boundary(vmesh_list_rec* list) {
  vmesh_front_state_rec& s = vmesh_front_state;
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* e = static_cast<Entity*>(l->item);
    if (e == nullptr || e->face_listing == nullptr) continue;
    s.side = vmesh_get_mesh_entity(e)->first_region == s.region ? 0 : 1;
    visit_faces(e->face_listing, e->face_listing->count);
  }
}

template <class Entity>
void visit_fixed(vmesh_list_rec* list) {
  vmesh_front_state_rec& s = vmesh_front_state;
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* e = static_cast<Entity*>(l->item);
    if (e == nullptr || e->face_listing == nullptr) continue;
    const int n = e->face_listing->count;
    s.side = 1;
    visit_faces(e->face_listing, n);
    s.side = 0;
    visit_faces(e->face_listing, n);
  }
}

template <class Entity>
int any_mapped(vmesh_list_rec* list) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
    if (l->item != nullptr && static_cast<Entity*>(l->item)->mapped != 0) return 1;
  return 0;
}

}  // namespace

void vmesh_discretize_region_tetra() {
  vmesh_front_state_rec& s = vmesh_front_state;
  vmesh_region_rec* region = s.region;
  s.small_size = 0;
  s.intersect_everywhere = 0;
  s.size_limit = region->size * 1.1764705882352942;
  s.progress_step = 0.1;
  s.meshed_volume = s.iso_volume;
  s.depth = 0;
  s.retry = 0;
  s.spacing = 1;
  s.height_factor = 1.0;
  s.entity_mark = 0;
  s.mapped_boundary = any_mapped<vmesh_surface_rec>(region->boundary_surfaces) != 0 ||
                              any_mapped<vmesh_patch_rec>(region->boundary_patches) != 0 ||
                              any_mapped<vmesh_shell_rec>(region->boundary_shells) != 0 ||
                              any_mapped<vmesh_surface_rec>(region->fixed_surfaces) != 0 ||
                              any_mapped<vmesh_patch_rec>(region->fixed_patches) != 0 ||
                              any_mapped<vmesh_shell_rec>(region->fixed_shells) != 0
                          ? 1
                          : 0;
  vmesh_reset_remesh_history();
  vmesh_mark_region_boundary(region, 1);
  s.has_pyrams = 0;
  // The pyramid switch (off with -H).
  if (vmesh_model.option_H_flag != 0) vmesh_generate_region_pyrams();
  visit_boundary<vmesh_surface_rec>(region->boundary_surfaces);
  visit_boundary<vmesh_patch_rec>(region->boundary_patches);
  visit_boundary<vmesh_shell_rec>(region->boundary_shells);
  visit_fixed<vmesh_surface_rec>(region->fixed_surfaces);
  visit_fixed<vmesh_patch_rec>(region->fixed_patches);
  visit_fixed<vmesh_shell_rec>(region->fixed_shells);
  if (s.faces != nullptr && s.faces->count > 0) {
    s.side = 1;
    visit_faces(s.faces, -1, kNearClose * std::fabs(region->volume));
  }
  vmesh_mark_region_boundary(region, 0);
  // Both are the front's caches: the fixing and smoothing passes run beside every record
  // of the region, where the mesher's memory peaks.
  vmesh_release_node_reaches();
  vmesh_release_octant_neighbourhoods();
  const double v = region->volume;
  if (s.meshed_volume == 0.0 || std::fabs(v - s.meshed_volume) / std::fabs(s.meshed_volume) > 1e-5) {
    if (vmesh_model.run_terminating == 0) vmesh_add_error_region(region);
    VMESH_ERROR(VMESH_MANIP_ERROR, 3190, "vmesh_discretize_region_tetra", nullptr);
  }
  region->volume = static_cast<float>(s.meshed_volume);
  if (s.small_size != 0) {
    VMESH_WARNING(8054, "%d", region->id);
    ++vmesh_run.warning_count;
  }
}
