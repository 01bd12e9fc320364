#include "Calculate/MvGridCell.h"

#include <cmath>
#include <cstdlib>

double mv_grid_cell_value(const Mv_GridCell& cell) {
  if (cell.is_number) return cell.number;
  if (cell.text.empty() || cell.text == "-") return 0.0;
  const char* begin = cell.text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value)) return 0.0;
  return value;
}

double mv_round_to_decimals(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::floor(value * scale + 0.5) / scale;
}
