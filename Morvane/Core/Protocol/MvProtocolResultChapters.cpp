// The protocol's chapters of results at steps. Each chapter has a section per printed
// analysis; the tables of a section are written at the ULS target step, or at every
// recorded step when the settings ask for all steps. The pushover diagram is the step
// table of the load-displacement record and always lists every step.
#include <algorithm>
#include <cmath>
#include <functional>

#include "Analysis/MvAssessmentVerdict.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvResultColumns.h"
#include "Protocol/MvProtocolBuilder.h"
#include "Protocol/MvProtocolWriting.h"

namespace {

typedef std::vector<std::string> Row;

std::string whole(int n) { return std::to_string(n); }

// The step indices whose tables are printed.
std::vector<int> printed_steps(const Mv_Results_Analysis& r, bool all_steps) {
  std::vector<int> steps;
  if (all_steps) {
    for (int s = 0; s < r.step_numbers.GetSize(); ++s) steps.push_back(s);
  } else if (const int s = mv_uls_target_step(r); s >= 0) {
    steps.push_back(s);
  }
  return steps;
}

std::string step_title(const Mv_Results_Analysis& r, int step) {
  return mv_protocol_localized(30298) + " " + whole(r.step_numbers[step]);
}

std::string analysis_title(CDorsellDoc& doc, const Mv_Results_Analysis& r) {
  return mv_protocol_localized(doc.get_analysis_name_id(r.kind));
}

Row headings(int corner, const Mv_ResultColumn* columns, int first, int count) {
  Row row = {mv_protocol_localized(corner)};
  for (int c = first; c < first + count; ++c) row.push_back(mv_protocol_localized(columns[c].heading));
  return row;
}

double value_at(const Mv_RealSeries& series, int step) {
  double v = 0.0;
  mv_series_value(series, step, v);
  return v;
}

// One table of element rows over the columns [first, first + count).
void element_table(Mv_Rtf_Table& table, const Mv_Results_Analysis& r, int step, const Mv_ResultColumn* columns,
                   int first, int count) {
  std::vector<Row> rows;
  for (int i = 0; i < r.element_results.GetSize(); ++i) {
    const auto* e = mv_list_at<Mv_Results_Element>(r.element_results, i);
    if (e == nullptr) continue;
    Row row = {mv_element_row_heading(*e)};
    for (int c = first; c < first + count; ++c) {
      const int series = columns[c].series;
      row.push_back(series < 0 ? mv_element_failure_letters(*e, -series - 1, step)
                               : mv_protocol_fixed(value_at(e->series[series], step)));
    }
    rows.push_back(row);
  }
  mv_protocol_grid_table(table, headings(MV_ELEMENT_CORNER, columns, first, count), rows);
}

void forces_tables(CDorsellDoc&, Mv_Rtf_Table& table, const Mv_Results_Analysis& r, int step) {
  element_table(table, r, step, MV_FORCE_COLUMNS, 0, 10);
}

// The support reactions and their sums.
void reactions_table(CDorsellDoc&, Mv_Rtf_Table& table, const Mv_Results_Analysis& r, int step) {
  std::vector<Row> rows;
  double sums[6] = {};
  for (int i = 0; i < r.reaction_results.GetSize(); ++i) {
    const auto* n = mv_list_at<Mv_Results_Node>(r.reaction_results, i);
    if (n == nullptr) continue;
    Row row = {whole(n->node_id)};
    for (int c = 0; c < 6; ++c) {
      const double v = value_at(n->series[MV_REACTION_COLUMNS[c].series], step);
      sums[c] += v;
      row.push_back(mv_protocol_fixed(v));
    }
    rows.push_back(row);
  }
  Row sum = {"Sum"};
  for (double v : sums) sum.push_back(mv_protocol_fixed(v));
  rows.push_back(sum);
  mv_protocol_grid_table(table, headings(MV_NODE_CORNER, MV_REACTION_COLUMNS, 0, 6), rows);
}

void displacements_table(CDorsellDoc&, Mv_Rtf_Table& table, const Mv_Results_Analysis& r, int step) {
  std::vector<Row> rows;
  std::vector<std::vector<double>> columns(std::size(MV_DISPLACEMENT_COLUMNS));
  for (int i = 0; i < r.node_results.GetSize(); ++i) {
    const auto* n = mv_list_at<Mv_Results_Node>(r.node_results, i);
    if (n == nullptr) continue;
    rows.push_back({whole(n->node_id)});
    std::size_t k = 0;
    for (const Mv_ResultColumn& c : MV_DISPLACEMENT_COLUMNS) {
      const double v = value_at(n->series[c.series], step);
      // Translations in millimetres, rotations as recorded.
      columns[k++].push_back(c.series < 9 ? v * 1000.0 : v);
    }
  }
  // Each column in one format, rounded once from the values.
  for (const std::vector<double>& values : columns) {
    const std::vector<std::string> texts = mv_protocol_column_numbers(values);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].push_back(texts[i]);
  }
  mv_protocol_grid_table(table, headings(MV_NODE_CORNER, MV_DISPLACEMENT_COLUMNS, 0, 6), rows);
}

// The damages page's 22 columns do not fit one page width: the damage with the failure
// letters, then the ultimate forces at node 1, at node 2 and at mid-length.
void damages_tables(CDorsellDoc&, Mv_Rtf_Table& table, const Mv_Results_Analysis& r, int step) {
  element_table(table, r, step, MV_DAMAGE_COLUMNS, 0, 4);
  for (int first : {4, 10, 16}) element_table(table, r, step, MV_DAMAGE_COLUMNS, first, 6);
}

// Acting over ultimate force of one component; "-" without an ultimate force.
std::string utilisation(double acting, double ultimate) {
  if (std::fabs(ultimate) < 1e-12) return "-";
  return mv_protocol_fixed(std::fabs(acting) / std::fabs(ultimate));
}

// Each element's three sections: the acting forces over the ultimate forces of its
// section check, the components the check limited and the verdict. Members carry their
// loads at the nodes only, so the normal force, shears and torsion of node 1 hold along
// the whole member; the moments are the section's own.
void section_check_table(CDorsellDoc&, Mv_Rtf_Table& table, const Mv_Results_Analysis& r, int step) {
  struct Section {
    const char* name;
    int where;     // failure letters: 0 node 1, 1 mid-length, 2 node 2
    int moments;   // series of My' and Mz'
    int ultimate;  // series of the ultimate Nx'
  };
  static const Section sections[3] = {{"Node 1", 0, 4, 8}, {"Mid", 1, 22, 24}, {"Node 2", 2, 6, 14}};
  std::vector<Row> rows;
  for (int i = 0; i < r.element_results.GetSize(); ++i) {
    const auto* e = mv_list_at<Mv_Results_Element>(r.element_results, i);
    if (e == nullptr) continue;
    for (const Section& s : sections) {
      Row row = {mv_element_row_heading(*e), s.name};
      for (int c = 0; c < 6; ++c) {
        const int acting = c < 4 ? c : s.moments + (c - 4);
        row.push_back(utilisation(value_at(e->series[acting], step), value_at(e->series[s.ultimate + c], step)));
      }
      const std::string letters = mv_element_failure_letters(*e, s.where, step);
      row.push_back(letters.empty() ? "-" : letters);
      // Words that stay on one line (a no-break space): the column is as wide as them.
      row.push_back(letters.empty() ? "within\xC2\xA0limits" : "limit\xC2\xA0reached");
      rows.push_back(row);
    }
  }
  mv_protocol_grid_table(table,
                         {mv_protocol_localized(MV_ELEMENT_CORNER), "Section", "Nx'/Nx'u", "Vy'/Vy'u", "Vz'/Vz'u",
                          "T'/T'u", "My'/My'u", "Mz'/Mz'u", "Limits reached", "Section"},
                         rows);
}

typedef std::function<void(CDorsellDoc&, Mv_Rtf_Table&, const Mv_Results_Analysis&, int)> StepTables;

// Why the static check counts the piers only.
const char* const kStaticCheckNote =
    "The static check counts the piers: the vertical load reaches the foundation through the piers alone, so a "
    "pier whose section reaches a limit fails the check. A spandrel carries no part of the building's weight to "
    "the foundation; a spandrel section that reaches a limit under the vertical load (the bending from the "
    "floors it carries over an opening) is listed with \"limit reached\" but does not fail the static check.\n\n";

// What the markers of the element tables mean.
const char* const kFailureNote =
    "Markers: an element id with \"|\" is a pier (vertical), with \"-\" a spandrel (horizontal). The limits "
    "reached name the components whose capacity the section check reached: Nx normal force, Vy and Vz shear "
    "forces, T torsion, My and Mz bending moments; SD the shear drift limit and FD the flexural drift limit of "
    "the member (EN 1998-3 C.4.3.1, C.4.2.1). \"limit reached\" marks a section with at least one of them, "
    "\"within limits\" one with none. The engine keeps a limit once it has been reached, so the forces of the "
    "step may lie within the capacities again; an element whose force increments were never cut back by more "
    "than 5 % shows none. The damage is one less the smallest ratio of the reduced to the elastic force "
    "increment: 0 for an element that was never cut back, 1 for one that takes no further force. The forces "
    "and ratios are those of the step.\n\n";

// A chapter of tables at the printed steps of each analysis that the filter lets through;
// a chapter of wide tables on turned pages.
void step_chapter(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table, const std::string& title,
                  const std::vector<Mv_PrintedAnalysis>& printed, bool all_steps,
                  const std::function<bool(const Mv_Results_Analysis&)>& filter, const StepTables& tables,
                  bool landscape = false, const char* note = nullptr) {
  // A chapter without an analysis to show is left out.
  if (std::none_of(printed.begin(), printed.end(), [&](const Mv_PrintedAnalysis& p) { return filter(*p.results); }))
    return;
  if (landscape) begin_page_section(view, MV_RTF_LANDSCAPE);
  mv_protocol_heading(view, true, title);
  if (note != nullptr) append_text(view, note);
  for (const Mv_PrintedAnalysis& p : printed) {
    if (!filter(*p.results)) continue;
    mv_protocol_heading(view, false, analysis_title(doc, *p.results));
    for (int step : printed_steps(*p.results, all_steps)) {
      mv_protocol_bold_line(view, step_title(*p.results, step));
      tables(doc, table, *p.results, step);
    }
  }
  if (landscape) begin_page_section(view, MV_RTF_PORTRAIT);
}

// The load-displacement record step by step, as the analysis page lists it.
void pushover_diagram_table(CDorsellDoc& doc, Mv_Rtf_Table& table, const Mv_Results_Analysis& r) {
  Row header = {mv_protocol_localized(30298)};
  // The twist of the control node about the vertical axis is a few 1e-5 rad: it gets the
  // decimals its column needs, where three would show nought at every step.
  constexpr int rotation_column = 4;
  for (int c = 0; c < MV_LD_STEP_COLUMNS; ++c)
    header.push_back(mv_protocol_localized(MV_LD_STEP_HEADINGS[c]) +
                     (c == 5 ? "\n [%]" : c == rotation_column ? "\n [rad]" : ""));
  std::vector<Row> rows;
  if (const Mv_Results_Node* control = mv_control_node(r)) {
    std::vector<double> rotations;
    for (int s = 0; s < r.step_numbers.GetSize(); ++s)
      rotations.push_back(mv_load_displacement_value(doc, r, *control, s, rotation_column));
    const std::vector<std::string> rotation_texts = mv_protocol_column_numbers(rotations);
    for (int s = 0; s < r.step_numbers.GetSize(); ++s) {
      Row row = {whole(r.step_numbers[s])};
      for (int c = 0; c < MV_LD_STEP_COLUMNS; ++c)
        row.push_back(c == rotation_column ? rotation_texts[static_cast<std::size_t>(s)]
                                           : mv_protocol_fixed(mv_load_displacement_value(doc, r, *control, s, c)));
      rows.push_back(row);
    }
  }
  mv_protocol_grid_table(table, header, rows);
}

// The vertical load that the engine applies up to a step: the vertical node loads of
// the analysis, raised in equal parts over the vertical load steps (at least two in the
// static analysis, one in a pushover) and held afterwards. Downwards positive.
double applied_vertical_load(const CDorsellDoc& doc, const Mv_Results_Analysis& r, int step) {
  const bool is_static = r.kind == MV_ANALYSIS_STATIC;
  const Mv_ObjectList& loads = doc.node_loads[is_static ? MV_LOADS_VERTICAL_STATIC : MV_LOADS_VERTICAL_PUSHOVER];
  double total = 0.0;
  for (int i = 0; i < loads.GetSize(); ++i)
    if (const auto* l = mv_list_at<Mv_Mesh_NodeLoad>(loads, i); l != nullptr && l->dof == 3) total -= l->value;
  const int steps = std::max<int>(doc.vertical_load_steps, is_static ? 2 : 1);
  const int n = r.step_numbers[step];
  return total * std::min(n, steps) / steps;
}

// One table for all printed analyses, a row per printed step.
void vertical_load_table(CDorsellDoc& doc, Mv_Rtf_Table& table, const std::vector<Mv_PrintedAnalysis>& printed,
                         bool all_steps) {
  std::vector<Row> rows;
  std::vector<double> shares, loads;
  for (const Mv_PrintedAnalysis& p : printed) {
    const Mv_Results_Analysis& r = *p.results;
    for (int s : printed_steps(r, all_steps)) {
      const double load = applied_vertical_load(doc, r, s);
      double reactions = 0.0;
      for (int i = 0; i < r.reaction_results.GetSize(); ++i)
        if (const auto* n = mv_list_at<Mv_Results_Node>(r.reaction_results, i)) reactions += value_at(n->series[2], s);
      const double difference = reactions - load;
      rows.push_back({analysis_title(doc, r), whole(r.step_numbers[s]), mv_protocol_fixed(load),
                      mv_protocol_fixed(reactions), mv_protocol_fixed(difference)});
      shares.push_back(load != 0.0 ? difference / load * 100.0 : 0.0);
      loads.push_back(load);
    }
  }
  // The shares in one format, rounded once from their values; no load gives no share.
  const std::vector<std::string> texts = mv_protocol_column_numbers(shares);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].push_back(loads[i] != 0.0 ? texts[i] : std::string("-"));
  mv_protocol_grid_table(table,
                         {mv_protocol_localized(30022), mv_protocol_localized(30298), "Vertical load [kN]",
                          "Vertical reactions [kN]", "Difference [kN]", "Difference [%]"},
                         rows);
}

// The chapter of the pushover diagrams of the analyses.
void pushover_diagrams(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table,
                       const std::vector<Mv_PrintedAnalysis>& analyses, const std::string& prefix) {
  mv_protocol_heading(view, true, prefix + mv_protocol_localized(30242));
  // Signed as the analysis page's step table, unlike the verification's magnitudes.
  append_text(view,
              "The step table of the analysis page: the control node's displacement in the direction of the "
              "analysis and the sums of the support reactions in the global axes, with their signs. A push in "
              "+X or +Y moves the control node the positive way and gives negative horizontal reactions, a push "
              "in -X or -Y the opposite; the vertical reactions carry the load upwards (positive).\n\n");
  for (const Mv_PrintedAnalysis& p : analyses) {
    mv_protocol_heading(view, false, analysis_title(doc, *p.results));
    pushover_diagram_table(doc, table, *p.results);
  }
}

// The criteria and the spectrum charts of every pushover, two abreast.
void annex_charts(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, const std::vector<Mv_PrintedAnalysis>& printed,
                  Mv_Protocol_Pictures& pictures) {
  bool opened = false;
  for (const Mv_PrintedAnalysis& p : printed) {
    if (p.results->kind == MV_ANALYSIS_STATIC) continue;
    const std::vector<Mv_RtfPicture> charts = pictures.analysis_charts(doc, *p.results);
    if (charts.size() < 2) continue;
    if (!opened) {
      mv_protocol_heading(view, true, "Annex: Criteria and spectra of the pushovers");
      append_text(view,
                  "Left: the criteria of the pushover over its steps (passed while 1 or more); right: the elastic "
                  "response spectrum with the equivalent single-degree-of-freedom system and its targets. The "
                  "capacity curve of each analysis stands beside its verification.\n\n");
      opened = true;
    }
    mv_protocol_bold_line(view, analysis_title(doc, *p.results));
    set_paragraph_alignment(view, MV_RTF_CENTER);
    for (std::size_t c = 1; c < charts.size() && c < 3; ++c) {
      Mv_RtfPicture chart = charts[c];
      // Two abreast fill the upright page's width.
      chart.shown_width = MV_RTF_PORTRAIT_TEXT_WIDTH / 2 - 20;
      chart.shown_height = chart.width > 0 ? chart.shown_width * chart.height / chart.width : 0;
      insert_bitmap(view, chart);
    }
    append_text(view, "\n");
    set_paragraph_alignment(view, MV_RTF_LEFT);
  }
}

}  // namespace

const Mv_PrintedAnalysis* mv_governing_analysis(CDorsellDoc& doc, const std::vector<Mv_PrintedAnalysis>& printed) {
  // The summary's governing analysis, so that the body's tables are of the one it names.
  const Mv_BuildingVerdict b = mv_building_verdict(doc);
  if (b.governing < 0) return nullptr;
  for (const Mv_PrintedAnalysis& p : printed)
    if (p.results->kind == b.analyses[static_cast<std::size_t>(b.governing)].kind) return &p;
  return nullptr;
}

void write_result_chapters(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Print_Settings& settings,
                           Mv_Protocol_Pictures* pictures) {
  const int* flags = settings.flags;
  const bool all_steps = flags[MV_PRINT_ALL_STEPS] != 0;
  const std::vector<Mv_PrintedAnalysis> printed = mv_printed_analyses(doc);
  // The body carries the element tables of the governing analysis, the annex those of
  // the others; without a governing pushover the body carries them all.
  const Mv_PrintedAnalysis* governing = mv_governing_analysis(doc, printed);
  std::vector<Mv_PrintedAnalysis> body, annex;
  for (const Mv_PrintedAnalysis& p : printed)
    (governing == nullptr || p.results == governing->results ? body : annex).push_back(p);
  const std::string governing_note =
      governing == nullptr
          ? std::string()
          : "The tables of the governing analysis, " + analysis_title(doc, *governing->results) +
                " (the summary's governing analysis); those of the other analyses are in the annex at the "
                "end.\n\n";
  Mv_Rtf_Table& table = settings.tables[2];
  auto every = [](const Mv_Results_Analysis&) { return true; };
  auto pushover = [](const Mv_Results_Analysis& r) { return r.kind != MV_ANALYSIS_STATIC; };
  auto is_static = [](const Mv_Results_Analysis& r) { return r.kind == MV_ANALYSIS_STATIC; };
  struct Chapter {
    int flag;
    std::string title;
    std::function<bool(const Mv_Results_Analysis&)> filter;
    StepTables tables;
    bool landscape;
    std::string note;
  };
  const std::string reactions_note =
      "Forces of the supports on the building in the global axes: they resist the lateral load (a push in +X "
      "gives negative X reactions) and carry the vertical load upwards (positive Z).\n\n";
  const std::string check = mv_protocol_localized(30821);
  const Chapter chapters[] = {
      {MV_PRINT_ELEMENT_FORCES, mv_protocol_localized(30289), every, forces_tables, true, ""},
      {MV_PRINT_REACTIONS, mv_protocol_localized(30290), every, reactions_table, false, reactions_note},
      {MV_PRINT_DISPLACEMENTS, mv_protocol_localized(30291), every, displacements_table, false, ""},
      {MV_PRINT_COMPONENT_DAMAGES, mv_protocol_localized(30292), every, damages_tables, false, kFailureNote},
  };
  auto element_chapters = [&](const std::vector<Mv_PrintedAnalysis>& analyses, const std::string& prefix,
                              const std::string& lead) {
    for (const Chapter& c : chapters)
      if (flags[c.flag] != 0)
        step_chapter(doc, view, table, prefix + c.title, analyses, all_steps, c.filter, c.tables, c.landscape,
                     (lead + c.note).c_str());
    if (flags[MV_PRINT_SECTION_CHECK] != 0)
      step_chapter(doc, view, table, prefix + check, analyses, all_steps, pushover, section_check_table, true,
                   (lead + kFailureNote).c_str());
  };
  element_chapters(body, "", governing_note);

  if (flags[MV_PRINT_PUSHOVER_DIAGRAMS] != 0) pushover_diagrams(doc, view, table, body, "");
  if (flags[MV_PRINT_STATIC_SECTION_CHECK] != 0)
    step_chapter(doc, view, table, check + " " + mv_protocol_localized(30334), printed, all_steps, is_static,
                 section_check_table, true, (std::string(kStaticCheckNote) + kFailureNote).c_str());

  if (flags[MV_PRINT_VERTICAL_LOAD_CHECK] != 0) {
    mv_protocol_heading(view, true, mv_protocol_localized(30959));
    vertical_load_table(doc, table, printed, all_steps);
  }
  if (!annex.empty()) element_chapters(annex, "Annex: ", "");
  if (!annex.empty() && flags[MV_PRINT_PUSHOVER_DIAGRAMS] != 0) pushover_diagrams(doc, view, table, annex, "Annex: ");
  if (pictures != nullptr && flags[MV_PRINT_SUMMARY] != 0) annex_charts(doc, view, printed, *pictures);
}
