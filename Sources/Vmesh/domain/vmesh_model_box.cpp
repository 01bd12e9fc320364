// Model extent and tolerance, and the order of the hashed entity lists.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"

namespace {

// Gathers the model's extent into vmesh_model.model_box, three minima followed by three maxima,
// and derives the tolerances from it. The box is first collapsed onto one vertex, then widened by
// the vertices, curves, surfaces, patches and shells that are live (id not 0) and pass the virtual
// filter. Widening never shrinks the box, so the seed has to come first. Region boxes widen the
// same global box through a separate call.
void set_box_at(const vmesh_ctrl_point_rec* p) {
  double* box = vmesh_model.model_box;
  box[0] = box[3] = p->x;
  box[1] = box[4] = p->y;
  box[2] = box[5] = p->z;
}

void extend(const double lo[3], const double hi[3]) {
  double* box = vmesh_model.model_box;
  for (int j = 0; j < 3; ++j) box[j] = std::min(box[j], lo[j]), box[j + 3] = std::max(box[j + 3], hi[j]);
}

bool included(int32_t is_virtual) { return is_virtual == 0 || vmesh_model.include_virtual != 0; }

}  // namespace

int vmesh_seed_model_box() {
  std::fill(vmesh_model.model_box, vmesh_model.model_box + 6, 0.0);
  const std::vector<vmesh_vertex_rec*> all = vmesh_list_vertices();
  // The first pass wants a vertex that passes the virtual filter, the second takes the first live
  // one whatever its flag. With no live vertex the box stays zero and the result is 0.
  for (int pass = 0; pass < 2; ++pass)
    for (vmesh_vertex_rec* v : all)
      if (v->id != 0 && (pass == 1 || included(v->is_virtual))) {
        set_box_at(v->ctrl_point);
        return 1;
      }
  return 0;
}

void vmesh_compute_model_box() {
  vmesh_seed_model_box();
  for (vmesh_vertex_rec* v : vmesh_list_vertices()) {
    if (v->id == 0 || !included(v->is_virtual)) continue;
    const double p[3] = {v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z};
    extend(p, p);
  }
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_CURVE]; n != nullptr; n = n->next) {
    const auto* c = static_cast<const vmesh_curve_rec*>(n->item);
    if (c->id != 0 && included(c->is_virtual)) extend(c->box, c->box + 3);
  }
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_SURFACE]; n != nullptr; n = n->next) {
    const auto* x = static_cast<const vmesh_surface_rec*>(n->item);
    if (x->id != 0 && included(x->is_virtual)) extend(x->extent, x->extent + 3);
  }
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_PATCH]; n != nullptr; n = n->next) {
    const auto* x = static_cast<const vmesh_patch_rec*>(n->item);
    if (x->id != 0 && included(x->is_virtual)) extend(x->extent, x->extent + 3);
  }
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_SHELL]; n != nullptr; n = n->next) {
    const auto* x = static_cast<const vmesh_shell_rec*>(n->item);
    if (x->id != 0 && included(x->is_virtual)) extend(x->extent, x->extent + 3);
  }
  const double* box = vmesh_model.model_box;
  double a = 0.0;
  // The scale is the largest absolute coordinate, not the extent: x from 100 to 101 with y and z
  // at 0 gives a = 100 but a model_size of 1.
  for (int j = 0; j < 6; ++j) a = std::max(a, std::fabs(box[j]));
  // A box of zeros would make the tolerances zero, so the scale falls back to 1.
  if (a == 0.0) a = 1.0;
  vmesh_model.eps = a * vmesh_model.relative_tolerance;
  vmesh_model.eps2 = vmesh_model.eps * vmesh_model.eps;
  vmesh_model.eps3 = vmesh_model.eps2 * vmesh_model.eps;
  vmesh_model.model_size = std::max({0.0, box[3] - box[0], box[4] - box[1], box[5] - box[2]});
}

void vmesh_update_region_boxes() {
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_REGION]; n != nullptr; n = n->next) {
    auto* r = static_cast<vmesh_region_rec*>(n->item);
    if (r->id == 0 || r->is_virtual != 0 || r->extrude == 0) continue;
    // The region's own box is scaled before it widens the model box; eps and model_size are not
    // recomputed here.
    vmesh_scale_box(r->box, 1.1);
    extend(r->box, r->box + 3);
  }
}
