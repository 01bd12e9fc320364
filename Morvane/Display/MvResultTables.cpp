/*
 * Fills the four result tables (forces, reactions, displacements, damages) from the document's
 * current analysis and lays each out on its own page. The page kind picks a constant column table,
 * which maps a column to a heading string and an index into the record's series. The data source
 * answers cell requests straight from the records at the analysis's current step and keeps no copy
 * of the values. A page creates its grid without a parent, attaches it in OnInitialUpdate and
 * sizes it in OnSize, which leaves an unattached grid alone. A click on a row heading toggles the
 * selection flag in the record itself.
 */
#include "MvResultTables.h"

#include <QLabel>

#include <cmath>

#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"
#include "ZKUtils/ZKConvert.h"

namespace {

// A negative series is no index: -1, -2 and -3 make GetCell show the failure letters of the first
// node, the midpoint and the second node.
struct Column {
  int heading;
  int series;  // index into the record's series
};

// Element series: 0-7 beam forces 1-6, 11, 12; 8-19 ultimate forces 1-12; 20 damage;
// 21 failure word; 22-23 midpoint moments; 24-29 ultimate midpoint forces.
constexpr Column kForces[] = {{30259, 0}, {30262, 1}, {30263, 2}, {30264, 3}, {30265, 4},
                              {30266, 5}, {30267, 6}, {30268, 7}, {32859, 22}, {32860, 23}};
// Node series: 0-5 reactions, 6-11 displacements.
constexpr Column kReactions[] = {{30269, 0}, {30123, 1}, {30270, 2}, {30271, 3}, {30272, 4}, {30273, 5}};
// GetCell tells translations from rotations by series < 9, so a new order of the node series must
// change that test too.
constexpr Column kDisplacements[] = {{30560, 6}, {30561, 7}, {30562, 8}, {30563, 9}, {30564, 10}, {30565, 11}};
// The order here is the order on screen: damage, three letter columns, then series 8-13, 14-19 and
// 24-29, which makes 22 columns.
constexpr Column kDamages[] = {{30431, 20}, {30690, -1}, {30822, -2}, {30691, -3}, {30663, 8},  {30665, 9},
                               {30667, 10}, {30669, 11}, {30671, 12}, {30673, 13}, {30664, 14}, {30666, 15},
                               {30668, 16}, {30670, 17}, {30672, 18}, {30674, 19}, {32861, 24}, {32862, 25},
                               {32863, 26}, {32864, 27}, {32865, 28}, {32866, 29}};

// elements tells GetCell which record type the rows hold; it must agree with the list that rows_of
// returns for the same kind.
struct Table {
  const Column* columns;
  int count;
  int corner;
  bool elements;
};

// The counts are written by hand and bound the column checks in GetCell, so a column added to an
// array needs its count raised here. An unknown kind gives no columns, and GetCell then answers
// UG_NA.
Table table_of(int kind) {
  switch (kind) {
    case MV_PAGE_RESULTS_FORCES: return {kForces, 10, 30258, true};
    case MV_PAGE_RESULTS_REACTIONS: return {kReactions, 6, 30287, false};
    case MV_PAGE_RESULTS_DISPLACEMENTS: return {kDisplacements, 6, 30287, false};
    case MV_PAGE_RESULTS_DAMAGES: return {kDamages, 22, 30258, true};
    default: return {nullptr, 0, 0, false};
  }
}

// Forces and damages read the same element list, so a row selected in one table is also coloured
// in the other. The pointer refers into the analysis and is valid only as long as that list.
const Mv_ObjectList* rows_of(const Mv_Results_Analysis& r, int kind) {
  switch (kind) {
    case MV_PAGE_RESULTS_FORCES:
    case MV_PAGE_RESULTS_DAMAGES: return &r.element_results;
    case MV_PAGE_RESULTS_REACTIONS: return &r.reaction_results;
    case MV_PAGE_RESULTS_DISPLACEMENTS: return &r.node_results;
    default: return nullptr;
  }
}

// The value at step s; 0 before the first step or beyond the series.
bool value_at(const Mv_RealSeries& s, int step, double& v) {
  // Set before the range check, so callers that ignore the return value show 0, while the
  // failure-letter cell tests it and stays empty.
  v = 0.0;
  if (step < 0 || step >= s.GetSize()) return false;
  v = s[step];
  return true;
}

std::string heading_text(int id, int kind) {
  std::string t = load_localized_string(static_cast<unsigned>(id));
  // Displacement headings put the unit on a second line: "ux [mm]" becomes "ux" above "[mm]". A
  // heading without " [" stays as it is.
  if (kind == MV_PAGE_RESULTS_DISPLACEMENTS) {
    const std::size_t at = t.find(" [");
    if (at != std::string::npos) t.replace(at, 2, "\n[");
  }
  return t;
}

}  // namespace

// Reads the grid's defaults, changes a few fields and writes them back, so the other default
// properties are kept. The headings reuse the font index of the cells, so the font must be added
// first.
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

// Turns the failure word into comma-separated letters for one place of the element: where 0 is the
// first node, 1 the midpoint, any other value the second node. Word 73 has bits 0, 3 and 6 set,
// which gives "Nx,T" for where 0, nothing for 1 and "Nx" for 2.
std::string mv_failure_letters(int word, int where) {
  struct Bit {
    int bit;
    const char* letters;
  };
  static const Bit node1[] = {{0, "Nx"}, {1, "Vy"}, {2, "Vz"}, {3, "T"}, {4, "My"}, {5, "Mz"}, {12, "SD"}, {13, "FD"}};
  static const Bit mid[] = {{16, "Nx"}, {17, "Vy"}, {18, "Vz"}, {19, "T"}, {20, "My"}, {21, "Mz"}};
  static const Bit node2[] = {{6, "Nx"}, {7, "Vy"}, {8, "Vz"}, {9, "T"}, {10, "My"}, {11, "Mz"}, {14, "SD"}, {15, "FD"}};
  const Bit* bits = where == 0 ? node1 : (where == 1 ? mid : node2);
  // Must match the array lengths: the midpoint has no SD or FD bit, hence 6 entries instead of 8.
  const int n = where == 1 ? 6 : 8;
  std::string text;
  for (int i = 0; i < n; ++i) {
    if ((static_cast<unsigned>(word) >> bits[i].bit & 1u) == 0) continue;
    if (!text.empty()) text += ",";
    text += bits[i].letters;
  }
  return text;
}

// ---- data source ----

Mv_Results_Analysis* Mv_Grid_Results_DataSource::results() const {
  // Fetched anew at each call, so a change of the current analysis shows at the next cell request
  // without telling the data source.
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
  // Row -1 is the heading row and column -1 the side heading; together they are the corner cell.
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
    // Done before the column is looked at, so the side heading and the value cells of a selected
    // row are coloured alike.
    if (e->is_selected()) cell->set_back_color(MV_GRID_SELECTED_BACK);
    if (col == -1) {
      cell->set_text(std::to_string(e->element_id) + (e->is_horizontal() ? "   -" : "   |"));
      return UG_SUCCESS;
    }
    const int series = t.columns[col].series;
    if (series < 0) {
      double word = 0.0;
      // -series - 1 turns -1, -2, -3 into the places 0, 1, 2. The word is recorded as a real
      // number and is converted before its bits are read.
      if (value_at(e->series[Mv_Results_Element::FAILURE_WORD], s, word))
        cell->set_text(mv_failure_letters(zkreal_to_zkint(word), -series - 1));
      return UG_SUCCESS;
    }
    double v = 0.0;
    value_at(e->series[series], s, v);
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
  const int series = t.columns[col].series;
  double v = 0.0;
  value_at(n->series[series], s, v);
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

void Mv_Grid_Results::OnSetup() {
  mv_setup_result_grid(*this, document, 52);
  // Must be set before the grid is bound to the source, because the column count and the cells
  // depend on it.
  data_source.table_kind = page_id;
  if (document != nullptr) {
    data_source.document = document;
    // OnUpdate runs this setup again after the first time; the index test keeps the same source
    // from being added twice.
    if (data_source_index < 0) data_source_index = AddDataSource(&data_source);
    SetDefDataSource(data_source_index);
    SetGridUsingDataSource(data_source_index);
  }
  SetSH_Width(80);
  for (int c = 0; c < GetNumberCols(); ++c)
    SetColWidth(c, page_id == MV_PAGE_RESULTS_DAMAGES && (c == 2 || c == 3) ? 100 : 80);
  EnableUpdate(true);
  SetMultiSelectMode(false);
}

void Mv_Grid_Results::OnSH_LClicked(int col, long row, int updn) {
  (void)col;
  // A click reports both the press and the release; acting on the release alone keeps one click
  // from toggling twice.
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

// The grid has no parent until OnInitialUpdate, so the page must delete it itself. Once attached,
// it leaves the parent's child list when deleted, and Qt does not delete it again.
Mv_Results_Table_FormView::~Mv_Results_Table_FormView() { delete grid_; }

// Gives each page its own control id by its distance from the forces page: that page has 1184, a
// page id two higher has 1186.
int Mv_Results_Table_FormView::placeholder_id() const { return 1184 + (template_id() - MV_PAGE_RESULTS_FORCES); }

void Mv_Results_Table_FormView::make_grid() {
  grid_ = new Mv_Grid_Results(template_id(), document);
  // The callback is looked up at the time of the click, so the page's update_all_views may be set
  // after the grid was made.
  grid_->update_all_views = [this] {
    if (update_all_views) update_all_views();
  };
}

void Mv_Results_Table_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  // A grid that already has a parent was attached by an earlier call; it is replaced, so that
  // AttachGrid gets a fresh one.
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
  // Leaves 7 pixels at the left and top and reaches the right and bottom edges: cx 400 gives x 7
  // and width 393. The lower bound of 0 covers pages smaller than the margin.
  placeholder->setGeometry(7, 7, std::max(0, cx - 7), std::max(0, cy - 7));
  if (grid_ == nullptr || grid_->parent() == nullptr) return;
  grid_->setGeometry(placeholder->geometry());
  const int last = grid_->GetNumberCols() - 1;
  grid_->BestFit(0, last, 1, 1);
  // The forces page keeps the best-fit widths of its last four columns.
  grid_->FitToWindow(0, template_id() == MV_PAGE_RESULTS_FORCES ? last - 4 : last);
}

void Mv_Results_Table_FormView::OnUpdate() {
  // OnSetup needs an attached grid with a document behind it; before OnInitialUpdate there is
  // nothing to refresh.
  if (grid_ == nullptr || grid_->parent() == nullptr || document == nullptr) return;
  if (document->analysis_results.GetSize() == 0) return;
  grid_->OnSetup();
  grid_->SetGridUsingDataSource(grid_->data_source_index);
  grid_->RedrawAll();
}
