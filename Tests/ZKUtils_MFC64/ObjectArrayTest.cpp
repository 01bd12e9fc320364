/*
 * Checks the object array AO_UM: how its room grows, when its elements are built, relocated,
 * assigned and destroyed, and how it copies, moves and serializes. ZKTrackedItem logs its life to
 * the global events list under ids given in construction order, so a test can compare exact
 * sequences. take() returns the log and empties it, and is called after the preparing steps so
 * that only the operation under test remains. Ids run on across take(), so an expected id depends
 * on the items built earlier in the same test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "RegistryTestSupport.h"

namespace {

// Element that logs its life: "c<id>" construction, "d<id>" destruction, "a<id>=<id>"
// assignment. Ids are handed out in construction order.
std::vector<std::string> events;
int next_id = 0;

}  // namespace

class ZKTrackedItem : public ZKObject {
  ZK_DECLARE_OBJECT(ZKTrackedItem, ZKObject)

 public:
  ZKTrackedItem() : id(next_id++) { events.push_back("c" + std::to_string(id)); }
  // A copy gets its own id and logs the same "c" event as default construction, so the log tells a
  // copy-constructed element from an assigned one only by the missing "a" event.
  ZKTrackedItem(const ZKTrackedItem& src) : ZKObject(src), id(next_id++), value(src.value) {
    events.push_back("c" + std::to_string(id));
  }
  ~ZKTrackedItem() override { events.push_back("d" + std::to_string(id)); }
  // The id is not copied: it names the object, so the log can show which element received the
  // value of which.
  ZKTrackedItem& operator=(const ZKTrackedItem& src) {
    events.push_back("a" + std::to_string(id) + "=" + std::to_string(src.id));
    value = src.value;
    return *this;
  }
  void Serialize(CArchive& ar) override {
    ZKObject::Serialize(ar);
    if (ar.IsStoring()) {
      ar << value;
    } else {
      ar >> value;
      // Loading is logged as "l<id>"; storing leaves no event.
      events.push_back("l" + std::to_string(id));
    }
  }

  int id;
  int value = 0;
  int left_to_storage;  // not set by the constructor: shows the zeroed storage
};

ZK_IMPLEMENT_OBJECT(ZKTrackedItem, ZKObject, 4)

namespace {

using Items = AO_UM<ZKTrackedItem, ZKTrackedItem&>;

class ObjectArray : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    next_id = 0;
  }
  std::vector<std::string> take() {
    std::vector<std::string> e;
    e.swap(events);
    return e;
  }
};

using Events = std::vector<std::string>;

TEST_F(ObjectArray, GrowthByOneWithDefaultStepGivesTheDocumentedRooms) {
  // Grow-by 0: a first block of 1, then steps of 4 while size/8 < 4, then size/8:
  // 41 + 41/8 = 46, 46 + 5 = 51, 51 + 6 = 57, 57 + 7 = 64.
  const std::vector<int> expected = {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 46, 51, 57, 64};
  AO_UM<CString, CString&> a;
  std::vector<int> rooms;
  for (int n = 1; n <= 64; ++n) {
    // Passing -1 leaves the grow-by as it is, here the initial 0.
    a.SetSize(n, -1);
    if (rooms.empty() || rooms.back() != a.GetMaxSize()) rooms.push_back(a.GetMaxSize());
  }
  EXPECT_EQ(rooms, expected);
}

TEST_F(ObjectArray, SizeChangesFollowGrowByAndNeverShrinkTheBlock) {
  Items empty;
  empty.SetSize(0, -1);
  EXPECT_EQ(empty.GetData(), nullptr);
  EXPECT_EQ(empty.GetMaxSize(), 0);
  empty.SetSize(1, -1);  // grow-by still 0: a first block of exactly 1
  EXPECT_EQ(empty.GetMaxSize(), 1);
  take();
  // The item held by empty has id 0 as well, but it is destroyed at the end of the test, after the
  // last take(), so its event does not disturb the sequences below.
  next_id = 0;

  Items a;
  // The first block takes the larger of size and grow-by: max(5, 10) = 10 slots, of which only
  // five are constructed.
  a.SetSize(5, 10);
  EXPECT_EQ(a.GetMaxSize(), 10);
  EXPECT_EQ(take(), (Events{"c0", "c1", "c2", "c3", "c4"}));
  ZKTrackedItem* block = a.GetData();
  a.SetSize(10, -1);
  EXPECT_EQ(a.GetData(), block);
  // One element over the room adds a whole grow-by step: 10 + 10 = 20.
  a.SetSize(11, -1);
  EXPECT_EQ(a.GetMaxSize(), 20);
  take();

  a.SetSize(3, -1);  // destroys the last ones first
  EXPECT_EQ(take(), (Events{"d10", "d9", "d8", "d7", "d6", "d5", "d4", "d3"}));
  EXPECT_EQ(a.GetMaxSize(), 20);
}

// Room reserved ahead moves the elements once, without constructing, assigning or
// destroying any; size and grow-by stay, so later growth follows the usual rule from the
// new room, and a smaller reservation changes nothing.
TEST_F(ObjectArray, ReservedRoomMovesTheElementsOnceAndKeepsSizeAndStep) {
  Items a;
  a.SetSize(3, -1);
  for (int i = 0; i < 3; ++i) a[i].value = 10 + i;
  take();
  a.reserve(100);
  EXPECT_EQ(a.GetMaxSize(), 100);
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_TRUE(take().empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i].value, 10 + i);
  ZKTrackedItem* block = a.GetData();
  // The reserved room takes all 100 elements, so the block stays where it is.
  a.SetSize(100, -1);
  EXPECT_EQ(a.GetData(), block);
  a.reserve(50);
  EXPECT_EQ(a.GetMaxSize(), 100);
  a.SetSize(101, -1);  // grow-by still 0: the step is size / 8 = 12
  EXPECT_EQ(a.GetMaxSize(), 112);

  Items empty;
  empty.reserve(7);
  EXPECT_EQ(empty.GetSize(), 0);
  EXPECT_EQ(empty.GetMaxSize(), 7);
  empty.SetSize(7, -1);
  EXPECT_EQ(empty.GetMaxSize(), 7);
}

TEST_F(ObjectArray, EnteringElementsStartOnZeroedStorage) {
  Items a;
  a.SetSize(3, -1);
  // A mark the next element in this slot must not see. The storage has to be zeroed before each
  // construction, not only when a block is allocated.
  a[2].left_to_storage = 99;
  a.SetSize(2, -1);
  a.SetSize(3, -1);  // the same slot, reused without a new block
  EXPECT_EQ(a[2].left_to_storage, 0);
}

TEST_F(ObjectArray, SoftOperationsKeepTheRoom) {
  Items a;
  a.SetSize(4, -1);
  const int room = a.GetMaxSize();
  a.SoftSetSize(0);
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetMaxSize(), room);
  ZKTrackedItem* block = a.GetData();
  a.SetSize(2, -1);
  EXPECT_EQ(a.GetData(), block);
  // Cuts the room down to the size, here from 4 slots to 2.
  a.FreeExtra();
  EXPECT_EQ(a.GetMaxSize(), 2);
  a.SoftRemoveAll();
  a.FreeExtra();  // a block with size 0 is given back
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetMaxSize(), 0);
  a.SetSize(3, -1);
  // Unlike SoftRemoveAll, this gives the block back by itself, without a FreeExtra.
  a.RemoveAll();
  EXPECT_EQ(a.GetMaxSize(), 0);
}

TEST_F(ObjectArray, CopyConstructionFitsTheRoomAndAssignsEachElement) {
  Items a;
  a.SetSize(20, 7);
  // Leaves three elements in a block of 20, so that copying the size can be told from copying the
  // room.
  a.SetSize(3, -1);
  for (int i = 0; i < 3; ++i) a[i].value = 10 + i;
  take();
  Items b(a);
  EXPECT_EQ(b.GetSize(), 3);
  EXPECT_EQ(b.GetMaxSize(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b[i].value, 10 + i);
  // Source ids 0..2 (the rest destroyed), copies 20..22 built by default, then each
  // assigned once (upward or downward by where the blocks lie).
  Events e = take();
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(Events(e.begin(), e.begin() + 3), (Events{"c20", "c21", "c22"}));
  std::sort(e.begin() + 3, e.end());
  EXPECT_EQ(Events(e.begin() + 3, e.end()), (Events{"a20=0", "a21=1", "a22=2"}));
  // Grow-by 0, not the source's 7: one more element gives 3 + 4 slots, not 3 + 7.
  b.SetSize(4, -1);
  EXPECT_EQ(b.GetMaxSize(), 7);
}

TEST_F(ObjectArray, SelfAssignmentChangesNothing) {
  Items a;
  a.SetSize(3, 5);
  take();
  Items& same = a;
  // Emptying the target before copying would lose the elements, since target and source are the
  // same; the empty log shows that none was touched.
  a = same;
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a.GetMaxSize(), 5);
  a.SetSize(6, -1);  // grow-by 5 kept: 5 + 5
  EXPECT_EQ(a.GetMaxSize(), 10);
}

TEST_F(ObjectArray, AnArrayAppendedToOrInsertedIntoItselfTakesItsOwnValues) {
  auto values = [](const Items& a) {
    std::vector<int> v;
    for (int i = 0; i < a.GetSize(); ++i) v.push_back(a.GetAtC(i).value);
    return v;
  };
  auto make_items = [] {
    Items a;
    a.SetSize(3, -1);
    // With no spare slot, appending or inserting must move to a larger block while the source is
    // that same array, so its values have to survive the move.
    a.FreeExtra();
    for (int i = 0; i < 3; ++i) a.GetAtC(i).value = i + 1;
    return a;
  };
  Items a = make_items();
  EXPECT_EQ(a.AppendC(a), 3);
  EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3, 1, 2, 3}));
  Items b = make_items();
  // The three values go in front of slot 1 as they were before the call: 1, then 1 2 3, then the
  // remaining 2 3.
  b.InsertAtC(1, &b);
  EXPECT_EQ(values(b), (std::vector<int>{1, 1, 2, 3, 2, 3}));
}

TEST_F(ObjectArray, MoveHandsOverTheBlock) {
  Items a;
  a.SetSize(2, 6);
  ZKTrackedItem* block = a.GetData();
  take();
  Items b(std::move(a));
  EXPECT_EQ(b.GetData(), block);
  EXPECT_EQ(b.GetSize(), 2);
  EXPECT_EQ(b.GetMaxSize(), 6);
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetMaxSize(), 0);
  EXPECT_TRUE(take().empty());

  Items c;
  c.SetSize(1, -1);
  take();
  c = std::move(b);  // c's own element goes first
  // The two elements of a took ids 0 and 1, so the one in c is 2. The elements taken over log
  // nothing.
  EXPECT_EQ(take(), (Events{"d2"}));
  EXPECT_EQ(c.GetData(), block);
  // The receiver's grow-by is 0: room 6 + a step of 4 (not 6 + 6); the source keeps 6.
  c.SetSize(7, -1);
  EXPECT_EQ(c.GetMaxSize(), 10);
  // The moved-from array is usable again, and its kept grow-by gives a first block of max(1, 6) =
  // 6.
  a.SetSize(1, -1);
  EXPECT_EQ(a.GetMaxSize(), 6);
}

TEST_F(ObjectArray, InsertionRelocatesAndRemovalDestroysLastFirst) {
  Items a;
  a.SetSize(3, -1);  // ids 0, 1, 2
  take();
  // Only the two new elements are constructed. Ids 1 and 2 move from slots 1 and 2 to slots 3 and
  // 4 without any event, so their addresses change but not their identity.
  a.InsertDefaultAtC(1, 2);
  EXPECT_EQ(take(), (Events{"c3", "c4"}));
  std::vector<int> ids;
  for (const ZKTrackedItem& e : a) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<int>{0, 3, 4, 1, 2}));

  // Slots 0 and 1 hold ids 0 and 3, and the later slot is destroyed first. The rest then close the
  // gap without events.
  a.RemoveAtC(0, 2);
  EXPECT_EQ(take(), (Events{"d3", "d0"}));
  ids.clear();
  for (const ZKTrackedItem& e : a) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<int>{4, 1, 2}));
}

TEST_F(ObjectArray, AccessFamiliesAndIterators) {
  AO_UM<CString, CString&> a;
  CString x("x"), y("y"), z("z");
  // Names ending in C and operator[] count from 0, names ending in F and operator() from 1: the
  // first add returns 0, the second returns 2.
  EXPECT_EQ(a.AddC(x), 0);
  EXPECT_EQ(a.AddF(y), 2);
  // Position 5 lies beyond the two elements, so the array grows to five and positions 3 and 4 are
  // default-built, shown as dots below.
  a.SetAtGrowF(5, z);
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_TRUE(a(4).IsEmpty());
  EXPECT_EQ(a(5), "z");
  EXPECT_EQ(&a(1), &a[0]);
  EXPECT_EQ(a.GetUpperBoundC(), 4);
  EXPECT_EQ(a.GetUpperBoundF(), 5);
  std::string reversed;
  // crbegin() yields a pointer to the last element, so the loop has to step down with --p; ++p
  // would run out of the array.
  for (const CString* p = a.crbegin(); p != a.crend(); --p) reversed += p->IsEmpty() ? "." : p->GetString();
  EXPECT_EQ(reversed, "z..yx");

  AO_UM<CString, CString&> b;
  CString u("u");
  b.AddC(u);
  // The result is the one-based position of the first element appended, 2 because b already held
  // one.
  EXPECT_EQ(b.AppendF(a), 2);
  EXPECT_EQ(b.GetSize(), 6);
  EXPECT_EQ(b(6), "z");
}

TEST_F(ObjectArray, LoadingResizesInPlace) {
  Items source;
  source.SetSize(2, -1);
  source[0].value = 7;
  source[1].value = 8;
  const zk_test::Bytes two = zk_test::store([&](CArchive& ar) { source.Serialize(ar); });
  source.SetSize(6, -1);
  const zk_test::Bytes six = zk_test::store([&](CArchive& ar) { source.Serialize(ar); });

  // The source holds ids 0..5.
  Items a;
  a.SetSize(4, -1);  // ids 6..9
  take();
  zk_test::load(two, [&](CArchive& ar) { a.Serialize(ar); });
  // Going from four elements to two destroys the surplus from the end; the two that stay are
  // loaded in place, not rebuilt.
  EXPECT_EQ(take(), (Events{"d9", "d8", "l6", "l7"}));
  EXPECT_EQ(a[0].value, 7);
  EXPECT_EQ(a[1].value, 8);

  Items b;
  b.SetSize(4, -1);  // ids 10..13
  take();
  zk_test::load(six, [&](CArchive& ar) { b.Serialize(ar); });
  // The two added elements are both constructed before the first one is loaded.
  EXPECT_EQ(take(), (Events{"c14", "c15", "l10", "l11", "l12", "l13", "l14", "l15"}));
}

TEST_F(ObjectArray, ArchiveImageOfEmptyArraysAndSchemaOnce) {
  AO_UM<CString, CString&> first, second;
  CString s("ab");
  second.AddC(s);
  // Both arrays go into one archive because the schema numbers are written once per archive, ahead
  // of the first array only.
  const zk_test::Bytes bytes = zk_test::store([&](CArchive& ar) {
    first.Serialize(ar);
    second.Serialize(ar);
  });
  zk_test::Bytes expected;
  zk_test::put32(expected, 1);  // AO_UM's schema
  zk_test::put32(expected, 2);  // ZKObject's schema
  zk_test::put16(expected, 0);  // count
  zk_test::put16(expected, 1);  // second array: count and its string only
  zk_test::put_short_string(expected, "ab");
  EXPECT_EQ(bytes, expected);
}

TEST_F(ObjectArray, AnImpossibleCountIsRejectedBeforeAllocating) {
  zk_test::Bytes bytes;
  zk_test::put32(bytes, 1);
  zk_test::put32(bytes, 2);
  zk_test::put16(bytes, 0xFFFF);  // 32-bit count follows
  // The data ends after this count, so a million strings cannot follow. The load must raise 303
  // and leave the array empty.
  zk_test::put32(bytes, 1000000);
  AO_UM<CString, CString&> a;
  ZKException* error = nullptr;
  try {
    zk_test::load(bytes, [&](CArchive& ar) { a.Serialize(ar); });
  } catch (ZKException* e) {
    error = e;
  }
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->get_exception_id(), 303);
  error->Delete();
  EXPECT_EQ(a.GetSize(), 0);
}

TEST_F(ObjectArray, VirtualAssignmentFromAnotherClassIsABadCast) {
  Items a;
  AB_UM<int, int> other;
  // Through the base reference any ZKObject is accepted at compile time, so the mismatch of
  // classes shows only at run time.
  ZKObject& target = a;
  EXPECT_THROW(target = other, std::bad_cast);
}

}  // namespace
