/*
 * Holds one application in a file-level pointer that open_program fills and close_program empties;
 * the accessors dereference it, so they are valid only in between.
 */
#include "MaterialPagesProgram.h"

#include <memory>

#include "Calculate/MvProgramPages.h"
#include "Frame/MvDisplayApp.h"
#include "ZKUtils/ZKObject.h"

namespace mv_material_test {

namespace {
std::unique_ptr<Mv_MorvaneDisplayApp> program;
}

CMainFrame* open_program(const std::string& project) {
  program = std::make_unique<Mv_MorvaneDisplayApp>();
  // A null return from here on leaves program set, so close_program still has to shut it down.
  if (!program->InitInstance()) return nullptr;
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = program->open_project_file(project);
  ZKObject::data_restoring_in_progress = 0;
  if (!opened) return nullptr;
  program->project_file = project;
  return program->open_main_frame();
}

void close_program() {
  // Makes a second close do nothing.
  if (program == nullptr) return;
  program->close_main_frame();
  program->ExitInstance();
  program.reset();
}

CDorsellDoc& program_document() { return program->get_pages().get_document(); }
Mv_UndoManager& program_undo() { return program->get_pages().get_undo(); }

}  // namespace mv_material_test
