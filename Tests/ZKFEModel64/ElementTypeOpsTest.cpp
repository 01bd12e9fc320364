// The element-type base operations over an element's records: bounding boxes, the
// materials of integration points and the element state's runs of material points,
// nearest-point smoothing and integration-point sizes from the thread's group heap. The
// models come from input texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKTrussGeometry.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

class ElementTypeOpsTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    register_element_test_host();
  }
  // A fresh model read from text, made the thread's current one.
  void model_from(const std::string& text) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    const Outcome r = run(text);
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
  }
  ZKElementGroup& group(int g) { return model->element_groups(g); }
  ZKElement& element(int g, int e) { return group(g).elements(e); }
  static int material_index(int ref) {
    SId<int, int, ZKMaterial> probe;
    return probe.get_id(ref, -1);
  }

  ZKElementType type;  // the base answers under test
};

// ---------------------------------------------------------------------------------
// find_limits

TEST_F(ElementTypeOpsTest, FindLimitsWidensTheCallersBox) {
  // Node 7 has two coordinates only: it leaves z alone.
  model_from(
      "TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 2 0 0 3 2 1 0 4 0 1 0 5 1 2 3 6 4 -1 5 7 NCOORDS 2 7 -3\n"
      "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n GROUP 2 INCIDENCES NNODES 2 1 5 6 2 5 7\n");
  struct Case {
    const char* what;
    int group, element;
    double expected[6];
  } cases[] = {
      {"quad in the plane z = 0", 1, 1, {0, 2, 0, 1, 0, 0}},
      {"bar in space", 2, 1, {1, 4, -1, 2, 3, 5}},
      {"bar to a node without z", 2, 2, {1, 7, -3, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    double box[6] = {1e20, -1e20, 1e20, -1e20, 1e20, -1e20};
    type.find_limits(&element(c.group, c.element), &model->nodes, box);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(box[k], c.expected[k]) << c.what << " entry " << k;
  }
  // A box the caller started elsewhere is only widened.
  double box[6] = {-5, 5, -5, 5, -5, 5};
  type.find_limits(&element(1, 1), &model->nodes, box);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(box[k], k % 2 == 0 ? -5 : 5);
}

// ---------------------------------------------------------------------------------
// get_mater_ip_prop_id

TEST_F(ElementTypeOpsTest, IntegrationPointMaterialsFromMaterialLines) {
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\n"
             "ELEMENT GROUP 1 MATERIAL 9 INCIDENCES NNODES 2 10 1 2 11 1 2 12 1 2\n");
  // Element 10: point 1 material 5, -7 repeats 7 to the last point. Element 11: 0 ends
  // the list after point 1. Element 12: -3 gives every point material 3.
  struct Line {
    const char* text;
    int element;
  } lines[] = {{"10 5 -7", 1}, {"11 3 0 4", 2}, {"12 -3", 3}};
  for (const Line& l : lines) {
    set_input(l.text);
    int e = 0;
    AO<SId<int, int, ZKMaterial>> ids;
    ZKElement::read_mater_ids(1, 4, e, ids);
    ASSERT_EQ(e, l.element) << l.text;
    element(1, e).material_ids() = ids;
  }
  const int m3 = material_index(3), m5 = material_index(5), m7 = material_index(7), m9 = material_index(9);
  ASSERT_GT(m3, 0);
  ASSERT_GT(m5, 0);
  ASSERT_GT(m7, 0);
  ASSERT_GT(m9, 0);
  struct Case {
    int element, ip;
    int result, material;
  } cases[] = {
      {1, 1, 1, m5}, {1, 2, 1, m7}, {1, 4, 1, m7}, {1, 5, 0, m9},  // beyond the list: the group's
      {2, 1, 1, m3}, {2, 2, 0, m9}, {2, 3, 0, m9},                  // 4 after the 0 is not read
      {3, 1, 1, m3}, {3, 4, 1, m3}, {3, 0, 0, m9},
  };
  for (const Case& c : cases) {
    int material = -1;
    EXPECT_EQ(type.get_mater_ip_prop_id(c.ip, &group(1), &element(1, c.element), material), c.result)
        << "element " << c.element << " point " << c.ip;
    EXPECT_EQ(material, c.material) << "element " << c.element << " point " << c.ip;
  }
}

// ---------------------------------------------------------------------------------
// create_element_state

// Records the runs handed to it instead of making points.
class RecordingState : public ZKElementState {
 public:
  struct Run {
    int from, to, by;
    ZKMaterial* material;
    int mode;
  };
  std::vector<Run>* runs = nullptr;
  void create_mater_points(ZKInterval<int> interval, const ZKElementGroup*, ZKElement*, ZKMaterial& material,
                           int mode) override {
    runs->push_back({interval.from, interval.to, interval.by, &material, mode});
  }
};

TEST_F(ElementTypeOpsTest, CreateElementStateMakesOneCallPerRunOfAMaterial) {
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\nELEMENT GROUP 1 INCIDENCES NNODES 2 10 1 2\n");
  // Points 1-2 material 3, 3-4 none (the group has none either), 5 material 3.
  ZKElement& e = element(1, 1);
  e.material_ids().SetSize(5, -1);
  for (int ip : {1, 2, 5}) e.material_ids()(ip).set_ref_id(3, -1);
  const int m3 = material_index(3);
  ASSERT_GT(m3, 0);
  ZKMaterial* material = model->materials(m3);
  ASSERT_NE(material, nullptr);

  std::vector<RecordingState::Run> runs;
  RecordingState* state = new RecordingState;
  state->runs = &runs;
  e.set_element_state(state);
  type.number_of_integ_points = 5;
  type.create_element_state(&group(1), &e, 1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].from, 1);
  EXPECT_EQ(runs[0].to, 2);
  EXPECT_EQ(runs[0].by, 1);
  EXPECT_EQ(runs[1].from, 5);
  EXPECT_EQ(runs[1].to, 5);
  for (const auto& r : runs) {
    EXPECT_EQ(r.material, material);
    EXPECT_EQ(r.mode, 1);
  }
  EXPECT_EQ(e.element_state(), state);  // the element's own state is kept
}

TEST_F(ElementTypeOpsTest, CreateElementStateGivesAnElementWithoutOneAPlainState) {
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\nELEMENT GROUP 1 INCIDENCES NNODES 2 10 1 2\n");
  ZKElement& e = element(1, 1);
  type.number_of_integ_points = 3;  // no point has a material: no points
  type.create_element_state(&group(1), &e, 1);
  ZKObject* made = e.element_state();
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "ZKElementState");
  EXPECT_EQ(static_cast<ZKElementState*>(made)->get_num_mpoints(), 0);
}

TEST_F(ElementTypeOpsTest, CreateElementStateWithoutModelRaises401) {
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\nELEMENT GROUP 1 INCIDENCES NNODES 2 10 1 2\n");
  FE_Model_Ptr.set(nullptr);
  int number = -1;
  std::string text;
  try {
    type.create_element_state(&group(1), &element(1, 1), 1);
  } catch (ZKException* e) {
    number = e->get_exception_id();
    text = e->get_full_exception_msg().GetString();
    e->Delete();
  }
  FE_Model_Ptr.set(model.get());
  EXPECT_EQ(number, 401);
  EXPECT_NE(text.find("Allocation of internal variable(s) failed."), std::string::npos) << text;
  EXPECT_EQ(element(1, 1).element_state(), nullptr);
}

// ---------------------------------------------------------------------------------
// Nearest-point smoothing

// An attribute at (group, element, component) locations of one element: per component
// its items (real or integer), or no data; components past the table do not exist.
class TableAttr : public ZKDataAttr {
 public:
  struct Item {
    int type;  // ZK_ITEM_REAL or ZK_ITEM_INT_3
    double real;
    int32_t integer;
  };
  std::vector<std::vector<Item>> rows;  // row k-1: component k; empty row: no data
  int group = 1, element = 1;
  int located = 0;

  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override {
    depth = 3;
    located = 0;
    if (ids.GetSize() != 3 || ids(1) != group || ids(2) != element || ids(3) < 1 ||
        ids(3) > static_cast<int>(rows.size()))
      return ZK_NO_LOCATION;
    if (rows[ids(3) - 1].empty()) return ZK_NO_DATA;
    located = ids(3);
    return ZK_DATA_FOUND;
  }
  int number_of_items() const override { return located > 0 ? static_cast<int>(rows[located - 1].size()) : 0; }
  int item_type(int item) const override { return at(item) != nullptr ? at(item)->type : 0; }
  void* item_ptr(int item) const override {
    Item* i = at(item);
    if (i == nullptr) return nullptr;
    return i->type == ZK_ITEM_REAL ? static_cast<void*>(&i->real) : static_cast<void*>(&i->integer);
  }

 private:
  Item* at(int item) const {
    if (located < 1 || item < 1 || item > static_cast<int>(rows[located - 1].size())) return nullptr;
    return const_cast<Item*>(&rows[located - 1][item - 1]);
  }
};

TableAttr::Item real(double v) { return {ZK_ITEM_REAL, v, 0}; }
TableAttr::Item integer(int32_t v) { return {ZK_ITEM_INT_3, 0.0, v}; }

// An IP_COORDINATES attribute at ELEMENT_IPS in the model's output register.
class RegisteredCoords : public TableAttr {
 public:
  CString label() const override { return CString("IP_COORDINATES"); }
};

class NearestPointTest : public ElementTypeOpsTest {
 protected:
  void SetUp() override {
    ElementTypeOpsTest::SetUp();
    // A 2 x 2 square; its points sit at the quarter points, point k nearest to node k.
    model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 2 0 3 2 2 4 0 2\n"
               "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n");
    register_coords();
    // Point k: 10 k as a real, k and 100 k as integers.
    for (int k = 1; k <= 4; ++k) source.rows.push_back({real(10.0 * k), integer(k), integer(100 * k)});
    // Node items: real, integer, real (the second integer arrives converted).
    for (int i = 1; i <= 4; ++i) nodes.rows.push_back({real(-1), integer(-1), real(-1)});
  }
  // The model's own coordinates item (the elements registered it) leaves the register.
  void drop_model_coords() {
    const int loc_type = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "ELEMENT_IPS", 0);
    model->output_register.remove_data("IP_COORDINATES", loc_type, 0);
  }
  // The points' coordinates as the model's output register holds them, in place of the
  // model's own item.
  void register_coords() {
    drop_model_coords();
    const int loc_type = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "ELEMENT_IPS", 0);
    ASSERT_GE(loc_type, 1);
    coords = new RegisteredCoords;
    coords->rows = {{real(0.5), real(0.5)}, {real(1.5), real(0.5)}, {real(1.5), real(1.5)}, {real(0.5), real(1.5)}};
    coords->loc_type = loc_type;
    int id = -1;
    model->output_register.register_data(coords, id, nullptr, nullptr, 0);
    ASSERT_GE(id, 1);
  }
  const TableAttr::Item& node_item(int node, int item) { return nodes.rows[node - 1][item - 1]; }

  RegisteredCoords* coords = nullptr;  // owned by the output register
  TableAttr source, nodes;
};

TEST_F(NearestPointTest, EachNodeTakesItsNearestPointsItems) {
  // Point 3 has no source data: node 3 is as far from point 2 as from point 4
  // ((0.5^2 + 1.5^2) = 2.5 each), and the earlier point wins.
  source.rows[2].clear();
  type.calculate_element_smooth_nearest_ip(1, 1, &source, &nodes);
  const int from_point[] = {1, 2, 2, 4};
  for (int i = 1; i <= 4; ++i) {
    const int k = from_point[i - 1];
    EXPECT_EQ(node_item(i, 1).real, 10.0 * k) << "node " << i;
    EXPECT_EQ(node_item(i, 2).integer, k) << "node " << i;
    EXPECT_EQ(node_item(i, 3).real, 100.0 * k) << "node " << i;
  }
}

TEST_F(NearestPointTest, MismatchedAndMissingItemsAreSkipped) {
  // A real source item into an integer node item is skipped; the node lacks item 3.
  for (auto& row : nodes.rows) row = {integer(-7), integer(-1)};
  type.calculate_element_smooth_nearest_ip(1, 1, &source, &nodes);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(node_item(i, 1).integer, -7) << "node " << i;
    EXPECT_EQ(node_item(i, 2).integer, i) << "node " << i;
  }
}

TEST_F(NearestPointTest, WithoutDataNodesStayUntouched) {
  for (auto& row : source.rows) row.clear();
  type.calculate_element_smooth_nearest_ip(1, 1, &source, &nodes);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(node_item(i, 1).real, -1.0);
}

TEST_F(NearestPointTest, GivenPointsGetTheItemsAsAColumn) {
  AO_RM<RCV, RCV&> points, values;
  points.SetSize(2, -1);
  const double p1[] = {0.1, 0.1, 0.0}, p2[] = {1.9, 1.8, 0.0};
  points(1) = RCV(3, p1);
  points(2) = RCV(3, p2);
  type.calculate_box_3D_element_smooth_nodes_nearest_ip(1, 1, &source, points, values);
  ASSERT_EQ(values.GetSize(), 2);
  const double expected[2][3] = {{10, 1, 100}, {30, 3, 300}};
  for (int k = 1; k <= 2; ++k) {
    ASSERT_EQ(values(k).size(), 3) << "point " << k;
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(values(k)(j), expected[k - 1][j - 1]) << "point " << k;
  }
  // No point with data: zeros at the size the column had.
  for (auto& row : source.rows) row.clear();
  type.calculate_box_3D_element_smooth_nodes_nearest_ip(1, 1, &source, points, values);
  for (int k = 1; k <= 2; ++k) {
    ASSERT_EQ(values(k).size(), 3);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(values(k)(j), 0.0);
  }
}

TEST_F(NearestPointTest, CoordinatesComeFromTheOutputRegister) {
  // The registered points are mirrored: point 5 - k now sits nearest to node k.
  std::reverse(coords->rows.begin(), coords->rows.end());
  type.calculate_element_smooth_nearest_ip(1, 1, &source, &nodes);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(node_item(i, 1).real, 10.0 * (5 - i)) << "node " << i;
}

TEST_F(NearestPointTest, WithoutCoordinateAttributeRaises303) {
  // The same model without the coordinates in its output register.
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 2 0 3 2 2 4 0 2\n"
             "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n");
  drop_model_coords();
  int number = -1;
  std::string text;
  try {
    type.calculate_element_smooth_nearest_ip(1, 1, &source, &nodes);
  } catch (ZKException* e) {
    number = e->get_exception_id();
    text = e->get_full_exception_msg().GetString();
    e->Delete();
  }
  EXPECT_EQ(number, 303);
  EXPECT_NE(text.find("Assertion error in expression: ip_coords_ptr!=NULL"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------------
// Integration-point sizes of an element

class ElementSizeTest : public ElementTypeOpsTest {
 protected:
  void SetUp() override {
    ElementTypeOpsTest::SetUp();
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKElementGroup::set_ZKElementGroup();
  }
  void TearDown() override {
    drop_coords();
    ElementTypeOpsTest::TearDown();
  }
  static ZKGroupTmpHeap& heap() { return ZKElementGroup::get_threads_group_tmp_heap().get_container(1); }
  // What the element class leaves in the heap: one column per node.
  static void put_coords(const std::vector<std::vector<double>>& columns) {
    int index = -1;
    RMO* x = nullptr;
    allocate_object_ptr(heap(), "ElementCoords", index, x, -1);
    x->resize(static_cast<int>(columns[0].size()), static_cast<int>(columns.size()));
    for (size_t k = 0; k < columns.size(); ++k)
      for (size_t j = 0; j < columns[k].size(); ++j) (*x)(static_cast<int>(j) + 1, static_cast<int>(k) + 1) = columns[k][j];
  }
  static void drop_coords() {
    int index = -1;
    if (get_object_ptr(heap(), "ElementCoords", index, -1, 0) != nullptr) heap().RemoveAtC(index - 1, 1);
  }
};

TEST_F(ElementSizeTest, QuadraticElementsTakeSixTenthsOfTheBasicSize) {
  // A 2 x 2 square; along x the extent is 2 and the factor gamma_ref (1).
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 2 0 3 2 2 4 0 2 5 1 0 6 2 1 7 1 2 8 0 1\n"
             "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n GROUP 2 INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8\n");
  put_coords({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  type.element_shape = 3;
  const double x[] = {1.0, 0.0};
  const RCV along_x(2, x);
  struct Case {
    const char* what;
    int group;
    double max_size, expected;
  } cases[] = {
      {"4 nodes", 1, 0.0, 2.0},
      {"8 nodes: 0.6 x 2", 2, 0.0, 1.2},
      {"8 nodes capped by max_size", 2, 1.0, 1.0},
      {"cap above the size", 2, 5.0, 1.2},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(type.integ_point_size(&element(c.group, 1), 1, along_x, c.max_size), c.expected) << c.what;
}

TEST_F(ElementSizeTest, MaxSizeTakesTheThicknessOfA2DGeometry) {
  // Diagonal of the 2 x 2 square 2.828; thickness 5 is larger; quadrilaterals take
  // max(gamma_coeff, gamma_ref) = 1.5. Without a geometry the thickness is 0.
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 2 0 3 2 2 4 0 2\n"
             "GEOMETRY ID 1 TYPE \"2D\" THICKNESS 5\n"
             "ELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 4 1 1 2 3 4\n GROUP 2 INCIDENCES NNODES 4 1 1 2 3 4\n");
  put_coords({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  type.element_shape = 3;
  type.gamma_coeff = 1.5;
  EXPECT_DOUBLE_EQ(type.integ_point_max_size(&element(1, 1), 1, 0.0), 7.5);
  EXPECT_DOUBLE_EQ(type.integ_point_max_size(&element(2, 1), 1, 0.0), std::sqrt(8.0) * 1.5);
  EXPECT_DOUBLE_EQ(type.integ_point_max_size(&element(1, 1), 1, 3.0), 4.5);
}

TEST_F(ElementSizeTest, MissingElementCoordsRaise303) {
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 2 0\nELEMENT GROUP 1 INCIDENCES NNODES 2 1 1 2\n");
  drop_coords();
  const double x[] = {1.0, 0.0};
  int number = -1;
  std::string text;
  try {
    type.integ_point_size_basic(&element(1, 1), 1, RCV(2, x), 0.0);
  } catch (ZKException* e) {
    number = e->get_exception_id();
    text = e->get_full_exception_msg().GetString();
    e->Delete();
  }
  EXPECT_EQ(number, 303);
  EXPECT_NE(text.find("Assertion error in expression: element_coords_ptr!=NULL"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------------
// Boundary-load projection

}  // namespace
