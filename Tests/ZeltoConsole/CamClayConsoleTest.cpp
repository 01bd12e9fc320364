// The modified Cam-Clay soil through the console host: one unit brick whose nodes all follow
// a prescribed isotropic compression (every normal strain -k e0 at step k), so that all
// eight points carry the same isotropic stress p (compression positive) and no deviator.
//
// Closed form: elastic while p = K ev stays below the preconsolidation pressure PC0
// (K = E / (3 (1 - 2 nu)), ev the volume strain, compression positive). Past it the point
// sits on the tip of the ellipse, p = pc, with p = K (ev - evp), and each step hardens pc by
// pc - pc_n = theta pc (evp - evp_n) / 3, theta = (e + 1) / (LAMBDA - KAPPA) at the void
// ratio e = VOID_RATIO - LAMBDA ln pc of the end of the step (p = pc).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kE = 20.0, kNu = 0.3, kPc0 = 0.1, kKappa = 0.0077, kLambda = 0.066, kE0 = 0.2, kM = 1.2;
constexpr double kStep = 1e-3;  // the normal strain added in each step, as a shortening
constexpr int kSteps = 10;
const double kK = kE / (3.0 * (1.0 - 2.0 * kNu));

std::string compressed_brick() {
  std::string text = "TASK DIMENSION 3\nMATERIAL ID 1 NAME \"clay\" TYPE \"ZKModifiedCamClay3D\" E " + number(kE) +
                     " MU " + number(kNu) + " M " + number(kM) + " PC0 " + number(kPc0) + " KAPPA " +
                     number(kKappa) + " LAMBDA " + number(kLambda) + " VOID_RATIO " + number(kE0) +
                     "\n"
                     "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                     "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                     "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                     "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 1 0 4 1 1 0 5 0 0 1 6 1 0 1 7 0 1 1 8 1 1 1\n"
                     "ELEMENT INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2\n"
                     "LOAD CASE 1 NAME \"squeeze\"\n  SUPPORT SIMPLE";
  const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (int n = 0; n < 8; ++n)
    for (int d = 0; d < 3; ++d)
      text += " NODE " + std::to_string(n + 1) + " DOF " + std::to_string(d + 1) + " VALUE " +
              number(-kStep * corners[n][d]);
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 50\n"
      "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"PLASTIC_STRAIN\" END\n"
      "STEP ID 1 TO " +
      std::to_string(kSteps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

// The pressure at the end of a plastic step from pc_n and the plastic volume strain evp_n
// before it, at the total volume strain ev: the root of the hardening relation with
// evp = ev - pc / K, by bisection between pc_n and the elastic trial.
double plastic_pressure(double pc_n, double evp_n, double ev) {
  auto residual = [&](double pc) {
    const double theta = (kE0 - kLambda * std::log(pc) + 1.0) / (kLambda - kKappa);
    return pc - pc_n - theta * pc * (ev - pc / kK - evp_n) / 3.0;
  };
  double lo = pc_n, hi = kK * (ev - evp_n);
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (residual(mid) < 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

class CamClayConsoleTest : public ConsoleJobTest {};

TEST_F(CamClayConsoleTest, IsotropicCompressionHardensThePreconsolidationPressure) {
  ASSERT_EQ(run_wide(compressed_brick()), 0) << output;
  const std::string out = job_file("job.out");
  const auto stress = request_tables(out, "STRESS", 3), plastic = request_tables(out, "PLASTIC_STRAIN", 3);
  ASSERT_EQ(stress.size(), static_cast<size_t>(kSteps)) << out.substr(0, 3000);
  ASSERT_EQ(plastic.size(), static_cast<size_t>(kSteps)) << out.substr(0, 3000);
  double pc = kPc0, evp = 0.0;
  int plastic_steps = 0;
  for (int k = 1; k <= kSteps; ++k) {
    const double ev = 3.0 * k * kStep;
    double p = kK * (ev - evp);
    if (p > pc) {
      p = plastic_pressure(pc, evp, ev);
      evp = ev - p / kK;
      pc = p;
      ++plastic_steps;
    }
    ASSERT_EQ(stress[k - 1].size(), 8u) << k;
    ASSERT_EQ(plastic[k - 1].size(), 8u) << k;
    for (const auto& [key, s] : stress[k - 1]) {
      ASSERT_EQ(s.size(), 6u);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], -p, 1e-6 * kPc0) << "step " << k << " component " << i;
      for (int i = 3; i < 6; ++i) EXPECT_NEAR(s[i], 0.0, 1e-8 * kPc0) << "step " << k;
      const auto& e = plastic[k - 1].at(key);
      ASSERT_EQ(e.size(), 6u);
      // Tension positive: each normal plastic strain is a third of the plastic shortening.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], -evp / 3.0, 1e-9 + 1e-6 * evp) << "step " << k;
      for (int i = 3; i < 6; ++i) EXPECT_NEAR(e[i], 0.0, 1e-10) << "step " << k;
    }
  }
  // The path leaves the elastic range early and hardens well past PC0.
  EXPECT_GE(plastic_steps, kSteps - 2);
  EXPECT_GT(pc, 1.01 * kPc0);
}

}  // namespace
