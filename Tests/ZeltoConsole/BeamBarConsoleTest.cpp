// The beam-bars of the extended 3D element library through the console host: cantilevers
// of three-node and two-node beam-bars with an elastic material against the closed-form
// tip deflection, and the message of a section without a height.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// Node rows of the first "DISPLACEMENTS" table: node id, then the six values.
std::map<int, std::array<double, 6>> displacements(const std::string& out) {
  std::map<int, std::array<double, 6>> rows;
  const size_t at = out.find("Output data for request: DISPLACEMENTS\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int node = 0;
    std::array<double, 6> values{};
    bool good = static_cast<bool>(in >> node);
    for (double& v : values) good = good && static_cast<bool>(in >> v);
    if (!good) break;
    rows[node] = values;
    line = next;
  }
  return rows;
}

class BeamBarConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// Cantilever of L = 4 along x, clamped at node 1, beam-bars of two or three nodes
// (ZKIsoBeamBar2 / ZKIsoBeamBar3 in a 3D model), section b 0.3 (width, along y) x
// h 0.5 (height, along z) in two width cells and n height layers, E 30000, nu 0.25
// (G 12000), tip load P along z.
constexpr double L = 4.0, b = 0.3, h = 0.5, E = 30000.0, G = 12000.0, P = 0.01;

std::string cantilever(int nodes, int elements, int layers, const char* height_eqn, const char* linearity = "LINEAR",
                       const char* solution = "SET LINEAR") {
  std::string heights;
  for (int i = 0; i < layers; ++i) heights += " 1";
  const int points = (nodes - 1) * elements + 1;
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
      "JOINT COORDINATES";
  for (int i = 0; i < points; ++i) {
    std::ostringstream x;
    x.precision(17);
    x << L * i / (points - 1);
    text += " " + std::to_string(i + 1) + " " + x.str() + " 0 0";
  }
  text += "\nELEMENT TYPE ID 1 NAME \"BARS\" TYPE \"ZKIsoBeamBar" + std::to_string(nodes) + "\" " +
          linearity + "\n"
          "GEOMETRY ID 1 NAME \"bar\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER " +
          std::to_string(layers) + " VALUES" + heights +
          " WIDTHS NUMBER 2 VALUES 1 1 NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"0.3\" " + height_eqn +
          " VT_X_EQN \"0\" VT_Y_EQN \"0\" VT_Z_EQN \"1\" ;\n"
          "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25\n"
          "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES " +
          std::to_string(nodes);
  // Node 1 of an element at r = +1, node 2 at r = -1, node 3 in the middle.
  for (int e = 1; e <= elements; ++e) {
    const int first = (nodes - 1) * (e - 1) + 1, last = first + nodes - 1;
    text += " " + std::to_string(e) + " " + std::to_string(last) + " " + std::to_string(first);
    if (nodes == 3) text += " " + std::to_string(first + 1);
  }
  text += "\nLOAD CASE 1 NAME \"tip\"\n  SUPPORT SIMPLE";
  for (int d = 1; d <= 6; ++d) text += " NODE 1 DOF " + std::to_string(d) + " VALUE 0";
  text += "\n  LOAD SIMPLE NODE " + std::to_string(points) +
          " DOF 3 VALUE 0.01\n" + solution +
          "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
          "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  return text;
}

// Tip deflection w = P L^3 / (3 E I) + P L / (G A) with A = b h (the degenerated section
// carries a constant shear strain, no shear coefficient). The height layers are
// integrated at their centres, which gives I_n = (b h^3 / 12) (1 - 1/n^2) for n equal
// layers. Four three-node beam-bars (two stations each) reproduce the deflection with
// I_n within 0.5 %; against the closed form with the exact I the tolerance is 1.5/n^2,
// tightening with more section points. The tip rotation is -P L^2 / (2 E I_n).
TEST_F(BeamBarConsoleTest, CantileverOfThreeNodeBeamBars) {
  const double I = b * h * h * h / 12.0, A = b * h;
  const double exact = P * L * L * L / (3.0 * E * I) + P * L / (G * A);
  for (int layers : {2, 4, 8}) {
    SCOPED_TRACE(layers);
    ASSERT_EQ(run_job(cantilever(3, 4, layers, "CS_HEIGHT_EQN \"0.5\"")), 0) << output << msg;
    const auto u = displacements(out);
    ASSERT_EQ(u.count(9), 1u) << out << msg;
    const double w = u.at(9)[2];
    const double In = I * (1.0 - 1.0 / (layers * layers));
    const double layered = P * L * L * L / (3.0 * E * In) + P * L / (G * A);
    EXPECT_NEAR(w, layered, 0.005 * layered);
    EXPECT_NEAR(w, exact, 1.5 / (layers * layers) * exact);
    EXPECT_NEAR(u.at(9)[1], 0.0, 1e-9) << "no deflection across the width";
    const double theta = P * L * L / (2.0 * E * In);
    EXPECT_NEAR(u.at(9)[4], -theta, 0.005 * theta);
    EXPECT_EQ(msg.find("Loss of at least"), std::string::npos) << msg;
  }
}

// The two-node beam-bar integrates its shear at both stations, so the linear part of the
// rotation over an element of length l_e adds G A l_e^2 / 12 to the bending stiffness:
// w = P L^3 / (3 (E I_n + G A l_e^2 / 12)) + P L / (G A). Sixteen elements, eight layers.
TEST_F(BeamBarConsoleTest, CantileverOfTwoNodeBeamBars) {
  const double I = b * h * h * h / 12.0, A = b * h, le = L / 16.0;
  const double In = I * (1.0 - 1.0 / 64.0);
  const double expected = P * L * L * L / (3.0 * (E * In + G * A * le * le / 12.0)) + P * L / (G * A);
  ASSERT_EQ(run_job(cantilever(2, 16, 8, "CS_HEIGHT_EQN \"0.5\"")), 0) << output << msg;
  const auto u = displacements(out);
  ASSERT_EQ(u.count(17), 1u) << out << msg;
  EXPECT_NEAR(u.at(17)[2], expected, 0.005 * expected);
}

// The geometrically nonlinear beam-bar under the same small tip load, solved by
// Newton-Raphson: the rotation of 1e-3 changes the deflection by terms of its square, so
// the result is the linear one within 0.5 %, reached in a few iterations, and the commit
// of the step turns the directors and the material states.
TEST_F(BeamBarConsoleTest, NonlinearBeamBarUnderSmallLoadIsTheLinearOne) {
  const double I = b * h * h * h / 12.0, A = b * h;
  const double In = I * (1.0 - 1.0 / 16.0);
  const double layered = P * L * L * L / (3.0 * E * In) + P * L / (G * A);
  ASSERT_EQ(run_job(cantilever(3, 4, 4, "CS_HEIGHT_EQN \"0.5\"", "NONLINEAR",
                               "SET NEWTON-RAPHSON FULL_NR ITERATION 20")),
            0)
      << output << msg;
  const auto u = displacements(out);
  ASSERT_EQ(u.count(9), 1u) << out << msg;
  EXPECT_NEAR(u.at(9)[2], layered, 0.005 * layered);
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
}

TEST_F(BeamBarConsoleTest, SectionWithoutHeightReportsMessage361) {
  run_job(cantilever(2, 1, 2, ""));
  EXPECT_NE(msg.find("Zero thickness, width or depth in: "), std::string::npos) << msg << output;
}

}  // namespace
