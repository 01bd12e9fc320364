// The octree's record of a surface: its sizes, knot vectors, collapsed edges, the
// parameter boxes of its holes and its evaluations.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

// The octree passes the surface back as an untyped pointer. The small functions below restore its
// type and forward to the surface's evaluators, so they fit the record's function pointers.
const vmesh_surface_rec* of(const void* e) { return static_cast<const vmesh_surface_rec*>(e); }
void point(const void* e, double u, double v, double P[3]) { vmesh_get_surface_point(of(e), u, v, P); }
double point_size(const void* e, double u, double v) { return vmesh_get_surface_point_size(of(e), u, v); }
double curvature(const void* e, double u, double v) { return vmesh_get_surface_point_curvature(of(e), u, v); }
double directional(const void* e, double u, double v, double angle) {
  return vmesh_get_surface_directional_curvature(of(e), u, v, angle);
}

// A missing vertex leaves the corner as the reset of the record set it.
void copy_point(const vmesh_vertex_rec* v, double P[3]) {
  if (v == nullptr) return;
  P[0] = v->position->x, P[1] = v->position->y, P[2] = v->position->z;
}

}  // namespace

void vmesh_get_surface_octree_record(const vmesh_surface_rec* s, vmesh_octree_surface_rec* r,
                                     std::vector<double>* holes) {
  *r = {};
  // The record borrows the surface and its knot arrays, so both must outlive it.
  r->entity = s;
  r->point = point, r->point_size = point_size, r->curvature = curvature, r->directional_curvature = directional;
  r->degree_u = s->degree_u, r->degree_v = s->degree_v;
  r->knot_count_u = s->knot_count_u, r->knot_count_v = s->knot_count_v;
  r->knots_u = s->knots_u, r->knots_v = s->knots_v;
  r->depth_u = s->sampling_u, r->depth_v = s->sampling_v;
  r->size = s->size, r->factor = s->factor, r->rate = s->rate;
  r->planar = s->planar;
  // A side without a curve counts as not collapsed.
  for (int i = 0; i < 4; ++i) r->collapsed[i] = s->curve[i] != nullptr ? s->curve[i]->collapsed : 0;
  copy_point(s->vertex[0], r->corner00);
  copy_point(s->vertex[2], r->corner11);
  // Holes are the surfaces fixed to this one with the hole flag, over their parameter box.
  holes->clear();
  for (vmesh_list_rec* n = s->fixed_surfaces; n != nullptr; n = n->next) {
    const auto* h = static_cast<const vmesh_surface_rec*>(n->item);
    if (h == nullptr || h->id <= 0 || h->hole == 0 || h->parent == nullptr) continue;
    // Each hole takes four consecutive values: u_min, v_min, u_max, v_max.
    holes->insert(holes->end(), {h->parent->u_min, h->parent->v_min, h->parent->u_max, h->parent->v_max});
  }
  r->hole_count = static_cast<int32_t>(holes->size() / 4);
  // Set only after the loop, because inserting can move the vector's storage. The caller must
  // leave the vector unchanged for as long as the record is in use.
  r->holes = holes->empty() ? nullptr : holes->data();
}
