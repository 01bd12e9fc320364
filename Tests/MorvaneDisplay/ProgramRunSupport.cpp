#include "ProgramRunSupport.h"

#include "Project/MvDorsellDoc.h"

namespace mv_display_test {

RunState run_state(CDorsellDoc& doc) {
  RunState s;
  s.mesh_result = doc.mesh_result;
  s.listed = doc.analyses.GetSize();
  for (int i = 0; i < doc.analysis_results.GetSize(); ++i) {
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(doc.analysis_results, i);
    if (r != nullptr && r->step_numbers.GetSize() != 0) ++s.computed;
  }
  s.stop_reason = doc.stop_reason;
  return s;
}

}  // namespace mv_display_test
