// The application object for the tests of the analysis runs, kept in a file of its own:
// the application's header and the project records cannot meet in one file.
#include "App/CDorsellApp.h"

namespace mv_test {

void* start_test_app() {
  auto* app = new CDorsellApp;
  if (!app->start_engine(app->command_line)) {
    delete app;
    return nullptr;
  }
  return app;
}

void stop_test_app(void* app) {
  auto* a = static_cast<CDorsellApp*>(app);
  a->ExitInstance();
  delete a;
}

}  // namespace mv_test

namespace mv_test {

void set_test_app_backup(void* app, int on, const char* temp_base_name) {
  auto* a = static_cast<CDorsellApp*>(app);
  a->backup_inp_out_files = on;
  a->temp_base_name = temp_base_name;
}

}  // namespace mv_test
