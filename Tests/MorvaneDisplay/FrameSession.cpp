#include "FrameSession.h"

#include "Calculate/MvProgramPages.h"
#include "MvDisplayApp.h"

namespace mv_display_test {

FrameSession::FrameSession() : app(std::make_unique<Mv_MorvaneDisplayApp>()) {}

FrameSession::~FrameSession() {
  if (frame_ != nullptr) app->close_main_frame();
  app->ExitInstance();
}

bool FrameSession::open() {
  if (!app->InitInstance()) return false;
  frame_ = app->open_main_frame();
  return frame_ != nullptr;
}

CDorsellDoc& FrameSession::document() { return app->get_pages().get_document(); }

}  // namespace mv_display_test
