/*
 * Shows the document's ceiling loads as an editable grid, with a row per load and a column per
 * entry of kColumns. The data source reads and writes the load objects directly and looks up the
 * ceiling of a row by id; the grid turns heading clicks into ceiling selection, and the form view
 * sizes it all. OnSetup has to run before there are rows, as it hands the load list to the data
 * source and registers it. Until then source_index is negative and the form view skips fitting the
 * columns. Selection is kept in the ceilings themselves, so a change redraws both the grid and the
 * linked view.
 */
#include "Pages/MvCeilingLoadPage.h"

#include <algorithm>

#include "App/LocalizedStrings.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Tables/MvResultTables.h"
#include "Tables/MvTopologyGrid.h"

namespace {

// The colour groups of the headings: area loads, pushover factors, static factors.
constexpr uint32_t kLoads = mv_rgb(186, 206, 179), kPushover = mv_rgb(239, 186, 201), kStatic = mv_rgb(232, 185, 153);

// Ties a heading text and colour to the load member shown below it. A null value marks the name
// column, which has no number behind it and must not be dereferenced.
struct Column {
  int text_id;
  uint32_t colour;
  double Mv_CeilingLoad::*value;
};

// The position is the grid's column number: column 5 has heading 30126 and reads and writes
// live_load. Colour 0 leaves the heading's background as it is.
const Column kColumns[] = {
    {30618, 0, nullptr},
    {30774, kLoads, &Mv_CeilingLoad::dead_load},
    {30125, kLoads, &Mv_CeilingLoad::permanent_load},
    {30438, kPushover, &Mv_CeilingLoad::gamma_gp},
    {30775, kStatic, &Mv_CeilingLoad::gamma_gs},
    {30126, kLoads, &Mv_CeilingLoad::live_load},
    {30779, kPushover, &Mv_CeilingLoad::phi_l},
    {30780, kPushover, &Mv_CeilingLoad::psi_2l},
    {30776, kStatic, &Mv_CeilingLoad::gamma_ql},
    {30300, kLoads, &Mv_CeilingLoad::snow_load},
    {30781, kPushover, &Mv_CeilingLoad::phi_s},
    {30782, kPushover, &Mv_CeilingLoad::psi_2s},
    {30783, kStatic, &Mv_CeilingLoad::gamma_qs},
    {30784, kStatic, &Mv_CeilingLoad::psi_0s},
};

void redraw_view() {
  if (mv_input_page_links().redraw_view) mv_input_page_links().redraw_view();
}

}  // namespace

long Mv_Grid_CeilingLoad_DataSource::GetNumRows() { return loads != nullptr ? loads->GetSize() : 0; }

// Gives null for the heading row -1 and for rows past the end, so callers can pass a row on
// unchecked.
Mv_CeilingLoad* Mv_Grid_CeilingLoad_DataSource::load_at(long row) const {
  if (loads == nullptr || row < 0 || row >= loads->GetSize()) return nullptr;
  return mv_list_at<Mv_CeilingLoad>(*loads, static_cast<int>(row));
}

// Tries the load's own ceiling_id first, then the ceilings' ceiling_load_id. A load with id 7 and
// ceiling_id 3, where no ceiling 3 exists, is thus found through a ceiling whose ceiling_load_id
// is 7. Null when neither matches.
Mv_Topology_Ceiling* Mv_Grid_CeilingLoad_DataSource::ceiling_of(long row) const {
  const Mv_CeilingLoad* load = load_at(row);
  if (load == nullptr || document == nullptr) return nullptr;
  for (int i = 0; i < document->ceilings.GetSize(); ++i)
    if (auto* c = mv_list_at<Mv_Topology_Ceiling>(document->ceilings, i); c != nullptr && c->id == load->ceiling_id)
      return c;
  // A load whose ceiling id went stale in an older file is still the load of the ceiling
  // that names it, and that ceiling's slab carries it in the mesh.
  for (int i = 0; i < document->ceilings.GetSize(); ++i) {
    auto* c = mv_list_at<Mv_Topology_Ceiling>(document->ceilings, i);
    if (c != nullptr && c->ceiling_load_id == load->id) return c;
  }
  return nullptr;
}

int Mv_Grid_CeilingLoad_DataSource::GetCell(int col, long row, CUGCell* cell) {
  if (loads == nullptr || document == nullptr || col < -1 || col >= GetNumCols()) return -1;
  if (row == -1) {
    if (col == -1) {
      // Rows without a ceiling don't count, and with no rows at all the corner shows text 30875,
      // as if everything were selected.
      bool all = true;
      for (long r = 0; r < GetNumRows() && all; ++r)
        if (const Mv_Topology_Ceiling* c = ceiling_of(r)) all = c->selected != 0;
      cell->set_text(::load_localized_string(all ? 30875 : 30874) + "\n#");
      return UG_SUCCESS;
    }
    cell->set_text(::load_localized_string(static_cast<unsigned>(kColumns[col].text_id)));
    if (kColumns[col].colour != 0) cell->set_back_color(kColumns[col].colour);
    return UG_SUCCESS;
  }
  const Mv_CeilingLoad* load = load_at(row);
  const Mv_Topology_Ceiling* ceiling = ceiling_of(row);
  // A load that no ceiling can be found for keeps its row, but its cells report -1.
  if (load == nullptr || ceiling == nullptr) return -1;
  if (ceiling->selected != 0) cell->set_back_color(MV_GRID_SELECTED_BACK);
  if (col == -1)
    cell->set_number(ceiling->id, 0);
  else if (col == 0)
    cell->set_text(ceiling->name.GetString());
  else
    cell->set_number(load->*kColumns[col].value, 3);
  return UG_SUCCESS;
}

int Mv_Grid_CeilingLoad_DataSource::SetCell(int col, long row, CUGCell* cell) {
  Mv_CeilingLoad* load = load_at(row);
  if (load == nullptr || document == nullptr) return -1;
  int result = UG_ERROR;
  // Column 0, the name, is turned away before confirm_input_change is asked; a refusal there
  // leaves the load untouched and returns UG_ERROR.
  if (col >= 1 && col < GetNumCols() && document->confirm_input_change(0)) {
    // Rounded to the three decimals GetCell shows, so an entry of 1.23456 is stored as 1.235.
    load->*kColumns[col].value = mv_round_to_decimals(mv_grid_cell_value(*cell), 3);
    // The guard's snapshot is the undo; the project is changed all the same.
    document->set_modified();
    result = UG_SUCCESS;
  }
  redraw_view();
  return result;
}

Mv_Grid_CeilingLoad::Mv_Grid_CeilingLoad(CDorsellDoc* document) {
  page_id = 325;
  source.document = document;
  setObjectName("mv_ceiling_load_grid");
  // Typing or the edit key opens a cell through Qt; a double click gets there through OnDClicked
  // instead.
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  setTabKeyNavigation(false);
}

void Mv_Grid_CeilingLoad::OnSetup() {
  mv_setup_result_grid(*this, source.document, 52);
  if (source.document != nullptr) {
    // Points into the document rather than copying, so edits land in the project and the document
    // has to outlive the grid's use of it.
    source.loads = &source.document->ceiling_loads;
    // OnUpdate runs this set-up again; the test keeps the source from being registered twice.
    if (source_index < 0) source_index = AddDataSource(&source);
    SetDefDataSource(source_index);
    SetGridUsingDataSource(source_index);
  }
  EnableUpdate(true);
  SetMultiSelectMode(false);
}

void Mv_Grid_CeilingLoad::OnDClicked(int col, long row) {
  (void)col, (void)row;
  StartEdit();
}

void Mv_Grid_CeilingLoad::OnSH_LClicked(int col, long row, int updn) {
  (void)col;
  // Acts on release only, so one click toggles once.
  if (updn != UG_BUTTON_UP) return;
  Mv_Topology_Ceiling* c = source.ceiling_of(row);
  // A ceiling is found only when a document is set, which covers the uses of source.document
  // below.
  if (c == nullptr) return;
  // Selecting a ceiling drops the selected mesh; deselecting one leaves it alone.
  if (c->selected == 0) source.document->selected_mesh_id = -1;
  c->selected = c->selected != 0 ? 0 : 1;
  source.document->selected_topology_id = c->id;
  RedrawAll();
  redraw_view();
}

// Selects every ceiling unless all are selected already, in which case it clears them. With two of
// three selected, the first click selects the third and the next clears all three. It walks the
// document's ceilings, not the rows, so those without a load are switched as well.
void Mv_Grid_CeilingLoad::OnCB_LClicked(int updn) {
  if (updn != UG_BUTTON_DOWN || source.document == nullptr) return;
  Mv_ObjectList& ceilings = source.document->ceilings;
  bool all = true;
  for (int i = 0; i < ceilings.GetSize() && all; ++i)
    if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i)) all = c->selected != 0;
  for (int i = 0; i < ceilings.GetSize(); ++i)
    if (auto* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i)) c->selected = all ? 0 : 1;
  RedrawAll();
  redraw_view();
}

Mv_CeilingsLoad_FormView::Mv_CeilingsLoad_FormView(CDorsellDoc* document, QWidget* parent)
    : Mv_FormView(325, document, parent) {
  grid_ = add_control(1044, new Mv_Grid_CeilingLoad(document));
}

void Mv_CeilingsLoad_FormView::OnInitialUpdate() {
  grid_->AttachGrid(this, grid_);
  update_texts();
  OnSize(0, width(), height());
}

void Mv_CeilingsLoad_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  // Leaves 134 pixels free on the right: a width of 500 gives a grid from 7 to 366. The lower
  // bound of 0 keeps a very small window from producing a negative size.
  grid_->setGeometry(7, 7, std::max(cx - 141, 0), std::max(cy - 7, 0));
  if (grid_->source_index < 0) return;
  grid_->SetGridUsingDataSource(grid_->source_index);
  grid_->BestFit(0, grid_->GetNumberCols() - 1, static_cast<int>(grid_->GetNumberRows()), 1);
  // Fitting to the window comes after BestFit, so it starts from widths measured on the contents.
  grid_->FitToWindow(0, grid_->GetNumberCols() - 1);
  grid_->RedrawAll();
}

void Mv_CeilingsLoad_FormView::update_texts() { grid_->RedrawAll(); }

void Mv_CeilingsLoad_FormView::OnUpdate() {
  if (grid_->source_index < 0) return;
  grid_->SetGridUsingDataSource(grid_->source_index);
  // Takes the load list from the document again before the columns are measured.
  grid_->OnSetup();
  grid_->BestFit(0, grid_->GetNumberCols() - 1, static_cast<int>(grid_->GetNumberRows()), 1);
  grid_->FitToWindow(0, grid_->GetNumberCols() - 1);
  grid_->RedrawAll();
}
