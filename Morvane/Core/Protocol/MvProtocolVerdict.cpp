// The protocol's statement of the result: every analysis with its verdicts, demand,
// capacity, alpha_u and what ended its curve, the governing analysis and the building's
// verdict, as the program decides them.
#include <cstdio>

#include "Analysis/MvAssessmentVerdict.h"
#include "Project/MvDorsellDoc.h"
#include "Protocol/MvProtocolWriting.h"

namespace {

// Turns metres into a millimetre text with three decimals, so 0.01234 gives "12.340".
std::string millimetres(double metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", metres * 1000.0);
  return text;
}

// Builds the eight cells that the header row in mv_protocol_verdict_summary names, whichever of
// the three cases applies; a change of the columns has to be made in all three returns and in that
// header. The id is padded to two digits, so kind 3 reads "03".
std::vector<std::string> summary_row(const Mv_AnalysisVerdict& v) {
  char id[16];
  std::snprintf(id, sizeof id, "%02d", v.kind);
  const std::string analysis = std::string(id) + " " + v.name;
  if (!v.has_results) return {analysis, mv_verdict_word(false), "-", "-", "-", "-", "-", v.uls.reason};
  if (v.is_static)
    return {analysis, mv_verdict_word(v.uls.verified), "-", "-", "-", "-", "-",
            v.uls.verified ? "no pier failed under the vertical loads" : v.uls.reason};
  const std::string capacity = (v.capacity_is_lower_bound ? ">= " : "") + millimetres(v.uls_capacity);
  return {analysis,         mv_verdict_word(v.uls.verified), mv_verdict_word(v.dls.verified), millimetres(v.d_t),
          millimetres(v.uls_demand), capacity, mv_alpha_text(v), mv_curve_end_text(v)};
}

}  // namespace

void mv_protocol_verdict_summary(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table) {
  // One verdict object feeds the table, the lines below it and the closing line, so the three
  // cannot disagree.
  const Mv_BuildingVerdict b = mv_building_verdict(doc);
  std::vector<std::vector<std::string>> rows;
  for (const Mv_AnalysisVerdict& v : b.analyses) rows.push_back(summary_row(v));
  mv_protocol_grid_table(table,
                         {mv_protocol_localized(30022), "ULS", "DLS", "d_t [mm]", "p_d d_t [mm]", "Capacity [mm]",
                          "alpha_u", "The curve ended"},
                         rows);
  append_text(view, "\nalpha_u = MAX_AG / a_g: the design ground acceleration at which the capacity reaches p_d d_t, "
                    "over a_g. A limit state the analysis left undecided (its curve ended at a step without "
                    "equilibrium or at the step limit) is not verified. A capacity marked \">=\" and an alpha_u marked "
                    "\"at least\" belong to a curve that stopped while the building still held: the true values "
                    "are at least those shown.\n\n");
  // A line of its own goes to a failed pushover that has results; a static analysis and one
  // without results already give their reason in the last cell of the table.
  for (const Mv_AnalysisVerdict& v : b.analyses)
    if (!v.verified() && v.has_results && !v.is_static)
      append_text(view, mv_analysis_verdict_line(v) + "\n");
  std::string line = mv_building_verdict_line(b);
  // Replaces the first character by a capital, which relies on the line not being empty and on its
  // first word beginning with b.
  line[0] = 'B';
  mv_protocol_bold_line(view, line);
  append_text(view, "\n");
}
