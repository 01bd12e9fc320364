// TO BE REMOVED when the advancing fronts and the patch smoothing are merged: they fill the
// strip around the iso block; until then a front request ends the run with a clear error
// and smoothing leaves the mesh as made.
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_iso.h"

void vmesh_discretize_patch_tria_front() {
  VMESH_ERROR(VMESH_MANIP_ERROR, 3865, "vmesh_discretize_patch_tria_front", nullptr);
}
void vmesh_discretize_patch_quad_front() {
  VMESH_ERROR(VMESH_MANIP_ERROR, 3865, "vmesh_discretize_patch_quad_front", nullptr);
}
void vmesh_smooth_patch_mesh(vmesh_patch_rec*) {}
