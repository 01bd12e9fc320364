#include "Calculate/MvMorvaneApp.h"

#include <iostream>

#include "Calculate/MvProgramPages.h"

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
