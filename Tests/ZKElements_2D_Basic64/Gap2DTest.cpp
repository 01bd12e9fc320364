// The plane gap elements of the basic 2D library: what their registered names create,
// their archive, and the interface frame, integration points and smoothing of an
// inclined gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKArchiveBytes.h"
#include "ZKElements/ZKIsoElements_2D.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Shape 3, idealisation 10, two strain components, the mask of all nodes kept whatever
// the element type is preset with, the mid-line rule: one point for four nodes, two for
// six; no interpolation type of its own (the element type's 0).
TEST(Gap2D, RegisteredNamesCreateTheGaps) {
  struct Case {
    const char* name;
    int nodes, points;
    unsigned mask;
  };
  for (const Case& c : {Case{"ZKIsoGap4_2D", 4, 1, 15u}, Case{"ZKIsoGap6_2D", 6, 2, 63u}}) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 3u) << c.name;
    EXPECT_EQ(type->is_gap(), 1) << c.name;
    EXPECT_EQ(type->get_element_ideal_type(), 10) << c.name;
    EXPECT_EQ(type->get_local_tau_dim(), 2) << c.name;
    EXPECT_EQ(type->get_elem_space_interpolation_type(), 0u) << c.name;
    EXPECT_EQ(type->element_shape, 3) << c.name;
    EXPECT_EQ(type->number_of_nodes, c.nodes) << c.name;
    EXPECT_DOUBLE_EQ(type->gamma_coeff, 1.0) << c.name;
    ASSERT_EQ(type->node_dofs.GetSize(), c.nodes) << c.name;
    for (int k = 1; k <= c.nodes; ++k) EXPECT_EQ(type->node_dofs(k), 3u) << c.name;
    type->preset_finite_element(3u);
    EXPECT_EQ(type->get_decorated_type(nullptr), c.mask) << c.name;
    EXPECT_EQ(type->number_of_integ_points, c.points) << c.name;
  }
}

// A record before schema 3 ends after 26 positions: the last three load as -1.
TEST(Gap2D, RecordBeforeSchemaThreeLeavesTheLastThreePositionsUnset) {
  ZKIsoGap4_2D src;
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) src.scratch_slots[i] = i + 1;
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ZKIsoGap4_2D same;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { same.Serialize(ar); });
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) EXPECT_EQ(same.scratch_slots[i], i + 1) << i;
  const zk_test::Bytes schema = zk_test::u32(2);
  std::copy(schema.begin(), schema.end(), bytes.begin());
  bytes.resize(bytes.size() - 3 * 4);
  ZKIsoGap4_2D old;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { old.Serialize(ar); });
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) {
    const bool unset = i == zk_iso::DEFORMATION_GRADIENT || i == zk_iso::LOCAL_ELEM_LOAD || i == zk_iso::ELEMENT_LOAD;
    EXPECT_EQ(old.scratch_slots[i], unset ? -1 : i + 1) << i;
  }
}

// Integration-point data: one real item of a value per point; nodes record what they get.
class PointValues : public ZKDataAttr {
 public:
  std::vector<double> at_points;
  mutable double value = 0.0;
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override {
    depth = 3;
    const int p = ids(3);
    if (p < 1 || p > static_cast<int>(at_points.size())) return 1;
    value = at_points[static_cast<size_t>(p - 1)];
    return 2;
  }
  int number_of_items() const override { return 1; }
  int item_type(int) const override { return 5; }
  void* item_ptr(int) const override { return &value; }
};

class NodeValues : public ZKDataAttr {
 public:
  mutable std::vector<double> values = std::vector<double>(8, -1.0);
  int node = 0;
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override {
    depth = 3;
    node = ids(3);
    return 2;
  }
  int number_of_items() const override { return 1; }
  int item_type(int) const override { return 5; }
  void* item_ptr(int) const override { return &values[static_cast<size_t>(node)]; }
};

class GapModelTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  zk_test::Raised run(const std::string& text) {
    input.set(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }
  ZKElementType* set_up(unsigned request) {
    ZKElementGroup& group = model->element_groups(1);
    ZKElementType* type = group.get_element_type(model.get());
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKElementGroup::set_ZKElementGroup();
    type->set_finite_element(&group, request, 1);
    return type;
  }
  // A gap along the direction (c, s) at 30 degrees: face 1 from (0, 0) to 2 (c, s), face 2
  // the same line lifted by the normal (-s, c) times lift (node 6 by lift + kink).
  std::string gap_model(const char* type, int nodes, double lift, double kink = 0.0) {
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    auto point = [&](double a, double b) {
      return " " + std::to_string(a * c - b * s) + " " + std::to_string(a * s + b * c);
    };
    std::string text = "TASK DIMENSION 2\nJOINT COORDINATES 1" + point(0, 0) + " 2" + point(2, 0) + " 3" +
                       point(2, lift) + " 4" + point(0, lift);
    if (nodes == 6) text += " 5" + point(1, 0) + " 6" + point(1, lift + kink);
    text += "\nELEMENT TYPE ID 1 TYPE \"" + std::string(type) + "\" LINEAR\nELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES " +
            std::to_string(nodes) + " 1 1 2 3 4" + (nodes == 6 ? " 5 6" : "") + "\n";
    return text;
  }
  zk_test::TextInput input;
};

// Nodes counterclockwise: the frame's first axis runs from node 2 to node 1, (-c, -s);
// its second (s, -c) points from face 2 to face 1. The point of the four-node gap lies
// in the middle of the pair midpoints, (c, s) + lift / 2 (-s, c).
TEST_F(GapModelTest, FrameAndPointOfAnInclinedGap) {
  ASSERT_LT(run(gap_model("ZKIsoGap<xxxx>", 4, 0.1)).number, 0);
  ZKElementGroup& group = model->element_groups(1);
  ZKElement& element = group.elements(1);
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  zk_test::Raised done = zk_test::raised_by([&] { set_up(0x4000u)->calculate_element(&group, &element, nullptr, 0x4000u); });
  ASSERT_LT(done.number, 0) << done.text;
  RMO* frame = nullptr;
  int at = -1;
  get_object_ptr(element.internal_data_list(), "AVER_G2L_TRANSF_MATRIX", at, frame, -1, 0);
  ASSERT_NE(frame, nullptr);
  const double expected[2][2] = {{-c, -s}, {s, -c}};
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 2; ++k) EXPECT_NEAR((*frame)(i, k), expected[i - 1][k - 1], 1e-6) << i << " " << k;
  done = zk_test::raised_by([&] { set_up(64)->calculate_element(&group, &element, nullptr, 64); });
  ASSERT_LT(done.number, 0) << done.text;
  RMO* ip = nullptr;
  at = -1;
  get_object_ptr(element.internal_data_list(), "IP_COORDS", at, ip, -1, 0);
  ASSERT_NE(ip, nullptr);
  ASSERT_EQ(ip->columns(), 1);
  EXPECT_NEAR((*ip)(1, 1), c - 0.05 * s, 1e-6);
  EXPECT_NEAR((*ip)(2, 1), s + 0.05 * c, 1e-6);
  // The same point from the node coordinates.
  RM nodal(2, 4), points(2, 1);
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 2; ++j) nodal(j, k) = model->nodes(static_cast<int>(element.incidences(k))).coords(j);
  AOp_UM<Op_UM<ZKObject*>> heap;
  ZKElementType* type = group.get_element_type(model.get());
  type->calculate_integ_point_coords(nodal, heap, points, 1, &element);
  EXPECT_NEAR(points(1, 1), (*ip)(1, 1), 1e-12);
  EXPECT_NEAR(points(2, 1), (*ip)(2, 1), 1e-12);
}

// The middle pair's midpoint off the line of the others by 0.025, more than a thousandth
// of the size 4 (the sum of the two faces' lengths): 303. (The corner pairs' midpoints
// always lie on the frame's line through the centre.)
TEST_F(GapModelTest, CrookedGapRaises303) {
  ASSERT_LT(run(gap_model("ZKIsoGap<xxxxxx>", 6, 0.1, 0.05)).number, 0);
  ZKElementGroup& group = model->element_groups(1);
  ZKElement& element = group.elements(1);
  const zk_test::Raised done =
      zk_test::raised_by([&] { set_up(0x4000u)->calculate_element(&group, &element, nullptr, 0x4000u); });
  EXPECT_EQ(done.number, 303) << done.text;
  EXPECT_NE(done.text.find("fabs(elem_centre_x-elem_centre_y)<(element_size/1000)"), std::string::npos) << done.text;
}

// Smoothing writes each line node's value to both nodes of its pair. The gaps have fewer
// points than line nodes, so VARIATIONAL would solve a singular system: both options
// take the lumped rows, which spread the four-node gap's single value to all four nodes
// and bring a linear field along the six-node gap back exactly.
TEST_F(GapModelTest, SmoothingWritesBothFaces) {
  struct Case {
    const char* type;
    int nodes, option;
    std::vector<double> at_points;
    std::vector<double> at_nodes;  // nodes 1..n
  };
  // Six nodes: points at the line coordinate -+1/sqrt(3) of the line from node 1 (r -1)
  // to node 2 (r +1); the field f = 2 + distance from node 1 = 3 + r gives f(-1) = 2 at
  // nodes 1, 4, f(1) = 4 at nodes 2, 3 and f(0) = 3 at nodes 5, 6. By hand, node 1's row with h1(-+g) = (1/3 +- g)/2:
  // ((1/3 + g)(3 - g) + (1/3 - g)(3 + g)) / (2 (1/3)) = (4/3) / (2/3) = 2.
  const double g = 1.0 / std::sqrt(3.0);
  const Case cases[] = {{"ZKIsoGap<xxxx>", 4, 1, {5.0}, {5.0, 5.0, 5.0, 5.0}},
                        {"ZKIsoGap<xxxx>", 4, 0, {5.0}, {5.0, 5.0, 5.0, 5.0}},
                        {"ZKIsoGap<xxxxxx>", 6, 0, {3.0 - g, 3.0 + g}, {2.0, 4.0, 4.0, 2.0, 3.0, 3.0}}};
  for (const Case& c : cases) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    const zk_test::Raised read = run(gap_model(c.type, c.nodes, 0.0));
    ASSERT_LT(read.number, 0) << read.text;
    ZKElementGroup& group = model->element_groups(1);
    group.elements(1).set_stress_recovery_flag(c.option);
    ZKElement& element = group.elements(1);
    PointValues ip;
    ip.at_points = c.at_points;
    if (c.nodes == 6) {
      // f = 2 + the distance from node 1 at each point.
      const zk_test::Raised points = zk_test::raised_by([&] { set_up(64)->calculate_element(&group, &element, nullptr, 64); });
      ASSERT_LT(points.number, 0) << points.text;
      RMO* at = nullptr;
      int index = -1;
      get_object_ptr(element.internal_data_list(), "IP_COORDS", index, at, -1, 0);
      ASSERT_NE(at, nullptr);
      ASSERT_EQ(at->columns(), 2);
      const RCV& x1 = model->nodes(static_cast<int>(element.incidences(1))).coords;
      for (int p = 1; p <= 2; ++p)
        ip.at_points[static_cast<size_t>(p - 1)] = 2.0 + std::hypot((*at)(1, p) - x1(1), (*at)(2, p) - x1(2));
    }
    set_up(128);
    NodeValues nodes;
    ZKElementType* type = group.get_element_type(model.get());
    const zk_test::Raised done = zk_test::raised_by([&] { type->calculate_element_smooth(1, 1, &ip, &nodes); });
    ASSERT_LT(done.number, 0) << c.nodes << ": " << done.text;
    for (int k = 1; k <= c.nodes; ++k)
      EXPECT_NEAR(nodes.values[static_cast<size_t>(k)], c.at_nodes[static_cast<size_t>(k - 1)], 1e-5)
          << c.nodes << " nodes, option " << c.option << ", node " << k;
    // The volume is the mid-line length times the thickness 1.
    EXPECT_NEAR(group.elements(1).volume(), 2.0, 1e-5);
  }
}

// A model archive whose class record of the four-node gap carries the first schema holds
// the gap's third and fourth nodes the other way round: loading exchanges them. The old
// archive is today's with the schema word after the class name (its 32-bit length, then
// its bytes) set to 1 and the gap's record cut to its first 26 scratch positions (all
// 7777 here, so that they are found); today's schema loads the nodes as they were stored.
TEST_F(GapModelTest, FirstSchemaArchiveExchangesTheThirdAndFourthNodes) {
  ASSERT_LT(run(gap_model("ZKIsoGap<xxxx>", 4, 0.1)).number, 0);
  model->generator = new ZKObject;
  auto* gap = dynamic_cast<ZKIsoGap4_2D*>(model->element_groups(1).get_element_type(model.get()));
  ASSERT_NE(gap, nullptr);
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) gap->scratch_slots[i] = 7777;
  const zk_test::Bytes today = zk_test::store_bytes([&](CArchive& ar) { model->Serialize(ar); });
  zk_test::Bytes slots;
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) slots = zk_test::cat({slots, zk_test::u32(7777)});
  const std::string name = "ZKIsoGap4_2D";
  const zk_test::Bytes record =
      zk_test::cat({zk_test::u32(static_cast<unsigned>(name.size())), zk_test::Bytes(name.begin(), name.end())});
  const auto at = std::search(today.begin(), today.end(), record.begin(), record.end());
  ASSERT_NE(at, today.end());
  const std::size_t schema = static_cast<std::size_t>(at - today.begin()) + record.size();
  ASSERT_EQ(zk_test::Bytes(today.begin() + static_cast<long>(schema), today.begin() + static_cast<long>(schema + 4)),
            zk_test::u32(3));
  zk_test::Bytes old = today;
  const zk_test::Bytes one = zk_test::u32(1);
  std::copy(one.begin(), one.end(), old.begin() + static_cast<long>(schema));
  const auto positions = std::search(old.begin(), old.end(), slots.begin(), slots.end());
  ASSERT_NE(positions, old.end());
  old.erase(positions + 26 * 4, positions + 29 * 4);

  struct Case {
    const zk_test::Bytes* bytes;
    std::vector<int> nodes;
  };
  const Case cases[] = {{&today, {1, 2, 3, 4}}, {&old, {1, 2, 4, 3}}};
  for (const Case& c : cases) {
    auto loaded = std::make_unique<ZKStructures>();
    loaded->generator = new ZKObject;
    zk_test::load_bytes(*c.bytes, [&](CArchive& ar) { loaded->Serialize(ar); });
    ASSERT_EQ(loaded->element_groups.GetSize(), 1);
    ZKElement& element = loaded->element_groups(1).elements(1);
    ASSERT_EQ(element.incidences.GetSize(), 4);
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(element.incidences(k).get_ref_id(), c.nodes[static_cast<size_t>(k - 1)])
          << (c.bytes == &old ? "first schema" : "today's schema") << ", node " << k;
    loaded.reset();
  }
  FE_Model_Ptr.set(model.get());
}

}  // namespace
