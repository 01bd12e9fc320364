// Simple node supports and loads: their records, prescribed values, checks and archives.
#include <gtest/gtest.h>

#include <string>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKLoad/ZKSimpleNodeLoad.h"
#include "ZKSupport/ZKSimpleNodeSupport.h"

namespace {

// Gives the tests one node with six dofs in one load case. Supports and loads are filled in by
// hand and then either assembled into a local record array, asked for their prescribed value,
// checked, or archived. A support or load makes a single record from its own fields, without a
// list or coordinates.
class SimpleNodeTest : public BCRecordTest {
 protected:
  // Both are positions in the model, as attach_id takes them; the user ids are 3 and 7.
  int lc = 0, n7 = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    lc = add_load_case(3, "C");
    n7 = add_node(7, 0x3f, {1.0, 2.0, 3.0});
  }
};

TEST_F(SimpleNodeTest, SupportMakesOneRecordAndClearsCopyOnce) {
  ZKSimpleNodeSupport s;
  s.id = 2;
  s.load_case.attach_id(lc);
  s.node.attach_id(n7);
  s.dof = 2;
  s.value = 0.5;
  s.flags = ZKSupport::COPY_DEFORMATION_ONCE | ZKSupport::USE_CURRENT_COORDS;
  s.type = ZKSupport::VELOCITY;
  s.reaction_output = 1;
  AO<ZKLhsBC> records;
  records.GetAtAdd();  // a record of an earlier support stays
  // The result is 1 for success, not the size of the array, which is 2 by then.
  EXPECT_EQ(s.assemble_lhs_bc(records, 0), 1);
  ASSERT_EQ(records.GetSize(), 2);
  const ZKLhsBC& r = records(2);
  EXPECT_EQ(r.id, 2);
  EXPECT_EQ(r.load_case, lc);
  ASSERT_EQ(r.number_of_slaves(), 1);
  // The cast gives the node's position; get_ref_id() would give 7.
  EXPECT_EQ(static_cast<int>(r.slave_nodes(1)), n7);
  EXPECT_EQ(r.slave_dofs(1), 2);
  EXPECT_EQ(r.equation_numbers(1), 0);
  // A simple support prescribes a value and follows no other node, so its record has no master.
  EXPECT_EQ(r.number_of_masters(), 0);
  EXPECT_EQ(r.value, 0.5);
  // The record keeps both bits, 4 for the one-time copy and 1 for current coordinates, while the
  // support loses the 4 afterwards.
  EXPECT_EQ(r.flags, 5);
  EXPECT_EQ(r.type, ZKSupport::VELOCITY);
  EXPECT_EQ(r.reaction_output, 1);
  EXPECT_EQ(s.flags, ZKSupport::USE_CURRENT_COORDS);
}

// A total of 0.01 on a node whose y moved by 0.004 leaves 0.006.
TEST_F(SimpleNodeTest, TotalValuesLessWhatIsReached) {
  // Moves the current coordinate only, from 2.0 to 2.004; the difference from the starting
  // position is what the node has reached.
  model->nodes(n7).coords(2) += 0.004;
  ZKSimpleNodeSupport s;
  s.node.attach_id(n7);
  s.dof = 2;
  s.value = 0.01;
  // Without the total flag the value is an increment and comes back unchanged.
  EXPECT_EQ(s.get_prescribed_value(), 0.01);
  s.flags = ZKSupport::TOTAL_VALUE_DEFINED;
  EXPECT_NEAR(s.get_prescribed_value(), 0.006, 1e-15);

  // The external loads are held by node position, with one entry per dof inside.
  model->global_external_loads.SetSize(model->nodes.GetSize(), -1);
  RCV& f = model->global_external_loads(n7);
  f.SetSize(6, 1);
  f.zero();
  f(3) = 4.0;
  ZKSimpleNodeLoad l;
  l.node.attach_id(n7);
  l.dof = 3;
  l.value = 10.0;
  EXPECT_EQ(l.get_prescribed_value(), 10.0);
  l.total_value = 1;
  // The load already acting at dof 3 is 4, so 10 - 4 = 6 remains. Loads choose this by
  // total_value, supports by a flag bit.
  EXPECT_EQ(l.get_prescribed_value(), 6.0);
}

TEST_F(SimpleNodeTest, LoadMakesOneRecordWithItsType) {
  ZKSimpleNodeLoad l;
  l.id = 1;
  l.load_case.attach_id(lc);
  l.node.attach_id(n7);
  l.dof = 1;
  l.value = -3.0;
  // The load's type has to arrive as the matching type of the record, which belongs to a different
  // class.
  l.type = ZKLoad::LUMPED_MASS;
  AO<ZKRhsBC> records;
  l.assemble_rhs_bc(records);
  ASSERT_EQ(records.GetSize(), 1);
  EXPECT_EQ(records(1).id, 1);
  EXPECT_EQ(records(1).load_case, lc);
  ASSERT_EQ(records(1).number_of_nodes(), 1);
  EXPECT_EQ(static_cast<int>(records(1).nodes(1)), n7);
  EXPECT_EQ(records(1).dofs(1), 1);
  EXPECT_EQ(records(1).equation_numbers(1), 0);
  // The value is stored with its sign and without any load-case multiplier.
  EXPECT_EQ(records(1).value, -3.0);
  EXPECT_EQ(records(1).type, ZKRhsBC::LUMPED_MASS);
}

TEST_F(SimpleNodeTest, CheckNeedsAModelNodeAndAPositiveDof) {
  ZKSimpleNodeSupport s;
  s.id = 1;
  s.load_case.attach_id(lc);
  s.dof = 1;
  // No node is attached yet, so the id is 0. The node is tested with a valid dof first, so each
  // error has one cause.
  Raised e = raised_by([&] { s.check(model.get(), &model->load_cases(lc)); });
  EXPECT_EQ(e.number, 301);
  EXPECT_NE(e.text.find("Invalid node_id: 0 specified, in support id: 1, load case id 3, name: C"), std::string::npos)
      << e.text;
  s.node.attach_id(n7);
  // With node and dof valid nothing is raised, which raised_by reports as -1.
  EXPECT_EQ(raised_by([&] { s.check(model.get(), &model->load_cases(lc)); }).number, -1);
  s.dof = 0;
  e = raised_by([&] { s.check(model.get(), &model->load_cases(lc)); });
  EXPECT_NE(e.text.find("Invalid dof: 0 specified"), std::string::npos) << e.text;
  ZKSimpleNodeLoad l;
  l.id = 4;
  l.load_case.attach_id(lc);
  l.node.attach_id(n7);
  l.dof = -1;
  // The load case argument may be null here: the message takes its id and name from the load's own
  // load_case.
  e = raised_by([&] { l.check(model.get(), nullptr); });
  EXPECT_NE(e.text.find("Invalid dof: -1 specified, in load id: 4, load case id 3, name: C"), std::string::npos)
      << e.text;
}

TEST_F(SimpleNodeTest, ArchivesKeepEveryFieldAndOldLoadsAreIncremental) {
  ZKSimpleNodeSupport s;
  s.id = 2;
  s.load_case.attach_id(lc);
  s.node.attach_id(n7);
  s.dof = 4;
  s.value = 0.125;
  s.flags = 8;
  ZKSimpleNodeSupport s2;
  zk_test::load(zk_test::store(s), s2);
  EXPECT_EQ(s2.id, 2);
  // The user id is compared, so the loaded reference must still lead to node 7.
  EXPECT_EQ(s2.node.get_ref_id(), 7);
  EXPECT_EQ(s2.dof, 4);
  EXPECT_EQ(s2.value, 0.125);
  EXPECT_EQ(s2.flags, 8);

  ZKSimpleNodeLoad l;
  l.node.attach_id(n7);
  l.dof = 2;
  l.value = 1.5;
  l.total_value = 1;
  // The bytes are kept, because the older layout below is made by editing them.
  zk_test::Bytes bytes = zk_test::store(l);
  ZKSimpleNodeLoad l2;
  zk_test::load(bytes, l2);
  EXPECT_EQ(l2.total_value, 1);
  EXPECT_EQ(l2.value, 1.5);
  // Schema 1 ends after the value.
  bytes[0] = 1;
  // The total_value switch is the last field and takes 4 bytes; they are cut so that the data ends
  // where schema 1 ends.
  bytes.resize(bytes.size() - 4);
  ZKSimpleNodeLoad l3;
  // Set to 1 beforehand, so that the 0 afterwards proves that loading an old archive resets the
  // field and does not just leave it alone.
  l3.total_value = 1;
  zk_test::load(bytes, l3);
  EXPECT_EQ(l3.total_value, 0);
  EXPECT_EQ(l3.dof, 2);
}

}  // namespace
