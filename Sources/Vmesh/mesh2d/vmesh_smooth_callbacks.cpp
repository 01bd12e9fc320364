// The listing callbacks of the smoothing module: renumbering and releasing nodes and
// edges, the interface marks of face edges, node attraction values, and its clean-up.
#include <cmath>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh2d.h"

// Works on one node, edge or face per call, handed over as an untyped listing item, and keeps in
// vmesh_smooth what has to last between calls: the running numbers, the owner type, the attraction
// value and the work lists. An id of 0 stands for a released record, which the attraction
// callbacks pass over. Marking and unmarking faces form a pair: the second recognises its edges by
// the mid-node slots that the first one filled.
vmesh_smooth_state_rec vmesh_smooth;

namespace {

// A region edge of a face at an interface passes for a curve edge while smoothing: the
// mid-node slot pointing at the edge itself is the mark.
vmesh_node_rec* self_mark(vmesh_edge_rec* e) { return reinterpret_cast<vmesh_node_rec*>(e); }

bool at_interface(const vmesh_face_rec* f) {
  if (f == nullptr || f->id == 0) return false;
  for (const vmesh_elem_slot& side : f->elem)
    if (side.made() && side.type() == VMESH_INTERFACE) return true;
  return false;
}

template <class F>
void for_face_edges(vmesh_face_rec* f, F step) {
  vmesh_node_rec* const* n = f->node;
  const int pairs[3][2] = {{2, 1}, {0, 2}, {1, 0}};
  for (const auto& p : pairs)
    if (vmesh_edge_rec* e = vmesh_get_face_edge(f, n[p[0]], n[p[1]])) step(e);
}

}  // namespace

void vmesh_renumber_node_callback(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  n->id = ++vmesh_smooth.node_counter;
  n->type = vmesh_smooth.owner_type;
}

void vmesh_renumber_edge_callback(void* item) {
  auto* e = static_cast<vmesh_edge_rec*>(item);
  e->id = ++vmesh_smooth.edge_counter;
  e->type = vmesh_smooth.owner_type;
}

void vmesh_release_node_callback(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  n->id = 0;
  n->type = 0;
}

void vmesh_release_edge_callback(void* item) {
  auto* e = static_cast<vmesh_edge_rec*>(item);
  e->id = 0;
  e->type = VMESH_CURVE;
}

void vmesh_mark_face_edges_callback(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  if (!at_interface(f)) return;
  f->type = VMESH_SURFACE;
  for_face_edges(f, [](vmesh_edge_rec* e) {
    // An edge shared by two interface faces is already a curve edge when the second face comes, so
    // it is marked once.
    if (e->type != VMESH_REGION) return;
    e->type = VMESH_CURVE;
    vmesh_set_edge_midnode(e, self_mark(e));
  });
}

void vmesh_unmark_face_edges_callback(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  if (!at_interface(f)) return;
  f->type = VMESH_REGION;
  for_face_edges(f, [](vmesh_edge_rec* e) {
    // An edge of type curve with an empty slot carries no mark and keeps its type. A shared edge
    // is restored by its first face; the second then finds a region edge.
    if (e->type != VMESH_CURVE || vmesh_edge_midnode(e) == nullptr) return;
    e->type = VMESH_REGION;
    vmesh_set_edge_midnode(e, nullptr);
  });
}

void vmesh_average_node_attraction_callback(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id == 0) return;
  double sum = 0.0;
  int count = 0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* o = e->node[0] == n ? e->node[1] : e->node[0];
    if ((o->type == VMESH_VERTEX || o->type == VMESH_CURVE) && o->attraction < 0.0f) {
      sum += std::fabs(static_cast<double>(o->attraction));
      ++count;
    }
  }
  // Neighbours at -0.04 and -0.14 have the mean size 0.09, so the node gets -0.3. Without a
  // negative boundary neighbour the old value stays.
  if (count > 0) n->attraction = static_cast<float>(-std::sqrt(sum / count));
}

void vmesh_set_node_attraction_callback(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id != 0) n->attraction = vmesh_smooth.attraction;
}

void vmesh_clean_up_shell_lists() {
  for (vmesh_list_rec*& list : vmesh_smooth.work_lists)
    if (list != nullptr) list = vmesh_destroy_list(list);
}
