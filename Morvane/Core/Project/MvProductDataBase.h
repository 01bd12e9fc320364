// The product catalogues of a national annex: the masonry units of
// "Database/Countries/<annex>/Bricks-catalogue.csv" (8-bit Windows text) and the mortars
// of "Mortars-catalogue.csv" (UTF-8), from which the user picks a project's bricks and
// mortars. Texts are kept as UTF-8 in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "ClassLib/ClassLib.h"

// One masonry unit of the catalogue, with the fields the brick material takes over; the
// numbers in the brick's own declared order. Strengths in MPa, sizes in mm.
struct Mv_CatalogueBrick {
  CString name;
  int32_t group = 1;  // masonry unit group 1..4
  double fb = 0.0;
  double fbh = 0.0;  // 0: the standard's default of the unit group
  double fk_dry_fix = 0.0;
  double phi_fvk_dry_fix = 0.0;
  double E_dry_fix = 0.0;
  double fvk0_dry_fix = 0.0;
  double eps_mu = 0.0;
  double fk_m5 = 0.0;
  double fkh_m5 = 0.0;
  double fvk0_m5 = 0.0;
  double fk_thin_layer = 0.0;  // 0..50
  double phi_fvk_thin_layer = 0.0;
  double fvk0_thin_layer = 0.0;
  double E = 0.0;
  double G = 0.0;
  double length = 0.0;
  double depth = 0.0;
  double height = 0.0;
  int32_t precision = 0;
  int32_t groove = 0;
  int32_t infilled = 0;
  int32_t reinforcement = 0;
  int32_t confined = 0;
  CString picture;
  CString product_sheet;
  double weight = 0.0;  // kg/m^3

  // The weight density the brick material takes through its weight setter.
  double get_weight() const { return weight; }
  void set_weight(double w) { weight = w; }
};

// One mortar of the catalogue.
struct Mv_CatalogueMortar {
  CString name;  // may hold the kind placeholders, replaced only for display
  int32_t kind = 0;  // 1 thin-layer, 2 dry-fix, 3 general purpose, 4 lightweight
  double fm = 0.0;   // MPa
  double weight = 0.0;  // kg/m^3

  double get_weight() const { return weight; }
  void set_weight(double w) { weight = w; }
  // The name with the kind placeholders as the localized words.
  CString get_display_name() const;
};

class Mv_Product_DataBase {
 public:
  std::vector<Mv_CatalogueBrick> bricks;
  std::vector<Mv_CatalogueMortar> mortars;
  int32_t bricks_loaded = 0;
  int32_t mortars_loaded = 0;

  virtual ~Mv_Product_DataBase() = default;

  // Appends the bricks of the file; bricks_loaded 1 when it was read, 0 when it cannot be opened.
  void load_bricks(const CString& path);
  // Appends the mortars of the file up to its first empty line; mortars_loaded likewise.
  void load_mortars(const CString& path);
  // Both catalogues of an annex under the installation folder.
  void load_annex(const CString& folder, const CString& annex);
  // Empties both lists; bricks_loaded := 0.
  void clear();

  // The two catalogue files of an annex.
  static CString bricks_path(const CString& folder, const CString& annex);
  static CString mortars_path(const CString& folder, const CString& annex);
};
