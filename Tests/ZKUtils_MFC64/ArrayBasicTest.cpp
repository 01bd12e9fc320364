// The basic array: growth, trimming, copy and move, comparison and archive form.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterMasterPair.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKComplex.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKAddressSpace.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

typedef AB_UM<int, int> IntArray;

// Elements are added one at a time, so the block may be larger than the list. Tests that need an
// exact maximum size call SetSize or read GetMaxSize first.
IntArray make(std::initializer_list<int> values) {
  IntArray a;
  for (int v : values) a.Add(v);
  return a;
}

// Schema numbers of a first AB_UM in an archive: AB_UM 1, ZKObject 2.
const Bytes kArraySchemas = cat({u32(1), u32(2)});

}  // namespace

// ---- growth ----

TEST(ArrayBasicGrowth, MaximumSizesFollowTheGrowthRule) {
  // Each case: set-up sizes, then one SetSize, and the maximum size it must leave.
  // Steps: size / 8 within [4, 1024] with grow-by 0, else grow-by; never below the request.
  struct Case {
    const char* name;
    int grow_by;
    // Sizes set one after the other before the request. They shape both the block and the old size
    // from which the step is worked out.
    std::vector<int> setup;
    // Sets the size to 0 before the request but keeps the block, which separates a step taken from
    // the size from one taken from the block.
    bool soft_remove_all;
    int request;
    int expected_max;
  } cases[] = {
      {"first block is the request", 0, {}, false, 5, 5},
      {"5 -> 6 adds the minimum step 4", 0, {5}, false, 6, 9},
      {"10 -> 11 adds 4", 0, {10}, false, 11, 14},
      {"100 -> 101 adds 100/8 = 12", 0, {100}, false, 101, 112},
      {"20000 -> 20001 adds at most 1024", 0, {20000}, false, 20001, 21024},
      {"step follows the size, not the block", 0, {100}, true, 101, 104},
      {"grow-by 50: first block 50", 50, {}, false, 3, 50},
      {"grow-by 50: 50 -> 51 gives 100", 50, {3, 50}, false, 51, 100},
      {"grow-by 50: a far request is met exactly", 50, {3, 51}, false, 500, 500},
      {"a smaller size keeps the block", 0, {10, 11}, false, 3, 14},
  };
  // The step is added to the old maximum. For 20000, an eighth is 2500, capped at 1024, which
  // gives 21024. After the soft removal the size is 0, so the step is the minimum 4 and 100
  // becomes 104; a step from the block would give 112. With grow-by 50 and a block of 100, one
  // step reaches only 150, so a request of 500 is allocated exactly.
  for (const Case& c : cases) {
    IntArray a;
    // Stores the grow-by without allocating. The later calls pass -1, which leaves the stored
    // value as it is.
    a.SetSize(0, c.grow_by);
    for (int n : c.setup) a.SetSize(n, -1);
    if (c.soft_remove_all) a.SoftRemoveAll();
    a.SetSize(c.request, -1);
    EXPECT_EQ(a.GetSize(), c.request) << c.name;
    EXPECT_EQ(a.GetMaxSize(), c.expected_max) << c.name;
  }
}

TEST(ArrayBasicGrowth, SetSizeZeroWithoutBlockStoresTheGrowBy) {
  IntArray a;
  a.SetSize(0, 50);
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetMaxSize(), 0);
  // The first block is the larger of request and grow-by, so three elements get room for 50.
  a.SetSize(3, -1);
  EXPECT_EQ(a.GetMaxSize(), 50);
}

TEST(ArrayBasicGrowth, ShrinkKeepsTheBlockAndFreeExtraTrims) {
  IntArray a;
  a.SetSize(10, -1);
  a.SetSize(11, -1);  // block of 14
  // Distinct values show below that trimming carries the surviving elements over.
  for (int i = 0; i < 11; ++i) a[i] = i * 10;
  const int* block = a.GetData();
  a.SetSize(3, -1);
  EXPECT_EQ(a.GetMaxSize(), 14);
  EXPECT_EQ(a.GetData(), block);
  // Trimming allocates for the current size, so the maximum falls from 14 to 3. The pointer is not
  // compared afterwards, because the block may have moved.
  a.FreeExtra();
  EXPECT_EQ(a.GetMaxSize(), 3);
  ASSERT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 10);
  EXPECT_EQ(a[2], 20);
}

TEST(ArrayBasicGrowth, FreeExtraAtSizeZeroReleasesTheBlock) {
  IntArray a;
  a.SetSize(8, -1);
  a.SoftRemoveAll();
  EXPECT_EQ(a.GetMaxSize(), 8);
  // With no elements left there is nothing to keep, so the block is released and the pointer
  // becomes null instead of pointing to an empty block.
  a.FreeExtra();
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetMaxSize(), 0);
}

TEST(ArrayBasicGrowth, SoftRemoveAllKeepsBlockAndBytes) {
  IntArray a = make({1, 2, 3, 4});
  const int* block = a.GetData();
  a.SoftRemoveAll();
  EXPECT_EQ(a.GetSize(), 0);
  // Growing again within the kept block neither reallocates nor clears, so the old values
  // reappear. Code that needs zeros has to ask for them with SetSizeAndZero.
  a.SetSize(3, -1);
  EXPECT_EQ(a.GetData(), block);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[2], 3);
  // Only the size changes here; the block stays even though two elements drop out.
  a.SoftSetSize(1);
  EXPECT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a.GetData(), block);
}

TEST(ArrayBasicGrowth, ZeroAndFillTouchOnlyTheNewElements) {
  IntArray a = make({7, 8});
  // The old size is 2, so zeroing starts at index 2 and the values 7 and 8 survive.
  a.SetSizeAndZero(5, -1);
  ASSERT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[0], 7);
  EXPECT_EQ(a[1], 8);
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(a[3], 0);
  EXPECT_EQ(a[4], 0);
  a[4] = 9;
  a.SetSizeAndZero(5, -1);  // not above the old size: nothing is zeroed
  EXPECT_EQ(a[4], 9);

  IntArray f;
  f.SetSizeAndFill(4, 1, -1);  // bytes 01 01 01 01
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f[i], 16843009);
  IntArray m = make({3});
  // Elements 1 and 2 get four bytes of 255 each, which read as the int -1. Element 0 lies below
  // the old size and keeps its 3.
  m.SetSizeAndFill(3, 255, -1);
  EXPECT_EQ(m[0], 3);
  EXPECT_EQ(m[1], -1);
  EXPECT_EQ(m[2], -1);
}

#if !defined(__SANITIZE_ADDRESS__)
// AddressSanitizer by default ends the process on a request this large instead of letting the
// allocation fail, so the test is built only without it.
TEST(ArrayBasicGrowth, ExhaustedMemoryIsAnAllocationError) {
  // 2^31 - 1 elements of 24 bytes: about 51 GB, more than any test machine grants.
  struct Big {
    double x, y, z;
  };
  AB_UM<Big, Big> a;
  a.SetSize(2, -1);
  try {
    a.SetSize(INT_MAX, -1);
    FAIL() << "no exception";
  } catch (ZKAllocExc* e) {
    EXPECT_EQ(e->get_exception_id(), 401);
    // The exception is thrown as a pointer in the MFC manner, so the catcher has to release it
    // with Delete.
    e->Delete();
  }
  // The array keeps its block and size.
  EXPECT_EQ(a.GetSize(), 2);
  EXPECT_EQ(a.GetMaxSize(), 2);
}
#endif

// The full text of the allocation error of growing an array of 24-byte elements to n.
std::string allocation_error_text(int n) {
  struct Big {
    double x, y, z;
  };
  AB_UM<Big, Big> a;
  try {
    a.SetSize(n, -1);
  } catch (ZKAllocExc* e) {
    // The text is copied into a std::string before the exception is deleted, so the result depends
    // on neither the exception nor the temporary string.
    const std::string text = e->get_full_exception_msg().GetString();
    e->Delete();
    return text;
  }
  // This text cannot match the expected beginning, so an allocation that unexpectedly succeeds
  // shows up as a failed comparison.
  return "no exception";
}

// The message has no place for the limit: a bounded address space is named on the line
// after it, before the source line; without a bound nothing is added.
TEST(ArrayBasicGrowth, ExhaustedMemoryUnderABoundedAddressSpaceNamesTheBound) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "no address-space limit under the sanitizers";
  const std::string message = "ZKAllocExc: Allocation of internal variable(s) failed.";
  const std::string unbounded = allocation_error_text(INT_MAX);
  // A search with rfind from position 0 can match only at the start, so this is a test for the
  // beginning of the text. The source line must follow the message directly, with no note between
  // them.
  EXPECT_EQ(unbounded.rfind(message + "\nSource line: ", 0), 0u) << unbounded;
  // 50 million elements, 1.2 GB: more than the 64 MB left, far less than the machine has.
  EXPECT_EXIT(exit_with_address_space(64ULL << 20,
                                      [&] {
                                        // The limit in force is read inside the child process, as
                                        // the note must name that figure. The shift by 20 turns
                                        // bytes into whole megabytes: 1610612736 bytes give 1536.
                                        rlimit r{};
                                        getrlimit(RLIMIT_AS, &r);
                                        const std::string note = "\nThe address space of the process is limited to " +
                                                                 std::to_string(r.rlim_cur >> 20) + " MB.";
                                        const std::string text = allocation_error_text(50'000'000);
                                        // The outcome leaves the child process as its exit code: 0
                                        // if the text begins with message, note and source line,
                                        // else 1. EXPECT_EXIT runs the statement in a process of
                                        // its own, so the limit does not reach the other tests.
                                        return text.rfind(message + note + "\nSource line: ", 0) == 0 ? 0 : 1;
                                      }),
              ::testing::ExitedWithCode(0), "");
}

// ---- construction, copy, move ----

TEST(ArrayBasicCopy, CopyFollowsTheGrowthRuleNotTheSource) {
  IntArray a;
  a.SetSize(100, -1);
  // Shrinking keeps the block of 100, so the source now has 10 elements and far more room than it
  // needs. The copy must allocate 10, not 100.
  a.SetSize(10, -1);
  for (int i = 0; i < 10; ++i) a[i] = i;
  const IntArray b(a);
  EXPECT_EQ(b.GetSize(), 10);
  EXPECT_EQ(b.GetMaxSize(), 10);
  EXPECT_EQ(b[9], 9);

  const int src[3] = {4, 5, 6};
  // This constructor takes a count and a plain pointer, so the caller must supply at least that
  // many elements.
  const IntArray c(3, src);
  ASSERT_EQ(c.GetSize(), 3);
  EXPECT_EQ(c[2], 6);
}

TEST(ArrayBasicCopy, MoveHandsOverTheBlockWithGrowByZero) {
  IntArray src = make({1, 2, 3});
  const int* block = src.GetData();
  const int max = src.GetMaxSize();
  IntArray dst;
  // The target gets a grow-by of its own first, so that the reset by the move can be seen.
  dst.SetSize(0, 50);
  dst = std::move(src);
  // The source must give up its pointer as well as its size. If both arrays kept the block, both
  // destructors would release it.
  EXPECT_EQ(src.GetSize(), 0);
  EXPECT_EQ(src.GetMaxSize(), 0);
  EXPECT_EQ(src.GetData(), nullptr);
  EXPECT_EQ(dst.GetData(), block);
  EXPECT_EQ(dst.GetSize(), 3);
  EXPECT_EQ(dst.GetMaxSize(), max);
  // Grow-by is 0 now: the next reallocation adds the automatic step, not 50.
  dst.SetSize(max + 1, -1);
  // The old size is 3, and 3 / 8 is 0, raised to the minimum step of 4. Had the 50 survived, the
  // maximum would be max + 50.
  EXPECT_EQ(dst.GetMaxSize(), max + 4);

  IntArray moved(std::move(dst));
  EXPECT_EQ(moved.GetSize(), max + 1);
  EXPECT_EQ(dst.GetData(), nullptr);
}

TEST(ArrayBasicCopy, FactoriesAndVirtualAssignment) {
  IntArray a = make({1, 2});
  // The function returned here builds a heap copy from a base reference, and the caller owns the
  // result.
  ZKObject* copy = a.get_copy_constructor_ptr()(a);
  ASSERT_NE(copy, nullptr);
  // The copy must have the full array type, not just the base type, or the cast below would be
  // invalid.
  EXPECT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS_T(AB_UM<int, int>));
  EXPECT_TRUE(*static_cast<IntArray*>(copy) == a);
  delete copy;

  // The class record can create an empty array without naming the type. The caller owns this
  // object too.
  CObject* created = RUNTIME_CLASS_T(AB_UM<int, int>)->m_pfnCreateObject();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(static_cast<IntArray*>(created)->GetSize(), 0);
  delete created;

  // This is the same schema number with which the archive bytes of an array begin.
  EXPECT_EQ(RUNTIME_CLASS_T(AB_UM<int, int>)->m_wSchema, 1u);
  EXPECT_EQ(RUNTIME_CLASS_T(AB_UM<int, int>)->m_pfnGetBaseClass(), RUNTIME_CLASS(ZKObject));

  IntArray target = make({9});
  ZKObject& as_object = target;
  // Assignment through the base reference must reach the array's own operator, or the elements
  // would not be copied.
  as_object = static_cast<const ZKObject&>(a);
  EXPECT_TRUE(target == a);
  AB_UM<double, double> other;
  // Arrays of different element types share the base class, so the mismatch is found only at run
  // time. The type check comes before any change, which is why the target still equals a
  // afterwards.
  EXPECT_THROW(as_object = other, std::bad_cast);
  EXPECT_TRUE(target == a);
}

// ---- comparison ----

TEST(ArrayBasicCompare, LexicographicAndUnequalLengths) {
  struct Case {
    const char* name;
    IntArray a, b;
    // Expected results of ==, < and >. Exactly one of them is true in each row.
    bool eq, lt, gt;
  };
  const std::vector<Case> cases = [] {
    std::vector<Case> v;
    v.push_back({"[1,5] vs [1,7]", make({1, 5}), make({1, 7}), false, true, false});
    v.push_back({"[2,0] vs [1,9]", make({2, 0}), make({1, 9}), false, false, true});
    v.push_back({"equal", make({3, 4}), make({3, 4}), true, false, false});
    v.push_back({"both empty", make({}), make({}), true, false, false});
    // Different lengths are unequal and nothing past the shorter array is read;
    // a proper prefix is the smaller.
    v.push_back({"[4,4] vs [4,4,9]", make({4, 4}), make({4, 4, 9}), false, true, false});
    v.push_back({"[4,4,9] vs [4,4]", make({4, 4, 9}), make({4, 4}), false, false, true});
    v.push_back({"empty vs [1]", make({}), make({1}), false, true, false});
    // The first differing element decides before the length does: 5 is above 1, so the shorter
    // array is the greater one.
    v.push_back({"[5] vs [1,2]", make({5}), make({1, 2}), false, false, true});
    return v;
  }();
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.eq) << c.name;
    EXPECT_EQ(c.a != c.b, !c.eq) << c.name;
    EXPECT_EQ(c.a < c.b, c.lt) << c.name;
    EXPECT_EQ(c.a > c.b, c.gt) << c.name;
  }
}

TEST(ArrayBasicCompare, PointersCompareAsUnsignedAddresses) {
  AB_UM<void*, void*> low, high;
  low.Add(reinterpret_cast<void*>(0x10));
  // The value is 0xFFFFFFFFFFFFFFF0 on a 64-bit platform. Read as a signed number it would be -16
  // and sort below 0x10. The addresses are only compared, never followed.
  high.Add(reinterpret_cast<void*>(~std::uintptr_t(0) - 0xF));  // top bit set
  EXPECT_TRUE(low < high);
  EXPECT_TRUE(high > low);
}

// ---- archive form ----

TEST(ArrayBasicArchive, IntArrayBytes) {
  IntArray a = make({1, 2, 3});
  // The image is 22 bytes long: 8 for the two schema numbers, 2 for the count and 12 for three
  // ints.
  EXPECT_EQ(store(a), cat({kArraySchemas, u16(3), u32(1), u32(2), u32(3)}));
}

TEST(ArrayBasicArchive, CountForms) {
  // Below 0xFFFF one 16-bit count; from 0xFFFF on 0xFFFF and a 32-bit count.
  struct Case {
    // 0xFFFE is the largest count that fits the short form. 0xFFFF serves as the marker for the
    // long form, so an array of exactly 65535 elements already needs the 32-bit count.
    int n;
    Bytes count;
  } cases[] = {
      {0, u16(0)},
      {0xFFFE, u16(0xFFFE)},
      {0xFFFF, cat({u16(0xFFFF), u32(0xFFFF)})},
      {0x12345, cat({u16(0xFFFF), u32(0x12345)})},
  };
  for (const Case& c : cases) {
    AB_UM<char, char> a;
    a.SetSizeAndFill(c.n, 'x', -1);
    const Bytes bytes = store(a);
    // Elements of one byte make the length easy to work out: for 0x12345, which is 74565, it is 8
    // + 6 + 74565 = 74579 bytes.
    ASSERT_EQ(bytes.size(), kArraySchemas.size() + c.count.size() + c.n) << c.n;
    // The count is compared where it must stand, directly behind the schema numbers.
    EXPECT_TRUE(std::equal(c.count.begin(), c.count.end(), bytes.begin() + kArraySchemas.size())) << c.n;

    AB_UM<char, char> back;
    load(bytes, back);
    EXPECT_EQ(back.GetSize(), c.n);
    EXPECT_TRUE(back == a);
  }
}

TEST(ArrayBasicArchive, LongDoubleIsStoredAsAnEightByteReal) {
  AB_UM<long double, long double> a;
  a.Add(1.5L);
  a.Add(-2.25L);
  // Both values are exact in a double, so storing them loses nothing and the loaded elements can
  // be compared for equality.
  double d[2] = {1.5, -2.25};
  Bytes image(sizeof(d));
  std::memcpy(image.data(), d, sizeof(d));
  EXPECT_EQ(store(a), cat({kArraySchemas, u16(2), image}));

  AB_UM<long double, long double> back;
  load(store(a), back);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back[0], 1.5L);
  EXPECT_EQ(back[1], -2.25L);
}

TEST(ArrayBasicArchive, LoadingAdjustsSizeButKeepsALargerBlock) {
  IntArray a;
  a.SetSize(20, -1);
  // A count of 3 fits into the block of 20, so loading lowers the size and leaves the maximum
  // alone.
  load(cat({kArraySchemas, u16(3), u32(7), u32(8), u32(9)}), a);
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a.GetMaxSize(), 20);
  EXPECT_TRUE(a == make({7, 8, 9}));
  // A count of 0 is a case of its own: it releases the block instead of keeping it for reuse.
  load(cat({kArraySchemas, u16(0)}), a);
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetMaxSize(), 0);
}

TEST(ArrayBasicArchive, CountsThatCannotBeReadAreRejected) {
  // The first row passes through both markers, 0xFFFF and 0xFFFFFFFF, to a 64-bit count. In the
  // second, 0x80000000 is one more than an int can hold. The third announces 1000 ints, or 4000
  // bytes, with 8 present, and the last needs 12 bytes where 8 remain.
  struct Case {
    const char* name;
    Bytes after_schemas;
  } cases[] = {
      {"64-bit count", cat({u16(0xFFFF), u32(0xFFFFFFFF), u64(0x200000000ULL), u32(1)})},
      {"32-bit count above the largest int", cat({u16(0xFFFF), u32(0x80000000U), u32(1)})},
      {"count past the end of the data", cat({u16(1000), u32(1), u32(2)})},
      {"one element short", cat({u16(3), u32(1), u32(2)})},
  };
  for (const Case& c : cases) {
    // The array starts with known elements, so a load that changes it before rejecting the count
    // would be noticed.
    IntArray a = make({5, 6});
    try {
      load(cat({kArraySchemas, c.after_schemas}), a);
      // ADD_FAILURE records the problem and goes on, so the remaining rows still run. FAIL would
      // leave the test here.
      ADD_FAILURE() << c.name << ": no exception";
    } catch (ZKException* e) {
      EXPECT_EQ(e->get_exception_id(), 303) << c.name;
      e->Delete();
    }
    // Nothing was built from the bad count.
    EXPECT_TRUE(a == make({5, 6})) << c.name;
  }
}

// Round trips of every plain element type; the element bytes are the archive widths.
namespace {

// The general template is only declared, so a type without its own samples fails to compile. The
// constant bytes is the width in the archive, which need not equal sizeof.
template <class T>
struct Samples;
// The zero in the middle shows that the count and not a terminator ends the data, and the negative
// value covers a byte with its top bit set.
template <> struct Samples<char> { static std::vector<char> get() { return {'a', '\0', static_cast<char>(-7)}; } static constexpr int bytes = 1; };
template <> struct Samples<int> { static std::vector<int> get() { return {INT_MIN, -1, 0, INT_MAX}; } static constexpr int bytes = 4; };
template <> struct Samples<unsigned int> { static std::vector<unsigned int> get() { return {0u, 1u, 0xFFFFFFFFu}; } static constexpr int bytes = 4; };
template <> struct Samples<int64_t> { static std::vector<int64_t> get() { return {INT64_MIN, -3, INT64_MAX}; } static constexpr int bytes = 8; };
template <> struct Samples<uint64_t> { static std::vector<uint64_t> get() { return {0ull, ~0ull}; } static constexpr int bytes = 8; };
template <> struct Samples<float> { static std::vector<float> get() { return {-1.25f, 3.5e10f}; } static constexpr int bytes = 4; };
template <> struct Samples<double> { static std::vector<double> get() { return {-1.25, 1e-300, 6.02e23}; } static constexpr int bytes = 8; };
// 0.1L has more digits than a double can hold where long double is wider, so this sample covers
// rounding on the way through the archive.
template <> struct Samples<long double> { static std::vector<long double> get() { return {0.1L, -7.0L}; } static constexpr int bytes = 8; };
// Pointers are stored as 8-byte address values, not as the objects they point to. The made-up
// addresses here and below must therefore never be followed.
template <> struct Samples<void*> { static std::vector<void*> get() { return {nullptr, reinterpret_cast<void*>(0x1234567890ULL)}; } static constexpr int bytes = 8; };
template <> struct Samples<int*> { static std::vector<int*> get() { return {reinterpret_cast<int*>(0x40ULL)}; } static constexpr int bytes = 8; };
template <> struct Samples<double*> { static std::vector<double*> get() { return {reinterpret_cast<double*>(0x80ULL)}; } static constexpr int bytes = 8; };
// The address of the class record is stored, not its name or schema, so the value has meaning only
// within the same process.
template <> struct Samples<CRuntimeClass*> { static std::vector<CRuntimeClass*> get() { return {RUNTIME_CLASS(ZKObject)}; } static constexpr int bytes = 8; };
template <> struct Samples<CString*> { static std::vector<CString*> get() { return {reinterpret_cast<CString*>(0x100ULL)}; } static constexpr int bytes = 8; };
template <> struct Samples<const CString*> { static std::vector<const CString*> get() { return {reinterpret_cast<const CString*>(0x200ULL)}; } static constexpr int bytes = 8; };
template <> struct Samples<ZKComplex> { static std::vector<ZKComplex> get() { return {{1.0, -2.0}, {0.5, 0.25}}; } static constexpr int bytes = 16; };
template <> struct Samples<ZKMasterSlavePair<int, int>> { static std::vector<ZKMasterSlavePair<int, int>> get() { return {{1, -1}, {2, 7}}; } static constexpr int bytes = 8; };
template <> struct Samples<ZKMasterSlavePair<int, unsigned int>> { static std::vector<ZKMasterSlavePair<int, unsigned int>> get() { return {{1, 0xFFFFFFFFu}}; } static constexpr int bytes = 8; };
template <> struct Samples<ZKMasterSlavePair<unsigned int, int>> { static std::vector<ZKMasterSlavePair<unsigned int, int>> get() { return {{0xFFFFFFFFu, -5}}; } static constexpr int bytes = 8; };
// An int and a double need 12 bytes, yet 16 are stored: the image has the size of the record in
// memory, with its alignment padding.
template <> struct Samples<ZKMasterSlavePair<int, double>> { static std::vector<ZKMasterSlavePair<int, double>> get() { return {{3, 0.5}}; } static constexpr int bytes = 16; };
template <> struct Samples<ZKMasterSlavePair<int, void*>> { static std::vector<ZKMasterSlavePair<int, void*>> get() { return {{3, reinterpret_cast<void*>(0x99ULL)}}; } static constexpr int bytes = 16; };
template <> struct Samples<ZKMasterSlavePair<void*, int>> { static std::vector<ZKMasterSlavePair<void*, int>> get() { return {{reinterpret_cast<void*>(0x98ULL), 4}}; } static constexpr int bytes = 16; };
// The two records agree in the first member and differ in the second, so a check of the first
// alone could not tell them apart.
template <> struct Samples<ZKMasterMasterPair<int, int>> { static std::vector<ZKMasterMasterPair<int, int>> get() { return {{1, 2}, {1, 3}}; } static constexpr int bytes = 8; };
template <> struct Samples<ZKMasterMasterPair<int, double>> { static std::vector<ZKMasterMasterPair<int, double>> get() { return {{1, 2.5}}; } static constexpr int bytes = 16; };
template <> struct Samples<ZKMasterMasterPair<double, int>> { static std::vector<ZKMasterMasterPair<double, int>> get() { return {{2.5, 1}}; } static constexpr int bytes = 16; };

// Member-wise identity of the record types (their own == looks at the key only).
inline bool same(const ZKComplex& a, const ZKComplex& b) { return a.re == b.re && a.im == b.im; }
template <class K, class V>
bool same(const ZKMasterSlavePair<K, V>& a, const ZKMasterSlavePair<K, V>& b) {
  return a.master_val == b.master_val && a.slave_val == b.slave_val;
}
template <class K, class V>
bool same(const ZKMasterMasterPair<K, V>& a, const ZKMasterMasterPair<K, V>& b) {
  return a.master1_val == b.master1_val && a.master2_val == b.master2_val;
}

template <class T>
class ArrayBasicRoundTrip : public ::testing::Test {};

// The test below is instantiated once for each type listed. A new entry needs a Samples
// specialization, and a class type also needs an overload of same.
typedef ::testing::Types<char, int, unsigned int, int64_t, uint64_t, float, double, long double, void*, int*, double*,
                         CRuntimeClass*, CString*, const CString*, ZKComplex, ZKMasterSlavePair<int, int>,
                         ZKMasterSlavePair<int, unsigned int>, ZKMasterSlavePair<unsigned int, int>,
                         ZKMasterSlavePair<int, double>, ZKMasterSlavePair<int, void*>, ZKMasterSlavePair<void*, int>,
                         ZKMasterMasterPair<int, int>, ZKMasterMasterPair<int, double>, ZKMasterMasterPair<double, int>>
    PlainTypes;

}  // namespace

TYPED_TEST_SUITE(ArrayBasicRoundTrip, PlainTypes);

TYPED_TEST(ArrayBasicRoundTrip, StoresAndLoadsTheElements) {
  typedef TypeParam T;
  const std::vector<T> values = Samples<T>::get();
  AB_UM<T, T> a;
  for (const T& v : values) a.Add(v);
  const Bytes bytes = store(a);
  // Schemas, a 16-bit count, then the element images.
  EXPECT_EQ(bytes.size(), kArraySchemas.size() + 2 + values.size() * Samples<T>::bytes);

  AB_UM<T, T> back;
  load(bytes, back);
  ASSERT_EQ(back.GetSize(), static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    // The expected long double goes through double, as the archive does. The branches must be
    // chosen at compile time: same has no overload for numbers and pointers, so an ordinary if
    // would not compile for them.
    if constexpr (std::is_same_v<T, long double>)
      EXPECT_EQ(back[static_cast<int>(i)], static_cast<long double>(static_cast<double>(values[i])));
    else if constexpr (std::is_class_v<T>)
      EXPECT_TRUE(same(back[static_cast<int>(i)], values[i])) << i;
    else
      EXPECT_EQ(back[static_cast<int>(i)], values[i]);
  }
}
