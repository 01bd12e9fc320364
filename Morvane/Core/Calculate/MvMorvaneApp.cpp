#include "Calculate/MvMorvaneApp.h"

#include <iostream>

#include "Calculate/MvProgramPages.h"
#include "Protocol/MvProtocolBuilder.h"

Mv_MorvaneApp::Mv_MorvaneApp() : pages(std::make_unique<Mv_ProgramPages>()) {}

// The pages go before the application's engine model and streams.
Mv_MorvaneApp::~Mv_MorvaneApp() { pages.reset(); }

BOOL Mv_MorvaneApp::InitInstance() {
  pages->initialize();
  return CDorsellApp::InitInstance();
}

Mv_CommandTarget* Mv_MorvaneApp::find_page(int tree_id) { return pages->find_page(tree_id); }

void Mv_MorvaneApp::exit_command() {
  if (pages->save_if_modified()) return;
  std::cerr << "Morvane: the project \"" << project_file << "\" could not be saved.\n";
  exit_code = 3;
}

bool Mv_MorvaneApp::open_project_file(const std::string& path) { return pages->open_project(path); }

void Mv_MorvaneApp::write_batch_protocol() {
  if (project_file.empty()) return;
  Mv_Print_Settings settings;
  settings.set_complete();
  print_protocol(pages->get_document(), protocol_view, settings, protocol_pictures);
  const std::string path = protocol_path_of(project_file);
  if (save_protocol_as_rtf(protocol_view, path)) {
    std::cout << "Morvane: the assessment protocol is \"" << path << "\".\n";
    return;
  }
  std::cerr << "Morvane: the assessment protocol \"" << path << "\" could not be written.\n";
  exit_code = 4;
}
