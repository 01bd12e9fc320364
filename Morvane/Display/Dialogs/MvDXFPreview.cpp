/*
 * Paints walls, windows and ceilings as a plan scaled to the widget, in an off-screen image that
 * is copied over at the end. Each paint gathers the control's own items and those of the lists set
 * from outside, fits their common extent and draws the ceilings twice. The first pass, before any
 * wall is drawn, floods the area around each opening's interior point and records in invalid_holes
 * whether it is enclosed. The second pass repeats the ceilings over the walls and windows with
 * those results, so the order of the passes matters.
 */
#include "Dialogs/MvDXFPreview.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <deque>

#include "Project/MvCeiling.h"
#include "Project/MvTopology.h"

namespace {

constexpr double kRadians = 0.017453292519943295;
// Compared exactly with image pixels: only untouched white is flooded, so hatched pixels no longer
// count as free for openings tested later.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kHatch = qRgb(42, 42, 42);

// The plan-to-pixel mapping: origin at the centre of the area.
struct Mapping {
  int width = 0, height = 0;
  double scale = 1.0, offset_x = 0.0, offset_y = 0.0;
  // Plan y points up and pixel y down, hence the minus. In an area of 200 by 100 with scale 2 and
  // both offsets -10, the plan point (15, 15) lands on pixel (110, 40).
  QPoint at(double x, double y) const {
    return QPoint(width / 2 + static_cast<int>(std::lround((x + offset_x) * scale)),
                  height / 2 + static_cast<int>(std::lround(-(y + offset_y) * scale)));
  }
};

// The closed outline of a plan rectangle, corners (+-L/2, +-T/2) turned by r about the centre.
QPolygon plan_outline(const Mapping& m, double xg, double yg, double length, double thickness, double rotation) {
  // The corners follow each other around the rectangle so that the outline does not cross itself.
  // With length 4, thickness 2 and 90 degrees, the first corner (2, 1) turns to (-1, 2).
  const double c = std::cos(rotation * kRadians), s = std::sin(rotation * kRadians);
  QPolygon p;
  for (auto [u, v] : {std::pair{0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}}) {
    const double du = u * length, dv = v * thickness;
    p << m.at(xg + du * c - dv * s, yg + du * s + dv * c);
  }
  return p;
}

// The white area around a pixel, four-connected; empty when the pixel is not white.
std::vector<int> white_area(const QImage& image, QPoint start) {
  // Returns indices y * width + x. A pixel is marked when it is queued, not when it is taken out,
  // so it enters the area once; the queue avoids deep recursion on large areas.
  std::vector<int> area;
  const int w = image.width(), h = image.height();
  if (!image.rect().contains(start) || image.pixel(start) != kWhite) return area;
  std::vector<char> seen(static_cast<size_t>(w) * h, 0);
  std::deque<QPoint> todo{start};
  seen[static_cast<size_t>(start.y()) * w + start.x()] = 1;
  while (!todo.empty()) {
    const QPoint p = todo.front();
    todo.pop_front();
    area.push_back(p.y() * w + p.x());
    for (QPoint q : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
      if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h) continue;
      char& s = seen[static_cast<size_t>(q.y()) * w + q.x()];
      if (s != 0 || image.pixel(q) != kWhite) continue;
      s = 1;
      todo.push_back(q);
    }
  }
  return area;
}

// Both strokes pass through p, so an opening's own cross must be drawn after its flood, which
// starts at that pixel.
void draw_cross(QPainter& painter, QPoint p) {
  painter.drawLine(p + QPoint(-5, -5), p + QPoint(6, 6));
  painter.drawLine(p + QPoint(-5, 5), p + QPoint(6, -6));
}

// None of these colours may be white, because the lines are what stops the flood.
QColor line_colour(const Mv_Line2D& l) {
  const bool crossing = l.marked != 0, conflict = l.has_point_on != 0;
  if (crossing && conflict) return QColor(153, 0, 0);
  if (crossing) return QColor(255, 47, 0);
  if (conflict) return QColor(255, 127, 0);
  return QColor(0, 255, 0);
}

}  // namespace

Mv_DXF_PreviewCtrl::Mv_DXF_PreviewCtrl(QWidget* parent) : QWidget(parent) {}
Mv_DXF_PreviewCtrl::~Mv_DXF_PreviewCtrl() = default;

void Mv_DXF_PreviewCtrl::paintEvent(QPaintEvent*) {
  std::vector<const Mv_Topology_Wall*> wall_items;
  std::vector<const Mv_Topology_Window*> window_items;
  std::vector<const Mv_Topology_Ceiling*> ceiling_items;
  // The control's own items come before those of the lists; a ceiling's position in this order is
  // also its index in invalid_holes.
  for (const auto& w : walls) wall_items.push_back(w.get());
  for (const auto& c : ceilings) ceiling_items.push_back(c.get());
  for (int i = 0; wall_list != nullptr && i < wall_list->GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(*wall_list, i)) wall_items.push_back(w);
  for (int i = 0; window_list != nullptr && i < window_list->GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Window>(*window_list, i)) window_items.push_back(w);
  for (int i = 0; ceiling_list != nullptr && i < ceiling_list->GetSize(); ++i)
    if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(*ceiling_list, i)) ceiling_items.push_back(c);

  // An image without width or height could not be painted on. With 32 bits per pixel the rows have
  // no padding, so the flood's indices address the pixels directly.
  QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  image.fill(kWhite);
  {
    // The inner block ends this painter before another one is opened on the same image.
    QPainter frame(&image);
    frame.setPen(Qt::black);
    frame.drawRect(0, 0, image.width() - 1, image.height() - 1);
  }
  // The bounds start inside out, so the first point sets all four; with no items they stay that
  // way and only the frame is drawn.
  double x0 = 10000000.0, y0 = 10000000.0, x1 = -10000000.0, y1 = -10000000.0;
  auto widen = [&](double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (const Mv_Topology_Wall* w : wall_items)
    for (const Mv_Point3D& c : get_plan_rectangle(w).corners) widen(c.x, c.y);
  for (const Mv_Topology_Window* w : window_items)
    for (const Mv_Point3D& c : get_plan_rectangle(w).corners) widen(c.x, c.y);
  for (const Mv_Topology_Ceiling* c : ceiling_items) {
    for (int i = 0; i < c->points.GetSize(); ++i) widen(c->point_at(i)->x, c->point_at(i)->y);
    for (int i = 0; i < c->holes.GetSize(); ++i) widen(c->hole_at(i)->x, c->hole_at(i)->y);
  }
  invalid_holes.assign(ceiling_items.size(), {});
  if (x1 >= x0 && y1 >= y0) {
    Mapping m;
    m.width = image.width(), m.height = image.height();
    // A single point or a line along an axis has no extent across.
    const double span_x = std::max(x1 - x0, 1e-9), span_y = std::max(y1 - y0, 1e-9);
    // The smaller ratio fits both directions and keeps the proportions: 406 by 206 pixels for a
    // plan of 10 by 10 give 0.95 * min(40, 20) = 19 pixels per unit. The margin leaves white
    // around the plan.
    m.scale = 0.95 * std::min((m.width - 6) / span_x, (m.height - 6) / span_y);
    m.offset_x = -(x1 + x0) / 2.0, m.offset_y = -(y1 + y0) / 2.0;
    // Near the lower right corner: an area that reaches it runs out of the plan.
    const QPoint test(m.width / 2 + m.width / 2 + static_cast<int>(std::lround(m.offset_x)) - 2,
                      m.height / 2 + m.height / 2 + static_cast<int>(std::lround(m.offset_y)) - 2);

    QPainter painter(&image);
    // Lines come first because they bound the areas to be flooded. Without hole_test the flags of
    // the earlier pass are reused, and resize leaves them as they are.
    auto draw_ceiling = [&](size_t index, bool hole_test) {
      const Mv_Topology_Ceiling& c = *ceiling_items[index];
      invalid_holes[index].resize(c.holes.GetSize(), false);
      for (int i = 0; i < c.lines.GetSize(); ++i) {
        const Mv_Line2D* l = c.line_at(i);
        const QColor colour = line_colour(*l);
        painter.setPen(QPen(colour, 2));
        const QPoint a = m.at(l->start.x, l->start.y), b = m.at(l->end.x, l->end.y);
        painter.drawLine(a, b);
        // Text is placed by its baseline, so the ascent moves it below the middle of the line.
        if (line_labels != 0) painter.drawText((a + b) / 2 + QPoint(1, 1 + painter.fontMetrics().ascent()), QString::number(l->id));
      }
      for (int i = 0; i < c.holes.GetSize(); ++i) {
        const Mv_Point2D* h = c.hole_at(i);
        const QPoint p = m.at(h->x, h->y);
        if (hole_test) {
          // The painter must be closed while the pixels are written directly; opening it again
          // resets the pen, which is therefore set anew below.
          painter.end();
          std::vector<int> area = white_area(image, p);
          // The test for the image's bounds matters because an index can wrap into the next row:
          // at width 100, (103, 20) and (3, 21) both give 2103.
          const bool reaches_test = std::find(area.begin(), area.end(), test.y() * image.width() + test.x()) !=
                                    area.end() && image.rect().contains(test);
          const bool invalid = area.empty() || reaches_test;
          auto* bits = reinterpret_cast<QRgb*>(image.bits());
          for (int k : area) {
            const int x = k % image.width(), y = k / image.width();
            // Marks diagonals of an enclosed area, such as pixels (3, 5) and (8, 0); an invalid
            // area stays white.
            bits[k] = (!invalid && (x + y) % 8 == 0) ? kHatch : kWhite;
          }
          invalid_holes[index][i] = invalid;
          painter.begin(&image);
        }
        // An area that is not enclosed outranks a conflict.
        const QColor colour = invalid_holes[index][i] ? QColor(255, 0, 0)
                              : h->in_conflict != 0  ? QColor(255, 0, 255)
                                                     : QColor(0, 0, 255);
        painter.setPen(QPen(colour, 1));
        draw_cross(painter, p);
      }
      for (int i = 0; i < c.points.GetSize(); ++i) {
        const Mv_Point2D* q = c.point_at(i);
        const QColor colour = q->marked != 0 ? QColor(255, 0, 0) : q->in_conflict != 0 ? QColor(255, 127, 0) : Qt::black;
        painter.setPen(QPen(colour, 1));
        const QPoint p = m.at(q->x, q->y);
        draw_cross(painter, p);
        if (point_labels != 0) painter.drawText(p + QPoint(1, 1 + painter.fontMetrics().ascent()), QString::number(q->id));
      }
    };
    // Runs before the walls and windows, whose outlines would otherwise cut the flooded areas.
    for (size_t i = 0; i < ceiling_items.size(); ++i) draw_ceiling(i, true);
    for (const Mv_Topology_Wall* w : wall_items) {
      // A hidden wall has still counted for the extent above, so hiding walls does not change the
      // scale.
      if (w->shown == 0) continue;
      painter.setPen(QPen(w->selected != 0 ? QColor(255, 0, 0) : QColor(255, 160, 176), 1));
      painter.drawPolygon(plan_outline(m, w->xg, w->yg, w->length, w->thickness, w->rotation));
    }
    for (const Mv_Topology_Window* w : window_items) {
      painter.setPen(QPen(w->selected != 0 ? QColor(0, 0, 255) : QColor(96, 144, 255), 1));
      painter.drawPolygon(plan_outline(m, w->xg, w->yg, w->length, w->thickness, w->rotation));
    }
    // Repeated because the walls and windows may have covered the ceilings' lines and crosses.
    for (size_t i = 0; i < ceiling_items.size(); ++i) draw_ceiling(i, false);
  }
  QPainter(this).drawImage(0, 0, image);
}
