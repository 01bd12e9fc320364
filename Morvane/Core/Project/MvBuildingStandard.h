// Mv_Building_Standard: the project's building-code values, each reached by its text
// key: partial factors and concrete classes (EN 1992-1-1), masonry coefficients
// (EN 1996-1-1), the seismic tables (EN 1998-1), drift limits, the combination factors
// of ceiling loads and the defaults of new reinforcement. The built-in values are the
// Eurocode ones; a national annex replaces them from its table column.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"

// What the reinforcement coefficient reads of a reinforcement material: fyk [MPa], its
// Gamma_S for the situation flag (1 for the mean values) and the bar area [mm^2].
struct Mv_ReinforcementBarData {
  double fyk = 0.0;
  double gamma_s = 1.0;
  double bar_area = 0.0;
};

class Mv_Building_Standard {
 public:
  static constexpr int NUMERIC_KEY_COUNT = 265;
  static constexpr int TEXT_KEY_COUNT = 6;

  CString name;  // the national annex last loaded, empty until one was
  int32_t key_count = NUMERIC_KEY_COUNT + TEXT_KEY_COUNT;
  double values[NUMERIC_KEY_COUNT];
  CString soil_types[5];           // soil_type_1 .. soil_type_5
  CString default_importance_class;  // default_importanceClass

  Mv_Building_Standard();
  Mv_Building_Standard(const Mv_Building_Standard& src) = default;
  Mv_Building_Standard& operator=(const Mv_Building_Standard& src) = default;
  virtual ~Mv_Building_Standard() = default;

  // The numeric value of a key (exact, case-sensitive), none for another key.
  double* find_value(const char* key);
  const double* find_value(const char* key) const;
  double* get_value(const char* key) { return find_value(key); }
  // A text key stores the value and returns it; the change is logged unless quiet.
  // Any other key stores nothing and returns an empty text.
  CString set_text_value(const char* key, const CString& value, int quiet);
  // The stored text of a text key, empty for another key.
  CString get_text_value(const char* key) const;

  // The coefficient of a reinforced-concrete member from its longitudinal and its
  // transverse bars (null: material missing).
  double get_reinforcement_coefficient(const Mv_ReinforcementBarData* longitudinal,
                                       const Mv_ReinforcementBarData* transverse) const;

  // Loads the column of the annex from folder + "/Database/building_standards.csv":
  // 1 when the column exists and the table has one row per key (then name := annex),
  // else 0 with the standard unchanged. Unless quiet, the changes go to the change log.
  int load_from_csv(const CString& folder, const CString& annex, int quiet);

  // The project-file record, gated by the project-file version.
  virtual void Serialize(CArchive& ar);

  // The numeric keys in storage order, and the position of one (-1 when none).
  static const char* numeric_key(int index);
  static int numeric_key_index(const char* key);
  static const char* const TEXT_KEYS[TEXT_KEY_COUNT];
};
