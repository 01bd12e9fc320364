// The main program's application with its pages: the application object of the program,
// which owns the project document and the pages that the batch modes drive (Mesh and
// Calculate), opens the project argument into the document and saves it on exit.
#pragma once

#include <memory>
#include <string>

#include "App/CDorsellApp.h"
#include "Protocol/MvProtocolView.h"

class Mv_ProgramPages;
class Mv_Protocol_Pictures;

class Mv_MorvaneApp : public CDorsellApp {
 public:
  Mv_MorvaneApp();
  ~Mv_MorvaneApp() override;

  // Makes the project document before the start-up opens the project argument.
  BOOL InitInstance() override;
  Mv_CommandTarget* find_page(int tree_id) override;
  // Saves a modified project without asking; a failed save makes the exit status 3.
  void exit_command() override;
  bool open_project_file(const std::string& path) override;
  // Names the analyses that failed; exit status 4 when one failed, 5 when none ran (the
  // project file is then kept as it was).
  void check_batch_analyses() override;
  // The whole protocol into the protocol view and from there into "<project>.rtf";
  // a file that cannot be written makes the exit status 4.
  void write_batch_protocol() override;
  // The mesh generator's report while the mesh command runs.
  Mv_DerivationReport* running_derivation_report() override;

  Mv_ProgramPages& get_pages() { return *pages; }
  // A line on the main window's status bar; nothing without a window.
  virtual void show_status(const std::string& text) { (void)text; }
  // The derivation's messages in front: the Calculate page with its Message tab; nothing
  // without a window.
  virtual void show_derivation_messages() {}

  // The protocol's text, as the protocol view of the main frame holds it.
  Mv_Protocol_RichEditView protocol_view;
  // The display's pictures of the protocol (not owned); none without a display.
  Mv_Protocol_Pictures* protocol_pictures = nullptr;

 private:
  std::unique_ptr<Mv_ProgramPages> pages;
  std::unique_ptr<Mv_DerivationReport> derivation_report;
};
