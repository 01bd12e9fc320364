// CDorsellDoc: the project document. It owns every object of the project (records,
// the nine material lists, the building, the mesh lists, the analyses and their
// results), hands out the ids, finds objects by id and name, guards every edit of the
// building input, resets itself for a new project and opens and saves project files.
// It has no display: what the desktop program shows (views, tree, charts, dialogs,
// registry) goes through the virtual operations marked "service", whose defaults are
// those of the batch runs; the desktop document overrides them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "Project/MvMaterials.h"
#include "Project/MvProjectDocument.h"
#include "Project/MvProjectFile.h"
#include "Project/MvResults.h"

class Mv_Mesh_Element;
class Mv_Mesh_Node;
class Mv_Mesh_RigidLink;
class Mv_Results_Analysis;
struct Mv_EngineInputSource;
class Mv_AnalysisEngineServices;

// The material dialog seen by the document: shown modally, true when it ends with OK.
class Mv_MaterialDialog {
 public:
  virtual ~Mv_MaterialDialog() = default;
  virtual bool do_modal(Mv_Material_Object* material) = 0;
};

class CDorsellDoc : public Mv_ProjectDocument {
 public:
  static constexpr int NODE_LOAD_LIST_COUNT = 10;
  static constexpr int ANALYSIS_KIND_COUNT = 17;

  CDorsellDoc();
  ~CDorsellDoc() override;

  // The current document as a project document, null when the current one is another kind.
  static CDorsellDoc* get_document();

  // The rest of the construction, which reads the settings and the installation's
  // database through the services; returns false when the building standard could not
  // be loaded (then the catalogues, language and font are not set).
  bool initialize();

  // ---- data ----
  CString country;
  Mv_ObjectList bricks, mortars, concretes, reinforcements, plain_masonry, reinforced_masonry,
      reinforced_concrete, lintels, rc_rings;
  Mv_ObjectList reserved_list;  // kept for the file layout only
  Mv_ObjectList mesh_geometries, mesh_nodes, mesh_elements, mesh_rigid_links;
  // Copies of the structural walls the last mesh was derived from (not stored).
  Mv_ObjectList meshed_walls;
  Mv_ObjectList node_loads[NODE_LOAD_LIST_COUNT];
  Mv_ObjectList analysis_results;  // Mv_Results_Analysis, parallel to analyses
  // The country's catalogues (filled by the catalogue reader).
  Mv_ObjectList catalogue_bricks, catalogue_mortars;
  int32_t next_object_id = 1;
  int32_t next_material_id = 1;
  int32_t next_ceiling_load_id = 1;
  int32_t next_ceiling_number = 1;
  double storey_height = 2.7;
  int32_t current_analysis_kind = -1;
  int32_t stop_reason = 0;
  // Why the last analysis input was not written, shown once in a run; a run starts empty.
  CString shown_input_refusal;
  int32_t calculate_defaults_adjusted = 0;
  // The mesh generator's result of the last derivation (0: no mesh) and its step settings.
  int32_t mesh_result = 0;
  int32_t mesh_object_id_counter = 1;
  int32_t vertical_load_steps = 1;
  double maximum_relative_step_length = 5.0;
  double minimum_relative_step_length = 0.1;
  uint16_t language = 2057;
  CString interface_font;
  CString installation_folder;
  std::vector<CString> code_annex_names;
  // The document's file ("" for an untitled project), its title and modified flag.
  CString path_name;
  CString title;
  bool modified = false;
  // Why the last open or save of a project file failed ("" after one that succeeded).
  CString file_error;

  // ---- the document's life ----
  // Resets the document to a new project.
  virtual bool OnNewDocument();
  // Replaces the project by the one in the file; a file that fails to load leaves an
  // untitled empty project behind, so a later save cannot overwrite another file with it.
  virtual bool OnOpenDocument(const CString& path);
  // The save of the project's extension: without a path the name is asked for.
  virtual bool DoSave(const CString& path, int replace);
  // Writes the project to the path as a whole (a failure keeps the file that was there);
  // with set_path it becomes the document's file.
  virtual bool save_document(const CString& path, int set_path);
  // The project file (the records in their file order).
  virtual void Serialize(CArchive& ar);
  // The File Save command.
  virtual void save_command();
  void set_modified(bool value = true) { modified = value; }

  // ---- change log ----
  // Logs "label: old -> new" (with "prefix: " before it) when the value changed.
  CString log_value_change(const CString& label, double old_value, double new_value, const CString& prefix);

  // ---- look-ups (null / -1 when not found) ----
  Mv_Material_Object* find_material(int id) const;
  Mv_Material_Brick* find_brick(int id) const;
  Mv_Material_Mortar* find_mortar(int id) const;
  Mv_Material_Concrete* find_concrete(int id) const;
  Mv_Material_Reinforcement* find_reinforcement(int id) const;
  Mv_Topology_Window* find_window(int id) const;
  // The first mesh object with the id (any id, -1 too), defined with the mesh records.
  Mv_Mesh_Node* find_mesh_node(int id) const;
  Mv_Mesh_Element* find_mesh_element(int id) const;
  Mv_Mesh_RigidLink* find_mesh_rigid_link(int id) const;
  // Empties the list and fills it with copies of the mesh elements derived from the
  // source object, in mesh order; returns their number.
  int get_mesh_elements_of(int source_id, Mv_ObjectList& list) const;
  Mv_Material_Brick* find_brick_by_name(const CString& name) const;
  Mv_Material_Mortar* find_mortar_by_name(const CString& name) const;
  Mv_Material_Concrete* find_concrete_by_name(const CString& name) const;
  Mv_Material_Reinforcement* find_reinforcement_by_name(const CString& name) const;
  Mv_Material_Masonry_Plain* find_plain_masonry_by_name(const CString& name) const;
  Mv_Material_Masonry_Reinf* find_reinforced_masonry_by_name(const CString& name) const;
  Mv_Material_ReinforcedConcrete* find_reinforced_concrete_by_name(const CString& name) const;
  Mv_Material_Lintel* find_lintel_by_name(const CString& name) const;
  Mv_Material_RCRing* find_rc_ring_by_name(const CString& name) const;
  Mv_Material_Object* find_material_by_name(const CString& name) const;
  int get_material_id(const CString& name) const;
  // The 1-based position of the first analysis with these fields, 0 when none.
  int find_analysis_index(int direction, int eccentricity, int load_pattern, int is_static) const;
  // The results of an analysis kind, null when there are none.
  Mv_Results_Analysis* find_results(int kind) const;
  // The results of the current analysis kind, null when none is selected.
  Mv_Results_Analysis* get_current_results() const;
  Mv_Material_Reinforcement* find_reinforcement_material(int id) override { return find_reinforcement(id); }

  // Where a material is used, one line per use; empty when it is unused.
  CString describe_material_usage(int id) const;

  // ---- edits ----
  // Names the new material after its kind and the next id, shows the dialog and, on OK,
  // adds it with that id; a cancelled material is deleted and uses no id.
  Mv_Material_Object* add_material_by_dialog(Mv_MaterialDialog& dialog, Mv_Material_Object* material,
                                             Mv_ObjectList& list, int kind_string_id);
  // A new material of each kind through its dialog.
  Mv_Material_Masonry_Plain* new_plain_masonry(Mv_MaterialDialog& dialog);
  Mv_Material_Masonry_Reinf* new_reinforced_masonry(Mv_MaterialDialog& dialog);
  Mv_Material_ReinforcedConcrete* new_reinforced_concrete(Mv_MaterialDialog& dialog);
  Mv_Material_Lintel* new_lintel(Mv_MaterialDialog& dialog);
  Mv_Material_RCRing* new_rc_ring(Mv_MaterialDialog& dialog);
  // Asked before every edit of the building input: refuses during an analysis, asks
  // before the mesh and the results go, and takes an undo snapshot.
  bool confirm_input_change(int results_only);
  void remove_uncomputed_results();
  void erase_all_results();
  // An item under "Analyses" of the tree for every entry of the results, with its state.
  void rebuild_analysis_items();
  bool discard_mesh();
  // Copies the catalogue's mortars into a project without mortars, with new ids.
  void add_catalogue_mortars();
  // Presets the DXF import dialog from the highest ceiling and the storey height, renews
  // the ceilings' loading areas and runs the dialog.
  void import_dxf();
  // Orders the ceilings by level, lowest first; each position keeps its ceiling id, and
  // the ceiling load moves with its ceiling. True when anything moved.
  bool sort_ceilings_by_level();

  // Selects an analysis for the building view; 0 without a view, else the kind.
  int select_analysis(int kind);
  // Selects a step of the current results and marks it on the load-displacement chart;
  // -1 without results or for a negative index.
  int select_result_step(int index);

  // The z maximum of the model extent (get_model_extent).
  double get_model_top();

  // ---- project file ----
  // The mesh generator's options and counters as the project file keeps them.
  Mv_MeshGeneratorSection generator_section;
  // Files older than version 118: the mesh or the results are offered for deletion and
  // the calculate defaults renewed; the calculate-defaults flag.
  int adjust_calculate_defaults();
  // Files older than version 117: materials of different lists that share an id get new ids.
  int repair_material_ids();
  // The largest id of the nine material lists, -1 when they are empty.
  int get_max_material_id() const;
  // Masonries of files saved before the catalogue gave them their strains hold 0 for
  // them: those take the strains a masonry of their brick gets now, and the message log
  // says so. The lines written, also kept in mended_strains; the number mended.
  int take_catalogue_strains();
  std::vector<CString> mended_strains;

  // ---- analysis list and result collection ----
  // The string id of a kind's name, -1 for another; files below version 15 name the
  // pushover kinds 30332..30347.
  int get_analysis_name_id(int kind) const;
  // Appends the analysis and its empty results; false when a pushover analysis with these
  // fields is listed already.
  bool add_analysis(int direction, int eccentricity, int load_pattern, const char* key, int name_id);
  // Adds every enabled analysis that is not listed yet, in kind order, the static last.
  void build_analyses_list();
  // Appends the monitor's series of a data item's component (1-based) to out, every step
  // values apart (0: the frequency of saved steps) from index 1; without out returns the
  // monitor's own series. Null when the monitor, item or component is missing.
  Mv_RealSeries* read_monitor_series(int monitor, const char* name, int component, Mv_RealSeries* out, int step,
                                     int zero_fill, int nan_to_zero);
  // Reads the results of the analysis just run into its results object, which is emptied
  // first.
  void collect_analysis_results(const Mv_Analysis_Information& analysis);
  // Writes, runs and collects every listed analysis whose results hold no evaluated step
  // (never run, or failed), in list order; a pushover whose values would be undefined is
  // reported and skipped. Returns the number of analyses run.
  int run_pending_analyses(const Mv_EngineInputSource& source);
  // The position of the first listed analysis from position from on whose results hold
  // no evaluated step; the number of analyses when there is none.
  int next_pending_analysis(int from) const;

  // The engine's output monitors 1 and 2 that results are read from, given by what runs
  // the engine for the document; null without them.
  std::function<ZKOutputMonitor*(int monitor)> engine_monitors;
  ZKOutputMonitor* get_engine_monitor(int monitor) override {
    return engine_monitors ? engine_monitors(monitor) : nullptr;
  }
  // The engine that runs the document's analyses and keeps their texts (not owned); without
  // it no analysis runs and no text is kept.
  Mv_AnalysisEngineServices* analysis_engine = nullptr;

  // ---- services (batch defaults) ----
  virtual bool is_batch_mode() const { return true; }
  virtual bool is_analysis_running() const { return false; }
  virtual bool is_mesh_generation_running() const { return false; }
  // The RC-ring material id of every ceiling that names old_id becomes new_id.
  virtual void rewrite_rc_ring_references(int old_id, int new_id);
  virtual void take_undo_snapshot() {}
  // A setting of the program (the registry): 0 when read, 2 when it does not exist,
  // another error code (13 for a value of another type) when it cannot be read; the
  // value is left as it was unless read.
  static constexpr long setting_read = 0, setting_missing = 2;  // the settings store's codes
  virtual long read_setting(const char* name, CString& value);
  virtual long read_setting(const char* name, int& value);
  virtual void write_setting(const char* name, const CString& value);
  virtual void write_setting(const char* name, int value);
  // The building standard and the catalogues of a country from the installation's
  // database; the default keeps the built-in standard.
  virtual bool load_building_standard(const CString& folder, const CString& country_name);
  virtual void load_catalogues(const CString& folder, const CString& country_name);
  // The views, tree and charts of the desktop program: the charts let go of the series
  // of results that are deleted.
  virtual void clear_chart_series() {}
  virtual void remove_analysis_item(int kind) { (void)kind; }
  // The engine texts the analyses kept are emptied with their results.
  virtual void clear_analysis_text_documents() {}
  // The engine texts an analysis kept (which: 0 input, 1 output, 2 message, 3 error;
  // kind 1..17), which the project file holds; the batch default keeps none.
  virtual std::string analysis_text(int kind, int which) const {
    (void)kind, (void)which;
    return {};
  }
  virtual void set_analysis_text(int kind, int which, const std::string& text) { (void)kind, (void)which, (void)text; }
  virtual void on_project_replaced() {}
  virtual void renew_engine_model() {}
  // The mesh generator's own clearing (counters, id counters, generated materials) when
  // the mesh is discarded; the document has no generator of its own.
  virtual void clear_mesh_generator() {}
  // The analysis items of the navigation tree and the pages that show results.
  virtual void insert_analysis_item(int kind, const CString& name) {
    (void)kind;
    (void)name;
  }
  virtual void set_analysis_item_state(int kind, int state) {
    (void)kind;
    (void)state;
  }
  virtual void refresh_result_pages() {}
  // The mesh node / element at a position of the mesh lists; false past the end or for
  // an object of another class.
  virtual bool get_mesh_node_record(int index, int& id, int& support);
  virtual bool get_mesh_element_record(int index, int& id, int& group, int& short_beam);
  // The selection flag of the mesh node / element with that id, from the mesh lists.
  int32_t* find_mesh_node_selection(int id) override;
  int32_t* find_mesh_element_selection(int id) override;
  // The level of a mesh node and the end nodes of a mesh element, from the mesh lists.
  bool get_mesh_node_level(int id, double& z) override;
  bool get_mesh_element_nodes(int id, int& node_i, int& node_j, int& short_beam) override;
  // The control node of new results (the mesh's top master node), -1 without a mesh.
  virtual int get_control_node_id() { return -1; }
  virtual bool has_building_view() const { return false; }
  virtual void update_view_color_scale() {}
  // The building view stops showing result quantities (their mesh is gone).
  virtual void reset_view_result_display() {}
  // The deformation scale the results propose; the view keeps its own when the user set one.
  virtual void offer_view_deformation_scale(double scale) { (void)scale; }
  // The marker of the load-displacement chart.
  virtual void mark_load_displacement_step(double x, double y) {
    (void)x;
    (void)y;
  }
  // The DXF import dialog with its floor base, floor height and ceiling thickness; the
  // batch runs have none.
  virtual void run_dxf_import_dialog(double floor_base, double floor_height, double ceiling_height) {
    (void)floor_base, (void)floor_height, (void)ceiling_height;
  }
  // The save dialog: the chosen name, false when cancelled.
  virtual bool prompt_file_name(CString& name, int replace);
  virtual CString program_folder() const;

 protected:
  // Empties the project's lists and resets the counters (new and open).
  void clear_project();
  // The new-project values of the settings shared by all analyses.
  void set_solver_defaults();
  // A new project's accelerations, spectrum and assessment parameters from the standard.
  void apply_standard_seismic_defaults();
  void reset_to_new_project();
};

// The file name without folder and without its last extension; "" without any ".".
CString get_file_title(const CString& path);
// The column names of the installation's "Database/building_standards.csv" header, in
// reverse order, without the key and description columns.
std::vector<CString>& read_code_annex_names(CDorsellDoc& doc);
// The runtime library's locale for an interface language; returns the locale name asked for.
CString set_c_locale_for_language(int language);
// The RTF character set of a language.
int get_rtf_charset(int language);
// The installer's language text as a language id (2057 for any other text).
int map_installer_language(const CString& text);
