// The fracture-plastic concrete: the layout of its combined state and the transfers to
// the part states, the routing of "FT" and its multiplier, the part blocks of the input,
// the strength checks, output items, archives, and the response at one point (zero and
// not-a-number increments, trial calls, elastic, crushing and cracking increments).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlasticMaterials.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;
typedef zk_test::NoModelTest FractPlastic;
typedef FPS_FRS_GPS State;

// The result is 1 for a name that is taken and 0 for an unknown one, which several tests check.
int set(ZKMaterial& material, const char* name, double value) { return material.set_parameter(CString(name), value); }

// The value starts as not-a-number, so a parameter that reports success without writing anything
// fails every comparison.
double get(ZKMaterial& material, const char* name) {
  double value = std::nan("");
  EXPECT_EQ(material.get_parameter(CString(name), value), 1) << name;
  return value;
}

// Item i, counted from 1, gives entry i - 1 here, which is why tests that index this list use one
// less than the position.
std::vector<std::string> labels(const ZKMaterState& state) {
  std::vector<std::string> out;
  for (int i = 1; i <= state.get_num_data(); ++i) out.push_back(state.get_data_label(i).GetString());
  return out;
}

// Concrete in MPa and metres.
template <class M>
void concrete(M& m) {
  // The results are not checked, because the same list also goes to the single part materials,
  // which need not take every name.
  for (auto [name, value] : {std::pair<const char*, double>{"E", 30000.0},
                             {"MU", 0.0},
                             {"FT", 3.0},
                             {"GF", 1e-4},
                             {"FC", -30.0},
                             {"WD", -5e-3}})
    set(m, name, value);
  // The elastic matrices are derived from E and MU, so they follow the loop.
  m.calculate_elast_stiff();
  m.calculate_elast_compl();
}

// Returns the live state of the point, not a copy. A test that compares before and after has to
// copy it first.
State& state_of(ZKMaterPoint& point) { return *dynamic_cast<State*>(static_cast<ZKMaterState*>(point.state)); }

// Applies one strain increment of at most six components. The default flag commits it to the
// point, and the optional pointer receives the return value of the response, separate from the
// stress.
RCV step(const ZKMaterial& m, ZKMaterPoint& point, std::initializer_list<double> de,
         ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE, double* result = nullptr) {
  RCV d(6), s(6);
  int i = 1;
  for (double x : de) d(i++) = x;
  const double r = m.calculate_response(d, flag, point, s);
  if (result != nullptr) *result = r;
  return s;
}

// The status word of crack direction d at a point: 1 intact, 2 cracked.
template <class S>
int status_word(S& state, int d) {
  // Item 7 is the cracking status in the layouts used here. The cast to a reference throws if
  // another type stands there, so a shifted layout cannot be read by mistake.
  return dynamic_cast<ZKFRDirInfo<3>&>(*state.get_data(7))(d);
}

TEST_F(FractPlastic, StateHoldsBothPartsSideBySideWithOnePerformanceIndex) {
  State state(0);
  const std::vector<std::string> expected = {
      "STRESS",         "STRAIN",          "FRACTURE_STRAIN",     "MAXIMAL_FRACT_STRAIN", "MATERIAL_TRANSFORMATION_MATRIX",
      "CRACKING_MODULI", "CRACKING_STATUS", "TENSILE_STRENGTH",    "CRACK_ATTRIBUTES",     "PLASTIC_STRAIN",
      "YIELD/CRUSH_INFO", "SOFT/HARD_PARAMETER", "EQ_PLASTIC_STRAIN", "PERFORMANCE_INDEX"};
  EXPECT_EQ(labels(state), expected);
  // Items 1 and 2 are the common stress and strain, 3 to 9 the fracture items, 10 to 13 the
  // plastic ones, and 14 the single performance index.
  EXPECT_EQ(state.fract_data_start, 3);
  EXPECT_EQ(state.plast_data_start, 10);
  EXPECT_EQ(state.performance_index_pos, 14);
  // The index is counted by the type of the item, so a second one under another label would be
  // found too.
  int indices = 0;
  for (int i = 1; i <= state.get_num_data(); ++i)
    indices += zk_fp_detail::is_performance_index(state.get_data(i)) ? 1 : 0;
  EXPECT_EQ(indices, 1);
}

TEST_F(FractPlastic, TransfersCopyTheRangesBothWays) {
  State state(0);
  FRS f;
  GPS_3D p;
  // Each part gets its own values at different components, so a copy into the wrong range or
  // component shows up.
  f.fracture_strain()(1) = 1e-3;
  f.status()(2) = 2.0;
  p.plastic_strain()(3) = -2e-3;
  p.eq_plastic_strain() = 4e-3;
  State::copy_fract_state_to_fps(state, f);
  State::copy_plast_state_to_fps(state, p);
  // Positions 3 and 10 are the starts of the two ranges; 13 is the last plastic item.
  EXPECT_DOUBLE_EQ((*dynamic_cast<RCV*>(state.get_data(3)))(1), 1e-3);
  EXPECT_DOUBLE_EQ(status_word(state, 2), 2.0);
  EXPECT_DOUBLE_EQ((*dynamic_cast<RCV*>(state.get_data(10)))(3), -2e-3);
  EXPECT_DOUBLE_EQ(static_cast<ZKPlasticScalar*>(state.get_data(13))->value, 4e-3);

  // Out and back again leaves the state as it was; the parts' own indices stay theirs.
  FRS f2;
  GPS_3D p2;
  // The index of the plastic part is marked with 7 to show that it takes no part in the transfers:
  // it keeps 7 on the way out, and the combined state keeps 0 on the way back.
  p2.performance() = 7.0;
  State::copy_fps_to_fract_state(state, f2);
  State::copy_fps_to_plast_state(state, p2);
  EXPECT_DOUBLE_EQ(f2.fracture_strain()(1), 1e-3);
  EXPECT_DOUBLE_EQ(p2.eq_plastic_strain(), 4e-3);
  EXPECT_DOUBLE_EQ(p2.performance(), 7.0);
  const State before(state);
  State::copy_fract_state_to_fps(state, f2);
  State::copy_plast_state_to_fps(state, p2);
  EXPECT_EQ(labels(state), labels(before));
  EXPECT_DOUBLE_EQ((*dynamic_cast<RCV*>(state.get_data(10)))(3), -2e-3);
  EXPECT_DOUBLE_EQ(state.performance(), 0.0);
}

TEST_F(FractPlastic, StateArchiveKeepsPositionsAndRefusesBadOnes) {
  State state(0);
  state.sigma()(1) = -5.0;
  state.performance() = 0.25;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { state.Serialize(ar); });
  State back(0);
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(labels(back), labels(state));
  EXPECT_EQ(back.plast_data_start, 10);
  EXPECT_DOUBLE_EQ(back.sigma()(1), -5.0);
  EXPECT_DOUBLE_EQ(back.performance(), 0.25);

  // Storing writes the position as it stands. The check comes while loading, where 99 lies beyond
  // the 14 items and message 303 is raised.
  state.performance_index_pos = 99;
  const zk_test::Bytes bad = zk_test::store_bytes([&](CArchive& ar) { state.Serialize(ar); });
  State refused(0);
  EXPECT_EQ(raised_by([&] { zk_test::load_bytes(bad, [&](CArchive& ar) { refused.Serialize(ar); }); }).number, 303);
}

// The combined state over the rate-dependent plastic state, whose archives of schemas 1
// and 2 are upgraded while loading.
typedef FPS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS, GPS2_3D> RateState;

// The bytes of the state as an archive of the given schema would hold them.
zk_test::Bytes archive_of_schema(RateState& state, unsigned schema) {
  // The class record supplies the schema number, so it is changed for the store and put back
  // before anything is loaded. Only the number is altered: the caller must first give the state
  // the layout of that schema.
  CRuntimeClass& record = RateState::classFPS;
  const unsigned saved = record.m_wSchema;
  record.m_wSchema = schema;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { state.Serialize(ar); });
  record.m_wSchema = saved;
  return bytes;
}

TEST_F(FractPlastic, OlderStateArchivesGainTheStrengthReductionAndTheStatusName) {
  RateState fresh(0);
  const std::vector<std::string> layout = labels(fresh);
  // The list counts from 0, so entry 14 is item 15, the one removed below.
  ASSERT_EQ(layout[14], "FC_REDUCTION");
  ASSERT_EQ(layout.back(), "PERFORMANCE_INDEX");
  ASSERT_EQ(layout[6], "CRACKING_STATUS");

  // Schema 1: written before "FC_REDUCTION" existed, under the old status name.
  RateState old(0);
  // Taking out item 15 moves the performance index from 16 to 15, so its stored position has to
  // move with it.
  old.items.RemoveAtF(15);
  old.performance_index_pos -= 1;
  old.items.GetAtF(7).data_note("DIRECTION_STATUS_FR");
  old.performance() = 0.5;
  RateState back(0);
  zk_test::load_bytes(archive_of_schema(old, 1), [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(labels(back), layout);
  // The upgrade inserts the missing item with the value 1.0 and shifts the index back to 16, where
  // the stored 0.5 must still be found.
  EXPECT_DOUBLE_EQ(static_cast<ZKPlasticScalar*>(back.get_data(15))->value, 1.0);
  EXPECT_EQ(back.performance_index_pos, 16);
  EXPECT_DOUBLE_EQ(back.performance(), 0.5);

  // Schema 2: the renaming only; schema 3 is taken as it is.
  RateState renamed(0);
  renamed.items.GetAtF(7).data_note("DIRECTION_STATUS");
  RateState second(0);
  zk_test::load_bytes(archive_of_schema(renamed, 2), [&](CArchive& ar) { second.Serialize(ar); });
  EXPECT_EQ(labels(second), layout);
  RateState third(0);
  // The old name is given to an archive of schema 3 and stays, which shows that the schema number
  // triggers the renaming, not the name found.
  zk_test::load_bytes(archive_of_schema(renamed, 3), [&](CArchive& ar) { third.Serialize(ar); });
  EXPECT_EQ(labels(third)[6], "DIRECTION_STATUS");
}

TEST_F(FractPlastic, TensileStrengthOfThePlasticPartFollowsTheMultiplier) {
  // The plastic strength is FT times the multiplier, which is 2 unless given: 3 becomes 6, and
  // with 1.5 it becomes 4.5. The order of the two inputs must not matter, so one pair appears both
  // ways round.
  const struct {
    std::vector<std::pair<const char*, double>> pairs;
    double fracture_ft, plastic_ft;
  } cases[] = {
      {{{"FT", 3.0}}, 3.0, 6.0},
      {{{"FT", 3.0}, {"FT_MULT", 1.5}}, 3.0, 4.5},
      {{{"FT_MULT", 1.5}, {"FT", 3.0}}, 3.0, 4.5},
      {{{"FT", 2.0}, {"ft_multiplier", 3.0}}, 2.0, 6.0},
      {{{"FT_MULTIP", 1.0}, {"FT", 2.5}}, 2.5, 2.5},
  };
  for (const auto& c : cases) {
    FP_Cementitious m;
    for (const auto& [name, value] : c.pairs) EXPECT_EQ(set(m, name, value), 1) << name;
    EXPECT_DOUBLE_EQ(m.fracture.ft, c.fracture_ft);
    EXPECT_DOUBLE_EQ(m.plastic.yield_function.ft, c.plastic_ft);
    // Reading "FT" returns the strength of the fracture part. The larger one of the plastic part
    // shows only through the multiplier.
    EXPECT_DOUBLE_EQ(get(m, "FT"), c.fracture_ft);
    EXPECT_DOUBLE_EQ(get(m, "ft_multiplier"), c.plastic_ft / c.fracture_ft);
  }
  // Shared names reach every receiver; unknown names none.
  FP_Cementitious m;
  // One name may reach the material and both parts, yet the result is still 1, not the number of
  // receivers.
  EXPECT_EQ(set(m, "E", 31000.0), 1);
  EXPECT_DOUBLE_EQ(m.E, 31000.0);
  EXPECT_DOUBLE_EQ(m.fracture.E, 31000.0);
  EXPECT_DOUBLE_EQ(m.plastic.E, 31000.0);
  EXPECT_EQ(set(m, "FC", -40.0), 1);
  // FC matters to the plastic part, and reading it through the combined material must still find
  // it.
  EXPECT_DOUBLE_EQ(get(m, "FC"), -40.0);
  EXPECT_EQ(set(m, "NO_SUCH_NAME", 1.0), 0);
}

TEST_F(FractPlastic, PartBlocksOfTheInputReachOnePartEach) {
  FP_Cementitious m;
  {
    // Words before the first part block go to the whole material, later ones only to the part
    // named last. The text also mixes letter case and leaves out "part" once, and both forms are
    // accepted.
    zk_test::EngineInput input("FT 3 E 30000 fracturing part GF 2e-4 E 20000 PLASTIC FC -25 E 25000 END");
    EXPECT_EQ(m.read(), 2);
    // The word that ends the input is left unread for the caller.
    EXPECT_EQ(input.next_word(), "END");
  }
  // Three different values of E show the separation: the material keeps 30000, while each part
  // takes the one from its own block.
  EXPECT_DOUBLE_EQ(m.E, 30000.0);
  EXPECT_DOUBLE_EQ(m.fracture.E, 20000.0);
  EXPECT_DOUBLE_EQ(m.plastic.E, 25000.0);
  EXPECT_DOUBLE_EQ(m.fracture.tsl.gf, 2e-4);
  EXPECT_DOUBLE_EQ(m.plastic.yield_function.fc, -25.0);
  // FT was given as 3 before the blocks, so the plastic part holds 2 * 3 = 6, and its block does
  // not disturb that.
  EXPECT_DOUBLE_EQ(m.plastic.yield_function.ft, 6.0);
  // A part keyword with nothing after it is an input error, with or without the second word.
  for (const char* text : {"FT 3 PLASTIC", "FT 3 FRACTURING PART"}) {
    FP_Cementitious other;
    zk_test::EngineInput input(text);
    EXPECT_EQ(raised_by([&] { other.read(); }).number, 502) << text;
  }
}

TEST_F(FractPlastic, ChecksOfTheStrengths) {
  // A multiplier below 1 gives 306 and |FC0| = 40 above |FC| = 30 gives 308. FT 16 makes the
  // plastic strength 32, above 30, and gives 310, as does 12 * 3 = 36.
  const struct {
    std::vector<std::pair<const char*, double>> pairs;
    int message;  // -1: accepted
  } cases[] = {
      {{{"FT", 3.0}, {"FC", -30.0}, {"FC0", -7.5}}, -1},
      {{{"FT", 3.0}, {"FT_MULT", 0.9}}, 306},
      {{{"FT", 3.0}, {"FC", -30.0}, {"FC0", -40.0}}, 308},
      {{{"FT", 3.0}, {"FC", -30.0}, {"FC0", -20.0}}, -1},
      {{{"FT", 16.0}, {"FC", -30.0}, {"FC0", -7.5}}, 310},
      // The fracture strength is below half of |fc|, the plastic one above |fc|.
      {{{"FT", 12.0}, {"FT_MULT", 3.0}, {"FC", -30.0}, {"FC0", -7.5}}, 310},
  };
  for (const auto& c : cases) {
    FP_NonLinCementitious m;
    for (const auto& [name, value] : c.pairs) set(m, name, value);
    const zk_test::Raised r = raised_by([&] { m.check(nullptr); });
    EXPECT_EQ(r.number, c.message) << r.text;
    // The message has to name the material, so that a user with several materials can find the
    // wrong one.
    if (c.message > 0) EXPECT_NE(r.text.find("ZKFractPlastic_(ZK3DNonLinCementitious)"), std::string::npos) << r.text;
  }
  // The linear-softening material runs the parts' own checks only.
  FP_Cementitious obsolete;
  set(obsolete, "FT", 3.0);
  set(obsolete, "FT_MULT", 0.9);
  // The multiplier of 0.9 that the other material refuses with 306 passes here; -1 means that
  // nothing was raised.
  EXPECT_EQ(raised_by([&] { obsolete.check(nullptr); }).number, -1);
}

TEST_F(FractPlastic, OutputItemsOfTheInstances) {
  FP_Cementitious m;
  concrete(m);
  // The elastic base class owns the first items, and the count is taken from it so that the test
  // does not depend on how many there are.
  const int base = m.ZKGeneralElastIsotropic::number_of_items();
  EXPECT_EQ(m.number_of_items(), base + 7);
  const char* const own[] = {"FT", "FC", "GF", "WD", "Beta", "Exc", "FT_Mult"};
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(std::string(m.item_label(base + k).GetString()), own[k - 1]) << k;
    EXPECT_EQ(m.item_type(base + k), 5) << k;
  }
  // The pointers lead to the current values: the strength of the fracture part, the compressive
  // strength of the plastic part, and the default multiplier of 2.
  EXPECT_DOUBLE_EQ(*static_cast<double*>(m.item_ptr(base + 1)), 3.0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(m.item_ptr(base + 2)), -30.0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(m.item_ptr(base + 7)), 2.0);
  EXPECT_EQ(std::string(m.item_units(base + 5).GetString()), "None");
  EXPECT_EQ(std::string(m.item_label(base + 8).GetString()), "UNKNOWN");
  EXPECT_EQ(m.item_ptr(base + 8), nullptr);
  EXPECT_EQ(m.item_type(base + 9), 5);
  EXPECT_EQ(m.item_type(base + 10), 0);
  EXPECT_EQ(std::string(m.description().GetString()), "3D Cementitious material");
  EXPECT_NE(m.properties & 0x80, 0);

  FP_NonLinCementitious n;
  // This material has two more items, and they come in the middle: positions 4 and 5 hold FC0 and
  // Eps_cp where the other one has WD and Beta. Positions are therefore not interchangeable
  // between the two.
  EXPECT_EQ(n.number_of_items(), base + 9);
  EXPECT_EQ(std::string(n.item_label(base + 4).GetString()), "FC0");
  EXPECT_EQ(std::string(n.item_label(base + 5).GetString()), "Eps_cp");
  EXPECT_EQ(std::string(n.item_label(base + 10).GetString()), "UNKNOWN");
  EXPECT_EQ(std::string(n.description().GetString()), "3D Cementitious material with non-linear hardening.");
}

TEST_F(FractPlastic, MaterialArchiveKeepsPartsAndMultiplier) {
  zk_test::Bytes bytes;
  {
    FP_Cementitious m;
    concrete(m);
    set(m, "FT_MULT", 1.5);
    set(m, "BETA", 0.1);
    // The first material is gone when the bytes are loaded, so the values checked below can come
    // from the archive alone.
    bytes = zk_test::store_bytes([&](CArchive& ar) { m.Serialize(ar); });
  }
  FP_Cementitious back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_DOUBLE_EQ(back.ft_multiplier, 1.5);
  EXPECT_DOUBLE_EQ(back.fracture.ft, 3.0);
  // This is 1.5 * 3, the strength after the multiplier, and it must agree with the multiplier
  // restored beside it.
  EXPECT_DOUBLE_EQ(back.plastic.yield_function.ft, 4.5);
  EXPECT_DOUBLE_EQ(back.plastic.yield_function.fc, -30.0);
  EXPECT_DOUBLE_EQ(back.plastic.return_direction.beta, 0.1);
  EXPECT_DOUBLE_EQ(back.fracture.tsl.gf, 1e-4);

  // Copying and assigning have to carry both the parts and the multiplier, otherwise the two
  // strengths would no longer fit together.
  FP_Cementitious copy(back);
  EXPECT_DOUBLE_EQ(copy.plastic.yield_function.ft, 4.5);
  FP_Cementitious assigned;
  assigned = back;
  EXPECT_DOUBLE_EQ(assigned.ft_multiplier, 1.5);
}

TEST_F(FractPlastic, ZeroAndNotANumberIncrements) {
  FP_Cementitious m;
  concrete(m);
  ZKSimpleMaterPoint point(m, 0.1);
  // A first committed increment gives the point a stress of -3, so that returning the old stress
  // can be told from returning zero.
  step(m, point, {-1e-4, 0, 0, 0, 0, 0});
  const double index = state_of(point).performance();
  // The start value of -1 makes sure that the 0 checked below was really returned by the call.
  double r = -1.0;
  const RCV s = step(m, point, {0, 0, 0, 0, 0, 0}, ZKMaterial::UPDATE_STATE, &r);
  EXPECT_EQ(r, 0.0);
  EXPECT_NEAR(s(1), -3.0, 1e-5);
  EXPECT_EQ(state_of(point).performance(), index);
  // A strain that is not a number is an error, never the old stress.
  EXPECT_EQ(raised_by([&] { step(m, point, {std::nan(""), 0, 0, 0, 0, 0}); }).number, 303);
  // The raised message must leave the point as it was: stress and strain are still those of the
  // first increment, with no trace of the failed one.
  EXPECT_NEAR(state_of(point).sigma()(1), -3.0, 1e-5);
  EXPECT_NEAR(state_of(point).eps()(1), -1e-4, 1e-15);
}

TEST_F(FractPlastic, TrialCallsLeaveTheStateAndCompressionIsThePlasticPartAlone) {
  FP_Cementitious m;
  concrete(m);
  ZKSimpleMaterPoint point(m, 0.1);
  // This is the plastic material by itself. Its FT is set to 6 because the combined material hands
  // its plastic part twice the value of 3.
  GP3D_3P alone;
  concrete(alone);
  set(alone, "FT", 6.0);
  ZKSimpleMaterPoint alone_point(alone, 0.1);
  // Drives both points with the same increment and flag, so their histories stay equal and the
  // stresses can be compared after each call. The ratio in question is 30000 / 3e10 = 1e-6, and
  // the bound allows twice that.
  auto both = [&](double de, ZKMaterial::UpdateFlag flag) {
    const RCV s = step(m, point, {de, 0, 0, 0, 0, 0}, flag);
    const RCV s_alone = step(alone, alone_point, {de, 0, 0, 0, 0, 0}, flag);
    // The intact cracks' modulus ft 1e10 is in series: a relative difference of E / (ft 1e10).
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(s(i), s_alone(i), 2e-6 * std::fabs(s_alone(1)) + 1e-9) << i;
    return s;
  };
  both(-5e-4, ZKMaterial::UPDATE_STATE);
  const State before(state_of(point));
  // Beyond the uniaxial strength: the confined point of a uniaxial strain path yields.
  const RCV trial = both(-8e-4, ZKMaterial::TRIAL_STATE);
  // The total strain of the trial is -1.3e-3, which would give -39 elastically, so the trial has
  // passed the strength of 30.
  EXPECT_LT(trial(1), -30.0);
  for (int i = 1; i <= 6; ++i) {
    // The comparison is exact, since a trial call must not write to the state at all. The cast is
    // needed because the accessors are not const.
    EXPECT_EQ(state_of(point).sigma()(i), const_cast<State&>(before).sigma()(i));
    EXPECT_EQ(state_of(point).eps()(i), const_cast<State&>(before).eps()(i));
  }
  EXPECT_EQ(static_cast<ZKPlasticScalar*>(state_of(point).get_data(13))->value, 0.0);
  // Committed: the plastic part has crushed, the fracture part has not cracked.
  for (int k = 0; k < 10; ++k) both(-4e-4, ZKMaterial::UPDATE_STATE);
  State& after = state_of(point);
  // Crushing drives the equivalent plastic strain, item 13, below zero, so it is tested for being
  // negative.
  EXPECT_LT(static_cast<ZKPlasticScalar*>(after.get_data(13))->value, 0.0);
  // The sum is -5e-4 plus ten times -4e-4. The trial increment of -8e-4 is absent, as it was never
  // committed.
  EXPECT_NEAR(after.eps()(1), -4.5e-3, 1e-15);
  EXPECT_EQ(status_word(after, 1), 1.0);
}

TEST_F(FractPlastic, TensionCracksTheFracturePartAloneAndTheStiffnessIsTheCracks) {
  FP_Cementitious m;
  concrete(m);
  ZKSimpleMaterPoint point(m, 0.1);
  FR_Hordijk alone;
  concrete(alone);
  ZKSimpleMaterPoint alone_point(alone, 0.1);
  // The strength of 3 is reached at a strain of 3 / 30000 = 1e-4, after about ten increments. The
  // remaining twenty follow the softening branch, so both behaviours are compared.
  for (int k = 0; k < 30; ++k) {
    const RCV s = step(m, point, {1e-5, 0, 0, 0, 0, 0});
    RCV d(6), s_alone(6);
    d(1) = 1e-5;
    alone.calculate_response(d, ZKMaterial::UPDATE_STATE, alone_point, s_alone);
    EXPECT_NEAR(s(1), s_alone(1), 1e-9) << k;
  }
  State& st = state_of(point);
  EXPECT_EQ(status_word(st, 1), 2.0);
  // The plastic part stays inactive, because its tensile strength of 6 is twice the stress at
  // which the crack opens.
  EXPECT_EQ(static_cast<ZKPlasticScalar*>(st.get_data(13))->value, 0.0);
  RM D, D_alone;
  m.secant_stiff(point, D);
  alone.secant_stiff(alone_point, D_alone);
  // The size is asserted first, since the loops below index all 36 entries.
  ASSERT_EQ(D.rows(), 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(D(i, j), D_alone(i, j), 1e-9 * 30000.0) << i << " " << j;
  // A stiffness below E confirms that the matrices compared above belong to a cracked point and
  // not to two intact ones.
  EXPECT_LT(D(1, 1), 30000.0);
  m.tangent_stiff(point, D);
  // The tangent matrix is held against the secant one of the fracture part, so for this cracked
  // point both calls are expected to give the same leading entry.
  EXPECT_NEAR(D(1, 1), D_alone(1, 1), 1e-9 * 30000.0);
}

TEST_F(FractPlastic, ResetAndFrameChangeOfACrackedPoint) {
  FP_Cementitious m;
  concrete(m);
  ZKSimpleMaterPoint point(m, 0.1);
  // Twenty increments reach a strain of 2e-4, twice the cracking strain, and the assertion below
  // makes sure that there is a crack to transform.
  for (int k = 0; k < 20; ++k) step(m, point, {1e-5, 0, 0, 0, 0, 0});
  State& st = state_of(point);
  ASSERT_EQ(status_word(st, 1), 2.0);
  // The identity frame passes every part state through its part unchanged.
  const State before(st);
  RM I(3, 3);
  for (int i = 1; i <= 3; ++i) I(i, i) = 1.0;
  // Transforming takes the state apart, passes each part through its material and joins the
  // results. With the identity frame, whatever changes is an error of that round trip.
  m.transform_state(I, point);
  EXPECT_EQ(labels(state_of(point)), labels(before));
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(state_of(point).sigma()(i), const_cast<State&>(before).sigma()(i), 1e-12) << i;
    EXPECT_NEAR((*dynamic_cast<RCV*>(state_of(point).get_data(3)))(i),
                (*dynamic_cast<RCV*>(const_cast<State&>(before).get_data(3)))(i), 1e-15)
        << i;
  }
  EXPECT_EQ(status_word(state_of(point), 1), 2.0);
  // Reset: intact at the strength, no strain, no index.
  m.reset_state(state_of(point));
  // The state is fetched again after the reset, so the checks do not rely on the earlier
  // reference.
  State& fresh = state_of(point);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(status_word(fresh, i), 1.0) << i;
  // Item 8 is the tensile strength, which returns to the full 3 and not to zero like the strains.
  EXPECT_EQ((*dynamic_cast<RCV*>(fresh.get_data(8)))(1), 3.0);
  EXPECT_EQ((*dynamic_cast<RCV*>(fresh.get_data(3)))(1), 0.0);
  EXPECT_EQ(fresh.sigma()(1), 0.0);
  EXPECT_EQ(fresh.eps()(1), 0.0);
  EXPECT_EQ(fresh.performance(), 0.0);
  // The point responds as new: 30000 * 5e-5 = 1.5, on the elastic line and below the strength. A
  // leftover crack would give less.
  EXPECT_NEAR(step(m, point, {5e-5, 0, 0, 0, 0, 0})(1), 1.5, 1e-5);
}

TEST_F(FractPlastic, TheAbandonedMaterialComputesNothing) {
  FP_NonLinCementitious m;
  concrete(m);
  ZKSimpleMaterPoint point(m, 0.1);
  // The parameters and the point can be set up as usual; only the call for the response raises,
  // with message 351 and the name of the material to use.
  const zk_test::Raised r = raised_by([&] { step(m, point, {1e-5, 0, 0, 0, 0, 0}); });
  EXPECT_EQ(r.number, 351);
  EXPECT_NE(r.text.find("ZK3DNonLinCementitiousMaterial"), std::string::npos) << r.text;
}

TEST_F(FractPlastic, OrderTestOfTheStressAgainstTheCracks) {
  RM M(3, 3);
  for (int i = 1; i <= 3; ++i) M(i, i) = 1.0;
  // The same strength stands in all six places, but only the normal stresses along the three crack
  // directions are compared with it, as the shear case below shows.
  RCV strength(6);
  for (int i = 1; i <= 6; ++i) strength(i) = 3.0;
  Sig3D s;
  s(1) = 2.9;
  // The result is 1 while the stress stays within the strengths and 0 once it exceeds one of them:
  // 2.9 passes against 3, 3.1 does not.
  EXPECT_EQ(zk_fp_detail::check_sigma(s, M, strength), 1);
  s(1) = 3.1;
  EXPECT_EQ(zk_fp_detail::check_sigma(s, M, strength), 0);
  // Pure shear 3.1 has the normal stress 3.1 along the diagonal direction.
  Sig3D shear;
  shear(4) = 3.1;
  RM R(3, 3);
  // The rows of the frame are its directions, here turned by 45 degrees about the third axis.
  // Along the first one the normal stress is 2 * c * c * 3.1 = 3.1.
  const double c = std::sqrt(0.5);
  R(1, 1) = c, R(1, 2) = c, R(2, 1) = -c, R(2, 2) = c, R(3, 3) = 1.0;
  // In the unturned frame both normal stresses are zero, and the shear of 3.1 passes although it
  // is above 3. The same stress fails in the turned frame.
  EXPECT_EQ(zk_fp_detail::check_sigma(shear, M, strength), 1);
  EXPECT_EQ(zk_fp_detail::check_sigma(shear, R, strength), 0);
  // Compression never opens a crack.
  Sig3D pressure;
  pressure(1) = -100.0;
  EXPECT_EQ(zk_fp_detail::check_sigma(pressure, M, strength), 1);
}

}  // namespace
