/*
 * Joins the pages, views, tree, toolbar and menus in one window and links them with the document,
 * the undo manager and the engine. The constructor builds the parts, then sets the hooks through
 * which the others call the frame; the destructor clears them. Commands of the menus, the toolbar
 * and the building view meet in on_command(), page changes in show_page_view(). During a run the
 * engine reports to on_engine_task() and on_engine_location(), which keep the window answering
 * through pump_messages(). A close during a run first stops the engine and is repeated once it has
 * returned.
 */
#include "Frame/MvMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdint>

#include "Calculate/MvApplicationEngineServices.h"
#include "App/LocalizedStrings.h"
#include "App/MvUndoManager.h"
#include "App/RegistryKey.h"
#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvCalculatePanel.h"
#include "Calculate/MvProgramPages.h"
#include "Charts/MvGraphView.h"
#include "Charts/MvLoadDisplacementChart.h"
#include "Dialogs/MvContactSupportDialog.h"
#include "Dialogs/MvImportDxfDialog.h"
#include "Dialogs/MvMaterialDialogs.h"
#include "Frame/MvFileCommands.h"
#include "Frame/MvFramePages.h"
#include "Frame/MvOpenGLToolBar.h"
#include "Frame/MvTreeView.h"
#include "Frame/MvViewCommands.h"
#include "Pages/MvAnalysesFormView.h"
#include "Pages/MvAnalysisInfo.h"
#include "Pages/MvAnalysisParametersFormView.h"
#include "Pages/MvCalculateFormView.h"
#include "Pages/MvCalculateTextTabView.h"
#include "Pages/MvInputPages.h"
#include "Pages/MvMaterialPages.h"
#include "Pages/MvMeshFormView.h"
#include "Pages/MvResultsFormView.h"
#include "Pages/MvResultsTabView.h"
#include "Pages/MvTopologyPages.h"
#include "Print/MvPrintFormView.h"
#include "Print/MvProtocolPictures.h"
#include "Print/MvProtocolTextView.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvDorsellDoc.h"
#include "Tables/MvUGCtrl.h"
#include "View3D/MvOpenGLSettingsDialog.h"
#include "View3D/MvOpenGLView.h"
#include "Widgets/MvSmallControls.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/COpenGLView.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKFPExc.h"

// 1 while the engine is parked in a task report and its data may be read.
extern int engine_report_active;
// 1 while the engine processes an input.
extern int64_t analysis_running;

namespace {

// Button sets and answers of the message routine.
constexpr unsigned kOk = 0x0, kYesNoSecondDefault = 0x104;

// The string tables have no text for the files dropped beyond the first (string 30706).
std::string dropped_files_text() {
  const std::string text = ::load_localized_string(30706);
  return text != "???" ? text : "Only one file is opened at a time; these were not opened:\n";
}

QWidget* placeholder(CMainFrame& frame, int template_id, int label_id) {
  return new Mv_Empty_FormView(template_id, label_id, &frame.document());
}

// The print statement page builds the application's protocol, with the building view's
// pictures, and the frame shows it.
QWidget* mv_create_print_page(CMainFrame& frame) {
  auto* page = new Mv_Print_FormView(&frame.document());
  // The hook reads frame.protocol when it is called, so the page also sees a protocol set after
  // the page was made.
  page->protocol_view = [&frame] { return frame.protocol; };
  page->navigation_tree = [&frame]() -> QWidget* { return frame.tree(); };
  // The pictures are made at the first request and then kept by the hook. The shared pointer
  // around the unique one is needed because std::function takes only callables that can be copied.
  // Without OpenGL or a building view the hook gives null.
  auto pictures = std::make_shared<std::unique_ptr<Mv_View_ProtocolPictures>>();
  page->pictures = [&frame, pictures]() -> Mv_Protocol_Pictures* {
    if (!mv_opengl_available() || frame.get_building_view() == nullptr) return nullptr;
    if (!*pictures) *pictures = std::make_unique<Mv_View_ProtocolPictures>(*frame.get_building_view());
    return pictures->get();
  };
  page->protocol_created = [&frame, page] {
    if (auto* text = dynamic_cast<Mv_Protocol_TextView*>(frame.get_page_view(40006))) {
      // The text view drops what it showed before it gets the new protocol; the function passed
      // along reports the progress of the laying out back to the print page.
      text->forget_shown();
      text->show_protocol(frame.protocol,
                          [page](std::size_t done, std::size_t total) { return page->laying(done, total); });
    }
  };
  return page;
}

// What the print commands print: the chart or structure view with the keyboard or shown
// by the tab view with the keyboard, else the one shown by the tabs of the page on show
// (the Calculate page's tabs, the results tabs of the other pages).
struct Mv_PrintedView {
  CGraphView* chart = nullptr;
  COpenGLView* structure = nullptr;
};

// The tab holds the structure view's frame, not the view itself, hence the comparison with
// frame(). Missing tabs, or a current tab that is neither kind, leave both members null, and
// nothing is printed.
Mv_PrintedView shown_in(QTabWidget* tabs, COpenGLView* structure) {
  Mv_PrintedView printed;
  if (tabs == nullptr) return printed;
  if (structure != nullptr && tabs->currentWidget() == structure->frame())
    printed.structure = structure;
  else
    printed.chart = dynamic_cast<CGraphView*>(tabs->currentWidget());
  return printed;
}

// Climbs from the widget with the keyboard through its parents, and the first match decides. A
// null tab view cannot match by accident, as the loop ends at the null parent.
Mv_PrintedView active_printed_view(QTabWidget* results, Mv_CalculateText_TabView* texts, bool calculate_page) {
  Mv_PrintedView printed;
  COpenGLView* structure = texts != nullptr ? texts->structure_view() : nullptr;
  for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
    if ((printed.chart = dynamic_cast<CGraphView*>(w)) != nullptr) return printed;
    if (structure != nullptr && w == structure) {
      printed.structure = structure;
      return printed;
    }
    if (w == texts) return shown_in(texts, structure);
    if (w == results) return shown_in(results, nullptr);
  }
  if (calculate_page) return shown_in(texts, structure);
  // The results tabs count only while they are visible, so a page that does not show them does not
  // print a hidden chart.
  return results != nullptr && results->isVisible() ? shown_in(results, nullptr) : printed;
}

// The print commands on the structure view: with the print dialog, straight to the
// printer, or the preview (drawn at the view's own size).
void print_structure(COpenGLView& view, int id, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  // Three ways through: the preview returns after its own loop, Print goes on only when its dialog
  // is accepted, and the direct command passes both tests and prints with the printer's default
  // settings.
  if (id == MV_CMD_FILE_PRINT_PREVIEW) {
    QPrintPreviewDialog preview(&printer, parent);
    // The preview can send this signal again, for instance when the page setup changes, so the
    // view is drawn anew at each request.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&view](QPrinter* p) { view.print(*p, true); });
    preview.exec();
    return;
  }
  if (id == MV_CMD_FILE_PRINT) {
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, 1);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  view.print(printer);
}

// The page views of the lower right pane in their creation order. The pages that other
// parts of the program build replace their stand-ins here.
std::vector<Mv_PageEntry> page_table() {
  // The helpers and their results capture by value, because the functions they return are called
  // after page_table() has ended.
  auto stand_in = [](int template_id, int label_id) {
    return [=](CMainFrame& frame) { return placeholder(frame, template_id, label_id); };
  };
  auto building_page = [](int tree_id) {
    return [=](CMainFrame& frame) { return mv_create_building_page(tree_id, frame.document()); };
  };
  auto material_page = [](int tree_id) {
    return [=](CMainFrame& frame) -> QWidget* { return mv_create_material_page(tree_id, &frame.document(), &frame); };
  };
  // create_client() makes the pages in this order. A tree id may stand here once only:
  // show_page_view() takes the first entry with an id, find_page_entry() the last.
  return {
      {30002, [](CMainFrame& frame) -> QWidget* { return new Mv_AnalysisInfo_FormView(&frame.document()); }},
      {30003, [](CMainFrame& frame) { return mv_create_parameter_page(frame, 30003); }},
      {30393, material_page(30393)},  // bricks
      {30394, material_page(30394)},  // mortar
      {30006, material_page(30006)},  // concrete
      {30007, material_page(30007)},  // reinforcement
      {30395, material_page(30395)},  // masonry
      {30396, material_page(30396)},  // reinforced masonry
      {30397, material_page(30397)},  // reinforced concrete
      {30398, material_page(30398)},  // lintels
      {30506, material_page(30506)},  // RC ring
      {30010, [](CMainFrame& frame) -> QWidget* {  // DXF import
         auto* page = new Mv_ImportDxf_FormView(&frame.document());
         page->update_all_views = [&frame](QWidget*) { frame.update_all_views(); };
         return page;
       }},
      {30011, building_page(30011)},  // walls and columns
      {30012, building_page(30012)},  // windows and doors
      {30013, building_page(30013)},  // ceilings
      {30015, [](CMainFrame& frame) { return mv_create_parameter_page(frame, 30015); }},
      {30016, building_page(30016)},  // ceiling load
      {30017, [](CMainFrame& frame) { return mv_create_mesh_page(frame, 30017); }},
      {30018, [](CMainFrame& frame) { return mv_create_mesh_page(frame, 30018); }},
      {30025, [](CMainFrame& frame) { return mv_create_mesh_page(frame, 30025); }},
      {30019, [](CMainFrame& frame) { return mv_create_mesh_page(frame, 30019); }},
      {30020, [](CMainFrame& frame) -> QWidget* {
         return new Mv_Calculate_FormView(frame.pages().get_panel(), &frame.document());
       }},
      {30022, [](CMainFrame& frame) -> QWidget* { return new Mv_Analyses_FormView(&frame.document()); }},
      {30023, [](CMainFrame& frame) -> QWidget* {
         auto* page = new Mv_Results_FormView(&frame.document());
         page->step_changed = [&frame] { frame.update_all_views(); };
         page->failure_of = [&frame](int kind) { return frame.pages().get_services().error_of_kind(kind); };
         return page;
       }},
      {30024, [](CMainFrame& frame) -> QWidget* { return mv_create_print_page(frame); }},
      {40000, stand_in(0, 0)},      // the empty page
  };
}

// Form ids of the input and material pages and their tree ids.
int tree_id_of_form(int id) {
  static const std::pair<int, int> forms[] = {{315, 30011}, {318, 30012}, {319, 30013}, {320, 30018}, {321, 30025},
                                              {322, 30019}, {325, 30016}, {327, 30006}, {330, 30395}, {357, 30393},
                                              {358, 30394}, {359, 30007}, {360, 30396}, {361, 30397}, {362, 30398},
                                              {386, 30506}};
  for (const auto& [form, tree] : forms)
    if (form == id) return tree;
  // An id that is no form id passes unchanged, so callers may use either kind: 315 and 30011 both
  // lead to page 30011.
  return id;
}

}  // namespace

CMainFrame::CMainFrame(Mv_ProgramPages& pages, Mv_FileCommands& files, QWidget* parent)
    : QMainWindow(parent), pages_(pages), files(files), view_commands(std::make_unique<Mv_ViewCommands>(*this)) {
  engine_report_active = 1;
  setObjectName("mv_main_frame");
  prepare_desktop_layout();
  // Read before create_client(), because the tree and the parameter pages take the user mode while
  // they are being made.
  user_mode = read_program_user_mode();
  create_menus();
  create_toolbar();
  setStatusBar(new CSpecialStatusBar(this));
  task_ = new QLabel(this);
  location_ = new QLabel(this);
  statusBar()->addWidget(task_, 1);
  statusBar()->addPermanentWidget(location_);
  create_client();
  // The toolbar is made before the building view, so its layer box can get the view only now.
  toolbar_->layers()->building_view = building_view;
  setAcceptDrops(true);
  setMinimumSize(600, 400);
  resize(1100, 760);
  // Edits mark the project in many places; the title follows the flag.
  auto* title_watch = new QTimer(this);
  connect(title_watch, &QTimer::timeout, this, [this] {
    // title_modified_ holds the flag as the title last showed it, so the title is rewritten on a
    // change only, although the timer looks five times a second.
    if (document().modified != title_modified_) OnUpdateFrameTitle();
  });
  title_watch->start(200);
  files.project_replaced = [this] { project_replaced(); };
  files.project_renamed = [this] { update_menus(); };
  pages.get_undo().update_menus = [this] { update_menus(); };
  pages.get_undo().show_page = [this](int page) {
    // The tree is tried first, so that its selection moves along with the page; an answer of 0
    // means that the page has to be shown directly.
    if (tree_->activate_page(page) == 0) show_page_view(page);
  };
  // The frame is handed out as the display only after its views exist, since the display's calls
  // use the tree, the tabs and the building view.
  pages.set_display(this);
  Mv_InputPageLinks& links = mv_input_page_links();
  links.redraw_view = [this] {
    building_view->update();
    OnUpdateFrameTitle();
  };
  links.update_all_views = [](QWidget* sender) { mv_update_building_pages(sender); };
  links.fill_layers = [this] { fill_ceiling_layers(); };
  links.material_dialog = [this](int kind_string_id, QWidget* parent) {
    return mv_new_material_dialog(kind_string_id, document(), parent);
  };
  links.show_status = [this](const std::string& text) { task_->setText(QString::fromStdString(text)); };
  // The first filling takes the same path as a later open, so the window shows the document as it
  // stands when the frame is made.
  project_replaced();
}

// The hooks set in the constructor capture this frame, while the objects that hold them are not
// its own. They are emptied here so that none of them calls a frame that is gone; a hook added in
// the constructor needs its line here too.
CMainFrame::~CMainFrame() {
  pages_.set_display(nullptr);
  Mv_InputPageLinks& links = mv_input_page_links();
  links.redraw_view = nullptr;
  links.update_all_views = nullptr;
  links.fill_layers = nullptr;
  links.material_dialog = nullptr;
  links.show_status = nullptr;
  files.project_replaced = nullptr;
  files.project_renamed = nullptr;
  pages_.get_undo().update_menus = nullptr;
  pages_.get_undo().show_page = nullptr;
}

CDorsellDoc& CMainFrame::document() const { return pages_.get_document(); }

// Binds the id to on_command(), so a new menu item needs no slot of its own. An empty key sequence
// leaves the action without a shortcut.
QAction* CMainFrame::add_command(QMenu* menu, const QString& text, int id, const QKeySequence& keys) {
  QAction* action = menu->addAction(text);
  if (!keys.isEmpty()) action->setShortcut(keys);
  connect(action, &QAction::triggered, this, [this, id] { on_command(id); });
  return action;
}

void CMainFrame::create_toolbar() {
  toolbar_ = new Mv_OpenGL_ToolBar(document(), [this](int id) { on_command(id); }, this);
  addToolBar(toolbar_);
}

Mv_CeilingLayers_Combobox* CMainFrame::ceiling_layers() const { return toolbar_->layers(); }

void CMainFrame::fill_ceiling_layers() { toolbar_->layers()->fill_layers(); }

// Forbidding textures also switches them off, but allowing them again does not switch them on:
// textures_on stays 0 until something else sets it.
void CMainFrame::set_no_textures(int no_textures) {
  building_view->scene.draw_objects.no_textures = no_textures;
  if (no_textures != 0) building_view->textures_on = 0;
  update_view_buttons();
}

// The button states are asked anew from the view commands instead of being tracked here. The two
// user mode items are in no exclusive group, so both marks are set.
void CMainFrame::update_view_buttons() {
  toolbar_->update_checks([this](int id) { return view_commands->check_state(id); });
  simple_mode_action->setChecked(user_mode == 0);
  standard_mode_action->setChecked(user_mode != 0);
}

// Nests three splitters: the tree on the left and the rest on the right; on the right the views
// above and the pages below; among the views the results tabs in column 1, while the building, the
// engine texts and the protocol share column 0. Views in one pane cover each other, and
// show_view() chooses the one on top.
void CMainFrame::create_client() {
  main_splitter = new Mv_MyUpdatedSplitter(1, 2, this);
  tree_ = new Mv_TreeView(*this, document());
  tree_->setObjectName("mv_tree");
  tree_->user_mode = user_mode;
  main_splitter->add_view(0, 0, tree_);
  right_splitter = new Mv_MyUpdatedSplitter(2, 1);
  main_splitter->add_view(0, 1, right_splitter);
  for (const Mv_PageEntry& entry : page_table()) {
    QWidget* view = entry.create(*this);
    // The splitter's own view id is kept beside the tree id; the widget is fetched through it
    // later, by get_page_view() and project_replaced().
    page_list.emplace_back(entry.tree_id, right_splitter->add_view(1, 0, view));
    // The upper splitter is made after this loop, so a page's first update must not reach for the
    // building view or the results tabs.
    if (auto* page = dynamic_cast<Mv_FormView*>(view)) page->OnInitialUpdate();
  }
  view_splitter = new Mv_MyUpdatedSplitter(1, 2);
  right_splitter->add_view(0, 0, view_splitter);
  auto* results = new Mv_Results_TabView(&document());
  results->setObjectName("mv_results_tabs");
  results->OnInitialUpdate();
  results_view_id = view_splitter->add_view(0, 1, results);
  // The engine texts of the run: input, output, messages and errors.
  auto* texts = new Mv_CalculateText_TabView(
      &document(), [](int which) { return mv_application_engine_services().engine_document(which); });
  texts->setObjectName("mv_calculate_texts");
  texts->OnInitialUpdate();
  texts->structure_model = [this] { return pages_.get_services().show_stored_structure(); };
  texts->running_analysis = [this] { return calculate_page_analysis(); };
  calculate_text_view_id = view_splitter->add_view(0, 0, texts);
  // on_engine_task() runs this list at the end of an iteration, which makes the engine texts grow
  // while the run goes on.
  iteration_views.push_back([texts] { texts->refresh(); });
  // A platform without OpenGL (the off-screen one of the widget tests) cannot show the
  // building: its window would fail to compose the view; a blank pane stands in.
  building_view = new Mv_OpenGL_View;
  building_view->setObjectName("mv_building_view");
  building_view->on_pick = [this](const Mv_Pick& picked) { show_picked_row(picked); };
  building_view->on_frame_command = [this](int id) { on_command(id); };
  if (mv_opengl_available()) {
    building_view_id = view_splitter->add_view(0, 0, building_view);
  } else {
    // The view is kept though it is not shown, because much of the frame uses building_view
    // without a test for null. No pane owns it in this case, so detached_building_view does.
    detached_building_view.reset(building_view);
    building_view_id = view_splitter->add_view(0, 0, new QWidget);
  }
  protocol_view_id = view_splitter->add_view(0, 0, new Mv_Protocol_TextView);
  main_splitter->SetColumnInfo(0, 205, 205);
  main_splitter->SetColumnInfo(1, 150, 150);
  right_splitter->SetRowInfo(0, 500, 400);
  right_splitter->SetRowInfo(1, 190, 190);
  view_splitter->SetColumnInfo(0, 0, 0);
  view_splitter->SetColumnInfo(1, 100, 1);
  setCentralWidget(main_splitter);
  main_splitter->RecalcLayout();
}

int CMainFrame::find_page_entry(int tree_id) const {
  int found = -1;
  for (std::size_t i = 0; i < page_list.size(); ++i)
    if (page_list[i].first == tree_id) found = static_cast<int>(i);
  return found;
}

// Ids from 40002 to 40006 name the fixed views, the others a page by its form or tree id. Without
// OpenGL, 40002 gives the blank pane and not building_view, so a caller that needs the view itself
// takes the member. An unknown id gives null.
QWidget* CMainFrame::get_page_view(int id) const {
  switch (id) {
    case 40002: return view_splitter->get_view(building_view_id);
    case 40003: return tree_;
    case 40004: return view_splitter->get_view(results_view_id);
    case 40005: return view_splitter->get_view(calculate_text_view_id);
    case 40006: return view_splitter->get_view(protocol_view_id);
    default: break;
  }
  const int entry = find_page_entry(tree_id_of_form(id));
  return entry < 0 ? nullptr : right_splitter->get_view(page_list[entry].second);
}

// Pairs a form with the id of its edit button. A form that is not listed, or whose page is no form
// view, gives null, so the caller has to test the result.
QWidget* CMainFrame::get_page_edit_button(int form_id) const {
  static const std::pair<int, int> buttons[] = {{319, 1039}, {327, 1058}, {330, 1074}, {357, 1277}, {358, 1281},
                                                {359, 1286}, {360, 1291}, {361, 1296}, {362, 1301}, {386, 1486}};
  for (const auto& [form, button] : buttons)
    if (form == form_id)
      if (auto* page = dynamic_cast<Mv_FormView*>(get_page_view(form_id))) return page->GetDlgItem(button);
  return nullptr;
}

QWidget* CMainFrame::get_page_remove_button(int form_id) const {
  static const std::pair<int, int> buttons[] = {{315, 1011}, {318, 1034}, {319, 1036}, {320, 1595}, {321, 1597},
                                                {322, 1598}, {327, 1059}, {330, 1075}, {357, 1278}, {358, 1282},
                                                {359, 1287}, {360, 1292}, {361, 1297}, {362, 1302}, {386, 1487}};
  for (const auto& [form, button] : buttons)
    if (form == form_id)
      if (auto* page = dynamic_cast<Mv_FormView*>(get_page_view(form_id))) return page->GetDlgItem(button);
  return nullptr;
}

bool CMainFrame::edit_selected_item(int form_id) {
  // Form 358 is a material page as well, but it is turned down here before the cast could accept
  // it.
  if (form_id == 358) return false;
  auto* page = dynamic_cast<Mv_Material_FormView*>(get_page_view(form_id));
  if (page == nullptr) return false;
  page->OnEdit();
  return true;
}

// A negative id asks for the same page with fewer tabs: -30023 shows the results page with its
// second and third tab hidden. The id 30001 has no page of its own and leads to the empty page
// 40000.
void CMainFrame::show_page_view(int id) {
  const bool hide_tabs = id < 0;
  id = std::abs(id);
  const int page = id == 30001 ? 40000 : id;
  int entry = -1;
  for (std::size_t i = 0; i < page_list.size() && entry < 0; ++i)
    if (page_list[i].first == page) entry = static_cast<int>(i);
  if (entry >= 0) {
    right_splitter->show_view(page_list[entry].second);
    // Every page change first gives the building view the whole upper area.
    view_splitter->SetColumnInfo(0, right_splitter->width(), right_splitter->width());
    view_splitter->SetColumnInfo(1, 1, 1);
    view_splitter->show_view(results_view_id);
    view_splitter->show_view(building_view_id);
    view_splitter->RecalcLayout();
    if (page == 30023) {
      // The first tab stays in any case. The smaller of 3 and the tab count bounds the loop, so a
      // view with two tabs has only tab 1 switched.
      if (auto* tabs = dynamic_cast<QTabWidget*>(get_page_view(40004)))
        for (int t = 1; t < std::min(3, tabs->count()); ++t) tabs->setTabVisible(t, !hide_tabs);
      view_splitter->show_view(results_view_id);
      view_splitter->SetColumnInfo(0, view_splitter->width() / 2, 200);
      view_splitter->SetColumnInfo(1, 200, 200);
      view_splitter->RecalcLayout();
    } else if (page == 30020) {
      view_splitter->show_view(calculate_text_view_id);
    } else if (page == 30024) {
      if (auto* text = dynamic_cast<Mv_Protocol_TextView*>(get_page_view(40006))) text->show_protocol(protocol);
      view_splitter->show_view(protocol_view_id);
      // The building beside the protocol.
      view_splitter->hide_pane_view(0, 1);
      view_splitter->show_in_pane(0, 1, building_view_id);
      view_splitter->SetColumnInfo(0, 640, 640);
      view_splitter->SetColumnInfo(1, 600, 600);
      view_splitter->RecalcLayout();
    }
    if (page == 30011)
      if (auto* walls = dynamic_cast<Mv_FormView*>(get_page_view(30011))) walls->OnInitialUpdate();
    // The result pages read the results of the last run.
    if (page == 30022 || page == 30023) update_all_views();
  }
  // Noted for an id without a page too, in which case the panes stay as they were. The undo
  // manager gets the same number and can so return to the page that belongs to a snapshot.
  current_page_ = page;
  pages_.get_undo().page_id = page;
}

// A solid building would cover the mesh, so showing the mesh hides the building unless it is drawn
// as a wireframe. Switching the mesh off always brings the solid building back, whatever was shown
// before.
void CMainFrame::set_mesh_display(bool mesh) {
  if (mesh) {
    building_view->show_mesh = 1;
    if (building_view->show_topology != 0 && building_view->wireframe == 0) building_view->show_topology = 0;
  } else {
    building_view->show_topology = 1;
    building_view->wireframe = 0;
    building_view->show_mesh = 0;
  }
  building_view->redraw();
}

void CMainFrame::update_all_views() {
  if (auto* tabs = dynamic_cast<Mv_Results_TabView*>(get_page_view(40004))) tabs->OnUpdate();
  if (auto* page = dynamic_cast<Mv_Results_FormView*>(get_page_view(30023))) page->OnUpdate();
  // The summary page is refreshed through its resize handler, called with the size it already has.
  if (auto* summary = dynamic_cast<Mv_Analyses_FormView*>(get_page_view(30022)))
    summary->OnSize(0, summary->width(), summary->height());
  if (auto* texts = dynamic_cast<Mv_CalculateText_TabView*>(get_page_view(40005))) texts->refresh();
  building_view->redraw();
  update_view_buttons();
}

void CMainFrame::OnUpdateFrameTitle() {
  std::string title = document().title.GetString();
  // The dot counts only when no separator or colon follows it: "house.mrv" loses its last four
  // characters and becomes "house", while "v1.2/house" stays whole because the last hit is the
  // slash. A modified project then reads "house* - Morvane".
  const std::size_t cut = title.find_last_of("/:\\.");
  if (cut != std::string::npos && title[cut] == '.') title.erase(cut, 4);
  title_modified_ = document().modified;
  setWindowTitle(QString::fromStdString(title + (title_modified_ ? "*" : "") + " - Morvane"));
}

void CMainFrame::rebuild_tree() {
  tree_->user_mode = user_mode;
  // The rebuilt tree shows "Analysis information".
  tree_->build_tree();
  // A rebuild drops the analysis items; the results put them back with their states.
  document().rebuild_analysis_items();
}

// Called after New, after an open, even a failed one, and at the end of the constructor. The pages
// are filled from the document first, then the building view is set back, and update_all_views()
// brings the results views and buttons up to date.
void CMainFrame::project_replaced() {
  fill_ceiling_layers();
  rebuild_tree();
  for (const auto& [tree_id, view_id] : page_list)
    if (auto* view = dynamic_cast<Mv_FormView*>(right_splitter->get_view(view_id))) view->OnInitialUpdate();
  building_view->reset_view();
  building_view->on_document_opened(1);
  update_all_views();
  // The page that had the keyboard may be hidden now; the tree takes it.
  tree_->setFocus();
  update_menus();
}

void CMainFrame::update_menus() {
  const Mv_UndoManager& undo = pages_.get_undo();
  undo_action->setEnabled(undo.can_undo());
  redo_action->setEnabled(undo.can_redo());
  // The submenu is made anew at each call; clear() also deletes the actions of the round before.
  recent_menu->clear();
  const std::vector<std::string> recent = files.recent_files();
  const auto entries = Mv_FileCommands::recent_file_menu(recent);
  for (const auto& [label, position] : entries) {
    // The position counts in the unfiltered list, so it must index the same list that was given to
    // recent_file_menu(). The path is copied into the action because this list is gone when the
    // user picks an entry.
    const std::string path = recent[position];
    QAction* action = recent_menu->addAction(QString::fromStdString(label));
    // Opened after the menu is done with the action: the open rebuilds this menu.
    connect(action, &QAction::triggered, this,
            [this, path] { QTimer::singleShot(0, this, [this, path] { files.OpenDocumentFile(path); }); });
  }
  // Tested on the filtered entries: a list that holds only snapshots or files of another extension
  // greys the submenu out.
  recent_menu->setEnabled(!entries.empty());
  OnUpdateFrameTitle();
}

// The protocol object is emptied and stays in use; the print page and the text view are then told,
// so that neither goes on showing the text of the project before.
void CMainFrame::clear_protocol() {
  if (protocol != nullptr) protocol->clear();
  if (auto* page = dynamic_cast<Mv_Print_FormView*>(get_page_view(30024))) page->forget_protocol();
  if (auto* text = dynamic_cast<Mv_Protocol_TextView*>(get_page_view(40006))) text->show_protocol(protocol);
}

// Answers whether the id was taken. The frame's own commands come first, then the languages, and
// what is left goes to the view commands, whose check marks are refreshed afterwards. A language
// switch needs no such step here, since it ends in update_all_views().
bool CMainFrame::on_command(int id) {
  switch (id) {
    case MV_CMD_FILE_NEW:
      // The protocol goes only when a new project was really made; a refused or cancelled New
      // keeps it.
      if (files.OnFileNew()) clear_protocol();
      return true;
    case MV_CMD_FILE_OPEN: files.OnFileOpen(); return true;
    case MV_CMD_OPEN_EXAMPLES: files.open_examples(); return true;
    case MV_CMD_FILE_SAVE: files.save_project(); return true;
    case MV_CMD_FILE_SAVE_AS: files.save_project_as(); return true;
    case MV_CMD_EDIT_UNDO: files.OnEditUndo(); return true;
    case MV_CMD_EDIT_REDO: files.OnEditRedo(); return true;
    // Leads through closeEvent(), so the menu's Exit asks the same questions as the window's close
    // button.
    case MV_CMD_APP_EXIT: close(); return true;
    case MV_CMD_FILE_PRINT:
    case MV_CMD_FILE_PRINT_DIRECT:
    case MV_CMD_FILE_PRINT_PREVIEW:
    {
      // At most one of the two members is set. With neither, the command still counts as taken and
      // nothing is printed.
      const Mv_PrintedView printed =
          active_printed_view(dynamic_cast<QTabWidget*>(get_page_view(40004)),
                              dynamic_cast<Mv_CalculateText_TabView*>(get_page_view(40005)), current_page_ == 30020);
      if (printed.chart != nullptr) printed.chart->on_command(id);
      if (printed.structure != nullptr) print_structure(*printed.structure, id, this);
      return true;
    }
    case MV_CMD_APP_ABOUT: show_about_box(); return true;
    case MV_CMD_SET_VIEWS: {
      Mv_Print_Picture dialog(this);
      dialog.exec();
      return true;
    }
    case MV_CMD_DOCUMENTATION: open_documentation(); return true;
    case MV_CMD_CONTACT_SUPPORT: {
      Mv_ContactSupport_Dialog dialog(document(), pages_.get_services(), this);
      dialog.exec();
      return true;
    }
    default: break;
  }
  if (language_action(id) != nullptr) {
    switch_language(id);
    return true;
  }
  if (!view_commands->on_command(id)) return false;
  update_view_buttons();
  return true;
}

// The tree finds its items by their texts in the interface language, whatever language
// the document named the analysis in.
void CMainFrame::insert_analysis_item(int kind, const std::string& name) {
  const int name_id = document().get_analysis_name_id(kind);
  // A kind without a string id keeps the name it came with.
  tree_->insert_analysis_item(kind, name_id > 0 ? ::load_localized_string(static_cast<unsigned>(name_id)) : name);
}
void CMainFrame::remove_analysis_item(int kind) { tree_->remove_analysis_item(kind); }
void CMainFrame::set_analysis_item_state(int kind, int state) { tree_->set_analysis_item_state(kind, state); }

// A row is shown only if the tree stands on the picked page after the optional switch, so a pick
// that may not switch leaves another page alone. The views are redrawn in any case, also for a
// pick without a page.
void CMainFrame::show_picked_row(const Mv_Pick& picked) {
  if (picked.page != 0) {
    if (picked.switch_page && tree_->get_selected_page_id() != picked.page) tree_->activate_page(picked.page);
    // Picked rows count from 1 and show_row() from 0: row 5 is passed on as 4.
    if (tree_->get_selected_page_id() == picked.page)
      if (auto* page = dynamic_cast<Mv_FormView*>(get_page_view(picked.page))) page->show_row(picked.row - 1);
  }
  update_all_views();
}

void CMainFrame::open_view_settings() {
  if (building_view == nullptr) return;
  Mv_OpenGLSettings_Dialog dialog(*building_view, tree_->get_selected_page_id() == 30023);
  dialog.exec();
}

void CMainFrame::update_view_color_scale() {
  if (building_view == nullptr || building_view->scene.color_scale_quantity == 10) return;
  building_view->scene.update_color_scale();
  building_view->redraw();
}

void CMainFrame::reset_view_result_display() {
  // With the colour scale already off there is nothing to change, and the redraw is spared.
  if (building_view == nullptr || building_view->show_color_scale == 0) return;
  building_view->show_color_scale = 0;
  building_view->redraw();
}

void CMainFrame::offer_view_deformation_scale(double scale) {
  // A deformation scale that the user has set wins over the offered one, which then is dropped.
  if (building_view == nullptr || building_view->scene.user_deformation_scale != 0) return;
  building_view->scene.deformation_scale = scale;
  building_view->redraw();
}

namespace {

// The charts of the Calculate page's tabs and of the results page, where they exist.
std::vector<std::pair<CGraph*, CGraphView*>> result_charts(const CMainFrame& frame) {
  // The order is relied on: a tab view adds three charts with its load-displacement chart first,
  // so those stand at 0 and 3, or at 0 alone when one tab view is missing.
  // mark_load_displacement_step() steps by three for this reason.
  std::vector<std::pair<CGraph*, CGraphView*>> charts;
  if (auto* texts = dynamic_cast<Mv_CalculateText_TabView*>(frame.get_page_view(40005))) {
    charts.emplace_back(&texts->ld_chart(), texts->chart_view(0));
    charts.emplace_back(&texts->criteria_chart(), texts->chart_view(1));
    charts.emplace_back(&texts->convergence_chart(), texts->chart_view(2));
  }
  if (auto* tabs = dynamic_cast<Mv_Results_TabView*>(frame.get_page_view(40004))) {
    charts.emplace_back(&tabs->ld_chart(), tabs->chart_view(0));
    charts.emplace_back(&tabs->capacity_chart(), tabs->chart_view(1));
    charts.emplace_back(&tabs->spectrum_chart(), tabs->chart_view(2));
  }
  return charts;
}

}  // namespace

void CMainFrame::clear_chart_series() {
  for (const auto& [chart, view] : result_charts(*this)) {
    chart->clear_series();
    // A chart's data can exist without a view that shows it, so the view is tested before the
    // refresh.
    if (view != nullptr) view->refresh();
  }
}

void CMainFrame::mark_load_displacement_step(double x, double y) {
  const auto charts = result_charts(*this);
  // The first chart of each of the two tab views is its load-displacement chart.
  for (std::size_t i = 0; i < charts.size(); i += 3) {
    CGraph& chart = *charts[i].first;
    chart.point_x = x;
    chart.point_y = y;
    chart.point_shown = 1;
    if (charts[i].second != nullptr) charts[i].second->refresh();
  }
}

// Refreshes only the page on show. The summary and results pages need no more, because
// show_page_view() updates them when they are next opened.
void CMainFrame::refresh_result_pages() {
  switch (current_page_) {
    case 30022:
      if (auto* summary = dynamic_cast<Mv_Analyses_FormView*>(get_page_view(30022)))
        summary->OnSize(0, summary->width(), summary->height());
      break;
    case 30023:
      if (auto* page = dynamic_cast<Mv_Results_FormView*>(get_page_view(30023))) page->OnUpdate();
      if (auto* tabs = dynamic_cast<Mv_Results_TabView*>(get_page_view(40004))) tabs->OnUpdate();
      break;
    case 30024:
      if (auto* print = dynamic_cast<Mv_Print_FormView*>(get_page_view(30024))) print->OnUpdate();
      break;
    default: break;
  }
}

// ---- engine progress ----

int CMainFrame::pump_messages(int idle_passes) {
  (void)idle_passes;  // Qt runs its idle work inside processEvents
  Mv_ApplicationServices& services = pages_.get_services();
  QApplication::processEvents(QEventLoop::AllEvents);
  // A pause holds the engine right here, since its report does not return before this loop ends.
  // Events are still handled, so the user can lift the pause or close the window, and the 50 ms of
  // sleep between rounds spare the processor.
  while (services.get_pause_requested() != 0 && !quit_requested) {
    QApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(50);
  }
  // 0 means that the window is to close, 1 that the run may go on.
  return quit_requested ? 0 : 1;
}

void CMainFrame::show_status(const std::string& text) {
  task_->setText(QString::fromStdString(text));
  // What the status bar names is in the engine texts by now.
  if (auto* texts = dynamic_cast<Mv_CalculateText_TabView*>(get_page_view(40005))) texts->refresh();
}

void CMainFrame::show_derivation_messages() {
  // The page is changed only if another one is on show; the tree goes first, the direct call steps
  // in when it answers 0.
  if (current_page_ != 30020 && (tree_ == nullptr || tree_->activate_page(30020) == 0)) show_page_view(30020);
  auto* texts = dynamic_cast<Mv_CalculateText_TabView*>(get_page_view(40005));
  if (texts == nullptr) return;
  texts->refresh();
  texts->setCurrentIndex(Mv_CalculateText_TabView::FIRST_TEXT_TAB + 2);
}

// Runs inside the engine's own call, so the engine stands still until this returns. It notes the
// report, brings the status line and, at the end of an iteration, the charts up to date, then lets
// the window handle its events.
int CMainFrame::on_engine_task(const ZKReportTaskRecord& report) {
  SetMaskFpInstructs traps;
  // The setting of 0 holds while window code runs inside the engine's call, and the call with 1 at
  // the end goes with it. A new return in between would have to keep the pair together, here and
  // in on_engine_location().
  traps.activate_catch_fp_instructs_settings(0, 0);
  ++task_reports;
  if (pages_.get_services().get_pause_requested() != 0) ++paused_reports;
  // Raised before the refreshes and the event handling, which may read the engine's data, and
  // lowered once both are done.
  engine_report_active = 1;
  if (report.text != nullptr && report.phase == 1)
    task_->setText(QString::fromLocal8Bit(report.text->GetString()));
  // An iteration's end carries the value of its enclosing task, the step: its number
  // came with its start.
  if (report.level == 8 && report.phase != 0) engine_iteration = report.value;
  if (report.level == 8 && report.phase == 0) {
    // Shows the number kept from the start report: a start with value 3 stores 3, and the end then
    // reads "Iteration 3" whatever value it carries itself.
    task_->setText(QString("Iteration %1").arg(engine_iteration));
    // Comes before the refreshes, so that they already show the updated diagram.
    follow_pushover_evaluation();
    for (const auto& refresh : iteration_views) refresh();
  }
  pump_messages(report.level == 1 && report.phase == 1 ? 10 : -1);
  engine_report_active = 0;
  choose_structure_quantity();
  traps.activate_catch_fp_instructs_settings(1, 0);
  return 1;
}

void CMainFrame::follow_pushover_evaluation() {
  auto* texts = dynamic_cast<Mv_CalculateText_TabView*>(get_page_view(40005));
  ZKFEModel* model = FE_Model_Ptr.get();
  // Goes on only while the model is at iteration 1, so the diagram is updated at the first
  // iteration of a step and left alone in the later ones.
  if (texts == nullptr || model == nullptr || model->current_iteration != 1) return;
  auto* structures = dynamic_cast<ZKStructures*>(model);
  // Null when the model is of another type or has no such analysis; the diagram is then updated
  // without the extra lines.
  const auto* evaluation = structures != nullptr ? dynamic_cast<const ZKPushoverAnalysis*>(
                                                       static_cast<ZKObject*>(structures->pushover_analysis))
                                                 : nullptr;
  Mv_LoadDisplacementArrays arrays;  // the curve itself keeps reading the monitors
  if (evaluation != nullptr) {
    // The pairs as the results page shows them: the idealised curve, d_y, the ULS target
    // as d_t, the DLS target and the ULS target.
    const ZKPushoverAnalysis::Series* pairs[5][2] = {{&evaluation->capacity_curve_d, &evaluation->capacity_curve_f},
                                                     {&evaluation->yield_line_d, &evaluation->yield_line_f},
                                                     {&evaluation->target_line_d, &evaluation->target_line_f},
                                                     {&evaluation->dls_target_line_d, &evaluation->dls_target_line_f},
                                                     {&evaluation->target_line_d, &evaluation->target_line_f}};
    for (int i = 0; i < 5; ++i) {
      // The series are copied out of the engine's model, so the pointers handed on do not reach
      // into it. Pair i fills places 2i and 2i + 1 and goes to index i + 1: pair 2 uses places 4
      // and 5 and index 3. Index 0 is left for the curve itself.
      live_lines[2 * i] = *pairs[i][0];
      live_lines[2 * i + 1] = *pairs[i][1];
      arrays.x[i + 1] = &live_lines[2 * i];
      arrays.y[i + 1] = &live_lines[2 * i + 1];
    }
  }
  update_ld_diagram(&document(), calculate_page_analysis(), texts->ld_chart(), evaluation != nullptr ? &arrays : nullptr);
  // The criteria tab is shown only while there is an active evaluation; the count is tested first
  // because the tab may not exist.
  if (texts->count() > Mv_CalculateText_TabView::CRITERIA_TAB)
    texts->setTabVisible(Mv_CalculateText_TabView::CRITERIA_TAB, evaluation != nullptr && evaluation->is_active != 0);
}

const Mv_Analysis_Information* CMainFrame::calculate_page_analysis() const {
  const auto* page = dynamic_cast<Mv_Calculate_FormView*>(get_page_view(30020));
  // No tab chosen counts as the first, the Analyses tab.
  if (page == nullptr || page->tab_ctrl() == nullptr || page->tab_ctrl()->GetCurSel() > 0) return nullptr;
  const int i = pages_.get_panel().analyses_tab.current_analysis_index;
  // The index comes from the panel and the list from the document, so it is checked against the
  // list's present size; -1 or an index past the end gives null.
  if (i < 0 || i >= document().analyses.GetSize()) return nullptr;
  return mv_list_at<Mv_Analysis_Information>(document().analyses, i);
}

void CMainFrame::choose_structure_quantity() {
  auto* texts = dynamic_cast<Mv_CalculateText_TabView*>(get_page_view(40005));
  COpenGLView* view = texts != nullptr ? texts->structure_view() : nullptr;
  ZKPostProcess* pp = view != nullptr ? view->post_process : nullptr;
  ZKFEModel* model = FE_Model_Ptr.get();
  // An id above 0 means that a quantity is already chosen, so this acts once and does not
  // overwrite a later choice, although it is called at each task report.
  if (pp == nullptr || model == nullptr || pp->data_attr_id > 0) return;
  // Until the input has made the beams' result, the next report tries again.
  const int id = model->output_register.find_data_attr("BEAM_NL_PARAMS", "ELEMENT_NODES", -1, 0);
  if (id <= 0) return;
  pp->data_attr_id = id;
  pp->location_type = 2;  // element nodes
  pp->data_item = 12;     // CF_DAMAGE
}

int CMainFrame::on_engine_location(const ZKReportLocationRecord& report) {
  SetMaskFpInstructs traps;
  traps.activate_catch_fp_instructs_settings(0, 0);
  ++location_reports;
  if (pages_.get_services().get_pause_requested() != 0) ++paused_reports;
  if (report.location != nullptr && report.location->GetSize() > 0) {
    // Level 1 is shown as a line, any other level as a step: level 4 at the place 2, 7 reads "Step
    // 4: 2 7". The place's numbers are read from 1 up to and including GetSize().
    QString where = report.level == 1 ? "Line" : QString("Step %1:").arg(report.level);
    for (int i = 1; i <= report.location->GetSize(); ++i) where += QString(" %1").arg((*report.location)(i));
    location_->setText(where);
  }
  pump_messages(-1);
  traps.activate_catch_fp_instructs_settings(1, 0);
  return 1;
}

// ---- the window's place ----

namespace {

// The values are those of the Windows show commands, the form in which the stored window place
// keeps them.
enum { kShowHide = 0, kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3, kMinimize = 6,
       kShowMinNoActive = 7, kRestore = 9 };

void show_window(QWidget& window, int show_command) {
  switch (show_command) {
    case kShowHide: window.hide(); break;
    case kShowMinimized:
    case kMinimize:
    case kShowMinNoActive: window.showMinimized(); break;
    case kShowMaximized: window.showMaximized(); break;
    // Takes the normal and the restore command and any number that is not listed, so an odd stored
    // value still gives a visible window.
    default: window.showNormal(); break;
  }
}

}  // namespace

// The rectangle holds left, top, right and bottom: 100, 50, 1300, 850 moves the window to 100, 50
// with a size of 1200 by 800. A stored width of 300 is raised to the minimum of 600 set in the
// constructor.
void CMainFrame::set_window_placement(const Mv_WindowPlacement& placement, int show_command) {
  const int* r = placement.rect;
  // The minimum tracking size holds for a stored rectangle too.
  move(r[0], r[1]);
  resize(std::max(r[2] - r[0], minimumWidth()), std::max(r[3] - r[1], minimumHeight()));
  show_window(*this, show_command);
}

void CMainFrame::store_window_placement() const {
  Mv_WindowPlacement placement;
  // A maximized or minimized window would give the wrong size, so its normal geometry is stored.
  // Otherwise pos() and size() are taken, the pair that move() and resize() set again.
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : QRect(pos(), size());
  placement.rect[0] = normal.left();
  placement.rect[1] = normal.top();
  // Left plus width, not QRect::right(), which is one less; set_window_placement() subtracts and
  // so gets the same width back.
  placement.rect[2] = normal.left() + normal.width();
  placement.rect[3] = normal.top() + normal.height();
  // A minimized window is stored as a normal one, so that the next start does not open it
  // minimized.
  placement.show_command = isMaximized() ? kShowMaximized : kShowNormal;
  ::store_window_placement(placement);
}

void CMainFrame::ActivateFrame(int show_command) {
  // The class library's workspace keeps the place of the last run; a first start has
  // the defaults written when the frame was made.
  Mv_WindowPlacement stored;
  read_window_placement(stored);
  // -1 leaves the choice to the frame: a hidden window is shown normally, a minimized one
  // restored. For a window already on the screen the value stays -1, and it is only raised.
  if (show_command == -1) show_command = !isVisible() ? kShowNormal : isMinimized() ? kRestore : -1;
  if (show_command == -1) {
    raise();
    return;
  }
  // A plain start opens maximized if the last run ended so; any other command is carried out as
  // given.
  set_window_placement(stored, show_command == kShowNormal && stored.show_command == kShowMaximized
                                   ? kShowMaximized : show_command);
  raise();
  Mv_WindowPlacement profile;
  // Applied after the stored place, so a window position from the profile wins where there is one.
  if (read_profile_window_pos(profile))
    set_window_placement(profile, show_command == kShowNormal ? static_cast<int>(profile.show_command) : show_command);
  raise();
  activateWindow();
}

// ---- closing and dropped files ----

void CMainFrame::closeEvent(QCloseEvent* event) {
  Mv_ApplicationServices& services = pages_.get_services();
  {
    // The user mode is written before it is decided whether the window closes, so it is kept even
    // when the user cancels. The block ends the key's life before a question is shown.
    Mv_RegistryKey key;
    if (key.open_path(mv_program_key_path, MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1) == MV_ERROR_SUCCESS)
      key.write_dword("MorvaneUserMode", static_cast<uint32_t>(user_mode));
  }
  if (services.is_analysis_running()) {
    // The window must not go while the engine is still inside its call, so the event is refused at
    // once. A second close request during the wait finds quit_requested set and returns without
    // asking again.
    event->ignore();
    if (quit_requested) return;
    if (services.show_message_box(::load_localized_string(30694), kYesNoSecondDefault) !=
        MV_IDYES)
      return;
    // The run is stopped at the engine's next report; the window closes once the engine
    // has returned, and the project keeps its state of before the run.
    // The user has answered already: no second question of the Stop all button.
    quit_requested = true;
    // The pause is lifted as well, since an engine held in it would not get to the report at which
    // it stops.
    services.set_pause_requested(0);
    services.stop_calculation(1);
    document().stop_reason = 1;
    auto* wait = new QTimer(this);
    // Looks every 50 ms whether the engine has returned. Then close() comes back to this handler,
    // which now passes the test for a running analysis and goes on to the question about unsaved
    // changes.
    connect(wait, &QTimer::timeout, this, [this, wait] {
      if (pages_.get_services().is_analysis_running()) return;
      wait->stop();
      close();
    });
    wait->start(50);
    return;
  }
  // A modified project is saved or discarded as the user answers; Cancel keeps the window.
  if (!files.OnAppExit()) {
    // Left set, the flag would make pump_messages() answer 0 and ignore a pause in the next run,
    // though the window stays open.
    quit_requested = false;
    event->ignore();
    return;
  }
  // Stored only here, when the close is certain.
  store_window_placement();
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty()) return;
  // The running analysis and the unsaved changes are dealt with inside this call, as for a recent
  // file.
  files.OpenDocumentFile(urls.front().toLocalFile().toStdString());
  std::string others;
  // Counts from 1, as the first file was opened above: dropping a, b and c opens a and names b and
  // c in the message, one to a line.
  for (int i = 1; i < urls.size(); ++i) others += (others.empty() ? "" : "\n") + urls[i].toLocalFile().toStdString();
  if (!others.empty())
    pages_.get_services().show_message_box(dropped_files_text() + others, kOk);
  event->acceptProposedAction();
}
