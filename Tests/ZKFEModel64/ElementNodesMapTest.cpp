// The element-node map and what rests on it: element-node values averaged at the global
// nodes, the check of the dofs the elements allocate at a node, and the coverage check
// of the element loads' sub-point maps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

// A two-node element with dofs 1 and 2 at both nodes, taken in the global system.
class ZKTestMapBar2_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestMapBar2_2D, ZKElementType)

 public:
  int ideal = 0;
  ZKTestMapBar2_2D() = default;
  ZKTestMapBar2_2D(const ZKTestMapBar2_2D&) = default;
  ZKTestMapBar2_2D& operator=(const ZKTestMapBar2_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    node_dofs(1) = node_dofs(2) = 3u;
    node_local_dofs(1) = node_local_dofs(2) = 3u;
  }
  int get_element_ideal_type() override { return ideal; }
};
ZK_IMPLEMENT_OBJECT(ZKTestMapBar2_2D, ZKElementType, 1)

// The same element taking dofs 1 and 2 in its local system.
class ZKTestMapLocalBar2_2D : public ZKTestMapBar2_2D {
  ZK_DECLARE_OBJECT(ZKTestMapLocalBar2_2D, ZKTestMapBar2_2D)

 public:
  ZKTestMapLocalBar2_2D() = default;
  ZKTestMapLocalBar2_2D(const ZKTestMapLocalBar2_2D&) = default;
  ZKTestMapLocalBar2_2D& operator=(const ZKTestMapLocalBar2_2D&) = default;
  int get_element_local_dofs_cs() override { return 3; }
};
ZK_IMPLEMENT_OBJECT(ZKTestMapLocalBar2_2D, ZKTestMapBar2_2D, 1)

// An element-node item: at every node of element e of group g one real, 10 * e + g - 1.
class ZKTestElementNodeValue : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKTestElementNodeValue, ZKElemNodalDataAttr)

 public:
  RCVD value{1};
  int computed = 0;
  ZKTestElementNodeValue() : ZKElemNodalDataAttr("TEST_ENODE_VALUE", 0, 0, 1, 1) {}
  ZKTestElementNodeValue(const ZKTestElementNodeValue& src) : ZKElemNodalDataAttr(src) {}
  ZKTestElementNodeValue& operator=(const ZKTestElementNodeValue& src) {
    ZKElemNodalDataAttr::operator=(src);
    return *this;
  }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override {
    // depth: the component at which the location ends.
    depth = 1;
    status = ZK_NO_LOCATION;
    ZKFEModel* model = FE_Model_Ptr.get();
    if (ids.GetSize() < 3 || ids(1) < 1 || ids(1) > model->element_groups.GetSize()) return nullptr;
    ZKElementGroup& group = model->element_groups(ids(1));
    depth = 2;
    if (ids(2) < 1 || ids(2) > group.elements.GetSize()) return nullptr;
    depth = 3;
    if (ids(3) < 1 || ids(3) > 2) return nullptr;
    status = ZK_DATA_FOUND;
    ++computed;
    value.resize_copy(items_per_group ? ids(1) : 1, 1);
    value(1) = 10.0 * ids(2) + ids(1) - 1;
    return &value;
  }
  bool items_per_group = false;  // group g: g items
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override {
    unsigned int status = 0;
    access_data(ids, status, depth);
    return status;
  }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override {
    keys.class_key = 1;
    keys.count_key = static_cast<uint64_t>(value.rows());
    keys.extra_key = extra;
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestElementNodeValue, ZKElemNodalDataAttr, 1)

namespace {

class ElementNodesMapTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
  }
  void define(const std::string& text) {
    const Outcome r = run(text);
    ASSERT_EQ(r.number, -1) << r.text;
  }
  // The averaged item at internal node n: status and, with data, its first value.
  unsigned int average_at(ZKDataAttr& item, int n, double& v) {
    AB_UM<int, int> at;
    at.SetSize(1, -1);
    at(1) = n;
    unsigned int depth = 0;
    const unsigned int status = item.set_location(at, depth);
    auto* values = dynamic_cast<RCVD*>(item.get_data_ptr());
    v = status == ZK_DATA_FOUND && values != nullptr && values->rows() >= 1 ? (*values)(1) : std::nan("");
    return status;
  }
  static constexpr const char* kTwoBars =
      "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 3 0 4 5 5\n"
      "ELEMENT TYPE ID 1 TYPE \"ZKTestMapBar2_2D\"\n"
      "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n";
};

// Entry n lists (group, element, local node) of every element node at node n, in group,
// element and position order; a node of no element has an empty entry.
TEST_F(ElementNodesMapTest, MapListsTheElementNodesOfEveryNode) {
  define(kTwoBars);
  AO_UM<AB_UM<int, int>, AB_UM<int, int>&> map;
  ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::element_nodes_vs_global_nodes_map(model.get(), map, 0);
  ASSERT_EQ(map.GetSize(), 4);
  const std::vector<std::vector<int>> expected = {{1, 1, 1}, {1, 1, 2, 1, 2, 1}, {1, 2, 2}, {}};
  for (int n = 1; n <= 4; ++n) {
    ASSERT_EQ(map(n).GetSize(), static_cast<int>(expected[n - 1].size())) << "node " << n;
    for (int i = 1; i <= map(n).GetSize(); ++i) EXPECT_EQ(map(n)(i), expected[n - 1][i - 1]) << "node " << n;
  }
}

// Element volumes 1 and 3 with values 10 and 20 give (1 * 10 + 3 * 20) / 4 = 17.5 at the
// shared node 2 and each element's own value at nodes 1 and 3; node 4 of no element has
// no data and keeps no cache. A second question at the same time and iteration is answered
// from the node's cache; a new iteration computes again.
TEST_F(ElementNodesMapTest, AverageWeightedByElementVolume) {
  define(kTwoBars);
  model->element_groups(1).elements(1).set_volume(1.0);
  model->element_groups(1).elements(2).set_volume(3.0);
  int parent_id = -1;
  model->output_register.register_data(new ZKTestElementNodeValue, parent_id, nullptr, nullptr, 1);
  const int id = model->output_register.find_data_attr("TEST_ENODE_VALUE", "NODES", -1, 0);
  ASSERT_GE(id, 1);
  ZKDataAttr& item = *model->output_register.data_attr(id);
  ASSERT_NE(dynamic_cast<ZKData_ELEMENT_NODES_TO_GLOBAL_NODES*>(&item), nullptr);
  auto& parent = dynamic_cast<ZKTestElementNodeValue&>(*model->output_register.data_attr(parent_id));

  struct Case {
    int node;
    unsigned int status;
    double value;
  };
  const Case cases[] = {{1, ZK_DATA_FOUND, 10.0}, {2, ZK_DATA_FOUND, 17.5}, {3, ZK_DATA_FOUND, 20.0},
                        {4, ZK_NO_DATA, 0.0},     {5, ZK_NO_LOCATION, 0.0}};
  for (const Case& c : cases) {
    double v = 0.0;
    EXPECT_EQ(average_at(item, c.node, v), c.status) << "node " << c.node;
    if (c.status != ZK_DATA_FOUND) continue;
    EXPECT_NEAR(v, c.value, 1e-12) << "node " << c.node;
    // The output tables read the value through the global items.
    const auto* p = static_cast<const double*>(item.global_item_ptr(1));
    ASSERT_NE(p, nullptr) << "node " << c.node;
    EXPECT_NEAR(*p, c.value, 1e-12) << "node " << c.node;
  }
  EXPECT_LT(model->nodes(4).data_objects.FindNoteF("TEST_ENODE_VALUE"), 1);
  EXPECT_EQ(item.global_number_of_items(), 1);
  EXPECT_EQ(item.global_type_of_items(), ZK_ITEM_REAL);

  double v = 0.0;
  const int before = parent.computed;
  average_at(item, 2, v);
  EXPECT_EQ(parent.computed, before);
  model->current_iteration += 1;
  average_at(item, 2, v);
  EXPECT_GT(parent.computed, before);
  EXPECT_NEAR(v, 17.5, 1e-12);

  // An output request prints the averages in a node table; node 4 has no row.
  out.str("");
  const Outcome r = run("OUTPUT LOCATION NODES DATA LIST \"TEST_ENODE_VALUE\" END\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const std::string table = out.str();
  EXPECT_NE(table.find("Output data for request: TEST_ENODE_VALUE"), std::string::npos) << table;
  EXPECT_NE(table.find("\n    2       17.5 \n"), std::string::npos) << table;
  EXPECT_EQ(table.find("\n    4 "), std::string::npos) << table;
}

// Without a stored volume the weight comes from the element's bounding box: a
// quadrilateral of thickness 0.2 over 2 x 3 weighs 1.2, a triangle 0.6, an axisymmetric
// quadrilateral from x = 1 to x = 3 weighs 1.2 * (1 + 3) * pi; a bar of length 5 of
// thickness 0.2 weighs 1.
TEST_F(ElementNodesMapTest, WeightFromTheBoundingBox) {
  define("TASK DIMENSION 2\nJOINT COORDINATES 1 1 0 2 3 3 3 4 4\n"
         "GEOMETRY ID 1 TYPE \"2D\" THICKNESS 0.2\n"
         "ELEMENT TYPE ID 1 TYPE \"ZKTestMapBar2_2D\"\n"
         "ELEMENT GROUP 1 TYPE 1 GEOMETRY 1 INCIDENCES NNODES 2 1 1 2 2 1 3\n");
  auto* type = dynamic_cast<ZKTestMapBar2_2D*>(model->element_groups(1).get_element_type(model.get()));
  ASSERT_NE(type, nullptr);
  const double pi = 3.141592653589793;
  struct Case {
    int shape, ideal, element;
    double weight;
  };
  const Case cases[] = {{3, 0, 1, 1.2}, {2, 0, 1, 0.6}, {3, 4, 1, 1.2 * 4 * pi}, {1, 0, 2, 0.2 * 5}};
  for (const Case& c : cases) {
    type->element_shape = c.shape;
    type->ideal = c.ideal;
    EXPECT_NEAR(ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::element_weight(model.get(), 1, c.element), c.weight, 1e-12)
        << "shape " << c.shape << " ideal " << c.ideal;
  }
  type->element_shape = 77;
  EXPECT_EQ(zk_test::raised_by([&] { ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::element_weight(model.get(), 1, 1); }).number,
            303);
  model->element_groups(1).elements(1).set_volume(2.5);
  EXPECT_DOUBLE_EQ(ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::element_weight(model.get(), 1, 1), 2.5);
}

// An item whose data are complete for a whole group once one of its element nodes is
// visited (fix kind 2) is walked at the first element node of each group only; the
// record of that location still holds for every element node of the group, in the
// record-id table (strategy 5) as in the continuous domains (strategy 1). Group g has g
// items, so groups 1 and 2 make records 1 and 2.
TEST_F(ElementNodesMapTest, FixedWalkCoversTheSkippedSiblings) {
  define("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 3 0\n"
         "ELEMENT TYPE ID 1 TYPE \"ZKTestMapBar2_2D\"\n"
         "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n GROUP 2 TYPE 1 INCIDENCES NNODES 2 1 3 4 2 1 4\n");
  auto* item = new ZKTestElementNodeValue;
  item->items_per_group = true;
  item->iterator_fix_flag = 2;
  item->iterator_fix_mode = 2;
  int id = -1;
  model->output_register.register_data(item, id, nullptr, nullptr, 0);
  const auto saved = ZKDataAttr::merge_continuous_domains_strategy;
  for (const auto strategy : {ZKDataAttrRecord::OPTIMIZE_IM_SPEED, ZKDataAttrRecord::SIMPLE_MERGING}) {
    ZKDataAttr::merge_continuous_domains_strategy = strategy;
    item->clear_data_stamps_for_cached_data();
    item->computed = 0;
    ASSERT_EQ(item->create_data_attr_database(), 1);
    EXPECT_EQ(item->records.GetSize(), 2);
    EXPECT_EQ(item->computed, 2) << "one element node per group";
    AB_UM<int, int> at;
    at.SetSize(3, -1);
    for (int g = 1; g <= 2; ++g)
      for (int e = 1; e <= 2; ++e)
        for (int k = 1; k <= 2; ++k) {
          at(1) = g;
          at(2) = e;
          at(3) = k;
          EXPECT_EQ(ZKDataAttrRecord::find_record_id(item, at), g)
              << "strategy " << strategy << " at " << g << "," << e << "," << k;
        }
  }
  ZKDataAttr::merge_continuous_domains_strategy = saved;
}

// Node 2 carries dofs 1 and 2 of a global-system element of group 1 and is the first node
// of an element of group 2 that takes them in its local system: message 362 names the node
// and both element nodes, then 363 ends the analysis.
TEST_F(ElementNodesMapTest, ElementsDisagreeingOnADofsSystem) {
  define("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0\n"
         "ELEMENT TYPE ID 1 TYPE \"ZKTestMapBar2_2D\"\nELEMENT TYPE ID 2 TYPE \"ZKTestMapLocalBar2_2D\"\n"
         "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2\n GROUP 2 TYPE 2 INCIDENCES NNODES 2 1 2 3\n");
  msg.str("");
  err.str("");
  const zk_test::Raised r = zk_test::raised_by([&] { model->find_nodal_dofs_allocated_by_elements(); });
  EXPECT_EQ(r.number, 363);
  EXPECT_NE(r.text.find("The analysis was prematurely terminated in"), std::string::npos) << r.text;
  const std::string text = msg.str() + err.str();
  const std::string first = model->element_groups(1).elements(1).label(model.get(), &model->element_groups(1)).GetString();
  const std::string second = model->element_groups(2).elements(1).label(model.get(), &model->element_groups(2)).GetString();
  const std::string node = model->nodes(2).label(model.get()).GetString();
  EXPECT_NE(text.find("Incompatible dofs in " + node + " allocated by  " + first + " at enode 2 , " + second +
                      " at enode 1 ."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Incompatible dofs in " + std::string(model->nodes(1).label(model.get()).GetString()) + " "),
            std::string::npos);
}

// Elements of one system at a node agree: no message, the node's dofs are allocated and
// each element keeps its node's local dofs (none here).
TEST_F(ElementNodesMapTest, ElementsAgreeingOnADofsSystem) {
  define("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0\n"
         "ELEMENT TYPE ID 2 TYPE \"ZKTestMapLocalBar2_2D\"\n"
         "ELEMENT GROUP 2 TYPE 2 INCIDENCES NNODES 2 1 1 2 2 2 3\n");
  model->find_nodal_dofs_allocated_by_elements();
  EXPECT_EQ(model->nodes(2).active_dofs, 3u);
  EXPECT_EQ(model->nodes(2).local_dofs, 3u);
  ASSERT_EQ(model->element_groups(1).elements(2).local_dofs().GetSize(), 2);
  EXPECT_EQ(model->element_groups(1).elements(2).local_dofs()(1), 3u);
}

// A body-load map of 8 sub-points with 6 applied gives 824 with 75 percent; its count is
// consumed, so a second check is silent; a complete boundary-load map gives nothing.
// An assembly pass that asks for it zeroes the maps.
TEST_F(ElementNodesMapTest, ElementLoadCoverage) {
  define("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0\n");
  auto add_map = [&](const char* name, unsigned bits, unsigned count) {
    auto* map = new AB_UM<unsigned int, unsigned int>;
    map->SetSize(2, -1);
    (*map)(1) = bits;
    (*map)(2) = count;
    Op_UM<ZKObject*>& slot = model->step_heap.GetAtAdd();
    slot = map;
    slot.data_note(name);
    return map;
  };
  auto* body = add_map("ElemBodyLoadMNodeDofsMap_A_B_3", 0x3Fu, 8u);
  auto* boundary = add_map("ElemBoundaryLoadMNodeDofsMap_A_B_3", 0xFu, 4u);
  msg.str("");
  err.str("");
  model->add_rhs_bcs(0, 0, 1);
  std::string text = msg.str() + err.str();
  EXPECT_NE(text.find("Warning: Load ElemBodyLoadMNodeDofsMap_A_B_3 applied from 75 percent only."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("ElemBoundaryLoadMNodeDofsMap_A_B_3 applied"), std::string::npos) << text;
  EXPECT_EQ((*body)(2), 0u);
  EXPECT_EQ((*boundary)(2), 0u);
  msg.str("");
  err.str("");
  model->add_rhs_bcs(0, 0, 1);
  text = msg.str() + err.str();
  EXPECT_EQ(text.find("applied from"), std::string::npos) << text;

  model->add_global_element_load_to_rhs_bcs(1.0, nullptr, 0, 1, 0, 1);
  EXPECT_EQ((*body)(1), 0u);
  EXPECT_EQ((*boundary)(1), 0u);
}

}  // namespace
