// Standard mirroring of a curve: the master's nodes are copied parameter by parameter,
// then the copied node nearest to each fixed vertex of the curve gives way to the
// vertex's own node, and the curves fixed on it take their stretches of the copy.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

constexpr const char* kRoutine = "vmesh_mirror_curve";

// Working state of one run, shared by the functions below, so runs must not interleave. params and
// at_vertex grow in step: entry i is the i-th node along the copy, and edge i joins entries i and
// i + 1.
struct mirror_state {
  vmesh_curve_rec* curve = nullptr;
  vmesh_curve_rec* master = nullptr;
  vmesh_node_rec* previous = nullptr;
  std::vector<double> params;
  std::vector<char> at_vertex;
  // Smallest parameter step while nodes are copied, then scaled by 0.1 to become the tolerance of
  // entry_of.
  double delta = 1.0;
  double length = 0.0;
  vmesh_pool_rec* nodes = nullptr;
  vmesh_pool_rec* edges = nullptr;
};
mirror_state mirror;

[[noreturn]] void unexpected() { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr); }

double gap(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A parameter on an ancestor curve of `curve` taken down its fixing chain.
double map_down(vmesh_curve_rec* ancestor, vmesh_curve_rec* curve, double t) {
  // The chain is gathered from the bottom up and applied in reverse, since each t0 and t1 is a
  // range on the direct parent. With t = 0.5, a range 0.2 to 0.6 gives 0.75, and a range 0.5 to 1
  // below it gives 0.5.
  std::vector<vmesh_curve_rec*> chain;
  for (vmesh_curve_rec* c = curve; c != ancestor; c = c->parent_curve->curve) {
    if (c->parent_curve == nullptr || c->parent_curve->curve == nullptr) unexpected();
    chain.push_back(c);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const vmesh_parent_curve_rec* p = (*it)->parent_curve;
    t = (t - p->t0) / (p->t1 - p->t0);
  }
  return t;
}

// Tries V on M itself, then a fixed vertex of M sharing a physical vertex with V, then V on the
// root curve of the edge. The last way needs M to descend from that root, or map_down raises the
// error.
double vertex_t(vmesh_curve_rec* M, vmesh_vertex_rec* V, const vmesh_edge_rec* edge) {
  double t = 0.0;
  if (vmesh_search_curve_vertex_t(M, V, &t) == 1) return t;
  for (const vmesh_list_rec* list : {M->fixed_vertices, M->fixed_vertices_up, M->fixed_vertices_down,
                                     M->fixed_vertices_other})
    for (const vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      auto* q = static_cast<vmesh_vertex_rec*>(l->item);
      if (vmesh_get_common_physical_vertex(q, V) == nullptr) continue;
      if (vmesh_search_curve_vertex_t(M, q, &t) != 1) unexpected();
      return t;
    }
  vmesh_curve_rec* root = vmesh_get_root_curve(static_cast<vmesh_curve_rec*>(edge->entity));
  if (root == nullptr || vmesh_search_curve_vertex_t(root, V, &t) != 1) unexpected();
  return map_down(root, M, t);
}

// The entry of the parameter array at t, within the smallest step's tenth.
int entry_of(double t) {
  const auto& p = mirror.params;
  // A t slightly above its entry makes lower_bound land one too far, hence the look at i - 1. With
  // entries 0, 0.25, 0.5, 1 and delta 0.025, t = 0.26 gives i = 2 and the result 1.
  const int i = static_cast<int>(std::lower_bound(p.begin(), p.end(), t) - p.begin());
  for (int k : {i - 1, i})
    if (k >= 0 && k < static_cast<int>(p.size()) && std::fabs(p[k] - t) < mirror.delta) return k;
  unexpected();
}

// Pointers first .. last (1-based) of a curve's listings, in a listing of their own.
vmesh_pool_rec* view(const std::vector<void*>& items, int first, int last) {
  // The slots point at the same node or edge records as the source listing; no record is
  // duplicated.
  vmesh_pool_rec* p = vmesh_create_curve_listing(std::max(last - first + 1, 1));
  for (int i = first; i <= last; ++i) *static_cast<void**>(vmesh_get_pool_item(p)) = items[i - 1];
  return p;
}

}  // namespace

// Reads the live mirror state, so it must run after the vertices have their entries and before the
// state is reset. Skipping a sub-curve also skips the curves fixed on it.
void vmesh_update_mirror_fixed_curve(vmesh_curve_rec* curve, vmesh_curve_rec* mirrored) {
  const std::vector<vmesh_node_rec*> node_list = vmesh_get_curve_mesh_nodes(mirrored);
  const std::vector<vmesh_edge_rec*> edge_list = vmesh_get_curve_mesh_edges(mirrored);
  const std::vector<void*> nodes(node_list.begin(), node_list.end()), edges(edge_list.begin(), edge_list.end());
  for (vmesh_list_rec* l = curve->subcurves; l != nullptr; l = l->next) {
    auto* sub = static_cast<vmesh_curve_rec*>(l->item);
    if (sub->collapsed != 0 || sub->is_virtual != 0) continue;
    double ts = 0.0, te = 0.0;
    if (vmesh_search_curve_vertex_t(mirrored, sub->vertex1, &ts) != 1 ||
        vmesh_search_curve_vertex_t(mirrored, sub->vertex2, &te) != 1)
      unexpected();
    const int is = entry_of(ts), ie = entry_of(te);
    vmesh_curve_mesh_rec* mesh = vmesh_get_curve_mesh(sub);
    int between = 0;
    // Interior entries held by vertices count in out_nodes but not in nodes. For is = 2 and ie = 5
    // there are 3 edges and 2 out_nodes; if entry 3 is a vertex, nodes is 1.
    for (int i = is + 1; i < ie; ++i) between += mirror.at_vertex[i];
    mesh->edges = mesh->out_edges = ie - is;
    mesh->out_nodes = ie - is - 1;
    mesh->nodes = mesh->out_nodes - between;
    mesh->node_listings.clear(), mesh->edge_listings.clear();
    if (mesh->nodes != 0) mesh->node_listings.push_back(view(nodes, is + 1, ie - 1));
    if (is != ie) mesh->edge_listings.push_back(view(edges, is + 1, ie));
    sub->discretized = 1;
    // Curves fixed on the sub-curve lie on the same parameter array.
    vmesh_update_mirror_fixed_curve(sub, mirrored);
  }
}

// Copies an edge by its end node only, starting from the node the previous call left, so edges
// must come in order from vertex1 to vertex2. A master node on a fixed vertex becomes a plain
// curve node here.
void vmesh_mirror_edge(vmesh_edge_rec* edge) {
  if (edge->id == 0) return;
  vmesh_curve_rec* M = mirror.master;
  vmesh_node_rec* E = edge->node[1];
  double t = 0.0;
  if (E->type == VMESH_CURVE) {
    t = E->param[0];
    auto* C = static_cast<vmesh_curve_rec*>(E->entity);
    if (C != M) t = map_down(C, M, t);
  } else {
    t = vertex_t(M, static_cast<vmesh_vertex_rec*>(E->entity), edge);
  }
  vmesh_node_rec* made = nullptr;
  if (E == M->vertex2->node) {
    made = mirror.curve->vertex2->node;
    // Pins the last entry to exactly 1, whatever the search above returned.
    t = 1.0;
    mirror.at_vertex.push_back(1);
  } else {
    double P[3];
    vmesh_get_curve_point(mirror.curve, t, P);
    made = vmesh_create_node(P, &t, VMESH_CURVE, mirror.curve, mirror.nodes);
    mirror.at_vertex.push_back(0);
  }
  // Must precede the push, while back() is still the previous entry.
  mirror.delta = std::min(mirror.delta, t - mirror.params.back());
  mirror.params.push_back(t);
  vmesh_create_edge(mirror.previous, made, VMESH_CURVE, mirror.curve, mirror.edges);
  mirror.length += gap(mirror.previous->point, made->point);
  mirror.previous = made;
}

void vmesh_accommodate_vertex(vmesh_vertex_rec* V, double t) {
  vmesh_curve_rec* c = mirror.curve;
  vmesh_curve_mesh_rec* mesh = vmesh_get_curve_mesh(c);
  const std::vector<vmesh_edge_rec*> edges = vmesh_get_curve_mesh_edges(c);
  const int n = static_cast<int>(edges.size());
  // Bisects to the edge whose entries enclose t. With entries 0, 0.25, 0.5, 0.75, 1 and t = 0.6,
  // lo moves to 2, hi to 3, and edge 2 is taken.
  int lo = 0, hi = n, mid = hi / 2;
  while (lo != mid) {
    if (mirror.params[mid] <= t)
      lo = mid;
    else
      hi = mid;
    mid = (lo + hi) / 2;
  }
  vmesh_edge_rec* e = edges[lo];
  const double P[3] = {V->position->x, V->position->y, V->position->z};
  // The first edge can give up only its end node and the last only its start, as their outer ends
  // are the curve's own vertices. In between the nearer node goes, the end node on a tie.
  bool end_node = true;
  if (lo == n - 1 && lo != 0)
    end_node = false;
  else if (lo != 0)
    end_node = gap(e->node[1]->point, P) <= gap(e->node[0]->point, P);
  vmesh_node_rec* old = e->node[end_node ? 1 : 0];
  const int other_index = end_node ? lo + 1 : lo - 1;
  // A node already held by a vertex cannot give way, and a curve of one edge has no interior node:
  // there other_index = 1 is not below n = 1.
  if (old->type == VMESH_VERTEX || other_index < 0 || other_index >= n) {
    if (vmesh_run.terminating == 0) {
      vmesh_add_error_vertex(V);
      vmesh_add_error_curve(c);
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3537, "vmesh_accommodate_vertex", "%ld %ld", static_cast<long>(V->id),
                static_cast<long>(c->id));
  }
  vmesh_edge_rec* other = edges[other_index];
  vmesh_node_rec* node = V->node != nullptr ? V->node : vmesh_get_physical_parent_vertex(V)->node;
  old->id = 0;
  vmesh_remove_node_from_octant(old);
  // out_nodes stays as it is, because the place remains an interior node of the curve, now held by
  // a vertex.
  --mesh->nodes;
  --vmesh_mesh.nodes.count;
  // Both edges meeting at the old node change over, so the edge lists and the counts of the two
  // nodes shift by the same 2.
  for (vmesh_edge_rec* x : {e, other}) {
    for (int k = 0; k < 2; ++k)
      if (x->node[k] == old) x->node[k] = node;
    vmesh_detach_item_list(&old->edges, x);
    vmesh_add_item_to_head(&node->edges, x);
  }
  old->num_edges = static_cast<int16_t>(old->num_edges - 2);
  node->num_edges = static_cast<int16_t>(node->num_edges + 2);
  // t lies between the neighbouring entries, so params stays sorted for later searches, and
  // entry_of can find the vertex at its own parameter.
  const int entry = end_node ? lo + 1 : lo;
  mirror.params[entry] = t;
  mirror.at_vertex[entry] = 1;
}

void vmesh_mirror_curve(vmesh_curve_rec* curve) {
  vmesh_curve_rec* M = curve->mirror_curve;
  if (M == nullptr) unexpected();
  const std::vector<vmesh_edge_rec*> master_edges = vmesh_get_curve_mesh_edges(M);
  const int n = static_cast<int>(master_edges.size());
  mirror = mirror_state{};
  mirror.curve = curve, mirror.master = M;
  mirror.edges = vmesh_create_curve_listing(n);
  // A single edge joins the two end vertices directly and needs no node listing.
  mirror.nodes = n > 1 ? vmesh_create_curve_listing(n - 1) : nullptr;
  vmesh_curve_mesh_rec* mesh = vmesh_get_curve_mesh(curve);
  if (mirror.nodes != nullptr) mesh->node_listings.push_back(mirror.nodes);
  mesh->edge_listings.push_back(mirror.edges);
  mirror.params.reserve(n + 1);
  mirror.params.push_back(0.0);
  mirror.at_vertex.push_back(1);
  mirror.previous = curve->vertex1->node;
  const int count = std::min(n, vmesh_get_curve_mesh(M)->out_edges);
  for (int i = 0; i < count; ++i) vmesh_mirror_edge(master_edges[i]);
  mirror.delta *= 0.1;
  const int made = mirror.nodes != nullptr ? mirror.nodes->count : 0;
  mesh->nodes += made, mesh->out_nodes += made;
  mesh->edges += mirror.edges->count, mesh->out_edges += mirror.edges->count;
  mesh->length = static_cast<float>(mirror.length);
  curve->mesh_length = mesh->length;
  // The fixed vertices of the curve take the places of the nearest copied nodes.
  struct source {
    vmesh_list_rec* list;
    double (*param)(vmesh_curve_rec*, vmesh_vertex_rec*);
  };
  // Pairs each list with the function that yields its vertices' parameter on this curve.
  const source sources[] = {{curve->fixed_vertices, vmesh_get_vertex_own_t},
                            {curve->fixed_vertices_up, vmesh_get_curve_vertex_fix_up_t},
                            {curve->fixed_vertices_down, vmesh_get_curve_vertex_fix_down_t},
                            {curve->fixed_vertices_other, vmesh_get_curve_vertex_fix_up_down_t}};
  for (const source& s : sources)
    for (vmesh_list_rec* l = s.list; l != nullptr; l = l->next) {
      auto* v = static_cast<vmesh_vertex_rec*>(l->item);
      vmesh_accommodate_vertex(v, s.param(curve, v));
    }
  vmesh_update_mirror_fixed_curve(curve, curve);
  mirror = mirror_state{};
}
