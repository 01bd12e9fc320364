// Archives of older generations: the discrete reinforcement record of schemas 1 to 3
// and a generator whose model generator part has a schema below 3, which carries such
// records after it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// The bar's record field by field in the order of its archive layout; the host intervals
// (field 17) are the archive form of an array of interval sets, built here by hand from
// the (first, last, step) group ids of each clause.
ZKArraySmartIdIntervalHeap<int> intervals_of(const std::vector<std::array<int, 3>>& clauses) {
  ZKArraySmartIdIntervalHeap<int> heap;
  heap.SetSize(static_cast<int>(clauses.size()), -1);
  for (size_t c = 0; c < clauses.size(); ++c) {
    ZKSmartIdIntervalHeap<int>& set = heap(static_cast<int>(c) + 1);
    set.SetSize(1, -1);
    ZKSmartIdInterval<int>& interval = set(1);
    auto* from = new SId<int, int, ZKElementGroup>();
    auto* to = new SId<int, int, ZKElementGroup>();
    to->set_ref_id(clauses[c][1], -1);
    from->set_ref_id(clauses[c][0], -1);
    interval.from = from;
    interval.to = to;
    interval.by = clauses[c][2];
  }
  return heap;
}

zk_test::Bytes bar_record(ZKDiscreteReinforcementME& b, ZKArraySmartIdIntervalHeap<int>& intervals) {
  return zk_test::store_bytes([&](CArchive& ar) {
    b.ZKMacroElement::Serialize(ar);
    ar << b.minimum_node_distance;
    b.load_case_id.Serialize(ar);
    ar << b.tiny << b.processing_flags << static_cast<int32_t>(b.skip_dofs_mask)
       << static_cast<int32_t>(b.allow_ldofs_mask) << b.reject_outside_element << b.outside_tolerance
       << b.accept_outside_first_element << b.accept_outside_and_smooth << b.approximation;
    b.smooth_mask.Serialize(ar);
    ar << b.max_segment_size << b.negligible_size;
    b.bar_nodes.Serialize(ar);
    b.node_counts.Serialize(ar);
    intervals.Serialize(ar);
    ar << b.embedding_selection;
  });
}

ZKDiscreteReinforcementME* bar_at(ZKStructuresGenerate* g, int ref) {
  const int p = g->macro_elements_smart_ids_map.get_id(ref, -1, 1);
  if (p < 1 || p > g->macro_elements.GetSize()) return nullptr;
  return dynamic_cast<ZKDiscreteReinforcementME*>(static_cast<ZKMacroElement*>(g->macro_elements(p)));
}

void expect_intervals(const ZKDiscreteReinforcementME& bar, const std::vector<std::array<int, 3>>& clauses) {
  ASSERT_EQ(bar.embedding_intervals.GetSize(), static_cast<int>(clauses.size()));
  for (size_t c = 0; c < clauses.size(); ++c) {
    SCOPED_TRACE(c + 1);
    const ZKSmartIdInterval<int>* interval = bar.clause_interval(static_cast<int>(c) + 1);
    ASSERT_NE(interval, nullptr);
    const ZKSmartIdBase<int, int>* from = interval->from;
    const ZKSmartIdBase<int, int>* to = interval->to;
    EXPECT_EQ(from->get_ref_id(), clauses[c][0]);
    EXPECT_EQ(to->get_ref_id(), clauses[c][1]);
    EXPECT_EQ(interval->by, clauses[c][2]);
  }
}

// The FROM/AT clauses are stored as interval sets of group smart ids, and they come back
// from the archive as the host groups of the bar.
TEST_F(ReinforcementArchiveTest, BarRecordKeepsItsHostIntervalsAsIntervalSets) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  model->debug_mode = 1;
  set_input("REINFORCEMENT GENERATE BAR 4 FROM 1 TO 3 AT 7 FROM SELECTION \"hosts\" TINY ; OTHER");
  EXPECT_EQ(g->process_zelto_format(), 1);
  ZKDiscreteReinforcementME* bar = bar_at(g, 4);
  ASSERT_NE(bar, nullptr);
  const std::vector<std::array<int, 3>> clauses = {{1, 3, 1}, {7, 7, 1}};
  expect_intervals(*bar, clauses);
  ZKArraySmartIdIntervalHeap<int> by_hand = intervals_of(clauses);
  const zk_test::Bytes stored = zk_test::store(*bar);
  EXPECT_EQ(stored, bar_record(*bar, by_hand));

  ZKDiscreteReinforcementME loaded;
  zk_test::load_bytes(stored, [&](CArchive& ar) {
    loaded.Serialize(ar);
    EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
  });
  expect_intervals(loaded, clauses);
  EXPECT_EQ(loaded.tiny, 1);
  EXPECT_STREQ(loaded.embedding_selection.GetString(), "hosts");
  EXPECT_EQ(zk_test::store(loaded), stored);
  // Group user ids 1, 3 and 7 hold the internal numbers 1, 2 and 3: the intervals give
  // 1..2 and 3, and a scan over two groups ends at 3.
  EXPECT_EQ(loaded.interval_host_groups(3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(loaded.interval_host_groups(2), (std::vector<int>{1, 2}));
}

}  // namespace

namespace {

// A plane reinforcement's record: the bar's, then the planes (the container's object
// part, the number of planes, and per plane its object part, the number of its corners
// and each corner's macro-node id), then the corners' positions in the node list.
TEST_F(ReinforcementArchiveTest, PlaneRecordHoldsThePlanesThenTheirPositions) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  const zk_test::Raised r = run_model("TASK DIMENSION 3\nMACRO_JOINT COORDINATES 11 0 0 0 12 1 0 0 13 1 1 0 14 0 1 0 ;\n");
  ASSERT_EQ(r.number, -1) << r.text;
  set_input("REINFORCEMENT GENERATE PLANE 6 PLANE 3 NODES 11 12 13 PLANE 1 THROUGH NODES 12 14 ;");
  const zk_test::Raised read = zk_test::raised_by([&] { g->process_zelto_format(); });
  ASSERT_EQ(read.number, -1) << read.text;
  const int p = g->macro_elements_smart_ids_map.get_id(6, -1, 1);
  ASSERT_GE(p, 1);
  auto* plane = dynamic_cast<ZKDiscretePlaneReinforcementME*>(static_cast<ZKMacroElement*>(g->macro_elements(p)));
  ASSERT_NE(plane, nullptr);
  const std::vector<std::vector<int>> corners = {{12, 14}, {}, {11, 12, 13}};
  ASSERT_EQ(plane->planes.GetSize(), 3);
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(plane->planes(k).GetSize(), static_cast<int>(corners[k - 1].size())) << k;
    for (int i = 1; i <= plane->planes(k).GetSize(); ++i)
      EXPECT_EQ(plane->planes(k)(i).get_ref_id(), corners[k - 1][i - 1]) << k << " " << i;
  }
  const zk_test::Bytes expected = zk_test::store_bytes([&](CArchive& ar) {
    plane->ZKDiscreteReinforcementME::Serialize(ar);
    plane->planes.ZKObject::Serialize(ar);
    ar.WriteCount(3);
    for (int k = 1; k <= 3; ++k) {
      plane->planes(k).ZKObject::Serialize(ar);
      ar.WriteCount(static_cast<DWORD_PTR>(corners[k - 1].size()));
      for (int i = 1; i <= plane->planes(k).GetSize(); ++i) plane->planes(k)(i).Serialize(ar);
    }
    plane->plane_node_positions.Serialize(ar);
  });
  zk_test::Bytes stored;
  const zk_test::Raised st = zk_test::raised_by([&] { stored = zk_test::store(*plane); });
  ASSERT_EQ(st.number, -1) << st.text;
  EXPECT_EQ(stored, expected);

  // Read back: the same planes and positions.
  ZKDiscretePlaneReinforcementME loaded;
  zk_test::load_bytes(stored, [&](CArchive& ar) {
    loaded.Serialize(ar);
    EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
  });
  ASSERT_EQ(loaded.planes.GetSize(), 3);
  ASSERT_EQ(loaded.plane_node_positions.GetSize(), 3);
  const std::vector<std::vector<int>> positions = {{2, 4}, {}, {1, 2, 3}};
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(loaded.planes(k).GetSize(), static_cast<int>(corners[k - 1].size())) << k;
    for (int i = 1; i <= loaded.planes(k).GetSize(); ++i)
      EXPECT_EQ(loaded.planes(k)(i).get_ref_id(), corners[k - 1][i - 1]) << k << " " << i;
    ASSERT_EQ(loaded.plane_node_positions(k).GetSize(), static_cast<int>(positions[k - 1].size())) << k;
    for (int i = 1; i <= loaded.plane_node_positions(k).GetSize(); ++i)
      EXPECT_EQ(loaded.plane_node_positions(k)(i), positions[k - 1][i - 1]) << k << " " << i;
  }
}

}  // namespace
