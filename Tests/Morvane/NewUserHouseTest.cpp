// A new user's one-storey house through the program's batch assessment: 6 x 4 m between
// the wall axes, 3 m high, 0.3 m walls of the catalogue's "Clay unit 30 - perforated"
// with M5, a door and two windows under one lintel material, a slab drawn on the wall
// axes (dead 3.75, live 2.0 kN/m2), ground type B, agR 1.5 m/s2. The project is entered
// into the program's own document (the installation's standard and catalogues), saved,
// and assessed by the real program, whose engine input and results are then read.
//
// Catalogue masonry by hand (EN 1996-1-1 3.6.1.2, group 2, general-purpose mortar):
//   fk = 0.45 x 10^0.7 x 5^0.3 = 0.45 x 5.011872 x 1.620657 = 3.655 MPa (round3)
//   E = 1000 fk = 3655 MPa, eps_m = -fk / E = -0.001
//   the catalogue gives no fbh and no eps_mu: fbh = 2.0 MPa (group 2 default), eps_mu keeps
//   the masonry's -0.002 (never 0, which leaves the masonry no compressive capacity).
// Spectrum of ground type B (EN 1998-1 Table 3.2, type 1): S 1.2, TB 0.15, TC 0.5, TD 2.0 s;
// importance class II: gamma_I 1.0, so ag = 1.5 m/s2; nu 0.5 (EN 1998-1 4.4.3.2), adg 0.75.
// Accidental eccentricity (EN 1998-1 4.3.2): +-0.05 L from the centre of mass, L = 4.0 m
// across X and 6.0 m across Y (the slab's outline), so the load points of the two signs
// lie 0.4 m (X) and 0.6 m (Y) apart, centred on the storey's centre of mass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "Calculate/MvMorvaneApp.h"
#include "Calculate/MvProgramPages.h"
#include "NewUserHouseSupport.h"
#include "Platform/RunProgram.h"

namespace fs = std::filesystem;
using namespace mv_test;

namespace {

std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A number after a keyword line of the engine input ("\nSOIL_FACTOR 1.2").
double value_after(const std::string& input, const std::string& keyword) {
  const std::size_t at = input.find("\n" + keyword + " ");
  if (at == std::string::npos) return NAN;
  return std::strtod(input.c_str() + at + keyword.size() + 2, nullptr);
}

struct InputNode {
  double x = 0, y = 0, z = 0;
};

std::map<int, InputNode> input_nodes(const std::string& input) {
  std::map<int, InputNode> nodes;
  const std::regex line(R"(\n(\d+) NCOORDS 6\s+(\S+) (\S+) (\S+) )");
  for (auto it = std::sregex_iterator(input.begin(), input.end(), line); it != std::sregex_iterator(); ++it)
    nodes[std::stoi((*it)[1])] = {std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])};
  return nodes;
}

class NewUserHouse : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_entered_house_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    project = folder / "house.mrv";
  }
  void TearDown() override {
    if (!std::getenv("MV_KEEP")) fs::remove_all(folder);
  }
  fs::path folder, project;
};

TEST_F(NewUserHouse, IsAssessedWithTheCatalogueMasonryAndThePagesSpectrum) {
  {
    Mv_MorvaneApp app;
    ASSERT_TRUE(app.InitInstance());
    CDorsellDoc& doc = app.get_pages().get_document();
    ASSERT_TRUE(enter_new_user_house(doc));
    const NewUserMasonry m = new_user_masonry(doc);
    EXPECT_EQ(m.group, 2);
    EXPECT_DOUBLE_EQ(m.fb, 10.0);
    EXPECT_DOUBLE_EQ(m.fk, 3.655);
    EXPECT_DOUBLE_EQ(m.E, 3655.0);
    EXPECT_DOUBLE_EQ(m.fbh, 2.0);
    EXPECT_DOUBLE_EQ(m.brick_fbh, 2.0) << "the brick shows the fbh the masonry uses";
    EXPECT_DOUBLE_EQ(m.eps_mu, -0.002);
    ASSERT_TRUE(save_new_user_house(doc, project.string()));
    app.ExitInstance();
  }
  // Kept as entered, before the assessment saves its mesh and results into it.
  if (std::getenv("MV_KEEP")) fs::copy_file(project, folder / "entered.mrv");

  std::string console;
  const int status =
      zk::platform::run_program(ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute", "/backupinpoutfiles"},
                                &console);
  ASSERT_EQ(status, 0) << console;

  // The engine input holds the page's spectrum and the load points about the centre of
  // mass: analyses 1/3 (+X, eccentricities + and -) and 9/11 (+Y) move the load point
  // across the direction only, by 0.05 L each way.
  std::map<int, std::string> inputs;
  for (int kind : {1, 3, 9, 11, 17}) {
    char name[32];
    std::snprintf(name, sizeof name, "house_%02d.inp", kind);
    inputs[kind] = text_of(folder / "house" / name);
    ASSERT_FALSE(inputs[kind].empty()) << name;
  }
  const std::string& first = inputs[1];
  EXPECT_DOUBLE_EQ(value_after(first, "SOIL_FACTOR"), 1.2);
  EXPECT_DOUBLE_EQ(value_after(first, "PERIOD_T_B"), 0.15);
  EXPECT_DOUBLE_EQ(value_after(first, "PERIOD_T_C"), 0.5);
  EXPECT_DOUBLE_EQ(value_after(first, "PERIOD_T_D"), 2.0);
  EXPECT_DOUBLE_EQ(value_after(first, "ACCEL_GROUND"), 1.5);
  EXPECT_DOUBLE_EQ(value_after(first, "ACCEL_GROUND_D"), 0.75);

  // The message log of each analysis names the spectrum it was given.
  EXPECT_NE(text_of(folder / "house" / "house_01.msg")
                .find("Seismic parameters used: ground type B, spectrum type 1, S 1.2, TB 0.15 s, TC 0.5 s, TD 2 s, "
                      "beta0 2.5, agR 1.5 m/s2, ag 1.5 m/s2, nu 0.5, adg 0.75 m/s2, damping 5 %"),
            std::string::npos);

  // The master node is the one whose coordinates differ between the analyses.
  const std::map<int, InputNode> n1 = input_nodes(inputs[1]), n3 = input_nodes(inputs[3]),
                                   n9 = input_nodes(inputs[9]), n11 = input_nodes(inputs[11]),
                                   n17 = input_nodes(inputs[17]);
  ASSERT_FALSE(n1.empty());
  int master = -1;
  for (const auto& [id, p] : n1)
    if (n3.count(id) != 0 && std::abs(n3.at(id).y - p.y) > 1e-6) master = id;
  ASSERT_GT(master, 0);
  EXPECT_NEAR(std::abs(n1.at(master).y - n3.at(master).y), 0.4, 1e-5);
  EXPECT_NEAR(n1.at(master).x, n3.at(master).x, 1e-3);
  EXPECT_NEAR(std::abs(n9.at(master).x - n11.at(master).x), 0.6, 1e-5);
  EXPECT_NEAR(n9.at(master).y, n11.at(master).y, 1e-3);
  // Both signs centre on the storey's centre of mass, where the static analysis keeps it.
  EXPECT_NEAR((n1.at(master).y + n3.at(master).y) / 2.0, n9.at(master).y, 1e-3);
  EXPECT_NEAR((n9.at(master).x + n11.at(master).x) / 2.0, n1.at(master).x, 1e-3);
  EXPECT_NEAR(n17.at(master).x, n1.at(master).x, 1e-3);

  // Every analysis ends with a curve and a verdict.
  const NewUserResults r = read_new_user_results(project.string());
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.analyses, 17);
  ASSERT_EQ(r.results.size(), 17u) << console;
  for (const NewUserResults::Analysis& a : r.results) {
    SCOPED_TRACE("kind " + std::to_string(a.kind));
    // The static analysis saves its load steps, a pushover its gravity step and more.
    EXPECT_GE(a.saved_steps, a.kind == 17 ? 2 : 3);
    if (a.kind == 17) continue;
    EXPECT_GT(a.peak_force, 0.0);
    EXPECT_NE(a.uls_dls_status, 0);
  }
}

// A slab drawn 0.3 m inside the wall axes rests on no wall: the batch run says which
// ceiling and which walls, and why, before it gives up.
TEST_F(NewUserHouse, ASlabOnNoWallIsNamedByTheBatchRun) {
  {
    Mv_MorvaneApp app;
    ASSERT_TRUE(app.InitInstance());
    CDorsellDoc& doc = app.get_pages().get_document();
    ASSERT_TRUE(enter_new_user_house(doc, -0.3));
    ASSERT_TRUE(save_new_user_house(doc, project.string()));
    app.ExitInstance();
  }
  std::string console;
  const int status = zk::platform::run_program(ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute"}, &console);
  EXPECT_EQ(status, 5) << console;
  EXPECT_NE(console.find("Morvane: Ceiling 11 \"1\": a loading area has no wall under it."), std::string::npos)
      << console;
  EXPECT_NE(console.find("Morvane: Wall 1 and ceiling 11 \"1\": the wall's centre (1.000, 0.000) lies 0.300 m outside "
                         "the ceiling's loading areas, more than half the wall's thickness (0.150 m)."),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("Morvane: Errors were encountered during meshing! Mesh could not be generated."),
            std::string::npos)
      << console;
}

// The program's first project: agR 0.9 (the standard's ground acceleration), importance
// class II with gamma_I 1.0 and nu 0.5, so ag = 0.9 and adg = 0.45 m/s2 before the user
// has touched the seismic page; an analysis of it is given that demand, not none.
TEST(NewUserProject, StartsWithTheDesignAccelerationOfItsAgR) {
  Mv_MorvaneApp app;
  ASSERT_TRUE(app.InitInstance());
  const NewUserSeismic s = new_user_seismic(app.get_pages().get_document());
  EXPECT_DOUBLE_EQ(s.agr, 0.9);
  EXPECT_DOUBLE_EQ(s.importance_factor, 1.0);
  EXPECT_DOUBLE_EQ(s.ag, 0.9);
  EXPECT_DOUBLE_EQ(s.ny, 0.5);
  EXPECT_DOUBLE_EQ(s.adg, 0.45);
  app.ExitInstance();
}

// The lateral load acts at the centre of the storey's masses, not at the slab's centroid
// (3, 2): the door in the south wall and the two windows in the north wall leave less
// wall in the south and the north than a solid box, and so the masses do not lie where
// the slab's outline has its centre. Derived with the slab on the wall axes and with it
// drawn 0.15 m outside them (over the outer faces).
TEST(NewUserProject, StoreyLoadActsAtTheCentreOfItsMasses) {
  for (const double offset : {0.0, 0.15}) {
    SCOPED_TRACE("outline offset " + std::to_string(offset));
    Mv_MorvaneApp app;
    ASSERT_TRUE(app.InitInstance());
    CDorsellDoc& doc = app.get_pages().get_document();
    ASSERT_TRUE(enter_new_user_house(doc, offset));
    const NewUserLoadPoint p = derive_new_user_load_point(doc);
    app.ExitInstance();
    ASSERT_TRUE(p.derived);
    ASSERT_EQ(p.storeys, 1);
    ASSERT_GT(p.mass, 0.0);
    EXPECT_NEAR(p.extent_x, 6.0 + 2.0 * offset, 1e-9);
    EXPECT_NEAR(p.extent_y, 4.0 + 2.0 * offset, 1e-9);
    // Not symmetric about the centroid: the test would not tell the two points apart.
    EXPECT_GT(std::hypot(p.mass_x - 3.0, p.mass_y - 2.0), 0.01) << p.mass_x << ", " << p.mass_y;
    EXPECT_NEAR(p.master_x, p.mass_x, 0.05 * p.extent_x);
    EXPECT_NEAR(p.master_y, p.mass_y, 0.05 * p.extent_y);
    // Where the derivation puts it, to the rounding of the sums.
    EXPECT_NEAR(p.master_x, p.mass_x, 1e-9);
    EXPECT_NEAR(p.master_y, p.mass_y, 1e-9);
  }
}

}  // namespace
