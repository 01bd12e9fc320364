// The program opened on a project for the material pages' tests, kept apart from the
// application's header (it shares names with the project document's).
#pragma once

#include <string>

class CDorsellDoc;
class CMainFrame;
class Mv_UndoManager;

namespace mv_material_test {

// Starts the program's application on the project and opens its main frame; null when
// the project cannot be opened.
CMainFrame* open_program(const std::string& project);
void close_program();
CDorsellDoc& program_document();
Mv_UndoManager& program_undo();

}  // namespace mv_material_test
