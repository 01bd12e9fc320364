// The elastic template keeps, with the material, the inverse of the stress-controlled
// block of a reduced request and the condensed stiffness of each reduction kind. What it
// gives back must be what the general path forms afresh, to the bit, also after the
// parameters change, and Hooke's law in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKEngineInput.h"

namespace {

typedef zk_test::NoModelTest NoModel;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const RCV& stress_of(ZKMaterPoint& point) {
  return *dynamic_cast<RCV*>(static_cast<ZKMaterState*>(point.state)->get_data("STRESS", 0));
}
const RCV& strain_of(ZKMaterPoint& point) {
  return *dynamic_cast<RCV*>(static_cast<ZKMaterState*>(point.state)->get_data("STRAIN", 0));
}

// A request of one reduction kind: the idealisation the material holds and the strains.
struct Request {
  const char* name;
  int ideal;
  int n;
  double r[5];
};

// Parameters a material takes in turn: new E through change_parameter, new nu read.
struct Parameters {
  double E, nu;
};

template <class Material>
void set_parameters(Material& material, const Parameters& p) {
  double e = p.E, nu = p.nu;
  material.set_parameter("MU", nu);
  material.change_parameter(CString("E"), e);
}

// The response through the material's call (the kept inverse) against the driver's, from
// the same committed state; then the tangent against a condensation formed afresh.
template <class Material, int N>
void expect_kept_values_are_the_general_paths(Material& material, const Request& c) {
  material.ideal_type = c.ideal;
  ZKSimpleMaterPoint fast(material, 1.0), general(material, 1.0);
  const double entry[6] = {1e-3, -4e-4, 2.5e-4, 3e-4, -1e-4, 5e-5};
  RCV s;
  for (ZKSimpleMaterPoint* p : {&fast, &general})
    material.calculate_response(RCV(N, entry), ZKMaterial::UPDATE_STATE, *p, s);
  const RCV request(c.n, c.r);
  RCV s_fast, s_general;
  // Twice: the first call may form what the second finds kept.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const double r_fast = material.calculate_response(request, ZKMaterial::TRIAL_STATE, fast, s_fast);
    const double r_general = material.calculate_reduced_response(request, general, s_general);
    // The driver commits: put the entry state back for the next pass.
    material.reset_state(*static_cast<ZKMaterState*>(general.state));
    material.calculate_response(RCV(N, entry), ZKMaterial::UPDATE_STATE, general, s);
    EXPECT_TRUE(same_bits(r_fast, r_general)) << r_fast << " " << r_general;
    ASSERT_EQ(s_fast.rows(), c.n);
    for (int i = 1; i <= c.n; ++i) EXPECT_TRUE(same_bits(s_fast(i), s_general(i))) << i << ": " << s_fast(i);
  }
  // The committed response changes the state as the driver does.
  material.calculate_response(request, ZKMaterial::UPDATE_STATE, fast, s_fast);
  material.calculate_reduced_response(request, general, s_general);
  for (int i = 1; i <= N; ++i) {
    EXPECT_TRUE(same_bits(stress_of(fast)(i), stress_of(general)(i))) << "stress " << i;
    EXPECT_TRUE(same_bits(strain_of(fast)(i), strain_of(general)(i))) << "strain " << i;
  }

  RM fresh(c.n, c.n);
  material.reduce_stiffness(material.get_elast_stiff(), fresh);
  for (int pass = 0; pass < 2; ++pass) {
    RM tangent(c.n, c.n), elastic(c.n, c.n);
    material.tangent_stiff(fast, tangent);
    material.elast_stiff(elastic);
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n; ++j) {
        EXPECT_TRUE(same_bits(tangent(i, j), fresh(i, j))) << "K " << i << j << " pass " << pass;
        EXPECT_TRUE(same_bits(elastic(i, j), fresh(i, j))) << "K " << i << j << " pass " << pass;
      }
  }
}

const Request kSolidRequests[] = {
    {"beam fibre", ZKIdealisationTypes::BEAM_3D, 3, {-2.1e-4, 3.3e-5, -7.7e-6}},
    {"beam fibre, signed zeros", ZKIdealisationTypes::BEAM_3D, 3, {-0.0, 0.0, -0.0}},
    {"uniaxial", ZKIdealisationTypes::THREE_D, 1, {1e-3}},
    {"membrane", ZKIdealisationTypes::THREE_D, 2, {1e-3, -3e-4}},
    {"plane stress part", ZKIdealisationTypes::PLANE_STRESS, 3, {1e-3, -3e-4, 2e-4}},
    {"plane strain part", ZKIdealisationTypes::PLANE_STRAIN, 3, {1e-3, -3e-4, 2e-4}},
    {"four components", ZKIdealisationTypes::THREE_D, 4, {1e-3, -3e-4, 2e-4, 1e-4}},
    {"shell", ZKIdealisationTypes::THREE_D, 5, {1e-3, -3e-4, 2e-4, 1e-4, -6e-5}},
};

// Each material goes through the parameter sets in turn: what it kept for one set must
// not answer for the next.
const Parameters kParameterSets[] = {{1.5e9, 0.25}, {3.0e10, 0.2}, {3.0e10, 0.0}, {2.1e11, 0.45}, {1.5e9, 0.25}};

TEST_F(NoModel, KeptValuesOfThe3DMaterialAreTheGeneralPathsForEveryParameterSet) {
  for (const Request& c : kSolidRequests) {
    SCOPED_TRACE(c.name);
    ZK3DElastIsotropic material(kParameterSets[0].E, kParameterSets[0].nu, 0.0, 0.0);
    for (const Parameters& p : kParameterSets) {
      SCOPED_TRACE(testing::Message() << "E " << p.E << " nu " << p.nu);
      set_parameters(material, p);
      expect_kept_values_are_the_general_paths<ZK3DElastIsotropic, 6>(material, c);
    }
  }
}

TEST_F(NoModel, KeptValuesOfThePlaneAndAxisymmetricMaterialsAreTheGeneralPaths) {
  const Request plane[] = {
      {"plane stress uniaxial", ZKIdealisationTypes::PLANE_STRESS, 1, {1e-3}},
      {"plane stress membrane", ZKIdealisationTypes::PLANE_STRESS, 2, {1e-3, 2e-3}},
  };
  const Request axi[] = {
      {"axisymmetric uniaxial", ZKIdealisationTypes::AXI_SYMMETRIC, 1, {-2e-3}},
      {"axisymmetric membrane", ZKIdealisationTypes::AXI_SYMMETRIC, 2, {-2e-3, 1e-3}},
      {"axisymmetric plane part", ZKIdealisationTypes::PLANE_STRESS, 3, {-2e-3, 1e-3, 3e-4}},
  };
  for (const Parameters& p : kParameterSets) {
    SCOPED_TRACE(testing::Message() << "E " << p.E << " nu " << p.nu);
    ZKPlaneStressElastIsotropic plane_material(p.E, p.nu, 0.0, 0.0);
    ZKASymElastIsotropic axi_material(p.E, p.nu, 0.0, 0.0);
    for (const Request& c : plane) {
      SCOPED_TRACE(c.name);
      expect_kept_values_are_the_general_paths<ZKPlaneStressElastIsotropic, 3>(plane_material, c);
    }
    for (const Request& c : axi) {
      SCOPED_TRACE(c.name);
      expect_kept_values_are_the_general_paths<ZKASymElastIsotropic, 4>(axi_material, c);
    }
  }
}

TEST_F(NoModel, MatricesReadAgainDropWhatWasKeptForTheOldOnes) {
  // The parameters set without the matrices (as the reading does) leave them as they
  // were; the matrices formed again must be what the next call uses.
  ZK3DElastIsotropic material(30000.0, 0.2, 0.0, 0.0);
  material.ideal_type = ZKIdealisationTypes::BEAM_3D;
  ZKSimpleMaterPoint point(material, 1.0);
  const double inc[] = {1e-3, 0.0, 0.0};
  RCV s;
  RM K(3, 3);
  material.calculate_response(RCV(3, inc), ZKMaterial::TRIAL_STATE, point, s);
  material.tangent_stiff(point, K);
  EXPECT_NEAR(s(1), 30.0, 30.0 * 1e-14);
  double e = 60000.0, nu = 0.4;
  material.set_parameter("E", e);
  material.set_parameter("MU", nu);
  material.calculate_response(RCV(3, inc), ZKMaterial::TRIAL_STATE, point, s);
  EXPECT_NEAR(s(1), 30.0, 30.0 * 1e-14);  // the matrices are still those of E = 30000
  material.calculate_elast_stiff();
  material.calculate_response(RCV(3, inc), ZKMaterial::TRIAL_STATE, point, s);
  material.tangent_stiff(point, K);
  EXPECT_NEAR(s(1), 60.0, 60.0 * 1e-14);
  EXPECT_NEAR(K(1, 1), 60000.0, 60000.0 * 1e-14);
  EXPECT_NEAR(K(2, 2), 60000.0 / 2.8, 60000.0 / 2.8 * 1e-14);
}

struct HookeCase {
  double E, nu;
  double eps, gamma_xy, gamma_xz;
};

TEST_F(NoModel, BeamFibreAndBarAnswerHookesLawInClosedForm) {
  // A fibre with free lateral stress: sigma = E eps, tau = G gamma, G = E / (2 (1 + nu));
  // its tangent diag(E, G, G). A bar (one component): sigma = E eps, tangent E.
  const HookeCase cases[] = {
      {30000.0, 0.25, 1e-3, 2e-4, -4e-4},
      {1.5e9, 0.2, -2.1e-4, 3.3e-5, -7.7e-6},
      {2.1e11, 0.3, 5e-4, -1e-3, 0.0},
      {3.0e10, 0.0, -1e-3, 0.0, 2e-3},
      {3.0e10, 0.45, 2e-3, 1e-4, 1e-4},
  };
  for (const HookeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "E " << c.E << " nu " << c.nu);
    const double G = c.E / (2.0 * (1.0 + c.nu));
    ZK3DElastIsotropic material(c.E, c.nu, 0.0, 0.0);
    ZKSimpleMaterPoint point(material, 1.0);
    material.ideal_type = ZKIdealisationTypes::BEAM_3D;
    const double fibre[] = {c.eps, c.gamma_xy, c.gamma_xz};
    RCV s;
    for (int pass = 0; pass < 2; ++pass) {
      material.calculate_response(RCV(3, fibre), ZKMaterial::TRIAL_STATE, point, s);
      EXPECT_NEAR(s(1), c.E * c.eps, std::fabs(c.E * c.eps) * 1e-14);
      EXPECT_NEAR(s(2), G * c.gamma_xy, std::fabs(G * c.gamma_xy) * 1e-14);
      EXPECT_NEAR(s(3), G * c.gamma_xz, std::fabs(G * c.gamma_xz) * 1e-14);
      RM K(3, 3);
      material.tangent_stiff(point, K);
      const double diagonal[3] = {c.E, G, G};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          EXPECT_NEAR(K(i, j), i == j ? diagonal[i - 1] : 0.0, c.E * 1e-14) << i << j;
    }
    material.ideal_type = ZKIdealisationTypes::THREE_D;
    const double bar[] = {c.eps};
    material.calculate_response(RCV(1, bar), ZKMaterial::TRIAL_STATE, point, s);
    EXPECT_NEAR(s(1), c.E * c.eps, std::fabs(c.E * c.eps) * 1e-14);
    RM K(1, 1);
    material.tangent_stiff(point, K);
    EXPECT_NEAR(K(1, 1), c.E, c.E * 1e-14);
  }
}

TEST_F(NoModel, ThreadsSharingAMaterialGetTheSameBits) {
  // Threads that form and find the kept inverse at the same time all answer what one
  // thread alone answers.
  ZK3DElastIsotropic material(3.0e10, 0.2, 0.0, 0.0);
  material.ideal_type = ZKIdealisationTypes::BEAM_3D;
  const double inc[] = {1e-3, -2e-4, 4e-4};
  RCV expected;
  {
    ZK3DElastIsotropic alone(3.0e10, 0.2, 0.0, 0.0);
    alone.ideal_type = ZKIdealisationTypes::BEAM_3D;
    ZKSimpleMaterPoint point(alone, 1.0);
    alone.calculate_reduced_response(RCV(3, inc), point, expected);
  }
  constexpr int kThreads = 4;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::unique_ptr<ZKSimpleMaterPoint>> points;
  std::vector<RCV> requests(kThreads, RCV(3, inc)), answers(kThreads);
  for (int k = 0; k < kThreads; ++k) points.push_back(std::make_unique<ZKSimpleMaterPoint>(material, 1.0));
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      RCV& s = answers[k];
      for (int i = 0; i < 2000; ++i) {
        material.calculate_response(requests[k], ZKMaterial::TRIAL_STATE, *points[k], s);
        for (int c = 1; c <= 3; ++c) mismatches[k] += same_bits(s(c), expected(c)) ? 0 : 1;
      }
    });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kThreads; ++k) EXPECT_EQ(mismatches[k], 0) << "thread " << k;
}

}  // namespace
