// Load records: copying, archive, check and label; the extra right-hand-side entry.
#include <gtest/gtest.h>

#include <string>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKRhsBC/ZKRhsBC.h"

namespace {

using zk_test::Bytes;
using zk_test::u32;

// n1 and n2 hold what add_node() returns, while messages show the input ids 11 and 12. The mask
// has one bit per degree of freedom: 0x3 gives node 11 dofs 1 and 2, 0x3f gives node 12 dofs 1 to
// 6.
class RhsBCTest : public BCRecordTest {
 protected:
  int n1 = 0, n2 = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    n1 = add_node(11, 0x3);
    n2 = add_node(12, 0x3f);
  }
  // Sets each field that expect_same() compares, so a copy that skips one is noticed. The equation
  // number is written after add_node() has created its entry.
  ZKRhsBC full_record() {
    ZKRhsBC r;
    r.id = 2;
    r.load_case = 1;
    r.add_node(n1, 2);
    r.add_node(n2, 6);
    r.equation_numbers(2) = 40;
    r.value = -12.5;
    r.type = ZKRhsBC::LUMPED_MASS;
    return r;
  }
  // Values are compared exactly, as copying and archiving do no arithmetic. The sizes are asserted
  // before the loop indexes both records.
  static void expect_same(const ZKRhsBC& a, const ZKRhsBC& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.load_case, b.load_case);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.type, b.type);
    ASSERT_EQ(a.number_of_nodes(), b.number_of_nodes());
    ASSERT_EQ(a.dofs.GetSize(), b.dofs.GetSize());
    ASSERT_EQ(a.equation_numbers.GetSize(), b.equation_numbers.GetSize());
    for (int i = 1; i <= a.number_of_nodes(); ++i) {
      EXPECT_EQ(static_cast<int>(a.nodes(i)), static_cast<int>(b.nodes(i)));
      EXPECT_EQ(a.dofs(i), b.dofs(i));
      EXPECT_EQ(a.equation_numbers(i), b.equation_numbers(i));
    }
  }
};

TEST_F(RhsBCTest, CopiesAndArchiveTakeTheWholeRecord) {
  const ZKRhsBC src = full_record();
  ZKRhsBC copy(src);
  expect_same(copy, src);
  ZKRhsBC assigned;
  // Gives the target a node of its own first: assignment must replace the arrays, not append to
  // them.
  assigned.add_node(n2, 1);
  // Assigning through the base class checks that the whole derived record is copied even then.
  static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(src);
  expect_same(assigned, src);

  ZKRhsBC stored = full_record();
  const Bytes bytes = zk_test::store(stored);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), u32(2));  // schema 2
  ZKRhsBC loaded;
  zk_test::load(bytes, loaded);
  expect_same(loaded, src);

  // Schema 1 had no type: id, load case, value (8 bytes), then the arrays.
  Bytes old = bytes;
  old[0] = 1;
  // Bytes 24 to 27 hold the type; cutting them out gives the layout of schema 1.
  old.erase(old.begin() + 24, old.begin() + 28);
  // Starts as LUMPED_MASS with two nodes, so the type must be reset to the default and the node
  // count must stay 2, not grow to 4.
  ZKRhsBC loaded_old = full_record();
  zk_test::load(old, loaded_old);
  EXPECT_EQ(loaded_old.type, ZKRhsBC::CONCENTRATED_LOAD);
  EXPECT_EQ(loaded_old.value, -12.5);
  EXPECT_EQ(loaded_old.number_of_nodes(), 2);
}

TEST_F(RhsBCTest, CheckRejectsADofBeyondTheNodesDofs) {
  const int lc = add_load_case(7, "LOADS");
  ZKRhsBC r;
  r.id = 2;
  r.load_case = lc;
  r.add_node(n2, 6);
  r.add_node(n1, 2);
  // Here -1 means that nothing was raised: both dofs lie within their nodes' masks.
  EXPECT_EQ(raised_by([&] { r.check(model.get()); }).number, -1);
  r.add_node(n1, 3);  // node 11 has dofs 1 and 2
  const Raised e = raised_by([&] { r.check(model.get()); });
  EXPECT_EQ(e.number, 301);
  // The text names input ids, node 11 and load case 7, rather than the stored indices.
  EXPECT_NE(e.text.find("Invalid slave_nodes_id-slave_nodes_dof_id: 11-3 specified, in load id: 2, load case id 7, "
                        "name: LOADS"),
            std::string::npos)
      << e.text;
  // Dofs count from 1, so 0 is refused even on a node with all six.
  ZKRhsBC zero_dof;
  zero_dof.add_node(n2, 0);
  EXPECT_EQ(raised_by([&] { zero_dof.check(model.get()); }).number, 301);
}

TEST_F(RhsBCTest, LabelIsMessage314) {
  const int lc = add_load_case(3, "VERTICAL LOADS");
  ZKRhsBC r;
  r.id = 5;
  r.load_case = lc;
  EXPECT_STREQ(r.label(model.get()).GetString(), "load id: 5, load case id 3, name: VERTICAL LOADS");
}

TEST(ExtraRhsBCTest, CopiesBothKeyAndValueAndArchives) {
  ZKExtraRhsBC a(4, 2, 1.5);
  ZKExtraRhsBC b;
  b = a;
  EXPECT_EQ(b.node, 4);
  EXPECT_EQ(b.dof, 2);
  EXPECT_EQ(b.value, 1.5);
  // Entries are ordered by node and then dof: with node 4 in both, dof 1 comes before dof 2.
  EXPECT_TRUE(ZKExtraRhsBC(4, 1, 0.0) < a);
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { a.Serialize(ar); });
  ZKExtraRhsBC c;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { c.Serialize(ar); });
  EXPECT_TRUE(c == a);
  // Checked separately, so that the test does not depend on whether == looks at the value.
  EXPECT_EQ(c.value, 1.5);
}

}  // namespace
