// The result pages over the real assessment of the bundled example (the program's batch
// mode ran all sixteen pushovers and the static analysis, see RunBundledAssessment.cmake):
// the program opens the assessed project, and the pages are shown in windows on the X11
// platform as the user meets them. The charts are checked against the saved curves, the
// verification page against the engine's own evaluation table in its output, and the
// screenshots are kept in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Analysis/MvAssessmentVerdict.h"
#include "AssessedProject.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvTreeView.h"
#include "Pages/MvAnalysesFormView.h"
#include "Pages/MvCalculateTextTabView.h"
#include "Pages/MvResultsFormView.h"
#include "Pages/MvResultsTabView.h"
#include "Project/MvDorsellDoc.h"
#include "View3D/MvOpenGLView.h"
#include "ZKFileBytes.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFolder = MV_ASSESSMENT_FOLDER;
const fs::path kScreenshots = MV_SCREENSHOT_FOLDER;

// The last row of the engine's evaluation table "MONITOR_SET_2_PUSHOVER_ANALYSIS" in an
// analysis' output: the column heading -> value.
std::map<std::string, double> engine_evaluation(int kind) {
  char name[64];
  std::snprintf(name, sizeof name, "TwoStoreyHouse_%02d.out", kind);
  std::ifstream in(kFolder / "TwoStoreyHouse" / name);
  std::string line;
  bool in_table = false;
  std::vector<double> last;
  while (std::getline(in, line)) {
    if (line.find("Output data for request: MONITOR_SET_2_PUSHOVER_ANALYSIS") != std::string::npos) in_table = true;
    if (!in_table) continue;
    std::istringstream words(line);
    std::vector<double> row;
    std::string w;
    while (words >> w) {
      char* end = nullptr;
      const double v = std::strtod(w.c_str(), &end);
      if (end == w.c_str()) break;
      row.push_back(*end == '\0' ? v : std::numeric_limits<double>::quiet_NaN());
    }
    if (row.size() >= 10) last = row;
    if (line.find("Log end") != std::string::npos) break;
  }
  // The table's columns (PUSHOVER_ANALYSIS_RESULTS after Id, Time and Step).
  const char* names[] = {"Id",        "Time",     "Step",       "ANAL_STAT", "ULS_STATUS", "ULS_CAPAC",
                         "D_T",       "DLS_STATUS", "DLS_CAPAC", "D_TD",     "DLS_RSHIFT", "DLS_TIME",
                         "FLOOR",     "STOP",     "D/D_T/P_F",  "D/D_TD",    "RSHIFT/CF",  "ULSID",
                         "DLSID",     "STAT",     "MSTAT",      "T_norm",    "MAX_AG",     "DUCT_FACT"};
  std::map<std::string, double> values;
  for (size_t i = 0; i < last.size() && i < std::size(names); ++i) values[names[i]] = last[i];
  return values;
}

// The step an analysis' engine messages say it took back and ended the run at; 0 none.
int engine_unconverged_step(int kind) {
  char name[64];
  std::snprintf(name, sizeof name, "TwoStoreyHouse_%02d.msg", kind);
  return zk_test::step_taken_back(zk_test::file_bytes(kFolder / "TwoStoreyHouse" / name));
}

// A tidy axis end: a multiple of a tick step 1, 2 or 5 times a power of ten, that is a
// number of at most three significant digits.
bool tidy(double v) {
  if (v == 0.0) return true;
  for (int e = -6; e <= 6; ++e) {
    const double q = v / std::pow(10.0, e);
    if (std::fabs(q) < 1000.0 && std::fabs(q - std::round(q)) < 1e-9) return true;
  }
  return false;
}

// A limit state the engine left undecided is not verified.
std::string verdict_of(double status) { return status > 0.5 ? "Pass" : (status < -0.5 ? "Fail" : "Undecided"); }

// The ground acceleration the engine input of an analysis gives the evaluation.
double engine_accel_ground(int kind) {
  char name[64];
  std::snprintf(name, sizeof name, "TwoStoreyHouse_%02d.inp", kind);
  const std::string input = zk_test::file_bytes(kFolder / "TwoStoreyHouse" / name);
  const std::size_t at = input.find("\nACCEL_GROUND ");
  return at == std::string::npos ? 0.0 : std::strtod(input.c_str() + at + 14, nullptr);
}

// Where the chart put a point (the plot fields of its last drawing).
QPoint pixel_of(const CGraph& c, double x, double y) {
  return QPoint(static_cast<int>(c.plot_left + (x - c.x_min) * c.plot_width / (c.x_max - c.x_min)),
                static_cast<int>(c.plot_bottom - (y - c.y_min) * c.plot_height / (c.y_max - c.y_min)));
}

bool has_colour_near(const QImage& image, QPoint p, QColor colour, int reach) {
  for (int dx = -reach; dx <= reach; ++dx)
    for (int dy = -reach; dy <= reach; ++dy)
      if (image.rect().contains(p + QPoint(dx, dy)) && image.pixelColor(p + QPoint(dx, dy)) == colour) return true;
  return false;
}

int count_colour(const QImage& image, QColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) ++n;
  return n;
}

// What the screen shows of a window, as the X server holds it.
QImage screenshot(QWidget& window, const std::string& name) {
  QCoreApplication::processEvents();
  QTest::qWait(50);
  const QImage image = window.screen()->grabWindow(window.winId()).toImage();
  fs::create_directories(kScreenshots);
  image.save(QString::fromStdString((kScreenshots / name).string()), "PNG");
  return image;
}

class BundledResultPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "the pages are shown on the X11 platform";
    document = mv_results_test::open_assessed_project((kFolder / "TwoStoreyHouse.mrv").string());
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(doc().analyses.GetSize(), 17);
    ASSERT_EQ(doc().analysis_results.GetSize(), 17);
  }
  void TearDown() override { mv_results_test::close_program(); }

  CDorsellDoc& doc() { return *document; }
  Mv_Results_Analysis& results(int kind) {
    Mv_Results_Analysis* r = doc().find_results(kind);
    EXPECT_NE(r, nullptr) << kind;
    return *r;
  }

  CDorsellDoc* document = nullptr;
};

// The values a chart series draws, with its factors.
struct Drawn {
  std::vector<double> x, y;
};
Drawn drawn(const Mv_RealSeries& xs, const Mv_RealSeries& ys, double fx, double fy) {
  Drawn d;
  for (int i = 0; i < std::min(xs.GetSize(), ys.GetSize()); ++i) {
    d.x.push_back(xs[i] * fx);
    d.y.push_back(ys[i] * fy);
  }
  return d;
}

TEST_F(BundledResultPages, CapacityCurvesWithIdealisationAndTargetsAreDrawnFromTheSavedResults) {
  Mv_Results_TabView tabs(&doc());
  tabs.resize(900, 600);
  tabs.OnInitialUpdate();
  const double p_d = doc().analysis_parameters.p_d;
  for (int kind = 1; kind <= 16; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    Mv_Results_Analysis& r = results(kind);
    doc().current_analysis_kind = kind;
    tabs.show_analysis(r);
    // The protocol's picture of the chart.
    const QImage image = tabs.chart_view(0)->render_bitmap(600, 400);
    CGraph& chart = tabs.ld_chart();
    ASSERT_EQ(chart.series.size(), 6u);

    // The curve as saved (m, kN), the positive directions with the force turned, the
    // negative ones with the displacement; the idealisation and the marks in mm.
    const bool negative = (kind >= 5 && kind <= 8) || kind >= 13;
    const Drawn curve = drawn(r.ld_displacement, r.ld_force, negative ? -1000.0 : 1000.0, negative ? 1.0 : -1.0);
    const Drawn ideal = drawn(r.chart_series[6], r.chart_series[7], 1000.0, 1.0);
    const Drawn uls_target = drawn(r.chart_series[12], r.chart_series[13], 1000.0 * p_d, 1.0);
    const Drawn dls_target = drawn(r.chart_series[14], r.chart_series[15], 1000.0, 1.0);
    ASSERT_GE(curve.x.size(), 3u);
    ASSERT_EQ(ideal.x.size(), 3u) << "the bilinear idealisation: origin, yield, ultimate";
    ASSERT_EQ(uls_target.x.size(), 2u);
    ASSERT_EQ(dls_target.x.size(), 2u);

    // The axes enclose the drawn data and end at tidy tick values (the y axis from 0).
    double x_min = 1e20, x_max = -1e20, y_max = -1e20;
    for (const Drawn* d : {&curve, &ideal, &uls_target, &dls_target})
      for (size_t i = 0; i < d->x.size(); ++i) {
        if (std::isnan(d->x[i]) || std::isnan(d->y[i])) continue;
        x_min = std::min(x_min, d->x[i]);
        x_max = std::max(x_max, d->x[i]);
        y_max = std::max(y_max, d->y[i]);
      }
    for (int s : {8, 12}) {  // the d_y line and the d_t line, the ULS target itself
      const Drawn d = drawn(r.chart_series[s], r.chart_series[s + 1], 1000.0, 1.0);
      for (size_t i = 0; i < d.x.size(); ++i) {
        x_min = std::min(x_min, d.x[i]);
        x_max = std::max(x_max, d.x[i]);
        y_max = std::max(y_max, d.y[i]);
      }
    }
    // An end may stay up to a twentieth of a tick step short of a value beyond a tick.
    const double span_x = x_max - x_min;
    EXPECT_LE(chart.x_min, x_min + 0.02 * span_x);
    EXPECT_GE(chart.x_min, x_min - 0.5 * span_x);
    EXPECT_GE(chart.x_max, x_max - 0.02 * span_x);
    EXPECT_LE(chart.x_max, x_max + 0.5 * span_x);
    EXPECT_DOUBLE_EQ(chart.y_min, 0.0);
    EXPECT_GE(chart.y_max, 0.98 * y_max);
    EXPECT_LE(chart.y_max, 1.5 * y_max);
    for (double end : {chart.x_min, chart.x_max, chart.y_max}) EXPECT_TRUE(tidy(end)) << end;
    EXPECT_GT(chart.y_max, 100.0) << "a base shear of some hundred kN";
    // The d_t line marks the ULS target (the engine's D_T below), not the capacity.
    EXPECT_EQ(chart.series[3]->x_array, &r.chart_series[12]);
    EXPECT_DOUBLE_EQ(chart.series[3]->x_factor, 1000.0);

    // A sample of the curve's points (those no later series' marker covers), the two
    // segments of the idealisation and the tops of the two target marks are drawn in
    // their series' colours where the scales put them.
    std::vector<QPoint> later;
    for (int s = 1; s < 6; ++s) {
      CGraphSerie& serie = *chart.series[s];
      const int count = serie.update_data(chart.monitor_set);
      for (int k = 1; k <= count; ++k) {
        double x = 0.0, y = 0.0;
        serie.get_x(k, x);
        serie.get_y(k, y);
        later.push_back(pixel_of(chart, x, y));
      }
    }
    auto covered = [&](QPoint p) {
      for (const QPoint& q : later)
        if ((p - q).manhattanLength() < 12) return true;
      return false;
    };
    const size_t n = curve.x.size();
    int sampled = 0;
    for (size_t i : {size_t{2}, n / 4, n / 3, n / 2, 2 * n / 3, n - 2, n - 1}) {
      if (std::isnan(curve.x[i]) || std::isnan(curve.y[i])) continue;
      const QPoint p = pixel_of(chart, curve.x[i], curve.y[i]);
      if (covered(p)) continue;
      ++sampled;
      EXPECT_TRUE(has_colour_near(image, p, QColor(0, 255, 0), 3)) << i;
    }
    EXPECT_GE(sampled, 3);
    // Each segment is looked at away from the vertical target marks drawn over it.
    const Drawn d_t_line = drawn(r.chart_series[12], r.chart_series[13], 1000.0, 1.0);
    const int marks[] = {pixel_of(chart, dls_target.x[1], dls_target.y[1]).x(),
                         pixel_of(chart, uls_target.x[1], uls_target.y[1]).x(),
                         pixel_of(chart, d_t_line.x[1], d_t_line.y[1]).x()};
    for (size_t i : {size_t{0}, size_t{1}}) {
      const QPoint a = pixel_of(chart, ideal.x[i], ideal.y[i]), b = pixel_of(chart, ideal.x[i + 1], ideal.y[i + 1]);
      QPoint at = (a + b) / 2;
      for (double t : {0.5, 0.3, 0.7}) {
        at = a + (b - a) * t;
        if (std::all_of(std::begin(marks), std::end(marks), [&](int x) { return std::abs(at.x() - x) > 3; })) break;
      }
      EXPECT_TRUE(has_colour_near(image, at, QColor(0, 64, 128), 1)) << "segment " << i;
    }
    EXPECT_TRUE(has_colour_near(image, pixel_of(chart, dls_target.x[1], dls_target.y[1]), QColor(255, 128, 64), 3));
    EXPECT_TRUE(has_colour_near(image, pixel_of(chart, uls_target.x[1], uls_target.y[1]), QColor(255, 0, 0), 3));

    // The target displacements are the engine's own: D_TD and D_T of its evaluation.
    const auto engine = engine_evaluation(kind);
    ASSERT_TRUE(engine.count("D_T")) << "the engine's evaluation table";
    EXPECT_NEAR(dls_target.x[1], engine.at("D_TD") * 1000.0, 1e-3);
    EXPECT_NEAR(uls_target.x[1], engine.at("D_T") * 1000.0 * p_d, 1e-3);

    // The capacity/target chart draws the three criteria per step with the pass line.
    const QImage criteria = tabs.chart_view(1)->render_bitmap(600, 400);
    // Its step axis ends at a tidy tick at or beyond the last step.
    const double steps = static_cast<double>(r.step_indices.GetSize());
    EXPECT_GE(tabs.capacity_chart().x_max, 0.95 * steps);
    EXPECT_LE(tabs.capacity_chart().x_max, 2.0 * steps);
    EXPECT_TRUE(tidy(tabs.capacity_chart().x_max)) << tabs.capacity_chart().x_max;
    EXPECT_GT(count_colour(criteria, QColor(255, 255, 0)), 100) << "the line at ratio 1";
  }
}

TEST_F(BundledResultPages, VerificationPageShowsTheEnginesEvaluation) {
  Mv_Results_FormView page(&doc());
  page.resize(1000, 500);
  page.OnInitialUpdate();
  const double p_d = doc().analysis_parameters.p_d;
  auto number = [&](int id) { return page.item<QLineEdit>(id)->text().toDouble(); };
  auto label = [&](int id) { return page.item<QLabel>(id)->text().toStdString(); };
  for (int kind = 1; kind <= 16; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    doc().current_analysis_kind = kind;
    page.OnUpdate();
    const auto engine = engine_evaluation(kind);
    ASSERT_TRUE(engine.count("D_TD"));
    // Three decimals of millimetres.
    EXPECT_NEAR(number(MV_CTRL_DLS_TARGET), engine.at("D_TD") * 1000.0, 1.5e-3);
    EXPECT_NEAR(number(MV_CTRL_DLS_CAPACITY), engine.at("DLS_CAPAC") * 1000.0, 1.5e-3);
    EXPECT_NEAR(number(MV_CTRL_ULS_TARGET), engine.at("D_T") * 1000.0 * p_d, 1.5e-3 * p_d);
    EXPECT_NEAR(number(MV_CTRL_ULS_CAPACITY), engine.at("ULS_CAPAC") * 1000.0, 1.5e-3);
    EXPECT_EQ(label(MV_CTRL_DLS_VERDICT), verdict_of(engine.at("DLS_STATUS")));
    EXPECT_EQ(label(MV_CTRL_ULS_VERDICT), verdict_of(engine.at("ULS_STATUS")));

    // One row per saved step; column 0 follows the control node, which is the node of
    // the load-displacement curve.
    Mv_Results_Analysis& r = results(kind);
    // Why the curve ends where it does: the step the engine took back for want of
    // convergence, as its messages name it; nothing shown when none was.
    EXPECT_EQ(r.unconverged_step, engine_unconverged_step(kind));
    // The notes beside the verification: what ended the curve, a limit state not
    // verified with its reason, alpha_u.
    const Mv_AnalysisVerdict verdict = mv_analysis_verdict(doc(), r);
    EXPECT_EQ(label(MV_CTRL_CURVE_END), mv_verdict_notes(verdict));
    EXPECT_TRUE(page.item<QLabel>(MV_CTRL_CURVE_END)->isVisibleTo(&page));
    EXPECT_NE(label(MV_CTRL_CURVE_END).find("alpha_u = MAX_AG / a_g = "), std::string::npos);
    if (r.unconverged_step > 0) {
      EXPECT_EQ(r.step_numbers.GetSize(), r.unconverged_step - 1 - r.left_out_steps.GetSize());
      EXPECT_NE(label(MV_CTRL_CURVE_END).find("step " + std::to_string(r.unconverged_step) + " found no equilibrium"),
                std::string::npos)
          << label(MV_CTRL_CURVE_END);
    }
    Mv_Grid_AnalysisResult* grid = page.grid();
    ASSERT_EQ(grid->GetNumberRows(), r.step_numbers.GetSize());
    for (long row = 0; row < grid->GetNumberRows(); ++row) {
      const double shown = grid->QuickGetText(0, row).toDouble();
      ASSERT_LT(row, r.ld_displacement.GetSize());
      EXPECT_NEAR(std::fabs(shown), std::fabs(r.ld_displacement[row]) * 1000.0, 1.5e-3) << row;
    }
  }
}

TEST_F(BundledResultPages, SummaryGridListsTheAnalysesWithTheirVerdicts) {
  Mv_Analyses_FormView page(&doc());
  page.resize(1400, 600);
  page.OnInitialUpdate();
  Mv_Grid_AnalysisAnalyses* grid = page.grid();
  ASSERT_EQ(grid->GetNumberRows(), 16);
  ASSERT_EQ(grid->GetNumberCols(), 21);
  const double p_d = doc().analysis_parameters.p_d;
  int not_verified = 0;
  for (long row = 0; row < 16; ++row) {
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(doc().analysis_results, static_cast<int>(row));
    ASSERT_NE(r, nullptr);
    SCOPED_TRACE("kind " + std::to_string(r->kind));
    EXPECT_EQ(grid->QuickGetText(-1, row).toStdString(),
              std::string(mv_localized_string(doc().get_analysis_name_id(r->kind)).GetString()));
    // The row headings are wide enough for the names.
    EXPECT_GE(grid->GetSH_Width(),
              QFontMetrics(grid->verticalHeader()->font()).horizontalAdvance(grid->QuickGetText(-1, row)) + 8);
    const auto engine = engine_evaluation(r->kind);
    const std::string uls = verdict_of(engine.at("ULS_STATUS")), dls = verdict_of(engine.at("DLS_STATUS"));
    const std::string combined =
        uls == "Pass" && dls == "Pass" ? "Pass" : (uls == "Fail" || dls == "Fail" ? "Fail" : "Undecided");
    EXPECT_EQ(grid->QuickGetText(0, row).toStdString(), combined);
    if (combined != "Pass") ++not_verified;
    EXPECT_NEAR(grid->QuickGetText(1, row).toDouble(), engine.at("D_TD") * 1000.0, 1.5e-3);
    EXPECT_NEAR(grid->QuickGetText(3, row).toDouble(), engine.at("D_T") * 1000.0 * p_d, 1.5e-3 * p_d);
    EXPECT_NEAR(grid->QuickGetText(4, row).toDouble(), engine.at("ULS_CAPAC") * 1000.0, 1.5e-3);
    // alpha_u = MAX_AG / a_g by hand from the engine's last evaluation and its input;
    // "at least" where the run stopped with the curve still holding its force.
    const std::string alpha = grid->QuickGetText(Mv_Grid_AnalysisAnalyses_DataSource::ALPHA_COLUMN, row).toStdString();
    const std::string end = grid->QuickGetText(Mv_Grid_AnalysisAnalyses_DataSource::CURVE_END_COLUMN, row).toStdString();
    const bool lower_bound = alpha.rfind("at least ", 0) == 0;
    EXPECT_NEAR(std::strtod(alpha.c_str() + (lower_bound ? 9 : 0), nullptr),
                engine.at("MAX_AG") / engine_accel_ground(r->kind), 5e-4 + 1e-6)
        << alpha;
    EXPECT_EQ(lower_bound, end.find("at least") != std::string::npos) << end;
    if (r->unconverged_step > 0)
      EXPECT_EQ(end.rfind("step " + std::to_string(r->unconverged_step) + " found no equilibrium", 0), 0u) << end;
    else
      EXPECT_FALSE(end.empty());
  }
  // The seventeenth analysis, the static one, is not a row of the summary.
  EXPECT_EQ(mv_list_at<Mv_Analysis_Information>(doc().analyses, 16)->kind, MV_ANALYSIS_STATIC);
  // Above the table the building's verdict: verified only when every analysis is, with
  // the governing analysis.
  const std::string building = page.item<QLabel>(MV_CTRL_BUILDING_VERDICT)->text().toStdString();
  EXPECT_EQ(building.rfind(not_verified == 0 ? "Building: verified" : "Building: not verified", 0), 0u) << building;
  EXPECT_NE(building.find("governing analysis "), std::string::npos) << building;
  // On screen, as the user sees it.
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.OnSize(0, page.width(), page.height());
  const QImage image = screenshot(page, "analyses_summary_page.png");
  EXPECT_FALSE(image.isNull());
  // Scrolled to its last columns: alpha_u and what ended each curve.
  grid->scrollTo(grid->model()->index(0, Mv_Grid_AnalysisAnalyses_DataSource::CURVE_END_COLUMN));
  EXPECT_FALSE(screenshot(page, "analyses_summary_page_alpha_u.png").isNull());
}

TEST_F(BundledResultPages, ResultsPagesOnScreenFollowAClickedStep) {
  // The results item as the frame shows it: the verification page beside the tabs.
  QWidget window;
  window.setWindowTitle("Morvane - results");
  auto* page = new Mv_Results_FormView(&doc());
  auto* tabs = new Mv_Results_TabView(&doc());
  auto* layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page, 1);
  layout->addWidget(tabs, 1);
  window.resize(1500, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  page->OnInitialUpdate();
  tabs->OnInitialUpdate();
  const int kind = 2;
  doc().current_analysis_kind = kind;
  doc().select_result_step(0);
  page->step_changed = [&] { tabs->OnUpdate(); };
  page->OnUpdate();
  tabs->OnUpdate();

  const QImage ld = screenshot(window, "results_ld_diagram.png");
  EXPECT_GT(count_colour(ld, QColor(0, 255, 0)), 200) << "the green load-displacement curve is on screen";
  tabs->setCurrentIndex(1);
  const QImage criteria = screenshot(window, "results_capacity_target.png");
  EXPECT_GT(count_colour(criteria, QColor(255, 255, 0)), 100);
  tabs->setCurrentIndex(2);
  const QImage spectrum = screenshot(window, "results_spectrum.png");
  EXPECT_GT(count_colour(spectrum, QColor(0, 255, 0)), 50) << "the elastic spectrum";

  // The user clicks the row of the fifth step in the verification table.
  Mv_Grid_AnalysisResult* grid = page->grid();
  const QRect cell = grid->visualRect(grid->model()->index(4, 0));
  ASSERT_TRUE(cell.isValid());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(results(kind).current_step, 4);
  tabs->setCurrentIndex(3);
  screenshot(window, "results_forces.png");
  // The forces table shows the clicked step: element forces of step 5.
  Mv_Grid_Results* forces = tabs->table_page(0)->grid();
  const Mv_Results_Element* first = mv_list_at<Mv_Results_Element>(results(kind).element_results, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_GT(first->series[0].GetSize(), 4);
  EXPECT_NEAR(forces->QuickGetText(0, 0).toDouble(), first->series[0][4], 1e-3);
  screenshot(window, "results_verification.png");
  EXPECT_EQ(page->item<QLabel>(MV_CTRL_RESULTS_TITLE)->text().toStdString(), "(2) X+, exc. pos, tri");
}

TEST_F(BundledResultPages, AnalysesPageAndCalculationTabsOnScreen) {
  QWidget window;
  window.setWindowTitle("Morvane - analyses");
  auto* summary = new Mv_Analyses_FormView(&doc());
  auto* layout = new QHBoxLayout(&window);
  layout->addWidget(summary);
  window.resize(1500, 650);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  summary->OnInitialUpdate();
  summary->OnSize(0, summary->width(), summary->height());
  const QImage image = screenshot(window, "analyses_summary.png");
  EXPECT_FALSE(image.isNull());
  EXPECT_EQ(summary->grid()->QuickGetText(-1, 0).toStdString().substr(0, 2), "X+");

  // The calculation tabs after the run: the last model's monitors feed the live charts.
  QWidget calc_window;
  auto* calc = new Mv_CalculateText_TabView(&doc(), [](int) -> CZeltoWinDoc* { return nullptr; });
  auto* calc_layout = new QHBoxLayout(&calc_window);
  calc_layout->addWidget(calc);
  calc_window.resize(900, 600);
  calc_window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&calc_window));
  calc->OnInitialUpdate();
  calc->OnInitialUpdate();
  EXPECT_EQ(calc->count(), 8);
  EXPECT_EQ(calc->convergence_chart().series.size(), 4u) << "a second initial update adds nothing";
  calc->setCurrentIndex(Mv_CalculateText_TabView::CRITERIA_TAB);
  screenshot(calc_window, "calculation_criteria.png");
}

// The results as the main window shows them: the tree's analysis items, the Analyses
// summary and the print statement, each beside the building.
TEST_F(BundledResultPages, TheMainWindowShowsTheResultPagesOfTheTree) {
  CMainFrame* frame = mv_results_test::open_main_frame();
  ASSERT_NE(frame, nullptr);
  frame->resize(1400, 900);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  QWidget* building = frame->get_page_view(40002);
  auto* tabs = dynamic_cast<Mv_Results_TabView*>(frame->get_page_view(40004));
  ASSERT_NE(building, nullptr);
  ASSERT_NE(tabs, nullptr);
  // Every analysis has its item under "Analyses".
  QTreeWidgetItem* analyses = frame->tree()->find_item("Analyses");
  ASSERT_NE(analyses, nullptr);
  ASSERT_EQ(analyses->childCount(), 17);

  // A click on a pushover's item: its verification page below, its charts beside the
  // building, on the mesh.
  frame->tree()->setCurrentItem(analyses->child(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(frame->current_page(), 30023);
  auto* page = dynamic_cast<Mv_Results_FormView*>(frame->get_page_view(30023));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->item<QLabel>(MV_CTRL_RESULTS_TITLE)->text().toStdString(), "(2) X+, exc. pos, tri");
  EXPECT_NEAR(page->item<QLineEdit>(MV_CTRL_ULS_CAPACITY)->text().toDouble(),
              results(2).uls_capacity[results(2).last_capacity_index] * 1000.0, 1.5e-3);
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_TRUE(building->isVisible());
  EXPECT_TRUE(tabs->isTabVisible(1) && tabs->isTabVisible(2));
  EXPECT_EQ(frame->get_building_view()->show_mesh, 1);
  EXPECT_GT(tabs->width(), 200);
  const QImage window = screenshot(*frame, "main_window_results.png");
  EXPECT_GT(count_colour(window, QColor(0, 255, 0)), 200) << "the load-displacement curve is on screen";
  // The static analysis has no capacity and spectrum charts.
  frame->tree()->setCurrentItem(analyses->child(16));
  QCoreApplication::processEvents();
  EXPECT_EQ(page->item<QLabel>(MV_CTRL_RESULTS_TITLE)->text().toStdString(), "(17) Static");
  EXPECT_FALSE(tabs->isTabVisible(1));
  EXPECT_FALSE(tabs->isTabVisible(2));

  // The Analyses summary of the sixteen pushovers, with the building over the whole
  // upper area again.
  ASSERT_EQ(frame->tree()->activate_page(30022), 30022);
  auto* summary = dynamic_cast<Mv_Analyses_FormView*>(frame->get_page_view(30022));
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->isVisible());
  EXPECT_EQ(summary->grid()->GetNumberRows(), 16);
  EXPECT_LT(tabs->width(), 10) << "the results column is collapsed";
  EXPECT_GT(building->width(), 1000);
  screenshot(*frame, "main_window_analyses.png");

  // The print statement: the protocol view with the building beside it; a model page
  // takes the building back and shows the model.
  ASSERT_EQ(frame->tree()->activate_page(30024), 30024);
  QWidget* protocol = frame->get_page_view(40006);
  ASSERT_NE(protocol, nullptr);
  EXPECT_TRUE(protocol->isVisible());
  EXPECT_TRUE(building->isVisible());
  EXPECT_NE(protocol->parentWidget(), building->parentWidget());
  ASSERT_EQ(frame->tree()->activate_page(30011), 30011);
  EXPECT_FALSE(protocol->isVisible());
  EXPECT_TRUE(building->isVisible());
  EXPECT_EQ(protocol->parentWidget(), building->parentWidget());
  EXPECT_EQ(frame->get_building_view()->show_mesh, 0);
  EXPECT_EQ(frame->get_building_view()->show_topology, 1);
}

}  // namespace
