/*
 * Groups the project's walls into storeys by base level and draws the chosen storey in plan. The
 * levels are worked out anew from the document on each call, so nothing here has to be kept in
 * step when walls change. Painting asks for the storey's walls, fits their common bounds into the
 * widget and then draws them one by one. The empty page shares none of this and shows one label.
 */
#include "Pages/MvInputPages.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"

namespace {

// Levels closer than this are one storey.
constexpr double kLevelTolerance = 0.1;

}  // namespace

// The first wall met at a level gives it its value: bases 3.00, 3.05 and 0 give the levels 0 and
// 3.00.
std::vector<double> mv_storey_levels(CDorsellDoc& document) {
  std::vector<double> levels;
  for (int i = 0; i < document.walls.GetSize(); ++i) {
    const Mv_Topology_Wall* wall = mv_list_at<Mv_Topology_Wall>(document.walls, i);
    if (wall == nullptr) continue;
    const bool known = std::any_of(levels.begin(), levels.end(),
                                   [&](double z) { return std::fabs(z - wall->z0) < kLevelTolerance; });
    if (!known) levels.push_back(wall->z0);
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

// The index counts the sorted levels from 0; one past the last level gives an empty result. The
// pointers stay the document's own.
std::vector<Mv_Topology_Wall*> mv_storey_walls(CDorsellDoc& document, int storey) {
  const std::vector<double> levels = mv_storey_levels(document);
  std::vector<Mv_Topology_Wall*> walls;
  for (int i = 0; i < document.walls.GetSize(); ++i) {
    Mv_Topology_Wall* wall = mv_list_at<Mv_Topology_Wall>(document.walls, i);
    if (wall == nullptr) continue;
    if (storey < 0 ||
        (storey < static_cast<int>(levels.size()) && std::fabs(wall->z0 - levels[storey]) < kLevelTolerance))
      walls.push_back(wall);
  }
  return walls;
}

// ---- the empty page ----

Mv_Empty_FormView::Mv_Empty_FormView(int template_id, int label_id, CDorsellDoc* document, QWidget* parent)
    : Mv_FormView(template_id, document, parent), label_id(label_id), label(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label, 0, Qt::AlignTop | Qt::AlignLeft);
  update_texts();
}

void Mv_Empty_FormView::update_texts() {
  label->setText(label_id == 0 ? QString() : QString::fromStdString(load_text(label_id)));
}

// ---- the building plan ----

void Mv_BuildingPlan_View::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(250, 250, 245));
  const std::vector<Mv_Topology_Wall*> walls = mv_storey_walls(document, storey);
  if (walls.empty()) return;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Mv_Topology_Wall* w : walls) {
    // Half the diagonal reaches the corners at whatever rotation, so the bounds need no
    // trigonometry.
    const double r = 0.5 * std::hypot(w->length, w->thickness);
    x0 = std::min(x0, w->xg - r), x1 = std::max(x1, w->xg + r);
    y0 = std::min(y0, w->yg - r), y1 = std::max(y1, w->yg + r);
  }
  const double margin = 20.0;
  // One scale for both axes keeps the proportions; the lower bound of 1e-3 prevents a division by
  // zero.
  const double scale = std::min((width() - 2 * margin) / std::max(x1 - x0, 1e-3),
                                (height() - 2 * margin) / std::max(y1 - y0, 1e-3));
  // A widget no larger than its two margins has no room to draw in.
  if (scale <= 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(90, 60, 40), 1.0));
  painter.setBrush(QColor(200, 120, 80));
  for (const Mv_Topology_Wall* w : walls) {
    painter.save();
    // y upwards, as on the engineer's plan.
    painter.translate(margin + (w->xg - x0) * scale, height() - margin - (w->yg - y0) * scale);
    // Qt turns clockwise for positive angles, so the minus sign makes positive rotations
    // counterclockwise.
    painter.rotate(-w->rotation);
    // Thin walls keep at least 2 pixels so that they stay visible.
    const double l = w->length * scale, t = std::max(w->thickness * scale, 2.0);
    painter.drawRect(QRectF(-l / 2, -t / 2, l, t));
    painter.restore();
  }
}
