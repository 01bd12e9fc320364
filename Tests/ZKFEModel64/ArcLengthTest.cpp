// The arc-length record: the four constraint variants with their degenerate cases, the
// step-length factor at a step's start, copying and the archive's schema gates.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "ZKArchiveBytes.h"
#include "ZKStep/ZKArcLength.h"
#include "ZKUtils/ZKStream.h"

namespace {

using zk_test::Bytes;

class ArcLengthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_err = ZKZeltoStreams::zkerr_ptr;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::msgs_count.RemoveAll();
  }
  void TearDown() override { ZKZeltoStreams::zkerr_ptr = saved_err; }
  std::ostringstream err;
  std::ostream* saved_err = nullptr;
};

constexpr double kFailed = -2.220446049250313e-16;

// Each case: the variant, the eleven arguments and the closed-form answer.
//  - CRISFIELD, c = s = 1, all products 0, d = 0, L = 2: a1 = 1, a2 = 0, a3 = -4, roots
//    +-2 with equal criteria 0, so x1 = 2.
//  - CRISFIELD, qq = rq = c = 0, uq = 1, L = 3, uu = 1: a1 = 0, a2 = 2, a3 = 1 - 9, x = 4.
//  - CRISFIELD, c = 1, uq = 1, ur = 0, s = 1, qq = 1, uu = 0, L = 1: a1 = 2, a2 = 2,
//    a3 = -1, D = 12, x1 = (-2 + sqrt 12) / 4 = 0.3660..., criteria x1 vs x2: x1.
//  - NORMAL_UPDATE, s = 1, ur = 3, uq = 1, c = 0: -3.
//  - CONSISTENTLY_LINEARISED, uu = 4, c = 0, s = 1, uq = 2, ur = 1, L = 3: l = 2,
//    x = (2 (3 - 2) - 1) / 2 = 0.5.
//  - EXPLICIT_ORTHOGONAL, c = 0, s = 1, uq = 2, ur = 1, uu = 4, qq = rq = rr = 0, L = 3:
//    x0 = -0.5, l = sqrt(2*2*(-0.5) + 2 + 4) = 2, x = ((3 - 2) * 4 / 2 - 1) / 2 = 0.5.
TEST_F(ArcLengthTest, VariantsAgainstTheClosedForm) {
  struct Case {
    int variant;
    double c, s, uu, uq, ur, qq, rq, rr, g, g0, L;
    double expected;
  };
  const Case cases[] = {
      {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2.0},
      {0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 4.0},
      {0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, (-2.0 + std::sqrt(12.0)) / 4.0},
      {2, 0, 1, 0, 1, 3, 0, 0, 0, 0, 0, 0, -3.0},
      {4, 0, 1, 4, 2, 1, 0, 0, 0, 0, 0, 3, 0.5},
      {6, 0, 1, 4, 2, 1, 0, 0, 0, 0, 0, 3, 0.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.variant);
    ZKArcLength a;
    a.options = k.variant;
    EXPECT_NEAR(a.delta_lambda(k.c, k.s, k.uu, k.uq, k.ur, k.qq, k.rq, k.rr, k.g, k.g0, k.L), k.expected, 1e-14);
  }
  EXPECT_TRUE(err.str().empty()) << err.str();
}

// Degenerate constraints warn and give -2.220446049250313e-16.
TEST_F(ArcLengthTest, DegenerateConstraintsWarn) {
  struct Case {
    int variant;
    double c, s, uu, uq, ur, qq, rq, rr, L;
    const char* warning;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, "a_1=0 & a_2=0 while searching for dlambda"},
      {0, 1, 1, 4, 0, 0, 0, 0, 0, 1, "Discriminant negative"},  // a1 = 1, a2 = 0, a3 = 3
      {2, 0, 1, 0, 0, 1, 0, 0, 0, 1, "Denominator is zero"},
      {4, 0, 1, 1, 0, 1, 0, 0, 0, 1, "Denominator is zero"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.warning);
    err.str("");
    ZKZeltoStreams::msgs_count.RemoveAll();
    ZKArcLength a;
    a.options = k.variant;
    EXPECT_EQ(a.delta_lambda(k.c, k.s, k.uu, k.uq, k.ur, k.qq, k.rq, k.rr, 0, 0, k.L), kFailed);
    EXPECT_NE(err.str().find(k.warning), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("dlambda set to -2.22045e-16."), std::string::npos) << err.str();
  }
}

// N = 5: n = 20 gives sqrt(5/20) = 0.5 (1/2), (5/20)^0.25 (1/4), sqrt(20/5) = 2; n = N 1.
TEST_F(ArcLengthTest, StepLengthFactorAtTheStepStart) {
  struct Case {
    int variation, last;
    double expected;
  };
  const Case cases[] = {{0x80, 20, 0.5}, {0x100, 20, std::pow(0.25, 0.25)}, {0x180, 20, 2.0},
                        {0, 20, 1.0},   {0x80, 5, 1.0},    {0x180, 5, 1.0}};
  for (const Case& k : cases) {
    ZKArcLength a;
    a.options = k.variation;
    a.last_iteration_count = k.last;
    EXPECT_NEAR(a.initiate_delta_lambda(), k.expected, 1e-15) << k.variation << " " << k.last;
  }
}

TEST_F(ArcLengthTest, DefaultsAndCopies) {
  ZKArcLength a;
  EXPECT_EQ(a.options, 0);
  EXPECT_EQ(a.step_length, -1.0);
  EXPECT_EQ(a.displacement_factor, 1.0);
  EXPECT_EQ(a.load_displacement_ratio, 0.2);
  EXPECT_EQ(a.reference_number_of_iterations, 5);
  EXPECT_EQ(a.last_iteration_count, 5);
  EXPECT_EQ(a.iter_lambda_incr, 1.0);
  EXPECT_EQ(a.line_search_iteration_limit, 3);
  a.processed_dofs_selection = "d";
  a.processed_dof_coeffs.Add(2.0);
  a.step_lambda_incr = 0.3;
  ZKArcLength b(a);
  EXPECT_STREQ(b.processed_dofs_selection.GetString(), "d");
  EXPECT_EQ(b.processed_dof_coeffs.GetSize(), 1);
  EXPECT_EQ(b.step_lambda_incr, 0.3);
  // 2*4 + 3 - 5*6 - 2*5*7 - 5*8 - 2*5*9 = 8 + 3 - 30 - 70 - 40 - 90 = -219.
  EXPECT_EQ(b.g_displ(2, 5, 3, 4, 6, 7, 8, 9), -219.0);
}

// An archive of schema 8 holds neither rel_step_length (9), the two relative reference
// lengths (10) nor the selection names (11); step_length_once (8) and
// reference_step_length (7) come from it.
TEST_F(ArcLengthTest, SchemaEightArchive) {
  ZKArcLength a;
  a.rel_step_length = 0.9;
  a.rel_ref_step_length_once = 0.8;
  a.rel_ref_step_length = 0.7;
  a.step_length_once = 0.6;
  a.reference_step_length = 0.5;
  a.min_rel_ref_step_length = 0.4;
  const Bytes current = zk_test::store(a);
  ZKArcLength round;
  zk_test::load(current, round);
  EXPECT_EQ(round.rel_ref_step_length, 0.7);
  EXPECT_EQ(round.min_rel_ref_step_length, 0.4);

  // Two schema words, options, then 25 reals, 4 ints in between, then three empty
  // strings (one byte each) before the interval records.
  const size_t header = 8, strings = header + 216;
  Bytes old(current.begin(), current.begin() + header + 12);  // schema words, options, rel_step_length_once
  old.insert(old.end(), current.begin() + header + 36, current.begin() + strings);
  old.insert(old.end(), current.begin() + strings + 3, current.end());
  old[0] = 8;
  ZKArcLength loaded;
  loaded.processed_dofs_selection = "x";
  zk_test::load(old, loaded);
  EXPECT_EQ(loaded.rel_step_length, -1.0);
  EXPECT_EQ(loaded.rel_ref_step_length_once, -1.0);
  EXPECT_EQ(loaded.rel_ref_step_length, -1.0);
  EXPECT_TRUE(loaded.processed_dofs_selection.IsEmpty());
  EXPECT_EQ(loaded.step_length_once, 0.6);
  EXPECT_EQ(loaded.reference_step_length, 0.5);
  EXPECT_EQ(loaded.min_rel_ref_step_length, 0.4);
}

}  // namespace
