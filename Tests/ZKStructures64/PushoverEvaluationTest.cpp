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
      {0.0, 2.4},       {0.075, 4.2},  {0.1, 4.8},  {0.15, 6.0},       {0.3, 6.0}, {0.5, 6.0}, {1.0, 3.0},
      {2.0, 1.5},       {2.5, 0.96},   {3.0, 6.0 / 9.0}, {4.0, 0.375}, {5.0, 0.375}, {100.0, 0.375},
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
  // The demand spectrum in acceleration-displacement form, Sd = Se T^2 / 4 pi^2: at T_C
  // (entry 6) Se is the plateau, at 2 T_D = 4 s (entry 14) the last branch.
  EXPECT_NEAR(po->spectrum_d(6), po->spectral_acceleration(0.5) * 0.25 / (4.0 * kPi * kPi), 1e-14);
  EXPECT_NEAR(po->spectrum_d(14), po->spectral_acceleration(4.0) * 16.0 / (4.0 * kPi * kPi), 1e-14);
  // The period line ends on the spectrum: T* lies on the plateau, where Sd(T*) = d_et.
  EXPECT_NEAR(c.Se * T * T / (4.0 * kPi * kPi), c.det, 1e-14);
}

// Hand values, with T = pi/10, T/T_C = 0.2 pi, g (spectrum per unit ground
// acceleration at T) = 3.0, a_y = F_y / m = 4.0, D_N = 0.01, p_d = 1.5:
// - generic, a_g 2: Se 6, d_et = 6 * 25 * 0.01 / 100 = 0.015; a_y < Se, q = 1.5,
//   d_t* = 0.015 / 1.5 * (1 + 0.5 * 0.5 / T) = 0.01 * (1 + 2.5 / pi);
//   A: D_N / p_d = 0.01 / 1.5 is within d_y = 0.01, so the system answers A elastically:
//   A = 4 pi^2 (0.01 / 1.5) / (3 T^2) = 4 / 4.5 (at it Se = 8 / 3 < a_y, d_et = D_N / p_d);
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
                                   4.0 / 4.5, 0x1A, 0x1A},
                      OnePointCase{"generic_elastic", 0, 0.5, 0.25, 1.5, 0.00375, 0.00375, 0.001875, 4.0 / 4.5, 0x1E,
                                   0x1E},
                      OnePointCase{"romanian", 2, 2.0, 1.0, 6.0, 0.015, (3.0 - 0.5 * kPi) * 0.015,
                                   (3.0 - 0.5 * kPi) * 0.0075, (4.0 / 4.5) / (3.0 - 0.5 * kPi), 0x12, 0x12}),
    [](const ::testing::TestParamInfo<OnePointCase>& i) { return std::string(i.param.name); });

// The limit acceleration A is where the displacement criterion is just met: the N2
// target at A, p_d d_t(A), equals the last displacement D_N. Which rule gives the target
// (elastic, or B.10's for an inelastic short-period system) is decided by the response
// at A, not at a_g. Curve (SDOF, gammas 1, m 25): (0.01, 100) and then D_N at the same
// force, so F_y 100, d_y 0.01, a_y 4, T = pi / 10 (T / T_C = 0.2 pi), g(T) = 3, p_d 1.5.
// - a_g 0.5 (Se 1.5 < a_y, elastic at a_g), D_N 0.03: D_N / p_d = 0.02 > d_y, so at A the
//   system yields: A = (4 (1 - 0.2 pi) + 4 pi^2 0.02 / (0.5 T)) / 3 = (4 - 0.8 pi + 1.6 pi) / 3.
//   (The elastic inverse would give 4 pi^2 0.02 / (3 T^2) = 8 / 3, where the target is
//   p_d 0.02 (1 + (q - 1) T_C / T) / q with q = 2, far past D_N.)
// - a_g 2 (Se 6 > a_y, inelastic at a_g), D_N 0.012: D_N / p_d = 0.008 < d_y, so at A the
//   system stays elastic: A = 4 pi^2 0.008 / (3 T^2) = 3.2 / 3.
// - a_g 0.5, D_N 0.012: elastic at a_g and at A: A = 3.2 / 3 as well.
TEST_F(PushoverTest, LimitAccelerationMeetsTheTargetOnTheBranchOfItsOwnResponse) {
  const struct {
    double ag, DN, A;
  } cases[] = {{0.5, 0.03, (4.0 + 0.8 * kPi) / 3.0}, {2.0, 0.012, 3.2 / 3.0}, {0.5, 0.012, 3.2 / 3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ag);
    SCOPED_TRACE(c.DN);
    for (const double ag : {c.ag, c.A}) {
      po = std::make_unique<ZKPushoverAnalysis>();
      set_spectrum(*po, ag, ag / 2.0);
      po->gamma_factor_d = po->gamma_factor_f = 1.0;
      po->mass_norm = 25.0;
      po->p_d = 1.5;
      set_curve({100.0, 100.0}, {0.01, c.DN});
      po->first_curve_point = 1;  // both points belong to the curve
      po->execute_pushover_analysis(*model);
      EXPECT_NEAR(po->period_t_norm, kPi / 10.0, 1e-14);
      EXPECT_NEAR(po->max_accel_ground, c.A, 1e-12) << "a_g " << ag;
      // At a_g = A the criterion is just met: p_d d_t = D_N.
      if (ag == c.A) EXPECT_NEAR(po->p_d * po->d_t, c.DN, 1e-14);
    }
  }
}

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

// The fall is found on the whole curve, also when it lies points back (a model restored
// after a step taken back evaluates afresh). (0.01, 100), (0.03, 70): 80 is crossed at
// 0.01 + 20 / 30 * 0.02 = 0.0233333; F_y* 100 at 0.01, E_m* 0.5, d_y* 0.01,
// T* = 2 pi sqrt(25 * 0.01 / 100) = pi / 10, Se = 0.5 * 1.2 * 2.5 = 1.5 <= a_y = 4:
// d_t = d_et = 1.5 (0.05)^2 = 0.00375, met. Later points only tell the stability.
TEST_F(PushoverTest, AFallPointsBackIsFoundOnTheWholeCurve) {
  set_spectrum(*po, 0.5, 0.25);
  po->mass_norm = 25.0;
  po->first_curve_point = 1;
  set_curve({100.0, 70.0, 50.0}, {0.01, 0.03, 0.05});
  po->execute_pushover_analysis(*model);
  EXPECT_NEAR(po->uls_capacity, 0.01 + 20.0 / 30.0 * 0.02, 1e-15);
  EXPECT_NEAR(po->d_t, 0.00375, 1e-15);
  EXPECT_EQ(po->po_status & 7u, 6u);
  EXPECT_EQ(po->curve_peak_passed, 1);
  EXPECT_EQ(ZKPushoverAnalysis::uls_status(po->po_status_with_memory), 1);
  // A last point below 0.2 of the largest force is unstable; flag 1 stays out of the memory.
  set_curve({100.0, 70.0, 10.0}, {0.01, 0.03, 0.05});
  po->execute_pushover_analysis(*model);
  EXPECT_EQ(po->po_status & 7u, 7u);
  EXPECT_EQ(po->po_status_with_memory & 7u, 6u);
  EXPECT_EQ(po->stop_requested(), 1);
  // The dip that recovers of the hand table below, evaluated at once on the whole curve,
  // keeps its capacity at the first fall (0.0135429) and fails.
  ZKPushoverAnalysis fresh;
  set_spectrum(fresh, 0.45, 0.2);
  fresh.mass_norm = 400.0;
  fresh.first_curve_point = 1;
  set_curve({100, 150, 155, 120, 150, 160}, {0.002, 0.006, 0.010, 0.014, 0.018, 0.024});
  fresh.execute_pushover_analysis(*model);
  EXPECT_NEAR(fresh.uls_capacity, 0.010 + 31.0 / 35.0 * 0.004, 1e-15);
  EXPECT_EQ(ZKPushoverAnalysis::uls_status(fresh.po_status_with_memory), -1);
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

// Runs the evaluation as the load steps do: a vertical load point first (not part of the
// curve), then one evaluation per lateral point, the series growing by one point each
// time. The SDOF points (d, F) are handed over as the building's, times gamma.
class PushoverStepTest : public PushoverTest {
 protected:
  void push(ZKPushoverAnalysis& p, double gamma, const std::vector<double>& d, const std::vector<double>& F) {
    std::vector<double> forces{0.0}, displs{0.0};
    for (std::size_t i = 0; i < d.size(); ++i) {
      forces.push_back(gamma * F[i]);
      displs.push_back(gamma * d[i]);
      set_curve(forces, displs);
      model->current_step_id = static_cast<int>(i) + 2;
      p.execute_pushover_analysis(*model);
    }
  }
};

// Hand N2 cases after EN 1998-1 Annex B, evaluated step by step. Spectrum: S 1.2, eta 1,
// beta0 2.5, T_B 0.15, T_C 0.5, T_D 2; p_d 1.5, p_f 0.8; gamma 1.25 on forces and
// displacements. The SDOF curve (d [m], F [kN]):
//   (0.002, 100), (0.006, 150), (0.010, 155), (0.016, 140), (0.020, 110).
// Bilinear: F_y* = 155 at d_m* = 0.010; E_m* = 100 * 0.002 / 2 + 250 / 2 * 0.004
//   + 305 / 2 * 0.004 = 1.21; d_y* = 2 (0.010 - 1.21 / 155) = 0.0043870968.
// T* = 2 pi sqrt(m* d_y* / F_y*): m* 25 t gives 0.1671370 s (short), 400 t 0.6685480 s (long).
// d_et = Se (T*/2 pi)^2; for T* < T_C with q_u = Se m* / F_y* > 1:
//   d_t* = d_et / q_u (1 + (q_u - 1) T_C / T*) >= d_et, else d_t* = d_et; the same for the
//   DLS with the spectrum of a_gD. Targets of the building: d_t = 1.25 d_t*, d_td = 1.25 d_tD*.
// 80 % crossing: 0.8 * 155 = 124 lies between (0.016, 140), which keeps it, and (0.020, 110):
//   d_u* = 0.016 + (140 - 124) / (140 - 110) * 0.004 = 0.0181333; the ULS capacity is 1.25 d_u*.
// - short, q_u < 1: a_g 2: Se = 6, a_y = 155 / 25 = 6.2, q_u = 0.968: d_t* = d_et = 0.0042455775;
//   a_gD 1: Se_D = 3, d_tD* = 0.0021227888. 1.5 d_t* is reached at the third point: ULS met.
// - short, q_u > 1: a_g 3: Se = 9, q_u = 1.4516129, d_et = 0.0063683663,
//   d_t* = 0.0063683663 / 1.4516129 * (1 + 0.4516129 * 0.5 / 0.1671370) = 0.0103141787;
//   a_gD 2.5: Se_D = 7.5, q = 1.2096774, d_tD* = 0.0071389562. 1.5 d_t* = 0.01547 is
//   reached at the fourth point, which keeps the force: ULS met.
// - long: a_g 2: Se = 6 * 0.5 / 0.6685480 = 4.4873364, d_t* = d_et = 0.0508035593, d_tD* half
//   of it; 1.5 d_t* = 0.0762 lies beyond the crossing: the ULS fails at the fall.
// - crossing met: long, a_g 0.45: Se = 1.0096507, d_t* = 0.0114308008, 1.5 d_t* = 0.0171462
//   lies between the last point that held (0.016) and the crossing (0.018133): ULS met at
//   the crossing. (Taking the last point that held, 0.016, the ULS failed one step later.)
//   Limit acceleration 4 pi^2 (d_u* / 1.5) / (g T*^2), g = 1.0096507 / 0.45: 0.4759072.
// - crossing short: long, a_g 0.5: d_t* = 0.0127008898, 1.5 d_t* = 0.0190513 lies beyond the
//   crossing, and the last point (0.020) reaches it after the force dropped: ULS failed.
// The DLS targets of the long cases: a_gD 0.2, d_tD* = d_et 0.2 / a_g = 0.0050803559.
struct HandN2Case {
  const char* name;
  double m, ag, agd;
  double T, dt_star, dtD_star;
  int uls;  // ULS verdict of the memory word
};

class PushoverHandN2Test : public PushoverStepTest, public ::testing::WithParamInterface<HandN2Case> {};

TEST_P(PushoverHandN2Test, TargetsPeriodCapacityAndVerdict) {
  const HandN2Case& c = GetParam();
  set_spectrum(*po, c.ag, c.agd);
  po->gamma_factor_d = po->gamma_factor_f = 1.25;
  po->mass_norm = c.m;
  push(*po, 1.25, {0.002, 0.006, 0.010, 0.016, 0.020}, {100, 150, 155, 140, 110});
  EXPECT_EQ(po->first_curve_point, 2);
  EXPECT_NEAR(po->period_t_norm, c.T, 1e-7);
  EXPECT_NEAR(po->d_t, 1.25 * c.dt_star, 1e-9);
  EXPECT_NEAR(po->d_td, 1.25 * c.dtD_star, 1e-9);
  EXPECT_NEAR(po->uls_capacity, 1.25 * 0.0181333333333333, 1e-12);
  EXPECT_EQ(po->uls_step_index, 6);  // the step in which the force fell below 80 %
  EXPECT_NEAR(po->ductility, 1.25 * 0.0181333333333333 / 0.0043870968, 1e-6);  // building over SDOF d_y*
  EXPECT_EQ(ZKPushoverAnalysis::uls_status(po->po_status_with_memory), c.uls);
  // The curves of the charts end at the capacity.
  ASSERT_EQ(po->max_displ_line_d.GetSize(), 2);
  EXPECT_NEAR(po->max_displ_line_d(1), po->uls_capacity, 1e-15);
  EXPECT_NEAR(po->yield_line_d(1), 1.25 * 0.0043870968, 1e-9);
  EXPECT_NEAR(po->target_line_d(1), po->d_t, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PushoverHandN2Test,
    ::testing::Values(HandN2Case{"short_elastic", 25.0, 2.0, 1.0, 0.1671370109, 0.0042455775, 0.0021227888, 1},
                      HandN2Case{"short_q_above_1", 25.0, 3.0, 2.5, 0.1671370109, 0.0103141787, 0.0071389562, 1},
                      HandN2Case{"long", 400.0, 2.0, 1.0, 0.6685480435, 0.0508035593, 0.0254017797, -1},
                      HandN2Case{"crossing_met", 400.0, 0.45, 0.2, 0.6685480435, 0.0114308008, 0.0050803559, 1},
                      HandN2Case{"crossing_short", 400.0, 0.5, 0.2, 0.6685480435, 0.0127008898, 0.0050803559,
                                 -1}),
    [](const ::testing::TestParamInfo<HandN2Case>& i) { return std::string(i.param.name); });

// The crossing is linear in d, so a curve refined on its last segment gives the same
// capacity and verdict: (0.018, 125) lies on the segment from (0.016, 140) to (0.020, 110)
// and still keeps 124; the crossing then lies between 0.018 and 0.020, again at 0.0181333.
// Limit acceleration of the crossing case (see above): 0.4759072.
TEST_F(PushoverStepTest, CrossingDoesNotTurnOnTheStepLength) {
  for (bool refined : {false, true}) {
    SCOPED_TRACE(refined ? "refined" : "coarse");
    ZKPushoverAnalysis p;
    set_spectrum(p, 0.45, 0.2);
    p.gamma_factor_d = p.gamma_factor_f = 1.25;
    p.mass_norm = 400.0;
    std::vector<double> d{0.002, 0.006, 0.010, 0.016}, F{100, 150, 155, 140};
    if (refined) {
      d.push_back(0.018);
      F.push_back(125);
    }
    d.push_back(0.020);
    F.push_back(110);
    push(p, 1.25, d, F);
    EXPECT_NEAR(p.uls_capacity, 1.25 * 0.0181333333333333, 1e-12);
    EXPECT_EQ(p.po_status & 7u, 6u);
    EXPECT_EQ(ZKPushoverAnalysis::uls_status(p.po_status_with_memory), 1);
    EXPECT_NEAR(p.max_accel_ground, 0.4759071629, 1e-9);
  }
}

// The crossing point keeps 80 % of the force, so a step that drops below 20 % at once
// still has its capacity at the crossing: (0.010, 155) to (0.014, 15): 124 is crossed at
// 0.010 + 31 / 140 * 0.004 = 0.0108857, and the ULS of that step reads as the
// crossing's (flags 2 and 4); its last point is unstable (flag 1), and the run stops
// there. With a_g 0.45 and m* 25 t (short period, elastic: Se = 1.35 < a_y = 6.2)
// d_t* = d_et = 1.35 (0.1671370 / 2 pi)^2 = 0.00095526. A later step, still below, stays
// unstable; the ULS stays met.
TEST_F(PushoverStepTest, CrossingOfAStepThatCollapses) {
  set_spectrum(*po, 0.45, 0.2);
  po->mass_norm = 25.0;
  push(*po, 1.0, {0.002, 0.006, 0.010, 0.014}, {100, 150, 155, 15});
  EXPECT_NEAR(po->uls_capacity, 0.010 + 31.0 / 140.0 * 0.004, 1e-15);
  EXPECT_NEAR(po->d_t, 1.35 * std::pow(0.1671370109 / (2.0 * kPi), 2.0), 1e-9);
  EXPECT_EQ(po->po_status & 7u, 7u);
  EXPECT_EQ(po->stop_requested(), 1);
  EXPECT_EQ(ZKPushoverAnalysis::uls_status(po->po_status_with_memory), 1);
  set_curve({0.0, 100, 150, 155, 15, 10}, {0.0, 0.002, 0.006, 0.010, 0.014, 0.016});
  po->execute_pushover_analysis(*model);
  EXPECT_EQ(po->po_status & 1u, 1u);
  EXPECT_NEAR(po->uls_capacity, 0.010 + 31.0 / 140.0 * 0.004, 1e-15);
  EXPECT_EQ(ZKPushoverAnalysis::uls_status(po->po_status_with_memory), 1);
}

// The capacity is the first fall below p_f F_max and the ULS is decided only there, on
// hand-made curves evaluated step by step as the run does (m* 400 t, gamma 1, a_g 0.45,
// spectrum as above, p_d 1.5, p_f 0.8; long periods, so d_t* = d_et = Se (T*/2 pi)^2).
// The points up to (0.010, 155) give F_y* 155, E_m* 1.21, d_y* 0.0043871, T* 0.6685480 s,
// d_t = 0.0114308, p_d d_t = 0.0171462; MAX_AG = 4 pi^2 (d_u / 1.5) / (g T*^2), g = 1.5 / T*.
// - monotone fall: 124 is crossed between (0.016, 140) and (0.020, 110) at 0.0181333 >=
//   0.0171462: verified at the fifth point, MAX_AG 0.4759072.
// - dip that recovers: (0.014, 120) falls below 124, crossed at 0.010 + 31 / 35 * 0.004 =
//   0.0135429 < 0.0171462: fails, MAX_AG 0.3554307; the force that comes back to 160 at 0.024
//   neither moves the capacity nor the verdict.
// - plateau at exactly 0.8 * 155 = 124: the force criterion holds (>=), the capacity follows
//   the last point 0.020 >= 0.0171462, but the peak is not passed: met, no stop.
// - fall inside one step to (0.014, 15): crossed at 0.010 + 31 / 140 * 0.004 = 0.0108857:
//   fails at once (not unstable: the crossing keeps 124).
// - still hardening: a plateau of 100 from 0.002 gives d_y* 0.002, T* 0.5619852 s, d_t =
//   0.0096088 and p_d d_t = 0.0144132, passed at (0.016, 100); then (0.020, 300): F_y* 300,
//   E_m* 2.3, d_y* = 2 (0.020 - 2.3 / 300) = 0.0246667, T* 1.1394741 s, d_t 0.0194827,
//   p_d d_t 0.0292240; the fall to (0.024, 200) crosses 240 at 0.0224: fails, MAX_AG 0.3449219.
//   The run must not stop where d first passed p_d d_t (the fourth point).
struct HandFallCase {
  const char* name;
  std::vector<double> d, F;
  double capacity, d_t, max_ag;
  int uls;           // ULS of the memory word after the last point
  int capacity_step; // step of the ULS records
  int stop_step;     // first step after which the run stops ("Stop after: ULS"), 0 none
};

class PushoverHandFallTest : public PushoverStepTest, public ::testing::WithParamInterface<HandFallCase> {};

TEST_P(PushoverHandFallTest, CapacityAtTheFirstFallAndTheStop) {
  const HandFallCase& c = GetParam();
  set_spectrum(*po, 0.45, 0.2);
  po->mass_norm = 400.0;
  std::vector<double> forces{0.0}, displs{0.0};
  int stop_step = 0;
  for (std::size_t i = 0; i < c.d.size(); ++i) {
    forces.push_back(c.F[i]);
    displs.push_back(c.d[i]);
    set_curve(forces, displs);
    model->current_step_id = static_cast<int>(i) + 2;
    po->execute_pushover_analysis(*model);
    if (stop_step == 0 && po->stop_requested() != 0) stop_step = model->current_step_id;
  }
  EXPECT_NEAR(po->uls_capacity, c.capacity, 1e-12);
  EXPECT_NEAR(po->d_t, c.d_t, 1e-9);
  EXPECT_NEAR(po->max_accel_ground, c.max_ag, 1e-7);
  EXPECT_EQ(ZKPushoverAnalysis::uls_status(po->po_status_with_memory), c.uls);
  EXPECT_EQ(po->uls_step_index, c.capacity_step);
  EXPECT_EQ(stop_step, c.stop_step);
  EXPECT_LE(po->dls_capacity, po->uls_capacity);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PushoverHandFallTest,
    ::testing::Values(
        HandFallCase{"monotone_fall", {0.002, 0.006, 0.010, 0.016, 0.020}, {100, 150, 155, 140, 110},
                     0.0181333333333333, 0.0114308008, 0.4759071629, 1, 6, 6},
        HandFallCase{"dip_that_recovers", {0.002, 0.006, 0.010, 0.014, 0.018, 0.024}, {100, 150, 155, 120, 150, 160},
                     0.0135428571428571, 0.0114308008, 0.3554306647, -1, 5, 5},
        HandFallCase{"plateau_at_p_f", {0.002, 0.006, 0.010, 0.014, 0.020}, {100, 150, 155, 124, 124}, 0.020,
                     0.0114308008, 0.5248976061, 1, 6, 0},
        HandFallCase{"fall_inside_one_step", {0.002, 0.006, 0.010, 0.014}, {100, 150, 155, 15}, 0.0108857142857143,
                     0.0114308008, 0.2856942685, -1, 5, 5},
        HandFallCase{"still_hardening", {0.002, 0.006, 0.010, 0.016, 0.020, 0.024}, {100, 100, 100, 100, 300, 200},
                     0.0224, 0.0194826714, 0.3449219071, -1, 7, 7}),
    [](const ::testing::TestParamInfo<HandFallCase>& i) { return std::string(i.param.name); });

// The bilinear's reference point is the largest force. m* 40 t, a_g 2, a_gD 1 (plateau
// Se = 6), SDOF curve (0.002, 100), (0.004, 150), (0.006, 160), then either
// - flat: (0.010, 160), (0.016, 159.5): F_y* 160 at d_m* 0.006 (a later equal force does not
//   replace it), E_m* = 0.1 + 0.25 + 0.31 = 0.66, d_y* = 2 (0.006 - 0.66 / 160) = 0.00375,
//   T* = 2 pi sqrt(40 * 0.00375 / 160) = 0.1923825 s, Se = 6, q_u = 6 * 40 / 160 = 1.5,
//   d_et = 0.005625, d_t* = 0.005625 / 1.5 (1 + 0.5 * 0.5 / 0.1923825) = 0.0086231;
//   with a point 0.4 % higher late, (0.024, 160.64): F_y* 160.64 at 0.024,
//   E_m* = 0.66 + 0.64 + 0.95850 + 1.28056 = 3.53906, d_y* = 0.0039380, T* = 0.1967527 s,
//   q_u = 1.4940239, d_t* = 0.0088819: T* moves 2.3 %, d_t 3.0 %.
// - dipped: (0.010, 120), (0.016, 120), a force that falls under 80 % and comes back with the
//   same late point: the curve judged ends at the fall, so the late point (which on the
//   whole curve would give E_m* 3.06256, d_y* 0.0098705, T* 0.3114964 s and twice the
//   target) moves nothing: 0.1923825 s, 0.0086231 as without it.
// A plateau keeps the period; a force that comes back after a fall is not judged.
TEST_F(PushoverTest, ReferencePointAtTheLargestForceOnFlatAndDippedCurves) {
  struct Case {
    const char* name;
    std::vector<double> d, F;
    double T, dt_star;
  } const cases[] = {
      {"flat", {0.002, 0.004, 0.006, 0.010, 0.016}, {100, 150, 160, 160, 159.5}, 0.1923824745, 0.008623105},
      {"flat, late point", {0.002, 0.004, 0.006, 0.010, 0.016, 0.024}, {100, 150, 160, 160, 159.5, 160.64},
       0.1967527279, 0.0088819324},
      {"dipped, late point", {0.002, 0.004, 0.006, 0.010, 0.016, 0.024}, {100, 150, 160, 120, 120, 160.64},
       0.1923824745, 0.008623105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZKPushoverAnalysis p;
    set_spectrum(p, 2.0, 1.0);
    p.mass_norm = 40.0;
    p.first_curve_point = 1;
    set_curve(c.F, c.d);
    p.execute_pushover_analysis(*model);
    EXPECT_NEAR(p.period_t_norm, c.T, 1e-9);
    EXPECT_NEAR(p.d_t, c.dt_star, 1e-9);
  }
}
