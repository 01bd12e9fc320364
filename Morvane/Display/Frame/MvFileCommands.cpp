/*
 * Runs the project commands of the menus as a row of guards followed by a call of the document. A
 * command first asks refused(), then save_question() where the project would be replaced, and only
 * then opens or resets the document. Paths come from the replaceable dialog hooks, pass the
 * extension rule and go to the document; a successful open or Save As also moves to the front of
 * the recent list and sets the folder of the next dialog. The frame learns of the result through
 * project_replaced and project_renamed.
 */
#include "Frame/MvFileCommands.h"

#include <QApplication>
#include <QFileDialog>

#include <cctype>
#include <filesystem>

#include "App/MvUndoManager.h"
#include "App/RegistryKey.h"
#include "Calculate/MvApplicationServices.h"
#include "Dialogs/MvLocalizationDialog.h"
#include "Project/MvDorsellDoc.h"
#include "ZKUtils/ZKObject.h"

namespace {

constexpr const char* kRecentKey = "Software\\HalvryVovovavoda\\Morvane\\DesktopLayout\\Recent File List";
constexpr const char* kLastFolder = "MorvaneLastFolder";
// Button sets and the Cancel answer of the message routine.
constexpr unsigned kOk = 0x0, kYesNoCancelQuestion = 0x23;
constexpr int kCancel = 2;

// A cancelled dialog and an empty selection both come back as an empty string, which the callers
// take as the sign to stop.
std::string dialog_file(bool save, const std::string& title, const std::string& start) {
  QFileDialog dialog(nullptr, QString::fromStdString(title), QString::fromStdString(start),
                     QString(mv_project_filter));
  // With Qt's own dialog the window is a Qt widget, reachable under the object name set below.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setObjectName(save ? "mv_save_dialog" : "mv_open_dialog");
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

// Only the part behind the last separator is searched, so a dot in a folder name does not count:
// "C:\v1.2\house" becomes "C:\v1.2\house.mrv", while "house.txt" stays as it is.
std::string mv_with_project_extension(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/:");
  const std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  return last.find('.') == std::string::npos ? name + ".mrv" : name;
}

Mv_FileCommands::Mv_FileCommands(CDorsellDoc& document, Mv_ApplicationServices& services, Mv_UndoManager& undo)
    : document(document), services(services), undo(undo) {
  open_file_name = [](const std::string& title, const std::string& folder) { return dialog_file(false, title, folder); };
  save_file_name = [](const std::string& title, const std::string& proposed) {
    return dialog_file(true, title, proposed);
  };
  // The plain name would mean the constructor's parameter, which the lambda does not capture.
  choose_code_annex = [this] { return mv_choose_code_annex(this->document, QApplication::activeWindow()); };
}

// A true answer has already told the user why, so the callers return without a message of their
// own.
bool Mv_FileCommands::refused() {
  if (!services.is_analysis_running()) return false;
  services.show_message_box(services.load_string(30692), kOk);
  return true;
}

// An unmodified project passes without a question. The answer No clears the modified flag, so the
// changes count as given up from here on.
bool Mv_FileCommands::save_question() {
  if (!document.modified) return true;
  const int answer = services.show_message_box(services.load_string(30695),
                                               kYesNoCancelQuestion);
  if (answer == kCancel) return false;
  if (answer == MV_IDYES)
    save_project();
  else
    document.modified = false;
  return true;
}

bool Mv_FileCommands::OnFileNew() {
  if (refused() || !save_question()) return false;
  // Asked before the document is reset, so that a refusal leaves the old project loaded; an empty
  // hook counts as consent.
  if (choose_code_annex && !choose_code_annex()) return false;
  document.OnNewDocument();
  // The user's own building: the texts of the project before (often the bundled
  // example's) describe something else.
  document.general_info.description.Empty();
  document.general_info.customer.Empty();
  document.general_info.designer.Empty();
  document.general_info.company.Empty();
  // Reset before the frame is told, because the frame then reads can_undo() and can_redo() for its
  // menu items.
  undo.reset();
  replaced();
  return true;
}

void Mv_FileCommands::OnFileOpen() { open_project_dialog(std::string()); }

void Mv_FileCommands::open_examples() {
  open_project_dialog(std::string(document.installation_folder.GetString()) + "/Examples");
}

void Mv_FileCommands::open_project_dialog(const std::string& folder) {
  if (refused() || !save_question()) return;
  const std::string name =
      open_file_name(services.load_string(30406), folder.empty() ? last_folder() : folder);
  if (name.empty()) return;
  open_path(mv_with_project_extension(name), true);
}

bool Mv_FileCommands::open_path(const std::string& path, bool restoring) {
  // The flag is shared by all objects, so it is raised for the document's open alone and lowered
  // right after it.
  if (restoring) ZKObject::data_restoring_in_progress = 1;
  // The question was asked already: the open replaces the project.
  document.modified = false;
  services.clear_messages();
  const bool opened = document.OnOpenDocument(path.c_str());
  if (restoring) ZKObject::data_restoring_in_progress = 0;
  undo.reset();
  if (opened) {
    add_recent_file(path);
    remember_folder(path);
  }
  replaced();
  return opened;
}

// A refusal or Cancel returns before the path is tried and keeps its recent entry; a failed open
// removes it.
bool Mv_FileCommands::OpenDocumentFile(const std::string& path) {
  if (refused() || !save_question()) return false;
  const bool opened = open_path(path, false);
  if (!opened) remove_recent_file(path);
  return opened;
}

bool Mv_FileCommands::save_project() {
  if (refused()) return false;
  if (document.path_name.IsEmpty()) return save_project_as();
  const bool saved = document.DoSave(document.path_name, 1);
  renamed();
  return saved;
}

bool Mv_FileCommands::save_project_as() {
  if (refused()) return false;
  // A project without a path starts the dialog in the last folder, a named one proposes its own
  // path.
  std::string proposed = document.path_name.IsEmpty() ? last_folder() : document.path_name.GetString();
  const std::string name = save_file_name(services.load_string(30405), proposed);
  if (name.empty()) return false;
  const std::string path = mv_with_project_extension(name);
  if (document.DoSave(path.c_str(), 1)) {
    add_recent_file(document.path_name.GetString());
    remember_folder(path);
  }
  renamed();
  return true;
}

bool Mv_FileCommands::OnAppExit() {
  if (refused()) return false;
  // In batch mode a modified project is saved without the question.
  if (document.modified && services.batch_execute_mode()) {
    save_project();
    return true;
  }
  return save_question();
}

// The opened snapshot tells the display through the document; the undo manager then
// shows the snapshot's page.
void Mv_FileCommands::OnEditUndo() {
  if (!refused()) undo.undo();
}

void Mv_FileCommands::OnEditRedo() {
  if (!refused()) undo.redo();
}

// Missing and empty slots are passed over, so gaps close: with only File1 and File3 filled, the
// list has two entries.
std::vector<std::string> Mv_FileCommands::recent_files() const {
  std::vector<std::string> files;
  Mv_RegistryKey key;
  if (key.open_path(kRecentKey, MV_KEY_READ, MV_HKEY_CURRENT_USER, 0) != MV_ERROR_SUCCESS) return files;
  for (int i = 1; i <= MV_RECENT_FILES; ++i) {
    std::string path;
    if (key.read_string(("File" + std::to_string(i)).c_str(), path) == MV_ERROR_SUCCESS && !path.empty())
      files.push_back(path);
  }
  return files;
}

namespace {

// Unused slots are blanked too, or old entries would outlive a shorter list: with three files,
// File4 to File8 are written empty.
void write_recent_files(const std::vector<std::string>& files) {
  Mv_RegistryKey key;
  if (key.open_path(kRecentKey, MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1) != MV_ERROR_SUCCESS) return;
  for (int i = 1; i <= MV_RECENT_FILES; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    key.write_string(("File" + std::to_string(i)).c_str(), at < files.size() ? files[at].c_str() : "");
  }
}

// Gives a file one spelling, so that the list can find duplicates by comparing text; "/a/../b.mrv"
// becomes "/b.mrv". On an error the path stays as given.
std::string absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

}  // namespace

void Mv_FileCommands::add_recent_file(const std::string& path) {
  const std::string full = absolute(path);
  std::vector<std::string> files = recent_files();
  // Removed first, then put in front: adding C to A, B, C gives C, A, B without a duplicate.
  std::erase(files, full);
  files.insert(files.begin(), full);
  if (files.size() > MV_RECENT_FILES) files.resize(MV_RECENT_FILES);
  write_recent_files(files);
}

void Mv_FileCommands::remove_recent_file(const std::string& path) {
  std::vector<std::string> files = recent_files();
  std::erase(files, absolute(path));
  write_recent_files(files);
}

// The number in a pair is the index in the unfiltered list: "a.mrv", "b.txt", "c.mrv" give "&1
// a.mrv" with 0 and "&2 c.mrv" with 2.
std::vector<std::pair<std::string, int>> Mv_FileCommands::recent_file_menu(const std::vector<std::string>& files) {
  std::vector<std::pair<std::string, int>> entries;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = files[i];
    std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail != ".mrv" || name.find(".tmp_") != std::string::npos) continue;
    std::string shown;
    // Qt takes a single "&" as the mark of a menu key, so one in a path is doubled.
    for (char c : name) shown += c == '&' ? std::string("&&") : std::string(1, c);
    const int number = static_cast<int>(entries.size()) + 1;
    std::string prefix;
    if (number < 10)
      prefix = "&" + std::to_string(number) + " ";
    else if (number == 10)
      prefix = "1&0 ";
    else
      prefix = std::to_string(number) + " ";
    entries.emplace_back(prefix + shown, static_cast<int>(i));
  }
  return entries;
}

void Mv_FileCommands::remember_folder(const std::string& path) {
  document.write_setting(kLastFolder, CString(std::filesystem::path(absolute(path)).parent_path().c_str()));
}

// Without a stored setting the result is empty, and the dialog gets no start folder.
std::string Mv_FileCommands::last_folder() {
  CString folder;
  if (document.read_setting(kLastFolder, folder) != MV_ERROR_SUCCESS) return std::string();
  return folder.GetString();
}
