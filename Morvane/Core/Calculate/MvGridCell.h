// The cell of the program's tables as a data source fills it, and the two rules that every
// editable table shares: how an edited cell is read as a number and how it is rounded to
// the decimals its column keeps. The display (drawing, editors) is the grid widget's.
#pragma once

#include <cstdint>
#include <string>

// A colour as the platform stores it (red in the low byte).
constexpr uint32_t mv_rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
inline constexpr uint32_t MV_GRID_SELECTED_BACK = mv_rgb(0, 153, 255);
inline constexpr uint32_t MV_GRID_WARNING_TEXT = mv_rgb(255, 0, 0);
inline constexpr uint32_t MV_GRID_DEFAULT_BACK = mv_rgb(255, 255, 255);
// A data source's answer for a cell it does not have.
inline constexpr int MV_UG_NA = -1;

struct Mv_GridCell {
  std::string text;
  bool has_text = false;
  bool is_number = false;
  double number = 0.0;
  int decimals = 0;
  bool has_back_color = false;
  uint32_t back_color = MV_GRID_DEFAULT_BACK;
  bool has_text_color = false;
  uint32_t text_color = 0;
  // An edit of the cell must be a number (number cells, and text cells that show one).
  bool takes_number = false;
  // Shown when the pointer rests on the cell ("" for none).
  std::string tool_tip;
  // A check box, whose text is "1" when it is checked and "0" when not.
  bool check_box = false;

  void set_text(const std::string& value) {
    text = value;
    has_text = !value.empty();
    is_number = false;
  }
  void set_number(double value, int number_decimals) {
    number = value;
    is_number = true;
    takes_number = true;
    decimals = number_decimals;
    text.clear();
    has_text = false;
  }
  void set_check_box(bool checked) {
    set_text(checked ? "1" : "0");
    check_box = true;
  }
  void set_back_color(uint32_t color) {
    back_color = color;
    has_back_color = true;
  }
};

// The number of an edited cell: its number, else its text read as a number ("-" and a
// text that is no number give 0).
double mv_grid_cell_value(const Mv_GridCell& cell);
// The number an edited cell holds: its number, else its whole text read as a number
// with a decimal point or a decimal comma, blanks around it allowed ("2,5" is 2.5, "1e3"
// is 1000); an empty text and a lone "-" are 0. false for a text that is no number
// ("abc", "2.5 m", "2,5,1"), which an edit must not store.
bool mv_grid_cell_number(const Mv_GridCell& cell, double& value);
// The message of an edit of a number cell that is no number.
inline constexpr const char* MV_GRID_NOT_A_NUMBER = "Please enter a number.";
// The value kept with that many decimals: times 10^decimals, plus one half, floored,
// divided again.
double mv_round_to_decimals(double value, int decimals);
