// ELEMENT TYPE: placeholder expansion, keyword effects on new and existing definitions,
// and the unregistered-name error.
#include <gtest/gtest.h>

#include "ElementTestFixture.h"

// Feeds ELEMENT TYPE command texts to the reader and checks the definitions that end up in the
// model, with the host classes registered here by name as the types to create. A type text and the
// model's space type expand to a class name and a node mask; the class is looked up by that name,
// and the new object takes the mask, flags and gamma values. Definitions are fetched with def(n)
// by position, while the ID of the command is kept separately as a reference id. Within a test the
// commands build on each other, so their order matters.
ZK_IMPLEMENT_OBJECT(ZKTestHostIsoQuad4_2D, TestElementTypeBase, 1)
ZK_IMPLEMENT_OBJECT(ZKTestHostIsoQuad4_3D, TestElementTypeBase, 1)
ZK_IMPLEMENT_OBJECT(ZKTestHostIsoTruss2_2D, TestElementTypeBase, 1)
ZK_IMPLEMENT_OBJECT(ZKTestHostIsoTruss2_3D, TestElementTypeBase, 1)
ZK_IMPLEMENT_OBJECT(ZKTestHostBeam_2D, TestElementTypeBase, 1)
ZK_IMPLEMENT_OBJECT(ZKTestHostBeam_3D, TestElementTypeBase, 1)
ZK_IMPLEMENT_OBJECT(ZKTestHostIsoBrick20_3D, TestElementTypeBase, 1)
ZK_IMPLEMENT_OBJECT(ZKTestHostIsoQuad3_2D, TestElementTypeBase, 1)
ZK_IMPLEMENT_OBJECT(ZKTestHostIsoQuad2_2D, TestElementTypeBase, 1)

namespace {

// One expansion: text and space_type go in, class_name and mask must come out.
struct ExpansionCase {
  const char* name;
  const char* text;
  int space_type;
  const char* class_name;
  unsigned mask;
};

// Mask bit k (value 1 << (k-1)) for an X at position k after "<".
const ExpansionCase kExpansion[] = {
    {"quad_2d", "ZKTestHostIsoQuad<xxxx>", 2, "ZKTestHostIsoQuad4_2D", 0xF},
    {"quad_3d", "ZKTestHostIsoQuad<xxxx>", 3, "ZKTestHostIsoQuad4_3D", 0xF},
    {"quad_explicit_suffix", "ZKTestHostIsoQuad<xxxx>_2D", 3, "ZKTestHostIsoQuad4_2D", 0xF},
    {"truss_2d", "ZKTestHostIsoTruss<xx>", 2, "ZKTestHostIsoTruss2_2D", 0x3},
    {"truss_3d", "ZKTestHostIsoTruss<xx>", 3, "ZKTestHostIsoTruss2_3D", 0x3},
    {"beam_2d", "ZKTestHostBeam", 2, "ZKTestHostBeam_2D", 0},
    {"beam_3d", "ZKTestHostBeam", 3, "ZKTestHostBeam_3D", 0},
    {"no_placeholder_suffix_kept", "ZKTestHostIsoBrick20_3D", 2, "ZKTestHostIsoBrick20_3D", 0},
    {"brick_by_space", "ZKTestHostIsoBrick20", 3, "ZKTestHostIsoBrick20_3D", 0},
    {"mixed_case_marks", "ZKTestHostIsoQuad<xXx>", 2, "ZKTestHostIsoQuad3_2D", 0x7},
    {"gap_in_marks", "ZKTestHostIsoQuad<x0x>", 2, "ZKTestHostIsoQuad2_2D", 0x5},
    {"no_closing_bracket", "ZKTestHostIsoQuad<x0x", 2, "ZKTestHostIsoQuad2_2D", 0x5},
    {"suffix_no_case", "ZKTestHostIsoQuad<xx>_asym", 2, "ZKTestHostIsoQuad2_asym", 0x3},
    {"other_space_no_suffix", "ZKTestHostBeam", 7, "ZKTestHostBeam", 0},
};

// The digit in the class name is the number of marks, while the mask keeps their positions:
// "<x0x>" gives 2 and 1 + 4 = 0x5. Space type 2 or 3 adds _2D or _3D only when the text brings no
// suffix of its own, so "<xxxx>_2D" stays 2D in a 3D space, and space type 7 adds nothing.
TEST(ElementTypeDefExpansion, NamesAndMasks) {
  for (const ExpansionCase& c : kExpansion) {
    unsigned mask = 0;
    const CString name = ZKElementTypeDef::expand_type_name(c.text, c.space_type, mask);
    EXPECT_STREQ(name.GetString(), c.class_name) << c.name;
    EXPECT_EQ(mask, c.mask) << c.name;
  }
}

using ElementTypeDefTest = ElementTypeModelTest;

// The command creates the object of the expanded class in 2D and 3D models.
TEST_F(ElementTypeDefTest, CreatesExpandedClassWithMaskAndName) {
  struct Case {
    int space;
    const char* text;
    const char* class_name;
    unsigned mask;
  };
  const Case cases[] = {{2, "ZKTestHostIsoQuad<xxxx>", "ZKTestHostIsoQuad4_2D", 0xF},
                        {3, "ZKTestHostIsoQuad<xxxx>", "ZKTestHostIsoQuad4_3D", 0xF},
                        {2, "ZKTestHostIsoTruss<xx>", "ZKTestHostIsoTruss2_2D", 0x3},
                        {3, "ZKTestHostIsoTruss<xx>", "ZKTestHostIsoTruss2_3D", 0x3},
                        {2, "ZKTestHostBeam", "ZKTestHostBeam_2D", 0},
                        {3, "ZKTestHostBeam", "ZKTestHostBeam_3D", 0}};
  int id = 1;
  for (const Case& c : cases) {
    // Must be set before the command is read, because the same text gives a _2D or a _3D class
    // depending on it.
    model->space_type = c.space;
    read_element_type("ID " + std::to_string(id) + " TYPE \"" + c.text + "\" NAME \"n\"");
    // The id doubles as the position here only because the cases use 1, 2, 3 and so on in order of
    // creation.
    ZKElementType* type = def(id).element_type();
    ASSERT_NE(type, nullptr) << c.text;
    EXPECT_STREQ(type->ClassName(), c.class_name);
    // The object remembers the text as typed, placeholder included, although its class name is the
    // expanded one.
    EXPECT_STREQ(type->eltype_name.GetString(), c.text);
    EXPECT_EQ(static_cast<TestElementTypeBase*>(type)->preset_mask, c.mask);
    EXPECT_STREQ(def(id).element_type_def_name().GetString(), "n");
    ++id;
  }
}

// Keywords on a new definition, GAMMA_REF before TYPE, PREPARE_CALCULATION deferred.
TEST_F(ElementTypeDefTest, NewDefinitionTakesCollectedValues) {
  // GAMMA_REF comes before the type object exists, so its value has to be held until TYPE has
  // created one; GAMMA_COEFF covers the opposite order.
  read_element_type(
      "ID 7 GAMMA_REF 2.5 PREPARE_CALCULATION SEMINONLINEAR INITIAL_STRESS_ONLY_INTO_SOLID "
      "IGNORE_ELEMENT_TYPE_EXCEPTION TYPE \"ZKTestHostIsoQuad<xxxx>\" GAMMA_COEFF 3");
  auto* type = static_cast<TestElementTypeBase*>(def(1).element_type());
  ASSERT_NE(type, nullptr);
  // ID 7 is the first definition, so it sits at position 1.
  EXPECT_EQ(def(1).id.get_ref_id(), 7);
  EXPECT_EQ(type->linearity, ZK_ELTYPE_SEMINONLINEAR);
  // Two flag keywords in one command add up: 0x2 | 0x20 = 0x22.
  EXPECT_EQ(type->processing_flags, 0x2 | 0x20);
  EXPECT_DOUBLE_EQ(type->gamma_ref, 2.5);
  EXPECT_DOUBLE_EQ(type->gamma_coeff, 3.0);
  // Exactly one call, with argument 1, even though the keyword stands before TYPE.
  EXPECT_EQ(type->prepare_calls, std::vector<int>({1}));
}

// Commands with the same ID modify the stored definition.
TEST_F(ElementTypeDefTest, LaterCommandsModifyTheExistingDefinition) {
  read_element_type(
      "ID 1 TYPE \"ZKTestHostIsoQuad<xxxx>\" INITIAL_STRAIN_ONLY_INTO_SOLID INITIAL_STRAIN_ONLY_INTO_REINF");
  ZKElementType* type = def(1).element_type();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->processing_flags, 0x5);

  // Without TYPE the command changes the stored object and leaves what it does not mention.
  read_element_type("ID 1 LINEAR");
  EXPECT_EQ(def(1).element_type()->linearity, ZK_ELTYPE_LINEAR);
  EXPECT_EQ(def(1).element_type()->processing_flags, 0x5);  // no flag keyword came

  // A flag keyword in a later command replaces the earlier set instead of adding to it: 0x5
  // becomes 0x10, not 0x15.
  read_element_type("ID 1 IGNORE_NEGATIVE_JACOBIAN");
  EXPECT_EQ(def(1).element_type()->processing_flags, 0x10);  // from the start value 0
  EXPECT_EQ(def(1).element_type()->linearity, ZK_ELTYPE_LINEAR);

  read_element_type("ID 1 DEFAULT_PROCESSING GAMMA_COEFF 4");
  EXPECT_EQ(def(1).element_type()->processing_flags, 0);
  EXPECT_DOUBLE_EQ(def(1).element_type()->gamma_coeff, 4.0);
  // GAMMA_REF was never given, so the value is still 1.0.
  EXPECT_DOUBLE_EQ(def(1).element_type()->gamma_ref, 1.0);
  EXPECT_EQ(number_of_definitions(), 1);
}

// The reader stops at ELEMENT, which is not one of its keywords, without consuming it, so whoever
// reads next still finds it.
TEST_F(ElementTypeDefTest, CommandEndsAtFirstOtherWordWhichStays) {
  EngineInput input("ID 3 TYPE \"ZKTestHostBeam\" ELEMENT GROUP");
  ZKElementTypeDef d;
  d.read();
  EXPECT_EQ(input.next_word(), "ELEMENT");
}

// NAME "second" is read before TYPE fails, so the new name must not reach the stored definition
// until the whole command has succeeded. The message shows the expanded name: two marks in a 2D
// model turn ZKNoSuch<xx> into ZKNoSuch2_2D.
TEST_F(ElementTypeDefTest, UnregisteredNameReports506AndLeavesDefinitionsUnchanged) {
  read_element_type("ID 1 NAME \"first\" TYPE \"ZKTestHostIsoQuad<xxxx>\"");
  ZKElementType* before = def(1).element_type();
  RaisedError r = raised([&] { read_element_type("ID 1 NAME \"second\" TYPE \"ZKNoSuch<xx>\""); });
  EXPECT_EQ(r.number, 506);
  EXPECT_NE(r.text.find("Illegal (unregistered) entity: ZKNoSuch2_2D"), std::string::npos) << r.text;
  EXPECT_EQ(errors.str(), "\n\n ***Error - class not IMPLEMENTed SERIAL: ZKNoSuch2_2D\n\n");
  EXPECT_EQ(number_of_definitions(), 1);
  // The same pointer shows that the old type object was neither deleted nor rebuilt.
  EXPECT_EQ(def(1).element_type(), before);
  EXPECT_STREQ(def(1).element_type_def_name().GetString(), "first");
  EXPECT_STREQ(def(1).element_type()->ClassName(), "ZKTestHostIsoQuad4_2D");
}

// A failed command with a new ID leaves neither a definition nor an id cell behind; the
// same ID is free for the next command.
TEST_F(ElementTypeDefTest, FailedNewDefinitionLeavesTheModelAsItWas) {
  read_element_type("ID 1 TYPE \"ZKTestHostBeam\"");
  ASSERT_EQ(number_of_definitions(), 1);
  ASSERT_EQ(number_of_id_cells(), 1);
  // The three texts fail at different points: an unregistered class, a word where a number belongs
  // and an unquoted name.
  for (const char* text : {"ID 2 NAME \"x\" TYPE \"ZKNoSuch\"", "ID 2 GAMMA_REF abc", "ID 2 NAME abc"}) {
    RaisedError r = raised([&] { read_element_type(text); });
    EXPECT_NE(r.number, -1) << text;
    EXPECT_EQ(number_of_definitions(), 1) << text;
    EXPECT_EQ(number_of_id_cells(), 1) << text;
    SId<int, int, ZKElementTypeDef> probe;
    // A result of 0 or less means that reference id 2 is unknown to the model.
    EXPECT_LE(probe.get_id(2, 0), 0) << text;
  }
  read_element_type("ID 2 TYPE \"ZKTestHostBeam\"");
  EXPECT_EQ(number_of_definitions(), 2);
  EXPECT_EQ(def(2).id.get_ref_id(), 2);
  EXPECT_STREQ(def(2).element_type()->ClassName(), "ZKTestHostBeam_2D");
}

struct InputErrorCase {
  const char* name;
  const char* text;
  int number;
};
// 501 stands for a value of the wrong kind, 502 for input that ends before the value.
const InputErrorCase kInputErrors[] = {
    {"id_at_end", "ID", 502},          {"id_not_number", "ID abc", 501},
    {"name_not_quoted", "NAME abc", 501}, {"type_not_quoted", "TYPE abc", 501},
    {"gamma_at_end", "GAMMA_REF", 502}, {"gamma_not_number", "GAMMA_COEFF abc", 501},
};

TEST_F(ElementTypeDefTest, InputErrors) {
  for (const InputErrorCase& c : kInputErrors) {
    RaisedError r = raised([&] { read_element_type(c.text); });
    EXPECT_EQ(r.number, c.number) << c.name << ": " << r.text;
  }
}

// The copy owns a separate type object of the same class with the same values, so changing one
// definition's type does not alter the other's.
TEST_F(ElementTypeDefTest, CopyAssignsOrReplacesTheTypeObject) {
  read_element_type("ID 1 NAME \"a\" TYPE \"ZKTestHostBeam\" GAMMA_REF 2");
  ZKElementTypeDef copy(def(1));
  ASSERT_NE(copy.element_type(), nullptr);
  EXPECT_NE(copy.element_type(), def(1).element_type());
  EXPECT_STREQ(copy.element_type()->ClassName(), "ZKTestHostBeam_2D");
  EXPECT_DOUBLE_EQ(copy.element_type()->gamma_ref, 2.0);
  EXPECT_EQ(copy.id.get_ref_id(), 1);
}

TEST_F(ElementTypeDefTest, LabelAndEcho) {
  read_element_type("ID 12 NAME \"walls\" TYPE \"ZKTestHostIsoQuad<xxxx>\"");
  EXPECT_STREQ(def(1).label(model.get()).GetString(), "element type id: 12, name: walls");
  CapturedOutput out;
  def(1).write();
  // The echo prints the internal index 1, whereas the label prints the reference id 12 from the
  // command.
  EXPECT_EQ(out.text(), "\nELEMENT TYPE  ID \n *data_id_ptr: 1  NAME walls  TYPE ZKTestHostIsoQuad<xxxx>");
}

}  // namespace
