// What the widgets' test of a real run reads from the program's project document, kept
// apart from the application's header (the two share names).
#pragma once

class CDorsellDoc;

namespace mv_display_test {

struct RunState {
  int mesh_result = 0;
  int listed = 0;    // analyses in the list
  int computed = 0;  // of them, those whose results hold steps
  int stop_reason = -1;
};

RunState run_state(CDorsellDoc& doc);

}  // namespace mv_display_test
