// The alkali-silica reaction load through the console host: a concrete cube of one brick
// at the reference temperature, free or held at every node, expands by the reaction's
// free strain or carries the stress of the prevented expansion; the reaction extent as
// "ASR_KSI"; a stored and restored model goes on reacting; bad parameters are refused.
//
// At the constant temperature theta_0 = 311.15 K (38 C) Larive's law
// tau_c dxi/dt = (1 - xi)(xi + e)/(1 + e), e = exp(-tau_l/tau_c), has the solution
// xi(t) = (1 - exp(-t/tau_c)) / (1 + exp(-(t - tau_l)/tau_c)). The mix's asymptotic
// volumetric strain is eps_inf = min(A_T - A_0, A_req) eps_m / R here (A_req, the alkali
// all reactive silica needs, is 16.2 kg/m^3 > A_T - A_0 = 2.5 kg/m^3), and with the
// humidity 1 (factor 1) and no stress each principal direction takes a third of it:
// eps(t) = xi(t) eps_inf / 3.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::request_table;

double larive_ksi(double t, double tau_c, double tau_l) {
  return (1.0 - std::exp(-t / tau_c)) / (1.0 + std::exp(-(t - tau_l) / tau_c));
}

// The unit cube's corners, id = i + 2 j + 4 k + 1, as one brick (its first node at
// (+, +, +), then (-, +, +), (-, -, +), (+, -, +) and the same on the lower face).
const char* const kCube =
    "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 1 0 4 1 1 0 5 0 0 1 6 1 0 1 7 0 1 1 8 1 1 1\n"
    "ELEMENT INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2\n";
// x = 0 held along x, node 1 along y and z, node 3 along z: no rigid motion, no restraint.
const char* const kFree =
    "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 3 DOF 1 VALUE 0 NODE 5 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0 "
    "NODE 1 DOF 2 VALUE 0 NODE 1 DOF 3 VALUE 0 NODE 3 DOF 3 VALUE 0\n";

std::string held_at_every_node() {
  std::string s = "SUPPORT SIMPLE";
  for (int n = 1; n <= 8; ++n)
    for (int d = 1; d <= 3; ++d) s += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE 0";
  return s + "\n";
}

// Units MN, m, day, kg (stresses in MPa, densities in kg/m^3); steps of `days`.
std::string cube_model(const std::string& temperature_unit, double base_temperature, const std::string& supports,
                       const std::string& load, double days) {
  return "TASK DIMENSION 3\n"
         "UNITS FORCE \"MN\" LENGTH \"m\" TIME \"day\" MASS \"kg\" TEMPERATURE \"" +
         temperature_unit +
         "\" ;\n"
         "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0\n"
         "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
         std::string(kCube) + "NODAL TEMPERATURE BASE_TEMPERATURE " + std::to_string(base_temperature) +
         "\nNODAL HUMIDITY BASE_HUMIDITY 1\n"
         "LOAD CASE 1 NAME \"reaction\"\n" +
         supports + "LOAD ASR GROUP 1 " + load +
         "\nSET LINEAR\n"
         "SET TRANSIENT TIME INCREMENT " +
         std::to_string(days) + "\n";
}

std::string step(int id) {
  return "STEP ID " + std::to_string(id) +
         " STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ASR_KSI\" END\n";
}

class ASRLoadConsoleTest : public ConsoleJobTest {
 protected:
  ASRLoadConsoleTest() : ConsoleJobTest(true) {}
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  // The printed tables of the `index`-th (from 0) request of that name.
  std::string request(const std::string& name, int index) const {
    size_t at = 0;
    for (int i = 0; i <= index; ++i) {
      at = out.find("Output data for request: " + name + "\n", i == 0 ? 0 : at + 1);
      if (at == std::string::npos) return std::string();
    }
    return out.substr(at);
  }
  std::string out, msg;
};

// Backward Euler over sub-steps of 0.1 day (STEP_TIME_INCR) stays within 0.05 % of the
// closed form over the first 400 days (its error is first order in the sub-step; with
// 0.1 day it is 4.7e-4 of xi at 50 days, 4.2e-4 at 100); the figures are printed with five
// digits. Cases: the defaults (tau_c 80, tau_l 145 days) in a model working in C and in
// K, and other times and mix parameters.
struct FreeCase {
  const char* name;
  const char* unit;
  double base;
  const char* load;
  double tau_c, tau_l, eps_inf;
  const char* commands = "";  // after TASK
  double time_scale = 1.0;    // reaction time per analysis time
};

TEST_F(ASRLoadConsoleTest, FreeCubeExpandsByTheFreeStrainOfTheReaction) {
  const double default_eps = 2.5 * 1e-4 / 0.154;  // (6.2 - 3.7) eps_m / R
  const FreeCase cases[] = {
      {"defaults", "C", 38.0, "MEASSURED_ASR_STRAIN 1e-4 STEP_TIME_INCR 0.1", 80.0, 145.0, default_eps},
      {"kelvin model", "K", 311.15, "MEASSURED_ASR_STRAIN 1e-4 STEP_TIME_INCR 0.1", 80.0, 145.0, default_eps},
      // A_T - A_0 = 4 kg/m^3 with R = 0.2: eps_inf = 4 x 2e-4 / 0.2 = 4e-3.
      {"own times and mix", "C", 38.0,
       "TAU_C_0 60 TAU_L_0 90 ASR_MEASSURED_ASR_STRAIN 2e-4 REQUIRED_ALKALI_PER_REACTIVE_SILICA 0.2 "
       "TOTAL_ALKALI_IN_MORTAR 7.7 STEP_TIME_INCR 0.1",
       60.0, 90.0, 4e-3},
      // TIME_FNC_ID: the reaction runs on the function's time, here twice the analysis time.
      {"time function", "C", 38.0, "MEASSURED_ASR_STRAIN 1e-4 STEP_TIME_INCR 0.1 TIME_FNC_ID 1", 80.0, 145.0,
       default_eps, "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1000 YVALUES 0 2000\n", 2.0},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = cube_model(c.unit, c.base, kFree, c.load, 50.0) + step(1) + step(2);
    text.insert(text.find('\n') + 1, c.commands);
    ASSERT_EQ(run_job(text), 0) << output << msg;
    for (int s = 0; s < 2; ++s) {
      SCOPED_TRACE(s + 1);
      const double t = 50.0 * (s + 1) * c.time_scale;
      const double ksi = larive_ksi(t, c.tau_c, c.tau_l);
      const double eps = ksi * c.eps_inf / 3.0;
      const auto u = node_table(request("DISPLACEMENTS", s), "DISPLACEMENTS", 3);
      ASSERT_EQ(u.count(8), 1u) << out;
      // Node 8 at (1, 1, 1) moves by eps along each axis; node 2 at (1, 0, 0) along x only.
      for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(8)[d], eps, 1e-3 * eps) << d;
      ASSERT_EQ(u.count(2), 1u) << out;
      EXPECT_NEAR(u.at(2)[0], eps, 1e-3 * eps);
      EXPECT_NEAR(u.at(2)[1], 0.0, 1e-6 * eps);
      const auto k = request_table(request("ASR_KSI", s), "ASR_KSI", 2);
      ASSERT_EQ(k.size(), 1u) << out;
      const std::vector<double>& r = k.begin()->second;
      ASSERT_EQ(r.size(), 10u) << out;
      EXPECT_NEAR(r[0], ksi, 1e-3 * ksi);
      // E factors before and after the step at the step's mean extent: 1 - 0.9 xi_mid.
      const double ksi_prev = s == 0 ? 0.0 : larive_ksi(t - 50.0 * c.time_scale, c.tau_c, c.tau_l);
      EXPECT_NEAR(r[2], 1.0 - 0.9 * (ksi_prev + ksi) / 2.0, 1e-3);
      // The mean volumetric strain accumulated over the points: xi eps_inf.
      EXPECT_NEAR(r[9], ksi * c.eps_inf, 1e-3 * ksi * c.eps_inf);
    }
  }
}

// The free cube of a creep material (the test plug-in's) that keeps its own climate, 38 C
// and humidity 1 until day 100, then linearly down to 18 C and 0.5 at day 200, in a model
// whose base climate is 20 C and 0.5: the reaction runs in the material's climate, so the
// first two steps of 50 days give the extents and strains of the free cube at 38 C and
// humidity 1, and its points report that climate, at day 150 halfway down (28 C, 0.75).
TEST_F(ASRLoadConsoleTest, CreepMaterialReactsInItsOwnClimate) {
  std::string text = cube_model("C", 20.0, kFree, "MEASSURED_ASR_STRAIN 1e-4 STEP_TIME_INCR 0.1", 50.0);
  const std::string elastic = "TYPE \"ZK3DElastIsotropic\" E 1000 MU 0";
  ASSERT_NE(text.find(elastic), std::string::npos);
  text.replace(text.find(elastic), elastic.size(),
               "TYPE \"ZKTestCreepMaterial\" E 1000 MU 0 HISTORY 3 0 38 1 100 38 1 200 18 0.5");
  text.replace(text.find("BASE_HUMIDITY 1"), 15, "BASE_HUMIDITY 0.5");
  text.insert(text.find('\n') + 1, "DLL TYPE \"ZKTestElements\" LOAD\n");
  const std::string climate = "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"ELEM_MP_HUMID_TEMPER\" END\n";
  text += step(1) + climate + step(2) + "STEP ID 3 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" + climate;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const double eps_inf = 2.5e-4 / 0.154;
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s + 1);
    const double ksi = larive_ksi(50.0 * (s + 1), 80.0, 145.0);
    const auto k = request_table(request("ASR_KSI", s), "ASR_KSI", 2);
    ASSERT_EQ(k.size(), 1u) << out;
    EXPECT_NEAR(k.begin()->second[0], ksi, 1e-3 * ksi);
    const auto u = node_table(request("DISPLACEMENTS", s), "DISPLACEMENTS", 3);
    ASSERT_EQ(u.count(8), 1u) << out;
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(8)[d], ksi * eps_inf / 3.0, 1e-3 * ksi * eps_inf / 3.0) << d;
  }
  const struct {
    double humidity, temperature;
  } expected[] = {{1.0, 38.0}, {0.75, 28.0}};
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s == 0 ? "day 50" : "day 150");
    const auto points = request_table(request("ELEM_MP_HUMID_TEMPER", s), "ELEM_MP_HUMID_TEMPER", 3, 2);
    ASSERT_EQ(points.size(), 8u) << out;
    for (const auto& [key, v] : points) {
      EXPECT_NEAR(v[0], expected[s].humidity, 1e-9) << "point " << key[2];
      EXPECT_NEAR(v[1], expected[s].temperature, 1e-9) << "point " << key[2];
    }
  }
}

// Held at every node the cube cannot expand: with nu = 0 every point carries
// sigma = -E eps in each direction, E 1000 MPa, after the first step of 50 days.
TEST_F(ASRLoadConsoleTest, RestrainedCubeCarriesTheStressOfThePreventedExpansion) {
  const std::string text = cube_model("C", 38.0, held_at_every_node(), "MEASSURED_ASR_STRAIN 1e-4 STEP_TIME_INCR 0.1",
                                      50.0) +
                           "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const double eps = larive_ksi(50.0, 80.0, 145.0) * (2.5e-4 / 0.154) / 3.0;
  const auto stress = request_table(out, "STRESS", 3);
  ASSERT_EQ(stress.size(), 8u) << out;
  for (const auto& [key, s] : stress) {
    ASSERT_GE(s.size(), 6u) << out;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], -1000.0 * eps, 1e-3 * 1000.0 * eps) << key[2];
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(s[i], 0.0, 1e-6 * 1000.0 * eps) << key[2];
  }
}

// Without the fracture-energy reduction the elastic material takes Young's modulus
// scaled by the step's mean E factor, F_k = 1 - 0.9 xi_mid at the step's mean extent
// (F_0 = 1); APPLY_INIT_STRESSES_DIRECT adds at step 2 the initial stress (F_2/F_1 - 1)
// times the stress at its start. Held at every node: sigma_1 = -E (1 + F_1)/2 eps_1,
// sigma_2 = sigma_1 - E (F_1 + F_2)/2 (eps_2 - eps_1), and the total stress is sigma_2 +
// (F_2/F_1 - 1) sigma_1 (eps_k the free strain of step k).
TEST_F(ASRLoadConsoleTest, RestrainedCubeWithTheLostModulusAsDirectStresses) {
  const std::string text =
      cube_model("C", 38.0, held_at_every_node(),
                 "MEASSURED_ASR_STRAIN 1e-4 STEP_TIME_INCR 0.1 MODE APPLY_INIT_STRAINS APPLY_INIT_STRESSES_DIRECT "
                 "APPLY_REDUCTION_E",
                 50.0) +
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\nSTEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"TOTAL_STRESS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const double E = 1000.0, eps_inf = 2.5e-4 / 0.154;
  const double ksi_1 = larive_ksi(50.0, 80.0, 145.0), ksi_2 = larive_ksi(100.0, 80.0, 145.0);
  const double eps_1 = ksi_1 * eps_inf / 3.0, eps_2 = ksi_2 * eps_inf / 3.0;
  const double F_1 = 1.0 - 0.9 * ksi_1 / 2.0, F_2 = 1.0 - 0.9 * (ksi_1 + ksi_2) / 2.0;
  const double sigma_1 = -E * (1.0 + F_1) / 2.0 * eps_1;
  const double sigma_2 = sigma_1 - E * (F_1 + F_2) / 2.0 * (eps_2 - eps_1);
  const double total = sigma_2 + (F_2 / F_1 - 1.0) * sigma_1;
  const auto state = request_table(out, "STRESS", 3), totals = request_table(out, "TOTAL_STRESS", 3);
  ASSERT_EQ(state.size(), 8u) << out;
  ASSERT_EQ(totals.size(), 8u) << out;
  for (const auto& [key, s] : state)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], sigma_2, 1e-3 * std::fabs(sigma_2)) << key[2];
  for (const auto& [key, s] : totals)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], total, 1e-3 * std::fabs(total)) << key[2];
}

// Stored after the first step and restored, the model keeps the load with its own
// parameters and each element its reaction extent: the second step reaches the closed
// form at 100 days.
TEST_F(ASRLoadConsoleTest, StoredAndRestoredModelKeepsTheLoadAndTheReaction) {
  const std::string load = "TAU_C_0 60 TAU_L_0 90 MEASSURED_ASR_STRAIN 1e-4 STEP_TIME_INCR 0.1";
  const std::string text = cube_model("C", 38.0, kFree, load, 50.0) + step(1) +
                           "STORE TO \"asr.arch\"\nRESTORE FROM \"asr.arch\"\n" + step(2);
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const double ksi = larive_ksi(100.0, 60.0, 90.0);
  const double eps = ksi * (2.5e-4 / 0.154) / 3.0;
  const auto u = node_table(request("DISPLACEMENTS", 1), "DISPLACEMENTS", 3);
  ASSERT_EQ(u.count(8), 1u) << out;
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(8)[d], eps, 1e-3 * eps) << d;
  const auto k = request_table(request("ASR_KSI", 1), "ASR_KSI", 2);
  ASSERT_EQ(k.size(), 1u) << out;
  EXPECT_NEAR(k.begin()->second[0], ksi, 1e-3 * ksi);
}

// Alkali below the threshold makes no reaction products, and MODE APPLY_NOTHING applies
// no strain and keeps the factors at 1: no expansion either way, while the extent
// still advances.
TEST_F(ASRLoadConsoleTest, NoExpansionBelowTheAlkaliThresholdOrWhenNothingIsApplied) {
  struct Case {
    const char* load;
    double E_factor;  // after the step: 1 - 0.9 xi / 2, or kept at 1
  };
  const double ksi = larive_ksi(50.0, 80.0, 145.0);
  const Case cases[] = {{"TOTAL_ALKALI_IN_MORTAR 3 STEP_TIME_INCR 0.1", 1.0 - 0.9 * ksi / 2.0},
                        {"STEP_TIME_INCR 0.1 MODE APPLY_NOTHING", 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    ASSERT_EQ(run_job(cube_model("C", 38.0, kFree, c.load, 50.0) + step(1)), 0) << output << msg;
    const auto u = node_table(request("DISPLACEMENTS", 0), "DISPLACEMENTS", 3);
    ASSERT_EQ(u.count(8), 1u) << out;
    for (int d = 0; d < 3; ++d) EXPECT_EQ(u.at(8)[d], 0.0) << d;
    const auto k = request_table(request("ASR_KSI", 0), "ASR_KSI", 2);
    ASSERT_EQ(k.size(), 1u) << out;
    EXPECT_NEAR(k.begin()->second[0], ksi, 1e-3 * ksi);
    EXPECT_NEAR(k.begin()->second[2], c.E_factor, 1e-4);
  }
}

// A plane-stress square has two principal directions in its plane: each takes half of
// the volumetric increment, eps(t) = xi(t) eps_inf / 2, and none goes out of the plane.
TEST_F(ASRLoadConsoleTest, PlaneSquareSharesTheExpansionBetweenItsTwoDirections) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "UNITS FORCE \"MN\" LENGTH \"m\" TIME \"day\" MASS \"kg\" TEMPERATURE \"C\" ;\n"
      "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.2\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0 2 1 0 3 1 1 4 0 1\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
      "NODAL TEMPERATURE BASE_TEMPERATURE 38\nNODAL HUMIDITY BASE_HUMIDITY 1\n"
      "LOAD CASE 1\n"
      "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 4 DOF 1 VALUE 0\n"
      "LOAD ASR GROUP 1 MEASSURED_ASR_STRAIN 1e-4 STEP_TIME_INCR 0.1\n"
      "SET LINEAR\nSET TRANSIENT TIME INCREMENT 100\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const double eps = larive_ksi(100.0, 80.0, 145.0) * (2.5e-4 / 0.154) / 2.0;
  const auto u = node_table(out, "DISPLACEMENTS", 2);
  ASSERT_EQ(u.count(3), 1u) << out;
  EXPECT_NEAR(u.at(3)[0], eps, 1e-3 * eps);
  EXPECT_NEAR(u.at(3)[1], eps, 1e-3 * eps);
  EXPECT_NEAR(u.at(2)[1], 0.0, 1e-6 * eps);
}

// A layered shell of one nine-node element, 1 m square and 0.2 m thick, in the xy or the
// yz plane (`plane` maps its in-plane x, y and normal to the global axes 1-3). Only the
// points of its solid layers react: with two solid layers and one reinforcement layer
// the mean volumetric strain is 2/3 xi eps_inf. Free, each direction takes a third, so
// the edge x = 1 moves by xi eps_inf / 3. Held along x at both edges, E 1e5 MPa and
// nu 0, the first step leaves sigma_x = -E xi_1 eps_inf / 3 (-5.88 MPa), whose weight
// W = 1 - log10(sigma_x / S_L) / log10(S_U / S_L) lowers the share of x at the second
// step: the in-plane y then takes (xi_2 - xi_1) eps_inf / (2 + W).
struct ShellPlane {
  const char* name;
  int axis[3];  // global axis (1-3) of the in-plane x, in-plane y and the normal
};

std::string layered_plate(const ShellPlane& plane, bool held, bool reinforced) {
  const auto coordinates = [&](double x, double y) {
    double g[3] = {0.0, 0.0, 0.0};
    g[plane.axis[0] - 1] = x;
    g[plane.axis[1] - 1] = y;
    return zk_console_test::number(g[0]) + " " + zk_console_test::number(g[1]) + " " + zk_console_test::number(g[2]);
  };
  std::string joints = "JOINT COORDINATES";
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 2; ++i) joints += " " + std::to_string(3 * j + i + 1) + " " + coordinates(0.5 * i, 0.5 * j);
  const auto hold = [&](int node, int local_dof) {
    return " NODE " + std::to_string(node) + " DOF " + std::to_string(plane.axis[local_dof - 1]) + " VALUE 0";
  };
  std::string supports = "SUPPORT SIMPLE" + hold(1, 1) + hold(1, 2) + hold(1, 3) + hold(7, 1) + hold(7, 3) +
                         hold(3, 3) + hold(9, 3) + hold(4, 1);
  if (held) supports += hold(3, 1) + hold(6, 1) + hold(9, 1);
  return "TASK DIMENSION 3\n"
         "UNITS FORCE \"MN\" LENGTH \"m\" TIME \"day\" MASS \"kg\" TEMPERATURE \"C\" ;\n"
         "DLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n" +
         joints +
         "\nELEMENT TYPE ID 1 NAME \"shell\" TYPE \"ZKIsoShellQuad<xxxxxxxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\" SOLID LAYER 1 MATERIAL 1 THICKNESS 1 "
         "SOLID LAYER 2 MATERIAL 1 THICKNESS 1" +
         std::string(reinforced ? " REINFORCEMENT LAYER 1 MATERIAL 1 THICKNESS 0.01 POSITION 0 DIAMETER 0.01" : "") +
         " THICKNESS_EQN \"0.2\" ;\n"
         "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZK3DElastIsotropic\" E " +
         std::string(held ? "100000" : "1000") +
         " MU 0\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "ELEMENT INCIDENCES NNODES 9 1 9 7 1 3 8 4 2 6 5\n"
         "NODAL TEMPERATURE BASE_TEMPERATURE 38\nNODAL HUMIDITY BASE_HUMIDITY 1\n"
         "LOAD CASE 1 NAME \"reaction\"\n" +
         supports +
         "\nLOAD ASR GROUP 1 LOCAL MEASSURED_ASR_STRAIN 1e-4 STEP_TIME_INCR 0.1\n"
         "SET LINEAR\nSET TRANSIENT TIME INCREMENT 50\n" +
         step(1) + step(2);
}

TEST_F(ASRLoadConsoleTest, LayeredShellExpandsInItsSolidLayersAndFollowsItsStresses) {
  const double eps_inf = 2.5e-4 / 0.154;
  const double ksi_1 = larive_ksi(50.0, 80.0, 145.0), ksi_2 = larive_ksi(100.0, 80.0, 145.0);
  const ShellPlane planes[] = {{"xy plane", {1, 2, 3}}, {"yz plane", {2, 3, 1}}};
  for (const ShellPlane& plane : planes) {
    SCOPED_TRACE(plane.name);
    const int x = plane.axis[0] - 1, y = plane.axis[1] - 1;
    ASSERT_EQ(run_job(layered_plate(plane, false, true)), 0) << output << msg;
    const auto k = request_table(request("ASR_KSI", 0), "ASR_KSI", 2);
    ASSERT_EQ(k.size(), 1u) << out;
    EXPECT_NEAR(k.begin()->second[9], 2.0 / 3.0 * ksi_1 * eps_inf, 1e-3 * ksi_1 * eps_inf);

    ASSERT_EQ(run_job(layered_plate(plane, false, false)), 0) << output << msg;
    const auto free_u = node_table(request("DISPLACEMENTS", 0), "DISPLACEMENTS", 3);
    ASSERT_EQ(free_u.count(3), 1u) << out;
    EXPECT_NEAR(free_u.at(3)[x], ksi_1 * eps_inf / 3.0, 1e-3 * ksi_1 * eps_inf / 3.0);
    EXPECT_NEAR(free_u.at(3)[y], 0.0, 1e-9);

    ASSERT_EQ(run_job(layered_plate(plane, true, false)), 0) << output << msg;
    const double sigma = -1e5 * ksi_1 * eps_inf / 3.0;
    const double W = 1.0 - std::log10(sigma / -0.3) / std::log10(-10.0 / -0.3);
    const double step_1 = ksi_1 * eps_inf / 3.0, step_2 = (ksi_2 - ksi_1) * eps_inf / (2.0 + W);
    const auto u_1 = node_table(request("DISPLACEMENTS", 0), "DISPLACEMENTS", 3);
    const auto u_2 = node_table(request("DISPLACEMENTS", 1), "DISPLACEMENTS", 3);
    ASSERT_EQ(u_1.count(7), 1u) << out;
    ASSERT_EQ(u_2.count(7), 1u) << out;
    EXPECT_NEAR(u_1.at(7)[y], step_1, 1e-3 * step_1);
    EXPECT_NEAR(u_2.at(7)[y] - u_1.at(7)[y], step_2, 2e-3 * step_2);
    EXPECT_NEAR(u_2.at(9)[x], 0.0, 1e-12);
  }
}

// One backward-Euler sub-step of dt from xi_n at theta_0 in closed form: the root in
// [0, 1] of dt xi^2 + (tau_c (e + 1) - dt (1 - e)) xi - tau_c (e + 1) xi_n - dt e = 0.
double backward_euler(double ksi_n, double dt, double tau_c, double tau_l) {
  const double e = std::exp(-tau_l / tau_c);
  const double a = dt, b = tau_c * (e + 1.0) - dt * (1.0 - e), c = -tau_c * (e + 1.0) * ksi_n - dt * e;
  return (-b + std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a);
}

// The step is cut into round(B / w) sub-steps (at least one), w the STEP_TIME_INCR or
// tau_c / 100 when that is not larger: with tau_c 400 days 10 days by 3 days run 3
// sub-steps; with the default tau_c 80 the sub-step is 0.8 day, so 1 day runs one and 10
// days thirteen (12.5 rounds up). The extents after 3 and 4, or 12 and 13 sub-steps differ
// by 1.8e-6 and 5e-6; the residual tolerance 1e-5 of each sub-step keeps the extent
// within 2e-7 of the closed form, and seven digits are printed.
TEST_F(ASRLoadConsoleTest, StepsAreCutIntoTheRoundedNumberOfSubSteps) {
  struct Case {
    const char* load;
    double days, tau_c;
    int sub_steps;
  };
  const Case cases[] = {
      {"TAU_C_0 400 STEP_TIME_INCR 3", 10.0, 400.0, 3}, {"", 1.0, 80.0, 1}, {"STEP_TIME_INCR 3", 10.0, 80.0, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub_steps);
    ASSERT_EQ(run_job(cube_model("C", 38.0, kFree, c.load, c.days) + step(1)), 0) << output << msg;
    double ksi = 0.0;
    for (int k = 0; k < c.sub_steps; ++k) ksi = backward_euler(ksi, c.days / c.sub_steps, c.tau_c, 145.0);
    const auto r = request_table(request("ASR_KSI", 0), "ASR_KSI", 2);
    ASSERT_EQ(r.size(), 1u) << out;
    EXPECT_NEAR(r.begin()->second[0], ksi, 4e-7);
  }
}

// A step without length has no reaction rate: error 315 with both times in days.
TEST_F(ASRLoadConsoleTest, StepOfNoTimeIsRefused) {
  EXPECT_NE(run_job(cube_model("C", 38.0, kFree, "", 0.0) + step(1)), 0) << out;
  EXPECT_NE(msg.find("Zero denominator in calculating theta_n1_, start_time_: "), std::string::npos) << msg;
}

// Unreadable numbers and values the model cannot work with are syntax errors (501), the
// global frame is error 513; each with its input line.
TEST_F(ASRLoadConsoleTest, BadParametersAreRefusedWithTheirNumberedErrors) {
  struct Case {
    const char* load;
    const char* error;
  };
  const char* const syntax = "ZKInpFExc: Syntax error reading ZELTO input, line: ";
  const Case cases[] = {
      {"TAU_C_0 slow", syntax},
      {"MAX_NUMBER_OF_ITERS many", syntax},
      {"TAU_C_0 0", syntax},
      {"TAU_L_0 -1", syntax},
      {"STEP_TIME_INCR 0", syntax},
      {"H_MIN 1", syntax},
      {"REQUIRED_ALKALI_PER_REACTIVE_SILICA 0", syntax},
      {"SAND_MASS -1", syntax},
      {"S_L 0.3", syntax},
      {"S_U -0.1", syntax},  // a smaller magnitude than S_L
      {"THETA_0 -300", syntax},
      {"GLOBAL", "ZKInpFExc: The loading must not be defined in global coordinate system., line: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    const std::string text = cube_model("C", 38.0, kFree, c.load, 50.0) + step(1);
    EXPECT_NE(run_job(text), 0) << out;
    EXPECT_NE(msg.find(c.error), std::string::npos) << msg;
  }
}

}  // namespace
