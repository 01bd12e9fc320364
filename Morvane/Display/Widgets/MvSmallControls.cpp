/*
 * Draws and runs several small widgets that share no state with each other. The cross-section
 * control takes the size and bars from a material object at each paint, scales them to fit and
 * draws them, and its timer repeats the paint. Picture files pass through one reader that reports
 * failures in errno; the picture box keeps the raw bytes and decodes them while painting, whereas
 * the bitmap class decodes at once. The tab bar lets Qt do its layout or scrolling first and then
 * corrects the right scroll button for hidden tabs.
 */
#include "Widgets/MvSmallControls.h"

#include <QDialogButtonBox>
#include <QPainter>
#include <QProgressBar>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <fstream>

#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"

// ---- the "Set views" dialog ----

Mv_Print_Picture::Mv_Print_Picture(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Set views");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  layout->addWidget(buttons);
  resize(320, 160);
}

// ---- colour swatch ----

void Mv_Color_Ctrl::paintEvent(QPaintEvent*) {
  // The outline is drawn one pixel beyond the given width and height, so the minus one keeps its
  // right and bottom edges inside the widget.
  QPainter painter(this);
  painter.setPen(Qt::black);
  painter.setBrush(color);
  painter.drawRect(0, 0, width() - 1, height() - 1);
}

// ---- cross-section ----

namespace {

// W runs across the picture and H up it. The bars pointer is borrowed from the material object and
// is meant for the current paint only.
struct Section {
  double W = 0.0, H = 0.0;
  const Mv_Reinforcements_Heap* bars = nullptr;
  int axes = 0;  // 1: the beam's y' to the left; 0: the wall's z' to the right
};

// The first cast that fits decides: beams give b by h, walls length by thickness. A null object
// fails each cast and returns false, as does a material of another type.
bool section_of(const Mv_Material_Object* object, Section& s) {
  if (const auto* lintel = dynamic_cast<const Mv_Material_Lintel*>(object)) {
    s = {lintel->b, lintel->h, &lintel->bars, 1};
  } else if (const auto* ring = dynamic_cast<const Mv_Material_RCRing*>(object)) {
    s = {ring->b, ring->h, &ring->bars, 1};
  } else if (const auto* concrete = dynamic_cast<const Mv_Material_ReinforcedConcrete*>(object)) {
    s = {concrete->length, concrete->thickness, &concrete->bars, 0};
  } else if (const auto* masonry = dynamic_cast<const Mv_Material_Masonry_Reinf*>(object)) {
    s = {masonry->length, masonry->thickness, &masonry->bars, 0};
  } else {
    return false;
  }
  return true;
}

// A line from the start to the tip and two strokes back from the tip.
void arrow(QPainter& painter, QPoint from, QPoint tip) {
  painter.drawLine(from, tip);
  // The strokes point back against the direction of the line: an arrow from (0, 0) to (10, 0) gets
  // strokes from the tip to (7, 3) and (7, -3). This suits horizontal and vertical lines; a
  // slanted one gets the strokes of a horizontal one.
  const int dx = tip.x() == from.x() ? 0 : (tip.x() > from.x() ? -3 : 3);
  const int dy = tip.y() == from.y() ? 0 : (tip.y() > from.y() ? -3 : 3);
  if (dx != 0) {
    painter.drawLine(tip, tip + QPoint(dx, 3));
    painter.drawLine(tip, tip + QPoint(dx, -3));
  } else {
    painter.drawLine(tip, tip + QPoint(3, dy));
    painter.drawLine(tip, tip + QPoint(-3, dy));
  }
}

}  // namespace

// Fits the section with a margin of 18 pixels and centres it in the direction with room to spare.
// The y of the result is the bottom edge, not the top. For a 236 x 136 control and a section of 2
// x 0.5 the scales are 100 and 200; the smaller one gives left 18, bottom 136 - 43 = 93, width 200
// and height 50. W and H must not be zero.
QRect Mv_Reinforcement_DisplayCtrl::section_rect(int w, int h, double W, double H) {
  const double sx = (w - 36) / W, sy = (h - 36) / H;
  const double s = std::min(sx, sy);
  int left = 0, bottom = 0;
  if (sy < sx) {
    left = static_cast<int>(std::lround((w - s * W) / 2));
    bottom = h - 18;
  } else {
    left = 18;
    bottom = static_cast<int>(std::lround(h - (h - s * H) / 2));
  }
  return QRect(left, bottom, static_cast<int>(std::lround(s * W)), static_cast<int>(std::lround(s * H)));
}

// A timer id of 0 means none is running, so repeated calls do not start a second timer.
void Mv_Reinforcement_DisplayCtrl::start_timer() {
  if (timer == 0) timer = startTimer(100);
}

// The paint reads the material afresh, so a changed bar or size shows up within about a tenth of a
// second. The object has to stay alive as long as it is set here.
void Mv_Reinforcement_DisplayCtrl::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer) update();
  QLabel::timerEvent(event);
}

// The extent tests are written as negations so that a NaN size is turned away as well as zero or a
// negative one.
void Mv_Reinforcement_DisplayCtrl::paintEvent(QPaintEvent*) {
  Section section;
  // A section without extent has no scale.
  if (!section_of(section_object, section) || !(section.W > 0.0) || !(section.H > 0.0)) return;
  QPainter painter(this);
  const int w = width(), hc = height();
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawRect(0, 0, w - 1, hc - 1);
  const QRect r = section_rect(w, hc, section.W, section.H);
  // This has to stay the same formula as in section_rect, or the bars drift away from the outline.
  // It is computed again because the rectangle holds only rounded pixels.
  const double s = std::min((w - 36) / section.W, (hc - 36) / section.H);
  const int left = r.x(), bottom = r.y();
  painter.setBrush(QColor(200, 200, 200));
  // Turns the bottom edge into a top one: bottom 93 and height 50 give a top of 43.
  painter.drawRect(QRect(QPoint(left, bottom - r.height()), QPoint(left + r.width(), bottom)));
  const int base = bottom - 1;  // the bottom edge counts one pixel higher
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(QColor(255, 0, 0));
  arrow(painter, QPoint(left, base), QPoint(left + 10, base));
  painter.drawText(left + 10, base, "u");
  arrow(painter, QPoint(left, base), QPoint(left, base - 10));
  painter.drawText(left - 13, base - 13, "v");
  painter.setPen(Qt::black);
  const QPoint centre(w / 2, hc / 2);
  if (section.axes == 1) {
    arrow(painter, centre, centre + QPoint(-10, 0));
    painter.drawText(centre.x() - 10, centre.y(), "y'");
    arrow(painter, centre, centre + QPoint(0, -10));
    painter.drawText(centre.x() + 7, centre.y() - 13, "z'");
  } else {
    arrow(painter, centre, centre + QPoint(10, 0));
    painter.drawText(centre.x() + 10, centre.y(), "z'");
    arrow(painter, centre, centre + QPoint(0, -10));
    painter.drawText(centre.x() - 13, centre.y() - 13, "y'");
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 255));
  // The margin, about 1.2e-7, also drops bars that rounding has put a hair inside an edge.
  constexpr double kMargin = FLT_EPSILON;
  for (int i = 0; i < section.bars->GetSize(); ++i) {
    const Mv_Topology_Reinforcement* bar = section.bars->bar(i);
    if (bar == nullptr) continue;
    // Only bars strictly inside the section.
    if (!(bar->u > kMargin && bar->u < section.W - kMargin && bar->v > kMargin && bar->v < section.H - kMargin))
      continue;
    // The radius is in pixels and does not follow the scale; bars with id 0 get the smaller dot.
    const int radius = bar->id == 0 ? 3 : 5;
    // v grows upwards while pixels grow downwards, hence the subtraction. With scale 100, left 18
    // and base 92, a bar at u 0.5 and v 0.1 is centred on (68, 82).
    painter.drawEllipse(QPointF(left + s * bar->u, base - s * bar->v), radius, radius);
  }
}

// ---- picture box and bitmaps ----

namespace {

// On failure errno holds the reason for the caller. It is cleared before opening so that an older
// error is not reported, and ENOENT stands in when the stream sets none. An empty file counts as
// read, with no bytes.
bool read_file(const std::string& path, std::vector<unsigned char>& bytes) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    errno = EIO;
    return false;
  }
  errno = 0;
  return true;
}

}  // namespace

// The old picture is dropped first, so a failed load leaves the box empty. True means that the
// file was read, not that it holds an image; that shows only when paintEvent decodes it.
bool CPictureCtrl::load_from_file(const std::string& path) {
  loaded = false;
  image_stream.clear();
  std::vector<unsigned char> bytes;
  if (!read_file(path, bytes)) {
    update();
    return false;
  }
  image_stream = std::move(bytes);
  loaded = true;
  repaint();
  return true;
}

void CPictureCtrl::paintEvent(QPaintEvent*) {
  if (!loaded) return;
  QImage image;
  if (!image.loadFromData(image_stream.data(), static_cast<int>(image_stream.size()))) return;
  QPainter painter(this);
  // The image is stretched to the whole box, whatever its proportions.
  painter.drawImage(rect(), image);
}

bool CTapBitmap::load(const std::string& path) {
  picture = QImage();
  size = 0;
  std::vector<unsigned char> bytes;
  if (!read_file(path, bytes)) return false;
  // The size is that of the file in bytes and stays set even when decoding fails; an unreadable
  // file leaves it at 0.
  size = static_cast<int>(bytes.size());
  return picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
}

// Takes a picture once: a second call returns false and keeps the first image. The conversion
// drops transparency, and loading the source anew does not change this image.
bool CEnBitmap::attach_picture(const CTapBitmap& picture) {
  if (!image.isNull() || picture.get_picture().isNull()) return false;
  image = picture.get_picture().convertToFormat(QImage::Format_RGB32);
  return true;
}

// ---- status bar ----

CSpecialStatusBar::CSpecialStatusBar(QWidget* parent) : QStatusBar(parent), progress(new QProgressBar(this)) {
  progress->hide();
}

const std::vector<int>& CSpecialStatusBar::pane_ids() {
  static const std::vector<int> ids = {0, 0, 0, 0, 32791, 0, 0};
  return ids;
}

// ---- tab bar over hidden tabs ----

Mv_Scrolling_TabBar::Mv_Scrolling_TabBar(QWidget* parent) : QTabBar(parent) {
  // As the tabbed view's own bar is made.
  setObjectName("qt_tabwidget_tabbar");
  setDrawBase(false);
  connect(this, &QTabBar::currentChanged, this, [this](int) { update_scroll_buttons(); });
}

// Can be called at any time and as often as needed. The click handlers are connected only once, or
// each click would run this several times.
void Mv_Scrolling_TabBar::update_scroll_buttons() {
  const QList<QToolButton*> buttons = findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
  if (!buttons_connected && !buttons.isEmpty()) {
    // After the bar's own handling of the click, which sets the buttons from the last tab.
    for (QToolButton* b : buttons) connect(b, &QToolButton::clicked, this, [this] { update_scroll_buttons(); });
    buttons_connected = true;
  }
  int last = -1;
  for (int i = count() - 1; i >= 0 && last < 0; --i)
    if (isTabVisible(i)) last = i;
  if (last < 0) return;
  // The program's tabs run left to right along the top.
  if (isRightToLeft() || (shape() != RoundedNorth && shape() != TriangularNorth)) return;
  // The scroll area ends where the buttons after it begin.
  int end = width();
  // Only buttons in the right half limit the area, so an arrow placed at the left end does not
  // count. In a bar 300 wide with buttons at 260 and 280 the area ends at 260.
  for (const QToolButton* b : buttons)
    if (b->isVisible() && b->x() > width() / 2) end = std::min(end, b->x());
  for (QToolButton* b : buttons)
    if (b->arrowType() == Qt::RightArrow && b->isVisible()) b->setEnabled(tabRect(last).right() >= end);
}

// The base class goes first here and in the handlers below, because it sets the buttons by its own
// rule and would overwrite the correction.
void Mv_Scrolling_TabBar::tabLayoutChange() {
  QTabBar::tabLayoutChange();
  update_scroll_buttons();
}

void Mv_Scrolling_TabBar::resizeEvent(QResizeEvent* event) {
  QTabBar::resizeEvent(event);
  update_scroll_buttons();
}

void Mv_Scrolling_TabBar::showEvent(QShowEvent* event) {
  QTabBar::showEvent(event);
  update_scroll_buttons();
}

void Mv_Scrolling_TabBar::wheelEvent(QWheelEvent* event) {
  QTabBar::wheelEvent(event);
  update_scroll_buttons();
}
