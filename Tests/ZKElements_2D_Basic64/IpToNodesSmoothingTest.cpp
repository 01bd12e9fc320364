// The element-node item made from an integration-point item: smoothing by the element's
// recovery method over a small mesh of quadrilaterals, its node cache, and the average
// at the global nodes built on it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKIntPointItems.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKRaised.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

double field(double x, double y) { return 1.0 + 2.0 * x - 3.0 * y; }

// An integration-point item of one real, the linear field at the point's coordinates.
class ZKTestLinearFieldItem : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKTestLinearFieldItem, ZKElemIntPointDataAttr)

 public:
  ZKTestLinearFieldItem()
      : ZKElemIntPointDataAttr(CString("TEST_FIELD"), NO_IDENTIFICATION, NO_POST_PROCESSING, 1, 1) {}
  ZKTestLinearFieldItem(const ZKTestLinearFieldItem& src) : ZKElemIntPointDataAttr(src) {}
  ZKTestLinearFieldItem& operator=(const ZKTestLinearFieldItem& src) {
    ZKElemIntPointDataAttr::operator=(src);
    return *this;
  }
  int accesses = 0;
  // Points without data in this element: none of its points answer.
  int silent_element = 0;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override {
    ++accesses;
    ZKObject* at = coords.access_data(ids, status, depth);
    if (status != 2 || at == nullptr) return nullptr;
    if (ids(2) == silent_element) {
      status = 1;
      return nullptr;
    }
    const double* xy = reinterpret_cast<const double*>(at);
    value = field(xy[0], xy[1]);
    return &value;
  }

 private:
  ZKData_IP_COORDS coords;
  RCVD value{1};
};

}  // namespace

ZK_IMPLEMENT_OBJECT(ZKTestLinearFieldItem, ZKElemIntPointDataAttr, 1)

namespace {

class IpToNodesTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  void SetUp() override {
    EngineModelTest::SetUp();
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
  }
  zk_test::Raised run(const std::string& text) {
    input.set(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }
  // The value of item 1 at the location, NaN when there is no data.
  static double at(ZKDataAttr& item, std::initializer_list<int> location, unsigned int* status = nullptr) {
    AB_UM<int, int> ids;
    for (int v : location) ids.Add(v);
    unsigned int depth = 0;
    const unsigned int s = item.set_location(ids, depth);
    if (status != nullptr) *status = s;
    const void* p = s == 2 ? item.item_ptr(1) : nullptr;
    return p != nullptr ? *static_cast<const double*>(p) : std::nan("");
  }
  zk_test::TextInput input;
};

// Two distorted quadrilaterals sharing the edge 2-5.
const double kNodes[6][2] = {{0.0, 0.0}, {1.0, 0.1}, {2.0, 0.0}, {0.0, 1.0}, {1.2, 1.0}, {2.0, 1.1}};
const int kElements[2][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}};

std::string mesh() {
  std::string text = "TASK DIMENSION 2\nJOINT COORDINATES";
  for (int k = 0; k < 6; ++k)
    text += " " + std::to_string(k + 1) + " " + std::to_string(kNodes[k][0]) + " " + std::to_string(kNodes[k][1]);
  return text +
         "\nELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
         "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 4 1 1 2 5 4 2 2 3 6 5\n";
}

// Fitted with the shape functions (VARIATIONAL), a linear field is in the space of the
// bilinear quadrilateral: every element node carries the field's exact value, and so
// does the average at the global nodes.
TEST_F(IpToNodesTest, LinearFieldOverQuadrilateralsIsExactAtTheNodes) {
  const zk_test::Raised read = run(mesh());
  ASSERT_LT(read.number, 0) << read.text;
  ZKElementGroup& group = model->element_groups(1);
  ASSERT_EQ(group.elements.GetSize(), 2);
  for (int e = 1; e <= 2; ++e) group.elements(e).set_stress_recovery_flag(0);
  ZKOutputRegister& reg = model->output_register;
  int parent = -1;
  auto* source = new ZKTestLinearFieldItem;
  reg.register_data(source, parent, nullptr, nullptr, 1);
  ASSERT_GE(parent, 1);
  const int enodes = reg.find_data_attr("TEST_FIELD", "ELEMENT_NODES", -1, 0);
  const int nodes = reg.find_data_attr("TEST_FIELD", "NODES", -1, 0);
  ASSERT_GE(enodes, 1);
  ASSERT_GE(nodes, 1);
  ZKDataAttr& smoothed = *reg.data_attr(enodes);
  ASSERT_NE(dynamic_cast<ZKData_IP_TO_NODES*>(&smoothed), nullptr);
  for (int e = 1; e <= 2; ++e)
    for (int k = 1; k <= 4; ++k) {
      const double* x = kNodes[kElements[e - 1][k - 1] - 1];
      EXPECT_NEAR(at(smoothed, {1, e, k}), field(x[0], x[1]), 1e-12) << "element " << e << ", node " << k;
    }
  // One smoothing per element serves all its nodes until the stamp goes stale.
  const int accesses = source->accesses;
  at(smoothed, {1, 1, 3});
  EXPECT_EQ(source->accesses, accesses);
  model->current_iteration += 1;
  at(smoothed, {1, 1, 3});
  EXPECT_GT(source->accesses, accesses);

  ZKDataAttr& averaged = *reg.data_attr(nodes);
  for (int n = 1; n <= 6; ++n)
    EXPECT_NEAR(at(averaged, {n}), field(kNodes[n - 1][0], kNodes[n - 1][1]), 1e-12) << "node " << n;

  // Locations outside the element, the group or the nodes give no location.
  unsigned int status = 0;
  at(smoothed, {1, 1, 5}, &status);
  EXPECT_EQ(status, 0u);
  at(smoothed, {1, 3, 1}, &status);
  EXPECT_EQ(status, 0u);
  at(smoothed, {2, 1, 1}, &status);
  EXPECT_EQ(status, 0u);
}

// An element whose points hold no data gives none at its nodes and keeps neither the
// node values nor their stamp.
TEST_F(IpToNodesTest, ElementWithoutDataAtItsPointsKeepsNoCache) {
  ASSERT_LT(run(mesh()).number, 0);
  ZKOutputRegister& reg = model->output_register;
  int parent = -1;
  auto* source = new ZKTestLinearFieldItem;
  source->silent_element = 2;
  reg.register_data(source, parent, nullptr, nullptr, 1);
  ZKDataAttr& smoothed = *reg.data_attr(reg.find_data_attr("TEST_FIELD", "ELEMENT_NODES", -1, 0));
  unsigned int status = 9;
  EXPECT_TRUE(std::isnan(at(smoothed, {1, 2, 1}, &status)));
  EXPECT_EQ(status, 0u);
  ZKNamedObjectList& list = model->element_groups(1).elements(2).data_list();
  EXPECT_LT(list.FindNoteF("TEST_FIELD"), 1);
  EXPECT_LT(list.FindNoteF("TEST_FIELDTSTAMP"), 1);
  // The other element smooths as before (LINEAR recovery reproduces only constants, so
  // just check there is a finite value).
  EXPECT_TRUE(std::isfinite(at(smoothed, {1, 1, 1}, &status)));
  EXPECT_EQ(status, 2u);
}

// The point items: reference coordinates agree with the current ones on an undeformed
// mesh, and the mean of the 2 x 2 Gauss points of a bilinear quadrilateral is the mean
// of its nodes; without displacements the points do not move; published values are
// read back per point.
TEST_F(IpToNodesTest, IntegrationPointItems) {
  ASSERT_LT(run(mesh()).number, 0);
  ZKData_IP_COORDS current;
  ZKData_REFERENCE_IP_COORDS reference;
  ZKData_DISPLACEMENTS_AT_IPS displacements;
  for (int e = 1; e <= 2; ++e) {
    double mean[2] = {0, 0};
    for (int p = 1; p <= 4; ++p) {
      AB_UM<int, int> ids;
      for (int v : {1, e, p}) ids.Add(v);
      unsigned int depth = 0;
      ASSERT_EQ(reference.set_location(ids, depth), 2u);
      ASSERT_EQ(current.set_location(ids, depth), 2u);
      for (int c = 1; c <= 2; ++c) {
        const double r = *static_cast<const double*>(reference.item_ptr(c));
        EXPECT_NEAR(r, *static_cast<const double*>(current.item_ptr(c)), 1e-12);
        mean[c - 1] += r / 4;
      }
      ASSERT_EQ(displacements.set_location(ids, depth), 2u);
      ASSERT_GE(displacements.number_of_items(), 1);
      EXPECT_EQ(*static_cast<const double*>(displacements.item_ptr(1)), 0.0);
    }
    for (int c = 0; c < 2; ++c) {
      double nodes = 0;
      for (int k = 0; k < 4; ++k) nodes += kNodes[kElements[e - 1][k] - 1][c] / 4;
      EXPECT_NEAR(mean[c], nodes, 1e-12) << "element " << e;
    }
  }
  unsigned int status = 9;
  at(reference, {1, 1, 5}, &status);
  EXPECT_EQ(status, 0u);
  EXPECT_STREQ(reference.item_label(2).GetString(), "Coord.(2)");
  EXPECT_STREQ(displacements.item_label(1).GetString(), "Displ.(1)");

  RCV values(2);
  values(1) = 1.5;
  values(2) = 2.5;
  ZKData_IPS_VALUES::set_values(2, model->element_groups(1).elements(1).data_list(), "MY_VALUES", values, 1);
  const int id = model->output_register.find_data_attr("MY_VALUES", "ELEMENT_IPS", -1, 0);
  ASSERT_GE(id, 1);
  ZKDataAttr& published = *model->output_register.data_attr(id);
  EXPECT_EQ(at(published, {1, 1, 2}, &status), 1.5);
  EXPECT_EQ(status, 2u);
  EXPECT_EQ(published.number_of_items(), 2);
  EXPECT_STREQ(published.item_label(2).GetString(), "Val. (2)");
  at(published, {1, 1, 3}, &status);
  EXPECT_EQ(status, 1u);
  at(published, {1, 2, 2}, &status);
  EXPECT_EQ(status, 1u);
}

}  // namespace
