// Pushovers in equilibrium, checked from the engine's own output tables that the batch
// assessment keeps beside the project (the .csv series and the .inp of each analysis),
// not from the program's evaluation: the bundled house and a four-storey block of two
// modules. At every saved lateral step:
//   - every masonry and lintel member: V L = M1 + M2 in its plane of bending;
//   - the lateral load applied at the masters against the sum of the support reactions
//     (the base shear), and each storey's pier shears (cut at mid-height) against the
//     load above the cut;
//   - the applied vertical load against the vertical reactions;
//   - the overturning moment about the base of the applied loads (at their displaced
//     positions) against that of the reactions;
// the base shear within 1 % of the lateral force (past a collapse, 0.2 % of the peak
// lateral force), each storey's shear within 1 % of the lateral force and the moment within
// 1 % of the lateral force times the building's height (past the collapse, when the force
// has fallen below 0.6 of its peak, both keep the tolerance they had there: 1 % of 0.6 of
// the peak lateral force), the vertical load within 2 % of itself. Every saved step
// counts: a try that found no equilibrium is taken back and leaves no row. Each base-shear
// curve may not come back to its peak once it has dropped below 90 % of it: a masonry
// member that has reached its resistance or its drift limit does not recover it. Every
// curve ends with its ultimate limit state decided (OK or FAIL), or with the run's word
// that a step found no equilibrium and the run ended at the step before it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/RunProgram.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples";
const fs::path kBuildings = fs::path(ZK_TEST_INPUTS) / "Buildings";

std::string text_of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using Table = std::vector<std::vector<double>>;  // rows: Id, Time, Step, values

// The monitor series of a .csv file by name (without "MONITOR_SET_2_"); "NaN" and "---"
// read as NaN.
std::map<std::string, Table> series_of(const std::string& csv) {
  std::map<std::string, Table> all;
  std::istringstream lines(csv);
  Table* table = nullptr;
  const std::string head = "Output data for request ; MONITOR_SET_2_";
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, head.size(), head) == 0) {
      const std::string name = line.substr(head.size(), line.find(' ', head.size()) - head.size());
      table = &all[name];
      continue;
    }
    if (table == nullptr) continue;
    std::vector<double> row;
    std::istringstream cells(line);
    bool numeric = true;
    for (std::string cell; std::getline(cells, cell, ';');) {
      const size_t a = cell.find_first_not_of(' ');
      if (a == std::string::npos) continue;
      cell = cell.substr(a, cell.find_last_not_of(' ') - a + 1);
      char* end = nullptr;
      const double v = std::strtod(cell.c_str(), &end);
      if (end != nullptr && *end == '\0') row.push_back(v);
      else if (cell == "NaN" || cell == "---" || cell == "-NaN") row.push_back(NAN);
      else numeric = false;
    }
    if (numeric && row.size() >= 4) table->push_back(row);
  }
  return all;
}

using Vec = std::array<double, 3>;
Vec operator+(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec operator-(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec scaled(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
Vec unit(const Vec& a) { return scaled(a, 1.0 / norm(a)); }

// What the test needs of the engine input: nodes, the beam members with their local z
// direction, the vertical and lateral loads, the supports.
struct Input {
  std::map<int, Vec> nodes;
  struct Member {
    int group, id, a, b;
    Vec local_z;
  };
  std::vector<Member> members;
  std::map<int, double> vertical;  // node -> load along Z
  std::map<int, double> pattern;   // node -> lateral pattern value
  int direction = 0;               // 1 X, 2 Y
  std::vector<int> supports;
};

Input input_of(const std::string& inp) {
  Input in;
  const std::regex node(R"(\n(\d+) NCOORDS 6\s+(\S+) (\S+) (\S+))");
  for (std::sregex_iterator i(inp.begin(), inp.end(), node), e; i != e; ++i)
    in.nodes[std::stoi((*i)[1])] = {std::stod((*i)[2]), std::stod((*i)[3]), std::stod((*i)[4])};
  std::map<int, Vec> local_z;
  const std::regex geometry(R"(GEOMETRY ID (\d+)[^;]*?LOCAL Z AXIS DIR_X (\S+) DIR_Y (\S+) DIR_Z (\S+))");
  for (std::sregex_iterator i(inp.begin(), inp.end(), geometry), e; i != e; ++i)
    local_z[std::stoi((*i)[1])] = {std::stod((*i)[2]), std::stod((*i)[3]), std::stod((*i)[4])};
  // Groups of the 3D beam element type (TYPE 1), one member each.
  const std::regex group(R"(ELEMENT GROUP ID (\d+) NAME "[^"]*" TYPE 1 MATERIAL \d+ GEOMETRY (\d+)\s*\n\s*ELEMENT INCIDENCES\s*\n\s*(\d+)\s+(\d+)\s+(\d+))");
  for (std::sregex_iterator i(inp.begin(), inp.end(), group), e; i != e; ++i)
    in.members.push_back({std::stoi((*i)[1]), std::stoi((*i)[3]), std::stoi((*i)[4]), std::stoi((*i)[5]),
                          local_z[std::stoi((*i)[2])]});
  auto load_case = [&](const char* name) {
    const size_t at = inp.find(std::string("NAME \"") + name + "\"");
    return at == std::string::npos ? std::string() : inp.substr(at, inp.find("\n ;", at) - at);
  };
  const std::regex load(R"(LOAD SIMPLE NODE (\d+) DOF (\d+) VALUE (\S+))");
  const std::string vertical = load_case("VERTICAL LOADS");
  for (std::sregex_iterator i(vertical.begin(), vertical.end(), load), e; i != e; ++i)
    if (std::stoi((*i)[2]) == 3) in.vertical[std::stoi((*i)[1])] += std::stod((*i)[3]);
  const std::string lateral = load_case("HORIZONTAL LOADS");
  for (std::sregex_iterator i(lateral.begin(), lateral.end(), load), e; i != e; ++i) {
    in.pattern[std::stoi((*i)[1])] = std::stod((*i)[3]);
    in.direction = std::stoi((*i)[2]);
  }
  const std::regex supports(R"(SELECTION "REACTIONS" LIST ([\d ]+);)");
  std::smatch m;
  if (std::regex_search(inp, m, supports)) {
    std::istringstream ids(m[1].str());
    for (int id; ids >> id;) in.supports.push_back(id);
  }
  return in;
}

// The limit-state words of the last step that stays (a step tried again after a load
// reduction is printed once per try; a try the model was brought back from is followed by
// the restore notice): ULS and DLS of the PUSHOVER_ANALYSIS rows.
std::pair<std::string, std::string> last_limit_states(const std::string& out) {
  std::map<int, std::pair<std::string, std::string>> words;
  std::istringstream lines(out);
  int last = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("restored from the file") != std::string::npos && last >= 0) words.erase(last);
    std::istringstream cells(line);
    std::string name, label, uls, dls, skip;
    int step = 0;
    if (!(cells >> name >> label >> step) || name != "PUSHOVER_ANALYSIS" || label != "Step:") continue;
    cells >> skip >> skip >> skip >> skip >> skip >> uls;  // Iteration: n Time: t, a word, ULS
    for (int k = 0; k < 3; ++k) cells >> dls;             // two values, then DLS
    words[step] = {uls, dls};
    last = step;
  }
  return words.empty() ? std::pair<std::string, std::string>{} : words.rbegin()->second;
}

struct Building {
  const char* name;
  fs::path project;
};

std::ostream& operator<<(std::ostream& os, const Building& b) { return os << b.name; }

class PushoverEquilibrium : public ::testing::TestWithParam<Building> {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_equilibrium_" + std::string(GetParam().name) + "_" +
                                          std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    stem = GetParam().project.stem().string();
    fs::copy_file(GetParam().project, folder / GetParam().project.filename());
    fs::permissions(folder / GetParam().project.filename(), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
    status = zk::platform::run_program(ZK_BIN_DIR "/Morvane",
                                       {(folder / GetParam().project.filename()).string(), "/batch_execute",
                                        "/backupinpoutfiles"},
                                       &log);
  }
  void TearDown() override {
    if (!std::getenv("MV_KEEP")) fs::remove_all(folder);
  }
  fs::path folder;
  std::string stem;
  int status = -1;
  std::string log;
};

// The storey cuts: halfway between the levels of the lateral loads (the storeys'
// masters), the first between the supports and the lowest level.
std::vector<double> storey_cuts(const Input& in) {
  std::vector<double> levels;
  for (const auto& [node, value] : in.pattern) levels.push_back(in.nodes.at(node)[2]);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end(), [](double a, double b) { return std::fabs(a - b) < 1e-3; }),
               levels.end());
  double below = 1e30;
  for (int node : in.supports) below = std::min(below, in.nodes.at(node)[2]);
  std::vector<double> cuts;
  for (double level : levels) {
    cuts.push_back((below + level) / 2.0);
    below = level;
  }
  return cuts;
}

// The building's height: from the supports to the highest level of the lateral loads.
double building_height(const Input& in) {
  double top = -1e30, bottom = 1e30;
  for (const auto& [node, value] : in.pattern) top = std::max(top, in.nodes.at(node)[2]);
  for (int node : in.supports) bottom = std::min(bottom, in.nodes.at(node)[2]);
  return top - bottom;
}

// The limit state is decided, OK or FAIL, on a curve that ends at its force drop: no step
// of it was found in no equilibrium and taken back.
void expect_decided(const std::string& state, const std::string& msg) {
  EXPECT_TRUE(state == "OK" || state == "FAIL") << "the limit state is " << state;
  EXPECT_EQ(msg.find("state before the step and the analysis ends there"), std::string::npos)
      << "the curve ends at a step taken back";
}

TEST_P(PushoverEquilibrium, EverySavedStepOfTheSixteenPushoversIsInBalance) {
  ASSERT_EQ(status, 0) << log;
  int checked_steps = 0;
  for (int kind = 1; kind <= 16; ++kind) {
    char base[96];
    std::snprintf(base, sizeof base, "%s_%02d", stem.c_str(), kind);
    SCOPED_TRACE(base);
    const fs::path at = folder / stem / base;
    const Input in = input_of(text_of(at.string() + ".inp"));
    const auto series = series_of(text_of(at.string() + ".csv"));
    const auto [uls, dls] = last_limit_states(text_of(at.string() + ".out"));
    expect_decided(uls, text_of(at.string() + ".msg"));
    ASSERT_TRUE(in.direction == 1 || in.direction == 2);
    ASSERT_FALSE(in.members.empty());
    ASSERT_FALSE(in.supports.empty());
    const int D = in.direction;  // component index 0-based: D - 1
    const std::vector<double> cuts = storey_cuts(in);
    ASSERT_GE(cuts.size(), 2u);
    const double H = building_height(in);
    const auto& curve = series.at("LD_DIAGRAM_VALUE_Y");
    ASSERT_GE(curve.size(), 4u);

    auto displaced = [&](int node, size_t row) {
      const auto it = series.find("DISPLACEMENTS_AT_NODE_" + std::to_string(node));
      Vec p = in.nodes.at(node);
      if (it != series.end() && row < it->second.size() && it->second[row].size() >= 6)
        for (int k = 0; k < 3; ++k)
          if (std::isfinite(it->second[row][3 + k])) p[k] += it->second[row][3 + k];
      return p;
    };
    // The moment about the horizontal axis normal to the push through the origin, as the
    // lateral load gives it a positive sign: X push about Y (z Fx - x Fz), Y push about
    // -X (z Fy - y Fz).
    auto overturning = [&](const Vec& r, const Vec& f) { return r[2] * f[D - 1] - r[D - 1] * f[2]; };

    std::vector<double> base_shear;
    // The largest misfits of the analysis, as shares of the lateral force (storeys and
    // moment: of the basis of their tolerance, times the height for the moment).
    double worst_h = 0.0, worst_moment = 0.0, worst_member = 0.0;
    std::vector<double> worst_storey(cuts.size(), 0.0);
    double peak_force = 0.0, peak_lateral = 0.0;
    bool collapsed = false;  // the force fell below 0.6 of its peak
    for (size_t row = 2; row < curve.size(); ++row) {
      const int step = static_cast<int>(curve[row][2]);
      if (step < 2) continue;
      SCOPED_TRACE("step " + std::to_string(step));
      ++checked_steps;
      peak_force = std::max(peak_force, std::fabs(curve[row][3]));
      collapsed = collapsed || std::fabs(curve[row][3]) < 0.6 * peak_force;
      // Applied lateral load, above the upper storey's cut and in all.
      double lateral = 0.0, applied_moment = 0.0;
      std::vector<double> above(cuts.size(), 0.0);  // the lateral load above each cut
      for (const auto& [node, value] : in.pattern) {
        const Table& t = series.at("LATERAL_LOADS_AT_NODE_" + std::to_string(node));
        ASSERT_LT(row, t.size());
        const double f = t[row][3 + D - 1];
        ASSERT_TRUE(std::isfinite(f));
        // Past the collapse the leaning storeys may need the pattern pulled back.
        if (!collapsed) EXPECT_GT(f * value, 0.0) << "the pattern's direction";
        Vec force{0, 0, 0};
        force[D - 1] = f;
        const Vec r = displaced(node, row);
        lateral += f;
        for (size_t c = 0; c < cuts.size(); ++c)
          if (in.nodes.at(node)[2] > cuts[c]) above[c] += f;
        applied_moment += overturning(r, force);
      }
      // Past the collapse the pattern may carry next to nothing.
      if (!collapsed) ASSERT_GT(std::fabs(lateral), 1.0);
      double vertical = 0.0;
      for (const auto& [node, value] : in.vertical) {
        vertical += value;
        applied_moment += overturning(displaced(node, row), Vec{0, 0, value});
      }
      // Reactions: forces and moments of the supports (at their places).
      double reaction_h = 0.0, reaction_v = 0.0, reaction_moment = 0.0;
      for (int node : in.supports) {
        const Table& t = series.at("REACTIONS_AT_NODE_" + std::to_string(node));
        ASSERT_LT(row, t.size());
        const std::vector<double>& r = t[row];
        const Vec force{r[3], r[4], r[5]};
        reaction_h += force[D - 1];
        reaction_v += force[2];
        // Moment component about the axis of `overturning`: M_y for X, -M_x for Y.
        reaction_moment += overturning(in.nodes.at(node), force) + (D == 1 ? r[7] : -r[6]);
      }
      // Past a collapse the force left is a small residue of the peak: its misfit is
      // measured against a fifth of a percent of the peak lateral force reached.
      peak_lateral = std::max(peak_lateral, std::fabs(lateral));
      const double tol = std::max(0.01 * std::fabs(lateral), 0.002 * peak_lateral);
      // Storey shears and the overturning moment: 1 % of the lateral force (times the
      // height), and past the collapse what that was at the collapse. There the moment
      // left is mostly the gravity on the displaced storeys.
      const double basis = collapsed ? std::max(std::fabs(lateral), 0.6 * peak_lateral) : std::fabs(lateral);
      const double storey_tol = 0.01 * basis, moment_tol = 0.01 * basis * H;
      worst_h = std::max(worst_h, std::fabs(lateral + reaction_h) / basis);
      worst_moment = std::max(worst_moment, std::fabs(applied_moment + reaction_moment) / (basis * H));
      // The lateral residual of a converged step stays within the tolerance above.
      EXPECT_NEAR(lateral + reaction_h, 0.0, tol)
          << "horizontal: lateral " << lateral << ", reactions " << reaction_h;
      EXPECT_NEAR(vertical + reaction_v, 0.0, 0.02 * std::fabs(vertical)) << "vertical";
      EXPECT_NEAR(applied_moment + reaction_moment, 0.0, moment_tol)
          << "overturning: applied " << applied_moment << ", reactions " << reaction_moment
          << ", lateral force times height " << std::fabs(lateral) * H;

      // Members: V L = M1 + M2 (local), and the storey shears at the cuts from the pier
      // forces at their upper nodes in global components.
      std::vector<double> storey(cuts.size(), 0.0);
      for (const Input::Member& m : in.members) {
        const std::string name = "BEAM_FORCES_AT_GROUP_" + std::to_string(m.group) + "_ELEMENT_" + std::to_string(m.id);
        const Table& t = series.at(name);
        ASSERT_LT(row, t.size());
        const std::vector<double>& f = t[row];
        ASSERT_EQ(f.size(), 15u) << name;
        // Columns: node 1 (section forces, the negated end-1 nodal forces) F_x F_y F_z M_x
        // M_y M_z, node 2 (the end-2 nodal forces) the same.
        const Vec pa = displaced(m.a, row), pb = displaced(m.b, row);
        const double L = norm(pb - pa);
        const double Vy = f[4], Vz = f[5], My1 = f[7], Mz1 = f[8], My2 = f[13], Mz2 = f[14];
        const double scale = std::max({std::fabs(Vz) * L, std::fabs(My2 - My1), std::fabs(Vy) * L,
                                       std::fabs(Mz1 - Mz2), 1.0});
        worst_member = std::max({worst_member, std::fabs(Vz * L - (My2 - My1)) / scale,
                                 std::fabs(Vy * L - (Mz1 - Mz2)) / scale});
        EXPECT_NEAR(Vz * L, My2 - My1, 0.02 * scale) << name << " x-z plane";
        EXPECT_NEAR(Vy * L, Mz1 - Mz2, 0.02 * scale) << name << " x-y plane";
        // The local frame of the displaced chord: x along it, y = z0 x x, z = x x y.
        const Vec ex = unit(pb - pa), ey = unit(cross(m.local_z, ex)), ez = cross(ex, ey);
        const bool a_upper = in.nodes.at(m.a)[2] > in.nodes.at(m.b)[2];
        // The element's nodal force at its upper node: end 2 as printed, end 1 negated.
        const double s = a_upper ? -1.0 : 1.0;
        const int at = a_upper ? 3 : 9;
        const Vec upper = scaled(ex, s * f[at]) + scaled(ey, s * f[at + 1]) + scaled(ez, s * f[at + 2]);
        const double z_low = std::min(in.nodes.at(m.a)[2], in.nodes.at(m.b)[2]);
        const double z_high = std::max(in.nodes.at(m.a)[2], in.nodes.at(m.b)[2]);
        for (size_t c = 0; c < cuts.size(); ++c)
          if (z_low < cuts[c] && z_high > cuts[c]) storey[c] += upper[D - 1];
      }
      for (size_t c = 0; c < cuts.size(); ++c) {
        worst_storey[c] = std::max(worst_storey[c], std::fabs(storey[c] - above[c]) / basis);
        // A storey's shear, summed from its piers' end forces.
        EXPECT_NEAR(storey[c], above[c], storey_tol) << "shear of storey " << c + 1;
      }
      base_shear.push_back(std::fabs(curve[row][3]));
    }
    std::string storeys;
    for (size_t c = 0; c < cuts.size(); ++c) {
      char one[32];
      std::snprintf(one, sizeof one, "%s%.2f", c == 0 ? "" : " / ", 100.0 * worst_storey[c]);
      storeys += one;
    }
    std::printf("%s: largest misfit of the lateral force: base shear %.2f %%, storey shears (storeys 1 up) %s %%, "
                "overturning %.2f %% of the force times the height, members' V L - (M1 + M2) %.3f %%\n",
                base, 100.0 * worst_h, storeys.c_str(), 100.0 * worst_moment, 100.0 * worst_member);
    // No return to the peak after a drop below 90 % of the force reached so far.
    double reached = 0.0;
    bool dropped = false;
    for (size_t i = 0; i < base_shear.size(); ++i) {
      if (dropped) EXPECT_LT(base_shear[i], 0.99 * reached) << "the curve rises back at point " << i;
      if (base_shear[i] < 0.9 * reached) dropped = true;
      reached = std::max(reached, base_shear[i]);
    }
  }
  EXPECT_GT(checked_steps, 16 * 8);
}

// A building entered through the pages (an L-shaped house with a wing, three storeys,
// windows with lintels, rigid links at the wall junctions): each pushover decides both
// its limit states on a curve that ends at its force drop.
using PushoverVerdict = PushoverEquilibrium;

TEST_P(PushoverVerdict, EveryPushoverDecidesItsLimitStates) {
  ASSERT_EQ(status, 0) << log;
  for (int kind = 1; kind <= 16; ++kind) {
    char base[96];
    std::snprintf(base, sizeof base, "%s_%02d", stem.c_str(), kind);
    SCOPED_TRACE(base);
    const std::string at = (folder / stem / base).string();
    const auto [uls, dls] = last_limit_states(text_of(at + ".out"));
    const std::string msg = text_of(at + ".msg");
    expect_decided(uls, msg);
    expect_decided(dls, msg);
  }
}

// A house symmetric about the plane x = 3 m, with RC lintels over its windows: analyses
// that are images of each other under x -> -x (the push along X reversed, or the
// eccentricity along x reversed for a push along Y) give the same capacity curve. At each
// saved point of the one, the other's force at that displacement (interpolated between
// its saved points) lies within 1 % of the larger peak force of the two; and the curves
// reach equally far, so that a short overlap cannot hide a difference.
using PushoverMirrorImages = PushoverEquilibrium;

// The saved points of a curve: |displacement|, |base shear|.
std::vector<std::pair<double, double>> capacity_curve(const fs::path& csv) {
  const auto series = series_of(text_of(csv));
  const Table& x = series.at("LD_DIAGRAM_VALUE_X");
  const Table& y = series.at("LD_DIAGRAM_VALUE_Y");
  std::vector<std::pair<double, double>> points;
  for (size_t row = 0; row < x.size() && row < y.size(); ++row)
    if (std::isfinite(x[row][3]) && std::isfinite(y[row][3]))
      points.emplace_back(std::fabs(x[row][3]), std::fabs(y[row][3]));
  return points;
}

// The force of a curve at displacement d, linear between its points; NaN outside them.
double force_at(const std::vector<std::pair<double, double>>& curve, double d) {
  for (size_t i = 1; i < curve.size(); ++i) {
    const auto [d0, f0] = curve[i - 1];
    const auto [d1, f1] = curve[i];
    if (d >= std::min(d0, d1) && d <= std::max(d0, d1))
      return d1 == d0 ? std::max(f0, f1) : f0 + (f1 - f0) * (d - d0) / (d1 - d0);
  }
  return NAN;
}

TEST_P(PushoverMirrorImages, MirrorImageAnalysesGiveTheSameCurve) {
  ASSERT_EQ(status, 0) << log;
  const std::pair<int, int> pairs[] = {{1, 5}, {2, 6}, {3, 7}, {4, 8}, {9, 11}, {10, 12}, {13, 15}, {14, 16}};
  auto curve_of = [&](int kind) {
    char base[96];
    std::snprintf(base, sizeof base, "%s_%02d.csv", stem.c_str(), kind);
    return capacity_curve(folder / stem / base);
  };
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE("analyses " + std::to_string(a) + " and " + std::to_string(b));
    const auto first = curve_of(a), second = curve_of(b);
    ASSERT_GE(first.size(), 4u);
    ASSERT_GE(second.size(), 4u);
    double f_max = 0.0;
    for (const auto& curve : {first, second})
      for (const auto& [d, f] : curve) f_max = std::max(f_max, f);
    double worst = 0.0, worst_at = 0.0;
    for (const auto& [d, f] : first) {
      const double g = force_at(second, d);
      if (std::isfinite(g) && std::fabs(f - g) > worst) worst = std::fabs(f - g), worst_at = d;
    }
    EXPECT_LE(worst, 0.01 * f_max) << "largest difference " << 100.0 * worst / f_max << " % of F_max at "
                                   << 1000.0 * worst_at << " mm";
    EXPECT_NEAR(first.back().first, second.back().first, 0.01 * std::max(first.back().first, second.back().first))
        << "the curves end at different displacements";
  }
}

INSTANTIATE_TEST_SUITE_P(Buildings, PushoverMirrorImages,
                         ::testing::Values(Building{"SymmetricHouse3_lintels",
                                                    kBuildings / "SymmetricHouse3_lintels.mrv"}),
                         [](const ::testing::TestParamInfo<Building>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Buildings, PushoverVerdict, ::testing::Values(Building{"LHouse3", kBuildings / "LHouse3.mrv"}),
                         [](const ::testing::TestParamInfo<Building>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Buildings, PushoverEquilibrium,
                         ::testing::Values(Building{"TwoStoreyHouse", kExamples / "TwoStoreyHouse.mrv"},
                                           Building{"Block4x2", kBuildings / "Block4x2.mrv"},
                                           Building{"LHouse3", kBuildings / "LHouse3.mrv"}),
                         [](const ::testing::TestParamInfo<Building>& info) { return std::string(info.param.name); });

}  // namespace
