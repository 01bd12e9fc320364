/*
 * Runs a single application instance for the tests, held in a file-level pointer that opening a
 * project replaces, the main frame is opened from, and closing empties.
 */
#include "AssessedProject.h"

#include <memory>

#include "Calculate/MvProgramPages.h"
#include "Frame/MvDisplayApp.h"
#include "ZKUtils/ZKObject.h"

namespace mv_results_test {

namespace {
std::unique_ptr<Mv_MorvaneDisplayApp> program;
}

CDorsellDoc* open_assessed_project(const std::string& path) {
  program = std::make_unique<Mv_MorvaneDisplayApp>();
  if (!program->InitInstance()) return nullptr;
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = program->open_project_file(path);
  // Lowered before the result is looked at, so a project that fails to open does not leave the
  // flag raised.
  ZKObject::data_restoring_in_progress = 0;
  return opened ? &program->get_pages().get_document() : nullptr;
}

CMainFrame* open_main_frame() { return program != nullptr ? program->open_main_frame() : nullptr; }

void close_program() {
  if (program == nullptr) return;
  program->close_main_frame();
  program->ExitInstance();
  program.reset();
}

}  // namespace mv_results_test
