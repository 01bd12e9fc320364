// Small window classes that dialogs, pages and the frame place among their controls: a
// colour swatch, the cross-section of a reinforced material with its bars, a picture box
// that shows an image file, two bitmap classes that turn an image file into a screen
// picture, the frame's status bar, an empty dialog and a tab bar that scrolls over hidden
// tabs.
#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>

#include <string>
#include <vector>

class Mv_Material_Object;
class QProgressBar;

// A rectangle of one colour over the whole control, outlined in black.
class Mv_Color_Ctrl : public QLabel {
 public:
  explicit Mv_Color_Ctrl(QWidget* parent = nullptr) : QLabel(parent) {}
  QColor color = Qt::black;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The cross-section of a lintel, RC ring, reinforced concrete or reinforced masonry with
// its axes and bars; nothing for another material or none. Its owner starts its timer,
// which repaints it every 100 ms.
class Mv_Reinforcement_DisplayCtrl : public QLabel {
 public:
  explicit Mv_Reinforcement_DisplayCtrl(QWidget* parent = nullptr) : QLabel(parent) {}
  // Starts the timer with id 1 of the owner's pages (100 ms).
  void start_timer();
  const Mv_Material_Object* section_object = nullptr;

  // The section's rectangle in the control (left, bottom, width and height in pixels,
  // rounded) for a section of W x H in a client area of w x h.
  static QRect section_rect(int w, int h, double W, double H);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  int timer = 0;
};

// Shows an image file stretched over the whole control.
class CPictureCtrl : public QLabel {
 public:
  explicit CPictureCtrl(QWidget* parent = nullptr) : QLabel(parent) {}
  // Reads the file's bytes; false with the file's error as errno when it cannot be read.
  bool load_from_file(const std::string& path);
  bool loaded = false;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<unsigned char> image_stream;
};

// An image file as a picture; size is the file's length in bytes.
class CTapBitmap {
 public:
  bool load(const std::string& path);
  const QImage& get_picture() const { return picture; }
  int size = 0;

 private:
  QImage picture;
};

// A screen bitmap made from a loaded picture.
class CEnBitmap {
 public:
  // false when this already holds a bitmap or the picture is empty.
  bool attach_picture(const CTapBitmap& picture);
  const QImage& bitmap() const { return image; }

 private:
  QImage image;
};

// The main frame's status bar, with a progress control that it keeps for its owner.
class CSpecialStatusBar : public QStatusBar {
 public:
  explicit CSpecialStatusBar(QWidget* parent = nullptr);
  // The pane ids of the bar: 0 stands for a separator.
  static const std::vector<int>& pane_ids();

  int reserved = 50;
  QProgressBar* progress = nullptr;
};

// The modal dialog of the frame's "Set views" command: its title and the OK and Cancel
// of a dialog's template, no controls or handlers of its own.
class Mv_Print_Picture : public QDialog {
 public:
  explicit Mv_Print_Picture(QWidget* parent = nullptr);
};

// The tab bar of the tabbed views that hide tabs. Qt's own bar disables its scroll-right
// button when the last tab is hidden, though visible tabs still lie beyond the edge: they
// could not be reached. This bar keeps the button enabled while the last visible tab
// does not end inside the scroll area.
class Mv_Scrolling_TabBar : public QTabBar {
 public:
  explicit Mv_Scrolling_TabBar(QWidget* parent = nullptr);
  // Sets the scroll-right button from the visible tabs.
  void update_scroll_buttons();

 protected:
  void tabLayoutChange() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool buttons_connected = false;
};
