/*
 * Gives the analysis driver access to the running application. The application object is looked up
 * afresh in each call, and without one the calls return null, false or an empty text, or do
 * nothing. The per-analysis texts are reached through one bounds-checked lookup that the read and
 * write functions share. Keeping the texts first stores them in the application's documents and
 * then, if the backup switch is on, writes them out as files.
 */
#include "Analysis/MvAnalysisEngineAccess.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "App/CDorsellApp.h"
#include "App/CZeltoWinDoc.h"
#include "Project/AtomicFile.h"

// The pointer reaches into the engine model itself, so it is valid only as long as that model
// exists.
ZKOutputMonitor* mv_application_monitor(int monitor) {
  CDorsellApp* app = get_dorsell_app();
  ZKFEModel* model = app != nullptr ? app->get_engine_model() : nullptr;
  if (model == nullptr) return nullptr;
  if (monitor == 1) return &model->monitor_1;
  if (monitor == 2) return &model->monitor_2;
  return nullptr;
}

void mv_keep_analysis_texts(int kind, const std::string& project_path, const std::string& title) {
  CDorsellApp* app = get_dorsell_app();
  if (app == nullptr) return;
  // Storing comes before the backup test, so the per-analysis documents are filled even when no
  // files are to be written.
  app->store_analysis_texts(kind);
  if (app->backup_inp_out_files == 0 || project_path.empty()) return;
  std::string folder = project_path;
  const std::size_t dot = folder.rfind('.');
  const std::size_t slash = folder.rfind('/');
  // A dot counts as the start of an extension only after the last slash: "/work/house.mrv" gives
  // "/work/house", while "/work.v2/house" stays whole.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) folder.erase(dot);
  // A folder that cannot be made, or a text that cannot be saved, does not stop the collection.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (title.empty()) return;
  const std::string base = folder + "/" + title;
  char suffix[32];
  const struct {
    CZeltoWinDoc* document;
    const char* extension;
  } texts[] = {{app->get_input_document(), "inp"},
               {app->get_output_document(), "out"},
               {app->get_message_document(), "msg"},
               {app->get_error_document(), "err"}};
  for (const auto& t : texts) {
    std::snprintf(suffix, sizeof suffix, "_%02d.%s", kind, t.extension);
    // The document takes the new path only after a successful save, so it never names a file that
    // was not written.
    if (t.document->OnSaveDocument(base + suffix)) t.document->SetPathName(base + suffix);
  }
  std::snprintf(suffix, sizeof suffix, "_%02d.csv", kind);
  // Without a CSV file from a worker, the one named after the application's temporary base name is
  // copied.
  mv_copy_file_atomically(app->worker_csv_file.empty() ? app->temp_base_name + ".csv" : app->worker_csv_file,
                          base + suffix);
}

bool mv_application_backup(std::string& csv_file) {
  CDorsellApp* app = get_dorsell_app();
  if (app == nullptr) return false;
  csv_file = app->command_line.csv_file;
  return app->backup_inp_out_files != 0;
}

namespace {

CZeltoWinDoc* analysis_document(int kind, int which) {
  CDorsellApp* app = get_dorsell_app();
  // Kinds count from 1 and the array from 0, so kind 1 is read at index 0; the text type is the
  // first index.
  if (app == nullptr || kind < 1 || kind > MV_ANALYSIS_KINDS || which < 0 || which > 3) return nullptr;
  return &app->get_engine_documents().analysis_text_documents[which][kind - 1];
}

}  // namespace

std::string mv_analysis_text(int kind, int which) {
  CZeltoWinDoc* document = analysis_document(kind, which);
  return document != nullptr ? document->get_text() : std::string();
}

void mv_set_analysis_text(int kind, int which, const std::string& text) {
  if (CZeltoWinDoc* document = analysis_document(kind, which)) {
    document->set_text(text);
    document->apply_default_font();
  }
}

CZeltoWinDoc* mv_application_document(int which) {
  CDorsellApp* app = get_dorsell_app();
  if (app == nullptr || which < 0 || which > 3) return nullptr;
  CZeltoWinDoc* documents[4] = {app->get_input_document(), app->get_output_document(), app->get_message_document(),
                                app->get_error_document()};
  return documents[which];
}

CZeltoWinDoc* mv_application_input_document() {
  CDorsellApp* app = get_dorsell_app();
  return app != nullptr ? app->get_input_document() : nullptr;
}

// True means that an application was there to run the text, not that the analysis succeeded.
bool mv_run_application_analysis() {
  CDorsellApp* app = get_dorsell_app();
  if (app == nullptr) return false;
  // A model that ran an analysis is renewed by the run itself, which then runs once.
  app->run_analysis();
  return true;
}
