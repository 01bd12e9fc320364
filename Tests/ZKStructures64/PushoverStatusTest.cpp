// The status tests of the pushover object over the words of every limit-state case, and
// the stop decision with its two flags.
#include <gtest/gtest.h>

#include "ZKStructures/ZKPushoverAnalysis.h"

namespace {

struct StatusCase {
  unsigned int s;
  int uls_ok, uls_failed, uls_status;
  int dls_ok, dls_failed, dls_status;
  int uls_dls_ok, uls_dls_failed, uls_dls_status;
  int analysis_f0, analysis_f1;  // analysis_status with f = 0 and f = 1
};

// Flags: 1 unstable, 2 force, 4 displacement, 8 DLS displacement, 0x10 drift held.
const StatusCase kCases[] = {
    // undecided for both
    {0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    // ULS ok (2 and 4), DLS undecided (no 8)
    {0x16, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0},
    // both ok
    {0x1E, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1},
    // displacement reached after the force dropped: ULS failed; DLS undecided
    {0x14, 0, 1, -1, 0, 0, 0, 0, 1, -1, -1, -1},
    // ULS ok, drift exceeded
    {0x06, 1, 0, 1, 0, 1, -1, 0, 1, -1, 1, -1},
    // unstable: everything failed
    {0x13, 0, 1, -1, 0, 1, -1, 0, 1, -1, -1, -1},
    {0x1F, 0, 1, -1, 0, 1, -1, 0, 1, -1, -1, -1},
    // nothing held: ULS undecided, drift exceeded
    {0x00, 0, 0, 0, 0, 1, -1, 0, 1, -1, 0, -1},
    // DLS ok, ULS undecided
    {0x1A, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0},
};

}  // namespace

TEST(PushoverStatusTest, EveryTestOnEveryCaseWord) {
  using P = ZKPushoverAnalysis;
  for (const StatusCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "status 0x" << std::hex << c.s);
    EXPECT_EQ(P::uls_ok(c.s), c.uls_ok);
    EXPECT_EQ(P::uls_failed(c.s), c.uls_failed);
    EXPECT_EQ(P::uls_status(c.s), c.uls_status);
    EXPECT_EQ(P::dls_ok(c.s), c.dls_ok);
    EXPECT_EQ(P::dls_failed(c.s), c.dls_failed);
    EXPECT_EQ(P::dls_status(c.s), c.dls_status);
    EXPECT_EQ(P::uls_dls_ok(c.s), c.uls_dls_ok);
    EXPECT_EQ(P::uls_dls_failed(c.s), c.uls_dls_failed);
    EXPECT_EQ(P::uls_dls_status(c.s), c.uls_dls_status);
    EXPECT_EQ(P::analysis_status(c.s, 0), c.analysis_f0);
    EXPECT_EQ(P::analysis_status(c.s, 7), c.analysis_f1);
    EXPECT_EQ(P::analysis_ok(c.s, 0), c.analysis_f0 > 0 ? 1 : 0);
    EXPECT_EQ(P::analysis_ok(c.s, 1), c.analysis_f1 > 0 ? 1 : 0);
    EXPECT_EQ(P::analysis_failed(c.s, 0), c.analysis_f0 < 0 ? 1 : 0);
    EXPECT_EQ(P::analysis_failed(c.s, 1), c.analysis_f1 < 0 ? 1 : 0);
    // The ok and failed tests exclude each other.
    EXPECT_FALSE(P::uls_ok(c.s) && P::uls_failed(c.s));
    EXPECT_FALSE(P::dls_ok(c.s) && P::dls_failed(c.s));
  }
}

TEST(PushoverStatusTest, NewObjectIsUndecided) {
  ZKPushoverAnalysis po;
  EXPECT_EQ(po.po_status, 0x12u);
  EXPECT_EQ(po.po_status_with_memory, 0x12u);
  EXPECT_EQ(po.stop_requested(), 0);
}

TEST(PushoverStatusTest, StopDecision) {
  struct Case {
    unsigned int s;
    int only_if_unstable, uls_and_dls, peak_passed, stop;
  };
  const Case cases[] = {
      {0x13, 1, 0, 0, 1},  // unstable always stops
      {0x16, 1, 0, 1, 0},  // only when unstable
      {0x12, 0, 0, 0, 0},  // ULS undecided
      {0x16, 0, 0, 0, 0},  // met while the force still holds: d_t may still grow
      {0x16, 0, 0, 1, 1},  // ULS decided at the fall
      {0x14, 0, 0, 1, 1},  // ULS failed is decided too
      {0x16, 0, 1, 1, 0},  // waits for the DLS
      {0x1E, 0, 1, 1, 1},
      {0x06, 0, 1, 1, 1},  // DLS failed
  };
  for (const Case& c : cases) {
    ZKPushoverAnalysis po;
    po.accel_ground = 2.0;
    po.soil_factor = 1.2;
    po.po_status = c.s;
    po.po_stop_only_if_unstable_flag = c.only_if_unstable;
    po.po_stop_if_uls_and_dls_flag = c.uls_and_dls;
    po.curve_peak_passed = c.peak_passed;
    EXPECT_EQ(po.stop_requested(), c.stop) << std::hex << c.s << " peak passed " << c.peak_passed;
  }
  // Without a demand spectrum no later peak moves the target of 0: met is final.
  ZKPushoverAnalysis po;
  po.po_status = 0x16;
  EXPECT_EQ(po.stop_requested(), 1);
}
