// The initial loads at a section point of the nonlinear beams, as their idealisations
// give them: the initial strain's components 11, 12, 13 (X, XY and XZ of the load), the
// thermal strain on 11 alone from the temperature at the point (the corners' values over
// the section of the 3D beam, the nodes' values along the 1D beam), the initial stresses,
// and the stresses D eps0 that those strains release, less a cable prestress.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKModuleStateData.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKElements/ZKBeamNL_3D.h"
#include "ZKEngineModelTest.h"
#include "ZKExternalCable/ZKExternalCableLoads.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRaised.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"

namespace {

constexpr double kTol = 1e-12;
constexpr double E = 30000.0, G = 12000.0, alpha = 1e-5;

void append(ZKElementObjectList& list, ZKObject* object) {
  list.SetSize(list.GetSize() + 1, -1);
  list.GetAtF(list.GetSize()) = object;
}

template <class Load>
Load* uniform(const std::vector<double>& values) {
  auto* load = new Load;
  load->allocate_values_in_IP(0, static_cast<int>(values.size()));
  for (int k = 1; k <= static_cast<int>(values.size()); ++k) load->uniform_values(k) = values[k - 1];
  return load;
}

ZKElementTemperatureLoad* temperature(double value, const std::vector<double>& nodes) {
  auto* load = new ZKElementTemperatureLoad;
  load->value = value;
  load->node_values.SetSize(static_cast<int>(nodes.size()), -1);
  for (int k = 1; k <= static_cast<int>(nodes.size()); ++k) load->node_values(k) = nodes[k - 1];
  return load;
}

// One section point of either beam: the temperature it sees from a load of the node
// values and the calls of its idealisation's members there.
struct BeamPoint {
  const char* name;
  std::vector<double> temperature_nodes;
  double T;  // T0 = 5 plus the interpolated node values
  std::function<int(ZKElementObjectList&, ZKElementObjectList&, double, RCV&)> add_strains;
};

// The 3D beam at (s, t) = (0.4, 0.5) with station weights h = (0.2, 0.3, 0.5): the upper
// corners (1, 2) of station k at 20 k, the lower ones at 0, and a thirteenth value that
// no corner takes; the bilinear weights of the upper corners sum to (1 + t) / 2 = 0.75,
// so T = 5 + 0.75 (0.2 20 + 0.3 40 + 0.5 60) = 39.5. The 1D beam at h = (0.25, 0.75) with
// node values 10 and 30: T = 5 + 2.5 + 22.5 = 30.
std::vector<BeamPoint> beam_points(ZKIsoIdealisation<BEAM_NL_3D>& beam3, ZKIsoIdealisation<BEAM_NL_1D>& beam1) {
  auto h3 = std::make_shared<RCV>(3);
  (*h3)(1) = 0.2, (*h3)(2) = 0.3, (*h3)(3) = 0.5;
  auto h1 = std::make_shared<RCV>(2);
  (*h1)(1) = 0.25, (*h1)(2) = 0.75;
  return {{"3D beam",
           {20, 20, 0, 0, 40, 40, 0, 0, 60, 60, 0, 0, 1000},
           39.5,
           [&beam3, h3](ZKElementObjectList& current, ZKElementObjectList& total, double f, RCV& eps) {
             AB_UM<double, double> scratch;
             return beam3.add_initial_strains(current, total, *h3, 0.4, 0.5, alpha, f, 2, scratch, eps);
           }},
          {"1D beam", {10, 30}, 30.0,
           [&beam1, h1](ZKElementObjectList& current, ZKElementObjectList& total, double f, RCV& eps) {
             AB_UM<double, double> scratch;
             return beam1.add_initial_strains(current, total, *h1, alpha, f, 2, scratch, eps);
           }}};
}

// With the factor 2: eps = 2 (1e-3 + alpha T, 2e-3, 3e-3), the thermal strain recorded
// negated for point 2 with one component; the other components of the load (Y, Z, YZ)
// reach no component. A factor of 1e-10 adds nothing; neither does a list without loads.
TEST(BeamNLInitialLoads, InitialStrainAndTemperatureOfTheSectionPoint) {
  ZKIsoIdealisation<BEAM_NL_3D> beam3;
  ZKIsoIdealisation<BEAM_NL_1D> beam1;
  for (const BeamPoint& p : beam_points(beam3, beam1)) {
    SCOPED_TRACE(p.name);
    ZKElementObjectList current, total, none;
    append(current, uniform<ZKElementInitialStrainLoad>({1e-3, 5.0, 7.0, 2e-3, 9.0, 3e-3}));
    ZKElementTemperatureLoad* load = temperature(5.0, p.temperature_nodes);
    append(current, load);
    append(total, temperature(0.0, {}));
    RCV eps(3);
    eps.zero();
    EXPECT_EQ(p.add_strains(current, total, 2.0, eps), 1);
    const double thermal = 2.0 * alpha * p.T;
    EXPECT_NEAR(eps(1), 2e-3 + thermal, kTol);
    EXPECT_NEAR(eps(2), 4e-3, kTol);
    EXPECT_NEAR(eps(3), 6e-3, kTol);
    ASSERT_GE(load->eps_T_ini.GetSize(), 2);
    ASSERT_EQ(load->eps_T_ini(2).GetSize(), 1);
    EXPECT_NEAR(load->eps_T_ini(2)(1), -thermal, kTol);
    RCV kept(3);
    for (int i = 1; i <= 3; ++i) kept(i) = 0.5;
    EXPECT_EQ(p.add_strains(current, total, 1e-10, kept), 0);
    EXPECT_EQ(p.add_strains(none, none, 1.0, kept), 0);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(kept(i), 0.5);
  }
}

// The initial stress's X, XY and XZ by the factor -1 added to the point's three stresses.
TEST(BeamNLInitialLoads, InitialStressTakesTheSectionComponents) {
  ZKIsoIdealisation<BEAM_NL_3D> beam3;
  ZKIsoIdealisation<BEAM_NL_1D> beam1;
  ZKElementObjectList list;
  append(list, uniform<ZKElementInitialStressLoad>({1, 2, 3, 4, 5, 6}));
  AB_UM<double, double> scratch;
  RCV s3(3), s1(3);
  for (int i = 1; i <= 3; ++i) s3(i) = s1(i) = 10.0;
  EXPECT_EQ(beam3.add_initial_stresses(list, -1.0, 1, scratch, s3), 1);
  EXPECT_EQ(beam1.add_initial_stresses(list, -1.0, 1, scratch, s1), 1);
  const double expected[3] = {9.0, 6.0, 4.0};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(s3(i), expected[i - 1]);
    EXPECT_EQ(s1(i), expected[i - 1]);
  }
}

// A 3D beam (group 1, from x = 2 to 0, section 0.3 x 0.5 in two height cells) and a
// beam-bar (group 2), both of the elastic material E 30000, MU 0.25 (G 12000), ALPHA 1e-5.
class BeamNLReleasedStress : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKBeamNLInitialLoadsTestHost");
      return true;
    }();
    (void)registered;
    EngineModelTest::SetUp();
    // The elastic material comes from its plug-in.
    input.set("DLL TYPE \"ZKMaterials_Basic\" LOAD\n");
    ASSERT_LT(zk_test::raised_by([&] { model->process_zelto_format(); }).number, 0);
    const double corner[4][2] = {{0.15, 0.25}, {-0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}};
    std::string joints = "JOINT COORDINATES";
    auto node = [&](int id, double x, double y, double z) {
      joints += " " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
    };
    const double xs[3] = {2.0, 0.0, 1.0};
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 4; ++c) node(4 * k + c + 1, xs[k], corner[c][0], corner[c][1]);
      node(13 + k, xs[k], 0.0, 0.0);
    }
    node(16, 2.0, 5.0, 0.0);
    node(17, 0.0, 5.0, 0.0);
    std::string incidences = "ELEMENT INCIDENCES NNODES 15 1";
    for (int i = 1; i <= 15; ++i) incidences += " " + std::to_string(i);
    input.set(
        "TASK DIMENSION 3\n" + joints +
        "\nELEMENT TYPE ID 1 NAME \"BEAMS\" PREPARE_CALCULATION TYPE \"ZKBeamNL\" LINEAR\n"
        "ELEMENT TYPE ID 2 NAME \"BARS\" TYPE \"ZKIsoBeamBar2\" LINEAR\n"
        "GEOMETRY ID 1 NAME \"beam\" TYPE \"Beam3D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 1 VALUES 1 "
        "NUMBER_OF_IPS_IN_R 2 ;\n"
        "GEOMETRY ID 2 NAME \"bar\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 1 VALUES 1 "
        "NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"0.3\" CS_HEIGHT_EQN \"0.5\" VT_X_EQN \"0\" VT_Y_EQN \"0\" "
        "VT_Z_EQN \"1\" ;\n"
        "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25 ALPHA 1e-5\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
        incidences +
        "\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 2\nELEMENT INCIDENCES NNODES 2 1 16 17\n");
    const zk_test::Raised r = zk_test::raised_by([&] { model->process_zelto_format(); });
    ASSERT_LT(r.number, 0) << r.text << input.err.str();
  }
  // The element of group g with its material points, and point 1 of it.
  ZKElement& element(int g) {
    ZKElementGroup& group = model->element_groups(g);
    ZKElement& e = group.elements(1);
    if (e.element_state() == nullptr) group.get_element_type(model.get())->create_element_state(&group, &e, 0);
    return e;
  }
  ZKMaterPoint& point(int g) {
    auto* state = dynamic_cast<ZKElementState*>(element(g).element_state());
    EXPECT_NE(state, nullptr);
    return *state->get_mater_point(1);
  }
  ZKBeamNL_3D& beam3() { return *dynamic_cast<ZKBeamNL_3D*>(model->element_groups(1).get_element_type(model.get())); }
  ZKBeamNL_1D& beam1() { return *dynamic_cast<ZKBeamNL_1D*>(model->element_groups(2).get_element_type(model.get())); }
  zk_test::TextInput input;
};

// An initial strain (1e-3, 2e-3, 3e-3) releases the stresses (E 1e-3, G 2e-3, G 3e-3) =
// (30, 24, 36) at a point of either beam, the strains returned as they were taken; a
// cable prestress of 5 comes off the first stress. A factor not above 1e-10 leaves both
// vectors as they were.
TEST_F(BeamNLReleasedStress, InitialStrainReleasesTheElasticStresses) {
  ASSERT_FALSE(HasFatalFailure());
  ZKMaterial& material = *model->get_material_ptr(1);
  for (const bool cable : {false, true})
    for (int g : {1, 2}) {
      SCOPED_TRACE(std::string(g == 1 ? "3D beam" : "1D beam") + (cable ? " with cable" : ""));
      ZKElement& e = element(g);
      ZKElementObjectList list;
      append(list, uniform<ZKElementInitialStrainLoad>({1e-3, 0, 0, 2e-3, 0, 3e-3}));
      if (cable) {
        auto* prestress = new ZKExternalCablePrestress;
        prestress->prestress = 5.0;
        append(list, prestress);
      }
      AB_UM<double, double> scratch;
      RM D(3, 3);
      RCV h(g == 1 ? 3 : 2), eps0(3), sigma(3);
      h.zero();
      h(1) = 1.0;
      sigma.zero();
      auto release = [&](double f) {
        return g == 1 ? beam3().add_stresses_from_initial_strains_and_temperature_load(
                            material, point(g), list, e.total_data_list(), h, 0.0, 0.0, alpha, D, eps0, f, 1, scratch,
                            sigma)
                      : beam1().add_stresses_from_initial_strains_and_temperature_load(
                            material, point(g), list, e.total_data_list(), h, alpha, D, eps0, f, 1, scratch, sigma);
      };
      ASSERT_EQ(release(1.0), 1);
      const double expected[3] = {E * 1e-3 - (cable ? 5.0 : 0.0), G * 2e-3, G * 3e-3};
      const double strains[3] = {1e-3, 2e-3, 3e-3};
      for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(sigma(i), expected[i - 1], 1e-9) << i;
        EXPECT_NEAR(eps0(i), strains[i - 1], kTol) << i;
      }
      EXPECT_EQ(release(1e-10), 0);
      for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(sigma(i), expected[i - 1], 1e-9) << i;
        EXPECT_NEAR(eps0(i), strains[i - 1], kTol) << i;
      }
    }
}

// The 3D beam's upper corners at 20 and its lower ones at 0: T = 10 (1 + t) over the
// section, so the point at height t takes the stress E alpha 10 (1 + t) = 3 (1 + t), the
// curvature's share of which is linear in t; the width coordinate s does not count.
TEST_F(BeamNLReleasedStress, TemperatureOverTheHeightReleasesStressesLinearInT) {
  ASSERT_FALSE(HasFatalFailure());
  ZKMaterial& material = *model->get_material_ptr(1);
  ZKElement& e = element(1);
  append(e.data_list(), temperature(0.0, {20, 20, 0, 0, 20, 20, 0, 0, 20, 20, 0, 0}));
  append(e.total_data_list(), temperature(0.0, {}));
  RCV h(3);
  h(1) = 0.1, h(2) = 0.6, h(3) = 0.3;
  struct Case {
    double s, t;
  };
  for (const Case& c : {Case{0.0, -1.0}, Case{0.7, -0.5}, Case{-0.3, 0.0}, Case{0.5, 0.5}, Case{-1.0, 1.0}}) {
    SCOPED_TRACE(c.t);
    AB_UM<double, double> scratch;
    RM D(3, 3);
    RCV eps0(3), sigma(3);
    sigma.zero();
    EXPECT_EQ(beam3().add_stresses_from_initial_strains_and_temperature_load(
                  material, point(1), e.data_list(), e.total_data_list(), h, c.s, c.t, alpha, D, eps0, 1.0, 1,
                  scratch, sigma),
              1);
    EXPECT_NEAR(sigma(1), E * alpha * 10.0 * (1.0 + c.t), 1e-9);
    EXPECT_NEAR(sigma(2), 0.0, 1e-12);
    EXPECT_NEAR(sigma(3), 0.0, 1e-12);
  }
}

}  // namespace
