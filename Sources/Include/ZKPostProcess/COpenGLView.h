// The post-processor's window and its document. COpenGLView is the OpenGL widget in
// which its own post-processor draws the analysis model and its results: the paint loop
// with its re-entrancy guard, panning by the scroll bars, the Ctrl-key state, printing
// through an off-screen page picture and the refresh of all views of a document.
// COpenGLDoc is the document of the calculation tabs: it holds the views, their title
// and the refresh choice stored with them.
#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QSize>

#include <cstdint>
#include <vector>

#include "ClassLib/ClassLib.h"

class COpenGLView;
class QPagedPaintDevice;
class QScrollBar;
class ZKPostProcess;

class COpenGLDoc {
 public:
  static constexpr int SCHEMA = 1;

  int32_t refresh_by_update = 0;

  COpenGLDoc() = default;
  COpenGLDoc(const COpenGLDoc&) = delete;
  COpenGLDoc& operator=(const COpenGLDoc&) = delete;
  virtual ~COpenGLDoc();

  const CString& GetTitle() const { return title; }
  void SetTitle(const CString& text) { title = text; }
  const std::vector<COpenGLView*>& views() const { return view_list; }
  void add_view(COpenGLView* view);
  void remove_view(COpenGLView* view);
  // The refresh choice, then the first view's post-processor; a load refreshes the views.
  virtual void Serialize(CArchive& ar);

 private:
  CString title;
  std::vector<COpenGLView*> view_list;
};

class COpenGLView : public QOpenGLWidget {
 public:
  // Scroll codes of the bars (line, page, thumb position, thumb track).
  enum { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5 };

  ZKPostProcess* post_process = nullptr;  // owned
  int32_t full_redraw = 1;
  int32_t paint_count = 0;
  int32_t page_width = 0, page_height = 0;
  // Renders done by the paint loop (one per pass).
  int64_t renders = 0;

  explicit COpenGLView(COpenGLDoc* document = nullptr, QWidget* parent = nullptr);
  ~COpenGLView() override;

  COpenGLDoc* GetDocument() const { return document; }
  void detach_document() { document = nullptr; }
  // The window with its scroll bars (the view inside); made on first use.
  QWidget* frame();
  void Serialize(CArchive& ar);

  // Forgets the model state, prepares the output data, paints now; then the other views
  // of the document take this view's shown data and paint.
  void refresh_all_views();
  // A repaint that rebuilds the output data.
  void request_repaint();
  // The scroll-bar handling of one bar (horizontal or vertical).
  void on_scroll(bool horizontal, int code, int position);
  int thumb(bool horizontal) const { return horizontal ? h_thumb : v_thumb; }

  // The page picture's size for a page of page_w x page_h pixels and a client area of
  // w x h: the client's aspect on the page, halved until at most 2,000,000 pixels; the
  // client size itself in a preview.
  static QSize page_bitmap_size(int page_w, int page_h, int w, int h, bool preview);
  // The picture rendered at size with the page's font sizes (null when OpenGL cannot
  // draw it); the view's own fonts and sizes stay as they were.
  QImage render_page(QSize size);
  // Prints the view on one page of the device, centred at the largest size that keeps
  // the picture's aspect; false when nothing could be drawn.
  bool print(QPagedPaintDevice& device, bool preview = false);

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void render_pass();
  void apply_background();
  void copy_shown_data_from(const COpenGLView& other);
  void set_thumb(bool horizontal, int value);

  COpenGLDoc* document = nullptr;
  int h_thumb = 50, v_thumb = 50;
  QWidget* frame_widget = nullptr;
  QScrollBar* h_bar = nullptr;
  QScrollBar* v_bar = nullptr;
};
