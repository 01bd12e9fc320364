// The program's main frame over a new project for the pages' tests, kept apart from the
// application's header (it shares names with the project document's), and the queued
// answers of the program's message boxes.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

class CDorsellDoc;
class CMainFrame;
class Mv_MorvaneDisplayApp;

namespace mv_display_test {

// The answers of the program's message boxes, in turn (Yes when none is queued), and the
// texts that were asked; the box routine that gives them.
extern std::deque<int> answers;
extern std::vector<std::string> asked;
int answer_box(const char* text, const char* caption, unsigned type);

class FrameSession {
 public:
  FrameSession();
  ~FrameSession();
  // Starts the program's pages and opens the main frame; false when either failed.
  bool open();
  // The same with the project file opened first.
  bool open(const std::string& project);
  // The mesh of the project, made by the program's services; their result.
  int generate_mesh();
  // Why it derived none, as the status bar says it.
  std::string mesh_fault();
  // File > Open of a project, as the recent-files menu opens it; its result.
  bool open_other(const std::string& project);
  CMainFrame* frame() const { return frame_; }
  CDorsellDoc& document();

 private:
  std::unique_ptr<Mv_MorvaneDisplayApp> app;
  CMainFrame* frame_ = nullptr;
};

}  // namespace mv_display_test
