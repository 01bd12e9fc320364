/*
 * Forwards the tests' calls to one owned application, whose pages and file commands do the work.
 * The queued answers and the asked texts are globals shared by all sessions, so they carry over
 * until a test clears them.
 */
#include "FrameSession.h"

#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvProgramPages.h"
#include "Frame/MvDisplayApp.h"
#include "Frame/MvFileCommands.h"

#include "Platform/MessageBox.h"
#include "ZKUtils/ZKObject.h"

namespace mv_display_test {

std::deque<int> answers;
std::vector<std::string> asked;

int answer_box(const char* text, const char*, unsigned) {
  asked.emplace_back(text != nullptr ? text : "");
  // With a single No queued, the first box gets No and the second falls back to Yes here.
  if (answers.empty()) return zk::platform::id_yes;
  const int a = answers.front();
  answers.pop_front();
  return a;
}

FrameSession::FrameSession() : app(std::make_unique<Mv_MorvaneDisplayApp>()) {}

FrameSession::~FrameSession() {
  // After a failed open frame_ is null and just ExitInstance runs.
  if (frame_ != nullptr) app->close_main_frame();
  app->ExitInstance();
}

bool FrameSession::open() {
  if (!app->InitInstance()) return false;
  frame_ = app->open_main_frame();
  return frame_ != nullptr;
}

bool FrameSession::open(const std::string& project) {
  if (!app->InitInstance()) return false;
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = app->open_project_file(project);
  // Cleared before the result is checked, so a failed load does not leave the flag set.
  ZKObject::data_restoring_in_progress = 0;
  if (!opened) return false;
  app->project_file = project;
  frame_ = app->open_main_frame();
  return frame_ != nullptr;
}

int FrameSession::generate_mesh() { return app->get_pages().get_services().generate_mesh(); }

std::string FrameSession::mesh_fault() { return app->get_pages().get_services().mesh_fault(); }

bool FrameSession::open_other(const std::string& project) { return app->file_commands()->OpenDocumentFile(project); }

CDorsellDoc& FrameSession::document() { return app->get_pages().get_document(); }

}  // namespace mv_display_test
