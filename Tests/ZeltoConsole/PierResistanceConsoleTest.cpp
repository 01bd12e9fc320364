// The resistances the section check prints for a masonry pier of the equivalent frame,
// step by step of a pushover, against the same resistances worked out by hand from the
// wall's geometry, the bundled project's masonry and the axial force the engine reports:
// the rocking moment from the rectangular stress block, the bed-joint sliding shear of
// the compressed length, and the drift limit of the mode that the pier reached. The
// masonry is what the main program writes for a pushover (strengths divided by the ratio
// 0.7 of characteristic to mean strength, the friction coefficient 0.4 with them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "MasonryPierHand.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::monitor_rows;
using zk_console_test::number;

// kN, m. f_m, f_v0, mu, f_vlt as written; eta, lambda, eps_mu, eps_m the stress block.
constexpr double kFm = 6428.57, kFv0 = 428.571, kMu = 0.571429, kFvlt = 1428.57, kT = 0.3;
constexpr double kShearDrift = 0.004, kFlexDrift = 0.008;
constexpr double kPi = 3.14159265358979323846;

struct Pier {
  const char* name;
  double D, H, N;     // length in the plane of the push, height, axial load (compression)
  bool fixed_top;     // top held against rotation, else a cantilever
  bool half_turn;     // diagrams on a grid of half turns (ALPHA_STEP pi), else the default 3 degrees
  bool shear_governs; // by hand: the shear resistance is reached before the rocking moment
  int steps;
};

std::string pier_input(const Pier& p) {
  std::string top = "NODE 2 DOF 2 VALUE 0 NODE 2 DOF 4 VALUE 0 NODE 2 DOF 6 VALUE 0";
  if (p.fixed_top) top += " NODE 2 DOF 5 VALUE 0";
  const std::string grid = p.half_turn ? " ALPHA_STEP " + number(kPi) : "";
  return "TASK name \"Pier\" DIMENSION 3 ;\n"
         "UNITS force \"kN\" temperature \"C\" length \"m\" time \"sec\" mass \"ton\" ;\n"
         "JOINT COORDINATES\n1 NCOORDS 6 0 0 0 0. 0. 0.\n2 NCOORDS 6 0 0 " + number(p.H) + " 0. 0. 0.\n ;\n"
         "MATERIAL ID 1 NAME \"Masonry_V\" TYPE \"ZKBeamMasonryMaterial\"\n"
         "   E 4.5e+06 MU 0.25 RHO 1800 F_K " + number(-kFm) + " GAMMA_M 1 F_VK0 " + number(kFv0) +
         " COEFF_F_VK " + number(kMu) + " R_RATIO 1 F_XK 0\n   F_VLT_CONST " + number(kFvlt) +
         " F_VLT_COEFF 0 FLEX_DRIFT_COEFF " + number(kFlexDrift) + " SHEAR_DRIFT_COEFF " + number(kShearDrift) +
         " EPS_MU -0.002 EPS_M -0.001 ETA 0.8" + grid + "\n ;\n"
         "GEOMETRY ID 1 NAME \"Pier\" TYPE \"BEAM\"\n   WIDTH " + number(kT) + " HEIGHT " + number(p.D) +
         " COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8 LOCAL Z AXIS DIR_X 1 DIR_Y 0 DIR_Z 0\n"
         "   REDUCE_MT_STIFF REDUCE_MT_COEFF 0.5 UPDATE_BEAM_DIR RO_N 1.000000\n"
         "   EFF_WIDTH_FACTOR 1.000000 EFF_HEIGHT_FACTOR 1.000000 RO_N 0.750000\n"
         "ELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeam\" LINEAR ;\n"
         "ELEMENT GROUP ID 1 NAME \"Pier\" TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES\n 1 2 1\n ;\n"
         "LOAD CASE ID 1 NAME \"SUPPORTS\"\n"
         "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 1 DOF 3 VALUE 0 NODE 1 DOF 4 VALUE 0 "
         "NODE 1 DOF 5 VALUE 0 NODE 1 DOF 6 VALUE 0\nSUPPORT SIMPLE " + top + "\n ;\n"
         "LOAD CASE ID 3 NAME \"VERTICAL LOADS\"\nLOAD SIMPLE NODE 2 DOF 3 VALUE " + number(-p.N) + "\n ;\n"
         "LOAD CASE ID 4 NAME \"HORIZONTAL LOADS\"\nLOAD SIMPLE NODE 2 DOF 1 VALUE 1\n ;\n"
         "SET BUILDING_CODE EURO_CODE ;\n"
         "SET Static ;\nSET Energy Error 0.0001 ;\nSET Displacement error 0.01 ;\nSET Residual error 0.01 ;\n"
         "SET Absolute Residual Error 0.01 ;\nSET Iteration Limit 60 ;\n"
         "SET Arc-Length Crisfield Load_displacement_ratio 0.\n REFERENCE_NUMBER_OF_ITERATIONS 40\n"
         "ARC_LENGTH_VARIABLE_CONSERVATIVE_1/2 ;\n"
         "OUTPUT MONITOR_2 NAME \"TOP\" EACH STEP\n   LOCATION NODES Node AT 2 DATA LIST \"DISPLACEMENTS\" END RECORD ;\n"
         "OUTPUT MONITOR_2 NAME \"BEAM_FORCES\" EACH STEP\n"
         "   LOCATION ELEMENT_NODES DATA LIST \"BEAM_FORCES\" END RECORD ;\n"
         "OUTPUT MONITOR_2 NAME \"ULTIMATE_BEAM_FORCES\" EACH STEP\n"
         "   LOCATION ELEMENT_NODES DATA LIST \"ULTIMATE_BEAM_FORCES\" END RECORD ;\n"
         "OUTPUT MONITOR_2 NAME \"PARAMS\" EACH STEP\n"
         "   LOCATION ELEMENT_NODES DATA LIST \"BEAM_NL_PARAMS\" END RECORD ;\n"
         "STEP ID 1 to 1 STATIC NAME \"Vertical load\" LOAD CASE 1 * 1.0 3 * 1.0 EXECUTE\n ;\n"
         "SET ARC-LENGTH_AND_LINE-SEARCH\nSTEP_LENGTH_ONCE 0.0001\n"
         " MIN_REL_REF_STEP_LENGTH 0.1 MAX_REL_REF_STEP_LENGTH 5.0\n LOCATION\nNODE AT 2 DOF AT 1 COEFF 1.000\n"
         "STEP ID 2 to " + std::to_string(p.steps) +
         " STATIC NAME \"Horizontal load\" LOAD CASE 1 * 1.0 4 * 1.0 EXECUTE\n ;\n"
         "OUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_TOP\" END ;\n"
         "OUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_BEAM_FORCES\" END ;\n"
         "OUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_ULTIMATE_BEAM_FORCES\" END ;\n"
         "OUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_PARAMS\" END ;\n";
}

// The bundled project's masonry, by hand.
const zk_masonry_hand::Masonry kMasonry{kFm, kFv0, kMu, kFvlt, kT};
double sliding_shear(double D, double N, double M) { return zk_masonry_hand::sliding_shear(kMasonry, D, N, M); }
zk_masonry_hand::DiagramPoint on_chords(double D, double N) { return zk_masonry_hand::on_chords(kMasonry, D, N); }
double stress_block_moment(double D, double N) { return zk_masonry_hand::stress_block_moment(kMasonry, D, N); }

constexpr unsigned bit(int n) { return 1u << (n - 1); }

class PierResistanceConsoleTest : public ConsoleJobTest {};

// Hand values of the cases (kN, kNm), at the axial load:
//   slender cantilever D 1 x H 3, N 100: rocking M 46.76 by the stress block (47.02 by
//     EN 1998-3's 1.15), 45.89 on the chords, V = M / H 15.30; sliding at that moment
//     (D' 0.123, f_v at f_vlt) 52.8: the pier rocks, and its chord rotation d / H passes
//     the flexural drift limit 0.008.
//   squat D 3 x H 3 fixed at both ends, N 250: sliding V = (1.5 f_v0 t D + mu N) /
//     (1 + 3 f_v0 t H / (2 N)) = 217.67 with D' 0.582 at the end moments V H / 2; rocking
//     would need V = 2 M / H = 233.2 (M 349.76 on the chords): the pier slides, and its
//     chord rotation d / H passes the shear drift limit 0.004.
//   a pier of the house, D 2 x H 3 fixed at both ends, N 50: rocking M 49.19 by the
//     stress block, 47.89 on the chords, V = 2 M / H 31.93; sliding at that moment 44.8.
TEST_F(PierResistanceConsoleTest, PrintedResistancesAreTheHandValuesAtEveryStep) {
  const Pier piers[] = {
      {"slender cantilever D 1, H 3, N 100, diagrams every 3 degrees", 1.0, 3.0, 100.0, false, false, false, 52},
      {"slender cantilever D 1, H 3, N 100, diagrams every half turn", 1.0, 3.0, 100.0, false, true, false, 52},
      {"squat D 3, H 3 fixed at both ends, N 250, diagrams every 3 degrees", 3.0, 3.0, 250.0, true, false, true, 35},
      {"house pier D 2, H 3 fixed at both ends, N 50, diagrams every half turn", 2.0, 3.0, 50.0, true, true, false, 52},
  };
  for (const Pier& p : piers) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(run_wide(pier_input(p)), 0) << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto top = monitor_rows(out, "TOP");
    const auto forces = monitor_rows(out, "BEAM_FORCES");
    const auto ultimate = monitor_rows(out, "ULTIMATE_BEAM_FORCES");
    const auto params = monitor_rows(out, "PARAMS");
    ASSERT_GE(forces.size(), 20u) << out;
    ASSERT_EQ(ultimate.size(), forces.size());
    ASSERT_EQ(params.size(), forces.size());
    ASSERT_EQ(top.size(), forces.size());

    // Rows: the definition (NaN), the vertical step, the lateral steps. Columns after Id,
    // Time, Step: end 1 (the foot) N Vy Vz T My Mz, end 2 (the top) the same; the
    // parameters COEFF_NX .. COEFF_PSI, NITER, DECOR, MDCOR, UDCOR, ...
    const unsigned shear_bits = bit(3) | bit(9), rocking_bits = bit(5) | bit(11);
    const unsigned shear_drift = bit(13) | bit(15), flexural_drift = bit(14) | bit(16);
    int flexure_checked = 0, at_shear = 0, at_rocking = 0, failed_at = -1;
    double worst_chord = 0.0, worst_block = 0.0;
    for (size_t i = 2; i < forces.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(static_cast<int>(forces[i][2])));
      const std::vector<double>& f = forces[i];
      const std::vector<double>& u = ultimate[i];
      ASSERT_EQ(f.size(), 15u);
      ASSERT_EQ(u.size(), 15u);
      const unsigned status = static_cast<unsigned>(params[i][9]);        // MDCOR
      const unsigned history = static_cast<unsigned>(params[i][10]);      // UDCOR
      const double drift = top[i][3] / p.H;                               // the chord's rotation
      if (((status | history) & (shear_drift | flexural_drift)) != 0) {
        // Failed: no shear and no bending left, from the first step past the limit of its mode.
        if (failed_at < 0) {
          failed_at = static_cast<int>(i);
          const double limit = p.shear_governs ? kShearDrift : kFlexDrift;
          EXPECT_GT(drift, limit);
          EXPECT_LE(top[i - 1][3] / p.H, limit) << "the member failed a step late";
          EXPECT_NE(status & (p.shear_governs ? shear_drift : flexural_drift), 0u) << status;
          EXPECT_EQ(status & (p.shear_governs ? flexural_drift : shear_drift), 0u) << status;
        }
        EXPECT_EQ(f[5], 0.0);
        EXPECT_EQ(f[7], 0.0);
        EXPECT_EQ(f[13], 0.0);
        continue;
      }
      if ((status & shear_bits) != 0) ++at_shear;
      if ((status & rocking_bits) != 0) ++at_rocking;
      for (int end = 0; end < 2; ++end) {
        const int at = 3 + 6 * end;
        const double N = -f[at], My = f[at + 4];
        const double Mu = std::fabs(u[at + 4]), Vu = std::fabs(u[at + 2]);
        ASSERT_NEAR(N, p.N, 0.01 * p.N);
        // Sliding at the section's moment: the check takes the acting moment, at most its
        // resistance; the printed moment is the limited one, so the printed shear
        // resistance lies between the hand values at the two.
        const double M_low = std::min(std::fabs(My), Mu);
        EXPECT_LE(Vu, sliding_shear(p.D, N, M_low) * (1.0 + 1e-7) + 1e-7) << "end " << end + 1;
        EXPECT_GE(Vu, sliding_shear(p.D, N, Mu) * (1.0 - 1e-7) - 1e-7) << "end " << end + 1;
        if (status == 0) {
          // Nothing limited: the printed moment is the one the check took.
          EXPECT_NEAR(Vu, sliding_shear(p.D, N, My), 1e-6 * Vu) << "end " << end + 1;
        }
        if ((status & shear_bits) != 0 && p.fixed_top) {
          // Sliding with the end moments V H / 2 that the shear leaves: the linear
          // equation of the hand values. The element's reduction stops within its
          // tolerance of that root.
          const double slides =
              (1.5 * kFv0 * kT * p.D + kMu * N) / (1.0 + 3.0 * kFv0 * kT * (p.H / 2.0) / N);
          EXPECT_NEAR(std::fabs(f[5]), slides, 0.005 * slides) << "end " << end + 1;
          EXPECT_NEAR(std::fabs(f[5]), Vu, 1e-6 * Vu) << "the shear is its resistance";
        }
        // Rocking, once the moment carries the section (the accidental eccentricity out of
        // the plane, 0.05 t N, turns the moment by at most 0.015 N / |My|).
        if (std::fabs(My) < 0.5 * on_chords(p.D, N).M) continue;
        ++flexure_checked;
        const double chord = on_chords(p.D, N).M, block = stress_block_moment(p.D, N);
        EXPECT_LE(Mu, block) << "above the stress block";
        worst_block = std::max(worst_block, 1.0 - Mu / block);
        worst_chord = std::max(worst_chord, std::fabs(Mu / chord - 1.0));
        if (p.half_turn) {
          // Every direction reads the diagram of the plane: Mu = chord cos(turn).
          const double turn = std::atan(0.05 * kT * N / std::fabs(My));
          EXPECT_LE(Mu, chord * (1.0 + 1e-7)) << "end " << end + 1;
          EXPECT_GE(Mu, chord * std::cos(turn) * (1.0 - 1e-7)) << "end " << end + 1;
        } else {
          // The 3-degree grid blends the plane's diagram with the one turned by 3 degrees,
          // whose chords run up to 2 % off the plane's over the piers of the house.
          EXPECT_NEAR(Mu, chord, 0.025 * chord) << "end " << end + 1;
        }
      }
    }
    std::printf("%s: %d sections at rocking checked, largest |Mu / chord - 1| %.4f, Mu below the stress block "
                "by up to %.4f; steps at the shear resistance %d, at the rocking moment %d, failed at row %d\n",
                p.name, flexure_checked, worst_chord, worst_block, at_shear, at_rocking, failed_at);
    EXPECT_GE(flexure_checked, 10);
    if (p.shear_governs) {
      EXPECT_GE(at_shear, 5) << "the pier never reached its sliding resistance";
      EXPECT_EQ(at_rocking, 0);
    } else {
      EXPECT_GE(at_rocking, 5) << "the pier never reached its rocking moment";
    }
    // Each pier is pushed past the drift limit of its mode.
    EXPECT_GT(failed_at, 0);
  }
}

}  // namespace
