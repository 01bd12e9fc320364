// The project side of the user-project batch tests.
#include "UserProjectSupport.h"

#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"

namespace mv_test {

int check_every_analysis(CDorsellDoc& doc) {
  for (int32_t& flag : doc.analysis_types.flags) flag = 1;
  return doc.lintels.GetSize();
}

void check_first_pushover_and_static(CDorsellDoc& doc) {
  // +X: positive eccentricity (0) and uniform pattern (3); the static analysis (16).
  for (int32_t& flag : doc.analysis_types.flags) flag = 0;
  doc.analysis_types.flags[0] = doc.analysis_types.flags[3] = doc.analysis_types.flags[16] = 1;
}

std::string set_first_masonry_ultimate_strain(CDorsellDoc& doc, double eps_mu) {
  auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0);
  if (m == nullptr) return std::string();
  m->eps_mu = eps_mu;
  return m->name.GetString();
}

}  // namespace mv_test
