/*
 * Builds the program's project document, its services, the calculate panel and the two pages, and
 * connects them by raw pointers and references. The document passes each hook it overrides to the
 * display, the settings store, the undo manager, the mesh generator or the engine's text
 * documents, and does without whichever of these is not attached. A run goes from initialize
 * through open_project to the pages' commands, after which batch_outcome sums up the analyses and
 * save_if_modified writes the project. The step settings live once, in the mesh generator, and the
 * panel's advanced tab edits them there through pointers.
 */
#include "Calculate/MvProgramPages.h"

#include <fstream>

#include "Calculate/MvApplicationEngineServices.h"
#include "Analysis/MvAssessmentVerdict.h"
#include "App/MvUndoManager.h"
#include "App/CZeltoWinDoc.h"
#include "App/RegistryKey.h"
#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvCalculatePanel.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvDorsellDoc.h"

namespace {

// The annex that load_building_standard and load_catalogues fall back on; it is compared with the
// annex asked for and passed on as the annex to load, so all three uses must keep one spelling.
constexpr const char* kBaseAnnex = "Eurocode";

// The project document of the program: its questions and messages go through the
// application's message routine (Yes without showing anything in the batch modes), and
// edits are refused while the engine runs.
class Mv_ProgramDocument : public CDorsellDoc {
 public:
  // Null until the constructor of Mv_ProgramPages sets it, because the services need the document
  // first; the overrides that use it therefore check for null.
  Mv_ApplicationServices* services = nullptr;
  Mv_UndoManager* undo = nullptr;
  // Not owned; null without a display, and the hooks below then do nothing.
  Mv_DocumentDisplay* display = nullptr;

  void insert_analysis_item(int kind, const CString& name) override {
    if (display != nullptr) display->insert_analysis_item(kind, name.GetString());
  }
  void remove_analysis_item(int kind) override {
    if (display != nullptr) display->remove_analysis_item(kind);
  }
  void set_analysis_item_state(int kind, int state) override {
    if (display != nullptr) display->set_analysis_item_state(kind, state);
  }
  bool has_building_view() const override { return display != nullptr && display->has_building_view(); }
  void update_view_color_scale() override {
    if (display != nullptr) display->update_view_color_scale();
  }
  void offer_view_deformation_scale(double scale) override {
    if (display != nullptr) display->offer_view_deformation_scale(scale);
  }
  void reset_view_result_display() override {
    if (display != nullptr) display->reset_view_result_display();
  }
  void clear_chart_series() override {
    if (display != nullptr) display->clear_chart_series();
  }
  void mark_load_displacement_step(double x, double y) override {
    if (display != nullptr) display->mark_load_displacement_step(x, y);
  }
  void refresh_result_pages() override {
    if (display != nullptr) display->refresh_result_pages();
  }
  void on_project_replaced() override {
    if (display != nullptr) display->project_replaced();
  }
  void run_dxf_import_dialog(double floor_base, double floor_height, double ceiling_height) override {
    if (display != nullptr) display->run_dxf_import(floor_base, floor_height, ceiling_height);
  }

  // The settings are the program key's values of the settings store.
  static_assert(CDorsellDoc::setting_read == MV_ERROR_SUCCESS && CDorsellDoc::setting_missing == MV_ERROR_FILE_NOT_FOUND);
  // Gives the first status that is not success, from opening the key or from reading the value;
  // the caller's value is written only on success, so a default put there beforehand survives a
  // missing setting.
  long read_setting(const char* name, CString& value) override {
    Mv_RegistryKey key;
    std::string text;
    long status = key.open_path(mv_program_key_path, MV_KEY_READ, MV_HKEY_CURRENT_USER, 0);
    if (status == MV_ERROR_SUCCESS) status = key.read_string(name, text);
    if (status == MV_ERROR_SUCCESS) value = text.c_str();
    return status;
  }
  long read_setting(const char* name, int& value) override {
    Mv_RegistryKey key;
    uint32_t number = 0;
    long status = key.open_path(mv_program_key_path, MV_KEY_READ, MV_HKEY_CURRENT_USER, 0);
    if (status == MV_ERROR_SUCCESS) status = key.read_dword(name, number);
    // Undoes the cast in write_setting: -1 is stored as 4294967295 and read back as -1.
    if (status == MV_ERROR_SUCCESS) value = static_cast<int>(number);
    return status;
  }
  void write_setting(const char* name, const CString& value) override {
    Mv_RegistryKey key;
    if (key.open_path(mv_program_key_path, MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1) == MV_ERROR_SUCCESS)
      key.write_string(name, value.GetString());
  }
  void write_setting(const char* name, int value) override {
    Mv_RegistryKey key;
    if (key.open_path(mv_program_key_path, MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1) == MV_ERROR_SUCCESS)
      key.write_dword(name, static_cast<uint32_t>(value));
  }
  void take_undo_snapshot() override {
    if (undo != nullptr) undo->save_snapshot(1);
  }

  // While the mesh command runs, its messages and questions go to the derivation's
  // report instead of a box (the batch modes still answer Yes first).
  int show_message_box(const CString& text, int style) override {
    // Without services the answer is Yes, as in the batch modes, which is_batch_mode also reports
    // in that state.
    if (services == nullptr) return MV_IDYES;
    // The batch test comes first, so a batch run's mesh questions are still answered by the
    // services below and not by the generator's report.
    if (!is_batch_mode() && is_mesh_generation_running()) return services->mesh_generator().report(text, style);
    return services->show_message_box(text.GetString(), static_cast<unsigned>(style));
  }
  bool is_mesh_generation_running() const override {
    return services != nullptr && services->mesh_generator().in_progress != 0;
  }
  // The message log is the engine's message output; the mesh command's messages bring it
  // to front on the desktop.
  void report(const CString& text, int) override {
    if (services == nullptr) return;
    services->write_message(text.GetString());
    if (is_mesh_generation_running() && !is_batch_mode()) services->show_derivation_messages();
  }
  bool is_batch_mode() const override {
    return services == nullptr || services->batch_execute_mode() || services->execute_mode();
  }
  bool is_analysis_running() const override { return services != nullptr && services->is_analysis_running(); }
  // The pushover follows the mesh's top master node.
  int get_control_node_id() override { return services != nullptr ? services->mesh_generator().get_top_master_node() : -1; }
  // The generator's settings are the project file's: written into its fields before a
  // save, taken from them after a read or a new project.
  void Serialize(CArchive& ar) override {
    if (services != nullptr && ar.IsStoring()) services->store_generator_settings();
    CDorsellDoc::Serialize(ar);
    if (services != nullptr && !ar.IsStoring()) services->load_generator_settings();
  }
  // The program folder's database holds one annex column, the base Eurocode values; an
  // annex it does not hold (the default country, or the annex a project file names) takes
  // those, and a project file then brings its own stored values on top.
  bool load_building_standard(const CString& folder, const CString& annex) override {
    // A nonzero result means that the annex was loaded. When the base annex itself is missing, the
    // comparison below ends the attempt with false instead of loading the same column twice.
    if (building_standard.load_from_csv(folder, annex, 1) != 0) return true;
    return annex != kBaseAnnex && building_standard.load_from_csv(folder, kBaseAnnex, 1) != 0;
  }
  void load_catalogues(const CString& folder, const CString& annex) override {
    const CString bricks = Mv_Product_DataBase::bricks_path(folder, annex);
    // Only the bricks file is probed, and its presence decides for both catalogues, so bricks and
    // mortars come from the same annex and are never mixed.
    const bool own = std::ifstream(bricks.GetString()).good();
    const CString chosen = own ? annex : CString(kBaseAnnex);
    product_database.load_bricks(Mv_Product_DataBase::bricks_path(folder, chosen));
    product_database.load_mortars(Mv_Product_DataBase::mortars_path(folder, chosen));
  }
  // The engine texts an analysis kept are the application's per-analysis documents.
  std::string analysis_text(int kind, int which) const override {
    // The texts are held by the application's engine services, not by this object, so these three
    // overrides work without the services pointer.
    return mv_analysis_text(mv_application_engine_services(), kind, which);
  }
  void set_analysis_text(int kind, int which, const std::string& text) override {
    mv_set_analysis_text(mv_application_engine_services(), kind, which, text);
  }
  // Kinds count from 1 up to and including ANALYSIS_KIND_COUNT, with four texts each; a text
  // without a document is skipped.
  void clear_analysis_text_documents() override {
    for (int kind = 1; kind <= ANALYSIS_KIND_COUNT; ++kind)
      for (int which = 0; which < 4; ++which)
        if (CZeltoWinDoc* texts = mv_application_engine_services().analysis_document(kind, which)) texts->DeleteContents();
  }
  // A later derivation numbers its nodes and geometries from 1 again.
  void clear_mesh_generator() override {
    if (services == nullptr) return;
    Mv_Mesh_Generator& generator = services->mesh_generator();
    generator.clear();
    generator.result = 0;
    // Stored last, so that the project's fields take the settings as they stand after the
    // clearing.
    services->store_generator_settings();
  }
  void renew_engine_model() override {
    if (services != nullptr) services->renew_engine_model();
  }
  bool OnNewDocument() override {
    const bool done = CDorsellDoc::OnNewDocument();
    // Runs whatever the base class returned, so the generator follows the document's fields even
    // then; the caller still gets the base class's result.
    if (services != nullptr) services->load_generator_settings();
    return done;
  }
};

}  // namespace

// The result says whether the id belongs to this page, not whether the command succeeded: a mesh
// command that derives nothing still returns true.
bool Mv_Mesh_Page::on_command(int id) {
  switch (id) {
    case MV_CMD_GENERATE_MESH:
      // An existing mesh is kept; it has to be erased before another can be derived.
      if (document.mesh_result == 0) services.generate_mesh();
      return true;
    case MV_CMD_ERASE_MESH:
      document.discard_mesh();
      return true;
    default:
      return false;
  }
}

bool Mv_Calculate_Page::on_command(int id) { return panel.on_command(id); }

// The order matters: the services take a reference to the document, the panel takes both, and the
// pages and the undo manager come last because they refer to what was made before.
Mv_ProgramPages::Mv_ProgramPages() {
  auto doc = std::make_unique<Mv_ProgramDocument>();
  services = std::make_unique<Mv_ApplicationServices>(*doc);
  doc->services = services.get();
  // The move hands over ownership only; the document stays at its address, so the reference the
  // services hold remains valid.
  document = std::move(doc);
  panel = std::make_unique<Mv_Calculate_Panel>(*document, *services);
  services->step_lengths = &panel->advanced_tab.step_lengths;
  // The solver settings edit the generator's step settings, which the engine input uses.
  Mv_Mesh_Generator& generator = services->mesh_generator();
  // The binding holds addresses of the generator's own fields, so there is no second copy to keep
  // in step.
  Mv_StepSettingsBinding binding;
  binding.vertical_load_steps = &generator.vertical_load_steps;
  binding.minimum_relative_step_length = &generator.minimum_relative_step_length;
  binding.maximum_relative_step_length = &generator.maximum_relative_step_length;
  binding.step_length = &generator.step_length;
  binding.reference_step_length = &generator.default_step_length;
  panel->advanced_tab.bind_step_settings(binding);
  mesh_page = std::make_unique<Mv_Mesh_Page>(*document, *services);
  calculate_page = std::make_unique<Mv_Calculate_Page>(*panel);
  undo = std::make_unique<Mv_UndoManager>(*document);
  // The cast is valid because the document is always made above as an Mv_ProgramDocument; the
  // destructor and set_display rely on the same.
  static_cast<Mv_ProgramDocument&>(*document).undo = undo.get();
}

bool Mv_ProgramPages::mesh_generation_running() const { return services->mesh_generator().in_progress != 0; }

int Mv_ProgramPages::report_derivation_message(const std::string& text, unsigned style) {
  return services->mesh_generator().report(text.c_str(), static_cast<int>(style));
}

Mv_ProgramPages::~Mv_ProgramPages() {
  // The snapshots go before the document they were taken of.
  static_cast<Mv_ProgramDocument&>(*document).undo = nullptr;
  // The document's pointer is already null here, so a snapshot asked for during the rest of the
  // teardown does nothing instead of reaching a destroyed manager.
  undo.reset();
}

// The pointer is kept without ownership: a display that goes away first must be replaced by null
// here.
void Mv_ProgramPages::set_display(Mv_DocumentDisplay* display) {
  static_cast<Mv_ProgramDocument&>(*document).display = display;
}

// The page stays owned by this object; an id other than these two gives null.
Mv_CommandTarget* Mv_ProgramPages::find_page(int tree_id) {
  if (tree_id == 30017) return mesh_page.get();
  if (tree_id == 30020) return calculate_page.get();
  return nullptr;
}

// The result tells only how the document's own initialization went; the new project and the
// panel's texts are set up in either case.
bool Mv_ProgramPages::initialize() {
  const bool loaded = document->initialize();
  document->OnNewDocument();
  panel->update_texts();
  return loaded;
}

bool Mv_ProgramPages::open_project(const std::string& path) {
  const bool opened = document->OnOpenDocument(path.c_str());
  // Relabelled after a failed open too.
  panel->update_texts();
  return opened;
}

std::string Mv_ProgramPages::file_error() const { return document->file_error.GetString(); }

std::vector<std::string> Mv_ProgramPages::mended_values() const {
  std::vector<std::string> lines;
  for (const CString& line : document->mended_strains) lines.push_back(line.GetString());
  return lines;
}

// True means that nothing is left to report: the project was unmodified, has no path to be written
// to, or was saved. Only a failed save gives false.
bool Mv_ProgramPages::save_if_modified() {
  if (!document->modified || document->path_name.IsEmpty()) return true;
  return document->save_document(document->path_name, 1);
}

// Each listed analysis ends up either in computed or in failures, so listed is the sum of both: 5
// listed with 2 failures means 3 computed. Null list entries count nowhere.
Mv_BatchOutcome Mv_ProgramPages::batch_outcome() const {
  Mv_BatchOutcome outcome;
  // The engine's reason, the first line of the error the run recorded.
  const auto reason_of = [&](int kind) {
    const std::string error = services->error_of_kind(kind);
    // Without a line break, find gives npos and substr keeps the whole text; "a\nb" gives "a".
    return error.substr(0, error.find('\n'));
  };
  if (document->mesh_result == 0) outcome.mesh_errors = services->mesh_generator().reported_errors.GetString();
  for (int i = 0; i < document->analyses.GetSize(); ++i) {
    const Mv_Analysis_Information* analysis = mv_list_at<Mv_Analysis_Information>(document->analyses, i);
    if (analysis == nullptr) continue;
    ++outcome.listed;
    const Mv_Results_Analysis* results = document->find_results(analysis->kind);
    const bool engine_failed = services->engine_failed_kinds.count(analysis->kind) != 0;
    const bool has_results = results != nullptr && results->step_numbers.GetSize() != 0;
    const int name_id = document->get_analysis_name_id(analysis->kind);
    const CString name = name_id > 0 ? document->load_localized_string(name_id) : CString();
    // Recorded steps alone are not enough: an analysis that the engine ended with an error counts
    // as failed even when it left some.
    if (!engine_failed && has_results) {
      ++outcome.computed;
      continue;
    }
    const auto refused = services->input_refusals.find(analysis->kind);
    // The first matching reason wins: an engine error, then a refused input, and "gave no results"
    // when neither was recorded. Kind 2 without a name would read: analysis 2 "" gave no results.
    const std::string why = engine_failed                                  ? "ended with an engine error: " + reason_of(analysis->kind)
                            : refused != services->input_refusals.end() ? "is not run: " + refused->second
                                                                        : "gave no results";
    outcome.failures.push_back("analysis " + std::to_string(analysis->kind) + " \"" + name.GetString() + "\" " + why);
  }
  const Mv_BuildingVerdict verdict = mv_building_verdict(*document, services->engine_failed_kinds);
  for (const Mv_AnalysisVerdict& v : verdict.analyses) outcome.verdicts.push_back(mv_analysis_verdict_line(v));
  outcome.building = mv_building_verdict_line(verdict);
  return outcome;
}

// With the modified flag cleared, save_if_modified returns true without writing, so the exit
// leaves the file on disk as it was.
void Mv_ProgramPages::keep_project_file() { document->set_modified(false); }
