// What patches and shells do alike with their mesh and their lists.
#include "Vmesh/vmesh_face_common.h"

#include <algorithm>
#include <iterator>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_entity_release.h"
#include "Vmesh/vmesh_mesh.h"

namespace {

// The pool is read from position 1 up to listing->count. The count argument is no loop bound: a
// zero there only ends the sum early with 0.0.
template <class Elem>
double listing_area(const vmesh_pool_rec* listing, int count, double (*area)(const Elem*)) {
  double total = 0.0;
  if (listing == nullptr || count == 0) return total;
  for (int i = 1; i <= listing->count; ++i) {
    const auto* e = static_cast<const Elem*>(vmesh_get_pool_pointer_at(listing, i));
    // A null slot or an element with id 0 adds nothing, so the area function never sees one.
    if (e != nullptr && e->id != 0) total += area(e);
  }
  return total;
}

}  // namespace

double vmesh_get_face_common_mesh_area(const vmesh_face_common_rec* face) {
  if (face == nullptr) return 0.0;
  return listing_area<vmesh_face_rec>(face->face_listing, face->face_count, vmesh_get_face_area) +
         listing_area<vmesh_quad_rec>(face->quad_listing, face->quad_count, vmesh_get_quad_area);
}

// The counts are zeroed together with the listings because the area sum takes a zero count as no
// mesh. The work_refs are only set to null here; nothing is freed through them.
void vmesh_reset_face_common_mesh(vmesh_face_common_rec* face) {
  vmesh_release_face_listings(face);
  std::fill(std::begin(face->mesh_counts), std::end(face->mesh_counts), 0);
  face->face_count = face->quad_count = 0;
  std::fill(std::begin(face->work_refs), std::end(face->work_refs), nullptr);
}

void vmesh_destroy_face_common_links(vmesh_face_common_rec* face) {
  for (vmesh_list_rec** list : {&face->vertices, &face->curves_pos, &face->curves_neg, &face->fixed_vertices,
                                &face->fixed_curves, &face->coincide_surfaces, &face->coincide_patches,
                                &face->coincide_shells})
    *list = vmesh_destroy_list(*list);
  vmesh_free_attraction_list(face->attraction_list);
  face->duplicates = vmesh_destroy_list(face->duplicates);
  vmesh_destroy_dependency_lists(face->depends_on, face->dependents);
  delete[] face->node_property;
  delete[] face->elem_property;
  // Nulled after delete[], so a second call deletes only null pointers here.
  face->node_property = face->elem_property = nullptr;
}
