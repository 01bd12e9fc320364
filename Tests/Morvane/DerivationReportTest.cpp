// The messages of a mesh derivation in the program (not in a batch mode): while the mesh
// command runs they go to the derivation's report, the engine's message text, instead
// of a box; before and after it a message is a box again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/MessageBoxes.h"
#include "Calculate/MvMorvaneApp.h"
#include "Calculate/MvProgramPages.h"
#include "NewUserHouseSupport.h"
#include "Platform/MessageBox.h"

using namespace mv_test;

namespace {

std::vector<std::string> boxes;

int record_box(const char* text, const char*, unsigned) {
  boxes.emplace_back(text);
  return zk::platform::id_ok;
}

class HookedBoxes {
 public:
  HookedBoxes() : before(zk::platform::set_message_box_hook(record_box)) { boxes.clear(); }
  ~HookedBoxes() { zk::platform::set_message_box_hook(before); }

 private:
  zk::platform::message_box_hook before;
};

}  // namespace

// A slab drawn inside the wall axes rests on no wall: the support check's message, which
// the loading areas give as a box, is written to the message text with the derivation's
// own lines, and no box opens.
TEST(DerivationReport, MessagesOfTheMeshCommandGoToTheMessageText) {
  Mv_MorvaneApp app;
  ASSERT_TRUE(app.InitInstance());
  ASSERT_TRUE(enter_new_user_house(app.get_pages().get_document(), -0.3));
  app.flush_engine_streams();
  app.get_message_document()->set_text("");
  HookedBoxes hooked;
  EXPECT_EQ(show_message_box("Before", MV_MB_OK), MV_IDOK);
  ASSERT_EQ(boxes, std::vector<std::string>{"Before"});
  boxes.clear();

  Mv_CommandTarget* mesh_page = app.get_pages().find_page(30017);
  ASSERT_NE(mesh_page, nullptr);
  EXPECT_TRUE(mesh_page->on_command(MV_CMD_GENERATE_MESH));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const std::string messages = app.get_message_document()->get_text();
  EXPECT_NE(messages.find("a loading area has no wall under it."), std::string::npos) << messages;
  EXPECT_NE(messages.find("Errors were encountered during meshing! Mesh could not be generated."), std::string::npos)
      << messages;
  // The loading areas' own message comes first, then the derivation's lines.
  EXPECT_LT(messages.find("at least one loading area has no support."), messages.find("Ceiling 11")) << messages;

  EXPECT_EQ(show_message_box("After", MV_MB_OK), MV_IDOK);
  EXPECT_EQ(boxes, std::vector<std::string>{"After"});
  app.ExitInstance();
}
