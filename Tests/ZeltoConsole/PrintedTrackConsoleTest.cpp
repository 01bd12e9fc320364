// A printed wall through the console host with the real libraries: the track list made
// by SELECTION, its print parameters by UPDATE_ELEMENT_CONSTRUCT_TIME, and the generator's
// load step gives every brick the time the nozzle passes over it; the times are printed
// by ELEMENT_CONSTR_TIME.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;

// 4 x 3 bricks 1 long, 0.2 wide and 0.1 high, the bottom held; the track runs along the
// edge y = 0, z = 0 from node 1 (x = 0) to node 5 (x = 4).
std::string wall(const std::string& track_command, const std::string& definitions = "") {
  std::ostringstream text;
  text << "TASK DIMENSION 3\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n"
       << "MATERIAL ID 1 NAME \"c\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n" << definitions
       << "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
       << "GEOMETRY ID 1 NAME \"g\" TYPE \"3D\"\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
       << "JOINT COORDINATES";
  int node = 1;
  for (int k = 0; k <= 3; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 4; ++i) text << " " << node++ << " " << i << " " << j * 0.2 << " " << k * 0.1;
  text << "\nELEMENT INCIDENCES NNODES 8";
  auto at = [](int i, int j, int k) { return 1 + i + 5 * j + 10 * k; };
  int element = 1;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i)
      text << " " << element++ << " " << at(i + 1, 1, k + 1) << " " << at(i, 1, k + 1) << " " << at(i, 0, k + 1)
           << " " << at(i + 1, 0, k + 1) << " " << at(i + 1, 1, k) << " " << at(i, 1, k) << " " << at(i, 0, k)
           << " " << at(i + 1, 0, k);
  text << "\nSELECTION \"wall\" LIST 1 5\n" << track_command << "\nLOAD CASE 1 NAME \"held\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 10; ++n)
    for (int dof = 1; dof <= 3; ++dof) text << " NODE " << n << " DOF " << dof << " VALUE 0";
  text << "\n  LOAD SIMPLE NODE 40 DOF 3 VALUE -1\n"
       << "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
       << "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_CONSTR_TIME\" END\n";
  return text.str();
}

// Element -> construction time of the printed table.
std::map<int, double> times(const std::string& out) {
  std::map<int, double> rows;
  size_t line = out.find("Output data for request: ELEMENT_CONSTR_TIME");
  if (line == std::string::npos) return rows;
  line = out.find("\nUnits", line);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int group = 0, element = 0;
    double t = 0.0;
    if (!(in >> group >> element >> t)) break;
    rows[element] = t;
    line = next;
  }
  return rows;
}

class PrintedTrackConsoleTest : public ConsoleRunTest {};

// One layer: 4 m printed and 4 m back at 2 m/s, then a pause of 5 s. The brick i of
// layer k is reached at its centre: 10 + 9 k + (i + 0.5) / 2 s.
TEST_F(PrintedTrackConsoleTest, BricksGetTheTimeTheNozzlePassesOverThem) {
  for (const int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    ASSERT_EQ(run_job("NUM_THREADS " + std::to_string(threads) + "\n" +
                      wall("UPDATE_ELEMENT_CONSTRUCT_TIME TRACK \"wall\" VELOCITY 2 THICKNESS 0.1 WIDTH 0.2 "
                           "START_TIME 10 TIME_BETWEEN_LAYERS 5 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0.3")),
              0)
        << msg;
    const std::map<int, double> t = times(out);
    ASSERT_EQ(t.size(), 12u) << out;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(t.at(1 + i + 4 * k), 10.0 + 9.0 * k + (i + 0.5) / 2.0, 1e-6) << "brick " << i << " layer " << k;
  }
}

TEST_F(PrintedTrackConsoleTest, AParameterBeforeTheTrackIsASyntaxError) {
  EXPECT_NE(run_job(wall("UPDATE_ELEMENT_CONSTRUCT_TIME VELOCITY 2 TRACK \"wall\"")), 0);
  EXPECT_NE(msg.find("Syntax error reading ZELTO input"), std::string::npos) << msg;
}


// ---- a wall from its G-code program ----

// Three layers of one straight line each, 1000 mm long, 20 mm apart, printed from x = 0.
const char* const kThreeLayers =
    "%001 (Start CncProgram)\nG90 (absolute) G21 (mm)\n"
    "M41\nG00 X0 Y0 Z20\nM40\nG01 X500 Y0 Z20\nG01 X1000 Y0 Z20\n"
    "M41\nG00 X0 Y0 Z40\nM40\nG01 X500 Y0 Z40\nG01 X1000 Y0 Z40\n"
    "M41\nG00 X0 Y0 Z60\nM40\nG01 X500 Y0 Z60\nG01 X1000 Y0 Z60\nM30\n";

// The nodes of layer k (0-based) from the track's corners: 20 per layer, 4 per point of
// the filament, x from 1 to 0 in steps of 0.25, the top pair first.
int layer_node(int layer, int point, int corner) { return 20 * layer + 4 * point + corner + 1; }

// Each layer is held at its own bottom face and pressed on its top by 16 Pa (consistent
// loads of 0.05 N at the ends and 0.1 N inside); with nu = 0 the bricks carry the
// uniform stress exactly: w = -16 / 1000 * 0.02 m. The supports and the loads of the
// layers are load cases of their own: a step adds its loads, the supports hold.
std::string layer_case(int id, const std::vector<int>& layers, bool supports) {
  std::ostringstream text;
  text << "LOAD CASE " << id << " NAME \"case" << id << "\"\n  " << (supports ? "SUPPORT" : "LOAD") << " SIMPLE";
  for (int layer : layers)
    for (int p = 0; p < 5; ++p)
      for (int c = 0; c < 2; ++c) {
        if (supports)
          for (int dof = 1; dof <= 3; ++dof)
            text << " NODE " << layer_node(layer, p, c + 2) << " DOF " << dof << " VALUE 0";
        else
          text << " NODE " << layer_node(layer, p, c) << " DOF 3 VALUE " << (p == 0 || p == 4 ? -0.05 : -0.1);
      }
  return text.str() + "\n";
}

// Node -> z displacement of the first DISPLACEMENTS table after the step's header.
std::map<int, double> settlements(const std::string& out, int step) {
  std::map<int, double> rows;
  size_t line = out.find("Output data for request: DISPLACEMENTS\nDescription: Nodal coordinates change\n  Step: " +
                         std::to_string(step) + " ");
  if (line == std::string::npos) return rows;
  line = out.find("\nUnits", line);
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int node = 0;
    double x = 0.0, y = 0.0, z = 0.0;
    if (!(in >> node >> x >> y >> z)) break;
    rows[node] = z;
    line = next;
  }
  return rows;
}

// The program's positions become the filament's bricks; their construction times follow
// the nozzle at 0.1 m/s (one layer 10 s, the travel back and up sqrt(1 + 0.02^2) m); at
// 30 s the third layer does not exist yet and takes no load, at 60 s it does.
TEST_F(PrintedTrackConsoleTest, AWallPrintedFromItsGCodeIsBuiltLayerByLayer) {
  std::ofstream((folder / "wall.gcode").string()) << kThreeLayers;
  std::ostringstream text;
  text << "TASK DIMENSION 3\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n"
       << "MATERIAL ID 1 NAME \"c\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0\n"
       << "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
       << "GEOMETRY ID 1 NAME \"g\" TYPE \"3D\"\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
       << "UPDATE_ELEMENT_CONSTRUCT_TIME TRACK_MNODES_ALL \"wall\" IMPORT_TRACK_GCODE \"" << (folder / "wall").string() << "\" THICKNESS 0.02 "
          "WIDTH 0.05 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0 VELOCITY 0.1\n"
       << "  CONSTRUCT_MODEL DIVISION 4 DIR 2 DIVISION 1 DIR 3 DIVISION 1 GROUP 1 EXECUTE\n"
       << "UPDATE_ELEMENT_CONSTRUCT_TIME TRACK_MNODES_ALL \"wall\" EXECUTE\n"
       << "SELECTION \"E\" LIST 1 2 3 4 5 6 7 8 9 10 11 12 CONSTRUCT_TIME_DEPENDENT_ACTIVE GROUP 1\n"
       << "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_CONSTR_TIME\" END\n"
       << layer_case(1, {0, 1}, true) << layer_case(2, {0, 1}, false) << layer_case(3, {2}, true)
       << layer_case(4, {2}, false)
       << "SET TRANSIENT INCREMENT 30\nSET LINEAR\n"
       << "STEP ID 1 STATIC LOAD CASE 1 * 1.0 2 * 1.0 EXECUTE\n"
       << "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
       << "STEP ID 2 STATIC LOAD CASE 1 * 1.0 3 * 1.0 4 * 1.0 EXECUTE\n"
       << "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(text.str()), 0) << msg;

  const std::map<int, double> t = times(out);
  ASSERT_EQ(t.size(), 12u) << out;
  const double travel = std::sqrt(1.0 + 0.02 * 0.02) / 0.1;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i)  // brick i of a layer spans x = 1 - 0.25 (i + 1) .. 1 - 0.25 i
      EXPECT_NEAR(t.at(1 + i + 4 * k), k * (10.0 + travel) + (1.0 - 0.25 * i - 0.125) / 0.1, 1e-3)
          << "brick " << i << " of layer " << k;

  const double w = -16.0 / 1000.0 * 0.02;
  const std::map<int, double> at30 = settlements(out, 1), at60 = settlements(out, 2);
  for (int p = 0; p < 5; ++p)
    for (int c = 0; c < 2; ++c) {
      for (int layer : {0, 1}) {
        EXPECT_NEAR(at30.at(layer_node(layer, p, c)), w, 1e-9) << "layer " << layer << " at 30 s";
        EXPECT_NEAR(at60.at(layer_node(layer, p, c)), w, 1e-9) << "layer " << layer << " at 60 s";
      }
      EXPECT_NEAR(at60.at(layer_node(2, p, c)), w, 1e-9) << "the third layer at 60 s";
    }

  // Loaded at 30 s, the third layer's nodes belong to no element yet.
  std::string early = text.str();
  early.replace(early.find("LOAD CASE 1 * 1.0 2 * 1.0"), 25, "LOAD CASE 1 * 1.0 2 * 1.0 3 * 1.0 4 * 1.0");
  EXPECT_NE(run_job(early), 0);
  EXPECT_NE(msg.find("Invalid slave_nodes_id-slave_nodes_dof_id: " + std::to_string(layer_node(2, 0, 0))),
            std::string::npos)
      << msg;
}

// The same program as a macro element of the generator builds the same bricks.
TEST_F(PrintedTrackConsoleTest, TheWallAsAMacroElement) {
  std::ofstream((folder / "wall.gcode").string()) << kThreeLayers;
  std::ostringstream text;
  text << "TASK DIMENSION 3\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n"
       << "MATERIAL ID 1 NAME \"c\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0\n"
       << "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
       << "GEOMETRY ID 1 NAME \"g\" TYPE \"3D\"\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
       << "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement3\" TRACK_MNODES_ALL \"wall\" HEXA IMPORT_TRACK_GCODE \""
       << (folder / "wall").string() << "\" THICKNESS 0.02 WIDTH 0.05 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0 EXECUTE\n"
       << "  DIVISION 4 DIR 2 DIVISION 1 DIR 3 DIVISION 1 GROUP 1 EXECUTE\n"
       << "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
  ASSERT_EQ(run_job(text.str()), 0) << msg;
  const size_t table = out.find("Output data for request: ELEMENT_INCIDENCES");
  ASSERT_NE(table, std::string::npos) << out;
  EXPECT_NE(out.find("\n    1    12 ", table), std::string::npos) << "twelve bricks\n" << out;
  EXPECT_EQ(out.find("\n    1    13 ", table), std::string::npos) << out;
}
// Two segments of macro nodes listed against the way they are printed (2-1 and 4-3 along
// the x axis): ordering prints both the other way round and writes each one's end
// negated. The track model reads the points by their ids as the G-code does: one brick
// per segment, spanning x from 0 to 1 and from 2 to 3, 0.2 wide and 0.1 high.
TEST_F(PrintedTrackConsoleTest, OrderedReversedSegmentsBecomeBricks) {
  const std::string text =
      "TASK DIMENSION 3\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n"
      "MATERIAL ID 1 NAME \"c\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"g\" TYPE \"3D\"\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "MACRO_JOINT COORDINATES 1 0 0 0 2 1 0 0 3 2 0 0 4 3 0 0\n"
      "SELECTION \"t\" LIST 2 1 0 4 3\n"
      "UPDATE_ELEMENT_CONSTRUCT_TIME TRACK_MNODES \"t\" THICKNESS 0.1 WIDTH 0.2 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0 "
      "VELOCITY 1 IS_EDGE ALLOW_REVERSE_PRINTING USE_2_OPT OPTIMIZE_TRACK\n"
      "  CONSTRUCT_MODEL DIVISION 1 DIR 2 DIVISION 1 DIR 3 DIVISION 1 GROUP 1 EXECUTE\n"
      "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"
      "OUTPUT LOCATION NODES DATA LIST \"CURRENT_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run_job(text), 0) << msg;
  EXPECT_NE(out.find("The shortest path found has length: 3 m"), std::string::npos) << out;
  const auto bricks = zk_console_test::request_table(out, "ELEMENT_INCIDENCES", 2);
  ASSERT_EQ(bricks.size(), 2u) << out;
  const auto coords = zk_console_test::node_table(out, "CURRENT_NODAL_COORDINATES", 3);
  std::vector<std::vector<double>> low, high;  // per brick: the smallest and largest x, y, z
  for (const auto& [key, row] : bricks) {
    ASSERT_EQ(row.size(), 12u) << key[1];
    std::vector<double> a(3, 1e30), b(3, -1e30);
    for (size_t k = 4; k < row.size(); ++k) {
      const int node = static_cast<int>(std::lround(row[k]));
      ASSERT_EQ(coords.count(node), 1u) << node;
      for (size_t c = 0; c < 3; ++c) {
        a[c] = std::min(a[c], coords.at(node)[c]);
        b[c] = std::max(b[c], coords.at(node)[c]);
      }
    }
    low.push_back(a);
    high.push_back(b);
  }
  std::sort(low.begin(), low.end());
  std::sort(high.begin(), high.end());
  const double x_low[] = {0.0, 2.0}, x_high[] = {1.0, 3.0};
  for (size_t e = 0; e < 2; ++e) {
    EXPECT_NEAR(low[e][0], x_low[e], 1e-9);
    EXPECT_NEAR(high[e][0], x_high[e], 1e-9);
    EXPECT_NEAR(high[e][1] - low[e][1], 0.2, 1e-9);
    EXPECT_NEAR(high[e][2] - low[e][2], 0.1, 1e-9);
  }
}
}  // namespace

namespace {

// ---- the printability estimate of the wall ----

// The number printed after the label in the last report (NaN when missing).
double reported(const std::string& out, const std::string& label) {
  const size_t at = out.rfind("\n" + label + ": ");
  if (at == std::string::npos) return std::nan("");
  std::istringstream in(out.substr(at + label.size() + 3));
  double v = std::nan("");
  in >> v;
  return v;
}

// Stiffness E = 30000 (1 + 0.01 t) and strength FC = 3000 (1 + 0.002 t) of a printing
// material of density 2000 and Poisson's ratio 0.25.
const char* const kCuringMaterial =
    "MATERIAL ID 2 NAME \"fresh\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25 RHO 2000\n"
    "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 100 YVALUES 1 2\n"
    "FUNCTION ID 2 TYPE \"ZKMultiLinearFunction\" XVALUES 0 100 YVALUES 1 1.2\n"
    "MATERIAL ID 3 NAME \"curing\" TYPE \"ZKMaterialWithVariableProperties\" BASE 2 "
    "PARAM \"E\" VALUE 30000 F_T 1 PARAM \"f_c\" VALUE 3000 F_T 2\n";

const char* const kPrint =
    "UPDATE_ELEMENT_CONSTRUCT_TIME TRACK \"wall\" VELOCITY 2 THICKNESS 0.1 WIDTH 0.2 START_TIME 10 "
    "TIME_BETWEEN_LAYERS 5 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0.3 EXECUTE ";

// The wall of the construction-time test, printed in 9 s per layer of 0.1 m with a
// filament 0.2 m wide at 2 m/s, from a linearly curing material: the fetch recovers
// the material's law exactly, and the lengths follow by hand with g = 9.80665 and free
// edges: l_cr = (w / D0)^-0.3333 (0.996 ksi_E^0.793 + 1.98635), l_p = sigma_p0 / (rho g)
// / (1 - ksi_sigma_p).
TEST_F(PrintedTrackConsoleTest, EstimateOfAWallFromItsCuringMaterial) {
  ASSERT_EQ(run_job(wall(std::string(kPrint) + "ESTIMATE LINEAR CURING RATE FETCH_PARAMS_FROM_MATERIAL 3 CALCULATE",
                         kCuringMaterial)),
            0)
      << msg;
  EXPECT_NE(out.find("\n\nAssessment of digital printing process - Fetching data from material: 3\n"
                     "Relative error in approximation of E: "),
            std::string::npos)
      << out;
  // The material follows the fitted law: no error but rounding.
  EXPECT_LT(reported(out, "Relative error in approximation of E"), 1e-12);
  const size_t fc = out.rfind(" and Fc: ");
  ASSERT_NE(fc, std::string::npos);
  EXPECT_LT(std::stod(out.substr(fc + 9)), 1e-12);
  const double g = 9.80665, h = 0.2, v_n = 2.0, T_l = 9.0, Q = 0.2 * 0.1 * 2.0, E0 = 30000.0, nu = 0.25,
               rho = 2000.0, xi_E = 0.01, sigma_p0 = 3000.0, xi_s = 0.002;
  const double l_dot = Q / (h * v_n * T_l), D0 = h * h * h * E0 / (12.0 * (1.0 - nu * nu)), w = rho * g * h;
  const double ksi_E = std::pow(D0 / w, 0.3333) * xi_E / l_dot;
  const double ksi_s = sigma_p0 / (rho * g) / l_dot * xi_s;
  const double l_cr = std::pow(w / D0, -0.3333) * (0.996 * std::pow(ksi_E, 0.793) + 1.98635);
  const double l_p = sigma_p0 / (rho * g) / (1.0 - ksi_s);
  const struct {
    const char* label;
    double hand;
  } rows[] = {
      {"Gravity acceleration g", g},
      {"Wall thickness h", h},
      {"Horizontal speed of the printing nozzle v_n", v_n},
      {"Period required for printing an individual layer T_l", T_l},
      {"Material volume discharged from the printing nozzle per unit time Q", Q},
      {"Initial elastic stiffness printing material E0", E0},
      {"Curing rate elastic stiffness xi_E", xi_E},
      {"Poisson's ratio of the printing material nu", nu},
      {"Density of the printing material rho", rho},
      {"Material yield strength under the initial yield strength of the fresh printing material sigma_p0", sigma_p0},
      {"Linear curing rate of the yield strength xi_sigma_p", xi_s},
      {"Wall growth velocity l_dot", l_dot},
      {"Critical buckling length l_cr", l_cr},
      {"Critical length due to material strength l_p", l_p},
  };
  // Six printed digits.
  for (const auto& r : rows) EXPECT_NEAR(reported(out, r.label), r.hand, 5e-6 * r.hand) << r.label << "\n" << out;
}

// Exponential curing: the strength 3000 (3 - 2 exp(-0.5 (t - t0))) from the first brick's
// time t0 = 10.25 (tabulated every 0.05 s); the fetch finds gamma = p(t_end) / p(t0) and
// the rate of the law, and the collapse height solves rho g l = sigma_p0 (gamma - (gamma
// - 1) exp(-xi l / l_dot)).
TEST_F(PrintedTrackConsoleTest, EstimateWithExponentiallyCuringStrength) {
  const double t0 = 10.25, t1 = 29.75;
  constexpr double rate = 0.5;
  constexpr int steps = 390;
  auto law = [&](double t) { return 3.0 - 2.0 * std::exp(-rate * (t - t0)); };
  std::ostringstream f;
  f << "MATERIAL ID 2 NAME \"fresh\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25 RHO 2000\n"
    << "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES";
  for (int i = 0; i <= steps; ++i) f << " " << std::setprecision(17) << t0 + (t1 - t0) * i / steps;
  f << " YVALUES";
  for (int i = 0; i <= steps; ++i) f << " " << std::setprecision(17) << law(t0 + (t1 - t0) * i / steps);
  f << "\nMATERIAL ID 3 NAME \"curing\" TYPE \"ZKMaterialWithVariableProperties\" BASE 2 PARAM \"FC\" VALUE 3000 "
       "F_T 1\n";
  ASSERT_EQ(run_job(wall(std::string(kPrint) + "ESTIMATE EXPONENTIAL FETCH_PARAMS_FROM_MATERIAL 3 CALCULATE",
                         f.str())),
            0)
      << msg;
  EXPECT_NE(out.find("\n\nAssessment of digital printing process  - Fetching data from material: 3\n"
                     "Relative error in approximation of E: 0 and Fc: "),
            std::string::npos)
      << out;
  const double rho = 2000.0, g = 9.80665, l_dot = 0.1 / 9.0;
  const double sigma_p0 = 3000.0, gamma = law(t1);
  // The law's own height by Newton's method.
  double l = sigma_p0 / (rho * g);
  for (int i = 0; i < 50; ++i) {
    const double r = rho * g * l - sigma_p0 * (gamma - (gamma - 1.0) * std::exp(-rate * l / l_dot));
    const double dr = rho * g - sigma_p0 * (gamma - 1.0) * rate / l_dot * std::exp(-rate * l / l_dot);
    l -= r / dr;
  }
  EXPECT_NEAR(reported(out, "Material yield strength under the initial yield strength of the fresh printing "
                            "material sigma_p0"),
              sigma_p0, 1e-5 * sigma_p0);
  EXPECT_NEAR(reported(out, "Linear curing rate of the yield strength xi_sigma_p"), rate, 2e-3 * rate);
  EXPECT_NEAR(reported(out, "Critical length due to material strength l_p"), l, 1e-3 * l) << out;
}

// A material without "E" or "FC": the fetch takes only the print parameters, the
// gravity, nu and rho; the stiffness and strength keep their defaults.
TEST_F(PrintedTrackConsoleTest, EstimateFetchWithoutStiffnessOrStrength) {
  const std::string definitions = std::string(kCuringMaterial) +
                                  "MATERIAL ID 4 TYPE \"ZKMaterialWithVariableProperties\" BASE 2 PARAM \"ALPHA\" "
                                  "VALUE 1e-5\n";
  ASSERT_EQ(run_job(wall(std::string(kPrint) + "ESTIMATE FETCH_PARAMS_FROM_MATERIAL 4 CALCULATE", definitions)), 0)
      << msg;
  EXPECT_NE(out.find("Fetching data from material: 4\nRelative error in approximation of E: 0 and Fc: 0"),
            std::string::npos)
      << out;
  EXPECT_EQ(reported(out, "Initial elastic stiffness printing material E0"), 48564.0);
  EXPECT_EQ(reported(out, "Material yield strength under the initial yield strength of the fresh printing material "
                          "sigma_p0"),
            2835.0);
  EXPECT_EQ(reported(out, "Density of the printing material rho"), 2000.0);
  EXPECT_EQ(reported(out, "Poisson's ratio of the printing material nu"), 0.25);
  EXPECT_EQ(reported(out, "Wall thickness h"), 0.2);
  EXPECT_EQ(reported(out, "Period required for printing an individual layer T_l"), 9.0);
}

TEST_F(PrintedTrackConsoleTest, EstimateInputErrorsAreNumberedMessages) {
  const struct {
    const char* block;
    const char* message;
  } cases[] = {
      {"ESTIMATE FETCH_PARAMS_FROM_MATERIAL 9", "Syntax error reading ZELTO input"},
      {"ESTIMATE FETCH_PARAMS_FROM_MATERIAL 2", "Syntax error reading ZELTO input"},  // not variable
      {"ESTIMATE SIGMA_P0 0 CALCULATE", "Assertion error in expression: !is_zero(sigma_p0)"},
      {"ESTIMATE EXPONENTIAL FETCH_PARAMS_FROM_MATERIAL 4", "Assertion error in expression: gamma_E<15."},
      {"ESTIMATE V_N fast", "Syntax error reading ZELTO input"},
  };
  // Material 4: a stiffness that grows twentyfold over the printing.
  const std::string definitions =
      "FUNCTION ID 3 TYPE \"ZKMultiLinearFunction\" XVALUES 10.25 29.75 YVALUES 1 20\n" +
      std::string(kCuringMaterial) +
      "MATERIAL ID 4 TYPE \"ZKMaterialWithVariableProperties\" BASE 2 PARAM \"E\" F_T 3\n";
  for (const auto& c : cases) {
    EXPECT_NE(run_job(wall(std::string(kPrint) + c.block, definitions)), 0) << c.block;
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.block << "\n" << msg;
  }
}

}  // namespace
