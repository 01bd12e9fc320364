// MATERIAL commands of the beam section materials as the main program writes them
// (plain and reinforced masonry, reinforced concrete, reinforcement) through the console
// host with the material library loaded by DLL; bad values and a keyword outside a
// material's table end the run with their messages in the job's files.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

const char* const kMaterials =
    "DLL TYPE \"ZKMaterials_Basic\" LOAD\n"
    "SET BUILDING_CODE ROMANIAN_CR6_P100_2013\n"
    "\n// REINFORCEMENT \n"
    "MATERIAL ID 4 NAME \"B500\" TYPE \"ZKBeamReinfBarMaterial\"\n"
    "   E 2e+08 \n   MU 0.3 \n   RHO 78.5 \n   F_YK 500000 \n   GAMMA_M 1.15 \n\n ; \n"
    "\n// PLAIN MASONRY \n"
    "MATERIAL ID 1 NAME \"Brick_V\" TYPE \"ZKBeamMasonryMaterial\" \n"
    "   E 1.5e+06 \n   MU 0.25 \n   RHO 18 \n   F_K -4000 \n   GAMMA_M 2 \n   F_VK0 150 \n   COEFF_F_VK 0.4 \n"
    "   R_RATIO 1  \n   F_XK 100 \n   F_VLT_CONST 1500 \n   F_VLT_COEFF 0.065 \n   FLEX_DRIFT_COEFF 0.008\n"
    "   SHEAR_DRIFT_COEFF 0.004 \n   EPS_MU -0.0035 \n   EPS_M -0.002 \n   ETA 0.85 \n   F_B -10000 \n\n ; \n"
    "\n// REINF MASONRY \n"
    "MATERIAL ID 2 NAME \"RM_V\" TYPE \"ZKBeamMasonryMaterial\"\n"
    "   E 1.5e+06 \n   MU 0.25 \n   RHO 18 \n   F_K -4000 \n   GAMMA_M 1 \n   F_VK0 150 \n   COEFF_F_VK 0.4 \n"
    "   R_RATIO 1  \n   F_XK 100 \n   F_VLT_CONST 1500 \n   F_VLT_COEFF 0.065 \n   FLEX_DRIFT_COEFF 0.016\n"
    "   SHEAR_DRIFT_COEFF 0.008 \n   EPS_MU -0.0035 \n   EPS_M -0.002 \n   ETA 0.85 \n   F_B -10000 \n"
    "   IS_CONFINED 1 \n   V_RSC 20 \n   COEFF_LAMBDA_C 0.2 \n"
    "   STIRRUPS_SPACING 0.2 STIRRUPS_AREA 5e-05 STIRRUPS_MATERIAL 4 \n\n ; \n"
    "\n// REINF CONCRETE \n"
    "MATERIAL ID 3 NAME \"C25\" TYPE \"ZKBeamRCMaterial\"\n"
    "   E 3e+07 \n   MU 0.3 \n   RHO 25 \n   F_CK -33000 \n   GAMMA_M 1 \n   F_CVK 1000 \n"
    "   FLEX_DRIFT_COEFF 0.01 \n   SHEAR_DRIFT_COEFF 0.005 \n   EPS_CU -0.0035 \n   EPS_C -0.002 \n   ETA 1 \n"
    "   STIRRUPS_SPACING 0.15 STIRRUPS_AREA 1e-04 STIRRUPS_MATERIAL 4 \n\n ; \n";

class BeamMaterialConsoleTest : public ConsoleJobTest {};

TEST_F(BeamMaterialConsoleTest, MainProgramMaterialsRead) {
  ASSERT_EQ(run(kMaterials), 0) << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_NE(out.find("\n\nZELTO x64 Version "), std::string::npos) << out;
  EXPECT_EQ(msg.find("Error"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("error"), std::string::npos) << msg;
}

TEST_F(BeamMaterialConsoleTest, BadParametersEndTheRun) {
  struct Case {
    const char* lines;
    const char* message;
  };
  const Case cases[] = {
      {"MATERIAL ID 9 TYPE \"ZKBeamMasonryMaterial\" F_K -4000 E 0\n", "Illegal real number: 0"},
      {"MATERIAL ID 9 TYPE \"ZKBeamRCMaterial\" MU -0.01\n", "Illegal real number: -0.01"},
      // A bar material knows no REL_TOL: its list ends there and the command reader fails.
      {"MATERIAL ID 9 TYPE \"ZKBeamReinfBarMaterial\" F_YK 500000 REL_TOL 0.01\n",
       "Syntax error reading ZELTO input"},
      {"MATERIAL ID 9 TYPE \"ZKBeamMasonryMaterials\" F_K -4000\n",
       "Illegal (unregistered) entity: ZKBeamMasonryMaterials"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string(kMaterials) + c.lines), 1) << c.lines;
    const std::string msg = job_file("job.msg");
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.lines << "\n" << msg;
  }
  // The pending text names the keyword where the bar material stopped.
  run(std::string(kMaterials) + cases[2].lines);
  EXPECT_NE(job_file("job.msg").find("REL_TOL"), std::string::npos);
}

}  // namespace
