/*
 * Joins the project document, its mesh generator and the engine: settings move from the document
 * into the generator when the services are built and back after a mesh derivation, the writer
 * turns both into an engine input, and the outcome of a run goes back to the document. The
 * last_run fields, set by run_analysis, carry that outcome into collect_analysis_results, which
 * files it by analysis kind for the error and stop queries. The document keeps a pointer to the
 * application's engine services, so analysis texts and monitors are reached through it.
 */
#include "Calculate/MvApplicationEngineServices.h"
#include "Analysis/MvEngineInputWriter.h"
#include "App/CZeltoWinDoc.h"
#include "Calculate/MvApplicationServices.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvDorsellDoc.h"

namespace {

// The generator of the program, which re-creates its wall copies after a project is read.
class Mv_ProgramMeshGenerator : public Mv_Mesh_Generator {
 public:
  using Mv_Mesh_Generator::copy_walls;
  using Mv_Mesh_Generator::Mv_Mesh_Generator;
};

}  // namespace

// The generator is made as the derived Mv_ProgramMeshGenerator although it is held by its base
// class; load_generator_settings relies on that for its cast.
Mv_ApplicationServices::Mv_ApplicationServices(CDorsellDoc& document_)
    : document(document_), generator(std::make_unique<Mv_ProgramMeshGenerator>(document_)) {
  // The analyses that these services run leave their results in the application's engine.
  document.analysis_engine = &mv_application_engine_services();
  // The lambda captures nothing and asks the static services at each call, so it does not depend
  // on the lifetime of this object.
  document.engine_monitors = [](int monitor) { return mv_application_engine_services().monitor(monitor); };
  // Runs last because it writes into the generator made in the initializer list.
  load_generator_settings();
}

// Defined here, where Mv_Mesh_Generator is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
Mv_ApplicationServices::~Mv_ApplicationServices() = default;

// Mirror of store_generator_settings: a setting added to only one of the two would be lost on a
// save or ignored after a load. The values come from two places, the generator section and fields
// of the document itself.
void Mv_ApplicationServices::load_generator_settings() {
  Mv_Mesh_Generator& g = *generator;
  const Mv_MeshGeneratorSection& s = document.generator_section;
  g.result = document.mesh_result;
  g.node_count = s.node_count;
  g.member_count = s.member_count;
  g.link_count = s.rigid_link_count;
  g.next_object_id = document.mesh_object_id_counter;
  g.next_geometry_id = s.next_geometry_id;
  g.minimum_relative_overlapping = s.minimum_overlapping;
  g.inter_storey_connection = s.inter_storey_connection;
  g.rigid_short_beams = s.rigid_short_beams;
  g.ceiling_without_bending_stiffness = s.ceiling_without_bending_stiffness;
  g.change_pm_rc_to_rm = s.change_pm_and_rc_to_rm;
  g.change_rigid_link_to_element = s.change_rigid_link_to_element;
  g.xy_smart_reinforcement = s.xy_smart_reinforcement;
  g.default_step_length = s.default_step_length;
  g.step_length = s.step_length;
  g.le_lf = s.le_lf;
  g.link_modulus = s.link_modulus;
  g.vertical_load_steps = document.vertical_load_steps;
  g.maximum_relative_step_length = document.maximum_relative_step_length;
  g.minimum_relative_step_length = document.minimum_relative_step_length;
  // Emptied first, so that loading a second project does not append its nodes to those of the one
  // before.
  g.master_nodes.RemoveAll();
  for (int32_t id : s.master_nodes) g.master_nodes.Add(id);
  // The cast only opens the protected copy_walls; it is valid because the constructor makes no
  // other type of generator.
  static_cast<Mv_ProgramMeshGenerator&>(g).copy_walls();
}

// Overwrites the document's fields with the generator's current values, so edits made in the
// document alone must be loaded into the generator first or they are lost here.
void Mv_ApplicationServices::store_generator_settings() {
  const Mv_Mesh_Generator& g = *generator;
  Mv_MeshGeneratorSection& s = document.generator_section;
  s.node_count = g.node_count;
  s.member_count = g.member_count;
  s.rigid_link_count = g.link_count;
  document.mesh_object_id_counter = g.next_object_id;
  s.next_geometry_id = g.next_geometry_id;
  s.minimum_overlapping = g.minimum_relative_overlapping;
  s.inter_storey_connection = g.inter_storey_connection;
  s.rigid_short_beams = g.rigid_short_beams;
  s.ceiling_without_bending_stiffness = g.ceiling_without_bending_stiffness;
  s.change_pm_and_rc_to_rm = g.change_pm_rc_to_rm;
  s.change_rigid_link_to_element = g.change_rigid_link_to_element;
  s.xy_smart_reinforcement = g.xy_smart_reinforcement;
  s.default_step_length = g.default_step_length;
  s.step_length = g.step_length;
  s.le_lf = g.le_lf;
  s.link_modulus = g.link_modulus;
  document.vertical_load_steps = g.vertical_load_steps;
  document.maximum_relative_step_length = g.maximum_relative_step_length;
  document.minimum_relative_step_length = g.minimum_relative_step_length;
  s.master_nodes.clear();
  for (int i = 0; i < g.master_nodes.GetSize(); ++i) s.master_nodes.push_back(g.master_nodes[i]);
}

// Gives 1 when the project was saved and 0 when the save failed or was refused because the engine
// or a worker is still running.
int Mv_ApplicationServices::save_project() {
  if (is_analysis_running()) {
    document.show_message_box(document.load_localized_string(30692), 0);
    return 0;
  }
  return document.DoSave(document.path_name, 1) ? 1 : 0;
}

int Mv_ApplicationServices::generate_mesh() {
  // In the batch modes this returns before it flushes anything, so the flush below is what empties
  // the streams there.
  clear_messages();
  // The derivation's messages start the texts: those of the run before go.
  flush_engine_streams();
  // A result of 0 is a failure, and the status line then shows the generator's reason instead of
  // the text for success.
  const int result = generator->generate_mesh();
  // The document's project-file fields follow the derivation (result, counters, step length).
  store_generator_settings();
  show_status(result == 0 ? mesh_fault() : std::string(mv_mesh_string(30611).GetString()));
  return result;
}

std::string Mv_ApplicationServices::mesh_fault() const { return generator->failure_reason().GetString(); }

// The generator supplies the bulk of the source; the backup switch and the CSV name belong to the
// application and are set afterwards, so they hold over whatever the first call left in them.
void Mv_ApplicationServices::fill_input_source(Mv_EngineInputSource& source) {
  mv_fill_engine_input_source(*generator, source);
  source.backup_inp_out_files = backup_inp_out_files() ? 1 : 0;
  source.csv_file = csv_file();
}

// False means that there is no input document or that the writer refused; a reason given by the
// writer is kept under the analysis kind until a later input of that kind is written.
bool Mv_ApplicationServices::write_analysis_input(Mv_Analysis_Information& analysis) {
  CZeltoWinDoc* input = input_document();
  if (input == nullptr) return false;
  Mv_EngineInputSource source;
  fill_input_source(source);
  CString refusal;
  // The leading :: picks the free function; without it the name would find this member.
  if (!::write_analysis_input(source, analysis, *input, &refusal)) {
    if (!refusal.IsEmpty()) input_refusals[analysis.kind] = refusal.GetString();
    return false;
  }
  input_refusals.erase(analysis.kind);
  // The message log says which spectrum the analysis is given, whatever it logged before.
  document.report(document.seismic_parameters.get_used_values_text() + "\n", MV_LOG_INFORMATION);
  return true;
}

// Keeps only the latest outcome of a kind: a good run clears the error of the one before. Failed
// and stopped are filed apart, and run_analysis never sets both.
void Mv_ApplicationServices::record_run_outcome(int kind, bool failed, bool stopped, const std::string& error) {
  if (failed) {
    engine_failed_kinds.insert(kind);
    engine_errors[kind] = mv_engine_error_with_objects(document, error);
  } else {
    engine_failed_kinds.erase(kind);
    engine_errors.erase(kind);
  }
  if (stopped)
    engine_stopped_kinds.insert(kind);
  else
    engine_stopped_kinds.erase(kind);
}

// Uses the outcome of the most recent run, so it has to be called before another run overwrites
// the last_run fields. The results are looked up only after the document has collected them.
void Mv_ApplicationServices::collect_analysis_results(Mv_Analysis_Information& analysis) {
  record_run_outcome(analysis.kind, last_run_failed, last_run_stopped, last_run_error);
  document.collect_analysis_results(analysis);
  // A static analysis whose engine ended with an error has not shown its vertical loads
  // carried, whatever its steps before the error found: undecided, as such a pushover is.
  Mv_Results_Analysis* r = document.find_results(analysis.kind);
  // Whatever state the collection gave stays, except for a static analysis that failed and has a
  // results record.
  if (!last_run_failed || analysis.is_static == 0 || r == nullptr) return;
  r->tree_state = 4;
  document.set_analysis_item_state(analysis.kind, r->tree_state);
}

std::string Mv_ApplicationServices::analysis_error(const Mv_Analysis_Information& analysis) const {
  return error_of_kind(analysis.kind);
}

bool Mv_ApplicationServices::analysis_stopped(const Mv_Analysis_Information& analysis) const {
  return engine_stopped_kinds.count(analysis.kind) != 0;
}

// Empty text means that the kind did not fail. A failed kind always gives some text, so callers
// can test for emptiness: with an empty stored error the fixed sentence is returned.
std::string Mv_ApplicationServices::error_of_kind(int kind) const {
  if (engine_failed_kinds.count(kind) == 0) return {};
  const auto found = engine_errors.find(kind);
  return found != engine_errors.end() && !found->second.empty() ? found->second : "The engine gave back no results.";
}

// Checks for a missing model first, which spares the search when the engine already holds nodes or
// a run is going on.
bool Mv_ApplicationServices::show_stored_structure() {
  if (!structure_model_missing()) return false;
  std::string input;
  Mv_AnalysisEngineServices& engine = mv_application_engine_services();
  if (const Mv_Results_Analysis* current = document.get_current_results()) input = mv_analysis_text(engine, current->kind, 0);
  // Starts only if the selected analysis gave no input, and ends at the first stored input found.
  // If none is found, the empty text makes build_structure_model return false.
  for (int i = 0; input.empty() && i < document.analysis_results.GetSize(); ++i)
    if (const auto* r = mv_list_at<Mv_Results_Analysis>(document.analysis_results, i); r != nullptr && r->kind > 0)
      input = mv_analysis_text(engine, r->kind, 0);
  return build_structure_model(input);
}
