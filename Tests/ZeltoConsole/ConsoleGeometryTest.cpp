// GEOMETRY commands of an engine input through the console host: the inputs the main
// program writes for the frame's members read without error, and bad sections end the
// run with their message and input position.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConsoleTestSupport.h"

namespace fs = std::filesystem;

namespace {

using zk_console_test::read_text;

// Hides the base class's run so that every run also loads its message file; job_file and output
// still come from ConsoleJobTest.
class ConsoleGeometryTest : public zk_console_test::ConsoleJobTest {
 protected:
  // Runs the input text; the exit status, with the message file in msg.
  int run(const std::string& text) {
    // The base name is required: a plain run(text) would find this method again and recurse
    // without end.
    const int status = ConsoleJobTest::run(text);
    // Read only after the run has ended, since the run writes this file.
    msg = job_file("job.msg");
    return status;
  }
  // Holds the latest run's messages only; the next run replaces them, so check it before running
  // again.
  std::string msg;
};

TEST_F(ConsoleGeometryTest, FrameMemberGeometriesRead) {
  // No material is defined here although bars and domains refer to material 1, so reading a
  // geometry must not require the material to exist. The lower-case bar words check that keywords
  // are read in either case.
  const std::string input =
      "TASK DIMENSION 3\n"
      "GEOMETRY ID 1 NAME \"pier\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 2.5 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8\n"
      "  LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1 REDUCE_MT_STIFF REDUCE_MT_COEFF 0.5 UPDATE_BEAM_DIR RO_N 1.0\n"
      "GEOMETRY ID 2 NAME \"spandrel\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.8 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8\n"
      "  LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1 REDUCE_MT_STIFF REDUCE_MT_COEFF 0.5 UPDATE_BEAM_DIR RO_N 1.0\n"
      "  Bars number 2 material 1 bar_area 0.0001 bar_local_y 0.8 bar_local_z -0.9\n"
      "                material 1 bar_area 0.0001 bar_local_y -0.8 bar_local_z 0.9\n"
      "GEOMETRY ID 3 NAME \"horizontal\" TYPE \"Beam1D\"\n"
      "  SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1\n"
      "  DOMAINS NUMBER 1 MATERIAL 1 QUAD_IDS FROM 1 TO 4\n"
      "  //REF_HEIGHT 1\n"
      "  //REF_WIDTH 1\n"
      "  NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"1\" CS_HEIGHT_EQN \"1\" VT_X_EQN \"0.\" VT_Y_EQN \"0.\" VT_Z_EQN \"1.\"\n"
      "GEOMETRY ID 4 NAME \"vertical\" TYPE \"Beam1D\"\n"
      "  SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1\n"
      "  DOMAINS NUMBER 1 MATERIAL 1 QUAD_IDS FROM 1 TO 4\n"
      "  NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"1\" CS_HEIGHT_EQN \"1\" VT_X_EQN \"1.\" VT_Y_EQN \"1.2\" VT_Z_EQN \"0.\"\n";
  EXPECT_EQ(run(input), 0) << output << msg;
}

TEST_F(ConsoleGeometryTest, BadSectionsEndTheRunWithTheirMessage) {
  struct Case {
    const char* what;
    const char* geometry;
    // A fragment of the message file; it stops at "line: ", so the line number itself is not
    // checked.
    const char* text;
  };
  // Each section is bad in one respect, so that its own error is the one reported. The first gives
  // both sizes but no DIR_ values: 0 x 0 + 0 x 0 + 0 x 0 = 0. The last gives a direction and a
  // width but no HEIGHT, which is reported as 0.
  const Case cases[] = {
      {"no local z direction", "GEOMETRY ID 3 NAME \"pier\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 2.5 RO_N 1.0\n",
       "Illegal real number: 0 (squared length of DIR_X, DIR_Y, DIR_Z of the geometry id: 3, name: pier), line: "},
      {"BARS without NUMBER",
       "GEOMETRY ID 3 TYPE \"BEAM\" WIDTH 0.3 HEIGHT 2.5 DIR_Z 1 BARS 1 MATERIAL 1 BAR_AREA 0.1\n",
       "Syntax error reading ZELTO input, line: "},
      {"integration points along r before any strip or bar",
       "GEOMETRY ID 3 TYPE \"Beam1D\" WIDTHS NUMBER 1 VALUES 1 NUMBER_OF_IPS_IN_R 2\n",
       "Syntax error reading ZELTO input, line: "},
      {"no section size", "GEOMETRY ID 3 TYPE \"BEAM\" WIDTH 0.3 DIR_Z 1\n", "Illegal real number: 0, line: "},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so a failing case does not keep the later ones from running.
    EXPECT_EQ(run(std::string("TASK DIMENSION 3\n") + c.geometry), 1) << c.what << ": " << output;
    EXPECT_NE(msg.find(c.text), std::string::npos) << c.what << ": " << msg;
  }
}

}  // namespace
