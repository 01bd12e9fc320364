// The project's file commands as the menus run them: New, Open, the examples, Save,
// Save As, the recent files, Exit with the unsaved-changes question, Undo and Redo.
// Every command refuses to act while an analysis runs. The file dialogs are Qt's own;
// the recent-file list is kept in the settings store.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CDorsellDoc;
class Mv_ApplicationServices;
class Mv_UndoManager;

// The project filter of every file dialog.
inline constexpr const char* mv_project_filter = "Morvane files (*.mrv);;All files (*.*)";
inline constexpr int MV_RECENT_FILES = 8;

class Mv_FileCommands {
 public:
  Mv_FileCommands(CDorsellDoc& document, Mv_ApplicationServices& services, Mv_UndoManager& undo);

  // true when the project was made new (not refused or cancelled).
  bool OnFileNew();
  void OnFileOpen();
  void open_examples();
  // The open dialog (with its initial folder, empty for the last one) and the open.
  void open_project_dialog(const std::string& folder);
  bool save_project();
  bool save_project_as();
  // Opens a recent or dropped file; false when it could not be opened (a recent entry
  // is then dropped from the list).
  bool OpenDocumentFile(const std::string& path);
  // true when the program may close: the unsaved-changes question was answered.
  bool OnAppExit();
  void OnEditUndo();
  void OnEditRedo();

  // The recent files, newest first, as the settings keep them.
  std::vector<std::string> recent_files() const;
  void add_recent_file(const std::string& path);
  void remove_recent_file(const std::string& path);
  // The menu's entries: (label, position in the list); snapshot files and files of
  // another extension are left out, the shown ones numbered without gaps.
  static std::vector<std::pair<std::string, int>> recent_file_menu(const std::vector<std::string>& files);

  // The file dialogs; empty when cancelled. Replaceable by the frame's owner.
  std::function<std::string(const std::string& title, const std::string& folder)> open_file_name;
  std::function<std::string(const std::string& title, const std::string& proposed)> save_file_name;
  // File New's code annex: false when no new project is to be made. Replaceable.
  std::function<bool()> choose_code_annex;
  // Tells the frame that the project was replaced (tree and pages again) or only saved
  // under its name (title and recent files).
  std::function<void()> project_replaced;
  std::function<void()> project_renamed;

 private:
  // String 30692 while an analysis runs; true when the command must stop.
  bool refused();
  // The unsaved-changes question; false when cancelled.
  bool save_question();
  bool open_path(const std::string& path, bool restoring);
  void remember_folder(const std::string& path);
  std::string last_folder();
  void replaced() {
    if (project_replaced) project_replaced();
  }
  void renamed() {
    if (project_renamed) project_renamed();
  }

  CDorsellDoc& document;
  Mv_ApplicationServices& services;
  Mv_UndoManager& undo;
};

// ".mrv" is appended when the last path component has no ".".
std::string mv_with_project_extension(const std::string& name);
