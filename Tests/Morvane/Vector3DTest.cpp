// The three-dimensional vector: products, differences, rotations and its record.
#include <gtest/gtest.h>

#include <cmath>

#include "Project/MvVector3D.h"
#include "ProjectTestSupport.h"

using namespace mv_test;

namespace {

// The tolerance is absolute and leaves room for rounding: the cosine of a computed quarter turn is
// about 6e-17, not 0. The id is not compared here.
void expect_vector(const Mv_Vector3D& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, 1e-15);
  EXPECT_NEAR(v.y, y, 1e-15);
  EXPECT_NEAR(v.z, z, 1e-15);
}

}  // namespace

TEST(MvVector3D, CrossAndDifference) {
  const Mv_Vector3D ex(1, 0, 0), ey(0, 1, 0);
  expect_vector(ex.cross(ey), 0, 0, 1);
  expect_vector(ey.cross(ex), 0, 0, -1);
  Mv_Vector3D a(1, 2, 3), b(1, 1, 1);
  // Nonzero ids on both operands show that a result's id of 0 is not carried over from either.
  a.id = 4;
  b.id = 5;
  const Mv_Vector3D d = a.subtract(b);
  expect_vector(d, 0, 1, 2);
  EXPECT_EQ(d.id, 0);
  EXPECT_EQ(a.cross(b).id, 0);
}

TEST(MvVector3D, Rotation) {
  const double half_pi = std::acos(0.0);
  // Angles are in radians about x, y and z. The third case fixes the order of the first two: x
  // takes (0, 1, 0) to (0, 0, 1), then y takes that to (1, 0, 0); y first would end at (0, 0, 1).
  const struct {
    Mv_Vector3D v;
    double a, b, c;
    double x, y, z;
  } cases[] = {{{1, 0, 5}, 0, 0, half_pi, 0, 1, 5},
               {{0, 1, 0}, half_pi, 0, 0, 0, 0, 1},
               {{0, 1, 0}, half_pi, half_pi, 0, 1, 0, 0},
               {{1, 0, 0}, 0, half_pi, 0, 0, 0, -1}};
  for (const auto& c : cases) {
    // rotate changes the vector itself as well as returning the result, so each case works on a
    // copy.
    Mv_Vector3D v = c.v;
    v.id = 7;
    const Mv_Vector3D r = v.rotate(c.a, c.b, c.c);
    expect_vector(v, c.x, c.y, c.z);
    expect_vector(r, c.x, c.y, c.z);
    EXPECT_EQ(v.id, 0);
  }
}

TEST(MvVector3D, RecordKeepsEveryBit) {
  Mv_Vector3D v(0.1, -1e-300, 3.0 / 7.0);
  v.id = 7;
  Mv_AnalysisGeneralInfo info;
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    info.Serialize(ar);
    v.Serialize(ar);
  });
  // Stored alone, info gives the length of the prefix to cut off before the vector's record.
  const Bytes info_bytes = zk_test::store_bytes([&](CArchive& ar) { info.Serialize(ar); });
  EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(info_bytes.size()), bytes.end()),
            cat({u32(1), i32(7), f64(0.1), f64(-1e-300), f64(3.0 / 7.0)}));
  Mv_Vector3D back;
  // Loading follows the storing order, so info must be read first to reach the vector.
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    info.Serialize(ar);
    back.Serialize(ar);
  });
  EXPECT_EQ(back.id, 7);
  // Compared exactly: 0.1 and 3/7 have no finite binary form, and -1e-300 would become zero in
  // single precision.
  EXPECT_EQ(back.x, 0.1);
  EXPECT_EQ(back.y, -1e-300);
  EXPECT_EQ(back.z, 3.0 / 7.0);
  // Copying keeps the id, unlike subtract, cross and rotate.
  const Mv_Vector3D copy(back);
  EXPECT_EQ(copy.id, 7);
}
