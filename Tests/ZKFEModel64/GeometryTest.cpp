// Geometries: the base's items and label, the plane and solid geometries' input, items,
// output, user direction, corrosion factor and archive forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ModelTestFixture.h"
#include "ZKFEModel/ZK2DGeometry.h"
#include "ZKFEModel/ZK3DGeometry.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ModelByClassName.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometryCorrosion.h"
#include "ZKRealMatrix/ZKRealVector.h"

namespace {

// Feeds short input texts to geometries and checks the fields, items, answers and archive bytes
// that result. GeometryTest supplies a model in millimetres, which geometry code reaches as the
// current model in FE_Model_Ptr, for instance for the default diameter and the length units. Its
// helpers hand text to read() through EngineInput and return raised errors as values, so a test
// can go on after a failure. The archive fixture builds records of older schemas by hand, and the
// label fixture works on geometries held by the model itself. Tests that name nodes register them
// with add_nodes first.
typedef AOp_UM<Op_UM<ZKObject*>> NamedObjects;
typedef AB_UM<double, double> Reals;
typedef AO_UM<Reals, Reals&> RealsArray;

// The model class, created by its registered name, in millimetres and 3D.
class GeometryTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;

  void SetUp() override {
    destructing_zelto = 0;
    model = zk_test_model_by_class_name();
    EngineInput units("FORCE \"N\" LENGTH \"mm\"");
    // The units must be known before a ZK2DGeometry is constructed, because its default diameter
    // of 0.02 m is expressed in the model's length unit: 20 in millimetres.
    const RaisedError r = raised([&] { model->read_units(); });
    ASSERT_EQ(r.number, -1) << r.text;
    model->dimension = 3;
  }
  void TearDown() override {
    model.reset();
    // The model is gone by now, so the current-model pointer is cleared rather than left pointing
    // at it.
    FE_Model_Ptr.set(nullptr);
  }
  // Registers nodes by input id alone, without coordinates. The order of refs decides the order in
  // the node map, which some tests use to tell input ids from internal indexes.
  void add_nodes(const std::vector<int>& refs) {
    for (int r : refs) {
      SId<int, int, ZKNode> s;
      s.set_ref_id(r, -1);
      model->nodes(static_cast<int>(s)).node_id.data_available();
    }
  }

  // read() takes no argument; its text comes from the EngineInput object, so the word left over
  // has to be fetched while that object is still in scope.
  template <class G>
  static void read_from(G& g, const std::string& text, std::string* rest = nullptr) {
    EngineInput input(text);
    g.read();
    if (rest != nullptr) *rest = input.next_word();
  }
  // Returns what read() raised, with number -1 when nothing was raised. The geometry stays with
  // the caller, who can look at the fields filled before the error.
  template <class G>
  static RaisedError read_error(G& g, const std::string& text) {
    EngineInput input(text);
    return raised([&] { g.read(); });
  }
  static std::string written(const ZKGeometry& g) {
    CapturedOutput out;
    g.write();
    return out.text();
  }
  struct Direction {
    int answer, head, tail;
  };
  static Direction direction(ZKGeometry& g) {
    // The start value -9 is no valid index, so an argument left untouched cannot be taken for the
    // answer 0.
    int head = -9, tail = -9;
    AB_UM<double, double>* v = nullptr;
    CString *x = nullptr, *y = nullptr, *z = nullptr;
    const int answer = g.use_user_ref_v1(head, tail, v, x, y, z);
    return {answer, head, tail};
  }
  // Gives the internal index behind an input id. Expected values go through this lookup because
  // the index depends on the order in which the nodes were registered.
  int node_index(int ref) {
    SId<int, int, ZKNode> s;
    return s.get_id(ref, -1);
  }
};

// ---- plane geometry input ----

struct ReadCase {
  const char* what;
  const char* text;
  // Expected values after reading. Numbers in the text are stored as written, without conversion:
  // THICKNESS 0.2 gives 0.2 although the model is in millimetres.
  double thickness, extra_thickness, diameter;
};

TEST_F(GeometryTest, PlaneItemsAreReadInAnyOrderUpToTheFirstOtherWord) {
  const std::vector<ReadCase> cases = {
      {"defaults (diameter 0.02 m = 20 mm)", "END", 1.0, 0.0, 20.0},
      {"AREA is the thickness", "AREA 0.2 END", 0.2, 0.0, 20.0},
      {"lower case, all reals", "thickness 0.25 extra_thickness 0.01 DIAMETER 16 END", 0.25, 0.01, 16.0},
      {"a repeated item keeps the last value", "THICKNESS 0.3 DIAMETER 12 THICKNESS 0.4 END", 0.4, 0.0, 12.0},
  };
  for (const ReadCase& c : cases) {
    // A new geometry for each case brings the defaults back, so an item missing from the text
    // shows its default and not the previous case's value.
    ZK2DGeometry g;
    std::string rest;
    read_from(g, c.text, &rest);
    EXPECT_DOUBLE_EQ(g.get_thickness(), c.thickness) << c.what;
    EXPECT_DOUBLE_EQ(g.get_extra_thickness(), c.extra_thickness) << c.what;
    EXPECT_DOUBLE_EQ(g.diameter, c.diameter) << c.what;
    EXPECT_EQ(rest, "END") << c.what << ": the first other word stays in the input";
  }
}

struct ErrorCase {
  const char* what;
  const char* text;
  int number;
  // A fragment that the message must contain; the rest of the message is not compared.
  const char* in_text;
};

TEST_F(GeometryTest, PlaneReadErrors) {
  // The number of components read for REF_V1_VECTOR follows the model's dimension. With 2 the
  // vector would be complete after "1 0" and the word z would not be read as a component.
  model->dimension = 3;
  add_nodes({7});
  // The numbers separate the causes: 501 for a word that does not fit the item, 502 for input that
  // ends before an operand, and 503 for a thickness that is a proper number but too small. A
  // repeated node id also counts as 501.
  const std::vector<ErrorCase> cases = {
      {"zero thickness at the end", "THICKNESS 0 END", 503, "Illegal real number: 0"},
      {"thickness below the tiny value", "THICKNESS 1e-305 END", 503, "Illegal real number: "},
      {"input ends before THICKNESS's operand", "THICKNESS", 502, "Reached end of file"},
      {"input ends before DIAMETER's operand", "DIAMETER", 502, "Reached end of file"},
      {"input ends before EXTRA_THICKNESS's operand", "EXTRA_THICKNESS", 502, "Reached end of file"},
      {"a word for a real", "AREA thick", 501, "Syntax error reading ZELTO input"},
      {"the same node twice", "REF_V1_IDS 7 7 END", 501, "Syntax error reading ZELTO input"},
      {"a word for a node id", "REF_V1_IDS 7 x END", 501, "Syntax error reading ZELTO input"},
      {"a word for a vector component", "REF_V1_VECTOR 1 0 z END", 501, "Syntax error reading ZELTO input"},
      {"an expression without quotes", "REF_V1_X_EQN x END", 501, "Syntax error reading ZELTO input"},
  };
  for (const ErrorCase& c : cases) {
    ZK2DGeometry g;
    RaisedError e = read_error(g, c.text);
    EXPECT_EQ(e.number, c.number) << c.what;
    EXPECT_EQ(e.module, "ZKUtils_MFC") << c.what;
    EXPECT_NE(e.text.find(c.in_text), std::string::npos) << c.what << ": " << e.text;
  }
}

// Items go straight into the fields as they are read, so an error does not roll back earlier ones.
// The failing DIAMETER has no operand and keeps its default of 20.
TEST_F(GeometryTest, PlaneReadErrorKeepsTheValuesReadBefore) {
  ZK2DGeometry g;
  RaisedError e = read_error(g, "THICKNESS 0.5 EXTRA_THICKNESS 0.1 DIAMETER");
  EXPECT_EQ(e.number, 502);
  EXPECT_DOUBLE_EQ(g.thickness, 0.5);
  EXPECT_DOUBLE_EQ(g.extra_thickness, 0.1);
  EXPECT_DOUBLE_EQ(g.diameter, 20.0);
}

TEST_F(GeometryTest, DefaultDiameterNeedsACurrentModel) {
  FE_Model_Ptr.set(nullptr);
  RaisedError e = raised([] { ZK2DGeometry g; });
  // raised() has caught the error from the constructor, so this line is reached and the current
  // model is back before anything else needs it.
  FE_Model_Ptr.set(model.get());
  EXPECT_EQ(e.number, 401);
}

TEST_F(GeometryTest, SolidReadsItsSixItemsAndNoThickness) {
  model->dimension = 3;
  ZK3DGeometry g;
  std::string rest;
  // The solid accepts EXTRA_THICKNESS, REF_V1_IDS, REF_V1_VECTOR and the three expressions.
  // THICKNESS therefore ends the reading, its 0.3 is never stored, and get_thickness() still gives
  // the base's 1.0.
  read_from(g, "EXTRA_THICKNESS 0.05 REF_V1_VECTOR 0 0 1 THICKNESS 0.3", &rest);
  EXPECT_EQ(rest, "THICKNESS") << "THICKNESS is no item of the solid geometry";
  EXPECT_DOUBLE_EQ(g.get_extra_thickness(), 0.05);
  EXPECT_DOUBLE_EQ(g.get_thickness(), 1.0);
  ASSERT_EQ(g.ref_vector.GetSize(), 3);
  EXPECT_DOUBLE_EQ(g.ref_vector(3), 1.0);

  ZK3DGeometry bad;
  EXPECT_EQ(read_error(bad, "EXTRA_THICKNESS").number, 502);
  EXPECT_EQ(read_error(bad, "REF_V1_Y_EQN 3").number, 501);
}

// ---- user direction v1 ----

struct DirectionCase {
  const char* what;
  int dimension;
  const char* text;
  // Source of the direction: 0 none, 1 two nodes, 2 a vector, 3 three expressions.
  int answer;
};

TEST_F(GeometryTest, UserReferenceDirectionAnswer) {
  add_nodes({3, 8});
  // A vector counts only with three components and expressions only when all three are given; an
  // incomplete source gives 0 rather than an error. When several sources are present, nodes win
  // over the vector.
  const std::vector<DirectionCase> cases = {
      {"nothing given", 3, "END", 0},
      {"two components in a plane model", 2, "REF_V1_VECTOR 1 0 END", 0},
      {"three components in a spatial model", 3, "REF_V1_VECTOR 1 0 0 END", 2},
      {"two of three expressions", 3, "REF_V1_X_EQN \"x\" REF_V1_Y_EQN \"y+1\" END", 0},
      {"three expressions", 3, "REF_V1_X_EQN \"x\" REF_V1_Y_EQN \"y+1\" REF_V1_Z_EQN \"0\" END", 3},
      {"nodes before vector", 3, "REF_V1_VECTOR 1 0 0 REF_V1_IDS 3 8 END", 1},
  };
  for (const DirectionCase& c : cases) {
    // Set before reading, because it fixes how many vector components are taken from the text.
    model->dimension = c.dimension;
    ZK2DGeometry plane;
    read_from(plane, c.text);
    EXPECT_EQ(direction(plane).answer, c.answer) << "2D: " << c.what;
    // The vector is stored even when it is not the answer: two components in the plane model, and
    // three in the case where the nodes win.
    EXPECT_EQ(plane.ref_vector.GetSize(), std::string(c.text).find("VECTOR") != std::string::npos ? c.dimension : 0)
        << c.what;
    ZK3DGeometry solid;
    read_from(solid, c.text);
    EXPECT_EQ(direction(solid).answer, c.answer) << "3D: " << c.what;
  }
}

TEST_F(GeometryTest, NodeDirectionGivesHeadAsSecondIdAndTailAsFirst) {
  // Registered in the opposite order to REF_V1_IDS 3 8, so taking head and tail by map position
  // instead of by input order would be noticed.
  add_nodes({8, 3});  // node 3 comes second in the map
  ZK2DGeometry g;
  read_from(g, "REF_V1_IDS 3 8 END");
  int head = 0, tail = 0;
  AB_UM<double, double>* v = nullptr;
  CString *x = nullptr, *y = nullptr, *z = nullptr;
  EXPECT_EQ(g.use_user_ref_v1(head, tail, v, x, y, z), ZKGeometry::USER_REF_V1_NODES);
  EXPECT_EQ(head, node_index(8));
  EXPECT_EQ(tail, node_index(3));
  // The vector and expression arguments point into the geometry itself and are set even though the
  // answer is the nodes. They are not copies, so they last no longer than g.
  EXPECT_EQ(v, &g.ref_vector);
  EXPECT_EQ(x, &g.ref_x_eqn);
  EXPECT_EQ(z, &g.ref_z_eqn);
  // Items show the input ids 8 and 3, whereas use_user_ref_v1 gives internal node indexes.
  EXPECT_EQ(*static_cast<int*>(g.item_ptr(4)), 8) << "RHead";
  EXPECT_EQ(*static_cast<int*>(g.item_ptr(5)), 3) << "RTail";
}

TEST_F(GeometryTest, BaseAnswersNoDirectionAndItsDefaults) {
  // The arguments start as non-zero numbers and non-null pointers, so the zeros and nulls below
  // prove that the base overwrites them.
  ZKGeometry g;
  int head = -1, tail = -1;
  AB_UM<double, double> dummy;
  AB_UM<double, double>* v = &dummy;
  CString s;
  CString *x = &s, *y = &s, *z = &s;
  EXPECT_EQ(g.use_user_ref_v1(head, tail, v, x, y, z), ZKGeometry::USER_REF_V1_NONE);
  EXPECT_EQ(g.use_user_ref_vn(head, tail, v, x, y, z), ZKGeometry::USER_REF_VN_NONE);
  EXPECT_EQ(g.use_user_detect_depth(head, tail, v, x, y, z), ZKGeometry::USER_DETECT_DEPTH_NONE);
  EXPECT_EQ(head, 0);
  EXPECT_EQ(tail, 0);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(x, nullptr);
  EXPECT_DOUBLE_EQ(g.get_thickness(), 1.0);
  EXPECT_DOUBLE_EQ(g.get_extra_thickness(), 0.0);
  EXPECT_EQ(g.use_force_distrib_scheme(), 1);
  EXPECT_DOUBLE_EQ(g.reduction_factor(nullptr, nullptr), 1.0);
  EXPECT_EQ(g.calculate_tmp_ref_vn_vector(nullptr, model.get(), dummy), 0);
}

// ---- corrosion ----

struct CorrosionCase {
  const char* what;
  std::vector<double> c, cl;  // first values of the entries; empty: object absent
  std::vector<double> weights;
  double factor;
};

TEST_F(GeometryTest, CorrosionReductionFactor) {
  // Each corrosion object gives the mean of its entries' first values, or their weighted sum when
  // weights are passed. The two results are multiplied: 0.7 for carbonation times 0.5 for
  // chlorides is 0.35. An absent object counts as 1.
  const std::vector<CorrosionCase> cases = {
      {"no corrosion objects", {}, {}, {}, 1.0},
      {"carbonation, mean (0.8 + 0.6) / 2", {0.8, 0.6}, {}, {}, 0.7},
      {"carbonation, weighted 0.5*0.8 + 0.5*0.6", {0.8, 0.6}, {}, {0.5, 0.5}, 0.7},
      {"carbonation, weighted 0.25*0.8 + 0.75*0.6", {0.8, 0.6}, {}, {0.25, 0.75}, 0.65},
      {"with chlorides 0.7 * 0.5", {0.8, 0.6}, {0.5, 0.5}, {}, 0.35},
      {"with chlorides, weighted", {0.8, 0.6}, {0.5, 0.5}, {0.5, 0.5}, 0.35},
      {"chlorides alone", {}, {0.4, 0.6}, {}, 0.5},
  };
  for (const CorrosionCase& c : cases) {
    ZKElement element_object;
    NamedObjects& element = element_object.total_data_list();
    auto add = [&](const char* note, const std::vector<double>& firsts) {
      // Leaves the object out altogether instead of adding an empty one.
      if (firsts.empty()) return;
      RealsArray* entries = nullptr;
      int index = 0;
      allocate_object_ptr(element, note, index, entries, 0);
      for (double f : firsts) {
        Reals entry;
        entry.SetSize(2, -1);
        entry(1) = f;
        entry(2) = 99.0;  // only the first value counts
        // The position is zero-based here, unlike operator(), so the current size is the next free
        // place and the entry is appended.
        entries->SetAtGrowC(entries->GetSize(), entry);
      }
    };
    add("CCorrosion", c.c);
    add("ClCorrosion", c.cl);
    RCV w(static_cast<int>(c.weights.size()));
    for (std::size_t i = 0; i < c.weights.size(); ++i) w(static_cast<int>(i) + 1) = c.weights[i];
    ZK2DGeometry plane;
    ZKElement* e = &element_object;
    // Without weights a null pointer asks for the plain mean. The small tolerance is for decimal
    // fractions such as 0.6, which have no exact binary form.
    EXPECT_NEAR(plane.reduction_factor(e, c.weights.empty() ? nullptr : &w), c.factor, 1e-14) << c.what;
    ZK3DGeometry solid;
    EXPECT_DOUBLE_EQ(solid.reduction_factor(e, &w), 1.0) << "solid keeps the base: " << c.what;
  }
}

TEST_F(GeometryTest, CorrosionWeightsBeyondTheEntriesCountAsUncorroded) {
  // The free function takes the list of named objects directly, so no element is needed.
  NamedObjects element;
  RealsArray* entries = nullptr;
  int index = 0;
  allocate_object_ptr(element, "CCorrosion", index, entries, 0);
  Reals entry;
  entry.SetSize(1, -1);
  entry(1) = 0.6;
  entries->SetAtGrowC(0, entry);
  // Two weights for a single entry: the second has no entry to go with and is applied to a factor
  // of 1.
  RCV w(2);
  w(1) = 0.5;
  w(2) = 0.5;
  // 0.5 * 0.6 + 0.5 * 1
  EXPECT_DOUBLE_EQ(zk_corrosion_reduction_factor(&element, &w), 0.8);
}

// ---- items and output ----

struct ItemCase {
  int item;
  const char* label;
  // The type tells what item_ptr points to: 2 a CString, 3 an int, 5 a double. Type 0 goes with an
  // unknown item, which has no value.
  int type;
  const char* units;
};

TEST_F(GeometryTest, PlaneItems) {
  const std::vector<ItemCase> cases = {
      {1, "Name           ", 2, "None"}, {2, "Thickness", 5, "mm"},      {3, "Diameter", 5, "mm"},
      {4, "RHead", 3, "None"},           {5, "RTail", 3, "None"},        {6, "REF_V1_X", 5, "mm"},
      {8, "REF_V1_Z", 5, "mm"},          {9, "Ref V1_x Eqn", 2, "mm"},   {11, "Ref V1_z Eqn", 2, "mm"},
      {12, "ExtraThick", 5, "mm"},       {13, "Unknown", 0, "None"},     {0, "Unknown", 0, "None"},
  };
  ZK2DGeometry g;
  EXPECT_EQ(g.number_of_items(), 12);
  EXPECT_EQ(g.type_of_items(), 7);
  EXPECT_EQ(g.data_format(), 1u);
  EXPECT_STREQ(g.description().GetString(), "Geometry Data");
  for (const ItemCase& c : cases) {
    // Labels are compared exactly, including the blanks that pad "Name".
    EXPECT_STREQ(g.item_label(c.item).GetString(), c.label) << c.item;
    EXPECT_EQ(g.item_type(c.item), c.type) << c.item;
    EXPECT_STREQ(g.item_units(c.item).GetString(), c.units) << c.item;
  }
  // A vector component has a label, type and units even when no vector was read, so a caller has
  // to check the pointer for null before using the value.
  EXPECT_EQ(g.item_ptr(6), nullptr) << "no vector: no value";
  EXPECT_EQ(g.item_ptr(13), nullptr);
  g.name = "wall";
  g.thickness = 0.3;
  g.ref_y_eqn = "y";
  EXPECT_STREQ(static_cast<CString*>(g.item_ptr(1))->GetString(), "wall");
  EXPECT_DOUBLE_EQ(*static_cast<double*>(g.item_ptr(2)), 0.3);
  EXPECT_STREQ(static_cast<CString*>(g.item_ptr(10))->GetString(), "y");
  EXPECT_EQ(*static_cast<int*>(g.item_ptr(4)), 0) << "unset node";
  // In a plane model the vector has two components, so item 7 (y) has a value while item 8 (z)
  // stays null.
  model->dimension = 2;
  read_from(g, "REF_V1_VECTOR 0.6 0.8 END");
  EXPECT_DOUBLE_EQ(*static_cast<double*>(g.item_ptr(7)), 0.8);
  EXPECT_EQ(g.item_ptr(8), nullptr) << "vector of two";
}

TEST_F(GeometryTest, SolidAndBaseItems) {
  // The solid has no thickness or diameter, so the later items move up by two compared with the
  // plane geometry: RHead is 2 instead of 4 and ExtraThick 10 instead of 12.
  const std::vector<ItemCase> solid_cases = {
      {1, "Name           ", 2, "None"}, {2, "RHead", 3, "None"},     {3, "RTail", 3, "None"},
      {4, "REF_V1_X", 5, "mm"},          {7, "Ref V1_x Eqn", 2, "mm"}, {10, "ExtraThick", 5, "mm"},
      {11, "Unknown", 0, "None"},
  };
  ZK3DGeometry s;
  EXPECT_EQ(s.number_of_items(), 10);
  for (const ItemCase& c : solid_cases) {
    EXPECT_STREQ(s.item_label(c.item).GetString(), c.label) << c.item;
    EXPECT_EQ(s.item_type(c.item), c.type) << c.item;
    EXPECT_STREQ(s.item_units(c.item).GetString(), c.units) << c.item;
  }
  s.extra_thickness = 0.02;
  EXPECT_DOUBLE_EQ(*static_cast<double*>(s.item_ptr(10)), 0.02);

  // The base differs from the derived classes at the edges: item 0 also answers as the name, and
  // an unknown item has the label "UNKNOWN" and the units "Unknown" instead of "None".
  const std::vector<ItemCase> base_cases = {
      {0, "Name           ", 2, "None"}, {1, "Name           ", 2, "None"}, {2, "UNKNOWN", 0, "Unknown"}};
  ZKGeometry b;
  b.name = "x";
  EXPECT_EQ(b.number_of_items(), 1);
  EXPECT_EQ(b.type_of_items(), 7);
  EXPECT_EQ(b.data_format(), 1u);
  for (const ItemCase& c : base_cases) {
    EXPECT_STREQ(b.item_label(c.item).GetString(), c.label) << c.item;
    EXPECT_EQ(b.item_type(c.item), c.type) << c.item;
    EXPECT_STREQ(b.item_units(c.item).GetString(), c.units) << c.item;
  }
  EXPECT_EQ(b.item_ptr(1), &b.name);
  EXPECT_EQ(b.item_ptr(2), nullptr);
}

TEST_F(GeometryTest, LengthUnitsNeedACurrentModel) {
  ZK3DGeometry s;
  FE_Model_Ptr.set(nullptr);
  RaisedError e = raised([&] { s.item_units(4); });
  // Called outside raised() while no model is current: item 2 is a node id without a length unit,
  // so nothing is looked up and nothing is raised.
  CString none = s.item_units(2);  // no unit to look up
  FE_Model_Ptr.set(model.get());
  EXPECT_EQ(e.number, 401);
  EXPECT_STREQ(none.GetString(), "None");
}

TEST_F(GeometryTest, OnlyThePlaneGeometryWritesItsThickness) {
  ZK2DGeometry plane;
  plane.set_thickness(0.25);
  // The text has the form that read() accepts, a keyword followed by its number.
  EXPECT_EQ(written(plane), " THICKNESS 0.25");
  EXPECT_EQ(written(ZK3DGeometry()), "");
  EXPECT_EQ(written(ZKGeometry()), "");
}

TEST_F(GeometryTest, CopiesTakeEveryFieldAndAssignmentChecksTheClass) {
  add_nodes({3, 8});
  model->dimension = 3;
  ZK2DGeometry g;
  g.name = "slab";
  read_from(g, "THICKNESS 0.2 EXTRA_THICKNESS 0.01 DIAMETER 10 REF_V1_IDS 3 8 REF_V1_VECTOR 1 2 3 "
               "REF_V1_X_EQN \"x\" REF_V1_Y_EQN \"y\" REF_V1_Z_EQN \"z\" END");
  // The copy function comes from the object and returns a ZKObject that the caller owns. The cast
  // below shows that the copy has the source's class and not just its base.
  std::unique_ptr<ZKObject> copy(g.get_copy_constructor_ptr()(g));
  ZK2DGeometry* c = dynamic_cast<ZK2DGeometry*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name.GetString(), "slab");
  EXPECT_DOUBLE_EQ(c->thickness, 0.2);
  EXPECT_DOUBLE_EQ(c->extra_thickness, 0.01);
  EXPECT_DOUBLE_EQ(c->diameter, 10.0);
  EXPECT_EQ(static_cast<int>(c->ref_head_node), node_index(8));
  EXPECT_EQ(static_cast<int>(c->ref_tail_node), node_index(3));
  ASSERT_EQ(c->ref_vector.GetSize(), 3);
  EXPECT_DOUBLE_EQ(c->ref_vector(2), 2.0);
  EXPECT_STREQ(c->ref_z_eqn.GetString(), "z");

  ZK2DGeometry other;
  // Assigning through ZKObject references reaches the operator of the target's own class, which
  // casts the source to that class. A plane source therefore fills a plane target, while a solid
  // target throws std::bad_cast.
  static_cast<ZKObject&>(other) = static_cast<const ZKObject&>(g);
  EXPECT_DOUBLE_EQ(other.thickness, 0.2);
  ZK3DGeometry solid;
  EXPECT_THROW(static_cast<ZKObject&>(solid) = static_cast<const ZKObject&>(g), std::bad_cast);
}

// ---- archive ----

class GeometryArchiveTest : public GeometryTest {
 protected:
  // An archive as an older schema wrote it: the class levels' schemas, the base part,
  // then the given fields.
  static Bytes older(unsigned schema, const ZKGeometry& g, const std::function<void(CArchive&)>& fields) {
    Bytes bytes = store_bytes([&](CArchive& ar) {
      // The qualified call writes only the base part, without the fields of g's own class. The
      // const_cast is needed because Serialize also loads and so is not const.
      const_cast<ZKGeometry&>(g).ZKObject::Serialize(ar);  // the class levels' schemas, current ones
      const_cast<ZKGeometry&>(g).id.Serialize(ar);
      ar << g.name;
      fields(ar);
    });
    const Bytes first = u32(schema);  // the class's own level comes first
    // The schema is overwritten in place, four bytes for four, so everything after it keeps its
    // position.
    std::copy(first.begin(), first.end(), bytes.begin());
    return bytes;
  }
  template <class G>
  static void load_into(G& g, const Bytes& bytes) {
    // Storing and loading share Serialize; the mode of the archive decides the direction.
    load_bytes(bytes, [&](CArchive& ar) { g.Serialize(ar); });
  }
  // A geometry with every field away from its default, nodes 3 (tail) and 8 (head).
  template <class G>
  void fill(G& g) {
    model->dimension = 3;
    g.name = "source";
    // Thickness and diameter are left out because the solid would stop reading at them; the plane
    // tests set them afterwards. Nodes 3 and 8 must already be registered.
    read_from(g, "EXTRA_THICKNESS 0.04 REF_V1_IDS 3 8 REF_V1_VECTOR 1 2 3 "
                 "REF_V1_X_EQN \"x\" REF_V1_Y_EQN \"y\" REF_V1_Z_EQN \"z\" END");
  }
};

TEST_F(GeometryArchiveTest, PlaneRoundTrip) {
  add_nodes({3, 8});
  ZK2DGeometry src;
  fill(src);
  src.thickness = 0.3;
  src.diameter = 14.0;
  Bytes bytes = store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  // Two 4-byte numbers open the record: 6 for ZK2DGeometry, then 1 for ZKGeometry.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), cat({u32(6), u32(1)})) << "schemas of the class and ZKGeometry";
  ZK2DGeometry dst;
  load_into(dst, bytes);
  EXPECT_STREQ(dst.name.GetString(), "source");
  EXPECT_DOUBLE_EQ(dst.thickness, 0.3);
  EXPECT_DOUBLE_EQ(dst.extra_thickness, 0.04);
  EXPECT_DOUBLE_EQ(dst.diameter, 14.0);
  EXPECT_EQ(direction(dst).answer, 1);
  EXPECT_EQ(static_cast<int>(dst.ref_head_node), node_index(8));
  EXPECT_EQ(static_cast<int>(dst.ref_tail_node), node_index(3));
  ASSERT_EQ(dst.ref_vector.GetSize(), 3);
  EXPECT_DOUBLE_EQ(dst.ref_vector(3), 3.0);
  EXPECT_STREQ(dst.ref_y_eqn.GetString(), "y");
}

struct PlaneSchemaCase {
  unsigned schema;
  bool extra, diameter, nodes, vector, eqns;  // which stored fields come back
};

TEST_F(GeometryArchiveTest, PlaneOlderSchemas) {
  add_nodes({3, 8});
  ZK2DGeometry src;
  fill(src);
  src.thickness = 0.3;
  src.diameter = 14.0;
  // The nodes are in the record from schema 2, the vector from 3, the diameter from 4 and the
  // extra thickness from 5. None of these five holds the expressions.
  const std::vector<PlaneSchemaCase> cases = {
      {1, false, false, false, false, false}, {2, false, false, true, false, false},
      {3, false, false, true, true, false},   {4, false, true, true, true, false},
      {5, true, true, true, true, false},
  };
  for (const PlaneSchemaCase& c : cases) {
    const unsigned s = c.schema;
    Bytes bytes = older(s, src, [&](CArchive& ar) {
      // The order in the record is not the order in which fields were added: the extra thickness
      // of schema 5 stands before the nodes of schema 2. Loading has to decide field by field from
      // the schema, or it would read the wrong bytes.
      ar << src.thickness;
      if (c.extra) ar << src.extra_thickness;
      if (c.diameter) ar << src.diameter;
      if (c.nodes) {
        src.ref_head_node.Serialize(ar);
        src.ref_tail_node.Serialize(ar);
      }
      if (c.vector) src.ref_vector.Serialize(ar);
    });
    ZK2DGeometry dst;  // fields set to values the load must replace or keep
    dst.extra_thickness = 7.0;
    dst.ref_x_eqn = "old";
    // Head and tail are the reverse of the stored pair, so a value left over from before the load
    // differs both from the stored node and from 0.
    dst.ref_head_node.set_ref_id(3, -1);
    dst.ref_tail_node.set_ref_id(8, -1);
    load_into(dst, bytes);
    EXPECT_DOUBLE_EQ(dst.thickness, 0.3) << s;
    // A field missing from the record goes back to its default; the 7.0 set before the load must
    // not survive.
    EXPECT_DOUBLE_EQ(dst.extra_thickness, c.extra ? 0.04 : 0.0) << s;
    EXPECT_DOUBLE_EQ(dst.diameter, c.diameter ? 14.0 : 20.0) << s << ": default diameter otherwise";
    EXPECT_EQ(static_cast<int>(dst.ref_head_node), c.nodes ? node_index(8) : 0) << s;
    EXPECT_EQ(static_cast<int>(dst.ref_tail_node), c.nodes ? node_index(3) : 0) << s;
    if (c.vector) EXPECT_EQ(dst.ref_vector.GetSize(), 3) << s;
    EXPECT_TRUE(dst.ref_x_eqn.IsEmpty()) << s;
  }
}

struct SolidSchemaCase {
  unsigned schema;
  bool extra, direction, eqns;
};

TEST_F(GeometryArchiveTest, SolidSchemas) {
  add_nodes({3, 8});
  ZK3DGeometry src;
  fill(src);
  // The contents do not simply grow with the number: schema 5 holds the extra thickness alone,
  // like schema 2, although 3 and 4 have the direction. A test such as "3 or later" would read
  // fields that schema 5 does not have.
  const std::vector<SolidSchemaCase> cases = {
      {1, false, false, false}, {2, true, false, false}, {3, true, true, false},
      {4, true, true, true},    {5, true, false, false}, {6, true, true, true},
  };
  for (const SolidSchemaCase& c : cases) {
    const unsigned s = c.schema;
    Bytes bytes = older(s, src, [&](CArchive& ar) {
      if (c.extra) ar << src.extra_thickness;
      if (c.direction) {
        src.ref_head_node.Serialize(ar);
        src.ref_tail_node.Serialize(ar);
        src.ref_vector.Serialize(ar);
      }
      if (c.eqns) ar << src.ref_x_eqn << src.ref_y_eqn << src.ref_z_eqn;
    });
    // Comparing with a real store confirms that the hand-written field order matches what
    // Serialize writes.
    if (s == 6) EXPECT_EQ(bytes, store_bytes([&](CArchive& ar) { src.Serialize(ar); })) << "the current form";
    ZK3DGeometry dst;
    dst.extra_thickness = 7.0;
    dst.ref_head_node.set_ref_id(3, -1);
    dst.ref_tail_node.set_ref_id(8, -1);
    // Size 2 differs from both possible results, 3 when the vector is loaded and 0 when it is
    // emptied.
    dst.ref_vector.SetSize(2, -1);
    dst.ref_z_eqn = "old";
    load_into(dst, bytes);
    EXPECT_DOUBLE_EQ(dst.extra_thickness, c.extra ? 0.04 : 0.0) << s;
    EXPECT_EQ(static_cast<int>(dst.ref_head_node), c.direction ? node_index(8) : 0) << s;
    EXPECT_EQ(static_cast<int>(dst.ref_tail_node), c.direction ? node_index(3) : 0) << s;
    EXPECT_EQ(dst.ref_vector.GetSize(), c.direction ? 3 : 0) << s;
    EXPECT_STREQ(dst.ref_z_eqn.GetString(), c.eqns ? "z" : "") << s;
  }
}

TEST_F(GeometryArchiveTest, SchemaThatIsNotPositiveIsAnAssertionError) {
  ZK2DGeometry src;
  Bytes plane = older(0, src, [&](CArchive& ar) { ar << src.thickness; });
  ZK2DGeometry p;
  RaisedError e = raised([&] { load_into(p, plane); });
  EXPECT_EQ(e.number, 303);
  // The message carries the failed condition, which shows that the schema check raised the error
  // and not some later step.
  EXPECT_NE(e.text.find("archive_version_id > 0"), std::string::npos) << e.text;
  ZK3DGeometry solid;
  Bytes solid_bytes = older(0, solid, [](CArchive&) {});
  EXPECT_EQ(raised([&] { load_into(solid, solid_bytes); }).number, 303);
}

// ---- label and emptying, with the model's geometries ----

class GeometryLabelTest : public GeometryTest {
 protected:
  // The geometry stored for an input id (the model's placeholder).
  ZKGeometry& geometry(int ref) {
    SId<int, int, ZKGeometry> s;
    s.set_ref_id(ref, -1);
    // The index is negative as long as the geometry's data is not available, so the sign is
    // dropped to find its place. data_available() then marks it as defined.
    ZKGeometry* g = model->geometries(std::abs(static_cast<int>(s)));
    g->id.data_available();
    return *g;
  }
};

TEST_F(GeometryLabelTest, LabelNamesTheInputIdAndTheName) {
  ZKGeometry& g = geometry(5);
  g.name = "wall";
  EXPECT_STREQ(g.label(model.get()).GetString(), "geometry id: 5, name: wall");
  // The label looks up the input id in the model it is given. This one has no geometries, so index
  // 1 finds no input id and the label falls back to the internal number.
  std::unique_ptr<ZKFEModel> other = zk_test_model_by_class_name();  // without geometries
  FE_Model_Ptr.set(model.get());
  EXPECT_STREQ(g.label(other.get()).GetString(), "geometry id: (internal) 1, name: wall")
      << "an index the map does not hold";
}

TEST_F(GeometryLabelTest, DeleteContentsMarksTheIdNotAvailableAndEmptiesTheName) {
  ZKGeometry& g = geometry(5);
  g.name = "wall";
  g.delete_contents();
  // The id keeps its place but turns negative, the mark for data not available, and get_ref_id()
  // then gives 0 instead of 5.
  EXPECT_LT(static_cast<int>(g.id), 0);
  EXPECT_TRUE(g.name.IsEmpty());
  EXPECT_EQ(g.id.get_ref_id(), 0) << "not available";
}

}  // namespace
