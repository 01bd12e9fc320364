/*
 * Puts the calculation's controls on screen: a tab control with the analyses grid and the solver
 * settings, the command buttons, and the progress display. The widgets hold little state of their
 * own; clicks and typed values go to the panel and its two tab logic objects, and the widgets are
 * then refreshed from what those have stored, so a refused change disappears again. The panel
 * answers through controls_changed, which sets button texts, enabled states and progress.
 * OnInitialUpdate builds the tabs anew each time, so code that reaches for a page must allow for
 * none being there. The grid is likewise replaced when its tab is initialised again.
 */
#include "Pages/MvCalculateFormView.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"

namespace {

// The panel's buttons: id, y, height.
struct ButtonPlace {
  int id, y, height;
};
// Drives creation, the click connection and the layout, so a new button needs just one row here.
// controls_changed has its own list, which sets the text and the enabled state.
constexpr ButtonPlace BUTTONS[] = {
    {MV_CMD_RUN_ANALYSES, 37, 38},  {MV_CMD_STOP_ANALYSIS, 77, 25},  {MV_CMD_STOP_ALL_ANALYSES, 107, 25},
    {MV_CMD_TOGGLE_PAUSE, 137, 25}, {MV_CMD_ERASE_ANALYSES, 166, 25},
};

// Index of the static analysis in the document's analysis_types.flags; the check box is bound to
// this entry.
constexpr int STATIC_SWITCH = 16;

QString utf8(const std::string& text) { return QString::fromUtf8(text.c_str()); }

}  // namespace

// ---- selection grid ----

long Mv_Grid_Calculate_DataSource::GetNumRows() { return switches != nullptr ? switches->get_number_rows() : 0; }
int Mv_Grid_Calculate_DataSource::GetNumCols() { return switches != nullptr ? switches->get_number_columns() : 0; }

// Passes the request on to the switch table. UG_NA tells the grid that there is no cell to show,
// for instance before a table is set.
int Mv_Grid_Calculate_DataSource::GetCell(int col, long row, CUGCell* cell) {
  if (switches == nullptr || cell == nullptr) return UG_NA;
  return switches->get_cell(col, static_cast<int>(row), *cell);
}

int Mv_Grid_Calculate_DataSource::SetCell(int col, long row, CUGCell* cell) {
  if (switches == nullptr || cell == nullptr) return UG_ERROR;
  // The table reports success as 0, which is translated here into the grid's own code.
  return switches->set_cell(col, static_cast<int>(row), *cell) == 0 ? UG_SUCCESS : UG_ERROR;
}

// Takes the grid's default styles, changes a few attributes and hands them back, so the remaining
// defaults survive. The font face is read here, so make_grid has to set it before the grid is
// attached.
void Mv_Grid_Calculate::OnSetup() {
  const char* face = font_face.c_str();
  CUGCellStyle heading;
  GetHeadingDefault(&heading);
  heading.font_index = AddFont(14, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, face);
  heading.alignment = UG_ALIGNCENTER;
  SetHeadingDefault(&heading);
  CUGCellStyle cells;
  GetGridDefault(&cells);
  cells.font_index = AddFont(14, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, face);
  cells.alignment = UG_ALIGNCENTER;
  cells.cell_type_ex = UGCT_NORMALMULTILINE;
  SetGridDefault(&cells);
  SetTH_Height(35);
  SetSH_Width(80);
  // Without a switch table the grid keeps its styles but gets no data source.
  if (tab != nullptr) {
    data_source.switches = tab;
    // One registration per grid, however often the set-up runs.
    if (data_source_index < 0) data_source_index = AddDataSource(&data_source);
    SetDefDataSource(data_source_index);
    SetGridUsingDataSource(data_source_index);
  }
  EnableUpdate(true);
  SetMultiSelectMode(false);
}

// Redraws the whole grid, since a click on a heading can change many cells, and then reports the
// change so that the page can renew the caption of its button.
void Mv_Grid_Calculate::after_click() {
  RedrawAll();
  if (switches_changed) switches_changed();
}

void Mv_Grid_Calculate::OnLClicked(int col, long row, int updn) {
  // Reacts to the release only, so a press and its release switch once and not twice. Negative
  // indices belong to the headings, which have handlers of their own.
  if (updn != UG_BUTTON_UP || tab == nullptr || col < 0 || row < 0) return;
  tab->click_cell(col, static_cast<int>(row));
  after_click();
}

void Mv_Grid_Calculate::OnTH_LClicked(int col, long row, int updn) {
  (void)row;
  // Only the column counts here, as the row of a top heading is not a data row.
  if (updn != UG_BUTTON_UP || tab == nullptr || col < 0) return;
  tab->click_column_heading(col);
  after_click();
}

void Mv_Grid_Calculate::OnSH_LClicked(int col, long row, int updn) {
  (void)col;
  // The mirror case: the row must be valid, and the column is ignored.
  if (updn != UG_BUTTON_UP || tab == nullptr || row < 0) return;
  tab->click_row_heading(static_cast<int>(row));
  after_click();
}

// ---- Analyses tab ----

Mv_Calculate_AnalysesTab_FormView::Mv_Calculate_AnalysesTab_FormView(Mv_Calculate_AnalysesTab& logic_,
                                                                     CDorsellDoc* document_)
    : Mv_TabPage_FormView(337, document_), logic(logic_) {
  // Marks the place of the grid; AttachGrid later puts the real grid there, and OnSize moves both
  // together.
  auto* placeholder = add_control(MV_CTRL_ANALYSES_GRID, new QLabel);
  placeholder->setGeometry(7, 7, 400, 200);
  add_control(MV_CTRL_CHECK_ALL, new QPushButton);
  add_control(MV_CTRL_STATIC, new QCheckBox);
  // The template's further buttons stay hidden.
  for (int id : {1139, 1140, 1141, 1142, 1143, 1144, 1266}) add_control(id, new QPushButton)->hide();
  connect(item<QPushButton>(MV_CTRL_CHECK_ALL), &QPushButton::clicked, this, [this] { check_all(); });
  connect(item<QCheckBox>(MV_CTRL_STATIC), &QCheckBox::clicked, this, [this] { toggle_static(); });
  make_grid();
}

// A grid that was never attached has no parent to delete it, so it is deleted here. An attached
// one leaves its parent when deleted, so it is not destroyed twice.
Mv_Calculate_AnalysesTab_FormView::~Mv_Calculate_AnalysesTab_FormView() { delete grid_; }

// The new grid has no parent until AttachGrid. OnInitialUpdate and OnSize use that to tell whether
// the grid is attached.
void Mv_Calculate_AnalysesTab_FormView::make_grid() {
  grid_ = new Mv_Grid_Calculate(&logic);
  grid_->page_id = template_id();
  if (document != nullptr) grid_->font_face = document->interface_font.GetString();
  grid_->switches_changed = [this] { update_check_all_button(); };
}

void Mv_Calculate_AnalysesTab_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  // Initialised again: the grid of the earlier call makes way for a new one.
  if (grid_->parent() != nullptr) {
    // The replacement comes from make_grid, so it gets the page id, the font and the callback
    // again before it is attached.
    delete grid_;
    make_grid();
  }
  grid_->AttachGrid(this, GetDlgItem(MV_CTRL_ANALYSES_GRID));
  set_control_text(MV_CTRL_CHECK_ALL, load_text(30723));
  set_control_text(MV_CTRL_STATIC, load_text(30327));
  OnSize(0, width(), height());
}

void Mv_Calculate_AnalysesTab_FormView::OnSize(int type, int cx, int cy) {
  Mv_TabPage_FormView::OnSize(type, cx, cy);
  QWidget* placeholder = GetDlgItem(MV_CTRL_ANALYSES_GRID);
  if (placeholder == nullptr) return;
  // A narrow page must not give a negative size: with cx = 100, cx - 141 is -41 and the width
  // becomes 0.
  const QRect grid_rect(7, 7, std::max(0, cx - 141), std::max(0, cy - 7));
  placeholder->setGeometry(grid_rect);
  GetDlgItem(MV_CTRL_STATIC)->setGeometry(cx - 127, 7, 120, 25);
  GetDlgItem(MV_CTRL_STATIC)->show();
  GetDlgItem(MV_CTRL_CHECK_ALL)->setGeometry(cx - 127, 67, 120, 38);
  GetDlgItem(MV_CTRL_CHECK_ALL)->show();
  for (int id : {1141, 1266, 1142, 1143}) GetDlgItem(id)->hide();
  // A resize can arrive before the grid is attached. The placeholder and the buttons have been
  // moved by then, and the grid follows in OnInitialUpdate.
  if (grid_->parent() == nullptr) return;
  grid_->setGeometry(grid_rect);
  const int last = grid_->GetNumberCols() - 1;
  // The columns are first sized to their contents and then fitted to the window's width, so the
  // order of these two calls matters.
  grid_->BestFit(0, last, static_cast<int>(grid_->GetNumberRows()), 1);
  grid_->FitToWindow(0, last);
  grid_->SetGridUsingDataSource(grid_->data_source_index);
  grid_->RedrawAll();
}

// A document update takes the same path as a resize, which fits the columns to the present
// contents and redraws the grid.
void Mv_Calculate_AnalysesTab_FormView::OnUpdate() { OnSize(0, width(), height()); }

void Mv_Calculate_AnalysesTab_FormView::update_texts() {
  grid_->RedrawAll();
  update_check_all_button();
  set_control_text(MV_CTRL_STATIC, load_text(30327));
}

void Mv_Calculate_AnalysesTab_FormView::update_check_all_button() {
  // The logic has to work out the state first, because check_all_text is read from it on the next
  // line.
  logic.update_check_all_button();
  set_control_text(MV_CTRL_CHECK_ALL, logic.check_all_text());
}

void Mv_Calculate_AnalysesTab_FormView::DoDataExchange(Mv_DataExchange& dx) {
  // The flag is bound in the document itself, so a refresh always shows the stored switch.
  if (document != nullptr) dx.check(MV_CTRL_STATIC, document->analysis_types.flags[STATIC_SWITCH]);
}

void Mv_Calculate_AnalysesTab_FormView::check_all() {
  logic.check_all();
  set_control_text(MV_CTRL_CHECK_ALL, logic.check_all_text());
  grid_->RedrawAll();
  // Reloads the static check box from its flag after the logic has changed the switches.
  UpdateData(false);
}

void Mv_Calculate_AnalysesTab_FormView::toggle_static() {
  logic.toggle_static();
  update_check_all_button();
  // The check box shows the stored state.
  UpdateData(false);
}

// ---- Advanced settings tab ----

namespace {

struct Label {
  int id, text_id;
};
// The numeric fields' rows: edit, label (0: the row's check box labels it).
struct FieldRow {
  // A 0 means that the row has no such control. The reference step length has neither a label nor
  // a check box.
  int edit, label, check;
};
// The order counts twice: it gives the rows from top to bottom, and it is the order of the
// exchange, which stores nothing after the first value that fails.
constexpr FieldRow FIELD_ROWS[] = {
    {MV_SOLVER_ENERGY_TOLERANCE, 1140, 0},
    {MV_SOLVER_EQUILIBRIUM_TOLERANCE, 1143, 0},
    {MV_SOLVER_DISPLACEMENT_TOLERANCE, 1151, 0},
    {MV_SOLVER_FORCE_TOLERANCE, 1149, 0},
    {MV_SOLVER_SAVED_STEP_FREQUENCY, 1153, 0},
    {MV_SOLVER_MAXIMUM_STEPS, 1156, 0},
    {MV_SOLVER_MAXIMUM_ITERATIONS, 1160, 0},
    {MV_SOLVER_REQUIRED_ITERATIONS, 1165, 0},
    {MV_SOLVER_VERTICAL_LOAD_STEPS, 1168, 0},
    {MV_SOLVER_MINIMUM_STEP, 0, MV_SOLVER_USE_MINIMUM_STEP},
    {MV_SOLVER_MAXIMUM_STEP, 0, MV_SOLVER_USE_MAXIMUM_STEP},
    {MV_SOLVER_STEP_LENGTH, 0, MV_SOLVER_USE_STEP_LENGTH},
    {MV_SOLVER_REFERENCE_STEP_LENGTH, 0, 0},
    {MV_SOLVER_P_F, 1164, 0},
};
// Check boxes and the button get their captions from here as well. Label 1165 is missing because
// update_texts adds a colon to its text.
constexpr Label LABELS[] = {
    {1140, 30212}, {1143, 30213}, {1151, 30214}, {1149, 30215}, {1153, 30216}, {1156, 30217},
    {1160, 30218}, {1168, 30830}, {1164, 30893}, {1710, 30925}, {MV_SOLVER_USE_MINIMUM_STEP, 30898},
    {MV_SOLVER_USE_MAXIMUM_STEP, 30899}, {MV_SOLVER_USE_STEP_LENGTH, 30911}, {MV_SOLVER_ONLY_TOP_MASTER, 30913},
    {MV_SOLVER_BEST_ITERATION, 30956}, {MV_SOLVER_STEP_REDUCTION, 31003}, {MV_SOLVER_PAUSE_ANALYSES, 30629},
    {1142, 30223}, {1155, 30225}, {MV_SOLVER_DEFAULT_VALUES, 30871},
};
// Boxes listed here get their click handler and are refreshed from the logic. A box created but
// not listed would do nothing.
constexpr int CHECKS[] = {MV_SOLVER_USE_MINIMUM_STEP, MV_SOLVER_USE_MAXIMUM_STEP, MV_SOLVER_USE_STEP_LENGTH,
                          MV_SOLVER_ONLY_TOP_MASTER,  MV_SOLVER_BEST_ITERATION,   MV_SOLVER_STEP_REDUCTION,
                          MV_SOLVER_PAUSE_ANALYSES};

std::string field_text(double value, bool integer) {
  if (integer) return std::to_string(static_cast<long long>(value));
  char t[64];
  // Fifteen significant digits keep ordinary decimals short: 0.1 appears as 0.1, where seventeen
  // digits would give 0.10000000000000001. Very small values use an exponent, so 0.00001 reads
  // 1e-05.
  std::snprintf(t, sizeof t, "%.15g", value);
  return t;
}

}  // namespace

Mv_Calculate_AdvancedTab_FormView::Mv_Calculate_AdvancedTab_FormView(Mv_Calculate_AdvancedTab& logic_,
                                                                     CDorsellDoc* document_)
    : Mv_TabPage_FormView(338, document_), logic(logic_) {
  add_control(1142, new QGroupBox)->setGeometry(5, 2, 420, 420);
  add_control(1155, new QGroupBox)->setGeometry(430, 2, 300, 420);
  // Fourteen rows at a distance of 27 put the last one at 22 + 13 * 27 = 373. It ends at 395,
  // inside the group box, which ends at 422.
  int y = 22;
  for (const FieldRow& row : FIELD_ROWS) {
    if (row.label != 0) add_control(row.label, new QLabel)->setGeometry(12, y, 250, 22);
    if (row.check != 0) {
      auto* box = add_control(row.check, new QCheckBox);
      box->setGeometry(12, y, 250, 22);
    }
    add_number_edit(row.edit)->setGeometry(270, y, 140, 22);
    y += 27;
  }
  add_control(1710, new QLabel)->setGeometry(440, 22, 120, 22);
  stop_after_ = add_control(MV_SOLVER_STOP_AFTER, new QComboBox);
  stop_after_->setGeometry(570, 22, 150, 22);
  y = 52;
  for (int id : {MV_SOLVER_ONLY_TOP_MASTER, MV_SOLVER_BEST_ITERATION, MV_SOLVER_STEP_REDUCTION,
                 MV_SOLVER_PAUSE_ANALYSES}) {
    add_control(id, new QCheckBox)->setGeometry(440, y, 280, 22);
    y += 27;
  }
  add_control(MV_SOLVER_DEFAULT_VALUES, new QPushButton)->setGeometry(440, y + 10, 150, 25);
  // Shown disabled by the template: the saved-step frequency and the reference length.
  for (int id : {int(MV_SOLVER_SAVED_STEP_FREQUENCY), 1153, int(MV_SOLVER_REFERENCE_STEP_LENGTH)}) GetDlgItem(id)->setEnabled(false);

  // The id is captured by value, because the loop variable is gone by the time a box is clicked.
  for (int id : CHECKS)
    connect(item<QCheckBox>(id), &QCheckBox::clicked, this, [this, id] { click_check(id); });
  // activated reports the user's choice only, even when the same entry is picked again.
  connect(stop_after_, &QComboBox::activated, this, [this](int index) { select_stop_after(index); });
  connect(item<QPushButton>(MV_SOLVER_DEFAULT_VALUES), &QPushButton::clicked, this, [this] { default_values(); });
}

// The three step fields belong to check boxes, and the logic decides whether each can be edited at
// the moment.
void Mv_Calculate_AdvancedTab_FormView::set_enabled_states() {
  for (int id : {MV_SOLVER_MINIMUM_STEP, MV_SOLVER_MAXIMUM_STEP, MV_SOLVER_STEP_LENGTH})
    GetDlgItem(id)->setEnabled(logic.field_enabled(id));
}

void Mv_Calculate_AdvancedTab_FormView::update_texts() {
  logic.update_texts();
  for (const Label& l : LABELS) set_control_text(l.id, load_text(l.text_id));
  set_control_text(1165, load_text(30261) + ":");
  set_enabled_states();
  // Refilling the list changes the current index several times; blocking keeps that from looking
  // like a selection.
  const QSignalBlocker block(stop_after_);
  stop_after_->clear();
  for (int i = 0; i < 3; ++i) stop_after_->addItem(utf8(logic.stop_after_item(i)));
  // The stored value serves directly as the index of the three entries, so it has to lie between 0
  // and 2 to select one.
  stop_after_->setCurrentIndex(static_cast<int>(logic.get_value(MV_SOLVER_STOP_AFTER)));
  UpdateData(false);
}

// Loading writes the stored values into the edits and check boxes. Saving goes through the edits
// in table order and stops storing at the first failure; fields stored before it keep their new
// values.
void Mv_Calculate_AdvancedTab_FormView::DoDataExchange(Mv_DataExchange& dx) {
  for (const FieldRow& row : FIELD_ROWS) {
    auto* edit = item<QLineEdit>(row.edit);
    const Mv_SolverField* field = Mv_Calculate_AdvancedTab::find_field(row.edit);
    const double stored = logic.get_value(row.edit);
    if (!dx.save) {
      edit->setText(utf8(field_text(stored, field != nullptr && field->integer)));
      continue;
    }
    // Stored through the tab's logic, which validates the range; the first refused
    // value ends the exchange.
    if (dx.failed || !logic.field_enabled(row.edit)) continue;
    double typed = 0.0;
    // Unreadable text stops the save, and the focus goes to the field concerned so that the user
    // can correct it.
    if (!mv_read_whole_number(edit->text().toStdString(), typed)) {
      message_box("Please enter a number.", MV_MB_EXCLAMATION);
      edit->setFocus();
      dx.failed = true;
      continue;
    }
    // Unchanged values are not sent to the logic, so it has no reason to refuse or report anything
    // for them.
    if (typed == stored) continue;
    if (logic.store_value(row.edit, typed) != Mv_StoreResult::stored) {
      edit->setFocus();
      dx.failed = true;
    }
  }
  // Check boxes are handled on loading only. In the other direction click_check has already passed
  // each click to the logic.
  if (!dx.save)
    for (int id : CHECKS) item<QCheckBox>(id)->setChecked(logic.get_value(id) != 0.0);
}

void Mv_Calculate_AdvancedTab_FormView::store_typed_value(int id) {
  auto* edit = item<QLineEdit>(id);
  if (edit == nullptr) return;
  // A text that is no whole number ("1,5x") is refused, not read as its first digits.
  double typed = 0.0;
  if (!mv_read_whole_number(edit->text().toStdString(), typed)) {
    message_box("Please enter a number.", MV_MB_EXCLAMATION);
    edit->setFocus();
    return;
  }
  // The two failures differ for the user: a refused change is replaced by the stored value, while
  // an out-of-range number stays in the edit, with the focus on it, to be corrected.
  switch (logic.store_value(id, typed)) {
    case Mv_StoreResult::refused: UpdateData(false); break;  // the stored value comes back
    case Mv_StoreResult::out_of_range: edit->setFocus(); break;
    default: break;
  }
}

void Mv_Calculate_AdvancedTab_FormView::click_check(int id) {
  logic.click_check(id);
  // A click can switch the use of a step field on or off, so the edits' enabled states are renewed
  // as well.
  set_enabled_states();
  // The boxes show the stored states (a refused click is put back).
  UpdateData(false);
}

void Mv_Calculate_AdvancedTab_FormView::select_stop_after(int index) {
  logic.select_stop_after(index);
  const QSignalBlocker block(stop_after_);
  // Shows what the logic has stored and not the index just picked, so a choice it did not accept
  // goes back.
  stop_after_->setCurrentIndex(static_cast<int>(logic.get_value(MV_SOLVER_STOP_AFTER)));
}

void Mv_Calculate_AdvancedTab_FormView::default_values() {
  logic.default_values();
  const QSignalBlocker block(stop_after_);
  // The selection box is not part of DoDataExchange, so UpdateData below would leave it at its old
  // entry.
  stop_after_->setCurrentIndex(static_cast<int>(logic.get_value(MV_SOLVER_STOP_AFTER)));
  UpdateData(false);
}

// ---- Calculate page ----

Mv_Calculate_FormView::Mv_Calculate_FormView(Mv_Calculate_Panel& panel_, CDorsellDoc* document_, QWidget* parent)
    : Mv_FormView(336, document_, parent), panel(panel_) {
  for (const ButtonPlace& b : BUTTONS) {
    auto* button = add_control(b.id, new QPushButton);
    // Each button sends its own id to the panel, which decides what the command does; the view
    // starts nothing itself.
    connect(button, &QPushButton::clicked, this, [this, id = b.id] { panel.on_command(id); });
  }
  // The template's idle state.
  for (int id : {MV_CMD_STOP_ANALYSIS, MV_CMD_STOP_ALL_ANALYSES, MV_CMD_TOGGLE_PAUSE}) button(id)->setEnabled(false);
  auto* progress = add_control(MV_CTRL_CALCULATE_PROGRESS, new QProgressBar);
  progress->setRange(0, 100);
  progress->hide();
  worker_bars_ = new Mv_Calculate_WorkerBars(this);
  worker_bars_->hide();
  // Comes last because controls_changed uses the buttons, the progress bar and the worker bars,
  // which must exist once the panel knows the view.
  panel.set_view(this);
}

Mv_Calculate_FormView::~Mv_Calculate_FormView() {
  // The panel is detached first, so that it cannot call a view whose controls are being destroyed.
  panel.set_view(nullptr);
  delete tabs;
}

Mv_Calculate_AnalysesTab_FormView* Mv_Calculate_FormView::analyses_page() const {
  // Null until OnInitialUpdate has built the tabs.
  return tabs != nullptr ? dynamic_cast<Mv_Calculate_AnalysesTab_FormView*>(tabs->pages[0]) : nullptr;
}

Mv_Calculate_AdvancedTab_FormView* Mv_Calculate_FormView::advanced_page() const {
  return tabs != nullptr ? dynamic_cast<Mv_Calculate_AdvancedTab_FormView*>(tabs->pages[1]) : nullptr;
}

void Mv_Calculate_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  // Initialising again replaces the whole tab control; deleting null on the first call does
  // nothing.
  delete tabs;
  tabs = add_control(MV_CTRL_CALCULATE_TABS, new Mv_Calculate_TabCtrl(this));
  tabs->setGeometry(10, 10, 90, 90);
  tabs->show();
  tabs->pages[0] = new Mv_Calculate_AnalysesTab_FormView(panel.analyses_tab, document);
  tabs->pages[1] = new Mv_Calculate_AdvancedTab_FormView(panel.advanced_tab, document);
  tabs->pages[0]->create_page_window(this);
  tabs->pages_created = tabs->pages[1]->create_page_window(this) ? 1 : 0;
  if (tabs->pages_created != 0) {
    tabs->pages[0]->OnInitialUpdate();
    tabs->pages[1]->OnInitialUpdate();
  }
  tabs->InsertItem(0, load_text(30022));
  tabs->InsertItem(1, load_text(30354));
  tabs->select_page();
  // The panel's state may have changed before this point, so the buttons and the progress are
  // brought up to date from it.
  controls_changed(panel.get_controls());
  OnSize(0, width(), height());
  // The tabs were shown above while being built, so simple mode has to hide them again at the end.
  if (simple_mode) tabs->hide();
}

void Mv_Calculate_FormView::set_simple_user_mode(bool simple) {
  simple_mode = simple;
  // The mode is remembered even without tabs; OnInitialUpdate applies it once they exist.
  if (tabs != nullptr) tabs->setVisible(!simple);
}

void Mv_Calculate_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  if (tabs != nullptr) {
    tabs->setGeometry(7, 7, std::max(0, cx - 141), std::max(0, cy - 7));
    // Puts the tabs behind their siblings, so they cannot cover the buttons and bars.
    tabs->lower();
    if (!simple_mode) tabs->show();
  }
  if (button(MV_CMD_RUN_ANALYSES) == nullptr) return;
  for (const ButtonPlace& b : BUTTONS) {
    button(b.id)->setGeometry(cx - 127, b.y, 120, b.height);
    button(b.id)->show();
  }
  // The run's progress under the buttons, clear of the tab control, and the running
  // analyses' under it.
  progress_bar()->setGeometry(cx - 127, 197, 120, 18);
  // The height follows the page within 0 to 40 and leaves 2 pixels below: cy = 240 gives 19, cy =
  // 300 gives 40, and cy = 200 gives 0 instead of a negative height.
  worker_bars_->setGeometry(cx - 127, 219, 120, std::clamp(cy - 221, 0, 40));
}

void Mv_Calculate_FormView::update_texts() {
  if (tabs != nullptr) {
    tabs->SetItemText(0, load_text(30022));
    tabs->SetItemText(1, load_text(30354));
  }
  // The idle state of the buttons (kept while an analysis runs) and both tabs' logic.
  panel.update_texts();
  if (Mv_Calculate_AnalysesTab_FormView* p = analyses_page()) p->update_texts();
  if (Mv_Calculate_AdvancedTab_FormView* p = advanced_page()) p->update_texts();
}

void Mv_Calculate_FormView::DoDataExchange(Mv_DataExchange& dx) {
  if (tabs == nullptr) return;
  // Both pages run their exchange even if the first fails, and one failure is enough to mark the
  // whole exchange as failed.
  for (Mv_TabPage_FormView* p : tabs->pages)
    if (p != nullptr && !p->UpdateData(dx.save)) dx.failed = true;
}

// Copies the panel's state to the widgets and decides nothing itself, so it can be called at any
// time after the constructor has made the controls.
void Mv_Calculate_FormView::controls_changed(const Mv_Calculate_Controls& c) {
  const std::pair<int, const Mv_Calculate_Button*> buttons[] = {
      {MV_CMD_RUN_ANALYSES, &c.run},   {MV_CMD_STOP_ANALYSIS, &c.stop},    {MV_CMD_STOP_ALL_ANALYSES, &c.stop_all},
      {MV_CMD_TOGGLE_PAUSE, &c.pause}, {MV_CMD_ERASE_ANALYSES, &c.erase},
  };
  for (const auto& [id, state] : buttons) {
    QPushButton* b = button(id);
    b->setText(utf8(panel.text_of(*state)));
    b->setEnabled(state->enabled);
  }
  QProgressBar* bar = progress_bar();
  bar->setValue(c.progress);
  bar->setVisible(c.progress_visible);
  worker_bars_->show_workers(c.workers, c.maximum_steps);
}

void Mv_Calculate_WorkerBars::show_workers(const std::vector<Mv_WorkerProgress>& running, int steps) {
  workers = running;
  // At least 1, because paintEvent divides by it.
  maximum_steps = std::max(steps, 1);
  QString tip;
  for (const Mv_WorkerProgress& w : workers) {
    // One line per running analysis, with the line feed placed only between entries.
    if (!tip.isEmpty()) tip += '\n';
    tip += QString("%1: step %2, iteration %3").arg(w.kind).arg(w.step).arg(w.iteration);
  }
  setToolTip(tip);
  setVisible(!workers.empty());
  update();
}

// Draws one column per running analysis, filled from the bottom in proportion to its step.
void Mv_Calculate_WorkerBars::paintEvent(QPaintEvent*) {
  if (workers.empty()) return;
  QPainter painter(this);
  const int n = static_cast<int>(workers.size());
  // The gaps are taken off before dividing: 120 pixels and 4 workers give (120 - 6) / 4 = 28, with
  // columns at 0, 30, 60 and 90. A column is never narrower than 1 pixel, even if there are too
  // many to fit.
  const int gap = 2, w = std::max(1, (width() - gap * (n - 1)) / n), h = height();
  const QPalette& colours = palette();
  for (int j = 0; j < n; ++j) {
    const int x = j * (w + gap);
    // Multiplying first keeps the integer division from giving 0 too early: height 40 at step 50
    // of 200 fills 40 * 50 / 200 = 10 pixels. The clamp keeps a step beyond the maximum inside the
    // column.
    const int filled = h * std::clamp(workers[static_cast<std::size_t>(j)].step, 0, maximum_steps) / maximum_steps;
    painter.fillRect(x, 0, w, h, colours.color(QPalette::Base));
    // Since y grows downwards, the filled part starts at h - filled.
    painter.fillRect(x, h - filled, w, filled, colours.color(QPalette::Highlight));
    painter.setPen(colours.color(QPalette::Mid));
    // drawRect draws its right and bottom lines one pixel outside the given size, hence the - 1.
    painter.drawRect(x, 0, w - 1, h - 1);
    // The step number where the column is wide enough for it.
    const QString step = QString::number(workers[static_cast<std::size_t>(j)].step);
    if (painter.fontMetrics().horizontalAdvance(step) + 2 <= w) {
      painter.setPen(colours.color(QPalette::Text));
      painter.drawText(QRect(x, 0, w, h), Qt::AlignCenter, step);
    }
  }
}
