// The engine's time shares through the console host: the line is in the message file
// only with "/print_time_shares", and the switch changes nothing else the job writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// One hardening spring N(d) = d + d^3 under P = 2 by full Newton-Raphson in two steps,
// with a monitor written at every iteration and the displacements printed at the end:
// solver, element loop, output and print all run.
const char* const kJob =
    "TASK DIMENSION 2\n"
    "DLL TYPE \"ZKTestElements\" LOAD\n"
    "JOINT COORDINATES 1 0 0  2 1 0\n"
    "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1\n"
    "GEOMETRY ID 1 TYPE \"Truss\"\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestHardeningSpring\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
    "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n"
    "  LOAD SIMPLE NODE 2 DOF 1 VALUE 1\n"
    "SET NEWTON-RAPHSON FULL_NR ITERATION 20\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
    "STEP ID 1 TO 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "PRINT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END ;\n";

class TimeSharesConsoleTest : public ConsoleJobTest {
 protected:
  // Runs the job with the switches; the exit status, with its .out and .msg kept.
  int run_with(const std::vector<std::string>& switches, std::string& out, std::string& msg) {
    std::ofstream(input) << kJob;
    std::vector<std::string> args = {"/silent", "/ignore_time"};
    args.insert(args.end(), switches.begin(), switches.end());
    args.push_back(input.string());
    const int status = zk::platform::run_program(zk_console_test::console(), args, &output);
    out = job_file("job.out");
    msg = job_file("job.msg");
    return status;
  }
};

TEST_F(TimeSharesConsoleTest, SwitchAddsOnlyTheSharesLine) {
  std::string out_plain, msg_plain, out_timed, msg_timed;
  ASSERT_EQ(run_with({}, out_plain, msg_plain), 0) << output << msg_plain;
  ASSERT_EQ(run_with({"/print_time_shares"}, out_timed, msg_timed), 0) << output << msg_timed;
  ASSERT_FALSE(out_plain.empty());
  EXPECT_EQ(out_plain, out_timed);
  EXPECT_EQ(msg_plain.find("Time shares"), std::string::npos) << msg_plain;

  const size_t at = msg_timed.find("\nTime shares [sec]: ");
  ASSERT_NE(at, std::string::npos) << msg_timed;
  const size_t end = msg_timed.find('\n', at + 1);
  ASSERT_NE(end, std::string::npos);
  const std::string line = msg_timed.substr(at + 1, end - at - 1);
  // Without the line the message file is the plain run's.
  EXPECT_EQ(msg_timed.substr(0, at) + msg_timed.substr(end + 1), msg_plain);
  EXPECT_EQ(msg_timed.find("Time shares", end), std::string::npos) << "one line per job";

  double s = -1, ps = -1, e = -1, pe = -1, o = -1, po = -1, p = -1, pp = -1, job = -1;
  long long iterations = -1;
  ASSERT_EQ(std::sscanf(line.c_str(),
                        "Time shares [sec]: solver: %lf (%lf %%), element loop: %lf (%lf %%), output: %lf (%lf %%), "
                        "print: %lf (%lf %%), job: %lf, iterations: %lld",
                        &s, &ps, &e, &pe, &o, &po, &p, &pp, &job, &iterations),
            10)
      << line;
  // Newton-Raphson from d = 0 to d + d^3 = 1 takes 4 iterations, from there to d + d^3 = 2
  // another 3: the rows of the two steps' tables.
  EXPECT_EQ(iterations, 7) << msg_plain;
  // The parts are disjoint pieces of the job: none negative, together no more than the job
  // (each printed figure is rounded to 1 ms).
  for (double x : {s, e, o, p}) EXPECT_GE(x, 0.0) << line;
  EXPECT_GT(job, 0.0) << line;
  EXPECT_LE(s + e + o + p, job + 0.003) << line;
  EXPECT_LE(ps + pe + po + pp, 100.0 + 0.2) << line;
}

}  // namespace
