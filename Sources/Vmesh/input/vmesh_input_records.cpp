// The entity records as the statement readers create, fix, register and discard them:
// every call into the records of the geometric model that the readers make is here.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_private.h"

vmesh_vertex_rec* vmesh_input_create_vertex(int id) { return vmesh_create_vertex(id); }

void vmesh_input_discard_vertex(vmesh_vertex_rec* v) {
  if (v->fixed_curve != nullptr) {
    vmesh_remove_item_list(&v->fixed_curve->fixed_vertices, v);
    vmesh_remove_item_list(&v->fixed_curve->dependents[VMESH_VERTEX], v);
  }
  vmesh_destroy_vertex(v);
}

// Vertices are in the model's table from their creation.
void vmesh_input_register_vertex(vmesh_vertex_rec*) {}

void vmesh_input_store_vertex_request(vmesh_vertex_rec*, const vmesh_vertex_request&, vmesh_list_rec*) {
  // The vertex record keeps position, weight, size, the virtual flag and its parents;
  // the flags, property and coinciding group have no field in it yet.
}

void vmesh_input_fix_vertex_to_vertex(vmesh_vertex_rec* v, vmesh_vertex_rec* parent) { v->parent = parent; }

void vmesh_input_fix_vertex_to_curve(vmesh_vertex_rec* v, vmesh_curve_rec* c, double t) {
  v->fixed_curve = c;
  v->fix_t = t;
  vmesh_input_link(&c->fixed_vertices, v);
  vmesh_input_link(&c->dependents[VMESH_VERTEX], v);
}

double vmesh_input_project_on_curve(const vmesh_curve_rec* c, const vmesh_ctrl_point_rec* P, double* distance) {
  auto d2 = [&](double t) {
    double Q[3];
    vmesh_get_curve_point(c, t, Q);
    return (Q[0] - P->x) * (Q[0] - P->x) + (Q[1] - P->y) * (Q[1] - P->y) + (Q[2] - P->z) * (Q[2] - P->z);
  };
  // The nearest of evenly spaced samples, then a golden-section search around it.
  constexpr int kSamples = 256;
  int best = 0;
  double best_d = d2(0.0);
  for (int i = 1; i <= kSamples; ++i) {
    const double d = d2(static_cast<double>(i) / kSamples);
    if (d < best_d) best_d = d, best = i;
  }
  double a = std::max(0.0, (best - 1.0) / kSamples), b = std::min(1.0, (best + 1.0) / kSamples);
  constexpr double g = 0.6180339887498949;
  for (int k = 0; k < 80; ++k) {
    const double x1 = b - g * (b - a), x2 = a + g * (b - a);
    if (d2(x1) < d2(x2))
      b = x2;
    else
      a = x1;
  }
  double t = 0.5 * (a + b);
  if (best_d <= d2(t)) t = static_cast<double>(best) / kSamples;
  *distance = std::sqrt(d2(t));
  return t;
}

void vmesh_input_register_curve(vmesh_curve_rec* c) { vmesh_insert_curve(c); }

void vmesh_input_discard_curve(vmesh_curve_rec* c) {
  if (c->parent_curve != nullptr && c->parent_curve->curve != nullptr) {
    vmesh_curve_rec* P = c->parent_curve->curve;
    vmesh_remove_item_list(&P->subcurves, c);
    vmesh_remove_item_list(&P->dependents[VMESH_CURVE], c);
  }
  for (vmesh_list_rec* n = c->duplicates; n != nullptr; n = n->next)
    vmesh_remove_item_list(&static_cast<vmesh_curve_rec*>(n->item)->duplicates, c);
  for (vmesh_list_rec* n = c->coinciding; n != nullptr; n = n->next)
    vmesh_remove_item_list(&static_cast<vmesh_curve_rec*>(n->item)->coinciding, c);
  if (c->mirror_curve != nullptr) vmesh_remove_item_list(&c->mirror_curve->dependents[VMESH_CURVE], c);
  vmesh_destroy_curve(c);
  const bool in_array = vmesh_model.curve_array != nullptr && c >= vmesh_model.curve_array &&
                        c < vmesh_model.curve_array + vmesh_model.max_curve_id;
  if (in_array)
    c->id = 0;
  else
    delete c;
}

vmesh_surface_rec* vmesh_input_create_surface(int id, int degree_u, int degree_v, int knot_count_u,
                                              const double* knots_u, int knot_count_v, const double* knots_v,
                                              int ctrl_count_u, int ctrl_count_v,
                                              const vmesh_ctrl_point_rec* const* net) {
  const int n = ctrl_count_u * ctrl_count_v;
  std::vector<double> flat(static_cast<std::size_t>(4 * n));
  for (int i = 0; i < n; ++i) {
    flat[4 * i] = net[i]->x, flat[4 * i + 1] = net[i]->y, flat[4 * i + 2] = net[i]->z;
    flat[4 * i + 3] = net[i]->weight;
  }
  vmesh_surface_rec* s = vmesh_create_surface(id, degree_u, degree_v, knot_count_u, knots_u, knot_count_v, knots_v,
                                              ctrl_count_u, ctrl_count_v, flat.data());
  for (int i = 0; i < n; ++i) {
    s->net[i]->size = net[i]->size;
    s->net[i]->vertex = net[i]->vertex;
  }
  return s;
}

// Surfaces are in the model's table from their creation.
void vmesh_input_register_surface(vmesh_surface_rec*) {}

void vmesh_input_link(vmesh_list_rec** list, void* item) {
  if (vmesh_find_item_list(*list, item) == nullptr) vmesh_add_item_to_head(list, item);
}
