// The finished mesh handed to the finite-element model: a surface mesh built directly
// from mesh records reaches a real model read from an input text with its groups,
// incidences and selections; renumbering reduces the profile that the model's skyline
// solver sees; the options the output pass refuses; the progress throttle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "GeneratorTestTypes.h"
#include "MFC/ZKModuleStateData.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_held_pools.h"
#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/zelto_glue.h"
#include "Vmesh/zelto_interface.h"
#include "VmeshRaised.h"
#include "VmeshTestCurves.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKMaterial/ZKMaterial.h"

ZK_GEN_TEST_TYPE(ZKVmeshOutBar_3D, 2, 0)
ZK_GEN_TEST_TYPE(ZKVmeshOutBar3_3D, 3, 0)
ZK_GEN_TEST_TYPE(ZKVmeshOutTria_3D, 3, 0)
ZK_GEN_TEST_TYPE(ZKVmeshOutTria6_3D, 6, 0)
ZK_GEN_TEST_TYPE(ZKVmeshOutQuad_3D, 4, 0)
ZK_GEN_TEST_TYPE(ZKVmeshOutTetra_3D, 4, 0)
ZK_GEN_TEST_TYPE(ZKVmeshOutHexa_3D, 8, 0)
ZK_GEN_TEST_TYPE(ZKVmeshOutTetra10_3D, 10, 12)

class ZKVmeshOutMaterial : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKVmeshOutMaterial, ZKMaterial)

 public:
  ZKVmeshOutMaterial() : ZKMaterial(0, 0) {}
  ZKVmeshOutMaterial(const ZKVmeshOutMaterial&) = default;
  int read() override { return 0; }
  void register_output_data(const CString&) const override {}
};
ZK_IMPLEMENT_OBJECT(ZKVmeshOutMaterial, ZKMaterial, 1)

namespace {

using zk_test::vmesh_raised;

// Groups: 1 triangles, 2 quads, 3 bars, 4 six-node triangles, 5 three-node bars,
// 6 tetras, 7 hexas, 8 ten-node tetras.
const char* const kModel =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"m\" TYPE \"ZKVmeshOutMaterial\"\n"
    "ELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKVmeshOutTria\"\n"
    "ELEMENT TYPE ID 2 NAME \"q\" TYPE \"ZKVmeshOutQuad\"\n"
    "ELEMENT TYPE ID 3 NAME \"b\" TYPE \"ZKVmeshOutBar\"\n"
    "ELEMENT TYPE ID 4 NAME \"t6\" TYPE \"ZKVmeshOutTria6\"\n"
    "ELEMENT TYPE ID 5 NAME \"b3\" TYPE \"ZKVmeshOutBar3\"\n"
    "ELEMENT TYPE ID 6 NAME \"te\" TYPE \"ZKVmeshOutTetra\"\n"
    "ELEMENT TYPE ID 7 NAME \"he\" TYPE \"ZKVmeshOutHexa\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1\n"
    "ELEMENT GROUP ID 3 TYPE 3 MATERIAL 1\nELEMENT GROUP ID 4 TYPE 4 MATERIAL 1\n"
    "ELEMENT GROUP ID 5 TYPE 5 MATERIAL 1\nELEMENT GROUP ID 6 TYPE 6 MATERIAL 1\n"
    "ELEMENT TYPE ID 8 NAME \"te10\" TYPE \"ZKVmeshOutTetra10\"\n"
    "ELEMENT GROUP ID 7 TYPE 7 MATERIAL 1\nELEMENT GROUP ID 8 TYPE 8 MATERIAL 1\n";

class VmeshMeshOutputTest : public GeneratorTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
    const zk_test::Raised r = run(kModel);
    ASSERT_EQ(r.number, -1) << r.text;
    zelto_output_state = zelto_output_state_rec{};
    saved_settings = vmesh_settings;
    vmesh_settings.o = vmesh_options_rec{};
    vmesh_model = vmesh_model_rec{};
    vmesh_create_mesh_pools(4);
  }
  void TearDown() override {
    vmesh_free_node_order();
    vmesh_destroy_mesh();
    free_geometry();
    vmesh_settings = saved_settings;
    vmesh_model = vmesh_model_rec{};
    GeneratorTest::TearDown();
  }

  // The curves and the ends made with them stay out of the registry; the square's
  // vertices and the surface are in it.
  void free_geometry() {
    for (vmesh_curve_rec* c : curves) {
      vmesh_vertex_rec* ends[2] = {c->vertex1, c->vertex2};
      vmesh_destroy_curve(c);
      delete c;
      for (int k = 0; k < 2; ++k) {
        vmesh_vertex_rec* v = ends[k];
        if (v == nullptr || (k == 1 && v == ends[0]) || vmesh_get_vertex_by_id(v->id) == v) continue;
        vmesh_destroy_vertex(v);
        delete v;
      }
    }
    curves.clear();
    vertex_ids.clear();
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
    surface = nullptr;
  }

  // Options that shape the mesh records (diagonal links) are set before they are made.
  void options(int degree, int renumbering, int spec) {
    vmesh_settings.o.degree = degree;
    vmesh_settings.o.renumbering = renumbering;
    vmesh_settings.o.output_spec = spec;
    vmesh_mesh.renumbering_type = renumbering;
  }

  // The unit square surface 5 with its four sides, curves 1 to 4, and vertices 11 to 14.
  void square_geometry() {
    const double k[] = {0, 0, 1, 1};
    const double net[] = {0, 0, 0, 1, 2, 0, 0, 1, 0, 2, 0, 1, 2, 2, 0, 1};
    surface = vmesh_create_surface(5, 1, 1, 4, k, 4, k, 2, 2, net);
    vmesh_mesh_entity_rec* s = vmesh_get_mesh_entity(surface);
    s->property = 7;
    s->elem_group[0] = 1;
    s->elem_group[1] = 2;
    s->elem_prop = "plate";
    s->node_prop = "plate_nodes";
    for (int i = 0; i < 4; ++i) {
      vertex_ids.push_back(11 + i);
      vmesh_register_entity(VMESH_VERTEX, vmesh_create_vertex(11 + i));
      vmesh_curve_rec* c = vmesh_create_curve(1 + i);
      c->elem_group = 3;
      c->property = 20 + i;
      curves.push_back(c);
    }
    curves[0]->elem_prop = new char[7];
    std::snprintf(curves[0]->elem_prop, 7, "%s", "bottom");
  }

  vmesh_vertex_rec* vertex(int k) { return vmesh_get_vertex_by_id(11 + k); }

  // A 3 x 3 grid of nodes on the square: corners on vertices, side midpoints on the
  // curves, the centre on the surface; quads below, four triangles above.
  void square_mesh() {
    square_geometry();
    auto at = [&](int i, int j) -> vmesh_node_rec*& { return grid[i][j]; };
    const double t = 0.5;
    auto make = [&](int i, int j) {
      const double p[3] = {1.0 * i, 1.0 * j, 0.0};
      const bool ci = i != 1, cj = j != 1;
      if (ci && cj) return vmesh_create_node(p, nullptr, VMESH_VERTEX, vertex((i ? 1 : 0) + (j ? 2 : 0)), nullptr);
      if (!ci && !cj) {
        const double uv[2] = {0.5, 0.5};
        return vmesh_create_node(p, uv, VMESH_SURFACE, surface, nullptr);
      }
      // Curves: 1 bottom, 2 right, 3 top, 4 left.
      vmesh_curve_rec* c = j == 0 ? curves[0] : i == 2 ? curves[1] : j == 2 ? curves[2] : curves[3];
      return vmesh_create_node(p, &t, VMESH_CURVE, c, nullptr);
    };
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) at(i, j) = make(i, j);
    auto boundary_curve = [&](int i0, int j0, int i1, int j1) -> vmesh_curve_rec* {
      if (j0 == 0 && j1 == 0) return curves[0];
      if (i0 == 2 && i1 == 2) return curves[1];
      if (j0 == 2 && j1 == 2) return curves[2];
      if (i0 == 0 && i1 == 0) return curves[3];
      return nullptr;
    };
    auto join = [&](int i0, int j0, int i1, int j1) {
      vmesh_curve_rec* c = boundary_curve(i0, j0, i1, j1);
      vmesh_create_edge(at(i0, j0), at(i1, j1), c != nullptr ? VMESH_CURVE : VMESH_SURFACE,
                        c != nullptr ? static_cast<void*>(c) : surface, nullptr);
    };
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 2; ++i) join(i, j, i + 1, j);
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) join(i, j, i, j + 1);
    join(0, 1, 1, 2);  // the diagonals of the upper triangles
    join(1, 1, 2, 2);
    quad(at(0, 0), at(1, 0), at(1, 1), at(0, 1));
    quad(at(1, 0), at(2, 0), at(2, 1), at(1, 1));
    face(at(0, 1), at(1, 1), at(1, 2));
    face(at(0, 1), at(1, 2), at(0, 2));
    face(at(1, 1), at(2, 1), at(2, 2));
    face(at(1, 1), at(2, 2), at(1, 2));
  }

  vmesh_face_rec* face(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c) {
    vmesh_face_rec* f = vmesh_create_face(a, b, c, VMESH_SURFACE, surface, nullptr, nullptr);
    vmesh_node_rec* n[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) vmesh_link_edge_face(vmesh_find_edge(n[i], n[(i + 1) % 3]), f);
    return f;
  }
  vmesh_quad_rec* quad(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d) {
    vmesh_quad_rec* q = vmesh_create_quad(a, b, c, d, VMESH_SURFACE, surface, nullptr);
    vmesh_node_rec* n[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) vmesh_add_item_to_head(vmesh_edge_quad_list(vmesh_find_edge(n[i], n[(i + 1) % 4])), q);
    return q;
  }

  void output() {
    vmesh_renumber_mesh();
    const zk_test::Raised r = vmesh_raised([] { vmesh_store_mesh_on_file(); });
    ASSERT_EQ(r.number, -1) << r.text;
  }

  ZKElementGroup& group(int g) { return model->element_groups(g); }
  // Element user id -> node user ids of group g.
  std::map<int, std::vector<int>> elements(int g) {
    std::map<int, std::vector<int>> out;
    for (int i = 1; i <= group(g).elements.GetSize(); ++i) {
      ZKElement& el = group(g).elements(i);
      if (static_cast<int>(el.element_id) == 0) continue;
      std::vector<int>& v = out[el.element_id.get_ref_id()];
      for (int k = 1; k <= el.incidences.GetSize(); ++k) v.push_back(el.incidences(k).get_ref_id());
    }
    return out;
  }
  ZKNode* node(int ref) {
    const int p = model->nodes_smart_ids_map.get_id(ref, -1, 1);
    return p >= 1 && p <= model->nodes.GetSize() ? &model->nodes(p) : nullptr;
  }
  // The profile of the model's node numbering as a skyline solver stores it: for every
  // node the span from the smallest node number of the elements it belongs to.
  double skyline_profile() {
    std::map<int, int> lowest;
    for (int g = 1; g <= model->element_groups.GetSize(); ++g)
      for (auto& [id, nodes] : elements(g)) {
        const int m = *std::min_element(nodes.begin(), nodes.end());
        for (int n : nodes) lowest[n] = lowest.count(n) ? std::min(lowest[n], m) : m;
      }
    double p = 0.0;
    for (auto& [n, m] : lowest) p += n - m + 1;
    return p;
  }
  std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  vmesh_settings_rec saved_settings;
  vmesh_surface_rec* surface = nullptr;
  std::vector<vmesh_curve_rec*> curves;
  std::vector<int> vertex_ids;
  vmesh_node_rec* grid[3][3] = {};
};

TEST_F(VmeshMeshOutputTest, ASurfaceMeshReachesTheModelWithGroupsIncidencesAndSelections) {
  options(1, 0, 0);
  generator().prop_generation = 2;
  square_mesh();
  output();
  // Nodes: pool order numbering, at the coordinates of the records.
  ASSERT_EQ(model->nodes.GetSize(), 9);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      ZKNode* n = node(grid[i][j]->id);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->coords(1), i);
      EXPECT_EQ(n->coords(2), j);
    }
  EXPECT_EQ(grid[0][0]->id, 1);
  EXPECT_EQ(grid[2][2]->id, 9);
  // Elements: the eight curve edges, then the four triangles, then the two quads.
  const auto bars = elements(3), trias = elements(1), quads = elements(2);
  EXPECT_EQ(bars.size(), 8u);
  EXPECT_EQ(trias.size(), 4u);
  EXPECT_EQ(quads.size(), 2u);
  EXPECT_EQ(trias.begin()->first, 9);
  EXPECT_EQ(quads.begin()->first, 13);
  EXPECT_EQ(quads.at(13), (std::vector<int>{1, 2, 5, 4}));
  EXPECT_EQ(trias.at(9), (std::vector<int>{4, 5, 8}));
  // Named selections: the surface's elements with their groups, the surface's nodes,
  // the bottom curve's edges.
  EXPECT_EQ(sorted(ids("plate")), (std::vector<int>{9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(sorted(ids("plate_&G")), (std::vector<int>{1, 1, 1, 1, 2, 2}));
  EXPECT_EQ(ids("plate_nodes"), (std::vector<int>{5}));
  EXPECT_EQ(ids("bottom").size(), 2u);
  // Generated selections by entity.
  EXPECT_EQ(sorted(ids("$E$S5")), (std::vector<int>{9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(ids("$N$S5"), (std::vector<int>{5}));
  EXPECT_EQ(ids("$N$C1"), (std::vector<int>{2}));
  EXPECT_EQ(ids("$E$C1"), ids("bottom"));
  EXPECT_EQ(ids("$N$V11"), (std::vector<int>{1}));
  EXPECT_EQ(ids("$N$V14"), (std::vector<int>{9}));
}

// With the secondary bit the node is also listed for the entities it lies on, and its own
// entity is recorded again before its selection: the fallback of the semiautomatic names
// finds the vertex, not the last secondary entity.
// The square mesh with the right side curve's output switched off (nodes and bars) and a
// second node of that curve, beyond the mesh and joined to its top corner by a curve
// edge: the output elements use the curve's node at (2, 1), nothing uses the other one.
class VmeshHeldBackNodesTest : public VmeshMeshOutputTest {
 protected:
  vmesh_node_rec* unused = nullptr;
  void build(int renumbering) {
    options(1, renumbering, 0);
    square_mesh();
    curves[1]->output_nodes = curves[1]->output_elems = 0;
    const double p[3] = {2.0, 3.0, 0.0}, t = 1.5;
    unused = vmesh_create_node(p, &t, VMESH_CURVE, curves[1], nullptr);
    vmesh_create_edge(grid[2][2], unused, VMESH_CURVE, curves[1], nullptr);
    output();
  }
  // Nine nodes in the model, numbered 1 to 9, at the grid points; ten in the total; the
  // six bars of the other curves (of fifteen edges), the four triangles and two quads.
  void check() {
    EXPECT_EQ(vmesh_run.fe_counts[0], 9u);
    EXPECT_EQ(vmesh_run.total_counts[0], 10u);
    EXPECT_EQ(vmesh_run.fe_counts[1], 6u);
    EXPECT_EQ(vmesh_run.total_counts[1], 15u);  // every edge made
    ASSERT_EQ(model->nodes.GetSize(), 9);
    std::vector<int> ids;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        ids.push_back(grid[i][j]->id);
        ZKNode* n = node(grid[i][j]->id);
        ASSERT_NE(n, nullptr) << i << " " << j;
        EXPECT_EQ(n->coords(1), i);
        EXPECT_EQ(n->coords(2), j);
      }
    EXPECT_EQ(sorted(ids), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int p = 1; p <= model->nodes.GetSize(); ++p) EXPECT_NE(model->nodes(p).coords(2), 3.0);
    EXPECT_EQ(elements(3).size(), 6u);
    EXPECT_EQ(elements(1).size(), 4u);
    EXPECT_EQ(elements(2).size(), 2u);
  }
};

TEST_F(VmeshHeldBackNodesTest, InPoolOrder) {
  build(0);
  check();
}

// The ordering never reaches the held-back node through the edge that joins it.
TEST_F(VmeshHeldBackNodesTest, WithNodeRenumbering) {
  build(1);
  ASSERT_NE(vmesh_renum.node_order, nullptr);
  EXPECT_EQ(vmesh_renum.order_size, 9);
  check();
}

TEST_F(VmeshMeshOutputTest, SecondaryClassificationKeepsTheNodesOwnSelections) {
  struct Case {
    const char* what;
    int generation;
    const char* list;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"vertex list in semiautomatic mode", 1, "$N$V11", {1}},
      {"curve list: its node and its end vertices", 2, "$N$C1", {1, 2, 3}},
      {"vertex listed for its curves", 2, "$N$C4", {1, 4, 7}},
      {"boundary nodes listed for the surface", 2, "$N$S5", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_model();
    ASSERT_EQ(run(kModel).number, -1);
    vmesh_destroy_mesh();
    free_geometry();
    vmesh_create_mesh_pools(4);
    options(1, 0, VMESH_OUT_SECONDARY);
    generator().prop_generation = c.generation;
    square_mesh();
    output();
    EXPECT_EQ(sorted(ids(c.list)), c.expected);
  }
}

TEST_F(VmeshMeshOutputTest, QuadraticElementsCarryTheirEdgeMidNodes) {
  options(2, 0, 0);
  square_geometry();
  vmesh_mesh_entity_rec* s = vmesh_get_mesh_entity(surface);
  s->elem_group[0] = 4;
  curves[0]->elem_group = 5;
  const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0}, p2[3] = {0, 2, 0}, uv[2] = {0.1, 0.1};
  vmesh_node_rec* a = vmesh_create_node(p0, nullptr, VMESH_VERTEX, vertex(0), nullptr);
  vmesh_node_rec* b = vmesh_create_node(p1, nullptr, VMESH_VERTEX, vertex(1), nullptr);
  vmesh_node_rec* c = vmesh_create_node(p2, uv, VMESH_SURFACE, surface, nullptr);
  vmesh_edge_rec* ab = vmesh_create_edge(a, b, VMESH_CURVE, curves[0], nullptr);
  vmesh_edge_rec* bc = vmesh_create_edge(b, c, VMESH_SURFACE, surface, nullptr);
  vmesh_edge_rec* ca = vmesh_create_edge(c, a, VMESH_SURFACE, surface, nullptr);
  face(a, b, c);
  vmesh_node_rec* mids[3];
  for (int k = 0; vmesh_edge_rec* e : {ab, bc, ca}) mids[k++] = vmesh_create_edge_midnode(e);
  output();
  EXPECT_EQ(model->nodes.GetSize(), 6);
  const auto trias = elements(4), bars = elements(5);
  ASSERT_EQ(trias.size(), 1u);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(trias.begin()->second, (std::vector<int>{a->id, b->id, c->id, mids[0]->id, mids[1]->id, mids[2]->id}));
  EXPECT_EQ(bars.begin()->second, (std::vector<int>{a->id, b->id, mids[0]->id}));
  // The mid-node of the curve edge sits at the middle of its edge without -B.
  ZKNode* m = node(mids[0]->id);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->coords(1), 1.0);
}

// The optional element data (boundary entities, neighbours, iso types) change nothing in
// what the model receives.
TEST_F(VmeshMeshOutputTest, ElementDataBitsLeaveTheModelAsItIs) {
  options(1, 0, VMESH_OUT_BOUNDARY | VMESH_OUT_NEIGHBOURS | VMESH_OUT_ISO_TYPE | VMESH_OUT_SECONDARY);
  generator().prop_generation = 2;
  square_mesh();
  output();
  EXPECT_EQ(model->nodes.GetSize(), 9);
  EXPECT_EQ(elements(1).size(), 4u);
  EXPECT_EQ(elements(2).at(13), (std::vector<int>{1, 2, 5, 4}));
  EXPECT_EQ(sorted(ids("plate")), (std::vector<int>{9, 10, 11, 12, 13, 14}));
}

// Volume elements of a region: the region's groups by kind, the hooks' node orders, the
// region's element selection and its generated lists.
TEST_F(VmeshMeshOutputTest, RegionElementsGoToTheRegionsGroupsAndSelections) {
  options(1, 0, VMESH_OUT_SECONDARY);
  generator().prop_generation = 2;
  int32_t region_record[4] = {9, 0, 0, 0};  // a region: its id first
  auto* region = reinterpret_cast<vmesh_region_rec*>(region_record);
  vmesh_mesh_entity_rec* r = vmesh_get_mesh_entity(region);
  r->elem_group[0] = 6;
  r->elem_group[3] = 7;
  r->elem_prop = "block";
  vmesh_node_rec* n[9];
  for (int k = 0; k < 8; ++k) {
    const double p[3] = {1.0 * (((k + 1) / 2) % 2), 1.0 * ((k / 2) % 2), 1.0 * (k / 4)};
    n[k] = vmesh_create_node(p, nullptr, VMESH_REGION, region, nullptr);
  }
  const double apex[3] = {0.5, 0.5, -1.0};
  n[8] = vmesh_create_node(apex, nullptr, VMESH_REGION, region, nullptr);
  vmesh_create_hexa(n, VMESH_REGION, region, nullptr);
  vmesh_create_tetra(n[0], n[1], n[2], n[8], region, nullptr);
  output();
  const auto tetras = elements(6), hexas = elements(7);
  ASSERT_EQ(tetras.size(), 1u);
  ASSERT_EQ(hexas.size(), 1u);
  EXPECT_EQ(tetras.begin()->first, 1);
  EXPECT_EQ(tetras.begin()->second, (std::vector<int>{1, 2, 3, 9}));
  EXPECT_EQ(hexas.begin()->first, 2);
  EXPECT_EQ(hexas.begin()->second, (std::vector<int>{5, 6, 7, 8, 1, 2, 3, 4}));
  EXPECT_EQ(ids("block"), (std::vector<int>{1, 2}));
  EXPECT_EQ(ids("block_&G"), (std::vector<int>{6, 7}));
  EXPECT_EQ(ids("$E$R9"), (std::vector<int>{1, 2}));
  EXPECT_EQ(ids("$N$R9").size(), 9u);
}

// Two tetrahedra of a region on a shared region face, every node pair an edge with its
// mid-node. Once the nodes are in the model, the output frees what the volume elements do
// not read: the edges (their mid-nodes gathered first), faces and quads, and the element
// links and the tetrahedra as they are passed unless the neighbours read them; with the
// boundary data they read it all. The elements reach the model as with every record kept.
TEST_F(VmeshMeshOutputTest, VolumeElementsFreeWhatTheyDoNotReadBeforeTheyReachTheModel) {
  struct Case {
    const char* name;
    int degree, spec;
    bool links_kept, all_kept, nodes_kept;
  };
  const Case cases[] = {{"linear", 1, 0, false, false, false},
                        {"quadratic", 2, 0, false, false, true},
                        {"quadratic with neighbours", 2, VMESH_OUT_NEIGHBOURS, true, false, true},
                        {"quadratic with boundary data", 2, VMESH_OUT_BOUNDARY, true, true, true},
                        {"linear with boundary and neighbours", 1, VMESH_OUT_BOUNDARY | VMESH_OUT_NEIGHBOURS, true, true,
                         true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    options(c.degree, 0, c.spec);
    int32_t region_record[4] = {9, 0, 0, 0};
    auto* region = reinterpret_cast<vmesh_region_rec*>(region_record);
    vmesh_get_mesh_entity(region)->elem_group[0] = c.degree == 1 ? 6 : 8;
    const double p[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    vmesh_node_rec* n[5];
    for (int k = 0; k < 5; ++k) n[k] = vmesh_create_node(p[k], nullptr, VMESH_REGION, region, nullptr);
    std::map<std::pair<int, int>, vmesh_edge_rec*> edges;
    for (int a = 0; a < 5; ++a)
      for (int b = a + 1; b < 5; ++b)
        if (a != 0 || b != 4) edges[{a, b}] = vmesh_create_edge(n[a], n[b], VMESH_REGION, region, nullptr);
    if (c.degree == 2)
      for (auto& [pair, e] : edges) vmesh_create_edge_midnode(e);
    vmesh_create_face(n[1], n[2], n[3], VMESH_REGION, region, nullptr, vmesh_mesh.region_face_pool);
    vmesh_create_tetra(n[0], n[1], n[2], n[3], region, nullptr);
    vmesh_create_tetra(n[4], n[2], n[1], n[3], region, nullptr);
    const long blocks = vmesh_get_held_pools().blocks;
    vmesh_renumber_mesh();
    // The mid-nodes' ids as numbered, read while their edges are there.
    std::map<std::pair<int, int>, int> mid_ids;
    for (auto& [pair, e] : edges) {
      const vmesh_node_rec* mid = vmesh_edge_midnode(e);
      mid_ids[pair] = mid != nullptr ? mid->id : 0;
    }
    int corner_ids[5];
    for (int k = 0; k < 5; ++k) corner_ids[k] = n[k]->id;
    const double peak = vmesh_run.memory_peak, current = vmesh_run.memory_current;
    const zk_test::Raised r = vmesh_raised([] { vmesh_store_mesh_on_file(); });
    ASSERT_EQ(r.number, -1) << r.text;
    // The run's memory report keeps its peak; what was freed leaves the current count.
    EXPECT_EQ(vmesh_run.memory_peak, peak);
    EXPECT_EQ(vmesh_run.memory_current < current, !c.all_kept);

    const vmesh_mesh_rec& m = vmesh_mesh;
    EXPECT_EQ(m.node_pool != nullptr, c.nodes_kept);
    EXPECT_EQ(m.tetra_pool != nullptr, c.links_kept);
    EXPECT_EQ(m.edge_pool != nullptr, c.all_kept);
    EXPECT_EQ(m.region_face_pool != nullptr, c.all_kept);
    EXPECT_EQ(m.face_pool != nullptr, c.all_kept);
    EXPECT_EQ(m.quad_pool != nullptr, c.all_kept);
    EXPECT_EQ(m.face_link_pool != nullptr, c.links_kept);
    EXPECT_EQ(vmesh_get_held_pools().blocks < blocks, !c.all_kept);
    if (c.nodes_kept) EXPECT_EQ(n[0]->edges != nullptr, c.all_kept);

    // Corners, then the mid-nodes of 1-2, 2-3, 3-1, 1-4, 2-4, 3-4.
    auto mid = [&](int a, int b) { return mid_ids.at({std::min(a, b), std::max(a, b)}); };
    const auto tetras = elements(c.degree == 1 ? 6 : 8);
    ASSERT_EQ(tetras.size(), 2u);
    const int corners[2][4] = {{0, 1, 2, 3}, {4, 2, 1, 3}};
    int t = 0;
    for (const auto& [id, got] : tetras) {
      const int* q = corners[t++];
      std::vector<int> want;
      for (int k = 0; k < 4; ++k) want.push_back(corner_ids[q[k]]);
      if (c.degree == 2) {
        const int pairs[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
        for (const auto& e : pairs) want.push_back(mid(q[e[0]], q[e[1]]));
      }
      EXPECT_EQ(got, want) << "tetra " << id;
    }
    if (c.degree == 2) EXPECT_EQ(model->nodes.GetSize(), 5 + 9);
    model->element_groups(c.degree == 1 ? 6 : 8).elements.SetSize(0, -1);
  }
}

// What of the mesh records is still there when the hand-over reports its progress during
// the nodes, as a progress receiver of the model sees it.
class PoolsAtFirstReport : public ZKFEMProgressReport {
 public:
  struct seen {
    bool reported = false, edges = false, faces = false, links = false;
  };
  explicit PoolsAtFirstReport(seen& s) : s_(s) {}
  void report_task(unsigned, CString&, int, int, unsigned) override {}
  void report_location(unsigned level, AB_UM<int, int>&) override {
    if (level != 1003 || s_.reported) return;
    const vmesh_mesh_rec& m = vmesh_mesh;
    s_ = {true, m.edge_pool != nullptr, m.face_pool != nullptr || m.region_face_pool != nullptr,
          m.face_link_pool != nullptr};
  }
  void report_message(int, const char*, int, const char*, const char* const*, int) override {}

 private:
  seen& s_;
};

// The nodes of a linear mesh of volume elements read none of the edges, faces or element
// links: those go before the nodes reach the model (the links stay for the neighbours),
// unless a node's output reads them (its secondary classification walks its edges) or the
// mesh is quadratic (mid-nodes are placed from the edges). The elements are the same.
TEST_F(VmeshMeshOutputTest, ALinearVolumeMeshFreesEdgesFacesAndLinksBeforeItsNodes) {
  struct Case {
    const char* name;
    int degree, spec;
    bool edges, links;  // still there while the nodes are handed over
  };
  const Case cases[] = {{"linear", 1, 0, false, false},
                        {"linear with neighbours", 1, VMESH_OUT_NEIGHBOURS, false, true},
                        {"linear with the secondary classification", 1, VMESH_OUT_SECONDARY, true, true},
                        {"quadratic", 2, 0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    options(c.degree, 0, c.spec);
    int32_t region_record[4] = {9, 0, 0, 0};
    auto* region = reinterpret_cast<vmesh_region_rec*>(region_record);
    vmesh_get_mesh_entity(region)->elem_group[0] = c.degree == 1 ? 6 : 8;
    const double p[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    vmesh_node_rec* n[5];
    for (int k = 0; k < 5; ++k) n[k] = vmesh_create_node(p[k], nullptr, VMESH_REGION, region, nullptr);
    std::vector<vmesh_edge_rec*> edges;
    for (int a = 0; a < 5; ++a)
      for (int b = a + 1; b < 5; ++b)
        if (a != 0 || b != 4) edges.push_back(vmesh_create_edge(n[a], n[b], VMESH_REGION, region, nullptr));
    if (c.degree == 2)
      for (vmesh_edge_rec* e : edges) vmesh_create_edge_midnode(e);
    vmesh_create_face(n[1], n[2], n[3], VMESH_REGION, region, nullptr, vmesh_mesh.region_face_pool);
    vmesh_create_tetra(n[0], n[1], n[2], n[3], region, nullptr);
    vmesh_create_tetra(n[4], n[2], n[1], n[3], region, nullptr);
    PoolsAtFirstReport::seen seen;
    model->set_progress_report(new PoolsAtFirstReport(seen));
    vmesh_renumber_mesh();
    int corner_ids[5];  // the node records of a linear mesh may go before its tetrahedra
    for (int k = 0; k < 5; ++k) corner_ids[k] = n[k]->id;
    const zk_test::Raised r = vmesh_raised([] { vmesh_store_mesh_on_file(); });
    ASSERT_EQ(r.number, -1) << r.text;
    model->clear_progress_report();
    ASSERT_TRUE(seen.reported);
    EXPECT_EQ(seen.edges, c.edges);
    EXPECT_EQ(seen.faces, c.edges);
    EXPECT_EQ(seen.links, c.links);
    const auto tetras = elements(c.degree == 1 ? 6 : 8);
    ASSERT_EQ(tetras.size(), 2u);
    const int corners[2][4] = {{0, 1, 2, 3}, {4, 2, 1, 3}};
    int t = 0;
    for (const auto& [id, got] : tetras) {
      const int* q = corners[t++];
      ASSERT_GE(got.size(), 4u);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], corner_ids[q[k]]) << "tetra " << id << " corner " << k;
    }
    model->element_groups(c.degree == 1 ? 6 : 8).elements.SetSize(0, -1);
  }
}

// A linear mesh of tetrahedra only lets its node records go before the tetrahedra reach the
// model, which then name the nodes they named: across the pool's blocks (ten tetrahedra a
// block here, the last one partly filled) and past a removed tetrahedron. With the
// neighbours asked for, the nodes stay and the elements are the same; the ids are taken
// block by block on several threads as on one.
TEST_F(VmeshMeshOutputTest, LinearTetrahedraNameTheirNodesAfterTheNodeRecordsWent) {
  struct Case {
    const char* name;
    int spec;
    bool nodes_kept;
    int threads;
  };
  const Case cases[] = {{"linear", 0, false, 1},
                        {"linear on three threads", 0, false, 3},
                        {"linear with neighbours", VMESH_OUT_NEIGHBOURS, true, 1}};
  const vmesh_run_rec run_before = vmesh_run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmesh_run.threads = c.threads;
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    options(1, 0, c.spec);
    int32_t region_record[4] = {9, 0, 0, 0};
    auto* region = reinterpret_cast<vmesh_region_rec*>(region_record);
    vmesh_get_mesh_entity(region)->elem_group[0] = 6;
    // A fan of 23 tetrahedra round the axis from node a to node b, on a ring of 24 nodes.
    const double pa[3] = {0, 0, 0}, pb[3] = {0, 0, 1};
    vmesh_node_rec* a = vmesh_create_node(pa, nullptr, VMESH_REGION, region, nullptr);
    vmesh_node_rec* b = vmesh_create_node(pb, nullptr, VMESH_REGION, region, nullptr);
    std::vector<vmesh_node_rec*> ring;
    for (int k = 0; k < 24; ++k) {
      const double t = 2 * 3.14159265358979 * k / 24, q[3] = {std::cos(t), std::sin(t), 0.5};
      ring.push_back(vmesh_create_node(q, nullptr, VMESH_REGION, region, nullptr));
    }
    std::vector<vmesh_tetra_rec*> tetras;
    for (int k = 0; k < 23; ++k) tetras.push_back(vmesh_create_tetra(a, b, ring[k], ring[k + 1], region, nullptr));
    vmesh_renumber_mesh();
    tetras[11]->id = 0;  // removed: not handed over
    std::map<int, std::vector<int>> want;
    for (const vmesh_tetra_rec* t : tetras)
      if (t->id != 0) want[t->id] = {t->node[0]->id, t->node[1]->id, t->node[2]->id, t->node[3]->id};
    ASSERT_EQ(want.size(), 22u);
    const zk_test::Raised r = vmesh_raised([] { vmesh_store_mesh_on_file(); });
    ASSERT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(vmesh_mesh.node_pool != nullptr, c.nodes_kept);
    EXPECT_EQ(vmesh_mesh.coord_pool != nullptr, c.nodes_kept);
    EXPECT_EQ(elements(6), want);
    model->element_groups(6).elements.SetSize(0, -1);
  }
  vmesh_run = run_before;
}

// A mesh of linear tetrahedra counts the tetrahedra that name each node before the nodes
// go, and each node's cell takes room for its node, its reference copy and those elements
// at once: fans of tetrahedra round an axis, one removed or none, the axis named from more
// elements than a cell's array holds in the last. Every cell ends with its room filled (but
// for the smallest array, four) and names the node's elements. Counted on several threads
// (block by block, the axis nodes' counts shared), the counts are the same.
TEST_F(VmeshMeshOutputTest, LinearTetrahedraGiveEachNodeCellTheRoomOfItsElements) {
  const struct {
    int tetras, removed;  // -1: none removed
    int threads;
  } cases[] = {{20, 7, 1}, {41, -1, 1}, {70, 0, 1}, {70, 0, 4}, {41, -1, 3}};
  const vmesh_run_rec run_before = vmesh_run;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tetras << " tetrahedra, " << c.threads << " threads");
    vmesh_run.threads = c.threads;
    fresh_model();
    ASSERT_EQ(run(kModel).number, -1);
    zelto_output_state = zelto_output_state_rec{};
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    options(1, 0, 0);
    int32_t region_record[4] = {9, 0, 0, 0};
    auto* region = reinterpret_cast<vmesh_region_rec*>(region_record);
    vmesh_get_mesh_entity(region)->elem_group[0] = 6;
    const double pa[3] = {0, 0, 0}, pb[3] = {0, 0, 1};
    vmesh_node_rec* a = vmesh_create_node(pa, nullptr, VMESH_REGION, region, nullptr);
    vmesh_node_rec* b = vmesh_create_node(pb, nullptr, VMESH_REGION, region, nullptr);
    std::vector<vmesh_node_rec*> ring;
    for (int k = 0; k <= c.tetras; ++k) {
      const double t = 2 * 3.14159265358979 * k / (c.tetras + 1), q[3] = {std::cos(t), std::sin(t), 0.5};
      ring.push_back(vmesh_create_node(q, nullptr, VMESH_REGION, region, nullptr));
    }
    std::vector<vmesh_tetra_rec*> tetras;
    for (int k = 0; k < c.tetras; ++k) tetras.push_back(vmesh_create_tetra(a, b, ring[k], ring[k + 1], region, nullptr));
    vmesh_renumber_mesh();
    if (c.removed >= 0) tetras[static_cast<size_t>(c.removed)]->id = 0;
    std::map<int, int> uses;  // node id: tetrahedra handed over that name it
    for (const vmesh_tetra_rec* t : tetras)
      if (t->id != 0)
        for (const vmesh_node_rec* n : t->node) ++uses[n->id];
    const zk_test::Raised r = vmesh_raised([] { vmesh_store_mesh_on_file(); });
    ASSERT_EQ(r.number, -1) << r.text;
    SIdM<int, int>& cells = model->nodes_smart_ids_map;
    ASSERT_EQ(cells.GetSize(), c.tetras + 3);
    for (int i = 1; i <= cells.GetSize(); ++i) {
      const int id = cells.get_ref_id(i), named = uses[id] + 2;
      EXPECT_EQ(cells(i).number_of_id_ptrs(), named) << "node " << id;
      EXPECT_EQ(cells(i).id_ptrs.room(), named > SIdRegistry::kArrayLimit ? -1 : std::max(named, 4)) << "node " << id;
    }
    EXPECT_EQ(elements(6).size(), static_cast<size_t>(c.tetras - (c.removed >= 0 ? 1 : 0)));
    model->element_groups(6).elements.SetSize(0, -1);
  }
  vmesh_run = run_before;
}

// Mid-nodes of curve edges: with -B moved onto the circle they belong to (from halfway
// between the chord's middle and the curve point at the mean parameter), left in place
// without it and on a straight curve.
TEST_F(VmeshMeshOutputTest, CurveMidNodesGoOntoTheCurveWithBoundaryConformingElements) {
  const double R = 3.0;
  struct Case {
    const char* what;
    bool conforming, straight;
    double x, y;  // expected position
  };
  // Start: ((1.5, 1.5) + C(0.5) = (1.8, 2.4)) / 2 = (1.65, 1.95); its foot on the circle.
  const double phi = std::atan2(1.95, 1.65);
  const std::vector<Case> cases = {
      {"-B on the quarter circle", true, false, R * std::cos(phi), R * std::sin(phi)},
      {"without -B", false, false, 1.5, 1.5},
      {"-B on a straight curve", true, true, 1.5, 1.5},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_model();
    ASSERT_EQ(run(kModel).number, -1);
    vmesh_create_mesh_pools(4);
    options(2, 0, 0);
    vmesh_mesh.boundary_conforming = c.conforming ? 1 : 0;
    vmesh_curve_rec* arc = vmesh_test::make_curve(40 + k++, 2, {0, 0, 0, 1, 1, 1},
                                                  {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2}, vertex_ids);
    curves.push_back(arc);
    arc->elem_group = 5;
    arc->straight = c.straight ? 1 : 0;
    const double A[3] = {R, 0, 0}, B[3] = {0, R, 0};
    vmesh_node_rec* a = vmesh_create_node(A, nullptr, VMESH_VERTEX, arc->vertex1, nullptr);
    vmesh_node_rec* b = vmesh_create_node(B, nullptr, VMESH_VERTEX, arc->vertex2, nullptr);
    vmesh_node_rec* m = vmesh_create_edge_midnode(vmesh_create_edge(a, b, VMESH_CURVE, arc, nullptr));
    output();
    ZKNode* n = node(m->id);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->coords(1), c.x, 1e-5);
    EXPECT_NEAR(n->coords(2), c.y, 1e-5);
    if (c.conforming && !c.straight) EXPECT_NEAR(std::hypot(n->coords(1), n->coords(2)), R, 1e-12);
    vmesh_destroy_mesh();
  }
}

// A mid-node of a surface edge on the quarter cylinder of radius 2 (u = tan(phi / 2),
// v along z from 0 to 3) goes with -B onto the cylinder, radially from the chord's middle.
TEST_F(VmeshMeshOutputTest, SurfaceMidNodesGoOntoTheSurfaceWithBoundaryConformingElements) {
  const double R = 2.0;
  const double k1[] = {0, 0, 1, 1}, k2[] = {0, 0, 0, 1, 1, 1};
  const double net[] = {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2, R, 0, 3, 1, R, R, 3, 1, 0, R, 3, 2};
  surface = vmesh_create_surface(8, 2, 1, 6, k2, 4, k1, 3, 2, net);
  options(2, 0, VMESH_OUT_PARAMS | VMESH_OUT_NORMAL);
  vmesh_mesh.boundary_conforming = 1;
  const double ua = 0.2, ub = 0.8, v = 0.5;
  vmesh_node_rec* ends[2];
  for (int k = 0; k < 2; ++k) {
    const double uv[2] = {k == 0 ? ua : ub, v};
    double p[3];
    vmesh_get_surface_point(surface, uv[0], uv[1], p);
    ends[k] = vmesh_create_node(p, uv, VMESH_SURFACE, surface, nullptr);
  }
  vmesh_node_rec* m = vmesh_create_edge_midnode(vmesh_create_edge(ends[0], ends[1], VMESH_SURFACE, surface, nullptr));
  output();
  const double phi = std::atan(ua) + std::atan(ub);  // the mean of 2 atan(u) at both ends
  ZKNode* n = node(m->id);
  ASSERT_NE(n, nullptr);
  EXPECT_NEAR(n->coords(1), R * std::cos(phi), 1e-6);
  EXPECT_NEAR(n->coords(2), R * std::sin(phi), 1e-6);
  EXPECT_NEAR(n->coords(3), 1.5, 1e-9);
  EXPECT_NEAR(std::hypot(n->coords(1), n->coords(2)), R, 1e-12);
}

// The same mid-node between a vertex node at (0.2, 0.5) and a surface node at (0.8, 0.5):
// the vertex's parameters come from the surface's fixed vertices, else from a vertex
// merged into the node; a vertex node on neither is no node of the surface (3864), even
// though its point lies on it.
TEST_F(VmeshMeshOutputTest, SurfaceMidNodesTakeTheVertexParametersThroughItsPhysicalParent) {
  const double R = 2.0;
  const double k1[] = {0, 0, 1, 1}, k2[] = {0, 0, 0, 1, 1, 1};
  const double net[] = {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2, R, 0, 3, 1, R, R, 3, 1, 0, R, 3, 2};
  const double ua = 0.2, ub = 0.8, v = 0.5;
  enum class Vertex { Fixed, Merged, Foreign };
  struct Case {
    const char* what;
    Vertex vertex;
    int message;
  };
  const Case cases[] = {{"a vertex fixed on the surface", Vertex::Fixed, -1},
                        {"a fixed vertex merged into the node", Vertex::Merged, -1},
                        {"a vertex on no surface", Vertex::Foreign, 3864}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_model();
    ASSERT_EQ(run(kModel).number, -1);
    vmesh_create_mesh_pools(4);
    surface = vmesh_create_surface(8, 2, 1, 6, k2, 4, k1, 3, 2, net);
    options(2, 0, VMESH_OUT_PARAMS | VMESH_OUT_NORMAL);
    vmesh_mesh.boundary_conforming = 1;
    vmesh_vertex_rec* fixed = vmesh_create_vertex(90);
    vmesh_vertex_rec* foreign = vmesh_create_vertex(91);
    vmesh_register_entity(VMESH_VERTEX, fixed);
    vmesh_register_entity(VMESH_VERTEX, foreign);
    fixed->surface = surface;
    fixed->params = new double[2]{ua, v};
    vmesh_add_item_to_head(&surface->fixed_vertices, fixed);
    double a[3], b[3];
    vmesh_get_surface_point(surface, ua, v, a);
    vmesh_get_surface_point(surface, ub, v, b);
    vmesh_node_rec* at_vertex =
        vmesh_create_node(a, nullptr, VMESH_VERTEX, c.vertex == Vertex::Fixed ? fixed : foreign, nullptr);
    if (c.vertex == Vertex::Merged)
      vmesh_add_slave_node(at_vertex, vmesh_create_node(a, nullptr, VMESH_VERTEX, fixed, nullptr));
    const double uvb[2] = {ub, v};
    vmesh_node_rec* on_surface = vmesh_create_node(b, uvb, VMESH_SURFACE, surface, nullptr);
    vmesh_node_rec* m =
        vmesh_create_edge_midnode(vmesh_create_edge(at_vertex, on_surface, VMESH_SURFACE, surface, nullptr));
    vmesh_renumber_mesh();
    const zk_test::Raised r = vmesh_raised([] { vmesh_store_mesh_on_file(); });
    ASSERT_EQ(r.number, c.message) << r.text;
    if (c.message == -1) {
      const double phi = std::atan(ua) + std::atan(ub);
      ZKNode* n = node(m->id);
      ASSERT_NE(n, nullptr);
      EXPECT_NEAR(n->coords(1), R * std::cos(phi), 1e-6);
      EXPECT_NEAR(n->coords(2), R * std::sin(phi), 1e-6);
      EXPECT_NEAR(n->coords(3), 1.5, 1e-9);
    }
    vmesh_free_node_order();
    vmesh_destroy_mesh();
    free_geometry();
  }
}

// A triangulated grid whose nodes were made in a scattered order: the renumbering gives
// consecutive numbers and a much smaller profile, and the model's skyline solver sees
// exactly the profile the renumbering reports.
TEST_F(VmeshMeshOutputTest, RenumberingReducesTheProfileTheSkylineSolverSees) {
  struct Result {
    double before, after, skyline;
  };
  auto mesh_and_output = [&](int renumbering) {
    const int n = 8;  // nodes per side
    square_geometry();
    vmesh_mesh_entity_rec* s = vmesh_get_mesh_entity(surface);
    s->elem_group[0] = 1;
    std::vector<vmesh_node_rec*> at(n * n);
    // Scattered creation order: k -> 29 k mod 64 visits every node once.
    for (int k = 0; k < n * n; ++k) {
      const int q = (29 * k) % (n * n), i = q % n, j = q / n;
      const double p[3] = {1.0 * i, 1.0 * j, 0.0}, uv[2] = {i / 7.0, j / 7.0};
      at[q] = vmesh_create_node(p, uv, VMESH_SURFACE, surface, nullptr);
    }
    auto N = [&](int i, int j) { return at[i + n * j]; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        if (i + 1 < n) vmesh_create_edge(N(i, j), N(i + 1, j), VMESH_SURFACE, surface, nullptr);
        if (j + 1 < n) vmesh_create_edge(N(i, j), N(i, j + 1), VMESH_SURFACE, surface, nullptr);
        if (i + 1 < n && j + 1 < n) vmesh_create_edge(N(i, j), N(i + 1, j + 1), VMESH_SURFACE, surface, nullptr);
      }
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        face(N(i, j), N(i + 1, j), N(i + 1, j + 1));
        face(N(i, j), N(i + 1, j + 1), N(i, j + 1));
      }
    vmesh_renumber_mesh();
    const double before = vmesh_get_mesh_profile(0);
    EXPECT_EQ(vmesh_raised([] { vmesh_store_mesh_on_file(); }).number, -1);
    std::vector<int> numbers;
    for (vmesh_node_rec* node : at) numbers.push_back(node->id);
    EXPECT_EQ(sorted(numbers).front(), 1);
    EXPECT_EQ(sorted(numbers).back(), n * n);
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()) - numbers.begin(), n * n);
    return Result{renumbering != 0 ? vmesh_renum.profile_old : before, before, skyline_profile()};
  };
  options(1, 0, 0);
  const Result plain = mesh_and_output(0);
  fresh_model();
  ASSERT_EQ(run(kModel).number, -1);
  vmesh_destroy_mesh();
  free_geometry();
  vmesh_create_mesh_pools(4);
  options(1, 1, 0);
  const Result ordered = mesh_and_output(1);
  // The scattered numbering's profile, measured by the renumbering and by the solver.
  EXPECT_EQ(plain.skyline, plain.after);
  EXPECT_EQ(ordered.before, plain.after);
  EXPECT_EQ(ordered.skyline, ordered.after);
  EXPECT_EQ(vmesh_renum.profile_new, ordered.after);
  EXPECT_EQ(vmesh_run.profile_new, ordered.after);
  // A grid of 8 x 8 with diagonals has a band of 9 at best: below 64 * 10.
  EXPECT_LT(ordered.after, 0.5 * plain.after);
  EXPECT_LE(ordered.after, 64.0 * 10.0);
}

TEST_F(VmeshMeshOutputTest, NumberingWithoutOrderingIsPoolOrderKindByKind) {
  options(1, 0, 0);
  vmesh_settings.o.shifts[0] = 100;
  vmesh_settings.o.shifts[1] = 1000;
  square_mesh();
  grid[1][1]->id = 0;  // a deleted record keeps its place but no number
  vmesh_renumber_mesh();
  EXPECT_EQ(grid[0][0]->id, 101);
  EXPECT_EQ(grid[2][1]->id, 105);
  EXPECT_EQ(grid[2][2]->id, 108);
  EXPECT_EQ(vmesh_renum.counts[0], 8);
  EXPECT_EQ(vmesh_renum.counts[1], 8);  // curve edges only
  EXPECT_EQ(vmesh_renum.counts[2], 4);
  EXPECT_EQ(vmesh_renum.counts[3], 2);
  EXPECT_EQ(vmesh_renum.node_order, nullptr);
  vmesh_face_rec* first_face = static_cast<vmesh_face_rec*>(vmesh_get_pool_item_at(vmesh_mesh.face_pool, 1));
  vmesh_quad_rec* first_quad = static_cast<vmesh_quad_rec*>(vmesh_get_pool_item_at(vmesh_mesh.quad_pool, 1));
  EXPECT_EQ(first_face->id, 1009);
  EXPECT_EQ(first_quad->id, 1013);
}

// Isolated nodes take the first numbers; two components follow one another.
TEST_F(VmeshMeshOutputTest, IsolatedNodesFirstThenComponentsOneAfterTheOther) {
  options(1, 1, 0);
  square_geometry();
  vmesh_get_mesh_entity(surface)->elem_group[0] = 1;
  auto make = [&](double x, double y) {
    const double p[3] = {x, y, 0.0}, uv[2] = {0.0, 0.0};
    return vmesh_create_node(p, uv, VMESH_SURFACE, surface, nullptr);
  };
  vmesh_node_rec* a[3] = {make(0, 0), make(1, 0), make(0, 1)};
  vmesh_node_rec* lone = make(5, 5);
  vmesh_node_rec* b[3] = {make(3, 0), make(4, 0), make(3, 1)};
  for (auto* t : {a, b}) {
    vmesh_create_edge(t[0], t[1], VMESH_SURFACE, surface, nullptr);
    vmesh_create_edge(t[1], t[2], VMESH_SURFACE, surface, nullptr);
    vmesh_create_edge(t[2], t[0], VMESH_SURFACE, surface, nullptr);
    face(t[0], t[1], t[2]);
  }
  vmesh_renumber_mesh();
  EXPECT_EQ(lone->id, 1);
  std::vector<int> first, second;
  for (int i = 0; i < 3; ++i) first.push_back(a[i]->id), second.push_back(b[i]->id);
  EXPECT_EQ(sorted(first), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(sorted(second), (std::vector<int>{5, 6, 7}));
  ASSERT_NE(vmesh_renum.node_order, nullptr);
  EXPECT_EQ(vmesh_renum.order_size, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(vmesh_renum.node_order[i]->id, i + 1);
  EXPECT_LE(vmesh_renum.profile_new, vmesh_renum.profile_old);
}

// Quadratic renumbering: the mid-node follows the later end of its edge, the numbering is
// then reversed and the output walks the order backwards, so ids still come out ascending.
TEST_F(VmeshMeshOutputTest, QuadraticRenumberingReversesAndOutputsInAscendingOrder) {
  options(2, 1, 0);
  square_geometry();
  curves[0]->elem_group = 5;
  const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
  vmesh_node_rec* a = vmesh_create_node(p0, nullptr, VMESH_VERTEX, vertex(0), nullptr);
  vmesh_node_rec* b = vmesh_create_node(p1, nullptr, VMESH_VERTEX, vertex(1), nullptr);
  vmesh_edge_rec* e = vmesh_create_edge(a, b, VMESH_CURVE, curves[0], nullptr);
  vmesh_node_rec* m = vmesh_create_edge_midnode(e);
  vmesh_renumber_mesh();
  EXPECT_EQ(vmesh_renum.reverse, 1);
  ASSERT_NE(vmesh_renum.node_order, nullptr);
  ASSERT_EQ(vmesh_renum.order_size, 3);
  // Numbered 1, 2 and then the mid-node 3; reversed: 3, 2, 1.
  EXPECT_EQ(m->id, 1);
  EXPECT_EQ(vmesh_renum.node_order[2], m);
  std::vector<int> ids_out;
  for (int i = 2; i >= 0; --i) ids_out.push_back(vmesh_renum.node_order[i]->id);
  EXPECT_EQ(ids_out, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(vmesh_raised([] { vmesh_store_mesh_on_file(); }).number, -1);
  ASSERT_EQ(model->nodes.GetSize(), 3);
  EXPECT_EQ(model->nodes(1).node_id.get_ref_id(), 1);
  EXPECT_EQ(model->nodes(3).node_id.get_ref_id(), 3);
  EXPECT_EQ(elements(5).begin()->second, (std::vector<int>{a->id, b->id, m->id}));
}

TEST_F(VmeshMeshOutputTest, RefusedCombinationsEndTheRunBeforeAnything) {
  struct Case {
    const char* what;
    int degree, renumbering, spec;
    int owner;  // owner type of the face
    int expected;
  };
  const std::vector<Case> cases = {
      {"bubble elements with renumbering", 3, 1, 0, VMESH_SURFACE, 3864},
      {"a face owned by a region", 1, 0, 0, VMESH_REGION, 3864},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    if (surface == nullptr) square_geometry();
    options(c.degree, 0, c.spec);
    const double p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, uv[2] = {0, 0};
    vmesh_node_rec* n[3];
    for (int i = 0; i < 3; ++i) n[i] = vmesh_create_node(p[i], uv, VMESH_SURFACE, surface, nullptr);
    vmesh_create_face(n[0], n[1], n[2], c.owner, surface, nullptr, nullptr);
    vmesh_renumber_mesh();
    vmesh_settings.o.renumbering = c.renumbering;
    EXPECT_EQ(vmesh_raised([] { vmesh_store_mesh_on_file(); }).number, c.expected);
  }
}

// The centre node of a quad on a mapped surface is placed by the crossing of the planes
// through the opposite mid-nodes: with two of them coinciding the quad has zero quality.
TEST_F(VmeshMeshOutputTest, ADegenerateQuadOfAMappedSurfaceEndsTheRunWithItsMessage) {
  options(3, 0, 0);
  vmesh_mesh.boundary_conforming = 1;
  square_geometry();
  vmesh_get_mesh_entity(surface)->mapped = 1;
  const double uv[2] = {0.5, 0.5};
  const double p[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  vmesh_node_rec* n[4];
  for (int i = 0; i < 4; ++i) n[i] = vmesh_create_node(p[i], uv, VMESH_SURFACE, surface, nullptr);
  vmesh_edge_rec* e[4];
  for (int i = 0; i < 4; ++i) e[i] = vmesh_create_edge(n[i], n[(i + 1) % 4], VMESH_SURFACE, surface, nullptr);
  vmesh_quad_rec* q = quad(n[0], n[1], n[2], n[3]);
  for (vmesh_edge_rec* x : e) vmesh_create_edge_midnode(x);
  vmesh_create_quad_midnode(q);
  vmesh_renumber_mesh();
  const zk_test::Raised r = vmesh_raised([] { vmesh_store_mesh_on_file(); });
  EXPECT_EQ(r.number, 7124);
  EXPECT_NE(r.text.find("Zero quality quad " + std::to_string(q->id) + " detected on surface 5"), std::string::npos)
      << r.text;
  EXPECT_EQ(vmesh_output_state.zero_quality_detected, 1);
}

TEST(VmeshOutputProgressTest, TheStepFollowsTheTotalAndEachCallReportsAtMostOnce) {
  struct Case {
    int total;
    double step;
  };
  for (const Case& c : std::vector<Case>{{99999, 0.1}, {100000, 0.05}, {499999, 0.05}, {500000, 0.01}}) {
    vmesh_start_output_progress(c.total);
    EXPECT_EQ(vmesh_output_state.progress_step, c.step) << c.total;
    EXPECT_EQ(vmesh_output_state.progress_threshold, c.step) << c.total;
  }
  // Three records: 10, 20 and 30 percent, one per call.
  vmesh_start_output_progress(3);
  const double expected[] = {0.2, 0.30000000000000004, 0.4};
  for (double e : expected) {
    vmesh_step_output_progress();
    EXPECT_DOUBLE_EQ(vmesh_output_state.progress_threshold, e);
  }
  // After the report at 90 percent no further one is made.
  vmesh_start_output_progress(10);
  for (int i = 0; i < 10; ++i) vmesh_step_output_progress();
  EXPECT_EQ(vmesh_output_state.progress_threshold, 2.0);
  vmesh_step_output_progress();
  EXPECT_EQ(vmesh_output_state.progress_threshold, 2.0);
}

}  // namespace
