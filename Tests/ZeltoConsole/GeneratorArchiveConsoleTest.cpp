// A model whose generator holds macro nodes and a reinforcement bar, stored after its
// first step and restored: the next step runs and gives what the model gives without
// the interruption.
//
// Host: two unit bricks along x, node 1 + i + 3 j + 6 k at (i, j, k), held at x = 0.
// The bar runs along x through both from (0.2, 0.5, 0.5) to (1.8, 0.5, 0.5) and is pulled
// at its far end (the second node the generation makes) by 2.0 times the step's factor.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class GeneratorArchiveConsoleTest : public ConsoleJobTest {};

int node_id(int i, int j, int k) { return 1 + i + 3 * j + 6 * k; }

std::string model_text() {
  std::ostringstream t;
  t << "TASK DIMENSION 3\n"
       "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
       "MATERIAL ID 2 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 200000 MU 0\n"
       "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
       "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
       "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
       "GEOMETRY ID 2 NAME \"bar\" TYPE \"Truss\" AREA 0.01\n"
       "JOINT COORDINATES";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 2; ++i) t << " " << node_id(i, j, k) << " " << i << " " << j << " " << k;
  // Nodes 1-4 on the upper face from (+, +) counter-clockwise seen from above, 5-8 below.
  t << "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 8";
  for (int a = 0; a <= 1; ++a)
    t << " " << a + 1 << " " << node_id(a + 1, 1, 1) << " " << node_id(a, 1, 1) << " " << node_id(a, 0, 1) << " "
      << node_id(a + 1, 0, 1) << " " << node_id(a + 1, 1, 0) << " " << node_id(a, 1, 0) << " " << node_id(a, 0, 0)
      << " " << node_id(a + 1, 0, 0);
  t << "\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 2\n"
       "MACRO_JOINT COORDINATES 1 0.2 0.5 0.5 2 1.8 0.5 0.5\n"
       "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE BAR 1 NODES 1 2 GROUP 2 ELEMPROP \"RBAR\" EXECUTE ;\n;\n"
       "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int d = 1; d <= 3; ++d) t << " NODE " << node_id(0, j, k) << " DOF " << d << " VALUE 0";
  t << "\n  LOAD SIMPLE NODE 1000002 DOF 1 VALUE 2.0\nSET LINEAR\n";
  return t.str();
}

std::string step(int id, double factor) {
  std::ostringstream t;
  t << "STEP ID " << id << " STATIC LOAD CASE 1 * " << factor << " EXECUTE\n";
  return t.str();
}

const char* const kOutput =
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
    "OUTPUT SUMMATION LOCATION NODES NODE FROM 1 TO 12 DATA LIST \"REACTIONS\" END\n";

std::vector<double> summation_row(const std::string& out, const std::string& title) {
  std::vector<double> values;
  const size_t at = out.find("Output data for request: " + title + "\n");
  if (at == std::string::npos) return values;
  const size_t row = out.find("\n  ... ", at);
  if (row == std::string::npos) return values;
  std::istringstream in(out.substr(row + 7, out.find('\n', row + 1) - row - 7));
  for (double v; in >> v;) values.push_back(v);
  return values;
}

TEST_F(GeneratorArchiveConsoleTest, RestoredModelWithReinforcementBarRunsTheNextStepAsWithoutInterruption) {
  const std::string model = model_text();
  ASSERT_EQ(run(model + step(1, 1.0) + step(2, 1.5) + kOutput), 0)
      << output << job_file("job.msg") << job_file("job.err");
  const std::string straight = job_file("job.out");
  const auto u_straight = node_table(straight, "DISPLACEMENTS", 3);

  ASSERT_EQ(run(model + step(1, 1.0) + "STORE TO \"gen.arch\"\nRESTORE FROM \"gen.arch\"\n" + step(2, 1.5) + kOutput),
            0)
      << output << job_file("job.msg") << job_file("job.err");
  const std::string restored = job_file("job.out");
  const std::string err = job_file("job.err");
  EXPECT_EQ(err.find("Invalid macro_node_id"), std::string::npos) << err;
  const auto u_restored = node_table(restored, "DISPLACEMENTS", 3);

  // The host's nodes and the bar's; the pulled end moves along the pull.
  ASSERT_EQ(u_straight.count(1000002), 1u) << straight;
  EXPECT_GT(u_straight.at(1000002)[0], 0.0) << straight;
  ASSERT_EQ(u_restored.size(), u_straight.size()) << restored;
  for (const auto& [node, u] : u_straight) {
    ASSERT_EQ(u_restored.count(node), 1u) << node << "\n" << restored;
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(u_restored.at(node)[d], u[d], 1e-12 + 1e-9 * std::abs(u[d])) << node;
  }
  // The host's reactions are those of the uninterrupted run as well.
  const std::vector<double> sum_straight = summation_row(straight, "REACTIONS - SUMMATION");
  const std::vector<double> sum_restored = summation_row(restored, "REACTIONS - SUMMATION");
  ASSERT_EQ(sum_straight.size(), 3u) << straight;
  ASSERT_EQ(sum_restored.size(), 3u) << restored;
  EXPECT_LT(sum_straight[0], 0.0) << straight;
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(sum_restored[d], sum_straight[d], 1e-9 + 1e-9 * std::abs(sum_straight[d]));
}

}  // namespace
