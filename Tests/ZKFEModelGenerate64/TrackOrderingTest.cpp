// Print-track ordering: the segments of a track reordered for the shortest layer, written
// back with the direction of each one.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKDigitalConcrete/ZKTravelingSalesman.h"

namespace {

// Nodes 1..6 on the x axis at x = 0..5.
class TrackOrderingTest : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    ASSERT_EQ(run("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 1 0 0 3 2 0 0 4 3 0 0 5 4 0 0 6 5 0 0\n").number, -1);
  }
  void track(const std::vector<int>& ids) {
    int index = 0;
    AB_UM<int, int>* list = nullptr;
    allocate_object_ptr(*zk_named_selections(model.get()), "t", index, list, -1);
    list->SetSize(static_cast<int>(ids.size()), -1);
    for (size_t i = 0; i < ids.size(); ++i) (*list)(static_cast<int>(i) + 1) = ids[i];
  }
  // The printed segments of the list as (from, to) user ids, a negative end read backwards.
  static std::vector<std::pair<int, int>> segments(const std::vector<int>& ids) {
    std::vector<std::pair<int, int>> s;
    for (size_t i = 1; i < ids.size(); ++i)
      if (ids[i - 1] != 0 && ids[i] != 0) s.push_back({std::abs(ids[i - 1]), std::abs(ids[i])});
    return s;
  }
  double optimize(int k, int reverse, int kind = ZKCity::EDGE_CITY) {
    std::deque<ZKCity> cities;
    EXPECT_EQ(ZKDigitalConcrete::assemble_cities("t", cities, kind, 0), 1);
    const ZKTrackPoints points(model.get(), 0);
    ZKTravelingSalesman solver(cities, reverse, 0);
    const double length = solver.solve(nullptr, 1.0, k, points);
    ZKDigitalConcrete::disassemble_cities(solver.best_tour(), "t", kind, 0);
    return length;
  }
};

// Three unit segments in the order 1-2, 5-6, 3-4: printed in turn along the axis (and back
// to the start) the layer is 3 printed + 2 travelled + 5 back.
TEST_F(TrackOrderingTest, ScrambledSegmentsArePrintedAlongTheLine) {
  for (const int k : {2, 3, 4, 5}) {
    SCOPED_TRACE(k);
    track({1, 2, 0, 5, 6, 0, 3, 4});
    EXPECT_NEAR(optimize(k, 0), 10.0, 1e-12);
    std::vector<std::pair<int, int>> s = segments(ids("t"));
    ASSERT_EQ(s.size(), 3u);
    // Every segment once, in either direction.
    for (auto& p : s)
      if (p.first > p.second) std::swap(p.first, p.second);
    std::sort(s.begin(), s.end());
    EXPECT_EQ(s, (std::vector<std::pair<int, int>>{{1, 2}, {3, 4}, {5, 6}}));
  }
  // Printed backwards every other layer, the way back is not travelled: 3 + 2.
  track({1, 2, 0, 5, 6, 0, 3, 4});
  EXPECT_NEAR(optimize(2, 1), 5.0, 1e-12);
}

TEST_F(TrackOrderingTest, ABackwardSegmentEndsNegatedAndCannotBeOrderedAgain) {
  // Listed as 2-1 and 4-3: the nearest way from the first prints both against their
  // listed direction (1-2, then 3-4, one unit of travel).
  track({2, 1, 0, 4, 3});
  optimize(2, 1);
  const std::vector<int> written = ids("t");
  bool negated = false;
  for (int id : written) negated = negated || id < 0;
  ASSERT_TRUE(negated) << "one of the two segments is travelled against its listed direction";
  std::deque<ZKCity> cities;
  EXPECT_EQ(zk_test::raised_by([&] { ZKDigitalConcrete::assemble_cities("t", cities, ZKCity::EDGE_CITY, 0); }).number,
            501);
}

TEST_F(TrackOrderingTest, PointsSmallToursAndEmptyLists) {
  track({1, 4, 2, 3});
  optimize(2, 1, ZKCity::POINT_CITY);
  EXPECT_EQ(ids("t"), std::vector<int>({1, 2, 3, 4})) << "no separators between point cities";
  track({3, 4});
  EXPECT_NEAR(optimize(2, 0), 2.0, 1e-12) << "one segment and the way back";
  EXPECT_EQ(segments(ids("t")).size(), 1u);
  track({0, 0});
  std::deque<ZKCity> cities;
  EXPECT_EQ(ZKDigitalConcrete::assemble_cities("t", cities, ZKCity::EDGE_CITY, 0), 0);
  EXPECT_EQ(ZKDigitalConcrete::assemble_cities("none", cities, ZKCity::EDGE_CITY, 0), 0);
}

TEST_F(TrackOrderingTest, TheCommandOrdersTheTrackAndReportsTheLayerTime) {
  track({1, 2, 0, 5, 6, 0, 3, 4});
  ASSERT_EQ(run("UPDATE_ELEMENT_CONSTRUCT_TIME TRACK \"t\" VELOCITY 2 ALLOW_REVERSE_PRINTING USE_3_OPT "
                "OPTIMIZE_TRACK\n")
                .number,
            -1);
  const std::string out = io.out.str();
  EXPECT_NE(out.find("Traveling salesman problem - nearest neighbor and 3- opt algorithm"), std::string::npos) << out;
  EXPECT_NE(out.find("The shortest path found has length: 5 m, i.e. 1 layer is printed in 2.5 sec."),
            std::string::npos)
      << out;
  EXPECT_EQ(segments(ids("t")).size(), 3u);
}


// VERBOSE prints the track's own order (its length with the orientations each connection
// fixes at its first minimum, which shuts out the later pairs: 1-2, 5-6, then 3-4 entered
// at 3, not at the nearer 4: 3 + 1 + 3 + 1 + the half lengths of the ends under reverse
// printing = 9) and every start's tour that beats the best so far, entry and
// exit in printing order: from the first city 1-2, 3-4, 5-6 with 5; no later start is
// shorter.
TEST_F(TrackOrderingTest, VerboseOrderingPrintsTheTrackOrderAndEachBetterTour) {
  track({1, 2, 0, 5, 6, 0, 3, 4});
  ASSERT_EQ(run("UPDATE_ELEMENT_CONSTRUCT_TIME TRACK \"t\" VELOCITY 2 ALLOW_REVERSE_PRINTING VERBOSE "
                "OPTIMIZE_TRACK\n")
                .number,
            -1);
  const std::string out = io.out.str();
  const std::string expected =
      "\nSolution - original path length 9 for sites order:\n"
      "Edge id: 1, Node id in: 1, out: 2\nEdge id: 4, Node id in: 5, out: 6\nEdge id: 7, Node id in: 3, out: 4\n"
      "\nSolution - best path length 5 for sites order:\n"
      "Edge id: 1, Node id in: 1, out: 2\nEdge id: 7, Node id in: 3, out: 4\nEdge id: 4, Node id in: 5, out: 6\n"
      "\nThe shortest path found has length: 5 m";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
}


// A track that names a program to import keeps the program's order: OPTIMIZE_TRACK does
// nothing and prints nothing, also when the import is still pending (no CONSTRUCT_MODEL).
TEST_F(TrackOrderingTest, AnImportedTrackIsNotReordered) {
  track({1, 2, 0, 5, 6, 0, 3, 4});
  ASSERT_EQ(run("UPDATE_ELEMENT_CONSTRUCT_TIME TRACK_MNODES \"t\" IMPORT_TRACK_GCODE \"never_read\" VELOCITY 2 "
                "OPTIMIZE_TRACK\n")
                .number,
            -1);
  EXPECT_EQ(ids("t"), std::vector<int>({1, 2, 0, 5, 6, 0, 3, 4}));
  EXPECT_EQ(io.out.str().find("Traveling salesman"), std::string::npos) << io.out.str();
}

}  // namespace
