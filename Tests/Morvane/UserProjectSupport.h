// Changes the user-project batch tests make to an opened project, where the project
// records are seen (they share names with the application's header).
#pragma once

#include <string>

class CDorsellDoc;

namespace mv_test {

// Checks every analysis on the Calculate page; the number of lintels the project has.
int check_every_analysis(CDorsellDoc& doc);
// Leaves only the analyses of kinds 1 (+X, positive eccentricity, uniform) and 17.
void check_first_pushover_and_static(CDorsellDoc& doc);
// The first plain masonry's ultimate strain set to the value; its name ("" without one).
std::string set_first_masonry_ultimate_strain(CDorsellDoc& doc, double eps_mu);

}  // namespace mv_test
