// The fix of regions squeezed to zero thickness at a vertex: where the surface, patch or
// shell just meshed covers the corner at a vertex with one triangle whose two sides lie on two
// curves shared with another boundary entity of the region, the triangle's opposite
// edge is split so that the corner node gets an inner edge. The fix only warns where it
// cannot be made and never stops the run on geometry.
#include <cstdlib>
#include <set>
#include <type_traits>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

int32_t vmesh_degenerated_edge_mark = 0;

namespace {

bool absent(const vmesh_region_rec* r) { return r == nullptr || r->hole == 1 || r->is_virtual == 1; }

int kind_offset() { return vmesh_current.type == VMESH_PATCH ? 1 : vmesh_current.type == VMESH_SHELL ? 2 : 0; }

bool of_entity(const vmesh_edge_rec* e) { return e->type == vmesh_current.type && e->entity == vmesh_current.entity; }

bool curve_edge(const vmesh_edge_rec* e) { return e != nullptr && e->type == VMESH_CURVE; }

template <class T>
bool live_of_entity(const T* elem) {
  return elem->id != 0 && elem->entity == vmesh_current.entity;
}

// Patches and shells share the member names this fix reads; f gets the typed record.
template <class F>
auto with_entity(int type, void* e, F f) {
  if (type == VMESH_SURFACE) return f(static_cast<vmesh_surface_rec*>(e));
  if (type == VMESH_PATCH) return f(static_cast<vmesh_patch_rec*>(e));
  return f(static_cast<vmesh_shell_rec*>(e));
}

// The boundary curves of a patch or shell (both lists), or the sides of a surface.
template <class E>
std::vector<vmesh_curve_rec*> boundary_curves(E* e) {
  std::vector<vmesh_curve_rec*> out;
  if constexpr (std::is_same_v<E, vmesh_surface_rec>) {
    for (vmesh_curve_rec* c : e->curve)
      if (c != nullptr) out.push_back(c);
  } else {
    for (vmesh_list_rec* list : {e->curves_pos, e->curves_neg})
      for (vmesh_list_rec* l = list; l != nullptr; l = l->next) out.push_back(static_cast<vmesh_curve_rec*>(l->item));
  }
  return out;
}

std::vector<vmesh_curve_rec*> curves_of(int type, void* e) {
  return with_entity(type, e, [](auto* x) { return boundary_curves(x); });
}

// The two regions of a surface, patch or shell.
void regions_of(int type, void* entity, vmesh_region_rec** r1, vmesh_region_rec** r2) {
  with_entity(type, entity, [&](auto* x) { *r1 = x->outer_region, *r2 = x->inner_region; });
}

constexpr int kKinds[3] = {VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL};

vmesh_list_rec* bounded_by(const vmesh_curve_rec* c, int type) {
  return type == VMESH_SURFACE ? c->bounded_surfaces : type == VMESH_PATCH ? c->bounded_patches : c->bounded_shells;
}

bool bounds(void* entity, int type, const vmesh_region_rec* r) {
  if (entity == nullptr) return false;
  vmesh_region_rec *a, *b;
  regions_of(type, entity, &a, &b);
  return a == r || b == r;
}

// V is an end vertex of a boundary curve of P (through the physical parents).
bool ends_at(vmesh_curve_rec* c, vmesh_vertex_rec* V) {
  return vmesh_get_physical_parent_vertex(c->vertex1) == V || vmesh_get_physical_parent_vertex(c->vertex2) == V;
}

bool curves_end_at(int type, void* P, vmesh_vertex_rec* V) {
  for (vmesh_curve_rec* c : curves_of(type, P))
    if (ends_at(c, V)) return true;
  return false;
}

// A curve of P ending at V is a piece of another curve that no boundary curve of E with
// the same physical parent overlaps.
bool piece_without_overlap(int type, void* P, vmesh_vertex_rec* V) {
  const std::vector<vmesh_curve_rec*> theirs = curves_of(type, P);
  const std::vector<vmesh_curve_rec*> mine = curves_of(vmesh_current.type, vmesh_current.entity);
  for (vmesh_curve_rec* c : theirs) {
    if (!ends_at(c, V)) continue;
    vmesh_curve_rec* parent = vmesh_get_physical_parent_curve(c);
    if (parent == c) continue;
    bool overlapped = false;
    for (vmesh_curve_rec* m : mine)
      if (vmesh_get_physical_parent_curve(m) == parent && vmesh_check_subcurve_overlap(c, m) == 1) overlapped = true;
    if (!overlapped) return true;
  }
  return false;
}

vmesh_list_rec* coincidence_list(int type) {
  return with_entity(vmesh_current.type, vmesh_current.entity, [type](auto* x) {
    return type == VMESH_SURFACE ? x->coincide_surfaces : type == VMESH_PATCH ? x->coincide_patches : x->coincide_shells;
  });
}

// P makes the region degenerated at V unless one of the exemptions holds.
bool degenerates(int type, void* P, vmesh_vertex_rec* V, vmesh_region_rec* R1, vmesh_region_rec* R2) {
  if (!curves_end_at(type, P, V)) return false;
  vmesh_region_rec *p1, *p2;
  regions_of(type, P, &p1, &p2);
  const bool same_pair = (p1 == R1 && p2 == R2) || (p1 == R2 && p2 == R1);
  if (vmesh_find_item_list(coincidence_list(type), P) != nullptr && same_pair && p1 != p2 &&
      (absent(R1) || absent(R2)))
    return false;
  return !piece_without_overlap(type, P, V);
}

int32_t& id_of(int type, void* e) {
  return *with_entity(type, e, [](auto* x) { return &x->id; });
}

void mark_bounded(vmesh_curve_rec* c, bool on) {
  for (int type : kKinds)
    for (vmesh_list_rec* l = bounded_by(c, type); l != nullptr; l = l->next) {
      if (l->item == vmesh_current.entity) continue;
      int32_t& id = id_of(type, l->item);
      id = on ? -std::abs(id) : std::abs(id);
    }
}

bool mirrors(int type, void* P) {
  if (vmesh_current.type != VMESH_SURFACE || type != VMESH_SURFACE) return false;
  auto* E = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  auto* S = static_cast<vmesh_surface_rec*>(P);
  return E->mirror_surface == S || S->mirror_surface == E;
}

// The first entity bounded by both curves whose regions include R1 or R2 and that
// makes the region degenerated at V; the region concerned in *region.
bool find_degenerating_neighbour(vmesh_curve_rec* C1, vmesh_curve_rec* C2, vmesh_vertex_rec* V, vmesh_region_rec* R1,
                                 vmesh_region_rec* R2, vmesh_region_rec** region) {
  mark_bounded(C1, true);
  bool found = false;
  for (int type : kKinds) {
    for (vmesh_list_rec* l = bounded_by(C2, type); l != nullptr && !found; l = l->next) {
      void* P = l->item;
      int32_t& id = id_of(type, P);
      if (P == vmesh_current.entity || id >= 0 || mirrors(type, P)) continue;
      id = -id;
      vmesh_region_rec *p1, *p2;
      regions_of(type, P, &p1, &p2);
      vmesh_region_rec* shared = (p1 != nullptr && (p1 == R1 || p1 == R2)) ? p1
                                 : (p2 != nullptr && (p2 == R1 || p2 == R2)) ? p2
                                                                               : nullptr;
      if (shared == nullptr) continue;
      if (degenerates(type, P, V, R1, R2)) found = true, *region = shared;
    }
    if (found) break;
  }
  mark_bounded(C1, false);
  return found;
}

vmesh_node_rec* other_end(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  return e->node[0] == n ? e->node[1] : e->node[0];
}

// Marked edges count as fixed curve edges for the meshing of the entity.
void mark_edge(vmesh_edge_rec* e) {
  if (e == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_fix_degenerated_region", nullptr);
  e->type = VMESH_CURVE;
  vmesh_set_edge_midnode(e, reinterpret_cast<vmesh_node_rec*>(e));
  vmesh_degenerated_edge_mark = 1;
}

// Warnings come in triples by entity kind.
void warn(int base, const char* format, int a, int b, int c, int d = 0) {
  VMESH_WARNING(base + kind_offset(), format, a, b, c, d);
  ++vmesh_run.warning_count;
}

// The next curve edge of E at node n along curve c, other than the excluded ones.
vmesh_edge_rec* next_curve_edge(vmesh_node_rec* n, const vmesh_curve_rec* c, const vmesh_edge_rec* not1,
                                const vmesh_edge_rec* not2, const vmesh_edge_rec* not3) {
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e == not1 || e == not2 || e == not3 || e->id == 0) continue;
    if (e->type == VMESH_CURVE && e->entity == c) return e;
  }
  return nullptr;
}

bool edge_of_entity_mesh(const vmesh_edge_rec* e) {
  for (vmesh_face_rec* f : vmesh_edge_faces(e))
    if (live_of_entity(f)) return true;
  for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next)
    if (live_of_entity(static_cast<vmesh_quad_rec*>(l->item))) return true;
  return false;
}

// The edge's side pair names its quad first.
bool quad_first(const vmesh_edge_rec* e) {
  if (vmesh_edge_sides(e) == nullptr || vmesh_edge_sides(e)->elem[0] == nullptr) return false;
  return vmesh_find_item_list(vmesh_edge_quads(e), vmesh_edge_sides(e)->elem[0]) != nullptr;
}

// Splits the edge through its mid node by the elements on its two sides.
int split_edge(vmesh_edge_rec* e) {
  int faces = 0, quads = 0;
  for (vmesh_face_rec* f : vmesh_edge_faces(e))
    faces += live_of_entity(f);
  for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next)
    quads += live_of_entity(static_cast<vmesh_quad_rec*>(l->item));
  if (faces == 2) return vmesh_split_edge_faces(e);
  if (faces == 1 && quads == 1) return quad_first(e) ? vmesh_split_edge_quad_face(e) : vmesh_split_edge_face_quad(e);
  return 0;
}

// The live triangle of E on the edge other than the given one.
vmesh_face_rec* face_beyond(const vmesh_edge_rec* e, const vmesh_face_rec* not_this) {
  for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
    if (f != not_this && live_of_entity(f)) return f;
  }
  return nullptr;
}

vmesh_node_rec* apex(const vmesh_face_rec* f, const vmesh_edge_rec* e) {
  for (vmesh_node_rec* n : f->node)
    if (n != e->node[0] && n != e->node[1]) return n;
  return nullptr;
}

// Turns the edge between its two triangles of E onto their apexes.
void flip(vmesh_edge_rec* e) {
  vmesh_face_rec* A = face_beyond(e, nullptr);
  vmesh_face_rec* B = A != nullptr ? face_beyond(e, A) : nullptr;
  if (B == nullptr) return;
  vmesh_swap_face_edge(A, B, e, apex(A, e), e->node[0], e->node[1], apex(B, e));
}

}  // namespace

vmesh_face_rec* vmesh_find_corner_element(vmesh_node_rec* N, int mode, vmesh_edge_rec** corner_edge) {
  *corner_edge = nullptr;
  int inner = 0;
  vmesh_edge_rec* last = nullptr;
  for (vmesh_record_list_rec* l = N->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e->id != 0 && of_entity(e)) ++inner, last = e;
  }
  if (inner > 1) return nullptr;
  if (inner == 1 && mode == 1) {
    *corner_edge = last;
    return nullptr;
  }
  std::set<vmesh_face_rec*> found;
  for (vmesh_record_list_rec* l = N->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e->id == 0 || !curve_edge(e)) continue;
    for (vmesh_record_list_rec* q = vmesh_edge_quads(e); q != nullptr; q = q->next)
      if (live_of_entity(static_cast<vmesh_quad_rec*>(q->item))) return nullptr;
    for (vmesh_face_rec* f : vmesh_edge_faces(e))
      if (live_of_entity(f)) found.insert(f);
  }
  return found.size() == 1 ? *found.begin() : nullptr;
}

vmesh_edge_rec* vmesh_find_next_corner_edge(vmesh_edge_rec* opposite, vmesh_node_rec** b, vmesh_node_rec** a,
                                            vmesh_edge_rec** curve_edge_b, vmesh_edge_rec** curve_edge_a) {
  auto* C1 = static_cast<vmesh_curve_rec*>((*curve_edge_b)->entity);
  auto* C2 = static_cast<vmesh_curve_rec*>((*curve_edge_a)->entity);
  vmesh_edge_rec* eb = next_curve_edge(*b, C1, *curve_edge_b, *curve_edge_a, opposite);
  vmesh_edge_rec* ea = next_curve_edge(*a, C2, *curve_edge_b, *curve_edge_a, opposite);
  if (eb == nullptr || ea == nullptr) return nullptr;
  vmesh_node_rec *b2 = other_end(eb, *b), *a2 = other_end(ea, *a);
  if (b2 == a2) return nullptr;
  vmesh_edge_rec* next = vmesh_find_edge(b2, a2);
  if (next == nullptr || !edge_of_entity_mesh(next)) return nullptr;
  *b = b2, *a = a2, *curve_edge_b = eb, *curve_edge_a = ea;
  return next;
}

void vmesh_fix_degenerated_region(vmesh_vertex_rec* V, vmesh_region_rec* R1, vmesh_region_rec* R2, int mode) {
  vmesh_node_rec* N = V->node;
  if (N == nullptr) return;
  if (absent(R1) != absent(R2)) {
    vmesh_region_rec* R = absent(R1) ? R2 : R1;
    if (V->region == R || bounds(V->surface, VMESH_SURFACE, R)) return;
    for (vmesh_list_rec* l = V->fixed_patches; l != nullptr; l = l->next)
      if (bounds(l->item, VMESH_PATCH, R)) return;
    for (vmesh_list_rec* l = V->fixed_shells; l != nullptr; l = l->next)
      if (bounds(l->item, VMESH_SHELL, R)) return;
  }
  vmesh_edge_rec* corner = nullptr;
  vmesh_face_rec* T = vmesh_find_corner_element(N, mode, &corner);
  vmesh_edge_rec *q = nullptr, *r = nullptr, *u = nullptr;
  vmesh_node_rec *a = nullptr, *b = nullptr;
  if (T != nullptr) {
    int i = 0;
    while (T->node[i] != N) ++i;
    a = T->node[(i + 1) % 3], b = T->node[(i + 2) % 3];
    q = vmesh_find_edge(N, b), r = vmesh_find_edge(N, a), u = vmesh_find_edge(b, a);
  } else if (corner != nullptr) {
    // The two boundary neighbours of N: its curve edges.
    for (vmesh_record_list_rec* l = N->edges; l != nullptr; l = l->next) {
      auto* e = static_cast<vmesh_edge_rec*>(l->item);
      if (e->id == 0 || !curve_edge(e) || e == corner) continue;
      (q == nullptr ? q : r) = e;
    }
  }
  if (!curve_edge(q) || !curve_edge(r) || q == r) return;
  auto* C1 = static_cast<vmesh_curve_rec*>(q->entity);
  auto* C2 = static_cast<vmesh_curve_rec*>(r->entity);
  vmesh_region_rec* region = nullptr;
  if (!find_degenerating_neighbour(C1, C2, V, R1, R2, &region)) return;
  if (T == nullptr) {
    mark_edge(corner);
    return;
  }
  const int E = vmesh_current.id, Rid = region->id, Vid = V->id;
  if (curve_edge(u)) {
    warn(8232, "%d %d %d %d", E, Rid, Vid, static_cast<vmesh_curve_rec*>(u->entity)->id);
    return;
  }
  // A corner one layer deeper (the next edge joins the curves again) is split first, and
  // the diagonal behind u turned onto its mid node, so that u's split reaches inside.
  vmesh_node_rec *nb = b, *na = a;
  vmesh_edge_rec *eq = q, *er = r;
  vmesh_edge_rec* next = vmesh_find_next_corner_edge(u, &nb, &na, &eq, &er);
  vmesh_edge_rec* d = nullptr;
  if (next != nullptr) {
    if (curve_edge(next)) {
      warn(8232, "%d %d %d %d", E, Rid, Vid, static_cast<vmesh_curve_rec*>(next->entity)->id);
      return;
    }
    if (vmesh_face_rec* behind = face_beyond(u, T)) {
      for (int k = 0; k < 3 && d == nullptr; ++k) {
        vmesh_edge_rec* e = vmesh_find_edge(behind->node[k], behind->node[(k + 1) % 3]);
        if (e != u && e != q && e != r) d = e;
      }
    }
    if (curve_edge(d)) {
      warn(8232, "%d %d %d %d", E, Rid, Vid, static_cast<vmesh_curve_rec*>(d->entity)->id);
      return;
    }
    if (vmesh_find_next_corner_edge(next, &nb, &na, &eq, &er) != nullptr) {
      warn(8235, "%d %d %d", E, Rid, Vid);
      return;
    }
    if (split_edge(next) == 0) {
      warn(8238, "%d %d %d %d", T->id, E, Rid, Vid);
      return;
    }
    if (d != nullptr) flip(d);
  }
  const int face_id = T->id;
  if (split_edge(u) == 0) {
    warn(8238, "%d %d %d %d", face_id, E, Rid, Vid);
    return;
  }
  if (mode == 1) {
    auto* M = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, -1));
    mark_edge(u);
    mark_edge(vmesh_find_edge(N, M));
    if (vmesh_edge_rec* e = vmesh_find_edge(a, M)) mark_edge(e);
    if (vmesh_edge_rec* e = vmesh_find_edge(b, M)) mark_edge(e);
  }
}

void vmesh_fix_degenerated_surface_regions(int mode) {
  vmesh_region_rec *R1, *R2;
  regions_of(VMESH_SURFACE, vmesh_current.entity, &R1, &R2);
  if (absent(R1) && absent(R2)) return;
  vmesh_degenerated_edge_mark = 0;
  for (vmesh_vertex_rec* v : static_cast<vmesh_surface_rec*>(vmesh_current.entity)->vertex)
    if (v != nullptr) vmesh_fix_degenerated_region(vmesh_get_top_physical_vertex(v), R1, R2, mode);
}

namespace {

// Patches and shells: every vertex of the entity's vertex list.
void fix_vertex_list_regions(int type, vmesh_list_rec* vertices, int mode) {
  vmesh_region_rec *R1, *R2;
  regions_of(type, vmesh_current.entity, &R1, &R2);
  if (absent(R1) && absent(R2)) return;
  vmesh_degenerated_edge_mark = 0;
  for (vmesh_list_rec* l = vertices; l != nullptr; l = l->next)
    vmesh_fix_degenerated_region(vmesh_get_top_physical_vertex(static_cast<vmesh_vertex_rec*>(l->item)), R1, R2, mode);
}

}  // namespace

void vmesh_fix_degenerated_patch_regions(int mode) {
  fix_vertex_list_regions(VMESH_PATCH, static_cast<vmesh_patch_rec*>(vmesh_current.entity)->vertices, mode);
}

void vmesh_fix_degenerated_shell_regions(int mode) {
  fix_vertex_list_regions(VMESH_SHELL, static_cast<vmesh_shell_rec*>(vmesh_current.entity)->vertices, mode);
}
