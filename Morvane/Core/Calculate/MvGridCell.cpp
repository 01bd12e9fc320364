#include "Calculate/MvGridCell.h"

#include <charconv>
#include <cmath>

double mv_grid_cell_value(const Mv_GridCell& cell) {
  double value = 0.0;
  return mv_grid_cell_number(cell, value) ? value : 0.0;
}

bool mv_grid_cell_number(const Mv_GridCell& cell, double& value) {
  if (cell.is_number) {
    if (!std::isfinite(cell.number)) return false;
    value = cell.number;
    return true;
  }
  std::string t = cell.text;
  const std::size_t first = t.find_first_not_of(" \t");
  // No text, or a lone minus sign, is the number 0, as the edit fields' normaliser has it.
  if (first == std::string::npos) {
    value = 0.0;
    return true;
  }
  t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
  // Either separator, whatever the locale: the reading below is the C locale's.
  for (char& c : t)
    if (c == ',') c = '.';
  if (t == "-") {
    value = 0.0;
    return true;
  }
  const char* begin = t.c_str();
  if (*begin == '+') ++begin;
  const char* end = t.c_str() + t.size();
  double v = 0.0;
  const auto [stop, error] = std::from_chars(begin, end, v);
  if (error != std::errc() || stop != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}

double mv_round_to_decimals(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::floor(value * scale + 0.5) / scale;
}
