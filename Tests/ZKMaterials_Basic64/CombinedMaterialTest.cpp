// Combined materials read in a structural model: two uniaxial elastic components
// (E 1000, rho 10 and E 3000, rho 20) mixed 0.3 / 0.7, their parameters, results and
// state items, and the soil material's static and transport components.
#include <gtest/gtest.h>

#include <string>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKMaterial/ZKCombinedMaterial/ZKCombinedMaterial.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

namespace {

constexpr const char* kComponents =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1000 RHO 10\n"
    "MATERIAL ID 2 TYPE \"ZK1DElastIsotropic\" E 3000 RHO 20\n";

class CombinedMaterialTest : public StructuresInputTest {
 protected:
  template <class T = ZKCombinedMaterial>
  T* read_material(const std::string& text, int internal = 3) {
    raised = run(std::string(kComponents) + text);
    if (raised.number != -1) return nullptr;
    return dynamic_cast<T*>(model->get_material_ptr(internal));
  }
  static double stress_of(ZKMaterState* state) {
    return (*dynamic_cast<RCV*>(state->get_data("STRESS", 0)))(1);
  }
  zk_test::Raised raised;
};

// de = 1e-3: the components give 1 and 3, the mixture 0.3 + 2.1 = 2.4; every stiffness
// 0.3 1000 + 0.7 3000 = 2400; the weight density 0.3 10 + 0.7 20 = 17. Each component
// keeps its own committed stress.
TEST_F(CombinedMaterialTest, WeightedResponseOfTwoElasticComponents) {
  ZKCombinedMaterial* mix = read_material("MATERIAL ID 3 TYPE \"ZKCombinedMaterial\" COMPONENT 1 RATIO 0.3 COMP 2 RATIO 0.7\n");
  ASSERT_NE(mix, nullptr) << raised.text;
  ASSERT_EQ(mix->number_of_components(), 2);
  ZKSimpleMaterPoint point(*mix, 1.0);
  RCV de(1), s;
  de(1) = 1e-3;
  mix->calculate_response(de, ZKMaterial::UPDATE_STATE, point, s);
  ASSERT_EQ(s.rows(), 1);
  EXPECT_NEAR(s(1), 2.4, 1e-12);
  auto& state = dynamic_cast<ZKCombinedMaterState&>(*static_cast<ZKMaterState*>(point.state));
  EXPECT_NEAR(stress_of(state.component(1)), 1.0, 1e-12);
  EXPECT_NEAR(stress_of(state.component(2)), 3.0, 1e-12);
  RM D(1, 1);
  mix->tangent_stiff(point, D);
  EXPECT_NEAR(D(1, 1), 2400.0, 1e-9);
  RM E(1, 1);
  mix->elast_stiff(E);
  EXPECT_NEAR(E(1, 1), 2400.0, 1e-9);
  EXPECT_NEAR(mix->get_weight_density(point), 17.0, 1e-12);
  // The state's items are the components' one after the other.
  EXPECT_EQ(state.get_num_data(), state.component(1)->get_num_data() + state.component(2)->get_num_data());
  EXPECT_EQ(state.get_data(state.component(1)->get_num_data() + 1), state.component(2)->get_data(1));
}

// The combined state's archive brings back every component state.
TEST_F(CombinedMaterialTest, StateArchiveRoundTrip) {
  ZKCombinedMaterial* mix = read_material("MATERIAL ID 3 TYPE \"ZKCombinedMaterial\" COMPONENT 1 RATIO 0.3 COMP 2 RATIO 0.7\n");
  ASSERT_NE(mix, nullptr) << raised.text;
  ZKSimpleMaterPoint point(*mix, 1.0);
  RCV de(1), s;
  de(1) = 1e-3;
  mix->calculate_response(de, ZKMaterial::UPDATE_STATE, point, s);
  auto& state = dynamic_cast<ZKCombinedMaterState&>(*static_cast<ZKMaterState*>(point.state));
  ZKCombinedMaterState back;
  zk_test::load(zk_test::store(state), back);
  ASSERT_EQ(back.components.GetSize(), 2);
  ASSERT_NE(back.component(2), nullptr);
  EXPECT_NEAR(stress_of(back.component(1)), 1.0, 1e-12);
  EXPECT_NEAR(stress_of(back.component(2)), 3.0, 1e-12);
  // A copy owns copies of the component states.
  ZKCombinedMaterState copy(state);
  EXPECT_NE(copy.component(1), state.component(1));
  EXPECT_NEAR(stress_of(copy.component(2)), 3.0, 1e-12);
}

// One component with ratio 1 answers as the component itself.
TEST_F(CombinedMaterialTest, OneComponentIsTheComponent) {
  ZKCombinedMaterial* mix = read_material("MATERIAL ID 3 TYPE \"ZKCombinedMaterial\" COMPONENT 2\n");
  ASSERT_NE(mix, nullptr) << raised.text;
  ZKSimpleMaterPoint point(*mix, 1.0);
  RCV de(1), s;
  de(1) = 2e-3;
  mix->calculate_response(de, ZKMaterial::UPDATE_STATE, point, s);
  EXPECT_NEAR(s(1), 6.0, 1e-12);
  EXPECT_NEAR(mix->get_weight_density(point), 20.0, 1e-12);
}

// COMPONENT 5, COMPONENT 7 RATIO 0.5: ratios 1 and 0.5. Selecting 0 or one beyond the last
// selects component 1. RATIO before any COMPONENT is an input error naming it.
TEST_F(CombinedMaterialTest, ComponentsRatiosAndSelection) {
  ZKCombinedMaterial* mix =
      read_material("MATERIAL ID 3 TYPE \"ZKCombinedMaterial\" COMPONENT 5 COMPONENT 7 RATIO 0.5\n");
  ASSERT_NE(mix, nullptr) << raised.text;
  ASSERT_EQ(mix->number_of_components(), 2);
  EXPECT_EQ(mix->component_ids(1).get_ref_id(), 5);
  EXPECT_EQ(mix->component_ids(2).get_ref_id(), 7);
  EXPECT_EQ(mix->ratios(1), 1.0);
  EXPECT_EQ(mix->ratios(2), 0.5);
  for (double pick : {0.0, 3.0}) {
    double v = pick;
    ASSERT_EQ(mix->get_parameter("COMP", v), 1);
    EXPECT_EQ(v, 1.0);
  }
  double v = 2.0;
  ASSERT_EQ(mix->get_parameter("component", v), 1);
  ASSERT_EQ(mix->get_parameter("RATIO", v), 1);
  EXPECT_EQ(v, 0.5);
  EXPECT_EQ(std::string(mix->item_label(4).GetString()), "Mat. ID");
  EXPECT_EQ(*static_cast<int*>(mix->item_ptr(4)), 7);
  TearDown();
  SetUp();
  EXPECT_EQ(read_material("MATERIAL ID 3 TYPE \"ZKCombinedMaterial\" RATIO 0.5 COMPONENT 1\n"), nullptr);
  EXPECT_EQ(raised.number, 506);
  EXPECT_NE(raised.text.find("RATIO before COMPONENT"), std::string::npos) << raised.text;
}

// The components register their results, the second with "_#1"; the state hands out
// component 2's item for the suffixed name. A suffix for the combined material itself
// is error 103.
TEST_F(CombinedMaterialTest, ResultsUnderTheComponentsNames) {
  ZKCombinedMaterial* mix = read_material("MATERIAL ID 3 TYPE \"ZKCombinedMaterial\" COMPONENT 1 COMPONENT 2\n");
  ASSERT_NE(mix, nullptr) << raised.text;
  mix->register_output_data("");
  EXPECT_GE(model->output_register.find_data_attr("STRESS", "ELEMENT_IPS", -1, 0), 1);
  EXPECT_GE(model->output_register.find_data_attr("STRESS_#1", "ELEMENT_IPS", -1, 0), 1);
  ZKSimpleMaterPoint point(*mix, 1.0);
  auto& state = dynamic_cast<ZKCombinedMaterState&>(*static_cast<ZKMaterState*>(point.state));
  EXPECT_EQ(state.get_data("STRESS_#1", 0), state.component(2)->get_data("STRESS", 0));
  EXPECT_EQ(state.get_data("STRESS", 0), state.component(1)->get_data("STRESS", 0));
  EXPECT_EQ(zk_test::raised_by([&] { mix->register_output_data("_#1"); }).number, 103);
}

// The soil material: the static component alone in the mechanics, with a stress vector of
// three components; its density is the static one's. A static component that is no
// general elastic material fails the check (308); a missing id is an input error.
TEST_F(CombinedMaterialTest, SoilMaterial) {
  // Static: plane stress E 3000, nu 0, rho 30; e_xx = 1e-3 gives (3, 0, 0).
  auto* soil = read_material<ZKSoilCombinedMaterial>(
      "MATERIAL ID 5 TYPE \"ZKPlaneStressElastIsotropic\" E 3000 MU 0 RHO 30\n"
      "MATERIAL ID 3 TYPE \"ZKSoilCombinedMaterial\" STATIC_MATERIAL_ID 5 TRANSPORT_MATERIAL_ID 1\n");
  ASSERT_NE(soil, nullptr) << raised.text;
  EXPECT_EQ(zk_test::raised_by([&] { soil->check(model.get()); }).number, -1);
  ZKSimpleMaterPoint point(*soil, 1.0);
  RCV de(3), s;
  de.zero();
  de(1) = 1e-3;
  soil->calculate_response(de, ZKMaterial::UPDATE_STATE, point, s);
  ASSERT_EQ(s.rows(), 3);
  EXPECT_NEAR(s(1), 3.0, 1e-12);
  EXPECT_NEAR(s(2), 0.0, 1e-12);
  EXPECT_NEAR(soil->get_weight_density(point), 30.0, 1e-12);
  TearDown();
  SetUp();
  auto* bad = read_material<ZKSoilCombinedMaterial>(
      "MATERIAL ID 4 TYPE \"ZKSpringMaterial\" K 5\n"
      "MATERIAL ID 3 TYPE \"ZKSoilCombinedMaterial\" STATIC_MATERIAL_ID 4 TRANSPORT_MATERIAL_ID 1\n");
  ASSERT_NE(bad, nullptr) << raised.text;
  EXPECT_EQ(zk_test::raised_by([&] { bad->check(model.get()); }).number, 308);
  TearDown();
  SetUp();
  EXPECT_EQ(read_material("MATERIAL ID 3 TYPE \"ZKSoilCombinedMaterial\" STATIC_MATERIAL_ID 2\n"), nullptr);
  EXPECT_EQ(raised.number, 506);
}

}  // namespace
