// The plasticity template at one material point: the registered materials, uniaxial and
// biaxial stress paths against the closed-form strengths of the Drucker-Prager and the
// three-parameter surfaces, the return onto the surface, the response's slope against
// the closed-form elastic-plastic modulus by finite differences, trial calls, the
// regimes of the non-linear rules and the state after a failing component or projection.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHVMaterials.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;

typedef zk_test::NoModelTest PlasticPoint;

typedef GPS_3D_Base State;
State& state_of(ZKMaterPoint& point) { return *dynamic_cast<State*>(static_cast<ZKMaterState*>(point.state)); }

// Sets each (name, value) and recomputes the elastic matrices.
void set_all(ZKMaterial& m, std::initializer_list<std::pair<const char*, double>> values) {
  for (auto [name, value] : values) EXPECT_EQ(m.set_parameter(name, value), 1) << name;
  m.calculate_elast_stiff();
  m.calculate_elast_compl();
}

// E 30000, nu 0.2 and the Drucker-Prager cone through fc = -30 and ft = 3, perfectly
// plastic (the residual ratio 1 keeps c = 1) or softening linearly in w = L kappa.
void set_drucker_prager(GP3D_DP_Base& m, bool perfect, double wd = -0.0005) {
  const double alpha = DP_3D::compute_alpha(-30.0, 3.0);
  set_all(m, {{"E", 30000.0}, {"MU", 0.2}, {"ALPHA_DP", alpha}, {"K", DP_3D::compute_k(-30.0, alpha)},
              {"FC", -30.0}, {"WD", wd}, {"FC_RES", perfect ? 1.0 : 0.01}});
}

void set_three_parameter(ZKMaterial& m) {
  set_all(m, {{"E", 30000.0}, {"MU", 0.2}, {"FC", -30.0}, {"FT", 3.0}, {"WD", -0.0005}, {"FC0", -7.5},
              {"EPS_CP", -0.0015}});
}

// One step of a uniaxial (components 1) or equal biaxial (2) stress path: the strain
// increment step on the loaded components and the lateral strain increment that leaves
// the other normal stresses at zero to 1e-10, found by secant steps over trial calls.
// Answers sigma_11 of the committed (or, with flag TRIAL_STATE, the trial) response.
double stress_step(const ZKMaterial& m, ZKMaterPoint& point, int components, double step,
                   ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
  RCV de(6), s;
  auto lateral = [&](double x) {
    de.zero();
    de(1) = step;
    de(2) = components == 2 ? step : x;
    de(3) = x;
    m.calculate_response(de, ZKMaterial::TRIAL_STATE, point, s);
    return s(3);
  };
  double x0 = -0.2 * step * components, x1 = x0 * 1.001 + 1e-12, g0 = lateral(x0), g1 = lateral(x1);
  for (int k = 0; k < 100 && std::fabs(g1) > 1e-10; ++k) {
    const double x2 = x1 - g1 * (x1 - x0) / (g1 - g0);
    x0 = x1;
    g0 = g1;
    x1 = x2;
    g1 = lateral(x1);
  }
  EXPECT_LE(std::fabs(g1), 1e-10);
  m.calculate_response(de, flag, point, s);
  return s(1);
}

std::vector<double> path(const ZKMaterial& m, ZKMaterPoint& point, int components, double step, int steps) {
  std::vector<double> s1;
  for (int k = 0; k < steps; ++k) s1.push_back(stress_step(m, point, components, step));
  return s1;
}

TEST_F(PlasticPoint, RegisteredMaterialsAndStates) {
  const char* const names[] = {"def_ZK3D3ParamPlasticModel",
                               "ZK3D3ParamPlasticModel",
                               "def_ZK3D3ParamPlasticModel_wNonLinSoft",
                               "ZK3D3ParamPlasticModel_wNonLinSoft",
                               "def_ZK3D3ParamPlasticModel_wUserSoft",
                               "def_ZK3DPapanikolaouModel_wNonLinSoft",
                               "def_ZK3DDruckerPragerPlasticity",
                               "ZK3DDruckerPragerPlasticity"};
  for (const char* name : names) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(name, ZKMaterial::GetThisClass(), 1));
    ASSERT_NE(object, nullptr) << name;
    EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, name);
    const bool dp = std::string(name).find("Drucker") != std::string::npos;
    EXPECT_STREQ(static_cast<ZKMaterial*>(object.get())->description().GetString(),
                 dp ? "3D Drucker-Prager material" : "Fracture-plastic materials");
  }
  for (const char* name : {"ZK3D3ParamPlasticModel_wUserSoft", "ZK3DPapanikolaouModel_wNonLinSoft"})
    EXPECT_EQ(ZKObject::create_object_of_kind(name, ZKMaterial::GetThisClass(), 1), nullptr) << name;
  // Each state instance has a name of its own.
  const CRuntimeClass* states[] = {GPS_1D_Base::GetThisClass(), GPS_PSS_Base::GetThisClass(),
                                   GPS_PST_Base::GetThisClass(), GPS_3D_Base::GetThisClass(),
                                   GPS_3D::GetThisClass()};
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j)
      EXPECT_STRNE(states[i]->m_lpszClassName, states[j]->m_lpszClassName);
  GP3D_3P material;
  std::unique_ptr<ZKMaterState> state(material.create_state());
  const char* const labels[] = {"STRESS", "STRAIN", "PLASTIC_STRAIN", "YIELD/CRUSH_INFO", "SOFT/HARD_PARAMETER",
                                "EQ_PLASTIC_STRAIN", "PERFORMANCE_INDEX"};
  ASSERT_EQ(state->get_num_data(), 7);
  for (int i = 1; i <= 7; ++i) EXPECT_STREQ(state->get_data_label(i).GetString(), labels[i - 1]);
  // The Drucker-Prager material lists its constants after the elastic items.
  GP3D_DP dp;
  const int n = dp.number_of_items();
  EXPECT_STREQ(dp.item_label(n - 3).GetString(), "Alpha_DP");
  EXPECT_STREQ(dp.item_label(n).GetString(), "Beta");
  EXPECT_STREQ(dp.item_label(n + 1).GetString(), "UNKNOWN");
}

// Drucker-Prager: f = alpha I1 + sqrt(J2) - k. Uniaxial: sigma = -k / (1/sqrt3 - alpha)
// = -30 and k / (1/sqrt3 + alpha) = 3; equal biaxial tension: k / (2 alpha + 1/sqrt3).
TEST_F(PlasticPoint, DruckerPragerStrengthsUnderUniaxialAndBiaxialPaths) {
  GP3D_DP material;
  set_drucker_prager(material, true);
  const double alpha = material.yield_function.alpha, k = material.yield_function.k;
  const struct {
    int components;
    double step, strength;
  } cases[] = {{1, -2e-4, -30.0}, {1, 2e-5, 3.0}, {2, 1e-5, k / (2.0 * alpha + 1.0 / std::sqrt(3.0))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strength);
    ZKSimpleMaterPoint point(material, 0.1);
    const std::vector<double> s = path(material, point, c.components, c.step, 30);
    // Elastic first: the plateau is reached and held. The rest of 1e-5 relative comes
    // from the clamp of the Lode angle's cosine near the meridians.
    EXPECT_NEAR(s[0], 30000.0 * c.step / (c.components == 1 ? 1.0 : 0.8), 1e-9);
    for (size_t i = 20; i < s.size(); ++i) EXPECT_NEAR(s[i], c.strength, 2e-5 * std::fabs(c.strength)) << i;
    State& st = state_of(point);
    EXPECT_NE(st.yield_info().flags & ZK_YIELD_PERFECT, 0);
    EXPECT_NEAR(material.yield_function(st.yield_info(), 1.0, st.sigma()), 0.0, 1e-9);
    EXPECT_NE(st.eq_plastic_strain(), 0.0);
  }
}

// The three-parameter surface with its hardening ellipse: on a uniaxial compression
// path below the peak the stress is the law's, sigma = CSL3(kappa) (the surface through
// c fc); an equal biaxial compression path ends on the surface of its c.
TEST_F(PlasticPoint, ThreeParameterHardeningPathsStayOnTheSurface) {
  GP3D_3Pn material;
  set_three_parameter(material);
  ZKSimpleMaterPoint point(material, 0.1);
  const std::vector<double> s = path(material, point, 1, -5e-5, 40);
  State& st = state_of(point);
  double L = 0.1;
  EXPECT_GT(st.eq_plastic_strain(), -0.0015);
  EXPECT_LT(st.eq_plastic_strain(), 0.0);
  EXPECT_NEAR(s.back(), material.hardening_rule.law(st.eq_plastic_strain(), L), 1e-3 * 30.0);
  EXPECT_EQ(st.yield_info().flags & (ZK_YIELD_HARDENING | ZK_YIELD_SOFTENING), ZK_YIELD_HARDENING);
  ZKSimpleMaterPoint biaxial(material, 0.1);
  path(material, biaxial, 2, -5e-5, 40);
  State& b = state_of(biaxial);
  EXPECT_LT(b.sigma()(1), -30.0);  // biaxial compression is stronger than uniaxial
  EXPECT_NEAR(material.yield_function(b.yield_info(), b.soft_hard(), b.sigma()), 0.0, 1e-3);
}

// Uniaxial softening along the law's line: sigma = fc (1 - L kappa / wd) with kappa the
// axial plastic strain, so d sigma / d eps = E H / (E + H), H = -fc L / wd. The trial
// responses' forward difference gives the slope of the algorithm itself.
TEST_F(PlasticPoint, ResponseSlopeMatchesTheClosedFormModulus) {
  struct Case {
    const char* what;
    bool drucker_prager;
  };
  for (const Case& c : {Case{"Drucker-Prager, linear softening", true}, Case{"three-parameter, hardening", false}}) {
    SCOPED_TRACE(c.what);
    GP3D_DP dp;
    GP3D_3Pn three;
    set_drucker_prager(dp, false);
    set_three_parameter(three);
    ZKMaterial& material = c.drucker_prager ? static_cast<ZKMaterial&>(dp) : static_cast<ZKMaterial&>(three);
    ZKSimpleMaterPoint point(material, 0.1);
    path(material, point, 1, -2e-4, c.drucker_prager ? 6 : 5);
    State& st = state_of(point);
    double L = 0.1;
    const double kappa = st.eq_plastic_strain();
    ASSERT_LT(kappa, 0.0);
    // The modulus at the plastic strain halfway through the differenced interval, which
    // the ellipse's curvature calls for.
    auto modulus = [&](double at) {
      const double H = c.drucker_prager ? 30.0 * 0.1 / -0.0005
                                        : three.hardening_rule.compute_soft_hard_param_derivative(at, L);
      return 30000.0 * H / (30000.0 + H);
    };
    const double delta_kappa = -1.5e-5 * (1.0 - modulus(kappa) / 30000.0);
    const double expected = modulus(kappa + delta_kappa);
    // Two trial steps from the committed state, both plastic: their difference leaves
    // out what the committed return left of its tolerance.
    const double before = st.sigma()(1), delta = -1e-5;  // 1.5 delta to the interval's middle
    const double first = stress_step(material, point, 1, delta, ZKMaterial::TRIAL_STATE);
    const double second = stress_step(material, point, 1, 2.0 * delta, ZKMaterial::TRIAL_STATE);
    EXPECT_NEAR((second - first) / delta, expected, 1e-2 * std::fabs(expected));
    EXPECT_EQ(st.sigma()(1), before);  // a trial leaves the state
  }
}

TEST_F(PlasticPoint, TrialCallsKeepTheHistoryAndRecordTheirError) {
  GP3D_DP material;
  set_drucker_prager(material, false);
  ZKSimpleMaterPoint point(material, 0.1);
  path(material, point, 1, -2e-4, 6);
  State& st = state_of(point);
  State before(st);
  RCV de(6), s;
  de(1) = -3e-4;
  de(2) = 1e-4;
  const double error = material.calculate_response(de, ZKMaterial::TRIAL_STATE, point, s);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(before.sigma()(i), st.sigma()(i));
    EXPECT_EQ(before.plastic_strain()(i), st.plastic_strain()(i));
  }
  EXPECT_EQ(before.soft_hard(), st.soft_hard());
  EXPECT_EQ(before.eq_plastic_strain(), st.eq_plastic_strain());
  EXPECT_EQ(st.performance(), error);
  st.performance() = 7.0;
  material.calculate_response(de, ZKMaterial::UPDATE_STATE, point, s);
  EXPECT_EQ(st.performance(), 7.0);
  EXPECT_LT(st.soft_hard(), before.soft_hard());
  // A reset gives the virgin state but keeps the crush band.
  const double band = st.yield_info().value;
  EXPECT_EQ(band, 0.1);
  material.reset_state(st);
  EXPECT_EQ(st.yield_info().flags, ZK_YIELD_ELASTIC);
  EXPECT_EQ(st.yield_info().value, band);
  EXPECT_EQ(st.soft_hard(), 1.0);
}

// The volumetric rule hardens from c = fc0 / fc = 0.25: the first yield under uniaxial
// compression is at 0.25 fc = -7.5, and the point is hardening (not softening) while
// its dilatancy stays below the peak.
TEST_F(PlasticPoint, VolumetricRuleHardensFromItsOnset) {
  GP3D_Pap_Base material;
  set_all(material, {{"E", 30000.0}, {"MU", 0.2}, {"FC", -30.0}, {"FT", 3.0}, {"FC0", -7.5}, {"EPS_VP", 1e-3},
                     {"CHAR_SIZE_COMP", 0.1}, {"X_LOC_COMP", 1e-3}});
  ZKSimpleMaterPoint point(material, 0.1);
  const std::vector<double> s = path(material, point, 1, -2e-5, 30);
  size_t first = 0;
  while (first < s.size() && std::fabs(s[first] - (first + 1) * -0.6) < 1e-9) ++first;
  ASSERT_LT(first, s.size());
  EXPECT_GE(s[first - 1], -7.5 - 1e-9);
  EXPECT_LT(s[first], s[first - 1]);  // still rising after the onset
  State& st = state_of(point);
  EXPECT_GT(st.eq_plastic_strain(), 0.0);
  EXPECT_LT(st.eq_plastic_strain(), 1e-3);
  EXPECT_GT(st.soft_hard(), 0.25);
  EXPECT_EQ(st.yield_info().flags & (ZK_YIELD_HARDENING | ZK_YIELD_SOFTENING), ZK_YIELD_HARDENING);
}

// A rule that fails once plastic strain appears.
class FailingRule : public HR1_3DLin {
 public:
  double compute_soft_hard_param(const double& kappa, double& L) const {
    if (kappa != 0.0) throw_zk(ZKException, 303, "kappa");
    return HR1_3DLin::compute_soft_hard_param(kappa, L);
  }
};

TEST_F(PlasticPoint, FailingComponentLeavesThePointAsItWas) {
  GP<Sig3D, EEps3D, SEEps<3, 3, 1>, DP_3D, FailingRule, SRD_DPF_3D, 3, 3> material;
  const double alpha = DP_3D::compute_alpha(-30.0, 3.0);
  set_all(material, {{"ALPHA_DP", alpha}, {"K", DP_3D::compute_k(-30.0, alpha)}, {"E", 30000.0}});
  ZKSimpleMaterPoint point(material, 0.1);
  RCV de(6), s;
  de(1) = 5e-5;  // elastic
  material.calculate_response(de, ZKMaterial::UPDATE_STATE, point, s);
  State& st = state_of(point);
  const double stress = st.sigma()(1), strain = st.eps()(1);
  de(1) = 1e-4;  // beyond the surface: the rule fails in the return
  EXPECT_EQ(raised_by([&] { material.calculate_response(de, ZKMaterial::UPDATE_STATE, point, s); }).number, 303);
  EXPECT_EQ(st.sigma()(1), stress);
  EXPECT_EQ(st.eps()(1), strain);
  EXPECT_EQ(st.yield_info().flags, ZK_YIELD_ELASTIC);
  EXPECT_EQ(st.eq_plastic_strain(), 0.0);
}

// A cone whose projection fails once the surface has softened: the return's first
// projection (at the committed c = 1) succeeds, the next one, inside the secant
// iteration, throws.
class ProjectionFailingOnASoftenedSurface : public DP_3D {
 public:
  int project_stress_on_f(const ZKYieldInfo& info, const ZKHaighVestergaardCoord& trial, double c,
                          ZKHaighVestergaardCoord& m, double& lambda) const override {
    if (c < 1.0) throw_zk(ZKMaterialExtendedAExc, 302);
    return DP_3D::project_stress_on_f(info, trial, c, m, lambda);
  }
};

// The failing projection inside the secant iteration is not passed over: the response
// fails with the component's message and the point keeps its state, for the element
// loop to end the step with the failure.
TEST_F(PlasticPoint, ProjectionFailingInTheSecantIterationFailsThePoint) {
  GP<Sig3D, EEps3D, SEEps<3, 3, 1>, ProjectionFailingOnASoftenedSurface, HR1_3DLin, SRD_DPF_3D, 3, 3> material;
  const double alpha = DP_3D::compute_alpha(-30.0, 3.0);
  set_all(material, {{"E", 30000.0}, {"MU", 0.2}, {"ALPHA_DP", alpha}, {"K", DP_3D::compute_k(-30.0, alpha)},
                     {"FC", -30.0}, {"WD", -0.0005}, {"FC_RES", 0.01}});
  ZKSimpleMaterPoint point(material, 0.1);
  RCV de(6), s;
  de(1) = 5e-5;  // elastic
  material.calculate_response(de, ZKMaterial::UPDATE_STATE, point, s);
  State& st = state_of(point);
  const double stress = st.sigma()(1), strain = st.eps()(1);
  de(1) = 2e-4;  // beyond the surface: the return softens
  for (const ZKMaterial::UpdateFlag flag : {ZKMaterial::TRIAL_STATE, ZKMaterial::UPDATE_STATE}) {
    SCOPED_TRACE(flag);
    const zk_test::Raised r = raised_by([&] { material.calculate_response(de, flag, point, s); });
    EXPECT_EQ(r.number, 302) << r.text;
    EXPECT_NE(r.text.find("Return mapping failed"), std::string::npos) << r.text;
    EXPECT_EQ(st.sigma()(1), stress);
    EXPECT_EQ(st.eps()(1), strain);
    EXPECT_EQ(st.soft_hard(), 1.0);
    EXPECT_EQ(st.eq_plastic_strain(), 0.0);
  }
}

}  // namespace

namespace {

// A material and a used state written to an archive and read back into fresh objects
// keep every parameter and every history value, in their items' positions.
TEST_F(PlasticPoint, MaterialAndStateArchiveRoundTrip) {
  GP3D_3Pn material;
  set_three_parameter(material);
  double e = 0.55, beta = 0.1;
  material.set_parameter("EX", e);
  material.set_parameter("BETA", beta);
  ZKSimpleMaterPoint point(material, 0.1);
  path(material, point, 1, -1e-4, 6);
  State& st = state_of(point);
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    material.Serialize(ar);
    st.Serialize(ar);
  });
  GP3D_3Pn loaded;
  std::unique_ptr<ZKMaterState> fresh(loaded.create_state());
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    loaded.Serialize(ar);
    fresh->Serialize(ar);
  });
  for (const char* name : {"E", "MU", "FC", "FT", "EX", "WD", "FC0", "EPS_CP", "BETA", "FC_RES"}) {
    double a = 0.0, b = 1.0;
    ASSERT_EQ(material.get_parameter(name, a), 1) << name;
    ASSERT_EQ(loaded.get_parameter(name, b), 1) << name;
    EXPECT_EQ(a, b) << name;
  }
  State& back = dynamic_cast<State&>(*fresh);
  EXPECT_EQ(back.plastic_strain_id(), 3);
  EXPECT_EQ(back.soft_hard(), st.soft_hard());
  EXPECT_EQ(back.eq_plastic_strain(), st.eq_plastic_strain());
  EXPECT_EQ(back.yield_info().flags, st.yield_info().flags);
  EXPECT_EQ(back.yield_info().value, st.yield_info().value);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(back.sigma()(i), st.sigma()(i));
    EXPECT_EQ(back.plastic_strain()(i), st.plastic_strain()(i));
  }
  // The copy is a copy: changing it leaves the source.
  State copy(st);
  copy.soft_hard() = 0.0;
  copy.plastic_strain()(1) = 1.0;
  EXPECT_NE(st.soft_hard(), 0.0);
  EXPECT_NE(st.plastic_strain()(1), 1.0);
}

}  // namespace

namespace {

// A quarter turn about z carries the x components of the stress, the strain and the
// plastic strain to y; the scalars stay.
TEST_F(PlasticPoint, FrameChangeRotatesTheHistory) {
  GP3D_DP material;
  set_drucker_prager(material, true);
  ZKSimpleMaterPoint point(material, 0.1);
  path(material, point, 1, 2.5e-5, 6);
  State& st = state_of(point);
  const double sx = st.sigma()(1), ex = st.eps()(1), px = st.plastic_strain()(1), py = st.plastic_strain()(2);
  const double kappa = st.eq_plastic_strain();
  ASSERT_NE(px, py);
  RM turn;
  turn.resize(2, 2);
  turn(1, 1) = 0.0;
  turn(1, 2) = -1.0;
  turn(2, 1) = 1.0;
  turn(2, 2) = 0.0;
  material.transform_state(turn, point);
  EXPECT_NEAR(st.sigma()(2), sx, 1e-12);
  EXPECT_NEAR(st.sigma()(1), 0.0, 1e-9);
  EXPECT_NEAR(st.eps()(2), ex, 1e-15);
  EXPECT_NEAR(st.plastic_strain()(2), px, 1e-15);
  EXPECT_NEAR(st.plastic_strain()(1), py, 1e-15);
  EXPECT_EQ(st.eq_plastic_strain(), kappa);
}

// The head and tail of the archives of the registered plastic materials: a named class
// writes the schema word 1 of its own level in front of the template's 3, an unnamed
// instance starts with the template's 3; the return direction's fields come last (beta,
// or A, B, C, ORDER and fc of the non-linear direction), and a fresh object reads the archive
// back to the same bytes.
TEST_F(PlasticPoint, ArchiveHeadsAndTails) {
  struct Case {
    const char* name;
    std::vector<unsigned> head;
    bool nonlinear;
  };
  const Case cases[] = {{"ZK3D3ParamPlasticModel", {1, 3}, false},
                        {"def_ZK3D3ParamPlasticModel", {3}, false},
                        {"ZK3D3ParamPlasticModel_wNonLinSoft", {1, 3}, false},
                        {"def_ZK3D3ParamPlasticModel_wUserSoft", {3}, false},
                        {"def_ZK3DPapanikolaouModel_wNonLinSoft", {3}, true},
                        {"ZK3DDruckerPragerPlasticity", {1, 3}, false},
                        {"def_ZK3DDruckerPragerPlasticity", {3}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRuntimeClass* record = CRuntimeClass::FromName(c.name);
    ASSERT_NE(record, nullptr);
    std::unique_ptr<ZKMaterial> m(dynamic_cast<ZKMaterial*>(record->CreateObject()));
    ASSERT_NE(m, nullptr);
    zk_test::Bytes tail;
    if (c.nonlinear) {
      const std::pair<const char*, double> values[] = {{"A", 4.0}, {"B", -6.0}, {"C", -3.0}, {"ORDER", 2.5}, {"FC", -25.0}};
      for (auto [name, value] : values) {
        double v = value;
        ASSERT_EQ(m->set_parameter(name, v), 1) << name;
      }
      tail = zk_test::f64s({4.0, -6.0, -3.0, 2.5, -25.0});
    } else {
      double beta = 0.15;
      ASSERT_EQ(m->set_parameter("BETA", beta), 1);
      tail = zk_test::f64(0.15);
    }
    const zk_test::Bytes bytes = zk_test::store(*m);
    zk_test::Bytes head;
    for (unsigned w : c.head) head = zk_test::cat({head, zk_test::u32(w)});
    ASSERT_GT(bytes.size(), head.size() + tail.size());
    EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(zk_test::Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
    std::unique_ptr<ZKMaterial> back(dynamic_cast<ZKMaterial*>(record->CreateObject()));
    ASSERT_NO_THROW(zk_test::load(bytes, *back));
    EXPECT_EQ(zk_test::store(*back), bytes);
  }
}

}  // namespace
