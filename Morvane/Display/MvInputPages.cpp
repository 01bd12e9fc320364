/*
 * Shows the project's walls storey by storey, as an editable table and as a drawn plan, and
 * provides a page that holds just a label. Storeys are not stored: they are worked out from the
 * walls' z0 on each call, so table and plan follow the document without a cache to refresh. On the
 * walls page the box sets the data source's storey, and the grid then reads and writes cells
 * through that source. A successful edit marks the document modified and is passed on through the
 * stored and edited callbacks.
 */
#include "MvInputPages.h"

#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "MvGridEdit.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"

namespace {

// Levels closer than this are one storey.
constexpr double kLevelTolerance = 0.1;

struct WallColumn {
  const char* heading;
  int decimals;
  double Mv_Topology_Wall::*field;
};

// The grid's column number indexes this table for reading and for storing, so heading, decimals
// and field stay together when rows are moved.
const WallColumn kWallColumns[] = {
    {"Length [m]", 3, &Mv_Topology_Wall::length}, {"Height [m]", 3, &Mv_Topology_Wall::height},
    {"Thickness [m]", 3, &Mv_Topology_Wall::thickness}, {"x [m]", 3, &Mv_Topology_Wall::xg},
    {"y [m]", 3, &Mv_Topology_Wall::yg}, {"Rotation [deg]", 2, &Mv_Topology_Wall::rotation},
};

}  // namespace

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

std::vector<Mv_Topology_Wall*> mv_storey_walls(CDorsellDoc& document, int storey) {
  const std::vector<double> levels = mv_storey_levels(document);
  std::vector<Mv_Topology_Wall*> walls;
  for (int i = 0; i < document.walls.GetSize(); ++i) {
    Mv_Topology_Wall* wall = mv_list_at<Mv_Topology_Wall>(document.walls, i);
    if (wall == nullptr) continue;
    // A negative storey takes all walls; one past the last level takes none. Document order is
    // kept, and the grid's row numbers rely on it.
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

// Label id 0 means an empty page, for which no text is loaded.
void Mv_Empty_FormView::update_texts() {
  label->setText(label_id == 0 ? QString() : QString::fromStdString(load_text(label_id)));
}

// ---- the Walls/Columns page ----

long Mv_Grid_Walls_DataSource::GetNumRows() { return static_cast<long>(mv_storey_walls(document, storey).size()); }

int Mv_Grid_Walls_DataSource::GetCell(int col, long row, CUGCell* cell) {
  // Column -1 and row -1 are the side and top headings. Their common corner is left untouched but
  // still counts as a success.
  if (col < -1 || col >= GetNumCols()) return UG_NA;
  if (row == -1) {
    if (col >= 0) cell->set_text(kWallColumns[col].heading);
    return UG_SUCCESS;
  }
  const std::vector<Mv_Topology_Wall*> walls = mv_storey_walls(document, storey);
  if (row < 0 || row >= static_cast<long>(walls.size())) return UG_NA;
  if (col == -1) {
    cell->set_text(std::to_string(row + 1));
    return UG_SUCCESS;
  }
  // The member access binds tighter than the pointer-to-member operator, so the column's field is
  // picked first and then applied to the wall.
  cell->set_number(walls[row]->*kWallColumns[col].field, kWallColumns[col].decimals);
  return UG_SUCCESS;
}

int Mv_Grid_Walls_DataSource::SetCell(int col, long row, CUGCell* cell) {
  const std::vector<Mv_Topology_Wall*> walls = mv_storey_walls(document, storey);
  // Unlike GetCell, this refuses the heading row and column, since they have no field behind them.
  if (col < 0 || col >= GetNumCols() || row < 0 || row >= static_cast<long>(walls.size())) return UG_ERROR;
  // The mesh and the results are derived from the walls: the guard's scope is both.
  const int result =
      mv_grid_store_edit(document, 0, *cell, kWallColumns[col].decimals, walls[row]->*kWallColumns[col].field);
  if (result == UG_SUCCESS) {
    document.set_modified();
    if (stored) stored();
  }
  return result;
}

Mv_Walls_FormView::Mv_Walls_FormView(CDorsellDoc* document, QWidget* parent)
    : Mv_FormView(315, document, parent), source(*document) {
  edit_scope = 0;
  QComboBox* box = add_control(MV_CTRL_WALLS_STOREY, new QComboBox);
  box->setObjectName("mv_storey_box");
  grid_ = add_control(MV_CTRL_WALLS_GRID, new CUGCtrl);
  grid_->setObjectName("mv_walls_grid");
  grid_->AddDataSource(&source);
  grid_->SetDefDataSource(0);
  grid_->SetGridUsingDataSource(0);
  grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::DoubleClicked);
  // Tab goes on to the page's next control, as in a dialog.
  grid_->setTabKeyNavigation(false);
  // Chosen with the mouse or the arrow keys.
  connect(box, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Clearing the box reports index -1, which must not reach the data source as a storey, where
    // it would mean all walls.
    if (index >= 0) select_storey(index);
  });
  // The callback looks at edited when it is called, so edited can be set after construction or
  // left empty.
  source.stored = [this] {
    if (edited) edited();
  };
}

void Mv_Walls_FormView::OnInitialUpdate() {
  QComboBox* box = storey_box();
  // Refilling the box selects its first storey; the page keeps the one it showed.
  const int shown = source.storey;
  box->clear();
  const std::vector<double> levels = mv_storey_levels(*document);
  for (std::size_t i = 0; i < levels.size(); ++i)
    box->addItem(QString::asprintf("Storey %d (z = %.2f m)", static_cast<int>(i) + 1, levels[i]));
  // If storey 3 was shown and two levels remain, the clamp gives 1. No levels are handled apart,
  // because std::clamp needs an upper bound not below the lower one.
  select_storey(levels.empty() ? 0 : std::clamp(shown, 0, static_cast<int>(levels.size()) - 1));
}

void Mv_Walls_FormView::select_storey(int storey) {
  source.storey = storey;
  // Changing the box's index calls this method again through the signal. The comparison ends that
  // recursion, as the index then matches.
  if (storey_box()->currentIndex() != storey) storey_box()->setCurrentIndex(storey);
  grid_->SetGridUsingDataSource(0);
  grid_->RedrawAll();
}

void Mv_Walls_FormView::OnSize(int, int cx, int cy) {
  // Margins are 8 pixels and the box is at most 260 wide. A page of 300 by 200 gives a box of 260
  // and a grid of 284 by 152; small pages stop at 0.
  storey_box()->setGeometry(8, 8, std::min(260, std::max(cx - 16, 0)), 24);
  grid_->setGeometry(8, 40, std::max(cx - 16, 0), std::max(cy - 48, 0));
}

void Mv_Walls_FormView::update_texts() { grid_->RedrawAll(); }

// ---- the building plan ----

void Mv_BuildingPlan_View::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(250, 250, 245));
  const std::vector<Mv_Topology_Wall*> walls = mv_storey_walls(document, storey);
  if (walls.empty()) return;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Mv_Topology_Wall* w : walls) {
    // Half the diagonal reaches the wall's corners at any rotation, so the bounds need no
    // trigonometry.
    const double r = 0.5 * std::hypot(w->length, w->thickness);
    x0 = std::min(x0, w->xg - r), x1 = std::max(x1, w->xg + r);
    y0 = std::min(y0, w->yg - r), y1 = std::max(y1, w->yg + r);
  }
  const double margin = 20.0;
  // One scale for both directions keeps the proportions: 10 m across 800 pixels allows 76 pixels
  // per metre. The lower limit of 1e-3 prevents a division by zero.
  const double scale = std::min((width() - 2 * margin) / std::max(x1 - x0, 1e-3),
                                (height() - 2 * margin) / std::max(y1 - y0, 1e-3));
  // A widget no larger than its two margins leaves no room, so only the background is painted.
  if (scale <= 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(90, 60, 40), 1.0));
  painter.setBrush(QColor(200, 120, 80));
  for (const Mv_Topology_Wall* w : walls) {
    painter.save();
    // y upwards, as on the engineer's plan.
    painter.translate(margin + (w->xg - x0) * scale, height() - margin - (w->yg - y0) * scale);
    // The sign is turned because QPainter rotates clockwise for positive degrees, while the plan's
    // y axis points up.
    painter.rotate(-w->rotation);
    // A thin wall keeps 2 pixels: 0.02 m at 76 pixels per metre would be 1.52.
    const double l = w->length * scale, t = std::max(w->thickness * scale, 2.0);
    painter.drawRect(QRectF(-l / 2, -t / 2, l, t));
    painter.restore();
  }
}
