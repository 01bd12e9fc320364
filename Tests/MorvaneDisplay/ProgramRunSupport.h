// What the widgets' test of a real run reads from the program's project document, kept
// apart from the application's header (the two share names).
#pragma once

#include <string>
#include <vector>

class CDorsellDoc;
class CMainFrame;
class QWidget;

namespace mv_display_test {

struct RunState {
  int mesh_result = 0;
  int listed = 0;    // analyses in the list
  int computed = 0;  // of them, those whose results hold steps
  int stop_reason = -1;
};

RunState run_state(CDorsellDoc& doc);

// What the frame's tests read of the document.
struct DocumentState {
  std::string title;
  std::string path;
  bool modified = false;
  int walls = 0;
  int analyses = 0;
  // The project's texts.
  std::string description, designer;
};
DocumentState document_state(CDorsellDoc& doc);
// An edit of the project, as the pages mark one.
void mark_changed(CDorsellDoc& doc);
// The thickness of a wall of a storey (its row among the storey's walls).
double wall_thickness(CDorsellDoc& doc, int storey, int row);
// The position in the project's wall list of that wall, -1 when there is none.
int wall_position(CDorsellDoc& doc, int storey, int row);

// The verification page's title (the analysis shown).
std::string results_title(QWidget* results_page);

}  // namespace mv_display_test
