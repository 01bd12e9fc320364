// Small hand-built 2D meshes for the meshing services: a geometric model (square and
// cylinder surfaces) with fresh mesh pools, nodes with position records, edges and
// elements entered into the adjacency lists and listings the way the meshers do, and a
// consistency check of the adjacency after local operations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "VmeshSurfaceFixture.h"

namespace vmesh_test {

class Mesh2dTest : public SurfaceModel {
 protected:
  void SetUp() override {
    SurfaceModel::SetUp();
    vmesh_model.eps = 1e-14, vmesh_model.eps2 = 1e-28, vmesh_model.eps3 = 1e-42;
    vmesh_create_mesh_pools(4);
    vmesh_current = vmesh_current_entity_rec{};
  }
  void TearDown() override {
    vmesh_current = vmesh_current_entity_rec{};
    // The registry's teardown keeps a surface's listings: they go with its mesh, before the
    // records they point at.
    for (vmesh_surface_rec* s : listed) vmesh_destroy_surface_mesh(s);
    listed.clear();
    vmesh_destroy_mesh();
    SurfaceModel::TearDown();
  }

  // The square [0, 2] x [0, 2] in z = 0 (u along x, v along y), current, with listings.
  vmesh_surface_rec* square() {
    vmesh_surface_rec* s = bilinear(1, {0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, 1, 1);
    return make_current(s);
  }
  vmesh_surface_rec* make_current(vmesh_surface_rec* s) {
    s->node_listing = vmesh_create_pool(4, sizeof(void*));
    s->edge_listing = vmesh_create_pool(4, sizeof(void*));
    s->face_listing = vmesh_create_pool(4, sizeof(void*));
    s->quad_listing = vmesh_create_pool(4, sizeof(void*));
    vmesh_set_current_surface(s);
    listed.push_back(s);
    return s;
  }
  std::vector<vmesh_surface_rec*> listed;

  // A patch in z = 0 whose background surface has the axes (4, 0, 0) and (0, 2, 0) from
  // (1, 1, 0), normal +z (not yet current).
  vmesh_patch_rec* plane_patch(int id) {
    vmesh_patch_rec* p = vmesh_create_patch(id);
    vmesh_insert_patch(p);
    const double knots[] = {0, 0, 1, 1};
    const double net[] = {1, 1, 0, 1, 5, 1, 0, 1, 1, 3, 0, 1, 5, 3, 0, 1};
    p->bg_surface = vmesh_create_surface(77, 1, 1, 4, knots, 4, knots, 2, 2, net);
    vmesh_unregister_entity(VMESH_SURFACE, p->bg_surface);  // the patch's own
    p->normal[2] = 1.0;
    return p;
  }
  static vmesh_node_rec* region_node(double x, double y, double z) {
    const double p[3] = {x, y, z};
    return vmesh_create_node(p, nullptr, VMESH_REGION, nullptr, nullptr);
  }

  // A node of the current entity at (x, y, z) with a position record normal to z.
  vmesh_node_rec* node(double x, double y, double z = 0.0, int type = VMESH_SURFACE) {
    const double p[3] = {x, y, z}, uv[2] = {x / 2, y / 2};
    vmesh_node_rec* n = vmesh_create_node(p, uv, type, vmesh_current.entity, vmesh_current.nodes);
    vmesh_position_rec* r = vmesh_new_position(n);
    r->u = x / 2, r->v = y / 2, r->n[2] = 1.0;
    n->size = 1.0f;
    return n;
  }
  // The edge between two nodes, made once (of the current entity unless a curve's).
  vmesh_edge_rec* edge(vmesh_node_rec* a, vmesh_node_rec* b, int type = -1) {
    if (vmesh_edge_rec* e = vmesh_find_edge(a, b)) return e;
    if (type < 0) type = vmesh_current.type != 0 ? vmesh_current.type : VMESH_SURFACE;
    vmesh_edge_rec* e = vmesh_create_edge(a, b, type, vmesh_current.entity, vmesh_current.edges);
    vmesh_new_side_pair(e);
    return e;
  }
  vmesh_face_rec* face(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c) {
    vmesh_face_rec* f =
        vmesh_create_face(a, b, c, vmesh_current.type, vmesh_current.entity, vmesh_current.faces, nullptr);
    vmesh_node_rec* n[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) enter(edge(n[i], n[(i + 1) % 3]), f, n[i]);
    return f;
  }
  vmesh_quad_rec* quad(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d) {
    vmesh_quad_rec* q = vmesh_create_quad(a, b, c, d, vmesh_current.type, vmesh_current.entity, vmesh_current.quads);
    vmesh_node_rec* n[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
      vmesh_edge_rec* e = edge(n[i], n[(i + 1) % 4]);
      vmesh_add_item_to_head(vmesh_edge_quad_list(e), q);
      vmesh_edge_sides(e)->elem[e->node[0] == n[i] ? 0 : 1] = q;
    }
    return q;
  }
  vmesh_node_rec* vertex_node(vmesh_vertex_rec* v) {
    if (v->node == nullptr) {
      const double p[3] = {v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z};
      v->node = vmesh_create_node(p, nullptr, VMESH_VERTEX, v, nullptr);
    }
    return v->node;
  }
  // Edges of the curve between the given inner parameters, as the curve discretization
  // would leave them (nodes and edges listed from the start vertex).
  void discretize_at(vmesh_curve_rec* c, const std::vector<double>& inner) {
    vmesh_node_rec* previous = vertex_node(c->vertex1);
    for (size_t i = 0; i <= inner.size(); ++i) {
      vmesh_node_rec* n = vertex_node(c->vertex2);
      if (i < inner.size()) {
        const double t = inner[i];
        double P[3];
        vmesh_get_curve_point(c, t, P);
        n = vmesh_create_node(P, &t, VMESH_CURVE, c, vmesh_get_curve_node_listing(c));
      }
      vmesh_create_edge(previous, n, VMESH_CURVE, c, vmesh_get_curve_edge_listing(c));
      previous = n;
    }
  }
  // m edges of equal parameter steps.
  void discretize(vmesh_curve_rec* c, int m) {
    std::vector<double> inner;
    for (int i = 1; i < m; ++i) inner.push_back(static_cast<double>(i) / m);
    discretize_at(c, inner);
  }
  // Slot 0 of the side pair is the element running along the edge.
  static void enter(vmesh_edge_rec* e, vmesh_face_rec* f, const vmesh_node_rec* from) {
    vmesh_link_edge_face(e, f);
    vmesh_edge_sides(e)->elem[e->node[0] == from ? 0 : 1] = f;
  }

  template <class T>
  static int live(vmesh_pool_rec* listing, std::set<T*>* out = nullptr) {
    int n = 0;
    for (int i = 1; listing != nullptr && i <= listing->count; ++i) {
      auto* r = static_cast<T*>(vmesh_get_pool_pointer_at(listing, i));
      if (r->id == 0) continue;
      ++n;
      if (out != nullptr) out->insert(r);
    }
    return n;
  }

  // Area of the live elements; every element must face +z (orientation kept).
  double mesh_area() {
    double area = 0.0, normal[3];
    std::set<vmesh_face_rec*> faces;
    std::set<vmesh_quad_rec*> quads;
    live(vmesh_current.faces, &faces);
    live(vmesh_current.quads, &quads);
    for (vmesh_face_rec* f : faces) {
      area += vmesh_get_face_area(f);
      vmesh_get_face_normal(f, normal);
      EXPECT_GT(normal[2], 0.5) << "face " << f->id << " inverted";
    }
    for (vmesh_quad_rec* q : quads) {
      area += vmesh_get_quad_area(q);
      vmesh_get_quad_normal(q, normal);
      EXPECT_GT(normal[2], 0.5) << "quad " << q->id << " inverted";
    }
    return area;
  }

  // Every live element is in the lists of the edges of its sides, every edge lists only
  // live elements holding both its nodes, at most one on each side, and its side pair
  // names exactly the listed elements.
  void expect_consistent() {
    std::set<vmesh_face_rec*> faces;
    std::set<vmesh_quad_rec*> quads;
    std::set<vmesh_edge_rec*> edges;
    live(vmesh_current.faces, &faces);
    live(vmesh_current.quads, &quads);
    live(vmesh_current.edges, &edges);
    auto holds = [](vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* x) {
      for (int i = 0; i < n; ++i)
        if (nodes[i] == x) return true;
      return false;
    };
    for (vmesh_face_rec* f : faces)
      for (int i = 0; i < 3; ++i) {
        vmesh_edge_rec* e = vmesh_find_edge(f->node[i], f->node[(i + 1) % 3]);
        ASSERT_NE(e, nullptr) << "face " << f->id << " side " << i << " has no edge";
        EXPECT_TRUE(vmesh_edge_lists_face(e, f)) << "face " << f->id << " missing in its edge";
      }
    for (vmesh_quad_rec* q : quads)
      for (int i = 0; i < 4; ++i) {
        vmesh_edge_rec* e = vmesh_find_edge(q->node[i], q->node[(i + 1) % 4]);
        ASSERT_NE(e, nullptr) << "quad " << q->id << " side " << i << " has no edge";
        EXPECT_NE(vmesh_find_item_list(vmesh_edge_quads(e), q), nullptr) << "quad " << q->id << " missing in its edge";
      }
    for (vmesh_edge_rec* e : edges) {
      std::set<void*> listed;
      for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
        EXPECT_NE(f->id, 0) << "dead face on edge " << e->id;
        EXPECT_TRUE(holds(f->node, 3, e->node[0]) && holds(f->node, 3, e->node[1])) << "edge " << e->id;
        listed.insert(f);
      }
      for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next) {
        auto* q = static_cast<vmesh_quad_rec*>(l->item);
        EXPECT_NE(q->id, 0) << "dead quad on edge " << e->id;
        EXPECT_TRUE(holds(q->node, 4, e->node[0]) && holds(q->node, 4, e->node[1])) << "edge " << e->id;
        listed.insert(q);
      }
      EXPECT_LE(listed.size(), 2u) << "edge " << e->id;
      if (vmesh_edge_sides(e) != nullptr) {
        std::set<void*> paired;
        for (void* p : vmesh_edge_sides(e)->elem)
          if (p != nullptr) paired.insert(p);
        EXPECT_EQ(paired, listed) << "side pair of edge " << e->id;
      }
    }
  }
};

}  // namespace vmesh_test
