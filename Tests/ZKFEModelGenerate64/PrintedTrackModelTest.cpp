// The printed-track model: one enhanced macro element per run of the macro-node track,
// through the corners of the filament's cross-section at every point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKArchiveBytes.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKDigitalConcrete/ZKEnhancedIsoMacroElement3.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKMacroNode.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement2.h"
#include "ZKMacroElement/ZKMacroElement.h"

namespace {

using Point = ZKDigitalConcrete::Point;

class PrintedTrackModelTest : public GeneratorTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
    ASSERT_EQ(run("TASK DIMENSION 3\nELEMENT TYPE ID 1 NAME \"h\" TYPE \"ZKGenTestHexa8\"\n"
                  "ELEMENT GROUP ID 1 TYPE 1\n"
                  "MACRO_JOINT COORDINATES 1 0 0 0 2 1 0 0 3 2 0 0 4 0 0 1 5 1 0 1 6 2 0 1\n"
                  "       7 0 0 2 8 1 0 2 9 1 1 2 10 0 1 2 11 0 0 2\n")
                  .number,
              -1);
  }
  void track(const std::vector<int>& ids) {
    int index = 0;
    AB_UM<int, int>* list = nullptr;
    allocate_object_ptr(*zk_named_selections(model.get()), "t", index, list, -1);
    list->SetSize(static_cast<int>(ids.size()), -1);
    for (size_t i = 0; i < ids.size(); ++i) (*list)(static_cast<int>(i) + 1) = ids[i];
  }
  int build(int shape, double min_rel = -0.0, int counter = -1) {
    return ZKDigitalConcrete::construct_gcode_model(Point{0, 0, 1}, ZKDigitalConcrete::USE_TRACK_MACRO_NODES_IDS, "t",
                                                    0.2, 0.1, min_rel, 0.0, shape, counter);
  }
  ZKMacroElement* element(int i) { return generator().macro_elements(i); }
  Point principal(ZKMacroElement* me, int k) {
    const int at = std::abs(static_cast<int>(me->principal_nodes(k)));
    const RCV& c = generator().macro_nodes(at).coords;
    return {c(1), c(2), c(3)};
  }
};

TEST_F(PrintedTrackModelTest, EveryRunBecomesAHexahedralMacroElementThroughTheFilamentCorners) {
  track({1, 2, 3, 0, 4, 5, 6});
  const int nodes = generator().macro_nodes.GetSize();
  io.set("GROUP 1 DIVISION 2");
  const zk_test::Raised r = zk_test::raised_by([&] { build(4); });
  ASSERT_EQ(r.number, -1) << r.text;
  // The first element read the parameters, the second copied them; each generated its
  // two bricks.
  for (int i : {1, 2}) EXPECT_EQ(element(i)->generated_elements.GetSize(), 2) << i;
  EXPECT_EQ(generator().macro_nodes.GetSize(), nodes + 24);
  ASSERT_EQ(generator().macro_elements.GetSize(), 2);
  ZKMacroElement* me = element(1);
  ASSERT_NE(dynamic_cast<ZKEnhancedIsoMacroElement2*>(me), nullptr);
  EXPECT_EQ(me->shape, 4);
  ASSERT_EQ(me->principal_nodes.GetSize(), 4 * 3 + 8);
  auto* e2 = static_cast<ZKEnhancedIsoMacroElement2*>(me);
  EXPECT_EQ(e2->r_edge_points.GetSize(), 4);
  EXPECT_EQ(e2->r_edge_points(1), 3);
  EXPECT_EQ(e2->s_edge_points(4), 2);
  // A: top, +w (the width lies across the track, +y for a track along +x); C: bottom, -w.
  const Point a1 = principal(me, 1), c3 = principal(me, 9);
  EXPECT_NEAR(a1[0], 0.0, 1e-12);
  EXPECT_NEAR(a1[1], 0.05, 1e-12);
  EXPECT_NEAR(a1[2], 0.0, 1e-12);
  EXPECT_NEAR(c3[0], 2.0, 1e-12);
  EXPECT_NEAR(c3[1], -0.05, 1e-12);
  EXPECT_NEAR(c3[2], -0.2, 1e-12);
  // The cross edges close the ends: (B3, A3) first.
  EXPECT_EQ(me->principal_nodes(13).get_ref_id(), me->principal_nodes(6).get_ref_id());
  EXPECT_EQ(me->principal_nodes(14).get_ref_id(), me->principal_nodes(3).get_ref_id());
}

// The ordering writes a segment printed against its listed direction with its end negated;
// such an id is still a point of its run (only 0 breaks one): the ordered track
// 1 2 -3 0 4 5 6 gives two runs of three points, as the unordered one does.
TEST_F(PrintedTrackModelTest, AnOrderedTrackKeepsTheEndsOfItsReversedSegments) {
  track({1, 2, -3, 0, 4, 5, 6});
  io.set("GROUP 1 DIVISION 2");
  const zk_test::Raised r = zk_test::raised_by([&] { build(4); });
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_EQ(generator().macro_elements.GetSize(), 2);
  for (int i : {1, 2}) {
    auto* e = dynamic_cast<ZKEnhancedIsoMacroElement2*>(element(i));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->r_edge_points(1), 3) << "element " << i;
  }
  // The reversed point's corners lie at its own place: A3 above node 3 at x = 2.
  EXPECT_NEAR(principal(element(1), 3)[0], 2.0, 1e-12);
}

// The whole way of a printed program through the track command: two layers of 1 m printed
// along x at z = 10 and 20 mm (three points each, the move between them) are imported as
// a track of every layer, built into bricks whose tops follow the path (MIN_REL_HEIGHT and
// MAX_REL_HEIGHT 0: one layer of 10 mm below each point, 50 mm wide), and timed at 0.5 m/s
// from 100 s: a brick of the lower layer is reached at x / v, one of the upper layer after
// the first layer (1 m) and the move back to its start (sqrt(1 + 0.01^2) m) as well.
TEST_F(PrintedTrackModelTest, AnImportedProgramIsBuiltIntoBricksAndTimedLayerByLayer) {
  const std::string file = std::string(ZK_BIN_DIR) + "/two_layers.gcode";
  std::ofstream(file) << "G90 G21\nM41 G00 X0 Y0 Z10\nM40 G01 X500 Y0 Z10 G01 X1000 Y0 Z10\n"
                         "M41 G00 X0 Y0 Z20\nM40 G01 X500 Y0 Z20 G01 X1000 Y0 Z20\nM41\n";
  const int before = model->element_groups(1).elements.GetSize();
  const zk_test::Raised r =
      run("UPDATE_ELEMENT_CONSTRUCT_TIME TRACK_MNODES_ALL \"w\" IMPORT_TRACK_GCODE \"" + file +
          "\" THICKNESS 0.01 WIDTH 0.05 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0 CONSTRUCT_MODEL GROUP 1 DIVISION 2\n"
          "UPDATE_ELEMENT_CONSTRUCT_TIME TRACK_MNODES_ALL \"w\" VELOCITY 0.5 START_TIME 100 EXECUTE\n");
  std::remove(file.c_str());
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(generator().macro_elements.GetSize(), 2);
  ZKElementGroup& group = model->element_groups(1);
  ASSERT_GT(group.elements.GetSize(), before);
  const double v = 0.5, move = std::sqrt(1.0 + 0.01 * 0.01);
  int lower = 0, upper = 0;
  for (int e = before + 1; e <= group.elements.GetSize(); ++e) {
    ZKElement& element = group.elements(e);
    double c[3] = {0, 0, 0};
    const int n = element.incidences.GetSize();
    for (int k = 1; k <= n; ++k) {
      const RCV& x = model->nodes(model->nodes_smart_ids_map.get_id(element.incidences(k).get_ref_id(), -1, 1)).coords;
      for (int i = 0; i < 3; ++i) c[i] += x(i + 1) / n;
    }
    EXPECT_NEAR(c[1], 0.0, 1e-12) << "element " << e;
    const bool first_layer = c[2] < 0.01;
    (first_layer ? lower : upper)++;
    const double expected = 100.0 + (first_layer ? 0.0 : (1.0 + move) / v) + c[0] / v;
    EXPECT_NEAR(element.construction_time(), expected, 1e-9) << "element " << e << " at x " << c[0] << ", z " << c[2];
  }
  EXPECT_GE(lower, 2);
  EXPECT_EQ(lower, upper);
}

// SIMPLIFY_VERT 0.5 on four layers 10 mm apart keeps two at the target heights 20 and 40 mm
// and returns their spacing 20 mm; without a THICKNESS of its own the track takes
// 0.5 x 20 mm = 10 mm, and the model is built with the layer thickness 10 / 0.5 = 20 mm:
// bricks from 0 to 20 and from 20 to 40 mm.
TEST_F(PrintedTrackModelTest, AVerticallySimplifiedProgramIsBuiltWithTheKeptLayersThickness) {
  const std::string file = std::string(ZK_BIN_DIR) + "/four_layers.gcode";
  {
    std::ofstream out(file);
    for (int z = 10; z <= 40; z += 10)
      out << "M41 G00 X0 Y0 Z" << z << "\nM40 G01 X500 Y0 Z" << z << " G01 X1000 Y0 Z" << z << "\n";
    out << "M41\n";
  }
  const int before = model->element_groups(1).elements.GetSize();
  const zk_test::Raised r =
      run("UPDATE_ELEMENT_CONSTRUCT_TIME TRACK_MNODES_ALL \"w\" IMPORT_TRACK_GCODE \"" + file +
          "\" SIMPLIFY_VERT 0.5 WIDTH 0.05 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0 CONSTRUCT_MODEL GROUP 1 DIVISION 2\n");
  std::remove(file.c_str());
  ASSERT_EQ(r.number, -1) << r.text;
  ZKDigitalConcrete* track = ZKDigitalConcrete::find_track(model.get(), "w");
  ASSERT_NE(track, nullptr);
  EXPECT_NEAR(track->thickness, 0.01, 1e-12);
  ZKElementGroup& group = model->element_groups(1);
  ASSERT_GT(group.elements.GetSize(), before);
  for (int e = before + 1; e <= group.elements.GetSize(); ++e) {
    ZKElement& element = group.elements(e);
    double low = 1e9, high = -1e9;
    for (int k = 1; k <= element.incidences.GetSize(); ++k) {
      const double z =
          model->nodes(model->nodes_smart_ids_map.get_id(element.incidences(k).get_ref_id(), -1, 1)).coords(3);
      low = std::min(low, z), high = std::max(high, z);
    }
    EXPECT_NEAR(high - low, 0.02, 1e-12) << "element " << e;
    EXPECT_TRUE(std::fabs(high - 0.02) < 1e-12 || std::fabs(high - 0.04) < 1e-12) << "element " << e << " top " << high;
  }
}

// A plane wall: the layers stack along y.
TEST_F(PrintedTrackModelTest, AQuadrilateralRunHasNoWidthAndEmptyRunsMakeNothing) {
  fresh_model();
  ASSERT_EQ(run("TASK DIMENSION 2\nELEMENT TYPE ID 1 NAME \"q\" TYPE \"ZKGenTestQuad4\"\nELEMENT GROUP ID 1 TYPE 1\n"
                "MACRO_JOINT COORDINATES 1 0 0 2 1 0 3 2 0\n")
                .number,
            -1);
  track({0, 1, 2, 3, 0, 0});
  io.set("GROUP 1");
  const zk_test::Raised r = zk_test::raised_by([&] {
    ZKDigitalConcrete::construct_gcode_model(Point{0, 1, 0}, ZKDigitalConcrete::USE_TRACK_MACRO_NODES_IDS, "t", 0.2,
                                             0.1, 0.0, 0.0, 3, -1);
  });
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_EQ(generator().macro_elements.GetSize(), 1);
  ZKMacroElement* me = element(1);
  ASSERT_EQ(me->principal_nodes.GetSize(), 2 * 3 + 4);
  // With both relative heights 0: the track point and the point one layer below it.
  const auto xy = [&](int k) {
    const RCV& c = generator().macro_nodes(std::abs(static_cast<int>(me->principal_nodes(k)))).coords;
    return std::vector<double>{c(1), c(2)};
  };
  EXPECT_EQ(xy(2), std::vector<double>({1.0, 0.0}));
  EXPECT_EQ(xy(5), std::vector<double>({1.0, -0.2}));
  EXPECT_EQ(me->generated_elements.GetSize(), 1);  // one division without the word
}

TEST_F(PrintedTrackModelTest, ACornerKeepsTheWidthAndAClosedLoopHasNoKink) {
  // A square loop 7-8-9-10-11 whose last point meets the first.
  track({7, 8, 9, 10, 11});
  io.set("GROUP 1");
  ASSERT_EQ(build(4), 1);
  ZKMacroElement* me = element(1);
  // The outer corner of 8 = (1, 0): the miter offset (w/2)(1, 1)/cos(45) ... along the
  // bisector with length (w/2)/cos 45 = 0.05 sqrt 2.
  const Point a2 = principal(me, 2);
  EXPECT_NEAR(std::hypot(a2[0] - 1.0, a2[1]), 0.05 * std::sqrt(2.0), 1e-12);
  // The joint: the first and the last point take their offsets from both sides, so their
  // corners coincide.
  const Point a1 = principal(me, 1), a5 = principal(me, 5);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a1[i], a5[i], 1e-12) << i;
  EXPECT_NEAR(std::hypot(a1[0], a1[1]), 0.05 * std::sqrt(2.0), 1e-12);
}

TEST_F(PrintedTrackModelTest, SubElementNumbersNextResetAndErrors) {
  track({1, 2, 0, 4, 5});
  io.set("GROUP 1 NODEPROP \"edge_$SME_ID_7\" ID 1 NEXT_RESET GROUP 1");
  ASSERT_EQ(build(4, 0.0, 0), 1);
  ASSERT_EQ(generator().macro_elements.GetSize(), 2);
  ASSERT_EQ(element(1)->node_prop_names.GetSize(), 1);
  EXPECT_EQ(element(1)->node_prop_names(1), CString("edge_$SME_ID_1"));
  // NEXT_RESET: the second element starts from the defaults, without the property.
  EXPECT_EQ(element(2)->node_prop_names.GetSize(), 0);

  fresh_model();
  ASSERT_EQ(run("TASK DIMENSION 3\nELEMENT TYPE ID 1 NAME \"h\" TYPE \"ZKGenTestHexa8\"\nELEMENT GROUP ID 1 TYPE 1\n"
                "MACRO_JOINT COORDINATES 1 0 0 0 2 1 0 0\n")
                .number,
            -1);
  track({1, 2});
  EXPECT_EQ(zk_test::raised_by([&] { build(5); }).number, 303);
  int index = 0;
  AB_UM<double, double>* thick = nullptr;
  allocate_object_ptr(*zk_named_selections(model.get()), "t_thick", index, thick, -1);
  thick->SetSize(2, -1);
  io.set("GROUP 1");
  EXPECT_EQ(zk_test::raised_by([&] { build(4, -0.1); }).number, 323);
  EXPECT_EQ(ZKDigitalConcrete::construct_gcode_model(Point{0, 0, 1}, ZKDigitalConcrete::USE_TRACK_NODES_IDS, "t", 0.2,
                                                     0.1, 0.0, 0.0, 4, -1),
            0);
}

}  // namespace

namespace {

// ---- the printed-track macro element ----

class PrintedTrackMacroElementTest : public PrintedTrackModelTest {};

TEST_F(PrintedTrackMacroElementTest, ItBuildsTheTrackModelOnceAndKeepsItsNodes) {
  track({1, 2, 3});
  ASSERT_EQ(run("MACRO_ELEMENT 9 GENERATE \"ZKEnhancedIsoMacroElement3\" TRACK_MNODES \"t\" HEXA THICKNESS 0.2 "
                "WIDTH 0.1 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0 EXECUTE GROUP 1 DIVISION 2 EXECUTE\n")
                .number,
            -1);
  ASSERT_EQ(generator().macro_elements.GetSize(), 2);
  auto* track_element = dynamic_cast<ZKEnhancedIsoMacroElement3*>(element(1));
  ASSERT_NE(track_element, nullptr);
  EXPECT_EQ(track_element->shape, 4);
  EXPECT_EQ(track_element->thickness, 0.2);
  // The built element's nodes: 3 x 2 x 2 of its two bricks.
  EXPECT_EQ(element(2)->generated_elements.GetSize(), 2);
  EXPECT_EQ(track_element->generated_nodes.GetSize(), element(2)->generated_nodes.GetSize());
  EXPECT_EQ(track_element->generated_nodes.GetSize(), 12);
  EXPECT_EQ(track_element->generate_elements(model.get()), 0);
  EXPECT_EQ(generator().macro_elements.GetSize(), 2);
}

// The macro element imports its program when it executes: two layers of two points each
// become two built macro elements of one brick each (the bricks' nodes its own), their tops
// at the printed heights 10 and 20 mm.
TEST_F(PrintedTrackMacroElementTest, ItImportsItsProgramWhenItExecutes) {
  const std::string file = std::string(ZK_BIN_DIR) + "/macro_two_layers.gcode";
  std::ofstream(file) << "M41 G00 X0 Y0 Z10\nM40 G01 X1000 Y0 Z10\nM41 G00 X0 Y0 Z20\nM40 G01 X1000 Y0 Z20\nM41\n";
  const zk_test::Raised r =
      run("MACRO_ELEMENT 9 GENERATE \"ZKEnhancedIsoMacroElement3\" TRACK_MNODES_ALL \"p\" IMPORT_TRACK_GCODE \"" +
          file + "\" HEXA THICKNESS 0.01 WIDTH 0.05 MIN_REL_HEIGHT 0 MAX_REL_HEIGHT 0 EXECUTE GROUP 1 DIVISION 1\n");
  std::remove(file.c_str());
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_EQ(generator().macro_elements.GetSize(), 3);
  auto* track_element = dynamic_cast<ZKEnhancedIsoMacroElement3*>(element(1));
  ASSERT_NE(track_element, nullptr);
  EXPECT_EQ(ids("p").size(), 5u);  // two points, the break, two points
  int nodes = 0;
  for (int i : {2, 3}) {
    EXPECT_EQ(element(i)->generated_elements.GetSize(), 1) << i;
    nodes += element(i)->generated_nodes.GetSize();
  }
  EXPECT_EQ(track_element->generated_nodes.GetSize(), nodes);
  EXPECT_EQ(nodes, 16);
  double top = -1.0;
  for (int k = 1; k <= model->nodes.GetSize(); ++k) top = std::max(top, model->nodes(k).coords(3));
  EXPECT_NEAR(top, 0.02, 1e-12);
}

TEST_F(PrintedTrackMacroElementTest, ReadingErrorsAndUnits) {
  EXPECT_EQ(run("MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement3\" IMPORT_TRACK_GCODE \"a\"\n").number, 501);
  EXPECT_EQ(run("MACRO_ELEMENT 2 GENERATE \"ZKEnhancedIsoMacroElement3\" TRACK_MNODES \"\"\n").number, 501);
  fresh_model();
  ASSERT_EQ(run("UNITS LENGTH \"mm\" FORCE \"N\" ;\n").number, -1);
  const ZKEnhancedIsoMacroElement3 mm;
  EXPECT_NEAR(mm.velocity, 33.0, 1e-12);
  ZKEnhancedIsoMacroElement3 e;
  io.set("NO_SUCH_WORD");
  EXPECT_EQ(e.read(), 0);
  EXPECT_LE(*e.id.get_data_id_ptr(), 0) << "nothing read: not marked as carrying data";
}

TEST_F(PrintedTrackMacroElementTest, StoreAndLoadKeepEveryField) {
  ZKEnhancedIsoMacroElement3 e;
  e.name = "t";
  e.use_track_nodes_type = 2;
  e.gcode_import_file = "/a/in.gcode";
  e.thickness = 0.02;
  e.thickness_mode = 1;
  e.min_cos_angle = 0.8;
  e.thick_max_coeff = 1.7;
  e.simplify_angle = 0.4;
  e.direction = {0.0, 1.0, 0.0};
  e.sub_melement_counter = 4;
  e.velocity = 0.05;
  const zk_test::Bytes bytes = zk_test::store(e);
  ZKEnhancedIsoMacroElement3 loaded;
  zk_test::load(bytes, loaded);
  EXPECT_EQ(loaded.name, CString("t"));
  EXPECT_EQ(loaded.use_track_nodes_type, 2);
  EXPECT_EQ(loaded.gcode_import_file, CString("/a/in.gcode"));
  EXPECT_EQ(loaded.thickness_mode, 1);
  EXPECT_EQ(loaded.min_cos_angle, 0.8);
  EXPECT_EQ(loaded.thick_max_coeff, 1.7);
  EXPECT_EQ(loaded.simplify_angle, 0.4);
  EXPECT_EQ(loaded.direction, (Point{0.0, 1.0, 0.0}));
  EXPECT_EQ(loaded.sub_melement_counter, 4);
  EXPECT_EQ(loaded.velocity, 0.05);
  EXPECT_EQ(zk_test::store(loaded), bytes);
}

// The element's own fields at the end of its archive, laid out by hand: strings in the
// class library's form, int32 and doubles little-endian, the direction as a 3 x 1 vector
// and the delay function as a smart id (its class schema, the smart-id base's having come
// with the base macro element, then the id). Fields by
// the schema that brought them: thickness_mode and min_cos_angle 5, the thickness
// coefficients 6, simplify_vert and simplify_horiz 3, simplify_angle 4, the function and
// sub_melement_counter 2.
zk_test::Bytes own_fields(unsigned schema) {
  using namespace zk_test;
  const unsigned sid_schema = SId<int, int, ZKFunction>::GetThisClass()->m_wSchema;
  Bytes b = cat({short_text("wall"), u32(2), short_text("/a/in.gcode"), short_text("/a/out.gcode"),
                 f64s({0.05, 0.02})});
  if (schema >= 5) b = cat({b, u32(1), f64(0.8)});
  if (schema >= 6) b = cat({b, f64s({0.4, 1.7})});
  b = cat({b, f64(0.06)});
  if (schema >= 3) b = cat({b, f64s({2.0, 0.001})});
  if (schema >= 4) b = cat({b, f64(0.4)});
  b = cat({b, f64s({-0.5, 3.5}), u32(1), u32(3), u32(1), f64s({0.0, 1.0, 0.0})});
  if (schema >= 2) b = cat({b, u32(sid_schema), u32(0), u32(4)});
  return b;
}

TEST_F(PrintedTrackMacroElementTest, ArchiveBytesOfTheOwnFields) {
  ZKEnhancedIsoMacroElement3 e;
  e.name = "wall";
  e.use_track_nodes_type = 2;
  e.gcode_import_file = "/a/in.gcode";
  e.gcode_export_file = "/a/out.gcode";
  e.velocity = 0.05;
  e.thickness = 0.02;
  e.thickness_mode = 1;
  e.min_cos_angle = 0.8;
  e.thick_min_coeff = 0.4;
  e.thick_max_coeff = 1.7;
  e.width = 0.06;
  e.simplify_vert = 2.0;
  e.simplify_horiz = 0.001;
  e.simplify_angle = 0.4;
  e.min_rel_height = -0.5;
  e.max_rel_height = 3.5;
  e.allow_reverse_printing = 1;
  e.direction = {0.0, 1.0, 0.0};
  e.sub_melement_counter = 4;
  const zk_test::Bytes bytes = zk_test::store(e);
  const zk_test::Bytes own = own_fields(6);
  ASSERT_GT(bytes.size(), own.size());
  EXPECT_TRUE(std::equal(own.begin(), own.end(), bytes.end() - static_cast<std::ptrdiff_t>(own.size())))
      << "the own fields close the archive";
  // The element's schema is the first number of the archive.
  ASSERT_TRUE(std::equal(bytes.begin(), bytes.begin() + 4, zk_test::u32(6).begin()));
  const zk_test::Bytes base(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(own.size()));

  const struct {
    unsigned schema;
    int thickness_mode;
    double min_cos_angle, thick_min_coeff, simplify_vert, simplify_angle;
    int sub_melement_counter;
  } cases[] = {
      {6, 1, 0.8, 0.4, 2.0, 0.4, 4},
      {5, 1, 0.8, 0.5, 2.0, 0.4, 4},
      {3, 0, 0.707, 0.5, 2.0, -1.0, 4},  // an archive without the angle gives -1, not pi/6
      {1, 0, 0.707, 0.5, -1.0, -1.0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schema);
    zk_test::Bytes archive = zk_test::cat({base, own_fields(c.schema)});
    archive[0] = static_cast<unsigned char>(c.schema);
    ZKEnhancedIsoMacroElement3 loaded;
    zk_test::load(archive, loaded);
    EXPECT_EQ(loaded.name, CString("wall"));
    EXPECT_EQ(loaded.use_track_nodes_type, 2);
    EXPECT_EQ(loaded.gcode_export_file, CString("/a/out.gcode"));
    EXPECT_EQ(loaded.velocity, 0.05);
    EXPECT_EQ(loaded.width, 0.06);
    EXPECT_EQ(loaded.max_rel_height, 3.5);
    EXPECT_EQ(loaded.allow_reverse_printing, 1);
    EXPECT_EQ(loaded.direction, (Point{0.0, 1.0, 0.0}));
    EXPECT_EQ(loaded.thickness_mode, c.thickness_mode);
    EXPECT_EQ(loaded.min_cos_angle, c.min_cos_angle);
    EXPECT_EQ(loaded.thick_min_coeff, c.thick_min_coeff);
    EXPECT_EQ(loaded.simplify_vert, c.simplify_vert);
    EXPECT_EQ(loaded.simplify_angle, c.simplify_angle);
    EXPECT_EQ(loaded.sub_melement_counter, c.sub_melement_counter);
  }
  zk_test::Bytes unversioned = bytes;
  unversioned[0] = 0;
  ZKEnhancedIsoMacroElement3 loaded;
  EXPECT_EQ(zk_test::raised_by([&] { zk_test::load(unversioned, loaded); }).number, 303);
}

}  // namespace
