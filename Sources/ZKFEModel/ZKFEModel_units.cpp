// Units: the unit tables, the conversions between a named unit and the model's unit,
// and the derivation of the stress unit from the force and length units.
#include <string>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Each factor says how many of that unit make one base unit (N, m, kg, sec, Pa), so a value
// converts as x / from * to: 1500 N to kN is 1500 / 1 * 0.001 = 1.5. A unit's id is its position
// here, shared by the name and factor arrays and used as a literal in update_units, so a
// reordering must be carried through all three.
const char* const ZKFEModel::FORCE_UNITS[NUM_FORCE_UNITS] = {"N", "kN", "MN", "lbf", "kip"};
const double ZKFEModel::FORCE_UNITS_FACTOR[NUM_FORCE_UNITS] = {1.0, 0.001, 1e-6, 0.224809024733489,
                                                                0.000224809024733489};
const char* const ZKFEModel::LENGTH_UNITS[NUM_LENGTH_UNITS] = {"m", "mm", "in"};
const double ZKFEModel::LENGTH_UNITS_FACTOR[NUM_LENGTH_UNITS] = {1.0, 1000.0, 39.3700787401575};
// The degree sign is 0xB0 of the Windows Latin-1 code page.
const char* const ZKFEModel::TEMPERATURE_UNITS[NUM_TEMPERATURE_UNITS] = {"\xb0" "C", "\xb0" "K", "\xb0" "F"};
const double ZKFEModel::TEMPERATURE_UNITS_FACTOR[NUM_TEMPERATURE_UNITS] = {1.0, 1.0, 1.8};
// The shift is the reading at 0 °C, applied after scaling: 100 °C becomes 100 / 1 * 1.8 + 32 = 212
// °F.
const double ZKFEModel::TEMPERATURE_UNITS_SHIFT[NUM_TEMPERATURE_UNITS] = {0.0, 273.15, 32.0};
const char* const ZKFEModel::MASS_UNITS[NUM_MASS_UNITS] = {"kg", "ton", "lb", "kton", "g"};
const double ZKFEModel::MASS_UNITS_FACTOR[NUM_MASS_UNITS] = {1.0, 0.001, 2.20462, 1e-6, 1000.0};
const char* const ZKFEModel::TIME_UNITS[NUM_TIME_UNITS] = {"sec", "day", "min", "hour", "year"};
// The year counts 365 days: 1 / (365 * 86400).
const double ZKFEModel::TIME_UNITS_FACTOR[NUM_TIME_UNITS] = {1.0, 1.0 / 86400.0, 1.0 / 60.0, 1.0 / 3600.0,
                                                              3.1709791983764586e-08};
const char* const ZKFEModel::STRESS_UNITS[NUM_STRESS_UNITS] = {"Pa", "kPa", "MPa", "psi", "ksi"};
const double ZKFEModel::STRESS_UNITS_FACTOR[NUM_STRESS_UNITS] = {1.0, 0.001, 1e-6, 0.000145037680789469,
                                                                  1.45037680789469e-7};

namespace {

struct unit_table {
  const char* const* names;
  const double* factors;
  int count;
};

[[noreturn]] void raise_bad_type() {
  throw zk_make_exception<ZKException>(__LINE__, __FILE__, __TIMESTAMP__, "ZKUtils_MFC", 303, "0");
}

// An unknown type raises here and so never yields a table; convert_units relies on this as its
// only check of the type.
unit_table table_of(int type) {
  switch (type) {
    case ZK_UNITS_FORCE: return {ZKFEModel::FORCE_UNITS, ZKFEModel::FORCE_UNITS_FACTOR, ZKFEModel::NUM_FORCE_UNITS};
    case ZK_UNITS_LENGTH: return {ZKFEModel::LENGTH_UNITS, ZKFEModel::LENGTH_UNITS_FACTOR, ZKFEModel::NUM_LENGTH_UNITS};
    case ZK_UNITS_TEMPERATURE:
      return {ZKFEModel::TEMPERATURE_UNITS, ZKFEModel::TEMPERATURE_UNITS_FACTOR, ZKFEModel::NUM_TEMPERATURE_UNITS};
    case ZK_UNITS_MASS: return {ZKFEModel::MASS_UNITS, ZKFEModel::MASS_UNITS_FACTOR, ZKFEModel::NUM_MASS_UNITS};
    case ZK_UNITS_TIME: return {ZKFEModel::TIME_UNITS, ZKFEModel::TIME_UNITS_FACTOR, ZKFEModel::NUM_TIME_UNITS};
    case ZK_UNITS_STRESS: return {ZKFEModel::STRESS_UNITS, ZKFEModel::STRESS_UNITS_FACTOR, ZKFEModel::NUM_STRESS_UNITS};
    default: raise_bad_type();
  }
}

// A unit id outside its table is an impossible case.
double factor(const unit_table& t, int id) {
  if (id < 0 || id >= t.count) raise_bad_type();
  return t.factors[id];
}

// Error 329 with the input position: the name and the table's names joined by ",".
[[noreturn]] void raise_unknown_unit(const CString& name, const unit_table& t) {
  std::string list;
  for (int i = 0; i < t.count; ++i) list += (i ? "," : "") + std::string(t.names[i]);
  throw zk_make_exception_in<ZKInpFExc>(ZKZeltoStreams::zkinp_ptr(), __LINE__, __FILE__, __TIMESTAMP__,
                                        "ZKFEModel", 329, name, list);
}

// The match ignores case and the first hit wins, so "mn" gives id 2, the MN entry. A name that is
// not in the table never returns: it raises error 329.
int find_unit(const CString& name, const unit_table& t) {
  for (int i = 0; i < t.count; ++i)
    if (name.CompareNoCase(t.names[i]) == 0) return i;
  raise_unknown_unit(name, t);
}

}  // namespace

double ZKFEModel::convert_units(double x, int from_id, int to_id, int type, int difference) {
  const unit_table t = table_of(type);
  const double from = factor(t, from_id), to = factor(t, to_id);
  // A temperature difference must leave the shifts out: 10 °C as a reading is 50 °F, as a
  // difference 18 °F. For the other types the flag has no effect.
  if (type == ZK_UNITS_TEMPERATURE && difference == 0)
    return (x - TEMPERATURE_UNITS_SHIFT[from_id]) / from * to + TEMPERATURE_UNITS_SHIFT[to_id];
  return x / from * to;
}

double ZKFEModel::convert_from_units(double x, int unit_id, int type, int difference) {
  // The type indexes units[] before convert_units can check it, so the range has to be tested
  // first.
  if (type < 0 || type >= ZK_NUM_UNIT_TYPES) raise_bad_type();
  return convert_units(x, unit_id, units[type].id, type, difference);
}

double ZKFEModel::convert_to_units(double x, int unit_id, int type, int difference) {
  if (type < 0 || type >= ZK_NUM_UNIT_TYPES) raise_bad_type();
  return convert_units(x, units[type].id, unit_id, type, difference);
}

// Mass and length factors come from converting 1.0 of each, and the length factor is cubed for the
// volume. With a model in ton and mm, 7850 kg/m^3 gives 7850 * 0.001 / 1000^3 = 7.85e-9.
double ZKFEModel::convert_density_from_units(double x, int mass_id, int length_id, int d) {
  const double l = convert_length_from_units(1.0, length_id, d);
  return x * convert_mass_from_units(1.0, mass_id, d) / (l * l * l);
}

// Inverse of convert_density_from_units: with the same model in ton and mm, 7.85e-9 goes back to
// kg/m^3 as 7.85e-9 * 1000 / 0.001^3 = 7850.
double ZKFEModel::convert_density_to_units(double x, int mass_id, int length_id, int d) {
  const double l = convert_length_to_units(1.0, length_id, d);
  return x * convert_mass_to_units(1.0, mass_id, d) / (l * l * l);
}

// The names are the input and the ids follow from them, so this must run after a unit name changes
// and before the conversions that read units[].id. The stress unit is not looked up by name but
// overwritten from force and length, whose ids must be found first. When a name is unknown, the
// types handled before it already have their new ids.
void ZKFEModel::update_units() {
  for (int type : {ZK_UNITS_FORCE, ZK_UNITS_LENGTH, ZK_UNITS_TEMPERATURE, ZK_UNITS_MASS, ZK_UNITS_TIME}) {
    ZKModelUnit& u = units[type];
    // The table's temperature names carry the degree sign, so a bare "C" is completed to match;
    // without this it would raise error 329.
    if (type == ZK_UNITS_TEMPERATURE && u.name.GetLength() == 1) u.name = CString("\xb0") + u.name;
    u.id = find_unit(u.name, table_of(type));
  }
  // Rows hold positions in the force, length and stress tables: {0, 1, 2} reads N and mm give MPa,
  // {4, 2, 4} kip and in give ksi. A pair without a row, such as kN with mm, has no stress unit
  // and ends in error 329.
  static const struct {
    int force, length, stress;
  } stress_of[] = {{0, 0, 0}, {0, 1, 2}, {1, 0, 1}, {2, 0, 2}, {3, 2, 3}, {4, 2, 4}};
  const int force = units[ZK_UNITS_FORCE].id, length = units[ZK_UNITS_LENGTH].id;
  for (const auto& s : stress_of) {
    if (s.force == force && s.length == length) {
      units[ZK_UNITS_STRESS] = {STRESS_UNITS[s.stress], s.stress};
      return;
    }
  }
  const CString& l = units[ZK_UNITS_LENGTH].name;
  raise_unknown_unit(units[ZK_UNITS_FORCE].name + "/(" + l + "*" + l + ")^2", table_of(ZK_UNITS_STRESS));
}
