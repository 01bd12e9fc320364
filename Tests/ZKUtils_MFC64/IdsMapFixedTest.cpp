// The fixed id map: sorted keys in five in-object slots, a full map that refuses further
// keys, reference ids and the archive.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKIdsMapFixedUM.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKStream.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

// Integer keys must match exactly, whereas the real keys of the next type match within a
// tolerance.
typedef ZKIdsMapFixedUM<int, int, 5> FixedMap;
typedef ZKIdsMapFixedUM<double, double, 5> RealFixedMap;

// The keys are taken in stored order, so one comparison checks the count, the values and the
// sorting.
std::vector<int> entries(const FixedMap& m) { return std::vector<int>(m.begin(), m.end()); }

// Runs f, which must raise ZKException 303 naming the expression.
template <class F>
void expect_assertion(F f, const char* expression) {
  // Number 303 is shared by several checks, among them the full map and the oversized archive. The
  // text of the failed condition tells them apart.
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

// Schema numbers at the first appearance: ZKIdsMapFixedUM 3, AB_F_UM 1, AB_UM 1, ZKObject 2.
const Bytes kFixedSchemas = cat({u32(3), u32(1), u32(1), u32(2)});

}  // namespace

TEST(IdsMapFixed, FillsItsSlotsInOrderWithoutAllocating) {
  FixedMap m;
  EXPECT_EQ(m.GetSize(), 0);
  EXPECT_EQ(m.GetData(), nullptr);  // a fresh map holds no storage

  // Keys 30, 10, 50, 20, 40: each result is the sorted position it takes.
  const int keys[] = {30, 10, 50, 20, 40};
  // Positions count from 1 and hold at the moment of insertion: 30 enters the empty map at 1, 10
  // goes before it at 1, 50 follows both at 3, 20 lands between 10 and 30 at 2, and 40 before 50
  // at 4. Later keys shift earlier ones, so 30 ends at 3.
  const int positions[] = {1, 1, 3, 2, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.allocate_id(keys[i]), positions[i]) << keys[i];
  EXPECT_EQ(entries(m), (std::vector<int>{10, 20, 30, 40, 50}));
  const char* slots_begin = reinterpret_cast<const char*>(&m);
  const char* data = reinterpret_cast<const char*>(m.GetData());
  EXPECT_TRUE(data >= slots_begin && data < slots_begin + sizeof(FixedMap)) << "keys live inside the object";

  EXPECT_EQ(m.get_id(40), 4);
  // A miss returns minus the place the key would take: 35 belongs before 40, at 4. For 55 that
  // place is 6, beyond the last slot, so a negative result does not promise room.
  EXPECT_EQ(m.get_id(35), -4);
  EXPECT_EQ(m.get_id(5), -1);
  EXPECT_EQ(m.get_id(55), -6);
  EXPECT_EQ(m.allocate_id(20), -2);  // present: no change even in a full map
  EXPECT_EQ(m.get_ref_id(5), 50);
}

TEST(IdsMapFixed, FullMapRefusesANewKeyAndKeepsItsKeys) {
  FixedMap m;
  for (int k : {1, 2, 3, 4, 5}) m.allocate_id(k);
  // Key 6 belongs at the end and key 0 at the front; the refusal must not depend on the place.
  expect_assertion([&] { m.allocate_id(6); }, "GetSize() < MAX_SIZE");
  expect_assertion([&] { m.allocate_id(0); }, "GetSize() < MAX_SIZE");
  EXPECT_EQ(entries(m), (std::vector<int>{1, 2, 3, 4, 5}));
  // After a removal there is room again.
  EXPECT_EQ(m.remove_id(3), 3);
  EXPECT_EQ(m.allocate_id(6), 5);
  EXPECT_EQ(entries(m), (std::vector<int>{1, 2, 4, 5, 6}));
}

TEST(IdsMapFixed, RemovingEveryKeyKeepsTheSlotsForReuse) {
  FixedMap m;
  for (int k : {7, 8, 9}) m.allocate_id(k);
  const int* slots = m.GetData();
  EXPECT_EQ(m.remove_id(10), -4);  // absent: nothing removed
  EXPECT_EQ(m.remove_id(8), 2);
  EXPECT_EQ(m.remove_id(7), 1);
  // Removal closes the gap: once 8 and 7 are gone, 9 has moved from place 3 to place 1.
  EXPECT_EQ(m.remove_id(9), 1);
  EXPECT_EQ(m.GetSize(), 0);
  // Unlike a fresh map, one emptied key by key still returns its slot address.
  EXPECT_EQ(m.GetData(), slots);
  EXPECT_EQ(m.allocate_id(11), 1);
  EXPECT_EQ(m.GetData(), slots);
}

TEST(IdsMapFixed, RealKeysUseTheTolerances) {
  RealFixedMap m;
  EXPECT_EQ(m.allocate_id(2.0), 1);
  // Inserting 1.0 in front moves 2.0 to place 2, which is why the near-duplicate of 2.0 below
  // reports -2.
  EXPECT_EQ(m.allocate_id(1.0), 1);
  EXPECT_EQ(m.get_id(1.0 - 1e-14), 1);  // within 1000 * DBL_EPSILON relatively
  EXPECT_EQ(m.get_id(0.5), -1);
  EXPECT_EQ(m.get_id(1.5), -2);
  const double wide = 0.5;  // |1 - 0.5| <= (1 + 0.5) * 0.5
  EXPECT_EQ(m.get_id(0.5, -1, 0, 0, 1, nullptr, &wide), 1);
  EXPECT_EQ(m.allocate_id(2.0 + 1e-14), -2);
  EXPECT_EQ(m.GetSize(), 2);
}

TEST(IdsMapFixed, ReferenceIdsStayAboveTheIntegerKeys) {
  FixedMap fresh;
  EXPECT_EQ(fresh.generate_next_ref_id(0, 1), 1000001);
  // A first argument of 1 starts the count over, so the same number comes out twice.
  EXPECT_EQ(fresh.generate_next_ref_id(1, 1), 1000001);

  std::ostringstream captured;
  std::ostream* const saved = ZKZeltoStreams::zkerr_ptr;
  // The error stream is a shared pointer. It must be put back before the local stream is
  // destroyed, and that happens ahead of the checks.
  ZKZeltoStreams::zkerr_ptr = &captured;
  FixedMap used;
  used.allocate_id(2000000);
  // Counting alone would give 1000001, but key 2000000 is larger, so the counter jumps to one
  // above it.
  const int id = used.generate_next_ref_id(0, 1);
  ZKZeltoStreams::zkerr_ptr = saved;
  EXPECT_EQ(id, 2000001);
  EXPECT_NE(captured.str().find("had to be reset to value:  2000001"), std::string::npos) << captured.str();

  RealFixedMap real;  // the real map only counts
  real.allocate_id(5e6);
  EXPECT_EQ(real.generate_next_ref_id(0, 1), 1000001);
}

TEST(IdsMapFixed, CopiesKeepKeysCounterAndFlag) {
  FixedMap m;
  for (int k : {3, 1}) m.allocate_id(k);
  // Counter, flag and search position are moved off their initial values, so that the copy shows
  // which of them it takes over. The search position is not: the copy starts at -1.
  m.generate_next_ref_id(0, 0);
  m.assert_sorting(0);
  m.get_id(3);
  const FixedMap copy(m);
  EXPECT_EQ(entries(copy), (std::vector<int>{1, 3}));
  EXPECT_EQ(copy.ref_id_counter, 1000001);
  EXPECT_EQ(copy.sorting_asserted, 0);
  EXPECT_EQ(copy.search_position, -1);
  EXPECT_NE(copy.GetData(), m.GetData());  // its own slots

  FixedMap target;
  // The 4 is a marker: assignment replaces keys, counter and flag but leaves the target's own
  // search position alone.
  target.search_position = 4;
  target = m;
  EXPECT_EQ(entries(target), (std::vector<int>{1, 3}));
  EXPECT_EQ(target.search_position, 4);
}

TEST(IdsMapFixed, ArchiveRoundTripOldSchemaAndTooManyKeys) {
  FixedMap m;
  for (int k : {4, 9}) m.allocate_id(k);
  m.ref_id_counter = 1000007;
  // After the schema numbers come a 16-bit count, the keys, the counter and the sorting flag.
  const Bytes current = cat({kFixedSchemas, u16(2), u32(4), u32(9), u32(1000007), u32(1)});
  EXPECT_EQ(store(m), current);
  FixedMap back;
  // With the flag cleared beforehand, the 1 found after loading must have come from the archive.
  back.assert_sorting(0);
  load(current, back);
  EXPECT_EQ(entries(back), (std::vector<int>{4, 9}));
  EXPECT_EQ(back.ref_id_counter, 1000007);
  EXPECT_EQ(back.sorting_asserted, 1);

  FixedMap old;
  old.assert_sorting(0);
  // Schema 2 ends after the counter. Loading must set the flag to 1 without trying to read it.
  load(cat({u32(2), u32(1), u32(1), u32(2), u16(1), u32(4), u32(1000003)}), old);
  EXPECT_EQ(old.sorting_asserted, 1);

  // Six keys cannot be held: refused before any key is read, the map unchanged.
  FixedMap small;
  // One key is put in first, so that a load which emptied the map before checking the count would
  // be noticed.
  small.allocate_id(1);
  expect_assertion(
      [&] {
        load(cat({kFixedSchemas, u16(6), u32(1), u32(2), u32(3), u32(4), u32(5), u32(6), u32(1000000), u32(1)}), small);
      },
      "nNewSize <= MAX_SIZE");
  EXPECT_EQ(entries(small), (std::vector<int>{1}));

  // The lookup needs this exact spelling, with the word class in front and no spaces between the
  // template arguments.
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("class ZKIdsMapFixedUM<int,int,5>", 1), RUNTIME_CLASS_T(FixedMap));
  EXPECT_EQ(RUNTIME_CLASS_T(FixedMap)->m_wSchema, 3u);
}
