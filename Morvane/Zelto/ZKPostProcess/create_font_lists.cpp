// Glyph display lists of the post-processor's fonts: each of the characters 0 to 254
// rendered by Qt into a bitmap and kept as one list that draws it at the raster position
// and moves on by its advance.
#include <GL/gl.h>

#include <QChar>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <vector>

#include "ZKPostProcess/ZKPostProcess.h"

void ZKPostProcess::create_font_lists(int height, int& list_base) {
  if (list_base == 0) {
    const GLuint base = glGenLists(256);
    if (base == 0) return;
    list_base = static_cast<int>(base);
  }
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(height > 0 ? height : 1);
  font.setWeight(QFont::Normal);
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int c = 0; c < 255; ++c) {
    const QString text(QChar::fromLatin1(static_cast<char>(c)));
    const int advance = c < 32 ? 0 : metrics.horizontalAdvance(text);
    const int w = advance > 0 ? advance : 1, h = metrics.height();
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (c >= 32) {
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(0, metrics.ascent(), text);
    }
    // One bit per pixel, the rows from the bottom up.
    const int row_bytes = (w + 7) / 8;
    std::vector<GLubyte> bits(static_cast<size_t>(row_bytes * h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (qAlpha(image.pixel(x, h - 1 - y)) > 127)
          bits[static_cast<size_t>(y * row_bytes + x / 8)] |= static_cast<GLubyte>(0x80 >> (x % 8));
    glNewList(static_cast<GLuint>(list_base + c), GL_COMPILE);
    glBitmap(w, h, 0.0f, static_cast<GLfloat>(metrics.descent()), static_cast<GLfloat>(advance), 0.0f, bits.data());
    glEndList();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}
