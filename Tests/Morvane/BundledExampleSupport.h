// What the bundled example's tests read from a project file, gathered where the project
// records are seen (they share names with the application's header).
#pragma once

#include <string>
#include <utility>
#include <vector>

class CDorsellDoc;

namespace mv_test {

struct ExampleAnalysis {
  int kind = -1;
  int saved_steps = 0;
  int uls_dls_status = 0;  // 1 pass, -1 fail, 0 undecided
  int unconverged_step = 0;  // the step that ended the run unconverged, 0 none
  std::string curve_end;     // what the program says of it
  std::vector<double> base_shear;  // the load-displacement force series
  std::vector<double> control_displacement;  // and its displacements [m]
  double uls_capacity = 0.0;                 // at the last step [m]
  // Sum of the vertical reactions of all supports at each saved step.
  std::vector<double> vertical_reactions;
  // The demand spectrum of the acceleration-displacement chart: S_d [m], S_a [m/s2].
  std::vector<double> spectrum_d, spectrum_a;
};

struct ExampleProject {
  bool opened = false;
  int analyses = 0;
  std::vector<ExampleAnalysis> results;
  // The ceiling load of the example: its loads and pushover factors.
  double dead = 0, permanent = 0, live = 0, gamma_gp = 0, phi_l = 0, psi_2l = 0;
  double gamma_gs = 0, gamma_ql = 0;
  // The seismic page: soil factor, corner periods [s], design ground acceleration [m/s2].
  double S = 0, TB = 0, TC = 0, TD = 0, ag = 0;
  double p_f = 0;
};

ExampleProject read_example_project(const std::string& path);
// Saves the project under another name without making it the document's file.
bool save_project_copy(CDorsellDoc& doc, const std::string& to);
// The project saved with only the analyses of the given switches (the Calculate page's
// flags: per direction +X, -X, +Y, -Y four of them) and the given "Stop after".
bool save_example_variant(const std::string& from, const std::string& to, const std::vector<int>& flags, int stop);

// The one loading area of the upper ceiling (id 51, level 6.2) traced anew through the
// given corners in plan, its area and centroid and the ceiling's computed from them as
// the ceiling editor does; no corners leave the ceiling without a loading area.
using PlanCorners = std::vector<std::pair<double, double>>;
void retrace_upper_loading_area(CDorsellDoc& doc, const PlanCorners& corners);
// The bundled house so retraced, saved with only the analyses of the given switches.
bool save_example_retraced(const std::string& from, const std::string& to, const PlanCorners& corners,
                           const std::vector<int>& flags);
// The sum of the derived mesh's vertical loads of the pushover [kN, downwards].
double pushover_vertical_load(CDorsellDoc& doc);

}  // namespace mv_test
