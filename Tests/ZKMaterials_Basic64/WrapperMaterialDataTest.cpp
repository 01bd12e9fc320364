// The per-point data of the wrapper materials: the random-field values labelled by
// their parameter names (numbered labels beyond the names), their copies, the load
// status item and the physical parameters' labels.
#include <gtest/gtest.h>

#include <string>

#include "ZKMaterial/ZKMaterialWithRandomFields.h"
#include "ZKMaterial/ZKMaterialWithTempDepProperties.h"

namespace {

TEST(WrapperMaterialData, FieldValuesLabelsAndCopies) {
  ZKFieldValues values;
  EXPECT_EQ(values.rows(), 1);  // a new object holds one value and no names
  EXPECT_STREQ(values.item_label(1).GetString(), "Par (1)");
  values.resize(3);
  values.names.SetSize(2, -1);
  values.names(1) = "E";
  values.names(2) = "FT";
  values(1) = 30000.0;
  values(3) = 7.0;
  EXPECT_STREQ(values.item_label(1).GetString(), "E");
  EXPECT_STREQ(values.item_label(2).GetString(), "FT");
  EXPECT_STREQ(values.item_label(3).GetString(), "Par (3)");
  EXPECT_STREQ(values.description().GetString(), "Random Field Values");
  ZKFieldValues copy(values);
  ASSERT_EQ(copy.names.GetSize(), 2);
  EXPECT_STREQ(copy.names(2).GetString(), "FT");
  EXPECT_EQ(copy(1), 30000.0);
  ZKFieldValues assigned;
  assigned = values;
  EXPECT_EQ(assigned.rows(), 3);
  EXPECT_EQ(assigned(3), 7.0);
  EXPECT_STREQ(assigned.item_label(1).GetString(), "E");
  ZKStoredMaterialParameters stored;
  EXPECT_STREQ(stored.item_label(2).GetString(), "Par (2)");
  EXPECT_STREQ(stored.description().GetString(), "Stored Material Parameters");
}

TEST(WrapperMaterialData, LoadStatusAndPhysicalParameters) {
  ZKFieldLoad loaded(0);
  EXPECT_EQ(loaded.number_of_items(), 1);
  EXPECT_EQ(loaded.type_of_items(), 3);
  EXPECT_STREQ(loaded.item_label(1).GetString(), "Loaded status");
  *static_cast<int32_t*>(loaded.item_ptr(1)) = 1;
  EXPECT_EQ(loaded.status, 1);
  EXPECT_EQ(loaded.item_ptr(2), nullptr);
  ZKPhysicalParameters physical;
  EXPECT_EQ(physical.rows(), 1);
  EXPECT_STREQ(physical.item_label(1).GetString(), "T_max 1");
  EXPECT_STREQ(physical.item_label(2).GetString(), "Eps_T 2");
  EXPECT_STREQ(physical.item_label(3).GetString(), "Unknown");
}

}  // namespace
