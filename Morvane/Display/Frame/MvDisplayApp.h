// The main program's application with a display: it opens the main frame over the
// program's pages, runs the file commands through the frame's menus and hands the
// engine's progress reports to the frame, which keeps the window responsive while the
// engine is parked in them and holds the engine there while the run is paused.
#pragma once

#include <memory>
#include <string>

#include "Calculate/MvMorvaneApp.h"

class CMainFrame;
class Mv_FileCommands;

class Mv_MorvaneDisplayApp : public Mv_MorvaneApp {
 public:
  Mv_MorvaneDisplayApp();
  ~Mv_MorvaneDisplayApp() override;

  // Opens the main frame (after InitInstance) and shows it.
  CMainFrame* open_main_frame();
  void close_main_frame();
  CMainFrame* main_frame() const { return frame.get(); }
  Mv_FileCommands* file_commands() const { return files.get(); }

  void on_engine_progress(unsigned message, void* record) override;
  void pump_messages() override;
  bool has_display() const override { return true; }
  void select_tree_page(int tree_id) override;
  void show_status(const std::string& text) override;
  void show_derivation_messages() override;

 private:
  std::unique_ptr<Mv_FileCommands> files;
  std::unique_ptr<CMainFrame> frame;
};

// The message routine of the desktop program: a message box over the active window
// (the program installs it before its start-up, whose warnings it shows too).
int mv_desktop_message_box(const char* text, const char* caption, unsigned type);

// true when the program can show windows: Qt's platform (QT_QPA_PLATFORM) needs no
// display, or the display it needs is named (DISPLAY, WAYLAND_DISPLAY).
bool mv_display_available();
