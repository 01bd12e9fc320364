#include "Charts/MvGraphView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QThread>

#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"

CGraphView::CGraphView(CGraph* graph_, CDorsellDoc* document_, QWidget* parent)
    : QWidget(parent), graph(graph_), document(document_) {
  // The paint covers the client area; nothing is erased before.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click gives the chart the keyboard, so that the print commands find it.
  setFocusPolicy(Qt::ClickFocus);
}

CGraphView::~CGraphView() = default;

void CGraphView::refresh() { update(); }

void CGraphView::paint_bitmap(const QSize& size) {
  QThread::yieldCurrentThread();
  bitmap = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  bitmap_width = size.width();
  bitmap_height = size.height();
  bitmap.fill(Qt::white);
  if (graph == nullptr) return;
  QPainter painter(&bitmap);
  graph->draw(painter, size);
}

void CGraphView::paintEvent(QPaintEvent*) {
  paint_bitmap(size());
  QPainter painter(this);
  painter.drawImage(rect(), bitmap);
}

QImage CGraphView::render_bitmap(int width, int height) {
  // The chart is laid out for the requested size; the window itself is not resized, so
  // nothing of the page around it moves.
  const QImage kept = bitmap;
  const int kept_w = bitmap_width, kept_h = bitmap_height;
  paint_bitmap(QSize(width, height));
  QImage result = bitmap;
  bitmap = kept;
  bitmap_width = kept_w;
  bitmap_height = kept_h;
  return result;
}

void CGraphView::print_page(QPainter& painter, const QRect& page) {
  if (graph == nullptr) return;
  int32_t* heights[] = {&graph->carried_font_height, &graph->y_label_font_height, &graph->x_label_font_height,
                        &graph->title_font_height, &graph->axis_title_font_height};
  int32_t kept[5];
  for (int i = 0; i < 5; ++i) kept[i] = *heights[i];
  graph->draw(painter, page.size(), &page, 1.0);
  for (int i = 0; i < 5; ++i) *heights[i] = kept[i];
}

bool CGraphView::print(QPrinter& printer) {
  // The chart takes one page.
  printer.setFromTo(1, 1);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The painter's origin is the top left of the printable area.
  const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  print_page(painter, QRect(QPoint(0, 0), area.size()));
  return painter.end();
}

bool CGraphView::on_command(int id) {
  switch (id) {
    case MV_CMD_COPY_TO_CLIPBOARD: copy_to_clipboard(); return true;
    case MV_CMD_FILE_PRINT: {
      QPrinter printer(QPrinter::HighResolution);
      QPrintDialog dialog(&printer, this);
      dialog.setMinMax(1, 1);
      if (dialog.exec() == QDialog::Accepted) print(printer);
      return true;
    }
    case MV_CMD_FILE_PRINT_DIRECT: {
      QPrinter printer(QPrinter::HighResolution);
      print(printer);
      return true;
    }
    case MV_CMD_FILE_PRINT_PREVIEW: {
      QPrinter printer(QPrinter::HighResolution);
      QPrintPreviewDialog preview(&printer, this);
      connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { print(*p); });
      preview.exec();
      return true;
    }
    default: return false;
  }
}

void CGraphView::copy_to_clipboard() {
  auto* data = new QMimeData;
  data->setImageData(render_bitmap(width(), height()));
  if (graph != nullptr) {
    const QString text = chart_clipboard_text(*graph);
    // The registered format holds the text as zero-terminated wide characters.
    data->setData("Csv", QByteArray(reinterpret_cast<const char*>(text.utf16()),
                                    static_cast<qsizetype>((text.size() + 1) * sizeof(char16_t))));
    data->setText(text);
  }
  QApplication::clipboard()->setMimeData(data);
}

QStringList CGraphView::context_menu_entries() const {
  if (document == nullptr || document->current_analysis_kind == -1) return {};
  return {QString::fromStdString(load_localized_string(30793))};
}

void CGraphView::mousePressEvent(QMouseEvent* event) {
  // The right button acts on release only.
  if (event->button() == Qt::RightButton) return;
  QWidget::mousePressEvent(event);
}

void CGraphView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  for (const QString& entry : context_menu_entries())
    menu.addAction(entry, this, [this] { copy_to_clipboard(); });
  menu.exec(event->globalPos());
}
