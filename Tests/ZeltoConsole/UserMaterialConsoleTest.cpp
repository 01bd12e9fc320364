// The user-defined material of the extended materials library (no DLL line) through the
// console host, with the test user library (isotropic elasticity scaled by its parameter
// FACTOR) named by its file: a brick under uniform tension gives the displacements of the
// built-in elastic material, in a linear and in an iterated step; FACTOR 2 halves them; a
// library without the elastic stiffness entry binds with the warning, one without the
// transform entry and a file that is no library end the run with their messages; the state
// variables' table is headed by their names.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

typedef std::map<int, std::array<double, 3>> NodeTable;

NodeTable displacements(const std::string& out) {
  NodeTable rows;
  const size_t at = out.find("Output data for request: DISPLACEMENTS\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int key = 0;
    std::array<double, 3> values{};
    if (!(in >> key >> values[0] >> values[1] >> values[2])) break;
    rows[key] = values;
    line = next;
  }
  return rows;
}

int id(int i, int j, int k) { return i + 2 * j + 4 * k + 1; }

// The unit cube as one brick, held at x = 0 along x, (0, 0, 0) along y and z and (0, 1, 0)
// along z, the face x = 1 carrying the tension 1 as a quarter at each corner.
std::string cube_job(const std::string& material, bool linear, const std::string& outputs = "") {
  std::ostringstream text;
  text << "TASK DIMENSION 3\n"
       << "MATERIAL ID 1 NAME \"block\" " << material << "\n"
       << "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
       << "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
       << "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 1; ++i) text << " " << id(i, j, k) << " " << i << " " << j << " " << k;
  text << "\nELEMENT INCIDENCES NNODES 8 1";
  for (int node : {id(1, 1, 1), id(0, 1, 1), id(0, 0, 1), id(1, 0, 1), id(1, 1, 0), id(0, 1, 0), id(0, 0, 0),
                   id(1, 0, 0)})
    text << " " << node;
  text << "\nLOAD CASE 1 NAME \"tension\"\n  SUPPORT SIMPLE";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j) text << " NODE " << id(0, j, k) << " DOF 1 VALUE 0";
  text << " NODE " << id(0, 0, 0) << " DOF 2 VALUE 0 NODE " << id(0, 0, 0) << " DOF 3 VALUE 0 NODE " << id(0, 1, 0)
       << " DOF 3 VALUE 0\n  LOAD SIMPLE";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j) text << " NODE " << id(1, j, k) << " DOF 1 VALUE 0.25";
  text << "\n" << (linear ? "SET LINEAR\n" : "") << "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
       << "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n" << outputs;
  return text.str();
}

std::string user_material(const char* library, const char* params) {
  return std::string("TYPE \"ZK3DUserMaterial\" E 1000 MU 0.25 UserMaterialDLL \"") + library + "\" " + params;
}

class UserMaterialConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// u = x / (f E), v = -nu y / (f E), w = -nu z / (f E) for the stiffness factor f; the
// printed figures of these values are exact to their five digits.
void expect_stretch(const NodeTable& u, double factor, const std::string& out) {
  const double E = 1000.0 * factor, nu = 0.25;
  ASSERT_EQ(u.size(), 8u) << out;
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 1; ++i) {
        const auto& d = u.at(id(i, j, k));
        EXPECT_NEAR(d[0], i / E, 1e-12) << "node " << id(i, j, k);
        EXPECT_NEAR(d[1], -nu * j / E, 1e-12) << "node " << id(i, j, k);
        EXPECT_NEAR(d[2], -nu * k / E, 1e-12) << "node " << id(i, j, k);
      }
}

TEST_F(UserMaterialConsoleTest, UserLibraryGivesTheElasticMaterialsResponse) {
  for (const bool linear : {true, false}) {
    SCOPED_TRACE(linear ? "linear step" : "iterated step");
    ASSERT_EQ(run_job(cube_job("TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25", linear)), 0) << output << msg;
    const NodeTable elastic = displacements(out);
    expect_stretch(elastic, 1.0, out);
    ASSERT_EQ(run_job(cube_job(user_material("libZKTestUserMaterial64.so", "factor 1"), linear)), 0)
        << output << msg;
    const NodeTable user = displacements(out);
    expect_stretch(user, 1.0, out);
    EXPECT_EQ(user, elastic);
  }
}

TEST_F(UserMaterialConsoleTest, UserParameterScalesTheStiffness) {
  ASSERT_EQ(run_job(cube_job(user_material("libZKTestUserMaterial64.so", "FACTOR 2"), false)), 0) << output << msg;
  expect_stretch(displacements(out), 2.0, out);
}

// Without its own elastic stiffness the material takes the isotropic one of E and MU.
TEST_F(UserMaterialConsoleTest, LibraryWithoutElasticStiffnessBindsWithTheWarning) {
  ASSERT_EQ(run_job(cube_job(user_material("libZKTestUserMaterialNoElastic64.so", "FACTOR 1"), true)), 0)
      << output << msg;
  EXPECT_NE(msg.find("Warning: User function UserDLLElasticStiff not found in libZKTestUserMaterialNoElastic64.so."),
            std::string::npos)
      << msg;
  expect_stretch(displacements(out), 1.0, out);
}

TEST_F(UserMaterialConsoleTest, BadLibrariesEndTheRunWithTheirMessage) {
  struct Case {
    const char* library;
    const char* message;
  };
  const Case cases[] = {
      {"libZKTestUserMaterialNoTransform64.so", "Cannot find function UserDLLTransformState in DLL: "
                                                "libZKTestUserMaterialNoTransform64.so : "},
      {"no_such_user_library.so", "Cannot load DLL: no_such_user_library.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    EXPECT_EQ(run_job(cube_job(user_material(c.library, "FACTOR 1"), true)), 1);
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
  }
}

// The state variables' table has a column per variable under its name: WORK, the work
// of the stress on the strain, is sigma^2 / (2 f E) = 1 / 4000 at every point of the
// cube stretched by the stress 1 with FACTOR 2.
TEST_F(UserMaterialConsoleTest, StateVariablesPrintedByName) {
  ASSERT_EQ(run_job(cube_job(user_material("libZKTestUserMaterial64.so", "FACTOR 2"), false,
                             "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"USER_STATE_VARS\" END\n")),
            0)
      << output << msg;
  const size_t at = out.find("Output data for request: USER_STATE_VARS\n");
  ASSERT_NE(at, std::string::npos) << out;
  const size_t head = out.find("\nGroup", at);
  ASSERT_NE(head, std::string::npos) << out.substr(at);
  std::istringstream columns(out.substr(head + 1, out.find('\n', head + 1) - head - 1));
  std::vector<std::string> names;
  for (std::string word; columns >> word;) names.push_back(word);
  EXPECT_EQ(names, (std::vector<std::string>{"Group", "Elem.", "IP", "WORK"})) << out.substr(at);
  const auto tables = zk_console_test::request_tables(out, "USER_STATE_VARS", 3);
  ASSERT_EQ(tables.size(), 1u) << out;
  ASSERT_EQ(tables[0].size(), 8u) << out.substr(at);
  for (const auto& [key, values] : tables[0]) {
    ASSERT_EQ(values.size(), 1u) << "point " << key[2];
    EXPECT_NEAR(values[0], 0.00025, 1e-9) << "point " << key[2];
  }
}

}  // namespace
