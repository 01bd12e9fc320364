// The program's own icons are small SVG pictures in its resources. They are drawn here
// with QPainter from the few SVG shapes they use (line, rect, circle, polyline, polygon,
// nested g, with fill, stroke, stroke-width and stroke-linecap), so that no SVG module
// is needed at run time.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The picture of an SVG text at a size; a null image for a text that is no SVG.
QImage mv_render_svg(const QByteArray& svg, int size);
// The icon of an SVG resource (":/icons/NAME.svg") drawn at 16, 21, 24 and 32 pixels;
// a null icon when the resource is missing.
QIcon mv_svg_icon(const QString& resource);
