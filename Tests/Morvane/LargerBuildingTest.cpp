// The larger (or lower) buildings the assessment benchmark derives from a project: each
// widened ceiling carries the loaded area of all its copies; a lower building keeps the
// project's lowest storeys with their ceilings. The L-shaped house's copies touch
// along lines of unequal length (the main block's 6.3 m end beside the wing's 10.3 m
// side), which the ceiling's areas must be traced across.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../Benchmarks/LargerBuilding.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;

namespace {

struct Derived {
  bool opened = false, derived = false;
  std::string error;
  bench::BuildingSize size;
  std::vector<double> areas;  // loaded area of each ceiling, by level
};

Derived derive(const fs::path& project, int storeys, int modules) {
  Derived d;
  CDorsellDoc doc;
  ZKObject::data_restoring_in_progress = 1;
  d.opened = doc.OnOpenDocument(project.string().c_str());
  ZKObject::data_restoring_in_progress = 0;
  if (!d.opened) return d;
  d.derived = bench::derive_larger_building(doc, storeys, modules, d.size, d.error);
  doc.sort_ceilings_by_level();
  const Mv_ObjectList& ceilings = doc.Mv_ProjectDocument::ceilings;
  for (int i = 0; i < ceilings.GetSize(); ++i)
    if (const Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i))
      d.areas.push_back(bench::detail::loaded_area(*c));
  return d;
}

}  // namespace

// Areas by hand from the plans (outer faces): the house 8.3 x 6.3 = 52.29 m2; the L-shaped
// house 10.3 x 6.3 + 4.3 x 4.0 = 82.09 m2 (the block and the wing beyond y = 6.15).
TEST(LargerBuilding, CeilingsCarryEveryCopyOfTheStoreysKept) {
  const struct {
    const char* project;
    int storeys, modules;
    double width, area;
    int walls;  // the L-shaped house: 12 walls in its ground storey, 11 in the storey above
  } cases[] = {
      {"../../Examples/TwoStoreyHouse.mrv", 3, 3, 8.3, 52.29, 3 * 3 * 8},
      {"../../Examples/TwoStoreyHouse.mrv", 1, 2, 8.3, 52.29, 2 * 8},
      {"Buildings/LHouse2_lintels_with_stirrups.mrv", 2, 2, 10.3, 82.09, 2 * 23},
      {"Buildings/LHouse2_lintels_with_stirrups.mrv", 4, 3, 10.3, 82.09, 3 * (23 + 2 * 11)},
      {"Buildings/LHouse3.mrv", 2, 1, 10.3, 82.09, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.project) + " " + std::to_string(c.storeys) + "x" + std::to_string(c.modules));
    const Derived d = derive(fs::path(ZK_TEST_INPUTS) / c.project, c.storeys, c.modules);
    ASSERT_TRUE(d.opened);
    ASSERT_TRUE(d.derived) << d.error;
    EXPECT_NEAR(d.size.width, c.width, 1e-9);
    EXPECT_EQ(d.size.walls, c.walls);
    ASSERT_EQ(d.areas.size(), static_cast<std::size_t>(c.storeys));
    for (double a : d.areas) EXPECT_NEAR(a, c.modules * c.area, 1e-6);
  }
}

// A one-storey building grown upwards: the storeys above stand on the slab of the one
// below, as the two-storey house's upper storey does (its walls from the slab's top), not
// at the top of the walls below, where the copies would stand inside the slab.
TEST(LargerBuilding, AOneStoreyBuildingGrowsByTheStoreyOnItsSlab) {
  CDorsellDoc doc;
  ZKObject::data_restoring_in_progress = 1;
  ASSERT_TRUE(doc.OnOpenDocument((fs::path(ZK_TEST_INPUTS) / "../../Examples/TwoStoreyHouse.mrv").string().c_str()));
  ZKObject::data_restoring_in_progress = 0;
  const std::vector<double> storeys = bench::detail::wall_levels(doc);
  ASSERT_EQ(storeys.size(), 2u);
  bench::BuildingSize size;
  std::string error;
  ASSERT_TRUE(bench::derive_larger_building(doc, 1, 1, size, error)) << error;
  ASSERT_EQ(bench::detail::wall_levels(doc).size(), 1u);
  ASSERT_TRUE(bench::derive_larger_building(doc, 3, 1, size, error)) << error;
  const std::vector<double> grown = bench::detail::wall_levels(doc);
  ASSERT_EQ(grown.size(), 3u);
  const double pitch = storeys[1] - storeys[0];
  EXPECT_NEAR(size.storey_pitch, pitch, 1e-9);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(grown[k], storeys[0] + k * pitch, 1e-9) << k;
}
