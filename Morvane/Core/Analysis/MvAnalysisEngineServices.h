// What the analysis driver of the project document takes from what runs the engine: the
// engine model's output monitors, the engine text documents, the per-analysis texts, the
// backup switch and the run itself. The application implements it; the document and the
// pages are handed it, so that this folder needs no application object.
#pragma once

#include <string>

class CZeltoWinDoc;
class ZKOutputMonitor;

class Mv_AnalysisEngineServices {
 public:
  virtual ~Mv_AnalysisEngineServices() = default;
  // Output monitor 1 or 2 of the engine model, null without one.
  virtual ZKOutputMonitor* monitor(int monitor) = 0;
  // One of the engine documents (which: 0 input, 1 output, 2 message, 3 error), null
  // without one.
  virtual CZeltoWinDoc* engine_document(int which) = 0;
  // One of the per-analysis documents (kind 1..17, which as above), null without one.
  virtual CZeltoWinDoc* analysis_document(int kind, int which) = 0;
  // Copies the engine texts into the analysis's documents.
  virtual void store_analysis_texts(int kind) = 0;
  // The "/backupinpoutfiles" switch, with the CSV file name of the command line.
  virtual bool backup_inp_out_files(std::string& csv_file) = 0;
  // The CSV file that the engine wrote for the analysis just run.
  virtual std::string analysis_csv_file() = 0;
  // Runs the input document's text in the engine (a used model is renewed first); false
  // when there is no engine to run it.
  virtual bool run_analysis() = 0;
};

// Copies the engine texts into the analysis's documents and, with "/backupinpoutfiles",
// saves them beside the project: "<folder>/<title>_%02d.inp" and the like, folder being the
// project path without its extension; nothing is saved for an empty title.
void mv_keep_analysis_texts(Mv_AnalysisEngineServices& engine, int kind, const std::string& project_path,
                            const std::string& title);
// The text of one of the per-analysis documents; empty without one.
std::string mv_analysis_text(Mv_AnalysisEngineServices& engine, int kind, int which);
void mv_set_analysis_text(Mv_AnalysisEngineServices& engine, int kind, int which, const std::string& text);
