// Meshing methods the entries dispatch to that this build does not carry yet: each
// reports "Unimplemented situation" and counts itself as unavailable, and the entry then
// leaves its entity unmeshed.
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/zelto_glue.h"

namespace {

void unavailable(const char*) {
  VMESH_WARNING(3865, nullptr);
  ++vmesh_discretization.unavailable;
}

}  // namespace

void vmesh_mirror_patch_mesh() { unavailable("vmesh_mirror_patch_mesh"); }
void vmesh_mirror_shell_mesh() { unavailable("vmesh_mirror_shell_mesh"); }
void vmesh_discretize_region_hexa_map(vmesh_region_rec*) { unavailable("vmesh_discretize_region_hexa_map"); }
void vmesh_discretize_region_hexa_iso(vmesh_region_rec*) { unavailable("vmesh_discretize_region_hexa_iso"); }
