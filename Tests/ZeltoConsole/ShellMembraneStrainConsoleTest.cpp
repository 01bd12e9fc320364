// The membrane strain of solid shells at the element nodes through the console host: a
// strip under uniform stretch, the same strip under a tip moment, and a shell whose
// element type does not interpolate over shell bricks.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::request_table;

std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

// A strip [0, L] x [0, b] x [-h/2, h/2] of nx sixteen-node solid shells (eight-node faces)
// in `layers` equal layers of one elastic material; the top-face nodes of grid point
// (i, j), i = 0..2 nx, j = 0..2, are numbered first, the bottom face the same + na.
struct Strip {
  int nx;
  double L, b, h;
  std::vector<int> id;
  int na = 0;
  Strip(int nx_, double L_, double b_, double h_) : nx(nx_), L(L_), b(b_), h(h_) {
    id.assign(static_cast<size_t>(2 * nx + 1) * 3, 0);
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2 * nx; ++i)
        if (i % 2 == 0 || j % 2 == 0) id[static_cast<size_t>(j * (2 * nx + 1) + i)] = ++na;
  }
  int top(int i, int j) const { return id[static_cast<size_t>(j * (2 * nx + 1) + i)]; }
  int bottom(int i, int j) const { return top(i, j) + na; }

  // ten: ten-node shells, the eight corners and the mid-edge nodes of edge 1-2 on the
  // top (node 9) and the bottom face (node 10); the grid's other mid-side nodes stay out.
  std::string model(const char* type, int layers, double E, double nu, bool ten = false) const {
    std::string text =
        "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
        "JOINT COORDINATES";
    for (int face = 0; face < 2; ++face)
      for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2 * nx; ++i) {
          if (top(i, j) == 0 || (ten && (i % 2 == 1 ? j != 2 : j == 1))) continue;
          text += " " + std::to_string(face == 0 ? top(i, j) : bottom(i, j)) + " " + number(L * i / (2 * nx)) + " " +
                  number(b * j / 2) + " " + number(face == 0 ? 0.5 * h : -0.5 * h);
        }
    text += "\nELEMENT TYPE ID 1 NAME \"SHELL\" TYPE \"" + std::string(type) + "\" LINEAR\n";
    text += "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\"";
    for (int l = 1; l <= layers; ++l)
      text += " SOLID LAYER " + std::to_string(l) + " MATERIAL 1 THICKNESS " + number(2.0 / layers);
    text += " ;\nMATERIAL ID 1 NAME \"m1\" TYPE \"ZK3DElastIsotropic\" E " + number(E) + " MU " + number(nu) + "\n";
    text += std::string("ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES ") + (ten ? "10" : "16");
    for (int ex = 0; ex < nx; ++ex) {
      const int i = 2 * ex;
      const int corners[4][2] = {{i + 2, 2}, {i, 2}, {i, 0}, {i + 2, 0}};
      const int edges[4][2] = {{i + 1, 2}, {i, 1}, {i + 1, 0}, {i + 2, 1}};
      text += " " + std::to_string(ex + 1);
      for (const auto& c : corners) text += " " + std::to_string(top(c[0], c[1]));
      for (const auto& c : corners) text += " " + std::to_string(bottom(c[0], c[1]));
      if (ten) {
        text += " " + std::to_string(top(i + 1, 2)) + " " + std::to_string(bottom(i + 1, 2));
        continue;
      }
      for (const auto& c : edges) text += " " + std::to_string(top(c[0], c[1]));
      for (const auto& c : edges) text += " " + std::to_string(bottom(c[0], c[1]));
    }
    return text + "\nELEMENT TYPE ID 1 PREPARE_CALCULATION\n";
  }

  // Face forces +-f along x at the three tip pairs, shared (1/6, 4/6, 1/6) across the
  // width: the consistent loads of a uniform traction on the end face (same sign) or of
  // a linear one (opposite signs).
  std::string tip_forces(double f_top, double f_bottom) const {
    std::string text = "\n  LOAD SIMPLE";
    const double share[3] = {1.0 / 6, 4.0 / 6, 1.0 / 6};
    for (int j = 0; j <= 2; ++j) {
      text += " NODE " + std::to_string(top(2 * nx, j)) + " DOF 1 VALUE " + number(f_top * share[j]);
      text += " NODE " + std::to_string(bottom(2 * nx, j)) + " DOF 1 VALUE " + number(f_bottom * share[j]);
    }
    return text;
  }
};

constexpr const char* kRun =
    "\n ;\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 2 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"SHELL_MEMBRANE_STRAIN\" END\n"
    "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"STRAIN\" END\n";

class ShellMembraneStrainConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// Uniform stretch: length 1, width 0.2, h = 0.02, two elements, E = 1e7, nu = 0.25, an end
// traction sigma = 100 (total force sigma b h, half on each face). The end x = 0 keeps u;
// one corner pair keeps v, two top corners keep w, so that the strip contracts freely.
// The exact field is linear, eps = (sigma / E, -nu sigma / E, -nu sigma / E, 0, 0, 0)
// everywhere, which the elements hold: at every element node of both the sixteen- and
// the eighteen-node shells (face centres paired 17 with 18) the membrane strain is that
// strain, to the seven printed digits. The ten-node shells number their face pairs by the
// nodes present: node 9 (top, edge 1-2) pairs with node 10 below it, and the strain is
// there too at all ten nodes (the full-brick pairs 9-13 would leave both without value).
TEST_F(ShellMembraneStrainConsoleTest, UniformStretchGivesTheStrainAtEveryNode) {
  const double E = 1e7, nu = 0.25, sigma = 100.0, eps = sigma / E;
  const double expected[6] = {eps, -nu * eps, -nu * eps, 0.0, 0.0, 0.0};
  for (const auto& [type, nodes] : {std::pair{"ZKIsoShellBrick16", 16}, std::pair{"ZKIsoShellBrick18", 18},
                                     std::pair{"ZKIsoShellBrick10", 10}}) {
    SCOPED_TRACE(type);
    const bool ten = nodes == 10;
    Strip strip(2, 1.0, 0.2, 0.02);
    std::string text = strip.model(type, 4, E, nu, ten) + "LOAD CASE 2 NAME \"stretch\"\n  SUPPORT SIMPLE";
    for (int j = 0; j <= 2; j += ten ? 2 : 1)
      for (int node : {strip.top(0, j), strip.bottom(0, j)}) text += " NODE " + std::to_string(node) + " DOF 1 VALUE 0";
    text += " NODE " + std::to_string(strip.top(0, 0)) + " DOF 2 VALUE 0 NODE " + std::to_string(strip.bottom(0, 0)) +
            " DOF 2 VALUE 0 NODE " + std::to_string(strip.top(0, 0)) + " DOF 3 VALUE 0 NODE " +
            std::to_string(strip.top(0, 2)) + " DOF 3 VALUE 0";
    const double f = 0.5 * sigma * strip.b * strip.h;
    if (ten) {
      // A bilinear end face: a quarter of the force at each of its corners.
      text += "\n  LOAD SIMPLE";
      for (int node : {strip.top(4, 0), strip.top(4, 2), strip.bottom(4, 0), strip.bottom(4, 2)})
        text += " NODE " + std::to_string(node) + " DOF 1 VALUE " + number(0.5 * f);
      text += kRun;
    } else {
      text += strip.tip_forces(f, f) + kRun;
    }
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto membrane = request_table(out, "SHELL_MEMBRANE_STRAIN", 3, 6);
    ASSERT_EQ(membrane.size(), 2u * static_cast<size_t>(nodes)) << out << msg;
    for (const auto& [key, values] : membrane)
      for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(values[static_cast<size_t>(c)], expected[c], 1e-6 * eps)
            << "element " << key[1] << " node " << key[2] << " component " << c + 1;
  }
}

// Pure bending: the same strip of four elements, nu = 0, eight layers, clamped at x = 0
// (both faces keep u, v, the top face w), tip moment M = 0.002 as face forces +-M / h.
// The curvature kappa = M / (E b h^3 / 12 (1 - 1/64)) (one point per layer) gives strains
// linear through the thickness, eps_x = kappa z: the smoothed strain of a top-face node is
// kappa h / 2 and that of a bottom-face node -kappa h / 2, while their mean, the membrane
// strain, is zero (within 1e-6 of the face strain) at every node.
TEST_F(ShellMembraneStrainConsoleTest, PureBendingGivesNoMembraneStrain) {
  const double E = 3e7, M = 0.002;
  Strip strip(4, 1.0, 0.2, 0.02);
  const double kappa = M / (E * strip.b * std::pow(strip.h, 3) / 12.0 * (1.0 - 1.0 / 64));
  const double face = kappa * strip.h / 2;
  std::string text = strip.model("ZKIsoShellBrick16", 8, E, 0.0) + "LOAD CASE 2 NAME \"moment\"\n  SUPPORT SIMPLE";
  for (int j = 0; j <= 2; ++j) {
    const std::string a = std::to_string(strip.top(0, j)), b = std::to_string(strip.bottom(0, j));
    text += " NODE " + a + " DOF 1 VALUE 0 NODE " + a + " DOF 2 VALUE 0 NODE " + a + " DOF 3 VALUE 0";
    text += " NODE " + b + " DOF 1 VALUE 0 NODE " + b + " DOF 2 VALUE 0";
  }
  text += strip.tip_forces(M / strip.h, -M / strip.h) + kRun;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto strain = request_table(out, "STRAIN", 3, 6);
  const auto membrane = request_table(out, "SHELL_MEMBRANE_STRAIN", 3, 6);
  ASSERT_EQ(strain.size(), 64u) << out << msg;
  ASSERT_EQ(membrane.size(), 64u) << out << msg;
  for (const auto& [key, values] : strain) {
    // Nodes 1-4 and 9-12 lie on the top face.
    const int k = key[2];
    const bool top = k <= 4 || (k >= 9 && k <= 12);
    EXPECT_NEAR(values[0] / (top ? face : -face), 1.0, 1e-3) << "element " << key[1] << " node " << k;
  }
  for (const auto& [key, values] : membrane)
    for (int c = 0; c < 6; ++c)
      EXPECT_NEAR(values[static_cast<size_t>(c)], 0.0, 1e-6 * face)
          << "element " << key[1] << " node " << key[2] << " component " << c + 1;
}

// A layered shell of twelve-node solid-shell wedges: its element type interpolates over
// shell wedges, not bricks, so the item has no data in its group (nothing printed, no
// error), while the smoothed strain itself is there at all 2 x 12 element nodes.
TEST_F(ShellMembraneStrainConsoleTest, WedgeShellHasNoMembraneStrain) {
  const double h = 0.02;
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
      "JOINT COORDINATES";
  // Grid points (i, j), i, j = 0..2, of a unit square on the top face (ids 1-9) and on the
  // bottom face (ids 10-18), cut along its diagonal into two wedges.
  auto top = [](int i, int j) { return j * 3 + i + 1; };
  for (int face = 0; face < 2; ++face)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        text += " " + std::to_string(top(i, j) + 9 * face) + " " + number(0.5 * i) + " " + number(0.5 * j) + " " +
                number(face == 0 ? 0.5 * h : -0.5 * h);
  text +=
      "\nELEMENT TYPE ID 1 NAME \"SHELL\" TYPE \"ZKIsoShellWedge12\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\" SOLID LAYER 1 MATERIAL 1 THICKNESS 1"
      " SOLID LAYER 2 MATERIAL 1 THICKNESS 1 ;\n"
      "MATERIAL ID 1 NAME \"m1\" TYPE \"ZK3DElastIsotropic\" E 1e7 MU 0\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 12";
  const int triangles[2][6][2] = {{{0, 0}, {2, 0}, {2, 2}, {1, 0}, {2, 1}, {1, 1}},
                                  {{0, 0}, {2, 2}, {0, 2}, {1, 1}, {1, 2}, {0, 1}}};
  for (int e = 0; e < 2; ++e) {
    text += " " + std::to_string(e + 1);
    for (int face = 0; face < 2; ++face)
      for (int k = 0; k < 3; ++k) text += " " + std::to_string(top(triangles[e][k][0], triangles[e][k][1]) + 9 * face);
    for (int face = 0; face < 2; ++face)
      for (int k = 3; k < 6; ++k) text += " " + std::to_string(top(triangles[e][k][0], triangles[e][k][1]) + 9 * face);
  }
  text += "\nELEMENT TYPE ID 1 PREPARE_CALCULATION\nLOAD CASE 2 NAME \"stretch\"\n  SUPPORT SIMPLE";
  for (int j = 0; j < 3; ++j)
    for (int node : {top(0, j), top(0, j) + 9}) text += " NODE " + std::to_string(node) + " DOF 1 VALUE 0";
  text += " NODE 1 DOF 2 VALUE 0 NODE 10 DOF 2 VALUE 0 NODE 1 DOF 3 VALUE 0 NODE 7 DOF 3 VALUE 0\n  LOAD SIMPLE";
  for (int j = 0; j < 3; ++j)
    for (int node : {top(2, j), top(2, j) + 9}) text += " NODE " + std::to_string(node) + " DOF 1 VALUE 0.1";
  text += kRun;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(request_table(out, "STRAIN", 3, 6).size(), 24u) << out << msg;
  EXPECT_TRUE(request_table(out, "SHELL_MEMBRANE_STRAIN", 3, 1).empty()) << out;
  EXPECT_EQ(msg.find("rror"), std::string::npos) << msg;
}

}  // namespace
