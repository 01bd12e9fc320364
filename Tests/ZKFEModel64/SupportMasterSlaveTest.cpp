// Master/slave ties: the MASTER item's objects, the archive and the filling of records.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKRaised.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"

namespace {

// Reads tie items through the load case reader, or builds ties and records in code, and checks the
// resulting fields, errors and master terms. All reads of a test go to the same load case, so
// supports accumulate and later indices count on from earlier items. Node references keep the
// input number, which lets items be read and compared without the nodes being defined; whether a
// reference names a node is left to the check.
class MasterSlaveTest : public BCRecordTest {
 protected:
  int lc = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    lc = add_load_case(1, "L");
    model->dimension = 3;
  }
  ZKLoadCase& load_case() { return model->load_cases(lc); }
  void read(const std::string& text) {
    with_input(text, [&] { load_case().read(model.get()); });
  }
  ZKMasterSlaveNodes& tie(int i) {
    auto* t = dynamic_cast<ZKMasterSlaveNodes*>(static_cast<ZKSupport*>(load_case().supports(i)));
    EXPECT_NE(t, nullptr);
    return *t;
  }
  // Returns input node numbers in stored order, so comparing with a list tests the order of the
  // masters as well.
  std::vector<int> masters(int i) {
    std::vector<int> ids;
    for (int k = 1; k <= tie(i).master_nodes.GetSize(); ++k) ids.push_back(tie(i).master_nodes(k).get_ref_id());
    return ids;
  }
};

TEST_F(MasterSlaveTest, ItemsGivePairsGroupsAndLists) {
  // Six numbers make three ties, each with the master first and the slave second: (1, 2), (3, 4),
  // (5, 6). The closing NAME is not a number and so ends the pairs.
  read("MASTER PAIRS DISTANCE 0.5 1 2 3 4 5 6\nNAME \"x\"");
  ASSERT_EQ(load_case().number_of_supports(), 3);
  EXPECT_EQ(masters(1), std::vector<int>{1});
  EXPECT_EQ(tie(1).slave_node.get_ref_id(), 2);
  EXPECT_EQ(masters(3), std::vector<int>{5});
  EXPECT_EQ(tie(3).slave_node.get_ref_id(), 6);
  EXPECT_DOUBLE_EQ(tie(1).distance, 0.5);  // the first object only
  EXPECT_DOUBLE_EQ(tie(2).distance, 1e-10);
  // A group lists any number of masters up to REPLACES or REPLACE, and the number after that word
  // is the slave. Two groups raise the count from 3 to 3 + 2 = 5.
  read("MASTER GROUPS 1 2 3 REPLACES 9 4 5 REPLACE 8\nNAME \"x\"");
  ASSERT_EQ(load_case().number_of_supports(), 5);
  EXPECT_EQ(masters(4), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(tie(4).slave_node.get_ref_id(), 9);
  EXPECT_EQ(masters(5), (std::vector<int>{4, 5}));
  EXPECT_EQ(tie(5).slave_node.get_ref_id(), 8);
  // After SELECTIONS the position decides, master list first and slave list second. The LIST_
  // keywords name their side themselves, so the second item can give the slaves first. Each item
  // keeps its own mask and outside rule.
  read("SOLID_TO_SOLID SELECTIONS \"m\" \"s\" REJECT_OUTSIDE_ELEMENT SKIP_DOFS_MASK 4\n"
       "MASTER LIST_SLAVE_NODES \"s2\" LIST_MASTER_NODES \"m2\" ACCEPT_OUTSIDE_ELEMENT SKIP_DOFS_MASK 1\nNAME \"x\"");
  ASSERT_EQ(load_case().number_of_supports(), 7);
  EXPECT_STREQ(tie(6).master_list_name.GetString(), "m");
  EXPECT_STREQ(tie(6).slave_list_name.GetString(), "s");
  EXPECT_EQ(tie(6).skip_dofs_mask, 4u);
  EXPECT_EQ(tie(6).reject_outside_element, 1);
  EXPECT_STREQ(tie(7).master_list_name.GetString(), "m2");
  EXPECT_EQ(tie(7).reject_outside_element, 0);
  EXPECT_EQ(tie(7).outside_tolerance, 1e20);  // a keyword, not a tolerance, followed
  EXPECT_EQ(tie(7).skip_dofs_mask, 1u);
}

// Input and check errors of a tie name the reader or the check that raised them.
TEST_F(MasterSlaveTest, ErrorsNameTheirReaderOrCheck) {
  const int node = add_node(1, 7);
  ZKMasterSlaveNodes pair;
  pair.load_case.attach_id(lc);
  // The slave is a node that exists, so the 301 expected from this tie is due to its master
  // reference.
  pair.slave_node.attach_id(node);
  pair.master_nodes.SetSize(1, -1);
  pair.master_nodes(1).attach_id(0);  // a master naming no node
  ZKMasterSlaveNodes lists;
  lists.load_case.attach_id(lc);
  lists.slave_list_name = "none";
  struct Case {
    std::function<void()> raise;
    int number;
    const char* source;
  };
  // The first two texts fail while being read: x stands where the slave number belongs, and a bare
  // name follows where the next keyword should be. The other two objects are complete enough to be
  // checked and fail there. The lambdas capture by reference, so pair and lists must live until
  // the loop is done.
  const Case cases[] = {
      {[&] { read("MASTER PAIRS 1 x"); }, 501, "Sources/ZKSupport/read(ZKMasterSlaveNodes)"},
      {[&] { read("MASTER LIST_MASTER_NODES \"m\" \"s\""); }, 501, "Sources/ZKSupport/read(ZKMasterSlaveNodes)"},
      {[&] { pair.check(model.get(), &load_case()); }, 301, "Sources/ZKSupport/check(ZKMasterSlaveNodes)"},
      {[&] { lists.check(model.get(), &load_case()); }, 325, "Sources/ZKSupport/check(ZKMasterSlaveNodes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const zk_test::Raised e = zk_test::raised_by(c.raise);
    EXPECT_EQ(e.number, c.number);
    // The comma closes the path in the message, so a longer source name beginning the same way
    // cannot match.
    EXPECT_NE(e.text.find(std::string("file: ") + c.source + ","), std::string::npos) << e.text;
  }
}

TEST_F(MasterSlaveTest, ArchivesKeepEveryField) {
  const int a = add_node(10, 7), b = add_node(11, 7);
  // The arguments are, in order, skip mask, allow mask, reject outside, outside tolerance, accept
  // outside first element and smooth. The masks differ, 1 and 2, so that exchanging them in the
  // archive would show.
  ZKMasterSlaveNodes t(1, 2, 0, 0.3, 1, 1);
  t.slave_node.attach_id(a);
  t.master_nodes.SetSize(1, -1);
  t.master_nodes(1).attach_id(b);
  t.cached_coeffs = RCV(2);
  // Only the second coefficient is assigned, so only that one is compared after loading.
  t.cached_coeffs(2) = 0.75;
  t.master_list_name = "m";
  t.search_master_groups_id_list = "g";
  t.distance = -2.0;
  t.shape = 3;
  ZKMasterSlaveNodes back;
  zk_test::load(zk_test::store(t), back);
  EXPECT_EQ(back.slave_node.get_ref_id(), 10);
  ASSERT_EQ(back.master_nodes.GetSize(), 1);
  EXPECT_EQ(back.master_nodes(1).get_ref_id(), 11);
  EXPECT_EQ(back.cached_coeffs(2), 0.75);
  EXPECT_EQ(back.skip_dofs_mask, 1u);
  EXPECT_EQ(back.allow_ldofs_mask, 2u);
  EXPECT_EQ(back.reject_outside_element, 0);
  EXPECT_EQ(back.outside_tolerance, 0.3);
  EXPECT_EQ(back.accept_outside_1st_element, 1);
  EXPECT_EQ(back.smooth, 1);
  EXPECT_EQ(back.distance, -2.0);
  EXPECT_EQ(back.shape, 3u);
  EXPECT_STREQ(back.search_master_groups_id_list.GetString(), "g");
}

// Masters without the dof add nothing; reset 0 appends to the record and adds the value.
TEST_F(MasterSlaveTest, GeneratedRecordsAppendOrStartAnew) {
  // Mask 7 stands for dofs 1 to 3 and mask 3 for dofs 1 and 2, which makes m2 the master without
  // dof 3.
  const int s = add_node(1, 7), m1 = add_node(2, 7), m2 = add_node(3, 3), m3 = add_node(4, 7);
  AB_UM<int, int> masters;
  for (int m : {m1, m2, m3}) masters.Add(m);
  RCV c(3);
  c(1) = 0.2, c(2) = 0.3, c(3) = 0.5;
  ZKLhsBC record;
  // The factor 2.0 scales coefficients and value: 0.2 x 2 = 0.4, 0.5 x 2 = 1.0 and 1.0 x 2 = 2.0.
  // The 0.3 of the left-out master is dropped and not shared among the others, and m3 keeps its
  // own coefficient even though it moves up to second place.
  ZKMasterSlaveNodes::add_generated_lhs_bc(5, lc, s, 3, 3, &masters, 3, c, 1.0, &record, nullptr, 2.0, 1, nullptr);
  ASSERT_EQ(record.number_of_masters(), 2);  // node 3 has no dof 3
  EXPECT_EQ(record.master_coefficients(1), 0.4);
  EXPECT_EQ(record.master_coefficients(2), 1.0);
  EXPECT_EQ(record.value, 2.0);
  EXPECT_EQ(record.id, 5);
  // With reset 0 the two masters stay and the first node is appended as a third, now at dof 1
  // while the slave dof remains 3. The value becomes 2.0 + 1.0 x 1.0 = 3.0.
  ZKMasterSlaveNodes::add_generated_lhs_bc(5, lc, s, 3, 1, &masters, 1, c, 1.0, &record, nullptr, 1.0, 0, nullptr);
  ASSERT_EQ(record.number_of_masters(), 3);
  EXPECT_EQ(record.master_dofs(3), 1);
  EXPECT_EQ(record.value, 3.0);
}

}  // namespace
