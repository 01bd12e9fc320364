// The layered Ahmad shells through the console host: a simply supported square plate under
// uniform pressure against the plate solution, and a cantilever strip under a tip moment
// against the beam solution. The shells are given as sixteen-node bricks (two faces of
// eight nodes); the element type's own load case ties every face pair along its director.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "ShellConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// Node rows of the first "DISPLACEMENTS" table: node id, then its values.
std::map<int, std::vector<double>> displacements(const std::string& out) {
  return zk_console_test::node_table(out, "DISPLACEMENTS");
}

using zk_console_test::number;

// The shared shell mesh (face A the top face, face B the bottom) in equal layers of one
// elastic material "m".
struct ShellMesh : zk_shell_test::ShellMesh {
  using zk_shell_test::ShellMesh::ShellMesh;
  static std::string material(double E, double nu) {
    return "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E " + number(E) + " MU " + number(nu) + "\n";
  }
  std::string model(const char* type, double E, double nu, int layers) const {
    return zk_shell_test::ShellMesh::model(type, zk_shell_test::equal_layers(layers), material(E, nu));
  }
  std::string brick_model(const char* type, double E, double nu, int layers, const char* depth) const {
    return zk_shell_test::ShellMesh::brick_model(type, zk_shell_test::equal_layers(layers), material(E, nu), depth);
  }
};

class AhmadShellConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  void run_cantilever(std::string text, const ShellMesh& mesh, double h, double M, double L, double EI);
  std::string out, msg;
};

// Simply supported square plate, side 1, h = 0.01, E = 1e7, nu = 0.3, uniform pressure
// q = 1 downwards: Kirchhoff centre deflection w = 0.00406 q a^4 / D (Timoshenko),
// D = E h^3 / (12 (1 - nu^2)). The ten equal layers integrate zeta^2 at their centres,
// 2/3 (1 - 1/100), which softens the plate by that factor. Hard support on the edges:
// w = 0 on face A (face B follows by the pair constraint); on x = 0, 1 both faces keep
// v (no rotation about the edge normal's partner), on y = 0, 1 both keep u; the flat
// plate's membrane does not couple. The pressure enters as the consistent nodal loads of
// the eight-node element, -1/12 q A_e at a corner and 1/3 q A_e at a mid-side node. The
// serendipity field lacks the x^2 y^2 term, so 4 x 4 elements are within 1.5 %, 8 x 8
// within 0.3 %. The same pressure as a body force q / h over the thickness gives the same
// consistent loads. The nine-node Lagrange layout (the two face centres added by the
// preparation) holds that term: 4 x 4 elements within 0.6 %; so does the heterosis layout,
// whose centre keeps its rotations only.
TEST_F(AhmadShellConsoleTest, SimplySupportedPlateUnderPressure) {
  const double E = 1e7, nu = 0.3, h = 0.01, q = 1.0;
  const int layers = 10;
  const double D = E * h * h * h / (12 * (1 - nu * nu)) * (1.0 - 1.0 / (layers * layers));
  const double w_plate = 0.00406 * q / D;
  struct Case {
    int n;
    double tolerance;  // relative, tightening with the mesh
    bool body;         // the pressure as a body force q / h through the thickness
    const char* type = "ZKAhmadElement32S8";
  };
  for (const Case c : {Case{4, 0.015, false}, Case{8, 0.003, false}, Case{4, 0.015, true},
                       Case{4, 0.006, true, "ZKAhmadElement32L9"}, Case{4, 0.006, true, "ZKAhmadElement32H9"}}) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.n);
    SCOPED_TRACE(c.body ? "body force" : "nodal loads");
    ShellMesh mesh(c.n, c.n, 1.0, 1.0, h);
    std::string text = mesh.model(c.type, E, nu, layers);
    text += "LOAD CASE 2 NAME \"plate\"\n  SUPPORT SIMPLE";
    const int g = 2 * c.n;
    for (int j = 0; j <= g; ++j)
      for (int i = 0; i <= g; ++i) {
        if (mesh.top(i, j) == 0 || (i != 0 && i != g && j != 0 && j != g)) continue;
        const std::string a = std::to_string(mesh.top(i, j)), b = std::to_string(mesh.bottom(i, j));
        text += " NODE " + a + " DOF 3 VALUE 0";
        if (i == 0 || i == g) text += " NODE " + a + " DOF 2 VALUE 0 NODE " + b + " DOF 2 VALUE 0";
        if (j == 0 || j == g) text += " NODE " + a + " DOF 1 VALUE 0 NODE " + b + " DOF 1 VALUE 0";
      }
    std::map<int, double> load;
    const double area = 1.0 / (c.n * c.n);
    for (int ey = 0; ey < c.n; ++ey)
      for (int ex = 0; ex < c.n; ++ex) {
        const int i = 2 * ex, j = 2 * ey;
        for (int di = 0; di <= 2; ++di)
          for (int dj = 0; dj <= 2; ++dj) {
            if (di == 1 && dj == 1) continue;
            const bool corner = di != 1 && dj != 1;
            load[mesh.top(i + di, j + dj)] += (corner ? 1.0 / 12.0 : -1.0 / 3.0) * q * area;
          }
      }
    if (c.body) {
      text += "\n  LOAD BODY GROUP 1 Z " + number(-q / h) + "\n ;";
    } else {
      text += "\n  LOAD SIMPLE";
      for (const auto& [node, value] : load) text += " NODE " + std::to_string(node) + " DOF 3 VALUE " + number(value);
    }
    text +=
        "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 10001 * 1.0 2 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = displacements(out);
    const int centre = mesh.top(c.n, c.n);
    ASSERT_EQ(u.count(centre), 1u) << out << msg;
    ASSERT_GE(u.at(centre).size(), 3u);
    const double w = -u.at(centre)[2];
    EXPECT_NEAR(w / w_plate, 1.0, c.tolerance) << "w = " << w << ", plate " << w_plate;
    // The face-B node follows the face-A node along the director.
    EXPECT_NEAR(u.at(mesh.bottom(c.n, c.n))[2], u.at(centre)[2], 1e-9 * w_plate);
  }
}

// Cantilever strip, length 1, width 0.2, h = 0.02, E = 3e7, nu = 0, four elements along
// x, clamped at x = 0 (both faces keep u, v; face A keeps w), tip moment M = 2 as a
// couple of face forces +-M/h along x, shared (1/6, 4/6, 1/6) over the three tip pairs.
// Beam solution: w = -M L^2 / (2 E I), slope M L / (E I), with I = b h^3 / 12 times the
// layer factor 1 - 1/64 of eight layers; the quadratic element holds pure bending exactly.
TEST_F(AhmadShellConsoleTest, CantileverStripUnderTipMoment) {
  const double E = 3e7, L = 1.0, width = 0.2, h = 0.02, M = 2.0;
  const int layers = 8;
  const double EI = E * width * h * h * h / 12.0 * (1.0 - 1.0 / (layers * layers));
  ShellMesh mesh(4, 1, L, width, h);
  // The sixteen-node input, and bricks whose thickness runs along their r axis, turned by
  // a fixed orientation or by detection along the vertical.
  const char* forms[] = {nullptr, "SET_DEPTH_R", "DETECT_DEPTH DETECT_VECTOR 0 0 1"};
  for (const char* form : forms) {
    SCOPED_TRACE(form != nullptr ? form : "sixteen nodes");
    run_cantilever(form == nullptr ? mesh.model("ZKAhmadElement33S8", E, 0.0, layers)
                                   : mesh.brick_model("ZKAhmadElement33S8", E, 0.0, layers, form),
                   mesh, h, M, L, EI);
  }
}

void AhmadShellConsoleTest::run_cantilever(std::string text, const ShellMesh& mesh, double h, double M, double L,
                                           double EI) {
  text += mesh.tip_moment_case(M);
  text +=
      "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 10001 * 1.0 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = displacements(out);
  const double w_beam = -M * L * L / (2 * EI), slope = M * L / EI;
  for (int j = 0; j <= 2; ++j) {
    const int a = mesh.top(8, j), b = mesh.bottom(8, j);
    ASSERT_EQ(u.count(a), 1u) << out << msg;
    ASSERT_EQ(u.count(b), 1u) << out << msg;
    EXPECT_NEAR(0.5 * (u.at(a)[2] + u.at(b)[2]) / w_beam, 1.0, 1e-3) << "tip pair " << j;
    EXPECT_NEAR((u.at(a)[0] - u.at(b)[0]) / h / slope, 1.0, 1e-3) << "tip pair " << j;
  }
}

}  // namespace
