// The post-processor's OpenGL window and the document of the calculation tabs.
#include "ZKPostProcess/COpenGLView.h"

#include <GL/gl.h>

#include <QAbstractSlider>
#include <QGridLayout>
#include <QKeyEvent>
#include <QOpenGLFramebufferObject>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/ZKGLServices.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKTLSPointer.h"

// ---- document ----

COpenGLDoc::~COpenGLDoc() {
  // A view can outlive its document, and its destructor calls remove_view on any document it still
  // holds.
  for (COpenGLView* v : view_list) v->detach_document();
}

void COpenGLDoc::add_view(COpenGLView* view) {
  if (view != nullptr && std::find(view_list.begin(), view_list.end(), view) == view_list.end())
    view_list.push_back(view);
}

void COpenGLDoc::remove_view(COpenGLView* view) {
  view_list.erase(std::remove(view_list.begin(), view_list.end(), view), view_list.end());
}

void COpenGLDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << refresh_by_update;
  else
    ar >> refresh_by_update;
  // Beyond the flag, only the first view's post-processor is in the archive. After loading,
  // refresh_all_views hands what that view shows on to the others.
  if (view_list.empty()) return;
  COpenGLView* first = view_list.front();
  first->Serialize(ar);
  if (ar.IsStoring()) return;
  if (refresh_by_update != 0) {
    for (COpenGLView* v : view_list) v->update();
    return;
  }
  // The draw mode is shared by all post-processors, so it must be put back before the second
  // refresh, which draws in the mode found here; the first one runs suspended.
  const int32_t kept = ZKPostProcess::output_draw_mode;
  ZKPostProcess::output_draw_mode = ZKPostProcess::SUSPENDED;
  first->refresh_all_views();
  ZKPostProcess::output_draw_mode = kept;
  first->refresh_all_views();
}

// ---- view ----

namespace {

// The drawing uses glBegin, display lists and fixed lighting, which a core profile does not have.
QSurfaceFormat view_format() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  format.setRedBufferSize(8), format.setGreenBufferSize(8), format.setBlueBufferSize(8);
  return format;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int round_half_away(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

COpenGLView::COpenGLView(COpenGLDoc* doc, QWidget* parent) : QOpenGLWidget(parent), document(doc) {
  setFormat(view_format());
  setFocusPolicy(Qt::StrongFocus);
  post_process = new ZKPostProcess(this);
  if (document != nullptr) document->add_view(this);
}

COpenGLView::~COpenGLView() {
  // Leaving the list first keeps another view's refresh_all_views from reaching this one while it
  // is being destroyed.
  if (document != nullptr) document->remove_view(this);
  // The post-processor deletes its display lists in the window's context.
  const bool current = context() != nullptr && isValid();
  if (current) makeCurrent();
  delete post_process;
  post_process = nullptr;
  if (current) doneCurrent();
}

// Built at the first call and returned again afterwards. The view becomes a child of the frame, so
// deleting the frame deletes the view and both bars; the frame itself starts without a parent and
// the caller has to place it.
QWidget* COpenGLView::frame() {
  if (frame_widget != nullptr) return frame_widget;
  frame_widget = new QWidget;
  auto* layout = new QGridLayout(frame_widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  h_bar = new QScrollBar(Qt::Horizontal, frame_widget);
  v_bar = new QScrollBar(Qt::Vertical, frame_widget);
  for (QScrollBar* bar : {h_bar, v_bar}) {
    bar->setRange(0, 100);
    bar->setValue(50);
    const bool horizontal = bar == h_bar;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, frame_widget, [this, bar, horizontal](int action) {
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: on_scroll(horizontal, SB_LINEUP, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: on_scroll(horizontal, SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: on_scroll(horizontal, SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: on_scroll(horizontal, SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderMove: on_scroll(horizontal, SB_THUMBTRACK, bar->sliderPosition()); break;
        default: break;
      }
      // Qt has already moved the slider position for this action but copies it to the bar's value
      // only after this handler. Setting it here makes the bar follow the thumb that on_scroll
      // decided on.
      bar->setSliderPosition(thumb(horizontal));
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, frame_widget, [this, bar, horizontal]() {
      on_scroll(horizontal, SB_THUMBPOSITION, bar->sliderPosition());
      bar->setSliderPosition(thumb(horizontal));
    });
  }
  setParent(frame_widget);
  layout->addWidget(this, 0, 0);
  layout->addWidget(v_bar, 0, 1);
  layout->addWidget(h_bar, 1, 0);
  return frame_widget;
}

void COpenGLView::Serialize(CArchive& ar) {
  if (post_process != nullptr) post_process->Serialize(ar);
}

// Only the choice of what is shown is copied; pan, zoom and fonts remain each view's own.
void COpenGLView::copy_shown_data_from(const COpenGLView& other) {
  if (other.post_process == nullptr || post_process == nullptr) return;
  post_process->draw_mode = other.post_process->draw_mode;
  post_process->data_attr_id = other.post_process->data_attr_id;
  post_process->data_item = other.post_process->data_item;
  post_process->location_type = other.post_process->location_type;
}

void COpenGLView::initializeGL() {
  post_process->double_buffer = 1;
  init_gl_lighting(post_process);
  post_process->create_font_lists(post_process->font_size, post_process->font_list_base);
  post_process->create_font_lists(post_process->font_size_2, post_process->font_list_base_2);
  set_thumb(true, 50);
  set_thumb(false, 50);
  // A new view starts with what the first other view of the document shows.
  if (document != nullptr)
    for (COpenGLView* other : document->views())
      if (other != this) {
        copy_shown_data_from(*other);
        break;
      }
}

void COpenGLView::resizeGL(int w, int h) {
  full_redraw = 1;
  glViewport(0, 0, w, h);
}

// A negative background is a request not yet passed to OpenGL: -2 becomes 2 and sets white, other
// negative values set black. A value of 0 or more means that there is nothing to do, so the method
// can be called before any drawing. The context must be current.
void COpenGLView::apply_background() {
  ZKPostProcess& pp = *post_process;
  if (pp.background >= 0) return;
  pp.background = -pp.background;
  if (pp.background == 2)
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  else
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void COpenGLView::render_pass() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  check_gl_errors();
  apply_background();
  if (post_process->cull_back_faces != 0)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
  post_process->render_scene();
  check_gl_errors();
  ++renders;
}

void COpenGLView::paintGL() {
  ZKFEModel* model = FE_Model_Ptr.get();
  const unsigned int kept_traps =
      model != nullptr ? model->fp_instructs_settings.activate_catch_fp_instructs_settings(0, 0) : 0u;
  // A paint dispatched while one runs only asks the running loop for one more pass.
  if (++paint_count > 1) return;
  ZKPostProcess& pp = *post_process;
  // Each nested paint has raised paint_count by one. With one such paint during the first pass the
  // count is 2, drops to 1 and the loop runs again, then drops to 0 and ends.
  do {
    if ((pp.redraw_flags & 4) != 0) {
      pp.create_font_lists(pp.font_size, pp.font_list_base);
      pp.create_font_lists(pp.font_size_2, pp.font_list_base_2);
      pp.redraw_flags &= ~4;
    }
    // The clear colour must be set before render_pass clears the window; its own call then finds
    // nothing pending.
    apply_background();
    if (full_redraw != 0 || ZKPostProcess::output_draw_mode == ZKPostProcess::DIRECT) {
      render_pass();
      // A picture drawn while the engine held the model is only a warning: the next
      // paint (the tab shown again after the run) draws afresh.
      full_redraw = ZKPostProcess::drawing_allowed() ? 0 : 1;
    } else {
      // AUTOMATIC is narrowed to CACHED for this pass only. The mode is shared by all views, so it
      // has to be restored at once.
      const int32_t kept = ZKPostProcess::output_draw_mode;
      if (kept == ZKPostProcess::AUTOMATIC) ZKPostProcess::output_draw_mode = ZKPostProcess::CACHED;
      render_pass();
      ZKPostProcess::output_draw_mode = kept;
    }
    glFlush();
  } while (--paint_count > 0);
  // The setting is handed back only if the same model is still the current one, as it may have
  // been replaced while painting.
  if (model != nullptr && model == FE_Model_Ptr.get())
    model->fp_instructs_settings.activate_catch_fp_instructs_settings(0, kept_traps);
}

// Prepares the output data on this view's post-processor, then repaints this view and the
// document's others. repaint draws at once, unlike update, so the flag and the copied choice must
// be set before it. Without a model the preparation is skipped and the views are still repainted.
void COpenGLView::refresh_all_views() {
  post_process->cached_step = 0;
  if (ZKFEModel* model = FE_Model_Ptr.get()) post_process->prepare_all_output_data(model);
  full_redraw = 1;
  repaint();
  if (document == nullptr) return;
  for (COpenGLView* other : document->views()) {
    if (other == this) continue;
    other->copy_shown_data_from(*this);
    other->full_redraw = 1;
    other->repaint();
  }
}

void COpenGLView::request_repaint() {
  full_redraw = 1;
  update();
}

void COpenGLView::set_thumb(bool horizontal, int value) {
  (horizontal ? h_thumb : v_thumb) = value;
  // Before frame() has made the bars, the thumb is only remembered. A bar stops at 0 or 100, while
  // the remembered value may lie beyond.
  if (QScrollBar* bar = horizontal ? h_bar : v_bar) bar->setSliderPosition(value);
}

void COpenGLView::on_scroll(bool horizontal, int code, int position) {
  ZKPostProcess& pp = *post_process;
  double& pan = horizontal ? pp.pan_x : pp.pan_y;
  // The horizontal steps follow the largest axis scale, the vertical ones do not.
  const double S = std::max(pp.scale_xyz[0], std::max(pp.scale_xyz[1], pp.scale_xyz[2]));
  // With zoom 0.5 and a largest scale of 2, a horizontal line step is 5 * 0.25 = 1.25, which moves
  // the pan from 50 to 51.25 and the thumb to 51; the vertical step is 2.5.
  const double unit = horizontal ? pp.zoom / S : pp.zoom;
  auto repaint_cached = [&]() {
    full_redraw = 0;
    update();
  };
  switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN: {
      const double step = (code == SB_LINEUP || code == SB_LINEDOWN ? 5.0 : 50.0) * unit;
      pan += code == SB_LINEUP || code == SB_PAGEUP ? -step : step;
      set_thumb(horizontal, round_half_away(pan));
      repaint_cached();
      break;
    }
    case SB_THUMBPOSITION:
      // With live scrolling the drag has already moved the pan, so the release adds nothing.
      if (pp.live_scroll != 0) break;
      pan = position;
      set_thumb(horizontal, position);
      repaint_cached();
      break;
    case SB_THUMBTRACK:
      if (position < 1 || position > 99) break;
      // While the pan lies beyond the bar's range, a drag shifts it by the distance from the bar's
      // end instead of jumping to the position: -20 dragged to 30 gives 10, and 120 dragged to 70
      // gives 90.
      if (pan <= 0.0) {
        pan += position;
      } else if (pan >= 100.0) {
        pan -= 100 - position;
      } else {
        pan = position;
        set_thumb(horizontal, position);
      }
      if (pp.live_scroll != 0) repaint_cached();
      break;
    default: break;
  }
}

void COpenGLView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) post_process->ctrl_down = 1;
  QOpenGLWidget::keyPressEvent(event);
}

void COpenGLView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) post_process->ctrl_down = 0;
  QOpenGLWidget::keyReleaseEvent(event);
}

// The largest size with the window's proportions that fits the page, halved until it has at most
// 2,000,000 pixels. A page of 4000 x 6000 and a window of 1000 x 500 give 4000 x 2000, then 2000 x
// 1000. The product is taken in 64 bits so that a large page cannot overflow it. A preview keeps
// the window's size.
QSize COpenGLView::page_bitmap_size(int page_w, int page_h, int w, int h, bool preview) {
  if (preview) return QSize(w, h);
  if (w <= 0 || h <= 0) return QSize(0, 0);
  const float f = static_cast<float>(h) / static_cast<float>(w);
  int bw = 0, bh = 0;
  if (page_h > page_w * f)
    bw = page_w, bh = static_cast<int>(page_w * f);
  else
    bw = static_cast<int>(page_h / f), bh = page_h;
  while (static_cast<int64_t>(bw) * bh > 2000000) bw /= 2, bh /= 2;
  return QSize(bw, bh);
}

QImage COpenGLView::render_page(QSize size) {
  if (size.isEmpty() || context() == nullptr || !isValid()) return {};
  makeCurrent();
  QImage image;
  ZKPostProcess& pp = *post_process;
  {
    // The inner block ends before the last doneCurrent, so after a drawn page the framebuffer
    // object is destroyed while its context is still current.
    QOpenGLFramebufferObject target(size, QOpenGLFramebufferObject::Depth);
    if (!target.isValid() || !target.bind()) {
      doneCurrent();
      return {};
    }
    glViewport(0, 0, size.width(), size.height());
    init_gl_lighting(&pp);
    // The window's font lists are set aside and the fields zeroed, so that glDeleteLists below
    // frees the lists made for the page and not the window's.
    const int32_t kept_base = pp.font_list_base, kept_size = pp.font_size, kept_size_2 = pp.font_size_2;
    const int32_t kept_base_2 = pp.font_list_base_2;
    pp.font_list_base = 0;
    pp.font_list_base_2 = 0;
    // Text keeps its proportion to the picture: a window of 1000 x 500 drawn at 2000 x 1000 gives
    // a scale of 2, and font size 12 becomes 24.
    const float scale = std::min(static_cast<float>(size.width()) / std::max(width(), 1),
                                 static_cast<float>(size.height()) / std::max(height(), 1));
    pp.font_size = static_cast<int32_t>(std::lround(scale * pp.font_size));
    pp.create_font_lists(pp.font_size, pp.font_list_base);
    pp.font_size_2 = static_cast<int32_t>(std::lround(scale * pp.font_size_2));
    pp.create_font_lists(pp.font_size_2, pp.font_list_base_2);
    // Marks the background as pending again, so that apply_background sets the clear colour even
    // if the window has already done so.
    pp.background = -std::abs(pp.background);
    apply_background();
    if (pp.cull_back_faces != 0)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    pp.render_scene();
    glFlush();
    check_gl_errors();
    if (pp.font_list_base != 0) glDeleteLists(static_cast<GLuint>(pp.font_list_base), 256);
    if (pp.font_list_base_2 != 0) glDeleteLists(static_cast<GLuint>(pp.font_list_base_2), 256);
    pp.font_list_base = pp.font_list_base_2 = 0;
    check_gl_errors();
    pp.font_list_base_2 = kept_base_2;
    pp.font_list_base = kept_base, pp.font_size = kept_size, pp.font_size_2 = kept_size_2;
    // Read back as the page's opaque colours: the faces' alpha is no part of the page.
    QImage rgba(size, QImage::Format_RGBA8888);
    // Rows of four-byte pixels without gaps match the layout of the RGBA image, so one read can
    // fill it.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.bits());
    // OpenGL delivers the bottom row first, while QImage starts at the top, hence the mirroring.
    image = rgba.convertToFormat(QImage::Format_RGB888).mirrored();
    target.release();
  }
  doneCurrent();
  return image;
}

bool COpenGLView::print(QPagedPaintDevice& device, bool preview) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  page_width = device.width(), page_height = device.height();
  const QImage image = render_page(page_bitmap_size(page_width, page_height, width(), height(), preview));
  if (image.isNull()) return false;
  // Fits the picture to the page's width, or to its height if it would be too tall, and centres
  // it: 2000 x 1000 on a page of 4000 x 6000 is drawn 4000 x 2000 at (0, 2000). The null test
  // above also keeps the width from being 0 here.
  const double r = static_cast<double>(image.height()) / image.width();
  int w = page_width, h = static_cast<int>(page_width * r);
  if (h > page_height) w = static_cast<int>(page_height / r), h = page_height;
  painter.drawImage(QRect((page_width - w) / 2, (page_height - h) / 2, w, h), image);
  painter.end();
  return true;
}
