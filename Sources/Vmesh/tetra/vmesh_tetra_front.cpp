// The front state of the tetrahedral meshing and what its parts share: which side of a
// face is open to the current region, the far node of a face, the point-in-triangle rule
// and the preparation of a region's boundary (front counts and enclosed volume).
#include <cmath>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"

// Prepares a region for meshing and answers the questions asked while its front advances.
// vmesh_get_region_boundary_measures walks the boundary and fixed entities, raises the front
// counts of their nodes and edges and sums the volume; the other functions leave the counts as
// they are. The two global records carry the current base face and the front state between calls,
// so the region must be set there before a face is checked, and W and n before shared nodes are
// collected.
vmesh_base_face_rec vmesh_base_face;
vmesh_front_state_rec vmesh_front_state;

namespace {

bool side_open(const vmesh_face_rec* f, int s) { return f->elem[s].open(); }

}  // namespace

// Tells whether a face can still take an element of the current region. side_out may be null and
// is written only when the answer is 1.
int vmesh_check_face_on_front(const vmesh_face_rec* face, int* side_out) {
  if (face->id == 0) return 0;
  vmesh_region_rec* R = vmesh_front_state.region;
  if (face->type == VMESH_REGION) {
    // vmesh_generate_tetra fills side 0 of a region face when it creates the face, so only side 1
    // can still be open.
    if (face->entity != R || !side_open(face, 1)) return 0;
    if (side_out != nullptr) *side_out = 1;
    return 1;
  }
  if (!face->elem[0].made()) return 0;
  const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(face->entity);
  const bool first = e->first_region == R, second = e->second_region == R;
  int s = -1;
  // With the region on both sides, side 0 is offered first and side 1 once side 0 is no longer
  // open, so the face can be used twice.
  if (first && second)
    s = side_open(face, 0) ? 0 : (side_open(face, 1) ? 1 : -1);
  else if (first)
    s = side_open(face, 0) ? 0 : -1;
  else if (second)
    s = side_open(face, 1) ? 1 : -1;
  if (s < 0) return 0;
  if (side_out != nullptr) *side_out = s;
  return 1;
}

namespace {

// Whether U is on the inner side of the edge a -> b of a triangle with normal n.
bool inside_edge(const double U[3], const double a[3], const double b[3], const double n[3]) {
  const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  // c = n x e lies in the triangle's plane. For a = (0,0,0), b = (1,0,0) and n = (0,0,1) it is
  // (0,1,0): U = (0.5,0.2,0) gives 0.2 and is inside, U = (0.5,-0.1,0) is outside. A result of 0,
  // on the edge itself, counts as inside.
  const double c[3] = {n[1] * e[2] - n[2] * e[1], n[2] * e[0] - n[0] * e[2], n[0] * e[1] - n[1] * e[0]};
  const double r[3] = {U[0] - a[0], U[1] - a[1], U[2] - a[2]};
  return !(c[0] * r[0] + c[1] * r[1] + c[2] * r[2] < 0.0);
}

}  // namespace

// The corners must run counterclockwise about n; with n reversed, interior points are rejected.
// The height of U above the plane does not matter, since each edge test measures perpendicular to
// n.
int vmesh_check_point_in_triangle(const double U[3], const double X[3], const double Y[3], const double Z[3],
                                  const double n[3]) {
  return inside_edge(U, X, Y, n) && inside_edge(U, Y, Z, n) && inside_edge(U, Z, X, n) ? 1 : 0;
}

int vmesh_get_owner_id(int type, const void* entity) {
  if (entity == nullptr) return 0;
  // Every entity record starts with its id.
  (void)type;
  return *static_cast<const int32_t*>(entity);
}

namespace {

bool far_node_of_edge(const vmesh_edge_rec* e, const vmesh_node_rec* x) {
  for (vmesh_face_rec* f : vmesh_edge_faces(e))
    if (vmesh_get_face_far_node(f, e->node[0], e->node[1]) == x) return true;
  return false;
}

void unmark(vmesh_node_rec** nodes, int count) {
  for (int i = 0; i < count; ++i) nodes[i]->id = -nodes[i]->id;
}

}  // namespace

// Collects the front nodes more than distance above W along n that are the far node at two or more
// of the edges. The fourth edge is only a partner: a node shared with it is found from one of the
// first three. A negative id marks a node already taken and prevents duplicates. nodes_out needs
// room for VMESH_SHARED_NODE entries.
int vmesh_get_shared_nodes(vmesh_edge_rec* const edges[4], double distance, vmesh_node_rec** nodes_out) {
  const vmesh_front_state_rec& s = vmesh_front_state;
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    if (edges[i] == nullptr) continue;
    for (vmesh_face_rec* f : vmesh_edge_faces(edges[i])) {
      vmesh_node_rec* x = vmesh_get_face_far_node(f, edges[i]->node[0], edges[i]->node[1]);
      if (x == nullptr || x->front == 0 || x->id < 0) continue;
      const double d[3] = {x->point[0] - s.W[0], x->point[1] - s.W[1], x->point[2] - s.W[2]};
      if (d[0] * s.n[0] + d[1] * s.n[1] + d[2] * s.n[2] <= distance) continue;
      bool shared = false;
      for (int j = i + 1; j < 4 && !shared; ++j) shared = edges[j] != nullptr && far_node_of_edge(edges[j], x);
      if (!shared) continue;
      if (count == VMESH_SHARED_NODE) {
        // The ids are restored first, because the error does not return and would leave them
        // negative.
        unmark(nodes_out, count);
        VMESH_ERROR(VMESH_MANIP_ERROR, 4039, "vmesh_get_shared_nodes", nullptr);
      }
      x->id = -x->id;
      nodes_out[count++] = x;
    }
  }
  unmark(nodes_out, count);
  return count;
}

namespace {

// Adds the face's share to the front counts and returns its signed volume contribution
// for the side facing the region (the element side is where the node-order normal points).
double prepare_face(vmesh_face_rec* f, int count, int side) {
  if (f == nullptr || f->id == 0) return 0.0;
  for (int i = 0; i < 3; ++i) {
    const int32_t before = f->node[i]->front;
    f->node[i]->front += count;
    vmesh_node_front_changed(f->node[i], before);
    if (vmesh_edge_rec* e = vmesh_get_face_edge(f, f->node[i], f->node[(i + 1) % 3]))
      vmesh_add_edge_front(e, count);
  }
  const double* a = f->node[0]->point;
  const double* b = f->node[1]->point;
  const double* c = f->node[2]->point;
  // Six times the signed volume of the tetrahedron from the origin to the face. Corners (1,0,0),
  // (0,1,0), (0,0,1) give t = 1, so 1/6 on side 1 and -1/6 on side 0. Only the sum over a closed
  // boundary is independent of the origin.
  const double t = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0]);
  // A normal into the region on side 0 makes the face inward: the enclosed volume counts it negative.
  return side == 0 ? -t / 6.0 : t / 6.0;
}

double prepare_quad(vmesh_quad_rec* q, int count, int side) {
  if (q == nullptr || q->id == 0) return 0.0;
  for (int i = 0; i < 4; ++i) {
    const int32_t before = q->node[i]->front;
    q->node[i]->front += count;
    vmesh_node_front_changed(q->node[i], before);
    if (vmesh_edge_rec* e = vmesh_get_quad_edge(q, q->node[i], q->node[(i + 1) % 4]))
      vmesh_add_edge_front(e, count);
  }
  auto t = [&](int a, int b, int c) {
    const double* A = q->node[a]->point;
    const double* B = q->node[b]->point;
    const double* C = q->node[c]->point;
    return A[0] * (B[1] * C[2] - B[2] * C[1]) - A[1] * (B[0] * C[2] - B[2] * C[0]) + A[2] * (B[0] * C[1] - B[1] * C[0]);
  };
  // The mean of both diagonal splits, as the pyramid volume takes it.
  const double v = 0.5 * (t(0, 1, 2) + t(0, 2, 3) + t(0, 1, 3) + t(1, 2, 3));
  return side == 0 ? -v / 6.0 : v / 6.0;
}

template <class Entity>
double prepare_entities(vmesh_list_rec* list, vmesh_region_rec* region, int fixed) {
  // A fixed face counts 2 on its nodes and edges, one for each side to be closed. Its volume is
  // left out, since the shares of its two sides, t/6 and -t/6, would cancel.
  double v = 0.0;
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* ent = static_cast<Entity*>(l->item);
    if (ent == nullptr) continue;
    const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(ent);
    const int side = e->first_region == region ? 0 : 1;
    // Pool positions run from 1 to count inclusive; null slots and records with id 0 are skipped
    // in prepare_face.
    for (int k = 1; ent->face_listing != nullptr && k <= ent->face_listing->count; ++k) {
      auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(ent->face_listing, k));
      const double t = prepare_face(f, fixed != 0 ? 2 : 1, side);
      if (fixed == 0) v += t;
    }
    if (ent->quad_listing == nullptr) continue;
    for (int k = 1; k <= ent->quad_listing->count; ++k) {
      auto* q = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(ent->quad_listing, k));
      const double t = prepare_quad(q, fixed != 0 ? 2 : 1, side);
      if (fixed == 0) v += t;
    }
  }
  return v;
}

}  // namespace

// The counts are added to what the nodes and edges already hold, so a second call for the same
// region would count its faces twice.
double vmesh_get_region_boundary_measures(vmesh_region_rec* region) {
  double v = prepare_entities<vmesh_surface_rec>(region->boundary_surfaces, region, 0);
  v += prepare_entities<vmesh_patch_rec>(region->boundary_patches, region, 0);
  v += prepare_entities<vmesh_shell_rec>(region->boundary_shells, region, 0);
  prepare_entities<vmesh_surface_rec>(region->fixed_surfaces, region, 1);
  prepare_entities<vmesh_patch_rec>(region->fixed_patches, region, 1);
  prepare_entities<vmesh_shell_rec>(region->fixed_shells, region, 1);
  region->volume = static_cast<float>(v);
  return v;
}

// The type selects the cast, so it must match the entity; types other than these three count as
// not mapped.
int vmesh_is_mapped_owner(int type, const void* entity) {
  if (entity == nullptr) return 0;
  if (type == VMESH_SURFACE) return static_cast<const vmesh_surface_rec*>(entity)->mapped != 0 ? 1 : 0;
  if (type == VMESH_PATCH) return static_cast<const vmesh_patch_rec*>(entity)->mapped != 0 ? 1 : 0;
  if (type == VMESH_SHELL) return static_cast<const vmesh_shell_rec*>(entity)->mapped != 0 ? 1 : 0;
  return 0;
}
