// The nonlinear beam geometries (1D and 3D): the main program's short-member input, the
// strips, domains and bars, the normalisation and the bars dropped outside the section,
// the 3D detection keywords, the bars' corrosion factor, items and archive forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeometryKindsTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKMaterial/ZKMaterial.h"

namespace {

// Feeds geometry input text to the two beam geometry types and compares the section they share,
// ZKBeamCellSection, with values worked out by hand. read_fresh and error_of each build a new
// model, publish it in FE_Model_Ptr and run the input, the first to get a geometry and the second
// to get an outcome. A geometry pointer from one read must not be used after the next such call,
// because the earlier model is destroyed by it. Later tests send geometries through copies and
// archives, including streams written by hand in older schemas.
class BeamCellGeometryTest : public GeometryKindsTest {
 protected:
  // A fresh model that reads the given GEOMETRY items for geometry 1 of the type word.
  template <class G>
  G* read_fresh(const char* type, const std::string& items) {
    model = std::make_unique<ZKFEModel>();
    // The global pointer has to follow before the input runs, since the assignment above destroys
    // the model held until then.
    FE_Model_Ptr.set(model.get());
    return read_one<G>(std::string("TASK DIMENSION 3\nGEOMETRY ID 1 NAME \"g\" TYPE \"") + type + "\" " + items +
                       "\n");
  }
  // Unlike read_fresh, this gives neither a TASK line nor a name and returns the outcome, for
  // input that is expected to fail. Where these tests expect a run without an error, they compare
  // its number with -1.
  Outcome error_of(const char* type, const std::string& items) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    return run(std::string("GEOMETRY ID 1 TYPE \"") + type + "\" " + items + "\n");
  }
  // The arrays are indexed from 1 to GetSize(), so element 1 lands at index 0 of the vector; an
  // empty array gives an empty vector.
  static std::vector<double> values(const AB_UM<double, double>& a) {
    std::vector<double> v;
    for (int i = 1; i <= a.GetSize(); ++i) v.push_back(a(i));
    return v;
  }
  struct Interval {
    int from, to, by;
    bool operator==(const Interval& o) const { return from == o.from && to == o.to && by == o.by; }
  };
  static std::vector<Interval> intervals(const ZKBeamCellSection& s) {
    std::vector<Interval> v;
    for (int i = 1; i <= s.cell_intervals.GetSize(); ++i)
      v.push_back({s.cell_intervals(i).from, s.cell_intervals(i).to, s.cell_intervals(i).by});
    return v;
  }
};

// The main program's two geometries of the short members.
const char* const kShortMember =
    "SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1\n"
    "DOMAINS NUMBER 1 MATERIAL 7 QUAD_IDS FROM 1 TO 4\n"
    "//REF_HEIGHT 1\n//REF_WIDTH 1\n"
    "NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"1\" CS_HEIGHT_EQN \"1\" ";

TEST_F(BeamCellGeometryTest, MainProgramShortMembersRead) {
  // The two inputs differ in the vt expressions alone. After the loop the model still holds the
  // geometry of the second one, which is why vt_y_eqn is then expected to be 1.2.
  for (const char* vt : {"VT_X_EQN \"0.\" VT_Y_EQN \"0.\" VT_Z_EQN \"1.\"", "VT_X_EQN \"1.\" VT_Y_EQN \"1.2\" "
                                                                             "VT_Z_EQN \"0.\""}) {
    ZKBeam1DGeometry* g = read_fresh<ZKBeam1DGeometry>("Beam1D", std::string(kShortMember) + vt);
    ASSERT_NE(g, nullptr) << vt;
    EXPECT_EQ(values(g->solid_heights), (std::vector<double>{1, 1})) << "sum 2: the factors are 1";
    EXPECT_EQ(values(g->solid_widths), (std::vector<double>{1, 1}));
    ASSERT_EQ(intervals(*g), (std::vector<Interval>{{1, 4, 1}}));
    EXPECT_EQ(g->domain_materials(1).get_ref_id(), 7);
    EXPECT_EQ(g->ips_in_r, 2);
    EXPECT_EQ(g->ref_height, 0.0) << "the comment lines are not read";
    EXPECT_STREQ(g->cs_width_eqn.GetString(), "1");
    EXPECT_STREQ(g->cs_height_eqn.GetString(), "1");
    EXPECT_EQ(g->number_of_bars(), 0);
  }
  ZKBeam1DGeometry* g = geometry<ZKBeam1DGeometry>(1);
  EXPECT_STREQ(g->vt_y_eqn.GetString(), "1.2");
  EXPECT_GE(model->output_register.find_data_attr("BEAM_1D_GEOMETRY", "GEOMETRIES", -1, 0), 1);
  EXPECT_GE(model->output_register.find_data_attr("M_N_Q_BEAM", "ELEMENT_NODES", -1, 0), 1);
  // The cross-section dimensions item once its class is there.
  EXPECT_EQ(model->output_register.find_data_attr("ELEMENT_CS_DIMENSIONS", "ELEMENTS", -1, 0) >= 1,
            ZKObject::get_CRuntimeClass_ptr("ZKData_ELEMENT_CS_DIMENSIONS", 1) != nullptr);
  // "Beam_1D" names the same class; a second geometry registers nothing more.
  const int entries = model->output_register.GetSize();
  // The type word is accepted in lower case too. The register's size was taken beforehand, so an
  // equal size afterwards shows that a second geometry of the class adds no entries.
  ASSERT_EQ(run("GEOMETRY ID 2 TYPE \"beam_1d\" HEIGHTS NUMBER 1 VALUES 2\n").number, -1);
  EXPECT_NE(geometry<ZKBeam1DGeometry>(2), nullptr);
  EXPECT_EQ(model->output_register.GetSize(), entries);
}

// Worked for the last case: g = 2/4 = 0.5 and l = 2/2 = 1, so the heights 2 and 2 become 1 and 1,
// the width stays 2, the bar's area 1 becomes 0.5 and its place (0.5, -1) becomes (0.5, -0.5).
TEST_F(BeamCellGeometryTest, SectionIsScaledToTheIsoparametricSquare) {
  struct Case {
    const char* what;
    const char* items;
    std::vector<double> heights, widths, areas, s, t;
  };
  // Factors g = 2/H on heights and t, l = 2/W on widths and s, g*l on areas; H and W the
  // iso sizes when given, else the larger of the bars' box (squares of side sqrt(a)) and
  // the strips' sum.
  const Case cases[] = {
      {"heights 3 and 1: g = 2/4", "HEIGHTS NUMBER 2 VALUES 3 1", {1.5, 0.5}, {}, {}, {}, {}},
      {"CS_ISO_HEIGHT 8: g = 2/8", "HEIGHTS NUMBER 2 VALUES 3 1 CS_ISO_HEIGHT 8", {0.75, 0.25}, {}, {}, {}, {}},
      {"widths and CS_ISO_WIDTH 1: l = 2", "WIDTHS NUMBER 1 VALUES 0.5 CS_ISO_WIDTH 1", {}, {1.0}, {}, {}, {}},
      {"one bar of area 4: box 2 x 2, g = l = 1", "BARS NUMBER 1 MATERIAL 1 ST_AREA 4 S_COORD 0 T_COORD 0", {}, {},
       {4.0}, {0.0}, {0.0}},
      // Box in s: -1.5 .. 3.5 = 5, l = 0.4; in t: -0.5 .. 0.5 = 1, g = 2; areas 1*0.8; s 3*0.4 = 1.2
      // is outside, so bar 2 is dropped and bar 1 stays at s = -0.4.
      {"two bars, the second outside", "BARS NUMBER 2 MATERIAL 1 ST_AREA 1 S_COORD -1 T_COORD 0 "
       "MATERIAL 2 ST_AREA 1 S_COORD 3 T_COORD 0", {}, {}, {0.8}, {-0.4}, {0.0}},
      // Strips 2 x 4 (sums) against a bar box of 1 x 1: H = 4, W = 2.
      {"strips and a bar", "HEIGHTS NUMBER 2 VALUES 2 2 WIDTHS NUMBER 1 VALUES 2 BARS NUMBER 1 REINFORCEMENT "
       "MATERIAL 3 ST_AREA 1 S_COORD 0.5 T_COORD -1", {1.0, 1.0}, {2.0}, {0.5}, {0.5}, {-0.5}},
  };
  for (const Case& c : cases) {
    // Both types must give the same numbers, as the scaling concerns the section they share.
    for (const char* type : {"Beam1D", "Beam3D"}) {
      model = std::make_unique<ZKFEModel>();
      FE_Model_Ptr.set(model.get());
      ASSERT_EQ(run(std::string("GEOMETRY ID 1 TYPE \"") + type + "\" " + c.items + "\n").number, -1) << c.what;
      ZKGeometry* base = geometry<ZKGeometry>(1);
      // A runtime cast leads from the ZKGeometry pointer to the section; it gives null for a
      // geometry that has none.
      const ZKBeamCellSection* s = dynamic_cast<const ZKBeamCellSection*>(base);
      ASSERT_NE(s, nullptr) << c.what;
      EXPECT_EQ(values(s->solid_heights), c.heights) << c.what << " " << type;
      EXPECT_EQ(values(s->solid_widths), c.widths) << c.what << " " << type;
      // The sizes have to agree before the loop indexes the bar arrays. Where a bar is dropped,
      // the expected lists are one entry shorter than the input's list of bars.
      ASSERT_EQ(values(s->bar_areas).size(), c.areas.size()) << c.what << " " << type;
      for (std::size_t k = 0; k < c.areas.size(); ++k) {
        const int b = static_cast<int>(k) + 1;
        // Bars are compared with a tolerance because a factor such as 0.4 has no exact binary
        // form; the strip values above come out exact and are compared with ==.
        EXPECT_NEAR(s->bar_areas(b), c.areas[k], 1e-15) << c.what;
        EXPECT_NEAR(s->bar_coords(1)(b), c.s[k], 1e-15) << c.what;
        EXPECT_NEAR(s->bar_coords(2)(b), c.t[k], 1e-15) << c.what;
      }
      // A dropped bar has to leave all the parallel arrays, or the bars behind it would be paired
      // with another bar's material, options or place.
      EXPECT_EQ(s->bar_materials.GetSize(), s->number_of_bars()) << c.what;
      EXPECT_EQ(s->bar_options.GetSize(), s->number_of_bars()) << c.what;
      EXPECT_EQ(s->bar_coords(1).GetSize(), s->number_of_bars()) << c.what;
    }
  }
  // The name in the message is empty because these inputs give no NAME. The text comes from a case
  // before the last, so the check relies on the streams keeping it over the later runs.
  EXPECT_TRUE(has(err.str() + msg.str(), "RBar 2 out of CS in geometry id: 1, name: . It'll be removed."))
      << err.str() << msg.str();
}

// Four domains give five intervals. A LIST is sorted, freed of repeats and cut into runs, so 10 9
// 5 6 7 5 becomes 5 to 7 and 9 to 10, and 3 3 becomes the single quad 3. AT 3 is stored as 3 to 3
// with step 1. Domains may name the same quad, as 3 is named twice here, and are not merged.
TEST_F(BeamCellGeometryTest, DomainsByIntervalPointAndList) {
  ZKBeam1DGeometry* g = read_fresh<ZKBeam1DGeometry>(
      "Beam_1D", "DOMAINS NUMBER 4 MATERIAL 1 QUAD_IDS FROM 2 TO 8 BY 2 MATERIAL 0 QUAD_IDS AT 3 "
                 "MATERIAL 2 QUAD_IDS LIST 10 9 5 6 7 5 MATERIAL 3 QUAD_IDS LIST 3 3 REF_WIDTH 0.4");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(intervals(*g), (std::vector<Interval>{{2, 8, 2}, {3, 3, 1}, {5, 7, 1}, {9, 10, 1}, {3, 3, 1}}));
  ASSERT_EQ(g->domain_materials.GetSize(), 5);
  // Materials are stored per interval, so both runs of the LIST domain carry 2. A domain may have
  // material 0.
  const int materials[] = {1, 0, 2, 2, 3};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(g->domain_materials(i).get_ref_id(), materials[i - 1]) << i;
  EXPECT_DOUBLE_EQ(g->ref_width, 0.4) << "the list ends at the first word that is no integer";
}

// NUMBER_OF_IPS_IN_R is clamped to the range 2 to 6, so 9 gives 6 and 1 gives 2; without the word
// the value is 2. FULL_TAU takes back both REDUCE words read before it. REVERSE_R toggles, so
// giving it twice leaves 0.
TEST_F(BeamCellGeometryTest, SwitchesAndIntegrationPoints) {
  struct Case {
    const char* items;
    int ips, xy, xz, reverse;
  };
  const Case cases[] = {
      {"HEIGHTS NUMBER 1 VALUES 1 NUMBER_OF_IPS_IN_R 9", 6, 0, 0, 0},
      {"BARS NUMBER 1 MATERIAL 1 ST_AREA 1 S_COORD 0 T_COORD 0 NUMBER_OF_IPS_IN_R 1", 2, 0, 0, 0},
      {"HEIGHTS NUMBER 1 VALUES 1 NUMBER_OF_IPS_IN_R 4 REDUCE_TAU_XY REDUCE_TAU_XZ REVERSE_R", 4, 1, 1, 1},
      {"REDUCE_TAU_XY REDUCE_TAU_XZ FULL_TAU REVERSE_R REVERSE_R", 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ZKBeam1DGeometry* g = read_fresh<ZKBeam1DGeometry>("Beam1D", c.items);
    ASSERT_NE(g, nullptr) << c.items;
    EXPECT_EQ(g->ips_in_r, c.ips) << c.items;
    EXPECT_EQ(g->reduce_tau_xy, c.xy) << c.items;
    EXPECT_EQ(g->reduce_tau_xz, c.xz) << c.items;
    EXPECT_EQ(g->reverse_r, c.reverse) << c.items;
  }
}

// IGNORE_REF_HEIGHT has the option value 1 and IGNORE_REF_WIDTH the value 2: the first bar has
// both, which makes 3, and the second has the width alone, written in lower case.
TEST_F(BeamCellGeometryTest, BarOptionsAndReplacedBars) {
  ZKBeam3DGeometry* g = read_fresh<ZKBeam3DGeometry>(
      "Beam3D", "HEIGHTS NUMBER 1 VALUES 2 WIDTHS NUMBER 1 VALUES 2 BARS NUMBER 2 SOLID MATERIAL 4 ST_AREA 0.01 "
                "S_COORD 0.5 T_COORD 0.5 IGNORE_REF_WIDTH IGNORE_REF_HEIGHT MATERIAL 5 ST_AREA 0.02 S_COORD -0.5 "
                "T_COORD -0.5 ignore_ref_width");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->number_of_bars(), 2);
  EXPECT_EQ(g->bar_options(1), 3u);
  EXPECT_EQ(g->bar_options(2), 2u);
  EXPECT_EQ(g->bar_materials(2).get_ref_id(), 5);
  // This runs in the same model and gives no TYPE, so geometry 1 is changed in place and g stays
  // valid. BARS replaces the list of two bars instead of adding to it.
  ASSERT_EQ(run("GEOMETRY ID 1 BARS NUMBER 1 MATERIAL 6 ST_AREA 0.01 S_COORD 0 T_COORD 0\n").number, -1);
  ASSERT_EQ(g->number_of_bars(), 1);
  EXPECT_EQ(g->bar_options(1), 0u) << "BARS clears the options";
  EXPECT_EQ(g->bar_materials(1).get_ref_id(), 6);
}

// Each direction is one integer: 1 for detection, a negative number for a fixed direction, 0 when
// nothing is given. Axes T, R and S are -1, -2 and -3, and reversing takes off another 3; heights
// T and S are -1 and -2, and reversing takes off 2. So a reversed axis S is -3 - 3 = -6 and a
// reversed height S is -2 - 2 = -4.
TEST_F(BeamCellGeometryTest, ThreeDimensionalDetectionKeywords) {
  struct Case {
    const char* items;
    int axis, height;
  };
  // In the last case the edge selection overrides the axis fixed before it, turning -2 into 1, so
  // the order of the words matters.
  const Case cases[] = {
      {"DETECT_AXIS DETECT_HEIGHT", 1, 1},         {"SET_AXIS_R SET_HEIGHT_S", -2, -2},
      {"SET_AXIS_S SET_HEIGHT_T", -3, -1},         {"SET_AXIS_T SET_HEIGHT_REVERSED_T", -1, -3},
      {"SET_AXIS_REVERSED_R SET_HEIGHT_REVERSED_S", -5, -4}, {"SET_AXIS_REVERSED_S", -6, 0},
      {"SET_AXIS_REVERSED_T", -4, 0},              {"SET_AXIS_R R_EDGE_NODES_SELECTION \"top\"", 1, 0},
  };
  for (const Case& c : cases) {
    ZKBeam3DGeometry* g = read_fresh<ZKBeam3DGeometry>("Beam_3D", c.items);
    ASSERT_NE(g, nullptr) << c.items;
    EXPECT_EQ(g->axis_detection, c.axis) << c.items;
    EXPECT_EQ(g->height_detection, c.height) << c.items;
  }
  ZKBeam3DGeometry* g = read_fresh<ZKBeam3DGeometry>(
      "Beam3D", "DETECT_AXIS_VECTOR 1 0 0 DETECT_HEIGHT_VECTOR 0 0 2 R_EDGE_TOP_FRONT_NODES_SELECTION \"tf\" "
                "R_EDGE_BOT_FRONT_NODES_SELECTION \"bf\"");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(values(g->axis_vector), (std::vector<double>{1, 0, 0}));
  // The vectors are kept as written and not scaled to unit length.
  EXPECT_EQ(values(g->height_vector), (std::vector<double>{0, 0, 2}));
  EXPECT_STREQ(g->r_edge_top_front_selection.GetString(), "tf");
  EXPECT_STREQ(g->r_edge_bot_front_selection.GetString(), "bf");
  EXPECT_EQ(g->axis_detection, 1) << "an edge selection detects the axis";
  // Reading stores the selections by name; -1 means that no index has been resolved yet.
  EXPECT_EQ(g->edge_selection_index, -1);
  // 1D words are not 3D words: the first one ends the geometry and the command loop
  // does not know it either.
  EXPECT_EQ(error_of("Beam3D", "REVERSE_R").number, 501);
}

// The cases mark out the accepted ranges: quad ids start at 1, strip heights and bar areas must be
// above 0, and a bar's material must be at least 1, whereas a domain's is refused only below 0.
TEST_F(BeamCellGeometryTest, ReadErrors) {
  struct Case {
    const char* what;
    const char* type;
    const char* items;
    int number;
  };
  // The type is written without an underscore because it is pasted into the source name that the
  // message must contain: Beam3D gives ZKBeam3DGeometry_read.
  const Case cases[] = {
      {"NUMBER_OF_IPS_IN_R before HEIGHTS and BARS", "Beam1D", "WIDTHS NUMBER 1 VALUES 1 NUMBER_OF_IPS_IN_R 3", 501},
      {"NUMBER_OF_IPS_IN_R after BARS NUMBER 0", "Beam1D", "BARS NUMBER 0 NUMBER_OF_IPS_IN_R 3", 501},
      {"HEIGHTS NUMBER 0", "Beam1D", "HEIGHTS NUMBER 0 VALUES", 501},
      {"HEIGHTS without VALUES", "Beam1D", "HEIGHTS NUMBER 1 1", 501},
      {"a strip of height 0", "Beam3D", "HEIGHTS NUMBER 2 VALUES 1 0", 501},
      {"a domain without MATERIAL", "Beam1D", "DOMAINS NUMBER 1 QUAD_IDS AT 1", 501},
      {"a domain without QUAD_IDS", "Beam1D", "DOMAINS NUMBER 1 MATERIAL 1 AT 1", 501},
      {"another word after QUAD_IDS", "Beam1D", "DOMAINS NUMBER 1 MATERIAL 1 QUAD_IDS VALUES 1", 501},
      {"AT 0", "Beam1D", "DOMAINS NUMBER 1 MATERIAL 1 QUAD_IDS AT 0", 501},
      {"a negative LIST id", "Beam1D", "DOMAINS NUMBER 1 MATERIAL 1 QUAD_IDS LIST 2 -3", 501},
      {"a LIST without ids", "Beam1D", "DOMAINS NUMBER 1 MATERIAL 1 QUAD_IDS LIST REF_WIDTH 1", 501},
      {"a negative domain material", "Beam1D", "DOMAINS NUMBER 1 MATERIAL -1 QUAD_IDS AT 1", 501},
      {"a bar starting with another word", "Beam3D", "BARS NUMBER 1 ST_AREA 1 MATERIAL 1", 501},
      {"a bar of material 0", "Beam3D", "BARS NUMBER 1 MATERIAL 0 ST_AREA 1 S_COORD 0 T_COORD 0", 501},
      {"a bar of area 0", "Beam1D", "BARS NUMBER 1 MATERIAL 1 ST_AREA 0 S_COORD 0 T_COORD 0", 501},
      {"a bar without T_COORD", "Beam1D", "BARS NUMBER 1 MATERIAL 1 ST_AREA 1 S_COORD 0", 501},
      {"a word for an expression", "Beam1D", "VT_X_EQN x", 501},
      {"two values for an axis vector", "Beam3D", "DETECT_AXIS_VECTOR 1 0", 501},
  };
  for (const Case& c : cases) {
    const Outcome r = error_of(c.type, c.items);
    EXPECT_EQ(r.number, c.number) << c.what << "\n" << r.text;
    EXPECT_TRUE(has(r.text, "Syntax error reading ZELTO input")) << c.what << "\n" << r.text;
    // Every error, those of the shared section keywords included, names the geometry's reader.
    const std::string source = std::string("file: Sources/ZKGeometry/ZK") + c.type + "Geometry_read,";
    EXPECT_TRUE(has(r.text, source)) << c.what << "\n" << r.text;
  }
}

// A read can end in two ways. The second VALUES is a known word in the wrong place: it is taken
// from the input and ends the read, so REF_WIDTH is the next word and ref_width keeps 0. END is
// not known to the reader and is left in the input for the caller.
TEST_F(BeamCellGeometryTest, StraySubKeywordEndsTheGeometryAndIsUsedUp) {
  ZKBeam1DGeometry g;
  set_input("HEIGHTS NUMBER 1 VALUES 2 VALUES REF_WIDTH 3");
  g.read();
  EXPECT_DOUBLE_EQ(g.ref_width, 0.0);
  CString next;
  zkinp >> next;
  EXPECT_STREQ(next.GetString(), "REF_WIDTH");
  set_input("REF_HEIGHT 2 END");
  g.read();
  zkinp >> next;
  EXPECT_STREQ(next.GetString(), "END") << "a word outside the table stays";
  EXPECT_DOUBLE_EQ(g.ref_height, 2.0);
}

// A bar's factor is the sum over the nodes of shape value times that node's entry, which is number
// (node - 1) * bars + bar; with two bars, bar 2 takes entries 2 and 4. The factors of the two
// corrosion notes are multiplied: for bar 1, 0.8 * 0.5 = 0.4.
TEST_F(BeamCellGeometryTest, BarCorrosionFactor) {
  ZKBeam1DGeometry g;
  // Sizing bar_areas is enough here: the number of bars, and with it the stride through the
  // entries, follows from it.
  g.bar_areas.SetSize(2, -1);
  ZKElement element;
  RCV half(2);
  half(1) = half(2) = 0.5;
  EXPECT_DOUBLE_EQ(g.reduction_factor(0, &element, &half), 1.0) << "bar 0";
  EXPECT_DOUBLE_EQ(g.reduction_factor(1, &element, &half), 1.0) << "no corrosion objects";
  // Entries by node, within a node by bar: node 1 bars 1, 2, then node 2 bars 1, 2.
  auto add = [&](const char* note, const std::vector<double>& firsts) {
    typedef AB_UM<double, double> Reals;
    AO_UM<Reals, Reals&>* entries = nullptr;
    int index = 0;
    allocate_object_ptr(element.total_data_list(), note, index, entries, 0);
    for (double f : firsts) {
      Reals entry;
      entry.SetSize(1, -1);
      entry(1) = f;
      // Writing at index GetSize() appends, as this call counts from 0, unlike operator().
      entries->SetAtGrowC(entries->GetSize(), entry);
    }
  };
  add("CCorrosion", {0.8, 0.6, 0.8, 0.4});
  EXPECT_DOUBLE_EQ(g.reduction_factor(1, &element, &half), 0.8);
  EXPECT_DOUBLE_EQ(g.reduction_factor(2, &element, &half), 0.5) << "0.5*0.6 + 0.5*0.4";
  // An empty shape vector leaves the sum at 0, which differs from the 1 returned when the element
  // has no corrosion data.
  RCV none(0);
  EXPECT_DOUBLE_EQ(g.reduction_factor(2, &element, &none), 0.0) << "no shape values";
  add("ClCorrosion", {0.5, 1.0, 0.5, 1.0});
  EXPECT_DOUBLE_EQ(g.reduction_factor(1, &element, &half), 0.4);
  ZKBeam3DGeometry solid;
  solid.bar_areas.SetSize(2, -1);
  // For bar 2 the second note gives 0.5*1 + 0.5*1 = 1, so the product stays at the 0.5 of the
  // first.
  EXPECT_DOUBLE_EQ(solid.reduction_factor(2, &element, &half), 0.5);
  EXPECT_DOUBLE_EQ(static_cast<ZKGeometry&>(solid).reduction_factor(&element, &half), 1.0) << "the base's";
}

// Items are numbered from 1 in a layout that depends on the section. Here the name is 1, the
// domain material 2, the interval 3 to 5, the heights 6 and 7, the width 8, the bar material 9 and
// the bar's own values 10 to 13; the remaining fixed items fill 14 to 24. One more strip or bar
// shifts the numbers of everything behind it.
TEST_F(BeamCellGeometryTest, Items) {
  ZKBeam1DGeometry* g = read_fresh<ZKBeam1DGeometry>(
      "Beam1D", "HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 1 VALUES 2 DOMAINS NUMBER 1 MATERIAL 9 QUAD_IDS FROM 1 "
                "TO 2 BARS NUMBER 1 MATERIAL 4 ST_AREA 0.01 S_COORD 0.5 T_COORD -0.25 IGNORE_REF_HEIGHT REVERSE_R");
  ASSERT_NE(g, nullptr);
  // 12 + 1 domain + 3 interval values + 3 strips + 1 bar material + 4 per bar.
  ASSERT_EQ(g->number_of_items(), 12 + 1 + 3 + 3 + 1 + 4);
  struct Case {
    int item;
    const char* label;
    // The code tells what item_ptr points to: 2 a text, 3 an integer, 5 a double, 0 nothing.
    int type;
    const char* units;
  };
  const Case cases[] = {
      {1, "Name           ", 2, "None"}, {2, "SDM 1", 3, "None"},        {3, "SQF 1", 3, "None"},
      {5, "SQB 1", 3, "None"},           {6, "SldHgkt 1", 5, "m"},       {7, "SldHgkt 2", 5, "m"},
      {8, "SldWdth 1", 5, "m"},          {9, "RfM 1", 3, "None"},        {10, "RfcRPos 1", 5, "m"},
      {11, "RfcSPos 1", 5, "m"},         {12, "RfcArea 1", 5, "m^2"},    {13, "Opt 1", 3, "None"},
      {14, "CS Width Eqn.     ", 2, "m"}, {19, "Ref.height", 5, "m"},    {24, "Rev.R", 3, "None"},
      {25, "Unknown", 0, "None"},        {0, "Unknown", 0, "None"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(g->item_label(c.item).GetString(), c.label) << c.item;
    EXPECT_EQ(g->item_type(c.item), c.type) << c.item;
    EXPECT_STREQ(g->item_units(c.item).GetString(), c.units) << c.item;
  }
  // item_ptr returns an untyped address, so each cast has to match the item's type; bar options
  // are unsigned although they share code 3 with the int items.
  EXPECT_EQ(*static_cast<int*>(g->item_ptr(2)), 9);
  EXPECT_EQ(*static_cast<int*>(g->item_ptr(4)), 2) << "to of interval 1";
  EXPECT_DOUBLE_EQ(*static_cast<double*>(g->item_ptr(11)), -0.25) << "t of bar 1";
  EXPECT_EQ(*static_cast<unsigned*>(g->item_ptr(13)), 1u);
  EXPECT_EQ(*static_cast<int*>(g->item_ptr(24)), 1);
  EXPECT_EQ(g->item_ptr(25), nullptr);

  // Without strips, domains or bars the section adds no items, so the 13 are the ten fixed ones
  // and the height vector's components at 6 to 8. The axis vector is not given and takes no
  // numbers.
  ZKBeam3DGeometry* b = read_fresh<ZKBeam3DGeometry>("Beam3D", "DETECT_HEIGHT_VECTOR 0 0 1 R_EDGE_NODES_SELECTION "
                                                               "\"e\"");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->number_of_items(), 10 + 3);
  const Case solid[] = {
      {2, "DAxis", 3, "None"},       {3, "Ref. height", 5, "m"},     {5, "DHeig", 3, "None"},
      {6, "Det.HVec1", 5, "m"},      {8, "Det.HVec3", 5, "m"},       {9, "IPs_r", 3, "None"},
      {12, "R_EDGE_TF_NODES_LIST", 2, "None"}, {13, "R_EDGE_BF_NODES_LIST", 2, "None"}, {14, "Unknown", 0, "None"},
  };
  for (const Case& c : solid) {
    EXPECT_STREQ(b->item_label(c.item).GetString(), c.label) << c.item;
    EXPECT_EQ(b->item_type(c.item), c.type) << c.item;
    EXPECT_STREQ(b->item_units(c.item).GetString(), c.units) << c.item;
  }
  EXPECT_STREQ(static_cast<CString*>(b->item_ptr(12))->GetString(), "e");
  EXPECT_DOUBLE_EQ(*static_cast<double*>(b->item_ptr(8)), 1.0);
}

TEST_F(BeamCellGeometryTest, CopiesAndArchiveRoundTrips) {
  // The strips add up to 2 in both directions, so the scale factors are 1 and the bar keeps the
  // area and coordinates written here.
  const std::string section =
      "HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 1 VALUES 2 DOMAINS NUMBER 1 MATERIAL 9 QUAD_IDS FROM 1 TO 2 "
      "BARS NUMBER 1 MATERIAL 4 ST_AREA 0.01 S_COORD 0.5 T_COORD -0.25 IGNORE_REF_HEIGHT REF_HEIGHT 3 REF_WIDTH 2 "
      "NUMBER_OF_IPS_IN_R 3 REDUCE_TAU_XZ ";
  // An ASSERT in this lambda returns from the lambda alone, so after a failure the test goes on
  // with its other checks.
  auto same_section = [&](const ZKBeamCellSection& a, const ZKBeamCellSection& b, const char* what) {
    EXPECT_EQ(values(a.solid_heights), values(b.solid_heights)) << what;
    EXPECT_EQ(values(a.solid_widths), values(b.solid_widths)) << what;
    EXPECT_EQ(intervals(a), intervals(b)) << what;
    ASSERT_EQ(b.domain_materials.GetSize(), 1) << what;
    EXPECT_EQ(b.domain_materials(1).get_ref_id(), 9) << what;
    ASSERT_EQ(b.number_of_bars(), 1) << what;
    EXPECT_EQ(b.bar_materials(1).get_ref_id(), 4) << what;
    EXPECT_EQ(b.bar_areas(1), a.bar_areas(1)) << what;
    EXPECT_EQ(b.bar_coords(2)(1), -0.25) << what;
    EXPECT_EQ(b.bar_options(1), 1u) << what;
    EXPECT_EQ(b.ref_height, 3.0) << what;
    EXPECT_EQ(b.ref_width, 2.0) << what;
    EXPECT_EQ(b.ips_in_r, 3) << what;
    EXPECT_EQ(b.reduce_tau_xz, 1) << what;
  };
  ZKBeam1DGeometry* g = read_fresh<ZKBeam1DGeometry>(
      "Beam1D", section + "CS_WIDTH_EQN \"w\" CS_HEIGHT_EQN \"h\" VT_X_EQN \"x\" VT_Y_EQN \"y\" VT_Z_EQN \"z\" "
                          "REVERSE_R");
  ASSERT_NE(g, nullptr);
  std::unique_ptr<ZKObject> copy(g->get_copy_constructor_ptr()(*g));
  ZKBeam1DGeometry* c = dynamic_cast<ZKBeam1DGeometry*>(copy.get());
  ASSERT_NE(c, nullptr);
  same_section(*g, *c, "1D copy");
  EXPECT_STREQ(c->vt_z_eqn.GetString(), "z");
  ZKBeam1DGeometry loaded;
  const zk_test::Bytes bytes = stored(*g);
  // The stream opens with two 32-bit words, 10 and 1. The first is this geometry's schema, which
  // the test of the older forms replaces with 5 to 9.
  EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + 8), zk_test::cat({zk_test::u32(10), zk_test::u32(1)}));
  load(loaded, bytes);
  same_section(*g, loaded, "1D archive");
  EXPECT_STREQ(loaded.name.GetString(), "g");
  EXPECT_STREQ(loaded.cs_height_eqn.GetString(), "h");
  EXPECT_STREQ(loaded.vt_y_eqn.GetString(), "y");
  EXPECT_EQ(loaded.reverse_r, 1);

  // SET_AXIS_REVERSED_S is repeated at the end because the edge selection before it sets the axis
  // to detection, 1; without the repeat the archive check would not find -6.
  ZKBeam3DGeometry* b = read_fresh<ZKBeam3DGeometry>(
      "Beam3D", section + "SET_AXIS_REVERSED_S SET_HEIGHT_T DETECT_AXIS_VECTOR 1 2 3 R_EDGE_BOT_FRONT_NODES_SELECTION "
                          "\"bf\" SET_AXIS_REVERSED_S");
  ASSERT_NE(b, nullptr);
  // A value other than the default tells the two paths apart: assignment copies the index, while
  // loading leaves it at -1.
  b->edge_selection_index = 4;
  ZKBeam3DGeometry assigned;
  // Both sides are seen as ZKObject, so the fields of the derived type come across only if the
  // assignment is dispatched to the actual class.
  static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(*b);
  same_section(*b, assigned, "3D assignment");
  EXPECT_EQ(assigned.edge_selection_index, 4);
  ZKBeam3DGeometry solid;
  load(solid, stored(*b));
  same_section(*b, solid, "3D archive");
  EXPECT_EQ(solid.axis_detection, -6);
  EXPECT_EQ(solid.height_detection, -1);
  EXPECT_EQ(values(solid.axis_vector), (std::vector<double>{1, 2, 3}));
  EXPECT_STREQ(solid.r_edge_bot_front_selection.GetString(), "bf");
  EXPECT_EQ(solid.edge_selection_index, -1) << "resolved again after loading";
}

// The stream holds the tau switches from schema 6 on, the bar options from 7 and reverse_r from 8.
// What a schema lacks has to come out of the load as 0.
TEST_F(BeamCellGeometryTest, OneDimensionalOlderSchemas) {
  ZKBeam1DGeometry* g = read_fresh<ZKBeam1DGeometry>(
      "Beam1D", "HEIGHTS NUMBER 1 VALUES 2 BARS NUMBER 2 MATERIAL 4 ST_AREA 0.01 S_COORD 0.5 T_COORD 0 "
                "MATERIAL 5 ST_AREA 0.01 S_COORD -0.5 T_COORD 0 IGNORE_REF_WIDTH VT_X_EQN \"vx\" REVERSE_R "
                "REDUCE_TAU_XY");
  ASSERT_NE(g, nullptr);
  for (unsigned s : {5u, 6u, 7u, 8u, 9u}) {
    // The fields are written by hand in the order of schema s, because storing the object gives
    // the current form. The loader must find them in exactly this order.
    const zk_test::Bytes bytes = older(s, *g, [&](CArchive& ar) {
      ar << g->ref_height << g->ref_width << g->cs_width_eqn << g->cs_height_eqn << g->vt_x_eqn << g->vt_y_eqn
         << g->vt_z_eqn << g->ips_in_r;
      if (s >= 6) ar << g->reduce_tau_xy << g->reduce_tau_xz;
      if (s >= 8) ar << g->reverse_r;
      // Schema 9 alone has this block of two ids, an array and three texts. The loader has to read
      // past it, or the section's arrays would start at the wrong byte. Giving the array three
      // values makes its length count as well.
      if (s == 9) {
        SId<int, int, ZKNode> head, tail;
        AB_UM<double, double> dropped;
        dropped.SetSize(3, -1);
        head.Serialize(ar);
        tail.Serialize(ar);
        dropped.Serialize(ar);
        ar << CString("a") << CString("b") << CString("c");
      }
      g->domain_materials.Serialize(ar);
      g->solid_heights.Serialize(ar);
      g->solid_widths.Serialize(ar);
      g->cell_intervals.Serialize(ar);
      g->bar_materials.Serialize(ar);
      g->bar_areas.Serialize(ar);
      if (s >= 7) g->bar_options.Serialize(ar);
      g->bar_coords.Serialize(ar);
    });
    ZKBeam1DGeometry dst;
    // These are set to 1 beforehand so that a field missing from the stream must be reset by the
    // load and cannot pass by keeping its default.
    dst.reverse_r = 1;
    dst.reduce_tau_xy = 1;
    load(dst, bytes);
    EXPECT_STREQ(dst.vt_x_eqn.GetString(), "vx") << s;
    EXPECT_EQ(dst.reduce_tau_xy, s >= 6 ? 1 : 0) << s;
    EXPECT_EQ(dst.reverse_r, s >= 8 ? 1 : 0) << s;
    ASSERT_EQ(dst.number_of_bars(), 2) << s;
    // Below schema 7 no options are stored, yet the array still gets an entry per bar, so indexing
    // it by bar stays valid.
    EXPECT_EQ(dst.bar_options.GetSize(), 2) << s;
    EXPECT_EQ(dst.bar_options(2), s >= 7 ? 2u : 0u) << s;
    EXPECT_EQ(dst.bar_materials(2).get_ref_id(), 5) << s;
    EXPECT_EQ(values(dst.solid_heights), (std::vector<double>{2})) << s;
  }
  // Schema 0 is refused with error 303; the empty writer supplies no fields.
  const zk_test::Raised r = zk_test::raised_by([&] {
    ZKBeam1DGeometry dst;
    load(dst, older(0, *g, [](CArchive&) {}));
  });
  EXPECT_EQ(r.number, 303);
}

// The stream holds the reference sizes from schema 5 on, the tau switches from 6, the bar options
// from 7, the top front selection from 8 and the bottom front one from 9. The extra block is in 10
// alone, and the two vectors come last in each of these schemas.
TEST_F(BeamCellGeometryTest, ThreeDimensionalOlderSchemas) {
  // The edge selections set axis_detection to 1, while DETECT_HEIGHT_VECTOR leaves the -2 of
  // SET_HEIGHT_S as it is.
  ZKBeam3DGeometry* g = read_fresh<ZKBeam3DGeometry>(
      "Beam3D", "HEIGHTS NUMBER 1 VALUES 2 REF_HEIGHT 0.3 REF_WIDTH 0.2 R_EDGE_TOP_FRONT_NODES_SELECTION \"tf\" "
                "R_EDGE_BOT_FRONT_NODES_SELECTION \"bf\" SET_HEIGHT_S REDUCE_TAU_XZ DETECT_HEIGHT_VECTOR 0 1 0");
  ASSERT_NE(g, nullptr);
  for (unsigned s : {4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u}) {
    const zk_test::Bytes bytes = older(s, *g, [&](CArchive& ar) {
      ar << g->axis_detection;
      if (s >= 5) ar << g->ref_height << g->ref_width;
      if (s >= 8) ar << g->r_edge_top_front_selection;
      if (s >= 9) ar << g->r_edge_bot_front_selection;
      ar << g->height_detection << g->ips_in_r;
      if (s >= 6) ar << g->reduce_tau_xy << g->reduce_tau_xz;
      if (s == 10) {
        SId<int, int, ZKNode> head, tail;
        AB_UM<double, double> dropped;
        head.Serialize(ar);
        tail.Serialize(ar);
        dropped.Serialize(ar);
        ar << CString("a") << CString("b") << CString("c");
      }
      g->domain_materials.Serialize(ar);
      g->solid_heights.Serialize(ar);
      g->solid_widths.Serialize(ar);
      g->cell_intervals.Serialize(ar);
      g->bar_materials.Serialize(ar);
      g->bar_areas.Serialize(ar);
      if (s >= 7) g->bar_options.Serialize(ar);
      g->bar_coords.Serialize(ar);
      g->axis_vector.Serialize(ar);
      g->height_vector.Serialize(ar);
    });
    // For schema 11 the stream written by hand must equal the object's own byte for byte, which
    // also confirms the field order that the older forms are built from.
    if (s == 11) EXPECT_EQ(bytes, stored(*g)) << "the current form";
    ZKBeam3DGeometry dst;
    // This text must not outlive the load: below schema 8 the stream has no such field and the
    // loader has to clear it.
    dst.r_edge_top_front_selection = "old";
    load(dst, bytes);
    EXPECT_EQ(dst.axis_detection, 1) << s;
    EXPECT_EQ(dst.height_detection, -2) << s;
    EXPECT_DOUBLE_EQ(dst.ref_height, s >= 5 ? 0.3 : 0.0) << s;
    EXPECT_STREQ(dst.r_edge_top_front_selection.GetString(), s >= 8 ? "tf" : "") << s;
    EXPECT_STREQ(dst.r_edge_bot_front_selection.GetString(), s >= 9 ? "bf" : "") << s;
    EXPECT_EQ(dst.reduce_tau_xz, s >= 6 ? 1 : 0) << s;
    EXPECT_EQ(values(dst.height_vector), (std::vector<double>{0, 1, 0})) << s;
    EXPECT_EQ(values(dst.solid_heights), (std::vector<double>{2})) << s;
  }
}

}  // namespace
