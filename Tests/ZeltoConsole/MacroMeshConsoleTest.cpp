// A cantilever whose mesh the generator builds from one isoparametric macro-element,
// run through the console host: the tip deflection matches the beam's closed form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class MacroMeshConsoleTest : public ConsoleJobTest {};

// Cantilever L = 10, depth 1, thickness 1, E 1000, ν 0 (G 500), clamped at x = 0, the tip
// load P = 0.01 downwards shared by the three tip nodes (0.0025, 0.005, 0.0025). The beam's
// tip deflection P L³/(3 E I) + P L/(κ G A) with I = 1/12, κ = 5/6 is 0.04024. The macro
// quadrilateral has corner 1 at (10, 1), 2 at (0, 1), 3 at (0, 0), 4 at (10, 0) and 100 x 2
// divisions: r has more points, so node j + 3 (i - 1): the tip column is 1, 2, 3 (top to
// bottom), the clamped column 301, 302, 303. Elements 0.1 x 0.5 of the bilinear
// quadrilateral are stiffer in bending by about 2 %, so the deflection is checked within
// 3 %.
TEST_F(MacroMeshConsoleTest, GeneratedQuadrilateralCantileverMatchesTheBeamDeflection) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "MACRO_JOINT COORDINATES 1 10 1 2 0 1 3 0 0 4 10 0\n"
      "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 100 DIR 2 DIVISION 2\n"
      "  GROUP 1 NODEPROP \"clamp\" ID 2 ID 3 EXECUTE\n"
      "LOAD CASE 1 NAME \"tip\"\n"
      "  SUPPORT SIMPLE NODE 301 DOF 1 VALUE 0 NODE 301 DOF 2 VALUE 0 NODE 302 DOF 1 VALUE 0 NODE 302 DOF 2 VALUE 0\n"
      "  NODE 303 DOF 1 VALUE 0 NODE 303 DOF 2 VALUE 0\n"
      "  LOAD SIMPLE NODE 1 DOF 2 VALUE -0.0025 NODE 2 DOF 2 VALUE -0.005 NODE 3 DOF 2 VALUE -0.0025\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto u = node_table(out, "DISPLACEMENTS");
  EXPECT_EQ(u.size(), 303u);
  const double L = 10.0, h = 1.0, P = 0.01, E = 1000.0, G = 500.0, I = h * h * h / 12.0, kappa = 5.0 / 6.0;
  const double exact = P * L * L * L / (3 * E * I) + P * L / (kappa * G * h);
  ASSERT_EQ(u.count(2), 1u) << out;
  const double tip = -u.at(2)[1];
  EXPECT_NEAR(tip, exact, 0.03 * exact);
  EXPECT_LT(tip, exact * 1.001);
  // The clamped column does not move; the top and bottom tip nodes deflect alike.
  EXPECT_NEAR(u.at(302)[0], 0.0, 1e-12);
  EXPECT_NEAR(u.at(1)[1], u.at(3)[1], 0.01 * exact);
}

}  // namespace

namespace {

// The macro objects are listed by OUTPUT at their own locations: the macro-element's
// principal nodes and the macro nodes' coordinates as read.
TEST_F(MacroMeshConsoleTest, MacroObjectsAreListedAtTheirLocations) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "MACRO_JOINT COORDINATES 1 10 1 2 0 1 3 0 0 4 10 0\n"
      "MACRO_ELEMENT 5 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 4 GROUP 1 EXECUTE\n"
      "OUTPUT LOCATION MACRO_ELEMENTS DATA LIST \"MACRO_ELEMENT_INCIDENCES\" END\n"
      "OUTPUT LOCATION MACRO_NODES DATA LIST \"MACRO_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  EXPECT_NE(out.find("MElem"), std::string::npos) << out;
  EXPECT_NE(out.find("ZKIsoMacroElement          1          3          1          2          3          4"),
            std::string::npos)
      << out;
  const auto coords = node_table(out, "MACRO_NODAL_COORDINATES");
  ASSERT_EQ(coords.size(), 4u) << out;
  EXPECT_DOUBLE_EQ(coords.at(1)[0], 10.0);
  EXPECT_DOUBLE_EQ(coords.at(1)[1], 1.0);
  EXPECT_DOUBLE_EQ(coords.at(3)[0], 0.0);
}

// The macro nodes' coordinates are lengths: their table carries the model's length unit,
// as the nodes' own coordinates do.
TEST_F(MacroMeshConsoleTest, MacroNodalCoordinatesCarryTheLengthUnit) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "UNITS FORCE \"N\" LENGTH \"mm\"\n"
      "MACRO_JOINT COORDINATES 1 10 1 2 0 1\n"
      "OUTPUT LOCATION MACRO_NODES DATA LIST \"MACRO_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const size_t at = out.find("MACRO_NODAL_COORDINATES");
  ASSERT_NE(at, std::string::npos) << out;
  const size_t units = out.find("\nUnits", at);
  ASSERT_NE(units, std::string::npos) << out;
  std::istringstream row(out.substr(units + 1, out.find('\n', units + 1) - units - 1));
  std::vector<std::string> words;
  for (std::string w; row >> w;) words.push_back(w);
  EXPECT_EQ(words, (std::vector<std::string>{"Units", "mm", "mm"})) << out;
  const auto coords = node_table(out, "MACRO_NODAL_COORDINATES");
  ASSERT_EQ(coords.size(), 2u) << out;
  EXPECT_DOUBLE_EQ(coords.at(1)[0], 10.0);
}

// With the generator loaded the smart-id map listing starts with its two maps, the
// macro nodes' (location 1) and the macro elements' (2), before the model's own.
TEST_F(MacroMeshConsoleTest, MapListingIncludesTheGeneratorsMaps) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MACRO_JOINT COORDINATES 1 10 1 2 0 1 3 0 0 4 10 0\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SMART_IDS_MAP_INFO\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const size_t at = out.find("Output data for request: SMART_IDS_MAP_INFO\n");
  ASSERT_NE(at, std::string::npos) << out;
  const size_t units = out.find("\nUnits", at);
  ASSERT_NE(units, std::string::npos) << out;
  std::istringstream rows(out.substr(out.find('\n', units + 1) + 1));
  std::vector<std::pair<int, std::string>> listed;
  for (std::string line; std::getline(rows, line) && !line.empty();) {
    std::istringstream row(line);
    int id = 0;
    std::string name;
    if (row >> id >> name) listed.emplace_back(id, name);
  }
  ASSERT_GE(listed.size(), 3u) << out;
  EXPECT_EQ(listed[0], (std::pair<int, std::string>{1, "macro_nodes_smart_ids_map"}));
  EXPECT_EQ(listed[1], (std::pair<int, std::string>{2, "macro_elements_smart_ids_map"}));
  EXPECT_EQ(listed[2], (std::pair<int, std::string>{6, "materials_smart_ids_map"}));
}

}  // namespace
