// Selections made by geometry and meshes extruded from element lists, run through the
// console host with the real libraries: the lists a brick mesh gives for each shape,
// and a 2 x 2 brick layer extruded three layers up that solves uniform compression.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class GeneratedSelectionConsoleTest : public ConsoleJobTest {};

// The values of the one data row printed for the request of that name (its row id left
// out; the output shows the name in upper case); empty when the request printed nothing.
std::vector<double> printed_list(const std::string& out, std::string request) {
  for (char& c : request) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return zk_console_test::printed_list(out, request);
}

std::string output_request(const std::string& name) {
  return "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_" + name + "\" END\n";
}

const char* const kSolid =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
    "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";

struct ListCase {
  const char* name;
  const char* clauses;
  std::vector<double> expected;
};

// Two unit bricks side by side: node 1 + i + 3 j + 6 k at (i, j, k); element 1 spans x
// 0..1, element 2 x 1..2. Macro joints 1-8 box x -0.1..1.1 (1-4 below, clockwise seen
// from above); 11 the origin, 12 (2,0,0), 14 (0,1,0), 15 (1.9, 0.1, 0.8). Lists worked
// out by hand.
const ListCase kLists[] = {
    {"BOX", "BOX 1 2 3 4 5 6 7 8 EXECUTE", {1, 2, 4, 5, 7, 8, 10, 11}},
    {"BOXTURNED", "GROUP 1 BOX 2 1 4 3 6 5 8 7 EXECUTE", {1, 1}},
    {"LINE", "DISTANCE 0.01 FROM LINE 11 12 EXECUTE", {1, 2, 3}},
    {"BAND", "GROUP 1 ENODES DISTANCE 0.01 FROM PLANE 11 12 14 EXECUTE",
     {1, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 4, 1, 2, 1, 1, 2, 2, 1, 2, 3, 1, 2, 4}},
    {"POINT", "DISTANCE 1.01 FROM POINT 11 EXECUTE", {1, 2, 4, 7}},
    {"NEAREST", "NEAREST 15 EXECUTE", {9}},
    {"NEARESTELEMENT", "GROUP 1 NEAREST 15 EXECUTE", {1, 2}},
    // Keys x - z: -1 for 7 and 10, 0 for 1 8 4 11, 1 for 2 5 (in exchange order).
    {"SORTED", "BOX 1 2 3 4 5 6 7 8 EXECUTE SORT -Z +X", {7, 10, 1, 8, 4, 11, 2, 5}},
    // Every integration point of element 1 lies in the box, none of element 2.
    {"IPS", "GROUP 1 IPS BOX 1 2 3 4 5 6 7 8 EXECUTE",
     {1, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 4, 1, 1, 5, 1, 1, 6, 1, 1, 7, 1, 1, 8}},
};

TEST_F(GeneratedSelectionConsoleTest, GenerateClausesMakeTheListsOfABrickMesh) {
  std::string text = std::string(kSolid) +
                     "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 2 0 0 4 0 1 0 5 1 1 0 6 2 1 0\n"
                     "  7 0 0 1 8 1 0 1 9 2 0 1 10 0 1 1 11 1 1 1 12 2 1 1\n"
                     "ELEMENT INCIDENCES NNODES 8 1 1 2 5 4 7 8 11 10 2 2 3 6 5 8 9 12 11\n"
                     "MACRO_JOINT COORDINATES 1 -0.1 -0.1 -0.1 2 -0.1 1.1 -0.1 3 1.1 1.1 -0.1 4 1.1 -0.1 -0.1\n"
                     "  5 -0.1 -0.1 1.1 6 -0.1 1.1 1.1 7 1.1 1.1 1.1 8 1.1 -0.1 1.1\n"
                     "  11 0 0 0 12 2 0 0 14 0 1 0 15 1.9 0.1 0.8\n";
  for (const ListCase& c : kLists) text += std::string("SELECTION \"") + c.name + "\" GENERATE " + c.clauses + "\n";
  for (const ListCase& c : kLists) text += output_request(c.name);
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  for (const ListCase& c : kLists) EXPECT_EQ(printed_list(out, std::string("SELECTION_IDS_") + c.name), c.expected)
      << c.name << "\n" << out;
}

// A list named as the automatic names are, with "$", is requested by its name as it
// stands, and with REGEX_ON by a pattern that escapes the "$": both print its ids.
TEST_F(GeneratedSelectionConsoleTest, ListNamesWithADollarAreRequestedAsTheyStand) {
  const std::string text = std::string(kSolid) +
                           "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 2 0 0\nMACRO_JOINT COORDINATES 11 0 0 0\n"
                           "SELECTION \"near$1\" GENERATE DISTANCE 1.01 FROM POINT 11 EXECUTE\n" +
                           output_request("near$1") +
                           "OUTPUT REGEX_ON LOCATION OUTPUT_DATA DATA LIST \"^SELECTION_IDS_NEAR\\$1$\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const std::string request = "Output data for request: SELECTION_IDS_NEAR$1\n";
  const size_t first = out.find(request);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(request, first + 1), std::string::npos) << out;
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_NEAR$1"), (std::vector<double>{1, 2})) << out;
}

// A 2 x 2 layer of unit bricks (node 1 + i + 3 j + 9 k at (i, j, k), k = 0..1; each brick
// with nodes 1-4 on its upper face from (+, +) turning counter-clockwise seen from above,
// 5-8 below them) whose top face nodes 10-18 are extruded three layers up, the new bricks
// sharing their base nodes (DIRECT_FIX). Automatic ids start after 1000000 (A). Layer 1
// meets the top nodes in the order b = 14 13 10 11 15 12 17 16 18 (element by element,
// face 1 2 3 4) and puts node A + k over b_k; its bricks have their top at 1-4 and the
// base at 5-8 in the same turning. Layer 2 puts A + 9 + k over A + k, layer 3 A + 18 + k
// over A + 9 + k.
// Element ids A + 1 .. A + 12, four per layer.
//
// Compression: the top nodes at z = 4 carry the consistent loads of a pressure 4 on the
// 2 x 2 face (corner 1, edge 2, centre 4; total 16), the base has u_z = 0 with the rigid
// motions held at nodes 1 (x, y) and 3 (y). Uniform stress gives, with E 1000 and ν 0.25:
// ε_z = -0.004, ε_x = ε_y = 0.001, so u = (0.001 x, 0.001 y, -0.004 z) at every node,
// which the trilinear bricks reproduce exactly.
TEST_F(GeneratedSelectionConsoleTest, ExtrudedBrickLayersSolveUniformCompressionExactly) {
  constexpr int A = 1000000;
  auto id = [](int i, int j, int k) { return 1 + i + 3 * j + 9 * k; };
  std::ostringstream text;
  text.precision(17);
  text << kSolid << "JOINT COORDINATES";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2; ++i) text << " " << id(i, j, k) << " " << i << " " << j << " " << k;
  text << "\nELEMENT INCIDENCES NNODES 8";
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i)
      text << " " << 1 + i + 2 * j << " " << id(i + 1, j + 1, 1) << " " << id(i, j + 1, 1) << " " << id(i, j, 1)
           << " " << id(i + 1, j, 1) << " " << id(i + 1, j + 1, 0) << " " << id(i, j + 1, 0) << " " << id(i, j, 0)
           << " " << id(i + 1, j, 0);
  text << "\nELEMENT GROUP ID 2 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
          "MACRO_JOINT COORDINATES 1 0 0 0 2 0 0 1\n"
          "SELECTION \"base\" LIST 1 2 3 4\n"
          "SELECTION \"top\" FROM 10 TO 18\n"
          "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeElementSelection\" NODES 2 SOURCE_NODE 1 SOURCE_ELEMPROP \"base\"\n"
          "  SOURCE_NODEPROP \"top\" SOURCE_GROUP 1 GROUP 2 ELEMPROP \"X\" DIRECT_FIX ACCOMPLISH 3 TIMES EXECUTE\n"
          "LOAD CASE 1 NAME \"press\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 9; ++n) text << " NODE " << n << " DOF 3 VALUE 0";
  text << " NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 3 DOF 2 VALUE 0\n  LOAD SIMPLE";
  const int b[9] = {14, 13, 10, 11, 15, 12, 17, 16, 18};
  std::map<int, std::vector<double>> xyz;
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2; ++i) xyz[id(i, j, k)] = {double(i), double(j), double(k)};
  for (int k = 1; k <= 9; ++k) {
    const std::vector<double>& at = xyz[b[k - 1]];
    for (int layer = 1; layer <= 3; ++layer) xyz[A + 9 * (layer - 1) + k] = {at[0], at[1], 1.0 + layer};
    const int i = static_cast<int>(at[0]), j = static_cast<int>(at[1]);
    const int w = (i == 1 ? 2 : 1) * (j == 1 ? 2 : 1);
    text << " NODE " << A + 18 + k << " DOF 3 VALUE " << -w;
  }
  text << "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
          "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  for (const char* name : {"X", "X$1", "X$2", "X_top<-", "X_top->", "X$1_top->", "X$2_top->"}) text << output_request(name);
  ASSERT_EQ(run(text.str()), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");

  auto range = [](int first, int count) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i);
    return v;
  };
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_X"), range(A + 1, 4)) << out;
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_X$1"), range(A + 5, 4));
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_X$2"), range(A + 9, 4));
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_X_top<-"), std::vector<double>(b, b + 9));
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_X_top->"), range(A + 1, 9));
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_X$1_top->"), range(A + 10, 9));
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_X$2_top->"), range(A + 19, 9));

  const auto u = node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.size(), 45u) << out;
  for (const auto& [node, at] : xyz) {
    SCOPED_TRACE(node);
    ASSERT_EQ(u.count(node), 1u);
    EXPECT_NEAR(u.at(node)[0], 0.001 * at[0], 1e-9);
    EXPECT_NEAR(u.at(node)[1], 0.001 * at[1], 1e-9);
    EXPECT_NEAR(u.at(node)[2], -0.004 * at[2], 1e-9);
  }
}

// A cantilever of bricks generated from one isoparametric macro-element (corners in the
// brick's natural order: 1-4 the upper face from (10, 1) turning counter-clockwise seen
// from above, 5-8 below; r along x): L = 10, a 1 x 1 section, E 1000, ν 0 (G 500), clamped at x = 0 through the face list of the corners
// named "c", loaded on the tip face (the corners named "t") by a traction giving P = 0.01
// downwards. Beam theory with shear: δ = P L³/(3 E I) + P L/(κ G A) = 0.04024 (I = 1/12,
// κ = 5/6). Trilinear bricks of 0.1 x 1 x 0.5 are stiffer in bending by about 2 % (as the
// bilinear quadrilaterals of the same size), so the mean tip deflection is checked within
// 3 % and not above the beam value.
TEST_F(GeneratedSelectionConsoleTest, GeneratedBrickCantileverMatchesTheBeamDeflection) {
  const std::string text =
      std::string("TASK DIMENSION 3\n"
                  "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0\n"
                  "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                  "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                  "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n") +
      "MACRO_JOINT COORDINATES 1 10 1 1 2 0 1 1 3 0 0 1 4 10 0 1 5 10 1 0 6 0 1 0 7 0 0 0 8 10 0 0\n"
      "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxxxxxx>\" NODES 1 2 3 4 5 6 7 8 HEXA\n"
      "  DIVISION 100 DIR 2 DIVISION 1 DIR 3 DIVISION 2 GROUP 1\n"
      "  NODEPROP \"c\" ID 2 ID 3 ID 6 ID 7 NODEPROP \"t\" ID 1 ID 4 ID 5 ID 8 EXECUTE\n"
      "LOAD CASE 1 NAME \"tip\"\n"
      "  SUPPORT SIMPLE SELECTION \"cccc\" DOF 1 VALUE 0 SELECTION \"cccc\" DOF 2 VALUE 0\n"
      "  SELECTION \"cccc\" DOF 3 VALUE 0\n"
      "  LOAD BOUNDARY GROUP 1 NODES \"tttt\" SURFACE Z -0.01\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n" +
      output_request("tttt");
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto u = node_table(out, "DISPLACEMENTS");
  EXPECT_EQ(u.size(), 606u);
  const std::vector<double> tip = printed_list(out, "SELECTION_IDS_tttt");
  ASSERT_EQ(tip.size(), 6u) << out;
  double sum = 0.0;
  for (double id : tip) {
    ASSERT_EQ(u.count(static_cast<int>(id)), 1u);
    sum += -u.at(static_cast<int>(id))[2];
  }
  const double deflection = sum / tip.size();
  const double L = 10.0, P = 0.01, E = 1000.0, G = 500.0, I = 1.0 / 12.0, kappa = 5.0 / 6.0;
  const double exact = P * L * L * L / (3 * E * I) + P * L / (kappa * G);
  EXPECT_NEAR(deflection, exact, 0.03 * exact);
  EXPECT_LT(deflection, exact * 1.001);
}

// One unit brick (nodes 1-4 on its upper face from (1, 1) turning counter-clockwise seen
// from above, 5-8 below) copied by the translation (2, 0, 0) into a second body (new
// nodes A + 1 .. A + 8 in the order of nodes 1-8, A = 1000000) and overlaid by a duplicate
// element in group 2 on its own nodes. Each top face carries 1 downwards per corner
// (stress 4). The overlaid brick is twice as stiff: u = (0.0005 x, 0.0005 y, -0.002 z);
// the copy alone: u = (0.001 (x - 2), 0.001 y, -0.004 z) (E 1000, ν 0.25).
TEST_F(GeneratedSelectionConsoleTest, CopiedAndOverlaidBricksCarryTheirOwnCompression) {
  constexpr int A = 1000000;
  const double corner[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
  std::ostringstream text;
  text << kSolid << "JOINT COORDINATES";
  for (int n = 0; n < 8; ++n) text << " " << n + 1 << " " << corner[n][0] << " " << corner[n][1] << " " << corner[n][2];
  text << "\nELEMENT INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8\n"
          "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
          "MACRO_JOINT COORDINATES 10 0 0 0 11 1 0 0 12 0 1 0 13 0 0 1 14 2 0 0 15 3 0 0 16 2 1 0 17 2 0 1\n"
          "SELECTION \"one\" LIST 1\n"
          "MACRO_ELEMENT 1 GENERATE \"ZKCopyElementSelection\" NODES 14 15 16 17 SOURCE_NODES 10 11 12 13\n"
          "  SOURCE_ELEMPROP \"one\" GROUP 1 ELEMPROP \"C\" EXECUTE\n"
          "MACRO_ELEMENT 2 GENERATE \"ZKOverlayElementSelection\" SOURCE_ELEMPROP \"one\" SOURCE_GROUP 1 GROUP 2\n"
          "  ELEMPROP \"O\" EXECUTE\n"
          "LOAD CASE 1 NAME \"press\"\n  SUPPORT SIMPLE";
  for (int base : {0, A}) {
    for (int n = 5; n <= 8; ++n) text << " NODE " << base + n << " DOF 3 VALUE 0";
    text << " NODE " << base + 7 << " DOF 1 VALUE 0 NODE " << base + 7 << " DOF 2 VALUE 0 NODE " << base + 8
         << " DOF 2 VALUE 0";
  }
  text << "\n  LOAD SIMPLE";
  for (int base : {0, A})
    for (int n = 1; n <= 4; ++n) text << " NODE " << base + n << " DOF 3 VALUE -1";
  text << "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
          "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
       << output_request("C") << output_request("O");
  ASSERT_EQ(run(text.str()), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_C"), std::vector<double>({A + 1.0})) << out;
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_O"), std::vector<double>({A + 1.0}));
  const auto u = node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.size(), 16u) << out;
  for (int n = 0; n < 8; ++n) {
    const double* x = corner[n];
    SCOPED_TRACE(n + 1);
    ASSERT_EQ(u.count(n + 1), 1u);
    ASSERT_EQ(u.count(A + n + 1), 1u);
    EXPECT_NEAR(u.at(n + 1)[0], 0.0005 * x[0], 1e-9);
    EXPECT_NEAR(u.at(n + 1)[1], 0.0005 * x[1], 1e-9);
    EXPECT_NEAR(u.at(n + 1)[2], -0.002 * x[2], 1e-9);
    EXPECT_NEAR(u.at(A + n + 1)[0], 0.001 * x[0], 1e-9);
    EXPECT_NEAR(u.at(A + n + 1)[1], 0.001 * x[1], 1e-9);
    EXPECT_NEAR(u.at(A + n + 1)[2], -0.004 * x[2], 1e-9);
  }
}

}  // namespace
