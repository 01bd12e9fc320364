#include <gtest/gtest.h>

#include <vector>

#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "MFC/ZKSharedNote.h"
#include "RegistryTestSupport.h"
#include "ZKUtils/ZKData.h"

// A direct subclass of ZKData and one a level further down.
class ZKListItem : public ZKData {
  ZK_DECLARE_OBJECT(ZKListItem, ZKData)

 public:
  ZKListItem() = default;
  ZKListItem(const ZKListItem&) = default;
  ZKListItem& operator=(const ZKListItem&) { return *this; }
};
ZK_IMPLEMENT_OBJECT(ZKListItem, ZKData, 1)

class ZKListSubItem : public ZKListItem {
  ZK_DECLARE_OBJECT(ZKListSubItem, ZKListItem)

 public:
  ZKListSubItem() = default;
  ZKListSubItem(const ZKListSubItem&) = default;
  ZKListSubItem& operator=(const ZKListSubItem&) { return *this; }
};
ZK_IMPLEMENT_OBJECT(ZKListSubItem, ZKListItem, 1)

namespace {

using Heap = AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&>;

// Elements (0-based): 0 empty "alpha", 1 ZKData "beta", 2 ZKListItem "gamma",
// 3 ZKListSubItem "beta", 4 ZKListItem "Gamma2".
class ObjectPtrArray : public ::testing::Test {
 protected:
  void SetUp() override {
    zk_test::register_test_host();
    add(nullptr, "alpha");
    add(new ZKData, "beta");
    add(new ZKListItem, "gamma");
    add(new ZKListSubItem, "beta");
    add(new ZKListItem, "Gamma2");
  }
  void add(ZKObject* object, const char* note) {
    Op_UM<ZKObject*>& slot = heap.GetAtAdd();
    slot = object;
    slot.data_note(note);
  }
  Heap heap;
};

TEST_F(ObjectPtrArray, NoteSearchesInBothIndexForms) {
  struct Case {
    const char* name;
    int result;
    int expected;
  };
  const std::vector<Case> cases = {
      {"FindNoteF of the third element", heap.FindNoteF("gamma"), 3},
      {"FindNoteC of the third element", heap.FindNoteC("gamma"), 2},
      {"guess matching in F form", heap.FindNoteF("beta", 0, 0, 4), 4},
      {"guess not matching: the scan's first", heap.FindNoteF("beta", 0, 0, 3), 2},
      {"guess outside the range is not tried", heap.FindNoteC("beta", 2, 4, 1), 3},
      {"empty element never matches", heap.FindNoteC("alpha"), -1},
      {"prefix of length 3", heap.FindNoteC("gamxx", -1, -1, -1, 3), 2},
      {"case-sensitive", heap.FindNoteC("GAMMA2"), -1},
      {"without case", heap.FindNoteNoCaseC("GAMMA2"), 4},
      {"without case, prefix", heap.FindNoteNoCaseF("GAM", 0, 0, 0, 3), 3},
      {"end beyond the last element", heap.FindNoteC("Gamma2", 0, 99), 4},
      {"start after the match", heap.FindNoteC("gamma", 3), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST_F(ObjectPtrArray, ClassSearches) {
  EXPECT_EQ(heap.FindClassC(RUNTIME_CLASS(ZKListItem)), 2);
  EXPECT_EQ(heap.FindClassF(RUNTIME_CLASS(ZKListItem), 4), 5);
  EXPECT_EQ(heap.FindClassC("ZKListSubItem"), 3);
  EXPECT_EQ(heap.FindClassC(4), 2);  // the class of element 4
  EXPECT_EQ(heap.FindClassF(5), 3);  // the class of 1-based element 5, first at 1-based 3
  ZKListSubItem probe;
  EXPECT_EQ(heap.FindClassC(probe), 3);
  // Kind of ZKObject: the first element that holds anything.
  EXPECT_EQ(heap.FindKindOfClassC(RUNTIME_CLASS(ZKObject)), 1);
  EXPECT_EQ(heap.FindKindOfClassF("ZKListItem"), 3);
  // Direct base ZKData: ZKListItem, not ZKData itself nor ZKListSubItem.
  EXPECT_EQ(heap.FindBaseClassC(RUNTIME_CLASS(ZKData)), 2);
  // Element 3 (ZKListSubItem) has the direct base ZKListItem; so has only element 3.
  EXPECT_EQ(heap.FindBaseClassC(3), 3);
  EXPECT_EQ(heap.FindBaseClassC(probe), 3);
}

TEST_F(ObjectPtrArray, UnknownClassNameWritesTheErrorAndFindsNothing) {
  zk_test::CapturedStreams streams;
  EXPECT_EQ(heap.FindClassC("ZKNoSuchClass"), -1);
  EXPECT_EQ(zk_test::count_of(streams.err(), "***Error - class not IMPLEMENTed SERIAL: ZKNoSuchClass"), 1);
}

TEST_F(ObjectPtrArray, ListsAppendAndCollectionsCoverEveryElement) {
  AB_UM<int, int> list;
  heap.ListObjectsOfNoteF("beta", list);
  heap.ListObjectsOfNoteF("beta", list);
  EXPECT_EQ(list.GetSize(), 4);
  EXPECT_EQ(list(1), 2);
  EXPECT_EQ(list(2), 4);
  EXPECT_EQ(list(3), 2);
  EXPECT_EQ(list(4), 4);

  AB_UM<int, int> kinds;
  heap.ListObjectsOfKindOfClassTypeC(RUNTIME_CLASS(ZKListItem), kinds);
  ASSERT_EQ(kinds.GetSize(), 3);
  EXPECT_EQ(kinds[0], 2);
  EXPECT_EQ(kinds[1], 3);
  EXPECT_EQ(kinds[2], 4);

  AB_UM<int, int> bases;
  heap.ListObjectsOfBaseClassTypeF(RUNTIME_CLASS(ZKListItem), bases);
  ASSERT_EQ(bases.GetSize(), 1);
  EXPECT_EQ(bases[0], 4);

  AB_UM<CRuntimeClass*, CRuntimeClass*> classes;
  heap.AssembleClassTypeList(classes);
  ASSERT_EQ(classes.GetSize(), 5);
  EXPECT_EQ(classes[0], nullptr);
  EXPECT_EQ(classes[3], RUNTIME_CLASS(ZKListSubItem));
  AB_UM<const CString*, const CString*> notes;
  heap.AssembleNoteList(notes);
  ASSERT_EQ(notes.GetSize(), 5);
  EXPECT_EQ(notes[0], nullptr);
  EXPECT_EQ(*notes[4], "Gamma2");
}

TEST_F(ObjectPtrArray, EmptyArrayFindsNothingAndChangesNoOutput) {
  Heap empty;
  AB_UM<int, int> list;
  empty.ListObjectsOfNoteC("beta", list);
  empty.ListObjectsOfClassTypeF(RUNTIME_CLASS(ZKData), list);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(empty.FindNoteF("beta"), -1);
  EXPECT_EQ(empty.FindKindOfClassC(RUNTIME_CLASS(ZKObject)), -1);
  EXPECT_EQ(empty.FindBaseClassF(RUNTIME_CLASS(ZKObject)), -1);
}

TEST_F(ObjectPtrArray, CopiesAreDeepAndMovesLeaveTheSourceReusable) {
  Heap copy(heap);
  ASSERT_EQ(copy.GetSize(), 5);
  EXPECT_NE(static_cast<ZKObject*>(copy[2]), static_cast<ZKObject*>(heap[2]));
  EXPECT_EQ(copy[2]->GetRuntimeClass(), RUNTIME_CLASS(ZKListItem));
  EXPECT_EQ(copy.FindNoteC("Gamma2"), 4);

  Heap moved(std::move(copy));
  EXPECT_EQ(moved.GetSize(), 5);
  EXPECT_EQ(copy.GetSize(), 0);
  EXPECT_EQ(copy.GetMaxSize(), 0);
  copy.GetAtAdd().data_note("again");
  EXPECT_EQ(copy.GetSize(), 1);
}

TEST_F(ObjectPtrArray, SlotsAreCreatedOnceByName) {
  Heap slots;
  int index = 0;
  AB_UM<double, double>* a = nullptr;
  EXPECT_EQ(allocate_object_ptr(slots, "work", index, a, -1), 1);
  EXPECT_EQ(index, 1);
  a->SetSize(3, -1);
  AB_UM<double, double>* again = nullptr;
  EXPECT_EQ(allocate_object_ptr(slots, "work", index, again, 0), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->GetSize(), 3);

  AB_UM<double, double>* none = a;
  EXPECT_EQ(get_object_ptr(slots, "other", index, none, -1, 0), nullptr);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(index, -1);
}


// A hint is taken only when its slot holds an object under the name; any other hint
// leaves the search from the first slot (1-based: 1 "alpha" empty, 2 and 4 "beta").
TEST_F(ObjectPtrArray, HintsAreTakenOnlyWhereTheyHoldTheName) {
  struct Case {
    const char* name;
    int hint;
    int length;
    int expected;
  };
  const Case cases[] = {
      {"beta", 4, 0, 4},   {"beta", 2, 0, 2},     {"beta", 3, 0, 2},   {"beta", 0, 0, 2},
      {"beta", -1, 0, 2},  {"beta", 6, 0, 2},     {"alpha", 1, 0, -1}, {"gamma", 5, 0, 3},
      {"Gamma2", 3, 0, 5}, {"Gamma", 5, 5, 5},    {"Gamma", 3, 5, 5},  {"gam", 5, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " hint " << c.hint << " length " << c.length);
    int index = 0;
    ZKObject* object = nullptr;
    EXPECT_EQ(get_object_ptr(heap, c.name, index, object, c.hint, c.length),
              c.expected > 0 ? static_cast<ZKObject*>(heap.GetAtF(c.expected)) : nullptr);
    EXPECT_EQ(index, c.expected);
    index = 0;
    EXPECT_EQ(get_object_ptr(heap, c.name, index, c.hint, c.length),
              c.expected > 0 ? static_cast<ZKObject*>(heap.GetAtF(c.expected)) : nullptr);
    EXPECT_EQ(index, c.expected);
  }
  // Found under a wrong hint, nothing is created; an empty hinted slot of the name is
  // not taken either, so the name gets a new slot.
  const int size = heap.GetSize();
  int index = 0;
  ZKObject* beta = nullptr;
  EXPECT_EQ(allocate_object_ptr(heap, "beta", index, beta, 3), 0);
  EXPECT_EQ(index, 2);
  ZKData* alpha = nullptr;
  EXPECT_EQ(allocate_object_ptr(heap, "alpha", index, alpha, 1), 1);
  EXPECT_EQ(index, size + 1);
  EXPECT_EQ(heap.GetSize(), size + 1);
}

// A shared note finds the slot at the hint when the slot holds an object under its text
// (1-based: 2 "beta" ZKData, 3 "gamma", 4 "beta"); the holder found then takes the note's
// text block and keeps its object, its text and its hash, so the searches by text still
// find it. Any other hint finds nothing and leaves the holder as it was.
TEST_F(ObjectPtrArray, SharedNoteTakesTheHintedSlotAndSharesItsText) {
  const ZKSharedNote beta("beta");
  struct Case {
    int hint;
    bool found;
  };
  const Case cases[] = {{2, true}, {4, true}, {1, false}, {3, false}, {0, false}, {6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    const bool in_range = c.hint >= 1 && c.hint <= heap.GetSize();
    const ZKObject* held = in_range ? static_cast<ZKObject*>(heap.GetAtF(c.hint)) : nullptr;
    const char* text_before = in_range ? heap.GetAtF(c.hint).data_note().GetString() : nullptr;
    const int32_t hash_before = in_range ? heap.GetAtF(c.hint).get_hash_note() : 0;
    ZKObject* object = beta.at_hint<ZKObject>(heap, c.hint);
    EXPECT_EQ(object, c.found ? held : nullptr);
    if (!in_range) continue;
    EXPECT_EQ(static_cast<ZKObject*>(heap.GetAtF(c.hint)), held);
    EXPECT_EQ(heap.GetAtF(c.hint).get_hash_note(), hash_before);
    EXPECT_EQ(heap.GetAtF(c.hint).data_note().GetString() == beta.text(), c.found);
    if (!c.found) EXPECT_EQ(heap.GetAtF(c.hint).data_note().GetString(), text_before);
  }
  EXPECT_STREQ(heap.GetAtF(2).data_note(), "beta");
  EXPECT_EQ(heap.FindNoteF("beta"), 2);
  EXPECT_EQ(heap.FindNoteF("beta", 3), 4);
  // Sharing a holder under another text changes nothing.
  beta.share(heap.GetAtF(3));
  EXPECT_STREQ(heap.GetAtF(3).data_note(), "gamma");
  // A copy of the heap keeps the texts; its holders share the block as well.
  const Heap copy(heap);
  EXPECT_EQ(copy.GetAtF(4).data_note().GetString(), beta.text());
  EXPECT_EQ(copy.FindNoteF("beta", 3), 4);
}

}  // namespace
