// The large array: 64-bit sizes, growth, comparison and the archive's 64-bit count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKLargeArrayBasicUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKComplex.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

typedef LAB_UM<int, int> IntArray;

// Schema numbers of a first LAB_UM in an archive: LAB_UM 1, ZKObject 2.
const Bytes kSchemas = cat({u32(1), u32(2)});

IntArray make(std::initializer_list<int> values) {
  IntArray a;
  for (int v : values) a.Add(v);
  return a;
}

}  // namespace

TEST(LargeArray, EmptyArrayBoundsAndAdds) {
  IntArray a;
  // The unsigned size 0 minus 1 wraps to 2^64 - 1, so a loop up to and including this bound would
  // not stop on an empty array. The one-based GetUpperBoundF gives 0 instead.
  EXPECT_EQ(a.GetUpperBound(), 18446744073709551615ULL);
  EXPECT_EQ(a.GetUpperBoundF(), 0u);
  IntArray empty;
  // Append returns the zero-based index at which the new elements start, which is the old size,
  // even if there are none. Add returns a zero-based index too, AddF a one-based one.
  EXPECT_EQ(a.Append(empty), 0u);
  EXPECT_EQ(a.Add(5), 0u);
  EXPECT_EQ(a.AddF(6), 2u);
  EXPECT_EQ(a.Append(empty), 2u);
  EXPECT_EQ(a.GetUpperBoundF(), 2u);
}

TEST(LargeArray, AnArrayAppendedToOrInsertedIntoItself) {
  IntArray a = make({1, 2, 3});
  // Trimming the spare room forces the append to reallocate while its source is the same array;
  // reading the source through the old block afterwards would be a use after free.
  a.FreeExtra();
  EXPECT_EQ(a.Append(a), 3u);
  EXPECT_EQ(std::vector<int>(a.GetData(), a.GetData() + a.GetSize()), (std::vector<int>{1, 2, 3, 1, 2, 3}));
  IntArray b = make({1, 2, 3});
  b.FreeExtra();
  // The source is all three original values, taken before the shift: 1, then 1 2 3, then the
  // displaced 2 3.
  b.InsertAt(1, &b);
  EXPECT_EQ(std::vector<int>(b.GetData(), b.GetData() + b.GetSize()), (std::vector<int>{1, 1, 2, 3, 2, 3}));
}

TEST(LargeArray, GrowthWithAutomaticStep) {
  // A full array of n grows by n / 8 within [4, 1024] when one element is added.
  struct Case {
    uint64_t full;
    uint64_t expected_max;
  };
  // 10 / 8 = 1 is raised to 4, giving 14; 100 / 8 = 12 gives 112; 10000 / 8 = 1250 is cut to 1024,
  // giving 11024.
  const Case cases[] = {{10, 14}, {100, 112}, {10000, 11024}};
  for (const Case& c : cases) {
    LAB_UM<double, double> a;
    a.SetSize(c.full, 0);
    ASSERT_EQ(a.GetMaxSize(), c.full);
    a.Add(1.0);
    EXPECT_EQ(a.GetMaxSize(), c.expected_max) << c.full;
    EXPECT_EQ(a.GetSize(), c.full + 1);
  }
}

TEST(LargeArray, ShrinkKeepsTheBlockAndZeroReleasesIt) {
  IntArray a;
  a.SetSize(50, -1);
  a.SetSize(20, -1);
  EXPECT_EQ(a.GetMaxSize(), 50u);
  a.SetSize(0, -1);
  EXPECT_EQ(a.GetMaxSize(), 0u);
  EXPECT_EQ(a.GetData(), nullptr);

  a = make({1, 2, 3, 4});
  // SoftRemoveAll drops the elements but keeps the block, unlike SetSize(0), which releases it.
  a.SoftRemoveAll();
  EXPECT_NE(a.GetData(), nullptr);
  a.FreeExtra();  // size 0 with storage: released
  EXPECT_EQ(a.GetData(), nullptr);
  a.Add(9);
  EXPECT_EQ(a(1), 9);
}

TEST(LargeArray, ZeroAndFillTouchOnlyNewElements) {
  LAB_UM<unsigned char, unsigned char> a;
  a.SetSize(8, -1);
  std::memset(a.GetData(), 0x11, 8);
  // The block still has room for 8, so index 4 can be looked at through GetData although it now
  // lies past the size.
  a.SetSizeAndFill(4, 0xAB, -1);  // shrinking fills nothing
  EXPECT_EQ(a.GetData()[4], 0x11);
  // Growing from 4 to 6 fills indexes 4 and 5 only; index 3 keeps its 0x11.
  a.SetSizeAndFill(6, 0xAB, -1);
  EXPECT_EQ(a[3], 0x11);
  EXPECT_EQ(a[4], 0xAB);
  EXPECT_EQ(a[5], 0xAB);
  a.SetSizeAndZero(8, -1);
  EXPECT_EQ(a[6], 0);
  EXPECT_EQ(a[5], 0xAB);
}

TEST(LargeArray, MoveHandsOverTheBlock) {
  IntArray src = make({1, 2, 3});
  // The size stays 3, so this changes only the grow-by value and leaves the block of 5 in place.
  src.SetSize(3, 7);  // grow-by 7
  const int* block = src.GetData();
  IntArray dst(std::move(src));
  EXPECT_EQ(dst.GetData(), block);
  EXPECT_EQ(dst.GetSize(), 3u);
  EXPECT_EQ(src.GetData(), nullptr);
  EXPECT_EQ(src.GetSize(), 0u);
  EXPECT_EQ(src.GetMaxSize(), 0u);
  // Block of 5 (Adds: 1, then 1 + 4); grow-by 0 after the move: the automatic step of 4.
  dst.SetSize(8, -1);
  // 5 + 4 = 9 is enough for 8 elements. Had the grow-by of 7 moved along with the block, the
  // result would be 12.
  EXPECT_EQ(dst.GetMaxSize(), 9u);
}

TEST(LargeArray, FailedAllocationKeepsTheArray) {
  LAB_UM<double, double> a;
  a.Add(1.5);
  a.Add(2.5);
  try {
    // 2^62 elements of 8 bytes are 2^65 bytes, which a 64-bit product wraps to 0. The request has
    // to be refused rather than turned into a tiny block.
    a.SetSize(1ULL << 62, -1);  // more bytes than an address space holds
    FAIL() << "no error";
  } catch (ZKAllocExc* e) {
    EXPECT_EQ(e->get_exception_id(), 401);
    delete e;  // not auto-delete
  }
  EXPECT_EQ(a.GetSize(), 2u);
  EXPECT_EQ(a[1], 2.5);
}

TEST(LargeArray, ArraysOfDifferentLengthsAreUnequal) {
  const IntArray a = make({1, 2, 3});
  const IntArray longer = make({1, 2, 3, 0});
  const IntArray bigger = make({1, 3, 0});
  const IntArray empty;
  EXPECT_TRUE(a == make({1, 2, 3}));
  EXPECT_FALSE(a == longer);
  EXPECT_FALSE(longer == a);
  EXPECT_FALSE(empty == a);
  // The first differing element decides, 2 against 3; both arrays have the same length.
  EXPECT_TRUE(a < bigger);
  EXPECT_TRUE(bigger > a);
  EXPECT_FALSE(a < a);
  // A proper prefix orders first; neither operand is read beyond its end.
  EXPECT_TRUE(a < longer);
  EXPECT_TRUE(longer > a);
  EXPECT_TRUE(empty < a);
}

TEST(LargeArray, ComplexElementsCompareWithinTolerance) {
  LAB_UM<ZKComplex, ZKComplex> a, b;
  a.Add(ZKComplex{1.0, 2.0});
  // A difference of 1e-14 counts as equal, and equal elements must then be neither less nor
  // greater.
  b.Add(ZKComplex{1.0 + 1e-14, 2.0});
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(a > b);
  b[0] = ZKComplex{2.0, 0.0};  // |b|^2 = 4 < |a|^2 = 5
  EXPECT_TRUE(a > b);
  // Order goes by squared magnitude, so these two are unequal yet neither is less. Code that
  // concludes equality from two failed order tests would be wrong for complex elements.
  b[0] = ZKComplex{-1.0, 2.0};  // same magnitude 5, unequal: no order
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(a > b);
}

TEST(LargeArray, ArchiveCountForms) {
  struct Case {
    uint64_t size;
    Bytes count;
  };
  // 65535 is 0xFFFF, the escape mark itself, so 65534 is the largest count that fits the short
  // form.
  const Case cases[] = {
      {65534, u16(65534)},                      // 16-bit count
      {65535, cat({u16(0xFFFF), u32(65535)})},  // escape and 32-bit count
  };
  for (const Case& c : cases) {
    LAB_UM<char, char> a;
    a.SetSizeAndFill(c.size, 'x', -1);
    const Bytes bytes = store(a);
    const Bytes head = cat({kSchemas, c.count});
    ASSERT_EQ(bytes.size(), head.size() + c.size);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin())) << c.size;

    LAB_UM<char, char> back;
    load(bytes, back);
    EXPECT_EQ(back.GetSize(), c.size);
    EXPECT_EQ(back[c.size - 1], 'x');
  }
}

TEST(LargeArray, ArchiveKeepsTheWhole64BitCount) {
  // 2^32 + 3 elements announced, 3 present: a count cut to 32 bits would load 3.
  const Bytes bytes = cat({kSchemas, u16(0xFFFF), u32(0xFFFFFFFF), u64((1ULL << 32) + 3), Bytes{'a', 'b', 'c'}});
  LAB_UM<char, char> a;
  try {
    // Both shorter count fields hold all ones, which sends the reader on to the 64-bit field. The
    // data ends after three characters, so the load must fail.
    load(bytes, a);
    FAIL() << "no error";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    e->Delete();
  }
  // The failed load must not leave the announced size or a partial result behind.
  EXPECT_EQ(a.GetSize(), 0u);
}

TEST(LargeArray, DoublesRoundTrip) {
  LAB_UM<double, double> a;
  for (int i = 0; i < 1000; ++i) a.Add(i * 0.5);
  LAB_UM<double, double> back;
  // 1000 elements need several growth steps while adding, so the archive must write the size and
  // not the larger capacity.
  load(store(a), back);
  EXPECT_TRUE(back == a);
  EXPECT_EQ(back.GetSize(), 1000u);
}
