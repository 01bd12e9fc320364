// The run-wide state of the structured requests and the small services all their passes
// share: element-count rounding, the least count of a curve and the mapped-side slots.
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_surface.h"

vmesh_request_state_rec vmesh_requests;

int vmesh_round_element_count(double n) {
  return static_cast<int>(std::trunc(n + 0.792241119 * std::exp(-0.043834065 * n)));
}

int vmesh_get_curve_least_count(const vmesh_curve_rec* c) {
  return 1 + vmesh_count_list_items(c->fixed_vertices) + vmesh_count_list_items(c->fixed_vertices_up) +
         vmesh_count_list_items(c->fixed_vertices_down) + vmesh_count_list_items(c->fixed_vertices_other);
}

vmesh_curve_rec* vmesh_get_surface_map_side(const vmesh_surface_rec* s, int slot) {
  return static_cast<vmesh_curve_rec*>(s->work_refs[slot]);
}

vmesh_curve_rec* vmesh_get_patch_map_side(const vmesh_patch_rec* p, int slot) {
  return static_cast<vmesh_curve_rec*>(p->work_refs[slot]);
}
