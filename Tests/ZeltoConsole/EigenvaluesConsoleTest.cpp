// EIGENVALUES through the console host with the real libraries: a chain of two springs
// of the test plug-in "ZKTestElements", node 1 fixed, unit masses of the elements at
// nodes 2 and 3 plus lumped masses of the load case. With k = 2 and masses m = 2:
// lambda = (3 -+ sqrt 5) / 2 k / m, i.e. 0.381966 and 2.618034 (k / m = 1).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

class EigenvaluesConsoleTest : public zk_console_test::ConsoleJobTest {
 protected:
  int run(const std::string& text) {
    const int status = ConsoleJobTest::run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

std::string chain_input(const char* solver_words, const char* threads = "") {
  return std::string(
             "TASK DIMENSION 2\n") +
         threads +
         std::string(
             "DLL TYPE \"ZKTestElements\" LOAD\n"
             "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
             "GEOMETRY ID 1 TYPE \"Spring\" AREA 2.0\n"
             "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1.0 POISSON 0.2\n"
             "ELEMENT TYPE ID 1 TYPE \"ZKTestSpringMass\"\n"
             "ELEMENT GROUP ID 1 TYPE 1 GEOMETRY 1 MATERIAL 1 INCIDENCES NNODES 2 1 1 2  2 2 3\n"
             "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n"
             "  LOAD TYPE LUMPED_MASS SIMPLE NODE 2 DOF 1 VALUE 1.0 NODE 3 DOF 1 VALUE 1.0\n"
             "SET NUMBER_OF_EIGENVALS 2 MAX_EIGENVAL_ERROR 1e-10 ") +
         solver_words +
         " ;\n"
         "EIGENVALUES LOAD CASE 1 * 1.0\n"
         "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"EIGENVALUES\" END\n"
         "OUTPUT LOCATION NODES DATA LIST \"EIGENVECTORS_1\" \"EIGENVECTORS_2\" END\n"
         "OUTPUT LOCATION GLOBAL DATA LIST \"SSPACE_CHARACTERISTICS\" END\n";
}

// The output from the first eigenvalue table on, without the timing lines.
std::string results_text(const std::string& out) {
  const size_t at = out.find("Output data for request: EIGENVALUES");
  if (at == std::string::npos) return std::string();
  std::istringstream lines(out.substr(at));
  std::string line, kept;
  while (std::getline(lines, line))
    if (line.find("Log ") == std::string::npos && line.find("CPU") == std::string::npos) kept += line + "\n";
  return kept;
}

// The numbers of the rows after the first line holding `header` up to an empty line.
std::vector<std::vector<double>> table_rows(const std::string& text, const std::string& header) {
  std::vector<std::vector<double>> rows;
  const size_t at = text.find(header);
  if (at == std::string::npos) return rows;
  std::istringstream lines(text.substr(at));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<double> row;
    std::string word;
    bool numeric = true;
    while (words >> word) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      if (end == word.c_str() || *end != '\0') {
        numeric = false;
        break;
      }
      row.push_back(v);
    }
    if (numeric && !row.empty()) rows.push_back(row);
    if (line.find_first_not_of(' ') == std::string::npos && !rows.empty()) break;
  }
  return rows;
}

TEST_F(EigenvaluesConsoleTest, TwoMassChainHasTheClosedFormEigenvalues) {
  const double lambda[2] = {(3.0 - std::sqrt(5.0)) / 2.0, (3.0 + std::sqrt(5.0)) / 2.0};
  for (const char* solver : {"NUMBER_OF_PROJ_VECS 0", "NUMBER_OF_PROJ_VECS -1"}) {
    SCOPED_TRACE(solver);
    ASSERT_EQ(run(chain_input(solver)), 0) << output << msg;
    const std::vector<std::vector<double>> rows = table_rows(out, "Omega^2");
    ASSERT_EQ(rows.size(), 2u) << out;
    for (int j = 0; j < 2; ++j) {
      // Id, omega^2, omega, frequency; printed to about 5 significant digits.
      ASSERT_GE(rows[j].size(), 4u) << out;
      EXPECT_NEAR(rows[j][1], lambda[j], 1e-4 * lambda[j]) << out;
      EXPECT_NEAR(rows[j][2], std::sqrt(lambda[j]), 1e-4 * std::sqrt(lambda[j])) << out;
      EXPECT_NEAR(rows[j][3], std::sqrt(lambda[j]) / (2.0 * 3.14159265358979), 1e-4) << out;
    }
    // Modes: phi_3 / phi_2 = 2 - lambda (k / m = 1), M-normalised with M = 2 I.
    for (int j = 0; j < 2; ++j) {
      const std::vector<std::vector<double>> shape =
          table_rows(out.substr(out.find("request: EIGENVECTORS_" + std::to_string(j + 1))), "X(1)");
      ASSERT_EQ(shape.size(), 3u) << out;
      EXPECT_EQ(shape[0][1], 0.0) << out;
      EXPECT_NEAR(shape[2][1] / shape[1][1], 2.0 - lambda[j], 1e-5) << out;
      EXPECT_NEAR(2.0 * (shape[1][1] * shape[1][1] + shape[2][1] * shape[2][1]), 1.0, 1e-5) << out;
    }
    EXPECT_NE(out.find("NumEigvals"), std::string::npos) << out;
  }
}

// The element loop on 4 threads prints the same results as on the calling thread.
TEST_F(EigenvaluesConsoleTest, ResultsDoNotDependOnTheThreadCount) {
  for (const char* solver : {"NUMBER_OF_PROJ_VECS 0", "NUMBER_OF_PROJ_VECS -1"}) {
    SCOPED_TRACE(solver);
    ASSERT_EQ(run(chain_input(solver)), 0) << output << msg;
    const std::string one = results_text(out);
    ASSERT_FALSE(one.empty()) << out;
    ASSERT_EQ(run(chain_input(solver, "NUM_THREADS 4\n")), 0) << output << msg;
    EXPECT_EQ(results_text(out), one);
  }
}

}  // namespace
