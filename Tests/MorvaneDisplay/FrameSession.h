// The program's main frame over a new project for the pages' tests, kept apart from the
// application's header (it shares names with the project document's).
#pragma once

#include <memory>

class CDorsellDoc;
class CMainFrame;
class Mv_MorvaneDisplayApp;

namespace mv_display_test {

class FrameSession {
 public:
  FrameSession();
  ~FrameSession();
  // Starts the program's pages and opens the main frame; false when either failed.
  bool open();
  CMainFrame* frame() const { return frame_; }
  CDorsellDoc& document();

 private:
  std::unique_ptr<Mv_MorvaneDisplayApp> app;
  CMainFrame* frame_ = nullptr;
};

}  // namespace mv_display_test
