/*
 * Reads saved example projects into plain structures for tests to compare, and writes altered
 * copies of them. Reading opens a document, then reduces each stored analysis to vectors and
 * single numbers that stay valid once the document is gone. The two variant writers open a project
 * with the shared ZKObject restoring flag raised, lower it again, change the switched-on analyses
 * and either the stop criterion or a loading outline, and save under another path. The remaining
 * helpers work on a document the caller has already opened.
 */
#include "BundledExampleSupport.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvResults.h"

namespace mv_test {

namespace {

std::vector<double> values(const Mv_RealSeries& s) {
  std::vector<double> v;
  for (int i = 0; i < s.GetSize(); ++i) v.push_back(s[i]);
  return v;
}

ExampleAnalysis analysis_of(const Mv_Results_Analysis& r) {
  ExampleAnalysis a;
  a.kind = r.kind;
  a.saved_steps = r.step_numbers.GetSize();
  a.uls_dls_status = r.uls_dls_status;
  a.unconverged_step = r.unconverged_step;
  a.curve_end = r.get_curve_end_text().GetString();
  a.base_shear = values(r.ld_force);
  a.control_displacement = values(r.ld_displacement);
  // The index can be negative or past the end of the series; uls_capacity then keeps its initial
  // value.
  if (r.last_capacity_index >= 0 && r.last_capacity_index < r.uls_capacity.GetSize())
    a.uls_capacity = r.uls_capacity[r.last_capacity_index];
  a.spectrum_d = values(r.chart_series[0]);
  a.spectrum_a = values(r.chart_series[1]);
  for (int i = 0; i < r.reaction_results.GetSize(); ++i) {
    const Mv_Results_Node* n = mv_list_at<Mv_Results_Node>(r.reaction_results, i);
    if (n == nullptr) continue;
    const Mv_RealSeries& z = n->series[2];  // the reaction along z
    // Node series may differ in length, so the sum grows to the longest one and new steps start at
    // zero. Nodes with {1, 2} and {3, 4, 5} give {4, 6, 5}.
    if (a.vertical_reactions.size() < static_cast<std::size_t>(z.GetSize())) a.vertical_reactions.resize(z.GetSize());
    for (int k = 0; k < z.GetSize(); ++k) a.vertical_reactions[k] += z[k];
  }
  return a;
}

}  // namespace

// If the project cannot be opened, the result comes back with its initial values. Empty entries in
// the results list are skipped, so results can be shorter than that list.
ExampleProject read_example_project(const std::string& path) {
  ExampleProject p;
  CDorsellDoc doc;
  if (!doc.OnOpenDocument(path.c_str())) return p;
  p.opened = true;
  p.analyses = doc.analyses.GetSize();
  const Mv_SeismicParameters& s = doc.seismic_parameters;
  p.S = s.S, p.TB = s.TB, p.TC = s.TC, p.TD = s.TD, p.ag = s.ag;
  p.p_f = doc.analysis_parameters.p_f;
  for (int i = 0; i < doc.analysis_results.GetSize(); ++i)
    if (const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(doc.analysis_results, i))
      p.results.push_back(analysis_of(*r));
  // Only the first ceiling load is taken; without one the load fields stay as initialised.
  if (const Mv_CeilingLoad* q = mv_list_at<Mv_CeilingLoad>(doc.Mv_ProjectDocument::ceiling_loads, 0)) {
    p.dead = q->dead_load;
    p.permanent = q->permanent_load;
    p.live = q->live_load;
    p.gamma_gp = q->gamma_gp;
    p.phi_l = q->phi_l;
    p.psi_2l = q->psi_2l;
    p.gamma_gs = q->gamma_gs;
    p.gamma_ql = q->gamma_ql;
  }
  return p;
}

bool save_project_copy(CDorsellDoc& doc, const std::string& to) { return doc.save_document(to.c_str(), 0); }

bool save_example_variant(const std::string& from, const std::string& to, const std::vector<int>& flags, int stop) {
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(from.c_str());
  // Lowered before the check on opened, so a failed open does not leave the shared flag raised for
  // later documents.
  ZKObject::data_restoring_in_progress = 0;
  if (!opened) return false;
  // All analyses are switched off first, so only the listed ones remain on. The numbers in flags
  // are indices into this array and must lie within it.
  for (int32_t& flag : doc.analysis_types.flags) flag = 0;
  for (int flag : flags) doc.analysis_types.flags[flag] = 1;
  doc.analyses_settings.stop_criterion = stop;
  return doc.save_document(to.c_str(), 0);
}

// Works on the second ceiling, at index 1. Empty corners remove all its loading areas; otherwise
// only the first area gets the new outline.
void retrace_upper_loading_area(CDorsellDoc& doc, const PlanCorners& corners) {
  Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 1);
  if (c == nullptr) return;
  if (corners.empty()) {
    c->loading_areas.RemoveAll();
  } else if (Mv_CeilingGeometryObject* a = c->area_at(0)) {
    a->vertices.RemoveAll();
    for (const auto& [x, y] : corners) a->add_vertex(Mv_Point2D(x, y));
    a->compute_area_and_centroid();
  }
  // Comes last because the first area's own figures have to be renewed before the ceiling's.
  c->compute_area_and_centroid();
}

bool save_example_retraced(const std::string& from, const std::string& to, const PlanCorners& corners,
                           const std::vector<int>& flags) {
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(from.c_str());
  ZKObject::data_restoring_in_progress = 0;
  if (!opened) return false;
  retrace_upper_loading_area(doc, corners);
  for (int32_t& flag : doc.analysis_types.flags) flag = 0;
  for (int flag : flags) doc.analysis_types.flags[flag] = 1;
  return doc.save_document(to.c_str(), 0);
}

// Adds up the loads with dof 3 and turns the sign, so values of -10 and -5 give 15.
double pushover_vertical_load(CDorsellDoc& doc) {
  double sum = 0.0;
  const Mv_ObjectList& loads = doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER];
  for (int i = 0; i < loads.GetSize(); ++i)
    if (const Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(loads, i); l != nullptr && l->dof == 3)
      sum -= l->value;
  return sum;
}

}  // namespace mv_test
