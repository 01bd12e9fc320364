// The program's x-y charts: a chart (CGraph) holds titles, axis ranges with their fixing
// flags, fonts, colours, the legend settings, reference lines and its series; a series
// (CGraphSerie) reads named data of the engine's output monitors at every drawing, or
// two arrays a page hands to it. The drawing goes through a QPainter, so that the same
// code paints the screen, a printer page and the bitmaps of the protocol and clipboard.
#pragma once

#include <QFont>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKUtils/ZKObject.h"

class QPainter;

typedef AB_UM<double, double> Mv_GraphArray;

inline constexpr int MV_GRAPH_COLOURS = 20;

// A colour as the platform stores it (red in the low byte).
constexpr uint32_t mv_graph_rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

class CGraphSerie : public ZKObject {
  ZK_DECLARE_OBJECT(CGraphSerie, ZKObject)

 public:
  CGraphSerie() = default;
  CGraphSerie(const CGraphSerie& src) = default;
  ~CGraphSerie() override = default;
  CGraphSerie& operator=(const CGraphSerie& src) = default;

  // The points found by the last preparation (not owned).
  const Mv_GraphArray* x_values = nullptr;
  const Mv_GraphArray* y_values = nullptr;
  // Snapshot mode: the component tables of the two monitor items (not owned).
  ZKOutputMonitor::Series* x_snapshot = nullptr;
  ZKOutputMonitor::Series* y_snapshot = nullptr;
  // Coordinates a page supplies, used when the monitor gives nothing (not owned).
  const Mv_GraphArray* x_array = nullptr;
  const Mv_GraphArray* y_array = nullptr;
  std::optional<int32_t> extra_value;
  QString label;
  double x_factor = 1.0, y_factor = 1.0;
  std::string x_name, y_name;
  int32_t x_component = -1, y_component = -1;
  int32_t x_data_id = -1, y_data_id = -1;
  int32_t x_time_id = 0, y_time_id = 0;
  int32_t snapshot_mode = 0;
  double x_time = 0.0, y_time = 0.0;
  int32_t sort_mode = 0;  // 0 as stored, 1 by decreasing x, 2 by decreasing y
  std::vector<int32_t> order;  // 1-based data indices in drawing order

  // Prepares the points from the monitor of that set (or the arrays); the point count.
  int update_data(int monitor_set);
  // Point k (1 .. count) with the factors applied; false for a missing snapshot value.
  bool get_x(int k, double& x) const { return coordinate(true, k, x); }
  bool get_y(int k, double& y) const { return coordinate(false, k, y); }
  void extend_range(int monitor_set, double& x_min, double& x_max, double& y_min, double& y_max);
  // The y limits take only the points whose x lies between a and b.
  void extend_range_in_window(int monitor_set, double a, double b, double& x_min, double& x_max, double& y_min,
                              double& y_max);
  // Lets go of the points and arrays and takes the factors 1; the monitor names stay.
  void clear_data();
  // Drops every monitor binding and draws the two arrays with these factors.
  void bind_arrays(const Mv_GraphArray* x, const Mv_GraphArray* y, double x_factor = 1.0, double y_factor = 1.0);
  // Label, factors, names, components, snapshot settings, sort mode and, from schema 2
  // on, the carried value; reading drops the data references and ids.
  void Serialize(CArchive& ar) override;

 private:
  int count = 0;
  int data_index(int k) const;
  bool coordinate(bool x_axis, int k, double& v) const;
  void extend(int monitor_set, bool window, double a, double b, double& x_min, double& x_max, double& y_min,
              double& y_max);
};

// The chart's own series: a copy of the chart copies them.
class CGraphSeriesList : public std::vector<std::unique_ptr<CGraphSerie>> {
 public:
  CGraphSeriesList() = default;
  CGraphSeriesList(const CGraphSeriesList& src) : std::vector<std::unique_ptr<CGraphSerie>>() { *this = src; }
  CGraphSeriesList& operator=(const CGraphSeriesList& src) {
    if (this == &src) return *this;
    clear();
    for (const auto& s : src) push_back(std::make_unique<CGraphSerie>(*s));
    return *this;
  }
};

class CGraph : public ZKObject {
  ZK_DECLARE_OBJECT(CGraph, ZKObject)

 public:
  CGraph();
  CGraph(const CGraph& src) = default;
  ~CGraph() override;
  CGraph& operator=(const CGraph& src) = default;

  QString font_face = "Tahoma";
  int32_t monitor_set = 1;
  int32_t margin = 5;
  CGraphSeriesList series;
  std::vector<double> v_lines, h_lines;
  QString y_title, x_title;
  int32_t plot_bottom = 0, plot_left = 0, plot_height = 0, plot_width = 0;
  int32_t y_label_font_height = 12, x_label_font_height = 12;
  int32_t carried_font_height = 12;
  int32_t title_font_height = 28, axis_title_font_height = 14, legend_font_height = 12;
  double x_max = 0.0, y_max = 0.0, x_min = 0.0, y_min = 0.0;
  double x_per_pixel = 1.0, y_per_pixel = 1.0;
  int32_t x_min_fixed = 0, x_max_fixed = 0, y_min_fixed = 1, y_max_fixed = 0;
  int32_t keep_last_window = 0, keep_first_window = 0;
  double window_width = 1.0;
  int32_t legend_shown = 0;
  uint32_t colours[MV_GRAPH_COLOURS];
  QString title;
  QRect chart_rect;
  QFont x_label_font, y_label_font;
  int32_t precision = 4;
  QPen grid_pen, axis_pen;
  int32_t legend_position = 1;  // 0 top, 1 bottom, 2 left, 3 right
  QRect legend_rect;
  uint8_t marker_shown = 0;
  double marker_x = 0.0;
  uint8_t point_shown = 0;
  double point_x = 0.0, point_y = 0.0;
  uint8_t grid_shown = 0;
  int32_t enabled = 1;
  int32_t line_width = 1;
  // Values the serial form carries that nothing else uses.
  int32_t carried_count = 20;
  int32_t carried_pair[2] = {0, 0};
  int32_t carried_flags[5] = {1, 1, 0, 0, 0};  // the fourth is legend_shown's place
  int32_t carried_flag = 0;
  double carried_scale = 1.0;

  // The stored fields in their order; reading replaces the series by the stored ones.
  void Serialize(CArchive& ar) override;

  // Appends a series, which the chart owns; returns it.
  CGraphSerie* add_series(const QString& label, const char* x_name, const char* y_name, int x_component,
                          int y_component);
  CGraphSerie* serie(int i) const { return i >= 0 && i < static_cast<int>(series.size()) ? series[i].get() : nullptr; }
  // Every series lets go of its data (arrays and factors) and the marked point is hidden:
  // the results they came from are gone. The monitor names stay, so that a live chart
  // reads the engine's next model.
  void clear_series();
  // Sets the axis limits that are not fixed from the data.
  void compute_range();
  // Paints the chart into a client area of that size; print_page (the page's drawing
  // rectangle) maps the chart's 1200 x 1024 units onto the page and scales the fonts.
  void draw(QPainter& dc, const QSize& client, const QRect* print_page = nullptr, double font_scale = 1.0);
  // The colour of the n-th series (0-based), of a reference line after it likewise.
  uint32_t colour(int index) const { return colours[((index % MV_GRAPH_COLOURS) + MV_GRAPH_COLOURS) % MV_GRAPH_COLOURS]; }

 private:
  // The tick steps of the last drawing, chosen before the axis ends are moved to them.
  double x_tick_step = 0.0, y_tick_step = 0.0;
  void layout_legend(QPainter& dc);
  void draw_legend(QPainter& dc);
  void draw_axes(QPainter& dc);
  void draw_x_tick(QPainter& dc, double v, int px);
  void draw_y_tick(QPainter& dc, double v, int dy);
  void draw_axis_titles(QPainter& dc);
  void draw_series(QPainter& dc);
  void draw_vertical_lines(QPainter& dc);
  void draw_horizontal_lines(QPainter& dc);
  void draw_highlighted_point(QPainter& dc);
};

// The tick step closest to a raw step among 1, 2, 5 and 10 times its power of ten (ties
// keep the smaller); 0 for 0.
double nice_step(double raw);
// The chart drawn on a white image of exactly that size (what the protocol and the
// clipboard take).
QImage render_chart_image(CGraph& graph, int width, int height);
// The chart as semicolon-separated text: the axis titles, then per series its label and
// its points ("%f"), without a final line break.
QString chart_clipboard_text(CGraph& graph);
QColor mv_graph_qcolor(uint32_t colour);
