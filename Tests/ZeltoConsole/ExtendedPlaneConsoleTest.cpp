// The plane and axisymmetric element types of the extended 2D element library through the
// console host: every type of five to nine nodes (quadrilaterals) and of four to six
// (triangles), and the axisymmetric ones of four and three, carries a uniform stress
// exactly; the axisymmetric types integrate over the full ring (2 pi r), so a thick
// cylinder under internal pressure follows the Lame solution and the reactions of a ring
// under its own weight are its weight.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::number;

class ExtendedPlaneConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text, const char* threads = nullptr) {
    std::ofstream(input) << text;
    std::vector<std::string> args = {"/silent"};
    if (threads != nullptr) args.push_back(threads);
    args.push_back(input.string());
    const int status = zk::platform::run_program(zk_console_test::console(), args, &output);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// A mesh in the x-y plane (x the radius in axisymmetric models) whose nodes are the points
// of a grid with half steps: column c at x = a + c (b - a) / (2 n), row k at y = k H / 2.
struct Mesh {
  int n;  // elements (quadrilaterals) or element pairs (triangles) along x
  double a, b, H;
  std::map<int, std::pair<double, double>> nodes;  // only the nodes elements use
  std::string incidences;
  int elements = 0;

  int id(int c, int k) const { return k * (2 * n + 1) + c + 1; }
  double x(int c) const { return a + c * (b - a) / (2 * n); }
  int use(int c, int k) {
    const int i = id(c, k);
    nodes[i] = {x(c), k * H / 2};
    return i;
  }
  void element(const std::vector<std::pair<int, int>>& points) {
    incidences += " " + std::to_string(++elements);
    for (auto [c, k] : points) incidences += " " + std::to_string(use(c, k));
  }
  // The i-th column of quadrilaterals: corners, then the first extra nodes of the list
  // edge 1-2, 2-3, 3-4, 4-1 and centre.
  void quadrilateral(int i, int count) {
    const int l = 2 * i, m = l + 1, r = l + 2;
    std::vector<std::pair<int, int>> p = {{l, 0}, {r, 0}, {r, 2}, {l, 2}, {m, 0}, {r, 1}, {m, 2}, {l, 1}, {m, 1}};
    p.resize(static_cast<size_t>(count));
    element(p);
  }
  // The i-th pair of triangles over the same cell, (A, B, C) and (C, D, A) with A, B, C, D
  // its corners counterclockwise from (left, 0): nodes 4 to 6 on the edges 1-2, 2-3, 3-1,
  // so that the edges the two share (the diagonal) or share with their neighbours carry
  // an edge node on both sides or on neither.
  void triangles(int i, int count) {
    const int l = 2 * i, m = l + 1, r = l + 2;
    std::vector<std::pair<int, int>> first = {{l, 0}, {r, 0}, {r, 2}, {m, 0}, {r, 1}, {m, 1}};
    std::vector<std::pair<int, int>> second = {{r, 2}, {l, 2}, {l, 0}, {m, 2}, {l, 1}, {m, 1}};
    first.resize(static_cast<size_t>(count));
    second.resize(static_cast<size_t>(count));
    element(first);
    element(second);
  }
  std::string joints() const {
    std::string s = "JOINT COORDINATES";
    for (const auto& [i, p] : nodes) s += " " + std::to_string(i) + " " + number(p.first) + " " + number(p.second);
    return s + "\n";
  }
  // The used nodes on the line x = a (column 0) or x = b.
  std::vector<int> column(int c) const {
    std::vector<int> ids;
    for (const auto& [i, p] : nodes)
      if ((i - 1) % (2 * n + 1) == c) ids.push_back(i);
    return ids;
  }
  std::vector<int> bottom() const {
    std::vector<int> ids;
    for (const auto& [i, p] : nodes)
      if ((i - 1) / (2 * n + 1) == 0) ids.push_back(i);
    return ids;
  }
};

// The second reactions (along y) of the REACTIONS table by node; a dof without a support
// prints "---".
std::map<int, double> reactions_along_y(const std::string& out) {
  std::map<int, double> rows;
  const size_t at = out.find("Output data for request: REACTIONS\n");
  if (at == std::string::npos) return rows;
  std::istringstream lines(out.substr(out.find("\nUnits", at) + 1));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    int node = 0;
    std::string x, y;
    if (!(in >> node >> x >> y)) break;
    rows[node] = y == "---" ? 0.0 : std::stod(y);
  }
  return rows;
}

struct TypeCase {
  const char* type;  // registered name
  int nodes;
  bool triangle;
};

std::string placeholder(const TypeCase& c) {
  return std::string(c.triangle ? "ZKIsoTriangle<" : "ZKIsoQuad<") + std::string(static_cast<size_t>(c.nodes), 'x') +
         ">";
}

Mesh mesh(const TypeCase& c, int n, double a, double b, double H) {
  Mesh m{n, a, b, H};
  for (int i = 0; i < n; ++i) c.triangle ? m.triangles(i, c.nodes) : m.quadrilateral(i, c.nodes);
  return m;
}

std::string selection(const char* name, const std::vector<int>& ids) {
  std::string s = std::string("SELECTION \"") + name + "\" LIST";
  for (int i : ids) s += " " + std::to_string(i);
  return s + " ;\n";
}

std::string hold(const std::vector<int>& ids, int dof) {
  std::string s;
  for (int i : ids) s += " NODE " + std::to_string(i) + " DOF " + std::to_string(dof) + " VALUE 0";
  return s;
}

// The job: material E 1000, the given Poisson ratio, the type by its placeholder name, a
// 2D geometry of thickness 0.5 (which the axisymmetric types do not use: they weigh with
// the ring); v held along y = 0, in plane models also u at the node (a, 0).
std::string job(const TypeCase& c, const Mesh& m, bool axisymmetric, double nu, const std::string& loads,
                bool nonlinear = false) {
  std::string text = axisymmetric ? "TASK SPACE AXISYMMETRIC\n" : "TASK DIMENSION 2\n";
  text += std::string("MATERIAL ID 1 NAME \"steel\" TYPE \"") +
          (axisymmetric ? "ZKASymElastIsotropic" : "ZKPlaneStressElastIsotropic") + "\" E 1000 MU " + number(nu) +
          "\nELEMENT TYPE ID 1 NAME \"solids\" TYPE \"" + placeholder(c) +
          (nonlinear ? "\" NONLINEAR\n" : "\" LINEAR\n") +
          "GEOMETRY ID 1 NAME \"section\" TYPE \"2D\" THICKNESS 0.5\n"
          "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
          m.joints() + "ELEMENT INCIDENCES NNODES " + std::to_string(c.nodes) + m.incidences + "\n" +
          selection("inner", m.column(0)) + selection("outer", m.column(2 * m.n)) +
          "LOAD CASE 1 NAME \"load\"\n  SUPPORT SIMPLE" + hold(m.bottom(), 2);
  if (!axisymmetric) text += hold({m.id(0, 0)}, 1);
  return text + "\n" + loads + (nonlinear ? "SET NEWTON-RAPHSON FULL_NR ITERATION 20\n" : "SET LINEAR\n") +
         "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
         "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
}

// ---- a uniform stress ----

const TypeCase kPlaneTypes[] = {{"ZKIsoQuad5_2D", 5, false},     {"ZKIsoQuad6_2D", 6, false},
                                {"ZKIsoQuad7_2D", 7, false},     {"ZKIsoQuad8_2D", 8, false},
                                {"ZKIsoQuad9_2D", 9, false},     {"ZKIsoTriangle4_2D", 4, true},
                                {"ZKIsoTriangle5_2D", 5, true},  {"ZKIsoTriangle6_2D", 6, true}};
const TypeCase kAxisymmetricTypes[] = {
    {"ZKIsoQuad4_ASym", 4, false},    {"ZKIsoQuad5_ASym", 5, false},    {"ZKIsoQuad6_ASym", 6, false},
    {"ZKIsoQuad7_ASym", 7, false},    {"ZKIsoQuad8_ASym", 8, false},    {"ZKIsoQuad9_ASym", 9, false},
    {"ZKIsoTriangle3_ASym", 3, true}, {"ZKIsoTriangle4_ASym", 4, true}, {"ZKIsoTriangle5_ASym", 5, true},
    {"ZKIsoTriangle6_ASym", 6, true}};

// One cell [1, 3] x [0, 1] (a quadrilateral or two triangles), the edges x = 1 and x = 3
// pulled by s = 1 per unit length along x, E 1000, nu 0.25. In the plane (thickness 0.5) it
// is the stress sigma_x = 2: u = 2 (x - 1) / E, v = -2 nu y / E. In the axisymmetric ring the
// tractions are the stress sigma_r = sigma_theta = 1 (a uniform biaxial state satisfies the
// ring's equilibrium); sigma_z = 0, so u = (1 - nu) r / E and v = -2 nu z / E. Both fields
// are linear, so every node pattern carries them exactly (to the five digits printed).
TEST_F(ExtendedPlaneConsoleTest, EveryTypeCarriesAUniformStressExactly) {
  const double E = 1000.0, nu = 0.25;
  struct Space {
    bool axisymmetric;
    const TypeCase* types;
    size_t count;
    std::function<double(double, double)> u, v;
  };
  const Space spaces[] = {
      {false, kPlaneTypes, std::size(kPlaneTypes), [&](double x, double) { return 2 * (x - 1) / E; },
       [&](double, double y) { return -2 * nu * y / E; }},
      {true, kAxisymmetricTypes, std::size(kAxisymmetricTypes), [&](double r, double) { return (1 - nu) * r / E; },
       [&](double, double z) { return -2 * nu * z / E; }}};
  for (const Space& space : spaces)
    for (size_t t = 0; t < space.count; ++t) {
      const TypeCase& c = space.types[t];
      SCOPED_TRACE(c.type);
      const Mesh m = mesh(c, 1, 1.0, 3.0, 1.0);
      const std::string loads =
          "  LOAD BOUNDARY GROUP 1 NODES \"inner\" EDGE X -1\n  LOAD BOUNDARY GROUP 1 NODES \"outer\" EDGE X 1\n";
      ASSERT_EQ(run_job(job(c, m, space.axisymmetric, nu, loads)), 0) << output << msg;
      const auto u = node_table(out, "DISPLACEMENTS", 2);
      for (const auto& [i, p] : m.nodes) {
        ASSERT_EQ(u.count(i), 1u) << "node " << i << "\n" << out;
        EXPECT_NEAR(u.at(i)[0], space.u(p.first, p.second), 2e-4 * 3.0 / E) << "u at node " << i << "\n" << out;
        EXPECT_NEAR(u.at(i)[1], space.v(p.first, p.second), 2e-4 * 3.0 / E) << "v at node " << i << "\n" << out;
      }
    }
}

// ---- the thick cylinder ----

// A long thick cylinder, inner radius a = 1, outer b = 2, under the internal pressure p
// (EDGE X p on the inner face), the slice 0 <= z <= 0.25 held axially at both faces (plane
// strain), E 1000, nu 0.3, eight cells across the wall. Lame:
//   u(r) = (1 + nu) p a^2 / (E (b^2 - a^2)) ((1 - 2 nu) r + b^2 / r),
//   sigma_z = 2 nu p a^2 / (b^2 - a^2), each face carrying sigma_z pi (b^2 - a^2) = 2 nu p pi a^2.
// The quadratic types are within 0.05 % of u at every node, the linear ones (whose error
// falls as the square of the cell width) within 1 %; the axial reactions of each face add up
// to the axial force within the same bounds. The geometrically nonlinear element under
// p = 0.1 (strains of 1e-4), solved by Newton-Raphson, is within 0.1 % of the linear
// solution. Eight threads print the same displacements as one.
TEST_F(ExtendedPlaneConsoleTest, ThickCylinderUnderInternalPressureFollowsLame) {
  const double E = 1000.0, nu = 0.3, a = 1.0, b = 2.0, H = 0.25;
  struct Case {
    TypeCase type;
    double p, tolerance;  // the pressure, the relative tolerance
    bool nonlinear;
  };
  const Case cases[] = {{{"ZKIsoQuad4_ASym", 4, false}, 10.0, 1e-2, false},
                        {{"ZKIsoQuad8_ASym", 8, false}, 10.0, 5e-4, false},
                        {{"ZKIsoQuad9_ASym", 9, false}, 10.0, 5e-4, false},
                        {{"ZKIsoTriangle3_ASym", 3, true}, 10.0, 1e-2, false},
                        {{"ZKIsoTriangle6_ASym", 6, true}, 10.0, 5e-4, false},
                        {{"ZKIsoQuad8_ASym", 8, false}, 0.1, 1e-3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type.type) + (c.nonlinear ? " NONLINEAR" : ""));
    const double p = c.p;
    auto lame = [&](double r) {
      return (1 + nu) * p * a * a / (E * (b * b - a * a)) * ((1 - 2 * nu) * r + b * b / r);
    };
    const double axial = 2 * nu * p * M_PI * a * a;
    Mesh m = mesh(c.type, 8, a, b, H);
    // Plane strain: v held at the top face too.
    std::vector<int> top;
    for (const auto& [i, q] : m.nodes)
      if (q.second > H * 0.75) top.push_back(i);
    std::string text =
        job(c.type, m, true, nu, "  LOAD BOUNDARY GROUP 1 NODES \"inner\" EDGE X " + number(p) + "\n", c.nonlinear);
    const std::string marker = "\n  LOAD BOUNDARY";
    text.insert(text.find(marker), hold(top, 2));
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    for (const auto& [i, q] : m.nodes) {
      ASSERT_EQ(u.count(i), 1u) << "node " << i << "\n" << out;
      EXPECT_NEAR(u.at(i)[0], lame(q.first), c.tolerance * lame(q.first)) << "u at r " << q.first;
      EXPECT_NEAR(u.at(i)[1], 0.0, c.tolerance * lame(b)) << "v at r " << q.first;
    }
    const auto reactions = reactions_along_y(out);
    ASSERT_FALSE(reactions.empty()) << out;
    double bottom = 0.0, upper = 0.0;
    for (const auto& [i, r] : reactions) (m.nodes.at(i).second > H * 0.75 ? upper : bottom) += r;
    EXPECT_NEAR(bottom, -axial, c.tolerance * axial) << out;
    EXPECT_NEAR(upper, axial, c.tolerance * axial) << out;
    ASSERT_EQ(run_job(text, "/num_threads=8"), 0) << output << msg;
    EXPECT_EQ(node_table(out, "DISPLACEMENTS", 2), u);
  }
}

// ---- loads over the ring ----

// The ring 1 <= r <= 2, 0 <= z <= 0.5 under its own weight, a body load of 3 per unit
// volume downwards, standing on its bottom face: the axial reactions add up to the weight
// 3 pi (b^2 - a^2) H = 4.5 pi, whatever the elements (the ring weight is integrated with
// their rule, exact for the radius that their shape functions interpolate).
TEST_F(ExtendedPlaneConsoleTest, RingUnderItsOwnWeightIsCarriedByItsSupports) {
  const double weight = 3.0 * M_PI * (4.0 - 1.0) * 0.5;
  for (const TypeCase& c : kAxisymmetricTypes) {
    SCOPED_TRACE(c.type);
    const Mesh m = mesh(c, 2, 1.0, 2.0, 0.5);
    ASSERT_EQ(run_job(job(c, m, true, 0.2, "  LOAD BODY GROUP 1 Y -3\n")), 0) << output << msg;
    const auto reactions = reactions_along_y(out);
    ASSERT_FALSE(reactions.empty()) << out;
    double sum = 0.0;
    for (const auto& [i, r] : reactions) sum += r;
    EXPECT_NEAR(sum, weight, 1e-4 * weight) << out;
  }
}

}  // namespace
