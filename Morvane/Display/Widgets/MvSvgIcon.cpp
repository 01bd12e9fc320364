/*
 * Draws an SVG text into a transparent square image and collects such images into an icon. The
 * reader walks the XML once while a stack of styles follows the nesting: a start tag pushes its
 * own attributes laid over the entry below, an end tag pops. The root element alone creates the
 * image, begins the painter and sets the scaling. Elements inside it, groups apart, are drawn as
 * they are met, so later shapes cover earlier ones. An element with an unknown name draws nothing
 * but still takes its place on the stack.
 */
#include "Widgets/MvSvgIcon.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <vector>

namespace {

// The paint of one element: its own attributes over those of its groups.
struct Style {
  // SVG's own initial values, from which the root starts: a shape without any paint attribute is
  // filled black and has no outline.
  QString fill = "black", stroke = "none", linecap = "butt";
  double stroke_width = 1.0;
};

Style styled(const Style& outer, const QXmlStreamAttributes& a) {
  Style s = outer;
  if (a.hasAttribute("fill")) s.fill = a.value("fill").toString();
  if (a.hasAttribute("stroke")) s.stroke = a.value("stroke").toString();
  if (a.hasAttribute("stroke-width")) s.stroke_width = a.value("stroke-width").toDouble();
  if (a.hasAttribute("stroke-linecap")) s.linecap = a.value("stroke-linecap").toString();
  return s;
}

void set_paint(QPainter& painter, const Style& s) {
  if (s.stroke == "none") {
    painter.setPen(Qt::NoPen);
  } else {
    QPen pen{QColor(s.stroke)};
    pen.setWidthF(s.stroke_width);
    pen.setCapStyle(s.linecap == "round" ? Qt::RoundCap : s.linecap == "square" ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
  }
  painter.setBrush(s.fill == "none" ? QBrush(Qt::NoBrush) : QBrush(QColor(s.fill)));
}

QPolygonF points_of(const QXmlStreamAttributes& a) {
  QPolygonF polygon;
  const QStringList numbers = a.value("points").toString().split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts);
  // Numbers are taken in pairs and a last one without a partner is dropped: "0,0 10,0 5" gives two
  // points.
  for (int i = 0; i + 1 < numbers.size(); i += 2) polygon << QPointF(numbers[i].toDouble(), numbers[i + 1].toDouble());
  return polygon;
}

double number(const QXmlStreamAttributes& a, const char* name) { return a.value(name).toDouble(); }

void draw_element(QPainter& painter, const QStringView name, const QXmlStreamAttributes& a, const Style& s) {
  set_paint(painter, s);
  if (name == u"line") {
    painter.drawLine(QPointF(number(a, "x1"), number(a, "y1")), QPointF(number(a, "x2"), number(a, "y2")));
  } else if (name == u"rect") {
    painter.drawRect(QRectF(number(a, "x"), number(a, "y"), number(a, "width"), number(a, "height")));
  } else if (name == u"circle") {
    const double r = number(a, "r");
    painter.drawEllipse(QPointF(number(a, "cx"), number(a, "cy")), r, r);
  } else if (name == u"polygon") {
    painter.drawPolygon(points_of(a));
  } else if (name == u"polyline") {
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points_of(a));
  }
}

}  // namespace

QImage mv_render_svg(const QByteArray& svg, int size) {
  QXmlStreamReader reader(svg);
  QImage image;
  QPainter painter;
  std::vector<Style> styles;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::EndElement) {
      if (!styles.empty()) styles.pop_back();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = reader.attributes();
    if (styles.empty()) {
      if (reader.name() != u"svg") return QImage();
      // The view box is scaled to the picture's size.
      const QStringList box = a.value("viewBox").toString().split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts);
      const double width = box.size() == 4 ? box[2].toDouble() : number(a, "width");
      if (width <= 0.0) return QImage();
      image = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      painter.begin(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      // Both axes take the scale of the width, and a point is shifted before it is scaled: with
      // the view box "4 4 16 16" and size 32, the point (12, 12) becomes (8, 8) and lands on (16,
      // 16).
      painter.scale(size / width, size / width);
      if (box.size() == 4) painter.translate(-box[0].toDouble(), -box[1].toDouble());
      styles.push_back(styled(Style{}, a));
      continue;
    }
    styles.push_back(styled(styles.back(), a));
    if (reader.name() != u"g") draw_element(painter, reader.name(), a, styles.back());
  }
  // The painter must end before its image is handed out; it was never begun when the text held no
  // element.
  if (painter.isActive()) painter.end();
  return reader.hasError() ? QImage() : image;
}

QIcon mv_svg_icon(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return QIcon();
  const QByteArray svg = file.readAll();
  QIcon icon;
  for (int size : {16, 21, 24, 32}) {
    // Each size is drawn anew from the shapes instead of being scaled from another picture; a text
    // that cannot be drawn adds nothing.
    const QImage picture = mv_render_svg(svg, size);
    if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
  }
  return icon;
}
