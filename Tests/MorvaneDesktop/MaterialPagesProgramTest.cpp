// The material pages as a user meets them in the real Morvane on a private X server,
// keys only: from the bundled house a catalogue brick is added on the Bricks page, a
// steel with a negative strength and one without a name are refused in the
// Reinforcement dialog, the walls' masonry is given the new brick (its design values
// follow), a lintel with one bar is added on the Lintels page; the project is saved,
// read back and assessed in the batch mode, which gives results.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Project/MvDorsellDoc.h"
#include "Project/MvResults.h"
#include "DesktopFolderTest.h"
#include "X11Session.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

double round3(double x) { return std::floor(1000.0 * x + 0.5) / 1000.0; }

// A project file read in this process (the program's own reader).
struct Project {
  CDorsellDoc doc;
  bool opened = false;
  explicit Project(const fs::path& file) {
    doc.OnNewDocument();
    ZKObject::data_restoring_in_progress = 1;
    opened = doc.OnOpenDocument(file.c_str());
    ZKObject::data_restoring_in_progress = 0;
  }
  // The plain masonry of the first wall and its row in the masonry list.
  Mv_Material_Masonry_Plain* wall_masonry(int& row) {
    const auto* wall = mv_list_at<Mv_Topology_Wall>(doc.walls, 0);
    for (row = 0; wall != nullptr && row < doc.plain_masonry.GetSize(); ++row)
      if (auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, row); m->id == wall->material_id) return m;
    return nullptr;
  }
};

class DesktopMaterials : public mv_desktop_test::DesktopFolderTest {
 protected:
  DesktopMaterials() : DesktopFolderTest("mv_desktop_materials_") {}

  // The dialog of that title, focused.
  Window dialog(const std::string& title) {
    const Window w = user.find_window(title, 10s);
    if (w != 0) user.focus(w);
    return w;
  }
  // A box of the program ("Morvane") answered with its default button.
  bool answer_box(const std::string& screenshot = "") {
    const Window box = user.find_window("Morvane", 3s);
    if (box == 0) return false;
    if (!screenshot.empty()) user.screenshot(box, (kBuildFolder / screenshot).string());
    user.focus(box);
    user.key("Return");
    user.pause(400ms);
    return true;
  }
  void back_to(Window main) {
    user.pause(400ms);
    user.focus(main);
  }

};

TEST_F(DesktopMaterials, AddsAndEditsMaterialsThatTheBatchAssessmentUses) {
  // What the example holds: the walls' masonry, its row and mortar, and a catalogue
  // brick that the project does not have yet.
  int masonry_row = -1, catalogue_row = -1;
  int bricks = 0, lintels = 0, steels = 0, next_id = 0;
  Mv_CatalogueBrick chosen;
  {
    Project example(project);
    ASSERT_TRUE(example.opened);
    const Mv_Material_Masonry_Plain* m = example.wall_masonry(masonry_row);
    ASSERT_NE(m, nullptr);
    bricks = example.doc.bricks.GetSize();
    lintels = example.doc.lintels.GetSize();
    steels = example.doc.reinforcements.GetSize();
    next_id = example.doc.next_material_id;
    ASSERT_GT(steels, 0);
    ASSERT_GT(example.doc.concretes.GetSize(), 0);
    Mv_Product_DataBase catalogue;
    catalogue.load_bricks(Mv_Product_DataBase::bricks_path((fs::path(ZK_BIN_DIR)).c_str(), "Eurocode"));
    for (std::size_t i = 0; i < catalogue.bricks.size() && catalogue_row < 0; ++i)
      if (catalogue.bricks[i].group == 1 && catalogue.bricks[i].precision == 0 &&
          example.doc.find_brick_by_name(catalogue.bricks[i].name) == nullptr) {
        catalogue_row = static_cast<int>(i);
        chosen = catalogue.bricks[i];
      }
    ASSERT_GE(catalogue_row, 0);
  }

  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);

  // Bricks: the Materials group hands its selection on to its first page.
  user.keys("Down", 3);
  user.key("Tab");    // Add
  user.key("space");
  ASSERT_NE(dialog("Bricks"), 0u) << "no brick catalogue";
  user.keys("Down", catalogue_row);
  user.pause(300ms);
  user.key("Return");
  // When the project holds a mesh or results, the change guard asks before they go.
  answer_box();
  back_to(main);

  // Reinforcement: a negative strength and an empty name are refused, the dialog stays.
  user.key("Tab", {"Shift_L"});  // the tree
  user.keys("Down", 3);
  user.key("Tab");
  user.key("space");
  Window steel = dialog("Reinforcement");
  ASSERT_NE(steel, 0u) << "no reinforcement dialog";
  user.key("Tab");  // fyk
  user.key("a", {"Control_L"});
  user.type("-5");
  user.key("Return");
  EXPECT_TRUE(answer_box("morvane_material_refused.png")) << "no refusal of a negative strength";
  EXPECT_NE(user.find_window("Reinforcement", 1s), 0u) << "the dialog closed";
  user.focus(steel);
  user.key("Escape");
  back_to(main);
  user.key("space");
  steel = dialog("Reinforcement");
  ASSERT_NE(steel, 0u);
  user.key("a", {"Control_L"});
  user.key("BackSpace");
  user.key("Return");
  EXPECT_TRUE(answer_box()) << "no refusal of an empty name";
  user.focus(steel);
  user.key("Escape");
  back_to(main);

  // Masonry: the walls' masonry is opened with Return on its row and given the new brick.
  user.key("Tab", {"Shift_L"});
  user.key("Down");  // the group, which selects Masonry
  user.pause(300ms);
  user.key("Tab");  // Add
  user.key("Tab");  // the table
  user.keys("Down", masonry_row);
  user.key("Return");
  ASSERT_NE(dialog("Masonry"), 0u) << "no masonry dialog";
  user.key("Tab");  // the brick
  user.key("End");  // the new brick is the last
  user.key("Tab");  // the mortar: the catalogue's second, M10 of general purpose
  user.key("Home");
  user.keys("Down", 2);
  user.pause(300ms);
  EXPECT_TRUE(
      user.screenshot(user.find_window("Masonry", 1s), (kBuildFolder / "morvane_masonry_dialog.png").string()));
  user.key("Return");
  back_to(main);

  // Lintels: a new lintel of the first concrete with one bar at u 0.05, v 0.25.
  user.key("Tab", {"Shift_L"});
  user.key("Tab", {"Shift_L"});
  user.keys("Down", 3);
  user.key("Tab");
  user.key("space");
  const Window lintel = dialog("Lintels");
  ASSERT_NE(lintel, 0u) << "no lintel dialog";
  user.key("Tab");   // the concrete
  user.key("Down");  // its first
  user.keys("Tab", 8);  // the bar table's Add, past h, b, cover, spacing, branches, the stirrup steel and the table
  user.key("space");
  user.key("Tab", {"Shift_L"});  // the table, on the new bar's u
  // Tab takes a typed value and opens the next cell; Escape leaves the steel's list as
  // it is, so that Return is the dialog's OK.
  user.type("0.05");
  user.key("Tab");
  user.key("a", {"Control_L"});
  user.type("0.25");
  user.key("Tab");
  user.key("Escape");
  user.pause(300ms);
  EXPECT_TRUE(user.screenshot(lintel, (kBuildFolder / "morvane_lintel_dialog.png").string()));
  user.key("Return");
  back_to(main);

  // Saved under a new name (Alt+F, A).
  user.key("f", {"Alt_L"});
  user.key("a");
  const Window save = dialog("Save file");
  ASSERT_NE(save, 0u) << "no Save file dialog";
  user.key("a", {"Control_L"});
  user.type((folder / "entered.mrv").string());
  user.key("Return");
  ASSERT_TRUE(user.wait_for_title(main, "entered - Morvane", 10s)) << user.title_of(main);
  user.focus(main);
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_material_pages.png").string()));
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);

  {
    Project saved(folder / "entered.mrv");
    ASSERT_TRUE(saved.opened);
    // The brick came from the catalogue with a new id (the catalogue's mortars, which the
    // opened project lacked, took the ids before it); the refused steels are not there.
    EXPECT_EQ(saved.doc.bricks.GetSize(), bricks + 1);
    const Mv_Material_Brick* brick = saved.doc.find_brick_by_name(chosen.name);
    ASSERT_NE(brick, nullptr);
    EXPECT_GE(brick->id, next_id);
    EXPECT_GT(saved.doc.mortars.GetSize(), 0);
    EXPECT_EQ(saved.doc.reinforcements.GetSize(), steels);
    // The walls' masonry: group 1 with general-purpose mortar, fk = 0.55 fb^0.7 fm^0.3,
    // E = 1000 fk, G = 0.4 E.
    int row = -1;
    const Mv_Material_Masonry_Plain* m = saved.wall_masonry(row);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->brick_id, brick->id);
    const Mv_Material_Mortar* mortar = saved.doc.find_mortar(m->mortar_id);
    ASSERT_NE(mortar, nullptr);
    ASSERT_EQ(mortar->kind, Mv_Material_Mortar::GENERAL_PURPOSE);
    const double fm = mortar->fm;
    EXPECT_EQ(fm, 10.0);
    const double fk = round3(0.55 * std::pow(chosen.fb, 0.7) * std::pow(fm, 0.3));
    EXPECT_DOUBLE_EQ(m->fk, fk);
    EXPECT_DOUBLE_EQ(m->E, 1000.0 * fk);
    EXPECT_DOUBLE_EQ(m->G, 400.0 * fk);
    EXPECT_DOUBLE_EQ(m->fb, chosen.fb);
    // The lintel and its bar.
    ASSERT_EQ(saved.doc.lintels.GetSize(), lintels + 1);
    const auto* l = mv_list_at<Mv_Material_Lintel>(saved.doc.lintels, lintels);
    EXPECT_EQ(l->id, brick->id + 1);
    EXPECT_EQ(l->concrete_id, mv_list_at<Mv_Material_Concrete>(saved.doc.concretes, 0)->id);
    ASSERT_EQ(l->bars.GetSize(), 1);
    EXPECT_DOUBLE_EQ(l->bars.bar(0)->u, 0.05);
    EXPECT_DOUBLE_EQ(l->bars.bar(0)->v, 0.25);
    EXPECT_EQ(l->bars.bar(0)->material_id, mv_list_at<Mv_Material_Reinforcement>(saved.doc.reinforcements, 0)->id);
    // The edits discarded the mesh and the results.
    EXPECT_EQ(saved.doc.analysis_results.GetSize(), 0);
  }

  // The batch assessment of the saved project gives results.
  auto batch = start({"entered.mrv", "/batch_execute"});
  ASSERT_EQ(batch->wait_for_exit(280s), 0);
  Project assessed(folder / "entered.mrv");
  ASSERT_TRUE(assessed.opened);
  int computed = 0;
  for (int i = 0; i < assessed.doc.analysis_results.GetSize(); ++i)
    if (const auto* r = mv_list_at<Mv_Results_Analysis>(assessed.doc.analysis_results, i); r->current_step >= 0)
      ++computed;
  EXPECT_GT(computed, 0);
  EXPECT_EQ(assessed.doc.mesh_result, 1);
}

// The evenly spaced vertical bars of a new reinforced masonry and of a new reinforced
// concrete: rows and spacings typed in their dialogs are kept in the saved project, a
// fifth row is refused, and the mesh lays the bars out from them.
TEST_F(DesktopMaterials, WallMaterialsKeepTheRowsAndSpacingsOfTheirVerticalBars) {
  struct Case {
    const char* page;   // the tree item, typed
    const char* title;  // of its dialog
    const char* name;
    int choices;  // the materials chosen before h and b: brick, mortar, concrete or the concrete
    const char* rows;
  };
  const Case cases[] = {{"reinforced masonry", "Reinforced masonry", "ringed", 3, "3"},
                        {"reinforced concrete", "Reinforced concrete", "pillared", 1, "4"}};
  int masonry_count = 0, concrete_count = 0;
  {
    Project example(project);
    ASSERT_TRUE(example.opened);
    ASSERT_GT(example.doc.concretes.GetSize(), 0);
    ASSERT_GT(example.doc.reinforcements.GetSize(), 0);
    masonry_count = example.doc.reinforced_masonry.GetSize();
    concrete_count = example.doc.reinforced_concrete.GetSize();
  }
  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  // The example has no bricks: the catalogue's first one comes with its mortars.
  user.type("bricks");
  user.pause(800ms);
  user.key("Tab");  // Add
  user.key("space");
  ASSERT_NE(dialog("Bricks"), 0u) << "no brick catalogue";
  user.key("Return");
  answer_box();
  back_to(main);
  const auto type_into_next = [this](const std::string& value) {
    user.key("Tab");
    user.key("a", {"Control_L"});
    user.type(value);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    user.key("Tab", {"Shift_L"});  // the tree
    user.type(c.page);
    user.pause(800ms);
    user.key("Tab");  // Add
    user.key("space");
    const Window d = dialog(c.title);
    ASSERT_NE(d, 0u) << "no dialog";
    user.type(c.name);
    for (int i = 0; i < c.choices; ++i) {  // the first of each
      user.key("Tab");
      user.key("Down");
    }
    user.keys("Tab", 3);  // past h and b, to the cover
    user.key("a", {"Control_L"});
    user.type("30");
    user.key("Tab");  // the vertical bars' steel
    user.key("Down");
    type_into_next("5");  // rows: one to four
    user.key("Return");
    EXPECT_TRUE(answer_box("morvane_bar_rows_refused.png")) << "five rows were not refused";
    ASSERT_NE(user.find_window(c.title, 2s), 0u) << "the dialog closed";
    user.focus(d);
    user.key("a", {"Control_L"});  // the focus is back on the rows
    user.type(c.rows);
    for (const char* value : {"0.05", "0.2", "0.06", "0.25", "0.2"}) type_into_next(value);
    user.pause(300ms);
    EXPECT_TRUE(user.screenshot(d, (kBuildFolder / ("morvane_" + std::string(c.name) + "_dialog.png")).string()));
    user.key("Return");
    answer_box();
    back_to(main);
  }

  user.key("f", {"Alt_L"});
  user.key("a");
  const Window save = dialog("Save file");
  ASSERT_NE(save, 0u) << "no Save file dialog";
  user.key("a", {"Control_L"});
  user.type((folder / "ringed.mrv").string());
  user.key("Return");
  ASSERT_TRUE(user.wait_for_title(main, "ringed - Morvane", 10s)) << user.title_of(main);
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);

  Project saved(folder / "ringed.mrv");
  ASSERT_TRUE(saved.opened);
  ASSERT_EQ(saved.doc.reinforced_masonry.GetSize(), masonry_count + 1);
  ASSERT_EQ(saved.doc.reinforced_concrete.GetSize(), concrete_count + 1);
  const auto* masonry = mv_list_at<Mv_Material_Masonry_Reinf>(saved.doc.reinforced_masonry, masonry_count);
  const auto* concrete = mv_list_at<Mv_Material_ReinforcedConcrete>(saved.doc.reinforced_concrete, concrete_count);
  const int steel = mv_list_at<Mv_Material_Reinforcement>(saved.doc.reinforcements, 0)->id;
  // A wall 2 m long and 0.3 m thick: each half starts 30 mm from its end (0.97 of the
  // half); the left end zone of 0.2 m holds 0.97, 0.92, 0.87, 0.82, then steps of 0.2 go
  // to 0.02; the right one of 0.25 m holds 0.97, 0.91, 0.85, 0.79, then 0.59 to 0.19.
  // The rows lie at -0.8, 0, 0.8 (three) or -0.8, -0.8/3, 0.8/3, 0.8 (four) of the half
  // thickness (d = 0.12 / 0.15).
  const double left[] = {-0.97, -0.92, -0.87, -0.82, -0.62, -0.42, -0.22, -0.02};
  const double right[] = {0.97, 0.91, 0.85, 0.79, 0.59, 0.39, 0.19};
  const std::vector<double> three = {-0.8, 0.0, 0.8}, four = {-0.8, -0.8 / 3.0, 0.8 / 3.0, 0.8};
  struct Saved {
    const char* name;
    CString kept_name;
    int32_t vertical_on, steel, layers;
    double cover, s_vl, l_vl, s_vr, l_vr, s_v;
    const std::vector<double>& rows;
    std::function<int(Mv_ObjectList&)> layout;
  };
  const Saved materials[] = {
      {"ringed", masonry->name, masonry->vertical_on, masonry->vertical_material_id, masonry->vertical_layers,
       masonry->cover, masonry->s_vl, masonry->l_vl, masonry->s_vr, masonry->l_vr, masonry->s_v, three,
       [masonry](Mv_ObjectList& p) { return masonry->get_vertical_bar_positions(p, 0.3, 2.0); }},
      {"pillared", concrete->name, concrete->vertical_on, concrete->vertical_material_id, concrete->vertical_layers,
       concrete->cover, concrete->s_vl, concrete->l_vl, concrete->s_vr, concrete->l_vr, concrete->s_v, four,
       [concrete](Mv_ObjectList& p) { return concrete->get_vertical_bar_positions(p, 0.3, 2.0); }}};
  for (const Saved& m : materials) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(std::string(m.kept_name.GetString()), m.name);
    EXPECT_EQ(m.vertical_on, 1);
    EXPECT_EQ(m.steel, steel);
    EXPECT_EQ(m.layers, static_cast<int32_t>(m.rows.size()));
    EXPECT_DOUBLE_EQ(m.cover, 30.0);
    EXPECT_DOUBLE_EQ(m.s_vl, 0.05);
    EXPECT_DOUBLE_EQ(m.l_vl, 0.2);
    EXPECT_DOUBLE_EQ(m.s_vr, 0.06);
    EXPECT_DOUBLE_EQ(m.l_vr, 0.25);
    EXPECT_DOUBLE_EQ(m.s_v, 0.2);
    Mv_ObjectList points;
    ASSERT_EQ(m.layout(points), 1);
    const int n = static_cast<int>(m.rows.size());
    ASSERT_EQ(points.GetSize(), n * (8 + 7));
    for (int r = 0; r < n; ++r)
      for (int i = 0; i < 15; ++i) {
        const auto* p = mv_list_at<Mv_Point2D>(points, 15 * r + i);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->x, i < 8 ? left[i] : right[i - 8], 1e-9) << r << " " << i;
        EXPECT_NEAR(p->y, m.rows[r], 1e-9) << r << " " << i;
      }
  }
}

}  // namespace
