// The 3D external cable and bars with bond: class records, flags and the archive of
// their positions.
#include <gtest/gtest.h>

#include <memory>

#include "ZKArchiveBytes.h"
#include "ZKElements/ZKExternalCable_3D.h"

namespace {

TEST(ExternalCable3D, ClassesAreCreatedByName) {
  struct Case {
    const char* name;
    const char* base;
    unsigned schema;
    int flags;
  };
  // Each row names the immediate base, so the table also fixes the chain from truss to cable to
  // bar. The flags 0x120 are 0x20 | 0x100: the cable has the first bit, and the bars have both.
  const Case cases[] = {{"ZKExternalCable_3D", "ZKIsoTruss2_3D", 2, 0x20},
                        {"ZKBarWithBond_3D", "ZKExternalCable_3D", 1, 0x120},
                        {"ZKBarWithAdvancedBond_3D", "ZKBarWithBond_3D", 1, 0x120},
                        {"ZKBarWithMemoryBond_3D", "ZKBarWithBond_3D", 1, 0x120}};
  for (const Case& c : cases) {
    // The object owns the memory; type is only a second view of it and must not outlive it.
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_STREQ(type->GetRuntimeClass()->m_pfnGetBaseClass()->m_lpszClassName, c.base);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, c.schema) << c.name;
    // The mask keeps the two bits under test, so other flags may be set without failing the check.
    EXPECT_EQ(type->element_flags & 0x120, c.flags) << c.name;
    EXPECT_EQ(type->is_supporting_slips(), 1) << c.name;
    EXPECT_EQ(type->get_local_tau_dim(), 1) << c.name;
    EXPECT_EQ(type->get_element_ideal_type(), 7) << c.name;
    EXPECT_EQ(type->number_of_integ_points, 1) << c.name;
  }
}

// The bar with advanced bond archives the cable's nine positions, then its two handles.
TEST(ExternalCable3D, ArchiveKeepsThePositions) {
  ZKBarWithAdvancedBond_3D bar;
  // The order here is only the order of the numbers handed out, 10 for the first to 20 for the
  // last; the archive stores them in another order.
  int32_t* fields[11] = {&bar.diagonal_position,      &bar.superdiagonal_position, &bar.subdiagonal_position,
                         &bar.slips_position,         &bar.spare_position_1,       &bar.spare_position_2,
                         &bar.data_position,          &bar.lengths_position,       &bar.angles_position,
                         &bar.cohesion_in_position,   &bar.cohesion_out_position};
  for (int k = 0; k < 11; ++k) *fields[k] = 10 + k;
  const zk_test::Bytes bytes = zk_test::store(bar);
  ZKBarWithAdvancedBond_3D back;
  zk_test::load(bytes, back);
  EXPECT_EQ(back.diagonal_position, 10);
  EXPECT_EQ(back.superdiagonal_position, 11);
  EXPECT_EQ(back.subdiagonal_position, 12);
  EXPECT_EQ(back.slips_position, 13);
  EXPECT_EQ(back.spare_position_1, 14);
  EXPECT_EQ(back.spare_position_2, 15);
  EXPECT_EQ(back.data_position, 16);
  EXPECT_EQ(back.lengths_position, 17);
  EXPECT_EQ(back.angles_position, 18);
  EXPECT_EQ(back.cohesion_in_position, 19);
  EXPECT_EQ(back.cohesion_out_position, 20);
  // Stored order: handles 1, 7, 8, 9, 2, 3, 4, 5, 6, then the bar's two.
  const size_t tail = 11 * 4;
  // Without this check a shorter stream would make the unsigned subtraction in the lambda wrap
  // around.
  ASSERT_GE(bytes.size(), tail);
  // Positions count from 1 and are measured from the end, so the length of the base records
  // doesn't matter. With 44 bytes of tail, position 1 starts at size - 44 and position 11 at size
  // - 4. The four bytes are joined lowest first.
  auto at = [&](int position) {
    const size_t o = bytes.size() - tail + 4 * static_cast<size_t>(position - 1);
    return bytes[o] | bytes[o + 1] << 8 | bytes[o + 2] << 16 | bytes[o + 3] << 24;
  };
  // The second stored value is data_position, the seventh entry of fields, so it reads 10 + 6 =
  // 16; superdiagonal_position, with 11, comes only fifth.
  const int expected[11] = {10, 16, 17, 18, 11, 12, 13, 14, 15, 19, 20};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(at(k + 1), expected[k]) << "position " << k + 1;
}

}  // namespace
