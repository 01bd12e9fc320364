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
