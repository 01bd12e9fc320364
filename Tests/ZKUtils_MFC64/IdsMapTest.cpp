// The sorted id map: search and insert results, reference ids, archive form, locking.
#include <gtest/gtest.h>

#include <algorithm>
#include <omp.h>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKStream.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

// Integer keys are compared exactly; the real map below decides equality by tolerances, so its
// tests stand apart.
typedef ZKIdsMapUM<int, int> IntMap;
typedef ZKIdsMapUM<double, double> RealMap;

// Entries put in as given, without regard to order (the map never sorts itself).
template <class MAP, class T>
MAP raw_map(std::initializer_list<T> entries) {
  // Add appends without searching, so the caller must list the entries in ascending or descending
  // order. This is also how the descending maps come about.
  MAP m;
  for (const T& e : entries) m.Add(e);
  return m;
}

std::vector<int> entries(const IntMap& m) { return std::vector<int>(m.begin(), m.end()); }

}  // namespace

TEST(IdsMapSearch, ResultsOnAscendingAndDescendingMaps) {
  // Hint -1 means no hint, and first and last of 0 mean the whole map. Positions count from 1. A
  // positive result is the place of the key, a negative one minus the place where it would be
  // inserted.
  struct Case {
    const char* name;
    std::vector<int> map;
    int key;
    int hint, first, last, ascending;
    int expected;
  } cases[] = {
      {"empty map", {}, 5, -1, 0, 0, 1, -1},
      {"below the first", {10, 20, 30}, 5, -1, 0, 0, 1, -1},
      {"above the last", {10, 20, 30}, 35, -1, 0, 0, 1, -4},
      {"between 20 and 30", {10, 20, 30}, 25, -1, 0, 0, 1, -3},
      {"hit in the middle", {10, 20, 30}, 20, -1, 0, 0, 1, 2},
      {"hit at the first", {10, 20, 30}, 10, -1, 0, 0, 1, 1},
      {"hit at the last", {10, 20, 30}, 30, -1, 0, 0, 1, 3},
      {"descending, between 30 and 20", {30, 20, 10}, 25, -1, 0, 0, 1, -2},
      {"descending, below all", {30, 20, 10}, 5, -1, 0, 0, 1, -4},
      {"descending, hit", {30, 20, 10}, 20, -1, 0, 0, 1, 2},
      {"one entry, ascending 0: larger key first", {10}, 15, -1, 0, 0, 0, -1},
      {"one entry, ascending 0: smaller key after", {10}, 5, -1, 0, 0, 0, -2},
      {"one entry, ascending 1", {10}, 15, -1, 0, 0, 1, -2},
      {"first above last", {10, 20, 30}, 20, -1, 3, 2, 1, -1},
      {"hint hit", {10, 20, 30}, 20, 2, 0, 0, 1, 2},
      {"hint gap", {10, 20, 30}, 25, 3, 0, 0, 1, -3},
      {"hint outside the range is ignored", {10, 20, 30}, 25, 9, 0, 0, 1, -3},
      {"segment hit", {1, 3, 5, 7, 9, 11}, 7, -1, 2, 4, 1, 4},
      {"segment, past its last", {1, 3, 5, 7, 9, 11}, 8, -1, 2, 4, 1, -5},
      {"segment, before its first", {1, 3, 5, 7, 9, 11}, 2, -1, 2, 4, 1, -2},
  };
  // The descending cases pass ascending 1 and still follow the order of the entries. With a single
  // entry no order can be read, so the argument decides: 15 against {10} gives -1 for 0 and -2 for
  // 1. Segment results count from the start of the map: 8 in places 2 to 4, holding 3, 5 and 7,
  // gives -5. A range whose first lies above its last gives -1.
  for (const Case& c : cases) {
    IntMap m;
    for (int v : c.map) m.Add(v);
    EXPECT_EQ(m.get_id(c.key, c.hint, c.first, c.last, c.ascending), c.expected) << c.name;
  }
}

TEST(IdsMapInsert, FindsOrInsertsAndReportsTheSign) {
  IntMap m;
  // The sign is the reverse of get_id: positive means newly inserted at that place, negative means
  // already present there. So the first 20 gives 1, and the second, with 10 now in front, gives
  // -2.
  EXPECT_EQ(m.allocate_id(20), 1);
  EXPECT_EQ(m.allocate_id(10), 1);
  EXPECT_EQ(m.allocate_id(30), 3);
  EXPECT_EQ(entries(m), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(m.allocate_id(20), -2);
  EXPECT_EQ(m.GetSize(), 3);
  EXPECT_EQ(m.allocate_id(25), 3);
  EXPECT_EQ(entries(m), (std::vector<int>{10, 20, 25, 30}));

  // Descending maps keep their order.
  IntMap d = raw_map<IntMap>({30, 20, 10});
  // In 30, 20, 10 the key 25 takes place 2 and pushes 20 to place 3. Key 5 then goes to the end at
  // 5, and 20 is found, hence -3.
  EXPECT_EQ(d.allocate_id(25), 2);
  EXPECT_EQ(d.allocate_id(5), 5);
  EXPECT_EQ(d.allocate_id(20), -3);
  EXPECT_EQ(entries(d), (std::vector<int>{30, 25, 20, 10, 5}));
}

TEST(IdsMapInsert, RemoveId) {
  IntMap m = raw_map<IntMap>({10, 20, 30});
  // Here the sign is that of get_id again: -3 is where 25 would belong, and nothing is removed; 2
  // is the place 20 was taken from.
  EXPECT_EQ(m.remove_id(25), -3);
  EXPECT_EQ(entries(m), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(m.remove_id(20), 2);
  EXPECT_EQ(entries(m), (std::vector<int>{10, 30}));
  EXPECT_EQ(m.get_ref_id(2), 30);
}

// Every result checked against the sorted entries themselves: a positive result must
// hold the key, a negative one must be the place that keeps the order. Hints and the
// search cache carry over from call to call, as in the engine's loops.
TEST(IdsMapSearch, AgreesWithTheEntriesOverRandomMapsAndHints) {
  // The fixed seed gives the same maps and keys on every run, so a reported round can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    const bool ascending = round % 2 == 0;
    std::vector<int> values;
    const int n = static_cast<int>(rng() % 40);
    // Entries are even numbers from 0 to 198, while the keys below run from -5 to 204. That yields
    // odd keys that are absent and keys beyond both ends.
    for (int i = 0; i < n; ++i) values.push_back(static_cast<int>(rng() % 100) * 2);
    std::sort(values.begin(), values.end());
    // unique removes adjacent equals only, so it needs the sort before it. With duplicates a hit
    // would have more than one valid place.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (!ascending) std::reverse(values.begin(), values.end());
    IntMap m;
    for (int v : values) m.Add(v);
    int previous = -1;
    for (int k = 0; k < 50; ++k) {
      const int key = static_cast<int>(rng() % 210) - 5;
      // The hints alternate between the place after the previous result, none, and a random one
      // that may lie outside the map. A wrong hint may cost time but must not change the result.
      const int hint = (k % 3 == 0) ? previous + 1 : (k % 3 == 1 ? -1 : static_cast<int>(rng() % (values.size() + 3)));
      const int r = m.get_id(key, hint, 0, 0, ascending ? 1 : 0);
      // For a descending map the comparison is turned round, so lower_bound still finds the first
      // entry not before the key. In 10, 20, 30 the key 25 has offset 2, which becomes place 3 and
      // an expected -3.
      const auto before = [&](int a, int b) { return ascending ? a < b : a > b; };
      const int insertion =
          static_cast<int>(std::lower_bound(values.begin(), values.end(), key, before) - values.begin()) + 1;
      const bool present = std::find(values.begin(), values.end(), key) != values.end();
      if (present)
        EXPECT_EQ(r, insertion) << "key " << key << " round " << round;
      else
        EXPECT_EQ(r, -insertion) << "key " << key << " round " << round;
      // A miss also supplies a usable place, so the sign is dropped before it serves as the next
      // hint.
      previous = r > 0 ? r : -r;
    }
  }
}

TEST(IdsMapSearch, PairKeysCompareByMaster) {
  typedef ZKMasterSlavePair<int, int> P;
  ZKIdsMapUM<P, P> m;
  // Master 2 goes in front of 5, so the pair with 99 finds master 5 at place 2. The stored slave
  // value stays 50, since a found key is not overwritten.
  EXPECT_EQ(m.allocate_id(P{5, 50}), 1);
  EXPECT_EQ(m.allocate_id(P{2, 20}), 1);
  EXPECT_EQ(m.allocate_id(P{5, 99}), -2);  // same master: unchanged
  EXPECT_EQ(m(2).slave_val, 50);
  EXPECT_EQ(m.get_id(P{3, 0}), -2);
}

TEST(IdsMapReal, ToleranceDecidesEquality) {
  RealMap m = raw_map<RealMap>({1.0, 2.0});
  EXPECT_EQ(m.get_id(1.0 - 1e-14), 1);
  EXPECT_EQ(m.get_id(0.5), -1);
  EXPECT_EQ(m.get_id(1.5), -2);
  EXPECT_EQ(m.get_id(2.5), -3);
  // The same key 0.5 missed above with the default tolerance. Now the difference 0.5 is within the
  // bound of 0.75, and it matches 1.0.
  const double wide = 0.5;  // |1 - 0.5| <= (1 + 0.5) * 0.5
  EXPECT_EQ(m.get_id(0.5, -1, 0, 0, 1, nullptr, &wide), 1);

  // 1e-20 and 2e-20 differ by a third of their sum, far too much for the default relative
  // tolerance, however small both are. Only the absolute tolerance passed below makes them equal.
  RealMap tiny = raw_map<RealMap>({1e-20, 1.0});
  EXPECT_EQ(tiny.get_id(2e-20), -2);
  const double absolute = 1e-10;  // both below the absolute tolerance
  EXPECT_EQ(tiny.get_id(2e-20, -1, 0, 0, 1, &absolute, nullptr), 1);

  RealMap r;
  EXPECT_EQ(r.allocate_id(3.0), 1);
  EXPECT_EQ(r.allocate_id(1.0), 1);
  EXPECT_EQ(r.allocate_id(3.0 + 1e-14), -2);
  EXPECT_EQ(r.allocate_id(2.0, 2), 2);
  // Four calls leave three entries, because 3.0 + 1e-14 was taken for the 3.0 already there.
  EXPECT_EQ(r.GetSize(), 3);
}

TEST(IdsMapRefIds, CountsFromOneMillionAndOneAndStaysAboveTheEntries) {
  IntMap fresh;
  EXPECT_EQ(fresh.generate_next_ref_id(0, 1), 1000001);
  EXPECT_EQ(fresh.generate_next_ref_id(0, 1), 1000002);
  EXPECT_EQ(fresh.generate_next_ref_id(1, 1), 1000001);

  // The warning goes to the engine's error stream; capture it there.
  std::ostringstream captured;
  std::ostream* const saved = ZKZeltoStreams::zkerr_ptr;
  ZKZeltoStreams::zkerr_ptr = &captured;
  // The entry 2000000 lies above the normal start of the count, which forces the reset and the
  // warning.
  IntMap used = raw_map<IntMap>({5, 2000000});
  const int id = used.generate_next_ref_id(0, 1);
  ZKZeltoStreams::zkerr_ptr = saved;
  EXPECT_EQ(id, 2000001);
  EXPECT_NE(captured.str().find("reference IDs base counter had to be reset to value:  2000001"), std::string::npos)
      << captured.str();
  // The raised counter is kept: the next number follows on from 2000001.
  EXPECT_EQ(used.generate_next_ref_id(0, 1), 2000002);
}

TEST(IdsMapObject, CopyAndAssignment) {
  IntMap m = raw_map<IntMap>({1, 2, 3});
  m.generate_next_ref_id(0, 0);
  // The returned 1 is not the new flag value, which is 0 afterwards, as the copy shows.
  EXPECT_EQ(m.assert_sorting(0), 1);
  m.get_id(2);  // leaves a search position
  const IntMap copy(m);
  EXPECT_EQ(entries(copy), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(copy.ref_id_counter, 1000001);
  EXPECT_EQ(copy.sorting_asserted, 0);
  EXPECT_EQ(copy.search_position, -1);

  IntMap target;
  // A marker value: assignment must not touch the target's search position, whereas the copy
  // constructor starts at -1.
  target.search_position = 7;
  ZKObject& as_object = target;
  as_object = static_cast<const ZKObject&>(m);
  EXPECT_EQ(entries(target), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(target.ref_id_counter, 1000001);
  EXPECT_EQ(target.search_position, 7);
  AB_UM<int, int> plain;
  EXPECT_THROW(as_object = plain, std::bad_cast);

  // The function returns a new object that the caller must delete. Its class is compared before
  // the cast to IntMap, and deletion goes through the ZKObject pointer.
  ZKObject* made = m.get_copy_constructor_ptr()(m);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS_T(IntMap));
  EXPECT_EQ(static_cast<IntMap*>(made)->GetSize(), 3);
  delete made;
  EXPECT_EQ(RUNTIME_CLASS_T(IntMap)->m_wSchema, 3u);
  EXPECT_EQ(RUNTIME_CLASS_T(IntMap)->m_pfnGetBaseClass(), RUNTIME_CLASS_T(AB_UM<int, int>));
}

TEST(IdsMapArchive, CurrentAndOldSchemas) {
  IntMap m = raw_map<IntMap>({4, 9});
  m.ref_id_counter = 1000007;
  m.assert_sorting(0);
  // ZKIdsMapUM 3, AB_UM 1, ZKObject 2; count, items; counter and flag.
  const Bytes current = cat({u32(3), u32(1), u32(2), u16(2), u32(4), u32(9), u32(1000007), u32(0)});
  EXPECT_EQ(store(m), current);
  IntMap back;
  load(current, back);
  EXPECT_EQ(entries(back), (std::vector<int>{4, 9}));
  EXPECT_EQ(back.ref_id_counter, 1000007);
  EXPECT_EQ(back.sorting_asserted, 0);

  // Schema 2 stored only the counter: the flag becomes 1.
  IntMap old;
  // Without this the flag could already be 1, and the check would not show that loading set it.
  old.assert_sorting(0);
  load(cat({u32(2), u32(1), u32(2), u16(1), u32(4), u32(1000003)}), old);
  EXPECT_EQ(old.ref_id_counter, 1000003);
  EXPECT_EQ(old.sorting_asserted, 1);

  IntMap bad;
  try {
    // Schema 0 is invalid. The message is searched for the condition because other failures carry
    // number 303 too.
    load(cat({u32(0), u32(1), u32(2), u16(0), u32(1000003)}), bad);
    FAIL() << "no exception";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find("archive_version_id > 0"), std::string::npos);
    e->Delete();
  }
}

// Threads of a parallel loop insert into one shared map with use_lock 1.
TEST(IdsMapParallel, LockedInsertionsFromManyThreads) {
  IntMap m;
  const int n = 4000;
  // The flag is set before the threads start and cleared once the loop has joined them, ahead of
  // the checks on a single thread.
  is_running_parallel = 1;
#pragma omp parallel for num_threads(4)
  for (int i = 0; i < n; ++i) {
    // 7919 shares no factor with 4000, so no key repeats. The largest product, 3999 * 7919 =
    // 31668081, fits an int.
    const int key = (i * 7919) % n;  // a permutation of 0 .. n-1
    // The last argument, 1, turns on the lock. The results go unchecked because the places depend
    // on how the threads interleave.
    m.allocate_id(key, -1, 0, 0, 1, nullptr, nullptr, 1);
    m.get_id(key, -1, 0, 0, 1, nullptr, nullptr, 1);
  }
  is_running_parallel = 0;
  ASSERT_EQ(m.GetSize(), n);
  // The keys are 0 to n - 1, so place i must hold i - 1. A lost, doubled or misplaced insertion
  // would break the size or this order.
  for (int i = 1; i <= n; ++i) EXPECT_EQ(m(i), i - 1);
  EXPECT_EQ(m.search_position, -1);  // searches in the loop kept their cache per thread
}
