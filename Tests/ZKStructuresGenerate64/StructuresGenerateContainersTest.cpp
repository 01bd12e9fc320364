// The library's container copies: growth of AO_SG, the generated reference ids of the
// node map and its archive form with older schema numbers.
#include <gtest/gtest.h>

#include "ZKArchiveBytes.h"
#include "ZKRaised.h"
#include "ZKStructuresGenerate/ZKNodeId.h"
#include "ZKStructuresGenerate/ZKStructuresGenerateContainers.h"

namespace {

typedef ZKIdsObjectMapSG<ZKNodeId, ZKNodeId&> NodeMap;

// Growth step: the stored grow-by, or an eighth of the size clamped to 4..1024; the
// first block takes the larger of grow-by and size.
TEST(StructuresGenerateContainers, ObjectArrayGrowsByAnEighthOfItsSizeAtLeastFour) {
  AO_SG<ZKNodeId, ZKNodeId&> nodes;
  nodes.SetSize(3, 0);
  EXPECT_EQ(nodes.GetSize(), 3);
  EXPECT_EQ(nodes.GetMaxSize(), 3);
  nodes.SetSize(4, -1);
  EXPECT_EQ(nodes.GetMaxSize(), 7);  // 3 + 4
  nodes.SetSize(0, -1);
  EXPECT_EQ(nodes.GetMaxSize(), 0);
}

TEST(StructuresGenerateContainers, NodeMapGeneratesReferenceIdsFromOneMillion) {
  NodeMap map;
  EXPECT_EQ(map.generate_next_ref_id(0, 1), 1000001);
  EXPECT_EQ(map.generate_next_ref_id(0, 1), 1000002);
  EXPECT_EQ(map.generate_next_ref_id(1, 1), 1000001);
  EXPECT_EQ(map.assert_sorting(0), 1);
  EXPECT_EQ(map.assert_sorting(1), 0);
}

TEST(StructuresGenerateContainers, NodeMapCopiesCounterAndSortingFlag) {
  NodeMap map;
  map.generate_next_ref_id(0, 1);
  map.assert_sorting(0);
  map.search_position = 5;
  const NodeMap copy(map);
  EXPECT_EQ(copy.ref_id_counter, 1000001);
  EXPECT_EQ(copy.sorting_asserted, 0);
  EXPECT_EQ(copy.search_position, -1);
}

// The archive of an empty map: the schema numbers of its three class levels (map 3,
// array 1, object), the count, the next reference id and the sorting flag.
TEST(StructuresGenerateContainers, NodeMapArchiveReadsTheSortingFlagFromSchemaThree) {
  NodeMap map;
  map.generate_next_ref_id(0, 1);
  map.assert_sorting(0);
  const zk_test::Bytes stored = zk_test::store(map);
  ASSERT_GE(stored.size(), 4u + 4u + 4u + 2u + 4u + 4u);
  EXPECT_EQ(zk_test::Bytes(stored.begin(), stored.begin() + 8), zk_test::cat({zk_test::u32(3), zk_test::u32(1)}));
  EXPECT_EQ(zk_test::Bytes(stored.end() - 8, stored.end()),
            zk_test::cat({zk_test::u32(1000001), zk_test::u32(0)}));

  NodeMap same;
  zk_test::load(stored, same);
  EXPECT_EQ(same.ref_id_counter, 1000001);
  EXPECT_EQ(same.sorting_asserted, 0);

  // Schema 2 has no sorting flag: it is read as 1.
  zk_test::Bytes older(stored.begin(), stored.end() - 4);
  older[0] = 2;
  NodeMap old;
  old.assert_sorting(0);
  zk_test::load(older, old);
  EXPECT_EQ(old.ref_id_counter, 1000001);
  EXPECT_EQ(old.sorting_asserted, 1);

  zk_test::Bytes broken = stored;
  broken[0] = 0;
  NodeMap bad;
  const zk_test::Raised r = zk_test::raised_by([&] { zk_test::load(broken, bad); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("archive_version_id > 0"), std::string::npos) << r.text;
}

}  // namespace
