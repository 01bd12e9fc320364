// Element states: creation and re-use of material points, the incremental and the total
// response, stresses in other idealisations, imposed initial strains and virtual points.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "MaterialModelFixture.h"
#include "ZKMaterial/ZKElementState.h"

namespace {

using namespace zk_mat_test;

const ZKMaterial::UpdateFlag kCommit = ZKMaterial::UPDATE_STATE;
const ZKMaterial::UpdateFlag kTrial = ZKMaterial::TRIAL_STATE;

ZKInterval<int> interval(int from, int to) {
  ZKInterval<int> i;
  i.from = from;
  i.to = to;
  i.by = 1;
  return i;
}

class ElementStateTest : public MaterialModelTest {
 protected:
  void SetUp() override {
    MaterialModelTest::SetUp();
    group = model->add_group(10, {100, 200}, 5);  // BRICK elements
    model->add_material(&material);
  }
  ZKElementGroup& g() { return model->group(group); }
  ZKElement& element(int e) { return model->element(group, e); }
  static CountingState& state_of(ZKMaterPoint* p) { return static_cast<CountingState&>(*static_cast<ZKMaterState*>(p->state)); }

  CountingMaterial material{1, 4};
  int group = 0;
};

TEST_F(ElementStateTest, CreatesAndReusesPoints) {
  ZKElementState s;
  s.create_mater_points(interval(1, 4), &g(), &element(1), material, 1);
  ASSERT_EQ(s.get_num_mpoints(), 4);
  std::vector<ZKMaterPoint*> first;
  for (int ip = 1; ip <= 4; ++ip) {
    ZKMaterPoint* p = s.get_mater_point(ip);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->integ_point, ip);
    EXPECT_EQ(p->update_mode, 1);
    EXPECT_EQ(p->element_id.get_ref_id(), 100);
    EXPECT_EQ(p->group_id.get_ref_id(), 10);
    first.push_back(p);
  }
  // The same element: the points stay; mode 0 is taken over.
  s.create_mater_points(interval(1, 4), &g(), &element(1), material, 0);
  for (int ip = 1; ip <= 4; ++ip) {
    EXPECT_EQ(s.get_mater_point(ip), first[ip - 1]);
    EXPECT_EQ(s.get_mater_point(ip)->update_mode, 0);
  }
  // Mode 0 points become 1 again; modes 1 and 2 are kept.
  s.get_mater_point(2)->update_mode = 0;
  s.get_mater_point(3)->update_mode = 2;
  s.get_mater_point(4)->update_mode = 1;
  s.create_mater_points(interval(2, 4), &g(), &element(1), material, 1);
  EXPECT_EQ(s.get_mater_point(2)->update_mode, 1);
  EXPECT_EQ(s.get_mater_point(3)->update_mode, 2);
  EXPECT_EQ(s.get_mater_point(4)->update_mode, 1);
  // Another element: new points.
  s.create_mater_points(interval(1, 2), &g(), &element(2), material, 1);
  EXPECT_EQ(s.get_mater_point(1)->element_id.get_ref_id(), 200);
  EXPECT_EQ(s.get_mater_point(3), first[2]);
}

TEST_F(ElementStateTest, IncompatibleMaterialRaises343BeforeAnyPoint) {
  CountingMaterial plane_stress(3, 1);
  ZKElementState s;
  const auto r = raised_by([&] { s.create_mater_points(interval(1, 4), &g(), &element(2), plane_stress, 1); });
  EXPECT_EQ(r.number, 343);
  EXPECT_EQ(r.text.substr(0, r.text.find('\n')),
            "ZKFEModelExc: Material idealisation PLANE_STRESS and element idealisation BRICK are not compatible in "
            "group 10 element 200.");
  EXPECT_EQ(s.get_num_mpoints(), 0);
}

TEST_F(ElementStateTest, IncrementalModeAddsTheIncrementInPlace) {
  model->fe().strain_update_mode = 1;
  ZKElementState s;
  s.create_mater_points(interval(1, 1), &g(), &element(1), material, 1);
  RCV strain = vec({0.25}), increment = vec({0.5}), stress;
  EXPECT_EQ(s.calculate_response(material, 1, strain, increment, kTrial, stress, 0, 0), 42.0);
  EXPECT_EQ(strain(1), 0.75);
  EXPECT_EQ(stress(1), 0.75);
}

// Total mode: every computation restarts from a re-initialised state with the sum of the
// accepted increments, as a trial.
TEST_F(ElementStateTest, TotalModeRestartsFromAcceptedIncrements) {
  model->fe().strain_update_mode = 0;
  ZKElementState s;
  s.create_mater_points(interval(1, 1), &g(), &element(1), material, 0);
  const RCV increment = vec({0.5});
  auto compute = [&](ZKMaterial::UpdateFlag flag) {
    RCV strain = vec({0.0}), inc = increment, stress;
    s.calculate_response(material, 1, strain, inc, flag, stress, 0, 0);
    return stress(1);
  };
  EXPECT_EQ(compute(kTrial), 0.5);
  EXPECT_EQ(compute(kTrial), 0.5);
  EXPECT_EQ(material.last_flag, kTrial);
  EXPECT_EQ(compute(kCommit), 0.5);
  const AO_RM<RCV, RCV&>* old = nullptr;
  int index = -1;
  get_object_ptr(s.data_heap, ZK_EPS_INI_OLD_HEAP_NAME, index, old, -1, 0);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ((*old)(1)(1), 0.5);
  // strain + 2 x increment, from a state with no commits (the material was reset).
  EXPECT_EQ(compute(kTrial), 1.0);
  EXPECT_EQ(state_of(s.get_mater_point(1)).count(), 0.0);
}

// The element computation's constants carry the model's mode: both modes answer with them
// as without; constants without a mode (-1) leave it to the model.
TEST_F(ElementStateTest, ConstantsCarryTheStrainModeOfTheModel) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    model->fe().strain_update_mode = mode;
    ZKPointConstants found = ZKPointConstants::of(model->as_model(), group, 1);
    EXPECT_EQ(found.strain_update_mode, mode);
    ZKPointConstants without_mode = found;
    without_mode.strain_update_mode = -1;
    ZKElementState with, without, plain;
    for (ZKElementState* s : {&with, &without, &plain})
      s->create_mater_points(interval(1, 1), &g(), &element(1), material, mode);
    for (const ZKMaterial::UpdateFlag flag : {kCommit, kTrial, kCommit}) {
      RCV strain[3] = {vec({0.25}), vec({0.25}), vec({0.25})}, increment[3] = {vec({0.5}), vec({0.5}), vec({0.5})};
      RCV stress[3];
      with.calculate_response(material, 1, strain[0], increment[0], flag, stress[0], found);
      without.calculate_response(material, 1, strain[1], increment[1], flag, stress[1], without_mode);
      plain.calculate_response(material, 1, strain[2], increment[2], flag, stress[2], 0, 0);
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(strain[k](1), strain[2](1));
        EXPECT_EQ(stress[k](1), stress[2](1));
      }
    }
    // Another mode in the model than in the constants: the constants' is taken.
    model->fe().strain_update_mode = 2;
    RCV strain = vec({0.0}), increment = vec({0.5}), stress;
    EXPECT_NO_THROW(with.calculate_response(material, 1, strain, increment, kTrial, stress, found));
    EXPECT_TRUE(is_assertion(
        raised_by([&] { without.calculate_response(material, 1, strain, increment, kTrial, stress, without_mode); }),
        "0"));
  }
}

TEST_F(ElementStateTest, UnknownStrainModeRaises) {
  model->fe().strain_update_mode = 2;
  ZKElementState s;
  s.create_mater_points(interval(1, 1), &g(), &element(1), material, 1);
  RCV strain = vec({0.0}), increment = vec({0.5}), stress;
  EXPECT_TRUE(is_assertion(raised_by([&] { s.calculate_response(material, 1, strain, increment, kTrial, stress, 0, 0); }), "0"));
}

// A point index without a material point is refused by either entry in either mode, the
// strain left as it was.
TEST_F(ElementStateTest, MissingPointRaisesInEveryEntry) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    model->fe().strain_update_mode = mode;
    const ZKPointConstants constants = ZKPointConstants::of(model->as_model(), group, 1);
    ZKElementState s;
    s.create_mater_points(interval(1, 1), &g(), &element(1), material, 1);
    RCV strain = vec({0.25}), increment = vec({0.5}), stress;
    EXPECT_TRUE(is_assertion(
        raised_by([&] { s.calculate_response(material, 2, strain, increment, kTrial, stress, constants); }),
        "mater_point != NULL"));
    EXPECT_TRUE(is_assertion(raised_by([&] { s.calculate_response(material, 2, strain, increment, kTrial, stress, 0, 0); }),
                             "mater_point != NULL"));
    EXPECT_EQ(strain(1), 0.25);
  }
}

struct SigmaCase {
  const char* name;
  int material_ideal;
  std::vector<double> stress;  // the material's vector
  int asked;
  std::vector<double> expected;
};
void PrintTo(const SigmaCase& c, std::ostream* os) { *os << c.name; }

// Plane strain order (xx, yy, xy, zz); 3D order (xx, yy, zz, xy, yz, xz).
const std::vector<SigmaCase> kSigma = {
    {"plane_strain_as_plane_stress", 2, {1, 2, 3, 4}, 1, {1, 2, 3}},
    {"plane_strain_as_three_d", 2, {1, 2, 3, 4}, 4, {1, 2, 4, 3, 0, 0}},
    {"three_d_as_plane_strain", 4, {1, 2, 3, 4, 5, 6}, 2, {1, 2, 4, 3}},
    {"shell_as_three_d", 5, {1, 2, 3, 4, 5}, 4, {1, 2, 0, 3, 5, 4}},
    {"same_idealisation", 1, {7, 8, 9}, 1, {7, 8, 9}},
};

class ElementSigma : public ElementStateTest, public ::testing::WithParamInterface<SigmaCase> {};
TEST_P(ElementSigma, MapsThroughGenericComponents) {
  const SigmaCase& c = GetParam();
  CountingMaterial m(static_cast<int>(c.stress.size()), c.material_ideal);
  ZKMaterPoint p(m, g().group_id, element(1).element_id, 1, 1);
  state_of(&p).stress() = vec(c.stress);
  ZKElementState s;
  RCV out;
  EXPECT_EQ(s.get_element_sigma(m, p, out, static_cast<ZKStressIdealisationParams::IdealParam>(c.asked)), 1);
  ASSERT_EQ(out.rows(), static_cast<int>(c.expected.size()));
  for (int i = 1; i <= out.rows(); ++i) EXPECT_EQ(out(i), c.expected[i - 1]) << i;
}
INSTANTIATE_TEST_SUITE_P(Cases, ElementSigma, ::testing::ValuesIn(kSigma),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementStateTest, SigmaOfMaterialWithoutStressIsZero) {
  material.has_stress = false;
  ZKElementState s;
  s.create_mater_points(interval(1, 1), &g(), &element(1), material, 1);
  RCV out = vec({5, 5});
  EXPECT_EQ(s.get_element_sigma(material, 1, out, ZKIdealisationTypes::PLANE_STRESS), 0);
  ASSERT_EQ(out.rows(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(out(i), 0.0);
}

// A smeared reinforcement state: one stress along its direction (1, 1, 0), unnormalised.
class DirectedState : public CountingState {
 public:
  DirectedState() : CountingState(1), direction(3, 1) { direction(1, 1) = direction(2, 1) = 1.0; }
  const RM* reinforcement_direction() const override { return &direction; }
  RM direction;
};
class DirectedMaterial : public CountingMaterial {
 public:
  DirectedMaterial() : CountingMaterial(1, 0) {}
  ZKMaterState* create_state() const override { return new DirectedState; }
};

// A combined state holds its components' states; the combined material names their
// materials (the model's materials 2 and 3).
class TwoComponentState : public CountingState {
 public:
  TwoComponentState(ZKMaterState* a, ZKMaterState* b) : CountingState(3), parts{a, b} {}
  int combined_component_count() const override { return 2; }
  ZKMaterState* combined_component_state(int i) override { return i >= 1 && i <= 2 ? parts[i - 1] : nullptr; }
  ZKMaterState* parts[2];
};
class TwoComponentMaterial : public CountingMaterial {
 public:
  TwoComponentMaterial(ZKMaterState* a, ZKMaterState* b) : CountingMaterial(3, 1), a(a), b(b) {}
  ZKMaterState* create_state() const override { return new TwoComponentState(a, b); }
  int combined_component_material(int i) const override { return i + 1; }
  ZKMaterState *a, *b;
};

// p = (d1 d1, d2 d2, d3 d3, d1 d2, d2 d3, d1 d3) s with d = (1, 1, 0)/sqrt(2), s = 2.
TEST_F(ElementStateTest, SmearedReinforcementStressAlongItsDirection) {
  DirectedMaterial m;
  ZKMaterPoint p(m, g().group_id, element(1).element_id, 1, 1);
  state_of(&p).stress()(1) = 2.0;
  ZKElementState s;
  RCV out;
  EXPECT_EQ(s.get_element_sigma(m, p, out, ZKIdealisationTypes::THREE_D), 1);
  ASSERT_EQ(out.rows(), 6);
  const double expected[6] = {1, 1, 0, 1, 0, 0};
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(out(i), expected[i - 1], 1e-15) << i;
}

// A combined material adds up the stresses of its components' states.
TEST_F(ElementStateTest, CombinedMaterialAddsComponentStresses) {
  static CountingMaterial a(3, 1), b(3, 1);
  static CountingState sa(3), sb(3);
  sa.stress() = vec({1, 2, 3});
  sb.stress() = vec({10, 20, 30});
  model->add_material(&a);  // materials 2 and 3, after the fixture's
  model->add_material(&b);
  TwoComponentMaterial combined(&sa, &sb);
  ZKMaterPoint p(combined, g().group_id, element(1).element_id, 1, 1);
  ZKElementState s;
  RCV out;
  EXPECT_EQ(s.get_element_sigma(combined, p, out, ZKIdealisationTypes::PLANE_STRESS), 1);
  EXPECT_EQ(out(1), 11.0);
  EXPECT_EQ(out(2), 22.0);
  EXPECT_EQ(out(3), 33.0);
  EXPECT_EQ(sa.stress()(1), 1.0);  // the borrowed states are still there
}

TEST_F(ElementStateTest, InitialStrainIncrementAndItsSum) {
  ZKElementState s;
  s.create_mater_points(interval(1, 1), &g(), &element(1), material, 1);
  auto vector_named = [&](const char* name) -> RCV* {
    int index = -1;
    ZKObject* o = get_object_ptr(s.data_heap, name, index, -1, 0);
    return o != nullptr ? dynamic_cast<RCV*>(o) : nullptr;
  };
  model->fe().strain_update_mode = 1;
  s.add_initial_field_variable(1, vec({0.3}), kCommit);
  ASSERT_NE(vector_named(ZK_D_EPS_INI_NAME), nullptr);
  EXPECT_EQ((*vector_named(ZK_D_EPS_INI_NAME))(1), 0.3);
  EXPECT_EQ(vector_named(ZK_EPS_INI_NAME), nullptr);
  model->fe().strain_update_mode = 0;
  s.add_initial_field_variable(1, vec({0.2}), kTrial);
  EXPECT_EQ((*vector_named(ZK_EPS_INI_NAME))(1), 0.0);
  s.add_initial_field_variable(1, vec({0.2}), kCommit);
  EXPECT_EQ((*vector_named(ZK_EPS_INI_NAME))(1), 0.2);
  EXPECT_EQ((*vector_named(ZK_D_EPS_INI_NAME))(1), 0.0);
  s.reset();
  EXPECT_EQ(s.data_heap.GetSize(), 0);
}

TEST_F(ElementStateTest, PointEntriesReachThePoint) {
  ZKElementState s;
  s.create_mater_points(interval(1, 2), &g(), &element(1), material, 1);
  EXPECT_EQ(s.get_data(2, "COUNT", 0), s.get_mater_point(2)->state->get_data(3));
  EXPECT_EQ(s.get_data(3, "COUNT", 0), nullptr);
  RM D;
  s.predictor_stiff(1, material, D, ZK_SECANT_STIFFNESS_REQUEST);
  EXPECT_EQ(D(1, 1), 3.0);
  ZKElementState copy(s);
  EXPECT_NE(copy.get_mater_point(1), s.get_mater_point(1));
  EXPECT_EQ(copy.get_mater_point(2)->integ_point, 2);
}

// The element answers the number of points of its state (the highest point made).
TEST_F(ElementStateTest, ElementCountsThePointsOfItsState) {
  auto* made = new ZKElementState;
  made->create_mater_points(interval(2, 3), &g(), &element(2), material, 1);
  EXPECT_EQ(made->get_mater_point(1), nullptr);
  element(2).set_element_state(static_cast<ZKObject*>(made));
  EXPECT_EQ(element(2).get_num_mpoints(), 3);
}

// Two real and six virtual points: the virtual ones borrow the secant stiffness of a real point.
TEST_F(ElementStateTest, VirtualPointsBorrowSecantStiffness) {
  model->fe().strain_update_mode = 1;
  CountingMaterial m(2, 4);
  m.E = 4.0;
  ZKElementStateWithVirtualPoints s;
  s.set(6);
  s.create_mater_points(interval(1, 8), &g(), &element(1), m, 1);
  EXPECT_EQ(s.get_num_mpoints(), 2);
  // A real point remembers its increment for the virtual ones.
  RCV strain = vec({0.0, 0.0}), increment = vec({0.1, 0.2}), stress;
  s.calculate_response(m, 2, strain, increment, kTrial, stress, 1, 0);
  // Virtual point 5 with b = 2: 3 E (secant) times strain + increment of point 2.
  RCV vstrain = vec({1.0, 0.0}), vinc = vec({0, 0}), vstress;
  EXPECT_EQ(s.calculate_response(m, 5, vstrain, vinc, kTrial, vstress, 2, 0), 0.0);
  EXPECT_DOUBLE_EQ(vinc(2), 0.2);
  EXPECT_DOUBLE_EQ(vstrain(1), 1.1);
  EXPECT_DOUBLE_EQ(vstress(1), 12.0 * 1.1);
  EXPECT_DOUBLE_EQ(vstress(2), 12.0 * 0.2);
  // b <= 0 keeps the matrix the last virtual point of this thread left.
  RCV w = vec({1.0, 1.0}), winc = vec({0, 0}), wstress;
  s.calculate_response(m, 6, w, winc, kTrial, wstress, -2, 0);
  EXPECT_DOUBLE_EQ(wstress(1), 12.0 * 1.1);
}

// The accepted increments are summed after the last point of a committed pass.
TEST_F(ElementStateTest, VirtualPointStateAcceptsIncrementsAfterLastPoint) {
  model->fe().strain_update_mode = 1;
  CountingMaterial m(1, 4);
  ZKElementStateWithVirtualPoints s;
  s.set(1);
  s.create_mater_points(interval(1, 3), &g(), &element(1), m, 1);
  ASSERT_EQ(s.get_num_mpoints(), 2);
  for (int ip = 1; ip <= 3; ++ip) {
    RCV strain = vec({0.0}), increment = vec({0.5}), stress;
    s.calculate_response(m, ip, strain, increment, kCommit, stress, ip <= 2 ? 1 : 1, 0);
  }
  const AO_RM<RCV, RCV&>* old = nullptr;
  int index = -1;
  get_object_ptr(s.data_heap, ZK_EPS_INI_OLD_HEAP_NAME, index, old, -1, 0);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ((*old)(1)(1), 0.5);
  EXPECT_EQ((*old)(2)(1), 0.5);
  ZKElementStateWithVirtualPoints copy(s);
  EXPECT_EQ(copy.virtual_points, 1);
  const auto bytes = store([&](CArchive& ar) { s.Serialize(ar); });
  ZKElementStateWithVirtualPoints back;
  load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.virtual_points, 1);
  EXPECT_EQ(back.get_num_mpoints(), 2);
}

}  // namespace
