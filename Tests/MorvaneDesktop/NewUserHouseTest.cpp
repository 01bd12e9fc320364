// A new user's first house on the real Morvane under a private X server, keys only, from
// an untitled project: a one-storey house 6 x 4 m on the walls' centre lines, 3 m high,
// walls 0.3 m of the catalogue's "Clay unit 30 - perforated" with M5 mortar, a door and a
// window in the front wall, a window at the back, one lintel material, a slab with dead
// load 3.75 and live load 2.0 kN/m2, ground type B and agR 1.5. The mesh is generated on
// the Mesh page and all seventeen analyses are run on the Calculate page. Whatever the
// outcome, it is on the screen: every analysis ends with its curve and verdicts, or the
// analyses that failed carry the engine's error on their pages and the status bar names
// them, or no mesh could be derived and no analysis ran. A screenshot of each page
// shown goes into the build folder.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvResults.h"
#include "Project/MvTopology.h"
#include "DesktopSession.h"
#include "X11Session.h"
#include "ZKFileBytes.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

// The rows as they are typed: length, width, height, Xg, Yg, Z0, rotation (and for the
// openings parapet and opening height). The outline's centre lines are x = 0, x = 6,
// y = 0 and y = 4; the front and back walls run to the outer corners, the side walls
// between them.
const std::vector<std::vector<std::string>> kWalls = {
    {"1.15", "0.3", "3", "0.425", "0", "0", "0"},   // front, left of the door
    {"1.8", "0.3", "3", "2.9", "0", "0", "0"},      // front, between door and window
    {"1.15", "0.3", "3", "5.575", "0", "0", "0"},   // front, right of the window
    {"2.55", "0.3", "3", "1.125", "4", "0", "0"},   // back, left of its window
    {"2.55", "0.3", "3", "4.875", "4", "0", "0"},   // back, right of its window
    {"3.7", "0.3", "3", "0", "2", "0", "90"},       // left side
    {"3.7", "0.3", "3", "6", "2", "0", "90"},       // right side
};
const std::vector<std::vector<std::string>> kOpenings = {
    {"1", "0.3", "3", "1.5", "0", "0", "0", "0", "2.1"},      // the door
    {"1.2", "0.3", "3", "4.4", "0", "0", "0", "0.9", "1.2"},  // front window
    {"1.2", "0.3", "3", "3", "4", "0", "0", "0.9", "1.2"},    // back window
};
// The ceiling's outline on the walls' centre lines.
const std::vector<std::string> kOutline = {"0", "0", "6", "0", "6", "4", "0", "4"};

// What the saved project tells of the run.
struct Outcome {
  bool opened = false;
  int walls = 0, openings = 0, analyses = 0, mesh_result = 0, nodes = 0;
  std::string soil, masonry_brick, masonry_mortar;
  double agr = 0, dead = 0, live = 0, ceiling_area = 0, door_height = 0;
  // Per analysis: its kind, steps recorded, verdicts and the engine's error text.
  struct Analysis {
    int kind = 0, steps = 0;
    std::string dls, uls, error, errors;
  };
  std::vector<Analysis> results;
};

Outcome read_outcome(const fs::path& file) {
  Outcome o;
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  o.opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  if (!o.opened) return o;
  o.walls = doc.walls.GetSize();
  o.openings = doc.windows.GetSize();
  if (const auto* door = mv_list_at<Mv_Topology_Window>(doc.windows, 0)) o.door_height = door->opening_height;
  o.analyses = doc.analyses.GetSize();
  o.mesh_result = doc.mesh_result;
  o.nodes = doc.mesh_nodes.GetSize();
  o.soil = doc.seismic_parameters.soil_class.GetString();
  o.agr = doc.seismic_parameters.agr;
  if (const auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0)) {
    if (const Mv_Material_Brick* b = doc.find_brick(m->brick_id)) o.masonry_brick = b->name.GetString();
    if (const Mv_Material_Mortar* mortar = doc.find_mortar(m->mortar_id))
      o.masonry_mortar = mortar->get_display_name().GetString();
  }
  if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0)) o.ceiling_area = c->area;
  if (const auto* l = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, 0)) {
    o.dead = l->dead_load;
    o.live = l->live_load;
  }
  for (int i = 0; i < doc.analysis_results.GetSize(); ++i) {
    const auto* r = mv_list_at<Mv_Results_Analysis>(doc.analysis_results, i);
    if (r == nullptr) continue;
    Outcome::Analysis a;
    a.kind = r->kind;
    a.steps = r->step_numbers.GetSize();
    a.dls = r->get_dls_status_text().GetString();
    a.uls = r->get_uls_status_text().GetString();
    // The engine texts the run kept beside the project ("/backupinpoutfiles"): the
    // engine reports an error in its messages as "(Thread n) " and the error's first
    // line; the analysis's Error text, which its pages show, is to hold that line too.
    char name[32];
    std::snprintf(name, sizeof name, "house_%02d.", r->kind);
    const fs::path texts = file.parent_path() / "house";
    const std::string messages = zk_test::file_bytes(texts / (std::string(name) + "msg"));
    a.errors = zk_test::file_bytes(texts / (std::string(name) + "err"));
    if (const std::size_t at = messages.find("(Thread "); at != std::string::npos) {
      const std::size_t from = messages.find(") ", at) + 2;
      a.error = messages.substr(from, messages.find('\n', from) - from);
    }
    o.results.push_back(a);
  }
  return o;
}

class NewUserHouse : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_new_user_");
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }

  void shot(Window w, const std::string& name) {
    EXPECT_TRUE(user.screenshot(w, (kBuildFolder / ("morvane_new_user_" + name + ".png")).string())) << name;
  }
  // A page chosen by a click on its item of the tree (the tree then has the keyboard):
  // the rows of the fully opened tree in the 1100 x 760 window, 17 pixels apart.
  enum Row {
    SEISMIC = 3, BRICKS = 6, CONCRETE = 8, MASONRY = 11, LINTELS = 14, WALLS = 18, OPENINGS = 19,
    CEILINGS = 20, CEILING_LOAD = 22, MESH = 23, CALCULATE = 27, FIRST_ANALYSIS = 30
  };
  void page(Window main, Row row) {
    user.focus(main);
    user.click(main, 90, 58 + 17 * row);
  }
  // A dialog of that title, focused.
  Window dialog(const std::string& title) {
    const Window w = user.find_window(title, 10s);
    if (w != 0) user.focus(w);
    return w;
  }
  // The program's box answered with its default button; false when none came.
  bool answer_box(const std::string& screenshot = "") {
    const Window box = user.find_window("Morvane", 3s);
    if (box == 0) return false;
    if (!screenshot.empty()) shot(box, screenshot);
    user.focus(box);
    user.key("Return");
    for (auto waited = 0ms; waited < 5s && user.find_window("Morvane", 0ms) == box; waited += 100ms)
      user.pause(100ms);
    return true;
  }
  // From the tree to the page's Add button, pressed, back in its table at the first cell.
  void add_row() {
    user.key("Tab");
    user.key("Tab");
    user.key("space");
    user.key("Tab", {"Shift_L"});
    user.key("Home", {"Control_L"});
  }
  void enter(const std::string& value) {
    user.type(value);
    user.key("Return");
    user.key("Right");
  }
  void choose_first() {
    user.key("F2");
    user.key("Home");
  }

  // Materials: the catalogue's brick, masonry of it with M5, a concrete and a lintel of it.
  void enter_materials(Window main) {
    page(main, BRICKS);
    user.key("Tab");
    user.key("space");
    ASSERT_NE(dialog("Bricks"), 0u) << "no brick catalogue";
    user.key("Down");  // the second brick: Clay unit 30 - perforated
    user.key("Return");
    user.focus(main);
    page(main, CONCRETE);
    user.key("Tab");
    user.key("space");
    ASSERT_NE(dialog("Concrete"), 0u) << "no concrete dialog";
    user.key("Return");
    user.focus(main);
    page(main, MASONRY);
    user.key("Tab");
    user.key("space");
    const Window masonry = dialog("Masonry");
    ASSERT_NE(masonry, 0u) << "no masonry dialog";
    user.key("Tab");  // the brick: the project's only one
    user.key("End");
    user.key("Tab");  // the mortar: the catalogue's first, M5 of general purpose
    user.key("Home");
    user.key("Down");
    shot(masonry, "masonry_dialog");
    user.key("Return");
    answer_box("masonry_refused");
    user.focus(main);
    page(main, LINTELS);
    user.key("Tab");
    user.key("space");
    ASSERT_NE(dialog("Lintels"), 0u) << "no lintel dialog";
    user.key("Tab");   // the concrete
    user.key("Down");  // its first
    user.key("Return");
    user.focus(main);
  }

  void enter_building(Window main, const std::vector<std::string>& outline) {
    // Walls/Columns: Add for each row, then the rows; the masonry is the first.
    page(main, WALLS);
    user.key("Tab");
    user.key("Tab");
    for (std::size_t i = 0; i < kWalls.size(); ++i) user.key("space");
    user.key("Tab", {"Shift_L"});
    user.key("Home", {"Control_L"});
    for (const auto& row : kWalls) {
      for (const std::string& v : row) enter(v);
      user.keys("Right", 2);  // past the eccentricities
      choose_first();
      user.key("Home");
      user.key("Down");
    }
    shot(main, "walls");
    // Windows/Doors.
    page(main, OPENINGS);
    user.key("Tab");
    user.key("Tab");
    for (std::size_t i = 0; i < kOpenings.size(); ++i) user.key("space");
    user.key("Tab", {"Shift_L"});
    user.key("Home", {"Control_L"});
    for (const auto& row : kOpenings) {
      for (const std::string& v : row) enter(v);
      choose_first();  // the parapet's masonry
      user.key("Right");
      choose_first();  // the lintel
      user.key("Home");
      user.key("Down");
    }
    shot(main, "openings");
    // Ceilings: one slab 0.2 thick at the walls' top, its outline in the editor.
    page(main, CEILINGS);
    add_row();
    user.keys("Right", 2);
    enter("0.2");
    user.keys("Right", 2);
    enter("3");
    user.click(main, kCeilingPointsCellX, kCeilingPointsCellY, true);
    const Window editor = user.find_window("Ceiling geometry", 5s);
    ASSERT_NE(editor, 0u) << "no ceiling editor";
    user.focus(editor);
    user.key("Home", {"Control_L"});
    for (const std::string& v : outline) {
      user.type(v);
      user.key("Return");
    }
    shot(editor, "ceiling_editor");
    user.key("Return");
    for (auto waited = 0ms; waited < 5s && user.find_window("Ceiling geometry", 0ms) != 0; waited += 100ms)
      user.pause(100ms);
    // Ceiling load: dead 3.75, no permanent load, live 2.0.
    page(main, CEILING_LOAD);
    user.key("Tab");
    user.key("Home", {"Control_L"});
    user.key("Right");
    enter("3.75");
    enter("0");
    user.keys("Right", 2);
    enter("2");
    shot(main, "ceiling_load");
  }

  // Seismic parameters, Standard tab: ground type A to B, agR 1.5.
  void enter_seismic(Window main) {
    page(main, SEISMIC);
    user.keys("Tab", 4);
    user.key("Down");
    answer_box();
    user.keys("Tab", 3);
    user.key("a", {"Control_L"});
    user.type("1.5");
    user.key("Tab");
    answer_box();
    shot(main, "seismic");
  }

  // Saves with Ctrl+S once the run has ended (while it runs the program refuses with a
  // box, which is acknowledged); false when it did not end within the limit.
  bool save_after_run(Window main, const fs::path& file, std::chrono::seconds limit) {
    const std::string before = zk_test::file_bytes(file);
    for (auto waited = 0s; waited < limit; waited += 2s) {
      user.pause(2s);
      if (zk_test::file_bytes(file) != before) return true;
      user.focus(main);
      user.key("s", {"Control_L"});
      answer("Return", 1500ms);
    }
    shot(main, "run_not_ended");
    return false;
  }

  // Where the first ceiling's number of points lies in the 1100 x 760 main window.
  static constexpr int kCeilingPointsCellX = 547, kCeilingPointsCellY = 532;
  // Enters the house with the ceiling's outline, derives the mesh and runs all analyses;
  // the screenshots' names begin with the tag.
  void enter_and_assess(const std::vector<std::string>& outline, const std::string& tag);

  // Where the 1100 x 760 main window has the Mesh page's Generate mesh, the Calculate
  // page's Check all and Run analyses, and the engine texts' Error tab.
  static constexpr int kGenerateX = 973, kGenerateY = 494, kCheckAllX = 897, kCheckAllY = 595;
  static constexpr int kRunX = 1032, kRunY = 530, kErrorTabX = 884, kErrorTabY = 62;
};

void NewUserHouse::enter_and_assess(const std::vector<std::string>& outline, const std::string& tag) {
  // The engine texts of every analysis are kept beside the project, for the test to read.
  auto program = start({"/backupinpoutfiles"});
  user.wait_for_idle(program->process());
  const Window main = user.find_window("Untitled - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);

  enter_materials(main);
  enter_building(main, outline);
  enter_seismic(main);
  save_as(main, "house.mrv");

  // What was entered is what the project holds.
  const Outcome entered = read_outcome(folder / "house.mrv");
  ASSERT_TRUE(entered.opened);
  EXPECT_EQ(entered.walls, 7);
  EXPECT_EQ(entered.openings, 3);
  EXPECT_DOUBLE_EQ(entered.door_height, 2.1);
  EXPECT_NE(entered.masonry_brick.find("Clay unit 30"), std::string::npos) << entered.masonry_brick;
  EXPECT_EQ(entered.masonry_mortar.rfind("M5 ", 0), 0u) << entered.masonry_mortar;
  EXPECT_DOUBLE_EQ(entered.dead, 3.75);
  EXPECT_DOUBLE_EQ(entered.live, 2.0);
  EXPECT_EQ(entered.soil, "B");
  EXPECT_DOUBLE_EQ(entered.agr, 1.5);

  // The Mesh page: Generate mesh (a message of the derivation answered).
  page(main, MESH);
  user.click(main, kGenerateX, kGenerateY);
  answer_box(tag + "_mesh_message");
  shot(main, tag + "_mesh");

  // The Calculate page: every analysis switched on, then Run analyses (Yes when it asks
  // to derive the mesh first).
  page(main, CALCULATE);
  user.click(main, kCheckAllX, kCheckAllY);
  user.click(main, kRunX, kRunY);
  answer_box(tag + "_mesh_question");
  ASSERT_TRUE(save_after_run(main, folder / "house.mrv", 600s)) << "the run did not end";
  shot(main, tag + "_run_ended");
  user.click(main, kErrorTabX, kErrorTabY);
  shot(main, tag + "_error_tab");
  // The first analysis's results page.
  page(main, FIRST_ANALYSIS);
  shot(main, tag + "_first_analysis");
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(30s), 0);

  const Outcome run = read_outcome(folder / "house.mrv");
  ASSERT_TRUE(run.opened);
  // The kept engine texts beside the screenshots, for a look.
  const fs::path kept = kBuildFolder / ("morvane_new_user_" + tag + "_texts");
  fs::remove_all(kept);
  if (fs::exists(folder / "house")) fs::copy(folder / "house", kept, fs::copy_options::recursive);
  if (run.mesh_result == 0) {
    // No frame: nothing was run, and the status bar and the Message tab say why.
    EXPECT_EQ(run.nodes, 0);
    EXPECT_TRUE(run.results.empty());
    return;
  }
  ASSERT_GT(run.nodes, 0);
  EXPECT_EQ(run.analyses, 17);
  ASSERT_EQ(run.results.size(), 17u);
  for (const Outcome::Analysis& a : run.results) {
    SCOPED_TRACE("analysis " + std::to_string(a.kind));
    if (!a.error.empty()) {
      // Failed: its Error text holds the engine's words, which its page shows.
      EXPECT_NE(a.errors.find(a.error), std::string::npos) << a.error;
      continue;
    }
    // Computed: a pushover curve of more than the first step and its verdicts; the
    // static analysis has its vertical load steps.
    if (a.kind == 17) {
      EXPECT_GE(a.steps, 1);
      continue;
    }
    EXPECT_GT(a.steps, 1);
    EXPECT_NE(a.dls, "Unknown");
    EXPECT_NE(a.uls, "Unknown");
  }
}

// The outline a new user draws: on the walls' centre lines.
TEST_F(NewUserHouse, OnTheWallsCentreLinesEveryAnalysisEndsWithItsCurveOrTheScreenNamesWhyNot) {
  enter_and_assess(kOutline, "centre");
}

// The same house with the outline on the walls' outer faces, which the derivation joins.
TEST_F(NewUserHouse, OnTheWallsOuterFacesEveryAnalysisEndsWithItsCurveOrTheScreenNamesWhyNot) {
  enter_and_assess({"-0.15", "-0.15", "6.15", "-0.15", "6.15", "4.15", "-0.15", "4.15"}, "outer");
}

}  // namespace
