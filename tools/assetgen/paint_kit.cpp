/*
 * Supplies the colours, outlines and text that the part painters build their pictures from. Path
 * functions only return geometry fitted to a box or centre; the drawing functions then fill or
 * stroke such a path, save the painter first and restore it afterwards, so a caller's pen and
 * brush survive. Outline and shading colours are derived from the fill, so a single colour sets
 * the look of a shape. Text depends on a font family that is looked up once and then kept.
 */
#include "paint_kit.h"

#include <QFile>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Reads 0xRRGGBB: 0x4a2f36 gives red 74, green 47, blue 54.
QColor rgb(unsigned hex, int alpha) {
  return QColor((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff, alpha);
}

// t = 0 gives a and t = 1 gives b; alpha is blended as well.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t,
                          a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor outlineOf(const QColor& fill) {
  // A deeper, slightly warmer shade of the fill keeps outlines soft.
  QColor deep = mix(fill, rgb(0x5a3a3a), 0.55);
  // The brown mixed in is opaque and would raise the alpha of a translucent fill, so the fill's
  // own alpha is put back.
  deep.setAlpha(fill.alpha());
  return deep;
}

// The stroke is centred on the path, so half of `line` falls outside it. Callers inset their paths
// to keep that half within the region.
void softShape(QPainter& p, const QPainterPath& path, const QColor& fill, double line,
               const QColor& outline) {
  const QRectF box = path.boundingRect();
  QLinearGradient g(box.topLeft(), box.bottomLeft());
  g.setColorAt(0, mix(fill, Qt::white, 0.35));
  g.setColorAt(0.55, fill);
  g.setColorAt(1, mix(fill, rgb(0x7a5a6a), 0.18));
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
  if (line > 0) {
    QPen pen(outline.isValid() ? outline : outlineOf(fill), line);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  p.restore();
}

// The fade radius is half the longer side. In a 100 x 50 box the white is gone at the left and
// right ends, but half the opacity is left at the top and bottom edges.
void gloss(QPainter& p, const QRectF& box, double opacity) {
  QRadialGradient g(box.center(), std::max(box.width(), box.height()) / 2);
  g.setColorAt(0, QColor(255, 255, 255, int(255 * opacity)));
  g.setColorAt(1, QColor(255, 255, 255, 0));
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(box);
  p.restore();
}

void strokeLine(QPainter& p, const QPainterPath& path, const QColor& colour, double width) {
  p.save();
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
}

// Some control points lie outside the box, but the curve stays inside: the left lobe comes no
// nearer than about 0.04 of the width to the edge.
QPainterPath heartPath(const QRectF& b) {
  QPainterPath path;
  const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
  path.moveTo(x + w / 2, y + h);
  path.cubicTo(x - w * 0.1, y + h * 0.6, x - w * 0.05, y + h * 0.05, x + w * 0.28, y + h * 0.05);
  path.cubicTo(x + w * 0.42, y + h * 0.05, x + w / 2, y + h * 0.18, x + w / 2, y + h * 0.25);
  path.cubicTo(x + w / 2, y + h * 0.18, x + w * 0.58, y + h * 0.05, x + w * 0.72, y + h * 0.05);
  path.cubicTo(x + w * 1.05, y + h * 0.05, x + w * 1.1, y + h * 0.6, x + w / 2, y + h);
  path.closeSubpath();
  return path;
}

// Corners alternate between outer and inner radius, 180 / points degrees apart, which is 36 for
// five points. As y grows downward, -90 points the first tip up.
QPainterPath starPath(const QPointF& c, double outer, double inner, int points, double rotationDegrees) {
  QPainterPath path;
  for (int i = 0; i < points * 2; ++i) {
    const double r = (i % 2 == 0) ? outer : inner;
    const double a = (rotationDegrees + i * 180.0 / points) * kPi / 180.0;
    const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

// Both the outer and inner corners are control points, and the curve passes midway between them.
// Tips therefore end short of `outer`: with radii 20 and 8 and four points they reach about 16.4.
QPainterPath roundedStarPath(const QPointF& c, double outer, double inner, int points) {
  // Quadratic curves through the inner points give the star soft tips.
  QPainterPath path;
  const int n = points * 2;
  auto pt = [&](int i) {
    const double r = (i % 2 == 0) ? outer : inner;
    const double a = (-90 + i * 180.0 / points) * kPi / 180.0;
    return QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
  };
  auto mid = [](QPointF a, QPointF b) { return (a + b) / 2; };
  path.moveTo(mid(pt(n - 1), pt(0)));
  for (int i = 0; i < n; ++i) path.quadTo(pt(i), mid(pt(i), pt((i + 1) % n)));
  path.closeSubpath();
  return path;
}

QPainterPath dropPath(const QRectF& b) {
  QPainterPath path;
  const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
  path.moveTo(x + w / 2, y);
  path.cubicTo(x + w * 0.65, y + h * 0.3, x + w, y + h * 0.5, x + w, y + h * 0.7);
  path.cubicTo(x + w, y + h * 0.9, x + w * 0.75, y + h, x + w / 2, y + h);
  path.cubicTo(x + w * 0.25, y + h, x, y + h * 0.9, x, y + h * 0.7);
  path.cubicTo(x, y + h * 0.5, x + w * 0.35, y + h * 0.3, x + w / 2, y);
  path.closeSubpath();
  return path;
}

QPainterPath cloudPath(const QRectF& b) {
  QPainterPath path;
  const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
  path.addEllipse(QRectF(x, y + h * 0.35, w * 0.45, h * 0.65));
  path.addEllipse(QRectF(x + w * 0.2, y, w * 0.5, h * 0.8));
  path.addEllipse(QRectF(x + w * 0.5, y + h * 0.2, w * 0.5, h * 0.8));
  path.addRoundedRect(QRectF(x + w * 0.15, y + h * 0.5, w * 0.7, h * 0.5), h * 0.25, h * 0.25);
  // Merges the overlapping lobes into one outline; a stroke would otherwise also draw the arcs
  // inside the cloud.
  return path.simplified();
}

// Worked out on the first call and then kept. Both files are loaded when present, and the first
// that yields a family wins. QFontDatabase needs the QGuiApplication that main creates first.
QString uiFontFamily() {
  static QString family = [] {
    // Load the font files directly so the pictures do not depend on the font configuration.
    QString cjk;
    for (const char* file : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
      if (!QFile::exists(file)) continue;
      const int id = QFontDatabase::addApplicationFont(file);
      if (id >= 0 && cjk.isEmpty()) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) cjk = families.front();
      }
    }
    return cjk.isEmpty() ? QString("DejaVu Sans") : cjk;
  }();
  return family;
}

// With an outline the text breaks only at '\n'; without one it also wraps at the box width.
void drawText(QPainter& p, const QRectF& box, const QString& text, double size, const QColor& colour,
              int flags, bool bold, const QColor& outline, double outlineWidth) {
  QFont font(uiFontFamily());
  // Qt needs a positive whole pixel size, so fractions are rounded and tiny sizes become 1.
  font.setPixelSize(std::max(1, int(std::lround(size))));
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  p.save();
  if (outline.isValid() && outlineWidth > 0) {
    // Outline by stroking the glyph path; draws centred like drawText would.
    QPainterPath path;
    const QFontMetricsF fm(font);
    const QStringList lines = text.split('\n');
    const double lineHeight = fm.height();
    const double total = lineHeight * lines.size();
    // The first baseline: two lines of height 20 around centre 50 form a block from 30 to 70, so
    // it lies at 30 plus the ascent.
    double y0 = box.center().y() - total / 2 + fm.ascent();
    if (flags & Qt::AlignTop) y0 = box.top() + fm.ascent();
    for (int i = 0; i < lines.size(); ++i) {
      const double w = fm.horizontalAdvance(lines[i]);
      double x0 = box.center().x() - w / 2;
      if (flags & Qt::AlignLeft) x0 = box.left();
      if (flags & Qt::AlignRight) x0 = box.right() - w;
      path.addText(QPointF(x0, y0 + i * lineHeight), font, lines[i]);
    }
    QPen pen(outline, outlineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The fill goes on last and covers the inner half of the stroke, leaving half of outlineWidth
    // visible around the glyphs.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
  } else {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, flags | Qt::TextWordWrap, text);
  }
  p.restore();
}

}  // namespace assetgen
