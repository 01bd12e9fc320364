// The nonlinear 3D beam meshed as 20-node bricks through the console host: the element
// type turns the bricks along the beam axis, keeps their twelve corners and ties them to
// new beam nodes; supports, nodal loads and face loads on the corners act through the ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// L = 4 along x in n bricks, section b 0.3 (y) x h 0.5 (z) in two width and eight height
// cells, two Gauss points along the axis, E 30000, nu 0.25 (G 12000). Station i (x = i L / n)
// has the corners 20 i + 1 .. + 4 at (y, z) = (+b/2, +h/2), (-b/2, +h/2), (-b/2, -h/2),
// (+b/2, -h/2) and the mid-sides 20 i + 5 .. + 8 of the edges 1-2, 2-3, 3-4, 4-1; the middle
// of brick i + 1 has the mid-edge nodes 20 i + 11 .. + 14 of the long edges.
constexpr double L = 4.0, b = 0.3, h = 0.5, E = 30000.0, G = 12000.0, P = 0.01;
constexpr int kElements = 4;

// Axis row 1 of the brick renumbering: the element input with this row's inverse has its
// beam axis along its second brick direction, which the detection has to find.
constexpr int kAxisRow1[20] = {1, 4, 8, 5, 2, 3, 7, 6, 12, 20, 16, 17, 10, 19, 14, 18, 9, 11, 15, 13};

std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

int corner(int station, int c) { return 20 * station + c; }

// Axis row 3: the brick reversed along its first direction (its own inverse).
constexpr int kAxisRow3[20] = {8, 7, 6, 5, 4, 3, 2, 1, 15, 14, 13, 16, 11, 10, 9, 12, 20, 19, 18, 17};

enum class Order { AS_BEAM, TURNED, REVERSED, WITH_CENTRES };

struct Job {
  std::string supports;  // load-case items
  std::string loads;
  std::string selections;
  Order order = Order::TURNED;  // by default the bricks are input along their second direction
  std::string geometry = " DETECT_AXIS DETECT_HEIGHT";
  int prepare = 1;  // PREPARE_CALCULATION commands after the elements
  std::string linearity = "LINEAR";
  std::string solution = "SET LINEAR";
};

std::string bricks(const Job& job) {
  const double c[4][2] = {{b / 2, h / 2}, {-b / 2, h / 2}, {-b / 2, -h / 2}, {b / 2, -h / 2}};
  const double m[4][2] = {{0.0, h / 2}, {-b / 2, 0.0}, {0.0, -h / 2}, {b / 2, 0.0}};
  std::string joints = "JOINT COORDINATES";
  auto node = [&](int id, double x, double y, double z) {
    joints += " " + std::to_string(id) + " " + number(x) + " " + number(y) + " " + number(z);
  };
  for (int i = 0; i <= kElements; ++i) {
    const double x = L * i / kElements;
    for (int k = 0; k < 4; ++k) node(20 * i + 1 + k, x, c[k][0], c[k][1]);
    for (int k = 0; k < 4; ++k) node(20 * i + 5 + k, x, m[k][0], m[k][1]);
    if (i < kElements)
      for (int k = 0; k < 4; ++k) node(20 * i + 11 + k, x + 0.5 * L / kElements, c[k][0], c[k][1]);
  }
  std::string incidences = "ELEMENT INCIDENCES NNODES 20";
  for (int e = 1; e <= kElements; ++e) {
    // The brick as the beam takes it: far face, near face, their mid-sides, the long edges.
    int C[20];
    for (int k = 0; k < 4; ++k) {
      C[k] = 20 * e + 1 + k;
      C[4 + k] = 20 * (e - 1) + 1 + k;
      C[8 + k] = 20 * e + 5 + k;
      C[12 + k] = 20 * (e - 1) + 5 + k;
      C[16 + k] = 20 * (e - 1) + 11 + k;
    }
    // I renumbered by the row is C: I[T[k]] = C[k] (the reversal is its own inverse).
    int I[20];
    for (int k = 0; k < 20; ++k)
      I[job.order == Order::TURNED ? kAxisRow1[k] - 1 : job.order == Order::REVERSED ? kAxisRow3[k] - 1 : k] = C[k];
    incidences += " " + std::to_string(e);
    for (int k = 0; k < 20; ++k) incidences += " " + std::to_string(I[k]);
    // Face and body centres (never used: the beam keeps the corners only).
    if (job.order == Order::WITH_CENTRES)
      for (int k = 1; k <= 7; ++k) incidences += " " + std::to_string(1000 + 10 * e + k);
  }
  if (job.order == Order::WITH_CENTRES) {
    for (int e = 1; e <= kElements; ++e)
      for (int k = 1; k <= 7; ++k) node(1000 + 10 * e + k, L * (e - 0.5) / kElements, 0.01 * k, 0.0);
    incidences.replace(incidences.find("NNODES 20"), 9, "NNODES 27");
  }
  std::string prepares;
  for (int k = 0; k < job.prepare; ++k) prepares += "ELEMENT TYPE ID 1 PREPARE_CALCULATION\n";
  return "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n" +
         joints +
         "\nELEMENT TYPE ID 1 NAME \"BEAMS\" PREPARE_CALCULATION TYPE \"ZKBeamNL\" " + job.linearity + "\n"
         "GEOMETRY ID 1 NAME \"beam\" TYPE \"Beam3D\" SOLID HEIGHTS NUMBER 8 VALUES 1 1 1 1 1 1 1 1 "
         "WIDTHS NUMBER 2 VALUES 1 1 NUMBER_OF_IPS_IN_R 2" + job.geometry + " ;\n"
         "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
         incidences + "\n" + job.selections + prepares +
         "LOAD CASE 1 NAME \"load\"\n" + job.supports + "\n" + job.loads +
         "\n" + job.solution + "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
         "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_BEAM\" END\n"
         "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
}

// The root corners held in their three translations: the section is rigid, so this clamps
// the beam.
std::string root_clamp() {
  std::string s = "  SUPPORT SIMPLE";
  for (int k = 1; k <= 4; ++k)
    for (int d = 1; d <= 3; ++d)
      s += " NODE " + std::to_string(corner(0, k)) + " DOF " + std::to_string(d) + " VALUE 0";
  return s;
}

// The beam nodes take the next free generated ids, 1000001 on, in element order and per
// element far, near and middle section: the root (near section of brick 1) is 1000002.
constexpr int kRootBeamNode = 1000002;

std::string beam_node_clamp() {
  std::string s = "  SUPPORT SIMPLE";
  for (int d = 1; d <= 6; ++d) s += " NODE " + std::to_string(kRootBeamNode) + " DOF " + std::to_string(d) + " VALUE 0";
  return s;
}

std::string tip_corner_loads(int dof, double total) {
  std::string s = "  LOAD SIMPLE";
  for (int k = 1; k <= 4; ++k)
    s += " NODE " + std::to_string(corner(kElements, k)) + " DOF " + std::to_string(dof) + " VALUE " +
         number(total / 4.0);
  return s;
}

// The corners of the top face (1, 2) and of the front face (1, 4) of every station and
// middle.
std::string top_and_front_selection() {
  std::string s = "SELECTION \"tf\" LIST";
  for (int i = 0; i <= kElements; ++i)
    for (int k : {1, 2, 4}) {
      s += " " + std::to_string(corner(i, k));
      if (i < kElements) s += " " + std::to_string(20 * i + 10 + k);
    }
  return s + " ;\n";
}

class BeamNL3DBricksConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  // The mean of a value over the four corners of a station (their tie offsets cancel).
  double corner_mean(const std::map<int, std::vector<double>>& table, int station, int i) {
    double s = 0.0;
    for (int k = 1; k <= 4; ++k) {
      const auto at = table.find(corner(station, k));
      if (at == table.end() || at->second.size() <= static_cast<size_t>(i)) {
        ADD_FAILURE() << "no value " << i << " at node " << corner(station, k) << "\n" << out << msg;
        return 0.0;
      }
      s += at->second[static_cast<size_t>(i)] / 4.0;
    }
    return s;
  }
  std::map<std::vector<int>, std::vector<double>> forces() {
    std::map<std::vector<int>, std::vector<double>> rows;
    for (auto& [key, values] : zk_console_test::request_table(out, "M_N_Q_BEAM", 3)) rows[{key[1], key[2]}] = values;
    return rows;
  }
  std::string out, msg;
};

// Beam theory for the section integrated at its cell centres (as for the beam input on its
// nodes): I_n = (b h^3 / 12)(1 - 1/64), the rigid section's constant shear strain (shear
// area b h): w = P L^3 / (3 E I_n) + P L / (G A) at the tip, theta = P L^2 / (2 E I_n).
// The clamp is the root corners' translations and the load P the sum of four tip corner
// loads. The mean corner deflection is the beam node's (the offsets cancel); the tie
// turns the rotation theta_y = -theta into the axial displacement of a top corner,
// theta_y h / 2 = -theta h / 2 at the tip. Root section forces
// (element 1, its near section, beam node 14): V_z = P and M_y = -P L; 0.5 % as for the
// beam on its nodes.
TEST_F(BeamNL3DBricksConsoleTest, CantileverOfBricksAgainstBeamTheory) {
  Job job;
  job.supports = root_clamp();
  job.loads = tip_corner_loads(3, P);
  ASSERT_EQ(run_job(bricks(job)), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  const double In = b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0);
  const double w = P * L * L * L / (3.0 * E * In) + P * L / (G * b * h), theta = P * L * L / (2.0 * E * In);
  EXPECT_NEAR(corner_mean(u, kElements, 2), w, 0.005 * w);
  EXPECT_NEAR(corner_mean(u, kElements, 1), 0.0, 1e-6 * w) << "no deflection across the width";
  ASSERT_EQ(u.count(corner(kElements, 1)), 1u);
  EXPECT_NEAR(u.at(corner(kElements, 1))[0], -theta * h / 2.0, 0.005 * theta * h / 2.0) << "top fibre shortens";
  EXPECT_NEAR(corner_mean(u, 0, 2), 0.0, 1e-9) << "the clamped corners stay";

  const auto f = forces();
  ASSERT_EQ(f.count({1, 14}), 1u) << out;
  const std::vector<double>& root = f.at({1, 14});
  ASSERT_GE(root.size(), 6u);
  const double expected[6] = {0.0, 0.0, P, 0.0, -P * L, 0.0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(root[i], expected[i], i < 3 ? 0.005 * P : 0.005 * P * L) << i;
  EXPECT_EQ(msg.find("Loss of at least"), std::string::npos) << msg;
}

// The rows of a nodal table as printed, an item without a value ("---") read as 0.
std::map<int, std::vector<double>> nodal_rows(const std::string& out, const std::string& request) {
  std::map<int, std::vector<double>> rows;
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int node = 0;
    if (!(in >> node)) break;
    std::vector<double> values;
    for (std::string word; in >> word;) values.push_back(word == "---" ? 0.0 : std::stod(word));
    rows[node] = values;
    line = next;
  }
  return rows;
}

// Supports on the tied corners: the root corners held in their translations, the tip
// corners loaded with an axial pull N = 0.2, a transverse P_y = 0.005 and the vertical
// loads +q at y = +b/2 and -q at y = -b/2 (q = 0.01), a torque T = 2 b q about the axis.
// The supports and the ties fix the root corners and the root beam node together, so the
// reactions print at the dofs that the elimination of the constraints leaves fixed, each
// with the reactions of the dofs tied to it; a dof the elimination expressed through other
// fixed dofs is fixed itself and keeps its own reaction. Wherever they print, the
// resultant of the printed reactions about the root centre (corner forces at their
// offsets) balances the loads: forces -(N, P_y, 0), moments -(T, 0, L P_y); as the root
// clamp of the beam node itself, which prints them at the root beam node. Round-off: 1e-9
// of the largest load term (the wide tables print twelve digits).
TEST_F(BeamNL3DBricksConsoleTest, ReactionsOfCornerSupportsBalanceTheLoads) {
  constexpr double N = 0.2, Py = 0.005, q = 0.01, T = 2.0 * b * q;
  std::string loads = "  LOAD SIMPLE";
  for (int k = 1; k <= 4; ++k) {
    const int node = corner(kElements, k);
    const double y = (k == 1 || k == 4) ? b / 2 : -b / 2;
    loads += " NODE " + std::to_string(node) + " DOF 1 VALUE " + number(N / 4.0) + " NODE " + std::to_string(node) +
             " DOF 2 VALUE " + number(Py / 4.0) + " NODE " + std::to_string(node) + " DOF 3 VALUE " +
             number(y > 0.0 ? q : -q);
  }
  const double expected[6] = {-N, -Py, 0.0, -T, 0.0, -L * Py};
  const double scale = std::max({N, Py, T, L * Py});
  const double c[4][2] = {{b / 2, h / 2}, {-b / 2, h / 2}, {-b / 2, -h / 2}, {b / 2, -h / 2}};
  for (const char* support : {"corners", "beam node"}) {
    SCOPED_TRACE(support);
    Job job;
    job.supports = std::string(support) == "corners" ? root_clamp() : beam_node_clamp();
    job.loads = loads;
    std::ofstream(input) << bricks(job);
    ASSERT_EQ(zk::platform::run_program(zk_console_test::console(),
                                        {"/silent", "/extend_real_output_width", input.string()}, &output),
              0)
        << output;
    out = job_file("job.out");
    const auto r = nodal_rows(out, "REACTIONS");
    ASSERT_FALSE(r.empty()) << out;
    double total[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    for (const auto& [node, values] : r) {
      double x[3] = {0.0, 0.0, 0.0};
      if (node >= 1 && node <= 4) {
        x[1] = c[node - 1][0];
        x[2] = c[node - 1][1];
      } else {
        ASSERT_EQ(node, kRootBeamNode) << "a reaction away from the root\n" << out;
      }
      double v[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
      for (size_t i = 0; i < 6 && i < values.size(); ++i) v[i] = values[i];
      for (int i = 0; i < 3; ++i) total[i] += v[i];
      total[3] += v[3] + x[1] * v[2] - x[2] * v[1];
      total[4] += v[4] + x[2] * v[0] - x[0] * v[2];
      total[5] += v[5] + x[0] * v[1] - x[1] * v[0];
    }
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(total[i], expected[i], 1e-9 * scale) << i << "\n" << out;
  }
}

// The same beam input in other brick numberings, found by the other ways of the
// preparation, gives the very tables of the turned bricks found by DETECT_AXIS: bricks as
// the beam takes them without any detection, reversed along the axis with
// SET_AXIS_REVERSED_T, turned with a given axis vector against the beam direction (far to
// near, -x: the positive projection keeps the order), turned with the top front edge
// given as a node selection (its two corners of a face give the axis), prepared twice
// (the second pass leaves the beam elements and their beam nodes alone), and 27-node
// bricks whose face and body centres are dropped. The tip corner loads, the clamp of the
// root corners.
TEST_F(BeamNL3DBricksConsoleTest, BrickNumberingsGiveTheSameBeam) {
  Job reference;
  reference.supports = root_clamp();
  reference.loads = tip_corner_loads(3, P) + "\n" + tip_corner_loads(2, 0.5 * P);
  ASSERT_EQ(run_job(bricks(reference)), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  const auto f = forces();
  ASSERT_FALSE(f.empty()) << out;
  std::string edge = "SELECTION \"edge\" LIST";
  for (int i = 0; i <= kElements; ++i) {
    edge += " " + std::to_string(corner(i, 1));
    if (i < kElements) edge += " " + std::to_string(20 * i + 11);
  }
  struct Case {
    const char* name;
    Order order;
    std::string geometry;
    std::string selections;
    int prepare;
  };
  const Case cases[] = {
      {"as the beam", Order::AS_BEAM, "", "", 1},
      {"reversed", Order::REVERSED, " SET_AXIS_REVERSED_T", "", 1},
      {"axis vector", Order::TURNED, " DETECT_AXIS_VECTOR -1 0 0 DETECT_AXIS", "", 1},
      {"edge selection", Order::TURNED, " R_EDGE_NODES_SELECTION \"edge\"", edge + " ;\n", 1},
      {"prepared twice", Order::TURNED, " DETECT_AXIS DETECT_HEIGHT", "", 2},
      {"27 nodes", Order::WITH_CENTRES, "", "", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job = reference;
    job.order = c.order;
    job.geometry = c.geometry;
    job.selections = c.selections;
    job.prepare = c.prepare;
    ASSERT_EQ(run_job(bricks(job)), 0) << output << msg;
    auto v = zk_console_test::node_table(out, "DISPLACEMENTS");
    for (int k = 1; k <= 7; ++k)
      for (int e = 1; e <= kElements; ++e) v.erase(1000 + 10 * e + k);
    EXPECT_EQ(v, u);
    EXPECT_EQ(forces(), f);
  }
}

// Uniform pressures on the beam's faces given as node lists of corners: p = 0.2 along x on
// the tip face (four corners: one "ZKIsoQuad4_3D" per loaded element) sums to p b h, and
// q = 0.05 down on the top face along the whole beam (the corners with z = +h/2 of every
// station and middle: six-node "ZKIsoQuad6_3D" side faces) to q b L, and the line load q
// along x on the top front edge (corner 1 of every station and middle: three-node
// "ZKIsoTruss3_3D" edges) to q L. The clamp of the root
// beam node takes each back (the reactions print five digits). The tip face stretches the
// rigid-section bar by p L / E. A load along x allowed on several faces of an element
// that covers the top and the front face loads both, q (b + h) L.
TEST_F(BeamNL3DBricksConsoleTest, UniformFacePressureSumsToPressureTimesArea) {
  constexpr double p = 0.2, q = 0.05;
  struct Case {
    const char* name;
    std::string selection;
    std::string load;
    int dof;
    double total;
    bool tip = false;  // the tip face: the bar stretches
  };
  std::string top = "SELECTION \"top\" LIST";
  for (int i = 0; i <= kElements; ++i) {
    top += " " + std::to_string(corner(i, 1)) + " " + std::to_string(corner(i, 2));
    if (i < kElements) top += " " + std::to_string(20 * i + 11) + " " + std::to_string(20 * i + 12);
  }
  std::string tip = "SELECTION \"tip\" LIST";
  for (int k = 1; k <= 4; ++k) tip += " " + std::to_string(corner(kElements, k));
  std::string edge = "SELECTION \"edge\" LIST";
  for (int i = 0; i <= kElements; ++i) {
    edge += " " + std::to_string(corner(i, 1));
    if (i < kElements) edge += " " + std::to_string(20 * i + 11);
  }
  const Case cases[] = {
      {"top and front faces", top_and_front_selection(),
       "  LOAD BOUNDARY GROUP 1 NODES \"tf\" SURFACE X " + number(q) + " MULTIPLE YES", 0, q * (b + h) * L},
      {"top front edge", edge + " ;\n", "  LOAD BOUNDARY GROUP 1 NODES \"edge\" EDGE X " + number(q), 0, q * L},
      {"tip face", tip + " ;\n", "  LOAD BOUNDARY GROUP 1 NODES \"tip\" SURFACE X " + number(p), 0, p * b * h, true},
      {"top face", top + " ;\n", "  LOAD BOUNDARY GROUP 1 NODES \"top\" SURFACE Z " + number(-q), 2, -q * b * L}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job;
    job.supports = beam_node_clamp();
    job.loads = c.load;
    job.selections = c.selection;
    ASSERT_EQ(run_job(bricks(job)), 0) << output << msg;
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    ASSERT_EQ(r.count(kRootBeamNode), 1u) << out << msg;
    ASSERT_GE(r.at(kRootBeamNode).size(), 3u) << out;
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(r.at(kRootBeamNode)[static_cast<size_t>(d)], d == c.dof ? -c.total : 0.0, 1e-5 * std::fabs(c.total))
          << d;
    if (c.tip) {
      const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
      EXPECT_NEAR(corner_mean(u, kElements, 0), p * L / E, 1e-3 * p * L / E);
    }
    EXPECT_EQ(msg.find("add_element_boundary_load_to_rhs_bcs"), std::string::npos) << msg;
  }
}

// A single-face load whose corners span more than one face (the top and the front face)
// reports message 342 and ends the step; one on two opposite corners of the tip has too
// few loaded nodes for a face and loads nothing, with or without several faces allowed,
// and the step goes on.
TEST_F(BeamNL3DBricksConsoleTest, FaceLoadOnNoFaceOrTwoFacesReportsMessage342) {
  const std::string two = "SELECTION \"two\" LIST " + std::to_string(corner(kElements, 1)) + " " +
                          std::to_string(corner(kElements, 3)) + " ;\n";
  struct Case {
    const char* name;
    std::string selection, load;
    bool reported;
  };
  const Case cases[] = {{"no face", two, "  LOAD BOUNDARY GROUP 1 NODES \"two\" SURFACE X 0.2", false},
                        {"two faces", top_and_front_selection(),
                         "  LOAD BOUNDARY GROUP 1 NODES \"tf\" SURFACE X 0.2", true},
                        {"no face, several allowed", two,
                         "  LOAD BOUNDARY GROUP 1 NODES \"two\" SURFACE X 0.2 MULTIPLE YES", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job;
    job.supports = beam_node_clamp();
    job.selections = c.selection;
    job.loads = c.load;
    const int status = run_job(bricks(job));
    const bool reported = msg.find("Boundary element load applied to more surfaces or edges") != std::string::npos;
    EXPECT_EQ(reported, c.reported) << msg << output;
    if (c.reported) continue;
    EXPECT_EQ(status, 0) << msg;
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    ASSERT_EQ(r.count(kRootBeamNode), 1u) << out;
    for (double v : r.at(kRootBeamNode)) EXPECT_EQ(v, 0.0);
  }
}

// Bricks of a group whose geometry is no "Beam3D" section cannot become beams: message 360
// names the geometry and the group.
TEST_F(BeamNL3DBricksConsoleTest, GeometryOtherThanABeamSectionReportsMessage360) {
  Job job;
  job.supports = root_clamp();
  job.loads = tip_corner_loads(3, P);
  std::string text = bricks(job);
  const size_t from = text.find("GEOMETRY ID 1"), to = text.find('\n', from);
  ASSERT_NE(from, std::string::npos);
  text.replace(from, to - from, "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"");
  run_job(text);
  EXPECT_NE(msg.find("Invalid geometry id: 1, name: block used for group id: 1"), std::string::npos) << msg << output;
}

// Eight threads print the same tables as one (tip corner loads and the top-face pressure
// on the geometrically nonlinear beam, two Newton-Raphson steps).
TEST_F(BeamNL3DBricksConsoleTest, ResultsDoNotDependOnTheThreadCount) {
  Job job;
  job.linearity = "NONLINEAR";
  job.solution = "SET NEWTON-RAPHSON FULL_NR ITERATION 20";
  job.supports = root_clamp();
  std::string top = "SELECTION \"top\" LIST";
  for (int i = 0; i <= kElements; ++i) {
    top += " " + std::to_string(corner(i, 1)) + " " + std::to_string(corner(i, 2));
    if (i < kElements) top += " " + std::to_string(20 * i + 11) + " " + std::to_string(20 * i + 12);
  }
  job.selections = top + " ;\n";
  job.loads = tip_corner_loads(3, P) + "\n  LOAD BOUNDARY GROUP 1 NODES \"top\" SURFACE Z -0.05";
  std::string text = bricks(job);
  const size_t step = text.find("STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
  ASSERT_NE(step, std::string::npos);
  text.insert(step + 43, "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  const auto f = forces();
  const auto r = zk_console_test::node_table(out, "REACTIONS");
  ASSERT_FALSE(f.empty()) << out;
  std::string threaded;
  ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/num_threads=8", input.string()},
                                      &threaded),
            0)
      << threaded;
  const std::string out8 = job_file("job.out");
  EXPECT_EQ(zk_console_test::node_table(out8, "DISPLACEMENTS"), u);
  EXPECT_EQ(zk_console_test::node_table(out8, "REACTIONS"), r);
  out = out8;
  EXPECT_EQ(forces(), f);
}

}  // namespace
