// The fracture states over the one-dimensional, plane-stress and plane-strain stress
// types: created by their archive names, records sized for n crack directions and k
// stress components, copies by value and the archive round trip.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankineStateReduced.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"

namespace {

typedef zk_test::NoModelTest FractRankineStateReduced;

// The characters are copied into a std::string, so EXPECT_EQ compares contents rather than
// pointers and the result does not depend on how long the CString lives.
std::string text(const CString& s) { return s.GetString(); }

// n counts crack directions and k stress components. records is 10 for the FRS names and 11 for
// the FRS2 names, and it also selects the expected schema and whether the rate factors are
// checked.
struct Case {
  const char* name;
  int n, k, records;
};

// Positions count from 1. The cast is to a reference, so a record of another class throws
// std::bad_cast and fails the test instead of giving a null pointer.
RCVD& vector_at(ZKMaterState& s, int pos) { return *dynamic_cast<RCVD*>(s.get_data(pos)); }

TEST_F(FractRankineStateReduced, NamedInstancesHoldRecordsOfTheirSizes) {
  const Case cases[] = {
      {"class FRS<class Sig1D,class EEps1D,class SEEps<1,0,0>,1,0>", 1, 1, 10},
      {"class FRS<class SigPSS,class EEpsPSS,class SEEps<2,1,0>,2,1>", 2, 3, 10},
      {"class FRS<class SigPST,class EEpsPST,class SEEps<3,1,0>,3,1>", 3, 4, 10},
      {"class FRS2<class Sig1D,class EEps1D,class SEEps<1,0,0>,1,0>", 1, 1, 11},
      {"class FRS2<class SigPSS,class EEpsPSS,class SEEps<2,1,0>,2,1>", 2, 3, 11},
      {"class FRS2<class SigPST,class EEpsPST,class SEEps<3,1,0>,3,1>", 3, 4, 11},
  };
  // Expected labels in record order, position i at names[i - 1]. The eleventh is compared for the
  // FRS2 cases alone, because the loop stops at c.records.
  const char* names[] = {"STRESS",           "STRAIN",           "FRACTURE_STRAIN",  "MAXIMAL_FRACT_STRAIN",
                         "MATERIAL_TRANSFORMATION_MATRIX", "CRACKING_MODULI", "CRACKING_STATUS",
                         "TENSILE_STRENGTH", "CRACK_ATTRIBUTES", "PERFORMANCE_INDEX", "RATE_FACTORS"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKMaterState::GetThisClass(), 0));
    auto* state = dynamic_cast<ZKMaterState*>(object.get());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(text(state->GetRuntimeClass()->m_lpszClassName), c.name);
    // The two families count their schemas separately: the ten-record states are at 4, the
    // eleven-record ones at 1.
    EXPECT_EQ(state->GetRuntimeClass()->m_wSchema, c.records == 10 ? 4u : 1u);
    ASSERT_EQ(state->get_num_data(), c.records);
    for (int i = 1; i <= c.records; ++i) EXPECT_EQ(text(state->get_data_label(i)), names[i - 1]) << i;
    EXPECT_EQ(dynamic_cast<RCVD*>(state->get_data(1))->rows(), c.k);  // stress
    EXPECT_EQ(dynamic_cast<RCVD*>(state->get_data(3))->rows(), c.k);  // crack strain
    EXPECT_EQ(vector_at(*state, 4).rows(), c.n);
    auto* M = dynamic_cast<ZKTransfMatrix*>(state->get_data(5));
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->rows(), c.n);
    EXPECT_EQ(M->columns(), c.n);
    // Moduli and strengths follow the k stress components, shear included, while largest strains
    // and the direction matrix follow the n directions. Plane stress therefore has 3 moduli but 2
    // largest strains.
    EXPECT_EQ(vector_at(*state, 6).rows(), c.k);
    // Each direction shows its status word as four flags, so plane stress with n = 2 gives 8
    // items.
    EXPECT_EQ(dynamic_cast<ZKData*>(state->get_data(7))->number_of_items(), 4 * c.n);
    EXPECT_EQ(vector_at(*state, 8).rows(), c.k);
    EXPECT_EQ(dynamic_cast<ZKCrackAttr*>(state->get_data(9))->dimension, c.n);
    EXPECT_NE(dynamic_cast<ZKPerformanceIndex*>(state->get_data(10)), nullptr);
    if (c.records == 11) EXPECT_EQ(vector_at(*state, 11).rows(), c.n);

    // A copy by the class's factory holds its own records.
    vector_at(*state, 8)(1) = 2.5;
    // The copy is made through the base interface without naming the class. Had the twin shared
    // the strength record, the 9.0 written below would replace the 2.5 read back from the
    // original.
    std::unique_ptr<ZKObject> copy(state->get_copy_constructor_ptr()(*state));
    auto* twin = dynamic_cast<ZKMaterState*>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetRuntimeClass(), state->GetRuntimeClass());
    vector_at(*twin, 8)(1) = 9.0;
    EXPECT_EQ(vector_at(*state, 8)(1), 2.5);

    // Stored and loaded into a state made by the class factory.
    vector_at(*state, 6)(c.k) = 1.25;
    // The modulus just set is the last component, k, so a load that restored too few elements
    // would be noticed: element 4 for plane strain, element 1 in one dimension.
    const zk_test::Bytes bytes = zk_test::store(*state);
    std::unique_ptr<CObject> back(state->GetRuntimeClass()->CreateObject());
    auto* loaded = dynamic_cast<ZKMaterState*>(back.get());
    ASSERT_NE(loaded, nullptr);
    zk_test::load(bytes, *loaded);
    ASSERT_EQ(loaded->get_num_data(), c.records);
    EXPECT_EQ(vector_at(*loaded, 8).rows(), c.k);
    EXPECT_EQ(vector_at(*loaded, 8)(1), 2.5);
    EXPECT_EQ(vector_at(*loaded, 6)(c.k), 1.25);
    EXPECT_EQ(text(loaded->get_data_label(7)), "CRACKING_STATUS");
  }
}

// Positions 1 and 2 hold stress and strain, so the records added by the fracture state begin at 3,
// with or without rate factors.
TEST_F(FractRankineStateReduced, FirstOwnRecordFollowsTheElasticState) {
  EXPECT_EQ(FRS_PSS_Base(0).first_own_item_pos(), 3);
  FRS2_PST_Base state(0);
  EXPECT_EQ(state.first_own_item_pos(), 3);
  EXPECT_EQ(state.rate_factors_pos, 11);
  state.min_crack_strain = 0.4;
  FRS2_PST_Base copy(state);
  EXPECT_EQ(copy.min_crack_strain, 0.4);
  (void)zk_test::store(state);
  // Storing changes the state being stored: the bound of 0.4 is back to 0 afterwards, although the
  // copy constructor above carried it over.
  EXPECT_EQ(state.min_crack_strain, 0.0);
}

}  // namespace
