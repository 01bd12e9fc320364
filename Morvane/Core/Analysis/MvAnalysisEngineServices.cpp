/*
 * Keeps, reads and replaces the texts of an analysis through the engine services interface, so it
 * needs no application object. Keeping them first has the engine copy its texts into the
 * per-analysis documents, then saves the four engine documents and the CSV file if the backup
 * switch is on and the project has a path.
 */
#include "Analysis/MvAnalysisEngineServices.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "App/CZeltoWinDoc.h"
#include "Project/AtomicFile.h"

void mv_keep_analysis_texts(Mv_AnalysisEngineServices& engine, int kind, const std::string& project_path,
                            const std::string& title) {
  engine.store_analysis_texts(kind);
  std::string csv_file;
  if (!engine.backup_inp_out_files(csv_file) || project_path.empty()) return;
  std::string folder = project_path;
  const std::size_t dot = folder.rfind('.');
  const std::size_t slash = folder.rfind('/');
  // "/work/house.mrv" becomes "/work/house"; a dot in a folder name, before the last slash, is
  // left alone.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) folder.erase(dot);
  // A folder that cannot be made, or a text that cannot be saved, does not stop the collection.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (title.empty()) return;
  const std::string base = folder + "/" + title;
  char suffix[32];
  // The order must match the document numbers of the services interface, as the same index picks
  // both.
  const char* extensions[4] = {"inp", "out", "msg", "err"};
  for (int which = 0; which < 4; ++which) {
    CZeltoWinDoc* document = engine.engine_document(which);
    // A document the engine lacks is skipped and the others are still saved.
    if (document == nullptr) continue;
    std::snprintf(suffix, sizeof suffix, "_%02d.%s", kind, extensions[which]);
    if (document->OnSaveDocument(base + suffix)) document->SetPathName(base + suffix);
  }
  std::snprintf(suffix, sizeof suffix, "_%02d.csv", kind);
  mv_copy_file_atomically(engine.analysis_csv_file(), base + suffix);
}

std::string mv_analysis_text(Mv_AnalysisEngineServices& engine, int kind, int which) {
  CZeltoWinDoc* document = engine.analysis_document(kind, which);
  return document != nullptr ? document->get_text() : std::string();
}

void mv_set_analysis_text(Mv_AnalysisEngineServices& engine, int kind, int which, const std::string& text) {
  if (CZeltoWinDoc* document = engine.analysis_document(kind, which)) {
    document->set_text(text);
    document->apply_default_font();
  }
}
