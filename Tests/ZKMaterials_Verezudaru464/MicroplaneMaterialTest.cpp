// The microplane materials M4 (ZKVerezudaru4) and M7 (ZKMicroplane7) at one point of
// size 0.1 with the models' own constants (M4: E 32173, MU 0.18; M7: E 25000, MU 0.18,
// both in MPa): small strains give the isotropic elastic stress; uniaxial tension and
// compression paths (lateral stresses held at zero) rise elastically, peak and soften,
// with the compressive peak far above the tensile one; a trial leaves the state; bad
// plane counts, bands and crack counts are refused; a reduced tangent leaves the
// material's idealisation as it is; the kernel columns and work records follow the
// running thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/M7Kernel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/Mp4Kernel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKVerezudaru4.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKRaised.h"
#include "ZKUtils/ZKInpFExc.h"

namespace {

constexpr double kSize = 0.1;

template <class Material>
void setup(Material& m, double E, double nu) {
  m.set_parameter("E", E);
  m.set_parameter("MU", nu);
  double fc = 30.0, bt = 0.02, bc = 0.04;
  m.set_parameter("FC", fc);
  m.set_parameter("BAND_TENSION", bt);
  m.set_parameter("BAND_COMPRESSION", bc);
  m.calculate_elast_stiff();
  m.calculate_elast_compl();
}

RCV vec(const double (&d)[6]) {
  RCV v(6);
  for (int i = 0; i < 6; ++i) v(i + 1) = d[i];
  return v;
}

// One step along the axis (0 or 2) with the lateral strains chosen (secant iterations)
// so that the two lateral stresses stay zero; committed.
template <class Material>
double uniaxial_step(Material& m, ZKMaterPoint& p, double axial, int axis = 0) {
  RCV s;
  const int side = axis == 0 ? 2 : 1;
  auto increment = [&](double x) {
    RCV d = vec({x, x, x, 0, 0, 0});
    d(axis + 1) = axial;
    return d;
  };
  auto lateral = [&](double x) {
    m.calculate_response(increment(x), ZKMaterial::TRIAL_STATE, p, s);
    return s(side);
  };
  const double nu = m.mu;
  double x0 = -nu * axial, x1 = -0.9 * nu * axial;
  double f0 = lateral(x0), f1 = lateral(x1);
  for (int k = 0; k < 60 && std::fabs(f1) > 1e-9 && f1 != f0; ++k) {
    const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    x0 = x1, f0 = f1, x1 = x2, f1 = lateral(x1);
  }
  m.calculate_response(increment(x1), ZKMaterial::UPDATE_STATE, p, s);
  return s(axis + 1);
}

template <class Material>
std::vector<double> uniaxial_path(Material& m, double step, int steps) {
  ZKSimpleMaterPoint p(m, kSize);
  std::vector<double> s;
  for (int k = 0; k < steps; ++k) s.push_back(uniaxial_step(m, p, step));
  return s;
}

struct PathFigures {
  double peak;  // largest magnitude
  int peak_step;
  double last;
};

PathFigures figures(const std::vector<double>& s) {
  PathFigures f{0.0, 0, s.back()};
  for (size_t k = 0; k < s.size(); ++k)
    if (std::fabs(s[k]) > std::fabs(f.peak)) f.peak = s[k], f.peak_step = static_cast<int>(k);
  return f;
}

template <class Material>
void expect_elastic(Material& m) {
  ZKSimpleMaterPoint p(m, kSize);
  const double d[6] = {1e-6, -0.4e-6, 0.3e-6, 0.5e-6, -0.2e-6, 0.1e-6};
  RCV s;
  m.calculate_response(vec(d), ZKMaterial::TRIAL_STATE, p, s);
  const RM& D = m.get_elast_stiff();
  for (int i = 1; i <= 6; ++i) {
    double e = 0.0;
    for (int j = 1; j <= 6; ++j) e += D(i, j) * d[j - 1];
    EXPECT_NEAR(s(i), e, 1e-6 * m.E * 1e-6) << i;
  }
  // The trial left the state.
  ZKVerezudaru4State& state = zk_microplane_state(p);
  EXPECT_EQ(state.sigma()(1), 0.0);
  EXPECT_EQ(state.eps()(1), 0.0);
  EXPECT_EQ(state.eps_b()(1), 0.0);
}

// Tension rises with E, peaks and softens to a small part of its peak; compression
// peaks many times higher; both start on the elastic line.
template <class Material>
void expect_uniaxial_paths(Material& m, double tension_low, double tension_high, double compression_low,
                           double compression_high) {
  const double step = 1e-5;
  const std::vector<double> t = uniaxial_path(m, step, 60);
  const PathFigures ft = figures(t);
  EXPECT_NEAR(t[0], m.E * step, 1e-3 * m.E * step);
  EXPECT_GT(ft.peak, tension_low);
  EXPECT_LT(ft.peak, tension_high);
  EXPECT_GT(ft.peak_step, 0);
  EXPECT_LT(ft.last, 0.5 * ft.peak);
  const std::vector<double> c = uniaxial_path(m, -step, 600);
  const PathFigures fc = figures(c);
  EXPECT_NEAR(c[0], -m.E * step, 1e-3 * m.E * step);
  EXPECT_LT(fc.peak, -compression_low);
  EXPECT_GT(fc.peak, -compression_high);
  EXPECT_LT(fc.peak_step, 599);
  EXPECT_GT(fc.last, fc.peak);
  EXPECT_GT(-fc.peak, 5.0 * ft.peak);
}

TEST(MicroplaneM4Test, SmallStrainsGiveTheElasticStress) {
  ZKVerezudaru4 m;
  setup(m, 32173.0, 0.18);
  expect_elastic(m);
}

TEST(MicroplaneM4Test, UniaxialTensionAndCompressionPaths) {
  ZKVerezudaru4 m;
  setup(m, 32173.0, 0.18);
  // The tensile boundary of M4 is E K1 C1 = 3.0 on the planes across the load; the
  // constants are those of a normal concrete of about 2.7 and 35 MPa.
  expect_uniaxial_paths(m, 2.2, 3.2, 28.0, 42.0);
}

TEST(MicroplaneM7Test, SmallStrainsGiveTheElasticStress) {
  ZKMicroplane7 m;
  setup(m, 25000.0, 0.18);
  expect_elastic(m);
}

TEST(MicroplaneM7Test, UniaxialTensionAndCompressionPaths) {
  ZKMicroplane7 m;
  setup(m, 25000.0, 0.18);
  // A stronger concrete of about 3.2 and 54 MPa.
  expect_uniaxial_paths(m, 2.6, 3.8, 45.0, 65.0);
}

// Volumetric stress of the committed history equals the mean stress (M4).
TEST(MicroplaneM4Test, HistoryKeepsTheMeanStress) {
  ZKVerezudaru4 m;
  setup(m, 32173.0, 0.18);
  ZKSimpleMaterPoint p(m, kSize);
  RCV s;
  m.calculate_response(vec({-4e-4, 1e-4, 0.5e-4, 2e-4, 0, -1e-4}), ZKMaterial::UPDATE_STATE, p, s);
  ZKVerezudaru4State& state = zk_microplane_state(p);
  ASSERT_EQ(state.microplane_state().rows(), 112);
  EXPECT_NEAR(state.microplane_state()(1), (s(1) + s(2) + s(3)) / 3.0, 1e-9 * std::fabs(s(1)));
  EXPECT_EQ(state.sigma()(1), s(1));
}

// Past the tensile peak the point cracks across x: the crack record has the x normal,
// half the size, an opening of the nonlinear strain over the size; the band strain
// carries the localised part and the performance index the residual of the band.
template <class Material>
void expect_crack_across_x(Material& m) {
  ZKSimpleMaterPoint p(m, kSize);
  for (int k = 0; k < 40; ++k) uniaxial_step(m, p, 1e-5);
  ZKVerezudaru4State& state = zk_microplane_state(p);
  ZKCrackAttr& crack = state.crack_attr();
  ASSERT_EQ(crack.number_of_cracks, 1);
  EXPECT_NEAR(std::fabs(crack.at(1, 1)), 1.0, 1e-9);
  EXPECT_NEAR(crack.at(1, 4), 0.5 * kSize, 1e-12);
  EXPECT_NEAR(crack.at(1, 5), state.eps_nl()(1) * kSize, 1e-9 * kSize);
  EXPECT_GT(crack.at(1, 5), 0.0);
  EXPECT_NEAR(crack.at(1, 6), state.sigma()(1), 1e-9);
  EXPECT_EQ(crack.at(1, 8), kSize);
  // The band (0.02 of 0.1) takes the opening: its strain is about five times the total.
  EXPECT_GT(state.eps_b()(1), 3.0 * state.eps()(1));
  // Passes stop at a 1 % residual, or after 20 with a little more near the peak.
  EXPECT_GT(state.perf_index(), 0.0);
  EXPECT_LT(state.perf_index(), 0.05);
  // A trial from the cracked state leaves every item as it was.
  const double history = state.microplane_state()(2), band = state.eps_b()(1), cod = crack.at(1, 5);
  RCV s;
  m.calculate_response(vec({1e-4, 0, 0, 0, 0, 0}), ZKMaterial::TRIAL_STATE, p, s);
  EXPECT_EQ(state.microplane_state()(2), history);
  EXPECT_EQ(state.eps_b()(1), band);
  EXPECT_EQ(crack.at(1, 5), cod);
}

TEST(MicroplaneM4Test, TensionCracksAcrossTheLoad) {
  ZKVerezudaru4 m;
  setup(m, 32173.0, 0.18);
  expect_crack_across_x(m);
}

TEST(MicroplaneM7Test, TensionCracksAcrossTheLoad) {
  ZKMicroplane7 m;
  setup(m, 25000.0, 0.18);
  expect_crack_across_x(m);
}

// The crack records of M4 in the principal frame (here the strain frame itself, T = I,
// with the directions D turned 90 degrees about z). A direction cracks when its
// nonlinear strain exceeds 1e-7 and a fifth of its elastic strain; the number of cracks
// is the highest cracked direction and never drops. Record of crack i: column i of D,
// 0.5 L_i, max(e_ii L_i, 0), the normal traction sig_ii, the length of the rest of
// the traction on plane i, L_i.
TEST(MicroplaneM4Test, CrackAttributesFollowTheHighestCrackedDirection) {
  ZKVerezudaru4 m;
  setup(m, 32173.0, 0.18);
  RM T(6, 6), D(3, 3);
  for (int i = 1; i <= 6; ++i) T(i, i) = 1.0;
  D(2, 1) = 1.0, D(1, 2) = -1.0, D(3, 3) = 1.0;
  Sig3D sig;
  const double s[6] = {1.0, 2.0, 3.0, 0.5, 0.25, 0.75};  // 11 22 33 12 23 31
  for (int i = 0; i < 6; ++i) sig(i + 1) = s[i];
  RCV L(3);
  L(1) = 0.1, L(2) = 0.2, L(3) = 0.3;
  EEps3D nl, el;
  const double e_nl[6] = {1e-5, 1e-8, 2e-4, 0, 0, 0}, e_el[6] = {1e-4, 0, 1e-4, 0, 0, 0};
  for (int i = 0; i < 6; ++i) nl(i + 1) = e_nl[i], el(i + 1) = e_el[i];
  ZKCrackAttr attr(3);
  m.calculate_crack_attribs(nl, el, T, D, sig, L, attr);
  // Direction 1 stays below a fifth of its elastic strain, 2 below 1e-7: only 3 cracks,
  // and the records of 1 and 2 are filled as well.
  ASSERT_EQ(attr.number_of_cracks, 3);
  const double expected[3][8] = {
      {0, 1, 0, 0.05, 1e-6, 1.0, std::sqrt(0.5 * 0.5 + 0.75 * 0.75), 0.1},
      {-1, 0, 0, 0.1, 2e-9, 2.0, std::sqrt(0.5 * 0.5 + 0.25 * 0.25), 0.2},
      {0, 0, 1, 0.15, 6e-5, 3.0, std::sqrt(0.75 * 0.75 + 0.25 * 0.25), 0.3},
  };
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 8; ++k) EXPECT_NEAR(attr.at(i, k), expected[i - 1][k - 1], 1e-15) << i << " " << k;
  // A later state with only direction 1 cracked keeps three cracks; a closing direction
  // has no negative opening.
  nl(1) = 1e-3, nl(3) = -1e-3;
  m.calculate_crack_attribs(nl, el, T, D, sig, L, attr);
  EXPECT_EQ(attr.number_of_cracks, 3);
  EXPECT_NEAR(attr.at(1, 5), 1e-4, 1e-15);
  EXPECT_EQ(attr.at(3, 5), 0.0);
}

// In a plane idealisation a crack across the out-of-plane axis shares its band with the
// radial cracks: RADIAL_CRACKS 2 halves the size there, one across x keeps it.
TEST(MicroplaneM4Test, RadialCracksDivideTheOutOfPlaneSize) {
  for (const int axis : {0, 2}) {
    ZKVerezudaru4 m;
    setup(m, 32173.0, 0.18);
    double cracks = 2.0;
    m.set_parameter("RADIAL_CRACKS", cracks);
    m.ideal_type = ZKIdealisationTypes::PLANE_STRESS;
    ZKSimpleMaterPoint p(m, kSize);
    for (int k = 0; k < 40; ++k) uniaxial_step(m, p, 1e-5, axis);
    ZKCrackAttr& crack = zk_microplane_state(p).crack_attr();
    ASSERT_GE(crack.number_of_cracks, 1) << axis;
    EXPECT_NEAR(std::fabs(crack.at(1, 1 + axis)), 1.0, 1e-9) << axis;
    EXPECT_NEAR(crack.at(1, 8), axis == 2 ? 0.5 * kSize : kSize, 1e-12) << axis;
  }
}

// With RATE 1 and no model time step the committed strain rates are zero.
TEST(MicroplaneM4Test, RateWithoutTimeStepGivesZeroRates) {
  ZKVerezudaru4 m;
  setup(m, 32173.0, 0.18);
  double rate = 1.0;
  m.set_parameter("RATE", rate);
  ZKSimpleMaterPoint p(m, kSize);
  RCV s;
  m.calculate_response(vec({1e-5, 0, 0, 0, 0, 0}), ZKMaterial::UPDATE_STATE, p, s);
  ZKVerezudaru4State& state = zk_microplane_state(p);
  EXPECT_EQ(state.strain_rate()(1), 0.0);
  EXPECT_EQ(state.strain_rate()(2), 0.0);
  EXPECT_NEAR(s(1), m.get_elast_stiff()(1, 1) * 1e-5, 1e-6);
}

template <class Material>
void expect_refused(Material& m, const char* name, double value) {
  bool refused = false;
  try {
    m.set_parameter(name, value);
  } catch (ZKInpFExc* e) {
    refused = true;
    e->Delete();
  }
  EXPECT_TRUE(refused) << name << " " << value;
}

// A material that notes its idealisation whenever it asks for the element's, which
// answers a plane-stress element.
template <class Material>
class Watched : public Material {
 public:
  std::vector<int> seen;
  int get_elem_ideal_type(ZKMaterPoint&) override {
    seen.push_back(this->ideal_type);
    return 1;
  }
};

// A plane-stress tangent of a virgin point and of one cracked in tension takes the
// point's idealisation without storing it in the material, which the other threads read
// meanwhile: every look at the element finds the material's own idealisation, and the
// 3 x 3 answer is symmetric with a positive diagonal.
template <class Material>
void expect_tangent_leaves_the_material(double E) {
  Watched<Material> m;
  setup(m, E, 0.18);
  const int own = m.ideal_type;
  for (const int steps : {0, 15}) {
    SCOPED_TRACE(steps);
    ZKSimpleMaterPoint p(m, kSize);
    for (int k = 0; k < steps; ++k) uniaxial_step(m, p, 1e-5);
    m.seen.clear();
    RM K;
    K.resize(3, 3);
    m.tangent_stiff(p, K);
    EXPECT_EQ(m.ideal_type, own);
    for (const int seen : m.seen) EXPECT_EQ(seen, own);
    ASSERT_EQ(K.rows(), 3);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_GT(K(i, i), 0.0) << i;
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-9 * K(1, 1)) << i << j;
    }
  }
}

TEST(MicroplaneM4Test, ReducedTangentLeavesTheMaterial) { expect_tangent_leaves_the_material<ZKVerezudaru4>(32173.0); }

TEST(MicroplaneM7Test, ReducedTangentLeavesTheMaterial) { expect_tangent_leaves_the_material<ZKMicroplane7>(25000.0); }

TEST(MicroplaneParametersTest, BadPlaneCountsBandsAndCrackCountsAreRefused) {
  ZKVerezudaru4 m4;
  ZKMicroplane7 m7;
  for (double np : {0.0, 20.0, 36.0, 62.0}) {
    expect_refused(m4, "NP", np);
    expect_refused(m7, "NP", np);
  }
  expect_refused(m7, "NP", 61.0);
  for (const char* name : {"BAND", "BAND_TENSION", "band_compression", "RADIAL_CRACKS", "Z_CRACKS"})
    for (double v : {0.0, -1.0}) {
      expect_refused(m4, name, v);
      expect_refused(m7, name, v);
    }
  double v = 61.0;
  EXPECT_EQ(m4.set_parameter("NP", v), 1);
  v = 0.05;
  EXPECT_EQ(m7.set_parameter("band", v), 1);
  EXPECT_EQ(m7.band.band_tension, 0.05);
  EXPECT_EQ(m7.band.band_compression, 0.05);
  v = -30.0;
  EXPECT_EQ(m7.set_parameter("f_c", v), 1);
  EXPECT_EQ(m7.band.fc, 30.0);
  v = 2.0;
  EXPECT_EQ(m7.set_parameter("Z_CRACKS", v), 1);
  EXPECT_EQ(m7.band.radial_cracks, 2);
  double out = 0.0;
  EXPECT_EQ(m7.get_parameter("RADIAL_CRACKS", out), 1);
  EXPECT_EQ(out, 2.0);
  EXPECT_EQ(m7.get_parameter("C21", out), 1);
  EXPECT_EQ(out, 250.0);
  out = -7.0;
  EXPECT_EQ(m7.get_parameter("NP", out), 1);
  EXPECT_EQ(out, -7.0);
}

TEST(MicroplaneM7Test, DataItemsFollowTheElasticOnes) {
  ZKMicroplane7 m;
  const int base = m.ZKMicroplaneElastic::number_of_items();
  EXPECT_EQ(m.number_of_items(), base + 8);
  EXPECT_EQ(m.item_label(base + 1), CString("NP"));
  EXPECT_EQ(m.item_type(base + 1), 3);
  EXPECT_EQ(*static_cast<int32_t*>(m.item_ptr(base + 1)), 37);
  EXPECT_EQ(m.item_label(base + 6), CString("K5"));
  EXPECT_EQ(*static_cast<double*>(m.item_ptr(base + 6)), 0.0001);
  EXPECT_EQ(m.item_label(base + 8), CString("BAND_C"));
  EXPECT_EQ(m.item_label(base + 9), CString("UNKNOWN"));
  EXPECT_EQ(m.item_ptr(base + 9), nullptr);
  EXPECT_EQ(m.description(), CString("Bazant Microplane Material version M7"));
}

// The seven items after the elastic ones, with the defaults of a fresh instance; past
// them "UNKNOWN" with no pointer.
TEST(MicroplaneM4Test, DataItemsFollowTheElasticOnes) {
  ZKVerezudaru4 m;
  const int base = m.ZKMicroplaneElastic::number_of_items();
  EXPECT_EQ(m.number_of_items(), base + 7);
  EXPECT_EQ(m.type_of_items(), 7);
  EXPECT_EQ(m.data_format(), 1u);
  EXPECT_EQ(m.description(), CString("Bazant Microplane Material version M4"));
  ASSERT_EQ(m.item_type(base + 1), 3);
  EXPECT_EQ(*static_cast<int32_t*>(m.item_ptr(base + 1)), 37);
  struct Item {
    const char* label;
    double value;
  };
  const Item reals[] = {{"K1", 0.00015}, {"K2", 500.0}, {"K3", 15.0}, {"K4", 150.0}, {"BAND_T", 0.02}, {"BAND_C", 0.04}};
  EXPECT_EQ(m.item_label(base + 1), CString("NP"));
  EXPECT_EQ(m.item_units(base + 1), CString("None"));
  for (int i = 0; i < 6; ++i) {
    const int item = base + 2 + i;
    SCOPED_TRACE(reals[i].label);
    EXPECT_EQ(m.item_label(item), CString(reals[i].label));
    EXPECT_EQ(m.item_type(item), 5);
    ASSERT_NE(m.item_ptr(item), nullptr);
    EXPECT_DOUBLE_EQ(*static_cast<double*>(m.item_ptr(item)), reals[i].value);
    if (i < 4) EXPECT_EQ(m.item_units(item), CString("None"));
  }
  EXPECT_EQ(m.item_label(base + 8), CString("UNKNOWN"));
  EXPECT_EQ(m.item_type(base + 8), 0);
  EXPECT_EQ(m.item_ptr(base + 8), nullptr);
  EXPECT_EQ(m.item_units(base + 8), CString(""));
}

// The constructor with parameters: the elastic values go to the base, the strength is kept
// as its magnitude, the other fields take their defaults; the instance counts for the kernel
// like any other, and only the default constructor marks the material's flag word with 8.
TEST(MicroplaneM4Test, ConstructedFromItsParameters) {
  const int before = ZKVerezudaru4::count;
  {
    const double e = 30000.0, nu = 0.2, rho = 2.4e-9, alpha = 1e-5, k1 = 1e-4, k2 = 400.0, k3 = 12.0, k4 = 140.0,
                 fc = -40.0, band_t = 0.03, band_c = 0.05;
    const ZKVerezudaru4 m(e, nu, rho, alpha, 61, k1, k2, k3, k4, fc, band_t, band_c, 1);
    EXPECT_EQ(ZKVerezudaru4::count, before + 1);
    EXPECT_EQ(m.E, e);
    EXPECT_EQ(m.mu, nu);
    EXPECT_EQ(m.rho, rho);
    EXPECT_EQ(m.alpha, alpha);
    EXPECT_EQ(m.band.np, 61);
    EXPECT_EQ(m.k1, k1);
    EXPECT_EQ(m.k4, k4);
    EXPECT_EQ(m.band.fc, 40.0);
    EXPECT_EQ(m.band.band_tension, band_t);
    EXPECT_EQ(m.band.band_compression, band_c);
    EXPECT_EQ(m.band.rate, 1);
    EXPECT_EQ(m.band.radial_cracks, 1);
    EXPECT_EQ(m.band.given_size, 0.0);
    EXPECT_EQ(m.band.min_size, 0.0);
    EXPECT_EQ(m.c[0], 0.62);
    EXPECT_EQ(m.c[20], 0.99);
    EXPECT_EQ(m.properties & 8, 0);
    // (1 - nu) E / ((1 + nu)(1 - 2 nu)) and E / (2 (1 + nu))
    EXPECT_NEAR(m.get_elast_stiff()(1, 1), 0.8 * e / (1.2 * 0.6), 1e-9);
    EXPECT_NEAR(m.get_elast_stiff()(4, 4), e / 2.4, 1e-9);
  }
  EXPECT_EQ(ZKVerezudaru4::count, before);
  const ZKVerezudaru4 fresh;
  EXPECT_NE(fresh.properties & 8, 0);
  // The kernel has tables for four plane counts only.
  EXPECT_EQ(zk_test::raised_by([] { ZKVerezudaru4(1.0, 0.2, 1.0, 0.0, 40, 1e-4, 1.0, 1.0, 1.0, 1.0, 0.1, 0.1, 0); })
                .number,
            303);
  EXPECT_EQ(ZKVerezudaru4::count, before + 1);
}

// The kernel data: the tables of each plane set and the columns for more threads.
TEST(MicroplaneKernelTest, TablesAndThreadColumns) {
  for (int np : {21, 28, 37, 61}) {
    double sum = 0.0, x, y, z, w;
    for (int mu = 1; mu <= np; ++mu) {
      ASSERT_TRUE(mp4::plane_direction(np, mu, x, y, z, w));
      EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-7) << np << " " << mu;
      sum += w;
    }
    EXPECT_NEAR(6.0 * sum, 3.0, 1e-6) << np;
  }
  for (int np : {21, 28, 37}) {
    double sum = 0.0, x, y, z, w;
    for (int mu = 1; mu <= np; ++mu) {
      ASSERT_TRUE(m7::plane_direction(np, mu, x, y, z, w));
      EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-7) << np << " " << mu;
      sum += w;
    }
    EXPECT_NEAR(6.0 * sum, 3.0, 1e-7) << np;
  }
  ZKVerezudaru4 m;
  mp4::Column* col = mp4::thread_column();
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->par.n_hist, 112);
  EXPECT_EQ(col->par.c[12], 7000.0);
  // Plane 1 of the 37 set is (0, 0, 1): m = (1, 0, 0), l = (0, 1, 0).
  EXPECT_DOUBLE_EQ(col->qn[1][3], 1.0);
  EXPECT_DOUBLE_EQ(col->qm[1][6], 0.5);
  EXPECT_DOUBLE_EQ(col->ql[1][5], 0.5);
  EXPECT_EQ(col->w[38], 0.0);
  // Eight threads each get a column of their own.
  std::vector<mp4::Column*> seen(8, nullptr);
#pragma omp parallel num_threads(8)
  seen[omp_get_thread_num()] = mp4::thread_column();
  for (int t = 0; t < 8; ++t) {
    ASSERT_NE(seen[t], nullptr);
    for (int u = 0; u < t; ++u) EXPECT_NE(seen[t], seen[u]);
  }
  EXPECT_GE(mp4::kernel_columns(), 8);
}

}  // namespace
