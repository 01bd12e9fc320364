// The solid shells through the console host, the cases of the layered shells repeated: a
// simply supported square plate under uniform pressure against the plate solution, a
// cantilever strip under a tip moment against the beam solution, the same strip of two
// materials against the composite bending stiffness, and the plate run on one and on
// eight threads.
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
using zk_console_test::number;
using zk_shell_test::elastic;
using zk_shell_test::equal_layers;
using zk_shell_test::ShellMesh;

class SolidShellConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// The plate input: side 1, h = 0.01, E = 1e7, nu = 0.3, uniform pressure q = 1 downwards
// on the top face, as a boundary load on the selection of the top-face nodes or as a body
// force q / h through the thickness. Hard simple support on the edges: w = 0 on both faces,
// on x = 0, 1 both faces keep v, on y = 0, 1 both keep u.
std::string plate_job(const ShellMesh& mesh, const char* type, int layers, bool body, int threads) {
  const double E = 1e7, nu = 0.3, q = 1.0;
  std::string text = (threads > 0 ? "NUM_THREADS " + std::to_string(threads) + "\n" : std::string()) +
                     mesh.model(type, equal_layers(layers), elastic(1, E, nu));
  if (!body) text += mesh.top_selection();
  text += "LOAD CASE 2 NAME \"plate\"\n  SUPPORT SIMPLE";
  const int g = 2 * mesh.nx;
  for (int j = 0; j <= g; ++j)
    for (int i = 0; i <= g; ++i) {
      if (mesh.top(i, j) == 0 || (i != 0 && i != g && j != 0 && j != g)) continue;
      for (int node : {mesh.top(i, j), mesh.bottom(i, j)}) {
        const std::string a = std::to_string(node);
        text += " NODE " + a + " DOF 3 VALUE 0";
        if (i == 0 || i == g) text += " NODE " + a + " DOF 2 VALUE 0";
        if (j == 0 || j == g) text += " NODE " + a + " DOF 1 VALUE 0";
      }
    }
  if (body)
    text += "\n  LOAD BODY GROUP 1 Z " + number(-q / mesh.h) + "\n ;";
  else
    text += "\n  LOAD BOUNDARY GROUP 1 NODES \"top\" SURFACE Z " + number(-q) + "\n ;";
  text +=
      "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  return text;
}

// Kirchhoff centre deflection of the simply supported square plate w = 0.00406 q a^4 / D
// (Timoshenko; the series does not depend on nu). The element's displacement is linear
// through the thickness, so its thickness strain is constant and cannot follow the
// bending stresses: with the three-dimensional law the bending stiffness is that of a
// constrained thickness, D = (lambda + 2 mu) h^3 / 12 = E (1 - nu) / ((1 + nu)(1 - 2 nu))
// h^3 / 12, 1.225 times the plate's for nu = 0.3. The ten equal layers integrate zeta^2
// at their centres, 2/3 (1 - 1/100), which softens the plate by that factor. The faces
// are integrated fully, 3 x 3, and lock in transverse shear at a side of 25 thicknesses
// per element: the sixteen-node elements (serendipity faces, without the x^2 y^2 term) of
// the 4 x 4 mesh are within 10 %, those of the 8 x 8 mesh within 0.5 %; the eighteen-node
// elements (nine-node faces, the two centres added by the preparation) of the 4 x 4 mesh
// within 2.5 %. The pressure on the top face (the face centres go with their faces) and
// the same pressure as a body force give the same consistent loads.
TEST_F(SolidShellConsoleTest, SimplySupportedPlateUnderPressure) {
  const double E = 1e7, nu = 0.3, h = 0.01, q = 1.0;
  const int layers = 10;
  const double D = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu)) * h * h * h / 12.0 * (1.0 - 1.0 / (layers * layers));
  const double w_plate = 0.00406 * q / D;
  struct Case {
    const char* type;
    int n;
    bool body;
    double tolerance;  // relative, tightening with the mesh
  };
  for (const Case c : {Case{"ZKIsoShellBrick16", 4, false, 0.1}, Case{"ZKIsoShellBrick16", 8, false, 0.005},
                       Case{"ZKIsoShellBrick16", 4, true, 0.1}, Case{"ZKIsoShellBrick18", 4, false, 0.025},
                       Case{"ZKIsoShellBrick18", 4, true, 0.025}}) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.n);
    SCOPED_TRACE(c.body ? "body force" : "surface load");
    ShellMesh mesh(c.n, c.n, 1.0, 1.0, h);
    ASSERT_EQ(run_job(plate_job(mesh, c.type, layers, c.body, 0)), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS");
    const int centre = mesh.top(c.n, c.n);
    ASSERT_EQ(u.count(centre), 1u) << out << msg;
    ASSERT_GE(u.at(centre).size(), 3u);
    const double w = -u.at(centre)[2];
    EXPECT_NEAR(w / w_plate, 1.0, c.tolerance) << "w = " << w << ", plate " << w_plate;
    // The thickness hardly changes under the pressure q / E.
    EXPECT_NEAR(u.at(mesh.bottom(c.n, c.n))[2], u.at(centre)[2], 1e-3 * w_plate);
  }
}

// Cantilever strip, length 1, width 0.2, h = 0.02, nu = 0, four elements along x, clamped
// at x = 0 (both faces keep u, v; the top face keeps w), tip moment M as a couple of
// face forces +-M/h along x, shared (1/6, 4/6, 1/6) over the three tip pairs; M = 0.002
// keeps the tip rotation at 5e-4, so that the deformed shape's curvature does not enter
// the resultants taken on it beyond 1e-3 of the moment. The curvature
// of a stack of layers of moduli E_k, thickness d and centres z_k (one point per layer):
// kappa = M A / (A D - B^2) with A = b sum E_k d, B = b sum E_k d z_k, D = b sum E_k d z_k^2,
// so the tip deflection is w = -kappa L^2 / 2 and the tip slope kappa L (the difference of
// the two faces' u over h). One material: kappa = M / (E b h^3/12 (1 - 1/n^2)), the beam
// solution with the layer factor. The quadratic element holds uniform bending exactly.
struct StripCase {
  const char* name;
  std::vector<std::pair<int, double>> layers;  // bottom up
  double E1, E2;                               // moduli of materials 1 and 2
  const char* depth = nullptr;  // given as twenty-node bricks turned by this depth setting
  bool nonlinear = false;       // geometrically nonlinear, solved by Newton-Raphson
  const char* type = "ZKIsoShellBrick16";
  int nodes = 16;          // of an element after the preparation
  bool full_brick = false;  // given as twenty-seven-node bricks
};

class SolidShellStripTest : public SolidShellConsoleTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(SolidShellStripTest, CantileverUnderTipMoment) {
  const StripCase& c = GetParam();
  const double L = 1.0, width = 0.2, h = 0.02, M = 0.002;
  double A = 0.0, B = 0.0, D = 0.0, below = -h / 2;
  for (const auto& [material, relative] : c.layers) {
    const double d = relative * h / 2, z = below + d / 2, E = material == 1 ? c.E1 : c.E2;
    A += width * E * d, B += width * E * d * z, D += width * E * d * z * z;
    below += d;
  }
  const double kappa = M * A / (A * D - B * B);
  ShellMesh mesh(4, 1, L, width, h);
  const std::string materials = elastic(1, c.E1, 0.0) + elastic(2, c.E2, 0.0);
  std::string text = c.full_brick        ? mesh.full_brick_model(c.type, c.layers, materials)
                     : c.depth == nullptr ? mesh.model(c.type, c.layers, materials)
                                          : mesh.brick_model(c.type, c.layers, materials, c.depth);
  text += mesh.tip_moment_case(M);
  if (c.nonlinear) text.replace(text.find("\" LINEAR\n"), 9, "\" NONLINEAR\n");
  text += c.nonlinear ? "\nSET NEWTON-RAPHSON FULL_NR ITERATION 20" : "\nSET LINEAR";
  text +=
      "\nSTEP ID 1 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_SHELL\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  const double w_tip = -kappa * L * L / 2, slope = kappa * L;
  // The resultants through the thickness at every element node: no normal force (within
  // 1e-3 of the force of the extreme fibres' stress over the thickness, 6 M / (b h)) and
  // the moment per unit width M / b (the stresses of the layer points weighted as the
  // stiffness weights them).
  const auto resultants = zk_console_test::request_table(out, "M_N_Q_SHELL", 3, 9);
  ASSERT_EQ(resultants.size(), 4u * static_cast<size_t>(c.nodes)) << out;
  for (const auto& [key, values] : resultants) {
    EXPECT_NEAR(values[0], 0.0, 1e-3 * 6 * M / (width * h)) << "element " << key[1] << " node " << key[2];
    EXPECT_NEAR(values[6] / (M / width), 1.0, 1e-3) << "element " << key[1] << " node " << key[2];
  }
  for (int j = 0; j <= 2; ++j) {
    const int a = mesh.top(8, j), b = mesh.bottom(8, j);
    ASSERT_EQ(u.count(a), 1u) << out << msg;
    ASSERT_EQ(u.count(b), 1u) << out << msg;
    EXPECT_NEAR(0.5 * (u.at(a)[2] + u.at(b)[2]) / w_tip, 1.0, 1e-3) << "tip pair " << j;
    EXPECT_NEAR((u.at(a)[0] - u.at(b)[0]) / h / slope, 1.0, 1e-3) << "tip pair " << j;
  }
}

// One material in eight layers; two materials of moduli 1e7 (bottom half) and 4e7 (top
// half), each in four layers, whose neutral axis lies 3h/20 above the middle; the same two
// halves as two layers of one point each; one material with the strip given as
// twenty-node bricks whose thickness runs along their r axis, turned by a fixed
// orientation or by detection along the vertical, then cut to sixteen nodes; one material
// with the nonlinear strains, whose tip rotation of 5e-4 leaves the linear solution within
// the tolerance; the turned bricks given to the eighteen-node type, cut to sixteen nodes
// and completed by the two generated face centres; twenty-seven-node bricks given to it,
// which keep their own face centres.
INSTANTIATE_TEST_SUITE_P(
    Layers, SolidShellStripTest,
    ::testing::Values(StripCase{"OneMaterial", equal_layers(8), 3e7, 3e7},
                      StripCase{"TwoMaterials",
                                {{1, 0.25}, {1, 0.25}, {1, 0.25}, {1, 0.25}, {2, 0.25}, {2, 0.25}, {2, 0.25}, {2, 0.25}},
                                1e7,
                                4e7},
                      StripCase{"TwoLayers", {{1, 1.0}, {2, 1.0}}, 1e7, 4e7},
                      StripCase{"BricksTurnedByR", equal_layers(8), 3e7, 3e7, "SET_DEPTH_R"},
                      StripCase{"BricksTurnedByDetection", equal_layers(8), 3e7, 3e7,
                                "DETECT_DEPTH DETECT_VECTOR 0 0 1"},
                      StripCase{"GeometricallyNonlinear", equal_layers(8), 3e7, 3e7, nullptr, true},
                      StripCase{"EighteenNodesFromBricks", equal_layers(8), 3e7, 3e7, "SET_DEPTH_R", false,
                                "ZKIsoShellBrick18", 18},
                      StripCase{"EighteenNodesFromFullBricks", equal_layers(8), 3e7, 3e7, nullptr, false,
                                "ZKIsoShellBrick18", 18, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A bimetal strip under a uniform temperature T = 20: the bottom half of modulus 1e7 and
// expansion 1e-5, the top half of 4e7 and 2e-5, four layers each, nu = 0, held only against
// rigid motion at its root (the top middle node in x, y, z, the bottom one below it in x
// and y, the top corner at y = 0 in x). Each layer point takes its own material's
// expansion: with N_T = b sum E_k d alpha_k T and M_T = b sum E_k d alpha_k T z_k, the free
// strip takes the mid-plane strain e0 and the curvature kappa of A e0 + B kappa = N_T,
// B e0 + D kappa = M_T (A, B, D as for the moment). Along the middle line (y = b/2) the top
// face sinks by kappa x^2 / 2, and the faces' u differ by kappa h x.
TEST_F(SolidShellConsoleTest, BimetalStripUnderTemperature) {
  const double L = 1.0, width = 0.2, h = 0.02, T = 20.0;
  const double E[3] = {0.0, 1e7, 4e7}, alpha[3] = {0.0, 1e-5, 2e-5};
  std::vector<std::pair<int, double>> layers;
  for (int k = 0; k < 8; ++k) layers.push_back({k < 4 ? 1 : 2, 0.25});
  double A = 0.0, B = 0.0, D = 0.0, NT = 0.0, MT = 0.0, below = -h / 2;
  for (const auto& [material, relative] : layers) {
    const double d = relative * h / 2, z = below + d / 2, Ek = E[material];
    A += width * Ek * d, B += width * Ek * d * z, D += width * Ek * d * z * z;
    NT += width * Ek * d * alpha[material] * T, MT += width * Ek * d * alpha[material] * T * z;
    below += d;
  }
  const double kappa = (A * MT - B * NT) / (A * D - B * B);
  ShellMesh mesh(4, 1, L, width, h);
  std::string materials;
  for (int m = 1; m <= 2; ++m)
    materials += "MATERIAL ID " + std::to_string(m) + " NAME \"m" + std::to_string(m) +
                 "\" TYPE \"ZK3DElastIsotropic\" E " + number(E[m]) + " MU 0 ALPHA " + number(alpha[m]) + "\n";
  std::string text = mesh.model("ZKIsoShellBrick16", layers, materials);
  const std::string a = std::to_string(mesh.top(0, 1)), b = std::to_string(mesh.bottom(0, 1)),
                    c = std::to_string(mesh.top(0, 0));
  text += "LOAD CASE 2 NAME \"heat\"\n  SUPPORT SIMPLE NODE " + a + " DOF 1 VALUE 0 NODE " + a + " DOF 2 VALUE 0 NODE " +
          a + " DOF 3 VALUE 0 NODE " + b + " DOF 1 VALUE 0 NODE " + b + " DOF 2 VALUE 0 NODE " + c +
          " DOF 1 VALUE 0\n  LOAD TEMPERATURE GROUP 1 VALUE " + number(T) + "\n ;";
  text +=
      "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  for (int i = 2; i <= 8; i += 2) {
    const double x = L * i / 8;
    const int top = mesh.top(i, 1), bottom = mesh.bottom(i, 1);
    ASSERT_EQ(u.count(top), 1u) << out << msg;
    ASSERT_EQ(u.count(bottom), 1u) << out << msg;
    EXPECT_NEAR(u.at(top)[2] / (-kappa * x * x / 2), 1.0, 1e-3) << "x = " << x;
    EXPECT_NEAR((u.at(top)[0] - u.at(bottom)[0]) / (kappa * h * x), 1.0, 1e-3) << "x = " << x;
  }
}

// The strip of one material in eight layers as twelve-node wedges, each element cell cut
// along its diagonal into two triangles (corners counter-clockwise seen from above, then
// the mid-edge nodes 1-2, 2-3, 3-1): the six-node faces hold uniform bending exactly too.
TEST_F(SolidShellConsoleTest, WedgeStripUnderTipMoment) {
  const double L = 1.0, width = 0.2, h = 0.02, M = 2.0, E = 3e7;
  const int nx = 4, gx = 2 * nx + 1, gy = 3, per_face = gx * gy;
  auto top = [&](int i, int j) { return j * gx + i + 1; };
  auto bottom = [&](int i, int j) { return top(i, j) + per_face; };
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
      "JOINT COORDINATES";
  for (int face = 0; face < 2; ++face)
    for (int j = 0; j < gy; ++j)
      for (int i = 0; i < gx; ++i)
        text += " " + std::to_string(face == 0 ? top(i, j) : bottom(i, j)) + " " + number(L * i / (gx - 1)) + " " +
                number(width * j / (gy - 1)) + " " + number(face == 0 ? 0.5 * h : -0.5 * h);
  text += "\nELEMENT TYPE ID 1 NAME \"SHELL\" TYPE \"ZKIsoShellWedge12\" LINEAR\n";
  text += "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\"";
  for (int l = 1; l <= 8; ++l) text += " SOLID LAYER " + std::to_string(l) + " MATERIAL 1 THICKNESS 0.25";
  text += " ;\n" + elastic(1, E, 0.0) + "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 12";
  int e = 0;
  for (int ex = 0; ex < nx; ++ex) {
    const int i = 2 * ex;
    const int triangles[2][6][2] = {{{i, 0}, {i + 2, 0}, {i + 2, 2}, {i + 1, 0}, {i + 2, 1}, {i + 1, 1}},
                                    {{i, 0}, {i + 2, 2}, {i, 2}, {i + 1, 1}, {i + 1, 2}, {i, 1}}};
    for (const auto& t : triangles) {
      text += " " + std::to_string(++e);
      for (int k = 0; k < 3; ++k) text += " " + std::to_string(top(t[k][0], t[k][1]));
      for (int k = 0; k < 3; ++k) text += " " + std::to_string(bottom(t[k][0], t[k][1]));
      for (int k = 3; k < 6; ++k) text += " " + std::to_string(top(t[k][0], t[k][1]));
      for (int k = 3; k < 6; ++k) text += " " + std::to_string(bottom(t[k][0], t[k][1]));
    }
  }
  text += "\nELEMENT TYPE ID 1 PREPARE_CALCULATION\nLOAD CASE 2 NAME \"moment\"\n  SUPPORT SIMPLE";
  for (int j = 0; j < gy; ++j) {
    const std::string a = std::to_string(top(0, j)), b = std::to_string(bottom(0, j));
    text += " NODE " + a + " DOF 1 VALUE 0 NODE " + a + " DOF 2 VALUE 0 NODE " + a + " DOF 3 VALUE 0";
    text += " NODE " + b + " DOF 1 VALUE 0 NODE " + b + " DOF 2 VALUE 0";
  }
  text += "\n  LOAD SIMPLE";
  const double share[3] = {1.0 / 6, 4.0 / 6, 1.0 / 6};
  for (int j = 0; j < gy; ++j) {
    const double f = M * share[j] / h;
    text += " NODE " + std::to_string(top(gx - 1, j)) + " DOF 1 VALUE " + number(f);
    text += " NODE " + std::to_string(bottom(gx - 1, j)) + " DOF 1 VALUE " + number(-f);
  }
  text +=
      "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  const double kappa = M / (E * width * h * h * h / 12.0 * (1.0 - 1.0 / 64));
  for (int j = 0; j < gy; ++j) {
    const int a = top(gx - 1, j), b = bottom(gx - 1, j);
    ASSERT_EQ(u.count(a), 1u) << out << msg;
    ASSERT_EQ(u.count(b), 1u) << out << msg;
    EXPECT_NEAR(0.5 * (u.at(a)[2] + u.at(b)[2]) / (-kappa * L * L / 2), 1.0, 1e-3) << "tip pair " << j;
    EXPECT_NEAR((u.at(a)[0] - u.at(b)[0]) / h / (kappa * L), 1.0, 1e-3) << "tip pair " << j;
  }
}

// A pressure q = 1 along -z on the nodes of the top face and of the side face x = 1 of one
// element (side 1, h = 0.1) whose bottom face is held: one boundary load covering two faces
// is refused with message 342, unless it allows several surfaces; then both faces carry it
// and the reactions balance q (1 + h) along z.
TEST_F(SolidShellConsoleTest, SurfaceLoadOnTwoFaces) {
  ShellMesh mesh(1, 1, 1.0, 1.0, 0.1);
  for (const bool multiple : {false, true}) {
    SCOPED_TRACE(multiple ? "several surfaces" : "one surface");
    std::string text = mesh.model("ZKIsoShellBrick16", equal_layers(2), elastic(1, 1e7, 0.0));
    text += "SELECTION \"faces\" LIST";
    for (int k = 1; k <= mesh.na; ++k) text += " " + std::to_string(k);
    for (int j = 0; j <= 2; ++j) text += " " + std::to_string(mesh.bottom(2, j));
    text += " ;\nLOAD CASE 1 NAME \"pressure\"\n  SUPPORT SIMPLE";
    for (int k = mesh.na + 1; k <= 2 * mesh.na; ++k)
      for (int d = 1; d <= 3; ++d) text += " NODE " + std::to_string(k) + " DOF " + std::to_string(d) + " VALUE 0";
    text += std::string("\n  LOAD BOUNDARY GROUP 1 NODES \"faces\" SURFACE Z -1") + (multiple ? " MULTIPLE YES" : "") +
            "\n ;\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
            "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    const int status = run_job(text);
    const bool refused =
        msg.find("Boundary element load applied to more surfaces or edges within single Load Boundary command") !=
        std::string::npos;
    if (!multiple) {
      EXPECT_TRUE(refused) << msg << output;
      continue;
    }
    ASSERT_EQ(status, 0) << output << msg;
    EXPECT_FALSE(refused) << msg;
    double sum = 0.0;
    for (const auto& [node, values] : node_table(out, "REACTIONS", 3)) sum += values[2];
    EXPECT_NEAR(sum, 1.1, 1e-6) << out;  // the table prints seven digits
  }
}

// A group of solid shells needs a layered geometry: a plain solid one is refused by the
// preparation with message 360 naming the geometry and the group.
TEST_F(SolidShellConsoleTest, PlainGeometryIsRefused) {
  ShellMesh mesh(1, 1, 1.0, 1.0, 0.1);
  std::string text = mesh.model("ZKIsoShellBrick16", equal_layers(2), elastic(1, 1e7, 0.0));
  const size_t at = text.find("GEOMETRY ID 1");
  text.replace(at, text.find('\n', at) - at, "GEOMETRY ID 1 NAME \"solid\" TYPE \"3D\"");
  run_job(text);
  const size_t found = msg.find("Invalid ");
  ASSERT_NE(found, std::string::npos) << msg << output;
  EXPECT_NE(msg.find(" used for ", found), std::string::npos) << msg;
}

// The nonlinear strip of eight elements (L = 1, b = 0.2, h = 0.02, nu = 0, eight layers)
// under the tip couple of face forces along x whose moment is M0 = E I_n / L, I_n =
// b h^3 / 12 (1 - 1/64) the layer points' inertia, applied in ten equal steps. The forces
// keep their direction, so about the turned tip they make M0 cos phi and the strip bends
// into the arc of phi = cos phi: phi = 0.7390851. The tip faces' middle pair gives the
// rotation within 1 % (the sixteen-node section and the loaded end) and the middle of the
// tip section moves by u_x = L (sin(phi) / phi - 1), u_z = -L (1 - cos phi) / phi within
// 0.5 % of L. The layer stresses are kept in the shell frame of the moved element: turned
// by each step's deformation as well they would turn twice, and the tip's rotation would
// miss the arc's by 2 %.
TEST_F(SolidShellConsoleTest, TipCoupleBendsTheNonlinearStripIntoAnArc) {
  const double L = 1.0, width = 0.2, h = 0.02, E = 3e7;
  const int steps = 10;
  const double M0 = E * width * h * h * h / 12.0 * (1.0 - 1.0 / 64.0) / L;
  double phi = 0.7;
  for (int i = 0; i < 50; ++i) phi -= (phi - std::cos(phi)) / (1.0 + std::sin(phi));
  ShellMesh mesh(8, 1, L, width, h);
  std::string text = mesh.model("ZKIsoShellBrick16", equal_layers(8), elastic(1, E, 0.0));
  text.replace(text.find("\" LINEAR\n"), 9, "\" NONLINEAR\n");
  text += mesh.tip_moment_case(M0 / steps);
  text += std::string("\n") + zk_console_test::kTightNewton;
  for (int i = 1; i <= steps; ++i) text += "STEP ID " + std::to_string(i) + " STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
  text += "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  const int a = mesh.top(16, 1), b = mesh.bottom(16, 1);
  ASSERT_EQ(u.count(a), 1u) << out << msg;
  ASSERT_EQ(u.count(b), 1u) << out << msg;
  const std::vector<double>&top = u.at(a), &bottom = u.at(b);
  EXPECT_NEAR(std::atan2(top[0] - bottom[0], h + top[2] - bottom[2]), phi, 0.01 * phi);
  EXPECT_NEAR(0.5 * (top[0] + bottom[0]), L * (std::sin(phi) / phi - 1.0), 0.005 * L);
  EXPECT_NEAR(0.5 * (top[2] + bottom[2]), -L * (1.0 - std::cos(phi)) / phi, 0.005 * L);
}

// The plate with its surface load on one and on eight threads prints the same table.
TEST_F(SolidShellConsoleTest, OneAndEightThreadsGiveTheSameResults) {
  ShellMesh mesh(4, 4, 1.0, 1.0, 0.01);
  ASSERT_EQ(run_job(plate_job(mesh, "ZKIsoShellBrick16", 4, false, 1)), 0) << output << msg;
  const auto one = node_table(out, "DISPLACEMENTS");
  ASSERT_FALSE(one.empty()) << out;
  ASSERT_EQ(run_job(plate_job(mesh, "ZKIsoShellBrick16", 4, false, 8)), 0) << output << msg;
  EXPECT_EQ(node_table(out, "DISPLACEMENTS"), one);
}

}  // namespace
