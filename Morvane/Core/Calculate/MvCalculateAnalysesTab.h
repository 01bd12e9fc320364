// The Analyses tab of the calculate panel without its widgets: the 4 x 4 selection grid of
// the sixteen pushover analyses (rows +X, -X, +Y, -Y; columns positive and negative random
// eccentricity, modal and uniform distribution of the seismic force), the static switch,
// Check all, and the run state that the panel keeps on this tab. An analysis of a
// direction is computed when both its eccentricity switch and its distribution switch
// are on; the switches are the project's and only choose what the next run computes.
#pragma once

#include <functional>
#include <string>

#include "Calculate/MvGridCell.h"

class Mv_AnalysisTypes;

// Back colour of a switch that is off while the row has a switch of the other pair on.
inline constexpr uint32_t MV_GRID_UNUSED_SWITCH_BACK = mv_rgb(255, 194, 191);

class Mv_Calculate_AnalysesTab {
 public:
  static constexpr int ROWS = 4;
  static constexpr int COLUMNS = 4;
  static constexpr int SWITCH_COUNT = 17;  // the sixteen of the grid and the static one

  // The strings come from lookup (the interface language).
  Mv_Calculate_AnalysesTab(Mv_AnalysisTypes& switches, std::function<std::string(int)> lookup);

  // ---- the grid's data source ----
  int get_number_rows() const { return ROWS; }
  int get_number_columns() const { return COLUMNS; }
  // Headings are row -1 / column -1; 0, or MV_UG_NA for a cell the grid does not have.
  int get_cell(int column, int row, Mv_GridCell& cell) const;
  // Any value written to a switch cell inverts it; other cells are refused (MV_UG_NA).
  int set_cell(int column, int row, const Mv_GridCell& cell);

  // ---- clicks (on the button's release) ----
  void click_cell(int column, int row);
  // All four switches of the column / row off when they are all on, else all on.
  void click_column_heading(int column);
  void click_row_heading(int row);

  // ---- buttons ----
  // Check all: everything off when all seventeen are on, else everything on.
  void check_all();
  // The static check box.
  void toggle_static();
  // The button reads "Uncheck all" exactly while all seventeen switches are on.
  void update_check_all_button();
  void update_texts() { update_check_all_button(); }

  bool switch_on(int column, int row) const;
  bool all_switches_on() const;
  int check_all_text_id() const { return check_all_text_string; }
  std::string check_all_text() const { return lookup(check_all_text_string); }
  std::string static_text() const { return lookup(30327); }

  // ---- the run state of the calculate panel ----
  int current_analysis_index = -1;  // the analysis being run; in stepping mode the next one
  int input_written = 0;            // stepping: the input of the current analysis waits to be run
  int stepping_started = 0;         // stepping: the Run button reads "Continue"
  int all_switched_on = 0;

 private:
  int32_t& flag(int column, int row) const;

  Mv_AnalysisTypes& switches;
  std::function<std::string(int)> lookup;
  int check_all_text_string = 30723;
};
