// Constraint records: copying, archive, check, label and the copying of deformations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKLhsBC/ZKLhsBC.h"

namespace {

using zk_test::Bytes;
using zk_test::cat;
using zk_test::u32;
using zk_test::u64;

// Builds constraint records directly in code on a three-node model and tests how they copy,
// archive, check, label themselves and move nodes. The base SetUp must run first, since add_node
// writes into the model it creates. One fully set record and a field-by-field comparison serve the
// copy and archive tests. The check tests narrow a node's dof mask or name a bad dof, then read
// the surviving entries and the text caught in err. The deformation tests move current coordinates
// away from the reference ones and look at where the slave nodes end up.
class LhsBCTest : public BCRecordTest {
 protected:
  // Internal ids as add_node returns them; the user ids 11, 12 and 13 show up in messages and
  // through get_ref_id.
  int n1 = 0, n2 = 0, n3 = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    // Bit k-1 of the mask stands for dof k: 0x7 gives dofs 1 to 3, 0x3f gives dofs 1 to 6. So
    // full_record may use dof 6 on n3, but not on n1 or n2.
    n1 = add_node(11, 0x7);
    n2 = add_node(12, 0x7);
    n3 = add_node(13, 0x3f);
  }

  // A record with every field set: two slaves, two masters.
  ZKLhsBC full_record() {
    // The scalars are set to nonzero values, so a field that a copy or a load skips differs from
    // the zero of a fresh record.
    ZKLhsBC bc;
    bc.id = 4;
    bc.load_case = 2;
    bc.add_slave(n1, 1);
    bc.add_slave(n1, 2);
    // Set for the second slave alone, so the two entries differ and a mix-up of their order shows.
    bc.equation_numbers(2) = 17;
    bc.value = 0.25;
    bc.add_master(n2, 3, 0.5);
    bc.add_master(n3, 6, -1.5);
    bc.second_coefficients.Add(0.1);
    bc.second_coefficients.Add(0.9);
    bc.relax = 1;
    bc.flags = 6;
    bc.type = 2;
    bc.reaction_output = ZKLhsBC::OUTPUT_REACT_SUPPRESSED;
    return bc;
  }

  // Nodes are compared by internal id. The sizes are asserted before each loop because the loop
  // indexes both records by the size of a; a failed ASSERT leaves this helper only, and the
  // calling test goes on.
  static void expect_same(const ZKLhsBC& a, const ZKLhsBC& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.load_case, b.load_case);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.relax, b.relax);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.reaction_output, b.reaction_output);
    ASSERT_EQ(a.number_of_slaves(), b.number_of_slaves());
    for (int i = 1; i <= a.number_of_slaves(); ++i) {
      EXPECT_EQ(static_cast<int>(a.slave_nodes(i)), static_cast<int>(b.slave_nodes(i)));
      EXPECT_EQ(a.slave_dofs(i), b.slave_dofs(i));
      EXPECT_EQ(a.equation_numbers(i), b.equation_numbers(i));
    }
    ASSERT_EQ(a.number_of_masters(), b.number_of_masters());
    for (int k = 1; k <= a.number_of_masters(); ++k) {
      EXPECT_EQ(static_cast<int>(a.master_nodes(k)), static_cast<int>(b.master_nodes(k)));
      EXPECT_EQ(a.master_dofs(k), b.master_dofs(k));
      EXPECT_EQ(a.master_coefficients(k), b.master_coefficients(k));
    }
    ASSERT_EQ(a.second_coefficients.GetSize(), b.second_coefficients.GetSize());
    for (int k = 1; k <= a.second_coefficients.GetSize(); ++k)
      EXPECT_EQ(a.second_coefficients(k), b.second_coefficients(k));
  }
};

TEST_F(LhsBCTest, CopiesTakeTheWholeRecord) {
  const ZKLhsBC src = full_record();
  {
    SCOPED_TRACE("copy constructor");
    ZKLhsBC copy(src);
    expect_same(copy, src);
  }
  {
    SCOPED_TRACE("assignment over a filled record");
    ZKLhsBC copy;
    // The target starts with one slave, one master and one coefficient of its own. Assignment has
    // to drop them: the result must have two slaves, not three.
    copy.add_slave(n3, 4);
    copy.add_master(n1, 1, 9.0);
    copy.second_coefficients.Add(3.0);
    copy = src;
    expect_same(copy, src);
  }
  {
    SCOPED_TRACE("assignment through ZKObject and the copy factory");
    ZKLhsBC copy;
    // Both sides are seen as ZKObject, so the fields of ZKLhsBC arrive only if the base assignment
    // dispatches to the derived class.
    static_cast<ZKObject&>(copy) = static_cast<const ZKObject&>(src);
    expect_same(copy, src);
    // The factory returns a new object through a base pointer; its real type is verified by the
    // cast, and the test owns and deletes it.
    ZKObject* made = src.get_copy_constructor_ptr()(src);
    ASSERT_NE(dynamic_cast<ZKLhsBC*>(made), nullptr);
    expect_same(*dynamic_cast<ZKLhsBC*>(made), src);
    delete made;
  }
  // The copies' node ids name the same nodes by user id.
  ZKLhsBC copy(src);
  EXPECT_EQ(copy.master_nodes(2).get_ref_id(), 13);
}

TEST_F(LhsBCTest, IncompleteCopyTakesOnlyTheScalarsBesidesTheValue) {
  const ZKLhsBC src = full_record();
  // The target is fresh, so a zero value and empty arrays at the end mean they were not taken
  // over: the source has value 0.25 and two entries in each list.
  ZKLhsBC target;
  target.incomplete_copy(src);
  EXPECT_EQ(target.id, 4);
  EXPECT_EQ(target.load_case, 2);
  EXPECT_EQ(target.relax, 1);
  EXPECT_EQ(target.flags, 6);
  EXPECT_EQ(target.type, 2);
  EXPECT_EQ(target.reaction_output, 2);
  EXPECT_EQ(target.value, 0.0);
  EXPECT_EQ(target.number_of_slaves(), 0);
  EXPECT_EQ(target.number_of_masters(), 0);
  EXPECT_EQ(target.second_coefficients.GetSize(), 0);
  EXPECT_EQ(target.equation_numbers.GetSize(), 0);
}

// Layout: schema levels (ZKLhsBC 5, ZKObject), id, load case, value, relax, flags,
// type, reaction output, then the seven arrays.
TEST_F(LhsBCTest, ArchiveRoundTripAndScalarLayout) {
  ZKLhsBC src = full_record();
  const Bytes bytes = zk_test::store(src);
  ASSERT_GT(bytes.size(), 40u);
  // Bytes 0 to 3 hold the schema level of ZKLhsBC. Bytes 4 to 7, the level of ZKObject, are
  // stepped over below.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), u32(5));
  double value = 0.25;
  unsigned long long value_bits = 0;
  // Takes the bit pattern of the double, so that it can be compared as eight archive bytes.
  std::memcpy(&value_bits, &value, 8);
  // The scalars fill 4 + 4 + 8 + 4 x 4 = 32 bytes after the two schema levels, hence the range 8
  // to 40.
  EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 40),
            cat({u32(4), u32(2), u64(value_bits), u32(1), u32(6), u32(2), u32(2)}));
  ZKLhsBC loaded;
  zk_test::load(bytes, loaded);
  expect_same(loaded, src);
}

TEST_F(LhsBCTest, OlderSchemasDefaultTheLaterFields) {
  ZKLhsBC src = full_record();
  // An empty list is archived as its two-byte count alone. As the last array it can then be cut
  // off the end to imitate an archive written before the list existed.
  src.second_coefficients.RemoveAll();
  const Bytes current = zk_test::store(src);
  // Takes the bytes by value, so each case edits its own copy and current stays whole for the
  // next.
  auto with_schema = [](Bytes b, unsigned schema) {
    const Bytes s = u32(schema);
    std::copy(s.begin(), s.end(), b.begin());
    return b;
  };
  {
    SCOPED_TRACE("schema 4: no second coefficients");
    Bytes b = with_schema(current, 4);
    b.resize(b.size() - 2);  // the empty list's count
    // Loading into a filled record shows that the missing field is reset, not merely left at the
    // default of a new object.
    ZKLhsBC loaded = full_record();
    zk_test::load(b, loaded);
    EXPECT_EQ(loaded.second_coefficients.GetSize(), 0);
    EXPECT_EQ(loaded.reaction_output, 2);
    EXPECT_EQ(loaded.number_of_masters(), 2);
  }
  {
    SCOPED_TRACE("schema 1: no flags, type or reaction output");
    Bytes b = with_schema(current, 1);
    b.resize(b.size() - 2);
    // Id, load case, value and relax take bytes 8 to 28, so flags, type and reaction output are
    // the 12 bytes from 28 to 40. Relax stays in and must still load as 1.
    b.erase(b.begin() + 28, b.begin() + 40);
    ZKLhsBC loaded = full_record();
    zk_test::load(b, loaded);
    EXPECT_EQ(loaded.flags, 0);
    EXPECT_EQ(loaded.type, 0);
    EXPECT_EQ(loaded.reaction_output, 0);
    EXPECT_EQ(loaded.relax, 1);
    // The last master coefficient comes out right only if the arrays are read from directly behind
    // relax.
    EXPECT_EQ(loaded.master_coefficients(2), -1.5);
  }
  {
    SCOPED_TRACE("schema 0");
    ZKLhsBC loaded;
    const Raised r = raised_by([&] { zk_test::load(with_schema(current, 0), loaded); });
    EXPECT_EQ(r.number, 303);
    EXPECT_NE(r.text.find("archive_version_id > 0"), std::string::npos) << r.text;
  }
}

// One slave to test and its expected fate. Removal and warning are separate columns because a node
// without dofs loses its slave silently.
struct CheckCase {
  const char* name;
  uint32_t mask;  // dofs of the slave's node (0: a node without dofs; 0xffffffff: a null node id)
  int dof;
  bool kept;
  bool warned;
};

// The dof is measured against the highest one of the node, not against its own bit: mask 0x5 has
// dofs 1 and 3, and dof 2 is kept.
TEST_F(LhsBCTest, CheckRemovesSlavesOnDofsTheNodeLacks) {
  const std::vector<CheckCase> cases = {
      {"dof 0", 0x7, 0, false, true},
      {"dof 3 above the highest dof 2", 0x3, 3, false, true},
      {"node without dofs", 0x0, 1, false, false},
      {"dof 2 below the highest dof 3, though not defined", 0x5, 2, true, false},
      {"dof 3 of dofs 1 to 3", 0x7, 3, true, false},
      {"null node", 0xffffffffu, 1, false, true},
  };
  const int lc = add_load_case(7, "SUPPORTS");
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The stream gathers text over the whole loop; without clearing it, the warning of an earlier
    // case would be found again here.
    err.str("");
    ZKLhsBC bc;
    bc.id = 4;
    bc.load_case = lc;
    int slave = 0;
    if (c.mask == 0xffffffffu) {
      slave = 0;  // names no node
    } else {
      slave = n1;
      model->nodes(n1).active_dofs = c.mask;
    }
    bc.add_slave(n2, 1);  // a good slave before the tested one
    bc.add_slave(slave, c.dof);
    bc.add_slave(n2, 2);  // and one after it: the scan goes on with it
    bc.add_master(n3, 1, 2.0);
    bc.check(model.get(), 9);
    ASSERT_EQ(bc.number_of_slaves(), c.kept ? 3 : 2);
    // Nodes, dofs and equation numbers are parallel arrays and have to shrink together.
    EXPECT_EQ(bc.slave_dofs.GetSize(), bc.number_of_slaves());
    EXPECT_EQ(bc.equation_numbers.GetSize(), bc.number_of_slaves());
    // The good slave with dof 2 comes last whether or not the middle one went, so a removal must
    // close the gap without losing its successor.
    EXPECT_EQ(bc.slave_dofs(bc.number_of_slaves()), 2);
    EXPECT_EQ(bc.number_of_masters(), 1);
    const std::string e = err.str();
    EXPECT_EQ(e.find("Attempt to constrain slave/use master") != std::string::npos, c.warned) << e;
  }
}

TEST_F(LhsBCTest, CheckWarningNamesDofNodeLoadCaseSupportAndRecord) {
  const int lc = add_load_case(7, "SUPPORTS");
  model->nodes(n1).active_dofs = 0x3;
  ZKLhsBC bc;
  bc.id = 4;
  bc.load_case = lc;
  bc.add_slave(n1, 3);
  bc.check(model.get(), 9);
  // Node and load case appear by user id, 11 and 7, though the record stores internal ones. The 4
  // is the record's own id and the 9 is the number passed to check.
  EXPECT_NE(err.str().find("dof: 3 of node: 11, load case: 7, dof BC: 4, LHS BC id: 9; constraint  ignored."),
            std::string::npos)
      << err.str();
}

TEST_F(LhsBCTest, CheckRemovesMastersWithTheirCoefficients) {
  ZKLhsBC bc;
  bc.add_slave(n1, 1);
  bc.add_master(n2, 1, 0.5);
  bc.add_master(n2, 4, 0.25);  // node 12 has dofs 1 to 3
  bc.add_master(n3, 6, 0.125);
  bc.second_coefficients.Add(1.0);
  bc.second_coefficients.Add(2.0);
  bc.second_coefficients.Add(3.0);
  bc.check(model.get(), 1);
  // Of dofs 1, 4 and 6 the middle one goes, and the third master moves to place 2 together with
  // its dof and its coefficient 0.125.
  ASSERT_EQ(bc.number_of_masters(), 2);
  EXPECT_EQ(bc.master_dofs(1), 1);
  EXPECT_EQ(bc.master_coefficients(1), 0.5);
  EXPECT_EQ(static_cast<int>(bc.master_nodes(2)), n3);
  EXPECT_EQ(bc.master_dofs(2), 6);
  EXPECT_EQ(bc.master_coefficients(2), 0.125);
  EXPECT_EQ(bc.master_coefficients.GetSize(), 2);
  EXPECT_EQ(bc.second_coefficients.GetSize(), 3);  // left as produced
  EXPECT_NE(err.str().find("use master non-active or zero dof: 4 of node: 12"), std::string::npos) << err.str();
}

TEST_F(LhsBCTest, LabelNamesTheLoadCaseOrInvalid) {
  const int lc = add_load_case(7, "SUPPORTS");
  ZKLhsBC bc;
  bc.id = 4;
  bc.load_case = lc;
  EXPECT_STREQ(bc.label(model.get()).GetString(), "support id: 4, load case id 7, name: SUPPORTS");
  // Zero and the index after the load case just added name no load case; the label must say so
  // instead of reading a name.
  bc.load_case = 0;
  EXPECT_NE(std::string(bc.label(model.get()).GetString()).find("name: invalid"), std::string::npos);
  bc.load_case = lc + 1;
  EXPECT_NE(std::string(bc.label(model.get()).GetString()).find("name: invalid"), std::string::npos);
}

// A slave x tied to two masters' x: u = 0.5 * u(m1) + 0.25 * u(m2). The masters moved by
// 0.02 and 0.08, so the slave moves by 0.5 * 0.02 + 0.25 * 0.08 = 0.03 from x_ref = 1.
TEST_F(LhsBCTest, CopyingDeformationsMovesSlavesWithTheirMasters) {
  const int s = add_node(21, 0x7, {1.0, 2.0, 0.0});
  const int m1 = add_node(22, 0x7, {0.0, 0.0, 0.0});
  const int m2 = add_node(23, 0x7, {5.0, 0.0, 0.0});
  const int other = add_node(24, 0x7, {3.0, 3.0, 0.0});
  // Only the current coordinates change. The reference ones stay as add_node stored them, and the
  // difference is the displacement to copy.
  model->nodes(m1).coords(1) += 0.02;
  model->nodes(m2).coords(1) += 0.08;
  model->nodes(s).coords(1) = 9.0;      // wherever it was, it is put at x_ref + 0.03
  model->nodes(other).coords(2) = 7.0;  // a record without the flags leaves it there

  AO<ZKLhsBC> records;
  ZKLhsBC& tied = records.GetAtAdd();
  tied.add_slave(s, 1);
  tied.add_master(m1, 1, 0.5);
  tied.add_master(m2, 1, 0.25);
  tied.flags = ZKLhsBC::USE_CURRENT_COORDS | ZKLhsBC::COPY_DEFORMATION_ONCE;
  ZKLhsBC& plain = records.GetAtAdd();
  plain.add_slave(other, 2);
  // Were this record copied despite having no flags, the node would land at 3.0 + 1.0 * 0.02 =
  // 3.02 instead of staying at 7.
  plain.add_master(m1, 1, 1.0);

  ZKLhsBC::copy_displacements_from_master_to_slave_nodes(records, model->nodes, model->reference_nodes);
  EXPECT_NEAR(model->nodes(s).coords(1), 1.03, 1e-15);
  EXPECT_EQ(model->nodes(s).coords(2), 2.0);
  // The copy request is cleared, while the flag for current coordinates, which is not a request,
  // survives.
  EXPECT_EQ(records(1).flags, ZKLhsBC::USE_CURRENT_COORDS);
  EXPECT_EQ(model->nodes(other).coords(2), 7.0);

  // The flags are gone: copying again changes nothing.
  model->nodes(m1).coords(1) += 1.0;
  // A second copy would put the slave at 1 + 0.5 * 1.02 + 0.25 * 0.08 = 1.53.
  ZKLhsBC::copy_displacements_from_master_to_slave_nodes(records, model->nodes, model->reference_nodes);
  EXPECT_NEAR(model->nodes(s).coords(1), 1.03, 1e-15);
}

// "COPY_DEFORMATION" with one master of coefficient 1 whose x grew by 0.01.
TEST_F(LhsBCTest, CopyDeformationFlagIsClearedAfterOneCopy) {
  const int s = add_node(31, 0x7, {4.0, 0.0, 0.0});
  const int m = add_node(32, 0x7, {1.0, 0.0, 0.0});
  model->nodes(m).coords(1) = 1.01;
  AO<ZKLhsBC> records;
  ZKLhsBC& bc = records.GetAtAdd();
  bc.add_slave(s, 1);
  bc.add_master(m, 1, 1.0);
  // The only flag set, so clearing it leaves 0; the slave goes to 4.0 + 1.0 * (1.01 - 1.0) = 4.01.
  bc.flags = ZKLhsBC::COPY_DEFORMATION;
  ZKLhsBC::copy_displacements_from_master_to_slave_nodes(records, model->nodes, model->reference_nodes);
  EXPECT_NEAR(model->nodes(s).coords(1), 4.01, 1e-15);
  EXPECT_EQ(records(1).flags, 0);
}

}  // namespace
