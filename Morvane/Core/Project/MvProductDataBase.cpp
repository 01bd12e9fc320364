/*
 * Reads the brick and mortar catalogues of a country annex from semicolon-separated text files
 * into the lists of the product database. Both loaders skip the heading line, turn each further
 * row into one entry and append it to what is already there. They differ in how they treat blank
 * rows, text encoding and read errors. Each sets its own loaded mark, which tells that the file
 * was read, not that it gave any entries.
 */
#include "Project/MvProductDataBase.h"

#include <string>

#include "Project/MvCsvText.h"
#include "Project/MvProjectDocument.h"

namespace {

// Any text except an empty cell or a single space sets the flag, so "0" and "no" count as yes too.
bool flag_cell(const CString& cell) { return !cell.IsEmpty() && cell != " "; }

// Column handler of the brick catalogue (columns counted from 1).
void set_brick_column(Mv_CatalogueBrick& b, int column, const CString& cell) {
  auto number = [&] { return mv_read_number_cell(cell); };
  // Columns without a case, such as the first, are ignored.
  switch (column) {
    case 2: b.name = cell; break;
    case 3: b.group = mv_read_integer_cell(cell); break;
    case 4: b.fb = number(); break;
    case 5: b.depth = number(); break;
    case 6: b.length = number(); break;
    case 7: b.height = number(); break;
    case 8: b.infilled = flag_cell(cell); break;
    // Uses the depth from column 5, so the cells must be handled from left to right. With 300 in
    // the cell and a depth of 250 mm, the weight becomes 300 / 250 * 1000 = 1200 kg per cubic
    // metre.
    case 9:
      // kg per square metre of wall over the depth in mm; a brick without a depth has
      // no weight density to derive and keeps 0.
      if (b.depth > 0.0) b.set_weight(number() / b.depth * 1000.0);
      break;
    case 10: b.groove = flag_cell(cell); break;
    case 11: b.precision = flag_cell(cell); break;
    case 12: b.reinforcement = flag_cell(cell); break;
    case 13: b.confined = flag_cell(cell); break;
    case 14: b.picture = cell; break;
    case 15: b.product_sheet = cell; break;
    case 16: b.fk_dry_fix = number(); break;
    case 17: b.phi_fvk_dry_fix = number(); break;
    case 18: b.E = number(); break;
    case 19: b.G = number(); break;
    case 20: b.fbh = number(); break;
    case 21: b.E_dry_fix = number(); break;
    case 22: b.fvk0_dry_fix = number(); break;
    case 23: b.eps_mu = number(); break;
    case 24: b.fk_m5 = number(); break;
    case 25: b.fkh_m5 = number(); break;
    case 26: b.fvk0_m5 = number(); break;
    case 27: b.fk_thin_layer = number(); break;
    case 28: b.phi_fvk_thin_layer = number(); break;
    case 29: b.fvk0_thin_layer = number(); break;
    default: break;
  }
}

}  // namespace

CString Mv_CatalogueMortar::get_display_name() const {
  static const struct {
    const char* placeholder;
    int id;
  } words[] = {{"MV_NAME_GENERALPURPOSE", 30838},
               {"MV_NAME_LIGHTWEIGHT", 30839},
               {"MV_NAME_DRYFIX", 30840},
               {"MV_NAME_THINLAYER", 30841}};
  CString shown = name;
  // A placeholder is replaced wherever it stands in the name, and a name without one is shown as
  // it is. The stored name keeps the placeholder.
  for (const auto& w : words) shown.Replace(w.placeholder, mv_localized_string(w.id));
  return shown;
}

// The file is 8-bit Windows text. A line without any cell content (an empty line or
// one of separators only) is a blank row of the spreadsheet and makes no brick.
void Mv_Product_DataBase::load_bricks(const CString& path) {
  std::vector<std::string> lines;
  try {
    // A false return clears the loaded mark without a message, whereas an exception is reported to
    // the user and leaves mark and list as they were.
    if (!mv_read_text_lines(path, lines)) {
      bricks_loaded = 0;
      return;
    }
  } catch (const std::exception&) {
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document())
      doc->show_message_box(mv_localized_string(30741), MV_MB_ERROR);
    return;
  }
  for (size_t l = 1; l < lines.size(); ++l) {
    if (lines[l].find_first_not_of("; \t") == std::string::npos) continue;
    Mv_CatalogueBrick brick;
    const std::vector<CString> cells = mv_split_cells(mv_cp1252_to_utf8(lines[l]), ';');
    // Index 0 is column 1. A short row leaves the remaining fields at their defaults, and cells
    // after the 29th are dropped.
    for (size_t c = 0; c < cells.size() && c < 29; ++c) set_brick_column(brick, static_cast<int>(c) + 1, cells[c]);
    // A unit without a depth makes a wall of no thickness: it is left out of the catalogue.
    if (!(brick.depth > 0.0)) {
      if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document()) {
        CString text;
        text.Format("Warning: brick catalogue line %d (%s) has no depth and is left out.\n", static_cast<int>(l) + 1,
                    brick.name.GetString());
        doc->report(text, MV_LOG_WARNING);
      }
      continue;
    }
    bricks.push_back(brick);
  }
  bricks_loaded = 1;
}

void Mv_Product_DataBase::load_mortars(const CString& path) {
  std::vector<std::string> lines;
  // There is no catch here, so an exception from reading goes on to the caller.
  if (!mv_read_text_lines(path, lines)) {
    mortars_loaded = 0;
    return;
  }
  for (size_t l = 1; l < lines.size(); ++l) {
    // The cut counts bytes and comes before the text is checked and split, so cells beyond it are
    // lost.
    if (lines[l].size() > 2047) lines[l].resize(2047);
    // The first empty line ends the catalogue, unlike in load_bricks, where reading goes on after
    // it.
    if (lines[l].empty()) break;
    const std::vector<CString> cells = mv_split_cells_skip_empty(mv_checked_utf8(lines[l]), ';');
    Mv_CatalogueMortar mortar;
    if (cells.size() > 0) mortar.name = cells[0];
    if (cells.size() > 1) mortar.kind = mv_read_integer_cell(cells[1]);
    if (cells.size() > 2) mortar.fm = mv_read_number_cell(cells[2]);
    // Multiplying by 1000 and dividing by 9.8 turns kN into kg: a cell of 19.6 gives 2000.
    if (cells.size() > 3) mortar.set_weight(mv_read_number_cell(cells[3]) * 1000.0 / 9.8);
    mortars.push_back(mortar);
  }
  mortars_loaded = 1;
}

// A failure to open the brick file does not stop the mortars from loading.
void Mv_Product_DataBase::load_annex(const CString& folder, const CString& annex) {
  load_bricks(bricks_path(folder, annex));
  load_mortars(mortars_path(folder, annex));
}

// Needed before another annex is loaded, because the loaders append and the entries of both would
// mix.
void Mv_Product_DataBase::clear() {
  bricks.clear();
  mortars.clear();
  bricks_loaded = 0;
}

// The annex is used as a directory name: folder "/data" and annex "Italy" give
// "/data/Database/Countries/Italy/Bricks-catalogue.csv".
CString Mv_Product_DataBase::bricks_path(const CString& folder, const CString& annex) {
  CString path;
  path.Format("%s/Database/Countries/%s/Bricks-catalogue.csv", folder.GetString(), annex.GetString());
  return path;
}

CString Mv_Product_DataBase::mortars_path(const CString& folder, const CString& annex) {
  CString path;
  path.Format("%s/Database/Countries/%s/Mortars-catalogue.csv", folder.GetString(), annex.GetString());
  return path;
}
