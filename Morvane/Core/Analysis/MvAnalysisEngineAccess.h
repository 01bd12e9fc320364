// What the analysis driver of the project document takes from the application: the
// engine model's output monitors and the engine texts of a finished analysis. Kept apart
// from the application's header, whose analysis-count constant shares its name with the
// analysis-kind table of the project records.
#pragma once

#include <string>

class ZKOutputMonitor;

// Output monitor 1 or 2 of the application's engine model, null without one.
ZKOutputMonitor* mv_application_monitor(int monitor);
// Copies the engine texts into the analysis's documents and, with "/backupinpoutfiles",
// saves them beside the project: "<folder>/<title>_%02d.inp" and the like, folder being the
// project path without its extension; nothing is saved for an empty title.
void mv_keep_analysis_texts(int kind, const std::string& project_path, const std::string& title);
// The "/backupinpoutfiles" switch of the application, with the CSV file name of its command
// line; false without an application.
bool mv_application_backup(std::string& csv_file);
// The text of one of the per-analysis documents (which: 0 input, 1 output, 2 message,
// 3 error; kind 1..17); empty without an application.
std::string mv_analysis_text(int kind, int which);
void mv_set_analysis_text(int kind, int which, const std::string& text);
// The application's engine input document, null without an application.
class CZeltoWinDoc;
CZeltoWinDoc* mv_application_input_document();
// One of the application's engine documents (which: 0 input, 1 output, 2 message,
// 3 error), null without an application.
CZeltoWinDoc* mv_application_document(int which);
// Runs the input document's text in the application's engine (a used model is renewed
// first); false without an application.
bool mv_run_application_analysis();
