#include "Calculate/MvMorvaneApp.h"

#include <iostream>
#include <sstream>

#include "Calculate/MvProgramPages.h"
#include "Protocol/MvProtocolBuilder.h"

namespace {

// The mesh generator's message routine as the application's derivation report.
class Mv_GeneratorReport : public Mv_DerivationReport {
 public:
  explicit Mv_GeneratorReport(Mv_ProgramPages& pages_) : pages(pages_) {}
  int report(const std::string& text, unsigned style) override { return pages.report_derivation_message(text, style); }

 private:
  Mv_ProgramPages& pages;
};

}  // namespace

Mv_MorvaneApp::Mv_MorvaneApp()
    : pages(std::make_unique<Mv_ProgramPages>()), derivation_report(std::make_unique<Mv_GeneratorReport>(*pages)) {}

// The pages go before the application's engine model and streams.
Mv_MorvaneApp::~Mv_MorvaneApp() { pages.reset(); }

BOOL Mv_MorvaneApp::InitInstance() {
  pages->initialize();
  return CDorsellApp::InitInstance();
}

Mv_CommandTarget* Mv_MorvaneApp::find_page(int tree_id) { return pages->find_page(tree_id); }

Mv_DerivationReport* Mv_MorvaneApp::running_derivation_report() {
  return pages != nullptr && pages->mesh_generation_running() ? derivation_report.get() : nullptr;
}

void Mv_MorvaneApp::exit_command() {
  if (pages->save_if_modified()) return;
  std::cerr << "Morvane: the project \"" << project_file << "\" could not be saved (" << pages->file_error()
            << "); the file keeps what it held before.\n";
  exit_code = 3;
}

bool Mv_MorvaneApp::open_project_file(const std::string& path) {
  const bool opened = pages->open_project(path);
  if (!opened) project_error = pages->file_error();
  // Values the program took in place of ones the file lacks are said on the console too.
  for (const std::string& line : pages->mended_values()) std::cout << "Morvane: " << line;
  return opened;
}

void Mv_MorvaneApp::check_batch_analyses() {
  const Mv_BatchOutcome outcome = pages->batch_outcome();
  for (const std::string& failure : outcome.failures) std::cerr << "Morvane: " << failure << ".\n";
  if (outcome.computed > 0) {
    for (const std::string& verdict : outcome.verdicts) std::cout << "Morvane: " << verdict << "\n";
    std::cout << "Morvane: " << outcome.building << "\n";
  }
  if (outcome.computed == 0) {
    // What stopped the mesh derivation, as the Message tab shows it.
    std::istringstream errors(outcome.mesh_errors);
    for (std::string line; std::getline(errors, line);)
      if (!line.empty()) std::cerr << "Morvane: " << line << "\n";
    if (outcome.listed == 0)
      std::cerr << "Morvane: no analysis ran: the project lists none (no mesh could be derived, or every analysis "
                   "is switched off)";
    else
      std::cerr << "Morvane: every analysis failed";
    std::cerr << "; the project file is not saved.\n";
    pages->keep_project_file();
    exit_code = 5;
  } else if (!outcome.failures.empty()) {
    std::cerr << "Morvane: " << outcome.failures.size() << " of " << outcome.listed << " analyses failed.\n";
    exit_code = 4;
  }
}

void Mv_MorvaneApp::write_batch_protocol() {
  if (project_file.empty()) return;
  Mv_Print_Settings settings;
  settings.set_complete();
  // Every chapter, at the ULS target step: the tables of every step of every analysis
  // would add megabytes per analysis.
  settings.flags[MV_PRINT_ALL_STEPS] = 0;
  print_protocol(pages->get_document(), protocol_view, settings, protocol_pictures);
  const std::string path = protocol_path_of(project_file);
  if (save_protocol_as_rtf(protocol_view, path)) {
    std::cout << "Morvane: the assessment protocol is \"" << path << "\".\n";
    return;
  }
  std::cerr << "Morvane: the assessment protocol \"" << path << "\" could not be written.\n";
  exit_code = 4;
}
