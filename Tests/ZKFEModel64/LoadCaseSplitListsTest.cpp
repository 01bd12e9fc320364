// Splitting a named node list into level lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKLoadCase/ZKLoadCase.h"

namespace {

// Fills a named list with node user ids, splits it by height or by an equation, and reads the
// resulting lists by name. The lists live in the model's constraint_heap under the source name, a
// dollar sign and the level number counted from 1. Nodes have to exist before the split, because
// their coordinates decide the level.
class SplitListsTest : public BCRecordTest {
 protected:
  void add_list(const char* name, std::vector<int> ids) {
    auto* list = new AB_UM<int, int>;
    for (int id : ids) list->Add(id);
    AOp_UM<Op_UM<ZKObject*>>& store = model->constraint_heap;
    store.SetSize(store.GetSize() + 1, -1);
    Op_UM<ZKObject*>& entry = store(store.GetSize());
    entry = list;
    entry.data_note(name);
  }
  std::vector<int> list(const char* name) {
    int index = 0;
    auto* l = dynamic_cast<AB_UM<int, int>*>(get_object_ptr(model->constraint_heap, name, index, -1, 0));
    std::vector<int> ids;
    // Stands for a list that does not exist, as opposed to one that is empty.
    if (l == nullptr) return {-1};
    for (int i = 1; i <= l->GetSize(); ++i) ids.push_back((*l)(i));
    return ids;
  }
};

// Levels 0 to 10 in 3 lists: k = z * 2 / 10 rounded, halves away from zero.
TEST_F(SplitListsTest, NodesGoToTheNearestLevel) {
  // Height 2.5 gives 0.5, rounded to 1, so S$2; 11 gives 2.2, so S$3. Heights 13 and -3 give 2.6
  // and -0.6, rounded to 3 and -1, outside 0 to 2, and go to no list.
  const std::vector<std::pair<int, double>> nodes = {{1, 0.0},  {2, 2.5},  {3, 10.0},
                                                     {4, 11.0}, {5, 13.0}, {6, -3.0}};
  std::vector<int> ids;
  for (auto [ref, z] : nodes) {
    add_node(ref, 0x7, {0.0, 0.0, z});
    ids.push_back(ref);
  }
  ids.push_back(99);  // names no node
  add_list("S", ids);
  ZKLoadCase lc;
  EXPECT_EQ(lc.split_lists("S", 0.0, 10.0, 3, CString(), 0, model.get()), 1);
  EXPECT_EQ(list("S$1"), std::vector<int>{1});
  EXPECT_EQ(list("S$2"), std::vector<int>{2});
  EXPECT_EQ(list("S$3"), (std::vector<int>{3, 4}));

  // Levels by an equation (x here, all 0: level 1), into lists that exist stay as they are.
  EXPECT_EQ(lc.split_lists("S", 0.0, 10.0, 3, CString("x"), 0, model.get()), 1);
  EXPECT_EQ(list("S$1"), std::vector<int>{1});
  // A missing source list is reported by 0.
  EXPECT_EQ(lc.split_lists("NONE", 0.0, 10.0, 3, CString(), 0, model.get()), 0);
}

TEST_F(SplitListsTest, EqualBoundsGiveNoLevelAndOnlyFilledListsAreMade) {
  add_node(1, 0x7, {0.0, 0.0, 5.0});
  add_list("E", {1});
  ZKLoadCase lc;
  // Returns 1 since the source exists, although no list is made.
  EXPECT_EQ(lc.split_lists("E", 5.0, 5.0, 2, CString(), 0, model.get()), 1);
  EXPECT_EQ(list("E$1"), std::vector<int>{-1});
  EXPECT_EQ(lc.split_lists("E", 0.0, 10.0, 3, CString(), 0, model.get()), 1);
  EXPECT_EQ(list("E$1"), std::vector<int>{-1});
  // 5 * 2 / 10 = 1, the second level.
  EXPECT_EQ(list("E$2"), std::vector<int>{1});
  EXPECT_EQ(list("E$3"), std::vector<int>{-1});
}

}  // namespace
