/*
 * Feeds charts with data from the engine monitors or from arrays bound by the caller, and works
 * out their axis ranges. update_data is the centre: it turns a series' names into pointers, a
 * point count and a sort order, and the readers of single points rely on what it left behind.
 * compute_range runs it through the extend methods for each series and merges the results into the
 * chart's limits. Points, components and time records are counted from 1 throughout. Charts and
 * series also store themselves in an archive, where the order of the fields is the format.
 */
#include "Charts/MvGraph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Project/MvArchiveFields.h"
#include "Project/MvArchiveText.h"
#include "Project/MvProjectDocument.h"

ZK_IMPLEMENT_OBJECT(CGraphSerie, ZKObject, 2)
ZK_IMPLEMENT_OBJECT(CGraph, ZKObject, 2)

namespace {

// Each chart copies this palette on construction and stores its own copy in the archive. More
// entries than MV_GRAPH_COLOURS do not compile, and fewer would leave zeros at the end.
constexpr uint32_t kDefaultColours[MV_GRAPH_COLOURS] = {
    mv_graph_rgb(0, 255, 0),     mv_graph_rgb(0, 0, 255),     mv_graph_rgb(255, 0, 0),     mv_graph_rgb(255, 255, 0),
    mv_graph_rgb(255, 153, 51),  mv_graph_rgb(255, 51, 153),  mv_graph_rgb(153, 0, 204),   mv_graph_rgb(0, 255, 255),
    mv_graph_rgb(0, 0, 0),       mv_graph_rgb(75, 0, 130),    mv_graph_rgb(110, 123, 139), mv_graph_rgb(0, 255, 127),
    mv_graph_rgb(173, 255, 47),  mv_graph_rgb(128, 128, 0),   mv_graph_rgb(255, 140, 105), mv_graph_rgb(128, 0, 0),
    mv_graph_rgb(218, 165, 32),  mv_graph_rgb(224, 238, 238), mv_graph_rgb(255, 182, 193), mv_graph_rgb(0, 100, 0)};

// Gives null when no document is open, so callers must test the result.
ZKOutputMonitor* monitor_of(int set) {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  return doc != nullptr ? doc->get_engine_monitor(set) : nullptr;
}

// Value r (1-based) of component c (1-based) of a snapshot table; false when missing.
bool snapshot_value(const ZKOutputMonitor::Series* table, int c, int r, double& v) {
  // Both indices are checked here, so a time id of 0 or a component past the end gives false
  // instead of a read outside the table.
  if (table == nullptr || c < 1 || c > table->GetSize()) return false;
  const ZKOutputMonitor::Component& component = (*table)[c - 1];
  if (r < 1 || r > component.GetSize()) return false;
  v = component[r - 1];
  return true;
}

QString number_text(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return QString::fromUtf8(text);
}

// Wide texts in the class library's wide string form.
void serialize_text(CArchive& ar, QString& text) {
  // The text passes through UTF-8 in both directions and is written back only on loading, so
  // storing leaves the chart's own string untouched.
  CString stored(text.toUtf8().constData());
  mv_serialize_text(ar, stored);
  if (!ar.IsStoring()) text = QString::fromUtf8(stored.GetString());
}

void serialize_name(CArchive& ar, std::string& name) {
  CString stored(name.c_str());
  serialize_value(ar, stored);
  if (!ar.IsStoring()) name = stored.GetString();
}

}  // namespace

// Red is in the lowest byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
QColor mv_graph_qcolor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// ---- series ----

int CGraphSerie::update_data(int monitor_set) {
  // Without a monitor both names resolve to -1 and only bound arrays can supply points.
  ZKOutputMonitor* monitor = monitor_of(monitor_set);
  auto find = [&](const std::string& name) {
    if (monitor == nullptr || name.empty()) return -1;
    return monitor->find_data(name.c_str(), 1);
  };
  // A series that holds a snapshot and no value array keeps its id; otherwise the name is looked
  // up anew.
  if (!(x_snapshot != nullptr && x_values == nullptr)) x_data_id = find(x_name);
  if (!(y_snapshot != nullptr && y_values == nullptr)) y_data_id = find(y_name);
  count = 0;
  // A snapshot shows one moment: point k is component k of each item at the stored time id. The id
  // must be above 0 here, as the step axis, id 0, has no components to spread out.
  if (snapshot_mode != 0) {
    x_snapshot = y_snapshot = nullptr;
    if (monitor != nullptr && x_data_id > 0 && y_data_id > 0) {
      x_time_id = monitor->get_nearest_time_id(x_time, x_data_id, &x_time_id);
      y_time_id = monitor->get_nearest_time_id(y_time, y_data_id, &y_time_id);
      monitor->get_data_serie(x_data_id, x_snapshot, x_time_id);
      monitor->get_data_serie(y_data_id, y_snapshot, y_time_id);
    }
    if (x_snapshot != nullptr && y_snapshot != nullptr) count = std::min(x_snapshot->GetSize(), y_snapshot->GetSize());
  } else {
    // Monitor data comes first and bound arrays second, and both axes must come from the same
    // source: if one item is missing, the other is dropped as well.
    ZKOutputMonitor::Component* xs = nullptr;
    ZKOutputMonitor::Component* ys = nullptr;
    if (monitor != nullptr && x_data_id >= 0 && y_data_id >= 0) {
      // The step axis is that of the monitor holding the partner item.
      if (x_data_id == 0 || x_component >= 1) monitor->get_data_serie(1, x_data_id, y_data_id, xs, x_component);
      if (y_data_id == 0 || y_component >= 1) monitor->get_data_serie(1, y_data_id, x_data_id, ys, y_component);
      // A monitor without records gives nothing.
      if (xs != nullptr && xs->GetSize() == 0) xs = nullptr;
      if (ys != nullptr && ys->GetSize() == 0) ys = nullptr;
    }
    if (xs != nullptr && ys != nullptr) {
      x_values = xs;
      y_values = ys;
    } else if (x_array != nullptr && y_array != nullptr) {
      x_values = x_array;
      y_values = y_array;
    } else {
      x_values = y_values = nullptr;
    }
    // Points exist only in pairs, so the shorter side sets the count: 100 and 80 values give 80
    // points.
    if (x_values != nullptr && y_values != nullptr) count = std::min(x_values->GetSize(), y_values->GetSize());
  }
  // Emptied before the keys are read, since data_index would otherwise lead through the order of
  // the previous update.
  order.clear();
  if (sort_mode != 0 && count > 0) {
    std::vector<std::pair<double, int32_t>> keyed;
    for (int k = 1; k <= count; ++k) {
      double v = 0.0;
      if (sort_mode == 1) get_x(k, v);
      else get_y(k, v);
      keyed.push_back({v, k});
    }
    // Largest first, with equal keys in their original order: the values 3, 7, 7 give the order 2,
    // 3, 1.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& e : keyed) order.push_back(e.second);
  }
  return count;
}

// Maps a displayed position to a stored one. Unsorted series have an empty order and get k back.
int CGraphSerie::data_index(int k) const {
  return static_cast<int>(order.size()) >= k ? order[k - 1] : k;
}

// Gives the scaled value of point k after sorting. A missing point sets v to 0 and returns false,
// so callers that must tell it from a real zero have to look at the result.
bool CGraphSerie::coordinate(bool x_axis, int k, double& v) const {
  const int i = data_index(k);
  const double factor = x_axis ? x_factor : y_factor;
  if (snapshot_mode != 0) {
    double stored = 0.0;
    const bool found = snapshot_value(x_axis ? x_snapshot : y_snapshot, i, x_axis ? x_time_id : y_time_id, stored);
    v = (found ? stored : 0.0) * factor;
    return found;
  }
  const Mv_GraphArray* values = x_axis ? x_values : y_values;
  if (values == nullptr || i < 1 || i > values->GetSize()) {
    v = 0.0;
    return false;
  }
  v = (*values)[i - 1] * factor;
  return true;
}

void CGraphSerie::extend(int monitor_set, bool window, double a, double b, double& x_min, double& x_max,
                         double& y_min, double& y_max) {
  // The data is refreshed first, so the range fits what the series holds now.
  const int n = update_data(monitor_set);
  const double lo = std::min(a, b), hi = std::max(a, b);
  for (int k = 1; k <= n; ++k) {
    double x = 0.0, y = 0.0;
    // Infinite values have no place on an axis: they widen nothing, as NaN.
    const bool has_x = get_x(k, x) && std::isfinite(x);
    const bool has_y = get_y(k, y) && std::isfinite(y);
    // In a snapshot each axis is widened on its own and the window is not applied; a curve point
    // counts only when both coordinates are usable.
    if (snapshot_mode != 0) {
      if (has_x) x_min = std::min(x_min, x), x_max = std::max(x_max, x);
      if (has_y) y_min = std::min(y_min, y), y_max = std::max(y_max, y);
      continue;
    }
    if (!has_x || !has_y) continue;
    x_min = std::min(x_min, x);
    x_max = std::max(x_max, x);
    // The window limits y alone, as x was widened before this test. With a window of 0 to 10 the
    // point (12, 99) raises x_max to 12 and leaves y as it is.
    if (window && (x < lo || x > hi)) continue;
    y_min = std::min(y_min, y);
    y_max = std::max(y_max, y);
  }
}

void CGraphSerie::extend_range(int monitor_set, double& x_min, double& x_max, double& y_min, double& y_max) {
  extend(monitor_set, false, 0.0, 0.0, x_min, x_max, y_min, y_max);
}

void CGraphSerie::extend_range_in_window(int monitor_set, double a, double b, double& x_min, double& x_max,
                                         double& y_min, double& y_max) {
  extend(monitor_set, true, a, b, x_min, x_max, y_min, y_max);
}

// Clears the names so that update_data finds no monitor item and falls back to the arrays. Only
// the pointers are stored, so the arrays must stay alive until clear_data or another binding.
void CGraphSerie::bind_arrays(const Mv_GraphArray* x, const Mv_GraphArray* y, double xf, double yf) {
  x_values = y_values = nullptr;
  x_snapshot = y_snapshot = nullptr;
  x_name.clear();
  y_name.clear();
  x_component = y_component = 0;
  x_array = x;
  y_array = y;
  x_factor = xf;
  y_factor = yf;
}

// Names and components stay, so a later update_data can find the monitor's items again; bound
// arrays have to be bound anew.
void CGraphSerie::clear_data() {
  x_values = y_values = nullptr;
  x_snapshot = y_snapshot = nullptr;
  x_array = y_array = nullptr;
  x_factor = y_factor = 1.0;
  count = 0;
}

void CGraph::clear_series() {
  // The series stay in the chart and only let go of their data.
  for (const auto& s : series) s->clear_data();
  point_shown = 0;
}

void CGraphSerie::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const int schema = mv_class_schema(ar, GetThisClass());
  serialize_text(ar, label);
  serialize_value(ar, x_factor, y_factor);
  serialize_name(ar, x_name);
  serialize_name(ar, y_name);
  serialize_value(ar, x_component, y_component, snapshot_mode, x_time, y_time, sort_mode);
  // Storing ends here, so saving does not disturb the data a shown chart is using.
  if (ar.IsStoring()) {
    const int32_t present = extra_value.has_value() ? 1 : 0;
    ar << present;
    if (present != 0) ar << *extra_value;
    return;
  }
  // Pointers and ids are not in the archive; they are reset here and found again by the next
  // update_data.
  x_values = y_values = nullptr;
  x_snapshot = y_snapshot = nullptr;
  x_array = y_array = nullptr;
  x_data_id = y_data_id = -1;
  x_time_id = y_time_id = 0;
  extra_value.reset();
  // Older schemas have no optional value, and reading on would consume bytes of whatever is stored
  // next.
  if (schema < 2) return;
  int32_t present = 0;
  ar >> present;
  if (present == 0) return;
  int32_t value = 0;
  ar >> value;
  extra_value = value;
}

// ---- chart ----

CGraph::CGraph() {
  std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), colours);
  x_label_font = QFont(font_face);
  x_label_font.setPixelSize(x_label_font_height);
  x_label_font.setBold(true);
  y_label_font = QFont(font_face);
  y_label_font.setPixelSize(y_label_font_height);
  y_label_font.setBold(true);
  grid_pen = QPen(QColor(230, 230, 230), 1, Qt::SolidLine);
  axis_pen = QPen(Qt::black, line_width, Qt::SolidLine);
}

CGraph::~CGraph() = default;

void CGraph::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  // One sequence serves storing and loading, so moving or inserting a field breaks the reading of
  // existing archives.
  serialize_value(ar, monitor_set, carried_count, margin);
  int32_t count = static_cast<int32_t>(series.size());
  serialize_value(ar, count);
  if (!ar.IsStoring()) {
    // On loading, count has just been read, and that many empty series must exist before the loop
    // lets each read itself.
    series.clear();
    for (int32_t i = 0; i < count; ++i) series.push_back(std::make_unique<CGraphSerie>());
  }
  for (auto& s : series) s->Serialize(ar);
  serialize_value(ar, carried_pair[0], carried_pair[1]);
  serialize_text(ar, y_title);
  serialize_text(ar, x_title);
  serialize_value(ar, plot_bottom, plot_left, plot_height, plot_width, y_label_font_height, x_label_font_height,
                  carried_font_height, title_font_height, axis_title_font_height);
  serialize_value(ar, legend_position);
  serialize_value(ar, x_min_fixed, x_max_fixed, y_min_fixed, y_max_fixed, keep_last_window, keep_first_window);
  serialize_value(ar, window_width, x_max, y_max, x_min, y_min);
  // The legend flag travels in slot 3 of the carried flags: it is put in before the loop for
  // storing and taken out afterwards for loading.
  carried_flags[3] = legend_shown;
  for (int32_t& f : carried_flags) serialize_value(ar, f);
  legend_shown = carried_flags[3];
  for (uint32_t& c : colours) {
    int32_t stored = static_cast<int32_t>(c);
    serialize_value(ar, stored);
    c = static_cast<uint32_t>(stored);
  }
  serialize_value(ar, carried_flag);
  serialize_text(ar, title);
  serialize_value(ar, enabled, line_width, carried_scale);
}

// The chart owns the new series. The returned pointer stays valid while the list grows, but not
// after loading, which clears the list. Neither name may be null.
CGraphSerie* CGraph::add_series(const QString& label, const char* xn, const char* yn, int xc, int yc) {
  auto s = std::make_unique<CGraphSerie>();
  s->label = label;
  s->x_name = xn;
  s->y_name = yn;
  s->x_component = xc;
  s->y_component = yc;
  series.push_back(std::move(s));
  return series.back().get();
}

void CGraph::compute_range() {
  if (enabled == 0 || series.empty()) return;
  // Start values beyond the expected data, so the first point replaces them. One that is still
  // there after the loop means that no point was found, and 0 takes its place.
  double xmin = 1e20, ymin = 1e20, xmax = -1e20, ymax = -1e20;
  const bool window = x_min_fixed != 0 || x_max_fixed != 0;
  for (auto& s : series) {
    if (window)
      s->extend_range_in_window(monitor_set, x_min, x_max, xmin, xmax, ymin, ymax);
    else
      s->extend_range(monitor_set, xmin, xmax, ymin, ymax);
  }
  if (xmin == 1e20) xmin = 0.0;
  if (ymin == 1e20) ymin = 0.0;
  if (xmax == -1e20) xmax = 0.0;
  if (ymax == -1e20) ymax = 0.0;
  if (x_min_fixed == 0) x_min = xmin;
  if (x_max_fixed == 0) x_max = xmax;
  if (y_min_fixed == 0) y_min = ymin;
  if (y_max_fixed == 0) y_max = ymax;
  // With neither or both of the flags set there is no sliding window and the range is complete.
  if ((keep_last_window != 0) == (keep_first_window != 0)) return;
  // With x from 0 to 100 and a width of 20, the last window is 80 to 100. Data shorter than the
  // width keeps its own start, while the first window always spans the full width.
  if (keep_last_window != 0)
    x_min = std::max(x_min, x_max - window_width);
  else
    x_max = x_min + window_width;
  // A second pass is needed because the window is known only now. Its x results are dropped and
  // only y is taken over.
  double wx0 = 1e20, wx1 = -1e20, wy0 = 1e20, wy1 = -1e20;
  for (auto& s : series) s->extend_range_in_window(monitor_set, x_min, x_max, wx0, wx1, wy0, wy1);
  if (y_min_fixed == 0) y_min = wy0;
  if (y_max_fixed == 0) y_max = wy1;
}

// Rounds a to the nearest of 1, 2, 5 or 10 times its power of ten: 30 gives 20 and 7 gives 5. A
// tie keeps the smaller step, so 3.5 gives 2. Zero is returned early as it has no logarithm, and a
// must not be negative.
double nice_step(double a) {
  if (a == 0.0) return 0.0;
  const double c = std::pow(10.0, std::floor(std::log10(a)));
  double best = c;
  for (double m : {2.0, 5.0, 10.0})
    if (std::fabs(m * c - a) < std::fabs(best - a)) best = m * c;
  return best;
}

QImage render_chart_image(CGraph& graph, int width, int height) {
  // An image without width or height cannot be painted on, so it gets at least one pixel each way,
  // while draw is still told the requested size.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  graph.draw(painter, QSize(width, height));
  return image;
}

// Gives a line with the axis titles, then for each series its label and one line per point, such
// as 0.500000;2.000000. Points come in sorted order, and a missing coordinate is written as 0.
QString chart_clipboard_text(CGraph& graph) {
  QString text = graph.x_title + ";" + graph.y_title;
  for (auto& s : graph.series) {
    text += "\n" + s->label + ":";
    const int n = s->update_data(graph.monitor_set);
    for (int k = 1; k <= n; ++k) {
      double x = 0.0, y = 0.0;
      s->get_x(k, x);
      s->get_y(k, y);
      text += "\n" + number_text("%f", x) + ";" + number_text("%f", y);
    }
  }
  return text;
}
