// The beam cross-section geometry: the main program's input, the bars, the read errors,
// the section constants the 3D beam completes, the bar check, the coordinate maps, the
// items and the archive forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeometryKindsTestFixture.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKMaterial/ZKMaterial.h"

namespace {

// The input the main program writes for a member of the masonry frame.
const std::string kMember =
    "GEOMETRY ID 1 NAME \"pier\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 2.5 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8 "
    "LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1 REDUCE_MT_STIFF REDUCE_MT_COEFF 0.5 UPDATE_BEAM_DIR RO_N 1.0\n";

// Checks ZKBeamGeometry from input text to archive bytes by comparing its public fields, item
// tables and raised errors with values worked out by hand. Most tests send a GEOMETRY command
// through the fixture's read_one or run and then inspect the object, while others fill a geometry
// directly. Reading and completing are separate steps: the section constants are derived when a
// test calls complete_section_properties after the read. Bar positions are likewise judged by the
// model's check and not by the reader. The table-driven tests that read input give each row its
// own model, because reading an id again continues with the object already stored under it.
class BeamGeometryTest : public GeometryKindsTest {};

TEST_F(BeamGeometryTest, MainProgramInputReadsAndTheBeamCompletesTheSection) {
  ZKBeamGeometry* g = read_one<ZKBeamGeometry>("TASK DIMENSION 3\n" + kMember);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->name.GetString(), "pier");
  EXPECT_DOUBLE_EQ(g->width, 0.3);
  EXPECT_DOUBLE_EQ(g->height, 2.5);
  EXPECT_DOUBLE_EQ(g->local_z_dir(3), 1.0);
  EXPECT_EQ(g->reduce_stiffness, 1);
  EXPECT_EQ(g->update_beam_dir, 1);
  // kMember holds no theory word, so this is the default theory.
  EXPECT_EQ(g->beam_theory, ZKBeamGeometry::TIMOSHENKO);
  // 20 is the starting value of a new geometry. Archives that hold no iteration limit load 30
  // instead, see OlderSchemas.
  EXPECT_EQ(g->miter, 20);
  EXPECT_EQ(g->number_of_bars(), 0);
  // Nothing given: the properties stay 0 until the 3D beam completes them.
  EXPECT_EQ(g->area, 0.0);
  EXPECT_EQ(g->torsion_moment, 0.0);
  // A position of 1 or more means the attribute was found, so after the read the output register
  // must know BEAM_GEOMETRY at the location GEOMETRIES.
  EXPECT_EQ(model->output_register.find_data_attr("BEAM_GEOMETRY", "GEOMETRIES", -1, 0) >= 1, true);

  // Rectangle b x h: A = b h, Iy = b h^3/12, Iz = h b^3/12, polar and torsion moments Iy + Iz.
  // b = 0.3, h = 2.5: A = 0.75, Iy = 0.390625, Iz = 0.005625, J = 0.39625.
  g->complete_section_properties(nullptr);
  EXPECT_NEAR(g->area, 0.75, 1e-15);
  EXPECT_NEAR(g->inertia_y, 0.390625, 1e-15);
  EXPECT_NEAR(g->inertia_z, 0.005625, 1e-15);
  EXPECT_NEAR(g->polar_moment, 0.39625, 1e-15);
  EXPECT_NEAR(g->torsion_moment, 0.39625, 1e-15);
}

TEST_F(BeamGeometryTest, SectionConstantsOfRectanglesWithAndWithoutBars) {
  struct Case {
    const char* what;
    const char* items;
    // The length also serves as the expected number of bars. A ratio weights what its bar adds to
    // the area and moments, so 0.0 leaves the plain rectangle unchanged.
    std::vector<double> ratios;  // E_k / E per bar
    double area, inertia_y, inertia_z;
  };
  // b = 0.4, h = 0.6: A = 0.24, Iy = 0.4*0.216/12 = 0.0072, Iz = 0.6*0.064/12 = 0.0032.
  // One bar of area 0.01 at (0.5, -0.5) in the range [-1,1]^2: real area 0.01*0.24/4 = 6e-4,
  // y = 0.5*0.2 = 0.1, z = -0.5*0.3 = -0.15; with E_k/E = 2: A += 1.2e-3,
  // Iy += 2*6e-4*0.0225 = 2.7e-5, Iz += 2*6e-4*0.01 = 1.2e-5.
  // Y_MIN 0 Y_MAX 2 puts y = 1.5 at (3 - 2)/2*0.2 = 0.1 too; both ranges still span 2.
  const Case cases[] = {
      {"square 1 x 1", "WIDTH 1 HEIGHT 1", {}, 1.0, 1.0 / 12, 1.0 / 12},
      {"0.4 x 0.6 without bars", "WIDTH 0.4 HEIGHT 0.6", {}, 0.24, 0.0072, 0.0032},
      {"0.4 x 0.6 with one bar", "WIDTH 0.4 HEIGHT 0.6 BARS NUMBER 1 MATERIAL 2 BAR_AREA 0.01 "
       "BAR_LOCAL_Y 0.5 BAR_LOCAL_Z -0.5", {2.0}, 0.2412, 0.007227, 0.003212},
      {"a bar whose material the model does not hold", "WIDTH 0.4 HEIGHT 0.6 BARS NUMBER 1 MATERIAL 2 "
       "BAR_AREA 0.01 BAR_LOCAL_Y 0.5 BAR_LOCAL_Z -0.5", {0.0}, 0.24, 0.0072, 0.0032},
      {"a shifted bar range", "WIDTH 0.4 HEIGHT 0.6 Y_MIN 0 Y_MAX 2 BARS NUMBER 1 MATERIAL 2 BAR_AREA 0.01 "
       "BAR_LOCAL_Y 1.5 BAR_LOCAL_Z -0.5", {2.0}, 0.2412, 0.007227, 0.003212},
  };
  for (const Case& c : cases) {
    // Each row reads id 1 again, so it needs an empty model. The assignment destroys the previous
    // model, therefore FE_Model_Ptr has to be set to the new one before anything is read.
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    ZKBeamGeometry* g = read_one<ZKBeamGeometry>(std::string("TASK DIMENSION 3\nGEOMETRY ID 1 TYPE \"Beam\" ") +
                                                 c.items + " DIR_Z 1\n");
    ASSERT_NE(g, nullptr) << c.what;
    ASSERT_EQ(g->number_of_bars(), static_cast<int>(c.ratios.size())) << c.what;
    // A section without bars passes a null pointer for the ratios. Otherwise the array must hold
    // one ratio per bar, which the assertion on the bar count has just confirmed.
    g->complete_section_properties(c.ratios.empty() ? nullptr : c.ratios.data());
    EXPECT_NEAR(g->area, c.area, 1e-14) << c.what;
    EXPECT_NEAR(g->inertia_y, c.inertia_y, 1e-15) << c.what;
    EXPECT_NEAR(g->inertia_z, c.inertia_z, 1e-15) << c.what;
    // The polar moment is formed from the moments that already include the bars. With one bar that
    // is 0.007227 + 0.003212 = 0.010439, against 0.0104 for the bare 0.4 x 0.6 rectangle.
    EXPECT_NEAR(g->polar_moment, c.inertia_y + c.inertia_z, 1e-15) << c.what;
    EXPECT_NEAR(g->torsion_moment, c.inertia_y + c.inertia_z, 1e-15) << c.what;
  }
}

// Completion fills in properties that are still 0 and leaves given ones alone. The polar moment
// shows it: it stays 0.5 although Iy + Iz would be 0.002 + 0 = 0.002.
TEST_F(BeamGeometryTest, GivenPropertiesAreKept) {
  ZKBeamGeometry* g = read_one<ZKBeamGeometry>(
      "GEOMETRY ID 1 TYPE \"Beam\" AREA 0.1 INERTIA_Y 0.002 POLAR 0.5 TORGUE 0.004 DIR_Y 1\n");
  ASSERT_NE(g, nullptr);
  g->complete_section_properties(nullptr);  // no width or height: Iz = 0
  EXPECT_DOUBLE_EQ(g->area, 0.1);
  EXPECT_DOUBLE_EQ(g->inertia_y, 0.002);
  // INERTIA_Z was not given, and with width and height 0 the rectangle formula h b^3/12 yields 0
  // as well.
  EXPECT_DOUBLE_EQ(g->inertia_z, 0.0);
  EXPECT_DOUBLE_EQ(g->polar_moment, 0.5);
  EXPECT_DOUBLE_EQ(g->torsion_moment, 0.004);
}

// Nearly all the numbers differ from each other and from the defaults, so a keyword that wrote to
// a neighbouring field would show. SIZE_LOCAL_Y and SIZE_LOCAL_Z are second names for WIDTH and
// HEIGHT, as REDUCE_TM_STIFF and REDUCE_TM_COEFF are for the REDUCE_MT words.
TEST_F(BeamGeometryTest, EveryKeywordSetsItsField) {
  ZKBeamGeometry* g = read_one<ZKBeamGeometry>(
      "GEOMETRY ID 1 TYPE \"Beam\" SIZE_LOCAL_Y 0.2 SIZE_LOCAL_Z 0.5 KIRCHHOFF WINKLER C_1_X 1 C_1_Y 2 C_1_Z 3 "
      "PASTERNAK C_2_X 4 C_2_Y 5 C_2_Z 6 MOMENT INERTIA_Z 0.3 SHEAR_Y 0.7 SHEAR_Z 0.6 REDUCE_TM_STIFF "
      "REDUCE_TM_COEFF 0.25 MAX_NUMBER_OF_ITERATIONS_FOR_REDUCE_FORCES 7 MAX_ERROR_FOR_REDUCE_FORCES 0.001 "
      "Y_MIN -2 Y_MAX 3 Z_MIN -4 Z_MAX 5 EFF_WIDTH_FACTOR 0.9 EFF_HEIGHT_FACTOR 0.8 DIR_X 1 TIMOSHENKO_CSF\n");
  ASSERT_NE(g, nullptr);
  // KIRCHHOFF stands near the start of the command and TIMOSHENKO_CSF at its end, so the later
  // word has to overwrite the earlier one.
  EXPECT_EQ(g->beam_theory, ZKBeamGeometry::TIMOSHENKO_CSF) << "the last theory word counts";
  EXPECT_DOUBLE_EQ(g->width, 0.2);
  EXPECT_DOUBLE_EQ(g->height, 0.5);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(g->winkler_coeffs(k), k);
    // C_2_X, C_2_Y and C_2_Z were given as 4, 5 and 6, which is k + 3. The Winkler values 1, 2 and
    // 3 equal k itself.
    EXPECT_DOUBLE_EQ(g->pasternak_coeffs(k), k + 3);
  }
  EXPECT_DOUBLE_EQ(g->inertia_z, 0.3);
  EXPECT_DOUBLE_EQ(g->shear_coeff_y, 0.7);
  EXPECT_DOUBLE_EQ(g->shear_coeff_z, 0.6);
  EXPECT_EQ(g->reduce_stiffness, 1);
  EXPECT_DOUBLE_EQ(g->reduce_coeff, 0.25);
  EXPECT_EQ(g->miter, 7);
  EXPECT_DOUBLE_EQ(g->iter_tol, 0.001);
  EXPECT_DOUBLE_EQ(g->y_min, -2);
  EXPECT_DOUBLE_EQ(g->z_max, 5);
  EXPECT_DOUBLE_EQ(g->eff_b_cf, 0.9);
  EXPECT_DOUBLE_EQ(g->eff_h_cf, 0.8);
  EXPECT_EQ(g->section_class, 1) << "no keyword sets it";
}

TEST_F(BeamGeometryTest, BarsInLowerCaseAndReplacedByALaterCommand) {
  ZKBeamGeometry* g = read_one<ZKBeamGeometry>(
      "GEOMETRY ID 1 TYPE \"Beam\" WIDTH 1 HEIGHT 1 DIR_Z 1 bars number 2 material 3 bar_area 0.01 "
      "bar_local_y 0.5 bar_local_z -0.5 MATERIAL 4 BAR_AREA 0.02 BAR_LOCAL_Y -1 BAR_LOCAL_Z 1\n");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->number_of_bars(), 2);
  // The input defines no materials 3 and 4. The bar keeps the id as written, so a bar may name a
  // material the model does not have yet.
  EXPECT_EQ(g->bar_materials(1).get_ref_id(), 3);
  EXPECT_EQ(g->bar_materials(2).get_ref_id(), 4);
  EXPECT_DOUBLE_EQ(g->bar_areas(2), 0.02);
  // The first index selects the coordinate, 1 for y and 2 for z, and the second selects the bar.
  // bar_coords(2)(1) is therefore the z of bar 1.
  EXPECT_DOUBLE_EQ(g->bar_coords(1)(1), 0.5);
  EXPECT_DOUBLE_EQ(g->bar_coords(2)(1), -0.5);
  EXPECT_DOUBLE_EQ(g->bar_coords(2)(2), 1.0);

  // The same id without a type word reads into the same object; BARS NUMBER 0 empties the bars.
  ASSERT_EQ(run("GEOMETRY ID 1 RO_N 0.7 BARS NUMBER 0\n").number, -1);
  ZKBeamGeometry* again = geometry<ZKBeamGeometry>(1);
  // The pointers must be equal: a repeated id changes the stored geometry in place, so pointers
  // taken after the first read stay usable.
  ASSERT_EQ(again, g);
  EXPECT_DOUBLE_EQ(g->ro_n, 0.7);
  EXPECT_DOUBLE_EQ(g->width, 1.0) << "values given before stay";
  EXPECT_EQ(g->number_of_bars(), 0);
  // Materials and coordinates have to shrink together with the bar count, since they are parallel
  // arrays indexed by the same bar number.
  EXPECT_EQ(g->bar_materials.GetSize(), 0);
  EXPECT_EQ(g->bar_coords(1).GetSize(), 0);
}

TEST_F(BeamGeometryTest, ReadErrors) {
  struct Case {
    const char* what;
    const char* items;
    // 501 is a syntax error, 502 the end of the input inside a command, and 503 a value that was
    // read but is not allowed.
    int number;
    const char* text;
  };
  // The direction is judged by its squared length: 9e-6 gives 8.1e-11, below the 1e-10 that
  // belongs to a length of 1e-5. Direction and size are tested after the whole command is read, so
  // "BARS NUMBER -1" reports 501 although it gives no direction either.
  const Case cases[] = {
      {"no local z direction", "WIDTH 0.3 HEIGHT 2.5 SHEAR_Y 0.8", 503, "Illegal real number: 0 (squared length "
       "of DIR_X, DIR_Y, DIR_Z of the geometry id: 1, name: pier)"},
      {"a zero local z direction given", "AREA 0.1 DIR_X 0 DIR_Y 0 DIR_Z 0", 503, "geometry id: 1, name: pier"},
      {"a direction shorter than 1e-5", "AREA 0.1 DIR_X 9e-6", 503, "Illegal real number: "},
      {"no size: AREA 0, WIDTH 1, HEIGHT 0", "AREA 0 WIDTH 1 HEIGHT 0 DIR_Z 1", 503, "Illegal real number: 0"},
      {"BARS without NUMBER", "WIDTH 1 HEIGHT 1 DIR_Z 1 BARS 1 MATERIAL 1 BAR_AREA 0.1 BAR_LOCAL_Y 0 "
       "BAR_LOCAL_Z 0", 501, "Syntax error reading ZELTO input"},
      {"a bar with BAR_AREA 0", "WIDTH 1 HEIGHT 1 DIR_Z 1 BARS NUMBER 1 MATERIAL 1 BAR_AREA 0 BAR_LOCAL_Y 0 "
       "BAR_LOCAL_Z 0", 501, "Syntax error reading ZELTO input"},
      {"sub-keywords in another order", "WIDTH 1 HEIGHT 1 DIR_Z 1 BARS NUMBER 1 MATERIAL 1 BAR_LOCAL_Y 0 "
       "BAR_AREA 0.1 BAR_LOCAL_Z 0", 501, "Syntax error reading ZELTO input"},
      {"a negative count", "BARS NUMBER -1", 501, "Syntax error reading ZELTO input"},
      {"material 0", "BARS NUMBER 1 MATERIAL 0", 501, "Syntax error reading ZELTO input"},
      {"a word for a value", "WIDTH wide", 501, "Syntax error reading ZELTO input"},
      {"a word for RO_N", "RO_N x", 501, "Syntax error reading ZELTO input"},
      {"input ends before WIDTH's value", "WIDTH", 502, "Reached end of file"},
      {"input ends before MAX_NUMBER_OF_ITERATIONS_FOR_REDUCE_FORCES's value",
       "MAX_NUMBER_OF_ITERATIONS_FOR_REDUCE_FORCES", 502, "Reached end of file"},
  };
  for (const Case& c : cases) {
    // A fresh model keeps a partly read geometry from one row out of the next, where the same id 1
    // would continue with its values.
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    // The input stops right after the items, without a newline. That is what leaves a closing
    // WIDTH without its operand and leads to 502 instead of a syntax error.
    const Outcome r = run(std::string("GEOMETRY ID 1 NAME \"pier\" TYPE \"Beam\" ") + c.items);
    EXPECT_EQ(r.number, c.number) << c.what << "\n" << r.text;
    EXPECT_TRUE(has(r.text, c.text)) << c.what << "\n" << r.text;
  }
  // AREA alone passes the size test.
  EXPECT_NE(read_one<ZKBeamGeometry>("GEOMETRY ID 1 TYPE \"Beam\" AREA 0.1 DIR_Z 1\n"), nullptr);
}

// An operand missing at the end of the input names the beam section's reader.
TEST_F(BeamGeometryTest, ReadErrorsNameTheBeamReader) {
  const Outcome r = run("GEOMETRY ID 1 NAME \"pier\" TYPE \"Beam\" WIDTH");
  EXPECT_EQ(r.number, 502);
  EXPECT_NE(r.text.find("file: Sources/ZKGeometry/ZKBeamGeometry_read,"), std::string::npos) << r.text;
}

// The reader writes each value into the object as soon as it is read, and an error does not roll
// anything back.
TEST_F(BeamGeometryTest, ReadErrorKeepsTheValuesReadBefore) {
  ZKBeamGeometry g;
  // The text starts behind the type word because read() is called directly on an object outside
  // any model. The negative area stops the reader at the first of two announced bars.
  set_input("WIDTH 0.5 RO_N 0.3 BARS NUMBER 2 MATERIAL 1 BAR_AREA -1");
  EXPECT_EQ(zk_test::raised_by([&] { g.read(); }).number, 501);
  EXPECT_DOUBLE_EQ(g.width, 0.5);
  EXPECT_DOUBLE_EQ(g.ro_n, 0.3);
  // The arrays take their full length from NUMBER before the first bar is read, so they hold 2
  // entries although neither bar was completed.
  EXPECT_EQ(g.bar_materials.GetSize(), 2) << "the bar arrays keep one length";
  EXPECT_EQ(g.bar_coords(2).GetSize(), 2);
}

// Reading accepts any bar coordinates, which is why the run below must return -1 even for a bar at
// 1.001. Error 339 comes from the later model check.
TEST_F(BeamGeometryTest, BarCheckAllowsTheUnitSquareWhateverTheRange) {
  struct Case {
    const char* what;
    const char* bar;  // BAR_LOCAL_Y y BAR_LOCAL_Z z
    const char* range;
    int number;
    const char* text;
  };
  // The limit has a small tolerance: 1 + 1e-13 passes and 1.001 does not. A number of -1 with an
  // empty text stands for a row without an error.
  const Case cases[] = {
      {"on the edge within the tolerance", "BAR_LOCAL_Y 1.0000000000001 BAR_LOCAL_Z 0", "", -1, ""},
      {"on the corner", "BAR_LOCAL_Y -1 BAR_LOCAL_Z 1", "", -1, ""},
      {"outside in y", "BAR_LOCAL_Y 1.001 BAR_LOCAL_Z 0", "", 339,
       "Invalid isoparametric coordinates (1.001,0) of reinforcement bar 2 in geometry id: 4, name: lintel. "
       "Allowed range is ((-1..1),(-1..1))."},
      {"outside even when Y_MAX is 2", "BAR_LOCAL_Y 1.001 BAR_LOCAL_Z 0", "Y_MAX 2", 339,
       "(1.001,0) of reinforcement bar 2"},
      {"outside in z", "BAR_LOCAL_Y 0 BAR_LOCAL_Z -1.5", "", 339, "(0,-1.5) of reinforcement bar 2"},
  };
  for (const Case& c : cases) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    // Bar 1 sits at the centre and is valid, so the row's position belongs to bar 2 and the
    // message has to name that number.
    ASSERT_EQ(run(std::string("TASK DIMENSION 3\n"
                              "GEOMETRY ID 4 NAME \"lintel\" TYPE \"Beam\" WIDTH 1 HEIGHT 1 DIR_Z 1 ") +
                  c.range + " BARS NUMBER 2 MATERIAL 1 BAR_AREA 0.1 BAR_LOCAL_Y 0 BAR_LOCAL_Z 0 MATERIAL 1 "
                  "BAR_AREA 0.1 " + c.bar + "\n")
                  .number,
              -1)
        << c.what;
    // The bars' material 1 stands as the model's placeholder (the model core has no
    // concrete material class); marked defined, the model's check passes the materials
    // and reaches the geometry's.
    SId<int, int, ZKMaterial> material;
    const int p = std::abs(material.get_id(1, -1));
    // The position is tested before it is used as an index, and the pointer before it is cast, so
    // a material that is not in the table ends the test here.
    ASSERT_TRUE(p >= 1 && p <= model->materials.GetSize() && model->materials(p) != nullptr) << c.what;
    static_cast<ZKMaterial*>(model->materials(p))->id.data_available();
    const zk_test::Raised r = zk_test::raised_by([&] { model->check(); });
    EXPECT_EQ(r.number, c.number) << c.what << "\n" << r.text;
    EXPECT_TRUE(has(r.text, c.text)) << c.what << "\n" << r.text;
  }
}

TEST_F(BeamGeometryTest, BarCoordinatesMapOntoTheSection) {
  ZKBeamGeometry g;
  g.width = 0.4;
  g.height = 0.6;
  g.y_min = 2.0;
  g.y_max = 6.0;
  // The range 2..6 is centred at 4 and spans 4, so y = 6 maps to (6 - 4)/4 * 0.4 = 0.2, half the
  // width. The z range keeps its default -1..1, hence z = 1 maps to 0.3.
  EXPECT_DOUBLE_EQ(g.transf_y2glob(6.0), 0.2);
  EXPECT_DOUBLE_EQ(g.transf_y2glob(2.0), -0.2);
  EXPECT_DOUBLE_EQ(g.transf_y2glob(4.0), 0.0);
  EXPECT_DOUBLE_EQ(g.transf_z2glob(1.0), 0.3);
  // The ranges span 4 in y and 2 in z, an area of 8. A bar area of 8 therefore covers the whole
  // section and becomes 0.4 * 0.6 = 0.24.
  EXPECT_DOUBLE_EQ(g.transf_area2glob(8.0), 8.0 * 0.24 / (4.0 * 2.0));
  // An empty range would be a division by zero, so the mapping raises error 303 with the violated
  // condition as its text.
  g.y_min = g.y_max = 1.0;
  const zk_test::Raised y = zk_test::raised_by([&] { g.transf_y2glob(1.0); });
  EXPECT_EQ(y.number, 303);
  EXPECT_TRUE(has(y.text, "!is_nearly_zero(y_max-y_min)")) << y.text;
  // Both ranges are empty from here on, so the condition quoted by transf_area2glob tells which
  // range it looks at first.
  g.z_min = g.z_max = 0.0;
  EXPECT_TRUE(has(zk_test::raised_by([&] { g.transf_area2glob(1.0); }).text, "!is_nearly_zero(z_max-z_min)"))
      << "the z range is tested first";
  EXPECT_TRUE(has(zk_test::raised_by([&] { g.transf_z2glob(1.0); }).text, "!is_nearly_zero(z_max-z_min)"));
}

TEST_F(BeamGeometryTest, Items) {
  ZKBeamGeometry* g = read_one<ZKBeamGeometry>(
      "UNITS FORCE \"N\" LENGTH \"mm\"\nGEOMETRY ID 1 NAME \"b\" TYPE \"Beam\" MINDLIN WIDTH 300 HEIGHT 500 "
      "DIR_Z 1 BARS NUMBER 2 MATERIAL 3 BAR_AREA 10 BAR_LOCAL_Y 0.5 BAR_LOCAL_Z 0.5 MATERIAL 4 BAR_AREA 20 "
      "BAR_LOCAL_Y -0.5 BAR_LOCAL_Z -0.25\n");
  ASSERT_NE(g, nullptr);
  // 33 fixed items are followed by blocks that grow with the bars: materials 34-35, areas 36-37, y
  // coordinates 38-39 and z coordinates 40-41. With another bar count the later blocks start
  // elsewhere.
  EXPECT_EQ(g->number_of_items(), 33 + 2 + 2 + 4);
  struct Case {
    int item;
    const char* label;
    // The code tells how the pointer from item_ptr must be read. Below, an item of type 1 is cast
    // to characters, type 3 to int and type 5 to double; 0 marks an item that does not exist.
    int type;
    const char* units;
  };
  const Case cases[] = {
      {1, "Name           ", 2, "None"},   {2, "Elem. Type     ", 1, "None"}, {6, "Area", 5, "mm^2"},
      {8, "Inertia X", 5, "mm^4"},         {11, "Shear Y", 5, "mm^3"},       {13, "Winkler X", 5, "N/mm"},
      {16, "Paster. X", 5, "N/mm^2"},     {21, "Local_z Z", 5, "mm"},       {25, "class", 3, "None"},
      {33, "eff_h_cf", 5, "None"},         {34, "Mat 1", 3, "None"},         {35, "Mat 2", 3, "None"},
      {36, "Area 1", 5, "mm^2"},           {38, "Yl coord 1", 5, "mm"},      {41, "Zl coord 2", 5, "mm"},
      {42, "Unknown", 0, "None"},          {0, "Unknown", 0, "None"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(g->item_label(c.item).GetString(), c.label) << c.item;
    EXPECT_EQ(g->item_type(c.item), c.type) << c.item;
    if (c.item >= 1) EXPECT_STREQ(g->item_units(c.item).GetString(), c.units) << c.item;
  }
  EXPECT_STREQ(static_cast<const char*>(g->item_ptr(2)), "Mindlin");
  EXPECT_EQ(*static_cast<int*>(g->item_ptr(35)), 4) << "the material's input id";
  EXPECT_DOUBLE_EQ(*static_cast<double*>(g->item_ptr(37)), 20.0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(g->item_ptr(41)), -0.25);
  EXPECT_EQ(g->item_ptr(42), nullptr);
  // Without bars the items end at 33, so the number that was "Mat 1" above is unknown for this
  // object.
  ZKBeamGeometry none;
  EXPECT_STREQ(none.item_label(34).GetString(), "Unknown");
}

TEST_F(BeamGeometryTest, CopiesAndArchiveRoundTrip) {
  ZKBeamGeometry* g = read_one<ZKBeamGeometry>(
      "GEOMETRY ID 1 NAME \"b\" TYPE \"Beam\" KIRCHHOFF WIDTH 0.3 HEIGHT 0.5 C_1_Y 2 C_2_Z 3 DIR_Y 1 "
      "REDUCE_MT_STIFF REDUCE_MT_COEFF 0.4 UPDATE_BEAM_DIR RO_N 0.9 MAX_NUMBER_OF_ITERATIONS_FOR_REDUCE_FORCES 9 "
      "MAX_ERROR_FOR_REDUCE_FORCES 0.02 Y_MIN -2 Z_MAX 2 EFF_WIDTH_FACTOR 0.7 EFF_HEIGHT_FACTOR 0.6 "
      "BARS NUMBER 1 MATERIAL 5 BAR_AREA 0.001 BAR_LOCAL_Y 0.5 BAR_LOCAL_Z -0.5\n");
  ASSERT_NE(g, nullptr);
  // No keyword reaches this field, so it is set by hand to something other than its default 1.
  // Otherwise a copy that skipped it would still compare equal.
  g->section_class = 3;
  g->complete_section_properties(nullptr);
  // The comparisons are exact, without a tolerance, because copying and archiving must hand over
  // doubles unchanged.
  auto same = [](const ZKBeamGeometry& a, const ZKBeamGeometry& b, const char* what) {
    EXPECT_STREQ(a.name.GetString(), b.name.GetString()) << what;
    EXPECT_EQ(a.beam_theory, b.beam_theory) << what;
    EXPECT_EQ(a.reduce_stiffness, b.reduce_stiffness) << what;
    EXPECT_EQ(a.reduce_coeff, b.reduce_coeff) << what;
    EXPECT_EQ(a.update_beam_dir, b.update_beam_dir) << what;
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.ro_n, b.ro_n) << what;
    EXPECT_EQ(a.section_class, b.section_class) << what;
    EXPECT_EQ(a.area, b.area) << what;
    EXPECT_EQ(a.inertia_y, b.inertia_y) << what;
    EXPECT_EQ(a.inertia_z, b.inertia_z) << what;
    EXPECT_EQ(a.polar_moment, b.polar_moment) << what;
    EXPECT_EQ(a.torsion_moment, b.torsion_moment) << what;
    EXPECT_EQ(a.iter_tol, b.iter_tol) << what;
    EXPECT_EQ(a.miter, b.miter) << what;
    EXPECT_EQ(a.y_min, b.y_min) << what;
    EXPECT_EQ(a.z_max, b.z_max) << what;
    EXPECT_EQ(a.eff_b_cf, b.eff_b_cf) << what;
    EXPECT_EQ(a.eff_h_cf, b.eff_h_cf) << what;
    EXPECT_EQ(a.local_z_dir(2), b.local_z_dir(2)) << what;
    EXPECT_EQ(a.winkler_coeffs(2), b.winkler_coeffs(2)) << what;
    EXPECT_EQ(a.pasternak_coeffs(3), b.pasternak_coeffs(3)) << what;
    // A failed assertion leaves the lambda at this point, which protects the indexed bar accesses
    // that follow.
    ASSERT_EQ(b.number_of_bars(), 1) << what;
    EXPECT_EQ(b.bar_materials(1).get_ref_id(), 5) << what;
    EXPECT_EQ(b.bar_areas(1), a.bar_areas(1)) << what;
    EXPECT_EQ(b.bar_coords(2)(1), -0.5) << what;
  };
  // The function returned by get_copy_constructor_ptr creates a new object that the caller has to
  // delete, so it goes straight into a unique_ptr. The dynamic_cast then proves that the copy is a
  // beam geometry and not just a base object.
  std::unique_ptr<ZKObject> copy(g->get_copy_constructor_ptr()(*g));
  ZKBeamGeometry* c = dynamic_cast<ZKBeamGeometry*>(copy.get());
  ASSERT_NE(c, nullptr);
  same(*g, *c, "copy");
  ZKBeamGeometry assigned;
  // Both sides are cast to ZKObject so that the base class's assignment is called. It must still
  // carry over the beam's own fields.
  static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(*g);
  same(*g, assigned, "assignment from a ZKObject");

  const zk_test::Bytes bytes = stored(*g);
  // The stored form opens with two 32-bit words, 7 and 1. Versions 1 to 6 are covered by
  // OlderSchemas.
  EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + 8), zk_test::cat({zk_test::u32(7), zk_test::u32(1)}));
  ZKBeamGeometry loaded;
  load(loaded, bytes);
  same(*g, loaded, "archive");
}

TEST_F(BeamGeometryTest, OlderSchemas) {
  ZKBeamGeometry src;
  src.width = 0.3;
  src.height = 0.5;
  src.area = 0.15;
  src.torsion_moment = 0.004;
  src.local_z_dir(3) = 1.0;
  struct Case {
    unsigned schema;
    // Each flag stands for a group of fields that a version may hold. It controls both what is
    // written to the archive and which value is expected after loading.
    bool switches, size, coeff, iteration, range, factors, bars;
  };
  // Version 2 brings the size and the bars, 3 the switches, 4 the iteration limits, 5 the ranges
  // and 6 the reduction coefficient. The factors are in none of these versions, so they must come
  // out as 1.0 in each row.
  const Case cases[] = {
      {1, false, false, false, false, false, false, false}, {2, false, true, false, false, false, false, true},
      {3, true, true, false, false, false, false, true},    {4, true, true, false, true, false, false, true},
      {5, true, true, false, true, true, false, true},      {6, true, true, true, true, true, false, true},
  };
  for (const Case& c : cases) {
    const zk_test::Bytes bytes = older(c.schema, src, [&](CArchive& ar) {
      // The integers are fixed at 32 bits because the stream carries no field names: the reader
      // relies on width and order alone.
      const int32_t theory = 2, reduce = 1, update = 1, klass = 4, iterations = 11;
      const double coeff = 0.3, ro_n = 0.8, tol = 0.05, lo = -3.0, hi = 3.0, factor = 0.5;
      if (c.switches) {
        ar << theory << reduce;
        // The coefficient lies between the two switches and not behind them. Written elsewhere, it
        // would shift what the reader takes for the update flag.
        if (c.coeff) ar << coeff;
        ar << update;
      }
      if (c.size) ar << src.width << src.height << ro_n << klass;
      ar << src.area << src.inertia_y << src.inertia_z << src.polar_moment << src.torsion_moment << src.shear_coeff_y
         << src.shear_coeff_z;
      if (c.iteration) ar << tol << iterations;
      if (c.range) ar << lo << hi << lo << hi;
      if (c.factors) ar << factor << factor;
      src.local_z_dir.Serialize(ar);
      src.winkler_coeffs.Serialize(ar);
      src.pasternak_coeffs.Serialize(ar);
      // src has no bars, so these arrays are written empty, but they still take up room in the
      // stream and have to be there from version 2 on.
      if (c.bars) {
        src.bar_materials.Serialize(ar);
        src.bar_areas.Serialize(ar);
        src.bar_coords.Serialize(ar);
      }
    });
    ZKBeamGeometry dst;
    // The target starts with values that are neither defaults nor archive contents. Loading must
    // reset a field its version lacks, so a 9.0 that survives would fail the checks below.
    dst.beam_theory = 1;
    dst.width = 9.0;
    dst.ro_n = 9.0;
    dst.eff_b_cf = 9.0;
    load(dst, bytes);
    const unsigned s = c.schema;
    EXPECT_EQ(dst.beam_theory, c.switches ? 2 : 0) << s;
    EXPECT_EQ(dst.update_beam_dir, c.switches ? 1 : 0) << s;
    // The archive holds 0.3, while versions before 6 have to fall back to the default 0.5.
    EXPECT_DOUBLE_EQ(dst.reduce_coeff, c.coeff ? 0.3 : 0.5) << s;
    EXPECT_DOUBLE_EQ(dst.width, c.size ? 0.3 : 0.0) << s;
    EXPECT_DOUBLE_EQ(dst.ro_n, c.size ? 0.8 : 1.0) << s;
    EXPECT_EQ(dst.section_class, c.size ? 4 : 1) << s;
    EXPECT_DOUBLE_EQ(dst.area, 0.15) << s;
    EXPECT_DOUBLE_EQ(dst.torsion_moment, 0.004) << s;
    EXPECT_EQ(dst.miter, c.iteration ? 11 : 30) << s << ": older archives iterate 30 times";
    EXPECT_DOUBLE_EQ(dst.iter_tol, c.iteration ? 0.05 : 0.01) << s;
    EXPECT_DOUBLE_EQ(dst.y_min, c.range ? -3.0 : -1.0) << s;
    EXPECT_DOUBLE_EQ(dst.z_max, c.range ? 3.0 : 1.0) << s;
    EXPECT_DOUBLE_EQ(dst.eff_b_cf, c.factors ? 0.5 : 1.0) << s;
    EXPECT_DOUBLE_EQ(dst.local_z_dir(3), 1.0) << s;
    EXPECT_EQ(dst.number_of_bars(), 0) << s;
  }
  ZKBeamGeometry none;
  EXPECT_EQ(none.miter, 20) << "a new geometry iterates 20 times";
  // Version 0 is refused by an assertion on the version number, so the empty body behind it does
  // not matter.
  const zk_test::Bytes bad = older(0, src, [](CArchive&) {});
  const zk_test::Raised r = zk_test::raised_by([&] { load(none, bad); });
  EXPECT_EQ(r.number, 303);
  EXPECT_TRUE(has(r.text, "archive_version_id > 0")) << r.text;
}

}  // namespace
