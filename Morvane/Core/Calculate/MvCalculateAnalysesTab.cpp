/*
 * Answers the grid's queries and applies its clicks directly to the project's switch array, which
 * is held by reference, so a change needs no separate store step. Grid cells map row by row onto
 * the first sixteen flags, and the static switch follows them. The click handlers change flags
 * first and then recount all seventeen to refresh the button's state and label; set_cell alone
 * leaves that refresh to its caller.
 */
#include "Calculate/MvCalculateAnalysesTab.h"

#include <string>
#include <utility>

#include "Project/MvAnalysisRecords.h"

namespace {

const char* const ROW_HEADINGS[4] = {"+X", "-X", "+Y", "-Y"};
constexpr int CORNER_HEADING = 30179;
constexpr int FIRST_COLUMN_HEADING = 30180;
constexpr int CHECK_ALL = 30723, UNCHECK_ALL = 32854;
constexpr int STATIC_SWITCH = 16;

}  // namespace

Mv_Calculate_AnalysesTab::Mv_Calculate_AnalysesTab(Mv_AnalysisTypes& switches_,
                                                   std::function<std::string(int)> lookup_)
    : switches(switches_), lookup(std::move(lookup_)) {}

// Row 2, column 3 gives index 11. Nothing is checked here, so callers must pass a row and column
// inside the grid.
int32_t& Mv_Calculate_AnalysesTab::flag(int column, int row) const { return switches.flags[4 * row + column]; }

bool Mv_Calculate_AnalysesTab::switch_on(int column, int row) const {
  if (column < 0 || column >= COLUMNS || row < 0 || row >= ROWS) return false;
  return flag(column, row) != 0;
}

bool Mv_Calculate_AnalysesTab::all_switches_on() const {
  for (int i = 0; i < SWITCH_COUNT; ++i)
    if (switches.flags[i] == 0) return false;
  return true;
}

int Mv_Calculate_AnalysesTab::get_cell(int column, int row, Mv_GridCell& cell) const {
  if (row == -1 && column == -1) {
    cell.set_text(lookup(CORNER_HEADING));
    return 0;
  }
  if (row == -1 && column >= 0 && column < COLUMNS) {
    // The four column headings need consecutive string ids: column 3 reads 30183.
    cell.set_text(lookup(FIRST_COLUMN_HEADING + column));
    return 0;
  }
  if (column == -1 && row >= 0 && row < ROWS) {
    cell.set_text(ROW_HEADINGS[row]);
    return 0;
  }
  if (column < 0 || column >= COLUMNS || row < 0 || row >= ROWS) return MV_UG_NA;
  const bool on = flag(column, row) != 0;
  cell.set_text(on ? "\xE2\x88\x9A" : "");  // "√"
  if (!on) {
    // The combinations that the row does not compute.
    const bool eccentricity_cell = column < 2;
    // Columns 0 and 1 form one pair, 2 and 3 the other. With only column 2 on in a row, the cells
    // at 0 and 1 are marked, while column 3 stays plain.
    const bool other_pair_on = eccentricity_cell ? flag(2, row) != 0 || flag(3, row) != 0
                                                 : flag(0, row) != 0 || flag(1, row) != 0;
    if (other_pair_on) {
      cell.set_back_color(MV_GRID_UNUSED_SWITCH_BACK);
      std::string heading = lookup(FIRST_COLUMN_HEADING + column);
      // A line break followed by a space is replaced as two characters, so the tip gets one space,
      // not two. Each pass removes a break, which ends the loop.
      for (std::size_t at = heading.find("\n"); at != std::string::npos; at = heading.find("\n"))
        heading.replace(at, heading[at + 1] == ' ' ? 2 : 1, " ");
      cell.tool_tip = std::string(ROW_HEADINGS[row]) + " is not computed with " + heading +
                      ": an analysis takes a checked eccentricity and a checked distribution of its row. "
                      "Click to check it.";
    }
  }
  return 0;
}

int Mv_Calculate_AnalysesTab::set_cell(int column, int row, const Mv_GridCell&) {
  if (column < 0 || column >= COLUMNS || row < 0 || row >= ROWS) return MV_UG_NA;
  int32_t& f = flag(column, row);
  f = f != 0 ? 0 : 1;
  return 0;
}

void Mv_Calculate_AnalysesTab::click_cell(int column, int row) {
  set_cell(column, row, Mv_GridCell());
  update_check_all_button();
}

void Mv_Calculate_AnalysesTab::click_column_heading(int column) {
  if (column < 0 || column >= COLUMNS) return;
  bool all_on = true;
  // The whole column is read before any flag is written: 1, 1, 0, 1 becomes all on, and the next
  // click turns all off.
  for (int row = 0; row < ROWS; ++row) all_on = all_on && flag(column, row) != 0;
  for (int row = 0; row < ROWS; ++row) flag(column, row) = all_on ? 0 : 1;
  update_check_all_button();
}

void Mv_Calculate_AnalysesTab::click_row_heading(int row) {
  if (row < 0 || row >= ROWS) return;
  bool all_on = true;
  for (int column = 0; column < COLUMNS; ++column) all_on = all_on && flag(column, row) != 0;
  for (int column = 0; column < COLUMNS; ++column) flag(column, row) = all_on ? 0 : 1;
  update_check_all_button();
}

void Mv_Calculate_AnalysesTab::check_all() {
  // Decided once before the loop, since writing flags would change the answer. With the grid full
  // but static off, this switches everything on.
  const int value = all_switches_on() ? 0 : 1;
  all_switched_on = value;
  check_all_text_string = value == 1 ? UNCHECK_ALL : CHECK_ALL;
  for (int i = 0; i < SWITCH_COUNT; ++i) switches.flags[i] = value;
}

void Mv_Calculate_AnalysesTab::toggle_static() {
  switches.flags[STATIC_SWITCH] = switches.flags[STATIC_SWITCH] != 0 ? 0 : 1;
  update_check_all_button();
}

void Mv_Calculate_AnalysesTab::update_check_all_button() {
  all_switched_on = all_switches_on() ? 1 : 0;
  check_all_text_string = all_switched_on != 0 ? UNCHECK_ALL : CHECK_ALL;
}
