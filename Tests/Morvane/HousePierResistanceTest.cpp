// The strengths of the masonry piers and spandrels that the bundled house's verdict rests on, checked
// by hand from the engine's own tables that the batch assessment keeps beside the project
// (the .inp and the .csv series of each pushover), not from the program's evaluation.
// For every pier and spandrel of the sixteen pushovers, at every saved step and at both ends, from
// the wall's length and thickness, the masonry of the engine input and the axial force
// the engine reports:
//   - the printed in-plane shear resistance is the bed-joint sliding of the compressed
//     length, f_v = f_v0 + mu N / (D' t) at most f_vlt, at the section's moment (the
//     check takes the acting moment, at most its resistance, and the table prints the
//     limited one: the resistance lies between the sliding at the two);
//   - a member in the plane of the push that sits at its rocking moment has the moment of
//     the rectangular stress block read on the straight chords of the engine's diagram,
//     within 2.5 % (the 3-degree grid blends in the diagram turned by 3 degrees, since
//     the accidental eccentricity out of the plane, 0.05 t N, turns the moment by 0.3 to
//     4 degrees), and never above the stress block's parabola;
//   - a section printed at its sliding resistance carries the shear bit of its end in the
//     status word, which the shear drift limit reads.
#include <gtest/gtest.h>
#include <unistd.h>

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

#include "MasonryPierHand.h"
#include "Platform/RunProgram.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProject = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";

std::string text_of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using Table = std::vector<std::vector<double>>;  // rows: Id, Time, Step, values

// The monitor series of a .csv file by name (without "MONITOR_SET_2_"); "NaN" reads as NaN.
std::map<std::string, Table> series_of(const std::string& csv) {
  std::map<std::string, Table> all;
  std::istringstream lines(csv);
  Table* table = nullptr;
  const std::string head = "Output data for request ; MONITOR_SET_2_";
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, head.size(), head) == 0) {
      table = &all[line.substr(head.size(), line.find(' ', head.size()) - head.size())];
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
      else if (cell == "NaN" || cell == "-NaN") row.push_back(NAN);
      else numeric = false;
    }
    if (numeric && row.size() >= 4) table->push_back(row);
  }
  return all;
}

double value_after(const std::string& text, const std::string& key) {
  std::smatch m;
  const std::regex r("\\n\\s*" + key + " (\\S+)");
  return std::regex_search(text, m, r) ? std::stod(m[1]) : NAN;
}

struct Pier {  // or spandrel
  int group, id;
  double D;       // the section's depth in its plane
  bool in_plane;  // it bends in the plane of the push
};

class HousePierResistance : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_pier_resistance_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(kProject, folder / kProject.filename());
    fs::permissions(folder / kProject.filename(), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
    status = zk::platform::run_program(
        ZK_BIN_DIR "/Morvane", {(folder / kProject.filename()).string(), "/batch_execute", "/backupinpoutfiles"},
        &log);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
  int status = -1;
  std::string log;
};

TEST_F(HousePierResistance, EveryPierHasTheHandResistancesAtEveryStep) {
  ASSERT_EQ(status, 0) << log;
  int shear_checked = 0, rocking_checked = 0, at_sliding = 0;
  for (int kind = 1; kind <= 16; ++kind) {
    char base[64];
    std::snprintf(base, sizeof base, "TwoStoreyHouse_%02d", kind);
    SCOPED_TRACE(base);
    const fs::path at = folder / "TwoStoreyHouse" / base;
    const std::string inp = text_of(at.string() + ".inp");
    ASSERT_FALSE(inp.empty());
    // The vertical masonry of the piers, as the input writes it.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(inp, m, std::regex(R"(MATERIAL ID (\d+) NAME "[^"]*_V" TYPE "ZKBeamMasonryMaterial")")));
    const std::string masonry_id = m[1];
    const std::string material = inp.substr(m.position(0), inp.find("\n ;", m.position(0)) - m.position(0));
    // The spandrels' variant (the horizontal one) has the same strengths in this house.
    ASSERT_TRUE(std::regex_search(inp, m, std::regex(R"(MATERIAL ID (\d+) NAME "[^"]*_H" TYPE "ZKBeamMasonryMaterial")")));
    const std::string spandrel_id = m[1];
    const std::string horizontal = inp.substr(m.position(0), inp.find("\n ;", m.position(0)) - m.position(0));
    for (const char* key : {"F_K", "F_VK0", "COEFF_F_VK", "F_VLT_CONST", "ETA", "EPS_MU"})
      ASSERT_EQ(value_after(horizontal, key), value_after(material, key)) << key;
    const double t = 0.3;
    zk_masonry_hand::Masonry mas{-value_after(material, "F_K"), value_after(material, "F_VK0"),
                                 value_after(material, "COEFF_F_VK"), value_after(material, "F_VLT_CONST"), t};
    mas.eta = value_after(material, "ETA");
    mas.eps_mu = value_after(material, "EPS_MU");
    ASSERT_EQ(value_after(material, "GAMMA_M"), 1.0);
    ASSERT_EQ(value_after(material, "F_XK"), 0.0);
    ASSERT_GT(mas.f_m, 0.0);
    // The push: the lateral loads' degree of freedom.
    ASSERT_TRUE(std::regex_search(inp, m, std::regex(R"(NAME "HORIZONTAL LOADS"[^;]*?DOF (\d))")));
    const int push = std::stoi(m[1]);
    ASSERT_TRUE(push == 1 || push == 2);
    // The piers: the element groups of that masonry, one member each.
    std::map<int, std::pair<double, bool>> geometry;  // id -> D, in plane
    const std::regex g(R"(GEOMETRY ID (\d+) NAME "[^"]*" TYPE "BEAM" \n   WIDTH (\S+) HEIGHT (\S+)\n[^\n]*\n   LOCAL Z AXIS DIR_X (\S+) DIR_Y (\S+))");
    for (std::sregex_iterator i(inp.begin(), inp.end(), g), e; i != e; ++i) {
      if (std::stod((*i)[2]) != t) continue;
      const double along = std::fabs(std::stod((*i)[push == 1 ? 4 : 5]));
      geometry[std::stoi((*i)[1])] = {std::stod((*i)[3]), along > 0.9};
    }
    std::map<int, std::array<double, 3>> nodes;
    const std::regex node(R"(\n(\d+) NCOORDS 6\s+(\S+) (\S+) (\S+))");
    for (std::sregex_iterator i(inp.begin(), inp.end(), node), e; i != e; ++i)
      nodes[std::stoi((*i)[1])] = {std::stod((*i)[2]), std::stod((*i)[3]), std::stod((*i)[4])};
    std::vector<Pier> piers;
    int spandrels = 0;
    for (const std::string& id : {masonry_id, spandrel_id}) {
      const std::regex group("ELEMENT GROUP ID (\\d+) NAME \"[^\"]*\" TYPE 1 MATERIAL " + id +
                             R"( GEOMETRY (\d+)\s*\n\s*ELEMENT INCIDENCES\s*\n\s*(\d+)\s+(\d+)\s+(\d+))");
      for (std::sregex_iterator i(inp.begin(), inp.end(), group), e; i != e; ++i) {
        const auto it = geometry.find(std::stoi((*i)[2]));
        ASSERT_NE(it, geometry.end());
        bool in_plane = it->second.second;
        if (id == spandrel_id) {
          // A spandrel bends in the vertical plane of its axis.
          const auto& a = nodes.at(std::stoi((*i)[4]));
          const auto& b = nodes.at(std::stoi((*i)[5]));
          const double along = std::fabs(b[push - 1] - a[push - 1]);
          in_plane = along > 0.9 * std::hypot(b[0] - a[0], b[1] - a[1]);
          ++spandrels;
        }
        piers.push_back({std::stoi((*i)[1]), std::stoi((*i)[3]), it->second.first, in_plane});
      }
    }
    ASSERT_GE(piers.size(), 10u);
    ASSERT_GE(spandrels, 10);

    const auto series = series_of(text_of(at.string() + ".csv"));
    for (const Pier& p : piers) {
      const std::string where = "_AT_GROUP_" + std::to_string(p.group) + "_ELEMENT_" + std::to_string(p.id);
      SCOPED_TRACE(where);
      const Table& F = series.at("BEAM_FORCES" + where);
      const Table& U = series.at("ULTIMATE_BEAM_FORCES" + where);
      const Table& S = series.at("BEAM_UDCOR" + where);
      ASSERT_EQ(F.size(), U.size());
      ASSERT_EQ(F.size(), S.size());
      for (size_t row = 2; row < F.size(); ++row) {
        SCOPED_TRACE("step " + std::to_string(static_cast<int>(F[row][2])));
        ASSERT_EQ(F[row].size(), 15u);
        ASSERT_EQ(U[row].size(), 15u);
        const unsigned status = std::isfinite(S[row][3]) ? static_cast<unsigned>(S[row][3]) : 0u;
        // Columns after Id, Time, Step: end 1 N Vy Vz T My Mz, end 2 the same.
        for (int end = 0; end < 2; ++end) {
          const int c = 3 + 6 * end;
          const double N = -F[row][c], My = F[row][c + 4];
          const double Mu = std::fabs(U[row][c + 4]), Vu = std::fabs(U[row][c + 2]);
          // A member past its drift limit has lost its resistances; axial forces below
          // 0.5 kN (spandrels) print with too few digits for the compressed length.
          if ((status & 0xF000u) != 0) continue;
          // A section whose shear is at its resistance says so in its status word: the
          // drift limit of the shear mode rests on that bit. "At" is to the tables' eight
          // digits: a shear that its end moments give may come within a permille of it,
          // above it too, as the section check counts a shear as exceeding only beyond its
          // relative tolerance of a permille.
          const double V = std::fabs(F[row][5]);
          if (Vu > 1.0 && (std::fabs(V - Vu) <= 1e-6 * Vu || V * (1.0 - 1e-3) > Vu)) {
            EXPECT_NE(status & (end == 0 ? 1u << 2 : 1u << 8), 0u)
                << "end " << end + 1 << " at its sliding resistance " << Vu << " without its bit: " << status;
            ++at_sliding;
          }
          if (!(N > 0.5)) continue;
          const double low = zk_masonry_hand::sliding_shear(mas, p.D, N, Mu);
          const double high = zk_masonry_hand::sliding_shear(mas, p.D, N, std::min(std::fabs(My), Mu));
          // The tables print eight digits.
          EXPECT_GE(Vu, low * (1.0 - 1e-4)) << "end " << end + 1 << ": N " << N << ", M " << My;
          EXPECT_LE(Vu, high * (1.0 + 1e-4)) << "end " << end + 1 << ": N " << N << ", M " << My;
          ++shear_checked;
          const unsigned rocking = end == 0 ? 1u << 4 : 1u << 10;  // My limited at that end
          if (!p.in_plane || (status & rocking) == 0 || std::fabs(My) < 0.98 * Mu) continue;
          const double chord = zk_masonry_hand::on_chords(mas, p.D, N).M;
          EXPECT_NEAR(Mu, chord, 0.025 * chord) << "end " << end + 1 << ": D " << p.D << ", N " << N;
          EXPECT_LE(Mu, zk_masonry_hand::stress_block_moment(mas, p.D, N) * (1.0 + 1e-6)) << "end " << end + 1;
          ++rocking_checked;
        }
      }
    }
  }
  std::printf("sections checked: shear %d, at the rocking moment %d, at the sliding resistance %d\n", shear_checked,
              rocking_checked, at_sliding);
  EXPECT_GT(at_sliding, 50);
  EXPECT_GT(shear_checked, 5000);
  EXPECT_GT(rocking_checked, 1000);
}

}  // namespace
