// Rigid bodies and inverse rigid bodies: input through the load case, checks, the
// records with their lever-arm terms, warnings and archives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKRaised.h"
#include "ZKSupport/ZKRigidBody.h"

namespace {

using zk_test::raised_by;
using zk_test::Raised;
using Term = std::tuple<int, int, double>;  // master user id, dof, coefficient

// Builds rigid ties in a small model, assembles them, and compares the resulting records term by
// term with hand-computed lever arms. A test adds nodes and a named list, makes a tie through the
// reader or by hand, and calls assemble_lhs_bc, which fills the shared records array. The helpers
// turn those records into plain tuples of user ids, dofs and coefficients. Tests that assemble
// more than once clear records before the passes whose contents they check, because they address
// records by position from 1.
class RigidBodyTest : public BCRecordTest {
 protected:
  // Position of the load case in model->load_cases, as attach_id and the records use it; its user
  // id and name appear in messages.
  int lc = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    lc = add_load_case(1, "L");
    // The ties take their rotation axes from the dimension; the plane test sets it to 2.
    model->dimension = 3;
  }
  // Stores the user ids under a name in constraint_heap, where ties look up their slave or master
  // list by that name. The ids are not checked, so a test may name nodes that do not exist. The
  // list is not freed here; the stored entry keeps the pointer.
  void add_list(const char* name, std::vector<int> ids) {
    auto* list = new AB_UM<int, int>;
    for (int id : ids) list->Add(id);
    AOp_UM<Op_UM<ZKObject*>>& store = model->constraint_heap;
    store.SetSize(store.GetSize() + 1, -1);
    // Positions count from 1, so after growing by one the new size is also the position of the new
    // entry.
    Op_UM<ZKObject*>& entry = store(store.GetSize());
    entry = list;
    entry.data_note(name);
  }
  // Looks the load case up anew at each call, so it follows a model or lc that a test has
  // replaced.
  ZKLoadCase& load_case() { return model->load_cases(lc); }
  // Goes through the load case's own reader, so the item keyword and the numbering of supports are
  // exercised as well as the tie's reader.
  void read(const std::string& text) {
    with_input(text, [&] { load_case().read(model.get()); });
  }
  // Returns support i, counted from 1, as the tie type the test expects. The static_cast first
  // gets a plain ZKSupport pointer from the stored entry, then dynamic_cast checks the real type.
  template <class TIE>
  TIE& support(int i) {
    TIE* t = dynamic_cast<TIE*>(static_cast<ZKSupport*>(load_case().supports(i)));
    EXPECT_NE(t, nullptr);
    return *t;
  }
  // Flattens the master side of a record in its stored order. Masters are given by user id, so
  // expected values do not depend on where a node sits in the model.
  static std::vector<Term> terms(const ZKLhsBC& r) {
    std::vector<Term> t;
    for (int k = 1; k <= r.number_of_masters(); ++k)
      t.emplace_back(r.master_nodes(k).get_ref_id(), r.master_dofs(k), r.master_coefficients(k));
    return t;
  }
  // Compares terms in order, so the same terms in another sequence fail. Ids and dofs must match
  // exactly; coefficients may differ by 1e-14 in absolute terms.
  static void expect_terms(const ZKLhsBC& r, const std::vector<Term>& expected) {
    const std::vector<Term> got = terms(r);
    // The size is checked before indexing. A failure here leaves this helper only, and the calling
    // test goes on.
    ASSERT_EQ(got.size(), expected.size()) << "slave " << r.slave_nodes(1).get_ref_id() << " dof " << r.slave_dofs(1);
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(std::get<0>(got[k]), std::get<0>(expected[k]));
      EXPECT_EQ(std::get<1>(got[k]), std::get<1>(expected[k]));
      EXPECT_NEAR(std::get<2>(got[k]), std::get<2>(expected[k]), 1e-14);
    }
  }
  AO<ZKLhsBC> records;
};

// Master 10 at (1, 2, 3); slave 11 at (4, 6, 11): a = (3, 4, 8); slave 12 at (1, 2, 5):
// a = (0, 0, 2). u_s = u_m + theta x a: x: 5: a_z, 6: -a_y; y: 6: a_x, 4: -a_z;
// z: 4: a_y, 5: -a_x; rotations only the 1.0 term.
TEST_F(RigidBodyTest, ThreeDimensionalSlaveRecordsHoldTheLeverArms) {
  add_node(10, 0x3f, {1.0, 2.0, 3.0});
  add_node(11, 0x3f, {4.0, 6.0, 11.0});
  add_node(12, 0x3f, {1.0, 2.0, 5.0});
  // The list order sets the record order: records 1 to 6 belong to node 11 and 7 to 12 to node 12.
  add_list("S", {11, 12});
  // Bit j - 1 of the mask stands for dof j, so 63 ties six dofs at each of two slaves, which makes
  // 12 records.
  read("RIGID_BODY MASTER_ID 10 SLAVES_SELECTION \"S\" FIX_DOFS 63 END");
  ASSERT_EQ(load_case().number_of_supports(), 1);
  ZKRigidBody& rb = support<ZKRigidBody>(1);
  EXPECT_EQ(rb.fixed_dofs_decoration, 63u);
  EXPECT_EQ(rb.id, 1);
  EXPECT_EQ(rb.master_node.get_ref_id(), 10);
  // Two flags are set so that the test can tell the one-time bit, which assembly clears, from the
  // one that must stay.
  rb.flags = ZKSupport::COPY_DEFORMATION_ONCE | ZKSupport::TOTAL_VALUE_DEFINED;
  rb.reaction_output = 1;
  // The last argument 0 lets warnings through, 1 silences them. The result 1 means that no slave
  // was refused.
  EXPECT_EQ(rb.assemble_lhs_bc(model.get(), records, 0), 1);
  ASSERT_EQ(records.GetSize(), 12);
  // Row j - 1 holds the terms of slave dof j: the master's same dof first, then the rotation
  // terms. For y that is a_x = 3 at dof 6 and then -a_z = -8 at dof 4.
  const std::vector<std::vector<Term>> node11 = {
      {{10, 1, 1.0}, {10, 5, 8.0}, {10, 6, -4.0}}, {{10, 2, 1.0}, {10, 6, 3.0}, {10, 4, -8.0}},
      {{10, 3, 1.0}, {10, 4, 4.0}, {10, 5, -3.0}}, {{10, 4, 1.0}},
      {{10, 5, 1.0}},                              {{10, 6, 1.0}}};
  for (int j = 1; j <= 6; ++j) {
    const ZKLhsBC& r = records(j);
    EXPECT_EQ(r.slave_nodes(1).get_ref_id(), 11);
    EXPECT_EQ(r.slave_dofs(1), j);
    // Assembly leaves the equation number at 0.
    EXPECT_EQ(r.equation_numbers(1), 0);
    EXPECT_EQ(r.value, 0.0);
    expect_terms(r, node11[static_cast<size_t>(j) - 1]);
  }
  // Node 12 has a_y = 0, yet its dof 6 term stays in the record with coefficient 0. The number of
  // terms therefore does not depend on the geometry.
  expect_terms(records(7), {{10, 1, 1.0}, {10, 5, 2.0}, {10, 6, 0.0}});
  // Id, load case, flags and reaction output are copied from the tie to the records of both
  // slaves.
  for (int r = 1; r <= 12; ++r) {
    EXPECT_EQ(records(r).id, 1);
    EXPECT_EQ(records(r).load_case, lc);
    EXPECT_EQ(records(r).flags, ZKSupport::COPY_DEFORMATION_ONCE | ZKSupport::TOTAL_VALUE_DEFINED);
    EXPECT_EQ(records(r).reaction_output, 1);
  }
  // The records above still carry the one-time bit although the tie has lost it, so the flags have
  // to be copied before the bit is cleared.
  EXPECT_EQ(rb.flags, ZKSupport::TOTAL_VALUE_DEFINED);
}

// The tied dofs and the terms that appear by the masks of master and slaves.
TEST_F(RigidBodyTest, MasksChooseTiedDofsAndRotationTerms) {
  struct Case {
    const char* what;
    // Bit j - 1 stands for dof j: 0x7 is the three translations, 0x3f adds the three rotations.
    uint32_t master_mask, slave_mask, fix;
    int records_per_slave;
    // Expected terms of the first record, which ties dof 1 of the slave.
    std::vector<Term> dof1;
  };
  // Master 1 at the origin, slave 2 at (0, 5, 7): a = (0, 5, 7).
  const std::vector<Case> cases = {
      {"FIX 7, six dofs: translations tied with rotation terms", 0x3f, 0x3f, 7, 3, {{1, 1, 1.0}, {1, 5, 7.0}, {1, 6, -5.0}}},
      {"no rotation dofs anywhere: the slave translates", 0x7, 0x7, 63, 3, {{1, 1, 1.0}}},
      {"master only translations, FIX 63 adds the rotations to W", 0x7, 0x3f, 63, 6,
       {{1, 1, 1.0}, {1, 5, 7.0}, {1, 6, -5.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assembly activates dofs at the nodes, so a model reused from the case before would spoil the
    // masks set here. The dimension, load case and list have to be made again with it.
    model = model_with_switches({});
    // The global pointer must follow the replaced model, or code that reads it would still look at
    // the earlier one.
    FE_Model_Ptr.set(model.get());
    model->dimension = 3;
    lc = add_load_case(1, "L");
    add_node(1, c.master_mask, {0.0, 0.0, 0.0});
    add_node(2, c.slave_mask, {0.0, 5.0, 7.0});
    add_list("S", {1, 2, 99});  // the master itself and an id naming no node are passed over
    // This tie does not pass through the reader, so its id, load case, master, list name and mask
    // are set by hand.
    ZKRigidBody rb;
    rb.id = 1;
    rb.load_case.attach_id(lc);
    rb.master_node.attach_id(1);
    rb.slave_list_name = "S";
    rb.fixed_dofs_decoration = c.fix;
    records.RemoveAll();
    // Passing over the master and the unknown id 99 does not count as a failure; the result is
    // still 1.
    EXPECT_EQ(rb.assemble_lhs_bc(model.get(), records, 0), 1);
    // The count follows the fix mask and the slave's mask: 63 & 0x7 = 7 gives 3 records, 63 & 0x3f
    // gives 6. The master's mask does not reduce it, as the last case shows with a master of 0x7.
    ASSERT_EQ(records.GetSize(), c.records_per_slave);
    expect_terms(records(1), c.dof1);
    // The tied dofs become active at master and slave.
    EXPECT_EQ(model->nodes(1).active_dofs & c.fix & c.slave_mask, c.fix & c.slave_mask);
  }
}

// In a plane model the one rotation is dof 6. With a = (3, 4), x takes -a_y = -4 and y takes a_x =
// 3 from it, and dofs 4 and 5 do not appear.
TEST_F(RigidBodyTest, PlaneModelTurnsAboutDofSix) {
  model->dimension = 2;
  add_node(1, 0x23, {1.0, 1.0});  // x, y and the rotation about z
  add_node(2, 0x23, {4.0, 5.0});  // a = (3, 4)
  add_node(3, 0x3, {0.0, 0.0});   // a master without rotation
  add_list("S", {2});
  ZKRigidBody rb;
  rb.id = 1;
  rb.load_case.attach_id(lc);
  rb.master_node.attach_id(1);
  rb.slave_list_name = "S";
  // Bits 0, 1 and 5: the dofs 1, 2 and 6.
  rb.fixed_dofs_decoration = 0x23;
  ASSERT_EQ(rb.assemble_lhs_bc(model.get(), records, 0), 1);
  ASSERT_EQ(records.GetSize(), 3);
  expect_terms(records(1), {{1, 1, 1.0}, {1, 6, -4.0}});
  expect_terms(records(2), {{1, 2, 1.0}, {1, 6, 3.0}});
  // The mask skips dofs 3 to 5, so the third record is the slave's dof 6, which takes the plain
  // 1.0 term.
  expect_terms(records(3), {{1, 6, 1.0}});
  // Without the rotation anywhere only the translations follow.
  rb.master_node.attach_id(3);
  rb.fixed_dofs_decoration = 0x3;
  // Node 2 was made with dof 6. Taking it away leaves neither master 3 nor the slave with a
  // rotation.
  model->nodes(2).active_dofs = 0x3;
  records.RemoveAll();
  ASSERT_EQ(rb.assemble_lhs_bc(model.get(), records, 0), 1);
  ASSERT_EQ(records.GetSize(), 2);
  // The arm is now (4, 5), not zero; the dof 6 term is absent because the rotation is absent.
  expect_terms(records(1), {{3, 1, 1.0}});
  expect_terms(records(2), {{3, 2, 1.0}});
}

// A result of 0 means that something could not be tied, not that nothing was. Records of the
// slaves that could be tied remain, so a caller cannot take 0 to mean an empty array.
TEST_F(RigidBodyTest, FailuresWarnAndKeepWhatWasTied) {
  add_node(10, 0x7, {0.0, 0.0, 0.0});
  add_node(11, 0x7, {1.0, 0.0, 0.0});
  const int local = add_node(12, 0x7, {2.0, 0.0, 0.0});
  // Marks the dofs of node 12 as local while the master's are global. The tie refuses such a pair.
  model->nodes(local).local_dofs = 0x7;
  ZKRigidBody rb;
  rb.id = 1;
  rb.load_case.attach_id(lc);
  // attach_id takes the position in the model, not the user id: position 1 is node 10, which the
  // warning prints.
  rb.master_node.attach_id(1);
  rb.fixed_dofs_decoration = 7;
  rb.slave_list_name = "NONE";
  rb.flags = ZKSupport::COPY_DEFORMATION_ONCE;
  EXPECT_EQ(rb.assemble_lhs_bc(model.get(), records, 0), 0);
  EXPECT_EQ(records.GetSize(), 0);
  // The one-time bit is cleared even by a pass that ties nothing.
  EXPECT_EQ(rb.flags, 0);
  EXPECT_NE(err.str().find("Invalid RIGID_BODY BC, at least one dof of slaves(s) NONE(slaves N/A) :  could not be "
                           "fixed by master: 10,  specified in support id: 1, load case id 1, name: L; BC ignored."),
            std::string::npos)
      << err.str();
  // A list that exists but is empty gets its own remark, "no slaves defined", where a missing one
  // gives "slaves N/A".
  add_list("E", {});
  rb.slave_list_name = "E";
  EXPECT_EQ(rb.assemble_lhs_bc(model.get(), records, 0), 0);
  EXPECT_NE(err.str().find("E(no slaves defined) : "), std::string::npos) << err.str();
  // The refused node 12 comes first, so the records of node 11 prove that the loop goes on after a
  // failure.
  add_list("S", {12, 11});
  rb.slave_list_name = "S";
  EXPECT_EQ(rb.assemble_lhs_bc(model.get(), records, 0), 0);
  ASSERT_EQ(records.GetSize(), 3);  // node 11 is tied, node 12 is reported
  EXPECT_EQ(records(1).slave_nodes(1).get_ref_id(), 11);
  // The warning prints both ids of the list, although node 11 was tied.
  EXPECT_NE(err.str().find("S(mixing local/global nodes) :  12 11 could not be fixed by master: 10"),
            std::string::npos)
      << err.str();
  // Quiet: no warning, the same result.
  const std::string before = err.str();
  records.RemoveAll();
  // Quiet mode changes the output alone: the result is 0 as before, and the collected text must
  // not grow.
  EXPECT_EQ(rb.assemble_lhs_bc(model.get(), records, 1), 0);
  EXPECT_EQ(err.str(), before);
}

// The stored mask is the fixed bits without the released ones: 7 less 4 gives 3, and 63 less 56
// gives 7. The words may come in either order, in singular or plural. An item without master or
// list adds no support and raises nothing.
TEST_F(RigidBodyTest, ReadMasksAndItemsWithoutMaster) {
  add_node(10, 0x3f);
  struct Case {
    const char* input;
    int supports;
    // Compared when a support was made; the rows with 0 supports leave it unused.
    uint32_t mask;
  };
  const std::vector<Case> cases = {
      {"RIGID_BODY MASTER_ID 10 SLAVE_SELECTION \"S\" FIX_DOF 7 RELEASE_DOF 4 END", 1, 3u},
      {"RIGID_BODY FIX_DOFS 63 RELEASE_DOFS 56 SLAVE_SELECTION \"S\" MASTER_ID 10 END", 1, 7u},
      {"RIGID_BODY SLAVE_SELECTION \"S\" FIX_DOFS 7 END", 0, 0u},  // no master: nothing, no error
      {"RIGID_BODY MASTER_ID 10 FIX_DOFS 7 END", 0, 0u},            // no list
      // After the first object the next one finds no item words and ends the item.
      {"RIGID_BODY MASTER_ID 10 SLAVE_SELECTION \"S\" FIX_DOFS 1 END", 1, 1u},
      {"RIGID_BODY MASTER_ID 10 SLAVE_SELECTION \"S\" FIX_DOFS 5", 1, 5u},  // the input ends after the number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Reading appends to the supports, so they are cleared to keep the new one at position 1.
    load_case().supports.RemoveAll();
    read(c.input);
    ASSERT_EQ(load_case().number_of_supports(), c.supports);
    if (c.supports > 0) {
      EXPECT_EQ(support<ZKRigidBody>(1).fixed_dofs_decoration, c.mask);
    }
  }
  load_case().supports.RemoveAll();
  // Unlike a missing word, a word with an unreadable value raises 501: here a letter for a number,
  // then a lone minus sign, then a list name without quotes.
  Raised e = raised_by([&] { read("RIGID_BODY MASTER_ID x"); });
  EXPECT_EQ(e.number, 501);
  e = raised_by([&] { read("RIGID_BODY FIX_DOFS -"); });
  EXPECT_EQ(e.number, 501);
  e = raised_by([&] { read("INVERSE_RIGID_BODY MASTER_SELECTION S"); });
  EXPECT_EQ(e.number, 501);
}

// Runs the same faulty settings through the checks of both ties. Masks of no bits and of all bits
// are refused, as are an empty list name and node 0; the last row must pass.
TEST_F(RigidBodyTest, CheckErrors) {
  const int n = add_node(10, 0x3f);
  struct Case {
    uint32_t mask;
    const char* name;
    int node;
    // raised_by gives -1 when nothing was raised; the empty text of that row is found in any
    // string.
    int number;
    const char* text;
  };
  // The message prints the mask as a signed number, so 0xffffffff appears as -1.
  const std::vector<Case> cases = {
      {0u, "S", n, 301, "Invalid fixed_dofs_decoration: 0 specified, in support id: 1, load case id 1, name: L"},
      {0xffffffffu, "S", n, 301, "Invalid fixed_dofs_decoration: -1 specified, in support id: 1"},
      {7u, "", n, 818, "Invalid RIGID_BODY BC, no selection for list of slaves specified in support id: 1, load case "
                       "id 1, name: L."},
      {7u, "S", 0, 301, "Invalid node_id: 0 specified, in support id: 1"},
      {7u, "S", n, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZKRigidBody rb;
    rb.id = 1;
    // The load case must be attached, because the message takes its id and name from it.
    rb.load_case.attach_id(lc);
    rb.master_node.attach_id(c.node);
    rb.fixed_dofs_decoration = c.mask;
    rb.slave_list_name = c.name;
    Raised e = raised_by([&] { rb.check(model.get(), &load_case()); });
    EXPECT_EQ(e.number, c.number);
    EXPECT_NE(e.text.find(c.text), std::string::npos) << e.text;
    ZKInverseRigidBody irb;
    irb.id = 1;
    irb.load_case.attach_id(lc);
    irb.slave_node.attach_id(c.node);
    irb.fixed_dofs_decoration = c.mask;
    irb.master_list_name = c.name;
    e = raised_by([&] { irb.check(model.get(), &load_case()); });
    // The two ties share number 301 for a bad mask or node, but a missing list name is 818 for
    // slaves and 820 for masters.
    EXPECT_EQ(e.number, c.number == 818 ? 820 : c.number);
  }
  // Through the load case: FIX_DOFS 0 read, then the check.
  read("RIGID_BODY MASTER_ID 10 SLAVE_SELECTION \"S\" FIX_DOFS 0 END");
  // The reader accepts a mask of 0 without error; it is refused later, when the load case checks
  // its supports.
  Raised e = raised_by([&] { load_case().check(model.get()); });
  EXPECT_EQ(e.number, 301);
  EXPECT_NE(e.text.find("Invalid fixed_dofs_decoration: 0 specified, in support id: 1, load case id 1, name: L"),
            std::string::npos)
      << e.text;
}

// Input and check errors of both ties name the reader or the check that raised them.
TEST_F(RigidBodyTest, ErrorsNameTheirReaderOrCheck) {
  add_node(10, 0x3f);
  struct Case {
    // Held as a function so that the error arises inside raised_by and not while the table is
    // built.
    std::function<void()> raise;
    const char* source;
  };
  // Apart from the load case both ties keep their defaults, which their checks refuse.
  ZKRigidBody rb;
  rb.load_case.attach_id(lc);
  ZKInverseRigidBody irb;
  irb.load_case.attach_id(lc);
  // The lambdas refer to rb and irb, which live until the end of the test. The source strings are
  // matched exactly as raised, including the inverse check's own spelling.
  const Case cases[] = {
      {[&] { read("RIGID_BODY MASTER_ID x"); }, "Sources/ZKSupport/read(ZKRigidBody)"},
      {[&] { read("INVERSE_RIGID_BODY MASTER_SELECTION S"); }, "Sources/ZKSupport/read(ZKInverseRigidBody)"},
      {[&] { rb.check(model.get(), &load_case()); }, "Sources/ZKSupport/check(ZKRigidBody)"},
      {[&] { irb.check(model.get(), &load_case()); }, "Sources/ZKSupport/check(ZKInversedRigidBody)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    load_case().supports.RemoveAll();
    const Raised e = raised_by(c.raise);
    // Which error it is does not matter here, but -1 would mean that none was raised.
    EXPECT_GT(e.number, 0);
    EXPECT_NE(e.text.find(std::string("file: ") + c.source + ","), std::string::npos) << e.text;
  }
}

// Slave 3 at (0, 0, 0) follows masters 1 at (-1, 0, 0) and 2 at (1, 0, 2): a = x_s - x_g
// = (1, 0, 0) and (-1, 0, -2). Dof 1 takes master 1: 1.0 w, 5: a_z w = 0, 6: -a_y w = 0;
// master 2: 1.0 w, 5: -2 w, 6: 0. Dof 2 takes 6: a_x w, 4: -a_z w.
TEST_F(RigidBodyTest, InverseRigidBodyWeighsItsMasters) {
  add_node(1, 0x3f, {-1.0, 0.0, 0.0});
  add_node(2, 0x3f, {1.0, 0.0, 2.0});
  add_node(3, 0x3f, {0.0, 0.0, 0.0});
  // The slave is in its own master list and is passed over: the records hold terms of nodes 1 and
  // 2 alone.
  add_list("M", {1, 2, 3});
  // The weights go to the masters in list order. FIX_DOFS 3 selects dofs 1 and 2, hence two
  // records.
  read("INVERSE_RIGID_BODY SLAVE_ID 3 MASTERS_SELECTION \"M\" FIX_DOFS 3 MASTER_WEIGHT 0.5 0.5 END");
  ASSERT_EQ(load_case().number_of_supports(), 1);
  ZKInverseRigidBody& irb = support<ZKInverseRigidBody>(1);
  ASSERT_EQ(irb.master_weights.GetSize(), 2);
  EXPECT_EQ(irb.assemble_lhs_bc(model.get(), records, 0), 1);
  ASSERT_EQ(records.GetSize(), 2);
  EXPECT_EQ(records(1).slave_nodes(1).get_ref_id(), 3);
  expect_terms(records(1), {{1, 1, 0.5}, {1, 5, 0.0}, {1, 6, 0.0}, {2, 1, 0.5}, {2, 5, -1.0}, {2, 6, 0.0}});
  // For master 2, a_x w = -1 * 0.5 = -0.5 at dof 6 and -a_z w = 2 * 0.5 = 1.0 at dof 4.
  expect_terms(records(2), {{1, 2, 0.5}, {1, 6, 0.5}, {1, 4, 0.0}, {2, 2, 0.5}, {2, 6, -0.5}, {2, 4, 1.0}});
  // One weight: the second master weighs 1.
  irb.master_weights.SetSize(1, -1);
  records.RemoveAll();
  EXPECT_EQ(irb.assemble_lhs_bc(model.get(), records, 0), 1);
  // With weight 1 the dof 5 term of master 2 becomes a_z = -2, twice the value before. The weights
  // are not scaled to a sum of 1: here they add up to 1.5.
  expect_terms(records(1), {{1, 1, 0.5}, {1, 5, 0.0}, {1, 6, 0.0}, {2, 1, 1.0}, {2, 5, -2.0}, {2, 6, 0.0}});
  irb.master_list_name = "NONE";
  records.RemoveAll();
  // A missing master list is a warning and a result of 0, as with the rigid body's slave list.
  EXPECT_EQ(irb.assemble_lhs_bc(model.get(), records, 0), 0);
  EXPECT_NE(err.str().find("Invalid INVERSE_RIGID_BODY BC, at least one dof of masters(s) NONE(masters N/A) :  could "
                           "not be used to fixed slave: 3"),
            std::string::npos)
      << err.str();
}

// Stores each tie to bytes and loads them into a fresh object. The nodes are compared by user id,
// which shows that the loaded reference leads to the same node.
TEST_F(RigidBodyTest, ArchivesKeepEveryField) {
  const int n = add_node(10, 0x3f);
  ZKRigidBody rb;
  rb.id = 2;
  rb.load_case.attach_id(lc);
  rb.master_node.attach_id(n);
  rb.fixed_dofs_decoration = 0x23;
  rb.slave_list_name = "FLOOR";
  rb.flags = 1;
  ZKRigidBody rb2;
  zk_test::load(zk_test::store(rb), rb2);
  EXPECT_EQ(rb2.id, 2);
  EXPECT_EQ(rb2.master_node.get_ref_id(), 10);
  EXPECT_EQ(rb2.fixed_dofs_decoration, 0x23u);
  EXPECT_STREQ(rb2.slave_list_name.GetString(), "FLOOR");
  EXPECT_EQ(rb2.flags, 1);
  ZKInverseRigidBody irb;
  irb.slave_node.attach_id(n);
  irb.master_list_name = "M";
  irb.fixed_dofs_decoration = 7;
  // Two different weights, so that a lost or swapped entry would show.
  irb.master_weights.Add(0.25);
  irb.master_weights.Add(0.75);
  ZKInverseRigidBody irb2;
  zk_test::load(zk_test::store(irb), irb2);
  EXPECT_EQ(irb2.slave_node.get_ref_id(), 10);
  EXPECT_STREQ(irb2.master_list_name.GetString(), "M");
  ASSERT_EQ(irb2.master_weights.GetSize(), 2);
  EXPECT_EQ(irb2.master_weights(2), 0.75);
  // Copies take every field.
  ZKInverseRigidBody copy(irb);
  EXPECT_EQ(copy.master_weights.GetSize(), 2);
  EXPECT_EQ(copy.fixed_dofs_decoration, 7u);
}

}  // namespace
