#include "Analysis/MvAnalysisEngineAccess.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "App/CDorsellApp.h"
#include "Engine/CZeltoWinDoc.h"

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
  app->store_analysis_texts(kind);
  if (app->backup_inp_out_files == 0 || project_path.empty()) return;
  std::string folder = project_path;
  const std::size_t dot = folder.rfind('.');
  const std::size_t slash = folder.rfind('/');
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
    if (t.document->OnSaveDocument(base + suffix)) t.document->SetPathName(base + suffix);
  }
  std::snprintf(suffix, sizeof suffix, "_%02d.csv", kind);
  std::filesystem::copy_file(app->temp_base_name + ".csv", base + suffix,
                             std::filesystem::copy_options::overwrite_existing, error);
}
