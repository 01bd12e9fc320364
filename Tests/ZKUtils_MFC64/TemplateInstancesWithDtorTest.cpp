// The (int, pointer) array and id map that own their values' objects: each object is
// deleted exactly once, and copies never share objects with their source.
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "MFC/ZKTemplateInstances.h"
#include "ZKUtils/ZKException.h"

namespace {

// A payload that counts its live objects; its copy factory can be made to fail.
class Tracked : public ZKObject {
 public:
  explicit Tracked(int v) : value(v) { ++live; }
  Tracked(const Tracked& src) : ZKObject(), value(src.value) { ++live; }
  ~Tracked() override { --live; }
  static ZKObject* copy(const ZKObject& src) {
    const Tracked& t = static_cast<const Tracked&>(src);
    return t.value == refuse_copy_of ? nullptr : new Tracked(t);
  }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &copy; }

  int value;
  static int live;
  static int refuse_copy_of;
};
int Tracked::live = 0;
int Tracked::refuse_copy_of = -1;

int value_of(void* p) { return static_cast<Tracked*>(static_cast<ZKObject*>(p))->value; }

template <class C>
class OwningPairs : public ::testing::Test {
 protected:
  void SetUp() override {
    Tracked::live = 0;
    Tracked::refuse_copy_of = -1;
  }
  void TearDown() override { EXPECT_EQ(Tracked::live, 0); }

  // Keys 10, 20, 30 with objects 1, none, 3.
  static void fill(C& c) {
    c.Add({10, static_cast<ZKObject*>(new Tracked(1))});
    c.Add({20, nullptr});
    c.Add({30, static_cast<ZKObject*>(new Tracked(3))});
  }
  static void expect_independent_copy(const C& copy, const C& src) {
    ASSERT_EQ(copy.GetSize(), src.GetSize());
    for (int i = 0; i < src.GetSize(); ++i) {
      EXPECT_EQ(copy[i].master_val, src[i].master_val);
      if (src[i].slave_val == nullptr) {
        EXPECT_EQ(copy[i].slave_val, nullptr);
        continue;
      }
      EXPECT_NE(copy[i].slave_val, src[i].slave_val);
      EXPECT_EQ(value_of(copy[i].slave_val), value_of(src[i].slave_val));
    }
  }
};

typedef ::testing::Types<ZKIntZKVoidPtrPairHeapWithDtor, ZKIntZKVoidPtrPairIdsMapWithDTor> OwningTypes;
TYPED_TEST_SUITE(OwningPairs, OwningTypes);

TYPED_TEST(OwningPairs, DestructionDeletesEveryObject) {
  {
    TypeParam c;
    this->fill(c);
    EXPECT_EQ(Tracked::live, 2);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TYPED_TEST(OwningPairs, CopiesOwnCopiesOfTheObjects) {
  TypeParam src;
  this->fill(src);
  {
    TypeParam copy(src);
    this->expect_independent_copy(copy, src);
    EXPECT_EQ(Tracked::live, 4);
  }
  EXPECT_EQ(Tracked::live, 2);

  TypeParam target;
  target.Add({5, static_cast<ZKObject*>(new Tracked(5))});
  target = src;  // the object of key 5 goes
  this->expect_independent_copy(target, src);
  EXPECT_EQ(Tracked::live, 4);
  target = target;
  this->expect_independent_copy(target, src);
  EXPECT_EQ(Tracked::live, 4);
}

TYPED_TEST(OwningPairs, CopyFactoryAndVirtualAssignmentAreDeep) {
  TypeParam src;
  this->fill(src);
  ZKObject* made = src.get_copy_constructor_ptr()(src);
  ASSERT_NE(made, nullptr);
  auto* copy = dynamic_cast<TypeParam*>(made);
  ASSERT_NE(copy, nullptr);
  this->expect_independent_copy(*copy, src);

  TypeParam target;
  static_cast<ZKObject&>(target) = static_cast<const ZKObject&>(src);
  this->expect_independent_copy(target, src);
  EXPECT_EQ(Tracked::live, 6);
  delete made;
  EXPECT_EQ(Tracked::live, 4);

  // A plain array of the same entries owns nothing and cannot be assigned.
  AB_UM<ZKMasterSlavePair<int, void*>, ZKMasterSlavePair<int, void*>> plain;
  plain.Add({1, nullptr});
  EXPECT_THROW(static_cast<ZKObject&>(target) = static_cast<const ZKObject&>(plain), std::bad_cast);
  EXPECT_EQ(target.GetSize(), 3);
}

// Owning holders copy their objects through the copy factory and assign objects of the
// same class record through the virtual assignment: both stay deep.
TYPED_TEST(OwningPairs, HoldersOfTheContainerCopyDeeply) {
  Op_UM<ZKObject*> holder;
  auto* c = new TypeParam;
  this->fill(*c);
  holder = c;
  {
    Op_UM<ZKObject*> copy(holder);
    ASSERT_NE(static_cast<ZKObject*>(copy), nullptr);
    this->expect_independent_copy(dynamic_cast<TypeParam&>(*copy.operator->()), *c);
    Op_UM<ZKObject*> other;
    auto* d = new TypeParam;
    d->Add({7, static_cast<ZKObject*>(new Tracked(7))});
    other = d;
    other = holder;
    this->expect_independent_copy(*d, *c);
    EXPECT_EQ(Tracked::live, 6);
  }
  EXPECT_EQ(Tracked::live, 2);
}

TYPED_TEST(OwningPairs, AFailedObjectCopyRaises401AndLeaksNothing) {
  TypeParam src;
  this->fill(src);
  src.Add({40, static_cast<ZKObject*>(new Tracked(4))});
  Tracked::refuse_copy_of = 3;
  try {
    TypeParam copy(src);
    FAIL() << "no error";
  } catch (ZKAllocExc* e) {
    EXPECT_EQ(e->get_exception_id(), 401);
    delete e;
  }
  EXPECT_EQ(Tracked::live, 3);

  TypeParam target;
  try {
    target = src;
    FAIL() << "no error";
  } catch (ZKAllocExc* e) {
    delete e;
  }
  // The object before the refused one is the target's own copy, the rest is cleared.
  ASSERT_EQ(target.GetSize(), 4);
  EXPECT_NE(target[0].slave_val, src[0].slave_val);
  EXPECT_EQ(target[2].slave_val, nullptr);
  EXPECT_EQ(target[3].slave_val, nullptr);
  EXPECT_EQ(Tracked::live, 4);
}

// Stored addresses mean nothing to the reading process: keys come back, objects do not.
TYPED_TEST(OwningPairs, LoadingKeepsTheKeysOnly) {
  TypeParam src;
  this->fill(src);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ZKObject::class_version_heap_ptr->RemoveAll();
    ZKObject::class_name_heap_ptr->RemoveAll();
    src.Serialize(ar);
    ar.Close();
  }
  file.SeekToBegin();
  TypeParam back;
  back.Add({1, static_cast<ZKObject*>(new Tracked(9))});
  {
    CArchive ar(&file, CArchive::load);
    ZKObject::class_version_heap_ptr->RemoveAll();
    ZKObject::class_name_heap_ptr->RemoveAll();
    back.Serialize(ar);
  }
  ASSERT_EQ(back.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].master_val, src[i].master_val);
    EXPECT_EQ(back[i].slave_val, nullptr);
  }
  EXPECT_EQ(Tracked::live, 2);
}

// The elements' pattern of use: allocate the key, attach a list when it is new.
TEST(OwningPairsMap, ListsAttachedAtAKeysFirstUseGoWithTheMap) {
  ZKIntZKVoidPtrPairIdsMapWithDTor map;
  const int keys[] = {7, 3, 7, 5};
  for (int key : keys) {
    const int p = map.allocate_id({key, nullptr});
    if (p <= 0) continue;
    auto* list = new AB_UM<int, int>;
    list->Add(key * 10);
    map(p).slave_val = static_cast<ZKObject*>(list);
  }
  ASSERT_EQ(map.GetSize(), 3);
  const int expected[] = {3, 5, 7};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(map[i].master_val, expected[i]);
    auto* list = static_cast<AB_UM<int, int>*>(static_cast<ZKObject*>(map[i].slave_val));
    ASSERT_EQ(list->GetSize(), 1);
    EXPECT_EQ((*list)[0], expected[i] * 10);
  }
}

}  // namespace
