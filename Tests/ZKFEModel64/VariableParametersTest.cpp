// The variable parameters vector: creation by name, its data items, assignment,
// archiving and its place as the first item of a material state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <typeinfo>

#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKVariableParameters.h"
#include "ZKMaterial/ZKMaterState.h"

namespace {

using zk_test::Bytes;

// The archive holds a double as its 64-bit pattern. Copying the bits with memcpy gets at that
// pattern without reading the double through a pointer of another type.
Bytes real_bytes(double v) {
  unsigned long long bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return zk_test::u64(bits);
}

// Vector elements are numbered from 1, so the counter starts there and ends at the row count.
ZKVariableParameters parameters_of(std::initializer_list<double> values) {
  ZKVariableParameters p(static_cast<int>(values.size()));
  int i = 1;
  for (double v : values) p(i++) = v;
  return p;
}

TEST(VariableParameters, CreatedByRegisteredNameWithOneRow) {
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr("ZKVariableParameters", 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_wSchema, 1u);
  // Lookup by name must give the very record of the class, not an equal one, as the pointers are
  // compared.
  EXPECT_EQ(record, ZKVariableParameters::GetThisClass());
  EXPECT_TRUE(record->IsDerivedFrom(RCVD::GetThisClass()));

  // The created object belongs to the caller; the unique_ptr deletes it through its ZKObject base.
  std::unique_ptr<ZKObject> made(ZKObject::create_default_object("ZKVariableParameters", nullptr));
  auto* p = dynamic_cast<ZKVariableParameters*>(made.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->rows(), 1);
  EXPECT_EQ(p->columns(), 1);
}

TEST(VariableParameters, DataItemsAreTheRowsLabelledP) {
  ZKVariableParameters p = parameters_of({1.5, -2.0, 4.25});
  // The items are read through the ZKData base, the way code that knows nothing of the vector
  // would see them.
  const ZKData& d = p;
  EXPECT_STREQ(d.description().GetString(), "Variable Parameters");
  EXPECT_EQ(d.data_format(), 1u);
  EXPECT_EQ(d.type_of_items(), ZK_ITEM_REAL);
  EXPECT_EQ(d.number_of_items(), 3);
  // The ZKData defaults stay.
  EXPECT_EQ(d.item_type(2), ZK_ITEM_REAL);
  EXPECT_STREQ(d.item_units(2).GetString(), "None");

  // Item 12 lies beyond the three rows: its label is still formed from the number alone, while its
  // pointer is not asked for. The 0.0 in that row is therefore never compared.
  const struct {
    int item;
    const char* label;
    double value;
  } cases[] = {{1, "p(1)", 1.5}, {2, "p(2)", -2.0}, {3, "p(3)", 4.25}, {12, "p(12)", 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_STREQ(d.item_label(c.item).GetString(), c.label);
    if (c.item <= 3) {
      // The item pointer leads into the vector's own storage, so a write through it changes the
      // parameter.
      EXPECT_EQ(d.item_ptr(c.item), &p(c.item));
      EXPECT_EQ(*static_cast<double*>(d.item_ptr(c.item)), c.value);
    }
  }

  // Zeroing through the base clears the values but keeps the size.
  ZKData& z = p;
  z.zero();
  EXPECT_EQ(p.rows(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(p(i), 0.0);
}

TEST(VariableParameters, AssignmentFromObjectTakesRowsAndValues) {
  ZKVariableParameters source = parameters_of({7.0, 8.0});
  ZKVariableParameters target;  // one row
  ZKObject& as_object = target;
  // Both sides are seen as ZKObject, so this runs the virtual assignment, which has to find the
  // real class of the source and resize the target from one row to two.
  as_object = static_cast<const ZKObject&>(source);
  ASSERT_EQ(target.rows(), 2);
  EXPECT_EQ(target(1), 7.0);
  EXPECT_EQ(target(2), 8.0);
  EXPECT_NE(&target(1), &source(1));  // values copied, not shared

  // Another class is no parameter vector.
  RCVD plain(2);
  // An RCVD is a base of the parameter vector but not one itself. The cast has to fail before
  // anything is written, which the unchanged first value confirms.
  EXPECT_THROW(as_object = static_cast<const ZKObject&>(plain), std::bad_cast);
  EXPECT_EQ(target(1), 7.0);
}

TEST(VariableParameters, CopyFactoryAndCopyFromVector) {
  ZKVariableParameters source = parameters_of({3.0, 5.0, 9.0});
  // The class hands out a function that makes a heap copy from a ZKObject reference; the caller
  // owns the result.
  std::unique_ptr<ZKObject> copy(source.get_copy_constructor_ptr()(source));
  auto* p = dynamic_cast<ZKVariableParameters*>(copy.get());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->rows(), 3);
  EXPECT_EQ((*p)(3), 9.0);

  RCVD vector(2);
  vector(1) = -1.0;
  vector(2) = 6.0;
  // Unlike the assignment above, construction does accept a plain vector.
  ZKVariableParameters from_vector(vector);
  ASSERT_EQ(from_vector.rows(), 2);
  EXPECT_EQ(from_vector(2), 6.0);
}

// Schema numbers of the class chain (ZKVariableParameters 1, RCVD 0, ZKData 1,
// ZKObject 2), then rows, columns and the values in storage order.
TEST(VariableParameters, ArchiveLayoutAndRoundTrip) {
  ZKVariableParameters p = parameters_of({1.0, -0.5, 2.0});
  const Bytes expected = zk_test::cat({zk_test::u32(1), zk_test::u32(0), zk_test::u32(1), zk_test::u32(2),
                                       zk_test::u32(3), zk_test::u32(1), real_bytes(1.0), real_bytes(-0.5),
                                       real_bytes(2.0)});
  const Bytes bytes = zk_test::store(p);
  EXPECT_EQ(bytes, expected);

  // Reached through the matrix side, Serialize is the object's own.
  RM& matrix = p;
  EXPECT_EQ(zk_test::store_bytes([&](CArchive& ar) { matrix.Serialize(ar); }), expected);

  ZKVariableParameters loaded;  // one row until loaded
  zk_test::load(bytes, loaded);
  // Loading takes the size from the archive, so the single row the object started with does not
  // limit it.
  ASSERT_EQ(loaded.rows(), 3);
  EXPECT_EQ(loaded.columns(), 1);
  EXPECT_EQ(loaded(1), 1.0);
  EXPECT_EQ(loaded(2), -0.5);
  EXPECT_EQ(loaded(3), 2.0);
}

TEST(VariableParameters, MaterialStateWithThreeParameters) {
  // The first argument sets the number of parameters. They form one data item with three rows, not
  // three items, and get_data counts from 1.
  ZKMaterState state(3, 0);
  ASSERT_EQ(state.get_num_data(), 1);
  auto* p = dynamic_cast<ZKVariableParameters*>(state.get_data(1));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->rows(), 3);
  const ZKData& d = *p;
  EXPECT_STREQ(d.item_label(1).GetString(), "p(1)");
  EXPECT_STREQ(d.item_label(2).GetString(), "p(2)");
  EXPECT_STREQ(d.item_label(3).GetString(), "p(3)");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ((*p)(i), 0.0);
}

}  // namespace
