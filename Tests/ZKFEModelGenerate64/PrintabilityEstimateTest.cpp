// The printability estimate of a printed wall through the ESTIMATE block of the track
// command: the reference wall, the strength from friction and cohesion, the limits of
// the strength's curing rate, exponential curing and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "GeneratorTestFixture.h"
#include "ZKDigitalConcrete/ZKBucklingCharts.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"

namespace {

class PrintabilityEstimateTest : public GeneratorTest {
 protected:
  // Runs the ESTIMATE block on the track "w" of a model in metre, newton and kilogram.
  zk_test::Raised estimate(const std::string& block) {
    io.out.str("");
    return run("UNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\nUPDATE_ELEMENT_CONSTRUCT_TIME TRACK \"w\" ESTIMATE " +
               block + "\n");
  }
  // The number printed after the label (NaN when the label is missing).
  double value(const std::string& label) const {
    const std::string text = io.out.str();
    const size_t at = text.rfind("\n" + label + ": ");
    if (at == std::string::npos) return std::nan("");
    std::istringstream in(text.substr(at + label.size() + 3));
    double v = std::nan("");
    in >> v;
    return v;
  }
  ZKDigitalConcrete& track() { return *ZKDigitalConcrete::find_track(model.get(), "w"); }
};

// The defaults of the track in SI units with g = 9.81, free edges and linear curing.
TEST_F(PrintabilityEstimateTest, ReferenceWallGivesTheHandValues) {
  ASSERT_EQ(estimate("G 9.81 CALCULATE").number, -1) << io.msg.str();
  const std::string text = io.out.str();
  EXPECT_NE(text.find("\n\n\nAssessment of digital printing process of vertical wall using linearly curing "
                      "material\n\nInput parameters:\nGravity acceleration g: 9.81\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nEdge support edge_support: FREE_UNSUPPORTED\n"), std::string::npos);
  // By hand: l_dot = Q / (h v_n T_l), D0 = h^3 E0 / (12 (1 - nu^2)), w = rho g h.
  const double l_dot = 5.4427e-5 / (0.055 * 0.25), D0 = std::pow(0.055, 3) * 48564.0 / (12.0 * (1 - 0.09));
  const double w = 2100.0 * 9.81 * 0.055;
  const double ksi_E = std::pow(D0 / w, 0.3333) * 0.0008953820388216237 / l_dot;
  const double ksi_s = 2835.0 / (2100.0 * 9.81) / l_dot * 0.001934;
  const double l_bar_cr = 0.996 * std::pow(ksi_E, 0.793) + 1.98635;
  const struct {
    const char* label;
    double hand, reference;
  } rows[] = {
      {"Wall growth velocity l_dot", l_dot, 0.0039583},
      {"Initial wall bending stiffness D0", D0, 0.73991},
      {"Dimensionless wall width b_bar", std::pow(w / D0, 0.3333) * 0.25, 2.8809},
      {"Dimensionless curing rate elastic stiffness ksi_bar_E", ksi_E, 0.019630},
      {"Dimensionless linear curing rate of the yield strength ksi_bar_sigma_p", ksi_s, 0.067237},
      {"dimensionless collapse length l_p due to plastic collapse l_bar_p", 1.0 / (1.0 - ksi_s), 1.07208},
      {"Dimensionless critical buckling length l_bar_cr", l_bar_cr, 2.03046},
      {"Critical buckling length l_cr", std::pow(w / D0, -0.3333) * l_bar_cr, 0.17620},
      {"Critical length due to material strength l_p", 2835.0 / (2100.0 * 9.81) / (1.0 - ksi_s), 0.14753},
  };
  for (const auto& r : rows) {
    // Printed with six digits.
    EXPECT_NEAR(value(r.label), r.hand, 5e-6 * std::fabs(r.hand)) << r.label;
    EXPECT_NEAR(r.hand, r.reference, 5e-5 * r.reference) << r.label;
  }
  // The free-edge wall does not depend on its width.
  const double l_cr = value("Critical buckling length l_cr");
  ASSERT_EQ(estimate("B 0.9 CALCULATE").number, -1);
  EXPECT_EQ(value("Critical buckling length l_cr"), l_cr);
  EXPECT_EQ(value("Wall width b"), 0.9);
}

TEST_F(PrintabilityEstimateTest, StrengthAndItsCuringRate) {
  const double weight = 2100.0 * 9.81;
  const double mohr_coulomb = 20.0 * std::cos(0.5) / (1.0 - std::sin(0.5));
  const struct {
    const char* block;
    double sigma_p0, xi_sigma_p, l_bar_p, l_p;
  } cases[] = {
      // friction and cohesion give the strength; no growth of either: no curing
      {"G 9.81 PHI0 0.5 K 0 C0 10 CALCULATE", mohr_coulomb, 0.0, 1.0, mohr_coulomb / weight},
      // a negative strength counts by its magnitude
      {"G 9.81 SIGMA_P0 -2835 XI_SIGMA_P -0.001 CALCULATE", 2835.0, -0.001, 1.0, 2835.0 / weight},
      // the rate is limited below 1
      {"G 9.81 XI_SIGMA_P 100 CALCULATE", 2835.0, 100.0, 1e10, 2835.0 / weight * 1e10},
      // exponential curing without growth of the strength
      {"G 9.81 EXPONENTIAL gamma_sigma_p_SIGMA_P 1 CALCULATE", 2835.0, 0.001934, 1.0 / (1.0 - 0.067237),
       2835.0 / weight},
  };
  for (const auto& c : cases) {
    fresh_model();
    ASSERT_EQ(estimate(c.block).number, -1) << c.block << io.msg.str();
    EXPECT_NEAR(value("Material yield strength under the initial yield strength of the fresh printing material "
                      "sigma_p0"),
                c.sigma_p0, 1e-5 * c.sigma_p0)
        << c.block;
    EXPECT_NEAR(track().estimate.sigma_p0, c.sigma_p0, 1e-12 * c.sigma_p0) << c.block << ": stored back";
    EXPECT_NEAR(value("Linear curing rate of the yield strength xi_sigma_p"), c.xi_sigma_p,
                1e-5 * std::fabs(c.xi_sigma_p) + 1e-300)
        << c.block;
    EXPECT_NEAR(value("dimensionless collapse length l_p due to plastic collapse l_bar_p"), c.l_bar_p,
                1e-5 * c.l_bar_p)
        << c.block;
    EXPECT_NEAR(value("Critical length due to material strength l_p"), c.l_p, 1e-5 * c.l_p) << c.block;
  }
}

// Exponential curing: the collapse height solves rho g l = sigma_p0 (gamma - (gamma - 1)
// exp(-xi l / l_dot)); the buckling length follows the exponential charts.
TEST_F(PrintabilityEstimateTest, ExponentialCuringCollapseHeightSolvesItsEquation) {
  ASSERT_EQ(estimate("G 9.81 EXPONENTIAL CURING RATE gamma_sigma_p_SIGMA_P 3 gamma_sigma_p_E 2 CALCULATE").number, -1)
      << io.msg.str();
  EXPECT_NE(io.out.str().find("exponentially curing material\n\nInput parameters:"), std::string::npos);
  const double l_p = value("Critical length due to material strength l_p");
  const double l_dot = 5.4427e-5 / (0.055 * 0.25);
  EXPECT_NEAR(2100.0 * 9.81 * l_p, 2835.0 * (3.0 - 2.0 * std::exp(-0.001934 * l_p / l_dot)), 1e-4 * 2835.0);
  EXPECT_NEAR(value("Dimensionless critical buckling length l_bar_cr"),
              zk_buckling_charts::exponential_curing(
                  0, 1.0, value("Dimensionless curing rate elastic stiffness ksi_bar_E"), 2.0),
              1e-5);
}

TEST_F(PrintabilityEstimateTest, BlockEndsAtTheTrackCommandsWords) {
  ASSERT_EQ(estimate("WIDTH 0.3 ESTIMATE VERTICAL EDGES CLAMP_SUPPORTED SPAN 2 H 0.07 NU 0.2").number, -1);
  EXPECT_EQ(track().width, 0.3);
  EXPECT_EQ(track().estimate.edge_support, 2);
  EXPECT_EQ(track().estimate.b, 2.0);
  EXPECT_EQ(track().estimate.h, 0.07);
  EXPECT_EQ(track().estimate.nu, 0.2);
  EXPECT_EQ(io.out.str().find("Assessment"), std::string::npos) << "no CALCULATE, no report";
}

TEST_F(PrintabilityEstimateTest, ErrorsAreNumberedMessages) {
  const struct {
    const char* block;
    int number;
    const char* text;
  } cases[] = {
      {"SIGMA_P0 0 CALCULATE", 303, "!is_zero(sigma_p0)"},
      {"E0 0 CALCULATE", 303, "!is_zero(E0)"},
      {"E0 x", 501, "Syntax error reading ZELTO input"},
      {"FETCH_PARAMS_FROM_MATERIAL 4", 501, "Syntax error reading ZELTO input"},
      {"FETCH_PARAMS_FROM_MATERIAL", 501, "Syntax error reading ZELTO input"},
  };
  for (const auto& c : cases) {
    fresh_model();
    const zk_test::Raised r = estimate(c.block);
    EXPECT_EQ(r.number, c.number) << c.block;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.block << ": " << r.text;
    EXPECT_EQ(io.out.str().find("Assessment"), std::string::npos) << "an error leaves no partial report";
  }
}

}  // namespace
