// The load-case node-list items: the rows of supports, loads and ties of a load case
// read from an engine input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProcessInputTestFixture.h"
#include "ZKOutputRegister/ZKLoadCaseNodeItems.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"

namespace {

const char* kInput =
    "TASK DIMENSION 3\n"
    "JOINT COORDINATES 1 0 0 0  5 1 0 0  12 2 0 0  14 3 0 0\n"
    "LOAD CASE 3 NAME \"BASE\"\n"
    "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0 NODE 12 DOF 3 VALUE -0.01\n"
    "  LOAD SIMPLE NODE 5 DOF 2 VALUE 4.5\n"
    "  INVERSE_RIGID_BODY SLAVE_ID 14 MASTER_SELECTION \"TOP\" FIX_DOFS 7 MASTER_WEIGHT 0.5 0.25\n";

class LoadCaseNodeItemsTest : public ProcessInputTest {
 protected:
  ZKDataAttr& item(const char* label) {
    const int id = model->output_register.find_data_attr(label, "LOAD_CASES", -1, 0);
    EXPECT_GE(id, 1) << label;
    return *static_cast<ZKDataAttr*>(model->output_register(id));
  }
  unsigned at(ZKDataAttr& a, int k, int e, int i, unsigned* level = nullptr) {
    AB_UM<int, int> ids;
    ids.Add(k), ids.Add(e), ids.Add(i);
    unsigned depth = 0;
    const unsigned status = a.set_location(ids, depth);
    if (level != nullptr) *level = depth;
    return status;
  }
  // Every item as text: strings as they are, ints in decimal, reals with %g.
  std::vector<std::string> row(ZKDataAttr& a) {
    std::vector<std::string> out;
    for (int i = 1; i <= a.number_of_items(); ++i) {
      const void* p = a.item_ptr(i);
      char buffer[64];
      switch (a.item_type(i)) {
        case 2: out.emplace_back(static_cast<const CString*>(p)->GetString()); break;
        case 3: out.emplace_back(std::to_string(*static_cast<const int*>(p))); break;
        default:
          std::snprintf(buffer, sizeof buffer, "%g", *static_cast<const double*>(p));
          out.emplace_back(buffer);
      }
    }
    return out;
  }
};

TEST_F(LoadCaseNodeItemsTest, TheSupportRowOfASimpleSupport) {
  ASSERT_EQ(run(kInput).number, -1);
  ZKDataAttr& a = item("SUPPORT_SLAVE_NODES");
  const int k = model->load_cases.GetSize();
  ASSERT_EQ(at(a, k, 2, 1), ZK_DATA_FOUND);
  // name, kind, node, dof, increment and total function, type, reaction output, value
  EXPECT_EQ(row(a), (std::vector<std::string>{"BASE", "Simple", "12", "3", "0", "0", "0", "0", "-0.01"}));
  const char* labels[] = {"Load Name", "Type   ", "Slave Node", "Slave Dof", "IncrF",
                          "TotFn",     "Type",    "Out_R",      "LHS value"};
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(std::string(a.item_label(i)), labels[i - 1]) << i;
  EXPECT_EQ(std::string(a.item_units(9)), "m");
  EXPECT_EQ(std::string(a.item_units(3)), "None");
  EXPECT_EQ(at(a, k, 2, 2), ZK_NO_LOCATION);
  EXPECT_EQ(at(a, k, 4, 1), ZK_NO_LOCATION);  // entry 3 is the tie, there is no entry 4
  unsigned level = 0;
  EXPECT_EQ(at(a, k + 1, 1, 1, &level), ZK_NO_LOCATION);
  EXPECT_EQ(level, 1u);
  // With internal identifiers the node is its internal number (12 is the third node).
  model->identifier_mode = 0;
  ASSERT_EQ(at(a, k, 2, 1), ZK_DATA_FOUND);
  EXPECT_EQ(row(a)[2], "3");
}

TEST_F(LoadCaseNodeItemsTest, LoadsMastersAndTies) {
  ASSERT_EQ(run(kInput).number, -1);
  const int k = model->load_cases.GetSize();
  ZKDataAttr& loads = item("LOAD_SLAVE_NODES");
  ASSERT_EQ(at(loads, k, 1, 1), ZK_DATA_FOUND);
  EXPECT_EQ(row(loads), (std::vector<std::string>{"BASE", "Simple", "5", "2", "0", "0", "0", "4.5"}));
  EXPECT_EQ(std::string(loads.item_label(8)), "RHS value");
  EXPECT_EQ(std::string(loads.item_units(8)), "MN");
  // No complex support was read: no master item.
  EXPECT_LT(model->output_register.find_data_attr("SUPPORT_MASTER_NODES", "LOAD_CASES", -1, 0), 1);

  ZKDataAttr& tie = item("INVERSE_RIGID_BODY");
  ASSERT_EQ(at(tie, k, 3, 1), ZK_DATA_FOUND);
  // " %5.3f": a blank, then "0.500" fills the width of 5.
  EXPECT_EQ(row(tie), (std::vector<std::string>{"BASE", "14", "TOP", "7", " 0.500 0.250"}));
  EXPECT_EQ(std::string(tie.item_label(3)), "List of masters     ");
  unsigned level = 0;
  EXPECT_EQ(at(tie, k, 1, 1, &level), ZK_NO_DATA);  // a simple support there
  EXPECT_EQ(level, 2u);
  EXPECT_EQ(at(tie, k, 3, 2), ZK_NO_LOCATION);
}

// A master/slave tie with two masters and a second list of three nodes whose coefficient
// vector holds two entries: 5 + 2 + 2 x 3 items, typed by position (names, distance,
// nodes, then coefficients); the label of a coefficient the vector lacks is an assertion.
// Without current data nothing but the positions is known.
TEST_F(LoadCaseNodeItemsTest, MasterSlaveRowTypedByPosition) {
  ASSERT_EQ(run(kInput).number, -1);
  const int k = model->load_cases.GetSize();
  auto* tie = new ZKMasterSlaveNodes;
  tie->slave_node.attach_id(4);
  tie->master_nodes.SetSize(2, -1);
  for (int n = 1; n <= 2; ++n) tie->master_nodes(n).attach_id(n);
  tie->cached_master_nodes.SetSize(3, -1);
  for (int n = 1; n <= 3; ++n) tie->cached_master_nodes(n).attach_id(n);
  tie->cached_coeffs.resize(2);
  tie->cached_coeffs(1) = 0.75, tie->cached_coeffs(2) = 0.25;
  tie->master_list_name = "M", tie->slave_list_name = "S";
  model->load_cases(k).append_support(tie);
  zk_register_load_case_node_item(model->output_register, "MASTER_SLAVE_NODES");
  ZKDataAttr& a = item("MASTER_SLAVE_NODES");

  // Without current data.
  EXPECT_EQ(a.number_of_items(), 0);
  EXPECT_EQ(std::string(a.item_label(1)), "UNKNOWN");
  const int empty_types[] = {0, 2, 2, 2, 5, 3, 5};
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(a.item_type(i), empty_types[i]) << i;

  ASSERT_EQ(at(a, k, 4, 1), ZK_DATA_FOUND);
  EXPECT_EQ(a.number_of_items(), 13);
  const int types[] = {2, 2, 2, 5, 3, 3, 3, 3, 3, 3, 5, 5, 5, 5};
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(a.item_type(i), types[i - 1]) << i;
  const char* labels[] = {"Load Name", "List of masters", "List of slaves", "Max Dist.", "Slave", "M1",
                          "M2",        "RM1",             "RM2",            "RM3",       "RC1",   "RC2"};
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(std::string(a.item_label(i)), labels[i - 1]) << i;
  EXPECT_EQ(zk_test::raised_by([&] { a.item_label(13); }).number, 303);
  EXPECT_EQ(*static_cast<const double*>(a.item_ptr(12)), 0.25);
  EXPECT_EQ(a.item_ptr(13), nullptr);
  EXPECT_EQ(*static_cast<const int*>(a.item_ptr(10)), 12);  // the third node of the second list
}

// The support items come with the supports an item adds: a SUPPORT word that adds none
// leaves them out, a complex support brings the master item.
TEST_F(LoadCaseNodeItemsTest, SupportItemsComeWithTheSupportsAdded) {
  struct Case {
    const char* items;
    bool slaves, masters;
  };
  const Case cases[] = {
      {"  SUPPORT\n  LOAD SIMPLE NODE 5 DOF 2 VALUE 4.5\n", false, false},
      {"  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n", true, false},
      {"  SUPPORT COMPLEX SLAVE NODE 5 DOF 1 MASTER NODE 1 DOF 1 * 1.0\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    ASSERT_EQ(run(std::string("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0  5 1 0 0\nLOAD CASE 1 NAME \"A\"\n") +
                  c.items)
                  .number,
              -1);
    EXPECT_EQ(model->load_cases(model->load_cases.GetSize()).number_of_supports() > 0, c.slaves);
    EXPECT_EQ(model->output_register.find_data_attr("SUPPORT_SLAVE_NODES", "LOAD_CASES", -1, 0) >= 1, c.slaves);
    EXPECT_EQ(model->output_register.find_data_attr("SUPPORT_MASTER_NODES", "LOAD_CASES", -1, 0) >= 1, c.masters);
  }
}

}  // namespace
