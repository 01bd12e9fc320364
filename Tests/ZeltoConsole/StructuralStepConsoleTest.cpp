// Load steps of the structural model through the console host, with the small elements
// of the test plug-in "ZKTestElements": the figures the output tables print are compared
// with hand solutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// The rows (node id -> values) of every table of the named request in the output, in
// output order.
std::vector<std::map<int, std::vector<double>>> node_tables(const std::string& out, const std::string& request) {
  std::vector<std::map<int, std::vector<double>>> tables;
  const std::string head = "Output data for request: " + request + "\n";
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    std::map<int, std::vector<double>> rows;
    size_t line = out.find('\n', at + head.size());
    // Rows follow the headers; the table ends at an empty line or the next table.
    while (line != std::string::npos) {
      const size_t next = out.find('\n', line + 1);
      const std::string text = out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
      if (text.find("Output data for request") != std::string::npos) break;
      std::istringstream in(text);
      int id = 0;
      if (in >> id) {
        // "---" marks an item without a value.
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

class StructuralStepConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

const char* const kSprings =
    "TASK DIMENSION 2\n"
    "DLL TYPE \"ZKTestElements\" LOAD\n"
    "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
    "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 2\n"
    "MATERIAL ID 2 TYPE \"ZK1DElastIsotropic\" E 3\n"
    "GEOMETRY ID 1 TYPE \"Truss\"\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestLinearSpring\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
    "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 2 GEOMETRY 1\n"
    "ELEMENT INCIDENCES NNODES 2 1 2 3\n"
    "SET LINEAR\n";

// Two springs in a chain along x, node 1 fixed, k1 = 2 between nodes 1 and 2, k2 = 3
// between nodes 2 and 3:
// - load P = 6 at node 3: u2 = P / k1 = 3, u3 = u2 + P / k2 = 5, reaction at node 1 -6;
// - node 3 moved by 0.5, no load: u2 = k2 0.5 / (k1 + k2) = 0.3, reactions
//   k1 (0 - 0.3) = -0.6 at node 1 and k2 (0.5 - 0.3) = 0.6 at node 3.
struct LinearCase {
  const char* name;
  const char* load_case;
  double u2, u3, r1, r3;
  bool r3_listed;
};

TEST_F(StructuralStepConsoleTest, LinearChainOfSpringsMatchesTheHandSolution) {
  const LinearCase cases[] = {
      {"nodal load",
       "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n  LOAD SIMPLE NODE 3 DOF 1 VALUE 6\n",
       3.0, 5.0, -6.0, 0.0, false},
      {"prescribed displacement",
       "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 3 DOF 1 VALUE 0.5\n",
       0.3, 0.5, -0.6, 0.6, true},
  };
  constexpr double kTol = 1e-9;
  // The arc length on linear springs takes the whole step at its predictor (lambda 1 at
  // the first step), prescribed displacements included, and must give the same figures;
  // so must two threads, which work on their own copies of the types and materials.
  for (const char* method : {"", "SET ARC-LENGTH\n", "NUM_THREADS 2\n"}) {
    for (const LinearCase& c : cases) {
      const std::string input = std::string(kSprings) + method + c.load_case +
                                "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                                "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n";
      ASSERT_EQ(run_job(input), 0) << method << c.name << ": " << output << msg;
      const auto u = node_tables(out, "DISPLACEMENTS");
      const auto r = node_tables(out, "REACTIONS");
      ASSERT_EQ(u.size(), 1u) << method << c.name << ": " << out;
      ASSERT_EQ(r.size(), 1u) << method << c.name << ": " << out;
      ASSERT_EQ(u[0].count(3), 1u) << method << c.name << ": " << out;
      EXPECT_NEAR(u[0].at(1)[0], 0.0, kTol) << method << c.name;
      EXPECT_NEAR(u[0].at(2)[0], c.u2, kTol) << method << c.name;
      EXPECT_NEAR(u[0].at(3)[0], c.u3, kTol) << method << c.name;
      ASSERT_EQ(r[0].count(1), 1u) << method << c.name << ": " << out;
      EXPECT_NEAR(r[0].at(1)[0], c.r1, kTol) << method << c.name;
      if (c.r3_listed) {
        ASSERT_EQ(r[0].count(3), 1u) << method << c.name << ": " << out;
        EXPECT_NEAR(r[0].at(3)[0], c.r3, kTol) << method << c.name;
      }
    }
  }
}

// Every step adds its load to the loads of the earlier steps: two linear steps of the
// load 6 carry 12, so u2 = 12 / 2 = 6 and u3 = 6 + 12 / 3 = 10 with the reaction -12;
// the second step reuses the heap objects from zero vectors.
TEST_F(StructuralStepConsoleTest, LinearStepsAddTheirLoads) {
  ASSERT_EQ(run_job(std::string(kSprings) +
                    "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n  LOAD SIMPLE NODE 3 DOF 1 VALUE 6\n"
                    "STEP ID 1 TO 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n"),
            0)
      << output << msg;
  const auto u = node_tables(out, "DISPLACEMENTS");
  const auto r = node_tables(out, "REACTIONS");
  ASSERT_EQ(u.size(), 1u) << out;
  ASSERT_EQ(r.size(), 1u) << out;
  EXPECT_NEAR(u[0].at(2)[0], 6.0, 1e-9);
  EXPECT_NEAR(u[0].at(3)[0], 10.0, 1e-9);
  EXPECT_NEAR(r[0].at(1)[0], -12.0, 1e-9);
}

// The same with the engine's own trusses: two linear steps of the load 0.006 carry 0.012
// and the reaction is -0.012 (a chain is in equilibrium whatever its lengths). Before,
// the second step counted the first step's displacement twice in the internal forces
// (reaction -0.018). The displacements grow by 0.006 / 2 and 0.006 / 3 per step on the
// bars' reference lengths 1: the second step does not work on the bars the first left.
TEST_F(StructuralStepConsoleTest, LinearStepsOfTrussesKeepEquilibrium) {
  ASSERT_EQ(run_job("TASK DIMENSION 2\n"
                    "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
                    "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 2\n"
                    "MATERIAL ID 2 TYPE \"ZK1DElastIsotropic\" E 3\n"
                    "GEOMETRY ID 1 TYPE \"Truss\" AREA 1\n"
                    "ELEMENT TYPE ID 1 TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
                    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                    "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
                    "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 2 GEOMETRY 1\n"
                    "ELEMENT INCIDENCES NNODES 2 1 2 3\n"
                    "SET LINEAR\n"
                    "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0"
                    " NODE 3 DOF 2 VALUE 0\n  LOAD SIMPLE NODE 3 DOF 1 VALUE 0.006\n"
                    "STEP ID 1 TO 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n"),
            0)
      << output << msg;
  const auto u = node_tables(out, "DISPLACEMENTS");
  const auto r = node_tables(out, "REACTIONS");
  ASSERT_EQ(u.size(), 1u) << out;
  ASSERT_EQ(r.size(), 1u) << out;
  const double u2 = 2.0 * 0.003, u3 = u2 + 2.0 * 0.002;
  // Seven significant digits are printed.
  EXPECT_NEAR(u[0].at(2)[0], u2, 1e-8);
  EXPECT_NEAR(u[0].at(3)[0], u3, 1e-8);
  EXPECT_NEAR(r[0].at(1)[0], -0.012, 1e-9);
}

const char* const kHardeningSpring =
    "TASK DIMENSION 2\n"
    "DLL TYPE \"ZKTestElements\" LOAD\n"
    "JOINT COORDINATES 1 0 0  2 1 0\n"
    "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1\n"
    "GEOMETRY ID 1 TYPE \"Truss\"\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestHardeningSpring\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
    "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n"
    "  LOAD SIMPLE NODE 2 DOF 1 VALUE 2\n";

// Full Newton-Raphson on one hardening spring N(d) = d + d^3 (k = 1) under P = 2, whose
// solution is d = 1. By hand: d_0 = 0, d_k+1 = d_k + (P - N(d_k)) / (1 + 3 d_k^2); the
// internal forces are -N at node 1 and N at node 2, so the references of the first
// iteration are D = |d_1| = 2, R = sqrt(2) N(d_1), A = N(d_1); iteration k has
// e1 = |d_k - d_k-1| / D, e2 = |P - N(d_k)| / R, e3 = |P - N(d_k)| / A, e4 = e1 e2, and
// the step converges at the first k >= 2 with every error below 0.01 (k = 5).
// The same holds when the states are accepted and the nodes moved in every iteration
// (the test spring takes its elongation from the coordinates and the increment).
class NewtonRaphsonTableTest : public StructuralStepConsoleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NewtonRaphsonTableTest, FollowsTheHandIteration) {
  ASSERT_EQ(run_job(std::string(kHardeningSpring) + "SET NEWTON-RAPHSON FULL_NR ITERATION 20 " + GetParam() +
                    "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"),
            0)
      << output << msg;
  auto N = [](double d) { return d + d * d * d; };
  const double P = 2.0, tol = 0.01;
  double d = 0.0, D = 0.0, R = 0.0, A = 0.0;
  int k = 0;
  bool converged = false;
  std::string table;
  while (!converged && k < 20) {
    ++k;
    const double step = (P - N(d)) / (1.0 + 3.0 * d * d);
    d += step;
    const double r = std::fabs(P - N(d));
    if (k == 1) {
      D = std::fabs(d);
      R = std::sqrt(2.0) * N(d);
      A = N(d);
    }
    const double e[4] = {std::fabs(step) / D, r / R, r / A, std::fabs(step) / D * r / R};
    char line[128];
    std::snprintf(line, sizeof line, "%10i %10.2g%1s %10.2g%1s %10.2g%1s %10.2g%1s\n", k, e[0], e[0] > tol ? "!" : " ",
                  e[1], e[1] > tol ? "!" : " ", e[2], e[2] > tol ? "!" : " ", e[3], e[3] > tol ? "!" : " ");
    table += line;
    converged = k >= 2 && e[0] < tol && e[1] < tol && e[2] < tol && e[3] < tol;
  }
  ASSERT_TRUE(converged);
  EXPECT_EQ(k, 5);
  EXPECT_NE(msg.find(" Iteration    Disp.Err   Resid.Err   Res.Abs.E  Energy E. \n"
                     "---------------------------------------------------------------------------\n" +
                     table),
            std::string::npos)
      << table << msg;
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  const auto u = node_tables(out, "DISPLACEMENTS");
  ASSERT_EQ(u.size(), 1u) << out;
  ASSERT_EQ(u[0].count(2), 1u) << out;
  EXPECT_NEAR(u[0].at(2)[0], d, 1e-6) << out;
}
INSTANTIATE_TEST_SUITE_P(Updates, NewtonRaphsonTableTest, ::testing::Values("UPDATE_IP_EACH_STEP", "UPDATE_IP_EACH_ITERATION"));

// Requests written after every iteration follow the requests as each step finds them:
// step 1 writes "ITERATED" at each iteration; before step 2 it is switched to the end
// of the step and "LATER" is added at every iteration; before step 3 "ITERATED" is
// switched back, the list of requests being the same. Each table holds the Newton
// iterate d_k+1 = d_k + (P - N(d_k)) / (1 + 3 d_k^2) of the hardening spring under
// P = 2, 4, 6 (steps 1 to 3 add 2 each), from the last step's result.
TEST_F(StructuralStepConsoleTest, IterationRequestsFollowTheRequestsOfEachStep) {
  const std::string each = "OUTPUT NAME \"%s\" EACH %s LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  auto request = [&](const char* name, const char* when) {
    char line[160];
    std::snprintf(line, sizeof line, each.c_str(), name, when);
    return std::string(line);
  };
  ASSERT_EQ(run_job(std::string(kHardeningSpring) + "SET NEWTON-RAPHSON FULL_NR ITERATION 20\n" +
                    request("ITERATED", "ITERATION") + "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" +
                    request("ITERATED", "STEP") + request("LATER", "ITERATION") +
                    "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" + request("ITERATED", "ITERATION") +
                    "STEP ID 3 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
            0)
      << output << msg;
  // The tables in output order: request, step, iteration and the displacement of node 2.
  struct Table {
    std::string name;
    int step = 0, iteration = 0;
    double d = 0.0;
  };
  std::vector<Table> tables;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    char name[32] = "";
    Table t;
    if (std::sscanf(line.c_str(), "%31s Step: %d Iteration: %d", name, &t.step, &t.iteration) != 3) continue;
    t.name = name;
    std::string row;
    while (std::getline(lines, row)) {
      std::istringstream in(row);
      int node = 0;
      if (in >> node && node == 2 && in >> t.d) break;
    }
    tables.push_back(t);
  }
  // Without the tables the OUTPUT commands write when they are read (before step 1, and
  // "LATER" after step 1) and the end-of-step table of "ITERATED" in step 2.
  std::vector<Table> iterated;
  for (const Table& t : tables)
    if (t.step >= 1 && !(t.step == 1 && t.name == "LATER") && !(t.step == 2 && t.name == "ITERATED"))
      iterated.push_back(t);
  const std::vector<std::pair<int, std::vector<std::string>>> expected = {
      {1, {"ITERATED"}}, {2, {"LATER"}}, {3, {"ITERATED", "LATER"}}};
  auto N = [](double d) { return d + d * d * d; };
  std::size_t at = 0;
  double d = 0.0;
  for (const auto& [step, names] : expected) {
    const double P = 2.0 * step;
    const int first = static_cast<int>(at);
    for (int k = 1; at < iterated.size() && iterated[at].step == step; ++k) {
      d += (P - N(d)) / (1.0 + 3.0 * d * d);
      for (const std::string& name : names) {
        ASSERT_LT(at, iterated.size()) << out;
        EXPECT_EQ(iterated[at].name, name) << "step " << step << " iteration " << k;
        EXPECT_EQ(iterated[at].step, step);
        EXPECT_EQ(iterated[at].iteration, k) << name;
        EXPECT_NEAR(iterated[at].d, d, 1e-6 * std::max(1.0, std::fabs(d))) << name << " step " << step << " iteration " << k;
        ++at;
      }
    }
    EXPECT_GE(static_cast<int>(at) - first, 2 * static_cast<int>(names.size())) << "step " << step << "\n" << out;
  }
  EXPECT_EQ(at, iterated.size()) << out;
  // The end-of-step table of "ITERATED" in step 2 is its only one there.
  int in_step_2 = 0;
  for (const Table& t : tables) in_step_2 += t.step == 2 && t.name == "ITERATED" ? 1 : 0;
  EXPECT_EQ(in_step_2, 1) << out;
}

// The convergence decisions at the end of a step, each from one setting:
// - ITERATION 1: the first iteration never converges, so the step ends not converged
//   (701); its errors (1, 0.57, 0.8, 0.57) are within the step divergence limits
//   raised to 1000 tolerances, so the run goes on;
// - the same with the default limits (10 tolerances): the run is killed (331);
// - modified Newton-Raphson keeps the initial tangent 1: d_1 = 2, N = 10, d_2 = -6, ...
//   the errors grow past 1000 times their tolerances and the run is killed (332);
// - ITERATION 0: no iteration runs, 701, and the zero errors pass the divergence checks.
TEST_F(StructuralStepConsoleTest, NewtonRaphsonDecisionsAtTheEndOfTheStep) {
  struct Case {
    const char* settings;
    int status;
    const char* expected;
    const char* absent;
  };
  const Case cases[] = {
      {"SET FULL_NR ITERATION 1 STEP_STOP_DISPLACEMENT ERROR FACTOR 1000 STEP_STOP_RESIDUAL ERROR FACTOR 1000"
       " ABSOLUTE STEP_STOP_RESIDUAL ERROR FACTOR 1000 STEP_STOP_ENERGY ERROR FACTOR 1000\n",
       0, "Warning: Convergence criteria not satisfied.", "killed"},
      {"SET FULL_NR ITERATION 1\n", 1, "The execution is killed due to violation of the step divergence criteria.",
       nullptr},
      {"SET MODIFIED_NR ITERATION 20\n", 1,
       "The execution is killed due to violation of the iteration divergence criteria.", nullptr},
      {"SET FULL_NR ITERATION 0\n", 0, "Warning: Convergence criteria not satisfied.", "         1 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_job(std::string(kHardeningSpring) + c.settings + "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
              c.status)
        << c.settings << output << msg;
    EXPECT_NE(msg.find(c.expected), std::string::npos) << c.settings << msg;
    if (c.absent != nullptr) EXPECT_EQ(msg.find(c.absent), std::string::npos) << c.settings << msg;
  }
}

// A Newton-Raphson step after a linear one, with the load unchanged: the step adds no
// displacement, and the displacement reference of its first iteration is still floored
// (d 1e-10 N), so its errors are 0 and it converges in two iterations instead of
// dividing by zero.
TEST_F(StructuralStepConsoleTest, NewtonRaphsonStepWithoutNewLoadConverges) {
  const std::string input = std::string(kSprings) +
                            "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n  LOAD SIMPLE NODE 3 DOF 1 VALUE 6\n"
                            "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                            "SET NEWTON-RAPHSON\n"
                            "STEP ID 2 STATIC LOAD CASE 1 * 0.0 EXECUTE\n"
                            "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(input), 0) << output << msg;
  EXPECT_NE(msg.find("         2          0           0           0           0 \n"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  const auto u = node_tables(out, "DISPLACEMENTS");
  ASSERT_EQ(u.size(), 1u) << out;
  EXPECT_NEAR(u[0].at(3)[0], 5.0, 1e-9) << out;
}

// The shallow two-bar truss (von Mises truss) by symmetry: one bar of the Green-Lagrange
// test truss from the support (0, 0) to the apex (a, h) = (4, 1), the apex held in x and
// loaded downwards by P. With the apex moved down by v the bar vector is (a, h - v), the
// strain e = (v^2 - 2 h v) / (2 L0^2) with L0^2 = a^2 + h^2, and the vertical equilibrium
// of the apex gives the closed form
//   P(v) = EA v (2 h - v) (h - v) / (2 L0^3),
// whose limit point is v* = h (1 - 1/sqrt(3)) with P* = EA h^3 / (3 sqrt(3) L0^3)
// (27.456 for EA = 1e4). Beyond it the load falls and is negative for h < v < 2 h.
const char* const kVonMisesTruss =
    "TASK DIMENSION 2\n"
    "DLL TYPE \"ZKTestElements\" LOAD\n"
    "JOINT COORDINATES 1 0 0  2 4 1\n"
    "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 10000\n"
    "GEOMETRY ID 1 TYPE \"Truss\"\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestNLTruss\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
    "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 1 VALUE 0\n"
    "  LOAD SIMPLE NODE 2 DOF 2 VALUE -5\n"
    "SET DISPLACEMENT ERROR 1e-7 RESIDUAL ERROR 1e-7 ABSOLUTE RESIDUAL ERROR 1e-7 ENERGY ERROR 1e-7\n"
    "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e9 ITER_STOP_RESIDUAL ERROR FACTOR 1e9\n"
    "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e9 ITER_STOP_ENERGY ERROR FACTOR 1e9\n"
    "OUTPUT NAME \"U\" LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
    "OUTPUT NAME \"F\" LOCATION NODES DATA LIST \"PARTIAL_EXTERNAL_FORCES\" END\n";

struct TrussPoint {
  double v, P;
};

double truss_load(double v) {
  const double EA = 1e4, h = 1.0, L0 = std::sqrt(17.0);
  return EA * v * (2.0 * h - v) * (h - v) / (2.0 * L0 * L0 * L0);
}

// The apex deflection and the applied load after each step: the last `steps` tables of
// the two named requests (a request also writes once when it is defined).
std::vector<TrussPoint> truss_path(const std::string& out, size_t steps) {
  const auto u = node_tables(out, "DISPLACEMENTS");
  const auto f = node_tables(out, "PARTIAL_EXTERNAL_FORCES");
  std::vector<TrussPoint> path;
  if (u.size() < steps || f.size() < steps) return path;
  for (size_t k = 0; k < steps; ++k) {
    const auto& uk = u[u.size() - steps + k];
    const auto& fk = f[f.size() - steps + k];
    if (uk.count(2) == 0 || fk.count(2) == 0) return {};
    path.push_back({-uk.at(2)[1], -fk.at(2)[1]});
  }
  return path;
}

// Arc length with the defaults (Crisfield, constant step length, modified
// Newton-Raphson): 40 steps of the reference load 5 climb to the limit point, pass it and
// follow the falling branch into negative loads, every converged point on P(v).
// Accepting the states and moving the nodes in every iteration follows the same path.
class SnapThroughTest : public StructuralStepConsoleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SnapThroughTest, ArcLengthTracesTheSnapThroughOfTheTwoBarTruss) {
  ASSERT_EQ(run_job(std::string(kVonMisesTruss) + "SET ARC-LENGTH ITERATION 100 " + GetParam() +
                    "\nSTEP ID 1 TO 40 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
            0)
      << output << msg;
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  const std::vector<TrussPoint> path = truss_path(out, 40);
  ASSERT_EQ(path.size(), 40u) << out;
  const double v_star = 1.0 - 1.0 / std::sqrt(3.0), P_star = 1e4 / (3.0 * std::sqrt(3.0) * std::pow(17.0, 1.5));
  double P_max = -1e9, previous_v = 0.0;
  for (size_t k = 0; k < path.size(); ++k) {
    // The tolerances 1e-7 leave the points within 1e-4 of the curve (printed to 8 digits).
    EXPECT_NEAR(path[k].P, truss_load(path[k].v), 1e-4) << "step " << k + 1;
    EXPECT_GT(path[k].v, previous_v) << "step " << k + 1;
    previous_v = path[k].v;
    P_max = std::max(P_max, path[k].P);
  }
  EXPECT_LE(P_max, P_star + 1e-4);
  EXPECT_NEAR(P_max, P_star, 0.01);
  EXPECT_GT(path.back().v, 1.0);  // past the snap-through: the truss is inverted
  EXPECT_LT(path.back().P, 0.0);
  EXPECT_GT(path.front().v, 0.0);
  EXPECT_LT(path.front().v, v_star);
  // The first step applies the whole reference load along the tangent (predictor
  // lambda 1), then corrects it on the constraint.
  EXPECT_NE(msg.find("    1         1         1         1!"), std::string::npos) << msg;
}
INSTANTIATE_TEST_SUITE_P(Updates, SnapThroughTest, ::testing::Values("UPDATE_IP_EACH_STEP", "UPDATE_IP_EACH_ITERATION"));

// Newton-Raphson under load control with steps of 5: the points below the limit load
// are on P(v); the step to 30 > P* cannot find equilibrium and the run is killed.
TEST_F(StructuralStepConsoleTest, NewtonRaphsonUnderLoadControlStopsAtTheLimitPoint) {
  EXPECT_EQ(run_job(std::string(kVonMisesTruss) + "SET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
                                                  "STEP ID 1 TO 8 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
            1)
      << output << msg;
  EXPECT_NE(msg.find("The execution is killed due to violation of the iteration divergence criteria."),
            std::string::npos)
      << msg;
  EXPECT_NE(msg.find("Step: 5(5) completed."), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Step: 6(6) completed."), std::string::npos) << msg;
  const std::vector<TrussPoint> path = truss_path(out, 5);
  ASSERT_EQ(path.size(), 5u) << out;
  for (size_t k = 0; k < path.size(); ++k) {
    EXPECT_NEAR(path[k].P, 5.0 * static_cast<double>(k + 1), 1e-6) << "step " << k + 1;
    EXPECT_NEAR(truss_load(path[k].v), path[k].P, 1e-4) << "step " << k + 1;
  }
}

// The load term of the next step is (ratio^2) <u, u> / lambda^2 under
// LOADING_DISPLACEMENT_SCALE_CONSTANT. Step 2 takes 1e-300 of the step length and runs
// only its predictor (ITERATION 1: message 701), so it ends with lambda near 9e-301,
// whose square is 0: the load term keeps its value instead of becoming infinite, and
// step 3, back at the reference step length, lands on P(v) beyond step 1's point.
TEST_F(StructuralStepConsoleTest, ArcLengthStepWithoutLoadFactorKeepsTheLoadTerm) {
  ASSERT_EQ(run_job(std::string(kVonMisesTruss) + "SET ARC-LENGTH LOADING_DISPLACEMENT_SCALE_CONSTANT ITERATION 100\n"
                                                  "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                                                  "SET ITERATION 1 REL_STEP_LENGTH_ONCE 1e-300\n"
                                                  "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                                                  "SET ITERATION 100 REL_REF_STEP_LENGTH_ONCE 1.0\n"
                                                  "STEP ID 3 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
            0)
      << output << msg;
  EXPECT_NE(msg.find("Warning: Convergence criteria not satisfied."), std::string::npos) << msg;
  EXPECT_EQ(msg.find("killed"), std::string::npos) << msg;
  const std::vector<TrussPoint> path = truss_path(out, 3);
  ASSERT_EQ(path.size(), 3u) << out;
  EXPECT_NEAR(path[1].v, path[0].v, 1e-12);
  EXPECT_GT(path[2].v, 1.9 * path[0].v);
  EXPECT_NEAR(path[2].P, truss_load(path[2].v), 1e-4);
}

// The step-length rules at the second arc-length step of one linear spring (k = 1, load
// 1 at node 2). By hand: u_T = 1, f = <u_T, u_T> = 1, the load term a = 0.2^2 f = 0.04,
// so dl1 = sqrt(f + a) = sqrt(1.04). Step 1 takes dl = dl_ref = dl1 and lambda 1, which
// is exact, so its second iteration converges with no correction (2 iterations). Step 2
// adapts q from N = 2 and N_ref = 5 and applies dlambda = dl / dl1, again exactly; the
// external force after it is 1 + dlambda.
TEST_F(StructuralStepConsoleTest, ArcLengthStepLengthRules) {
  struct Case {
    const char* settings;
    double dlambda;
  };
  const double dl1 = std::sqrt(1.04);
  const Case cases[] = {
      {"ARC_LENGTH_CONSTANT", 1.0},
      {"ARC_LENGTH_VARIABLE_CONSERVATIVE_1/2", std::sqrt(5.0 / 2.0)},
      {"ARC_LENGTH_VARIABLE_CONSERVATIVE_1/4", std::pow(5.0 / 2.0, 0.25)},
      {"ARC_LENGTH_VARIABLE_PROGRESSIVE", std::sqrt(2.0 / 5.0)},
      {"ARC_LENGTH_VARIABLE_CONSERVATIVE_1/2 MAX_REL_STEP_LENGTH 1.2", 1.2},
      {"ARC_LENGTH_VARIABLE_PROGRESSIVE MIN_REL_STEP_LENGTH 0.9", 0.9},
      {"DLAMBDA_MAX 0.5", 0.5},
      {"MIN_STEP_LENGTH 1.5", 1.5 / dl1},
      {"STEP_LENGTH 2.0", 2.0 / dl1},
      {"REL_STEP_LENGTH_ONCE 0.5", 0.5},
      {"ARC_LENGTH_RESET_STEP_LENGTH_ONCE", 1.0},
  };
  for (const Case& c : cases) {
    const std::string input = std::string(
                                  "TASK DIMENSION 2\n"
                                  "DLL TYPE \"ZKTestElements\" LOAD\n"
                                  "JOINT COORDINATES 1 0 0  2 1 0\n"
                                  "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1\n"
                                  "GEOMETRY ID 1 TYPE \"Truss\"\n"
                                  "ELEMENT TYPE ID 1 TYPE \"ZKTestLinearSpring\"\n"
                                  "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                                  "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
                                  "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n"
                                  "  LOAD SIMPLE NODE 2 DOF 1 VALUE 1\n"
                                  "SET ARC-LENGTH\n"
                                  "OUTPUT NAME \"F\" LOCATION NODES DATA LIST \"PARTIAL_EXTERNAL_FORCES\" END\n"
                                  "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                                  "SET ") +
                              c.settings + "\nSTEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
    ASSERT_EQ(run_job(input), 0) << c.settings << output << msg;
    const auto f = node_tables(out, "PARTIAL_EXTERNAL_FORCES");
    ASSERT_EQ(f.size(), 2u) << c.settings << out;
    ASSERT_EQ(f[1].count(2), 1u) << c.settings << out;
    EXPECT_NEAR(f[0].at(2)[0], 1.0, 1e-7) << c.settings;
    EXPECT_NEAR(f[1].at(2)[0], 1.0 + c.dlambda, 1e-7) << c.settings;
  }
}

// Modified Newton-Raphson keeps the tangent 1 of d = 0 on the hardening spring under
// P = 2 and runs away: d_1 = 2, d_2 = 2 + (2 - 10) = -6 (e1 = 8 / 2 = 4,
// e2 = 224 / (sqrt(2) 10) = 16), d_3 = 218, ... With all four criteria chosen for the
// best iteration, iteration 2 (the first that may be kept) has the smallest measure;
// after the fourth iteration the step reverts to it and ends with d = -6. Without the
// choice nothing is reverted. The divergence limits are raised so that the run goes on.
TEST_F(StructuralStepConsoleTest, NewtonRaphsonRevertsToTheBestIteration) {
  const std::string limits =
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e30 ITER_STOP_RESIDUAL ERROR FACTOR 1e30\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e30 ITER_STOP_ENERGY ERROR FACTOR 1e30\n"
      "SET STEP_STOP_DISPLACEMENT ERROR FACTOR 1e30 STEP_STOP_RESIDUAL ERROR FACTOR 1e30\n"
      "SET ABSOLUTE STEP_STOP_RESIDUAL ERROR FACTOR 1e30 STEP_STOP_ENERGY ERROR FACTOR 1e30\n";
  struct Case {
    const char* best;
    bool reverted;
  };
  for (const Case& c : {Case{"USE_BEST_ITERATION_FOR_CRITERIA 1 2 3 4", true}, Case{"", false}}) {
    ASSERT_EQ(run_job(std::string(kHardeningSpring) + limits + "SET MODIFIED_NR ITERATION 4 " + c.best +
                      "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"),
              0)
        << c.best << output << msg;
    EXPECT_NE(msg.find("         2          4!         16!         22!         63!\n"), std::string::npos) << msg;
    EXPECT_NE(msg.find("Warning: Convergence criteria not satisfied."), std::string::npos) << msg;
    const bool reverted =
        msg.find("Reverting to the (best results) iteration id 2 in the current step") != std::string::npos;
    EXPECT_EQ(reverted, c.reverted) << c.best << msg;
    const auto u = node_tables(out, "DISPLACEMENTS");
    ASSERT_EQ(u.size(), 1u) << out;
    if (c.reverted) EXPECT_NEAR(u[0].at(2)[0], -6.0, 1e-9) << out;
  }
}

// Springs a million times softer: u2 = 3e6 and u3 = 5e6 exceed 1000 times the model's
// extent (2) and the absolute limit 1000, so both increments are reported with the
// elements that use their node; the step still ends normally.
TEST_F(StructuralStepConsoleTest, ExcessiveIncrementsAreReportedWithTheirElements) {
  std::string model = kSprings;
  model.replace(model.find(" E 2\n"), 5, " E 2e-6\n");
  model.replace(model.find(" E 3\n"), 5, " E 3e-6\n");
  ASSERT_EQ(run_job(model + "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n  LOAD SIMPLE NODE 3 DOF 1 VALUE 6\n"
                            "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
            0)
      << output << msg;
  EXPECT_NE(msg.find("\nWarning: Node 2 dof 1 has probably excessive value 3e+06 used in  element id: 1, group id: 1, "
                     "name:  ,  element id: 1, group id: 2, name:  \n"),
            std::string::npos)
      << msg;
  EXPECT_NE(msg.find("\nWarning: Node 3 dof 1 has probably excessive value 5e+06 used in  element id: 1, group id: 2, "
                     "name:  \n"),
            std::string::npos)
      << msg;
  EXPECT_EQ(msg.find("Warning: Node 1 "), std::string::npos) << msg;
}

// The LOCATION dofs weight the arc-length products. On the spring chain (k1 = 2,
// k2 = 3, load 1 at node 3) u_T = (0.5, 5/6) at nodes 2 and 3. With STEP_LENGTH 1 the
// first step applies dlambda = 1 / sqrt(1.04 f), f = <u_T, u_T> over the selection:
// all equations f = 0.25 + 25/36, node 3 alone f = 25/36, node 3 with COEFF 4
// f = 4 25/36. Linear springs make the predictor exact, so the external force at
// node 3 after the step is dlambda. The named selections pair the i-th node with the
// i-th dof (the last one when the dofs run out, dof 1 without them) and the i-th
// coefficient (1 when they run out): nodes (2, 3) with the coefficients (4) give
// f = 4 0.25 + 25/36.
TEST_F(StructuralStepConsoleTest, ArcLengthLocationWeightsTheConstraint) {
  struct Case {
    const char* selections;
    const char* location;
    double f;
  };
  const Case cases[] = {
      {"", "", 0.25 + 25.0 / 36.0},
      {"", "LOCATION NODE AT 3 DOF AT 1", 25.0 / 36.0},
      {"", "LOCATION NODE AT 3 DOF AT 1 COEFF 4", 4.0 * 25.0 / 36.0},
      // A dof named twice weighs with the sum of its coefficients.
      {"", "LOCATION NODE AT 3 DOF AT 1 COEFF 1.5 NODE AT 3 DOF AT 1 COEFF 2.5", 4.0 * 25.0 / 36.0},
      {"", "LOCATION DOF AT 1 NODE FROM 1 TO 3", 0.25 + 25.0 / 36.0},
      {"SELECTION \"AL_NODES\" LIST 3\nSELECTION \"AL_DOFS\" LIST 1\n",
       "LOCATION NODE SELECTION \"AL_NODES\" DOF SELECTION \"AL_DOFS\"", 25.0 / 36.0},
      {"SELECTION \"AL_NODES\" LIST 2\n", "LOCATION NODE SELECTION \"AL_NODES\"", 0.25},
      {"SELECTION \"AL_NODES\" LIST 3\nSELECTION_REAL \"AL_COEFFS\" LIST 4\n",
       "LOCATION NODE SELECTION \"AL_NODES\" COEFF SELECTION \"AL_COEFFS\"", 4.0 * 25.0 / 36.0},
      {"SELECTION \"AL_NODES\" LIST 2 3\nSELECTION \"AL_DOFS\" LIST 1\nSELECTION_REAL \"AL_COEFFS\" LIST 4\n",
       "LOCATION NODE SELECTION \"AL_NODES\" DOF SELECTION \"AL_DOFS\" COEFF SELECTION \"AL_COEFFS\"",
       4.0 * 0.25 + 25.0 / 36.0},
  };
  for (const Case& c : cases) {
    const std::string input = std::string(kSprings) + c.selections +
                              "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n  LOAD SIMPLE NODE 3 DOF 1 VALUE 1\n"
                              "SET ARC-LENGTH STEP_LENGTH 1.0 " +
                              c.location +
                              "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                              "OUTPUT LOCATION NODES DATA LIST \"PARTIAL_EXTERNAL_FORCES\" END\n";
    ASSERT_EQ(run_job(input), 0) << c.location << output << msg;
    const auto f = node_tables(out, "PARTIAL_EXTERNAL_FORCES");
    ASSERT_EQ(f.size(), 1u) << c.location << out;
    ASSERT_EQ(f[0].count(3), 1u) << c.location << out;
    EXPECT_NEAR(f[0].at(3)[0], 1.0 / std::sqrt(1.04 * c.f), 1e-7) << c.location;
  }
}

// A multi-linear step-time function through (0, 0) and (2, 4) gives the steps their times;
// past its last point it is extended: steps 3 and 4 end at the times 6 and 8, not at 4
// again with no increment.
TEST_F(StructuralStepConsoleTest, StepTimeFunctionIsExtendedPastItsLastPoint) {
  const std::string input = std::string(kSprings) +
                            "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 2 YVALUES 0 4\n"
                            "SET STEP_TIME_FUNCT_ID 1\n"
                            "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n  LOAD SIMPLE NODE 3 DOF 1 VALUE 1\n"
                            "OUTPUT MONITOR_2 NAME \"U\" EACH STEP LOCATION NODES Node AT 3 DATA LIST "
                            "\"DISPLACEMENTS\" END ITEM AT 1 TRACK ;\n"
                            "STEP ID 1 TO 4 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                            "OUTPUT STANDARD LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_U\" END ;\n";
  ASSERT_EQ(run_job(input), 0) << output << msg;
  const auto rows = zk_console_test::monitor_rows(out, "U");
  std::vector<double> times;
  for (const auto& row : rows)
    if (row.size() >= 3 && row[2] >= 1) times.push_back(row[1]);
  EXPECT_EQ(times, (std::vector<double>{2, 4, 6, 8})) << out;
}

// Newton-Raphson with line search (modified: tangent 1) on the hardening spring under
// P = 2, by hand. Predictor: d = 2, residual G = 2 - N(2) = -8, references D = 2,
// R = sqrt(2) 10, A = 10. Iteration 2: du = -8, H = du G = 64; trial 1 gives d = -6,
// G = 2 - N(-6) = 224, s = G du = -1792, rho = s / H = -28 (|rho| > 0.8: "!"),
// V = H / (H - s) = 64 / 1856. The factor eta' is V unless the eta limits are on: a
// value for MINIMUM_ETA or MAXIMUM_ETA switches them on (the other one keeps its
// default, 0.1 or 10), LINE_SEARCH_WITH_ITERATIONS switches them off again; eta' is
// raised to the minimum first and then lowered to the maximum. The rescaled increment
// eta' du gives d = 2 - 8 eta', whose residual ends the trials with |rho| < 0.8 (0.61,
// 0.46, 0.12, 0.76 for the cases below); the iteration line shows eta' and
// e1 = 8 eta' / D, e2 = |G| / R, e3 = |G| / A, e4 = e1 e2.
TEST_F(StructuralStepConsoleTest, LineSearchTableFollowsTheHandTrials) {
  const double V = 64.0 / (64.0 + 1792.0);
  struct Case {
    const char* settings;
    double eta;
    double rho2;  // the energy ratio of the second trial, which ends the search
  };
  const Case cases[] = {
      {"", V, 0.61},
      {"MINIMUM_ETA 0.05", 0.05, 0.46},
      {"MAXIMUM_ETA 10", 0.1, 0.12},
      {"MINIMUM_ETA 0.01 MAXIMUM_ETA 0.02", 0.02, 0.76},
      {"MINIMUM_ETA 0.05 LINE_SEARCH_WITH_ITERATIONS", V, 0.61},
  };
  auto N = [](double d) { return d + d * d * d; };
  const double D = 2.0, R = std::sqrt(2.0) * 10.0, A = 10.0, tol = 0.01;
  for (const Case& c : cases) {
    ASSERT_EQ(run_job(std::string(kHardeningSpring) + "SET NEWTON-RAPHSON_AND_LINE-SEARCH ITERATION 60 " +
                      c.settings + "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
              0)
        << c.settings << output << msg;
    const double d2 = 2.0 - 8.0 * c.eta, G2 = 2.0 - N(d2);
    // The second trial's ratio, s / H = G2 (-8) / 64, is the one that ends the search.
    EXPECT_NEAR(-G2 / 8.0, c.rho2, 0.005) << c.settings;
    const double e[4] = {8.0 * c.eta / D, std::fabs(G2) / R, std::fabs(G2) / A, 8.0 * c.eta / D * std::fabs(G2) / R};
    char trial[128], line[128];
    std::snprintf(trial, sizeof trial, "%5i %9.2g                       %9.2g%s %9.2g%s (LS)\n", 1, c.eta, -28.0, "!",
                  0.8, " ");
    std::snprintf(line, sizeof line, "%5i %9.2g %9.2g%s %9.2g%s %9.2g%s %9.2g%s (NR)\n", 2, c.eta, e[0],
                  e[0] > tol ? "!" : " ", e[1], e[1] > tol ? "!" : " ", e[2], e[2] > tol ? "!" : " ", e[3],
                  e[3] > tol ? "!" : " ");
    EXPECT_NE(msg.find(" Iter       Eta   Disp.Err  Resid.Err  Res.Abs.E  Energy E. (NR)\n"
                       " Iter       Eta     Unbal. Energy Ratio: Current   Required (LS)\n"),
              std::string::npos)
        << c.settings << msg;
    // One trial line only: the second trial ended the search before its own line.
    EXPECT_NE(msg.find("    1         1         1!      0.57!       0.8!      0.57! (NR)\n" + std::string(trial) + line),
              std::string::npos)
        << c.settings << trial << line << msg;
    EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << c.settings << msg;
  }
}

// The line search weighs its energies over the LOCATION dofs, as the arc length does.
// Chain along x, node 1 fixed: linear spring k = 1 between nodes 1 and 2, hardening
// spring N = d + d^3 between nodes 2 and 3, load P = 1 at node 3; modified
// Newton-Raphson with the tangent K = [2 -1; -1 1] of the start. By hand: predictor
// u = (1, 2), spring forces 1 and 2, residual G = (1, -1), references D = |u| = sqrt(5),
// R = |F_int| = sqrt(6), A = 2. Iteration 2: du = K^-1 G = (0, -1), which leaves node 2
// at rest; trial 1 gives u = (1, 1) and G = (-1, 1).
// - Over all dofs (and over node 3 alone): H = 1, s = -1, rho = -1, eta' = V = 1/2;
//   trial 2 at u3 = 1.5 gives G = (-0.375, 0.375), rho = -0.375, which ends the search;
//   the iteration line shows eta 0.5 and M = 0.5, and the step converges.
// - Over node 2 alone: H = 0, no trial is ever made. The iterations cycle between
//   u = (1, 1) and (1, 2) with G = (-1, 1) and (1, -1), every line the same, and the
//   step ends unconverged (its errors then exceed the step's divergence limits).
TEST_F(StructuralStepConsoleTest, LineSearchEnergiesAreTakenOverTheLocationDofs) {
  struct Case {
    const char* location;
    bool searches;
  };
  const Case cases[] = {
      {"", true},
      {"LOCATION NODE AT 3 DOF AT 1", true},
      {"LOCATION NODE AT 2 DOF AT 1", false},
  };
  const std::string model =
      "TASK DIMENSION 2\n"
      "DLL TYPE \"ZKTestElements\" LOAD\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
      "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1\n"
      "GEOMETRY ID 1 TYPE \"Truss\"\n"
      "ELEMENT TYPE ID 1 TYPE \"ZKTestLinearSpring\"\n"
      "ELEMENT TYPE ID 2 TYPE \"ZKTestHardeningSpring\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
      "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 2 1 2 3\n"
      "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n"
      "  LOAD SIMPLE NODE 3 DOF 1 VALUE 1\n";
  const double D = std::sqrt(5.0), R = std::sqrt(6.0), A = 2.0, tol = 0.01;
  auto table_line = [&](int iteration, double eta, double M, double G_norm, double G_max) {
    const double e[4] = {M / D, G_norm / R, G_max / A, M / D * G_norm / R};
    char line[128];
    std::snprintf(line, sizeof line, "%5i %9.2g %9.2g%s %9.2g%s %9.2g%s %9.2g%s (NR)\n", iteration, eta, e[0],
                  e[0] > tol ? "!" : " ", e[1], e[1] > tol ? "!" : " ", e[2], e[2] > tol ? "!" : " ", e[3],
                  e[3] > tol ? "!" : " ");
    return std::string(line);
  };
  for (const Case& c : cases) {
    const int status = run_job(model + "SET NEWTON-RAPHSON_AND_LINE-SEARCH ITERATION 20 " + c.location +
                               "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
    std::string expected = table_line(1, 1.0, D, std::sqrt(2.0), 1.0);
    if (c.searches) {
      EXPECT_EQ(status, 0) << c.location << output << msg;
      char trial[128];
      std::snprintf(trial, sizeof trial, "%5i %9.2g                       %9.2g%s %9.2g%s (LS)\n", 1, 0.5, -1.0, "!",
                    0.8, " ");
      expected += std::string(trial) + table_line(2, 0.5, 0.5, 0.375 * std::sqrt(2.0), 0.375);
      EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << c.location << msg;
    } else {
      EXPECT_NE(status, 0) << c.location << output << msg;
      expected += table_line(2, 1.0, 1.0, std::sqrt(2.0), 1.0) + table_line(3, 1.0, 1.0, std::sqrt(2.0), 1.0);
      // No trial line (each ends with the limit 0.8).
      EXPECT_EQ(msg.find("0.8  (LS)"), std::string::npos) << c.location << msg;
      EXPECT_NE(msg.find("Convergence criteria not satisfied"), std::string::npos) << c.location << msg;
    }
    EXPECT_NE(msg.find(expected), std::string::npos) << c.location << "\n" << expected << msg;
  }
}

}  // namespace
