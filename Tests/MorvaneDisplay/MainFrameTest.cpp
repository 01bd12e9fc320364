// The main frame over the program's own pages and document (offscreen): the navigation
// tree and its pages, the Walls/Columns page's storeys and its edits with undo, the file
// commands' names and recent files, and a failed open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QTest>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "App/MvUndoManager.h"
#include "Frame/MvDisplayApp.h"
#include "Frame/MvFileCommands.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvOpenGLToolBar.h"
#include "Frame/MvTreeView.h"
#include "FrameSession.h"
#include "Pages/MvInputPages.h"
#include "Pages/MvTopologyPages.h"
#include "Platform/MessageBox.h"
#include "ProgramRunSupport.h"
#include "ZKFileBytes.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";

using mv_display_test::answer_box;
using mv_display_test::answers;
using mv_display_test::asked;

std::vector<std::string> child_texts(const QTreeWidgetItem* item) {
  std::vector<std::string> texts;
  for (int i = 0; i < item->childCount(); ++i) texts.push_back(item->child(i)->text(0).toStdString());
  return texts;
}

class MainFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_frame_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    project = folder / "house.mrv";
    fs::copy_file(kExample, project);
    ASSERT_TRUE(app.InitInstance());
    ZKObject::data_restoring_in_progress = 1;
    ASSERT_TRUE(app.open_project_file(project.string()));
    ZKObject::data_restoring_in_progress = 0;
    app.project_file = project.string();
    frame = app.open_main_frame();
    ASSERT_NE(frame, nullptr);
    zk::platform::set_message_box_hook(answer_box);
    answers.clear();
    asked.clear();
  }
  void TearDown() override {
    app.close_main_frame();
    app.ExitInstance();
    fs::remove_all(folder);
  }
  CDorsellDoc& doc() { return app.get_pages().get_document(); }
  mv_display_test::DocumentState state() { return mv_display_test::document_state(doc()); }
  Mv_Walls_FormView* walls_page() { return dynamic_cast<Mv_Walls_FormView*>(frame->get_page_view(30011)); }

  fs::path folder, project;
  Mv_MorvaneDisplayApp app;
  CMainFrame* frame = nullptr;
};

TEST_F(MainFrame, TheTreeHoldsThePagesInTheirOrder) {
  Mv_TreeView* tree = frame->tree();
  std::vector<std::string> roots;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) roots.push_back(tree->topLevelItem(i)->text(0).toStdString());
  EXPECT_EQ(roots, (std::vector<std::string>{"General Data", "Materials", "Topology", "Loading", "Mesh", "Calculate",
                                             "Results"}));
  EXPECT_EQ(child_texts(tree->topLevelItem(1)),
            (std::vector<std::string>{"Basic materials", "Walls material", "Lintels", "RC Ring"}));
  EXPECT_EQ(child_texts(tree->topLevelItem(2)),
            (std::vector<std::string>{"Import DXF", "Walls/Columns", "Windows/Doors", "Ceilings"}));
  EXPECT_EQ(child_texts(tree->topLevelItem(4)), (std::vector<std::string>{"Nodes", "Elements", "Rigid links"}));
  EXPECT_EQ(tree->get_selected_page_id(), 30002);
  // The Simple user mode has no mesh sub-pages.
  tree->user_mode = 0;
  tree->build_tree();
  EXPECT_TRUE(child_texts(tree->topLevelItem(4)).empty());
  EXPECT_EQ(tree->get_selected_page_id(), 30002);
}

TEST_F(MainFrame, SelectingAnItemShowsItsPage) {
  struct Case {
    const char* name;
    int selected;
    int shown;
  };
  const Case cases[] = {
      {"a group shows its first child", 30009, 30011},
      {"materials go down to the bricks", 30004, 30393},
      {"general data", 30001, 30002},
      {"the Calculate page", 30020, 30020},
      {"the analyses' results", 30021, 30022},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frame->tree()->activate_page(c.selected), c.selected);
    EXPECT_EQ(frame->current_page(), c.shown);
    EXPECT_EQ(frame->tree()->get_selected_page_id(), c.shown);
    EXPECT_TRUE(frame->get_page_view(c.shown)->isVisibleTo(frame));
  }
  EXPECT_EQ(frame->tree()->activate_page(12345), 0);
  // "General Data" itself is the empty page.
  frame->show_page_view(30001);
  EXPECT_EQ(frame->current_page(), 40000);
  // Form ids and the special ids reach the same views.
  EXPECT_EQ(frame->get_page_view(315), frame->get_page_view(30011));
  EXPECT_EQ(frame->get_page_view(40003), frame->tree());
  EXPECT_EQ(frame->get_page_view(99999), nullptr);
}

TEST_F(MainFrame, TextsFindTheirPages) {
  const Mv_TreeView* tree = frame->tree();
  EXPECT_EQ(tree->page_id_from_text("Walls/Columns"), 30011);
  EXPECT_EQ(tree->page_id_from_text("Static"), 30334);
  EXPECT_EQ(tree->page_id_from_text("Y-, exc.neg, tri"), 30391);
  EXPECT_EQ(tree->page_id_from_text("walls/columns"), 0);
  EXPECT_EQ(mv_analysis_key_of_text_id(30376), "MV_ANALYSIS_XPOS_EXCPOS_UNI");
  EXPECT_EQ(mv_analysis_key_of_text_id(30334), "MV_ANALYSIS_STATIC");
}

TEST_F(MainFrame, TheTitleNamesTheProjectWithoutItsExtension) {
  EXPECT_EQ(frame->windowTitle().toStdString(), "house - Morvane");
  EXPECT_EQ(frame->ceiling_layers()->count(), 3);  // the header and the two ceilings
}

TEST_F(MainFrame, AWallEditedOnItsStoreyIsUndoneAndRedone) {
  // Minutes after the start: snapshots are taken at most once a second of the clock.
  Mv_UndoManager& undo = app.get_pages().get_undo();
  undo.clock = [] { return 1000000L; };
  ASSERT_TRUE(frame->tree()->activate_page(30011));
  Mv_Walls_FormView* page = walls_page();
  ASSERT_NE(page, nullptr);
  const double before = mv_display_test::wall_thickness(doc(), 1, 2);
  ASSERT_GT(before, 0.0);
  // The table lists every wall of the project in its list order.
  const int row = mv_display_test::wall_position(doc(), 1, 2);
  ASSERT_GE(row, 0);
  QAbstractItemModel* model = page->grid()->model();
  ASSERT_EQ(model->rowCount(), state().walls);
  // The project holds results: the change guard asks before it discards them.
  EXPECT_TRUE(model->setData(model->index(row, 1), "0.51", Qt::EditRole));
  EXPECT_DOUBLE_EQ(mv_display_test::wall_thickness(doc(), 1, 2), 0.51);
  EXPECT_TRUE(state().modified);
  EXPECT_EQ(undo.snapshots.size(), 1u);
  // Seconds later: the undo first saves the present state for the redo.
  undo.clock = [] { return 1005000L; };
  app.file_commands()->OnEditUndo();
  EXPECT_DOUBLE_EQ(mv_display_test::wall_thickness(doc(), 1, 2), before);
  EXPECT_EQ(state().path, project.string());
  EXPECT_EQ(frame->current_page(), 30011);
  EXPECT_FALSE(undo.can_undo());
  app.file_commands()->OnEditRedo();
  EXPECT_DOUBLE_EQ(mv_display_test::wall_thickness(doc(), 1, 2), 0.51);
  EXPECT_FALSE(undo.can_redo());
  // The project's own name, not the snapshot's, marked as changed.
  EXPECT_EQ(frame->windowTitle().toStdString(), "house* - Morvane");
}

TEST_F(MainFrame, AFailedOpenLeavesAnUntitledEmptyProject) {
  const fs::path broken = folder / "broken.mrv";
  std::ofstream(broken) << "no project";
  const std::string good = zk_test::file_bytes(project);
  Mv_FileCommands& files = *app.file_commands();
  files.add_recent_file(broken.string());
  EXPECT_FALSE(files.OpenDocumentFile(broken.string()));
  EXPECT_EQ(state().title, "Untitled");
  EXPECT_EQ(state().path, "");
  EXPECT_EQ(state().walls, 0);
  // The failed file left the recent files; the good one stays.
  const std::vector<std::string> recent = files.recent_files();
  EXPECT_EQ(std::count(recent.begin(), recent.end(), broken.string()), 0);
  EXPECT_EQ(std::count(recent.begin(), recent.end(), project.string()), 1);
  // A later Save asks for a name; cancelled, nothing is written over the good file.
  files.save_file_name = [](const std::string&, const std::string&) { return std::string(); };
  EXPECT_FALSE(files.save_project());
  EXPECT_EQ(zk_test::file_bytes(project), good);
}

TEST_F(MainFrame, SaveAsNamesTheProjectAndReopensIt) {
  Mv_FileCommands& files = *app.file_commands();
  const fs::path copy = folder / "copy";
  files.save_file_name = [&](const std::string&, const std::string&) { return copy.string(); };
  ASSERT_TRUE(files.save_project_as());
  EXPECT_TRUE(fs::exists(folder / "copy.mrv"));
  EXPECT_EQ(frame->windowTitle().toStdString(), "copy - Morvane");
  EXPECT_EQ(files.recent_files().front(), (folder / "copy.mrv").string());
  files.open_file_name = [&](const std::string&, const std::string&) { return project.string(); };
  files.OnFileOpen();
  EXPECT_EQ(state().path, project.string());
  EXPECT_GT(state().walls, 0);
}

TEST_F(MainFrame, TheExamplesOpenFromTheProgramFolder) {
  Mv_FileCommands& files = *app.file_commands();
  std::string title, shown;
  files.open_file_name = [&](const std::string& t, const std::string& folder) {
    title = t;
    shown = folder;
    return folder + "/TwoStoreyHouse";
  };
  files.open_examples();
  EXPECT_EQ(title, "Open file");
  EXPECT_EQ(fs::path(shown).filename(), "Examples");
  // The typed name gets its extension.
  EXPECT_EQ(state().path, shown + "/TwoStoreyHouse.mrv");
  EXPECT_EQ(frame->windowTitle().toStdString(), "TwoStoreyHouse - Morvane");
  EXPECT_GT(state().walls, 0);
}

TEST(FileCommandNames, OnlyALastComponentWithoutADotGetsTheExtension) {
  struct Case {
    const char* typed;
    const char* opened;
  };
  const Case cases[] = {
      {"/work/house", "/work/house.mrv"},
      {"/work/house.MRV", "/work/house.MRV"},
      {"/work/v1.2/house", "/work/v1.2/house.mrv"},
      {"house.old", "house.old"},
  };
  for (const Case& c : cases) EXPECT_EQ(mv_with_project_extension(c.typed), c.opened) << c.typed;
}

TEST(FileCommandNames, TheRecentFileMenuHidesSnapshotsAndOtherFiles) {
  const std::vector<std::string> files = {"/p/a.mrv", "/tmp/mrv1F2Ahouse.tmp_30011-5000.mrv", "/p/notes.txt",
                                          "/p/B&C.MRV", "/p/d.mrv"};
  const auto entries = Mv_FileCommands::recent_file_menu(files);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (std::pair<std::string, int>{"&1 /p/a.mrv", 0}));
  EXPECT_EQ(entries[1], (std::pair<std::string, int>{"&2 /p/B&&C.MRV", 3}));
  EXPECT_EQ(entries[2], (std::pair<std::string, int>{"&3 /p/d.mrv", 4}));
}

}  // namespace


namespace {

// The pages a user walks through in a project without touching anything.
void visit_every_page(CMainFrame& frame) {
  std::vector<QTreeWidgetItem*> items;
  Mv_TreeView* tree = frame.tree();
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    items.push_back(tree->topLevelItem(i));
    for (int k = 0; k < tree->topLevelItem(i)->childCount(); ++k) items.push_back(tree->topLevelItem(i)->child(k));
  }
  // The DXF import's page opens its dialog once events run; that dialog has tests of its own.
  for (QTreeWidgetItem* item : items)
    if (tree->page_id_from_text(item->text(0).toStdString()) != 30010) tree->setCurrentItem(item);
}

}  // namespace

// A new project that was only looked at has nothing to save: Open asks nothing. With a
// change, Yes to the question saves the project under a name of its own, never offering
// the file about to be opened.
TEST_F(MainFrame, OpenAsksOnlyAboutRealChangesAndNeverOffersTheFileToOpen) {
  Mv_FileCommands& files = *app.file_commands();
  files.choose_code_annex = [] { return true; };
  ASSERT_FALSE(state().description.empty());
  files.OnFileNew();
  ASSERT_EQ(state().title, "Untitled");
  // Nor does it keep the example's texts.
  EXPECT_EQ(state().description, "");
  EXPECT_EQ(state().designer, "");
  visit_every_page(*frame);
  EXPECT_FALSE(state().modified);
  std::vector<std::string> proposed;
  files.save_file_name = [&](const std::string&, const std::string& name) {
    proposed.push_back(name);
    return (folder / "mine.mrv").string();
  };
  files.open_file_name = [&](const std::string&, const std::string&) { return project.string(); };
  files.OnFileOpen();
  EXPECT_TRUE(asked.empty()) << asked.front();
  EXPECT_TRUE(proposed.empty());
  EXPECT_EQ(state().path, project.string());
  EXPECT_FALSE(state().modified);

  // A changed new project: Yes saves it as mine.mrv, and the project opened is the house.
  files.OnFileNew();
  visit_every_page(*frame);
  mv_display_test::mark_changed(doc());
  // The title marks the unsaved change.
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->windowTitle() == "Untitled* - Morvane"; }, 5000))
      << frame->windowTitle().toStdString();
  const std::string house = zk_test::file_bytes(project);
  asked.clear();
  answers = {zk::platform::id_yes};
  files.OnFileOpen();
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_NE(fs::path(proposed[0]).filename(), project.filename()) << proposed[0];
  EXPECT_TRUE(fs::exists(folder / "mine.mrv"));
  EXPECT_EQ(zk_test::file_bytes(project), house);
  EXPECT_EQ(state().path, project.string());
  EXPECT_GT(state().walls, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->windowTitle() == "house - Morvane"; }, 5000))
      << frame->windowTitle().toStdString();
}
