// The material base: elastic matrices in the data heap, copying and archiving, the data
// items, the assertion slots, the component maps and the element/material idealisation
// check with message 343.
#include <gtest/gtest.h>

#include <ostream>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MaterialTestSupport.h"
#include "ZKMaterial/ZKMaterial.h"
#include "MaterialModelFixture.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

using zk_mat_test::is_assertion;
using zk_mat_test::raised_by;

// A material of a given idealisation with its own copy factory.
class IdealisedMaterial : public ZKMaterial {
 public:
  // Order 0 leaves the base without elastic matrices, so a test that needs only an idealisation
  // can leave n out. One that reads a matrix must pass an order or first assign from a material
  // that has one.
  explicit IdealisedMaterial(int ideal = 4, int n = 0) : ZKMaterial(n, 0), ideal_type(ideal) {}
  IdealisedMaterial(const IdealisedMaterial& src) = default;
  int get_material_ideal_type() const override { return ideal_type; }
  // The base's own version raises an assertion, so a material that is to be copied through the
  // pointer has to name its factory here.
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &IdealisedMaterial::copy; }
  // The result is a new heap object that the caller has to delete. The cast is to a reference, so
  // a source of another class throws std::bad_cast instead of giving a half-copied material.
  static ZKObject* copy(const ZKObject& src) {
    return new IdealisedMaterial(dynamic_cast<const IdealisedMaterial&>(src));
  }
  int ideal_type;
};

// Gives the stored matrix itself, not a copy, so the tests write through it to change the
// material. The cast is unchecked: the slot must hold an RMO. Slots count from 1, and a material
// of order 0 has none to pass.
RM& heap_matrix(ZKMaterial& m, int slot) { return *static_cast<RMO*>(get_object_ptr(m.data_heap, slot)); }

TEST(Material, WithoutOrderHasNoElasticMatrices) {
  ZKMaterial m(0, 0);
  // Slot numbers count from 1, so 0 says that there is no matrix. With an order, the stiffness
  // takes slot 1.
  EXPECT_EQ(m.elast_stiff_id, 0);
  EXPECT_EQ(m.elast_compl_id, 0);
  EXPECT_EQ(m.data_heap.GetSize(), 0);
  EXPECT_EQ(m.properties, 0);
  EXPECT_EQ(m.thread_index, 0);
  EXPECT_EQ(ZKMaterial(0, 3).thread_index, 3);
}

TEST(Material, ElasticMatricesAreCopiedOut) {
  ZKMaterial m(6, 0);
  ASSERT_EQ(m.data_heap.GetSize(), 2);
  EXPECT_STREQ(m.data_heap.GetAtF(m.elast_stiff_id).data_note().GetString(), "Elastic material stiffness");
  EXPECT_STREQ(m.data_heap.GetAtF(m.elast_compl_id).data_note().GetString(), "Elastic material compliance");
  // The two matrices get different cells and values, so slots that were mixed up would show. The
  // cells lie off the diagonal, which shows a transposed copy too.
  heap_matrix(m, m.elast_stiff_id)(2, 3) = 7.0;
  heap_matrix(m, m.elast_compl_id)(4, 1) = 0.5;
  // D starts with the wrong size and C with none: elast_stiff and elast_compl must resize their
  // output to the material's order before filling it.
  RM D(1, 1), C;
  m.elast_stiff(D);
  m.elast_compl(C);
  EXPECT_EQ(D.rows(), 6);
  EXPECT_EQ(D.columns(), 6);
  EXPECT_EQ(D(2, 3), 7.0);
  EXPECT_EQ(C(4, 1), 0.5);
  EXPECT_EQ(m.get_elast_stiff()(2, 3), 7.0);
  EXPECT_EQ(m.get_elast_compl()(4, 1), 0.5);
  D(2, 3) = 1.0;  // a copy: the stored matrix keeps its value
  EXPECT_EQ(m.get_elast_stiff()(2, 3), 7.0);
}

TEST(Material, CopyAndAssignmentCopyEveryField) {
  IdealisedMaterial m(1, 3);
  m.name = "masonry";
  m.properties = 0x5;
  m.thread_index = 2;
  heap_matrix(m, m.elast_stiff_id)(1, 1) = 11.0;
  IdealisedMaterial copy(m);
  EXPECT_STREQ(copy.name.GetString(), "masonry");
  EXPECT_EQ(copy.properties, 0x5);
  EXPECT_EQ(copy.thread_index, 2);
  EXPECT_EQ(copy.get_elast_stiff()(1, 1), 11.0);
  // Different addresses prove a deep copy. With a shared matrix, a change of one material would
  // change the other, and the equal values above could not tell the two situations apart.
  EXPECT_NE(&copy.get_elast_stiff(), &m.get_elast_stiff());
  IdealisedMaterial target;
  // The casts select the assignment of ZKObject. The expectations below hold just when that
  // reaches the fields of the material as well. The target was made with order 0, so its heap has
  // to grow from empty during the assignment.
  static_cast<ZKObject&>(target) = static_cast<const ZKObject&>(m);
  EXPECT_STREQ(target.name.GetString(), "masonry");
  EXPECT_EQ(target.elast_compl_id, m.elast_compl_id);
  EXPECT_EQ(target.get_elast_stiff()(1, 1), 11.0);
}

TEST(Material, ArchiveKeepsFieldsButThreadIndex) {
  ZKMaterial m(2, 5);
  m.name = "brick";
  m.properties = 9;
  heap_matrix(m, m.elast_stiff_id)(2, 2) = 3.5;
  const auto bytes = zk_mat_test::store([&](CArchive& ar) { m.Serialize(ar); });
  // Made with order 0, so the slot numbers and matrices checked below can come from nowhere but
  // the archive.
  ZKMaterial back(0, 0);
  zk_mat_test::load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_STREQ(back.name.GetString(), "brick");
  EXPECT_EQ(back.properties, 9);
  EXPECT_EQ(back.elast_stiff_id, m.elast_stiff_id);
  EXPECT_EQ(back.elast_compl_id, m.elast_compl_id);
  EXPECT_EQ(back.get_elast_stiff()(2, 2), 3.5);
  // The stored material had thread index 5. It is not archived, so the loaded one keeps the 0 of
  // its own constructor.
  EXPECT_EQ(back.thread_index, 0);
}

TEST(Material, DataItemsShowTheName) {
  ZKMaterial m(0, 0);
  m.name = "wall";
  EXPECT_STREQ(m.description().GetString(), "Material Data");
  EXPECT_EQ(m.type_of_items(), 7);
  EXPECT_EQ(m.number_of_items(), 1);
  EXPECT_EQ(m.data_format(), 1u);
  EXPECT_STREQ(m.item_label(0).GetString(), "Name           ");
  EXPECT_STREQ(m.item_label(1).GetString(), "Name           ");
  // Indices 0 and 1 both give the single item. Index 2 is past the end and is answered with a
  // placeholder text, type 0 or a null pointer, not with an exception.
  EXPECT_STREQ(m.item_label(2).GetString(), "UNKNOWN");
  EXPECT_EQ(m.item_type(1), 2);
  EXPECT_EQ(m.item_type(2), 0);
  EXPECT_STREQ(m.item_units(1).GetString(), "None");
  EXPECT_STREQ(m.item_units(2).GetString(), "Unknown");
  // This is the address of the member, so a write through it renames the material, and the pointer
  // is good no longer than the material lives.
  EXPECT_EQ(m.item_ptr(1), &m.name);
  EXPECT_EQ(m.item_ptr(2), nullptr);
}

TEST(Material, DeleteContentsEmptiesTheMaterial) {
  ZKMaterial m(3, 0);
  m.name = "x";
  m.properties = 4;
  m.delete_contents();
  EXPECT_TRUE(m.name.IsEmpty());
  EXPECT_EQ(m.data_heap.GetSize(), 0);
  EXPECT_EQ(m.properties, 0);
  // Not the 0 of a new material: after delete_contents the thread index is -1.
  EXPECT_EQ(m.thread_index, -1);
  // A slot number above 0 is therefore no proof of a matrix. After delete_contents the heap is
  // empty, and the number must not be used to reach into it.
  EXPECT_EQ(m.elast_stiff_id, 1);  // the slots keep their numbers
}

TEST(Material, SlotsOfDerivedClassesRaiseAssertion) {
  ZKMaterial m(0, 0);
  // The lambdas hold m by reference and run in the loop below, so m has to outlive the table.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"write", [&] { m.write(); }},
      {"read", [&] { m.read(); }},
      {"create_state", [&] { m.create_state(); }},
      {"calculate_elast_stiff", [&] { m.calculate_elast_stiff(); }},
      {"calculate_elast_compl", [&] { m.calculate_elast_compl(); }},
      {"register_output_data", [&] { m.register_output_data(""); }},
      {"get_copy_constructor_ptr", [&] { m.get_copy_constructor_ptr(); }},
      {"copy_constructor", [&] { ZKMaterial::copy_constructor(m); }},
  };
  // The text "0" is the expression the assertion quotes. is_assertion searches for it within the
  // message, together with number 303 and the module name, and c.first tells which call failed to
  // raise.
  for (const auto& c : calls) EXPECT_TRUE(is_assertion(raised_by(c.second), "0")) << c.first;
}

TEST(Material, ParameterOperationsAcceptNoName) {
  ZKMaterial m(0, 0);
  double value = 3.0;
  int i = 1;
  CString text = "t";
  // The three calls go to the overloads for a double, an int and a text. The base knows no
  // parameter by any name, yet it returns 0 and leaves the value untouched, as the check for 3.0
  // below shows.
  EXPECT_EQ(m.change_parameter("E", value), 0);
  EXPECT_EQ(m.change_parameter("E", i), 0);
  EXPECT_EQ(m.change_parameter("E", text), 0);
  EXPECT_EQ(m.get_parameter("E", value), 0);
  EXPECT_EQ(m.set_parameter("E", value), 0);
  EXPECT_EQ(value, 3.0);
  EXPECT_EQ(m.get_material_ideal_type(), 4);
  EXPECT_EQ(m.get_damping_alpha_coeff(), 0.0);
  EXPECT_EQ(m.is_creep_material(), 0);
}

TEST(Material, ComponentMapsFollowTheIdealisation) {
  IdealisedMaterial plane_stress(1);
  // In plane stress the third stress component is global component 4, so the two maps undo each
  // other: 3 goes to 4 and 4 back to 3.
  EXPECT_EQ(plane_stress.map_stress_ideal_to_global(3), 4);
  EXPECT_EQ(plane_stress.map_stress_global_to_ideal(4), 3);
  // Components count from 1, so 0 is free to say that a global component has no counterpart in the
  // idealisation. Callers must test for it before using the result as an index.
  EXPECT_EQ(plane_stress.map_strain_global_to_ideal(3), 0);
  IdealisedMaterial beam(6);
  EXPECT_EQ(beam.map_strain_ideal_to_global(2), 4);
  // The static form takes the idealisation as an argument and so needs no material.
  EXPECT_EQ(ZKMaterial::map_stress_global_to_ideal(2, 3), 4);
}

// ---------------------------------------------------------------------------------
// The idealisation check.

struct CheckCase {
  const char* name;
  // Element and material idealisations are numbered separately: 5 is BRICK for an element, while
  // THREE_D is 4 for a material. Swapped arguments would still compile.
  int element_ideal;
  int material_ideal;
  bool accepted;
};
// googletest finds this by argument-dependent lookup. Without it a failing case is printed as raw
// bytes, among them the pointer of its name.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const std::vector<CheckCase> kChecks = {
    {"brick_three_d", 5, 4, true},
    {"brick_plane_stress", 5, 1, false},
    {"plane_2d_plane_strain", 1, 2, true},
    {"plane_3d_one_d", 3, 0, false},
    {"axisymmetric_axisym", 4, 3, true},
    {"axisymmetric_plane_stress", 4, 1, false},
    {"truss_one_d", 6, 0, true},
    {"truss_asym_three_d", 15, 4, true},
    {"truss_shell", 7, 5, false},
    {"beam_3d_three_d", 9, 4, false},
    {"gap_2d_gap_2d", 10, 9, true},
    {"gap_3d_gap_2d", 11, 9, false},
    {"layered_shell_shell", 12, 5, true},
    {"layered_shell_2d_one_d", 18, 0, true},
    {"layered_shell_3d_shell", 16, 5, false},
    {"beam_nl_3d_beam", 13, 6, true},
    {"beam_nl_1d_plane_stress", 17, 1, false},
    {"unknown_element", 19, 4, false},
    {"unknown_material", 5, 11, false},
};

class IdealCheck : public ::testing::TestWithParam<CheckCase> {};
TEST_P(IdealCheck, AcceptsOrRaises343) {
  const CheckCase& c = GetParam();
  const IdealisedMaterial m(c.material_ideal);
  // This suite sets up no model of its own, so it checks number and module but not the ids in the
  // text. The exact text is left to IdealCheckMessage.
  const auto r = raised_by([&] { m.check_elem_and_mater_ideal_types(1, 1, c.element_ideal); });
  EXPECT_EQ(r.raised, !c.accepted) << r.text;
  if (r.raised) {
    EXPECT_EQ(r.number, 343);
    EXPECT_EQ(r.module, "ZKFEModel");
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, IdealCheck, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// The message names both idealisations and the user's group and element ids, which the
// model's maps give: group internal 1 is id 10, element internal 2 of it is id 205.
class IdealCheckMessage : public zk_mat_test::MaterialModelTest {
 protected:
  // The base has to run first, since add_group needs its model.
  void SetUp() override {
    MaterialModelTest::SetUp();
    model->add_group(10, {204, 205});
  }
  // Keeps the first line of a message. Without a line break find returns npos, and substr then
  // gives the whole text.
  static std::string prefix_of(const std::string& text) { return text.substr(0, text.find('\n')); }
};

TEST_F(IdealCheckMessage, ExactTextOf343) {
  const IdealisedMaterial three_d(4);
  const auto r = raised_by([&] { three_d.check_elem_and_mater_ideal_types(1, 2, 9); });
  EXPECT_EQ(r.kind, "ZKFEModelExc");
  EXPECT_EQ(prefix_of(r.text),
            "ZKFEModelExc: Material idealisation THREE_D and element idealisation BEAM_3D are not compatible in "
            "group 10 element 205.");
  // Number 11 has no name, so the message says UNKNOWN for the material while the element is still
  // named. The case after it does the reverse with element number 0.
  const IdealisedMaterial beyond(11);
  const auto u = raised_by([&] { beyond.check_elem_and_mater_ideal_types(1, 1, 5); });
  EXPECT_EQ(prefix_of(u.text),
            "ZKFEModelExc: Material idealisation UNKNOWN and element idealisation BRICK are not compatible in "
            "group 10 element 204.");
  const IdealisedMaterial plane(1);
  const auto e = raised_by([&] { plane.check_elem_and_mater_ideal_types(1, 1, 0); });
  EXPECT_EQ(prefix_of(e.text),
            "ZKFEModelExc: Material idealisation PLANE_STRESS and element idealisation UNKNOWN are not compatible "
            "in group 10 element 204.");
}

TEST(MaterialLabel, NamesInputIdAndName) {
  ZKMaterial m(0, 0);
  m.name = "mortar";
  // Without a model the smart id is a plain number: its stored value is the input id.
  m.id.attach_id(7);
  EXPECT_STREQ(m.label(nullptr).GetString(), "material id: 7, name: mortar");
}

}  // namespace
