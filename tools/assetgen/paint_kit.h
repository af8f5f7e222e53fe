#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace assetgen {

// Drawing helpers for the one soft style of every picture: rounded shapes, gentle vertical
// gradients, an outline in a darker shade of the fill (never black) and a glossy highlight.

QColor rgb(unsigned hex, int alpha = 255);
QColor mix(const QColor& a, const QColor& b, double t);
QColor outlineOf(const QColor& fill);

// Fills `path` with a soft gradient of `fill` over `box` and strokes it with `outline`
// (a darker shade of the fill when invalid). `line` is in the painter's units.
void softShape(QPainter& p, const QPainterPath& path, const QColor& fill, double line,
               const QColor& outline = QColor());
// A white glossy ellipse, for the upper left of round things.
void gloss(QPainter& p, const QRectF& box, double opacity = 0.45);
void strokeLine(QPainter& p, const QPainterPath& path, const QColor& colour, double width);

QPainterPath heartPath(const QRectF& box);
QPainterPath starPath(const QPointF& centre, double outer, double inner, int points = 5,
                      double rotationDegrees = -90);
QPainterPath roundedStarPath(const QPointF& centre, double outer, double inner, int points = 5);
QPainterPath dropPath(const QRectF& box);
QPainterPath cloudPath(const QRectF& box);

// Text in the house fonts (a CJK-capable family when installed). Sizes in painter units.
void drawText(QPainter& p, const QRectF& box, const QString& text, double size, const QColor& colour,
              int flags = Qt::AlignCenter, bool bold = true, const QColor& outline = QColor(),
              double outlineWidth = 0);
QString uiFontFamily();

}  // namespace assetgen
