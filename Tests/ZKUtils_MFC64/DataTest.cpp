/*
 * Exercises the item-list base class through two derived lists: one with an item per storage type,
 * and one that inherits those items but falls back to the base for their type codes. The tests
 * call zero() and assemble_items_keys(), then read the members and keys to see which overrides
 * took part. Two further tests cover the registered class record with the archived bytes, and
 * assignment between unrelated classes.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "RegistryTestSupport.h"
#include "ZKUtils/ZKData.h"

// Items of every storage type: 1 int, 2 string, 3 real, 4 int (code 3), 5 an unknown code.
class ZKMixedItems : public ZKData {
  ZK_DECLARE_OBJECT(ZKMixedItems, ZKData)

 public:
  ZKMixedItems() = default;
  ZKMixedItems(const ZKMixedItems&) = default;
  ZKMixedItems& operator=(const ZKMixedItems&) = default;
  int type_of_items() const override { return ZK_ITEMS_MIXED; }
  int item_type(int item) const override {
    // Items count from 1, so item 3 reads codes[2], which is 5, the code of the double. The order
    // must match the pointers in item_ptr().
    static const int codes[] = {1, 2, 5, 3, 6};
    return codes[item - 1];
  }
  int number_of_items() const override { return 5; }
  void* item_ptr(int item) const override {
    // The array lives only for this call, but its entries point at members, so the returned
    // pointer lasts as long as the object. The members are mutable because this const method hands
    // them out for writing.
    void* p[] = {&i, &s, &r, &j, &k};
    return p[item - 1];
  }
  mutable int i = 4;
  mutable CString s = "text";
  mutable double r = 2.5;
  mutable int j = 9;
  mutable int k = 7;
};
ZK_IMPLEMENT_OBJECT(ZKMixedItems, ZKData, 1)

// Mixed items that leave item_type to the base: every item reads 0.
class ZKMixedDefault : public ZKMixedItems {
  ZK_DECLARE_OBJECT(ZKMixedDefault, ZKMixedItems)

 public:
  ZKMixedDefault() = default;
  ZKMixedDefault(const ZKMixedDefault&) = default;
  ZKMixedDefault& operator=(const ZKMixedDefault&) = default;
  // Bypasses the parent's code table, while the item count and pointers are still inherited.
  int item_type(int item) const override { return ZKData::item_type(item); }
};
ZK_IMPLEMENT_OBJECT(ZKMixedDefault, ZKMixedItems, 1)

namespace {

TEST(Data, APlainItemListHasNoItems) {
  ZKData d;
  EXPECT_EQ(d.description(), "ZKData - No description");
  EXPECT_EQ(d.type_of_items(), 0);
  EXPECT_EQ(d.item_label(1), "NONE");
  EXPECT_EQ(d.item_type(1), 0);
  EXPECT_EQ(d.data_format(), 0u);
  EXPECT_EQ(d.item_units(1), "None");
  EXPECT_EQ(d.item_ptr(1), nullptr);
  EXPECT_EQ(d.number_of_items(), 0);
  d.zero();
  ZKDataAttrKeys keys;
  d.assemble_items_keys(keys, 77);
  EXPECT_EQ(keys.class_key, reinterpret_cast<uint64_t>(RUNTIME_CLASS(ZKData)));
  EXPECT_EQ(keys.count_key, 0u);
  EXPECT_EQ(keys.extra_key, 77u);
}

TEST(Data, ZeroResetsItemsByTheirType) {
  ZKMixedItems m;
  m.zero();
  EXPECT_EQ(m.i, 0);
  EXPECT_TRUE(m.s.IsEmpty());
  EXPECT_EQ(m.r, 0.0);
  EXPECT_EQ(m.j, 0);
  EXPECT_EQ(m.k, 7);  // code 6 is left alone

  ZKMixedDefault d;
  EXPECT_EQ(d.item_type(2), 0);
  d.zero();
  EXPECT_EQ(d.i, 4);
  EXPECT_EQ(d.s, "text");
  EXPECT_EQ(d.r, 2.5);
  ZKDataAttrKeys keys;
  d.assemble_items_keys(keys, 1);
  // The key is the address of the most derived class record, not that of the parent that supplies
  // the five items.
  EXPECT_EQ(keys.class_key, reinterpret_cast<uint64_t>(RUNTIME_CLASS(ZKMixedDefault)));
  EXPECT_EQ(keys.count_key, 5u);
}

TEST(Data, RegisteredAndArchivedAsASchemaBlock) {
  zk_test::register_test_host();
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr("ZKData", 1);
  ASSERT_EQ(record, RUNTIME_CLASS(ZKData));
  EXPECT_EQ(record->m_wSchema, 1u);
  ZKData d;
  const zk_test::Bytes bytes = zk_test::store([&](CArchive& ar) { d.Serialize(ar); });
  EXPECT_EQ(bytes, (zk_test::Bytes{1, 0, 0, 0, 2, 0, 0, 0}));
}

TEST(Data, AssignmentFromAnotherClassIsABadCast) {
  ZKData d;
  AB_UM<int, int> other;
  // Going through the base reference lets the unrelated right-hand side compile, so the mismatch
  // shows up at run time.
  ZKObject& target = d;
  EXPECT_THROW(target = other, std::bad_cast);
}

}  // namespace
