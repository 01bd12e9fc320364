// The integration-point results of the elastic materials read a point's state in a model:
// the total stress and strain (no element loads: the state's vectors) and the von Mises
// equivalent of the stress.
#include <gtest/gtest.h>

#include "../ZKFEModel64/MaterialModelFixture.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElemIntPointVonMisesStress.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKStructures/ZKElemIntPointTotalResults.h"

namespace {

using namespace zk_mat_test;

class ElasticResultsTest : public MaterialModelTest {
 protected:
  void SetUp() override {
    MaterialModelTest::SetUp();
    group = model->add_group(10, {100}, 5);
    model->add_material(&material);
    ZKElementState* state = new ZKElementState;
    ZKInterval<int> points;
    points.from = 1;
    points.to = 2;
    points.by = 1;
    state->create_mater_points(points, &model->group(group), &model->element(group, 1), material, 0);
    model->element(group, 1).set_element_state(static_cast<ZKObject*>(state));
    // eps_xx = 1e-3 alone: sigma = (d, f, f, 0, 0, 0) 1e-3 with d = 30000 * 0.8 / 0.72 and f = d / 4.
    const double inc[] = {1e-3, 0, 0, 0, 0, 0};
    RCV s;
    material.calculate_response(RCV(6, inc), ZKMaterial::UPDATE_STATE, *state->get_mater_point(1), s);
  }
  AB_UM<int, int> key(int ip) {
    AB_UM<int, int> ids;
    ids.AddF(group);
    ids.AddF(1);
    ids.AddF(ip);
    return ids;
  }
  ZK3DElastIsotropic material{30000.0, 0.2, 0.0, 0.0};
  int group = 0;
  const double d = 30000.0 * 0.8 / 0.72;
};

TEST_F(ElasticResultsTest, TotalStressAndStrainAreCopiesOfTheState) {
  ZKElemIntPointTotalStress stress;
  ZKElemIntPointTotalStrain strain;
  unsigned int status = 9, depth = 0;
  AB_UM<int, int> ids = key(1);
  const RCVD* s = dynamic_cast<const RCVD*>(stress.access_data(ids, status, depth));
  ASSERT_NE(s, nullptr) << status << " " << depth;
  EXPECT_EQ(status, 2u);
  EXPECT_NEAR((*s)(1), d * 1e-3, 1e-9);
  EXPECT_NEAR((*s)(2), 0.25 * d * 1e-3, 1e-9);
  const RCVD* e = dynamic_cast<const RCVD*>(strain.access_data(ids, status, depth));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ((*e)(1), 1e-3);
  EXPECT_EQ(std::string(stress.label().GetString()), "TOTAL_STRESS");
  EXPECT_EQ(stress.identification(), 5u);
  EXPECT_EQ(strain.identification(), 6u);

  AB_UM<int, int> beyond = key(3);
  EXPECT_EQ(stress.access_data(beyond, status, depth), nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(depth, 3u);
}

TEST_F(ElasticResultsTest, VonMisesOfTheStateStress) {
  // Two equal lateral stresses f and sigma_xx = d: sqrt(0.5 (2 (d - f)^2)) = d - f = 0.75 d.
  ZKElemIntPointVonMisesStress von_mises;
  unsigned int status = 9, depth = 0;
  AB_UM<int, int> ids = key(1);
  const RCVD* v = dynamic_cast<const RCVD*>(von_mises.access_data(ids, status, depth));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(status, 2u);
  EXPECT_NEAR((*v)(1), 0.75 * d * 1e-3, 1e-9);
  // The untouched second point has no stress.
  AB_UM<int, int> second = key(2);
  v = dynamic_cast<const RCVD*>(von_mises.access_data(second, status, depth));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ((*v)(1), 0.0);
  EXPECT_EQ(std::string(von_mises.item_label(1).GetString()), "SigmaV");
}

}  // namespace

namespace {

class PlaneRequestTest : public MaterialModelTest {
 protected:
  void SetUp() override {
    MaterialModelTest::SetUp();
    group = model->add_group(20, {300}, 1);  // a plane element idealisation
    model->add_material(&material);
    point = std::make_unique<ZKMaterPoint>(material, SId<int, int, ZKElementGroup>(model->group(group).group_id),
                                           SId<int, int, ZKElement>(model->element(group, 1).element_id), 1, 0);
  }
  ZK3DElastIsotropic material{30000.0, 0.2, 0.0, 0.0};
  std::unique_ptr<ZKMaterPoint> point;
  int group = 0;
};

TEST_F(PlaneRequestTest, ThreeComponentsOfAPlaneElementArePlaneStress) {
  // Plane stress, E 30000, nu 0.2: E / (1 - nu^2) = 31250, nu E / (1 - nu^2) = 6250, G = 12500.
  RM K(3, 3);
  material.elast_stiff(*point, K);
  EXPECT_NEAR(K(1, 1), 31250.0, 1e-8);
  EXPECT_NEAR(K(1, 2), 6250.0, 1e-8);
  EXPECT_NEAR(K(3, 3), 12500.0, 1e-8);
  const double inc[] = {1e-3, 0.0, 0.0};
  RCV s;
  material.calculate_response(RCV(3, inc), ZKMaterial::UPDATE_STATE, *point, s);
  EXPECT_NEAR(s(1), 31.25, 1e-9);
  EXPECT_NEAR(s(2), 6.25, 1e-9);
  EXPECT_NEAR(s(3), 0.0, 1e-12);
  const RCV& sigma = *dynamic_cast<RCV*>(static_cast<ZKMaterState*>(point->state)->get_data("STRESS", 0));
  EXPECT_NEAR(sigma(3), 0.0, 1e-9);
  // The call's idealisation is not stored in the material.
  EXPECT_EQ(material.ideal_type, ZKIdealisationTypes::THREE_D);
}

}  // namespace
