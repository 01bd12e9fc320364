#include "Analysis/MvEngineInputWriter.h"
#include "Calculate/MvApplicationServices.h"
#include "Engine/CZeltoWinDoc.h"
#include "Project/MvDorsellDoc.h"

int Mv_ApplicationServices::save_project() {
  if (is_analysis_running()) {
    document.show_message_box(document.load_localized_string(30692), 0);
    return 0;
  }
  return document.DoSave(document.path_name, 1) ? 1 : 0;
}

int Mv_ApplicationServices::generate_mesh() {
  // The derivation of the equivalent frame belongs to the mesh generator; until the
  // project has one, a run without a mesh finds none.
  document.report("Errors were encountered during meshing! Mesh could not be generated. \n", MV_LOG_ERROR);
  return 0;
}

void Mv_ApplicationServices::fill_input_source(Mv_EngineInputSource& source) {
  source.document = &document;
  source.vertical_load_steps = document.vertical_load_steps;
  source.minimum_relative_step_length = document.minimum_relative_step_length;
  source.maximum_relative_step_length = document.maximum_relative_step_length;
  if (step_lengths != nullptr) {
    source.step_length = step_lengths->step_length;
    source.default_step_length = step_lengths->reference_step_length;
  }
  source.backup_inp_out_files = backup_inp_out_files() ? 1 : 0;
  source.csv_file = csv_file();
}

bool Mv_ApplicationServices::write_analysis_input(Mv_Analysis_Information& analysis) {
  CZeltoWinDoc* input = input_document();
  if (input == nullptr) return false;
  Mv_EngineInputSource source;
  fill_input_source(source);
  return ::write_analysis_input(source, analysis, *input);
}

void Mv_ApplicationServices::collect_analysis_results(Mv_Analysis_Information& analysis) {
  document.collect_analysis_results(analysis);
}
