// The plasticity materials of the extended material library, loaded by the structural
// library at start-up, through the console host: a unit brick held on three symmetry
// planes and pulled or pushed by prescribed displacements of one face (uniaxial) or of
// two faces (equal biaxial) carries a uniform stress at all eight points. The paths end
// on the closed-form strengths of the Drucker-Prager cone and of the three-parameter
// surface, the hardening materials stay on the surface of their printed hardening
// parameter, and the regime record is printed at the points and at the element nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kPi = 3.141592653589793;

// The three-parameter surface (fc, ft, eccentricity e) at hardening parameter c, in the
// hardening mode (the strength c fc) or the softening mode (c = 1 parameters, right-hand
// side c^2): f < 0 inside.
double three_parameter(double s1, double s2, double s3, double fc, double ft, double e, double c, bool softening) {
  const double i1 = s1 + s2 + s3, m = i1 / 3.0;
  const double d1 = s1 - m, d2 = s2 - m, d3 = s3 - m;
  const double j2 = (d1 * d1 + d2 * d2 + d3 * d3) / 2.0, j3 = d1 * d2 * d3;
  const double xi = i1 / std::sqrt(3.0), rho = std::sqrt(2.0 * j2);
  const double q = j2 > 0.0 ? std::clamp(3.0 * std::sqrt(3.0) / 2.0 * j3 / std::pow(j2, 1.5), -1.0, 1.0) : 0.0;
  const double u = std::cos(std::acos(q) / 3.0);
  const double r = (4.0 * (1.0 - e * e) * u * u + (2.0 * e - 1.0) * (2.0 * e - 1.0)) /
                   (2.0 * (1.0 - e * e) * u +
                    (2.0 * e - 1.0) * std::sqrt(4.0 * (1.0 - e * e) * u * u + 5.0 * e * e - 4.0 * e));
  double x = (softening ? 1.0 : c) * fc;
  if (std::fabs(x) < 1.1 * std::fabs(ft)) x = -1.1 * std::fabs(ft);
  const double mm = 3.0 * (x * x - ft * ft) / (ft * x) * e / (e + 1.0);
  const double a = std::sqrt(1.5) * rho / x;
  return a * a + mm * (rho * r / (std::sqrt(6.0) * x) + xi / (std::sqrt(3.0) * x)) - (softening ? c * c : 1.0);
}

// The equal biaxial compression strength s (stresses -s, -s, 0) of the surface at c.
double biaxial_three_parameter(double fc, double ft, double c) {
  double lo = 0.0, hi = 4.0 * std::fabs(c * fc);
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (three_parameter(-mid, -mid, 0.0, fc, ft, 0.52, c, false) < 0.0 ? lo : hi) = mid;
  }
  return -0.5 * (lo + hi);
}

// Drucker-Prager through fc = -30 and ft = 3.
const double kAlpha = (30.0 - 3.0) / (std::sqrt(3.0) * (30.0 + 3.0));
const double kK = 30.0 * (1.0 / std::sqrt(3.0) - kAlpha);

enum Path { UNIAXIAL, BIAXIAL };

// The unit brick: nodes 1..8 at the corners, x = 0 (1 3 5 7), y = 0 (1 2 5 6) and z = 0
// (1 2 3 4) held normal to themselves; x = 1 (2 4 6 8) and, biaxial, y = 1 (3 4 7 8)
// moved by step in every step. E 30000 and nu 0.2 in MPa for every material.
std::string job(const std::string& material, Path path, double step, int steps, const std::string& before = "") {
  std::string text = "TASK DIMENSION 3\n" + before + "MATERIAL ID 1 NAME \"plastic\" TYPE " + material + "\n" +
                     "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                     "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                     "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                     "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 1 0 4 1 1 0 5 0 0 1 6 1 0 1 7 0 1 1 8 1 1 1\n"
                     "ELEMENT INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2\n"
                     "LOAD CASE 1 NAME \"path\"\n  SUPPORT SIMPLE";
  auto hold = [&](std::initializer_list<int> nodes, int dof, double value) {
    for (int n : nodes) text += " NODE " + std::to_string(n) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
  };
  hold({1, 3, 5, 7}, 1, 0.0);
  hold({1, 2, 5, 6}, 2, 0.0);
  hold({1, 2, 3, 4}, 3, 0.0);
  hold({2, 4, 6, 8}, 1, step);
  if (path == BIAXIAL) hold({3, 4, 7, 8}, 2, step);
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 300\n"
      "SET DISPLACEMENT ERROR 1e-7 RESIDUAL ERROR 1e-9 ABSOLUTE RESIDUAL ERROR 1e-9 ENERGY ERROR 1e-10\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n"
      "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"SOFT/HARD_PARAMETER\" \"EQ_PLASTIC_STRAIN\" "
      "\"YIELD/CRUSH_INFO\" END\n"
      "OUTPUT NAME \"NODES\" LOCATION ELEMENT_NODES DATA LIST \"YIELD/CRUSH_INFO\" END\n"
      "STEP ID 1 TO " +
      std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

// The state of the points after one step: all eight points carry the same values.
struct PointState {
  std::vector<double> stress, flags;
  double c = 0.0, kappa = 0.0;
};

class PlasticMaterialsConsoleTest : public ConsoleJobTest {
 protected:
  // Runs the job; the states after each step, every point checked against point 1.
  std::vector<PointState> run_path(const std::string& text) {
    std::vector<PointState> steps;
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    EXPECT_EQ(status, 0) << output << msg;
    const auto s = request_tables(out, "STRESS", 3), c = request_tables(out, "SOFT/HARD_PARAMETER", 3);
    const auto k = request_tables(out, "EQ_PLASTIC_STRAIN", 3), y = request_tables(out, "YIELD/CRUSH_INFO", 3);
    // The regime record is printed at the points, then at the element nodes.
    for (size_t i = 0; i < s.size() && i < c.size() && i < k.size() && 2 * i < y.size(); ++i) {
      PointState p;
      const std::vector<int> first = {1, 1, 1};
      if (s[i].size() != 8 || s[i].count(first) == 0 || c[i].count(first) == 0 || k[i].count(first) == 0 ||
          y[2 * i].count(first) == 0)
        break;
      p.stress = s[i].at(first);
      p.c = c[i].at(first)[0];
      p.kappa = k[i].at(first)[0];
      p.flags = y[2 * i].at(first);
      for (const auto& [key, values] : s[i])
        for (size_t j = 0; j < values.size(); ++j)
          EXPECT_NEAR(values[j], p.stress[j], 1e-5 * (1.0 + std::fabs(p.stress[0]))) << "step " << i + 1;
      steps.push_back(p);
    }
    return steps;
  }
  std::string out, msg;
};

// Items of the regime record: Elastic, Yielded, Hardening, Softening, Perfect, Unloading.
enum Flag { ELASTIC = 0, YIELDED, HARDENING, SOFTENING, PERFECT };

struct StrengthCase {
  const char* material;
  Path path;
  double step;
  double strength;  // sigma_xx (and sigma_yy, biaxial) on the plateau
};

// Perfectly plastic materials (the residual ratio 1 keeps c = 1; the user function of
// the model is 1 throughout): uniaxial compression ends at fc = -30, uniaxial tension at
// ft = 3, equal biaxial tension of the cone at k / (2 alpha + 1/sqrt 3) and equal biaxial
// compression of the three-parameter surface at its root of f(-s, -s, 0) = 0.
TEST_F(PlasticMaterialsConsoleTest, PerfectlyPlasticPathsEndOnTheClosedFormStrengths) {
  const std::string dp = " E 30000 MU 0.2 ALPHA_DP " + number(kAlpha) + " K " + number(kK) +
                         " SOFTENING FC -30 WD -0.0005 FC_RES 1\n";
  const std::string three = " E 30000 MU 0.2 YIELD FC -30 FT 3 EX 0.52 SOFTENING FC -30 WD -0.0005 FC_RES 1\n";
  const std::string user = " E 30000 MU 0.2 COMP_SOFT_HARD_FUNCTION 1 FC -30 YIELD FT 3 EX 0.52\n";
  const double biaxial_dp = kK / (2.0 * kAlpha + 1.0 / std::sqrt(3.0));
  const double biaxial_3p = biaxial_three_parameter(-30.0, 3.0, 1.0);
  EXPECT_LT(biaxial_3p, -30.0);
  const std::string names[][2] = {{"\"ZK3DDruckerPragerPlasticity\"", dp},
                                  {"\"def_ZK3DDruckerPragerPlasticity\"", dp},
                                  {"\"ZK3D3ParamPlasticModel\"", three},
                                  {"\"def_ZK3D3ParamPlasticModel\"", three},
                                  {"\"def_ZK3D3ParamPlasticModel_wUserSoft\"", user}};
  const std::string function = "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES -1 0 1 YVALUES 1 1 1\n";
  for (const auto& [name, parameters] : names) {
    const bool cone = name.find("Drucker") != std::string::npos;
    const StrengthCase cases[] = {{"", UNIAXIAL, -2.5e-4, -30.0},
                                  {"", UNIAXIAL, 2.5e-5, 3.0},
                                  {"", BIAXIAL, cone ? 1.5e-5 : -2.5e-4, cone ? biaxial_dp : biaxial_3p}};
    for (const StrengthCase& c : cases) {
      SCOPED_TRACE(name + (c.path == UNIAXIAL ? " uniaxial " : " biaxial ") + number(c.strength));
      const std::vector<PointState> steps = run_path(job(name + parameters, c.path, c.step, 10, function));
      ASSERT_EQ(steps.size(), 10u) << out << msg;
      // Elastic at first: sigma = E eps, or E / (1 - nu) eps in the plane of a biaxial path.
      EXPECT_NEAR(steps[0].stress[0], 30000.0 * c.step / (c.path == UNIAXIAL ? 1.0 : 0.8), 1e-6);
      EXPECT_EQ(steps[0].flags[ELASTIC], 1.0);
      for (size_t i = 6; i < steps.size(); ++i) {
        const PointState& p = steps[i];
        EXPECT_NEAR(p.stress[0], c.strength, 1e-4 * std::fabs(c.strength)) << "step " << i + 1;
        EXPECT_NEAR(p.stress[1], c.path == BIAXIAL ? c.strength : 0.0, 1e-4 * std::fabs(c.strength));
        // The free direction carries only the equilibrium iteration's residue.
        EXPECT_NEAR(p.stress[2], 0.0, 1e-4 * std::fabs(c.strength));
        EXPECT_EQ(p.c, 1.0);
        EXPECT_EQ(p.flags[YIELDED], 1.0);
        EXPECT_EQ(p.flags[PERFECT], 1.0);
      }
    }
  }
}

// The elliptic hardening from fc0 = -7.5 to fc = -30 at the plastic strain -0.0015:
// below the peak the points stay on the surface of their hardening parameter c: under
// uniaxial compression sigma = c fc, and c is the ellipse at the printed plastic strain;
// under equal biaxial compression f(sigma, c) = 0.
TEST_F(PlasticMaterialsConsoleTest, HardeningPathsStayOnTheSurfaceOfTheirParameter) {
  const std::string parameters =
      " E 30000 MU 0.2 FC0 -7.5 EPS_CP -0.0015 YIELD FC -30 FT 3 EX 0.52 SOFTENING FC -30 WD -0.0005\n";
  for (const char* name : {"\"ZK3D3ParamPlasticModel_wNonLinSoft\"", "\"def_ZK3D3ParamPlasticModel_wNonLinSoft\""}) {
    for (const Path path : {UNIAXIAL, BIAXIAL}) {
      SCOPED_TRACE(std::string(name) + (path == UNIAXIAL ? " uniaxial" : " biaxial"));
      const std::vector<PointState> steps = run_path(job(name + parameters, path, -1e-4, 10));
      ASSERT_EQ(steps.size(), 10u) << out << msg;
      int plastic = 0;
      for (size_t i = 0; i < steps.size(); ++i) {
        const PointState& p = steps[i];
        if (p.kappa == 0.0) {
          EXPECT_EQ(p.c, 0.25);
          continue;
        }
        ++plastic;
        EXPECT_GT(p.kappa, -0.0015) << "below the peak, step " << i + 1;
        EXPECT_GT(p.c, 0.25);
        EXPECT_EQ(p.flags[HARDENING], 1.0);
        EXPECT_EQ(p.flags[SOFTENING], 0.0);
        if (path == UNIAXIAL) {
          EXPECT_NEAR(p.stress[0], -30.0 * p.c, 1e-3 * std::fabs(p.stress[0])) << "step " << i + 1;
          const double d = p.kappa + 0.0015;
          EXPECT_NEAR(p.c, (-7.5 - 22.5 * std::sqrt(1.0 - d * d / (0.0015 * 0.0015))) / -30.0, 2e-3)
              << "step " << i + 1;
        } else {
          EXPECT_NEAR(three_parameter(p.stress[0], p.stress[1], p.stress[2], -30.0, 3.0, 0.52, p.c, false), 0.0, 3e-3)
              << "step " << i + 1;
        }
      }
      EXPECT_GE(plastic, 6);
    }
  }
}

// The volumetric hardening rule starts at c = fc0 / fc = 0.25: plastic flow begins on the
// surface through 0.25 fc = -7.5 (uniaxial) and through the biaxial root of that surface,
// and the points harden (the slope of c along the growing dilatancy is positive).
TEST_F(PlasticMaterialsConsoleTest, VolumetricHardeningStartsOnItsInitialSurface) {
  const std::string parameters =
      " E 30000 MU 0.2 FC -30 FC0 -7.5 EPS_VP 0.001 CHAR_SIZE_COMP 1 X_LOC_COMP 0.001 YIELD FT 3 EX 0.52\n";
  const double onset[] = {-7.5, biaxial_three_parameter(-7.5, 3.0, 1.0)};
  for (const Path path : {UNIAXIAL, BIAXIAL}) {
    SCOPED_TRACE(path == UNIAXIAL ? "uniaxial" : "biaxial");
    const double modulus = path == UNIAXIAL ? 30000.0 : 37500.0, step = -6e-5;
    const std::vector<PointState> steps =
        run_path(job("\"def_ZK3DPapanikolaouModel_wNonLinSoft\"" + parameters, path, step, 8));
    ASSERT_EQ(steps.size(), 8u) << out << msg;
    const double yield = onset[path == UNIAXIAL ? 0 : 1];
    for (size_t i = 0; i < steps.size(); ++i) {
      const PointState& p = steps[i];
      const double elastic = modulus * step * static_cast<double>(i + 1);
      // The nodes move with each step: the strain of a later step is its displacement over
      // the length then, a few 1e-5 more than over the first length.
      if (elastic > yield) {
        EXPECT_NEAR(p.stress[0], elastic, 2e-4 * std::fabs(elastic)) << "step " << i + 1;
        EXPECT_EQ(p.kappa, 0.0);
        continue;
      }
      // Past the onset: flowing, harder than the initial surface, and dilating.
      EXPECT_LT(p.stress[0], yield) << "step " << i + 1;
      EXPECT_GT(p.kappa, 0.0);
      EXPECT_GT(p.c, 0.25);
      EXPECT_EQ(p.flags[HARDENING], 1.0);
      EXPECT_EQ(p.flags[SOFTENING], 0.0);
      if (i > 0 && steps[i - 1].kappa == 0.0) EXPECT_GT(p.stress[0], elastic);
    }
    EXPECT_GT(steps.back().kappa, 0.0);
  }
}

// The regime record smoothed to the element nodes: the uniform points give every node
// the points' 0/1 flags and crush band size.
TEST_F(PlasticMaterialsConsoleTest, RegimeRecordAtTheElementNodes) {
  const std::string material = "\"ZK3DDruckerPragerPlasticity\" E 30000 MU 0.2 ALPHA_DP " + number(kAlpha) + " K " +
                               number(kK) + " SOFTENING FC -30 WD -0.0005 FC_RES 1\n";
  const std::vector<PointState> steps = run_path(job(material, UNIAXIAL, -2.5e-4, 6));
  ASSERT_EQ(steps.size(), 6u) << out;
  // Each step prints the points' table, then the nodes' one.
  const auto printed = request_tables(out, "YIELD/CRUSH_INFO", 3);
  ASSERT_EQ(printed.size(), 12u) << out;
  std::vector<std::map<std::vector<int>, std::vector<double>>> nodes;
  for (size_t i = 1; i < printed.size(); i += 2) nodes.push_back(printed[i]);
  ASSERT_EQ(nodes.back().size(), 8u) << out;
  const PointState& last = steps.back();
  EXPECT_GT(last.flags[6], 0.5);  // the crush band: about the brick's size
  for (const auto& [key, values] : nodes.back()) {
    ASSERT_EQ(values.size(), 7u);
    for (size_t j = 0; j < 7; ++j) EXPECT_NEAR(values[j], last.flags[j], 1e-6) << "node " << key[2] << " item " << j;
  }
  // Before any flow every node is elastic.
  for (const auto& [key, values] : nodes.front()) EXPECT_NEAR(values[ELASTIC], 1.0, 1e-12);
}

// Refused material input ends the run with the system's message.
TEST_F(PlasticMaterialsConsoleTest, RefusedInputEndsTheRunWithItsMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"MATERIAL ID 1 TYPE \"ZK3D3ParamPlasticModel\" E 30000 SOFTENING FC_RES 1.5\n", "Illegal integer number: 1.5"},
      {"MATERIAL ID 1 TYPE \"ZK3D3ParamPlasticModel\" E 30000 SOFTENING WD 0.001\n", "Illegal real number: 0.001"},
      {"MATERIAL ID 1 TYPE \"ZK3D3ParamPlasticModel\" E 30000 YIELD FC x\n", "Syntax error reading ZELTO input"},
      {"MATERIAL ID 1 TYPE \"ZK3DDruckerPragerPlasticity\" E 30000 RETURN DIRECTION", "Reached end of file"},
      {"MATERIAL ID 1 TYPE \"ZK3D3ParamPlasticModel_wUserSoft\" E 30000\n", "ZK3D3ParamPlasticModel_wUserSoft"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(run(std::string("TASK DIMENSION 3\n") + c.text), 0) << c.text;
    const std::string text = job_file("job.msg") + job_file("job.err");
    EXPECT_NE(text.find(c.message), std::string::npos) << c.text << "\n" << text;
  }
}

}  // namespace

namespace {

// The von Mises steels (E 200000, nu 0.3, fy 300, H 2000) under uniaxial stress follow
// the bilinear curve sigma = (fy + H eps) / (1 + H / E) past yield: the cyclic one with
// R 0, and with R 1 through its kinematic return with a negligible K1 (0 is refused);
// the rate-dependent three-parameter material without rate effects ends at fc = -30.
TEST_F(PlasticMaterialsConsoleTest, SteelsAndTheRateMaterialFollowTheirClosedForms) {
  const std::string steel = " E 200000 MU 0.3 YIELD 300 HARDENING 2000\n";
  for (const char* name : {"\"ZK3DBiLinearSteelVonMises1\"", "\"ZK3DBiLinearSteelVonMises\"",
                           "\"ZK3DBiLinearSteelVonMises\" R 1 K1 1e-9 K2 1"}) {
    SCOPED_TRACE(name);
    const std::vector<PointState> steps = run_path(job(name + steel, UNIAXIAL, 4e-4, 10));
    ASSERT_EQ(steps.size(), 10u) << out << msg;
    for (size_t i = 0; i < steps.size(); ++i) {
      const double e = 4e-4 * (i + 1);
      const double expected = e <= 300.0 / 200000.0 ? 200000.0 * e : (300.0 + 2000.0 * e) / (1.0 + 2000.0 / 200000.0);
      EXPECT_NEAR(steps[i].stress[0], expected, 1e-3 * expected) << "step " << i + 1;
    }
  }
  const std::string three = " E 30000 MU 0.2 YIELD FC -30 FT 3 EX 0.52 SOFTENING FC -30 WD -0.0005 FC_RES 1\n";
  const std::vector<PointState> steps =
      run_path(job("\"ZK3D3ParamPlasticModel2_wNonLinSoft\" FC0 -30 EPS_CP -1e-9" + three, UNIAXIAL, -2.5e-4, 10));
  ASSERT_EQ(steps.size(), 10u) << out << msg;
  EXPECT_NEAR(steps.back().stress[0], -30.0, 1e-3 * 30.0) << out;
}

}  // namespace
