// The plane-stress concrete through the console host: one square plane-stress quad of side
// h whose nodes all follow a prescribed homogeneous strain path, so that every point sees
// exactly that strain and its stress is the material's closed form.
//
// Compression (εx < 0, εy = 0, ν 0.2): the principal stresses keep the ratio σy/σx = ν, so
// Kupfer's biaxial factor is (1 + 3.65 ν)/(1 + ν)² and the equivalent uniaxial strain is
// εx/(1 - ν²). Up to the peak σx follows σ = fc' (k x - x²)/(1 + (k - 2) x), x = ε/εp,
// k = E εp/fc', fc' the raised strength, εp = εc fc'/fc; beyond it σx falls linearly to
// zero over the strain wd/h.
//
// Tension (εx > 0, ν 0): E εx up to ft, then Hordijk's curve σ = ft h(w/wc), wc = 5.14 Gf/ft,
// at the opening w = h (εx - σ/E) of the crack across x; the crack width printed is w.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kE = 36000.0, kFc = -30.0, kFt = 3.0, kGf = 1e-4, kH = 0.1;
constexpr double kEpsC = -0.002, kWd = -5e-4;

std::string fix(int node, int dof, double value) {
  return " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
}

// The panel strained by (ex, 0) per step, `steps` steps; the output requests before the step.
std::string strained_panel(double mu, double ex, int steps, const std::string& requests) {
  std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZKTARNOMaterial\" E " + number(kE) + " MU " + number(mu) +
      " FC " + number(kFc) + " FT " + number(kFt) + " GF " + number(kGf) + " EPS_C " + number(kEpsC) + " WD " +
      number(kWd) +
      "\n"
      "ELEMENT TYPE ID 1 NAME \"panels\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"panel\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0 2 " + number(kH) + " 0 3 " + number(kH) + " " + number(kH) + " 4 0 " + number(kH) +
      "\n"
      "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n"
      "LOAD CASE 1 NAME \"strain\"\n  SUPPORT SIMPLE";
  text += fix(1, 1, 0.0) + fix(1, 2, 0.0) + fix(2, 1, ex * kH) + fix(2, 2, 0.0) + fix(3, 1, ex * kH) +
          fix(3, 2, 0.0) + fix(4, 1, 0.0) + fix(4, 2, 0.0);
  text += "\nSET NEWTON-RAPHSON FULL_NR ITERATION 50\n"
          "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n" +
          requests + "STEP ID 1 TO " + std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

// The uniaxial compression law at the equivalent strain e, of strength fc' = rec fc.
double compression(double e, double rec) {
  const double fce = rec * kFc, ep = kEpsC * fce / kFc, k = kE * ep / fce;
  if (e > ep) {
    const double x = e / ep;
    return fce * (k * x - x * x) / (1.0 + (k - 2.0) * x);
  }
  const double ed = kWd / kH;  // the band is the side of the square
  return std::fmin(fce * (ed + ep - e) / ed, 0.0);
}

// Hordijk's stress at strain e: the root of s = ft h(h (e - s/E)/wc), found by bisection.
double tension(double e) {
  if (kE * e < kFt) return kE * e;
  const double wc = 5.14 * kGf / kFt;
  auto law = [&](double s) {
    const double w = kH * (e - s / kE);
    if (w >= wc) return 0.0;
    const double x = w / wc;
    return kFt * ((1.0 + 27.0 * x * x * x) * std::exp(-6.93 * x) - 28.0 * x * std::exp(-6.93));
  };
  double lo = 0.0, hi = kFt;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (mid - law(mid) < 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

class TarnoConcreteConsoleTest : public ConsoleRunTest {};

// Compression past the peak: the biaxial factor raises the strength, the ascending curve
// reaches it at the raised peak strain and the softening line falls from it.
TEST_F(TarnoConcreteConsoleTest, BiaxialCompressionFollowsTheRaisedCurveAndSoftens) {
  constexpr double kNu = 0.2, kStep = -2.5e-4;
  constexpr int kSteps = 16;
  ASSERT_EQ(run_job(strained_panel(kNu, kStep, kSteps, "")), 0) << msg;
  const auto tables = request_tables(out, "STRESS", 3);
  ASSERT_EQ(tables.size(), static_cast<size_t>(kSteps)) << out.substr(0, 3000);
  const double rec = (1.0 + 3.65 * kNu) / ((1.0 + kNu) * (1.0 + kNu));
  double peak = 0.0;
  for (int k = 1; k <= kSteps; ++k) {
    const double expected = compression(k * kStep / (1.0 - kNu * kNu), rec);
    peak = std::fmin(peak, expected);
    ASSERT_EQ(tables[k - 1].size(), 4u) << k;
    for (const auto& [key, s] : tables[k - 1]) {
      ASSERT_GE(s.size(), 3u);
      EXPECT_NEAR(s[0], expected, 1e-3 * std::fabs(kFc)) << "step " << k;
      EXPECT_NEAR(s[1], kNu * expected, 1e-3 * std::fabs(kFc)) << "step " << k;
      EXPECT_NEAR(s[2], 0.0, 1e-6 * std::fabs(kFc)) << "step " << k;
    }
  }
  // The run reached the raised strength and came down from it.
  EXPECT_NEAR(peak, rec * kFc, 1e-3 * std::fabs(kFc));
  EXPECT_GT(tables.back().begin()->second[0], 0.9 * rec * kFc);
}

// Tension: elastic up to the strength, then the crack across x opens along Hordijk's curve;
// the crack width of every cracked point is the opening of that curve.
TEST_F(TarnoConcreteConsoleTest, TensionCracksAtTheStrengthAndOpensAlongHordijk) {
  constexpr double kStep = 5e-5;
  constexpr int kSteps = 24;
  const std::string widths = "OUTPUT NAME \"WIDTHS\" LOCATION ELEMENT_IPS DATA LIST \"CRACK_WIDTH\" END\n"
                             "OUTPUT NAME \"NODAL\" LOCATION ELEMENT_NODES DATA LIST \"CRACK_WIDTH\" END\n";
  ASSERT_EQ(run_job(strained_panel(0.0, kStep, kSteps, widths)), 0) << msg;
  const auto stress = request_tables(out, "STRESS", 3);
  const auto width = request_tables(out, "CRACK_WIDTH", 3);
  ASSERT_EQ(stress.size(), static_cast<size_t>(kSteps)) << out.substr(0, 3000);
  // Each step prints the widths at the points, then smoothed to the element's nodes.
  ASSERT_EQ(width.size(), static_cast<size_t>(2 * kSteps)) << out.substr(0, 3000);
  for (int k = 1; k <= kSteps; ++k) {
    const double e = k * kStep, expected = tension(e);
    ASSERT_EQ(stress[k - 1].size(), 4u) << k;
    for (const auto& [key, s] : stress[k - 1]) {
      ASSERT_GE(s.size(), 3u);
      // The law's fixed-point search stops once a pass changes the stress by 0.001 ft.
      EXPECT_NEAR(s[0], expected, 2e-3 * kFt) << "step " << k;
      EXPECT_NEAR(s[1], 0.0, 1e-6 * kFt) << "step " << k;
    }
    const bool cracked = kE * e >= kFt;
    const double w = cracked ? kH * (e - expected / kE) : 0.0;
    // The crack's width, the unused second one and the largest, at the four points and,
    // the field being uniform, the same at the four nodes.
    for (int at = 0; at < 2; ++at) {
      const auto& table = width[static_cast<size_t>(2 * (k - 1) + at)];
      ASSERT_EQ(table.size(), 4u) << k << " " << at << "\n" << out.substr(0, 3000);
      for (const auto& [key, v] : table) {
        ASSERT_EQ(v.size(), 3u) << k << " " << at;
        EXPECT_NEAR(v[0], w, 2e-3 * kFt / kE * kH + 1e-3 * w) << "step " << k << " " << at;
        EXPECT_NEAR(v[1], 0.0, 1e-12) << "step " << k << " " << at;
        EXPECT_NEAR(v[2], w, 2e-3 * kFt / kE * kH + 1e-3 * w) << "step " << k << " " << at;
      }
    }
  }
  // The last step is well down the curve, far from the strength.
  EXPECT_LT(stress.back().begin()->second[0], 0.3 * kFt);
}

}  // namespace
