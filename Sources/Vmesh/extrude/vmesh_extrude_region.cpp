// The region driver of the extrusion: the columns above the base nodes are taken from
// what the region's boundary already carries (region curves at vertices, the structured
// grids of the side entities and inner walls), the other columns (over base interior
// nodes, and fixed vertices and curves that carry none) are placed by the mappings, and
// each base triangle (quadrilateral) gets a column of L wedges (hexahedra) on them,
// linked to its neighbours when element sides are output and sharing one temporary
// centre node per inner face with bubble elements.
#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_extrude.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

using column_rec = std::vector<vmesh_node_rec*>;  // layers 0 .. L

// A base or top: a surface, patch or shell, its boundary curves and vertices, and its
// listings.
struct face_rec {
  void* entity = nullptr;
  int kind = VMESH_SURFACE;
  std::vector<vmesh_curve_rec*> curves;
  std::vector<vmesh_vertex_rec*> vertices;
  std::vector<vmesh_curve_rec*> fixed_curves;
  std::vector<vmesh_vertex_rec*> fixed_vertices;
  vmesh_pool_rec *nodes = nullptr, *edges = nullptr, *faces = nullptr, *quads = nullptr;
};

// A lateral face of an element that no side entity holds, waiting for the element on
// its other side: the element, its type code and the side index of the face.
struct open_face_rec {
  void* elem = nullptr;
  int type = 0;
  int side = 0;
};

struct node_pair_hash {
  size_t operator()(const std::pair<vmesh_node_rec*, vmesh_node_rec*>& p) const {
    return std::hash<vmesh_node_rec*>()(p.first) * 31 + std::hash<vmesh_node_rec*>()(p.second);
  }
};

struct run_rec {
  vmesh_region_rec* region = nullptr;
  face_rec base, top;
  std::unordered_map<vmesh_node_rec*, column_rec> columns;
  // The top's node for each node of the base's fixed curves and vertices.
  std::unordered_map<vmesh_node_rec*, vmesh_node_rec*> top_of;
  bool side_lists = false;  // element sides linked to their neighbours
  bool centres = false;     // one temporary centre node per face between two elements
  // Keyed by the face's two lower corner nodes (in address order).
  std::unordered_map<std::pair<vmesh_node_rec*, vmesh_node_rec*>, open_face_rec, node_pair_hash> open_faces;
};

[[noreturn]] void unexpected() { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_region_extrude", nullptr); }

int live_count(const vmesh_pool_rec* listing) {
  int n = 0;
  for (int i = 1; listing != nullptr && i <= listing->count; ++i)
    if (static_cast<const int32_t*>(vmesh_get_pool_pointer_at(listing, i))[0] != 0) ++n;
  return n;
}

vmesh_node_rec* other_end(const vmesh_edge_rec* e, const vmesh_node_rec* n) { return e->node[0] == n ? e->node[1] : e->node[0]; }

// A curve of the base's boundary or fixed to it.
bool on_base(const run_rec& s, const void* curve) {
  const auto& b = s.base.curves;
  const auto& f = s.base.fixed_curves;
  return std::find(b.begin(), b.end(), curve) != b.end() || std::find(f.begin(), f.end(), curve) != f.end();
}

bool shares_quad(const vmesh_edge_rec* incoming, const vmesh_edge_rec* candidate, const vmesh_node_rec* at) {
  const vmesh_node_rec* far = other_end(candidate, at);
  for (vmesh_record_list_rec* l = vmesh_edge_quads(incoming); l != nullptr; l = l->next) {
    auto* q = static_cast<vmesh_quad_rec*>(l->item);
    for (vmesh_node_rec* n : q->node)
      if (n == far) return true;
  }
  return false;
}

// The edge leaving a base boundary node upwards: along a region curve at a vertex, into
// the grid of a side entity or an inner wall elsewhere; null when the region's boundary
// holds no column there (the extrusion builds it).
vmesh_edge_rec* find_first_edge(const run_rec& s, vmesh_node_rec* n) {
  vmesh_edge_rec* grid = nullptr;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e->id == 0) continue;
    if (n->type == VMESH_VERTEX && e->type == VMESH_CURVE && !on_base(s, e->entity)) return e;
    if (grid == nullptr && e->type != VMESH_CURVE && e->entity != s.base.entity && vmesh_edge_quads(e) != nullptr)
      grid = e;
  }
  return grid;
}

vmesh_edge_rec* first_edge(const run_rec& s, vmesh_node_rec* n) {
  if (vmesh_edge_rec* e = find_first_edge(s, n)) return e;
  unexpected();
}

// The edge continuing e straight on at n: the next edge of the same curve, or in a grid
// the edge that shares no quadrilateral with e.
vmesh_edge_rec* next_edge(const vmesh_edge_rec* e, vmesh_node_rec* n) {
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_edge_rec*>(l->item);
    if (c == e || c->id == 0) continue;
    if (e->type == VMESH_CURVE ? c->entity == e->entity : c->type == e->type && c->entity == e->entity &&
                                                              !shares_quad(e, c, n))
      return c;
  }
  return nullptr;
}

column_rec boundary_column(const run_rec& s, vmesh_node_rec* base_node) {
  const int L = vmesh_extrude.layers;
  column_rec col{base_node};
  vmesh_edge_rec* e = first_edge(s, base_node);
  vmesh_node_rec* n = base_node;
  for (int k = 1; k <= L; ++k) {
    if (e == nullptr) unexpected();
    n = other_end(e, n);
    col.push_back(n);
    if (k < L) e = next_edge(e, n);
  }
  return col;
}

column_rec generated_column(vmesh_node_rec* base_node, vmesh_node_rec* top_node, int interior) {
  const int first = vmesh_extrude.nodes->count;
  vmesh_generate_extrude_edges_node(base_node, top_node, interior);
  column_rec col{base_node};
  for (int i = first + 1; i <= vmesh_extrude.nodes->count; ++i)
    col.push_back(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_extrude.nodes, i)));
  col.push_back(top_node);
  return col;
}

bool interior_node(const run_rec& s, const vmesh_node_rec* n) { return n->type == s.base.kind && n->entity == s.base.entity; }

const column_rec& boundary_column_of(run_rec& s, vmesh_node_rec* base_node) {
  auto it = s.columns.find(base_node);
  if (it == s.columns.end()) it = s.columns.emplace(base_node, boundary_column(s, base_node)).first;
  return it->second;
}

// The column the extrusion built above n, walked up its column edges (each column
// node's first one of them leads up); empty when none was built there.
column_rec built_column(const run_rec& s, vmesh_node_rec* n) {
  column_rec col{n};
  for (int k = 1; k <= vmesh_extrude.layers; ++k) {
    vmesh_node_rec* up = nullptr;
    for (vmesh_record_list_rec* l = n->edges; l != nullptr && up == nullptr; l = l->next) {
      auto* e = static_cast<vmesh_edge_rec*>(l->item);
      if (e->id != 0 && e->type == VMESH_REGION && e->entity == s.region && e->mark == VMESH_EXTRUDE_COLUMN_EDGE &&
          e->node[0] == n)
        up = e->node[1];
    }
    if (up == nullptr) return {};
    col.push_back(n = up);
  }
  return col;
}

const column_rec& column_of(run_rec& s, vmesh_node_rec* base_node, vmesh_node_rec* top_node) {
  auto it = s.columns.find(base_node);
  if (it == s.columns.end())
    if (column_rec built = built_column(s, base_node); !built.empty()) it = s.columns.emplace(base_node, built).first;
  if (it == s.columns.end()) {
    const bool interior = interior_node(s, base_node);
    if (!interior && find_first_edge(s, base_node) != nullptr) {
      const column_rec& c = boundary_column_of(s, base_node);
      if (c.back() != top_node) unexpected();
      return c;
    }
    it = s.columns.emplace(base_node, generated_column(base_node, top_node, interior ? 1 : 0)).first;
  }
  if (it->second.back() != top_node) unexpected();
  return it->second;
}

void set_link(vmesh_elem_link_rec* l, int type, void* elem) {
  if (l == nullptr) return;
  l->type = type, l->elem = elem;
}

void set_link(vmesh_elem_slot& l, int type, void* elem) {
  if (l.made()) l.set(type, elem);
}

bool linked(const vmesh_elem_slot& l) { return l.elem() != nullptr; }

// The side grid quadrilateral on the lateral face a-b of one layer gets the element;
// false when no side entity stands there.
bool link_side_quad(const run_rec& s, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d,
                    int type, void* elem) {
  vmesh_edge_rec* e = vmesh_find_edge(a, b);
  if (e == nullptr) return false;
  bool found = false;
  for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next) {
    auto* q = static_cast<vmesh_quad_rec*>(l->item);
    if (q->entity == s.base.entity || q->entity == s.top.entity || q->id == 0) continue;
    int hits = 0;
    for (vmesh_node_rec* n : q->node) hits += (n == c || n == d) ? 1 : 0;
    if (hits != 2) continue;
    const vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(q->entity);
    int side = m->first_region == s.region ? 0 : 1;
    if (m->first_region == s.region && m->second_region == s.region) {
      // An inner wall: link 1 - (base side) when the quadrilateral runs along the lower
      // edge in the base element's sense, else the base side. The element runs a-b in
      // the base element's sense unless the region is on the base's second side, so
      // this is link 1 exactly when the quadrilateral runs from a to b.
      bool a_to_b = false;
      for (int k = 0; k < 4; ++k) a_to_b = a_to_b || (q->node[k] == a && q->node[(k + 1) % 4] == b);
      side = a_to_b ? 1 : 0;
    }
    set_link(q->elem[side], type, elem);
    found = true;
  }
  return found;
}

vmesh_elem_link_rec* new_side_link() {
  auto* l = static_cast<vmesh_elem_link_rec*>(vmesh_get_pool_item(vmesh_mesh.quad_link_pool));
  l->type = VMESH_ELEM_NONE, l->elem = nullptr;
  return l;
}

// Every side of a new element starts unlinked.
template <class Elem>
void init_side_lists(Elem* e) {
  for (vmesh_elem_link_rec*& l : e->side) l = new_side_link();
}

vmesh_elem_link_rec** sides_of(void* elem, int type) {
  return type == VMESH_ELEM_WEDGE ? static_cast<vmesh_wedge_rec*>(elem)->side : static_cast<vmesh_hexa_rec*>(elem)->side;
}

// The temporary face or quad between two elements of the region, its nodes in the order
// given, gets its centre node (upper or newer element on link 1, the other on link 0).
void centre_node(const run_rec& s, vmesh_node_rec* const* nodes, int count, void* upper, int upper_type, void* lower,
                 int lower_type) {
  if (count == 3) {
    vmesh_face_rec f{};
    f.id = -1, f.type = VMESH_REGION, f.entity = s.region;
    for (int i = 0; i < 3; ++i) f.node[i] = nodes[i];
    f.elem[0].set(lower_type, lower), f.elem[1].set(upper_type, upper);
    vmesh_generate_region_face_midnode(&f);
  } else {
    vmesh_quad_rec q{};
    q.id = -1, q.type = VMESH_REGION, q.entity = s.region;
    for (int i = 0; i < 4; ++i) q.node[i] = nodes[i];
    q.elem[0].set(lower_type, lower), q.elem[1].set(upper_type, upper);
    vmesh_generate_region_tmp_quad_midnode(&q);
  }
}

// Element e of layer k over element below: side 0 against the lower element's side 1,
// and the face between them with its centre node (its nodes the bottom ones reversed).
template <int C, class Elem>
void join_layers(const run_rec& s, Elem* e, Elem* below, int type) {
  if (s.side_lists) {
    set_link(e->side[0], type, below);
    set_link(below->side[1], type, e);
  }
  if (s.centres) {
    vmesh_node_rec* face[C];
    for (int i = 0; i < C; ++i) face[i] = e->node[C - 1 - i];
    centre_node(s, face, C, e, type, below, type);
  }
}

// The lateral face from corner i to corner j of a new element that stands on no side
// entity: the first element there waits for its neighbour, the second joins it.
template <int C>
void join_lateral(run_rec& s, void* e, int type, vmesh_node_rec* const* nodes, int i, int j) {
  const int side = C == 3 ? 2 + (i + 2) % 3 : 2 + i;
  auto key = nodes[i] < nodes[j] ? std::pair{nodes[i], nodes[j]} : std::pair{nodes[j], nodes[i]};
  auto it = s.open_faces.find(key);
  if (it == s.open_faces.end()) {
    s.open_faces.emplace(key, open_face_rec{e, type, side});
    return;
  }
  const open_face_rec other = it->second;
  s.open_faces.erase(it);
  if (s.side_lists) {
    set_link(sides_of(e, type)[side], other.type, other.elem);
    set_link(sides_of(other.elem, other.type)[other.side], type, e);
  }
  if (s.centres) {
    vmesh_node_rec* const face[4] = {nodes[i], nodes[j], nodes[C + j], nodes[C + i]};
    centre_node(s, face, 4, e, type, other.elem, other.type);
  }
}

bool has_diagonal(const vmesh_node_rec* a, const vmesh_node_rec* b) {
  for (const vmesh_list_rec* l = a->diagonals; l != nullptr; l = l->next)
    if (l->item == b) return true;
  return false;
}

// A lateral face between two columns is no quadrilateral record, so with renumbering its
// two diagonals join the node graph here, once, when the first column meets the face.
void add_face_diagonals(vmesh_node_rec* lower_i, vmesh_node_rec* lower_j, vmesh_node_rec* upper_i,
                        vmesh_node_rec* upper_j) {
  if (vmesh_mesh.renumbering_type == 0 || has_diagonal(lower_i, upper_j)) return;
  vmesh_add_item_to_head(&lower_i->diagonals, upper_j);
  vmesh_add_item_to_head(&upper_j->diagonals, lower_i);
  vmesh_add_item_to_head(&upper_i->diagonals, lower_j);
  vmesh_add_item_to_head(&lower_j->diagonals, upper_i);
}

// One column of L elements over a base element of C corners.
template <int C, class Base, class Elem>
void column(run_rec& s, Base* base, Base* top, int type, Elem* (*create)(vmesh_node_rec* const*, int, void*, vmesh_pool_rec*),
            vmesh_pool_rec* listing) {
  int order[C];
  for (int i = 0; i < C; ++i) order[i] = i;
  if (vmesh_extrude.base_side != 0) {
    std::swap(order[0], order[1]);
    if constexpr (C == 4) std::swap(order[2], order[3]);
  }
  const column_rec* cols[C];
  for (int i = 0; i < C; ++i) cols[i] = &column_of(s, base->node[order[i]], top->node[order[i]]);
  const int L = vmesh_extrude.layers;
  Elem* below = nullptr;
  for (int k = 1; k <= L; ++k) {
    vmesh_node_rec* nodes[2 * C];
    for (int i = 0; i < C; ++i) nodes[i] = (*cols[i])[k - 1], nodes[C + i] = (*cols[i])[k];
    Elem* e = create(nodes, VMESH_REGION, s.region, listing);
    if (s.side_lists) init_side_lists(e);
    if (below != nullptr) join_layers<C>(s, e, below, type);
    if (k == 1) set_link(base->elem[vmesh_extrude.base_side], type, e);
    if (k == L) set_link(top->elem[vmesh_extrude.top_side], type, e);
    for (int i = 0; i < C; ++i) {
      const int j = (i + 1) % C;
      if (link_side_quad(s, nodes[i], nodes[j], nodes[C + i], nodes[C + j], type, e)) continue;
      if (s.side_lists || s.centres) join_lateral<C>(s, e, type, nodes, i, j);
      add_face_diagonals(nodes[i], nodes[j], nodes[C + i], nodes[C + j]);
      if (k < L && vmesh_find_edge(nodes[C + i], nodes[C + j]) == nullptr)
        vmesh_create_extrude_layer_edge(nodes[C + i], nodes[C + j]);
    }
    below = e;
  }
}

vmesh_wedge_rec* make_wedge(vmesh_node_rec* const* n, int type, void* entity, vmesh_pool_rec* list) {
  return vmesh_create_wedge(n, type, entity, list);
}
vmesh_hexa_rec* make_hexa(vmesh_node_rec* const* n, int type, void* entity, vmesh_pool_rec* list) {
  return vmesh_create_hexa(n, type, entity, list);
}

// Base and top listings walked in step, ids 0 skipped on both.
template <class Fn>
void in_step(vmesh_pool_rec* base, vmesh_pool_rec* top, Fn fn) {
  if (base == nullptr || top == nullptr) return;
  int t = 0;
  for (int b = 1; b <= base->count; ++b) {
    void* p = vmesh_get_pool_pointer_at(base, b);
    if (static_cast<int32_t*>(p)[0] == 0) continue;
    void* q = nullptr;
    while (q == nullptr && t < top->count)
      if (void* r = vmesh_get_pool_pointer_at(top, ++t); static_cast<int32_t*>(r)[0] != 0) q = r;
    if (q == nullptr) unexpected();
    fn(p, q);
  }
}

// ---- the mappings ----

vmesh_node_rec* top_node_of(const run_rec& s, vmesh_node_rec* b) {
  auto it = s.top_of.find(b);
  if (it == s.top_of.end()) unexpected();
  return it->second;
}

// A boundary node's parameters on a base or top as their parameterisation left them.
void boundary_parameters(const face_rec&, const vmesh_node_rec* n, double uv[2]) {
  if (n->position == nullptr) unexpected();
  uv[0] = n->position->u, uv[1] = n->position->v;
}

// Every constraint node once: the columns over the base's boundary nodes (w = k / L from
// the base), then the interior nodes of base (w 0) and top (w 1); fn gets the node, the
// base node's and the top node's parameters, w and whether it is a base boundary node.
template <class Fn>
void each_constraint(run_rec& s, Fn fn) {
  const int L = vmesh_extrude.layers;
  std::unordered_map<vmesh_node_rec*, int> seen;
  // A base node whose column the boundary holds gives all of it; one whose column the
  // extrusion builds gives itself and its top node.
  auto visit = [&](vmesh_node_rec* b, vmesh_node_rec* top) {
    if (!seen.emplace(b, 0).second) return;
    double uv[2], tuv[2];
    boundary_parameters(s.base, b, uv);
    if (top == nullptr || find_first_edge(s, b) != nullptr) {
      const column_rec& col = boundary_column_of(s, b);
      boundary_parameters(s.top, col[L], tuv);
      for (int k = 0; k <= L; ++k) fn(col[k], uv, tuv, static_cast<double>(k) / L, k == 0);
      return;
    }
    boundary_parameters(s.top, top, tuv);
    fn(b, uv, tuv, 0.0, true);
    fn(top, uv, tuv, 1.0, false);
  };
  auto curve_nodes = [&](vmesh_curve_rec* c, bool fixed) {
    if (c == nullptr || c->collapsed != 0 || c->is_virtual != 0) return;
    vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(c);
    for (int i = 1; i <= edges->count; ++i) {
      auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, i));
      if (e->id == 0) continue;
      for (vmesh_node_rec* b : e->node) visit(b, fixed ? top_node_of(s, b) : nullptr);
    }
  };
  for (vmesh_curve_rec* c : s.base.curves) curve_nodes(c, false);
  for (vmesh_curve_rec* c : s.base.fixed_curves) curve_nodes(c, true);
  for (vmesh_vertex_rec* v : s.base.fixed_vertices)
    if (v->is_virtual == 0 && v->node != nullptr) visit(v->node, top_node_of(s, v->node));
  in_step(s.base.nodes, s.top.nodes, [&](void* b, void* t) {
    auto* p = static_cast<vmesh_node_rec*>(b);
    auto* q = static_cast<vmesh_node_rec*>(t);
    fn(p, p->param, q->param, 0.0, false);
    fn(q, p->param, q->param, 1.0, false);
  });
}

int build_mapping(run_rec& s, double set[64][3], int base_side) {
  vmesh_clear_extrude_system();
  double bu[2], bv[2], bw[16];
  each_constraint(s, [&](vmesh_node_rec* n, const double* uv, const double* tuv, double w, bool) {
    if (base_side != 0)
      vmesh_get_extrude_basis(uv[0], uv[1], w, bu, bv, bw);
    else
      vmesh_get_extrude_basis(tuv[0], tuv[1], 1.0 - w, bu, bv, bw);
    vmesh_assemble_least_square_system_point(n, bu, bv, bw);
  });
  return vmesh_build_region_extrude_mapping(set, s.region->id);
}

// The region curve rising from a base corner to the top.
vmesh_curve_rec* corner_curve(const run_rec& s, vmesh_vertex_rec* v) {
  if (s.base.kind == VMESH_SURFACE) {
    const auto* base = static_cast<const vmesh_surface_rec*>(s.base.entity);
    const auto* top = static_cast<const vmesh_surface_rec*>(s.top.entity);
    for (int i = 0; i < 4; ++i)
      if (base->vertex[i] == v) return vmesh_find_curve_between_vertices(v, top->vertex[i], s.region);
  }
  if (v == nullptr || v->node == nullptr) return nullptr;
  vmesh_edge_rec* e = find_first_edge(s, v->node);
  return e != nullptr && e->type == VMESH_CURVE ? static_cast<vmesh_curve_rec*>(e->entity) : nullptr;
}

int element_count(vmesh_curve_rec* c) { return c == nullptr ? 0 : live_count(vmesh_get_curve_edge_listing(c)); }

// The grid node count (e0 + 1) (e1 + 1) of a side patch or shell: its record keeps no
// four-curve array, but a structured grid's count is its inner nodes and one node per
// boundary edge.
template <class E>
int grid_nodes(const E* f) {
  int n = live_count(f->node_listing);
  for (const vmesh_list_rec* list : {f->curves_pos, f->curves_neg})
    for (const vmesh_list_rec* l = list; l != nullptr; l = l->next)
      n += element_count(static_cast<vmesh_curve_rec*>(l->item));
  return n;
}

// Constraint estimate of the side entities and the curve-order bound of the corners.
void select_order(run_rec& s) {
  const int L = vmesh_extrude.layers;
  int A = 0;
  auto add_surfaces = [&](vmesh_list_rec* list, int internal) {
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      auto* f = static_cast<vmesh_surface_rec*>(l->item);
      if (f == s.base.entity || f == s.top.entity) continue;
      // The grid's node count from two adjacent sides (curves 0 and 2 are opposite).
      A += (element_count(f->curve[0]) + 1) * (element_count(f->curve[1]) + 1) - (internal + 1) * (L + 1);
    }
  };
  auto add_sheets = [&](auto* kind, vmesh_list_rec* list, int internal) {
    using E = std::remove_pointer_t<decltype(kind)>;
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      auto* f = static_cast<E*>(l->item);
      if (f == s.base.entity || f == s.top.entity) continue;
      A += grid_nodes(f) - (internal + 1) * (L + 1);
    }
  };
  vmesh_region_rec* r = s.region;
  add_surfaces(r->boundary_surfaces, 0);
  add_sheets(static_cast<vmesh_patch_rec*>(nullptr), r->boundary_patches, 0);
  add_sheets(static_cast<vmesh_shell_rec*>(nullptr), r->boundary_shells, 0);
  add_surfaces(r->fixed_surfaces, 1);
  add_sheets(static_cast<vmesh_patch_rec*>(nullptr), r->fixed_patches, 1);
  add_sheets(static_cast<vmesh_shell_rec*>(nullptr), r->fixed_shells, 1);
  int G = 0;
  std::vector<vmesh_vertex_rec*> vertices = s.base.vertices;
  vertices.insert(vertices.end(), s.base.fixed_vertices.begin(), s.base.fixed_vertices.end());
  for (vmesh_vertex_rec* v : vertices) {
    vmesh_curve_rec* c = corner_curve(s, v);
    if (c == nullptr) continue;
    const int order = c->straight != 0 ? (G == 0 ? 2 : 0) : (c->ctrl_count > 0 ? c->ctrl_count : 0);
    if (order > G) G = order;
  }
  vmesh_select_extrude_mapping_order(A, live_count(s.base.nodes), G, s.region->id);
}

bool listed(const vmesh_list_rec* l, const void* item) {
  for (; l != nullptr; l = l->next)
    if (l->item == item) return true;
  return false;
}

// A boundary side entity stands on the base with a curve whose physical parent bounds
// the base; an internal one with a curve fixed to the base, up the chain of its
// non-virtual parents.
bool on_base_curve(const run_rec& s, vmesh_curve_rec* c, int internal) {
  if (c == nullptr || c->collapsed != 0) return false;
  if (internal == 0) {
    const vmesh_curve_rec* p = vmesh_get_physical_parent_curve(c);
    if (p == nullptr) return false;
    const vmesh_list_rec* l = s.base.kind == VMESH_SURFACE ? p->bounded_surfaces
                              : s.base.kind == VMESH_PATCH ? p->bounded_patches
                                                           : p->bounded_shells;
    return listed(l, s.base.entity);
  }
  for (; c != nullptr; c = c->parent_curve != nullptr ? c->parent_curve->curve : nullptr) {
    if (s.base.kind == VMESH_SURFACE ? c->parent_surface != nullptr && c->parent_surface->surface == s.base.entity
                                     : listed(s.base.kind == VMESH_PATCH ? c->inner_patches : c->inner_shells,
                                              s.base.entity))
      return true;
    if (c->parent_curve == nullptr || c->parent_curve->curve == nullptr || c->parent_curve->curve->is_virtual != 0)
      break;
  }
  return false;
}

int kind_index(int kind) { return kind == VMESH_SURFACE ? 0 : kind == VMESH_PATCH ? 1 : 2; }

int entity_id(int kind, const void* e) {
  if (kind == VMESH_SURFACE) return static_cast<const vmesh_surface_rec*>(e)->id;
  return kind == VMESH_PATCH ? static_cast<const vmesh_patch_rec*>(e)->id : static_cast<const vmesh_shell_rec*>(e)->id;
}

// Every side entity of the region, on its boundary or inside it, must stand on the base:
// the columns are built up from the base's curves, and a side entity touching none of
// them would be left out of the mesh.
void check_side_entities(const run_rec& s) {
  auto check = [&](int kind, vmesh_list_rec* list, int internal) {
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      if (l->item == s.base.entity || l->item == s.top.entity) continue;
      std::vector<vmesh_curve_rec*> curves;
      int is_virtual = 0;
      auto collect = [&](const vmesh_list_rec* c) {
        for (; c != nullptr; c = c->next) curves.push_back(static_cast<vmesh_curve_rec*>(c->item));
      };
      if (kind == VMESH_SURFACE) {
        auto* f = static_cast<vmesh_surface_rec*>(l->item);
        curves.assign(f->curve, f->curve + 4), is_virtual = f->is_virtual;
      } else if (kind == VMESH_PATCH) {
        auto* f = static_cast<vmesh_patch_rec*>(l->item);
        collect(f->curves_pos), collect(f->curves_neg), is_virtual = f->is_virtual;
      } else {
        auto* f = static_cast<vmesh_shell_rec*>(l->item);
        collect(f->curves_pos), collect(f->curves_neg), is_virtual = f->is_virtual;
      }
      if (is_virtual != 0) continue;
      if (std::none_of(curves.begin(), curves.end(), [&](vmesh_curve_rec* c) { return on_base_curve(s, c, internal); }))
        VMESH_ERROR(VMESH_MANIP_ERROR, 3484 + 3 * kind_index(kind) + kind_index(s.base.kind),
                    "vmesh_get_side_entity_base_curve", "%d %d", entity_id(kind, l->item),
                    entity_id(s.base.kind, s.base.entity));
    }
  };
  vmesh_region_rec* r = s.region;
  check(VMESH_SURFACE, r->boundary_surfaces, 0);
  check(VMESH_PATCH, r->boundary_patches, 0);
  check(VMESH_SHELL, r->boundary_shells, 0);
  check(VMESH_SURFACE, r->fixed_surfaces, 1);
  check(VMESH_PATCH, r->fixed_patches, 1);
  check(VMESH_SHELL, r->fixed_shells, 1);
}

// Both mappings at one order: the top-side first, lowered while singular, then the
// base-side, and the top-side again at the base-side's order when that one was lowered.
void build_mappings(run_rec& s) {
  select_order(s);
  check_side_entities(s);
  while (build_mapping(s, vmesh_extrude.top_set, 0) == 0) --vmesh_extrude.nw;
  bool lowered = false;
  while (build_mapping(s, vmesh_extrude.base_set, 1) == 0) --vmesh_extrude.nw, lowered = true;
  if (lowered && build_mapping(s, vmesh_extrude.top_set, 0) == 0) unexpected();
}

void residuals(void* user) {
  run_rec& s = *static_cast<run_rec*>(user);
  double bu[2], bv[2], bw[16], tu[2], tv[2], tw[16];
  each_constraint(s, [&](vmesh_node_rec* n, const double* uv, const double* tuv, double w, bool base) {
    if (base) vmesh_mark_residual_node(n);
    vmesh_get_extrude_basis(uv[0], uv[1], w, bu, bv, bw);
    vmesh_get_extrude_basis(tuv[0], tuv[1], 1.0 - w, tu, tv, tw);
    vmesh_compute_node_residual(n, bu, bv, bw, tu, tv, tw);
  });
}

}  // namespace

namespace {

template <class E>
void append(std::vector<E*>& to, const vmesh_list_rec* list) {
  for (; list != nullptr; list = list->next) to.push_back(static_cast<E*>(list->item));
}

// The base or top as the driver walks it.
face_rec face_of(int kind, void* entity) {
  face_rec f;
  f.entity = entity, f.kind = kind;
  if (kind == VMESH_SURFACE) {
    auto* s = static_cast<vmesh_surface_rec*>(entity);
    f.curves.assign(s->curve, s->curve + 4);
    f.vertices.assign(s->vertex, s->vertex + 4);
    append(f.fixed_curves, s->fixed_curves);
    append(f.fixed_vertices, s->fixed_vertices);
    f.nodes = s->node_listing, f.edges = s->edge_listing, f.faces = s->face_listing, f.quads = s->quad_listing;
    return f;
  }
  auto fill = [&f](auto* e) {
    append(f.curves, e->curves_pos);
    append(f.curves, e->curves_neg);
    append(f.vertices, e->vertices);
    append(f.fixed_curves, e->fixed_curves);
    append(f.fixed_vertices, e->fixed_vertices);
    f.nodes = e->node_listing, f.edges = e->edge_listing, f.faces = e->face_listing, f.quads = e->quad_listing;
  };
  if (kind == VMESH_PATCH)
    fill(static_cast<vmesh_patch_rec*>(entity));
  else
    fill(static_cast<vmesh_shell_rec*>(entity));
  return f;
}

// The boundary nodes of a base or top get their parameters as the mirroring gives them:
// in a surface's square, in the patch plane's frame, on the shell's background surface.
void parameterise(const face_rec& f) {
  const vmesh_current_entity_rec kept = vmesh_current;
  if (f.kind == VMESH_SURFACE) {
    vmesh_set_current_surface(static_cast<vmesh_surface_rec*>(f.entity));
    vmesh_build_data_mirror_surface(1);
  } else if (f.kind == VMESH_PATCH) {
    auto* p = static_cast<vmesh_patch_rec*>(f.entity);
    if (p->bg_surface == nullptr) vmesh_create_patch_bg_surface(p);
    vmesh_set_current_patch(p);
    vmesh_build_data_mirror_patch(1);
  } else {
    vmesh_set_current_shell(static_cast<vmesh_shell_rec*>(f.entity));
    vmesh_build_data_mirror_shell(1);
  }
  vmesh_current = kept;
}


// Each node of the base's fixed curves and vertices with the top's node at the same
// place of the same list.
void pair_fixed_nodes(run_rec& s) {
  if (s.base.fixed_curves.size() != s.top.fixed_curves.size() ||
      s.base.fixed_vertices.size() != s.top.fixed_vertices.size())
    unexpected();
  for (size_t i = 0; i < s.base.fixed_curves.size(); ++i) {
    vmesh_curve_rec* b = s.base.fixed_curves[i];
    vmesh_curve_rec* t = s.top.fixed_curves[i];
    if (b->is_virtual != 0 || b->collapsed != 0) continue;
    vmesh_pool_rec* be = vmesh_get_curve_edge_listing(b);
    vmesh_pool_rec* te = vmesh_get_curve_edge_listing(t);
    if (be->count != te->count) unexpected();
    for (int k = 1; k <= be->count; ++k) {
      auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(be, k));
      auto* f = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(te, k));
      if (e->id == 0 || f->id == 0) unexpected();
      s.top_of[e->node[0]] = f->node[0], s.top_of[e->node[1]] = f->node[1];
    }
  }
  for (size_t i = 0; i < s.base.fixed_vertices.size(); ++i) {
    vmesh_vertex_rec* b = s.base.fixed_vertices[i];
    vmesh_vertex_rec* t = s.top.fixed_vertices[i];
    if (b->is_virtual == 0 && b->node != nullptr && t->node != nullptr) s.top_of[b->node] = t->node;
  }
}

// A column over a fixed vertex without a region curve, or over a node of a fixed curve
// that no inner wall holds, is built by the extrusion.
bool builds_boundary_columns(const run_rec& s) {
  for (const auto& [b, t] : s.top_of)
    if (find_first_edge(s, b) == nullptr) return true;
  return false;
}

run_rec run_of(vmesh_region_rec* r) {
  run_rec s;
  s.region = r;
  s.base = face_of(r->base_kind, r->base);
  s.top = face_of(r->base_kind, r->top);
  return s;
}

bool on_inner_wall(const run_rec& s, const vmesh_edge_rec* e) {
  for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next) {
    const auto* q = static_cast<const vmesh_quad_rec*>(l->item);
    if (q->id == 0 || q->entity == nullptr || q->type == VMESH_REGION) continue;
    const vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(q->entity);
    if (m->first_region == s.region && m->second_region == s.region) return true;
  }
  return false;
}

template <class Elem, class Range>
bool has_base_element(const run_rec& s, Range list) {
  for (const Elem* f : list)
    if (f->id != 0 && f->entity == s.base.entity) return true;
  return false;
}

// The edges of the base's fixed curves (over their physical parents) above which the
// columns meet at an inner face rather than at an inner wall.
int open_fixed_edges(const run_rec& s) {
  int W = 0;
  for (vmesh_curve_rec* c : s.base.fixed_curves) {
    vmesh_curve_rec* parent = vmesh_get_physical_parent_curve(c);
    if (parent == nullptr) continue;
    vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(parent);
    for (int i = 1; edges != nullptr && i <= edges->count; ++i) {
      auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, i));
      if (e->id == 0 || on_inner_wall(s, e)) continue;
      auto* owner = e->type == VMESH_CURVE ? static_cast<vmesh_curve_rec*>(e->entity) : nullptr;
      if ((owner != nullptr && vmesh_get_physical_parent_curve(owner) == owner) ||
          has_base_element<vmesh_face_rec>(s, vmesh_edge_faces(e)) ||
          has_base_element<vmesh_quad_rec>(s, vmesh_edge_quad_records(e)))
        ++W;
    }
  }
  return W;
}

// The faces between two elements of the region are counted, not made: over every inner
// edge of the base and every open edge of its fixed curves one per layer, and between
// the layers a copy of each base triangle and quadrilateral.
void count_inner_faces(const run_rec& s) {
  const int L = vmesh_extrude.layers;
  const int F = live_count(s.base.faces), Q = live_count(s.base.quads), E = live_count(s.base.edges);
  const int quads = L * (E + open_fixed_edges(s)) + (L - 1) * Q, faces = (L - 1) * F;
  s.region->mesh_counters_a[4] += quads;
  s.region->mesh_counters_a[2] += faces;
  vmesh_mesh.quads.count += quads, vmesh_mesh.unmade_quads += quads;
  vmesh_mesh.faces.count += faces, vmesh_mesh.unmade_faces += faces;
}

// The columns the extrusion builds, all before the first element: over the fixed vertices
// and then the nodes of the fixed curves where the region's boundary holds none, then
// over the base's interior nodes, in listing order. The region's node listing keeps that
// order, which the residual correction sweeps in.
void build_columns(run_rec& s) {
  auto build = [&](vmesh_node_rec* b, vmesh_node_rec* t, int interior) {
    if (s.columns.count(b) != 0 || (interior == 0 && find_first_edge(s, b) != nullptr)) return;
    s.columns.emplace(b, generated_column(b, t, interior));
  };
  for (vmesh_vertex_rec* v : s.base.fixed_vertices)
    if (v->is_virtual == 0 && v->node != nullptr) build(v->node, top_node_of(s, v->node), 0);
  for (vmesh_curve_rec* c : s.base.fixed_curves) {
    if (c->is_virtual != 0 || c->collapsed != 0) continue;
    vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(c);
    for (int i = 1; i < edges->count; ++i) {
      auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, i));
      if (e->id != 0) build(e->node[1], top_node_of(s, e->node[1]), 0);
    }
  }
  in_step(s.base.nodes, s.top.nodes, [&](void* b, void* t) {
    build(static_cast<vmesh_node_rec*>(b), static_cast<vmesh_node_rec*>(t), 1);
  });
}

// The run of the region driver while it builds its columns.
run_rec* active_run = nullptr;

struct active_run_scope {
  explicit active_run_scope(run_rec& s) { active_run = &s; }
  ~active_run_scope() { active_run = nullptr; }
  active_run_scope(const active_run_scope&) = delete;
  active_run_scope& operator=(const active_run_scope&) = delete;
};

// The driver's run, or outside it a run of the extrusion state alone on the element's
// base and top: its columns must have been built, and no sides are linked and no centre
// nodes made.
template <class Base, class Fn>
void in_run(const Base* base, const Base* top, Fn fn) {
  if (active_run != nullptr) return fn(*active_run);
  run_rec s;
  s.region = static_cast<vmesh_region_rec*>(vmesh_extrude.region);
  s.base.entity = base->entity, s.base.kind = base->type;
  s.top.entity = top->entity, s.top.kind = top->type;
  fn(s);
}

int mapping_need(const run_rec& s) {
  if (element_count(s.region->extrusion_curve) <= 1) return 0;
  return live_count(s.base.nodes) > 0 || builds_boundary_columns(s) ? 1 : 0;
}

}  // namespace

void vmesh_generate_extrude_wedges(vmesh_face_rec* base, vmesh_face_rec* top) {
  in_run(base, top, [&](run_rec& s) { column<3>(s, base, top, VMESH_ELEM_WEDGE, make_wedge, vmesh_extrude.wedges); });
}

void vmesh_generate_extrude_hexas(vmesh_quad_rec* base, vmesh_quad_rec* top) {
  in_run(base, top, [&](run_rec& s) { column<4>(s, base, top, VMESH_ELEM_HEXA, make_hexa, vmesh_extrude.hexas); });
}

int vmesh_check_extrude_mapping_need(vmesh_region_rec* region) {
  if (region->extrusion_curve == nullptr) return 0;
  run_rec s = run_of(region);
  pair_fixed_nodes(s);
  return mapping_need(s);
}

void vmesh_discretize_region_extrude(vmesh_region_rec* r) {
  if (r == nullptr || r->extrusion_curve == nullptr) unexpected();
  run_rec s = run_of(r);
  vmesh_extrude = vmesh_extrude_state_rec{};
  vmesh_extrude.region = r;
  const int size = std::min(std::max(vmesh_settings.o.listing_size, 1), 1000);
  for (vmesh_pool_rec** p : {&r->node_listing(), &r->edge_listing(), &r->wedge_listing(), &r->hexa_listing()})
    if (*p == nullptr) *p = vmesh_create_pool(size, sizeof(void*));
  vmesh_extrude.nodes = r->node_listing(), vmesh_extrude.edges = r->edge_listing();
  vmesh_extrude.wedges = r->wedge_listing(), vmesh_extrude.hexas = r->hexa_listing();
  vmesh_extrude.layers = live_count(vmesh_get_curve_edge_listing(r->extrusion_curve));
  if (vmesh_extrude.layers < 1) unexpected();
  vmesh_extrude.base_side = vmesh_get_mesh_entity(s.base.entity)->second_region == r ? 1 : 0;
  vmesh_extrude.top_side = vmesh_get_mesh_entity(s.top.entity)->second_region == r ? 1 : 0;
  s.side_lists = r->output_elems == 1 && (vmesh_get_output_spec() & VMESH_OUT_NEIGHBOURS) != 0;
  s.centres = vmesh_settings.o.degree == 3;
  pair_fixed_nodes(s);
  vmesh_extrude.mapped = mapping_need(s);
  if (vmesh_extrude.mapped != 0) {
    parameterise(s.base);
    parameterise(s.top);
    build_mappings(s);
  }

  build_columns(s);
  {
    const active_run_scope scope(s);
    in_step(s.base.faces, s.top.faces, [&](void* b, void* t) {
      auto* f = static_cast<vmesh_face_rec*>(b);
      if (!linked(f->elem[vmesh_extrude.base_side])) vmesh_generate_extrude_wedges(f, static_cast<vmesh_face_rec*>(t));
    });
    in_step(s.base.quads, s.top.quads, [&](void* b, void* t) {
      auto* q = static_cast<vmesh_quad_rec*>(b);
      if (!linked(q->elem[vmesh_extrude.base_side])) vmesh_generate_extrude_hexas(q, static_cast<vmesh_quad_rec*>(t));
    });
  }
  count_inner_faces(s);
  if (vmesh_extrude.mapped != 0)
    vmesh_correct_extrude_residuals(vmesh_extrude.nodes->count, live_count(s.base.nodes), residuals, &s);
  vmesh_get_mesh_entity(r)->extruded = 1;
}
