// The entity records as the statement readers create, fix, register and discard them:
// every call into the records of the geometric model that the readers make is here.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_private.h"
#include "vmesh_input_shell.h"

namespace {

// A record that was never registered goes with its links to the entities it was built on.
void discard(int kind, void* record) {
  const vmesh_kind_ops* ops = vmesh_get_kind_ops(kind);
  // A kind without operations has no links to undo, and the record is left as it is.
  if (ops == nullptr) return;
  const int i = vmesh_registry_index(kind);
  // One list per registry kind holds the entities this record was built on. Each of them has the
  // record in its own dependents list under index i, and that entry must go before the record
  // does, or it would point at a dead record.
  vmesh_list_rec** depends_on = ops->depends_on(record);
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    for (vmesh_list_rec* n = depends_on[k]; n != nullptr; n = n->next) {
      const vmesh_kind_ops* base = vmesh_get_kind_ops(vmesh_registry_kind(k));
      if (base != nullptr && n->item != nullptr) vmesh_remove_item_list(&base->dependents(n->item)[i], record);
    }
  // Links go first, then the contents, and the memory last, since each step still needs the
  // record.
  if (ops->detach != nullptr) ops->detach(record);
  if (ops->destroy != nullptr) ops->destroy(record, nullptr);
  void* array = vmesh_model.registry.arrays[i];
  const auto* at = static_cast<const char*>(record);
  // A record inside the registry's array cannot be released on its own, so its slot is kept and
  // its id set to zero. The upper bound is exclusive; a record outside the range is released.
  if (array != nullptr && at >= static_cast<const char*>(ops->slot(array, 0)) &&
      at < static_cast<const char*>(ops->slot(array, vmesh_model.registry.max_ids[i])))
    *static_cast<int32_t*>(record) = 0;
  else
    ops->release(record);
}

char* record_string(const char* text) {
  // The copy is made with new[] to match the delete[] used on record strings. Null stays null,
  // while an empty string gives a one-byte copy.
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

void vmesh_input_depend(int dependent_kind, void* dependent, int base_kind, void* base) {
  const vmesh_kind_ops* d = vmesh_get_kind_ops(dependent_kind);
  const vmesh_kind_ops* b = vmesh_get_kind_ops(base_kind);
  // Both kinds must have operations, otherwise neither side is linked; a one-sided link could not
  // be undone by discard().
  if (d == nullptr || b == nullptr) return;
  // Each side files the other under the registry index of the other's kind, which is how discard()
  // finds the entry again.
  vmesh_input_link(&d->depends_on(dependent)[vmesh_registry_index(base_kind)], base);
  vmesh_input_link(&b->dependents(base)[vmesh_registry_index(dependent_kind)], dependent);
}

vmesh_vertex_rec* vmesh_input_create_vertex(int id) { return vmesh_create_vertex(id); }

void vmesh_input_discard_vertex(vmesh_vertex_rec* v) { discard(VMESH_VERTEX, v); }

void vmesh_input_register_vertex(vmesh_vertex_rec* v) { vmesh_register_entity(VMESH_VERTEX, v); }

void vmesh_input_store_vertex_request(vmesh_vertex_rec* v, const vmesh_vertex_request& r,
                                      vmesh_list_rec* coinciding) {
  v->fixed = r.fixed, v->hidden = r.hidden, v->property = r.property;
  v->output_nodes = r.output_nodes, v->output_elems = r.output_elems;
  v->slave = r.slave, v->master = r.master, v->noslave = r.noslave, v->nomaster = r.nomaster;
  v->factor = r.factor;
  v->effective_size = static_cast<float>(r.effective_size);
  // The record gets its own copy, so the request's string stays with the caller.
  delete[] v->node_property;
  v->node_property = record_string(r.node_property);
  // Hiding passes up to the physical parent, but a request without hidden does not make a hidden
  // parent visible.
  if (r.hidden != 0)
    if (vmesh_vertex_rec* top = vmesh_get_physical_parent_vertex(v)) top->hidden = 1;
  // A coinciding group is linked all through.
  for (vmesh_list_rec* n = coinciding; n != nullptr; n = n->next) {
    auto* w = static_cast<vmesh_vertex_rec*>(n->item);
    // If v is to coincide with A, and A already coincides with B, v is linked with B and then with
    // A, in both directions.
    for (vmesh_list_rec* m = w->coinciding; m != nullptr; m = m->next) {
      auto* x = static_cast<vmesh_vertex_rec*>(m->item);
      // v may already be in the list when two of the named vertices belong to one group, and it
      // must not coincide with itself.
      if (x == v) continue;
      vmesh_input_link(&v->coinciding, x);
      vmesh_input_link(&x->coinciding, v);
    }
    vmesh_input_link(&v->coinciding, w);
    vmesh_input_link(&w->coinciding, v);
  }
}

void vmesh_input_fix_vertex_to_vertex(vmesh_vertex_rec* v, vmesh_vertex_rec* parent) {
  v->parent = parent;
  // The parent gets v twice over, in children and through the dependency lists.
  vmesh_input_link(&parent->children, v);
  vmesh_input_depend(VMESH_VERTEX, v, VMESH_VERTEX, parent);
}

void vmesh_input_fix_vertex_to_curve(vmesh_vertex_rec* v, vmesh_curve_rec* c, double t) {
  v->curve = c;
  delete[] v->params;
  // A vertex on a curve holds one parameter, one on a surface holds two, so the old array is
  // replaced rather than overwritten.
  v->params = new double[1]{t};
  vmesh_input_link(&c->fixed_vertices, v);
  vmesh_input_depend(VMESH_VERTEX, v, VMESH_CURVE, c);
  // Passing the vertex on to related curves applies only when both vertex and curve are physical.
  if (v->is_virtual == 0 && c->is_virtual == 0) vmesh_propagate_vertex_up_down(v, c);
}

void vmesh_input_fix_vertex_to_surface(vmesh_vertex_rec* v, vmesh_surface_rec* s, double u, double w) {
  v->surface = s;
  delete[] v->params;
  v->params = new double[2]{u, w};
  vmesh_input_link(&s->fixed_vertices, v);
  vmesh_input_depend(VMESH_VERTEX, v, VMESH_SURFACE, s);
}

// Both searches are global: a point near a wiggly curve or surface finds the closest of
// its many near points, not the nearest local minimum.
void vmesh_input_project_on_surface(const vmesh_surface_rec* s, const vmesh_ctrl_point_rec* P, double* u, double* v,
                                    double* distance) {
  const double X[3] = {P->x, P->y, P->z};
  double uv[2] = {0.0, 0.0};
  // The search returns a squared distance, so 0.25 is reported as 0.5.
  const double d2 = vmesh_get_surface_point_square_distance(s, X, uv);
  *u = uv[0], *v = uv[1];
  *distance = std::sqrt(d2);
}

double vmesh_input_project_on_curve(const vmesh_curve_rec* c, const vmesh_ctrl_point_rec* P, double* distance) {
  const double X[3] = {P->x, P->y, P->z};
  double t = 0.0;
  *distance = std::sqrt(vmesh_get_curve_point_square_distance(c, X, &t));
  return t;
}

void vmesh_input_register_curve(vmesh_curve_rec* c) { vmesh_insert_curve(c); }

void vmesh_input_discard_curve(vmesh_curve_rec* c) {
  // discard() undoes the dependency lists, but these curve-to-curve lists are separate and are
  // cleared here first, while the record can still be read.
  if (c->parent_curve != nullptr && c->parent_curve->curve != nullptr)
    vmesh_remove_item_list(&c->parent_curve->curve->subcurves, c);
  for (vmesh_list_rec* n = c->duplicates; n != nullptr; n = n->next)
    vmesh_remove_item_list(&static_cast<vmesh_curve_rec*>(n->item)->duplicates, c);
  for (vmesh_list_rec* n = c->coinciding; n != nullptr; n = n->next)
    vmesh_remove_item_list(&static_cast<vmesh_curve_rec*>(n->item)->coinciding, c);
  discard(VMESH_CURVE, c);
}

vmesh_surface_rec* vmesh_input_create_surface(int id) { return vmesh_create_surface(id); }

void vmesh_input_discard_surface(vmesh_surface_rec* s) { discard(VMESH_SURFACE, s); }

void vmesh_input_register_surface(vmesh_surface_rec* s) { vmesh_insert_surface(s); }

void vmesh_input_discard_region(vmesh_region_rec* r) { discard(VMESH_REGION, r); }

void vmesh_input_discard_patch(vmesh_patch_rec* p) { discard(VMESH_PATCH, p); }

void vmesh_input_discard_interface(vmesh_interface_rec* i) { discard(VMESH_INTERFACE, i); }

void vmesh_input_discard_shell(vmesh_shell_rec* h) { discard(VMESH_SHELL, h); }

// The result is a new[] allocation that the caller or its record must free with delete[].
char* vmesh_input_record_string(const char* text) { return record_string(text); }

void vmesh_input_link(vmesh_list_rec** list, void* item) {
  // The search makes repeated calls leave a single entry, at a cost that grows with the length of
  // the list. New items go to the head.
  if (vmesh_find_item_list(*list, item) == nullptr) vmesh_add_item_to_head(list, item);
}
