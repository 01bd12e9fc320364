/*
 * Keeps the undo history as a list of project files, newest first, with an index to the state the
 * document last matched. Saving puts a file at the head, and undo and redo move the index up or
 * down and load that file into the document. The pending flag tells whether the document has
 * changed since the indexed state, which decides if undo must save the present first. The page and
 * the time live in the file names and are parsed back from them. The document's path, title and
 * modified flag are put back around saves and loads, so the user's project keeps its identity.
 */
#include "App/MvUndoManager.h"

#include <glob.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Project/MvDorsellDoc.h"

namespace {

const auto program_start = std::chrono::steady_clock::now();

// Uses the steady clock, so a change of the system time cannot upset the one-second rule in
// save_snapshot().
long process_clock() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - program_start).count());
}

void remove_matching(const std::string& pattern) {
  glob_t found{};
  // glob() returns non-zero when nothing matches, which skips the loop; the zeroed structure can
  // be freed either way.
  if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0)
    for (std::size_t i = 0; i < found.gl_pathc; ++i) std::remove(found.gl_pathv[i]);
  ::globfree(&found);
}

// The number between the last `from` and the last `to` of the name; 0 when there is none.
long number_between(const std::string& name, char from, char to) {
  // Searches from the end, so these characters may also occur in the folder or title. In
  // "mrv1plan.tmp_3-4500.mrv" the page is 3 and the clock value 4500.
  const std::size_t start = name.rfind(from);
  const std::size_t end = name.rfind(to);
  if (start == std::string::npos || end == std::string::npos || end <= start + 1) return 0;
  return std::strtol(name.substr(start + 1, end - start - 1).c_str(), nullptr, 10);
}

}  // namespace

Mv_UndoManager::Mv_UndoManager(CDorsellDoc& document) : clock(process_clock), document(document) {}

Mv_UndoManager::~Mv_UndoManager() {
  delete_snapshot_files();
  snapshots.clear();
}

// Puts the project title before ".tmp": "mrv1.tmp" with the title "plan" becomes "mrv1plan.tmp".
// The result is kept in base_name, which the snapshot names and the clean-up patterns build on.
std::string Mv_UndoManager::get_base_name() {
  // The project's title makes the snapshots of different projects tell apart.
  CString title = document.path_name.IsEmpty() ? CString("Untitled") : get_file_title(document.path_name);
  std::string name = temp_file;
  const std::string replacement = std::string(title.GetString()) + ".tmp";
  // The search goes on behind the inserted text; that text ends in ".tmp" itself and would
  // otherwise be found again without end.
  for (std::size_t at = name.find(".tmp"); at != std::string::npos; at = name.find(".tmp", at + replacement.size()))
    name.replace(at, 4, replacement);
  base_name = name;
  return base_name;
}

std::string Mv_UndoManager::snapshot_name(int page, long clock_ms) {
  char tail[64];
  std::snprintf(tail, sizeof tail, "_%d-%ld", page, clock_ms);
  return base_name + tail;
}

int Mv_UndoManager::page_of_snapshot(const std::string& name) {
  return static_cast<int>(number_between(name, '_', '-'));
}

long Mv_UndoManager::clock_of_snapshot(const std::string& name) { return number_between(name, '-', '.'); }

// Relies on the shared prefix rather than the list, so it also removes files that are no longer
// listed. Without a temporary file there is nothing to do.
void Mv_UndoManager::delete_snapshot_files() {
  if (temp_file.empty()) return;
  if (base_name.empty()) get_base_name();
  remove_matching(base_name + "_*");
  std::remove(temp_file.c_str());
}

// pending becomes the new pending_change: 1 announces that a change follows, 0 that the snapshot
// is the present state. The list and the flag stay as they are when no snapshot is taken.
int Mv_UndoManager::save_snapshot(int pending) {
  if (temp_file.empty()) return static_cast<int>(snapshots.size());
  if (base_name.empty()) get_base_name();
  const long newest = snapshots.empty() ? 0 : clock_of_snapshot(snapshots.front());
  const long now = clock();
  // With the newest at 4500 ms, a call at 5400 is refused and one at 5500 saves. An empty list
  // counts as 0, so the first second of the program takes none either.
  if (now < newest + 1000) return static_cast<int>(snapshots.size());
  if (pending_change == 0) {
    // The redo states and the state of `current`, which is saved again now.
    const int drop = current < 0 ? static_cast<int>(snapshots.size()) : current + 1;
    for (int i = 0; i < drop; ++i) std::remove(snapshots[i].c_str());
    snapshots.erase(snapshots.begin(), snapshots.begin() + drop);
  }
  const std::string name = snapshot_name(page_id, now);
  // The save goes to a temporary name; these three are put back so that the project keeps the
  // user's file name and its unsaved state.
  const CString kept_path = document.path_name, kept_title = document.title;
  const bool kept_modified = document.modified;
  document.DoSave(name.c_str(), 0);
  document.path_name = kept_path;
  document.title = kept_title;
  document.modified = kept_modified;
  snapshots.insert(snapshots.begin(), name + ".mrv");
  current = 0;
  // The oldest stands at the end, so the 21st snapshot pushes it out, file included.
  if (static_cast<int>(snapshots.size()) > MAXIMUM_SNAPSHOTS) {
    std::remove(snapshots.back().c_str());
    snapshots.pop_back();
  }
  pending_change = pending;
  menus_changed();
  return static_cast<int>(snapshots.size());
}

bool Mv_UndoManager::can_undo() const {
  if (snapshots.empty()) return false;
  // At the oldest entry there is nothing further back, unless a change is pending: then undo()
  // first saves the present, which moves that entry to index 1.
  return !(current == static_cast<int>(snapshots.size()) - 1 && pending_change == 0);
}

bool Mv_UndoManager::can_redo() const { return current > 0; }

bool Mv_UndoManager::open_snapshot(int index) {
  const CString path = document.path_name;
  const CString title = document.title;
  const bool was_modified = document.modified;
  // A snapshot that cannot be opened (its save failed, or another instance's purge took
  // it) must not leave an empty project under the user's file name: the present state is
  // kept first and comes back.
  const std::string kept = base_name + "_kept.mrv";
  // If this copy cannot be saved, a failed open has nothing to come back to and skips the reload.
  const bool keeping = document.DoSave(kept.c_str(), 0);
  document.path_name = path;
  document.title = title;
  // The snapshot replaces the state without the save question: the state is kept.
  document.modified = false;
  const bool opened = document.OnOpenDocument(snapshots[index].c_str());
  if (!opened && keeping) document.OnOpenDocument(kept.c_str());
  std::remove(kept.c_str());
  if (!path.IsEmpty()) {
    document.path_name = path;
    document.title = title;
  } else {
    document.path_name.Empty();
    document.title = "Untitled";
  }
  if (!opened) {
    document.modified = was_modified;
    document.show_message_box(document.load_localized_string(UNDO_STATE_NOT_OPENED), MV_MB_ERROR);
    menus_changed();
    return false;
  }
  // Moved only after a successful open, so a failure leaves the history position unchanged.
  current = index;
  document.modified = true;
  // The document now equals the entry at current, so the next save replaces that entry and drops
  // the redo states before it.
  pending_change = 0;
  if (show_page) show_page(page_of_snapshot(snapshots[index]));
  menus_changed();
  return true;
}

bool Mv_UndoManager::undo() {
  if (!can_undo()) return false;
  if (pending_change == 1) save_snapshot(0);
  // The save above may have been held back by the one-second rule, leaving no older entry; the
  // index is checked again for that reason.
  if (current + 1 >= static_cast<int>(snapshots.size())) return false;
  return open_snapshot(current + 1);
}

bool Mv_UndoManager::redo() {
  if (!can_redo()) return false;
  return open_snapshot(current - 1);
}

// The project's title may have changed since the last base name was made, so files are removed
// under the old name and, after it is rebuilt, under the new one.
void Mv_UndoManager::reset() {
  if (!temp_file.empty()) {
    if (!base_name.empty()) remove_matching(base_name + "_*");
    get_base_name();
    remove_matching(base_name + "_*");
  }
  snapshots.clear();
  pending_change = 0;
  current = -1;
  menus_changed();
}
