// Older archives of the fracture states, laid out field by field: the schema word of each
// class level from the state's own down to ZKObject, the record list, then the eight
// positions (crack strain, largest crack strains, direction matrix, moduli, status,
// "STRESS", performance index, crack record; the strengths' position is not stored).
// Schema 1 kept one strength per crack direction and another name for the status
// record; schemas 2 and 3 only the other name; schema 4 is current.
#include <gtest/gtest.h>

#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankineStateReduced.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"

namespace {

typedef zk_test::NoModelTest FractRankineStateArchive;
using zk_test::Bytes;
using zk_test::u32;

std::string text(const CString& s) { return s.GetString(); }

// Schema words of the class levels below the fracture state's own.
Bytes base_schemas(CRuntimeClass* record) {
  Bytes b;
  for (CRuntimeClass* r = record->m_pfnGetBaseClass(); r != nullptr && r != RUNTIME_CLASS(CObject);
       r = r->m_pfnGetBaseClass != nullptr ? r->m_pfnGetBaseClass() : nullptr)
    b = zk_test::cat({b, u32(r->m_wSchema)});
  return b;
}

// The archive of a state as schema v held it: the record list of `state` written by the
// records' own writers after the class levels, everything else field by field.
template <class State>
Bytes older_archive(unsigned v, State& state) {
  const Bytes levels = zk_test::cat({u32(State::GetThisClass()->m_wSchema), base_schemas(State::GetThisClass())});
  const Bytes written = zk_test::store_bytes([&](CArchive& ar) {
    state.ZKObject::Serialize(ar);
    state.items.Serialize(ar);
  });
  EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(levels.size())), levels);
  const Bytes records(written.begin() + static_cast<long>(levels.size()), written.end());
  return zk_test::cat({u32(v), base_schemas(State::GetThisClass()), records, u32(3), u32(4), u32(5), u32(6), u32(7),
                       u32(1), u32(10), u32(9)});
}

struct Case {
  unsigned schema;
  bool old_strengths;  // one strength per crack direction
  const char* status_label;
};

const Case kCases[] = {{1, true, "CRACKING_STATUS"}, {3, false, "CRACKING_STATUS"}, {4, false, "FR_STATUS"}};

template <class State>
void loads_older_archives(int n, int k) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("schema " + std::to_string(c.schema));
    State old(0);
    RCVD& ft = *dynamic_cast<RCVD*>(old.get_data(8));
    if (c.old_strengths) ft.resize(n);
    for (int i = 1; i <= ft.rows(); ++i) ft(i) = 0.5 * i;
    old.items(7).data_note("FR_STATUS");
    (*dynamic_cast<RCVD*>(old.get_data(4)))(1) = 2e-4;
    const Bytes bytes = older_archive(c.schema, old);

    State back(0);
    back.min_crack_strain = 0.6;
    zk_test::load(bytes, back);
    const RCVD& strengths = *dynamic_cast<RCVD*>(back.get_data(back.tensile_strength_pos));
    ASSERT_EQ(strengths.rows(), k);
    for (int i = 1; i <= k; ++i) EXPECT_EQ(strengths(i), c.old_strengths && i > n ? 0.0 : 0.5 * i) << i;
    EXPECT_EQ(text(back.get_data_label(back.cracking_status_pos)), c.status_label);
    EXPECT_EQ((*dynamic_cast<RCVD*>(back.get_data(back.max_fract_strain_pos)))(1), 2e-4);
    EXPECT_EQ(back.stress_index, 1);
    EXPECT_EQ(back.performance_index_pos, 10);
    EXPECT_EQ(back.crack_attr_pos, 9);
    EXPECT_EQ(back.min_crack_strain, 0.0);
  }
}

TEST_F(FractRankineStateArchive, OlderArchivesOfTheSpaceState) { loads_older_archives<FRS>(3, 6); }

TEST_F(FractRankineStateArchive, OlderArchivesOfThePlaneStressState) { loads_older_archives<FRS_PSS_Base>(2, 3); }

// The current writer gives the same layout: its class levels and, after the record
// list, the eight positions in their order.
TEST_F(FractRankineStateArchive, CurrentArchiveEndsWithTheEightPositions) {
  FRS state(0);
  const Bytes bytes = zk_test::store(state);
  const Bytes levels = zk_test::cat({u32(4), base_schemas(FRS::GetThisClass())});
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(levels.size())), levels);
  const Bytes tail = zk_test::cat({u32(3), u32(4), u32(5), u32(6), u32(7), u32(1), u32(10), u32(9)});
  EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
}

}  // namespace
