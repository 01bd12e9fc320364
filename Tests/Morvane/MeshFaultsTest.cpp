// A building the derivation cannot mesh names the objects at fault: a window wider than
// the wall it is drawn on, a slab outline that misses a wall corner, a wall copied into
// the place of another, a lintel taller than the room above its opening; a wall end that stops short of the next wall is warned of. The
// new user's house: walls 1, 3 (south), 4, 6, 8 (north), 9 (west), 10 (east), door 2,
// windows 5 and 7, slab 11 "1" on the wall axes 0 .. 6 x 0 .. 4.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvMorvaneApp.h"
#include "Calculate/MvProgramPages.h"
#include "MeshFaultsSupport.h"
#include "NewUserHouseSupport.h"
#include "Platform/RunProgram.h"

namespace fs = std::filesystem;
using namespace mv_test;

namespace {

struct Derivation {
  int result = -1;
  std::string messages, reason;
};

Derivation derive(HouseFault fault) {
  Derivation d;
  Mv_MorvaneApp app;
  if (!app.InitInstance()) return d;
  CDorsellDoc& doc = app.get_pages().get_document();
  if (enter_new_user_house(doc)) {
    make_house_fault(doc, fault);
    app.flush_engine_streams();
    app.get_message_document()->set_text("");
    Mv_CommandTarget* mesh_page = app.get_pages().find_page(30017);
    if (mesh_page != nullptr && mesh_page->on_command(MV_CMD_GENERATE_MESH)) {
      d.result = mesh_result_of(doc);
      d.messages = app.get_message_document()->get_text();
      d.reason = app.get_pages().get_services().mesh_fault();
    }
  }
  app.ExitInstance();
  return d;
}

}  // namespace

TEST(MeshFaults, TheDerivationNamesTheObjectsAtFault) {
  const struct Case {
    const char* what;
    HouseFault fault;
    // The status bar's line, then further lines of the message text.
    std::string reason;
    std::vector<std::string> also;
  } cases[] = {
      {"a window wider than its wall", HouseFault::window_wider_than_its_wall,
       "Window 12 (4.6 m) is wider than wall 10 (4 m): its ends (6, 4.3) and (6, -0.3) touch no wall.",
       {"Missing a neighbour for window id: 12"}},
      {"a window drawn on a longer wall", HouseFault::window_on_a_longer_wall,
       "Window 12 lies on wall 10: its end (6, 1.4) touches no wall; an opening goes between two walls that end at "
       "its sides.",
       {}},
      // The storey copied up, but one wall kept its old level: it stands where wall 6
      // stands, and window 14 above finds no wall at its start.
      {"a copied wall left at its old level", HouseFault::copied_wall_left_at_its_level,
       "Wall 13 stands in the place of wall 6: centre (3, 4), level 0 m.",
       {"Missing a neighbour for window id: 14",
        "Window 14: its end (2.2, 4) touches no wall at its level 3.2 m; wall 6 there stands at level 0 m."}},
      {"a wall copied in place", HouseFault::wall_copied_in_place,
       "Wall 12 stands in the place of wall 10: centre (6, 2), level 0 m.",
       {"Error: Walls conflict"}},
      // The north-east corner cut off: the slab's edge runs 0.35 m inside wall 8's centre.
      {"a slab that misses a corner", HouseFault::slab_misses_a_corner,
       "Ceiling 11 \"1\" does not reach the corner (6, 4) of walls 8 and 10.",
       {}},
      {"a lintel taller than the room above its opening", HouseFault::lintel_taller_than_its_room,
       "Window 5: its lintel \"Lintel 30/20\" is 0.2 m high, but 0.04 m are left above the opening (height 3 m "
       "less parapet 0.9 m and opening 2.06 m); the lintel would reach into the ceiling. Choose a lintel at most "
       "0.04 m high, or lower the opening or the parapet.",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Derivation d = derive(c.fault);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.reason, c.reason) << d.messages;
    EXPECT_NE(d.messages.find(c.reason), std::string::npos) << d.messages;
    for (const std::string& line : c.also) EXPECT_NE(d.messages.find(line), std::string::npos) << line << "\n" << d.messages;
    EXPECT_NE(d.messages.find("Errors were encountered during meshing! Mesh could not be generated."),
              std::string::npos);
  }
}

// The east wall pulled 0.5 m away from both its corners: the two gaps are warned of once
// each (0.35 m from the south and north walls' ends to its face); the slab on the old
// axes then no longer carries it.
TEST(MeshFaults, AWallPulledAwayFromItsCornersIsWarnedOf) {
  const Derivation d = derive(HouseFault::wall_pulled_away);
  for (const char* line : {"Warning: Wall 3 ends 0.35 m short of wall 10 at (6, 0); walls are joined only where they "
                           "touch.",
                           "Warning: Wall 8 ends 0.35 m short of wall 10 at (6, 4); walls are joined only where they "
                           "touch."})
    EXPECT_NE(d.messages.find(line), std::string::npos) << line << "\n" << d.messages;
  EXPECT_EQ(d.messages.find("short of wall 3"), std::string::npos) << d.messages;
  // The gap is not the reason the derivation gives.
  EXPECT_EQ(d.reason.find("short of"), std::string::npos) << d.reason;

  // The house as entered warns of nothing.
  const Derivation whole = derive(HouseFault::none);
  EXPECT_EQ(whole.result, 1) << whole.messages;
  EXPECT_EQ(whole.messages.find("short of"), std::string::npos) << whole.messages;
  EXPECT_EQ(whole.reason, "");
}

// The batch run prints what the desktop shows: the window at fault and its wall, after
// the engine's own line, and no analysis runs.
TEST(MeshFaults, TheBatchRunNamesTheWindowAndItsWall) {
  const fs::path folder = fs::temp_directory_path() / ("mv_mesh_faults_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path project = folder / "wide.mrv";
  {
    Mv_MorvaneApp app;
    ASSERT_TRUE(app.InitInstance());
    CDorsellDoc& doc = app.get_pages().get_document();
    ASSERT_TRUE(enter_new_user_house(doc));
    make_house_fault(doc, HouseFault::window_wider_than_its_wall);
    ASSERT_TRUE(save_new_user_house(doc, project.string()));
    app.ExitInstance();
  }
  std::string console;
  const int status = zk::platform::run_program(ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute"}, &console);
  EXPECT_EQ(status, 5) << console;
  const size_t hint = console.find("Morvane: Eror: Probably incorect orientation of a neighbouring wall. Missing a "
                                   "neighbour for window id: 12");
  const size_t named = console.find(
      "Morvane: Window 12 (4.6 m) is wider than wall 10 (4 m): its ends (6, 4.3) and (6, -0.3) touch no wall.");
  EXPECT_NE(hint, std::string::npos) << console;
  EXPECT_NE(named, std::string::npos) << console;
  EXPECT_LT(hint, named) << console;
  EXPECT_FALSE(fs::exists(folder / "wide" / "wide_01.inp"));
  fs::remove_all(folder);
}
