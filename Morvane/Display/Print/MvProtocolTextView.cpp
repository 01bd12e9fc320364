#include "Print/MvProtocolTextView.h"

#include <QImage>

#include <algorithm>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "Protocol/MvProtocolView.h"

namespace {

QTextCharFormat char_format(const Mv_RtfCharFormat& f) {
  QTextCharFormat format;
  if (!f.face.empty()) format.setFontFamilies({QString::fromStdString(f.face)});
  format.setFontPointSize(f.size > 0 ? f.size / 20.0 : 12.0);
  format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(f.italic);
  format.setFontUnderline(f.underline);
  // COLORREF: 0x00BBGGRR
  format.setForeground(QColor(f.color & 0xFF, (f.color >> 8) & 0xFF, (f.color >> 16) & 0xFF));
  return format;
}

Qt::Alignment alignment_of(int alignment) {
  return alignment == MV_RTF_RIGHT ? Qt::AlignRight : alignment == MV_RTF_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
}

void insert_runs(QTextDocument& document, QTextCursor& cursor, const std::vector<Mv_RtfRun>& runs) {
  for (const Mv_RtfRun& run : runs) {
    if (!run.is_picture) {
      cursor.insertText(QString::fromStdString(run.text), char_format(run.format));
      continue;
    }
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(run.picture.png.data()),
                                          static_cast<int>(run.picture.png.size()), "PNG");
    if (image.isNull()) continue;
    // Each picture under a name of its own: the document keeps its image resources by name.
    const QString name = QString("mv-picture-%1").arg(document.characterCount());
    document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat picture;
    picture.setName(name);
    picture.setWidth(image.width());
    picture.setHeight(image.height());
    cursor.insertImage(picture);
  }
}

}  // namespace

Mv_Protocol_TextView::Mv_Protocol_TextView(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setObjectName("mv_protocol_view");
}

bool Mv_Protocol_TextView::show_protocol(const Mv_Protocol_RichEditView* protocol,
                                         const std::function<bool(std::size_t, std::size_t)>& progress) {
  // The text is laid into a document of its own, in one edit and without undo, and shown
  // when it is whole: laid into the shown document, every cell would lay the document out
  // again, which takes minutes for a protocol of all steps.
  const std::size_t count = protocol != nullptr ? protocol->content.get_blocks().size() : 0;
  if (protocol == shown && count == shown_blocks && shown_blocks != 0) return true;
  // The page shown again while a text is being laid (progress handles the events) waits
  // for that text.
  if (laying) return false;
  laying = true;
  auto* doc = new QTextDocument(this);
  doc->setUndoRedoEnabled(false);
  doc->setDefaultFont(font());
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  bool complete = true;
  if (protocol != nullptr) {
    bool first = true;
    const std::vector<Mv_RtfBlock>& blocks = protocol->content.get_blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (progress && i % 2000 == 0 && !progress(i, blocks.size())) {
        complete = false;
        break;
      }
      const Mv_RtfBlock& block = blocks[i];
      if (block.kind == Mv_RtfBlock::PARAGRAPH) {
        if (!first) cursor.insertBlock();
        first = false;
        QTextBlockFormat paragraph;
        paragraph.setAlignment(alignment_of(block.alignment));
        if (block.style > 0) paragraph.setHeadingLevel(block.style);
        cursor.setBlockFormat(paragraph);
        insert_runs(*doc, cursor, block.runs);
        continue;
      }
      // Consecutive rows of the same number of cells make one table.
      std::size_t last = i;
      while (last + 1 < blocks.size() && blocks[last + 1].kind == Mv_RtfBlock::TABLE_ROW &&
             blocks[last + 1].cells.size() == block.cells.size())
        ++last;
      const int rows = static_cast<int>(last - i + 1);
      const int columns = std::max<int>(1, static_cast<int>(block.cells.size()));
      if (!first) cursor.insertBlock();
      first = false;
      QTextTableFormat format;
      format.setCellPadding(2);
      format.setCellSpacing(0);
      format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      QTextTable* table = cursor.insertTable(rows, columns, format);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns && c < static_cast<int>(blocks[i + r].cells.size()); ++c) {
          const Mv_RtfCell& cell = blocks[i + r].cells[c];
          QTextCursor in_cell = table->cellAt(r, c).firstCursorPosition();
          QTextBlockFormat aligned;
          aligned.setAlignment(alignment_of(cell.alignment));
          in_cell.setBlockFormat(aligned);
          insert_runs(*doc, in_cell, cell.runs);
        }
      cursor.movePosition(QTextCursor::End);
      i = last;
    }
  }
  cursor.endEditBlock();
  laying = false;
  if (!complete) {
    delete doc;
    return false;
  }
  // The editor drops its own first document itself; the ones laid here are the view's.
  QTextDocument* old = laid;
  setDocument(doc);
  laid = doc;
  delete old;
  shown = protocol;
  shown_blocks = count;
  moveCursor(QTextCursor::Start);
  return true;
}
