// Local frames of plane and line elements against hand-computed rotation matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "ModelTestFixture.h"
#include "ZKElementTransform/ZKElementTransform.h"

namespace {

typedef double M3[3][3];

void set(RM& T, const M3& v) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) T(i + 1, j + 1) = v[i][j];
}
void expect_rows(const RM& T, const M3& v, const char* name) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(T(i + 1, j + 1), v[i][j], 1e-12) << name << " (" << i + 1 << "," << j + 1 << ")";
}

TEST(ElementTransform, PlaneRule2D) {
  RM T(2, 2);
  T(1, 1) = 3.0;
  T(1, 2) = 4.0;
  EXPECT_DOUBLE_EQ((ZKElementTransform<2, 2, 2, 2>::calculate_coords_transf_matrix(T)), 5.0);
  EXPECT_DOUBLE_EQ(T(1, 1), 0.6);
  EXPECT_DOUBLE_EQ(T(1, 2), 0.8);
  EXPECT_DOUBLE_EQ(T(2, 1), -0.8);
  EXPECT_DOUBLE_EQ(T(2, 2), 0.6);
  RM B(2, 2);
  B(1, 1) = 3.0;
  B(1, 2) = 4.0;
  EXPECT_DOUBLE_EQ((ZKElementTransform<2, 2, 4, 4>::calculate_coords_beam_transf_matrix(B)), 5.0);
  EXPECT_DOUBLE_EQ(B(2, 1), -0.8);
}

const double s = 1.0 / std::sqrt(2.0);

struct PlaneCase {
  const char* name;
  M3 in;        // rows a, b, reference
  double size;  // (|a| + |b|) / 2
  M3 frame;     // expected local axes as rows
};
// Hand calculation, case "tilted": a = (1,0,0), b = (0,1,1): n = a x b / |a x b| =
// (0,-1,1)/sqrt2; global X projected: (1 - 0, 0, 0) = (1,0,0); y = n x x = (0,1,1)/sqrt2.
// Case "reference": r = (1,1,0) in the xy plane: x = r/|r|; y = n x x with n = (0,0,1).
// Case "reference_normal": r along n is ignored and X projected is used.
// Case "normal_along_x": n = (1,0,0): Y projected (0,1,0); y = n x (0,1,0) = (0,0,1).
const PlaneCase kPlane[] = {
    {"tilted", {{1, 0, 0}, {0, 1, 1}, {0, 0, 0}}, (1.0 + std::sqrt(2.0)) / 2, {{1, 0, 0}, {0, s, s}, {0, -s, s}}},
    {"reference", {{2, 0, 0}, {0, 2, 0}, {1, 1, 0}}, 2.0, {{s, s, 0}, {-s, s, 0}, {0, 0, 1}}},
    {"reference_normal", {{2, 0, 0}, {0, 2, 0}, {0, 0, 5}}, 2.0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"normal_along_x", {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, 1.0, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
};

TEST(ElementTransform, PlaneRule3D) {
  for (const PlaneCase& c : kPlane) {
    RM T(3, 3);
    set(T, c.in);
    EXPECT_NEAR((ZKElementTransform<3, 3, 3, 3>::calculate_coords_transf_matrix(T)), c.size, 1e-12) << c.name;
    expect_rows(T, c.frame, c.name);
    RM T6(3, 3);
    set(T6, c.in);
    ZKElementTransform<3, 3, 6, 6>::calculate_coords_transf_matrix(T6);
    expect_rows(T6, c.frame, c.name);
  }
}

// Line rule: e = (0,0,2) (a column), r = (1,0,0): y = r x e = (0,-2,0), z = e x y =
// (4,0,0); size = 2 + 2 + 4 = 8; frame rows (0,0,1), (0,-1,0), (1,0,0).
// e = (1,1,0), r = (0,0,1): y = r x e = (-1,1,0), z = e x y = (0,0,2); size = 2 sqrt2 + 2.
TEST(ElementTransform, LineRule3D) {
  struct Case {
    const char* name;
    M3 in;
    double size;
    M3 frame;
  };
  const Case cases[] = {
      {"column", {{0, 0, 2}, {0, 0, 0}, {1, 0, 0}}, 8.0, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
      {"diagonal_beam", {{1, 1, 0}, {0, 0, 0}, {0, 0, 1}}, 2 * std::sqrt(2.0) + 2, {{s, s, 0}, {-s, s, 0}, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    RM T(3, 3);
    set(T, c.in);
    EXPECT_NEAR((ZKElementTransform<3, 3, 3, 3>::calculate_coords_beam_transf_matrix(T)), c.size, 1e-12) << c.name;
    expect_rows(T, c.frame, c.name);
  }
}

TEST(ElementTransform, GapAndPlaneInSpaceInstancesHaveNoCoordinateRule) {
  RM T(3, 3);
  RaisedError r = raised([&] { ZKElementTransform<3, 3, 2, 3>::calculate_coords_transf_matrix(T); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("Assertion error in expression: 0"), std::string::npos);
  EXPECT_EQ(raised([&] { ZKElementTransform<3, 3, 2, 2>::calculate_coords_transf_matrix(T); }).number, 303);
  EXPECT_EQ((ZKElementTransform<3, 3, 5, 6>::NUMBER_OF_LOCAL_ELEMENT_DOFS_PER_NODE), 5);
  EXPECT_EQ((ZKElementTransform<3, 3, 5, 6>::NUMBER_OF_GLOBAL_ELEMENT_DOFS_PER_NODE), 6);
}

}  // namespace
