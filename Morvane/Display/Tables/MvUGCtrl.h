// The grid kit of the program's tables over Qt's table view: a control (CUGCtrl) that
// asks a registered data source (CUGDataSource) for every cell when it draws, and hands
// clicks, double clicks and finished edits to virtual handlers, the call pattern of the
// original kit. Columns and rows are numbered from 0; headings are -1.
#pragma once

#include <QFontMetrics>
#include <QTableView>
#include <QString>

#include <string>
#include <vector>

#include "Calculate/MvGridCell.h"

using CUGCell = Mv_GridCell;

class CUGCtrl;
class Mv_UGModel;

// The kit's answers.
inline constexpr int UG_SUCCESS = 0;
inline constexpr int UG_ERROR = -1;
inline constexpr int UG_NA = MV_UG_NA;
// The kit takes this many data sources per grid.
inline constexpr int UG_MAX_DATA_SOURCES = 63;
// Button-down and button-up of the click handlers.
inline constexpr int UG_BUTTON_DOWN = 1, UG_BUTTON_UP = 0;

class CUGDataSource {
 public:
  virtual ~CUGDataSource() = default;
  virtual long GetNumRows() { return 0; }
  virtual int GetNumCols() { return 0; }
  // Fills the cell; UG_SUCCESS, or UG_NA where there is nothing to show.
  virtual int GetCell(int col, long row, CUGCell* cell) {
    (void)col, (void)row, (void)cell;
    return UG_NA;
  }
  // Stores an edit; a source that does not override it refuses every edit.
  virtual int SetCell(int col, long row, CUGCell* cell) {
    (void)col, (void)row, (void)cell;
    return UG_ERROR;
  }

  CUGCtrl* m_ctrl = nullptr;
  int m_ID = -1;
};

// Alignments and the multi-line cell type of the default cells.
inline constexpr int UG_ALIGNLEFT = 1, UG_ALIGNRIGHT = 2, UG_ALIGNCENTER = 4;
inline constexpr int UGCT_NORMALMULTILINE = 2;

// What the grid's and the headings' default cells give every cell.
struct CUGCellStyle {
  int font_index = -1;  // -1: the grid's own font
  int alignment = UG_ALIGNLEFT;
  int cell_type_ex = 0;
};

// The heading's lines broken at blanks so that each fits the width where it can (a word
// longer than the width stands alone on its line).
QString mv_wrap_heading(const QString& text, const QFontMetrics& metrics, int width);

// The kit's font record: what AddFont was given.
struct Mv_UGFont {
  int height = 0, weight = 0;
  std::string face;
};

class CUGCtrl : public QTableView {
 public:
  explicit CUGCtrl(QWidget* parent = nullptr);
  ~CUGCtrl() override;

  // Takes over the placeholder control of a page (its place, parent and font) and runs
  // OnSetup and OnSheetSetup(0). false when the page has no such control.
  bool AttachGrid(QWidget* page, QWidget* placeholder);

  // ---- set-up ----
  // The index of an equal font already registered, else of a new one.
  int AddFont(int height, int width, int escapement, int orientation, int weight, int italic, int underline,
              int strikeout, int charset, int out_precision, int clip_precision, int quality, int pitch,
              const char* face);
  int GetFontCount() const { return static_cast<int>(fonts.size()); }
  QFont font_of(int index) const;
  void GetGridDefault(CUGCellStyle* style) const { *style = grid_default; }
  void SetGridDefault(const CUGCellStyle* style);
  void GetHeadingDefault(CUGCellStyle* style) const { *style = heading_default; }
  void SetHeadingDefault(const CUGCellStyle* style);
  void SetTH_Height(int height);
  int GetTH_Height() const { return top_heading_height; }
  void SetSH_Width(int width);
  int GetSH_Width() const { return side_heading_width; }
  // Acts only on a column that exists.
  int SetColWidth(int col, int width);
  int GetColWidth(int col) const;
  // The index of the registered source, UG_ERROR when the kit holds its maximum.
  int AddDataSource(CUGDataSource* source);
  int GetDataSourceCount() const { return static_cast<int>(sources.size()); }
  int SetDefDataSource(int index);
  // Takes the row and column counts from the source.
  int SetGridUsingDataSource(int index);
  void EnableUpdate(bool on) { updates_enabled = on; }
  void SetMultiSelectMode(bool on);
  long GetNumberRows() const { return number_rows; }
  int GetNumberCols() const { return number_cols; }

  // ---- drawing ----
  // Widths from the texts of the columns (the headings too with flag 1).
  void BestFit(int first_col, int last_col, int rows_to_measure, int flag);
  // The columns share the client width in proportion to their widths; the last one
  // takes the rest. No column gets narrower than its longest heading word or than the
  // texts its last BestFit measured: a table wider than the window scrolls.
  void FitToWindow(int first_col, int last_col);
  void RedrawAll();
  // The column headings wrap at their blanks to their columns' widths; the heading row
  // grows (never below the height set) until every heading shows whole.
  void fit_headings();
  // The text a cell shows (numbers with their decimals), as the kit draws it.
  QString QuickGetText(int col, long row);
  // The cell as the default source fills it; UG_NA where it has none.
  int cell_of(int col, long row, CUGCell& cell) const;

  // ---- editing ----
  // Starts the editor on the current cell.
  int StartEdit();
  int GotoCell(int col, long row);
  int GetCurrentCol() const;
  long GetCurrentRow() const;

  // ---- the handlers ----
  virtual void OnSetup() {}
  virtual void OnSheetSetup(int sheet) { (void)sheet; }
  virtual void OnLClicked(int col, long row, int updn) { (void)col, (void)row, (void)updn; }
  virtual void OnDClicked(int col, long row) { (void)col, (void)row; }
  virtual void OnTH_LClicked(int col, long row, int updn) { (void)col, (void)row, (void)updn; }
  virtual void OnSH_LClicked(int col, long row, int updn) { (void)col, (void)row, (void)updn; }
  // The corner button (above the row headings, left of the column headings).
  virtual void OnCB_LClicked(int updn) { (void)updn; }
  // The row heading is read from the source and written back through it.
  virtual void OnSH_DClicked(int col, long row);
  // TRUE lets the edit be stored.
  virtual int OnEditFinish(int col, long row, const QString& text, bool cancelled) {
    (void)col, (void)row, (void)text;
    return cancelled ? 0 : 1;
  }
  // An edit that the kit refused before the source saw it (a number cell given a text
  // that is no number): the message box over the grid.
  virtual void OnEditRefused(int col, long row, const std::string& message);
  virtual uint32_t OnGetDefBackColor(int section) {
    (void)section;
    return MV_GRID_DEFAULT_BACK;
  }

  // Writes a cell through the default source; UG_SUCCESS when the source took it.
  int SetCell(int col, long row, CUGCell* cell);

  // The dialog-template id of the page that owns the grid.
  int32_t page_id = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Paints the corner button with the corner heading's text.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class Mv_UGModel;
  CUGDataSource* current_source() const;
  void apply_font();
  // The narrowest width at which a column's heading shows its longest word whole.
  int heading_min_width(int col);
  // The narrowest width at which the cells the last BestFit measured show whole.
  int content_min_width(int col) const;

  Mv_UGModel* model_ = nullptr;
  QWidget* corner = nullptr;
  std::vector<CUGDataSource*> sources;
  std::vector<Mv_UGFont> fonts;
  int default_source = -1;
  long number_rows = 0;
  int number_cols = 0;
  // By column: the width of the widest cell text that BestFit measured.
  std::vector<int> content_widths;
  int top_heading_height = 20;
  int side_heading_width = 40;
  bool updates_enabled = true;
  CUGCellStyle grid_default, heading_default;
};

// The number shown with its decimals and no thousands separators.
QString mv_ug_number_text(double value, int decimals);
