// What the octree's refinement reads of a shell: its background surface's geometry and
// knots with the shell's own sizes, over the shell's parameter box.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"

namespace {

// Fills an octree view from a shell's background surface, so that refinement can ask for points,
// sizes and curvatures through plain function pointers. The view carries the surface itself as its
// opaque entity, and these small adapters cast it back before each query; handing them a shell
// would misread memory.
const vmesh_surface_rec* surface_of(const void* e) { return static_cast<const vmesh_surface_rec*>(e); }

void point(const void* e, double u, double v, double P[3]) { vmesh_get_surface_point(surface_of(e), u, v, P); }
double point_size(const void* e, double u, double v) { return vmesh_get_surface_point_size(surface_of(e), u, v); }
double curvature(const void* e, double u, double v) { return vmesh_get_surface_point_curvature(surface_of(e), u, v); }
double directional(const void* e, double u, double v, double angle) {
  return vmesh_get_surface_directional_curvature(surface_of(e), u, v, angle);
}

}  // namespace

// Returns 0 with both outputs untouched when the shell is null, has id 0 or lacks a background
// surface.
int vmesh_get_shell_octree_view(const vmesh_shell_rec* h, vmesh_octree_surface_rec* view, double uv_box[4]) {
  if (h == nullptr || h->id == 0 || h->bg_surface == nullptr || h->bg_surface->surface == nullptr) return 0;
  const vmesh_bg_surface_rec* bg = h->bg_surface;
  const vmesh_surface_rec* s = bg->surface;
  *view = vmesh_octree_surface_rec{};
  view->entity = s;
  view->point = point;
  view->point_size = point_size;
  view->curvature = curvature;
  view->directional_curvature = directional;
  view->degree_u = s->degree_u, view->degree_v = s->degree_v;
  view->knot_count_u = s->knot_count_u, view->knot_count_v = s->knot_count_v;
  view->knots_u = s->knots_u, view->knots_v = s->knots_v;
  view->depth_u = s->sampling_u, view->depth_v = s->sampling_v;
  // These three come from the shell, so its own sizing applies even though the geometry is the
  // surface's.
  view->size = h->size, view->factor = h->factor, view->rate = h->rate;
  view->planar = s->planar;
  // A surface side without a curve counts as not collapsed.
  for (int i = 0; i < 4; ++i) view->collapsed[i] = s->curve[i] != nullptr ? s->curve[i]->collapsed : 0;
  point(s, 0.0, 0.0, view->corner00);
  point(s, 1.0, 1.0, view->corner11);
  uv_box[0] = bg->u_min, uv_box[1] = bg->v_min, uv_box[2] = bg->u_max, uv_box[3] = bg->v_max;
  return 1;
}
