// Archives of older generations: the discrete reinforcement record of schemas 1 to 3
// and a generator whose model generator part has a schema below 3, which carries such
// records after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "StructuresGenerateFixture.h"
#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKArchiveBytes.h"

namespace {

// A record written field by field as an archive of that schema holds it: the schema
// number of the record's class comes first.
zk_test::Bytes record_of_schema(ZKDiscreteReinforcement& r, unsigned schema) {
  zk_test::Bytes b = zk_test::store_bytes([&](CArchive& ar) {
    r.ZKObject::Serialize(ar);
    r.id.Serialize(ar);
    ar << r.name;
    if (schema >= 2) ar << r.minimum_node_distance;
    r.element_group.Serialize(ar);
    r.load_case_id.Serialize(ar);
    ar << static_cast<int32_t>(r.tiny);
    r.macro_nodes.Serialize(ar);
    if (schema >= 3) r.node_flags.Serialize(ar);
    r.bar_nodes.Serialize(ar);
    r.node_counts.Serialize(ar);
    r.embedding_intervals.Serialize(ar);
    r.elements.Serialize(ar);
  });
  b[0] = static_cast<unsigned char>(schema);
  return b;
}

struct SchemaCase {
  unsigned schema;
  double distance;  // minimum node distance read back
  int flags;        // node flags read back
};

class ReinforcementArchiveTest : public StructuresGenerateTest {};

TEST_F(ReinforcementArchiveTest, RecordFieldsFollowTheSchemaOfTheArchive) {
  ASSERT_NE(generator(), nullptr);
  ZKDiscreteReinforcement r;
  r.name = "bar 1";
  r.minimum_node_distance = 0.25;
  r.tiny = 3;
  r.node_flags.Add(5u);
  r.node_flags.Add(6u);
  r.node_counts.Add(2);
  EXPECT_EQ(zk_test::store(r), record_of_schema(r, 3));
  for (const SchemaCase& c : {SchemaCase{1, 0.0, 0}, SchemaCase{2, 0.25, 0}, SchemaCase{3, 0.25, 2}}) {
    SCOPED_TRACE(c.schema);
    ZKDiscreteReinforcement loaded;
    loaded.minimum_node_distance = 9.0;
    loaded.node_flags.Add(1u);
    zk_test::load_bytes(record_of_schema(r, c.schema), [&](CArchive& ar) {
      loaded.Serialize(ar);
      EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
    });
    EXPECT_STREQ(loaded.name.GetString(), "bar 1");
    EXPECT_EQ(loaded.tiny, 3);
    EXPECT_EQ(loaded.minimum_node_distance, c.distance);
    EXPECT_EQ(loaded.node_flags.GetSize(), c.flags);
    ASSERT_EQ(loaded.node_counts.GetSize(), 1);
    EXPECT_EQ(loaded.node_counts[0], 2);
    EXPECT_EQ(loaded.bar_nodes.sorting_asserted, 0);  // as the record keeps it
  }
}

// The generator part of schema 2 ends after the macro nodes; the records and their map
// follow.
zk_test::Bytes generator_of_schema_2(ZKStructuresGenerate& g,
                                     AO_SG<ZKDiscreteReinforcement, ZKDiscreteReinforcement&>& records) {
  SIdM<int, int> map;
  zk_test::Bytes b = zk_test::store_bytes([&](CArchive& ar) {
    g.ZKObject::Serialize(ar);  // structural generator 1, model generator 7, object
    ar << static_cast<int32_t>(0);
    g.selections.Serialize(ar);
    g.macro_nodes.Serialize(ar);
    g.macro_nodes_smart_ids_map.Serialize(ar);
    g.macro_nodes_model_nodes.Serialize(ar);
    records.Serialize(ar);
    map.Serialize(ar);
  });
  EXPECT_EQ(zk_test::Bytes(b.begin(), b.begin() + 8), zk_test::cat({zk_test::u32(1), zk_test::u32(7)}));
  b[4] = 2;
  return b;
}

TEST_F(ReinforcementArchiveTest, OlderGeneratorWithoutRecordsLoads) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  AO_SG<ZKDiscreteReinforcement, ZKDiscreteReinforcement&> none;
  const zk_test::Bytes bytes = generator_of_schema_2(*g, none);
  const zk_test::Raised r = zk_test::raised_by([&] {
    zk_test::load_bytes(bytes, [&](CArchive& ar) {
      g->Serialize(ar);
      EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
    });
  });
  EXPECT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(g->discrete_reinforcements.GetSize(), 0);
}

// The records of an older archive become bar macro-elements with their data; the
// generator keeps no record, so a later store writes none.
TEST_F(ReinforcementArchiveTest, OlderGeneratorRecordsBecomeBarMacroElements) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  AO_SG<ZKDiscreteReinforcement, ZKDiscreteReinforcement&> records;
  records.SetSize(2, -1);
  records(1).name = "old bar";
  records(1).minimum_node_distance = 0.25;
  records(1).tiny = 1;
  records(1).node_counts.Add(1);
  records(1).node_counts.Add(3);
  records(2).name = "second";
  const zk_test::Bytes bytes = generator_of_schema_2(*g, records);
  const zk_test::Raised r = zk_test::raised_by([&] {
    zk_test::load_bytes(bytes, [&](CArchive& ar) {
      g->Serialize(ar);
      EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
    });
  });
  EXPECT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(g->discrete_reinforcements.GetSize(), 0);
  EXPECT_EQ(g->discrete_reinforcements_smart_ids_map.GetSize(), 0);
  ASSERT_EQ(g->macro_elements.GetSize(), 2);
  const char* names[] = {"old bar", "second"};
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    auto* bar = dynamic_cast<ZKDiscreteReinforcementME*>(static_cast<ZKMacroElement*>(g->macro_elements(i)));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRuntimeClass(), ZKDiscreteReinforcementME::GetThisClass());
    EXPECT_STREQ(bar->name.GetString(), names[i - 1]);
    EXPECT_GE(bar->id.get_ref_id(), 1);
  }
  auto* first = static_cast<ZKDiscreteReinforcementME*>(static_cast<ZKMacroElement*>(g->macro_elements(1)));
  EXPECT_EQ(first->minimum_node_distance, 0.25);
  EXPECT_EQ(first->tiny, 1);
  ASSERT_EQ(first->node_counts.GetSize(), 2);
  EXPECT_EQ(first->node_counts[1], 3);
}

}  // namespace
