// The object id map: sorted object keys (integer arrays, strings) compared with their own
// operators, copies held by the map, and the archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

typedef AB_UM<int, int> IntArray;
// Results are one-based positions in key order. A miss, or a refused insertion, comes back as the
// negated position, so 0 is never expected from these calls.
typedef ZKIdsObjectMapUM<IntArray, IntArray&> ArrayMap;
typedef ZKIdsObjectMapUM<CString, CString&> StringMap;

IntArray array_of(std::initializer_list<int> values) {
  IntArray a;
  for (int v : values) a.Add(v);
  return a;
}

}  // namespace

TEST(IdsObjectMap, IntegerArrayKeysInOrder) {
  ArrayMap m;
  EXPECT_EQ(m.get_id(array_of({1, 2})), -1);  // empty map
  EXPECT_EQ(m.allocate_id(array_of({1, 2})), 1);
  EXPECT_EQ(m.allocate_id(array_of({2, 0})), 2);
  // {1,3} sorts between {1,2} and {2,0}: it takes position 2 and pushes {2,0} to 3. An id returned
  // earlier goes stale once a smaller key is inserted.
  EXPECT_EQ(m.allocate_id(array_of({1, 3})), 2);
  ASSERT_EQ(m.GetSize(), 3);

  // A miss tells where the key would go: {1,4} would follow {1,3} at position 2, hence -3, and
  // {3,1} would follow all three keys, hence -4.
  struct Case {
    IntArray key;
    int expected;
  } cases[] = {
      {array_of({1, 3}), 2},  {array_of({1, 4}), -3},  // between {1,3} and {2,0}
      {array_of({0, 9}), -1},                          // before every key
      {array_of({2, 0}), 3},  {array_of({3, 1}), -4},
  };
  for (const Case& c : cases) EXPECT_EQ(m.get_id(c.key), c.expected) << c.key(1) << "," << c.key(2);
}

TEST(IdsObjectMap, HoldsCopiesAndRefusesEqualKeys) {
  ArrayMap m;
  IntArray key = array_of({5, 6});
  EXPECT_EQ(m.allocate_id(key), 1);
  key(1) = 99;  // the map holds its own copy
  EXPECT_EQ(m(1)(1), 5);
  // An equal key is refused with the negated position of the one already held, and the size stays
  // 1.
  EXPECT_EQ(m.allocate_id(array_of({5, 6})), -1);
  EXPECT_EQ(m.GetSize(), 1);
  // Addresses are compared, so get_ref_id must hand out the stored element itself and not a copy.
  EXPECT_EQ(&m.get_ref_id(1, 1), &m(1));

  // {7,0} would be inserted after {5,6}, hence -2.
  EXPECT_EQ(m.remove_id(array_of({7, 0})), -2);  // absent: nothing removed
  EXPECT_EQ(m.remove_id(array_of({5, 6})), 1);
  EXPECT_EQ(m.GetSize(), 0);
}

TEST(IdsObjectMap, StringKeysCompareCaseSensitively) {
  StringMap m;
  EXPECT_EQ(m.allocate_id(CString("a")), 1);
  EXPECT_EQ(m.allocate_id(CString("B")), 1);  // upper case sorts first
  EXPECT_EQ(m.allocate_id(CString("b")), 3);
  // "a" was allocated at 1 and moved to 2 when "B" went in front of it.
  EXPECT_EQ(m.get_id(CString("a")), 2);
  EXPECT_EQ(m.get_id(CString("A")), -1);
  EXPECT_EQ(m.generate_next_ref_id(0, 1), 1000001);  // counting only
}

TEST(IdsObjectMap, CopyAssignmentAndArchive) {
  StringMap m;
  m.allocate_id(CString("a"));
  m.allocate_id(CString("B"));
  // Counter and flag get recognisable values and the map is searched once. The copy must take over
  // the first two but start with its own search_position of -1.
  m.ref_id_counter = 1000004;
  m.assert_sorting(0);
  m.get_id(CString("a"));

  StringMap copy(m);
  ASSERT_EQ(copy.GetSize(), 2);
  EXPECT_STREQ(copy(1), "B");
  EXPECT_EQ(copy.ref_id_counter, 1000004);
  EXPECT_EQ(copy.sorting_asserted, 0);
  EXPECT_EQ(copy.search_position, -1);

  // ZKIdsObjectMapUM 3, AO_UM 1, ZKObject 2; count; the strings; counter and flag.
  const Bytes expected = cat({u32(3), u32(1), u32(2), u16(2), Bytes{1, 'B', 1, 'a'}, u32(1000004), u32(0)});
  EXPECT_EQ(store(m), expected);
  StringMap back;
  load(expected, back);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_STREQ(back(2), "a");
  EXPECT_EQ(back.ref_id_counter, 1000004);
  EXPECT_EQ(back.sorting_asserted, 0);

  StringMap old;
  old.assert_sorting(0);
  // Version 2 data ends after the counter, with no flag behind it. Loading must then set the flag
  // to 1, overwriting the 0 put there beforehand.
  load(cat({u32(2), u32(1), u32(2), u16(0), u32(1000002)}), old);
  EXPECT_EQ(old.sorting_asserted, 1);
  EXPECT_EQ(old.ref_id_counter, 1000002);

  StringMap bad;
  try {
    // A leading version of 0 fails the check whose condition text is looked for in the message.
    load(cat({u32(0), u32(1), u32(2), u16(0), u32(1000002)}), bad);
    FAIL() << "no exception";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find("archive_version_id > 0"), std::string::npos);
    e->Delete();
  }

  EXPECT_EQ(
      ZKObject::get_CRuntimeClass_ptr("class ZKIdsObjectMapUM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>", 1),
      RUNTIME_CLASS_T(ArrayMap));
}
