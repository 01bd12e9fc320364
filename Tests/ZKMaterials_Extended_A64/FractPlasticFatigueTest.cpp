// The fracture-plastic fatigue state and the two concretes that embed the reference
// fracture-plastic material: the layout and archive of the state, the S-N law and the
// DNV GL rule in closed form, the fatigue material's parameters, archive and response
// under the model's fatigue task, and the variable-property material's items, refused
// changes, per-thread copies and archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>

#include <omp.h>
#include <cmath>
#include <string>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterialFatigue/ZK3DNonLinCementitious2Fatigue.h"
#include "ZKMaterial/ZKMaterialWithVariableProperties/ZK3DNonLinCementitious2Variable.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;
typedef zk_test::NoModelTest FatigueState;

// State items count from 1, so the label of item i ends up at index i - 1 of the returned vector.
std::vector<std::string> labels(const ZKMaterState& state) {
  std::vector<std::string> out;
  for (int i = 1; i <= state.get_num_data(); ++i) out.push_back(state.get_data_label(i).GetString());
  return out;
}

// The order matters: these are the last five items of a fatigue state, and the helper below
// compares them with the tail of the label list.
const std::vector<std::string> kRecords = {"DAMAGE_FACTORS", "FATIGUE_MAX_FRACT_STRAIN", "FATIGUE_BASE_STRESS",
                                           "FATIGUE_CYCLES_TO_FAILURE", "FATIGUE_BASE_COD"};

// Checks that the five records sit side by side from position first and that nothing follows them,
// so the state holds exactly first + 4 items. A record added, dropped or moved breaks the
// positions, the count or the labels.
void expect_records_at(FPFS_3D& s, int first) {
  EXPECT_EQ(s.damage_factors_pos, first);
  EXPECT_EQ(s.fatigue_max_fract_strain_pos, first + 1);
  EXPECT_EQ(s.fatigue_base_stress_pos, first + 2);
  EXPECT_EQ(s.fatigue_cycles_to_failure_pos, first + 3);
  EXPECT_EQ(s.fatigue_base_cod_pos, first + 4);
  const std::vector<std::string> all = labels(s);
  // The size is asserted before the tail is taken, because stepping back five from the end of a
  // shorter list would be undefined.
  ASSERT_EQ(all.size(), static_cast<size_t>(first + 4));
  EXPECT_EQ(std::vector<std::string>(all.end() - 5, all.end()), kRecords);
}

TEST_F(FatigueState, CombinedStateOverTheRateStatesTakesTheRateFactorsAfterTheCrackRecord) {
  FPS_FRS2_GPS2 state(0);
  // Stress and strain are items 1 and 2, so the fracture items begin at 3. The rate factors add
  // one item at position 10, which moves the plastic items to 11.
  EXPECT_EQ(state.fract_data_start, 3);
  EXPECT_EQ(state.plast_data_start, 11);
  const std::vector<std::string> all = labels(state);
  EXPECT_EQ(all[8], "CRACK_ATTRIBUTES");
  EXPECT_EQ(all[9], "RATE_FACTORS");
  EXPECT_EQ(all.back(), "PERFORMANCE_INDEX");
  EXPECT_EQ(std::count(all.begin(), all.end(), "PERFORMANCE_INDEX"), 1);
  EXPECT_NE(std::find(all.begin(), all.end(), "FC_REDUCTION"), all.end());
}

TEST_F(FatigueState, RecordsFollowThePerformanceIndexInEveryConstruction) {
  FPFS_3D fresh;
  // The expected position is derived from the fresh state instead of being written as a number,
  // and the same value must then hold for every other way of building the state.
  const int first = fresh.performance_index_pos + 1;
  expect_records_at(fresh, first);
  EXPECT_EQ(fresh.damage_factors().item_label(2), CString("df_ft"));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(fresh.damage_factors()(i), 1.0);

  // The source here is the plain combined state, which has no fatigue records. The conversion has
  // to append them and still carry over the stress already stored.
  FPS_FRS2_GPS2 plain(0);
  plain.sigma()(1) = -4.0;
  FPFS_3D from_plain(plain);
  expect_records_at(from_plain, first);
  EXPECT_EQ(from_plain.sigma()(1), -4.0);

  // A value other than the initial one is put into a record, to show that copying takes the
  // contents of the records and not just their layout.
  from_plain.fatigue_base_stress()(2) = 7.0;
  FPFS_3D copied(from_plain);
  expect_records_at(copied, first);
  EXPECT_EQ(copied.fatigue_base_stress()(2), 7.0);
  FPFS_3D assigned;
  assigned = from_plain;
  expect_records_at(assigned, first);
  EXPECT_EQ(assigned.sigma()(1), -4.0);

  // A source without records gains them.
  FPFS_3D bare(from_plain);
  // The source is made to lack the records in both respects: the items end at the performance
  // index, and the first record position is 0.
  bare.items.SetSize(bare.performance_index_pos);
  bare.damage_factors_pos = 0;
  FPFS_3D grown(bare);
  expect_records_at(grown, first);
}

TEST_F(FatigueState, ArchiveStoresTheFirstRecordPositionAfterTheCombinedState) {
  FPFS_3D state;
  // The cycle value lives in an item and survives the archive. The step number does not: 7 is
  // stored, and the loaded state reports -1, so no step counts as already done after loading.
  state.fatigue_cycles_to_failure()(3) = 1234.5;
  state.fatigue_step = 7;
  const zk_test::Bytes bytes = zk_test::store(state);
  FPFS_3D back;
  zk_test::load(bytes, back);
  expect_records_at(back, state.damage_factors_pos);
  EXPECT_EQ(back.fatigue_cycles_to_failure()(3), 1234.5);
  EXPECT_EQ(back.fatigue_step, -1);

  // The bytes: the combined state's, then the 32-bit position of "DAMAGE_FACTORS".
  const zk_test::Bytes head = zk_test::store_bytes([&](CArchive& ar) { state.FPFS_3D::fps::Serialize(ar); });
  // The record values travel inside the combined state's items, so the fatigue state adds four
  // bytes only. The other four positions follow from the first one, as the check of the loaded
  // state shows.
  ASSERT_EQ(bytes, zk_test::cat({head, zk_test::u32(static_cast<unsigned>(state.damage_factors_pos))}));
  // A position past the items is refused.
  FPFS_3D refused;
  const zk_test::Bytes bad = zk_test::cat({head, zk_test::u32(99)});
  EXPECT_EQ(raised_by([&] { zk_test::load(bad, refused); }).number, 303);
}

// ---- the fatigue law in closed form ----

struct LawCase {
  const char* what;
  // Base and stress are the two ends of the cycle, in either order. The table keeps ksi at 0,
  // which removes the amplitude term, so growth depends on the cycle count and the softening law
  // alone.
  double base, stress, ksi, amplitude, ratio;
  double cycles;  // expected cycle value
  double growth;  // expected opening growth; < 0: (N / cycles) w_f at max(q, smax)
};

TEST(FatigueLaw, CyclesAndGrowthOfTheSNLaw) {
  const TSL2 law(3.0, 1e-4);
  const double beta = 0.0685, N = 1000.0, fc = -30.0, ft = 3.0;
  const double wmax = law.maximal_cod();
  // With ends -10 and -20 the ratio is 0.5 and the load level 20/30, so the exponent is 0.3333 /
  // 0.03425 = 9.73, about 5.4e9 cycles. The tension case has level 2/3 and the same ratio, hence
  // the same number.
  const double c_same = std::pow(10.0, (1.0 - (-20.0) / fc) / ((1.0 - 0.5) * beta));
  const double c_tension = std::pow(10.0, (1.0 - 2.0 / ft) / ((1.0 - 0.5) * beta));
  // When the ends differ in sign, each side is rated with a ratio of 0 and the smaller count wins.
  // Compression gives 0.5 / 0.0685 = 7.30, about 2e7 cycles, and governs over tension with 9.73.
  const double c_mixed = std::min(std::pow(10.0, (1.0 - (-15.0) / fc) / beta), std::pow(10.0, (1.0 - 1.0 / ft) / beta));
  const LawCase cases[] = {
      {"compression-compression", -10.0, -20.0, 0.0, 0.0, 1.0, c_same, -1.0},
      {"the larger magnitude second", -20.0, -10.0, 0.0, 0.0, 1.0, c_same, -1.0},
      {"tension-tension", 1.0, 2.0, 0.0, 0.0, 1.0, c_tension, -1.0},
      {"tension-compression", 1.0, -15.0, 0.0, 0.0, 1.0, c_mixed, -1.0},
      {"both within 0.001 ft of zero", 1e-3, -2e-3, 0.0, 0.0, 1.0, 1.7976931348623156e306, -1.0},
      {"an exponent beyond the real range", -10.0, -10.0 - 1e-12, 0.0, 0.0, 1.0, 1.7976931348623156e306, -1.0},
  };
  // In the last table row the ratio differs from 1 by about 1e-13, so the exponent is near 1e14
  // and no double could hold the power. The law must return its cap there, not infinity.
  for (const LawCase& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_fatigue::LawInput in{c.base, c.stress, fc, ft, beta, N, c.ksi, c.amplitude, c.ratio, 0.0};
    // Both outputs start at -1, a value the law cannot give, so an output left unwritten fails the
    // checks.
    double growth = -1.0, cycles = -1.0;
    zk_fatigue::fatigue_law(in, law, growth, cycles);
    // The tolerance is relative, since the expected counts run from about 2e7 to the cap.
    EXPECT_NEAR(cycles, c.cycles, 1e-9 * c.cycles);
    // This is the algebraic maximum, not the larger magnitude: for -10 and -20 it is -10. The
    // floor of 0.001 ft = 0.003 then supplies the stress at which the failure opening is read.
    const double smax = std::max(c.base, c.stress);
    const double wf = zk_fatigue::opening_at(law, std::max(0.001 * ft, smax));
    // Growth is the share N / cycles of the failure opening, never more than the largest opening
    // of the softening law.
    EXPECT_NEAR(growth, std::min(N / std::min(c.cycles, 1.7976931348623156e306) * wf, wmax), 1e-12);
  }
  // The amplitude term with xi > 0: (xi / Rw) N dW, the failure opening at 0.99 smax.
  const zk_fatigue::LawInput amp{1.0, 2.0, fc, ft, beta, N, 0.5, 1e-8, 0.25, 0.0};
  double growth = 0.0, cycles = 0.0;
  zk_fatigue::fatigue_law(amp, law, growth, cycles);
  const double wf = zk_fatigue::opening_at(law, 0.99 * 2.0);
  // The amplitude term is 0.5 / 0.25 * 1000 * 1e-8 = 2e-5. It far outweighs the first term, whose
  // factor N / cycles is only about 1.9e-7.
  EXPECT_NEAR(growth, N / c_tension * wf + 0.5 / 0.25 * N * 1e-8, 1e-12);
}

TEST(FatigueLaw, OpeningOfAStressOnTheSofteningLaw) {
  const TSL2 law(3.0, 1e-4);
  // The function inverts the softening law. A stress above the strength of 3 has no opening yet,
  // and a stress of zero belongs to the fully open crack.
  EXPECT_EQ(zk_fatigue::opening_at(law, 3.5), 0.0);
  EXPECT_EQ(zk_fatigue::opening_at(law, 0.0), law.maximal_cod());
  for (double s : {2.5, 1.0, 0.2}) {
    const double w = zk_fatigue::opening_at(law, s);
    // The opening is put back into the law and must return the stress. The inversion is
    // approximate, so the error may reach 3.3e-4, a small fraction of the strength.
    EXPECT_NEAR(law(w), s, 1.1e-4 * 3.0) << s;
  }
}

TEST(FatigueLaw, DnvglCyclesOfTheCompressionRule) {
  // log N = C1 (1 - |smax| / f) / (1 - |smin| / f), raised beyond X = C1 / (1 - |smin| / f + 0.1 C1).
  const double f = 30.0;
  // The value is 10 * 0.1 / 0.9 = 1.11, below the limit 10 / 1.9 = 5.26, so the rule applies
  // without the raise.
  const double low = 10.0 * (1.0 - 27.0 / f) / (1.0 - 3.0 / f);
  ASSERT_LT(low, 10.0 / (1.0 - 3.0 / f + 1.0));
  EXPECT_NEAR(std::log10(zk_fatigue::dnvgl_cycles(10.0, f, -27.0, -3.0)), low, 1e-12);
  // Here the limit is 10 / 2 = 5 and the raw value 10 * 0.9 = 9, so the result is raised to 9 * (1
  // + 0.2 * 4) = 16.2.
  const double x = 10.0 / (1.0 - 0.0 + 1.0), raw = 10.0 * (1.0 - 3.0 / f);
  ASSERT_GT(raw, x);
  EXPECT_NEAR(std::log10(zk_fatigue::dnvgl_cycles(10.0, f, -3.0, 0.0)), raw * (1.0 + 0.2 * (raw - x)), 1e-9);
}

// ---- the fatigue material ----

class FatigueMaterial : public ::testing::Test {
 protected:
  // The material reads the fatigue task, the step number and the cycle count from the global
  // model, so the fixture's own model is installed there and the former pointer kept.
  void SetUp() override {
    saved = FE_Model_Ptr.get();
    FE_Model_Ptr.set(&model);
  }
  // Without this the global pointer would still refer to the fixture's model after the fixture is
  // destroyed.
  void TearDown() override { FE_Model_Ptr.set(saved); }
  // Returns 1 when the name is taken and 0 when it is unknown; a value out of range raises a
  // message instead.
  int set(ZKMaterial& m, const char* name, double value) { return m.set_parameter(CString(name), value); }
  // With MU at 0 the directions are uncoupled, so a strain of -1e-4 along x gives 30000 * -1e-4 =
  // -3 along x and nothing across. The stresses expected below rest on this.
  void concrete(ZKMaterial& m) {
    for (auto [name, value] : {std::pair<const char*, double>{"E", 30000.0},
                               {"MU", 0.0},
                               {"FT", 3.0},
                               {"GF", 1e-4},
                               {"FC", -30.0},
                               {"FC0", -20.0},
                               {"EPS_CP", -1e-3},
                               {"WD", -5e-3}})
      set(m, name, value);
    // The elastic matrices derive from E and MU and are therefore computed after the parameters
    // are set.
    m.calculate_elast_stiff();
    m.calculate_elast_compl();
  }
  // Applies one strain increment along x and returns the stress. The flag decides whether the
  // point's state moves on or stays as it was.
  RCV step(const ZKMaterial& m, ZKMaterPoint& point, double exx, ZKMaterial::UpdateFlag flag) {
    RCV d(6), s(6);
    d(1) = exx;
    m.calculate_response(d, flag, point, s);
    return s;
  }
  ZKFEModel model;
  ZKFEModel* saved = nullptr;
};

TEST_F(FatigueMaterial, OwnParametersTheirDefaultsAndRanges) {
  ZK3DNonLinCementitious2Fatigue m;
  double v = 0.0;
  // Defaults where the input gives none.
  EXPECT_EQ(m.get_parameter("BETA_FATIGUE", v), 1);
  EXPECT_EQ(v, 0.0685);
  EXPECT_EQ(m.get_parameter("KSI_FATIGUE", v), 1);
  EXPECT_EQ(v, 1e-4);
  EXPECT_EQ(m.get_parameter("FATIGUE_DNVGL_C1", v), 1);
  EXPECT_EQ(v, 12.0);
  struct Case {
    const char* name;
    double value;
    int message;  // 0: taken
  } cases[] = {{"BETA_FATIGUE", 0.08, 0},        {"BETA_FATIGUE", 0.0, 503}, {"KSI_FATIGUE", -1.5, 503},
               {"ksi_fatigue", -0.95, 0},         {"FATIGUE_DNVGL_CHECK", 2, 0}, {"FATIGUE_DNVGL_C1", 11, 0},
               {"FATIGUE_DNVGL_C1_CALCULATE", 1, 0}, {"FATIGUE_DNVGL_C5", 0.9, 0}, {"FATIGUE_DNVGL_C5", -2, 503}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.message != 0) {
      EXPECT_EQ(raised_by([&] { set(m, c.name, c.value); }).number, c.message);
      continue;
    }
    EXPECT_EQ(set(m, c.name, c.value), 1);
  }
  // The check flag was given as 2 and reads 1, so any nonzero input is expected to be stored as a
  // plain yes.
  EXPECT_EQ(m.dnvgl_check, 1);
  EXPECT_EQ(m.dnvgl_c1_calculate, 1);
  // The embedded material takes the others.
  EXPECT_EQ(set(m, "FT", 2.5), 1);
  EXPECT_EQ(m.get_parameter("FT", v), 1);
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(set(m, "NO_SUCH_NAME", 1.0), 0);
  EXPECT_EQ(raised_by([&] { m.item_ptr(1); }).number, 303);
}

// A material archived as the engine archives it: with its class record.
zk_test::Bytes stored(ZKMaterial& m) {
  // Writing through an object pointer makes the archive record the class and its schema number,
  // which loading by pointer needs and the schema test below depends on.
  return zk_test::store_bytes([&](CArchive& ar) { ar << static_cast<const CObject*>(&m); });
}
template <class M = ZK3DNonLinCementitious2Fatigue>
std::unique_ptr<M> restored(const zk_test::Bytes& bytes) {
  CObject* object = nullptr;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { ar >> object; });
  M* typed = dynamic_cast<M*>(object);
  EXPECT_NE(typed, nullptr);
  // The loaded object belongs to this function until it is handed over. One of another type is
  // deleted here, and the caller gets a null pointer to test.
  if (typed == nullptr) delete object;
  return std::unique_ptr<M>(typed);
}

TEST_F(FatigueMaterial, ArchiveKeepsTheFatigueAndDnvglSettings) {
  ZK3DNonLinCementitious2Fatigue m;
  concrete(m);
  set(m, "BETA_FATIGUE", 0.07);
  set(m, "KSI_FATIGUE", 0.3);
  set(m, "FATIGUE_DNVGL_CHECK", 1);
  set(m, "FATIGUE_DNVGL_C1", 9.0);
  set(m, "FATIGUE_DNVGL_C1_CALCULATE", 1);
  set(m, "FATIGUE_DNVGL_C5", 0.8);
  // Each setting was given a value other than its default, so a setting lost in the archive cannot
  // pass unnoticed.
  const zk_test::Bytes bytes = stored(m);
  std::unique_ptr<ZK3DNonLinCementitious2Fatigue> loaded = restored(bytes);
  ASSERT_NE(loaded, nullptr);
  ZK3DNonLinCementitious2Fatigue& back = *loaded;
  EXPECT_EQ(back.beta_fatigue, 0.07);
  EXPECT_EQ(back.ksi_fatigue, 0.3);
  EXPECT_EQ(back.dnvgl_check, 1);
  EXPECT_EQ(back.dnvgl_c1, 9.0);
  EXPECT_EQ(back.dnvgl_c1_calculate, 1);
  EXPECT_EQ(back.dnvgl_c5, 0.8);
  double ft = 0.0;
  back.get_parameter("FT", ft);
  EXPECT_EQ(ft, 3.0);
  // The last bytes are the settings: two reals, then flag, real, flag, real.
  const zk_test::Bytes tail =
      zk_test::cat({zk_test::u64(std::bit_cast<unsigned long long>(0.07)),
                    zk_test::u64(std::bit_cast<unsigned long long>(0.3)), zk_test::u32(1),
                    zk_test::u64(std::bit_cast<unsigned long long>(9.0)), zk_test::u32(1),
                    zk_test::u64(std::bit_cast<unsigned long long>(0.8))});
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(zk_test::Bytes(bytes.end() - tail.size(), bytes.end()), tail);
  // An archive of schema 2 ends after KSI_FATIGUE and leaves the DNV GL defaults.
  CRuntimeClass& record = ZK3DNonLinCementitious2Fatigue::classZK3DNonLinCementitious2Fatigue;
  const unsigned schema = record.m_wSchema;
  // The class record supplies the schema number when storing. It stays at 2 during the load as
  // well and is put back before the next assertion, so a failure there cannot leave it changed for
  // later tests.
  record.m_wSchema = 2;
  zk_test::Bytes older = stored(m);
  // The 24 bytes are the DNV GL part of the tail: 4 + 8 + 4 + 8 for flag, real, flag, real.
  older.resize(older.size() - 24);
  std::unique_ptr<ZK3DNonLinCementitious2Fatigue> second_loaded = restored(older);
  record.m_wSchema = schema;
  ASSERT_NE(second_loaded, nullptr);
  ZK3DNonLinCementitious2Fatigue& second = *second_loaded;
  EXPECT_EQ(second.ksi_fatigue, 0.3);
  EXPECT_EQ(second.dnvgl_check, 0);
  EXPECT_EQ(second.dnvgl_c1, 12.0);
  EXPECT_EQ(second.dnvgl_c5, 1.0);
}

TEST_F(FatigueMaterial, FatigueWorkOnlyOnCommitAndOncePerStep) {
  ZK3DNonLinCementitious2Fatigue m;
  concrete(m);
  // The records are read through this reference after every step, so it shows what each call did
  // to the point itself.
  ZKSimpleMaterPoint point(m, 0.1);
  auto& state = dynamic_cast<FPFS_3D&>(*static_cast<ZKMaterState*>(point.state));
  EXPECT_EQ(state.fatigue_cycles_to_failure()(1), -1.0);
  step(m, point, -1e-4, ZKMaterial::UPDATE_STATE);
  // No task: the embedded material's response, no record changes.
  EXPECT_NEAR(state.sigma()(1), -3.0, 1e-5);
  EXPECT_EQ(state.fatigue_base_stress()(1), 0.0);
  model.fatigue_task = 1;
  model.current_step_id = 4;
  // A trial call stores nothing.
  step(m, point, -1e-4, ZKMaterial::TRIAL_STATE);
  EXPECT_EQ(state.fatigue_base_stress()(1), 0.0);
  // The base is the stress on entry to the step, before the increment: the state goes from -3 to
  // -6 and -3 is stored. It also shows that the trial call had not moved the stress.
  step(m, point, -1e-4, ZKMaterial::UPDATE_STATE);
  EXPECT_NEAR(state.fatigue_base_stress()(1), -3.0, 1e-5);
  // Later iterations of the same step leave the base as it was.
  step(m, point, -1e-4, ZKMaterial::UPDATE_STATE);
  EXPECT_NEAR(state.fatigue_base_stress()(1), -3.0, 1e-5);
  // Only a new step number lets the base be taken again. By then the two committed increments have
  // brought the stress to -9, and the zero increment leaves it there.
  model.current_step_id = 5;
  step(m, point, 0.0, ZKMaterial::UPDATE_STATE);
  EXPECT_NEAR(state.fatigue_base_stress()(1), -9.0, 1e-5);
  // Cycles: the compression base and current stress give the closed-form cycles per
  // direction; a second call in the step adds nothing.
  model.fatigue_task = 4;
  model.fatigue_cycles = 100;
  model.current_step_id = 6;
  // The increment unloads from the base of -9 to -6. With ratio 6/9 and level 9/30 the exponent is
  // 0.7 / 0.02283 = 30.7, about 4.5e30 cycles.
  step(m, point, 1e-4, ZKMaterial::UPDATE_STATE);
  // The direction of x carries the stresses; the unloaded ones never fail.
  const double nf = std::pow(10.0, (1.0 - (-9.0) / -30.0) / ((1.0 - 6.0 / 9.0) * 0.0685));
  // The directions are counted, not addressed, so the test does not depend on which of the three
  // is aligned with x.
  int loaded = 0, unloaded = 0;
  std::vector<double> growth;
  for (int k = 1; k <= 3; ++k) {
    const double c = state.fatigue_cycles_to_failure()(k);
    loaded += std::fabs(c - nf) < 1e-4 * nf ? 1 : 0;
    unloaded += c == 1.7976931348623156e306 ? 1 : 0;
    growth.push_back(state.fatigue_max_fract_strain()(k));
    EXPECT_GT(growth.back(), 0.0) << k;
  }
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(unloaded, 2);
  // The step number is still 6, so the stored growth must stay untouched. That is why the
  // comparison below is exact.
  step(m, point, 0.0, ZKMaterial::UPDATE_STATE);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(state.fatigue_max_fract_strain()(k), growth[k - 1]) << k;
  // A strain that is not a number is an error.
  EXPECT_EQ(raised_by([&] { step(m, point, std::nan(""), ZKMaterial::UPDATE_STATE); }).number, 303);
}

// ---- the variable-property material ----

typedef FatigueMaterial VariableMaterial;

TEST_F(VariableMaterial, ItemsRefusedChangesAndArchive) {
  ZK3DNonLinCementitious2Variable m;
  concrete(m);
  // Names and function numbers are parallel arrays counted from 1: entry i of one belongs to entry
  // i of the other, so both are sized together.
  m.parameter_names.SetSize(1, -1);
  m.parameter_names(1) = "E";
  m.function_ids.SetSize(1, -1);
  m.function_ids(1).set_ref_id(3, -1);
  m.use_abs_time = 1;
  // Items 1 to b come from the embedded reference material. Each varied parameter adds two more,
  // its name and its function number, and positions beyond them answer "Null".
  const int b = FP_NonLinCementitious2().number_of_items();
  EXPECT_EQ(m.number_of_items(), b + 2);
  EXPECT_EQ(m.item_label(b + 1), CString("Parameter"));
  EXPECT_EQ(m.item_type(b + 1), 2);
  EXPECT_EQ(m.item_label(b + 2), CString("Function"));
  EXPECT_EQ(*static_cast<int*>(m.item_ptr(b + 2)), 3);
  EXPECT_EQ(m.item_label(b + 3), CString("Null"));
  EXPECT_EQ(m.item_label(1), FP_NonLinCementitious2().item_label(1));
  double v = 1.0;
  // The change is refused by returning 0, without a message, and E keeps its value of 30000.
  EXPECT_EQ(m.change_parameter(CString("E"), v), 0);
  double e = 0.0;
  m.get_parameter("E", e);
  EXPECT_EQ(e, 30000.0);
  EXPECT_EQ(raised_by([&] {
              RM D;
              m.elast_stiff(D);
            }).number,
            303);

  const zk_test::Bytes bytes = zk_test::store(m);
  ZK3DNonLinCementitious2Variable back;
  zk_test::load(bytes, back);
  EXPECT_EQ(back.use_abs_time, 1);
  ASSERT_EQ(back.parameter_names.GetSize(), 1);
  EXPECT_EQ(back.parameter_names(1), CString("E"));
  EXPECT_EQ(back.function_ids(1).get_ref_id(), 3);
  // The parameters of the embedded material pass through the same archive; v held 1.0 before, so
  // -30 has to come from the loaded copy.
  back.get_parameter("FC", v);
  EXPECT_EQ(v, -30.0);
}

TEST_F(VariableMaterial, EachThreadWorksOnItsOwnCopy) {
  ZK3DNonLinCementitious2Variable m;
  concrete(m);
  // The call hands out a working copy, not the embedded material itself. Asking again on the same
  // thread must return the same object, so the copy is kept and not rebuilt.
  ZKMaterial& here = m.applied(nullptr, true, false);
  EXPECT_NE(&here, m.embedded_material.get());
  EXPECT_EQ(&m.applied(nullptr, true, false), &here);
  // The element loops' threads each get their own.
  ZKMaterial* seen[2] = {nullptr, nullptr};
  auto& heap = get_TLS_Global_ObjectPtrHeap();
  // The per-thread storage needs a container for both threads, and it is sized before the parallel
  // region so that it does not have to grow inside it.
  if (heap.GetSize() < 2) heap.set_containers(2, 340);
#pragma omp parallel num_threads(2)
  {
    const int t = omp_get_thread_num();
    // Each thread writes only its own slot, so no lock is needed. The bound protects the array of
    // two.
    if (t < 2) seen[t] = &m.applied(nullptr, true, false);
  }
  // If the runtime grants a single thread, the second slot stays null and there is nothing to
  // compare.
  if (omp_get_max_threads() > 1 && seen[1] != nullptr) EXPECT_NE(seen[0], seen[1]);
  // A change of the material reaches the copies.
  set(m, "FT", 2.0);
  double ft = 0.0;
  // The copy for this thread already existed when FT changed, so reading 2 here shows that an
  // existing copy is brought up to date.
  m.applied(nullptr, true, false).get_parameter("FT", ft);
  EXPECT_EQ(ft, 2.0);
}

}  // namespace
