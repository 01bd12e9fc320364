// The per-thread group heaps over several models in one process: the group's result
// indices sit at position 1 whatever scratch came first, a reader that finds anything
// else there raises instead of taking it for the indices, and a released model leaves
// none of its scratch (its interfaces' reset pairs among it) to the next model.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKTemplateInstances.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKGroupTmpHeapHold.h"
#include "ZKRaised.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

// Exposes the model core's reset of the interfaces' node pairs.
class ZKTestInterfacesModel : public ZKFEModel {
 public:
  using ZKFEModel::update_nodes_coordinates_for_moving_interfaces;
};

namespace {

class GroupScratchHeaps : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKElementGroup::release_threads_group_tmp_heaps();
  }
  static ZKGroupTmpHeap& heap(int thread = 1) {
    return ZKElementGroup::get_threads_group_tmp_heap().get_container(thread);
  }
  // Scratch of an element computation outside a group pass (the integration points'
  // coordinates of a drawing, say): a 2 x 3 matrix holding 1 ... 6.
  static RMO* element_scratch(ZKGroupTmpHeap& h, const std::string& name) {
    int at = -1;
    RMO* X = nullptr;
    allocate_resize_object_ptr(h, name.c_str(), at, 2, 3, X, at);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) (*X)(i, j) = 3 * (i - 1) + j;
    return X;
  }
  static const char* note(ZKGroupTmpHeap& h, int at) { return h.GetAtF(at).data_note(); }
};

// With no, one or several objects already in the heap, the set-up puts the indices first
// and every result slot's object under its name; the earlier scratch is still found by
// its name, unchanged; a second set-up finds everything again without growing the heap.
TEST_F(GroupScratchHeaps, IndicesTakePositionOneWhateverCameFirst) {
  for (int earlier : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(earlier) + " earlier objects");
    ZKElementGroup::release_threads_group_tmp_heaps();
    ZKGroupTmpHeap& h = heap();
    RMO* first = nullptr;
    for (int k = 1; k <= earlier; ++k) {
      RMO* X = element_scratch(h, "Scratch" + std::to_string(k));
      if (k == 1) first = X;
    }
    ZKElementGroup::set_ZKElementGroup();
    AB_UM<int, int>* indices = ZKElementGroup::get_group_tmp_heap_indices(h);
    ASSERT_NE(indices, nullptr);
    EXPECT_STREQ(note(h, 1), ZK_GROUP_TMP_HEAP_INDICES);
    for (int slot = 1; slot <= 6; ++slot) {
      const int at = (*indices)(slot);
      ASSERT_GE(at, 2) << slot;
      ASSERT_LE(at, h.GetSize()) << slot;
      EXPECT_STREQ(note(h, at), ZK_GROUP_HEAP_NAMES[slot - 1]) << slot;
      EXPECT_NE(get_object_ptr(h, at), nullptr) << slot;
    }
    if (first != nullptr) {
      int at = -1;
      RMO* found = nullptr;
      get_object_ptr(h, "Scratch1", at, found, 1, 0);
      EXPECT_EQ(found, first);
      ASSERT_NE(found, nullptr);
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ((*found)(i, j), 3 * (i - 1) + j);
    }
    const int size = h.GetSize();
    ZKElementGroup::set_ZKElementGroup();
    EXPECT_EQ(h.GetSize(), size);
    EXPECT_EQ(ZKElementGroup::get_group_tmp_heap_indices(h), indices);
  }
}

// A set-up after the heap changed under the indices finds every slot's object anew: a
// position that holds another object, one past the heap, an emptied holder and a renamed
// object each lead to the object of the slot's name (made again where none is left);
// the last entry is marked unused whether or not anything moved.
TEST_F(GroupScratchHeaps, ASetUpFindsTheSlotsAgainAfterTheHeapChanged) {
  struct Case {
    const char* what;
    std::function<void(ZKGroupTmpHeap&, AB_UM<int, int>&)> change;
    bool grows;
  } cases[] = {
      {"nothing changed", [](ZKGroupTmpHeap&, AB_UM<int, int>&) {}, false},
      {"another object's position", [](ZKGroupTmpHeap&, AB_UM<int, int>& hints) { hints(2) = hints(5); }, false},
      {"a position past the heap", [](ZKGroupTmpHeap& h, AB_UM<int, int>& hints) { hints(3) = h.GetSize() + 1; },
       false},
      {"no position", [](ZKGroupTmpHeap&, AB_UM<int, int>& hints) { hints(6) = -1; }, false},
      {"an emptied holder",
       [](ZKGroupTmpHeap& h, AB_UM<int, int>& hints) { delete h.GetAtF(hints(4)).detach(); }, true},
      {"a renamed object", [](ZKGroupTmpHeap& h, AB_UM<int, int>& hints) { h.GetAtF(hints(1)).data_note("Old"); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZKElementGroup::release_threads_group_tmp_heaps();
    ZKGroupTmpHeap& h = heap();
    element_scratch(h, "Scratch1");
    ZKElementGroup::set_ZKElementGroup();
    AB_UM<int, int>& hints = *ZKElementGroup::get_group_tmp_heap_indices(h);
    const int size = h.GetSize();
    c.change(h, hints);
    hints(7) = 4;
    ZKElementGroup::set_ZKElementGroup();
    EXPECT_EQ(h.GetSize(), size + (c.grows ? 1 : 0));
    ASSERT_EQ(ZKElementGroup::get_group_tmp_heap_indices(h), &hints);
    for (int slot = 1; slot <= 6; ++slot) {
      const int at = hints(slot);
      ASSERT_GE(at, 2) << slot;
      ASSERT_LE(at, h.GetSize()) << slot;
      EXPECT_STREQ(note(h, at), ZK_GROUP_HEAP_NAMES[slot - 1]) << slot;
      EXPECT_NE(get_object_ptr(h, at), nullptr) << slot;
    }
    EXPECT_EQ(hints(7), -1);
  }
}

// The element loop's hold spares the slots' check for the heap it holds only: a slot
// moved inside a hold of the thread's heap stays as it is, while a hold of no heap (one
// inside the other) and the end of the hold let the set-up find it again; the outer hold
// comes back after an inner one, and another thread holds nothing.
TEST_F(GroupScratchHeaps, AHoldSparesTheCheckOfItsHeapOnly) {
  ZKGroupTmpHeap& h = heap();
  element_scratch(h, "Scratch1");
  ZKElementGroup::set_ZKElementGroup();
  AB_UM<int, int>& hints = *ZKElementGroup::get_group_tmp_heap_indices(h);
  const int stiffness = hints(1);
  EXPECT_EQ(ZKGroupTmpHeapHold::held(), nullptr);
  {
    const ZKGroupTmpHeapHold hold(&h);
    EXPECT_EQ(ZKGroupTmpHeapHold::held(), &h);
    hints(1) = hints(5);
    ZKElementGroup::set_ZKElementGroup();
    EXPECT_EQ(hints(1), hints(5));
    {
      const ZKGroupTmpHeapHold none(nullptr);
      EXPECT_EQ(ZKGroupTmpHeapHold::held(), nullptr);
      ZKElementGroup::set_ZKElementGroup();
      EXPECT_EQ(hints(1), stiffness);
    }
    EXPECT_EQ(ZKGroupTmpHeapHold::held(), &h);
    const ZKGroupTmpHeap* elsewhere = &h;
    std::thread other([&] { elsewhere = ZKGroupTmpHeapHold::held(); });
    other.join();
    EXPECT_EQ(elsewhere, nullptr);
    hints(1) = hints(5);
  }
  EXPECT_EQ(ZKGroupTmpHeapHold::held(), nullptr);
  ZKElementGroup::set_ZKElementGroup();
  EXPECT_EQ(hints(1), stiffness);
  EXPECT_STREQ(note(h, hints(1)), ZK_GROUP_HEAP_NAMES[0]);
}

// Another object at position 1 is not the indices: the dof-count reader raises 401.
TEST_F(GroupScratchHeaps, ReaderRaisesWhenPositionOneHoldsSomethingElse) {
  ZKGroupTmpHeap& h = heap();
  element_scratch(h, "ElementCoords");
  EXPECT_EQ(ZKElementGroup::get_group_tmp_heap_indices(h), nullptr);
  const zk_test::Raised r = zk_test::raised_by([&] { ZKElementGroup::get_number_of_element_dofs_heap(h); });
  EXPECT_EQ(r.number, 401) << r.text;
  ZKElementGroup::release_threads_group_tmp_heaps();
  EXPECT_EQ(ZKElementGroup::get_group_tmp_heap_indices(h), nullptr);
}

// Model A leaves scratch in every thread's heap of the three containers and a reset
// table of its interfaces (node 2 follows node 1). When A goes, all of it goes with it:
// model B's nodes stay where B's input put them when B's coordinates are updated, and
// B's group pass finds its indices first.
TEST_F(GroupScratchHeaps, AReleasedModelLeavesNoScratchToTheNextModel) {
  ZKElementGroup::prepare_threads_group_tmp_heaps(2);
  for (ZKThreadContainer<ZKGroupTmpHeap>* c :
       {&ZKElementGroup::threads_group_tmp_heap, &ZKElementGroup::threads_group_tmp_heap_alt1,
        &ZKElementGroup::threads_group_tmp_heap_alt2})
    for (int t = 1; t <= 2; ++t) element_scratch(c->get_container(t), "ElementCoords");
  auto* pairs = new ZKIntZKVoidPtrPairIdsMapWithDTor;
  ZKMasterSlavePair<int, void*> entry;
  entry.master_val = 1;
  auto* follower = new AB_UM<int, int>;
  follower->Add(2);
  entry.slave_val = follower;
  pairs->Add(entry);
  ZKGroupTmpHeap& h = heap();
  h.SetSize(h.GetSize() + 1, -1);
  h(h.GetSize()) = pairs;
  h(h.GetSize()).data_note("INTERFACE_RESET_DISPLS_PAIRS+1");

  new_model<ZKTestInterfacesModel>();  // A goes, B comes
  for (ZKThreadContainer<ZKGroupTmpHeap>* c :
       {&ZKElementGroup::threads_group_tmp_heap, &ZKElementGroup::threads_group_tmp_heap_alt1,
        &ZKElementGroup::threads_group_tmp_heap_alt2}) {
    ASSERT_GE(c->GetSize(), 2);
    for (int t = 1; t <= 2; ++t) EXPECT_EQ(c->get_container(t).GetSize(), 0) << t;
  }

  const Outcome read = run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 1  2 -1 0\n");
  ASSERT_EQ(read.number, -1) << read.text;
  FE_Model_Ptr.set(model.get());
  model->reference_nodes = model->nodes;
  static_cast<ZKTestInterfacesModel*>(model.get())->update_nodes_coordinates_for_moving_interfaces();
  EXPECT_EQ(model->nodes(2).coords(1), -1.0);
  EXPECT_EQ(model->nodes(2).coords(2), 0.0);
  ZKElementGroup::set_ZKElementGroup();
  EXPECT_NE(ZKElementGroup::get_group_tmp_heap_indices(h), nullptr);
}

}  // namespace
