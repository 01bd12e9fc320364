// The solid and surface elements of the basic 3D element library through the console
// host, with the elastic materials of the basic material library, both loaded by the
// structural library at start-up: patches of distorted bricks, of tetrahedra, of wedges
// and of pyramids under uniform tension reproduce the constant strain exactly, a slender
// cantilever of bricks deflects as the closed-form beam, membranes of quadrilaterals and
// triangles placed in space carry a uniform stretch in their own plane, and a coarse and
// a fine brick block tied by SOLID_TO_SOLID carry the uniform stretch across the tie.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

typedef std::map<int, std::array<double, 3>> NodeTable;

// Node id -> the first three values of the first table of a request after its "Units" line.
NodeTable node_table(const std::string& out, const std::string& request) {
  NodeTable rows;
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int key = 0;
    std::array<double, 3> values{};
    if (!(in >> key >> values[0] >> values[1] >> values[2])) break;
    rows[key] = values;
    line = next;
  }
  return rows;
}

struct Node {
  int id;
  double x, y, z;
};

std::string coordinates(const std::vector<Node>& nodes) {
  std::ostringstream text;
  text.precision(17);
  text << "JOINT COORDINATES";
  for (const Node& n : nodes) text << " " << n.id << " " << n.x << " " << n.y << " " << n.z;
  return text.str() + "\n";
}

// "ELEMENT INCIDENCES NNODES n" with the elements numbered from 1.
std::string incidences(int n, const std::vector<std::vector<int>>& elements) {
  std::string text = "ELEMENT INCIDENCES NNODES " + std::to_string(n);
  int e = 0;
  for (const auto& element : elements) {
    text += " " + std::to_string(++e);
    for (int node : element) text += " " + std::to_string(node);
  }
  return text + "\n";
}

std::string support(int node, int dof) {
  return " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE 0";
}

std::string load(int node, int dof, double value) {
  std::ostringstream text;
  text.precision(17);
  text << " NODE " << node << " DOF " << dof << " VALUE " << value;
  return text.str();
}

const char* const kStep =
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";

std::string solid_head(const char* type) {
  return std::string(
             "TASK DIMENSION 3\n"
             "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
             "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"") +
         type +
         "\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";
}

class IsoElement3DConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  // The exact field of the uniform tension sigma = 1 along x (E 1000, nu 0.25): u = x / E,
  // v = -nu y / E, w = -nu z / E at every node. The printed figures have five significant
  // digits, and the field's values at these coordinates have no more: they print exactly.
  void expect_uniform_stretch(const std::vector<Node>& nodes, const NodeTable& u) {
    const double E = 1000.0, nu = 0.25;
    for (const Node& n : nodes) {
      ASSERT_EQ(u.count(n.id), 1u) << "node " << n.id << "\n" << out;
      EXPECT_NEAR(u.at(n.id)[0], n.x / E, 1e-12) << "u at node " << n.id;
      EXPECT_NEAR(u.at(n.id)[1], -nu * n.y / E, 1e-12) << "v at node " << n.id;
      EXPECT_NEAR(u.at(n.id)[2], -nu * n.z / E, 1e-12) << "w at node " << n.id;
    }
  }
  std::string out, msg;
};

// The corners of a brick cell with lowest corner (i, j, k) of a grid whose node id is
// id(i, j, k): node 1 at (+, +, +), 2 (-, +, +), 3 (-, -, +), 4 (+, -, +), 5 to 8 the same
// on the lower face, the order of the brick's natural coordinates.
template <class Id>
std::vector<int> brick(Id id, int i, int j, int k) {
  return {id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1), id(i, j, k + 1), id(i + 1, j, k + 1),
          id(i + 1, j + 1, k),     id(i, j + 1, k),     id(i, j, k),     id(i + 1, j, k)};
}

// The cube [0, 2]^3 in eight bricks around the inner node moved to (0.9, 1.15, 1.05); the
// face x = 2 carries the tension sigma = 1: the bilinear face loads are a quarter of each
// element face's area 1 at its corners: 0.25 at the face's corners, 0.5 at its edge
// midpoints, 1 at its centre. Held at x = 0 along x, node (0, 0, 0) along y and z and node
// (0, 2, 0) along z (no rigid motion left), the exact field holds at every node. The same
// tension as a SURFACE load on the nine nodes of the face gives the same loads through
// the faces' boundary quadrilaterals.
TEST_F(IsoElement3DConsoleTest, DistortedBrickPatchUnderTensionReproducesTheConstantStrain) {
 for (const bool surface : {false, true}) {
  SCOPED_TRACE(surface ? "surface load" : "nodal loads");
  auto id = [](int i, int j, int k) { return i + 3 * j + 9 * k + 1; };
  std::vector<Node> nodes;
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2; ++i) nodes.push_back({id(i, j, k), 1.0 * i, 1.0 * j, 1.0 * k});
  nodes[id(1, 1, 1) - 1] = {id(1, 1, 1), 0.9, 1.15, 1.05};
  std::vector<std::vector<int>> elements;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) elements.push_back(brick(id, i, j, k));
  std::string text = solid_head("ZKIsoBrick<xxxxxxxx>") + coordinates(nodes) + incidences(8, elements) +
                     "SELECTION \"face\" LIST";
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 2; ++j) text += " " + std::to_string(id(2, j, k));
  text += " ;\nLOAD CASE 1 NAME \"tension\"\n  SUPPORT SIMPLE";
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 2; ++j) text += support(id(0, j, k), 1);
  text += support(id(0, 0, 0), 2) + support(id(0, 0, 0), 3) + support(id(0, 2, 0), 3);
  if (surface) {
    text += "\n  LOAD BOUNDARY GROUP 1 NODES \"face\" SURFACE X 1";
  } else {
    text += "\n  LOAD SIMPLE";
    for (int k = 0; k <= 2; ++k)
      for (int j = 0; j <= 2; ++j) {
        const int edges = (j == 1) + (k == 1);
        text += load(id(2, j, k), 1, edges == 0 ? 0.25 : edges == 1 ? 0.5 : 1.0);
      }
  }
  text += std::string("\n") + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(msg.find("Negative or zero value of element Jacobian"), std::string::npos) << msg;
  expect_uniform_stretch(nodes, node_table(out, "DISPLACEMENTS"));
 }
}

// The unit cube's corners, id(i, j, k) = i + 2 j + 4 k + 1, and its supports for the
// patch tests: x = 0 held along x, (0, 0, 0) along y and z, (0, 1, 0) along z.
int cube_id(int i, int j, int k) { return i + 2 * j + 4 * k + 1; }

std::vector<Node> cube_nodes() {
  std::vector<Node> nodes;
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 1; ++i) nodes.push_back({cube_id(i, j, k), 1.0 * i, 1.0 * j, 1.0 * k});
  return nodes;
}

std::string cube_supports() {
  std::string text = "  SUPPORT SIMPLE";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j) text += support(cube_id(0, j, k), 1);
  return text + support(cube_id(0, 0, 0), 2) + support(cube_id(0, 0, 0), 3) + support(cube_id(0, 1, 0), 3) + "\n";
}

// The unit cube in the six tetrahedra around its diagonal (0, 0, 0) - (1, 1, 1), each
// ordered to a positive volume. The face x = 1 is the two triangles on its diagonal
// (1, 0, 0) - (1, 1, 1): a linear triangle of area 1/2 takes a third of its load at each
// corner, so the diagonal's ends carry 1/3 and the other two corners 1/6.
TEST_F(IsoElement3DConsoleTest, TetrahedronPatchUnderTensionReproducesTheConstantStrain) {
  const std::vector<Node> nodes = cube_nodes();
  std::vector<std::vector<int>> elements;
  const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& a : axes) {
    int p[3] = {0, 0, 0};
    std::vector<std::array<int, 3>> corners = {{0, 0, 0}};
    for (int m = 0; m < 3; ++m) {
      p[a[m]] = 1;
      corners.push_back({p[0], p[1], p[2]});
    }
    // Volume sign of (c1 - c0, c2 - c0, c3 - c0).
    const auto& c = corners;
    const int det = c[1][0] * (c[2][1] * c[3][2] - c[2][2] * c[3][1]) -
                    c[1][1] * (c[2][0] * c[3][2] - c[2][2] * c[3][0]) +
                    c[1][2] * (c[2][0] * c[3][1] - c[2][1] * c[3][0]);
    if (det < 0) std::swap(corners[2], corners[3]);
    std::vector<int> element;
    for (const auto& q : corners) element.push_back(cube_id(q[0], q[1], q[2]));
    elements.push_back(element);
  }
  std::string text = solid_head("ZKIsoTetra<xxxx>") + coordinates(nodes) + incidences(4, elements) +
                     "LOAD CASE 1 NAME \"tension\"\n" + cube_supports() + "  LOAD SIMPLE" +
                     load(cube_id(1, 0, 0), 1, 1.0 / 3.0) + load(cube_id(1, 1, 1), 1, 1.0 / 3.0) +
                     load(cube_id(1, 1, 0), 1, 1.0 / 6.0) + load(cube_id(1, 0, 1), 1, 1.0 / 6.0) + "\n" + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(msg.find("Negative or zero value of element Jacobian"), std::string::npos) << msg;
  expect_uniform_stretch(nodes, node_table(out, "DISPLACEMENTS"));
}

// The box [0, 1]^2 x [0, 1] in two layers (z = 0 to 0.4 and 0.4 to 1) of two wedges each,
// the triangles (0, 0) (1, 0) (1, 1) and (0, 0) (1, 1) (0, 1); nodes 1 to 3 of a wedge on
// its upper face, 4 to 6 below them. The face x = 1 is one bilinear quadrilateral per
// layer: a quarter of its area at each corner, 0.1 in the lower layer and 0.15 in the
// upper, so 0.1 at z = 0, 0.25 at z = 0.4 and 0.15 at z = 1.
TEST_F(IsoElement3DConsoleTest, WedgePatchUnderTensionReproducesTheConstantStrain) {
  const double levels[3] = {0.0, 0.4, 1.0};
  auto id = [](int i, int j, int k) { return i + 2 * j + 4 * k + 1; };
  std::vector<Node> nodes;
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 1; ++i) nodes.push_back({id(i, j, k), 1.0 * i, 1.0 * j, levels[k]});
  std::vector<std::vector<int>> elements;
  const int triangles[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
  for (int k = 0; k < 2; ++k)
    for (const auto& t : triangles) {
      std::vector<int> element;
      for (int layer : {k + 1, k})
        for (const auto& c : t) element.push_back(id(c[0], c[1], layer));
      elements.push_back(element);
    }
  std::string text = solid_head("ZKIsoWedge<xxxxxx>") + coordinates(nodes) + incidences(6, elements) +
                     "LOAD CASE 1 NAME \"tension\"\n  SUPPORT SIMPLE";
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 1; ++j) text += support(id(0, j, k), 1);
  text += support(id(0, 0, 0), 2) + support(id(0, 0, 0), 3) + support(id(0, 1, 0), 3) + "\n  LOAD SIMPLE";
  const double face[3] = {0.1, 0.25, 0.15};
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 1; ++j) text += load(id(1, j, k), 1, face[k]);
  text += std::string("\n") + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(msg.find("Negative or zero value of element Jacobian"), std::string::npos) << msg;
  expect_uniform_stretch(nodes, node_table(out, "DISPLACEMENTS"));
}

// The unit cube in six pyramids, one on each face with the apex at the inner node 9
// moved to (0.45, 0.55, 0.6); each base ordered counterclockwise seen from the apex. The
// face x = 1 is one pyramid's bilinear base: a quarter of the load at each corner.
TEST_F(IsoElement3DConsoleTest, PyramidPatchUnderTensionReproducesTheConstantStrain) {
  std::vector<Node> nodes = cube_nodes();
  nodes.push_back({9, 0.45, 0.55, 0.6});
  auto at = [&](int id) { return nodes[id - 1]; };
  // Faces by their corners in cyclic order.
  const int faces[6][4] = {{cube_id(0, 0, 0), cube_id(0, 1, 0), cube_id(0, 1, 1), cube_id(0, 0, 1)},
                           {cube_id(1, 0, 0), cube_id(1, 1, 0), cube_id(1, 1, 1), cube_id(1, 0, 1)},
                           {cube_id(0, 0, 0), cube_id(1, 0, 0), cube_id(1, 0, 1), cube_id(0, 0, 1)},
                           {cube_id(0, 1, 0), cube_id(1, 1, 0), cube_id(1, 1, 1), cube_id(0, 1, 1)},
                           {cube_id(0, 0, 0), cube_id(1, 0, 0), cube_id(1, 1, 0), cube_id(0, 1, 0)},
                           {cube_id(0, 0, 1), cube_id(1, 0, 1), cube_id(1, 1, 1), cube_id(0, 1, 1)}};
  std::vector<std::vector<int>> elements;
  for (const auto& f : faces) {
    const Node a = at(f[0]), b = at(f[1]), d = at(f[3]), apex = at(9);
    const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
    const double e3[3] = {apex.x - a.x, apex.y - a.y, apex.z - a.z};
    const double det = e1[0] * (e2[1] * e3[2] - e2[2] * e3[1]) - e1[1] * (e2[0] * e3[2] - e2[2] * e3[0]) +
                       e1[2] * (e2[0] * e3[1] - e2[1] * e3[0]);
    if (det > 0)
      elements.push_back({f[0], f[1], f[2], f[3], 9});
    else
      elements.push_back({f[0], f[3], f[2], f[1], 9});
  }
  std::string text = solid_head("ZKIsoPyramid<xxxxx>") + coordinates(nodes) + incidences(5, elements) +
                     "LOAD CASE 1 NAME \"tension\"\n" + cube_supports() + "  LOAD SIMPLE";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j) text += load(cube_id(1, j, k), 1, 0.25);
  text += std::string("\n") + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(msg.find("Negative or zero value of element Jacobian"), std::string::npos) << msg;
  expect_uniform_stretch(nodes, node_table(out, "DISPLACEMENTS"));
}

// Cantilever L = 10 along x, depth 1 (y), width 1 (z), E 1000, nu 0 (G 500), clamped at
// x = 0, a tip load P = 0.01 in -y shared by the six tip nodes as 0.00125, 0.0025, 0.00125
// over the depth on each side: the beam's tip deflection P L^3 / (3 E I) + P L / (kappa G A)
// with I = 1/12, kappa = 5/6 is 0.04 + 0.00024 = 0.04024. Bricks 0.1 x 0.5 x 1: the
// trilinear brick is stiffer in bending by about 1 / (1 + (a/b)^2 / 2) = 0.98 for
// a/b = 0.2 (nu 0 keeps the width out of it), so the deflection is checked within 3 %.
// Four threads give the same figures as one.
TEST_F(IsoElement3DConsoleTest, CantileverOfBricksMatchesTheBeamDeflection) {
  const int columns = 100, rows = 2;
  const double L = 10.0, h = 1.0, P = 0.01;
  auto id = [&](int i, int j, int k) { return k * (columns + 1) * (rows + 1) + j * (columns + 1) + i + 1; };
  std::vector<Node> nodes;
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= rows; ++j)
      for (int i = 0; i <= columns; ++i) nodes.push_back({id(i, j, k), L * i / columns, h * j / rows, 1.0 * k});
  std::vector<std::vector<int>> elements;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) elements.push_back(brick(id, i, j, 0));
  std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"beam\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"beam\" TYPE \"3D\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
      coordinates(nodes) + incidences(8, elements) + "LOAD CASE 1 NAME \"tip\"\n  SUPPORT SIMPLE";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= rows; ++j)
      for (int d = 1; d <= 3; ++d) text += support(id(0, j, k), d);
  text += "\n  LOAD SIMPLE";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= rows; ++j) text += load(id(columns, j, k), 2, j == 1 ? -0.0025 : -0.00125);
  text += std::string("\n") + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const NodeTable u = node_table(out, "DISPLACEMENTS");
  const double E = 1000.0, G = 500.0, I = h * h * h / 12.0, A = h, kappa = 5.0 / 6.0;
  const double exact = P * L * L * L / (3 * E * I) + P * L / (kappa * G * A);
  ASSERT_EQ(u.count(id(columns, 1, 0)), 1u) << out;
  const double tip = -u.at(id(columns, 1, 0))[1];
  EXPECT_NEAR(tip, exact, 0.03 * exact);
  // Below the closed form: the element is too stiff, never too soft.
  EXPECT_LT(tip, exact * 1.001);
  // With nu 0 both sides of the beam deflect alike.
  EXPECT_NEAR(u.at(id(columns, 1, 1))[1], u.at(id(columns, 1, 0))[1], 1e-6 * exact);
  // Four threads of the element loop print the same table as one.
  std::string threaded;
  ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/num_threads=4", input.string()},
                                      &threaded),
            0)
      << threaded;
  EXPECT_EQ(node_table(job_file("job.out"), "DISPLACEMENTS"), u);
}

// A membrane in the global x-z plane (y = 0): the square [0, 2] x [0, 2] of (x, z) in four
// quadrilaterals around the inner node (0.9, 0, 1.15), or each quadrilateral split into
// two triangles. Plane stress, E 1000, nu 0.25, thickness 0.5; the edge x = 2 pulled
// along x by sigma = 1 (nodal forces 0.25, 0.5, 0.25). The element frame has the global X
// as its x axis and the global Z (up to its sign) as its y axis, so the exact field is
// u = sigma x / E, w = -nu sigma z / E, v = 0 at every node (the normal y held, as the
// membrane has no stiffness across its plane). The 3D plane (PLANE_3D) and the 2.5D plane
// (PLANE_2_5D), which turns the nodes' three translations into its two, give the same.
TEST_F(IsoElement3DConsoleTest, MembranesPlacedInSpaceCarryTheUniformStretchInTheirPlane) {
  struct Case {
    const char* type;
    bool triangles;
  };
  const Case cases[] = {{"ZKIsoQuad<xxxx>", false},
                        {"ZKIsoQuad2_5D<xxxx>", false},
                        {"ZKIsoTriangle<xxx>", true},
                        {"ZKIsoTriangle2_5D<xxx>", true}};
  const std::vector<Node> nodes = {{1, 0, 0, 0}, {2, 1, 0, 0},    {3, 2, 0, 0}, {4, 0, 0, 1}, {5, 0.9, 0, 1.15},
                                   {6, 2, 0, 1}, {7, 0, 0, 2},    {8, 1, 0, 2}, {9, 2, 0, 2}};
  const std::vector<std::vector<int>> quads = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}};
  for (const Case& c : cases) {
    std::vector<std::vector<int>> elements;
    for (const auto& q : quads) {
      if (c.triangles) {
        elements.push_back({q[0], q[1], q[2]});
        elements.push_back({q[0], q[2], q[3]});
      } else {
        elements.push_back(q);
      }
    }
    std::string text = std::string(
                           "TASK DIMENSION 3\n"
                           "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
                           "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"") +
                       c.type +
                       "\" LINEAR\n"
                       "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
                       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
                       coordinates(nodes) + incidences(c.triangles ? 3 : 4, elements) +
                       "LOAD CASE 1 NAME \"tension\"\n  SUPPORT SIMPLE" + support(1, 1) + support(4, 1) +
                       support(7, 1) + support(1, 3);
    for (const Node& n : nodes) text += support(n.id, 2);
    text += "\n  LOAD SIMPLE" + load(3, 1, 0.25) + load(6, 1, 0.5) + load(9, 1, 0.25) + "\n" + kStep;
    ASSERT_EQ(run_job(text), 0) << c.type << "\n" << output << msg;
    const NodeTable u = node_table(out, "DISPLACEMENTS");
    for (const Node& n : nodes) {
      ASSERT_EQ(u.count(n.id), 1u) << c.type << " node " << n.id << "\n" << out;
      EXPECT_NEAR(u.at(n.id)[0], n.x / 1000.0, 1e-12) << c.type << " u at node " << n.id;
      EXPECT_NEAR(u.at(n.id)[1], 0.0, 1e-12) << c.type << " v at node " << n.id;
      EXPECT_NEAR(u.at(n.id)[2], -0.25 * n.z / 1000.0, 1e-12) << c.type << " w at node " << n.id;
    }
  }
}

// A coarse brick [0, 2]^3 (nodes 1 to 8) and a fine block [2, 4] x [0, 2] x [0, 2] of four
// bricks (nodes 101 to 118) that does not share the interface nodes: its face x = 2 has
// nine nodes, the four corners on the coarse brick's corners and five on its face,
// found in the coarse brick by SOLID_TO_SOLID LISTS with DISTANCE < 0. The trilinear
// field on the coarse face is exact for the linear stretch, so the tie carries it: the
// face x = 4 pulled by sigma = 1 (four bilinear faces of area 1: 0.25 at the corners, 0.5
// at the edge midpoints, 1 at the centre) gives the exact field at every node of both
// blocks, and the uniform stress sigma_xx = 1 at the integration points of every brick.
TEST_F(IsoElement3DConsoleTest, SolidToSolidTieCarriesTheUniformStretchBetweenBlocks) {
  auto coarse = [](int i, int j, int k) { return i + 2 * j + 4 * k + 1; };
  auto fine = [](int i, int j, int k) { return 101 + i + 2 * j + 6 * k; };
  std::vector<Node> nodes;
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 1; ++i) nodes.push_back({coarse(i, j, k), 2.0 * i, 2.0 * j, 2.0 * k});
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 1; ++i) nodes.push_back({fine(i, j, k), 2.0 + 2.0 * i, 1.0 * j, 1.0 * k});
  std::vector<std::vector<int>> elements = {brick(coarse, 0, 0, 0)};
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j) elements.push_back(brick(fine, 0, j, k));
  std::string text = solid_head("ZKIsoBrick<xxxxxxxx>") + coordinates(nodes) + incidences(8, elements) +
                     "SELECTION \"coarse\" LIST 1 2 3 4 5 6 7 8 ;\nSELECTION \"face\" LIST";
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 2; ++j) text += " " + std::to_string(fine(0, j, k));
  text +=
      " ;\nLOAD CASE 1 NAME \"pull\"\n  SOLID_TO_SOLID LISTS \"coarse\" \"face\" DISTANCE -1e-6\n"
      "  SUPPORT SIMPLE";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j) text += support(coarse(0, j, k), 1);
  text += support(coarse(0, 0, 0), 2) + support(coarse(0, 0, 0), 3) + support(coarse(0, 1, 0), 3) + "\n  LOAD SIMPLE";
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 2; ++j) {
      const int edges = (j == 1) + (k == 1);
      text += load(fine(1, j, k), 1, edges == 0 ? 0.25 : edges == 1 ? 0.5 : 1.0);
    }
  text += std::string("\n") + kStep + "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"TOTAL_STRESS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_NE(out.find("Master to Slave BC statistic: Slave list: face, dim: 9, Master list: coarse, dim: 8"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("slaves directly fixed: 4, indirectly fixed: 5, failed: 0, nonexistent or nonactive 0"),
            std::string::npos)
      << out;
  expect_uniform_stretch(nodes, node_table(out, "DISPLACEMENTS"));
  // The total stresses: one row per integration point, sigma_xx first; the other five
  // components vanish.
  const size_t at = out.find("Output data for request: TOTAL_STRESS\n");
  ASSERT_NE(at, std::string::npos) << out;
  size_t line = out.find("\nUnits", at);
  ASSERT_NE(line, std::string::npos) << out.substr(at);
  line = out.find('\n', line + 1);
  int points = 0;
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    std::vector<double> row;
    for (double v = 0.0; in >> v;) row.push_back(v);
    if (row.size() < 6) break;
    ++points;
    // The last six figures are the stress components xx, yy, zz, xy, yz, zx.
    const size_t s = row.size() - 6;
    EXPECT_NEAR(row[s], 1.0, 1e-9) << out.substr(line + 1, next - line - 1);
    for (size_t k = s + 1; k < row.size(); ++k) EXPECT_NEAR(row[k], 0.0, 1e-9) << out.substr(line + 1, next - line - 1);
    line = next;
  }
  EXPECT_EQ(points, 5 * 8) << out.substr(at);
}

// A warped quadrilateral of the unit square, its third corner lifted by 1: the frame
// vectors (-0.5, 0, -0.25) and (0, -0.5, -0.25) give the size 0.559 and the normal
// (-1, -1, 2) / sqrt(6), and every corner lies 0.204 off the mid-plane through the centre
// (0.5, 0.5, 0.25). Every node held: the 3D plane warns with message 730 (0.204 is
// above a tenth of the size) and goes on; the 2.5D plane, whose test allows a third of
// the size (0.186), stops with the assertion.
TEST_F(IsoElement3DConsoleTest, WarpedPlaneElementsAreReported) {
  auto job = [](const char* type) {
    std::string text = std::string(
                           "TASK DIMENSION 3\n"
                           "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
                           "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"") +
                       type +
                       "\" LINEAR\n"
                       "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
                       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                       "JOINT COORDINATES 1 0 0 0  2 1 0 0  3 1 1 1  4 0 1 0\n"
                       "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
                       "LOAD CASE 1 NAME \"held\"\n  SUPPORT SIMPLE";
    for (int n = 1; n <= 4; ++n)
      for (int d = 1; d <= 3; ++d) text += support(n, d);
    return text + "\n  LOAD SIMPLE" + load(3, 1, 1.0) + "\n" + kStep;
  };
  ASSERT_EQ(run_job(job("ZKIsoQuad<xxxx>")), 0) << output << msg;
  const size_t warning = msg.find("fails to pass test of planarity: required ");
  ASSERT_NE(warning, std::string::npos) << msg;
  EXPECT_NE(msg.find("required 0.0559017, actual 0.204124", warning), std::string::npos) << msg;
  EXPECT_NE(run_job(job("ZKIsoQuad2_5D<xxxx>")), 0) << out;
  EXPECT_NE(msg.find("fabs(elem_centre_x-elem_centre_z)<(element_size/3.)"), std::string::npos) << msg;
}

// The membrane square [0, 2]^2 at z = 0 (nodes 1 to 4, nu 0) orients its x axis by the
// geometry's REF_V1_IDS 5 6: node 6 minus node 5, (1, 1, 0) at input. A bar from 5 to 6
// lets step 1 move node 6 by (-1, 2, 0) to (1, 3, 0), which would turn that direction to
// +y; step 2 pulls the membrane's edge x = 2 by sigma = 1 along x (1 at nodes 2 and 3 over
// the edge 2 long, thickness 1). Taken from the reference nodes' input positions the frame
// stays x' = (1, 1, 0) / sqrt 2, y' = (-1, 1, 0) / sqrt 2, so every point reports
// sigma_x'x' = sigma_y'y' = 0.5 and tau = -0.5 (with the moved node it would be 0, 1, 0).
TEST_F(IsoElement3DConsoleTest, MembraneFrameFollowsTheReferenceNodesInputPositions) {
  std::string held;
  for (int d = 1; d <= 3; ++d) held += support(5, d);
  for (int n = 1; n <= 4; ++n) held += support(n, 3);
  held += support(1, 1) + support(1, 2) + support(4, 1);
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
      "MATERIAL ID 2 NAME \"bar\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1 REF_V1_IDS 5 6\n"
      "GEOMETRY ID 2 NAME \"bar\" TYPE \"Truss\" AREA 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 2\n"
      "JOINT COORDINATES 1 0 0 0  2 2 0 0  3 2 2 0  4 0 2 0  5 1 0 0  6 2 1 0\n"
      "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n"
      "ELEMENT GROUP 2 INCIDENCES NNODES 2 1 5 6\n"
      "LOAD CASE 1 NAME \"turn\"\n  SUPPORT SIMPLE" +
      held + load(6, 1, -1.0) + load(6, 2, 2.0) + support(6, 3) +
      "\nLOAD CASE 2 NAME \"pull\"\n  SUPPORT SIMPLE" + held + support(6, 1) + support(6, 2) + support(6, 3) +
      "\n  LOAD SIMPLE" + load(2, 1, 1.0) + load(3, 1, 1.0) +
      "\nSET LINEAR\n"
      "OUTPUT NAME \"S\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"
      "OUTPUT NAME \"C\" LOCATION NODES DATA LIST \"CURRENT_NODAL_COORDINATES\" END\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "STEP ID 2 STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto moved = zk_console_test::request_tables(out, "CURRENT_NODAL_COORDINATES", 1, 3);
  ASSERT_FALSE(moved.empty()) << out;
  ASSERT_EQ(moved.back().count({6}), 1u) << out;
  EXPECT_NEAR(moved.back().at({6})[0], 1.0, 1e-12);
  EXPECT_NEAR(moved.back().at({6})[1], 3.0, 1e-12);
  const auto stresses = zk_console_test::request_tables(out, "STRESS", 3, 3);
  ASSERT_FALSE(stresses.empty()) << out;
  int points = 0;
  for (const auto& [key, s] : stresses.back()) {
    if (key[0] != 1) continue;
    ++points;
    EXPECT_NEAR(s[0], 0.5, 1e-9) << "point " << key[2];
    EXPECT_NEAR(s[1], 0.5, 1e-9) << "point " << key[2];
    EXPECT_NEAR(s[2], -0.5, 1e-9) << "point " << key[2];
  }
  EXPECT_EQ(points, 4) << out;
}

}  // namespace
