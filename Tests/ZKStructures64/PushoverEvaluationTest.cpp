// The elastic spectrum and the whole evaluation on small capacity curves, against values
// worked out by hand; the guarded quotients and the errors with their values.
#include <cmath>

#include "PushoverTestFixture.h"
#include "ZKStep/ZKStep.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Spectrum of the tests: S 1.2, eta 1, beta0 2.5, T_B 0.15, T_C 0.5, T_D 2.0.
void set_spectrum(ZKPushoverAnalysis& po, double ag, double agd) {
  po.soil_factor = 1.2;
  po.eta_factor = 1.0;
  po.beta0 = 2.5;
  po.period_t_b = 0.15;
  po.period_t_c = 0.5;
  po.period_t_d = 2.0;
  po.accel_ground = ag;
  po.accel_ground_d = agd;
}

}  // namespace

// Closed form for a = 2: a S = 2.4, plateau a S eta beta0 = 6.0;
//   t <= T_B: 2.4 (1 + 1.5 t / 0.15); T_B < t <= T_C: 6.0; T_C < t <= T_D: 6.0 * 0.5 / t;
//   t > T_D: 6.0 * 0.5 * 2.0 / t^2, with t capped at 4.0.
TEST_F(PushoverTest, SpectralAccelerationOnEveryBranch) {
  set_spectrum(*po, 2.0, 1.0);
  struct Case {
    double t, expected;
  };
  const Case cases[] = {
      {0.0, 2.4},       {0.075, 4.2},  {0.15, 6.0},       {0.3, 6.0}, {0.5, 6.0}, {1.0, 3.0},
      {2.0, 1.5},       {3.0, 6.0 / 9.0}, {4.0, 0.375}, {5.0, 0.375}, {100.0, 0.375},
  };
  for (const Case& c : cases) EXPECT_NEAR(po->spectral_acceleration(c.t), c.expected, 1e-12) << c.t;
  // Per unit ground acceleration: the same over 2.
  EXPECT_NEAR(po->spectral_acceleration(1.0, 1.0), 1.5, 1e-12);
}

TEST_F(PushoverTest, SpectrumWithZeroCornerPeriodHasNoDivision) {
  set_spectrum(*po, 2.0, 1.0);
  po->period_t_b = 0.0;
  EXPECT_DOUBLE_EQ(po->spectral_acceleration(0.0), 2.4);
  EXPECT_DOUBLE_EQ(po->spectral_acceleration(0.2), 6.0);
}

// One monitor point: force 125, displacement 0.0125, gamma 1.25 on both, mass 25.
// SDOF point F = 100, D = 0.01; energy F D / 2 gives d_y = D = 0.01;
// T* = 2 pi sqrt(25 * 0.01 / 100) = 2 pi * 0.05 = pi / 10 = 0.314159..., on the plateau.
struct OnePointCase {
  const char* name;
  int building_code;
  double ag, agd;
  double Se, det, dt_star, dtD_star, A;
  unsigned int status, memory;
};

class PushoverOnePointTest : public PushoverTest, public ::testing::WithParamInterface<OnePointCase> {};

TEST_P(PushoverOnePointTest, FullEvaluation) {
  const OnePointCase& c = GetParam();
  set_spectrum(*po, c.ag, c.agd);
  po->gamma_factor_d = po->gamma_factor_f = 1.25;
  po->mass_norm = c.building_code == 0 ? 25.0 : 999.0;
  po->mass = c.building_code == 0 ? 999.0 : 25.0;
  model->building_code = c.building_code;
  model->current_step_id = 4;
  model->current_time = 2.5;
  set_curve({125.0}, {0.0125});

  po->execute_pushover_analysis(*model);

  const double T = kPi / 10.0;
  EXPECT_EQ(po->first_curve_point, 1);
  EXPECT_NEAR(po->period_t_norm, T, 1e-14);
  EXPECT_NEAR(po->spectral_acceleration(T), c.Se, 1e-12);
  EXPECT_NEAR(po->uls_capacity, 0.0125, 1e-15);
  EXPECT_NEAR(po->d_t, 1.25 * c.dt_star, 1e-12);
  EXPECT_NEAR(po->dls_capacity, 0.0125, 1e-15);
  EXPECT_NEAR(po->d_td, 1.25 * c.dtD_star, 1e-12);
  EXPECT_NEAR(po->max_accel_ground, c.A, 1e-12);
  EXPECT_NEAR(po->ductility, 1.25, 1e-12);  // 0.0125 / d_y
  EXPECT_EQ(po->uls_step_index, 4);
  EXPECT_EQ(po->dls_step_index, 4);
  EXPECT_DOUBLE_EQ(po->entry_damage_time, 2.5);
  // No storeys: the drift holds and no search value leaks into the results.
  EXPECT_EQ(po->storey, 0);
  EXPECT_EQ(po->r_shift, 0.0);
  EXPECT_EQ(po->po_status, c.status);
  EXPECT_EQ(po->po_status_with_memory, c.memory);
  // Chart series: the bilinear SDOF curve and the period line.
  ASSERT_EQ(po->sdof_curve_d.GetSize(), 3);
  EXPECT_NEAR(po->sdof_curve_d(2), 0.01, 1e-15);
  EXPECT_NEAR(po->sdof_curve_a(2), 4.0, 1e-12);  // F_y / m
  ASSERT_EQ(po->period_line_d.GetSize(), 2);
  EXPECT_NEAR(po->period_line_d(2), c.det, 1e-12);
  EXPECT_NEAR(po->capacity_curve_f(3), 125.0, 1e-12);
  EXPECT_NEAR(po->target_line_d(1), po->d_t, 0.0);
  ASSERT_EQ(po->spectrum_a.GetSize(), 14);
  EXPECT_NEAR(po->spectrum_a(5), po->spectral_acceleration(0.15), 1e-12);  // T_B
  EXPECT_NEAR(po->spectrum_d(14), c.det / T * 4.0, 1e-12);                 // 2 T_D
}

// Hand values, with T = pi/10, T/T_C = 0.2 pi, g (spectrum per unit ground
// acceleration at T) = 3.0, a_y = F_y / m = 4.0, D_N = 0.01, p_d = 1.5:
// - generic, a_g 2: Se 6, d_et = 6 * 25 * 0.01 / 100 = 0.015; a_y < Se, q = 1.5,
//   d_t* = 0.015 / 1.5 * (1 + 0.5 * 0.5 / T) = 0.01 * (1 + 2.5 / pi);
//   A = (4 (1 - 0.2 pi) + 4 pi^2 (0.01 / 1.5) / (0.5 T)) / 3 = (4 (1 - 0.2 pi) + 0.8 pi / 1.5) / 3;
//   DLS: Se_D = 3 <= a_y, d_tD* = d_et / 2 = 0.0075. ULS: 0.0125 < 1.5 * 1.25 d_t*: status
//   2 + 8 (0.0125 > 0.009375) + 0x10; the memory adds the DLS flags to 0x12.
// - generic, a_g 0.5, a_gD 0.25: Se 1.5, d_et = 0.00375 = d_t* (a_y >= Se);
//   A = 4 pi^2 (0.01/1.5) / (3 T^2) = 4 / 4.5; 0.0125 >= 1.5 * 0.0046875: status 0x1E.
// - Romanian, a_g 2: c = 3 - 2.5 * 0.2 pi = 3 - 0.5 pi; d_t* = c 0.015, d_tD* = c 0.0075;
//   A = 4 pi^2 (0.01/1.5) / (c 3 T^2) = (4 / 4.5) / c; d_td = 1.25 c 0.0075 = 0.0134 exceeds the
//   capacity 0.0125: no flag 8, status 2 + 0x10.
INSTANTIATE_TEST_SUITE_P(
    Cases, PushoverOnePointTest,
    ::testing::Values(OnePointCase{"generic_short_period", 0, 2.0, 1.0, 6.0, 0.015, 0.01 * (1.0 + 2.5 / kPi), 0.0075,
                                   (4.0 * (1.0 - 0.2 * kPi) + 0.8 * kPi / 1.5) / 3.0, 0x1A, 0x1A},
                      OnePointCase{"generic_elastic", 0, 0.5, 0.25, 1.5, 0.00375, 0.00375, 0.001875, 4.0 / 4.5, 0x1E,
                                   0x1E},
                      OnePointCase{"romanian", 2, 2.0, 1.0, 6.0, 0.015, (3.0 - 0.5 * kPi) * 0.015,
                                   (3.0 - 0.5 * kPi) * 0.0075, (4.0 / 4.5) / (3.0 - 0.5 * kPi), 0x12, 0x12}),
    [](const ::testing::TestParamInfo<OnePointCase>& i) { return std::string(i.param.name); });

// The push in the negative direction gives the results of its mirror image; a NaN point
// is skipped; points before the first evaluation are the vertical loads.
TEST_F(PushoverTest, MirroredCurveNanPointsAndFirstCurvePoint) {
  set_spectrum(*po, 0.5, 0.25);
  po->gamma_factor_d = po->gamma_factor_f = 1.25;
  po->mass_norm = 25.0;
  set_curve({7.0}, {0.3});  // the vertical load step
  po->execute_pushover_analysis(*model);
  EXPECT_EQ(po->first_curve_point, 1);
  set_curve({7.0, -125.0, std::nan("")}, {0.3, -0.0125, -0.02});
  po->first_curve_point = 2;
  po->execute_pushover_analysis(*model);
  EXPECT_NEAR(po->period_t_norm, kPi / 10.0, 1e-14);
  EXPECT_NEAR(po->uls_capacity, 0.0125, 1e-15);
  EXPECT_EQ(po->po_status, 0x1Eu);
}

TEST_F(PushoverTest, ForceDropKeepsTargetAndFailsUls) {
  set_spectrum(*po, 0.5, 0.25);
  po->gamma_factor_d = po->gamma_factor_f = 1.0;
  po->mass_norm = 25.0;
  po->first_curve_point = 1;
  po->d_t = 0.001;  // from an earlier evaluation
  // Largest force 100 at D 0.01, last point keeps 50 < 0.8 * 100 but above 0.2 * 100.
  set_curve({100.0, 50.0}, {0.01, 0.05});
  po->execute_pushover_analysis(*model);
  EXPECT_DOUBLE_EQ(po->d_t, 0.001);
  EXPECT_EQ(po->po_status & 7u, 4u);  // displacement reached, force dropped
  EXPECT_EQ(ZKPushoverAnalysis::uls_status(po->po_status), -1);
  // The memory word turns ULS failed: flag 4 without flag 2.
  EXPECT_EQ(po->po_status_with_memory & 6u, 4u);
  // A last point below 0.2 of the largest force is unstable; flag 1 stays out of the memory.
  set_curve({100.0, 10.0}, {0.01, 0.05});
  po->execute_pushover_analysis(*model);
  EXPECT_EQ(po->po_status & 1u, 1u);
  EXPECT_EQ(po->po_status_with_memory & 1u, 0u);
  EXPECT_EQ(po->stop_requested(), 1);
}

TEST_F(PushoverTest, NoCurveResetsTargets) {
  po->d_t = po->d_td = 3.0;
  po->execute_pushover_analysis(*model);  // no monitor series
  EXPECT_EQ(po->d_t, 0.0);
  EXPECT_EQ(po->d_td, 0.0);
  set_curve({0.0}, {0.0});  // a curve without force
  po->d_t = 3.0;
  po->execute_pushover_analysis(*model);
  EXPECT_EQ(po->d_t, 0.0);
  EXPECT_EQ(po->po_status, 0x12u);
}

// Series of different lengths are read over the shorter one.
TEST_F(PushoverTest, SeriesOfDifferentLengthsReadOverTheShorter) {
  set_spectrum(*po, 0.5, 0.25);
  po->gamma_factor_d = po->gamma_factor_f = 1.25;
  po->mass_norm = 25.0;
  po->first_curve_point = 1;
  set_curve({125.0, 500.0, 900.0}, {0.0125});
  po->execute_pushover_analysis(*model);
  EXPECT_NEAR(po->period_t_norm, kPi / 10.0, 1e-14);
}

TEST_F(PushoverTest, ErrorsShowTheirValues) {
  set_spectrum(*po, 2.0, 1.0);
  set_curve({125.0}, {0.0125});
  struct Case {
    double gd, gf, mass;
    int number;
    const char* shown;
  };
  const Case cases[] = {
      {0.0, 1.0, 25.0, 308, "Zero displacements gamma factor 0"},
      {1.0, 1e-12, 25.0, 306, "Zero forces gamma factor "},
      {1.0, 1.0, 0.0, 307, "Zero mass norm 0"},
      {1.0, 1.0, -4.0, 307, "Zero mass norm -4"},  // a negative mass is no mass either
  };
  for (const Case& c : cases) {
    ZKPushoverAnalysis p = *po;
    p.gamma_factor_d = c.gd;
    p.gamma_factor_f = c.gf;
    p.mass_norm = c.mass;
    const Raised r = raised_by([&] { p.execute_pushover_analysis(*model); });
    EXPECT_EQ(r.number, c.number);
    EXPECT_NE(r.text.find(c.shown), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find('%'), std::string::npos) << r.text;
  }
}

// Zero ground acceleration and a soil factor of 0 give zero demands, no infinities.
TEST_F(PushoverTest, ZeroGroundAccelerationAndSoilGiveFiniteResults) {
  for (int k = 0; k < 2; ++k) {
    ZKPushoverAnalysis p;
    set_spectrum(p, k == 0 ? 0.0 : 2.0, 1.0);
    if (k == 1) p.soil_factor = 0.0;
    p.mass_norm = 25.0;
    set_curve({100.0}, {0.01});
    p.first_curve_point = 0;
    p.execute_pushover_analysis(*model);
    EXPECT_EQ(p.d_t, 0.0);
    EXPECT_EQ(p.d_td, 0.0);
    EXPECT_TRUE(std::isfinite(p.max_accel_ground));
    EXPECT_EQ(p.po_status, 0x1Eu);  // nothing demanded: both criteria met
  }
}

TEST_F(PushoverTest, AxesAreChecked) {
  set_spectrum(*po, 0.5, 0.25);
  po->mass_norm = 25.0;
  set_curve({100.0}, {0.01});
  po->vertical_axis_id = 0;
  po->execute_pushover_analysis(*model);
  EXPECT_EQ(po->vertical_axis_id, 3);
  po->horizontal_axis_id = 3;
  Raised r = raised_by([&] { po->execute_pushover_analysis(*model); });
  EXPECT_EQ(r.number, 304);
  EXPECT_NE(r.text.find("Invalid horizontal axis id in Pushover analysis 3."), std::string::npos) << r.text;
  po->horizontal_axis_id = 0;
  po->vertical_axis_id = 4;
  r = raised_by([&] { po->execute_pushover_analysis(*model); });
  EXPECT_EQ(r.number, 303);
}

// The period rules at their bounds, on the one-point curve F 100, D 0.01, m 25 (gamma 1):
// T* = 2 pi * 0.05 on the plateau, Se = 6, d_et = 6 * 25 * 0.01 / 100 = 0.015.
// - T_C equal to T*: the long-period rule, d_t = d_et.
// - Romanian with T_C 2: c = 3 - 2.5 T*/2 = 2.61, lowered to 2: d_t = 0.03.
// - Romanian with T_C 0.35: T* > 0.8 T_C, c = 3 - 2.5 * 0.898 = 0.76, raised to 1: d_t = 0.015.
TEST_F(PushoverTest, PeriodRulesAtTheirBounds) {
  const double T = 6.283185307179586 * std::sqrt(25.0 * 0.01 / 100.0);
  struct Case {
    int code;
    double tc, td, dt;
  };
  const Case cases[] = {{0, T, 2.0, 0.015}, {2, 2.0, 3.0, 0.03}, {3, 0.35, 2.0, 0.015}};
  for (const Case& c : cases) {
    ZKPushoverAnalysis p;
    set_spectrum(p, 2.0, 1.0);
    p.period_t_c = c.tc;
    p.period_t_d = c.td;
    p.mass_norm = p.mass = 25.0;
    model->building_code = c.code;
    set_curve({100.0}, {0.01});
    p.execute_pushover_analysis(*model);
    EXPECT_DOUBLE_EQ(p.period_t_norm, T);
    EXPECT_NEAR(p.d_t, c.dt, 1e-14) << c.code << " " << c.tc;
  }
}
