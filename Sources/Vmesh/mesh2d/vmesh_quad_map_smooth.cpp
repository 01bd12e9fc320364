// Smoothing of mapped meshes: the grid is re-mapped block by block between the rows and
// columns of accommodated vertices (which act as fixed inner corners), and the nodes
// around triangles of a mixed mesh are smoothed by weighted averaging.
#include <algorithm>
#include <new>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "vmesh_quad_map_private.h"

using namespace vmesh_quad_map_detail;

namespace {

// Moves grid nodes by interpolating their surface parameters inside blocks, and moves nodes next
// to triangles towards a weighted mean of their neighbours. For the grid, block corners settle
// first, then nodes on the block lines, then the insides, because later steps read the earlier
// positions. For triangles, nodes are marked by negated ids, gathered, and smoothed in four
// passes. The pass number, the count of marks and the gathering list are file-level state shared
// by the callbacks, so a run must finish before another starts.
int face_pass = 0;  // 3, 2, 1, 0; 0 is the last pass
int marked_count = 0;
// Points to a local vector of vmesh_smooth_face_mesh and is set just for the gathering walk; the
// collecting callback must not run outside it.
std::vector<vmesh_node_rec*>* collected = nullptr;

// A grid position whose node a vertex took over stands for the vertex's own node.
vmesh_node_rec* grid_node(int i, int j) {
  vmesh_node_rec* n = vmesh_get_map_node(vmesh_current.nodes, i, j);
  if (n->id == 0 && n->type == VMESH_VERTEX && n->entity != nullptr)
    return static_cast<vmesh_vertex_rec*>(n->entity)->node;
  return n;
}

// Nodes on curves or vertices, nodes of other entities and dead nodes stay put, which is what
// makes accommodated vertices act as fixed corners.
bool movable(const vmesh_node_rec* n) {
  return n->id != 0 && n->type == vmesh_current.type && n->entity == vmesh_current.entity && n->position != nullptr;
}

// The node moves onto the surface at its new parameters; the last pass also settles its
// octant, its own parameters and, where stored, its derivatives.
void place_remapped(vmesh_node_rec* n, bool last) {
  vmesh_position_rec* r = n->position;
  vmesh_get_surface_point(vmesh_current.surface, r->u, r->v, n->point);
  if (!last) return;
  vmesh_update_node_octant(n);
  if (n->param != nullptr) n->param[0] = r->u, n->param[1] = r->v;
  // Flag 0 says that the stored derivatives are valid, but they belong to the old parameters. The
  // flag is raised before the rebuild so that they no longer count as current.
  if (r->flag == 0) {
    r->flag = 1;
    vmesh_rebuild_data_node(n);
  }
}

void remap(int i, int j, int i0, int i1, int j0, int j1, bool last) {
  vmesh_node_rec* n = vmesh_get_map_node(vmesh_current.nodes, i, j);
  if (!movable(n)) return;
  vmesh_remap_node(n, i, j, i0, i1, j0, j1);
  place_remapped(n, last);
}

// Row 0, then the rows (columns) of accommodated vertices in increasing order, then L (H).
std::vector<int> listed_lines(bool rows) {
  const int end = rows ? vmesh_quad_map.L : vmesh_quad_map.H;
  // With L = 10 and vertices in rows 4, 7 and 4 the result is 0, 4, 7, 10. Vertices on the border
  // add nothing, as 0 and the end are listed anyway.
  std::vector<int> lines = {0};
  for (vmesh_list_rec* l = vmesh_quad_map.fixed_vertices; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    const vmesh_vertex_candidate_rec* c = vmesh_get_vertex_candidate(v);
    if (v->is_virtual == 1 || c == nullptr || c->on_node != 1) continue;
    const int k = rows ? c->row : c->column;
    if (k > 0 && k < end) lines.push_back(k);
  }
  lines.push_back(end);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

bool has_marked_neighbour(const vmesh_node_rec* n) {
  for (const vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* o = e->node[0] == n ? e->node[1] : e->node[0];
    if (o->id < 0) return true;
  }
  return false;
}

bool any_live_face() {
  bool found = false;
  for_each_listed(vmesh_current.faces, [&](void* f) { found = found || static_cast<vmesh_face_rec*>(f)->id != 0; });
  return found;
}

}  // namespace

void vmesh_smooth_quad_mesh() {
  std::vector<int> R, Q;
  try {
    R = listed_lines(true);
    Q = listed_lines(false);
  } catch (const std::bad_alloc&) {
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_smooth_quad_mesh", nullptr);
  }
  // These count blocks, not lines. Without inner vertices both are 1, the first three loops do
  // nothing, and the last one maps the whole grid from its border.
  const int nr = static_cast<int>(R.size()) - 1, nc = static_cast<int>(Q.size()) - 1;
  // Crossings of inner lines are placed within the two blocks on either side. Each depends on
  // neighbouring crossings that move too, hence the repeated passes; only the last does the
  // costlier updates.
  for (int pass = 0; pass < 4; ++pass)
    for (int k = 1; k < nr; ++k)
      for (int l = 1; l < nc; ++l) remap(R[k], Q[l], R[k - 1], R[k + 1], Q[l - 1], Q[l + 1], pass == 3);
  for (int pass = 0; pass < 8; ++pass)
    for (int k = 1; k < nr; ++k)
      for (int l = 0; l < nc; ++l)
        for (int m = Q[l] + 1; m < Q[l + 1]; ++m) remap(R[k], m, R[k - 1], R[k + 1], Q[l], Q[l + 1], pass == 7);
  for (int pass = 0; pass < 8; ++pass)
    for (int k = 1; k < nc; ++k)
      for (int l = 0; l < nr; ++l)
        for (int m = R[l] + 1; m < R[l + 1]; ++m) remap(m, Q[k], R[l], R[l + 1], Q[k - 1], Q[k + 1], pass == 7);
  // Inner nodes read block lines only, which are final by now, and not one another, so one pass is
  // enough.
  for (int l = 0; l < nr; ++l)
    for (int k = 0; k < nc; ++k)
      for (int i = R[l] + 1; i < R[l + 1]; ++i)
        for (int j = Q[k] + 1; j < Q[k + 1]; ++j) remap(i, j, R[l], R[l + 1], Q[k], Q[k + 1], true);
}

void vmesh_remap_node(vmesh_node_rec* node, int i, int j, int i0, int i1, int j0, int j1) {
  vmesh_node_rec* const C[4] = {grid_node(i0, j0), grid_node(i1, j0), grid_node(i1, j1), grid_node(i0, j1)};
  // P[k] lies on the side between C[k-1] and C[k], with P[0] between C[3] and C[0]. The two arrays
  // must keep this pairing for the interpolation. Only parameters are written; place_remapped
  // moves the point.
  vmesh_node_rec* const P[4] = {grid_node(i0, j), grid_node(i, j0), grid_node(i1, j), grid_node(i, j1)};
  double Cuv[4][2], Puv[4][2];
  for (int k = 0; k < 4; ++k) {
    if (C[k]->position == nullptr || P[k]->position == nullptr)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_remap_node", nullptr);
    Cuv[k][0] = C[k]->position->u, Cuv[k][1] = C[k]->position->v;
    Puv[k][0] = P[k]->position->u, Puv[k][1] = P[k]->position->v;
  }
  vmesh_position_rec* r = node->position;
  vmesh_transfinite_interpolate_uv(Cuv, Puv, &r->u, &r->v);
}

void vmesh_smooth_face_mesh() {
  if (!any_live_face()) return;
  marked_count = 0;
  for_each_listed(vmesh_current.faces, vmesh_mark_face_smoothing_nodes);
  if (marked_count == 0) return;
  std::vector<vmesh_node_rec*> nodes;
  try {
    nodes.reserve(marked_count);
  } catch (const std::bad_alloc&) {
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_smooth_face_mesh", nullptr);
  }
  collected = &nodes;
  for_each_listed(vmesh_current.nodes, vmesh_collect_face_smoothing_node);
  collected = nullptr;
  // The marks have served their purpose once the list is complete, and ids must be positive again
  // before smoothing.
  for (vmesh_node_rec* n : nodes) n->id = -n->id;
  for (face_pass = 3; face_pass >= 0; --face_pass)
    for (vmesh_node_rec* n : nodes) vmesh_smooth_face_node(n);
  face_pass = 0;
}

void vmesh_mark_face_smoothing_nodes(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  if (f->id == 0) return;
  for (vmesh_node_rec* n : f->node) {
    // The sign test counts a node once although several triangles share it, so marked_count is
    // large enough for the reserve.
    if (n->type != vmesh_current.type || n->num_edges != 4 || n->id <= 0) continue;
    n->id = -n->id;
    vmesh_rebuild_data_node(n);
    ++marked_count;
  }
}

void vmesh_collect_face_smoothing_node(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id >= 0) return;
  // Gathered nodes keep their negative id so that neighbours visited later still see them. A node
  // without marked neighbours can be unmarked at once, and one final pass settles it because
  // nothing around it will move.
  if (has_marked_neighbour(n)) {
    collected->push_back(n);
    return;
  }
  n->id = -n->id;
  const int saved = face_pass;
  face_pass = 0;
  vmesh_smooth_face_node(n);
  face_pass = saved;
}

void vmesh_smooth_face_node(vmesh_node_rec* n) {
  const bool planar = vmesh_current.planar == 1;
  double target[3] = {0.0, 0.0, 0.0}, weight = 0.0;
  for (const vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    // Edges between quads pull with 3, edges between a quad and a triangle with 2, and edges
    // between triangles with 1. Two of the first kind and two of the second give a total of 10.
    const double w = !vmesh_edge_has_faces(e) ? (vmesh_edge_quads(e) != nullptr ? 3.0 : 0.0)
                                         : (vmesh_edge_quads(e) != nullptr ? 2.0 : 1.0);
    const vmesh_node_rec* o = e->node[0] == n ? e->node[1] : e->node[0];
    for (int c = 0; c < 3; ++c) target[c] += w * o->point[c];
    weight += w;
  }
  if (!planar) {
    // Off the plane the node's own position joins with weight 1, which damps the move.
    for (int c = 0; c < 3; ++c) target[c] += n->point[c];
    weight += 1.0;
  }
  if (weight <= 0.0) return;
  for (double& c : target) c /= weight;
  vmesh_position_rec* r = n->position;
  if (planar && face_pass != 0) {
    for (int c = 0; c < 3; ++c) n->point[c] = target[c];
    return;
  }
  if (r == nullptr) return;
  const vmesh_surface_rec* s = vmesh_current.surface;
  // Earlier planar passes moved the point but not its parameters. Putting it back where u and v
  // say gives the projection a matching start, while target keeps the averaged position.
  if (planar) vmesh_get_surface_point(s, r->u, r->v, n->point);
  double uv[2] = {r->u, r->v};
  vmesh_project_point_surface(s, uv, r->n, r->du, r->dv, n->point, target, vmesh_model.eps, 1e-6, 0);
  r->u = uv[0], r->v = uv[1], r->flag = 0;
  if (face_pass != 0) return;
  vmesh_update_node_octant(n);
  if (n->param != nullptr) n->param[0] = r->u, n->param[1] = r->v;
}
