// The output hooks against a real model read from an input text: nodes, the node orders
// of every element creator, pyramids by the group's element type, failed creations and
// their report at the next announcement, named id lists in the three naming modes, and
// the macro-elements reaching the model through the same hooks.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "GeneratorTestTypes.h"
#include "ZKArchiveBytes.h"
#include "MFC/ZKModuleStateData.h"
#include "Vmesh/zelto_interface.h"
#include "ZKMacroElement/ZKMacroElement.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKMaterial/ZKMaterial.h"

// Element types by shape code and interpolation type, for the hooks' choices. The brick
// takes elements of every shape, as the catch-all group of the mesher blocks does; the
// quadrilateral and the triangle take their own shape only.
ZK_GEN_TEST_TYPE_OF_SHAPE_AND_CORNERS(ZKVmeshTestBrick_3D, 8, 4, 4, 0)
ZK_GEN_TEST_TYPE_OF_SHAPE(ZKVmeshTestTetraIso_3D, 4, 5, 5)
ZK_GEN_TEST_TYPE_OF_SHAPE(ZKVmeshTestTetraSecond_3D, 4, 12, 5)
ZK_GEN_TEST_TYPE_OF_SHAPE(ZKVmeshTestPyramid_3D, 5, 0, 12)
ZK_GEN_TEST_TYPE_OF_SHAPE(ZKVmeshTestShellBrick_3D, 8, 4, 8)
ZK_GEN_TEST_TYPE_OF_SHAPE(ZKVmeshTestWedge_3D, 6, 0, 3)
ZK_GEN_TEST_TYPE_OF_SHAPE(ZKVmeshTestTetraOther_3D, 4, 7, 5)
ZK_GEN_TEST_TYPE_OF_SHAPE(ZKVmeshTestQuad_3D, 4, 3, 3)
ZK_GEN_TEST_TYPE_OF_SHAPE(ZKVmeshTestTriangle_3D, 3, 2, 2)

// A material that reads nothing: the hooks only ask whether a group has one.
class ZKVmeshTestMaterial : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKVmeshTestMaterial, ZKMaterial)

 public:
  ZKVmeshTestMaterial() : ZKMaterial(0, 0) {}
  ZKVmeshTestMaterial(const ZKVmeshTestMaterial&) = default;
  int read() override { return 0; }
  void register_output_data(const CString&) const override {}
};
ZK_IMPLEMENT_OBJECT(ZKVmeshTestMaterial, ZKMaterial, 1)

namespace {

// Groups 1-7 take the types above in order, all with material 1; group 8 has type 1
// and no material; groups 9 and 10 the quadrilateral and the triangle.
const char* const kModel =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"m\" TYPE \"ZKVmeshTestMaterial\"\n"
    "ELEMENT TYPE ID 1 NAME \"a\" TYPE \"ZKVmeshTestBrick\"\n"
    "ELEMENT TYPE ID 2 NAME \"b\" TYPE \"ZKVmeshTestTetraIso\"\n"
    "ELEMENT TYPE ID 3 NAME \"c\" TYPE \"ZKVmeshTestTetraSecond\"\n"
    "ELEMENT TYPE ID 4 NAME \"d\" TYPE \"ZKVmeshTestPyramid\"\n"
    "ELEMENT TYPE ID 5 NAME \"e\" TYPE \"ZKVmeshTestShellBrick\"\n"
    "ELEMENT TYPE ID 6 NAME \"f\" TYPE \"ZKVmeshTestWedge\"\n"
    "ELEMENT TYPE ID 7 NAME \"g\" TYPE \"ZKVmeshTestTetraOther\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1\n"
    "ELEMENT GROUP ID 3 TYPE 3 MATERIAL 1\nELEMENT GROUP ID 4 TYPE 4 MATERIAL 1\n"
    "ELEMENT GROUP ID 5 TYPE 5 MATERIAL 1\nELEMENT GROUP ID 6 TYPE 6 MATERIAL 1\n"
    "ELEMENT TYPE ID 8 NAME \"h\" TYPE \"ZKVmeshTestQuad\"\n"
    "ELEMENT TYPE ID 9 NAME \"i\" TYPE \"ZKVmeshTestTriangle\"\n"
    "ELEMENT GROUP ID 7 TYPE 7 MATERIAL 1\nELEMENT GROUP ID 8 TYPE 1\n"
    "ELEMENT GROUP ID 9 TYPE 8 MATERIAL 1\nELEMENT GROUP ID 10 TYPE 9 MATERIAL 1\n";

class VmeshOutputHooksTest : public GeneratorTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
    ASSERT_EQ(run(kModel).number, -1) << run(kModel).text;
    zelto_output_state = zelto_output_state_rec{};
    io.err.str("");
  }
  // Nodes 1-27 on a line, so that every creator finds its nodes.
  void nodes() {
    for (int i = 1; i <= 27; ++i) zelto_output_node(i, i, 0.0, 0.0);
  }
  ZKElementGroup& group(int g) { return model->element_groups(g); }
  int count(int g) {
    int n = 0;
    for (int i = 1; i <= group(g).elements.GetSize(); ++i)
      if (static_cast<int>(group(g).elements(i).element_id) != 0) ++n;
    return n;
  }
  // Node ids of the element of user id e in group g (empty when there is none).
  std::vector<int> element(int g, int e) {
    for (int i = 1; i <= group(g).elements.GetSize(); ++i) {
      ZKElement& el = group(g).elements(i);
      if (static_cast<int>(el.element_id) == 0 || el.element_id.get_ref_id() != e) continue;
      std::vector<int> v;
      for (int k = 1; k <= el.incidences.GetSize(); ++k) v.push_back(el.incidences(k).get_ref_id());
      return v;
    }
    return {};
  }
  // User ids of the last n elements of group g, in creation order.
  std::vector<int> last_ids(int g, int n) {
    std::vector<int> v;
    for (int i = group(g).elements.GetSize() - n + 1; i <= group(g).elements.GetSize(); ++i)
      v.push_back(group(g).elements(i).element_id.get_ref_id());
    return v;
  }
  ZKNode* node(int ref) {
    const int p = model->nodes_smart_ids_map.get_id(ref, -1, 1);
    return p >= 1 && p <= model->nodes.GetSize() ? &model->nodes(p) : nullptr;
  }
};

std::vector<int> seq(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

TEST_F(VmeshOutputHooksTest, NodesAreCreatedOnceUpdatedAndWidenTheBox) {
  const int p = zelto_output_node(5, 1.0, 2.0, 3.0);
  EXPECT_EQ(zelto_output_node(5, 4.0, -1.0, 7.0), p);
  ZKNode* n = node(5);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->coords(1), 4.0);
  EXPECT_EQ(n->coords(2), -1.0);
  EXPECT_EQ(n->coords(3), 7.0);
  EXPECT_EQ(model->reference_nodes(p).coords(3), 7.0);
  EXPECT_EQ(model->min_x, 1.0);
  EXPECT_EQ(model->max_x, 4.0);
  EXPECT_EQ(model->min_y, -1.0);
  EXPECT_EQ(model->max_z, 7.0);
  EXPECT_EQ(model->max_extent, 4.0);  // z: 3 to 7
  EXPECT_EQ(zelto_output_state.output_kind, 2);
  EXPECT_EQ(zelto_output_state.item_id, 5);
}

TEST_F(VmeshOutputHooksTest, APlaneModelKeepsTwoCoordinatesAndAPlaneBox) {
  fresh_model();
  ASSERT_EQ(run("TASK DIMENSION 2\n").number, -1);
  zelto_output_node(1, 0.0, 0.0, 50.0);
  zelto_output_node(2, 3.0, 1.0, -50.0);
  EXPECT_EQ(node(2)->coords.rows(), 2);
  EXPECT_EQ(model->max_extent, 3.0);
}

TEST_F(VmeshOutputHooksTest, EveryCreatorPassesItsNodesInTheModelsOrder) {
  nodes();
  using Creator = int (*)(int, const int*);
  struct Case {
    const char* what;
    Creator creator;
    int group;
    std::vector<int> given;  // node ids in the mesher's order
    std::vector<int> expected;
  };
  const std::vector<int> n27 = seq(1, 27);
  std::vector<int> wedge15 = seq(1, 15), wedge_short = wedge15, hexa20 = seq(1, 20), hexa_short = hexa20;
  wedge_short[13] = 0;
  hexa_short[18] = 0;
  std::vector<int> hexa27_gap = n27;
  hexa27_gap[9] = 0;
  const Case cases[] = {
      {"linear face", zelto_output_linear_face, 1, {3, 1, 2}, {3, 1, 2}},
      {"quadratic face", zelto_output_quadratic_face, 1, seq(1, 6), seq(1, 6)},
      {"face with bubble", zelto_output_quadratic_face_bubble, 1, seq(1, 7), seq(1, 6)},
      {"linear quad", zelto_output_linear_quad, 1, seq(1, 4), seq(1, 4)},
      {"quadratic quad", zelto_output_quadratic_quad, 1, seq(1, 8), seq(1, 8)},
      {"quad with bubble", zelto_output_quadratic_quad_bubble, 1, seq(1, 9), seq(1, 9)},
      {"linear tetra", zelto_output_linear_tetra, 2, seq(1, 4), seq(1, 4)},
      {"quadratic tetra, iso", zelto_output_quadratic_tetra, 2, seq(1, 10), {1, 2, 3, 4, 5, 6, 7, 9, 10, 8}},
      {"quadratic tetra, second", zelto_output_quadratic_tetra, 3, seq(1, 10), seq(1, 10)},
      {"tetra with bubble", zelto_output_quadratic_tetra_bubble, 3, seq(1, 11), {1, 2, 3, 4, 5, 6, 7, 9, 10, 8}},
      {"linear wedge", zelto_output_linear_wedge, 6, seq(1, 6), {4, 5, 6, 1, 2, 3}},
      {"quadratic wedge", zelto_output_quadratic_wedge, 6, wedge15,
       {4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9, 13, 14, 15}},
      {"quadratic wedge without N14", zelto_output_quadratic_wedge, 6, wedge_short,
       {4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9}},
      {"wedge with bubbles", zelto_output_quadratic_wedge_bubble, 6, seq(1, 17),
       {4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9, 13, 14, 15}},
      {"linear hexa", zelto_output_linear_hexa, 1, seq(1, 8), {5, 6, 7, 8, 1, 2, 3, 4}},
      {"quadratic hexa", zelto_output_quadratic_hexa, 1, hexa20,
       {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12, 17, 18, 19, 20}},
      {"quadratic hexa without N19", zelto_output_quadratic_hexa, 1, hexa_short,
       {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12}},
      {"26-node hexa", zelto_output_hexa_26, 1, seq(1, 26),
       {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
      {"hexa with bubble", zelto_output_quadratic_hexa_bubble, 1, n27,
       {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12, 17, 18, 19, 20, 22, 21, 24, 23, 26, 25, 27}},
      // A zero id is an absent node: the others close up.
      {"hexa with bubble and a zero id", zelto_output_quadratic_hexa_bubble, 1, hexa27_gap,
       {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 11, 12, 17, 18, 19, 20, 22, 21, 24, 23, 26, 25, 27}},
      {"linear pyramid, brick", zelto_output_linear_pyram, 1, seq(1, 5), {5, 5, 5, 5, 1, 2, 3, 4}},
      {"linear pyramid, shell brick", zelto_output_linear_pyram, 5, seq(1, 5), {5, 5, 5, 5, 1, 2, 3, 4}},
      {"linear pyramid, pyramid", zelto_output_linear_pyram, 4, seq(1, 5), seq(1, 5)},
      {"quadratic pyramid, brick", zelto_output_quadratic_pyram, 1, seq(1, 13),
       {5, 5, 5, 5, 1, 2, 3, 4, 5, 5, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"quadratic pyramid, pyramid", zelto_output_quadratic_pyram, 4, seq(1, 13), seq(1, 13)},
      {"pyramid with bubbles", zelto_output_quadratic_pyram_bubble, 4, seq(1, 14),
       {5, 5, 5, 5, 1, 2, 3, 4, 5, 5, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++id;
    zelto_set_output_elemprop(c.group);
    EXPECT_GT(c.creator(id, c.given.data()), 0);
    EXPECT_EQ(element(c.group, id), c.expected);
  }
  zelto_set_output_elemprop(1);
  EXPECT_GT(zelto_output_linear_edge(200, 4, 9), 0);
  EXPECT_EQ(element(1, 200), (std::vector<int>{4, 9}));
  EXPECT_GT(zelto_output_quadratic_edge(201, 4, 9, 6), 0);
  EXPECT_EQ(element(1, 201), (std::vector<int>{4, 9, 6}));
}

TEST_F(VmeshOutputHooksTest, PyramidsOfATetrahedralGroupSplitAlongABaseDiagonal) {
  nodes();
  zelto_pyramid_rec owner{0, 9, 90, "vault"};
  struct Case {
    const char* what;
    int group, id;
    bool quadratic;
    std::vector<int> first, second;
  };
  const Case cases[] = {
      {"linear, odd", 2, 7, false, {2, 3, 1, 5}, {4, 1, 3, 5}},
      {"linear, even", 2, 8, false, {1, 2, 4, 5}, {3, 4, 2, 5}},
      {"quadratic, odd, iso", 2, 11, true, {2, 3, 1, 5, 7, 6, 12, 10, 11}, {4, 1, 3, 5, 9, 8, 10, 12, 13}},
      {"quadratic, even, second", 3, 12, true, {1, 2, 4, 5, 6, 9, 10, 11, 13}, {3, 4, 2, 5, 8, 7, 12, 13, 11}},
  };
  const std::vector<int> n = seq(1, 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = count(c.group);
    owner.id = c.id;
    zelto_set_output_elemprop(c.group);
    zelto_set_output_pyram(&owner);
    EXPECT_GT((c.quadratic ? zelto_output_quadratic_pyram : zelto_output_linear_pyram)(c.id, n.data()), 0);
    EXPECT_EQ(count(c.group), before + 2);
    // Both take new ids of the group, the second the one after the first.
    const std::vector<int> made = last_ids(c.group, 2);
    EXPECT_GT(made[0], 12);
    EXPECT_EQ(made[1], made[0] + 1);
    EXPECT_EQ(element(c.group, made[0]), c.first);
    EXPECT_EQ(element(c.group, made[1]), c.second);
    EXPECT_EQ(zelto_output_state.entity_kind, 3);
    EXPECT_EQ(zelto_output_state.entity_id, 9);
  }
  // The region's selection lists the pyramids.
  EXPECT_EQ(ids("vault"), (std::vector<int>{7, 8, 11, 12}));
  EXPECT_EQ(ids("vault_&G"), (std::vector<int>{2, 2, 2, 3}));
}

// An announced mesh is handed over without moving any array of the model: nodes,
// reference nodes and the node map get room for the announced nodes at the announcement,
// the group's elements and its element map for the announced elements with the first one.
// Items past the announcement still arrive, and ids, incidences and order are those
// handed over.
TEST_F(VmeshOutputHooksTest, AnAnnouncedMeshFillsTheModelsArraysWithoutMovingThem) {
  const int nodes_count = 3001, tetras = 2500;
  zelto_output_mesh_header(3, 1, 0);
  zelto_output_tria_tetra_mesh_counts(nodes_count, 0, 0, tetras);
  const void* blocks[3] = {model->nodes.GetData(), model->reference_nodes.GetData(),
                           model->nodes_smart_ids_map.GetData()};
  for (int i = 1; i <= nodes_count; ++i) zelto_output_node(i, i, 0.0, 0.0);
  EXPECT_EQ(model->nodes.GetData(), blocks[0]);
  EXPECT_EQ(model->reference_nodes.GetData(), blocks[1]);
  EXPECT_EQ(model->nodes_smart_ids_map.GetData(), blocks[2]);
  EXPECT_EQ(model->nodes.GetSize(), nodes_count);
  ASSERT_NE(node(nodes_count), nullptr);
  EXPECT_EQ(node(nodes_count)->coords(1), nodes_count);

  auto tetra = [](int e) { return std::vector<int>{e, e + 1, e + 2, e + 3}; };
  zelto_set_output_elemprop(2);
  ASSERT_GT(zelto_output_linear_tetra(1, tetra(1).data()), 0);
  const void* elements = group(2).elements.GetData();
  const void* map = group(2).elements_map.GetData();
  for (int e = 2; e <= tetras; ++e) {
    zelto_set_output_elemprop(2);
    ASSERT_GT(zelto_output_linear_tetra(e, tetra(e).data()), 0) << e;
  }
  EXPECT_EQ(group(2).elements.GetData(), elements);
  EXPECT_EQ(group(2).elements_map.GetData(), map);
  // One more than announced.
  zelto_set_output_elemprop(2);
  ASSERT_GT(zelto_output_linear_tetra(tetras + 1, tetra(tetras + 1).data()), 0);
  zelto_output_mesh_end();
  EXPECT_EQ(count(2), tetras + 1);
  EXPECT_EQ(last_ids(2, 3), (std::vector<int>{tetras - 1, tetras, tetras + 1}));
  for (int e : {1, 1024, 1025, tetras, tetras + 1}) EXPECT_EQ(element(2, e), tetra(e)) << e;
}

// What a hand-over leaves of the model: the cells of the nodes' map, of the groups' map
// and of the element maps of groups 2 and 3 (reference id, registry size, own id), every
// element's group and node positions with the registration of each in its node's cell,
// and the archive of the nodes, their reference copies and both groups.
struct HandedOver {
  std::vector<int> cells, incidences;
  zk_test::Bytes archive;
};

// The same nodes and elements handed over in bulk (between the mesh header and its end),
// in bulk with the runs of one group made together where the group took an element
// already, and one at a time leave the same model: elements sharing nodes, two groups
// taking turns, an element id below its group's last, nodes whose positions are not their
// ids (one given below the last, one named by an element before it is given).
TEST_F(VmeshOutputHooksTest, ABulkHandOverLeavesTheModelOfTheOneByOnePath) {
  struct Element {
    int group, id;
    std::vector<int> nodes;
  };
  const Element elements[] = {
      {2, 1, {1, 2, 3, 4}},   {2, 2, {2, 3, 4, 5}},    {3, 1, {3, 4, 5, 6}},   {2, 3, {4, 5, 6, 20}},
      {3, 2, {20, 15, 7, 8}}, {2, 7, {8, 9, 10, 11}}, {2, 5, {9, 10, 11, 12}}, {3, 3, {12, 30, 1, 2}},
      {2, 8, {1, 12, 15, 20}}, {2, 9, {2, 4, 6, 8}},  {2, 10, {1, 3, 5, 7}}};
  constexpr int kElements = static_cast<int>(std::size(elements));
  int made_together = 0;
  auto one = [](const Element& e) {
    zelto_set_output_elemprop(e.group);
    EXPECT_GT(zelto_output_linear_tetra(e.id, e.nodes.data()), 0) << e.group << " " << e.id;
  };
  // Elements [from, to) of one group: together, or the first one alone and the rest again.
  auto run_of_group = [&](int from, int to) {
    while (from < to) {
      std::vector<int> ids, nodes;
      for (int k = from; k < to; ++k) {
        ids.push_back(elements[k].id);
        nodes.insert(nodes.end(), elements[k].nodes.begin(), elements[k].nodes.end());
      }
      const int g = elements[from].group;
      const int made = zelto_output_linear_tetras(g, ids.data(), nodes.data(), to - from);
      if (made > 0) {
        EXPECT_EQ(made, to - from);
        for (int k = from; k < to; ++k) {
          zelto_made_linear_tetra(g, elements[k].id, elements[k].nodes.data());
          zelto_count_output_element();
          EXPECT_EQ(zelto_output_state.item_id, elements[k].id);
        }
        made_together += made;
        return;
      }
      one(elements[from++]);
    }
  };
  auto hand_over = [&](bool bulk, bool together) {
    if (bulk) {
      zelto_output_mesh_header(3, 1, 0);
      zelto_output_tria_tetra_mesh_counts(14, 0, 0, kElements);
    }
    for (int i = 1; i <= 12; ++i) zelto_output_node(i, i, 0.5 * i, 0.0);
    zelto_output_node(20, 20.0, 0.0, 1.0);
    zelto_output_node(15, 15.0, 0.0, 1.0);
    for (int k = 0; k < kElements;) {
      int to = k + 1;
      while (together && to < kElements && elements[to].group == elements[k].group) ++to;
      if (together)
        run_of_group(k, to);
      else
        one(elements[k]);
      k = to;
    }
    if (bulk) zelto_output_mesh_end();
    HandedOver h;
    auto cells = [&h](SIdM<int, int>& map, auto own_id) {
      for (int i = 1; i <= map.GetSize(); ++i)
        h.cells.insert(h.cells.end(), {map.get_ref_id(i), map(i).number_of_id_ptrs(), own_id(i)});
    };
    cells(model->nodes_smart_ids_map, [&](int i) { return static_cast<int>(model->nodes(i).node_id); });
    cells(model->element_groups_smart_ids_map, [&](int i) { return static_cast<int>(group(i).group_id); });
    for (int g : {2, 3}) {
      cells(group(g).elements_map, [&](int i) { return static_cast<int>(group(g).elements(i).element_id); });
      for (int i = 1; i <= group(g).elements.GetSize(); ++i) {
        ZKElement& el = group(g).elements(i);
        h.incidences.push_back(static_cast<int>(el.element_id.group_id));
        for (int k = 1; k <= el.incidences.GetSize(); ++k) {
          const int p = static_cast<int>(el.incidences(k));
          h.incidences.insert(h.incidences.end(),
                              {p, model->nodes_smart_ids_map(std::abs(p)).get_id_ptr(el.incidences(k).get_data_id_ptr(), -1)});
        }
      }
    }
    h.archive = zk_test::cat({zk_test::store(model->nodes_smart_ids_map), zk_test::store(model->nodes),
                              zk_test::store(model->reference_nodes), zk_test::store(group(2)),
                              zk_test::store(group(3))});
    return h;
  };
  const HandedOver one_by_one = hand_over(false, false);
  EXPECT_EQ(model->nodes.GetSize(), 15);  // 1-12, 15, 20 and the placeholder of 30
  EXPECT_EQ(element(2, 8), (std::vector<int>{1, 12, 15, 20}));
  EXPECT_EQ(element(3, 3), (std::vector<int>{12, 30, 1, 2}));
  for (bool together : {false, true}) {
    SCOPED_TRACE(together ? "runs together" : "bulk");
    fresh_model();
    ASSERT_EQ(run(kModel).number, -1);
    zelto_output_state = zelto_output_state_rec{};
    const HandedOver bulk = hand_over(true, together);
    EXPECT_EQ(bulk.cells, one_by_one.cells);
    EXPECT_EQ(bulk.incidences, one_by_one.incidences);
    EXPECT_TRUE(bulk.archive == one_by_one.archive);
  }
  // 2 after 1 and 9, 10 after 8; 5 after 7 does not ascend, the others open their group.
  EXPECT_EQ(made_together, 3);
}

// Uniqueness in a list: ascending additions, a repeat of any earlier id, a list made
// unordered by an addition without the test, inside a mesh hand-over and outside it.
TEST_F(VmeshOutputHooksTest, UniqueAdditionsRefuseEveryRepeatInOrderedAndUnorderedLists) {
  for (const bool in_output : {true, false}) {
    SCOPED_TRACE(in_output ? "in a hand-over" : "outside");
    const char* name = in_output ? "inside" : "outside";
    if (in_output) zelto_output_mesh_header(3, 1, 0);
    std::vector<int> expected;
    for (int id = 1; id <= 1500; ++id) {
      EXPECT_EQ(zelto_add_selection_id(name, id, 1), 1);
      expected.push_back(id);
    }
    for (int id : {1, 700, 1500}) EXPECT_EQ(zelto_add_selection_id(name, id, 1), 0) << id;
    EXPECT_EQ(zelto_add_selection_id(name, 2000, 1), 1);
    EXPECT_EQ(zelto_add_selection_id(name, 1800, 1), 1);  // below the last: now unordered
    EXPECT_EQ(zelto_add_selection_id(name, 1800, 1), 0);
    EXPECT_EQ(zelto_add_selection_id(name, 2000, 1), 0);
    EXPECT_EQ(zelto_add_selection_id(name, 5, 0), 1);  // a repeat without the test
    EXPECT_EQ(zelto_add_selection_id(name, 5, 1), 0);
    EXPECT_EQ(zelto_add_selection_id(name, 2001, 1), 1);
    expected.insert(expected.end(), {2000, 1800, 5, 2001});
    if (in_output) zelto_output_mesh_end();
    EXPECT_EQ(ids(name), expected);
  }
}

// Every refusal issues message 301, creates nothing and is reported as 305 by the next
// announcement; a pyramid the group cannot take is refused likewise, never dropped.
TEST_F(VmeshOutputHooksTest, RefusedElementsChangeNothingAndEndAtTheNextAnnouncement) {
  nodes();
  zelto_set_output_elemprop(1);
  ASSERT_GT(zelto_output_linear_quad(1, seq(1, 4).data()), 0);
  struct Case {
    const char* what;
    int group;
    int (*creator)(int, const int*);
    const char* invalid;
    const char* kind;
  };
  const Case cases[] = {
      {"negative group", -3, zelto_output_linear_quad, "element_group_id", "quadrilateral"},
      {"missing group", 42, zelto_output_linear_hexa, "element_group_id", "hexahedral (brick)"},
      {"group without material", 8, zelto_output_linear_tetra, "mater_prop_id", "tetrahedral"},
      {"pyramid in a wedge group", 6, zelto_output_linear_pyram, "element_type_id", "pyramidal"},
      {"pyramid in a missing group", 42, zelto_output_quadratic_pyram, "element_group_id", "pyramidal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    io.err.str("");
    const int nodes_before = model->nodes.GetSize();
    std::vector<int> counts;
    for (int g = 1; g <= 8; ++g) counts.push_back(count(g));
    zelto_set_output_elemprop(c.group);
    EXPECT_EQ(c.creator(77, seq(1, 13).data()), 0);
    EXPECT_NE(io.err.str().find(std::string("Invalid ") + c.invalid), std::string::npos) << io.err.str();
    for (int g = 1; g <= 8; ++g) EXPECT_EQ(count(g), counts[g - 1]) << "group " << g;
    EXPECT_EQ(model->nodes.GetSize(), nodes_before);
    const zk_test::Raised r = zk_test::raised_by([] { zelto_set_output_entity(3, 4, 40); });
    EXPECT_EQ(r.number, 305);
    EXPECT_NE(r.text.find(std::string(c.kind) + " element 77 from group " + std::to_string(c.group) +
                          " with property 40 located at region id 4"),
              std::string::npos)
        << r.text;
    // Reported once: the next announcement passes.
    EXPECT_EQ(zk_test::raised_by([] { zelto_set_output_entity(3, 4, 40); }).number, -1);
  }
}

// In a mesh hand-over an element goes only into a group whose element type has its shape:
// a triangle in a group of quadrilaterals, or a quadrilateral in a group of triangles,
// would be computed with the type's corners, so it is refused (301 naming the group, 305
// at the announcement) and the group keeps what it held. A quadratic element under a
// linear type of its shape, and a type that takes any shape, are taken; outside a
// hand-over (the macro-elements) the group's type is not asked.
TEST_F(VmeshOutputHooksTest, AHandedOverElementGoesOnlyIntoAGroupOfItsShape) {
  nodes();
  struct Case {
    const char* what;
    int group;
    int (*creator)(int, const int*);
    int nodes;      // handed over
    bool in_output;
    const char* refused;  // the node count in message 301 and the kind in 305, or null
  };
  const Case cases[] = {
      {"triangle into quadrilaterals", 9, zelto_output_linear_face, 3, true, "3 specified, in group id: 9"},
      {"quadrilateral into triangles", 10, zelto_output_linear_quad, 4, true, "4 specified, in group id: 10"},
      {"quadratic quadrilateral into triangles", 10, zelto_output_quadratic_quad, 8, true,
       "8 specified, in group id: 10"},
      {"hexahedron into quadrilaterals", 9, zelto_output_linear_hexa, 8, true, "8 specified, in group id: 9"},
      {"quadrilateral into quadrilaterals", 9, zelto_output_linear_quad, 4, true, nullptr},
      {"quadratic quadrilateral into linear quadrilaterals", 9, zelto_output_quadratic_quad, 8, true, nullptr},
      {"quadratic triangle into linear triangles", 10, zelto_output_quadratic_face, 6, true, nullptr},
      {"triangle into the brick that takes every shape", 1, zelto_output_linear_face, 3, true, nullptr},
      {"triangle into quadrilaterals outside a hand-over", 9, zelto_output_linear_face, 3, false, nullptr},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    io.err.str("");
    if (c.in_output) zelto_output_mesh_header(7, 1, 0);
    const int before = count(c.group);
    zelto_set_output_elemprop(c.group);
    const int made = c.creator(++id, seq(1, c.nodes).data());
    const zk_test::Raised r = zk_test::raised_by([] { zelto_set_output_entity(4, 2, 0); });
    if (c.in_output) zelto_output_mesh_end();
    if (c.refused != nullptr) {
      EXPECT_EQ(made, 0);
      EXPECT_EQ(count(c.group), before);
      EXPECT_NE(io.err.str().find(std::string("Invalid number_of_nodes: ") + c.refused), std::string::npos)
          << io.err.str();
      EXPECT_EQ(r.number, 305);
      EXPECT_NE(r.text.find("element " + std::to_string(id) + " from group " + std::to_string(c.group) +
                            " with property 0 located at patch id 2"),
                std::string::npos)
          << r.text;
    } else {
      EXPECT_GT(made, 0) << io.err.str();
      EXPECT_EQ(r.number, -1) << r.text;
      EXPECT_EQ(element(c.group, id), seq(1, c.nodes));
    }
  }
}

// Within one hand-over a group keeps refusing the shapes it cannot take after it took
// elements of its own shape, and the elements go on into their groups as these take turns.
TEST_F(VmeshOutputHooksTest, AGroupThatTookElementsOfAHandOverStillRefusesOtherShapes) {
  nodes();
  struct Step {
    int group;
    int (*creator)(int, const int*);
    int nodes;
    bool taken;
  };
  const Step steps[] = {
      {9, zelto_output_linear_quad, 4, true},      {9, zelto_output_linear_quad, 4, true},
      {9, zelto_output_linear_face, 3, false},     {9, zelto_output_linear_quad, 4, true},
      {10, zelto_output_linear_face, 3, true},     {10, zelto_output_linear_quad, 4, false},
      {10, zelto_output_quadratic_face, 6, true},  {9, zelto_output_linear_hexa, 8, false},
      {1, zelto_output_linear_face, 3, true},      {9, zelto_output_quadratic_quad, 8, true},
  };
  zelto_output_mesh_header(7, 1, 0);
  int id = 200;
  for (const Step& s : steps) {
    SCOPED_TRACE("element " + std::to_string(id + 1) + " into group " + std::to_string(s.group));
    io.err.str("");
    const int before = count(s.group);
    zelto_set_output_elemprop(s.group);
    const int made = s.creator(++id, seq(1, s.nodes).data());
    const zk_test::Raised r = zk_test::raised_by([] { zelto_set_output_entity(4, 2, 0); });
    if (s.taken) {
      EXPECT_GT(made, 0) << io.err.str();
      EXPECT_EQ(r.number, -1) << r.text;
      EXPECT_EQ(element(s.group, id), seq(1, s.nodes));
      EXPECT_EQ(count(s.group), before + 1);
    } else {
      EXPECT_EQ(made, 0);
      EXPECT_EQ(count(s.group), before);
      EXPECT_NE(io.err.str().find("Invalid number_of_nodes: " + std::to_string(s.nodes) +
                                  " specified, in group id: " + std::to_string(s.group)),
                std::string::npos)
          << io.err.str();
      EXPECT_EQ(r.number, 305);
    }
  }
  zelto_output_mesh_end();
}

TEST_F(VmeshOutputHooksTest, PropertyZeroContinuesThePreviousGroupOrIsRefused) {
  nodes();
  zelto_set_output_elemprop(0);
  EXPECT_EQ(zelto_output_linear_quad(5, seq(1, 4).data()), 0);
  EXPECT_NE(io.err.str().find("Invalid element_group_id: 0"), std::string::npos) << io.err.str();
  zelto_output_state.failed = 0;
  zelto_set_output_elemprop(1);
  ASSERT_GT(zelto_output_linear_quad(5, seq(1, 4).data()), 0);
  zelto_set_output_elemprop(0);
  EXPECT_GT(zelto_output_linear_quad(5, seq(5, 8).data()), 0);
  EXPECT_EQ(element(1, 5), seq(1, 4));
  const int next = last_ids(1, 1)[0];
  EXPECT_NE(next, 5);
  EXPECT_EQ(element(1, next), seq(5, 8));
  EXPECT_EQ(count(1), 2);
}

TEST_F(VmeshOutputHooksTest, AssertionsOfTheHooks) {
  nodes();
  zelto_set_output_elemprop(42);
  EXPECT_NE(zk_test::raised_by([] { zelto_output_quadratic_tetra(1, seq(1, 10).data()); }).text.find("group_id>0"),
            std::string::npos);
  zelto_set_output_elemprop(7);
  EXPECT_EQ(zk_test::raised_by([] { zelto_output_quadratic_tetra(1, seq(1, 10).data()); }).number, 303);
  zelto_pyramid_rec owner{3, 1, 1, nullptr};
  zelto_set_output_pyram(&owner);
  EXPECT_EQ(zk_test::raised_by([] { zelto_output_quadratic_pyram(3, seq(1, 13).data()); }).number, 303);
  generator().prop_generation = 2;
  zelto_output_mesh_header(3, 0, 0);
  EXPECT_EQ(zk_test::raised_by([] { zelto_set_output_entity(1, 1, 0); }).number, 303);
}

TEST_F(VmeshOutputHooksTest, AutomaticNamesListTheEntitiesItemsAndTheirGroups) {
  nodes();
  generator().prop_generation = 2;
  zelto_output_node(3, 0, 0, 0);
  zelto_set_output_entity(0, 7, 0);
  zelto_output_node(4, 0, 0, 0);
  zelto_set_output_entity(1, 3, 0);
  zelto_set_output_elemprop(1);
  zelto_output_linear_edge(10, 3, 4);
  zelto_set_output_entity(1, 3, 0);
  zelto_set_output_elemprop(8);  // a repeat: neither the id nor its group again
  set_vmesh_static_fem_data(10, 0, 3);
  zelto_set_output_entity(1, 3, 0);
  zelto_set_output_elemprop(1);
  zelto_output_linear_quad(11, seq(1, 4).data());
  zelto_set_output_entity(6, 2, 0);
  EXPECT_EQ(ids("$N$V7"), (std::vector<int>{3}));
  EXPECT_EQ(ids("$N$C3"), (std::vector<int>{4}));
  EXPECT_EQ(ids("$E$C3"), (std::vector<int>{10}));
  EXPECT_EQ(ids("$E$C3_&G"), (std::vector<int>{1}));
  EXPECT_EQ(ids("$E$I2"), (std::vector<int>{11}));
  EXPECT_GE(attr("SELECTION_IDS_$E$C3"), 1);
  EXPECT_GE(attr("SELECTION_IDS_$E$C3_&G"), 1);
  // An unknown kind has its own list.
  set_vmesh_static_fem_data(12, 0, 2);
  zelto_set_output_entity(9, 1, 0);
  EXPECT_EQ(ids("unrecognized"), (std::vector<int>{12}));
}

// A run of tetrahedra announced together lists them as their announcements one by one
// would, under the automatic names, under a selection name or in neither, and leaves the
// state of the last: tetrahedra 5-7 of group 2 in region 4.
TEST_F(VmeshOutputHooksTest, AnnouncedRunsOfTetrahedraListAndLeaveWhatEachAnnouncementWould) {
  const struct {
    int prop_generation;
    const char* selection;
    const char* name;  // the list expected to hold the run, null for none
  } cases[] = {{0, "", nullptr}, {0, "solid", "solid"}, {2, nullptr, "$E$R4"}, {2, "solid", "solid"}};
  const int ids_of_run[3] = {5, 6, 7};
  const std::vector<int> nodes_of_run = {1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.prop_generation << " " << (c.selection != nullptr ? c.selection : "null"));
    fresh_model();
    ASSERT_EQ(run(kModel).number, -1);
    zelto_output_state = zelto_output_state_rec{};
    generator().prop_generation = c.prop_generation;
    zelto_output_mesh_header(3, 1, 0);
    zelto_announce_linear_tetras(2, ids_of_run, nodes_of_run.data(), 3, 3, 4, 1, c.selection);
    const zelto_output_state_rec& s = zelto_output_state;
    EXPECT_EQ(s.item_id, 7);
    EXPECT_EQ(s.elem_property, 2);
    EXPECT_EQ(s.output_kind, 6);
    EXPECT_EQ(std::vector<int>(s.incidences, s.incidences + 6), (std::vector<int>{4, 3, 4, 5, 6, 0}));
    EXPECT_EQ(std::vector<int>({s.entity_kind, s.entity_id, s.entity_property}), (std::vector<int>{3, 4, 1}));
    if (c.name != nullptr) {
      EXPECT_EQ(ids(c.name), (std::vector<int>{5, 6, 7}));
      EXPECT_EQ(ids((std::string(c.name) + "_&G").c_str()), (std::vector<int>{2, 2, 2}));
    }
    if (c.prop_generation != 2) EXPECT_TRUE(ids("$E$R4").empty());
    if (c.selection == nullptr || *c.selection == '\0') EXPECT_TRUE(ids("solid").empty());
    zelto_output_mesh_end();
  }
}

TEST_F(VmeshOutputHooksTest, SelectionEntriesByNameAndInSemiautomaticMode) {
  zelto_add_node_to_selection(-12, "left");
  zelto_add_node_to_selection(12, "left");
  zelto_add_node_to_selection(13, "");
  EXPECT_EQ(ids("left"), (std::vector<int>{12}));
  generator().prop_generation = 1;
  zelto_set_output_entity(0, 5, 0);
  zelto_add_node_to_selection(13, nullptr);
  zelto_set_output_entity(1, 5, 0);
  zelto_add_node_to_selection(14, nullptr);
  EXPECT_EQ(ids("$N$V5"), (std::vector<int>{13}));
  set_vmesh_static_fem_data(0, 6, 0);
  zelto_add_elem_to_selection(20, "beams");
  zelto_add_elem_to_selection(20, "beams");
  zelto_add_elem_to_selection(21, "beams");
  EXPECT_EQ(ids("beams"), (std::vector<int>{20, 21}));
  EXPECT_EQ(ids("beams_&G"), (std::vector<int>{6, 6}));
  EXPECT_EQ(zelto_add_selection_id("", 1, 0), 0);
  EXPECT_EQ(zelto_add_selection_id(nullptr, 1, 0), 0);
  const zelto_output_state_rec before = zelto_output_state;
  set_vmesh_static_fem_data(0, 0, 0);
  EXPECT_EQ(zelto_output_state.item_id, before.item_id);
  EXPECT_EQ(zelto_output_state.elem_property, before.elem_property);
  EXPECT_EQ(zelto_output_state.output_kind, before.output_kind);
}

// A name format of the input is applied to the id only: other conversions stay text.
TEST_F(VmeshOutputHooksTest, NameFormatsOfTheInputNeverReadMissingArguments) {
  generator().prop_generation = 2;
  generator().name_formats[FMT_VERTEX_NODES] = "v%s%n%05i%%";
  zelto_output_node(3, 0, 0, 0);
  zelto_set_output_entity(0, 42, 0);
  EXPECT_EQ(ids("v%s%n00042%"), (std::vector<int>{3}));
}

// Macro-elements reach the model through the hooks: their nodes and lists are the hooks'.
TEST_F(VmeshOutputHooksTest, MacroElementsCreateTheirNodesAndListsThroughTheHooks) {
  fresh_model();
  const std::string text =
      "TASK DIMENSION 2\nELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKGenTestBar2\"\nELEMENT GROUP ID 1 TYPE 1\n"
      "MACRO_JOINT COORDINATES 1 0 0 2 4 0\n"
      "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xx>\" NODES 1 2 BAR DIVISION 2 GROUP 1 EXECUTE\n";
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC\n").number, -1);
  const zk_test::Raised r = run(text);
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(zelto_output_state.output_kind, 2);
  EXPECT_GE(zelto_output_state.node_hint, 1);
  EXPECT_NE(model->nodes(zelto_output_state.node_hint).node_id.get_ref_id(), 0);
  // The generation makes each generated node, then each generated element, the current
  // output item in turn: the last element stays the current item.
  ASSERT_EQ(ids("$N$ME1").size(), 3u);
  const int p = generator().macro_elements_smart_ids_map.get_id(1, -1, 1);
  ASSERT_GE(p, 1);
  const ZKMacroElement* me = static_cast<ZKMacroElement*>(generator().macro_elements(p));
  ASSERT_EQ(me->generated_elements.GetSize(), 2);
  EXPECT_EQ(zelto_output_state.item_id, me->generated_elements(2).get_ref_id());
  EXPECT_EQ(count(1), 2);
}

}  // namespace
