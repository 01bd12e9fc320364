// Material states: labelled items, lookup by name, in-place assignment and archiving.
#include <gtest/gtest.h>

#include "MaterialTestSupport.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKThreadContainer.h"

namespace {

using zk_mat_test::is_assertion;
using zk_mat_test::raised_by;

// The shape of the elastic states: a "STRESS" and a "STRAIN" vector.
class TwoVectorState : public ZKMaterState {
 public:
  // Each call returns the 1-based position of the new item, so stress_item is 1 and strain_item is
  // 2. The order of the two calls fixes these numbers, and the lookup tests below rely on them.
  TwoVectorState() {
    stress_item = add_state_data(new RCVD(3), "STRESS");
    strain_item = add_state_data(new RCVD(3), "STRAIN");
  }
  // Copying the two positions along with the items is enough, because they are numbers and not
  // pointers into the source.
  TwoVectorState(const TwoVectorState& src) = default;
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &TwoVectorState::copy; }
  // The reference cast throws std::bad_cast for an object of another class. The caller owns the
  // returned copy.
  static ZKObject* copy(const ZKObject& src) { return new TwoVectorState(dynamic_cast<const TwoVectorState&>(src)); }
  // The cast is unchecked: it holds because the constructor puts an RCVD at this position.
  RCVD& stress() { return *static_cast<RCVD*>(get_data(stress_item)); }
  int stress_item = 0, strain_item = 0;
};

TEST(MaterState, EmptyStateHasNoItems) {
  ZKMaterState s(0, 0);
  EXPECT_EQ(s.get_num_data(), 0);
  EXPECT_EQ(s.get_data("STRESS", 0), nullptr);
  EXPECT_EQ(ZKMaterState(0, 4).thread_index, 4);
}

TEST(MaterState, VariableParametersAreTheFirstItem) {
  // Made by name: the class is registered by the model library.
  ASSERT_NE(ZKObject::get_CRuntimeClass_ptr("ZKVariableParameters", 1), nullptr);
  // The first argument asks for three variable parameters, which arrive together as one unlabelled
  // vector of three zeros, not as three items.
  ZKMaterState s(3, 0);
  ASSERT_EQ(s.get_num_data(), 1);
  EXPECT_TRUE(s.get_data_label(1).IsEmpty());
  const RCVD* p = dynamic_cast<RCVD*>(s.get_data(1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->rows(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ((*p)(i), 0.0);
}

TEST(MaterState, LookupByNameAndByPrefix) {
  TwoVectorState s;
  EXPECT_EQ(s.stress_item, 1);
  EXPECT_EQ(s.strain_item, 2);
  EXPECT_EQ(s.get_data("STRESS", 0), s.get_data(1));
  EXPECT_EQ(s.get_data("STRAIN", 0), s.get_data(2));
  // The last argument is the number of leading characters compared. With 3, "STR" fits both labels
  // and item 1 wins; with 0 the whole label must match, so the next lookup finds nothing.
  EXPECT_EQ(s.get_data("STR", 3), s.get_data(1));  // the first item whose label starts so
  EXPECT_EQ(s.get_data("STR", 0), nullptr);
  EXPECT_EQ(s.get_data("PLASTIC", 0), nullptr);
  EXPECT_STREQ(s.get_data_label(2).GetString(), "STRAIN");
  // The calling thread keeps the position found as its hint.
  s.get_data("STRAIN", 0);
  EXPECT_EQ(*get_TLS_Global_IntHeap().get_element(194, 0), 2);
  // The same label twice: the first is found.
  const int third = s.add_state_data(new RCVD(1), "STRAIN");
  EXPECT_EQ(third, 3);
  EXPECT_EQ(s.get_data("STRAIN", 0), s.get_data(2));
}

TEST(MaterState, AssignmentFromObjectKeepsItemsInPlace) {
  TwoVectorState source, target;
  source.stress()(2) = 5.0;
  source.thread_index = 1;
  target.thread_index = 3;
  // The address is kept to show that assignment writes into the existing vector, so pointers to an
  // item stay valid.
  ZKObject* stress_before = target.get_data(1);
  // The casts choose the assignment taking a ZKObject, which carries the values over but leaves
  // the target's thread index at 3.
  static_cast<ZKObject&>(target) = static_cast<const ZKObject&>(source);
  EXPECT_EQ(target.thread_index, 3);
  EXPECT_EQ(target.get_data(1), stress_before);
  EXPECT_EQ(target.stress()(2), 5.0);
  // The state assignment copies the thread index too.
  static_cast<ZKMaterState&>(target) = static_cast<const ZKMaterState&>(source);
  EXPECT_EQ(target.thread_index, 1);
}

TEST(MaterState, CopyIsDeep) {
  TwoVectorState source;
  source.stress()(1) = 2.0;
  TwoVectorState copy(source);
  EXPECT_NE(copy.get_data(1), source.get_data(1));
  EXPECT_EQ(copy.stress()(1), 2.0);
  EXPECT_STREQ(copy.get_data_label(1).GetString(), "STRESS");
}

TEST(MaterState, ArchiveRestoresItemsAndLabels) {
  TwoVectorState source;
  source.thread_index = 2;
  source.stress()(3) = -1.5;
  const auto bytes = zk_mat_test::store([&](CArchive& ar) { source.Serialize(ar); });
  // The target starts without items, so the vectors, their order and their labels can come only
  // from the archive.
  ZKMaterState back(0, 0);
  zk_mat_test::load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  ASSERT_EQ(back.get_num_data(), 2);
  EXPECT_STREQ(back.get_data_label(1).GetString(), "STRESS");
  EXPECT_STREQ(back.get_data_label(2).GetString(), "STRAIN");
  const RCVD* stress = dynamic_cast<RCVD*>(back.get_data("STRESS", 0));
  ASSERT_NE(stress, nullptr);
  EXPECT_EQ((*stress)(3), -1.5);
  // The source had index 2: the thread index is not restored, and the loaded state keeps its own.
  EXPECT_EQ(back.thread_index, 0);
}

TEST(MaterState, BaseHasNoCopyFactory) {
  ZKMaterState s(0, 0);
  // A derived state has to supply its own factory, as TwoVectorState does, since the base one
  // raises an assertion.
  EXPECT_TRUE(is_assertion(raised_by([&] { s.get_copy_constructor_ptr(); }), "0"));
  EXPECT_TRUE(is_assertion(raised_by([&] { ZKMaterState::copy_constructor(s); }), "0"));
  EXPECT_STREQ(ZKMaterState::GetThisClass()->m_lpszClassName, "ZKMaterState");
  EXPECT_EQ(ZKMaterState::GetThisClass()->m_wSchema, 1u);
}

}  // namespace
