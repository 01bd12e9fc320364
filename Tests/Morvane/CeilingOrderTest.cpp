// The document's order of the ceilings: lowest first, the ids staying with the positions
// and every ceiling keeping its own load.
#include <gtest/gtest.h>

#include <vector>

#include "DocumentTestSupport.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"

using namespace mv_test;

namespace {

struct Slab {
  double level;
  double dead_load;  // tells the loads apart
};

// Ceilings 1, 2, 3 ... at the levels, each with its load (ids 11, 12, 13 ...).
void add_ceilings(CDorsellDoc& doc, const std::vector<Slab>& slabs) {
  int id = 1;
  for (const Slab& s : slabs) {
    auto* c = add<Mv_Topology_Ceiling>(doc.ceilings, id);
    c->level = s.level;
    c->ceiling_load_id = 10 + id;
    auto* l = add<Mv_CeilingLoad>(doc.ceiling_loads, 10 + id);
    l->ceiling_id = id;
    l->dead_load = s.dead_load;
    ++id;
  }
}

}  // namespace

TEST(MvCeilingOrder, LowestFirstWithTheIdsOnThePositionsAndTheLoadsWithTheirCeilings) {
  struct Case {
    const char* name;
    std::vector<Slab> slabs;
    bool moved;
    std::vector<double> levels, dead_loads;
  };
  const Case cases[] = {
      {"reversed", {{6.0, 1.0}, {3.0, 2.0}, {0.0, 3.0}}, true, {0.0, 3.0, 6.0}, {3.0, 2.0, 1.0}},
      {"in order", {{0.0, 1.0}, {3.0, 2.0}}, false, {0.0, 3.0}, {1.0, 2.0}},
      {"equal levels stay", {{3.0, 1.0}, {3.0, 2.0}, {0.0, 3.0}}, true, {0.0, 3.0, 3.0}, {3.0, 1.0, 2.0}},
      {"one ceiling", {{5.0, 1.0}}, false, {5.0}, {1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDorsellDoc doc;
    doc.OnNewDocument();
    add_ceilings(doc, c.slabs);
    EXPECT_EQ(doc.sort_ceilings_by_level(), c.moved);
    for (int i = 0; i < doc.ceilings.GetSize(); ++i) {
      const auto* ceiling = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i);
      const auto* load = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, i);
      EXPECT_EQ(ceiling->id, i + 1);
      EXPECT_DOUBLE_EQ(ceiling->level, c.levels[i]);
      EXPECT_DOUBLE_EQ(load->dead_load, c.dead_loads[i]);
      // The load still belongs to the ceiling at its position, under the ceiling's new id.
      EXPECT_EQ(load->ceiling_id, ceiling->id);
      EXPECT_EQ(ceiling->ceiling_load_id, load->id);
    }
  }
}
