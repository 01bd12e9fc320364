// Result collection: series taken from the monitors by item name every saved step from
// position 1, zeros for short beams, reactions of supported nodes only, NaN kept unless
// asked, the convergence record all or nothing, and a second collection that replaces
// the first instead of doubling its series.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Node {
  int id, support;
};
struct Element {
  int id, group, short_beam;
};

class CollectDoc : public mv_test::TestDorsellDoc {
 public:
  ZKOutputMonitor monitors[2];
  std::vector<Node> nodes;
  std::vector<Element> elements;
  std::map<int, int> item_states;

  ZKOutputMonitor* get_engine_monitor(int k) override { return k == 1 || k == 2 ? &monitors[k - 1] : nullptr; }
  bool get_mesh_node_record(int index, int& id, int& support) override {
    if (index < 0 || index >= static_cast<int>(nodes.size())) return false;
    id = nodes[index].id;
    support = nodes[index].support;
    return true;
  }
  bool get_mesh_element_record(int index, int& id, int& group, int& short_beam) override {
    if (index < 0 || index >= static_cast<int>(elements.size())) return false;
    id = elements[index].id;
    group = elements[index].group;
    short_beam = elements[index].short_beam;
    return true;
  }
  void set_analysis_item_state(int kind, int state) override { item_states[kind] = state; }

  // An item of monitor k whose component c holds value(c, r) in row r; the rows are
  // written by write_rows, every item in each row, as the engine records them.
  struct Item {
    int monitor;
    std::string name;
    int components;
    std::function<double(int, int)> value;
  };
  std::vector<Item> pending;
  template <class F>
  void record(int k, const std::string& name, int components, F value) {
    pending.push_back({k, name, components, value});
  }
  void write_rows(int rows) {
    for (int r = 0; r < rows; ++r)
      for (const Item& item : pending) {
        ZKOutputMonitor& m = monitors[item.monitor - 1];
        m.store_data_header_info(item.name.c_str(), item.monitor, static_cast<double>(r), 0);
        for (int c = 1; c <= item.components; ++c) m.store_data_value(item.value(c, r), "", "");
      }
    pending.clear();
  }
};

std::vector<double> values(const Mv_RealSeries& s) {
  std::vector<double> v;
  for (int i = 0; i < s.GetSize(); ++i) v.push_back(s[i]);
  return v;
}

TEST(MvResultCollection, SeriesEverySavedStepFromPositionOne) {
  CollectDoc doc;
  doc.record(2, "DISPLACEMENTS_AT_NODE_7", 6, [](int c, int r) { return r == 4 && c == 2 ? kNaN : 10.0 * c + r; });
  doc.write_rows(10);
  Mv_RealSeries out;
  // 10 values, frequency 3: indices 1, 4 and 7.
  ASSERT_EQ(doc.read_monitor_series(2, "DISPLACEMENTS_AT_NODE_7", 1, &out, 3, 0, 0), &out);
  EXPECT_EQ(values(out), (std::vector<double>{11, 14, 17}));
  // Step 0 takes the project's frequency of saved steps.
  doc.analyses_settings.saved_step_frequency = 4;
  out.RemoveAll();
  doc.read_monitor_series(2, "DISPLACEMENTS_AT_NODE_7", 3, &out, 0, 0, 0);
  EXPECT_EQ(values(out), (std::vector<double>{31, 35, 39}));
  // NaN stays unless asked; zero fill writes zeros of the same count.
  out.RemoveAll();
  doc.read_monitor_series(2, "DISPLACEMENTS_AT_NODE_7", 2, &out, 1, 0, 0);
  ASSERT_EQ(out.GetSize(), 9);
  EXPECT_TRUE(std::isnan(out[3]));
  out.RemoveAll();
  doc.read_monitor_series(2, "DISPLACEMENTS_AT_NODE_7", 2, &out, 1, 0, 1);
  EXPECT_EQ(out[3], 0.0);
  out.RemoveAll();
  doc.read_monitor_series(2, "DISPLACEMENTS_AT_NODE_7", 2, &out, 3, 1, 0);
  EXPECT_EQ(values(out), (std::vector<double>{0, 0, 0}));
  // Missing item, component past the item's, monitor 3: null and nothing appended.
  out.RemoveAll();
  EXPECT_EQ(doc.read_monitor_series(2, "DISPLACEMENTS_AT_NODE_8", 1, &out, 1, 0, 0), nullptr);
  EXPECT_EQ(doc.read_monitor_series(2, "DISPLACEMENTS_AT_NODE_7", 7, &out, 1, 0, 0), nullptr);
  EXPECT_EQ(doc.read_monitor_series(3, "DISPLACEMENTS_AT_NODE_7", 1, &out, 1, 0, 0), nullptr);
  EXPECT_EQ(out.GetSize(), 0);
  // Without an output series the monitor's own series, all ten values.
  Mv_RealSeries* own = doc.read_monitor_series(2, "DISPLACEMENTS_AT_NODE_7", 1, nullptr, 1, 0, 0);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetSize(), 10);
}

struct CollectedProject {
  CollectDoc doc;
  Mv_Analysis_Information analysis;

  explicit CollectedProject(int convergence_components = 4) {
    doc.nodes = {{1, 1}, {2, 0}};
    doc.elements = {{5, 1, 0}, {6, 2, 1}};
    for (int id : {1, 2}) {
      doc.record(2, "DISPLACEMENTS_AT_NODE_" + std::to_string(id), 6, [id](int c, int r) { return id * 100 + c * 10 + r; });
      doc.record(2, "REACTIONS_AT_NODE_" + std::to_string(id), 6, [id](int c, int r) { return -(id * 100 + c * 10 + r); });
    }
    // Element 5 of group 1 has every item; the short beam 6 of group 2 none of them.
    doc.record(2, "BEAM_FORCES_AT_GROUP_1_ELEMENT_5", 12, [](int c, int r) { return 1000 + c * 10 + r; });
    doc.record(2, "ULTIMATE_BEAM_FORCES_AT_GROUP_1_ELEMENT_5", 12, [](int c, int r) { return 2000 + c * 10 + r; });
    doc.record(2, "BEAM_CF_DAMAGE_AT_GROUP_1_ELEMENT_5", 1, [](int, int r) { return 0.1 * r; });
    doc.record(2, "BEAM_UDCOR_AT_GROUP_1_ELEMENT_5", 1, [](int, int) { return 0.0; });
    doc.record(2, "BEAM_MIDPOINT_MOMENTS_AT_GROUP_1_ELEMENT_5", 2, [](int c, int r) { return 3000 + c * 10 + r; });
    doc.record(2, "ULTIMATE_BEAM_MIDPOINT_FORCES_AT_GROUP_1_ELEMENT_5", 6, [](int c, int r) { return 4000 + c * 10 + r; });
    doc.record(2, "BEAM_FORCES_AT_GROUP_2_ELEMENT_6", 12, [](int, int) { return 7.0; });
    doc.record(2, "ULTIMATE_BEAM_MIDPOINT_FORCES_AT_GROUP_2_ELEMENT_6", 6, [](int, int) { return 7.0; });
    doc.record(2, "LD_DIAGRAM_VALUE_X", 1, [](int, int r) { return 0.001 * r; });
    doc.record(2, "LD_DIAGRAM_VALUE_Y", 1, [](int, int r) { return 10.0 * r; });
    doc.record(1, "ConvergenceMonitor", convergence_components, [](int c, int r) { return c + 0.5 * r; });
    doc.write_rows(4);
    for (int& f : doc.analysis_types.flags) f = 0;
    doc.analysis_types.flags[0] = doc.analysis_types.flags[3] = 1;  // +X positive, uniform
    doc.build_analyses_list();
    analysis = *mv_list_at<Mv_Analysis_Information>(doc.analyses, 0);
  }
  Mv_Results_Analysis& results() { return *doc.find_results(analysis.kind); }
};

TEST(MvResultCollection, NodesElementsStepsAndDiagram) {
  CollectedProject p;
  p.doc.collect_analysis_results(p.analysis);
  Mv_Results_Analysis& r = p.results();
  ASSERT_EQ(r.node_results.GetSize(), 2);
  ASSERT_EQ(r.reaction_results.GetSize(), 1);  // node 2 is not supported
  const auto* n2 = mv_list_at<Mv_Results_Node>(r.node_results, 1);
  EXPECT_EQ(n2->node_id, 2);
  EXPECT_EQ(values(n2->series[6]), (std::vector<double>{211, 212, 213}));  // displacement x
  EXPECT_EQ(values(n2->series[11]), (std::vector<double>{261, 262, 263}));
  const auto* r1 = mv_list_at<Mv_Results_Node>(r.reaction_results, 0);
  EXPECT_EQ(r1->node_id, 1);
  EXPECT_EQ(values(r1->series[0]), (std::vector<double>{-111, -112, -113}));
  ASSERT_EQ(r.element_results.GetSize(), 2);
  const auto* e5 = mv_list_at<Mv_Results_Element>(r.element_results, 0);
  EXPECT_EQ(values(e5->series[5]), (std::vector<double>{1061, 1062, 1063}));   // component 6
  EXPECT_EQ(values(e5->series[6]), (std::vector<double>{1111, 1112, 1113}));   // component 11
  EXPECT_EQ(values(e5->series[19]), (std::vector<double>{2121, 2122, 2123}));  // ultimate 12
  EXPECT_EQ(values(e5->series[23]), (std::vector<double>{3021, 3022, 3023}));
  EXPECT_EQ(values(e5->series[29]), (std::vector<double>{4061, 4062, 4063}));
  // The short beam: zeros where its items exist, nothing where they do not.
  const auto* e6 = mv_list_at<Mv_Results_Element>(r.element_results, 1);
  EXPECT_EQ(values(e6->series[0]), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(values(e6->series[29]), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(e6->series[20].GetSize(), 0);
  // Steps 1..3 from the last element's last series; the diagram from position 1.
  ASSERT_EQ(r.step_numbers.GetSize(), 3);
  EXPECT_EQ(r.step_numbers[2], 3);
  EXPECT_EQ(values(r.ld_force), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(values(r.convergence_errors.time), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(values(r.convergence_errors.norm4), (std::vector<double>{4, 4.5, 5, 5.5}));
  EXPECT_EQ(p.doc.item_states.count(p.analysis.kind), 1u);
}

TEST(MvResultCollection, ASecondCollectionReplacesTheFirst) {
  CollectedProject p;
  p.doc.collect_analysis_results(p.analysis);
  p.doc.collect_analysis_results(p.analysis);
  Mv_Results_Analysis& r = p.results();
  EXPECT_EQ(r.node_results.GetSize(), 2);
  EXPECT_EQ(r.reaction_results.GetSize(), 1);
  EXPECT_EQ(r.element_results.GetSize(), 2);
  EXPECT_EQ(r.step_numbers.GetSize(), 3);
  EXPECT_EQ(r.ld_displacement.GetSize(), 3);
  EXPECT_EQ(r.convergence_errors.time.GetSize(), 4);
  EXPECT_EQ(r.kind, p.analysis.kind);
}

TEST(MvResultCollection, ConvergenceRecordAllOrNothing) {
  CollectedProject p(3);  // a component short
  p.doc.collect_analysis_results(p.analysis);
  EXPECT_EQ(p.results().convergence_errors.time.GetSize(), 0);
  EXPECT_EQ(p.results().convergence_errors.norm1.GetSize(), 0);
}

}  // namespace
