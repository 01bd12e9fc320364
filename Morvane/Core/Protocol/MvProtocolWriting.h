// What the protocol's chapter writers share: texts of numbers and string-table ids, the
// numbered headings, the two kinds of tables, and the analyses whose results are printed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Protocol/MvProtocolView.h"
#include "Protocol/MvRtfTable.h"

class CDorsellDoc;
class Mv_Analysis_Information;
class Mv_Results_Analysis;
struct Mv_Print_Settings;
class Mv_Protocol_Pictures;

// A label of the program in the words of the report.
std::string mv_protocol_words(std::string text);
// A string-table text in the words of the report.
std::string mv_protocol_localized(int id);
// Three significant digits.
std::string mv_protocol_number(double x);
// Three decimals, as the result tables show forces.
std::string mv_protocol_fixed(double x);

// The writer's usual order: the numbered heading, two line breaks, the body format.
void mv_protocol_heading(Mv_Protocol_RichEditView& view, bool chapter, const std::string& title);
// A line of bold text, then the body format again.
void mv_protocol_bold_line(Mv_Protocol_RichEditView& view, const std::string& text);
// A table of labelled values under a two-column header row.
void mv_protocol_pair_table(Mv_Rtf_Table& table, const std::string& head_label, const std::string& head_value,
                            const std::vector<std::pair<std::string, std::string>>& rows);
// A table with a header row and body rows of the same columns, its columns as wide as
// their words need; a table too wide for upright pages gets turned pages of its own.
void mv_protocol_grid_table(Mv_Rtf_Table& table, const std::vector<std::string>& header,
                            const std::vector<std::vector<std::string>>& rows);
// The numbers of a column in one format, rounded once from their values: the decimals
// that give the column's largest value three significant digits (at least one, at most
// six); a value that rounds to zero has no sign.
std::vector<std::string> mv_protocol_column_numbers(const std::vector<double>& values);
// The column widths [twips] within a page width: no column narrower than its longest
// word; empty when the words do not fit.
std::vector<int> mv_protocol_column_widths(const Mv_Rtf_TableStyle& style, const std::vector<std::string>& header,
                                           const std::vector<std::vector<std::string>>& rows, int page_width);

struct Mv_PrintedAnalysis {
  const Mv_Analysis_Information* analysis;
  const Mv_Results_Analysis* results;
};
// The analyses marked for printing that were computed, in the list's order.
std::vector<Mv_PrintedAnalysis> mv_printed_analyses(CDorsellDoc& doc);

// The analysis whose element tables the body of the protocol carries: the building
// verdict's governing pushover among the printed ones; null when it is not printed or
// there is none.
const Mv_PrintedAnalysis* mv_governing_analysis(CDorsellDoc& doc, const std::vector<Mv_PrintedAnalysis>& printed);
// The chapter of the code basis: the standard, the clauses, the values used and where
// they come from, the idealisation of the capacity curves and what ended each curve.
void mv_protocol_code_basis(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table);

// The members of the equivalent frame, a row each: id, kind (pier, spandrel, lintel, ring
// beam), the object it comes from, its nodes, its section (depth in the frame's plane x
// width) and its deformable length [m], its material.
std::vector<std::vector<std::string>> mv_protocol_frame_members(const CDorsellDoc& doc);
// The section of the equivalent frame: its derivation, pictures, storeys with their
// centres of mass and eccentric positions, nodes, members and rigid links.
void mv_protocol_equivalent_frame(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table,
                                  Mv_Protocol_Pictures* pictures);

// Visits every masonry of the project, plain then reinforced (both have the strengths
// the protocol prints under the same names).
template <class Visit>
void mv_protocol_each_masonry(const CDorsellDoc& doc, Visit visit) {
  for (int i = 0; i < doc.plain_masonry.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, i)) visit(*m);
  for (int i = 0; i < doc.reinforced_masonry.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, i)) visit(*m);
}

// The parameters of the assessment (the Advanced tab of the analysis parameters).
std::vector<std::pair<std::string, std::string>> mv_protocol_assessment_parameters(const CDorsellDoc& doc);
// The section of the masonry's strengths and moduli, characteristic and as used.
void mv_protocol_masonry_values(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table);
// The chapter of the ceiling loads with their combination factors and the storey masses.
void mv_protocol_ceiling_loads(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table);
struct Mv_StoreyMass {
  double level;  // m
  double load;   // kN, downwards
  double mass;   // t
};
// The storeys at the levels of the lateral loads with the vertical pushover loads they
// carry, lowest first.
std::vector<Mv_StoreyMass> mv_protocol_storey_masses(const CDorsellDoc& doc);
// The N2 values of a pushover at the step index k, as the results hold them: Gamma and
// m* of the analysis, T* of the step, F_y*, d_y*, S_e, q_u and d_et* of the chart lines.
std::vector<std::pair<std::string, std::string>> mv_protocol_n2_rows(const Mv_Analysis_Information& analysis,
                                                                     const Mv_Results_Analysis& results, int k);

// The summary of the analyses with their verdicts, demand, capacity and alpha_u, and the
// building's verdict with the governing analysis.
void mv_protocol_verdict_summary(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table);

// The chapters of the results at steps: element forces, reactions, displacements,
// component damages, pushover diagrams, the section checks and the vertical load check.
// The annex holds the element tables and the pushover diagrams of the analyses other than
// the governing one, and the criteria and spectrum charts of every pushover.
void write_result_chapters(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Print_Settings& settings,
                           Mv_Protocol_Pictures* pictures);
