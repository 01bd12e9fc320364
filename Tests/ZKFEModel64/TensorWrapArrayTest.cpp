// ZKWrapArray: an ordered set as an archived object, with the schema check on loading.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "MaterialTestSupport.h"
#include "ZKUtils/ZKWrapArray.h"

namespace {

// A record ordered by its key; the note is not part of the order.
struct Record {
  int key = 0;
  double note = 0.0;
  void Serialize(CArchive& ar) {
    if (ar.IsStoring())
      ar << static_cast<int32_t>(key) << note;
    else
      ar >> key >> note;
  }
};
struct RecordLess {
  bool operator()(const Record& a, const Record& b) const { return a.key < b.key; }
};
typedef ZKWrapArray<std::set<Record, RecordLess>> RecordSet;

}  // namespace

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKWrapArray", RecordSet)

namespace {

RecordSet three() {
  RecordSet s;
  s.wrapped.insert({3, 0.3});
  s.wrapped.insert({1, 0.1});
  s.wrapped.insert({2, 0.2});
  return s;
}

TEST(WrapArray, ArchiveRoundTrip) {
  const RecordSet s = three();
  const auto bytes = zk_mat_test::store([&](CArchive& ar) { const_cast<RecordSet&>(s).Serialize(ar); });
  RecordSet back;
  back.wrapped.insert({9, 9.0});  // loading empties the set first
  zk_mat_test::load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  ASSERT_EQ(back.wrapped.size(), 3u);
  int expected = 1;
  for (const Record& r : back.wrapped) {
    EXPECT_EQ(r.key, expected);
    EXPECT_DOUBLE_EQ(r.note, expected / 10.0);
    ++expected;
  }
  EXPECT_STREQ(RecordSet::GetThisClass()->m_lpszClassName, "ZKWrapArray");
  EXPECT_EQ(RecordSet::GetThisClass()->m_wSchema, 1u);
}

// The first four bytes are the class's schema number: an archive with 0 there is refused
// and the set is not touched.
TEST(WrapArray, SchemaZeroIsRefused) {
  RecordSet s = three();
  auto bytes = zk_mat_test::store([&](CArchive& ar) { s.Serialize(ar); });
  ASSERT_EQ(bytes[0], 1u);
  bytes[0] = 0;
  RecordSet back;
  back.wrapped.insert({7, 7.0});
  const auto r = zk_mat_test::raised_by([&] { zk_mat_test::load(bytes, [&](CArchive& ar) { back.Serialize(ar); }); });
  EXPECT_TRUE(zk_mat_test::is_assertion(r, "archive_version_id > 0")) << r.text;
  ASSERT_EQ(back.wrapped.size(), 1u);
  EXPECT_EQ(back.wrapped.begin()->key, 7);
}

TEST(WrapArray, DuplicatesAreDroppedAndAssignmentCopies) {
  RecordSet s = three();
  RecordSet target;
  target.wrapped.insert({5, 5.0});
  static_cast<ZKObject&>(target) = static_cast<const ZKObject&>(s);
  EXPECT_EQ(target.wrapped.size(), 3u);
  target = target;
  EXPECT_EQ(target.wrapped.size(), 3u);
  // Stored with an equal key twice (by hand): the second is dropped on loading.
  const auto bytes = zk_mat_test::store([&](CArchive& ar) {
    ar << 1u << 1u;  // the schema numbers of the wrapper and of ZKObject
    ar << static_cast<int32_t>(2);
    Record a{4, 0.4}, b{4, 0.8};
    a.Serialize(ar);
    b.Serialize(ar);
  });
  RecordSet back;
  zk_mat_test::load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  ASSERT_EQ(back.wrapped.size(), 1u);
  EXPECT_DOUBLE_EQ(back.wrapped.begin()->note, 0.4);
  ZKObject* copy = s.get_copy_constructor_ptr()(s);
  EXPECT_EQ(static_cast<RecordSet*>(copy)->wrapped.size(), 3u);
  delete copy;
}

}  // namespace
