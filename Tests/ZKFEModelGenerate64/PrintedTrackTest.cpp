// Printed tracks: the turn delay and segment distances, the construction times of the
// elements of a printed wall and its G-code program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFunction/ZKMultiLinearFunction.h"

namespace {

using Point = ZKDigitalConcrete::Point;

TEST(PrintedTrackGeometry, TurnDelayIsTheFunctionOfTheDeviationAngle) {
  ZKMultiLinearFunction f;  // delay = 2 * angle
  f.set_point(1, 0.0, 0.0);
  f.set_point(2, 4.0, 8.0);
  const Point a{0, 0, 0}, b{1, 0, 0}, ahead{2, 0, 0}, left{1, 1, 0}, back{0, 0, 0};
  EXPECT_EQ(ZKDigitalConcrete::calculate_deviation_time_delay(a, b, left, nullptr), 0.0);
  EXPECT_NEAR(ZKDigitalConcrete::calculate_deviation_time_delay(a, b, ahead, &f), 0.0, 1e-12);
  EXPECT_NEAR(ZKDigitalConcrete::calculate_deviation_time_delay(a, b, left, &f), std::numbers::pi, 1e-12);
  EXPECT_NEAR(ZKDigitalConcrete::calculate_deviation_time_delay(a, b, back, &f), 2.0 * std::numbers::pi, 1e-12);
  // A leg of no length makes no turn.
  EXPECT_EQ(ZKDigitalConcrete::calculate_deviation_time_delay(a, a, left, &f), 0.0);
  // Two segments sharing a point turn once; apart, at both inner ends.
  EXPECT_NEAR(ZKDigitalConcrete::calculate_deviation_time_delay(a, b, b, left, &f), std::numbers::pi, 1e-12);
  EXPECT_NEAR(ZKDigitalConcrete::calculate_deviation_time_delay(a, b, left, Point{0, 1, 0}, &f),
              2.0 * std::numbers::pi, 1e-12);
}

struct Distance2DCase {
  const char* what;
  Point q;
  int found;
  double distance, along;
  int side;
};

TEST(PrintedTrackGeometry, PlaneDistancesToASegment) {
  const Distance2DCase cases[] = {
      {"left of the middle", {1, 2, 0}, 1, 2.0, 1.0, 1},
      {"right of it", {3, -1, 0}, 1, 1.0, 3.0, 0},
      {"behind the start", {-0.5, 1, 0}, 0, 0, 0, 0},
      {"beyond the end", {4.5, 1, 0}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    double distance = -1, along = -1;
    int side = -1;
    ASSERT_EQ(ZKDigitalConcrete::calculate_distances({0, 0, 0}, {4, 0, 0}, c.q, distance, along, side, 1e-9), c.found)
        << c.what;
    if (c.found == 0) continue;
    EXPECT_NEAR(distance, c.distance, 1e-12) << c.what;
    EXPECT_NEAR(along, c.along, 1e-12) << c.what;
    EXPECT_EQ(side, c.side) << c.what;
  }
}

TEST(PrintedTrackGeometry, SpaceDistancesSplitIntoSideAndHeight) {
  ZKDigitalConcrete track;
  track.width = 0.2;
  track.thickness = 0.1;
  double distance = 0, side = 0, height = 0, along = 0;
  int above = -1;
  // 0.3 above and 0.4 beside the point 1 of the segment (0,0,0)-(4,0,0).
  ASSERT_EQ(ZKDigitalConcrete::calculate_distances({0, 0, 0}, {4, 0, 0}, {1, 0.4, 0.3}, {0, 0, 2}, distance, side,
                                                   height, along, above, track, 1e-9),
            1);
  EXPECT_NEAR(distance, 0.5, 1e-12);
  EXPECT_NEAR(height, 0.3, 1e-12);
  EXPECT_NEAR(side, 0.4, 1e-12);
  EXPECT_NEAR(along, 1.0, 1e-12);
  EXPECT_EQ(above, 1);
  ASSERT_EQ(ZKDigitalConcrete::calculate_distances({0, 0, 0}, {4, 0, 0}, {1, 0, -0.3}, {0, 0, 1}, distance, side,
                                                   height, along, above, track, 1e-9),
            1);
  EXPECT_EQ(above, 0);
  // The foot lies beyond the end by more than half the smaller layer size.
  EXPECT_EQ(ZKDigitalConcrete::calculate_distances({0, 0, 0}, {4, 0, 0}, {4.2, 0, 0.3}, {0, 0, 1}, distance, side,
                                                   height, along, above, track, 1e-9),
            0);
}

// A wall of 4 x 3 bricks, 1 long, 0.2 wide and 0.1 high, printed along the edge y = 0,
// z = 0 from node 1 (x = 0) to node 2 (x = 4) and back without printing.
class PrintedWallTest : public GeneratorTest {
 protected:
  static constexpr double kVelocity = 2.0, kThickness = 0.1, kWidth = 0.2, kPause = 5.0, kStart = 10.0;

  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
    std::ostringstream text;
    text << "TASK DIMENSION 3\nELEMENT TYPE ID 1 NAME \"h\" TYPE \"ZKGenTestHexa8\"\nELEMENT GROUP ID 1 TYPE 1\n"
         << "JOINT COORDINATES";
    int node = 1;
    for (int k = 0; k <= 3; ++k)
      for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 4; ++i) text << " " << node++ << " " << i << " " << j * kWidth << " " << k * kThickness;
    text << "\nELEMENT INCIDENCES NNODES 8";
    auto at = [](int i, int j, int k) { return 1 + i + 5 * j + 10 * k; };
    int element = 1;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 4; ++i)
        text << " " << element++ << " " << at(i, 0, k + 1) << " " << at(i + 1, 0, k + 1) << " "
             << at(i + 1, 1, k + 1) << " " << at(i, 1, k + 1) << " " << at(i, 0, k) << " " << at(i + 1, 0, k)
             << " " << at(i + 1, 1, k) << " " << at(i, 1, k);
    ASSERT_EQ(run(text.str() + "\n").number, -1);
    track.name = "wall";
    track.velocity = kVelocity;
    track.thickness = kThickness;
    track.width = kWidth;
    track.start_time = kStart;
    track.time_between_layers = kPause;
    track.min_rel_height = 0.0;
    track.max_rel_height = 3 * kThickness;
    set_track({1, 5});
  }
  void set_track(const std::vector<int>& ids) {
    int index = 0;
    AB_UM<int, int>* list = nullptr;
    allocate_object_ptr(*zk_named_selections(model.get()), "wall", index, list, -1);
    list->SetSize(static_cast<int>(ids.size()), -1);
    for (size_t i = 0; i < ids.size(); ++i) (*list)(static_cast<int>(i) + 1) = ids[i];
  }
  double time(int element) { return model->element_groups(1).elements(element).construction_time; }
  std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }

  ZKDigitalConcrete track;
};

TEST_F(PrintedWallTest, ElementTimesFollowTheTrackSpeedLayerByLayer) {
  ASSERT_EQ(track.update_elem_construct_time(0, 0, 0, model.get()), 1);
  // 4 printed and 4 travelled back: one layer takes 8 / v.
  const double layer = 8.0 / kVelocity;
  EXPECT_NEAR(track.track_print_time, layer, 1e-12);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(time(1 + i + 4 * k), kStart + (layer + kPause) * k + (i + 0.5) / kVelocity, 1e-9)
          << "brick " << i << " of layer " << k;
  // The track was closed by a move back to its start, once.
  EXPECT_EQ(ids("wall"), std::vector<int>({1, 5, 0, 1}));
  EXPECT_EQ(track.update_elem_construct_time(0, 0, 0, model.get()), 0);
  ASSERT_EQ(track.update_elem_construct_time(0, 1, 0, model.get()), 1);
  EXPECT_EQ(ids("wall"), std::vector<int>({1, 5, 0, 1}));
  double low = 0, high = 0;
  ZKDigitalConcrete::get_constr_time_range(model.get(), low, high);
  EXPECT_NEAR(low, kStart + 0.5 / kVelocity, 1e-9);
  EXPECT_NEAR(high, kStart + 2 * (layer + kPause) + 3.5 / kVelocity, 1e-9);
}

TEST_F(PrintedWallTest, TheTimesDoNotDependOnTheThreadCount) {
  ASSERT_EQ(track.update_elem_construct_time(0, 0, 0, model.get()), 1);
  std::vector<double> one;
  for (int e = 1; e <= 12; ++e) one.push_back(time(e));
  model->num_threads = 8;
  ASSERT_EQ(track.update_elem_construct_time(0, 1, 0, model.get()), 1);
  for (int e = 1; e <= 12; ++e) EXPECT_EQ(time(e), one[e - 1]) << "element " << e;
}

TEST_F(PrintedWallTest, ReversePrintingRunsOddLayersBackwards) {
  track.allow_reverse_printing = 1;
  ASSERT_EQ(track.update_elem_construct_time(0, 0, 0, model.get()), 1);
  const double layer = 4.0 / kVelocity;  // no way back
  EXPECT_EQ(ids("wall"), std::vector<int>({1, 5}));
  EXPECT_NEAR(time(1 + 4), kStart + layer + kPause + (layer - 0.5 / kVelocity), 1e-9);
  EXPECT_NEAR(time(4 + 4), kStart + layer + kPause + (layer - 3.5 / kVelocity), 1e-9);
}

TEST_F(PrintedWallTest, ParametersThatCannotGiveTimesAreRejected) {
  struct Case {
    const char* what;
    void (*spoil)(ZKDigitalConcrete&);
  };
  const Case cases[] = {
      {"no velocity", [](ZKDigitalConcrete& t) { t.velocity = 0.0; }},
      {"negative velocity", [](ZKDigitalConcrete& t) { t.velocity = -1.0; }},
      {"no thickness", [](ZKDigitalConcrete& t) { t.thickness = 0.0; }},
      {"no width", [](ZKDigitalConcrete& t) { t.width = 0.0; }},
      {"no direction", [](ZKDigitalConcrete& t) { t.direction = {0, 0, 0}; }},
      {"no track list", [](ZKDigitalConcrete& t) { t.name = "none"; }},
  };
  for (const Case& c : cases) {
    ZKDigitalConcrete spoilt = track;
    c.spoil(spoilt);
    EXPECT_EQ(zk_test::raised_by([&] { spoilt.update_elem_construct_time(0, 0, 0, model.get()); }).number, 318)
        << c.what;
  }
  EXPECT_EQ(time(1), 0.0);  // nothing was changed
}

TEST_F(PrintedWallTest, AShortImportedTimeListIsAnError) {
  int index = 0;
  AB_UM<double, double>* times = nullptr;
  allocate_object_ptr(*zk_named_selections(model.get()), "wall_time", index, times, -1);
  times->SetSize(1, -1);
  (*times)(1) = 2.0;  // the closed track has three segments
  EXPECT_EQ(zk_test::raised_by([&] { track.update_elem_construct_time(0, 0, 0, model.get()); }).number, 318);
}

TEST_F(PrintedWallTest, TheGCodeProgramPrintsEveryLayerWithItsTimes) {
  const std::string file = std::string(ZK_BIN_DIR) + "/printed_wall.gcode";
  track.gcode_export_file = file.c_str();
  ASSERT_EQ(track.update_elem_construct_time(0, 0, 0, model.get()), 1);
  const std::vector<std::string> got = lines(file);
  // Metres and seconds: 1000 mm and 1/60 min; the wall side is offset by half the width.
  const std::vector<std::string> expected = {
      "",
      "%001 (Start CncProgram)",
      "LHoming (call home function)",
      "G90 (Use absolute coordinates) G21 (units mm) F120000.000000 (speed)",
      "",
      "(Layer 1 with relative height 100.000000, forward direction)",
      "M41",
      "G00 X0.000000 Y100.000000 Z100.000000 ( T:0.000000 shift 1 )",
      "M40",
      "G01 X4000.000000 Y100.000000 Z100.000000 ( T:2.000000 print 5 )",
      "M41",
      "G00 X0.000000 Y-100.000000 Z100.000000 ( T:4.000000 shift 1 )",
      "G91",
      "M41",
      "G00 Z100.000000 G90 (shift the next layer)",
      "",
      "(Layer 2 with relative height 200.000000, forward direction)",
  };
  ASSERT_GE(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
  EXPECT_EQ(got[17], "M40");
  EXPECT_EQ(got[18], "G01 X4000.000000 Y100.000000 Z200.000000 ( T:6.000000 print 5 )");
  int layers = 0;
  for (const auto& l : got) layers += l.rfind("(Layer ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(layers, 3);
  EXPECT_EQ(got.back(), "M30 (Stop CncProgram)");
  std::remove(file.c_str());
}

TEST_F(PrintedWallTest, TheGCodeLayerLoopNeedsFiniteHeightsAndAnOpenableFile) {
  track.gcode_export_file = (std::string(ZK_BIN_DIR) + "/never_written.gcode").c_str();
  track.max_rel_height = 1e20;
  EXPECT_EQ(zk_test::raised_by([&] { track.update_elem_construct_time(0, 0, 0, model.get()); }).number, 318);
  track.max_rel_height = 0.3;
  track.min_rel_height = -1e20;
  EXPECT_EQ(zk_test::raised_by([&] { track.update_elem_construct_time(0, 1, 0, model.get()); }).number, 318);
  track.min_rel_height = 0.0;
  track.gcode_export_file = (std::string(ZK_BIN_DIR) + "/no/such/folder/wall.gcode").c_str();
  EXPECT_EQ(zk_test::raised_by([&] { track.update_elem_construct_time(0, 1, 0, model.get()); }).number, 341);
}

}  // namespace
