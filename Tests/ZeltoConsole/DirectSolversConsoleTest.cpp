// The sparse direct solvers through the console host: a small frame solved with the
// PARDISO storage (symmetric indefinite and positive definite paths, assembly in place
// and by coordinate lists) and with the block-sparse solver (DSS_LLT, DSS_LDLT, block
// sizes) gives the closed-form deflection and the skyline run's tables, with one and
// eight threads alike; a frame without supports reports the singular matrix with the
// system's message under PARDISO and the zero-pivot warning under DSS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// A beam of L = 4 clamped at both ends, two elements, P = 0.02 along z at mid-span:
// deflection P L³/(192 E I) + P L/(4 κ G A) (Timoshenko). E 30000, ν 0.25 (G 12000),
// section 0.3 x 0.5 (A 0.15, Iy 0.003125), κ 0.8.
constexpr double L = 4.0, P = 0.02, E = 30000.0, G = 12000.0, A = 0.15, Iy = 0.003125, kappa = 0.8;

std::string job_input(const std::string& settings, int threads, bool supported) {
  std::ostringstream s;
  s << "TASK DIMENSION 3\nDLL TYPE \"ZKTestElements\" LOAD\nJOINT COORDINATES 1 0 0 0  2 2 0 0  3 4 0 0\n"
       "ELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeam\" LINEAR\n"
       "GEOMETRY ID 1 NAME \"pier\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.5 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8 "
       "TIMOSHENKO LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1\n"
       "MATERIAL ID 1 NAME \"masonry\" TYPE \"ZKTestBeamMaterial\" E 30000 MU 0.25\n"
       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 1 1 2  2 2 3\n"
       "NUM_THREADS "
    << threads << "\n"
    << settings << "LOAD CASE 1\n";
  if (supported)
    for (int node : {1, 3}) {
      s << "  SUPPORT SIMPLE";
      for (int d = 1; d <= 6; ++d) s << " NODE " << node << " DOF " << d << " VALUE 0";
      s << "\n";
    }
  s << "  LOAD SIMPLE NODE 2 DOF 3 VALUE 0.02\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
       "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
       "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"BEAM_FORCES\" END\n";
  return s.str();
}

// The text of a request's table, from its title to its blank line.
std::string table(const std::string& out, const std::string& request) {
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return {};
  return out.substr(at, out.find("\n\n", at) - at);
}

// The z displacement of node 2 in the DISPLACEMENTS table.
double mid_span_deflection(const std::string& displacements) {
  std::istringstream lines(displacements);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    int id = 0;
    double u = 0, v = 0, w = 0;
    if (in >> id >> u >> v >> w && id == 2) return w;
  }
  return NAN;
}

// The job runs in its folder: the pushover input writes its CSV file there.
class DirectSolversConsoleTest : public ConsoleJobTest {
 protected:
  DirectSolversConsoleTest() : ConsoleJobTest(true) {}
  struct Result {
    std::string displacements, forces, out, messages;
  };
  Result solve(const std::string& settings, int threads) {
    Result r;
    EXPECT_EQ(run(job_input(settings, threads, true)), 0) << output;
    r.out = job_file("job.out");
    r.messages = job_file("job.msg") + job_file("job.err");
    r.displacements = table(r.out, "DISPLACEMENTS");
    r.forces = table(r.out, "BEAM_FORCES");
    return r;
  }
};

TEST_F(DirectSolversConsoleTest, FrameSolutionEqualsTheSkylineOneWhateverThePathAndThreads) {
  const Result skyline = solve("", 1);
  ASSERT_FALSE(skyline.displacements.empty()) << skyline.out;
  const double w = P * L * L * L / (192 * E * Iy) + P * L / (4 * kappa * G * A);
  EXPECT_NEAR(mid_span_deflection(skyline.displacements), w, 1e-4 * w);
  struct Path {
    const char* name;
    const char* settings;
    const char* statistics;
  };
  const char* const pardiso = "Global matrix profile statistics ((Pardiso)Sparse Matrix)";
  const char* const direct = "Global matrix profile statistics (Direct Sparse Matrix)";
  const Path paths[] = {
      {"PARDISO indefinite (LDL)", "SET SOLVER PARDISO\n", pardiso},
      {"PARDISO positive definite", "SET SOLVER PARDISO PARDISO_REQUEST_POS_DEF_SOLVER\n", pardiso},
      {"PARDISO coordinate lists", "SET SOLVER PARDISO SPARSE_MAP_INDEXING 32\n", pardiso},
      {"PARDISO ordered sets, accuracy", "SET SOLVER PARDISO SPARSE_MAP_INDEXING 16 PARDISO_REQUIRED_ACCURACY 1e-9\n",
       pardiso},
      {"DSS_LLT", "SET SOLVER DSS_LLT\n", direct},
      {"DSS_LDLT", "SET SOLVER DSS_LDLT\n", direct},
      {"DSS_LDLT blocks of 6", "SET SOLVER DSS_LDLT SOLVER_BLOCK_SIZE 6\n", direct},
      // Coordinate lists would never reach the block matrix: the entries go there directly.
      {"DSS_LLT, coordinate lists set", "SET SOLVER DSS_LLT SPARSE_MAP_INDEXING 32\n", direct},
  };
  for (const Path& path : paths) {
    for (int threads : {1, 8}) {
      SCOPED_TRACE(std::string(path.name) + ", threads " + std::to_string(threads));
      const Result r = solve(path.settings, threads);
      EXPECT_EQ(r.displacements, skyline.displacements) << r.out;
      EXPECT_EQ(r.forces, skyline.forces);
      EXPECT_NE(r.out.find(path.statistics), std::string::npos);
      EXPECT_EQ(r.messages.find("rror"), std::string::npos) << r.messages;
    }
  }
}

TEST_F(DirectSolversConsoleTest, UnsupportedFrameUnderPardisoReportsTheZeroPivot) {
  for (const char* settings : {"SET SOLVER PARDISO\n", "SET SOLVER PARDISO PARDISO_REQUEST_POS_DEF_SOLVER\n"}) {
    SCOPED_TRACE(settings);
    run(job_input(settings, 1, false));
    const std::string text = job_file("job.out") + job_file("job.msg") + job_file("job.err");
    EXPECT_NE(text.find("ZKPardiso solver error: zero pivot, numerical factorization or iterative refinement "
                        "problem, (possibly in equation: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" in phase 12."), std::string::npos) << text;
  }
}

// EIGENVALUES of a chain of two springs (k = 2, masses m = 2 from the elements and the
// lumped masses; node 1 fixed): lambda = (3 -+ sqrt 5) / 2 k / m = 0.381966, 2.618034,
// the same table as the skyline's under PARDISO, also with coordinate lists (which the
// analysis converts before it multiplies); DSS refuses the analysis with its message.
std::string chain_input(const std::string& solver_words) {
  return "TASK DIMENSION 2\nDLL TYPE \"ZKTestElements\" LOAD\nJOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
         "GEOMETRY ID 1 TYPE \"Spring\" AREA 2.0\n"
         "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1.0 POISSON 0.2\n"
         "ELEMENT TYPE ID 1 TYPE \"ZKTestSpringMass\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 GEOMETRY 1 MATERIAL 1 INCIDENCES NNODES 2 1 1 2  2 2 3\n"
         "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n"
         "  LOAD TYPE LUMPED_MASS SIMPLE NODE 2 DOF 1 VALUE 1.0 NODE 3 DOF 1 VALUE 1.0\n"
         "SET NUMBER_OF_EIGENVALS 2 MAX_EIGENVAL_ERROR 1e-10 " +
         solver_words +
         " ;\nEIGENVALUES LOAD CASE 1 * 1.0\n"
         "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"EIGENVALUES\" END\n";
}

TEST_F(DirectSolversConsoleTest, EigenvaluesUnderPardisoEqualTheSkylineOnes) {
  ASSERT_EQ(run(chain_input("")), 0) << output;
  const std::string skyline = table(job_file("job.out"), "EIGENVALUES");
  ASSERT_NE(skyline.find("    1   0.381966"), std::string::npos) << skyline;
  ASSERT_NE(skyline.find("    2   2.618034"), std::string::npos) << skyline;
  for (const char* words : {"SOLVER PARDISO", "SOLVER PARDISO SPARSE_MAP_INDEXING 32"}) {
    SCOPED_TRACE(words);
    ASSERT_EQ(run(chain_input(words)), 0) << output << job_file("job.err");
    EXPECT_EQ(table(job_file("job.out"), "EIGENVALUES"), skyline);
  }
  run(chain_input("SOLVER DSS_LDLT"));
  EXPECT_NE(job_file("job.err").find("EIGENVALUES needs SET SOLVER LU or PARDISO"), std::string::npos)
      << job_file("job.err");
}

// The values of a monitor table of the .out file, row after row.
std::vector<double> monitor_values(const std::string& out, const std::string& series) {
  std::vector<double> values;
  const size_t at = out.rfind("Output data for request: MONITOR_SET_2_" + series + "\n");
  if (at == std::string::npos) return values;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return values;
  line = out.find('\n', line + 1);
  while (line != std::string::npos && line + 1 < out.size() && out[line + 1] != '\n') {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    for (std::string word; in >> word;) values.push_back(std::strtod(word.c_str(), nullptr));
    line = next;
  }
  return values;
}

// The engine's main road, the equivalent-frame pushover of a wall (static step, then
// arc-length steps to the stop of the evaluation), gives the skyline run's
// load-displacement curve under PARDISO and DSS, to the printed digits.
TEST_F(DirectSolversConsoleTest, WallPushoverCurveEqualsTheSkylineOne) {
  const std::string wall = zk_console_test::read_text(std::filesystem::path(ZK_TEST_INPUTS) / "frame_pushover_wall.inp");
  const size_t at = wall.find("SET Static ;");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(run(wall), 0) << output;
  std::vector<double> curve[2];
  for (int k = 0; k < 2; ++k) {
    curve[k] = monitor_values(job_file("job.out"), k == 0 ? "LD_DIAGRAM_VALUE_X" : "LD_DIAGRAM_VALUE_Y");
    ASSERT_GE(curve[k].size(), 7u * 4u) << job_file("job.out");
  }
  for (const char* solver : {"PARDISO", "DSS_LDLT", "DSS_LLT"}) {
    SCOPED_TRACE(solver);
    std::string text = wall;
    text.insert(at, std::string("SET SOLVER ") + solver + "\n");
    ASSERT_EQ(run(text), 0) << output;
    const std::string out = job_file("job.out");
    for (int k = 0; k < 2; ++k) {
      const std::vector<double> v = monitor_values(out, k == 0 ? "LD_DIAGRAM_VALUE_X" : "LD_DIAGRAM_VALUE_Y");
      ASSERT_EQ(v.size(), curve[k].size());
      for (size_t i = 0; i < v.size(); ++i) {
        if (std::isnan(curve[k][i])) {
          EXPECT_TRUE(std::isnan(v[i])) << i;
          continue;
        }
        EXPECT_NEAR(v[i], curve[k][i], 1e-12 + 1e-6 * std::fabs(curve[k][i])) << (k == 0 ? "x " : "y ") << i;
      }
    }
  }
}

// Without supports the six rigid-body modes leave zero pivots, which the block solver
// replaces and reports as a warning.
TEST_F(DirectSolversConsoleTest, UnsupportedFrameUnderDssWarnsOfZeroPivots) {
  run(job_input("SET SOLVER DSS_LDLT\n", 1, false));
  const std::string out = job_file("job.out");
  EXPECT_NE(out.find("zero pivot"), std::string::npos) << out;
  EXPECT_NE(out.find("have been found during the factorization !!!"), std::string::npos) << out;
}

// The clamped beam leaves the six dofs of node 2, all coupled: 21 entries in the lower
// columns, 7 column starts. The memory line counts the structure as the iterative
// storage does: data 4 (2·21 + 21 + 7) = 280, and in total the collections of the map
// kind beside it (intervals: one run per column, counted twice; sets by their 21
// entries, position maps twice; the element-node buffer keeps one number).
TEST_F(DirectSolversConsoleTest, DirectStorageMemoryLineCountsTheCollectionsOfItsMapKind) {
  struct Case {
    const char* kind;
    long total;
  };
  const Case cases[] = {
      {"1", 280 + 4 * 2 * 6},          {"2", 280 + 4 * (2 * 6 + 4 * 1)}, {"4", 280 + 4 * 21},
      {"8", 280 + 4 * 2 * 21},         {"16", 280 + 4 * 21},             {"3", 280 + 4 * (2 * 12 + 4 * 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("SPARSE_MAP_INDEXING ") + c.kind);
    const Result r = solve(std::string("SET SOLVER DSS_LLT SPARSE_MAP_INDEXING ") + c.kind + "\n", 1);
    EXPECT_NE(r.out.find("\nNumber of global dofs: 6\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nMemory requirement - global matrix: 280 solver (totally): " + std::to_string(c.total) +
                         "\n"),
              std::string::npos)
        << r.out;
  }
}

}  // namespace
