// The array with in-object slots: storage in the object, hard capacity, copy and move.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicFixedUM.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

// With three slots the indices 0 to 2 are valid, and a request for a fourth element is the
// smallest one that must be refused.
typedef AB_F_UM<int, int, 3> Int3;

// The range is half open and counted in bytes, so with sizeof the object the test holds for a
// pointer into the object itself and fails for separately allocated storage.
bool inside(const void* object, std::size_t bytes, const void* p) {
  const char* o = static_cast<const char*>(object);
  const char* q = static_cast<const char*>(p);
  return q >= o && q < o + bytes;
}

// Runs f and returns the number of the ZKException it raises, 0 when none.
template <class F>
int raised(F f) {
  // The number has to be read before Delete releases the exception. Exceptions of other types are
  // not caught here and reach the test framework.
  try {
    f();
  } catch (ZKException* e) {
    const int n = e->get_exception_id();
    e->Delete();
    return n;
  }
  return 0;
}

}  // namespace

TEST(FixedArray, NewArrayHasNoDataAndFullCapacity) {
  Int3 a;
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetMaxSize(), 3);
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetUpperBound(), -1);
}

TEST(FixedArray, ElementsLiveInTheObject) {
  Int3 a;
  // The second argument, 100, must not enlarge the array: its capacity remains 3.
  a.SetSize(2, 100);
  EXPECT_TRUE(inside(&a, sizeof a, a.GetData()));
  EXPECT_EQ(a.GetMaxSize(), 3);
  const int* first = a.GetData();
  a.SetSize(0, -1);
  a.Add(7);
  a.Add(8);
  a.Add(9);  // up to the capacity, one by one
  EXPECT_EQ(a.GetData(), first);
  a.FreeExtra();
  EXPECT_EQ(a.GetData(), first);
  EXPECT_EQ(a.GetSize(), 3);
  // RemoveAll makes GetData null although the slots are part of the object, so null means "no
  // elements yet", not "no room".
  a.RemoveAll();
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetMaxSize(), 3);
}

TEST(FixedArray, SlotsAreNeverCleared) {
  Int3 a;
  a.SetSize(3, -1);
  a[0] = 1;
  a[1] = 2;
  a[2] = 3;
  // Going to size 0 and back to 3 brings the old values into view again. Code that needs zeros has
  // to ask for them or write them itself.
  a.SetSize(0, -1);
  a.SetSize(3, -1);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], 2);
  EXPECT_EQ(a[2], 3);
  a.SetSizeAndZero(2, -1);  // shrinking clears nothing
  // Growth from 2 to 3 zeroes the added slot a[2], while a[1] keeps its 2.
  a.SetSizeAndZero(3, -1);
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(a[1], 2);
}

TEST(FixedArray, BeyondTheSlotsIsAnErrorAndChangesNothing) {
  Int3 a;
  // Two of three slots are taken, and the cases ask for 4, 4, 2 + 2 = 4 and 5 elements. They share
  // this one array, so damage done by one case would also show in the next.
  a.Add(1);
  a.Add(2);
  struct Case {
    const char* name;
    std::function<void(Int3&)> op;
  };
  const Case cases[] = {
      {"SetSize 4", [](Int3& x) { x.SetSize(4, -1); }},
      {"SetAtGrow past the last slot", [](Int3& x) { x.SetAtGrow(3, 9); }},
      {"InsertAt two into a two", [](Int3& x) { x.InsertAt(0, 9, 2); }},
      {"Copy from a longer array",
       [](Int3& x) {
         AB_UM<int, int> longer;
         for (int i = 0; i < 5; ++i) longer.Add(i);
         // The qualified name picks the Copy of the base class, which has to respect the three
         // slots as well.
         x.AB_UM<int, int>::Copy(longer);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raised([&] { c.op(a); }), 303) << c.name;
    EXPECT_EQ(a.GetSize(), 2) << c.name;
    EXPECT_EQ(a[0], 1) << c.name;
    EXPECT_EQ(a[1], 2) << c.name;
  }
}

TEST(FixedArray, CopyAndMoveUseTheTargetsOwnSlots) {
  Int3 src;
  src.Add(4);
  src.Add(5);
  Int3 copy(src);
  EXPECT_TRUE(inside(&copy, sizeof copy, copy.GetData()));
  src[0] = 40;
  EXPECT_EQ(copy[0], 4);

  // The source lives on the heap so that it can be destroyed before the target is read. A target
  // still pointing into the slots of the source would then read freed memory.
  auto moved_from = std::make_unique<Int3>(src);
  Int3 moved(std::move(*moved_from));
  EXPECT_EQ(moved_from->GetSize(), 0);
  EXPECT_EQ(moved_from->GetData(), nullptr);
  moved_from.reset();  // the target keeps its elements
  EXPECT_TRUE(inside(&moved, sizeof moved, moved.GetData()));
  EXPECT_EQ(moved.GetSize(), 2);
  EXPECT_EQ(moved[0], 40);
  EXPECT_EQ(moved[1], 5);

  Int3 assigned;
  assigned = std::move(moved);
  // The call operator counts from 1, so assigned(2) is the element at index 1.
  EXPECT_EQ(assigned(2), 5);

  // The 5-slot instances copy on a move and leave the source as it was.
  AB_F_UM<double, double, 5> five;
  five.Add(1.5);
  AB_F_UM<double, double, 5> five_moved(std::move(five));
  EXPECT_EQ(five.GetSize(), 1);
  EXPECT_EQ(five_moved[0], 1.5);
}

TEST(FixedArray, ArchiveRoundTripAndLargerCountRefused) {
  AB_F_UM<double, double, 6> stress;
  // Multiples of 1.25 are exact in binary, so 6 * 1.25 can be compared with 7.5 without a
  // tolerance.
  for (int i = 1; i <= 6; ++i) stress.Add(i * 1.25);
  const Bytes bytes = store(stress);
  AB_F_UM<double, double, 6> back;
  load(bytes, back);
  EXPECT_EQ(back.GetSize(), 6);
  EXPECT_EQ(back(6), 7.5);
  EXPECT_TRUE(inside(&back, sizeof back, back.GetData()));

  AB_F_UM<double, double, 3> small;
  small.Add(9.0);
  EXPECT_EQ(raised([&] { load(bytes, small); }), 303);  // six elements do not fit three slots
  EXPECT_EQ(small.GetSize(), 1);
  EXPECT_EQ(small[0], 9.0);
}

TEST(FixedArray, AssignmentFromAnObjectChecksTheClass) {
  Int3 a;
  a.Add(3);
  Int3 b;
  // Assignment through the base reference is decided by the class at run time. Even AB_UM<int,
  // int>, the base of Int3 with the same element type, is rejected.
  ZKObject& as_object = b;
  as_object = static_cast<const ZKObject&>(a);
  EXPECT_EQ(b.GetSize(), 1);
  AB_UM<int, int> other;
  EXPECT_THROW(as_object = static_cast<const ZKObject&>(other), std::bad_cast);
}
