// The mesher's inline statements through VMESH_GENERATE: the words of a statement, the
// VERTEX, CURVE and SURFACE statements with the entities they build, their numbered
// errors with the input line, and the bound of the input buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_geometry.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRunEndProbe.h"
#include "VmeshBlockFixture.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;

class VmeshInputTest : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    vmesh_free_model();
  }
  void TearDown() override {
    vmesh_free_model();
    GeneratorTest::TearDown();
  }
  // One mesher block on a fresh model; the error it raised (-1 none).
  zk_test::Raised block(const std::string& statements, const char* options = "") {
    fresh_model();
    model->set_dimension(dimension);
    vmesh_free_model();
    zk_test::vmesh_catch_all_group([&](const std::string& text) { run(text); });
    return vmesh_raised([&] {
      io.set(std::string("VMESH_GENERATE \"") + options + "\"\n" + statements + "\nvmesh_end\n");
      model->process_zelto_format();
    });
  }
  std::string shown() const { return io.err.str() + io.msg.str(); }
  int dimension = 3;
  static std::vector<double> knots(const vmesh_curve_rec* c) { return {c->knots, c->knots + c->knot_count}; }
  static std::vector<double> xyz(const vmesh_ctrl_point_rec* p) { return {p->x, p->y, p->z}; }
};

// Four corners of the unit square and the lines between them.
const char* const kSquare =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 1 4\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 2 3\n";

TEST_F(VmeshInputTest, VertexStatementsPlaceTheirVertices) {
  struct Case {
    const char* what;
    const char* input;  // defines vertex 9 last
    double x, y, z, weight, size;
  };
  // Default mesh size 3 (the generator's "-d" when none is given), size factor 1.
  const Case cases[] = {
      {"coordinates", "VERTEX 9 XYZ 1 2 3", 1, 2, 3, 1, 3},
      {"lower case words", "vertex 9 xyz 1 2 3 weight 2", 1, 2, 3, 2, 3},
      {"shift before", "VERTEX 9 SHIFT 10 0 0 XYZ 1 1 1", 11, 1, 1, 1, 3},
      {"shift after", "VERTEX 9 XYZ 1 1 1 SHIFT 10 0 0", 11, 1, 1, 1, 3},
      {"size times factor", "VERTEX 9 XYZ 0 0 0 SIZE 2 * 0.5", 0, 0, 0, 1, 1},
      {"expression words", "VERTEX 9 XYZ =2*3 =1/4 0", 6, 0.25, 0, 1, 3},
      {"fixed to a vertex", "VERTEX 1 XYZ 4 5 6 SIZE 2 WEIGHT 3\nVERTEX 9 FIXED VERTEX 1", 4, 5, 6, 3, 2},
      {"on a curve at t", "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nCURVE 1 VERTEX 1 2\nVERTEX 9 FIXED CURVE 1 T 0.25",
       0.5, 0, 0, 1, 3},
      {"projected onto a curve",
       "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nCURVE 1 VERTEX 1 2\nVERTEX 9 XYZ 1.5 0 0 FIXED CURVE 1", 1.5, 0, 0,
       1, 3},
      {"continued line", "VERTEX 9 XYZ 1 \\\n 2 3", 1, 2, 3, 1, 3},
      {"on a surface at (u, v)", "#square\nVERTEX 9 FIXED SURFACE 1 UV 0.25 0.5", 0.25, 0.5, 0, 1, 3},
      {"projected onto a surface", "#square\nVERTEX 9 XYZ 0.3 0.6 0 FIXED SURFACE 1", 0.3, 0.6, 0, 1, 3},
      {"comment words skipped", "#a #comment\nVERTEX 9 XYZ 1 2 3", 1, 2, 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "#square" stands for the unit square surface 1 before the statement.
    std::string input = c.input;
    if (input.rfind("#square", 0) == 0) input = kSquare + std::string("SURFACE 1 CURVE 1 2 3 4") + input.substr(7);
    const zk_test::Raised r = block(input);
    ASSERT_EQ(r.number, -1) << r.text;
    const vmesh_vertex_rec* v = vmesh_get_vertex_by_id(9);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->ctrl_point->x, c.x, 1e-6);
    EXPECT_NEAR(v->ctrl_point->y, c.y, 1e-12);
    EXPECT_NEAR(v->ctrl_point->z, c.z, 1e-12);
    EXPECT_DOUBLE_EQ(v->ctrl_point->weight, c.weight);
    EXPECT_FLOAT_EQ(v->ctrl_point->size, static_cast<float>(c.size));
  }
  // A plane model reads no z: the statement may end after y, and a third number is no keyword.
  dimension = 2;
  ASSERT_EQ(block("VERTEX 9 XYZ 1 2").number, -1);
  EXPECT_EQ(xyz(vmesh_get_vertex_by_id(9)->ctrl_point), (std::vector<double>{1, 2, 0}));
  EXPECT_EQ(block("VERTEX 9 XYZ 1 2 3").number, 3033);
  dimension = 3;
  // The parameter on the curve is kept with the vertex and the curve lists it.
  ASSERT_EQ(block("VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nCURVE 1 VERTEX 1 2\nVERTEX 9 FIXED CURVE 1 T 0.25").number,
            -1);
  const vmesh_vertex_rec* v = vmesh_get_vertex_by_id(9);
  EXPECT_EQ(v->curve, vmesh_get_curve_by_id(1));
  ASSERT_NE(v->params, nullptr);
  EXPECT_DOUBLE_EQ(v->params[0], 0.25);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_curve_by_id(1)->fixed_vertices, v), nullptr);
}

// Curve 2 is given from x = 3 down to x = 1 on curve 1: it runs reversed, against its own
// statement, and a parameter given on it counts from its first vertex (x = 3).
TEST_F(VmeshInputTest, VertexParametersFollowTheCurveAndSurfaceRanges) {
  const char* const kReversed =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nCURVE 1 VERTEX 1 2\n"
      "VERTEX 3 FIXED CURVE 1 T 0.75\nVERTEX 4 FIXED CURVE 1 T 0.25\nCURVE 2 VERTEX 3 4 FIXED CURVE 1\n";
  const std::string kRanged = kSquare + std::string("SURFACE 1 CURVE 1 2 3 4 REPARAM_U 0 10 REPARAM_V 0 4\n");
  struct Case {
    const char* what;
    std::string input;  // defines vertex 9 last
    double x, y;
    std::vector<double> params;
  };
  const Case cases[] = {
      {"t on a reversed curve", std::string(kReversed) + "VERTEX 9 FIXED CURVE 2 T 0.25", 2.5, 0, {0.75}},
      {"projected onto a reversed curve", std::string(kReversed) + "VERTEX 9 XYZ 2.5 0 0 FIXED CURVE 2", 2.5, 0,
       {0.75}},
      {"position and t on a reversed curve", std::string(kReversed) + "VERTEX 9 XYZ 2.5 0 0 FIXED CURVE 2 T 0.25",
       2.5, 0, {0.75}},
      {"absolute t on a reparameterized curve",
       "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nCURVE 1 VERTEX 1 2 REPARAM 0 2\nVERTEX 9 FIXED CURVE 1 T_ABS 0.5",
       0.5, 0, {0.25}},
      {"absolute (u, v) on a reparameterized surface", kRanged + "VERTEX 9 FIXED SURFACE 1 UV_ABS 2.5 2", 0.25, 0.5,
       {0.25, 0.5}},
      {"relative (u, v) on a reparameterized surface", kRanged + "VERTEX 9 FIXED SURFACE 1 UV_REL 0.25 0.5", 0.25,
       0.5, {0.25, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.input);
    ASSERT_EQ(r.number, -1) << r.text;
    const vmesh_vertex_rec* v = vmesh_get_vertex_by_id(9);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->ctrl_point->x, c.x, 1e-9);
    EXPECT_NEAR(v->ctrl_point->y, c.y, 1e-9);
    ASSERT_NE(v->params, nullptr);
    for (size_t k = 0; k < c.params.size(); ++k) EXPECT_NEAR(v->params[k], c.params[k], 1e-9) << k;
  }
  // The range is checked on the normalised parameters.
  EXPECT_EQ(block(kRanged + "VERTEX 9 FIXED SURFACE 1 UV_ABS 12 2").number, 3149);
  EXPECT_EQ(block(kRanged + "VERTEX 9 FIXED SURFACE 1 UV_ABS 2.5 4").number, 3150);
  EXPECT_EQ(block(kRanged + "VERTEX 9 FIXED SURFACE 1 UV 2.5 2").number, 3149);
}

// DEF and UNI take the option values as the option pass leaves them: -d and -u times -v,
// the curvature rate -c times -w (here 2 x 3 and 0.5 x 4); a new curve or surface starts
// with that rate, the curve density -t and the boundary-association default of -A.
TEST_F(VmeshInputTest, DefaultSizesAndRatesAreTheScaledOptionValues) {
  const char* const kOptions = "-d 2 -v 3 -c 0.5 -w 4 -t 2 -A";
  const std::string surface = std::string(kSquare) + "SURFACE 1 CURVE 1 2 3 4";
  struct Case {
    const char* what;
    std::string input;
    float (*value)();
    float expected;
  };
  const Case cases[] = {
      {"curve rate", std::string(kSquare) + "CURVE 9 VERTEX 1 3 RATE DEF", [] { return vmesh_get_curve_by_id(9)->rate; },
       2.0f},
      {"curve rate given", std::string(kSquare) + "CURVE 9 VERTEX 1 3 RATE 1",
       [] { return vmesh_get_curve_by_id(9)->rate; }, 4.0f},
      {"curve rate by default", std::string(kSquare) + "CURVE 9 VERTEX 1 3",
       [] { return vmesh_get_curve_by_id(9)->rate; }, 2.0f},
      {"curve density by default", std::string(kSquare) + "CURVE 9 VERTEX 1 3",
       [] { return vmesh_get_curve_by_id(9)->density; }, 2.0f},
      {"curve boundary association by default", std::string(kSquare) + "CURVE 9 VERTEX 1 3",
       [] { return static_cast<float>(vmesh_get_curve_by_id(9)->output_bassoc); }, 0.0f},
      {"surface rate by default", surface, [] { return vmesh_get_surface_by_id(1)->rate; }, 2.0f},
      {"surface boundary association by default", surface,
       [] { return static_cast<float>(vmesh_get_surface_by_id(1)->output_bassoc); }, 0.0f},
      {"surface size", surface + " SIZE DEF", [] { return vmesh_get_surface_by_id(1)->size; }, 6.0f},
      {"surface rate", surface + " RATE DEF", [] { return vmesh_get_surface_by_id(1)->rate; }, 2.0f},
      {"surface ctrl point size", std::string(kSquare) + "SURFACE 1 DEGREE 2 2 CURVE 1 2 3 4\nPOLYGON 1 1 XYZ 0.5 0.5 0 SIZE DEF",
       [] { return vmesh_get_surface_by_id(1)->ctrl_net[4]->size; }, 6.0f},
      {"surface ctrl point without a size", std::string(kSquare) + "SURFACE 1 DEGREE 2 2 CURVE 1 2 3 4\nPOLYGON 1 1 XYZ 0.5 0.5 0",
       [] { return vmesh_get_surface_by_id(1)->ctrl_net[4]->size; }, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.input, kOptions);
    ASSERT_EQ(r.number, -1) << r.text;
    EXPECT_FLOAT_EQ(c.value(), c.expected);
  }
}

TEST_F(VmeshInputTest, VertexFlagsAndCoincidingGroups) {
  const zk_test::Raised r = block(
      "VERTEX 1 XYZ 0 0 0 HIDDEN PROPERTY 4\n"
      "VERTEX 2 VIRTUAL XYZ 0 0 0 PROPERTY 4 HIDDEN OUTPUT YES\n"
      "VERTEX 3 XYZ 1 0 0 OUTPUT YES SLAVE FACTOR 2 NODEPROP 'corner'\n"
      "VERTEX 4 XYZ 2 0 0\nVERTEX 5 XYZ 2 0 0 COINCIDE VERTEX 3\nVERTEX 6 XYZ 2 0 0 COINCIDE VERTEX 4 5\n"
      "VERTEX 7 XYZ 1 0 0 COINCIDE VERTEX 3\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const vmesh_vertex_rec* v1 = vmesh_get_vertex_by_id(1);
  EXPECT_EQ(v1->hidden, 1);
  EXPECT_EQ(v1->property, 0);  // with warning 8104
  EXPECT_NE(shown().find("Keyword PROPERTY ignored for hidden vertex (1)"), std::string::npos) << shown();
  const vmesh_vertex_rec* v2 = vmesh_get_vertex_by_id(2);
  EXPECT_EQ(v2->is_virtual, 1);
  EXPECT_EQ(v2->hidden + v2->property + v2->output_nodes + v2->output_elems, 0);
  const vmesh_vertex_rec* v3 = vmesh_get_vertex_by_id(3);
  EXPECT_EQ(v3->output_nodes, 1);
  EXPECT_EQ(v3->slave, 1);
  EXPECT_FLOAT_EQ(v3->effective_size, 6.0f);  // the default size 3 times the factor
  EXPECT_STREQ(v3->node_property, "corner");
  // 6 joins 4 and the group of 5 and 3: it knows all three, and each of them knows 6.
  // 7, at the slave's place and its master, joins the group of 3, 5 and 6 but not 4.
  const int members[][2] = {{3, 3}, {4, 1}, {5, 3}, {6, 4}, {7, 3}};
  for (const auto& m : members)
    EXPECT_EQ(vmesh_count_list_items(vmesh_get_vertex_by_id(m[0])->coinciding), m[1]) << m[0];
}

// A vertex fixed to a physical vertex is the same node: it takes the property of the top
// physical vertex of its chain and may not give one of its own.
TEST_F(VmeshInputTest, FixedVertexTakesThePropertyOfItsPhysicalParent) {
  struct Case {
    const char* what;
    const char* input;  // defines vertex 9 last
    int message;        // -1: none
    int property;
  };
  const Case cases[] = {
      {"fixed to a vertex", "VERTEX 1 XYZ 0 0 0 PROPERTY 4\nVERTEX 9 FIXED VERTEX 1", -1, 4},
      {"through a chain", "VERTEX 1 XYZ 0 0 0 PROPERTY 4\nVERTEX 2 FIXED VERTEX 1\nVERTEX 9 FIXED VERTEX 2", -1, 4},
      {"hidden on a vertex", "VERTEX 1 XYZ 0 0 0 PROPERTY 4\nVERTEX 9 FIXED VERTEX 1 HIDDEN", -1, 4},
      {"on a virtual vertex", "VERTEX 1 VIRTUAL XYZ 0 0 0\nVERTEX 9 FIXED VERTEX 1 PROPERTY 5", -1, 5},
      {"virtual on a vertex", "VERTEX 1 XYZ 0 0 0 PROPERTY 4\nVERTEX 9 VIRTUAL FIXED VERTEX 1", -1, 0},
      {"a property of its own", "VERTEX 1 XYZ 0 0 0 PROPERTY 4\nVERTEX 9 FIXED VERTEX 1 PROPERTY 5", 3228, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.input);
    ASSERT_EQ(r.number, c.message) << r.text;
    if (c.message != -1) {
      EXPECT_NE(r.text.find("Keyword PROPERTY not expected for fixed vertex (9) with physical parent vertex (1)"),
                std::string::npos)
          << r.text;
      continue;
    }
    const vmesh_vertex_rec* v = vmesh_get_vertex_by_id(9);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->property, c.property);
  }
}

TEST_F(VmeshInputTest, CurveStatementsBuildTheirKnotsAndPolygons) {
  struct Case {
    const char* what;
    const char* curve;  // curve 5 between vertices 1 (0,0,0) and 2 (3,0,0), with its lines
    int degree, spans, ctrl_count;
    std::vector<double> knots;
    double t_start, t_end;
  };
  const Case cases[] = {
      {"linear by default", "CURVE 5 VERTEX 1 2", 1, 1, 2, {0, 0, 1, 1}, 0, 1},
      {"cubic, chord spread", "CURVE 5 VERTEX 1 2 DEGREE 3\nPOLYEND", 3, 1, 4, {0, 0, 0, 0, 1, 1, 1, 1}, 0, 1},
      {"order", "CURVE 5 ORDER 3 VERTEX 1 2\nPOLYEND", 2, 1, 3, {0, 0, 0, 1, 1, 1}, 0, 1},
      {"end multiplicities of zero",
       "CURVE 5 VERTEX 1 2 DEGREE 2 SPANS 2 MULTIPLICITY 0 1 0\nPOLYEND", 2, 2, 4, {0, 0, 0, 0.5, 1, 1, 1}, 0, 1},
      {"knots map onto the unit range", "CURVE 5 VERTEX 1 2 SPANS 2 KNOTS 2 4 6\nPOLYEND", 1, 2, 3,
       {0, 0, 0.5, 1, 1}, 2, 6},
      {"full knot vector", "CURVE 5 VERTEX 1 2 DEGREE 1 KNOTVECTOR 0 0 1 3 3\nPOLYEND", 1, 2, 3, {0, 0, 1.0 / 3, 1, 1}, 0, 3},
      {"reparameterized", "CURVE 5 VERTEX 1 2 REPARAM 0 2", 1, 1, 2, {0, 0, 1, 1}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(std::string("VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 3 0 0\n") + c.curve);
    ASSERT_EQ(r.number, -1) << r.text;
    const vmesh_curve_rec* k = vmesh_get_curve_by_id(5);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->degree, c.degree);
    EXPECT_EQ(k->spans, c.spans);
    EXPECT_EQ(k->ctrl_count, c.ctrl_count);
    const std::vector<double> U = knots(k);
    ASSERT_EQ(U.size(), c.knots.size());
    for (size_t i = 0; i < U.size(); ++i) EXPECT_NEAR(U[i], c.knots[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(k->t_start, c.t_start);
    EXPECT_DOUBLE_EQ(k->t_end, c.t_end);
    // The ends are the vertices' own points; POLYEND spreads the rest along the chord.
    EXPECT_EQ(k->polygon[0][0], vmesh_get_vertex_by_id(1)->ctrl_point);
    EXPECT_EQ(k->polygon[0][k->ctrl_count - 1], vmesh_get_vertex_by_id(2)->ctrl_point);
    for (int i = 0; i < k->ctrl_count; ++i) EXPECT_NEAR(k->polygon[0][i]->x, 3.0 * i / (k->ctrl_count - 1), 1e-12);
  }
}

TEST_F(VmeshInputTest, PolygonLinesGiveTheInnerPoints) {
  const zk_test::Raised r = block(
      "VERTEX 1 XYZ 0 0 0 SIZE 1\nVERTEX 2 XYZ 3 0 0 SIZE 1\n"
      "CURVE 5 VERTEX 1 2 DEGREE 3 SHIFT 0 0 10 NODEPROP 'edge a'\n"
      "POLYGON 1 XYZ 1 1 0 WEIGHT 2 SIZE 0.5 * 2\n"
      "POLYGON 2 POLY 3\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const vmesh_curve_rec* c = vmesh_get_curve_by_id(5);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(xyz(c->polygon[0][1]), (std::vector<double>{1, 1, 10}));  // the statement's shift added
  EXPECT_DOUBLE_EQ(c->polygon[0][1]->weight, 2.0);
  EXPECT_FLOAT_EQ(c->polygon[0][1]->size, 1.0f);
  EXPECT_EQ(xyz(c->polygon[0][2]), (std::vector<double>{3, 0, 0}));  // copies the second end
  EXPECT_STREQ(c->node_prop, "edge a");
  // The curve passes through its ends and is pulled towards the weighted point.
  double P[3];
  vmesh_get_curve_point(c, 0.5, P);
  EXPECT_GT(P[1], 0.0);
  EXPECT_NEAR(P[2], 10.0 * (0.375 * 2) / (0.125 + 0.375 * 2 + 0.375 + 0.125), 1e-12);
}

TEST_F(VmeshInputTest, FixedCurvesArePortionsOfTheirParents) {
  const zk_test::Raised r = block(
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nCURVE 1 VERTEX 1 2\n"
      "VERTEX 3 FIXED CURVE 1 T 0.75\nVERTEX 4 FIXED CURVE 1 T 0.25\nVERTEX 5 FIXED CURVE 1 T 0.5\n"
      "CURVE 2 VERTEX 3 4 FIXED CURVE 1 KEEP_PARAM\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const vmesh_curve_rec* c = vmesh_get_curve_by_id(2);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->parent_curve, nullptr);
  EXPECT_DOUBLE_EQ(c->parent_curve->t0, 0.25);
  EXPECT_DOUBLE_EQ(c->parent_curve->t1, 0.75);
  // Given from 0.75 down to 0.25: the ends are exchanged so that it runs with its parent.
  EXPECT_EQ(c->reversed, 1);
  EXPECT_EQ(c->vertex1->id, 4);
  double P[3];
  vmesh_get_curve_point(c, 0.0, P);
  EXPECT_NEAR(P[0], 1.0, 1e-12);
  vmesh_get_curve_point(c, 1.0, P);
  EXPECT_NEAR(P[0], 3.0, 1e-12);
  // The vertex already on the parent inside the portion is known to the new curve.
  EXPECT_NE(vmesh_find_item_list(c->fixed_vertices_up, vmesh_get_vertex_by_id(5)), nullptr);
  EXPECT_DOUBLE_EQ(c->t_start, 0.75);  // the parent's parameters in the statement's order
  EXPECT_DOUBLE_EQ(c->t_end, 0.25);
}

TEST_F(VmeshInputTest, CurveClausesSetTheirFields) {
  const zk_test::Raised r = block(
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 3 0 0\n"
      "CURVE 5 VERTEX 1 2 OUTPUT NODE YES COUNT 4 SIZE DEF FACTOR 2 SWAP YES ANGLE 120 SMEAR NO ANGLE 180 "
      "MIRROR 0 WEAK OCTREE NO TRANSITION 2 DEF NOSPLIT 3 DIR T 1 0 0 ELEMGROUP 7\n"
      "CURVE 6 VERTEX 2 1 VIRTUAL PROPERTY 5 HIDDEN OUTPUT YES DUPLICATE 5\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const vmesh_curve_rec* c = vmesh_get_curve_by_id(5);
  EXPECT_EQ(c->output_nodes, 1);
  EXPECT_EQ(c->output_elems, 0);
  EXPECT_EQ(c->count, 4);
  EXPECT_FLOAT_EQ(c->size, 6.0f);  // the default size 3 times the factor
  EXPECT_FLOAT_EQ(c->swap_cos, static_cast<float>(std::cos(120 * M_PI / 180 + M_PI)));
  EXPECT_FLOAT_EQ(c->smear_cos, 1.0f);
  EXPECT_EQ(c->mirror_weak, 1);
  EXPECT_EQ(c->mirror_octree_given, 1);
  EXPECT_FLOAT_EQ(c->transition_f2c, 2.0f);
  EXPECT_FLOAT_EQ(c->transition_c2f, 1.5f);
  EXPECT_FLOAT_EQ(c->nosplit, 1.0f);
  EXPECT_EQ(c->elem_group, 7);
  // A virtual curve drops the requests that only a meshed curve has.
  const vmesh_curve_rec* v = vmesh_get_curve_by_id(6);
  EXPECT_EQ(v->property, 0);
  EXPECT_EQ(v->hidden, 0);
  EXPECT_EQ(v->output_nodes, 0);
  EXPECT_EQ(v->duplicates, nullptr);
  // Swapping and smearing are asked for but not supported: one warning each after the block.
  EXPECT_NE(shown().find("Curve swapping not supported in this version"), std::string::npos) << shown();
  EXPECT_NE(shown().find("Curve smearing not supported in this version"), std::string::npos);
}

// A quadratic mesh cannot give node parameters, tangents or normals of a master or slave
// entity of any kind: each asked output bit is dropped with its warning.
TEST_F(VmeshInputTest, CoupledFacesDropTheNodeOutputOfQuadraticMeshes) {
  struct Case {
    const char* what;
    const char* input;  // after the square
  };
  const Case cases[] = {
      // Each slave or master has its counterpart on the same curves.
      {"slave surface", "SURFACE 1 CURVE 1 2 3 4 SLAVE\nSURFACE 2 CURVE 1 2 3 4"},
      {"master patch", "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 4 -3 -2 MASTER\nSURFACE 2 CURVE 1 2 3 4 SLAVE"},
      {"slave shell", "SURFACE 1 CURVE 1 2 3 4\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 4 -3 -2 SLAVE"},
  };
  // The options of a run hold while it runs: they are read at its end.
  int spec = -1;
  zk_test::VmeshRunEndProbe probe([&] { spec = vmesh_settings.o.output_spec; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spec = -1;
    block(std::string(kSquare) + c.input, "-k 2 -p 7");
    EXPECT_EQ(spec, 0);
    for (const char* text : {"Node parameters output not supported for quadratic meshes with master or slave curves",
                             "Node tangent output not supported for quadratic meshes with master or slave curves",
                             "Node normal output not supported for quadratic meshes with master or slave curves"})
      EXPECT_NE(shown().find(text), std::string::npos) << text << "\n" << shown();
  }
  // A linear mesh keeps them.
  spec = -1;
  block(std::string(kSquare) + "SURFACE 1 CURVE 1 2 3 4 SLAVE\nSURFACE 2 CURVE 1 2 3 4", "-k 1 -p 7");
  EXPECT_EQ(spec, 7);
}

TEST_F(VmeshInputTest, SurfaceStatementsBuildTheirNets) {
  struct Case {
    const char* what;
    const char* input;  // after the square
    int degree_u, degree_v, nu, nv;
    int reversed[4];
  };
  const Case cases[] = {
      {"bilinear", "SURFACE 1 CURVE 1 2 3 4", 1, 1, 2, 2, {0, 0, 0, 0}},
      {"curves against their sides", "CURVE 5 VERTEX 2 1\nCURVE 6 VERTEX 3 4\nSURFACE 1 CURVE 5 2 6 4", 1, 1, 2, 2,
       {1, 0, 1, 0}},
      {"raised degree with an interpolated interior", "SURFACE 1 DEGREE 2 2 CURVE 1 2 3 4\nPOLYEND", 2, 2, 3, 3,
       {0, 0, 0, 0}},
      {"spans and knots", "SURFACE 1 SPANS 2 1 CURVE 1 2 3 4", 1, 1, 3, 2, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(std::string(kSquare) + c.input);
    ASSERT_EQ(r.number, -1) << r.text;
    const vmesh_surface_rec* s = vmesh_get_surface_by_id(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->degree_u, c.degree_u);
    EXPECT_EQ(s->degree_v, c.degree_v);
    EXPECT_EQ(s->ctrl_count_u, c.nu);
    EXPECT_EQ(s->ctrl_count_v, c.nv);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->reversed[i], c.reversed[i]) << i;
    // Every net of the flat unit square maps (u, v) onto (x, y) = (u, v).
    for (double u : {0.0, 0.3, 1.0})
      for (double v : {0.0, 0.6, 1.0}) {
        double P[3];
        vmesh_get_surface_point(s, u, v, P);
        EXPECT_NEAR(P[0], u, 1e-12);
        EXPECT_NEAR(P[1], v, 1e-12);
      }
  }
}

TEST_F(VmeshInputTest, SurfaceNetLinesGiveTheInterior) {
  const zk_test::Raised r = block(std::string(kSquare) +
                                  "SURFACE 1 DEGREE 2 2 SHIFT 0 0 1 CURVE 1 2 3 4\n"
                                  "POLYGON 1 1 XYZ 0.5 0.5 1 WEIGHT 2 SIZE 2 * 3\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const vmesh_surface_rec* s = vmesh_get_surface_by_id(1);
  ASSERT_NE(s, nullptr);
  const vmesh_ctrl_point_rec* q = s->ctrl_net[1 * 3 + 1];
  EXPECT_EQ(xyz(q), (std::vector<double>{0.5, 0.5, 2}));
  EXPECT_DOUBLE_EQ(q->weight, 2.0);
  EXPECT_FLOAT_EQ(q->size, 6.0f);
  // The centre: the middle point's Bernstein factor is 1/4, the others' 3/4 together.
  double P[3];
  vmesh_get_surface_point(s, 0.5, 0.5, P);
  EXPECT_NEAR(P[2], 2.0 * (0.25 * 2) / (0.75 + 0.25 * 2), 1e-12);
}

TEST_F(VmeshInputTest, SyntaxErrorsGiveTheirNumberAndLine) {
  struct Case {
    const char* input;
    int message;
    int line;  // of the engine input; the block starts on line 2
  };
  const Case cases[] = {
      {"foo", 3033, 2},
      {"VERTEX", 3038, 2},
      {"VERTEX 0 XYZ 0 0 0", 3132, 2},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 1 XYZ 1 1 1", 3206, 3},
      {"VERTEX 1 XYZ 0 0", 3092, 2},
      {"VERTEX 1 XYZ 0 0 1.5x", 3036, 2},
      {"VERTEX 1 XYZ 0 0 0 PROPERTY 7.0", 3035, 2},
      {"VERTEX 1 XYZ 0 0 0 OUTPUT MAYBE", 3033, 2},
      {"VERTEX 1 XYZ 0 0 0 SIZE 1 SIZE 2", 3034, 2},
      {"VERTEX 1 FIXED", 3240, 2},
      {"VERTEX 1 FIXED SIZE 1", 3241, 2},
      {"VERTEX 1 T 0.5", 3237, 2},
      {"VERTEX 1 SIZE 1", 3336, 2},
      {"VERTEX 1 XYZ 0 0 0 COINCIDE VERTEX SIZE 1", 3059, 2},
      {"VERTEX 1 XYZ 0 0 0 SLAVE MASTER", 3244, 2},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 1 VERTEX 1 2\nVERTEX 3 FIXED CURVE 1 T 1", 3148, 5},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 1 VERTEX 1 2\nVERTEX 3 XYZ 0.5 1 0 FIXED CURVE 1", 3338, 5},
      {"CURVE 3", 3257, 2},
      {"CURVE 3 VERTEX 1 2", 3218, 2},
      {"CURVE 3 ORDER 17", 3151, 2},
      {"CURVE 3 DEGREE 16", 4069, 2},
      {"CURVE 3 ORDER 2 DEGREE 1", 4110, 2},
      {"CURVE 3 KNOTS 0 1 SPANS 1", 4113, 2},
      {"CURVE 3 FIXED SIZE 1 CURVE 5", 3253, 2},
      // A clause after FIXED or COINCIDE runs before the context is judged.
      {"CURVE 3 FIXED SIZE -1", 3141, 2},
      {"CURVE 3 COINCIDE SIZE", 3103, 2},
      {"VERTEX 6 FIXED SIZE 1", 3241, 2},
      {"VERTEX 6 FIXED SIZE", 3103, 2},
      {"VERTEX 6 COINCIDE WEIGHT -1", 3139, 2},
      {"SURFACE 1 FIXED SIZE -1", 3141, 2},
      {"CURVE 3 SIZE *", 3036, 2},
      {"CURVE 3 SIZE 2 *3", 3033, 2},
      {"CURVE 3 POLYSIZE * 2", 3156, 2},
      {"CURVE 3 POLYSIZE 1 * 16 2", 3157, 2},
      {"CURVE 3 WEAK", 3894, 2},
      {"CURVE 3 X", 0, 2},  // "Keyword X not expected (keyword DIR missing)"
      {"CURVE 3 ITER -1", 0, 2},
      {"CURVE 3 FIT MAYBE", 3033, 2},
      {"SURFACE 1 LIMIT -1", 0, 2},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 3 VERTEX 1 2 DEGREE 1 KNOTVECTOR 0 1", 4096, 4},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 3 VERTEX 1 1 DEGREE 2\nPOLYGON 1 XYZ 5 5 5", 3475, 4},
      // The completion names the statement's line, the polygon lines their own.
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 3 VERTEX 1 2 DEGREE 2 \\\n KEEP_PARAM", 4158, 4},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 3 VERTEX 1 2 DEGREE 3\nPOLYGON 1 WEIGHT 2", 3358, 5},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 3 VERTEX 1 2 DEGREE 3\nPOLYGON 1 POLY 2", 3356, 5},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 3 VERTEX 1 2 DEGREE 3\nPOLYGON 1 XYZ 0 0 0 POLY 0", 4109, 5},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 3 VERTEX 1 2 DEGREE 3 SPANS 2\nPOLYGON 1 XYZ 0 0 0 WEIGHT -1",
       4066, 5},
      {"VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 3 VERTEX 1 2 DEGREE 2\nVERTEX 4 XYZ 0 0 0", 4117, 5},
      {"SURFACE 0", 3134, 2},
      {"SURFACE 1 WEAK", 3895, 2},
      {"SURFACE 1 FIXED", 3277, 2},
      {"SURFACE 1 FIXED SIZE 1", 3274, 2},
      {"SURFACE 1 SURFACE 4", 3268, 2},
      {"SURFACE 1 ORDER 1 2", 3152, 2},
      {"SURFACE 1 DEGREE 16 1", 4070, 2},
      {"SURFACE 1 KNOTS_U 0 1", 4124, 2},
      {"SURFACE 1 SPANS 2 1 KNOTS_U 0 1", 4073, 2},
      {"SURFACE 1 KNOTVECTOR_U CURVE 1 2 3 4", 4156, 2},
      {"SURFACE 1 ATTRACT 10.5", 3155, 2},
      {"SURFACE 1 SIZE -1", 3141, 2},
      {"SURFACE 1 SIZE VIRTUAL", 3033, 2},
      {"SURFACE 1 POLYSIZE * 3", 3156, 2},
      {"SURFACE 1 VIRTUAL", 3280, 2},
      {"SURFACE 1 CURVE 1 1 1 1", 3219, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    io.err.str("");
    io.msg.str("");
    const zk_test::Raised r = block(c.input);
    EXPECT_EQ(r.number, c.message == 0 ? 302 : c.message) << r.text;
    EXPECT_NE(shown().find("line: " + std::to_string(c.line) + ","), std::string::npos) << shown();
    EXPECT_NE(shown().find("Program terminated"), std::string::npos);
    EXPECT_EQ(vmesh_get_curve_by_id(3), nullptr);  // nothing of a failed statement stays
  }
  // Unnumbered texts end the run as input errors with the text shown.
  EXPECT_EQ(block("CURVE 3 X").number, 302);
  EXPECT_NE(shown().find("Keyword X not expected (keyword DIR missing)"), std::string::npos) << shown();
  EXPECT_EQ(block("CURVE 3 SHIFT 1 2").number, 302);
  EXPECT_NE(shown().find("Shift z missing"), std::string::npos) << shown();
}

TEST_F(VmeshInputTest, SurfaceTopologyErrors) {
  struct Case {
    const char* input;  // after the square
    int message;
  };
  const Case cases[] = {
      {"SURFACE 1 CURVE 1 2 3 3", 3379},
      {"SURFACE 1 CURVE 1 3 2 4", 3380},
      {"SURFACE 1 CURVE 1 2 3 4 CURVE 1 2 3 4", 4169},
      {"SURFACE 1 LCS 1 1 CURVE 1 2 3 4", 3575},
      {"SURFACE 1 KNOTVECTOR_U 0 1 2 CURVE 1 2 3 4", 4097},
      {"SURFACE 1 CURVE 1 2 3 4\nSURFACE 1 CURVE 1 2 3 4", 3208},
      {"SURFACE 1 DEGREE 2 2 CURVE 1 2 3 4\nPOLYGON 0 1", 3360},
      {"SURFACE 1 DEGREE 2 2 CURVE 1 2 3 4\nPOLYGON 1 1", 3366},
      {"SURFACE 1 DEGREE 2 2 CURVE 1 2 3 4\nPOLYGON 1 1 XYZ 0 0 0 XYZ 1 1 1", 3034},
      {"SURFACE 1 DEGREE 3 2 CURVE 1 2 3 4\nPOLYGON 2 1 POLY 1 1", 3364},
      {"SURFACE 1 DEGREE 2 2 CURVE 1 2 3 4", 4135},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(block(std::string(kSquare) + c.input).number, c.message);
  }
}

// The v direction's knot-vector faults are reported with their own texts.
TEST_F(VmeshInputTest, KnotVectorFaultsInVNameTheirDirection) {
  const zk_test::Raised r = block(std::string(kSquare) + "SURFACE 1 KNOTVECTOR_V 0 1 2 CURVE 1 2 3 4");
  EXPECT_EQ(r.number, 4098);
  EXPECT_NE(r.text.find("Size of knot vector v of surface 1 of degree "), std::string::npos) << r.text;
  EXPECT_NE(shown().find("Size of knot vector v of surface 1"), std::string::npos) << shown();
}

// The messages of a POLYGON line name the control point of the line (here 2 of curve 3).
TEST_F(VmeshInputTest, PolygonLineMessagesNameTheirCtrlPoint) {
  const std::string curve = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 3 VERTEX 1 2 DEGREE 3 SIZE 0\n";
  struct Case {
    const char* line;
    int message;
    const char* text;
  };
  const Case cases[] = {
      {"POLYGON 2 XYZ 1 1 0 SIZE CUR", 3359,
       "Zero default curve mesh size specification cannot be used by ctrl point (2)"},
      {"POLYGON 2 WEIGHT 2", 3358, "Position of ctrl point 2 not specified"},
      {"POLYGON 2 POLY 1", 3356, "Ctrl point 1 does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const zk_test::Raised r = block(curve + c.line);
    EXPECT_EQ(r.number, c.message);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

// A word or a quoted string longer than the input buffer is an input error, not an overrun.
TEST_F(VmeshInputTest, OverlongWordsAreInputErrors) {
  const std::string word(20000, 'A');
  for (const std::string& input :
       {word, "VERTEX 1 XYZ 0 0 0 NODEPROP '" + word + "'", "VERTEX 1 XYZ 0 0 0 NODEPROP 'a " + std::string(6000, 'b') + " " + std::string(6000, 'c') + "'"}) {
    const zk_test::Raised r = block(input);
    EXPECT_EQ(r.number, 302) << r.text.substr(0, 200);
    EXPECT_STREQ(zelto_error_type_name(vmesh_run.saved_error_type), "input error");
    EXPECT_NE(shown().find("too long for the input buffer"), std::string::npos);
    EXPECT_EQ(vmesh_get_vertex_by_id(1), nullptr);
  }
  // A quoted string of several words up to the bound is read whole.
  const std::string fits(5000, 'b');
  ASSERT_EQ(block("VERTEX 1 XYZ 0 0 0 NODEPROP '" + fits + " " + fits + "'").number, -1);
  ASSERT_NE(vmesh_get_vertex_by_id(1), nullptr);
}

TEST_F(VmeshInputTest, WordsOfAStatementFollowTheTokenRules) {
  struct Case {
    const char* what;
    const char* input;  // the whole engine input
    int message;        // -1: none
  };
  const Case cases[] = {
      {"continuation at the end of the input", "VMESH_GENERATE \"\"\nVERTEX 1 XYZ 0 0 0 \\", 3012},
      {"a comment word ends the statement", "VMESH_GENERATE \"\"\nVERTEX 1 XYZ 0 0 0 #c SIZE 2\nvmesh_end\n", 3033},
      {"a string not closed on its line", "VMESH_GENERATE \"\"\nVERTEX 1 XYZ 0 0 0 NODEPROP 'a b\nvmesh_end\n", 3037},
      {"a statement of one word", "VMESH_GENERATE \"\"\nVIEW_MODEL\nVERTEX 1 XYZ 0 0 0\nvmesh_end\n", -1},
      {"an ignored stretch", "VMESH_GENERATE \"\"\nIGNORE\nfoo vmesh_end\nERONGI\nVERTEX 1 XYZ 0 0 0\nvmesh_end\n", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_model();
    model->set_dimension(3);
    vmesh_free_model();
    const zk_test::Raised r = vmesh_raised([&] {
      io.set(c.input);
      model->process_zelto_format();
    });
    EXPECT_EQ(r.number, c.message) << r.text;
  }
  EXPECT_NE(vmesh_get_vertex_by_id(1), nullptr);
  EXPECT_NE(shown().find("SIZE"), std::string::npos);
  // A quoted string over two words of its line.
  ASSERT_EQ(block("VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 1 VERTEX 1 2 ELEMPROP 'a b'").number, -1);
  EXPECT_STREQ(vmesh_get_curve_by_id(1)->elem_prop, "a b");
}

// An input without a name (a desktop text never saved) gives the mesher no block: it
// reads none of the words after the command, so its model stays empty.
TEST_F(VmeshInputTest, AnInputWithoutANameGivesNoBlock) {
  for (const char* name : {"job.inp", ""}) {
    SCOPED_TRACE(name);
    fresh_model();
    model->set_dimension(3);
    vmesh_free_model();
    zk_test::vmesh_catch_all_group([&](const std::string& text) { run(text); });
    io.err.str("");
    io.msg.str("");
    bool had_vertex = false;
    zk_test::VmeshRunEndProbe probe([&] { had_vertex = vmesh_get_vertex_by_id(1) != nullptr; });
    const zk_test::Raised r = vmesh_raised([&] {
      io.set("VMESH_GENERATE \"\"\nVERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 1 VERTEX 1 2\nvmesh_end\n");
      io.stream->set_stream_name(name);
      model->process_zelto_format();
    });
    const bool named = name[0] != '\0';
    EXPECT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(had_vertex, named);
    EXPECT_EQ(shown().find("There is no entity in the model") != std::string::npos, !named) << shown();
  }
}

TEST_F(VmeshInputTest, RemoveAndOutputStatements) {
  const std::string model = std::string(kSquare) + "VERTEX 7 XYZ 5 5 5\n";
  struct Case {
    const char* statement;
    int message;                    // -1: none
    std::vector<int> vertices_left, curves_left;
  };
  const Case cases[] = {
      {"REMOVE VERTEX 7 99", -1, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"REMOVE VERTEX 1", -1, {2, 3, 4, 7}, {3, 4}},  // the curves on vertex 1 go with it
      {"REMOVE VERTEX 7 CURVE 3", -1, {1, 2, 3, 4}, {1, 2, 4}},
      {"REMOVE ALL and what follows", -1, {}, {}},
      {"REMOVE VERTEX", 3038, {}, {}},
      {"REMOVE VERTEX 7 0", 3038, {}, {}},
      {"REMOVE CURVE", 3039, {}, {}},
      {"REMOVE", 3159, {}, {}},
      {"REMOVE YES", 3033, {}, {}},
      {"OUTPUT", 3108, {}, {}},
      {"OUTPUT MAYBE", 3033, {}, {}},
      {"OUTPUT NO", 3161, {}, {}},
      {"OUTPUT YES ALL", 3033, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const zk_test::Raised r = block(model + c.statement);
    ASSERT_EQ(r.number, c.message) << r.text;
    if (c.message != -1) continue;
    std::vector<int> vertices, curves;
    for (int id = 1; id <= 7; ++id) {
      if (vmesh_get_vertex_by_id(id) != nullptr) vertices.push_back(id);
      if (vmesh_get_curve_by_id(id) != nullptr) curves.push_back(id);
    }
    EXPECT_EQ(vertices, c.vertices_left);
    EXPECT_EQ(curves, c.curves_left);
  }
  EXPECT_NE(shown().find("Removing curve 3"), std::string::npos) << shown();
  ASSERT_EQ(block(model + "OUTPUT YES CURVE 3 VERTEX 7\nOUTPUT NO CURVE 4").number, -1);
  EXPECT_EQ(vmesh_get_curve_by_id(3)->output_nodes + vmesh_get_curve_by_id(3)->output_elems, 2);
  EXPECT_EQ(vmesh_get_vertex_by_id(7)->output_nodes, 1);
  EXPECT_EQ(vmesh_get_curve_by_id(4)->output_nodes + vmesh_get_curve_by_id(4)->output_elems, 0);
}

TEST_F(VmeshInputTest, AttractionSetsOfASurface) {
  const zk_test::Raised r =
      block(std::string(kSquare) + "SURFACE 1 CURVE 1 2 3 4 ATTRACT 0.5 CURVE 1 ATTRACT 1 VERTEX 2 ATTRACT 2 ALL");
  ASSERT_EQ(r.number, -1) << r.text;
  const vmesh_surface_rec* s = vmesh_get_surface_by_id(1);
  // After the block ALL became a set of the four corners and one of the four sides, first.
  struct Set {
    float factor;
    int kind, count;
  };
  const Set expected[] = {{3.0f, 0, 4}, {3.0f, 1, 4}, {1.5f, 1, 1}, {2.0f, 0, 1}};
  vmesh_list_rec* n = s->attraction_list;
  for (const Set& e : expected) {
    ASSERT_NE(n, nullptr);
    const auto* a = static_cast<const vmesh_attraction_rec*>(n->item);
    EXPECT_FLOAT_EQ(a->factor, e.factor);
    EXPECT_EQ(a->kind, e.kind);
    EXPECT_EQ(vmesh_count_list_items(a->list), e.count);
    n = n->next;
  }
  EXPECT_EQ(n, nullptr);
  EXPECT_FLOAT_EQ(s->attraction, 0.0f);
  for (int id = 1; id <= 4; ++id) EXPECT_GT(vmesh_get_vertex_by_id(id)->id, 0);  // marks undone
}

// The kind lists hold the input order after every build, also when a run continues it.
// A RETURN statement ends the block as its end does, but for the mesh: the model it keeps
// has its global attraction built and its lists in input order.
TEST_F(VmeshInputTest, ReturnEndsTheBlockLikeItsEnd) {
  for (const char* end : {"", "\nRETURN"}) {
    SCOPED_TRACE(end);
    const zk_test::Raised r = block(std::string(kSquare) + "SURFACE 1 CURVE 1 2 3 4 ATTRACT 2 ALL" + end);
    ASSERT_EQ(r.number, -1) << r.text;
    const vmesh_surface_rec* s = vmesh_get_surface_by_id(1);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->attraction, 0.0f);
    ASSERT_NE(s->attraction_list, nullptr);
    const auto* vertices = static_cast<const vmesh_attraction_rec*>(s->attraction_list->item);
    EXPECT_EQ(vertices->kind, 0);
    EXPECT_EQ(vmesh_count_list_items(vertices->list), 4);
    EXPECT_EQ(vmesh_count_list_items(s->attraction_list), 2);
    const auto* first = static_cast<const vmesh_vertex_rec*>(vmesh_model.registry.lists[VMESH_REG_VERTEX]->item);
    EXPECT_EQ(first->id, 1);
  }
}

TEST_F(VmeshInputTest, KindListsKeepTheInputOrderAcrossRuns) {
  fresh_model();
  model->set_dimension(3);
  vmesh_free_model();
  const zk_test::Raised r = vmesh_raised([&] {
    io.set("VMESH_GENERATE \"\"\nVERTEX 3 XYZ 0 0 0\nVERTEX 1 XYZ 1 0 0\nvmesh_end\n"
           "VMESH_GENERATE \"\"\nVERTEX 2 XYZ 2 0 0\nvmesh_end\n");
    model->process_zelto_format();
  });
  ASSERT_EQ(r.number, -1) << r.text;
  std::vector<int> order;
  for (vmesh_vertex_rec* v : vmesh_list_vertices()) order.push_back(v->id);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

TEST_F(VmeshInputTest, CurvesFixedToSurfacesFollowAParameterLine) {
  const std::string square = std::string(kSquare) + "SURFACE 1 CURVE 1 2 3 4\n";
  ASSERT_EQ(block(square + "VERTEX 5 FIXED SURFACE 1 UV 0.5 0.9\nVERTEX 6 FIXED SURFACE 1 UV 0.5 0.2\n"
                           "CURVE 9 VERTEX 5 6 FIXED SURFACE 1")
                .number,
            -1);
  const vmesh_curve_rec* c = vmesh_get_curve_by_id(9);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->parent_surface, nullptr);
  EXPECT_DOUBLE_EQ(c->parent_surface->uA, 0.5);
  EXPECT_DOUBLE_EQ(c->parent_surface->vA, 0.2);
  EXPECT_DOUBLE_EQ(c->parent_surface->vB, 0.9);
  EXPECT_EQ(c->reversed, 1);  // given from v = 0.9 down to 0.2
  EXPECT_EQ(c->degree, 1);
  double P[3];
  vmesh_get_curve_point(c, 0.0, P);
  EXPECT_NEAR(P[0], 0.5, 1e-12);
  EXPECT_NEAR(P[1], 0.2, 1e-12);
  vmesh_get_curve_point(c, 1.0, P);
  EXPECT_NEAR(P[1], 0.9, 1e-12);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_surface_by_id(1)->fixed_curves, c), nullptr);
  EXPECT_EQ(c->size_driven, 1);  // a physical curve inside a physical face bounds it
  // A virtual curve on the face bounds nothing.
  ASSERT_EQ(block(square + "VERTEX 5 VIRTUAL FIXED SURFACE 1 UV 0.5 0.9\nVERTEX 6 VIRTUAL FIXED SURFACE 1 UV 0.5 0.2\n"
                           "CURVE 9 VIRTUAL VERTEX 5 6 FIXED SURFACE 1")
                .number,
            -1);
  EXPECT_EQ(vmesh_get_curve_by_id(9)->size_driven, 0);
  struct Case {
    const char* ends;
    int message;
  };
  const Case cases[] = {
      {"VERTEX 5 FIXED SURFACE 1 UV 0.3 0.2\nVERTEX 6 FIXED SURFACE 1 UV 0.31 0.9", 3525},
      {"VERTEX 5 FIXED SURFACE 1 UV 0.3 0.2\nVERTEX 6 FIXED SURFACE 1 UV 0.3004 0.9", 3525},
      {"VERTEX 5 FIXED SURFACE 1 UV 0.3 0.2\nVERTEX 6 XYZ 0.3 0.9 0", 3521},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ends);
    EXPECT_EQ(block(square + k.ends + "\nCURVE 9 VERTEX 5 6 FIXED SURFACE 1").number, k.message);
  }
}

TEST_F(VmeshInputTest, CurvesFixedToASurfaceMissTheirVerticesAndCurves) {
  const std::string square = std::string(kSquare) + "SURFACE 1 CURVE 1 2 3 4\n";
  const std::string ends = "VERTEX 5 FIXED SURFACE 1 UV 0.5 0.2\nVERTEX 6 FIXED SURFACE 1 UV 0.5 0.9\n";
  struct Case {
    std::string input;  // after the square
    int message;        // -1 none
    const char* text;
  };
  const Case cases[] = {
      {ends + "VERTEX 7 FIXED SURFACE 1 UV 0.5 0.5\nCURVE 9 VERTEX 5 6 FIXED SURFACE 1", 3522,
       "Vertex 7 intersects curve 9 on surface 1"},
      {ends + "CURVE 9 VERTEX 5 6 FIXED SURFACE 1\nVERTEX 7 FIXED SURFACE 1 UV 0.5 0.5", 3522,
       "Vertex 7 intersects curve 9 on surface 1"},
      {ends + "CURVE 9 VERTEX 5 6 FIXED SURFACE 1\nVERTEX 7 FIXED SURFACE 1 UV 0.3 0.5\n"
              "VERTEX 8 FIXED SURFACE 1 UV 0.8 0.5\nCURVE 10 VERTEX 7 8 FIXED SURFACE 1",
       3523, "Curve 9 intersects curve 10 on surface 1"},
      {ends + "CURVE 9 VERTEX 5 6 FIXED SURFACE 1\nVERTEX 7 FIXED SURFACE 1 UV 0.6 0.5\n"
              "VERTEX 8 FIXED SURFACE 1 UV 0.8 0.5\nCURVE 10 VERTEX 7 8 FIXED SURFACE 1",
       -1, ""},
      {ends + "VERTEX 7 FIXED SURFACE 1 UV 0.5 0.5\nCURVE 9 VIRTUAL VERTEX 5 6 FIXED SURFACE 1", -1, ""},
      {ends + "VERTEX 7 VIRTUAL FIXED SURFACE 1 UV 0.5 0.5\nCURVE 9 VERTEX 5 6 FIXED SURFACE 1", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const zk_test::Raised r = block(square + c.input);
    EXPECT_EQ(r.number, c.message) << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
  // On a hole surface the curve may pass through its vertices.
  EXPECT_EQ(block(std::string(kSquare) + "SURFACE 1 CURVE 1 2 3 4 HOLE\n" + ends +
                  "VERTEX 7 FIXED SURFACE 1 UV 0.5 0.5\nCURVE 9 VERTEX 5 6 FIXED SURFACE 1")
                .number,
            -1);
}

// The unit square surface 1 and, fixed to it, the square 5-8 over (0.25, 0.75)^2 bounded by
// curves 5-8 along its parameter lines.
const std::string kInner =
    "VERTEX 5 FIXED SURFACE 1 UV 0.25 0.25\nVERTEX 6 FIXED SURFACE 1 UV 0.75 0.25\n"
    "VERTEX 7 FIXED SURFACE 1 UV 0.75 0.75\nVERTEX 8 FIXED SURFACE 1 UV 0.25 0.75\n"
    "CURVE 5 VERTEX 5 6 FIXED SURFACE 1\nCURVE 6 VERTEX 5 8 FIXED SURFACE 1\n"
    "CURVE 7 VERTEX 8 7 FIXED SURFACE 1\nCURVE 8 VERTEX 6 7 FIXED SURFACE 1\n";

TEST_F(VmeshInputTest, FixedSurfacesAreCutFromTheirParent) {
  const std::string square = std::string(kSquare) + "SURFACE 1 CURVE 1 2 3 4\n";
  ASSERT_EQ(block(square + "VERTEX 9 FIXED SURFACE 1 UV 0.5 0.5\nVERTEX 11 FIXED SURFACE 1 UV 0.4 0.6\n"
                           "VERTEX 12 FIXED SURFACE 1 UV 0.6 0.6\nCURVE 9 VERTEX 11 12 FIXED SURFACE 1\n" +
                  kInner + "SURFACE 2 FIXED SURFACE 1 CURVE 5 6 7 8 SIZE SUR\nVERTEX 10 FIXED SURFACE 1 UV 0.5 0.375")
                .number,
            -1)
      << shown();
  vmesh_surface_rec* parent = vmesh_get_surface_by_id(1);
  vmesh_surface_rec* s = vmesh_get_surface_by_id(2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->fixed, 1);
  ASSERT_NE(s->parent, nullptr);
  EXPECT_EQ(s->parent->surface, parent);
  EXPECT_DOUBLE_EQ(s->parent->u_min, 0.25);
  EXPECT_DOUBLE_EQ(s->parent->v_min, 0.25);
  EXPECT_DOUBLE_EQ(s->parent->u_max, 0.75);
  EXPECT_DOUBLE_EQ(s->parent->v_max, 0.75);
  EXPECT_NE(vmesh_find_item_list(parent->fixed_surfaces, s), nullptr);
  EXPECT_EQ(s->sampling_u, parent->sampling_u);
  // The cut runs over the box: its middle is the parent's point (0.5, 0.5).
  double P[3];
  vmesh_get_surface_point(s, 0.5, 0.5, P);
  EXPECT_NEAR(P[0], 0.5, 1e-12);
  EXPECT_NEAR(P[1], 0.5, 1e-12);
  vmesh_get_surface_point(s, 1.0, 0.0, P);
  EXPECT_NEAR(P[0], 0.75, 1e-12);
  EXPECT_NEAR(P[1], 0.25, 1e-12);
  // What was fixed to the parent inside the box, and what is fixed there later, moves on.
  const vmesh_vertex_rec* v9 = vmesh_get_vertex_by_id(9);
  EXPECT_EQ(v9->surface, s);
  EXPECT_DOUBLE_EQ(v9->params[0], 0.5);
  EXPECT_DOUBLE_EQ(v9->params[1], 0.5);
  EXPECT_NE(vmesh_find_item_list(s->fixed_vertices, v9), nullptr);
  EXPECT_EQ(vmesh_find_item_list(parent->fixed_vertices, v9), nullptr);
  const vmesh_vertex_rec* v10 = vmesh_get_vertex_by_id(10);
  EXPECT_EQ(v10->surface, s);
  EXPECT_DOUBLE_EQ(v10->params[1], 0.25);
  const vmesh_curve_rec* c9 = vmesh_get_curve_by_id(9);
  EXPECT_EQ(c9->parent_surface->surface, s);
  EXPECT_DOUBLE_EQ(c9->parent_surface->uA, 0.3);
  EXPECT_DOUBLE_EQ(c9->parent_surface->vA, 0.7);
  EXPECT_NE(shown().find("Vertex 9 relocalized to surface 2 (u = 0.5, v = 0.5)"), std::string::npos) << shown();
  EXPECT_NE(shown().find("Vertex 10 relocalized to surface 2 (u = 0.5, v = 0.25)"), std::string::npos);
  EXPECT_NE(shown().find("Curve 9 relocalized to surface 2"), std::string::npos);
  // A surface on the parent's own curves is a copy of it.
  ASSERT_EQ(block(square + "SURFACE 3 FIXED SURFACE 1 CURVE 1 2 3 4").number, -1) << shown();
  s = vmesh_get_surface_by_id(3);
  EXPECT_EQ(s->fixed, 0);
  EXPECT_EQ(s->parent, nullptr);
  EXPECT_EQ(s->spans_u, vmesh_get_surface_by_id(1)->spans_u);
  EXPECT_EQ(s->ctrl_count_u, vmesh_get_surface_by_id(1)->ctrl_count_u);
  vmesh_get_surface_point(s, 0.5, 0.5, P);
  EXPECT_NEAR(P[0], 0.5, 1e-12);
  EXPECT_NE(shown().find("Fixed surface 3 handled as copy of parent surface 1"), std::string::npos) << shown();
}

TEST_F(VmeshInputTest, FixedSurfaceErrors) {
  const std::string model = std::string(kSquare) + "SURFACE 1 CURVE 1 2 3 4\n" + kInner +
                            "VERTEX 20 XYZ 0 0 1\nVERTEX 21 XYZ 1 0 1\nVERTEX 22 XYZ 1 1 1\nVERTEX 23 XYZ 0 1 1\n"
                            "CURVE 20 VERTEX 20 21\nCURVE 21 VERTEX 20 23\nCURVE 22 VERTEX 23 22\n"
                            "CURVE 23 VERTEX 21 22\n";
  struct Case {
    const char* statement;
    int message;
  };
  const Case cases[] = {
      {"SURFACE 2 FIXED SURFACE 1 CURVE 20 21 22 23", 4179},
      {"SURFACE 2 VIRTUAL FIXED SURFACE 1 CURVE 20 21 22 23", 3518},
      {"SURFACE 2 FIXED SURFACE 1 CURVE 5 6 7 8 POLYSIZE 0.5", 4142},
      {"SURFACE 2 FIXED SURFACE 1 CURVE 5 6 7 8 SPANS 2 2", 4121},
      {"SURFACE 2 FIXED", 3277},
      {"SURFACE 2 FIXED SURFACE 9 CURVE 5 6 7 8", 3220},
      {"SURFACE 2 FIXED SURFACE 1 CURVE 5 6 7 8", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(block(model + c.statement).number, c.message) << shown();
  }
}

}  // namespace
