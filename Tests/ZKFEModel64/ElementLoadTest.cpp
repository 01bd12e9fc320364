// Element loads over a model read from an engine input: the item words, the iteration
// over groups and elements, the spatial coefficient, checks, the boundary decoration
// map, data items and archives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKLoad/ZKElementLoad.h"

// Six nodes at the positions {1, 2, 3, 4, 6, 8} of an eight-node numbering.
class ZKTestLoadElement6_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestLoadElement6_2D, ZKElementType)

 public:
  ZKTestLoadElement6_2D() = default;
  ZKTestLoadElement6_2D(const ZKTestLoadElement6_2D&) = default;
  ZKTestLoadElement6_2D& operator=(const ZKTestLoadElement6_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 6;
    node_dofs.SetSize(6, -1);
    node_local_dofs.SetSize(6, -1);
    for (int i = 1; i <= 6; ++i) {
      node_dofs(i) = 0x3u;
      node_local_dofs(i) = 0u;
    }
  }
  unsigned get_decorated_type(ZKElement*) override { return 0xafu; }
};
ZK_IMPLEMENT_OBJECT(ZKTestLoadElement6_2D, ZKElementType, 1)

// f(x) = x * x.
class ZKTestSquareFunction : public ZKFunction {
  ZK_DECLARE_OBJECT(ZKTestSquareFunction, ZKFunction)

 public:
  ZKTestSquareFunction() = default;
  ZKTestSquareFunction(const ZKTestSquareFunction&) = default;
  ZKTestSquareFunction& operator=(const ZKTestSquareFunction&) = default;
  double operator()(const double& x) const override { return x * x; }
};
ZK_IMPLEMENT_OBJECT(ZKTestSquareFunction, ZKFunction, 1)

namespace {

using Pair = std::pair<int, int>;  // group internal id, element internal id

// Node i at (i, 2 i); groups 1, 3, 4, 5 with four elements, group 2 with two; element 1
// of group 5 on nodes 7..12, every other element on nodes 1..6.
std::string model_text() {
  std::string text = "TASK DIMENSION 2\nJOINT COORDINATES";
  for (int i = 1; i <= 12; ++i) text += " " + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(2 * i);
  text += "\nELEMENT TYPE ID 1 TYPE \"ZKTestLoadElement6_2D\"\n";
  for (int g = 1; g <= 5; ++g) {
    text += "ELEMENT GROUP " + std::to_string(g) + " TYPE 1 INCIDENCES NNODES 6";
    const int n = g == 2 ? 2 : 4;
    for (int e = 1; e <= n; ++e)
      text += " " + std::to_string(e) + (g == 5 && e == 1 ? " 7 8 9 10 11 12" : " 1 2 3 4 5 6");
    text += "\n";
  }
  text += "FUNCTION ID 7 TYPE \"ZKTestSquareFunction\"\n";
  return text;
}

class ElementLoadTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    const Outcome r = run(model_text());
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
    ASSERT_EQ(model->element_groups.GetSize(), 5);
  }
  void add_list(const char* name, const std::vector<int>& ids) {
    auto* list = new AB_UM<int, int>;
    for (int id : ids) list->Add(id);
    AOp_UM<Op_UM<ZKObject*>>& store = model->constraint_heap;
    store.SetSize(store.GetSize() + 1, -1);
    store(store.GetSize()) = list;
    store(store.GetSize()).data_note(name);
  }
  // The load of one LOAD ELEMENT item of load case 1.
  ZKElementLoad* read_load(const std::string& item) {
    const Outcome r = run("LOAD CASE 1 LOAD ELEMENT " + item + "\n");
    EXPECT_EQ(r.number, -1) << r.text;
    if (model->load_cases.GetSize() < 1 || model->load_cases(1).number_of_loads() < 1) return nullptr;
    return dynamic_cast<ZKElementLoad*>(static_cast<ZKLoad*>(model->load_cases(1).loads(1)));
  }
  // Every (group, element) the load covers, in the order of the derived loads' loop.
  std::vector<Pair> covered(ZKElementLoad& load) {
    AB_UM<int, int>* groups = nullptr;
    AB_UM<int, int>* elements = nullptr;
    load.get_ref_group_element_list_ptrs(groups, elements, 0);
    std::vector<Pair> out;
    int g = 0, gc = 0;
    while (load.get_next_group_id(g, model.get(), groups, gc) == 1) {
      int e = 0, ec = groups != nullptr && elements != nullptr ? gc - 1 : 0;
      while (load.get_next_element_id(e, &model->element_groups(g), elements, ec) == 1) out.emplace_back(g, e);
    }
    return out;
  }
  static std::vector<Pair> all_of(std::vector<int> groups, std::vector<int> elements) {
    std::vector<Pair> out;
    for (int g : groups)
      for (int e : elements) out.emplace_back(g, e);
    return out;
  }
};

TEST_F(ElementLoadTest, RangesAndListsCoverTheirElements) {
  struct Case {
    const char* item;
    std::vector<Pair> expected;
  };
  add_list("G", {4, 9, 2});  // 9 names no group
  add_list("E", {3, 1, 2});
  add_list("E2", {2, 0});
  const std::vector<Case> cases = {
      {"GROUP 3", all_of({3}, {1, 2, 3, 4})},
      {"GROUP 1 TO 5 BY 2 ELEMENT 2 TO 4", all_of({1, 3, 5}, {2, 3, 4})},
      // Element 3 and 4 of group 2 do not exist: passed over.
      {"GROUP 1 TO 3 ELEMENT 2 TO 4 BY 2", {{1, 2}, {1, 4}, {2, 2}, {3, 2}, {3, 4}}},
      {"CONST 2", {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 3}, {3, 4},
                   {4, 1}, {4, 2}, {4, 3}, {4, 4}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}},
      // Groups in list order; group 4 (first) scans E from entry 1, group 2 (third
      // entry) from entry 3: element 2 only.
      {"GROUP SELECTION \"G\" ELEMENT SELECTION \"E\"", {{4, 3}, {4, 1}, {4, 2}, {2, 2}}},
      // An entry that is not positive answers as without a list.
      {"GROUP 2 ELEMENT SELECTION \"E2\"", {{2, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ZKElementLoad* load = read_load(c.item);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(covered(*load), c.expected);
  }
  ZKElementLoad* load = read_load("GROUP 3");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->group_id_to.get_ref_id(), 3);
  EXPECT_EQ(load->group_step, 1);
  // A list that names nothing at assembly: 325.
  load = read_load("GROUP SELECTION \"NONE\"");
  ASSERT_NE(load, nullptr);
  AB_UM<int, int>* g = nullptr;
  AB_UM<int, int>* e = nullptr;
  zk_test::Raised r = zk_test::raised_by([&] { load->get_ref_group_element_list_ptrs(g, e, 0); });
  EXPECT_EQ(r.number, 325);
  EXPECT_NE(r.text.find("List NONE with nodal loads/supports in load case load id: 1"), std::string::npos) << r.text;
  load->allocate_ref_group_element_list_ptrs(g, e, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetSize(), 0);
}

TEST_F(ElementLoadTest, ReadingEdges) {
  // ELEMENT as the first item is taken and ends the reading: every group and element.
  const Outcome first = run("LOAD CASE 1 LOAD ELEMENT ELEMENT TASK NAME \"after\"\n");
  ASSERT_EQ(first.number, -1) << first.text;
  ASSERT_EQ(model->load_cases(1).number_of_loads(), 1);
  EXPECT_STREQ(model->task_name.GetString(), "after");
  struct Case {
    const char* item;
    int number;
  };
  for (const Case& c : {Case{"GROUP 1 ELEMENT 5 TO", 501}, Case{"GROUP 1 TO 3 BY 0", 503},
                        Case{"GROUP 1 ELEMENT 1 TO 3 BY -1", 503}, Case{"CONST x", 501}}) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(run(std::string("LOAD CASE 1 LOAD ELEMENT ") + c.item + "\n").number, c.number);
  }
  // ELEMENT with a number but no group before it (the list names nothing).
  const Outcome r = run("LOAD CASE 1 LOAD ELEMENT LOCAL GROUP SELECTION \"X\" ELEMENT 5\n");
  EXPECT_EQ(r.number, 523) << r.text;
}

// Centre of element 1 of group 1 (nodes 1..6 at (i, 2i)): (3.5, 7).
TEST_F(ElementLoadTest, SpatialCoefficient) {
  ZKElement& element = model->element_groups(1).elements(1);
  struct Case {
    const char* item;
    double centre;
    double at_node_3;
  };
  const std::vector<Case> cases = {
      {"GROUP 1 CONST 0 COEFF_X 1e-11", 0.0, 0.0},           // constant case, also with 0
      {"GROUP 1 CONST 1.5", 1.5, 1.5},
      {"GROUP 1 CONST 1 COEFF_X 2", 1.0 + 2.0 * 3.5, 7.0},   // node 3 at x = 3
      {"GROUP 1 COEFF_X 2 FNC_Y 7", 49.0, 36.0},             // function 7 of y, COEFF_X unused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ZKElementLoad* load = read_load(c.item);
    ASSERT_NE(load, nullptr);
    AB_UM<double, double> values;
    EXPECT_NEAR(load->get_spatial_coeff(model.get(), &element, &element.incidences, &values, 0), c.centre, 1e-12);
    ASSERT_EQ(values.GetSize(), 6);
    EXPECT_NEAR(values(3), c.at_node_3, 1e-12);
    EXPECT_NEAR(load->get_spatial_coeff(model.get(), &element, nullptr, nullptr, 0), c.centre, 1e-12);
  }
  ZKElementLoad a, b;
  a.coeff_x = 1.0;
  b.coeff_x = 1.0 + 1e-12;
  EXPECT_EQ(a.has_same_coeffs(b, 1e-9, 1e-9), 1);
  b.constant = 2.0;
  EXPECT_EQ(a.has_same_coeffs(b, 1e-9, 1e-9), 0);
}

TEST_F(ElementLoadTest, CheckRanges) {
  struct Case {
    const char* item;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"GROUP 1 TO 6", "Invalid group_id_to: 6 specified, in load id: 1, load case id 1"},
      {"GROUP 8", "Invalid group_id_from: 8 specified"},
      {"GROUP 2 ELEMENT 1 TO 3", "Invalid element_id_to: 3 specified"},
      {"GROUP 1 TO 2 ELEMENT 1 TO 4", nullptr},  // checked against the first group only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ZKElementLoad* load = read_load(c.item);
    ASSERT_NE(load, nullptr);
    zk_test::Raised r = zk_test::raised_by([&] { model->load_cases(1).check(model.get()); });
    if (c.text == nullptr) {
      EXPECT_EQ(r.number, -1) << r.text;
      continue;
    }
    EXPECT_EQ(r.number, 301);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
  ZKElementLoad* load = read_load("GROUP 1");
  AO<ZKRhsBC> records;
  EXPECT_EQ(zk_test::raised_by([&] { load->assemble_rhs_bc(records); }).number, 303);
}

// Input errors name the element load's reader, range errors its check.
TEST_F(ElementLoadTest, ErrorsNameTheirReaderOrCheck) {
  struct Case {
    const char* item;
    bool checked;
    int number;
    const char* source;
  };
  const Case cases[] = {
      {"CONST x", false, 501, "Sources/ZKLoad/ZKElementLoad_Misc"},
      {"LOCAL GROUP SELECTION \"X\" ELEMENT 5", false, 523, "Sources/ZKLoad/ZKElementLoad_Misc"},
      {"GROUP 8", true, 301, "Sources/ZKLoad/check(ZKElementLoad)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Outcome r;
    if (c.checked) {
      ASSERT_NE(read_load(c.item), nullptr);
      r = zk_test::raised_by([&] { model->load_cases(1).check(model.get()); });
    } else {
      r = run(std::string("LOAD CASE 1 LOAD ELEMENT ") + c.item + "\n");
    }
    EXPECT_EQ(r.number, c.number);
    EXPECT_NE(r.text.find(std::string("file: ") + c.source + ","), std::string::npos) << r.text;
  }
}

// Node 11 is local node 5 of element 1 of group 5; the type's nodes sit at {1, 2, 3, 4,
// 6, 8}, so the word has bit 6. Node 2 is local node 2 of every other element.
TEST_F(ElementLoadTest, BoundaryDecorationMap) {
  ZKElementLoad* load = read_load("GROUP 5 ELEMENT 1");
  ASSERT_NE(load, nullptr);
  AB_UM<int, int> nodes;
  nodes.Add(11);
  nodes.Add(99);  // names no node
  ZKBoundaryDecorationMap map;
  load->optimize_boundary_list(nullptr, nullptr, &nodes, map);
  ASSERT_EQ(map.size(), 1u);
  ASSERT_EQ(map[5].count(1), 1u);
  EXPECT_EQ(map[5].find(1)->second, 1u << 5);

  // The same element selected twice through the lists: two entries with the same bits.
  add_list("GG", {3, 3});
  add_list("EE", {2, 2});
  load = read_load("GROUP SELECTION \"GG\" ELEMENT SELECTION \"EE\"");
  AB_UM<int, int>* groups = nullptr;
  AB_UM<int, int>* elements = nullptr;
  load->get_ref_group_element_list_ptrs(groups, elements, 0);
  AB_UM<int, int> two;
  two.Add(2);
  two.Add(3);
  ZKBoundaryDecorationMap twice;
  load->optimize_boundary_list(groups, elements, &two, twice);
  ASSERT_EQ(twice.size(), 1u);
  ASSERT_EQ(twice[3].count(2), 2u);
  for (auto [it, end] = twice[3].equal_range(2); it != end; ++it) EXPECT_EQ(it->second, 0x6u);  // nodes 2, 3

  ZKBoundaryDecorationSingleMap single;
  single[3][2] = 0x6u;
  EXPECT_EQ(ZKElementLoad::retrieve_boundary_node_decoration(3, 2, single), 0x6u);
  EXPECT_EQ(ZKElementLoad::retrieve_boundary_node_decoration(3, 9, single), 0u);
  EXPECT_EQ(ZKElementLoad::retrieve_boundary_node_decoration(4, 2, single), 0u);
  uint64_t key = 0;
  ZKElementLoad::assemble_ref_group_elem_id_key(3, 7, key);
  EXPECT_EQ(key, (7ull << 32) | 3ull);
  int g = 0, e = 0;
  ZKElementLoad::disassemble_group_elem_id_key(key, g, e);
  EXPECT_EQ(g, 3);
  EXPECT_EQ(e, 7);
}

TEST_F(ElementLoadTest, DataItemsAndArchives) {
  ZKElementLoad* load = read_load("GROUP 1 TO 5 BY 2 ELEMENT 2 TO 4 CONST 3 COEFF_Y 0.5 FNC_Z 7 LOCAL "
                                  "INSIDE_T_TDT_ONLY CONSIDER_CONSTR_TIME");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->type_of_items(), 7);
  EXPECT_EQ(load->number_of_items(), 16);
  EXPECT_STREQ(load->description().GetString(), "Current element load: ");
  EXPECT_STREQ(load->item_label(7).GetString(), "Group list name");
  EXPECT_STREQ(load->item_label(17).GetString(), "Unknown");
  EXPECT_EQ(load->item_type(9), 5);
  EXPECT_EQ(load->item_type(0), 0);
  EXPECT_EQ(load->item_ptr(17), nullptr);
  EXPECT_STREQ(load->item_units(11).GetString(), (CString("1/") + model->units[ZK_UNITS_LENGTH].name).GetString());
  EXPECT_STREQ(load->item_units(1).GetString(), "None");
  EXPECT_EQ(*static_cast<int*>(load->item_ptr(2)), 5);
  EXPECT_EQ(*static_cast<int*>(load->item_ptr(3)), 2);
  EXPECT_EQ(*static_cast<int*>(load->item_ptr(5)), 4);
  EXPECT_EQ(*static_cast<int*>(load->item_ptr(15)), 7);
  EXPECT_EQ(*static_cast<double*>(load->item_ptr(11)), 0.5);
  EXPECT_EQ(*static_cast<int*>(load->item_ptr(16)), 1);

  zk_test::Bytes bytes = zk_test::store(*load);
  ZKElementLoad copy;
  zk_test::load(bytes, copy);
  EXPECT_EQ(copy.group_id_to.get_ref_id(), 5);
  EXPECT_EQ(copy.group_step, 2);
  EXPECT_EQ(copy.element_id_to.get_ref_id(), 4);
  EXPECT_EQ(copy.function_z.get_ref_id(), 7);
  EXPECT_EQ(copy.constant, 3.0);
  EXPECT_EQ(copy.inside_step_only, 1);
  EXPECT_EQ(copy.consider_construction_time, 1);
  // Schema 3: no group list name, no functions, no time switches, the ranges' last ids
  // copied from their first ids.
  ZKElementLoad old_load;
  old_load.group_id_from.attach_id(2);
  old_load.element_id_from.set_ref_id(1, old_load.group_id_from, -1);
  old_load.element_list_name = "EL";
  old_load.local = 1;
  zk_test::Bytes v3 = zk_test::store_bytes([&](CArchive& ar) {
    old_load.ZKLoad::Serialize(ar);
    old_load.group_id_from.Serialize(ar);
    ar << old_load.element_list_name << old_load.constant << old_load.coeff_x << old_load.coeff_y << old_load.coeff_z
       << old_load.local;
    old_load.element_id_from.Serialize(ar);
  });
  v3[0] = 3;  // the element load's schema leads the stream
  ZKElementLoad loaded;
  loaded.group_list_name = "stale";
  loaded.inside_step_only = 1;
  zk_test::load(v3, loaded);
  EXPECT_EQ(loaded.group_list_name.GetLength(), 0);
  EXPECT_STREQ(loaded.element_list_name.GetString(), "EL");
  EXPECT_EQ(loaded.inside_step_only, 0);
  EXPECT_EQ(static_cast<int>(loaded.function_z), 0);
  EXPECT_EQ(loaded.group_id_to.get_ref_id(), 2);
  EXPECT_EQ(loaded.local, 1);
}

}  // namespace
