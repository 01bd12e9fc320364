// G-code import of print tracks: tool positions become macro nodes and track entries,
// comments give times, thicknesses and widths, and the two simplifications thin the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModelGenerate/ZKMacroNode.h"

namespace {

using Point = ZKDigitalConcrete::Point;

class GCodeImportTest : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    ASSERT_EQ(run("TASK DIMENSION 3\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n").number, -1);
    (void)model->get_generator_ptr(1);
  }
  void TearDown() override { std::remove(file.c_str()); }

  // Writes the program and imports it as the track "t" with the given simplifications.
  zk_test::Raised import(const std::string& program, double simplify_vert = -1.0, double simplify_horiz = -1.0,
                         double angle = 0.5235987755982988, int mode = 0) {
    std::ofstream(file) << program;
    return zk_test::raised_by([&] {
      ZKDigitalConcrete::import_gcode_track_points(file.c_str(), "t", spacing, 0.05, simplify_vert, simplify_horiz,
                                                   angle, Point{0, 0, 1}, mode, 0.707, 0.5, 1.5);
    });
  }
  Point node(int ref) {
    const int at = generator().macro_nodes_smart_ids_map.get_id(ref, -1, 1);
    const RCV& c = generator().macro_nodes(at).coords;
    return {c(1), c(2), c.rows() > 2 ? c(3) : 0.0};
  }
  bool exists(const char* name) { return zk_named_selections(model.get())->FindNoteF(name, 0, 0, -1, 0) > 0; }
  std::vector<Point> points() {
    std::vector<Point> v;
    for (int id : ids("t"))
      if (id != 0) v.push_back(node(id));
    return v;
  }

  // One file per test: the tests of this fixture may run at the same time.
  std::string file = std::string(ZK_BIN_DIR) + "/import_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gcode";
  double spacing = 0.0;
};

TEST_F(GCodeImportTest, PositionsBecomeMacroNodesInMetresWithBreaksBetweenLines) {
  ASSERT_EQ(import("%001 (Start CncProgram)\nG90 G21 F1200\n"
                   "M41\nG00 X0 Y0 Z10 ( T:0.5 )\nM40\nG01 X1000 Y0 Z10 ( T:2.5 )\nG01 X1000 Y500 Z10 ( T:3.5 )\n"
                   "M41\nG00 X0 Y0 Z10\nG00 X0 Y0 Z20 ( T:4 )\nM40\nG01 X1000 Y0 Z20 ( T:6 )\nM30\n")
                .number,
            -1);
  // The two moves in a row keep the second; the move after printing starts a new line.
  const std::vector<int> track = ids("t");
  ASSERT_EQ(track.size(), 6u);
  const int f = track[0];  // the generator's next free macro-node id
  EXPECT_EQ(track, std::vector<int>({f, f + 1, f + 2, 0, f + 4, f + 5}));
  EXPECT_EQ(points(), (std::vector<Point>{{0, 0, 0.01}, {1, 0, 0.01}, {1, 0.5, 0.01}, {0, 0, 0.02}, {1, 0, 0.02}}));
  // One time per point after the first, 0 at the break; the thickness and width lists are
  // gone because the file gives none.
  EXPECT_EQ(reals("t_time"), std::vector<double>({2.5, 3.5, 0.0, 4.0, 6.0}));
  EXPECT_FALSE(exists("t_thick"));
  EXPECT_FALSE(exists("t_width"));
  EXPECT_GE(model->output_register.find_data_attr("MACRO_NODAL_COORDINATES", "MACRO_NODES", -1, 0), 1);
}

TEST_F(GCodeImportTest, ModesUnitsAndCommentValues) {
  ASSERT_EQ(import("M40 G01 X10 Y0 Z0 (H:2 W:30) G91 G01 Z2 (T:5.5) G90 G20 G01 X1 (stop)\n").number, -1);
  const std::vector<Point> p = points();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[0][0], 0.010, 1e-15);
  EXPECT_NEAR(p[1][2], 0.002, 1e-15) << "G91 adds 2 mm";
  EXPECT_NEAR(p[2][0], 0.0254, 1e-15) << "after G20 X1 is one inch";
  EXPECT_NEAR(p[2][2], 0.002, 1e-15);
  // "(H:2" opens the comment and gives the thickness; "W:30)" carries the parenthesis and is
  // no value; "(T:5.5)" neither.
  EXPECT_EQ(reals("t_thick"), std::vector<double>({0.002, 0.002, 0.002}));
  EXPECT_FALSE(exists("t_width"));
  EXPECT_FALSE(exists("t_time"));
}

// Ten layers 10 mm apart, one straight line each.
std::string ten_layers() {
  std::ostringstream g;
  for (int k = 1; k <= 10; ++k)
    g << "M41 G00 X0 Y0 Z" << 10 * k << "\nM40 G01 X1000 Y0 Z" << 10 * k << "\n";
  return g.str();
}

TEST_F(GCodeImportTest, HalfTheLayersAtEvenHeightsUpToTheTop) {
  ASSERT_EQ(import(ten_layers(), 0.5).number, -1);
  std::vector<double> heights;
  for (const Point& p : points())
    if (heights.empty() || std::fabs(heights.back() - p[2]) > 1e-12) heights.push_back(p[2]);
  ASSERT_EQ(heights.size(), 5u);
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(heights[j], 0.02 * (j + 1), 1e-12);
  EXPECT_NEAR(spacing, 0.02, 1e-12);
}

TEST_F(GCodeImportTest, EveryFourthPrintedPointAndTheCorners) {
  std::ostringstream g;
  g << "M41 G00 X0 Y0 Z10\nM40";
  for (int i = 1; i <= 6; ++i) g << " G01 X" << 100 * i << " Y0 Z10";  // straight on
  for (int i = 1; i <= 3; ++i) g << " G01 X600 Y" << 100 * i << " Z10";  // a right angle at X600
  g << "\nM41 G00 X0 Y0 Z20\n";
  ASSERT_EQ(import(g.str(), -1.0, 0.25).number, -1);
  std::vector<double> x, y;
  for (const Point& p : points()) {
    x.push_back(std::round(p[0] * 1000));
    y.push_back(std::round(p[1] * 1000));
  }
  // The count starts at the first position (a move): every fourth from it (0, 400 and
  // 600/200), the corner 600/0, the last printed point 600/300 before the move, the move.
  EXPECT_EQ(x, std::vector<double>({0, 400, 600, 600, 600, 0}));
  EXPECT_EQ(y, std::vector<double>({0, 0, 0, 200, 300, 0}));
}

TEST_F(GCodeImportTest, AMissingNameOrFileIsAnError) {
  EXPECT_EQ(zk_test::raised_by([&] {
              ZKDigitalConcrete::import_gcode_track_points("", "t", spacing, 0.05, -1, -1, 0.5, Point{0, 0, 1}, 0,
                                                           0.7, 0.5, 1.5);
            }).number,
            322);
  EXPECT_EQ(zk_test::raised_by([&] {
              ZKDigitalConcrete::import_gcode_track_points("/no/such/file.gcode", "t", spacing, 0.05, -1, -1, 0.5,
                                                           Point{0, 0, 1}, 0, 0.7, 0.5, 1.5);
            }).number,
            341);
  EXPECT_FALSE(exists("t"));
}

// Coordinates that are no finite number, or whose distances would not be, end the import
// with the word and the file; no track is made.
TEST_F(GCodeImportTest, NonFiniteAndHugeCoordinatesAreRefusedWithTheFile) {
  for (const char* word : {"Xnan", "Xinf", "X-inf", "X1e300", "Ynan", "Z1e16"}) {
    SCOPED_TRACE(word);
    const zk_test::Raised r = import(std::string("M40 G01 X10 Y0 Z0\nG01 ") + word + "\nG01 X20\n");
    EXPECT_EQ(r.number, 301);
    EXPECT_NE(r.text.find(std::string("Invalid coordinate: ") + word + " specified, in " + file), std::string::npos)
        << r.text;
    EXPECT_FALSE(exists("t"));
  }
}

// Layers 10 mm apart printed along x: every point above the first layer finds the layer
// below it at 10 mm; the width keeps the nominal cross-section 20 mm x 50 mm.
TEST_F(GCodeImportTest, VariableThicknessFromTheLayerBelow) {
  spacing = 0.02;
  ASSERT_EQ(import("M41 G00 X0 Y0 Z10\nM40 G01 X500 Y0 Z10 G01 X1000 Y0 Z10\n"
                   "M41 G00 X0 Y0 Z20\nM40 G01 X500 Y0 Z20 G01 X1000 Y0 Z20\n",
                   -1.0, -1.0, 0.5, 2)
                .number,
            -1);
  const std::vector<double> thick = reals("t_thick"), width = reals("t_width");
  ASSERT_EQ(thick.size(), 7u);
  for (int h : {4, 5, 6}) {
    EXPECT_NEAR(thick[h], 0.01, 1e-12) << h;
    EXPECT_NEAR(width[h], 0.02 * 0.05 / 0.01, 1e-12) << h;
  }
  EXPECT_EQ(thick[0], 0.0);
}

// The same two layers under VARIABLE: the thickness list remains, the width list (only
// VOLUME keeps the cross-section) does not. Heights outside the range of the reference
// height (the spacing 20 mm for the first points) times THICK_MIN_COEFF .. THICK_MAX_COEFF
// are no layer below: with 0.6 .. 1.5 the 10 mm layer is too thin and nothing is found.
TEST_F(GCodeImportTest, VariableThicknessKeepsNoWidthsAndStaysWithinItsRange) {
  const std::string program =
      "M41 G00 X0 Y0 Z10\nM40 G01 X500 Y0 Z10 G01 X1000 Y0 Z10\n"
      "M41 G00 X0 Y0 Z20\nM40 G01 X500 Y0 Z20 G01 X1000 Y0 Z20\n";
  spacing = 0.02;
  ASSERT_EQ(import(program, -1.0, -1.0, 0.5, 1).number, -1);
  const std::vector<double> thick = reals("t_thick");
  ASSERT_EQ(thick.size(), 7u);
  for (int h : {4, 5, 6}) EXPECT_NEAR(thick[h], 0.01, 1e-12) << h;
  EXPECT_FALSE(exists("t_width"));
  std::ofstream(file) << program;
  spacing = 0.02;
  const zk_test::Raised narrow = zk_test::raised_by([&] {
    ZKDigitalConcrete::import_gcode_track_points(file.c_str(), "t", spacing, 0.05, -1.0, -1.0, 0.5, Point{0, 0, 1}, 2,
                                                 0.707, 0.6, 1.5);
  });
  ASSERT_EQ(narrow.number, -1) << narrow.text;
  EXPECT_FALSE(exists("t_thick"));
  EXPECT_FALSE(exists("t_width"));
}

// Twelve layers 9, 10 and 11 mm high in turn along one wavy path: each point above the
// first layer finds the point of the layer right below it, though the path crosses the
// point's section plane elsewhere too and the layers further down lie in reach.
TEST_F(GCodeImportTest, VariableThicknessOfAWavyWallOfUnequalLayers) {
  spacing = 0.01;
  const double heights[] = {9.0, 10.0, 11.0};
  constexpr int kLayers = 12, kPoints = 100;
  std::string program;
  double z = 0.0;
  for (int layer = 0; layer < kLayers; ++layer) {
    z += heights[layer % 3];
    program += "M41 G00 X0 Y0 Z" + std::to_string(z) + "\nM40";
    for (int i = 1; i <= kPoints; ++i)
      program += " G01 X" + std::to_string(i * 5.0) + " Y" + std::to_string(20.0 * std::sin(i * 0.3)) + " Z" +
                 std::to_string(z);
    program += "\n";
  }
  ASSERT_EQ(import(program, -1.0, -1.0, 0.5, 2).number, -1);
  const std::vector<int> track = ids("t");
  const std::vector<double> thick = reals("t_thick");
  ASSERT_EQ(thick.size(), track.size());
  int layer = -1, found = 0;
  for (std::size_t h = 0; h < track.size(); ++h) {
    if (track[h] == 0) continue;
    if (h == 0 || track[h - 1] == 0) ++layer;
    // The first point of a layer lies on the travel line, above the layer's start.
    const bool first = h == 0 || track[h - 1] == 0;
    if (layer == 0 || first) continue;
    EXPECT_NEAR(thick[h], heights[layer % 3] / 1000.0, 1e-9) << "layer " << layer << ", point " << h;
    ++found;
  }
  EXPECT_EQ(layer, kLayers - 1);
  EXPECT_GT(found, 0);
}

// A wavy wall of one layer, with the spacing 0 the track command passes and with a spacing
// of its own: no point has a layer below it, so no thickness or width is computed and
// neither list remains; every point is on the track.
TEST_F(GCodeImportTest, VariableThicknessOfASingleLayerFindsNoLayerBelow) {
  constexpr int kPoints = 3000;
  std::string program = "M41 G00 X0 Y0 Z10\nM40";
  for (int i = 1; i < kPoints; ++i)
    program += " G01 X" + std::to_string(i * 2.0) + " Y" + std::to_string(20.0 * std::sin(i * 0.05)) + " Z10\n";
  for (const double given : {0.0, 0.01}) {
    SCOPED_TRACE(given);
    spacing = given;
    ASSERT_EQ(import(program, -1.0, -1.0, 0.5, 2).number, -1);
    const std::vector<int> track = ids("t");
    ASSERT_EQ(track.size(), static_cast<std::size_t>(kPoints));
    EXPECT_EQ(std::count(track.begin(), track.end(), 0), 0);
    EXPECT_FALSE(exists("t_thick"));
    EXPECT_FALSE(exists("t_width"));
    EXPECT_EQ(spacing, given);
  }
}


// In a plane model a stored point takes its two coordinates from the X and Y words; the Z
// word only feeds the levels, so the vertical simplification drops no point there (in
// space the lower of the two layers would go).
TEST_F(GCodeImportTest, PlanePointsTakeXAndYAndTheirHeightsOnlyFeedTheLevels) {
  const std::string program = "M40 G01 X1000 Y500 Z10 G01 X2000 Y500 Z20\n";
  for (const double simplify_vert : {-1.0, 0.5}) {
    SCOPED_TRACE("SIMPLIFY_VERT " + std::to_string(simplify_vert));
    fresh_model();
    ASSERT_EQ(run("TASK DIMENSION 2\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n").number, -1);
    (void)model->get_generator_ptr(1);
    spacing = 0.0;
    ASSERT_EQ(import(program, simplify_vert).number, -1);
    const std::vector<int> track = ids("t");
    ASSERT_EQ(track.size(), 2u);
    for (int id : track) EXPECT_EQ(generator().macro_nodes(generator().macro_nodes_smart_ids_map.get_id(id, -1, 1)).coords.rows(), 2);
    EXPECT_EQ(points(), (std::vector<Point>{{1, 0.5, 0}, {2, 0.5, 0}}));
  }
  // The same program in space keeps only the upper layer under the simplification.
  fresh_model();
  ASSERT_EQ(run("TASK DIMENSION 3\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n").number, -1);
  (void)model->get_generator_ptr(1);
  spacing = 0.0;
  ASSERT_EQ(import(program, 0.5).number, -1);
  EXPECT_EQ(points(), (std::vector<Point>{{2, 0.5, 0.02}}));
}

}  // namespace


// A zigzag of n printed points in layers of 100 with a move between layers: the time of
// its import follows the points.
TEST_F(GCodeImportTest, ImportTimeGrowsLinearlyWithThePoints) {
  const int small = 20000, large = 16 * small;
  const auto seconds = [&](int n) {
    std::ostringstream g;
    for (int i = 0; i < n; ++i) {
      if (i % 100 == 0) g << "M41 G00 X0 Y0 Z" << 10 * (i / 100 + 1) << "\nM40\n";
      g << "G01 X" << (i % 100) * 10 << " Y" << (i % 2) * 5 << " Z" << 10 * (i / 100 + 1) << "\n";
    }
    const std::string program = g.str();
    fresh_model();
    (void)run("TASK DIMENSION 3\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n");
    (void)model->get_generator_ptr(1);
    const std::clock_t start = std::clock();
    const zk_test::Raised r = import(program);
    const double s = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_EQ(r.number, -1);
    EXPECT_GE(static_cast<int>(ids("t").size()), n);
    return s;
  };
  const double t_small = seconds(small), t_large = seconds(large);
  // Sixteen times the points: sixteen times the time when linear, 256 when quadratic.
  EXPECT_LT(t_large, 40.0 * std::max(t_small, 0.01)) << t_small << " s for " << small << ", " << t_large << " s for "
                                                    << large;
}
