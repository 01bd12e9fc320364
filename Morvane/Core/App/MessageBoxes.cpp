/*
 * Shows a message, or answers for the user in batch mode, or hands the text to a running
 * derivation report.
 */
#include "App/MessageBoxes.h"

#include "App/CDorsellApp.h"
#include "Platform/MessageBox.h"

int show_message_box(const std::string& text, unsigned flags) { return show_message_box(text, flags, "Morvane"); }

int show_message_box(const std::string& text, unsigned flags, const char* caption) {
  CDorsellApp* app = get_dorsell_app();
  // Tested before the report, so batch mode answers Yes even while a derivation runs.
  if (app != nullptr && (app->batch_execute_mode != 0 || app->execute_mode != 0)) return MV_IDYES;
  if (app != nullptr)
    if (Mv_DerivationReport* report = app->running_derivation_report()) return report->report(text, flags);
  return zk::platform::message_box(text.c_str(), caption, flags);
}
