// Hexa-mapping and extrusion requests of regions handed down to their boundary as quad
// mappings; a hexa mapping that the region's shape cannot carry is withdrawn.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Turns the mapping requests of live, non-virtual regions into mapped and equidistant flags on
// their faces. A hexa request is first checked against the region's face count and fixed entities,
// and either reaches the boundary faces or is withdrawn with a warning. An extrusion request maps
// the lateral and fixed faces, marks base and top, and makes those two agree on quad mapping. The
// flags sit on the face records, so regions that share a face see each other's changes.
template <class F>
void each_region(F f) {
  for (vmesh_list_rec* n = vmesh_model.registry.lists[vmesh_registry_index(VMESH_REGION)]; n != nullptr; n = n->next) {
    auto* r = static_cast<vmesh_region_rec*>(n->item);
    if (r != nullptr && r->id != 0 && r->is_virtual == 0) f(r);
  }
}

int length(const vmesh_list_rec* n) {
  int count = 0;
  for (; n != nullptr; n = n->next) ++count;
  return count;
}

template <class E>
void map_face(E* e, const vmesh_region_rec* r) {
  e->mapped = 1;
  // A face's own non-zero setting wins; only an unset one takes the region's.
  if (e->equidistant == 0) e->equidistant = r->equidistant;
}

template <class E>
void map_faces(vmesh_list_rec* n, const vmesh_region_rec* r) {
  for (; n != nullptr; n = n->next) map_face(static_cast<E*>(n->item), r);
}

void warn(int number, int region, int entity = 0) {
  VMESH_WARNING(number, "%d %d", region, entity);
  ++vmesh_run.warning_count;
}

// The first fixed entity that stands in the way of a hexa mapping: its message and id.
bool fixed_entity(const vmesh_region_rec* r, int* number, int* id) {
  const vmesh_list_rec* lists[5] = {r->fixed_vertices, r->fixed_curves, r->fixed_surfaces, r->fixed_patches,
                                    r->fixed_shells};
  // The list position selects the message: 7017 for vertices, 7018 for curves, up to 7021 for
  // shells. The id is read through a plain int32_t pointer, so it has to be the first member of
  // these five record types.
  for (int k = 0; k < 5; ++k)
    if (lists[k] != nullptr) {
      *number = 7017 + k;
      *id = *static_cast<const int32_t*>(lists[k]->item);
      return true;
    }
  return false;
}

void hexa_request(vmesh_region_rec* r) {
  if (r->mapped == 0) return;
  const int faces = length(r->boundary_surfaces) + length(r->boundary_patches) + length(r->boundary_shells);
  int number = 0, id = 0;
  // The faces are counted over the three kinds together, so four surfaces and two patches qualify.
  if (faces != 6) {
    r->mapped = 0;
    warn(7013, r->id);
  } else if (fixed_entity(r, &number, &id)) {
    r->mapped = 0;
    warn(number, r->id, id);
  } else {
    map_faces<vmesh_surface_rec>(r->boundary_surfaces, r);
    map_faces<vmesh_patch_rec>(r->boundary_patches, r);
    map_faces<vmesh_shell_rec>(r->boundary_shells, r);
  }
}

// Base and top keep their own meshing: they are only marked.
template <class E>
void lateral_faces(vmesh_list_rec* n, const vmesh_region_rec* r, int kind) {
  for (; n != nullptr; n = n->next) {
    auto* e = static_cast<E*>(n->item);
    // The kind is compared as well because base and top are untyped pointers that mean something
    // only together with base_kind.
    if (r->base_kind == kind && e == r->base)
      e->extrusion_base = 1;
    else if (r->base_kind == kind && e == r->top)
      e->extrusion_top = 1;
    else
      map_face(e, r);
  }
}

template <class E>
void share_quad_mapping(void* base, void* top) {
  auto *b = static_cast<E*>(base), *t = static_cast<E*>(top);
  if (b == nullptr || t == nullptr) return;
  // One mapped face is enough to map both, so that base and top are meshed alike; with neither
  // mapped, both stay as they are.
  if (b->mapped != 0 || t->mapped != 0) b->mapped = t->mapped = 1;
}

void extrusion_request(vmesh_region_rec* r) {
  if (r->extrude == 0) return;
  lateral_faces<vmesh_surface_rec>(r->boundary_surfaces, r, VMESH_SURFACE);
  lateral_faces<vmesh_patch_rec>(r->boundary_patches, r, VMESH_PATCH);
  lateral_faces<vmesh_shell_rec>(r->boundary_shells, r, VMESH_SHELL);
  map_faces<vmesh_surface_rec>(r->fixed_surfaces, r);
  map_faces<vmesh_patch_rec>(r->fixed_patches, r);
  map_faces<vmesh_shell_rec>(r->fixed_shells, r);
  if (r->equidistant != 0)
    for (vmesh_list_rec* n = r->fixed_curves; n != nullptr; n = n->next)
      static_cast<vmesh_curve_rec*>(n->item)->equidistant = 1;
  if (r->base_kind == VMESH_SURFACE) share_quad_mapping<vmesh_surface_rec>(r->base, r->top);
  if (r->base_kind == VMESH_PATCH) share_quad_mapping<vmesh_patch_rec>(r->base, r->top);
  if (r->base_kind == VMESH_SHELL) share_quad_mapping<vmesh_shell_rec>(r->base, r->top);
}

}  // namespace

void vmesh_prepare_regions() {
  // Hexa requests go first over the whole model, so share_quad_mapping already sees the mapped
  // flags they put on a base or top.
  each_region(hexa_request);
  each_region(extrusion_request);
}
