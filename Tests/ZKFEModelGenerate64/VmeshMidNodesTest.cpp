// Nodes of quadratic elements with bubbles and interface elements on mesh records: face
// nodes handed to the volume elements on both sides of a face, face-centre nodes placed
// once per shared face, and the interface elements between two identical patch meshes
// with the neighbour slots that join them.
#include <gtest/gtest.h>

#include <vector>

#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"

namespace {

using vmesh_test::expect_point;

class VmeshMidNodesTest : public vmesh_test::MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    saved = vmesh_settings;
    vmesh_discretization = vmesh_discretization_rec{};
  }
  void TearDown() override {
    for (vmesh_patch_rec* p : patches) {
      vmesh_destroy_pool(p->face_listing);
      vmesh_destroy_pool(p->quad_listing);
      p->face_listing = p->quad_listing = nullptr;
      vmesh_destroy_patch(p);
      delete p;
    }
    if (interface != nullptr) vmesh_destroy_interface(interface), delete interface;
    vmesh_destroy_interface_meshes();
    vmesh_discretization = vmesh_discretization_rec{};
    vmesh_settings = saved;
    MeshTest::TearDown();
  }
  // The element link of a face or quad.
  template <class R>
  void link(R* r, int side, int kind, void* elem) {
    r->elem[side].set(kind, elem);
  }
  static void expect_mean(const vmesh_node_rec* n, std::vector<vmesh_node_rec*> corners) {
    double m[3] = {};
    for (vmesh_node_rec* c : corners)
      for (int k = 0; k < 3; ++k) m[k] += c->point[k] / corners.size();
    expect_point(n->point, m[0], m[1], m[2], 1e-15);
  }
  vmesh_patch_rec* patch(int id) {
    patches.push_back(new vmesh_patch_rec);
    patches.back()->id = id;
    return patches.back();
  }
  static vmesh_pool_rec* listing(const std::vector<void*>& items) {
    vmesh_pool_rec* p = vmesh_create_pool(4, sizeof(void*));
    for (void* r : items) *static_cast<void**>(vmesh_get_pool_item(p)) = r;
    return p;
  }

  vmesh_settings_rec saved;
  std::vector<vmesh_patch_rec*> patches;
  vmesh_interface_rec* interface = nullptr;
};

// A triangle between a pyramid (side 0) and a tetrahedron (side 1) gives its node to the
// pyramid's slot of the triangle that starts at base node 0 and to the tetrahedron's
// slot of the face opposite its node 3; a triangle next to a hexahedron is an error.
TEST_F(VmeshMidNodesTest, AFaceNodeGoesToTheSlotsOfBothElements) {
  vmesh_node_rec* b[4] = {node(0, 0, 0), node(1, 0, 0), node(1, 1, 0), node(0, 1, 0)};
  vmesh_node_rec* apex = node(0.5, 0.5, 1);
  vmesh_node_rec* x = node(0.5, -1, 0.5);
  vmesh_pyram_rec* p = vmesh_create_pyram(b[0], b[1], b[2], b[3], apex, region(), nullptr);
  vmesh_tetra_rec* t = vmesh_create_tetra(b[0], apex, b[1], x, region(), nullptr);
  vmesh_face_rec* f = face(b[0], apex, b[1], VMESH_PATCH, entity(0));
  link(f, 0, VMESH_ELEM_PYRAM, p);
  link(f, 1, VMESH_ELEM_TETRA, t);
  vmesh_generate_face_midnode(f);
  ASSERT_NE(vmesh_face_midnode(f), nullptr);
  expect_mean(vmesh_face_midnode(f), {b[0], apex, b[1]});
  EXPECT_EQ(p->face_node[1], vmesh_face_midnode(f));
  EXPECT_EQ(vmesh_tetra_face_node(t, 0), vmesh_face_midnode(f));
  for (int k : {0, 2, 3, 4}) EXPECT_EQ(p->face_node[k], nullptr);
  for (int k : {1, 2, 3}) EXPECT_EQ(vmesh_tetra_face_node(t, k), nullptr);

  vmesh_node_rec* const h[8] = {b[0], b[1], b[2], b[3], node(0, 0, -1), node(1, 0, -1), node(1, 1, -1),
                                node(0, 1, -1)};
  vmesh_hexa_rec* hexa = vmesh_create_hexa(h, VMESH_REGION, region(), nullptr);
  vmesh_face_rec* g = face(b[0], b[1], b[2], VMESH_PATCH, entity(0));
  link(g, 0, VMESH_ELEM_HEXA, hexa);
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_generate_face_midnode(g); }).number, 3864);
}

// Two tetrahedra sharing a face: the face's temporary node goes to both, the first one
// places it at the face's centre with the next id and its other three, the second one
// only its own three; a hexahedron places all six at the means of their four corners.
TEST_F(VmeshMidNodesTest, FaceCentreNodesArePlacedOncePerSharedFace) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(3, 0, 0), *c = node(0, 3, 0), *d = node(0, 0, 3),
                 *e = node(1, 1, -3);
  vmesh_tetra_rec* t1 = vmesh_create_tetra(a, b, c, d, region(), nullptr);
  vmesh_tetra_rec* t2 = vmesh_create_tetra(b, a, c, e, region(), nullptr);
  vmesh_face_rec* shared = face(a, b, c);
  link(shared, 0, VMESH_ELEM_TETRA, t1);
  link(shared, 1, VMESH_ELEM_TETRA, t2);
  vmesh_generate_region_face_midnode(shared);
  vmesh_node_rec* centre = vmesh_tetra_face_node(t1, 0);
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(vmesh_tetra_face_node(t2, 0), centre);
  EXPECT_EQ(centre->id, 0);
  const int before = vmesh_mesh.nodes.last_id;
  const int region_nodes = vmesh_get_mesh_entity(region())->all_nodes;
  EXPECT_EQ(vmesh_generate_tetra_face_nodes(t1), 4);
  EXPECT_EQ(vmesh_generate_tetra_face_nodes(t2), 3);
  EXPECT_EQ(centre->id, before + 1);
  expect_mean(centre, {a, b, c});
  // Slots by the node each face is opposite to: {2, 3, 1, 0}[k].
  expect_mean(vmesh_tetra_face_node(t1, 2), {b, c, d});
  expect_mean(vmesh_tetra_face_node(t1, 3), {a, c, d});
  expect_mean(vmesh_tetra_face_node(t1, 1), {a, b, d});
  expect_mean(vmesh_tetra_face_node(t2, 2), {a, c, e});
  EXPECT_EQ(vmesh_mesh.nodes.last_id, before + 7);
  EXPECT_EQ(vmesh_get_mesh_entity(region())->all_nodes, region_nodes + 7);
  EXPECT_EQ(vmesh_generate_tetra_face_nodes(t1), 0);

  vmesh_node_rec* const h[8] = {node(0, 0, 0), node(2, 0, 0), node(2, 2, 0), node(0, 2, 0),
                                node(0, 0, 2), node(2, 0, 2), node(2, 2, 2), node(0, 2, 2)};
  vmesh_hexa_rec* hexa = vmesh_create_hexa(h, VMESH_REGION, region(1), nullptr);
  const int hexa_region = vmesh_get_mesh_entity(region(1))->all_nodes;
  EXPECT_EQ(vmesh_generate_hexa_face_nodes(hexa), 6);
  EXPECT_EQ(vmesh_get_mesh_entity(region(1))->all_nodes, hexa_region + 6);
  expect_point(hexa->face_node[0]->point, 1, 1, 0);
  expect_point(hexa->face_node[1]->point, 1, 1, 2);
  expect_point(hexa->face_node[2]->point, 1, 0, 1);
  expect_point(hexa->face_node[3]->point, 2, 1, 1);
  expect_point(hexa->face_node[4]->point, 1, 2, 1);
  expect_point(hexa->face_node[5]->point, 0, 1, 1);
}

// Two patches meshed alike, two quadrilaterals or two triangles side by side, joined by
// an interface: one element per pair, one interface edge per node pair, and the two
// elements point at each other through the slots over their shared side-A edge.
TEST_F(VmeshMidNodesTest, InterfaceElementsBetweenTwoMeshesAreNeighbours) {
  struct Case {
    const char* what;
    bool quads;
    int slot1, slot2;  // lateral slots over the shared edge
  };
  const std::vector<Case> cases = {{"quadrilaterals", true, 3, 5}, {"triangles", false, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vmesh_settings.o.degree = 1;
    vmesh_settings.o.renumbering = 0;
    vmesh_discretization = vmesh_discretization_rec{};
    vmesh_discretization.neighbours = 1;
    vmesh_patch_rec* A = patch(1);
    vmesh_patch_rec* B = patch(2);
    // Grids 3 x 2 at z = 0: node i at (i % 3, i / 3).
    std::vector<vmesh_node_rec*> a, b;
    for (int i = 0; i < 6; ++i) a.push_back(node(i % 3, i / 3, 0, VMESH_PATCH, A));
    for (int i = 0; i < 6; ++i) b.push_back(node(i % 3, i / 3, 0, VMESH_PATCH, B));
    auto mesh = [&](vmesh_patch_rec* P, std::vector<vmesh_node_rec*>& n) {
      for (auto [i, j] : {std::pair{0, 1}, {1, 2}, {3, 4}, {4, 5}, {0, 3}, {1, 4}, {2, 5}, {0, 4}})
        edge(n[i], n[j], VMESH_PATCH, P);
      if (c.quads) {
        P->quad_listing = listing({quad(n[0], n[1], n[4], n[3], VMESH_PATCH, P), quad(n[1], n[2], n[5], n[4], VMESH_PATCH, P)});
      } else {
        P->face_listing = listing({face(n[0], n[1], n[4], VMESH_PATCH, P), face(n[0], n[4], n[3], VMESH_PATCH, P)});
      }
    };
    mesh(A, a);
    mesh(B, b);
    if (interface != nullptr) vmesh_destroy_interface(interface), delete interface;
    interface = new vmesh_interface_rec;
    interface->id = 7;
    interface->side_kind = VMESH_PATCH;
    interface->side1 = A, interface->side2 = B;
    vmesh_discretize_interface(interface);
    EXPECT_EQ(interface->discretized, 1);
    const vmesh_interface_mesh_rec* m = vmesh_get_interface_mesh(interface);
    ASSERT_NE(m->edges, nullptr);
    EXPECT_EQ(m->edges->count, c.quads ? 6 : 4);
    for (vmesh_node_rec* n : a) EXPECT_GT(n->id, 0);  // the pass marks are undone
    vmesh_elem_link_rec* const* s1;
    vmesh_elem_link_rec* const* s2;
    void *e1, *e2;
    int kind, lateral;
    if (c.quads) {
      ASSERT_NE(m->hexas, nullptr);
      ASSERT_EQ(m->hexas->count, 2);
      auto* h1 = static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(m->hexas, 1));
      auto* h2 = static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(m->hexas, 2));
      EXPECT_EQ(std::vector<vmesh_node_rec*>(h1->node, h1->node + 8),
                (std::vector<vmesh_node_rec*>{a[0], a[1], a[4], a[3], b[0], b[1], b[4], b[3]}));
      s1 = h1->side, s2 = h2->side, e1 = h1, e2 = h2, kind = VMESH_ELEM_HEXA, lateral = 6;
      EXPECT_EQ(vmesh_discretization.interface_counts[3], 2);
    } else {
      ASSERT_NE(m->wedges, nullptr);
      ASSERT_EQ(m->wedges->count, 2);
      auto* w1 = static_cast<vmesh_wedge_rec*>(vmesh_get_pool_pointer_at(m->wedges, 1));
      auto* w2 = static_cast<vmesh_wedge_rec*>(vmesh_get_pool_pointer_at(m->wedges, 2));
      EXPECT_EQ(std::vector<vmesh_node_rec*>(w1->node, w1->node + 6),
                (std::vector<vmesh_node_rec*>{a[0], a[1], a[4], b[0], b[1], b[4]}));
      s1 = w1->side, s2 = w2->side, e1 = w1, e2 = w2, kind = VMESH_ELEM_WEDGE, lateral = 5;
      EXPECT_EQ(vmesh_discretization.interface_counts[2], 2);
    }
    for (int k = 0; k < lateral; ++k) {
      ASSERT_NE(s1[k], nullptr);
      ASSERT_NE(s2[k], nullptr);
      EXPECT_EQ(s1[k]->elem, k == c.slot1 ? e2 : nullptr) << "slot " << k;
      EXPECT_EQ(s1[k]->type, k == c.slot1 ? kind : VMESH_ELEM_NONE) << "slot " << k;
      EXPECT_EQ(s2[k]->elem, k == c.slot2 ? e1 : nullptr) << "slot " << k;
      EXPECT_EQ(s2[k]->type, k == c.slot2 ? kind : VMESH_ELEM_NONE) << "slot " << k;
    }
  }
}

}  // namespace
