// Smart ids and the smart-ids map: cells and their registries, renumbering of attached
// smart ids when cells are inserted or removed, generated reference ids, the nearest-cell
// attachment of the smart-id base and the archive of the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "SmartIdTestFixture.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKIdsMap/ZKSmartIdsCell.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKStream.h"
#include "ZKAddressSpace.h"
#include "ZKArchiveBytes.h"
#include "ZKRaised.h"

#if defined(__GLIBC__) && !defined(ZK_SANITIZER_BUILD) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define ZK_TEST_HEAP_COUNTS 1
#else
#define ZK_TEST_HEAP_COUNTS 0
#endif

ZK_IMPLEMENT_OBJECT(TestSmartId, TestSmartIdBase, 1)
SIdM<int, int>* TestSmartId::bound_map = nullptr;
std::vector<std::string>* TestSmartId::bound_heap = nullptr;

namespace {

using namespace zk_test;

typedef SIdM<int, int> Map;
typedef SIdC<int, int> Cell;

std::vector<int> ref_ids(Map& m) {
  std::vector<int> r;
  for (int i = 1; i <= m.GetSize(); ++i) r.push_back(m.get_ref_id(i));
  return r;
}

// A map with cells for the given reference ids, each attached to one owned integer.
struct Filled {
  Map map;
  std::vector<int*> ids;
  explicit Filled(std::initializer_list<int> refs) {
    for (int ref : refs) {
      int* id = new int(0);
      *id = std::abs(map.allocate_id_ptr(ref, id, -1, 1));
      ids.push_back(id);
    }
  }
  ~Filled() {
    for (int* id : ids) delete id;
  }
};

template <class F>
void expect_assertion(F f, const char* expression) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find(expression), std::string::npos)
        << e->get_full_exception_msg().GetString();
    e->Delete();
  }
}

}  // namespace

TEST(SmartIdBase, DefaultBodiesAreAssertionErrors) {
  ZKSmartIdBase<int, int> base;
  int v = 0;
  expect_assertion([&] { v = static_cast<int>(base); }, ": 0");
  expect_assertion([&] { base.set_ref_id(3, -1); }, ": 0");
  expect_assertion([&] { base.data_available(); }, ": 0");
  expect_assertion([&] { base.data_not_available(); }, ": 0");
  expect_assertion([&] { v = base.get_ref_id(); }, ": 0");
  expect_assertion([&] { v = base.get_ref_id(1); }, ": 0");
  expect_assertion([&] { v = base.is_referenced(); }, ": 0");
  expect_assertion([&] { base.attach_id(1, 1); }, ": 0");
  expect_assertion([&] { base.attach_id(1); }, ": 0");
  expect_assertion([&] { v = base.get_id_ptr(1, -1); }, ": 0");
  expect_assertion([&] { v = base.get_id(1, -1); }, ": 0");
  EXPECT_EQ(base.smart_ids_map_ptr(), nullptr);
  EXPECT_EQ(base.data_heap_ptr(), nullptr);
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("class ZKSmartIdBase<int,int>", 1),
            RUNTIME_CLASS_T(ZKSmartIdBase<int, int>));
  (void)v;
}

TEST(SmartIdCell, CopiesShareOneRegistry) {
  int a = 1, b = 2;
  Cell cell(7);
  EXPECT_EQ(cell.get_id_ptr(&a, -1), -1);  // no registry yet: empty
  EXPECT_EQ(cell.allocate_id_ptr(&a, -1), 1);
  EXPECT_EQ(cell.allocate_id_ptr(&a, -1), -1);
  // Copied while it holds its one address itself.
  Cell assigned;
  assigned = cell;
  Cell copy(cell);
  EXPECT_EQ(copy.allocate_id_ptr(&b, -1), 1);
  EXPECT_EQ(cell.get_id_ptr(&b, -1), 1);  // registered through the copy
  EXPECT_EQ(assigned.number_of_id_ptrs(), 2);
  EXPECT_EQ(static_cast<int>(copy), 7);

  a = 3;
  b = -3;
  cell.update_ids(2);  // away from zero; the sign is the smart id's own
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, -5);
  EXPECT_EQ(copy.remove_id_ptr(&a, -1), 1);
  EXPECT_EQ(cell.remove_id_ptr(&a, -1), -1);
  EXPECT_EQ(cell.number_of_id_ptrs(), 1);
  EXPECT_TRUE(Cell(5) < Cell(6) && Cell(6) > Cell(5) && Cell(5) == Cell(5) && Cell(5) != Cell(6));
}

// A registry grows from its single address through the array into the tree; every copy
// sees each step, whichever copy made it, and the addresses stay ordered and unique.
TEST(SmartIdCell, RegistrySharedThroughEveryGrowth) {
  std::vector<int> ids(3 * SIdRegistry::kArrayLimit);
  for (const int n : {1, 2, 3, SIdRegistry::kArrayLimit, SIdRegistry::kArrayLimit + 1,
                      static_cast<int>(ids.size())}) {
    SCOPED_TRACE(n);
    Cell cell(1);
    ASSERT_EQ(cell.allocate_id_ptr(&ids[static_cast<size_t>(n - 1)], -1), 1);
    Cell copy(cell);  // shares the registry the first address made
    for (int k = 1; k < n; ++k) {
      // Backwards and alternating between the copies: every insertion shifts the array.
      Cell& by = k % 2 == 0 ? cell : copy;
      EXPECT_EQ(by.allocate_id_ptr(&ids[static_cast<size_t>(n - 1 - k)], -1), 1);
      EXPECT_EQ(by.allocate_id_ptr(&ids[static_cast<size_t>(n - 1 - k)], -1), -1);
    }
    Cell later;
    later = copy;
    EXPECT_EQ(later.number_of_id_ptrs(), n);
    std::vector<int*> seen;
    cell.id_ptrs.for_each([&seen](int* p) { seen.push_back(p); });
    ASSERT_EQ(static_cast<int>(seen.size()), n);
    for (int k = 0; k < n; ++k) EXPECT_EQ(seen[static_cast<size_t>(k)], &ids[static_cast<size_t>(k)]);
    for (int k = 0; k < n; ++k) ids[static_cast<size_t>(k)] = k % 2 == 0 ? k + 1 : -(k + 1);
    later.update_ids(1);
    for (int k = 0; k < n; ++k) EXPECT_EQ(ids[static_cast<size_t>(k)], k % 2 == 0 ? k + 2 : -(k + 2));
    for (int k = 0; k < n; k += 2) EXPECT_EQ(copy.remove_id_ptr(&ids[static_cast<size_t>(k)], -1), 1);
    EXPECT_EQ(cell.number_of_id_ptrs(), n / 2);
    for (int k = 0; k < n; ++k)
      EXPECT_EQ(later.get_id_ptr(&ids[static_cast<size_t>(k)], -1), k % 2 == 0 ? -1 : 1) << k;
    EXPECT_EQ(cell.remove_id_ptr(&ids[0], -1), -1);
    cell.id_ptrs.clear();
    EXPECT_EQ(later.number_of_id_ptrs(), 0);
    EXPECT_EQ(copy.allocate_id_ptr(&ids[0], -1), 1);  // a cleared registry takes addresses again
    EXPECT_EQ(cell.get_id_ptr(&ids[0], -1), 1);
  }
}

// Room made ahead for a known number of addresses (a mesh's node and its elements) holds
// them all without growing, whatever their order, shared with the copies; one more grows
// it as before. Room beyond the array's limit or for the blocks is not made.
TEST(SmartIdCell, ReservedRoomHoldsItsAddressesWithoutGrowing) {
  const struct {
    const char* name;
    int before, room;  // addresses inserted before the room is made, the room asked
    bool descending;
  } cases[] = {{"empty, ascending", 0, 21, false},   {"one held, descending", 1, 7, true},
               {"array of four, ascending", 3, 30, false}, {"at the limit", 2, SIdRegistry::kArrayLimit, true},
               {"smaller than held", 6, 5, false},    {"beyond the limit", 1, SIdRegistry::kArrayLimit + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = std::max(c.room, c.before) + 1;
    std::vector<int> ids(static_cast<size_t>(n));
    auto at = [&](int k) { return &ids[static_cast<size_t>(c.descending ? n - 1 - k : k)]; };
    Cell cell(1);
    for (int k = 0; k < c.before; ++k) ASSERT_EQ(cell.allocate_id_ptr(at(k), -1), 1);
    const int held_room = cell.id_ptrs.room();
    cell.id_ptrs.reserve(c.room);
    const Cell copy(cell);
    const int room = cell.id_ptrs.room();
    EXPECT_EQ(room, c.room > SIdRegistry::kArrayLimit ? held_room : std::max(c.room, held_room));
    for (int k = c.before; k < std::max(c.room, c.before); ++k) {
      ASSERT_EQ(cell.allocate_id_ptr(at(k), -1), 1);
      if (c.room <= SIdRegistry::kArrayLimit) ASSERT_EQ(cell.id_ptrs.room(), room) << k;
    }
    EXPECT_EQ(cell.allocate_id_ptr(at(n - 1), -1), 1);
    EXPECT_EQ(copy.number_of_id_ptrs(), n);
    std::vector<int*> seen;
    copy.id_ptrs.for_each([&seen](int* p) { seen.push_back(p); });
    ASSERT_EQ(static_cast<int>(seen.size()), n);
    for (int k = 0; k < n; ++k) EXPECT_EQ(seen[static_cast<size_t>(k)], &ids[static_cast<size_t>(k)]);
  }
  Cell blocks(1);
  std::vector<int> many(SIdRegistry::kArrayLimit + 1);
  for (int& id : many) ASSERT_EQ(blocks.allocate_id_ptr(&id, -1), 1);
  blocks.id_ptrs.reserve(SIdRegistry::kArrayLimit);
  EXPECT_EQ(blocks.id_ptrs.room(), -1);
  EXPECT_EQ(blocks.number_of_id_ptrs(), SIdRegistry::kArrayLimit + 1);
}

// Cells named from up to four smart ids (a mesh's nodes as they and their reference copies
// are made) take nothing of the heap: header and array come from the shared pages, where
// the arrays they leave when named from more (the nodes' elements) leave no hole between
// heap blocks. The addresses stay in order through the move.
TEST(SmartIdCell, SmallRegistriesTakeNothingOfTheHeap) {
#if ZK_TEST_HEAP_COUNTS
  constexpr int kCells = 20000;
  std::vector<Cell> cells(kCells);
  std::vector<int> ids(8 * static_cast<size_t>(kCells));
  const auto in_use = [] { return static_cast<long long>(mallinfo2().uordblks); };
  const long long before = in_use();
  for (int c = 0; c < kCells; ++c)
    for (int k = 0; k < 4; ++k) ASSERT_EQ(cells[c].allocate_id_ptr(&ids[8 * size_t(c) + size_t(k)], -1), 1);
  EXPECT_LT(in_use() - before, kCells * 4LL) << "a heap block per cell";
  for (int c = 0; c < kCells; ++c)
    for (int k = 4; k < 8; ++k) ASSERT_EQ(cells[c].allocate_id_ptr(&ids[8 * size_t(c) + size_t(k)], -1), 1);
  for (int c = 0; c < kCells; c += 997) {
    std::vector<int*> seen;
    cells[c].id_ptrs.for_each([&seen](int* p) { seen.push_back(p); });
    ASSERT_EQ(seen.size(), 8u);
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(seen[k], &ids[8 * size_t(c) + k]);
  }
#else
  GTEST_SKIP() << "the shared pages live in the heap here";
#endif
}

// A registry named from thousands of smart ids (one cell for every element of a group)
// spans many blocks: whatever the order of insertion and erasure, it holds the same
// addresses in the same order as an ordered set, and keeps taking them after emptying.
TEST(SmartIdCell, LargeRegistryMatchesAnOrderedSet) {
  const int n = 9 * SIdRegistry::kBlockSize + 7;
  std::vector<int> ids(static_cast<size_t>(n));
  std::vector<int*> ascending;
  for (int& id : ids) ascending.push_back(&id);
  std::vector<int*> shuffled = ascending;
  std::mt19937 random(139);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  // Interleaved: ascending runs broken into the middle of full blocks.
  std::vector<int*> interleaved;
  for (int k = 0; k < n; k += 2) interleaved.push_back(ascending[static_cast<size_t>(k)]);
  for (int k = 1; k < n; k += 2) interleaved.push_back(ascending[static_cast<size_t>(k)]);
  const std::vector<int*> descending(ascending.rbegin(), ascending.rend());
  // Ascending runs, each below the one before (pages of integers handed out downwards):
  // every run fills the gap below the addresses already held.
  std::vector<int*> runs;
  constexpr int kRun = 700;
  for (int top = n; top > 0; top -= kRun)
    runs.insert(runs.end(), ascending.begin() + std::max(0, top - kRun), ascending.begin() + top);
  const struct {
    const char* name;
    const std::vector<int*>& insert;
    const std::vector<int*>& erase;
  } cases[] = {{"ascending, erased ascending", ascending, ascending},
               {"descending, erased shuffled", descending, shuffled},
               {"shuffled, erased descending", shuffled, descending},
               {"interleaved, erased interleaved", interleaved, interleaved},
               {"runs downwards, erased shuffled", runs, shuffled},
               {"runs downwards, erased in runs", runs, runs}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cell cell(1);
    std::set<int*> expected;
    auto same = [&cell, &expected] {
      std::vector<int*> seen;
      cell.id_ptrs.for_each([&seen](int* p) { seen.push_back(p); });
      ASSERT_EQ(cell.number_of_id_ptrs(), static_cast<int>(expected.size()));
      EXPECT_TRUE(std::equal(seen.begin(), seen.end(), expected.begin(), expected.end()));
    };
    for (size_t k = 0; k < c.insert.size(); ++k) {
      ASSERT_EQ(cell.allocate_id_ptr(c.insert[k], -1), 1) << k;
      expected.insert(c.insert[k]);
      if (k % 97 == 0) EXPECT_EQ(cell.allocate_id_ptr(c.insert[k / 2], -1), -1) << k;
    }
    same();
    // Every other address of the erasure order, then a look at each, then the rest.
    for (size_t k = 0; k < c.erase.size(); k += 2) {
      ASSERT_EQ(cell.remove_id_ptr(c.erase[k], -1), 1) << k;
      expected.erase(c.erase[k]);
    }
    same();
    for (size_t k = 0; k < c.erase.size(); ++k)
      EXPECT_EQ(cell.get_id_ptr(c.erase[k], -1), k % 2 == 0 ? -1 : 1) << k;
    for (size_t k = 1; k < c.erase.size(); k += 2) EXPECT_EQ(cell.remove_id_ptr(c.erase[k], -1), 1) << k;
    EXPECT_EQ(cell.number_of_id_ptrs(), 0);
    EXPECT_EQ(cell.remove_id_ptr(c.erase[0], -1), -1);
    EXPECT_EQ(cell.allocate_id_ptr(c.erase[0], -1), 1);
    EXPECT_EQ(cell.get_id_ptr(c.erase[0], -1), 1);
  }
}

TEST(SmartIdsMap, AttachingCreatesCellsAndRenumbersTheSmartIdsBehind) {
  Map empty;
  int a = 0;
  EXPECT_EQ(empty.allocate_id_ptr(17, &a, -1, 1), 1);
  EXPECT_EQ(empty(1).get_id_ptr(&a, -1), 1);
  EXPECT_EQ(a, 0);  // the map never writes the caller's own id

  // Reference ids {5, 9}; b at 1, c at 2 not available.
  Map m;
  int b = 0, c = 0, d = 0;
  b = m.allocate_id_ptr(5, &b, -1, 1);
  c = -m.allocate_id_ptr(9, &c, -1, 1);
  ASSERT_EQ(b, 1);
  ASSERT_EQ(c, -2);
  EXPECT_EQ(m.allocate_id_ptr(7, &d, -1, 1), 2);
  d = 2;
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, -3);  // moved on with its cell, still not available
  EXPECT_EQ(ref_ids(m), (std::vector<int>{5, 7, 9}));
  EXPECT_EQ(m.get_id_ptr(7, &d, -1, 1), 2);

  // A second smart id on an existing cell: the negative position, nothing moves.
  int e = 0;
  EXPECT_EQ(m.allocate_id_ptr(9, &e, -1, 1), -3);
  EXPECT_EQ(m.allocate_id_ptr_from_cell(1, &e, 1), -1);  // e is now in cells 1 and 3
  EXPECT_EQ(c, -3);
  expect_assertion([&] { m.allocate_id_ptr_from_cell(0, &e, 1); }, ": 0");
}

TEST(SmartIdsMap, GetIdPtrTellsRegisteredFromUnregistered) {
  Filled f({5, 9, 12});
  int stranger = 0;
  EXPECT_EQ(f.map.get_id_ptr(9, f.ids[1], -1, 1), 2);
  EXPECT_EQ(f.map.get_id_ptr(9, &stranger, -1, 1), -2);
  EXPECT_EQ(f.map.get_id_ptr(10, &stranger, -1, 1), -3);  // no such cell: the search result
  EXPECT_EQ(f.map.get_id(12, -1, 1), 3);
  EXPECT_EQ(f.map.get_id(1, -1, 1), -1);
}

TEST(SmartIdsMap, DetachingTheLastSmartIdRemovesTheCell) {
  Filled f({5, 9, 12});
  int* nine = f.ids[1];
  int* twelve = f.ids[2];
  *twelve = -*twelve;  // not available: keeps its sign when it moves
  int other = 0;
  f.map.allocate_id_ptr_from_cell(2, &other, 1);

  EXPECT_EQ(f.map.remove_id_ptr_from_cell(2, nine, 1), -2);  // another smart id still names it
  EXPECT_EQ(f.map.remove_id_ptr(9, &other, -1, 1), 2);       // the last one: the cell goes
  EXPECT_EQ(ref_ids(f.map), (std::vector<int>{5, 12}));
  EXPECT_EQ(*twelve, -2);
  EXPECT_EQ(f.map.remove_id_ptr(40, &other, -1, 1), -3);  // no cell: the search result

  // While zero references are allowed an emptied cell stays.
  Map::enable_zero_refs_in_ZKSmartIdCell();
  EXPECT_EQ(Map::is_allowed_zero_refs_in_ZKSmartIdCell(), 1);
  const int r = f.map.remove_id_ptr_from_cell(1, f.ids[0], 1);
  Map::disable_zero_refs_in_ZKSmartIdCell();
  EXPECT_EQ(r, -1);
  EXPECT_EQ(ref_ids(f.map), (std::vector<int>{5, 12}));
  EXPECT_EQ(f.map(1).number_of_id_ptrs(), 0);
  EXPECT_EQ(f.map.remove_id_ptr_from_cell(0, f.ids[0], 1), 0);  // not attached: unchanged
}

// Smart ids stay attached to their targets while cells (and objects) are inserted before
// them and removed beside them.
TEST_F(TestSmartIdFixture, SmartIdsFollowTheirTargetsThroughInsertions) {
  TestSmartId n20, n30, n10, n20b;
  n20.set_ref_id(20, -1);
  n30.set_ref_id(30, -1);
  EXPECT_EQ(objects(), (std::vector<std::string>{"object 20", "object 30"}));

  n10.set_ref_id(10, -1);  // a new first cell: both move on
  n20b.set_ref_id(20, -1);
  struct Case {
    TestSmartId* id;
    int ref;
  } cases[] = {{&n10, 10}, {&n20, 20}, {&n20b, 20}, {&n30, 30}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.id->get_ref_id(), c.ref);
    EXPECT_EQ(heap.at(static_cast<int>(*c.id) - 1), "object " + std::to_string(c.ref));
  }
  EXPECT_EQ(static_cast<int>(n30), 3);
  EXPECT_EQ(n20.is_referenced(), 1);  // n20b names it too
  EXPECT_EQ(n30.is_referenced(), 0);

  {
    TestSmartId n5, n25;
    n5.set_ref_id(5, -1);
    n25.set_ref_id(25, -1);
    EXPECT_EQ(static_cast<int>(n30), 5);
    EXPECT_EQ(heap.at(static_cast<int>(n30) - 1), "object 30");
  }  // their cells go with them: the others move back
  EXPECT_EQ(static_cast<int>(n10), 1);
  EXPECT_EQ(static_cast<int>(n30), 3);
  EXPECT_EQ(heap.at(static_cast<int>(n30) - 1), "object 30");

  // Re-pointing a smart id leaves its old cell.
  n30.set_ref_id(10, -1);
  EXPECT_EQ(static_cast<int>(n30), 1);
  EXPECT_EQ(objects(), (std::vector<std::string>{"object 10", "object 20"}));
  n30.attach_id(0);
  EXPECT_EQ(static_cast<int>(n30), 0);
  EXPECT_EQ(n30.get_ref_id(), 0);
}

TEST_F(TestSmartIdFixture, NearestReferenceIdAttachesBelowOrFirst) {
  TestSmartId a, b, c;
  a.set_ref_id(5, -1);
  b.set_ref_id(9, -1);
  c.set_ref_id(12, -1);
  struct Case {
    int ref;
    int position;
  } cases[] = {{8, 1}, {3, 1}, {20, 3}, {9, 2}};
  for (const Case& k : cases) {
    TestSmartId s;
    s.set_nearest_ref_id(k.ref, -1);
    EXPECT_EQ(static_cast<int>(s), k.position) << k.ref;
  }
  EXPECT_EQ(map.GetSize(), 3);  // nothing was created
}

TEST(SmartIdsMap, GeneratedReferenceIdsStayAboveEveryIdInUse) {
  Filled f({3, 1000005});
  std::ostringstream captured;
  std::ostream* const saved = ZKZeltoStreams::zkerr_ptr;
  ZKZeltoStreams::zkerr_ptr = &captured;
  const int first = f.map.generate_next_ref_id(0, 1);
  const std::string once = captured.str();
  const int second = f.map.generate_next_ref_id(0, 1);
  ZKZeltoStreams::zkerr_ptr = saved;
  EXPECT_EQ(first, 1000006);
  EXPECT_EQ(second, 1000007);
  EXPECT_NE(once.find("reset to value:  1000006"), std::string::npos) << once;
  EXPECT_EQ(captured.str(), once);  // issued once

  // The trailing run of generated ids: 1000006 and 1000007 after 3 and 1000005.
  int g1 = 0, g2 = 0;
  f.map.allocate_id_ptr(1000006, &g1, -1, 1);
  f.map.allocate_id_ptr(1000007, &g2, -1, 1);
  EXPECT_EQ(f.map.get_id_for_min_gener_ref_id(1), 2);  // 1000005, 1000006, 1000007 form the run
  Filled none({1, 2});
  EXPECT_EQ(none.map.get_id_for_min_gener_ref_id(1), 3);
  f.map.remove_id_ptr(1000006, &g1, -1, 1);
  f.map.remove_id_ptr(1000007, &g2, -1, 1);
}

TEST(SmartIdsMap, CopiesAndTheReferenceIdSwitch) {
  Filled f({4, 8});
  EXPECT_EQ(f.map.serialize_ref_id(1), 0);
  EXPECT_EQ(f.map.serialize_ref_id(), 1);
  Map copy(f.map);
  EXPECT_EQ(copy.serialize_ref_id(), 0);
  EXPECT_EQ(ref_ids(copy), (std::vector<int>{4, 8}));
  Map target;
  target.serialize_ref_id(1);
  target = copy;
  EXPECT_EQ(target.serialize_ref_id(), 1);
  EXPECT_EQ(ref_ids(target), (std::vector<int>{4, 8}));
}

TEST(SmartIdsMap, ArchiveHoldsReferenceIdsAndCounterNotRegistries) {
  Filled f({4, 8});
  f.map.generate_next_ref_id(0, 1);
  const Bytes bytes = store(f.map);
  Map back;
  load(bytes, back);
  EXPECT_EQ(ref_ids(back), (std::vector<int>{4, 8}));
  EXPECT_EQ(back.ref_id_counter, 1000001);
  EXPECT_EQ(back.sorting_asserted, 1);
  EXPECT_EQ(back(1).number_of_id_ptrs(), 0);  // smart ids register again when they load
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("class SIdM<int,int>", 1), RUNTIME_CLASS_T(Map));
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("class SIdC<int,int>", 1), RUNTIME_CLASS_T(Cell));
}

// A stored count of cells that the rest of the archive cannot hold is refused before the
// map is sized to it, also where the address space would let a huge map through.
TEST(SmartIdsMap, ACountOfCellsBeyondTheArchiveIsRefusedFirst) {
  Map empty;
  const std::size_t levels = store(empty).size() - 10;  // then a word count 0, the counter and the flag
  Filled f({4, 8});
  const Bytes two = store(f.map);
  struct Case {
    unsigned count;
    int number;
  };
  const Case cases[] = {{2, -1}, {0x10000u, 303}, {0x7FFFFFF0u, 303}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const Bytes bytes = cat({Bytes(two.begin(), two.begin() + levels), u16(0xFFFF), u32(c.count),
                             Bytes(two.begin() + levels + 2, two.end())});
    const auto run = [&] {
      Map back;
      return zk_test::raised_by([&] { load(bytes, back); }).number;
    };
    if (!zk_test::kAddressSpaceCanBeLimited) {
      EXPECT_EQ(run(), c.number);
      continue;
    }
    EXPECT_EXIT(zk_test::exit_with_address_space(256ULL << 20, [&] { return run() == c.number ? 0 : 1; }),
                ::testing::ExitedWithCode(0), "");
  }
}
