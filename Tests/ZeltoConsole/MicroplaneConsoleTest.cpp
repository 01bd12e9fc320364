// The microplane materials M4 and M7 through the console host: one brick 0.1 on a side,
// held on its three symmetry planes and stretched or shortened along x by equal
// displacement steps, is in uniaxial stress. Its axial stress follows the material's
// path at a point of the same size: elastic E strain at first, a tensile peak near
// 2.7 MPa (M4) and 3.2 MPa (M7) and softening after it, a compressive peak an order
// higher. A bar of eight bricks run on 1 and on 8 threads prints the same figures, and so
// does a brick that shares its material with trusses, which ask for reduced tangents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "BrickBarInput.h"
#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kH = 0.1;

const char* const kM4 = "TYPE \"ZKVerezudaru4\" E 32173 MU 0.18 FC 30 BAND_TENSION 0.02 BAND_COMPRESSION 0.04";
const char* const kM7 = "TYPE \"ZKMicroplane7\" E 25000 MU 0.18 FC 30 BAND_TENSION 0.02 BAND_COMPRESSION 0.04";

// A bar of n bricks of side kH along x, the far end moved by step per load step.
std::string bar(const char* material, int n, double step, int steps) {
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Verezudaru4\" LOAD\n"
      "MATERIAL ID 1 NAME \"concrete\" " +
      std::string(material) +
      "\nELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
      zk_console_test::brick_bar(n, kH, step);
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 200\n"
      "SET DISPLACEMENT ERROR 1e-3 RESIDUAL ERROR 1e-3 ABSOLUTE RESIDUAL ERROR 1e-3 ENERGY ERROR 1e-6\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n"
      "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"
      "STEP ID 1 TO " +
      std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

class MicroplaneConsoleTest : public ConsoleRunTest {
 protected:
  // sigma_xx at the first point of element 1 after every step.
  std::vector<double> path(const char* material, double strain, int steps) {
    EXPECT_EQ(run_job(bar(material, 1, strain * kH, steps)), 0) << output << msg;
    std::vector<double> s;
    for (const auto& table : request_tables(out, "STRESS", 3)) {
      const auto row = table.find({1, 1, 1});
      if (row == table.end()) break;
      s.push_back(row->second[0]);
    }
    EXPECT_EQ(s.size(), static_cast<size_t>(steps)) << out.substr(0, 2000) << msg;
    return s;
  }
  void expect_path(const char* material, double E, double strain, int steps, double low, double high) {
    const std::vector<double> s = path(material, strain, steps);
    ASSERT_EQ(s.size(), static_cast<size_t>(steps));
    EXPECT_NEAR(s[0], E * strain, 2e-3 * E * std::fabs(strain));
    double peak = 0.0;
    size_t at = 0;
    for (size_t k = 0; k < s.size(); ++k)
      if (std::fabs(s[k]) > std::fabs(peak)) peak = s[k], at = k;
    EXPECT_GT(std::fabs(peak), low);
    EXPECT_LT(std::fabs(peak), high);
    EXPECT_GT(at, 0u);
    EXPECT_LT(at + 1, s.size());
    EXPECT_LT(std::fabs(s.back()), 0.95 * std::fabs(peak));
  }
};

TEST_F(MicroplaneConsoleTest, M4BrickInUniaxialTensionAndCompression) {
  expect_path(kM4, 32173.0, 1e-5, 30, 2.2, 3.2);
  expect_path(kM4, 32173.0, -4e-5, 60, 28.0, 42.0);
}

// The B3 basic-creep compliance (fc in MPa, times in days: loading at 28 days, a load
// duration of 45 s, cement 304.34, a/c 7, w/c from fc, scale 21) fitted by one Maxwell
// unit and integrated over a step of dt seconds by the exponential algorithm: the
// modulus the M4 kernel works with when the material's RATE is 1.
double creep_adjusted_modulus(double fc, double dt) {
  const double e28 = 4734.0 * std::sqrt(fc), t0 = 28.0, span = 0.5 * 90.0 / 86400.0, t = t0 + span;
  const double q1 = 600000.0 / e28, q2 = 185.4 * std::sqrt(304.34) * std::pow(fc, -0.9);
  const double wc = 1.0 / (fc / 22.8 + 0.535), q3 = 0.29 * q2 * std::pow(wc, 4.0), q4 = 20.3 * std::pow(7.0, -0.7);
  const double r = 1.7 * std::pow(t0, 0.12) + 8.0, Z = std::log(1.0 + std::pow(span, 0.1)) / std::sqrt(t0);
  const double Qf = 1.0 / (0.086 * std::pow(t0, 2.0 / 9.0) + 1.21 * std::pow(t0, 4.0 / 9.0));
  const double Q = Qf * Z / std::pow(std::pow(Z, r) + std::pow(Qf, r), 1.0 / r);
  const double A = 21.0 * (q1 + q2 * Q + q3 * std::log(1.0 + std::pow(span, 0.1)) + q4 * std::log(t / t0)) / q1;
  const double rate = 21.0 * (q4 / t + 0.1 * (q3 + q2 / std::sqrt(t)) / (span + std::pow(span, 0.9))) / q1;
  const double E = 1e6 / (A - span * rate), tau = 1e6 / (rate * E), y = dt / tau / 86400.0;
  return E * (1.0 - std::exp(-y)) / y;
}

// With RATE 1 the M4 brick's band works with the creep-adjusted modulus of the step's
// time increment instead of its own E. The bands are as long as the brick, so the band
// takes 0.99 of it (it never fills the element) and the elastic rest 0.01: two small
// pull steps of a bar give sigma = e / (0.99 / E_creep + 0.01 / E), for steps of a
// hundredth and of three hundredths of a day.
TEST_F(MicroplaneConsoleTest, M4RateSwitchTakesTheCreepAdjustedModulus) {
  const double strain = 2e-6, E = 32173.0;
  for (const double days : {0.01, 0.03}) {
    SCOPED_TRACE(days);
    const double creep = creep_adjusted_modulus(30.0, days * 86400.0);
    ASSERT_LT(creep, 0.8 * E);
    const double modulus = 1.0 / (0.99 / creep + 0.01 / E);
    std::string text = bar("TYPE \"ZKVerezudaru4\" E 32173 MU 0.18 FC 30 BAND_TENSION 0.1 BAND_COMPRESSION 0.1 RATE 1",
                           1, strain * kH, 2);
    text = zk_console_test::replaced(
        text, "SET DISPLACEMENT ERROR 1e-3 RESIDUAL ERROR 1e-3 ABSOLUTE RESIDUAL ERROR 1e-3 ENERGY ERROR 1e-6",
        "SET DISPLACEMENT ERROR 1e-10 RESIDUAL ERROR 1e-10 ABSOLUTE RESIDUAL ERROR 1e-12 ENERGY ERROR 1e-14");
    text.insert(text.find("STEP ID 1 TO"), "SET TRANSIENT TIME INCREMENT " + number(days) + "\n");
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto tables = request_tables(out, "STRESS", 3);
    ASSERT_EQ(tables.size(), 2u) << out.substr(0, 2000);
    for (int k = 1; k <= 2; ++k)
      EXPECT_NEAR(tables[k - 1].at({1, 1, 1})[0], k * modulus * strain, 1e-3 * k * modulus * strain) << k;
  }
}

// The M7 creep terms for a step of dt seconds: the B3 compliance at the M7 kernel's
// loading age 245.92 s over half its span of 180 s, one Maxwell unit integrated
// exponentially with y = E'' dt C' 1e-6; `decay` is the share of the old plane stresses
// left after the step, 0 once y reaches 100.
struct M7Creep {
  double modulus, decay;
};
M7Creep m7_creep(double fc, double dt) {
  const double e28 = 4734.0 * std::sqrt(fc), t0 = 245.92 / 86400.0, span = 0.5 * 180.0 / 86400.0, t = t0 + span;
  const double q1 = 600000.0 / e28, q2 = 185.4 * std::sqrt(304.34) * std::pow(fc, -0.9);
  const double wc = 1.0 / (fc / 22.8 + 0.535), q3 = 0.29 * q2 * std::pow(wc, 4.0), q4 = 20.3 * std::pow(7.0, -0.7);
  const double r = 1.7 * std::pow(t0, 0.12) + 8.0, Z = std::log(1.0 + std::pow(span, 0.1)) / std::sqrt(t0);
  const double Qf = 1.0 / (1.21 * std::pow(t0, 4.0 / 9.0) + 0.086 * std::pow(t0, 2.0 / 9.0));
  const double Q = Qf * Z * std::pow(std::pow(Qf, r) + std::pow(Z, r), -1.0 / r);
  const double J = q1 + q2 * Q + q3 * std::log(1.0 + std::pow(span, 0.1)) + q4 * std::log(t / t0);
  const double rate = ((q2 / std::sqrt(t) + q3) * 0.1 / (std::pow(span, 0.9) + span) + q4 / t) * 21.0 / q1;
  const double E = 1e6 / (J * 21.0 / q1 - rate * span), y = E * dt * rate * 1e-6;
  if (y >= 100.0) return {E * 86400.0 / y, 0.0};
  const double decay = std::exp(-y / 86400.0);
  return {E * (1.0 - decay) * 86400.0 / y, decay};
}

// With RATE 1 the M7 band works with the creep-adjusted modulus and relaxes its old
// plane stresses by the decay of the step. One pull step of a bar gives sigma = E_c e
// (the elastic rest beside the band, 0.001 of the brick, adds less than 1e-3); steps
// that hold it then keep decay times the stress: nothing after a step of 0.02 day
// (y above 100), nearly all after a step of one second.
TEST_F(MicroplaneConsoleTest, M7RateSwitchRelaxesTheHeldBar) {
  const double strain = 2e-6;
  for (const double seconds : {0.02 * 86400.0, 1.0}) {
    SCOPED_TRACE(seconds);
    const M7Creep c = m7_creep(30.0, seconds);
    ASSERT_LT(c.modulus, 0.1 * 25000.0);
    std::string text = bar("TYPE \"ZKMicroplane7\" E 25000 MU 0.18 FC 30 BAND_TENSION 0.1 BAND_COMPRESSION 0.1 RATE 1",
                           1, strain * kH, 1);
    std::string hold = zk_console_test::brick_bar(1, kH, 0.0);
    hold = zk_console_test::replaced(hold.substr(hold.find("LOAD CASE 1")), "LOAD CASE 1 NAME \"pull\"",
                                     "LOAD CASE 2 NAME \"hold\"");
    text.insert(text.find("\nSET NEWTON"), "\n" + hold);
    text = zk_console_test::replaced(
        text, "SET DISPLACEMENT ERROR 1e-3 RESIDUAL ERROR 1e-3 ABSOLUTE RESIDUAL ERROR 1e-3 ENERGY ERROR 1e-6",
        "SET DISPLACEMENT ERROR 1e-10 RESIDUAL ERROR 1e-10 ABSOLUTE RESIDUAL ERROR 1e-12 ENERGY ERROR 1e-14");
    text.insert(text.find("STEP ID 1 TO"), "SET TRANSIENT TIME INCREMENT " + number(seconds / 86400.0) + "\n");
    text += "STEP ID 2 TO 3 STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
    ASSERT_EQ(run_wide(text), 0) << output;
    out = job_file("job.out");
    const auto tables = request_tables(out, "STRESS", 3);
    ASSERT_EQ(tables.size(), 3u) << out.substr(0, 2000);
    const double first = c.modulus * strain;
    EXPECT_NEAR(tables[0].at({1, 1, 1})[0], first, 2e-3 * first);
    for (int k = 2; k <= 3; ++k)
      EXPECT_NEAR(tables[k - 1].at({1, 1, 1})[0], first * std::pow(c.decay, k - 1), 2e-3 * first) << k;
  }
}

TEST_F(MicroplaneConsoleTest, M7BrickInUniaxialTensionAndCompression) {
  expect_path(kM7, 25000.0, 1e-5, 30, 2.6, 3.8);
  expect_path(kM7, 25000.0, -5e-5, 100, 45.0, 65.0);
}

TEST_F(MicroplaneConsoleTest, OneAndEightThreadsPrintTheSameFigures) {
  for (const char* material : {kM4, kM7}) {
    SCOPED_TRACE(material);
    const std::string text = bar(material, 8, 8e-5 * kH * 8, 8);
    ASSERT_EQ(run_job("NUM_THREADS 1\n" + text), 0) << output << msg;
    const auto one = request_tables(out, "STRESS", 3);
    ASSERT_EQ(run_job("NUM_THREADS 8\n" + text), 0) << output << msg;
    const auto eight = request_tables(out, "STRESS", 3);
    ASSERT_EQ(one.size(), 8u);
    EXPECT_EQ(one, eight);
  }
}

// The brick shares its M4 material with a row of trusses stretched as far, whose
// reduced tangent the element loop asks for beside the brick's: the trusses follow the
// brick's uniaxial stress and its peak, and the figures are the same on 1 and 8 threads.
TEST_F(MicroplaneConsoleTest, TrussesBesideTheBrickLeaveEightThreadsAsOne) {
  const int trusses = 48, steps = 8;
  const double step = 1.5e-5 * kH;
  std::string text = bar(kM4, 1, step, steps);
  std::string joints, incidences, holds;
  for (int t = 0; t < trusses; ++t) {
    const int a = 101 + 2 * t, b = a + 1;
    const std::string y = number(0.01 * t);
    joints += " " + std::to_string(a) + " 0 " + y + " 1 " + std::to_string(b) + " " + number(kH) + " " + y + " 1";
    incidences += "ELEMENT GROUP 2 INCIDENCES NNODES 2 " + std::to_string(2 + t) + " " + std::to_string(a) + " " +
                  std::to_string(b) + "\n";
    for (int dof = 1; dof <= 3; ++dof) holds += " NODE " + std::to_string(a) + " DOF " + std::to_string(dof) + " VALUE 0";
    holds += " NODE " + std::to_string(b) + " DOF 1 VALUE " + number(step);
    for (int dof = 2; dof <= 3; ++dof) holds += " NODE " + std::to_string(b) + " DOF " + std::to_string(dof) + " VALUE 0";
  }
  const size_t groups = text.find("ELEMENT GROUP ID 1");
  ASSERT_NE(groups, std::string::npos);
  text.insert(groups,
              "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
              "GEOMETRY ID 2 NAME \"bar\" TYPE \"Truss\" AREA 1\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 2\n");
  text.insert(text.find('\n', text.find("JOINT COORDINATES")), joints);
  text.insert(text.find("LOAD CASE 1"), incidences);
  text.insert(text.find('\n', text.find("SUPPORT SIMPLE")), holds);
  std::vector<std::map<std::vector<int>, std::vector<double>>> tables[2];
  for (int run_index = 0; run_index < 2; ++run_index) {
    const int threads = run_index == 0 ? 1 : 8;
    SCOPED_TRACE(threads);
    ASSERT_EQ(run_job("NUM_THREADS " + std::to_string(threads) + "\n" + text), 0) << output << msg;
    tables[run_index] = request_tables(out, "STRESS", 3);
    ASSERT_EQ(tables[run_index].size(), static_cast<size_t>(steps)) << out.substr(0, 3000);
  }
  double peak = 0.0;
  for (int k = 0; k < steps; ++k) {
    const auto& table = tables[0][static_cast<size_t>(k)];
    const double brick = table.at({1, 1, 1})[0];
    peak = std::max(peak, brick);
    for (int t = 0; t < trusses; ++t) {
      const auto row = table.find({2, 2 + t, 1});
      ASSERT_NE(row, table.end()) << "truss " << t;
      // Both balanced to the iterations' relative error 1e-3 only.
      EXPECT_NEAR(row->second[0], brick, 5e-3 * std::max(1.0, std::fabs(brick)))
          << "step " << k + 1 << ", truss " << t;
    }
  }
  EXPECT_GT(peak, 2.2);
  EXPECT_LT(peak, 3.2);
  EXPECT_TRUE(tables[0] == tables[1]) << "one and eight threads";
}

// The types exist only after the library is loaded; a plane count without a table is
// refused at its value.
TEST_F(MicroplaneConsoleTest, TypesNeedTheLibraryAndKnownPlaneCounts) {
  EXPECT_EQ(run_job("TASK DIMENSION 3\nMATERIAL ID 1 NAME \"c\" TYPE \"ZKVerezudaru4\" E 30000\n"), 1);
  EXPECT_NE(msg.find("Illegal (unregistered) entity: ZKVerezudaru4"), std::string::npos) << msg;
  EXPECT_EQ(run_job("TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Verezudaru4\" LOAD\n"
                    "MATERIAL ID 1 NAME \"c\" TYPE \"ZKMicroplane7\" E 30000 NP 61\n"),
            1);
  EXPECT_NE(msg.find("Illegal real number: 61"), std::string::npos) << msg;
  EXPECT_EQ(run_job("TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Verezudaru4\" LOAD\n"
                    "MATERIAL ID 1 NAME \"c\" TYPE \"ZKVerezudaru4\" E 30000 RADIAL_CRACKS 0\n"),
            1);
  EXPECT_NE(msg.find("Illegal real number: 0"), std::string::npos) << msg;
}

// An M4 law with K1 0 gives the band no number for its residual: the point fails and the
// element loop ends the run with the numbered error, on one thread and on eight, instead
// of committing a stress that is no number.
TEST_F(MicroplaneConsoleTest, AResidualThatIsNoNumberEndsTheRun) {
  const std::string material = std::string(kM4) + " K1 0";
  const std::string text = bar(material.c_str(), 1, 1e-5 * kH, 3);
  struct Case {
    int threads;
    const char* ending;
  } cases[] = {{1, "Single thread exception occurred 1 times. Execution terminated!"},
               {8, "Multiple thread exception occurred 1 times. Execution terminated!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threads);
    EXPECT_EQ(run_job("NUM_THREADS " + std::to_string(c.threads) + "\n" + text), 1) << output;
    EXPECT_NE(msg.find("Assertion error in expression: !std::isnan(rho)"), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.ending), std::string::npos) << msg;
    EXPECT_TRUE(request_tables(out, "STRESS", 3).empty()) << "no step ends, no stress is printed";
  }
}

}  // namespace
