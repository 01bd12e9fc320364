// The groups' node graph for the equation renumbering and the group-wide element size.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKGlobalMatrix/ZKRenumberGlobalDofs.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

typedef std::vector<int> Ints;

class ElementGroupGraphTest : public ProcessInputTest {
 protected:
  void model_from(const std::string& text) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    const Outcome r = run(text);
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
  }
  // Node lists by reference id, as a constraint record holds them.
  static void nodes(AO<SId<int, int, ZKNode>>& list, const Ints& refs) {
    list.SetSize(static_cast<int>(refs.size()), -1);
    for (size_t k = 0; k < refs.size(); ++k) list(static_cast<int>(k) + 1).set_ref_id(refs[k], -1);
  }
  // Node i's neighbours, sorted.
  static std::vector<Ints> neighbours(int n, const AB_UM<int, int>& a, const AB_UM<int, int>& s) {
    std::vector<Ints> lists;
    for (int i = 1; i <= n; ++i) {
      Ints l;
      for (int p = s(i); p < s(i + 1); ++p) l.push_back(a(p));
      std::sort(l.begin(), l.end());
      lists.push_back(l);
    }
    return lists;
  }
};

// Two quads sharing the edge 2-5:   4 - 5 - 6
//                                   |   |   |
//                                   1 - 2 - 3
// and a constraint record tying node 6 (slave) to node 1 (master). A bar 1-3 of an
// inactive group, and one of a group constructed at time 5, stay out at time 0.
const char* kTwoQuads =
    "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 0 1 5 1 1 6 2 1\n"
    "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 5 4 2 2 3 6 5\n"
    " GROUP 2 INACTIVE INCIDENCES NNODES 2 1 1 3\n"
    " GROUP 3 CONSTRUCT_TIME_DEPEND_ACTIVE GROUP_CONSTRUCT_TIME 5 INCIDENCES NNODES 2 1 1 3\n";

TEST_F(ElementGroupGraphTest, TwoQuadsAndAConstraintPair) {
  model_from(kTwoQuads);
  AO<ZKLhsBC> records;
  records.SetSize(1, -1);
  nodes(records(1).slave_nodes, {6});
  nodes(records(1).master_nodes, {1});
  records(1).slave_dofs.SetSize(1, -1);
  records(1).master_dofs.SetSize(1, -1);
  records(1).master_coefficients.SetSize(1, -1);

  // Room: 3 per node of each quad (24) and 1 per node of the pair (2).
  EXPECT_EQ(node_graph_capacity(model->element_groups, node_graph_links(records), 0.0), 26);
  AB_UM<int, int> a, s;
  a.SetSize(26, -1);
  s.SetSize(7, -1);
  ASSERT_EQ(build_node_graph(6, model->element_groups, records, a, s), 0);
  const std::vector<Ints> expected = {{2, 4, 5, 6}, {1, 3, 4, 5, 6}, {2, 5, 6}, {1, 2, 5}, {1, 2, 3, 4, 6}, {1, 2, 3, 5}};
  EXPECT_EQ(neighbours(6, a, s), expected);
  // Starts of the compacted lists: 1, then the running sum of 4, 5, 3, 3, 5, 4.
  const Ints starts = {1, 5, 10, 13, 16, 21, 25};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(s(i), starts[i - 1]) << "start " << i;
  EXPECT_EQ(a.GetSize(), 24);

  // At time 5 the constructed group's bar joins: 1 and 3 become neighbours.
  model->current_time = 5.0;
  a.SetSize(28, -1);
  ASSERT_EQ(build_node_graph(6, model->element_groups, records, a, s), 0);
  EXPECT_EQ(neighbours(6, a, s)[0], (Ints{2, 3, 4, 5, 6}));
}

TEST_F(ElementGroupGraphTest, TooSmallAdjacencyFails) {
  model_from(kTwoQuads);
  AO<ZKLhsBC> none;
  AB_UM<int, int> a, s;
  a.SetSize(23, -1);  // the quads need 24
  EXPECT_EQ(build_node_graph(6, model->element_groups, none, a, s), -1);
}

TEST_F(ElementGroupGraphTest, PlainListsForTheRenumbering) {
  model_from(kTwoQuads);
  AO<ZKLhsBC> records;
  records.SetSize(1, -1);
  nodes(records(1).slave_nodes, {6, 3});
  nodes(records(1).master_nodes, {1});
  ZKNodeGraphInput input;
  build_node_graph_input(model->element_groups, node_graph_links(records), 0.0, input);
  EXPECT_EQ(input.elements, (std::vector<Ints>{{1, 2, 5, 4}, {2, 3, 6, 5}}));
  ASSERT_EQ(input.links.size(), 1u);
  EXPECT_EQ(input.links[0].slaves, (Ints{6, 3}));
  EXPECT_EQ(input.links[0].masters, (Ints{1}));
}

// ---------------------------------------------------------------------------------
// get_max_element_size2

// Group 1: a 2 x 1 quad in the plane z = 0 (diagonal^2 = 4 + 1 = 5). Group 2: a bar
// from (1,2,3) to (4,-1,5) (9 + 9 + 4 = 22). Group 3 has no elements.
const char* kSizes =
    "TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 2 0 0 3 2 1 0 4 0 1 0 5 1 2 3 6 4 -1 5\n"
    "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n GROUP 2 INCIDENCES NNODES 2 1 5 6\n GROUP 3 NAME \"empty\"\n";

// Groups by user id, each an interval of one group.
ZKArraySmartIdIntervalHeap<int> groups_of(const Ints& refs) {
  ZKArraySmartIdIntervalHeap<int> heap;
  for (int ref : refs) {
    ZKSmartIdInterval<int> interval;
    SId<int, int, ZKElementGroup>* from = new SId<int, int, ZKElementGroup>;
    SId<int, int, ZKElementGroup>* to = new SId<int, int, ZKElementGroup>;
    from->set_ref_id(ref, -1);
    to->set_ref_id(ref, -1);
    interval.from = from;
    interval.to = to;
    ZKSmartIdIntervalHeap<int> product;
    product.AddC(interval);
    heap.AddC(product);
  }
  return heap;
}

TEST_F(ElementGroupGraphTest, MaxElementSizeOfKnownMesh) {
  model_from(kSizes);
  ASSERT_EQ(model->element_groups.GetSize(), 3);
  struct Case {
    const char* what;
    Ints groups;
    double expected;
  } cases[] = {
      {"all groups", {}, 22.0},
      {"the quad's group", {1}, 5.0},
      {"the empty group", {3}, 0.0},
      {"quad and empty", {1, 3}, 5.0},
  };
  for (const Case& c : cases) {
    ZKArraySmartIdIntervalHeap<int> heap = groups_of(c.groups);
    EXPECT_DOUBLE_EQ(ZKElementGroup::get_max_element_size2(1, &heap), c.expected) << c.what;
  }
  EXPECT_DOUBLE_EQ(ZKElementGroup::get_max_element_size2(1, nullptr), 22.0);
  // Kept per model: moving a node changes nothing afterwards.
  model->nodes(6).coords(1) = 40.0;
  EXPECT_DOUBLE_EQ(ZKElementGroup::get_max_element_size2(1, nullptr), 22.0);
}

TEST_F(ElementGroupGraphTest, MaxElementSizeIn2DIgnoresZ) {
  // Nodes with a z coordinate: a plane model measures x and y only (9 + 16).
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 NCOORDS 3 0 0 0 2 NCOORDS 3 3 4 12\n"
             "ELEMENT GROUP 1 INCIDENCES NNODES 2 1 1 2\n");
  EXPECT_DOUBLE_EQ(ZKElementGroup::get_max_element_size2(1, nullptr), 25.0);
}

}  // namespace
