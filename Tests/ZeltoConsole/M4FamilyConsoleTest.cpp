// The microplane family M4, M4R and M4RC through the console host: a bar of bricks held
// on its symmetry planes and stretched or shortened along x by equal displacement steps.
// The same physical model given in Pa and m, in MPa and mm and in kPa and m prints the
// same stresses; a run stored and restored half way continues the path with the same
// numbers as the uninterrupted run; 1 and 8 threads print the same figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BrickBarInput.h"
#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::number;
using zk_console_test::request_tables;

typedef std::vector<std::map<std::vector<int>, std::vector<double>>> Tables;

// One unit system: the UNITS command, metres per length unit and pascals per stress unit.
struct Units {
  const char* command;
  double length, stress;
};

const Units kPaM = {"UNITS FORCE \"N\" LENGTH \"m\" TIME \"day\"\n", 1.0, 1.0};
const Units kMPaMm = {"UNITS FORCE \"N\" LENGTH \"mm\" TIME \"day\"\n", 1e-3, 1e6};
const Units kKPaM = {"UNITS FORCE \"kN\" LENGTH \"m\" TIME \"day\"\n", 1.0, 1e3};

constexpr double kH = 0.1;  // brick side, m

// A bar of n bricks along x; type the material's type and parameters other than E; E in
// MPa; the far end moved by strain * length in each of steps steps.
std::string bar(const Units& u, const std::string& type, double E, int n, double strain, int first, int last,
                const std::string& between = "") {
  const double h = kH / u.length;
  std::string text = "TASK DIMENSION 3\n" + std::string(u.command) +
                     "DLL TYPE \"ZKMaterials_Verezudaru4\" LOAD\n"
                     "MATERIAL ID 1 NAME \"concrete\" TYPE " +
                     type + " E " + number(E * 1e6 / u.stress) +
                     "\nELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                     "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                     "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
                     zk_console_test::brick_bar(n, h, strain * n * h);
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 300\n"
      "SET DISPLACEMENT ERROR 1e-4 RESIDUAL ERROR 1e-4 ABSOLUTE RESIDUAL ERROR 1e-4 ENERGY ERROR 1e-8\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n"
      "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n";
  auto steps = [&](int from, int to) {
    return "STEP ID " + std::to_string(from) + " TO " + std::to_string(to) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  };
  if (between.empty()) return text + steps(first, last);
  const int half = (first + last) / 2;
  return text + steps(first, half) + between + steps(half + 1, last);
}

const char* const kM4 = "\"M4\" MU 0.18";
const char* const kM4R = "\"M4R\" MU 0.18";
const char* const kM4RC = "\"M4RC\" MU 0.18 NUMBER_MAXWELL 6 TAU1 0.001";

class M4FamilyConsoleTest : public ConsoleJobTest {
 protected:
  // The stress tables of every step (twelve digits).
  Tables stresses(const std::string& text) {
    const int status = run_wide(text);
    const std::string out = job_file("job.out");
    EXPECT_EQ(status, 0) << output << job_file("job.msg") << job_file("job.err");
    return request_tables(out, "STRESS", 3);
  }
};

double peak_of(const Tables& tables) {
  double peak = 0.0;
  for (const auto& table : tables)
    for (const auto& [key, s] : table)
      for (double v : s) peak = std::max(peak, std::fabs(v));
  return peak;
}

// Up to the tensile peak and past it, in three unit systems: the stresses in Pa agree
// to 1e-9 of their size. M4 and M4R start at E times the strain (elastic microplanes)
// and soften after a peak near 3.2 MPa.
TEST_F(M4FamilyConsoleTest, ThreeUnitSystemsGiveTheSamePhysicalStresses) {
  for (const char* type : {kM4, kM4R, kM4RC}) {
    SCOPED_TRACE(type);
    std::vector<Tables> runs;
    for (const Units* u : {&kPaM, &kMPaMm, &kKPaM}) {
      runs.push_back(stresses(bar(*u, type, 32173.0, 1, 2e-5, 1, 30)));
      for (auto& table : runs.back())
        for (auto& [key, s] : table)
          for (double& v : s) v *= u->stress;
    }
    ASSERT_EQ(runs[0].size(), 30u);
    const double peak = peak_of(runs[0]);
    EXPECT_GT(peak, 2.5e6);
    EXPECT_LT(peak, 4e6);
    if (std::string(type) != kM4RC) {
      EXPECT_NEAR(runs[0][0].begin()->second[0], 32173e6 * 2e-5, 1e-6 * 32173e6 * 2e-5);
      EXPECT_LT(runs[0].back().begin()->second[0], 0.97 * peak);
    }
    for (size_t r = 1; r < runs.size(); ++r) {
      ASSERT_EQ(runs[r].size(), runs[0].size()) << r;
      for (size_t k = 0; k < runs[0].size(); ++k)
        for (const auto& [key, s] : runs[0][k]) {
          ASSERT_EQ(runs[r][k].count(key), 1u);
          const std::vector<double>& o = runs[r][k].at(key);
          for (size_t c = 0; c < s.size(); ++c)
            EXPECT_NEAR(o[c], s[c], 1e-9 * std::fabs(s[c]) + 1e-11 * peak) << r << " step " << k + 1 << " " << c;
        }
    }
  }
}

// Stored after step 5 and restored, the bar takes steps 6 to 10 with the same stresses.
TEST_F(M4FamilyConsoleTest, RestartFromArchiveContinuesThePathExactly) {
  for (const char* type : {kM4, kM4RC}) {
    SCOPED_TRACE(type);
    const Tables straight = stresses(bar(kMPaMm, type, 32173.0, 2, 3e-5, 1, 10));
    const Tables restored =
        stresses(bar(kMPaMm, type, 32173.0, 2, 3e-5, 1, 10, "STORE TO \"m4.arch\"\nRESTORE FROM \"m4.arch\"\n"));
    ASSERT_EQ(straight.size(), 10u);
    ASSERT_GE(restored.size(), 5u);
    EXPECT_GT(peak_of(straight), 1.0);
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(restored[restored.size() - 5 + k], straight[5 + k]) << "step " << 6 + k;
  }
}

TEST_F(M4FamilyConsoleTest, OneAndEightThreadsPrintTheSameFigures) {
  for (const char* type : {kM4, kM4RC}) {
    SCOPED_TRACE(type);
    const std::string text = bar(kMPaMm, type, 32173.0, 8, 4e-5, 1, 6);
    const Tables one = stresses("NUM_THREADS 1\n" + text);
    const Tables eight = stresses("NUM_THREADS 8\n" + text);
    ASSERT_EQ(one.size(), 6u);
    EXPECT_EQ(one, eight);
  }
}

// Parameters that the family refuses are reported at their value.
TEST_F(M4FamilyConsoleTest, BadParametersAreReported) {
  const char* const cases[][2] = {{"\"M4\" POISSON 0.5", "Illegal real number: 0.5"},
                                  {"\"M4R\" E -3", "Illegal real number: -3"}};
  for (const auto& c : cases) {
    const int status = run("TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Verezudaru4\" LOAD\nMATERIAL ID 1 TYPE " +
                           std::string(c[0]) + "\n");
    EXPECT_EQ(status, 1) << c[0];
    const std::string msg = job_file("job.msg") + job_file("job.err");
    EXPECT_NE(msg.find(c[1]), std::string::npos) << msg;
  }
}

// A free cube of side h held only on its three symmetry planes and heated by T: every
// face moves out by alpha T h and the microplanes stay unstressed (the material's own
// free strain is nil without a temperature history of its record, so nothing is counted
// twice).
TEST_F(M4FamilyConsoleTest, HeatedCubeExpandsByAlphaTimesTheTemperature) {
  const double h = kH, alpha = 1.2e-5, T = 30.0;
  for (const char* type : {kM4, kM4R}) {
    SCOPED_TRACE(type);
    std::string text = "TASK DIMENSION 3\n" + std::string(kPaM.command) +
                       "DLL TYPE \"ZKMaterials_Verezudaru4\" LOAD\n"
                       "MATERIAL ID 1 NAME \"concrete\" TYPE " +
                       std::string(type) + " E " + number(32173e6) + " ALPHA " + number(alpha) +
                       "\nELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                       "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
                       zk_console_test::brick_bar(1, h, 0.0);
    // The far face is let free again: only the symmetry planes hold the cube.
    text = text.substr(0, text.find(" NODE 5 DOF 1"));
    text +=
        "\n  LOAD TEMPERATURE GROUP 1 VALUE " + number(T) +
        "\n ;\nSET NEWTON-RAPHSON FULL_NR ITERATION 50\n"
        "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
        "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n";
    ASSERT_EQ(run_wide(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    const double expected = alpha * T * h;  // 3.6e-5 m
    const double coords[8][3] = {{0, 0, 0}, {0, h, 0}, {0, 0, h}, {0, h, h},
                                 {h, 0, 0}, {h, h, 0}, {h, 0, h}, {h, h, h}};
    for (int node = 1; node <= 8; ++node) {
      ASSERT_EQ(u.count(node), 1u) << out;
      for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(u.at(node)[d], expected * coords[node - 1][d] / h, 1e-6 * expected) << node << " " << d;
    }
    const Tables stress = request_tables(out, "STRESS", 3);
    ASSERT_EQ(stress.size(), 1u) << out;
    ASSERT_EQ(stress[0].size(), 8u) << out;
    for (const auto& [key, s] : stress[0])
      for (double v : s) EXPECT_NEAR(v, 0.0, 1e-6 * 32173e6 * expected / h);
  }
}

}  // namespace
