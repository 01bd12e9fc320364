// The analysis list: the enabled analyses in kind order with one results object each,
// nothing added twice, and the names of the kinds, old files included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentTestSupport.h"

namespace {

class ListDoc : public mv_test::TestDorsellDoc {
 public:
  std::vector<std::pair<int, std::string>> items;
  void insert_analysis_item(int kind, const CString& name) override { items.emplace_back(kind, name.GetString()); }
  int get_control_node_id() override { return 42; }
};

std::vector<int> kinds_of(const CDorsellDoc& doc) {
  std::vector<int> kinds;
  for (int i = 0; i < doc.analyses.GetSize(); ++i) kinds.push_back(mv_list_at<Mv_Analysis_Information>(doc.analyses, i)->kind);
  return kinds;
}

TEST(MvAnalysisList, EveryFlagGivesSeventeenInKindOrder) {
  ListDoc doc;
  for (int& f : doc.analysis_types.flags) f = 1;
  doc.build_analyses_list();
  std::vector<int> expected;
  for (int k = 1; k <= 17; ++k) expected.push_back(k);
  EXPECT_EQ(kinds_of(doc), expected);
  ASSERT_EQ(doc.analysis_results.GetSize(), 17);
  for (int i = 0; i < 17; ++i) {
    const auto* a = mv_list_at<Mv_Analysis_Information>(doc.analyses, i);
    const auto* r = mv_list_at<Mv_Results_Analysis>(doc.analysis_results, i);
    const Mv_AnalysisKindInfo& k = MV_ANALYSIS_KINDS[i];
    EXPECT_EQ(a->direction, k.direction);
    EXPECT_EQ(a->eccentricity, k.eccentricity);
    EXPECT_EQ(a->load_pattern, k.load_pattern);
    EXPECT_EQ(a->is_static, i == 16 ? 1 : 0);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(r->kind, k.kind);
    EXPECT_EQ(r->control_node_id, 42);
  }
  ASSERT_EQ(doc.items.size(), 17u);
  EXPECT_EQ(doc.items[0].second, "X+, exc. pos, uni");
  EXPECT_EQ(doc.items[3].second, "X+, exc.neg, tri");
  EXPECT_EQ(doc.items[16].second, "Static");
  // A second build adds nothing.
  doc.build_analyses_list();
  EXPECT_EQ(doc.analyses.GetSize(), 17);
  EXPECT_EQ(doc.analysis_results.GetSize(), 17);
  EXPECT_EQ(doc.items.size(), 17u);
}

TEST(MvAnalysisList, OnlyEnabledPairsAreAdded) {
  const struct {
    std::vector<int> set;  // indexes of the flags set
    std::vector<int> kinds;
  } cases[] = {
      {{3}, {}},                       // +X uniform without an eccentricity
      {{0, 2}, {2}},                   // +X positive, triangular (the new project's +X)
      {{0, 2, 8, 10}, {2, 10}},        // the new project: +X and +Y
      {{5, 6, 7}, {7, 8}},             // -X negative eccentricity, both patterns
      {{12, 13, 15, 16}, {13, 15, 17}},  // -Y both eccentricities uniform, static
  };
  for (const auto& c : cases) {
    ListDoc doc;
    for (int i : c.set) doc.analysis_types.flags[i] = 1;
    doc.build_analyses_list();
    EXPECT_EQ(kinds_of(doc), c.kinds);
  }
}

TEST(MvAnalysisList, KindsAndNameIds) {
  EXPECT_EQ(get_analysis_kind("MV_ANALYSIS_YNEG_EXCNEG_TRI"), 16);
  EXPECT_EQ(get_analysis_kind("MV_ANALYSIS_STATIC"), 17);
  EXPECT_EQ(get_analysis_kind("mv_analysis_static"), -1);
  ListDoc doc;
  EXPECT_EQ(doc.get_analysis_name_id(17), 30334);
  EXPECT_EQ(doc.get_analysis_name_id(1), 30376);
  EXPECT_EQ(doc.get_analysis_name_id(30334), -1);
  doc.general_info.version = 14;
  EXPECT_EQ(doc.get_analysis_name_id(30334), 30378);  // kind 3, "X+, exc. neg, uni"
  EXPECT_EQ(doc.get_analysis_name_id(30332), 30376);
  EXPECT_EQ(doc.get_analysis_name_id(17), 30334);
}

TEST(MvAnalysisList, AddRefusesAListedPushover) {
  ListDoc doc;
  EXPECT_TRUE(doc.add_analysis(2, -4, 1, "MV_ANALYSIS_YPOS_EXCNEG_TRI", 30387));
  EXPECT_FALSE(doc.add_analysis(2, -4, 1, "MV_ANALYSIS_YPOS_EXCNEG_TRI", 30387));
  EXPECT_EQ(kinds_of(doc), std::vector<int>{12});
  EXPECT_EQ(doc.analysis_results.GetSize(), 1);
}

}  // namespace
