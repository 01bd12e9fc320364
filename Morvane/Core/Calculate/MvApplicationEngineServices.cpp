/*
 * Looks up the application object anew on each call and hands out pointers into it, so no engine
 * model or document is cached here and a later call sees a model that has been replaced. Requests
 * outside the known ranges get null, just as requests without an application do.
 */
#include "Calculate/MvApplicationEngineServices.h"

#include "App/CDorsellApp.h"
#include "App/CZeltoWinDoc.h"

namespace {

class Mv_ApplicationEngineServices final : public Mv_AnalysisEngineServices {
 public:
  ZKOutputMonitor* monitor(int monitor) override {
    CDorsellApp* app = get_dorsell_app();
    ZKFEModel* model = app != nullptr ? app->get_engine_model() : nullptr;
    if (model == nullptr) return nullptr;
    if (monitor == 1) return &model->monitor_1;
    if (monitor == 2) return &model->monitor_2;
    return nullptr;
  }

  CZeltoWinDoc* engine_document(int which) override {
    CDorsellApp* app = get_dorsell_app();
    if (app == nullptr || which < 0 || which > 3) return nullptr;
    CZeltoWinDoc* documents[4] = {app->get_input_document(), app->get_output_document(), app->get_message_document(),
                                  app->get_error_document()};
    return documents[which];
  }

  CZeltoWinDoc* analysis_document(int kind, int which) override {
    CDorsellApp* app = get_dorsell_app();
    if (app == nullptr || kind < 1 || kind > MV_ANALYSIS_KINDS || which < 0 || which > 3) return nullptr;
    // Kinds count from 1 and the array from 0: kind 3 with which 1 reads entry [1][2]. The range
    // check above must stay ahead of this.
    return &app->get_engine_documents().analysis_text_documents[which][kind - 1];
  }

  void store_analysis_texts(int kind) override {
    if (CDorsellApp* app = get_dorsell_app()) app->store_analysis_texts(kind);
  }

  bool backup_inp_out_files(std::string& csv_file) override {
    CDorsellApp* app = get_dorsell_app();
    if (app == nullptr) return false;
    // The name is handed out even when the backup is switched off; without an application the
    // caller's string stays untouched.
    csv_file = app->command_line.csv_file;
    return app->backup_inp_out_files != 0;
  }

  std::string analysis_csv_file() override {
    CDorsellApp* app = get_dorsell_app();
    if (app == nullptr) return std::string();
    return app->worker_csv_file.empty() ? app->temp_base_name + ".csv" : app->worker_csv_file;
  }

  bool run_analysis() override {
    CDorsellApp* app = get_dorsell_app();
    if (app == nullptr) return false;
    // A model that ran an analysis is renewed by the run itself, which then runs once.
    app->run_analysis();
    // True says only that an application took the call, not how the run ended.
    return true;
  }
};

}  // namespace

Mv_AnalysisEngineServices& mv_application_engine_services() {
  // Built on the first call and alive until the program ends, so its address may be stored.
  static Mv_ApplicationEngineServices services;
  return services;
}
