// The main frame's pages that take commands, as the program runs them without a display:
// the project document, the Mesh page (Erase mesh, Generate mesh) and the Calculate page
// (the calculate panel over the application's services). The batch modes drive them by
// command ids; a display shows the same objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/MvCommandTarget.h"

class CDorsellDoc;
class Mv_ApplicationServices;
class Mv_Calculate_Panel;
class Mv_CalculateServices;
class Mv_UndoManager;

// What a display shows of the project document: the analysis items of the navigation
// tree and the views of a project that was replaced. The batch modes have none.
class Mv_DocumentDisplay {
 public:
  virtual ~Mv_DocumentDisplay() = default;
  virtual void insert_analysis_item(int kind, const std::string& name) = 0;
  virtual void remove_analysis_item(int kind) = 0;
  virtual void set_analysis_item_state(int kind, int state) = 0;
  virtual bool has_building_view() const = 0;
  // A project file was read into the document.
  virtual void project_replaced() = 0;
  // The building view's colour key follows the analysis or step shown.
  virtual void update_view_color_scale() {}
  // The building view shows no result quantity any more.
  virtual void reset_view_result_display() {}
  // The deformation scale the results propose for the building view.
  virtual void offer_view_deformation_scale(double scale) { (void)scale; }
  // The charts drop the series of results that are deleted.
  virtual void clear_chart_series() {}
  // The marker of the load-displacement chart at a step (millimetres, kN).
  virtual void mark_load_displacement_step(double x, double y) { (void)x, (void)y; }
  // The page on show that presents results reads them again (a run has ended).
  virtual void refresh_result_pages() {}
  // The DXF import dialog, modal, with its floor base, floor height and ceiling thickness.
  virtual void run_dxf_import(double floor_base, double floor_height, double ceiling_height) {
    (void)floor_base, (void)floor_height, (void)ceiling_height;
  }
};

// Command ids of the Mesh page.
// Generate mesh is the command the batch road sends (1157); Erase mesh is 1149.
enum Mv_MeshCommand { MV_CMD_GENERATE_MESH = 1157, MV_CMD_ERASE_MESH = 1149 };

// The Mesh page's commands.
class Mv_Mesh_Page : public Mv_CommandTarget {
 public:
  Mv_Mesh_Page(CDorsellDoc& document, Mv_CalculateServices& services) : document(document), services(services) {}
  // Generate mesh does nothing while a mesh exists; Erase mesh discards it without asking.
  bool on_command(int id) override;

 private:
  CDorsellDoc& document;
  Mv_CalculateServices& services;
};

// The Calculate page's commands: those of the panel's buttons.
class Mv_Calculate_Page : public Mv_CommandTarget {
 public:
  explicit Mv_Calculate_Page(Mv_Calculate_Panel& panel) : panel(panel) {}
  bool on_command(int id) override;

 private:
  Mv_Calculate_Panel& panel;
};

// What a run of the listed analyses came to.
struct Mv_BatchOutcome {
  int listed = 0;
  int computed = 0;  // ran to results without an engine error
  // One line for each analysis that failed: its kind, its name and why.
  std::vector<std::string> failures;
  // The verdict of each listed analysis, one a line, and the building's after them.
  std::vector<std::string> verdicts;
  std::string building;
  // The errors the last mesh derivation reported, one a line (empty when it succeeded).
  std::string mesh_errors;
};

class Mv_ProgramPages {
 public:
  Mv_ProgramPages();
  ~Mv_ProgramPages();
  Mv_ProgramPages(const Mv_ProgramPages&) = delete;
  Mv_ProgramPages& operator=(const Mv_ProgramPages&) = delete;

  // The page of a tree id (Mesh 30017, Calculate 30020), null for another.
  Mv_CommandTarget* find_page(int tree_id);
  // Reads the settings and the installation's database and resets to a new project.
  bool initialize();
  // Opens a project file; false when it could not be read.
  bool open_project(const std::string& path);
  // Why the last open or save of the project file failed.
  std::string file_error() const;
  // The message-log lines of the values the opened file lacked and the program took.
  std::vector<std::string> mended_values() const;
  // File Exit: a modified project with a file name is saved without asking.
  bool save_if_modified();
  // The analyses listed after a run: an analysis failed when its engine run ended with an
  // error or when it left no results.
  Mv_BatchOutcome batch_outcome() const;
  // A run that computed nothing leaves the project file as it was.
  void keep_project_file();

  CDorsellDoc& get_document() { return *document; }
  Mv_Calculate_Panel& get_panel() { return *panel; }
  Mv_UndoManager& get_undo() { return *undo; }
  Mv_ApplicationServices& get_services() { return *services; }
  // The display of the document, null to take it away.
  void set_display(Mv_DocumentDisplay* display);
  // While the mesh generator derives, the program's messages go to its report instead
  // of a box; the result stands for the answer.
  bool mesh_generation_running() const;
  int report_derivation_message(const std::string& text, unsigned style);

 private:
  std::unique_ptr<CDorsellDoc> document;
  std::unique_ptr<Mv_ApplicationServices> services;
  std::unique_ptr<Mv_Calculate_Panel> panel;
  std::unique_ptr<Mv_Mesh_Page> mesh_page;
  std::unique_ptr<Mv_Calculate_Page> calculate_page;
  std::unique_ptr<Mv_UndoManager> undo;
};
