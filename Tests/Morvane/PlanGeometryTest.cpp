// Plan geometry values: matching with tolerance, line angles, points on segments, the
// even-odd rectangle test, copies and the archive records.
#include <gtest/gtest.h>

#include <cmath>

#include "Project/MvPlanGeometry.h"
#include "ProjectTestSupport.h"

using namespace mv_test;

namespace {
constexpr double kPi = 3.141592653589793;

// Gives no tolerance, so the ends take the point class's default; tests that need another build
// their points themselves.
Mv_Line2D line(double x1, double y1, double x2, double y2) {
  return Mv_Line2D(Mv_Point2D(x1, y1), Mv_Point2D(x2, y2));
}
}  // namespace

TEST(MvLine2D, EqualityIgnoresDirectionWithInclusiveTolerance) {
  const Mv_Line2D a = line(0, 0, 1, 0);
  EXPECT_TRUE(a == line(1, 0, 0, 0));
  // Both ends are off by exactly 0.005, the largest difference that still matches. The other
  // coordinate is 0, so the subtraction adds no rounding that could upset the inclusive limit.
  EXPECT_TRUE(a == line(0.005, 0, 1, -0.005));
  EXPECT_FALSE(a == line(0.0051, 0, 1, 0));
  EXPECT_TRUE(a != line(0, 0, 1, 0.0051));
}

// The angle is that of the direction from the given end towards the other, counted from 0 up to 2
// pi, so straight down is 3 pi / 2 and not -pi / 2. A zero-length line yields 0, while MV_NO_ANGLE
// is kept for a point on neither end.
TEST(MvLine2D, AngleAtAnEnd) {
  const struct {
    Mv_Line2D l;
    Mv_Point2D at;
    double angle;
  } cases[] = {
      {line(0, 0, 0, -1), Mv_Point2D(0, 0), 3 * kPi / 2},  // going down from the point
      {line(0, 0, 0, -1), Mv_Point2D(0, -1), kPi / 2},     // from the other end: up
      {line(0, 0, 1, 1), Mv_Point2D(0, 0), kPi / 4},
      {line(0, 0, -1, 0), Mv_Point2D(0, 0), kPi},
      {line(2, 2, 2, 2), Mv_Point2D(2, 2), 0.0},           // zero vector
      {line(0, 0, 1, 0), Mv_Point2D(0.5, 0), MV_NO_ANGLE},  // neither end
  };
  for (const auto& c : cases) EXPECT_NEAR(c.l.angle_at(c.at), c.angle, 1e-12);
}

TEST(MvLine2D, AngleBetweenLinesAtTheirCommonEnd) {
  const Mv_Line2D x = line(0, 0, 1, 0);
  const Mv_Line2D y = line(0, 0, 0, 1);
  EXPECT_NEAR(x.angle_between(y), kPi / 2, 1e-12);      // the other turns counter-clockwise
  // The result is the other line's angle less this one's, brought into the range from 0: 0 - pi /
  // 2 becomes 3 pi / 2. Swapping the lines therefore gives the rest of the full turn.
  EXPECT_NEAR(y.angle_between(x), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(x.angle_between(line(0, 1, 0, 0)), kPi / 2, 1e-12);  // common end is other's end
  EXPECT_EQ(x.angle_between(line(1, 0, 0, 0)), 0.0);    // equal lines
  // No common end, so there is no angle to measure.
  EXPECT_EQ(x.angle_between(line(5, 5, 6, 6)), MV_NO_ANGLE);
}

TEST(MvLine2D, OtherEnd) {
  const Mv_Line2D a = line(0, 0, 1, 0);
  EXPECT_EQ(a.other_end(Mv_Point2D(0.004, 0)).x, 1.0);
  EXPECT_EQ(a.other_end(Mv_Point2D(1, 0.004)).x, 0.0);
  // A point on neither end is not reported: the line's second end comes back, so a caller has to
  // know that its point is an end.
  EXPECT_EQ(a.other_end(Mv_Point2D(0.5, 0)).x, 1.0);
}

TEST(MvLine2D, ContainsPointStrictlyBetweenItsEnds) {
  const Mv_Line2D a = line(0, 0, 1, 0);
  EXPECT_FALSE(a.contains_point(Mv_Point2D(0, 0), 0.01));
  EXPECT_FALSE(a.contains_point(Mv_Point2D(1, 0), 0.01));
  // Here the tolerance is exclusive, unlike in the equality of lines: a distance of 0.0099 is on
  // the segment, 0.01 is not.
  EXPECT_TRUE(a.contains_point(Mv_Point2D(0.5, 0.0099), 0.01));
  EXPECT_FALSE(a.contains_point(Mv_Point2D(0.5, 0.01), 0.01));
  EXPECT_FALSE(a.contains_point(Mv_Point2D(1.5, 0), 0.01));  // beyond the end
  // A vertical line has no extent in x to divide by, so the position along it comes from y: 1.5 /
  // 2 = 0.75, between the ends.
  EXPECT_TRUE(line(0, 0, 0, 2).contains_point(Mv_Point2D(0.001, 1.5), 0.01));  // r from y
  // A segment no longer than the tolerance in both axes contains nothing.
  EXPECT_FALSE(line(0, 0, 0.005, 0.005).contains_point(Mv_Point2D(0.0025, 0.0025), 0.01));
  // A zero-length segment: only a point matching both ends.
  EXPECT_TRUE(line(1, 1, 1, 1).contains_point(Mv_Point2D(1.004, 1), 0.01));
}

// With two edges in and two out, a point on the common edge of adjoining rectangles belongs to one
// of them only: x = 2 is outside this one but would be inside a neighbour starting there.
TEST(MvQuad3D, EvenOddRuleCountsBottomAndLeftEdgesInside) {
  Mv_Quad3D r;
  const double corners[4][2] = {{2, 1}, {2, 0}, {0, 0}, {0, 1}};
  for (int i = 0; i < 4; ++i) r.corners[i] = Mv_Point3D(corners[i][0], corners[i][1], 0, 0.01);
  EXPECT_TRUE(r.contains_point(Mv_Point2D(1, 0.5)));
  EXPECT_TRUE(r.contains_point(Mv_Point2D(1, 0)));    // bottom edge
  EXPECT_TRUE(r.contains_point(Mv_Point2D(0, 0.5)));  // left edge
  EXPECT_FALSE(r.contains_point(Mv_Point2D(1, 1)));   // top edge
  EXPECT_FALSE(r.contains_point(Mv_Point2D(2, 0.5)));  // right edge
  EXPECT_FALSE(r.contains_point(Mv_Point2D(3, 0.5)));
  // With no corners set the quad has no area and contains nothing, not even the origin.
  Mv_Quad3D empty(0.02);
  EXPECT_EQ(empty.corners[3].tolerance, 0.02);
  EXPECT_FALSE(empty.contains_point(Mv_Point2D(0, 0)));
}

// The three ways of copying differ. The copy constructor resets the tolerance and the conflict
// flag but keeps id and mark; assignment takes over the tolerance and the flag too; the class's
// copy function keeps the tolerance and returns a heap object that the caller deletes.
TEST(MvPoint2D, ToleranceAfterCopiesAndReading) {
  Mv_Point2D p(1.5, -2.0, 0.2);
  p.id = 7;
  p.marked = 1;
  p.in_conflict = 1;
  const Mv_Point2D constructed(p);
  EXPECT_EQ(constructed.tolerance, MV_POINT_TOLERANCE);
  EXPECT_EQ(constructed.in_conflict, 0);
  EXPECT_EQ(constructed.marked, 1);
  EXPECT_EQ(constructed.id, 7);
  Mv_Point2D assigned;
  assigned = p;
  EXPECT_EQ(assigned.tolerance, 0.2);
  EXPECT_EQ(assigned.in_conflict, 1);
  ZKObject* copy = p.get_copy_constructor_ptr()(p);
  EXPECT_EQ(dynamic_cast<Mv_Point2D*>(copy)->tolerance, 0.2);
  delete copy;

  const Bytes bytes = zk_test::store(p);
  // Two schema numbers, the id and the coordinates, 28 bytes in all; tolerance, mark and conflict
  // flag are not stored.
  EXPECT_EQ(bytes, cat({u32(2), u32(2), i32(7), f64(1.5), f64(-2.0)}));
  // Starts with a tolerance and a mark unlike the defaults, so the checks show that reading resets
  // them and does not merely leave them alone.
  Mv_Point2D back(0, 0, 0.3);
  back.marked = 1;
  zk_test::load(bytes, back);
  EXPECT_EQ(back.tolerance, MV_POINT_TOLERANCE);
  EXPECT_EQ(back.marked, 0);
  EXPECT_EQ(back.x, 1.5);
}

TEST(MvPoint3D, RecordKeepsTheTolerance) {
  Mv_Point3D p(1, 2, 3, 0.05);
  p.id = 4;
  p.marked = 1;
  const Bytes bytes = zk_test::store(p);
  // The tolerance of 0.05 is not in the record, so the point read back has its own 0.01.
  EXPECT_EQ(bytes, cat({u32(2), u32(2), i32(4), f64(1), f64(2), f64(3)}));
  Mv_Point3D back;
  EXPECT_EQ(back.tolerance, 0.01);
  back.marked = 1;
  zk_test::load(bytes, back);
  EXPECT_EQ(back.z, 3.0);
  EXPECT_EQ(back.marked, 0);
  EXPECT_EQ(back.tolerance, 0.01);
}

// A line takes over its end points whole, tolerance and mark included, where the point's copy
// constructor would reset the tolerance. Copying the line keeps them as well, but the record drops
// them, and the use count too.
TEST(MvLine2D, RecordAndCopies) {
  Mv_Point2D a(0, 0, 0.1), b(3, 4, 0.2);
  a.marked = 1;
  Mv_Line2D l(a, b);
  EXPECT_EQ(l.start.tolerance, 0.1);
  EXPECT_EQ(l.start.marked, 1);
  EXPECT_EQ(l.id, 0);
  l.id = 9;
  l.area_use_count = 2;
  const Mv_Line2D copy(l);
  EXPECT_EQ(copy.end.tolerance, 0.2);
  EXPECT_EQ(copy.area_use_count, 2);

  const Bytes bytes = zk_test::store(l);
  // Line schema and ZKObject's, the id, then the two point records (the point class
  // carries its schema at its first object only).
  EXPECT_EQ(bytes, cat({u32(2), u32(2), i32(9), u32(2), i32(0), f64(0), f64(0), i32(0), f64(3), f64(4)}));
  Mv_Line2D back;
  back.marked = 1;
  zk_test::load(bytes, back);
  EXPECT_EQ(back.id, 9);
  EXPECT_EQ(back.end.y, 4.0);
  // The default and not the 0.2 of the stored end, as for a point read by itself.
  EXPECT_EQ(back.end.tolerance, MV_POINT_TOLERANCE);
  EXPECT_EQ(back.marked, 0);
}

// The receiving container is told no element class beforehand: it takes the class from the record
// and creates the objects itself.
TEST(MvObjectContainer, RoundTripCreatesItsObjectsByClass) {
  Mv_ObjectContainer c;
  c.tag = 42;
  for (int i = 0; i < 3; ++i) {
    auto* p = new Mv_Point3D(i, 2.0 * i, 0.5, 0.01);
    p->id = i + 1;
    EXPECT_TRUE(c.add(p));
  }
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { c.Serialize(ar); });
  // count, tag, the element class's schema, then a new-class tag.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14), cat({i32(3), i32(42), i32(2), u16(0xFFFF)}));
  Mv_ObjectContainer back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  ASSERT_EQ(back.count, 3);
  EXPECT_EQ(back.tag, 42);
  EXPECT_EQ(back.element_class, Mv_Point3D::GetThisClass());
  auto* last = dynamic_cast<Mv_Point3D*>(back.objects[2]);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->id, 3);
  // The third point was made with i = 2, hence id 3 and y = 2.0 x 2 = 4.
  EXPECT_EQ(last->y, 4.0);
}

TEST(MvObjectContainer, HoldsTenAtMost) {
  Mv_ObjectContainer c;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(c.add(new Mv_Point3D(0, 0, 0, 0.01)));
  EXPECT_FALSE(c.add(new Mv_Point3D(0, 0, 0, 0.01)));
  EXPECT_EQ(c.count, 10);
  Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { c.Serialize(ar); });
  // The count comes first in the record with its low byte in front, so changing this one byte
  // turns 10 into 11.
  bytes[0] = 11;  // a count above ten is a damaged record
  Mv_ObjectContainer back;
  try {
    zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    FAIL() << "no archive error";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::badIndex);
    // The exception is caught by pointer and has to be released through its own Delete.
    e->Delete();
  }
  // The bad count is refused before it reaches the container, which stays empty.
  EXPECT_EQ(back.count, 0);
}
