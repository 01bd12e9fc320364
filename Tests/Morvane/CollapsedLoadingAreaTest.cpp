// A loading area that encloses no area (traced back and forth over the same lines) gives
// its walls no share of the ceiling's load: the storey's floor load and mass would be
// missing from the assessment. The derivation stops on it and names the ceiling and the
// area. The bundled house: ceilings 50 (level 3) and 51 (level 6.2), both unnamed, each
// with one loading area on the outer faces (-0.15 .. 8.15) x (-0.15 .. 6.15), clockwise,
// 52.29 m2; the walls' axes run 0.15 inside its edges, within the half thickness + 0.01
// that lets an edge carry a wall.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BundledExampleSupport.h"
#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvMorvaneApp.h"
#include "Calculate/MvProgramPages.h"
#include "MeshFaultsSupport.h"
#include "Platform/RunProgram.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace mv_test;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";
constexpr double kStoreyWeight = 399.77712;  // walls, windows and lintels of one storey [kN]
constexpr double kCeilingArea = 52.29;

// The upper area's corners as the file holds them, clockwise from the south-west.
const PlanCorners kOutline = {{-0.15, -0.15}, {-0.15, 6.15}, {8.15, 6.15}, {8.15, -0.15}};
// Round the outline and back the same way: every wall of the storey lies on an edge.
const PlanCorners kThereAndBack = {{-0.15, -0.15}, {-0.15, 6.15}, {8.15, 6.15}, {8.15, -0.15},
                                   {-0.15, -0.15}, {8.15, -0.15}, {8.15, 6.15}, {-0.15, 6.15}};

struct Derivation {
  int result = -1;
  std::string messages, reason;
  double vertical_load = 0.0;
};

// The mesh command on the bundled house with its upper loading area retraced (`edit`).
Derivation derive(bool edit, const PlanCorners& corners) {
  Derivation d;
  Mv_MorvaneApp app;
  if (!app.InitInstance()) return d;
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = app.open_project_file(kExample.string());
  ZKObject::data_restoring_in_progress = 0;
  CDorsellDoc& doc = app.get_pages().get_document();
  if (opened) {
    if (edit) retrace_upper_loading_area(doc, corners);
    app.flush_engine_streams();
    app.get_message_document()->set_text("");
    Mv_CommandTarget* mesh_page = app.get_pages().find_page(30017);
    if (mesh_page != nullptr && mesh_page->on_command(MV_CMD_GENERATE_MESH)) {
      d.result = mesh_result_of(doc);
      d.messages = app.get_message_document()->get_text();
      d.reason = app.get_pages().get_services().mesh_fault();
      d.vertical_load = pushover_vertical_load(doc);
    }
  }
  app.ExitInstance();
  return d;
}

// The pushover weight of the house: two storeys and, per ceiling that carries its load,
// (gamma_gp (dead + permanent) + phi_l psi_2l live) x 52.29 m2.
double pushover_weight(int ceilings) {
  const ExampleProject p = read_example_project(kExample.string());
  const double q = p.gamma_gp * (p.dead + p.permanent) + p.phi_l * p.psi_2l * p.live;
  return 2 * kStoreyWeight + ceilings * q * kCeilingArea;
}

const char kMeshFailed[] = "Errors were encountered during meshing! Mesh could not be generated.";

}  // namespace

TEST(CollapsedLoadingArea, TheDerivationNamesTheCeilingAndTheArea) {
  const struct Case {
    const char* what;
    PlanCorners corners;
    std::string reason;
  } cases[] = {
      {"round the outline and back", kThereAndBack,
       "Ceiling 51 at level 6.2 m: loading area 1 on the corners (-0.15, -0.15), (-0.15, 6.15), (8.15, 6.15), "
       "(8.15, -0.15) encloses no area; the walls under it would carry none of the ceiling's load."},
      {"along the south wall and back", {{-0.15, -0.15}, {8.15, -0.15}},
       "Ceiling 51 at level 6.2 m: loading area 1 on the corners (-0.15, -0.15), (8.15, -0.15) encloses no area; "
       "the walls under it would carry none of the ceiling's load."},
      {"all corners in one point", {{2, 3}, {2, 3}, {2, 3}, {2, 3}},
       "Ceiling 51 at level 6.2 m: loading area 1 on the corners (2, 3) encloses no area; the walls under it would "
       "carry none of the ceiling's load."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Derivation d = derive(true, c.corners);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.reason, c.reason) << d.messages;
    EXPECT_NE(d.messages.find(c.reason), std::string::npos) << d.messages;
    EXPECT_NE(d.messages.find(kMeshFailed), std::string::npos) << d.messages;
    // No mesh is left to carry loads.
    EXPECT_EQ(d.vertical_load, 0.0);
  }
}

// Areas of their full size mesh as they did, whichever way round they are traced: the
// walls carry the magnitude of a counter-clockwise (negative) area too. A ceiling
// without any loading area stops the derivation for the walls it leaves uncarried, as
// before.
TEST(CollapsedLoadingArea, AreasOfFullSizeAndACeilingWithoutAreasAreKeptAsBefore) {
  const double both = pushover_weight(2);
  // 2 x 399.77712 + 2 x q x 52.29 with the example's loads.
  ASSERT_GT(both, 2 * kStoreyWeight + 100.0);

  const Derivation bundled = derive(false, {});
  EXPECT_EQ(bundled.result, 1) << bundled.messages;
  EXPECT_EQ(bundled.reason, "");
  EXPECT_NEAR(bundled.vertical_load, both, 1e-9 * both);

  const Derivation counter_clockwise = derive(true, {kOutline[0], kOutline[3], kOutline[2], kOutline[1]});
  EXPECT_EQ(counter_clockwise.result, 1) << counter_clockwise.messages;
  EXPECT_NEAR(counter_clockwise.vertical_load, both, 1e-9 * both);

  const Derivation none = derive(true, {});
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.reason, "Ceiling 51 does not reach the corner (0, 0) of walls 101 and 109.") << none.messages;
  EXPECT_NE(none.messages.find("Wall 101 and ceiling 51 \"\": the ceiling has no loading area."), std::string::npos)
      << none.messages;
  EXPECT_EQ(none.messages.find("encloses no area"), std::string::npos) << none.messages;
}

// In batch the run prints the ceiling at fault, runs no analysis and gives no verdict;
// the bundled house with the same analysis gets one.
TEST(CollapsedLoadingArea, TheBatchRunNamesTheCeilingAndGivesNoVerdict) {
  const fs::path folder = fs::temp_directory_path() / ("mv_collapsed_area_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const struct Run {
    const char* name;
    bool collapsed;
  } runs[] = {{"collapsed", true}, {"bundled", false}};
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    fs::create_directories(folder / r.name);
    const fs::path project = folder / r.name / "House.mrv";
    // Analysis 01 alone; the bundled copy has its area retraced as the file holds it.
    ASSERT_TRUE(
        save_example_retraced(kExample.string(), project.string(), r.collapsed ? kThereAndBack : kOutline, {0, 3}));
    std::string console;
    const int status = zk::platform::run_program(ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute"}, &console);
    const bool verdict = console.find("Morvane: building: ") != std::string::npos;
    if (r.collapsed) {
      EXPECT_EQ(status, 5) << console;
      EXPECT_NE(console.find("Morvane: Ceiling 51 at level 6.2 m: loading area 1 on the corners (-0.15, -0.15), "
                             "(-0.15, 6.15), (8.15, 6.15), (8.15, -0.15) encloses no area"),
                std::string::npos)
          << console;
      EXPECT_FALSE(verdict) << console;
      EXPECT_EQ(console.find("Morvane: analysis "), std::string::npos) << console;
      EXPECT_FALSE(fs::exists(folder / r.name / "House" / "House_01.inp"));
    } else {
      EXPECT_EQ(status, 0) << console;
      EXPECT_TRUE(verdict) << console;
      EXPECT_EQ(console.find("encloses no area"), std::string::npos) << console;
    }
  }
  fs::remove_all(folder);
}
