// The crack record of a point: its items and labels for two cracks in 3D, the storage
// kept when the cracks close, the archive form and a
// refused record whose counts exceed its values.
#include <gtest/gtest.h>

#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackAttr.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

typedef zk_test::NoModelTest CrackRecord;

std::string label(const ZKCrackAttr& r, int i) { return r.item_label(i).GetString(); }

TEST_F(CrackRecord, ItemsOfTwoCracksIn3D) {
  ZKCrackAttr r(3);
  EXPECT_EQ(r.number_of_items(), 3);
  EXPECT_EQ(*static_cast<int32_t*>(r.item_ptr(3)), 5);
  r.set(2, 3);
  EXPECT_EQ(r.values.rows(), 16);
  EXPECT_EQ(r.number_of_items(), 19);
  EXPECT_EQ(label(r, 1), "N.cracks");
  EXPECT_EQ(label(r, 4), "N1(1)");
  EXPECT_EQ(label(r, 7), "Size1");
  EXPECT_EQ(label(r, 8), "COD1");
  EXPECT_EQ(label(r, 12), "N2(1)");
  EXPECT_EQ(label(r, 19), "L_t2");
  EXPECT_EQ(label(r, 20), "Unknown");
  EXPECT_EQ(r.item_type(1), 3);
  EXPECT_EQ(r.item_type(8), 5);
  EXPECT_EQ(r.item_type(20), 0);
  r.at(2, 5) = 0.3;
  EXPECT_EQ(*static_cast<double*>(r.item_ptr(16)), 0.3);
  // Closing all cracks keeps the storage, zeroed.
  r.set(0, 3);
  EXPECT_EQ(r.values.rows(), 16);
  EXPECT_EQ(r.number_of_items(), 3);
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(r.values(i), 0.0);
}

// Each named value of a crack is the item of its label, in 2D and 3D records alike, and
// the setters size the values for the other member unchanged.
TEST_F(CrackRecord, NamedValuesAreTheItemsOfTheirLabels) {
  for (int d : {2, 3}) {
    SCOPED_TRACE(d);
    ZKCrackAttr r(d);
    r.set_number_of_cracks(2);
    EXPECT_EQ(r.get_number_of_cracks(), 2);
    EXPECT_EQ(r.get_dimension(), d);
    EXPECT_EQ(r.get_number_of_attributes(), 5);
    EXPECT_EQ(r.values.rows(), 2 * (d + 5));
    struct Named {
      const char* label;  // of crack 2
      double& (*value)(ZKCrackAttr&);
    };
    const Named named[] = {
        {"N2(1)", [](ZKCrackAttr& a) -> double& { return a.crack_normal(2, 1); }},
        {"Size2", [](ZKCrackAttr& a) -> double& { return a.crack_size(2); }},
        {"COD2", [](ZKCrackAttr& a) -> double& { return a.crack_cod(2); }},
        {"Sig_n2", [](ZKCrackAttr& a) -> double& { return a.crack_sigma_n(2); }},
        {"Sig_t2", [](ZKCrackAttr& a) -> double& { return a.crack_sigma_t(2); }},
        {"L_t2", [](ZKCrackAttr& a) -> double& { return a.crack_L_t(2); }},
    };
    for (const Named& n : named) {
      SCOPED_TRACE(n.label);
      int item = 0;
      for (int i = 4; i <= r.number_of_items() && item == 0; ++i)
        if (label(r, i) == n.label) item = i;
      ASSERT_NE(item, 0);
      EXPECT_EQ(static_cast<double*>(r.item_ptr(item)), &n.value(r));
    }
    // Another dimension for the same two cracks.
    r.set_dimension(1);
    EXPECT_EQ(r.values.rows(), 12);
    EXPECT_EQ(r.get_number_of_cracks(), 2);
  }
}

TEST_F(CrackRecord, ArchiveRoundTripAndRefusedCounts) {
  ZKCrackAttr r(3);
  r.set(1, 3);
  for (int p = 1; p <= 8; ++p) r.at(1, p) = p;
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { r.Serialize(ar); });
  ZKCrackAttr back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.dimension, 3);
  EXPECT_EQ(back.number_of_cracks, 1);
  for (int p = 1; p <= 8; ++p) EXPECT_EQ(back.at(1, p), p);
  // A count of cracks that the stored values cannot hold.
  ZKCrackAttr liar(3);
  liar.set(1, 3);
  liar.number_of_cracks = 40;
  bytes = zk_test::store_bytes([&](CArchive& ar) { liar.Serialize(ar); });
  ZKCrackAttr refused;
  EXPECT_EQ(zk_test::raised_by([&] { zk_test::load_bytes(bytes, [&](CArchive& ar) { refused.Serialize(ar); }); }).number,
            303);
}

}  // namespace
