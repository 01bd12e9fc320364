// ALLOCATE_DOFS and LOCAL DOFS SELECTION through the command loop.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"

namespace {

// Reads ALLOCATE_DOFS and LOCAL DOFS SELECTION and checks which nodes receive which mask.
// ALLOCATE_DOFS appends pairs of node id and mask to a named list in the model's constraint heap,
// where the fixture reads them back. Node selections are kept in the same heap under their own
// names, so a test has to add them before it runs input that refers to them.
typedef ZKMasterSlavePair<int, unsigned> Pair;

class ReadNodalDofsTest : public ProcessInputTest {
 protected:
  // The pairs of "EXTERNAL_FORCED_ALLOC_NODAL_DOFS", as (node id, mask).
  std::vector<std::pair<int, unsigned>> forced_pairs() {
    int index = 0;
    // A missing list, or an object of another type under this name, gives null and is reported as
    // no pairs.
    auto* list = dynamic_cast<AB_UM<Pair, Pair>*>(
        get_object_ptr(model->constraint_heap, "EXTERNAL_FORCED_ALLOC_NODAL_DOFS", index, -1, 0));
    std::vector<std::pair<int, unsigned>> pairs;
    if (list == nullptr) return pairs;
    for (int i = 1; i <= list->GetSize(); ++i) pairs.emplace_back((*list)(i).master_val, (*list)(i).slave_val);
    return pairs;
  }
  // A named node list as the selection commands keep it.
  void add_selection(const char* name, std::vector<int> ids) {
    int index = 0;
    AB_UM<int, int>* list = nullptr;
    // Sets list to the named list in the heap, which then holds the ids added below.
    allocate_object_ptr(model->constraint_heap, name, index, list, -1);
    for (int id : ids) list->Add(id);
  }
};

TEST_F(ReadNodalDofsTest, PairsAppendInInputOrder) {
  add_selection("top", {7, 8});
  const Outcome r = run(
      "ALLOCATE_DOFS NODE ID 5 DOFS_MASK 3 AT NODES ID 6 DOFS_DECOR 4\n"
      "ALLOCATE_DOFS SELECTION \"top\" DOFS_MASK 1\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  // A mask closes what was named before it: node 5 with 3, node 6 with 4, then 7 and 8 from "top"
  // with 1 each.
  const std::vector<std::pair<int, unsigned>> expected = {{5, 3}, {6, 4}, {7, 1}, {8, 1}};
  EXPECT_EQ(forced_pairs(), expected);
  EXPECT_STREQ(model->task_name.GetString(), "after");
}

TEST_F(ReadNodalDofsTest, PendingIdStaysWhileAListIsUsed) {
  add_selection("pair", {1, 2});
  // The list goes with its mask; the id then takes the next one.
  ASSERT_EQ(run("ALLOCATE_DOFS ID 9 SELECTION \"pair\" DOFS_MASK 2 DOFS_MASK 6\n").number, -1);
  // Mask 2 goes to nodes 1 and 2 of the list, although id 9 was given first. The list is then used
  // up, and mask 6 falls to the waiting 9.
  const std::vector<std::pair<int, unsigned>> expected = {{1, 2}, {2, 2}, {9, 6}};
  EXPECT_EQ(forced_pairs(), expected);
}

// A faulty input with the error number and message part it must give.
struct DofsErrorCase {
  const char* what;
  const char* input;
  int number;
  const char* text;
};

TEST_F(ReadNodalDofsTest, Errors) {
  // A mask needs a node or a selection that has not been used yet. In the third row mask 3
  // consumes id 5, so mask 4 has nothing to apply to.
  const DofsErrorCase cases[] = {
      {"id zero", "ALLOCATE_DOFS ID 0\n", 504, "Illegal integer number: 0 , line: 1"},
      {"mask without node", "ALLOCATE_DOFS DOFS_MASK 7\n", 501, "Syntax error reading ZELTO input"},
      {"mask used up the id", "ALLOCATE_DOFS ID 5 DOFS_MASK 3 DOFS_MASK 4\n", 501, "Syntax error"},
      {"id no number", "ALLOCATE_DOFS ID x\n", 501, "Syntax error"},
      {"mask no number", "ALLOCATE_DOFS ID 2 DOFS_MASK x\n", 501, "Syntax error"},
      {"unknown selection", "ALLOCATE_DOFS SELECTION \"none\" DOFS_MASK 1\n", 501, "Syntax error"},
      {"selection not quoted", "ALLOCATE_DOFS SELECTION top\n", 501, "Syntax error"},
      {"local dofs of an unknown selection", "LOCAL DOFS SELECTION \"none\"\n", 501, "Syntax error"},
  };
  for (const auto& c : cases) {
    model = std::make_unique<ZKFEModel>();
    // The new model must be made current before run(), since the former one is gone.
    FE_Model_Ptr.set(model.get());
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
  }
}

TEST_F(ReadNodalDofsTest, LocalDofsOfASelection) {
  add_selection("left", {1, 3});
  const Outcome r = run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0\n"
                        "LOCAL DOFS MASK 6 SELECTION \"left\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  SId<int, int, ZKNode> s;
  EXPECT_EQ(model->nodes(s.get_id(1, -1)).local_dofs, 0x80000006u);
  // Node 2 is not in the selection and stays at 0, without even the top bit that marks the other
  // two.
  EXPECT_EQ(model->nodes(s.get_id(2, -1)).local_dofs, 0u);
  EXPECT_EQ(model->nodes(s.get_id(3, -1)).local_dofs, 0x80000006u);
}

}  // namespace
