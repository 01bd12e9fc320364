// Cell maps of elements over a box: the cell of a coordinate, clamping, margins, the
// imported variant's ranges and a flat box.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKUtils/ZKStream.h"

namespace {

using Map = ZKData_ELEMENT_NODES_TO_GLOBAL_NODES;
typedef AO_UM<AB_UM<double, double>, AB_UM<double, double>&> Coords;
typedef AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&> Incidences;

int cell_x(double x, double lo = 0, double hi = 10, int n = 5) {
  int i = 0, j = 0;
  Map::global_nodes_octree_coords_2D(x, 0, lo, hi, 0, 1, n, 1, i, j);
  return i;
}

TEST(ElementsCellMap, CellOfACoordinate) {
  // Box [0, 10] in 5 cells of 2.
  const struct {
    double x;
    int cell;
  } cases[] = {{0, 1}, {1.99, 1}, {2, 2}, {10, 5}, {-3, 1}, {12, 5}, {3.4, 2}, {4.4, 3}};
  for (const auto& c : cases) EXPECT_EQ(cell_x(c.x), c.cell) << c.x;
  int i, j, k;
  Map::global_nodes_octree_coords_3D(5, 5, 9.9, 0, 10, 0, 10, 0, 10, 5, 2, 10, i, j, k);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(k, 10);
  // A flat box has one cell in that direction, whatever the count.
  EXPECT_EQ(cell_x(7, 3, 3, 5), 1);
  EXPECT_EQ(cell_x(-1, 3, 3, 5), 1);
}

TEST(ElementsCellMap, ImportedElementsFillTheirNodeRange) {
  // Nodes along x in [0, 10]; element 1 of group 1 within cell 1, element 2 a bar over
  // the whole box; group 2 element 1 near the top.
  Coords coords;
  coords.SetSize(4, -1);
  const double xs[4] = {0.5, 1.5, 9.5, 6.1};
  for (int n = 1; n <= 4; ++n) {
    coords(n).SetSize(3, -1);
    coords(n)(1) = xs[n - 1];
    coords(n)(2) = 0.5;
    coords(n)(3) = 0.0;
  }
  Incidences inc;
  inc.SetSize(2, -1);
  inc(1).SetSize(2, -1);
  inc(1)(1).Add(1), inc(1)(1).Add(2);
  inc(1)(2).Add(1), inc(1)(2).Add(3);
  inc(2).SetSize(1, -1);
  inc(2)(1).Add(4), inc(2)(1).Add(3);
  Map::CellMap groups, elements;
  Map::import_elements_vs_octree_map(coords, inc, 0, 10, 0, 1, 0, 1, 5, 1, 3, 0, groups, elements);
  ASSERT_EQ(groups.GetSize(), 5);
  ASSERT_EQ(groups(1)(1).GetSize(), 3);  // nz cells exist, the 2D rule uses k = 1 only
  auto cell = [&](int i) {
    std::vector<std::pair<int, int>> v;
    for (int m = 1; m <= groups(i)(1)(1).GetSize(); ++m) v.emplace_back(groups(i)(1)(1)(m), elements(i)(1)(1)(m));
    return v;
  };
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(cell(1), (P{{1, 1}, {1, 2}}));
  EXPECT_EQ(cell(2), (P{{1, 2}}));  // the bar's range, though it is one straight element
  EXPECT_EQ(cell(4), (P{{1, 2}, {2, 1}}));
  EXPECT_EQ(cell(5), (P{{1, 2}, {2, 1}}));
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(groups(i)(1)(2).GetSize(), 0);
    EXPECT_EQ(groups(i)(1)(3).GetSize(), 0);
  }

  // 2000 cells: nodes in cells 1500-1510 give the range 1000-1510.
  Coords far;
  far.SetSize(2, -1);
  for (int n = 1; n <= 2; ++n) {
    far(n).SetSize(3, -1);
    far(n)(1) = n == 1 ? 1499.5 : 1509.5;
    far(n)(2) = far(n)(3) = 0.0;
  }
  Incidences one;
  one.SetSize(1, -1);
  one(1).SetSize(1, -1);
  one(1)(1).Add(1), one(1)(1).Add(2);
  Map::import_elements_vs_octree_map(far, one, 0, 2000, 0, 1, 0, 1, 2000, 1, 1, 0, groups, elements);
  int first = 0, last = 0;
  for (int i = 1; i <= 2000; ++i)
    if (groups(i)(1)(1).GetSize() > 0) {
      if (first == 0) first = i;
      last = i;
    }
  EXPECT_EQ(first, 1000);
  EXPECT_EQ(last, 1510);
}

// Only the maps that are given are filled and reported; the grid header comes once,
// before the first kind reported.
TEST(ElementsCellMap, ReinforcementMapsReportOnlyTheKindsGiven) {
  std::ostringstream out;
  std::ostream* saved = ZKZeltoStreams::zkout1_ptr;
  const int saved_use = ZKZeltoStreams::use_out2;
  ZKZeltoStreams::zkout1_ptr = &out;
  ZKZeltoStreams::use_out2 = 0;
  ZKFEModel model;
  Map::CellMap groups, elements;
  Map::CellMap* maps[6] = {nullptr, nullptr, &groups, &elements, nullptr, nullptr};
  Map::reinf_elements_vs_octree_map(&model, 0, 4, 0, 2, 0, 1, 4, 2, 1, 1, maps);
  ZKZeltoStreams::zkout1_ptr = saved;
  ZKZeltoStreams::use_out2 = saved_use;
  EXPECT_EQ(out.str(),
            "\n\nReinforcement elements' map grid statistics:"
            "\nNx: 4, Ny: 2, Nz: 1, total N: 8"
            "\nXmin: 0, Xmax: : 4, Ymin: 0, Ymax: :  2, Zmin: 0, Zmax: : 1"
            "\nEmbedded shell reinforcement - total in cells: 0, average in cell: 0, empty cells: 8, max. in cell: 0");
  ASSERT_EQ(groups.GetSize(), 4);
  ASSERT_EQ(groups(4).GetSize(), 2);
  EXPECT_EQ(groups(4)(2).GetSize(), 1);
  EXPECT_EQ(elements(4)(2).GetSize(), 1);
}

}  // namespace
