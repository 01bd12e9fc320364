// Changes the user-project batch tests make to an opened project, where the project
// records are seen (they share names with the application's header).
#pragma once

#include <map>
#include <string>

class CDorsellDoc;

namespace mv_test {

// Checks every analysis on the Calculate page; the number of lintels the project has.
int check_every_analysis(CDorsellDoc& doc);
// Leaves only the analyses of kinds 1 (+X, positive eccentricity, uniform) and 17.
void check_first_pushover_and_static(CDorsellDoc& doc);
// The first plain masonry's ultimate strain set to the value; its name ("" without one).
std::string set_first_masonry_ultimate_strain(CDorsellDoc& doc, double eps_mu);
// Opens the project as a document alone (no mesher of the program attached, as a tool
// editing project files does), discards its mesh, leaves only the analyses of kinds 1
// and 17 checked and saves it to the path; false when it cannot be opened or saved.
bool save_without_mesh(const std::string& from, const std::string& to);

// The base level of each wall of the project by its id; empty when it cannot be opened.
std::map<int, double> wall_bases(const std::string& path);

}  // namespace mv_test
