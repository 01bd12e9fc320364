// Undo and redo over whole project files: before an input change the project is saved as
// a numbered snapshot in the temporary folder, and undoing opens an older snapshot back
// into the one project document. Snapshots taken within one second of the last one share
// it; at most 20 are kept, the newest at the head.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CDorsellDoc;

class Mv_UndoManager {
 public:
  static constexpr int MAXIMUM_SNAPSHOTS = 20;
  // "The earlier state could not be opened ...": the box of a failed undo or redo.
  static constexpr int UNDO_STATE_NOT_OPENED = 33160;

  explicit Mv_UndoManager(CDorsellDoc& document);
  // Deletes the snapshot files and the temporary file.
  ~Mv_UndoManager();
  Mv_UndoManager(const Mv_UndoManager&) = delete;
  Mv_UndoManager& operator=(const Mv_UndoManager&) = delete;

  // Saves the present project as the newest snapshot (unless the last one is less than
  // a second old); returns the number of snapshots.
  int save_snapshot(int pending);
  // true when the document was replaced by an older / newer snapshot; a snapshot that
  // cannot be opened leaves the document as it was, says so and gives false.
  bool undo();
  bool redo();
  // Drops the history (New, Open, the document's end).
  void reset();
  bool can_undo() const;
  bool can_redo() const;

  std::string get_base_name();
  std::string snapshot_name(int page, long clock_ms);
  // The page id a snapshot name carries: the number between the last "_" and the last "-".
  static int page_of_snapshot(const std::string& name);
  // The clock value of a name: the number between the last "-" and the last ".".
  static long clock_of_snapshot(const std::string& name);
  void delete_snapshot_files();

  int pending_change = 0;
  int page_id = 0;
  std::string base_name;
  // A unique temporary file ("mrv" ... ".tmp") whose name the snapshot names derive
  // from; without one no snapshot is taken.
  std::string temp_file;
  int current = -1;  // index into snapshots, -1 when the list is empty
  std::vector<std::string> snapshots;  // newest first
  // Milliseconds since the program started.
  std::function<long()> clock;
  // The display's part: show a page after undo and redo, refresh the Undo/Redo items.
  std::function<void(int page)> show_page;
  std::function<void()> update_menus;

 private:
  bool open_snapshot(int index);
  void menus_changed() {
    if (update_menus) update_menus();
  }

  CDorsellDoc& document;
};
