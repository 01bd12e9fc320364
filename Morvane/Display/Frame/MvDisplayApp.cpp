/*
 * Connects the application object to its main window and supplies the desktop's message box and
 * display check. open_main_frame builds the file commands and then the frame over the program's
 * pages; close_main_frame takes them down in reverse. While the frame is open and the process is
 * not a worker, engine progress, status texts and derivation messages go to it.
 */
#include "Frame/MvDisplayApp.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <cstring>

#include "App/MvUndoManager.h"
#include "Calculate/MvProgramPages.h"
#include "Frame/MvFileCommands.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvTreeView.h"
#include "Platform/MessageBox.h"
#include "ZKFEModel/ZKFEMProgressReport.h"

namespace {

// A variable set to an empty text counts as not set.
bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool mv_display_available() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string name = platform != nullptr ? platform : "";
  // The rfind calls at position 0 test for a prefix, so a platform name followed by options, such
  // as "xcb:...", is matched too.
  if (name.rfind("offscreen", 0) == 0 || name.rfind("minimal", 0) == 0 || name.rfind("vnc", 0) == 0) return true;
  if (name.rfind("xcb", 0) == 0) return named("DISPLAY");
  if (name.rfind("wayland", 0) == 0) return named("WAYLAND_DISPLAY");
  return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

int mv_desktop_message_box(const char* text, const char* caption, unsigned type) {
  using namespace zk::platform;
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(caption != nullptr && *caption != '\0' ? caption : "Morvane");
  box.setText(QString::fromLocal8Bit(text != nullptr ? text : ""));
  // The icon bits are compared as one field because their values overlap and cannot be tested bit
  // by bit.
  if ((type & 0xF0) == mb_iconerror)
    box.setIcon(QMessageBox::Critical);
  else if ((type & 0xF0) == mb_iconwarning)
    box.setIcon(QMessageBox::Warning);
  else if ((type & 0xF0) == mb_iconinformation)
    box.setIcon(QMessageBox::Information);
  else if ((type & 0xF0) == 0x20)
    box.setIcon(QMessageBox::Question);
  const unsigned buttons = type & mb_typemask;
  const bool second_default = (type & 0x100) != 0;
  switch (buttons) {
    case mb_yesno:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(second_default ? QMessageBox::No : QMessageBox::Yes);
      break;
    case mb_yesnocancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(second_default ? QMessageBox::No : QMessageBox::Yes);
      break;
    case mb_okcancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    // Any other button type gets a plain OK box, whose answer is id_ok.
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return id_yes;
    case QMessageBox::No: return id_no;
    case QMessageBox::Cancel: return id_cancel;
    default: return id_ok;
  }
}

Mv_MorvaneDisplayApp::Mv_MorvaneDisplayApp() = default;

// Closes the frame while the base class part of this object is still alive.
Mv_MorvaneDisplayApp::~Mv_MorvaneDisplayApp() { close_main_frame(); }

CMainFrame* Mv_MorvaneDisplayApp::open_main_frame() {
  // A second call returns the open frame and builds nothing.
  if (frame) return frame.get();
  Mv_ProgramPages& program = get_pages();
  program.get_undo().temp_file = get_temp_file_name("mrv");
  // Must exist before the frame, which is given a reference to it.
  files = std::make_unique<Mv_FileCommands>(program.get_document(), program.get_services(), program.get_undo());
  if (!project_file.empty()) files->add_recent_file(project_file);
  frame = std::make_unique<CMainFrame>(program, *files);
  // Set before ActivateFrame, so the window has its protocol and texture setting when it appears.
  frame->protocol = &protocol_view;
  frame->set_no_textures(no_textures);
  frame->ActivateFrame(1);
  frame->tree()->setFocus();
  return frame.get();
}

void Mv_MorvaneDisplayApp::close_main_frame() {
  if (!frame) return;
  // The frame goes first because it refers to the file commands.
  frame.reset();
  files.reset();
}

void Mv_MorvaneDisplayApp::on_engine_progress(unsigned message, void* record) {
  // A worker process leaves the window to the program.
  if (!frame || record == nullptr || worker_link != nullptr) {
    Mv_MorvaneApp::on_engine_progress(message, record);
    return;
  }
  // The message alone tells the record's type, so each cast must match its message. Other messages
  // are dropped while the frame is open.
  if (message == ZK_WM_REPORT_TASK)
    frame->on_engine_task(*static_cast<const ZKReportTaskRecord*>(record));
  else if (message == ZK_WM_REPORT_LOCATION)
    frame->on_engine_location(*static_cast<const ZKReportLocationRecord*>(record));
}

void Mv_MorvaneDisplayApp::pump_messages() {
  // Event handlers run inside this call, so callers must expect state to have changed when it
  // returns. Without a Qt application it does nothing.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Mv_MorvaneDisplayApp::select_tree_page(int tree_id) {
  if (frame) frame->tree()->activate_page(tree_id);
}

void Mv_MorvaneDisplayApp::show_status(const std::string& text) {
  // A worker process stays silent here, as it does for progress reports.
  if (frame && worker_link == nullptr) frame->show_status(text);
}

void Mv_MorvaneDisplayApp::show_derivation_messages() {
  if (frame && worker_link == nullptr) frame->show_derivation_messages();
}
