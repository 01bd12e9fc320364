// The 2D truss of the basic 2D element library through the console host with geometric
// nonlinearity: a shallow two-bar truss traced by arc length passes its snap-through
// limit point on the hand-computed load-deflection path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// Every table of a request: node id -> values ("---" an item without a value).
std::vector<std::map<int, std::vector<double>>> node_tables(const std::string& out, const std::string& request) {
  std::vector<std::map<int, std::vector<double>>> tables;
  const std::string head = "Output data for request: " + request + "\n";
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    std::map<int, std::vector<double>> rows;
    size_t line = out.find('\n', at + head.size());
    while (line != std::string::npos) {
      const size_t next = out.find('\n', line + 1);
      const std::string text = out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
      if (text.find("Output data for request") != std::string::npos) break;
      std::istringstream in(text);
      int id = 0;
      if (in >> id) {
        std::vector<double> values;
        std::string word;
        bool numbers = true;
        while (in >> word) {
          if (word == "---") {
            values.push_back(std::nan(""));
            continue;
          }
          std::istringstream number(word);
          double v = 0.0;
          numbers = numbers && static_cast<bool>(number >> v) && number.eof();
          values.push_back(v);
        }
        if (!values.empty() && numbers) rows[id] = values;
      } else if (!rows.empty()) {
        break;
      }
      line = next;
    }
    tables.push_back(rows);
  }
  return tables;
}

// Supports (0, 0) and (8, 0), apex (4, 1): two bars of L0 = sqrt(17), E A = 1e4. The
// model moves its nodes at the end of every step, so a step's strain is the
// Green-Lagrange strain of the step's displacement over the bar at the step's start,
// L_{k-1}, and the elastic law adds its stress to the bar's force:
//   N_k = N_{k-1} + E A (L_k^2 - L_{k-1}^2) / (2 L_{k-1}^2),   L_k^2 = 16 + (h - v_k)^2,
// with the bar force along the current bar E A e L_k / L_{k-1} turning the apex load
// (two bars, h = 1) into
//   P_k = -2 N_k (h - v_k) / L_{k-1}.
// For small steps N tends to E A ln(L / L0), whose load curve 2 E A ln(L0 / L)(h - v) / L
// has its limit point near v = 0.43 (scanned below); it falls through 0 at v = h (flat
// bars) and below it beyond (the truss snaps through).
double log_strain_load(double v) {
  const double L = std::sqrt(16.0 + (1.0 - v) * (1.0 - v));
  return 2e4 * std::log(std::sqrt(17.0) / L) * (1.0 - v) / L;
}

class Truss2DConsoleTest : public ConsoleJobTest {};

TEST_F(Truss2DConsoleTest, ShallowTwoBarTrussSnapsThroughOnTheHandComputedPath) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 10000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" NONLINEAR\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 4 1  3 8 0\n"
      "ELEMENT INCIDENCES NNODES 2 1 1 2  2 2 3\n"
      "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 3 DOF 1 VALUE 0 NODE 3 DOF 2 VALUE 0\n"
      "  NODE 2 DOF 1 VALUE 0\n"
      "  LOAD SIMPLE NODE 2 DOF 2 VALUE -10\n"
      "SET DISPLACEMENT ERROR 1e-7 RESIDUAL ERROR 1e-7 ABSOLUTE RESIDUAL ERROR 1e-7 ENERGY ERROR 1e-7\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e9 ITER_STOP_RESIDUAL ERROR FACTOR 1e9\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e9 ITER_STOP_ENERGY ERROR FACTOR 1e9\n"
      "OUTPUT NAME \"U\" LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
      "OUTPUT NAME \"F\" LOCATION NODES DATA LIST \"PARTIAL_EXTERNAL_FORCES\" END\n"
      "SET ARC-LENGTH ITERATION 100\n"
      "STEP ID 1 TO 40 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  const int status = run(text);
  const std::string out = job_file("job.out"), msg = job_file("job.msg") + job_file("job.err");
  ASSERT_EQ(status, 0) << output << msg;
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  const auto u = node_tables(out, "DISPLACEMENTS");
  const auto f = node_tables(out, "PARTIAL_EXTERNAL_FORCES");
  const size_t steps = 40;
  ASSERT_GE(u.size(), steps) << out;
  ASSERT_GE(f.size(), steps) << out;
  double P_star = 0.0;
  for (int i = 0; i <= 100000; ++i) P_star = std::max(P_star, log_strain_load(i * 1e-5));
  double P_max = -1e9, previous_v = 0.0, last_v = 0.0, last_P = 0.0;
  double N = 0.0, L_start = std::sqrt(17.0);
  for (size_t k = 0; k < steps; ++k) {
    const auto& uk = u[u.size() - steps + k];
    const auto& fk = f[f.size() - steps + k];
    ASSERT_EQ(uk.count(2), 1u) << out;
    ASSERT_EQ(fk.count(2), 1u) << out;
    const double v = -uk.at(2)[1], P = -fk.at(2)[1];
    const double L = std::sqrt(16.0 + (1.0 - v) * (1.0 - v));
    N += 1e4 * (L * L - L_start * L_start) / (2.0 * L_start * L_start);
    // The tolerances 1e-7 leave the points within 1e-4 of the curve (8 digits printed).
    EXPECT_NEAR(P, -2.0 * N * (1.0 - v) / L_start, 1e-4) << "step " << k + 1;
    L_start = L;
    EXPECT_NEAR(uk.at(2)[0], 0.0, 1e-9) << "step " << k + 1;
    EXPECT_GT(v, previous_v) << "step " << k + 1;
    previous_v = last_v = v;
    last_P = P;
    P_max = std::max(P_max, P);
  }
  // Steps of 0.035 in v stay within 1 % of the small-step limit load.
  EXPECT_NEAR(P_max, P_star, 0.01 * P_star);
  EXPECT_GT(last_v, 1.0);  // past the snap-through: the truss is inverted
  EXPECT_LT(last_P, 0.0);
}

// The same shallow truss of LINEAR bars in a geometrically linear analysis, loaded by
// P = 10 down at the apex in two equal linear steps, in the plane, in space (the plane
// z = 0 held) and with the apex raised to h = 2 by a nodal imperfection: each bar carries
// N = P L0 / (2 h) and shortens by N L0 / (E A), so the apex sinks by
// v = P L0^3 / (2 E A h^2) in the first step and by as much again in the second, which
// works on the bars as given and not on the bars the first step left. Each support then
// holds N 4 / L0 = 4 P / h along x and P up for both steps' 2 P. Twelve digits are
// printed.
TEST_F(Truss2DConsoleTest, LinearStepsOfLinearBarsAddUpOnTheReferenceGeometry) {
  struct Case {
    int dimension;
    double h;
  };
  for (const Case c : {Case{2, 1.0}, Case{3, 1.0}, Case{2, 2.0}}) {
    SCOPED_TRACE("dimension " + std::to_string(c.dimension) + ", h " + std::to_string(c.h));
    const bool space = c.dimension == 3;
    const double L0 = std::sqrt(16.0 + c.h * c.h), v = 10.0 * L0 * L0 * L0 / (2.0 * 1e4 * c.h * c.h);
    std::string text = "TASK DIMENSION " + std::to_string(c.dimension) +
                       "\n"
                       "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 10000 MU 0\n"
                       "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
                       "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 1\n"
                       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
                       std::string(space ? "JOINT COORDINATES 1 0 0 0  2 4 1 0  3 8 0 0\n"
                                         : "JOINT COORDINATES 1 0 0  2 4 1  3 8 0\n") +
                       "ELEMENT INCIDENCES NNODES 2 1 1 2  2 2 3\n";
    if (c.h != 1.0) text += "NODAL_IMPERFECTIONS INCREMENT NODE 2 VALUES 0.0 " + zk_console_test::number(c.h - 1.0) + "\n";
    text +=
        "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 3 DOF 1 VALUE 0"
        " NODE 3 DOF 2 VALUE 0\n";
    if (space) text += "  NODE 1 DOF 3 VALUE 0 NODE 2 DOF 3 VALUE 0 NODE 3 DOF 3 VALUE 0\n";
    text +=
        "  LOAD SIMPLE NODE 2 DOF 2 VALUE -10\n"
        "SET LINEAR\n"
        "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
        "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
        "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    std::ofstream(input) << text;
    ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/extend_real_output_width", input.string()},
                                        &output),
              0)
        << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto u = node_tables(out, "DISPLACEMENTS");
    ASSERT_EQ(u.size(), 2u) << out;
    // The displacements count from the reference configuration: the imperfection is in them.
    const double raised = c.h - 1.0;
    for (size_t step = 0; step < 2; ++step) {
      SCOPED_TRACE("step " + std::to_string(step + 1));
      ASSERT_EQ(u[step].count(2), 1u) << out;
      EXPECT_NEAR(u[step].at(2)[1] - raised, -(step + 1.0) * v, 1e-10 * v);
      EXPECT_NEAR(u[step].at(2)[0], 0.0, 1e-12);
    }
    const auto reactions = zk_console_test::node_table(out, "REACTIONS", 2);
    ASSERT_EQ(reactions.count(1), 1u) << out;
    EXPECT_NEAR(reactions.at(1)[0], 40.0 / c.h, 1e-9);
    EXPECT_NEAR(reactions.at(1)[1], 10.0, 1e-9);
  }
}

}  // namespace
