// Reinforcement bars in quadratic and plane hosts through the console host. The host is
// the cube [0, 2]^3 in 2 x 2 x 2 twenty-node bricks, or the square [0, 2]^2 in 2 x 2
// plane quadrilaterals (four or eight nodes), all elastic with Poisson's ratio 0, held
// across (y, z = 0 at every node) and stretched along x by u = 0 at x = 0 and u = 0.002
// at x = 2: the uniform strain eps = 0.001 solves the host exactly. A straight bar from
// the face x = 0 to the face x = 2 follows that strain (its end forces go straight into
// the held faces), so each bar element carries the stress E_b eps cos^2(theta), theta the
// angle of the bar to x, and the bar adds N cos(theta) to the reactions at x = 2.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::printed_ids;
using zk_console_test::node_table;
using zk_console_test::request_table;

class ReinforcementHostsConsoleTest : public ConsoleJobTest {};

constexpr double kDelta = 0.002, kEps = 0.001, kEHost = 1000.0, kEBar = 200000.0, kArea = 0.01;

// Half-step grid point (i, j, k) / 2 of the cube, i, j, k = 0..4.
int grid_id(int i, int j, int k = 0) { return 1 + i + 5 * j + 25 * k; }

struct Host {
  const char* what;
  int dimension;
  int nodes;  // per element: 20 (brick), 8 or 4 (quadrilateral)
};

// The host mesh (group 1), the truss group 2 (two or three nodes) and load case 1 with
// the stretch.
std::string host_text(const Host& h, int bar_nodes) {
  std::ostringstream t;
  const bool space = h.dimension == 3;
  t << "TASK DIMENSION " << h.dimension << "\n";
  if (space)
    t << "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E " << kEHost << " MU 0\n";
  else
    t << "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E " << kEHost << " MU 0\n";
  t << "MATERIAL ID 2 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E " << kEBar << " MU 0\n"
    << "ELEMENT TYPE ID 1 NAME \"host\" TYPE \"" << (space ? "ZKIsoBrick<" : "ZKIsoQuad<")
    << std::string(h.nodes, 'x') << ">\" LINEAR\n"
    << "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoTruss<" << std::string(bar_nodes, 'x') << ">\" LINEAR ;\n"
    << "GEOMETRY ID 1 NAME \"host\" TYPE \"" << (space ? "3D" : "2D") << "\"" << (space ? "" : " THICKNESS 1")
    << "\nGEOMETRY ID 2 NAME \"bar\" TYPE \"Truss\" AREA " << kArea << "\nJOINT COORDINATES";
  // Corners (all even) and, for quadratic hosts, edge midpoints (one odd index).
  std::vector<int> held;
  for (int k = 0; k <= (space ? 4 : 0); ++k)
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 4; ++i) {
        const int odd = i % 2 + j % 2 + k % 2;
        if (h.nodes == 4 ? odd > 0 : odd > 1) continue;
        if (h.nodes == 4 && (i % 2 || j % 2)) continue;
        t << " " << grid_id(i, j, k) << " " << 0.5 * i << " " << 0.5 * j;
        if (space) t << " " << 0.5 * k;
        held.push_back(grid_id(i, j, k));
      }
  t << "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES " << h.nodes;
  int e = 0;
  auto mid = [](int a, int b) { return (a + b) / 2; };
  for (int c = 0; c < (space ? 2 : 1); ++c)
    for (int b = 0; b < 2; ++b)
      for (int a = 0; a < 2; ++a) {
        const int x0 = 2 * a, y0 = 2 * b, z0 = 2 * c;
        // Corners: 1-4 from (+, +) counter-clockwise seen from +z, in space 5-8 below.
        const int cx[4] = {x0 + 2, x0, x0, x0 + 2}, cy[4] = {y0 + 2, y0 + 2, y0, y0};
        t << " " << ++e;
        if (!space) {
          for (int q = 0; q < 4; ++q) t << " " << grid_id(cx[q], cy[q]);
          if (h.nodes == 8)
            for (int q = 0; q < 4; ++q) t << " " << grid_id(mid(cx[q], cx[(q + 1) % 4]), mid(cy[q], cy[(q + 1) % 4]));
          continue;
        }
        for (int q = 0; q < 4; ++q) t << " " << grid_id(cx[q], cy[q], z0 + 2);
        for (int q = 0; q < 4; ++q) t << " " << grid_id(cx[q], cy[q], z0);
        for (int z : {z0 + 2, z0})
          for (int q = 0; q < 4; ++q) t << " " << grid_id(mid(cx[q], cx[(q + 1) % 4]), mid(cy[q], cy[(q + 1) % 4]), z);
        for (int q = 0; q < 4; ++q) t << " " << grid_id(cx[q], cy[q], z0 + 1);
      }
  t << "\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 2\nLOAD CASE 1 NAME \"stretch\"\n  SUPPORT SIMPLE";
  for (int id : held) {
    const int i = (id - 1) % 5;
    if (i == 0 || i == 4) t << " NODE " << id << " DOF 1 VALUE " << (i == 4 ? kDelta : 0.0);
    for (int dof = 2; dof <= h.dimension; ++dof) t << " NODE " << id << " DOF " << dof << " VALUE 0";
  }
  t << "\n";
  return t.str();
}

// Node id -> the first value of each row of a nodal table; "---" (a free dof) is 0.
std::map<int, double> first_column(const std::string& out, const std::string& request) {
  std::map<int, double> rows;
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return rows;
  std::istringstream in(out.substr(out.find("\nUnits", at) + 1));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line) && !line.empty()) {
    std::istringstream row(line);
    int id = 0;
    std::string value;
    if (!(row >> id >> value)) break;
    rows[id] = value == "---" ? 0.0 : std::stod(value);
  }
  return rows;
}

// The text of one request's table.
std::string request_text(const std::string& out, const std::string& request) {
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return {};
  const size_t next = out.find("Output data for request: ", at + 1);
  return out.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

struct BarCase {
  Host host;
  double a[3], d[3];      // the bar from a to a + d
  std::vector<double> t;  // its nodes at a + t d, in bar order
};

// Cube: a = (0, 0.4, 0.3), d = (2, 1, 1.6) meets z = 1 at t = 0.7 / 1.6 = 0.4375, x = 1 at
// 0.5 and y = 1 at 0.6. Square: a = (0, 0.3), d = (2, 1.2) meets x = 1 at 0.5 and y = 1 at
// 0.7 / 1.2 = 7/12; the eight-node edges are straight, so the cuts are the same.
const BarCase kCases[] = {
    {{"brick20", 3, 20}, {0.0, 0.4, 0.3}, {2.0, 1.0, 1.6}, {0.0, 0.4375, 0.5, 0.6, 1.0}},
    {{"quad8", 2, 8}, {0.0, 0.3, 0.0}, {2.0, 1.2, 0.0}, {0.0, 0.5, 7.0 / 12.0, 1.0}},
    {{"quad4", 2, 4}, {0.0, 0.3, 0.0}, {2.0, 1.2, 0.0}, {0.0, 0.5, 7.0 / 12.0, 1.0}},
};

std::string point(const double* p, int dimension) {
  std::ostringstream s;
  s.precision(17);
  for (int k = 0; k < dimension; ++k) s << " " << p[k];
  return s.str();
}

std::string bar_text(const BarCase& c, const char* clauses = "") {
  double b[3];
  for (int k = 0; k < 3; ++k) b[k] = c.a[k] + c.d[k];
  return "MACRO_JOINT COORDINATES 1" + point(c.a, c.host.dimension) + " 2" + point(b, c.host.dimension) +
         "\nZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE BAR 1 NODES 1 2 GROUP 2 ELEMPROP \"RBAR\" " + clauses +
         " EXECUTE ;\n;\n";
}

TEST_F(ReinforcementHostsConsoleTest, BarIsCutAtTheHostBoundariesAndCarriesTheHostStrain) {
  for (const BarCase& c : kCases) {
    SCOPED_TRACE(c.host.what);
    const int dim = c.host.dimension;
    const std::string text =
        host_text(c.host, 2) + bar_text(c) +
        "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_RBAR_ALLNODES\" END\n"
        "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
        "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"
        "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const std::vector<int> ids = printed_ids(out, "SELECTION_IDS_RBAR_ALLNODES");
    ASSERT_EQ(ids.size(), c.t.size()) << out;
    const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", dim);
    ASSERT_NO_FATAL_FAILURE(zk_console_test::expect_nodes_along(ids, coords, dim, c.a, c.d, c.t));
    const std::string msg = job_file("job.msg");
    EXPECT_EQ(msg.find("has not been fixed"), std::string::npos) << msg;

    // The bar elements (group 2): E_b eps cos^2(theta) at every point.
    double length2 = 0.0;
    for (int k = 0; k < dim; ++k) length2 += c.d[k] * c.d[k];
    const double cos2 = c.d[0] * c.d[0] / length2;
    const double stress = kEBar * kEps * cos2;
    const auto rows = request_table(request_text(out, "STRESS"), "STRESS", 3, 1);
    int bar_points = 0;
    for (const auto& [key, values] : rows) {
      if (key[0] != 2) continue;
      ++bar_points;
      EXPECT_NEAR(values[0], stress, 1e-6 * stress) << "element " << key[1] << " point " << key[2];
    }
    EXPECT_GE(bar_points, static_cast<int>(c.t.size()) - 1) << out;

    // The held face x = 2 takes the host's E eps times its section and the bar's N cos.
    const double section = dim == 3 ? 4.0 : 2.0;
    const double force = kEHost * kEps * section + stress * kArea * std::sqrt(cos2);
    // Summed over the host nodes at x = 2 (five significant digits are printed).
    double sum = 0.0;
    for (const auto& [id, r] : first_column(out, "REACTIONS"))
      if (id < 1000000 && coords.count(id) == 1 && std::fabs(coords.at(id)[0] - 2.0) < 1e-9) sum += r;
    EXPECT_NEAR(sum, force, 1e-4 * force) << out;
  }
}

// A plane at z = 0.7 in the twenty-node bricks, over x = 0.25..1.75, y = 0.3..1.6: it
// cuts the curved vertical edge x = y = 1 (mid node at z = 0.5) and, with its own edges,
// the curved faces x = 1 and y = 1. Every plane node is tied to the host, so under the
// uniform stretch it moves by u = eps x, and the ties interpolate the host exactly. The
// sheet's springs are made so soft (E 1e-6 against the host's 1000) that they leave the
// host's strain uniform.
TEST_F(ReinforcementHostsConsoleTest, PlaneNodesInQuadraticBricksFollowTheHostStrain) {
  const BarCase& c = kCases[0];
  const std::string text =
      host_text(c.host, 2) +
      "MATERIAL ID 3 NAME \"film\" TYPE \"ZK1DElastIsotropic\" E 1e-6 MU 0\n"
      "ELEMENT TYPE ID 3 NAME \"sheet\" TYPE \"ZKPlaneSpringTriangle3\" LINEAR\n"
      "GEOMETRY ID 3 NAME \"sheet\" TYPE \"Spring\" DIRECTION 1 0 0 GLOBAL AREA 1\n"
      "ELEMENT GROUP ID 3 TYPE 3 MATERIAL 3 GEOMETRY 3\n"
      "MACRO_JOINT COORDINATES 11 0.25 0.3 0.7 12 1.75 0.3 0.7 13 1.75 1.6 0.7 14 0.25 1.6 0.7\n"
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 11 12 13 14 GROUP 3 EXECUTE ;\n;\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_EQ(msg.find("has not been fixed"), std::string::npos) << msg;
  const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  const auto u = first_column(out, "DISPLACEMENTS");
  int plane_nodes = 0;
  bool edge_cut = false;
  for (const auto& [id, x] : coords) {
    if (id < 1000000) continue;
    ASSERT_NEAR(x[2], 0.7, 1e-12) << id;
    ++plane_nodes;
    if (std::fabs(x[0] - 1) < 1e-12 && std::fabs(x[1] - 1) < 1e-12) edge_cut = true;
    ASSERT_EQ(u.count(id), 1u) << id << out;
    EXPECT_NEAR(u.at(id), kEps * x[0], 1e-12) << "node " << id << " at x = " << x[0] << ", y = " << x[1];
  }
  EXPECT_TRUE(edge_cut) << out;
  EXPECT_GE(plane_nodes, 9) << out;
}

// A three-node bar: each element's mid node lies on the bar, halfway between its ends in
// the straight polyline, and on the bar's line also when the shape is smoothed (the
// quadratic through collinear nodes is that line).
TEST_F(ReinforcementHostsConsoleTest, ThreeNodeBarMidNodesLieOnTheBar) {
  const BarCase& c = kCases[0];
  for (const char* clauses : {"", "QUADRATIC"}) {
    SCOPED_TRACE(clauses);
    // A third principal node at t = 0.8 makes the smoothed shape go through three nodes.
    double p3[3], b[3];
    for (int k = 0; k < 3; ++k) p3[k] = c.a[k] + 0.8 * c.d[k], b[k] = c.a[k] + c.d[k];
    const std::string bar = "MACRO_JOINT COORDINATES 1" + point(c.a, 3) + " 2" + point(p3, 3) + " 3" + point(b, 3) +
                            "\nZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE BAR 1 NODES 1 2 3 GROUP 2 " + clauses +
                            " EXECUTE ;\n;\n";
    const std::string text = host_text(c.host, 3) + bar +
                             "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"
                             "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
                             "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    EXPECT_EQ(job_file("job.msg").find("has not been fixed"), std::string::npos) << job_file("job.msg");
    const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    const std::string table = request_text(out, "ELEMENT_INCIDENCES");
    std::istringstream rows(table.substr(std::min(table.size(), table.find("\nUnits") + 1)));
    std::string line;
    std::getline(rows, line);
    int elements = 0;
    while (std::getline(rows, line) && !line.empty()) {
      std::istringstream in(line);
      std::vector<long> v;
      for (long x; in >> x;) v.push_back(x);
      if (v.size() != 9 || v[0] != 2) continue;  // group, element, type, geometry, material, group, 3 nodes
      ++elements;
      double t[3];
      for (int q = 0; q < 3; ++q) {
        ASSERT_EQ(coords.count(static_cast<int>(v[6 + q])), 1u) << line;
        const auto& x = coords.at(static_cast<int>(v[6 + q]));
        t[q] = (x[0] - c.a[0]) / c.d[0];
        for (int k = 1; k < 3; ++k) EXPECT_NEAR(x[k], c.a[k] + t[q] * c.d[k], 1e-9) << line;
      }
      EXPECT_GT(t[2], std::min(t[0], t[1])) << line;
      EXPECT_LT(t[2], std::max(t[0], t[1])) << line;
      if (*clauses == '\0') EXPECT_NEAR(t[2], 0.5 * (t[0] + t[1]), 1e-9) << line;
    }
    // Cuts at t = 0.4375, 0.5, 0.6 and the principal node at 0.8: five elements.
    EXPECT_EQ(elements, 5) << table;
    // The three-node bar follows the uniform strain too.
    const double cos2 = c.d[0] * c.d[0] / (c.d[0] * c.d[0] + c.d[1] * c.d[1] + c.d[2] * c.d[2]);
    const auto stresses = request_table(request_text(out, "STRESS"), "STRESS", 3, 1);
    for (const auto& [key, values] : stresses)
      if (key[0] == 2) EXPECT_NEAR(values[0], kEBar * kEps * cos2, 1e-6 * kEBar * kEps) << key[1];
  }
}

// The result items of the bar: its own items and those of "DISCRETE_REINFORCEMENT" show
// its load case and its first and last bar node and element.
TEST_F(ReinforcementHostsConsoleTest, ResultItemsShowTheGeneratedBar) {
  const BarCase& c = kCases[1];
  // A plane beside the bar is not a bar: the item has no row for it.
  const std::string text = host_text(c.host, 2) + bar_text(c) +
                           "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 2 PLANE 1 NODES 1 2 GROUP 2 ;\n;\n"
                           "OUTPUT LOCATION MACRO_ELEMENTS DATA LIST \"DISCRETE_REINFORCEMENT\" END\n"
                           "OUTPUT LOCATION MACRO_ELEMENTS DATA LIST \"MACRO_ELEMENT_DATA\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const std::string items = request_text(out, "DISCRETE_REINFORCEMENT");
  ASSERT_FALSE(items.empty()) << out;
  for (const char* label : {"Group", "PN1", "PN2", "TINY", "Load", "NdMin", "NdMax", "ElMin", "ElMax"})
    EXPECT_NE(items.find(label), std::string::npos) << label << "\n" << items;
  // Bar nodes: the principal nodes 1000001, 1000002 and the cuts 1000003, 1000004, in bar
  // order 1000001 ... 1000002; three elements in a row.
  const auto rows = request_table(items, "DISCRETE_REINFORCEMENT", 1, 1);
  ASSERT_EQ(rows.size(), 1u) << items;
  const std::vector<double>& v = rows.begin()->second;
  ASSERT_GE(v.size(), 9u) << items;
  const size_t n = v.size();
  EXPECT_GT(v[n - 5], 1) << items;                // Load: a new one after the model's 1
  EXPECT_EQ(v[n - 4], 1000001) << items;          // NdMin
  EXPECT_EQ(v[n - 3], 1000002) << items;          // NdMax
  EXPECT_EQ(v[n - 1] - v[n - 2], 2) << items;     // ElMax - ElMin: three elements
  const std::string own = request_text(out, "MACRO_ELEMENT_DATA");
  for (const char* label : {"EmbedSelect", "Appro", "MaxSegSize", "InElem", "InElemErr", "PNMap"})
    EXPECT_NE(own.find(label), std::string::npos) << label << "\n" << own;
}

// RECONNECT_NODES in the input of a later bar reaches the bars that follow it in the
// generator's table (the reader's own id is not set yet: from the first on): the
// generated three-node bar is tied again, its mid nodes too, and carries the host strain
// as before. The empty reader bar and its copy find no host and are dropped at the step.
TEST_F(ReinforcementHostsConsoleTest, ReconnectedBarIsTiedAgain) {
  // The eight-node host ties by master coefficients, the four-node one by the area test.
  for (const BarCase* c : {&kCases[1], &kCases[2]}) {
    SCOPED_TRACE(c->host.what);
    const std::string text = host_text(c->host, 3) + bar_text(*c) +
                             "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE BAR 2 GROUP 2 REPEAT 1 RECONNECT_NODES ;\n;\n"
                             "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out"), msg = job_file("job.msg");
    EXPECT_EQ(msg.find("has not been fixed"), std::string::npos) << msg;
    EXPECT_NE(msg.find("has no intersection with the specified embedding solids"), std::string::npos) << msg;
    const double cos2 = c->d[0] * c->d[0] / (c->d[0] * c->d[0] + c->d[1] * c->d[1]);
    int bar_points = 0;
    for (const auto& [key, values] : request_table(request_text(out, "STRESS"), "STRESS", 3, 1))
      if (key[0] == 2) {
        ++bar_points;
        EXPECT_NEAR(values[0], kEBar * kEps * cos2, 1e-6 * kEBar * kEps) << key[1];
      }
    EXPECT_GE(bar_points, 3) << out;
  }
}

// A plane at z = 1.25 over x = 0.5..2.5, y = 0.25..1.75 in the twenty-node bricks: its
// part x <= 2 inside the cube, 1.5 x 1.5 = 2.25, is covered by its triangles exactly.
TEST_F(ReinforcementHostsConsoleTest, PlaneInQuadraticBricksCoversItsPartInsideTheHost) {
  const std::string text =
      host_text(kCases[0].host, 2) +
      "ELEMENT TYPE ID 3 NAME \"sheet\" TYPE \"ZKPlaneSpringTriangle3\" LINEAR\n"
      "GEOMETRY ID 3 NAME \"sheet\" TYPE \"Spring\" DIRECTION 0 0 1 GLOBAL AREA 1\n"
      "ELEMENT GROUP ID 3 TYPE 3 MATERIAL 2 GEOMETRY 3\n"
      "MACRO_JOINT COORDINATES 1 0.5 0.25 1.25 2 2.5 0.25 1.25 3 2.5 1.75 1.25 4 0.5 1.75 1.25\n"
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 1 2 3 4 GROUP 3 EXECUTE ;\n;\n"
      "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  const std::string table = request_text(out, "ELEMENT_INCIDENCES");
  ASSERT_FALSE(table.empty()) << out;
  double area = 0.0;
  int triangles = 0;
  ASSERT_NO_FATAL_FAILURE(zk_console_test::plane_triangles(table, coords, 1.25, triangles, area));
  EXPECT_GT(triangles, 0) << out;
  EXPECT_NEAR(area, 2.25, 1e-9) << out;
  const std::string msg = job_file("job.msg");
  EXPECT_EQ(msg.find("Warning: Principal node 1 has not been fixed"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Warning: Principal node 2 has not been fixed"), std::string::npos) << msg;
}

// Automatic property output: the bar's elements and nodes go to lists per principal
// segment (the bar formats, here "EBR%iL%i" and "NBR%iL%i" filled with the bar's id and
// the segment), its principal nodes to "PBR%iL%i" (bar id, macro node id). Generated at
// the step, the bar has its id 1. The bar A (0, 0.3), P (1.5, 1.2), B (2, 1.5) in the
// eight-node quadrilaterals is cut on A-P at x = 1 and y = 1 and not on P-B: nodes A =
// 1000001, P = 1000002, B = 1000003 and the cuts 1000004, 1000005; elements A-c1, c1-c2,
// c2-P on segment 1, P-B on segment 2.
TEST_F(ReinforcementHostsConsoleTest, AutomaticPropertiesListTheBarBySegment) {
  const std::string text =
      host_text(kCases[1].host, 2) +
      "VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC DEF_BAR_REINFORCEMENT_FMT_FOR_NODES \"NBR%iL%i\"\n"
      "  DEF_BAR_REINFORCEMENT_FMT_FOR_PRINCIPAL_NODES \"PBR%iL%i\" DEF_BAR_REINFORCEMENT_FMT_FOR_ELEMENTS "
      "\"EBR%iL%i\"\n"
      "MACRO_JOINT COORDINATES 1 0 0.3 2 1.5 1.2 3 2 1.5\n"
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE BAR 1 NODES 1 2 3 GROUP 2 ;\n;\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_EBR1L1\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_EBR1L2\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_NBR1L1\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_NBR1L2\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_PBR1L2\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  EXPECT_EQ(printed_ids(out, "SELECTION_IDS_EBR1L1").size(), 3u) << out;
  EXPECT_EQ(printed_ids(out, "SELECTION_IDS_EBR1L2").size(), 1u) << out;
  EXPECT_EQ(printed_ids(out, "SELECTION_IDS_NBR1L1"), (std::vector<int>{1000001, 1000004, 1000005, 1000002})) << out;
  EXPECT_EQ(printed_ids(out, "SELECTION_IDS_NBR1L2"), (std::vector<int>{1000002, 1000003})) << out;
  EXPECT_EQ(printed_ids(out, "SELECTION_IDS_PBR1L2"), (std::vector<int>{1000002})) << out;
}

// A bar inside one four-node quadrilateral, crossing no edge, is tied only with TINY;
// without it its principal nodes stay free (802), it gets no element (304) and the step
// drops it (801).
TEST_F(ReinforcementHostsConsoleTest, BarInsideOneElementIsTiedOnlyWithTiny) {
  const BarCase inside{{"quad4", 2, 4}, {0.2, 0.2, 0.0}, {0.6, 0.4, 0.0}, {0.0, 1.0}};
  for (const bool tiny : {false, true}) {
    SCOPED_TRACE(tiny ? "TINY" : "NORMAL");
    const std::string text = host_text(inside.host, 2) + bar_text(inside, tiny ? "TINY" : "") +
                             "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string msg = job_file("job.msg"), err = job_file("job.err");
    const bool free_nodes = msg.find("Warning: Principal node 1 has not been fixed") != std::string::npos;
    const bool dropped = msg.find("has no intersection with the specified embedding solids") != std::string::npos;
    EXPECT_EQ(free_nodes, !tiny) << msg;
    EXPECT_EQ(dropped, !tiny) << msg;
    EXPECT_EQ(err.find("Non-embedded macro_element_id") != std::string::npos, !tiny) << err;
  }
}

}  // namespace
