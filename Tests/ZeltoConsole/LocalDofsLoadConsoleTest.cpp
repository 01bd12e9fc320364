// Element loads at nodes whose dofs are in the element's axes (LOCAL DOFS), through the
// console host: bars under self-weight, plane and spatial, upright and skew, and a
// membrane in space, against the closed-form movement of a column under its own weight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::node_table;
using zk_console_test::number;

class LocalDofsLoadConsoleTest : public zk_console_test::ConsoleRunTest {};

// A bar of length L = 2 from node 1 along the unit vector e, E = 1000, body force g = 10
// per volume along -y (plane) or -z (space), node 1 held in every dof. The load along the
// bar is g e_v per volume (e_v the vertical component of e, negative for a bar going up),
// and the two-node bar gives the exact end movement along the bar, g e_v L^2 / (2 E):
// -0.02 for the upright bars. The end node keeps only its dof along the bar: with LOCAL
// DOFS its dof 1 is that dof (the one printed), the others held; without them the bar
// is upright and its dofs across are held. Local dofs at one end only mix both kinds.
TEST_F(LocalDofsLoadConsoleTest, BarUnderSelfWeightMovesAlongItsAxis) {
  const double L = 2.0, E = 1000.0, g = 10.0;
  struct Case {
    const char* name;
    int dimension;
    double e[3];
    const char* local_joints;  // nullptr: no LOCAL DOFS
  };
  const Case cases[] = {
      {"plane upright, both ends local", 2, {0, 1, 0}, "1 2"},
      {"plane skew, far end local", 2, {0.6, 0.8, 0}, "2"},
      {"space upright, both ends local", 3, {0, 0, 1}, "1 2"},
      {"space skew, far end local", 3, {2.0 / 7, 3.0 / 7, 6.0 / 7}, "2"},
      {"space upright, no local dofs", 3, {0, 0, 1}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int d = c.dimension;
    const double vertical = c.e[d - 1];
    std::string far = " 2";
    for (int k = 0; k < d; ++k) far += " " + number(L * c.e[k]);
    std::string text = "TASK DIMENSION " + std::to_string(d) +
                       "\nMATERIAL ID 1 NAME \"bar\" TYPE \"ZK1DElastIsotropic\" E " + number(E) +
                       " MU 0\nELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
                       "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.05\n"
                       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                       "JOINT COORDINATES 1" + std::string(d == 3 ? " 0 0 0" : " 0 0") + far +
                       "\nELEMENT INCIDENCES NNODES 2 1 1 2\n";
    if (c.local_joints != nullptr) text += std::string("LOCAL DOFS MASK 7 JOINT ") + c.local_joints + "\n";
    text += "LOAD CASE 1 NAME \"weight\"\n  SUPPORT SIMPLE";
    for (int k = 1; k <= d; ++k) text += " NODE 1 DOF " + std::to_string(k) + " VALUE 0";
    if (c.local_joints != nullptr) {
      for (int k = 2; k <= d; ++k) text += " NODE 2 DOF " + std::to_string(k) + " VALUE 0";
    } else {
      for (int k = 1; k < d; ++k) text += " NODE 2 DOF " + std::to_string(k) + " VALUE 0";
    }
    text += std::string("\n  LOAD BODY GROUP 1 ") + (d == 3 ? "Z " : "Y ") + number(-g) +
            "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
            "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", static_cast<size_t>(d));
    ASSERT_EQ(u.count(2), 1u) << out;
    // A node with local dofs prints its movement in them: dof 1 is along the bar.
    double moved = 0.0;
    for (int k = 0; k < d; ++k)
      moved += u.at(2)[static_cast<size_t>(k)] * (c.local_joints != nullptr ? (k == 0 ? 1.0 : 0.0) : c.e[k]);
    EXPECT_NEAR(moved, -g * vertical * L * L / (2 * E), 1e-7) << out;
  }
}

// A square membrane in space, side 1 in the xz plane, thickness 0.1, E = 1000, nu = 0,
// its bottom edge (nodes 1, 2) held, under the body force 10 per volume along -z: the
// column's top moves g L^2 / (2 E) = 0.005 down, which the bilinear element gives at
// its nodes. With LOCAL DOFS at the top nodes 3 and 4 their two dofs are the element's
// in-plane axes (x along edge 1-2, y up the face): the movement is in dof 2; without,
// it is u_z and the top nodes are held across the face.
TEST_F(LocalDofsLoadConsoleTest, MembraneInSpaceTakesItsLoadInTheElementsAxes) {
  for (bool local : {true, false}) {
    SCOPED_TRACE(local ? "local dofs at the top" : "global dofs");
    std::string text =
        "TASK DIMENSION 3\nMATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0\n"
        "ELEMENT TYPE ID 1 NAME \"membrane\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR ;\n"
        "GEOMETRY ID 1 NAME \"g\" TYPE \"2D\" THICKNESS 0.1\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
        "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 1 0 1 4 0 0 1\nELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n";
    if (local) text += "LOCAL DOFS MASK 7 JOINT 3 4\n";
    text += "LOAD CASE 1 NAME \"weight\"\n  SUPPORT SIMPLE";
    for (int node : {1, 2})
      for (int d = 1; d <= 3; ++d) text += " NODE " + std::to_string(node) + " DOF " + std::to_string(d) + " VALUE 0";
    for (int node : {3, 4}) {
      text += " NODE " + std::to_string(node) + " DOF 1 VALUE 0";
      if (!local) text += " NODE " + std::to_string(node) + " DOF 2 VALUE 0";
    }
    text +=
        "\n  LOAD BODY GROUP 1 Z -10\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 3);
    for (int node : {3, 4}) {
      ASSERT_EQ(u.count(node), 1u) << out;
      const std::vector<double> expected =
          local ? std::vector<double>{0, -0.005, 0} : std::vector<double>{0, 0, -0.005};
      for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(u.at(node)[k], expected[k], 1e-9) << "node " << node << "\n" << out;
    }
  }
}

}  // namespace
