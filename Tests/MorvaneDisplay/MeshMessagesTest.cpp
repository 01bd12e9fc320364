// The status bar and the Calculate page's Message tab after mesh commands and an open, in
// the main frame over the bundled house (offscreen): they tell of the last command only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QPlainTextEdit>

#include <filesystem>
#include <string>

#include "Frame/MvMainFrame.h"
#include "FrameSession.h"
#include "Pages/MvCalculateTextTabView.h"
#include "Platform/MessageBox.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";

// A failed derivation's reason and messages give way to "Mesh generated" once the fault
// is mended, and another project opened starts with neither.
TEST(MeshMessages, TheStatusBarAndTheMessageTabTellOfTheLastCommandOnly) {
  const fs::path folder = fs::temp_directory_path() / ("mv_mesh_messages_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(kExample, folder / "house.mrv");
  mv_display_test::FrameSession session;
  ASSERT_TRUE(session.open((folder / "house.mrv").string()));
  zk::platform::set_message_box_hook(mv_display_test::answer_box);
  mv_display_test::answers.clear();
  CMainFrame* frame = session.frame();
  CDorsellDoc& doc = session.document();
  auto status = [&] { return frame->task_label()->text().toStdString(); };
  auto messages = [&] {
    auto* tabs = dynamic_cast<Mv_CalculateText_TabView*>(frame->get_page_view(40005));
    auto* text = tabs != nullptr ? dynamic_cast<QPlainTextEdit*>(
                                       tabs->widget(Mv_CalculateText_TabView::FIRST_TEXT_TAB + 2))
                                 : nullptr;
    return text != nullptr ? text->toPlainText().toStdString() : std::string("no Message tab");
  };
  const std::string failed = "Mesh could not be generated";

  // A copy of the first wall in its place.
  doc.discard_mesh();
  auto* copy = mv_list_append(doc.walls, new Mv_Topology_Wall(*mv_list_at<Mv_Topology_Wall>(doc.walls, 0)));
  copy->id = doc.next_object_id++;
  ASSERT_EQ(session.generate_mesh(), 0);
  EXPECT_EQ(status(), session.mesh_fault());
  EXPECT_NE(status().find("stands in the place of"), std::string::npos) << status();
  EXPECT_NE(messages().find(failed), std::string::npos) << messages();

  doc.walls.RemoveAtC(doc.walls.GetSize() - 1, 1);
  ASSERT_EQ(session.generate_mesh(), 1);
  EXPECT_EQ(status(), "Mesh generated");
  EXPECT_EQ(messages().find(failed), std::string::npos) << messages();
  EXPECT_NE(messages().find("Mesh generated"), std::string::npos) << messages();

  mv_display_test::answers.push_back(zk::platform::id_no);  // the changes are not saved
  ASSERT_TRUE(session.open_other((folder / "house.mrv").string()));
  EXPECT_EQ(status(), "");
  EXPECT_EQ(messages().find("Mesh generated"), std::string::npos) << messages();
  fs::remove_all(folder);
}

}  // namespace
