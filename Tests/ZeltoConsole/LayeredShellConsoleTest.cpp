// The layered shells with director vectors through the console host: the simply supported
// square plate under uniform pressure against the plate series solution, the cantilever
// strip under a tip moment against beam theory (one material and two materials of
// different moduli), and the same plate loaded on its surface run with 1 and 8 threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::number;

// A flat shell on [0, lx] x [0, ly] at z = 0 on a grid of (2 nx + 1) x (2 ny + 1) points:
// eight- or nine-node quadrilaterals (corners (+,+), (-,+), (-,-), (+,-) in x, y, then the
// mid-sides 1-2, 2-3, 3-4, 4-1 and the centre) or two six-node triangles per cell.
struct Mesh {
  int nx, ny;
  double lx, ly;
  int nodes;  // 8, 9 or 6 (triangles)
  int id(int i, int j) const { return j * (2 * nx + 1) + i + 1; }
  bool used(int i, int j) const { return nodes != 8 || i % 2 == 0 || j % 2 == 0; }
  const char* type() const {
    return nodes == 9 ? "ZKIsoShellQuad<xxxxxxxxx>" : nodes == 8 ? "ZKIsoShellQuad<xxxxxxxx>"
                                                                  : "ZKIsoShellTriangle<xxxxxx>";
  }
  std::string joints() const {
    std::string text = "JOINT COORDINATES";
    for (int j = 0; j <= 2 * ny; ++j)
      for (int i = 0; i <= 2 * nx; ++i)
        if (used(i, j))
          text += " " + std::to_string(id(i, j)) + " " + number(lx * i / (2 * nx)) + " " +
                  number(ly * j / (2 * ny)) + " 0";
    return text + "\n";
  }
  std::string incidences() const {
    std::string text = "ELEMENT INCIDENCES NNODES " + std::to_string(nodes);
    int e = 0;
    auto element = [&](std::initializer_list<std::pair<int, int>> points) {
      text += " " + std::to_string(++e);
      for (const auto& [i, j] : points) text += " " + std::to_string(id(i, j));
    };
    for (int ey = 0; ey < ny; ++ey)
      for (int ex = 0; ex < nx; ++ex) {
        const int i = 2 * ex, j = 2 * ey;
        if (nodes == 6) {
          element({{i, j}, {i + 2, j}, {i, j + 2}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}});
          element({{i + 2, j + 2}, {i, j + 2}, {i + 2, j}, {i + 1, j + 2}, {i + 1, j + 1}, {i + 2, j + 1}});
        } else if (nodes == 8) {
          element({{i + 2, j + 2}, {i, j + 2}, {i, j}, {i + 2, j}, {i + 1, j + 2}, {i, j + 1}, {i + 1, j},
                   {i + 2, j + 1}});
        } else {
          element({{i + 2, j + 2}, {i, j + 2}, {i, j}, {i + 2, j}, {i + 1, j + 2}, {i, j + 1}, {i + 1, j},
                   {i + 2, j + 1}, {i + 1, j + 1}});
        }
      }
    return text + "\n";
  }
};

// The model head: libraries, nodes, the shell type, a layered geometry of the given layers
// (relative thicknesses summing to 2 and their materials), the materials and the group.
std::string model(const Mesh& mesh, double h, const std::vector<std::pair<int, double>>& layers,
                  const std::vector<std::pair<double, double>>& materials, const char* extra) {
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n" +
      mesh.joints() + "ELEMENT TYPE ID 1 NAME \"SHELL\" TYPE \"" + mesh.type() + "\" LINEAR\n" +
      "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\"";
  for (size_t l = 0; l < layers.size(); ++l)
    text += " SOLID LAYER " + std::to_string(l + 1) + " MATERIAL " + std::to_string(layers[l].first) +
            " THICKNESS " + number(layers[l].second);
  text += " THICKNESS_EQN \"" + number(h) + "\" " + extra + " ;\n";
  for (size_t m = 0; m < materials.size(); ++m)
    text += "MATERIAL ID " + std::to_string(m + 1) + " NAME \"m" + std::to_string(m + 1) +
            "\" TYPE \"ZK3DElastIsotropic\" E " + number(materials[m].first) + " MU " +
            number(materials[m].second) + "\n";
  text += "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" + mesh.incidences();
  return text;
}

const char* const kStep =
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";

class LayeredShellConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// Hard simple support on the four edges of the plate: w = 0; on x = 0, 1 also v and the
// rotation about x (dof 4, v1 = x on the flat plate), on y = 0, 1 u and the rotation about
// y (dof 5, v2 = y).
std::string plate_supports(const Mesh& mesh) {
  std::string text = "  SUPPORT SIMPLE";
  const int gx = 2 * mesh.nx, gy = 2 * mesh.ny;
  for (int j = 0; j <= gy; ++j)
    for (int i = 0; i <= gx; ++i) {
      if (!mesh.used(i, j) || (i != 0 && i != gx && j != 0 && j != gy)) continue;
      const std::string a = std::to_string(mesh.id(i, j));
      text += " NODE " + a + " DOF 3 VALUE 0";
      if (i == 0 || i == gx) text += " NODE " + a + " DOF 2 VALUE 0 NODE " + a + " DOF 4 VALUE 0";
      if (j == 0 || j == gy) text += " NODE " + a + " DOF 1 VALUE 0 NODE " + a + " DOF 5 VALUE 0";
    }
  return text + "\n";
}

// The clamp of a strip of one element row at x = 0: all five dofs of its end nodes.
std::string clamped_end(const Mesh& mesh) {
  std::string text = "  SUPPORT SIMPLE";
  for (int j = 0; j <= 2; ++j)
    if (mesh.used(0, j))
      for (int d = 1; d <= 5; ++d)
        text += " NODE " + std::to_string(mesh.id(0, j)) + " DOF " + std::to_string(d) + " VALUE 0";
  return text;
}

// The tip loads of such a strip at grid column i: the total along dof d shared 1/6, 4/6,
// 1/6 among the three nodes of the column.
std::string tip_loads(const Mesh& mesh, int i, int d, double total) {
  std::string text = "\n  LOAD SIMPLE";
  const double share[3] = {1.0 / 6, 4.0 / 6, 1.0 / 6};
  for (int j = 0; j <= 2; ++j)
    text += " NODE " + std::to_string(mesh.id(i, j)) + " DOF " + std::to_string(d) + " VALUE " + number(total * share[j]);
  return text;
}

// Centre deflection of the simply supported square plate (side 1) under q = 1 by the
// Navier series of the shear-deformable plate:
//   w = sum_{m,n odd} 16 q / (pi^2 m n) (-1)^((m+n)/2 - 1) [1 / (D a^4) + 1 / (k G h a^2)],
//   a^2 = pi^2 (m^2 + n^2).
double plate_series(double D, double kGh) {
  const double pi = 3.14159265358979323846;
  double w = 0.0;
  for (int m = 1; m <= 199; m += 2)
    for (int n = 1; n <= 199; n += 2) {
      const double a2 = pi * pi * (m * m + n * n);
      const double sign = ((m + n) / 2 - 1) % 2 == 0 ? 1.0 : -1.0;
      w += 16.0 / (pi * pi * m * n) * sign * (1.0 / (D * a2 * a2) + 1.0 / (kGh * a2));
    }
  return w;
}

// Square plate, side 1, h = 0.05, E = 1e7, nu = 0.3, q = 1 downwards, ten equal layers
// with REDUCE_TAU_XZ_YZ. The layer centres integrate zeta^2 to 2/3 (1 - 1/100), which
// softens D = E h^3 / (12 (1 - nu^2)) by that factor; the shear reduction makes the
// transverse shear stiffness 0.91287^2 G h. Centre deflection against the series: the
// fully integrated quadratic elements are slightly stiff on coarse meshes (transverse
// shear) and converge from above: n x n quadrilaterals within 2 % for n = 4 and 0.3 % for
// n = 8; 8 x 8 cells of two six-node triangles within 2 %. The pressure acts as a body
// force q / h through the thickness, and on the triangles also as a surface load.
TEST_F(LayeredShellConsoleTest, SimplySupportedPlateUnderPressure) {
  const double E = 1e7, nu = 0.3, h = 0.05, q = 1.0;
  const int L = 10;
  const double D = E * h * h * h / (12 * (1 - nu * nu)) * (1.0 - 1.0 / (L * L));
  const double kGh = 0.91287 * 0.91287 * E / (2 * (1 + nu)) * h;
  const double w_plate = plate_series(D, kGh);
  struct Case {
    int nodes, n;
    double tolerance;
    bool surface = false;  // the pressure as a surface load on the triangles' faces
  };
  for (const Case c : {Case{8, 4, 0.02}, Case{9, 4, 0.02}, Case{9, 8, 0.003}, Case{6, 8, 0.02},
                       Case{6, 8, 0.02, true}}) {
    SCOPED_TRACE(c.nodes);
    SCOPED_TRACE(c.n);
    SCOPED_TRACE(c.surface ? "surface load" : "body force");
    const Mesh mesh{c.n, c.n, 1.0, 1.0, c.nodes};
    std::string text = model(mesh, h, std::vector<std::pair<int, double>>(L, {1, 2.0 / L}), {{E, nu}},
                             "REDUCE_TAU_XZ_YZ");
    std::string load = "  LOAD BODY GROUP 1 Z " + number(-q / h);
    if (c.surface) {
      text += "SELECTION \"plate\" LIST";
      for (int j = 0; j <= 2 * c.n; ++j)
        for (int i = 0; i <= 2 * c.n; ++i) text += " " + std::to_string(mesh.id(i, j));
      text += " ;\n";
      load = "  LOAD BOUNDARY GROUP 1 NODES \"plate\" SURFACE Z " + number(-q);
    }
    text += "LOAD CASE 2 NAME \"plate\"\n" + plate_supports(mesh) + load + "\n ;\n" + kStep;
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    const int centre = mesh.id(c.n, c.n);
    ASSERT_EQ(u.count(centre), 1u) << out << msg;
    ASSERT_GE(u.at(centre).size(), 3u);
    EXPECT_NEAR(-u.at(centre)[2] / w_plate, 1.0, c.tolerance) << "w = " << -u.at(centre)[2] << ", plate " << w_plate;
  }
}

// Two body loads on the simply supported plate, each with its own distribution: a uniform
// one of q = 1 per unit area and one growing with x as q x (CONST 0 COEFF_X 1). The
// supports carry the whole load, q + q / 2 = 1.5 along -z, by equilibrium; the second
// load taken with the first one's distribution would give 2.
TEST_F(LayeredShellConsoleTest, EachBodyLoadKeepsItsOwnDistribution) {
  const double E = 1e7, nu = 0.3, h = 0.05, q = 1.0;
  const Mesh mesh{4, 4, 1.0, 1.0, 9};
  std::string text = model(mesh, h, std::vector<std::pair<int, double>>(10, {1, 0.2}), {{E, nu}}, "");
  text += "LOAD CASE 2 NAME \"plate\"\n" + plate_supports(mesh) + "  LOAD BODY GROUP 1 Z " + number(-q / h) +
          "\n  LOAD BODY GROUP 1 CONST 0 COEFF_X 1 Z " + number(-q / h) + "\n ;\n" + kStep +
          "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  // Twelve digits in the table: the sum of 32 printed reactions is good to 1e-9.
  ASSERT_EQ(run_wide(text), 0) << output;
  out = job_file("job.out");
  // The DOF(3) column of the reaction rows ("---" where a node has no such reaction).
  const size_t at = out.find("Output data for request: REACTIONS\n");
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream rows(out.substr(out.find('\n', out.find("\nUnits", at) + 1) + 1));
  double total = 0.0;
  int counted = 0;
  for (std::string line; std::getline(rows, line) && !line.empty();) {
    std::istringstream row(line);
    std::vector<std::string> words;
    for (std::string w; row >> w;) words.push_back(w);
    if (words.size() < 4 || words[3] == "---") continue;
    total += std::strtod(words[3].c_str(), nullptr);
    ++counted;
  }
  EXPECT_EQ(counted, 8 * mesh.nx) << out.substr(at);  // every node on the four edges
  EXPECT_NEAR(total, 1.5 * q, 1e-9) << out.substr(at);
}

// Cantilever strip, length 1, width 0.2, h = 0.02, nu = 0, four quadratic elements along x,
// clamped at x = 0 (all five dofs), tip moment M = 2 about y as nodal moments (dof 5, v2 =
// y) shared 1/6, 4/6, 1/6 over the tip edge. Beam theory: w = -M L^2 / (2 EI), tip slope
// M L / EI, which the quadratic element holds exactly in pure bending.
//  - one material E = 3e7 in eight layers: EI = E b h^3 / 12 (1 - 1/64);
//  - two halves of moduli E1 = 1e7 (bottom) and E2 = 4e7 (top), each of ten layers: with
//    the halves' centres at z = -+h/4 the neutral axis lies at z0 = (E2 - E1) h / (4 (E1 +
//    E2)) and EI = b [E1 (I_h + h/2 (h/4 + z0)^2) + E2 (I_h + h/2 (h/4 - z0)^2)], I_h =
//    h^3 / 96 each half's own term, which the layer centres of a half of ten layers take as
//    I_h (1 - 1/100); the mid-surface shortens freely, so the curvature is M / EI.
TEST_F(LayeredShellConsoleTest, CantileverStripUnderTipMoment) {
  const double L = 1.0, b = 0.2, h = 0.02, M = 2.0;
  const double E1 = 1e7, E2 = 4e7;
  const double z0 = (E2 - E1) * h / (4 * (E1 + E2));
  struct Case {
    const char* name;
    int nodes;
    std::vector<std::pair<int, double>> layers;
    std::vector<std::pair<double, double>> materials;
    double EI;
    double tolerance;
    const char* extra = "";
  };
  std::vector<std::pair<int, double>> halves;
  for (int k = 0; k < 20; ++k) halves.push_back({k < 10 ? 1 : 2, 0.1});
  const double I_half = h * h * h / 96.0 * (1.0 - 1.0 / 100.0);
  const double EI_two = b * (E1 * (I_half + h / 2 * (h / 4 + z0) * (h / 4 + z0)) +
                             E2 * (I_half + h / 2 * (h / 4 - z0) * (h / 4 - z0)));
  const std::vector<Case> cases = {
      {"one material, eight nodes", 8, std::vector<std::pair<int, double>>(8, {1, 0.25}), {{3e7, 0.0}},
       3e7 * b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0), 1e-3},
      {"one material, nine nodes", 9, std::vector<std::pair<int, double>>(8, {1, 0.25}), {{3e7, 0.0}},
       3e7 * b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0), 1e-3},
      {"two materials", 8, halves, {{E1, 0.0}, {E2, 0.0}}, EI_two, 1e-3},
      {"normal turned over", 8, std::vector<std::pair<int, double>>(8, {1, 0.25}), {{3e7, 0.0}},
       3e7 * b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0), 1e-3, "REVERSE_DEPTH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh mesh{4, 1, L, b, c.nodes};
    std::string text = model(mesh, h, c.layers, c.materials, c.extra);
    // REVERSE_DEPTH reorders the nodes once at the preparation; v2 stays y, so dof 5 keeps
    // its sense and the strip bends as before.
    text += "ELEMENT TYPE ID 1 PREPARE_CALCULATION\nELEMENT TYPE ID 1 PREPARE_CALCULATION\n";
    text += "LOAD CASE 2 NAME \"moment\"\n" + clamped_end(mesh) + tip_loads(mesh, 8, 5, M);
    text += "\n ;\n";
    text += kStep;
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    const double w_beam = -M * L * L / (2 * c.EI), slope = M * L / c.EI;
    for (int j = 0; j <= 2; ++j) {
      const int node = mesh.id(8, j);
      ASSERT_EQ(u.count(node), 1u) << out << msg;
      ASSERT_GE(u.at(node).size(), 5u);
      EXPECT_NEAR(u.at(node)[2] / w_beam, 1.0, c.tolerance) << "tip node " << node;
      EXPECT_NEAR(u.at(node)[4] / slope, 1.0, c.tolerance) << "tip node " << node;
    }
  }
}

// The thickness formula may use a variable of the input: EVAL =thick=0.02 and
// THICKNESS_EQN "thick" bend the strip of the first case above as the number 0.02 does
// (E I = E b h^3 / 12 (1 - 1/64) for eight equal layers).
TEST_F(LayeredShellConsoleTest, ThicknessFormulaUsesTheInputsVariables) {
  const double L = 1.0, b = 0.2, h = 0.02, M = 2.0, E = 3e7;
  const double EI = E * b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0);
  const Mesh mesh{4, 1, L, b, 8};
  std::string text = model(mesh, h, std::vector<std::pair<int, double>>(8, {1, 0.25}), {{E, 0.0}}, "");
  const std::string fixed = "THICKNESS_EQN \"" + number(h) + "\"";
  const std::size_t at = text.find(fixed);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, fixed.size(), "THICKNESS_EQN \"thick\"");
  text = "EVAL =thick=" + number(h) + "\n" + text;
  text += "LOAD CASE 2 NAME \"moment\"\n" + clamped_end(mesh) + tip_loads(mesh, 8, 5, M) + "\n ;\n" + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  for (int j = 0; j <= 2; ++j) {
    const int node = mesh.id(8, j);
    ASSERT_EQ(u.count(node), 1u) << out << msg;
    ASSERT_GE(u.at(node).size(), 5u);
    EXPECT_NEAR(u.at(node)[2] / (-M * L * L / (2 * EI)), 1.0, 1e-3) << "tip node " << node;
    EXPECT_NEAR(u.at(node)[4] / (M * L / EI), 1.0, 1e-3) << "tip node " << node;
  }
}

// The plate of the first test, its elements in two groups, with the pressure as a surface
// load on the node list of the whole plate: each element integrates it on a temporary face
// element of its own copy of the group. The centre
// deflection meets the series as with the body force (4 x 4 elements: within 2 %), and 1
// and 8 threads print the same
// displacements.
TEST_F(LayeredShellConsoleTest, SurfaceLoadGivesThePlateDeflectionWithAnyThreadCount) {
  const double E = 1e7, nu = 0.3, h = 0.05;
  const int L = 10;
  const double D = E * h * h * h / (12 * (1 - nu * nu)) * (1.0 - 1.0 / (L * L));
  const double kGh = 0.91287 * 0.91287 * E / (2 * (1 + nu)) * h;
  const Mesh mesh{4, 4, 1.0, 1.0, 9};
  std::string text =
      model(mesh, h, std::vector<std::pair<int, double>>(L, {1, 2.0 / L}), {{E, nu}}, "REDUCE_TAU_XZ_YZ");
  // The elements in two groups of eight, so that two threads may load elements at once.
  {
    const std::string head = "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos);
    std::istringstream tokens(mesh.incidences());
    std::string word, groups;
    for (int k = 0; k < 3; ++k) tokens >> word;  // ELEMENT INCIDENCES NNODES
    tokens >> word;                              // 9
    for (int g = 1; g <= 2; ++g) {
      groups += "ELEMENT GROUP ID " + std::to_string(g) + " TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 9";
      for (int e = 1; e <= 8; ++e) {
        tokens >> word;
        groups += " " + std::to_string(e);
        for (int n = 0; n < 9; ++n) tokens >> word, groups += " " + word;
      }
      groups += "\n";
    }
    text = text.substr(0, at) + groups;
  }
  std::string all = "SELECTION \"plate\" LIST";
  for (int j = 0; j <= 8; ++j)
    for (int i = 0; i <= 8; ++i) all += " " + std::to_string(mesh.id(i, j));
  text += all + " ;\n";
  text += "LOAD CASE 2 NAME \"plate\"\n" + plate_supports(mesh) +
          "  LOAD BOUNDARY GROUP 1 TO 2 NODES \"plate\" SURFACE Z -1\n ;\n" + kStep;
  std::ofstream(input) << text;
  std::map<int, std::map<int, std::vector<double>>> tables;
  for (int threads : {1, 8}) {
    std::string console;
    ASSERT_EQ(zk::platform::run_program(zk_console_test::console(),
                                        {"/silent", "/num_threads=" + std::to_string(threads), input.string()},
                                        &console),
              0)
        << console << job_file("job.msg") << job_file("job.err");
    tables[threads] = zk_console_test::node_table(job_file("job.out"), "DISPLACEMENTS");
  }
  const auto& u = tables[1];
  const int centre = mesh.id(4, 4);
  ASSERT_EQ(u.count(centre), 1u) << job_file("job.out");
  EXPECT_NEAR(-u.at(centre)[2] / plate_series(D, kGh), 1.0, 0.02);
  EXPECT_EQ(tables[8], u);
}

// A surface load whose node list holds only three corners of an element forms no face of
// it: without MULTIPLE the element reports message 342 and the step ends with the count of
// element errors instead of a silently dropped load.
TEST_F(LayeredShellConsoleTest, BoundaryLoadOnNoFaceReportsMessage342AndEndsTheStep) {
  const Mesh mesh{1, 1, 1.0, 1.0, 9};
  std::string text = model(mesh, 0.05, {{1, 2.0}}, {{1e7, 0.3}}, "");
  text += "SELECTION \"three\" LIST " + std::to_string(mesh.id(0, 0)) + " " + std::to_string(mesh.id(2, 0)) + " " +
          std::to_string(mesh.id(2, 2)) + " ;\n";
  text += "LOAD CASE 2 NAME \"plate\"\n" + plate_supports(mesh) +
          "  LOAD BOUNDARY GROUP 1 NODES \"three\" SURFACE Z -1\n ;\n" + kStep;
  EXPECT_NE(run_job(text), 0) << out;
  EXPECT_NE(msg.find("Boundary element load applied to more surfaces or edges"), std::string::npos) << msg << output;
  EXPECT_NE(msg.find("while computing add_element_boundary_load_to_rhs_bcs for : "), std::string::npos) << msg;
}


// The eight-node strip of the cantilever test under its tip moment M = 2: the
// resultants at every element node are the pure moment my = M / b = 10 (the integral of
// sigma_xx z through the thickness, tension on top for a moment about +y) with no normal
// or shear force (nu = 0: no moment about x, no twist).
TEST_F(LayeredShellConsoleTest, ResultantsOfTheStripAreTheTipMoment) {
  const double L = 1.0, b = 0.2, h = 0.02, M = 2.0;
  const Mesh mesh{4, 1, L, b, 8};
  std::string text = model(mesh, h, std::vector<std::pair<int, double>>(8, {1, 0.25}), {{3e7, 0.0}}, "");
  text += "LOAD CASE 2 NAME \"moment\"\n" + clamped_end(mesh) + tip_loads(mesh, 8, 5, M);
  text +=
      "\n ;\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_SHELL\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto r = zk_console_test::request_table(out, "M_N_Q_SHELL", 3, 9);
  ASSERT_EQ(r.size(), 32u) << out;
  const double scale = M / b / h;  // the forces' scale, 500
  for (const auto& [key, values] : r) {
    SCOPED_TRACE("element " + std::to_string(key[1]) + " node " + std::to_string(key[2]));
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(values[k], 0.0, 1e-6 * scale) << "item " << k + 1;
    EXPECT_NEAR(values[6], M / b, 1e-3 * M / b);
    EXPECT_NEAR(values[7], 0.0, 1e-6 * M / b);
    EXPECT_NEAR(values[8], 0.0, 1e-6 * M / b);
  }
}


// A bimetal strip: the strip of the other tests (h = 0.02, E = 3e7, nu = 0) of two halves
// of ten layers each, the bottom half with alpha 1e-5, the top half 2e-5, warmed by 10.
// Each layer point takes its own material's expansion, so the free strip bends: N = 0 and
// M = 0 with equal moduli give the mean stretch (a1 + a2) dT / 2 = 1.5e-4 and the curvature
// 12 / h^3 (a2 - a1) dT h^2 / 8 = 1.5 (a2 - a1) dT / h = 0.0075 in both directions (nu = 0),
// of which the layer centres (exact for the thermal moment of the piecewise constant
// strain) take the bending stiffness as 1 - 1/400 of its value. Held only at the middle
// node of the root (and its neighbour's u against turning in plane), the strip takes the
// spherical shape w = -k (x^2 + (y - b/2)^2) / 2 with the slope k x about y and u = 1.5e-4 x.
TEST_F(LayeredShellConsoleTest, TwoMaterialStackBendsUnderTemperature) {
  const double L = 1.0, b = 0.2, h = 0.02, dT = 10.0, a1 = 1e-5, a2 = 2e-5;
  const Mesh mesh{4, 1, L, b, 8};
  std::vector<std::pair<int, double>> halves;
  for (int k = 0; k < 20; ++k) halves.push_back({k < 10 ? 1 : 2, 0.1});
  std::string text = model(mesh, h, halves, {{3e7, 0.0}, {3e7, 0.0}}, "");
  for (const auto& [name, alpha] : {std::pair<const char*, double>{"\"m1\"", a1}, {"\"m2\"", a2}}) {
    const size_t line = text.find(name);
    ASSERT_NE(line, std::string::npos);
    text.insert(text.find('\n', line), " ALPHA " + number(alpha));
  }
  text += "LOAD CASE 2 NAME \"warm\"\n  SUPPORT SIMPLE NODE " + std::to_string(mesh.id(0, 0)) + " DOF 1 VALUE 0";
  for (int d = 1; d <= 5; ++d) text += " NODE " + std::to_string(mesh.id(0, 1)) + " DOF " + std::to_string(d) + " VALUE 0";
  text += "\n  LOAD TEMPERATURE GROUP 1 VALUE " + number(dT) + "\n ;\n" + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  const double k = 1.5 * (a2 - a1) * dT / h / (1.0 - 1.0 / 400.0);
  for (int j = 0; j <= 2; ++j) {
    const int node = mesh.id(8, j);
    ASSERT_EQ(u.count(node), 1u) << out << msg;
    EXPECT_NEAR(u.at(node)[0] / (0.5 * (a1 + a2) * dT * L), 1.0, 1e-3) << "tip node " << node;
    const double y = b * j / 2 - b / 2;
    EXPECT_NEAR(u.at(node)[2] / (-k * (L * L + y * y) / 2), 1.0, 1e-3) << "tip node " << node;
    EXPECT_NEAR(u.at(node)[4] / (k * L), 1.0, 1e-3) << "tip node " << node;
  }
}


// A four-node layered shell of thickness 0.2 in the mid-plane z = 0 of a prism of two
// bricks [0, 2] x [-0.5, 0.5] x [-0.5, 0.5], tied by SHELL_2D_TO_SOLID; the end faces of
// the prism get the small rigid rotation u = w x X, w = (1, 2, 3) x 1e-3, which the
// trilinear bricks carry exactly. The shell nodes take the solid's displacement and
// their rotations from the solid's displacements on the normal at +-y t / 2: about
// v1 = x the rotation w_x, about v2 = y w_y, whether both points, only the top (MT) or only
// the bottom (BM) are used, and with two arms.
TEST_F(LayeredShellConsoleTest, ShellRotationsFollowTheSolid) {
  const double w[3] = {1e-3, 2e-3, 3e-3};
  auto rigid = [&w](double x, double y, double z) {
    return std::vector<double>{w[1] * z - w[2] * y, w[2] * x - w[0] * z, w[0] * y - w[1] * x};
  };
  auto sid = [](int i, int j, int k) { return 1 + i + 3 * j + 6 * k; };
  const double shell[4][3] = {{1.5, 0.25, 0}, {0.5, 0.25, 0}, {0.5, -0.25, 0}, {1.5, -0.25, 0}};
  for (const char* option : {"", " FIX_ROTATION_MT", " FIX_ROTATION_BM", " ROTATION_ARMS 2"}) {
    SCOPED_TRACE(option);
    std::string t =
        "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
        "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
        "MATERIAL ID 2 NAME \"plate\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25\n"
        "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
        "ELEMENT TYPE ID 2 NAME \"shells\" TYPE \"ZKIsoShellQuad<xxxx>\" LINEAR\n"
        "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
        "GEOMETRY ID 2 NAME \"layers\" TYPE \"LayeredShell\" SOLID LAYER 1 MATERIAL 2 THICKNESS 1 SOLID LAYER 2 "
        "MATERIAL 2 THICKNESS 1 THICKNESS_EQN \"0.2\" ;\nJOINT COORDINATES";
    for (int k = 0; k <= 1; ++k)
      for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i)
          t += " " + std::to_string(sid(i, j, k)) + " " + number(i) + " " + number(j - 0.5) + " " + number(k - 0.5);
    for (int n = 0; n < 4; ++n)
      t += " " + std::to_string(101 + n) + " " + number(shell[n][0]) + " " + number(shell[n][1]) + " 0";
    t += "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 8";
    for (int e = 0; e < 2; ++e)
      for (int n : {0, sid(e + 1, 1, 1), sid(e, 1, 1), sid(e, 0, 1), sid(e + 1, 0, 1), sid(e + 1, 1, 0), sid(e, 1, 0),
                    sid(e, 0, 0), sid(e + 1, 0, 0)})
        t += " " + std::to_string(n == 0 ? e + 1 : n);
    t += "\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 2\nELEMENT INCIDENCES NNODES 4 1 101 102 103 104\n"
         "SELECTION \"solid\" LIST 1 2 3 4 5 6 7 8 9 10 11 12 ;\nSELECTION \"shell\" LIST 101 102 103 104 ;\n"
         "LOAD CASE 2 NAME \"turn\"\n  SHELL_2D_TO_SOLID LIST_SHELL_NODES \"shell\" LIST_SOLID_NODES \"solid\"" +
         std::string(option) + "\n  SUPPORT SIMPLE";
    for (int k = 0; k <= 1; ++k)
      for (int j = 0; j <= 1; ++j)
        for (int i : {0, 2}) {
          const auto u = rigid(i, j - 0.5, k - 0.5);
          for (int d = 1; d <= 3; ++d)
            t += " NODE " + std::to_string(sid(i, j, k)) + " DOF " + std::to_string(d) + " VALUE " + number(u[d - 1]);
        }
    t += "\n" + std::string(kStep);
    ASSERT_EQ(run_job(t), 0) << output << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    for (int n = 0; n < 4; ++n) {
      const int node = 101 + n;
      ASSERT_EQ(u.count(node), 1u) << out;
      ASSERT_GE(u.at(node).size(), 5u);
      const auto expected = rigid(shell[n][0], shell[n][1], 0.0);
      for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(node)[d], expected[d], 1e-7) << "node " << node << " dof " << d + 1;
      EXPECT_NEAR(u.at(node)[3], w[0], 1e-7) << "node " << node;
      EXPECT_NEAR(u.at(node)[4], w[1], 1e-7) << "node " << node;
    }
  }
}


// The strip of the cantilever test (E = 3e7, nu = 0, eight layers, REDUCE_TAU_XZ_YZ) in
// eight eight-node elements under a line load p = 0.5 downwards on its tip edge, applied
// by a temporary three-node line element: P = p b = 0.1. Timoshenko beam:
// w = -(P L^3 / (3 EI) + P L / (k G A)), EI = E b h^3 / 12 (1 - 1/64), k G A = 0.91287^2
// E / 2 b h; the slope P L^2 / (2 EI) is held exactly (the linear moment), the cubic
// deflection by the quadratic elements within 0.5 %.
TEST_F(LayeredShellConsoleTest, CantileverStripUnderTipEdgeLoad) {
  const double E = 3e7, L = 1.0, b = 0.2, h = 0.02, p = 0.5;
  const Mesh mesh{8, 1, L, b, 8};
  std::string text =
      model(mesh, h, std::vector<std::pair<int, double>>(8, {1, 0.25}), {{E, 0.0}}, "REDUCE_TAU_XZ_YZ");
  text += "SELECTION \"tip\" LIST " + std::to_string(mesh.id(16, 0)) + " " + std::to_string(mesh.id(16, 1)) + " " +
          std::to_string(mesh.id(16, 2)) + " ;\nLOAD CASE 2 NAME \"shear\"\n" + clamped_end(mesh);
  text += "\n  LOAD BOUNDARY GROUP 1 NODES \"tip\" EDGE Z " + number(-p) + "\n ;\n" + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  const double P = p * b, EI = E * b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0);
  const double kGA = 0.91287 * 0.91287 * E / 2.0 * b * h;
  for (int j = 0; j <= 2; ++j) {
    const int node = mesh.id(16, j);
    ASSERT_EQ(u.count(node), 1u) << out << msg;
    EXPECT_NEAR(u.at(node)[2] / -(P * L * L * L / (3 * EI) + P * L / kGA), 1.0, 5e-3) << "tip node " << node;
    EXPECT_NEAR(u.at(node)[4] / (P * L * L / (2 * EI)), 1.0, 1e-3) << "tip node " << node;
  }
}


// The mass through the layers: the first eigenvalue of the clamped strip (eight eight-node
// elements, E = 3e7, nu = 0, RHO 2.5, eight layers) against the Euler-Bernoulli cantilever,
// omega^2 = 1.8751^4 EI / (rho b h L^4) with EI = E b h^3 / 12 (1 - 1/64): within 1 % (the
// rotary inertia and the shear lower it by about 0.1 %, the coarse quadratic mesh raises it).
TEST_F(LayeredShellConsoleTest, FirstEigenvalueOfTheStripIsTheBeams) {
  const double E = 3e7, L = 1.0, b = 0.2, h = 0.02, rho = 2.5;
  const Mesh mesh{8, 1, L, b, 8};
  std::string text = model(mesh, h, std::vector<std::pair<int, double>>(8, {1, 0.25}), {{E, 0.0}}, "");
  const size_t material = text.find("NAME \"m1\"");
  ASSERT_NE(material, std::string::npos);
  text.insert(text.find('\n', material), " RHO " + number(rho));
  text += "LOAD CASE 2 NAME \"clamp\"\n" + clamped_end(mesh);
  text +=
      "\n ;\nSET NUMBER_OF_EIGENVALS 2 MAX_EIGENVAL_ERROR 1e-10 ;\nEIGENVALUES LOAD CASE 2 * 1.0\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"EIGENVALUES\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto values = zk_console_test::node_table(out, "EIGENVALUES", 3);
  ASSERT_EQ(values.count(1), 1u) << out;
  const double EI = E * b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0);
  const double beam = std::pow(1.8751, 4) * EI / (rho * b * h * std::pow(L, 4));
  EXPECT_NEAR(values.at(1)[0] / beam, 1.0, 0.01) << out;
}


// The strip of the cantilever test pulled by F = 2 along x at its tip (nodal forces 1/6,
// 4/6, 1/6 of F): the stress smoothed to every element node is sigma_xx = F / (b h) = 500
// and nothing else, and the resultant nx = F / b = 10. The stress is also that at every
// integration point of every layer: 3 x 3 points in each of the eight layers.
TEST_F(LayeredShellConsoleTest, PulledStripHasUniformSmoothedStressAndNormalForce) {
  const double L = 1.0, b = 0.2, h = 0.02, F = 2.0;
  const Mesh mesh{4, 1, L, b, 8};
  std::string text = model(mesh, h, std::vector<std::pair<int, double>>(8, {1, 0.25}), {{3e7, 0.0}}, "");
  text += "LOAD CASE 2 NAME \"pull\"\n" + clamped_end(mesh) + tip_loads(mesh, 8, 1, F);
  text +=
      "\n ;\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"STRESS\" END\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_SHELL\" END\n"
      "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto stress = zk_console_test::request_table(out, "STRESS", 3, 6);
  ASSERT_EQ(stress.size(), 32u) << out;
  const double s = F / (b * h);
  for (const auto& [key, values] : stress) {
    SCOPED_TRACE("element " + std::to_string(key[1]) + " node " + std::to_string(key[2]));
    EXPECT_NEAR(values[0], s, 1e-6 * s);
    for (int k = 1; k < 6; ++k) EXPECT_NEAR(values[k], 0.0, 1e-6 * s) << "component " << k + 1;
  }
  const auto forces = zk_console_test::request_table(out, "M_N_Q_SHELL", 3, 9);
  ASSERT_EQ(forces.size(), 32u) << out;
  for (const auto& [key, values] : forces) EXPECT_NEAR(values[0], F / b, 1e-6 * F / b);
  const size_t at = out.rfind("Output data for request: STRESS\n");
  ASSERT_NE(at, std::string::npos) << out;
  const auto points = zk_console_test::request_table(out.substr(at), "STRESS", 3, 6);
  ASSERT_EQ(points.size(), 4u * 8u * 9u) << out.substr(at, 3000);
  for (int e = 1; e <= 4; ++e)
    for (int p = 1; p <= 72; ++p) {
      const auto row = points.find({1, e, p});
      ASSERT_NE(row, points.end()) << "element " << e << " point " << p;
      EXPECT_NEAR(row->second[0], s, 1e-6 * s) << "element " << e << " point " << p;
    }
}

}  // namespace

namespace {

// The strip of the pulled-strip test (four eight-node elements, two layers) pulled by
// F = 2 along x and pushed by P = 0.01 along z at its tip in two equal linear steps: the
// first stretches it by F L / (E b h), the second moves every node by as much again as the
// first, being worked out on the input shell and not on the one the first step left
// stretched and bent. Twelve digits are printed.
TEST_F(LayeredShellConsoleTest, TwoLinearStepsAddUpOnTheInputShell) {
  const double L = 1.0, b = 0.2, h = 0.02, F = 2.0, E = 3e7;
  const Mesh mesh{4, 1, L, b, 8};
  std::string text = model(mesh, h, {{1, 1.0}, {1, 1.0}}, {{E, 0.0}}, "");
  text += "LOAD CASE 2 NAME \"pull\"\n" + clamped_end(mesh) + tip_loads(mesh, 8, 1, F) + tip_loads(mesh, 8, 3, 0.01);
  text +=
      "\n ;\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
      "STEP ID 2 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_wide(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string all = job_file("job.out");
  const auto steps = zk_console_test::request_tables(all, "DISPLACEMENTS", 1);
  ASSERT_EQ(steps.size(), 2u) << all;
  const int tip = mesh.id(8, 1);
  ASSERT_EQ(steps[0].count({tip}), 1u) << all;
  const double u1 = F * L / (E * b * h);
  EXPECT_NEAR(steps[0].at({tip})[0], u1, 1e-6 * u1);
  double largest = 0.0;
  for (const auto& [node, u] : steps[0])
    for (double v : u) largest = std::max(largest, std::fabs(v));
  ASSERT_NO_FATAL_FAILURE(zk_console_test::expect_doubled(steps[0], steps[1], 1e-7 * largest));
}

// The nonlinear strip of sixteen nine-node quadrilaterals (L = 1, b = 0.2, h = 0.02, nu = 0,
// eight layers) under the tip moment about y M = E I_n / L, I_n = b h^3 / 12 (1 - 1/64) the
// layer points' inertia, in 10 and 20 equal steps. A moment about y keeps its sense as
// the strip turns about y, so the strip bends into the circle of curvature M / (E I_n): the
// tip moves by u_x = L (sin(phi) / phi - 1), u_z = -L (1 - cos phi) / phi with phi = 1, which
// the mesh holds within 1e-3 L (the coarser mesh of eight elements stiffens in the curved
// state by 2 %). The step's strains come whole from its displacement gradient, so the
// position does not depend on the step count (within 2e-5 L); strains linear in the step's
// rotations would add their square, move the tip by 7e-4 L between 20 and 40 steps and
// keep ten steps from converging. A director turns by atan of its node's rotation increment, so the node's rotation runs
// ahead of the directors by 1 / (3 n^2) at the tip in n steps: less that lead, the tip
// turns by 1 within 0.3 %, the same for every step count within 1e-4. The layer stresses
// are kept in the frame of the turned directors: turned by each step's deformation as well
// they would turn twice, and the iterations of the second step diverge.
TEST_F(LayeredShellConsoleTest, TipMomentBendsTheNonlinearStripIntoACircle) {
  const double L = 1.0, b = 0.2, h = 0.02, E = 3e7;
  const double M = E * b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0) / L;
  const double phi = 1.0, ux = L * (std::sin(phi) / phi - 1.0), uz = -L * (1.0 - std::cos(phi)) / phi;
  const Mesh mesh{16, 1, L, b, 9};
  std::vector<std::vector<double>> first;  // the tip column of the first step count
  for (const int steps : {10, 20}) {
    SCOPED_TRACE(steps);
    std::string text = model(mesh, h, std::vector<std::pair<int, double>>(8, {1, 0.25}), {{E, 0.0}}, "");
    text.replace(text.find("\" LINEAR\n"), 9, "\" NONLINEAR\n");
    text += "LOAD CASE 2 NAME \"moment\"\n" + clamped_end(mesh) + tip_loads(mesh, 32, 5, M / steps);
    text += std::string("\n ;\n") + zk_console_test::kTightNewton;
    for (int i = 1; i <= steps; ++i) text += "STEP ID " + std::to_string(i) + " STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
    text += "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    const double lead = 1.0 / (3.0 * steps * steps);
    std::vector<std::vector<double>> tip;
    for (int j = 0; j <= 2; ++j) {
      const int node = mesh.id(32, j);
      ASSERT_EQ(u.count(node), 1u) << out << msg;
      ASSERT_GE(u.at(node).size(), 5u);
      const std::vector<double>& v = u.at(node);
      EXPECT_NEAR(v[4] - lead, phi, 0.003 * phi) << "tip node " << node;
      EXPECT_NEAR(v[0], ux, 1e-3 * L) << "tip node " << node;
      EXPECT_NEAR(v[2], uz, 1e-3 * L) << "tip node " << node;
      tip.push_back({v[0], v[2], v[4] - lead});
    }
    if (first.empty()) first = tip;
    for (size_t j = 0; j < tip.size(); ++j) {
      EXPECT_NEAR(tip[j][0], first[j][0], 2e-5 * L) << "u_x against ten steps";
      EXPECT_NEAR(tip[j][1], first[j][1], 2e-5 * L) << "u_z against ten steps";
      EXPECT_NEAR(tip[j][2], first[j][2], 1e-4 * phi) << "rotation against ten steps";
    }
  }
}

}  // namespace
