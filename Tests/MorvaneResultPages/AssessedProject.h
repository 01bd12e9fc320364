// The program opens the assessed project as its start-up opens a project argument; kept
// apart from the pages' tests, since the application's header and the project records
// share a name.
#pragma once

#include <string>

class CDorsellDoc;
class CMainFrame;

namespace mv_results_test {

// The program's project document, null when the program or the project did not open.
CDorsellDoc* open_assessed_project(const std::string& path);
// The program's main frame over the opened project, shown.
CMainFrame* open_main_frame();
void close_program();

}  // namespace mv_results_test
