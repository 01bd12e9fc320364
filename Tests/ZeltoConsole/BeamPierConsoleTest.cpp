// A masonry pier of the equivalent frame through the console host: the 3D beam element
// with the real masonry section material, one linear step under axial load and a lateral
// push, and the beam result tables the section check fills. Runs once the 3D beam element
// type is registered; without it the test is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// Pier 3 high (along global Z), section WIDTH 1.0 by HEIGHT 0.3 with the local z axis
// along global X, clamped at its foot; F_K -4 MPa with GAMMA_M 2 (f_d = -2 MPa),
// F_XK 0.1 MPa (f_xd = 0.05 MPa). Top loads: N = -0.3 MN, lateral 0.2 MN along X.
std::string pier(double E, const char* code) {
  return std::string("TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\n") + code +
         "JOINT COORDINATES 1 0 0 0  2 0 0 3\n"
         "ELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeam\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"pier\" TYPE \"BEAM\" WIDTH 1.0 HEIGHT 0.3 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8 "
         "LOCAL Z AXIS DIR_X 1 DIR_Y 0 DIR_Z 0\n"
         "MATERIAL ID 1 NAME \"Brick_V\" TYPE \"ZKBeamMasonryMaterial\"\n   E " +
         std::to_string(E) +
         " \n   MU 0.25 \n   F_K -4 \n   GAMMA_M 2 \n   F_VK0 0.15 \n   F_VLT_CONST 1.5 \n   F_XK 0.1 \n ; \n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
         "LOAD CASE 1 NAME \"push\"\n  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 1 DOF 3 VALUE 0 "
         "NODE 1 DOF 4 VALUE 0 NODE 1 DOF 5 VALUE 0 NODE 1 DOF 6 VALUE 0\n"
         "  LOAD SIMPLE NODE 2 DOF 3 VALUE -0.3 NODE 2 DOF 1 VALUE 0.2\n"
         "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"BEAM_FORCES\" END\n"
         "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"BEAM_NL_PARAMS\" END\n"
         "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"BEAM_CHECK_M_N_DATA\" END\n";
}

// The numbers of the table row of a request that starts with the given keys.
std::vector<double> row(const std::string& out, const std::string& request, const std::vector<int>& keys) {
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return {};
  size_t line = out.find("\nUnits", at);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    bool match = true;
    for (int k : keys) {
      int v = 0;
      match = match && static_cast<bool>(in >> v) && v == k;
    }
    if (match) {
      std::vector<double> values;
      for (double v; in >> v;) values.push_back(v);
      return values;
    }
    if (next == std::string::npos || out.compare(next + 1, 1, "\n") == 0) break;
    line = next;
  }
  return {};
}

// The same pier with its two ends moved and turned as given (global dofs 1, 2, 4, 5, 6
// of each node; node 2 free along Z under N = -0.3), in one linear step.
std::string moved_pier(const double (&base)[6], const double (&top)[6]) {
  std::string text = pier(150000.0, "");
  const size_t from = text.find("  SUPPORT SIMPLE");
  const size_t to = text.find("SET LINEAR");
  std::string supports = "  SUPPORT SIMPLE";
  for (int node : {1, 2})
    for (int dof = 1; dof <= 6; ++dof) {
      if (node == 2 && dof == 3) continue;
      const double v = (node == 1 ? base : top)[dof - 1];
      supports += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + std::to_string(v);
    }
  supports += "\n  LOAD SIMPLE NODE 2 DOF 3 VALUE -0.3\n";
  return text.replace(from, to - from, supports);
}

class BeamPierConsoleTest : public ConsoleJobTest {
 protected:
  bool run_pier(double E, const char* code) {
    status = run(pier(E, code));
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return msg.find("Illegal (unregistered) entity: ZKBeam_3D") == std::string::npos;
  }
  int status = 0;
  std::string out, msg;
};

// Building code 3, E = 150000: the clamp's moment exceeds the section's. At N = -0.3 the
// resistance is diagram point 2 (eps_mu at one face, eps_y = 0.0021 at the other): block
// depth a = 0.8 h 0.0035/0.0056 = h/2 = 0.15, N = a b f_d = -0.3, M = |N| (h - a)/2 =
// 0.0225; less the eccentricity moment e |N| = 0.01 0.3 (e = max(h/30, L/300)) net of
// the tensile part b h^2/6 f_xd = 0.00075: 0.0225 - 0.00225 = 0.02025. The element then
// sets the shear to the end moment over L: 0.00675. Status bit 5 (the first end's My): 16.
TEST_F(BeamPierConsoleTest, MomentLimitedAtTheClampUnderCodeThree) {
  if (!run_pier(150000.0, "SET BUILDING_CODE ROMANIAN_CR6_P100_2013\n")) GTEST_SKIP() << "no 3D beam element";
  ASSERT_EQ(status, 0) << msg;
  const std::vector<double> clamp = row(out, "BEAM_FORCES", {1, 1, 1});
  ASSERT_EQ(clamp.size(), 6u) << out;
  EXPECT_NEAR(clamp[0], -0.3, 1e-9);
  EXPECT_NEAR(std::fabs(clamp[4]), 0.02025, 1e-7);
  EXPECT_NEAR(std::fabs(clamp[2]), 0.00675, 1e-7);
  const std::vector<double> params = row(out, "BEAM_NL_PARAMS", {1, 1, 1});
  ASSERT_EQ(params.size(), 12u) << out;
  EXPECT_EQ(params[5], 16.0);  // DECOR
  // CF_DAMAGE, 1 - the smallest ratio of reduced to elastic increment: the clamp's moment
  // 0.2 x 3 = 0.6 went down to 0.02025 and the shear 0.2 to 0.00675, both by 0.03375.
  EXPECT_NEAR(params[11], 1.0 - 0.02025 / 0.6, 1e-6);
  // The diagram of the group at 0: points 1 and 2 as b h f_d and the block lambda h.
  const std::vector<double> diagram = row(out, "BEAM_CHECK_M_N_DATA", {1, 1});
  ASSERT_GE(diagram.size(), 9u) << out;
  EXPECT_NEAR(diagram[1], -0.6, 1e-9);   // N_rd_1 = b h f_d
  EXPECT_NEAR(diagram[6], 0.0144, 1e-9);  // M_rd_2 = 0.8 0.2 / 2 b h^2 |f_d|
}

// E = 1500: the drift (tip deflection P L^3/(3 E I) = 0.53 over 3) far exceeds 0.008
// while the clamp's moment is limited: flexural drift at the first end (bit 14) with bit
// 5, DECOR 8208, and the element loses its shears and moments.
TEST_F(BeamPierConsoleTest, FlexuralDriftZeroesShearsAndMoments) {
  if (!run_pier(1500.0, "")) GTEST_SKIP() << "no 3D beam element";
  ASSERT_EQ(status, 0) << msg;
  for (int node : {1, 2}) {
    const std::vector<double> f = row(out, "BEAM_FORCES", {1, 1, node});
    ASSERT_EQ(f.size(), 6u) << out;
    EXPECT_NEAR(f[0], -0.3, 1e-9);
    for (int k : {1, 2, 4, 5}) EXPECT_EQ(f[k], 0.0) << node << " " << k;
    const std::vector<double> params = row(out, "BEAM_NL_PARAMS", {1, 1, node});
    ASSERT_EQ(params.size(), 12u) << out;
    EXPECT_EQ(params[5], 8208.0);
    EXPECT_NEAR(params[11], 1.0, 1e-9);  // CF_DAMAGE: no shear or moment left
  }
}

// The chord rotation that the drift limits (shear 0.004, flexural 0.008) measure is the
// chord's turn against the end tangents in each plane, read here from the drift bits of
// the status word (the pier, 3 high, is far beyond its shear and bending resistances in
// every case, so a drift beyond a limit always sets its bits). A cantilever pushed by d
// (tip rotation 3 d / 2H, about +Y for a push along X and about -X for one along Y) turns
// its chord by d / H; a pier in double curvature that also turns as a rigid body by 0.01
// (both ends turned by it, the top moved by 0.01 H more) keeps the chord rotation of its
// deformation alone.
TEST_F(BeamPierConsoleTest, DriftLimitsMeasureTheChordRotationInEachPlane) {
  const double H = 3.0, a = 0.01;
  struct Case {
    const char* what;
    int along;        // 1: global X (the section's height), 2: global Y (its width)
    double theta;     // the chord rotation of the deformation, d / H
    bool cantilever;  // false: double curvature turned rigidly by a
  };
  // The pier's mode (shear or flexure, read from its status word) sets the drift
  // limit; the rotations lie on both sides of the limit of each plane's mode.
  const Case cases[] = {
      {"cantilever along X at 0.0075", 1, 0.0075, true},
      {"cantilever along X at 0.0085", 1, 0.0085, true},
      {"cantilever along Y at 0.0035", 2, 0.0035, true},
      {"cantilever along Y at 0.0045", 2, 0.0045, true},
      {"cantilever along Y at 0.0085", 2, 0.0085, true},
      {"turned pier along X at 0.0035", 1, 0.0035, false},
      {"turned pier along X at 0.0085", 1, 0.0085, false},
      {"turned pier along Y at 0.0035", 2, 0.0035, false},
      {"turned pier along Y at 0.0045", 2, 0.0045, false},
  };
  constexpr unsigned shear_drift = (1u << 12) | (1u << 14), flexural_drift = (1u << 13) | (1u << 15);
  constexpr unsigned shear = (1u << 1) | (1u << 2) | (1u << 7) | (1u << 8);
  constexpr unsigned flexure = (1u << 4) | (1u << 5) | (1u << 10) | (1u << 11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rotation about +Y moves a point at height z by +phi z along X; about +X by -phi z along Y.
    const int turn = c.along == 1 ? 5 : 4;
    const double sign = c.along == 1 ? 1.0 : -1.0;
    double base[6] = {0, 0, 0, 0, 0, 0}, top[6] = {0, 0, 0, 0, 0, 0};
    if (c.cantilever) {
      top[c.along - 1] = c.theta * H;
      top[turn - 1] = sign * 1.5 * c.theta;
    } else {
      base[turn - 1] = top[turn - 1] = sign * a;
      top[c.along - 1] = (a + c.theta) * H;
    }
    status = run(moved_pier(base, top));
    if (job_file("job.msg").find("Illegal (unregistered) entity: ZKBeam_3D") != std::string::npos)
      GTEST_SKIP() << "no 3D beam element";
    out = job_file("job.out");
    ASSERT_EQ(status, 0) << job_file("job.msg") << job_file("job.err");
    const std::vector<double> params = row(out, "BEAM_NL_PARAMS", {1, 1, 1});
    ASSERT_EQ(params.size(), 12u) << out;
    const unsigned word = static_cast<unsigned>(params[5]);
    const bool shear_mode = (word & shear) != 0;
    ASSERT_TRUE(shear_mode || (word & flexure) != 0) << std::hex << word;
    const double limit = shear_mode ? 0.004 : 0.008;
    EXPECT_EQ((word & (shear_mode ? shear_drift : flexural_drift)) != 0, c.theta > limit) << std::hex << word;
  }
}


// Two piers of the masonry above, 3 high, side by side between their own clamps and one
// top node (N = -0.3 each), pushed along X under displacement control of the top. Pier 1
// has drift limits of 0.004, pier 2 of 0.05. Both reach their flexural resistance
// (clamp moment M = V H, none at the free top) and share the push; once the chord
// rotation of pier 1 (the top's displacement over H) passes 0.004 it loses its shear and
// bending within a step, which ends in equilibrium with its share carried by nothing, and
// the push goes on with pier 2 alone at the same resistance: the base shear halves.
TEST_F(BeamPierConsoleTest, APierPastItsDriftLimitDropsItsShareAndThePushGoesOn) {
  std::string text = pier(15000.0, "");
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("JOINT COORDINATES 1 0 0 0  2 0 0 3", "JOINT COORDINATES 1 0 0 0  2 0 0 3  3 0 0 0");
  replace("F_XK 0.1 \n ; \n", "F_XK 0.1 \n   FLEX_DRIFT_COEFF 0.004 \n   SHEAR_DRIFT_COEFF 0.004 \n ; \n");
  const size_t from = text.find("ELEMENT GROUP ID 1");
  text.erase(from);
  const std::string second = text.substr(text.find("MATERIAL ID 1 NAME"));
  text += std::regex_replace(std::regex_replace(second, std::regex("MATERIAL ID 1 NAME \"Brick_V\""),
                                                "MATERIAL ID 2 NAME \"Brick_V2\""),
                             std::regex("0\\.004"), "0.05");
  const char* clamp = "DOF 1 VALUE 0 NODE %1 DOF 2 VALUE 0 NODE %1 DOF 3 VALUE 0 NODE %1 DOF 4 VALUE 0 NODE %1 DOF 5 "
                      "VALUE 0 NODE %1 DOF 6 VALUE 0";
  auto clamp_of = [&](int node) {
    return "NODE " + std::to_string(node) + " " + std::regex_replace(clamp, std::regex("%1"), std::to_string(node));
  };
  text += "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
          "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 2 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 2 3 2\n"
          "LOAD CASE ID 1 NAME \"supports\"\n  SUPPORT SIMPLE " +
          clamp_of(1) + "\n  SUPPORT SIMPLE " + clamp_of(3) +
          "\n  SUPPORT SIMPLE NODE 2 DOF 2 VALUE 0\n ;\n"
          "LOAD CASE ID 2 NAME \"gravity\"\n  LOAD SIMPLE NODE 2 DOF 3 VALUE -0.6\n ;\n"
          "LOAD CASE ID 3 NAME \"push\"\n  LOAD SIMPLE NODE 2 DOF 1 VALUE 0.001\n ;\n"
          "SET STATIC\nSET Residual error 0.003 ;\nSET Absolute Residual Error 0.003 ;\nSET Iteration Limit 60 ;\n"
          "SET NEWTON-RAPHSON_AND_LINE-SEARCH\n ;\n"
          "STEP ID 1 STATIC NAME \"Vertical\" LOAD CASE 1 * 1.0 2 * 1.0 EXECUTE\n ;\n"
          "SET STEP_LOAD_REDUCTION_ALLOWANCE 2\nSET REDUCE_STEP_LOAD_COEFF 0.5\nSET ARC-LENGTH_AND_LINE-SEARCH\n"
          "STEP_LENGTH_ONCE 0.0004\n MIN_REL_REF_STEP_LENGTH 0.1 MAX_REL_REF_STEP_LENGTH 5.0\n LOCATION\n"
          "NODE AT 2 DOF AT 1 COEFF 1.000\n";
  const std::string tables = "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n"
                             "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"BEAM_FORCES\" END\n";
  text += "STEP ID 2 to 20 STATIC NAME \"Push\" LOAD CASE 1 * 1.0 3 * 1.0 EXECUTE\n ;\n" + tables +
          "STEP ID 21 to 60 STATIC NAME \"Push on\" LOAD CASE 1 * 1.0 3 * 1.0 EXECUTE\n ;\n" + tables;
  status = run(text);
  msg = job_file("job.msg");
  if ((msg + job_file("job.err")).find("Illegal (unregistered) entity: ZKBeam_3D") != std::string::npos)
    GTEST_SKIP() << "no 3D beam element";
  out = job_file("job.out");
  ASSERT_EQ(status, 0) << msg;
  EXPECT_EQ(msg.find("failed to converge"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("unconverged"), std::string::npos) << msg;
  const std::string notice = "Lost its shear and bending at the drift limit: element id: 1, group id: 1";
  const size_t lost = msg.find(notice);
  ASSERT_NE(lost, std::string::npos) << msg;
  EXPECT_EQ(msg.find(notice, lost + 1), std::string::npos) << "named once";
  EXPECT_EQ(msg.find("Lost its shear and bending at the drift limit: element id: 2"), std::string::npos);
  EXPECT_GT(lost, msg.find("Job: Step 21(")) << "not before the second block of steps";

  const char* first = "Output data for request: DISPLACEMENTS";
  const size_t split = out.find(first, out.find(first) + 1);
  ASSERT_NE(split, std::string::npos) << out;
  const std::string before = out.substr(0, split), after = out.substr(split);
  const double H = 3.0, limit = 0.004;
  const std::vector<double> top_before = row(before, "DISPLACEMENTS", {2}), top_after = row(after, "DISPLACEMENTS", {2});
  ASSERT_GE(top_before.size(), 1u) << out;
  ASSERT_GE(top_after.size(), 1u) << out;
  EXPECT_LT(top_before[0] / H, limit);
  EXPECT_GT(top_after[0] / H, 1.5 * limit) << "the push went on";

  struct Pier {
    double V, M, N;
  };
  auto pier_at = [&](const std::string& table, int group) {
    const std::vector<double> f = row(table, "BEAM_FORCES", {group, group, 1});
    const std::vector<double> g = row(table, "BEAM_FORCES", {group, group, 2});
    EXPECT_EQ(f.size(), 6u) << table;
    EXPECT_EQ(g.size(), 6u) << table;
    if (f.size() < 6 || g.size() < 6) return Pier{0, 0, 0};
    EXPECT_NEAR(g[4], 0.0, 1e-9) << "no moment at the free top";
    return Pier{f[2], f[4], f[0]};
  };
  auto base_shear = [&](const std::string& table) {
    double sum = 0.0;
    for (int node : {1, 3}) {
      const std::vector<double> r = row(table, "REACTIONS", {node});
      EXPECT_GE(r.size(), 3u) << table;
      if (r.size() >= 3) {
        sum += r[0];
        EXPECT_NEAR(r[2], 0.3, 1e-6) << "each pier keeps its axial load";
      }
    }
    return sum;
  };
  const Pier a0 = pier_at(before, 1), b0 = pier_at(before, 2), a1 = pier_at(after, 1), b1 = pier_at(after, 2);
  // At the resistance, sharing the push: V H = M at the clamp, equal shares.
  EXPECT_GT(b0.V, 0.0);
  EXPECT_NEAR(a0.V, b0.V, 1e-6);
  EXPECT_NEAR(std::fabs(b0.M), b0.V * H, 1e-6 * H);
  EXPECT_NEAR(base_shear(before), -(a0.V + b0.V), 1e-9);
  // Pier 1 carries its axial load and nothing else; pier 2 holds its resistance alone.
  EXPECT_EQ(a1.V, 0.0);
  EXPECT_EQ(a1.M, 0.0);
  EXPECT_NEAR(a1.N, -0.3, 1e-9);
  EXPECT_NEAR(b1.V, b0.V, 1e-3 * b0.V);
  EXPECT_NEAR(base_shear(after), -b1.V, 1e-9);
  EXPECT_NEAR(base_shear(after) / base_shear(before), 0.5, 0.005) << "the curve drops by the pier's share";
}

// The three tables of the section checks as a user reads them in the .out file: the
// description line, the item labels after the location columns and the units line in
// the model's units (MN, m).
TEST_F(BeamPierConsoleTest, SectionCheckTablesCarryTheirDescriptionsLabelsAndUnits) {
  std::string text = pier(150000.0, "SET BUILDING_CODE ROMANIAN_CR6_P100_2013\n");
  text += "OUTPUT LOCATION ELEMENTS DATA LIST \"BEAM_NL_MIDPOINT_PARAMS\" END\n";
  status = run(text);
  out = job_file("job.out");
  msg = job_file("job.msg") + job_file("job.err");
  if (msg.find("Illegal (unregistered) entity: ZKBeam_3D") != std::string::npos) GTEST_SKIP() << "no 3D beam element";
  ASSERT_EQ(status, 0) << msg;
  auto words = [](const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
  };
  struct Table {
    const char* request;
    const char* description;
    std::string labels;  // after the location columns; "Ultim._F_x" stands for "Ultim. F_x"
    std::string units;
  };
  std::string m_n_labels = "Gr.id Alpha", m_n_units = "None None";
  for (int k = 1; k <= 5; ++k) {
    m_n_labels += " N_rd_" + std::to_string(k) + " M_rd_" + std::to_string(k) + " A_c_" + std::to_string(k) +
                  " A_sc_" + std::to_string(k);
    m_n_units += " MN MNm m^2 m^2";
  }
  m_n_labels += " A_s_aver";
  m_n_units += " m^2";
  const Table tables[] = {
      {"BEAM_NL_PARAMS", "Beam nodal nonlinear parameters",
       "COEFF_NX COEFF_MY COEFF_MZ COEFF_PSI NITER DECOR MDCOR UDCOR TNTST NTST AC_A_RATIO CF_DAMAGE",
       "None None None None None None None None None None None None"},
      {"BEAM_NL_MIDPOINT_PARAMS", "Beam midpoint parameters",
       "F_x F_y F_z M_x M_y M_z Ultim._F_x Ultim._F_y Ultim._F_z Ultim._M_x Ultim._M_y Ultim._M_z TNTST NTST "
       "AC_A_RATIO",
       "MN MN MN MNm MNm MNm MN MN MN MNm MNm MNm None None None"},
      {"BEAM_CHECK_M_N_DATA", "Generated beam resistance M-N data", m_n_labels, m_n_units},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.request);
    const size_t at = out.find(std::string("Output data for request: ") + t.request + "\n");
    ASSERT_NE(at, std::string::npos) << out;
    const size_t d = out.find('\n', at) + 1;
    EXPECT_EQ(out.substr(d, out.find('\n', d) - d), std::string("Description: ") + t.description);
    const size_t units_at = out.find("\nUnits", at) + 1;
    const size_t header_end = units_at - 1;
    const size_t header_at = out.rfind('\n', header_end - 1) + 1;
    std::string header = out.substr(header_at, header_end - header_at);
    for (size_t u = header.find("Ultim. "); u != std::string::npos; u = header.find("Ultim. ", u)) header[u + 6] = '_';
    std::vector<std::string> labels = words(header);
    std::vector<std::string> units = words(out.substr(units_at, out.find('\n', units_at) - units_at));
    const std::vector<std::string> want_labels = words(t.labels), want_units = words(t.units);
    ASSERT_GE(labels.size(), want_labels.size());
    ASSERT_GE(units.size(), want_units.size() + 1);
    EXPECT_EQ(std::vector<std::string>(labels.end() - want_labels.size(), labels.end()), want_labels);
    EXPECT_EQ(std::vector<std::string>(units.end() - want_units.size(), units.end()), want_units);
  }
}

}  // namespace
