// A building the real program cannot mesh, under a private X server: Generate mesh on the
// Mesh page brings the Calculate page's message text to front, and that text names the
// object at fault: a window wider than the wall it is drawn on, a slab whose outline
// misses a wall corner, a slab's loading area that encloses no area, or a lintel taller
// than the room above its opening; a wall thicker than its masonry unit is deep is
// meshed, with a warning that says what to change. The house:
// 6 x 4 m on the wall axes, 3 m high, of the bundled example's materials; walls 101
// (south), 102 and 106 (north, 5 m and 1 m), 103 (west), 104 and 105 (east, 1 m and
// 3 m), slab 110 on the axes. A screenshot of each goes into the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"
#include "DesktopSession.h"
#include "X11Session.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;

using Outline = std::vector<Mv_Point2D>;

void draw_slab(Mv_Topology_Ceiling& c, const Outline& points) {
  c.points.RemoveAll();
  c.lines.RemoveAll();
  c.loading_areas.RemoveAll();
  c.outline.RemoveAll();
  for (size_t k = 0; k < points.size(); ++k) c.add_line_between(points[k], points[(k + 1) % points.size()]);
  c.build_loading_areas();
  c.compute_area_and_centroid();
}

// The house in place of the example's building, spoilt by the function; false when the
// example cannot be read or written.
bool write_house(const fs::path& to, const Outline& slab, const std::function<void(CDorsellDoc&)>& spoil) {
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(kExample.c_str());
  ZKObject::data_restoring_in_progress = 0;
  const auto* model_wall = mv_list_at<Mv_Topology_Wall>(doc.walls, 0);
  const auto* model_window = mv_list_at<Mv_Topology_Window>(doc.windows, 0);
  const auto* model_ceiling = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0);
  if (!opened || model_wall == nullptr || model_window == nullptr || model_ceiling == nullptr) return false;
  Mv_Topology_Wall wall_model(*model_wall);
  Mv_Topology_Window window_model(*model_window);
  Mv_Topology_Ceiling ceiling_model(*model_ceiling);
  Mv_CeilingLoad load_model;
  if (const auto* l = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, 0)) load_model = *l;
  doc.walls.RemoveAll();
  doc.windows.RemoveAll();
  doc.ceilings.RemoveAll();
  doc.ceiling_loads.RemoveAll();
  doc.mesh_result = 0;

  auto wall = [&](int id, double xg, double yg, double length, double rotation) {
    auto* w = mv_list_append(doc.walls, new Mv_Topology_Wall(wall_model));
    w->id = id;
    w->name.Empty();
    w->xg = xg;
    w->yg = yg;
    w->z0 = 0.0;
    w->length = length;
    w->thickness = 0.3;
    w->height = 3.0;
    w->rotation = rotation;
  };
  wall(101, 3.0, 0.0, 6.0, 0.0);
  wall(102, 2.5, 4.0, 5.0, 0.0);
  wall(103, 0.0, 2.0, 4.0, 90.0);
  wall(104, 6.0, 0.5, 1.0, 90.0);
  wall(105, 6.0, 2.5, 3.0, 90.0);
  wall(106, 5.5, 4.0, 1.0, 0.0);
  auto* ceiling = mv_list_append(doc.ceilings, new Mv_Topology_Ceiling(ceiling_model));
  ceiling->id = 110;
  ceiling->name = "1";
  ceiling->level = 3.0;
  ceiling->height = 0.2;
  draw_slab(*ceiling, slab);
  auto* load = mv_list_append(doc.ceiling_loads, new Mv_CeilingLoad(load_model));
  load->id = 1;
  load->ceiling_id = ceiling->id;
  ceiling->ceiling_load_id = load->id;
  doc.next_object_id = 120;
  auto* o = mv_list_append(doc.windows, new Mv_Topology_Window(window_model));
  o->id = 0;
  spoil(doc);
  if (o->id == 0) doc.windows.RemoveAll();
  return doc.save_document(to.c_str(), 0);
}

// The house's window as window 107 in the east wall (x 6), 0.3 m thick, on the ground.
Mv_Topology_Window* east_window(CDorsellDoc& doc, double yg, double length) {
  auto* o = mv_list_at<Mv_Topology_Window>(doc.windows, 0);
  o->id = 107;
  o->name.Empty();
  o->xg = 6.0;
  o->yg = yg;
  o->z0 = 0.0;
  o->rotation = 90.0;
  o->length = length;
  o->thickness = 0.3;
  return o;
}

class MeshFaultsProgram : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_mesh_faults_");
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }

  // Opens the project, generates its mesh on the Mesh page and returns the message
  // text on the screen after a screenshot.
  std::string derive(const std::string& name) {
    program = start({(folder / (name + ".mrv")).string()});
    const Window main = user.find_window(name + " - Morvane", 30s);
    if (main == 0) return "no main window";
    user.focus(main);
    user.pause(500ms);
    user.keys("Down", 16);
    user.key("Tab");
    user.key("space");
    user.settle(20s);
    EXPECT_TRUE(user.screenshot(main, (kBuildFolder / ("morvane_mesh_fault_" + name + ".png")).string()));
    // The message text, copied as a user copies it.
    user.click(main, 600, 300);
    user.key("a", {"Control_L"});
    user.key("c", {"Control_L"});
    const std::string text = user.clipboard_text(5s);
    user.close(main);
    if (const Window box = user.find_window("Morvane", 3s)) {
      user.focus(box);
      user.key("n");
    }
    EXPECT_EQ(program->wait_for_exit(20s), 0);
    return text;
  }

  std::unique_ptr<mv_desktop_test::Program> program;
};

const Outline kAxes = {Mv_Point2D(0, 0), Mv_Point2D(6, 0), Mv_Point2D(6, 4), Mv_Point2D(0, 4)};

TEST_F(MeshFaultsProgram, AWindowWiderThanItsWallIsNamedOnTheScreen) {
  // A window 1.6 m wide drawn on the east wall's 1 m piece: its north end runs into
  // wall 105, its south end 0.3 m past the corner.
  ASSERT_TRUE(write_house(folder / "wide.mrv", kAxes, [](CDorsellDoc& doc) { east_window(doc, 0.5, 1.6); }));
  const std::string text = derive("wide");
  EXPECT_NE(text.find("Window 107 (1.6 m) is wider than wall 104 (1 m): its end (6, -0.3) touches no wall."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Missing a neighbour for window id: 107"), std::string::npos) << text;
}

TEST_F(MeshFaultsProgram, ASlabThatMissesACornerIsNamedOnTheScreen) {
  // The north-east corner cut off 1 m along both walls: wall 106's centre lies 0.35 m
  // outside.
  const Outline cut = {Mv_Point2D(0, 0), Mv_Point2D(6, 0), Mv_Point2D(6, 3), Mv_Point2D(5, 4), Mv_Point2D(0, 4)};
  ASSERT_TRUE(write_house(folder / "cut.mrv", cut, [](CDorsellDoc&) {}));
  const std::string text = derive("cut");
  EXPECT_NE(text.find("Ceiling 110 \"1\" does not reach the corner (6, 4) of walls 105 and 106."),
            std::string::npos)
      << text;
}

TEST_F(MeshFaultsProgram, ASlabAreaThatEnclosesNoAreaIsNamedOnTheScreen) {
  // The loading area traced round the axes and back the same way: every wall lies on its
  // edges, and it carries no load.
  ASSERT_TRUE(write_house(folder / "flat.mrv", kAxes, [](CDorsellDoc& doc) {
    auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0);
    Mv_CeilingGeometryObject* a = c->area_at(0);
    a->vertices.RemoveAll();
    for (const Mv_Point2D& p : kAxes) a->add_vertex(p);
    for (auto k = kAxes.size(); k > 0; --k) a->add_vertex(kAxes[k % kAxes.size()]);
    a->compute_area_and_centroid();
    c->compute_area_and_centroid();
  }));
  const std::string text = derive("flat");
  EXPECT_NE(text.find("Ceiling 110 \"1\" at level 3 m: loading area 1 on the corners (0, 0), (6, 0), (6, 4), (0, 4) "
                      "encloses no area; the walls under it would carry none of the ceiling's load."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Errors were encountered during meshing!"), std::string::npos) << text;
}

TEST_F(MeshFaultsProgram, ALintelTallerThanTheRoomAboveItsOpeningIsNamedOnTheScreen) {
  // A window 1.2 m wide in the east wall between walls 104 and 105 (this one shortened
  // to 1.8 m), its opening 2 m high over a 0.9 m parapet: 0.1 m left for the 0.2 m lintel.
  ASSERT_TRUE(write_house(folder / "lintel.mrv", kAxes, [](CDorsellDoc& doc) {
    Mv_Topology_Wall* east = mv_list_at<Mv_Topology_Wall>(doc.walls, 4);
    east->length = 1.8;
    east->yg = 3.1;
    Mv_Topology_Window* o = east_window(doc, 1.6, 1.2);
    o->height = 3.0;
    o->parapet_height = 0.9;
    o->opening_height = 2.0;
    if (auto* lintel = dynamic_cast<Mv_Material_Lintel*>(doc.find_material(o->lintel_material_id))) {
      lintel->name = "Lintel 30/20";
      lintel->h = 0.2;
    }
  }));
  const std::string text = derive("lintel");
  EXPECT_NE(text.find("Window 107: its lintel \"Lintel 30/20\" is 0.2 m high, but 0.1 m are left above the "
                      "opening (height 3 m less parapet 0.9 m and opening 2 m); the lintel would reach into the "
                      "ceiling. Choose a lintel at most 0.1 m high, or lower the opening or the parapet."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Mesh could not be generated"), std::string::npos) << text;
}

TEST_F(MeshFaultsProgram, AWallThickerThanItsUnitIsDerivedAndTheWarningSaysWhatToChange) {
  // The south wall, of the example's masonry, 0.12 m thicker than its unit is deep.
  double unit_depth = 0.0;
  ASSERT_TRUE(write_house(folder / "thick.mrv", kAxes, [&unit_depth](CDorsellDoc& doc) {
    // The example's masonry names no unit: it is given one 0.25 m deep.
    auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0);
    if (m == nullptr) return;
    auto* brick = mv_list_append(doc.bricks, new Mv_Material_Brick);
    brick->id = doc.next_material_id++;
    brick->depth = 250.0;
    m->brick_id = brick->id;
    unit_depth = 0.25;
    Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, 0);
    w->material_id = m->id;
    w->thickness = unit_depth + 0.12;
  }));
  ASSERT_GT(unit_depth, 0.0) << "the example has no masonry";
  const std::string text = derive("thick");
  EXPECT_NE(text.find("Warning: Bad depth in wall: 101 ("), std::string::npos) << text;
  EXPECT_NE(text.find("The mesh is derived with the wall's thickness. Give the wall's material a unit of its "
                      "thickness, or enter the thickness its unit gives."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Mesh generated"), std::string::npos) << text;
}

}  // namespace
