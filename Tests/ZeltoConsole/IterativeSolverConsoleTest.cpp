// The iterative solvers of SET SOLVER through the console host: a 3D tripod under an
// apex load with every solver key against the closed form and the skyline run, and a
// chain of springs whose figures are the same with one and eight threads, with the
// hash-map and the coordinate-list assembly.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// The DISPLACEMENTS table: node id -> the values of its line.
std::map<int, std::vector<double>> displacements(const std::string& out) {
  std::map<int, std::vector<double>> rows;
  const size_t at = out.find("Output data for request: DISPLACEMENTS");
  if (at == std::string::npos) return rows;
  std::istringstream lines(out.substr(at));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    int id = 0;
    std::vector<double> v;
    if (!(in >> id)) {
      if (!rows.empty()) break;
      continue;
    }
    for (double x; in >> x;) v.push_back(x);
    if (v.empty()) {
      if (!rows.empty()) break;
      continue;
    }
    rows[id] = v;
  }
  return rows;
}

std::string table_text(const std::string& out) {
  const size_t at = out.find("Output data for request: DISPLACEMENTS");
  return at == std::string::npos ? std::string() : out.substr(at, out.find("\n\n", at) - at);
}

class IterativeSolverConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

std::string fixed(int node) {
  std::string s;
  for (int d = 1; d <= 3; ++d) s += " NODE " + std::to_string(node) + " DOF " + std::to_string(d) + " VALUE 0";
  return s;
}

// Tripod: apex 4 at (0, 0, 4) on bars from (3, 0, 0), (-3, 0, 0), (0, 3, 0), each L = 5,
// E A = 20, apex load 1 downwards. Equilibrium gives the bar forces -5/8, -5/8, 0 and the
// elongations -25/160: u = (0, 4/3 u_z, u_z) with u_z = 5/4 x (-25/160) = -0.1953125.
std::string tripod(const std::string& solver_lines) {
  return "TASK DIMENSION 3\n"
         "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
         "ELEMENT TYPE ID 2 NAME \"BEAMS\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
         "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.02\n"
         "ELEMENT GROUP ID 1 TYPE 2 MATERIAL 1 GEOMETRY 1\n"
         "JOINT COORDINATES 1 3 0 0  2 -3 0 0  3 0 3 0  4 0 0 4\n"
         "ELEMENT INCIDENCES NNODES 2 1 1 4  2 2 4  3 3 4\n"
         "LOAD CASE 1 NAME \"apex\"\n  SUPPORT SIMPLE" +
         fixed(1) + fixed(2) + fixed(3) + "\n  LOAD SIMPLE NODE 4 DOF 3 VALUE -1\n" + solver_lines +
         "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
}

// Tolerance 0.01 / 1e8 = 1e-10 on the relative residual; enough iterations for Jacobi
// on three equations and a Krylov dimension of 3 for Orthomin and GMRES.
std::string iterative(const char* key) {
  return std::string("SET SOLVER ") + key +
         "\nSET EXTEND_ACCURACY_FACTOR 1e8\nSET SLAP_ITERATION 400\nSET SLAP_SAVED_VECTOR 3\n";
}

TEST_F(IterativeSolverConsoleTest, EverySolverKeyGivesTheClosedFormTripod) {
  ASSERT_EQ(run_job(tripod("")), 0) << output << msg;
  const std::string skyline = table_text(out);
  const auto direct = displacements(out);
  ASSERT_EQ(direct.count(4), 1u) << out;
  for (const char* key : {"JAC", "GS", "ILUR", "DCG", "ICCG", "DCGN", "LUCN", "DBCG", "LUBC", "DCGS", "LUCS", "DOMN",
                          "LUOM", "DGMR", "LUGM"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(run_job(tripod(iterative(key))), 0) << output << msg;
    EXPECT_NE(out.find("Global matrix profile statistics ((Pardiso)Sparse Matrix)"), std::string::npos);
    const auto u = displacements(out);
    ASSERT_EQ(u.count(4), 1u) << out;
    EXPECT_NEAR(u.at(4)[0], 0.0, 1e-7);
    EXPECT_NEAR(u.at(4)[1], -0.26041666666666667, 1e-7);
    EXPECT_NEAR(u.at(4)[2], -0.1953125, 1e-7);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(4)[d], direct.at(4)[d], 1e-7);
    EXPECT_EQ(msg.find("occurred in Sparse Matrix Solver"), std::string::npos) << msg;
  }
  (void)skyline;
}

// Iteration limit 1 cannot solve the tripod with Jacobi: the solver's warning with its
// result code, not a silent answer.
TEST_F(IterativeSolverConsoleTest, NonConvergenceGivesTheSolverWarning) {
  ASSERT_EQ(run_job(tripod("SET SOLVER JAC\nSET EXTEND_ACCURACY_FACTOR 1e8\nSET SLAP_ITERATION 1\n")), 0)
      << output << msg;
  EXPECT_NE(msg.find("Warning: error 2 occurred in Sparse Matrix Solver"), std::string::npos) << msg;
}

// Nodes 1..40 on the x axis, a spring k = 2 between every two nodes at most 3 apart, the
// first and the last 3 nodes moved to u = eps x: every free node is in equilibrium with
// u = eps x (its neighbours lie symmetrically), so that is the solution.
constexpr int N = 40, R = 3;
constexpr double eps = 1e-3;

std::string chain(int threads, const char* map_kind) {
  std::ostringstream s;
  s << "TASK DIMENSION 2\nDLL TYPE \"ZKTestElements\" LOAD\nJOINT COORDINATES";
  for (int n = 1; n <= N; ++n) s << ' ' << n << ' ' << n - 1 << " 0";
  s << "\nMATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 2\nGEOMETRY ID 1 TYPE \"Truss\"\n"
       "ELEMENT TYPE ID 1 TYPE \"ZKTestLinearSpring\"\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
       "ELEMENT INCIDENCES NNODES 2";
  int e = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = i + 1; j <= N && j <= i + R; ++j) s << ' ' << ++e << ' ' << i << ' ' << j;
  s << "\nSET LINEAR\nNUM_THREADS " << threads << "\nSET SOLVER DCG\nSET EXTEND_ACCURACY_FACTOR 1e8\n" << map_kind
    << "LOAD CASE 1 SUPPORT SIMPLE";
  for (int n = 1; n <= N; ++n)
    if (n <= R || n > N - R) s << " NODE " << n << " DOF 1 VALUE " << eps * (n - 1);
  s << "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\nOUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  return s.str();
}

TEST_F(IterativeSolverConsoleTest, ChainIsTheSameWithOneAndEightThreads) {
  for (const char* kind : {"", "SET SPARSE_MAP_INDEXING 32\n", "SET OPTIMIZE_SM_MAPPING_SIZE\n"}) {
    SCOPED_TRACE(kind);
    std::string tables[2];
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(run_job(chain(k == 0 ? 1 : 8, kind)), 0) << output << msg;
      const auto u = displacements(out);
      ASSERT_EQ(u.size(), static_cast<size_t>(N)) << out.substr(0, 3000);
      for (const auto& [node, v] : u) EXPECT_NEAR(v[0], eps * (node - 1), 1e-9) << "node " << node;
      EXPECT_EQ(msg.find("occurred in Sparse Matrix Solver"), std::string::npos) << msg;
      tables[k] = table_text(out);
    }
    EXPECT_EQ(tables[0], tables[1]) << "the thread count must not change the figures";
  }
}

// EIGENVALUES on the iterative storage: two springs k = 2 from a fixed node 1, element
// masses 1 and lumped masses 1 at nodes 2 and 3 (m = 2): lambda = (3 -+ sqrt 5) / 2 k / m,
// 0.381966 and 2.618034. The coordinate-list kind keeps the lumped masses as well.
std::string eigen_chain(const char* solver_words) {
  return std::string(
             "TASK DIMENSION 2\nDLL TYPE \"ZKTestElements\" LOAD\n"
             "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\nGEOMETRY ID 1 TYPE \"Spring\" AREA 2.0\n"
             "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1.0 POISSON 0.2\n"
             "ELEMENT TYPE ID 1 TYPE \"ZKTestSpringMass\"\n"
             "ELEMENT GROUP ID 1 TYPE 1 GEOMETRY 1 MATERIAL 1 INCIDENCES NNODES 2 1 1 2  2 2 3\n"
             "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n"
             "  LOAD TYPE LUMPED_MASS SIMPLE NODE 2 DOF 1 VALUE 1.0 NODE 3 DOF 1 VALUE 1.0\n") +
         solver_words +
         "SET NUMBER_OF_EIGENVALS 2 MAX_EIGENVAL_ERROR 1e-10 ;\nEIGENVALUES LOAD CASE 1 * 1.0\n"
         "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"EIGENVALUES\" END\n";
}

TEST_F(IterativeSolverConsoleTest, EigenvaluesWithTheIterativeStorage) {
  for (const char* words : {"SET SOLVER DCG EXTEND_ACCURACY_FACTOR 1e8 ;\n",
                            "SET SOLVER DCG EXTEND_ACCURACY_FACTOR 1e8 SPARSE_MAP_INDEXING 32 ;\n"}) {
    SCOPED_TRACE(words);
    ASSERT_EQ(run_job(eigen_chain(words)), 0) << output << msg;
    const size_t at = out.find("Output data for request: EIGENVALUES");
    ASSERT_NE(at, std::string::npos) << out;
    std::istringstream lines(out.substr(at));
    std::string line;
    std::map<int, double> lambda;
    while (std::getline(lines, line)) {
      std::istringstream in(line);
      int id = 0;
      double v = 0;
      if (in >> id >> v) lambda[id] = v;
    }
    ASSERT_EQ(lambda.size(), 2u) << out;
    EXPECT_NEAR(lambda[1], (3.0 - std::sqrt(5.0)) / 2.0, 1e-6);
    EXPECT_NEAR(lambda[2], (3.0 + std::sqrt(5.0)) / 2.0, 1e-6);
  }
}

// The bundled masonry wall's pushover (gravity, then arc-length steps to the pushover
// stop) gives the same capacity curve with the incomplete Cholesky CG as with the
// skyline solver: the load-displacement monitors agree to 1e-6 relative.
class MasonryWallIterativeTest : public ConsoleJobTest {
 protected:
  MasonryWallIterativeTest() : ConsoleJobTest(true) {}
};

// Monitor name and step -> value (the 8th word of "NAME ... Step: N ..." lines).
std::map<std::pair<std::string, int>, double> monitors(const std::string& out) {
  std::map<std::pair<std::string, int>, double> values;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    if (w.size() >= 8 && (w[0] == "LD_DIAGRAM_VALUE_X" || w[0] == "LD_DIAGRAM_VALUE_Y") && w[1] == "Step:")
      values[{w[0], std::stoi(w[2])}] = std::stod(w[7]);
  }
  return values;
}

TEST_F(MasonryWallIterativeTest, CapacityCurveMatchesTheSkylineRun) {
  std::ifstream file(std::string(ZK_TEST_INPUTS) + "/../../Examples/MasonryWall.inp");
  std::stringstream text;
  text << file.rdbuf();
  const std::string wall = text.str();
  const size_t at = wall.find("SET Static ;");
  ASSERT_NE(at, std::string::npos);
  std::string iterative = wall;
  iterative.insert(at, "SET SOLVER ICCG EXTEND_ACCURACY_FACTOR 1e6 ;\n");
  ASSERT_EQ(run(wall), 0) << output;
  const auto direct = monitors(job_file("job.out"));
  ASSERT_GE(direct.size(), 10u) << job_file("job.out");
  ASSERT_EQ(run(iterative), 0) << output;
  const std::string out = job_file("job.out");
  EXPECT_NE(out.find("((Pardiso)Sparse Matrix)"), std::string::npos);
  const auto solved = monitors(out);
  ASSERT_EQ(solved.size(), direct.size()) << out;
  for (const auto& [key, value] : direct)
    EXPECT_NEAR(solved.at(key), value, 1e-6 * std::max(1.0, std::fabs(value))) << key.first << " step " << key.second;
}

}  // namespace
