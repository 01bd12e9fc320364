// What the protocol's chapter writers share: texts of numbers and string-table ids, the
// numbered headings, the two kinds of tables, and the analyses whose results are printed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Protocol/MvProtocolView.h"
#include "Protocol/MvRtfTable.h"

class CDorsellDoc;
class Mv_Analysis_Information;
class Mv_Results_Analysis;
struct Mv_Print_Settings;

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
// A table with a header row and body rows of the same columns.
void mv_protocol_grid_table(Mv_Rtf_Table& table, const std::vector<std::string>& header,
                            const std::vector<std::vector<std::string>>& rows);

struct Mv_PrintedAnalysis {
  const Mv_Analysis_Information* analysis;
  const Mv_Results_Analysis* results;
};
// The analyses marked for printing that were computed, in the list's order.
std::vector<Mv_PrintedAnalysis> mv_printed_analyses(CDorsellDoc& doc);

// The chapters of the results at steps: element forces, reactions, displacements,
// component damages, pushover diagrams, the section checks and the vertical load check.
void write_result_chapters(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Print_Settings& settings);
