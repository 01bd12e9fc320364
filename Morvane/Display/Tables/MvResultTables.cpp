/*
 * Shows the current analysis at its displayed step in four tables that share one data source, one
 * grid class and one page class, told apart by the page id. The data source looks the results up
 * again for each cell, so a change of analysis or step appears with the next redraw. Selection is
 * a flag on the result objects themselves, toggled from the row headings and announced through
 * update_all_views. A page makes its grid in the constructor but attaches it only in
 * OnInitialUpdate; until then OnSize and OnUpdate leave the grid alone.
 */
#include "Tables/MvResultTables.h"

#include <QLabel>

#include <cmath>

#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvResultColumns.h"
#include "Project/MvTextFormat.h"

namespace {

// The elements flag decides which type GetCell casts the rows to, so it must agree with the list
// that rows_of returns for the same page.
struct Table {
  const Mv_ResultColumn* columns;
  int count;
  int corner;
  bool elements;
};

// The counts bound the indexing of the column arrays and must change with them. An unknown page
// gets no columns and a count of 0, which the callers treat as an empty table.
Table table_of(int kind) {
  switch (kind) {
    case MV_PAGE_RESULTS_FORCES: return {MV_FORCE_COLUMNS, 10, MV_ELEMENT_CORNER, true};
    case MV_PAGE_RESULTS_REACTIONS: return {MV_REACTION_COLUMNS, 6, MV_NODE_CORNER, false};
    case MV_PAGE_RESULTS_DISPLACEMENTS: return {MV_DISPLACEMENT_COLUMNS, 6, MV_NODE_CORNER, false};
    case MV_PAGE_RESULTS_DAMAGES: return {MV_DAMAGE_COLUMNS, 22, MV_ELEMENT_CORNER, true};
    default: return {nullptr, 0, 0, false};
  }
}

// Forces and damages read the same element list, so a row selected on one page is selected on the
// other too.
const Mv_ObjectList* rows_of(const Mv_Results_Analysis& r, int kind) {
  switch (kind) {
    case MV_PAGE_RESULTS_FORCES:
    case MV_PAGE_RESULTS_DAMAGES: return &r.element_results;
    case MV_PAGE_RESULTS_REACTIONS: return &r.reaction_results;
    case MV_PAGE_RESULTS_DISPLACEMENTS: return &r.node_results;
    default: return nullptr;
  }
}

// Puts the unit of a displacement heading on its own line: "ux [mm]" becomes "ux" above "[mm]". A
// text without " [" stays as it is.
std::string heading_text(int id, int kind) {
  std::string t = load_localized_string(static_cast<unsigned>(id));
  if (kind == MV_PAGE_RESULTS_DISPLACEMENTS) {
    const std::size_t at = t.find(" [");
    if (at != std::string::npos) t.replace(at, 2, "\n[");
  }
  return t;
}

}  // namespace

void mv_setup_result_grid(CUGCtrl& grid, const CDorsellDoc* doc, int heading_height) {
  const std::string face = doc != nullptr ? doc->interface_font.GetString() : "";
  CUGCellStyle cells;
  grid.GetGridDefault(&cells);
  cells.font_index = grid.AddFont(14, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
  cells.alignment = UG_ALIGNCENTER;
  cells.cell_type_ex = UGCT_NORMALMULTILINE;
  grid.SetGridDefault(&cells);
  CUGCellStyle heading;
  grid.GetHeadingDefault(&heading);
  heading.font_index = cells.font_index;
  heading.alignment = UG_ALIGNCENTER;
  grid.SetHeadingDefault(&heading);
  grid.SetTH_Height(heading_height);
}

// ---- data source ----

Mv_Results_Analysis* Mv_Grid_Results_DataSource::results() const {
  return document != nullptr ? document->get_current_results() : nullptr;
}

long Mv_Grid_Results_DataSource::GetNumRows() {
  const Mv_Results_Analysis* r = results();
  const Mv_ObjectList* rows = r != nullptr ? rows_of(*r, table_kind) : nullptr;
  return rows != nullptr ? rows->GetSize() : 0;
}

int Mv_Grid_Results_DataSource::GetNumCols() { return table_of(table_kind).count; }

int Mv_Grid_Results_DataSource::GetCell(int col, long row, CUGCell* cell) {
  const Mv_Results_Analysis* r = results();
  const Table t = table_of(table_kind);
  if (r == nullptr || cell == nullptr || t.columns == nullptr) return UG_NA;
  // Row -1 holds the column headings and column -1 the row headings; where they meet is the
  // corner.
  if (row == -1) {
    if (col < -1 || col >= t.count) return UG_NA;
    cell->set_text(col == -1 ? load_localized_string(static_cast<unsigned>(t.corner))
                             : heading_text(t.columns[col].heading, table_kind));
    return UG_SUCCESS;
  }
  const Mv_ObjectList* rows = rows_of(*r, table_kind);
  if (rows == nullptr || row < 0 || row >= rows->GetSize() || col < -1 || col >= t.count) return UG_NA;
  const int s = r->current_step;
  if (t.elements) {
    const Mv_Results_Element* e = mv_list_at<Mv_Results_Element>(*rows, static_cast<int>(row));
    if (e == nullptr) return UG_NA;
    if (e->is_selected()) cell->set_back_color(MV_GRID_SELECTED_BACK);
    if (col == -1) {
      cell->set_text(mv_element_row_heading(*e));
      return UG_SUCCESS;
    }
    const int series = t.columns[col].series;
    // A negative series marks a column of failure letters and encodes their index: -1 gives 0, -2
    // gives 1.
    if (series < 0) {
      cell->set_text(mv_element_failure_letters(*e, -series - 1, s));
      return UG_SUCCESS;
    }
    double v = 0.0;
    mv_series_value(e->series[series], s, v);
    cell->set_number(v, 3);
    return UG_SUCCESS;
  }
  const Mv_Results_Node* n = mv_list_at<Mv_Results_Node>(*rows, static_cast<int>(row));
  if (n == nullptr) return UG_NA;
  if (n->is_selected()) cell->set_back_color(MV_GRID_SELECTED_BACK);
  if (col == -1) {
    cell->set_number(n->node_id, 0);
    return UG_SUCCESS;
  }
  // Node columns have no failure letters, so their series is used directly as an index and must
  // not be negative.
  const int series = t.columns[col].series;
  double v = 0.0;
  mv_series_value(n->series[series], s, v);
  // In a displacement series below 9 a recorded 0.0025 is shown as 2.5; from series 9 on, and for
  // reactions, the value is not scaled.
  if (table_kind == MV_PAGE_RESULTS_DISPLACEMENTS) {
    // Translations in millimetres, rotations as recorded.
    cell->set_text(format_number(series < 9 ? v * 1000.0 : v, 3, 1).GetString());
  } else {
    cell->set_number(v, 3);
  }
  return UG_SUCCESS;
}

// ---- table ----

Mv_Grid_Results::Mv_Grid_Results(int page, CDorsellDoc* doc) : document(doc) { page_id = page; }

// Runs again at document updates, so the data source is registered only while its index is still
// negative.
void Mv_Grid_Results::OnSetup() {
  mv_setup_result_grid(*this, document, 52);
  data_source.table_kind = page_id;
  if (document != nullptr) {
    data_source.document = document;
    if (data_source_index < 0) data_source_index = AddDataSource(&data_source);
    SetDefDataSource(data_source_index);
    SetGridUsingDataSource(data_source_index);
  }
  SetSH_Width(80);
  // The column count comes from the bound data source, so the widths are set after the binding.
  for (int c = 0; c < GetNumberCols(); ++c)
    SetColWidth(c, page_id == MV_PAGE_RESULTS_DAMAGES && (c == 2 || c == 3) ? 100 : 80);
  EnableUpdate(true);
  SetMultiSelectMode(false);
}

// Acts when the button is released, so one click toggles the selection once. The other views are
// told before this table redraws.
void Mv_Grid_Results::OnSH_LClicked(int col, long row, int updn) {
  (void)col;
  if (updn != UG_BUTTON_UP || document == nullptr) return;
  Mv_Results_Analysis* r = document->get_current_results();
  const Mv_ObjectList* rows = r != nullptr ? rows_of(*r, page_id) : nullptr;
  if (rows == nullptr || row < 0 || row >= rows->GetSize()) return;
  if (page_id == MV_PAGE_RESULTS_FORCES || page_id == MV_PAGE_RESULTS_DAMAGES) {
    if (auto* e = mv_list_at<Mv_Results_Element>(*rows, static_cast<int>(row))) e->toggle_selection();
  } else if (auto* n = mv_list_at<Mv_Results_Node>(*rows, static_cast<int>(row))) {
    n->toggle_selection();
  }
  if (update_all_views) update_all_views();
  RedrawAll();
}

void Mv_Grid_Results::OnTH_LClicked(int col, long row, int updn) {
  (void)col, (void)row, (void)updn;
  RedrawAll();
}

// ---- pages ----

Mv_Results_Table_FormView::Mv_Results_Table_FormView(int page_id, CDorsellDoc* doc, QWidget* parent)
    : Mv_FormView(page_id, doc, parent) {
  add_control(placeholder_id(), new QLabel);
  make_grid();
}

// Covers a grid that was never attached and so has no parent to delete it. An attached one removes
// itself from its parent when deleted here, so Qt does not delete it twice.
Mv_Results_Table_FormView::~Mv_Results_Table_FormView() { delete grid_; }

// The placeholders follow the order of the page ids: 1184 for forces, 1185 for reactions, 1186 for
// displacements, 1187 for damages.
int Mv_Results_Table_FormView::placeholder_id() const { return 1184 + (template_id() - MV_PAGE_RESULTS_FORCES); }

void Mv_Results_Table_FormView::make_grid() {
  grid_ = new Mv_Grid_Results(template_id(), document);
  // The page's callback is read at the time of the click, so it may be set after the grid is made
  // and survives a replaced grid.
  grid_->update_all_views = [this] {
    if (update_all_views) update_all_views();
  };
}

void Mv_Results_Table_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  // A grid with a parent was attached by an earlier call and is replaced by a fresh one; pointers
  // taken from grid() before that are then invalid.
  if (grid_->parent() != nullptr) {
    delete grid_;
    make_grid();
  }
  grid_->AttachGrid(this, GetDlgItem(placeholder_id()));
  OnSize(0, width(), height());
}

void Mv_Results_Table_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  QWidget* placeholder = GetDlgItem(placeholder_id());
  if (placeholder == nullptr) return;
  placeholder->setGeometry(7, 7, std::max(0, cx - 7), std::max(0, cy - 7));
  if (grid_ == nullptr || grid_->parent() == nullptr) return;
  grid_->setGeometry(placeholder->geometry());
  // The forces page has ten columns, so last is 9: columns 0 to 5 are fitted to the window and 6
  // to 9 are not.
  const int last = grid_->GetNumberCols() - 1;
  grid_->BestFit(0, last, 1, 1);
  // The forces page keeps the best-fit widths of its last four columns.
  grid_->FitToWindow(0, template_id() == MV_PAGE_RESULTS_FORCES ? last - 4 : last);
}

void Mv_Results_Table_FormView::OnUpdate() {
  if (grid_ == nullptr || grid_->parent() == nullptr || document == nullptr) return;
  if (document->analysis_results.GetSize() == 0) return;
  // The document is not null here, so OnSetup has registered the data source and its index is
  // valid for the next call.
  grid_->OnSetup();
  grid_->SetGridUsingDataSource(grid_->data_source_index);
  grid_->RedrawAll();
}
