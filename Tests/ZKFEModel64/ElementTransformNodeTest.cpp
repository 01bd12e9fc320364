// Per-node transforms between local, global and mixed dofs against hand-computed blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "ModelTestFixture.h"
#include "ZKElementTransform/ZKElementTransform.h"

namespace {

// Local dofs flags per element node (0 = global dofs).
void set_local_flags(ZKElement& e, std::initializer_list<unsigned> flags) {
  e.local_dofs().SetSize(static_cast<int>(flags.size()), -1);
  int k = 1;
  for (unsigned f : flags) e.local_dofs()(k++) = f;
}

RM matrix(int rows, int columns, const std::vector<double>& by_rows) {
  RM m(rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) m(i, j) = by_rows[(i - 1) * columns + (j - 1)];
  return m;
}

void expect_matrix(const RM& m, int rows, int columns, const std::vector<double>& by_rows, const char* name) {
  ASSERT_EQ(m.rows(), rows) << name;
  ASSERT_EQ(m.columns(), columns) << name;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j)
      EXPECT_NEAR(m(i, j), by_rows[(i - 1) * columns + (j - 1)], 1e-12) << name << " (" << i << "," << j << ")";
}

// Local axes rotated by the angle with cos 0.6, sin 0.8 (rows = local axes).
const std::vector<double> kT2 = {0.6, 0.8, -0.8, 0.6};

// Node 1 local, node 2 global; every 2 x 2 source block is E11 = [[1,0],[0,0]], t1 = (0.6, 0.8)
// the first row of T and c1 = (0.6, -0.8) its first column.
// Local -> mixed: (1,1) E11; (1,2) E11 T = [t1; 0]; (2,1) T^T E11 = [t1^T, 0];
// (2,2) T^T E11 T = t1^T t1 = [[0.36, 0.48], [0.48, 0.64]].
// Global -> mixed: (1,1) T E11 T^T = c1 c1^T = [[0.36, -0.48], [-0.48, 0.64]];
// (1,2) T E11 = [c1, 0]; (2,1) E11 T^T = [c1^T; 0]; (2,2) E11.
TEST(ElementTransformNode, MatrixMixedBlocks2D) {
  typedef ZKElementTransform<2, 2, 2, 2> Tr;
  ZKElement e;
  set_local_flags(e, {0x3, 0});
  const RM T = matrix(2, 2, kT2);
  const RM E = matrix(4, 4, {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0});
  RM w1(2, 2), w2(2, 2), w3(2, 2), w4(2, 2);

  RM mixed(4, 4);
  Tr::matrix_at_node(2, &e, mixed, E, w1, w2, w3, w4, &T);
  expect_matrix(mixed, 4, 4,
                {1, 0, 0.6, 0.8,  //
                 0, 0, 0, 0,      //
                 0.6, 0, 0.36, 0.48, 0.8, 0, 0.48, 0.64},
                "matrix_at_node");

  RM inverse(4, 4);
  Tr::inverse_matrix_at_node(2, &e, inverse, E, w1, w2, w3, w4, &T);
  expect_matrix(inverse, 4, 4,
                {0.36, -0.48, 0.6, 0,  //
                 -0.48, 0.64, -0.8, 0,  //
                 0.6, -0.8, 1, 0,       //
                 0, 0, 0, 0},
                "inverse_matrix_at_node");
}

// Plane element in space: T (2 x 3) rows e1 = (0.6, 0.8, 0), e2 = (0, 0, 1); node 1 local,
// nodes 2 and 3 global, so the mixed vector has 2 + 3 + 3 entries.
// Source (1,2 | 3,4 | 5,6): node 1 copied; T^T (3,4) = 3 e1 + 4 e2 = (1.8, 2.4, 4);
// T^T (5,6) = (3, 4, 6). All nodes: node 1 too, T^T (1,2) = (0.6, 0.8, 2).
TEST(ElementTransformNode, VectorPlaneInSpace) {
  typedef ZKElementTransform<3, 3, 2, 3> Tr;
  ZKElement e;
  set_local_flags(e, {0x1, 0, 0});
  const RM T = matrix(2, 3, {0.6, 0.8, 0, 0, 0, 1});
  const double local[] = {1, 2, 3, 4, 5, 6};
  const RCV source(6, local);
  RCV b(2), Ttb(3);

  RCV mixed(8);
  Tr::vector_at_node(3, &e, mixed, source, b, Ttb, &T, 0);
  expect_matrix(mixed, 8, 1, {1, 2, 1.8, 2.4, 4, 3, 4, 6}, "mixed");

  RCV global(9);
  Tr::vector_at_node(3, &e, global, source, b, Ttb, &T, 1);
  expect_matrix(global, 9, 1, {0.6, 0.8, 2, 1.8, 2.4, 4, 3, 4, 6}, "all nodes");

  // Back from global: T T^T = I, so all nodes return the source, and the mixed form keeps
  // the global blocks of nodes 2 and 3.
  RCV back(6);
  Tr::inverse_vector_at_node(3, &e, back, global, b, Ttb, &T, 1);
  expect_matrix(back, 6, 1, {1, 2, 3, 4, 5, 6}, "inverse all nodes");
  RCV back_mixed(8);
  Tr::inverse_vector_at_node(3, &e, back_mixed, global, b, Ttb, &T, 0);
  expect_matrix(back_mixed, 8, 1, {1, 2, 1.8, 2.4, 4, 3, 4, 6}, "inverse mixed");
}

// 3D element, T rotated about Z by the (0.6, 0.8) angle. Local -> global for an element
// without local dofs, then global -> local for the same matrix with every node local,
// returns the source; the transforms that keep every node's system copy the source.
TEST(ElementTransformNode, MatrixRoundTrip3D) {
  typedef ZKElementTransform<3, 3, 3, 3> Tr;
  ZKElement global_nodes, local_nodes;
  set_local_flags(global_nodes, {0, 0});
  set_local_flags(local_nodes, {0x7, 0x38});
  const RM T = matrix(3, 3, {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1});
  RM K(6, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) K(i, j) = 10 * i + j;
  RM w1(3, 3), w2(3, 3), w3(3, 3), w4(3, 3);

  RM Kg(6, 6), Kl(6, 6), same(6, 6);
  Tr::matrix_at_node(2, &global_nodes, Kg, K, w1, w2, w3, w4, &T);
  // Entry (1,1) by hand: c1^T B c1 with c1 = (0.6, -0.8, 0) the first column of T and
  // B = [[11,12],[21,22]]: 0.36*11 - 0.48*12 - 0.48*21 + 0.64*22 = 3.96 - 5.76 - 10.08 + 14.08 = 2.2.
  EXPECT_NEAR(Kg(1, 1), 2.2, 1e-12);
  Tr::inverse_matrix_at_node(2, &local_nodes, Kl, Kg, w1, w2, w3, w4, &T);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(Kl(i, j), K(i, j), 1e-12) << i << "," << j;

  Tr::matrix_at_node(2, &local_nodes, same, K, w1, w2, w3, w4, &T);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(same(i, j), K(i, j));
  Tr::inverse_matrix_at_node(2, &global_nodes, same, K, w1, w2, w3, w4, &T);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(same(i, j), K(i, j));
}

// A beam's 12 x 12 stiffness between two global nodes: each 6 x 6 block is T^T B T with
// the bits of the dense products (T^T B, then times T), signed zeros included, whatever
// the leading dimensions; a local node's blocks as before.
TEST(ElementTransformNode, SquareBlocksHaveTheBitsOfTheDenseProducts) {
  typedef ZKElementTransform<3, 3, 6, 6> Tr;
  RM T(6, 6);
  const double c = 0.6, s = 0.8, r[3][3] = {{c, s, 0.0}, {-s * c, c * c, s}, {s * s, -s * c, c}};
  for (int b = 0; b < 2; ++b)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) T(3 * b + i, 3 * b + j) = r[i - 1][j - 1];
  RM K(12, 12);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) K(i, j) = (i * j) % 5 == 0 ? ((i + j) % 2 ? -0.0 : 0.0) : std::sin(i + 0.3 * j) * 1e3;
  RM w1(6, 6), w2(6, 6), w3(6, 6), w4(6, 6), B(6, 6), TtB(6, 6), TtBT(6, 6);
  for (const std::initializer_list<unsigned>& flags : {std::initializer_list<unsigned>{0, 0}, {0x3f, 0}}) {
    ZKElement e;
    set_local_flags(e, flags);
    RM got(12, 12);
    Tr::matrix_at_node(2, &e, got, K, w1, w2, w3, w4, &T);
    const bool first_local = *flags.begin() != 0;
    for (int bi = 0; bi < 2; ++bi)
      for (int bj = 0; bj < 2; ++bj) {
        extraction(K, 6 * bi + 1, 6 * bj + 1, B);
        const bool li = first_local && bi == 0, lj = first_local && bj == 0;
        RM want = B;
        if (!li && !lj) {
          transp_multiplication(T, B, TtB);
          multiplication(TtB, T, TtBT);
          want = TtBT;
        } else if (li && !lj) {
          multiplication(B, T, want);
        } else if (!li && lj) {
          transp_multiplication(T, B, want);
        }
        for (int i = 1; i <= 6; ++i)
          for (int j = 1; j <= 6; ++j) {
            const double a = got(6 * bi + i, 6 * bj + j), w = want(i, j);
            EXPECT_EQ(std::memcmp(&a, &w, sizeof a), 0) << bi << bj << " (" << i << "," << j << ") " << a << " " << w;
          }
      }
  }
}

// Shell director form, node 1 local (5 dofs), node 2 global (6 dofs): V1 row 2 =
// (0.6, 0.8, 0), V2 row 2 = (-0.8, 0.6, 0), row 1 = (0, 0, 1) and (1, 0, 0).
TEST(ElementTransformNode, DirectorForm) {
  typedef ZKElementTransform<3, 3, 5, 6> Tr;
  ZKElement e;
  set_local_flags(e, {0x3F, 0});
  const RM V1 = matrix(2, 3, {0, 0, 1, 0.6, 0.8, 0});
  const RM V2 = matrix(2, 3, {1, 0, 0, -0.8, 0.6, 0});

  // Vector: node 2 gets (u, 9 v1 + 10 v2) = (6, 7, 8, 5.4 - 8, 7.2 + 6, 0); with every
  // node transformed node 1 gets (1, 2, 3, 4 (0,0,1) + 5 (1,0,0)) = (1, 2, 3, 5, 0, 4).
  const double local[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const RCV source(10, local);
  RCV b(5), Ftb(6);
  RM F(5, 6);
  RCV mixed(11), global(12);
  Tr::vector_at_node(2, &e, mixed, source, b, Ftb, V1, V2, F, 0);
  expect_matrix(mixed, 11, 1, {1, 2, 3, 4, 5, 6, 7, 8, -2.6, 13.2, 0}, "vector mixed");
  Tr::vector_at_node(2, &e, global, source, b, Ftb, V1, V2, F, 1);
  expect_matrix(global, 12, 1, {1, 2, 3, 5, 0, 4, 6, 7, 8, -2.6, 13.2, 0}, "vector all nodes");

  // Matrix: source = I10 plus coupling entries (1,6) = (6,1) = 1 and (4,9) = (9,4) = 2.
  // (1,1) block I5; (2,2) F2^T F2 = diag(1,1,1, v1 v1^T + v2 v2^T) = diag(1,1,1,1,1,0);
  // (1,2) = B12 F2: row 1 = e1^T, row 4 = 2 F2 row 4 = (0,0,0, 1.2, 1.6, 0); (2,1) its transpose.
  RM K(10, 10);
  for (int i = 1; i <= 10; ++i) K(i, i) = 1;
  K(1, 6) = K(6, 1) = 1;
  K(4, 9) = K(9, 4) = 2;
  std::vector<double> expected(11 * 11, 0.0);
  auto at = [&](int i, int j) -> double& { return expected[(i - 1) * 11 + (j - 1)]; };
  for (int i = 1; i <= 10; ++i) at(i, i) = 1;
  at(1, 6) = at(6, 1) = 1;
  at(4, 9) = at(9, 4) = 1.2;
  at(4, 10) = at(10, 4) = 1.6;
  RM w1(5, 5), w2(5, 6), w3(6, 5), w4(6, 6), Fi(5, 6), Fj(5, 6);
  RM result(11, 11);
  Tr::matrix_at_node(2, &e, result, K, w1, w2, w3, w4, V1, V2, Fi, Fj);
  expect_matrix(result, 11, 11, expected, "matrix mixed");
}

// Shell form, one shell node of thickness t = 2 with axes along global X, Y, Z: element
// node 1 is its top node, node 2 its bottom node (sign -1).
// G2L (5 x 6) = [I/2, I/2; e1^T/2, -e1^T/2; -e2^T/2, e2^T/2]; for local displacements the
// 5 x 5 G2L_local has rows (.5,0,0,.5,0), (0,.5,0,0,.5), (0,0,1,0,0), (.5,0,0,-.5,0), (0,-.5,0,0,.5).
struct ShellCase {
  const char* name;
  unsigned flags;                 // top and bottom node
  int g2l_columns;                // 6 global, 5 local
  std::vector<double> g2l;        // by rows
  std::vector<double> vector;     // G^T (1,2,3,4,5)
};
// Global: G^T b = (.5*1 + .5*4, .5*2 - .5*5, .5*3, .5*1 - .5*4, .5*2 + .5*5, .5*3).
// Local: G^T b = (2.5, -1.5, 3, -1.5, 3.5); the bottom node takes 2 places.
const ShellCase kShell[] = {
    {"global", 0, 6, {.5, 0, 0, .5, 0, 0, 0, .5, 0, 0, .5, 0, 0, 0, .5, 0, 0, .5,  //
                      .5, 0, 0, -.5, 0, 0, 0, -.5, 0, 0, .5, 0},
     {2.5, -1.5, 1.5, -1.5, 3.5, 1.5}},
    {"local", 0x7, 5, {.5, 0, 0, .5, 0, 0, .5, 0, 0, .5, 0, 0, 1, 0, 0, .5, 0, 0, -.5, 0, 0, -.5, 0, 0, .5},
     {2.5, -1.5, 3, -1.5, 3.5}},
};

TEST(ElementTransformNode, ShellForm) {
  typedef ZKElementTransform<3, 3, 5, 6> Tr;
  AB_UM<int, int> top, bottom, signs;
  top.SetSize(1, -1);
  bottom.SetSize(1, -1);
  signs.SetSize(2, -1);
  top(1) = 1;
  bottom(1) = 2;
  signs(1) = 1;
  signs(2) = -1;
  const double values[] = {1, 2, 3, 4, 5};
  const RCV source(5, values);
  for (const ShellCase& c : kShell) {
    ZKElement e;
    set_local_flags(e, {c.flags, c.flags});
    AO_RM<RM, RM&> g2l;
    g2l.SetSize(1, -1);
    g2l(1) = matrix(5, c.g2l_columns, c.g2l);
    RCV b(5), Gtb(6), result;
    RM G(5, 6);
    Tr::vector_at_node(2, &e, result, source, b, Gtb, G, &g2l, top, bottom, signs);
    expect_matrix(result, static_cast<int>(c.vector.size()), 1, c.vector, c.name);
  }

  // Matrix of the global case from the identity: G^T G. Columns of G: c1 = (.5,0,0,.5,0),
  // c2 = (0,.5,0,0,-.5), c3 = c6 = (0,0,.5,0,0), c4 = (.5,0,0,-.5,0), c5 = (0,.5,0,0,.5);
  // c1.c1 = c2.c2 = c4.c4 = c5.c5 = .5, c3.c3 = c3.c6 = c6.c6 = .25, c1.c4 = c2.c5 = 0.
  ZKElement e;
  set_local_flags(e, {0, 0});
  AO_RM<RM, RM&> g2l;
  g2l.SetSize(1, -1);
  g2l(1) = matrix(5, 6, kShell[0].g2l);
  RM I(5, 5);
  for (int i = 1; i <= 5; ++i) I(i, i) = 1;
  RM B(5, 5), Gk(5, 6), Gm(5, 6), GtB(6, 5), C(6, 6), result;
  Tr::matrix_at_node(2, &e, result, I, B, Gk, Gm, GtB, C, &g2l, top, bottom, signs);
  expect_matrix(result, 6, 6,
                {.5, 0, 0, 0, 0, 0,  //
                 0, .5, 0, 0, 0, 0,  //
                 0, 0, .25, 0, 0, .25,  //
                 0, 0, 0, .5, 0, 0,  //
                 0, 0, 0, 0, .5, 0,  //
                 0, 0, .25, 0, 0, .25},
                "matrix");

  // Differing flag words of the top and the bottom node: assertion error, result untouched.
  ZKElement bad;
  set_local_flags(bad, {0x7, 0});
  RM untouched(1, 1);
  try {
    Tr::matrix_at_node(2, &bad, untouched, I, B, Gk, Gm, GtB, C, &g2l, top, bottom, signs);
    ADD_FAILURE() << "differing flags accepted";
  } catch (ZKException* x) {
    EXPECT_EQ(x->get_exception_id(), 303);
    x->Delete();
  }
  EXPECT_EQ(untouched.rows(), 1);
}

// Shell node matrices. Axes along X, Y, Z with t = 2 give the G2L of the shell-form cases;
// axes rotated about Z (e1 = (0.6, 0.8, 0), e2 = (-0.8, 0.6, 0)) with t = 4:
// L2G(1,4) = (t/2) e1x = 1.2, L2G(4,5) = (t/2) e2x = -1.6, G2L(4,1) = e1x / t = 0.15,
// L2G_local(2,5) = -t/2 = -2; by hand G2L L2G = I5 and G2L_local L2G_local = I5.
TEST(ElementTransformNode, ShellNodeMatrices) {
  typedef ZKElementTransform<3, 3, 5, 6> Tr;
  RM l2g_local, l2g, g2l_local, g2l;
  Tr::calculate_coords_transf_L2G_and_G2L_matrix(2.0, matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), l2g_local, l2g,
                                                 g2l_local, g2l);
  expect_matrix(g2l, 5, 6, kShell[0].g2l, "G2L axes XYZ");
  expect_matrix(g2l_local, 5, 5, kShell[1].g2l, "G2L_local axes XYZ");

  Tr::calculate_coords_transf_L2G_and_G2L_matrix(4.0, matrix(3, 3, {0.6, -0.8, 0, 0.8, 0.6, 0, 0, 0, 1}), l2g_local,
                                                 l2g, g2l_local, g2l);
  EXPECT_NEAR(l2g(1, 4), 1.2, 1e-12);
  EXPECT_NEAR(l2g(4, 5), -1.6, 1e-12);
  EXPECT_NEAR(g2l(4, 1), 0.15, 1e-12);
  EXPECT_NEAR(l2g_local(2, 5), -2.0, 1e-12);
  RM product(5, 5), product_local(5, 5);
  multiplication(g2l, l2g, product);
  multiplication(g2l_local, l2g_local, product_local);
  const std::vector<double> I5 = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  expect_matrix(product, 5, 5, I5, "G2L L2G");
  expect_matrix(product_local, 5, 5, I5, "G2L_local L2G_local");
}

}  // namespace
