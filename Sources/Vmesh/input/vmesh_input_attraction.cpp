// The global attraction of a surface, patch or shell (ATTRACT ALL): after the block, one set of
// all the vertices and one of all the curves that bound it or lie on it, each entity once.
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_input.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

// An entity enters its set once: its id is negated while the sets are being built.
void add(vmesh_attraction_rec* set, void* entity) {
  auto* id = static_cast<int32_t*>(entity);
  if (*id < 0) return;
  *id = -*id;
  vmesh_add_item_to_head(&set->list, entity);
}

// Every entity of a set was negated once when it entered.
void unmark(const vmesh_attraction_rec* set) {
  for (vmesh_list_rec* n = set->list; n != nullptr; n = n->next) {
    auto* id = static_cast<int32_t*>(n->item);
    *id = -*id;
  }
}

void curve_vertex_lists(vmesh_curve_rec* c, vmesh_attraction_rec* vertex_set) {
  for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down,
                               c->fixed_vertices_other})
    vmesh_collect_attraction_vertices(list, vertex_set);
}

}  // namespace

void vmesh_collect_attraction_vertices(vmesh_list_rec* vertices, vmesh_attraction_rec* vertex_set) {
  for (; vertices != nullptr; vertices = vertices->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(vertices->item);
    if (v->is_virtual == 0) add(vertex_set, v);
  }
}

void vmesh_collect_attraction_curves(vmesh_list_rec* curves, vmesh_attraction_rec* curve_set,
                                     vmesh_attraction_rec* vertex_set) {
  for (; curves != nullptr; curves = curves->next) {
    auto* c = static_cast<vmesh_curve_rec*>(curves->item);
    if (c->is_virtual != 0) continue;
    add(vertex_set, c->vertex1);
    add(vertex_set, c->vertex2);
    if (c->hidden == 0) curve_vertex_lists(c, vertex_set);
    add(curve_set, c);
  }
}

void vmesh_build_surface_global_attraction(vmesh_surface_rec* s) {
  if (s->id == 0 || s->is_virtual != 0 || s->hole != 0 || s->attraction == 0.0f) return;
  auto* vertices = new vmesh_attraction_rec;
  auto* curves = new vmesh_attraction_rec;
  vertices->factor = curves->factor = s->attraction;
  vertices->kind = 0;
  curves->kind = 1;
  for (int i = 0; i < 4; ++i) add(vertices, s->vertex[i]);
  for (int i = 0; i < 4; ++i) add(curves, s->curve[i]);
  for (int i = 0; i < 4; ++i)
    if (s->curve[i]->hidden == 0) curve_vertex_lists(s->curve[i], vertices);
  vmesh_collect_attraction_vertices(s->fixed_vertices, vertices);
  vmesh_collect_attraction_curves(s->fixed_curves, curves, vertices);
  unmark(vertices);
  unmark(curves);
  vmesh_add_item_to_head(&s->attraction_list, curves);
  vmesh_add_item_to_head(&s->attraction_list, vertices);
  s->attraction = 0.0f;
}

namespace {

// Patches and shells: the curves of both boundary lists and the fixed entities.
template <class Face>
void build_face_global_attraction(Face* f) {
  if (f->id == 0 || f->is_virtual != 0 || f->hole != 0 || f->attraction == 0.0f) return;
  auto* vertices = new vmesh_attraction_rec;
  auto* curves = new vmesh_attraction_rec;
  vertices->factor = curves->factor = f->attraction;
  vertices->kind = 0;
  curves->kind = 1;
  for (vmesh_list_rec* list : {f->curves_pos, f->curves_neg, f->fixed_curves})
    vmesh_collect_attraction_curves(list, curves, vertices);
  vmesh_collect_attraction_vertices(f->fixed_vertices, vertices);
  unmark(vertices);
  unmark(curves);
  vmesh_add_item_to_head(&f->attraction_list, curves);
  vmesh_add_item_to_head(&f->attraction_list, vertices);
  f->attraction = 0.0f;
}

}  // namespace

void vmesh_build_patch_global_attraction(vmesh_patch_rec* p) { build_face_global_attraction(p); }
void vmesh_build_shell_global_attraction(vmesh_shell_rec* h) { build_face_global_attraction(h); }
