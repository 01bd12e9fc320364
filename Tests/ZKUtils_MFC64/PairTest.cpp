// Master/slave and master/master pairs and the sorted maps over them: ordering rules,
// stream output, dictionary behaviour and the raw archive records of the entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;


// Schema numbers of a pair map's class chain at its first appearance in an archive:
// ZKIdsMapUM 3, AB_UM 1, ZKObject 2.
const Bytes kPairMapSchemas = cat({u32(3), u32(1), u32(2)});

// The pair type fills both parameters of ZKIdsMapUM, so a pair is the search key and the stored
// entry at once.
template <class P>
using PairMap = ZKIdsMapUM<P, P>;

// Comparison results of a pair a against b: <, ==, >.
struct Order {
  bool less, equal, greater;
};
// Calls each operator separately instead of deriving one from another, so operators that
// contradict each other show up. That != is the opposite of == is checked on the way.
template <class P>
Order order(const P& a, const P& b) {
  EXPECT_EQ(a == b, !(a != b));
  return {a<b, a == b, a> b};
}
// Takes the sign of the expected order: -1 wants less alone to be true, 0 equal alone, 1 greater
// alone.
void expect_order(const Order& o, int expected, const char* what) {
  EXPECT_EQ(o.less, expected < 0) << what;
  EXPECT_EQ(o.equal, expected == 0) << what;
  EXPECT_EQ(o.greater, expected > 0) << what;
}

}  // namespace

TEST(PairOrder, EachInstanceComparesTheMembersOfItsKind) {
  typedef ZKMasterSlavePair<int, int> MSii;
  typedef ZKMasterSlavePair<unsigned int, int> MSui;
  typedef ZKMasterSlavePair<const char*, unsigned int> MSsu;
  typedef ZKMasterSlavePair<void*, int> MSpi;
  typedef ZKMasterMasterPair<int, int> MMii;
  typedef ZKMasterMasterPair<int, unsigned int> MMiu;
  typedef ZKMasterMasterPair<unsigned int, int> MMui;
  typedef ZKMasterMasterPair<int, double> MMid;
  typedef ZKMasterMasterPair<double, int> MMdi;
  typedef ZKMasterMasterPair<const char*, unsigned int> MMsu;

  // Two buffers with the same text: texts compare, never pointers.
  char abc1[] = "abc", abc2[] = "abc", Abc[] = "Abc";
  // Elements of one array have ascending addresses, which gives the pointer comparison below a
  // fixed result.
  int objects[2];

  expect_order(order(MSii{5, 1}, MSii{5, 2}), 0, "slave takes no part");
  expect_order(order(MSii{5, 9}, MSii{6, 0}), -1, "master decides");
  expect_order(order(MSii{-1, 0}, MSii{0, 0}), -1, "signed master");
  // 4294967295 has the bits of -1, so a signed comparison would put it below 1 and turn the result
  // round.
  expect_order(order(MSui{4294967295u, 0}, MSui{1, 0}), 1, "unsigned master");
  expect_order(order(MSsu{Abc, 0}, MSsu{abc1, 0}), -1, "upper case before lower case");
  expect_order(order(MSsu{abc1, 1}, MSsu{abc2, 2}), 0, "equal texts at other addresses");
  expect_order(order(MSpi{&objects[0], 7}, MSpi{&objects[1], 7}), -1, "addresses as unsigned numbers");
  expect_order(order(MMii{1, 2}, MMii{1, 3}), -1, "second member decides");
  expect_order(order(MMii{2, 0}, MMii{1, 9}), 1, "first member decides");
  expect_order(order(MMii{1, 2}, MMii{1, 2}), 0, "both members equal");
  expect_order(order(MMiu{1, 4294967295u}, MMiu{1, 0}), 1, "unsigned second member");
  // The reverse of the case before: compared as unsigned, -1 would be the larger one.
  expect_order(order(MMui{1, -1}, MMui{1, 0}), -1, "signed second member");
  expect_order(order(MMid{1, 0.5}, MMid{1, 0.5 + 1e-15}), -1, "real second member exact");
  // First member within 1000 * DBL_EPSILON relatively: the same key, whatever the second.
  expect_order(order(MMdi{1.0, 1}, MMdi{1.0 + 1e-14, 7}), 0, "tolerant first member");
  // 1000 * DBL_EPSILON is about 2.2e-13, so the 1e-14 above lies inside the tolerance and 1e-9
  // outside. The second members, 1 and 0, would give the opposite order, so the first member must
  // have decided.
  expect_order(order(MMdi{1.0, 1}, MMdi{1.0 + 1e-9, 0}), -1, "first member beyond tolerance");
  // The threshold is about 2.2e-303. A relative comparison could not make 0 and 1e-304 equal, so
  // values this small need a rule of their own.
  expect_order(order(MMdi{0.0, 1}, MMdi{1e-304, 2}), 0, "both below 1e5 * DBL_MIN");
  expect_order(order(MMsu{abc1, 1}, MMsu{abc2, 2}), 0, "text first member alone");
  expect_order(order(MMsu{Abc, 9}, MMsu{abc1, 0}), -1, "text order");
}

// The text begins with a line break and ends right after the last member, so whoever writes more
// must add a separator.
TEST(PairStream, WritesLabelsAndMembersAndNothingAfter) {
  std::ostringstream a, b, c, d;
  a << ZKMasterSlavePair<unsigned int, int>{7, -3};
  b << ZKMasterSlavePair<const char*, unsigned int>{"NAME", 4};
  c << ZKMasterMasterPair<unsigned int, int>{2, -1};
  d << ZKMasterMasterPair<const char*, unsigned int>{"X", 0};
  EXPECT_EQ(a.str(), "\nZKMasterSlavePair master_val: 7, slave_val: -3");
  EXPECT_EQ(b.str(), "\nZKMasterSlavePair master_val: NAME, slave_val: 4");
  EXPECT_EQ(c.str(), "\nZKMasterMasterPair master1_val: 2, master2_val: -1");
  EXPECT_EQ(d.str(), "\nZKMasterMasterPair master1_val: X, master2_val: 0");
}

TEST(PairMap, MasterSlaveMapIsADictionary) {
  typedef ZKMasterSlavePair<int, int> P;
  PairMap<P> m;
  m.Add(P{1, 10});
  m.Add(P{3, 30});
  // Positions count from 1, and the slave of the key is ignored: the 0 here finds the entry stored
  // with 30.
  EXPECT_EQ(m.get_id(P{3, 0}), 2);
  // The sign means opposite things in the two calls: allocate_id returns a negative position for a
  // key already present and a positive one for a key it has just inserted, while get_id returns a
  // positive position when it finds the key.
  EXPECT_EQ(m.allocate_id(P{3, 99}), -2);
  EXPECT_EQ(m(2).slave_val, 30);  // the entry keeps its own slave
  // Key 2 goes between 1 and 3, so key 3 moves from position 2 to 3. Positions taken before an
  // insertion may therefore be out of date.
  EXPECT_EQ(m.allocate_id(P{2, 20}), 2);
  ASSERT_EQ(m.GetSize(), 3);
  EXPECT_EQ(m.get_ref_id(2, 1).slave_val, 20);
  EXPECT_EQ(m(3).master_val, 3);

  // A slave written in place keeps every later search valid.
  const int p = m.get_id(P{2, 0});
  // This works because the slave has no part in the order. Changing a master in place could break
  // the sorting that the searches depend on.
  m(p).slave_val = 77;
  EXPECT_EQ(m.get_id(P{1, 0}), 1);
  EXPECT_EQ(m.get_id(P{3, 0}), 3);
  EXPECT_EQ(m.get_id(P{2, -5}), 2);
  EXPECT_EQ(m(2).slave_val, 77);

  // Returns the position the entry had; the entries behind it move down by one.
  EXPECT_EQ(m.remove_id(P{1, 7}), 1);
  ASSERT_EQ(m.GetSize(), 2);
  EXPECT_EQ(m(1).master_val, 2);
  EXPECT_EQ(m(2).master_val, 3);
  EXPECT_EQ(m.remove_id(P{5, 0}), -3);  // absent: the insertion position, nothing removed
  EXPECT_EQ(m.GetSize(), 2);
}

TEST(PairMap, TextMastersAreFoundByTheirText) {
  typedef ZKMasterSlavePair<const char*, void*> P;
  PairMap<P> m;
  // The map keeps the pointers and not copies of the texts, so the texts must live as long as the
  // map; literals do.
  static const char* const names[] = {"ZKNode", "ZKData", "ZKObject"};
  for (const char* n : names) m.allocate_id(P{n, const_cast<char*>(n)});
  ASSERT_EQ(m.GetSize(), 3);
  EXPECT_STREQ(m(1).master_val, "ZKData");
  EXPECT_STREQ(m(3).master_val, "ZKObject");
  std::string key = "ZKNode";  // same text, another address
  const int p = m.get_id(P{key.c_str(), nullptr});
  ASSERT_EQ(p, 2);
  // Compares addresses, not texts: the entry found still carries the pointer it was stored with,
  // not that of the search key.
  EXPECT_EQ(m(p).slave_val, names[0]);
}

TEST(PairMap, MasterMasterMapNumbersCouples) {
  typedef ZKMasterMasterPair<int, int> P;
  PairMap<P> m;
  m.Add(P{1, 1});
  m.Add(P{1, 3});
  m.Add(P{2, 0});
  // Absent couples give the negated insertion position: (1, 2) belongs between (1, 1) and (1, 3),
  // hence -2, and (3, 0) goes after all three, hence -4.
  EXPECT_EQ(m.get_id(P{1, 2}), -2);
  EXPECT_EQ(m.get_id(P{1, 3}), 2);
  EXPECT_EQ(m.get_id(P{3, 0}), -4);

  // The building topology raises a colliding value until it is new.
  typedef ZKMasterMasterPair<double, int> R;
  PairMap<R> r;
  EXPECT_EQ(r.allocate_id(R{1.0, 1}), 1);
  // Collides with the entry at 1 because 1.0 + 1e-14 is within the tolerance; the differing second
  // member does not help. The map stays unchanged, and a caller sees the collision by the negative
  // result.
  EXPECT_EQ(r.allocate_id(R{1.0 + 1e-14, 2}), -1);
  EXPECT_EQ(r.GetSize(), 1);
  EXPECT_EQ(r(1).master2_val, 1);
  EXPECT_EQ(r.allocate_id(R{1.0 + 1e-9, 2}), 2);
}

TEST(PairMap, ReferenceIdsOnlyCount) {
  typedef ZKMasterSlavePair<int, int> P;
  PairMap<P> m;
  m.Add(P{5000000, 0});  // far above the counter: no pair map compares with its entries
  // The counter starts from 1000000 and is raised before it is returned. A first argument of 1
  // starts it over, so the third call gives 1000001 again.
  EXPECT_EQ(m.generate_next_ref_id(0, 1), 1000001);
  EXPECT_EQ(m.generate_next_ref_id(0, 1), 1000002);
  EXPECT_EQ(m.generate_next_ref_id(1, 1), 1000001);
}

TEST(PairMapArchive, EightByteRecordsExactBytes) {
  typedef ZKMasterSlavePair<int, unsigned int> P;
  PairMap<P> m;
  m.allocate_id(P{9, 1});
  m.allocate_id(P{5, 7});
  // After the schema numbers come a 16-bit count, the raw entries in sorted order (5 before 9,
  // although 9 was added first), then the reference counter and the sorting flag. The numbers are
  // little-endian.
  const Bytes expected = cat({kPairMapSchemas, u16(2),
                              Bytes{0x05, 0, 0, 0, 0x07, 0, 0, 0, 0x09, 0, 0, 0, 0x01, 0, 0, 0}, u32(1000000), u32(1)});
  EXPECT_EQ(store(m), expected);

  PairMap<P> back;
  // Reads the hand-written bytes and not the stored ones, so that reading is checked independently
  // of writing.
  load(expected, back);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back(1).master_val, 5);
  EXPECT_EQ(back(1).slave_val, 7u);
  EXPECT_EQ(back(2).master_val, 9);
  EXPECT_EQ(back(2).slave_val, 1u);
  EXPECT_EQ(back.ref_id_counter, 1000000);
  EXPECT_EQ(back.sorting_asserted, 1);
}

TEST(PairMapArchive, SixteenByteRecordsKeepTheWindowsPadding) {
  // int master, double slave: master at 0, padding 4..7, slave at 8.
  typedef ZKMasterSlavePair<int, double> ID;
  PairMap<ID> a;
  a.allocate_id(ID{3, 2.5});
  const Bytes sa = store(a);
  // The size is made up of the schema numbers, 2 bytes of count, one record of 16 bytes, and 8
  // bytes for the counter and the flag.
  ASSERT_EQ(sa.size(), kPairMapSchemas.size() + 2 + 16 + 8);
  // Offset of the first record, just past the schema numbers and the count; both maps below use
  // it.
  const size_t e = kPairMapSchemas.size() + 2;
  EXPECT_EQ(Bytes(sa.begin() + e, sa.begin() + e + 4), u32(3));
  EXPECT_EQ(Bytes(sa.begin() + e + 8, sa.begin() + e + 16), (Bytes{0, 0, 0, 0, 0, 0, 0x04, 0x40}));  // 2.5

  // Pointer master, int slave: address at 0, slave at 8, padding 12..15.
  typedef ZKMasterSlavePair<void*, int> PI;
  PairMap<PI> b;
  // A number with eight different bytes makes any change in byte order visible. The address is
  // stored and compared but never dereferenced.
  void* const address = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1122334455667788ull));
  b.allocate_id(PI{address, -2});
  const Bytes sb = store(b);
  ASSERT_EQ(sb.size(), kPairMapSchemas.size() + 2 + 16 + 8);
  // Master and slave lie side by side here, so one range covers both: the address from its lowest
  // byte up, then -2 as FE FF FF FF. The padding after them is left out of the comparison.
  EXPECT_EQ(Bytes(sb.begin() + e, sb.begin() + e + 12),
            (Bytes{0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF}));

  // Whatever the padding holds is ignored when read.
  Bytes dirty = sa;
  // Bytes 4 to 7 of the record are overwritten with a nonzero pattern, which must not leak into
  // the master in front or the slave behind.
  for (size_t i = e + 4; i < e + 8; ++i) dirty[i] = 0xAB;
  PairMap<ID> back;
  load(dirty, back);
  ASSERT_EQ(back.GetSize(), 1);
  EXPECT_EQ(back(1).master_val, 3);
  EXPECT_EQ(back(1).slave_val, 2.5);
}

TEST(PairMapArchive, OldSchemaAndBadSchema) {
  typedef ZKMasterMasterPair<int, int> P;
  PairMap<P> old;
  // Cleared first, so that the 1 found after loading must have come from the load.
  old.assert_sorting(0);
  // Schema 2 stored the counter alone: the flag becomes 1.
  load(cat({u32(2), u32(1), u32(2), u16(1), u32(4), u32(6), u32(1000003)}), old);
  ASSERT_EQ(old.GetSize(), 1);
  EXPECT_EQ(old(1).master1_val, 4);
  EXPECT_EQ(old(1).master2_val, 6);
  EXPECT_EQ(old.ref_id_counter, 1000003);
  EXPECT_EQ(old.sorting_asserted, 1);

  PairMap<P> bad;
  try {
    // The schema number 0 is the one fault in this image; the map itself is empty. The message
    // must name the condition that failed.
    load(cat({u32(0), u32(1), u32(2), u16(0), u32(1000003)}), bad);
    FAIL() << "no exception";
  } catch (ZKException* ex) {
    EXPECT_EQ(ex->get_exception_id(), 303);
    EXPECT_NE(std::string(ex->get_full_exception_msg().GetString()).find("archive_version_id > 0"), std::string::npos);
    ex->Delete();
  }
}

TEST(PairMapArchive, InstancesAreRegisteredUnderTheirNames) {
  typedef ZKMasterSlavePair<const char*, unsigned int> P;
  // The registered name is matched as text, so spaces, the "class" prefixes and "__ptr64" all
  // belong to the key. Both lookups must yield the very record of the template instance, compared
  // by address.
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(
      "class ZKIdsMapUM<class ZKMasterSlavePair<char const * __ptr64,unsigned int>,class "
      "ZKMasterSlavePair<char const * __ptr64,unsigned int> >",
      1);
  EXPECT_EQ(record, RUNTIME_CLASS_T(PairMap<P>));
  EXPECT_EQ(RUNTIME_CLASS_T(PairMap<P>)->m_wSchema, 3u);
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("class ZKIdsMapUM<class ZKMasterMasterPair<double,int>,class "
                                            "ZKMasterMasterPair<double,int> >",
                                            1),
            RUNTIME_CLASS_T(PairMap<ZKMasterMasterPair<double, int>>));
}
