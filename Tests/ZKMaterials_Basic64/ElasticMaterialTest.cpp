// The basic material library: its registered classes, the parameter protocol of the
// general elastic material, the elastic template's responses and the mixed-control
// driver. Expected numbers are Hooke's law, written next to each case.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterialBasicExc.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

using zk_test::raised_by;

using zk_test::EngineInput;

// The engine output goes to a string while the object lives.
class CapturedOutput {
 public:
  CapturedOutput() : saved(ZKZeltoStreams::zkout1_ptr), saved_use_out2(ZKZeltoStreams::use_out2) {
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::use_out2 = 0;
  }
  ~CapturedOutput() {
    ZKZeltoStreams::zkout1_ptr = saved;
    ZKZeltoStreams::use_out2 = saved_use_out2;
  }
  std::string text() const { return out.str(); }

 private:
  std::ostringstream out;
  std::ostream* saved;
  int saved_use_out2;
};

// No model on the thread: the defaults are the SI values.
typedef zk_test::NoModelTest NoModel;

const RCV& stress_of(ZKMaterPoint& point) {
  return *dynamic_cast<RCV*>(static_cast<ZKMaterState*>(point.state)->get_data("STRESS", 0));
}
const RCV& strain_of(ZKMaterPoint& point) {
  return *dynamic_cast<RCV*>(static_cast<ZKMaterState*>(point.state)->get_data("STRAIN", 0));
}

TEST(BasicModule, RegisteredNamesFindTheirClasses) {
  const char* const names[] = {"ZKGeneralElastIsotropic",
                               "ZKGeneralElastState",
                               "ZK1DElastIsotropic",
                               "ZK3DElastIsotropic",
                               "ZKASymElastIsotropic",
                               "ZKPlaneStrainElastIsotropic",
                               "ZKPlaneStressElastIsotropic",
                               "class ZKElastState<class ASig,class AEEps>",
                               "class ZKElastState<class Sig1D,class EEps1D>",
                               "class ZKElastState<class Sig3D,class EEps3D>",
                               "class ZKElastState<class SigPSS,class EEpsPSS>",
                               "class ZKElastState<class SigPST,class EEpsPST>"};
  for (const char* name : names) {
    CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(name, 1);
    ASSERT_NE(record, nullptr) << name;
    EXPECT_STREQ(record->m_lpszClassName, name);
  }
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ZKElastIsotropic<S,EpsT,State,N>::classZKElastIsotropic", 1), nullptr);
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ZKElastState<S,E>::classZKElastState", 1), nullptr);
  EXPECT_EQ(ZK3DElastIsotropic::GetThisClass()->m_wSchema, 4u);
  EXPECT_EQ(ZKGeneralElastIsotropic::GetThisClass()->m_wSchema, 1u);
}

TEST(BasicModule, ExceptionTextComesFromTheModuleTable) {
  const zk_test::Raised r = raised_by([] { throw_zk(ZKMaterialBasicExc, 302, "fields.txt"); });
  EXPECT_EQ(r.number, 302);
  EXPECT_NE(r.text.find("ZKMaterialBasicExc:"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("Error reading file fields.txt."), std::string::npos) << r.text;
}

TEST_F(NoModel, DefaultEchoInSIUnits) {
  ZKGeneralElastIsotropic material;
  CapturedOutput out;
  material.write();
  EXPECT_EQ(out.text(),
            "E 2.10e+11MU 3.00e-01RHO 7.85e+03ALPHA 1.20e-05DAMPING_MASS 0.00e+00DAMPING_STIFF 0.00e+00"
            "IDEALISATION 3D");
}

TEST(ElasticDefaults, DensityFollowsTheModelUnits) {
  // 7850 kg/m^3 = 7850 * 0.001 ton / (1000 mm)^3 = 7.85e-9 ton/mm^3; 210 GPa = 2.1e5 MPa.
  std::unique_ptr<ZKFEModel> model(new ZKFEModel());
  ZKFEModel* saved = FE_Model_Ptr.get();
  FE_Model_Ptr.set(model.get());
  model->units[ZK_UNITS_LENGTH] = {"mm", 1};
  model->units[ZK_UNITS_MASS] = {"ton", 1};
  model->units[ZK_UNITS_STRESS] = {"MPa", 2};
  ZK3DElastIsotropic material;
  EXPECT_NEAR(material.rho, 7.85e-9, 1e-22);
  EXPECT_NEAR(material.E, 2.1e5, 1e-9);
  EXPECT_EQ(std::string(material.item_units(4).GetString()), "ton/mm^3");
  model->units[ZK_UNITS_LENGTH] = {"m", 0};
  model->units[ZK_UNITS_MASS] = {"kg", 0};
  EXPECT_DOUBLE_EQ(ZK3DElastIsotropic().rho, 7850.0);
  FE_Model_Ptr.set(saved);
}

struct ParameterCase {
  const char* name;
  double value;
  int error;        // 503, or 0 when accepted
  double expected;  // mu, or E for "E"/"e"
};

TEST_F(NoModel, ParametersAreCheckedBeforeTheyAreStored) {
  const ParameterCase cases[] = {
      {"MU", 0.5, 503, 0.3},     {"MU", 0.4999, 0, 0.4999}, {"MU", -1.0, 0, -1.0},
      {"MU", -1.0001, 503, 0.3}, {"POISSON", 0.25, 0, 0.25}, {"NY", 0.1, 0, 0.1},
      {"MU", std::nan(""), 503, 0.3}, {"E", 0.0, 503, 2.1e11}, {"E", -1.0, 503, 2.1e11},
      {"e", 3e10, 0, 3e10}};
  for (const ParameterCase& c : cases) {
    ZK3DElastIsotropic material;
    double value = c.value;
    int answer = -1;
    const zk_test::Raised r = raised_by([&] { answer = material.set_parameter(c.name, value); });
    EXPECT_EQ(r.number, c.error == 0 ? -1 : c.error) << c.name << " " << c.value;
    if (c.error == 0) EXPECT_EQ(answer, 1);
    const bool is_E = CString(c.name).CompareNoCase("E") == 0;
    EXPECT_DOUBLE_EQ(is_E ? material.E : material.mu, c.expected) << c.name << " " << c.value;
  }
  ZK3DElastIsotropic material;
  double value = 1.0;
  EXPECT_EQ(material.set_parameter("FC", value), 0);
}

TEST_F(NoModel, ChangeParameterRebuildsTheMatricesOnlyForE) {
  ZK3DElastIsotropic material;
  double mu = 0.1;
  EXPECT_EQ(material.change_parameter(CString("MU"), mu), 0);
  EXPECT_DOUBLE_EQ(material.mu, 0.3);
  double e = 1000.0;
  EXPECT_EQ(material.change_parameter(CString("E"), e), 1);
  // G = E / (2 (1 + nu)) = 1000 / 2.6; C11 = 1 / E.
  EXPECT_NEAR(material.get_elast_stiff()(4, 4), 1000.0 / 2.6, 1e-9);
  EXPECT_DOUBLE_EQ(material.get_elast_compl()(1, 1), 1e-3);
}

TEST_F(NoModel, ReadStopsAtTheFirstForeignWordAndPutsItBack) {
  EngineInput input("E 30000 mu 0.2 IDEALISATION plane_stress RHO 2500 ELEMENT TYPE");
  ZK3DElastIsotropic material;
  EXPECT_EQ(material.read(), 4);
  EXPECT_DOUBLE_EQ(material.E, 30000.0);
  EXPECT_DOUBLE_EQ(material.mu, 0.2);
  EXPECT_DOUBLE_EQ(material.rho, 2500.0);
  EXPECT_EQ(material.ideal_type, 1);
  EXPECT_EQ(input.next_word(), "ELEMENT");
  EXPECT_EQ(input.next_word(), "TYPE");
  // The matrices follow the parameters read: D44 = E / (2 (1 + nu)) = 12500.
  EXPECT_NEAR(material.get_elast_stiff()(4, 4), 12500.0, 1e-9);
}

TEST_F(NoModel, ReadPutsBackANameWhoseValueIsNoNumber) {
  EngineInput input("E abc");
  ZK3DElastIsotropic material;
  EXPECT_EQ(material.read(), 0);
  EXPECT_EQ(input.next_word(), "E");
  EXPECT_EQ(input.next_word(), "abc");
}

TEST_F(NoModel, UnknownIdealisationIsASyntaxError) {
  EngineInput input("IDEALISATION PLATE");
  ZK3DElastIsotropic material;
  EXPECT_EQ(raised_by([&] { material.read(); }).number, 501);
}

TEST(ElasticHelpers, VonMisesAndGenericPositions) {
  // Plane stress (1, 0, 1): sqrt(0.5 (1 + 0 + 1) + 3 * 1) = 2; uniaxial (s): |s|.
  const double ps[] = {1.0, 0.0, 1.0};
  EXPECT_DOUBLE_EQ(ZKGeneralElastIsotropic::calculate_von_mises_stress(1, RCV(3, ps)), 2.0);
  const double u[] = {-7.0};
  EXPECT_DOUBLE_EQ(ZKGeneralElastIsotropic::calculate_von_mises_stress(0, RCV(1, u)), 7.0);
  EXPECT_EQ(ZKGeneralElastIsotropic::map_ip_item_to_generic_3D(3, 3), 4);
  EXPECT_EQ(ZKGeneralElastIsotropic::map_ip_item_to_generic_3D(4, 3), 0);
  EXPECT_EQ(ZKGeneralElastIsotropic::map_ip_item_to_generic_3D(5, 6), 5);
}


// The norm over the few entries that may differ from +0 has the bits of the norm over
// all of them, in the four-lane part and in the tail, for values whose squares round,
// overflow, underflow or are not numbers.
TEST(ElasticHelpers, SparseNormIsTheFullNormToTheBit) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int n, at[2];
    double a, b;
  };
  const Case cases[] = {
      {6, {1, 2}, 3.0e-4, -1.7e-3}, {6, {1, 2}, -0.0, -0.0},     {6, {1, 2}, 1e200, 3e199},
      {6, {1, 2}, 1e-170, -4e-163}, {6, {4, 5}, 0.1, 0.7},       {6, {3, 4}, -2.5, 1e-9},
      {6, {0, 5}, inf, 1.0},        {6, {1, 2}, nan, 2.0},        {4, {2, 3}, 1.0 / 3.0, 2.0 / 3.0},
      {3, {0, 2}, 0.3, -0.6},       {7, {0, 4}, 1e-3, 7e-4},      {5, {3, 4}, 5e-5, -5e-5},
  };
  for (const Case& c : cases) {
    double x[8] = {};
    x[c.at[0]] = c.a;
    x[c.at[1]] = c.b;
    const double full = lane_two_norm(x, c.n);
    const double sparse = zk_elast_detail::sparse_lane_two_norm<2>(x, c.n, c.at);
    EXPECT_EQ(std::bit_cast<uint64_t>(sparse), std::bit_cast<uint64_t>(full)) << c.n << " " << c.a << " " << c.b;
  }
}
class Elastic3D : public NoModel {
 protected:
  void SetUp() override {
    NoModel::SetUp();
    material = std::make_unique<ZK3DElastIsotropic>(30000.0, 0.2, 0.0, 0.0);
    point = std::make_unique<ZKSimpleMaterPoint>(*material, 1.0);
  }
  std::unique_ptr<ZK3DElastIsotropic> material;
  std::unique_ptr<ZKSimpleMaterPoint> point;
};

TEST_F(Elastic3D, OneComponentIncrementFollowsHookesLaw) {
  // A bar with free lateral faces: sigma_xx = E de = 30000 * 0.001 = 30, the lateral
  // strains -nu de = -0.2 * 0.001 = -0.0002, no other stress.
  const double one[] = {0.001};
  const RCV de(1, one);
  RCV s;
  material->calculate_response(de, ZKMaterial::TRIAL_STATE, *point, s);
  ASSERT_EQ(s.rows(), 1);
  EXPECT_NEAR(s(1), 30.0, 1e-9);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(stress_of(*point)(i), 0.0) << i;
    EXPECT_EQ(strain_of(*point)(i), 0.0) << i;
  }

  material->calculate_response(de, ZKMaterial::UPDATE_STATE, *point, s);
  EXPECT_NEAR(s(1), 30.0, 1e-9);
  const double strain[] = {0.001, -0.0002, -0.0002, 0.0, 0.0, 0.0};
  const double stress[] = {30.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(strain_of(*point)(i), strain[i - 1], 1e-15) << i;
    EXPECT_NEAR(stress_of(*point)(i), stress[i - 1], 3e-11) << i;
  }
  EXPECT_EQ(material->ideal_type, ZKIdealisationTypes::THREE_D);
}

TEST_F(Elastic3D, FullIncrementIsDTimesTheIncrementPlusTheOldStress) {
  // d = E (1 - nu) / ((1 + nu)(1 - 2 nu)) = 30000 * 0.8 / 0.72 = 33333.33, f = nu / (1 - nu) d = 8333.33,
  // g = E / (2 (1 + nu)) = 12500.
  const double d = 30000.0 * 0.8 / 0.72, f = 0.25 * d, g = 12500.0;
  const double inc[] = {1e-3, 0.0, 0.0, 2e-3, 0.0, 0.0};
  const RCV de(6, inc);
  RCV s;
  material->calculate_response(de, ZKMaterial::UPDATE_STATE, *point, s);
  material->calculate_response(de, ZKMaterial::TRIAL_STATE, *point, s);
  const double expected[] = {2 * d * 1e-3, 2 * f * 1e-3, 2 * f * 1e-3, 2 * g * 2e-3, 0.0, 0.0};
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(s(i), expected[i - 1], 1e-9) << i;
  // The trial left the committed state: one increment's stress.
  EXPECT_NEAR(stress_of(*point)(1), d * 1e-3, 1e-9);
  EXPECT_NEAR(strain_of(*point)(4), 2e-3, 1e-18);
}

TEST_F(Elastic3D, MatricesAndTheirReductions) {
  RM K(1, 1);
  material->elast_stiff(*point, K);
  EXPECT_NEAR(K(1, 1), 30000.0, 1e-8);  // condensed uniaxial stiffness: E
  RM C(3, 3);
  material->ideal_type = ZKIdealisationTypes::PLANE_STRESS;
  material->elast_stiff(C);
  // Plane stress: E / (1 - nu^2) = 31250, nu E / (1 - nu^2) = 6250, G = 12500.
  EXPECT_NEAR(C(1, 1), 31250.0, 1e-8);
  EXPECT_NEAR(C(1, 2), 6250.0, 1e-8);
  EXPECT_NEAR(C(3, 3), 12500.0, 1e-8);
  material->elast_compl(C);
  EXPECT_DOUBLE_EQ(C(1, 2), -0.2 / 30000.0);
  EXPECT_DOUBLE_EQ(C(3, 3), 2.4 / 30000.0);
}

TEST_F(NoModel, GuardedStiffnessAndZeroCompliance) {
  ZK3DElastIsotropic minus_one(100.0, -1.0, 0.0, 0.0);
  EXPECT_EQ(minus_one.get_elast_stiff()(1, 1), std::numeric_limits<double>::max());
  ZK3DElastIsotropic tiny(1e-14, 0.2, 0.0, 0.0);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(tiny.get_elast_compl()(i, i), 0.0);
}

TEST_F(NoModel, PlaneStressTwoComponentRequestKeepsShearStressFree) {
  // Two components of a plane-stress material: tau_xy is stress-controlled at 0; with
  // only eps_xx and eps_yy given the shear strain stays 0 and s = plane-stress D de.
  ZKPlaneStressElastIsotropic material(30000.0, 0.2, 0.0, 0.0);
  ZKSimpleMaterPoint point(material, 1.0);
  const double inc[] = {1e-3, 0.0};
  RCV s;
  material.calculate_response(RCV(2, inc), ZKMaterial::UPDATE_STATE, point, s);
  EXPECT_NEAR(s(1), 31.25, 1e-9);
  EXPECT_NEAR(s(2), 6.25, 1e-9);
  EXPECT_NEAR(stress_of(point)(3), 0.0, 1e-12);
}

TEST_F(NoModel, PlaneStrainSetsSigmaZzFromTheTotalStrains) {
  // sigma_zz = D13 eps_xx + D23 eps_yy = f (1e-3 + 1e-3) with f = 8333.33 (E 30000, nu 0.2).
  ZKPlaneStrainElastIsotropic material(30000.0, 0.2, 0.0, 0.0);
  ZKSimpleMaterPoint point(material, 1.0);
  const double first[] = {1e-3, 0.0, 0.0}, second[] = {0.0, 1e-3, 0.0};
  RCV s;
  material.calculate_response(RCV(3, first), ZKMaterial::UPDATE_STATE, point, s);
  material.calculate_response(RCV(3, second), ZKMaterial::UPDATE_STATE, point, s);
  const double f = 0.25 * 30000.0 * 0.8 / 0.72;
  EXPECT_NEAR(stress_of(point)(3), 2e-3 * f, 1e-9);
  EXPECT_EQ(s.rows(), 3);
}

TEST_F(NoModel, StateTypesAndReset) {
  ZK1DElastIsotropic material(200.0, 0.3, 0.0, 0.0);
  std::unique_ptr<ZKMaterState> state(material.create_state());
  EXPECT_STREQ(state->GetRuntimeClass()->m_lpszClassName, "class ZKElastState<class Sig1D,class EEps1D>");
  ZKSimpleMaterPoint point(material, 1.0);
  const double inc[] = {0.01};
  RCV s;
  material.calculate_response(RCV(1, inc), ZKMaterial::UPDATE_STATE, point, s);
  EXPECT_DOUBLE_EQ(stress_of(point)(1), 2.0);  // E de = 200 * 0.01
  material.reset_state(*static_cast<ZKMaterState*>(point.state));
  EXPECT_EQ(stress_of(point)(1), 0.0);
  EXPECT_EQ(strain_of(point)(1), 0.0);
}

TEST_F(NoModel, ReducedRequestOutsideTheTablesIsAnAssertion) {
  ZK3DElastIsotropic material(30000.0, 0.2, 0.0, 0.0);
  ZKSimpleMaterPoint point(material, 1.0);
  RCV s;
  EXPECT_EQ(raised_by([&] { material.calculate_reduced_response(RCV(7), point, s); }).number, 303);
}

TEST_F(Elastic3D, DriverWithAllComponentsStrainControlled) {
  ZKStrainControl<6> control;
  const double inc[] = {1e-3, 0, 0, 0, 0, 0};
  RCV de(6, inc), ds(6);
  ds(2) = 99.0;  // overwritten: component 2 is strain-controlled
  ZKMaterDriver<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> driver;
  EXPECT_EQ(driver.update_state(control, *material, de, ds, *point, 200, 0), 0.0);
  const double d = 30000.0 * 0.8 / 0.72;
  EXPECT_NEAR(ds(1), d * 1e-3, 1e-9);
  EXPECT_NEAR(ds(2), 0.25 * d * 1e-3, 1e-9);
  EXPECT_NEAR(stress_of(*point)(1), d * 1e-3, 1e-9);
}

TEST_F(Elastic3D, DriverMeetsAPrescribedStressInOneLinearTrial) {
  // sigma_yy prescribed +10 with eps_xx = 0 given (other components strain-controlled
  // at 0): eps_yy = 10 / d, sigma_xx = f eps_yy = 2.5.
  ZKStrainControl<6> control;
  control(2) = 0;
  RCV de(6), ds(6);
  de(2) = 5.0;  // overwritten: component 2 is stress-controlled
  ds(2) = 10.0;
  ZKMaterDriver<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> driver;
  const double r = driver.update_state(control, *material, de, ds, *point, 1, 0);
  const double d = 30000.0 * 0.8 / 0.72;
  EXPECT_NEAR(r, 0.0, 1e-9);
  EXPECT_NEAR(de(2), 10.0 / d, 1e-15);
  EXPECT_NEAR(ds(2), 10.0, 1e-9);
  EXPECT_NEAR(ds(1), 2.5, 1e-9);
  EXPECT_NEAR(stress_of(*point)(2), 10.0, 1e-9);
}

TEST_F(Elastic3D, DriverStartsEachTrialFromTheEntryStateWhateverTheStateHolds) {
  // Two points at one committed state (eps_xx 1e-3: sigma_xx = d 1e-3, sigma_yy = f 1e-3),
  // the second state holding one more item, so that the driver keeps a copy of it instead
  // of its stress and strain values. sigma_yy prescribed 10 more, eps_xx 1e-3 more, the
  // other components strain-controlled at 0: eps_yy = (10 - f 1e-3) / d, ds_xx =
  // d 1e-3 + f eps_yy. Both points give the same bits.
  ZKSimpleMaterPoint other(*material, 1.0);
  static_cast<ZKMaterState*>(other.state)->add_state_data(new RCVO(2), "EXTRA");
  const double first[] = {1e-3, 0, 0, 0, 0, 0};
  RCV s;
  for (ZKMaterPoint* p : {static_cast<ZKMaterPoint*>(point.get()), static_cast<ZKMaterPoint*>(&other)})
    material->calculate_response(RCV(6, first), ZKMaterial::UPDATE_STATE, *p, s);
  ZKStrainControl<6> control;
  control(2) = 0;
  ZKMaterDriver<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> driver;
  RCV de[2] = {RCV(6), RCV(6)}, ds[2] = {RCV(6), RCV(6)};
  double r[2] = {0.0, 0.0};
  ZKMaterPoint* points[2] = {point.get(), &other};
  for (int k = 0; k < 2; ++k) {
    de[k](1) = 1e-3;
    ds[k](2) = 10.0;
    r[k] = driver.update_state(control, *material, de[k], ds[k], *points[k], 200, 0);
  }
  const double d = 30000.0 * 0.8 / 0.72, f = 0.25 * d;
  const double eps_yy = (10.0 - f * 1e-3) / d;
  EXPECT_NEAR(de[0](2), eps_yy, 1e-15);
  EXPECT_NEAR(ds[0](2), 10.0, 1e-9);
  EXPECT_NEAR(ds[0](1), d * 1e-3 + f * eps_yy, 1e-9);
  EXPECT_NEAR(stress_of(*point)(2), f * 1e-3 + 10.0, 1e-9);
  EXPECT_NEAR(strain_of(*point)(1), 2e-3, 1e-18);
  EXPECT_EQ(r[0], r[1]);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(de[0](i), de[1](i)) << i;
    EXPECT_EQ(ds[0](i), ds[1](i)) << i;
    EXPECT_EQ(stress_of(*point)(i), stress_of(other)(i)) << i;
    EXPECT_EQ(strain_of(*point)(i), strain_of(other)(i)) << i;
  }
}

}  // namespace

namespace {

TEST(ElasticOutput, ResultsAreRegisteredOnce) {
  std::unique_ptr<ZKFEModel> model(new ZKFEModel());
  ZKFEModel* saved = FE_Model_Ptr.get();
  FE_Model_Ptr.set(model.get());
  ZK3DElastIsotropic material;
  ZKOutputRegister& output = model->output_register;
  material.register_output_data(CString());
  const int size = output.GetSize();
  material.register_output_data(CString());
  EXPECT_EQ(output.GetSize(), size);
  material.register_output_data(CString("_1"));
  for (const char* name :
       {"STRAIN", "STRESS", "VON_MISES_STRESS", "TOTAL_STRAIN", "TOTAL_STRESS", "STRAIN_1", "STRESS_1"})
    EXPECT_GE(output.find_data_attr(name, "ELEMENT_IPS", -1, 0), 1) << name;
  const ZKDataAttr* strain = output.data_attr(output.find_data_attr("STRAIN", "ELEMENT_IPS", -1, 0));
  EXPECT_EQ(strain->identification(), 6u);
  EXPECT_EQ(strain->iterator_fix_flag, 2);
  EXPECT_EQ(output.data_attr(output.find_data_attr("STRESS_1", "ELEMENT_IPS", -1, 0))->identification(), 0u);
  model.reset();
  FE_Model_Ptr.set(saved);
}

}  // namespace

namespace {

TEST_F(NoModel, ArchiveRoundTripKeepsTheParameters) {
  ZK3DElastIsotropic stored(30000.0, 0.2, 2500.0, 1e-5);
  stored.damping_mass = 0.5;
  stored.damping_stiff = 0.25;
  stored.ideal_type = ZKIdealisationTypes::PLANE_STRESS;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { stored.Serialize(ar); });
  ZK3DElastIsotropic loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.E, 30000.0);
  EXPECT_EQ(loaded.mu, 0.2);
  EXPECT_EQ(loaded.rho, 2500.0);
  EXPECT_EQ(loaded.alpha, 1e-5);
  EXPECT_EQ(loaded.ideal_type, ZKIdealisationTypes::PLANE_STRESS);
  EXPECT_EQ(loaded.damping_mass, 0.5);
  EXPECT_EQ(loaded.damping_stiff, 0.25);
  // The matrices are rebuilt from the loaded parameters: G = 30000 / 2.4.
  EXPECT_NEAR(loaded.get_elast_stiff()(6, 6), 12500.0, 1e-9);
}

// The stress and strain of a state are archived and copied as the template instances of
// their vectors; the state they come back into holds them as its own vector classes again
// (its sigma() and eps() read them as those), and refuses items of other classes.
template <class Material, class S, class E>
void expect_state_vectors_keep_their_classes(Material& material) {
  using State = ZKElastState<S, E>;
  std::unique_ptr<ZKMaterState> made(material.create_state());
  State& state = dynamic_cast<State&>(*made);
  state.sigma()(1) = 7.0;
  state.eps()(1) = 0.5;
  auto expect_own_classes = [](State& s, const char* how) {
    EXPECT_NE(dynamic_cast<S*>(s.get_data(s.stress_index)), nullptr) << how;
    EXPECT_NE(dynamic_cast<E*>(s.get_data(s.strain_index)), nullptr) << how;
    EXPECT_EQ(s.get_data_label(s.stress_index), CString("STRESS")) << how;
    EXPECT_EQ(s.sigma()(1), 7.0) << how;
    EXPECT_EQ(s.eps()(1), 0.5) << how;
  };
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { state.Serialize(ar); });
  State loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  expect_own_classes(loaded, "restored");
  std::unique_ptr<ZKObject> copy(state.get_copy_constructor_ptr()(state));
  expect_own_classes(dynamic_cast<State&>(*copy), "copied");
  State assigned;
  assigned = loaded;
  expect_own_classes(assigned, "assigned");

  // A damaged archive with the strain where the stress belongs.
  state.items.GetAtF(state.stress_index).swap_ptrs(state.items.GetAtF(state.strain_index));
  const zk_test::Bytes swapped = zk_test::store_bytes([&](CArchive& ar) { state.Serialize(ar); });
  State refused;
  EXPECT_EQ(raised_by([&] { zk_test::load_bytes(swapped, [&](CArchive& ar) { refused.Serialize(ar); }); }).number,
            303);
}

TEST_F(NoModel, StateVectorsComeBackAsTheirOwnClasses) {
  {
    SCOPED_TRACE("3D");
    ZK3DElastIsotropic material(30000.0, 0.2, 0.0, 0.0);
    expect_state_vectors_keep_their_classes<ZK3DElastIsotropic, Sig3D, EEps3D>(material);
  }
  {
    SCOPED_TRACE("plane stress");
    ZKPlaneStressElastIsotropic material(30000.0, 0.2, 0.0, 0.0);
    expect_state_vectors_keep_their_classes<ZKPlaneStressElastIsotropic, SigPSS, EEpsPSS>(material);
  }
  {
    SCOPED_TRACE("1D");
    ZK1DElastIsotropic material(200.0, 0.3, 0.0, 0.0);
    expect_state_vectors_keep_their_classes<ZK1DElastIsotropic, Sig1D, EEps1D>(material);
  }
}

struct IdealCase {
  int components;
  int current;
  int element_ideal;
  int expected;  // -343: the idealisation error
};

TEST_F(NoModel, IdealisationFromTheNumberOfComponents) {
  const IdealCase cases[] = {
      {1, 4, 5, 0}, {2, 4, 5, 7}, {3, 1, 5, 1}, {3, 2, 5, 2}, {3, 6, 5, 6}, {3, 4, 2, 1},  {3, 4, 13, 6},
      {3, 4, 17, 6}, {4, 4, 5, 3}, {5, 4, 5, 5}, {6, 1, 5, 4}, {7, 2, 5, 2}, {3, 4, 5, -343},
  };
  for (const IdealCase& c : cases) {
    ZK3DElastIsotropic material;
    material.ideal_type = c.current;
    int answer = -1;
    const zk_test::Raised r = raised_by([&] {
      answer = material.get_native_mater_idealisation(SId<int, int, ZKElementGroup>(), c.components, c.element_ideal);
    });
    if (c.expected < 0)
      EXPECT_EQ(r.number, -c.expected) << c.components << " " << c.element_ideal;
    else
      EXPECT_EQ(answer, c.expected) << c.components << " " << c.current << " " << c.element_ideal;
  }
  ZK3DElastIsotropic material;
  ZKSimpleMaterPoint point(material, 1.0);
  EXPECT_EQ(raised_by([&] { material.check_and_update_ideal_type(7, point); }).number, 303);
  material.check_and_update_ideal_type(6, point);
  EXPECT_EQ(material.ideal_type, 4);
  material.check_and_update_ideal_type(4, point);
  EXPECT_EQ(material.ideal_type, 3);
}

}  // namespace

namespace {

// A reduced request to a linear material is answered without the driver's trials; the
// answer must be the driver's to the last bit: the response, the state after it (or the
// untouched state of a trial) and the residual measure.
struct ReducedCase {
  const char* name;
  int kind;  // 0: 3D, 1: axisymmetric, 2: plane stress
  int ideal;
  double E, nu;
  int n;
  double r[5];
  bool committed;  // the entry state holds a stress in all components
};

template <class Material, class S, class E, int N>
void expect_linear_reduced_response_is_the_drivers(const ReducedCase& c) {
  using State = ZKElastState<S, E>;
  Material material(c.E, c.nu, 0.0, 0.0);
  ZKSimpleMaterPoint fast(material, 1.0), general(material, 1.0), trial(material, 1.0);
  const double entry[6] = {1e-3, -4e-4, 2.5e-4, 3e-4, -1e-4, 5e-5};
  RCV s;
  if (c.committed)
    for (ZKSimpleMaterPoint* p : {&fast, &general, &trial})
      material.calculate_response(RCV(N, entry), ZKMaterial::UPDATE_STATE, *p, s);
  material.ideal_type = c.ideal;
  const RCV request(c.n, c.r);
  State& trial_state = *static_cast<State*>(static_cast<ZKMaterState*>(trial.state));
  const S before_sigma = trial_state.sigma();
  const E before_eps = trial_state.eps();

  RCV s_fast, s_general, s_trial;
  const double r_fast = material.calculate_response(request, ZKMaterial::UPDATE_STATE, fast, s_fast);
  const double r_general = material.calculate_reduced_response(request, general, s_general);
  const double r_trial = material.calculate_response(request, ZKMaterial::TRIAL_STATE, trial, s_trial);
  EXPECT_EQ(r_fast, r_general);
  EXPECT_EQ(r_trial, r_general);
  ASSERT_EQ(s_fast.rows(), c.n);
  ASSERT_EQ(s_general.rows(), c.n);
  ASSERT_EQ(s_trial.rows(), c.n);
  for (int i = 1; i <= c.n; ++i) {
    EXPECT_EQ(std::signbit(s_fast(i)), std::signbit(s_general(i))) << i;
    EXPECT_EQ(s_fast(i), s_general(i)) << i;
    EXPECT_EQ(s_trial(i), s_general(i)) << i;
  }
  for (int i = 1; i <= N; ++i) {
    EXPECT_EQ(stress_of(fast)(i), stress_of(general)(i)) << "stress " << i;
    EXPECT_EQ(std::signbit(strain_of(fast)(i)), std::signbit(strain_of(general)(i))) << "strain " << i;
    EXPECT_EQ(strain_of(fast)(i), strain_of(general)(i)) << "strain " << i;
    EXPECT_EQ(trial_state.sigma()(i), before_sigma(i)) << "trial stress " << i;
    EXPECT_EQ(trial_state.eps()(i), before_eps(i)) << "trial strain " << i;
  }
}

TEST_F(NoModel, LinearReducedResponseIsTheDriversToTheBit) {
  const int beam = ZKIdealisationTypes::BEAM_3D, plane = ZKIdealisationTypes::PLANE_STRESS,
            solid = ZKIdealisationTypes::THREE_D, axi = ZKIdealisationTypes::AXI_SYMMETRIC;
  const ReducedCase cases[] = {
      {"beam fibre, masonry", 0, beam, 1.5e9, 0.25, 3, {-2.1e-4, 3.3e-5, -7.7e-6}, true},
      {"beam fibre from rest", 0, beam, 3.0e10, 0.2, 3, {1e-3, -2e-4, 4e-4}, false},
      {"beam fibre, signed zeros", 0, beam, 2.1e11, 0.3, 3, {-0.0, 0.0, -0.0}, false},
      {"beam fibre, no Poisson", 0, beam, 30000.0, 0.0, 3, {1e-3, 5e-4, -5e-4}, true},
      {"uniaxial", 0, solid, 30000.0, 0.2, 1, {1e-3}, true},
      {"membrane", 0, solid, 30000.0, 0.2, 2, {1e-3, -3e-4}, true},
      {"plane stress part", 0, plane, 30000.0, 0.2, 3, {1e-3, -3e-4, 2e-4}, true},
      {"four strain-controlled", 0, solid, 30000.0, 0.2, 4, {1e-3, -3e-4, 2e-4, 1e-4}, true},
      {"shell", 0, solid, 30000.0, 0.49, 5, {1e-3, -3e-4, 2e-4, 1e-4, -6e-5}, true},
      {"axisymmetric uniaxial", 1, axi, 30000.0, 0.2, 1, {-2e-3}, true},
      {"axisymmetric membrane", 1, axi, 30000.0, 0.2, 2, {-2e-3, 1e-3}, true},
      {"axisymmetric plane part", 1, plane, 30000.0, 0.2, 3, {-2e-3, 1e-3, 3e-4}, true},
      {"plane stress uniaxial", 2, plane, 30000.0, 0.2, 1, {1e-3}, true},
      {"plane stress membrane", 2, plane, 30000.0, 0.2, 2, {1e-3, 2e-3}, true},
  };
  for (const ReducedCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind == 0)
      expect_linear_reduced_response_is_the_drivers<ZK3DElastIsotropic, Sig3D, EEps3D, 6>(c);
    else if (c.kind == 1)
      expect_linear_reduced_response_is_the_drivers<ZKASymElastIsotropic, ASig, AEEps, 4>(c);
    else
      expect_linear_reduced_response_is_the_drivers<ZKPlaneStressElastIsotropic, SigPSS, EEpsPSS, 3>(c);
  }
}

TEST_F(NoModel, ElementIdealisationOfTheConstantsChoosesTheReducedRow) {
  // A 3D material asked for three components through a point handed its element's
  // constants: a beam element (13, 17) takes the beam fibre row, a plane one (1 to 3) the
  // plane stress row, to the bit as the material set to that idealisation answers.
  struct Case {
    int element_ideal;
    int ideal;  // the idealisation the answer must be that of
  };
  const Case cases[] = {{17, ZKIdealisationTypes::BEAM_3D}, {13, ZKIdealisationTypes::BEAM_3D},
                        {2, ZKIdealisationTypes::PLANE_STRESS}};
  const double inc[] = {1e-3, -2e-4, 4e-4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element_ideal);
    ZK3DElastIsotropic material(30000.0, 0.25, 0.0, 0.0), set(30000.0, 0.25, 0.0, 0.0);
    set.ideal_type = c.ideal;
    ZKSimpleMaterPoint point(material, 1.0), other(set, 1.0);
    ZKPointConstants constants;
    constants.element_ideal = c.element_ideal;
    RCV s, expected;
    for (const ZKMaterial::UpdateFlag flag : {ZKMaterial::UPDATE_STATE, ZKMaterial::TRIAL_STATE}) {
      const double r = point.calculate_response(RCV(3, inc), flag, material, s, constants);
      EXPECT_EQ(r, other.calculate_response(RCV(3, inc), flag, set, expected));
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(s(i), expected(i)) << i;
      for (int i = 1; i <= 6; ++i) EXPECT_EQ(stress_of(point)(i), stress_of(other)(i)) << i;
    }
  }
  // An element idealisation that decides nothing is the failed check of the material.
  ZK3DElastIsotropic material(30000.0, 0.25, 0.0, 0.0);
  ZKSimpleMaterPoint point(material, 1.0);
  ZKPointConstants constants;
  constants.element_ideal = 5;
  RCV s;
  EXPECT_EQ(
      raised_by([&] { point.calculate_response(RCV(3, inc), ZKMaterial::UPDATE_STATE, material, s, constants); })
          .number,
      343);
}

TEST_F(NoModel, LinearBeamFibreFollowsHookesLawWithFreeLateralStress) {
  // A beam fibre (eps_xx, gamma_xy, gamma_xz) with sigma_yy = sigma_zz free: sigma_xx =
  // E eps_xx, the shears G gamma, G = E / (2 (1 + nu)); the lateral strains -nu eps_xx.
  ZK3DElastIsotropic material(30000.0, 0.25, 0.0, 0.0);
  material.ideal_type = ZKIdealisationTypes::BEAM_3D;
  ZKSimpleMaterPoint point(material, 1.0);
  const double inc[] = {1e-3, 2e-4, -4e-4};
  RCV s;
  const double r = material.calculate_response(RCV(3, inc), ZKMaterial::UPDATE_STATE, point, s);
  EXPECT_LE(r, 1e-12);
  EXPECT_NEAR(s(1), 30.0, 1e-11);
  EXPECT_NEAR(s(2), 12000.0 * 2e-4, 1e-12);
  EXPECT_NEAR(s(3), -12000.0 * 4e-4, 1e-12);
  EXPECT_NEAR(strain_of(point)(2), -2.5e-4, 1e-17);
  EXPECT_NEAR(strain_of(point)(3), -2.5e-4, 1e-17);
  EXPECT_NEAR(stress_of(point)(2), 0.0, 1e-11);
  EXPECT_NEAR(stress_of(point)(3), 0.0, 1e-11);
}

}  // namespace

namespace {

using State3D = ZKElastState<Sig3D, EEps3D>;
using Driver3D = ZKMaterDriver<Sig3D, EEps3D, State3D, 6>;

State3D& state_3d(ZKMaterPoint& point) { return *static_cast<State3D*>(static_cast<ZKMaterState*>(point.state)); }

// A stress of a class derived from Sig3D: not of exactly Sig3D.
class DerivedSig3D : public Sig3D {};

TEST(ExactClassCheck, AnswersAsTheTypeInfoComparisonInAnyOrder) {
  // The check keeps the type_info it last found equal; objects of the class, of its base
  // and of a derived class asked in turn, twice over, answer as typeid does every time.
  Sig3D sig;
  using Base = Sig<3, 3>;
  Base base;
  DerivedSig3D derived;
  EEps3D eps;
  const ZKObject* const objects[] = {&derived, &sig, &base, &eps, &sig, &derived, &base, &sig};
  for (int round = 0; round < 2; ++round)
    for (const ZKObject* object : objects) {
      SCOPED_TRACE(typeid(*object).name());
      EXPECT_EQ(zk_is_exactly<Sig3D>(*object), typeid(*object) == typeid(Sig3D));
      EXPECT_EQ(zk_is_exactly<Base>(*object), typeid(*object) == typeid(Base));
      EXPECT_EQ(zk_is_exactly<EEps3D>(*object), typeid(*object) == typeid(EEps3D));
    }
}

TEST_F(NoModel, StressLabelIsReadAgainWhenItsTextChanges) {
  // The label check keeps the text block it last found to read "STRESS"; a label that
  // reads otherwise, however it came, is refused. "STRET\xD0" has the hash of "STRESS".
  struct Relabel {
    const char* name;
    const char* label;  // the stress item's new label
    bool plain;         // what plain_state answers after it
  };
  const Relabel cases[] = {
      {"same text again", "STRESS", true},
      {"text of the same hash", "STRET\xD0", false},
      {"other text", "SIGMA", false},
      {"empty", "", false},
  };
  ZK3DElastIsotropic material(30000.0, 0.25, 0.0, 0.0);
  for (const Relabel& c : cases) {
    SCOPED_TRACE(c.name);
    ZKSimpleMaterPoint point(material, 1.0);
    State3D& state = state_3d(point);
    ASSERT_EQ(Driver3D::plain_state(point), &state);
    state.items.GetAtF(state.stress_index).data_note(c.label);
    EXPECT_EQ(Driver3D::plain_state(point) != nullptr, c.plain);
    EXPECT_EQ(State3D::labelled_stress(state) != nullptr, c.plain);
    // A copy shares the labels and the kept block.
    State3D copy(state);
    EXPECT_EQ(State3D::labelled_stress(copy) != nullptr, c.plain);
    state.items.GetAtF(state.stress_index).data_note("STRESS");
    EXPECT_EQ(Driver3D::plain_state(point), &state);
    EXPECT_EQ(State3D::labelled_stress(copy) != nullptr, c.plain);
  }
}

}  // namespace
