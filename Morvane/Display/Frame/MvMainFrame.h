// The main window of the program: the menu bar, the building-view toolbar with its
// ceiling-layers box, the status bar with the engine's progress, and three nested
// splitters: the navigation tree on the left, the page views of the tree in the lower
// right pane, the building plan, the Calculate texts, the protocol and the results in
// the upper right area. Pages are switched by tree id; the engine's task and location
// reports arrive here while an analysis runs.
#pragma once

#include <QLabel>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Calculate/MvProgramPages.h"
#include "Frame/MvMyUpdatedSplitter.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "Pages/MvMaterialPageFrame.h"
#include "ZKFEModel/ZKFEMProgressReport.h"

class CDorsellDoc;
class CMainFrame;
class Mv_Analysis_Information;
class Mv_ApplicationServices;
class Mv_CeilingLayers_Combobox;
class Mv_OpenGL_ToolBar;
class Mv_OpenGL_View;
class Mv_ViewCommands;
struct Mv_Pick;
class Mv_FileCommands;
class Mv_FormView;
class Mv_Protocol_RichEditView;
class Mv_TreeView;
struct Mv_WindowPlacement;
class QComboBox;
class QMenu;

// Command ids of the frame's menus.
enum Mv_FrameCommand {
  MV_CMD_FILE_NEW = 57600,
  MV_CMD_FILE_OPEN = 57601,
  MV_CMD_FILE_SAVE = 57603,
  MV_CMD_FILE_SAVE_AS = 57604,
  MV_CMD_RECENT_FILE_FIRST = 57616,
  MV_CMD_EDIT_UNDO = 57643,
  MV_CMD_EDIT_REDO = 57644,
  MV_CMD_APP_EXIT = 57665,
  MV_CMD_OPEN_EXAMPLES = 32904,
  MV_CMD_CONTACT_SUPPORT = 32908,
  MV_CMD_DOCUMENTATION = 32878,
  MV_CMD_APP_ABOUT = 57664,
  MV_CMD_SET_VIEWS = 32916
};

// The language commands of the Settings menu with their fixed texts, in the menu's order.
struct Mv_LanguageCommand {
  int command;
  const char* text;
};
extern const Mv_LanguageCommand mv_language_commands[16];
// true when the program folder holds the string table of the language.
bool mv_language_shipped(int language);

// One page of the lower right pane: its tree id and how its view is made. The pages of
// other parts of the program (results, charts, protocol) take their entries here.
struct Mv_PageEntry {
  int tree_id;
  std::function<QWidget*(CMainFrame& frame)> create;
};

class CMainFrame : public QMainWindow, public Mv_DocumentDisplay, public Mv_MaterialPageFrame {
 public:
  CMainFrame(Mv_ProgramPages& pages, Mv_FileCommands& files, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Shows the page of a tree id (a negative id hides the extra tabs of the results page).
  void show_page_view(int id);
  // The view of a page id, a form id or one of the special ids (40002 building view,
  // 40003 tree, 40004 results, 40005 Calculate texts, 40006 protocol); null when none.
  QWidget* get_page_view(int id) const override;
  // The Edit (View) and Remove buttons of a page by its form id; null for another id.
  QWidget* get_page_edit_button(int form_id) const override;
  QWidget* get_page_remove_button(int form_id) const override;
  // Runs the Edit (View) command of a material page; false for another id.
  bool edit_selected_item(int form_id) override;
  // The position of the page's entry in the page list, -1 when none.
  int find_page_entry(int tree_id) const;
  // Runs a menu command; false for an id that is no command of the frame.
  bool on_command(int id);
  // Shows the frame in the place and size of its last run (the defaults at a first
  // start), or in the profile's "WindowPos" when that is set; show_command as Windows
  // numbers them (-1: as it is, 1 normal, 3 maximized).
  void ActivateFrame(int show_command);
  // The title: the project's file title (without ".mrv") and the program's name.
  void OnUpdateFrameTitle() override;
  // The project was replaced: tree, storeys, pages and title again.
  void project_replaced() override;
  // A new project has no protocol: the protocol view is emptied and the print page has
  // none to save.
  void clear_protocol();
  // The Undo and Redo items and the recent files.
  void update_menus();
  // Every menu text in the interface language.
  void relabel_menus();
  // A language command: the interface language, its settings value, and every window
  // relabelled; the page shown before is shown again.
  void switch_language(int command);
  // The language item of a command, null when the menu has none.
  QAction* language_action(int command) const;
  // The Help menu's About box, modal.
  void show_about_box();
  // The Help menu's Documentation: the program's manual page in the system's browser.
  void open_documentation();

  // ---- the document's display ----
  void insert_analysis_item(int kind, const std::string& name) override;
  void remove_analysis_item(int kind) override;
  void set_analysis_item_state(int kind, int state) override;
  bool has_building_view() const override { return building_view != nullptr; }
  void update_view_color_scale() override;
  void reset_view_result_display() override;
  // The page and grid row of an object picked in the building view.
  void show_picked_row(const Mv_Pick& picked);
  // The building view's settings dialog, modal.
  void open_view_settings();
  void offer_view_deformation_scale(double scale) override;
  // The live charts of the Calculate page and the charts of the results page.
  void clear_chart_series() override;
  // The step on the load-displacement charts of the Calculate page and the results page.
  void mark_load_displacement_step(double x, double y) override;
  // The Analyses, analysis results or Print statement page on show reads the results again.
  void refresh_result_pages() override;
  // The DXF import dialog with the document's presets, modal.
  void run_dxf_import(double floor_base, double floor_height, double ceiling_height) override;

  // ---- engine progress ----
  int on_engine_task(const ZKReportTaskRecord& report);
  // A line of the program's own on the status bar, where the engine's task stands.
  void show_status(const std::string& text);
  // The Calculate page with the Message tab of its texts in front, where the mesh
  // derivation writes its messages.
  void show_derivation_messages();
  int on_engine_location(const ZKReportLocationRecord& report);
  // The structure view shows the beams' damage at their end nodes once the engine model
  // has that result, unless the view shows a quantity already.
  void choose_structure_quantity();
  // At the end of a load step's first iteration: the live load-displacement chart takes
  // the pushover evaluation's idealised curve and marks, and the Capacity/Target tab is
  // shown only while the model's pushover evaluation is active.
  void follow_pushover_evaluation();
  // The analysis the Calculate page runs, while its Analyses tab is in front; null otherwise.
  const Mv_Analysis_Information* calculate_page_analysis() const;
  // Handles the queued events, waits out a pause, then at most idle_passes idle passes
  // (-1 none); 0 when the program was asked to quit meanwhile.
  int pump_messages(int idle_passes);
  // Called at the end of each iteration (the result views of the Calculate page).
  std::vector<std::function<void()>> iteration_views;
  // Every view that shows the project or its results reads it again (the document's
  // update of all its views).
  void update_all_views();
  // The building view shows the mesh (the model is hidden unless drawn as wires), or
  // the model alone.
  void set_mesh_display(bool mesh);

  Mv_TreeView* tree() const { return tree_; }
  Mv_OpenGL_View* get_building_view() const { return building_view; }
  CDorsellDoc& document() const;
  Mv_ProgramPages& pages() const { return pages_; }
  QLabel* task_label() const { return task_; }
  QLabel* location_label() const { return location_; }
  Mv_CeilingLayers_Combobox* ceiling_layers() const;
  Mv_OpenGL_ToolBar* view_toolbar() const { return toolbar_; }
  // The tree anew in the user mode, with the items of the analyses.
  void rebuild_tree();
  // The check marks of the building view's buttons and of the user modes.
  void update_view_buttons();
  // The program runs with "/notextures": the building view draws none.
  void set_no_textures(int no_textures);
  int current_page() const { return current_page_; }
  // Counts of the reports handled, and of those that found the pause set.
  long task_reports = 0, location_reports = 0, paused_reports = 0;
  // The number of the engine's current iteration, from the iteration's start report.
  int engine_iteration = 0;
  // The user mode: 0 Simple, 1 Standard.
  int user_mode = 1;
  // The protocol that the protocol view shows and the print page builds (the
  // application's; not owned).
  Mv_Protocol_RichEditView* protocol = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void create_menus();
  void create_toolbar();
  void create_client();
  void fill_ceiling_layers();
  void set_window_placement(const Mv_WindowPlacement& placement, int show_command);
  void store_window_placement() const;
  QAction* add_command(QMenu* menu, const QString& text, int id, const QKeySequence& keys = QKeySequence());

  Mv_ProgramPages& pages_;
  Mv_FileCommands& files;
  // The evaluation's five line pairs as the live chart shows them: copies, because the
  // engine model that holds them is renewed by the next run while the chart stays.
  AB_UM<double, double> live_lines[10];
  Mv_MyUpdatedSplitter* main_splitter = nullptr;
  Mv_MyUpdatedSplitter* right_splitter = nullptr;
  Mv_MyUpdatedSplitter* view_splitter = nullptr;
  Mv_TreeView* tree_ = nullptr;
  Mv_OpenGL_View* building_view = nullptr;
  std::unique_ptr<Mv_OpenGL_View> detached_building_view;  // without OpenGL: never shown
  std::vector<std::pair<int, int>> page_list;  // (tree id, view id in the right splitter)
  int building_view_id = -1, calculate_text_view_id = -1, protocol_view_id = -1, results_view_id = -1;
  Mv_OpenGL_ToolBar* toolbar_ = nullptr;
  std::unique_ptr<Mv_ViewCommands> view_commands;
  QAction* simple_mode_action = nullptr;
  QAction* standard_mode_action = nullptr;
  QLabel* task_ = nullptr;
  QLabel* location_ = nullptr;
  QMenu* file_menu = nullptr;
  QMenu* edit_menu = nullptr;
  QMenu* settings_menu = nullptr;
  QMenu* language_menu = nullptr;
  QMenu* user_mode_menu = nullptr;
  QMenu* help_menu = nullptr;
  // The relabelled items by command id.
  std::map<int, QAction*> menu_items;
  QMenu* recent_menu = nullptr;
  QAction* undo_action = nullptr;
  QAction* redo_action = nullptr;
  int current_page_ = 40000;
  // The modified flag that the title shows ("*" after the project's name).
  bool title_modified_ = false;
  bool quit_requested = false;
};
