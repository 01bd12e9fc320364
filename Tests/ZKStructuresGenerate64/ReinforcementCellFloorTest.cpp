// The structural generator's archived cells, the discrete reinforcement records of older
// archives and the bars' node ids, give the fewest bytes they take: a stored count of
// them beyond the bytes left is refused before the array is sized.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "StructuresGenerateFixture.h"
#include "ZKArchiveCellFloor.h"
#include "ZKStructuresGenerate/ZKDiscreteReinforcement.h"
#include "ZKStructuresGenerate/ZKNodeId.h"

namespace {

using zk_test::archived_cell;
using zk_test::ArchivedCell;
using zk_test::Bytes;

typedef AO_SG<ZKDiscreteReinforcement, ZKDiscreteReinforcement&> Records;

class ReinforcementCellFloor : public StructuresGenerateTest {};

std::vector<ArchivedCell> structural_cells() {
  return {archived_cell<Records>("discrete reinforcement record"),
          archived_cell<AO_UM<ZKNodeId, ZKNodeId&>>("bar node id")};
}

TEST_F(ReinforcementCellFloor, CountsAreCheckedWithEachCellsFloor) {
  ASSERT_NE(generator(), nullptr);
  for (const ArchivedCell& c : structural_cells()) {
    SCOPED_TRACE(c.name);
    zk_test::expect_floor_met(c);
    zk_test::expect_count_beyond_refused(c);
    zk_test::expect_huge_count_refused(c);
  }
}

// A default record as an archive of schema 1 holds it (no minimum node distance, no node
// flags), its node map as one of schema 2 (no sorting flag); up to its node map only when
// asked.
void write_record_of_schema_1(CArchive& ar, ZKDiscreteReinforcement& r, bool up_to_node_map) {
  r.ZKObject::Serialize(ar);
  r.id.Serialize(ar);
  ar << r.name;
  r.element_group.Serialize(ar);
  r.load_case_id.Serialize(ar);
  ar << static_cast<int32_t>(r.tiny);
  r.macro_nodes.Serialize(ar);
  if (up_to_node_map) return;
  r.bar_nodes.ZKObject::Serialize(ar);
  ar.WriteCount(0);
  ar << static_cast<int32_t>(r.bar_nodes.ref_id_counter);
  r.node_counts.Serialize(ar);
  r.embedding_intervals.Serialize(ar);
  r.elements.Serialize(ar);
}

// An array of n such records stored with the given count; the schema numbers of the
// record's and the node map's classes are patched in where the first record gives them.
Bytes records_of_schema_1(int n, unsigned count) {
  Records records;
  records.SetSize(n, -1);
  const auto head = [&](CArchive& ar) {
    records.ZKObject::Serialize(ar);
    ar.WriteCount(count);
  };
  Bytes b = zk_test::store_bytes([&](CArchive& ar) {
    head(ar);
    for (int i = 1; i <= n; ++i) write_record_of_schema_1(ar, records(i), false);
  });
  if (n == 0) return b;
  b[zk_test::store_bytes(head).size()] = 1;
  b[zk_test::store_bytes([&](CArchive& ar) {
    head(ar);
    write_record_of_schema_1(ar, records(1), true);
  }).size()] = 2;
  return b;
}

// The least record is one of schema 1: each record after the first takes exactly the
// floor, so an archive of such records is read whole, and one record more than its bytes
// hold is refused by the count check.
TEST_F(ReinforcementCellFloor, TheFloorIsTheLeastRecordOfTheOldestSchema) {
  ASSERT_NE(generator(), nullptr);
  const ArchivedCell c = archived_cell<Records>("discrete reinforcement record");
  EXPECT_EQ(records_of_schema_1(41, 41).size() - records_of_schema_1(40, 40).size(), c.floor);
  for (int n : {1, 40}) {
    const zk_test::CellsRead read = c.read(records_of_schema_1(n, n));
    EXPECT_EQ(read.cells, n) << read.raised;
  }
  const std::size_t after_count = records_of_schema_1(40, 40).size() - records_of_schema_1(0, 0).size();
  const unsigned beyond = static_cast<unsigned>(after_count / c.floor) + 1;
  const zk_test::CellsRead r = c.read(records_of_schema_1(40, beyond));
  EXPECT_TRUE(r.count_refused) << beyond << " records in " << after_count << " bytes: " << r.raised;
}

}  // namespace
