// The charts as the protocol prints them, for one pushover of known results: titles drawn
// whole inside the picture, axes named with their units, legends in words, the ULS
// target drawn over the DLS target, the line of 1 in a colour that prints, and the
// spectrum chart ending near the equivalent system. The pictures go to the build folder.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "Print/MvProtocolPictures.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvResults.h"

namespace {

using mv_test::TestDorsellDoc;

// A pushover in -X whose capacity curve reaches 300 kN at 21.3 mm, with the record's
// chart lines: the spectrum far out to 200 mm, the equivalent system's curve to 10 mm,
// its period line, the idealised curve and the target marks at 12.7 and 13.0 mm.
struct Pushover {
  TestDorsellDoc doc;
  Mv_Results_Analysis* results = nullptr;

  Pushover() {
    doc.analysis_parameters.p_d = 1.5;
    Mv_Analysis_Information* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
    a->kind = MV_ANALYSIS_XNEG_EXCPOS_UNI;
    a->direction = -1;
    results = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    results->kind = a->kind;
    for (int s = 0; s < 4; ++s) {
      results->step_numbers.Add(s + 1);
      results->step_indices.Add(s + 1);
      results->ld_force.Add(100.0 * s);  // a push in -X: the base force is positive
      results->ld_displacement.Add(-0.0071 * s);
      results->uls_criterion.Add(2.0 - 0.3 * s);
      results->dls_criterion.Add(2.5 - 0.4 * s);
      results->rshift_criterion.Add(0.2 * s);
    }
    const std::vector<std::pair<int, std::vector<double>>> lines = {
        {0, {0.0, 0.05, 0.2}},      {1, {6.0, 6.0, 1.5}},      // spectrum
        {2, {0.0, 0.002, 0.01}},    {3, {0.0, 2.5, 2.5}},      // equivalent system
        {4, {0.0, 0.005}},          {5, {0.0, 6.0}},           // period line
        {6, {0.0, 0.0024, 0.012}},  {7, {0.0, 300.0, 300.0}},  // idealised curve
        {8, {0.0024, 0.0024}},      {9, {0.0, 300.0}},         // d_y
        {12, {0.013, 0.013}},       {13, {0.0, 300.0}},        // ULS target
        {14, {0.0127, 0.0127}},     {15, {0.0, 300.0}}};       // DLS target
    for (const auto& [line, values] : lines)
      for (double v : values) results->chart_series[line].Add(v);
  }
};

// The columns that hold a pixel other than white in the rows [top, bottom).
std::pair<int, int> drawn_columns(const QImage& image, int top, int bottom) {
  int first = image.width(), last = -1;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

bool dark(uint32_t colour) {
  const QColor c(static_cast<QRgb>(colour));
  return c.red() + c.green() + c.blue() < 400;
}

TEST(ProtocolCharts, TitlesAxesAndLegendsInWords) {
  Pushover p;
  Mv_ProtocolCharts maker;
  std::vector<CGraph> charts = maker.printed_charts(p.doc, *p.results);
  ASSERT_EQ(charts.size(), 3u);
  const struct {
    const char* file;
    const char* title;
    const char* x_title;
    const char* y_title;
    std::vector<const char*> legends;
  } expected[] = {
      {"protocol_chart_ld", "Capacity curve of the building with its targets", "Displacement of the control node [mm]",
       "Base force [kN]",
       {"Capacity curve", "Idealised curve (equal energy)", "Yield displacement d_y", "ULS target x P_d = 1.50",
        "DLS target d_t,DLS", "ULS target d_t"}},
      {"protocol_chart_criteria", "Criteria of the pushover: passed while 1 or more", "Step [-]",
       "Capacity over demand [-]",
       {"ULS: capacity / (P_d x target)", "DLS: capacity / target", "Largest storey drift / drift limit"}},
      {"protocol_chart_spectrum", "Response spectrum and the equivalent single-degree-of-freedom system",
       "Spectral displacement [mm]", "Spectral acceleration [m/s2]",
       {"Elastic response spectrum S_e", "Capacity curve F*/m* of the equivalent system",
        "Period T* of the equivalent system", "DLS target", "ULS target"}},
  };
  std::filesystem::create_directories(MV_SCREENSHOT_DIR);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.file);
    CGraph& chart = charts[i];
    EXPECT_EQ(chart.title.toStdString(), e.title);
    EXPECT_EQ(chart.x_title.toStdString(), e.x_title);
    EXPECT_EQ(chart.y_title.toStdString(), e.y_title);
    ASSERT_EQ(chart.series.size(), e.legends.size());
    for (std::size_t s = 0; s < e.legends.size(); ++s) EXPECT_EQ(chart.series[s]->label.toStdString(), e.legends[s]);
    const QImage image = render_chart_image(chart, Mv_ProtocolCharts::kChartWidth, Mv_ProtocolCharts::kChartHeight);
    image.save(QString::fromStdString(std::string(MV_SCREENSHOT_DIR) + "/" + e.file + ".png"));
    // The title's band above the plot: drawn, and inside the picture with room on both
    // sides (a title cut at the border would touch it).
    const auto [first, last] = drawn_columns(image, 0, chart.plot_bottom - chart.plot_height - 2);
    EXPECT_GT(first, 4) << "the title starts inside the picture";
    EXPECT_LT(last, image.width() - 5) << "the title ends inside the picture";
    EXPECT_LT(first, last);
  }
  // The ULS target (series 5) comes after the DLS target (4), so it is drawn over it;
  // both in colours of their own that print.
  const CGraph& ld = charts[0];
  EXPECT_NE(ld.colour(4), ld.colour(5));
  EXPECT_TRUE(dark(ld.colour(5)));
  // The line of 1 of the criteria, drawn in the colour after the three curves.
  ASSERT_EQ(charts[1].h_lines, std::vector<double>{1.0});
  EXPECT_TRUE(dark(charts[1].colour(3))) << "not a pale yellow";
  // The spectrum chart ends half beyond the equivalent system's largest displacement
  // (13.0 mm of the ULS target over Gamma = 1.2), not at the spectrum's 200 mm.
  const CGraph& spectrum = charts[2];
  EXPECT_EQ(spectrum.x_max_fixed, 1);
  EXPECT_LT(spectrum.x_max, 40.0);
  EXPECT_GT(spectrum.x_max, 10.0);
  // The spectrum's line beyond the window is not drawn over the legend or the border.
  const QImage image = render_chart_image(charts[2], Mv_ProtocolCharts::kChartWidth, Mv_ProtocolCharts::kChartHeight);
  const int right = charts[2].plot_left + charts[2].plot_width;
  int outside = 0;
  for (int x = right + 6; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) outside += image.pixel(x, y) == qRgb(0, 255, 0) ? 1 : 0;
  EXPECT_EQ(outside, 0);
}

}  // namespace
