// The results of the project as the main frame shows them (offscreen): the analysis items
// of the tree with their state images, the step chosen on the load-displacement charts,
// the live chart's layout for the analysis the Calculate page runs, and what deleting
// the results (Erase, New, an input edit) leaves of the charts and the engine texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QTreeWidgetItem>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "App/LocalizedStrings.h"
#include "App/CZeltoWinDoc.h"
#include "Calculate/MvApplicationEngineServices.h"
#include "Calculate/MvCalculatePanel.h"
#include "Calculate/MvProgramPages.h"
#include "Charts/MvLoadDisplacementChart.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvTreeView.h"
#include "FrameSession.h"
#include "Pages/MvCalculateFormView.h"
#include "Pages/MvCalculateTextTabView.h"
#include "Pages/MvResultsTabView.h"
#include "Platform/MessageBox.h"
#include "ProgramRunSupport.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvResults.h"

namespace fs = std::filesystem;

namespace {

void fill(Mv_RealSeries& s, std::initializer_list<double> values) {
  s.RemoveAll();
  for (double v : values) s.Add(v);
}

int direction_of(int kind) {
  if (kind == MV_ANALYSIS_STATIC) return -3;
  return kind <= 4 ? 1 : kind <= 8 ? -1 : kind <= 12 ? 2 : -2;
}

class AnalysisResultsFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_hook = zk::platform::set_message_box_hook(&mv_display_test::answer_box);
    mv_display_test::answers.clear();
    ASSERT_TRUE(session.open());
    frame = session.frame();
  }
  void TearDown() override { zk::platform::set_message_box_hook(kept_hook); }

  CDorsellDoc& doc() { return session.document(); }
  // A listed analysis with its results: their status and a load-displacement curve whose
  // second step is (d, f).
  Mv_Results_Analysis& add_results(int kind, int state, double d = 0.0, double f = 0.0) {
    auto* a = mv_list_append(doc().analyses, new Mv_Analysis_Information);
    a->kind = kind;
    a->is_static = kind == MV_ANALYSIS_STATIC ? 1 : 0;
    a->direction = direction_of(kind);
    auto* r = mv_list_append(doc().analysis_results, new Mv_Results_Analysis);
    r->kind = kind;
    r->tree_state = state;
    r->current_step = 1;
    for (int s : {1, 2}) r->step_numbers.Add(s);
    fill(r->ld_displacement, {0.0, d});
    fill(r->ld_force, {0.0, f});
    return *r;
  }
  Mv_CalculateText_TabView& calculate_texts() {
    return *dynamic_cast<Mv_CalculateText_TabView*>(frame->get_page_view(40005));
  }
  Mv_Results_TabView& results_tabs() { return *dynamic_cast<Mv_Results_TabView*>(frame->get_page_view(40004)); }
  QTreeWidgetItem* analyses_item() { return frame->tree()->find_item(load_localized_string(30022)); }
  std::string saved_file() {
    const fs::path file = fs::temp_directory_path() / ("mv_results_frame_" + std::to_string(::getpid()) + ".mrv");
    EXPECT_TRUE(doc().save_document(file.string().c_str(), 0)) << doc().file_error.GetString();
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    return bytes;
  }

  mv_display_test::FrameSession session;
  CMainFrame* frame = nullptr;
  zk::platform::message_box_hook kept_hook = nullptr;
};

// The mean colour of the opaque, not white pixels of an item's state image.
QRgb middle_of(const QTreeWidgetItem& item) {
  const QImage image = item.icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) < 250 || (qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230)) continue;
      r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
    }
  return n == 0 ? qRgb(255, 255, 255) : qRgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

TEST_F(AnalysisResultsFrame, TheAnalysisItemsShowTheStatesOfTheirResults) {
  add_results(9, 1);
  add_results(5, 2);
  add_results(1, 4);
  add_results(MV_ANALYSIS_STATIC, 0);
  // A rebuild of the tree (a project opened, the language or the user mode changed)
  // puts the items back from the results, each with its state.
  frame->rebuild_tree();
  QTreeWidgetItem* analyses = analyses_item();
  ASSERT_NE(analyses, nullptr);
  ASSERT_EQ(analyses->childCount(), 4);
  const Mv_TreeView& tree = *frame->tree();
  EXPECT_EQ(tree.analysis_item_state(9), 1);
  EXPECT_EQ(tree.analysis_item_state(5), 2);
  EXPECT_EQ(tree.analysis_item_state(1), 4);
  EXPECT_EQ(tree.analysis_item_state(MV_ANALYSIS_STATIC), 0);
  const QRgb passed = middle_of(*analyses->child(0)), failed = middle_of(*analyses->child(1)),
             undecided = middle_of(*analyses->child(2));
  EXPECT_GT(qGreen(passed), 2 * qRed(passed)) << "passed: green";
  EXPECT_GT(qRed(failed), 2 * qGreen(failed)) << "failed: red";
  EXPECT_GT(qRed(undecided), 2 * qBlue(undecided)) << "undecided: yellow";
  EXPECT_GT(qGreen(undecided), 2 * qBlue(undecided)) << "undecided: yellow";
  EXPECT_TRUE(analyses->child(3)->icon(0).isNull()) << "no results status: no image";

  // A newly listed analysis is not computed until its results give it their state.
  frame->insert_analysis_item(3, "X+, exc. neg, uni");
  EXPECT_EQ(tree.analysis_item_state(3), 3);
  EXPECT_FALSE(analyses->child(4)->icon(0).isNull());
  frame->set_analysis_item_state(3, 2);
  EXPECT_EQ(tree.analysis_item_state(3), 2);
  EXPECT_EQ(middle_of(*analyses->child(4)), failed);
}

// The chosen step is marked on the load-displacement charts of the Calculate page and
// the results page in millimetres and kN, the force of the positive directions and the
// displacement of the negative ones turned positive.
TEST_F(AnalysisResultsFrame, TheChosenStepIsMarkedOnTheLoadDisplacementCharts) {
  const struct {
    int kind;
    double d, f, x, y;
  } cases[] = {{9, 0.002, -150.0, 2.0, 150.0},
               {5, -0.002, 150.0, 2.0, 150.0},
               {1, 0.004, -80.0, 4.0, 80.0},
               {MV_ANALYSIS_STATIC, -0.001, 900.0, 1.0, 900.0}};
  for (const auto& c : cases) add_results(c.kind, 1, c.d, c.f);
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ASSERT_EQ(doc().select_analysis(c.kind), c.kind);
    ASSERT_EQ(doc().select_result_step(1), 1);
    for (CGraph* chart : {&calculate_texts().ld_chart(), &results_tabs().ld_chart()}) {
      EXPECT_EQ(chart->point_shown, 1);
      EXPECT_DOUBLE_EQ(chart->point_x, c.x);
      EXPECT_DOUBLE_EQ(chart->point_y, c.y);
    }
  }
}

// Every road that deletes the results leaves the charts without their series' data and
// empties the engine texts the analyses kept, so that the next save writes none of them.
TEST_F(AnalysisResultsFrame, DeletedResultsTakeTheirEngineTextsAndChartSeriesAlong) {
  const struct {
    const char* road;
    std::function<void(CDorsellDoc&)> delete_results;
  } roads[] = {{"Erase analyses", [](CDorsellDoc& d) { d.erase_all_results(); }},
               {"File New", [](CDorsellDoc& d) { d.OnNewDocument(); }},
               {"an input edit answered Yes", [](CDorsellDoc& d) { EXPECT_TRUE(d.confirm_input_change(1)); }}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    Mv_Results_Analysis& r = add_results(9, 1, 0.002, -150.0);
    for (int which = 0; which < 4; ++which) doc().set_analysis_text(9, which, "KEPT ENGINE TEXT " + std::to_string(which));
    doc().select_analysis(9);
    doc().select_result_step(1);
    frame->update_all_views();
    ASSERT_EQ(results_tabs().ld_chart().series[0]->x_array, &r.ld_displacement);
    ASSERT_NE(saved_file().find("KEPT ENGINE TEXT 2"), std::string::npos) << "the texts are in the file";

    road.delete_results(doc());
    EXPECT_EQ(doc().analysis_results.GetSize(), 0);
    EXPECT_EQ(doc().current_analysis_kind, -1);
    for (int which = 0; which < 4; ++which) EXPECT_EQ(doc().analysis_text(9, which), "") << which;
    EXPECT_EQ(saved_file().find("KEPT ENGINE TEXT"), std::string::npos) << "stale texts saved";
    for (CGraph* chart : {&calculate_texts().ld_chart(), &calculate_texts().criteria_chart(),
                          &calculate_texts().convergence_chart(), &results_tabs().ld_chart(),
                          &results_tabs().capacity_chart(), &results_tabs().spectrum_chart()}) {
      EXPECT_EQ(chart->point_shown, 0);
      for (const auto& s : chart->series) {
        EXPECT_EQ(s->x_array, nullptr);
        EXPECT_EQ(s->y_array, nullptr);
        EXPECT_DOUBLE_EQ(s->x_factor, 1.0);
      }
    }
    // The live charts still read the engine's monitors.
    EXPECT_EQ(calculate_texts().convergence_chart().series[0]->y_name, "ConvergenceMonitor");
    EXPECT_EQ(analyses_item()->childCount(), 0);
  }
}

// The live load-displacement chart takes the layout of the analysis the Calculate page
// runs (while its Analyses tab is in front): the static one series of the vertical
// curve, a pushover six with their colours, the force or displacement turned positive.
TEST_F(AnalysisResultsFrame, TheLiveChartFollowsTheAnalysisTheCalculatePageRuns) {
  add_results(9, 1);
  add_results(MV_ANALYSIS_STATIC, 1);
  add_results(5, 1);
  Mv_Calculate_AnalysesTab& run = frame->pages().get_panel().analyses_tab;
  CGraph& chart = calculate_texts().ld_chart();
  struct Case {
    int running;  // position in the list
    std::size_t series;
    double x_factor, y_factor;
    int title;
  };
  const Case cases[] = {{1, 1, -1000.0, 1.0, 32874}, {0, 6, 1000.0, -1.0, 32873}, {2, 6, -1000.0, 1.0, 32873}};
  for (const Case& c : cases) {
    SCOPED_TRACE("analysis at " + std::to_string(c.running));
    run.current_analysis_index = c.running;
    const Mv_Analysis_Information* analysis = frame->calculate_page_analysis();
    ASSERT_EQ(analysis, mv_list_at<Mv_Analysis_Information>(doc().analyses, c.running));
    update_ld_diagram(&doc(), analysis, chart, nullptr);
    ASSERT_EQ(chart.series.size(), c.series);
    EXPECT_EQ(chart.title.toStdString(), load_localized_string(c.title));
    EXPECT_DOUBLE_EQ(chart.series[0]->x_factor, c.x_factor);
    EXPECT_DOUBLE_EQ(chart.series[0]->y_factor, c.y_factor);
    EXPECT_EQ(chart.series[0]->y_name, "LD_DIAGRAM_VALUE_Y") << "the curve reads the engine's monitor";
    EXPECT_EQ(chart.colours[0], mv_graph_rgb(0, 255, 0));
  }
  // The pushover colours: idealised curve, d_y, d_t, DLS and ULS targets.
  const uint32_t colours[5] = {mv_graph_rgb(0, 64, 128), mv_graph_rgb(0, 255, 255), mv_graph_rgb(0, 0, 255),
                               mv_graph_rgb(255, 128, 64), mv_graph_rgb(255, 0, 0)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(chart.colours[i + 1], colours[i]) << i;
  // No analysis running, or the Advanced tab in front: the pushover layout of no direction.
  run.current_analysis_index = -1;
  EXPECT_EQ(frame->calculate_page_analysis(), nullptr);
  run.current_analysis_index = 1;
  auto* page = dynamic_cast<Mv_Calculate_FormView*>(frame->get_page_view(30020));
  ASSERT_NE(page, nullptr);
  page->tab_ctrl()->SetCurSel(1);
  EXPECT_EQ(frame->calculate_page_analysis(), nullptr);
}

// A run that ends while the results page is on show: the page reads the results again.
TEST_F(AnalysisResultsFrame, TheResultsPageOnShowReadsTheResultsOfARunThatEnded) {
  add_results(9, 1);
  doc().select_analysis(9);
  frame->show_page_view(30023);
  frame->update_all_views();
  QWidget* page = frame->get_page_view(30023);
  ASSERT_EQ(mv_display_test::results_title(page).rfind("(9) ", 0), 0u) << mv_display_test::results_title(page);
  add_results(5, 2);
  doc().select_analysis(5);
  doc().refresh_result_pages();
  EXPECT_EQ(mv_display_test::results_title(page).rfind("(5) ", 0), 0u) << mv_display_test::results_title(page);
}

// Generate mesh empties the engine's texts first: its messages do not follow those of the
// run before.
TEST(MeshCommandTexts, GenerateMeshStartsTheEngineTextsAfresh) {
  const fs::path project = fs::temp_directory_path() / ("mv_mesh_texts_" + std::to_string(::getpid()) + ".mrv");
  fs::copy_file(fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv", project,
                fs::copy_options::overwrite_existing);
  const zk::platform::message_box_hook kept = zk::platform::set_message_box_hook(&mv_display_test::answer_box);
  {
    mv_display_test::FrameSession session;
    ASSERT_TRUE(session.open(project.string()));
    CZeltoWinDoc* messages = mv_application_engine_services().engine_document(2);
    CZeltoWinDoc* output = mv_application_engine_services().engine_document(1);
    ASSERT_NE(messages, nullptr);
    ASSERT_NE(output, nullptr);
    messages->append_text("A MESSAGE OF THE RUN BEFORE\n");
    output->append_text("AN OUTPUT OF THE RUN BEFORE\n");
    ASSERT_EQ(session.generate_mesh(), 1);
    EXPECT_EQ(messages->get_text().find("THE RUN BEFORE"), std::string::npos) << messages->get_text();
    EXPECT_EQ(output->get_text().find("THE RUN BEFORE"), std::string::npos);
    EXPECT_NE(messages->get_text().find(load_localized_string(30611)), std::string::npos) << "Mesh generated";
  }
  zk::platform::set_message_box_hook(kept);
  fs::remove(project);
}

}  // namespace
