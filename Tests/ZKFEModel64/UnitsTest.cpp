// Units: the conversion tables, the model's conversions and the UNITS command with the
// stress unit it derives and its errors.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "ModelTestFixture.h"

namespace {

// One raw byte, not UTF-8: the temperature names are compared byte for byte, so this file has to
// build exactly the single-byte sign that the tables hold.
const std::string kDeg = "\xb0";

// One unit of a table against its base unit (id 0): the factor is the number of that
// unit in one base unit.
struct FactorCase {
  // The name is both the expected table entry and the label printed when a factor check fails.
  const char* name;
  // The type picks the table and the id the row in it. Type 2, temperature, has no rows below,
  // because a factor alone cannot describe units whose zero points differ.
  int type, id;
  double factor;
};

// Each factor reads as "one base unit is this many of the unit": 1 N is 0.001 kN, and 1 sec is
// 1/3600 hour. A year counts 365 days, without leap days.
const std::vector<FactorCase> kFactors = {
    {"N", 0, 0, 1.0},           {"kN", 0, 1, 0.001},          {"MN", 0, 2, 1e-6},
    {"lbf", 0, 3, 0.224809024733489}, {"kip", 0, 4, 0.000224809024733489},
    {"m", 1, 0, 1.0},           {"mm", 1, 1, 1000.0},         {"in", 1, 2, 39.3700787401575},
    {"kg", 3, 0, 1.0},          {"ton", 3, 1, 0.001},         {"lb", 3, 2, 2.20462},
    {"kton", 3, 3, 1e-6},       {"g", 3, 4, 1000.0},
    {"sec", 4, 0, 1.0},         {"day", 4, 1, 1.0 / 86400.0}, {"min", 4, 2, 1.0 / 60.0},
    {"hour", 4, 3, 1.0 / 3600.0}, {"year", 4, 4, 1.0 / (365.0 * 86400.0)},
    {"Pa", 5, 0, 1.0},          {"kPa", 5, 1, 0.001},         {"MPa", 5, 2, 1e-6},
    {"psi", 5, 3, 0.000145037680789469}, {"ksi", 5, 4, 1.45037680789469e-7},
};

TEST(Units, TablesHoldTheNamesAndFactors) {
  // The order has to follow the type numbers 0 to 5, since the type of a case indexes this array
  // directly.
  const char* const* names[] = {ZKFEModel::FORCE_UNITS, ZKFEModel::LENGTH_UNITS, ZKFEModel::TEMPERATURE_UNITS,
                                ZKFEModel::MASS_UNITS,  ZKFEModel::TIME_UNITS,   ZKFEModel::STRESS_UNITS};
  for (const FactorCase& c : kFactors) {
    EXPECT_STREQ(names[c.type][c.id], c.name);
    // One base unit in the unit, and back.
    EXPECT_NEAR(ZKFEModel::convert_units(1.0, 0, c.id, c.type, 0), c.factor, 1e-12 * c.factor) << c.name;
    // The way back sets the difference flag to 1 while the way out uses 0. Both must agree with
    // the same factor, because only temperatures have a shift that the flag could drop. The
    // tolerance is absolute here, as the expected value is 1; on the way out it is scaled by the
    // factor, which goes down to about 3e-8 for the year.
    EXPECT_NEAR(ZKFEModel::convert_units(c.factor, c.id, 0, c.type, 1), 1.0, 1e-12) << c.name;
  }
  EXPECT_EQ(std::string(ZKFEModel::TEMPERATURE_UNITS[0]), kDeg + "C");
  EXPECT_EQ(std::string(ZKFEModel::TEMPERATURE_UNITS[1]), kDeg + "K");
  EXPECT_EQ(std::string(ZKFEModel::TEMPERATURE_UNITS[2]), kDeg + "F");
}

// Conversions between two units of a table, by hand.
TEST(Units, ConvertBetweenUnits) {
  // The ids index the table of the given type. With the difference flag set, a temperature is
  // treated as an interval and both shifts are left out: 20 C becomes 20 * 1.8 + 32 = 68 F as a
  // reading, but 20 * 1.8 = 36 F as a difference.
  struct Case {
    const char* name;
    double x;
    int from, to, type, difference;
    double expected;
  } cases[] = {
      {"kip to lbf", 1.0, 4, 3, 0, 0, 1000.0},
      {"MN to kN", 2.5, 2, 1, 0, 0, 2500.0},
      {"in to mm", 1.0, 2, 1, 1, 0, 25.4},
      {"mm to m", 9806.65, 1, 0, 1, 0, 9.80665},
      {"kton to ton", 1.0, 3, 1, 3, 0, 1000.0},
      {"lb to kg", 2.20462, 2, 0, 3, 0, 1.0},
      {"day to hour", 1.0, 1, 3, 4, 0, 24.0},
      {"year to day", 1.0, 4, 1, 4, 0, 365.0},
      {"ksi to psi", 1.0, 4, 3, 5, 0, 1000.0},
      {"MPa to psi", 1.0, 2, 3, 5, 0, 145.037680789469},
      {"MPa to kPa, difference flag ignored", 1.0, 2, 1, 5, 1, 1000.0},
      // Temperatures: (x - shift[from]) / factor[from] * factor[to] + shift[to].
      {"20 C to F", 20.0, 0, 2, 2, 0, 68.0},
      {"20 C to F, difference", 20.0, 0, 2, 2, 1, 36.0},
      {"0 C to K", 0.0, 0, 1, 2, 0, 273.15},
      {"373.15 K to C", 373.15, 1, 0, 2, 0, 100.0},
      {"212 F to C", 212.0, 2, 0, 2, 0, 100.0},
      {"32 F to K", 32.0, 2, 1, 2, 0, 273.15},
      {"10 K to C, difference", 10.0, 1, 0, 2, 1, 10.0},
      {"18 F to K, difference", 18.0, 2, 1, 2, 1, 10.0},
  };
  // The tolerance is relative, so that 2500 and 1 are held to the same number of digits; the lower
  // bound of 1 would keep it from vanishing for an expected value near zero.
  for (const Case& c : cases)
    EXPECT_NEAR(ZKFEModel::convert_units(c.x, c.from, c.to, c.type, c.difference), c.expected,
                1e-9 * std::max(1.0, std::fabs(c.expected)))
        << c.name;
}

TEST_F(FEModelTest, TypeOutsideTheTablesIsAnAssertion) {
  auto model = model_with_switches({});
  // Types run from 0 to 5, so 6 and -1 fall just outside on either side. Ids are checked against
  // the table of their own type: 3 is a valid force unit but one past the end for lengths. The
  // last two calls go through a model, to show that its conversions end in the same check.
  const std::function<void()> calls[] = {
      [] { ZKFEModel::convert_units(1.0, 0, 0, 6, 0); },
      [] { ZKFEModel::convert_units(1.0, 0, 0, -1, 0); },
      [] { ZKFEModel::convert_units(1.0, 3, 0, 1, 0); },  // no length unit 3
      [] { ZKFEModel::convert_units(1.0, 0, -1, 0, 0); },
      [&] { model->convert_from_units(1.0, 0, 6, 0); },
      [&] { model->convert_to_units(1.0, 0, -1, 0); },
  };
  for (const auto& call : calls) {
    const RaisedError r = raised(call);
    EXPECT_EQ(r.number, 303);
    EXPECT_EQ(r.module, "ZKUtils_MFC");
    EXPECT_NE(r.text.find("Assertion error in expression: 0"), std::string::npos) << r.text;
  }
}

// A new model works in MN, m, C, kton, sec and MPa.
TEST_F(FEModelTest, ModelConversionsUseTheModelUnits) {
  auto model = model_with_switches({});
  // 1 kN is 0.001 MN; 1 kg/m^3 is 1e-6 kton/m^3.
  EXPECT_NEAR(model->convert_force_from_units(1.0, 1, 0), 0.001, 1e-15);
  // In the force conversions the second argument is the id of the outside unit, here 1 for kN, and
  // the third is the difference flag. The other side is always the unit the model has at the time
  // of the call.
  EXPECT_NEAR(model->convert_force_to_units(0.001, 1, 0), 1.0, 1e-12);
  // Densities take a mass id and then a length id: 0, 0 is kg and m. With the model in kton and m
  // only the mass part changes, 2400 * 1e-6 = 0.0024.
  EXPECT_NEAR(model->convert_density_from_units(2400.0, 0, 0, 0), 0.0024, 1e-15);
  EXPECT_NEAR(model->convert_density_to_units(0.0024, 0, 0, 0), 2400.0, 1e-9);
  // 30 MPa is 30e6 Pa; 68 F is 20 C.
  EXPECT_NEAR(model->convert_stress_to_units(30.0, 0, 0), 30e6, 1e-6);
  EXPECT_NEAR(model->convert_temperature_from_units(68.0, 2, 0), 20.0, 1e-12);

  // The text reaches read_units through this object, not through an argument, so it has to exist
  // before the call. FORCE is given twice on purpose: the later N must be in place when the stress
  // unit is derived, because kN with mm has none and would raise error 329.
  EngineInput input("FORCE \"kN\" LENGTH \"mm\" FORCE \"N\" MASS \"kg\" TEMPERATURE \"F\"");
  model->read_units();
  // 9.80665 m in mm.
  EXPECT_NEAR(model->convert_length_from_units(9.80665, 0, 0), 9806.65, 1e-9);
  EXPECT_NEAR(model->convert_length_to_units(9806.65, 0, 0), 9.80665, 1e-12);
  // 2400 kg/m^3 in kg/mm^3: 2400 / 1000^3.
  EXPECT_NEAR(model->convert_density_from_units(2400.0, 0, 0, 0), 2.4e-6, 1e-18);
  // 2 t/m^3 in kg/mm^3 and back.
  EXPECT_NEAR(model->convert_density_from_units(2.0, 1, 0, 0), 2e-6, 1e-18);
  // Mass id 1 is ton, so 2e-6 kg/mm^3 is 2e-6 * 1000^3 = 2000 kg/m^3, or 2 ton/m^3.
  EXPECT_NEAR(model->convert_density_to_units(2e-6, 1, 0, 0), 2.0, 1e-12);
  EXPECT_NEAR(model->convert_temperature_from_units(20.0, 0, 0), 68.0, 1e-12);
  EXPECT_NEAR(model->convert_temperature_from_units(20.0, 0, 1), 36.0, 1e-12);
  // The model now works in F and id 1 is K: (68 - 32) / 1.8 + 273.15 = 293.15.
  EXPECT_NEAR(model->convert_temperature_to_units(68.0, 1, 0), 293.15, 1e-12);
  // TIME was not among the words read, so the model still counts in sec.
  EXPECT_NEAR(model->convert_time_to_units(86400.0, 1, 0), 1.0, 1e-12);
  EXPECT_NEAR(model->convert_mass_to_units(1000.0, 1, 0), 1.0, 1e-12);
}

TEST_F(FEModelTest, NewModelUnits) {
  auto model = model_with_switches({});
  // The temperature of a new model is a plain "C". The sign is put in front only once read_units
  // has run, even if it finds no words, as the "no words" case below expects.
  const char* names[] = {"MN", "m", "C", "kton", "sec", "MPa"};
  const int ids[] = {2, 0, 0, 3, 0, 2};
  // The units array of the model is indexed by the same type numbers as the conversion tables.
  for (int t = 0; t < ZK_NUM_UNIT_TYPES; ++t) {
    EXPECT_EQ(std::string(model->units[t].name.GetString()), names[t]) << t;
    EXPECT_EQ(model->units[t].id, ids[t]) << t;
  }
}

// UNITS through the model's reader: names, ids and the derived stress unit.
struct UnitsCase {
  // This becomes the suffix of the test name, so it must stay unique after its other characters
  // are turned into underscores.
  const char* name;
  const char* input;
  // Names are expected as typed in the input, apart from the temperature sign, while the ids show
  // which table row was matched.
  std::vector<std::string> names;  // force, length, temperature, mass, time, stress
  std::vector<int> ids;
};
// GoogleTest finds this overload through the namespace of the type and prints the command text
// instead of the raw bytes of the struct.
void PrintTo(const UnitsCase& c, std::ostream* os) { *os << c.input; }

// The stress unit is the one equal to force per squared length: kN/m^2 is kPa, N/mm^2 is 1e6 Pa
// and so MPa, kip/in^2 is ksi. Words left out keep the units of a new model, so a lone FORCE is
// combined with m. The literal "\xb0" "f" is split because f is a hex digit and would otherwise be
// taken into the escape.
const std::vector<UnitsCase> kUnitsCases = {
    {"only force and length", "UNITS FORCE \"kN\" LENGTH \"m\"",
     {"kN", "m", kDeg + "C", "kton", "sec", "kPa"}, {1, 0, 0, 3, 0, 1}},
    {"case ignored", "UNITS FORCE \"kn\"", {"kn", "m", kDeg + "C", "kton", "sec", "kPa"}, {1, 0, 0, 3, 0, 1}},
    {"N and m", "UNITS FORCE \"N\"", {"N", "m", kDeg + "C", "kton", "sec", "Pa"}, {0, 0, 0, 3, 0, 0}},
    {"N and mm", "UNITS FORCE \"N\" LENGTH \"mm\"", {"N", "mm", kDeg + "C", "kton", "sec", "MPa"}, {0, 1, 0, 3, 0, 2}},
    {"lbf and in", "UNITS FORCE \"lbf\" LENGTH \"in\" MASS \"lb\" TIME \"min\"",
     {"lbf", "in", kDeg + "C", "lb", "min", "psi"}, {3, 2, 0, 2, 2, 3}},
    {"kip and in", "UNITS LENGTH \"in\" FORCE \"KIP\"", {"KIP", "in", kDeg + "C", "kton", "sec", "ksi"},
     {4, 2, 0, 3, 0, 4}},
    {"one-letter temperature", "UNITS TEMPERATURE \"K\"", {"MN", "m", kDeg + "K", "kton", "sec", "MPa"},
     {2, 0, 1, 3, 0, 2}},
    {"temperature with its sign", "UNITS TEMPERATURE \"\xb0" "f\" TIME \"YEAR\" MASS \"g\"",
     {"MN", "m", kDeg + "f", "g", "YEAR", "MPa"}, {2, 0, 2, 4, 4, 2}},
    {"no words", "UNITS", {"MN", "m", kDeg + "C", "kton", "sec", "MPa"}, {2, 0, 0, 3, 0, 2}},
};

class UnitsCommand : public FEModelTest, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(UnitsCommand, SetsNamesIdsAndStress) {
  const UnitsCase& c = GetParam();
  auto model = model_with_switches({});
  // NEXT is no unit keyword; it stands behind the command to show that read_units stops there
  // without consuming it.
  EngineInput input(std::string(c.input) + " NEXT");
  // The command word is taken off first, since read_units starts at the words after it.
  ASSERT_EQ(input.next_word(), "UNITS");
  model->read_units();
  for (int t = 0; t < ZK_NUM_UNIT_TYPES; ++t) {
    EXPECT_EQ(std::string(model->units[t].name.GetString()), c.names[t]) << t;
    EXPECT_EQ(model->units[t].id, c.ids[t]) << t;
  }
  EXPECT_EQ(input.next_word(), "NEXT");  // the word that ends the command stays
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitsCommand, ::testing::ValuesIn(kUnitsCases), [](const auto& info) {
  std::string n = info.param.name;
  // GoogleTest accepts only letters, digits and underscores in these names. The cast matters
  // because isalnum is undefined for negative char values.
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// Unknown units: input error 329 of the model core with the name and the table.
TEST_F(FEModelTest, UnitsCommandErrors) {
  // The two combined cases hold units that are valid one by one but whose quotient is in no table:
  // 1 kN/mm^2 is 1e9 Pa, and kip meets the m of a new model. The last case fails earlier, while
  // the unquoted word is being read, and so has another number and module.
  struct Case {
    const char* name;
    const char* input;
    int number;
    std::string message;
  } cases[] = {
      {"force", "FORCE \"daN\"", 329, "Specified unit daN is not recognized. Only N,kN,MN,lbf,kip are supported."},
      {"length", "LENGTH \"cm\"", 329, "Specified unit cm is not recognized. Only m,mm,in are supported."},
      {"temperature", "TEMPERATURE \"R\"", 329,
       "Specified unit " + kDeg + "R is not recognized. Only " + kDeg + "C," + kDeg + "K," + kDeg +
           "F are supported."},
      {"mass", "MASS \"t\"", 329, "Specified unit t is not recognized. Only kg,ton,lb,kton,g are supported."},
      {"time", "TIME \"s\"", 329, "Specified unit s is not recognized. Only sec,day,min,hour,year are supported."},
      {"kN with mm", "FORCE \"kN\" LENGTH \"mm\"", 329,
       "Specified unit kN/(mm*mm)^2 is not recognized. Only Pa,kPa,MPa,psi,ksi are supported."},
      {"kip with m", "FORCE \"kip\"", 329,
       "Specified unit kip/(m*m)^2 is not recognized. Only Pa,kPa,MPa,psi,ksi are supported."},
      {"missing quote", "FORCE kN", 501, "Syntax error reading ZELTO input"},
  };
  for (const Case& c : cases) {
    // Each case needs a new model, because a failed command leaves some of its changes behind.
    auto model = model_with_switches({});
    EngineInput input(c.input);
    const RaisedError r = raised([&] { model->read_units(); });
    EXPECT_EQ(r.number, c.number) << c.name;
    EXPECT_EQ(r.module, c.number == 329 ? "ZKFEModel" : "ZKUtils_MFC") << c.name;
    EXPECT_NE(r.text.find("ZKInpFExc"), std::string::npos) << c.name << ": " << r.text;
    EXPECT_NE(r.text.find(c.message), std::string::npos) << c.name << ": " << r.text;
  }
}

// A failing lookup keeps the names read and the ids already updated before it.
TEST_F(FEModelTest, FailedUnitsKeepEarlierIds) {
  auto model = model_with_switches({});
  EngineInput input("FORCE \"kN\" MASS \"t\"");
  EXPECT_EQ(raised([&] { model->read_units(); }).number, 329);
  EXPECT_EQ(model->units[ZK_UNITS_FORCE].id, 1);
  // The command does not mention temperature, yet the sign is there: the units are looked up in
  // type order, and temperature comes before mass.
  EXPECT_EQ(std::string(model->units[ZK_UNITS_TEMPERATURE].name.GetString()), kDeg + "C");
  EXPECT_EQ(std::string(model->units[ZK_UNITS_MASS].name.GetString()), "t");
  // After the failure name and id no longer belong together: the name is the rejected "t", the id
  // still that of kton.
  EXPECT_EQ(model->units[ZK_UNITS_MASS].id, 3);
  EXPECT_EQ(std::string(model->units[ZK_UNITS_STRESS].name.GetString()), "MPa");  // not derived again
}

// The unit names persist: a later UNITS checks the unchanged ones again.
TEST_F(FEModelTest, LaterUnitsCommandChecksAllNames) {
  auto model = model_with_switches({});
  {
    // The inner block ends this input before the next one is created.
    EngineInput first("FORCE \"kip\" LENGTH \"in\"");
    model->read_units();
  }
  EXPECT_EQ(model->units[ZK_UNITS_STRESS].id, 4);
  // Only the length changes, but the kip of the first command is still set, and kip with m gives
  // no known stress unit.
  EngineInput second("LENGTH \"m\"");
  const RaisedError r = raised([&] { model->read_units(); });
  EXPECT_EQ(r.number, 329);
  EXPECT_NE(r.text.find("kip/(m*m)^2"), std::string::npos) << r.text;
}

}  // namespace
