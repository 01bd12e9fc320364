// What the post-processor tests share: a small model solved by the engine in process
// (the main program's engine binding and the real libraries), its printed output tables,
// and a post-processor over it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "App/CDorsellApp.h"
#include "App/CZeltoWinDoc.h"
#include "ConsoleTestSupport.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace zk_pp_test {

// The square [0, 2] x [0, 2] in four plane-stress quadrilaterals (E 1000, nu 0.25,
// thickness 0.5), the edge x = 2 pulled by 1, 2, 1: sigma_xx = 4 everywhere, so
// u_x = 0.004 x and u_y = -0.001 y (node 1 held in y, the edge x = 0 in x).
inline const char* const kTensionSquare =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "JOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 0 1 5 1 1 6 2 1 7 0 2 8 1 2 9 2 2\n"
    "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
    "LOAD CASE 1 NAME \"tension\"\n"
    "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0\n"
    "  LOAD SIMPLE NODE 3 DOF 1 VALUE 1 NODE 6 DOF 1 VALUE 2 NODE 9 DOF 1 VALUE 1\n"
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
    "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n";

// The unit cube as one brick, pulled in x: u_x = x / 1000 (E 1000, nu 0, stress 1).
inline const char* const kPulledCube =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0\n"
    "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 1 1 0 4 0 1 0 5 0 0 1 6 1 0 1 7 1 1 1 8 0 1 1\n"
    "ELEMENT INCIDENCES NNODES 8 1 5 6 7 8 1 2 3 4\n"
    "LOAD CASE 1 NAME \"pull\"\n"
    "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 5 DOF 1 VALUE 0 NODE 8 DOF 1 VALUE 0\n"
    "    NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 5 DOF 2 VALUE 0 NODE 6 DOF 2 VALUE 0\n"
    "    NODE 1 DOF 3 VALUE 0 NODE 2 DOF 3 VALUE 0 NODE 3 DOF 3 VALUE 0 NODE 4 DOF 3 VALUE 0\n"
    "  LOAD SIMPLE NODE 2 DOF 1 VALUE 0.25 NODE 3 DOF 1 VALUE 0.25 NODE 6 DOF 1 VALUE 0.25 NODE 7 DOF 1 VALUE 0.25\n"
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
    "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n";

// A wall of two plane quadrilaterals of a smeared-crack material pulled in x and in y:
// two cracks in each element, records of three normal components.
inline const char* const kCrackedWall =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZK3DFractRankine_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4\n"
    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "JOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 0 1 5 1 1 6 2 1\n"
    "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5\n"
    "LOAD CASE 1 NAME \"pull\"\n"
    "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
    "    NODE 3 DOF 2 VALUE 0 NODE 3 DOF 1 VALUE 0.0002 NODE 6 DOF 1 VALUE 0.0002\n"
    "    NODE 4 DOF 2 VALUE 0.0001 NODE 5 DOF 2 VALUE 0.0001 NODE 6 DOF 2 VALUE 0.0001\n"
    "SET NEWTON-RAPHSON FULL_NR ITERATION 200\n"
    "STEP ID 1 TO 3 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
    "OUTPUT LOCATION ELEMENTS DATA LIST \"CRACK_ATTRIBUTES\" END\n"
    "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"CRACK_ATTRIBUTES\" \"STRESS\" END\n";

// A model solved by the engine of the main program; the thread's current model is it.
class SolvedModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.start_engine(app.command_line));
    ASSERT_NE(app.get_engine_model(), nullptr);
  }
  void TearDown() override {
    post_process.reset();
    app.ExitInstance();
  }
  // Runs the input; the post-processor is made over the model it leaves.
  void run(const std::string& text) {
    app.get_input_document()->set_text(text);
    app.run_analysis();
    out = app.get_output_document()->get_text();
    ASSERT_EQ(FE_Model_Ptr.get(), app.get_engine_model());
    ASSERT_EQ(app.get_error_document()->get_text().find("rror"), std::string::npos)
        << app.get_error_document()->get_text();
    post_process = std::make_unique<ZKPostProcess>();
  }
  void solve(const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(run(text));
    ASSERT_NE(out.find("Output data for request: STRESS"), std::string::npos)
        << out << app.get_error_document()->get_text();
  }
  ZKFEModel& model() { return *app.get_engine_model(); }
  int attr_id(const char* label, const char* location) {
    return model().output_register.find_data_attr(label, location, -1, 0);
  }

  CDorsellApp app;
  std::string out;
  std::unique_ptr<ZKPostProcess> post_process;
};

}  // namespace zk_pp_test
