// The assessment protocol: built chapter by chapter into the protocol view from the
// print settings (the project's information and parameters, materials, the building and
// its equivalent frame, the seismic parameters, and for every analysis marked for
// printing its results with the verification of the limit states), and saved as one RTF
// file. The pictures come from the display: the building view's 600 x 400 picture and
// the charts of each analysis.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Protocol/MvProtocolView.h"
#include "Protocol/MvRtfTable.h"

class CDorsellDoc;
class Mv_Results_Analysis;

// The chapters of the print statement page, in its order (1 = print).
enum Mv_PrintFlag {
  MV_PRINT_ANALYSIS_INFORMATION = 0,
  MV_PRINT_ANALYSIS_PARAMETERS = 1,
  MV_PRINT_MATERIALS = 2,
  MV_PRINT_RM_MATERIALS = 3,
  MV_PRINT_TOPOLOGY = 4,
  MV_PRINT_CEILING_LOAD = 5,
  MV_PRINT_SEISMIC_PARAMETERS = 6,
  MV_PRINT_SUMMARY = 7,
  MV_PRINT_ELEMENT_FORCES = 8,
  MV_PRINT_REACTIONS = 9,
  MV_PRINT_DISPLACEMENTS = 10,
  MV_PRINT_COMPONENT_DAMAGES = 11,
  MV_PRINT_PUSHOVER_DIAGRAMS = 12,
  MV_PRINT_SECTION_CHECK = 13,
  MV_PRINT_STATIC_SECTION_CHECK = 14,
  MV_PRINT_VERTICAL_LOAD_CHECK = 15,
  MV_PRINT_ALL_STEPS = 16,
  MV_PRINT_FLAG_COUNT = 17
};

struct Mv_Print_Settings {
  int32_t flags[MV_PRINT_FLAG_COUNT] = {};
  Mv_Rtf_Table tables[3];
  // The view that holds the finished protocol, null before the first one.
  Mv_Protocol_RichEditView* protocol = nullptr;
  int32_t finished = 0;

  Mv_Print_Settings() { set_brief(); }
  // Analysis information, seismic parameters, summary, static and vertical-load checks.
  void set_brief();
  // Every chapter and all steps.
  void set_complete();
};

// What the display draws for the protocol; without one the protocol has no pictures.
class Mv_Protocol_Pictures {
 public:
  virtual ~Mv_Protocol_Pictures() = default;
  // The building model as the building view shows it, 600 x 400; false when it cannot
  // be drawn.
  virtual bool building_picture(Mv_RtfPicture& picture) = 0;
  // The charts of one pushover analysis, each 600 x 400 (load-displacement, capacity
  // and target, spectrum), in this order; none without a display.
  virtual std::vector<Mv_RtfPicture> analysis_charts(CDorsellDoc& doc, const Mv_Results_Analysis& results) {
    (void)doc;
    (void)results;
    return {};
  }
  // The equivalent frame as the analyses take it and a plan of each storey with the ids
  // of its walls and openings; none without a display.
  virtual std::vector<Mv_RtfPicture> frame_pictures(CDorsellDoc& doc) {
    (void)doc;
    return {};
  }
};

// Builds the protocol into the view: the counters and the text start afresh.
void print_protocol(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Print_Settings& settings,
                    Mv_Protocol_Pictures* pictures);
// What a saved protocol of the project carries beside its text: the information
// (title, project, designer, company, description and customer, the time), the footer
// with the project's name and the page numbers, and the contents; a project without its
// customer, designer or company gives a draft, marked on the title page and the footer.
Mv_RtfCompletion protocol_completion(const CDorsellDoc* doc, int64_t now);
// The project's information as the protocol heads it: project, description, customer,
// designer, company, the project's date, the program and the engine with their
// versions, the report's date and the project file's modification time; "not given" for
// an empty one.
std::vector<std::pair<std::string, std::string>> mv_protocol_information_rows(const CDorsellDoc& doc, int64_t now);
// The verification rows of the static analysis: the largest sum of the vertical
// reactions (the curve's force), the largest single reaction, the vertical displacement
// at the end [m], the piers and the spandrels that reached a limit, and the verdict,
// which the piers decide.
std::vector<std::pair<std::string, std::string>> mv_protocol_static_rows(CDorsellDoc& doc, const Mv_Results_Analysis& results,
                                                                         double reaction_sum, double end_displacement);
// The program's version as its About box and the engine inputs give it, and the engine's
// as its output's banner gives it.
std::string mv_protocol_program_version();
std::string mv_protocol_engine_version();
// The project's information that the protocol would print empty: "customer",
// "designer", "company".
std::vector<std::string> mv_protocol_missing_information(const CDorsellDoc& doc);
// Writes the view's text to the path as an RTF file, completed for the current
// project; false when it cannot be written.
bool save_protocol_as_rtf(const Mv_Protocol_RichEditView& view, const std::string& path);
// The protocol of a project file: beside it, its name with ".rtf" for ".mrv".
std::string protocol_path_of(const std::string& project_path);
