// Load steps of the structural model through the console host, with the small elements
// of the test plug-in "ZKTestElements": the figures the output tables print are compared
// with hand solutions.
#include <gtest/gtest.h>

#include <cmath>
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
  for (const LinearCase& c : cases) {
    const std::string input = std::string(kSprings) + c.load_case +
                              "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                              "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(input), 0) << c.name << ": " << output << msg;
    const auto u = node_tables(out, "DISPLACEMENTS");
    const auto r = node_tables(out, "REACTIONS");
    ASSERT_EQ(u.size(), 1u) << c.name << ": " << out;
    ASSERT_EQ(r.size(), 1u) << c.name << ": " << out;
    ASSERT_EQ(u[0].count(3), 1u) << c.name << ": " << out;
    EXPECT_NEAR(u[0].at(1)[0], 0.0, kTol) << c.name;
    EXPECT_NEAR(u[0].at(2)[0], c.u2, kTol) << c.name;
    EXPECT_NEAR(u[0].at(3)[0], c.u3, kTol) << c.name;
    ASSERT_EQ(r[0].count(1), 1u) << c.name << ": " << out;
    EXPECT_NEAR(r[0].at(1)[0], c.r1, kTol) << c.name;
    if (c.r3_listed) {
      ASSERT_EQ(r[0].count(3), 1u) << c.name << ": " << out;
      EXPECT_NEAR(r[0].at(3)[0], c.r3, kTol) << c.name;
    }
  }
}

}  // namespace
