// The plane-stress concrete at single points: parameters and their numbered messages,
// the reset history, uniaxial tension with Hordijk's softening, uniaxial compression along
// the ascending curve and the linear softening over wd / L, the biaxial factors, shear
// across a fixed crack, trial evaluations and the stiffness matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackOutputs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKTarno/ZKTARNOMaterial.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKInpFExc.h"

namespace {

// Shorthand for the named history indices, so that h(H::NCR) reads one entry of the one-based
// history vector.
typedef ZKTarnoAttr H;
// Compression is negative, so kFc is below zero and tolerances are written with -kFc. The derived
// numbers used below are a cracking strain kFt / kE = 1e-4 and a critical opening wc = 5.14 * 100
// / 3e6 = 1.713e-4, which over the length kL = 0.1 is a strain of 1.713e-3.
constexpr double kE = 3e10, kFt = 3e6, kFc = -3e7, kGf = 100.0, kL = 0.1;

// The exception number a call throws as E, 0 when it does not throw; the text lands in text.
template <class Exc>
int thrown(const std::function<void()>& call, CString* text = nullptr) {
  try {
    call();
  } catch (Exc* e) {
    // The number and the text are read before Delete, because the exception arrives by pointer and
    // must not be used afterwards. An exception of another type is not caught here and fails the
    // calling test.
    const int n = e->get_exception_id();
    if (text != nullptr) *text = e->get_full_exception_msg();
    e->Delete();
    return n;
  }
  return 0;
}

// GoogleTest builds a new fixture for each test, so parameters changed in one test do not reach
// the next.
class TarnoMaterialTest : public ::testing::Test {
 protected:
  // Taking the value by copy lets the tests pass literals and expressions.
  void set(const char* name, double value) { material.set_parameter(name, value); }
  void elastic(double nu) {
    set("E", kE);
    set("MU", nu);
    // Entries 1 and 2 of PC are written directly as well, so the elastic constants and the
    // parameter vector agree whichever of them a calculation reads.
    material.PC(1) = kE;
    material.PC(2) = nu;
  }
  // A cast to a reference throws std::bad_cast when the point holds another kind of state, so a
  // wrong state cannot pass as a null pointer.
  ZKTARNOMaterialState& state(ZKMaterPoint& p) { return dynamic_cast<ZKTARNOMaterialState&>(*static_cast<ZKMaterState*>(p.state)); }
  // The strains are increments on the committed state, and g is the third component, the shear.
  // With the default flag the step is committed, so the order of calls in a test is its load
  // history.
  RCV step(ZKMaterPoint& p, double ex, double ey, double g, ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
    RCV de(3), s;
    de(1) = ex;
    de(2) = ey;
    de(3) = g;
    EXPECT_EQ(material.calculate_response(de, flag, p, s), 0.0);
    return s;
  }
  // Drives the point to the total strain (ex, ey, g).
  RCV to(ZKMaterPoint& p, double ex, double ey, double g) {
    // The increment is the target less the committed strain. The differences are formed before the
    // call, so it does not matter that e refers to the state that the step then updates.
    const EEpsPSS& e = state(p).eps();
    return step(p, ex - e(1), ey - e(2), g - e(3));
  }
  // At x = 0 this gives kFt, and at x = 1 the two terms cancel, so the cut to zero makes no jump.
  // For x = 0.2 it is 1.216 * 0.2501 - 0.0055 = 0.2986 of kFt, about 8.96e5.
  double hordijk_curve(double w) const {
    const double wc = 5.14 * kGf / kFt, x = w / wc;
    if (x >= 1.0) return 0.0;
    return kFt * ((1.0 + 27.0 * x * x * x) * std::exp(-6.93 * x) - 28.0 * x * std::exp(-6.93));
  }
  ZKTARNOMaterial material;
};

TEST_F(TarnoMaterialTest, DefaultsAndResetHistory) {
  const double expected[20] = {3e10, 0.2, -3e7, 3e6, -1.0, 1.0, 0.8, 0.0, -1.0, 0.6,
                               100.0, 1.2e-5, 0.0, 0.0, 0.0, 1.5, -5e-4, -0.002, 0.0, 0.0};
  ASSERT_EQ(material.PC.rows(), 20);
  // PC counts from one and the array from zero, hence the shift.
  for (int i = 0; i < 20; ++i) EXPECT_DOUBLE_EQ(material.PC(i + 1), expected[i]) << i + 1;
  EXPECT_EQ(material.ISOFT, 1);
  EXPECT_EQ(material.description(), CString("Tarno material model"));
  ZKSimpleMaterPoint p(material, kL);
  const ZKTarnoAttr& h = state(p).history();
  ASSERT_EQ(h.rows(), 33);
  for (int i = 1; i <= 33; ++i) {
    // An untouched point starts with the full modulus in both directions and an unreduced shear
    // factor; the other entries start at zero.
    const double want = i == H::Y1 || i == H::Y2 ? 3e10 : i == H::REDG ? 1.0 : 0.0;
    EXPECT_EQ(h(i), want) << i;
  }
  EXPECT_EQ(h.item_label(1), CString("Y1"));
  EXPECT_EQ(h.item_label(28), CString("Redg"));
  EXPECT_EQ(h.item_label(33), CString("ncr"));
  // One past the last entry answers a neutral label and type instead of raising an error.
  EXPECT_EQ(h.item_label(34), CString("Unknown"));
  EXPECT_EQ(h.item_type(34), 0);
  // The material's items: the elastic ones, then the strengths and constants.
  EXPECT_EQ(material.number_of_items(), 16);
  EXPECT_EQ(material.item_label(2), CString("E"));
  EXPECT_EQ(material.item_label(7), CString("FC"));
  EXPECT_EQ(*static_cast<double*>(material.item_ptr(7)), -3e7);
  EXPECT_EQ(material.item_type(11), 3);
  EXPECT_EQ(*static_cast<int32_t*>(material.item_ptr(11)), 1);
  EXPECT_EQ(material.item_label(17), CString("Unknown"));
  EXPECT_EQ(material.item_ptr(17), nullptr);
}

TEST_F(TarnoMaterialTest, ParameterChecksGiveMessage503AndKeepTheStoredValue) {
  struct Case {
    const char* name;
    double value;
    bool accepted;
  };
  // The rows probe both sides of the limits: ISOFT refuses 0 and 7, and COMPRED accepts its end
  // values 0 and 1. FC and R_C name the same entry, so the order of the rows decides which
  // strength remains at the end.
  const Case cases[] = {{"FC", 30e6, false},  {"FC", -30e6, true},  {"R_C", -2e7, true},  {"FT", -1.0, false},
                        {"ISOFT", 0, false},  {"ISOFT", 7, false},  {"ISOFT", 6.9, true}, {"COMPRED", 1.5, false},
                        {"COMPRED", 1, true}, {"COMPRED", 0, true}, {"CSOFT", 3, true},   {"CSOFT", -1, false},
                        {"GF", 0, false},     {"WD", 1e-3, false},  {"EPS_C", 0.0, false}, {"C3", -0.1, false},
                        {"CS", 0.0, false},   {"SHEAR", 5, true},   {"C1", -4, true}};
  for (const Case& c : cases) {
    CString text;
    double v = c.value;
    // A refused call leaves this at 0, so the return value is compared for accepted rows alone.
    int result = 0;
    const int n = thrown<ZKInpFExc>([&] { result = material.set_parameter(c.name, v); }, &text);
    EXPECT_EQ(n, c.accepted ? 0 : 503) << c.name << " " << c.value;
    if (c.accepted) EXPECT_EQ(result, 1) << c.name;
  }
  EXPECT_DOUBLE_EQ(material.PC(3), -2e7);  // the last strength stored
  // The accepted 6.9 is cut to 6, not rounded; rounding would have given 7, which is outside the
  // range.
  EXPECT_EQ(material.ISOFT, 6);
  double value = 0.0;
  EXPECT_EQ(material.get_parameter("ISOFT", value), 1);
  EXPECT_EQ(value, 6.0);
  EXPECT_EQ(material.get_parameter("f_c", value), 1);
  EXPECT_DOUBLE_EQ(value, -2e7);
  CString text;
  double v = 30e6;
  thrown<ZKInpFExc>([&] { material.set_parameter("FC", v); }, &text);
  EXPECT_NE(text.Find("3"), -1) << text.GetString();
  v = 2;
  set("CSOFT", v);
  EXPECT_EQ(material.PC(17), 0.0);
  double unknown = 1.0;
  // An unknown name is reported by the return value 0 and not by an exception.
  EXPECT_EQ(material.set_parameter("NO_SUCH", unknown), 0);
}

TEST_F(TarnoMaterialTest, ChangingTheStrengthRefusesPositiveValuesAndMarksTheChange) {
  double v = 1.0;
  CString text;
  // Changing a value raises a different exception type and number, 303, from the 503 of setting
  // one, so a caller that handles both has to catch both.
  EXPECT_EQ(thrown<ZKMaterialExtendedAExc>([&] { material.change_parameter("FC", v); }, &text), 303);
  EXPECT_NE(text.Find("Illegal value of compressive strength"), -1) << text.GetString();
  // The check comes before the store: after the refusal the default strength is still in place.
  EXPECT_DOUBLE_EQ(material.PC(3), -3e7);
  v = -2e7;
  EXPECT_EQ(material.change_parameter("FC", v), 1);
  EXPECT_DOUBLE_EQ(material.PC(3), -2e7);
  EXPECT_EQ(material.changed_parameters(), 1);
  ZKTARNOMaterial other;
  v = 50.0;
  other.change_parameter("GF", v);
  EXPECT_EQ(other.changed_parameters(), 1);
  // A copy has to carry the change mark too, or it would look unchanged to whoever asks it.
  ZKTARNOMaterial copy(other);
  EXPECT_EQ(copy.changed_parameters(), 1);
}

TEST_F(TarnoMaterialTest, CopiesAndArchiveKeepParametersAndTheChangeFlag) {
  set("GF", 80.0);
  set("ISOFT", 3);
  double v = -2e7;
  // This goes through change_parameter and not set, so that the mark is raised and the archive and
  // the copy have a nonzero flag to carry.
  material.change_parameter("FC", v);
  const zk_test::Bytes bytes = zk_test::store(material);
  EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + 4), zk_test::u32(4));
  ZKTARNOMaterial loaded, copy(material);
  zk_test::load(bytes, loaded);
  // The loaded material began with the defaults, such as 100 for GF, so finding 80 shows that the
  // value came from the bytes.
  for (const ZKTARNOMaterial* m : {&loaded, &copy}) {
    ASSERT_EQ(m->PC.rows(), 20);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(m->PC(i), material.PC(i)) << i;
    EXPECT_EQ(m->ISOFT, 3);
    EXPECT_EQ(m->changed_parameters(), 1);
    EXPECT_EQ(m->E, material.E);
  }
}

TEST_F(TarnoMaterialTest, ParameterVectorOfWrongLengthAndUnknownSofteningLawThrow) {
  RCV short_pc(5);
  EXPECT_EQ(thrown<ZKException>([&] { ZKTARNOMaterial bad(short_pc, 2300.0, 1); }), 303);
  // The constructor accepts the law number 9; the error appears when a softening stress is first
  // needed.
  ZKTARNOMaterial odd(material.PC, 2300.0, 9);
  ZKSimpleMaterPoint p(odd, kL);
  RCV de(3), s;
  // Twice the cracking strain gives an elastic stress of 3e10 / 0.96 * 2e-4 = 6.25e6, above the
  // strength of 3e6, so the softening law is consulted.
  de(1) = 2.0 * kFt / kE;
  EXPECT_EQ(thrown<ZKMaterialExtendedAExc>([&] { odd.calculate_response(de, ZKMaterial::UPDATE_STATE, p, s); }), 313);
  // The failed update must not leave a crack counted in the committed history.
  EXPECT_EQ(dynamic_cast<ZKTARNOMaterialState&>(*static_cast<ZKMaterState*>(p.state)).history()(H::NCR), 0.0);
}

// With nu = 0 the uniaxial stress path is eps = (e, 0, 0).
TEST_F(TarnoMaterialTest, UniaxialTensionCracksAtFtAndFollowsHordijk) {
  elastic(0.0);
  ZKSimpleMaterPoint p(material, kL);
  const double crack_strain = kFt / kE;
  RCV s = to(p, 0.5 * crack_strain, 0, 0);
  EXPECT_NEAR(s(1), 0.5 * kFt, 1e-6 * kFt);
  EXPECT_EQ(state(p).history()(H::NCR), 0.0);
  // The tiny excess carries the stress just past the strength, so the crack forms while the stress
  // still equals kFt within the tolerance.
  s = to(p, crack_strain * (1.0 + 1e-9), 0, 0);
  // This is a reference to the live history, so the later checks through h see the values after
  // each new step.
  const ZKTarnoAttr& h = state(p).history();
  EXPECT_EQ(h(H::NCR), 1.0);
  EXPECT_DOUBLE_EQ(h(H::RT1), kFt);
  EXPECT_EQ(h(H::NS1), 2.0);
  EXPECT_NEAR(s(1), kFt, 1e-6 * kFt);
  const double wc = 5.14 * kGf / kFt;
  double peak_strain = 0.0;
  for (double w : {0.05 * wc, 0.2 * wc, 0.5 * wc, 0.9 * wc}) {
    // The strain is built as if the stress had already vanished, so the true opening is larger
    // than w.
    const double e = crack_strain + w / kL;
    s = to(p, e, 0, 0);
    // The opening is the total strain less its elastic part, times the length. For w = 0.2 wc =
    // 3.43e-5 the stress is about 7.5e5, which gives 0.1 * (4.43e-4 - 2.5e-5) = 4.18e-5, and the
    // curve is compared at that opening.
    const double opening = kL * (e - s(1) / kE);
    EXPECT_NEAR(s(1), hordijk_curve(opening), 3e-3 * kFt) << w;
    EXPECT_NEAR(s(2), 0.0, 1e-6 * kFt);
    EXPECT_EQ(h(H::NS1), 2.0);
    peak_strain = e;
  }
  // Unloading returns along the secant; reloading does not pass the envelope.
  const double secant = s(1) / peak_strain;
  RCV u = to(p, 0.5 * peak_strain, 0, 0);
  EXPECT_NEAR(u(1), 0.5 * peak_strain * secant, 1e-6 * kFt);
  u = to(p, peak_strain, 0, 0);
  EXPECT_LE(u(1), s(1) * (1.0 + 1e-9));
  // Beyond wc the crack is fully open and carries nothing (no residual modulus).
  s = to(p, crack_strain + 1.1 * wc / kL, 0, 0);
  EXPECT_NEAR(s(1), 0.0, 1e-9 * kFt);
  // Once the crack is fully open, RT1 holds the marker -99 in place of a strength, so it must not
  // be used as a stress from then on.
  EXPECT_EQ(h(H::RT1), -99.0);
  s = to(p, crack_strain + 2.0 * wc / kL, 0, 0);
  // The step that opened the crack fully is held to a tolerance, while the next one starts from
  // the open state and must give exactly zero.
  EXPECT_EQ(s(1), 0.0);
  const ZKCrackAttr& cracks = state(p).crack_record();
  EXPECT_EQ(cracks.number_of_cracks, 1);
}

TEST_F(TarnoMaterialTest, LinearSofteningLawEndsAtTheUltimateStrain) {
  elastic(0.0);
  set("ISOFT", 2);
  ZKSimpleMaterPoint p(material, kL);
  // The triangle under the law, kFt * eu / 2 over the length kL, equals kGf: eu = 200 / 3e5 =
  // 6.67e-4. Halfway between et and eu, at 3.83e-4, the stress is 1.5e6.
  const double et = kFt / kE, eu = 2.0 * kGf / (kL * kFt);
  // The crack is formed in a step of its own, so the loop samples nothing but the descending line.
  to(p, et * (1.0 + 1e-9), 0, 0);
  for (double f : {0.25, 0.5, 0.75}) {
    const double e = et + f * (eu - et);
    RCV s = to(p, e, 0, 0);
    EXPECT_NEAR(s(1), kFt * (eu - e) / (eu - et), 1e-6 * kFt) << f;
  }
  EXPECT_NEAR(to(p, 1.01 * eu, 0, 0)(1), 0.0, 1e-9 * kFt);
}

// Hordijk's own constants through the general law give back wc = 5.14 Gf / ft (the
// integral of the curve is 1 / 5.14 within 0.1 %).
TEST_F(TarnoMaterialTest, GeneralHordijkLawMatchesTheStandardOne) {
  const double wc = 5.14 * kGf / kFt;
  for (double f : {0.0, 0.1, 0.3, 0.6, 0.95}) {
    const double e = f * wc / kL;  // with no stress the opening is L e
    const double standard = material.hordijk(e, kL, kGf, kFt, kE, 0.0, 3.0, 6.93, 1);
    const double general = material.hordijk(e, kL, kGf, kFt, kE, 0.0, 3.0, 6.93, 6);
    EXPECT_NEAR(general, standard, 2e-3 * kFt) << f;
    EXPECT_NEAR(standard, hordijk_curve(f * wc), 1e-9 * kFt) << f;
  }
  EXPECT_EQ(material.hordijk(1.1 * wc / kL, kL, kGf, kFt, kE, 0.0, 3.0, 6.93, 1), 0.0);
  // A negative strain means no opening, and the full strength is returned.
  EXPECT_EQ(material.hordijk(-1e-3, kL, kGf, kFt, kE, 0.0, 3.0, 6.93, 1), kFt);
}

TEST_F(TarnoMaterialTest, ZeroIncrementOnAResetPoint) {
  ZKSimpleMaterPoint p(material, kL);
  RCV s = step(p, 0, 0, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(s(i), 0.0);
  EXPECT_EQ(state(p).history()(H::NS2), 1.0);
  EXPECT_EQ(state(p).history()(H::NCR), 0.0);
}

// Uniaxial stress in y: eps = (-nu e, e, 0) keeps sigma_x = 0 before cracking.
TEST_F(TarnoMaterialTest, UniaxialCompressionFollowsTheCurveAndSoftensOverWd) {
  const double nu = 0.2;
  elastic(nu);
  ZKSimpleMaterPoint p(material, kL);
  // With these numbers k = 3e10 * -0.002 / -3e7 = 2, so the denominator of the curve becomes 1 and
  // the stress is kFc * (2x - x * x); at x = 0.5 that is -2.25e7.
  const double ec = -0.002, k = kE * ec / kFc;
  // Small steps: the first pass estimates the lateral stress with the last secant.
  auto walk = [&](double from, double target) {
    RCV s;
    for (int i = 1; i <= 50; ++i) {
      const double e = from + (target - from) * i / 50.0;
      s = to(p, -nu * e, e, 0);
    }
    return s;
  };
  // Carries the strain reached so far from one walk to the next. A walk that started elsewhere
  // would open with a jump instead of a small step.
  double at = 0.0;
  for (double x : {0.25, 0.5, 0.9, 1.0}) {
    const double e = x * ec;
    RCV s = walk(at, e);
    at = e;
    EXPECT_NEAR(s(2), kFc * (k * x - x * x) / (1.0 + (k - 2.0) * x), 1e-6 * -kFc) << x;
    EXPECT_NEAR(s(1), 0.0, 1e-6 * -kFc);
    EXPECT_EQ(state(p).history()(H::NCR), 0.0);
  }
  RM D;
  // The stiffness is read from the state at the peak, so this has to stay between the ascending
  // and the softening loop.
  material.tangent_stiff(p, D);
  EXPECT_NEAR(D(3, 3), 0.1 * kE / (2.0 + 2.0 * nu), 1e-6 * kE);  // at the peak the tangent is 0.1 E
  // The default of entry 17, -5e-4, is a displacement, and over the length 0.1 it becomes a strain
  // range of -5e-3. At f = 0.5 the strain is -0.0045 and the stress is half of kFc.
  const double ed = -5e-4 / kL;
  for (double f : {0.25, 0.5, 0.75}) {
    const double e = ec + f * ed;
    RCV s = walk(at, e);
    at = e;
    EXPECT_NEAR(s(2), kFc * (1.0 - f), 1e-6 * -kFc) << f;
    EXPECT_EQ(state(p).history()(H::NS2), 4.0);
  }
  EXPECT_NEAR(state(p).history()(H::RC2), kFc, 1e-9 * -kFc);
  EXPECT_NEAR(walk(at, ec + 1.2 * ed)(2), 0.0, 1e-6 * -kFc);
  // The compressive counterpart of the -99 in tension: after crushing, RC2 holds the marker 99 and
  // no longer the strength.
  EXPECT_EQ(state(p).history()(H::RC2), 99.0);
}

TEST_F(TarnoMaterialTest, BiaxialFactorsAndCrackedStrengthReduction) {
  // Equal compressions in both directions raise the strength by the factor 1.1625; with one stress
  // at zero the factor is exactly 1.
  EXPECT_NEAR(material.failc(-1.0, -1.0, kFc), 4.65 / 4.0, 1e-12);
  EXPECT_EQ(material.failc(0.0, -1e7, kFc), 1.0);
  EXPECT_EQ(material.failc(-1e7, 0.0, kFc), 1.0);
  // The linear term gives 1 - 5.32786 / 30 = 0.822, below the floor, so the expected factor here
  // is 0.9.
  EXPECT_NEAR(material.failc(1e6, -1e7, kFc), std::max(0.9, 1.0 + 5.32786 * 1e6 / kFc), 1e-12);
  EXPECT_EQ(material.failc(1e8, -1e7, kFc), 0.9);
  // The reduction falls from 1 towards the limit 0.8 as the strain grows: 0.8 + 0.2 * 0.1915 =
  // 0.838 at a strain of 0.01. A negative strain reduces nothing.
  EXPECT_NEAR(material.redc(0.01, 0.8), 0.8 + 0.2 * std::exp(-1.6528959225), 1e-12);
  EXPECT_EQ(material.redc(-0.01, 0.8), 1.0);
  int flag = 0;
  // With no tension in the first direction the strength is not reduced, however large the
  // compression in the other one.
  EXPECT_EQ(material.crack(-1.0, -1e7, kFt, kFc, 0.6, flag), kFt);
  EXPECT_EQ(flag, 0);
  // Compression of half kFc across the tension leaves 0.525 of kFt, which is 1.575e6.
  EXPECT_NEAR(material.crack(0.0, 0.5 * kFc, kFt, kFc, 0.6, flag), (1.0 - 0.475) * kFt, 1e-6);
  for (double type : {0.4, 0.2}) {
    EXPECT_NEAR(material.crack(0.0, 0.0, kFt, kFc, type, flag), kFt, 1e-6);
    EXPECT_NEAR(material.crack(0.0, kFc, kFt, kFc, type, flag), 0.2 * kFt, 1e-3 * kFt) << type;
  }
  EXPECT_EQ(flag, 0);
  // A stress equal to the strength already counts as cracking. The same flag variable serves the
  // calls above, so its zero has to be checked before this one.
  material.crack(kFt, 0.0, kFt, kFc, 0.6, flag);
  EXPECT_EQ(flag, 1);
}

TEST_F(TarnoMaterialTest, FixedCrackCarriesShearWithTheRetentionFactor) {
  elastic(0.0);
  // A positive entry fixes the shear factor and replaces the default of -1.
  material.PC(9) = 0.3;
  ZKSimpleMaterPoint p(material, kL);
  const double e = 2.0 * kFt / kE;
  // The crack is formed under pure tension first, so that its angle is zero; shear in the same
  // step would turn the principal directions before the crack is fixed.
  to(p, e, 0, 0);
  ASSERT_EQ(state(p).history()(H::NCR), 1.0);
  EXPECT_EQ(state(p).history()(H::ANGLE), 0.0);
  const double G = kE / 2.0, gamma = 1e-5;  // tau = 0.3 G gamma = 4.5e4 < ft
  RCV s = to(p, e, 0, gamma);
  EXPECT_NEAR(s(3), 0.3 * G * gamma, 1e-6 * kFt);
  EXPECT_EQ(state(p).history()(H::ANGLE), 0.0);  // the crack stays at its angle
  EXPECT_DOUBLE_EQ(state(p).history()(H::REDG), 0.3);
}

TEST_F(TarnoMaterialTest, RotatedCracksFollowThePrincipalStrains) {
  elastic(0.0);
  // The value 1 here selects rotated cracks, as the phrase ROTATED CRACKS does in the input.
  material.PC(19) = 1.0;
  ZKSimpleMaterPoint p(material, kL);
  const double e = 2.0 * kFt / kE;
  to(p, e, 0, 0);
  ASSERT_EQ(state(p).history()(H::NCR), 1.0);
  // The same principal strains turned by 30 degrees: the angle follows.
  const double t = 3.141592653589793 / 6.0, c = std::cos(t), sn = std::sin(t);
  // The third strain is the engineering shear, hence the factor 2. For e = 2e-4 the components are
  // 1.5e-4, 0.5e-4 and 1.732e-4.
  to(p, c * c * e, sn * sn * e, 2.0 * c * sn * e);
  EXPECT_NEAR(state(p).history()(H::ANGLE), t, 1e-9);
}

TEST_F(TarnoMaterialTest, TrialCallsLeaveTheHistory) {
  elastic(0.2);
  ZKSimpleMaterPoint p(material, kL);
  to(p, 0.5 * kFt / kE, 0, 0);
  // A copy and not a reference, otherwise the history would be compared with itself.
  ZKTarnoAttr before = state(p).history();
  // The increment is three times the cracking strain, so this step would leave a crack if it were
  // committed. The repeat must agree exactly, which shows that the first trial left nothing
  // behind.
  const RCV a = step(p, 3.0 * kFt / kE, 0, 0, ZKMaterial::TRIAL_STATE);
  const RCV b = step(p, 3.0 * kFt / kE, 0, 0, ZKMaterial::TRIAL_STATE);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(a(i), b(i));
  for (int i = 1; i <= 33; ++i) EXPECT_EQ(state(p).history()(i), before(i)) << i;
  EXPECT_EQ(state(p).crack_record().number_of_cracks, 0);
}

TEST_F(TarnoMaterialTest, StiffnessMatrices) {
  elastic(0.2);
  ZKSimpleMaterPoint p(material, kL);
  RM D, K, S;
  material.dmat(kE, 0.2, D);
  material.tangent_stiff(p, K);
  material.secant_stiff(p, S);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_DOUBLE_EQ(K(i, j), D(i, j));
      EXPECT_DOUBLE_EQ(S(i, j), D(i, j));
    }
  // The divisor is 1 - 0.2 * 0.2 = 0.96, and for the shear entry 2 * (1 + 0.2) = 2.4.
  EXPECT_DOUBLE_EQ(D(1, 1), kE / 0.96);
  EXPECT_DOUBLE_EQ(D(3, 3), kE / 2.4);
  // Turned orthotropic matrices stay symmetric; equal moduli at any angle are isotropic
  // in the normal entries, and a zero pair gives zero.
  for (double t : {0.0, 0.3, 1.1, 2.5}) {
    const double c = std::cos(t), s = std::sin(t);
    // The squares and the product of cosine and sine are passed ready-made, so the caller must
    // take all three from one angle.
    material.dmatcr(kE, 0.3 * kE, 0.2, D, c * c, s * s, c * s, 0.1 * kE, 1, 1);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(D(i, j), D(j, i), 1e-6 * kE) << t;
  }
  // A shear modulus of kE is passed here, yet with both normal moduli at zero the shear entry must
  // vanish too.
  material.dmatcr(0.0, 0.0, 0.2, D, 1, 0, 0, kE, 1, 1);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(D(i, j), 0.0);
  EXPECT_EQ(thrown<ZKException>([&] { material.dmatcr(kE, kE, 0.2, D, 1, 0, 0, kE, 1, 3); }), 303);
  // Rotated cracks with equal tangents: the shear entry is E_t / 2 in the axes.
  material.dmatcr(kE, kE, 0.0, D, 1, 0, 0, kE, 0, 2);
  EXPECT_DOUBLE_EQ(D(3, 3), kE / 2.0);
  // A cracked point: the secant matrix is orthotropic with the cracked modulus along x.
  material.PC(9) = 0.5;
  elastic(0.0);
  // A new point is needed because p was set up with the former Poisson ratio and retention factor.
  ZKSimpleMaterPoint q(material, kL);
  to(q, 0.0, 0.0, 0.0);
  to(q, 3.0 * kFt / kE, 0, 0);
  material.secant_stiff(q, S);
  const ZKTarnoAttr& h = state(q).history();
  // The secant modulus is taken from the history, so the matrix has to agree with what the last
  // committed step stored in Y1.
  EXPECT_NEAR(S(1, 1), h(H::Y1), 1e-6 * kE);
  EXPECT_NEAR(S(2, 2), kE, 1e-6 * kE);
  EXPECT_NEAR(S(3, 3), 0.5 * kE / 2.0, 1e-6 * kE);
  material.tangent_stiff(q, K);
  EXPECT_NEAR(K(1, 1), 0.1 * kE, 1e-6 * kE);  // the softening branch
}

TEST_F(TarnoMaterialTest, ModulusChangeMovesTheCommittedStrainIntoAging) {
  elastic(0.0);
  ZKSimpleMaterPoint p(material, kL);
  const double e = 0.5 * kFt / kE;
  to(p, e, 0, 0);
  double v = 2.0 * kE;
  // The strain committed above, 5e-5, was reached with the old modulus, and the change itself does
  // not touch the point.
  material.change_parameter("E", v);
  EXPECT_DOUBLE_EQ(material.PC(1), 2.0 * kE);
  // The point takes up the new modulus at its next response, so a zero increment is enough to move
  // the strain and drop the stress to zero.
  RCV s = step(p, 0, 0, 0);
  EXPECT_NEAR(s(1), 0.0, 1e-6);
  ASSERT_NE(state(p).aging_strain(), nullptr);
  EXPECT_NEAR((*state(p).aging_strain())(1), e, 1e-15);
  EXPECT_DOUBLE_EQ((*state(p).current_parameters())(1), 2.0 * kE);
  // No modulus was recorded before: the secant moduli stay those of the history.
  s = step(p, 1e-5, 0, 0);
  EXPECT_NEAR(s(1), kE * 1e-5, 1e-6 * kFt);
  EXPECT_NEAR((*state(p).aging_strain())(1), e, 1e-15);
  // A second change scales them by the ratio and ages the strain by (E - u) / E.
  v = 4.0 * kE;
  material.change_parameter("E", v);
  // Doubling E turns the secant modulus from 3e10 into 6e10, against 1.2e11 for the new E, so half
  // of the 1e-5 strain ages. The other half times 6e10 is again 3e5, so the stress does not
  // change.
  s = step(p, 0, 0, 0);
  EXPECT_NEAR(s(1), 2.0 * kE * 0.5e-5, 1e-6 * kFt);
  EXPECT_NEAR((*state(p).aging_strain())(1), e + 0.5e-5, 1e-15);
}

// The reader of the material's input in a structural model (SI units).
class TarnoReadTest : public StructuresInputTest {};

TEST_F(TarnoReadTest, ReadsPairsAndPhrasesAndLeavesAnUnknownWord) {
  set_input("E 2e10 MU 0.15 FC -2.5e7 SHEAR RETENTION FACTOR FIXED 0.3 ROTATED CRACKS ISOFT 2 FIXED CRACKS");
  ZKTARNOMaterial m;
  int count = -1;
  const zk_test::Raised r = zk_test::raised_by([&] { count = m.read(); });
  EXPECT_EQ(r.number, -1) << r.text;
  // A phrase counts as one entry: E, MU, FC, the shear retention, the rotated cracks and ISOFT
  // make six.
  EXPECT_EQ(count, 6);
  EXPECT_EQ(m.PC(1), 2e10);
  EXPECT_EQ(m.PC(2), 0.15);
  EXPECT_EQ(m.PC(3), -2.5e7);
  EXPECT_EQ(m.PC(9), 0.3);
  EXPECT_EQ(m.PC(19), 1.0);
  EXPECT_EQ(m.ISOFT, 2);
  // FIXED is understood after SHEAR RETENTION FACTOR but does not open a phrase itself. The reader
  // stops there and leaves both words for whoever reads next.
  EXPECT_EQ(rest(), "FIXED");
  EXPECT_EQ(rest(), "CRACKS");
}

TEST_F(TarnoReadTest, VariableRetentionKeepsTheDefaultAndBadValuesFail) {
  set_input("SHEAR RETENTION FACTOR VARIABLE GF 120");
  ZKTARNOMaterial m;
  EXPECT_EQ(m.read(), 2);
  // VARIABLE stores no number, so entry 9 keeps its -1, yet the phrase still counts as one of the
  // two entries.
  EXPECT_EQ(m.PC(9), -1.0);
  EXPECT_EQ(m.PC(11), 120.0);
  EXPECT_EQ(m.shear_mode, CString("VARIABLE"));
  set_input("FC 3e7");
  ZKTARNOMaterial bad;
  const zk_test::Raised r = zk_test::raised_by([&] { bad.read(); });
  // The reader applies the same sign rule to the strength as set_parameter and reports it under
  // the same number.
  EXPECT_EQ(r.number, 503) << r.text;
}

TEST_F(TarnoReadTest, RegisteringTwiceCreatesEachResultOnce) {
  ZKTARNOMaterial m;
  m.register_output_data(CString());
  // The size is taken after the first registration, so the second one has to find the existing
  // entries and add none.
  const int size = model->output_register.GetSize();
  EXPECT_GE(model->output_register.find_data_attr("TARNO_STATE_VARIABLES", "ELEMENT_IPS", -1, 0), 1);
  EXPECT_GE(m.crack_ip_register, 1);
  EXPECT_GE(m.crack_element_register, 1);
  m.register_output_data(CString());
  EXPECT_EQ(model->output_register.GetSize(), size);
}

// The crack record is offered at the points in element axes and averaged per element,
// and its crack widths at the points and at the nodes, printed whatever the output level.
TEST_F(TarnoReadTest, RegistersTheCrackRecordAndItsWidths) {
  ZKTARNOMaterial m;
  m.register_output_data(CString());
  ZKOutputRegister& output = model->output_register;
  // The index is asserted before it is used for the lookup. The cast to a pointer then gives null
  // if another kind of data was registered there.
  ASSERT_GE(m.crack_ip_register, 1);
  EXPECT_NE(dynamic_cast<ZKData_ElemIntPoint_CRACK_ATTR*>(output.data_attr(m.crack_ip_register)), nullptr);
  ASSERT_GE(m.crack_element_register, 1);
  EXPECT_NE(dynamic_cast<ZKData_ELEMENT_CRACK_ATTR*>(output.data_attr(m.crack_element_register)), nullptr);
  const int at_points = output.find_data_attr("CRACK_WIDTH", "ELEMENT_IPS", -1, 0);
  const int at_nodes = output.find_data_attr("CRACK_WIDTH", "ELEMENT_NODES", -1, 0);
  ASSERT_GE(at_points, 1);
  ASSERT_GE(at_nodes, 1);
  EXPECT_NE(dynamic_cast<ZKData_ElemIntPoint_CRACK_COD*>(output.data_attr(at_points)), nullptr);
  EXPECT_NE(dynamic_cast<ZKData_ElemNodes_CRACK_COD*>(output.data_attr(at_nodes)), nullptr);
  for (int id : {at_points, at_nodes}) {
    EXPECT_EQ(output.data_attr(id)->iterator_fix_flag, 2) << id;
    EXPECT_EQ(output.data_attr(id)->iterator_fix_mode, 2) << id;
  }
}

}  // namespace
