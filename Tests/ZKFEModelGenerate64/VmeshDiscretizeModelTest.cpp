// VMESH_GENERATE from the input text to the elements of the finite-element model: the
// driver's passes with their progress lines and counts, curve meshes as bars, prescribed
// counts, quadratic mid-nodes on the geometry, curve interfaces with their quadrilaterals
// and the interface warnings and errors.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/zelto_glue.h"
#include "Vmesh/zelto_interface.h"
#include "VmeshBlockFixture.h"
#include "VmeshGenerateFixture.h"
#include "VmeshRaised.h"
#include "VmeshRunEndProbe.h"
#include "ZKAddressSpace.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKNode.h"

namespace {

// An L of two straight curves: 4 along x, then 3 along y.
const char* const kL =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nVERTEX 3 XYZ 4 3 0\n"
    "CURVE 1 VERTEX 1 2 COUNT 4 ELEMGROUP 1\nCURVE 2 VERTEX 2 3 COUNT 3 ELEMGROUP 1\n";

class VmeshDiscretizeModelTest : public zk_test::VmeshGenerateTest {
 protected:
  size_t count(const std::string& what) const {
    const std::string s = shown();
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
  static double distance(const std::vector<double>& a, const std::vector<double>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  }
};

// Curves only: every curve edge becomes a bar of the curve's group, the bars chain from
// vertex to vertex, a prescribed count gives equal edges along a straight curve, and the
// driver prints the lines of the passes that meshed something, in their order.
TEST_F(VmeshDiscretizeModelTest, CurvesOnlyGiveTheirBarsInTheModel) {
  ASSERT_EQ(generate(kL).number, -1) << shown();
  EXPECT_EQ(model->nodes.GetSize(), 8);
  const auto bars = elements(1);
  ASSERT_EQ(bars.size(), 7u);
  std::map<int, int> uses;  // node -> bars at it
  double length = 0.0;
  for (const auto& [id, nodes] : bars) {
    ASSERT_EQ(nodes.size(), 2u);
    const double l = distance(xyz(nodes[0]), xyz(nodes[1]));
    EXPECT_NEAR(l, 1.0, 1e-9) << "bar " << id;
    length += l;
    for (int n : nodes) ++uses[n];
  }
  EXPECT_NEAR(length, 7.0, 1e-9);
  // A chain: two ends used once, the six others twice.
  int ends = 0;
  for (const auto& [n, k] : uses) ends += k == 1 ? 1 : 0;
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(uses.size(), 8u);
  const std::string s = shown();
  const size_t v = s.find("Vertices discretized"), c = s.find("Curves discretized"), d = s.find("Discretization done"),
               o = s.find("Output data processed");
  ASSERT_NE(v, std::string::npos) << s;
  EXPECT_LT(v, c);
  EXPECT_LT(c, d);
  EXPECT_LT(d, o);
  EXPECT_EQ(s.find("Surfaces discretized"), std::string::npos);
  EXPECT_EQ(s.find("Regions discretized"), std::string::npos);
  EXPECT_NE(s.find("Number of nodes:           8 (FE)         8 (total)"), std::string::npos) << s;
  EXPECT_NE(s.find("Number of edges:           7 (FE)         7 (total)"), std::string::npos) << s;

  // A curve whose elements are not output keeps its nodes and gives no bars.
  std::string nodes_only = kL;
  nodes_only.replace(nodes_only.find("COUNT 3 ELEMGROUP 1"), 19, "COUNT 3 ELEMGROUP 1 OUTPUT NODE YES");
  ASSERT_EQ(generate(nodes_only).number, -1) << shown();
  EXPECT_EQ(elements(1).size(), 4u);
  EXPECT_EQ(model->nodes.GetSize(), 8);
  // The total counts every edge made, the FE count only those output.
  EXPECT_NE(shown().find("Number of edges:           4 (FE)         7 (total)"), std::string::npos) << shown();
}

// Curves fixed on a curve whose elements are not output: their edges are the parent's,
// and they become bars of the fixed curves' groups, the parent's other edges none. The
// middle half of a parent that outputs nodes only; a chain of two fixed curves from end
// to end, which takes over the output of a parent left at the defaults. A parent that
// outputs its elements keeps all its bars.
TEST_F(VmeshDiscretizeModelTest, CurvesFixedOnACurveWithoutElementsGiveTheirSharesAsBars) {
  const std::string ends = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\n";
  const std::string middle = "VERTEX 3 FIXED CURVE 1 T 0.25\nVERTEX 4 FIXED CURVE 1 T 0.75\n"
                             "CURVE 2 VERTEX 3 4 FIXED CURVE 1 ELEMGROUP 2\n";
  const std::string chain = "VERTEX 3 FIXED CURVE 1 T 0.25\nCURVE 2 VERTEX 1 3 FIXED CURVE 1 ELEMGROUP 2\n"
                            "CURVE 3 VERTEX 3 2 FIXED CURVE 1 ELEMGROUP 3\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<size_t> bars;  // of groups 1, 2 and 3
    std::vector<std::set<long>> xs;  // the bar nodes' x of groups 2 and 3
  };
  const std::string parent = "CURVE 1 VERTEX 1 2 COUNT 4 ELEMGROUP 1";
  const Case cases[] = {
      {"middle half", ends + parent + " OUTPUT NODE YES\n" + middle, {0, 2, 0}, {{1, 2, 3}, {}}},
      {"chain", ends + parent + "\n" + chain, {0, 1, 3}, {{0, 1}, {1, 2, 3, 4}}},
      {"parent outputs its bars", ends + parent + " OUTPUT YES\n" + middle, {4, 0, 0}, {{}, {}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(generate(c.text).number, -1) << shown();
    EXPECT_EQ(model->nodes.GetSize(), 5);
    for (int g = 1; g <= 3; ++g) {
      const auto bars = elements(g);
      ASSERT_EQ(bars.size(), c.bars[g - 1]) << "group " << g << shown();
      std::set<long> xs;
      for (const auto& [id, nodes] : bars) {
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_NEAR(distance(xyz(nodes[0]), xyz(nodes[1])), 1.0, 1e-9) << "bar " << id;
        for (int n : nodes) xs.insert(std::lround(xyz(n)[0]));
      }
      if (g > 1) EXPECT_EQ(xs, c.xs[g - 2]) << "group " << g;
    }
  }
}

// A count the fixed vertices cannot give is replaced with its warning naming both counts;
// a count they allow gives no warning.
TEST_F(VmeshDiscretizeModelTest, ImpossibleCountsAreReportedWithBothCounts) {
  const std::string base = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\n";
  struct Case {
    const char* count;
    bool warned;
    size_t bars;
  };
  const std::vector<Case> cases = {{"1", true, 2}, {"4", false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ASSERT_EQ(generate(base + "CURVE 1 VERTEX 1 2 COUNT " + c.count + " ELEMGROUP 1\nVERTEX 5 FIXED CURVE 1 T 0.5\n").number,
              -1)
        << shown();
    EXPECT_EQ(elements(1).size(), c.bars);
    EXPECT_EQ(shown().find("Curve 1 discretized by 2 edges instead of prescribed 1 edges") != std::string::npos,
              c.warned)
        << shown();
  }
}

// Quadratic bars on a quarter circle of radius 3: with -B, which asks for
// boundary-conforming elements, the mid-nodes lie on the circle (the radius to 1e-12,
// halfway along the arc); without it they stay at the middle of their chords.
TEST_F(VmeshDiscretizeModelTest, QuadraticMidNodesLieOnTheArcWithBoundaryConformingElements) {
  const double R = 3.0;
  const std::string arc = "VERTEX 1 XYZ 3 0 0\nVERTEX 2 XYZ 0 3 0\n"
                          "CURVE 1 VERTEX 1 2 DEGREE 2 COUNT 6 ELEMGROUP 2\n"
                          "POLYGON 1 XYZ 3 3 0 WEIGHT 0.7071067811865476\n";
  for (const bool conforming : {true, false}) {
    SCOPED_TRACE(conforming ? "-B" : "without -B");
    ASSERT_EQ(generate(arc, conforming ? "-k 2 -B" : "-k 2").number, -1) << shown();
    const auto bars = elements(2);
    ASSERT_EQ(bars.size(), 6u);
    for (const auto& [id, nodes] : bars) {
      ASSERT_EQ(nodes.size(), 3u);
      const std::vector<double> a = xyz(nodes[0]), b = xyz(nodes[1]), m = xyz(nodes[2]);
      EXPECT_NEAR(std::hypot(a[0], a[1]), R, 1e-12);
      EXPECT_NEAR(std::hypot(b[0], b[1]), R, 1e-12);
      if (conforming) {
        EXPECT_NEAR(std::hypot(m[0], m[1]), R, 1e-12) << "bar " << id;
        // Near the middle of the arc: the foot of the projection from the chord.
        EXPECT_NEAR(distance(a, m), distance(m, b), 1e-7);
      } else {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], 0.5 * (a[k] + b[k]), 1e-12);
      }
    }
    // Corners and mid-nodes: 7 + 6.
    EXPECT_EQ(model->nodes.GetSize(), 13);
  }
}

// A curve interface between two parallel curves of three edges: three quadrilaterals
// (a0, a1, b1, b0) in the interface's group (the edges between the paired nodes are their
// sides, not elements), linear or with mid-nodes on the two curve sides only (the
// placeholder stands for the vertical sides).
TEST_F(VmeshDiscretizeModelTest, CurveInterfacesGiveTheirQuadrilaterals) {
  const std::string pair =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 3 0 0\nVERTEX 3 XYZ 0 1 0\nVERTEX 4 XYZ 3 1 0\n"
      "CURVE 1 VERTEX 1 2 COUNT 3 ELEMGROUP 1\nCURVE 2 VERTEX 3 4 COUNT 3 ELEMGROUP 1\n"
      "INTERFACE 5 TYPE CURVE 1 2 ELEMGROUP 3\n";
  int discretized = -1;  // the interface's flag before the run's teardown frees its mesh
  zk_test::VmeshRunEndProbe probe([&] { discretized = vmesh_get_interface_by_id(5)->discretized; });
  ASSERT_EQ(generate(pair).number, -1) << shown();
  std::map<size_t, int> sizes;
  for (const auto& [id, n] : elements(3)) ++sizes[n.size()];
  EXPECT_EQ(sizes, (std::map<size_t, int>{{4, 3}}));
  std::set<double> lower;
  for (const auto& [id, n] : elements(3)) {
    if (n.size() != 4) continue;
    const auto a0 = xyz(n[0]), a1 = xyz(n[1]), b1 = xyz(n[2]), b0 = xyz(n[3]);
    EXPECT_EQ(a0[1], 0.0);
    EXPECT_EQ(a1[1], 0.0);
    EXPECT_EQ(b0[1], 1.0);
    EXPECT_EQ(b1[1], 1.0);
    EXPECT_NEAR(a0[0], b0[0], 1e-12);
    EXPECT_NEAR(a1[0], b1[0], 1e-12);
    EXPECT_NEAR(a1[0] - a0[0], 1.0, 1e-6);
    lower.insert(std::round(a0[0]));
  }
  EXPECT_EQ(lower, (std::set<double>{0.0, 1.0, 2.0}));
  EXPECT_EQ(shown().find("is degenerated"), std::string::npos);
  EXPECT_EQ(discretized, 1);
  EXPECT_EQ(vmesh_get_interface_by_id(5)->discretized, 0) << "the mesh is freed with the run";

  ASSERT_EQ(generate(std::string(pair).replace(pair.find("ELEMGROUP 3"), 11, "ELEMGROUP 4"), "-k 2").number, -1)
      << shown();
  const auto quadratic = elements(4);
  sizes.clear();
  for (const auto& [id, n] : quadratic) ++sizes[n.size()];
  // The vertical sides have no mid-nodes: the quadrilaterals keep six nodes.
  EXPECT_EQ(sizes, (std::map<size_t, int>{{6, 3}}));
  for (const auto& [id, n] : quadratic) {
    if (n.size() != 6) continue;
    const auto a0 = xyz(n[0]), a1 = xyz(n[1]), b1 = xyz(n[2]), b0 = xyz(n[3]);
    const auto ma = xyz(n[4]), mb = xyz(n[5]);
    EXPECT_NEAR(ma[0], 0.5 * (a0[0] + a1[0]), 1e-12);
    EXPECT_EQ(ma[1], 0.0);
    EXPECT_NEAR(mb[0], 0.5 * (b0[0] + b1[0]), 1e-12);
    EXPECT_EQ(mb[1], 1.0);
  }
}

// Interfaces whose sides touch: a shared end vertex degenerates the interface (a warning,
// one collapsed side); sides that coincide everywhere are an error with linear elements
// and a warning with quadratic ones; with -H the interfaces are skipped with their warning.
TEST_F(VmeshDiscretizeModelTest, TouchingSidesAndTheHOptionOfInterfaces) {
  const std::string fan = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nVERTEX 3 XYZ 2 1 0\n"
                          "CURVE 1 VERTEX 1 2 COUNT 2 ELEMGROUP 1\nCURVE 2 VERTEX 1 3 COUNT 2 ELEMGROUP 1\n"
                          "INTERFACE 5 TYPE CURVE 1 2 ELEMGROUP 3\n";
  ASSERT_EQ(generate(fan).number, -1) << shown();
  EXPECT_NE(shown().find("Interface 5 is degenerated"), std::string::npos) << shown();
  int quads = 0, collapsed = 0;
  for (const auto& [id, n] : elements(3)) {
    if (n.size() != 4) continue;
    ++quads;
    collapsed += n[0] == n[3] ? 1 : 0;
  }
  EXPECT_EQ(quads, 2);
  EXPECT_EQ(collapsed, 1);

  ASSERT_EQ(generate(fan, "-H").number, -1) << shown();
  EXPECT_NE(shown().find("Discretization of interfaces ignored due to the -H option"), std::string::npos) << shown();
  EXPECT_TRUE(elements(3).empty());

  // Two curves between the same two vertices, one edge each: every pair coincides.
  const std::string lens = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\n"
                           "CURVE 1 VERTEX 1 2 COUNT 1 ELEMGROUP 1\n"
                           "CURVE 2 VERTEX 1 2 DEGREE 2 COUNT 1 ELEMGROUP 2\nPOLYGON 1 XYZ 1 1 0\n"
                           "INTERFACE 5 TYPE CURVE 1 2 ELEMGROUP 3\n";
  const zk_test::Raised r = generate(lens);
  EXPECT_EQ(r.number, 3961) << r.text << shown();
  EXPECT_NE(shown().find("Interface 5 is not formed by sufficiently detached entities"), std::string::npos);
  ASSERT_EQ(generate(lens, "-k 2").number, -1) << shown();
  EXPECT_NE(shown().find("Interface 5 is strongly degenerated"), std::string::npos) << shown();
}

// The progress shares of octree, curves, surfaces and regions add up to 100 percent from
// the weights 100, 10, 2000 and 10000 of the kinds present; a sum above 99.999 is
// reported as 100.
TEST_F(VmeshDiscretizeModelTest, ProgressSharesFollowTheKindsPresentAndAreCapped) {
  ASSERT_EQ(generate(kL).number, -1) << shown();
  const double* w = vmesh_discretization.shares;
  EXPECT_NEAR(w[0], 100.0 * 100.0 / 110.0, 1e-12);
  EXPECT_NEAR(w[1], 10.0 * 100.0 / 110.0, 1e-12);
  EXPECT_EQ(w[2], 0.0);
  EXPECT_EQ(w[3], 0.0);
  EXPECT_EQ(vmesh_discretization.percent, 100.0);

  const std::string plate = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nVERTEX 3 XYZ 2 1 0\nVERTEX 4 XYZ 0 1 0\n"
                            "CURVE 1 VERTEX 1 2 COUNT 2 OUTPUT NODE YES\nCURVE 2 VERTEX 2 3 OUTPUT NODE YES\n"
                            "CURVE 3 VERTEX 4 3 COUNT 2 OUTPUT NODE YES\nCURVE 4 VERTEX 1 4 OUTPUT NODE YES\n"
                            "SURFACE 1 CURVE 1 4 3 2 MAP YES ELEMGROUP 3 3\n";
  ASSERT_EQ(generate(plate).number, -1) << shown();
  EXPECT_NEAR(w[2], 2000.0 * 100.0 / 2110.0, 1e-12);  // one surface takes the whole share
  EXPECT_EQ(elements(3).size(), 2u);
  EXPECT_NE(shown().find("Surfaces discretized"), std::string::npos);

  vmesh_discretization.percent = 99.9;
  vmesh_add_discretization_progress(0.0995);
  EXPECT_EQ(vmesh_discretization.percent, 100.0);
  vmesh_discretization.percent = 50.0;
  vmesh_add_discretization_progress(0.25);
  EXPECT_EQ(vmesh_discretization.percent, 50.25);
}

// With bubbles (-k 3) every quadrilateral of a plate meshed by mapping into 4 x 2 carries
// its corners, its four edge mid-nodes and a centre node at the mean of its corners:
// 15 corners, 22 mid-nodes and 8 centres.
TEST_F(VmeshDiscretizeModelTest, QuadraticQuadrilateralsWithBubblesCarryTheirCentreNodes) {
  const std::string plate = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nVERTEX 3 XYZ 4 2 0\nVERTEX 4 XYZ 0 2 0\n"
                            "CURVE 1 VERTEX 1 2 COUNT 4 OUTPUT NODE YES\nCURVE 2 VERTEX 2 3 COUNT 2 OUTPUT NODE YES\n"
                            "CURVE 3 VERTEX 4 3 COUNT 4 OUTPUT NODE YES\nCURVE 4 VERTEX 1 4 COUNT 2 OUTPUT NODE YES\n"
                            "SURFACE 1 CURVE 1 4 3 2 MAP YES ELEMGROUP 4 4\n";
  ASSERT_EQ(generate(plate, "-k 3").number, -1) << shown();
  EXPECT_EQ(model->nodes.GetSize(), 45);
  const auto quads = elements(4);
  ASSERT_EQ(quads.size(), 8u);
  for (const auto& [id, n] : quads) {
    ASSERT_EQ(n.size(), 9u);
    std::vector<std::vector<double>> p;
    for (int k : n) p.push_back(xyz(k));
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(p[8][j], 0.25 * (p[0][j] + p[1][j] + p[2][j] + p[3][j]), 1e-12) << "quad " << id;
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[4 + k][j], 0.5 * (p[k][j] + p[(k + 1) % 4][j]), 1e-12);
    }
  }
}

// With node renumbering the node graph is pruned and kept: the bars are the same and the
// profile is reported; an element-free interface then only links its paired nodes, and
// without renumbering it is skipped.
TEST_F(VmeshDiscretizeModelTest, RenumberingKeepsTheGraphAndElementFreeInterfacesOnlyLinkNodes) {
  const std::string pair =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 3 0 0\nVERTEX 3 XYZ 0 1 0\nVERTEX 4 XYZ 3 1 0\n"
      "CURVE 1 VERTEX 1 2 COUNT 3 ELEMGROUP 1\nCURVE 2 VERTEX 3 4 COUNT 3 ELEMGROUP 1\n"
      "INTERFACE 5 ELEMFREE TYPE CURVE 1 2\n";
  int discretized = -1;
  zk_test::VmeshRunEndProbe probe([&] { discretized = vmesh_get_interface_by_id(5)->discretized; });
  for (const char* options : {"-r 1", ""}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(generate(pair, options).number, -1) << shown();
    EXPECT_EQ(elements(1).size(), 6u);
    EXPECT_EQ(model->nodes.GetSize(), 8);
    const bool renumbered = *options != '\0';
    EXPECT_EQ(shown().find("Nominal profile:") != std::string::npos, renumbered) << shown();
    EXPECT_EQ(discretized, renumbered ? 1 : 0);
  }
}

// The run's report after the counts: the profile of the renumbering, then the quality of
// the mesh, then the time and memory.
TEST_F(VmeshDiscretizeModelTest, TheProfileIsReportedBeforeTheQuality) {
  const std::string plate = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nVERTEX 3 XYZ 4 2 0\nVERTEX 4 XYZ 0 2 0\n"
                            "CURVE 1 VERTEX 1 2 COUNT 4\nCURVE 2 VERTEX 2 3 COUNT 2\n"
                            "CURVE 3 VERTEX 4 3 COUNT 4\nCURVE 4 VERTEX 1 4 COUNT 2\n"
                            "SURFACE 1 CURVE 1 4 3 2 MAP YES ELEMGROUP 4 4\n";
  ASSERT_EQ(generate(plate, "-r 1 -q 1").number, -1) << shown();
  const std::string text = shown();
  const size_t counts = text.find("Number of quads:"), profile = text.find("Nominal profile:"),
               quality = text.find("Quality of structured quadrilaterals:"), time = text.find("Real time consumed");
  ASSERT_NE(counts, std::string::npos) << text;
  ASSERT_NE(profile, std::string::npos) << text;
  ASSERT_NE(quality, std::string::npos) << text;
  ASSERT_NE(time, std::string::npos) << text;
  EXPECT_LT(counts, profile);
  EXPECT_LT(profile, quality);
  EXPECT_LT(quality, time);
}

// Memory that runs out where no allocation checks its result (here inside the smoothing
// of a hidden curve between two squares) ends the run through the mesher's error end:
// message 3020, and the model and its mesh torn down for a fresh next run.
TEST_F(VmeshDiscretizeModelTest, MemoryRunningOutEndsTheRunThroughTheErrorEnd) {
  const auto kept = vmesh_hidden_smoothers.curve_between;
  vmesh_hidden_smoothers.curve_between = [](vmesh_curve_rec*, int, void*, int, void*) { throw std::bad_alloc(); };
  const zk_test::Raised r = generate(
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 2 0 0\n"
      "VERTEX 4 XYZ 0 1 0\nVERTEX 5 XYZ 1 1 0\nVERTEX 6 XYZ 2 1 0\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 5\nCURVE 4 VERTEX 5 6\n"
      "CURVE 5 VERTEX 1 4\nCURVE 6 VERTEX 2 5 HIDDEN\nCURVE 7 VERTEX 3 6\n"
      "SURFACE 1 CURVE 1 5 3 6 MAP YES ELEMGROUP 3 3\nSURFACE 2 CURVE 2 6 4 7 MAP YES ELEMGROUP 3 3\n");
  vmesh_hidden_smoothers.curve_between = kept;
  EXPECT_EQ(r.number, 3020) << shown();
  EXPECT_NE(shown().find("Memory allocation failed"), std::string::npos) << shown();
  EXPECT_EQ(vmesh_run.fresh, 1);
  EXPECT_EQ(vmesh_mesh.node_pool, nullptr);
}

// Memory that runs out under a bounded address space (fifty million vertex records asked
// for at once): message 3020 and, on the line after it, the bound; without a bound the
// same run shows no such line.
TEST_F(VmeshDiscretizeModelTest, MemoryRunningOutUnderABoundedAddressSpaceNamesTheBound) {
  if (!zk_test::kAddressSpaceCanBeLimited) GTEST_SKIP() << "no address-space limit under the sanitizers";
  const std::string square = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 1 VERTEX 1 2 ELEMGROUP 1\n";
  ASSERT_EQ(generate(square, "-n 2 0 0 0 0 0 0").number, -1) << shown();
  EXPECT_EQ(shown().find("address space"), std::string::npos) << shown();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(zk_test::exit_with_address_space(256ULL << 20,
                                               [&] {
                                                 rlimit r{};
                                                 getrlimit(RLIMIT_AS, &r);
                                                 const std::string bound =
                                                     "Memory allocation failed\nThe address space of the process is "
                                                     "limited to " + std::to_string(r.rlim_cur >> 20) + " MB.\n";
                                                 const zk_test::Raised failed = generate(square, "-n 50000000 0 0 0 0 0 0");
                                                 return failed.number == 3020 && shown().find(bound) != std::string::npos ? 0 : 1;
                                               }),
              ::testing::ExitedWithCode(0), "");
}

// Two mapped squares on both sides of a hidden curve, neighbour elements asked for: each
// quad along the curve names the quad across it in the side slot on the curve's edge (and
// the mesh on either side is linked within itself); without the request no slot is made.
TEST_F(VmeshDiscretizeModelTest, QuadsAcrossAHiddenCurveAreNeighbours) {
  const std::string squares =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 2 0 0\n"
      "VERTEX 4 XYZ 0 1 0\nVERTEX 5 XYZ 1 1 0\nVERTEX 6 XYZ 2 1 0\n"
      "CURVE 1 VERTEX 1 2 COUNT 2\nCURVE 2 VERTEX 2 3 COUNT 2\nCURVE 3 VERTEX 4 5 COUNT 2\n"
      "CURVE 4 VERTEX 5 6 COUNT 2\nCURVE 5 VERTEX 1 4 COUNT 3\nCURVE 6 VERTEX 2 5 COUNT 3 HIDDEN\n"
      "CURVE 7 VERTEX 3 6 COUNT 3\n"
      "SURFACE 1 CURVE 1 5 3 6 MAP YES ELEMGROUP 3 3\nSURFACE 2 CURVE 2 6 4 7 MAP YES ELEMGROUP 3 3\n";
  // The side of the quad on the edge a-b, or -1.
  auto side_on = [](const vmesh_quad_rec* q, const vmesh_edge_rec* e) {
    for (int k = 0; k < 4; ++k) {
      const vmesh_node_rec *p = q->node[k], *r = q->node[(k + 1) % 4];
      if ((p == e->node[0] && r == e->node[1]) || (p == e->node[1] && r == e->node[0])) return k;
    }
    return -1;
  };
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "neighbours asked" : "not asked");
    // The mesher's records are read before the output frees them.
    int checked = 0;
    zk_test::VmeshRunEndProbe probe([&] {
      vmesh_curve_rec* c = vmesh_lookup_curve(6);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->hidden, 1);
      const std::vector<vmesh_edge_rec*> edges = vmesh_get_curve_mesh_edges(c);
      ASSERT_EQ(edges.size(), 3u);
      for (vmesh_edge_rec* e : edges) {
        std::vector<vmesh_quad_rec*> quads;
        for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next)
          quads.push_back(static_cast<vmesh_quad_rec*>(l->item));
        ASSERT_EQ(quads.size(), 2u) << "edge " << e->id;
        ASSERT_NE(quads[0]->entity, quads[1]->entity) << "one quad of each square";
        for (int i = 0; i < 2; ++i) {
          const int k = side_on(quads[i], e);
          ASSERT_GE(k, 0);
          const vmesh_elem_link_rec* link = quads[i]->side[k];
          ++checked;
          if (!asked) {
            EXPECT_EQ(link, nullptr);
            continue;
          }
          ASSERT_NE(link, nullptr);
          EXPECT_EQ(link->type, VMESH_ELEM_QUAD) << "edge " << e->id << " quad " << quads[i]->id;
          EXPECT_EQ(link->elem, quads[1 - i]) << "edge " << e->id << " quad " << quads[i]->id;
        }
      }
    }, "Discretization done");
    const zk_test::Raised r = generate(squares, asked ? "-p 32" : "");
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_EQ(probe.runs(), 1);
    EXPECT_EQ(checked, 6);
    EXPECT_EQ(elements(3).size(), 12u);
  }
}

// The same squares meshed with free triangles at size 0.35 (three edges on the hidden
// curve): each triangle along the curve names
// the triangle across it in the side opposite its third node (the link for triangles
// only, as neither square has quads).
TEST_F(VmeshDiscretizeModelTest, TrianglesAcrossAHiddenCurveAreNeighbours) {
  const std::string squares =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 2 0 0\n"
      "VERTEX 4 XYZ 0 1 0\nVERTEX 5 XYZ 1 1 0\nVERTEX 6 XYZ 2 1 0\n"
      "CURVE 1 VERTEX 1 2 SIZE 0.35\nCURVE 2 VERTEX 2 3 SIZE 0.35\nCURVE 3 VERTEX 4 5 SIZE 0.35\n"
      "CURVE 4 VERTEX 5 6 SIZE 0.35\nCURVE 5 VERTEX 1 4 SIZE 0.35\nCURVE 6 VERTEX 2 5 SIZE 0.35 HIDDEN\n"
      "CURVE 7 VERTEX 3 6 SIZE 0.35\n"
      "SURFACE 1 CURVE 1 5 3 6 ELEMGROUP 3 3\nSURFACE 2 CURVE 2 6 4 7 ELEMGROUP 3 3\n";
  int checked = 0;
  zk_test::VmeshRunEndProbe probe([&] {
    vmesh_curve_rec* c = vmesh_lookup_curve(6);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hidden, 1);
    const std::vector<vmesh_edge_rec*> edges = vmesh_get_curve_mesh_edges(c);
    EXPECT_EQ(edges.size(), 3u);
    for (vmesh_edge_rec* e : edges) {
      EXPECT_EQ(vmesh_edge_quads(e), nullptr);
      std::vector<vmesh_face_rec*> faces;
      for (vmesh_face_rec* f : vmesh_edge_faces(e)) faces.push_back(f);
      ASSERT_EQ(faces.size(), 2u) << "edge " << e->id;
      ASSERT_NE(faces[0]->entity, faces[1]->entity) << "one triangle of each square";
      for (int i = 0; i < 2; ++i) {
        int k = 0;
        while (k < 3 && (faces[i]->node[k] == e->node[0] || faces[i]->node[k] == e->node[1])) ++k;
        ASSERT_LT(k, 3);
        const vmesh_elem_link_rec* link = vmesh_face_side(faces[i], k);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->type, VMESH_ELEM_FACE) << "edge " << e->id;
        EXPECT_EQ(link->elem, faces[1 - i]) << "edge " << e->id;
        ++checked;
      }
    }
  }, "Discretization done");
  const zk_test::Raised r = generate(squares, "-p 32");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_EQ(probe.runs(), 1);
  EXPECT_EQ(checked, 6);
}

// An extruded region asked also for the iso grid says that it cannot honour that request
// and is extruded all the same: the same wedges as without it, each of six nodes. (A
// mapping request never reaches the region's entry with the extrusion: the request stage
// maps the base and top for it and turns the extrusion into hexa mapping.)
TEST_F(VmeshDiscretizeModelTest, ExtrudedRegionWarnsOfItsIsoRequest) {
  const std::string box =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nVERTEX 3 XYZ 2 1 0\nVERTEX 4 XYZ 0 1 0\n"
      "VERTEX 5 XYZ 0 0 1.5\nVERTEX 6 XYZ 2 0 1.5\nVERTEX 7 XYZ 2 1 1.5\nVERTEX 8 XYZ 0 1 1.5\n"
      "CURVE 1 VERTEX 1 2 COUNT 4\nCURVE 2 VERTEX 2 3 COUNT 2\nCURVE 3 VERTEX 4 3 COUNT 4\nCURVE 4 VERTEX 1 4 COUNT 2\n"
      "CURVE 5 VERTEX 5 6 COUNT 4\nCURVE 6 VERTEX 6 7 COUNT 2\nCURVE 7 VERTEX 8 7 COUNT 4\nCURVE 8 VERTEX 5 8 COUNT 2\n"
      "CURVE 9 VERTEX 1 5 COUNT 3\nCURVE 10 VERTEX 2 6 COUNT 3\nCURVE 11 VERTEX 3 7 COUNT 3\n"
      "CURVE 12 VERTEX 4 8 COUNT 3\n"
      "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\nSURFACE 3 CURVE 1 9 5 10\n"
      "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11\n"
      "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 SIZE 0.5 EXTRUDE REQUESTS ELEMGROUP 4 4 4 4\n";
  size_t plain = 0;
  for (const std::string requests : {std::string(), std::string("ISO YES")}) {
    SCOPED_TRACE(requests);
    std::string text = box;
    text.replace(text.find("REQUESTS"), 8, requests);
    ASSERT_EQ(generate(text).number, -1) << shown();
    EXPECT_EQ(shown().find("Iso request ignored for extruded region 1") != std::string::npos, !requests.empty())
        << shown();
    const auto wedges = elements(4);
    EXPECT_GT(wedges.size(), 0u);
    if (requests.empty()) plain = wedges.size();
    EXPECT_EQ(wedges.size(), plain);
    for (const auto& [id, n] : wedges) EXPECT_EQ(n.size(), 6u) << "wedge " << id;
  }
}

// A curve far shorter than the element size asked along it (a hundredth of it is still
// far more) is one edge, with the warning that names its two vertices, its mid point and
// its length; the model reaches out to 10 so that the sizes are not bounded by its box.
TEST_F(VmeshDiscretizeModelTest, CurveFarShorterThanItsSizeIsOneEdgeWithAWarning) {
  ASSERT_EQ(generate("VERTEX 1 XYZ 0 0 0 SIZE 1\nVERTEX 2 XYZ 0.004 0 0 SIZE 1\n"
                     "CURVE 1 VERTEX 1 2 SIZE 1 ELEMGROUP 1\n"
                     "VERTEX 3 XYZ 10 0 0 SIZE 1\nCURVE 2 VERTEX 2 3 SIZE 1\n")
                .number,
            -1)
      << shown();
  // Curve 1 is one bar of 0.004, curve 2 ten of about 1.
  int short_bars = 0;
  for (const auto& [id, n] : elements(1)) short_bars += distance(xyz(n[0]), xyz(n[1])) < 0.01 ? 1 : 0;
  EXPECT_EQ(short_bars, 1);
  EXPECT_EQ(elements(1).size(), 11u);
  EXPECT_NE(shown().find("Vertices 1 and 2 on curve 1 are too close to each other. Possible element quality "
                         "degradation. Location [2.0e-03 0.0e+00 0.0e+00] distance 4.0e-03"),
            std::string::npos)
      << shown();
  EXPECT_EQ(shown().find("on curve 2 are too close"), std::string::npos);
}

// A mapped surface whose local coordinate system names two opposite sides cannot take it:
// the run says so and maps the surface in its default orientation, the same 4 x 2
// quadrilaterals as without the request.
TEST_F(VmeshDiscretizeModelTest, MappedSurfaceWithAnLcsOfOppositeSidesWarnsAndMapsAsWithout) {
  const std::string plate =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nVERTEX 3 XYZ 4 2 0\nVERTEX 4 XYZ 0 2 0\n"
      "CURVE 1 VERTEX 1 2 COUNT 4\nCURVE 2 VERTEX 2 3 COUNT 2\nCURVE 3 VERTEX 4 3 COUNT 4\nCURVE 4 VERTEX 1 4 COUNT 2\n"
      "SURFACE 1 CURVE 1 4 3 2 MAP YES REQUEST ELEMGROUP 3 3\n";
  std::map<std::string, std::set<std::vector<int>>> meshes;
  for (const std::string request : {std::string(), std::string("LCS 1 3")}) {
    SCOPED_TRACE(request);
    std::string text = plate;
    text.replace(text.find("REQUEST"), 7, request);
    ASSERT_EQ(generate(text).number, -1) << shown();
    EXPECT_EQ(shown().find("Local coordinate system of surface 1 cannot be enforced") != std::string::npos,
              !request.empty())
        << shown();
    const auto quads = elements(3);
    EXPECT_EQ(quads.size(), 8u);
    double area = 0.0;
    for (const auto& [id, n] : quads) {
      ASSERT_EQ(n.size(), 4u);
      std::vector<int> corners;
      for (int k = 0; k < 4; ++k) {
        const std::vector<double> a = xyz(n[k]), b = xyz(n[(k + 1) % 4]);
        area += 0.5 * (a[0] * b[1] - b[0] * a[1]);
        corners.push_back(static_cast<int>(std::lround(a[0] * 10)) * 1000 + static_cast<int>(std::lround(a[1] * 10)));
      }
      std::sort(corners.begin(), corners.end());
      meshes[request].insert(corners);
    }
    EXPECT_NEAR(std::fabs(area), 8.0, 1e-9);
  }
  EXPECT_EQ(meshes[""], meshes["LCS 1 3"]) << "the same cells";
}

// A patch asked for quadrilaterals, mapping and iso elements is mapped: the iso request is
// dropped with its warning, and the 4 x 2 grid of its counts fills it.
TEST_F(VmeshDiscretizeModelTest, MappedPatchDropsItsIsoRequest) {
  const std::string plate =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nVERTEX 3 XYZ 4 2 0\nVERTEX 4 XYZ 0 2 0\n"
      "CURVE 1 VERTEX 1 2 COUNT 4\nCURVE 2 VERTEX 2 3 COUNT 2\nCURVE 3 VERTEX 3 4 COUNT 4\nCURVE 4 VERTEX 4 1 COUNT 2\n"
      "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 SIZE 0.5 QUAD MAP YES ISO YES DIR 1 0 0 ELEMGROUP 3 3\n";
  ASSERT_EQ(generate(plate).number, -1) << shown();
  EXPECT_NE(shown().find("Iso request ignored for patch 7 subjected to quad mapping"), std::string::npos) << shown();
  const auto quads = elements(3);
  EXPECT_EQ(quads.size(), 8u);
  for (const auto& [id, n] : quads) {
    ASSERT_EQ(n.size(), 4u);
    EXPECT_NEAR(distance(xyz(n[0]), xyz(n[2])), std::sqrt(2.0), 1e-9) << "quad " << id << " is a unit square";
  }
}

// A curve mirrored onto a source of another topology (a vertex fixed on the image only)
// cannot take the weak link: the run says so and copies the source's discretization, the
// image's bars the reflected source bars (the fixed vertex lies on a copied node).
TEST_F(VmeshDiscretizeModelTest, MirroredCurveOfAnotherTopologyIsCopiedWithAWarning) {
  const std::string pair =
      "VERTEX 1 XYZ 1 0 0\nVERTEX 2 XYZ 4 0 0\nVERTEX 11 XYZ -1 0 0\nVERTEX 12 XYZ -4 0 0\n"
      "CURVE 1 VERTEX 1 2 COUNT 3 ELEMGROUP 1\n"
      "CURVE 11 VERTEX 11 12 MIRROR 1 ELEMGROUP 2\nVERTEX 5 FIXED CURVE 11 T 0.33333333333333333\n";
  ASSERT_EQ(generate(pair).number, -1) << shown();
  EXPECT_NE(shown().find("Weak mirroring request between curves 11 and 1 ignored. Standard mirroring performed"),
            std::string::npos)
      << shown();
  std::multiset<long> source, image;
  for (const auto& [id, n] : elements(1))
    source.insert(std::lround(1e6 * (xyz(n[0])[0] + xyz(n[1])[0])));  // the bar's doubled middle
  for (const auto& [id, n] : elements(2)) image.insert(std::lround(-1e6 * (xyz(n[0])[0] + xyz(n[1])[0])));
  EXPECT_GE(source.size(), 3u);
  EXPECT_EQ(image, source);
}

// An interface between two vertices is one edge joining their nodes, output as a bar of
// the interface's group.
TEST_F(VmeshDiscretizeModelTest, VertexInterfaceIsOneBarBetweenTheTwoNodes) {
  ASSERT_EQ(generate("VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 0 0 0.5\nINTERFACE 5 TYPE VERTEX 1 2 ELEMGROUP 1\n").number, -1)
      << shown();
  const auto bars = elements(1);
  ASSERT_EQ(bars.size(), 1u) << shown();
  const std::vector<int>& n = bars.begin()->second;
  ASSERT_EQ(n.size(), 2u);
  EXPECT_NEAR(distance(xyz(n[0]), xyz(n[1])), 0.5, 1e-12);
  EXPECT_EQ(shown().find("is degenerated"), std::string::npos) << shown();
}

}  // namespace
