// The smeared reinforcement layers through the console host: one unit square plane
// element of thickness 1 whose material is the layer alone, stretched along x by
// prescribed displacements of nodes 2 and 3 (all other displacements held), so that
// eps_xx = e, eps_yy = gamma_xy = 0. A layer along (c, s) strains its bar by c^2 e and
// carries the plane stress rho sigma_s (c^2, s^2, c s); on the unit square node 3 then
// takes the reaction ((sxx + txy) / 2, (syy + txy) / 2) and node 2 ((sxx - txy) / 2,
// (txy - syy) / 2). The bar stress follows the closed form of the bar law, with the
// diagram f through (0, 0), (0.002, 400) and (0.05, 500).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kE = 200000.0, kRatio = 0.02;
constexpr double kHardening = 100.0 / 0.048;

double diagram(double x) {
  const double a = std::fabs(x), s = a <= 0.002 ? kE * a : 400.0 + kHardening * (a - 0.002);
  return x < 0.0 ? -s : s;
}

// The cyclic steel skeleton in tension (E 200000, fy 500, fu 600, esh 0.03, eu 0.1) as
// engineering stress: E e, exactly fy on the plateau, then the hardening branch in natural
// values fu_nat (1 + b - eu_nat) + K r^P, r = (eu_nat - b) / (eu_nat - esh_nat),
// K = fy e^esh_nat - fu_nat (1 + esh_nat - eu_nat), P = 3, divided by 1 + e.
double steel_skeleton(double e) {
  const double eu = std::log(1.1), fu = 600.0 * 1.1, esh = std::log(1.03), b = std::log(1.0 + e);
  const double K = 500.0 * std::exp(esh) - fu * (1.0 + esh - eu);
  if (b >= esh) return (fu * (1.0 + b - eu) + K * std::pow((eu - b) / (eu - esh), 3.0)) / (1.0 + e);
  return std::min(kE * e, 500.0);
}

const char* const kDiagramLayer = " FUNCTION 1";
const char* const kSteelLayer = " E 200000 FY 500 FU 600 ESH 0.03 EU 0.1 EFT 0.11";

struct Step {
  double bar_strain, bar_stress;
};

class SmearedLayersConsoleTest : public ConsoleJobTest {
 protected:
  // Runs the panel of the layer along (c, s) with the load cases' x displacements, each
  // for its number of steps, and checks every step against the expected bar strain and
  // stress, at all four integration points and in the reactions of nodes 2 and 3.
  void run_panel(const std::string& type, const std::string& parameters, double c, double s,
                 const std::vector<std::pair<double, int>>& cases, const std::vector<Step>& expected,
                 double tolerance) {
    std::string text =
        "TASK DIMENSION 2\n"
        "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 0.002 0.05 YVALUES 0 400 500\n"
        "MATERIAL ID 1 NAME \"mesh\" TYPE \"" +
        type + "\"" + parameters + " DIRECTION " + number(c) + " " + number(s) + " RATIO " + number(kRatio) +
        "\n"
        "ELEMENT TYPE ID 1 NAME \"panels\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
        "GEOMETRY ID 1 NAME \"panel\" TYPE \"2D\" THICKNESS 1\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
        "JOINT COORDINATES 1 0 0 2 1 0 3 1 1 4 0 1\n"
        "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n";
    for (size_t k = 0; k < cases.size(); ++k) {
      const std::string d = number(cases[k].first);
      text += "LOAD CASE " + std::to_string(k + 1) + " NAME \"d" + std::to_string(k + 1) +
              "\"\n  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 1 VALUE " + d +
              " NODE 2 DOF 2 VALUE 0 NODE 3 DOF 1 VALUE " + d +
              " NODE 3 DOF 2 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 4 DOF 2 VALUE 0\n";
    }
    text +=
        "SET NEWTON-RAPHSON FULL_NR ITERATION 50\n"
        "OUTPUT NAME \"LAYER\" LOCATION ELEMENT_IPS DATA LIST \"STRESS_(MESH)\" \"STRAIN_(MESH)\" END\n"
        "OUTPUT NAME \"FORCES\" LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    int id = 1;
    for (size_t k = 0; k < cases.size(); ++k) {
      text += "STEP ID " + std::to_string(id) + " TO " + std::to_string(id + cases[k].second - 1) +
              " STATIC LOAD CASE " + std::to_string(k + 1) + " * 1.0 EXECUTE\n";
      id += cases[k].second;
    }
    ASSERT_EQ(run_wide(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto stress = request_tables(out, "STRESS_(MESH)", 3);
    const auto strain = request_tables(out, "STRAIN_(MESH)", 3);
    const auto reactions = request_tables(out, "REACTIONS", 1, 2);
    ASSERT_EQ(stress.size(), expected.size()) << out.substr(0, 4000);
    ASSERT_EQ(strain.size(), expected.size());
    ASSERT_EQ(reactions.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE("step " + std::to_string(k + 1));
      ASSERT_EQ(stress[k].size(), 4u);
      ASSERT_EQ(strain[k].size(), 4u);
      for (const auto& [key, v] : strain[k]) EXPECT_NEAR(v[0], expected[k].bar_strain, 1e-12);
      for (const auto& [key, v] : stress[k]) EXPECT_NEAR(v[0], expected[k].bar_stress, tolerance);
      const double q = kRatio * expected[k].bar_stress / (c * c + s * s);
      const double sxx = q * c * c, syy = q * s * s, txy = q * c * s;
      const double r3[2] = {0.5 * (sxx + txy), 0.5 * (syy + txy)}, r2[2] = {0.5 * (sxx - txy), 0.5 * (txy - syy)};
      ASSERT_EQ(reactions[k].count({3}), 1u);
      ASSERT_EQ(reactions[k].count({2}), 1u);
      for (int d = 0; d < 2; ++d) {
        EXPECT_NEAR(reactions[k].at({3})[d], r3[d], kRatio * tolerance) << "node 3 dof " << d + 1;
        EXPECT_NEAR(reactions[k].at({2})[d], r2[d], kRatio * tolerance) << "node 2 dof " << d + 1;
      }
    }
  }
};

// A monotonic pull of 50 steps of 0.001 along x, for each layer along x, at 45 degrees
// and across x: the bar takes c^2 of the panel's strain and the stress of its law there,
// and a layer across the pull stays unstrained and unstressed.
TEST_F(SmearedLayersConsoleTest, MonotonicPullStrainsTheBarAlongItsDirection) {
  struct Layer {
    const char* type;
    const char* parameters;
    std::function<double(double)> law;
  };
  const Layer layers[] = {{"ZKSmearedReinf", kDiagramLayer, diagram},
                          {"ZKCyclingSmearedReinf", kDiagramLayer, diagram},
                          {"ZKSmearedSteelDRC", kSteelLayer, steel_skeleton}};
  const double directions[][2] = {{1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
  for (const Layer& layer : layers)
    for (const auto& d : directions) {
      SCOPED_TRACE(std::string(layer.type) + " along " + number(d[0]) + " " + number(d[1]));
      const double share = d[0] * d[0] / (d[0] * d[0] + d[1] * d[1]);
      std::vector<Step> expected;
      for (int k = 1; k <= 50; ++k) expected.push_back({share * 0.001 * k, layer.law(share * 0.001 * k)});
      run_panel(layer.type, layer.parameters, d[0], d[1], {{0.001, 50}}, expected, 1e-6);
    }
}

// Reversals of a layer at 45 degrees (the bar strain is half the panel's). The diagram
// layer unloads elastically to exactly -f(0.01) and then follows the diagram in
// compression from kappa = 0.01 on; the cyclic layer's first step back from the reversal
// at 0.01 ends at the corner of the branch's asymptotes, where the Menegotto-Pinto branch
// gives sigma_r + (sigma_0 - sigma_r)(b + (1 - b) / 2^(1/R)), sigma_0 = -(f(0.01) - xi f'),
// xi = 0.01, R = R0 - C1 xi / (C2 + xi), b = f' / E.
TEST_F(SmearedLayersConsoleTest, ReversedLayerFollowsItsBarLaw) {
  {
    SCOPED_TRACE("ZKSmearedReinf");
    const double back = 2.0 * diagram(0.01) / kE;
    std::vector<Step> expected;
    for (int k = 1; k <= 20; ++k) expected.push_back({0.0005 * k, diagram(0.0005 * k)});
    expected.push_back({0.01 - back, -diagram(0.01)});
    for (int j = 1; j <= 10; ++j)
      expected.push_back({0.01 - back - 0.0005 * j, -diagram(0.01 + 0.0005 * j)});
    run_panel("ZKSmearedReinf", kDiagramLayer, 1.0, 1.0, {{0.001, 20}, {-2.0 * back, 1}, {-0.001, 10}}, expected,
              1e-6);
  }
  {
    SCOPED_TRACE("ZKCyclingSmearedReinf");
    const double sr = diagram(0.01), xi = 0.01, s0 = -(sr - xi * kHardening);
    const double corner = (s0 - sr) / kE;
    const double R = 20.0 - 18.5 * xi / (0.01 + xi), b = kHardening / kE;
    std::vector<Step> expected;
    for (int k = 1; k <= 20; ++k) expected.push_back({0.0005 * k, diagram(0.0005 * k)});
    expected.push_back({0.01 + corner, sr + (s0 - sr) * (b + (1.0 - b) / std::pow(2.0, 1.0 / R))});
    run_panel("ZKCyclingSmearedReinf", std::string(kDiagramLayer) + " R 20 C1 18.5 C2 0.01", 1.0, 1.0,
              {{0.001, 20}, {2.0 * corner, 1}}, expected, 1e-6);
  }
}

// The circumferential layer on one axisymmetric ring element (r from 2 to 3, z from 0
// to 1) whose nodes all move radially by alpha r: the hoop strain is alpha at every
// point, the radial and axial strains carry nothing for the layer. Twenty steps of
// alpha = 0.001 load the bar along the diagram, one step back unloads it elastically. The
// layer's hoop stress rho sigma_s gives every node of the bilinear ring the radial
// reaction 2 pi rho sigma_s A / 4 (A = 1 the section's area), whatever its radius, and
// no axial one.
TEST_F(SmearedLayersConsoleTest, CircumferentialLayerCarriesTheHoopStrain) {
  auto text = [](double alpha) {
    std::string load = "  SUPPORT SIMPLE";
    const double r[4] = {2.0, 3.0, 3.0, 2.0};
    for (int n = 0; n < 4; ++n)
      load += " NODE " + std::to_string(n + 1) + " DOF 1 VALUE " + number(alpha * r[n]) + " NODE " +
              std::to_string(n + 1) + " DOF 2 VALUE 0";
    return load + "\n";
  };
  const std::string job =
      "TASK SPACE AXISYMMETRIC\n"
      "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 0.002 0.05 YVALUES 0 400 500\n"
      "MATERIAL ID 1 NAME \"hoops\" TYPE \"ZKCircumferentialSmearedReinf\" FUNCTION 1 RATIO " +
      number(kRatio) +
      "\n"
      "ELEMENT TYPE ID 1 NAME \"rings\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"section\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 2 0 2 3 0 3 3 1 4 2 1\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
      "LOAD CASE 1 NAME \"expand\"\n" +
      text(0.001) + "LOAD CASE 2 NAME \"shrink\"\n" + text(-0.001) +
      "SET NEWTON-RAPHSON FULL_NR ITERATION 50\n"
      "OUTPUT NAME \"RINGS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS_(HOOPS)\" \"STRAIN_(HOOPS)\" END\n"
      "OUTPUT NAME \"FORCES\" LOCATION NODES DATA LIST \"REACTIONS\" END\n"
      "STEP ID 1 TO 20 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "STEP ID 21 STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
  ASSERT_EQ(run_wide(job), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto stress = request_tables(out, "STRESS_(HOOPS)", 3);
  const auto strain = request_tables(out, "STRAIN_(HOOPS)", 3);
  const auto reactions = request_tables(out, "REACTIONS", 1, 2);
  ASSERT_EQ(stress.size(), 21u) << out.substr(0, 4000);
  ASSERT_EQ(strain.size(), 21u);
  ASSERT_EQ(reactions.size(), 21u);
  for (int k = 1; k <= 21; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    const double hoop = 0.001 * (k <= 20 ? k : 19);
    const double bar = k <= 20 ? diagram(hoop) : diagram(0.02) - 0.001 * kE;
    ASSERT_EQ(stress[k - 1].size(), 4u);
    ASSERT_EQ(strain[k - 1].size(), 4u);
    for (const auto& [key, v] : strain[k - 1]) EXPECT_NEAR(v[0], hoop, 1e-12);
    for (const auto& [key, v] : stress[k - 1]) EXPECT_NEAR(v[0], bar, 1e-6);
    const double radial = 2.0 * 3.141592653589793 * kRatio * bar / 4.0;
    ASSERT_EQ(reactions[k - 1].size(), 4u);
    for (const auto& [node, v] : reactions[k - 1]) {
      EXPECT_NEAR(v[0], radial, 1e-8) << "node " << node[0];
      EXPECT_NEAR(v[1], 0.0, 1e-8) << "node " << node[0];
    }
  }
}

}  // namespace
