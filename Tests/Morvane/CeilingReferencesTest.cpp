// The ceilings as users of their RC-ring materials and as part of the model: a ring's
// new id reaches the ceilings, a ring in use by a ceiling is reported before it can be
// deleted, and the model extent takes the ceilings' outlines and thicknesses.
#include <gtest/gtest.h>

#include <vector>

#include "DocumentTestSupport.h"
#include "Project/MvCeiling.h"

using namespace mv_test;

namespace {

// One ceiling of a case. The outline holds only x and y, since the height of its points follows
// from the level; a ring_id of -1 is used where no ring matters.
struct Slab {
  int id;
  int ring_id;
  double level, thickness;
  std::vector<std::pair<double, double>> outline;
};

// Puts every outline point at the ceiling's level, so the thickness is the only thing that can
// raise the model above it.
void add_slabs(TestDorsellDoc& doc, const std::vector<Slab>& slabs) {
  for (const Slab& s : slabs) {
    auto* c = add<Mv_Topology_Ceiling>(doc.ceilings, s.id);
    c->rc_ring_material_id = s.ring_id;
    c->level = s.level;
    c->height = s.thickness;
    for (const auto& [x, y] : s.outline) mv_list_append(c->outline, new Mv_Point3D(x, y, s.level, 0.01));
  }
}

// Four units along x and three along y, with one corner at the origin.
const std::vector<std::pair<double, double>> kSquare = {{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}, {0.0, 3.0}};

}  // namespace

TEST(MvCeilingReferences, RingIdChangeReachesTheCeilings) {
  struct Case {
    const char* name;
    std::vector<int> ring_ids;  // of the ceilings before the change
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"every ceiling on the ring", {5, 5}, {50, 50}},
      {"only the ceilings naming the ring", {5, 9, -1}, {50, 9, -1}},
      {"no ceiling", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDorsellDoc doc;
    auto* ring = add<Mv_Material_RCRing>(doc.rc_rings, 5, "Ring");
    // A lintel of another list with the same id keeps its windows.
    add<Mv_Material_Lintel>(doc.lintels, 9, "L");
    auto* window = add<Mv_Topology_Window>(doc.windows, 1);
    // The same number as the ring's old id, but it names a lintel. A change that went by the
    // number alone would turn it into 50 too.
    window->lintel_material_id = 5;
    for (size_t i = 0; i < c.ring_ids.size(); ++i)
      add<Mv_Topology_Ceiling>(doc.ceilings, static_cast<int>(i) + 1)->rc_ring_material_id = c.ring_ids[i];
    // The ring itself finds the ceilings that name it; the call returns the id it ends up with.
    EXPECT_EQ(ring->change_id(50), 50);
    EXPECT_EQ(ring->id, 50);
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, static_cast<int>(i))->rc_ring_material_id,
                c.expected[i]);
    EXPECT_EQ(window->lintel_material_id, 5);
  }
}

TEST(MvCeilingReferences, RingInUseByACeilingIsReported) {
  struct Case {
    const char* name;
    std::vector<Slab> slabs;
    int id;
    const char* usage;
  };
  // The report has one line per ceiling and follows the list, not the ids: ceiling 4 comes before
  // ceiling 3, and ceiling 2 on ring 7 is passed over. Each line begins with its line break, so a
  // material without users gives an empty string.
  const Case cases[] = {
      {"one ceiling", {{3, 5, 3.0, 0.2, {}}}, 5, "\nMaterial ID #5 is used in ceiling ID #3."},
      {"two ceilings in list order",
       {{4, 5, 6.0, 0.2, {}}, {2, 7, 3.0, 0.2, {}}, {3, 5, 3.0, 0.2, {}}},
       5,
       "\nMaterial ID #5 is used in ceiling ID #4."
       "\nMaterial ID #5 is used in ceiling ID #3."},
      {"the ring of another ceiling", {{3, 7, 3.0, 0.2, {}}}, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDorsellDoc doc;
    add<Mv_Material_RCRing>(doc.rc_rings, 5, "Ring");
    add_slabs(doc, c.slabs);
    EXPECT_STREQ(doc.describe_material_usage(c.id), c.usage);
  }

  // After the walls and windows.
  TestDorsellDoc doc;
  // The wall names the same number as the ceiling below, which shows the order of the two groups
  // in one text.
  add<Mv_Topology_Wall>(doc.walls, 20)->material_id = 5;
  add_slabs(doc, {{3, 5, 3.0, 0.2, {}}});
  EXPECT_STREQ(doc.describe_material_usage(5),
               "\nMaterial ID #5 is used in wall ID #20."
               "\nMaterial ID #5 is used in ceiling ID #3.");
}

TEST(MvCeilingReferences, ModelExtentTakesTheCeilings) {
  // The largest double. The extent starts with its low side at +kMax and its high side at -kMax,
  // so a model that adds nothing keeps this inverted box, and get_model_top() then returns -kMax.
  constexpr double kMax = 1.7976931348623157e308;
  struct Case {
    const char* name;
    bool wall;  // a wall 10 long, 3 high, centred at the origin
    std::vector<Slab> slabs;
    double lo[3], hi[3];
  };
  // The top is the level plus the thickness: 6.0 + 0.25 = 6.25 in the first case and 3.0 + 0.2 =
  // 3.2 in the last. There the wall gives half its length, 5, to both sides in x and in y, and the
  // outline point at y = 8 moves only that one limit.
  const Case cases[] = {
      {"ceilings without walls", false,
       {{1, -1, 3.0, 0.2, kSquare}, {2, -1, 6.0, 0.25, {{-1.0, 2.0}, {2.0, 5.0}}}},
       {-1.0, 0.0, 3.0},
       {4.0, 5.0, 6.25}},
      {"a ceiling without outline points adds nothing", false,
       {{1, -1, 3.0, 0.2, {}}},
       {kMax, kMax, kMax},
       {-kMax, -kMax, -kMax}},
      {"a ceiling over a wall", true, {{1, -1, 3.0, 0.2, {{2.0, 8.0}}}}, {-5.0, -5.0, 0.0}, {5.0, 8.0, 3.2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDorsellDoc doc;
    if (c.wall) {
      auto* w = add<Mv_Topology_Wall>(doc.walls, 1);
      w->length = 10.0;
      w->height = 3.0;
    }
    add_slabs(doc, c.slabs);
    double lo[3], hi[3];
    doc.get_model_extent(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(lo[k], c.lo[k]) << k;
      EXPECT_DOUBLE_EQ(hi[k], c.hi[k]) << k;
    }
    EXPECT_DOUBLE_EQ(doc.get_model_top(), c.hi[2]);
  }
}
