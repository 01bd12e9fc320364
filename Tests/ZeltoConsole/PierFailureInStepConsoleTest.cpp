// Three piers of pier_pushover.inp side by side under one floor that ties their tops along
// the push (each top held against rotation, carrying its own 200 kN): the third pier has
// half the flexural drift limit of the others. Each pier alone (frame_pushover_wall.md,
// "One pier alone") reaches its flexural plateau with 82.2 to 88.4 kN over u = 9.1 to
// 19.1 mm (the direction of its resisting moment decides where in that range) and loses
// its shear and bending at the drift limit, u = FLEX_DRIFT_COEFF L' with L' = 2.9991111 m; after that its reaction is only the
// leaning axial force, +200 u / L'. So the base shear is 3 F_p until the third pier fails
// at 0.004 L' = 12.00 mm, and 2 F_p - 200 u / L' after it: the curve drops by a third
// within the step in which u passes 12.00 mm, the step finds its equilibrium with the
// pier's forces on the other two, and every point is in balance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::count_of;
using zk_console_test::monitor_rows;

const char* const kThreePiers = R"(TASK name "Three piers" DIMENSION 3 ;
UNITS force "kN" temperature "C" length "m" time "sec" mass "ton" ;
JOINT COORDINATES
1 NCOORDS 6 0 0 0 0. 0. 0.
2 NCOORDS 6 0 0 3 0. 0. 0.
3 NCOORDS 6 2 0 0 0. 0. 0.
4 NCOORDS 6 2 0 3 0. 0. 0.
5 NCOORDS 6 4 0 0 0. 0. 0.
6 NCOORDS 6 4 0 3 0. 0. 0.
7 NCOORDS 6 2 0 3 0. 0. 0.
 ;
MATERIAL ID 1 NAME "Masonry" TYPE "ZKBeamMasonryMaterial"
   E 1.5e+06 MU 0.25 RHO 1800 F_K -5000 GAMMA_M 1 F_VK0 250 COEFF_F_VK 0.5 R_RATIO 1 F_XK 125
   F_VLT_CONST 1500 F_VLT_COEFF 0 FLEX_DRIFT_COEFF 0.008 SHEAR_DRIFT_COEFF 0.004 EPS_MU -0.0035 EPS_M -0.002 ETA 0.85
 ;
MATERIAL ID 2 NAME "Masonry, half the drift" TYPE "ZKBeamMasonryMaterial"
   E 1.5e+06 MU 0.25 RHO 1800 F_K -5000 GAMMA_M 1 F_VK0 250 COEFF_F_VK 0.5 R_RATIO 1 F_XK 125
   F_VLT_CONST 1500 F_VLT_COEFF 0 FLEX_DRIFT_COEFF 0.004 SHEAR_DRIFT_COEFF 0.004 EPS_MU -0.0035 EPS_M -0.002 ETA 0.85
 ;
GEOMETRY ID 1 NAME "Pier" TYPE "BEAM"
   WIDTH 0.3 HEIGHT 1.5 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8 LOCAL Z AXIS DIR_X 1 DIR_Y 0 DIR_Z 0
   REDUCE_MT_STIFF REDUCE_MT_COEFF 0.5 UPDATE_BEAM_DIR RO_N 1.000000
ELEMENT TYPE ID 1 NAME "BEAMS" TYPE "ZKBeam" LINEAR ;
ELEMENT GROUP ID 1 NAME "Piers" TYPE 1 MATERIAL 1 GEOMETRY 1
ELEMENT INCIDENCES
 1 2 1
 2 4 3
 ;
ELEMENT GROUP ID 2 NAME "Weak pier" TYPE 1 MATERIAL 2 GEOMETRY 1
ELEMENT INCIDENCES
 3 6 5
 ;
LOAD CASE ID 1 NAME "SUPPORTS"
SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0 NODE 1 DOF 2 VALUE 0.0 NODE 1 DOF 3 VALUE 0.0 NODE 1 DOF 4 VALUE 0.0 NODE 1 DOF 5 VALUE 0.0 NODE 1 DOF 6 VALUE 0.0
SUPPORT SIMPLE NODE 3 DOF 1 VALUE 0.0 NODE 3 DOF 2 VALUE 0.0 NODE 3 DOF 3 VALUE 0.0 NODE 3 DOF 4 VALUE 0.0 NODE 3 DOF 5 VALUE 0.0 NODE 3 DOF 6 VALUE 0.0
SUPPORT SIMPLE NODE 5 DOF 1 VALUE 0.0 NODE 5 DOF 2 VALUE 0.0 NODE 5 DOF 3 VALUE 0.0 NODE 5 DOF 4 VALUE 0.0 NODE 5 DOF 5 VALUE 0.0 NODE 5 DOF 6 VALUE 0.0
SUPPORT SIMPLE NODE 2 DOF 2 VALUE 0.0 NODE 2 DOF 4 VALUE 0.0 NODE 2 DOF 5 VALUE 0.0 NODE 2 DOF 6 VALUE 0.0
SUPPORT SIMPLE NODE 4 DOF 2 VALUE 0.0 NODE 4 DOF 4 VALUE 0.0 NODE 4 DOF 5 VALUE 0.0 NODE 4 DOF 6 VALUE 0.0
SUPPORT SIMPLE NODE 6 DOF 2 VALUE 0.0 NODE 6 DOF 4 VALUE 0.0 NODE 6 DOF 5 VALUE 0.0 NODE 6 DOF 6 VALUE 0.0
SUPPORT SIMPLE NODE 7 DOF 2 VALUE 0.0 NODE 7 DOF 3 VALUE 0.0 NODE 7 DOF 4 VALUE 0.0 NODE 7 DOF 5 VALUE 0.0 NODE 7 DOF 6 VALUE 0.0
 ;
SELECTION "TOPS" LIST 2 4 6 ;
LOAD CASE ID 2 NAME "FLOOR"
RIGID_BODY MASTER_ID 7 SLAVE_SELECTION "TOPS" FIX_DOFS 1
 ;
LOAD CASE ID 3 NAME "VERTICAL LOADS"
LOAD SIMPLE NODE 2 DOF 3 VALUE -200 NODE 4 DOF 3 VALUE -200 NODE 6 DOF 3 VALUE -200
 ;
LOAD CASE ID 4 NAME "HORIZONTAL LOADS"
LOAD SIMPLE NODE 7 DOF 1 VALUE 1
 ;
SET Static ;
              SET Energy Error 0.001000 ;
              SET Displacement error 0.010000 ;
              SET Residual error 0.001000 ;
              SET Absolute Residual Error 0.001000 ;
              SET Iteration Limit 60 ;
SET Arc-Length Crisfield Load_displacement_ratio 0.
 REFERENCE_NUMBER_OF_ITERATIONS 10
ARC_LENGTH_VARIABLE_CONSERVATIVE_1/2 ;
SET STEP_LOAD_REDUCTION_ALLOWANCE 2
SET REDUCE_STEP_LOAD_COEFF 0.5
OUTPUT MONITOR_2 NAME "LD_DIAGRAM_VALUE_X" EACH STEP
   LOCATION NODES Node AT 7 DATA LIST "DISPLACEMENTS" END ITEM AT 1 TRACK ;
SELECTION "LD_REACTION" LIST 1 3 5 ;
OUTPUT MONITOR_2 NAME "LD_DIAGRAM_VALUE_Y" EACH STEP
 SUMMATION LOCATION NODES NODES AT SELECTION "LD_REACTION" DATA LIST "REACTIONS" ITEM AT 1 END TRACK ;
OUTPUT MONITOR_2 NAME "APPLIED" EACH STEP
   LOCATION NODES Node AT 7 DATA LIST "PARTIAL_EXTERNAL_FORCES" END ITEM AT 1 TRACK ;
STEP ID 1 to 1 STATIC NAME "Vertical load" LOAD CASE 1 * 1.0 2 * 1.0 3 * 1.000000 EXECUTE
 ;
SET ARC-LENGTH
STEP_LENGTH_ONCE 0.000500
 MIN_REL_REF_STEP_LENGTH 0.100000 MAX_REL_REF_STEP_LENGTH 4.000000
 LOCATION
NODE AT 7 DOF AT 1 COEFF 1.000
STEP ID 2 to 14 STATIC NAME "Horizontal load" LOAD CASE 1 * 1.0 2 * 1.0 4 * 1.0 EXECUTE
 ;
OUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST "MONITOR_SET_2_LD_DIAGRAM_VALUE_X" END ;
OUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST "MONITOR_SET_2_LD_DIAGRAM_VALUE_Y" END ;
OUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST "MONITOR_SET_2_APPLIED" END ;
)";

// The wall's PRINT blocks write their file into the working folder: the jobs run in their own.
class PierFailureInStep : public ConsoleJobTest {
 protected:
  PierFailureInStep() : ConsoleJobTest(true) {}
};

TEST_F(PierFailureInStep, TheCurveDropsByThePiersShareInBalance) {
  ASSERT_EQ(run(kThreePiers), 0) << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_EQ(count_of(msg, "failed to converge"), 0u) << msg;
  EXPECT_EQ(count_of(msg, "Lost its shear and bending at the drift limit"), 1u) << msg;
  const auto u = monitor_rows(out, "LD_DIAGRAM_VALUE_X");
  const auto base = monitor_rows(out, "LD_DIAGRAM_VALUE_Y");
  const auto applied = monitor_rows(out, "APPLIED");
  ASSERT_EQ(u.size(), base.size());
  ASSERT_EQ(u.size(), applied.size());
  constexpr double kLength = 2.9991111;  // the piers after the gravity step's shortening
  constexpr double kFailure = 0.004 * kLength;
  constexpr double kPierLow = 82.2, kPierHigh = 88.4;  // one pier's flexural plateau
  int before = 0, after = 0;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i].size() < 4 || base[i].size() < 4 || applied[i].size() < 4 || u[i][2] < 2) continue;
    const double d = u[i][3], F = -base[i][3], P = applied[i][3];
    SCOPED_TRACE("step " + std::to_string(static_cast<int>(u[i][2])) + ", u = " + std::to_string(d));
    // The reactions balance the lateral load at every point.
    EXPECT_NEAR(F, P, 0.01 * std::fabs(P));
    if (d < 0.0091 || d > 0.0191) continue;  // the plateau's range, 9.1 to 19.1 mm
    if (d < kFailure) {
      ++before;
      EXPECT_GE(F, 3.0 * kPierLow);
      EXPECT_LE(F, 3.0 * kPierHigh);
    } else {
      ++after;
      const double leaning = 200.0 * d / kLength;
      EXPECT_GE(F, 2.0 * kPierLow - leaning);
      EXPECT_LE(F, 2.0 * kPierHigh - leaning);
    }
  }
  EXPECT_GT(before, 0) << "a point on the plateau of the three piers";
  EXPECT_GT(after, 0) << "a point after the weak pier's failure";
}

// The wall of frame_pushover_wall.inp (two piers coupled by a spandrel under a rigid floor)
// run to failure: its plateau holds 156.0 to 164.7 kN (frame_pushover_wall.md), and both
// piers reach the flexural drift limit together at u = 0.008 L' = 23.993 mm, where they
// lose their shear and bending. The curve drops below 0.6 of its peak at the first point
// past that displacement (the 5 mm steps end at 24.118 mm), not before, and every point,
// the collapsed one included, is in balance.
TEST_F(PierFailureInStep, TwoCoupledPiersCollapseAtTheirDriftLimit) {
  std::string text = zk_console_test::read_text(ZK_TEST_INPUTS "/frame_pushover_wall.inp");
  text = zk_console_test::replaced(text, "PO_STOP_IF_ULS_AND_DLS_FLAG 1", "PO_STOP_ONLY_IF_UNSTABLE_FLAG 1");
  text += "\nOUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST "
          "\"MONITOR_SET_2_LATERAL_LOADS_AT_NODE_5\" END ;\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_EQ(count_of(msg, "failed to converge"), 0u) << msg;
  const auto u = monitor_rows(out, "LD_DIAGRAM_VALUE_X");
  const auto base = monitor_rows(out, "LD_DIAGRAM_VALUE_Y");
  const auto applied = monitor_rows(out, "LATERAL_LOADS_AT_NODE_5");
  ASSERT_EQ(u.size(), base.size());
  ASSERT_EQ(u.size(), applied.size());
  double peak = 0.0;
  for (std::size_t i = 0; i < base.size(); ++i)
    if (base[i].size() >= 4 && u[i][2] >= 2 && std::isfinite(base[i][3])) peak = std::max(peak, std::fabs(base[i][3]));
  EXPECT_GE(peak, 156.0);
  EXPECT_LE(peak, 164.7);
  constexpr double kDriftLimit = 0.008 * 2.9991111;
  int collapsed_at = -1;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i].size() < 4 || base[i].size() < 4 || applied[i].size() < 4 || u[i][2] < 2) continue;
    if (!std::isfinite(base[i][3])) continue;
    const double d = u[i][3], F = -base[i][3], P = applied[i][3];
    SCOPED_TRACE("step " + std::to_string(static_cast<int>(u[i][2])) + ", u = " + std::to_string(d));
    EXPECT_NEAR(F, P, std::max(0.01 * std::fabs(P), 0.002 * peak));
    const bool past_peak = d > 0.009;  // the plateau is reached by 9 mm
    if (past_peak && std::fabs(F) < 0.6 * peak && collapsed_at < 0) collapsed_at = static_cast<int>(i);
    if (past_peak && d < kDriftLimit) EXPECT_GT(std::fabs(F), 0.6 * peak) << "held up to the drift limit";
  }
  ASSERT_GE(collapsed_at, 0) << "the force drop";
  EXPECT_GE(u[collapsed_at][3], kDriftLimit);
  EXPECT_LT(u[collapsed_at][3], kDriftLimit + 0.0051) << "within the step that passes the limit";
}

}  // namespace
