// The small display controls, drawn offscreen: the colour swatch, the cross-section of a
// reinforced material with the bars inside it, the picture box and the bitmaps of an
// image file, the frame's status bar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QProgressBar>

#include <cerrno>
#include <filesystem>
#include <string>

#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"
#include "Widgets/MvSmallControls.h"

namespace fs = std::filesystem;

namespace {

QImage picture_of(QWidget& widget, int w, int h) {
  widget.resize(w, h);
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool blue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; }

TEST(SmallControls, TheSwatchIsItsColourInABlackFrame) {
  Mv_Color_Ctrl swatch;
  swatch.color = QColor(10, 200, 30);
  const QImage shot = picture_of(swatch, 40, 18);
  EXPECT_EQ(QColor(shot.pixel(20, 9)), QColor(10, 200, 30));
  EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(Qt::black));
  EXPECT_EQ(QColor(shot.pixel(39, 17)), QColor(Qt::black));
}

TEST(SmallControls, TheSectionIsScaledByItsTighterSide) {
  struct Case {
    const char* name;
    int w, h;
    double W, H;
    QRect rect;  // left, bottom, width, height
  };
  // 236 x 136: 200 / W across and 100 / H up.
  const Case cases[] = {
      // Three times wider than high: s = 200 / 3, width-bound, 18 pixels left and right.
      {"wide", 236, 136, 3.0, 1.0, QRect(18, 101, 200, 67)},
      // Square: s = 100, height-bound, centred across, 18 pixels above the bottom.
      {"square", 236, 136, 1.0, 1.0, QRect(68, 118, 100, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Mv_Reinforcement_DisplayCtrl::section_rect(c.w, c.h, c.W, c.H), c.rect);
  }
}

TEST(SmallControls, OnlyBarsInsideTheSectionAreDrawn) {
  Mv_Material_ReinforcedConcrete concrete;
  concrete.length = 3.0;
  concrete.thickness = 1.0;
  // Inside, on the left edge, and outside above.
  mv_list_append(concrete.bars, new Mv_Topology_Reinforcement(1.5, 0.5, -1, nullptr));
  mv_list_append(concrete.bars, new Mv_Topology_Reinforcement(0.0, 0.5, -1, nullptr));
  mv_list_append(concrete.bars, new Mv_Topology_Reinforcement(2.0, 1.2, -1, nullptr));
  Mv_Reinforcement_DisplayCtrl control;
  control.section_object = &concrete;
  const QImage shot = picture_of(control, 236, 136);
  // s = 200 / 3, left 18, bottom 101 counted as 100.
  const double s = 200.0 / 3.0;
  EXPECT_TRUE(blue(shot.pixel(18 + static_cast<int>(s * 1.5), 100 - static_cast<int>(s * 0.5))));
  EXPECT_FALSE(blue(shot.pixel(18, 100 - static_cast<int>(s * 0.5))));
  EXPECT_FALSE(blue(shot.pixel(18 + static_cast<int>(s * 2.0), 100 - static_cast<int>(s * 1.2))));
  // The section's grey and the white around it.
  EXPECT_EQ(QColor(shot.pixel(30, 60)), QColor(200, 200, 200));
  EXPECT_EQ(QColor(shot.pixel(5, 20)), QColor(Qt::white));
  // No material: nothing is painted over the control's background.
  Mv_Reinforcement_DisplayCtrl empty;
  const QImage none = picture_of(empty, 236, 136);
  EXPECT_NE(QColor(none.pixel(5, 20)), QColor(Qt::white));
}

TEST(SmallControls, ThePictureBoxShowsAFileAndNothingForAMissingOne) {
  const fs::path folder = fs::temp_directory_path() / ("mv_picture_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(QColor(220, 10, 10));
  ASSERT_TRUE(red.save(QString::fromStdString((folder / "red.png").string())));

  CPictureCtrl box;
  EXPECT_FALSE(box.load_from_file((folder / "missing.png").string()));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(box.loaded);
  ASSERT_TRUE(box.load_from_file((folder / "red.png").string()));
  EXPECT_TRUE(box.loaded);
  // Stretched over the whole control.
  const QImage shot = picture_of(box, 50, 30);
  EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(220, 10, 10));
  EXPECT_EQ(QColor(shot.pixel(47, 27)), QColor(220, 10, 10));

  CTapBitmap bitmap;
  EXPECT_FALSE(bitmap.load((folder / "missing.png").string()));
  ASSERT_TRUE(bitmap.load((folder / "red.png").string()));
  EXPECT_EQ(bitmap.size, static_cast<int>(fs::file_size(folder / "red.png")));
  CEnBitmap screen;
  ASSERT_TRUE(screen.attach_picture(bitmap));
  EXPECT_EQ(screen.bitmap().size(), QSize(8, 8));
  // A second picture is refused and the first kept.
  EXPECT_FALSE(screen.attach_picture(bitmap));
  EXPECT_FALSE(CEnBitmap().attach_picture(CTapBitmap()));
  fs::remove_all(folder);
}

TEST(SmallControls, TheStatusBarHasItsSevenPanes) {
  EXPECT_EQ(CSpecialStatusBar::pane_ids(), (std::vector<int>{0, 0, 0, 0, 32791, 0, 0}));
  CSpecialStatusBar bar;
  EXPECT_EQ(bar.reserved, 50);
  ASSERT_NE(bar.progress, nullptr);
  EXPECT_FALSE(bar.progress->isVisible());
}

}  // namespace
