// Complex node supports and loads: input through the load case, the direct and the
// list form of their records, checks, output and archives.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKRaised.h"
#include "ZKSupport/ZKComplexNode.h"
#include "ZKUtils/ZKIStream.h"

namespace {

using zk_test::raised_by;
using zk_test::Raised;
using Term = std::tuple<int, int, double>;  // master user id, dof, coefficient

class ComplexNodeTest : public BCRecordTest {
 protected:
  int lc = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    lc = add_load_case(2, "C");
    model->dimension = 3;
    for (int id = 1; id <= 6; ++id) add_node(id, 0x7, {static_cast<double>(id), 10.0 * id, 0.5 * id});
  }
  template <class LIST>
  void add_list(const char* name, const std::vector<typename LIST::value_type>& values) {
    auto* list = new LIST;
    for (auto v : values) list->Add(v);
    AOp_UM<Op_UM<ZKObject*>>& store = model->constraint_heap;
    store.SetSize(store.GetSize() + 1, -1);
    Op_UM<ZKObject*>& entry = store(store.GetSize());
    entry = list;
    entry.data_note(name);
  }
  void ints(const char* name, const std::vector<int>& v) { add_list<AB_UM<int, int>>(name, v); }
  void reals(const char* name, const std::vector<double>& v) { add_list<AB_UM<double, double>>(name, v); }
  ZKLoadCase& load_case() { return model->load_cases(lc); }
  void read(const std::string& text) {
    with_input(text, [&] { load_case().read(model.get()); });
  }
  ZKComplexNodeSupport& support(int i) {
    auto* s = dynamic_cast<ZKComplexNodeSupport*>(static_cast<ZKSupport*>(load_case().supports(i)));
    EXPECT_NE(s, nullptr);
    return *s;
  }
  static std::vector<Term> terms(const ZKLhsBC& r) {
    std::vector<Term> t;
    for (int k = 1; k <= r.number_of_masters(); ++k)
      t.emplace_back(r.master_nodes(k).get_ref_id(), r.master_dofs(k), r.master_coefficients(k));
    return t;
  }
  // Records of one pass of support i with the multiplier.
  int pass(ZKComplexNodeSupport& s, double multiplier = 1.0) {
    model->supports.RemoveAll();
    int count = 0;
    s.assemble_lhs_bc(model.get(), multiplier, 0, count);
    EXPECT_EQ(count, model->supports.GetSize());
    return count;
  }
};

// Slave 5 dof 1 = 0.5 node 2 + 0.5 node 3, value 0: one record per pass.
TEST_F(ComplexNodeTest, DirectFormFromTheInput) {
  read("SUPPORT COMPLEX SLAVE NODE 5 DOF 1 MASTER NODE 2 DOF 1 * 0.5 NODE 3 DOF 1 * 0.5 "
       "OUTPUT_REACTION REQUIRED END");
  ASSERT_EQ(load_case().number_of_supports(), 1);
  ZKComplexNodeSupport& s = support(1);
  EXPECT_EQ(s.id, 1);
  EXPECT_EQ(s.constraint.id, 1);
  EXPECT_EQ(s.constraint.load_case, lc);
  EXPECT_EQ(s.reaction_output, 1);
  EXPECT_EQ(raised_by([&] { load_case().check(model.get()); }).number, -1);
  s.flags = ZKSupport::COPY_DEFORMATION_ONCE;
  ASSERT_EQ(pass(s, 3.0), 1);
  const ZKLhsBC& r = model->supports(1);
  EXPECT_EQ(r.slave_nodes(1).get_ref_id(), 5);
  EXPECT_EQ(r.slave_dofs(1), 1);
  EXPECT_EQ(r.equation_numbers(1), 0);
  EXPECT_EQ(r.value, 0.0);
  EXPECT_EQ(terms(r), (std::vector<Term>{{2, 1, 0.5}, {3, 1, 0.5}}));
  EXPECT_EQ(r.flags, ZKSupport::COPY_DEFORMATION_ONCE);
  EXPECT_EQ(r.reaction_output, 1);
  EXPECT_EQ(s.flags, 0);
  // The virtual form appends the record as it stands.
  AO<ZKLhsBC> records;
  EXPECT_EQ(s.assemble_lhs_bc(records, 0), 1);
  ASSERT_EQ(records.GetSize(), 1);
  EXPECT_EQ(records(1).id, 1);
  EXPECT_EQ(records(1).number_of_masters(), 2);
}

// CONST 0.1, COEFF_X 2 over slaves at x = 1 and x = 3: 0.1 + 2 (1 + 3) / 2 = 4.1,
// times the multiplier 2: 8.2. With the z coefficient 4 too: + 4 (0.5 + 1.5) / 2 = 4.
TEST_F(ComplexNodeTest, DirectFormValueWithTheMeanCoordinateTerm) {
  read("SUPPORT COMPLEX CONST 0.1 COEFF_X 2.0 SLAVE 1 DOF 3 NODE 3 DOF 3 MASTER 4 3 1.0 4 3 1.0 END");
  ASSERT_EQ(load_case().number_of_supports(), 1);
  ZKComplexNodeSupport& s = support(1);
  ASSERT_EQ(pass(s, 2.0), 1);
  EXPECT_NEAR(model->supports(1).value, 8.2, 1e-14);
  EXPECT_EQ(model->supports(1).number_of_slaves(), 2);
  s.coeff_z = 4.0;
  ASSERT_EQ(pass(s, 1.0), 1);
  EXPECT_NEAR(model->supports(1).value, 4.1 + 4.0, 1e-14);
}

TEST_F(ComplexNodeTest, ListFormGivesEachSlaveItsRecordAndMasterBlock) {
  ints("SL", {1, 2, 3, 4});
  ints("M1", {6});
  ints("M4", {3, 4, 5, 6});
  reals("V", {1.0, 2.0});
  // Slave i: value V(i) (else 0.5) + COEFF_Y y with y = 10 i, COEFF_Y 0.01: + 0.1 i.
  ZKComplexNodeSupport s;
  s.id = 1;
  s.load_case.attach_id(lc);
  s.slave_list_name = "SL";
  s.constraint.slave_dofs.Add(2);
  s.constraint.value = 0.5;
  s.value_list_name = "V";
  s.coeff_y = 0.01;
  s.master_list_name = "M1";
  s.constraint.master_dofs.Add(1);
  s.constraint.master_coefficients.Add(-1.0);
  ASSERT_EQ(pass(s), 4);
  const double values[] = {1.1, 2.2, 0.8, 0.9};
  for (int i = 1; i <= 4; ++i) {
    const ZKLhsBC& r = model->supports(i);
    EXPECT_EQ(r.slave_nodes(1).get_ref_id(), i);
    EXPECT_EQ(r.slave_dofs(1), 2);
    EXPECT_NEAR(r.value, values[i - 1], 1e-14);
    EXPECT_EQ(terms(r), (std::vector<Term>{{6, 1, -1.0}}));
  }
  s.master_list_name = "M4";
  ASSERT_EQ(pass(s), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(terms(model->supports(i)), (std::vector<Term>{{i + 2, 1, -1.0}}));

  // P = 2 and a master dof list of 2 entries: every slave gets the dofs 1 and 3; with 4
  // entries and 3 slaves the third gets entries 3 and 4 (the last block).
  ints("SL3", {1, 2, 3});
  ints("D2", {1, 3});
  ints("D4", {1, 2, 3, 1});
  reals("C2", {0.25, 0.75});
  s.slave_list_name = "SL3";
  s.master_dofs_per_slave_dof = 2;
  s.master_list_name = "M1";
  s.master_dof_list_name = "D2";
  s.coefficient_list_name = "C2";
  ASSERT_EQ(pass(s), 3);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(terms(model->supports(i)), (std::vector<Term>{{6, 1, 0.25}, {6, 3, 0.75}}));
  s.master_dof_list_name = "D4";
  ASSERT_EQ(pass(s), 3);
  EXPECT_EQ(terms(model->supports(2)), (std::vector<Term>{{6, 3, 0.25}, {6, 1, 0.75}}));
  EXPECT_EQ(terms(model->supports(3)), (std::vector<Term>{{6, 3, 0.25}, {6, 1, 0.75}}));
  // Five entries: the last block is entry 5 alone, so the third slave's first dof is
  // entry 5 and its second, which the list does not reach, the last entry.
  ints("D5", {1, 2, 3, 1, 2});
  s.master_dof_list_name = "D5";
  ASSERT_EQ(pass(s), 3);
  EXPECT_EQ(terms(model->supports(3)), (std::vector<Term>{{6, 2, 0.25}, {6, 2, 0.75}}));
  // A block of master nodes repeats the same way: M2 gives every slave nodes 4 and 5.
  ints("M2", {4, 5});
  s.master_list_name = "M2";
  s.master_dof_list_name = "D2";
  ASSERT_EQ(pass(s), 3);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(terms(model->supports(i)), (std::vector<Term>{{4, 1, 0.25}, {5, 3, 0.75}}));
}

// A master list with P = 1 and three dofs given as numbers behind DOF: each record takes
// its one master node three times.
TEST_F(ComplexNodeTest, ListMasterServesSeveralDofs) {
  ints("SL", {1, 2});
  ints("M", {6});
  read("SUPPORT COMPLEX SLAVE LIST \"SL\" DOF 1 MASTER LIST \"M\" DOF 1 * 1.0 DOF 2 * 2.0 DOF 3 * 3.0 END");
  ASSERT_EQ(load_case().number_of_supports(), 1);
  ZKComplexNodeSupport& s = support(1);
  EXPECT_STREQ(s.master_list_name.GetString(), "M");
  EXPECT_EQ(s.constraint.number_of_masters(), 0);
  EXPECT_EQ(s.constraint.master_dofs.GetSize(), 3);
  EXPECT_EQ(raised_by([&] { s.check(model.get(), &load_case()); }).number, -1);
  ASSERT_EQ(pass(s), 2);
  for (int i = 1; i <= 2; ++i)
    EXPECT_EQ(terms(model->supports(i)), (std::vector<Term>{{6, 1, 1.0}, {6, 2, 2.0}, {6, 3, 3.0}}));
  // Ids of the lists that name no node give no record (message 722).
  ints("SLX", {1, 99});
  s.slave_list_name = "SLX";
  ASSERT_EQ(pass(s), 1);
  EXPECT_NE(err.str().find("Invalid slave_node_id: 99 specified, in support id: 1"), std::string::npos) << err.str();
  // A slave list that names nothing, and no slaves of its own: no record.
  s.slave_list_name = "MISSING";
  EXPECT_EQ(pass(s), 0);
}

TEST_F(ComplexNodeTest, MasterWithoutEntriesEndsTheSupport) {
  ZKComplexNodeSupport s;
  int next = -2;
  with_input("SLAVE 5 DOF 1 MASTER FOO", [&] {
    EXPECT_EQ(s.read(), 1);
    next = zkinp.read_keyword(1, std::data({"MASTER"}));
  });
  EXPECT_EQ(s.id, -1);
  EXPECT_EQ(next, 0);
  // Through the load case the word MASTER is read again as a master/slave item, which
  // without node ids or lists adds nothing; the support is stored.
  Raised e = raised_by([&] { read("SUPPORT SLAVE 5 DOF 1 MASTER FOO"); });
  EXPECT_EQ(e.number, -1);
  ASSERT_EQ(load_case().number_of_supports(), 1);
  EXPECT_EQ(support(1).id, 1);
  // A SUPPORT item of no kind whose first word belongs to no item adds nothing.
  load_case().supports.RemoveAll();
  read("SUPPORT NAME \"x\"");
  EXPECT_EQ(load_case().number_of_supports(), 0);
  EXPECT_STREQ(load_case().name.GetString(), "x");
  // Malformed values.
  for (const char* bad : {"SUPPORT COMPLEX CONST x", "SUPPORT COMPLEX SLAVE 5 DOF x", "SUPPORT COMPLEX SLAVE LIST x",
                          "SUPPORT COMPLEX MASTER 2 DOF 1 * y", "LOAD COMPLEX VALUE x",
                          "LOAD COMPLEX SLAVE 2 DOF q"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(raised_by([&] { read(bad); }).number, 501);
  }
}

TEST_F(ComplexNodeTest, CheckErrors) {
  struct Case {
    const char* what;
    std::function<void(ZKComplexNodeSupport&)> change;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"slave counts", [](ZKComplexNodeSupport& s) { s.constraint.slave_dofs.Add(2); },
       "Invalid dimension of slave_nodes_dofs: 2 specified, in support id: 1, load case id 2, name: C"},
      {"master dofs", [](ZKComplexNodeSupport& s) { s.constraint.master_dofs.Add(2); },
       "Invalid dimension of master_nodes_dofs: 2 specified"},
      {"master coefficients", [](ZKComplexNodeSupport& s) { s.constraint.master_coefficients.Add(2.0); },
       "Invalid dimension of master_nodes_coeffs: 2 specified"},
      {"slave node outside", [](ZKComplexNodeSupport& s) { s.constraint.slave_nodes(1).attach_id(0); },
       "Invalid slave_node_id: 0 specified"},
      {"slave dof", [](ZKComplexNodeSupport& s) { s.constraint.slave_dofs(1) = 0; },
       "Invalid slave_nodes_id-slave_nodes_dof_id: 5-0 specified"},
      {"master node placeholder",
       [](ZKComplexNodeSupport& s) {
         SId<int, int, ZKNode> undefined;
         undefined.set_ref_id(77, -1);  // a node only referred to, never defined
         s.constraint.master_nodes(1) = undefined;
       },
       "Invalid master_node_id: 77 specified"},
      {"master dof", [](ZKComplexNodeSupport& s) { s.constraint.master_dofs(1) = -1; },
       "Invalid master_nodes_dof_id: -1 specified"},
      {"block size", [](ZKComplexNodeSupport& s) { s.master_dofs_per_slave_dof = 0; },
       "Invalid master_dofs_per_slave_dof: 0 specified"},
      {"slave list: slave counts not compared", [](ZKComplexNodeSupport& s) {
         s.slave_list_name = "L";
         s.constraint.slave_dofs.Add(2);
       }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZKComplexNodeSupport s;
    s.id = 1;
    s.load_case.attach_id(lc);
    s.constraint.add_slave(5, 1);
    s.constraint.add_master(2, 1, 0.5);
    c.change(s);
    Raised e = raised_by([&] { s.check(model.get(), &load_case()); });
    if (c.text == nullptr) {
      EXPECT_EQ(e.number, -1) << e.text;
      continue;
    }
    EXPECT_EQ(e.number, 301);
    EXPECT_NE(e.text.find(c.text), std::string::npos) << e.text;
  }
  ZKComplexNodeLoad l;
  l.id = 3;
  l.load_case.attach_id(lc);
  l.load.add_node(2, 0);
  Raised e = raised_by([&] { l.check(model.get(), &load_case()); });
  EXPECT_NE(e.text.find("Invalid slave_nodes_dof_id: 0 specified, in load id: 3, load case id 2, name: C"),
            std::string::npos)
      << e.text;
  l.load.dofs.Add(1);
  e = raised_by([&] { l.check(model.get(), &load_case()); });
  EXPECT_NE(e.text.find("Invalid dimension of slave_nodes_dofs: 2 specified"), std::string::npos) << e.text;
}

// LOAD COMPLEX VALUE 10 at node 2 dof 1 and node 3 dof 2: one record adding 10 times the
// coefficient (multiplier 0.5) at both.
TEST_F(ComplexNodeTest, ComplexLoad) {
  read("LOAD COMPLEX VALUE 10 SLAVE NODE 2 DOF 1 3 2 END");
  ASSERT_EQ(load_case().number_of_loads(), 1);
  auto* l = dynamic_cast<ZKComplexNodeLoad*>(static_cast<ZKLoad*>(load_case().loads(1)));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->load.id, 1);
  EXPECT_EQ(l->load.load_case, lc);
  EXPECT_EQ(raised_by([&] { load_case().check(model.get()); }).number, -1);
  int count = 0;
  l->assemble_rhs_bc(model.get(), 0.5, 0, count);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(model->rhs_bcs.GetSize(), 1);
  const ZKRhsBC& r = model->rhs_bcs(1);
  EXPECT_EQ(r.value, 5.0);
  ASSERT_EQ(r.number_of_nodes(), 2);
  EXPECT_EQ(r.nodes(2).get_ref_id(), 3);
  EXPECT_EQ(r.dofs(2), 2);
  EXPECT_EQ(r.equation_numbers(2), 0);
  AO<ZKRhsBC> records;
  l->assemble_rhs_bc(records);
  ASSERT_EQ(records.GetSize(), 1);
  EXPECT_EQ(records(1).value, 10.0);
  EXPECT_EQ(records(1).id, 1);
}

TEST_F(ComplexNodeTest, OutputAndArchives) {
  std::ostringstream out;
  std::ostream* saved = ZKZeltoStreams::zkout1_ptr;
  const int saved_use = ZKZeltoStreams::use_out2;
  ZKZeltoStreams::zkout1_ptr = &out;
  ZKZeltoStreams::use_out2 = 0;
  ZKComplexNodeSupport s;
  s.write();
  EXPECT_EQ(out.str(), "");  // no slaves: nothing
  s.constraint.add_slave(5, 1);
  s.constraint.add_master(2, 3, 0.5);
  s.constraint.value = 1.5;
  s.write();
  EXPECT_EQ(out.str(),
            " COMPLEX value 1.5\nslave   node \n *data_id_ptr: 5 dof 1\nmasters   node \n *data_id_ptr: 2 dof 3* 0.5");
  ZKZeltoStreams::zkout1_ptr = saved;
  ZKZeltoStreams::use_out2 = saved_use;

  s.id = 4;
  s.coeff_x = 2.0;
  s.slave_list_name = "A";
  s.coefficient_list_name = "F";
  s.master_dofs_per_slave_dof = 3;
  zk_test::Bytes bytes = zk_test::store(s);
  ZKComplexNodeSupport s2;
  zk_test::load(bytes, s2);
  EXPECT_EQ(s2.id, 4);
  EXPECT_EQ(s2.coeff_x, 2.0);
  EXPECT_STREQ(s2.slave_list_name.GetString(), "A");
  EXPECT_STREQ(s2.coefficient_list_name.GetString(), "F");
  EXPECT_EQ(s2.master_dofs_per_slave_dof, 3);
  EXPECT_EQ(s2.constraint.value, 1.5);
  EXPECT_EQ(s2.constraint.master_dofs(1), 3);

  ZKComplexNodeLoad l;
  l.load.add_node(3, 2);
  l.load.value = 7.0;
  ZKComplexNodeLoad l2;
  zk_test::load(zk_test::store(l), l2);
  EXPECT_EQ(l2.load.value, 7.0);
  EXPECT_EQ(l2.load.dofs(1), 2);
  ZKComplexNodeLoad copy(l);
  EXPECT_EQ(copy.load.number_of_nodes(), 1);
}

}  // namespace
