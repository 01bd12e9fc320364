// Undo and redo over project snapshots: the one-second rule, the order of the states,
// the limit of twenty snapshots, the document's identity after an undo and the names of
// the snapshot files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "App/MvUndoManager.h"
#include "DocumentTestSupport.h"
#include "Project/MvTopology.h"
#include "ZKFileBytes.h"

namespace fs = std::filesystem;

namespace {

class UndoManager : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_undo_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    doc.OnNewDocument();
    undo.temp_file = (folder / "mrvA1B2.tmp").string();
    std::ofstream(undo.temp_file) << "";
    undo.clock = [this] { return now; };
  }
  void TearDown() override { fs::remove_all(folder); }

  // The project's bytes as a save writes them.
  std::string state() {
    const fs::path file = folder / "state.mrv";
    EXPECT_TRUE(doc.save_document(file.c_str(), 0));
    return zk_test::file_bytes(file);
  }
  // An input change as the pages make it: the snapshot first, then the edit.
  void add_wall(double thickness) {
    undo.save_snapshot(1);
    auto* wall = mv_list_append(doc.walls, new Mv_Topology_Wall);
    wall->thickness = thickness;
    doc.set_modified();
  }
  int files_of_base() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("mrvA1B2", 0) == 0 && entry.path().extension() == ".mrv") ++count;
    return count;
  }

  fs::path folder;
  mv_test::TestDorsellDoc doc;
  Mv_UndoManager undo{doc};
  long now = 5000;
};

TEST_F(UndoManager, ChangesWithinOneSecondShareTheirSnapshot) {
  const std::string before = state();
  add_wall(0.3);
  now += 400;
  add_wall(0.4);
  EXPECT_EQ(undo.snapshots.size(), 1u);
  EXPECT_EQ(doc.walls.GetSize(), 2);
  now += 3000;
  ASSERT_TRUE(undo.undo());
  // Back before the first of the two changes; the present state was saved for redo.
  EXPECT_EQ(doc.walls.GetSize(), 0);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(undo.snapshots.size(), 2u);
  EXPECT_FALSE(undo.can_undo());
  EXPECT_FALSE(undo.undo());
}

TEST_F(UndoManager, UndoWithinASecondOfTheChangeFindsNoOlderState) {
  add_wall(0.3);
  now += 200;
  // The state after the change cannot be saved yet, so there is nothing older to open.
  EXPECT_FALSE(undo.undo());
  EXPECT_EQ(doc.walls.GetSize(), 1);
}

TEST_F(UndoManager, RedoReturnsAndANewChangeDropsTheRedoStates) {
  add_wall(0.3);
  now += 1500;
  const std::string after_first = state();
  add_wall(0.4);
  now += 1500;
  const std::string after_second = state();
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(state(), after_first);
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(doc.walls.GetSize(), 0);
  ASSERT_TRUE(undo.redo());
  EXPECT_EQ(state(), after_first);
  ASSERT_TRUE(undo.redo());
  EXPECT_EQ(state(), after_second);
  EXPECT_FALSE(undo.can_redo());
  ASSERT_TRUE(undo.undo());
  now += 1500;
  add_wall(0.5);
  EXPECT_FALSE(undo.can_redo());
  EXPECT_TRUE(undo.can_undo());
  // Only the snapshots still on the list have files.
  EXPECT_EQ(files_of_base(), static_cast<int>(undo.snapshots.size()));
}

TEST_F(UndoManager, TheTwentyFirstSnapshotDropsTheOldestAndItsFile) {
  for (int i = 0; i < 21; ++i) {
    now += 1001;
    add_wall(0.1 * (i + 1));
  }
  EXPECT_EQ(undo.snapshots.size(), 20u);
  EXPECT_EQ(files_of_base(), 20);
  // The state without walls went; the first undo saves the present state, which pushes
  // out the one with one wall, so nineteen undos reach the oldest kept, with two.
  for (int i = 0; i < 19; ++i) {
    now += 1001;
    ASSERT_TRUE(undo.undo()) << i;
  }
  EXPECT_EQ(doc.walls.GetSize(), 2);
  EXPECT_FALSE(undo.can_undo());
}

TEST_F(UndoManager, TheDocumentKeepsItsOwnFileAndTitle) {
  struct Case {
    const char* name;
    bool saved;
    const char* title;
  };
  for (const Case c : {Case{"untitled", false, "Untitled"}, Case{"saved", true, "house.mrv"}}) {
    SCOPED_TRACE(c.name);
    const std::string file = (folder / "house.mrv").string();
    doc.OnNewDocument();
    if (c.saved) ASSERT_TRUE(doc.save_document(file.c_str(), 1));
    // As after New and Open: the names follow the project's title.
    undo.reset();
    now += 5000;
    add_wall(0.3);
    now += 5000;
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(std::string(doc.title.GetString()), c.title);
    EXPECT_EQ(std::string(doc.path_name.GetString()), c.saved ? file : std::string());
    // The snapshot names carry the project's title.
    EXPECT_NE(undo.snapshots.front().find(c.saved ? "mrvA1B2house.tmp_" : "mrvA1B2Untitled.tmp_"), std::string::npos)
        << undo.snapshots.front();
  }
}

TEST_F(UndoManager, ResetDeletesTheSnapshots) {
  add_wall(0.3);
  now += 1500;
  add_wall(0.4);
  ASSERT_EQ(files_of_base(), 2);
  undo.reset();
  EXPECT_EQ(files_of_base(), 0);
  EXPECT_TRUE(undo.snapshots.empty());
  EXPECT_FALSE(undo.can_undo());
  EXPECT_FALSE(undo.can_redo());
}

TEST(UndoSnapshotNames, PageAndClockAreReadBack) {
  struct Case {
    const char* name;
    int page;
    long clock;
  };
  const Case cases[] = {
      {"/tmp/mrvA1B2house.tmp_30011-12345.mrv", 30011, 12345},
      {"/tmp/my_folder/mrvA1B2Untitled.tmp_40000-7.mrv", 40000, 7},
      {"/tmp/mrvA1B2x.mrv", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mv_UndoManager::page_of_snapshot(c.name), c.page) << c.name;
    EXPECT_EQ(Mv_UndoManager::clock_of_snapshot(c.name), c.clock) << c.name;
  }
}

// A snapshot whose file is gone (another instance's purge) or damaged (a failed save)
// leaves the project as it was, under its own file, and says so: a later Save must not
// write an empty project over the user's file.
TEST_F(UndoManager, ASnapshotThatCannotBeOpenedLeavesTheProjectAsItWas) {
  struct Case {
    const char* name;
    bool damaged;  // else removed
  };
  for (const Case c : {Case{"removed", false}, Case{"damaged", true}}) {
    SCOPED_TRACE(c.name);
    const std::string file = (folder / "house.mrv").string();
    doc.OnNewDocument();
    ASSERT_TRUE(doc.save_document(file.c_str(), 1));
    undo.reset();
    doc.messages.clear();
    now += 5000;
    add_wall(0.3);
    now += 5000;
    add_wall(0.4);
    doc.modified = false;
    const std::string before = state();
    if (c.damaged)
      std::ofstream(undo.snapshots.front(), std::ios::trunc) << "not a project";
    else
      fs::remove(undo.snapshots.front());
    now += 5000;
    EXPECT_FALSE(undo.undo());
    EXPECT_EQ(doc.walls.GetSize(), 2);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(std::string(doc.path_name.GetString()), file);
    EXPECT_EQ(std::string(doc.title.GetString()), "house.mrv");
    EXPECT_FALSE(doc.modified);
    // The open's own error, then that the project stays.
    ASSERT_EQ(doc.messages.size(), 2u);
    EXPECT_EQ(doc.messages.back().first,
              std::string(doc.load_localized_string(Mv_UndoManager::UNDO_STATE_NOT_OPENED).GetString()));
    EXPECT_EQ(doc.messages.back().second, MV_MB_ERROR);
    // No kept copy is left behind.
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find("_kept"), std::string::npos) << entry.path();
  }
}

}  // namespace
