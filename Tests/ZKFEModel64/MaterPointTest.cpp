// Material points: acceptance and rejection of trial states by update mode, saved copies,
// the alkali-silica-reaction scaling, the stiffness kinds, copying and archiving, and the
// stand-alone point.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "MaterialModelFixture.h"

namespace zk_mat_test {
ZK_IMPLEMENT_OBJECT(CountingState, ZKMaterState, 1)
}  // namespace zk_mat_test

namespace {

using namespace zk_mat_test;

typedef ZKMaterial::UpdateFlag Flag;
const Flag kCommit = ZKMaterial::UPDATE_STATE;
const Flag kTrial = ZKMaterial::TRIAL_STATE;

class MaterPointTest : public MaterialModelTest {
 protected:
  void SetUp() override {
    MaterialModelTest::SetUp();
    group = model->add_group(10, {100, 200});
    model->add_material(&material);
  }
  ZKMaterPoint make_point(int mode, int element = 1) {
    return ZKMaterPoint(material, model->group(group).group_id, model->element(group, element).element_id, 1, mode);
  }
  static CountingState& state_of(ZKMaterPoint& p) { return static_cast<CountingState&>(*static_cast<ZKMaterState*>(p.state)); }
  static int copies(const ZKMaterPoint& p) { return p.stored_states.GetSize(); }

  CountingMaterial material;
  int group = 0;
};

// With E = 1 and strain 0.5 a computation answers 0.5 + 100 x (commits in its start state).
struct ProtocolCase {
  const char* name;
  int mode;                 // update mode at the start
  std::vector<Flag> flags;  // the caller's flags, in order
  std::vector<double> stresses;
  int final_mode;
  double committed;  // COUNT of the current state at the end
  int stored;        // number of stored copies at the end
};
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ProtocolCase> kProtocol = {
    // Trials restart from copy 1: the same strain gives the same stress.
    {"mode1_trials_repeat", 1, {kTrial, kTrial, kTrial}, {0.5, 0.5, 0.5}, 1, 1, 1},
    // Acceptance: mode 2; the next computation first saves the accepted state as copy 1.
    {"mode1_accept_then_trials", 1, {kCommit, kTrial, kTrial}, {0.5, 100.5, 100.5}, 1, 2, 1},
    {"mode1_accept_twice", 1, {kCommit, kCommit}, {0.5, 100.5}, 2, 2, 1},
    {"mode1_trial_then_accept", 1, {kTrial, kCommit, kTrial}, {0.5, 0.5, 100.5}, 1, 2, 1},
    // The material honours the flag itself.
    {"mode0_flag_decides", 0, {kTrial, kTrial, kCommit, kTrial}, {0.5, 0.5, 0.5, 100.5}, 0, 1, 0},
    // Mode 2 at the start: the current state is saved first.
    {"mode2_saves_first", 2, {kTrial, kTrial}, {0.5, 0.5}, 1, 1, 1},
};

class UpdateModes : public MaterPointTest, public ::testing::WithParamInterface<ProtocolCase> {};
TEST_P(UpdateModes, AcceptOrRejectTrialStates) {
  const ProtocolCase& c = GetParam();
  ZKMaterPoint p = make_point(c.mode);
  const RCV strain = vec({0.5});
  for (size_t k = 0; k < c.flags.size(); ++k) {
    RCV stress;
    EXPECT_EQ(p.calculate_response(strain, c.flags[k], material, stress), 42.0);
    EXPECT_DOUBLE_EQ(stress(1), c.stresses[k]) << "computation " << k + 1;
    // In modes 1 and 2 the material always commits into the current state.
    EXPECT_EQ(material.last_flag, c.mode == 0 ? c.flags[k] : kCommit);
  }
  EXPECT_EQ(p.update_mode, c.final_mode);
  EXPECT_EQ(copies(p), c.stored);
  // Mode 1 ends with the last trial in the current state; the accepted state is copy 1.
  if (c.final_mode == 1) {
    CountingState& accepted = static_cast<CountingState&>(*static_cast<ZKObject*>(p.stored_states.GetAtF(1)));
    EXPECT_EQ(accepted.count(), c.committed - 1);
  } else {
    EXPECT_EQ(state_of(p).count(), c.committed);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, UpdateModes, ::testing::ValuesIn(kProtocol),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaterPointTest, ModeZeroEmptiesCopiesLeftFromModeOne) {
  ZKMaterPoint p = make_point(1);
  RCV stress;
  p.calculate_response(vec({1.0}), kTrial, material, stress);
  ASSERT_EQ(copies(p), 1);
  p.update_mode = 0;
  p.calculate_response(vec({1.0}), kTrial, material, stress);
  EXPECT_EQ(copies(p), 0);
}

TEST_F(MaterPointTest, UnknownModeRaisesWithoutCallingTheMaterial) {
  ZKMaterPoint p = make_point(3);
  RCV stress;
  EXPECT_TRUE(is_assertion(raised_by([&] { p.calculate_response(vec({1.0}), kTrial, material, stress); }), "0"));
  EXPECT_EQ(material.calls, 0);
}

TEST_F(MaterPointTest, StoreAndRestoreCopies) {
  ZKMaterPoint p = make_point(1);
  state_of(p).count() = 3.0;
  EXPECT_EQ(p.restore_state(1), 0);
  EXPECT_EQ(p.store_state(1), 1);
  ZKObject* copy = p.stored_states.GetAtF(1);
  state_of(p).count() = 5.0;
  EXPECT_EQ(p.store_state(1), 1);
  EXPECT_EQ(static_cast<ZKObject*>(p.stored_states.GetAtF(1)), copy);  // assigned in place
  state_of(p).count() = 9.0;
  EXPECT_EQ(p.restore_state(2), 0);  // one copy only: nothing changes
  EXPECT_EQ(state_of(p).count(), 9.0);
  EXPECT_EQ(p.restore_state(1), 1);
  EXPECT_EQ(state_of(p).count(), 5.0);
  EXPECT_EQ(p.store_state(3), 1);  // grows with an empty entry 2
  EXPECT_EQ(copies(p), 3);
  EXPECT_EQ(p.restore_state(2), 0);
}

TEST_F(MaterPointTest, ResetReinitialisesStateAndCopies) {
  ZKMaterPoint p = make_point(1);
  state_of(p).count() = 2.0;
  p.store_state(1);
  p.store_state(2);
  material.resets = 0;
  p.reset();
  EXPECT_EQ(material.resets, 3);
  EXPECT_EQ(state_of(p).count(), 0.0);
}

// ---------------------------------------------------------------------------------
// Alkali-silica-reaction factors.

struct ASRCase {
  const char* name;
  std::vector<double> asr;  // entries 1.. of the element's array
  double Gf;                // the material's fracture energy
  unsigned flags;
  double E_seen;            // Young's modulus during the computation
  std::vector<std::string> changed;  // change_parameter calls, scaling then reverting
};
void PrintTo(const ASRCase& c, std::ostream* os) { *os << c.name; }

// Factor pairs: 2-3 E, 4-5 FT, 6-7 FC, 8-9 GF; the mean of a pair scales the parameter.
const std::vector<ASRCase> kASR = {
    {"all_factors_one", {0, 1, 1, 1, 1, 1, 1, 1, 1, 0}, 0.1, 0, 1.0, {}},
    {"young_modulus_only", {0, 1.0, 0.8, 1, 1, 1, 1, 1, 1, 0}, 0.1, 1, 0.9, {"E", "E"}},
    {"fc_only", {0, 1, 1, 1, 1, 0.5, 0.7, 1, 1, 0}, 0.1, 8, 1.0, {"FC", "FC"}},
    {"ft_only", {0, 1, 1, 0.9, 0.9, 1, 1, 1, 1, 0}, 0.1, 2, 1.0, {"FT", "FT"}},
    {"all_in_order", {0, 0.5, 0.5, 0.9, 0.9, 0.8, 0.8, 0.7, 0.7}, 0.1, 15, 0.5,
     {"GF", "FT", "FC", "E", "GF", "FT", "FC", "E"}},
    // A negligible fracture energy stops the scaling before anything is changed.
    {"zero_fracture_energy", {0, 0.5, 0.5, 0.9, 0.9, 1, 1, 0.7, 0.7}, 0.0, 0, 1.0, {}},
    // A short array carries only the first factors.
    {"short_array", {0, 0.6, 0.6, 1, 1}, 0.1, 1, 0.6, {"E", "E"}},
};

class ASRScaling : public MaterPointTest, public ::testing::WithParamInterface<ASRCase> {};
TEST_P(ASRScaling, ScalesAroundTheComputationAndReverts) {
  const ASRCase& c = GetParam();
  set_asr(group, 1, c.asr);
  material.GF = c.Gf;
  ZKMaterPoint p = make_point(0);
  double E = -1, FT = -1, GF = -1, FC = -1;
  EXPECT_EQ(p.apply_ASR_coeffs(nullptr, material, E, FT, GF, FC), c.flags);
  p.revert_ASR_coeffs(c.flags, material, E, FT, GF, FC);
  EXPECT_EQ(material.changed, c.changed);
  material.changed.clear();
  RCV stress;
  p.calculate_response(vec({1.0}), kTrial, material, stress);
  EXPECT_DOUBLE_EQ(material.E_seen, c.E_seen);
  EXPECT_EQ(material.E, 1.0);
  EXPECT_EQ(material.FT, 2.0);
  EXPECT_EQ(material.FC, 30.0);
  EXPECT_EQ(material.GF, c.Gf);
}
INSTANTIATE_TEST_SUITE_P(Cases, ASRScaling, ::testing::ValuesIn(kASR),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaterPointTest, WithoutASRArrayNothingIsScaled) {
  ZKMaterPoint p = make_point(0);
  double E = 0, FT = 0, GF = 0, FC = 0;
  EXPECT_EQ(p.apply_ASR_coeffs(nullptr, material, E, FT, GF, FC), 0u);
  EXPECT_TRUE(material.changed.empty());
}

TEST_F(MaterPointTest, PredictorStiffnessKinds) {
  ZKMaterPoint p = make_point(1);
  set_asr(group, 1, {0, 2, 2});  // E doubled while the stiffness is asked for
  RM D;
  p.predictor_stiff(material, D, ZK_TANGENT_STIFFNESS_REQUEST | 0x3);
  EXPECT_EQ(D(1, 1), 4.0);
  p.predictor_stiff(material, D, ZK_SECANT_STIFFNESS_REQUEST);
  EXPECT_EQ(D(1, 1), 6.0);
  p.predictor_stiff(material, D, 0);
  EXPECT_EQ(D(1, 1), 2.0);
  EXPECT_EQ(material.E, 1.0);
  EXPECT_TRUE(is_assertion(raised_by([&] { p.predictor_stiff(material, D, 0xC000); }), "0"));
}

// The base stiffness slots copy the elastic matrices of the material's heap.
TEST_F(MaterPointTest, BaseStiffnessOperationsCopyElasticMatrices) {
  ZKMaterial base(6, 0);
  static_cast<RMO*>(static_cast<ZKObject*>(base.data_heap.GetAtF(base.elast_stiff_id)))->operator()(1, 2) = 8.0;
  static_cast<RMO*>(static_cast<ZKObject*>(base.data_heap.GetAtF(base.elast_compl_id)))->operator()(2, 1) = 0.25;
  ZKMaterPoint p;
  RM D, C;
  for (auto op : {&ZKMaterial::tangent_stiff, &ZKMaterial::secant_stiff}) {
    (base.*op)(p, D);
    EXPECT_EQ(D.rows(), 6);
    EXPECT_EQ(D(1, 2), 8.0);
  }
  base.elast_stiff(p, D);
  EXPECT_EQ(D(1, 2), 8.0);
  for (auto op : {&ZKMaterial::tangent_compl, &ZKMaterial::secant_compl}) {
    (base.*op)(p, C);
    EXPECT_EQ(C(2, 1), 0.25);
  }
  base.elast_compl(p, C);
  EXPECT_EQ(C(2, 1), 0.25);
  RCV strain(6), stress;
  EXPECT_TRUE(is_assertion(raised_by([&] { base.calculate_response(strain, kTrial, p, stress); }), "0"));
  ZKMaterState state(0, 0);
  EXPECT_TRUE(is_assertion(raised_by([&] { base.reset_state(state); }), "0"));
}

TEST_F(MaterPointTest, ElementIdealisationOfThePoint) {
  model->set_element_ideal(group, 9);
  ZKMaterPoint p = make_point(1);
  EXPECT_EQ(material.get_elem_ideal_type(p), 9);
  ZKSimpleMaterPoint alone(material, 0.25);
  EXPECT_EQ(material.get_elem_ideal_type(alone), 5);
}

TEST_F(MaterPointTest, CopiesAreDeep) {
  ZKMaterPoint p = make_point(1);
  state_of(p).count() = 4.0;
  p.store_state(1);
  ZKMaterPoint copy(p);
  EXPECT_NE(static_cast<ZKMaterState*>(copy.state), static_cast<ZKMaterState*>(p.state));
  EXPECT_EQ(state_of(copy).count(), 4.0);
  EXPECT_EQ(copies(copy), 1);
  EXPECT_NE(static_cast<ZKObject*>(copy.stored_states.GetAtF(1)), static_cast<ZKObject*>(p.stored_states.GetAtF(1)));
  EXPECT_EQ(copy.update_mode, 1);
  EXPECT_TRUE(copy.element_id == p.element_id);
  ZKMaterPoint empty;
  copy = empty;
  EXPECT_EQ(static_cast<ZKMaterState*>(copy.state), nullptr);
  EXPECT_EQ(copies(copy), 0);
}

TEST_F(MaterPointTest, StoredCopiesAreArchivedOnlyWhenDeep) {
  ZKMaterPoint p = make_point(2);
  state_of(p).count() = 6.0;
  p.store_state(1);
  const int32_t saved_info = ZKObject::info_for_object;
  for (int deep : {1, 0}) {
    ZKObject::info_for_object = deep;
    const auto bytes = store([&](CArchive& ar) { p.Serialize(ar); });
    ZKMaterPoint back;
    back.stored_states.SetSize(2, -1);  // what loading finds there goes
    load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(state_of(back).count(), 6.0);
    EXPECT_EQ(back.update_mode, 2);
    EXPECT_EQ(back.integ_point, 1);
    EXPECT_EQ(copies(back), deep ? 1 : 0) << "deep " << deep;
  }
  ZKObject::info_for_object = saved_info;
}

TEST_F(MaterPointTest, SimplePointAnswersItsOwnSize) {
  ZKSimpleMaterPoint alone(material, 0.25);
  EXPECT_EQ(alone.integ_point, 0);
  EXPECT_EQ(alone.size(vec({1, 0, 0}), 10.0, 99.0), 0.25);
  EXPECT_EQ(alone.max_size(10.0, 99.0), 0.25);
  alone.use_size_params = 1;
  ZKSimpleMaterPoint copied(alone);
  EXPECT_EQ(copied.use_size_params, 0);
  EXPECT_EQ(copied.fixed_size, 0.25);
  ZKSimpleMaterPoint assigned;
  assigned = alone;
  EXPECT_EQ(assigned.use_size_params, 1);
  ZKSimpleMaterPoint from_object;
  static_cast<ZKObject&>(from_object) = static_cast<const ZKObject&>(alone);
  EXPECT_EQ(from_object.use_size_params, 0);
  EXPECT_EQ(from_object.fixed_size, 0.25);
  const auto bytes = store([&](CArchive& ar) { alone.Serialize(ar); });
  ZKSimpleMaterPoint back;
  load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.fixed_size, 0.25);
}

}  // namespace

namespace {

using namespace zk_mat_test;

// A point finds its element through the model's groups, and the element's "ASR" array
// among its named objects.
TEST_F(MaterialModelTest, PointsFindTheirElementAndItsASRData) {
  const int g = model->add_group(3, {30, 31});
  set_asr(g, 2, {0, 0.5, 0.5});
  CountingMaterial m;
  ZKMaterPoint p(m, model->group(g).group_id, model->element(g, 2).element_id, 1, 0);
  double E = 0, FT = 0, GF = 0, FC = 0;
  EXPECT_EQ(p.apply_ASR_coeffs(nullptr, m, E, FT, GF, FC), ZK_ASR_SCALED_E);
  EXPECT_EQ(m.E, 0.5);
  // The other element has no such array: nothing is scaled.
  ZKMaterPoint q(m, model->group(g).group_id, model->element(g, 1).element_id, 1, 0);
  EXPECT_EQ(q.apply_ASR_coeffs(nullptr, m, E, FT, GF, FC), 0u);
}

// A material that also notes the element idealisation it finds while it answers.
class IdealNotingMaterial : public CountingMaterial {
 public:
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override {
    ideal_seen = const_cast<IdealNotingMaterial*>(this)->get_elem_ideal_type(point);
    return CountingMaterial::calculate_response(strain, flag, point, stress);
  }
  mutable int ideal_seen = 0;
};

// The constants an element finds once are what its points would find; a point takes them
// only while it answers a call that hands them, and only those of its own element.
TEST_F(MaterialModelTest, PointsTakeTheConstantsOfTheirOwnElementOnly) {
  const int g = model->add_group(3, {30, 31}, 4);
  set_asr(g, 2, {0, 0.5, 0.5});
  const ZKPointConstants constants = ZKPointConstants::of(model->as_model(), g, 2);
  ASSERT_NE(constants.asr, nullptr);
  EXPECT_EQ(constants.element_ideal, 4);
  EXPECT_EQ(ZKPointConstants::of(model->as_model(), g, 1).asr, nullptr);
  // Found again by a point, the idealisation would now be 6: the constants stand for it.
  model->set_element_ideal(g, 6);
  IdealNotingMaterial m;
  ZKMaterPoint own(m, model->group(g).group_id, model->element(g, 2).element_id, 1, 0);
  ZKMaterPoint other(m, model->group(g).group_id, model->element(g, 1).element_id, 1, 0);
  struct Case {
    ZKMaterPoint* point;
    int ideal;   // the idealisation the material finds
    double E;    // Young's modulus during the call (the ASR factor 0.5 of element 2)
  };
  for (const Case& c : {Case{&own, 4, 0.5}, Case{&other, 6, 1.0}}) {
    RCV stress;
    c.point->calculate_response(vec({2.0}), ZKMaterial::TRIAL_STATE, m, stress, constants);
    EXPECT_EQ(m.ideal_seen, c.ideal);
    EXPECT_EQ(m.E_seen, c.E);
    EXPECT_EQ(stress(1), 2.0 * c.E);
    RM D(1, 1);
    c.point->predictor_stiff(m, D, ZK_TANGENT_STIFFNESS_REQUEST, constants);
    EXPECT_EQ(D(1, 1), 2.0 * c.E);
    EXPECT_EQ(m.E, 1.0);
    EXPECT_EQ(c.point->element_constants(), nullptr);
  }
  // Without constants the point finds the element's idealisation as it stands.
  RCV stress;
  own.calculate_response(vec({2.0}), ZKMaterial::TRIAL_STATE, m, stress);
  EXPECT_EQ(m.ideal_seen, 6);
  EXPECT_EQ(m.E_seen, 0.5);
}

}  // namespace
