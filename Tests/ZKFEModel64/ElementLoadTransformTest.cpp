// The element load vectors in local and global directions combined into each node's
// dofs, against blocks worked out by hand: plane, spatial (3 x 3 and 6 x 6 transforms,
// packed blocks of nodes with local dofs), the 1D beam's node frames and the layered
// shell's frames with a node map.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "RealModelFixture.h"
#include "ZKLoad/ZKElementLoad.h"

namespace {

RCV vec(std::initializer_list<double> v) {
  RCV r(static_cast<int>(v.size()));
  int i = 1;
  for (double x : v) r(i++) = x;
  return r;
}

RM matrix(int rows, int columns, const std::vector<double>& by_rows) {
  RM m(rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) m(i, j) = by_rows[static_cast<size_t>((i - 1) * columns + (j - 1))];
  return m;
}

void expect_vector(const RCV& v, const std::vector<double>& expected) {
  ASSERT_EQ(v.rows(), static_cast<int>(expected.size()));
  for (int i = 1; i <= v.rows(); ++i) EXPECT_NEAR(v(i), expected[static_cast<size_t>(i - 1)], 1e-12) << "entry " << i;
}

// An element of `flags.size()` nodes with these local-dof words.
ZKElement element_with(std::initializer_list<unsigned> flags) {
  ZKElement e;
  e.incidences.SetSize(static_cast<int>(flags.size()), -1);
  e.local_dofs().SetSize(static_cast<int>(flags.size()), -1);
  int k = 1;
  for (unsigned f : flags) e.local_dofs()(k++) = f;
  return e;
}

// Element axes turned about z by cos 0.6, sin 0.8: T (element -> global) has the local
// x axis (0.6, 0.8, 0) and y axis (-0.8, 0.6, 0) as columns.
const std::vector<double> kT3 = {0.6, -0.8, 0, 0.8, 0.6, 0, 0, 0, 1};

class ElementLoadTransformTest : public RealModelTest {
 protected:
  void SetUp() override {
    RealModelTest::SetUp();
    FE_Model_Ptr.set(model.get());
  }
};

TEST_F(ElementLoadTransformTest, NoPartLeavesTheGlobalVector) {
  ZKElement e = element_with({7, 0});
  RM T = matrix(3, 3, kT3);
  RCV L = vec({1, 2, 3, 4, 5, 6}), G = vec({7, 8, 9, 10, 11, 12});
  ZKElementLoad::transform_and_assemble_element_load_3D(nullptr, &e, &T, 0, 0, &L, &G, 1);
  expect_vector(G, {7, 8, 9, 10, 11, 12});
  ZKElementLoad::transform_and_assemble_element_load_beam_1D(nullptr, &e, &T, &T, 0, 1, &L, &G);
  expect_vector(G, {7, 8, 9, 10, 11, 12});
}

// Node 1 has local displacement dofs, node 2 none; l = (1, 0, 2) and g = (0, 5, 0) at
// both. Node 1 keeps l and takes T^T g = (4, 3, 0): (5, 3, 2). Node 2 takes T l = (0.6,
// 0.8, 2) plus g: (0.6, 5.8, 2). With the use flag 0 both are global.
TEST_F(ElementLoadTransformTest, SpatialNodeWithLocalDofsTakesTheElementsAxes) {
  struct Case {
    const char* name;
    int use_local;
    int local_part, global_part;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"both parts", 1, 1, 1, {5, 3, 2, 0.6, 5.8, 2}},
      {"local part", 1, 1, 0, {1, 0, 2, 0.6, 0.8, 2}},
      {"global part", 1, 0, 1, {4, 3, 0, 0, 5, 0}},
      {"use flag 0", 0, 1, 1, {0.6, 5.8, 2, 0.6, 5.8, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZKElement e = element_with({7, 0});
    RM T = matrix(3, 3, kT3);
    RCV L = vec({1, 0, 2, 1, 0, 2}), G = vec({0, 5, 0, 0, 5, 0});
    ZKElementLoad::transform_and_assemble_element_load_3D(nullptr, &e, &T, c.local_part, c.global_part, &L, &G,
                                                          c.use_local);
    expect_vector(G, c.expected);
  }
}

// Six components per node, the use flag 0 (beams, shells): translations always global.
// A 6 x 6 T turns rotations by its lower-right block (here the identity, translations by
// kT3), a 3 x 3 T by the same block as translations. Node 1 has local rotation dofs: its
// rotations keep l_r and take B^T g_r; node 2's are B l_r + g_r.
TEST_F(ElementLoadTransformTest, RotationsFollowTheLowerRightBlock) {
  RM T6(6, 6);
  T6.zero();
  const RM T3 = matrix(3, 3, kT3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) T6(i, j) = T3(i, j);
  for (int i = 4; i <= 6; ++i) T6(i, i) = 1.0;
  struct Case {
    const char* name;
    RM T;
    std::vector<double> expected;
  };
  // l = (1, 0, 0 | 1, 0, 0), g = (0, 0, 0 | 0, 5, 0) at both nodes.
  const Case cases[] = {
      {"6 x 6", T6, {0.6, 0.8, 0, 1, 5, 0, 0.6, 0.8, 0, 1, 5, 0}},
      {"3 x 3", T3, {0.6, 0.8, 0, 5, 3, 0, 0.6, 0.8, 0, 0.6, 5.8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZKElement e = element_with({0x38, 0});
    RM T = c.T;
    RCV L = vec({1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}), G = vec({0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 5, 0});
    ZKElementLoad::transform_and_assemble_element_load_3D(nullptr, &e, &T, 1, 1, &L, &G, 0);
    expect_vector(G, c.expected);
  }
}

// Five local components per node (two rotations) in a six-component global vector: node 1
// with local rotation dofs keeps five entries, so node 2's block starts at entry 6; the
// last entry is left cleared.
TEST_F(ElementLoadTransformTest, NodeWithLocalDofsKeepsAPackedBlock) {
  ZKElement e = element_with({0x38, 0});
  RM T = RM(6, 6);
  T.zero();
  for (int i = 1; i <= 6; ++i) T(i, i) = 1.0;
  RCV L = vec({1, 2, 3, 4, 5, 10, 20, 30, 40, 50});
  RCV G = vec({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2});
  ZKElementLoad::transform_and_assemble_element_load_3D(nullptr, &e, &T, 1, 1, &L, &G, 0);
  expect_vector(G, {1, 2, 3, 4, 5, 10, 20, 30, 40, 50, 2, 0});
}

// Plane: node 1 local (dofs 1 + 2), node 2 global, T the turn by cos 0.6, sin 0.8;
// l = (1, 0), g = (0, 5): node 1 (1, 0) + T^T g = (5, 3), node 2 T l + g = (0.6, 5.8).
TEST_F(ElementLoadTransformTest, PlaneNodeWithLocalDofsTakesTheElementsAxes) {
  ZKElement e = element_with({3, 0});
  RM T = matrix(2, 2, {0.6, -0.8, 0.8, 0.6});
  RCV L = vec({1, 0, 1, 0}), G = vec({0, 5, 0, 5});
  ZKElementLoad::transform_and_assemble_element_load_2D(nullptr, &e, &T, 1, 1, &L, &G, 1);
  expect_vector(G, {5, 3, 0.6, 5.8});
}

TEST_F(ElementLoadTransformTest, NoCurrentModelIs401) {
  ZKElement e = element_with({0, 0});
  RM T = matrix(3, 3, kT3);
  RCV L = vec({1, 0, 0, 1, 0, 0}), G = vec({0, 0, 0, 0, 0, 0});
  FE_Model_Ptr.set(nullptr);
  EXPECT_EQ(raised([&] { ZKElementLoad::transform_and_assemble_element_load_3D(nullptr, &e, &T, 1, 1, &L, &G, 1); })
                .number,
            401);
  EXPECT_EQ(raised([&] { ZKElementLoad::transform_and_assemble_element_load_2D(nullptr, &e, &T, 1, 1, &L, &G, 1); })
                .number,
            401);
}

// The 1D beam: node frame X = D x V, Y = D, Z = V with V = z, D = y: X = x. The local
// force (1, 2, 3) becomes (1, 2, 3) in (x, y, z); at node 2 with V = x, D = y, X = -z:
// (3, 2, -1). The global part adds its old entries, without it they are dropped.
TEST_F(ElementLoadTransformTest, BeamNodesTurnByTheirFrames) {
  for (int global : {1, 0}) {
    SCOPED_TRACE(global);
    ZKElement e = element_with({0, 0});
    RM V = matrix(3, 2, {0, 1, 0, 0, 1, 0});
    RM D = matrix(3, 2, {0, 0, 1, 1, 0, 0});
    RCV L = vec({1, 2, 3, 0, 0, 1, 1, 2, 3, 0, 0, 0});
    RCV G = vec({1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0});
    ZKElementLoad::transform_and_assemble_element_load_beam_1D(nullptr, &e, &V, &D, 1, global, &L, &G);
    const double o = global;
    expect_vector(G, {1 + o, 2 + o, 3 + o, o, o, 1 + o, 3, 2, -1, 0, 0, 0});
  }
}

// The layered shell with frames V1 = x, V2 = y, V3 = z at every node and a node map
// (1, 2, 0): only the first two nodes are done and the third block keeps its input. A
// lone first vector acts as the second (frame directions). Node 1 has local rotation
// dofs and keeps five entries: (1, 2, 3, 4 + g_r . V1, 5 + g_r . V2); node 2 six: the
// same translations and the rotations g_r + 4 V1 + 5 V2.
TEST_F(ElementLoadTransformTest, ShellNodesFollowTheNodeMap) {
  ZKElement e = element_with({0x38, 0, 0});
  RM V1 = matrix(3, 3, {1, 1, 1, 0, 0, 0, 0, 0, 0});
  RM V2 = matrix(3, 3, {0, 0, 0, 1, 1, 1, 0, 0, 0});
  RM V3 = matrix(3, 3, {0, 0, 0, 0, 0, 0, 1, 1, 1});
  AB_UM<int, int> map;
  map.Add(1), map.Add(2), map.Add(0);
  RCV L = vec({1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 9, 9, 9, 9, 9});
  RCV G = vec({0, 0, 0, 10, 20, 30, 0, 0, 0, 10, 20, 30, 7, 7, 7, 7, 7, 7});
  ZKElementLoad::transform_and_assemble_element_load_shell_2D(nullptr, &e, &V1, &V2, &V3, 1, 0, 1, &L, nullptr, &G,
                                                              &map);
  expect_vector(G, {1, 2, 3, 14, 25, 1, 2, 3, 14, 25, 30, 0, 7, 7, 7, 7, 7, 7});
}

}  // namespace
