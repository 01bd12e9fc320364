// One masonry pier of the equivalent frame pushed far past the displacement at which its
// end moments would reach the rocking moment: the 3D beam element with the real masonry
// section material (the bundled project's masonry), fixed-fixed and as a cantilever,
// through the console host. At every step the element's shear and end moments, read from
// the engine's BEAM_FORCES table, keep V H = M_top + M_bottom, and the peak shear lies
// at the resistance of EN 1998-3 (Annex C) computed by hand below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::monitor_rows;
using zk_console_test::number;

// The bundled project's masonry (Tests/Inputs/two_storey_house_pushover.inp): f_m = 6428.57
// kPa, f_v0 = 428.571 kPa, f_vlt = 1428.57 kPa, gamma_M 1, no flexural tensile strength,
// t = 0.3 m; the friction coefficient mu of the case.
constexpr double kFm = 6428.57, kFv0 = 428.571, kFvlt = 1428.57, kT = 0.3, kE = 4.5e6;

struct Pier {
  const char* name;
  bool fixed_top;  // top held against rotation (H0 = H / 2), else a cantilever (H0 = H)
  double D, H, N, mu;
};

// The pier along global Z with its length D in the plane of the push (local z along X),
// the axial load at the top, then a lateral push under arc-length control. The drift
// limits are set out of reach so that every step finds the section at its resistance.
std::string pier_input(const Pier& p) {
  std::string top = "NODE 2 DOF 2 VALUE 0 NODE 2 DOF 4 VALUE 0 NODE 2 DOF 6 VALUE 0";
  if (p.fixed_top) top += " NODE 2 DOF 5 VALUE 0";
  return "TASK name \"Pier\" DIMENSION 3 ;\n"
         "UNITS force \"kN\" temperature \"C\" length \"m\" time \"sec\" mass \"ton\" ;\n"
         "JOINT COORDINATES\n1 NCOORDS 6 0 0 0 0. 0. 0.\n2 NCOORDS 6 0 0 " +
         number(p.H) +
         " 0. 0. 0.\n ;\n"
         "MATERIAL ID 1 NAME \"Masonry_V\" TYPE \"ZKBeamMasonryMaterial\"\n"
         "   E " + number(kE) + " MU 0.25 RHO 1800 F_K " + number(-kFm) + " GAMMA_M 1 F_VK0 " + number(kFv0) +
         " COEFF_F_VK " + number(p.mu) + " R_RATIO 1 F_XK 0\n   F_VLT_CONST " + number(kFvlt) +
         " F_VLT_COEFF 0 FLEX_DRIFT_COEFF 0.05 SHEAR_DRIFT_COEFF 0.05 EPS_MU -0.002 EPS_M -0.001 ETA 0.8\n ;\n"
         "GEOMETRY ID 1 NAME \"Pier\" TYPE \"BEAM\"\n   WIDTH " + number(kT) + " HEIGHT " + number(p.D) +
         " COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8 LOCAL Z AXIS DIR_X 1 DIR_Y 0 DIR_Z 0\n"
         "   REDUCE_MT_STIFF REDUCE_MT_COEFF 0.5 UPDATE_BEAM_DIR RO_N 1.000000\n"
         "ELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeam\" LINEAR ;\n"
         "ELEMENT GROUP ID 1 NAME \"Pier\" TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES\n 1 2 1\n ;\n"
         "LOAD CASE ID 1 NAME \"SUPPORTS\"\n"
         "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 1 DOF 3 VALUE 0 NODE 1 DOF 4 VALUE 0 "
         "NODE 1 DOF 5 VALUE 0 NODE 1 DOF 6 VALUE 0\nSUPPORT SIMPLE " +
         top +
         "\n ;\n"
         "LOAD CASE ID 3 NAME \"VERTICAL LOADS\"\nLOAD SIMPLE NODE 2 DOF 3 VALUE " + number(-p.N) + "\n ;\n"
         "LOAD CASE ID 4 NAME \"HORIZONTAL LOADS\"\nLOAD SIMPLE NODE 2 DOF 1 VALUE 1\n ;\n"
         "SET BUILDING_CODE EURO_CODE ;\n"
         "SET Static ;\nSET Energy Error 0.0001 ;\nSET Displacement error 0.01 ;\nSET Residual error 0.01 ;\n"
         "SET Absolute Residual Error 0.01 ;\nSET Iteration Limit 60 ;\n"
         "SET Arc-Length Crisfield Load_displacement_ratio 0.\n REFERENCE_NUMBER_OF_ITERATIONS 40\n"
         "ARC_LENGTH_VARIABLE_CONSERVATIVE_1/2 ;\n"
         "OUTPUT MONITOR_2 NAME \"LD_DIAGRAM_VALUE_X\" EACH STEP\n"
         "   LOCATION NODES Node AT 2 DATA LIST \"DISPLACEMENTS\" END ITEM AT 1 TRACK ;\n"
         "OUTPUT MONITOR_2 NAME \"BEAM_FORCES\" EACH STEP\n"
         "   LOCATION ELEMENT_NODES DATA LIST \"BEAM_FORCES\" END RECORD ;\n"
         "STEP ID 1 to 1 STATIC NAME \"Vertical load\" LOAD CASE 1 * 1.0 3 * 1.0 EXECUTE\n ;\n"
         "SET ARC-LENGTH_AND_LINE-SEARCH\nSTEP_LENGTH_ONCE 0.0001\n"
         " MIN_REL_REF_STEP_LENGTH 0.1 MAX_REL_REF_STEP_LENGTH 5.0\n LOCATION\nNODE AT 2 DOF AT 1 COEFF 1.000\n"
         "STEP ID 2 to 25 STATIC NAME \"Horizontal load\" LOAD CASE 1 * 1.0 4 * 1.0 EXECUTE\n ;\n"
         "OUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_LD_DIAGRAM_VALUE_X\" END ;\n"
         "OUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_BEAM_FORCES\" END ;\n";
}

// EN 1998-3 C.4.2.1 and C.4.2.2 by hand, H0 the shear span:
//   flexure  V_f = D N / (2 H0) (1 - 1.15 nu),  nu = N / (D t f_m);
//   shear    V_s = f_v D' t, f_v = min(f_v0 + mu N / (D' t), f_vlt), with D' the compressed
//            length of the linear stress distribution at the section's moment M = V H0,
//            D' = 3 (D / 2 - M / N), as the material takes it. V = f_v D' t is linear in V
//            on both branches of f_v:
//              V = (1.5 f_v0 t D + mu N) / (1 + 3 f_v0 t H0 / N)   (f_v0 + mu sigma),
//              V = 1.5 f_vlt t D / (1 + 3 f_vlt t H0 / N)            (f_vlt),
//            and the resistance is the smaller of the two roots.
struct Hand {
  double flexure, shear, compressed_length;
};
Hand hand(const Pier& p) {
  const double H0 = p.fixed_top ? p.H / 2.0 : p.H;
  const double nu = p.N / (p.D * kT * kFm);
  Hand h;
  h.flexure = p.D * p.N / (2.0 * H0) * (1.0 - 1.15 * nu);
  const double friction = (1.5 * kFv0 * kT * p.D + p.mu * p.N) / (1.0 + 3.0 * kFv0 * kT * H0 / p.N);
  const double limit = 1.5 * kFvlt * kT * p.D / (1.0 + 3.0 * kFvlt * kT * H0 / p.N);
  h.shear = std::min(friction, limit);
  h.compressed_length = 3.0 * (p.D / 2.0 - std::min(h.shear, h.flexure) * H0 / p.N);
  return h;
}

// Elastic lateral stiffness of the pier (bending and shear, kappa 0.8, G = E / 2.5).
double stiffness(const Pier& p) {
  const double I = kT * p.D * p.D * p.D / 12.0, A = kT * p.D, G = kE / 2.5;
  const double bending = p.fixed_top ? p.H * p.H * p.H / (12.0 * kE * I) : p.H * p.H * p.H / (3.0 * kE * I);
  return 1.0 / (bending + p.H / (0.8 * G * A));
}

class PierEquilibriumConsoleTest : public ConsoleJobTest {};

// Hand values of the cases (kN):
//   case (D x H, N, mu)                 V_f     V_s (friction, f_vlt)   resistance
//   fixed-fixed 2 x 3, N 105, mu 0       67.81   59.25, 66.39            59.25 (shear)
//   cantilever  2 x 3, N 105, mu 0       33.90   32.09, 34.07            32.09 (shear)
//   cantilever  1.5 x 3, N 200, mu 0.4   46.02   54.42, 47.54            46.02 (flexure)
//   fixed-fixed 1.2 x 2.5, N 150, mu 0.4 66.63   69.15, 65.85            65.85 (shear, f_vlt)
// The first is the pier: its end moments reached the rocking moment (100 kNm)
// while it carried 18.2 kN, where the moments need 66.7 kN.
TEST_F(PierEquilibriumConsoleTest, ShearAndEndMomentsStayInBalancePastTheRockingMoment) {
  const Pier piers[] = {
      {"fixed-fixed, D 2, H 3, N 105, mu 0", true, 2.0, 3.0, 105.0, 0.0},
      {"cantilever, D 2, H 3, N 105, mu 0", false, 2.0, 3.0, 105.0, 0.0},
      {"cantilever, D 1.5, H 3, N 200, mu 0.4", false, 1.5, 3.0, 200.0, 0.4},
      {"fixed-fixed, D 1.2, H 2.5, N 150, mu 0.4", true, 1.2, 2.5, 150.0, 0.4},
  };
  for (const Pier& p : piers) {
    SCOPED_TRACE(p.name);
    const int status = run(pier_input(p));
    const std::string out = job_file("job.out");
    ASSERT_EQ(status, 0) << job_file("job.msg") << job_file("job.err");
    const Hand h = hand(p);
    // The hand formulas hold while the compressed length exceeds the material's stress
    // block N / (lambda f_m t) (lambda 0.8).
    ASSERT_GT(h.compressed_length, p.N / (0.8 * kFm * kT));

    // Rows: the definition (NaN), the vertical step, the lateral steps. Columns after Id,
    // Time, Step: node 1 (section forces at the foot) F_x F_y F_z M_x M_y M_z, node 2 the
    // same at the top. The in-plane shear is F_z, the in-plane moments M_y.
    const auto forces = monitor_rows(out, "BEAM_FORCES");
    const auto x = monitor_rows(out, "LD_DIAGRAM_VALUE_X");
    ASSERT_GE(forces.size(), 20u) << out;
    ASSERT_EQ(x.size(), forces.size());
    double peak = 0.0;
    for (size_t i = 2; i < forces.size(); ++i) {
      const std::vector<double>& r = forces[i];
      ASSERT_EQ(r.size(), 15u);
      const double V = r[5], V2 = r[11], M_foot = r[7], M_top = r[13];
      EXPECT_NEAR(V, V2, 1e-9 * std::fabs(V)) << "row " << i;
      EXPECT_NEAR(std::fabs(V) * p.H, std::fabs(M_top - M_foot), 0.01 * std::fabs(V) * p.H) << "row " << i;
      EXPECT_NEAR(r[3], -p.N, 0.01 * p.N) << "row " << i;
      peak = std::max(peak, std::fabs(V));
    }
    const double expected = std::min(h.flexure, h.shear);
    EXPECT_NEAR(peak, expected, 0.10 * expected) << "flexure " << h.flexure << ", shear " << h.shear;
    // Pushed past the rocking moment: the elastic pier would carry several times its
    // flexural resistance at the last displacement.
    EXPECT_GT(x.back()[3] * stiffness(p), 5.0 * h.flexure);
  }
}

}  // namespace
