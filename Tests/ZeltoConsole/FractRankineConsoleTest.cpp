// The smeared-crack material through the console host: a bar of bricks along x, 1 by 1
// in section, held on its three symmetry planes and pulled at its far end by equal
// displacement steps. Before cracking the bar is elastic; it cracks at the tensile
// strength, and then the stress follows Hordijk's law of the crack opening over the
// crack band of the cracked element. The work done until the crack is fully open is
// the fracture energy times the section, whatever the size of the cracked element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "FractRankineConsoleSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;
using zk_console_test::number;
using zk_console_test::request_table;
using zk_console_test::request_tables;

constexpr double kE = 30000.0, kFt = 3.0, kGf = 1e-4, kStep = 2e-6;
constexpr int kSteps = 100;

double hordijk(double w) { return zk_fr_console::hordijk(w, kFt, kGf); }

// A bar of the given element lengths; elements after the first are made stronger so
// that the crack forms in the first one only.
std::string bar(const std::vector<double>& lengths) {
  std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZK3DFractRankine_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4\n"
      "MATERIAL ID 2 NAME \"stronger\" TYPE \"def_ZK3DFractRankine_wHordijk\" E 30000 MU 0.2 FT 3.5 GF 1e-4\n"
      "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";
  if (lengths.size() > 1) text += "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 2 GEOMETRY 1\n";
  // Four nodes per cross-section at x: (0,0) (0,1) (1,0) (1,1) in y, z.
  text += "JOINT COORDINATES";
  double x = 0.0;
  for (size_t s = 0; s <= lengths.size(); ++s) {
    const int b = static_cast<int>(4 * s);
    text += " " + std::to_string(b + 1) + " " + number(x) + " 0 0 " + std::to_string(b + 2) + " " + number(x) +
            " 1 0 " + std::to_string(b + 3) + " " + number(x) + " 0 1 " + std::to_string(b + 4) + " " + number(x) +
            " 1 1";
    if (s < lengths.size()) x += lengths[s];
  }
  text += "\n";
  for (size_t e = 0; e < lengths.size(); ++e) {
    const int a = static_cast<int>(4 * e), b = a + 4;
    text += "ELEMENT GROUP " + std::string(e > 0 ? "2" : "1") + " INCIDENCES NNODES 8 " + std::to_string(e + 1);
    for (int n : {b + 4, a + 4, a + 3, b + 3, b + 2, a + 2, a + 1, b + 1}) text += " " + std::to_string(n);
    text += "\n";
  }
  text += "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE";
  auto hold = [&](int node, int dof, double value) {
    text += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
  };
  for (int n = 1; n <= 4; ++n) hold(n, 1, 0.0);
  const int last = static_cast<int>(4 * lengths.size());
  for (size_t s = 0; s <= lengths.size(); ++s) {
    const int b = static_cast<int>(4 * s);
    hold(b + 1, 2, 0.0), hold(b + 1, 3, 0.0), hold(b + 2, 3, 0.0), hold(b + 3, 2, 0.0);
  }
  for (int n = last + 1; n <= last + 4; ++n) hold(n, 1, kStep);
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 200\n"
      "SET DISPLACEMENT ERROR 1e-8 RESIDUAL ERROR 1e-8 ABSOLUTE RESIDUAL ERROR 1e-10 ENERGY ERROR 1e-12\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n"
      "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"CRACKING_STATUS\" END\n"
      "STEP ID 1 TO " +
      std::to_string(kSteps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

class FractRankineConsoleTest : public ConsoleRunTest {
 protected:
  // sigma_xx at the first point of element 1 after every step.
  std::vector<double> path(const std::vector<double>& lengths) {
    EXPECT_EQ(run_job(bar(lengths)), 0) << output << msg;
    std::vector<double> s;
    for (const auto& table : request_tables(out, "STRESS", 3)) {
      const auto row = table.find({1, 1, 1});
      if (row == table.end()) break;
      s.push_back(row->second[0]);
    }
    EXPECT_EQ(s.size(), static_cast<size_t>(kSteps));
    return s;
  }
};

TEST_F(FractRankineConsoleTest, BarCracksAtTheStrengthAndSoftensAlongTheLaw) {
  const double h = 0.1;
  const std::vector<double> s = path({h});
  ASSERT_EQ(s.size(), static_cast<size_t>(kSteps));
  // Elastic up to the strength: the fifth step reaches ft exactly.
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s[k - 1], kE * k * kStep / h, 1e-5) << k;
  EXPECT_NEAR(s[4], kFt, 1e-5);
  // Beyond it the stress is the law's at the opening (total less elastic strain) x h.
  for (int k = 6; k <= kSteps; ++k) {
    const double w = (k * kStep / h - s[k - 1] / kE) * h;
    EXPECT_NEAR(s[k - 1], hordijk(w), 2e-3 * kFt) << k;
    EXPECT_LT(s[k - 1], s[k - 2] + 1e-9) << k;
  }
  // Four yes/no items per direction: elastic, cracked, full crack, closing.
  const auto status = request_tables(out, "CRACKING_STATUS", 3);
  ASSERT_EQ(status.size(), static_cast<size_t>(kSteps));
  const std::vector<double> intact = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(status[3].at({1, 1, 1}), intact);
  std::vector<double> cracked = intact;
  cracked[0] = 0, cracked[1] = 1;
  EXPECT_EQ(status[5].at({1, 1, 1}), cracked);
  // Fully open (the opening passed the law's end) by the last step.
  cracked[2] = 1;
  EXPECT_EQ(status.back().at({1, 1, 1}), cracked);
}

TEST_F(FractRankineConsoleTest, DissipatedEnergyDoesNotDependOnTheElementSize) {
  // One element 0.1 long, and two of 0.05 of which only the first cracks.
  const std::vector<double> coarse = path({0.1});
  const std::vector<double> fine = path({0.05, 0.05});
  ASSERT_EQ(coarse.size(), static_cast<size_t>(kSteps));
  ASSERT_EQ(fine.size(), static_cast<size_t>(kSteps));
  // Work of the end force (section 1) by the trapezoidal rule, less the elastic energy
  // left in the bar (length 0.1) at the end.
  auto dissipated = [](const std::vector<double>& s) { return zk_fr_console::dissipated(s, kStep, kE, 0.1); };
  // The law's own energy up to the opening reached, and the residual stress beyond.
  const double w_end = kSteps * kStep - coarse.back() / kE * 0.1;
  const double energy = zk_fr_console::law_energy(w_end, kFt, kGf);
  EXPECT_NEAR(dissipated(coarse), energy, 0.03 * kGf);
  EXPECT_NEAR(dissipated(fine), energy, 0.03 * kGf);
  EXPECT_NEAR(dissipated(fine), dissipated(coarse), 0.01 * kGf);
  EXPECT_NEAR(energy, kGf, 0.02 * kGf);
}

// Induction time of carbonation-induced corrosion for cover c (mm) once a crack of width
// w (mm) has opened: the crack term's stepping in 0.01 mm from an uncracked element.
double cracked_induction_time(double K, double c, double w) {
  double wh = 0.0, t = c * c / (K * K);
  while (wh < w) {
    const double dw = std::min(0.01, w - wh);
    if (std::fabs(wh) <= 1e-10) {
      const double g = 1.0 + 2.816 * std::sqrt(dw);
      t = c * c / (K * K * g * g);
    } else {
      const double r = std::sqrt(wh + dw / 2.0), g = 1.0 + 2.816 * r;
      t -= 2.816 * c * c / (K * K * r * g * g * g) * dw;
    }
    wh += dw;
  }
  return t;
}

// A carbonation load on the far face of a bar that cracks in its first one-year step:
// the second step's induction time is that of the element's crack width (the average
// COD of its points from "CRACK_ATTRIBUTES" at "ELEMENTS"), the first step's the
// uncracked 400 / K^2 of the default mix and cover 20 mm.
TEST_F(FractRankineConsoleTest, CarbonationThroughTheCrackOfTheBar) {
  const std::string element_output =
      "OUTPUT NAME \"EL\" LOCATION ELEMENTS DATA LIST \"CRACK_ATTRIBUTES\" END\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"CARBONATION\" END\n";
  std::string text = bar({0.1});
  text.replace(text.find("TASK DIMENSION 3\n"), 17, "TASK DIMENSION 3\nUNITS LENGTH \"m\" TIME \"year\" ;\n");
  text.replace(text.find("LOAD CASE 1"), 0, "SELECTION \"far\" LIST 5 6 7 8 ;\n");
  text.replace(text.find("\nSET NEWTON"), 0, "\n  LOAD CARBONATION GROUP 1 NODES \"far\"");
  // Each step pulls by 25 steps' worth of displacement: the first one cracks the bar.
  for (size_t at = text.find(" VALUE " + number(kStep)); at != std::string::npos;
       at = text.find(" VALUE " + number(kStep), at + 1))
    text.replace(at, 7 + number(kStep).size(), " VALUE " + number(25 * kStep));
  text = text.substr(0, text.find("STEP ID 1 TO")) + "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" + element_output +
         "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" + element_output;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const size_t second = out.find("Output data for request: CARBONATION\n", out.find("request: CARBONATION\n") + 1);
  ASSERT_NE(second, std::string::npos) << out;
  const auto cracks = request_table(out, "CRACK_ATTRIBUTES", 2, 8);
  ASSERT_EQ(cracks.count({1, 1}), 1u) << out;
  const std::vector<double>& crack = cracks.at({1, 1});
  EXPECT_EQ(crack[0], 1.0);       // one crack
  EXPECT_EQ(crack[3], 1.0);       // normal along x
  const double w_mm = crack[7] * 1000.0;  // COD1
  EXPECT_GT(w_mm, 0.01);
  const double K = 2.368526866307806;
  const auto first_rows = request_table(out, "CARBONATION", 3, 2);
  const auto second_rows = request_table(out.substr(second), "CARBONATION", 3, 2);
  ASSERT_EQ(first_rows.size(), 4u) << out;
  ASSERT_EQ(second_rows.size(), 4u) << out.substr(second);
  for (const auto& [key, v] : first_rows) EXPECT_NEAR(v[1], 400.0 / (K * K), 1e-3) << key[2];
  for (const auto& [key, v] : second_rows)
    EXPECT_NEAR(v[1], cracked_induction_time(K, 20.0, w_mm), 2e-3 * 400.0 / (K * K)) << key[2];
}

// The crack widths of the cracked bar at its points and its nodes: every point of the
// uniformly stretched element has one crack along x whose opening is the crack strain
// over the band, total less elastic strain times the element length; the largest of the
// three items is that opening and the others 0. Smoothed to the element's nodes the
// widths stay the same, and the status words at the nodes read the points' flags.
TEST_F(FractRankineConsoleTest, CrackWidthsAtPointsAndNodes) {
  const double h = 0.1;
  std::string text = bar({h});
  text += "OUTPUT NAME \"W\" LOCATION ELEMENT_IPS DATA LIST \"CRACK_WIDTH\" END\n"
          "OUTPUT NAME \"WN\" LOCATION ELEMENT_NODES DATA LIST \"CRACK_WIDTH\" END\n"
          "OUTPUT NAME \"SN\" LOCATION ELEMENT_NODES DATA LIST \"CRACKING_STATUS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto stress = request_tables(out, "STRESS", 3);
  ASSERT_EQ(stress.size(), static_cast<size_t>(kSteps));
  const double s = stress.back().at({1, 1, 1})[0];
  const double w = (kSteps * kStep / h - s / kE) * h;
  // The requests after the step loop print once, in their order.
  const auto widths = request_tables(out, "CRACK_WIDTH", 3);
  ASSERT_EQ(widths.size(), 2u) << out;
  const auto& points = widths[0];
  ASSERT_EQ(points.size(), 8u) << out;
  for (const auto& [key, v] : points) {
    ASSERT_EQ(v.size(), 4u) << key[2];
    EXPECT_NEAR(v[0], w, 1e-3 * w) << key[2];
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_NEAR(v[3], w, 1e-3 * w) << key[2];
  }
  const auto& nodes = widths[1];
  ASSERT_EQ(nodes.size(), 8u) << out;
  for (const auto& [key, v] : nodes) {
    ASSERT_GE(v.size(), 4u);
    EXPECT_NEAR(v[0], w, 1e-3 * w) << key[2];
    EXPECT_NEAR(v[3], w, 1e-3 * w) << key[2];
  }
  const auto flags = request_tables(out, "CRACKING_STATUS", 3).back();
  ASSERT_EQ(flags.size(), 8u) << out;
  for (const auto& [key, v] : flags) {
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[1], 1.0, 1e-12);  // D1 cracked
    EXPECT_NEAR(v[2], 1.0, 1e-12);  // D1 full crack
    EXPECT_NEAR(v[4], 1.0, 1e-12);  // D2 elastic
  }
}

// The second and third smeared-crack materials by their type names in the same bar: the
// stress rises elastically to the tensile strength (the second one opens 1 % beyond it),
// then falls along Hordijk's law of the opening of the band.
TEST_F(FractRankineConsoleTest, SecondAndThirdMaterialsCrackAndSoften) {
  for (const char* type : {"ZK3DFractRankine2_wHordijk", "ZK3DFractRankine3_TARNO"}) {
    SCOPED_TRACE(type);
    std::string text = bar({0.1});
    const std::string first = "\"ZK3DFractRankine_wHordijk\"";
    text.replace(text.find(first), first.size(), std::string("\"") + type + "\"");
    ASSERT_EQ(run_job(text), 0) << output << msg;
    std::vector<double> s;
    for (const auto& table : request_tables(out, "STRESS", 3)) s.push_back(table.at({1, 1, 1})[0]);
    ASSERT_EQ(s.size(), static_cast<size_t>(kSteps));
    const double peak = *std::max_element(s.begin(), s.end());
    EXPECT_GE(peak, kFt * (1.0 - 1e-4));
    EXPECT_LE(peak, 1.05 * kFt);
    for (int k = 10; k <= kSteps; ++k) {
      const double w = (k * kStep / 0.1 - s[k - 1] / kE) * 0.1;
      EXPECT_NEAR(s[k - 1], hordijk(w), 0.03 * kFt) << k;
    }
    EXPECT_LT(s.back(), 0.3 * kFt);
  }
}

// The bar of one element with another smeared-crack material in place of the first one's
// and the pull of load case 1 given only in the steps `steps` names (a STEP text).
std::string one_element_bar(const std::string& material, const std::string& steps) {
  std::string text = bar({0.1});
  const std::string first = "\"ZK3DFractRankine_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4";
  text.replace(text.find(first), first.size(), material);
  // Load case 2 holds the far end where load case 1 left it.
  const size_t from = text.find("  SUPPORT SIMPLE"), to = text.find('\n', from);
  std::string hold = text.substr(from, to - from);
  for (size_t at = hold.find(" VALUE " + number(kStep)); at != std::string::npos;
       at = hold.find(" VALUE " + number(kStep), at + 1))
    hold.replace(at, 7 + number(kStep).size(), " VALUE 0");
  text.insert(to, "\nLOAD CASE 2 NAME \"hold\"\n" + hold);
  return text.substr(0, text.find("STEP ID 1 TO")) + steps;
}

// Fast creep of the second and third materials: with "RATE" 1 the old stress relaxes by
// r = 1 - exp(-dt / tau), tau = VISCOSITY / E, in every step and a strain increment acts
// with the modulus s E, s = r tau / dt. One pull step of the uncracked bar (strain e),
// then steps that hold it: sigma_k = s E e (1 - r)^(k - 1). The viscosity is chosen for
// r = 1/2 at one day per step. Without the switch the stress stays at E e.
TEST_F(FractRankineConsoleTest, FastCreepRelaxesTheHeldBar) {
  const double viscosity = kE * 86400.0 / std::log(2.0), e = kStep / 0.1;
  struct Case {
    const char* type;
    bool rate;
    double days;
  };
  // Steps of no time (a zero time increment) relax nothing and keep the whole stiffness.
  for (const Case c : {Case{"ZK3DFractRankine2_wHordijk", true, 1.0}, Case{"ZK3DFractRankine3_TARNO", true, 1.0},
                       Case{"ZK3DFractRankine2_wHordijk", false, 1.0}, Case{"ZK3DFractRankine2_wHordijk", true, 0.0},
                       Case{"ZK3DFractRankine3_TARNO", true, 0.0}}) {
    SCOPED_TRACE(std::string(c.type) + (c.rate ? " RATE 1" : " RATE 0") + " days " + number(c.days));
    const std::string material = std::string("\"") + c.type + "\" E 30000 MU 0.2 FT 3 GF 1e-4 RATE " +
                                 (c.rate ? "1" : "0") + " VISCOSITY " + number(viscosity);
    ASSERT_EQ(run_job(one_element_bar(material, "SET TRANSIENT TIME INCREMENT " + number(c.days) +
                                                    "\n"
                                                    "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                                                    "STEP ID 2 TO 6 STATIC LOAD CASE 2 * 1.0 EXECUTE\n")),
              0)
        << output << msg;
    const auto tables = request_tables(out, "STRESS", 3);
    ASSERT_EQ(tables.size(), 6u) << out.substr(0, 3000);
    const bool creeps = c.rate && c.days > 0.0;
    const double r = creeps ? 0.5 : 0.0, sc = creeps ? r / std::log(2.0) : 1.0, first = sc * kE * e;
    for (int k = 1; k <= 6; ++k) {
      const std::vector<double>& s = tables[static_cast<size_t>(k - 1)].at({1, 1, 1});
      EXPECT_NEAR(s[0], first * std::pow(1.0 - r, k - 1), 1e-4 * first) << k;
      EXPECT_NEAR(s[1], 0.0, 1e-6 * first) << k;  // the free sides carry nothing
      EXPECT_NEAR(s[2], 0.0, 1e-6 * first) << k;
    }
  }
}

// The fibre-reinforced material by its type name: after cracking at the strength the
// stress follows Hordijk's law of the opening (the largest crack strain times the band,
// the element length) down to the fibre plateau G_FF / W_FF = 1, stays there up to the
// opening W_FF and then falls by (1 - (w / W_FF - 1)) towards 0.9 of it.
TEST_F(FractRankineConsoleTest, FibreMaterialHoldsThePlateauAndThenFalls) {
  const double wff = 1.6e-4, plateau = 1.0, h = 0.1;
  const int steps = 88;
  const std::string material = "\"ZK3DFractRankine2_FRC\" E 30000 MU 0.2 FT 3 GF 1e-4 G_FF " +
                               number(plateau * wff) + " W_FF " + number(wff);
  const std::string text = zk_console_test::replaced(
      one_element_bar(material, "STEP ID 1 TO " + std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
      "\"CRACKING_STATUS\"", "\"MAXIMAL_FRACT_STRAIN\"");
  ASSERT_EQ(run_wide(text), 0) << output;
  out = job_file("job.out");
  const auto stress = request_tables(out, "STRESS", 3), strain = request_tables(out, "MAXIMAL_FRACT_STRAIN", 3);
  ASSERT_EQ(stress.size(), static_cast<size_t>(steps));
  ASSERT_EQ(strain.size(), static_cast<size_t>(steps));
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(stress[k - 1].at({1, 1, 1})[0], kE * k * kStep / h, 1e-5) << k;
  auto law = [&](double w) {
    const double base = std::max(plateau, hordijk(w));
    return w <= wff ? base : (1.0 - (w / wff - 1.0)) * base;
  };
  int softening = 0, on_plateau = 0, falling = 0;
  for (int k = 10; k <= steps; ++k) {
    const double s = stress[k - 1].at({1, 1, 1})[0], w = strain[k - 1].at({1, 1, 1})[0] * h;
    softening += hordijk(w) > plateau ? 1 : 0;
    on_plateau += hordijk(w) <= plateau && w <= wff ? 1 : 0;
    falling += w > wff ? 1 : 0;
    EXPECT_NEAR(s, law(w), 1e-6 * kFt) << k << " w " << w;
  }
  // The path crosses all three parts of the law.
  EXPECT_GT(softening, 3);
  EXPECT_GT(on_plateau, 10);
  EXPECT_GT(falling, 3);
  EXPECT_LT(stress.back().at({1, 1, 1})[0], 0.97 * plateau);
}

// A cube of side 0.1 whose eight nodes all move with a homogeneous strain: load case 1
// adds (dexx, deyy) per step, load case 2 the engineering shear dgxy; `steps` runs them.
std::string strained_cube(const std::string& material, double dexx, double deyy, double dgxy,
                          const std::string& steps) {
  const double h = 0.1;
  std::string text = "TASK DIMENSION 3\nMATERIAL ID 1 NAME \"concrete\" TYPE " + material +
                     "\n"
                     "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                     "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                     "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES";
  double xyz[9][3];
  for (int s = 0; s < 2; ++s)
    for (int c = 0; c < 4; ++c) {
      const int node = 4 * s + c + 1;
      xyz[node][0] = s * h, xyz[node][1] = (c & 1) * h, xyz[node][2] = (c >> 1) * h;
      text += " " + std::to_string(node) + " " + number(xyz[node][0]) + " " + number(xyz[node][1]) + " " +
              number(xyz[node][2]);
    }
  text += "\nELEMENT GROUP 1 INCIDENCES NNODES 8 1 8 4 3 7 6 2 1 5\n";
  for (int lc = 1; lc <= 2; ++lc) {
    text += "LOAD CASE " + std::to_string(lc) + " NAME \"" + (lc == 1 ? "pull" : "shear") + "\"\n  SUPPORT SIMPLE";
    for (int node = 1; node <= 8; ++node) {
      const double u[3] = {lc == 1 ? dexx * xyz[node][0] : dgxy * xyz[node][1], lc == 1 ? deyy * xyz[node][1] : 0.0,
                           0.0};
      for (int dof = 1; dof <= 3; ++dof)
        text += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(u[dof - 1]);
    }
    text += "\n";
  }
  return text +
         "SET NEWTON-RAPHSON FULL_NR ITERATION 200\n"
         "SET DISPLACEMENT ERROR 1e-8 RESIDUAL ERROR 1e-8 ABSOLUTE RESIDUAL ERROR 1e-10 ENERGY ERROR 1e-12\n"
         "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"FRACTURE_STRAIN\" END\n" +
         steps;
}

// Shear across a fixed crack of the second material: the cube is pulled along x until it
// has cracked (the crack fixes at once with FIXED 1), then sheared in xy with the crack
// held open. The shear stress rises and stops at the crack's limit: the largest
// strength, the tensile strength 3 of the two intact directions, without aggregate
// interlock; with it the interface limit 0.18 sqrt|fc| / (0.31 + 24 r / (a_g + 16)) in
// MPa and mm, r the length of (slip, opening), slip and opening being the crack shear and
// normal strains times the band 0.1; fc -30 and a_g 0.02 m are the defaults. With
// LIMIT_TAU_CRACK the interlock limit is capped by the largest strength.
TEST_F(FractRankineConsoleTest, FixedCrackShearStopsAtTheCrackLimit) {
  const double h = 0.1, dgxy = 1e-4;
  const int pulls = 10, shears = 20;
  auto interlock = [](double slip, double opening) {
    const double r_mm = std::hypot(slip, opening) * 1000.0;
    return 0.18 * std::sqrt(30.0) / (0.31 + 24.0 * r_mm / (20.0 + 16.0));
  };
  struct Case {
    const char* extra;
    bool aggregate, capped_by_strength;
  };
  for (const Case c : {Case{"", false, false}, Case{" AGG_INTERLOCK 1", true, false},
                       Case{" AGG_INTERLOCK 1 LIMIT_TAU_CRACK 1", true, true}}) {
    SCOPED_TRACE(c.extra);
    const bool aggregate = c.aggregate;
    const std::string material =
        std::string("\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 FIXED 1") + c.extra;
    ASSERT_EQ(run_wide(strained_cube(material, 2e-5, 6e-6, dgxy,
                                     "STEP ID 1 TO " + std::to_string(pulls) +
                                         " STATIC LOAD CASE 1 * 1.0 EXECUTE\nSTEP ID " + std::to_string(pulls + 1) +
                                         " TO " + std::to_string(pulls + shears) +
                                         " STATIC LOAD CASE 2 * 1.0 EXECUTE\n")),
              0)
        << output;
    out = job_file("job.out");
    const auto stress = request_tables(out, "STRESS", 3), strain = request_tables(out, "FRACTURE_STRAIN", 3);
    ASSERT_EQ(stress.size(), static_cast<size_t>(pulls + shears)) << out.substr(0, 3000);
    ASSERT_EQ(strain.size(), stress.size());
    // Cracked along x by the end of the pull, the crack open.
    const std::vector<double>& pulled = strain[pulls - 1].at({1, 1, 1});
    EXPECT_GT(pulled[0], 1e-5);
    int capped = 0;
    double highest = 0.0;
    for (int k = pulls + 1; k <= pulls + shears; ++k) {
      const std::vector<double>& s = stress[k - 1].at({1, 1, 1});
      const std::vector<double>& ef = strain[k - 1].at({1, 1, 1});
      double limit = aggregate ? interlock(h * ef[3], h * ef[0]) : kFt;
      if (c.capped_by_strength) limit = std::min(limit, kFt);
      highest = std::max(highest, s[3]);
      EXPECT_LE(s[3], limit + 0.01 * kFt) << k;
      if (s[3] > limit - 0.01 * kFt) {
        ++capped;
        EXPECT_NEAR(s[3], limit, 0.01 * kFt) << k << " slip " << h * ef[3];
      }
    }
    // The last steps slide along the crack at the limit; at small slips the interlock
    // limit lies above the strength unless LIMIT_TAU_CRACK caps it there.
    EXPECT_GT(capped, 5);
    if (aggregate && !c.capped_by_strength) EXPECT_GT(highest, kFt + 0.03);
    if (c.capped_by_strength) EXPECT_LE(highest, kFt + 1e-9);
    const std::vector<double>& last = stress.back().at({1, 1, 1});
    if (aggregate) {
      EXPECT_LT(last[3], 0.9 * kFt);
    } else {
      EXPECT_NEAR(last[3], kFt, 1e-5 * kFt);
    }
  }
}

// Shear across a fixed crack closed by compression: the cube cracked along x is then
// squeezed in x and y (the crack closes, both normal stresses of the crack plane become
// compressive) and sheared in xy. The limit rises from the largest strength Y towards the
// friction value tau_c = |s_n| mu + 0.25 b, b = 2 sqrt|fc ft|, mu = (|fc| - ft) / b, by the
// share |s_n / fc|, s_n the larger of the two normal stresses.
TEST_F(FractRankineConsoleTest, CompressedFixedCrackCarriesMoreShear) {
  const int pulls = 10, squeezes = 12, shears = 20;
  std::string text = strained_cube("\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 FIXED 1", 2e-5, 6e-6,
                                   1e-4,
                                   "STEP ID 1 TO " + std::to_string(pulls) +
                                       " STATIC LOAD CASE 1 * 1.0 EXECUTE\nSTEP ID " + std::to_string(pulls + 1) +
                                       " TO " + std::to_string(pulls + squeezes) +
                                       " STATIC LOAD CASE 3 * 1.0 EXECUTE\nSTEP ID " +
                                       std::to_string(pulls + squeezes + 1) + " TO " +
                                       std::to_string(pulls + squeezes + shears) +
                                       " STATIC LOAD CASE 2 * 1.0 EXECUTE\n");
  // Load case 3: the squeeze, load case 1 of a cube with the squeeze's increments.
  std::string squeeze = strained_cube("\"x\"", -3e-5, -1e-5, 0.0, "");
  squeeze = squeeze.substr(squeeze.find("LOAD CASE 1"));
  squeeze = squeeze.substr(0, squeeze.find("LOAD CASE 2"));
  squeeze.replace(0, std::string("LOAD CASE 1 NAME \"pull\"").size(), "LOAD CASE 3 NAME \"squeeze\"");
  text.insert(text.find("SET NEWTON"), squeeze);
  ASSERT_EQ(run_wide(text), 0) << output;
  out = job_file("job.out");
  const auto stress = request_tables(out, "STRESS", 3);
  ASSERT_EQ(stress.size(), static_cast<size_t>(pulls + squeezes + shears)) << out.substr(0, 3000);
  const double fc = -30.0, b = 2.0 * std::sqrt(std::fabs(fc * kFt)), mu = (std::fabs(fc) - kFt) / b;
  // The strength of the intact directions: the law at the least crack strain 1e-10 over the band.
  const double Y = hordijk(1e-10 * 0.1);
  int capped = 0;
  double highest = 0.0;
  for (int k = pulls + squeezes + 1; k <= pulls + squeezes + shears; ++k) {
    const std::vector<double>& s = stress[k - 1].at({1, 1, 1});
    const double sn = std::max(s[0], s[1]);
    ASSERT_LT(sn, -1.0) << k;
    const double tc = std::fabs(sn) * mu + 0.25 * b, limit = Y + (tc - Y) * std::min(std::fabs(sn / fc), 1.0);
    highest = std::max(highest, s[3]);
    EXPECT_LE(s[3], limit + 1e-3 * kFt) << k;
    if (s[3] > limit - 1e-3 * kFt) ++capped;
  }
  EXPECT_GT(capped, 5);
  EXPECT_GT(highest, kFt + 0.3);
}

// The third material with the user-function softening (Kabele's and the user shear
// law): the function falls linearly from 1 to 0 at the crack strain 0.002 for a band of
// CHAR_SIZE_TENSION, here the brick's own length, so after cracking the bar carries
// ft (1 - e / 0.002), e its largest crack strain.
TEST_F(FractRankineConsoleTest, UserSofteningOfTheThirdMaterialFollowsItsFunction) {
  const int steps = 60;
  for (const char* type : {"ZK3DFractRankine3_Kabele", "ZK3DFractRankine3_wUser"}) {
    SCOPED_TRACE(type);
    std::string text = one_element_bar(std::string("\"") + type +
                                           "\" E 30000 MU 0.2 FT 3 TENSION_SOFT_HARD_FUNCTION 1 CHAR_SIZE_TENSION 0.1",
                                       "STEP ID 1 TO " + std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
    text = zk_console_test::replaced(
        text, "TASK DIMENSION 3\n",
        "TASK DIMENSION 3\nFUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 0.002 1 YVALUES 1 0 0\n");
    text = zk_console_test::replaced(text, "\"CRACKING_STATUS\"", "\"MAXIMAL_FRACT_STRAIN\"");
    ASSERT_EQ(run_wide(text), 0) << output;
    out = job_file("job.out");
    const auto stress = request_tables(out, "STRESS", 3), strain = request_tables(out, "MAXIMAL_FRACT_STRAIN", 3);
    ASSERT_EQ(stress.size(), static_cast<size_t>(steps));
    ASSERT_EQ(strain.size(), stress.size());
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(stress[k - 1].at({1, 1, 1})[0], kE * k * kStep / 0.1, 1e-5) << k;
    // In the step that opens the crack the law is scaled by the strength reduction of the
    // trial stress, whose lateral stresses are slightly tensile there (a factor a little
    // above 1); from the next step on the direction is cracked and the law holds exactly.
    int softening = 0;
    bool opened = false;
    for (int k = 6; k <= steps; ++k) {
      const double e = strain[k - 1].at({1, 1, 1})[0], s = stress[k - 1].at({1, 1, 1})[0];
      if (e < 1e-6) continue;
      if (!opened) {
        opened = true;
        EXPECT_GE(s, kFt * (1.0 - e / 0.002)) << k;
        EXPECT_LT(s, 1.01 * kFt * (1.0 - e / 0.002)) << k;
        continue;
      }
      ++softening;
      EXPECT_NEAR(s, kFt * (1.0 - e / 0.002), 1e-6 * kFt) << k;
    }
    EXPECT_GT(softening, 40);
    EXPECT_LT(stress.back().at({1, 1, 1})[0], 0.6 * kFt);
  }
}

// The third material's strength of an intact direction under lateral compression: the
// cube is stretched along x and squeezed along y in proportion (strain steps 1e-5 and
// -3e-5), so sigma_xx = 0.0833 k and sigma_yy = -0.9167 k after k elastic steps. The
// crack along x opens at the first step whose sigma_xx exceeds ft times the reduction
// 1 - 0.8 sigma_yy / fc of the default line (fc -30, 0.2 at fc): step 20 instead of the
// 37th of an unreduced strength, and the stress it keeps is at most the reduced strength.
TEST_F(FractRankineConsoleTest, LateralCompressionLowersTheCrackingStrength) {
  const double lambda = kE * 0.2 / (1.2 * 0.6), mu = kE / 2.4, dx = 1e-5, dy = -3e-5;
  const double sxx = (lambda + 2 * mu) * dx + lambda * dy, syy = lambda * dx + (lambda + 2 * mu) * dy;
  auto reduction = [](double s) { return 1.0 - 0.8 * s / -30.0; };
  int first = 0;
  for (int k = 1; first == 0; ++k)
    if (sxx * k > kFt * reduction(syy * k)) first = k;
  ASSERT_EQ(first, 20);
  ASSERT_LT(kFt / sxx, 37.0);
  const int steps = 25;
  const std::string text = zk_console_test::replaced(
      strained_cube("\"ZK3DFractRankine3_TARNO\" E 30000 MU 0.2 FT 3 GF 1e-4", dx, dy, 0.0,
                    "STEP ID 1 TO " + std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
      "\"FRACTURE_STRAIN\"", "\"CRACKING_STATUS\"");
  ASSERT_EQ(run_wide(text), 0) << output;
  out = job_file("job.out");
  const auto stress = request_tables(out, "STRESS", 3), status = request_tables(out, "CRACKING_STATUS", 3);
  ASSERT_EQ(stress.size(), static_cast<size_t>(steps));
  ASSERT_EQ(status.size(), stress.size());
  for (int k = 1; k < first; ++k) {
    const std::vector<double>& s = stress[k - 1].at({1, 1, 1});
    // Intact directions keep the crack modulus ft 1e10 in series: 1e-6 of E.
    EXPECT_NEAR(s[0], sxx * k, 1e-5 * std::fabs(sxx * k)) << k;
    EXPECT_NEAR(s[1], syy * k, 1e-5 * std::fabs(syy * k)) << k;
    EXPECT_EQ(status[k - 1].at({1, 1, 1})[1], 0.0) << k;  // D1 not cracked
  }
  // The first crack is the one along x at the predicted step, with at most the reduced strength.
  EXPECT_EQ(status[first - 1].at({1, 1, 1})[1], 1.0);
  EXPECT_LE(stress[first - 1].at({1, 1, 1})[0], kFt * reduction(syy * first) + 1e-9);
  EXPECT_LT(stress[first - 1].at({1, 1, 1})[0], 0.6 * kFt);
}

// Bad values of the second material's keywords end the run with the reader's message:
// a slope, length or viscosity that is not positive, a compressive strength that is not
// negative, and the fibre law's plateau opening of 0.
TEST_F(FractRankineConsoleTest, BadSecondMaterialParametersEndTheRun) {
  struct Case {
    const char* parameters;
    const char* message;
  };
  const Case cases[] = {
      {"\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 CR2 -1", "Illegal real number: -1"},
      {"\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 SCR 0", "Illegal real number: 0"},
      {"\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 VISCOSITY -5", "Illegal real number: -5"},
      {"\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 AGG_SIZE -0.02", "Illegal real number: -0.02"},
      {"\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 FC 30", "Syntax error reading ZELTO input"},
      {"\"ZK3DFractRankine3_TARNO\" E 30000 MU 0.2 FT 3 GF 1e-4 F_C 30", "Syntax error reading ZELTO input"},
      {"\"ZK3DFractRankine2_FRC\" E 30000 MU 0.2 FT 3 GF 1e-4 W_FF 0", "Illegal real number: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    EXPECT_EQ(run_job(one_element_bar(c.parameters, "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n")), 1);
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    EXPECT_EQ(out.find("Output data for request: STRESS"), std::string::npos);
  }
  // The same keywords with good values run.
  EXPECT_EQ(run_job(one_element_bar("\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 CR2 1e-6 SCR 0.02 "
                                    "VISCOSITY 1e10 AGG_SIZE 0.02 FC -30",
                                    "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n")),
            0)
      << msg;
}

// Unloading and reloading a crack of the second material: after cracking the bar is
// pulled back for three steps, so the crack stress falls below the strength and the
// direction reads "closing"; pulled on again it reloads on the crack's secant and, past
// the opening it had reached, opens further along the law and no longer reads closing.
TEST_F(FractRankineConsoleTest, ReopenedCrackIsNoLongerClosing) {
  const std::string text = one_element_bar("\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4",
                                           "STEP ID 1 TO 12 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                                           "STEP ID 13 TO 15 STATIC LOAD CASE 1 * -1.0 EXECUTE\n"
                                           "STEP ID 16 TO 30 STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
  ASSERT_EQ(run_job(zk_console_test::replaced(text, "\"CRACKING_STATUS\"",
                                              "\"CRACKING_STATUS\" \"MAXIMAL_FRACT_STRAIN\"")),
            0)
      << output << msg;
  const auto stress = request_tables(out, "STRESS", 3), status = request_tables(out, "CRACKING_STATUS", 3);
  const auto strain = request_tables(out, "MAXIMAL_FRACT_STRAIN", 3);
  ASSERT_EQ(stress.size(), 30u);
  ASSERT_EQ(status.size(), 30u);
  ASSERT_EQ(strain.size(), 30u);
  auto s = [&](int k) { return stress[k - 1].at({1, 1, 1})[0]; };
  auto flags = [&](int k) { return status[k - 1].at({1, 1, 1}); };
  // Cracked and opening at step 12: cracked, not closing.
  EXPECT_EQ(flags(12)[1], 1.0);
  EXPECT_EQ(flags(12)[3], 0.0);
  // Unloading lowers the stress and sets the closing flag; the largest crack strain stays.
  for (int k = 13; k <= 15; ++k) {
    EXPECT_LT(s(k), s(k - 1)) << k;
    EXPECT_EQ(flags(k)[3], 1.0) << k;
    EXPECT_EQ(strain[k - 1].at({1, 1, 1})[0], strain[11].at({1, 1, 1})[0]) << k;
  }
  // Back past the opening of step 12 the crack opens along the law again.
  const double reached = strain[11].at({1, 1, 1})[0];
  EXPECT_GT(strain.back().at({1, 1, 1})[0], reached);
  EXPECT_EQ(flags(30)[1], 1.0);
  EXPECT_EQ(flags(30)[3], 0.0);
  EXPECT_NEAR(s(30), hordijk(0.1 * strain.back().at({1, 1, 1})[0]), 1e-3 * kFt);
}

// Rate factors of the second material's strength: with RATE 1 each committed step
// stores 1 + CR2 ln(2 v / CR1) for the crack-rate v = SCR de / dt of its strain
// increment (above the reference rate CR1), and the next step opens a crack only when
// 0.99 sigma exceeds ft times that factor. Steps of a microsecond with CR2 0.05 let the
// bar carry about 1.2 ft elastically; steps of a day, or RATE 0, crack it at the first
// step whose 0.99 sigma exceeds ft. The viscosity is so high that nothing creeps.
TEST_F(FractRankineConsoleTest, FastLoadingRaisesTheCrackingStrength) {
  const double e = kStep / 0.1, cr2 = 0.05, cr1 = 0.0085, scr = 0.02;
  struct Case {
    const char* rate;
    double seconds;
  };
  for (const Case c : {Case{"1", 1e-6}, Case{"1", 86400.0}, Case{"0", 1e-6}}) {
    SCOPED_TRACE(std::string("RATE ") + c.rate + " dt " + number(c.seconds));
    const double v = scr * e / c.seconds;
    const double factor = c.rate[0] == '1' && 2.0 * v > cr1 ? 1.0 + cr2 * std::log(2.0 * v / cr1) : 1.0;
    int first = 0;
    for (int k = 1; first == 0; ++k)
      if (0.99 * kE * e * k > kFt * (k == 1 ? 1.0 : factor)) first = k;
    const std::string material = std::string("\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 RATE ") +
                                 c.rate + " CR2 " + number(cr2) + " SCR " + number(scr) + " VISCOSITY 1e20";
    ASSERT_EQ(run_job(one_element_bar(material, "SET TRANSIENT TIME INCREMENT " + number(c.seconds / 86400.0) +
                                                    "\nSTEP ID 1 TO 10 STATIC LOAD CASE 1 * 1.0 EXECUTE\n")),
              0)
        << output << msg;
    const auto stress = request_tables(out, "STRESS", 3), status = request_tables(out, "CRACKING_STATUS", 3);
    ASSERT_EQ(stress.size(), 10u);
    ASSERT_EQ(status.size(), 10u);
    for (int k = 1; k < first; ++k) {
      EXPECT_NEAR(stress[k - 1].at({1, 1, 1})[0], kE * e * k, 1e-4 * kE * e * k) << k;
      EXPECT_EQ(status[k - 1].at({1, 1, 1})[1], 0.0) << k;
    }
    EXPECT_EQ(status[first - 1].at({1, 1, 1})[1], 1.0) << first;
    EXPECT_LE(stress[first - 1].at({1, 1, 1})[0], kFt + 1e-9);
  }
}

// A model stored in the middle of the softening path and restored goes on exactly as
// the run that never stopped: the crack states (strains, directions, moduli, status
// words, strengths, rate factors) and the materials' own parameters come back from the
// archive digit for digit, for the second and third materials, the fibre material and
// the fracture-plastic concretes that embed the second (the reference one, its second
// name and the fibre-reinforced one).
TEST_F(FractRankineConsoleTest, RestoredModelContinuesThePathExactly) {
  const char* const materials[] = {
      "\"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4 SUBSTEPS_PER_FT 7 MAX_SUBSTEPS 4 FIXED 0.9",
      "\"ZK3DFractRankine3_TARNO\" E 30000 MU 0.2 FT 3 GF 1e-4 MAX_TENSILE_STRENGTH_RED 0.4",
      "\"ZK3DFractRankine2_FRC\" E 30000 MU 0.2 FT 3 GF 1e-4 G_FF 5e-5 W_FF 1e-4",
      "\"ZK3DNonLinCementitious2\" E 30000 MU 0.2 FT 3 GF 1e-4 FC -30 FC0 -20 EPS_CP -1e-3 WD -5e-3",
      "\"ZK3DNonLinCementitiousM2v2\" E 30000 MU 0.2 FT 3 GF 1e-4 FC -30 FC0 -20 EPS_CP -1e-3 WD -5e-3",
      "\"ZK3DNonLinCementitious2MaterialFRC\" E 30000 MU 0.2 FT 3 GF 1e-4 FC -30 FC0 -20 G_FF 5e-5 W_FF 1e-4",
  };
  for (const char* material : materials) {
    SCOPED_TRACE(material);
    ASSERT_EQ(run_wide(one_element_bar(material, "STEP ID 1 TO 30 STATIC LOAD CASE 1 * 1.0 EXECUTE\n")), 0) << output;
    const auto straight = request_tables(job_file("job.out"), "STRESS", 3);
    ASSERT_EQ(straight.size(), 30u);
    // The archive in the job's own folder, so that runs beside this one never share it.
    const std::string archive = "\"" + (folder / "fr.arch").string() + "\"\n";
    ASSERT_EQ(run_wide(one_element_bar(material, "STEP ID 1 TO 15 STATIC LOAD CASE 1 * 1.0 EXECUTE\nSTORE TO " +
                                                     archive + "RESTORE FROM " + archive +
                                                     "STEP ID 16 TO 30 STATIC LOAD CASE 1 * 1.0 EXECUTE\n")),
              0)
        << output;
    const auto restored = request_tables(job_file("job.out"), "STRESS", 3);
    ASSERT_GE(restored.size(), 15u);
    // Cracked and softening by the store.
    EXPECT_LT(straight[14].at({1, 1, 1})[0], 0.9 * kFt);
    for (size_t k = 0; k < 15; ++k)
      EXPECT_EQ(restored[restored.size() - 15 + k], straight[15 + k]) << "step " << 16 + k;
  }
}

// The cracking bar of two elements on one and on eight threads: the printed stresses,
// status words and crack widths are the same, digit for digit.
TEST_F(FractRankineConsoleTest, OneAndEightThreadsGiveTheSameResults) {
  const std::string text =
      bar({0.05, 0.05}) + "OUTPUT NAME \"W\" LOCATION ELEMENT_NODES DATA LIST \"CRACK_WIDTH\" END\n";
  std::vector<std::map<std::vector<int>, std::vector<double>>> tables[2];
  for (int run_index = 0; run_index < 2; ++run_index) {
    const int threads = run_index == 0 ? 1 : 8;
    SCOPED_TRACE(threads);
    ASSERT_EQ(run_job("NUM_THREADS " + std::to_string(threads) + "\n" + text), 0) << output << msg;
    for (const auto& table : request_tables(out, "STRESS", 3)) tables[run_index].push_back(table);
    for (const auto& table : request_tables(out, "CRACKING_STATUS", 3)) tables[run_index].push_back(table);
    tables[run_index].push_back(request_table(out, "CRACK_WIDTH", 3));
    EXPECT_FALSE(tables[run_index].back().empty()) << out;
  }
  EXPECT_EQ(tables[0], tables[1]);
}

// The second material shared by a brick pulled across its thin side (a crack normal to
// z) and by a row of held trusses, whose reduced secant stiffness the element loop asks
// for beside the brick's response. Asking for it leaves the material as it is, so the
// brick cracks at the strength and softens along the law on one and on eight threads
// alike, digit for digit.
TEST_F(FractRankineConsoleTest, ReducedStiffnessBesideTheBrickLeavesEightThreadsAsOne) {
  const double h = 0.1, step = 2e-6;
  const int steps = 40, trusses = 400;
  std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZK3DFractRankine2_wHordijk\" E 30000 MU 0.2 FT 3 GF 1e-4\n"
      "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
      "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\nGEOMETRY ID 2 NAME \"bar\" TYPE \"Truss\" AREA 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 2\n"
      "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 1 0 4 1 1 0 5 0 0 " + number(h) + " 6 1 0 " + number(h) + " 7 0 1 " +
      number(h) + " 8 1 1 " + number(h);
  for (int n = 0; n <= trusses; ++n) text += " " + std::to_string(101 + n) + " " + number(0.01 * n) + " 5 0";
  text += "\nELEMENT GROUP 1 INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2\n";
  for (int e = 0; e < trusses; ++e)
    text += "ELEMENT GROUP 2 INCIDENCES NNODES 2 " + std::to_string(2 + e) + " " + std::to_string(101 + e) + " " +
            std::to_string(102 + e) + "\n";
  text += "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE";
  auto hold = [&](int node, int dof, double value) {
    text += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
  };
  for (int n : {1, 3, 5, 7}) hold(n, 1, 0.0);
  for (int n : {1, 2, 5, 6}) hold(n, 2, 0.0);
  for (int n : {1, 2, 3, 4}) hold(n, 3, 0.0);
  for (int n : {5, 6, 7, 8}) hold(n, 3, step);
  for (int n = 0; n <= trusses; ++n)
    for (int dof = 1; dof <= 3; ++dof) hold(101 + n, dof, 0.0);
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 200\n"
      "SET DISPLACEMENT ERROR 1e-8 RESIDUAL ERROR 1e-8 ABSOLUTE RESIDUAL ERROR 1e-10 ENERGY ERROR 1e-12\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n"
      "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"CRACKING_STATUS\" END\n"
      "STEP ID 1 TO " + std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  std::vector<std::map<std::vector<int>, std::vector<double>>> tables[2];
  for (int run_index = 0; run_index < 2; ++run_index) {
    const int threads = run_index == 0 ? 1 : 8;
    SCOPED_TRACE(threads);
    ASSERT_EQ(run_job("NUM_THREADS " + std::to_string(threads) + "\n" + text), 0) << output << msg;
    for (const auto& table : request_tables(out, "STRESS", 3)) tables[run_index].push_back(table);
    for (const auto& table : request_tables(out, "CRACKING_STATUS", 3)) tables[run_index].push_back(table);
    ASSERT_EQ(tables[run_index].size(), static_cast<size_t>(2 * steps)) << out.substr(0, 3000);
  }
  // sigma_zz of the brick: elastic, up to the strength (1 % beyond it), then softening
  // along the law of the opening over the band h.
  std::vector<double> s;
  for (int k = 0; k < steps; ++k) s.push_back(tables[0][static_cast<size_t>(k)].at({1, 1, 1})[2]);
  const double peak = *std::max_element(s.begin(), s.end());
  EXPECT_GE(peak, kFt * (1.0 - 1e-4));
  EXPECT_LE(peak, 1.05 * kFt);
  for (int k = 10; k <= steps; ++k) {
    const double w = (k * step / h - s[static_cast<size_t>(k - 1)] / kE) * h;
    EXPECT_NEAR(s[static_cast<size_t>(k - 1)], hordijk(w), 0.03 * kFt) << k;
  }
  EXPECT_TRUE(tables[0] == tables[1]) << "one and eight threads";
}

}  // namespace
