#include "App/CDorsellApp.h"
#include "App/CZeltoWinDoc.h"
#include "App/LocalizedStrings.h"
#include "App/MessageBoxes.h"
#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvMorvaneApp.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKStream.h"

void Mv_ApplicationServices::flush_engine_streams() {
  if (CDorsellApp* app = get_dorsell_app()) app->flush_engine_streams();
}

void Mv_ApplicationServices::run_analysis() {
  CDorsellApp* app = get_dorsell_app();
  if (app != nullptr) app->run_analysis();
  // A run the user stopped is no failure: it keeps the steps computed before the stop.
  last_run_stopped = app != nullptr && app->engine_run_stopped;
  last_run_failed = !last_run_stopped && (app == nullptr || app->engine_run_failed);
  last_run_error.clear();
  if (!last_run_failed) return;
  if (app == nullptr || app->engine_error_text.empty()) {
    last_run_error = "The engine did not run.";
    return;
  }
  // The reason on the first line (the status bar and the batch line show that one), then
  // the text of the engine's end as it reported it.
  last_run_error = app->engine_error_text;
  if (!app->engine_error_reason.empty()) last_run_error = app->engine_error_reason + "\n" + last_run_error;
}

void Mv_ApplicationServices::stop_calculation(int reason) {
  if (CDorsellApp* app = get_dorsell_app()) app->stop_calculation(reason);
  ask_analysis_workers(reason, -1);
}

int Mv_ApplicationServices::get_pause_requested() const {
  const CDorsellApp* app = get_dorsell_app();
  return app != nullptr ? app->pause_requested : 0;
}

void Mv_ApplicationServices::set_pause_requested(int value) {
  if (CDorsellApp* app = get_dorsell_app()) app->pause_requested = value;
  ask_analysis_workers(-1, value);
}

int Mv_ApplicationServices::show_message_box(const std::string& text, unsigned style) {
  return ::show_message_box(text, style);
}

bool Mv_ApplicationServices::batch_execute_mode() const {
  const CDorsellApp* app = get_dorsell_app();
  return app != nullptr && app->batch_execute_mode != 0;
}

bool Mv_ApplicationServices::execute_mode() const {
  const CDorsellApp* app = get_dorsell_app();
  return app != nullptr && app->execute_mode != 0;
}

bool Mv_ApplicationServices::backup_inp_out_files() const {
  const CDorsellApp* app = get_dorsell_app();
  return app != nullptr && app->backup_inp_out_files != 0;
}

std::string Mv_ApplicationServices::load_string(int id) { return load_localized_string(static_cast<unsigned>(id)); }

bool Mv_ApplicationServices::is_analysis_running() const {
  return analysis_running != 0 || running_analysis_workers() > 0;
}

CZeltoWinDoc* Mv_ApplicationServices::input_document() const {
  CDorsellApp* app = get_dorsell_app();
  return app != nullptr ? app->get_input_document() : nullptr;
}

std::string Mv_ApplicationServices::csv_file() const {
  const CDorsellApp* app = get_dorsell_app();
  return app != nullptr ? app->command_line.csv_file : std::string();
}

void Mv_ApplicationServices::write_message(const std::string& text) const {
  // Before the engine's message stream is bound to its document (the project document
  // derives its values while the program starts), the text goes into that document
  // directly: the console of a batch run is not the message log.
  CDorsellApp* app = get_dorsell_app();
  if (app != nullptr && app->message_stream_document() == nullptr) {
    CZeltoWinDoc* messages = app->get_message_document();
    messages->append_text(text);
    if (text.empty() || text.back() != '\n') messages->append_text("\n");
    return;
  }
  if (std::ostream* out = ZKZeltoStreams::zkmsg_ptr) {
    *out << text;
    if (text.empty() || text.back() != '\n') *out << '\n';
    out->flush();
  }
}

void Mv_ApplicationServices::write_error(const std::string& text) const {
  if (text.empty()) return;
  // As the message log: into the document when the stream is not bound to it.
  CDorsellApp* app = get_dorsell_app();
  if (app != nullptr && app->error_stream_document() == nullptr) {
    CZeltoWinDoc* errors = app->get_error_document();
    errors->append_text(text);
    if (text.back() != '\n') errors->append_text("\n");
    return;
  }
  if (std::ostream* out = ZKZeltoStreams::zkerr_ptr) {
    *out << text;
    if (text.back() != '\n') *out << '\n';
    out->flush();
  }
}

void Mv_ApplicationServices::show_status(const std::string& text) {
  if (auto* app = dynamic_cast<Mv_MorvaneApp*>(get_dorsell_app())) app->show_status(text);
}

void Mv_ApplicationServices::clear_messages() {
  CDorsellApp* app = get_dorsell_app();
  if (app == nullptr || app->batch_execute_mode != 0 || app->execute_mode != 0) return;
  app->flush_engine_streams();
  app->get_message_document()->set_text("");
  show_status("");
}

void Mv_ApplicationServices::show_derivation_messages() const {
  if (auto* app = dynamic_cast<Mv_MorvaneApp*>(get_dorsell_app())) app->show_derivation_messages();
}

void Mv_ApplicationServices::renew_engine_model() {
  CDorsellApp* app = get_dorsell_app();
  if (app == nullptr || is_analysis_running()) return;
  app->replace_engine_model();
}

bool Mv_ApplicationServices::structure_model_missing() const {
  CDorsellApp* app = get_dorsell_app();
  if (app == nullptr || is_analysis_running()) return false;
  // A model with nodes is the one the last run made, or one read before.
  const ZKFEModel* model = app->get_engine_model();
  return model != nullptr && model->nodes.GetSize() == 0;
}

bool Mv_ApplicationServices::build_structure_model(const std::string& input) {
  if (input.empty() || !structure_model_missing()) return false;
  return get_dorsell_app()->build_model_from_input(input);
}
