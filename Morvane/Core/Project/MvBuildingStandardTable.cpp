// The national annexes of the building standard: one column each of the installation's
// table, one row per key.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Project/MvBuildingStandard.h"
#include "Project/MvCsvText.h"
#include "Project/MvProjectDocument.h"

namespace {

bool differs(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

bool is_text_key(const char* key) {
  for (const char* text_key : Mv_Building_Standard::TEXT_KEYS)
    if (std::strcmp(text_key, key) == 0) return true;
  return false;
}

}  // namespace

// The column is read into a copy and taken over only when the row count matches, so a
// table that fails its check leaves the standard as it was; for the same reason the
// change-log lines are kept back until then. Empty cells are kept in place (read as
// "-"), so that a forgotten value never takes the next annex's value.
int Mv_Building_Standard::load_from_csv(const CString& folder, const CString& annex, int quiet) {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  const CString path = folder + "/Database/building_standards.csv";
  std::vector<std::string> lines;
  try {
    if (!mv_read_text_lines(path, lines)) return 0;
  } catch (const std::exception&) {
    if (doc != nullptr) doc->show_message_box(mv_localized_string(30745), MV_MB_ERROR);
    return 0;
  }
  if (lines.empty()) return 0;

  const std::vector<CString> header = mv_split_cells(lines[0].c_str(), ';');
  int column = -1;
  for (size_t k = 1; k < header.size(); ++k)
    if (header[k] == annex) column = static_cast<int>(k);
  if (column < 0) return 0;

  Mv_Building_Standard loaded(*this);
  std::vector<CString> changes;
  int count = 0;
  for (size_t l = 1; l < lines.size(); ++l) {
    if (lines[l].empty()) continue;
    ++count;
    const std::vector<CString> cells = mv_split_cells(lines[l].c_str(), ';');
    if (static_cast<int>(cells.size()) <= column) continue;
    const CString& key = cells[0];
    const CString cell = cells[column].IsEmpty() ? CString("-") : cells[column];
    if (is_text_key(key)) {
      const CString old = loaded.get_text_value(key);
      loaded.set_text_value(key, cell, 1);
      if (old != cell) {
        CString line;
        line.Format("%s: %s -> %s\n", key.GetString(), old.GetString(), cell.GetString());
        changes.push_back(line);
      }
      continue;
    }
    double* value = loaded.find_value(key);
    if (value == nullptr) continue;
    const double new_value = mv_read_number_cell(cell);
    if (differs(*value, new_value)) {
      CString line;
      line.Format("%s: %g -> %g\n", key.GetString(), *value, new_value);
      changes.push_back(line);
      *value = new_value;
    }
  }

  if (count != key_count) {
    if (doc != nullptr) {
      CString text;
      text.Format("In csv: %i, in program: %i", count, static_cast<int>(key_count));
      doc->show_message_box(text, MV_MB_ERROR);
    }
    return 0;
  }
  loaded.name = annex;
  *this = loaded;
  if (quiet == 0 && doc != nullptr) {
    const CString title = doc->load_localized_string(30450) + " " + annex + " - ";
    doc->report(title + doc->load_localized_string(31001) + "\n", MV_LOG_INFORMATION);
    for (const CString& line : changes) doc->report(line, MV_LOG_INFORMATION);
    doc->report(title + doc->load_localized_string(31002) + "\n\n", MV_LOG_INFORMATION);
  }
  return 1;
}
