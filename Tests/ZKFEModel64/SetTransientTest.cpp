// SET TRANSIENT: time-integration factors, Rayleigh damping given or fitted to modal
// damping ratios, the driver's time, and the command's errors.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"

namespace {

using SetTransientTest = ProcessInputTest;

TEST_F(SetTransientTest, FactorsAndTime) {
  ASSERT_EQ(run("SET TRANSIENT NEWMARK BETA 0.25 GAMMA 0.5 WILSON THETA 1.37 TIME_INTEGRATION THETA 0.5 "
                "ADAMS_BASHFORTH DAMPING MASS COEFFICIENT 0.2 STIFFNESS 0.003 TIME INCREMENT 0.01 CURRENT 0\n"
                "TASK NAME \"after\"\n")
                .number,
            -1);
  EXPECT_EQ(model->analysis_type, 1);
  EXPECT_EQ(model->newmark_beta, 0.25);
  EXPECT_EQ(model->newmark_gamma, 0.5);
  EXPECT_EQ(model->hughes_alpha, 0.0);  // NEWMARK clears it
  EXPECT_EQ(model->wilson_theta, 1.37);
  EXPECT_EQ(model->time_integration_theta, 0.5);
  EXPECT_EQ(model->time_integration_scheme, 2);
  EXPECT_EQ(model->damping_mass_coeff, 0.2);
  EXPECT_EQ(model->damping_stiffness_coeff, 0.003);
  EXPECT_EQ(model->time_increment, 0.01);
  EXPECT_EQ(model->current_time, 0.0);
  EXPECT_STREQ(model->task_name.GetString(), "after");
  ASSERT_EQ(run("SET TRANSIENT HUGHES ALPHA -0.1 BETA 0.3 GAMMA 0.6\n").number, -1);
  EXPECT_EQ(model->hughes_alpha, -0.1);
  EXPECT_EQ(model->newmark_beta, 0.3);
  EXPECT_EQ(model->newmark_gamma, 0.6);
}

TEST_F(SetTransientTest, DampingRegressionOfTwoModesIsTheExactRayleighPair) {
  // 2 ksi w = a + b w^2 at w = 10 and 50 with ksi = 0.05: 1 = a + 100 b, 5 = a + 2500 b,
  // so b = 4/2400 = 1/600 and a = 1 - 100/600 = 5/6.
  ASSERT_EQ(run("SET TRANSIENT DAMPING REGRESSION MODE 1 OMEGA 10 KSI 0.05 MODE 2 OMEGA 50 KSI 0.05 WEIGHT 1 "
                "CALCULATE\n")
                .number,
            -1);
  EXPECT_NEAR(model->damping_mass_coeff, 5.0 / 6.0, 1e-12);
  EXPECT_NEAR(model->damping_stiffness_coeff, 1.0 / 600.0, 1e-15);
  EXPECT_NE(out.str().find("\n\n\n Calculated damping coefficients are for mass matrix: 0.833333 and for stiffness "
                           "matrix : 0.00166667\n"),
            std::string::npos)
      << out.str();
}

TEST_F(SetTransientTest, Errors) {
  const char* inputs[] = {
      "SET TRANSIENT NEWMARK BETA x\n",
      "SET TRANSIENT DAMPING REGRESSION MODE 1 OMEGA 10 KSI 0.05 CALCULATE\n",          // one mode
      "SET TRANSIENT DAMPING REGRESSION MODE 1 OMEGA 10 KSI 0.05 MODE 2 KSI 0.05 CALCULATE\n",  // counts differ
      "SET TRANSIENT DAMPING REGRESSION MODE 1 OMEGA 10 KSI 0.05 MODE 2 OMEGA 10 KSI 0.05 CALCULATE\n",  // singular
      // Without CALCULATE the fit has no end.
      "SET TRANSIENT DAMPING REGRESSION MODE 1 OMEGA 10 KSI 0.05 MODE 2 OMEGA 50 KSI 0.05\nTASK NAME \"x\"\n",
      "SET TRANSIENT DAMPING REGRESSION OMEGA 10\n",
      "SET TRANSIENT CURRENT\n",
  };
  for (const char* input : inputs) EXPECT_EQ(run(input).number, 501) << input;
}

}  // namespace
