// The ceilings and their loads on the real Morvane under a private X server: a project
// whose lower ceiling stands after the upper one in the list (a ceiling entered below an
// existing one) is meshed, which puts the ceilings in level order; deleting the lower
// ceiling on the Ceilings page then deletes its own load, and the upper ceiling keeps
// its load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DesktopSession.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "X11Session.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;

// Dead loads that tell the two ceilings' loads apart.
constexpr double kLowerDeadLoad = 3.25, kUpperDeadLoad = 4.5;

bool open_project(CDorsellDoc& doc, const fs::path& file) {
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  return opened;
}

void swap_entries(Mv_ObjectList& list, int i, int j) {
  ZKObject* a = list[i].detach();
  ZKObject* b = list[j].detach();
  list[i] = b;
  list[j] = a;
}

// The bundled house without mesh and analyses, its two ceilings in the list upper first,
// each still with its own load at its position.
bool write_upper_ceiling_first(const fs::path& file) {
  CDorsellDoc doc;
  if (!open_project(doc, kExample) || doc.ceilings.GetSize() != 2 || doc.ceiling_loads.GetSize() != 1) return false;
  for (Mv_ObjectList* list : {&doc.mesh_nodes, &doc.mesh_elements, &doc.mesh_rigid_links, &doc.mesh_geometries,
                              &doc.analyses, &doc.analysis_results})
    list->RemoveAll();
  for (Mv_ObjectList& loads : doc.node_loads) loads.RemoveAll();
  doc.mesh_result = 0;
  if (!(mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0)->level < mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 1)->level))
    return false;
  swap_entries(doc.ceilings, 0, 1);
  // The shared load becomes the lower ceiling's; the upper one gets a copy of its own.
  auto* lower_load = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, 0);
  auto* upper_load = new Mv_CeilingLoad(*lower_load);
  upper_load->id = lower_load->id + 1;
  upper_load->name = "Upper";
  mv_list_append(doc.ceiling_loads, upper_load);
  swap_entries(doc.ceiling_loads, 0, 1);
  for (int i = 0; i < 2; ++i) {
    auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i);
    auto* l = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, i);
    l->ceiling_id = c->id;
    c->ceiling_load_id = l->id;
    l->dead_load = i == 0 ? kUpperDeadLoad : kLowerDeadLoad;
  }
  return doc.save_document(file.c_str(), 1);
}

class CeilingOrderProgram : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_ceiling_order_");
    ASSERT_TRUE(write_upper_ceiling_first(folder / "house.mrv"));
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }
  // The program on a project of the folder; the keyboard is in the navigation tree.
  Window open(const std::string& name) {
    program = start({(folder / (name + ".mrv")).string()});
    const Window main = user.find_window(name + " - Morvane", 30s);
    if (main != 0) {
      user.focus(main);
      user.pause(500ms);
    }
    return main;
  }
  void save_and_close(Window main, const std::string& name) {
    save_as(main, name + ".mrv");
    user.close(main);
    EXPECT_EQ(program->wait_for_exit(20s), 0);
  }

  // The first ceiling's row heading and the Remove button of the Ceilings page in the
  // main window of 1100 x 760 pixels.
  static constexpr int kFirstRowHeadingX = 237, kFirstRowHeadingY = 532, kRemoveX = 1032,
                       kRemoveY = 554;

  std::unique_ptr<mv_desktop_test::Program> program;
};

TEST_F(CeilingOrderProgram, DeletingTheLowerCeilingAfterTheMeshDeletesItsOwnLoad) {
  // The Mesh page: Generate mesh.
  Window main = open("house");
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.keys("Down", 16);
  user.key("Tab");
  user.key("space");
  user.pause(3s);
  save_and_close(main, "meshed");
  {
    CDorsellDoc doc;
    ASSERT_TRUE(open_project(doc, folder / "meshed.mrv"));
    ASSERT_NE(doc.mesh_result, 0);
    ASSERT_EQ(doc.ceilings.GetSize(), 2);
    ASSERT_EQ(doc.ceiling_loads.GetSize(), 2);
    const auto* lower = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0);
    const auto* upper = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 1);
    EXPECT_LT(lower->level, upper->level);
    EXPECT_DOUBLE_EQ(mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, 0)->dead_load, kLowerDeadLoad);
    EXPECT_DOUBLE_EQ(mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, 1)->dead_load, kUpperDeadLoad);
  }

  // The Ceilings page: the first (lower) ceiling selected by its row heading, removed.
  main = open("meshed");
  ASSERT_NE(main, 0u);
  user.keys("Down", 14);
  user.pause(500ms);
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_ceilings_ordered.png").string()));
  user.click(main, kFirstRowHeadingX, kFirstRowHeadingY);
  user.click(main, kRemoveX, kRemoveY);
  EXPECT_TRUE(answer("Return")) << "no delete question";
  EXPECT_TRUE(answer("Return")) << "no question about the mesh";
  save_and_close(main, "deleted");

  CDorsellDoc doc;
  ASSERT_TRUE(open_project(doc, folder / "deleted.mrv"));
  ASSERT_EQ(doc.ceilings.GetSize(), 1);
  ASSERT_EQ(doc.ceiling_loads.GetSize(), 1);
  const auto* upper = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0);
  const auto* load = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, 0);
  EXPECT_DOUBLE_EQ(load->dead_load, kUpperDeadLoad) << "the upper ceiling kept the lower one's load";
  EXPECT_EQ(load->ceiling_id, upper->id);
  EXPECT_EQ(upper->ceiling_load_id, load->id);
}

}  // namespace
