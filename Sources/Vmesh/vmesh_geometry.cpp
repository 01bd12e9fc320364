// Vertex records of the mesher's geometric model and the stand-in table of the kinds held
// elsewhere.
#include "Vmesh/vmesh_geometry.h"

#include "Vmesh/vmesh_curve.h"

#include <cstddef>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// Module-wide records by id (the mesher's model is single-threaded state).
std::map<int, vmesh_vertex_rec*>& vertices() {
  static std::map<int, vmesh_vertex_rec*> m;
  return m;
}

template <class T>
T* find(std::map<int, T*>& m, int id) {
  auto it = m.find(id);
  return id > 0 && it != m.end() ? it->second : nullptr;
}

// Records of the kinds held elsewhere, by kind and id.
std::map<int, void*>& entities(int kind) {
  static std::map<int, void*> m[7];
  return m[kind];
}

bool other_kind(int kind) { return kind >= VMESH_REGION && kind <= VMESH_INTERFACE; }

int32_t record_id(const void* record) { return *static_cast<const int32_t*>(record); }

}  // namespace

void* vmesh_get_entity_by_id(int kind, int id) {
  switch (kind) {
    case VMESH_VERTEX: return vmesh_get_vertex_by_id(id);
    case VMESH_CURVE: return vmesh_get_curve_by_id(id);
    case VMESH_SURFACE: return vmesh_get_surface_by_id(id);
    default: return other_kind(kind) ? find(entities(kind), id) : nullptr;
  }
}

void vmesh_register_entity(int kind, void* record) {
  if (other_kind(kind) && record != nullptr) entities(kind)[record_id(record)] = record;
}

void vmesh_unregister_entity(int kind, void* record) {
  if (!other_kind(kind) || record == nullptr) return;
  auto it = entities(kind).find(record_id(record));
  if (it != entities(kind).end() && it->second == record) entities(kind).erase(it);
}

vmesh_vertex_rec* vmesh_get_physical_parent_vertex(vmesh_vertex_rec* v) {
  if (v == nullptr || v->is_virtual != 0) return nullptr;
  while (v->parent != nullptr && v->parent->is_virtual == 0) v = v->parent;
  return v;
}

vmesh_vertex_rec* vmesh_get_common_physical_vertex(vmesh_vertex_rec* a, vmesh_vertex_rec* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  vmesh_vertex_rec* parent = vmesh_get_physical_parent_vertex(a);
  return parent == vmesh_get_physical_parent_vertex(b) ? parent : nullptr;
}

int vmesh_check_point_coincidence(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* Q, double tolerance) {
  if (tolerance == 0.0) VMESH_ERROR(VMESH_MANIP_ERROR, 3199, "vmesh_check_point_coincidence", nullptr);
  const double dx = P->x - Q->x, dy = P->y - Q->y, dz = P->z - Q->z;
  return dx * dx + dy * dy + dz * dz <= tolerance * tolerance ? 1 : 0;
}

double vmesh_get_point_unit_line_square_distance(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* A,
                                                 const double d[3]) {
  const double v[3] = {P->x - A->x, P->y - A->y, P->z - A->z};
  const double along = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  const double q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - along * along;
  return q > 0.0 ? q : 0.0;
}

vmesh_vertex_rec* vmesh_get_vertex_by_id(int id) { return find(vertices(), id); }

std::vector<vmesh_vertex_rec*> vmesh_list_vertices() {
  std::vector<vmesh_vertex_rec*> all;
  for (const auto& entry : vertices()) all.push_back(entry.second);
  return all;
}

vmesh_vertex_rec* vmesh_create_vertex(int id) {
  if (vmesh_vertex_rec* old = vmesh_get_vertex_by_id(id)) vmesh_destroy_vertex(old);
  auto* v = new vmesh_vertex_rec;
  v->id = id;
  vertices()[id] = v;
  return v;
}

void vmesh_destroy_vertex(vmesh_vertex_rec* v) {
  if (v == nullptr) return;
  auto it = vertices().find(v->id);
  if (it != vertices().end() && it->second == v) vertices().erase(it);
  delete v;
}

void vmesh_destroy_all_vertices_and_surfaces() {
  while (!vertices().empty()) vmesh_destroy_vertex(vertices().begin()->second);
  vmesh_destroy_all_surfaces();
}
