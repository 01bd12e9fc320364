// The layout and painting of a chart: title, legend, axis titles and tick labels are
// placed from text measurements, the ticks follow the steps 1, 2, 5, the series are
// coloured polylines with round point markers.
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Charts/MvGraph.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/utility.h"

namespace {

// An axis whose span is no wider than this counts as flat: the series and reference lines then
// take a fixed position, since mapping them would divide by the span.
constexpr double kTinyRange = 2.2250738585072014e-303;

// A device coordinate as the drawing takes it (truncated toward zero); a point far off
// the plot is held far outside it but within the range of an int, and kNoPixel stands
// for a coordinate that is not a number.
constexpr int kNoPixel = std::numeric_limits<int>::min();
// Clamping comes before the cast because converting a double outside the range of int is
// undefined. 12.9 gives 12, -0.5 gives 0 and 5e9 gives 1000000, so a real coordinate cannot
// collide with kNoPixel.
int to_pixel(double v) {
  constexpr double kFar = 1.0e6;
  // Must come first: std::clamp hands a NaN through, and the cast would then be undefined.
  if (std::isnan(v)) return kNoPixel;
  return static_cast<int>(std::clamp(v, -kFar, kFar));
}
// No more tick labels than these are tried along one axis, however the limits lie.
constexpr long long kMaxTicks = 10000;

// The height is in the painter's logical units, so on a printed page it scales with the window
// mapping. Qt refuses a pixel size of 0 or less, hence the floor of 1.
QFont chart_font(const QString& face, int height) {
  QFont f(face);
  f.setPixelSize(std::max(1, height));
  f.setBold(true);
  return f;
}

// "%g" keeps six significant digits, which hides the rounding of index times step:
// 0.30000000000000004 reads "0.3", while 1234567 reads "1.23457e+06".
QString g_text(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return QString::fromUtf8(text);
}

// GDI's text output: the reference point is the top left of the text.
void text_out(QPainter& dc, int x, int y, const QString& text) {
  // The pen is put back afterwards because the tick functions write a label between two tick
  // lines, and the next line still needs the axis pen. Qt places text by its baseline, so the
  // ascent is added to y.
  dc.save();
  dc.setPen(Qt::black);
  dc.drawText(x, y + QFontMetrics(dc.font()).ascent(), text);
  dc.restore();
}

// Measures with the font set on the painter at that moment; callers set the font of the later
// output first.
QSize extent(QPainter& dc, const QString& text) {
  const QFontMetrics m(dc.font());
  return QSize(m.horizontalAdvance(text), m.height());
}

// Lets a reference line lying on an axis limit pass despite rounding, where a strict comparison
// with the limits would drop it.
bool near_equal(double a, double b) { return is_equal(a, b, kTinyRange, 2.220446049250313e-13); }

// An axis title longer than the room is cut and ends in "...".
QString cut_to(QPainter& dc, const QString& text, int room, int& w) {
  // w leaves with the width of the text returned, cut or not, and draw_axis_titles aligns by it.
  // The cut is by proportion: 40 characters measuring 400 in a room of 300 keep 300 / 400 * 40 =
  // 30, then the dots.
  w = extent(dc, text).width();
  if (w <= room || w == 0) return text;
  const int keep = static_cast<int>(std::max(0.0, static_cast<double>(room) / w * text.size()));
  const QString cut = text.left(keep) + "...";
  w = extent(dc, cut).width();
  return cut;
}

// The tick step of an axis (about one tick per per_tick units of its length units), and
// its free ends moved out to the next multiple of that step, so that the end labels read
// as tidy numbers ("1.6", not "1.52055"). An end that overshoots a tick by less than a
// twentieth of the step is taken back to that tick: noise such as -0.003 on an axis of 1.5
// does not open a whole step below 0.
double tidy_axis_ends(double& first, double& last, bool first_free, bool last_free, int units, double per_tick) {
  const double span = std::fabs(last - first);
  // Written as a negated comparison so that a NaN span is refused too. A step of 0 tells draw_axes
  // that there is no tick spacing, and the ends stay as they were.
  if (units <= 0 || !(span > kTinyRange) || !std::isfinite(span)) return 0.0;
  // With limits 0 and 1.52055 on 600 units at 100 per tick, the raw step is 0.253 and the tidy one
  // 0.2. The upper end is 7.60 steps, less 0.05 still rounds up to 8, and becomes 1.6. A lower end
  // of -0.003 is -0.015 steps, plus 0.05 rounds down to 0.
  const double step = nice_step(per_tick * span / units);
  if (!(step > 0.0) || !std::isfinite(step)) return 0.0;
  constexpr double kSnap = 0.05;
  // A fixed pair of limits may run downwards; first is then the greater end and has to be rounded
  // up instead of down.
  const bool ascending = last > first;
  // The lower end goes down, the upper end up.
  auto lower = [&](double v) { return std::floor(v / step + kSnap) * step + 0.0; };  // + 0.0: no "-0"
  auto upper = [&](double v) { return std::ceil(v / step - kSnap) * step + 0.0; };
  if (first_free) first = ascending ? lower(first) : upper(first);
  if (last_free) last = ascending ? upper(last) : lower(last);
  // This is the step from the span before rounding. Recomputing it from the widened span could
  // pick another step, and the new ends would no longer lie on ticks.
  return step;
}

}  // namespace

// The order matters: limits, then layout, then the tidy axis ends, which need the plot size, then
// the painting that uses both. With a page given, five font heights of the chart are overwritten,
// so the caller saves and restores them, as print_page does.
void CGraph::draw(QPainter& dc, const QSize& client, const QRect* page, double font_scale) {
  if (enabled == 0 || series.empty()) return;
  dc.save();
  if (page != nullptr) {
    const int wp = page->width(), hp = page->height();
    // An eighth of the page width is kept as border, half on each side and the same amount
    // vertically: a width of 4000 gives 500, so the viewport starts at 250 and is 3500 wide.
    const int g = static_cast<int>(0.125 * wp);
    dc.setViewport(g / 2, g / 2, wp - g, hp - g);
    dc.setWindow(0, 0, 1200, 1024);
    chart_rect = QRect(0, 0, 1200, 1024);
    // The smaller of the two page scales decides, so the fonts suit the tighter direction. A page
    // of 4800 x 6600 has a border of 600, scales 5.86 and 3.5, and f = 0.3 * 3.5 = 1.05; a title
    // height of 28 becomes 29.4 before conversion to an integer.
    const double f = 0.3 * font_scale * std::min((hp - g) / 1024.0, (wp - g) / 1200.0);
    for (int32_t* h : {&carried_font_height, &y_label_font_height, &x_label_font_height, &title_font_height,
                       &axis_title_font_height})
      *h = zkreal_to_zkint(*h * f);
  } else {
    chart_rect = QRect(QPoint(0, 0), client);
  }
  const int W = chart_rect.width(), H = chart_rect.height(), m = margin;
  dc.fillRect(0, 0, W, H, Qt::white);
  // Has to precede tidy_axis_ends further down, which rounds the limits found here.
  compute_range();

  // Layout.
  const QFont previous = dc.font();
  dc.setFont(chart_font(font_face, axis_title_font_height));
  // From here plot_left and plot_bottom move inwards as each item claims its room, while avail_w
  // and avail_h shrink. Device y grows downwards, so plot_bottom is the y of the x axis and the
  // plot extends upwards from it.
  plot_left = 4 * m;
  plot_bottom = H - 2 * m;
  int avail_h = H - 4 * m, avail_w = W - 8 * m;
  const int a = extent(dc, "Axis label").height();
  avail_h -= a + m;
  avail_w -= a + m;
  if (legend_shown != 0)
    layout_legend(dc);
  else
    legend_rect = QRect();
  // Without a legend the empty rectangle gives 0 for both, so the switch below still takes its
  // margins but no legend room.
  const int lw = legend_rect.width(), lh = legend_rect.height();
  switch (legend_position) {
    case 0: avail_h -= lh + m; break;
    case 1:
      plot_bottom -= lh;
      avail_h -= lh + 2 * m;
      break;
    case 2:
      plot_left += lw;
      avail_w -= lw;
      avail_h -= 3 * m;
      break;
    case 3:
      avail_w -= lw;
      avail_h -= 2 * m;
      break;
    default: break;
  }
  plot_bottom -= m + a;
  plot_left += m + a;
  // The label column has a fixed width of precision + 8 digits, 12 for a precision of 4. It does
  // not depend on the labels in use, so the plot keeps its place when the limits change.
  const QString widest = QString(precision + 7, '0') + "9";
  dc.setFont(chart_font(font_face, y_label_font_height));
  const int cw = extent(dc, widest).width();
  avail_w -= 3 * m + cw;
  plot_left += m + cw;
  dc.setFont(chart_font(font_face, x_label_font_height));
  const int ch = extent(dc, widest).height();
  plot_bottom -= 20 + ch + m;
  // A title wider than the chart is drawn smaller until it fits: never cut at its ends.
  int title_height = title_font_height;
  dc.setFont(chart_font(font_face, title_height));
  while (title_height > 6 && extent(dc, title).width() > W - 4 * m) dc.setFont(chart_font(font_face, --title_height));
  const QSize title_size = extent(dc, title);
  // A title still too wide at the smallest height of the loop starts at the left margin instead of
  // at a negative x.
  text_out(dc, std::max(2 * m, W / 2 - title_size.width() / 2), 2 * m, title);
  const int th = title_size.height();
  plot_height = avail_h - 4 * m - th - ch;
  plot_width = avail_w;
  dc.setFont(previous);
  // Only free ends are moved; a fixed limit stays exactly as set, even between two ticks.
  x_tick_step = tidy_axis_ends(x_min, x_max, x_min_fixed == 0, x_max_fixed == 0, plot_width, 100.0);
  y_tick_step = tidy_axis_ends(y_min, y_max, y_min_fixed == 0, y_max_fixed == 0, plot_height, 75.0);

  x_per_pixel = (x_max - x_min) / plot_width;
  // The negated test also catches NaN, as from 0 / 0, so the scale falls back to 1 for an empty
  // span.
  if (!(std::fabs(x_per_pixel) >= 1e-30)) x_per_pixel = 1.0;
  y_per_pixel = (y_max - y_min) / plot_height;
  if (!(std::fabs(y_per_pixel) >= 1e-30)) y_per_pixel = 1.0;

  if (legend_shown != 0) draw_legend(dc);
  if (marker_shown != 0 && std::fabs(x_max - x_min) > 1.1920928955078125e-07) {
    // Limits 0 to 10 on a plot 500 wide starting at 80 put a marker of 2.5 at 50 * 2.5 + 80 = 205.
    // The arrow stands below the axis with its tip on it.
    const int px = static_cast<int>(plot_width / (x_max - x_min) * (marker_x - x_min) + plot_left);
    const int b = plot_bottom;
    dc.save();
    dc.setPen(QPen(Qt::red, 2, Qt::SolidLine));
    dc.drawLine(px, b + 10, px, b + 40);
    dc.drawLine(px, b, px - 6, b + 10);
    const QPoint arrow[] = {{px, b}, {px + 6, b + 10}, {px - 6, b + 10}};
    dc.drawPolyline(arrow, 3);
    dc.restore();
  }
  // Painted before the axes and series, so that these lie on top of the white circle and its
  // dotted lines.
  if (point_shown != 0) draw_highlighted_point(dc);
  draw_axes(dc);
  draw_axis_titles(dc);
  draw_series(dc);
  draw_vertical_lines(dc);
  draw_horizontal_lines(dc);
  dc.restore();
}

// Works out the rectangle that draw uses to reserve room and draw_legend to place its entries, so
// it runs before both. Top and bottom legends wrap into rows, side legends take one row per
// series.
void CGraph::layout_legend(QPainter& dc) {
  const int W = chart_rect.width();
  int width = 0, height = 0, row = 0, rows = 0;
  for (auto& s : series) {
    const QSize t = extent(dc, s->label.isEmpty() ? QString(" ") : s->label);
    const int e = t.width() + 40;
    if (legend_position == 0 || legend_position == 1) {
      row += e;
      // The first entry opens a row even if it fits, otherwise the height would stay 0. With
      // entries of 120 in a chart 300 wide, the third would reach 360 and starts the second row.
      if (row > W || rows == 0) {
        ++rows;
        height += t.height() + 10;
        row = e;
      }
      width = std::max({width, row, e});
    } else {
      height += t.height() + 10;
      width = std::max(width, e);
    }
  }
  width -= 10;
  const int centre = (chart_rect.left() + chart_rect.left() + W) / 2;
  int left = 0, top = 0;
  switch (legend_position) {
    case 0:
      top = title.isEmpty() ? 5 : 40;
      left = centre - width / 2;
      break;
    case 1:
      top = chart_rect.top() + chart_rect.height() - 14 - height;
      left = centre - width / 2;
      break;
    case 2:
      left = 20;
      top = 40;
      break;
    case 3:
      left = chart_rect.left() + W - 20 - width;
      top = 40;
      break;
    default: break;
  }
  legend_rect = QRect(left, top, width, height);
}

void CGraph::draw_legend(QPainter& dc) {
  dc.save();
  dc.setFont(chart_font(font_face, legend_font_height));
  // row is the right end of the current entry within its row, acc the bottom of the current row.
  // With a text height of 15, acc goes 25, 50 and the texts start 5 and 30 below the legend's top.
  int row = 0, rows = 0, acc = 0;
  for (size_t n = 0; n < series.size(); ++n) {
    const QString label = series[n]->label;
    const QSize t = extent(dc, label);
    int x = 0, y = 5;
    if (legend_position == 0 || legend_position == 1) {
      const int e = t.width() + 30;
      row += e;
      if (row > legend_rect.width() || rows == 0) {
        ++rows;
        acc += t.height() + 10;
        row = e;
      }
      x = legend_rect.left() + row - e;
      y = legend_rect.top() + acc - t.height() - 5;
    } else if (legend_position == 2 || legend_position == 3) {
      acc += t.height() + 10;
      x = legend_rect.left();
      y = legend_rect.top() + acc - t.height() - 5;
    }
    dc.setPen(axis_pen);
    // The same index as in draw_series, which is what ties an entry to its curve.
    dc.setBrush(mv_graph_qcolor(colour(static_cast<int>(n))));
    dc.drawRect(x + 5, y, 10, 10);
    text_out(dc, x + 20, y, label);
  }
  dc.restore();
}

// Expects the caller to have set the axis pen and the label font. The axis pen is set again after
// the grid line, as the following ticks rely on it.
void CGraph::draw_x_tick(QPainter& dc, double v, int px) {
  dc.drawLine(px, plot_bottom + 6, px, plot_bottom);
  if (grid_shown != 0) {
    dc.setPen(grid_pen);
    dc.drawLine(px, plot_bottom, px, plot_bottom - plot_height);
    dc.setPen(axis_pen);
  }
  const QString label = g_text(v);
  text_out(dc, px - extent(dc, label).width() / 2, plot_bottom + 10, label);
}

// dy is the distance upwards from the x axis, not a device coordinate: 0 is the lower end of the
// axis and plot_height its upper end.
void CGraph::draw_y_tick(QPainter& dc, double v, int dy) {
  dc.drawLine(plot_left - 6, plot_bottom - dy, plot_left, plot_bottom - dy);
  if (grid_shown != 0) {
    dc.setPen(grid_pen);
    dc.drawLine(plot_left, plot_bottom - dy, plot_left + plot_width, plot_bottom - dy);
    dc.setPen(axis_pen);
  }
  const QString label = g_text(v);
  const QSize t = extent(dc, label);
  text_out(dc, plot_left - t.width() - 10, plot_bottom - t.height() / 2 - dy, label);
}

void CGraph::draw_axes(QPainter& dc) {
  // Pixels per axis unit without sign; 0 marks equal limits and switches the tick step off below.
  const double xd = x_max != x_min ? std::fabs(plot_width / (x_max - x_min)) : 0.0;
  const double yd = y_max != y_min ? std::fabs(plot_height / (y_max - y_min)) : 0.0;
  const double sx = xd != 0.0 ? x_tick_step : 0.0;
  const double sy = yd != 0.0 ? y_tick_step : 0.0;
  auto tick_range = [](double lo, double hi, double step, long long& first, long long& last) {
    first = last = 0;
    if (step == 0.0 || !std::isfinite(lo / step) || !std::isfinite(hi / step)) return;
    // Ticks are counted as whole multiples of the step, so v = i * step gathers no error along the
    // axis. For a falling axis from 10 to 0 with step 2, a is 5 and b is 0, and min and max turn
    // them into 0 to 5. If no multiple lies between the limits, the pair encloses them and the
    // pixel tests in the loops drop what falls outside.
    const double a = std::ceil(lo / step), b = std::floor(hi / step);
    first = static_cast<long long>(std::min(a, b));
    last = static_cast<long long>(std::max(a, b));
    if (last - first > kMaxTicks) last = first + kMaxTicks;
  };
  long long i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  tick_range(x_min, x_max, sx, i0, i1);
  tick_range(y_min, y_max, sy, j0, j1);
  // Gives the unsigned scale its direction. On an axis from 10 to 0 over 500 pixels, the value 8
  // lies at (8 - 10) * 50 * -1 = 100 from the left.
  const double sign_x = (x_max > x_min) - (x_max < x_min);
  const double sign_y = (y_max > y_min) - (y_max < y_min);
  dc.save();
  dc.setPen(axis_pen);
  dc.setFont(x_label_font);
  for (long long i = i0; i <= i1; ++i) {
    const double v = i * sx;
    const int px = static_cast<int>((v - x_min) * xd * sign_x + plot_left);
    // Ticks closer than 50 pixels to an end are left out, because the end labels drawn after the
    // loop need that room. The y axis does the same with 20.
    if (px >= plot_left - 1 && px <= plot_left + plot_width + 1 && px >= plot_left + 50 &&
        px <= plot_left + plot_width - 50)
      draw_x_tick(dc, v, px);
  }
  // The ends show the limits themselves, whether or not they are multiples of the step; equal
  // limits get a single label.
  draw_x_tick(dc, x_min, plot_left);
  if (x_max != x_min) draw_x_tick(dc, x_max, plot_left + plot_width);
  dc.setFont(y_label_font);
  for (long long j = j0; j <= j1; ++j) {
    const double v = j * sy;
    const int dy = static_cast<int>((v - y_min) * sign_y * yd);
    if (dy >= 20 && dy <= plot_height - 20) draw_y_tick(dc, v, dy);
  }
  draw_y_tick(dc, y_min, 0);
  if (y_max != y_min) draw_y_tick(dc, y_max, plot_height);
  dc.drawLine(plot_left, plot_bottom, plot_left + plot_width, plot_bottom);
  dc.drawLine(plot_left, plot_bottom, plot_left, plot_bottom - plot_height);
  dc.restore();
}

void CGraph::draw_axis_titles(QPainter& dc) {
  const int W = chart_rect.width(), H = chart_rect.height(), m = margin;
  dc.save();
  dc.setFont(chart_font(font_face, axis_title_font_height));
  int w = 0;
  const QString y_text = cut_to(dc, y_title, H - 80, w);
  int x = 2 * m;
  if (legend_shown != 0 && legend_position == 2) x += legend_rect.width() + 2 * m;
  // Escapement 900: the text runs upwards from its reference point.
  dc.save();
  // The rotated text runs upwards over its width w, so starting w below the plot's top makes it
  // end level with that top.
  dc.translate(x, plot_bottom - plot_height + w);
  dc.rotate(-90.0);
  text_out(dc, 0, 0, y_text);
  dc.restore();
  // Overwrites w with the width of the x title, which the placement below uses to end the title at
  // the plot's right edge.
  const QString x_text = cut_to(dc, x_title, W - 80, w);
  int y = H - 2 * m - extent(dc, x_text).height();
  if (legend_shown != 0 && legend_position == 1) y -= legend_rect.height();
  text_out(dc, plot_left + plot_width - w, y, x_text);
  dc.restore();
}

void CGraph::draw_series(QPainter& dc) {
  dc.save();
  // A chart of a fixed window shows the series inside it only (with room for the marks).
  if (x_min_fixed != 0 || x_max_fixed != 0)
    dc.setClipRect(QRect(plot_left - 4, plot_bottom - plot_height - 4, plot_width + 8, plot_height + 8));
  const bool flat_x = std::fabs(x_max - x_min) <= kTinyRange;
  const bool flat_y = std::fabs(y_max - y_min) <= kTinyRange;
  for (size_t n = 0; n < series.size(); ++n) {
    const QColor c = mv_graph_qcolor(colour(static_cast<int>(n)));
    const QPen line(c, line_width, Qt::SolidLine);
    CGraphSerie& s = *series[n];
    // Must run before get_x and get_y, which read the points it prepares; their index k starts at
    // 1.
    const int count = s.update_data(monitor_set);
    bool drawn = false;
    QPoint last;
    for (int k = 1; k <= count; ++k) {
      double x = 0.0, y = 0.0;
      s.get_x(k, x);
      s.get_y(k, y);
      // A value without a place on the plot (NaN, infinite) is skipped like a gap.
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      // On a flat axis the points sit in the middle of the plot.
      const int px = flat_x ? plot_left + plot_width / 2
                            : to_pixel(plot_left + (x - x_min) * plot_width / (x_max - x_min));
      const int py = flat_y ? plot_bottom - plot_height / 2
                            : to_pixel(plot_bottom - (y - y_min) * plot_height / (y_max - y_min));
      // A skipped point leaves last untouched, so the next line joins the points on either side of
      // it.
      if (px == kNoPixel || py == kNoPixel) continue;
      if (drawn) {
        dc.setPen(line);
        dc.drawLine(last, QPoint(px, py));
      }
      dc.setPen(axis_pen);
      dc.setBrush(c);
      // QRect built from two corners includes both, so the rectangle is 7 units wide with the
      // point at its centre.
      dc.drawEllipse(QRect(QPoint(px - 3, py - 3), QPoint(px + 3, py + 3)));
      last = QPoint(px, py);
      drawn = true;
    }
  }
  dc.restore();
}

void CGraph::draw_vertical_lines(QPainter& dc) {
  dc.save();
  const bool flat_x = std::fabs(x_max - x_min) <= kTinyRange;
  const bool flat_y = std::fabs(y_max - y_min) <= kTinyRange;
  const double lo = std::min(x_min, x_max), hi = std::max(x_min, x_max);
  for (size_t i = 0; i < v_lines.size(); ++i) {
    const double v = v_lines[i];
    // Negated as a whole, so a NaN value fails each comparison and is skipped. lo and hi make the
    // test work for a falling axis too.
    if (!(near_equal(v, x_min) || near_equal(v, x_max) || (v > lo && v < hi))) continue;
    // Colours continue after the series: with 3 series, the second vertical line takes index 4.
    // colour() wraps round at the end of its table.
    dc.setPen(QPen(mv_graph_qcolor(colour(static_cast<int>(series.size() + i))), line_width, Qt::SolidLine));
    const int px = flat_x ? 1 : to_pixel(plot_width / (x_max - x_min) * (v - x_min) + plot_left);
    if (px == kNoPixel) continue;
    dc.drawLine(px, flat_y ? 1 : plot_bottom, px, flat_y ? 1 : plot_bottom - plot_height);
  }
  dc.restore();
}

void CGraph::draw_horizontal_lines(QPainter& dc) {
  dc.save();
  const bool flat_x = std::fabs(x_max - x_min) <= kTinyRange;
  const bool flat_y = std::fabs(y_max - y_min) <= kTinyRange;
  const double lo = std::min(y_min, y_max), hi = std::max(y_min, y_max);
  for (size_t i = 0; i < h_lines.size(); ++i) {
    const double v = h_lines[i];
    if (!(near_equal(v, y_min) || near_equal(v, y_max) || (v > lo && v < hi))) continue;
    // Counts on past the vertical lines, including those not drawn, so a line keeps its colour
    // when another leaves the visible range.
    const int index = static_cast<int>(series.size() + v_lines.size() + i);
    dc.setPen(QPen(mv_graph_qcolor(colour(index)), line_width, Qt::SolidLine));
    const int py = flat_y ? 1 : to_pixel(plot_bottom - plot_height / (y_max - y_min) * (v - y_min));
    if (py == kNoPixel) continue;
    dc.drawLine(flat_x ? 1 : plot_left, py, flat_x ? 1 : plot_left + plot_width, py);
  }
  dc.restore();
}

void CGraph::draw_highlighted_point(QPainter& dc) {
  constexpr double kNarrow = 1.1920928932873665e-07;
  // Both divisions below need a span; on a flat axis the mark is left out instead of being centred
  // like the series points.
  if (!(std::fabs(x_max - x_min) > kNarrow && std::fabs(y_max - y_min) > kNarrow)) return;
  const int px = to_pixel((point_x - x_min) * plot_width / (x_max - x_min) + plot_left);
  const int py = to_pixel(plot_bottom - (point_y - y_min) * plot_height / (y_max - y_min));
  if (px == kNoPixel || py == kNoPixel) return;
  dc.save();
  dc.setPen(QPen(Qt::red, 1, Qt::SolidLine));
  dc.setBrush(Qt::white);
  dc.drawEllipse(QRect(QPoint(px - 5, py - 5), QPoint(px + 5, py + 5)));
  dc.setPen(QPen(QColor(255, 100, 0), 1, Qt::DotLine));
  dc.drawLine(plot_left + 2, py, plot_left + plot_width, py);
  dc.drawLine(px, plot_bottom - 2, px, plot_bottom - plot_height);
  dc.restore();
}
