// The view that shows one chart: it paints through an off-screen bitmap of its client
// size, renders the chart into a bitmap of any size, prints it on one page and copies it
// to the clipboard as a bitmap and as semicolon-separated text ("Csv" and plain text).
#pragma once

#include <QImage>
#include <QWidget>

#include "Charts/MvGraph.h"

class CDorsellDoc;

class QPrinter;

// Command id of Copy to clipboard.
inline constexpr int MV_CMD_COPY_TO_CLIPBOARD = 32788;
// The print commands: with the print dialog, straight to the printer, the preview.
inline constexpr int MV_CMD_FILE_PRINT = 57607, MV_CMD_FILE_PRINT_DIRECT = 57608, MV_CMD_FILE_PRINT_PREVIEW = 57609;

class CGraphView : public QWidget {
 public:
  // The chart belongs to its document (here: whoever created it) and outlives the view.
  CGraphView(CGraph* graph, CDorsellDoc* document, QWidget* parent = nullptr);
  ~CGraphView() override;

  CGraph* graph = nullptr;
  int bitmap_width = 0, bitmap_height = 0;

  // Repaints the whole client area.
  void refresh();
  // The chart drawn at exactly that size; the view keeps its own size.
  QImage render_bitmap(int width, int height);
  // Puts the chart on the clipboard as a bitmap of the client size and as text.
  void copy_to_clipboard();
  // Draws the chart on a page; the font heights the page scales come back afterwards.
  void print_page(QPainter& painter, const QRect& page);
  // The chart on one page of the printer; false when it cannot be drawn there.
  bool print(QPrinter& printer);
  // Copy to clipboard and the print commands; false for another id.
  bool on_command(int id);
  // The entries of the context menu: Copy to clipboard, unless no analysis is selected.
  QStringList context_menu_entries() const;
  // The bitmap of the last paint.
  const QImage& last_bitmap() const { return bitmap; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void paint_bitmap(const QSize& size);
  CDorsellDoc* document;
  QImage bitmap;
};
