// The project side of the user-project batch tests.
#include "UserProjectSupport.h"

#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"
#include "ZKUtils/ZKObject.h"

namespace mv_test {

// The returned lintel count lets the caller's edit step fail on a house without lintels, which
// would have no stirrups to test.
int check_every_analysis(CDorsellDoc& doc) {
  for (int32_t& flag : doc.analysis_types.flags) flag = 1;
  return doc.lintels.GetSize();
}

void check_first_pushover_and_static(CDorsellDoc& doc) {
  // +X: positive eccentricity (0) and uniform pattern (3); the static analysis (16).
  for (int32_t& flag : doc.analysis_types.flags) flag = 0;
  // Three flags make two analyses: 0 and 3 together select one pushover, and 16 is kind 17, since
  // kinds count from 1.
  doc.analysis_types.flags[0] = doc.analysis_types.flags[3] = doc.analysis_types.flags[16] = 1;
}

std::string set_first_masonry_ultimate_strain(CDorsellDoc& doc, double eps_mu) {
  auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0);
  if (m == nullptr) return std::string();
  // Stored without a range check, so that 0 or a positive strain reaches the saved file.
  m->eps_mu = eps_mu;
  return m->name.GetString();
}

bool save_without_mesh(const std::string& from, const std::string& to) {
  CDorsellDoc doc;
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(from.c_str());
  // Lowered before the result is looked at, so a failed open does not leave this shared flag
  // raised.
  ZKObject::data_restoring_in_progress = 0;
  if (!opened || !doc.discard_mesh()) return false;
  check_first_pushover_and_static(doc);
  return doc.save_document(to.c_str(), 0);
}

std::map<int, double> wall_bases(const std::string& path) {
  CDorsellDoc doc;
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(path.c_str());
  ZKObject::data_restoring_in_progress = 0;
  std::map<int, double> bases;
  // A project without walls gives the same empty map, so callers cannot tell the two apart.
  if (!opened) return bases;
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i)) bases[w->id] = w->z0;
  return bases;
}

}  // namespace mv_test
