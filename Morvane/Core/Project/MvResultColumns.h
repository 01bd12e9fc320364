// The columns of the result tables as the result pages and the protocol show them: the
// element forces, support reactions, node displacements and component damages at a
// step, the failure letters of an element's failure word, and the step rows of the
// load-displacement table of an analysis.
#pragma once

#include <string>

#include "Project/MvResults.h"

class CDorsellDoc;

// A column: its heading's string id and the index of the record's series it shows; the
// damages' failure letters have -1 (node 1), -2 (mid-length) and -3 (node 2).
struct Mv_ResultColumn {
  int heading;
  int series;
};

// Element series: 0-7 beam forces 1-6, 11, 12; 8-19 ultimate forces 1-12; 20 damage;
// 21 failure word; 22-23 midpoint moments; 24-29 ultimate midpoint forces.
inline constexpr Mv_ResultColumn MV_FORCE_COLUMNS[10] = {{30259, 0}, {30262, 1}, {30263, 2},  {30264, 3},
                                                         {30265, 4}, {30266, 5}, {30267, 6},  {30268, 7},
                                                         {32859, 22}, {32860, 23}};
// Node series: 0-5 reactions, 6-11 displacements.
inline constexpr Mv_ResultColumn MV_REACTION_COLUMNS[6] = {{30269, 0}, {30123, 1}, {30270, 2},
                                                           {30271, 3}, {30272, 4}, {30273, 5}};
inline constexpr Mv_ResultColumn MV_DISPLACEMENT_COLUMNS[6] = {{30560, 6}, {30561, 7},  {30562, 8},
                                                               {30563, 9}, {30564, 10}, {30565, 11}};
inline constexpr Mv_ResultColumn MV_DAMAGE_COLUMNS[22] = {
    {30431, 20}, {30690, -1}, {30822, -2}, {30691, -3}, {30663, 8},  {30665, 9},  {30667, 10}, {30669, 11},
    {30671, 12}, {30673, 13}, {30664, 14}, {30666, 15}, {30668, 16}, {30670, 17}, {30672, 18}, {30674, 19},
    {32861, 24}, {32862, 25}, {32863, 26}, {32864, 27}, {32865, 28}, {32866, 29}};
inline constexpr int MV_ELEMENT_CORNER = 30258;  // "Element"
inline constexpr int MV_NODE_CORNER = 30287;     // "Node"

// The value of a series at step s (its element s); false, and 0, before the first step
// or beyond the series.
bool mv_series_value(const Mv_RealSeries& series, int step, double& value);
// The failure letters of a failure word at node 1 (0), mid-length (1) or node 2 (2),
// joined by ",".
std::string mv_failure_letters(int word, int where);
// The failure letters of an element at a section and step; empty beyond its series.
std::string mv_element_failure_letters(const Mv_Results_Element& element, int where, int step);
// The row heading of an element: its id and "   -" for a horizontal one, "   |" else.
std::string mv_element_row_heading(const Mv_Results_Element& element);

// The step table of the load-displacement record (the analysis page's table).
inline constexpr int MV_LD_STEP_COLUMNS = 6;
inline constexpr int MV_LD_STEP_HEADINGS[MV_LD_STEP_COLUMNS] = {30657, 30659, 30658, 30660, 30082, 30900};
// The control node's displacement record, null when it has none.
const Mv_Results_Node* mv_control_node(const Mv_Results_Analysis& results);
// One value of the step row: 0 horizontal displacement [mm], 1 horizontal reaction
// [kN], 2 vertical displacement [mm], 3 vertical reaction [kN], 4 rotation, 5 largest
// convergence error [%]. The direction follows the analysis name's first letter.
double mv_load_displacement_value(const CDorsellDoc& doc, const Mv_Results_Analysis& results,
                                  const Mv_Results_Node& control, int row, int column);
// The error of the step exceeds one of the solver's tolerances.
bool mv_step_error_exceeds_tolerance(const CDorsellDoc& doc, double error_percent);

// The index of the ULS target step, the last recorded step at which both limit states
// still held (the last step when none did; the last step of the static analysis); -1
// without status words.
int mv_uls_target_step(const Mv_Results_Analysis& results);
