// Location domains of the records: simple merging while locations are added, the
// strategies without boxes or without merging, and the advanced merging afterwards.
#include <gtest/gtest.h>

#include "RealModelFixture.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

namespace {

typedef std::vector<std::vector<int>> Box;  // per component (from, to)

// Over the model class created by its name (RealModelTest).
template <class MODEL_TEST>
class DataAttrMergeFixture : public MODEL_TEST {
 protected:
  ZKDataAttrRecord::MergeContinuousDomainsStrategy saved = ZKDataAttr::merge_continuous_domains_strategy;
  void TearDown() override {
    ZKDataAttr::merge_continuous_domains_strategy = saved;
    MODEL_TEST::TearDown();
  }
  static void use(ZKDataAttrRecord::MergeContinuousDomainsStrategy s) { ZKDataAttr::merge_continuous_domains_strategy = s; }
  // Adds the locations in order to the record's domains.
  static void add(ZKDataAttrRecord& record, int& last, const std::vector<std::vector<int>>& locations) {
    for (const std::vector<int>& l : locations) {
      AB_UM<int, int> ids;
      for (int v : l) ids.Add(v);
      record.add_continuous_domain(last, ids);
    }
  }
  static std::vector<Box> boxes(const ZKDataAttrRecord& record) {
    std::vector<Box> out;
    for (int d = 1; d <= record.domains.GetSize(); ++d) {
      Box b;
      for (int c = 1; c <= record.domains(d).GetSize(); ++c)
        b.push_back({record.domains(d)(c).from, record.domains(d)(c).to});
      out.push_back(b);
    }
    return out;
  }
};
using DataAttrMergeTest = DataAttrMergeFixture<RealModelTest>;

TEST_F(DataAttrMergeTest, SimpleMergingGrowsRunsOfIds) {
  use(ZKDataAttrRecord::SIMPLE_MERGING);
  ZKDataAttrRecord nodes;
  int last = 0;
  add(nodes, last, {{1}, {2}, {3}, {5}});
  EXPECT_EQ(boxes(nodes), (std::vector<Box>{{{1, 3}}, {{5, 5}}}));
  EXPECT_EQ(last, 2);

  // Integration points (1,1,1), (1,1,2), (1,2,1), (1,2,2): two boxes fuse into one.
  ZKDataAttrRecord points;
  last = 0;
  add(points, last, {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}});
  EXPECT_EQ(boxes(points), (std::vector<Box>{{{1, 1}, {1, 1}, {1, 2}}, {{1, 1}, {2, 2}, {1, 1}}}));
  add(points, last, {{1, 2, 2}});
  EXPECT_EQ(boxes(points), (std::vector<Box>{{{1, 1}, {1, 2}, {1, 2}}}));
}

TEST_F(DataAttrMergeTest, BoxesDifferingInTwoComponentsStayApart) {
  use(ZKDataAttrRecord::SIMPLE_MERGING);
  ZKDataAttrRecord record;
  int last = 0;
  add(record, last, {{1, 1}, {2, 2}});
  EXPECT_EQ(boxes(record), (std::vector<Box>{{{1, 1}, {1, 1}}, {{2, 2}, {2, 2}}}));
}

TEST_F(DataAttrMergeTest, StrategyZeroKeepsEveryLocationAndFiveKeepsNone) {
  use(ZKDataAttrRecord::NO_MERGING);
  ZKDataAttrRecord record;
  int last = 0;
  add(record, last, {{1}, {2}, {3}});
  EXPECT_EQ(boxes(record), (std::vector<Box>{{{1, 1}}, {{2, 2}}, {{3, 3}}}));

  use(ZKDataAttrRecord::OPTIMIZE_IM_SPEED);
  ZKDataAttrRecord none;
  last = 4;
  add(none, last, {{1}, {2}});
  EXPECT_EQ(last, 0);
  EXPECT_EQ(none.domains.GetSize(), 0);
}

// Signed-in domains live while the model's data stamps stay.
TEST_F(DataAttrMergeTest, SignedInDomainsAreRebuiltWhenTheStampsChange) {
  use(ZKDataAttrRecord::SIMPLE_MERGING);
  ZKNodalDataAttr attr("U", 0, 0, 0, 0, 0);
  AB_UM<int, int> at;
  at.Add(4);
  attr.sign_in_data_attr_at_location(at, 1);
  at(1) = 5;
  attr.sign_in_data_attr_at_location(at, 1);
  at(1) = 9;
  attr.sign_in_data_attr_at_location(at, 3);  // mode 3 does not sign in
  ASSERT_EQ(attr.signed_in_domains.GetSize(), 1);
  EXPECT_EQ(attr.signed_in_domains(1)(1).to, 5);
  model->current_iteration = 2;  // the model's second data stamp
  attr.sign_in_data_attr_at_location(at, 1);
  ASSERT_EQ(attr.signed_in_domains.GetSize(), 1);
  EXPECT_EQ(attr.signed_in_domains(1)(1).from, 9);
  EXPECT_EQ(attr.signed_in_stamps[1], 2);
}

// Strategy 2: a gap of nodes without degrees of freedom joins two node domains.
TEST_F(DataAttrMergeTest, ModelAwareMergingBridgesNodesWithoutDofs) {
  use(ZKDataAttrRecord::OPTIMIZE_IM_SIZE);
  add_nodes({1, 2, 3, 4, 5, 6, 7, 8});
  for (int i = 1; i <= 8; ++i) model->nodes(i).active_dofs = (i == 4 || i == 5) ? 0u : 7u;
  for (bool node_4_has_dofs : {false, true}) {
    SCOPED_TRACE(node_4_has_dofs);
    model->nodes(4).active_dofs = node_4_has_dofs ? 7u : 0u;
    ZKNodalDataAttr attr("U", 0, 0, 0, 0, 0);
    attr.records.SetSize(1, -1);
    int last = 0;
    add(attr.records(1), last, {{1}, {2}, {3}, {6}, {7}, {8}});
    ZKDataAttrRecord::advanced_merge_continuous_domains(&attr);
    EXPECT_EQ(boxes(attr.records(1)), node_4_has_dofs ? (std::vector<Box>{{{1, 3}}, {{6, 8}}})
                                                      : (std::vector<Box>{{{1, 8}}}));
  }
}

TEST_F(DataAttrMergeTest, ModelAwareMergingJoinsConsecutiveGroups) {
  use(ZKDataAttrRecord::OPTIMIZE_IM_SIZE);
  add_group(1, {1, 2, 3});
  add_group(2, {1, 2, 3, 4});
  add_group(3, {1});
  ZKElemDataAttr attr;
  attr.records.SetSize(1, -1);
  ZKDataAttrRecord& r = attr.records(1);
  r.domains.SetSize(3, -1);
  const std::vector<Box> given = {{{1, 1}, {1, 3}}, {{2, 2}, {1, 4}}, {{3, 3}, {2, 2}}};
  for (int d = 1; d <= 3; ++d) {
    r.domains(d).SetSize(2, -1);
    for (int c = 1; c <= 2; ++c) {
      r.domains(d)(c).from = given[d - 1][c - 1][0];
      r.domains(d)(c).to = given[d - 1][c - 1][1];
    }
  }
  ZKDataAttrRecord::advanced_merge_continuous_domains(&attr);
  // Group 1 ends at its last element 3: groups 1 and 2 join with elements 1 to 4; group 3
  // starts at element 2, another lower bound.
  EXPECT_EQ(boxes(r), (std::vector<Box>{{{1, 2}, {1, 4}}, {{3, 3}, {2, 2}}}));
}

// Strategies 3 and 4: two domains merge only when their bounding box holds no location
// of another record; the table goes after the pass and lookups use the domains.
TEST_F(DataAttrMergeTest, TableTestedMergingKeepsOtherRecordsOut) {
  for (auto s : {ZKDataAttrRecord::TABLE_TESTED_OUTSIDE_FIRST, ZKDataAttrRecord::TABLE_TESTED_WHOLE_BOX}) {
    SCOPED_TRACE(static_cast<int>(s));
    use(s);
    TearDown();
    SetUp();
    use(s);
    add_nodes({1, 2, 3, 4, 5, 6, 7});
    ZKNodalDataAttr attr("U", 0, 0, 0, 0, 0);
    ZKDataAttrRecord::initialize_current_data_attr_record_ids_ptr(attr.get_loc_type(), attr.current_record_ids);
    AB_UM<int, int>& table = *dynamic_cast<AB_UM<int, int>*>(static_cast<ZKObject*>(attr.current_record_ids));
    const int owner[] = {2, 2, 1, 2, 2, 2, 2};  // node 3 belongs to record 1
    for (int i = 1; i <= 7; ++i) table(i) = owner[i - 1];
    attr.records.SetSize(2, -1);
    int last = 0;
    use(ZKDataAttrRecord::NO_MERGING);  // the domains as given
    add(attr.records(1), last, {{3}});
    last = 0;
    add(attr.records(2), last, {{1}, {2}, {4}, {5}, {7}});
    use(s);
    ZKDataAttrRecord::advanced_merge_continuous_domains(&attr);
    EXPECT_EQ(static_cast<ZKObject*>(attr.current_record_ids), nullptr);
    // [1,1] and [2,2] merge; [4,4], [5,5], [7,7] merge into [4,7]; nothing crosses node 3.
    EXPECT_EQ(boxes(attr.records(2)), (std::vector<Box>{{{1, 2}}, {{4, 7}}}));
    AB_UM<int, int> at;
    at.Add(6);
    EXPECT_EQ(ZKDataAttrRecord::find_record_id(&attr, at), 2);
    at(1) = 3;
    EXPECT_EQ(ZKDataAttrRecord::find_record_id(&attr, at), 1);
  }
}

TEST_F(DataAttrMergeTest, SpeedStrategyLeavesTheDomainsAlone) {
  use(ZKDataAttrRecord::SIMPLE_MERGING);
  ZKNodalDataAttr attr("U", 0, 0, 0, 0, 0);
  attr.records.SetSize(1, -1);
  int last = 0;
  add(attr.records(1), last, {{1}, {3}});
  use(ZKDataAttrRecord::OPTIMIZE_IM_SPEED);
  ZKDataAttrRecord::advanced_merge_continuous_domains(&attr);
  EXPECT_EQ(attr.records(1).domains.GetSize(), 2);
  use(ZKDataAttrRecord::SIMPLE_MERGING);
  ZKDataAttrRecord::advanced_merge_continuous_domains(&attr);  // no model-aware merging
  EXPECT_EQ(attr.records(1).domains.GetSize(), 2);
}

}  // namespace
