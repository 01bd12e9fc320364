// The rate-dependent and confinement plasticity templates at one material point in a
// structural model (for its time increment): the states with their rate factor,
// strength reduction and back stress, the registered names, parameter checks, the
// Maxwell relaxation and the rate factor by hand, a zero time increment, the strength
// reduction acting as the yield function's scale for one call only, trial calls, the
// unloading flags, the confinement return and the archive of the rate settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2Materials.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHVMaterials.h"
#include "ZKMaterial/ZKMaterPoint.h"

namespace {

class RatePlasticity : public StructuresInputTest {
 protected:
  void SetUp() override {
    StructuresInputTest::SetUp();
    ASSERT_EQ(run("TASK DIMENSION 3\n").number, -1);
  }
  // E 30000, nu 0.2 and the three-parameter surface fc -30, ft 3, with the law of the
  // surface-following rule or, for the volumetric rule of GP4, its plastic volume law.
  static void set_concrete(ZKMaterial& m, std::initializer_list<std::pair<const char*, double>> more = {}) {
    const bool volumetric = dynamic_cast<GP3D4_CNF*>(&m) != nullptr;
    const std::initializer_list<std::pair<const char*, double>> law =
        volumetric ? std::initializer_list<std::pair<const char*, double>>{{"FC0", -7.5}, {"EPS_VP", 1e-3},
                                                                          {"CHAR_SIZE_COMP", 0.1},
                                                                          {"X_LOC_COMP", 1e-3}}
                   : std::initializer_list<std::pair<const char*, double>>{{"WD", -0.0005}, {"FC0", -7.5},
                                                                          {"EPS_CP", -0.0015}};
    for (auto [name, value] :
         {std::pair<const char*, double>{"E", 30000.0}, {"MU", 0.2}, {"FC", -30.0}, {"FT", 3.0}})
      EXPECT_EQ(m.set_parameter(name, value), 1) << name;
    for (auto [name, value] : law) EXPECT_EQ(m.set_parameter(name, value), 1) << name;
    for (auto [name, value] : more) EXPECT_EQ(m.set_parameter(name, value), 1) << name;
    m.calculate_elast_stiff();
    m.calculate_elast_compl();
  }
  // Strain steps d along x with the lateral strains lateral d; sigma_xx after each.
  static std::vector<double> path(const ZKMaterial& m, ZKMaterPoint& p, double d, int steps, double lateral = 0.0) {
    std::vector<double> s1;
    RCV de(6), s;
    de.zero();
    de(1) = d;
    de(2) = de(3) = lateral * d;
    for (int k = 0; k < steps; ++k) {
      m.calculate_response(de, ZKMaterial::UPDATE_STATE, p, s);
      s1.push_back(s(1));
    }
    return s1;
  }
  static GPS2_3D_Base& state2(ZKMaterPoint& p) { return dynamic_cast<GPS2_3D_Base&>(*static_cast<ZKMaterState*>(p.state)); }
};

TEST_F(RatePlasticity, StatesListTheirItems) {
  GPS2_3D_Base s2;
  ASSERT_EQ(s2.get_num_data(), 9);
  EXPECT_STREQ(s2.get_data_label(8).GetString(), "RATE_FACTOR");
  EXPECT_STREQ(s2.get_data_label(9).GetString(), "FC_REDUCTION");
  EXPECT_EQ(s2.rate_factor(), 1.0);
  EXPECT_EQ(s2.fc_reduction(), 0.0);
  GPS3_3D_Base s3;
  ASSERT_EQ(s3.get_num_data(), 8);
  EXPECT_STREQ(s3.get_data_label(8).GetString(), "BACK_STRESS");
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(s3.back_stress()(i), 0.0);
  // A used state comes back from the archive with its values.
  GP3D2_3Pn m;
  set_concrete(m, {{"FC_REDUCTION", 0.8}});
  ZKSimpleMaterPoint p(m, 0.1);
  state2(p).fc_reduction() = 0.7;
  path(m, p, -2e-4, 8);
  std::unique_ptr<ZKMaterState> back(m.create_state());
  zk_test::load(zk_test::store(*static_cast<ZKMaterState*>(p.state)), *back);
  auto& b = dynamic_cast<GPS2_3D_Base&>(*back);
  EXPECT_EQ(b.fc_reduction(), 0.7);
  EXPECT_EQ(b.eq_plastic_strain(), state2(p).eq_plastic_strain());
  EXPECT_EQ(b.sigma()(1), state2(p).sigma()(1));
}

// The scalar records made by name: description, item label and first value; the fatigue
// crack opening made by name has one element per crack direction.
TEST_F(RatePlasticity, ScalarRecordsMadeByNameDescribeThemselves) {
  struct Case {
    const char* name;
    const char* description;
    const char* label;
    double value;
  };
  const Case cases[] = {
      {"ZKEqPlasticStrain", "Equivalent Plastic Strain", "Strain value", 0.0},
      {"ZKSoftHardParam", "Softening/hardening parameter", "Value", 0.0},
      {"ZKRateFactor", "Rate Factor - Compression", "Value", 1.0},
      {"ZKFcReduction", "FC Reduction", "Value", 0.0},
      {"ZKPerformanceIndex", "Performance Index", "P.Index", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKData::GetThisClass(), 1));
    auto* record = dynamic_cast<ZKPlasticScalar*>(object.get());
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->description().GetString(), c.description);
    EXPECT_STREQ(record->item_label(1).GetString(), c.label);
    EXPECT_EQ(record->value, c.value);
    EXPECT_EQ(record->number_of_items(), 1);
  }
  std::unique_ptr<ZKObject> cod(ZKObject::create_object_of_kind("ZKFatigueBaseCOD", ZKData::GetThisClass(), 1));
  ASSERT_NE(dynamic_cast<RCVD*>(cod.get()), nullptr);
  EXPECT_EQ(dynamic_cast<RCVD*>(cod.get())->rows(), 3);
}

TEST_F(RatePlasticity, RegisteredNames) {
  for (const char* name : {"ZK3D3ParamPlasticModel2_wNonLinSoft", "ZK3D3ParamPlasticModel2_wUserSoft",
                           "def_ZK3D3ParamPlasticModel2_wNonLinSoft", "def_ZK3D3ParamPlasticModel2_wUserSoft",
                           "def_ZK3DPapanikolaouModel2_wNonLinSoft", "ZK3D3ParamPlasticModel4_wNonLinSoft",
                           "def_ZK3D3ParamPlasticModel4_wNonLinSoft"}) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(name, ZKMaterial::GetThisClass(), 1));
    ASSERT_NE(object, nullptr) << name;
    EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, name);
    // The user-function law needs its function before a state can be reset.
    if (std::string(name).find("UserSoft") != std::string::npos) continue;
    std::unique_ptr<ZKMaterState> state(static_cast<ZKMaterial*>(object.get())->create_state());
    EXPECT_NE(dynamic_cast<GPS2_3D_Base*>(state.get()), nullptr) << name;
  }
}

struct ParameterCase {
  const char* name;
  double value;
  int raised;      // -1 accepted
  double stored;   // what get_parameter gives afterwards
};

TEST_F(RatePlasticity, ParametersAndTheirChecks) {
  const ParameterCase cases[] = {{"RATE", 1.7, -1, 1.0},       {"RATE", 2.0, -1, 0.0},   {"RATE", 0.5, -1, 0.0},
                                 {"CR1", 0.0, 503, 0.0},       {"CR2", -1.0, 503, -1.0}, {"SCR", 0.01, -1, 0.01},
                                 {"VISCOSITY", 0.0, 503, 0.0}, {"FC_REDUCTION", 1.0, -1, 1.0},
                                 {"FC_REDUCTION", 1.01, 503, 1.01}, {"FC_REDUCTION", 0.0, 503, 0.0},
                                 {"COMP_RED", 0.0, -1, 0.0},   {"COMP_RED", 1.0, -1, 1.0},
                                 {"COMP_RED", -0.01, 503, -0.01}, {"COMP_RED", 1.01, 503, 1.01}};
  for (const ParameterCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    GP3D4_CNF m;
    double v = c.value;
    const zk_test::Raised r = zk_test::raised_by([&] { EXPECT_EQ(m.set_parameter(c.name, v), 1); });
    EXPECT_EQ(r.number, c.raised) << r.text;
    double back = -5.0;
    EXPECT_EQ(m.get_parameter(c.name, back), 1);
    EXPECT_EQ(back, c.stored);
  }
  // The names are exact: "rate" is not one of them.
  GP3D2_3Pn m;
  double one = 1.0;
  EXPECT_EQ(m.set_parameter("rate", one), 0);
}

// Rate 1, no plastic flow: a strain step relaxes the old stress by exp(-dt / tau) and
// adds a = (1 - exp(-dt / tau)) tau / dt times the elastic increment, tau = VISCOSITY / E
// (here one day); the rate factor of the next step is 1 + CR2 ln(2 SCR rate / CR1).
TEST_F(RatePlasticity, RelaxationAndRateFactorByHand) {
  GP3D2_3Pn m;
  set_concrete(m, {{"RATE", 1.0}, {"VISCOSITY", 30000.0 * 86400.0}, {"CR2", 0.1}});
  model->time_increment = 1.0;  // day
  ZKSimpleMaterPoint p(m, 0.1);
  const double d = -1e-5, D11 = 30000.0 * 0.8 / (1.2 * 0.6);
  const double c = 1.0 - std::exp(-1.0), a = c;
  const double s1 = path(m, p, d, 1)[0];
  EXPECT_NEAR(s1, a * D11 * d, 1e-12);
  const double rate = std::sqrt(0.5 * d * d) / 86400.0, b = 2.0 * 0.02 * rate;
  EXPECT_EQ(state2(p).rate_factor(), b > 0.0085 ? 1.0 + 0.1 * std::log(b / 0.0085) : 1.0);
  RCV zero(6), s;
  zero.zero();
  m.calculate_response(zero, ZKMaterial::UPDATE_STATE, p, s);
  EXPECT_NEAR(s(1), std::exp(-1.0) * s1, 1e-12);

  // A fast step: a millisecond for a strain of -1e-3.
  model->time_increment = 1e-3 / 86400.0;
  path(m, p, -1e-3, 1);
  const double fast = std::sqrt(0.5) * 1e-3 / 1e-3, bf = 2.0 * 0.02 * fast;
  ASSERT_GT(bf, 0.0085);
  EXPECT_NEAR(state2(p).rate_factor(), 1.0 + 0.1 * std::log(bf / 0.0085), 1e-12);
}

// A step far shorter than the relaxation time neither relaxes nor softens: the strain
// step acts with the whole elastic stiffness (a -> 1), not with the 0 of a cancelled
// 1 - exp(-dt / tau).
TEST_F(RatePlasticity, StepFarShorterThanTheRelaxationTimeIsElastic) {
  const double D11 = 30000.0 * 0.8 / (1.2 * 0.6), d = -1e-5;
  for (const double viscosity : {1e20, 1e10}) {
    SCOPED_TRACE(viscosity);
    GP3D2_3Pn m;
    set_concrete(m, {{"RATE", 1.0}, {"VISCOSITY", viscosity}});
    model->time_increment = 1e-6 / 86400.0;  // a microsecond
    ZKSimpleMaterPoint p(m, 0.1);
    const double x = 1e-6 / (viscosity / 30000.0);
    EXPECT_NEAR(path(m, p, d, 1)[0], (1.0 - 0.5 * x) * D11 * d, 1e-14 * D11 * std::fabs(d));
  }
}

// A time increment of 0 neither relaxes nor changes the rate factor: the response is the
// rate-free one.
TEST_F(RatePlasticity, ZeroTimeIncrementIsRateFree) {
  GP3D2_3Pn with, without;
  set_concrete(with, {{"RATE", 1.0}});
  set_concrete(without);
  model->time_increment = 0.0;
  ZKSimpleMaterPoint p(with, 0.1), q(without, 0.1);
  const std::vector<double> a = path(with, p, -2e-4, 12), b = path(without, q, -2e-4, 12);
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_TRUE(std::isfinite(a[k])) << k;
    EXPECT_DOUBLE_EQ(a[k], b[k]) << k;
  }
  EXPECT_EQ(state2(p).rate_factor(), 1.0);
}

// Without rate and reduction GP2 follows the GP instance's stresses exactly; a state
// reduction of 0.5 with FC_REDUCTION < 1 is the path of the yield function with SCALE
// 0.5, and the material's own SCALE stays 1 after the calls.
TEST_F(RatePlasticity, StrengthReductionIsTheScaleOfTheCall) {
  GP3D2_3Pn plain, reduced;
  GP3D_3Pn reference, scaled;
  set_concrete(plain);
  set_concrete(reference);
  set_concrete(reduced, {{"FC_REDUCTION", 0.4}});
  set_concrete(scaled, {{"SCALE", 0.5}});
  ZKSimpleMaterPoint p1(plain, 0.1), p2(reference, 0.1), p3(reduced, 0.1), p4(scaled, 0.1);
  state2(p3).fc_reduction() = 0.5;
  const auto a = path(plain, p1, -2e-4, 15), b = path(reference, p2, -2e-4, 15);
  const auto c = path(reduced, p3, -2e-4, 15), d = path(scaled, p4, -2e-4, 15);
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_DOUBLE_EQ(a[k], b[k]) << k;
    EXPECT_DOUBLE_EQ(c[k], d[k]) << k;
  }
  EXPECT_NE(c.back(), a.back());
  double own = 0.0;
  ASSERT_EQ(reduced.get_parameter("SCALE", own), 1);
  EXPECT_EQ(own, 1.0);
}

// A trial leaves everything, the reduction included, and records the performance index;
// unloading from a yielded point keeps "Yielded" and adds "Unloading".
TEST_F(RatePlasticity, TrialsAndUnloadingFlags) {
  GP3D2_3Pn m;
  set_concrete(m, {{"FC_REDUCTION", 0.5}});
  ZKSimpleMaterPoint p(m, 0.1);
  state2(p).fc_reduction() = 0.9;
  path(m, p, -2e-4, 10, -0.2);
  ASSERT_NE(state2(p).yield_info().flags & ZK_YIELD_YIELDED, 0);
  const double s1 = state2(p).sigma()(1), kappa = state2(p).eq_plastic_strain();
  RCV de(6), s;
  de.zero();
  de(1) = -5e-4;
  const double r = m.calculate_response(de, ZKMaterial::TRIAL_STATE, p, s);
  EXPECT_EQ(state2(p).sigma()(1), s1);
  EXPECT_EQ(state2(p).eq_plastic_strain(), kappa);
  EXPECT_EQ(state2(p).fc_reduction(), 0.9);
  EXPECT_EQ(state2(p).performance(), r);
  path(m, p, 1e-4, 1, -0.2);
  EXPECT_EQ(state2(p).yield_info().flags & (ZK_YIELD_YIELDED | ZK_YIELD_UNLOADING | ZK_YIELD_ELASTIC),
            ZK_YIELD_YIELDED | ZK_YIELD_UNLOADING);
}

// The confinement template: the first yielding sets "Yielded" and "Unloading", the
// returned stress lies on the surface of its hardening parameter, and the rate settings
// survive the archive.
TEST_F(RatePlasticity, ConfinementReturnAndItsArchive) {
  GP3D4_CNF m;
  set_concrete(m, {{"COMP_RED", 0.6}});
  ZKSimpleMaterPoint p(m, 0.1);
  bool first = true;
  RCV de(6), s;
  de.zero();
  for (int k = 0; k < 20; ++k) {
    de(1) = -2e-4;
    de(2) = de(3) = 0.4e-4;
    m.calculate_response(de, ZKMaterial::UPDATE_STATE, p, s);
    auto& st = state2(p);
    if ((st.yield_info().flags & ZK_YIELD_YIELDED) == 0) continue;
    if (first) {
      EXPECT_EQ(st.yield_info().flags & 0x22, 0x22);
      first = false;
    }
    auto& mut = state2(p);
    const double f = m.yield_function(mut.yield_info(), mut.soft_hard(), mut.sigma());
    EXPECT_LT(std::fabs(f), 1e-2) << k;
  }
  EXPECT_FALSE(first);

  GP3D4_CNF rated;
  set_concrete(rated, {{"RATE", 1.0}, {"CR1", 0.02}, {"FC_REDUCTION", 0.7}, {"COMP_RED", 0.3}});
  GP3D4_CNF loaded;
  zk_test::load(zk_test::store(rated), loaded);
  for (const char* name : {"RATE", "CR1", "CR2", "SCR", "VISCOSITY", "FC_REDUCTION", "COMP_RED"}) {
    double a = 0.0, b = -1.0;
    rated.get_parameter(name, a);
    loaded.get_parameter(name, b);
    EXPECT_EQ(a, b) << name;
  }
  GP3D2_3Pn copy_source;
  set_concrete(copy_source, {{"RATE", 1.0}, {"FC_REDUCTION", 0.7}});
  GP3D2_3Pn copy(copy_source);
  double rate = 0.0, reduction = 0.0;
  copy.get_parameter("RATE", rate);
  copy.get_parameter("FC_REDUCTION", reduction);
  EXPECT_EQ(rate, 1.0);
  EXPECT_EQ(reduction, 0.7);
}

// The rate material's archive: the class chain's schema words (2 for the named class
// first), the plasticity template's part, then RATE as a 4-byte int and CR2, CR1, SCR,
// VISCOSITY and FC_REDUCTION as 8-byte reals. Archives of schema 1 end before
// FC_REDUCTION, which comes back as 1; the other settings come back as written.
TEST_F(RatePlasticity, RateArchivesOfBothSchemas) {
  GP3D2_3Pn written;
  set_concrete(written, {{"RATE", 1.0}, {"CR2", 0.1}, {"CR1", 0.02}, {"SCR", 0.05}, {"VISCOSITY", 5e9},
                         {"FC_REDUCTION", 0.7}});
  const zk_test::Bytes current = zk_test::store(written);
  ASSERT_GT(current.size(), 48u);
  ASSERT_EQ(zk_test::Bytes(current.begin(), current.begin() + 4), zk_test::u32(2));
  ASSERT_EQ(zk_test::Bytes(current.end() - 44, current.end()),
            zk_test::cat({zk_test::u32(1), zk_test::f64s({0.1, 0.02, 0.05, 5e9, 0.7})}));
  const zk_test::Bytes old = zk_test::cat({zk_test::u32(1), zk_test::Bytes(current.begin() + 4, current.end() - 8)});
  struct Case {
    const char* form;
    const zk_test::Bytes* bytes;
    double reduction;
  };
  for (const Case& c : {Case{"schema 2", &current, 0.7}, Case{"schema 1", &old, 1.0}}) {
    SCOPED_TRACE(c.form);
    GP3D2_3Pn loaded;
    ASSERT_NO_THROW(zk_test::load(*c.bytes, loaded));
    for (auto [name, expected] : {std::pair<const char*, double>{"RATE", 1.0}, {"CR2", 0.1}, {"CR1", 0.02},
                                  {"SCR", 0.05}, {"VISCOSITY", 5e9}, {"FC_REDUCTION", c.reduction},
                                  {"E", 30000.0}, {"FC", -30.0}}) {
      double value = -1.0;
      EXPECT_EQ(loaded.get_parameter(name, value), 1) << name;
      EXPECT_EQ(value, expected) << name;
    }
  }
}

// The confinement material's archive ends with COMP_RED and, from schema 3 on, the rate
// settings (RATE as a 4-byte int, CR2, CR1, SCR, VISCOSITY, FC_REDUCTION as 8-byte reals).
// An archive of schema 2 (both class levels 2) ends after COMP_RED: the rate settings come
// back with their defaults. One of schema 1 ends before COMP_RED, which comes back as 1.
TEST_F(RatePlasticity, ConfinementArchivesOfEachSchema) {
  GP3D4_CNF written;
  set_concrete(written, {{"COMP_RED", 0.4}, {"RATE", 1.0}, {"CR2", 0.1}, {"CR1", 0.02}, {"SCR", 0.05},
                         {"VISCOSITY", 5e9}, {"FC_REDUCTION", 0.7}});
  GP3D4_CNF defaults;
  set_concrete(defaults);
  const zk_test::Bytes current = zk_test::store(written);
  const zk_test::Bytes settings = zk_test::cat({zk_test::u32(1), zk_test::f64s({0.1, 0.02, 0.05, 5e9, 0.7})});
  ASSERT_GT(current.size(), 8u + 8u + settings.size());
  ASSERT_EQ(zk_test::Bytes(current.begin(), current.begin() + 8), zk_test::cat({zk_test::u32(3), zk_test::u32(3)}));
  ASSERT_EQ(zk_test::Bytes(current.end() - 52, current.end()), zk_test::cat({zk_test::f64(0.4), settings}));
  auto older = [&](unsigned schema, size_t cut) {
    return zk_test::cat({zk_test::u32(schema), zk_test::u32(schema),
                         zk_test::Bytes(current.begin() + 8, current.end() - static_cast<long>(cut))});
  };
  const zk_test::Bytes schema2 = older(2, 44), schema1 = older(1, 52);
  struct Case {
    const char* form;
    const zk_test::Bytes* bytes;
    double comp_red;
    GP3D4_CNF* rate_settings;
  };
  for (const Case& c : {Case{"schema 3", &current, 0.4, &written}, Case{"schema 2", &schema2, 0.4, &defaults},
                        Case{"schema 1", &schema1, 1.0, &defaults}}) {
    SCOPED_TRACE(c.form);
    GP3D4_CNF loaded;
    ASSERT_NO_THROW(zk_test::load(*c.bytes, loaded));
    double value = -1.0;
    loaded.get_parameter("COMP_RED", value);
    EXPECT_EQ(value, c.comp_red);
    loaded.get_parameter("FC", value);
    EXPECT_EQ(value, -30.0);
    for (const char* name : {"RATE", "CR2", "CR1", "SCR", "VISCOSITY", "FC_REDUCTION"}) {
      double expected = -2.0;
      c.rate_settings->get_parameter(name, expected);
      loaded.get_parameter(name, value);
      EXPECT_EQ(value, expected) << name;
    }
  }
}

// The rate material with the user's compression law writes, after the rate settings, the
// reference of its strength-reduction function. Archives of schema 1 end before
// FC_REDUCTION and hold no such reference: the material comes back with FC_REDUCTION 1.
TEST_F(RatePlasticity, UserLawRateArchivesOfBothSchemas) {
  GP3D2_3Pu written;
  set_concrete(written, {{"RATE", 1.0}, {"CR2", 0.1}, {"FC_REDUCTION", 0.7}});
  const zk_test::Bytes current = zk_test::store(written);
  // The reference as an archive writes it once its class is known there (the law's own
  // function reference comes first): written twice, the second copy.
  auto& function = written.hardening_rule.law.reduction_function;
  const zk_test::Bytes once = zk_test::store_bytes([&](CArchive& ar) { function.Serialize(ar); });
  const zk_test::Bytes twice = zk_test::store_bytes([&](CArchive& ar) {
    function.Serialize(ar);
    function.Serialize(ar);
  });
  const zk_test::Bytes reference(twice.begin() + static_cast<long>(once.size()), twice.end());
  const size_t cut = 8 + reference.size();
  ASSERT_GT(current.size(), 4 + cut);
  ASSERT_EQ(zk_test::Bytes(current.begin(), current.begin() + 4), zk_test::u32(2));
  ASSERT_EQ(zk_test::Bytes(current.end() - static_cast<long>(cut), current.end()),
            zk_test::cat({zk_test::f64(0.7), reference}));
  const zk_test::Bytes old =
      zk_test::cat({zk_test::u32(1), zk_test::Bytes(current.begin() + 4, current.end() - static_cast<long>(cut))});
  struct Case {
    const char* form;
    const zk_test::Bytes* bytes;
    double reduction;
  };
  for (const Case& c : {Case{"schema 2", &current, 0.7}, Case{"schema 1", &old, 1.0}}) {
    SCOPED_TRACE(c.form);
    GP3D2_3Pu loaded;
    ASSERT_NO_THROW(zk_test::load(*c.bytes, loaded));
    for (auto [name, expected] : {std::pair<const char*, double>{"RATE", 1.0}, {"CR2", 0.1},
                                  {"FC_REDUCTION", c.reduction}, {"FC", -30.0}}) {
      double value = -1.0;
      EXPECT_EQ(loaded.get_parameter(name, value), 1) << name;
      EXPECT_EQ(value, expected) << name;
    }
  }
}

}  // namespace
