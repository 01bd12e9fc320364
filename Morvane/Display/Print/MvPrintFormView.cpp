#include "Print/MvPrintFormView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "App/LocalizedStrings.h"
#include "Pages/MvSeismicFormView.h"
#include "Platform/MessageBox.h"
#include "Print/MvProtocolTextView.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvResults.h"
#include "Tables/MvResultTables.h"

namespace {

// The check boxes of flags 0 to 15 in the flags' order, with their place and text
// (0: the template's own text).
struct Box {
  int id, x, y, width, text;
  bool disabled;
};
constexpr Box kBoxes[16] = {
    {1158, 9, 14, 96, 30002, true},     {1160, 9, 27, 96, 30003, false},    {1161, 9, 40, 96, 30233, false},
    {1176, 9, 51, 96, 0, false},        {1162, 9, 62, 96, 30009, false},    {1163, 9, 87, 96, 30016, false},
    {1164, 9, 75, 96, 30015, true},     {1166, 123, 12, 121, 30237, true},  {1167, 123, 24, 123, 30289, false},
    {1168, 123, 35, 122, 30290, false}, {1169, 123, 46, 123, 30221, false}, {1170, 123, 57, 122, 30292, false},
    {1171, 123, 68, 122, 30242, false}, {1175, 123, 78, 123, 30821, false}, {1179, 123, 88, 123, 30821, false},
    {1180, 123, 98, 123, 30959, false}};
constexpr int kAllSteps = 1173, kUlsStep = 1174, kBrief = 1177, kComplete = 1181, kCreate = 1182, kSave = 1184;
constexpr int kTablePlace = 1172;
// The line that names the project's information the protocol would print empty.
constexpr int kInformationWarning = 1185;

std::string text(int id) { return load_localized_string(static_cast<unsigned>(id)); }

Mv_Analysis_Information* analysis_at(CDorsellDoc* doc, long row) {
  if (doc == nullptr || row < 0) return nullptr;
  return mv_list_at<Mv_Analysis_Information>(doc->analyses, static_cast<int>(row));
}

// The dialog opens in the project's folder; a project not saved yet leaves the dialog's own.
std::string protocol_dialog_file(const CDorsellDoc* doc) {
  QString folder;
  if (doc != nullptr && !doc->path_name.IsEmpty())
    folder = QFileInfo(QString::fromLocal8Bit(doc->path_name.GetString())).absolutePath();
  QFileDialog dialog(nullptr, "Save protocol", folder, "RTF files (*.rtf);;All files (*.*)");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setObjectName("mv_save_protocol_dialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The replace question is then asked for the file that will be written.
  dialog.setDefaultSuffix("rtf");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
  return dialog.selectedFiles().front().toStdString();
}

// Stops the writing of a protocol from inside the writer.
struct ProtocolCancelled {};

// The chapters that the settings print, as the writer numbers them.
int chapter_count(const Mv_Print_Settings& settings) {
  int n = 0;
  for (int f : {MV_PRINT_ANALYSIS_INFORMATION, MV_PRINT_ANALYSIS_PARAMETERS, MV_PRINT_MATERIALS, MV_PRINT_TOPOLOGY,
                MV_PRINT_SEISMIC_PARAMETERS, MV_PRINT_SUMMARY, MV_PRINT_ELEMENT_FORCES, MV_PRINT_REACTIONS,
                MV_PRINT_DISPLACEMENTS, MV_PRINT_COMPONENT_DAMAGES, MV_PRINT_PUSHOVER_DIAGRAMS, MV_PRINT_SECTION_CHECK,
                MV_PRINT_STATIC_SECTION_CHECK, MV_PRINT_VERTICAL_LOAD_CHECK})
    n += settings.flags[f] != 0 ? 1 : 0;
  return std::max(n, 1);
}

// The progress window of a protocol. Once the text is laid into the protocol window the
// writing can no longer be stopped: Escape and a close are swallowed then, so the window
// does not seem cancelled while the protocol still replaces the earlier one.
class ProtocolProgress : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;
  bool stoppable = true;

  void reject() override {
    if (stoppable) QProgressDialog::reject();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (stoppable)
      QProgressDialog::closeEvent(event);
    else
      event->ignore();
  }
};

// A protocol being written on the window's thread: between the writer's pieces the
// window's events are handled (at most every 50 ms), so it repaints and the navigation
// tree, the scroll bars and the protocol's text take their clicks and keys; every other
// input, which could change the project under the writer, waits until the end. A close
// of the main window stops the writing. The progress window appears when the writing lasts.
class ProtocolBuild : public QObject {
 public:
  ProtocolBuild(QWidget* page, int chapters, QWidget* navigation)
      : main(page->window()), tree(navigation), progress(page->window()) {
    progress.setWindowTitle(QString::fromStdString(text(30024)));
    progress.setObjectName("mv_protocol_progress");
    progress.setWindowModality(Qt::NonModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown by the writer's pieces once the writing lasts.
    progress.setMinimumDuration(1000000);
    progress.setRange(0, chapters);
    progress.setValue(0);
    QObject::connect(&progress, &QProgressDialog::canceled, this, [this] { cancelled = true; });
    // Escape closes the window the way Cancel does.
    QObject::connect(&progress, &QDialog::rejected, this, [this] { cancelled = true; });
    clock.start();
    since.start();
    qApp->installEventFilter(this);
  }
  ~ProtocolBuild() override { qApp->removeEventFilter(this); }

  // After a piece of the writer: the events, and the stop when Cancel was pressed.
  void written(int chapter) {
    if (clock.elapsed() < 50) return;
    clock.restart();
    if (!progress.isVisible() && since.elapsed() >= 400) progress.show();
    if (chapter != shown_chapter) {
      shown_chapter = chapter;
      // A chapter count the settings do not foresee stays at the last one.
      progress.setLabelText(
          QString("Chapter %1 of %2").arg(std::min(chapter, progress.maximum())).arg(progress.maximum()));
      progress.setValue(std::min(std::max(chapter - 1, 0), progress.maximum()));
    }
    QCoreApplication::processEvents();
    if (cancelled) throw ProtocolCancelled{};
  }
  // The text being laid into the protocol window: no longer stopped.
  bool laying(std::size_t done, std::size_t total) {
    if (!shown_laying) {
      progress.stoppable = false;
      progress.setCancelButton(nullptr);
    }
    shown_laying = true;
    if (clock.elapsed() < 50) return true;
    clock.restart();
    if (!progress.isVisible() && since.elapsed() >= 400) progress.show();
    progress.setLabelText(QString("Showing the protocol (%1 %)").arg(total > 0 ? done * 100 / total : 100));
    progress.setValue(progress.maximum());
    QCoreApplication::processEvents();
    return true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close:
        if (watched == main) {
          cancelled = true;
          event->ignore();
          return true;
        }
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::Drop:
        return !allowed(watched, event->type());
      default:
        return false;
    }
  }

 private:
  bool allowed(QObject* watched, QEvent::Type type) const {
    // The platform's window passes input on to its widgets, which are judged then; a
    // shortcut goes to its action or shortcut object, judged by the widget it belongs to
    // (the progress window's Escape).
    if (!watched->isWidgetType()) {
      if (type != QEvent::Shortcut) return true;
      QObject* owner = watched->parent();
      while (owner != nullptr && !owner->isWidgetType()) owner = owner->parent();
      return owner != nullptr && allowed(owner, QEvent::KeyPress);
    }
    for (auto* w = static_cast<QWidget*>(watched); w != nullptr; w = w->parentWidget()) {
      // A box that the writer itself shows is answered.
      if (w == &progress || w->isModal()) return true;
      if ((tree != nullptr && w == tree) || dynamic_cast<QScrollBar*>(w) != nullptr ||
          dynamic_cast<Mv_Protocol_TextView*>(w) != nullptr)
        return true;
    }
    return false;
  }

  QWidget* main;
  QWidget* tree;
  ProtocolProgress progress;
  QElapsedTimer clock, since;
  int shown_chapter = -1;
  bool shown_laying = false;
  bool cancelled = false;
};

}  // namespace

// ---- the analysis table ----

long Mv_Grid_Print_DataSource::GetNumRows() { return document != nullptr ? document->analyses.GetSize() : 0; }

bool Mv_Grid_Print_DataSource::all_marked() const {
  for (long row = 0; document != nullptr && row < document->analyses.GetSize(); ++row)
    if (const Mv_Analysis_Information* a = analysis_at(document, row); a != nullptr && a->selected == 0) return false;
  return true;
}

void Mv_Grid_Print_DataSource::toggle(long row) {
  if (Mv_Analysis_Information* a = analysis_at(document, row)) a->selected = a->selected != 0 ? 0 : 1;
}

int Mv_Grid_Print_DataSource::GetCell(int col, long row, CUGCell* cell) {
  if (cell == nullptr || document == nullptr || col < 0 || col > 1) return UG_NA;
  if (row == -1) {
    cell->set_text(col == 0 ? text(all_marked() ? 30875 : 30874) + "\n" + text(30256) : text(30257));
    return UG_SUCCESS;
  }
  const Mv_Analysis_Information* a = analysis_at(document, row);
  if (a == nullptr) return UG_NA;
  if (col == 1) {
    cell->set_text(text(document->get_analysis_name_id(a->kind)));
    return UG_SUCCESS;
  }
  // Only an analysis that has been computed is printed.
  const Mv_Results_Analysis* r = document->find_results(a->kind);
  cell->set_text(a->selected != 0 && r != nullptr && r->tree_state != 0 ? "\u221A" : "");
  return UG_SUCCESS;
}

int Mv_Grid_Print_DataSource::SetCell(int col, long row, CUGCell* cell) {
  (void)cell;
  if (col != 0 || analysis_at(document, row) == nullptr) return UG_SUCCESS;
  toggle(row);
  return UG_SUCCESS;
}

Mv_Grid_Print::Mv_Grid_Print(CDorsellDoc* doc) : document(doc) { page_id = 341; }

void Mv_Grid_Print::OnSetup() {
  mv_setup_result_grid(*this, document, 35);
  SetSH_Width(0);
  SetTH_Height(35);
  data_source.document = document;
  if (data_source_index < 0) data_source_index = AddDataSource(&data_source);
  SetDefDataSource(data_source_index);
  SetGridUsingDataSource(data_source_index);
}

void Mv_Grid_Print::OnLClicked(int col, long row, int updn) {
  (void)col;
  if (updn != UG_BUTTON_UP || analysis_at(document, row) == nullptr) return;
  data_source.toggle(row);
  RedrawAll();
}

void Mv_Grid_Print::OnTH_LClicked(int col, long row, int updn) {
  (void)col, (void)row;
  if (updn != UG_BUTTON_UP || document == nullptr) return;
  const int32_t mark = data_source.all_marked() ? 0 : 1;
  for (long r = 0; r < document->analyses.GetSize(); ++r)
    if (Mv_Analysis_Information* a = analysis_at(document, r)) a->selected = mark;
  RedrawAll();
}

// ---- the page ----

std::string mv_protocol_file_name(const std::string& name) {
  for (std::size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (c == '.') return name;
    if (c == '\\' || c == '/' || c == ':') break;
  }
  return name + ".rtf";
}

Mv_Print_FormView::Mv_Print_FormView(CDorsellDoc* doc, QWidget* parent) : Mv_FormView(341, doc, parent) {
  setObjectName("mv_print_page");
  auto group = [this](int id, int x, int y, int w, int h) {
    auto* box = add_control(id, new QGroupBox);
    mv_place_in_dialog_units(box, x, y, w, h);
    box->lower();
  };
  group(1159, 4, 3, 110, 110);
  group(1165, 117, 3, 133, 110);
  group(1178, 371, 2, 166, 43);
  for (const Box& b : kBoxes) {
    auto* box = add_control(b.id, new QCheckBox(b.text == 0 ? "RM Materials" : ""));
    box->setEnabled(!b.disabled);
    mv_place_in_dialog_units(box, b.x, b.y, b.width, 10);
    connect(box, &QCheckBox::clicked, this, [this, id = b.id] { on_command(id); });
  }
  for (const auto& [id, y, h] : {std::tuple{kAllSteps, 14, 10}, std::tuple{kUlsStep, 27, 13}}) {
    auto* radio = add_control(id, new QRadioButton);
    // Each button is a group of its own; the page keeps them apart.
    radio->setAutoExclusive(false);
    mv_place_in_dialog_units(radio, 377, y, 157, h);
    connect(radio, &QRadioButton::clicked, this, [this, id = id] { on_command(id); });
  }
  for (const auto& [id, y] :
       {std::pair{kBrief, 6}, std::pair{kComplete, 25}, std::pair{kCreate, 57}, std::pair{kSave, 75}}) {
    auto* button = add_control(id, new QPushButton);
    mv_place_in_dialog_units(button, 541, y, 92, 16);
    connect(button, &QPushButton::clicked, this, [this, id = id] { on_command(id); });
  }
  item<QWidget>(kCreate)->setObjectName("mv_print_create");
  item<QWidget>(kSave)->setObjectName("mv_print_save");
  auto* warning = add_control(kInformationWarning, new QLabel);
  warning->setObjectName("mv_print_information_warning");
  warning->setStyleSheet("color: #b00000");
  mv_place_in_dialog_units(warning, 4, 116, 630, 10);
  QWidget* place = add_control(kTablePlace, new QLabel);
  mv_place_in_dialog_units(place, 253, 7, 116, 105);
  grid_ = new Mv_Grid_Print(doc);
  grid_->setObjectName("mv_print_grid");
  save_file_name = [doc] { return protocol_dialog_file(doc); };
}

Mv_Print_FormView::~Mv_Print_FormView() { delete grid_; }

void Mv_Print_FormView::DoDataExchange(Mv_DataExchange& dx) {
  for (int f = 0; f < 16; ++f) dx.check(kBoxes[f].id, settings.flags[f]);
  // A radio button is chosen when its int is 0.
  for (const auto& [id, value] : {std::pair{kAllSteps, &all_steps_radio}, std::pair{kUlsStep, &uls_step_radio}}) {
    auto* radio = item<QRadioButton>(id);
    if (radio == nullptr) continue;
    if (dx.save)
      *value = radio->isChecked() ? 0 : 1;
    else
      radio->setChecked(*value == 0);
  }
}

void Mv_Print_FormView::fit_grid() {
  if (grid_->parent() == nullptr) return;
  grid_->BestFit(0, grid_->data_source.GetNumCols() - 1, grid_->GetNumberRows() - 1, 1);
  grid_->FitToWindow(0, grid_->data_source.GetNumCols() - 1);
  grid_->SetGridUsingDataSource(grid_->data_source_index);
  grid_->RedrawAll();
}

void Mv_Print_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  if (grid_->parent() == nullptr) grid_->AttachGrid(this, GetDlgItem(kTablePlace));
  fit_grid();
  update_texts();
}

void Mv_Print_FormView::update_texts() {
  for (const Box& b : kBoxes)
    if (b.text != 0) set_control_text(b.id, text(b.text));
  set_control_text(1179, text(30821) + " " + text(30334));
  set_control_text(1159, text(30256));
  set_control_text(1165, text(30249));
  set_control_text(1178, text(30256));
  set_control_text(kAllSteps, text(30243));
  set_control_text(kUlsStep, text(30244));
  set_control_text(kBrief, text(30252));
  set_control_text(kComplete, text(30253));
  set_control_text(kCreate, text(30255));
  set_control_text(kSave, text(30685));
  GetDlgItem(kSave)->setEnabled(settings.protocol != nullptr && settings.finished != 0);
  update_information_warning();
  grid_->RedrawAll();
}

void Mv_Print_FormView::OnUpdate() {
  fit_grid();
  update_information_warning();
}

void Mv_Print_FormView::update_information_warning() {
  std::string missing;
  if (document != nullptr)
    for (const std::string& name : mv_protocol_missing_information(*document))
      missing += (missing.empty() ? "" : ", ") + name;
  auto* warning = item<QLabel>(kInformationWarning);
  if (warning == nullptr) return;
  warning->setText(missing.empty() ? QString()
                                   : QString::fromStdString("The project's information has no " + missing +
                                                            ": the protocol prints \"not given\" there. Enter them "
                                                            "on the Analysis information page."));
  warning->setVisible(!missing.empty());
}

void Mv_Print_FormView::showEvent(QShowEvent* event) {
  Mv_FormView::showEvent(event);
  OnUpdate();
}

bool Mv_Print_FormView::on_command(int id) {
  switch (id) {
    case kAllSteps:
      settings.flags[MV_PRINT_ALL_STEPS] = 1;
      all_steps_radio = 0;
      uls_step_radio = 1;
      break;
    case kUlsStep:
      settings.flags[MV_PRINT_ALL_STEPS] = 0;
      all_steps_radio = 1;
      uls_step_radio = 0;
      break;
    case kBrief:
      settings.set_brief();
      all_steps_radio = 1;
      uls_step_radio = 0;
      break;
    case kComplete:
      settings.set_complete();
      all_steps_radio = 0;
      uls_step_radio = 1;
      break;
    case kCreate:
      OnCreate();
      return true;
    case kSave:
      OnSaveRtf();
      return true;
    default: {
      int flag = -1;
      for (int f = 0; f < 16; ++f)
        if (kBoxes[f].id == id) flag = f;
      if (flag < 0) return false;
      settings.flags[flag] = settings.flags[flag] != 0 ? 0 : 1;
      break;
    }
  }
  UpdateData(false);
  return true;
}

void Mv_Print_FormView::OnCreate() {
  Mv_Protocol_RichEditView* view = protocol_view ? protocol_view() : nullptr;
  if (view == nullptr || document == nullptr || building_) return;
  building_ = true;
  {
    ProtocolBuild build(this, chapter_count(settings), navigation_tree ? navigation_tree() : nullptr);
    // The protocol is written apart and replaces the shown one when it is whole: a
    // cancelled one leaves the earlier protocol as it was.
    Mv_Protocol_RichEditView written;
    written.written = [&build, &written] { build.written(written.chapter_number); };
    Mv_Protocol_RichEditView* const earlier = settings.protocol;
    const int32_t earlier_finished = settings.finished;
    bool whole = true;
    try {
      print_protocol(*document, written, settings, pictures ? pictures() : nullptr);
    } catch (const ProtocolCancelled&) {
      whole = false;
    }
    for (Mv_Rtf_Table& table : settings.tables) table.view = whole ? view : nullptr;
    if (!whole) {
      settings.protocol = earlier;
      settings.finished = earlier_finished;
      building_ = false;
      return;
    }
    written.written = nullptr;
    *view = std::move(written);
    settings.protocol = view;
    build_ = &build;
    if (protocol_created) protocol_created();
    build_ = nullptr;
  }
  building_ = false;
  message_box(text(30960), zk::platform::mb_ok | zk::platform::mb_iconinformation);
  GetDlgItem(kSave)->setEnabled(true);
}

bool Mv_Print_FormView::laying(std::size_t done, std::size_t total) {
  return build_ == nullptr || static_cast<ProtocolBuild*>(build_)->laying(done, total);
}

void Mv_Print_FormView::forget_protocol() {
  settings.protocol = nullptr;
  settings.finished = 0;
  GetDlgItem(kSave)->setEnabled(false);
}

void Mv_Print_FormView::OnSaveRtf() {
  if (settings.protocol == nullptr || settings.finished == 0) return;
  const std::string chosen = save_file_name ? save_file_name() : std::string();
  if (chosen.empty()) return;
  const std::string path = mv_protocol_file_name(chosen);
  if (!save_protocol_as_rtf(*settings.protocol, path))
    message_box("The protocol could not be written to \"" + path + "\".",
                zk::platform::mb_ok | zk::platform::mb_iconerror);
}
