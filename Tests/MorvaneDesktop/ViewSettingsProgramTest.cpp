// The building view's settings as a user meets them in the real program on a private X
// server: a row of the information table switched off in the settings dialog is still
// off after the program was closed and started again.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "DesktopFolderTest.h"
#include "X11Session.h"

using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

// The settings button, first on the building view's toolbar of the 1100 x 760 window;
// in the dialog, its information tab, the rows' check boxes and OK.
constexpr int kSettingsX = 20, kToolbarY = 33;
constexpr int kInfoTabX = 155, kTabY = 23;
constexpr int kRowBoxX = 41, kNodeId = 85, kDisplacementX = 111, kDisplacementY = 137;
constexpr int kOkX = 322, kOkY = 744;

// The 15 x 15 pixels of a row's check box.
QImage box(const QImage& dialog, int row_y) { return dialog.copy(kRowBoxX - 7, row_y - 7, 15, 15); }

class ViewSettingsProgram : public mv_desktop_test::DesktopFolderTest {
 protected:
  ViewSettingsProgram() : DesktopFolderTest("mv_view_settings_") {}

  Window open_settings(Window main) {
    user.click(main, kSettingsX, kToolbarY);
    return user.find_window("View settings", 10s);
  }
  QImage shot(Window window, const std::string& name) {
    const QImage image = user.capture(window);
    image.save(QString::fromStdString((kBuildFolder / ("morvane_view_settings_" + name + ".png")).string()));
    return image;
  }
};

TEST_F(ViewSettingsProgram, AnInformationRowSwitchedOffStaysOffInTheNextRun) {
  QImage before, after;
  {
    auto program = start({project.string()});
    const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
    ASSERT_NE(main, 0u) << "the main window did not appear";
    user.pause(1500ms);
    const Window dialog = open_settings(main);
    ASSERT_NE(dialog, 0u) << "no settings dialog";
    user.click(dialog, kInfoTabX, kTabY);
    user.pause(300ms);
    before = shot(dialog, "rows_before");
    user.click(dialog, kRowBoxX, kDisplacementY);
    user.pause(300ms);
    after = shot(dialog, "rows_switched");
    user.click(dialog, kOkX, kOkY);
    user.pause(500ms);
    EXPECT_EQ(user.find_window("View settings", 100ms), 0u) << "OK left the dialog open";
    user.close(main);
    ASSERT_EQ(program->wait_for_exit(20s), 0);
  }
  ASSERT_FALSE(before.isNull());
  // The row's box: checked before the click, empty after it; its neighbour's stays.
  EXPECT_NE(box(before, kDisplacementY), box(after, kDisplacementY));
  EXPECT_EQ(box(before, kDisplacementX), box(after, kDisplacementX));

  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear in the second run";
  user.pause(1500ms);
  const Window dialog = open_settings(main);
  ASSERT_NE(dialog, 0u) << "no settings dialog in the second run";
  user.click(dialog, kInfoTabX, kTabY);
  user.pause(300ms);
  const QImage again = shot(dialog, "rows_next_run");
  EXPECT_EQ(box(again, kDisplacementY), box(after, kDisplacementY)) << "the row is off again";
  EXPECT_EQ(box(again, kDisplacementX), box(before, kDisplacementX));
  EXPECT_EQ(box(again, kNodeId), box(before, kNodeId));
  user.key("Escape");
  user.pause(300ms);
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);
}

}  // namespace
