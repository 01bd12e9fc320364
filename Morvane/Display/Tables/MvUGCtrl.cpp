/*
 * Shows a table in a Qt view while the contents stay in a data source: the view asks the model,
 * the model asks cell_of, and cell_of asks the default source for one cell at a time. Column or
 * row -1 addresses a heading, so headings, corner and cells share that path. An edit runs the
 * other way, from setData through OnEditFinish and SetCell to the source, which accepts or refuses
 * it. A source is registered with AddDataSource and chosen with SetDefDataSource;
 * SetGridUsingDataSource then takes over its row and column counts. Sources are held as plain
 * pointers, so one must live as long as the grid reads from it.
 */
#include "Tables/MvUGCtrl.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Project/MvProjectDocument.h"

namespace {

// Red lies in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. The top byte is
// ignored.
QColor to_qcolor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Centre wins over right when both bits are set, and neither bit means left.
Qt::Alignment to_qt_alignment(int a) {
  Qt::Alignment h = Qt::AlignLeft;
  if (a & UG_ALIGNCENTER) h = Qt::AlignHCenter;
  else if (a & UG_ALIGNRIGHT) h = Qt::AlignRight;
  return h | Qt::AlignVCenter;
}

}  // namespace

// The sign is judged on the printed text, after rounding: -0.0004 with 3 decimals prints "-0.000",
// reads back as zero and becomes "0.000", while -0.0006 prints "-0.001" and keeps its sign.
// Decimals outside 0 to 15 are clamped.
QString mv_ug_number_text(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 15), value);
  // A small negative value prints as 0, not as "-0.000".
  if (text[0] == '-' && std::isfinite(value) && std::strtod(text, nullptr) == 0.0) return QString::fromUtf8(text + 1);
  return QString::fromUtf8(text);
}

// Fills each line with as many words as fit and keeps the line breaks already in the text. With
// room for ten characters of equal width, "Height of sill" becomes "Height of" and "sill". A word
// wider than the width is not split; heading_min_width exists to keep columns wide enough for it.
QString mv_wrap_heading(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList out;
  for (const QString& line : text.split('\n')) {
    // A line that fits stays as it is written.
    if (metrics.horizontalAdvance(line) <= width) {
      out << line;
      continue;
    }
    QString current;
    for (const QString& word : line.split(' ', Qt::SkipEmptyParts)) {
      const QString longer = current.isEmpty() ? word : current + ' ' + word;
      // The test for an empty line keeps a too wide first word from putting a blank line before
      // itself.
      if (!current.isEmpty() && metrics.horizontalAdvance(longer) > width) {
        out << current;
        current = word;
      } else {
        current = longer;
      }
    }
    out << current;
  }
  return out.join('\n');
}

// The table model that answers the view from the grid's default data source at the
// moment of drawing; it keeps nothing of the data.
class Mv_UGModel : public QAbstractTableModel {
 public:
  // The grid is also the model's Qt parent, so Qt deletes the model with it.
  explicit Mv_UGModel(CUGCtrl& grid) : QAbstractTableModel(&grid), grid(grid) {}

  // A cell has no child rows; a flat table must answer 0 for a valid parent.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(grid.number_rows);
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid.number_cols; }

  // Takes plain column and row numbers because headings and the corner use -1, for which no valid
  // model index exists. Text, colours and tool tip come from the source's cell, alignment and font
  // from the style passed in. A cell the source does not supply shows empty text on the default
  // background.
  QVariant cell_data(int col, long row, int role, const CUGCellStyle& style) const {
    CUGCell cell;
    const bool has = grid.cell_of(col, row, cell) == UG_SUCCESS;
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        if (!has) return QString();
        return cell.is_number ? mv_ug_number_text(cell.number, cell.decimals) : QString::fromStdString(cell.text);
      case Qt::BackgroundRole:
        return to_qcolor(has && cell.has_back_color ? cell.back_color : grid.OnGetDefBackColor(0));
      case Qt::ForegroundRole:
        if (has && cell.has_text_color) return to_qcolor(cell.text_color);
        return QVariant();
      case Qt::ToolTipRole:
        if (has && !cell.tool_tip.empty()) return QString::fromStdString(cell.tool_tip);
        return QVariant();
      case Qt::TextAlignmentRole: return QVariant::fromValue(to_qt_alignment(style.alignment));
      case Qt::FontRole:
        if (style.font_index >= 0) return grid.font_of(style.font_index);
        return QVariant();
      default: return QVariant();
    }
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return QVariant();
    // A check box shows its box, not its text.
    if (role == Qt::DisplayRole || role == Qt::CheckStateRole) {
      CUGCell cell;
      if (grid.cell_of(index.column(), index.row(), cell) == UG_SUCCESS && cell.check_box) {
        if (role == Qt::DisplayRole) return QString();
        // Only the exact text "1" counts as checked.
        return cell.text == "1" ? Qt::Checked : Qt::Unchecked;
      }
      // An empty answer means no box at all; Unchecked would draw an empty box in ordinary cells.
      if (role == Qt::CheckStateRole) return QVariant();
    }
    return cell_data(index.column(), index.row(), role, grid.grid_default);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // cell_data would return a colour for headings too; the empty answer leaves their background
    // to the widget style.
    if (role == Qt::BackgroundRole) return QVariant();
    if (orientation == Qt::Horizontal) {
      const QVariant text = cell_data(section, -1, role, grid.heading_default);
      if (role != Qt::DisplayRole) return text;
      // The 8 pixels of margin must match those in fit_headings, or the heading would wrap into a
      // different number of lines than its height was computed for.
      return mv_wrap_heading(text.toString(), QFontMetrics(grid.horizontalHeader()->font()),
                             grid.columnWidth(section) - 8);
    }
    return cell_data(-1, section, role, grid.heading_default);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Whether an edit is kept is the data source's decision.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const QString text = value.toString();
    // OnEditFinish can veto the edit by returning 0; nothing then reaches the source.
    if (grid.OnEditFinish(index.column(), index.row(), text, false) == 0) return false;
    CUGCell cell;
    cell.set_text(text.toStdString());
    // A cell that shows a number takes only a number: the source gets the number read
    // from the text (comma or point), and a text that is no number is refused.
    CUGCell shown;
    if (grid.cell_of(index.column(), index.row(), shown) == UG_SUCCESS && shown.takes_number) {
      double number = 0.0;
      if (!mv_grid_cell_number(cell, number)) {
        grid.OnEditRefused(index.column(), index.row(), MV_GRID_NOT_A_NUMBER);
        Q_EMIT dataChanged(index, index);
        return false;
      }
      // The typed number goes on with the decimals of the cell as shown, since the text itself
      // carries no such setting.
      cell.set_number(number, shown.decimals);
    }
    const bool stored = grid.SetCell(index.column(), index.row(), &cell) == UG_SUCCESS;
    // A refused edit shows the stored value again.
    Q_EMIT dataChanged(index, index);
    return stored;
  }

  // For changed row or column counts. A reset makes the view drop its current cell, which refresh
  // keeps.
  void reset() {
    beginResetModel();
    endResetModel();
  }
  void refresh() {
    // An empty table has no valid corner cells to name as the changed range; the headings below
    // are still reported.
    if (rowCount(QModelIndex()) > 0 && columnCount(QModelIndex()) > 0)
      Q_EMIT dataChanged(index(0, 0), index(rowCount(QModelIndex()) - 1, columnCount(QModelIndex()) - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, grid.number_cols - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, 0, std::max(0L, grid.number_rows - 1));
  }

 private:
  CUGCtrl& grid;
};

CUGCtrl::CUGCtrl(QWidget* parent) : QTableView(parent) {
  model_ = new Mv_UGModel(*this);
  setModel(model_);
  // Clicks and keys open no editor; StartEdit does so explicitly.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Only a current cell, marked by the focus rectangle: the selection's fill would paint
  // over the cell's own colours (a warning's red text among them).
  setSelectionMode(QAbstractItemView::NoSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Button-down and button-up of cells and headings, as the kit reports them.
  connect(this, &QAbstractItemView::pressed, this,
          [this](const QModelIndex& i) { OnLClicked(i.column(), i.row(), UG_BUTTON_DOWN); });
  // Qt reports a click only when the button is released over the cell where it was pressed, so a
  // button-down may have no matching button-up.
  connect(this, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& i) { OnLClicked(i.column(), i.row(), UG_BUTTON_UP); });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { OnDClicked(i.column(), i.row()); });
  connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int c) { OnTH_LClicked(c, -1, UG_BUTTON_DOWN); });
  // A column the user widens or narrows wraps its heading anew.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fit_headings(); });
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { OnTH_LClicked(c, -1, UG_BUTTON_UP); });
  connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int r) { OnSH_LClicked(-1, r, UG_BUTTON_DOWN); });
  connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int r) { OnSH_LClicked(-1, r, UG_BUTTON_UP); });
  connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int r) { OnSH_DClicked(-1, r); });
  // The view's corner button is its only direct button child.
  for (QAbstractButton* b : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
    corner = b;
    // Cuts the view's own select-all from the button, leaving the corner to OnCB_LClicked. This
    // must precede the two connects below, which have the same receiver and would be removed as
    // well.
    b->disconnect(this);
    b->installEventFilter(this);
    connect(b, &QAbstractButton::pressed, this, [this] { OnCB_LClicked(UG_BUTTON_DOWN); });
    connect(b, &QAbstractButton::released, this, [this] { OnCB_LClicked(UG_BUTTON_UP); });
  }
}

// Replaces the corner button's painting with a single heading section that carries the text of
// cell (-1, -1). Returning true stops the button from painting over it; other events pass through.
bool CUGCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched != corner || event->type() != QEvent::Paint) return QTableView::eventFilter(watched, event);
  QPainter painter(corner);
  QStyleOptionHeader option;
  option.initFrom(corner);
  option.rect = corner->rect();
  option.position = QStyleOptionHeader::OnlyOneSection;
  option.text = QuickGetText(-1, -1);
  option.textAlignment = to_qt_alignment(heading_default.alignment);
  if (heading_default.font_index >= 0) painter.setFont(font_of(heading_default.font_index));
  style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
  return true;
}

CUGCtrl::~CUGCtrl() = default;

// Puts the grid in the placeholder's position with its font and makes the page its Qt parent.
// OnSetup runs before OnSheetSetup, and both run after the grid has its final parent and geometry.
bool CUGCtrl::AttachGrid(QWidget* page, QWidget* placeholder) {
  if (page == nullptr || placeholder == nullptr) return false;
  setParent(page);
  setGeometry(placeholder->geometry());
  setFont(placeholder->font());
  placeholder->hide();
  // Changing the parent hides a widget, so it has to be shown explicitly.
  show();
  OnSetup();
  OnSheetSetup(0);
  return true;
}

// Returns an index for font_of. A repeated height, weight and face yields the index already given
// out; the other parameters have no effect. A null face is stored as empty, which keeps the grid's
// own family.
int CUGCtrl::AddFont(int height, int, int, int, int weight, int, int, int, int, int, int, int, int, const char* face) {
  const std::string name = face != nullptr ? face : "";
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i].height == height && fonts[i].weight == weight && fonts[i].face == name) return static_cast<int>(i);
  fonts.push_back({height, weight, name});
  return static_cast<int>(fonts.size()) - 1;
}

// Starts from the grid's current font and overrides what the entry sets; an index out of range
// returns that font unchanged.
QFont CUGCtrl::font_of(int index) const {
  QFont f = font();
  if (index < 0 || index >= static_cast<int>(fonts.size())) return f;
  const Mv_UGFont& u = fonts[index];
  if (!u.face.empty()) f.setFamily(QString::fromStdString(u.face));
  // The sign of the height is dropped, so -13 and 13 both give 13 pixels; 0 keeps the current
  // size.
  if (u.height != 0) f.setPixelSize(std::abs(u.height));
  // A face has its regular and bold cut; the nearer one to the weight is drawn.
  f.setBold(u.weight >= 550);
  return f;
}

void CUGCtrl::apply_font() {
  if (grid_default.font_index >= 0) setFont(font_of(grid_default.font_index));
  if (heading_default.font_index >= 0) {
    horizontalHeader()->setFont(font_of(heading_default.font_index));
    verticalHeader()->setFont(font_of(heading_default.font_index));
  }
}

void CUGCtrl::SetGridDefault(const CUGCellStyle* style) {
  grid_default = *style;
  // Multi-line cells wrap at the line breaks of their texts.
  setWordWrap(grid_default.cell_type_ex == UGCT_NORMALMULTILINE);
  apply_font();
}

void CUGCtrl::SetHeadingDefault(const CUGCellStyle* style) {
  heading_default = *style;
  apply_font();
}

void CUGCtrl::SetTH_Height(int height) {
  // Kept as the least height: fit_headings may go above it for wrapped headings but never below
  // it.
  top_heading_height = height;
  horizontalHeader()->setFixedHeight(height);
  fit_headings();
}

// Width at which the longest word of the heading stays whole. The 10 pixels cover the 8 that
// wrapping subtracts: a 42 pixel word needs a column of 52, which leaves 44 for the text. An empty
// heading sets no minimum.
int CUGCtrl::heading_min_width(int col) {
  const QFontMetrics metrics(horizontalHeader()->font());
  int widest = 0;
  for (const QString& word : QuickGetText(col, -1).split(QRegularExpression("[ \\n]"), Qt::SkipEmptyParts))
    widest = std::max(widest, metrics.horizontalAdvance(word));
  return widest > 0 ? widest + 10 : 0;
}

// The visible column with the most wrapped lines sets the height for the row. Three lines at a
// spacing of 15 need 3 * 15 + 8 = 53 pixels; a set height of 40 grows to 53, one of 60 stays. Must
// run after widths, heading texts or the heading font change.
void CUGCtrl::fit_headings() {
  const QFontMetrics metrics(horizontalHeader()->font());
  int lines = 0;
  for (int c = 0; c < number_cols; ++c)
    if (!isColumnHidden(c))
      lines = std::max<int>(lines, mv_wrap_heading(QuickGetText(c, -1), metrics, columnWidth(c) - 8).count('\n') + 1);
  const int needed = lines * metrics.lineSpacing() + 8;
  const int height = std::max(top_heading_height, needed);
  if (horizontalHeader()->height() != height) horizontalHeader()->setFixedHeight(height);
}

void CUGCtrl::SetSH_Width(int width) {
  // FitToWindow subtracts this width from the space it shares out.
  side_heading_width = width;
  if (width <= 0) {
    verticalHeader()->hide();
  } else {
    verticalHeader()->show();
    verticalHeader()->setFixedWidth(width);
  }
}

int CUGCtrl::SetColWidth(int col, int width) {
  if (col < 0 || col >= number_cols) return UG_ERROR;
  setColumnWidth(col, width);
  return UG_SUCCESS;
}

int CUGCtrl::GetColWidth(int col) const { return col >= 0 && col < number_cols ? columnWidth(col) : 0; }

// The returned ID is the source's position in the list, as SetDefDataSource and
// SetGridUsingDataSource expect it. Registering does not make it the default.
int CUGCtrl::AddDataSource(CUGDataSource* source) {
  if (source == nullptr || static_cast<int>(sources.size()) >= UG_MAX_DATA_SOURCES) return UG_ERROR;
  sources.push_back(source);
  source->m_ctrl = this;
  source->m_ID = static_cast<int>(sources.size()) - 1;
  return source->m_ID;
}

int CUGCtrl::SetDefDataSource(int index) {
  if (index < 0 || index >= static_cast<int>(sources.size())) return UG_ERROR;
  default_source = index;
  return UG_SUCCESS;
}

CUGDataSource* CUGCtrl::current_source() const {
  return default_source >= 0 && default_source < static_cast<int>(sources.size()) ? sources[default_source] : nullptr;
}

// Takes only the counts from the source at this index; the cells are still read from the default
// source, so both should name the same one. Call it again when rows are added or removed, because
// RedrawAll does not ask for the counts.
int CUGCtrl::SetGridUsingDataSource(int index) {
  if (index < 0 || index >= static_cast<int>(sources.size())) return UG_ERROR;
  CUGDataSource* s = sources[index];
  const long rows = std::max(0L, s->GetNumRows());
  const int cols = std::max(0, s->GetNumCols());
  // With unchanged counts a refresh is enough, and the user's current cell survives it.
  if (rows != number_rows || cols != number_cols) {
    number_rows = rows;
    number_cols = cols;
    model_->reset();
  } else {
    model_->refresh();
  }
  return UG_SUCCESS;
}

void CUGCtrl::SetMultiSelectMode(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);
}

int CUGCtrl::cell_of(int col, long row, CUGCell& cell) const {
  CUGDataSource* s = current_source();
  if (s == nullptr) return UG_NA;
  return s->GetCell(col, row, &cell);
}

// Gives the text as displayed, with numbers formatted, and accepts -1 for headings. For a check
// box it returns the stored text, which data() hides from the view.
QString CUGCtrl::QuickGetText(int col, long row) {
  return model_->cell_data(col, row, Qt::DisplayRole, grid_default).toString();
}

int CUGCtrl::SetCell(int col, long row, CUGCell* cell) {
  CUGDataSource* s = current_source();
  if (s == nullptr) return UG_ERROR;
  // Every result other than success becomes UG_ERROR, so callers have two outcomes to handle.
  return s->SetCell(col, row, cell) == UG_SUCCESS ? UG_SUCCESS : UG_ERROR;
}

// The message is copied into the delayed call because the caller's string may be gone by then.
// With the grid as context, the call is dropped if the grid is destroyed first.
void CUGCtrl::OnEditRefused(int col, long row, const std::string& message) {
  (void)col, (void)row;
  // After the editor has closed: a box over an open editor takes its focus, and the
  // editor would hand its text in once more.
  QTimer::singleShot(0, this, [message] {
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document())
      doc->show_message_box(message.c_str(), MV_MB_EXCLAMATION);
  });
}

void CUGCtrl::OnSH_DClicked(int col, long row) {
  (void)col;
  CUGCell cell;
  if (cell_of(-1, row, cell) != UG_SUCCESS) return;
  // The heading's cell goes back unchanged: the SetCell call with column -1 is itself the news of
  // the double click, and the redraw shows whatever the source did with it.
  SetCell(-1, row, &cell);
  RedrawAll();
}

// Sizes columns by their widest text line in the first rows_to_measure rows; bit 1 of flag adds
// the unwrapped heading. Longer texts further down are not seen.
void CUGCtrl::BestFit(int first_col, int last_col, int rows_to_measure, int flag) {
  first_col = std::max(first_col, 0);
  last_col = std::min(last_col, number_cols - 1);
  const QFontMetrics cells(font()), headings(horizontalHeader()->font());
  const long rows = std::min<long>(rows_to_measure, number_rows);
  auto width_of = [](const QFontMetrics& m, const QString& text) {
    int w = 0;
    for (const QString& line : text.split('\n')) w = std::max(w, m.horizontalAdvance(line));
    return w;
  };
  if (static_cast<int>(content_widths.size()) < number_cols) content_widths.resize(number_cols, 0);
  for (int c = first_col; c <= last_col; ++c) {
    int w = 0;
    for (long r = 0; r < rows; ++r) w = std::max(w, width_of(cells, QuickGetText(c, r)));
    // Recorded before the heading is counted, so FitToWindow may narrow the column again. With a
    // 40 pixel text and a 70 pixel heading line under flag 1, 48 is recorded while the column
    // becomes at least 78.
    content_widths[c] = w > 0 ? w + 8 : 0;
    if (flag & 1) w = std::max(w, width_of(headings, QuickGetText(c, -1)));
    setColumnWidth(c, std::max(w + 8, heading_min_width(c)));
  }
  fit_headings();
}

// Shares the width left by the other columns among the given ones in proportion to their present
// widths. Columns of 100, 50 and 50 in a space of 301 become 150, 75 and 76. Minimum widths come
// last and may push the total beyond the window.
void CUGCtrl::FitToWindow(int first_col, int last_col) {
  first_col = std::max(first_col, 0);
  last_col = std::min(last_col, number_cols - 1);
  if (last_col < first_col) return;
  int others = 0;
  for (int c = 0; c < number_cols; ++c)
    if (c < first_col || c > last_col) others += columnWidth(c);
  // The client width less the row headings; the viewport's own width lags behind a resize.
  const int client = width() - 2 * frameWidth() - (side_heading_width > 0 ? side_heading_width : 0);
  const int space = client - others;
  int total = 0;
  for (int c = first_col; c <= last_col; ++c) total += columnWidth(c);
  if (space <= 0 || total <= 0) return;
  int used = 0;
  for (int c = first_col; c < last_col; ++c) {
    // The product is formed in 64 bits so that it cannot overflow before the division.
    const int w = static_cast<int>(static_cast<long long>(columnWidth(c)) * space / total);
    setColumnWidth(c, w);
    used += w;
  }
  // The last column takes the remainder, so pixels lost to rounding down leave no gap at the edge.
  setColumnWidth(last_col, space - used);
  // No column so narrow that a word of its heading or a text of its cells is cut; the
  // table scrolls instead.
  for (int c = first_col; c <= last_col; ++c)
    if (const int least = std::max(heading_min_width(c), content_min_width(c)); columnWidth(c) < least)
      setColumnWidth(c, least);
  fit_headings();
}

// 0 until BestFit has measured the column; FitToWindow then respects only the heading's minimum.
int CUGCtrl::content_min_width(int col) const {
  return col >= 0 && col < static_cast<int>(content_widths.size()) ? content_widths[col] : 0;
}

void CUGCtrl::RedrawAll() {
  // Requests made while updates are off are not remembered, so a redraw is needed after turning
  // them on.
  if (!updates_enabled) return;
  model_->refresh();
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

int CUGCtrl::GotoCell(int col, long row) {
  if (col < 0 || col >= number_cols || row < 0 || row >= number_rows) return UG_ERROR;
  setCurrentIndex(model_->index(static_cast<int>(row), col));
  return UG_SUCCESS;
}

// -1 means no current cell, but cell_of and SetCell take -1 as a heading, so test for it before
// passing it on.
int CUGCtrl::GetCurrentCol() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
long CUGCtrl::GetCurrentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// Works on the current cell, which GotoCell can set first, and opens the editor even though the
// edit triggers are off.
int CUGCtrl::StartEdit() {
  if (!currentIndex().isValid()) return UG_ERROR;
  edit(currentIndex());
  return UG_SUCCESS;
}

void CUGCtrl::resizeEvent(QResizeEvent* event) { QTableView::resizeEvent(event); }
