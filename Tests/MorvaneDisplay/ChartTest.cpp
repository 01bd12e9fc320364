// The chart: tick steps, the axis ranges found from the data, where the points, lines and
// reference lines land in the drawn image, the legend and print layouts, the clipboard
// text, and the view's bitmap and context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QMimeData>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <vector>

#include "Charts/MvGraphView.h"
#include "DocumentTestSupport.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

Mv_GraphArray array_of(std::initializer_list<double> values) {
  Mv_GraphArray a;
  for (double v : values) a.Add(v);
  return a;
}

// A chart of one series over two arrays that the test keeps alive.
struct OneSeries {
  Mv_GraphArray x, y;
  CGraph chart;
  OneSeries(std::initializer_list<double> xs, std::initializer_list<double> ys) : x(array_of(xs)), y(array_of(ys)) {
    chart.add_series("a", "---", "---", 1, 1)->bind_arrays(&x, &y);
  }
};

// Where the drawing puts a point of the chart (the plot fields of its last drawing).
QPoint pixel_of(const CGraph& c, double x, double y) {
  return QPoint(static_cast<int>(c.plot_left + (x - c.x_min) * c.plot_width / (c.x_max - c.x_min)),
                static_cast<int>(c.plot_bottom - (y - c.y_min) * c.plot_height / (c.y_max - c.y_min)));
}

bool has_colour_near(const QImage& image, QPoint p, QColor colour, int reach = 1) {
  for (int dx = -reach; dx <= reach; ++dx)
    for (int dy = -reach; dy <= reach; ++dy) {
      const QPoint q = p + QPoint(dx, dy);
      if (image.rect().contains(q) && image.pixelColor(q) == colour) return true;
    }
  return false;
}

TEST(ChartTicks, StepClosestAmongOneTwoFiveAndTen) {
  struct Case {
    double raw, step;
  } const cases[] = {
      {0.25, 0.2},  // 0 to 1 over 400 units: ticks every 0.2
      {3.5, 2.0},   // 1.5 from 2 and from 5: the smaller wins
      {150, 100},   // halfway between 100 and 200
      {7, 5},       {8, 10}, {1, 1}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(nice_step(c.raw), c.step) << c.raw;
}

TEST(ChartRange, LimitsFollowTheDataUnlessFixed) {
  struct Case {
    const char* name;
    std::vector<double> x, y;
    int fix_x = 0;  // fix x at 2..4
    int keep_last = 0;
    double x_min, x_max, y_min, y_max;
  };
  const std::vector<Case> cases = {
      // The y axis starts at 0 by default, also under negative data.
      {"negative y", {1, 2, 3}, {-5, -2, -3}, 0, 0, 1, 3, 0, -2},
      {"positive y", {0, 1}, {3, 7}, 0, 0, 0, 1, 0, 7},
      {"NaN skipped", {0, kNaN, 4}, {1, 100, 2}, 0, 0, 0, 4, 0, 2},
      // Only points inside the fixed x range count for y.
      {"fixed x", {0, 2, 3, 4, 6}, {50, 1, 3, 2, 80}, 1, 0, 2, 4, 0, 3},
      // The last window of width 10 of data from 0 to 25.
      {"last window", {0, 5, 10, 15, 20, 25}, {90, 80, 70, 4, 6, 5}, 0, 1, 15, 25, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mv_GraphArray x, y;
    for (double v : c.x) x.Add(v);
    for (double v : c.y) y.Add(v);
    CGraph chart;
    chart.add_series("s", "", "", 1, 1)->bind_arrays(&x, &y);
    if (c.fix_x) {
      chart.x_min_fixed = chart.x_max_fixed = 1;
      chart.x_min = 2;
      chart.x_max = 4;
    }
    if (c.keep_last) {
      chart.keep_last_window = 1;
      chart.window_width = 10;
    }
    chart.compute_range();
    EXPECT_DOUBLE_EQ(chart.x_min, c.x_min);
    EXPECT_DOUBLE_EQ(chart.x_max, c.x_max);
    EXPECT_DOUBLE_EQ(chart.y_min, c.y_min);
    EXPECT_DOUBLE_EQ(chart.y_max, c.y_max);
  }
}

TEST(ChartSeries, PointsAreTheShorterArrayWithFactorsAndOrder) {
  Mv_GraphArray x = array_of({1, 2, 3, 4, 5}), y = array_of({10, 30, 20, 50, 40, 60, 70});
  CGraphSerie s;
  s.bind_arrays(&x, &y, 1000.0, -1.0);
  ASSERT_EQ(s.update_data(2), 5);
  double v = 0.0;
  ASSERT_TRUE(s.get_x(5, v));
  EXPECT_DOUBLE_EQ(v, 5000.0);
  ASSERT_TRUE(s.get_y(2, v));
  EXPECT_DOUBLE_EQ(v, -30.0);
  // Drawn by decreasing y: the largest y (after the factor) first.
  s.y_factor = 1.0;
  s.sort_mode = 2;
  ASSERT_EQ(s.update_data(2), 5);
  EXPECT_EQ(s.order, (std::vector<int32_t>{4, 5, 2, 3, 1}));
  s.get_x(1, v);
  EXPECT_DOUBLE_EQ(v, 4000.0);
  // Without arrays and without monitor data the series has no points.
  CGraphSerie empty;
  empty.x_name = "LD_DIAGRAM_VALUE_X";
  empty.y_name = "LD_DIAGRAM_VALUE_Y";
  empty.x_component = empty.y_component = 1;
  EXPECT_EQ(empty.update_data(2), 0);
}

TEST(ChartSeries, MonitorDataGrowWithTheRecordsElseTheArraysAreDrawn) {
  mv_test::TestDocument doc;
  doc.has_monitor = true;
  auto record = [&](int k) {
    doc.monitor.store_data_header_info("PUSHOVER_ANALYSIS", 2, static_cast<double>(k), 0);
    for (int c = 1; c <= 14; ++c) doc.monitor.store_data_value(c == 12 ? 0.25 * k : 0.0, "", "");
  };
  for (int k = 1; k <= 3; ++k) record(k);
  Mv_GraphArray fallback_x = array_of({7, 8}), fallback_y = array_of({1, 2});
  CGraph chart;
  chart.monitor_set = 2;
  CGraphSerie* live = chart.add_series("uls", "Time", "PUSHOVER_ANALYSIS", 1, 12);
  live->x_array = &fallback_x;
  live->y_array = &fallback_y;
  ASSERT_EQ(live->update_data(2), 3);
  double y = 0.0;
  ASSERT_TRUE(live->get_y(3, y));
  EXPECT_DOUBLE_EQ(y, 0.75);
  // The next record shows at the next drawing.
  record(4);
  chart.compute_range();
  EXPECT_DOUBLE_EQ(chart.y_max, 1.0);
  EXPECT_EQ(live->update_data(2), 4);
  // The other monitor, an unknown name or a component out of range: the arrays.
  EXPECT_EQ(live->update_data(1), 2);
  live->y_name = "NO_SUCH_ITEM";
  EXPECT_EQ(live->update_data(2), 2);
  live->y_name = "PUSHOVER_ANALYSIS";
  live->y_component = 15;
  EXPECT_EQ(live->update_data(2), 2);
  live->get_x(1, y);
  EXPECT_DOUBLE_EQ(y, 7.0);
}

TEST(ChartDrawing, PointsLinesAndMarkersLandWhereTheScalesPutThem) {
  OneSeries c({0, 1, 2, 3}, {0, 2, kNaN, 4});
  const QImage image = render_chart_image(c.chart, 600, 400);
  ASSERT_EQ(image.size(), QSize(600, 400));
  const QColor green(0, 255, 0);
  EXPECT_DOUBLE_EQ(c.chart.x_max, 3.0);
  EXPECT_DOUBLE_EQ(c.chart.y_max, 4.0);
  // The markers of the drawn points are filled with the series colour.
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {1, 2}, {3, 4}})
    EXPECT_EQ(image.pixelColor(pixel_of(c.chart, x, y)), green) << x << "," << y;
  // The NaN point is skipped: its neighbours are joined by one straight line.
  const QPoint a = pixel_of(c.chart, 1, 2), b = pixel_of(c.chart, 3, 4);
  EXPECT_TRUE(has_colour_near(image, (a + b) / 2, green));
  // The axes run along the bottom and the left of the plot.
  EXPECT_EQ(image.pixelColor(c.chart.plot_left + c.chart.plot_width / 2, c.chart.plot_bottom), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(c.chart.plot_left, c.chart.plot_bottom - c.chart.plot_height / 2), QColor(Qt::black));
  // The plot fills the image less the margins, the title and the labels.
  EXPECT_GT(c.chart.plot_width, 400);
  EXPECT_GT(c.chart.plot_height, 250);
  EXPECT_LT(c.chart.plot_left + c.chart.plot_width, 600);
}

// An infinite value is no point of the chart: it widens no axis and is skipped like a NaN,
// its neighbours joined by one line; a finite value far off a fixed axis still draws.
TEST(ChartDrawing, InfiniteValuesAreSkippedAndFarValuesStayDrawable) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::initializer_list<double> xs, ys;
  };
  const Case cases[] = {
      {"infinite x", {0, 1, inf, 3}, {0, 2, 3, 4}},
      {"minus infinite y", {0, 1, 2, 3}, {0, 2, -inf, 4}},
      {"both infinite", {0, 1, -inf, 3}, {0, 2, inf, 4}},
  };
  const QColor green(0, 255, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneSeries chart(c.xs, c.ys);
    const QImage image = render_chart_image(chart.chart, 600, 400);
    EXPECT_DOUBLE_EQ(chart.chart.x_max, 3.0);
    EXPECT_DOUBLE_EQ(chart.chart.y_max, 4.0);
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {1, 2}, {3, 4}})
      EXPECT_EQ(image.pixelColor(pixel_of(chart.chart, x, y)), green) << x << "," << y;
    const QPoint a = pixel_of(chart.chart, 1, 2), b = pixel_of(chart.chart, 3, 4);
    EXPECT_TRUE(has_colour_near(image, (a + b) / 2, green));
  }
  // A point a hundred orders of magnitude above a fixed end: the others are where they were.
  OneSeries far({0, 1, 2, 3}, {0, 2, 1e300, 4});
  far.chart.y_max_fixed = 1;
  far.chart.y_max = 4.0;
  const QImage image = render_chart_image(far.chart, 600, 400);
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {1, 2}, {3, 4}})
    EXPECT_EQ(image.pixelColor(pixel_of(far.chart, x, y)), green) << x << "," << y;
}

// The drawn axes end at tidy tick values: the free ends move out to the next tick of
// the axis' step, and an end that overshoots a tick by a twentieth of a step or less
// (noise such as -0.003 on an axis of 1.5) is taken back to it; a fixed end stays.
TEST(ChartDrawing, AxisEndsAreTidyTickValues) {
  auto tidy = [](double v, double step) { return std::fabs(v / step - std::round(v / step)) < 1e-9; };
  {
    OneSeries c({-0.00296326, 0.5, 1.52055}, {0.0, 180.0, 282.4});
    render_chart_image(c.chart, 600, 400);
    EXPECT_EQ(c.chart.x_min, 0.0);  // not "-0.00296326", not "-0"
    EXPECT_FALSE(std::signbit(c.chart.x_min));
    EXPECT_GE(c.chart.x_max, 1.5);  // at most a twentieth of a step short of 1.52055
    EXPECT_LE(c.chart.x_max, 2.0);
    EXPECT_TRUE(tidy(c.chart.x_max, 0.1)) << c.chart.x_max;
    EXPECT_EQ(c.chart.y_min, 0.0);  // fixed at 0 by default
    EXPECT_GE(c.chart.y_max, 282.4);
    EXPECT_LT(c.chart.y_max, 350.0);
    EXPECT_TRUE(tidy(c.chart.y_max, 10.0)) << c.chart.y_max;
  }
  {
    // A real negative value keeps its room: the end goes to the tick below it.
    OneSeries c({-0.05, 0.5, 1.52}, {0.0, 180.0, 282.4});
    render_chart_image(c.chart, 600, 400);
    EXPECT_LT(c.chart.x_min, -0.05);
    EXPECT_GE(c.chart.x_min, -0.5);
    EXPECT_TRUE(tidy(c.chart.x_min, 0.1)) << c.chart.x_min;
  }
  {
    OneSeries c({0.0, 1.52055}, {0.0, 3.0});
    c.chart.x_max_fixed = 1;
    c.chart.x_max = 1.52055;
    render_chart_image(c.chart, 600, 400);
    EXPECT_EQ(c.chart.x_max, 1.52055);
  }
}

TEST(ChartDrawing, FlatYRangeDrawsEveryPointAtMidHeight) {
  OneSeries c({0, 1, 2}, {0, 0, 0});
  const QImage image = render_chart_image(c.chart, 500, 300);
  EXPECT_DOUBLE_EQ(c.chart.y_min, 0.0);
  EXPECT_DOUBLE_EQ(c.chart.y_max, 0.0);
  const int mid = c.chart.plot_bottom - c.chart.plot_height / 2;
  const int px = static_cast<int>(c.chart.plot_left + 1.0 * c.chart.plot_width / 2.0);
  EXPECT_EQ(image.pixelColor(px, mid), QColor(0, 255, 0));
}

TEST(ChartDrawing, ReferenceLinesTakeTheColoursAfterTheSeries) {
  // Three criteria series and the pass line at 1: the line takes colour 3 (yellow).
  Mv_GraphArray steps = array_of({1, 2, 3}), a = array_of({0.2, 0.6, 1.4}), b = array_of({0.1, 0.3, 0.5}),
                d = array_of({0.3, 0.4, 0.9});
  CGraph chart;
  for (const Mv_GraphArray* y : {&a, &b, &d}) chart.add_series("c", "---", "---", 1, 1)->bind_arrays(&steps, y);
  chart.h_lines = {1.0, 7.0};  // 7 lies above the data and is not drawn
  chart.v_lines = {2.5};
  const QImage image = render_chart_image(chart, 600, 400);
  const QPoint on_h = pixel_of(chart, 1.2, 1.0);
  EXPECT_EQ(image.pixelColor(on_h), QColor(255, 153, 51)) << "one vertical line before it: colour 4";
  const QPoint on_v = pixel_of(chart, 2.5, 0.7);
  EXPECT_EQ(image.pixelColor(on_v), QColor(255, 255, 0)) << "the vertical line follows the series: colour 3";
  int yellowish = 0;
  for (int y = chart.plot_bottom - chart.plot_height; y <= chart.plot_bottom; ++y)
    if (image.pixelColor(pixel_of(chart, 1.2, 7.0).x(), y) == QColor(255, 153, 51)) ++yellowish;
  EXPECT_EQ(yellowish, 1) << "only the line at 1 is drawn across the plot";
}

TEST(ChartLayout, LegendAtTheTopStartsBelowTheTitle) {
  for (const char* title : {"", "Title"}) {
    OneSeries c({0, 1}, {0, 1});
    c.chart.legend_shown = 1;
    c.chart.legend_position = 0;
    c.chart.title = title;
    render_chart_image(c.chart, 600, 400);
    EXPECT_EQ(c.chart.legend_rect.top(), *title ? 40 : 5) << title;
    EXPECT_GT(c.chart.legend_rect.width(), 0);
  }
}

// The legend's place by position and the room it takes from the plot, against the same
// chart without a legend at a position that takes nothing: at the top and bottom its
// height and one or two margins (5), at the sides its width, with three or two margins
// off the height; at the bottom the plot moves up by the legend's height, on the left it
// moves right by its width.
TEST(ChartLayout, LegendPlaceAndItsRoomByPosition) {
  OneSeries plain({0, 1}, {0, 1});
  plain.chart.title = "Title";
  plain.chart.legend_position = 4;
  render_chart_image(plain.chart, 600, 400);
  struct Case {
    int position;
    int left, top;  // -1: not fixed by the position
    int lost_height_margins;
    bool takes_width, takes_height;
  } const cases[] = {{0, -1, 40, 5, false, true}, {1, -1, -1, 10, false, true}, {2, 20, 40, 15, true, false},
                     {3, -1, 40, 10, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.position);
    OneSeries c({0, 1}, {0, 1});
    c.chart.title = "Title";
    c.chart.legend_shown = 1;
    c.chart.legend_position = k.position;
    render_chart_image(c.chart, 600, 400);
    const QRect& r = c.chart.legend_rect;
    ASSERT_GT(r.width(), 0);
    ASSERT_GT(r.height(), 0);
    if (k.left >= 0) EXPECT_EQ(r.left(), k.left);
    if (k.top >= 0) EXPECT_EQ(r.top(), k.top);
    if (k.position <= 1) EXPECT_EQ(r.left(), 300 - r.width() / 2);
    if (k.position == 1) EXPECT_EQ(r.top() + r.height(), 400 - 14);
    if (k.position == 3) EXPECT_EQ(r.left() + r.width(), 600 - 20);
    const int lw = k.takes_width ? r.width() : 0, lh = k.takes_height ? r.height() : 0;
    EXPECT_EQ(plain.chart.plot_height - c.chart.plot_height, lh + k.lost_height_margins);
    EXPECT_EQ(plain.chart.plot_width - c.chart.plot_width, lw);
    EXPECT_EQ(c.chart.plot_left - plain.chart.plot_left, k.position == 2 ? r.width() : 0);
    EXPECT_EQ(plain.chart.plot_bottom - c.chart.plot_bottom, k.position == 1 ? r.height() : 0);
  }
}

TEST(ChartLayout, PrintingScalesTheFontsAndTheViewRestoresThem) {
  OneSeries c({0, 1}, {0, 1});
  QImage page(4800, 3600, QImage::Format_RGB32);
  {
    QPainter painter(&page);
    const QRect rect(0, 0, 4800, 3600);
    c.chart.draw(painter, rect.size(), &rect, 1.0);
  }
  // g = 600, factor 0.3 x min(3000/1024, 4200/1200) = 0.87890625.
  EXPECT_EQ(c.chart.title_font_height, 25);
  EXPECT_EQ(c.chart.axis_title_font_height, 12);
  EXPECT_EQ(c.chart.chart_rect, QRect(0, 0, 1200, 1024));

  OneSeries d({0, 1}, {0, 1});
  CGraphView view(&d.chart, nullptr);
  {
    QPainter painter(&page);
    view.print_page(painter, QRect(0, 0, 4800, 3600));
  }
  EXPECT_EQ(d.chart.title_font_height, 28);
  EXPECT_EQ(d.chart.axis_title_font_height, 14);
  EXPECT_EQ(d.chart.x_label_font_height, 12);
}

TEST(ChartClipboard, TitlesThenLabelsAndPoints) {
  Mv_GraphArray steps = array_of({1, 2}), ratio = array_of({0.5, 0.75});
  CGraph chart;
  chart.x_title = "Steps";
  chart.y_title = "Normalized ratio";
  chart.add_series("d_cap_dls/d_t_dls", "---", "---", 1, 1)->bind_arrays(&steps, &ratio);
  EXPECT_EQ(chart_clipboard_text(chart).toStdString(),
            "Steps;Normalized ratio\nd_cap_dls/d_t_dls:\n1.000000;0.500000\n2.000000;0.750000");

  Mv_GraphArray x = array_of({1, 2, 3}), y = array_of({4, kNaN, 6});
  CGraph two;
  two.add_series("a", "", "", 1, 1)->bind_arrays(&x, &y);
  two.add_series("b", "", "", 1, 1)->bind_arrays(&x, &y, 2.0, 1.0);
  const QStringList lines = chart_clipboard_text(two).split('\n');
  // The title line, and per series its label line and three point lines.
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], ";");
  EXPECT_EQ(lines[3], "2.000000;nan") << "points are not filtered";
  EXPECT_EQ(lines[5], "b:");
  EXPECT_EQ(lines[7], "4.000000;nan");
  EXPECT_EQ(lines[8], "6.000000;6.000000");
}

TEST(ChartView, RendersAtTheAskedSizeAndKeepsItsOwn) {
  OneSeries c({0, 10}, {0, 5});
  CGraphView view(&c.chart, nullptr);
  view.resize(300, 200);
  const QImage small = view.render_bitmap(300, 200);
  const int small_width = c.chart.plot_width;
  const QImage image = view.render_bitmap(600, 400);
  EXPECT_EQ(image.size(), QSize(600, 400));
  EXPECT_EQ(c.chart.chart_rect.size(), QSize(600, 400));
  EXPECT_GT(c.chart.plot_width, small_width + 250) << "laid out for 600 x 400";
  EXPECT_EQ(view.size(), QSize(300, 200));
  EXPECT_EQ(small.size(), QSize(300, 200));
}

TEST(ChartView, CopyPutsTheBitmapAndTheTextOnTheClipboard) {
  OneSeries c({1, 2}, {3, 4});
  c.chart.x_title = "x";
  c.chart.y_title = "y";
  CGraphView view(&c.chart, nullptr);
  view.resize(320, 240);
  view.copy_to_clipboard();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QString expected = "x;y\na:\n1.000000;3.000000\n2.000000;4.000000";
  EXPECT_EQ(data->text(), expected);
  const QByteArray csv = data->data("Csv");
  ASSERT_EQ(csv.size(), static_cast<qsizetype>((expected.size() + 1) * 2)) << "wide characters, zero-terminated";
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(csv.constData()), expected.size()), expected);
  EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(320, 240));
}

TEST(ChartView, ContextMenuOffersCopyOnlyWithASelectedAnalysis) {
  mv_test::TestDorsellDoc doc;
  OneSeries c({0, 1}, {0, 1});
  CGraphView view(&c.chart, &doc);
  doc.current_analysis_kind = -1;
  EXPECT_TRUE(view.context_menu_entries().isEmpty());
  doc.current_analysis_kind = 2;
  EXPECT_EQ(view.context_menu_entries(), QStringList{"Copy to clipboard"});
}

TEST(ChartDrawing, DisabledOrEmptyChartDrawsNothing) {
  CGraph empty;
  const QImage image = render_chart_image(empty, 200, 100);
  EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::white));
  EXPECT_EQ(empty.plot_width, 0);
  OneSeries c({0, 1}, {0, 1});
  c.chart.enabled = 0;
  render_chart_image(c.chart, 200, 100);
  EXPECT_EQ(c.chart.plot_width, 0);
}

}  // namespace
