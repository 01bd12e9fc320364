/*
 * Shows the current analysis as limit state targets, capacities and verdicts beside a table of its
 * load steps. The table's data source keeps no rows of its own but asks the document for the
 * current results at each call, so a redraw is enough to show another step. Mouse and keyboard
 * both lead to select_step, which sets the document's step, redraws the table and then calls
 * step_changed, passed on by the page to its owner. OnUpdate refills the page and shows either the
 * verification, or a summary for a static analysis or a failed run.
 */
#include "Pages/MvResultsFormView.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdio>

#include "Analysis/MvAssessmentVerdict.h"
#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvTextFormat.h"
#include "Tables/MvResultTables.h"

namespace {

enum Kind { STATIC_TEXT, EDIT };
struct Control {
  int id;
  Kind kind;
  int x, y, w, h;  // dialog units
};
// The geometry is in dialog units and is converted once in the constructor; the table's entry is
// only a start value, since OnSize places it anew.
constexpr Control kControls[] = {
    {MV_CTRL_RESULTS_TITLE, STATIC_TEXT, 8, 1, 173, 10},
    {MV_CTRL_DLS_TARGET_LABEL, STATIC_TEXT, 9, 14, 107, 10},
    {MV_CTRL_DLS_TARGET, EDIT, 120, 12, 58, 12},
    {MV_CTRL_DLS_CAPACITY_LABEL, STATIC_TEXT, 9, 27, 108, 9},
    {MV_CTRL_DLS_CAPACITY, EDIT, 120, 25, 58, 12},
    {MV_CTRL_DLS_LABEL, STATIC_TEXT, 9, 39, 108, 9},
    {MV_CTRL_DLS_VERDICT, STATIC_TEXT, 120, 39, 58, 16},
    {MV_CTRL_ULS_TARGET_LABEL, STATIC_TEXT, 9, 58, 108, 10},
    {MV_CTRL_ULS_TARGET, EDIT, 120, 56, 58, 12},
    {MV_CTRL_ULS_CAPACITY_LABEL, STATIC_TEXT, 9, 71, 108, 9},
    {MV_CTRL_ULS_CAPACITY, EDIT, 120, 69, 58, 12},
    {MV_CTRL_ULS_LABEL, STATIC_TEXT, 9, 83, 107, 9},
    {MV_CTRL_ULS_VERDICT, STATIC_TEXT, 120, 82, 58, 15},
    {MV_CTRL_STATIC_SUMMARY, STATIC_TEXT, 8, 15, 105, 64},
    {MV_CTRL_CURVE_END, STATIC_TEXT, 9, 100, 170, 60},
    {MV_CTRL_RESULTS_GRID, STATIC_TEXT, 188, 4, 75, 84},
};
// The controls of the displacement verification, hidden for the static analysis.
constexpr int kVerification[] = {MV_CTRL_DLS_TARGET,         MV_CTRL_DLS_CAPACITY,       MV_CTRL_ULS_TARGET,
                                 MV_CTRL_ULS_CAPACITY,       MV_CTRL_DLS_LABEL,          MV_CTRL_ULS_LABEL,
                                 MV_CTRL_DLS_VERDICT,        MV_CTRL_ULS_VERDICT,        MV_CTRL_DLS_CAPACITY_LABEL,
                                 MV_CTRL_DLS_TARGET_LABEL,   MV_CTRL_ULS_CAPACITY_LABEL, MV_CTRL_ULS_TARGET_LABEL};

// Dialog units of the page's font in pixels.
int dlu_x(int x) { return static_cast<int>(std::lround(x * 1.5)); }
// lround rounds halves away from zero: a height of 12 units is 19.5 and becomes 20 pixels, while a
// width of 58 units becomes 87.
int dlu_y(int y) { return static_cast<int>(std::lround(y * 13.0 / 8.0)); }

// An index of -1 or one past the end of the series gives 0, so the page shows 0 instead of reading
// outside the record.
double value_or_zero(const Mv_RealSeries& s, int k) { return k >= 0 && k < s.GetSize() ? s[k] : 0.0; }

std::string text(int id) { return load_localized_string(static_cast<unsigned>(id)); }

}  // namespace

// ---- data source ----

Mv_Results_Analysis* Mv_Grid_AnalysisResult_DataSource::results() const {
  return document != nullptr ? document->get_current_results() : nullptr;
}

const Mv_Results_Node* Mv_Grid_AnalysisResult_DataSource::control_node(const Mv_Results_Analysis& r) const {
  return mv_control_node(r);
}

long Mv_Grid_AnalysisResult_DataSource::GetNumRows() {
  const Mv_Results_Analysis* r = results();
  // No current results means an empty table, not an error.
  return r != nullptr ? r->step_numbers.GetSize() : 0;
}

int Mv_Grid_AnalysisResult_DataSource::GetCell(int col, long row, CUGCell* cell) {
  const Mv_Results_Analysis* r = results();
  if (r == nullptr || cell == nullptr) return UG_NA;
  const Mv_Results_Node* node = control_node(*r);
  // This test comes before the headings, so without a control node the headings are not filled
  // either.
  if (node == nullptr || col < -1 || col > 5) return UG_NA;
  // Row -1 holds the column headings and column -1 the step numbers; only the error column gets
  // its unit added here.
  if (row == -1) {
    if (col == 5)
      cell->set_text(text(30900) + "\n [%]");
    else
      cell->set_text(text(col == -1 ? 30298 : MV_LD_STEP_HEADINGS[col]));
    return UG_SUCCESS;
  }
  if (row < 0 || row >= r->step_numbers.GetSize()) return UG_NA;
  // Set before the branch for column -1, so that the step number is marked together with the rest
  // of its row.
  if (row == r->current_step) cell->set_back_color(MV_GRID_SELECTED_BACK);
  if (col == -1) {
    cell->set_number(r->step_numbers[row], 0);
    return UG_SUCCESS;
  }
  const double v = mv_load_displacement_value(*document, *r, *node, static_cast<int>(row), col);
  // Column 5 is the step's error; it alone gets the warning colour, when the value exceeds the
  // document's tolerance.
  if (col == 5 && mv_step_error_exceeds_tolerance(*document, v)) {
    cell->has_text_color = true;
    cell->text_color = MV_GRID_WARNING_TEXT;
  }
  cell->set_number(v, 3);
  return UG_SUCCESS;
}

// ---- table ----

Mv_Grid_AnalysisResult::Mv_Grid_AnalysisResult(CDorsellDoc* doc) : document(doc) {
  page_id = 346;
  // This signal also covers moves by the keyboard. An invalid index has row -1, which select_step
  // ignores.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& now, const QModelIndex& before) {
            OnCellChange(before.column(), now.column(), before.row(), now.row());
          });
}

void Mv_Grid_AnalysisResult::OnSetup() {
  mv_setup_result_grid(*this, document, 35);
  SetSH_Width(50);
  if (document != nullptr) {
    data_source.document = document;
    // OnSetup runs again at each document update with results, so the source is registered only
    // while the index is still -1; otherwise every update would add it once more.
    if (data_source_index < 0) data_source_index = AddDataSource(&data_source);
    SetDefDataSource(data_source_index);
    SetGridUsingDataSource(data_source_index);
  }
  for (int c = 0; c < GetNumberCols(); ++c) SetColWidth(c, 120);
  EnableUpdate(true);
  SetMultiSelectMode(false);
}

void Mv_Grid_AnalysisResult::select_step(long row) {
  if (document == nullptr || row < 0) return;
  // The document's step must change first, because both the redraw and the listeners of
  // step_changed read it from there.
  document->select_result_step(static_cast<int>(row));
  RedrawAll();
  if (step_changed) step_changed();
}

void Mv_Grid_AnalysisResult::OnCellChange(int old_col, int new_col, long old_row, long new_row) {
  (void)old_col, (void)new_col, (void)old_row;
  select_step(new_row);
}

void Mv_Grid_AnalysisResult::OnLClicked(int col, long row, int updn) {
  (void)col, (void)updn;
  // Qt reports no change when the clicked cell is already the current one, so the click selects
  // the step itself. This matters when the displayed step was changed elsewhere meanwhile.
  select_step(row);
}

void Mv_Grid_AnalysisResult::OnSH_LClicked(int col, long row, int updn) {
  (void)col, (void)updn;
  // A click on a step number moves the current cell to column 0 of that row, and the step is then
  // selected through OnCellChange.
  GotoCell(0, row);
}

// ---- page ----

Mv_Results_FormView::Mv_Results_FormView(CDorsellDoc* doc, QWidget* parent) : Mv_FormView(346, doc, parent) {
  for (const Control& c : kControls) {
    QWidget* w = nullptr;
    if (c.kind == EDIT) {
      auto* edit = new QLineEdit;
      edit->setReadOnly(true);
      w = add_control(c.id, edit);
    } else {
      auto* label = new QLabel;
      // Only these two hold running text of several lines; the other labels stay on one line.
      label->setWordWrap(c.id == MV_CTRL_STATIC_SUMMARY || c.id == MV_CTRL_CURVE_END);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      w = add_control(c.id, label);
    }
    w->setGeometry(dlu_x(c.x), dlu_y(c.y), dlu_x(c.w), dlu_y(c.h));
  }
  GetDlgItem(MV_CTRL_STATIC_SUMMARY)->hide();
  GetDlgItem(MV_CTRL_CURVE_END)->hide();
  make_grid();
}

// A table that was never attached has no parent to delete it. An attached one leaves its parent
// when deleted, so the base class does not delete it a second time.
Mv_Results_FormView::~Mv_Results_FormView() { delete grid_; }

void Mv_Results_FormView::make_grid() {
  grid_ = new Mv_Grid_AnalysisResult(document);
  // The callback looks up the page's step_changed when it runs, so the owner may set or replace it
  // after the table was made.
  grid_->step_changed = [this] {
    if (step_changed) step_changed();
  };
}

void Mv_Results_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  // A parent shows that the table was attached by an earlier call; it is then replaced by a new
  // one, whose data source is not registered yet.
  if (grid_->parent() != nullptr) {
    delete grid_;
    make_grid();
  }
  grid_->AttachGrid(this, GetDlgItem(MV_CTRL_RESULTS_GRID));
  update_texts();
  // Comes last, because OnSize skips the table until it is attached.
  OnSize(0, width(), height());
}

void Mv_Results_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  QWidget* placeholder = GetDlgItem(MV_CTRL_RESULTS_GRID);
  if (placeholder == nullptr) return;
  // The table fills the page to the right of the texts: cx = 800 gives a width of 523. In a window
  // narrower than 277 the width is 0 and not negative.
  placeholder->setGeometry(275, 7, std::max(0, cx - 277), std::max(0, cy - 17));
  if (grid_ == nullptr || grid_->parent() == nullptr) return;
  grid_->setGeometry(placeholder->geometry());
  refresh_grid();
}

void Mv_Results_FormView::refresh_grid() {
  const int last = grid_->GetNumberCols() - 1;
  grid_->BestFit(0, last, grid_->GetNumberRows() - 1, 1);
  grid_->FitToWindow(0, last);
  grid_->SetGridUsingDataSource(grid_->data_source_index);
  grid_->RedrawAll();
}

void Mv_Results_FormView::update_texts() {
  set_control_text(MV_CTRL_DLS_CAPACITY_LABEL, load_text(30295));
  set_control_text(MV_CTRL_DLS_TARGET_LABEL, load_text(30294));
  set_control_text(MV_CTRL_ULS_CAPACITY_LABEL, load_text(30297));
  std::string uls = load_text(30296);
  char factor[64];
  // With p_d = 1.5 the unit "[mm]" in the text becomes "x 1.50 [mm]", matching the factor that
  // OnUpdate applies to the shown target. A text without "[mm]" stays as it is.
  std::snprintf(factor, sizeof factor, "x %.2f [mm]", document != nullptr ? document->analysis_parameters.p_d : 1.0);
  const std::size_t at_unit = uls.find("[mm]");
  if (at_unit != std::string::npos) uls.replace(at_unit, 4, factor);
  set_control_text(MV_CTRL_ULS_TARGET_LABEL, uls);
  if (grid_ != nullptr) grid_->RedrawAll();
}

void Mv_Results_FormView::OnUpdate() {
  if (grid_ == nullptr || grid_->parent() == nullptr || document == nullptr) return;
  // Without results the page keeps what it showed before.
  if (document->analysis_results.GetSize() == 0) return;
  grid_->OnSetup();
  refresh_grid();
  const Mv_Results_Analysis* r = document->get_current_results();
  if (r == nullptr) return;
  char title[256];
  std::snprintf(title, sizeof title, "(%d) %s", r->kind, text(document->get_analysis_name_id(r->kind)).c_str());
  set_control_text(MV_CTRL_RESULTS_TITLE, title);
  // One index serves all four series, so targets and capacities belong to the same entry; if it
  // lies outside a series, that field shows 0.
  const int k = r->last_capacity_index;
  const double p_d = document->analysis_parameters.p_d;
  auto show = [&](int id, double v) { set_control_text(id, format_number(v, 3, 1).GetString()); };
  show(MV_CTRL_DLS_TARGET, value_or_zero(r->d_td, k) * 1000.0);
  show(MV_CTRL_DLS_CAPACITY, value_or_zero(r->dls_capacity, k) * 1000.0);
  // The factor 1000 turns the record's values into the millimetres of the labels, and only the ULS
  // target also takes p_d: 0.012 with p_d = 1.5 shows 18.
  show(MV_CTRL_ULS_TARGET, value_or_zero(r->d_t, k) * 1000.0 * p_d);
  show(MV_CTRL_ULS_CAPACITY, value_or_zero(r->uls_capacity, k) * 1000.0);
  set_control_text(MV_CTRL_DLS_LABEL, load_text(30643) + ":");
  set_control_text(MV_CTRL_ULS_LABEL, load_text(30646) + ":");
  const bool is_static = r->kind == MV_ANALYSIS_STATIC;
  const Mv_AnalysisVerdict verdict = mv_analysis_verdict(*document, *r);
  set_control_text(MV_CTRL_DLS_VERDICT, mv_page_word(verdict.dls));
  set_control_text(MV_CTRL_ULS_VERDICT, mv_page_word(verdict.uls));
  if (is_static) {
    const int n = r->count_failed_piers();
    char summary[512];
    // One failed pier is enough for the first of the two words; snprintf cuts off a text longer
    // than the buffer.
    std::snprintf(summary, sizeof summary, "%s: %s\n\n%s: %ld", load_text(30646).c_str(),
                  load_text(n > 0 ? 30644 : 30645).c_str(), load_text(30823).c_str(), static_cast<long>(n));
    set_control_text(MV_CTRL_STATIC_SUMMARY, summary);
  }
  // A failed run has no targets or verdicts to show: its error stands in their place.
  const std::string failure = failure_of ? failure_of(r->kind) : std::string();
  // Written after the static summary on purpose: both share one control, and the error has to win.
  if (!failure.empty()) set_control_text(MV_CTRL_STATIC_SUMMARY, load_text(33144) + "\n\n" + failure);
  const bool summary = is_static || !failure.empty();
  // The verification and the summary take the same place on the page, so exactly one of them is
  // visible.
  for (int id : kVerification) GetDlgItem(id)->setVisible(!summary);
  GetDlgItem(MV_CTRL_STATIC_SUMMARY)->setVisible(summary);
  // Why the curve, and with it the verification, ends where it does, and alpha_u.
  const std::string notes = summary ? std::string() : mv_verdict_notes(verdict);
  set_control_text(MV_CTRL_CURVE_END, notes);
  // The notes belong to the verification and are hidden with it, or when there are none.
  GetDlgItem(MV_CTRL_CURVE_END)->setVisible(!notes.empty());
}
