// The one-storey project of the program's batch road test, made and read where the
// project records are seen (they share names with the application's header).
#pragma once

#include <string>

class CDorsellDoc;

namespace mv_test {

struct RoadProjectState {
  int mesh_result = 0;
  int nodes = 0, members = 0, links = 0;
  int analyses = 0;
  int vertical_load_steps = 0;
  // The generator's counters in the document's project-file section.
  int counted_nodes = 0, counted_members = 0, counted_links = 0;
};

// Saves the one-storey project as a project file; step_length above 0 fixes the
// pushovers' step length (in metres) and keeps it from growing, so that a run lasts.
bool write_one_storey_project(const std::string& path, double step_length = 0.0);
RoadProjectState project_state(CDorsellDoc& doc);
// The state of a project file, false when it cannot be opened.
bool read_project_state(const std::string& path, RoadProjectState& state);
// Exchanges the end nodes of the first mesh element, as an edit of the Elements table
// does; returns the engine input's line of it (id, node j, node i), "" without elements.
std::string reverse_first_element(CDorsellDoc& doc);

}  // namespace mv_test
