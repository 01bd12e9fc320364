// The line springs of the basic 2D library: what their registered names create, and the
// smoothing of the point and line springs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKSpring_2D.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Two nodes of the truss's line, one spring point per node whatever mask the element
// type is given; the axisymmetric name is a class of its own derived from the plane one.
TEST(LineSpring2D, RegisteredNamesCreateTwoNodeSprings) {
  struct Case {
    const char* name;
    const char* base;
  };
  for (const Case& c : {Case{"ZKLineSpring_2D", "ZKSpring_2D"}, Case{"ZKLineSpring_ASym", "ZKLineSpring_2D"}}) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKLineSpring_2D*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 1u) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_pfnGetBaseClass()->m_lpszClassName, c.base);
    EXPECT_EQ(type->number_of_nodes, 2) << c.name;
    EXPECT_EQ(type->is_spring(), 1) << c.name;
    EXPECT_EQ(type->get_element_ideal_type(), 6) << c.name;
    type->preset_finite_element(1u);
    EXPECT_EQ(type->get_decorated_type(nullptr), 3u) << c.name;
    EXPECT_EQ(static_cast<ZKElementType*>(type)->number_of_integ_points, 2) << c.name;
    EXPECT_EQ(type->get_total_number_of_integ_points(nullptr, nullptr), 2) << c.name;
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, c.name);
  }
}

}  // namespace

namespace {

// Integration-point data: one real item per point; nodes record what they get.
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
  mutable std::vector<double> values = std::vector<double>(4, -1.0);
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

class SpringModelTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  zk_test::Raised run(const std::string& text) {
    input.set(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }
  zk_test::TextInput input;
};

// The springs smooth by copying each point's values to its node. The one-node spring's
// volume is its bar's point weight |v| x area = 0.5 x 2 (its smoothing used to write the
// bar's second end into a one-column coordinate matrix); a line spring's is the line's
// length times |v|, and a line of no length raises 312.
TEST_F(SpringModelTest, SmoothingCopiesThePointsToTheirNodes) {
  struct Case {
    const char* type;
    const char* joints;
    const char* incidences;
    std::vector<double> at_points;
    double volume;  // < 0: 312
  };
  const Case cases[] = {{"ZKSpring", "1 1 2", "NNODES 1 1 1", {4.0}, 1.0},
                        {"ZKLineSpring", "1 0 0  2 2 0", "NNODES 2 1 1 2", {3.0, 7.0}, 1.0},
                        {"ZKLineSpring", "1 1 1  2 1 1", "NNODES 2 1 1 2", {3.0, 7.0}, -1.0}};
  for (const Case& c : cases) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    const std::string text = std::string("TASK DIMENSION 2\nJOINT COORDINATES ") + c.joints +
                             "\nGEOMETRY ID 1 TYPE \"Spring\" DIRECTION 0 0.5 AREA 2\n"
                             "ELEMENT TYPE ID 1 TYPE \"" +
                             c.type + "\" LINEAR\nELEMENT GROUP 1 TYPE 1 GEOMETRY 1 INCIDENCES " + c.incidences + "\n";
    const zk_test::Raised read = run(text);
    ASSERT_LT(read.number, 0) << read.text;
    ZKElementGroup& group = model->element_groups(1);
    ZKElementType* type = group.get_element_type(model.get());
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKElementGroup::set_ZKElementGroup();
    type->set_finite_element(&group, 128, 1);
    PointValues ip;
    ip.at_points = c.at_points;
    NodeValues nodes;
    const zk_test::Raised done = zk_test::raised_by([&] { type->calculate_element_smooth(1, 1, &ip, &nodes); });
    if (c.volume < 0.0) {
      EXPECT_EQ(done.number, 312) << done.text;
      EXPECT_NE(done.text.find("Negative or zero value of element volume: 0, in "), std::string::npos) << done.text;
      continue;
    }
    ASSERT_LT(done.number, 0) << c.type << ": " << done.text;
    for (size_t k = 1; k <= c.at_points.size(); ++k) EXPECT_DOUBLE_EQ(nodes.values[k], c.at_points[k - 1]) << c.type;
    EXPECT_NEAR(group.elements(1).volume(), c.volume, 1e-12) << c.type;
  }
}

}  // namespace
