/*
 * Lets the user edit a slab's points, lines and opening points in three grids beside a preview.
 * The grids' data sources read and write the dialog's slab directly, while the preview draws its
 * own copy, so a change shows there only after refresh_preview. Changes to points or lines also
 * repeat the conflict check that enables the correction button. OK rebuilds the loading areas and
 * closes the dialog only when they pass the checks. mv_edit_ceiling_geometry runs all this on a
 * copy of the caller's slab and assigns it back only after acceptance.
 */
#include "Dialogs/MvCeilingEditor.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "App/LocalizedStrings.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"
#include "Project/MvTopology.h"
#include "Tables/MvResultTables.h"
#include "Tables/MvTopologyGrid.h"

namespace {

// Dialog units of the template in pixels (the 8-point dialog font).
QRect dlu(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// The string tables in the interface language.
QString text_of(CDorsellDoc& doc, int id) {
  (void)doc;
  return QString::fromStdString(::load_localized_string(static_cast<unsigned>(id)));
}
CString message_text(int id) { return ::load_localized_string(static_cast<unsigned>(id)).c_str(); }

// The first free id of a sub-object list: one above the largest, 0 for an empty list.
int32_t take_next_id(int32_t& counter, const Mv_ObjectList& list) {
  // A counter of 0 beside a filled list has not been started yet: ids 3 and 7 give 8 and leave the
  // counter at 9. Later calls just count on, so the id of a removed object is not handed out
  // again.
  if (counter == 0 && list.GetSize() > 0) {
    int32_t largest = 0;
    for (int i = 0; i < list.GetSize(); ++i)
      if (const auto* p = mv_list_at<Mv_Point2D>(list, i)) largest = std::max(largest, p->id);
    counter = largest + 1;
  }
  return counter++;
}

// Marks the lines that cross another one; true when there are any. A slab whose lines
// cross traces loading areas that overlap themselves.
bool mark_crossing_lines(Mv_Topology_Ceiling& c) {
  // Compares each pair once and counts only the result 1 of intersect_lines as a crossing. Marks
  // are only added here, so the caller clears old ones first; on_ok then shows the marked lines
  // through refresh_tables.
  bool any = false;
  for (int i = 0; i < c.lines.GetSize(); ++i)
    for (int j = i + 1; j < c.lines.GetSize(); ++j) {
      Mv_Line2D* a = c.line_at(i);
      Mv_Line2D* b = c.line_at(j);
      Mv_Point2D at;
      if (a == nullptr || b == nullptr || c.intersect_lines(*a, *b, at) != 1) continue;
      a->marked = b->marked = 1;
      any = true;
    }
  return any;
}

// The ids of the marked objects of a list (points, lines or opening points).
template <class T>
std::vector<int> marked_ids(const Mv_ObjectList& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.GetSize(); ++i)
    if (const T* o = mv_list_at<T>(list, i); o != nullptr && o->marked != 0) ids.push_back(o->id);
  return ids;
}

template <class T>
void remove_marked(Mv_ObjectList& list) {
  // Runs from the back, so that a removal does not shift an entry still to be visited; going
  // forward, the second of two marked neighbours would be skipped.
  for (int i = list.GetSize() - 1; i >= 0; --i)
    if (const T* o = mv_list_at<T>(list, i); o != nullptr && o->marked != 0) list.RemoveAtC(i);
}

// Covers points and lines only; marks on opening points stay as they are.
void clear_marks(Mv_Topology_Ceiling& c) {
  for (int i = 0; i < c.points.GetSize(); ++i)
    if (Mv_Point2D* p = c.point_at(i)) p->marked = 0;
  for (int i = 0; i < c.lines.GetSize(); ++i)
    if (Mv_Line2D* l = c.line_at(i)) l->marked = 0;
}

}  // namespace

// Rewrites the text as a normalised number and keeps the cursor in place. The return value tells
// only whether there was a field, not whether its text changed.
bool normalize_edit_number(QLineEdit* edit) {
  if (edit == nullptr) return false;
  const std::string typed = edit->text().toStdString();
  CString out;
  int start = edit->cursorPosition(), end = start;
  normalize_number_text(CString(typed.c_str()), out, start, end);
  // setText moves the cursor to the end, so it is called only for a real change and the adjusted
  // position is set afterwards. It does not emit textEdited, so on_tolerance_edited is not entered
  // again from here.
  if (typed != out.GetString()) {
    edit->setText(QString::fromUtf8(out.GetString()));
    edit->setCursorPosition(start);
  }
  return true;
}

// ---- the tables ----

void Mv_Grid_CeilingTable::OnSetup() {
  // Editing starts by typing or with the edit key; the double click is handled in OnDClicked. With
  // Tab navigation off, Tab leaves the grid for the next control.
  mv_setup_result_grid(*this, &dialog.document, 35);
  SetSH_Width(40);
  SetMultiSelectMode(false);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  setTabKeyNavigation(false);
}

void Mv_Grid_CeilingTable::OnDClicked(int col, long row) {
  (void)col, (void)row;
  StartEdit();
}

// A click on a row's side heading toggles its mark when the button is released. The flag changes
// before the redraw because GetCell takes the background colour from it; after_selection then lets
// the derived table update whatever else shows the mark.
void Mv_Grid_CeilingTable::OnSH_LClicked(int col, long row, int updn) {
  (void)col;
  if (updn != UG_BUTTON_UP) return;
  int32_t* flag = selection_of(row);
  if (flag == nullptr) return;
  *flag = *flag != 0 ? 0 : 1;
  RedrawAll();
  after_selection();
}

// Marks all rows unless all are marked already, in which case it clears them: with two of three
// marked, the third joins them. Each row below count() must have an object, since the flag is used
// without a null test.
void Mv_Grid_CeilingTable::OnCB_LClicked(int updn) {
  if (updn != UG_BUTTON_DOWN) return;
  bool all = true;
  for (long r = 0; r < count() && all; ++r) all = *selection_of(r) != 0;
  for (long r = 0; r < count(); ++r) *selection_of(r) = all ? 0 : 1;
  RedrawAll();
  dialog.preview->update();
}

// Enter moves on to the next input cell: from column 0 to column 1, from there to column 0 of the
// next row, and from the last row back to the first. In a table of three rows, column 1 of row 2
// leads to column 0 of row 0.
void Mv_Grid_CeilingTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The cell is read before the base class closes the editor, which could move it. The Enter hint
  // is withheld from the base class, so that the move below is the only one; other hints, such as
  // those of Tab, pass unchanged.
  const int col = GetCurrentCol();
  const long row = GetCurrentRow();
  CUGCtrl::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
  if (hint != QAbstractItemDelegate::SubmitModelCache || row < 0 || count() == 0) return;
  if (col == 0)
    GotoCell(1, row);
  else
    GotoCell(0, row + 1 < count() ? row + 1 : 0);
}

Mv_Grid_CeilingPoints::Mv_Grid_CeilingPoints(Mv_Ceilings_Points_Dialog& dialog, bool holes)
    : Mv_Grid_CeilingTable(dialog) {
  page_id = 355;
  source.dialog = &dialog;
  source.holes = holes;
  setObjectName(holes ? "mv_ceiling_holes" : "mv_ceiling_points");
}

// Gives a pointer to the mark inside the slab's own point, so writing through it changes the slab.
// It is null for the heading row and for rows without a point, and must not be kept once the point
// may be removed.
int32_t* Mv_Grid_CeilingPoints::selection_of(long row) {
  const Mv_ObjectList& list = source.holes ? dialog.ceiling->holes : dialog.ceiling->points;
  Mv_Point2D* p = row >= 0 ? mv_list_at<Mv_Point2D>(list, static_cast<int>(row)) : nullptr;
  return p != nullptr ? &p->marked : nullptr;
}

// Marked points must also reach the preview's copy, which refresh_tables renews. For opening
// points the caller's redraw of the grid is all that happens.
void Mv_Grid_CeilingPoints::after_selection() {
  if (!source.holes) dialog.refresh_tables();
}

Mv_Grid_CeilingLines::Mv_Grid_CeilingLines(Mv_Ceilings_Points_Dialog& dialog) : Mv_Grid_CeilingTable(dialog) {
  page_id = 355;
  source.dialog = &dialog;
  setObjectName("mv_ceiling_lines");
}

int32_t* Mv_Grid_CeilingLines::selection_of(long row) {
  Mv_Line2D* l = row >= 0 ? dialog.ceiling->line_at(static_cast<int>(row)) : nullptr;
  return l != nullptr ? &l->marked : nullptr;
}

void Mv_Grid_CeilingLines::after_selection() { dialog.refresh_tables(); }

void Mv_Grid_CeilingLines::focusInEvent(QFocusEvent* event) {
  CUGCtrl::focusInEvent(event);
  RedrawAll();
}

// ---- data sources ----

namespace {

// The heading of the corner button follows the same test as OnCB_LClicked, so it names what the
// next click does. An empty table counts as fully marked.
QString corner_text(CDorsellDoc& doc, Mv_Grid_CeilingTable& table) {
  bool all = true;
  for (long r = 0; r < table.count() && all; ++r) all = *table.selection_of(r) != 0;
  return text_of(doc, all ? 30875 : 30874);
}

}  // namespace

long Mv_Grid_CeilingPoints_DataSource::GetNumRows() {
  return holes ? dialog->ceiling->holes.GetSize() : dialog->ceiling->points.GetSize();
}

// Row -1 is the heading and column -1 the side heading with the id; columns 0 and 1 are x and y.
// Cells outside these columns give -1, rows without a point 0.
int Mv_Grid_CeilingPoints_DataSource::GetCell(int col, long row, CUGCell* cell) {
  if (col < -1 || col > 1) return -1;
  CDorsellDoc& doc = dialog->document;
  if (row == -1) {
    Mv_Grid_CeilingTable& table = holes ? static_cast<Mv_Grid_CeilingTable&>(*dialog->holes_table)
                                        : static_cast<Mv_Grid_CeilingTable&>(*dialog->points_table);
    cell->set_text((col == -1 ? corner_text(doc, table) : text_of(doc, col == 0 ? 30101 : 30102)).toStdString());
    return UG_SUCCESS;
  }
  const Mv_ObjectList& list = holes ? dialog->ceiling->holes : dialog->ceiling->points;
  const auto* p = row >= 0 ? mv_list_at<Mv_Point2D>(list, static_cast<int>(row)) : nullptr;
  if (p == nullptr) return 0;
  // Set before the value is chosen, so the id and both coordinates of a marked point are all
  // highlighted.
  if (p->marked != 0) cell->set_back_color(MV_GRID_SELECTED_BACK);
  if (col == -1)
    cell->set_number(p->id, 0);
  else
    cell->set_number(col == 0 ? p->x + offset_x : p->y + offset_y, 2);
  return UG_SUCCESS;
}

// Writes an edited cell back to the slab. The offset that GetCell adds is taken off again: with
// offset_x = 10, a typed 12.5 is stored as 2.5.
int Mv_Grid_CeilingPoints_DataSource::SetCell(int col, long row, CUGCell* cell) {
  if (col < -1 || col > 1) return -1;
  Mv_Topology_Ceiling& c = *dialog->ceiling;
  Mv_ObjectList& list = holes ? c.holes : c.points;
  auto* p = row >= 0 ? mv_list_at<Mv_Point2D>(list, static_cast<int>(row)) : nullptr;
  if (p == nullptr) return 0;
  if (col == -1) {
    p->marked = p->marked != 0 ? 0 : 1;
    return 0;
  }
  const double value = mv_grid_cell_value(*cell);
  if (col == 0)
    p->x = value - offset_x;
  else
    p->y = value - offset_y;
  // No line refers to an opening point, so neither the lines nor the conflict check need
  // attention.
  if (holes) {
    dialog->refresh_preview();
    return 0;
  }
  // The lines keep their own copies of their end points.
  for (int i = 0; i < c.lines.GetSize(); ++i) {
    Mv_Line2D* l = c.line_at(i);
    if (l == nullptr) continue;
    // Ends are matched by id, not by position, so other points at the same place do not drag the
    // line along. Without this copy the line would stay at the old coordinates while the table
    // shows the new ones.
    if (l->start.id == p->id) l->start = *p;
    if (l->end.id == p->id) l->end = *p;
  }
  // A moved point can create or remove a conflict, so the correction button is set again before
  // the tables and the preview are renewed.
  dialog->enable_by_conflict_check();
  dialog->refresh_tables();
  return 0;
}

long Mv_Grid_CeilingLines_DataSource::GetNumRows() { return dialog->ceiling->lines.GetSize(); }

// Both columns show point ids, not coordinates, and the side heading shows the line's own id.
int Mv_Grid_CeilingLines_DataSource::GetCell(int col, long row, CUGCell* cell) {
  if (col < -1 || col > 1) return -1;
  CDorsellDoc& doc = dialog->document;
  if (row == -1) {
    cell->set_text((col == -1 ? corner_text(doc, *dialog->lines_table) : text_of(doc, col == 0 ? 103 : 105))
                       .toStdString());
    return UG_SUCCESS;
  }
  const Mv_Line2D* l = row >= 0 ? dialog->ceiling->line_at(static_cast<int>(row)) : nullptr;
  if (l == nullptr) return 0;
  if (l->marked != 0) cell->set_back_color(MV_GRID_SELECTED_BACK);
  cell->set_number(col == -1 ? l->id : col == 0 ? l->start.id : l->end.id, 0);
  return UG_SUCCESS;
}

// Connects one end of the line to the point whose id was typed. An unknown id brings a message and
// -1, and the line stays as it was.
int Mv_Grid_CeilingLines_DataSource::SetCell(int col, long row, CUGCell* cell) {
  if (col < -1 || col > 1) return -1;
  Mv_Topology_Ceiling& c = *dialog->ceiling;
  Mv_Line2D* l = row >= 0 ? c.line_at(static_cast<int>(row)) : nullptr;
  if (l == nullptr) return 0;
  if (col == -1) {
    l->marked = l->marked != 0 ? 0 : 1;
    dialog->refresh_tables();
    return 0;
  }
  // Decimals are cut off: 3.7 looks for point 3.
  const int id = static_cast<int>(mv_grid_cell_value(*cell));
  const Mv_Point2D* found = nullptr;
  for (int i = 0; i < c.points.GetSize() && found == nullptr; ++i)
    if (const Mv_Point2D* p = c.point_at(i); p != nullptr && p->id == id) found = p;
  if (found == nullptr) {
    dialog->document.show_message_box(message_text(30973) + int_to_text(id),
                                      MV_MB_EXCLAMATION);
    return -1;
  }
  // Positions decide here, not ids: a point coincides with an end when x and y each differ by at
  // most its tolerance. With a tolerance of 0.01, ends at x = 1.000 and x = 1.005 with equal y are
  // the same place.
  const Mv_Point2D P = *found;
  const double t = P.tolerance;
  auto coincides = [&](const Mv_Point2D& e) { return std::fabs(P.x - e.x) <= t && std::fabs(P.y - e.y) <= t; };
  // For a line from 1 to 2, typing 2 as its start first moves 1 to the end and then puts 2 at the
  // start, giving 2 to 1. Had the end not been replaced first, both ends would be point 2. A point
  // already lying at the edited end changes nothing.
  Mv_Point2D& own = col == 0 ? l->start : l->end;
  Mv_Point2D& other = col == 0 ? l->end : l->start;
  if (!coincides(own)) {
    // A point at the other end turns the line round instead of shrinking it.
    if (coincides(other)) other = own;
    own = P;
  }
  dialog->enable_by_conflict_check();
  dialog->refresh_tables();
  return 0;
}

// ---- the dialog ----

Mv_Ceilings_Points_Dialog::Mv_Ceilings_Points_Dialog(CDorsellDoc& document_, Mv_Topology_Ceiling& ceiling_, int mode_,
                                                     const Mv_ObjectList& walls, QWidget* parent)
    : QDialog(parent), document(document_), ceiling(&ceiling_), mode(mode_) {
  setObjectName("mv_ceiling_editor");
  setWindowTitle(text_of(document, 30764));
  setSizeGripEnabled(true);
  auto group = [&](int text_id, QRect r) {
    auto* g = new QGroupBox(text_of(document, text_id), this);
    g->setGeometry(r);
    return g;
  };
  auto button = [&](int text_id, QRect r, void (Mv_Ceilings_Points_Dialog::*handler)()) {
    auto* b = new QPushButton(text_of(document, text_id), this);
    b->setGeometry(r);
    // Push buttons in a QDialog are auto-default, and one that has the focus would take Enter away
    // from OK.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  group(30763, dlu(7, 7, 147, 259));
  points_table = new Mv_Grid_CeilingPoints(*this, false);
  points_table->setParent(this);
  points_table->setGeometry(dlu(10, 17, 140, 223));
  button(30026, dlu(27, 245, 50, 14), &Mv_Ceilings_Points_Dialog::add_point)->setObjectName("mv_add_point");
  button(30028, dlu(83, 245, 50, 14), &Mv_Ceilings_Points_Dialog::remove_points);
  group(30762, dlu(157, 7, 138, 258));
  lines_table = new Mv_Grid_CeilingLines(*this);
  lines_table->setParent(this);
  lines_table->setGeometry(dlu(161, 17, 130, 223));
  button(30026, dlu(173, 245, 50, 14), &Mv_Ceilings_Points_Dialog::add_line);
  button(30028, dlu(228, 245, 50, 14), &Mv_Ceilings_Points_Dialog::remove_lines);
  group(30802, dlu(8, 267, 202, 76));
  holes_table = new Mv_Grid_CeilingHoles(*this, true);
  holes_table->setParent(this);
  holes_table->setGeometry(dlu(8, 275, 139, 65));
  button(30026, dlu(153, 275, 50, 14), &Mv_Ceilings_Points_Dialog::add_opening_point);
  button(30028, dlu(153, 293, 50, 14), &Mv_Ceilings_Points_Dialog::remove_opening_points);
  correct_button = button(30845, dlu(216, 271, 80, 14), &Mv_Ceilings_Points_Dialog::correct_conflicts);
  auto* label = new QLabel(text_of(document, 30934), this);
  label->setGeometry(dlu(213, 293, 39, 11));
  tolerance_edit = new QLineEdit(this);
  tolerance_edit->setGeometry(dlu(253, 291, 42, 14));
  tolerance_edit->setText(QString::number(ceiling->conflict_tolerance, 'g', 15));
  // textEdited reports only the user's typing, so the handler may set the text itself without
  // being called again. The event filter below adds the focus changes that this signal does not
  // report.
  connect(tolerance_edit, &QLineEdit::textEdited, this, [this] { on_tolerance_edited(); });
  tolerance_edit->installEventFilter(this);
  preview_frame = group(30348, dlu(300, 7, 366, 318));
  preview = new Mv_DXF_PreviewCtrl(this);
  preview->setGeometry(dlu(303, 17, 359, 262));
  auto check = [&](int text_id, QRect r) {
    auto* b = new QCheckBox(text_of(document, text_id), this);
    b->setGeometry(r);
    return b;
  };
  all_box = check(30765, dlu(305, 283, 99, 10));
  above_box = check(32868, dlu(411, 283, 165, 10));
  below_box = check(32867, dlu(411, 295, 166, 10));
  point_labels_box = check(30819, dlu(305, 309, 101, 10));
  line_labels_box = check(30820, dlu(411, 309, 164, 10));
  all_box->setChecked(true);
  above_box->setChecked(true);
  below_box->setChecked(true);
  // clicked is not emitted by setChecked, so the view handlers can set the boxes without calling
  // each other.
  connect(all_box, &QCheckBox::clicked, this, [this] { view_all_walls(); });
  connect(above_box, &QCheckBox::clicked, this, [this] { view_walls_above(); });
  connect(below_box, &QCheckBox::clicked, this, [this] { view_walls_below(); });
  connect(point_labels_box, &QCheckBox::clicked, this, [this] {
    preview->point_labels = preview->point_labels != 0 ? 0 : 1;
    preview->update();
  });
  connect(line_labels_box, &QCheckBox::clicked, this, [this] {
    preview->line_labels = preview->line_labels != 0 ? 0 : 1;
    preview->update();
  });
  ok_button = new QPushButton("OK", this);
  ok_button->setObjectName("mv_ceiling_ok");
  ok_button->setGeometry(dlu(602, 329, 50, 14));
  ok_button->setDefault(true);
  connect(ok_button, &QPushButton::clicked, this, [this] { on_ok(); });

  // Each grid gets its data source before the first refresh, because refresh_holes and
  // refresh_tables below have the grids read from it. The source is a member of its grid, so it
  // must be addressed through the concrete type.
  for (Mv_Grid_CeilingTable* t : {static_cast<Mv_Grid_CeilingTable*>(points_table),
                                  static_cast<Mv_Grid_CeilingTable*>(lines_table),
                                  static_cast<Mv_Grid_CeilingTable*>(holes_table)}) {
    CUGDataSource* s = t == points_table  ? static_cast<CUGDataSource*>(&points_table->source)
                       : t == lines_table ? static_cast<CUGDataSource*>(&lines_table->source)
                                          : static_cast<CUGDataSource*>(&holes_table->source);
    t->SetDefDataSource(t->AddDataSource(s));
    t->EnableUpdate(true);
    t->OnSetup();
    t->SetGridUsingDataSource(0);
  }
  refresh_holes();
  // While all walls are shown, the boxes for the walls above and below are locked; view_all_walls
  // releases them.
  above_box->setEnabled(false);
  below_box->setEnabled(false);
  preview->ceilings.push_back(std::make_unique<Mv_Topology_Ceiling>(*ceiling));
  // The walls are copied, so switching their visibility in the preview leaves the caller's list
  // untouched.
  for (int i = 0; i < walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(walls, i)) {
      preview->walls.push_back(std::make_unique<Mv_Topology_Wall>(*w));
      if (view_all != 0) preview->walls.back()->shown = 1;
    }
  enable_by_conflict_check();
  refresh_tables();
  // The template's 671 by 349 units come to 1006 by 567 pixels, above the lower limits of 800 and
  // 300 that resizeEvent also applies.
  resize(std::max(dlu(0, 0, 671, 349).width(), 800), std::max(dlu(0, 0, 671, 349).height(), 300));
}

Mv_Ceilings_Points_Dialog::~Mv_Ceilings_Points_Dialog() = default;

// Only the preview with its boxes and the OK button follow the window; the tables on the left keep
// their places. At 1006 by 567 the preview gets 535 by 439 pixels. Below 800 by 300 the layout
// stays at that size and is cut off by the window.
void Mv_Ceilings_Points_Dialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = std::max(event->size().width(), 800), h = std::max(event->size().height(), 300);
  ok_button->setGeometry(w - 127, h - 32, 120, 25);
  preview_frame->setGeometry(450, 12, w - 457, h - 47);
  preview->setGeometry(457, 27, w - 471, h - 128);
  all_box->setGeometry(457, h - 103, 120, 25);
  point_labels_box->setGeometry(457, h - 67, 120, 25);
  above_box->setGeometry(607, h - 103, 120, 25);
  below_box->setGeometry(607, h - 85, 120, 25);
  line_labels_box->setGeometry(607, h - 67, 120, 25);
  // The frame is raised before the preview and the boxes that lie inside it, as a later raise
  // would put it over them.
  for (QWidget* c : {static_cast<QWidget*>(ok_button), preview_frame, static_cast<QWidget*>(preview),
                     static_cast<QWidget*>(all_box), static_cast<QWidget*>(point_labels_box),
                     static_cast<QWidget*>(above_box), static_cast<QWidget*>(below_box),
                     static_cast<QWidget*>(line_labels_box)})
    c->raise();
}

// Replaces the preview's slab by a fresh copy. Changing the slab without calling this leaves the
// old geometry on view.
void Mv_Ceilings_Points_Dialog::refresh_preview() {
  preview->ceilings.clear();
  preview->ceilings.push_back(std::make_unique<Mv_Topology_Ceiling>(*ceiling));
  preview->update();
}

// Points and lines are refreshed together, since an edit in one grid can alter what the other
// shows. The grid of opening points has its own refresh_holes, which leaves the preview alone.
void Mv_Ceilings_Points_Dialog::refresh_tables() {
  for (CUGCtrl* t : {static_cast<CUGCtrl*>(points_table), static_cast<CUGCtrl*>(lines_table)}) {
    t->SetGridUsingDataSource(0);
    t->BestFit(0, t->GetNumberCols() - 1, static_cast<int>(t->GetNumberRows()), 1);
    t->FitToWindow(0, t->GetNumberCols() - 1);
    t->RedrawAll();
  }
  refresh_preview();
}

void Mv_Ceilings_Points_Dialog::refresh_holes() {
  holes_table->SetGridUsingDataSource(0);
  holes_table->BestFit(0, 1, static_cast<int>(holes_table->GetNumberRows()), 1);
  holes_table->FitToWindow(0, 1);
  holes_table->RedrawAll();
}

// The same routine answers here with false and corrects with true in correct_conflicts, so the
// button's state always comes from its result.
void Mv_Ceilings_Points_Dialog::enable_by_conflict_check() {
  correct_button->setEnabled(ceiling->resolve_line_conflicts(false));
}

// With nothing marked there is no question and the answer is no, so callers leave their list
// alone.
bool Mv_Ceilings_Points_Dialog::ask_removal(const std::vector<int>& ids) {
  if (ids.empty()) return false;
  return document.show_message_box(mv_delete_question(document, ids).c_str(), MV_MB_YESNO_EXCLAMATION) == MV_IDYES;
}

void Mv_Ceilings_Points_Dialog::add_point() {
  // The new point starts at the stored origin, which the grid shows as the offsets, until its
  // coordinates are typed in.
  Mv_Point2D* p = new Mv_Point2D(0.0, 0.0, MV_POINT_TOLERANCE);
  p->id = take_next_id(ceiling->next_point_id, ceiling->points);
  mv_list_append(ceiling->points, p);
  enable_by_conflict_check();
  refresh_tables();
}

void Mv_Ceilings_Points_Dialog::remove_points() {
  if (ask_removal(marked_ids<Mv_Point2D>(ceiling->points))) {
    // The index advances only past points that stay, because after a removal the next point has
    // moved to the same index. remove_point is used instead of remove_marked since it can refuse a
    // point.
    for (int i = 0; i < ceiling->points.GetSize();) {
      const Mv_Point2D* p = ceiling->point_at(i);
      if (p == nullptr || p->marked == 0) {
        ++i;
        continue;
      }
      // A used point that the engineer keeps ends the removal.
      if (!ceiling->remove_point(i)) return;
    }
  }
  enable_by_conflict_check();
  refresh_tables();
}

void Mv_Ceilings_Points_Dialog::add_line() {
  if (ceiling->insert_next_line() == nullptr)
    document.show_message_box(message_text(30730), MV_MB_EXCLAMATION);
  enable_by_conflict_check();
  refresh_tables();
}

void Mv_Ceilings_Points_Dialog::remove_lines() {
  if (ask_removal(marked_ids<Mv_Line2D>(ceiling->lines))) remove_marked<Mv_Line2D>(ceiling->lines);
  enable_by_conflict_check();
  refresh_tables();
}

void Mv_Ceilings_Points_Dialog::add_opening_point() {
  Mv_Point2D* p = new Mv_Point2D(0.0, 0.0, MV_POINT_TOLERANCE);
  // Opening points count with their own counter, so an opening point and a slab point may have the
  // same id.
  p->id = take_next_id(ceiling->next_hole_id, ceiling->holes);
  mv_list_append(ceiling->holes, p);
  refresh_holes();
  refresh_preview();
}

void Mv_Ceilings_Points_Dialog::remove_opening_points() {
  if (ask_removal(marked_ids<Mv_Point2D>(ceiling->holes))) remove_marked<Mv_Point2D>(ceiling->holes);
  refresh_holes();
  refresh_preview();
}

// Switches all walls on or off and takes the other two views along. Turning it off therefore hides
// every wall, and the released boxes then bring back the walls above or below.
void Mv_Ceilings_Points_Dialog::view_all_walls() {
  view_all = view_all != 0 ? 0 : 1;
  view_above = view_below = view_all;
  above_box->setEnabled(view_all == 0);
  below_box->setEnabled(view_all == 0);
  for (auto& w : preview->walls) w->shown = view_all;
  all_box->setChecked(view_all != 0);
  above_box->setChecked(view_above != 0);
  below_box->setChecked(view_below != 0);
  preview->update();
}

void Mv_Ceilings_Points_Dialog::view_walls_above() {
  view_above = view_above != 0 ? 0 : 1;
  // A wall stands on the slab when its foot is less than 0.1 from level plus height: with level
  // 3.0 and height 0.2, a foot at 3.25 counts and one at 3.35 does not.
  for (auto& w : preview->walls)
    if (std::fabs(ceiling->level + ceiling->height - w->z0) < 0.1) w->shown = view_above != 0 || view_all != 0;
  above_box->setChecked(view_above != 0);
  preview->update();
}

void Mv_Ceilings_Points_Dialog::view_walls_below() {
  view_below = view_below != 0 ? 0 : 1;
  // Here the wall's top is compared with the slab's level: a wall from 0.0 with height 3.0 lies
  // below a slab at level 3.0.
  for (auto& w : preview->walls)
    if (std::fabs(ceiling->level - (w->z0 + w->height)) < 0.1) w->shown = view_below != 0 || view_all != 0;
  below_box->setChecked(view_below != 0);
  preview->update();
}

// The marks on points and lines are dropped after the correction, and the tables come last so that
// they show the new geometry without them.
void Mv_Ceilings_Points_Dialog::correct_conflicts() {
  correct_button->setEnabled(ceiling->resolve_line_conflicts(true));
  clear_marks(*ceiling);
  refresh_tables();
}

void Mv_Ceilings_Points_Dialog::on_tolerance_edited() {
  normalize_edit_number(tolerance_edit);
  const std::string text = tolerance_edit->text().toStdString();
  // A lone minus is the start of a number still being typed, so the stored tolerance stays until
  // more follows; eventFilter restores the text if the field is left like this.
  if (text == "-") return;
  // The tolerance is stored only when the document agrees to the change; otherwise the field
  // returns to the stored value.
  if (document.confirm_input_change(0))
    ceiling->conflict_tolerance = parse_number(text.c_str());
  else
    tolerance_edit->setText(QString::number(ceiling->conflict_tolerance, 'g', 15));
}

// Only watches the tolerance field: the events still go on to the base class, so the field handles
// its focus as usual.
bool Mv_Ceilings_Points_Dialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tolerance_edit) {
    if (event->type() == QEvent::FocusIn)
      normalize_edit_number(tolerance_edit);
    else if (event->type() == QEvent::FocusOut && tolerance_edit->text() == "-")
      tolerance_edit->setText(QString::number(ceiling->conflict_tolerance, 'g', 15));
  }
  return QDialog::eventFilter(watched, event);
}

void Mv_Ceilings_Points_Dialog::on_ok() {
  // Old marks go first, so that the user's selection is not mistaken for the crossing lines marked
  // below.
  clear_marks(*ceiling);
  const bool built = ceiling->build_loading_areas() > 0;
  // The checks run from left to right and stop at the first failure, so crossing lines are sought
  // only once the loading areas exist and have passed. On failure the dialog stays open with its
  // tables refreshed.
  if (built && ceiling->check_loading_areas() && !mark_crossing_lines(*ceiling)) {
    // Area and centroid are brought up to date with the edited geometry before the slab can be
    // handed back. If the document then declines the change, the dialog ends as cancelled and the
    // edits are dropped with the copy.
    ceiling->compute_area_and_centroid();
    if (document.confirm_input_change(0))
      accept();
    else
      reject();
    return;
  }
  refresh_tables();
  document.show_message_box(message_text(30731), MV_MB_EXCLAMATION);
}

bool mv_edit_ceiling_geometry(CDorsellDoc& document, Mv_Topology_Ceiling& ceiling, QWidget* parent, int mode,
                              const Mv_ObjectList* walls, double offset_x, double offset_y) {
  Mv_Topology_Ceiling copy(ceiling);
  // A slab without points gets them from its outline, so that the grids have something to edit.
  // This happens on the copy, so cancelling leaves the caller's slab without them.
  if (copy.points.GetSize() == 0) copy.build_points_from_outline();
  Mv_Ceilings_Points_Dialog dialog(document, copy, mode, walls != nullptr ? *walls : document.walls, parent);
  // The offsets shift only the coordinates shown and typed in the two point grids; the slab keeps
  // its own.
  for (Mv_Grid_CeilingPoints* table : {dialog.points_table, dialog.holes_table}) {
    table->source.offset_x = offset_x;
    table->source.offset_y = offset_y;
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  // Reached only after acceptance; it also carries over the conflict tolerance set in the dialog.
  ceiling = copy;
  return true;
}
