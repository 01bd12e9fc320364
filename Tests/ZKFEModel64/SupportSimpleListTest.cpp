// Simple list supports and loads: input, records at each pass, saving, checks, output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKSupport/ZKSimpleListNode.h"

namespace {

// Prepares three nodes whose ids have a gap at 11 and whose dofs differ, so that lists can name
// missing nodes and missing dofs. Tests store a named list, build a support or load that refers to
// it by name, and let it append records to the model's own arrays. A count passed by reference
// runs along with those arrays and must agree with their size.
class SimpleListTest : public BCRecordTest {
 protected:
  int lc = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    lc = add_load_case(1, "L");
    add_node(10, 0x7, {1.0, 2.0, 3.0});
    add_node(12, 0x7, {4.0, 5.0, 6.0});
    add_node(13, 0x3, {7.0, 8.0, 9.0});  // no dof 3
  }
  // A named list of node user ids in the model's store of named objects.
  void add_list(const char* name, std::vector<int> ids) {
    auto* list = new AB_UM<int, int>;
    for (int id : ids) list->Add(id);
    AOp_UM<Op_UM<ZKObject*>>& store = model->constraint_heap;
    // Grows the store by one; its new size is then the position of the new entry, as positions
    // count from 1.
    store.SetSize(store.GetSize() + 1, -1);
    Op_UM<ZKObject*>& entry = store(store.GetSize());
    entry = list;
    entry.data_note(name);
  }
  // Builds a support without the reader. The id and load case are needed for the messages; the
  // value coefficients and flags are left for the test to set.
  ZKSimpleListNodeSupport support(const char* name, int dof) {
    ZKSimpleListNodeSupport s;
    s.id = 1;
    s.load_case.attach_id(lc);
    s.list_name = name;
    s.dof = dof;
    return s;
  }
};

// Value 1 + 2x + 3y at dof 3 of nodes 10 (1 + 2 + 6 = 9) and 12 (1 + 8 + 15 = 24); node 13
// lacks dof 3 and id 11 names no node (message 722); coefficient 0.5.
TEST_F(SimpleListTest, RecordsFollowTheListAndTheCoordinates) {
  add_list("TOP", {10, 11, 12, 13});
  // The dof is given as -3, yet the records hold dof 3: the sign is dropped in assembly.
  ZKSimpleListNodeSupport s = support("TOP", -3);
  s.constant = 1.0;
  s.coeff_x = 2.0;
  s.coeff_y = 3.0;
  s.flags = ZKSupport::COPY_DEFORMATION_ONCE;
  model->supports.GetAtAdd();  // a record made before
  // The count starts at the number of records already there. The new ones follow at positions 2
  // and 3, and the count ends at 3.
  int count = 1;
  s.assemble_lhs_bc(model.get(), 0.5, 0, count);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(model->supports.GetSize(), 3);
  EXPECT_EQ(model->supports(2).slave_nodes(1).get_ref_id(), 10);
  EXPECT_EQ(model->supports(2).slave_dofs(1), 3);
  // The whole value is multiplied by the load-case coefficient: 9 * 0.5 = 4.5.
  EXPECT_DOUBLE_EQ(model->supports(2).value, 4.5);
  EXPECT_EQ(model->supports(3).slave_nodes(1).get_ref_id(), 12);
  EXPECT_DOUBLE_EQ(model->supports(3).value, 12.0);
  EXPECT_EQ(model->supports(3).flags, ZKSupport::COPY_DEFORMATION_ONCE);
  // The one-time flag goes to the records and is then cleared in the support.
  EXPECT_EQ(s.flags, 0);
  // The unknown id is reported, and the pass still goes on to node 12.
  EXPECT_NE(err.str().find("Invalid node_id: 11 specified, in support id: 1"), std::string::npos) << err.str();
}

// Saved records keep the first pass's values: node 10 moves, the second pass (coefficient
// 2) repeats 9 * 2 = 18.
TEST_F(SimpleListTest, SavedRecordsRepeatTheFirstPass) {
  add_list("TOP", {10});
  ZKSimpleListNodeSupport s = support("TOP", 3);
  s.constant = 1.0;
  s.coeff_x = 2.0;
  s.coeff_y = 3.0;
  s.save_records = 1;
  int count = 0;
  s.assemble_lhs_bc(model.get(), 1.0, 0, count);
  EXPECT_DOUBLE_EQ(model->supports(1).value, 9.0);
  // Computed anew, the value would be 1 + 200 + 6 = 207, and 414 with coefficient 2; 18 proves
  // that the saved record was used.
  model->nodes(1).coords(1) = 100.0;
  model->supports.RemoveAll();
  // The count is reset together with the array, since it has to match the array's size on entry.
  count = 0;
  s.assemble_lhs_bc(model.get(), 2.0, 0, count);
  ASSERT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(model->supports(1).value, 18.0);
  ASSERT_EQ(s.saved_records.GetSize(), 1);
  // Values are saved before the coefficient is applied. Otherwise each pass would multiply what
  // the pass before had already scaled.
  EXPECT_DOUBLE_EQ(s.saved_records(1).value, 9.0);
}

TEST_F(SimpleListTest, LoadsTakeTheirTypeAndAMissingListIs325) {
  add_list("ALL", {10, 12});
  ZKSimpleListNodeLoad l;
  l.id = 2;
  l.load_case.attach_id(lc);
  l.list_name = "ALL";
  l.dof = 1;
  l.constant = 5.0;
  l.type = ZKLoad::LUMPED_MASS;
  int count = 0;
  // With the multiplier 0 the other load types would give 0 here; the mass keeps its constant 5.
  l.assemble_rhs_bc(model.get(), 0.0, 0, count);  // a lumped mass ignores the multiplier
  ASSERT_EQ(count, 2);
  EXPECT_EQ(model->rhs_bcs(2).value, 5.0);
  EXPECT_EQ(model->rhs_bcs(2).type, ZKRhsBC::LUMPED_MASS);
  l.list_name = "NONE";
  // A missing list raises an error here, whereas the rigid ties give a warning and go on.
  const Raised e = raised_by([&] { l.assemble_rhs_bc(model.get(), 1.0, 0, count); });
  EXPECT_EQ(e.number, 325);
  EXPECT_NE(e.text.find("List NONE with nodal loads/supports in load case load id: 2"), std::string::npos) << e.text;
}

// The node ids of a list are checked against the model, whose user ids run from 10 to 13: 9 lies
// below and 14 above. The number -1 stands for no error.
TEST_F(SimpleListTest, CheckOfListsIdsAndDof) {
  add_list("IN", {10, 13});
  add_list("LOW", {9, 12});
  add_list("HIGH", {10, 14});
  // Paired below with dof 0, which raises nothing: an empty list passes before its dof matters.
  add_list("EMPTY", {});
  struct Case {
    const char* list;
    int dof;
    int number;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"IN", 1, -1, ""},
      {"IN", 0, 301, "Invalid dof: 0"},
      {"LOW", 1, 301, "Invalid node_id: 9"},
      {"HIGH", 1, 301, "Invalid node_id: 14"},
      {"EMPTY", 0, -1, ""},
      {"NONE", 1, 325, "List NONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ZKSimpleListNodeSupport s = support(c.list, c.dof);
    const Raised e = raised_by([&] { s.check(model.get(), &model->load_cases(lc)); });
    EXPECT_EQ(e.number, c.number) << e.text;
    EXPECT_NE(e.text.find(c.text), std::string::npos) << e.text;
  }
}

TEST_F(SimpleListTest, InputOutputAndArchive) {
  ZKSimpleListNodeSupport s;
  // NEXT is no keyword of this reader and ends it. CONST comes before VALUE, so the later 2.0 must
  // replace 1.0.
  with_input("\"TOP\" DOF 2 CONST 1.0 VALUE 2.0 COEFF_X 1.5 COEFF_Z 3 SAVE_SUPPORT TOTAL_VALUE_DEFINED NEXT",
             [&] { EXPECT_EQ(s.read(), 7); });
  EXPECT_STREQ(s.list_name.GetString(), "TOP");
  EXPECT_EQ(s.dof, 2);
  EXPECT_EQ(s.constant, 2.0);  // VALUE is the same constant as CONST
  EXPECT_EQ(s.coeff_z, 3.0);
  EXPECT_EQ(s.save_records, 1);
  EXPECT_EQ(s.flags, ZKSupport::TOTAL_VALUE_DEFINED);
  std::ostringstream out;
  // The output stream is global, so the old pointer and switch are kept and put back right after
  // write(), before any expectation can print.
  std::ostream* saved = ZKZeltoStreams::zkout1_ptr;
  const int saved_use = ZKZeltoStreams::use_out2;
  ZKZeltoStreams::zkout1_ptr = &out;
  ZKZeltoStreams::use_out2 = 0;
  s.write();
  ZKZeltoStreams::zkout1_ptr = saved;
  ZKZeltoStreams::use_out2 = saved_use;
  // The Y term is printed even with coefficient 0.
  EXPECT_EQ(out.str(), " Simple list nodal support: list name TOP dof 2 value 2 + X * 1.5 + Y * 0");  // no z

  // A saved record is added so that the archive has to carry the array as well as the plain
  // fields.
  s.saved_records.GetAtAdd().value = 7.0;
  ZKSimpleListNodeSupport loaded;
  zk_test::load(zk_test::store(s), loaded);
  EXPECT_STREQ(loaded.list_name.GetString(), "TOP");
  EXPECT_EQ(loaded.coeff_x, 1.5);
  EXPECT_EQ(loaded.save_records, 1);
  ASSERT_EQ(loaded.saved_records.GetSize(), 1);
  EXPECT_EQ(loaded.saved_records(1).value, 7.0);

  ZKSimpleListNodeSupport no_name;
  // The list name must come first; a keyword in its place raises 501. The error is caught inside
  // the lambda, so with_input ends normally.
  with_input("DOF 2", [&] { EXPECT_EQ(raised_by([&] { no_name.read(); }).number, 501); });
}

}  // namespace
