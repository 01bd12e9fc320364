// The ring elements of axisymmetric models through the console host: the one-node and
// two-node hoop trusses, the longitudinal trusses and the axisymmetric gaps of the
// extended 2D element library, each against its closed form, and with eight threads as
// with one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;
using zk_console_test::node_table;
using zk_console_test::number;

class AxisymmetricRingsConsoleTest : public ConsoleRunTest {
 protected:
  // The job once with one thread and once with eight: the same displacements.
  void run_with_threads(const std::string& text, std::map<int, std::vector<double>>& u) {
    ASSERT_EQ(run_job(text), 0) << output << msg;
    u = node_table(out, "DISPLACEMENTS", 2);
    ASSERT_FALSE(u.empty()) << out;
    std::ofstream(input) << text;
    ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/num_threads=8", input.string()},
                                        &output),
              0)
        << output;
    EXPECT_EQ(node_table(job_file("job.out"), "DISPLACEMENTS", 2), u);
  }
};

const char* const kHead =
    "TASK SPACE AXISYMMETRIC\n"
    "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n";

std::string hold(int node, int dof) {
  return " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE 0";
}

// ---- hoop trusses ----

// Rings of radius R_k = 1 + k / 4 (k = 0..15) under the internal line pressure p = 0.5 per
// unit of circumference: the hoop force p R, the hoop strain p R / (E A) and the radial
// displacement p R^2 / (E A). The one-node ring has the area A = 0.02 and takes the total
// ring load 2 pi R p at its node; the two-node band of height h = 0.5 and wall t = 0.02
// (A = t per unit height) takes either half of 2 pi R p h at each node, or the pressure
// as a boundary load on its chord (LOAD BOUNDARY EDGE X p), which the plane truss
// integrates along the chord and the band turns into the ring's load. The axial dofs
// carry nothing and are held. The rings are independent and their displacements 0.025 R^2
// have at most seven decimals, which the output prints in full: each is exact, and so is
// the hoop stress p R / A that the rings smooth onto their nodes.
TEST_F(AxisymmetricRingsConsoleTest, HoopRingsUnderInternalPressureStretchByPRSquaredOverEA) {
  const double E = 1000.0, A = 0.02, p = 0.5, h = 0.5;
  enum Form { ONE_NODE, BAND_NODAL, BAND_BOUNDARY };
  for (const Form form : {ONE_NODE, BAND_NODAL, BAND_BOUNDARY}) {
    SCOPED_TRACE(form == ONE_NODE ? "one node" : form == BAND_NODAL ? "band, nodal loads" : "band, boundary load");
    const bool band = form != ONE_NODE;
    const int rings = 16, per = band ? 2 : 1;
    std::string joints = "JOINT COORDINATES", incidences = "ELEMENT INCIDENCES NNODES " + std::to_string(per);
    std::string supports = "  SUPPORT SIMPLE", loads, selection = "SELECTION \"wall\" LIST";
    std::vector<double> radius(rings * per + 1);
    for (int k = 0; k < rings; ++k) {
      const double R = 1.0 + k / 4.0;
      incidences += " " + std::to_string(k + 1);
      for (int j = 1; j <= per; ++j) {
        const int node = per * k + j;
        radius[node] = R;
        joints += " " + std::to_string(node) + " " + number(R) + " " + number((j - 1) * h);
        incidences += " " + std::to_string(node);
        supports += hold(node, 2);
        selection += " " + std::to_string(node);
        const double F = band ? M_PI * R * p * h : 2 * M_PI * R * p;
        if (form != BAND_BOUNDARY)
          loads += "  LOAD SIMPLE NODE " + std::to_string(node) + " DOF 1 VALUE " + number(F) + "\n";
      }
    }
    if (form == BAND_BOUNDARY) loads = "  LOAD BOUNDARY GROUP 1 NODES \"wall\" EDGE X " + number(p) + "\n";
    const std::string text =
        std::string(kHead) + "ELEMENT TYPE ID 1 NAME \"hoops\" TYPE \"" +
        (band ? "ZKCircumferentialTruss2_ASym" : "ZKCircumferentialTruss_ASym") + "\" LINEAR\n" +
        (band ? "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS " + number(A) + "\n"
              : "GEOMETRY ID 1 NAME \"hoop\" TYPE \"Truss\" AREA " + number(A) + "\n") +
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" + joints + "\n" + incidences + "\n" + selection +
        " ;\nLOAD CASE 1 NAME \"pressure\"\n" + supports + "\n" + loads +
        "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
        "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"STRESS\" END\n";
    std::map<int, std::vector<double>> u;
    ASSERT_NO_FATAL_FAILURE(run_with_threads(text, u));
    ASSERT_EQ(u.size(), static_cast<size_t>(rings * per)) << out;
    // The hoop stress p R / A, smoothed onto every node of the ring.
    const auto stress = zk_console_test::request_table(out, "STRESS", 3);
    ASSERT_EQ(stress.size(), static_cast<size_t>(rings * per)) << out;
    for (const auto& [key, values] : stress) {
      const double R = 1.0 + (key[1] - 1) / 4.0, expected = p * R / A;
      EXPECT_NEAR(values[0], expected, 1e-9 * expected) << "element " << key[1] << " node " << key[2];
    }
    for (const auto& [node, values] : u) {
      const double R = radius[static_cast<size_t>(node)], expected = p * R * R / (E * A);
      EXPECT_NEAR(values[0], expected, 1e-9 * expected) << "node " << node << " at R " << R;
      EXPECT_EQ(values[1], 0.0) << "node " << node;
    }
  }
}

// The lumped ring mass: a ring of radius R breathes with omega^2 = E / (rho R^2) (the hoop
// stiffness 2 pi A E / R over the mass rho 2 pi R A). The one-node ring at R = 2 gives
// 1000 / (2.5 x 4) = 100; the band's two nodes are uncoupled, each with half the mass and
// the stiffness of its own radius, so a cone band from r = 1 to r = 2 gives 400 and 100.
// The axial dofs carry neither and are held.
TEST_F(AxisymmetricRingsConsoleTest, HoopRingsBreatheWithEOverRhoRSquared) {
  struct Case {
    const char* type;
    const char* geometry;
    const char* joints;
    int nodes;
    std::vector<double> eigenvalues;
  };
  const Case cases[] = {
      {"ZKCircumferentialTruss_ASym", "TYPE \"Truss\" AREA 0.02", "1 2 0", 1, {100.0}},
      {"ZKCircumferentialTruss2_ASym", "TYPE \"2D\" THICKNESS 0.02", "1 2 0  2 2 0.5", 2, {100.0, 100.0}},
      {"ZKCircumferentialTruss2_ASym", "TYPE \"2D\" THICKNESS 0.02", "1 1 0  2 2 0.5", 2, {100.0, 400.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " at " + c.joints);
    std::string supports = "  SUPPORT SIMPLE", incidences = "ELEMENT INCIDENCES NNODES " + std::to_string(c.nodes) + " 1";
    for (int n = 1; n <= c.nodes; ++n) supports += hold(n, 2), incidences += " " + std::to_string(n);
    const std::string text =
        "TASK SPACE AXISYMMETRIC\n"
        "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0 RHO 2.5\n"
        "ELEMENT TYPE ID 1 NAME \"hoops\" TYPE \"" +
        std::string(c.type) + "\" LINEAR\nGEOMETRY ID 1 NAME \"ring\" " + c.geometry +
        "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES " + c.joints + "\n" + incidences +
        "\nLOAD CASE 1 NAME \"held\"\n" + supports +
        "\n ;\nSET NUMBER_OF_EIGENVALS " + std::to_string(c.eigenvalues.size()) +
        " MAX_EIGENVAL_ERROR 1e-10 ;\nEIGENVALUES LOAD CASE 1 * 1.0\n"
        "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"EIGENVALUES\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto values = node_table(out, "EIGENVALUES", 3);
    for (size_t k = 0; k < c.eigenvalues.size(); ++k) {
      ASSERT_EQ(values.count(static_cast<int>(k) + 1), 1u) << out;
      EXPECT_NEAR(values.at(static_cast<int>(k) + 1)[0], c.eigenvalues[k], 1e-8 * c.eigenvalues[k]) << out;
    }
  }
}

// A temperature rise dT = 20 with alpha 1e-5: the free ring of radius R = 2 grows by
// alpha dT R = 4e-4 (linear and Newton-Raphson alike, the hoop strain taking the initial
// strain); held radially it carries the hoop stress -E alpha dT = -0.2, whose ring force
// the support takes: 2 pi A E alpha dT on the one-node ring (A = 0.02), pi t L E alpha dT
// on each node of the band (wall t = 0.02, height L = 0.5).
TEST_F(AxisymmetricRingsConsoleTest, HeatedHoopRingsGrowOrPushOnTheirSupport) {
  const double E = 1000.0, R = 2.0, A = 0.02, L = 0.5, strain = 1e-5 * 20.0;
  struct Case {
    bool band, held;
    const char* solution;
  };
  const Case cases[] = {{false, false, "SET LINEAR"}, {false, false, "SET NEWTON-RAPHSON FULL_NR ITERATION 20"},
                        {false, true, "SET LINEAR"},  {true, false, "SET NEWTON-RAPHSON FULL_NR ITERATION 20"},
                        {true, true, "SET LINEAR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.band ? "band" : "ring") + (c.held ? ", held, " : ", free, ") + c.solution);
    const int nodes = c.band ? 2 : 1;
    std::string supports = "  SUPPORT SIMPLE", incidences = "ELEMENT INCIDENCES NNODES " + std::to_string(nodes) + " 1";
    std::string joints = "JOINT COORDINATES 1 " + number(R) + " 0";
    if (c.band) joints += "  2 " + number(R) + " " + number(L);
    for (int n = 1; n <= nodes; ++n) {
      supports += hold(n, 2) + (c.held ? hold(n, 1) : "");
      incidences += " " + std::to_string(n);
    }
    const std::string text =
        "TASK SPACE AXISYMMETRIC\n"
        "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0 ALPHA 1e-5\n"
        "ELEMENT TYPE ID 1 NAME \"hoops\" TYPE \"" +
        std::string(c.band ? "ZKCircumferentialTruss2_ASym" : "ZKCircumferentialTruss_ASym") +
        "\" LINEAR\nGEOMETRY ID 1 NAME \"ring\" " +
        (c.band ? "TYPE \"2D\" THICKNESS " : "TYPE \"Truss\" AREA ") + number(A) +
        "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" + joints + "\n" + incidences +
        "\nLOAD CASE 1 NAME \"heat\"\n" + supports + "\n  LOAD TEMPERATURE GROUP 1 VALUE 20\n" + c.solution +
        "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    const auto r = node_table(out, "REACTIONS", 2);
    const double force = c.band ? M_PI * A * L * E * strain : 2 * M_PI * A * E * strain;
    for (int n = 1; n <= nodes; ++n) {
      ASSERT_EQ(u.count(n), 1u) << out;
      EXPECT_NEAR(u.at(n)[0], c.held ? 0.0 : strain * R, 1e-9) << "node " << n << "\n" << out;
      // A free radial dof has no reaction to print.
      if (!c.held) continue;
      ASSERT_EQ(r.count(n), 1u) << out;
      // The output prints seven decimals.
      EXPECT_NEAR(std::fabs(r.at(n)[0]), force, 1e-7) << "node " << n << "\n" << out;
    }
  }
}

// A one-node ring on the axis has no hoop strain u / r: the element computation refuses it
// with its label (message 312) instead of dividing by its radius.
TEST_F(AxisymmetricRingsConsoleTest, HoopRingOnTheAxisIsRefused) {
  const std::string text = std::string(kHead) +
                           "ELEMENT TYPE ID 1 NAME \"hoops\" TYPE \"ZKCircumferentialTruss_ASym\" LINEAR\n"
                           "GEOMETRY ID 1 NAME \"hoop\" TYPE \"Truss\" AREA 0.02\n"
                           "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                           "JOINT COORDINATES 1 1 0  2 0 0\nELEMENT INCIDENCES NNODES 1 1 1  2 2\n"
                           "LOAD CASE 1 NAME \"pressure\"\n  SUPPORT SIMPLE" +
                           hold(1, 2) + hold(2, 2) +
                           "\n  LOAD SIMPLE NODE 1 DOF 1 VALUE 1\n"
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  run_job(text);
  EXPECT_NE(msg.find("Negative or zero value of element volume"), std::string::npos) << msg << output;
  EXPECT_EQ(out.find("Output data for request: DISPLACEMENTS"), std::string::npos) << out;
}

// A boundary load on one node only of a band names no edge of it: the band does not take
// it, and without MULTIPLE that is no error either (the ring does not move).
TEST_F(AxisymmetricRingsConsoleTest, BoundaryLoadOnOneNodeOfABandLoadsNothing) {
  const std::string text = std::string(kHead) +
                           "ELEMENT TYPE ID 1 NAME \"hoops\" TYPE \"ZKCircumferentialTruss2_ASym\" LINEAR\n"
                           "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.02\n"
                           "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                           "JOINT COORDINATES 1 1 0  2 1 0.5\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
                           "SELECTION \"foot\" LIST 1 ;\n"
                           "LOAD CASE 1 NAME \"pressure\"\n  SUPPORT SIMPLE" +
                           hold(1, 2) + hold(2, 2) +
                           "\n  LOAD BOUNDARY GROUP 1 NODES \"foot\" EDGE X 0.5\n"
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(msg.find("Boundary element load applied to more surfaces or edges"), std::string::npos) << msg;
  const auto u = node_table(out, "DISPLACEMENTS", 2);
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(u.count(n), 1u) << out;
    EXPECT_EQ(u.at(n)[0], 0.0) << "node " << n << "\n" << out;
  }
}

// With MULTIPLE YES a load on one node of a band is no error and adds nothing; on both
// nodes the band's one edge takes it once (the second pass finds the edge taken): the
// ring at R = 2 (wall t = 0.02, height 0.5) under p = 0.5 stretches by p R^2 / (E t).
TEST_F(AxisymmetricRingsConsoleTest, BandBoundaryLoadWithSeveralEdgesAllowed) {
  const double E = 1000.0, t = 0.02, R = 2.0, p = 0.5;
  for (const char* nodes : {"1", "1 2"}) {
    SCOPED_TRACE(std::string("nodes ") + nodes);
    const bool edge = std::string(nodes) == "1 2";
    const std::string text = std::string(kHead) +
                             "ELEMENT TYPE ID 1 NAME \"hoops\" TYPE \"ZKCircumferentialTruss2_ASym\" LINEAR\n"
                             "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS " +
                             number(t) +
                             "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                             "JOINT COORDINATES 1 2 0  2 2 0.5\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
                             "SELECTION \"loaded\" LIST " +
                             nodes + " ;\nLOAD CASE 1 NAME \"pressure\"\n  SUPPORT SIMPLE" + hold(1, 2) + hold(2, 2) +
                             "\n  LOAD BOUNDARY GROUP 1 NODES \"loaded\" EDGE X " + number(p) +
                             " MULTIPLE YES\n"
                             "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    for (int n = 1; n <= 2; ++n) {
      ASSERT_EQ(u.count(n), 1u) << out;
      EXPECT_NEAR(u.at(n)[0], edge ? p * R * R / (E * t) : 0.0, 1e-9) << "node " << n << "\n" << out;
    }
  }
}

// ---- longitudinal trusses ----

// A bar along the axis direction at radius R = 3 (a cylindrical band of section A = 0.01 per
// unit of circumference), length L = 2, pulled by the total ring force F = 6 at its top:
// the band carries F / (2 pi R A) and stretches by F L / (2 pi R E A); a three-node bar
// stretches linearly, its middle node by half. The radial dofs are held; the output's
// rounding (seven decimals) is well within 1e-5 of the value.
TEST_F(AxisymmetricRingsConsoleTest, LongitudinalTrussStretchesAsItsBandOfRevolution) {
  const double E = 1000.0, A = 0.01, R = 3.0, L = 2.0, F = 6.0;
  const double top = F * L / (2 * M_PI * R * E * A);
  for (const int nodes : {2, 3}) {
    SCOPED_TRACE(std::to_string(nodes) + " nodes");
    std::string joints = "JOINT COORDINATES 1 " + number(R) + " 0  2 " + number(R) + " " + number(L);
    std::string incidences = "ELEMENT INCIDENCES NNODES " + std::to_string(nodes) + " 1 1 2";
    std::string supports = "  SUPPORT SIMPLE" + hold(1, 1) + hold(1, 2) + hold(2, 1);
    if (nodes == 3) {
      joints += "  3 " + number(R) + " " + number(L / 2);
      incidences += " 3";
      supports += hold(3, 1);
    }
    const std::string text = std::string(kHead) + "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<" +
                             std::string(static_cast<size_t>(nodes), 'x') +
                             ">\" LINEAR\n"
                             "GEOMETRY ID 1 NAME \"band\" TYPE \"Truss\" AREA " +
                             number(A) +
                             "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" + joints + "\n" + incidences +
                             "\nLOAD CASE 1 NAME \"pull\"\n" + supports + "\n  LOAD SIMPLE NODE 2 DOF 2 VALUE " +
                             number(F) +
                             "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    std::map<int, std::vector<double>> u;
    ASSERT_NO_FATAL_FAILURE(run_with_threads(text, u));
    ASSERT_EQ(u.count(2), 1u) << out;
    EXPECT_NEAR(u.at(2)[1], top, 1e-5 * top) << out;
    if (nodes == 3) EXPECT_NEAR(u.at(3)[1], top / 2, 1e-5 * top) << out;
  }
}

// The same band heated by dT = 20 with alpha 1e-5: free at its top it grows by
// alpha dT L = 4e-4 (the three-node bar's middle node by half), held at both ends it
// carries -E alpha dT, and each end's support takes the band's ring force
// 2 pi R A E alpha dT.
TEST_F(AxisymmetricRingsConsoleTest, HeatedLongitudinalTrussGrowsOrPushesOnItsEnds) {
  const double E = 1000.0, A = 0.01, R = 3.0, L = 2.0, strain = 1e-5 * 20.0;
  const double force = 2 * M_PI * R * A * E * strain;
  for (const int nodes : {2, 3})
    for (const bool held : {false, true})
      for (const char* solution : {"SET LINEAR", "SET NEWTON-RAPHSON FULL_NR ITERATION 20"}) {
        SCOPED_TRACE(std::to_string(nodes) + " nodes, " + (held ? "held, " : "free, ") + solution);
        std::string joints = "JOINT COORDINATES 1 " + number(R) + " 0  2 " + number(R) + " " + number(L);
        std::string incidences = "ELEMENT INCIDENCES NNODES " + std::to_string(nodes) + " 1 1 2";
        std::string supports = "  SUPPORT SIMPLE" + hold(1, 1) + hold(1, 2) + hold(2, 1) + (held ? hold(2, 2) : "");
        if (nodes == 3) {
          joints += "  3 " + number(R) + " " + number(L / 2);
          incidences += " 3";
          supports += hold(3, 1);
        }
        const std::string text =
            "TASK SPACE AXISYMMETRIC\n"
            "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0 ALPHA 1e-5\n"
            "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<" +
            std::string(static_cast<size_t>(nodes), 'x') +
            ">\" LINEAR\nGEOMETRY ID 1 NAME \"band\" TYPE \"Truss\" AREA " + number(A) +
            "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" + joints + "\n" + incidences +
            "\nLOAD CASE 1 NAME \"heat\"\n" + supports + "\n  LOAD TEMPERATURE GROUP 1 VALUE 20\n" + solution +
            "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
            "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n";
        ASSERT_EQ(run_job(text), 0) << output << msg;
        const auto u = node_table(out, "DISPLACEMENTS", 2);
        ASSERT_EQ(u.count(2), 1u) << out;
        EXPECT_NEAR(u.at(2)[1], held ? 0.0 : strain * L, 1e-9) << out;
        if (nodes == 3) EXPECT_NEAR(u.at(3)[1], held ? 0.0 : strain * L / 2, 1e-9) << out;
        if (!held) continue;
        const auto r = node_table(out, "REACTIONS", 2);
        for (int n = 1; n <= 2; ++n) {
          ASSERT_EQ(r.count(n), 1u) << out;
          // The output prints seven decimals.
          EXPECT_NEAR(std::fabs(r.at(n)[1]), force, 1e-7) << "node " << n << "\n" << out;
        }
      }
}

// The three-node band held at its foot and pulled by F = 6 at its middle node: the one
// quadratic element gives u2 = F L / (2 E A'), u3 = 7 F L / (16 E A') (A' = 2 pi R A), and
// the stress (F / A') (1/2 - 3 xi / 4), linear along the bar. Its two points' values are
// projected onto the end nodes over their line and the middle node takes the mean of the
// ends: 5/4, -1/4 and 1/2 of F / A' at nodes 1, 2 and 3.
TEST_F(AxisymmetricRingsConsoleTest, ThreeNodeLongitudinalTrussSmoothsItsLinearStress) {
  const double E = 1000.0, A = 0.01, R = 3.0, L = 2.0, F = 6.0;
  const double s = F / (2 * M_PI * R * A);
  const std::string text =
      std::string(kHead) +
      "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"band\" TYPE \"Truss\" AREA " +
      number(A) +
      "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES 1 " + number(R) + " 0  2 " + number(R) +
      " " + number(L) + "  3 " + number(R) + " " + number(L / 2) +
      "\nELEMENT INCIDENCES NNODES 3 1 1 2 3\nLOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE" + hold(1, 1) +
      hold(1, 2) + hold(2, 1) + hold(3, 1) + "\n  LOAD SIMPLE NODE 3 DOF 2 VALUE " + number(F) +
      "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"STRESS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const double EA = E * 2 * M_PI * R * A;
  const auto u = node_table(out, "DISPLACEMENTS", 2);
  ASSERT_EQ(u.count(2), 1u) << out;
  ASSERT_EQ(u.count(3), 1u) << out;
  EXPECT_NEAR(u.at(2)[1], F * L / (2 * EA), 1e-6) << out;
  EXPECT_NEAR(u.at(3)[1], 7 * F * L / (16 * EA), 1e-6) << out;
  const auto stress = zk_console_test::request_table(out, "STRESS", 3);
  ASSERT_EQ(stress.size(), 3u) << out;
  const double expected[] = {1.25 * s, -0.25 * s, 0.5 * s};
  for (const auto& [key, values] : stress) {
    ASSERT_TRUE(key[2] >= 1 && key[2] <= 3) << out;
    EXPECT_NEAR(values[0], expected[key[2] - 1], 1e-5 * s) << "node " << key[2] << "\n" << out;
  }
}

// ---- the axisymmetric gap ----

// The long thick cylinder a = 1, b = 2 under the internal pressure p = 10, E 1000, nu 0.3, in
// two rings a..c and c..b (c = 1.5) of four cells each, joined at r = c by axisymmetric gaps
// of a Mohr-Coulomb interface of normal stiffness K = 1e4 (strengths far above the
// stresses), the slice 0 <= z <= 0.25 held axially at both faces (plane strain). Each ring
// follows Lame under its own pressures, a cylinder ri..ro under pi inside and po outside:
//   u(r) = (1 + nu) / E ((1 - 2 nu) C1 r + C2 / r),
//   C1 = (pi ri^2 - po ro^2) / (ro^2 - ri^2), C2 = (pi - po) ri^2 ro^2 / (ro^2 - ri^2),
// and the joint pressure q opens the gap by -q / K: u_outer(c) - u_inner(c) = -q / K, which
// gives q. The joint's compliance moves the displacements by about 5 %, so it is only right
// when every gap point carries its ring 2 pi c. Quadratic rings with six-node gaps are
// within 0.05 %, linear rings with four-node gaps within 1 %.
TEST_F(AxisymmetricRingsConsoleTest, ThickCylinderJoinedByAxisymmetricGapsFollowsLame) {
  const double E = 1000.0, nu = 0.3, a = 1.0, b = 2.0, c = 1.5, H = 0.25, p = 10.0, K = 1e4;
  auto cylinder = [&](double ri, double ro, double pi, double po, double r) {
    const double C1 = (pi * ri * ri - po * ro * ro) / (ro * ro - ri * ri);
    const double C2 = (pi - po) * ri * ri * ro * ro / (ro * ro - ri * ri);
    return (1 + nu) / E * ((1 - 2 * nu) * C1 * r + C2 / r);
  };
  // The joint condition is linear in q.
  auto mismatch = [&](double q) { return cylinder(c, b, q, 0.0, c) - cylinder(a, c, p, q, c) + q / K; };
  const double joint = -mismatch(0.0) / (mismatch(1.0) - mismatch(0.0));
  auto lame = [&](double r, bool outer) {
    return outer ? cylinder(c, b, joint, 0.0, r) : cylinder(a, c, p, joint, r);
  };
  struct Case {
    int solid_nodes, gap_nodes;
    double tolerance;
  };
  for (const Case k : {Case{8, 6, 5e-4}, Case{4, 4, 1e-2}}) {
    SCOPED_TRACE(std::to_string(k.solid_nodes) + "-node rings, " + std::to_string(k.gap_nodes) + "-node gaps");
    const bool quadratic = k.solid_nodes == 8;
    const int cells = 4;
    // Nodes: ring s (0 inner, 1 outer), column i (half steps), row j (0, 1 mid, 2 top).
    std::map<int, std::pair<double, double>> nodes;
    auto id = [&](int s, int i, int j) {
      const int n = 1000 * s + 10 * i + j + 1;
      const double r0 = s == 0 ? a : c, r1 = s == 0 ? c : b;
      nodes[n] = {r0 + i * (r1 - r0) / (2 * cells), j * H / 2};
      return n;
    };
    std::string solids = "ELEMENT INCIDENCES NNODES " + std::to_string(k.solid_nodes);
    int element = 0;
    for (int s = 0; s < 2; ++s)
      for (int e = 0; e < cells; ++e) {
        const int l = 2 * e, m = l + 1, r = l + 2;
        std::vector<int> q = {id(s, l, 0), id(s, r, 0), id(s, r, 2), id(s, l, 2)};
        if (quadratic) q.insert(q.end(), {id(s, m, 0), id(s, r, 1), id(s, m, 2), id(s, l, 1)});
        solids += " " + std::to_string(++element);
        for (int n : q) solids += " " + std::to_string(n);
      }
    // Face 1: the outer ring's inner face (nodes 1, 2 and 5 bottom, top, middle); face 2
    // the inner ring's outer face (4 facing 1, 3 facing 2, 6 facing 5).
    std::vector<int> gap = {id(1, 0, 0), id(1, 0, 2), id(0, 2 * cells, 2), id(0, 2 * cells, 0)};
    if (k.gap_nodes == 6) gap.insert(gap.end(), {id(1, 0, 1), id(0, 2 * cells, 1)});
    std::string gaps = "ELEMENT INCIDENCES NNODES " + std::to_string(k.gap_nodes) + " 1";
    for (int n : gap) gaps += " " + std::to_string(n);
    std::string joints = "JOINT COORDINATES", supports = "  SUPPORT SIMPLE", inner = "SELECTION \"inner\" LIST";
    for (const auto& [n, q] : nodes) {
      joints += " " + std::to_string(n) + " " + number(q.first) + " " + number(q.second);
      if (q.second == 0.0 || q.second == H) supports += hold(n, 2);
      if (n < 1000 && (n - 1) / 10 == 0) inner += " " + std::to_string(n);
    }
    const std::string solid_type = quadratic ? "ZKIsoQuad<xxxxxxxx>" : "ZKIsoQuad<xxxx>";
    const std::string gap_type = "ZKIsoGap<" + std::string(static_cast<size_t>(k.gap_nodes), 'x') + ">";
    const std::string text =
        "TASK SPACE AXISYMMETRIC\nDLL TYPE \"ZKMaterials_Verezudaru4\" LOAD\n"
        "MATERIAL ID 1 NAME \"steel\" TYPE \"ZKASymElastIsotropic\" E 1000 MU 0.3\n"
        "MATERIAL ID 2 NAME \"joint\" TYPE \"ZK2DInterface\" K_NN 1e4 K_TT 1e4 K_NN_MIN 1 K_TT_MIN 1 FT 1e6 "
        "COHESION 1e6 FRICTION 0.5 TENSION_ELIPS 0\n"
        "ELEMENT TYPE ID 1 NAME \"rings\" TYPE \"" +
        solid_type + "\" LINEAR\nELEMENT TYPE ID 2 NAME \"joints\" TYPE \"" + gap_type +
        "\" LINEAR\n"
        "GEOMETRY ID 1 NAME \"section\" TYPE \"2D\" THICKNESS 1\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
        joints + "\n" + solids + "\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 1\n" + gaps + "\n" + inner +
        " ;\nLOAD CASE 1 NAME \"pressure\"\n" + supports + "\n  LOAD BOUNDARY GROUP 1 NODES \"inner\" EDGE X " +
        number(p) +
        "\nSET NEWTON-RAPHSON FULL_NR ITERATION 20\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    std::map<int, std::vector<double>> u;
    ASSERT_NO_FATAL_FAILURE(run_with_threads(text, u));
    for (const auto& [n, q] : nodes) {
      ASSERT_EQ(u.count(n), 1u) << "node " << n << "\n" << out;
      const double expected = lame(q.first, n > 1000);
      EXPECT_NEAR(u.at(n)[0], expected, k.tolerance * expected) << "node " << n << " at r " << q.first;
      EXPECT_NEAR(u.at(n)[1], 0.0, k.tolerance * expected) << "node " << n;
    }
  }
}


// One four-node ring gap with the no-tension law of the test plug-in (K_NN 1000 closed,
// K_NN_MIN 1 open, K_TT 200), its face 1 (nodes 1, 2) at radius R = 1 along the axis
// direction, face 2 (4 facing 1, 3 facing 2) a distance s = 0.01 away, numbered
// counterclockwise: face 2 inside with face 1 running up, outside with face 1 running
// down. Its one point weighs the ring 2 pi r_mid L = 2 pi (2R -+ s), and each node takes
// half of it times the traction.
std::string ring_gap_job(bool outside, int reset, double lift, bool initial_gap) {
  const double R = 1.0, s = 0.01, L = 2.0;
  const double r2 = outside ? R + s : R - s;
  const std::string z1 = number(outside ? L : 0.0), z2 = number(outside ? 0.0 : L);
  std::string text = "TASK SPACE AXISYMMETRIC\nDLL TYPE \"ZKTestElements\" LOAD\n"
                     "MATERIAL ID 1 NAME \"contact\" TYPE \"ZKTestGapMaterial\" K_NN 1000 K_TT 200 K_NN_MIN 1 "
                     "RESET_DISPLS " +
                     std::to_string(reset) +
                     "\nELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxx>\" LINEAR\n"
                     // The ring's point weight does not ask the geometry.
                     "GEOMETRY ID 1 NAME \"gap\" TYPE \"2D\" THICKNESS 5\n"
                     "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                     "JOINT COORDINATES 1 " +
                     number(R) + " " + z1 + "  2 " + number(R) + " " + z2 + "  3 " + number(r2) + " " + z2 + "  4 " +
                     number(r2) + " " + z1 +
                     "\nELEMENT INCIDENCES NNODES 4 1 1 2 3 4\nLOAD CASE 1 NAME \"contact\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 4; ++n) {
    // Face 2 is lifted away from face 1 radially.
    const double u = n >= 3 ? (outside ? lift : -lift) : 0.0;
    text += " NODE " + std::to_string(n) + " DOF 1 VALUE " + number(u) + hold(n, 2);
  }
  text += "\n";
  if (initial_gap) text += "  LOAD GAP GROUP 1 INIT_STEP_ID 1\n";
  return text +
         "SET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
         "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e9 ITER_STOP_RESIDUAL ERROR FACTOR 1e9\n"
         "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e9 ITER_STOP_ENERGY ERROR FACTOR 1e9\n"
         "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n";
}

// The initial gap of a ring gap takes each pair's distance in every component whichever
// face lies outside: with face 2 inside that opens the interface by s (open law, traction
// 1 x s), with face 2 outside the same distance, turned by the interface frame of the
// downward face, closes it by s (1000 x s). The nodes are held where they are.
TEST_F(AxisymmetricRingsConsoleTest, RingGapInitialGapIsTheDistanceWhicheverFaceLiesOutside) {
  const double R = 1.0, s = 0.01;
  struct Case {
    bool outside;
    double traction;
  };
  for (const Case c : {Case{false, 1.0 * s}, Case{true, 1000.0 * s}}) {
    SCOPED_TRACE(c.outside ? "face 2 outside" : "face 2 inside");
    ASSERT_EQ(run_job(ring_gap_job(c.outside, 0, 0.0, true)), 0) << output << msg;
    const double r_mid = c.outside ? R + s / 2 : R - s / 2;
    const double node_force = 0.5 * 2 * M_PI * r_mid * 2.0 * c.traction;
    const auto r = node_table(out, "REACTIONS", 2);
    for (int n = 1; n <= 4; ++n) {
      ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
      EXPECT_NEAR(std::fabs(r.at(n)[0]), node_force, 1e-4 * node_force) << "node " << n << "\n" << out;
      EXPECT_NEAR(r.at(n)[1], 0.0, 1e-9) << "node " << n << "\n" << out;
    }
    // The two faces are pulled (or pushed) against each other.
    EXPECT_LT(r.at(1)[0] * r.at(4)[0], 0.0) << out;
  }
}

// "RESET_DISPLS" 1 on a ring gap: the committed step records face 2's nodes to be moved
// onto their face-1 partners, which the model does after the step; without it face 2 keeps
// its radial lift. The step's own forces are those of the opened gap (1 x 0.1 per unit of
// ring area).
TEST_F(AxisymmetricRingsConsoleTest, RingGapResetMovesTheSecondFaceOntoTheFirst) {
  const double R = 1.0, s = 0.01, lift = 0.1;
  for (int reset : {0, 1}) {
    SCOPED_TRACE("RESET_DISPLS " + std::to_string(reset));
    ASSERT_EQ(run_job(ring_gap_job(true, reset, lift, false)), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    const auto r = node_table(out, "REACTIONS", 2);
    const double node_force = 0.5 * 2 * M_PI * (R + s / 2) * 2.0 * lift;
    for (int n = 3; n <= 4; ++n) {
      ASSERT_EQ(u.count(n), 1u) << out;
      ASSERT_EQ(r.count(n), 1u) << out;
      EXPECT_NEAR(u.at(n)[0], reset != 0 ? 0.0 : lift, 1e-9) << "node " << n << "\n" << out;
      EXPECT_NEAR(std::fabs(r.at(n)[0]), node_force, 1e-4 * node_force) << "node " << n << "\n" << out;
    }
  }
}

}  // namespace
