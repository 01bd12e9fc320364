// The section check of the beam materials on a small model (one beam element of a group
// and its rectangular section): hand-checked diagram points of a masonry section, the
// status bits at the resistance, the grid interpolation of cached diagrams, the warning
// for diagram points that do not converge, the drift checks through the material
// interface and the results' independence of the thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../ZKFEModel64/GeometryKindsTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKMaterial/ZKBeamCheckPass.h"
#include "ZKMaterial/ZKBeamResultData.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKArchiveBytes.h"

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr unsigned int bit(int n) { return 1u << (n - 1); }

// A spandrel-like section b = 1.0 (WIDTH) by h = 0.3 (HEIGHT), member length 3, masonry
// f_d = -2000 with eta = 1 and lambda = 0.8, no tensile strength, no bars.
class BeamSectionCheckTest : public GeometryKindsTest {
 protected:
  void SetUp() override {
    GeometryKindsTest::SetUp();
    model_text("");
    m.F_D = -2000.0;
    m.ETA = 1.0;
    m.LAMBDA = 0.8;
    for (RCV* v : {&ultimate.end_1, &ultimate.end_2, &ultimate.mid_section}) {
      v->resize(6);
      v->zero();
    }
    d1.resize(12);
    d2.resize(12);
    d1.zero();
    d2.zero();
  }
  void model_text(const std::string& more, const std::string& width = "1.0") {
    const Outcome r = run("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 0 0 3\n" + more +
                          "GEOMETRY ID 1 TYPE \"Beam\" WIDTH " + width + " HEIGHT 0.3 DIR_Z 1 " + bars_text +
                          "\nELEMENT GROUP 1 INCIDENCES NNODES 2 1 1 2\n");
    ASSERT_EQ(r.number, -1) << r.text;
    g = geometry<ZKBeamGeometry>(1);
    ASSERT_NE(g, nullptr);
    g->complete_section_properties(nullptr);
    element = &model->element_groups(1).elements(1);
  }
  // The lintel of the hand-checked diagrams below. The geometry takes bar positions
  // relative to the half width and half height and bar areas relative to a quarter of the
  // section: 0.08 / 0.125, 0.08 / 0.15 and 113.097e-6 / 0.01875.
  void lintel_model() {
    bars_text = "\nBars number 4\nmaterial 1 bar_area 0.00603184 bar_local_y 0.64 bar_local_z 0.533333333333333"
                "\nmaterial 1 bar_area 0.00603184 bar_local_y -0.64 bar_local_z 0.533333333333333"
                "\nmaterial 1 bar_area 0.00603184 bar_local_y 0.64 bar_local_z -0.533333333333333"
                "\nmaterial 1 bar_area 0.00603184 bar_local_y -0.64 bar_local_z -0.533333333333333\n";
    model_text("MATERIAL ID 1 NAME \"B500\" TYPE \"ZKBeamReinfBarMaterial\" E 2e+08 MU 0.3 RHO 7850 F_YK 500000 "
               "GAMMA_M 1.15 ;\n",
               "0.25");
  }
  // Section axial forces N at the first and the second end (tension positive) as element
  // end forces.
  RCVO end_forces(double n_first, double n_second) {
    RCVO f;
    f.resize(12);
    f.zero();
    f(1) = -n_first;
    f(7) = n_second;
    return f;
  }
  // Compressed end forces (the first end's f(1), the second's -540) with end moments in
  // the direction a.
  static RCVO turned_end_forces(double a, double first) {
    RCVO f;
    f.resize(12);
    f.zero();
    f(1) = first, f(7) = -540.0;
    f(5) = -40.0 * std::cos(a), f(6) = -40.0 * std::sin(a);
    f(11) = 30.0 * std::cos(a), f(12) = 30.0 * std::sin(a);
    return f;
  }
  unsigned int check(RCVO& f) {
    return m.check_beam_M_N_T(element, 3.0, g, &f, d1, d2, &nl, &ultimate, midpoint);
  }
  // A check beside others: its own scratch, and the calling thread's current model given
  // back afterwards (the model goes before the thread does).
  unsigned int check_beside_others(ZKElement* e, RCVO& f, ZKBeam_3DElemNLParams& params) {
    ZKFEModel* const before = FE_Model_Ptr.get();
    FE_Model_Ptr.set(model.get());
    RCVO u1, u2;
    RCV mid;
    ZKBeam_3DElementData ult;
    const unsigned int status = m.check_beam_M_N_T(e, 3.0, g, &f, u1, u2, &params, &ult, mid);
    FE_Model_Ptr.set(before);
    return status;
  }
  ZKBeamMasonryMaterial m;
  ZKBeamGeometry* g = nullptr;
  ZKElement* element = nullptr;
  std::string bars_text;
  RCVO d1, d2;
  RCV midpoint;
  ZKBeam_3DElemNLParams nl;
  ZKBeam_3DElementData ultimate;
};

// Rectangular stress block of depth a = lambda x (x the neutral-axis depth from the
// compressed fibre): N = eta a b f_d, M = |N| (h - a) / 2 about the section's centre,
// with x = h |eps_top| / (eps_bottom + |eps_top|). Without bars eps_y = (1 - 2 lambda)
// eps_mu = 0.0021 and eps_max = 10 eps_y = 0.021.
TEST_F(BeamSectionCheckTest, DiagramPointsOfAPlainMasonrySection) {
  const double b = 1.0, h = 0.3, f = -2000.0, eta = 1.0, lambda = 0.8, eps_mu = -0.0035;
  const double eps_y = (1.0 - 2.0 * lambda) * eps_mu, eps_max = 10.0 * eps_y;
  auto block = [&](double eps_top, double eps_bottom, double& N, double& M, double& A_c) {
    const double x = h * std::fabs(eps_top) / (eps_bottom + std::fabs(eps_top));
    const double a = lambda * x;
    A_c = a * b;
    N = eta * A_c * f;
    M = std::fabs(N) * (h - a) / 2.0;
  };
  struct Point {
    double N, M, A_c;
  } expected[6];
  expected[0] = {eta * b * h * f, 0.0, b * h};  // uniform eps_m: the whole section at eta f_d
  block(eps_mu, 0.0, expected[1].N, expected[1].M, expected[1].A_c);      // N -480, M 14.4
  block(eps_mu, eps_y, expected[2].N, expected[2].M, expected[2].A_c);    // N -300, M 22.5
  block(eps_mu, eps_max, expected[3].N, expected[3].M, expected[3].A_c);  // N -68.57, M 9.110
  block(eps_mu / 3.0, eps_max, expected[4].N, expected[4].M, expected[4].A_c);
  expected[5] = {0.0, 0.0, 0.0};  // uniform tension: nothing carried
  EXPECT_NEAR(expected[1].N, -480.0, 1e-9);
  EXPECT_NEAR(expected[1].M, 14.4, 1e-9);
  EXPECT_NEAR(expected[2].M, 22.5, 1e-9);

  ZKBeamBaseMaterial::Diagram d;
  ZKBeamBaseMaterial::BarData bars;
  CString failed;
  m.compute_diagram(model.get(), g, 0.0, 1.0, f, eta, lambda, m.EPS_M, eps_mu, d, bars, failed);
  EXPECT_TRUE(failed.IsEmpty()) << failed.GetString();
  ASSERT_EQ(d.N.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(d.N[k], expected[k].N, 1e-9 * 600.0) << "point " << k;
    EXPECT_NEAR(d.M[k], expected[k].M, 1e-9 * 600.0) << "point " << k;
    EXPECT_NEAR(d.A_c[k], expected[k].A_c, 1e-12) << "point " << k;
    EXPECT_EQ(d.A_sc[k], 0.0);
  }
  // Turned by 90 degrees the lever is the width: point 1 gives M = eta a h f (b - a)/2
  // with a = lambda b.
  m.compute_diagram(model.get(), g, 1.0, 0.0, f, eta, lambda, m.EPS_M, eps_mu, d, bars, failed);
  ASSERT_EQ(d.N.size(), 6u);
  EXPECT_NEAR(d.N[1], -480.0, 1e-6);
  EXPECT_NEAR(d.M[1], 480.0 * (1.0 - 0.8) / 2.0, 1e-6);
}

// Under compression the ends carry e_y = max(0.05 h, L0/450) = 0.015 (b > h) and the
// midpoint the slenderness eccentricity: f = max(F_K, F_D) = 0 gives eps_f = 0.001,
// lambda_s = (3/0.3) sqrt(0.001), u = (lambda_s - 0.0063)/(0.73 - 1.17 e0/t),
// Phi = (1 - 2 e0/t) exp(-u^2/2), e = max(e0, t/2 (1 - Phi)) = 0.019905 (e0 = 3/450,
// t = 0.3). N_u is where M = e |N| meets the diagram segment between point 0
// (N0 = -600, 0) and point 1 (N1 = -480, M1 = 14.4): N_u = M1 N0 / (M1 + e (N1 - N0)),
// -533.33 at the ends and -514.64 at the midpoint.
TEST_F(BeamSectionCheckTest, AxialStatusBitsAtTheResistance) {
  const double e0 = 3.0 / 450.0, t = 0.3;
  const double lambda_s = (3.0 / 0.3) * std::sqrt(0.001);
  const double u = (lambda_s - 0.0063) / (0.73 - 1.17 * e0 / t);
  const double phi = (1.0 - 2.0 * e0 / t) * std::exp(-u * u / 2.0);
  const double e_mid = std::max(0.015, std::max(e0, t / 2.0 * (1.0 - phi)));
  auto N_u = [](double e) { return 14.4 * -600.0 / (14.4 + e * 120.0); };
  const double E = N_u(0.015), C = N_u(e_mid);
  EXPECT_NEAR(E, -533.3333333333, 1e-6);
  EXPECT_NEAR(e_mid, 0.0199047, 1e-6);
  struct Case {
    const char* what;
    double first, second;     // acting section N
    unsigned int bits;        // expected status
    double first_after, second_after;
  };
  const Case cases[] = {
      {"both just below the midpoint resistance", 0.999 * C, 0.999 * C, 0, 0.999 * C, 0.999 * C},
      {"both at it", C, C, 0, C, C},
      {"both 0.05 % above: within REL_TOL", 1.0005 * C, 1.0005 * C, 0, 1.0005 * C, 1.0005 * C},
      {"both 0.2 % above: the midpoint scales both ends", 1.002 * C, 1.002 * C, bit(1) | bit(7) | bit(17), C, C},
      {"first end above its resistance", 1.002 * E, 0.5 * E, bit(1), E, 0.5 * E},
      {"second end above its resistance", 0.5 * E, 1.002 * E, bit(7), 0.5 * E, E},
      {"first end within REL_TOL", 1.0005 * E, 0.5 * E, 0, 1.0005 * E, 0.5 * E},
      {"both ends above, the midpoint then too", 1.002 * E, 1.002 * E, bit(1) | bit(7) | bit(17), C, C},
  };
  for (double step : {m.ALPHA_STEP, 0.0}) {
    m.ALPHA_STEP = step;
    for (const Case& c : cases) {
      RCVO f = end_forces(c.first, c.second);
      const unsigned int status = check(f);
      const unsigned int axial = bit(1) | bit(7) | bit(17);
      EXPECT_EQ(status & axial, c.bits) << c.what << " step " << step;
      // Only the direct check also limits the moment (its dM shrinks with N).
      if (step > 0.0) EXPECT_EQ(status, c.bits) << c.what;
      EXPECT_NEAR(-f(1), c.first_after, 1e-9 * 600.0) << c.what << " step " << step;
      EXPECT_NEAR(f(7), c.second_after, 1e-9 * 600.0) << c.what << " step " << step;
      for (int k : {5, 6, 11, 12}) EXPECT_NEAR(f(k), 0.0, 1e-9) << c.what;
      // The first end's ultimate forces are stored negated.
      EXPECT_NEAR(ultimate.end_1(1), -E, 1e-9 * 600.0) << c.what;
      EXPECT_NEAR(ultimate.end_2(1), E, 1e-9 * 600.0) << c.what;
      EXPECT_NEAR(ultimate.mid_section(1), C, 1e-9 * 600.0) << c.what;
    }
  }
  // The compressed area ratio of the midpoint and the counters.
  EXPECT_EQ(nl.tntst_mid, 2 * 8);
  EXPECT_EQ(nl.tntst_node_1, 2 * 8);
  EXPECT_GT(nl.ac_a_ratio_mid, 0.0);
  // The derived design strength is not stored in the shared material.
  EXPECT_EQ(m.F_XD_INPLANE, 0.0);
}

TEST_F(BeamSectionCheckTest, DesignStrengthDerivedForTheCallOnly) {
  m.F_D = 0.0;
  m.F_K = -3000.0;
  m.GAMMA_M = 1.5;  // f_d = -2000 for the call
  RCVO f = end_forces(-100.0, -100.0);
  EXPECT_EQ(check(f), 0u);
  EXPECT_EQ(m.F_D, 0.0);
  // No compressive strength at all: a clear error instead of NaN forces.
  m.F_K = 0.0;
  RCVO g0 = end_forces(-100.0, -100.0);
  const zk_test::Raised r = zk_test::raised_by([&] { check(g0); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("|f_d| > 0"), std::string::npos) << r.text;
  EXPECT_EQ(g0(1), 100.0);
}

// With ALPHA_STEP 3 degrees a direction of 10 degrees uses the diagrams of 9 and 12
// degrees with the weights 2/3 and 1/3; -10 degrees those of -12 and -9 with 1/3 and 2/3.
TEST_F(BeamSectionCheckTest, CachedDiagramsInterpolatedBetweenGridAngles) {
  struct Case {
    double alpha_deg, lo_deg, hi_deg, w_lo, w_hi;
  };
  const Case cases[] = {{10.0, 9.0, 12.0, 2.0 / 3.0, 1.0 / 3.0}, {-10.0, -12.0, -9.0, 1.0 / 3.0, 2.0 / 3.0}};
  ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
  for (const Case& c : cases) {
    double N = -300.0, M_y = std::cos(c.alpha_deg * kDeg), M_z = std::sin(c.alpha_deg * kDeg), e_y = 0.0, e_z = 0.0;
    ZKBeamBaseMaterial::DiagramResult r;
    EXPECT_EQ(m.calculate_M_N_diagram(element, g, 1.0, 0.8, m.EPS_M, m.EPS_MU, -2000.0, nullptr, N, M_y, M_z, e_y, e_z,
                                      r),
              2);
    const int lo = store->find(c.lo_deg * kDeg), hi = store->find(c.hi_deg * kDeg);
    ASSERT_GE(lo, 0) << c.alpha_deg;
    ASSERT_GE(hi, 0) << c.alpha_deg;
    auto moment_at = [&](int i) {
      const ZKBeamBaseMaterial::Diagram& d = store->diagrams[i];
      double n = -300.0, M = 0.0, N_u = 0.0;
      ZKBeamBaseMaterial::interpolate_MN_function(d.N.data(), d.M.data(), static_cast<int>(d.N.size()), n, M, 0.0,
                                                  N_u);
      return M;
    };
    const double M = c.w_lo * moment_at(lo) + c.w_hi * moment_at(hi);
    EXPECT_NEAR(std::hypot(M_y, M_z), M, 1e-9 * M) << c.alpha_deg;
    EXPECT_NEAR(std::atan2(M_z, M_y), c.alpha_deg * kDeg, 1e-12);
    EXPECT_NEAR(N, -300.0, 1e-9);
  }
  EXPECT_EQ(store->size(), 4);
  // A direction on a stored angle uses that diagram alone and creates none.
  double N = -300.0, M_y = std::cos(9.0 * kDeg), M_z = std::sin(9.0 * kDeg), e_y = 0.0, e_z = 0.0;
  ZKBeamBaseMaterial::DiagramResult r;
  EXPECT_EQ(m.calculate_M_N_diagram(element, g, 1.0, 0.8, m.EPS_M, m.EPS_MU, -2000.0, nullptr, N, M_y, M_z, e_y, e_z, r),
            0);
  // An upper grid angle beyond pi is kept under that angle minus 2 pi (step 7 degrees:
  // 51 intervals of 360/51 degrees; 178 degrees lies between 25 and 26 of them).
  m.ALPHA_STEP = 7.0 * kDeg;
  const double delta = 2.0 * M_PI / 51.0;
  M_y = std::cos(178.0 * kDeg), M_z = std::sin(178.0 * kDeg), N = -300.0;
  EXPECT_EQ(m.calculate_M_N_diagram(element, g, 1.0, 0.8, m.EPS_M, m.EPS_MU, -2000.0, nullptr, N, M_y, M_z, e_y, e_z, r),
            2);
  EXPECT_GE(store->find(25.0 * delta), 0);
  EXPECT_GE(store->find(26.0 * delta - 2.0 * M_PI), 0);
  EXPECT_EQ(store->find(26.0 * delta), -1);
}

// A direction on a stored diagram reads it as interpolate_MN_function and
// interpolate_a_c_function read its lists, bit for bit: below, on and between its points,
// beyond its ends and its ultimate force, with two equal axial forces and with lists
// whose axial forces are all equal.
TEST_F(BeamSectionCheckTest, StoredDiagramReadAsItsInterpolation) {
  struct Case {
    const char* what;
    std::vector<double> n_list, m_list;
    double N;
  };
  const std::vector<double> n4 = {-900.0, -600.0, -250.0, 40.0}, m4 = {0.0, 70.0, 95.0, 0.0};
  const std::vector<double> twin = {-900.0, -500.0, -500.0 + 1e-11, 40.0}, flat = {-300.0, -300.0, -300.0};
  const Case cases[] = {
      {"below the first point", n4, m4, -1200.0},
      {"on the first point", n4, m4, -900.0},
      {"between points", n4, m4, -420.0},
      {"on an inner point", n4, m4, -600.0},
      {"near the last point", n4, m4, 39.0},
      {"tension beyond the ultimate force", n4, m4, 80.0},
      {"between two equal points", twin, m4, -500.0 + 5e-12},
      {"all points equal, above", flat, {5.0, 6.0, 7.0}, -100.0},
      {"all points equal, below", flat, {5.0, 6.0, 7.0}, -400.0},
      {"one point", {-300.0}, {8.0}, -350.0},
  };
  ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
  for (const Case& c : cases) {
    ZKBeamBaseMaterial::Diagram d;
    for (size_t i = 0; i < c.n_list.size(); ++i) {
      d.N.push_back(c.n_list[i]);
      d.M.push_back(c.m_list[i]);
      d.A_c.push_back(0.1 + 0.05 * static_cast<double>(i));
      d.A_sc.push_back(0.01 * static_cast<double>(i));
      d.centroid.push_back({0.02 * static_cast<double>(i), -0.03 * static_cast<double>(i)});
    }
    store->angles = {0.0};
    store->diagrams = {d};
    store->changed();
    const int n = static_cast<int>(d.N.size());
    double N_expected = c.N, M_expected = 0.0, N_u_expected = 0.0;
    ASSERT_TRUE(ZKBeamBaseMaterial::interpolate_MN_function(d.N.data(), d.M.data(), n, N_expected, M_expected, 0.5,
                                                            N_u_expected));
    double N = c.N, M_y = 1.0, M_z = 0.0, e_y = 0.3, e_z = 0.4;
    ZKBeamBaseMaterial::DiagramResult r;
    EXPECT_EQ(m.calculate_M_N_diagram(element, g, 1.0, 0.8, m.EPS_M, m.EPS_MU, -2000.0, nullptr, N, M_y, M_z, e_y, e_z,
                                      r),
              0)
        << c.what;
    ASSERT_TRUE(r.valid) << c.what;
    EXPECT_EQ(N, N_expected) << c.what;
    EXPECT_EQ(M_y, M_expected) << c.what;
    EXPECT_EQ(r.N_u, N_u_expected) << c.what;
    EXPECT_EQ(r.A_c, ZKBeamBaseMaterial::interpolate_a_c_function(d.N.data(), d.A_c.data(), n, N_expected)) << c.what;
    EXPECT_EQ(r.A_sc, ZKBeamBaseMaterial::interpolate_a_c_function(d.N.data(), d.A_sc.data(), n, N_expected))
        << c.what;
  }
}

// One bar off the centre and a zero tolerance: no diagram point converges. The warning
// names the failed points in descending order, each after one blank, and two blanks
// follow the colon; the forces stay as they were.
TEST_F(BeamSectionCheckTest, NoConvergedPointWarnsAndKeepsTheForces) {
  bars_text = "BARS NUMBER 1 MATERIAL 1 BAR_AREA 0.001 BAR_LOCAL_Y 0.5 BAR_LOCAL_Z 0.5";
  model.reset(new ZKFEModel);
  FE_Model_Ptr.set(model.get());
  model_text("MATERIAL ID 1 TYPE \"ZKBeamReinfBarMaterial\" E 200000 F_YK 400\n");
  m.REL_TOL = 0.0;
  for (double step : {m.ALPHA_STEP, 0.0}) {
    m.ALPHA_STEP = step;
    msg.str(""), out.str(""), err.str("");
    RCVO f = end_forces(-700.0, -650.0);
    f(5) = 10.0;
    const RCVO before = f;
    EXPECT_EQ(check(f), 0u) << step;
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(f(k), before(k)) << k;
    const std::string text = msg.str() + out.str() + err.str();
    // %2 the element's label, %3 the step's (none here).
    const std::string line =
        "Beam's M-N diagram did not converge for point(s)  5 4 3 2 1 0:  element id: 1, group id: 1, name:  , . "
        "Only converged points used.";
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    // Cached: once for each of the two grid diagrams made; direct: once for each section.
    EXPECT_EQ(count, step > 0.0 ? 2u : 3u) << text;
  }
}

// The drift check example: a chord rotation of 0.01 (lateral offset 0.03 over L = 3)
// exceeds both limits (0.004 shear, 0.008 flexure). The first end's moment was limited
// (bit 5) and the second end's shear (bit 8): flexural drift at the first end (bit 14)
// and shear drift at the second end (bit 15). The end shears and moments become 0 and so
// do those of the end resistances; axial forces, torsion and the midpoint stay.
// A step taken back: checks in new directions during the step added diagrams to the
// group's store; the step snapshot restored, the store is the one it was, and the model
// stores the very bytes of its archive before the step.
TEST_F(BeamSectionCheckTest, StepTakenBackStoresTheBytesOfTheModelBeforeIt) {
  const Outcome steps = run("LOAD CASE 1\nSTEP ID 1 STATIC LOAD CASE 1 * 2.0\n");
  ASSERT_EQ(steps.number, -1) << steps.text;
  RCVO f = turned_end_forces(10.0 * kDeg, -600.0);
  check(f);
  ZKBeamMNDiagramStore* const store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
  const int held = store->size();
  ASSERT_GT(held, 0);
  std::vector<unsigned char> before, snapshot, after;
  zk_store_model_to_memory(*model, before);
  zk_store_model_to_memory(*model, snapshot, 1);

  for (const double a : {100.0, 200.0, 310.0}) {
    RCVO turned = turned_end_forces(a * kDeg, -900.0);
    check(turned);
  }
  ASSERT_GT(store->size(), held);
  // The diagrams stay out of the snapshot: each added one adds its angle alone.
  std::vector<unsigned char> later;
  zk_store_model_to_memory(*model, later, 1);
  EXPECT_EQ(later.size() - snapshot.size(), 8u * static_cast<size_t>(store->size() - held));
  zk_restore_model_from_memory(*model, snapshot, CString("snapshot"), 1);
  EXPECT_EQ(ZKBeamBaseMaterial::diagram_store(model.get(), element), store);
  EXPECT_EQ(store->size(), held);
  zk_store_model_to_memory(*model, after);
  EXPECT_EQ(after, before);
}

TEST_F(BeamSectionCheckTest, DriftCheckExample) {
  d2(8) = 0.03;
  RCVO f;
  f.resize(12);
  for (int k = 1; k <= 12; ++k) f(k) = k;
  for (int k = 1; k <= 6; ++k) ultimate.end_1(k) = ultimate.end_2(k) = ultimate.mid_section(k) = 10.0 * k;
  const unsigned int drift =
      m.check_flexural_and_shear_element_drift_limits(d1, d2, 3.0, g, &f, &ultimate, bit(5) | bit(8), 0);
  EXPECT_EQ(drift, bit(14) | bit(15));
  for (int k = 1; k <= 12; ++k) {
    const bool zeroed = k == 2 || k == 3 || k == 5 || k == 6 || k == 8 || k == 9 || k == 11 || k == 12;
    EXPECT_EQ(f(k), zeroed ? 0.0 : k) << k;
  }
  for (int k = 1; k <= 6; ++k) {
    const bool zeroed = k == 2 || k == 3 || k == 5 || k == 6;
    EXPECT_EQ(ultimate.end_1(k), zeroed ? 0.0 : 10.0 * k) << k;
    EXPECT_EQ(ultimate.end_2(k), zeroed ? 0.0 : 10.0 * k) << k;
    EXPECT_EQ(ultimate.mid_section(k), 10.0 * k) << k;
  }
  // The drift alone fails nothing; a drift bit in history zeroes again at any drift.
  RCVO g2 = f;
  g2(2) = 5.0;
  d2.zero();
  EXPECT_EQ(m.check_flexural_and_shear_element_drift_limits(d1, d2, 3.0, g, &g2, &ultimate, 0, 0), 0u);
  EXPECT_EQ(g2(2), 5.0);
  EXPECT_EQ(m.check_flexural_and_shear_element_drift_limits(d1, d2, 3.0, g, &g2, &ultimate, 0, bit(16)), bit(16));
  EXPECT_EQ(g2(2), 0.0);
}

// Reinforced concrete scales both limits by O = (L_V/h)^0.35 25^(alpha rho f_yw/f_c)
// 0.3^nu f_c^0.225 with f_c in MPa: L_V = M/V = 1.5 / 1 on a 0.3 high section
// (h = HEIGHT), no stirrups (rho = 0), N = 0 (nu = 0), f_c = 30 MPa: O = 5^0.35 30^0.225.
TEST_F(BeamSectionCheckTest, ReinforcedConcreteDriftLimitsScaledByTheCapacityFactor) {
  ZKBeamRCMaterial rc;
  rc.F_CK = -30.0;
  const double O = std::pow(1.5 / 0.3, 0.35) * std::pow(30.0, 0.225);
  struct Case {
    double offset;  // lateral offset of the second node over L = 3
    unsigned int drift;
  };
  const Case cases[] = {{3.0 * 0.004 * O * 0.99, 0},
                        {3.0 * 0.004 * O * 1.01, bit(13)},
                        {3.0 * 0.008 * O * 1.01, bit(13) | bit(14)}};
  for (const Case& c : cases) {
    RCVO f;
    f.resize(12);
    f.zero();
    f(2) = 1.0, f(5) = 1.5, f(8) = -1.0, f(11) = 1.5;
    d2.zero();
    d2(8) = c.offset;
    EXPECT_EQ(rc.check_flexural_and_shear_element_drift_limits(d1, d2, 3.0, g, &f, &ultimate, bit(2) | bit(5), 0),
              c.drift)
        << c.offset;
    EXPECT_EQ(f(5), c.drift ? 0.0 : 1.5);
  }
}

// The shear resistance of a reinforced-concrete section in MN, m and MPa (the model's
// default units), b = 1.0, h = 0.3 turned by 0: k_L = 1000, k_F = 1e6, k_S = 1.
TEST_F(BeamSectionCheckTest, ReinforcedConcreteShearResistance) {
  ZKBeamRCMaterial rc;
  rc.F_CK = -30.0;
  rc.GAMMA_M = 1.5;
  const double f_cd = 20.0, A_cm = 1000.0 * 300.0;
  // No bars: d = h = 300 mm, k = 1 + sqrt(200/300), v_min = 0.035 k sqrt(30 k),
  // V = A_cm v_min, plus 0.15 sigma_cp A_cm under compression (sigma_cp at most 0.2 f_cd).
  const double k = 1.0 + std::sqrt(200.0 / 300.0);
  const double v_min = 0.035 * k * std::sqrt(30.0 * k);
  struct Case {
    double N;       // MN
    double V;       // MN
  };
  const Case cases[] = {
      {0.0, A_cm * v_min / 1e6},
      {0.5, A_cm * v_min / 1e6},                                    // tension: no axial part
      {-0.6, (0.15 * 2.0 * A_cm + A_cm * v_min) / 1e6},            // sigma = 2 MPa
      {-6.0, (0.15 * 0.2 * f_cd * A_cm + A_cm * v_min) / 1e6},     // capped at 0.2 f_cd
  };
  for (const Case& c : cases)
    EXPECT_NEAR(rc.calculate_shear(c.N, 0.0, g, 0.0, 1.0, ZKPoint2D{0.0, 0.0}, -f_cd), c.V, 1e-12) << c.N;
  // Derived factors are not stored back.
  EXPECT_EQ(rc.STIRRUPS_C_RD_C, 0.0);
  EXPECT_EQ(rc.STIRRUPS_NI_MIN, 0.0);
}

// Many checks in parallel share the group's diagram store; each element's result is the
// same with 1 and 8 threads.
TEST_F(BeamSectionCheckTest, ResultsIndependentOfTheThreadCount) {
  const int n = 48;
  auto run_all = [&](int threads) {
    ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
    store->angles.clear();
    store->diagrams.clear();
    std::vector<std::vector<double>> results(n);
    omp_set_num_threads(threads);
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < n; ++i) {
      RCVO f = turned_end_forces((7.5 * i) * kDeg, 560.0 + 3.0 * i);
      ZKBeam_3DElemNLParams params;
      const unsigned int status = check_beside_others(element, f, params);
      results[i].assign(&f(1), &f(1) + 12);
      results[i].push_back(status);
    }
    return results;
  };
  const auto serial = run_all(1);
  const auto parallel = run_all(8);
  omp_set_num_threads(omp_get_num_procs());
  for (int i = 0; i < n; ++i) EXPECT_EQ(serial[i], parallel[i]) << i;
}

}  // namespace

namespace {

// The result attributes: registered once per model by the first beam material, the
// stored diagrams listed one record each over the groups, and the element records of a
// beam at its nodes and midpoint.
TEST_F(BeamSectionCheckTest, ResultAttributes) {
  ZKOutputRegister& output = model->output_register;
  const ZKBeamRCMaterial second;
  int named = 0;
  for (int i = 1; i <= output.GetSize(); ++i)
    if (output(i).data_note() == "BEAM_NL_PARAMS") ++named;
  EXPECT_EQ(named, 1);
  auto* diagrams = dynamic_cast<ZKData_BEAM_CHECK_M_N_DATA*>(
      output.data_attr(output.find_data_attr("BEAM_CHECK_M_N_DATA", "OUTPUT_DATA", -1, 0)));
  auto* nodal = dynamic_cast<ZKData_BEAM_ELEM_NL_PARAMS*>(
      output.data_attr(output.find_data_attr("BEAM_NL_PARAMS", "ELEMENT_NODES", -1, 0)));
  auto* mid = dynamic_cast<ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS*>(
      output.data_attr(output.find_data_attr("BEAM_NL_MIDPOINT_PARAMS", "ELEMENTS", -1, 0)));
  ASSERT_NE(diagrams, nullptr);
  ASSERT_NE(nodal, nullptr);
  ASSERT_NE(mid, nullptr);
  auto keys = [](std::initializer_list<int> v) {
    AB_UM<int, int> k;
    k.SetSize(static_cast<int>(v.size()), -1);
    int i = 1;
    for (int x : v) k(i++) = x;
    return k;
  };
  unsigned int status = 9, depth = 0;
  AB_UM<int, int> first = keys({1});
  EXPECT_EQ(diagrams->access_data(first, status, depth), nullptr);
  EXPECT_EQ(status, 0u);
  // A check along y creates the diagram of 0 degrees.
  RCVO f = end_forces(-100.0, -100.0);
  check(f);
  ASSERT_EQ(diagrams->access_data(first, status, depth), diagrams);
  EXPECT_EQ(status, 2u);
  EXPECT_EQ(*static_cast<int32_t*>(diagrams->item_ptr(1)), 1);
  EXPECT_EQ(*static_cast<double*>(diagrams->item_ptr(2)), 0.0);
  // Points 1 and 2 of the hand-checked diagram: (-600, 0, A_c 0.3), (-480, 14.4, 0.24).
  EXPECT_NEAR(*static_cast<double*>(diagrams->item_ptr(3)), -600.0, 1e-9);
  EXPECT_NEAR(*static_cast<double*>(diagrams->item_ptr(5)), 0.3, 1e-12);
  EXPECT_NEAR(*static_cast<double*>(diagrams->item_ptr(7)), -480.0, 1e-9);
  EXPECT_NEAR(*static_cast<double*>(diagrams->item_ptr(8)), 14.4, 1e-9);
  EXPECT_EQ(diagrams->item_label(8), "M_rd_2");
  EXPECT_EQ(diagrams->item_units(8), "MNm");
  // The direction lies on the grid angle 0: that diagram alone, no second record.
  AB_UM<int, int> second_record = keys({2});
  EXPECT_EQ(diagrams->access_data(second_record, status, depth), nullptr);
  EXPECT_EQ(status, 0u);

  // Element records: none yet, then the beam's three records.
  AB_UM<int, int> at_node = keys({1, 1, 2}), at_element = keys({1, 1});
  EXPECT_EQ(nodal->access_data(at_node, status, depth), nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(mid->access_data(at_element, status, depth), nullptr);
  int where = -1;
  ZKBeam_3DElemNLParams* params = nullptr;
  ZKBeam_3DElementData *forces = nullptr, *ultimate_record = nullptr;
  allocate_object_ptr(element->internal_data_list(), "BEAM_NL_PARAMS", where, params, -1);
  allocate_object_ptr(element->internal_data_list(), "BEAM_FORCES", where, forces, -1);
  allocate_object_ptr(element->internal_data_list(), "ULTIMATE_BEAM_FORCES", where, ultimate_record, -1);
  params->tntst_node_1 = 4, params->tntst_node_2 = 5, params->tntst_mid = 6, params->udcor = bit(14);
  forces->mid_section.resize(6);
  forces->mid_section(5) = 2.5;
  ultimate_record->mid_section.resize(6);
  ultimate_record->mid_section(5) = 7.5;
  ASSERT_EQ(nodal->access_data(at_node, status, depth), params);
  EXPECT_EQ(status, 2u);
  EXPECT_EQ(*static_cast<int32_t*>(nodal->item_ptr(9)), 5);  // node 2: the second end
  // CF_DAMAGE is 1 - D, D the smallest ratio of reduced to elastic force increment; the
  // status words of an element with D above 0.95 read 0.
  params->decor = bit(5), params->mdcor = bit(5) | bit(14);
  const struct {
    double ratio, cf_damage;
    bool words;
  } damages[] = {{1.0, 0.0, false}, {0.96, 0.04, false}, {0.95, 0.05, true}, {0.2, 0.8, true}, {0.0, 1.0, true}};
  for (const auto& c : damages) {
    params->min_ratio = c.ratio;
    EXPECT_NEAR(*static_cast<double*>(nodal->item_ptr(12)), c.cf_damage, 1e-12) << c.ratio;
    EXPECT_EQ(*static_cast<uint32_t*>(nodal->item_ptr(6)), c.words ? bit(5) : 0u) << c.ratio;
    EXPECT_EQ(*static_cast<uint32_t*>(nodal->item_ptr(7)), c.words ? bit(5) | bit(14) : 0u) << c.ratio;
    EXPECT_EQ(*static_cast<uint32_t*>(nodal->item_ptr(8)), c.words ? bit(14) : 0u) << c.ratio;
    EXPECT_EQ(*static_cast<int32_t*>(nodal->item_ptr(9)), 5) << c.ratio;
  }
  AB_UM<int, int> at_node_1 = keys({1, 1, 1}), beyond = keys({1, 1, 3});
  nodal->access_data(at_node_1, status, depth);
  EXPECT_EQ(*static_cast<int32_t*>(nodal->item_ptr(9)), 4);
  EXPECT_EQ(nodal->access_data(beyond, status, depth), nullptr);
  ASSERT_EQ(mid->access_data(at_element, status, depth), forces);
  EXPECT_EQ(*static_cast<double*>(mid->item_ptr(5)), 2.5);
  EXPECT_EQ(*static_cast<double*>(mid->item_ptr(11)), 7.5);
  EXPECT_EQ(*static_cast<int32_t*>(mid->item_ptr(13)), 6);
  EXPECT_EQ(mid->item_label(11), "Ultim. M_y");
  // The element records are no data items: the keys come from the attributes.
  ZKDataAttrKeys k;
  nodal->assemble_items_keys(k, 7);
  EXPECT_EQ(k.class_key, reinterpret_cast<uint64_t>(nodal->GetRuntimeClass()));
  EXPECT_EQ(k.count_key, 12u);
  EXPECT_EQ(k.extra_key, 7u);
  mid->assemble_items_keys(k, 3);
  EXPECT_EQ(k.count_key, 15u);
}

}  // namespace

namespace {

// The equilibrium check on a member of length 2: equal end forces of a limited axial
// force, shear against the end moments, status bits of components that fell back below
// their resistance and drift bits without their cause.
TEST_F(BeamSectionCheckTest, EquilibriumCheck) {
  struct Case {
    const char* what;
    int iteration;
    unsigned int status;
    double f1, f3, f5, f7, f9, f11;
    int result;
    unsigned int status_after;
    double f1_after, f3_after, f5_after, f9_after, f11_after;
  };
  const Case cases[] = {
      // |f1| > |f7|: f1 = -f7; 10 - 8 + 1e-10 >= 0.01 * 10 clears bit 1, then bit 14 has no cause.
      {"axial force made equal", 1, bit(1) | bit(14), -10.0, 0.0, 0.0, 8.0, 0.0, 0.0, 1, 0, -8.0, 0.0, 0.0, 0.0, 0.0},
      // V = (1 + 1)/2 = 1 below |f9| = 3: the shears are lowered; a pass more only after iteration 1.
      {"shears lowered, first iteration", 1, 0, 0.0, -3.0, 1.0, 0.0, 3.0, 1.0, 0, 0, 0.0, -1.0, 1.0, 1.0, 1.0},
      {"shears lowered, second iteration", 2, 0, 0.0, -3.0, 1.0, 0.0, 3.0, 1.0, 1, 0, 0.0, -1.0, 1.0, 1.0, 1.0},
      // V = 1 above |f9| = 0.5: moments times (0.5 + 0.5) 0.5 2 / 2 = 0.5.
      {"moments lowered", 1, 0, 0.0, -0.5, 1.0, 0.0, 0.5, 1.0, 1, 0, 0.0, -0.5, 0.5, 0.5, 0.5},
      // 10 - 9.95 + 1e-10 < 0.1: within 1 % of its resistance the bit stays.
      {"bit kept near the resistance", 1, bit(7), -9.95, 0.0, 0.0, 9.95, 0.0, 0.0, 1, bit(7), -9.95, 0.0, 0.0, 0.0,
       0.0},
  };
  for (const Case& c : cases) {
    RCVO f;
    f.resize(12);
    f.zero();
    f(1) = c.f1, f(3) = c.f3, f(5) = c.f5, f(7) = c.f7, f(9) = c.f9, f(11) = c.f11;
    for (int k = 1; k <= 6; ++k) ultimate.end_1(k) = ultimate.end_2(k) = ultimate.mid_section(k) = 10.0;
    midpoint.resize(6);
    midpoint.zero();
    unsigned int status = c.status;
    EXPECT_EQ(m.check_beam_equilibrium(2.0, &f, status, c.iteration, &ultimate, midpoint), c.result) << c.what;
    EXPECT_EQ(status, c.status_after) << c.what;
    EXPECT_DOUBLE_EQ(f(1), c.f1_after) << c.what;
    EXPECT_DOUBLE_EQ(f(3), c.f3_after) << c.what;
    EXPECT_DOUBLE_EQ(f(5), c.f5_after) << c.what;
    EXPECT_DOUBLE_EQ(f(9), c.f9_after) << c.what;
    EXPECT_DOUBLE_EQ(f(11), c.f11_after) << c.what;
  }
}

}  // namespace

namespace {

// Shear bits under N = -300 at both ends with F_VD = 100 (building code 0): the shear
// areas of the two directions are the compressed lengths of a moment-free section,
// L_c = min(max(L_b, L_e), b2) with L_e = min(3 L/2, L) = 0.3 and L_b = 300/(2000 0.8 t):
// for Vz (b1 = b = 1, b2 = h = 0.3) A = max(0.3 1.0, A_c) = 0.3 and Vu_z = 100 0.3 = 30;
// for Vy (b1 = h, b2 = b) A = max(0.3 0.3, A_c) = A_c = 0.15 (the diagram's compressed
// area at N = -300, point 2), Vu_y = 15. No bars: no stirrups and no cap.
TEST_F(BeamSectionCheckTest, ShearStatusBitsAtTheResistance) {
  m.F_VD = 100.0;
  struct Case {
    const char* what;
    double vy1, vz1, vy2, vz2;  // section shears at the first and the second end
    unsigned int bits;
  };
  const Case cases[] = {
      {"all below", 0.999 * 15.0, 0.999 * 30.0, -0.999 * 15.0, 0.0, 0},
      {"at the resistance", 15.0, 30.0, 15.0, 30.0, 0},
      {"within REL_TOL", 15.0075, 30.015, 15.0075, 30.015, 0},
      {"Vy at the second end", 0.0, 0.0, 1.002 * 15.0, 0.0, bit(8)},
      {"Vz at the first end", 0.0, -1.002 * 30.0, 0.0, 0.0, bit(3)},
      {"both shears at both ends", 1.002 * 15.0, 1.002 * 30.0, 1.002 * 15.0, 1.002 * 30.0,
       bit(2) | bit(3) | bit(8) | bit(9)},
  };
  for (const Case& c : cases) {
    RCVO f = end_forces(-300.0, -300.0);
    f(2) = -c.vy1, f(3) = -c.vz1, f(8) = c.vy2, f(9) = c.vz2;
    EXPECT_EQ(check(f), c.bits) << c.what;
    // A limited shear keeps its sign and takes the resistance.
    if (c.bits & bit(8)) EXPECT_NEAR(f(8), 15.0, 1e-9) << c.what;
    if (c.bits & bit(3)) EXPECT_NEAR(-f(3), std::copysign(30.0, c.vz1), 1e-9) << c.what;
    EXPECT_NEAR(ultimate.end_2(2), 15.0 * (c.vy2 < 0.0 ? -1.0 : 1.0), 1e-9) << c.what;
    EXPECT_NEAR(ultimate.end_2(3), 30.0, 1e-9) << c.what;
  }
}

}  // namespace

namespace {

// The reinforced-concrete check on the same section with f_cd = -2000 has the masonry's
// diagram and end eccentricity (e_y = max(0.05 h, L0/450) = 0.015), so the same end
// resistance N_u = -533.33; a first end 0.2 % beyond it is limited (bit 1) in both
// variants, and no force becomes NaN.
TEST_F(BeamSectionCheckTest, ReinforcedConcreteAxialLimit) {
  ZKBeamRCMaterial rc;
  rc.F_CD = -2000.0;
  rc.F_CVD = 50.0;
  const double E = 14.4 * -600.0 / (14.4 + 0.015 * 120.0);
  for (double step : {rc.ALPHA_STEP, 0.0}) {
    rc.ALPHA_STEP = step;
    RCVO f = end_forces(1.002 * E, 0.5 * E);
    const unsigned int status = rc.check_beam_M_N_T(element, 3.0, g, &f, d1, d2, &nl, &ultimate, midpoint);
    EXPECT_EQ(status & (bit(1) | bit(7) | bit(17)), bit(1)) << step;
    EXPECT_NEAR(-f(1), E, 1e-9 * 600.0) << step;
    for (int k = 1; k <= 12; ++k) EXPECT_TRUE(std::isfinite(f(k))) << k;
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(std::isfinite(ultimate.mid_section(k))) << k;
  }
  EXPECT_EQ(rc.F_CTD_INPLANE, 0.0);
  EXPECT_EQ(rc.STIRRUPS_C_RD_C, 0.0);
}

// A lintel of C25/30 (f_cd = -25000 / 1.5 kN/m2) 0.25 wide and 0.3 high with four bars
// of 12 mm (A_s = 113.097 mm2 each) of B500 (f_yd = 500000 / 1.15, E_s = 2e8) at 0.08 m
// from both centre lines, with the strains the main program writes: EPS_CU -0.0035 and
// EPS_C -0.00175 (the standard's -1.75 per mille). eta 1, lambda 0.8.
// Point 0, uniform strain eps_c: the bars stay elastic, sigma = E_s 0.00175 = 350000:
//   N0 = f_cd b h + 4 A_s (-350000) = -1250 - 158.336 = -1408.336, M0 = 0.
// Point 1, eps_cu at the top and 0 at the bottom: block a = 0.8 h = 0.24, N_c = -1000 at
// 0.03 from the centre; the top bars (strain -0.0026833) yield, the bottom bars (strain
// -0.00081667) carry -163333: N1 = -1000 - 2 x 49.173 - 2 x 18.473 = -1135.292,
// |M1| = 30 + 2 x 49.173 x 0.08 - 2 x 18.473 x 0.08 = 34.912.
TEST_F(BeamSectionCheckTest, ReinforcedConcreteLintelDiagramByHand) {
  lintel_model();
  ZKBeamRCMaterial rc;
  rc.EPS_CU = -0.0035;
  rc.EPS_C = -0.00175;
  const double f_cd = -25000.0 / 1.5, eta = 1.0, lambda = 0.8;
  ZKBeamBaseMaterial::Diagram d;
  ZKBeamBaseMaterial::BarData bars;
  CString failed;
  rc.compute_diagram(model.get(), g, 0.0, 1.0, f_cd, eta, lambda, rc.EPS_C, rc.EPS_CU, d, bars, failed);
  EXPECT_TRUE(failed.IsEmpty()) << failed.GetString();
  ASSERT_GE(d.N.size(), 2u);
  EXPECT_NEAR(d.N[0], -1408.336, 0.01);
  EXPECT_NEAR(d.M[0], 0.0, 0.01);
  EXPECT_NEAR(d.N[1], -1135.292, 0.01);
  EXPECT_NEAR(std::fabs(d.M[1]), 34.912, 0.01);
}

// A diagram asked for again is the one computed before, bit for bit, and a bar material
// changed in place gives a new one: with E_s = 1e8 the bars of point 0 carry
// 1e8 x 0.00175 = 175000, N0 = -1250 - 4 x 113.097e-6 x 175000 = -1329.168.
TEST_F(BeamSectionCheckTest, RepeatedDiagramIsTheSameAndFollowsTheBarMaterial) {
  lintel_model();
  auto* steel = dynamic_cast<ZKBeamReinfBarMaterial*>(static_cast<ZKMaterial*>(model->materials(1)));
  ASSERT_NE(steel, nullptr);
  ZKBeamRCMaterial rc;
  rc.EPS_CU = -0.0035;
  rc.EPS_C = -0.00175;
  const double f_cd = -25000.0 / 1.5;
  auto diagram = [&] {
    ZKBeamBaseMaterial::Diagram d;
    ZKBeamBaseMaterial::BarData bars;
    CString failed;
    rc.compute_diagram(model.get(), g, 0.0, 1.0, f_cd, 1.0, 0.8, rc.EPS_C, rc.EPS_CU, d, bars, failed);
    EXPECT_TRUE(failed.IsEmpty()) << failed.GetString();
    return d;
  };
  auto same = [](const ZKBeamBaseMaterial::Diagram& a, const ZKBeamBaseMaterial::Diagram& b) {
    if (a.N != b.N || a.M != b.M || a.A_c != b.A_c || a.A_sc != b.A_sc || a.A_s_aver != b.A_s_aver) return false;
    for (size_t k = 0; k < a.centroid.size(); ++k)
      if (a.centroid[k].x != b.centroid[k].x || a.centroid[k].y != b.centroid[k].y) return false;
    return a.centroid.size() == b.centroid.size();
  };
  const ZKBeamBaseMaterial::Diagram first = diagram();
  ASSERT_GE(first.N.size(), 2u);
  EXPECT_NEAR(first.N[0], -1408.336, 0.01);
  EXPECT_TRUE(same(diagram(), first));
  steel->E = 1e8;
  const ZKBeamBaseMaterial::Diagram softer = diagram();
  ASSERT_GE(softer.N.size(), 1u);
  EXPECT_NEAR(softer.N[0], -1329.168, 0.01);
  steel->E = 2e8;
  EXPECT_TRUE(same(diagram(), first));
}

}  // namespace

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class T>
bool same_list(const ZKBeamBaseMaterial::PointList<T>& a, const ZKBeamBaseMaterial::PointList<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

bool same_diagram(const ZKBeamBaseMaterial::Diagram& a, const ZKBeamBaseMaterial::Diagram& b) {
  return same_list(a.N, b.N) && same_list(a.M, b.M) && same_list(a.A_c, b.A_c) && same_list(a.A_sc, b.A_sc) &&
         same_list(a.centroid, b.centroid) && same_bits(a.A_s_aver, b.A_s_aver);
}

// The material values a diagram reads, set on one masonry material.
struct DiagramInputs {
  double f_d = -2000.0, eta = 1.0, lambda = 0.8, eps_m = -0.002, eps_mu = -0.0035, angle = 0.0;  // radians
};

class BeamDiagramCacheTest : public BeamSectionCheckTest {
 protected:
  // The six searches made anew, without any kept diagram.
  ZKBeamBaseMaterial::Diagram fresh(const DiagramInputs& in, CString& failed) {
    const double a = in.angle;
    std::vector<ZKPoint2D> outline;
    ZKBeamBaseMaterial::BarData bars;
    ZKBeamBaseMaterial::section_outline(g, std::sin(a), std::cos(a), outline);
    ZKBeamBaseMaterial::section_bars(model.get(), g, std::sin(a), std::cos(a), in.lambda, in.eps_mu, bars);
    ZKBeamBaseMaterial::SectionSearch search;
    m.section_search(g, in.f_d, in.eta, in.lambda, in.eps_m, in.eps_mu, outline, bars, search);
    ZKBeamBaseMaterial::Diagram d;
    m.search_diagram(search, bars, d, failed);
    return d;
  }
  ZKBeamBaseMaterial::Diagram kept(const DiagramInputs& in, CString& failed) {
    const double a = in.angle;
    ZKBeamBaseMaterial::Diagram d;
    ZKBeamBaseMaterial::BarData bars;
    m.compute_diagram(model.get(), g, std::sin(a), std::cos(a), in.f_d, in.eta, in.lambda, in.eps_m, in.eps_mu, d,
                      bars, failed);
    return d;
  }
  // Kept (asked twice, the second time from the store of known diagrams) against fresh.
  void expect_kept_is_fresh(const DiagramInputs& in, const std::string& what) {
    CString failed_fresh, failed_first, failed_again;
    const ZKBeamBaseMaterial::Diagram f = fresh(in, failed_fresh);
    const ZKBeamBaseMaterial::Diagram first = kept(in, failed_first);
    const ZKBeamBaseMaterial::Diagram again = kept(in, failed_again);
    EXPECT_TRUE(same_diagram(first, f)) << what;
    EXPECT_TRUE(same_diagram(again, f)) << what;
    EXPECT_EQ(std::string(failed_again.GetString()), std::string(failed_fresh.GetString())) << what;
  }
};

// Sections, materials and directions: the diagram taken from the kept ones is the fresh
// one bit for bit, and so is what the section check reads from the group's store at a
// table of axial forces (on a grid angle the diagram is read alone).
TEST_F(BeamDiagramCacheTest, KeptDiagramIsTheFreshOne) {
  struct Case {
    const char* what;
    bool lintel;  // the reinforced lintel 0.25 x 0.3 instead of the plain 1.0 x 0.3 section
    DiagramInputs in;
  };
  const Case cases[] = {
      {"plain, along y", false, {}},
      {"plain, 30 degrees", false, {-2000.0, 1.0, 0.8, -0.002, -0.0035, 30.0 * kDeg}},
      {"plain, weaker, eta 0.85, lambda 0.75", false, {-1500.0, 0.85, 0.75, -0.002, -0.0035, 90.0 * kDeg}},
      {"plain, other strains, -123 degrees", false, {-2000.0, 1.0, 0.8, -0.0018, -0.003, -123.0 * kDeg}},
      {"lintel, along y", true, {-25000.0 / 1.5, 1.0, 0.8, -0.00175, -0.0035, 0.0}},
      {"lintel, 45 degrees", true, {-25000.0 / 1.5, 1.0, 0.8, -0.00175, -0.0035, 45.0 * kDeg}},
      {"lintel, 171 degrees", true, {-25000.0 / 1.5, 1.0, 0.8, -0.00175, -0.0035, 171.0 * kDeg}},
  };
  for (const Case& c : cases) {
    if (c.lintel) lintel_model();
    else model_text("");
    expect_kept_is_fresh(c.in, c.what);
    // The section check's reading of the group's diagram at N.
    // On a grid angle of the 3 degree step (its index times 2 pi / 120) the diagram is
    // read alone.
    DiagramInputs on_grid = c.in;
    on_grid.angle = std::round(c.in.angle / (3.0 * kDeg)) * (2.0 * M_PI / 120.0);
    CString failed;
    const ZKBeamBaseMaterial::Diagram f = fresh(on_grid, failed);
    const double a = on_grid.angle;
    // The group's store holds the diagrams of its one material: a new material, a new store.
    ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
    store->angles.clear();
    store->diagrams.clear();
    for (const double N0 : {-2000.0, -600.0, -450.0, -300.0, -80.0, 0.0, 40.0}) {
      double N = N0, M_y = 10.0 * std::cos(a), M_z = 10.0 * std::sin(a), e_y = 0.0, e_z = 0.0;
      ZKBeamBaseMaterial::DiagramResult r;
      m.calculate_M_N_diagram(element, g, c.in.eta, c.in.lambda, c.in.eps_m, c.in.eps_mu, c.in.f_d, nullptr, N, M_y,
                              M_z, e_y, e_z, r);
      const int n = static_cast<int>(f.N.size());
      double N_f = N0, M_f = 0.0, N_u = 0.0;
      ASSERT_TRUE(ZKBeamBaseMaterial::interpolate_MN_function(f.N.data(), f.M.data(), n, N_f, M_f, 0.0, N_u));
      EXPECT_TRUE(same_bits(N, N_f)) << c.what << " N " << N0;
      EXPECT_TRUE(same_bits(r.N_u, N_u)) << c.what << " N " << N0;
      EXPECT_TRUE(same_bits(std::hypot(M_y, M_z), std::hypot(M_f * r.cos_a, M_f * r.sin_a))) << c.what << " N " << N0;
      EXPECT_TRUE(same_bits(r.A_c, ZKBeamBaseMaterial::interpolate_a_c_function(f.N.data(), f.A_c.data(), n, N_f)))
          << c.what << " N " << N0;
      EXPECT_TRUE(same_bits(r.A_sc, ZKBeamBaseMaterial::interpolate_a_c_function(f.N.data(), f.A_sc.data(), n, N_f)))
          << c.what << " N " << N0;
    }
  }
}

// A change of any input that shapes a diagram gives the fresh diagram of the changed
// inputs, never the one kept for the old inputs; the change of those that plainly move
// the points gives another diagram.
TEST_F(BeamDiagramCacheTest, ChangedInputGivesTheFreshDiagram) {
  lintel_model();
  auto* steel = dynamic_cast<ZKBeamReinfBarMaterial*>(static_cast<ZKMaterial*>(model->materials(1)));
  ASSERT_NE(steel, nullptr);
  const DiagramInputs base{-25000.0 / 1.5, 1.0, 0.8, -0.00175, -0.0035, 30.0 * kDeg};
  struct Case {
    const char* what;
    std::function<void(DiagramInputs&)> change;
    bool moves;  // the diagram differs from the base one
  };
  const Case cases[] = {
      {"f_d", [](DiagramInputs& in) { in.f_d *= 0.9; }, true},
      {"eta", [](DiagramInputs& in) { in.eta = 0.85; }, true},
      {"lambda", [](DiagramInputs& in) { in.lambda = 0.75; }, true},
      {"eps_m", [](DiagramInputs& in) { in.eps_m = -0.002; }, true},
      {"eps_mu", [](DiagramInputs& in) { in.eps_mu = -0.003; }, true},
      {"angle", [](DiagramInputs& in) { in.angle = 33.0 * kDeg; }, true},
      {"width", [&](DiagramInputs&) { g->width = 0.3; }, true},
      {"height", [&](DiagramInputs&) { g->height = 0.35; }, true},
      {"bar area", [&](DiagramInputs&) { g->bar_areas(1) *= 2.0; }, true},
      {"bar position", [&](DiagramInputs&) { g->bar_coords(2)(1) = 0.3; }, true},
      {"bar E", [&](DiagramInputs&) { steel->E = 1e8; }, true},
      {"bar F_YK", [&](DiagramInputs&) { steel->F_YK = 300000.0; }, true},
      {"bar F_YD", [&](DiagramInputs&) { steel->F_YD = 300000.0; }, true},
      {"bar E_YD_HARD", [&](DiagramInputs&) { steel->E_YD_HARD = 2e6; }, true},
      {"bar EPS_YD_MAX", [&](DiagramInputs&) { steel->EPS_YD_MAX = 0.02; }, true},
      {"REL_TOL", [&](DiagramInputs&) { m.REL_TOL = 1e-6; }, false},
      {"ITER_MAX", [&](DiagramInputs&) { m.ITER_MAX = 2; }, false},
      {"EPS_SMALL", [&](DiagramInputs&) { m.EPS_SMALL = 1e-3; }, false},
  };
  for (const Case& c : cases) {
    lintel_model();
    steel = dynamic_cast<ZKBeamReinfBarMaterial*>(static_cast<ZKMaterial*>(model->materials(1)));
    m = ZKBeamMasonryMaterial();
    CString failed;
    const ZKBeamBaseMaterial::Diagram before = kept(base, failed);
    DiagramInputs in = base;
    c.change(in);
    expect_kept_is_fresh(in, c.what);
    if (c.moves) EXPECT_FALSE(same_diagram(kept(in, failed), before)) << c.what;
  }
}

// Elements of several groups with one section and material share the kept diagrams; the
// forces, status words, counters and each group's store are the same bits with 1 and 8
// threads, whichever thread searched a diagram first.
TEST_F(BeamDiagramCacheTest, GroupsShareDiagramsWithTheSameBitsOnAnyThreadCount) {
  const int groups = 4;
  std::string text = "TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 0 0 3\n"
                     "GEOMETRY ID 1 TYPE \"Beam\" WIDTH 1.0 HEIGHT 0.3 DIR_Z 1\n";
  for (int i = 1; i <= groups; ++i)
    text += "ELEMENT GROUP " + std::to_string(i) + " INCIDENCES NNODES 2 " + std::to_string(i) + " 1 2\n";
  const Outcome o = run(text);
  ASSERT_EQ(o.number, -1) << o.text;
  g = geometry<ZKBeamGeometry>(1);
  g->complete_section_properties(nullptr);
  ASSERT_EQ(model->element_groups.GetSize(), groups);
  struct Outcomes {
    std::vector<std::vector<double>> forces;
    std::vector<std::vector<int>> counters;
    std::vector<std::vector<double>> stores;
  };
  const int n = 96;
  auto run_all = [&](int threads) {
    Outcomes out;
    for (int i = 1; i <= groups; ++i) {
      ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), &model->element_groups(i).elements(1));
      store->angles.clear();
      store->diagrams.clear();
    }
    out.forces.resize(n);
    out.counters.resize(n);
    omp_set_num_threads(threads);
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < n; ++i) {
      ZKElement* e = &model->element_groups(1 + i % groups).elements(1);
      RCVO f = turned_end_forces((11.0 * i) * kDeg, 560.0 + 2.0 * i);
      ZKBeam_3DElemNLParams params;
      const unsigned int status = check_beside_others(e, f, params);
      out.forces[i].assign(&f(1), &f(1) + 12);
      out.forces[i].push_back(status);
      out.counters[i] = {params.ntst_node_1, params.ntst_node_2, params.ntst_mid, params.tntst_mid};
    }
    for (int i = 1; i <= groups; ++i) {
      ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), &model->element_groups(i).elements(1));
      std::vector<double> all(store->angles.begin(), store->angles.end());
      for (const ZKBeamBaseMaterial::Diagram& d : store->diagrams) {
        all.insert(all.end(), d.N.begin(), d.N.end());
        all.insert(all.end(), d.M.begin(), d.M.end());
        all.insert(all.end(), d.A_c.begin(), d.A_c.end());
        all.push_back(d.A_s_aver);
      }
      out.stores.push_back(all);
    }
    return out;
  };
  const Outcomes serial = run_all(1);
  const Outcomes parallel = run_all(8);
  omp_set_num_threads(omp_get_num_procs());
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(serial.forces[i].size(), parallel.forces[i].size());
    for (size_t k = 0; k < serial.forces[i].size(); ++k)
      EXPECT_TRUE(same_bits(serial.forces[i][k], parallel.forces[i][k])) << i << " " << k;
  }
  // The counters of one check depend on what its group met before, so only their sums
  // over the checks are fixed: every group makes each of its grid diagrams once.
  auto made = [](const Outcomes& o) {
    int sum = 0;
    for (const auto& c : o.counters) sum += c[0] + c[1] + c[2];
    return sum;
  };
  EXPECT_EQ(made(serial), made(parallel));
  ASSERT_EQ(serial.stores.size(), parallel.stores.size());
  for (int i = 0; i < groups; ++i) {
    ASSERT_EQ(serial.stores[i].size(), parallel.stores[i].size()) << i;
    EXPECT_EQ(0, std::memcmp(serial.stores[i].data(), parallel.stores[i].data(), serial.stores[i].size() * sizeof(double)))
        << i;
  }
  // One section in all groups: the groups hold the same diagrams at the same angles, each
  // one once for all of them; a group that writes its own leaves the others' as they were.
  EXPECT_EQ(serial.stores[0].empty(), false);
  ZKBeamMNDiagramStore* first = ZKBeamBaseMaterial::diagram_store(model.get(), &model->element_groups(1).elements(1));
  int shared = 0;
  for (int i = 2; i <= groups; ++i) {
    const ZKBeamMNDiagramStore* other =
        ZKBeamBaseMaterial::diagram_store(model.get(), &model->element_groups(i).elements(1));
    for (int k = 0; k < other->size(); ++k) {
      const int at = first->find(other->angles[k]);
      if (at < 0) continue;
      EXPECT_EQ(&first->diagrams[at].get(), &other->diagrams[k].get()) << i << " " << k;
      ++shared;
    }
  }
  EXPECT_GT(shared, 0);
  const ZKBeamMNDiagramStore* second =
      ZKBeamBaseMaterial::diagram_store(model.get(), &model->element_groups(2).elements(1));
  int mine = 0, at = -1;
  while (mine < first->size() && (at = second->find(first->angles[mine])) < 0) ++mine;
  ASSERT_GE(at, 0);
  const double before = second->diagrams[at]->M[0];
  first->diagrams[mine].edit().M[0] *= 0.5;
  first->changed();
  EXPECT_EQ(first->diagrams[mine]->M[0], 0.5 * before);
  EXPECT_EQ(second->diagrams[at]->M[0], before);
}

// The store's archive: the number of diagrams, then for each the angle, A_s_aver and the
// five lists as their int32 count and values, a centroid as x and y; read back the same
// bits. A count above six points is refused.
TEST_F(BeamDiagramCacheTest, StoreArchiveLayoutAndRoundTrip) {
  ZKBeamMNDiagramStore store;
  store.angles = {-0.5, 0.25};
  store.diagrams.resize(2);
  ZKBeamBaseMaterial::Diagram& d = store.diagrams[1].edit();
  for (int k = 0; k < 3; ++k) {
    d.N.push_back(-100.0 * (3 - k));
    d.M.push_back(1.5 * k);
    d.A_c.push_back(0.1 * k);
    d.A_sc.push_back(0.01 * k);
    d.centroid.push_back({0.2 * k, -0.3 * k});
  }
  d.A_s_aver = 0.125;
  const zk_test::Bytes bytes = zk_test::store(store);
  const zk_test::Bytes base = zk_test::store_bytes([&](CArchive& ar) { store.ZKObject::Serialize(ar); });
  using zk_test::f64;
  using zk_test::f64s;
  using zk_test::u32;
  const zk_test::Bytes expected = zk_test::cat(
      {base, u32(2), f64s({-0.5, 0.0}), u32(0), u32(0), u32(0), u32(0), u32(0), f64s({0.25, 0.125}), u32(3),
       f64s({-300.0, -200.0, -100.0}), u32(3), f64s({0.0, 1.5, 3.0}), u32(3), f64s({0.0, 0.1, 0.2}), u32(3),
       f64s({0.0, 0.01, 0.02}), u32(3), f64s({0.0, -0.0, 0.2, -0.3, 0.4, -0.6})});
  EXPECT_EQ(bytes, expected);
  ZKBeamMNDiagramStore back;
  zk_test::load(bytes, back);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back.angles, store.angles);
  EXPECT_TRUE(same_diagram(back.diagrams[0], store.diagrams[0]));
  EXPECT_TRUE(same_diagram(back.diagrams[1], store.diagrams[1]));
  EXPECT_EQ(zk_test::store(back), bytes);
  // Seven points in the first list of the second diagram.
  zk_test::Bytes bad = bytes;
  const size_t count_at = base.size() + 4 + 16 + 5 * 4 + 16;
  const zk_test::Bytes seven = u32(7);
  std::copy(seven.begin(), seven.end(), bad.begin() + static_cast<long>(count_at));
  ZKBeamMNDiagramStore refused;
  const zk_test::Raised r = zk_test::raised_by([&] { zk_test::load(bad, refused); });
  EXPECT_EQ(r.number, 303) << r.text;
}

// In the step snapshot a store is its angles alone. Read back into the store it was taken
// from, the diagrams added since go and the others stay bit for bit, the stamp changing
// only then; a store that lacks an angle of the snapshot is emptied, its diagrams made
// again as they are met.
TEST_F(BeamDiagramCacheTest, StepSnapshotHoldsTheAnglesAndTakesBackTheDiagramsAddedSince) {
  auto diagram_of = [](double angle) {
    ZKBeamBaseMaterial::Diagram d;
    for (int k = 0; k < 3; ++k) {
      d.N.push_back(-100.0 * (3 - k) + angle);
      d.M.push_back(1.5 * k * angle);
      d.A_c.push_back(0.1 * k);
      d.A_sc.push_back(0.01 * k);
      d.centroid.push_back({0.2 * k, -0.3 * angle});
    }
    d.A_s_aver = angle / 8.0;
    return d;
  };
  auto add = [&](ZKBeamMNDiagramStore& store, double angle) {
    bool created = false;
    const int at = store.insert(angle, created);
    ASSERT_TRUE(created) << angle;
    store.diagrams[at] = diagram_of(angle);
  };
  ZKBeamMNDiagramStore store;
  for (const double a : {0.25, -0.5}) add(store, a);
  const zk_test::Bytes file_form = zk_test::store(store);
  std::optional<ZKStepSnapshotForm> form(std::in_place, 1);
  const zk_test::Bytes snapshot = zk_test::store(store);
  const zk_test::Bytes base = zk_test::store_bytes([&](CArchive& ar) { store.ZKObject::Serialize(ar); });
  EXPECT_EQ(snapshot, zk_test::cat({base, zk_test::u32(2), zk_test::f64s({-0.5, 0.25})}));

  for (const double a : {0.0, 1.0, -1.0}) add(store, a);
  zk_test::load(snapshot, store);
  ASSERT_EQ(store.angles, (std::vector<double>{-0.5, 0.25}));
  EXPECT_TRUE(same_diagram(store.diagrams[0], diagram_of(-0.5)));
  EXPECT_TRUE(same_diagram(store.diagrams[1], diagram_of(0.25)));
  const uint64_t taken_back = store.stamp;
  zk_test::load(snapshot, store);
  EXPECT_EQ(store.stamp, taken_back) << "nothing to take back";

  ZKBeamMNDiagramStore other;
  for (const double a : {0.25, 1.0}) add(other, a);
  const uint64_t before = other.stamp;
  zk_test::load(snapshot, other);
  EXPECT_EQ(other.size(), 0);
  EXPECT_NE(other.stamp, before);
  // A negative count, or one the bytes cannot hold, is no snapshot of a store.
  for (const uint32_t count : {0xFFFFFFFFu, 3u}) {
    zk_test::Bytes bad = zk_test::cat({base, zk_test::u32(count), zk_test::f64s({-0.5, 0.25})});
    ZKBeamMNDiagramStore refused;
    const zk_test::Raised r = zk_test::raised_by([&] { zk_test::load(bad, refused); });
    EXPECT_EQ(r.number, 303) << count << " " << r.text;
  }
  // Out of the step snapshot the store is whole again, in the archive file's form.
  form.reset();
  EXPECT_EQ(zk_test::store(store), file_form);
}

// The stamp names the content: every change gives one never seen before, a copy keeps it
// with the content, an insertion of a stored angle changes nothing.
TEST_F(BeamDiagramCacheTest, StoreStampNamesItsContent) {
  ZKBeamMNDiagramStore store, other;
  std::vector<uint64_t> seen = {store.stamp, other.stamp};
  bool created = false;
  const int at = store.insert(0.5, created);
  ASSERT_TRUE(created);
  seen.push_back(store.stamp);
  ZKBeamBaseMaterial::Diagram& written = store.diagrams[at].edit();
  written.N.push_back(-10.0);
  written.M.push_back(1.0);
  store.changed();
  seen.push_back(store.stamp);
  const uint64_t filled = store.stamp;
  EXPECT_EQ(store.insert(0.5, created), at);
  EXPECT_FALSE(created);
  EXPECT_EQ(store.stamp, filled);
  const ZKBeamMNDiagramStore copy = store;
  EXPECT_EQ(copy.stamp, filled);
  ZKBeamMNDiagramStore back;
  seen.push_back(back.stamp);
  zk_test::load(zk_test::store(store), back);
  seen.push_back(back.stamp);
  store.insert(-0.25, created);
  ASSERT_TRUE(created);
  seen.push_back(store.stamp);
  std::vector<uint64_t> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a stamp given twice";
  EXPECT_EQ(std::count(seen.begin(), seen.end(), uint64_t{0}), 0);
}

// A position given to try first changes nothing the store finds: for directions on, between,
// below and above its angles (and within the angle tolerance of one), every position, good,
// stale or out of range, gives the searched one.
TEST(BeamDiagramStoreFind, PositionTriedFirstGivesWhatTheSearchGives) {
  ZKBeamMNDiagramStore store;
  bool created = false;
  for (const double a : {-3.0, -0.5, 0.0, 0.25, 0.5, 3.1})
    store.insert(a, created);
  const double near_half = 0.5 * (1.0 + 1e-14);
  for (const double alpha : {-4.0, -3.0, -1.0, -0.5, -1e-320, 0.0, 0.1, 0.25, near_half, 0.5, 0.7, 3.1, 3.2,
                             std::nan("")}) {
    int searched_next = 0;
    const int searched = store.find(alpha, searched_next);
    for (int near = -2; near <= store.size() + 1; ++near) {
      int next = -7;
      EXPECT_EQ(store.find(alpha, next, near), searched) << alpha << " near " << near;
      EXPECT_EQ(next, searched_next) << alpha << " near " << near;
    }
  }
  EXPECT_EQ(store.find(near_half), 4);
}

}  // namespace

namespace {

// What one check gives: the forces, the status, the midpoint, the ultimate forces and the
// counters of one call.
struct Checked {
  std::vector<double> values;
  unsigned int status = 0;
  bool operator==(const Checked& o) const {
    return status == o.status && values.size() == o.values.size() &&
           std::memcmp(values.data(), o.values.data(), values.size() * sizeof(double)) == 0;
  }
};

// A plain masonry pier 1.0 x 0.3 whose first check is remembered by its element: a later
// check of the same element against one of a copy of it (which no check has met yet, so
// it is checked afresh) with the same group store.
class BeamSectionMemoTest : public BeamSectionCheckTest {
 protected:
  void SetUp() override {
    BeamSectionCheckTest::SetUp();
    m.F_VK0 = 100.0;
    m.F_VLT = 2000.0;
    m.F_XD_INPLANE = 20.0;
    m.F_XD_OUTPLANE = 10.0;
    m.F_B = 4000.0;
  }
  Checked check_on(ZKElement* e, RCVO f, double length = 3.0) {
    ZKBeam_3DElemNLParams params;
    ZKBeam_3DElementData ult;
    RCVO u1, u2;
    RCV mid;
    Checked c;
    c.status = m.check_beam_M_N_T(e, length, g, &f, u1, u2, &params, &ult, mid);
    c.values.assign(&f(1), &f(1) + 12);
    for (const RCV* v : {&mid, &ult.end_1, &ult.end_2, &ult.mid_section})
      for (int k = 1; k <= v->rows(); ++k) c.values.push_back((*v)(k));
    for (const double x : {params.ac_a_ratio_node_1, params.ac_a_ratio_node_2, params.ac_a_ratio_mid})
      c.values.push_back(x);
    for (const int32_t n : {params.tntst_node_1, params.tntst_node_2, params.tntst_mid, params.ntst_node_1,
                            params.ntst_node_2, params.ntst_mid})
      c.values.push_back(n);
    return c;
  }
  // Compressed end forces N1, N2 with end moments M1, M2 in the direction a and shears V.
  static RCVO pier_forces(double N1, double N2, double a, double M1, double M2, double Vy, double Vz) {
    RCVO f;
    f.resize(12);
    f.zero();
    f(1) = -N1, f(7) = N2;
    f(2) = -Vy, f(8) = Vy, f(3) = -Vz, f(9) = Vz;
    f(5) = -M1 * std::cos(a), f(6) = -M1 * std::sin(a);
    f(11) = M2 * std::cos(a), f(12) = M2 * std::sin(a);
    return f;
  }
};

// Sections, materials, axial forces and directions: a check met again gives what a
// fresh check gives, bit for bit, and the first check's answer but for the diagrams it
// made.
TEST_F(BeamSectionMemoTest, RepeatedCheckIsTheFreshOne) {
  struct Case {
    const char* what;
    const char* width;
    double f_d;
    int code;
    double N1, N2, angle_deg, M1, M2, Vy, Vz;
  };
  const Case cases[] = {
      {"in plane, elastic", "1.0", -2000.0, 0, -300.0, -310.0, 0.0, 5.0, 4.0, 2.0, 0.0},
      {"in plane, bending limited", "1.0", -2000.0, 0, -300.0, -310.0, 0.0, 200.0, 150.0, 2.0, 0.0},
      {"off the grid, shear limited", "1.0", -2000.0, 2, -450.0, -460.0, 10.0, 40.0, 30.0, 300.0, 20.0},
      {"on a grid angle", "0.6", -1500.0, 0, -200.0, -180.0, 9.0, 60.0, 50.0, 40.0, 5.0},
      {"code 3, beyond pi", "1.0", -2000.0, 3, -500.0, -520.0, 171.0, 80.0, 70.0, 120.0, 10.0},
      {"in tension", "1.0", -2000.0, 0, 20.0, 30.0, 45.0, 10.0, 10.0, 1.0, 1.0},
      {"no diagram point", "1.0", -2000.0, 0, -300.0, -300.0, 30.0, 40.0, 30.0, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    model_text("", c.width);
    m.F_D = c.f_d;
    m.REL_TOL = std::string(c.what) == "no diagram point" ? 0.0 : 0.001;
    model->building_code = c.code;
    const RCVO f = pier_forces(c.N1, c.N2, c.angle_deg * kDeg, c.M1, c.M2, c.Vy, c.Vz);
    ZKElement copy = *element;
    const Checked first = check_on(element, f);
    const Checked fresh = check_on(&copy, f);
    const Checked again = check_on(element, f);
    EXPECT_TRUE(again == fresh) << c.what;
    // The diagrams the first check made are the one difference (its last six values).
    Checked first_but_made = first, again_but_made = again;
    first_but_made.values.resize(first.values.size() - 3);
    again_but_made.values.resize(again.values.size() - 3);
    EXPECT_TRUE(first_but_made == again_but_made) << c.what;
  }
}

// After a check, a change of each input it reads gives the fresh answer for the changed
// input (which differs from the first answer), never the one remembered.
TEST_F(BeamSectionMemoTest, ChangedInputIsCheckedAfresh) {
  struct Case {
    const char* what;
    std::function<void(RCVO&, double&)> change;
  };
  const Case cases[] = {
      {"end moment", [](RCVO& f, double&) { f(11) *= 1.01; }},
      {"axial force", [](RCVO& f, double&) { f(7) *= 1.02; }},
      {"shear", [](RCVO& f, double&) { f(3) *= 1.5; }},
      {"length", [](RCVO&, double& L) { L = 3.3; }},
      {"f_d", [this](RCVO&, double&) { m.F_D = -200.0; }},
      {"flexural tensile strength", [this](RCVO&, double&) { m.F_XD_INPLANE = 60.0; }},
      {"shear strength", [this](RCVO&, double&) { m.F_VK0 = 150.0; }},
      {"shear ratio", [this](RCVO&, double&) { m.R_RATIO = 0.8; }},
      {"shear friction", [this](RCVO&, double&) { m.COEFF_F_VK = 0.3; }},
      {"safety factor", [this](RCVO&, double&) { m.GAMMA_M = 1.5; }},
      {"building code", [this](RCVO&, double&) { model->building_code = 3; }},
      {"angle step", [this](RCVO&, double&) { m.ALPHA_STEP = 5.0 * kDeg; }},
      {"slenderness ratio", [this](RCVO&, double&) { g->ro_n = 2.0; }},
      {"torsion moment", [this](RCVO& f, double&) {
         f(4) = -5.0, f(10) = 5.0;
         g->torsion_moment *= 0.5;
       }},
      {"stored diagrams", [this](RCVO&, double&) {
         ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
         for (ZKBeamMNHeldDiagram& d : store->diagrams)
           for (double& M : d.edit().M) M *= 0.9;
         store->changed();
       }},
  };
  for (const Case& c : cases) {
    model_text("");
    m.F_D = -2000.0;
    m.REL_TOL = 0.001;
    m.ALPHA_STEP = 3.0 * kDeg;
    model->building_code = 0;
    RCVO f = pier_forces(-450.0, -460.0, 10.0 * kDeg, 60.0, 50.0, 300.0, 20.0);
    double L = 3.0;
    // The second check of the same state is the one the element's memo holds.
    check_on(element, f, L);
    const Checked before = check_on(element, f, L);
    c.change(f, L);
    // A copy of the element makes the diagrams the changed check needs, another one
    // checks afresh with them in the store.
    ZKElement maker = *element, copy = *element;
    check_on(&maker, f, L);
    const Checked fresh = check_on(&copy, f, L);
    const Checked after = check_on(element, f, L);
    EXPECT_TRUE(after == fresh) << c.what;
    Checked before_but_made = before, after_but_made = after;
    before_but_made.values.resize(before.values.size() - 3);
    after_but_made.values.resize(after.values.size() - 3);
    EXPECT_FALSE(before_but_made == after_but_made) << c.what << ": the change shows";
    // Back to the same state, the element's check is the fresh one again.
    EXPECT_TRUE(check_on(element, f, L) == fresh) << c.what;
  }
}

// A member whose length moves between its checks, now and then coming back to a length
// it had, with a strength changed at the same length: every check of the element is a
// fresh one of its length and strength, bit for bit.
TEST_F(BeamSectionMemoTest, ChecksAtMovingLengthsAreTheFreshOnes) {
  model_text("");
  m.REL_TOL = 0.001;
  m.ALPHA_STEP = 3.0 * kDeg;
  const RCVO f = pier_forces(-450.0, -460.0, 10.0 * kDeg, 60.0, 50.0, 300.0, 20.0);
  const struct {
    double length, f_d;
  } checks[] = {{3.0, -2000.0}, {3.0, -2000.0}, {3.0, -2000.0}, {3.3, -2000.0}, {3.3, -1500.0}, {3.3, -1500.0},
                {3.0, -1500.0}, {3.0, -2000.0}, {3.0, -2000.0}, {3.0, -1500.0}, {3.3, -1500.0}, {3.3, -1500.0}};
  // Copies kept to the end: no copy's memo is found at the place of another's.
  std::vector<std::unique_ptr<ZKElement>> copies;
  int at = 0;
  for (const auto& c : checks) {
    m.F_D = c.f_d;
    for (int k = 0; k < 2; ++k) copies.push_back(std::make_unique<ZKElement>(*element));
    check_on(copies[copies.size() - 2].get(), f, c.length);
    const Checked fresh = check_on(copies.back().get(), f, c.length);
    EXPECT_TRUE(check_on(element, f, c.length) == fresh) << "check " << at << ": " << c.length << ", " << c.f_d;
    ++at;
  }
}

// The force reduction checks a section again with its shears cut or raised, its torsion
// changed or one end moment reduced: every such check of the element, whose last check
// had the same axial force and moments at some of its sections, gives what a fresh check
// of the changed forces gives, bit for bit, over sections, materials and axial forces.
TEST_F(BeamSectionMemoTest, CheckAfterChangedShearOrOneMomentIsTheFreshOne) {
  struct Section {
    const char* what;
    const char* width;
    double f_d;
    int code;
    int confined;
    double N1, N2, angle_deg;
  };
  const Section sections[] = {
      {"in plane, code 0", "1.0", -2000.0, 0, 0, -300.0, -310.0, 0.0},
      {"off the grid, code 2", "1.0", -2000.0, 2, 0, -450.0, -460.0, 10.0},
      {"narrow pier on a grid angle", "0.6", -1500.0, 0, 0, -200.0, -180.0, 9.0},
      {"confined, code 3, beyond pi", "1.0", -2000.0, 3, 1, -500.0, -520.0, 171.0},
      {"in tension", "1.0", -2000.0, 0, 0, 20.0, 30.0, 45.0},
  };
  struct Change {
    const char* what;
    std::function<void(RCVO&)> apply;
  };
  const Change changes[] = {
      {"shears cut", [](RCVO& f) { f(2) *= 0.5, f(8) *= 0.5, f(3) *= 0.25, f(9) *= 0.25; }},
      {"shears beyond the resistance", [](RCVO& f) { f(2) = -900.0, f(8) = 900.0, f(3) = -600.0, f(9) = 600.0; }},
      {"shear signs turned", [](RCVO& f) { f(2) = -f(2), f(8) = -f(8), f(3) = -f(3), f(9) = -f(9); }},
      {"torsion", [](RCVO& f) { f(4) = -3.0, f(10) = 3.0; }},
      {"torsion sign turned", [](RCVO& f) { f(4) = -f(4), f(10) = -f(10); }},
      {"second end moment reduced", [](RCVO& f) { f(11) *= 0.6, f(12) *= 0.6; }},
      {"first end moment reduced", [](RCVO& f) { f(5) *= 0.7, f(6) *= 0.7; }},
      {"the first forces again", [](RCVO&) {}},
  };
  for (const Section& c : sections) {
    model_text("", c.width);
    m.F_D = c.f_d;
    m.IS_CONFINED = c.confined;
    model->building_code = c.code;
    const RCVO first = pier_forces(c.N1, c.N2, c.angle_deg * kDeg, 120.0, 90.0, 60.0, 8.0);
    check_on(element, first);
    RCVO f = first;
    for (const Change& change : changes) {
      if (std::string(change.what) == "the first forces again") f = first;
      change.apply(f);
      // A copy makes the diagrams the changed forces need, another one checks afresh.
      ZKElement maker = *element, copy = *element;
      check_on(&maker, f);
      const Checked fresh = check_on(&copy, f);
      EXPECT_TRUE(check_on(element, f) == fresh) << c.what << ", " << change.what;
    }
  }
}

// Each section keeps its last two resistances: forces met before the last ones (the
// reduction and the iterations come back to them) give what a fresh check gives, also
// once the older one was given up for newer forces, the group store changed or a
// material value changed after it was kept (the last two then differ from its first
// answer).
TEST_F(BeamSectionMemoTest, ForcesBeforeTheLastOnesAreTheFreshOnes) {
  const RCVO A = pier_forces(-450.0, -460.0, 10.0 * kDeg, 60.0, 50.0, 300.0, 20.0);
  const RCVO B = pier_forces(-300.0, -320.0, 25.0 * kDeg, 150.0, 120.0, 40.0, 5.0);
  const RCVO C = pier_forces(-380.0, -370.0, 40.0 * kDeg, 30.0, 90.0, 80.0, 10.0);
  struct Case {
    const char* what;
    std::vector<const RCVO*> before;  // checked in turn before A again
    std::function<void()> change;     // after them
    bool changes_the_answer;
  };
  const Case cases[] = {
      {"A B A", {&A, &B}, nullptr, false},
      {"A B A B A", {&A, &B, &A, &B}, nullptr, false},
      {"A B C A: A given up", {&A, &B, &C}, nullptr, false},
      {"A A B A", {&A, &A, &B}, nullptr, false},
      {"A B, store changed, A",
       {&A, &B},
       [this] {
         ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
         for (ZKBeamMNHeldDiagram& d : store->diagrams)
           for (double& M : d.edit().M) M *= 0.9;
         store->changed();
       },
       true},
      {"A B, shear strength changed, A", {&A, &B}, [this] { m.F_VK0 = 150.0; }, true},
  };
  for (const Case& c : cases) {
    model_text("");
    m.F_D = -2000.0;
    m.F_VK0 = 100.0;
    m.REL_TOL = 0.001;
    model->building_code = 0;
    Checked first;
    for (size_t i = 0; i < c.before.size(); ++i) {
      const Checked k = check_on(element, *c.before[i]);
      if (i == 0) first = k;
    }
    if (c.change) c.change();
    ZKElement maker = *element, copy = *element;
    check_on(&maker, A);
    const Checked fresh = check_on(&copy, A);
    const Checked again = check_on(element, A);
    EXPECT_TRUE(again == fresh) << c.what;
    Checked first_but_made = first, again_but_made = again;
    first_but_made.values.resize(first.values.size() - 3);
    again_but_made.values.resize(again.values.size() - 3);
    EXPECT_EQ(!(first_but_made == again_but_made), c.changes_the_answer) << c.what;
  }
}

// Passes are numbered apart on a thread: none open gives 0, a nested pass has a number of
// its own and the enclosing one goes on with a new number after it.
TEST(BeamCheckPass, NumbersOfOpenPasses) {
  EXPECT_EQ(ZKBeamCheckPass::current(), 0u);
  uint64_t outer = 0, inner = 0, after = 0;
  {
    const ZKBeamCheckPass a;
    outer = ZKBeamCheckPass::current();
    {
      const ZKBeamCheckPass b;
      inner = ZKBeamCheckPass::current();
    }
    after = ZKBeamCheckPass::current();
  }
  EXPECT_NE(outer, 0u);
  EXPECT_NE(inner, outer);
  EXPECT_NE(after, 0u);
  EXPECT_NE(after, outer);
  EXPECT_NE(after, inner);
  EXPECT_EQ(ZKBeamCheckPass::current(), 0u);
  const ZKBeamCheckPass next;
  EXPECT_NE(ZKBeamCheckPass::current(), outer);
  EXPECT_NE(ZKBeamCheckPass::current(), after);
}

// The checks of a pass, as the force reduction makes them (shears cut, a moment reduced,
// the first forces again), interleaved with those of another element and of another
// length, give what the same checks give outside a pass, bit for bit; a pass after a
// material value changed sees the new value.
TEST_F(BeamSectionMemoTest, ChecksOfAPassAreThoseOutsideAPass) {
  model_text("");
  m.F_D = -2000.0;
  m.REL_TOL = 0.001;
  model->building_code = 2;
  const RCVO A = pier_forces(-450.0, -460.0, 10.0 * kDeg, 60.0, 50.0, 300.0, 20.0);
  RCVO B = A;
  B(2) *= 0.5, B(8) *= 0.5, B(3) *= 0.25, B(9) *= 0.25;
  RCVO C = B;
  C(11) *= 0.6, C(12) *= 0.6;
  struct Step {
    int element;  // 0: the element, 1: another one
    const RCVO* forces;
    double length;
  };
  const Step steps[] = {{0, &A, 3.0}, {0, &B, 3.0}, {1, &A, 3.0}, {0, &C, 3.0},
                        {0, &C, 3.3}, {0, &A, 3.0}, {1, &B, 3.0}, {0, &A, 3.0}};
  ZKElement in_pass[2] = {*element, *element}, outside[2] = {*element, *element}, maker = *element;
  // The diagrams all the steps read are made first: both ways then make none.
  for (const Step& st : steps) check_on(&maker, *st.forces, st.length);
  std::vector<Checked> passed;
  {
    const ZKBeamCheckPass pass;
    for (const Step& st : steps) passed.push_back(check_on(&in_pass[st.element], *st.forces, st.length));
  }
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Checked plain = check_on(&outside[steps[i].element], *steps[i].forces, steps[i].length);
    EXPECT_TRUE(passed[i] == plain) << "step " << i;
  }
  // A new pass after the shear strength changed: the new strength, not the kept checker.
  m.F_VK0 = 150.0;
  ZKElement copy = *element;
  check_on(&maker, A);
  const Checked fresh = check_on(&copy, A);
  Checked changed;
  {
    const ZKBeamCheckPass pass;
    changed = check_on(&in_pass[0], A);
  }
  EXPECT_TRUE(changed == fresh);
  Checked before = passed[0], after = changed;
  before.values.resize(before.values.size() - 3);
  after.values.resize(after.values.size() - 3);
  EXPECT_FALSE(before == after) << "the changed strength shows";
}


// A context made for one angular step and read after the material's step changed reads
// the grid of the new step: the diagrams, weights and values of a fresh context, and no
// diagram of the old grid made.
TEST_F(BeamSectionCheckTest, ContextOfAnotherStepReadsTheMaterialsGrid) {
  m.ALPHA_STEP = 3.0 * kDeg;
  ZKBeamBaseMaterial::DiagramContext old_step;
  m.diagram_context(model.get(), element, g, m.LAMBDA, m.EPS_MU, old_step);
  m.ALPHA_STEP = 7.0 * kDeg;
  ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
  for (const double alpha_deg : {10.0, 100.0, 178.0, -95.0}) {
    struct Read {
      double N = -300.0, M_y = 0.0, M_z = 0.0, e_y = 0.01, e_z = 0.02;
      ZKBeamBaseMaterial::DiagramResult r;
      int created = 0;
    } fresh, old;
    for (Read* x : {&fresh, &old}) x->M_y = std::cos(alpha_deg * kDeg), x->M_z = std::sin(alpha_deg * kDeg);
    fresh.created = m.calculate_M_N_diagram(element, g, 1.0, 0.8, m.EPS_M, m.EPS_MU, -2000.0, nullptr, fresh.N,
                                            fresh.M_y, fresh.M_z, fresh.e_y, fresh.e_z, fresh.r);
    const int stored = store->size();
    old.created = m.read_M_N_diagram(old_step, element, g, 1.0, 0.8, m.EPS_M, m.EPS_MU, -2000.0, old.N, old.M_y,
                                     old.M_z, old.e_y, old.e_z, old.r);
    EXPECT_EQ(fresh.created, 2) << alpha_deg;
    EXPECT_EQ(old.created, 0) << alpha_deg;
    EXPECT_EQ(store->size(), stored) << alpha_deg;
    EXPECT_EQ(old.r.choice.count, fresh.r.choice.count) << alpha_deg;
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(old.r.choice.used[k], fresh.r.choice.used[k]) << alpha_deg;
      EXPECT_TRUE(same_bits(old.r.choice.weight[k], fresh.r.choice.weight[k])) << alpha_deg;
    }
    for (const auto& [a, b] : {std::pair{old.N, fresh.N}, {old.M_y, fresh.M_y}, {old.M_z, fresh.M_z},
                               {old.e_y, fresh.e_y}, {old.e_z, fresh.e_z}, {old.r.A_c, fresh.r.A_c},
                               {old.r.N_u, fresh.r.N_u}})
      EXPECT_TRUE(same_bits(a, b)) << alpha_deg;
  }
}

// A context that reads no centroid (the masonry check's) gives the same bits of every
// other result of the diagrams, with the centroid and A_s_aver at 0.
TEST_F(BeamSectionCheckTest, ReadsWithoutTheCentroidGiveTheSameResistance) {
  lintel_model();
  m.ALPHA_STEP = 3.0 * kDeg;
  ZKBeamBaseMaterial::DiagramContext with, without;
  m.diagram_context(model.get(), element, g, m.LAMBDA, m.EPS_MU, with);
  without = with;
  without.reads_centroid = false;
  for (const double alpha_deg : {0.0, 10.0, 100.0, 181.5, -95.0})
    for (const double N0 : {-3000.0, -300.0, 50.0}) {
      struct Read {
        double N, M_y, M_z, e_y = 0.01, e_z = 0.02;
        ZKBeamBaseMaterial::DiagramResult r;
      } a, b;
      for (Read* x : {&a, &b}) x->N = N0, x->M_y = std::cos(alpha_deg * kDeg), x->M_z = std::sin(alpha_deg * kDeg);
      m.read_M_N_diagram(with, element, g, 1.0, 0.8, -0.00175, -0.0035, -25000.0 / 1.5, a.N, a.M_y, a.M_z, a.e_y,
                         a.e_z, a.r);
      m.read_M_N_diagram(without, element, g, 1.0, 0.8, -0.00175, -0.0035, -25000.0 / 1.5, b.N, b.M_y, b.M_z, b.e_y,
                         b.e_z, b.r);
      const std::string what = std::to_string(alpha_deg) + " deg, N " + std::to_string(N0);
      ASSERT_TRUE(a.r.valid) << what;
      EXPECT_TRUE(b.r.valid) << what;
      for (const auto& [x, y] : {std::pair{a.N, b.N}, {a.M_y, b.M_y}, {a.M_z, b.M_z}, {a.e_y, b.e_y}, {a.e_z, b.e_z},
                                 {a.r.A_c, b.r.A_c}, {a.r.A_sc, b.r.A_sc}, {a.r.N_u, b.r.N_u},
                                 {a.r.f_yd_mean, b.r.f_yd_mean}, {a.r.sin_a, b.r.sin_a}, {a.r.cos_a, b.r.cos_a}})
        EXPECT_TRUE(same_bits(x, y)) << what;
      EXPECT_GT(a.r.A_s_aver, 0.0) << what;
      EXPECT_EQ(b.r.A_s_aver, 0.0) << what;
      EXPECT_EQ(b.r.centroid.x, 0.0) << what;
      EXPECT_EQ(b.r.centroid.y, 0.0) << what;
    }
}

// The bars' mean design strengths a check takes are those of the pass over the turned
// bars, bit for bit: material by material in the bars' order, a bar without a bar
// material left out of the sums but counted, and zero without bars.
TEST_F(BeamSectionCheckTest, MeanStrengthsOfTheBarsAsTheBarsPass) {
  const std::string materials =
      "MATERIAL ID 1 NAME \"B500\" TYPE \"ZKBeamReinfBarMaterial\" E 2e+08 MU 0.3 RHO 7850 F_YK 500000 "
      "GAMMA_M 1.15 ;\n"
      "MATERIAL ID 2 NAME \"B450\" TYPE \"ZKBeamReinfBarMaterial\" E 2e+08 MU 0.3 RHO 7850 F_YK 450000 "
      "F_YVK 391000 GAMMA_M 1.15 ;\n"
      "MATERIAL ID 3 NAME \"Wall\" TYPE \"ZKBeamMasonryMaterial\" E 1e+06 MU 0.2 RHO 1800 F_D -2000 ;\n";
  struct Case {
    const char* what;
    std::string bars;
    double f_yd_mean;  // by hand
  };
  const double f_1 = 500000.0 / 1.15, f_2 = 450000.0 / 1.15;
  const Case cases[] = {
      {"one material", "\nBars number 2\nmaterial 1 bar_area 0.001 bar_local_y 0.5 bar_local_z 0.5"
                       "\nmaterial 1 bar_area 0.001 bar_local_y -0.5 bar_local_z -0.5\n",
       f_1},
      {"two materials and one of another kind",
       "\nBars number 4\nmaterial 1 bar_area 0.001 bar_local_y 0.5 bar_local_z 0.5"
       "\nmaterial 2 bar_area 0.002 bar_local_y -0.5 bar_local_z 0.5"
       "\nmaterial 3 bar_area 0.001 bar_local_y 0.5 bar_local_z -0.5"
       "\nmaterial 1 bar_area 0.001 bar_local_y -0.5 bar_local_z -0.5\n",
       (2.0 * f_1 + f_2) / 4.0},
      {"no bars", "", 0.0},
  };
  for (const Case& c : cases) {
    bars_text = c.bars;
    model_text(materials);
    ZKBeamBaseMaterial::BarData bars;
    ZKBeamBaseMaterial::section_bars(model.get(), g, 0.0, 1.0, m.LAMBDA, m.EPS_MU, bars);
    ZKBeamBaseMaterial::DiagramContext context;
    context.f_yd_mean = context.f_yvd_mean = -1.0;
    m.diagram_context(model.get(), element, g, m.LAMBDA, m.EPS_MU, context);
    EXPECT_TRUE(same_bits(context.f_yd_mean, bars.f_yd_mean)) << c.what;
    EXPECT_TRUE(same_bits(context.f_yvd_mean, bars.f_yvd_mean)) << c.what;
    EXPECT_NEAR(context.f_yd_mean, c.f_yd_mean, 1e-9 * f_1) << c.what;
    if (c.bars.empty()) EXPECT_EQ(context.f_yvd_mean, 0.0);
  }
}

// The floors of a section lift a resistance below them to them with its sign and leave
// one at or above them; a zero height or width has no moment floor, no geometry none.
TEST_F(BeamSectionCheckTest, NumericFloorsOfTheSection) {
  const double f = -2000.0, fa = 2000.0;
  const ZKBeamBaseMaterial::NumericFloors floors = ZKBeamBaseMaterial::numeric_floors(g, 0.3, 1.0, f);
  EXPECT_TRUE(same_bits(floors.N, fa * g->area * 1e-5));
  EXPECT_TRUE(same_bits(floors.V, fa * g->area * 1e-6));
  EXPECT_TRUE(same_bits(floors.T, fa * g->torsion_moment * 1e-6));
  EXPECT_TRUE(same_bits(floors.M_y, fa * g->inertia_y / 0.3 * 2e-6));
  EXPECT_TRUE(same_bits(floors.M_z, fa * g->inertia_z / 1.0 * 2e-6));
  struct Case {
    const char* what;
    const ZKBeamGeometry* geometry;
    double h, b;
    double in[6];  // N, V_y, V_z, T, M_y, M_z
    double out[6];
  };
  const double lo = 1e-12;
  const Case cases[] = {
      {"below, both signs", g, 0.3, 1.0, {lo, -lo, lo, -lo, lo, -lo},
       {floors.N, -floors.V, floors.V, -floors.T, floors.M_y, -floors.M_z}},
      {"at and above", g, 0.3, 1.0, {floors.N, -2.0 * floors.V, floors.V, 5.0, -1.0, 1.0},
       {floors.N, -2.0 * floors.V, floors.V, 5.0, -1.0, 1.0}},
      {"zero height and width", g, 0.0, 0.0, {lo, lo, lo, lo, lo, -lo}, {floors.N, floors.V, floors.V, floors.T, lo, -lo}},
      {"no geometry", nullptr, 0.3, 1.0, {lo, lo, lo, lo, -lo, 0.0}, {lo, lo, lo, lo, -lo, 0.0}},
  };
  for (const Case& c : cases) {
    double v[6], w[6];
    std::copy(c.in, c.in + 6, v);
    std::copy(c.in, c.in + 6, w);
    ZKBeamBaseMaterial::eliminate_num_inaccuracies(ZKBeamBaseMaterial::numeric_floors(c.geometry, c.h, c.b, f), v[0],
                                                   v[1], v[2], v[3], v[4], v[5]);
    ZKBeamBaseMaterial::eliminate_num_inaccuracies(c.geometry, c.h, c.b, f, w[0], w[1], w[2], w[3], w[4], w[5]);
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(same_bits(v[i], c.out[i])) << c.what << " " << i;
      EXPECT_TRUE(same_bits(w[i], c.out[i])) << c.what << " " << i;
    }
  }
}

// The turned bars the cached shear reads are the bars of section_bars, bit for bit, in
// every direction, and the shear of a direction is the one over section_bars' bars.
TEST_F(BeamSectionCheckTest, TurnedBarsAreThoseOfTheBarsPass) {
  lintel_model();
  ZKBeamRCMaterial rc;
  rc.F_CK = -25000.0;
  for (const double a_deg : {0.0, 30.0, 90.0, 200.0, -135.0}) {
    const double s = std::sin(a_deg * kDeg), c = std::cos(a_deg * kDeg);
    ZKBeamBaseMaterial::BarData data;
    ZKBeamBaseMaterial::section_bars(model.get(), g, s, c, 0.8, -0.0035, data);
    std::vector<ZKBeamBaseMaterial::SectionBar> bars(7);  // more than the section has
    ZKBeamBaseMaterial::turned_bars(g, s, c, bars);
    ASSERT_EQ(bars.size(), data.bars.size()) << a_deg;
    for (size_t i = 0; i < bars.size(); ++i) {
      EXPECT_TRUE(same_bits(bars[i].area, data.bars[i].area)) << a_deg;
      EXPECT_TRUE(same_bits(bars[i].at.x, data.bars[i].at.x)) << a_deg;
      EXPECT_TRUE(same_bits(bars[i].at.y, data.bars[i].at.y)) << a_deg;
    }
    std::vector<ZKPoint2D> corners;
    ZKBeamBaseMaterial::section_outline(g, s, c, corners);
    const ZKPoint2D p{0.01, 0.02};
    EXPECT_TRUE(same_bits(rc.calculate_shear(-300.0, 0.05, g, s, c, p, -16666.7),
                          rc.calculate_shear(-300.0, 0.05, g, corners, data.bars, p, -16666.7)))
        << a_deg;
    // The bars unturned once and turned for each direction, as the checks of a section
    // take them: the same bars and the same shear.
    std::vector<ZKBeamBaseMaterial::SectionBar> unturned, turned(9);
    ZKBeamBaseMaterial::unturned_bars(g, unturned);
    ZKBeamBaseMaterial::turn_bars(unturned, s, c, turned);
    ASSERT_EQ(turned.size(), data.bars.size()) << a_deg;
    for (size_t i = 0; i < turned.size(); ++i) {
      EXPECT_TRUE(same_bits(turned[i].area, data.bars[i].area)) << a_deg;
      EXPECT_TRUE(same_bits(turned[i].at.x, data.bars[i].at.x)) << a_deg;
      EXPECT_TRUE(same_bits(turned[i].at.y, data.bars[i].at.y)) << a_deg;
    }
    EXPECT_TRUE(same_bits(rc.calculate_shear(-300.0, 0.05, g, unturned, s, c, p, -16666.7),
                          rc.calculate_shear(-300.0, 0.05, g, corners, data.bars, p, -16666.7)))
        << a_deg;
  }
}

}  // namespace
