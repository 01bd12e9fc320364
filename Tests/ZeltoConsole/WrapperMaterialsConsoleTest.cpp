// Materials that set a base material's parameters per point, through the console host:
// Young's modulus from a random-field file by the nearest file point, and from a
// function of the element temperature; the bars' displacements follow the closed form
// with those moduli.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class WrapperMaterialsConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err") + output;
    return status;
  }
  std::string field_file(const std::string& text, const char* name = "field.txt") {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string out, msg;
};

const char* kFieldHead =
    "FILETYPE ZELTO_COORDINATES\nFILESUBTYPE INTERNAL_POINTS_WITH_RANDOM_VALUES\nVERSION 1.0\n\n"
    "Group Elem. IP Coord.(1) Coord.(2)";

// Two bars in series along x, (0,0)-(1,0) and (1,0)-(2,0), unit area, a unit force at
// the free end: u2 = 1 / E1, u3 = u2 + 1 / E2.
std::string series_bars(const std::string& file) {
  return "TASK DIMENSION 2\n"
         "MATERIAL ID 1 NAME \"base\" TYPE \"ZK1DElastIsotropic\" E 1 MU 0\n"
         "MATERIAL ID 2 NAME \"field\" TYPE \"ZKMaterialWithRandomFields\" BASE 1 FILENAME \"" +
         file +
         "\"\n"
         "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 1\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 2 GEOMETRY 1\n"
         "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
         "ELEMENT INCIDENCES NNODES 2 1 1 2  2 2 3\n"
         "LOAD CASE 1 NAME \"pull\"\n"
         "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 3 DOF 2 VALUE 0\n"
         "  LOAD SIMPLE NODE 3 DOF 1 VALUE 1\n"
         "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
         "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"RANDOM_FIELD_VALUES\" END\n";
}

TEST_F(WrapperMaterialsConsoleTest, RandomFieldModulusByNearestFilePoint) {
  // The bars' points lie on y = 0 within x in (0, 1) and (1, 2); the file points at
  // (0.5, 0.1) and (1.5, -0.1) are the nearest to them, the far point never is. The
  // column of material 7 is not used.
  const std::string file = field_file(std::string(kFieldHead) +
                                      " 1.E 7.E\nUnits m m MPa.MPa MPa.MPa\n"
                                      "1 1 1 10 10 1 3\n1 1 1 0.5 0.1 1000 3\n1 2 1 1.5 -0.1 500 3\n");
  ASSERT_EQ(run_job(series_bars(file)), 0) << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(3), 1u) << out;
  EXPECT_NEAR(u.at(2)[0], 1.0 / 1000, 1e-9) << out;
  EXPECT_NEAR(u.at(3)[0], 1.0 / 1000 + 1.0 / 500, 1e-9) << out;
  // Each point's own values, labelled with the parameter's name.
  EXPECT_NE(out.find("Group Elem.    IP          E \n"), std::string::npos) << out;
  const auto values = zk_console_test::request_table(out, "RANDOM_FIELD_VALUES", 3);
  ASSERT_EQ(values.size(), 2u) << out;
  EXPECT_EQ(values.at({1, 1, 1}), std::vector<double>{1000.0});
  EXPECT_EQ(values.at({1, 2, 1}), std::vector<double>{500.0});
}

// A file whose subtype promises no random values but which carries them is still used:
// the warning names it and the moduli come from its columns.
TEST_F(WrapperMaterialsConsoleTest, WrongSubtypeWarnsAndTheFieldIsUsed) {
  const std::string file = field_file(
      "FILETYPE ZELTO_COORDINATES\nFILESUBTYPE INTERNAL_POINTS\nVERSION 1.0\n\nGroup Elem. IP Coord.(1) Coord.(2) 1.E\n"
      "Units m m MPa.MPa\n1 1 1 0.5 0 1000\n1 2 1 1.5 0 500\n");
  ASSERT_EQ(run_job(series_bars(file)), 0) << msg;
  EXPECT_NE(msg.find("Warning: Wrong subtype in file " + file + "."), std::string::npos) << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(3), 1u) << out;
  EXPECT_NEAR(u.at(3)[0], 1.0 / 1000 + 1.0 / 500, 1e-9) << out;
}

TEST_F(WrapperMaterialsConsoleTest, DeterministicValuesWithoutFieldsForTheBase) {
  struct Case {
    const char* what;
    std::string file;
    const char* message;
    bool deterministic_note = true;
  };
  const Case cases[] = {
      {"no such file", (folder / "missing.txt").string(), "Warning: Cannot open random field file"},
      {"fields of another material",
       field_file(std::string(kFieldHead) + " 05.E\nUnits m m MPa.MPa\n1 1 1 0.5 0 1000\n"),
       "Warning: Field material not randomized in file"},
      // A field without points: every integration point finds no file point.
      {"no file points", field_file(std::string(kFieldHead) + " 1.E\nUnits m m MPa.MPa\n", "empty.txt"),
       "Error in material point coordinates.", false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run_job(series_bars(c.file)), 0) << c.what << msg;
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << msg;
    if (c.deterministic_note)
      EXPECT_NE(msg.find("Using deterministic values."), std::string::npos) << c.what << msg;
    // The base's own E = 1: u3 = 1 + 1.
    const auto u = node_table(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count(3), 1u) << c.what << out;
    EXPECT_NEAR(u.at(3)[0], 2.0, 1e-9) << c.what;
  }
}

// Lines 5 and 6 are the header and the units line; a data line with a non-number or cut
// short is skipped with a warning and the file's other points are used: with (0.5, 0)
// alone both bars take E 1000, u3 = 2 / 1000; with (0.5, 0) and (0.7, 0) the second bar's
// point at x = 1.5 takes 900 from the nearer one, u3 = 1 / 1000 + 1 / 900.
TEST_F(WrapperMaterialsConsoleTest, SkippedDataLinesWarnAndTheOtherPointsAreUsed) {
  const struct {
    const char* data;
    double u3;
  } cases[] = {
      {"1 1 1 0.5 0 1000\n1 2 1 1.5 0 5x0\n", 2.0 / 1000},
      {"1 1 1 0.5 0 1000\n1 1 1 0.7 0 900\n1 2 1 1.5\n", 1.0 / 1000 + 1.0 / 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const std::string file = field_file(std::string(kFieldHead) + " 1.E\nUnits m m MPa.MPa\n" + c.data);
    ASSERT_EQ(run_job(series_bars(file)), 0) << msg;
    EXPECT_NE(msg.find("Warning: Some lines were skipped in file " + file + "."), std::string::npos) << msg;
    EXPECT_EQ(msg.find("Error reading file"), std::string::npos) << msg;
    const auto u = node_table(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count(3), 1u) << out;
    EXPECT_NEAR(u.at(3)[0], c.u3, 1e-7) << out;  // the table's five digits
  }
}

// One bar (0,0)-(2,0) of unit area whose nodes are at T1 and T2 (element temperature
// (T1 + T2) / 2), with E = F(T), F linear through (0, 1000), (100, 800) and (300, 400),
// and no expansion: a unit force stretches it by 2 / F(T).
TEST_F(WrapperMaterialsConsoleTest, TemperatureDependentModulusInterpolated) {
  const struct {
    int T1, T2;
    double E;
  } cases[] = {{50, 50, 900}, {100, 200, 700}, {300, 300, 400}, {0, 0, 1000}};
  for (const auto& c : cases) {
    const std::string text =
        "TASK DIMENSION 2\n"
        "JOINT COORDINATES 1 0 0  2 2 0\n"
        "NODAL TEMPERATURE BASE_TEMPERATURE 0 NODE 1 TEMPERATURE " +
        std::to_string(c.T1) + " NODE 2 TEMPERATURE " + std::to_string(c.T2) +
        "\n"
        "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 100 300 YVALUES 1000 800 400\n"
        "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 5 ALPHA 0\n"
        "MATERIAL ID 2 TYPE \"ZKMaterialWithTempDepProperties\" BASE 1 PARAM \"E\" F 1\n"
        "GEOMETRY ID 1 TYPE \"Truss\" AREA 1\n"
        "ELEMENT TYPE ID 1 TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 2 GEOMETRY 1\n"
        "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
        "SET LINEAR\n"
        "LOAD CASE 1\n"
        "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
        "LOAD SIMPLE NODE 2 DOF 1 VALUE 1\n"
        "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_job(text), 0) << c.T1 << msg;
    const auto u = node_table(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count(2), 1u) << out;
    // The output prints five significant digits.
    EXPECT_NEAR(u.at(2)[0], 2.0 / c.E, 1e-4 * 2.0 / c.E) << "T = " << c.T1 << ", " << c.T2 << "\n" << out;
  }
}

TEST_F(WrapperMaterialsConsoleTest, TemperatureDependentInputErrors) {
  const struct {
    const char* words;
    const char* message;
  } cases[] = {
      {"TOTAL 0", "Illegal integer number: 0"},
      {"TOTAL 1001", "Illegal integer number: 1001"},
      {"PARAM E F 1", "Syntax error reading ZELTO input"},
      {"PARAM \"E\" F x", "Syntax error reading ZELTO input"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("TASK DIMENSION 2\nMATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 5\n") +
                             "MATERIAL ID 2 TYPE \"ZKMaterialWithTempDepProperties\" BASE 1 " + c.words + "\n";
    EXPECT_NE(run_job(text), 0) << c.words;
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.words << "\n" << msg;
  }
  // TOTAL 1 and TOTAL 1000 are accepted.
  for (const char* total : {"1", "1000"}) {
    const std::string text = std::string("TASK DIMENSION 2\nMATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 5\n") +
                             "MATERIAL ID 2 TYPE \"ZKMaterialWithTempDepProperties\" BASE 1 TOTAL " + total + "\n";
    EXPECT_EQ(run_job(text), 0) << total << msg;
  }
}

// The bar above under a unit force; model words between the nodal temperatures and the
// load case, the material given by mat.
std::string heated_bar(const std::string& temperatures, const std::string& mat, const std::string& steps) {
  return "TASK DIMENSION 2\n"
         "JOINT COORDINATES 1 0 0  2 2 0\n" +
         temperatures +
         "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 100 300 YVALUES 1000 800 400\n"
         "FUNCTION ID 2 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES 0.2 0.8\n"
         "FUNCTION ID 3 TYPE \"ZKMultiLinearFunction\" XVALUES 0 100 YVALUES 1 0.5\n"
         "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 5 ALPHA 0\n" +
         mat +
         "GEOMETRY ID 1 TYPE \"Truss\" AREA 1\n"
         "ELEMENT TYPE ID 1 TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 2 GEOMETRY 1\n"
         "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
         "SET LINEAR\n"
         "LOAD CASE 1\n"
         "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
         "LOAD SIMPLE NODE 2 DOF 1 VALUE 1\n" +
         steps + "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
}

// Heated to 300 in the first step and cooled to 100 before the second: the modulus stays
// F(300) = 400 once a committed response has stored the maximum.
TEST_F(WrapperMaterialsConsoleTest, TemperatureDependentKeepsTheHighestTemperature) {
  const std::string text = heated_bar(
      "NODAL TEMPERATURE BASE_TEMPERATURE 300\n",
      "MATERIAL ID 2 TYPE \"ZKMaterialWithTempDepProperties\" BASE 1 PARAM \"E\" F 1\n",
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "NODAL TEMPERATURE BASE_TEMPERATURE 100\n"
      "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
  ASSERT_EQ(run_job(text + "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"PHYSICAL_PARAMETERS\" END\n"), 0) << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(2), 1u) << out;
  // Each step adds the unit force: 2 / 400 in each, on the linear bar's reference length
  // (with F(100) = 800 the second would add only half of that).
  const double expected = 2.0 / 400 + 2.0 / 400;
  EXPECT_NEAR(u.at(2)[0], expected, 1e-4 * expected) << out;
  // The point's state after the cooling still holds the maximum, under its own labels.
  EXPECT_NE(out.find("Output data for request: PHYSICAL_PARAMETERS\nDescription: Physical Parameters\n"),
            std::string::npos)
      << out;
  const auto state = zk_console_test::request_table(out, "PHYSICAL_PARAMETERS", 3);
  ASSERT_EQ(state.count({1, 1, 1}), 1u) << out;
  EXPECT_EQ(state.at({1, 1, 1}), std::vector<double>{300.0}) << out;
  EXPECT_NE(out.find("Group Elem.    IP    T_max 1 \n"), std::string::npos) << out;
}

// VALUE 1000 scaled by the age function F2(t) at the step's time 1 (0.8) and by the
// temperature function F3 at the element temperature 50 (0.75): E = 600.
TEST_F(WrapperMaterialsConsoleTest, VariablePropertiesByAgeAndTemperature) {
  const struct {
    const char* settings;
    double E;
  } cases[] = {
      {"VALUE 1000", 1000},
      {"VALUE 1000 F_T 2", 800},
      {"F_TEMP 3 VALUE 1000", 750},
      {"VALUE 1000 FUNCTION 2 F_TEMP 3", 600},
  };
  for (const auto& c : cases) {
    const std::string text =
        heated_bar("NODAL TEMPERATURE BASE_TEMPERATURE 50\n",
                   std::string("MATERIAL ID 2 TYPE \"ZKMaterialWithVariableProperties\" BASE 1 PARAM \"E\" ") +
                       c.settings + "\n",
                   "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
    ASSERT_EQ(run_job(text), 0) << c.settings << msg;
    const auto u = node_table(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count(2), 1u) << out;
    EXPECT_NEAR(u.at(2)[0], 2.0 / c.E, 1e-4 * 2.0 / c.E) << c.settings << "\n" << out;
  }
}

}  // namespace
