/*
 * Copies selected fields of the project document, and the title of its results page, into plain
 * values that a widget test can compare. Each reader takes the document as it stands at the call
 * and keeps nothing, so a test calls it again after every run or edit. Only mark_changed alters
 * the document.
 */
#include "ProgramRunSupport.h"

#include <QLabel>

#include "Frame/MvMainFrame.h"
#include "Pages/MvInputPages.h"
#include "Pages/MvResultsFormView.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"

namespace mv_display_test {

RunState run_state(CDorsellDoc& doc) {
  RunState s;
  s.mesh_result = doc.mesh_result;
  s.listed = doc.analyses.GetSize();
  for (int i = 0; i < doc.analysis_results.GetSize(); ++i) {
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(doc.analysis_results, i);
    // A result record without steps, as an analysis stopped before its first step leaves, is not
    // counted as computed.
    if (r != nullptr && r->step_numbers.GetSize() != 0) ++s.computed;
  }
  s.stop_reason = doc.stop_reason;
  return s;
}

DocumentState document_state(CDorsellDoc& doc) {
  DocumentState s;
  s.title = doc.title.GetString();
  s.path = doc.path_name.GetString();
  s.modified = doc.modified;
  s.walls = doc.walls.GetSize();
  s.analyses = doc.analyses.GetSize();
  s.description = doc.general_info.description.GetString();
  s.designer = doc.general_info.designer.GetString();
  return s;
}

void mark_changed(CDorsellDoc& doc) { doc.set_modified(); }

double wall_thickness(CDorsellDoc& doc, int storey, int row) {
  const std::vector<Mv_Topology_Wall*> walls = mv_storey_walls(doc, storey);
  // A row outside the storey's walls gives -1.0 rather than reading past the vector.
  return row >= 0 && row < static_cast<int>(walls.size()) ? walls[row]->thickness : -1.0;
}


std::string results_title(QWidget* results_page) {
  auto* page = dynamic_cast<Mv_Results_FormView*>(results_page);
  return page != nullptr ? page->item<QLabel>(MV_CTRL_RESULTS_TITLE)->text().toStdString() : std::string();
}

int wall_position(CDorsellDoc& doc, int storey, int row) {
  const std::vector<Mv_Topology_Wall*> walls = mv_storey_walls(doc, storey);
  if (row < 0 || row >= static_cast<int>(walls.size())) return -1;
  // Walls are matched by address, which works because mv_storey_walls returns pointers to the
  // document's own objects.
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (mv_list_at<Mv_Topology_Wall>(doc.walls, i) == walls[row]) return i;
  return -1;
}

}  // namespace mv_display_test
