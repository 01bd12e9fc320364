// The summed reactions of a supported structure through the console host: the
// SUMMATION row of REACTIONS over the supported nodes balances the applied load.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

class ReactionSumConsoleTest : public ConsoleJobTest {};

// The values of the "  ..." row of the table that follows the request's title.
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

// A tripod of three bars from the supports 1 (3, 0, 0), 2 (-3, 0, 0), 3 (0, 3, 0) to the
// apex 4 (0, 0, 4), loaded at the apex by (0.3, 0, -1). Whatever the bar forces, the
// reactions of the three supports sum to minus the load: (-0.3, 0, 1).
TEST_F(ReactionSumConsoleTest, SummedReactionsOverTheSupportsBalanceTheLoad) {
  std::string supports;
  for (int n = 1; n <= 3; ++n)
    for (int d = 1; d <= 3; ++d) supports += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE 0";
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 2 NAME \"BARS\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.02\n"
      "ELEMENT GROUP ID 1 TYPE 2 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 3 0 0  2 -3 0 0  3 0 3 0  4 0 0 4\n"
      "ELEMENT INCIDENCES NNODES 2 1 1 4  2 2 4  3 3 4\n"
      "LOAD CASE 1 NAME \"apex\"\n  SUPPORT SIMPLE" +
      supports +
      "\n  LOAD SIMPLE NODE 4 DOF 3 VALUE -1 NODE 4 DOF 1 VALUE 0.3\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT SUMMATION LOCATION NODES NODE FROM 1 TO 3 DATA LIST \"REACTIONS\" END\n";
  ASSERT_EQ(run(text), 0) << output;
  const std::string out = job_file("job.out");
  const size_t title = out.find("Output data for request: REACTIONS - SUMMATION\n");
  ASSERT_NE(title, std::string::npos) << out;
  EXPECT_NE(out.find(" Node     DOF(1)     DOF(2)     DOF(3) \nUnits         MN         MN         MN \n", title),
            std::string::npos)
      << out;
  const std::vector<double> sum = summation_row(out, "REACTIONS - SUMMATION");
  ASSERT_EQ(sum.size(), 3u) << out;
  const double expected[3] = {-0.3, 0.0, 1.0};
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(sum[d], expected[d], 1e-6) << "dof " << d + 1 << "\n" << out;
}

}  // namespace
