// Interfaces between two meshed plates and the nodes the finite-element model receives:
// hexahedra over the paired nodes of the two plates, the neighbour links they and the
// first plate keep after the interface's clean-up, and the nodes of entities whose node
// output is off, held back unless an entity that outputs nodes lists them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"
#include "Vmesh/zelto_interface.h"
#include "VmeshGenerateFixture.h"
#include "VmeshRaised.h"
#include "VmeshRunEndProbe.h"
#include "ZKFEModel/ZKNode.h"

namespace {

// The 2 x 1 plate at height z, mapped into two quads: vertices, curves and the surface
// numbered base + 1 ...; `out` is the output clause of its curves, `surface_out` that of
// the surface.
std::string plate(int base, const std::string& z, const std::string& out, const std::string& surface_out) {
  auto id = [&](int k) { return std::to_string(base + k); };
  std::string t;
  const char* xy[4] = {"0 0", "2 0", "2 1", "0 1"};
  for (int k = 0; k < 4; ++k) t += "VERTEX " + id(k + 1) + " XYZ " + xy[k] + " " + z + "\n";
  t += "CURVE " + id(1) + " VERTEX " + id(1) + " " + id(2) + " COUNT 2 " + out + "\n";
  t += "CURVE " + id(2) + " VERTEX " + id(2) + " " + id(3) + " " + out + "\n";
  t += "CURVE " + id(3) + " VERTEX " + id(4) + " " + id(3) + " COUNT 2 " + out + "\n";
  t += "CURVE " + id(4) + " VERTEX " + id(1) + " " + id(4) + " " + out + "\n";
  t += "SURFACE " + id(1) + " CURVE " + id(1) + " " + id(4) + " " + id(3) + " " + id(2) + " MAP YES " + surface_out +
       "\n";
  return t;
}

const std::string kInterface = "INTERFACE 5 TYPE SURFACE 1 11 ELEMGROUP 4 4";

class VmeshInterfaceNodesTest : public zk_test::VmeshGenerateTest {
 protected:
  bool says(const std::string& text) const { return shown().find(text) != std::string::npos; }
  std::vector<std::vector<double>> model_points() {
    std::vector<std::vector<double>> out;
    for (int p = 1; p <= model->nodes.GetSize(); ++p)
      out.push_back({model->nodes(p).coords(1), model->nodes(p).coords(2), model->nodes(p).coords(3)});
    return out;
  }
  // The records a listing of pointers holds, in its order.
  template <class R>
  static std::vector<R*> listed(const vmesh_pool_rec* listing) {
    std::vector<R*> out;
    for (int k = 1; listing != nullptr && k <= listing->count; ++k)
      out.push_back(static_cast<R*>(vmesh_get_pool_pointer_at(listing, k)));
    return out;
  }
  static std::vector<vmesh_hexa_rec*> interface_hexas(int id) {
    return listed<vmesh_hexa_rec>(vmesh_get_interface_mesh(vmesh_get_interface_by_id(id))->hexas);
  }
  static std::vector<vmesh_quad_rec*> surface_quads(int id) {
    return listed<vmesh_quad_rec>(vmesh_get_surface_by_id(id)->quad_listing);
  }
};

// Two plates one unit apart joined by a surface interface: one hexahedron per quad pair
// in the interface's group, four of its nodes on one plate and each of the other four
// straight across from its partner; the edges between the paired nodes are sides of the
// hexahedra, not bars. An element-free interface (with renumbering) makes no hexahedra.
TEST_F(VmeshInterfaceNodesTest, ASurfaceInterfaceJoinsThePairedNodesByHexahedra) {
  struct Case {
    const char* what;
    const char* options;
    const char* output;
    size_t hexas;
  };
  const std::vector<Case> cases = {
      {"plain", "", "", 2},
      {"renumbered", "-r 1", "", 2},
      {"element-free", "-r 1", " ELEMFREE", 0},
  };
  const std::string plates =
      plate(0, "0", "OUTPUT NODE YES", "OUTPUT NODE YES") + plate(10, "1", "OUTPUT NODE YES", "OUTPUT NODE YES");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(generate(plates + kInterface + c.output + "\n", c.options).number, -1) << shown();
    EXPECT_EQ(model->nodes.GetSize(), 12);
    EXPECT_TRUE(elements(1).empty());
    EXPECT_TRUE(elements(3).empty());
    EXPECT_TRUE(says("Number of edges:           0 (FE)")) << shown();
    EXPECT_EQ(says("Number of hexas:           2 (FE)         2 (total)"), c.hexas == 2) << shown();
    const auto joined = elements(4);
    ASSERT_EQ(joined.size(), c.hexas);
    std::map<std::vector<double>, int> corners;  // lower corner -> hexahedra at it
    for (const auto& [id, n] : joined) {
      ASSERT_EQ(n.size(), 8u);
      const double z0 = xyz(n[0]).at(2);
      EXPECT_TRUE(z0 == 0.0 || z0 == 1.0) << "hexa " << id;
      for (int k = 0; k < 4; ++k) {
        const std::vector<double> a = xyz(n[k]), b = xyz(n[k + 4]);
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        EXPECT_NEAR(a[2], z0, 1e-12) << "hexa " << id;
        EXPECT_NEAR(b[2], 1.0 - z0, 1e-12) << "hexa " << id;
        EXPECT_NEAR(a[0], b[0], 1e-12) << "hexa " << id;
        EXPECT_NEAR(a[1], b[1], 1e-12) << "hexa " << id;
        ++corners[{a[0], a[1]}];
      }
    }
    // The two hexahedra share the corners over the middle line x = 1.
    if (c.hexas == 2) {
      EXPECT_EQ(corners.size(), 6u);
      EXPECT_EQ((corners[{1.0, 0.0}]), 2);
      EXPECT_EQ((corners[{1.0, 1.0}]), 2);
    }
  }
}

// An element-free interface couples the paired nodes in the renumbering graph as its
// hexahedra would: every node of the lower plate is linked to the partners of all corners
// of its quads (its own partner, those along the quads' sides and across them), once each.
TEST_F(VmeshInterfaceNodesTest, AnElementFreeInterfaceLinksEveryCornerPartnerOfItsQuads) {
  const std::string plates =
      plate(0, "0", "OUTPUT NODE YES", "OUTPUT NODE YES") + plate(10, "1", "OUTPUT NODE YES", "OUTPUT NODE YES");
  using Point = std::pair<double, double>;
  std::map<Point, std::vector<Point>> linked, expected;
  zk_test::VmeshRunEndProbe probe([&] {
    auto at = [](const vmesh_node_rec* n) { return Point{n->point[0], n->point[1]}; };
    std::map<Point, std::set<Point>> corners;
    for (const vmesh_quad_rec* q : surface_quads(1))
      for (const vmesh_node_rec* n : q->node)
        for (const vmesh_node_rec* m : q->node) corners[at(n)].insert(at(m));
    for (const auto& [p, set] : corners) expected[p].assign(set.begin(), set.end());
    std::set<const vmesh_node_rec*> lower;
    for (const vmesh_quad_rec* q : surface_quads(1)) lower.insert(std::begin(q->node), std::end(q->node));
    for (const vmesh_node_rec* n : lower) {
      std::vector<Point>& to = linked[at(n)];
      for (const vmesh_list_rec* l = n->diagonals; l != nullptr; l = l->next) {
        const auto* m = static_cast<const vmesh_node_rec*>(l->item);
        if (m->point[2] == 1.0) to.push_back(at(m));
      }
      std::sort(to.begin(), to.end());
    }
  }, "Discretization done");
  ASSERT_EQ(generate(plates + kInterface + " ELEMFREE\n", "-r 1").number, -1) << shown();
  ASSERT_EQ(probe.runs(), 1);
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_EQ(expected[(Point{1.0, 0.0})].size(), 6u);
  EXPECT_EQ(linked, expected);
}

// With neighbour elements (-p 32) the two hexahedra name each other across the side over
// the shared edge of the lower plate; every other side, those over the plates' boundary
// curves included, names nothing. The interface's pass links the first plate's quads
// again across their own edges over the mesh as the pass finds it: links lost before
// the pass are back after it.
TEST_F(VmeshInterfaceNodesTest, TheInterfaceLeavesTheSidesOfItsHexahedraAndOfThePlateLinked) {
  const std::string plates = plate(0, "0", "OUTPUT NODE YES", "ELEMGROUP 3 3") +
                             plate(10, "1", "OUTPUT NODE YES", "OUTPUT NODE YES");
  // Read before the output, which frees the quads and edges the hexahedra do not read.
  zk_test::VmeshRunEndProbe probe([&] {
    auto check_hexas = [](const std::vector<vmesh_hexa_rec*>& h) {
      ASSERT_EQ(h.size(), 2u);
      for (int j = 0; j < 2; ++j) {
        int linked = 0;
        for (int k = 0; k < 6; ++k) {
          const vmesh_elem_link_rec* s = h[j]->side[k];
          ASSERT_NE(s, nullptr);
          if (s->elem == nullptr) {
            EXPECT_EQ(s->type, VMESH_ELEM_NONE);
            return;
          }
          EXPECT_GE(k, 2) << "a base side is linked";
          EXPECT_EQ(s->type, VMESH_ELEM_HEXA);
          EXPECT_EQ(s->elem, h[1 - j]);
          ++linked;
        }
        EXPECT_EQ(linked, 1);
      }
    };
    auto check_plate = [](const std::vector<vmesh_quad_rec*>& q) {
      ASSERT_EQ(q.size(), 2u);
      for (int j = 0; j < 2; ++j) {
        int linked = 0;
        for (const vmesh_elem_link_rec* s : q[j]->side) {
          ASSERT_NE(s, nullptr);
          if (s->elem == nullptr) return;
          EXPECT_EQ(s->type, VMESH_ELEM_QUAD);
          EXPECT_EQ(s->elem, q[1 - j]);
          ++linked;
        }
        EXPECT_EQ(linked, 1);
      }
    };
    check_hexas(interface_hexas(5));
    check_plate(surface_quads(1));

    // The pass once more, on the plate with its links cleared but for a link across its
    // boundary (as a hidden curve leaves one): the links across its own edges are made
    // again, the one across the boundary stays.
    const std::vector<vmesh_quad_rec*> lower = surface_quads(1), upper = surface_quads(11);
    int boundary = 0;
    while (boundary < 4 && lower[0]->side[boundary]->elem != nullptr) ++boundary;
    ASSERT_LT(boundary, 4);
    for (vmesh_quad_rec* q : lower)
      for (vmesh_elem_link_rec* s : q->side) s->type = VMESH_ELEM_NONE, s->elem = nullptr;
    lower[0]->side[boundary]->type = VMESH_ELEM_QUAD, lower[0]->side[boundary]->elem = upper[0];
    vmesh_interface_rec* i = vmesh_get_interface_by_id(5);
    i->discretized = 0;
    ASSERT_EQ(zk_test::vmesh_raised([&] { vmesh_discretize_interface(i); }).number, -1) << shown();
    check_hexas(interface_hexas(5));
    EXPECT_EQ(lower[0]->side[boundary]->type, VMESH_ELEM_QUAD);
    EXPECT_EQ(lower[0]->side[boundary]->elem, upper[0]);
    lower[0]->side[boundary]->type = VMESH_ELEM_NONE, lower[0]->side[boundary]->elem = nullptr;
    check_plate(lower);
    // Every node and edge of both plates carries its positive id again.
    for (int id : {1, 11}) {
      const vmesh_surface_rec* s = vmesh_get_surface_by_id(id);
      for (const vmesh_node_rec* n : listed<vmesh_node_rec>(s->node_listing)) EXPECT_GT(n->id, 0);
      for (const vmesh_edge_rec* e : listed<vmesh_edge_rec>(s->edge_listing)) EXPECT_GT(e->id, 0);
    }
  }, "Discretization done");
  ASSERT_EQ(generate(plates + kInterface + "\n", "-p 32").number, -1) << shown();
  EXPECT_EQ(probe.runs(), 1);
  EXPECT_EQ(elements(4).size(), 2u);
}

// The unit square patch at height z, its curves given by `curve` and its meshing by
// `mesh`: vertices, curves and the patch numbered base + 1 ...
std::string square_patch(int base, const std::string& z, const std::string& curve, const std::string& mesh) {
  auto id = [&](int k) { return std::to_string(base + k); };
  std::string t;
  const char* xy[4] = {"0 0", "1 0", "1 1", "0 1"};
  for (int k = 0; k < 4; ++k) t += "VERTEX " + id(k + 1) + " XYZ " + xy[k] + " " + z + "\n";
  const int ends[4][2] = {{1, 2}, {2, 3}, {4, 3}, {1, 4}};
  for (int k = 0; k < 4; ++k)
    t += "CURVE " + id(k + 1) + " VERTEX " + id(ends[k][0]) + " " + id(ends[k][1]) + " " + curve + " OUTPUT NODE YES\n";
  t += "PATCH " + id(1) + " NORMAL 0 0 1 BOUNDARY CURVE " + id(1) + " " + id(2) + " -" + id(3) + " -" + id(4) + mesh +
       " ELEMGROUP 3 3\n";
  return t;
}

// The side links of an element; a triangle's lie in their own record, when it has one.
template <class R>
std::vector<const vmesh_elem_link_rec*> side_links(const R* x) {
  return {std::begin(x->side), std::end(x->side)};
}
std::vector<const vmesh_elem_link_rec*> side_links(const vmesh_face_rec* f) {
  return {vmesh_face_side(f, 0), vmesh_face_side(f, 1), vmesh_face_side(f, 2)};
}

// The side links of the elements of one listing: every link names an element of the
// listing that names this one back; their number is returned.
template <class R>
int reciprocal_links(const std::vector<R*>& elems, int type) {
  int links = 0;
  for (const R* x : elems)
    for (const vmesh_elem_link_rec* s : side_links(x)) {
      if (s == nullptr || s->elem == nullptr) continue;
      EXPECT_EQ(s->type, type);
      const auto* other = static_cast<const R*>(s->elem);
      EXPECT_NE(std::find(elems.begin(), elems.end(), other), elems.end());
      int back = 0;
      for (const vmesh_elem_link_rec* t : side_links(other)) back += t != nullptr && t->elem == x ? 1 : 0;
      EXPECT_EQ(back, 1);
      ++links;
    }
  return links;
}

// Two unit square patches one unit apart joined by a patch interface: each paired node
// lies straight across from its partner (to 1e-12), one hexahedron per quad pair or one
// wedge per triangle pair in the interface's group. With neighbour elements the
// interface's elements name those beside them across their lateral sides, as the
// elements of the first patch name theirs: with F elements of C sides over the eight
// boundary edges, C F - 8 links. Both patches take their two edges a side from the size
// (a prescribed count on the boundary of a free mesh would be withdrawn).
TEST_F(VmeshInterfaceNodesTest, APatchInterfaceJoinsThePairedNodesByHexahedraOrWedges) {
  struct Case {
    const char* name;
    const char* curve;
    const char* mesh;
    int corners;  // of the patch elements: 4 mapped quads, 3 free triangles
  };
  const Case cases[] = {{"mapped quadrilaterals", "SIZE 0.5", " QUAD MAP YES", 4}, {"triangles", "SIZE 0.5", "", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = square_patch(0, "0", c.curve, c.mesh) + square_patch(10, "1", c.curve, c.mesh) +
                             "INTERFACE 5 TYPE PATCH 1 11 ELEMGROUP 4 4\n";
    // The mesher's records are read before the output, which frees the quads, faces and
    // edges the interface's elements do not read; the model after the run.
    int paired_edges = 0;
    zk_test::VmeshRunEndProbe probe([&] {
      // The mesher's records: every edge between paired nodes is vertical, one per node of
      // a patch.
      const vmesh_interface_rec* i = vmesh_get_interface_by_id(5);
      const vmesh_interface_mesh_rec* m = vmesh_get_interface_mesh(i);
      const std::vector<vmesh_edge_rec*> pairs = listed<vmesh_edge_rec>(m->edges);
      paired_edges = static_cast<int>(pairs.size());
      for (const vmesh_edge_rec* e : pairs) {
        const double* a = e->node[0]->point;
        const double* b = e->node[1]->point;
        EXPECT_NEAR(a[0], b[0], 1e-12);
        EXPECT_NEAR(a[1], b[1], 1e-12);
        EXPECT_NEAR(std::fabs(a[2] - b[2]), 1.0, 1e-12);
      }
      const int F = c.corners == 4 ? static_cast<int>(interface_hexas(5).size())
                                   : static_cast<int>(listed<vmesh_wedge_rec>(m->wedges).size());
      const int links = c.corners * F - 8;
      const vmesh_patch_rec* lower = vmesh_get_patch_by_id(1);
      if (c.corners == 4) {
        EXPECT_EQ(reciprocal_links(interface_hexas(5), VMESH_ELEM_HEXA), links);
        EXPECT_EQ(reciprocal_links(listed<vmesh_quad_rec>(lower->quad_listing), VMESH_ELEM_QUAD), links);
      } else {
        EXPECT_EQ(reciprocal_links(listed<vmesh_wedge_rec>(m->wedges), VMESH_ELEM_WEDGE), links);
        EXPECT_EQ(reciprocal_links(listed<vmesh_face_rec>(lower->face_listing), VMESH_ELEM_FACE), links);
      }
    }, "Discretization done");
    ASSERT_EQ(generate(text, "-p 32").number, -1) << shown();
    EXPECT_EQ(probe.runs(), 1);
    {
      EXPECT_FALSE(says("Prescribed number of edges")) << shown();
      const auto patch_elems = elements(3);
      const size_t F = patch_elems.size() / 2;  // on each patch
      if (c.corners == 4) EXPECT_EQ(F, 4u);
      const auto joined = elements(4);
      ASSERT_EQ(joined.size(), F) << shown();
      const int C = c.corners;
      for (const auto& [id, n] : joined) {
        ASSERT_EQ(n.size(), 2u * C);
        const double z0 = xyz(n[0]).at(2);
        for (int k = 0; k < C; ++k) {
          const std::vector<double> a = xyz(n[k]), b = xyz(n[k + C]);
          EXPECT_NEAR(a[2], z0, 1e-12) << "element " << id;
          EXPECT_NEAR(std::fabs(b[2] - a[2]), 1.0, 1e-12) << "element " << id;
          EXPECT_NEAR(a[0], b[0], 1e-12) << "element " << id;
          EXPECT_NEAR(a[1], b[1], 1e-12) << "element " << id;
        }
      }
      EXPECT_EQ(paired_edges, model->nodes.GetSize() / 2);
    }
  }
}

// A curve whose node output is off (OUTPUT NO) still gets its mesh when a curve is fixed
// on it. The curve fixed on its middle half lists the nodes of that half, which reach the
// model; the end vertices of the outer curve, whose node output is off too and which no
// output element uses, stay out of it and count only in the total.
TEST_F(VmeshInterfaceNodesTest, NodesOfEntitiesWhoseNodeOutputIsOffStayOutOfTheModel) {
  const std::string fixed = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nCURVE 1 VERTEX 1 2 COUNT 4 OUTPUT NO\n"
                            "VERTEX 3 FIXED CURVE 1 T 0.25\nVERTEX 4 FIXED CURVE 1 T 0.75\n"
                            "CURVE 2 VERTEX 3 4 FIXED CURVE 1 ELEMGROUP 1\n";
  for (const char* options : {"", "-r 1"}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(generate(fixed, options).number, -1) << shown();
    EXPECT_TRUE(says("Number of nodes:           3 (FE)         5 (total)")) << shown();
    ASSERT_EQ(model->nodes.GetSize(), 3);
    std::vector<double> x;
    for (const std::vector<double>& p : model_points()) x.push_back(p[0]);
    std::sort(x.begin(), x.end());
    ASSERT_EQ(x.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[static_cast<size_t>(k)], 1.0 + k, 1e-12);
  }
}

}  // namespace
