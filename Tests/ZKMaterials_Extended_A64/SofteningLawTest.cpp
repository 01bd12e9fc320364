// The tension-softening laws of the smeared-crack materials: stresses at given openings
// against the closed forms, secant stiffnesses, the parameter keywords and their checks,
// and the inline archive form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLaw.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;
// TEST_F takes the suite's name from this alias, so the shared fixture reports its tests here as
// SofteningLaw.
typedef zk_test::NoModelTest SofteningLaw;

// Expected stress without the law's residual floor. At w = wc it is ft x (28 exp(-6.93) - 28
// exp(-6.93)) = 0, where the law gives ft / 1000, so compare the two only below wc.
double hordijk(double ft, double w, double wc) {
  const double x = w / wc;
  return ft * ((1.0 + 27.0 * x * x * x) * std::exp(-6.93 * x) - 28.0 * std::exp(-6.93) * x);
}

TEST_F(SofteningLaw, DefaultsAreTheSIValuesWithoutAModel) {
  const TSL2 h;
  EXPECT_DOUBLE_EQ(h.ft, 3e6);
  EXPECT_DOUBLE_EQ(h.gf, 100.0);
  const TSL5 f;
  EXPECT_DOUBLE_EQ(f.gff, 10000.0);
  EXPECT_DOUBLE_EQ(f.wff, 0.07);
  const TSL3 u;
  EXPECT_DOUBLE_EQ(u.char_size, 0.02);
  EXPECT_DOUBLE_EQ(u.x_loc, 0.0);
}

// The triangle under the line must hold the fracture energy: 3 x 6.667e-5 / 2 = 1e-4. A quarter of
// the way down, the stress is 0.75 x 3 = 2.25. From wc on it stays at ft / 1000 = 0.003, and a
// negative opening counts as uncracked.
TEST_F(SofteningLaw, LinearFallsToTheResidualAtTwiceGfOverFt) {
  const TSL1 law(3.0, 1e-4);
  const double wc = 2e-4 / 3.0;
  EXPECT_NEAR(law.maximal_cod(), wc, 1e-18);
  EXPECT_DOUBLE_EQ(law(0.0), 3.0);
  EXPECT_DOUBLE_EQ(law(-1.0), 3.0);
  EXPECT_NEAR(law(wc / 4.0), 2.25, 1e-12);
  EXPECT_NEAR(law(wc), 0.003, 1e-12);
  EXPECT_NEAR(law(10.0 * wc), 0.003, 1e-12);
  EXPECT_NEAR(law.stiffness(wc / 4.0), 2.25 / (wc / 4.0), 1e-3);
  // A zero opening would divide by zero, so the secant is finite there: 1e10 x ft.
  EXPECT_NEAR(law.stiffness(0.0), 3e10, 1e-2);
  EXPECT_DOUBLE_EQ(law.Gf_fnc(), 1e-4);
}

TEST_F(SofteningLaw, HordijkCurveAndItsCriticalOpening) {
  const TSL2 law(3.0, 1e-4);
  const double wc = 5.14e-4 / 3.0;
  EXPECT_NEAR(law.maximal_cod(), wc, 1e-18);
  // By hand at x = 0.5: 1 + 27 / 8 = 4.375, the exponent is -6.93 / 2 = -3.465, and 14 exp(-6.93)
  // = 0.01369.
  EXPECT_NEAR(law(wc / 2.0), 3.0 * (4.375 * std::exp(-3.465) - 0.0136920121575355), 1e-12);
  EXPECT_NEAR(law(wc / 2.0), 0.369, 1e-3);
  for (double x : {0.05, 0.2, 0.7}) EXPECT_NEAR(law(x * wc), hordijk(3.0, x * wc, wc), 1e-12) << x;
  EXPECT_DOUBLE_EQ(law(wc), 0.003);
  EXPECT_DOUBLE_EQ(law(-1e-9), 3.0);
  // NaN is treated like a closed crack and gives the full strength, so it does not spread into the
  // stress.
  EXPECT_DOUBLE_EQ(law(std::nan("")), 3.0);
  // The area under the curve is the fracture energy (less the residual tail's share).
  double area = 0.0;
  const int n = 20000;
  // Midpoint rule: the samples lie strictly between 0 and wc, so neither end value enters the sum.
  for (int i = 0; i < n; ++i) area += law((i + 0.5) * wc / n) * wc / n;
  EXPECT_NEAR(area, 1e-4, 2e-6);
}

TEST_F(SofteningLaw, IrreversibleOpeningShiftsTheSecant) {
  TSL4 law(3.0, 1e-4, 0.5);
  const double L = 0.1, e = 5e-4;
  EXPECT_DOUBLE_EQ(law(e, L), law(e * L));
  // The two-argument forms take a strain and a length: the opening is 5e-4 x 0.1 = 5e-5. Half of
  // the strain is irreversible, so the secant divides by the other half and is twice the plain
  // one.
  EXPECT_NEAR(law.stiffness(e, L), law(e * L) / (0.5 * e), 1e-6);
  law.resid_cod = 1.0;
  // With everything irreversible the divisor is zero at any strain, and the stiffness stays at
  // 1e10 x ft, as for a zero opening.
  for (double x : {0.0, 1e-5, 1e-3}) EXPECT_DOUBLE_EQ(law.stiffness(x, L), 3e10) << x;
}

// The plateau stress of 1 equals gff / wff = 0.07 / 0.07. Past wff it falls in proportion to the
// extra opening: at 0.0735, 1 - 0.0035 / 0.07 = 0.95. By 0.08 only the residual ft / 1000 is left.
// maximal_cod gives wff, although stress remains just beyond it.
TEST_F(SofteningLaw, FibrePlateauThenPullOut) {
  const TSL5 law(3.0, 1e-4, 0.07, 0.07);
  const struct {
    double w, s;
  } cases[] = {{0.01, 1.0}, {0.07, 1.0}, {0.0735, 0.95}, {0.0769, 0.9014285714}, {0.08, 0.003}};
  for (const auto& c : cases) EXPECT_NEAR(law(c.w), c.s, 1e-9) << c.w;
  EXPECT_NEAR(law(0.0), 3.0, 1e-12);
  EXPECT_DOUBLE_EQ(law.maximal_cod(), 0.07);
}

// Keywords match in either case and with or without the underscore. A setter returns 1 when it
// takes the name and 0 when the name belongs to no parameter of the law; only a bad value raises
// an error.
TEST_F(SofteningLaw, KeywordsRoundTripAndIllegalValuesAreRefused) {
  TSL4 law;
  const struct {
    const char* name;
    double value;
  } cases[] = {{"ft", 2.5}, {"F_T", 2.6}, {"RT", 2.7}, {"R_T", 2.8}, {"GF", 1e-4}, {"g_f", 2e-4}, {"RESID_COD", 0.3}};
  for (const auto& c : cases) {
    CString name(c.name);
    double v = c.value, back = 0.0;
    EXPECT_EQ(law.set_parameter(name, v), 1) << c.name;
    EXPECT_EQ(law.get_parameter(name, back), 1) << c.name;
    EXPECT_DOUBLE_EQ(back, c.value) << c.name;
  }
  CString other("E");
  double v = 1.0;
  EXPECT_EQ(law.set_parameter(other, v), 0);
  EXPECT_EQ(law.get_parameter(other, v), 0);
  // A rejected value has been stored already.
  CString ft("FT");
  double bad = -1.0;
  EXPECT_EQ(raised_by([&] { law.set_parameter(ft, bad); }).number, 503);
  EXPECT_DOUBLE_EQ(law.ft, -1.0);
  CString resid("RESID_COD");
  double over = 1.5;
  EXPECT_EQ(raised_by([&] { law.set_parameter(resid, over); }).number, 503);

  TSL5 fibre;
  for (const char* name : {"G_FF", "GFF", "W_FF", "WFF"}) {
    CString n(name);
    double x = 0.05, back = 0.0;
    EXPECT_EQ(fibre.set_parameter(n, x), 1);
    EXPECT_EQ(fibre.get_parameter(n, back), 1);
    EXPECT_DOUBLE_EQ(back, 0.05);
  }
  CString wff("WFF");
  double zero = 0.0;
  // Unlike FT above, WFF is checked before it is stored, so the refused zero leaves 0.05 from the
  // loop.
  EXPECT_EQ(raised_by([&] { fibre.set_parameter(wff, zero); }).number, 503);
  EXPECT_DOUBLE_EQ(fibre.wff, 0.05);

  TSL3 user;
  const struct {
    const char* name;
    double value;
  } user_cases[] = {{"TENSION_SOFT_HARD_FUNCTION", 4.0}, {"CHAR_SIZE_TENSION", 0.1}, {"X_LOC_TENSION", 1e-4},
                    {"FT", 2.0}, {"RT", 2.1}, {"F_T", 2.2}, {"R_T", 2.3}};
  for (const auto& c : user_cases) {
    CString name(c.name);
    double x = c.value, back = 0.0;
    EXPECT_EQ(user.set_parameter(name, x), 1) << c.name;
    EXPECT_EQ(user.get_parameter(name, back), 1) << c.name;
    EXPECT_DOUBLE_EQ(back, c.value) << c.name;
  }
  CString fn("TENSION_SOFT_HARD_FUNCTION");
  // Function number 0 means no function and has its own error, 504, not the 503 of an illegal
  // number.
  double none = 0.0;
  EXPECT_EQ(raised_by([&] { user.set_parameter(fn, none); }).number, 504);
}

TEST_F(SofteningLaw, SlotElevenCopiesOnlyStrengthAndEnergy) {
  TSL5 a(3.0, 1e-4, 0.07, 0.07), b(2.0, 5e-5, 0.01, 0.02);
  // The base-class reference selects the assignment from ZKSigmaCODLaw; passing a directly would
  // pick TSL1's own copy assignment. The fibre fields of b must keep their old values.
  ZKSigmaCODLaw& src = a;
  static_cast<TSL1&>(b) = src;
  EXPECT_DOUBLE_EQ(b.ft, 3.0);
  EXPECT_DOUBLE_EQ(b.gf, 1e-4);
  EXPECT_DOUBLE_EQ(b.gff, 0.01);
  EXPECT_DOUBLE_EQ(b.wff, 0.02);
}

TEST_F(SofteningLaw, UserLawCannotBeAskedByOpening) {
  const TSL3 user(1, 0.02, 0.0, 3.0);
  EXPECT_EQ(raised_by([&] { (void)user(1e-4); }).number, 303);
}

TEST_F(SofteningLaw, ArchiveKeepsEveryField) {
  // Both laws go into one stream and must be read in the order written. If the first read a
  // different number of bytes than it wrote, the second law's fields would come back wrong too.
  const zk_test::Bytes bytes = zk_test::store_bytes([](CArchive& ar) {
    TSL4 h(2.0, 3e-4, 0.25);
    TSL5 f(2.5, 1e-4, 0.04, 0.06);
    h.Serialize(ar);
    f.Serialize(ar);
  });
  TSL4 h;
  TSL5 f;
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    h.Serialize(ar);
    f.Serialize(ar);
  });
  EXPECT_DOUBLE_EQ(h.ft, 2.0);
  EXPECT_DOUBLE_EQ(h.gf, 3e-4);
  EXPECT_DOUBLE_EQ(h.resid_cod, 0.25);
  EXPECT_DOUBLE_EQ(f.ft, 2.5);
  EXPECT_DOUBLE_EQ(f.gff, 0.04);
  EXPECT_DOUBLE_EQ(f.wff, 0.06);
}

}  // namespace
