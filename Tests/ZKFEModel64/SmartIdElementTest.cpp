// Element smart ids: resolution through the group, comparison group first, moves between
// groups and the archive form with the group's record, on the model class's own element
// groups and elements.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ModelByClassName.h"
#include "ModelTestFixture.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"

namespace {

typedef SId<int, int, ZKElement> ElementId;
typedef SId<int, int, ZKElementGroup> GroupId;

// The model class with the element extra-data setup, which it leaves empty, recorded.
class ExtraSetupRecordingModel : public ZKFEModel {
 public:
  std::vector<int> element_extra_calls;
  void elements_smart_id_extra_data_setup_ptr(int a) override { element_extra_calls.push_back(a); }
};

// The model as a running program has it (created by its class name), current on this thread.
class SmartIdElementTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;

  void SetUp() override {
    destructing_zelto = 0;
    model = zk_test_model_by_class_name();
  }
  void TearDown() override {
    if (model != nullptr) FE_Model_Ptr.set(model.get());
    model.reset();  // while it is still the current model: its objects leave its maps
    FE_Model_Ptr.set(nullptr);
  }

  // Group group_ref with defined elements of the given reference ids, made through smart ids.
  void add_group(int group_ref, const std::vector<int>& element_refs) {
    GroupId g;
    g.set_ref_id(group_ref, -1);
    const int p = static_cast<int>(g);
    model->element_groups(p).group_id.data_available();
    for (int e : element_refs) {
      ElementId s;
      s.set_ref_id(e, g, -1);
      model->element_groups(p).elements(static_cast<int>(s)).element_id.data_available();
    }
  }
  ZKElementGroup& groups(int i) { return model->element_groups(i); }
  GroupId group(int ref) {
    GroupId g;
    g.set_ref_id(ref, -1);
    return g;
  }
  ElementId element(int group_ref, int element_ref) {
    GroupId g = group(group_ref);
    ElementId e;
    e.set_ref_id(element_ref, g, -1);
    return e;
  }
};

TEST_F(SmartIdElementTest, ComparisonTakesTheGroupFirst) {
  add_group(1, {50});
  add_group(2, {10});
  ElementId e50 = element(1, 50), e10 = element(2, 10);
  EXPECT_TRUE(e50 < e10);
  EXPECT_FALSE(e50 > e10);
  EXPECT_TRUE(e10 > e50);
}

TEST_F(SmartIdElementTest, SameElementIdInTwoGroupsIsUnequal) {
  add_group(1, {7});
  add_group(2, {7});
  ElementId a = element(1, 7), b = element(2, 7);
  EXPECT_EQ(a.get_ref_id(), 7);
  EXPECT_EQ(b.get_ref_id(), 7);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
}

TEST_F(SmartIdElementTest, SetRefIdNeedsAGroupAndMakesPlaceholdersInIt) {
  model.reset();
  auto recording = std::make_unique<ExtraSetupRecordingModel>();
  ExtraSetupRecordingModel& recorder = *recording;
  model = std::move(recording);
  FE_Model_Ptr.set(model.get());
  add_group(1, {});
  add_group(2, {});
  add_group(3, {4});
  ElementId e;
  RaisedError no_group = raised([&] { e.set_ref_id(15, -1); });
  EXPECT_EQ(no_group.number, 303);
  EXPECT_NE(no_group.text.find("group_id>0"), std::string::npos);

  GroupId g3 = group(3);
  ASSERT_EQ(static_cast<int>(g3), 3);
  recorder.element_extra_calls.clear();
  e.set_ref_id(15, g3, -1);

  ZKElementGroup& target = groups(3);
  ASSERT_EQ(target.elements.GetSize(), 2);
  EXPECT_EQ(static_cast<int>(e), 2);
  EXPECT_EQ(e.get_ref_id(), 15);
  EXPECT_EQ(static_cast<int>(e.group_id), 3);
  EXPECT_EQ(static_cast<int>(target.elements(2).element_id), -2);  // placeholder
  EXPECT_EQ(static_cast<int>(target.elements(2).element_id.group_id), 3);
  EXPECT_EQ(recorder.element_extra_calls, (std::vector<int>{2}));
  EXPECT_EQ(groups(1).elements.GetSize(), 0);
}

TEST_F(SmartIdElementTest, SetRefIdZeroKeepsTheGroup) {
  add_group(1, {5});
  ElementId e = element(1, 5);
  e.set_ref_id(0, -1);
  EXPECT_EQ(static_cast<int>(e), 0);
  EXPECT_EQ(static_cast<int>(e.group_id), 1);
  EXPECT_EQ(groups(1).elements_map(1).number_of_id_ptrs(), 1);  // the own id only
}

TEST_F(SmartIdElementTest, AttachMovesBetweenGroups) {
  add_group(1, {1, 2, 3, 4});
  add_group(2, {1, 2});
  ElementId e = element(1, 4);
  ASSERT_EQ(static_cast<int>(e), 4);
  e.attach_id(2, 2);
  EXPECT_EQ(static_cast<int>(e), 2);
  EXPECT_EQ(static_cast<int>(e.group_id), 2);
  EXPECT_EQ(groups(1).elements_map(4).get_id_ptr(e.get_data_id_ptr(), -1), -1);
  EXPECT_EQ(groups(2).elements_map(2).get_id_ptr(e.get_data_id_ptr(), -1), 1);
  EXPECT_EQ(e.get_ref_id(), 2);
}

TEST_F(SmartIdElementTest, OwnElementIdIsNeverMoved) {
  add_group(1, {1, 2});
  ElementId& own = groups(1).elements(1).element_id;
  RaisedError moved = raised([&] { own.attach_id(2, 1); });
  EXPECT_EQ(moved.number, 303);
  EXPECT_NE(moved.text.find("Assertion error in expression: 0"), std::string::npos);
}

TEST_F(SmartIdElementTest, RemovingAnElementRenumbersOnlyItsGroup) {
  add_group(1, {1, 2, 3});
  add_group(2, {1, 2, 3});
  ElementId g1e3 = element(1, 3), g2e3 = element(2, 3), g1e2 = element(1, 2);
  groups(1).elements.RemoveAtF(2, 1);
  EXPECT_EQ(static_cast<int>(g1e2), 0);
  EXPECT_EQ(static_cast<int>(g1e3), 2);
  EXPECT_EQ(static_cast<int>(g2e3), 3);
}

// Schema levels: the element smart id (1), the base (1), ZKObject (2); then the group's
// smart id, whose class is new (1) while its base is not; its value; the element's value.
TEST_F(SmartIdElementTest, ArchiveHoldsTheGroupRecordAndEnlargesTheGroups) {
  add_group(1, {});
  add_group(2, {8});
  ElementId e = element(2, 8);
  const Bytes expected = cat({u32(1), u32(1), u32(2), u32(1), u32(2), u32(1)});
  EXPECT_EQ(store_bytes([&](CArchive& ar) { e.Serialize(ar); }), expected);

  TearDown();
  SetUp();
  ASSERT_EQ(model->element_groups.GetSize(), 0);
  ElementId loaded;
  load_bytes(expected, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(model->element_groups.GetSize(), 2);
  EXPECT_EQ(static_cast<int>(loaded.group_id), 2);
  EXPECT_EQ(static_cast<int>(loaded), 1);
  ASSERT_EQ(groups(2).elements_map.GetSize(), 1);
  EXPECT_EQ(groups(2).elements_map(1).get_id_ptr(loaded.get_data_id_ptr(), -1), 1);
}

}  // namespace
