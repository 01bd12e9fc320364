// A linear step whose skyline system is large enough to be factorised by panels, through
// the console host: the hand solution, and the same output with one and eight threads.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// Nodes 1..N on the x axis at x = n - 1, a spring k = 2 between every two nodes at most
// R apart; the first R and the last R nodes are moved to u = eps x. Every free node
// then has its R neighbours on both sides, and u = eps x leaves each of them in
// equilibrium (sum of k eps (x_j - x_i) over a symmetric set is 0): the solution is
// u = eps x everywhere. N - 2R = 340 free equations of column height up to R.
constexpr int N = 400, R = 30;
constexpr double eps = 1e-3;

std::string job_input(int threads) {
  std::ostringstream s;
  s << "TASK DIMENSION 2\nDLL TYPE \"ZKTestElements\" LOAD\nJOINT COORDINATES";
  for (int n = 1; n <= N; ++n) s << ' ' << n << ' ' << n - 1 << " 0";
  s << "\nMATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 2\nGEOMETRY ID 1 TYPE \"Truss\"\n"
       "ELEMENT TYPE ID 1 TYPE \"ZKTestLinearSpring\"\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
       "ELEMENT INCIDENCES NNODES 2";
  int e = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = i + 1; j <= N && j <= i + R; ++j) s << ' ' << ++e << ' ' << i << ' ' << j;
  s << "\nSET LINEAR\nNUM_THREADS " << threads << "\nLOAD CASE 1 SUPPORT SIMPLE";
  for (int n = 1; n <= N; ++n)
    if (n <= R || n > N - R) s << " NODE " << n << " DOF 1 VALUE " << eps * (n - 1);
  s << "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\nOUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  return s.str();
}

// The DISPLACEMENTS table: node id -> first value.
std::map<int, double> displacements(const std::string& out) {
  std::map<int, double> u;
  const size_t at = out.find("Output data for request: DISPLACEMENTS");
  if (at == std::string::npos) return u;
  std::istringstream lines(out.substr(at));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    int id = 0;
    double v = 0;
    if (in >> id >> v) {
      u[id] = v;
    } else if (!u.empty()) {
      break;
    }
  }
  return u;
}

class SkylineConsoleTest : public ConsoleJobTest {};

TEST_F(SkylineConsoleTest, PanelFactorisationGivesTheHandSolutionWithOneAndEightThreads) {
  std::string tables[2];
  for (int k = 0; k < 2; ++k) {
    const int threads = k == 0 ? 1 : 8;
    ASSERT_EQ(run(job_input(threads)), 0) << output;
    const std::string out = job_file("job.out");
    const std::map<int, double> u = displacements(out);
    ASSERT_EQ(u.size(), static_cast<size_t>(N)) << out.substr(0, 2000);
    for (const auto& [node, value] : u) EXPECT_NEAR(value, eps * (node - 1), 1e-9) << "node " << node;
    EXPECT_EQ((job_file("job.msg") + job_file("job.err")).find("Warning: "), std::string::npos)
        << job_file("job.msg") << job_file("job.err");
    const size_t at = out.find("Output data for request: DISPLACEMENTS");
    tables[k] = out.substr(at, out.find("\n\n", at) - at);  // the table without the log's end time
  }
  EXPECT_EQ(tables[0], tables[1]) << "the thread count must not change the figures";
}

}  // namespace
