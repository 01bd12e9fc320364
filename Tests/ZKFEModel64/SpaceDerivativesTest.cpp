// The space-derivative template: lifecycle and archive, the scratch set-up, exact
// Jacobians of simple elements, derivatives in space for every exported instance on an
// affinely mapped element, singular Jacobians, and per-thread evaluation.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "InterpolationTestSupport.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKArchiveBytes.h"
#include "ZKRaised.h"
#include "ZKSpaceInterpolation/ZKSpaceDerivatives.h"

namespace {

using zk_interp_test::Points;
using zk_test::raised_by;
using namespace zk_interp_test::nodes;

// The arguments run kind, rule, space dimension, node count. The rule number is independent of the
// kind: SD<5, 9, 3, 10> pairs interpolation 5 with integration 9.
template <unsigned K, int M, int D, int N>
using SD = ZKSpaceDerivatives<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, D, N>;

// An element type's preparation: orders from the mask, the rule's preset, the mask, the
// scratch set-up. Newton-Cotes lines need two points at least.
template <class T>
void prepare(T& sd, ZKObjectHeap& heap, unsigned mask) {
  int32_t orders[3] = {0, 0, 0};
  sd.preset_finite_element(mask, orders);
  if (T::integration_type == 5 && orders[0] < 2) orders[0] = 2;
  int counts[3] = {orders[0], orders[1], orders[2]};
  sd.preset_ZKSpaceIntegration(counts);
  sd.preset_ZKSpaceInterpolation(mask);
  // Comes last because the scratch objects are sized from the point counts and the mask set above.
  // Mask 0xff on a plane element gives dh/dx 8 rows.
  sd.set_ZKSpaceDerivatives(heap);
}

// Positions in the heap count from 1. The cast is unchecked, so T must be the type stored there:
// RMO for the matrices, RCVO for the weights. The result refers into the heap, and writing through
// it changes what later evaluations read.
template <class T>
T& scratch(ZKObjectHeap& heap, int index) {
  return *static_cast<T*>(static_cast<ZKObject*>(heap.GetAtF(index)));
}

// Evaluates h and then dh/dr at point ip, counted from 1. calculate_deriv_h takes no point, so it
// relies on the calculate_h call just before it. Run this before calculate_space_derivatives,
// which builds dh/dx from the dh/dr left in the heap.
template <class T>
void at_point(T& sd, ZKObjectHeap& heap, int ip) {
  RMO& rcoord = scratch<RMO>(heap, sd.rcoord_index);
  sd.calculate_h(heap, rcoord, ip);
  sd.calculate_deriv_h(heap);
}

// Turns a list of nodes into the matrix the evaluation expects: one row per coordinate, one column
// per node. {{0, 0}, {4, 3}} gives x(1, 2) = 4 and x(2, 2) = 3. The list must not be empty, and no
// node may have more coordinates than the first, which sets the row count.
RM coords(const Points& p) {
  RM x(static_cast<int>(p[0].size()), static_cast<int>(p.size()));
  for (size_t k = 0; k < p.size(); ++k)
    for (size_t i = 0; i < p[k].size(); ++i) x(static_cast<int>(i) + 1, static_cast<int>(k) + 1) = p[k][i];
  return x;
}

// ---- lifecycle and archive ----

TEST(SpaceDerivativesLifecycle, DefaultObjectArchivesItsFiveValues) {
  SD<3, 3, 2, 4> sd;
  EXPECT_EQ(sd.jacobian_matrix_index, -1);
  EXPECT_EQ(sd.inverse_jacobian_matrix_index, -1);
  EXPECT_EQ(sd.dh_dx_index, -1);
  EXPECT_EQ(sd.det_jacobian, 0.0);
  EXPECT_EQ(sd.jacobian_calculated, 0);
  const zk_test::Bytes whole = zk_test::store_bytes([&](CArchive& ar) { sd.Serialize(ar); });
  const zk_test::Bytes parts = zk_test::store_bytes([&](CArchive& ar) {
    sd.ZKSpaceInterpolation<3>::Serialize(ar);
    sd.ZKSpaceIntegration<3>::Serialize(ar);
  });
  // The eight zero bytes are the determinant 0.0, followed by jacobian_calculated and the three
  // positions, where -1 is stored as 0xffffffff: 8 + 4 + 3 * 4 = 24 bytes after the two base
  // parts.
  const zk_test::Bytes own =
      zk_test::cat({zk_test::u64(0), zk_test::u32(0), zk_test::u32(0xffffffffu), zk_test::u32(0xffffffffu),
                    zk_test::u32(0xffffffffu)});
  ASSERT_EQ(whole.size(), parts.size() + 24);
  EXPECT_EQ(zk_test::Bytes(whole.begin(), whole.begin() + parts.size()), parts);
  EXPECT_EQ(zk_test::Bytes(whole.begin() + parts.size(), whole.end()), own);
  SD<3, 3, 2, 4> loaded;
  // A value other than the default, so that reading 0.0 back shows the load really overwrote it.
  loaded.det_jacobian = 5.0;
  zk_test::load_bytes(whole, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.det_jacobian, 0.0);
  EXPECT_EQ(loaded.dh_dx_index, -1);
}

TEST(SpaceDerivativesLifecycle, ThroughTheIntegrationBaseTheWholeObjectActs) {
  auto* sd = new SD<4, 4, 3, 8>;
  sd->det_jacobian = 0.125;
  sd->jacobian_calculated = 1;
  ZKSpaceIntegration<4>* base = sd;
  // Serialize has to dispatch to the derived class here. Without that, the bytes would hold the
  // integration part alone and lack both the interpolation part and the 24 bytes of the object
  // itself.
  const zk_test::Bytes through_base = zk_test::store_bytes([&](CArchive& ar) { base->Serialize(ar); });
  const zk_test::Bytes whole = zk_test::store_bytes([&](CArchive& ar) { sd->Serialize(ar); });
  EXPECT_EQ(through_base, whole);
  delete base;  // the whole object, its interpolation part included
}

TEST(SpaceDerivativesLifecycle, CopiesCarryTheLastEvaluation) {
  ZKObjectHeap heap;
  SD<3, 3, 2, 4> sd;
  prepare(sd, heap, 0xf);
  at_point(sd, heap, 1);
  // kQuadNodes lists at least nine nodes, so x has more columns than the four functions of mask
  // 0xf. The further columns have no function to multiply them, and the determinant is still that
  // of the square of side 2.
  RM x = coords(kQuadNodes);
  sd.calculate_space_derivatives(heap, x);
  SD<3, 3, 2, 4> copy(sd);
  SD<3, 3, 2, 4> assigned;
  assigned = sd;
  for (const auto* c : {&copy, &assigned}) {
    EXPECT_EQ(c->det_jacobian, 1.0);
    EXPECT_EQ(c->jacobian_calculated, 1);
    // Positions are copied as plain numbers. The matrices stay in the heap, so the original and
    // both copies refer to the same ones.
    EXPECT_EQ(c->jacobian_matrix_index, sd.jacobian_matrix_index);
    EXPECT_EQ(c->dh_dx_index, sd.dh_dx_index);
    EXPECT_EQ(c->decorated_type, 0xfu);
    EXPECT_EQ(c->number_of_integ_points, 4);
  }
}

TEST(SpaceDerivativesLifecycle, LineArchivesItsUnsetMatrixPositions) {
  ZKObjectHeap heap;
  SD<1, 1, 2, 2> sd;
  prepare(sd, heap, 3);
  EXPECT_EQ(sd.jacobian_matrix_index, -1);
  EXPECT_EQ(sd.inverse_jacobian_matrix_index, -1);
  const zk_test::Bytes b = zk_test::store_bytes([&](CArchive& ar) { sd.Serialize(ar); });
  // The archive ends with three 4-byte positions. A line has no Jacobian matrices, so the first
  // two stay -1 and just the dh/dx position is set.
  const zk_test::Bytes tail = zk_test::cat({zk_test::u32(0xffffffffu), zk_test::u32(0xffffffffu),
                                            zk_test::u32(static_cast<unsigned>(sd.dh_dx_index))});
  EXPECT_EQ(zk_test::Bytes(b.end() - 12, b.end()), tail);
}

// ---- scratch set-up ----

std::vector<std::string> names(ZKObjectHeap& heap) {
  std::vector<std::string> n;
  // The note attached to a heap object is its name, and the result lists the names in heap order.
  for (int i = 1; i <= heap.GetSize(); ++i) n.push_back(heap.GetAtF(i).data_note().GetString());
  return n;
}

TEST(SpaceDerivativesSetUp, FillsTheHeapInItsOrderAndFindsItAgain) {
  ZKObjectHeap heap;
  SD<3, 3, 2, 8> sd;
  prepare(sd, heap, 0xff);
  // The rule's two objects come first, then the two of the interpolation, then the Jacobian pair
  // and dh/dx.
  const std::vector<std::string> expected = {"RCoord", "WeightFactor", "hValue", "dh/drValue", "JacobianMatrix",
                                             "InverseJacobianMatrix", "dh/dxValue"};
  EXPECT_EQ(names(heap), expected);
  EXPECT_EQ(scratch<RMO>(heap, sd.jacobian_matrix_index).rows(), 2);
  EXPECT_EQ(scratch<RMO>(heap, sd.inverse_jacobian_matrix_index).columns(), 2);
  EXPECT_EQ(scratch<RMO>(heap, sd.dh_dx_index).rows(), 8);
  EXPECT_EQ(scratch<RMO>(heap, sd.dh_dx_index).columns(), 2);
  // Nine points, three in each direction, although the element has eight nodes: the rows of RCoord
  // follow the rule and those of dh/dx the nodes.
  EXPECT_EQ(scratch<RMO>(heap, sd.rcoord_index).rows(), 9);
  const int j = sd.jacobian_matrix_index, g = sd.dh_dx_index;
  // Repeating the set-up must reuse the seven objects. If it added new ones, the heap would grow
  // and the stored positions would move.
  sd.set_ZKSpaceDerivatives(heap);
  EXPECT_EQ(heap.GetSize(), 7);
  EXPECT_EQ(sd.jacobian_matrix_index, j);
  EXPECT_EQ(sd.dh_dx_index, g);

  SD<1, 1, 3, 2> line;
  ZKObjectHeap line_heap;
  prepare(line, line_heap, 3);
  EXPECT_EQ(names(line_heap), (std::vector<std::string>{"RCoord", "WeightFactor", "hValue", "dh/drValue", "dh/dxValue"}));
  // One column even in three dimensions, because a line has a derivative along its own length and
  // not one per space direction.
  EXPECT_EQ(scratch<RMO>(line_heap, line.dh_dx_index).columns(), 1);
}

// Both elements share one heap. After the brick's set-up the quadrilateral's positions still lead
// to the same objects, but these now have the brick's sizes, so the quadrilateral would need its
// own set-up again before another evaluation.
TEST(SpaceDerivativesSetUp, ASolidAfterAPlaneElementResizesInPlace) {
  ZKObjectHeap heap;
  SD<3, 3, 2, 4> quad;
  prepare(quad, heap, 0xf);
  SD<4, 4, 3, 20> brick;
  prepare(brick, heap, 0xfffff);
  EXPECT_EQ(brick.jacobian_matrix_index, quad.jacobian_matrix_index);
  EXPECT_EQ(brick.inverse_jacobian_matrix_index, quad.inverse_jacobian_matrix_index);
  EXPECT_EQ(heap.GetSize(), 7);
  EXPECT_EQ(scratch<RMO>(heap, brick.jacobian_matrix_index).rows(), 3);
  EXPECT_EQ(scratch<RMO>(heap, brick.dh_dx_index).rows(), 20);
}

TEST(SpaceDerivativesSetUp, ShellsAndBeamsKeepTheirSurfaceOrAxisRule) {
  ZKObjectHeap heap;
  SD<8, 3, 3, 18> shell;
  prepare(shell, heap, 0x3ffff);
  // The rule covers the surface, hence two natural coordinates per point. The Jacobian remains 3
  // by 3, since the position through the thickness is supplied at evaluation.
  EXPECT_EQ(scratch<RMO>(heap, shell.rcoord_index).columns(), 2);
  EXPECT_EQ(scratch<RMO>(heap, shell.jacobian_matrix_index).rows(), 3);
  EXPECT_EQ(scratch<RMO>(heap, shell.dh_dx_index).rows(), 18);
  SD<9, 1, 3, 20> beam;
  prepare(beam, heap, 1048575);
  EXPECT_EQ(scratch<RMO>(heap, beam.rcoord_index).columns(), 1);
  // n of the template has no effect on the sizes: a 13-node brick instance with 9 nodes.
  SD<4, 4, 3, 13> brick;
  // 0x1ff has nine bits set, and this count gives the rows of dh/dx.
  prepare(brick, heap, 0x1ff);
  EXPECT_EQ(scratch<RMO>(heap, brick.dh_dx_index).rows(), 9);
}

TEST(SpaceDerivativesSetUp, AnUnsupportedRuleStopsBeforeTheInterpolation) {
  ZKObjectHeap heap;
  SD<3, 3, 2, 4> sd;
  // Presets the rule directly instead of through prepare, which would choose its own orders. Seven
  // points in each direction are refused with 303.
  int counts[3] = {7, 7, 0};
  sd.preset_ZKSpaceIntegration(counts);
  sd.preset_ZKSpaceInterpolation(0xf);
  EXPECT_EQ(raised_by([&] { sd.set_ZKSpaceDerivatives(heap); }).number, 303);
  // The rule's set-up runs first and has already placed its two objects when it raises. Nothing is
  // rolled back, and the interpolation and Jacobian objects are not added.
  EXPECT_EQ(names(heap), (std::vector<std::string>{"RCoord", "WeightFactor"}));
  EXPECT_EQ(sd.jacobian_matrix_index, -1);
}

// ---- exact Jacobians ----

TEST(SpaceDerivativesJacobian, LinesGiveTheirLengthMeasure) {
  ZKObjectHeap heap;
  SD<1, 1, 2, 2> plane;
  prepare(plane, heap, 3);
  RM x2 = coords({{0, 0}, {4, 3}});
  // No point has been evaluated yet. A two-node line has the same measure at each point, half the
  // distance between its ends: sqrt(16 + 9) / 2 = 2.5.
  plane.calculate_jacobian(heap, x2);
  EXPECT_DOUBLE_EQ(plane.det_jacobian, 2.5);
  EXPECT_EQ(plane.jacobian_calculated, 1);
  at_point(plane, heap, 1);
  plane.calculate_space_derivatives(heap, x2);
  RMO& g = scratch<RMO>(heap, plane.dh_dx_index);
  // dh/dr of the first node is -0.5, and dividing by the measure gives -0.5 / 2.5 = -0.2.
  EXPECT_DOUBLE_EQ(g(1, 1), -0.2);
  EXPECT_DOUBLE_EQ(g(2, 1), 0.2);

  SD<1, 1, 3, 2> space;
  ZKObjectHeap heap3;
  prepare(space, heap3, 3);
  // The ends are sqrt(4 + 9 + 36) = 7 apart, so the measure is 3.5 and the second node's
  // derivative 0.5 / 3.5 = 1/7.
  RM x3 = coords({{0, 0, 0}, {2, 3, 6}});
  at_point(space, heap3, 1);
  space.calculate_space_derivatives(heap3, x3);
  EXPECT_DOUBLE_EQ(space.det_jacobian, 3.5);
  EXPECT_DOUBLE_EQ(scratch<RMO>(heap3, space.dh_dx_index)(2, 1), 1.0 / 7);
  // Coinciding ends give a measure of exactly 0, and calculate_jacobian reports it without
  // raising.
  RM same = coords({{1, 2, 3}, {1, 2, 3}});
  space.calculate_jacobian(heap3, same);
  EXPECT_EQ(space.det_jacobian, 0.0);
}

TEST(SpaceDerivativesJacobian, ThreeNodeLineWithAMidpointNodeMatchesTheTwoNodeLine) {
  ZKObjectHeap heap;
  SD<1, 1, 3, 3> line;
  prepare(line, heap, 7);
  // With the third node at the midpoint the quadratic terms cancel. Along the line, measured from
  // the first node, the derivative is 7 (r + 0.5) - 3.5 * 2r = 3.5 for any r.
  RM x = coords({{0, 0, 0}, {2, 3, 6}, {1, 1.5, 3}});
  for (int ip = 1; ip <= line.number_of_integ_points; ++ip) {
    at_point(line, heap, ip);
    line.calculate_jacobian(heap, x);
    EXPECT_NEAR(line.det_jacobian, 3.5, 1e-14) << ip;
  }
  // Two coordinate columns: the first two terms only. At r = 0 the end nodes' derivatives
  // are -0.5 and 0.5, so the measure is half their distance, 3.5.
  RM two = coords({{0, 0, 0}, {2, 3, 6}});
  RMO& rc = scratch<RMO>(heap, line.rcoord_index);
  // Moves the rule's first point in the heap, which at_point reads next. Away from r = 0 the two
  // terms alone would give 7 (r + 0.5) instead of 3.5.
  rc(1, 1) = 0.0;
  at_point(line, heap, 1);
  line.calculate_jacobian(heap, two);
  EXPECT_NEAR(line.det_jacobian, 3.5, 1e-14);
  line.calculate_space_derivatives(heap, two);
  EXPECT_NEAR(line.det_jacobian, 3.5, 1e-14);
}

// The three-node instance with two functions sums over the two functions that exist.
TEST(SpaceDerivativesJacobian, ThreeNodeLineWithTwoFunctionsReadsTwoTerms) {
  ZKObjectHeap heap;
  SD<1, 1, 2, 3> line;
  prepare(line, heap, 3);
  // The third node lies far off the line, so reading its column would change the expected 5 / 2 =
  // 2.5 visibly.
  RM x = coords({{0, 0}, {4, 3}, {100, 100}});
  at_point(line, heap, 1);
  line.calculate_jacobian(heap, x);
  EXPECT_DOUBLE_EQ(line.det_jacobian, 2.5);
  line.calculate_space_derivatives(heap, x);
  EXPECT_DOUBLE_EQ(scratch<RMO>(heap, line.dh_dx_index)(1, 1), -0.2);
}

// dets is a function so that the evaluation happens while the test runs, not while the table is
// built. The one expected value holds for all points of the case.
struct JacobianCase {
  const char* name;
  std::function<std::vector<double>()> dets;  // det_jacobian at every integration point
  double expected;
};
// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the parameter.
void PrintTo(const JacobianCase& c, std::ostream* os) { *os << c.name; }

// The closure captures by value, so it owns its nodes and can run long after this call returns. It
// prepares a fresh heap on each run.
template <class T>
std::function<std::vector<double>()> dets_of(unsigned mask, Points nodes, double scale, bool space_derivatives) {
  return [=] {
    ZKObjectHeap heap;
    T sd;
    prepare(sd, heap, mask);
    Points used;
    for (int i = 1; i <= 32; ++i)
      if ((mask >> (i - 1)) & 1u) {
        // Bit i - 1 of the mask selects node i. Skipped nodes leave no gap, so the columns of x
        // line up with the existing functions.
        std::vector<double> p = nodes[i - 1];
        for (double& v : p) v *= scale;
        used.push_back(p);
      }
    RM x = coords(used);
    std::vector<double> d;
    for (int ip = 1; ip <= sd.number_of_integ_points; ++ip) {
      at_point(sd, heap, ip);
      // The determinant is computed on two paths, alone or together with dh/dx, and the table
      // tries both.
      if (space_derivatives)
        sd.calculate_space_derivatives(heap, x);
      else
        sd.calculate_jacobian(heap, x);
      d.push_back(sd.det_jacobian);
    }
    return d;
  };
}

// Exchanging node 1 with 2 and 3 with 4 mirrors the square. The determinant keeps its size and
// changes its sign.
Points reversed_quad() { return {kQuadNodes[1], kQuadNodes[0], kQuadNodes[3], kQuadNodes[2]}; }

// A reference element mapped onto itself has determinant 1, and scaling it by f multiplies this by
// f to the power of the dimension: 0.5^2 = 0.25 for the square, 0.5^3 = 0.125 for the cube, 2^3 =
// 8 for the tetrahedron.
const std::vector<JacobianCase> kJacobians = {
    {"square_side_2", dets_of<SD<3, 3, 2, 4>>(0xf, kQuadNodes, 1.0, false), 1.0},
    {"square_side_2_reversed", dets_of<SD<3, 3, 2, 4>>(0xf, reversed_quad(), 1.0, false), -1.0},
    {"square_side_1", dets_of<SD<3, 3, 2, 4>>(0xf, kQuadNodes, 0.5, true), 0.25},
    {"square9_side_2", dets_of<SD<3, 3, 2, 9>>(0x1ff, kQuadNodes, 1.0, true), 1.0},
    {"square8_in_a_9_node_instance", dets_of<SD<3, 3, 2, 9>>(0xff, kQuadNodes, 1.0, false), 1.0},
    {"unit_cube8", dets_of<SD<4, 4, 3, 8>>(0xff, kBrickNodes, 0.5, false), 0.125},
    {"unit_cube8_derivatives", dets_of<SD<4, 4, 3, 8>>(0xff, kBrickNodes, 0.5, true), 0.125},
    {"unit_cube20", dets_of<SD<4, 4, 3, 20>>(0xfffff, kBrickNodes, 0.5, false), 0.125},
    {"unit_cube12_general", dets_of<SD<4, 4, 3, 20>>(0xfff, kBrickNodes, 0.5, true), 0.125},
    {"triangle6", dets_of<SD<2, 2, 2, 6>>(0x3f, kTriangleNodes, 1.0, true), 1.0},
    {"tetra10", dets_of<SD<5, 9, 3, 10>>(0x3ff, kTetraNodes, 2.0, true), 8.0},
    {"wedge15", dets_of<SD<6, 10, 3, 15>>(0x7fff, kWedgeNodes, 1.0, true), 1.0},
};

class ExactJacobians : public ::testing::TestWithParam<JacobianCase> {};
TEST_P(ExactJacobians, AtEveryIntegrationPoint) {
  for (double d : GetParam().dets()) EXPECT_NEAR(d, GetParam().expected, 1e-14);
}
INSTANTIATE_TEST_SUITE_P(Cases, ExactJacobians, ::testing::ValuesIn(kJacobians),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpaceDerivativesValues, SquaresGiveTheIdentityOrHalfOfIt) {
  for (double scale : {1.0, 0.5}) {
    ZKObjectHeap heap;
    SD<3, 3, 2, 4> sd;
    prepare(sd, heap, 0xf);
    // A copy of the first four nodes, so the scaling leaves the shared table untouched.
    Points nodes(kQuadNodes.begin(), kQuadNodes.begin() + 4);
    for (auto& p : nodes)
      for (double& v : p) v *= scale;
    RM x = coords(nodes);
    at_point(sd, heap, 2);
    sd.calculate_space_derivatives(heap, x);
    RMO& J = scratch<RMO>(heap, sd.jacobian_matrix_index);
    RMO& Jinv = scratch<RMO>(heap, sd.inverse_jacobian_matrix_index);
    RMO& D = scratch<RMO>(heap, sd.dh_dr_value_index);
    RMO& G = scratch<RMO>(heap, sd.dh_dx_index);
    for (int a = 1; a <= 2; ++a)
      for (int i = 1; i <= 2; ++i) {
        // The map is x = scale * r, so J is scale times the identity. With scale 0.5 the inverse
        // has 2 on its diagonal and each dh/dx is twice dh/dr.
        EXPECT_DOUBLE_EQ(J(a, i), a == i ? scale : 0.0);
        EXPECT_DOUBLE_EQ(Jinv(a, i), a == i ? 1.0 / scale : 0.0);
      }
    for (int k = 1; k <= 4; ++k)
      for (int i = 1; i <= 2; ++i) EXPECT_DOUBLE_EQ(G(k, i), D(k, i) / scale);
  }
}

// Nodes 3 and 4 collapsed to (0, -1): x = r (1 + s) / 2, y = s, so
// J = [[(1 + s)/2, 0], [r/2, 1]] and det J = (1 + s) / 2, zero along the collapsed side.
TEST(SpaceDerivativesValues, CollapsedQuadrilateral) {
  const double g = 0.577350269189626;
  ZKObjectHeap heap;
  SD<3, 3, 2, 4> sd;
  prepare(sd, heap, 0xf);
  RM x = coords({{1, 1}, {-1, 1}, {0, -1}, {0, -1}});
  const double expected[4] = {(1 + g) / 2, (1 - g) / 2, (1 + g) / 2, (1 - g) / 2};  // s = +g, -g, +g, -g
  for (int ip = 1; ip <= 4; ++ip) {
    at_point(sd, heap, ip);
    sd.calculate_space_derivatives(heap, x);
    EXPECT_NEAR(sd.det_jacobian, expected[ip - 1], 1e-15) << ip;
    RMO& J = scratch<RMO>(heap, sd.jacobian_matrix_index);
    const double r = scratch<RMO>(heap, sd.rcoord_index)(ip, 1), s = scratch<RMO>(heap, sd.rcoord_index)(ip, 2);
    // The row of J is the natural direction and the column the space direction: J(2, 1) is dx/ds =
    // r / 2, J(1, 2) is dy/dr = 0.
    EXPECT_NEAR(J(1, 1), (1 + s) / 2, 1e-15);
    EXPECT_NEAR(J(1, 2), 0.0, 1e-15);
    EXPECT_NEAR(J(2, 1), r / 2, 1e-15);
    EXPECT_NEAR(J(2, 2), 1.0, 1e-15);
  }
  RMO& rcoord = scratch<RMO>(heap, sd.rcoord_index);
  // Overwrites s of the first point in the heap, giving det J = (1 - 1) / 2 = 0.
  // calculate_jacobian just stores the zero, while calculate_space_derivatives needs the inverse
  // and raises 302.
  rcoord(1, 2) = -1.0;  // on the collapsed side
  at_point(sd, heap, 1);
  sd.calculate_jacobian(heap, x);
  EXPECT_EQ(sd.det_jacobian, 0.0);
  EXPECT_EQ(raised_by([&] { sd.calculate_space_derivatives(heap, x); }).number, 302);
}

// ---- singular Jacobians ----

TEST(SpaceDerivativesSingular, NodesOnALineRaise302AndKeepThePreviousPoint) {
  // Four nodes of a four-node instance (unrolled) and of a five-node one (general).
  for (bool unrolled : {true, false}) {
    ZKObjectHeap heap;
    SD<3, 3, 2, 4> full;
    SD<3, 3, 2, 5> partial;
    // A generic lambda, because the two instances are unrelated types. It first evaluates a sound
    // square, so that there is an inverse and a dh/dx to compare with after the failure.
    auto run = [&](auto& sd) {
      prepare(sd, heap, 0xf);
      RM good = coords({{1, 1}, {-1, 1}, {-1, -1}, {1, -1}});
      at_point(sd, heap, 1);
      sd.calculate_space_derivatives(heap, good);
      RMO& Jinv = scratch<RMO>(heap, sd.inverse_jacobian_matrix_index);
      RMO& G = scratch<RMO>(heap, sd.dh_dx_index);
      // These are copies. Jinv and G refer into the heap, so comparing them with themselves would
      // prove nothing.
      const RM inverse_before = Jinv, g_before = G;
      // All four nodes have y = 0, so the y column of J is zero and with it the determinant.
      RM flat = coords({{0, 0}, {1, 0}, {3, 0}, {2, 0}});
      const zk_test::Raised r = raised_by([&] { sd.calculate_space_derivatives(heap, flat); });
      EXPECT_EQ(r.number, 302);
      EXPECT_NE(r.text.find("InvertA: zero determinant"), std::string::npos) << r.text;
      EXPECT_EQ(Jinv, inverse_before);
      EXPECT_EQ(G, g_before);
      return sd.det_jacobian;
    };
    // The unrolled form keeps the last determinant; the general one has stored det J = 0.
    EXPECT_EQ(unrolled ? run(full) : run(partial), unrolled ? 1.0 : 0.0);
  }
}

// A Jacobian of negligible size in the general evaluation no longer leaves an old inverse.
TEST(SpaceDerivativesSingular, NegligibleJacobianRaisesInTheGeneralEvaluation) {
  ZKObjectHeap heap;
  SD<4, 4, 3, 20> sd;
  // Eight nodes in a 20-node instance take the general evaluation and not the unrolled one.
  prepare(sd, heap, 0xff);
  RM cube = coords(Points(kBrickNodes.begin(), kBrickNodes.begin() + 8));
  at_point(sd, heap, 1);
  sd.calculate_space_derivatives(heap, cube);
  RMO& Jinv = scratch<RMO>(heap, sd.inverse_jacobian_matrix_index);
  const RM before = Jinv;
  RM tiny(3, 8);
  // All nodes get the same coordinates, so the terms of J cancel up to rounding. Whatever is left
  // is so small that a product of three entries underflows to zero.
  tiny = 1e-310;
  const zk_test::Raised r = raised_by([&] { sd.calculate_space_derivatives(heap, tiny); });
  EXPECT_EQ(r.number, 302);
  EXPECT_EQ(Jinv, before);
}

// Zero is what raises 302. A negative determinant passes through with its sign, so callers that
// need a positive one must test it themselves.
TEST(SpaceDerivativesSingular, ReversedSquareIsNoError) {
  ZKObjectHeap heap;
  SD<3, 3, 2, 4> sd;
  prepare(sd, heap, 0xf);
  RM x = coords(reversed_quad());
  at_point(sd, heap, 1);
  sd.calculate_space_derivatives(heap, x);
  EXPECT_DOUBLE_EQ(sd.det_jacobian, -1.0);
}

// ---- every exported instance on an affinely mapped element ----

// x = A xi + b: the derivatives in space must satisfy X G = I, their columns sum to 0, the
// determinant is det A wherever the kind reproduces linear fields, and the weights
// times the determinant sum to the mapped volume.
const double kA[3][3] = {{1.3, 0.2, -0.1}, {0.4, 0.9, 0.3}, {-0.2, 0.1, 1.1}};
const double kB[3] = {0.5, -1.0, 2.0};
// The upper left 2 by 2 block of A: 1.17 - 0.08 = 1.09.
const double kDetA2 = 1.3 * 0.9 - 0.2 * 0.4;
// Expanded along the first row: 1.3 * 0.96 - 0.2 * 0.5 - 0.1 * 0.22 = 1.126. It is positive, so
// the mapped elements keep their orientation.
const double kDetA3 = 1.3 * (0.9 * 1.1 - 0.3 * 0.1) - 0.2 * (0.4 * 1.1 - 0.3 * -0.2) + -0.1 * (0.4 * 0.1 - 0.9 * -0.2);

// Any kind without its own line falls through to kTetra2Nodes, so a new kind has to be added above
// that return.
template <unsigned K>
const Points& kind_nodes() {
  if constexpr (K == 1) return kLineNodes;
  if constexpr (K == 2) return kTriangleNodes;
  if constexpr (K == 3) return kQuadNodes;
  if constexpr (K == 4) return kBrickNodes;
  if constexpr (K == 5) return kTetraNodes;
  if constexpr (K == 6) return kWedgeNodes;
  if constexpr (K == 8) return kShellBrickNodes;
  if constexpr (K == 9) return kBeamNodes;
  if constexpr (K == 10) return kShellWedgeNodes;
  if constexpr (K == 11) return kPyramidNodes;
  return kTetra2Nodes;
}

// The mask of an n-node element of the kind.
unsigned instance_mask(unsigned K, int n) {
  // Sets the lowest m bits. The case m >= 32 is separate because shifting a 32-bit value by 32 is
  // undefined.
  auto first = [](int m) { return (m >= 32) ? 0xffffffffu : ((1u << m) - 1u); };
  if (K == 8) {  // sides come in pairs (9 + j, 13 + j), the centres 17 and 18 together
    unsigned mask = 0xff;
    // For n = 12 there are two pairs, nodes 9, 13 and 10, 14, giving 0x33ff. For n = 18 the
    // division yields 5, which the loop limits to the four existing sides before the centres are
    // added.
    const int sides = (n - 8) / 2;
    for (int j = 0; j < sides && j < 4; ++j) mask |= (1u << (8 + j)) | (1u << (12 + j));
    if (n == 18) mask |= 3u << 16;
    return mask;
  }
  if (K == 10) {
    unsigned mask = 0x3f;
    // The pairs are nodes 7 + j and 10 + j: n = 8 gives 0x27f and n = 12 gives 0xfff.
    for (int j = 0; j < (n - 6) / 2; ++j) mask |= (1u << (6 + j)) | (1u << (9 + j));
    return mask;
  }
  // 983295 is 0xf00ff, the eight corner nodes with nodes 17 to 20. 1048575 is 0xfffff, all twenty.
  if (K == 9) return n == 8 ? 255u : n == 12 ? 983295u : 1048575u;
  if (K == 11) return n == 5 ? 31u : 8191u;
  return first(n);
}

// Hides the template arguments behind a plain function, so that instances of different types fit
// in one parameter list.
struct InstanceCase {
  std::string name;
  std::function<void()> check;
};
void PrintTo(const InstanceCase& c, std::ostream* os) { *os << c.name; }

template <unsigned K, int M, int D, int N>
void check_instance() {
  ZKObjectHeap heap;
  SD<K, M, D, N> sd;
  const unsigned mask = instance_mask(K, N);
  prepare(sd, heap, mask);
  // Stops this instance at once on a mismatch, since x and the loops below are sized by N.
  ASSERT_EQ(sd.number_of_interp_functions, N);
  const Points& nodes = kind_nodes<K>();
  RM x(D, N);
  int col = 0;
  for (int i = 1; i <= 32; ++i) {
    if (!((mask >> (i - 1)) & 1u)) continue;
    ++col;
    for (int r = 1; r <= D; ++r) {
      double v = kB[r - 1];
      // A line's nodes have one natural coordinate, so only the first column of A enters. It maps
      // the line to the direction (1.3, 0.4, -0.2).
      if (K == 1)
        v += kA[r - 1][0] * nodes[i - 1][0];
      else
        for (int c = 1; c <= D; ++c) v += kA[r - 1][c - 1] * nodes[i - 1][c - 1];
      x(r, col) = v;
    }
  }
  double volume = 0.0;
  RCVO& weights = scratch<RCVO>(heap, sd.weight_factor_index);
  for (int ip = 1; ip <= sd.number_of_integ_points; ++ip) {
    if constexpr (K == 8 || K == 9 || K == 10) {
      RMO& rcoord = scratch<RMO>(heap, sd.rcoord_index);
      RCVO h_lower(9);
      RMO dh_lower(9, 2);
      double t = 0.35, s = -0.25;  // one point through the thickness or across the section
      // Two passes share h_lower and dh_lower: first without t and s, then with both. Keep this
      // order, so that what the first pass leaves in them is at hand for the second. The map is
      // affine, so the checks hold for any t and s inside the element.
      sd.calculate_h(heap, rcoord, ip, h_lower, nullptr, nullptr);
      sd.calculate_deriv_h(heap, h_lower, dh_lower, nullptr, nullptr);
      sd.calculate_h(heap, rcoord, ip, h_lower, &t, &s);
      sd.calculate_deriv_h(heap, h_lower, dh_lower, &t, &s);
    } else {
      at_point(sd, heap, ip);
    }
    sd.calculate_space_derivatives(heap, x);
    RMO& G = scratch<RMO>(heap, sd.dh_dx_index);
    if constexpr (K == 1) {
      double length = 0.0;
      // The measure is the length of A's first column: sqrt(1.69 + 0.16) in the plane, sqrt(1.89)
      // in space.
      for (int r = 1; r <= D; ++r) length += kA[r - 1][0] * kA[r - 1][0];
      EXPECT_NEAR(sd.det_jacobian, std::sqrt(length), 1e-13);
      RMO& Dr = scratch<RMO>(heap, sd.dh_dr_value_index);
      for (int k = 1; k <= N; ++k) EXPECT_NEAR(G(k, 1), Dr(k, 1) / sd.det_jacobian, 1e-13);
    } else {
      for (int i = 1; i <= D; ++i) {
        double column = 0.0;
        for (int k = 1; k <= N; ++k) column += G(k, i);
        // The functions sum to 1 everywhere, so their derivatives sum to 0.
        EXPECT_NEAR(column, 0.0, 1e-12) << "ip " << ip << " column " << i;
        for (int j = 1; j <= D; ++j) {
          double xg = 0.0;
          for (int k = 1; k <= N; ++k) xg += x(j, k) * G(k, i);
          // x is the sum of h_k times node k, so its derivative in space is the identity. This
          // holds for any invertible J built from the same x, which is why the determinant is
          // compared with A separately.
          EXPECT_NEAR(xg, i == j ? 1.0 : 0.0, 1e-12) << "ip " << ip << " (" << j << ", " << i << ")";
        }
      }
      if (K != 11) EXPECT_NEAR(sd.det_jacobian, D == 2 ? kDetA2 : kDetA3, 1e-12) << "ip " << ip;
    }
    volume += weights(ip, 1) * sd.det_jacobian;
  }
  // The surface and axis rules of shells and beams cover one layer of the thickness.
  if constexpr (K != 1 && K != 8 && K != 9 && K != 10 && K != 11) {
    // Volumes of the reference elements: triangle 1/2, square 4, cube 8, wedge 1, tetrahedron 1/6.
    // A brick therefore has to give 8 * 1.126 = 9.008.
    const double measure = K == 2 ? 0.5 : K == 3 ? 4.0 : K == 4 ? 8.0 : K == 6 ? 1.0 : 1.0 / 6;
    const double tol = (M == 9 && N >= 5) ? 1e-6 : 1e-11;  // seven-digit tetrahedron constants
    EXPECT_NEAR(volume, measure * (D == 2 ? kDetA2 : kDetA3), tol);
  }
}

std::vector<InstanceCase> all_instances() {
  std::vector<InstanceCase> cases;
// Expanded once per entry of the exported list, so a new instance is tested without a change here.
// The stringized arguments form names such as K4_M4_dim3_n20, which must stay unique and free of
// other punctuation for GoogleTest.
#define ZK_TEST_INSTANCE(K, M, D, N) \
  cases.push_back({"K" #K "_M" #M "_dim" #D "_n" #N, [] { check_instance<K, M, D, N>(); }});
  ZK_SPACE_DERIVATIVES_INSTANCES(ZK_TEST_INSTANCE)
#undef ZK_TEST_INSTANCE
  return cases;
}

class EveryInstance : public ::testing::TestWithParam<InstanceCase> {};
TEST_P(EveryInstance, MapsAnAffineElementExactly) { GetParam().check(); }
INSTANTIATE_TEST_SUITE_P(Exported, EveryInstance, ::testing::ValuesIn(all_instances()),
                         [](const auto& info) { return info.param.name; });

// ---- threads ----

// Each thread prepares its own copy on its own heap; every copy gives the same numbers.
TEST(SpaceDerivativesThreads, PerThreadCopiesGiveTheSameDerivatives) {
  SD<4, 4, 3, 20> shared_type;
  ZKObjectHeap first;
  prepare(shared_type, first, 0xfffff);
  Points nodes = kBrickNodes;
  // The distortion makes the Jacobian differ from point to point, so results taken from a wrong
  // point would show.
  for (auto& p : nodes) p[0] += 0.1 * p[1] * p[2];  // distorted
  RM x = coords(nodes);
  auto derivatives = [&](SD<4, 4, 3, 20>& sd, ZKObjectHeap& heap) {
    std::vector<double> all;
    for (int ip = 1; ip <= sd.number_of_integ_points; ++ip) {
      at_point(sd, heap, ip);
      sd.calculate_space_derivatives(heap, x);
      RMO& G = scratch<RMO>(heap, sd.dh_dx_index);
      all.insert(all.end(), G.begin(), G.end());
      all.push_back(sd.det_jacobian);
    }
    return all;
  };
  const std::vector<double> reference = derivatives(shared_type, first);
  const int threads = 4;
  // Sized before the parallel loop, so each iteration writes just its own element and no lock is
  // needed. x and shared_type are only read there.
  std::vector<std::vector<double>> results(threads);
#pragma omp parallel for num_threads(threads)
  for (int t = 0; t < threads; ++t) {
    SD<4, 4, 3, 20> copy(shared_type);
    ZKObjectHeap heap;
    RMO* extra = nullptr;
    int index = -1;
    // Puts t other objects in front, so the scratch positions differ between threads. With t = 2,
    // RCoord comes third.
    for (int k = 0; k < t; ++k) allocate_object_ptr(heap, ("Other" + std::to_string(k)).c_str(), index, extra, -1);
    // The copy still holds positions of the first heap. This call replaces them with those of its
    // own heap.
    copy.set_ZKSpaceDerivatives(heap);
    results[t] = derivatives(copy, heap);
  }
  // Compared exactly, without a tolerance: each copy performs the same operations in the same
  // order.
  for (int t = 0; t < threads; ++t) EXPECT_EQ(results[t], reference) << "thread " << t;
}

TEST(SpaceDerivativesThreads, PositionsOfAnotherHeapFindTheRightMatrices) {
  SD<3, 3, 2, 4> sd;
  ZKObjectHeap a, b;
  RMO* extra = nullptr;
  int index = -1;
  // Takes the first place in b, so the scratch objects there sit one position later than in a.
  allocate_object_ptr(b, "ElementStiffness", index, extra, -1);
  prepare(sd, a, 0xf);
  sd.set_ZKSpaceDerivatives(b);  // positions now those of b
  RM x = coords({{0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}});
  // Looked up by name, because sd.rcoord_index now belongs to b. The calls below receive a and
  // have to find its matrices in spite of the shifted positions.
  RMO& rcoord = scratch<RMO>(a, a.FindNoteF("RCoord"));
  sd.calculate_h(a, rcoord, 1);
  sd.calculate_deriv_h(a);
  sd.calculate_space_derivatives(a, x);
  EXPECT_DOUBLE_EQ(sd.det_jacobian, 0.25);
  RMO& G = scratch<RMO>(a, a.FindNoteF("dh/dxValue"));
  RMO& D = scratch<RMO>(a, a.FindNoteF("dh/drValue"));
  // The square has side 1, so J is half the identity and dh/dx is twice dh/dr.
  EXPECT_DOUBLE_EQ(G(1, 1), 2 * D(1, 1));
  // The unrelated matrix in b still has no rows, so none of the set-ups or evaluations took it for
  // a scratch object and resized it.
  EXPECT_EQ(extra->rows(), 0);
}

}  // namespace
