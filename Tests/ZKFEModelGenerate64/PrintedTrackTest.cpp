// Printed tracks: the turn delay and segment distances, the construction times of the
// elements of a printed wall and its G-code program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKArchiveBytes.h"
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

// A track object takes its defaults from the model current on the thread.
class PrintedTrackModel : public GeneratorTest {};

TEST_F(PrintedTrackModel, SpaceDistancesSplitIntoSideAndHeight) {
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
    track = std::make_unique<ZKDigitalConcrete>();
    track->name = "wall";
    track->velocity = kVelocity;
    track->thickness = kThickness;
    track->width = kWidth;
    track->start_time = kStart;
    track->time_between_layers = kPause;
    track->min_rel_height = 0.0;
    track->max_rel_height = 3 * kThickness;
    set_track({1, 5});
  }
  void set_track(const std::vector<int>& ids) {
    int index = 0;
    AB_UM<int, int>* list = nullptr;
    allocate_object_ptr(*zk_named_selections(model.get()), "wall", index, list, -1);
    list->SetSize(static_cast<int>(ids.size()), -1);
    for (size_t i = 0; i < ids.size(); ++i) (*list)(static_cast<int>(i) + 1) = ids[i];
  }
  double time(int element) { return model->element_groups(1).elements(element).construction_time(); }
  std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }

  std::unique_ptr<ZKDigitalConcrete> track;
};

TEST_F(PrintedWallTest, ElementTimesFollowTheTrackSpeedLayerByLayer) {
  ASSERT_EQ(track->update_elem_construct_time(0, 0, 0, model.get()), 1);
  // 4 printed and 4 travelled back: one layer takes 8 / v.
  const double layer = 8.0 / kVelocity;
  EXPECT_NEAR(track->track_print_time, layer, 1e-12);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(time(1 + i + 4 * k), kStart + (layer + kPause) * k + (i + 0.5) / kVelocity, 1e-9)
          << "brick " << i << " of layer " << k;
  // The track was closed by a move back to its start, once.
  EXPECT_EQ(ids("wall"), std::vector<int>({1, 5, 0, 1}));
  EXPECT_EQ(track->update_elem_construct_time(0, 0, 0, model.get()), 0);
  ASSERT_EQ(track->update_elem_construct_time(0, 1, 0, model.get()), 1);
  EXPECT_EQ(ids("wall"), std::vector<int>({1, 5, 0, 1}));
  double low = 0, high = 0;
  ZKDigitalConcrete::get_constr_time_range(model.get(), low, high);
  EXPECT_NEAR(low, kStart + 0.5 / kVelocity, 1e-9);
  EXPECT_NEAR(high, kStart + 2 * (layer + kPause) + 3.5 / kVelocity, 1e-9);
}

// A macro-node track that holds every layer itself (as an imported program does): the path
// runs along the top of each layer's filament (y = 0.1, z = 0.1, 0.2, 0.3), up a step
// and back at each end, and is not closed. An element takes its time only from the
// segments of its own layer (k = 0; the layers above and below are the track's own), the
// vertical steps time nothing, and the path time is 3 x 4 / v + 2 x 0.1 / v.
TEST_F(PrintedWallTest, ATrackOfAllLayersTimesEachElementByItsOwnLayer) {
  ASSERT_EQ(run("MACRO_JOINT COORDINATES 101 0 0.1 0.1 102 4 0.1 0.1 103 4 0.1 0.2 104 0 0.1 0.2 "
                "105 0 0.1 0.3 106 4 0.1 0.3\n")
                .number,
            -1);
  set_track({101, 102, 103, 104, 105, 106});
  track->use_track_nodes_type = ZKDigitalConcrete::USE_TRACK_MACRO_NODES_IDS_FULL;
  ASSERT_EQ(track->update_elem_construct_time(0, 0, 0, model.get()), 1);
  EXPECT_NEAR(track->track_print_time, 12.2 / kVelocity, 1e-12);
  EXPECT_EQ(ids("wall"), std::vector<int>({101, 102, 103, 104, 105, 106}));
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(time(1 + i), kStart + (i + 0.5) / kVelocity, 1e-9) << "brick " << i << " of layer 0";
    EXPECT_NEAR(time(5 + i), kStart + 4.1 / kVelocity + (3.5 - i) / kVelocity, 1e-9) << "brick " << i << " of layer 1";
    EXPECT_NEAR(time(9 + i), kStart + 8.2 / kVelocity + (i + 0.5) / kVelocity, 1e-9) << "brick " << i << " of layer 2";
  }
}

TEST_F(PrintedWallTest, TheTimesDoNotDependOnTheThreadCount) {
  ASSERT_EQ(track->update_elem_construct_time(0, 0, 0, model.get()), 1);
  std::vector<double> one;
  for (int e = 1; e <= 12; ++e) one.push_back(time(e));
  model->num_threads = 8;
  ASSERT_EQ(track->update_elem_construct_time(0, 1, 0, model.get()), 1);
  for (int e = 1; e <= 12; ++e) EXPECT_EQ(time(e), one[e - 1]) << "element " << e;
}

TEST_F(PrintedWallTest, ReversePrintingRunsOddLayersBackwards) {
  track->allow_reverse_printing = 1;
  ASSERT_EQ(track->update_elem_construct_time(0, 0, 0, model.get()), 1);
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
    ZKDigitalConcrete spoilt = *track;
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
  EXPECT_EQ(zk_test::raised_by([&] { track->update_elem_construct_time(0, 0, 0, model.get()); }).number, 318);
}

// An imported time list gives the time at the end of every segment (3 s at the end of the
// printed one, 7 s back at the start; the value of the segment into the break is not
// used), and an element's time within its layer is interpolated along the segment
// between the last time before it (none: 0) and the first from it on. The velocity plays
// no part.
TEST_F(PrintedWallTest, AnImportedTimeListTimesTheSegmentsAndTheElementsAlongThem) {
  int index = 0;
  AB_UM<double, double>* times = nullptr;
  allocate_object_ptr(*zk_named_selections(model.get()), "wall_time", index, times, -1);
  times->SetSize(3, -1);
  (*times)(1) = 3.0, (*times)(2) = 0.0, (*times)(3) = 7.0;
  track->velocity = 1e6;
  ASSERT_EQ(track->update_elem_construct_time(0, 0, 0, model.get()), 1);
  EXPECT_DOUBLE_EQ(track->track_print_time, 7.0);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(time(1 + i + 4 * k), kStart + (7.0 + kPause) * k + 3.0 * (i + 0.5) / 4.0, 1e-9)
          << "brick " << i << " of layer " << k;
}

TEST_F(PrintedWallTest, TheGCodeProgramPrintsEveryLayerWithItsTimes) {
  const std::string file = std::string(ZK_BIN_DIR) + "/printed_wall.gcode";
  track->gcode_export_file = file.c_str();
  ASSERT_EQ(track->update_elem_construct_time(0, 0, 0, model.get()), 1);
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

// Printed backwards every other layer, the second layer visits the segments 1-3 and 3-5 in
// the opposite order, each still from its start to its end, with a move to each start;
// its times run on from the first layer's last one.
TEST_F(PrintedWallTest, EveryOtherLayerOfTheProgramRunsBackwards) {
  const std::string file = std::string(ZK_BIN_DIR) + "/printed_wall_backwards.gcode";
  set_track({1, 3, 5});
  track->allow_reverse_printing = 1;
  track->gcode_export_file = file.c_str();
  ASSERT_EQ(track->update_elem_construct_time(0, 0, 0, model.get()), 1);
  const std::vector<std::string> got = lines(file);
  const auto layer2 = std::find(got.begin(), got.end(), "(Layer 2 with relative height 200.000000, backward direction)");
  ASSERT_NE(layer2, got.end());
  const std::vector<std::string> expected = {
      "M41",
      "G00 X2000.000000 Y100.000000 Z200.000000 ( T:2.000000 shift 3 )",
      "M40",
      "G01 X4000.000000 Y100.000000 Z200.000000 ( T:4.000000 print 5 )",
      "M41",
      "G00 X0.000000 Y100.000000 Z200.000000 ( T:4.000000 shift 1 )",
      "M40",
      "G01 X2000.000000 Y100.000000 Z200.000000 ( T:3.000000 print 3 )",
      "G91",
  };
  ASSERT_GE(static_cast<size_t>(got.end() - layer2), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(*(layer2 + 1 + static_cast<long>(i)), expected[i]) << i;
  EXPECT_NE(std::find(got.begin(), got.end(), "(Layer 3 with relative height 300.000000, forward direction)"),
            got.end());
  std::remove(file.c_str());
}

TEST_F(PrintedWallTest, TheGCodeLayerLoopNeedsFiniteHeightsAndAnOpenableFile) {
  track->gcode_export_file = (std::string(ZK_BIN_DIR) + "/never_written.gcode").c_str();
  track->max_rel_height = 1e20;
  EXPECT_EQ(zk_test::raised_by([&] { track->update_elem_construct_time(0, 0, 0, model.get()); }).number, 318);
  track->max_rel_height = 0.3;
  track->min_rel_height = -1e20;
  EXPECT_EQ(zk_test::raised_by([&] { track->update_elem_construct_time(0, 1, 0, model.get()); }).number, 318);
  track->min_rel_height = 0.0;
  track->gcode_export_file = (std::string(ZK_BIN_DIR) + "/no/such/folder/wall.gcode").c_str();
  EXPECT_EQ(zk_test::raised_by([&] { track->update_elem_construct_time(0, 1, 0, model.get()); }).number, 341);
}


// ---- the UPDATE_ELEMENT_CONSTRUCT_TIME command ----

constexpr const char* kCommand = "UPDATE_ELEMENT_CONSTRUCT_TIME ";

TEST_F(PrintedWallTest, TheCommandCreatesATrackOnceAndItsParametersStay) {
  ASSERT_EQ(run(std::string(kCommand) +
                "TRACK \"wall\" VELOCITY 2 THICKNESS 0.1 WIDTH 0.2 START_TIME 10 TIME_BETWEEN_LAYERS 5 "
                "MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0.3 EXECUTE\n")
                .number,
            -1);
  ZKDigitalConcrete* created = ZKDigitalConcrete::find_track(model.get(), "wall");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->name, CString("wall"));
  EXPECT_EQ(created->use_track_nodes_type, ZKDigitalConcrete::USE_TRACK_NODES_IDS);
  EXPECT_GE(model->output_register.find_data_attr("ELEMENT_CONSTR_TIME", "ELEMENTS", -1, 0), 1);
  const double layer = 8.0 / kVelocity;
  EXPECT_NEAR(time(1), kStart + 0.5 / kVelocity, 1e-9);
  EXPECT_NEAR(time(12), kStart + 2 * (layer + kPause) + 3.5 / kVelocity, 1e-9);

  // A later command finds the same object with its velocity; the known print time is not
  // computed again unless asked.
  model->element_groups(1).elements(1).set_construction_time(-1.0);
  ASSERT_EQ(run(std::string(kCommand) + "TRACK \"wall\" EXECUTE\n").number, -1);
  EXPECT_EQ(time(1), -1.0);
  ASSERT_EQ(run(std::string(kCommand) + "TRACK \"wall\" RECALCULATE TRACKS EXECUTE\n").number, -1);
  EXPECT_EQ(ZKDigitalConcrete::find_track(model.get(), "wall"), created);
  EXPECT_EQ(created->velocity, kVelocity);
  EXPECT_NEAR(time(1), kStart + 0.5 / kVelocity, 1e-9);

  // Another track starts after the latest element of the first.
  ASSERT_EQ(run(std::string(kCommand) + "TRACK \"next\" START_TIME 1 ADD_MAX_CONSTR_TIME\n").number, -1);
  EXPECT_NEAR(ZKDigitalConcrete::find_track(model.get(), "next")->start_time,
              1.0 + kStart + 2 * (layer + kPause) + 3.5 / kVelocity, 1e-9);
}

// Before any element has a construction time there is no latest one to start after: the
// start time stays as given instead of falling to the "none" value -1e20.
TEST_F(PrintedWallTest, AddingTheLatestTimeOfAModelWithoutTimesKeepsTheStart) {
  // Elements that no track reached, and a model without elements.
  for (int e = 1; e <= 12; ++e) model->element_groups(1).elements(e).set_construction_time(1e20);
  ASSERT_EQ(run(std::string(kCommand) + "TRACK \"wall\" START_TIME 1 ADD_MAX_CONSTR_TIME\n").number, -1);
  EXPECT_EQ(ZKDigitalConcrete::find_track(model.get(), "wall")->start_time, 1.0);
  fresh_model();
  ASSERT_EQ(run(std::string(kCommand) + "TRACK \"first\" START_TIME 1 ADD_MAX_CONSTR_TIME\n").number, -1);
  EXPECT_EQ(ZKDigitalConcrete::find_track(model.get(), "first")->start_time, 1.0);
}

// VERBOSE reports every segment but the one into the break (the closing move starts at
// the remembered node 5, its next point K wraps past the start), then the path's length.
TEST_F(PrintedWallTest, VerboseReportsTheSegmentsAndThePathLength) {
  ASSERT_EQ(run(std::string(kCommand) +
                "TRACK \"wall\" VELOCITY 2 THICKNESS 0.1 WIDTH 0.2 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0.3 VERBOSE "
                "EXECUTE\n")
                .number,
            -1);
  const std::string expected =
      "\nSegment properties"
      "\nSegment: 1, nodes: 1, 5, (1), length wall: 4, diversion: 0, PRINTING, sum at node1: 4"
      "\nSegment: 3, nodes: 5, 1, (5), length wall: 4, diversion: 0, MOVING, sum at node1: 8"
      "\n\nThe printing path has length: 8 m, i.e. 1 layer is printed in 4 sec.\n";
  EXPECT_NE(io.out.str().find(expected), std::string::npos) << io.out.str();
}

// The delay function of the input, found by its id when the times are computed: the
// path turns back at node 5 and, after the move home, at node 1 again (K wraps to the
// track's start), each turn of pi adding f(pi) = pi to the layer's time.
TEST_F(PrintedWallTest, TheTurnsOfThePathAddTheDelayFunctionsValues) {
  ASSERT_EQ(run("FUNCTION ID 7 TYPE \"ZKMultiLinearFunction\" XVALUES 0 4 YVALUES 0 4\n" + std::string(kCommand) +
                "TRACK \"wall\" VELOCITY 2 THICKNESS 0.1 WIDTH 0.2 START_TIME 10 TIME_BETWEEN_LAYERS 5 "
                "MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0.3 DEVIATION_DELAY_FNC 7 EXECUTE\n")
                .number,
            -1);
  const double layer = 8.0 / kVelocity + 2 * std::numbers::pi;
  EXPECT_NEAR(ZKDigitalConcrete::find_track(model.get(), "wall")->track_print_time, layer, 1e-9);
  EXPECT_NEAR(time(1), kStart + 0.5 / kVelocity, 1e-9);
  EXPECT_NEAR(time(12), kStart + 2 * (layer + kPause) + 3.5 / kVelocity, 1e-9);
}

TEST_F(PrintedWallTest, TheCommandSetsEveryParameterByItsWord) {
  model->work_directory = "/work/prints";
  ASSERT_EQ(run(std::string(kCommand) +
                "TRACK_MNODES \"w2\" THICKNESS 0.01 VARIABLE MIN_COS_ANGLE 0.8 THICK_MIN_COEFF 0.4 "
                "THICK_MAX_COEFF 1.6 WIDTH 0.05 GROUP \"printed\" LAYER IMPORT_TRACK_GCODE \"wall\" "
                "EXPORT_TRACK_GCODE \"out.nc\" DIRECTION 0 1 QUAD SUB_MELEMENT_COUNTER 3 SIMPLIFY_VERT 2 "
                "SIMPLIFY_HORIZ 0.2 SIMPLIFY_ANGLE 0.3 ALLOW_REVERSE_PRINTING TRACK_OFFSET 0.05 "
                "DEVIATION_DELAY_FNC 7 SHAPE\n")
                .number,
            -1);
  const ZKDigitalConcrete* t = ZKDigitalConcrete::find_track(model.get(), "w2");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->use_track_nodes_type, ZKDigitalConcrete::USE_TRACK_MACRO_NODES_IDS);
  EXPECT_EQ(t->thickness, 0.01);
  EXPECT_EQ(t->thickness_mode, 1);
  EXPECT_EQ(t->min_cos_angle, 0.8);
  EXPECT_EQ(t->thick_min_coeff, 0.4);
  EXPECT_EQ(t->thick_max_coeff, 1.6);
  EXPECT_EQ(t->width, 0.05);  // read by the main table after the thickness words
  EXPECT_EQ(t->group_name, CString("printed"));
  EXPECT_EQ(t->gcode_import_file, CString("/work/prints/wall.gcode"));
  EXPECT_EQ(t->gcode_export_file, CString("/work/prints/out.nc"));
  EXPECT_EQ(t->direction, (Point{0.0, 1.0, 0.0}));
  EXPECT_EQ(t->element_shape, 3);
  EXPECT_EQ(t->sub_melement_counter, 3);
  EXPECT_EQ(t->simplify_vert, 2.0);
  EXPECT_EQ(t->simplify_horiz, 0.2);
  EXPECT_EQ(t->simplify_angle, 0.3);
  EXPECT_EQ(t->allow_reverse_printing, 1);
  EXPECT_EQ(t->track_offset, 0.05);
  EXPECT_EQ(t->deviation_delay_function.get_ref_id(), 7);
  ASSERT_EQ(run(std::string(kCommand) + "TRACK_MNODES_ALL \"w2\" THICKNESS 0.02 NONE VOLUME\n").number, -1)
      << "VOLUME after NONE belongs to nothing: it ends the command";
  EXPECT_EQ(t->use_track_nodes_type, ZKDigitalConcrete::USE_TRACK_MACRO_NODES_IDS_FULL);
  EXPECT_EQ(t->thickness_mode, 0);
}

TEST_F(PrintedWallTest, BadCommandsAreInputErrors) {
  int index = 0;
  AB_UM<int, int>* stranger = nullptr;
  allocate_object_ptr(*zk_named_selections(model.get()), "DIGITAL_CONCRETE_FOR_taken", index, stranger, -1);
  struct Case {
    const char* text;
    int number;
  };
  const Case cases[] = {
      {"VELOCITY 0.1", 501},                           // no track yet
      {"TRACK \"\"", 501},                             // no name
      {"TRACK w1", 501},                               // not quoted
      {"TRACK \"taken\"", 501},                        // another object under the track's note
      {"TRACK \"w1\" VELOCITY fast", 501},             // no number
      {"TRACK \"w1\" DIRECTION 1", 501},               // one component
      {"TRACK \"w1\" IMPORT_TRACK_GCODE \"a\"", 501},  // node ids cannot come from G-code
      {"TRACK_MNODES \"w1\" IMPORT_TRACK_GCODE \"\"", 501},
      {"TRACK \"w1\" RECALCULATE EXECUTE", 501},
      {"TRACK \"w1\" RECALCULATE TRACK_MNODES_ALL", 501},
      {"TRACK_MNODES \"w1\" THICKNESS 0.01 VARIABLE SIMPLIFY_VERT 0.5 CONSTRUCT_MODEL", 324},
      {"TRACK_MNODES \"w1\" THICKNESS 0.01 VOLUME SIMPLIFY_VERT 0 CONSTRUCT_MODEL", 324},
  };
  for (const Case& c : cases) {
    fresh_model();
    allocate_object_ptr(*zk_named_selections(model.get()), "DIGITAL_CONCRETE_FOR_taken", index, stranger, -1);
    EXPECT_EQ(run(std::string(kCommand) + c.text + "\n").number, c.number) << c.text;
  }
  fresh_model();
  EXPECT_EQ(run(std::string(kCommand) + "VELOCITY 0.1\n").number, 501);
  EXPECT_EQ(zk_named_selections(model.get())->GetSize(), 0) << "no object was made";
  // EXECUTE runs at once: the direction read before it stays although the track has no list.
  EXPECT_EQ(run(std::string(kCommand) + "TRACK \"w1\" WIDTH 0.1 THICKNESS 0.1 VELOCITY 1 DIRECTION 0 1 EXECUTE\n")
                .number,
            318);
  EXPECT_EQ(ZKDigitalConcrete::find_track(model.get(), "w1")->direction, (Point{0.0, 1.0, 0.0}));
}

// A track without its own layer thickness takes that of the first printed-track macro
// element of its name.
TEST_F(PrintedWallTest, ATrackWithoutThicknessTakesThatOfItsMacroElement) {
  const std::string command = std::string(kCommand) +
                              "TRACK \"wall\" VELOCITY 2 WIDTH 0.2 START_TIME 10 TIME_BETWEEN_LAYERS 5 "
                              "MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0.3 EXECUTE\n";
  // A macro element of another track does not give it.
  ASSERT_EQ(run("MACRO_ELEMENT 7 GENERATE \"ZKEnhancedIsoMacroElement3\" TRACK_MNODES \"other\" THICKNESS 0.1\n")
                .number,
            -1);
  EXPECT_EQ(run(command).number, 318);
  ASSERT_EQ(run("MACRO_ELEMENT 8 GENERATE \"ZKEnhancedIsoMacroElement3\" TRACK_MNODES \"wall\" THICKNESS 0.1\n"
                "MACRO_ELEMENT 9 GENERATE \"ZKEnhancedIsoMacroElement3\" TRACK_MNODES \"wall\" THICKNESS 0.3\n")
                .number,
            -1);
  ASSERT_EQ(run(command).number, -1);
  EXPECT_EQ(ZKDigitalConcrete::find_track(model.get(), "wall")->thickness, kThickness);
  const double layer = 8.0 / kVelocity;
  EXPECT_NEAR(time(1), kStart + 0.5 / kVelocity, 1e-9);
  EXPECT_NEAR(time(12), kStart + 2 * (layer + kPause) + 3.5 / kVelocity, 1e-9);
}

TEST_F(PrintedWallTest, TheLoadStepGivesTheTracksTheirTimesOnce) {
  ASSERT_EQ(run(std::string(kCommand) +
                "TRACK \"wall\" VELOCITY 2 THICKNESS 0.1 WIDTH 0.2 START_TIME 10 TIME_BETWEEN_LAYERS 5 "
                "MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0.3\n")
                .number,
            -1);
  EXPECT_EQ(time(1), 0.0);
  ASSERT_EQ(zk_test::raised_by([&] { generator().execute_model_load_step(nullptr, 0); }).number, -1);
  EXPECT_NEAR(time(1), kStart + 0.5 / kVelocity, 1e-9);
  model->element_groups(1).elements(1).set_construction_time(-1.0);
  generator().execute_model_load_step(nullptr, 0);
  EXPECT_EQ(time(1), -1.0);
}

// The wall of PrintedWallTest in a plane model: 4 x 3 quadrilaterals 1 long and 0.1 high,
// the layers stacking along y (DIRECTION 0 1), printed along y = 0 from node 1 (x = 0) to
// node 5 (x = 4) and back without printing, with a row of four more below the path. An
// element's reference point lies half a layer below its centre; its distance to the track
// gives the layer, its side (left of the path, or right) the sign. The program writes the second coordinate as Z and "Y0.".
class PrintedWall2DTest : public GeneratorTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
    std::ostringstream text;
    text << "TASK DIMENSION 2\nELEMENT TYPE ID 1 NAME \"q\" TYPE \"ZKGenTestQuad4\"\nELEMENT GROUP ID 1 TYPE 1\n"
         << "JOINT COORDINATES";
    for (int k = 0; k <= 3; ++k)
      for (int i = 0; i <= 4; ++i) text << " " << 1 + i + 5 * k << " " << i << " " << k * 0.1;
    // A row below the path, on its right: elements 13 to 16.
    for (int i = 0; i <= 4; ++i) text << " " << 100 + i << " " << i << " -0.1";
    text << "\nELEMENT INCIDENCES NNODES 4";
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 4; ++i) {
        const int n = 1 + i + 5 * k;
        text << " " << 1 + i + 4 * k << " " << n << " " << n + 1 << " " << n + 6 << " " << n + 5;
      }
    for (int i = 0; i < 4; ++i) text << " " << 13 + i << " " << 100 + i << " " << 101 + i << " " << 2 + i << " " << 1 + i;
    const zk_test::Raised r = run(text.str() + "\n");
    ASSERT_EQ(r.number, -1) << r.text;
    int index = 0;
    AB_UM<int, int>* list = nullptr;
    allocate_object_ptr(*zk_named_selections(model.get()), "wall", index, list, -1);
    list->SetSize(2, -1);
    (*list)(1) = 1;
    (*list)(2) = 5;
  }
  double time(int element) { return model->element_groups(1).elements(element).construction_time(); }
};

TEST_F(PrintedWall2DTest, LayersFollowTheDistanceToThePathAndTheProgramWritesTheHeightAsZ) {
  const std::string file = std::string(ZK_BIN_DIR) + "/printed_wall_2d.gcode";
  ASSERT_EQ(run("UPDATE_ELEMENT_CONSTRUCT_TIME TRACK \"wall\" VELOCITY 2 THICKNESS 0.1 START_TIME 10 "
                "TIME_BETWEEN_LAYERS 5 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0.3 DIRECTION 0 1 EXPORT_TRACK_GCODE \"" +
                file + "\" EXECUTE\n")
                .number,
            -1);
  const double v = 2.0, layer = 8.0 / v;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(time(1 + i + 4 * k), 10.0 + (layer + 5.0) * k + (i + 0.5) / v, 1e-9)
          << "element " << i << " of layer " << k;
  // Right of the path one layer down: a layer before the first.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(time(13 + i), 10.0 - (layer + 5.0) + (i + 0.5) / v, 1e-9) << "element " << i << " below the path";
  std::ifstream in(file);
  std::vector<std::string> got;
  for (std::string l; std::getline(in, l);) got.push_back(l);
  const std::vector<std::string> expected = {
      "(Layer 1 with relative height 100.000000, forward direction)",
      "M41",
      "G00 X0.000000 Y0. Z100.000000 ( T:0.000000 shift 1 )",
      "M40",
      "G01 X4000.000000 Y0. Z100.000000 ( T:2.000000 print 5 )",
      "M41",
      "G00 X0.000000 Y0. Z100.000000 ( T:4.000000 shift 1 )",
  };
  ASSERT_GE(got.size(), 5 + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[5 + i], expected[i]) << "line " << 6 + i;
  std::remove(file.c_str());
}

// ---- the object and its archive ----

// Every field of the object as numbers and texts, to compare two objects.
std::vector<double> numbers_of(const ZKDigitalConcrete& t) {
  const auto& e = t.estimate;
  return {double(t.use_track_nodes_type), t.velocity, t.thickness, double(t.thickness_mode), t.min_cos_angle,
          t.thick_min_coeff, t.thick_max_coeff, t.width, t.simplify_vert, t.simplify_horiz, t.simplify_angle,
          t.min_rel_height, t.max_rel_height, t.start_time, t.time_between_layers, double(t.allow_reverse_printing),
          t.track_offset, t.direction[0], t.direction[1], t.direction[2],
          double(t.deviation_delay_function.get_ref_id()), t.track_print_time, double(t.element_shape),
          double(t.sub_melement_counter), e.g, e.Q, e.h, e.b, e.v_n, e.T_l, e.E0, e.xi_E, e.nu, e.rho, e.gamma_E,
          e.gamma_sigma_p, double(e.curing), double(e.edge_support), e.K, e.sigma_p0, e.xi_sigma_p, e.phi0,
          e.xi_phi, e.c0, e.xi_c};
}
std::vector<std::string> texts_of(const ZKDigitalConcrete& t) {
  return {t.name.GetString(), t.gcode_import_file.GetString(), t.gcode_export_file.GetString(),
          t.group_name.GetString()};
}

// A track with every field away from its default.
void fill(ZKDigitalConcrete& t) {
  t.use_track_nodes_type = 2;
  t.name = "w1";
  t.gcode_import_file = "/a/in.gcode";
  t.gcode_export_file = "/a/out.gcode";
  t.group_name = "g";
  double x = 0.25;
  for (double* d : {&t.velocity, &t.thickness, &t.min_cos_angle, &t.thick_min_coeff, &t.thick_max_coeff, &t.width,
                    &t.simplify_vert, &t.simplify_horiz, &t.simplify_angle, &t.min_rel_height, &t.max_rel_height,
                    &t.start_time, &t.time_between_layers, &t.track_offset, &t.track_print_time})
    *d = (x += 1.5);
  t.thickness_mode = 2;
  t.allow_reverse_printing = 1;
  t.direction = {0.6, 0.0, 0.8};
  t.deviation_delay_function.set_ref_id(3, -1);
  t.element_shape = 3;
  t.sub_melement_counter = 12;
  auto& e = t.estimate;
  for (double* d : {&e.g, &e.Q, &e.h, &e.b, &e.v_n, &e.T_l, &e.E0, &e.xi_E, &e.nu, &e.rho, &e.gamma_E,
                    &e.gamma_sigma_p, &e.K, &e.sigma_p0, &e.xi_sigma_p, &e.phi0, &e.xi_phi, &e.c0, &e.xi_c})
    *d = (x += 0.75);
  e.curing = 1;
  e.edge_support = 1;
}

TEST_F(PrintedTrackModel, StoreLoadAndCopyKeepEveryField) {
  ZKDigitalConcrete t;
  fill(t);
  const zk_test::Bytes bytes = zk_test::store(t);
  ZKDigitalConcrete loaded;
  zk_test::load(bytes, loaded);
  EXPECT_EQ(numbers_of(loaded), numbers_of(t));
  EXPECT_EQ(texts_of(loaded), texts_of(t));
  EXPECT_EQ(zk_test::store(loaded), bytes);

  std::unique_ptr<ZKObject> copy(ZKDigitalConcrete::copy_constructor(t));
  auto* c = dynamic_cast<ZKDigitalConcrete*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(numbers_of(*c), numbers_of(t));
  EXPECT_EQ(texts_of(*c), texts_of(t));
  EXPECT_EQ(std::string(c->GetRuntimeClass()->m_lpszClassName), "ZKDigitalConcrete");
  EXPECT_EQ(c->GetRuntimeClass()->m_wSchema, 17u);
}

// The archive of an older schema: the schema numbers (the track's, then ZKObject's 2), the
// fields that schema had, the direction as a 3 x 1 matrix and the function id as a smart
// id (its two class schemas, then the id).
zk_test::Bytes old_archive(unsigned schema) {
  using namespace zk_test;
  const unsigned sid_schema = SId<int, int, ZKFunction>::GetThisClass()->m_wSchema;
  const unsigned base_schema = ZKSmartIdBase<int, int>::GetThisClass()->m_wSchema;
  Bytes b = cat({u32(schema), u32(2), short_text("w1")});
  if (schema >= 9) b = cat({b, short_text("/a/out.gcode")});
  b = cat({b, short_text("g"), f64s({0.1, 0.02, 0.05, 0.0, 0.3, 0.01, 4.0, 2.0}), u32(1),
           u32(3), u32(1), f64s({0.0, 0.0, 1.0}), u32(sid_schema), u32(base_schema), u32(0),
           f64s({9.8, 1e-4, 0.06, 0.3, 0.1, 3.0, 5e4, 1e-3, 0.2, 2000.0, 1.0, 3000.0, 2e-3, 0.0, 0.0, 0.0, 0.0}),
           u32(1)});
  if (schema >= 8) b = cat({b, f64s({4.0, 6.0}), u32(1)});
  return b;
}

TEST_F(PrintedTrackModel, OlderArchivesLoadWithTheDefaultsOfLaterFields) {
  for (const unsigned schema : {9u, 7u}) {
    SCOPED_TRACE(schema);
    ZKDigitalConcrete t;
    zk_test::load(old_archive(schema), t);
    EXPECT_EQ(t.name, CString("w1"));
    EXPECT_EQ(t.gcode_export_file, CString(schema >= 9 ? "/a/out.gcode" : ""));
    EXPECT_EQ(t.group_name, CString("g"));
    EXPECT_EQ(t.velocity, 0.1);
    EXPECT_EQ(t.thickness, 0.02);
    EXPECT_EQ(t.width, 0.05);
    EXPECT_EQ(t.max_rel_height, 0.3);
    EXPECT_EQ(t.track_offset, 0.01);
    EXPECT_EQ(t.start_time, 4.0);
    EXPECT_EQ(t.time_between_layers, 2.0);
    EXPECT_EQ(t.allow_reverse_printing, 1);
    EXPECT_EQ(t.estimate.rho, 2000.0);
    EXPECT_EQ(t.estimate.edge_support, 1);
    // Not in these schemas.
    EXPECT_EQ(t.use_track_nodes_type, 0);
    EXPECT_EQ(t.gcode_import_file, CString(""));
    EXPECT_EQ(t.thickness_mode, 0);
    EXPECT_EQ(t.min_cos_angle, 0.707);
    EXPECT_EQ(t.thick_min_coeff, 0.5);
    EXPECT_EQ(t.thick_max_coeff, 1.5);
    EXPECT_EQ(t.simplify_vert, -1.0);
    EXPECT_EQ(t.simplify_horiz, -1.0);
    EXPECT_DOUBLE_EQ(t.simplify_angle, std::numbers::pi / 6);
    EXPECT_EQ(t.track_print_time, 0.0);
    EXPECT_EQ(t.element_shape, 4);
    EXPECT_EQ(t.sub_melement_counter, -1);
    EXPECT_EQ(t.estimate.gamma_E, schema >= 8 ? 4.0 : 5.0);
    EXPECT_EQ(t.estimate.gamma_sigma_p, schema >= 8 ? 6.0 : 5.0);
    EXPECT_EQ(t.estimate.curing, schema >= 8 ? 1 : 0);
  }
  ZKDigitalConcrete t;
  zk_test::Bytes unversioned = old_archive(9);
  unversioned[0] = 0;
  EXPECT_EQ(zk_test::raised_by([&] { zk_test::load(unversioned, t); }).number, 303);
}

TEST_F(PrintedTrackModel, EstimateDefaultsAreInTheModelsUnits) {
  ASSERT_EQ(run("UNITS LENGTH \"mm\" FORCE \"N\" ;\n").number, -1);
  const ZKDigitalConcrete mm;
  EXPECT_NEAR(mm.estimate.h, 55.0, 1e-9);
  EXPECT_NEAR(mm.estimate.Q, 54427.0, 1e-6);
  EXPECT_NEAR(mm.estimate.v_n, 104.16666666666667, 1e-9);
  EXPECT_NEAR(mm.estimate.T_l, 2.4, 1e-12);
  EXPECT_EQ(mm.estimate.g, model->gravity_accel);
  EXPECT_NEAR(mm.estimate.E0, 0.048564, 1e-15);  // N/mm2
  fresh_model();
  ASSERT_EQ(run("UNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n").number, -1);
  const ZKDigitalConcrete m;
  EXPECT_EQ(m.estimate.h, 0.055);
  EXPECT_EQ(m.estimate.Q, 5.4427e-5);
  EXPECT_EQ(m.estimate.E0, 48564.0);
  EXPECT_EQ(m.estimate.rho, 2100.0);
}

}  // namespace
