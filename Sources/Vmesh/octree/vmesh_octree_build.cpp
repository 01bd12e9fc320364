// The octree step of a mesher run: the set-up over the model box, the background mesh,
// then the sizes of the model's curves, then the octree mirror marks and the size
// transfer between mirrors.
#include "Vmesh/vmesh_bgmesh.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_registry.h"

void vmesh_build_octree() {
  vmesh_init_octree();
  vmesh_octree.chord_factor = VMESH_CHORD_FACTOR;
  vmesh_build_octree_bg_mesh();
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_CURVE]; n != nullptr; n = n->next)
    vmesh_refine_octree_curve_entity(static_cast<vmesh_curve_rec*>(n->item));
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_CURVE]; n != nullptr; n = n->next)
    vmesh_mark_curve_octree_mirror(static_cast<vmesh_curve_rec*>(n->item));
  vmesh_mirror_octree_entities();
}

void vmesh_impose_vertex_size_on_octree(const double point[3], double size, double factor, int clip) {
  if (factor == 0.0) {
    if (size < 0.0) vmesh_impose_point_size_on_octree(point, -size, 0.5, clip, 1);
    return;
  }
  vmesh_impose_point_size_on_octree(point, size, 1.0 - 0.5 * factor, clip, 1);
}
