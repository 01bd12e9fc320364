/*
 * Keeps the panes of one row or column at their wanted sizes and lets each pane switch between
 * several child views by id. Sizing rests on infos, one minimum and one ideal per pane:
 * SetRowInfo, SetColumnInfo and a dragged bar change it, and RecalcLayout runs a copy through
 * mv_layout_panes and hands the result to QSplitter. Switching rests on three maps: id to widget,
 * id to home pane, and pane to the id last shown there. The old view has to be hidden before
 * show_in_pane overwrites that last entry.
 */
#include "Frame/MvMyUpdatedSplitter.h"

#include <QVBoxLayout>

#include <algorithm>
#include <climits>

void mv_layout_panes(std::vector<Mv_SplitterPane>& p, int available, int gap, int border) {
  const int n = static_cast<int>(p.size());
  if (n == 0) return;
  for (int i = 0; i + 1 < n; ++i) {
    p[i].ideal = std::max(p[i].ideal, p[i].minimum);
    p[i].current = p[i].ideal;
  }
  // INT_MAX lets the last pane take whatever is left: with 500 available, a gap of 5 and a first
  // pane of 200 it ends at 295.
  p[n - 1].current = INT_MAX;
  int remaining = std::max(available, 0);
  for (int i = 0; i < n; ++i) {
    if (remaining == 0 || (remaining < p[i].minimum && i != 0)) {
      p[i].current = remaining;
      int deficit = p[i].minimum - remaining;
      // Example: 250 available, gap 5, first pane ideal 200, both minimums 100. The last pane
      // finds 45 and lacks 55; the first gives them, so they end at 145 and 100. The giver's ideal
      // drops too, and RecalcLayout stores it, so that pane stays at 145 when the window grows
      // again.
      for (int j = n - 1; j >= 0 && deficit > 0; --j) {
        if (j == i || p[j].current <= p[j].minimum) continue;
        const int give = std::min(p[j].current - p[j].minimum, deficit);
        p[j].ideal -= give;
        p[j].current -= give;
        p[i].current += give;
        deficit -= give;
      }
      remaining = 0;
    } else if (p[i].current != 0) {
      if (remaining < p[i].current) {
        p[i].current = remaining;
        remaining = 0;
      } else {
        remaining -= p[i].current;
      }
    }
    if (i + 1 < n) {
      if (gap < remaining) {
        remaining -= gap;
      } else {
        // The gap no longer fits: the pane takes the remainder and gives back the gap less the
        // border. The panes after it start from nothing and have to borrow.
        p[i].current += remaining;
        if (p[i].current > gap - border) p[i].current -= gap - border;
        remaining = 0;
      }
    }
  }
  for (Mv_SplitterPane& pane : p) pane.current = std::max(pane.current, pane.minimum);
}

Mv_MyUpdatedSplitter::Mv_MyUpdatedSplitter(int rows, int columns, QWidget* parent)
    : QSplitter(rows > 1 ? Qt::Vertical : Qt::Horizontal, parent), rows(rows), columns(columns) {
  // A drag stops at a pane's minimum size instead of folding the pane away.
  setChildrenCollapsible(false);
  const int count = std::max(rows, columns);
  for (int i = 0; i < count; ++i) {
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addWidget(pane);
    panes.push_back(pane);
    infos.push_back({0, 0, 0});
  }
  // A dragged bar sets the ideal sizes that the next layout keeps.
  connect(this, &QSplitter::splitterMoved, this, [this](int, int) {
    // With tracking off the bar still moves, but the next RecalcLayout returns to the stored
    // ideals.
    if (bar_tracking_enabled == 0) return;
    const QList<int> now = sizes();
    for (int i = 0; i < static_cast<int>(infos.size()) && i < now.size(); ++i) infos[i].ideal = now[i];
  });
}

Mv_MyUpdatedSplitter::~Mv_MyUpdatedSplitter() = default;

int Mv_MyUpdatedSplitter::index_of(int row, int column) const {
  if (row < 0 || column < 0 || row >= rows || column >= columns) return -1;
  return rows > 1 ? row : column;
}

QWidget* Mv_MyUpdatedSplitter::GetPane(int row, int column) const {
  const int i = index_of(row, column);
  return i < 0 ? nullptr : panes[i];
}

int Mv_MyUpdatedSplitter::add_view(int row, int column, QWidget* view) {
  QWidget* pane = GetPane(row, column);
  if (pane == nullptr || view == nullptr) return -1;
  hide_pane_view(row, column);
  view->setParent(pane);
  pane->layout()->addWidget(view);
  // Ids count through the whole splitter, not per pane, so an id alone is enough for show_view to
  // find the pane.
  const int id = next_view_id++;
  view_positions.emplace(id, pane_key(row, column));
  views.emplace(id, view);
  show_in_pane(row, column, id);
  return id;
}

void Mv_MyUpdatedSplitter::show_in_pane(int row, int column, int id) {
  const auto found = views.find(id);
  if (found == views.end() || found->second == nullptr) return;
  // A view shown in another pane than its own moves there (the print page's building
  // view beside the protocol); showing it by id brings it home again.
  QWidget* pane = GetPane(row, column);
  if (pane != nullptr && found->second->parentWidget() != pane) {
    found->second->setParent(pane);
    pane->layout()->addWidget(found->second);
  }
  pane_views[pane_key(row, column)] = id;
  // Needed after a move as well, because setParent hides the widget.
  found->second->show();
}

int Mv_MyUpdatedSplitter::hide_pane_view(int row, int column) {
  const auto shown = pane_views.find(pane_key(row, column));
  if (shown == pane_views.end()) return -1;
  const auto view = views.find(shown->second);
  if (view == views.end() || view->second == nullptr) return -1;
  view->second->hide();
  // The pane's entry stays after hiding, so pane_view_id still reports this id until another view
  // is shown there.
  return shown->second;
}

void Mv_MyUpdatedSplitter::show_view(int id) {
  const auto found = views.find(id);
  if (found == views.end() || found->second == nullptr) return;
  const auto position = view_positions.find(id);
  const int key = position == view_positions.end() ? 0 : position->second;
  // Reverses pane_key: column 2, row 0 is stored as 0x20000 and gives back row 0 and column 2.
  const int row = key & 0xFFFF, column = key >> 16;
  hide_pane_view(row, column);
  show_in_pane(row, column, id);
  RecalcLayout();
}

QWidget* Mv_MyUpdatedSplitter::get_view(int id) const {
  const auto found = views.find(id);
  return found == views.end() ? nullptr : found->second;
}

int Mv_MyUpdatedSplitter::pane_view_id(int row, int column) const {
  const auto shown = pane_views.find(pane_key(row, column));
  return shown == pane_views.end() ? -1 : shown->second;
}

void Mv_MyUpdatedSplitter::SetRowInfo(int row, int ideal, int minimum) {
  if (rows == 1 || row < 0 || row >= rows) return;
  // The minimum is kept twice: infos feeds the layout, the widget's own minimum limits a drag.
  // Nothing moves until the next RecalcLayout.
  infos[row].ideal = ideal;
  infos[row].minimum = minimum;
  panes[row]->setMinimumHeight(minimum);
}

void Mv_MyUpdatedSplitter::SetColumnInfo(int column, int ideal, int minimum) {
  if (rows > 1 || column < 0 || column >= columns) return;
  infos[column].ideal = ideal;
  infos[column].minimum = minimum;
  panes[column]->setMinimumWidth(minimum);
}

void Mv_MyUpdatedSplitter::RecalcLayout() {
  std::vector<Mv_SplitterPane> layout = infos;
  const int available = orientation() == Qt::Horizontal ? width() : height();
  mv_layout_panes(layout, available, handleWidth());
  QList<int> now;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    infos[i].ideal = layout[i].ideal;
    now.append(layout[i].current);
  }
  setSizes(now);
}

void Mv_MyUpdatedSplitter::resizeEvent(QResizeEvent* event) {
  // The base class spreads the new size in its own way first; RecalcLayout then puts the ideals
  // back.
  QSplitter::resizeEvent(event);
  RecalcLayout();
}
