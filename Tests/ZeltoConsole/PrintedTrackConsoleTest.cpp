// A printed wall through the console host with the real libraries: the track list made
// by SELECTION, its print parameters by UPDATE_ELEMENT_CONSTRUCT_TIME, and the generator's
// load step gives every brick the time the nozzle passes over it; the times are printed
// by ELEMENT_CONSTR_TIME.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;

// 4 x 3 bricks 1 long, 0.2 wide and 0.1 high, the bottom held; the track runs along the
// edge y = 0, z = 0 from node 1 (x = 0) to node 5 (x = 4).
std::string wall(const std::string& track_command) {
  std::ostringstream text;
  text << "TASK DIMENSION 3\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n"
       << "MATERIAL ID 1 NAME \"c\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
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

}  // namespace
