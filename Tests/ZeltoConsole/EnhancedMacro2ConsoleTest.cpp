// Generator inputs run through the console host: macro-elements over edge networks
// meshing curved regions, and macro-elements and joints deleted while others follow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class EnhancedMacro2ConsoleTest : public ConsoleJobTest {};

// The rows of the macro-element incidence table: id -> class name and the integers after
// it (group, shape, principal nodes).
std::map<int, std::pair<std::string, std::vector<int>>> incidence_rows(const std::string& out) {
  std::map<int, std::pair<std::string, std::vector<int>>> rows;
  const size_t at = out.find("Output data for request: MACRO_ELEMENT_INCIDENCES\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int id = 0;
    std::string name;
    if (!(in >> id >> name)) break;
    std::vector<int> values;
    for (int v; in >> v;) values.push_back(v);
    rows[id] = {name, values};
    line = next;
  }
  return rows;
}

const char* const kWall =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";

// Three macro-elements whose principal nodes tell them apart (1 2 3 4, 2 3 4 1, 3 4 1 2);
// the first goes by MACRO_ELEMENT ... DELETE, the second by MACRO_DELETE after a fourth
// was created. The ones that stay keep their ids and their own data, and a deleted joint
// (6, which no macro-element uses) leaves the joint after it with its id and coordinates.
TEST_F(EnhancedMacro2ConsoleTest, DeletedMacroElementsLeaveTheOthersTheirIds) {
  const std::string input =
      std::string(kWall) +
      "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0 0 4 1 0 6 5 5 8 8 9\n"
      "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD GROUP 1\n"
      "MACRO_ELEMENT 2 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 2 3 4 1 QUAD GROUP 1\n"
      "MACRO_ELEMENT 3 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 3 4 1 2 QUAD GROUP 1\n"
      "MACRO_ELEMENT 1 DELETE\n"
      "MACRO_ELEMENT 4 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 4 1 2 3 QUAD GROUP 1\n"
      "MACRO_ELEMENT 5 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 3 2 4 QUAD GROUP 1\n"
      "MACRO_DELETE MACRO_ELEMENT 2\n"
      "MACRO_JOINT DELETE 6\n"
      "MACRO_JOINT COORDINATES 7 7 7\n"
      "OUTPUT LOCATION MACRO_ELEMENTS DATA LIST \"MACRO_ELEMENT_INCIDENCES\" END\n"
      "OUTPUT LOCATION MACRO_NODES DATA LIST \"MACRO_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(input), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  // Macro-element id -> group 1, shape 3 and its four principal nodes.
  const auto rows = incidence_rows(out);
  ASSERT_EQ(rows.size(), 3u) << out;
  const struct {
    int id;
    std::vector<int> values;
  } kept[] = {{3, {1, 3, 3, 4, 1, 2}}, {4, {1, 3, 4, 1, 2, 3}}, {5, {1, 3, 1, 3, 2, 4}}};
  for (const auto& k : kept) {
    ASSERT_EQ(rows.count(k.id), 1u) << "macro-element " << k.id << "\n" << out;
    EXPECT_EQ(rows.at(k.id).first, "ZKIsoMacroElement");
    EXPECT_EQ(rows.at(k.id).second, k.values) << "macro-element " << k.id;
  }
  const auto joints = node_table(out, "MACRO_NODAL_COORDINATES", 2);
  ASSERT_EQ(joints.size(), 6u) << out;
  EXPECT_EQ(joints.count(6), 0u);
  EXPECT_DOUBLE_EQ(joints.at(4)[0], 1.0);
  EXPECT_DOUBLE_EQ(joints.at(7)[1], 7.0);
  ASSERT_EQ(joints.count(8), 1u) << out;
  EXPECT_DOUBLE_EQ(joints.at(8)[0], 8.0);
  EXPECT_DOUBLE_EQ(joints.at(8)[1], 9.0);
}

}  // namespace
