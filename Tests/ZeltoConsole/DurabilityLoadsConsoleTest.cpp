// Durability loads through the console host: a carbonation load on the top edge of two
// plane quadrilaterals, its per-node carbonation depth and induction time over two
// one-year steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::request_table;

class DurabilityLoadsConsoleTest : public ConsoleJobTest {};

// Depth of the 0.05-year stepping from 0 to t: K sqrt(0.05), then 0.5/sqrt(t_n) K 0.05 per step.
double stepped_depth(double K, double t) {
  const int steps = static_cast<int>(std::lround(t / 0.05));
  double x = K * std::sqrt(0.05);
  for (int n = 2; n <= steps; ++n) x += 0.5 / std::sqrt(0.05 * n) * K * 0.05;
  return x;
}

// The default mix (W 200, C 400, S 50, k 0.5, CO2 0.00036, RH 0.5) has K = 2.3685269
// mm/sqrt(year); the nominal cover 20 mm gives the induction time 400 / K^2 = 71.302 years.
// Nodes 4, 5, 6 form the exposed edge y = 1: element nodes 3 and 4 of both elements.
TEST_F(DurabilityLoadsConsoleTest, CarbonationDepthAtTheExposedNodesOverSteps) {
  const std::string step_output = "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"CARBONATION\" END\n";
  const std::string text =
      "TASK DIMENSION 2\n"
      "UNITS LENGTH \"m\" TIME \"year\" ;\n"
      "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZKPlaneStressElastIsotropic\" E 30000 MU 0.2\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.2\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 2 0  4 0 1  5 1 1  6 2 1\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5\n"
      "SELECTION \"top\" LIST 4 5 6 ;\n"
      "LOAD CASE 1 NAME \"exposure\"\n"
      "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 3 DOF 2 VALUE 0\n"
      "  LOAD CARBONATION GROUP 1 NODES \"top\"\n"
      "SET LINEAR\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" +
      step_output + "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" + step_output;
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const size_t first = out.find("Output data for request: CARBONATION\n");
  ASSERT_NE(first, std::string::npos) << out;
  const size_t second = out.find("Output data for request: CARBONATION\n", first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_NE(out.find("CarbDepth", first), std::string::npos) << out;
  EXPECT_NE(out.find("InductTime", first), std::string::npos) << out;
  const double K = 2.368526866307806;
  const double depths[2] = {stepped_depth(K, 1.0), stepped_depth(K, 2.0)};
  const size_t at[2] = {first, second};
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s + 1);
    const auto rows = request_table(out.substr(at[s]), "CARBONATION", 3, 2);
    // Only the nodes on the exposed edge carry values.
    ASSERT_EQ(rows.size(), 4u) << out.substr(at[s]);
    for (const auto& key : {std::vector<int>{1, 1, 3}, {1, 1, 4}, {1, 2, 3}, {1, 2, 4}}) {
      ASSERT_EQ(rows.count(key), 1u) << out.substr(at[s]);
      const std::vector<double>& v = rows.at(key);
      // Five significant digits are printed.
      EXPECT_NEAR(v[0], depths[s], 1e-4 * depths[s]);
      EXPECT_NEAR(v[1], 400.0 / (K * K), 1e-4 * 71.3);
    }
  }
}

// The carbonation load's two warnings. W = 100 kg/m^3 against 0.267 (C + k S) = 113.5:
// negative effective diffusivity, K = 0, so no depth and no induction (1e20). W = 120
// (just above) carbonates slowly: eps = 0.006525 / (425 / 3150 + 0.12) = 0.025596,
// D = 1.923696e8 eps^3 0.5^2.2 = 702.1, K = sqrt(2 D 4.587156 / 425 x 0.00036) = 0.073866.
// A node list that does not exist leaves the load out with its own warning; an
// incremental load function ends the run with error 310 naming the load.
TEST_F(DurabilityLoadsConsoleTest, CarbonationWarningsAndTheIncrementalFunctionError) {
  struct Case {
    const char* load;
    const char* warning;  // null: none of the two
    int rows;
    double K;
    const char* prefix = "";  // words before CARBONATION
  };
  const char* kDiffusivity = "has negative effective difusivity; reverted to zero.";
  const char* kSelection =
      "has unspecified or empty selection \"nowhere\" with boundary surface/edge nodes. The load is ignored.";
  const Case cases[] = {
      {"NODES \"top\" WATER_MASS 100", kDiffusivity, 4, 0.0},
      {"NODES \"top\" WATER_MASS 120", nullptr, 4, 0.0738657},
      {"NODES \"nowhere\"", kSelection, 0, 0.0},
      {"NODES \"top\"", nullptr, -1, 0.0, "FUNCTION 1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    const std::string text =
        std::string("TASK DIMENSION 2\n"
                    "UNITS LENGTH \"m\" MASS \"kg\" TIME \"year\" ;\n"
                    "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZKPlaneStressElastIsotropic\" E 30000 MU 0.2\n"
                    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
                    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.2\n"
                    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                    "JOINT COORDINATES 1 0 0  2 1 0  3 2 0  4 0 1  5 1 1  6 2 1\n"
                    "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5\n"
                    "SELECTION \"top\" LIST 4 5 6 ;\n"
                    "LOAD CASE 1 NAME \"exposure\"\n"
                    "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 3 DOF 2 "
                    "VALUE 0\n"
                    "  LOAD ") +
        c.prefix + "CARBONATION GROUP 1 " + c.load +
        "\nFUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 10 YVALUES 0 1\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"CARBONATION\" END\n";
    const int status = run(text);
    const std::string messages = job_file("job.msg") + job_file("job.err") + output;
    if (c.rows < 0) {
      EXPECT_NE(status, 0);
      EXPECT_NE(messages.find("Incremental load function not allowed in load id: 1, load case id 1"),
                std::string::npos)
          << messages;
      continue;
    }
    ASSERT_EQ(status, 0) << messages;
    for (const char* w : {kDiffusivity, kSelection})
      EXPECT_EQ(messages.find(w) != std::string::npos, c.warning == w) << w << "\n" << messages;
    const std::string out = job_file("job.out");
    const auto rows = request_table(out, "CARBONATION", 3, 2);
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.rows)) << out;
    for (const auto& [key, v] : rows) {
      if (c.K == 0.0) {
        EXPECT_EQ(v[0], 0.0);
        EXPECT_EQ(v[1], 1e20);
      } else {
        EXPECT_NEAR(v[0], stepped_depth(c.K, 1.0), 1e-4 * stepped_depth(c.K, 1.0));
        EXPECT_NEAR(v[1], 400.0 / (c.K * c.K), 1e-4 * 400.0 / (c.K * c.K));
      }
    }
  }
}

// Chloride content at the nominal cover 20 mm, C_s (1 - erf(20 / (2 sqrt(D_a t)))) with
// D_a = 31.53 (10/t)^0.66 / 0.34 mm^2/year (defaults), at the exposed nodes after 1 and 2
// years; at the printed induction time the same profile reaches C_crit = 0.014.
TEST_F(DurabilityLoadsConsoleTest, ChlorideContentAtTheCoverOverSteps) {
  const std::string step_output = "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"CHLORIDES\" END\n";
  const std::string text =
      "TASK DIMENSION 2\n"
      "UNITS LENGTH \"m\" TIME \"year\" ;\n"
      "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZKPlaneStressElastIsotropic\" E 30000 MU 0.2\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.2\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 0 1  4 1 1\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 4 3\n"
      "SELECTION \"top\" LIST 3 4 ;\n"
      "LOAD CASE 1 NAME \"exposure\"\n"
      "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
      "  LOAD CHLORIDES GROUP 1 NODES \"top\"\n"
      "SET LINEAR\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" +
      step_output + "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" + step_output;
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const size_t first = out.find("Output data for request: CHLORIDES\n");
  ASSERT_NE(first, std::string::npos) << out;
  const size_t second = out.find("Output data for request: CHLORIDES\n", first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  auto content = [](double t, double d) {
    const double Da = 31.53 * std::pow(10.0 / t, 0.66) / 0.34;
    return 0.103 * (1.0 - std::erf(d / (2.0 * std::sqrt(Da * t))));
  };
  const double times[2] = {1.0, 2.0};
  const size_t at[2] = {first, second};
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s + 1);
    const auto rows = request_table(out.substr(at[s]), "CHLORIDES", 3, 2);
    ASSERT_EQ(rows.size(), 2u) << out.substr(at[s]);
    for (const auto& key : {std::vector<int>{1, 1, 3}, {1, 1, 4}}) {
      ASSERT_EQ(rows.count(key), 1u) << out.substr(at[s]);
      const std::vector<double>& v = rows.at(key);
      EXPECT_NEAR(v[0], content(times[s], 20.0), 1e-4 * content(times[s], 20.0));
      EXPECT_NEAR(content(v[1], 20.0), 0.014, 1e-3 * 0.014) << v[1];
    }
  }
}

}  // namespace
