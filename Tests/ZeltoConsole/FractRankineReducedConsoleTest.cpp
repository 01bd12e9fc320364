// The smeared-crack material on reduced idealisations through the console host: a bar of
// trusses (one stress component), a plane-stress panel and a plane-strain panel of
// quadrilaterals, each pulled along x by equal displacement steps and free to contract
// across. It cracks at the tensile strength, then the stress follows Hordijk's law of the
// opening over the crack band of the cracked element, and the energy dissipated until the
// crack is fully open is the fracture energy times the section, whatever the element size
// (one element of length 0.1, or two of 0.05 of which the second is stronger). An
// axisymmetric ring in hoop tension shares the band among its radial cracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "FractRankineConsoleSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kE = 30000.0, kNu = 0.2, kFt = 3.0, kGf = 1e-4, kLength = 0.1;
constexpr int kSteps = 100;

double hordijk(double w) { return zk_fr_console::hordijk(w, kFt, kGf); }

enum Kind { BAR, PLANE_STRESS, PLANE_STRAIN };

struct Case {
  const char* name;
  Kind kind;
  // sigma_xx / eps_xx of the uncracked material pulled along x, free across.
  double modulus;
  // The end's displacement step: the fifth reaches the strength.
  double step() const { return kFt / modulus * kLength / 5.0; }
};

const Case kCases[] = {{"bar", BAR, kE},
                       {"plane stress", PLANE_STRESS, kE},
                       {"plane strain", PLANE_STRAIN, kE / (1.0 - kNu * kNu)}};

std::string hold(int node, int dof, double value) {
  return " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
}

// Elements of the given lengths along x; the ones after the first are stronger.
std::string specimen(Kind kind, double step, const std::vector<double>& lengths) {
  const std::string ideal = kind == PLANE_STRAIN ? " IDEALISATION plane_strain" : "";
  std::string text = "TASK DIMENSION 2\n"
                     "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZK3DFractRankine_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4" +
                     ideal + "\nMATERIAL ID 2 NAME \"stronger\" TYPE \"def_ZK3DFractRankine_wHordijk\" E 30000 MU 0.2 FT 3.5 GF 1e-4" +
                     ideal + "\n";
  const bool bar = kind == BAR;
  text += bar ? "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
                "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 1\n"
              : "ELEMENT TYPE ID 1 NAME \"panels\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
                "GEOMETRY ID 1 NAME \"panel\" TYPE \"2D\" THICKNESS 1\n";
  text += "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";
  if (lengths.size() > 1) text += "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 2 GEOMETRY 1\n";
  // A bar has one node per section at x; a panel two, (x, 0) and (x, 1).
  const int per = bar ? 1 : 2;
  text += "JOINT COORDINATES";
  double x = 0.0;
  for (size_t s = 0; s <= lengths.size(); ++s) {
    const int b = static_cast<int>(per * s);
    text += " " + std::to_string(b + 1) + " " + number(x) + " 0";
    if (!bar) text += " " + std::to_string(b + 2) + " " + number(x) + " 1";
    if (s < lengths.size()) x += lengths[s];
  }
  text += "\n";
  for (size_t e = 0; e < lengths.size(); ++e) {
    const int a = static_cast<int>(per * e), b = a + per;
    text += "ELEMENT GROUP " + std::string(e > 0 ? "2" : "1") + " INCIDENCES NNODES " + (bar ? "2 " : "4 ") +
            std::to_string(e + 1);
    if (bar)
      text += " " + std::to_string(a + 1) + " " + std::to_string(b + 1);
    else
      text += " " + std::to_string(a + 1) + " " + std::to_string(b + 1) + " " + std::to_string(b + 2) + " " +
              std::to_string(a + 2);
    text += "\n";
  }
  // Held along x at x = 0, across at node 1 only (all nodes for the bar), pulled at the end.
  text += "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE" + hold(1, 1, 0.0) + hold(1, 2, 0.0);
  const int last = static_cast<int>(per * lengths.size());
  if (bar) {
    for (int n = 2; n <= last + 1; ++n) text += hold(n, 2, 0.0);
    text += hold(last + 1, 1, step);
  } else {
    text += hold(2, 1, 0.0) + hold(last + 1, 1, step) + hold(last + 2, 1, step);
  }
  text +=
      // The secant iterations of the softening panels, whose points also iterate their
      // out-of-plane stress, settle more slowly than the bricks'.
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 500\n"
      "SET DISPLACEMENT ERROR 1e-5 RESIDUAL ERROR 1e-5 ABSOLUTE RESIDUAL ERROR 1e-7 ENERGY ERROR 1e-9\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n"
      "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"
      "STEP ID 1 TO " +
      std::to_string(kSteps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

class FractRankineReducedConsoleTest : public ConsoleRunTest {
 protected:
  // sigma_xx at the first point of element 1 after every step.
  std::vector<double> path(const Case& c, const std::vector<double>& lengths) {
    EXPECT_EQ(run_job(specimen(c.kind, c.step(), lengths)), 0) << msg.substr(msg.size() > 3000 ? msg.size() - 3000 : 0);
    std::vector<double> s;
    for (const auto& table : request_tables(out, "STRESS", 3)) {
      const auto row = table.find({1, 1, 1});
      if (row == table.end()) break;
      s.push_back(row->second[0]);
    }
    EXPECT_EQ(s.size(), static_cast<size_t>(kSteps)) << out.substr(0, 3000);
    return s;
  }
};

TEST_F(FractRankineReducedConsoleTest, CracksAtTheStrengthAndSoftensAlongTheLaw) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> s = path(c, {kLength});
    ASSERT_EQ(s.size(), static_cast<size_t>(kSteps));
    const double step = c.step();
    // Elastic up to the strength: the fifth step reaches ft exactly.
    const int first = 5;
    for (int k = 1; k <= first; ++k) EXPECT_NEAR(s[k - 1], c.modulus * k * step / kLength, 1e-5) << k;
    EXPECT_NEAR(*std::max_element(s.begin(), s.end()), kFt, 1e-5);
    // Beyond it the stress is the law's at the opening: total less elastic strain, times
    // the band (the element's length).
    for (int k = first + 2; k <= kSteps; ++k) {
      const double w = (k * step / kLength - s[k - 1] / c.modulus) * kLength;
      EXPECT_NEAR(s[k - 1], hordijk(w), 2e-3 * kFt) << k;
      EXPECT_LT(s[k - 1], s[k - 2] + 1e-9) << k;
    }
    EXPECT_LT(s.back(), 0.05 * kFt);
  }
}

TEST_F(FractRankineReducedConsoleTest, DissipatedEnergyDoesNotDependOnTheElementSize) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> coarse = path(c, {kLength});
    const std::vector<double> fine = path(c, {kLength / 2, kLength / 2});
    const double step = c.step();
    ASSERT_EQ(coarse.size(), static_cast<size_t>(kSteps));
    ASSERT_EQ(fine.size(), static_cast<size_t>(kSteps));
    // Work of the end force (section 1) less the elastic energy left in the specimen.
    auto dissipated = [&](const std::vector<double>& s) {
      return zk_fr_console::dissipated(s, step, c.modulus, kLength);
    };
    const double w_end = kSteps * step - coarse.back() / c.modulus * kLength;
    const double energy = zk_fr_console::law_energy(w_end, kFt, kGf);
    EXPECT_NEAR(dissipated(coarse), energy, 0.03 * kGf);
    EXPECT_NEAR(dissipated(fine), energy, 0.03 * kGf);
    EXPECT_NEAR(dissipated(fine), dissipated(coarse), 0.01 * kGf);
    EXPECT_NEAR(energy, kGf, 0.02 * kGf);
  }
}

// A ring of radius 1000 (one axisymmetric quadrilateral 0.1 by 0.1, Poisson's ratio 0)
// expanded by equal radial displacement steps is in hoop tension: the crack's normal is
// the hoop direction, out of the plane. With "RADIAL_CRACKS" n the material, left at its
// "3D" idealisation, shares its band (capped to 0.1) among n radial cracks: the stress
// follows the law at the opening of the crack strain over the band 0.1 / n.
TEST_F(FractRankineReducedConsoleTest, RadialCracksOfAnAxisymmetricModelShareTheBand) {
  const double radius = 1000.05, strain_step = 2e-5, band = 0.1;
  const int steps = 40;
  for (const int cracks : {1, 4}) {
    SCOPED_TRACE(cracks);
    std::string text =
        "TASK SPACE AXISYMMETRIC\n"
        "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZK3DFractRankine_wHordijk\" E 30000 MU 0 FT 3 GF 1e-4 "
        "RADIAL_CRACKS " + std::to_string(cracks) + " CRACK_SPACING 0.1 CRACK_SPACING_MIN 0.1\n"
        "ELEMENT TYPE ID 1 NAME \"rings\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
        "GEOMETRY ID 1 NAME \"section\" TYPE \"2D\" THICKNESS 1\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
        "JOINT COORDINATES 1 1000 0 2 1000.1 0 3 1000.1 0.1 4 1000 0.1\n"
        "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
        "LOAD CASE 1 NAME \"expand\"\n  SUPPORT SIMPLE";
    for (int n = 1; n <= 4; ++n) text += hold(n, 1, strain_step * 1000.0);
    text += hold(1, 2, 0.0) + hold(2, 2, 0.0) +
            "\nSET NEWTON-RAPHSON FULL_NR ITERATION 200\n"
            "SET DISPLACEMENT ERROR 1e-8 RESIDUAL ERROR 1e-8 ABSOLUTE RESIDUAL ERROR 1e-10 ENERGY ERROR 1e-12\n"
            "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
            "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n"
            "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"
            "STEP ID 1 TO " + std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
    ASSERT_EQ(run_job(text), 0) << msg.substr(msg.size() > 3000 ? msg.size() - 3000 : 0);
    // sigma_tt (rr, zz, tt, ...) at the first point after every step.
    std::vector<double> s;
    for (const auto& table : request_tables(out, "STRESS", 3)) s.push_back(table.at({1, 1, 1})[2]);
    ASSERT_EQ(s.size(), static_cast<size_t>(steps)) << out.substr(0, 3000);
    EXPECT_NEAR(*std::max_element(s.begin(), s.end()), kFt, 1e-3);
    for (int k = 7; k <= steps; ++k) {
      const double e = k * strain_step * 1000.0 / radius, x = s[static_cast<size_t>(k - 1)];
      EXPECT_NEAR(x, hordijk((e - x / kE) * band / cracks), 2e-3 * kFt) << k;
    }
  }
}

}  // namespace
