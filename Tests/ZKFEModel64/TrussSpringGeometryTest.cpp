// Truss and spring geometries: input, the reference normal for an element, the spring's
// direction and distribution scheme, corrosion, items, output and archive forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeometryKindsTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKSpringGeometry.h"
#include "ZKFEModel/ZKTrussGeometry.h"

namespace {

// Each read goes into a new ZKFEModel, so geometry ID 1 can be defined again and again within one
// test, and no nodes or TASK DIMENSION carry over from an earlier input. A pointer into the
// earlier model must not be used after the next read_fresh or error_of.
class TrussSpringGeometryTest : public GeometryKindsTest {
 protected:
  template <class G>
  G* read_fresh(const std::string& text) {
    // The assignment destroys the previous model, so FE_Model_Ptr has to be set to the new one
    // straight away, before any input is read.
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    return read_one<G>(text);
  }
  // Replaces the model as read_fresh does, but hands back the error number and text of the run
  // instead of a geometry; for input that is expected to fail.
  Outcome error_of(const std::string& text) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    return run(text);
  }
  // AB_UM is indexed from 1 here. As a std::vector, size and values are compared in one EXPECT_EQ,
  // and {} stands for an empty array. The comparison is exact, so expected values should be ones a
  // double holds exactly, such as 2.5.
  static std::vector<double> values(const AB_UM<double, double>& a) {
    std::vector<double> v;
    for (int i = 1; i <= a.GetSize(); ++i) v.push_back(a(i));
    return v;
  }
  ZKElement* element(int group, int e) { return &model->element_groups(group).elements(e); }
};

// Nodes 4 (1,0,0), 9 (3,2,5); one bar element 1 from node 4 to node 9.
const char* const kBar =
    "TASK DIMENSION 3\nJOINT COORDINATES 4 1 0 0 9 3 2 5\n"
    "ELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 2 1 4 9\n";

// The one AREA value answers both get_thickness and get_area. The type name is accepted as "truss"
// and as "Truss".
TEST_F(TrussSpringGeometryTest, TrussAreaAndOutput) {
  ZKTrussGeometry* t = read_fresh<ZKTrussGeometry>("GEOMETRY ID 1 TYPE \"truss\" AREA 1e-4\n");
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->get_thickness(), 1e-4);
  EXPECT_DOUBLE_EQ(t->get_area(), 1e-4);
  EXPECT_GE(model->output_register.find_data_attr("TRUSS_GEOMETRY", "GEOMETRIES", -1, 0), 1);
  t->write();
  EXPECT_TRUE(has(out.str(), " AREA 0.0001")) << out.str();
  double a = 2e-4;
  t->set_area(a);
  EXPECT_DOUBLE_EQ(t->area, 2e-4);
  // This read replaces the model, so t must not be used from here on.
  EXPECT_DOUBLE_EQ(read_fresh<ZKTrussGeometry>("GEOMETRY ID 1 TYPE \"Truss\"\n")->area, 1.0) << "the default";
}

// Every case is checked for both its number and its message: 501 goes with a syntax error, 502
// with input that ends too early, 503 with a number out of range.
TEST_F(TrussSpringGeometryTest, ReadErrors) {
  struct Case {
    const char* what;
    const char* text;
    int number;
    const char* message;
  };
  // The two end-of-file cases have no closing newline, so the input stops right after the keyword
  // AREA. The short direction needs TASK DIMENSION 3: "DIRECTION 1 0" lacks a component there,
  // while in a plane model the same two numbers are complete.
  const Case cases[] = {
      {"truss AREA 0", "GEOMETRY ID 2 TYPE \"truss\" AREA 0\n", 503, "Illegal real number: 0"},
      {"truss: input ends before AREA's value", "GEOMETRY ID 2 TYPE \"Truss\" AREA", 502, "Reached end of file"},
      {"truss: the same node twice", "TASK DIMENSION 3\nGEOMETRY ID 2 TYPE \"Truss\" REF_VN_IDS 7 7\n", 501,
       "Syntax error reading ZELTO input"},
      {"truss: a word for a vector component", "TASK DIMENSION 3\nGEOMETRY ID 2 TYPE \"Truss\" REF_VN_VECTOR 0 a 1\n",
       501, "Syntax error reading ZELTO input"},
      {"spring THICKNESS 0", "GEOMETRY ID 2 TYPE \"Spring\" THICKNESS 0\n", 503, "Illegal real number: 0"},
      {"spring: input ends before AREA's value", "GEOMETRY ID 2 TYPE \"Spring\" AREA", 502, "Reached end of file"},
      {"spring: a short direction", "TASK DIMENSION 3\nGEOMETRY ID 2 TYPE \"Spring\" DIRECTION 1 0\n", 501,
       "Syntax error reading ZELTO input"},
      {"spring: a word for the scheme", "GEOMETRY ID 2 TYPE \"Spring\" SPRING_FORCE_DISTRIB_SCHEME x\n", 501,
       "Syntax error reading ZELTO input"},
      {"spring: the same node twice", "GEOMETRY ID 2 TYPE \"Spring\" REF_V1_IDS 3 3\n", 501,
       "Syntax error reading ZELTO input"},
  };
  for (const Case& c : cases) {
    const Outcome r = error_of(c.text);
    EXPECT_EQ(r.number, c.number) << c.what << "\n" << r.text;
    EXPECT_TRUE(has(r.text, c.message)) << c.what << "\n" << r.text;
  }
}

// The answer is 1 with the vector filled in, or 0 with it empty. The vector is not scaled to unit
// length: nodes 4 (1,0,0) and 9 (3,2,5) give (2,2,5). Expressions take x, y and z at the element's
// centre, (2, 1, 2.5), so "y*2", "z" and "x+y" give 2, 2.5 and 3. All three expressions are needed
// for an answer.
TEST_F(TrussSpringGeometryTest, ReferenceNormalForAnElement) {
  struct Case {
    const char* what;
    const char* items;
    int answer;
    std::vector<double> vn;
  };
  const Case cases[] = {
      {"a vector", "REF_VN_VECTOR 0 0 1", 1, {0, 0, 1}},
      {"none", "", 0, {}},
      {"nodes: 9 - 4", "REF_VN_IDS 4 9", 1, {2, 2, 5}},
      {"expressions at the centre (2, 1, 2.5)", "REF_VN_X_EQN \"x\" REF_VN_Y_EQN \"0\" REF_VN_Z_EQN \"1\"", 1,
       {2, 0, 1}},
      {"expressions in y and z", "REF_VN_X_EQN \"y*2\" REF_VN_Y_EQN \"z\" REF_VN_Z_EQN \"x+y\"", 1, {2, 2.5, 3}},
      {"two expressions only", "REF_VN_X_EQN \"x\" REF_VN_Y_EQN \"0\"", 0, {}},
  };
  for (const char* type : {"Truss", "Spring"}) {
    for (const Case& c : cases) {
      // kBar comes first so that nodes 4 and 9 and element 1 are there. Its element group names
      // geometry 1 before that geometry is defined, which the reader accepts.
      ZKGeometry* g = read_fresh<ZKGeometry>(std::string(kBar) + "GEOMETRY ID 1 TYPE \"" + type + "\" " + c.items +
                                             "\n");
      ASSERT_NE(g, nullptr) << c.what;
      AB_UM<double, double> v;
      // Starts with the wrong size on purpose: the call has to bring it to three values for answer
      // 1 and to none for answer 0.
      v.SetSize(2, -1);
      EXPECT_EQ(g->calculate_tmp_ref_vn_vector(element(1, 1), model.get(), v), c.answer) << type << ": " << c.what;
      EXPECT_EQ(values(v), c.vn) << type << ": " << c.what;
    }
  }
  // In a plane model the vector has two components, so no stored vector is used.
  ZKGeometry* plane = read_fresh<ZKGeometry>("TASK DIMENSION 2\nGEOMETRY ID 1 TYPE \"Truss\" REF_VN_VECTOR 0 1\n");
  // The vector pointer is filled in even though the answer is USER_REF_VN_NONE, so a caller has to
  // go by the returned value and not by a non-null pointer.
  int head = -1, tail = -1;
  AB_UM<double, double>* vector = nullptr;
  CString *x = nullptr, *y = nullptr, *z = nullptr;
  EXPECT_EQ(plane->use_user_ref_vn(head, tail, vector, x, y, z), ZKGeometry::USER_REF_VN_NONE);
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(values(*vector), (std::vector<double>{0, 1}));
}

TEST_F(TrussSpringGeometryTest, SpringDirectionSchemeAndSynonyms) {
  // Covers the optional word SPRING before DIRECTION, AREA as another word for THICKNESS, and
  // LOCAL followed by GLOBAL, where the later word wins and local_direction ends as 0. The third
  // direction component, which plane input does not give, is 0. With no scheme in the input,
  // scheme 1 is used.
  ZKSpringGeometry* s = read_fresh<ZKSpringGeometry>(
      "TASK DIMENSION 2\nGEOMETRY ID 1 TYPE \"Spring\" SPRING DIRECTION 1 0 LOCAL GLOBAL AREA 0.5\n");
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->direction(1), 1.0);
  EXPECT_DOUBLE_EQ(s->direction(2), 0.0);
  EXPECT_DOUBLE_EQ(s->direction(3), 0.0);
  EXPECT_EQ(s->local_direction, 0);
  // Item 3 is handed out as the text "TRUE" or "FALSE", not as a pointer to the integer
  // local_direction, so it must be cast to a character pointer.
  EXPECT_STREQ(static_cast<const char*>(s->item_ptr(3)), "FALSE");
  EXPECT_DOUBLE_EQ(s->get_thickness(), 0.5);
  EXPECT_EQ(s->use_force_distrib_scheme(), 1);

  // LOCAL may also stand before DIRECTION. With three components, the stored REF_V1_VECTOR is used
  // as the reference normal, unlike in the plane model above.
  s = read_fresh<ZKSpringGeometry>(
      "TASK DIMENSION 3\nGEOMETRY ID 1 TYPE \"Spring\" LOCAL DIRECTION 0 0 1 REF_V1_VECTOR 1 0 0 "
      "SPRING_FORCE_DISTRIB_SCHEME 2\n");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->local_direction, 1);
  EXPECT_STREQ(static_cast<const char*>(s->item_ptr(3)), "TRUE");
  EXPECT_DOUBLE_EQ(s->direction(3), 1.0);
  int head = 0, tail = 0;
  AB_UM<double, double>* vector = nullptr;
  CString *x = nullptr, *y = nullptr, *z = nullptr;
  EXPECT_EQ(s->use_user_ref_vn(head, tail, vector, x, y, z), ZKGeometry::USER_REF_VN_VECTOR);
  EXPECT_EQ(s->use_force_distrib_scheme(), 2);
  ZKSpringGeometry fresh;
  EXPECT_DOUBLE_EQ(fresh.direction(2), 1.0) << "default direction (0, 1, 0)";
  EXPECT_EQ(model->output_register.find_data_attr("SPRING_GEOMETRY", "GEOMETRIES", -1, 0) >= 1, true);
}

// The factors are found through the element's "CCorrosion" data. With null weights the result is
// their plain mean; otherwise factor i is taken with weight w(i). An element without such data
// gives 1.0, no reduction, even when weights are passed.
TEST_F(TrussSpringGeometryTest, CorrosionFollowsThePlaneRule) {
  ZKElement e;
  typedef AB_UM<double, double> Reals;
  AO_UM<Reals, Reals&>* entries = nullptr;
  int index = 0;
  // Sets entries to the array kept in the element's data list, so it has to run before the loop
  // that fills it.
  allocate_object_ptr(e.total_data_list(), "CCorrosion", index, entries, 0);
  // Each factor is an array of one value. Writing at index GetSize() appends it, so 0.8 pairs with
  // w(1) and 0.6 with w(2).
  for (double f : {0.8, 0.6}) {
    Reals entry;
    entry.SetSize(1, -1);
    entry(1) = f;
    entries->SetAtGrowC(entries->GetSize(), entry);
  }
  ZKTrussGeometry truss;
  ZKSpringGeometry spring;
  EXPECT_DOUBLE_EQ(truss.reduction_factor(&e, nullptr), 0.7) << "(0.8 + 0.6) / 2";
  RCV w(2);
  w(1) = 0.25;
  w(2) = 0.75;
  EXPECT_DOUBLE_EQ(spring.reduction_factor(&e, &w), 0.65) << "0.25*0.8 + 0.75*0.6";
  ZKElement clean;
  EXPECT_DOUBLE_EQ(spring.reduction_factor(&clean, &w), 1.0);
}

// Items are numbered from 1 to number_of_items(). A number outside that range gives the label
// "Unknown" and type 0, and item_ptr(11) on the truss is null. The type tells how to cast
// item_ptr: 3 is read as int and 5 as double, while names and equations have 2.
TEST_F(TrussSpringGeometryTest, Items) {
  ZKTrussGeometry* t = read_fresh<ZKTrussGeometry>(
      "TASK DIMENSION 3\nJOINT COORDINATES 3 0 0 0 8 1 0 0\nGEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.1 "
      "REF_VN_IDS 3 8 REF_VN_VECTOR 1 2 3 REF_VN_X_EQN \"x\"\n");
  ASSERT_NE(t, nullptr);
  struct Case {
    int item;
    const char* label;
    int type;
    const char* units;
  };
  const Case truss[] = {{1, "Name           ", 2, "None"}, {2, "RHead", 3, "None"},     {3, "RTail", 3, "None"},
                        {4, "REF_VN_X", 5, "m^2"},         {7, "Ref VN_x Eqn", 2, "m^2"}, {10, "Area", 5, "m^2"},
                        {11, "Unknown", 0, "None"},        {0, "Unknown", 0, "None"}};
  EXPECT_EQ(t->number_of_items(), 10);
  for (const Case& c : truss) {
    EXPECT_STREQ(t->item_label(c.item).GetString(), c.label) << c.item;
    EXPECT_EQ(t->item_type(c.item), c.type) << c.item;
    EXPECT_STREQ(t->item_units(c.item).GetString(), c.units) << c.item;
  }
  // REF_VN_IDS gives the tail first, then the head, which fits the normal being head minus tail.
  EXPECT_EQ(*static_cast<int*>(t->item_ptr(2)), 8) << "head is the second id";
  EXPECT_EQ(*static_cast<int*>(t->item_ptr(3)), 3);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(t->item_ptr(6)), 3.0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(t->item_ptr(10)), 0.1);
  EXPECT_EQ(t->item_ptr(11), nullptr);

  ZKSpringGeometry* s = read_fresh<ZKSpringGeometry>(
      "TASK DIMENSION 2\nGEOMETRY ID 1 TYPE \"Spring\" THICKNESS 0.2 SPRING_FORCE_DISTRIB_SCHEME 2\n");
  ASSERT_NE(s, nullptr);
  // The spring's numbering differs from the truss's: the head is item 7 here and item 2 there, so
  // item numbers can't be shared between the two types.
  const Case spring[] = {{2, "Area/Thick", 5, "m^2/m"}, {3, "Local", 1, "None"},     {4, "Dir X", 5, "m"},
                         {7, "RHead", 3, "None"},       {9, "REF_vn_X", 5, "None"},  {12, "Ref vn_x Eqn", 2, "None"},
                         {15, "DISTR", 3, "None"},      {16, "Unknown", 0, "None"}};
  EXPECT_EQ(s->number_of_items(), 15);
  for (const Case& c : spring) {
    EXPECT_STREQ(s->item_label(c.item).GetString(), c.label) << c.item;
    EXPECT_EQ(s->item_type(c.item), c.type) << c.item;
    EXPECT_STREQ(s->item_units(c.item).GetString(), c.units) << c.item;
  }
  EXPECT_EQ(*static_cast<int*>(s->item_ptr(15)), 2);
  // The label and type of item 9 are given even when no vector was read, so the pointer has to be
  // checked before it is used.
  EXPECT_EQ(s->item_ptr(9), nullptr) << "no vector";
  // Item 5 is the second direction component, 1.0 from the default (0, 1, 0).
  EXPECT_DOUBLE_EQ(*static_cast<double*>(s->item_ptr(5)), 1.0);
}

// Archives of older schemas must still load, and fields that such an archive lacks must be reset
// and not keep what the object held before. Several targets therefore get a stray value first.
TEST_F(TrussSpringGeometryTest, ArchiveFormsAndCopies) {
  ZKTrussGeometry* t = read_fresh<ZKTrussGeometry>(
      "TASK DIMENSION 3\nJOINT COORDINATES 3 0 0 0 8 1 0 0\nGEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.1 "
      "REF_VN_IDS 3 8 REF_VN_VECTOR 1 2 3 REF_VN_X_EQN \"x\" REF_VN_Y_EQN \"y\" REF_VN_Z_EQN \"z\"\n");
  ASSERT_NE(t, nullptr);
  const zk_test::Bytes bytes = stored(*t);
  // The archive opens with two schema numbers of four bytes each: 2, then 1.
  EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + 8), zk_test::cat({zk_test::u32(2), zk_test::u32(1)}));
  ZKTrussGeometry loaded;
  load(loaded, bytes);
  EXPECT_STREQ(loaded.name.GetString(), "bar");
  EXPECT_DOUBLE_EQ(loaded.area, 0.1);
  EXPECT_EQ(loaded.ref_head_node.get_ref_id(), 8);
  EXPECT_EQ(values(loaded.ref_vector), (std::vector<double>{1, 2, 3}));
  EXPECT_STREQ(loaded.ref_z_eqn.GetString(), "z");
  ZKTrussGeometry old;
  old.ref_x_eqn = "old";
  // A truss of schema 1 has the area as its only field of its own; the reference nodes, vector and
  // equations came with schema 2.
  load(old, older(1, *t, [&](CArchive& ar) { ar << t->area; }));
  EXPECT_DOUBLE_EQ(old.area, 0.1);
  EXPECT_EQ(static_cast<int>(old.ref_head_node), 0);
  EXPECT_EQ(old.ref_vector.GetSize(), 0);
  EXPECT_TRUE(old.ref_x_eqn.IsEmpty());
  std::unique_ptr<ZKObject> copy(t->get_copy_constructor_ptr()(*t));
  ZKTrussGeometry* c = dynamic_cast<ZKTrussGeometry*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ref_tail_node.get_ref_id(), 3);
  EXPECT_STREQ(c->ref_y_eqn.GetString(), "y");

  ZKSpringGeometry* s = read_fresh<ZKSpringGeometry>(
      "TASK DIMENSION 3\nJOINT COORDINATES 3 0 0 0 8 1 0 0\nGEOMETRY ID 1 TYPE \"Spring\" THICKNESS 0.2 LOCAL "
      "DIRECTION 1 2 3 REF_V1_IDS 3 8 REF_V1_VECTOR 0 0 1 REF_V1_X_EQN \"x\" SPRING_FORCE_DISTRIB_SCHEME 2\n");
  ASSERT_NE(s, nullptr);
  ZKSpringGeometry back;
  load(back, stored(*s));
  EXPECT_DOUBLE_EQ(back.thickness, 0.2);
  EXPECT_EQ(back.local_direction, 1);
  EXPECT_DOUBLE_EQ(back.direction(3), 3.0);
  EXPECT_EQ(back.ref_head_node.get_ref_id(), 8);
  EXPECT_STREQ(back.ref_x_eqn.GetString(), "x");
  EXPECT_EQ(back.force_distrib_scheme, 2);
  // Schema 2 has no scheme; schema 1 nothing of the reference normal.
  ZKSpringGeometry two;
  // A value the archive does not hold, so the 1 found after loading must have been set by the load
  // itself.
  two.force_distrib_scheme = 5;
  // The writes repeat the field order of schema 2, and the loader depends on it: the direction
  // comes last, after the whole reference normal.
  load(two, older(2, *s, [&](CArchive& ar) {
         ar << s->thickness << s->local_direction;
         s->ref_head_node.Serialize(ar);
         s->ref_tail_node.Serialize(ar);
         s->ref_vector.Serialize(ar);
         ar << s->ref_x_eqn << s->ref_y_eqn << s->ref_z_eqn;
         s->direction.Serialize(ar);
       }));
  EXPECT_EQ(two.force_distrib_scheme, 1);
  EXPECT_EQ(two.ref_tail_node.get_ref_id(), 3);
  EXPECT_DOUBLE_EQ(two.direction(2), 2.0);
  ZKSpringGeometry one;
  // Filled beforehand to show what loading does to an existing vector: its size stays 3 and its
  // values become 0. It is not emptied, so a size above 0 does not mean that the archive gave a
  // vector.
  one.ref_vector.SetSize(3, -1);
  one.ref_vector(1) = 7.0;
  one.ref_x_eqn = "old";
  // In schema 1 the direction follows local_direction directly.
  load(one, older(1, *s, [&](CArchive& ar) {
         ar << s->thickness << s->local_direction;
         s->direction.Serialize(ar);
       }));
  EXPECT_DOUBLE_EQ(one.thickness, 0.2);
  EXPECT_DOUBLE_EQ(one.direction(1), 1.0);
  EXPECT_EQ(values(one.ref_vector), (std::vector<double>{0, 0, 0})) << "the values set to 0";
  EXPECT_TRUE(one.ref_x_eqn.IsEmpty());
  EXPECT_EQ(static_cast<int>(one.ref_head_node), 0);
  ZKSpringGeometry bad;
  // Schema 0 is refused with error 303.
  EXPECT_EQ(zk_test::raised_by([&] { load(bad, older(0, *s, [](CArchive&) {})); }).number, 303);
}

}  // namespace
