// The layered Ahmad shells through the console host: a simply supported square plate under
// uniform pressure against the plate solution, and a cantilever strip under a tip moment
// against the beam solution; pressures and edge tractions given on node lists, stresses
// and shell resultants carried to the nodes, the same numbers on one and on eight threads.
// The shells are given as sixteen-node bricks (two faces of eight nodes); the element
// type's own load case ties every face pair along its director.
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
using zk_console_test::node_table;
using zk_console_test::request_table;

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
  std::string model(const char* type, double E, double nu, int layers, int split = -1) const {
    return zk_shell_test::ShellMesh::model(type, zk_shell_test::equal_layers(layers), material(E, nu), split);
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
  void run_cantilever(std::string text, const ShellMesh& mesh, double h, double M, double L, double EI,
                      const std::string& more_output = "");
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
                                           double EI, const std::string& more_output) {
  text += mesh.tip_moment_case(M);
  text +=
      "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 10001 * 1.0 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n" +
      more_output;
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

// The node list of all nodes of face A (top) or of face B of the mesh.
std::string face_selection(const ShellMesh& mesh, const char* name, bool top) {
  std::string text = "SELECTION \"" + std::string(name) + "\" LIST";
  for (int j = 0; j <= 2 * mesh.ny; ++j)
    for (int i = 0; i <= 2 * mesh.nx; ++i)
      if (mesh.top(i, j) != 0) text += " " + std::to_string(top ? mesh.top(i, j) : mesh.bottom(i, j));
  return text + " ;\n";
}

// The hard simple support of the plate test above, on all four edges.
std::string simple_supports(const ShellMesh& mesh) {
  std::string text;
  const int gx = 2 * mesh.nx, gy = 2 * mesh.ny;
  for (int j = 0; j <= gy; ++j)
    for (int i = 0; i <= gx; ++i) {
      if (mesh.top(i, j) == 0 || (i != 0 && i != gx && j != 0 && j != gy)) continue;
      const std::string a = std::to_string(mesh.top(i, j)), b = std::to_string(mesh.bottom(i, j));
      text += " NODE " + a + " DOF 3 VALUE 0";
      if (i == 0 || i == gx) text += " NODE " + a + " DOF 2 VALUE 0 NODE " + b + " DOF 2 VALUE 0";
      if (j == 0 || j == gy) text += " NODE " + a + " DOF 1 VALUE 0 NODE " + b + " DOF 1 VALUE 0";
    }
  return text;
}

// Column `column` (1-based) of every node row of the first REACTIONS table, "---" (no
// reaction there) read as 0.
std::map<int, double> reactions(const std::string& out, int column) {
  std::map<int, double> rows;
  const size_t at = out.find("Output data for request: REACTIONS\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int node = 0;
    if (!(in >> node)) break;
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    if (static_cast<int>(fields.size()) < column) break;
    rows[node] = fields[column - 1] == "---" ? 0.0 : std::stod(fields[column - 1]);
    line = next;
  }
  return rows;
}

const char* const kLinearStep = "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 10001 * 1.0 2 * 1.0 EXECUTE\n";

// The simply supported plate of the test above (side 1, h = 0.01, E = 1e7, nu = 0.3, ten
// layers, q = 1) with the pressure given on the node list of one face, SURFACE Z -q: each
// element's loaded face becomes an eight-node quadrilateral of that face whose consistent
// loads are those of the nodal-load case above, so its tolerance holds, on face A and on
// face B alike; the nine-node Lagrange layout gets the same loads (its face centres are
// not in the list) and is held to the same tolerance. The supports carry the whole load:
// the vertical reactions sum to q times the area 1 (each printed to five digits).
TEST_F(AhmadShellConsoleTest, PressureOnAFaceGivesThePlateDeflectionAndReactions) {
  const double E = 1e7, nu = 0.3, h = 0.01, q = 1.0;
  const int layers = 10;
  const double D = E * h * h * h / (12 * (1 - nu * nu)) * (1.0 - 1.0 / (layers * layers));
  const double w_plate = 0.00406 * q / D;
  struct Case {
    const char* type;
    bool top;
    double tolerance;
  };
  for (const Case c : {Case{"ZKAhmadElement32S8", true, 0.015}, Case{"ZKAhmadElement32S8", false, 0.015},
                       Case{"ZKAhmadElement32L9", true, 0.015}}) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.top ? "face A" : "face B");
    ShellMesh mesh(4, 4, 1.0, 1.0, h);
    const std::string text = mesh.model(c.type, E, nu, layers) + face_selection(mesh, "face", c.top) +
                             "LOAD CASE 2 NAME \"plate\"\n  SUPPORT SIMPLE" + simple_supports(mesh) +
                             "\n  LOAD BOUNDARY GROUP 1 NODES \"face\" SURFACE Z " + number(-q) + "\n" + kLinearStep +
                             "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
                             "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = displacements(out);
    const int centre = mesh.top(4, 4);
    ASSERT_EQ(u.count(centre), 1u) << out << msg;
    ASSERT_GE(u.at(centre).size(), 3u);
    EXPECT_NEAR(-u.at(centre)[2] / w_plate, 1.0, c.tolerance) << "w = " << -u.at(centre)[2] << ", plate " << w_plate;
    const auto r = reactions(out, 3);
    ASSERT_FALSE(r.empty()) << out;
    double sum = 0.0;
    for (const auto& [node, value] : r) sum += value;
    EXPECT_NEAR(sum, q * 1.0, 1e-4 * q) << out;
  }
}

// A membrane patch: [0, 2] x [0, 1], 2 x 2 elements, h = 0.1, E = 1000, nu = 0.25, two
// layers. The edge x = 2 is pulled by p = 2 per unit area of its side faces (SURFACE X p on
// the nodes of both faces there: each side face is a six-node quadrilateral of its four
// corners and its two mid-edge nodes). Held at x = 0 along x on both faces, at the corner
// (0, 0) along y on both faces, and flat (w = 0 on face A). The stress is sigma_xx = p
// everywhere, exactly, with u = p x / E and v = -nu p y / E. The nodal fit through the
// thickness reproduces a constant (its functions add up to one), so every node of every
// element gets sigma_xx = p and no other component, and the resultants n_x = p h and
// nothing else. The four points of the 2 x 2 rule cannot fix the eight in-plane functions
// of a face: there the fit takes the four corners' bilinear functions (eight points of two
// layers, at least 8 / 1.5) and a mid-edge node the mean of its edge's corners. With a
// single layer the two faces cannot be told apart: its in-plane fit goes to both nodes of
// each pair. The face centres of the nine-node layout take the value at the centre of the
// fit.
TEST_F(AhmadShellConsoleTest, ConstantStressPatchIsSmoothedToTheConstant) {
  const double E = 1000.0, nu = 0.25, h = 0.1, p = 2.0, lx = 2.0, ly = 1.0;
  struct Case {
    const char* type;
    int layers;
    size_t nodes;  // per element
  };
  for (const Case c : {Case{"ZKAhmadElement33S8", 2, 16}, Case{"ZKAhmadElement22S8", 2, 16},
                       Case{"ZKAhmadElement33S8", 1, 16}, Case{"ZKAhmadElement33L9", 2, 18}}) {
    SCOPED_TRACE(c.type);
    ShellMesh mesh(2, 2, lx, ly, h);
    std::string text = mesh.model(c.type, E, nu, c.layers);
    std::string edge = "SELECTION \"edge\" LIST";
    for (int j = 0; j <= 4; ++j)
      edge += " " + std::to_string(mesh.top(4, j)) + " " + std::to_string(mesh.bottom(4, j));
    text += edge + " ;\nLOAD CASE 2 NAME \"pull\"\n  SUPPORT SIMPLE";
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 4; ++i) {
        if (mesh.top(i, j) == 0) continue;
        const std::string a = std::to_string(mesh.top(i, j)), b = std::to_string(mesh.bottom(i, j));
        text += " NODE " + a + " DOF 3 VALUE 0";
        if (i == 0) text += " NODE " + a + " DOF 1 VALUE 0 NODE " + b + " DOF 1 VALUE 0";
        if (i == 0 && j == 0) text += " NODE " + a + " DOF 2 VALUE 0 NODE " + b + " DOF 2 VALUE 0";
      }
    text += "\n  LOAD BOUNDARY GROUP 1 NODES \"edge\" SURFACE X " + number(p) + "\n" + kLinearStep +
            "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
            "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"STRESS\" END\n"
            "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_SHELL\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = displacements(out);
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 4; ++i) {
        if (mesh.top(i, j) == 0) continue;
        ASSERT_EQ(u.count(mesh.top(i, j)), 1u) << out;
        EXPECT_NEAR(u.at(mesh.top(i, j))[0], p * (lx * i / 4) / E, 1e-6 * p * lx / E) << i << " " << j;
        EXPECT_NEAR(u.at(mesh.top(i, j))[1], -nu * p * (ly * j / 4) / E, 1e-6 * p * lx / E) << i << " " << j;
      }
    const auto stress = request_table(out, "STRESS", 3);
    ASSERT_EQ(stress.size(), 4 * c.nodes) << out;
    for (const auto& [key, values] : stress) {
      ASSERT_GE(values.size(), 3u) << out;
      EXPECT_NEAR(values[0], p, 1e-6 * p) << "element " << key[1] << " node " << key[2];
      for (size_t k = 1; k < values.size(); ++k)
        EXPECT_NEAR(values[k], 0.0, 1e-6 * p) << "element " << key[1] << " node " << key[2] << " item " << k + 1;
    }
    const auto resultants = request_table(out, "M_N_Q_SHELL", 3);
    ASSERT_EQ(resultants.size(), 4 * c.nodes) << out;
    for (const auto& [key, values] : resultants) {
      ASSERT_EQ(values.size(), 9u) << out;
      EXPECT_NEAR(values[0], p * h, 1e-6 * p * h) << "element " << key[1] << " node " << key[2];
      for (size_t k = 1; k < 9; ++k)
        EXPECT_NEAR(values[k], 0.0, 1e-6 * p * h) << "element " << key[1] << " node " << key[2] << " item " << k + 1;
    }
  }
}

// Line loads on the strip of the tip-moment test (clamped at x = 0, 4 x 1 elements): a
// load P = 3 per unit length down the tip edge of face A (three nodes, a three-node line
// element of the last element) and a load p = 5 per unit length along x up the tip corner
// pair (x = 1, y = 0; a two-node line element through the thickness, whose class comes
// with the basic 3D element library). The clamp carries each whole: the vertical
// reactions sum to P times the width 0.2, the axial ones to minus p times h = 0.02.
TEST_F(AhmadShellConsoleTest, LineLoadsOnEdgesAreCarriedByTheSupports) {
  const double E = 3e7, width = 0.2, h = 0.02, P = 3.0, p = 5.0;
  ShellMesh mesh(4, 1, 1.0, width, h);
  std::string text = mesh.model("ZKAhmadElement32S8", E, 0.0, 8);
  text.insert(text.find("DLL TYPE \"ZKElements_3D_Extended\""), "DLL TYPE \"ZKElements_3D_Basic\" LOAD\n");
  text += "SELECTION \"tip\" LIST " + std::to_string(mesh.top(8, 0)) + " " + std::to_string(mesh.top(8, 1)) + " " +
          std::to_string(mesh.top(8, 2)) + " ;\nSELECTION \"pair\" LIST " + std::to_string(mesh.top(8, 0)) + " " +
          std::to_string(mesh.bottom(8, 0)) + " ;\nLOAD CASE 2 NAME \"lines\"\n  SUPPORT SIMPLE";
  for (int j = 0; j <= 2; ++j) {
    const std::string a = std::to_string(mesh.top(0, j)), b = std::to_string(mesh.bottom(0, j));
    text += " NODE " + a + " DOF 1 VALUE 0 NODE " + a + " DOF 2 VALUE 0 NODE " + a + " DOF 3 VALUE 0";
    text += " NODE " + b + " DOF 1 VALUE 0 NODE " + b + " DOF 2 VALUE 0";
  }
  text += "\n  LOAD BOUNDARY GROUP 1 NODES \"tip\" EDGE Z " + number(-P) +
          "\n  LOAD BOUNDARY GROUP 1 NODES \"pair\" EDGE X " + number(p) + "\n" + kLinearStep +
          "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  double sum[3] = {0.0, 0.0, 0.0};
  for (int c = 1; c <= 3; ++c)
    for (const auto& [node, value] : reactions(out, c)) sum[c - 1] += value;
  EXPECT_NEAR(sum[2], P * width, 1e-4 * P * width) << out;
  EXPECT_NEAR(sum[0], -p * h, 1e-4 * p * h) << out;
  EXPECT_NEAR(sum[1], 0.0, 1e-4 * p * h) << out;
}

// A surface load on the eight face-A nodes of the tip element of the strip and one node
// more: one of its face-B corners, or for the nine-node Lagrange layout the face-A centre
// that the preparation added (the node id map gives the centres the ids from 1000001 on,
// element by element, face A first: 1000007 for the fourth element). The loaded
// face leaves a loaded node outside, which a load on one face only refuses with message
// 342 (the step reports the element and applies nothing of it); a load allowed on several
// faces loads face A by its eight nodes and leaves the lone node, which forms no face: the
// vertical reactions sum to q times the element's area 0.25 x 0.2.
TEST_F(AhmadShellConsoleTest, SurfaceLoadBeyondOneFaceNeedsMultiple) {
  const double q = 2.0;
  ShellMesh mesh(4, 1, 1.0, 0.2, 0.02);
  struct Case {
    const char* type;
    int extra;
  };
  for (const Case c : {Case{"ZKAhmadElement32S8", mesh.bottom(8, 0)}, Case{"ZKAhmadElement32L9", 1000007}}) {
    SCOPED_TRACE(c.type);
    std::string list = "SELECTION \"face\" LIST";
    for (int j = 0; j <= 2; ++j)
      for (int i = 6; i <= 8; ++i)
        if (mesh.top(i, j) != 0) list += " " + std::to_string(mesh.top(i, j));
    list += " " + std::to_string(c.extra) + " ;\n";
    for (const bool multiple : {false, true}) {
      SCOPED_TRACE(multiple ? "MULTIPLE YES" : "one face");
      std::string text = mesh.model(c.type, 3e7, 0.0, 8) + list + "LOAD CASE 2 NAME \"q\"\n  SUPPORT SIMPLE";
      for (int j = 0; j <= 2; ++j) {
        const std::string a = std::to_string(mesh.top(0, j)), b = std::to_string(mesh.bottom(0, j));
        text += " NODE " + a + " DOF 1 VALUE 0 NODE " + a + " DOF 2 VALUE 0 NODE " + a + " DOF 3 VALUE 0";
        text += " NODE " + b + " DOF 1 VALUE 0 NODE " + b + " DOF 2 VALUE 0";
      }
      text += "\n  LOAD BOUNDARY GROUP 1 NODES \"face\" SURFACE Z " + number(-q) +
              (multiple ? " MULTIPLE YES" : "") + "\n" + kLinearStep +
              "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
      const int status = run_job(text);
      if (!multiple) {
        EXPECT_NE(msg.find("Boundary element load applied to more surfaces or edges within single Load Boundary"),
                  std::string::npos)
            << msg << output;
        continue;
      }
      ASSERT_EQ(status, 0) << output << msg;
      EXPECT_EQ(msg.find("Boundary element load applied"), std::string::npos) << msg;
      double sum = 0.0;
      for (const auto& [node, value] : reactions(out, 3)) sum += value;
      EXPECT_NEAR(sum, q * 0.25 * 0.2, 1e-4 * q * 0.05) << out;
    }
  }
}

// The preparation builds each pair's frame with the geometry's reference formulas, taken at
// the mean of the element's nodes: a reference along the flat plate's normal (z) leaves no
// direction in the plate and stops the preparation itself; one along x, or a formula in
// the coordinates that gives x, prepares the shells.
TEST_F(AhmadShellConsoleTest, PreparationUsesTheReferenceFormulas) {
  ShellMesh mesh(2, 2, 1.0, 1.0, 0.01);
  struct Case {
    const char* what;
    const char* formulas;
    bool prepared;
  };
  const Case cases[] = {
      {"along the normal", " REF_V1_X_EQN \"0\" REF_V1_Y_EQN \"0\" REF_V1_Z_EQN \"1\"", false},
      {"along x", " REF_V1_X_EQN \"1\" REF_V1_Y_EQN \"0\" REF_V1_Z_EQN \"0\"", true},
      {"in the coordinates", " REF_V1_X_EQN \"1+x*x\" REF_V1_Y_EQN \"z\" REF_V1_Z_EQN \"z\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = mesh.model("ZKAhmadElement32S8", 1e7, 0.3, 4);
    const std::string::size_type at = text.find(" ;\n", text.find("TYPE \"LayeredShell\""));
    ASSERT_NE(at, std::string::npos);
    text.insert(at, c.formulas);
    const int status = run_job(text);
    const bool stopped = msg.find("NULL VECTOR; PROBABLY BAD SHELL SHAPE") != std::string::npos;
    EXPECT_EQ(stopped, !c.prepared) << msg << output;
    if (c.prepared) EXPECT_EQ(status, 0) << msg << output;
  }
}

// The resultants of the cantilever strip of the test above (tip moment M = 2, width 0.2,
// h = 0.02, eight layers) in pure bending: the layer stresses are E kappa z_h at the layer
// centres, whose moment sum, the mean of sigma_xx t z through the thickness, is M / b for
// the layered stiffness the element is built with, at every node; their plain mean, the
// membrane force n_x, is zero, and so are the other resultants. Results are taken on the
// current geometry, which the step has moved by its displacements: the strip is made stiff
// (E = 3e10, strains below 5e-6) so that the change of shape stays far below the tolerances.
// The 2 x 2 rule fits the resultants over the corner functions, the mid-edge nodes taking
// the means of their corners.
TEST_F(AhmadShellConsoleTest, BendingResultantsOfTheCantileverStrip) {
  const double E = 3e10, L = 1.0, width = 0.2, h = 0.02, M = 2.0;
  const int layers = 8;
  const double EI = E * width * h * h * h / 12.0 * (1.0 - 1.0 / (layers * layers));
  for (const char* type : {"ZKAhmadElement33S8", "ZKAhmadElement22S8"}) {
    SCOPED_TRACE(type);
    ShellMesh mesh(4, 1, L, width, h);
    run_cantilever(mesh.model(type, E, 0.0, layers), mesh, h, M, L, EI,
                   "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_SHELL\" END\n");
    const auto resultants = request_table(out, "M_N_Q_SHELL", 3);
    ASSERT_EQ(resultants.size(), 64u) << out;
    const double sigma_top = M / (width * h * h / 6.0);
    for (const auto& [key, values] : resultants) {
      ASSERT_EQ(values.size(), 9u) << out;
      EXPECT_NEAR(values[6], M / width, 1e-3 * M / width) << "element " << key[1] << " node " << key[2];
      for (size_t k = 0; k < 9; ++k)
        if (k != 6)
          EXPECT_NEAR(values[k], 0.0, 1e-4 * sigma_top * h)
              << "element " << key[1] << " node " << key[2] << " item " << k + 1;
    }
  }
}

// The element loop on eight threads computes each element as on one thread, and loads and
// results are assembled in element order: the printed displacements, reactions, nodal
// stresses and resultants of the pressed plate are the same, digit for digit.
TEST_F(AhmadShellConsoleTest, OneAndEightThreadsGiveTheSameResults) {
  ShellMesh mesh(4, 4, 1.0, 1.0, 0.01);
  const std::string text = mesh.model("ZKAhmadElement32S8", 1e7, 0.3, 4) + face_selection(mesh, "face", true) +
                           "LOAD CASE 2 NAME \"plate\"\n  SUPPORT SIMPLE" + simple_supports(mesh) +
                           "\n  LOAD BOUNDARY GROUP 1 NODES \"face\" SURFACE Z -1\n" + kLinearStep +
                           "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
                           "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"STRESS\" END\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_SHELL\" END\n";
  std::vector<std::map<std::vector<int>, std::vector<double>>> tables[2];
  for (int run_index = 0; run_index < 2; ++run_index) {
    const int threads = run_index == 0 ? 1 : 8;
    SCOPED_TRACE(threads);
    ASSERT_EQ(run_job("NUM_THREADS " + std::to_string(threads) + "\n" + text), 0) << output << msg;
    tables[run_index].push_back(request_table(out, "DISPLACEMENTS", 1));
    tables[run_index].push_back(request_table(out, "REACTIONS", 1));
    tables[run_index].push_back(request_table(out, "STRESS", 3));
    tables[run_index].push_back(request_table(out, "M_N_Q_SHELL", 3));
    for (const auto& table : tables[run_index]) EXPECT_FALSE(table.empty()) << out;
  }
  EXPECT_EQ(tables[0], tables[1]);
}

// The pair constraints of a shell node are made once in a model: when the elements of the
// right half of the pressed plate belong to a second element type of the same class (its
// own constraint load case, 10002) that shares the middle line of pairs, or when the
// preparation is asked twice (each run ties its pairs anew), the plate deflects as with
// one preparation of one type.
TEST_F(AhmadShellConsoleTest, PairsAreTiedOnceAcrossTypesAndPreparations) {
  ShellMesh mesh(4, 4, 1.0, 1.0, 0.01);
  auto loads = [&](int groups) {
    std::string text = face_selection(mesh, "face", true) + "LOAD CASE 2 NAME \"plate\"\n  SUPPORT SIMPLE" +
                       simple_supports(mesh) + "\n";
    for (int g = 1; g <= groups; ++g)
      text += "  LOAD BOUNDARY GROUP " + std::to_string(g) + " NODES \"face\" SURFACE Z -1\n";
    return text + "SET LINEAR\n";
  };
  const std::string output_request = "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"one type", mesh.model("ZKAhmadElement32S8", 1e7, 0.3, 4) + loads(1) +
                       "STEP ID 1 STATIC LOAD CASE 10001 * 1.0 2 * 1.0 EXECUTE\n" + output_request},
      {"two types", mesh.model("ZKAhmadElement32S8", 1e7, 0.3, 4, 2) + loads(2) +
                        "STEP ID 1 STATIC LOAD CASE 10001 * 1.0 10002 * 1.0 2 * 1.0 EXECUTE\n" + output_request},
      {"prepared twice", mesh.model("ZKAhmadElement32S8", 1e7, 0.3, 4) + "ELEMENT TYPE ID 1 PREPARE_CALCULATION\n" +
                             loads(1) + "STEP ID 1 STATIC LOAD CASE 10001 * 1.0 2 * 1.0 EXECUTE\n" + output_request}};
  std::map<int, std::vector<double>> reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run_job(c.text), 0) << output << msg;
    const auto u = displacements(out);
    ASSERT_EQ(u.size(), static_cast<size_t>(2 * mesh.na)) << out;
    if (reference.empty()) {
      reference = u;
      continue;
    }
    const double w = std::fabs(reference.at(mesh.top(4, 4))[2]);
    for (const auto& [node, values] : u) {
      ASSERT_EQ(values.size(), reference.at(node).size()) << node;
      for (size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(values[k], reference.at(node)[k], 1e-5 * w) << node;
    }
  }
}

// The cantilever strip of the tip-moment test stretched instead: the tip forces F / 2 on
// each face (shared 1/6, 4/6, 1/6 along the edge), nu = 0. The strain is uniform,
// eps_x = F / (E b h); the membrane strain, the mean of the paired face nodes' smoothed
// strains, is that strain at all 16 nodes of the four elements, to the printed digits.
TEST_F(AhmadShellConsoleTest, StretchedStripHasItsMembraneStrainAtEveryNode) {
  const double E = 3e7, L = 1.0, width = 0.2, h = 0.02, F = 6.0, eps = F / (E * width * h);
  ShellMesh mesh(4, 1, L, width, h);
  std::string text = mesh.model("ZKAhmadElement33S8", E, 0.0, 4) + "LOAD CASE 2 NAME \"stretch\"\n  SUPPORT SIMPLE";
  for (int j = 0; j <= 2; ++j) {
    const std::string a = std::to_string(mesh.top(0, j)), b = std::to_string(mesh.bottom(0, j));
    text += " NODE " + a + " DOF 1 VALUE 0 NODE " + a + " DOF 2 VALUE 0 NODE " + a + " DOF 3 VALUE 0";
    text += " NODE " + b + " DOF 1 VALUE 0 NODE " + b + " DOF 2 VALUE 0";
  }
  text += "\n  LOAD SIMPLE";
  const double share[3] = {1.0 / 6, 4.0 / 6, 1.0 / 6};
  for (int j = 0; j <= 2; ++j)
    for (int node : {mesh.top(8, j), mesh.bottom(8, j)})
      text += " NODE " + std::to_string(node) + " DOF 1 VALUE " + number(0.5 * F * share[j]);
  text += "\n" + std::string(kLinearStep) + "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"SHELL_MEMBRANE_STRAIN\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto membrane = request_table(out, "SHELL_MEMBRANE_STRAIN", 3, 6);
  ASSERT_EQ(membrane.size(), 64u) << out << msg;
  for (const auto& [key, values] : membrane) {
    EXPECT_NEAR(values[0], eps, 1e-6 * eps) << "element " << key[1] << " node " << key[2];
    for (size_t c = 1; c < values.size(); ++c)
      EXPECT_NEAR(values[c], 0.0, 1e-6 * eps) << "element " << key[1] << " node " << key[2] << " component " << c + 1;
  }
}

}  // namespace

namespace {

// The cantilever strip of the tip-moment test (four elements, two layers) pulled by F = 2
// along x, shared by its two faces, in two equal linear steps: the first stretches it by
// F L / (E b h), the second moves every node by as much again as the first, being worked
// out on the input shell and not on the one the first step left stretched. Twelve digits
// are printed.
TEST_F(AhmadShellConsoleTest, TwoLinearStepsAddUpOnTheInputShell) {
  const double L = 1.0, b = 0.2, h = 0.02, F = 2.0, E = 3e7;
  for (const char* type : {"ZKAhmadElement33S8", "ZKAhmadElement33L9"}) {
    SCOPED_TRACE(type);
    ShellMesh mesh(4, 1, L, b, h);
    std::string text = mesh.model(type, E, 0.0, 2) + "LOAD CASE 2 NAME \"pull\"\n  SUPPORT SIMPLE";
    for (int j = 0; j <= 2; ++j) {
      const std::string a = std::to_string(mesh.top(0, j)), c = std::to_string(mesh.bottom(0, j));
      text += " NODE " + a + " DOF 1 VALUE 0 NODE " + a + " DOF 2 VALUE 0 NODE " + a + " DOF 3 VALUE 0";
      text += " NODE " + c + " DOF 1 VALUE 0 NODE " + c + " DOF 2 VALUE 0";
    }
    text += "\n  LOAD SIMPLE";
    const double share[3] = {1.0 / 6, 4.0 / 6, 1.0 / 6};
    for (int j = 0; j <= 2; ++j)
      for (int node : {mesh.top(8, j), mesh.bottom(8, j)})
        text += " NODE " + std::to_string(node) + " DOF 1 VALUE " + number(0.5 * F * share[j]);
    text += std::string("\n") + kLinearStep + "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n" +
            "STEP ID 2 STATIC LOAD CASE 10001 * 1.0 2 * 1.0 EXECUTE\n"
            "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_wide(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string all = job_file("job.out");
    const auto steps = zk_console_test::request_tables(all, "DISPLACEMENTS", 1);
    ASSERT_EQ(steps.size(), 2u) << all;
    const int tip = mesh.top(8, 1);
    ASSERT_EQ(steps[0].count({tip}), 1u) << all;
    const double u1 = F * L / (E * b * h);
    EXPECT_NEAR(steps[0].at({tip})[0], u1, 1e-6 * u1);
    ASSERT_NO_FATAL_FAILURE(zk_console_test::expect_doubled(steps[0], steps[1], 1e-7 * u1));
  }
}

}  // namespace
