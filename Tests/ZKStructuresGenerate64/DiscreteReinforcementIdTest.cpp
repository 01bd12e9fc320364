// The smart id of the reinforcement records, bound by the structural generator to its
// record list and map: new ids make records, a record's own id keeps its user id, and a
// record that goes takes its cell and every id naming it.
#include <gtest/gtest.h>

#include <string>

#include "StructuresGenerateFixture.h"
#include "ZKArchiveBytes.h"

namespace {

typedef SIdSG<int, int, ZKDiscreteReinforcementME> RecordId;

class DiscreteReinforcementIdTest : public StructuresGenerateTest {
 protected:
  void SetUp() override {
    StructuresGenerateTest::SetUp();
    g = generator();
    ASSERT_NE(g, nullptr);
  }
  AO_SG<ZKDiscreteReinforcement, ZKDiscreteReinforcement&>& records() { return g->discrete_reinforcements; }
  SIdM<int, int>& map() { return g->discrete_reinforcements_smart_ids_map; }
  ZKStructuresGenerate* g = nullptr;
};

TEST_F(DiscreteReinforcementIdTest, IdsAreBoundToTheGeneratorsRecords) {
  RecordId id;
  EXPECT_EQ(id.smart_ids_map_ptr(), &map());
  EXPECT_EQ(id.data_heap_ptr(), &records());
  EXPECT_EQ(static_cast<int>(id), 0);
  EXPECT_EQ(id.get_ref_id(), 0);
}

TEST_F(DiscreteReinforcementIdTest, NewUserIdMakesARecordMarkedNotAvailable) {
  RecordId a, b;
  a.set_ref_id(7, -1);
  b.set_ref_id(3, -1);  // sorted before 7: the record of 7 moves to position 2
  ASSERT_EQ(records().GetSize(), 2);
  ASSERT_EQ(map().GetSize(), 2);
  EXPECT_EQ(static_cast<int>(b), 1);
  EXPECT_EQ(static_cast<int>(a), 2);
  EXPECT_EQ(a.get_ref_id(), 7);
  EXPECT_EQ(records()(2).id.get_data_id_value(), -2);  // own id: not available
  EXPECT_EQ(records()(2).id.get_ref_id(), 0);
  records()(2).id.data_available();
  EXPECT_EQ(records()(2).id.get_ref_id(), 7);
  EXPECT_EQ(a.is_referenced(), 1);  // a and the record's own id

  RecordId c;
  c.set_ref_id(7, -1);  // a known user id: no new record
  EXPECT_EQ(records().GetSize(), 2);
  EXPECT_EQ(static_cast<int>(c), 2);
  EXPECT_EQ(c.get_id(3, -1), 1);
  EXPECT_LT(c.get_id(5, -1), 1);
}

TEST_F(DiscreteReinforcementIdTest, OwnIdKeepsItsUserIdAndCell) {
  RecordId a;
  a.set_ref_id(4, -1);
  RecordId& own = records()(1).id;
  own.set_ref_id(4, 1);  // the same user id: nothing happens
  EXPECT_EQ(own.get_data_id_value(), -1);

  zk_test::Raised r = zk_test::raised_by([&] { own.set_ref_id(9, 1); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("(*data_id_ptr) && (*(smart_ids_map_ptr()))(*data_id_ptr).ref_id == ref_id"),
            std::string::npos)
      << r.text;
  r = zk_test::raised_by([&] { own.attach_id(2); });
  EXPECT_EQ(r.number, 303);

  // Assignment gives an own id only the other's availability.
  RecordId positive;
  positive.attach_id(1);
  positive.data_available();
  own = positive;
  EXPECT_EQ(own.get_data_id_value(), 1);
}

TEST_F(DiscreteReinforcementIdTest, RecordThatGoesNullsTheIdsNamingIt) {
  RecordId first, second;
  first.set_ref_id(1, -1);
  second.set_ref_id(2, -1);
  RecordId copy(second);
  EXPECT_EQ(static_cast<int>(copy), 2);
  records().RemoveAtF(1, 1);  // the record of user id 1
  EXPECT_EQ(static_cast<int>(first), 0);
  EXPECT_EQ(map().GetSize(), 1);
  // The later cell moved down with its ids.
  EXPECT_EQ(static_cast<int>(second), 1);
  EXPECT_EQ(static_cast<int>(copy), 1);
  EXPECT_EQ(second.get_ref_id(1), 2);
}

TEST_F(DiscreteReinforcementIdTest, DetachedIdLeavesTheRecordInPlace) {
  RecordId id;
  id.set_ref_id(6, -1);
  id.attach_id(0);
  EXPECT_EQ(static_cast<int>(id), 0);
  EXPECT_EQ(records().GetSize(), 1);  // the record's own id still holds the cell
  EXPECT_EQ(map().GetSize(), 1);
  id.set_ref_id(6, -1);
  EXPECT_EQ(static_cast<int>(id), 1);
  id.set_ref_id(0, -1);
  EXPECT_EQ(static_cast<int>(id), 0);
}

// The archive form is one 32-bit integer: the internal number with its sign, or the user
// id while the map archives user ids.
TEST_F(DiscreteReinforcementIdTest, ArchivesTheNumberOrTheUserId) {
  RecordId a, b;
  a.set_ref_id(10, -1);
  b.set_ref_id(20, -1);
  const auto last_int = [](const zk_test::Bytes& bytes) {
    return zk_test::Bytes(bytes.end() - 4, bytes.end());
  };
  EXPECT_EQ(last_int(zk_test::store(b)), zk_test::u32(2));
  map().serialize_ref_id(1);
  const zk_test::Bytes by_user_id = zk_test::store(b);
  EXPECT_EQ(last_int(by_user_id), zk_test::u32(20));
  RecordId loaded;
  zk_test::load(by_user_id, loaded);
  EXPECT_EQ(static_cast<int>(loaded), 2);
  map().serialize_ref_id(0);

  RecordId by_number;
  zk_test::load(zk_test::store(a), by_number);
  EXPECT_EQ(static_cast<int>(by_number), 1);
  EXPECT_EQ(map()(1).number_of_id_ptrs(), 3);  // a, its record and the loaded id
}

TEST_F(DiscreteReinforcementIdTest, GeneratorDropsItsRecordsWithItsMap) {
  RecordId outside;
  outside.set_ref_id(5, -1);
  model->generator = static_cast<ZKObject*>(nullptr);  // deletes the generator
  // Without a structural generator the id is a plain number again.
  EXPECT_EQ(outside.smart_ids_map_ptr(), nullptr);
  outside.attach_id(0);
  EXPECT_EQ(static_cast<int>(outside), 0);
}

}  // namespace
