// The bundled example project, Examples/TwoStoreyHouse.mrv: a two-storey masonry house,
// 8.0 x 6.0 m between the wall axes, storeys 3.0 m high (levels 0 and 3.2), walls
// 0.3 m thick of masonry 1800 kg/m3; per storey 22.0 m of solid wall and 6.0 m of windows
// (parapet 0.9, opening 1.5, lintel 0.2 x 0.3 of C25/30 concrete of 2500 kg/m3 with four
// bars of 12 mm B500B, 0.4 m of masonry above it); ceilings 0.2 thick over the outer
// faces, 8.3 x 6.3 = 52.29 m2, ceiling load dead 3, permanent 1, live 2 kN/m2. All
// sixteen pushovers and the static analysis. The bars do not weigh: the lintel's weight
// is its concrete's.
//
// Weight of one storey (g = 9.81):
//   walls    22.0 x 0.3 x 3.0 x 17.658        = 349.6284 kN
//   windows   6.0 x 1.3 x 0.3 x 17.658        =  41.31972
//   lintels   6.0 x 0.3 x 0.2 x 24.525        =   8.829
//   G                                         = 399.77712 kN
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <cstring>
#include <vector>
#include <string>

#include "BundledExampleSupport.h"
#include "Calculate/MvMorvaneApp.h"
#include "Calculate/MvProgramPages.h"
#include "Platform/RunProgram.h"
#include "ZKFileBytes.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace mv_test;
using zk_test::masked;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";
constexpr double kStoreyWeight = 399.77712;
constexpr double kCeilingArea = 52.29;

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The verdict lines of a batch run ("Morvane: analysis ..." and "Morvane: building: ..."),
// without their prefix.
std::vector<std::string> verdict_lines(const std::string& console) {
  std::vector<std::string> lines;
  std::istringstream in(console);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Morvane: analysis ", 0) == 0 || line.rfind("Morvane: building: ", 0) == 0)
      lines.push_back(line.substr(9));
  return lines;
}

// A monitor table of the engine's CSV output: its column heads and its rows of numbers
// (a cell that is no number reads NaN).
struct MonitorTable {
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
  int column(const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return static_cast<int>(i);
    return -1;
  }
};

MonitorTable monitor_table(const std::string& csv, const std::string& series) {
  MonitorTable t;
  const std::size_t at = csv.rfind("Output data for request ; MONITOR_SET_2_" + series + " ;");
  if (at == std::string::npos) return t;
  std::istringstream in(csv.substr(at));
  auto cells = [](const std::string& line) {
    std::vector<std::string> out;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, ';');) {
      const std::size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
      out.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return out;
  };
  for (std::string line; std::getline(in, line) && !(line.empty() && !t.header.empty());) {
    const std::vector<std::string> c = cells(line);
    if (!c.empty() && c[0] == "Id") {
      t.header = c;
    } else if (!t.header.empty() && !c.empty() && c[0] != "Units") {
      std::vector<double> row;
      for (const std::string& cell : c) row.push_back(cell == "NaN" ? NAN : std::strtod(cell.c_str(), nullptr));
      t.rows.push_back(row);
    }
  }
  return t;
}

// The value of a column in the last row of a monitor table.
double last_value(const std::string& csv, const std::string& series, const std::string& column) {
  const MonitorTable t = monitor_table(csv, series);
  const int c = t.column(column);
  return c >= 0 && !t.rows.empty() && c < static_cast<int>(t.rows.back().size()) ? t.rows.back()[c] : 0.0;
}

// The number after a keyword at the start of a line of the engine input.
double input_value(const std::string& input, const std::string& keyword) {
  const std::size_t at = input.find("\n" + keyword + " ");
  return at == std::string::npos ? NAN : std::strtod(input.c_str() + at + keyword.size() + 2, nullptr);
}

// The ground acceleration at which the ULS displacement criterion is just met, by
// EN 1998-1 Annex B on the capacity curve the engine recorded up to its ULS record (step
// `uls_step`): the SDOF curve from the origin through the points of the lateral steps
// (from step 2, after the gravity step), divided by the gamma factors; the bilinear
// idealisation of equal energy up to the largest force F_y gives d_y and
// T* = 2 pi sqrt(m* d_y / F_y); with the elastic spectrum per unit a_g, g(T*), and the
// last point D_N (at the step where the force fell below p_f F_max, the linear crossing of
// p_f F_max), p_d d_t*(A) = D_N is solved for A:
//   T* >= T_C, or D_N / p_d <= d_y (the system still elastic at A):  A = 4 pi^2 (D_N / p_d) / (g T*^2);
//   else (B.10, yielding at A):  A = (a_y (1 - T*/T_C) + 4 pi^2 (D_N / p_d) / (T_C T*)) / g.
double hand_max_accel_ground(const std::string& input, const std::string& csv, double uls_step) {
  const double gd = input_value(input, "GAMMA_FACTOR_D"), gf = input_value(input, "GAMMA_FACTOR_F");
  const double m = input_value(input, "MASS_NORM"), TB = input_value(input, "PERIOD_T_B"),
               TC = input_value(input, "PERIOD_T_C"), TD = input_value(input, "PERIOD_T_D");
  const double eta = input_value(input, "ETA_FACTOR"), beta0 = input_value(input, "BETA0"),
               S = input_value(input, "SOIL_FACTOR"),
               p_d = input_value(input, "P_D");
  const MonitorTable x = monitor_table(csv, "LD_DIAGRAM_VALUE_X"), y = monitor_table(csv, "LD_DIAGRAM_VALUE_Y");
  const int step = x.column("Step");
  std::vector<double> D{0.0}, F{0.0};
  for (std::size_t i = 0; i < x.rows.size() && i < y.rows.size(); ++i) {
    const double s = x.rows[i][step];
    if (s < 2.0 || s > uls_step || std::isnan(x.rows[i][3]) || std::isnan(y.rows[i][3])) continue;
    D.push_back(x.rows[i][3] / gd);
    F.push_back(y.rows[i][3] / gf);
  }
  if (D.size() < 2) return NAN;
  auto largest = [](const std::vector<double>& v) {
    std::size_t j = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
      if (std::fabs(v[i]) > std::fabs(v[j])) j = i;
    return j;
  };
  const std::size_t jF = largest(F);
  if (F[jF] < 0) for (double& f : F) f = -f;
  if (D[largest(D)] < 0) for (double& d : D) d = -d;
  const double Fy = F[jF];
  // The step where the force fell below p_f F_max: the capacity is the linear crossing.
  const double limit = input_value(input, "P_F") * Fy;
  const std::size_t n = F.size() - 1;
  if (F[n] < limit && F[n - 1] >= limit) D[n] = D[n - 1] + (F[n - 1] - limit) / (F[n - 1] - F[n]) * (D[n] - D[n - 1]);
  double E = 0.0;
  for (std::size_t k = 0; k < jF; ++k) E += (F[k] + F[k + 1]) * (D[k + 1] - D[k]) / 2.0;
  const double dy = 2.0 * (D[jF] - E / Fy), T = 2.0 * M_PI * std::sqrt(m * dy / Fy);
  auto spectrum = [&](double a, double period) {
    const double t = std::min(period, 4.0);
    if (t <= TB) return a * S * (1.0 + t / TB * (eta * beta0 - 1.0));
    if (t <= TC) return a * S * eta * beta0;
    if (t <= TD) return a * S * eta * beta0 * TC / t;
    return a * S * eta * beta0 * TC * TD / (t * t);
  };
  const double g = spectrum(1.0, T), ay = Fy / m, DN = D.back() / p_d, four_pi2 = 4.0 * M_PI * M_PI;
  if (T >= TC || DN <= dy) return four_pi2 * DN / (g * T * T);
  return (ay * (1.0 - T / TC) + four_pi2 * DN / (TC * T)) / g;
}

class BundledExample : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_example_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    project = folder / "TwoStoreyHouse.mrv";
    fs::copy_file(kExample, project);
  }
  void TearDown() override { if (!std::getenv("MV_KEEP")) fs::remove_all(folder); }
  fs::path folder, project;
};

// Opened by the program as its start-up opens a project argument, and saved as a copy.
bool resave(const fs::path& from, const fs::path& to) {
  Mv_MorvaneApp app;
  if (!app.InitInstance()) return false;
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = app.open_project_file(from.string());
  ZKObject::data_restoring_in_progress = 0;
  const bool saved = opened && save_project_copy(app.get_pages().get_document(), to.string());
  app.ExitInstance();
  return saved;
}

TEST_F(BundledExample, SavedReopenedAndSavedAgainGivesTheSameBytes) {
  const fs::path once = folder / "once.mrv", twice = folder / "twice.mrv";
  ASSERT_TRUE(resave(project, once));
  ASSERT_TRUE(resave(once, twice));
  const std::string original = bytes_of(project);
  ASSERT_FALSE(original.empty());
  EXPECT_TRUE(bytes_of(once) == original);
  EXPECT_TRUE(bytes_of(twice) == original);
}

// The batch assessment as the README runs it: every analysis runs and leaves results and
// the input/output backups; the gravity of each analysis is carried by the supports.
TEST_F(BundledExample, BatchAssessmentRunsEveryAnalysis) {
  std::string console;
  const int status = zk::platform::run_program(ZK_BIN_DIR "/Morvane",
                                               {project.string(), "/batch_execute", "/backupinpoutfiles"}, &console);
  ASSERT_EQ(status, 0) << console;
  for (int kind = 1; kind <= 17; ++kind) {
    char base[64];
    std::snprintf(base, sizeof base, "TwoStoreyHouse_%02d", kind);
    for (const char* ext : {".inp", ".out", ".msg", ".err", ".csv"})
      EXPECT_TRUE(fs::exists(folder / "TwoStoreyHouse" / (std::string(base) + ext))) << base << ext;
  }

  const ExampleProject p = read_example_project(project.string());
  ASSERT_TRUE(p.opened);
  EXPECT_EQ(p.analyses, 17);
  ASSERT_EQ(p.results.size(), 17u);
  // Pushover gravity: G + (gamma_gp (dead + permanent) + phi_l psi_2l live) x area per storey;
  // static: gamma_gs G + (gamma_gs (dead + permanent) + gamma_ql live) x area.
  const double pushover_gravity =
      2 * (kStoreyWeight + (p.gamma_gp * (p.dead + p.permanent) + p.phi_l * p.psi_2l * p.live) * kCeilingArea);
  const double static_gravity =
      2 * (p.gamma_gs * kStoreyWeight + (p.gamma_gs * (p.dead + p.permanent) + p.gamma_ql * p.live) * kCeilingArea);
  EXPECT_DOUBLE_EQ(p.gamma_gs, 1.35);
  EXPECT_DOUBLE_EQ(p.gamma_ql, 1.5);
  for (const ExampleAnalysis& a : p.results) {
    SCOPED_TRACE("kind " + std::to_string(a.kind));
    ASSERT_GE(a.saved_steps, 2);
    ASSERT_FALSE(a.vertical_reactions.empty());
    if (a.kind == 17) {
      // 2 x (539.699112 + 8.4 x 52.29) = 1957.870224 kN at the end of the static analysis.
      EXPECT_NEAR(static_gravity, 1957.870224, 1e-6);
      EXPECT_NEAR(a.vertical_reactions.back(), static_gravity, 1e-6 * static_gravity);
      continue;
    }
    // The first saved step is the gravity step; the lateral steps keep the same weight.
    EXPECT_NEAR(a.vertical_reactions.front(), pushover_gravity, 1e-6 * pushover_gravity);
    // The last step converged, within the residual error of 1 %.
    EXPECT_NEAR(a.vertical_reactions.back(), pushover_gravity, 1e-3 * pushover_gravity);
    // A curve that ended at a step without equilibrium may end before its verdict.
    if (a.unconverged_step == 0) EXPECT_NE(a.uls_dls_status, 0) << "every pushover run to its end reaches a verdict";
    // The lateral load grows from nothing at the gravity step.
    ASSERT_GE(a.base_shear.size(), 3u);
    EXPECT_LT(std::abs(a.base_shear.front()), 1e-6 * pushover_gravity);
    EXPECT_GT(std::abs(a.base_shear[2]), std::abs(a.base_shear[1]));
  }

  // The demand spectrum of the first analysis's acceleration-displacement chart against
  // EN 1998-1 3.2.2.2 for ground type B (S 1.2, T_B 0.15, T_C 0.5, T_D 2.0 s) and
  // a_g 2.0, eta 1: plateau 2.0 x 1.2 x 2.5 = 6.0 m/s2;
  //   T <= T_B: 2.4 (1 + 1.5 T / 0.15);  T_C <= T <= T_D: 6.0 x 0.5 / T;
  //   T >= T_D: 6.0 x 0.5 x 2.0 / T^2 (T at most 4 s).
  // Each chart point is (S_e T^2 / 4 pi^2, S_e) at the period T it stands for.
  EXPECT_DOUBLE_EQ(p.S, 1.2);
  EXPECT_DOUBLE_EQ(p.TB, 0.15);
  EXPECT_DOUBLE_EQ(p.TC, 0.5);
  EXPECT_DOUBLE_EQ(p.TD, 2.0);
  EXPECT_DOUBLE_EQ(p.ag, 2.0);
  {
    const ExampleAnalysis& first = p.results.front();
    ASSERT_EQ(first.kind, 1);
    const struct {
      double T, Se;
    } points[] = {{0.0375, 3.3},        {0.075, 4.2}, {0.1125, 5.1},        {0.15, 6.0},   {0.5, 6.0},
                  {0.875, 3.0 / 0.875}, {1.25, 2.4},  {1.625, 3.0 / 1.625}, {2.0, 1.5},    {2.5, 0.96},
                  {3.0, 6.0 / 9.0},     {3.5, 6.0 / 12.25}, {4.0, 0.375}};
    constexpr double kFourPiSquared = 4.0 * M_PI * M_PI;
    ASSERT_EQ(first.spectrum_d.size(), 14u);
    ASSERT_EQ(first.spectrum_a.size(), 14u);
    EXPECT_EQ(first.spectrum_d[0], 0.0);
    EXPECT_EQ(first.spectrum_a[0], 0.0);
    for (int k = 0; k < 13; ++k) {
      SCOPED_TRACE("T = " + std::to_string(points[k].T));
      EXPECT_NEAR(first.spectrum_a[k + 1], points[k].Se, 1e-9);
      EXPECT_NEAR(first.spectrum_d[k + 1], points[k].Se * points[k].T * points[k].T / kFourPiSquared, 1e-12);
    }
    // The plateau runs from T_B to T_C: at T = 0.3 s, S_d = 6.0 x 0.09 / 4 pi^2 = 13.68 mm
    // lies on the level line between the points of T_B (3.42 mm) and T_C (37.99 mm).
    const double d_03 = 6.0 * 0.09 / kFourPiSquared;
    EXPECT_LT(first.spectrum_d[4], d_03);
    EXPECT_GT(first.spectrum_d[5], d_03);
    EXPECT_NEAR(first.spectrum_d[5], 0.0379954, 1e-6);
  }

  // No step enters a curve unconverged: a step that stays so after its load reductions is
  // left out, and the fourth in a row taken back to end the run, as the engine's messages
  // say; the results end at the step before it, the tables numbering the saved steps
  // only. The batch run prints one line per analysis with its verdicts and what ended its
  // curve, and the building's verdict last.
  const std::vector<std::string> lines = verdict_lines(console);
  ASSERT_EQ(lines.size(), 18u) << console;
  int not_verified = 0;
  for (const ExampleAnalysis& a : p.results) {
    SCOPED_TRACE("kind " + std::to_string(a.kind));
    char base[64];
    std::snprintf(base, sizeof base, "TwoStoreyHouse_%02d", a.kind);
    const std::string messages = bytes_of(folder / "TwoStoreyHouse" / (std::string(base) + ".msg"));
    const int step = zk_test::step_taken_back(messages);
    if (step == 0) EXPECT_EQ(messages.find("It returns unconverged"), std::string::npos);
    EXPECT_EQ(a.unconverged_step, step);
    char label[32];
    std::snprintf(label, sizeof label, "analysis %02d \"", a.kind);
    const std::string& line = lines[a.kind - 1];
    ASSERT_EQ(line.compare(0, std::strlen(label), label), 0) << line;
    const bool verified = line.find("\": verified;") != std::string::npos;
    EXPECT_NE(verified, line.find("\": fails;") != std::string::npos || line.find("\": undecided;") != std::string::npos)
        << line;
    if (!verified) ++not_verified;
    if (a.kind == 17) continue;
    EXPECT_EQ(verified, a.uls_dls_status == 1) << line;
    if (step == 0) {
      EXPECT_TRUE(a.curve_end.empty());
      EXPECT_EQ(line.find("no equilibrium"), std::string::npos) << line;
    } else {
      EXPECT_EQ(a.saved_steps, step - 1) << "every step before the one taken back, none left out";
      EXPECT_EQ(a.curve_end, "Step " + std::to_string(step) + " did not converge: the capacity curve ends at step " +
                                 std::to_string(a.saved_steps) + ".");
      EXPECT_NE(line.find("step " + std::to_string(step) + " found no equilibrium"), std::string::npos) << line;
      // Nothing of the try that was taken back reached the evaluation's messages.
      EXPECT_EQ(messages.find("load step id: " + std::to_string(step) + ", name: Horizontal load: PO status"),
                std::string::npos);
    }
    // What ended the curve is named whatever it was.
    EXPECT_TRUE(line.find("the curve ended: ") != std::string::npos || line.find("at least ") != std::string::npos)
        << line;
    // alpha_u = MAX_AG / a_g from the engine's own values: the last point of its
    // evaluation and the input's ground acceleration, for an X and a Y analysis.
    if (a.kind != 1 && a.kind != 9) continue;  // "X+, exc. pos, uni" and "Y+, exc. pos, uni"
    const std::string input = bytes_of(folder / "TwoStoreyHouse" / (std::string(base) + ".inp"));
    const std::size_t ag_at = input.find("\nACCEL_GROUND ");
    ASSERT_NE(ag_at, std::string::npos);
    const double a_g = std::strtod(input.c_str() + ag_at + 14, nullptr);
    EXPECT_DOUBLE_EQ(a_g, p.ag);
    const std::string csv = bytes_of(folder / "TwoStoreyHouse" / (std::string(base) + ".csv"));
    const double max_ag = last_value(csv, "PUSHOVER_ANALYSIS", "MAX_AG");
    ASSERT_GT(max_ag, 0.0);
    // The engine's MAX_AG is Annex B's limit acceleration on its own curve (the CSV
    // keeps 8 digits of each point).
    const double hand = hand_max_accel_ground(input, csv, last_value(csv, "PUSHOVER_ANALYSIS", "ULSID"));
    EXPECT_NEAR(max_ag, hand, 1e-4 * hand);
    // So at every step that kept the force, on the curve up to it: the early steps, still
    // short of d_y, take the elastic target, the later ones B.10's.
    const MonitorTable evaluation = monitor_table(csv, "PUSHOVER_ANALYSIS");
    const int step_column = evaluation.column("Step"), uls_column = evaluation.column("ULSID"),
              ag_column = evaluation.column("MAX_AG");
    ASSERT_TRUE(step_column >= 0 && uls_column >= 0 && ag_column >= 0);
    int steps_checked = 0;
    for (const auto& row : evaluation.rows) {
      if (row.size() <= static_cast<std::size_t>(std::max({step_column, uls_column, ag_column}))) continue;
      if (row[step_column] < 2.0 || row[uls_column] != row[step_column]) continue;
      const double at_step = hand_max_accel_ground(input, csv, row[step_column]);
      EXPECT_NEAR(row[ag_column], at_step, 1e-4 * at_step) << "step " << row[step_column];
      ++steps_checked;
    }
    EXPECT_GT(steps_checked, 5);
    const std::size_t alpha_at = line.find(", alpha_u ");
    ASSERT_NE(alpha_at, std::string::npos) << line;
    std::size_t number_at = alpha_at + 10;
    if (line.compare(number_at, 9, "at least ") == 0) number_at += 9;
    EXPECT_NEAR(std::strtod(line.c_str() + number_at, nullptr), hand / a_g, 5e-4 + 1e-4 * hand / a_g) << line;
  }
  // Verified only when every analysis is.
  const std::string& building = lines.back();
  EXPECT_EQ(building.compare(0, 10, "building: "), 0) << building;
  EXPECT_EQ(building.find("building: verified") == 0, not_verified == 0) << building;
  EXPECT_NE(building.find("; governing analysis "), std::string::npos) << building;
  if (not_verified > 0) EXPECT_EQ(building.rfind("building: not verified (", 0), 0u) << building;
}


// "Stop after" no longer decides where the reported ULS capacity lies: the house's four
// uniform pushovers with positive eccentricity (X+, X-, Y+, Y-) and Y+'s triangular one,
// whose force falls, comes back and falls again, with steps taken back on the way.
// Stopped once both limit states are decided or run on to failure, a curve whose force
// falls below p_f F_max has its capacity where it first falls: between the last point
// that keeps p_f of the largest force so far and the next, at the linear crossing,
// whatever the force does later; it is no lower bound, and both runs give the same. A
// curve that still holds its force where the run ended has its last point as a lower
// bound.
TEST_F(BundledExample, StopAfterFailureGivesTheCapacityAtTheForceDrop) {
  const struct {
    const char* name;
    int stop;
  } runs[] = {{"decided", 0}, {"failure", 2}};  // Mv_Analyses_Settings::STOP_ULS_AND_DLS, STOP_FAILURE
  const int kinds[] = {1, 5, 9, 10, 13};
  double capacity[2][5] = {};
  int dropped = 0;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(runs[i].name);
    const fs::path where = folder / runs[i].name / "TwoStoreyHouse.mrv";
    fs::create_directories(where.parent_path());
    ASSERT_TRUE(save_example_variant(kExample.string(), where.string(), {0, 3, 4, 7, 8, 10, 11, 12, 15}, runs[i].stop));
    std::string console;
    ASSERT_EQ(zk::platform::run_program(ZK_BIN_DIR "/Morvane", {where.string(), "/batch_execute"}, &console), 0)
        << console;
    const std::vector<std::string> lines = verdict_lines(console);
    const ExampleProject p = read_example_project(where.string());
    ASSERT_TRUE(p.opened);
    for (int j = 0; j < 5; ++j) {
      char label[32];
      std::snprintf(label, sizeof label, "analysis %02d \"", kinds[j]);
      SCOPED_TRACE(label);
      std::string line;
      for (const std::string& l : lines)
        if (l.rfind(label, 0) == 0) line = l;
      ASSERT_FALSE(line.empty()) << console;
      const ExampleAnalysis* r = nullptr;
      for (const ExampleAnalysis& a : p.results)
        if (a.kind == kinds[j]) r = &a;
      ASSERT_NE(r, nullptr);
      const std::vector<double>& F = r->base_shear;
      const std::vector<double>& D = r->control_displacement;
      const int n = static_cast<int>(F.size());
      ASSERT_GT(n, 3) << line;
      ASSERT_EQ(static_cast<int>(D.size()), n);
      const double c = capacity[i][j] = r->uls_capacity;
      // The first point below p_f of the largest force before it.
      double f_max = 0.0, limit = 0.0;
      int fall = -1;
      for (int k = 0; k < n && fall < 0; ++k) {
        if (std::isnan(F[k])) continue;
        if (std::fabs(F[k]) < p.p_f * f_max) {
          fall = k;
          limit = p.p_f * f_max;
        }
        f_max = std::max(f_max, std::fabs(F[k]));
      }
      char shown[48];
      std::snprintf(shown, sizeof shown, "capacity %s%.3f mm", fall < 0 ? "at least " : "", c * 1000.0);
      EXPECT_NE(line.find(shown), std::string::npos) << line;
      if (fall < 0) {
        EXPECT_NEAR(c, std::fabs(D[n - 1]), 1e-9) << line;
        continue;
      }
      ++dropped;
      int at = fall - 1;
      while (at > 0 && std::isnan(F[at])) --at;
      const double f0 = std::fabs(F[at]), f1 = std::fabs(F[fall]), d0 = std::fabs(D[at]), d1 = std::fabs(D[fall]);
      EXPECT_NEAR(c, d0 + (f0 - limit) / (f0 - f1) * (d1 - d0), 1e-9) << line;
      EXPECT_EQ(line.find("at least"), std::string::npos) << line;
      EXPECT_NE(line.find("ULS verified"), std::string::npos) << line;
    }
  }
  // Running on to failure changes no capacity, and the curves show their drop.
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(capacity[1][j], capacity[0][j], 1e-12) << kinds[j];
  EXPECT_EQ(dropped, 10);
}

// The analyses side by side (one worker process each) leave the project exactly as the
// analyses in turn do, and the same engine files beside it. "/ignore_time" writes "---"
// for the clock times and zero for the elapsed times that the kept engine texts carry;
// only the temporary file's name is masked.
TEST_F(BundledExample, AnalysesSideBySideSaveTheSameProjectAsInTurn) {
  struct Run {
    const char* name;
    const char* workers;
    fs::path project;
  } runs[] = {{"in_turn", "/analysis_workers=1", {}}, {"side_by_side", "/analysis_workers=5", {}}};
  // Both run in the same folder, which the engine texts name, and are moved aside after.
  const fs::path where = folder / "run";
  for (Run& run : runs) {
    fs::create_directories(where);
    fs::copy_file(kExample, where / "TwoStoreyHouse.mrv");
    std::string console;
    const int status = zk::platform::run_program(
        ZK_BIN_DIR "/Morvane",
        {(where / "TwoStoreyHouse.mrv").string(), "/batch_execute", "/backupinpoutfiles", "/ignore_time", run.workers},
        &console);
    ASSERT_EQ(status, 0) << run.name << ": " << console;
    fs::rename(where, folder / run.name);
    run.project = folder / run.name / "TwoStoreyHouse.mrv";
  }
  const std::string in_turn = masked(bytes_of(runs[0].project)), side_by_side = masked(bytes_of(runs[1].project));
  ASSERT_GT(in_turn.size(), bytes_of(kExample).size()) << "the results are saved";
  EXPECT_TRUE(in_turn == side_by_side) << "the project files differ";
  int files = 0;
  for (int kind = 1; kind <= 17; ++kind) {
    char base[64];
    std::snprintf(base, sizeof base, "TwoStoreyHouse_%02d", kind);
    for (const char* ext : {".inp", ".out", ".msg", ".err", ".csv"}) {
      const std::string name = std::string(base) + ext;
      const std::string a = masked(bytes_of(runs[0].project.parent_path() / "TwoStoreyHouse" / name));
      EXPECT_TRUE(a == masked(bytes_of(runs[1].project.parent_path() / "TwoStoreyHouse" / name))) << name;
      files += a.empty() ? 0 : 1;
    }
  }
  EXPECT_GE(files, 17 * 3) << "the engine files are there to compare";
}

// One engine run's capacity curve (top displacement, base shear at each saved step, as the
// output prints them) and the last target displacement d_t the engine's evaluation gave.
struct EngineCurve {
  std::vector<int> steps;
  std::vector<double> d, F;
  double d_t = NAN;
};

EngineCurve engine_curve(const std::string& out) {
  static const std::regex ld(R"(^LD_DIAGRAM_VALUE_([XY])\s+Step:\s+(\d+)\s+Iteration:\s+\d+\s+Time:\s+\S+\s+(\S+))");
  static const std::regex po(R"(^PUSHOVER_ANALYSIS\s+Step:\s+\d+\s+Iteration:\s+\d+\s+Time:\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S+))");
  EngineCurve c;
  std::map<int, double> x, y;
  std::istringstream in(out);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, ld))
      (m[1] == "X" ? x : y)[std::stoi(m[2])] = std::fabs(std::strtod(m[3].str().c_str(), nullptr));
    else if (std::regex_search(line, m, po) && m[1] != "UNKNOWN")
      c.d_t = std::strtod(m[1].str().c_str(), nullptr);
  }
  for (const auto& [step, d] : x) {
    if (y.count(step) == 0) continue;
    c.steps.push_back(step);
    c.d.push_back(d);
    c.F.push_back(y[step]);
  }
  return c;
}

// The X pushovers as the program writes them run with the top master's displacement as the
// arc length's only dof. Their curves must not hang on the rounding of the factorisation:
// the same inputs with the equations in their natural order or in the Gibbs-Poole-Stockmeyer
// order take the same steps and give the same forces within 2e-3 and d_t within 1e-3,
// inside the lateral steps' residual tolerance of 5e-3 (the relaxed corrections may end a
// step a few iterations apart, where a member has just failed; a decision taken on
// rounding moved them by percents).
TEST_F(BundledExample, XPushoversDoNotDependOnTheEquationOrder) {
  std::string console;
  ASSERT_EQ(zk::platform::run_program(ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute", "/backupinpoutfiles"},
                                      &console),
            0)
      << console;
  static const std::regex csv_file(R"(PRINT file_open "[^"]*")");
  for (const char* kind : {"03", "08"}) {
    SCOPED_TRACE(kind);
    const std::string written = bytes_of(folder / "TwoStoreyHouse" / ("TwoStoreyHouse_" + std::string(kind) + ".inp"));
    ASSERT_NE(written.find("\nSET OPTIMIZE SLOAN\n"), std::string::npos);
    std::vector<EngineCurve> curves;
    for (const char* order : {"SLOAN", "NONE", "GIBBS-POOLE"}) {
      const fs::path run = folder / (std::string(order) + "_" + kind);
      fs::create_directories(run);
      std::string text = std::regex_replace(written, csv_file, "PRINT file_open \"" + (run / "a.csv").string() + "\"");
      text.replace(text.find("SET OPTIMIZE SLOAN"), 18, std::string("SET OPTIMIZE ") + order);
      std::ofstream(run / "a.inp", std::ios::binary) << text;
      std::string engine;
      ASSERT_EQ(zk::platform::run_program(ZK_BIN_DIR "/ZeltoConsole", {"/silent", "/num_threads=1", (run / "a.inp").string()},
                                          &engine),
                0)
          << engine;
      curves.push_back(engine_curve(bytes_of(run / "a.out")));
    }
    const EngineCurve& ref = curves[0];
    ASSERT_GE(ref.steps.size(), 10u);
    ASSERT_EQ(ref.F.size(), ref.d.size());
    ASSERT_GT(ref.d_t, 0.0);
    double peak = 0.0;
    for (double f : ref.F) peak = std::max(peak, f);
    for (std::size_t k = 1; k < curves.size(); ++k) {
      SCOPED_TRACE(k);
      const EngineCurve& c = curves[k];
      ASSERT_EQ(c.steps, ref.steps);
      ASSERT_EQ(c.F.size(), ref.F.size());
      for (std::size_t i = 0; i < c.d.size(); ++i) {
        EXPECT_NEAR(c.d[i], ref.d[i], 1e-3 * ref.d.back()) << "step " << c.steps[i];
        EXPECT_NEAR(c.F[i], ref.F[i], 2e-3 * peak) << "step " << c.steps[i];
      }
      EXPECT_NEAR(c.d_t, ref.d_t, 1e-3 * ref.d_t);
    }
  }
}

}  // namespace
