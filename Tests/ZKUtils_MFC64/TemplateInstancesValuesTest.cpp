// The plain value types of the instances: tolerant equality, ordering by squared length
// or modulus, stream output, and arrays of them archived as raw bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "MFC/ZKTemplateInstances.h"
#include "ZKUtils/ZKComplex.h"
#include "ZKUtils/ZKPoint.h"

namespace {

struct Relation {
  // Kept as three separate flags because none follows from the others: two points may be equal and
  // still less, or unequal with neither less nor greater.
  bool unequal, less, greater;
};

template <class T>
Relation relation(const T& a, const T& b) {
  return {a != b, a < b, a > b};
}

// Checks the flags one by one, so a failure names both the case and the operator at fault.
void expect_relation(const Relation& got, const Relation& want, const char* what) {
  EXPECT_EQ(got.unequal, want.unequal) << what << ": unequal";
  EXPECT_EQ(got.less, want.less) << what << ": less";
  EXPECT_EQ(got.greater, want.greater) << what << ": greater";
}

// Coordinates are equal when both are below 2.2250738585072014e-303 in magnitude, or
// when |a - b| <= 2.220446049250313e-13 * (|a| + |b|).
TEST(TemplateInstanceValues, PointsCompareWithTheLeastTolerancesAndOrderBySquaredLength) {
  struct Case {
    const char* what;
    ZKPoint2D a, b;
    Relation want;
  };
  // Equality goes by coordinates and order by squared length, each with its own tolerance test, so
  // the two can disagree. For example {3, 4} and {4, 3} differ, but both have squared length 25,
  // so neither is less. In the second case the gap of 1e-15 is far below 4.44e-13, and the squared
  // lengths, about 2e-15 apart, are equal too.
  const std::vector<Case> cases = {
      {"same length, other direction", {3, 4}, {4, 3}, {true, false, false}},
      {"x within the relative tolerance", {1, 0}, {1 + 1e-15, 0}, {false, false, false}},
      // 4e-13 <= 2.22e-13 * 2 = 4.44e-13, 5e-13 is not.
      // Equal, yet the squared lengths 1 and 1 + 8e-13 are apart beyond 4.44e-13.
      {"at the relative bound", {1, 0}, {1 + 4e-13, 0}, {false, true, false}},
      {"beyond the relative bound", {1, 0}, {1 + 5e-13, 0}, {true, true, false}},
      {"both below the absolute floor", {1e-303, 0}, {-1e-303, 0}, {false, false, false}},
      // Unequal, but both squared lengths underflow to 0.
      {"one above the absolute floor", {3e-303, 0}, {0, 0}, {true, false, false}},
      // Squared lengths 1 and 1 + 2e-14 are equal within the tolerance.
      {"lengths equal within the tolerance", {1, 0}, {0, 1 + 1e-14}, {true, false, false}},
      {"shorter", {1, 0}, {0, 2}, {true, true, false}},
      {"longer", {-3, 0}, {0, 2}, {true, false, true}},
  };
  for (const Case& c : cases) {
    expect_relation(relation(c.a, c.b), c.want, c.what);
    // relation() uses only != among the equality operators, so == is checked separately as its
    // opposite.
    EXPECT_EQ(c.a == c.b, !c.want.unequal) << c.what;
  }
}

TEST(TemplateInstanceValues, SpacePointsLookAtAllThreeCoordinates) {
  struct Case {
    const char* what;
    ZKPoint3D a, b;
    Relation want;
  };
  // Differences sit in z, or need z to make the lengths match: 1 + 4 + 4 = 4 + 4 + 1 = 9. In the
  // second case 1 + 4 + 9 = 14 is less than 1 + 4 + 16 = 21. An operator that ignored z would fail
  // on it.
  const std::vector<Case> cases = {
      {"equal", {1, 2, 3}, {1, 2, 3 + 1e-15}, {false, false, false}},
      {"z differs", {1, 2, 3}, {1, 2, 4}, {true, true, false}},
      {"same length 9, other direction", {1, 2, 2}, {2, 2, 1}, {true, false, false}},
      {"9 against 12.25", {1, 2, 2}, {0, 0, 3.5}, {true, true, false}},
      {"12.25 against 9", {0, 0, -3.5}, {2, 1, 2}, {true, false, true}},
  };
  for (const Case& c : cases) expect_relation(relation(c.a, c.b), c.want, c.what);
}

// Equality as for points; the squared moduli are compared exactly.
TEST(TemplateInstanceValues, ComplexNumbersOrderByExactSquaredModulus) {
  struct Case {
    const char* what;
    ZKComplex a, b;
    Relation want;
  };
  // Numbers that are equal within the tolerance are neither less nor greater, even when their
  // exact squared moduli differ, as in the first case. Points behave differently: there an equal
  // pair can still be less. In the last case 1e-12 exceeds 2.22e-13 * 2, so the parts are unequal
  // and 5 against about 5 + 2e-12 decides.
  const std::vector<Case> cases = {
      {"equal within the tolerance", {1, 0}, {1 + 1e-15, 0}, {false, false, false}},
      {"same modulus 25, other parts", {3, 4}, {4, 3}, {true, false, false}},
      // 1 against 1 + 2e-14: unequal parts, so the exact moduli decide.
      {"moduli apart by 2e-14", {1, 0}, {0, 1 + 1e-14}, {true, true, false}},
      {"greater", {0, -2}, {1, 1}, {true, false, true}},
      {"imaginary part beyond the tolerance", {2, 1}, {2, 1 + 1e-12}, {true, true, false}},
  };
  for (const Case& c : cases) {
    expect_relation(relation(c.a, c.b), c.want, c.what);
    EXPECT_EQ(c.a == c.b, !c.want.unequal) << c.what;
  }
}

TEST(TemplateInstanceValues, PointsWriteTheirCoordinates) {
  std::ostringstream os;
  os << ZKPoint2D{1.5, -2} << ZKPoint3D{0.25, 3, -1};
  // The line break comes before each value and none follows the last one.
  EXPECT_EQ(os.str(), "\nZKPoint2D x: 1.5 y: -2\nZKPoint3D x: 0.25 y: 3 z: -1");
}

TEST(TemplateInstanceValues, ArraysUseTheElementComparisons) {
  AB_UM<ZKPoint2D, ZKPoint2D> a, b;
  a.Add({1, 0});
  // Not bitwise equal to 1, so the array comparison must call the element's operator and cannot
  // compare memory.
  b.Add({1 + 1e-15, 0});
  EXPECT_TRUE(a == b);
  b.Add({0, 1});
  EXPECT_TRUE(a < b);  // a proper prefix

  LAB_UM<ZKComplex, ZKComplex> c, d;
  c.Add({3, 4});
  d.Add({4, 3});
  // Unequal elements with the same modulus leave the arrays unequal and unordered, just like the
  // elements themselves.
  EXPECT_TRUE(c != d);
  EXPECT_FALSE(c < d);
  EXPECT_FALSE(c > d);
}

// ---- archives ----

typedef std::vector<unsigned char> Bytes;

// Appends the low n bytes of v, lowest first: put(b, 1, 4) adds 01 00 00 00. n may be at most 8,
// the width of v.
void put(Bytes& b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

Bytes store(ZKObject& o) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // Both heaps are static and shared by successive archives. Emptying them first keeps entries
    // from an earlier store or load out of this one, so the image does not depend on test order.
    ZKObject::class_version_heap_ptr->RemoveAll();
    ZKObject::class_name_heap_ptr->RemoveAll();
    o.Serialize(ar);
    // CArchive buffers its output; closing it moves the rest into the file before the length is
    // taken.
    ar.Close();
  }
  Bytes bytes(static_cast<std::size_t>(file.GetLength()));
  // Writing left the position at the end, so reading has to start over from the beginning.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

void load(const Bytes& bytes, ZKObject& o) {
  CMemFile file;
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  // Cleared for loading too, so the reader starts from the same empty state as the writer did.
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
  o.Serialize(ar);
}

// Bit patterns of the doubles used below.
constexpr uint64_t kOne = 0x3FF0000000000000, kTwo = 0x4000000000000000, kMinusHalf = 0xBFE0000000000000,
                   kThree = 0x4008000000000000, kZero = 0;

// Schema numbers of the array (1) and of ZKObject (2), the 16-bit count, the doubles.
Bytes expected_image(int count, std::initializer_list<uint64_t> doubles) {
  // The size is 4 + 4 + 2 + 8 per double, so two plane points give 10 + 32 = 42 bytes.
  Bytes b;
  put(b, 1, 4);
  put(b, 2, 4);
  put(b, count, 2);
  for (uint64_t d : doubles) put(b, d, 8);
  return b;
}

template <class A>
void expect_bitwise_round_trip(A& a, const Bytes& image) {
  const Bytes bytes = store(a);
  EXPECT_EQ(bytes, image);
  A back;
  load(bytes, back);
  // Ends the check on a wrong size before memcmp reads that many elements from both arrays.
  ASSERT_EQ(back.GetSize(), a.GetSize());
  // Compared as bytes because the elements' == is tolerant and would hide a small change in a
  // value.
  EXPECT_EQ(std::memcmp(back.GetData(), a.GetData(), sizeof(*a.GetData()) * a.GetSize()), 0);
}

TEST(TemplateInstanceValues, ArraysOfValueTypesArchiveTheirBytes) {
  AB_UM<ZKPoint2D, ZKPoint2D> points2;
  points2.Add({1, 2});
  points2.Add({-0.5, 0});
  // Doubles follow in element order and, within a point, x before y.
  expect_bitwise_round_trip(points2, expected_image(2, {kOne, kTwo, kMinusHalf, kZero}));

  AB_UM<ZKPoint3D, ZKPoint3D> points3;
  points3.Add({3, -0.5, 1});
  expect_bitwise_round_trip(points3, expected_image(1, {kThree, kMinusHalf, kOne}));

  AB_UM<ZKComplex, ZKComplex> numbers;
  numbers.Add({2, 3});
  numbers.Add({0, -0.5});
  expect_bitwise_round_trip(numbers, expected_image(2, {kTwo, kThree, kZero, kMinusHalf}));
}

TEST(TemplateInstanceValues, LargeArrayOfComplexNumbersRoundTrips) {
  LAB_UM<ZKComplex, ZKComplex> numbers;
  numbers.Add({1, -0.5});
  numbers.Add({3, 2});
  // The same layout as for AB_UM, so the large array writes its small count in 16 bits as well.
  expect_bitwise_round_trip(numbers, expected_image(2, {kOne, kMinusHalf, kThree, kTwo}));
}

TEST(TemplateInstanceValues, ObjectArraysOfPointArraysRoundTrip) {
  AO_UM<AB_UM<ZKPoint2D, ZKPoint2D>, AB_UM<ZKPoint2D, ZKPoint2D>&> outer;
  // Creates both inner arrays, so that outer[0] and outer[1] exist before anything is added to
  // them.
  outer.SetSize(2, -1);
  outer[0].Add({1, 2});
  outer[1].Add({3, -0.5});
  // Gives the inner arrays different lengths, 1 and 2, so swapped arrays or counts would be
  // noticed after loading.
  outer[1].Add({0, 1});
  const Bytes bytes = store(outer);
  AO_UM<AB_UM<ZKPoint2D, ZKPoint2D>, AB_UM<ZKPoint2D, ZKPoint2D>&> back;
  load(bytes, back);
  ASSERT_EQ(back.GetSize(), 2);
  // Needed before the last comparison, which reads two points from back[1].
  ASSERT_EQ(back[1].GetSize(), 2);
  EXPECT_EQ(std::memcmp(back[0].GetData(), outer[0].GetData(), sizeof(ZKPoint2D)), 0);
  EXPECT_EQ(std::memcmp(back[1].GetData(), outer[1].GetData(), 2 * sizeof(ZKPoint2D)), 0);
}

}  // namespace
