// The pictures of the screens: dialogs, buttons, the book, icons, frame sequences, manual pages.
// One family: cream paper, warm brown outlines, candy-coloured buttons, soft gradients.
#include "ui_images.h"

#include "output.h"
#include "paint_kit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace assetgen {

namespace {

// Paints the interface pictures with QPainter and returns them in memory, paired with their
// relative paths. Small factories such as roundButton and panel return painter functions, which
// draw runs on a fresh canvas; other helpers paint straight into a picture at given coordinates.
// Painters work in logical pixels, and draw applies the shared g_pixelScale, so one set of
// coordinates serves both normal and high-density output. buildUiImages sets that scale before
// drawing, restores it on leaving, and uses atScale to put the same factor into the file names.
// Because the scale is a shared global, two such calls must not overlap in time.
constexpr double kPi = 3.14159265358979323846;
const QColor kBrown = rgb(0x8a5a44);
const QColor kCream = rgb(0xfff7ea);
const QColor kPaper = rgb(0xfffdf7);

using Painter = std::function<void(QPainter&, double w, double h)>;

// Image pixels per logical pixel of the pictures being drawn: 1 for the plain set, 2 for the
// "@2x" set that high-density screens load. Set for the length of one buildUiImages call.
int g_pixelScale = 1;

// A w x h (logical pixels) picture; `paint` draws in logical pixels at any pixel scale.
QImage draw(int w, int h, const Painter& paint) {
  // The canvas grows by the pixel scale and the painter is scaled to match, so `paint` still
  // receives the logical w and h. A 80 x 80 button at scale 2 becomes 160 x 160 pixels with
  // unchanged coordinates.
  QImage image = newCanvas(w * g_pixelScale, h * g_pixelScale);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.scale(g_pixelScale, g_pixelScale);
  paint(p, w, h);
  return image;
}

QImage grey(const QImage& source) {
  // Luminance weights 0.2126, 0.7152, 0.0722, softened towards white a little.
  QImage out = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    // The conversion to ARGB32 makes this cast valid: a row is then an array of QRgb with colour
    // not multiplied by alpha, so soft edges are weighed by their true colour.
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = row[x];
      const int l = int(0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c));
      // Moves the grey a fifth of the way to white: 0 becomes 51, 100 becomes 131 and 255 stays
      // 255. Alpha is kept, so the shape's edge does not change.
      const int v = std::min(255, l + (255 - l) / 5);
      row[x] = qRgba(v, v, v, qAlpha(c));
    }
  }
  return out;
}

QPainterPath roundRect(const QRectF& r, double radius) {
  QPainterPath p;
  p.addRoundedRect(r, radius, radius);
  return p;
}

QPainterPath circle(const QPointF& c, double r) {
  QPainterPath p;
  p.addEllipse(c, r, r);
  return p;
}

// A round candy button with a glyph drawn by `glyph` in a 100 x 100 space.
Painter roundButton(const QColor& colour, const std::function<void(QPainter&)>& glyph) {
  // Captures colour and glyph by value, because the returned painter runs after this function has
  // ended and the callers pass temporaries.
  return [colour, glyph](QPainter& p, double w, double h) {
    // The outline is 5 percent of the width but at least 2.5: an 80 pixel button gets 4, and a 32
    // pixel one gets 2.5 instead of 1.6, so small buttons keep a visible edge.
    const double line = std::max(2.5, w * 0.05);
    const QPointF c(w / 2, h / 2);
    // Taking the outline width off the radius leaves room for the stroke inside the canvas. A
    // button of 80 has a radius of 36.
    const double r = std::min(w, h) / 2 - line;
    // A darker base under the button gives it a little depth.
    p.setPen(Qt::NoPen);
    p.setBrush(mix(colour, kBrown, 0.45));
    p.drawEllipse(QPointF(c.x(), c.y() + line * 0.6), r, r);
    softShape(p, circle(QPointF(c.x(), c.y() - line * 0.3), r - line * 0.3), colour, line,
              mix(colour, kBrown, 0.6));
    gloss(p, QRectF(w * 0.26, h * 0.14, w * 0.36, h * 0.22), 0.6);
    p.save();
    // Maps the glyph's 100 x 100 space onto the square around the button, so (50, 50) lands on the
    // centre. With a radius of 36 the factor is 0.72, and glyph stroke widths shrink by it too.
    p.translate(c.x() - r, c.y() - r);
    p.scale(r / 50, r / 50);
    glyph(p);
    p.restore();
  };
}

// Strokes the path twice, wide and brown first, then narrower and white on top, which leaves a
// brown rim of 3 units on both sides. The order matters: the other way round, brown would hide the
// white.
void glyphStroke(QPainter& p, const QPainterPath& path, double width = 12) {
  strokeLine(p, path, mix(rgb(0x8a5a44), Qt::black, 0.1), width + 6);
  strokeLine(p, path, Qt::white, width);
}

// The glyph paths use the 100 x 100 space, so they can be drawn only after the painter has been
// scaled to it, as roundButton and iconTile do.
QPainterPath checkPath() {
  QPainterPath g;
  g.moveTo(28, 52);
  g.lineTo(44, 68);
  g.lineTo(72, 34);
  return g;
}

// Both bars belong to one path, so glyphStroke lays the white of both after the brown of both and
// no brown seam cuts through the crossing.
QPainterPath crossPath() {
  QPainterPath g;
  g.moveTo(33, 33);
  g.lineTo(67, 67);
  g.moveTo(67, 33);
  g.lineTo(33, 67);
  return g;
}

QPainterPath arrowPath() {
  QPainterPath g;
  g.moveTo(40, 28);
  g.lineTo(62, 50);
  g.lineTo(40, 72);
  return g;
}

// A cream panel with a brown frame, stitched inner border and a soft shadow.
Painter panel(const QColor& fill, double radius) {
  return [fill, radius](QPainter& p, double w, double h) {
    const double m = 8;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 80, 60, 50));
    // The shadow reaches down to h - 6 while the panel ends at h - 14, so a strip of 8 shows
    // below. It is painted first, so the panel covers the rest.
    p.drawRoundedRect(QRectF(m, m + 6, w - 2 * m, h - 2 * m - 4), radius, radius);
    softShape(p, roundRect(QRectF(m, m, w - 2 * m, h - 2 * m - 6), radius), fill, 6, kBrown);
    QPen stitch(mix(fill, kBrown, 0.35), 3, Qt::DashLine);
    p.setPen(stitch);
    p.setBrush(Qt::NoBrush);
    // Keeps the stitching 14 inside the panel on all four sides. The height loses 34 instead of 28
    // because the panel itself is 6 shorter to leave room for the shadow.
    p.drawRoundedRect(QRectF(m + 14, m + 14, w - 2 * m - 28, h - 2 * m - 34), radius * 0.7, radius * 0.7);
  };
}

void pawPrint(QPainter& p, const QPointF& c, double s, const QColor& colour) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(c + QPointF(0, s * 0.25), s * 0.45, s * 0.36);
  for (int i = 0; i < 4; ++i) {
    // Toe angles are -150, -110, -70 and -30 degrees. With y pointing down, negative angles lie
    // above the centre, so the toes fan out over the pad.
    const double a = (-150 + i * 40) * kPi / 180;
    p.drawEllipse(c + QPointF(std::cos(a) * s * 0.62, std::sin(a) * s * 0.55), s * 0.16, s * 0.2);
  }
  p.restore();
}

// A tiny pet, used in logos, avatars and illustrations.
void littlePet(QPainter& p, const QPointF& feet, double size, const QColor& colour, bool happy = true) {
  const double w = size, h = size * 0.92;
  // `feet` is the middle of the bottom edge, not the centre. Callers can stand pets of different
  // sizes on one ground line by giving them the same y.
  const QRectF body(feet.x() - w / 2, feet.y() - h, w, h);
  QPainterPath b;
  // Runs clockwise from the top centre down the right side and back up the left. The left half
  // repeats the right half's offsets mirrored, so a change to one side needs the same change on
  // the other.
  b.moveTo(body.center().x(), body.top());
  b.cubicTo(body.right() - w * 0.1, body.top(), body.right(), body.top() + h * 0.45, body.right() - w * 0.015,
            body.top() + h * 0.7);
  b.cubicTo(body.right() - w * 0.03, body.bottom(), body.left() + w * 0.72, body.bottom(), body.center().x(),
            body.bottom());
  b.cubicTo(body.left() + w * 0.28, body.bottom(), body.left() + w * 0.03, body.bottom(),
            body.left() + w * 0.015, body.top() + h * 0.7);
  b.cubicTo(body.left(), body.top() + h * 0.45, body.left() + w * 0.1, body.top(), body.center().x(),
            body.top());
  // The minimum keeps the outline visible on tiny pets: size 40 would give 1.2 and gets 1.5.
  softShape(p, b, colour, std::max(1.5, size * 0.03));
  gloss(p, QRectF(body.left() + w * 0.15, body.top() + h * 0.1, w * 0.28, h * 0.2), 0.6);
  const QColor ink = rgb(0x4a2f36);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const double ey = body.top() + h * 0.5;
  if (happy) {
    p.drawEllipse(QPointF(body.center().x() - w * 0.17, ey), w * 0.06, w * 0.075);
    p.drawEllipse(QPointF(body.center().x() + w * 0.17, ey), w * 0.06, w * 0.075);
    p.setBrush(Qt::white);
    // Both highlights sit 0.015 of the width left of their eye's centre, not mirrored, so the
    // light seems to come from one side.
    p.drawEllipse(QPointF(body.center().x() - w * 0.185, ey - w * 0.025), w * 0.022, w * 0.022);
    p.drawEllipse(QPointF(body.center().x() + w * 0.155, ey - w * 0.025), w * 0.022, w * 0.022);
  }
  p.setBrush(rgb(0xff9eb5, 150));
  p.drawEllipse(QPointF(body.center().x() - w * 0.3, ey + h * 0.1), w * 0.08, w * 0.045);
  p.drawEllipse(QPointF(body.center().x() + w * 0.3, ey + h * 0.1), w * 0.08, w * 0.045);
  p.restore();
  QPainterPath mouth;
  mouth.moveTo(body.center().x() - w * 0.06, ey + h * 0.08);
  mouth.quadTo(body.center().x(), ey + h * 0.15, body.center().x() + w * 0.06, ey + h * 0.08);
  strokeLine(p, mouth, ink, std::max(1.2, size * 0.022));
}

void skyBackground(QPainter& p, double w, double h) {
  // Fills the whole w x h rectangle, corners included, so a caller with rounded corners has to set
  // a clip first.
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, rgb(0xcfe9ff));
  g.setColorAt(0.6, rgb(0xfff1f6));
  g.setColorAt(1, rgb(0xfff8e8));
  p.fillRect(QRectF(0, 0, w, h), g);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawPath(cloudPath(QRectF(w * 0.08, h * 0.1, w * 0.22, h * 0.12)));
  p.drawPath(cloudPath(QRectF(w * 0.66, h * 0.16, w * 0.26, h * 0.13)));
}

void hills(QPainter& p, double w, double h) {
  // The far hill is painted before the near one, which overlaps its lower part. Both run down to
  // h, so no sky shows below them.
  QPainterPath back;
  back.moveTo(0, h * 0.78);
  back.quadTo(w * 0.3, h * 0.62, w * 0.6, h * 0.76);
  back.quadTo(w * 0.85, h * 0.68, w, h * 0.74);
  back.lineTo(w, h);
  back.lineTo(0, h);
  back.closeSubpath();
  softShape(p, back, rgb(0xc9ebc0), 0);
  QPainterPath front;
  front.moveTo(0, h * 0.86);
  front.quadTo(w * 0.5, h * 0.76, w, h * 0.88);
  front.lineTo(w, h);
  front.lineTo(0, h);
  front.closeSubpath();
  softShape(p, front, rgb(0xa8dca0), 0);
}

QString two(int i) {
  // Pads to at least two digits, so 3 becomes "03" and the frame files sort in playing order.
  return QString::asprintf("%02d", i);
}

}  // namespace

QString atScale(const QString& path, int pixelScale) {
  if (pixelScale == 1) return path;
  const qsizetype dot = path.lastIndexOf('.');
  return path.left(dot) + QString("@%1x").arg(pixelScale) + path.mid(dot);
}

QImage buildAppIcon(int size) {
  // Drawn on a 64 x 64 logical grid and scaled, so every size shows the same badge.
  QImage image = newCanvas(size, size);
  // Uses its own painter rather than draw, so `size` means real pixels and g_pixelScale has no
  // effect here.
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  softShape(p, roundRect(QRectF(3, 3, 58, 58), 14), rgb(0xffe3b8), 2.5, kBrown);
  gloss(p, QRectF(10, 7, 26, 10), 0.5);
  littlePet(p, QPointF(32, 54), 40, rgb(0xffd1dc));
  return image;
}

std::vector<std::pair<QString, QImage>> buildUiImages(int pixelScale) {
  // The destructor puts the scale back to 1 however the function ends, even by an exception. The
  // scope must exist before the first draw call, or that picture would come out at the wrong size
  // for its name.
  struct ScaleScope {
    explicit ScaleScope(int s) { g_pixelScale = s; }
    ~ScaleScope() { g_pixelScale = 1; }
  } scope(pixelScale);
  std::vector<std::pair<QString, QImage>> out;
  // Names are given without folder or scale suffix; both are added here, so entries for the two
  // scales differ in path as well as in size.
  auto add = [&](const QString& name, const QImage& image) {
    out.emplace_back(atScale("assets/images/" + name, pixelScale), image);
  };

  const QColor yellow = rgb(0xffd75e), red = rgb(0xff7a7a), coral = rgb(0xff9a86), blue = rgb(0x7cc4ff),
               green = rgb(0x8fdc9a), violet = rgb(0xb99af0), orange = rgb(0xffb070), greyish = rgb(0xc8c4c0);

  // ---- Logos and backgrounds ----
  add("logo_Install_tanse.png", draw(800, 700, [](QPainter& p, double w, double h) {
        skyBackground(p, w, h);
        drawText(p, QRectF(0, h * 0.32, w, 150), "tanse", 130, rgb(0xff8fa8), Qt::AlignCenter, true,
                 Qt::white, 14);
        drawText(p, QRectF(0, h * 0.54, w, 50), "presents", 30, rgb(0x8a6a7a));
        littlePet(p, QPointF(w * 0.5, h * 0.86), 120, rgb(0xffe3b8));
      }));
  // One row per round logo; the loop below turns a row into a picture, so a further logo needs
  // only a further row.
  const struct {
    const char* file;
    const char* label;
    unsigned colour;
  } partners[] = {{"logo_Install_vela.png", "vela", 0xa8d8ff},
                  {"logo_Install_mossy.png", "mossy", 0xb8e6a8},
                  {"logo_Install_orbit.png", "orbit", 0xd9c4ff}};
  for (const auto& partner : partners) {
    const QColor c = rgb(partner.colour);
    const QString label = partner.label;
    add(partner.file, draw(220, 220, [c, label](QPainter& p, double w, double h) {
          softShape(p, circle(QPointF(w / 2, h / 2), w / 2 - 8), c, 6, kBrown);
          gloss(p, QRectF(w * 0.2, h * 0.12, w * 0.4, h * 0.22), 0.6);
          drawText(p, QRectF(0, 0, w, h), label, 48, Qt::white, Qt::AlignCenter, true, kBrown, 6);
        }));
  }
  add("bg_login_02.png", draw(800, 700, [](QPainter& p, double w, double h) {
        skyBackground(p, w, h);
        hills(p, w, h);
        littlePet(p, QPointF(w * 0.14, h * 0.9), 90, rgb(0xbfe8d6));
        littlePet(p, QPointF(w * 0.86, h * 0.91), 110, rgb(0xffd1dc));
        littlePet(p, QPointF(w * 0.74, h * 0.82), 60, rgb(0xd9ccf5));
      }));

  // ---- Dialog frames ----
  add("ui_pop_tooltip_03.png", draw(600, 410, panel(kCream, 40)));
  add("ui_pop_tooltip_02.png", draw(480, 800, panel(kCream, 40)));
  add("ui_pop_achievement_01.png", draw(330, 598, [](QPainter& p, double w, double h) {
        // Calls the painter that panel returns on the current canvas, so the ribbon and stars are
        // laid over a finished frame.
        panel(rgb(0xfff3d6), 36)(p, w, h);
        // Ribbon banner across the top.
        QPainterPath ribbon;
        // Both ends are cut in by 20 at y = 75, halfway between the edges at 40 and 110, which
        // gives the ribbon its swallow tails.
        ribbon.moveTo(10, 40);
        ribbon.lineTo(w - 10, 40);
        ribbon.lineTo(w - 30, 75);
        ribbon.lineTo(w - 10, 110);
        ribbon.lineTo(10, 110);
        ribbon.lineTo(30, 75);
        ribbon.closeSubpath();
        softShape(p, ribbon, rgb(0xff9eb5), 5, kBrown);
        for (int i = 0; i < 3; ++i)
          softShape(p, roundedStarPath(QPointF(w * (0.3 + i * 0.2), 75), 18, 8), rgb(0xffe27a), 3, kBrown);
      }));
  add("tips_name_01.png", draw(64, 56, [](QPainter& p, double w, double) {
        // Body 0..40 with a tail at the lower left; centre slice (42,14)-(50,22) stays plain.
        QPainterPath b;
        b.addRoundedRect(QRectF(2, 2, w - 4, 38), 12, 12);
        QPainterPath tail;
        tail.moveTo(14, 36);
        tail.lineTo(18, 54);
        tail.lineTo(32, 36);
        tail.closeSubpath();
        // Joining the two paths removes the line between body and tail. The tail starts at y = 36,
        // inside the body that ends at 40, so they overlap and merge into one outline.
        softShape(p, b.united(tail), rgb(0xfff7ea), 3, kBrown);
      }));

  // ---- Round buttons ----
  add("btn_confirm_ye.png",
      draw(80, 80, roundButton(yellow, [](QPainter& p) { glyphStroke(p, checkPath()); })));
  add("btn_close_ye.png",
      draw(80, 80, roundButton(yellow, [](QPainter& p) { glyphStroke(p, crossPath()); })));
  add("btn_close_rd.png", draw(80, 80, roundButton(red, [](QPainter& p) { glyphStroke(p, crossPath()); })));
  add("btn_close_co.png", draw(50, 50, roundButton(coral, [](QPainter& p) { glyphStroke(p, crossPath()); })));
  const QImage arrow = draw(72, 72, roundButton(yellow, [](QPainter& p) { glyphStroke(p, arrowPath()); }));
  add("btn_arrow_ye.png", arrow);
  // The button starts from a neutral colour and then goes through grey, which also takes the
  // colour out of its brown outline and glyph.
  add("btn_arrow_gy.png",
      grey(draw(72, 72, roundButton(greyish, [](QPainter& p) { glyphStroke(p, arrowPath()); }))));
  // Returns a finished picture rather than a painter. The two curves meet at the tip (w - 3, h /
  // 2), and the last one bows the back edge outwards.
  auto smallArrow = [](const QColor& c) {
    return draw(30, 39, [c](QPainter& p, double w, double h) {
      QPainterPath t;
      t.moveTo(5, 5);
      t.quadTo(w, h / 2 - 6, w - 3, h / 2);
      t.quadTo(w, h / 2 + 6, 5, h - 5);
      t.quadTo(1, h / 2, 5, 5);
      softShape(p, t, c, 2.5, kBrown);
    });
  };
  add("btn_arrow_ye_s.png", smallArrow(yellow));
  add("btn_arrow_gy_s.png", smallArrow(greyish));
  add("btn_checkbox_01.png", draw(36, 36, [](QPainter& p, double w, double h) {
        softShape(p, roundRect(QRectF(3, 3, w - 6, h - 6), 8), kPaper, 3, kBrown);
      }));
  add("btn_checkbox_02.png", draw(36, 36, [green](QPainter& p, double w, double h) {
        // Same box, radius and outline as the empty checkbox, so switching between the two
        // pictures moves nothing but the tick.
        softShape(p, roundRect(QRectF(3, 3, w - 6, h - 6), 8), green, 3, kBrown);
        p.save();
        // The tick is designed for 100 x 100, so it is shrunk to 36 percent here; its 12 unit
        // stroke ends up about 4.3 pixels wide.
        p.scale(w / 100, h / 100);
        glyphStroke(p, checkPath(), 12);
        p.restore();
      }));
  add("btn_generic_oval_ye_01.png", draw(198, 58, [yellow](QPainter& p, double w, double h) {
        // A radius of half the rectangle's height makes the ends full half circles: the height of
        // 58 leaves a rectangle of 50 and a radius of 25.
        softShape(p, roundRect(QRectF(3, 3, w - 6, h - 8), (h - 8) / 2), yellow, 4, mix(yellow, kBrown, 0.6));
        gloss(p, QRectF(w * 0.15, 8, w * 0.5, h * 0.3), 0.5);
      }));
  add("btn_generic_oval_s_bu_01.png", draw(275, 80, [blue](QPainter& p, double w, double h) {
        softShape(p, roundRect(QRectF(3, 3, w - 6, h - 8), (h - 8) / 2), blue, 4, mix(blue, kBrown, 0.6));
        gloss(p, QRectF(w * 0.15, 8, w * 0.5, h * 0.3), 0.5);
      }));
  // Kept in a variable because the second state is the same picture in grey, so the two always
  // match in shape.
  const QImage loginOn =
      draw(96, 100, roundButton(rgb(0xff9eb5), [](QPainter& p) { glyphStroke(p, arrowPath(), 14); }));
  add("btn_login_d.png", loginOn);
  add("btn_login_n.png", grey(loginOn));
  add("icon_login_identity.png", draw(40, 40, [](QPainter& p, double w, double h) {
        softShape(p, circle(QPointF(w / 2, h * 0.35), w * 0.2), rgb(0xfcdd03), 2.5, kBrown);
        QPainterPath s;
        s.moveTo(w * 0.15, h - 4);
        s.quadTo(w * 0.15, h * 0.55, w / 2, h * 0.58);
        s.quadTo(w * 0.85, h * 0.55, w * 0.85, h - 4);
        s.closeSubpath();
        softShape(p, s, rgb(0xfcdd03), 2.5, kBrown);
      }));
  add("icon_login_password.png", draw(40, 40, [](QPainter& p, double w, double h) {
        p.setPen(QPen(kBrown, 3.5));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, hence the factor 16. From 0 through 180
        // degrees is the upper half, the shackle of the lock.
        p.drawArc(QRectF(w * 0.28, 4, w * 0.44, h * 0.5), 0, 180 * 16);
        softShape(p, roundRect(QRectF(w * 0.18, h * 0.4, w * 0.64, h * 0.52), 6), rgb(0xfcdd03), 2.5, kBrown);
        p.setPen(Qt::NoPen);
        p.setBrush(kBrown);
        p.drawEllipse(QPointF(w / 2, h * 0.64), 3.5, 3.5);
      }));

  // ---- The book ----
  add("btn_menu.png", draw(148, 192, [](QPainter& p, double w, double h) {
        // The pages lie under the cover and stick out 10 to the right and 4 at the bottom, so they
        // must be painted first.
        softShape(p, roundRect(QRectF(14, 10, w - 20, h - 16), 14), rgb(0xfff3e0), 4, kBrown);  // pages
        softShape(p, roundRect(QRectF(4, 4, w - 20, h - 14), 14), rgb(0xd98a6a), 5, kBrown);
        softShape(p, roundRect(QRectF(4, 4, 22, h - 14), 10), rgb(0xb86a50), 4, kBrown);  // spine
        softShape(p, circle(QPointF(w * 0.56, h * 0.42), 38), rgb(0xfff3e0), 4, kBrown);
        littlePet(p, QPointF(w * 0.56, h * 0.42 + 24), 50, rgb(0xffe3b8));
        drawText(p, QRectF(26, h * 0.66, w - 40, 40), "Fluzz", 26, rgb(0xfff3e0), Qt::AlignCenter, true,
                 kBrown, 4);
      }));
  add("ui_pop_collection_01.png", draw(954, 694, [](QPainter& p, double w, double h) {
        softShape(p, roundRect(QRectF(6, 20, w - 12, h - 30), 36), rgb(0xd98a6a), 6, kBrown);  // cover
        for (int side = 0; side < 2; ++side) {
          // Mirrors the pages about the middle. At a width of 954 the left one covers 34 to 473
          // and the right one 481 to 920, leaving a gap of 8 for the fold.
          const QRectF page(side == 0 ? 34 : w / 2 + 4, 40, w / 2 - 38, h - 74);
          softShape(p, roundRect(page, 24), rgb(0xfff8ec), 4, mix(kBrown, Qt::white, 0.3));
        }
        // Fades from clear to a brown shade at the spine and back to clear, over 60 pixels. It is
        // painted last so that it darkens the inner edges of both pages.
        QLinearGradient fold(w / 2 - 30, 0, w / 2 + 30, 0);
        fold.setColorAt(0, QColor(160, 110, 80, 0));
        fold.setColorAt(0.5, QColor(160, 110, 80, 70));
        fold.setColorAt(1, QColor(160, 110, 80, 0));
        p.fillRect(QRectF(w / 2 - 30, 44, 60, h - 82), fold);
      }));
  add("ui_pop_collection_02.png", draw(820, 520, [](QPainter& p, double w, double h) {
        p.setPen(Qt::NoPen);
        // Low alpha lets whatever this picture is laid over show through the two areas and the paw
        // prints.
        p.setBrush(QColor(255, 236, 214, 90));
        p.drawRoundedRect(QRectF(30, 40, w / 2 - 60, h - 140), 22, 22);
        p.drawRoundedRect(QRectF(w / 2 + 30, 40, w / 2 - 60, h - 140), 22, 22);
        for (int i = 0; i < 6; ++i)
          pawPrint(p, QPointF(60 + i * 140, h - 60 + (i % 2) * 14), 14, QColor(200, 150, 120, 60));
      }));
  add("ui_pop_collection_03.png", draw(260, 90, [](QPainter& p, double w, double h) {
        QPainterPath ribbon;
        ribbon.moveTo(6, 14);
        ribbon.lineTo(w - 6, 14);
        ribbon.lineTo(w - 26, h / 2);
        ribbon.lineTo(w - 6, h - 10);
        ribbon.lineTo(6, h - 10);
        ribbon.lineTo(26, h / 2);
        ribbon.closeSubpath();
        softShape(p, ribbon, rgb(0xff9eb5), 4, kBrown);
        drawText(p, QRectF(0, 6, w, h - 12), "Fluzz", 40, Qt::white, Qt::AlignCenter, true, kBrown, 5);
      }));
  add("ui_pop_collection_04.png", draw(220, 64, [](QPainter& p, double w, double h) {
        softShape(p, roundRect(QRectF(3, 3, w - 6, h - 6), (h - 6) / 2), rgb(0xfff0f5), 3, rgb(0xe08aa8));
      }));
  add("font_min_01.png", draw(44, 24, [](QPainter& p, double w, double h) {
        drawText(p, QRectF(0, 0, w, h), "min", 18, rgb(0xe86a92));
      }));
  add("box_collection_bot_01.png", draw(100, 100, [](QPainter& p, double w, double h) {
        softShape(p, roundRect(QRectF(4, 4, w - 8, h - 8), 18), rgb(0xfff1dc), 3, rgb(0xd8b090));
      }));
  add("box_collection_bot_02.png", draw(100, 100, [](QPainter& p, double w, double h) {
        softShape(p, roundRect(QRectF(4, 4, w - 8, h - 8), 18), rgb(0xe2f7dc), 3, rgb(0x8cc890));
      }));
  add("icon_question_cof.png", draw(32, 32, [](QPainter& p, double w, double h) {
        drawText(p, QRectF(0, 0, w, h), "?", 30, rgb(0xa87a5a), Qt::AlignCenter, true, Qt::white, 3);
      }));
  add("icon_lock_gy.png", draw(28, 28, [](QPainter& p, double w, double h) {
        p.setPen(QPen(rgb(0x8a8a8a), 3));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(w * 0.28, 3, w * 0.44, h * 0.5), 0, 180 * 16);
        softShape(p, roundRect(QRectF(w * 0.16, h * 0.4, w * 0.68, h * 0.54), 5), rgb(0xb8b8b8), 2,
                  rgb(0x7a7a7a));
      }));
  add("icon_screen_gn.png", draw(28, 28, [green](QPainter& p, double w, double h) {
        softShape(p, roundRect(QRectF(2, 3, w - 4, h * 0.66), 4), green, 2, rgb(0x4a9a5a));
        p.fillRect(QRectF(w * 0.4, h * 0.7, w * 0.2, h * 0.14), rgb(0x4a9a5a));
        p.fillRect(QRectF(w * 0.25, h * 0.84, w * 0.5, 3), rgb(0x4a9a5a));
      }));
  // Draws one arrow twice, half a turn apart. The save and restore in the loop undo the move and
  // turn, so the second pass starts from the button's own coordinates.
  auto recycleGlyph = [](QPainter& p) {
    for (int i = 0; i < 2; ++i) {
      p.save();
      p.translate(50, 50);
      p.rotate(i * 180);
      QPainterPath arc;
      // Moves to the start of the arc first; otherwise arcTo would draw a straight line to it from
      // the origin. The arc covers 20 to 160 degrees, which leaves gaps of 40 degrees between the
      // two arrows.
      arc.arcMoveTo(QRectF(-26, -26, 52, 52), 20);
      arc.arcTo(QRectF(-26, -26, 52, 52), 20, 140);
      glyphStroke(p, arc, 10);
      QPainterPath head;
      head.moveTo(-32, -6);
      head.lineTo(-24, 10);
      head.lineTo(-12, -4);
      glyphStroke(p, head, 8);
      p.restore();
    }
  };
  add("btn_recycle_ye.png", draw(32, 32, roundButton(yellow, recycleGlyph)));
  auto binGlyph = [](QPainter& p) {
    QPainterPath bin;
    bin.moveTo(32, 38);
    bin.lineTo(36, 74);
    bin.lineTo(64, 74);
    bin.lineTo(68, 38);
    glyphStroke(p, bin, 9);
    QPainterPath lid;
    // Bar and handle are two separate strokes of one path, so they share a single pass of brown
    // and white.
    lid.moveTo(26, 30);
    lid.lineTo(74, 30);
    lid.moveTo(44, 24);
    lid.lineTo(56, 24);
    glyphStroke(p, lid, 9);
  };
  add("btn_rubbish_d.png", draw(64, 64, roundButton(yellow, binGlyph)));
  add("btn_rubbish_n.png", grey(draw(64, 64, roundButton(greyish, binGlyph))));
  auto tab = [](const QColor& c, bool active, const std::function<void(QPainter&, double, double)>& icon) {
    return draw(92, 59, [c, active, icon](QPainter& p, double w, double h) {
      // The inactive tab is the same colour blended with white, while shape, outline and icon stay
      // as they are. The _h and _n files can thus be swapped in place.
      const QColor fill = active ? c : mix(c, Qt::white, 0.45);
      softShape(p, roundRect(QRectF(2, 3, w - 4, h - 6), 18), fill, 3, kBrown);
      icon(p, w, h);
    });
  };
  auto pawIcon = [](QPainter& p, double w, double h) {
    pawPrint(p, QPointF(w * 0.55, h * 0.52), 18, Qt::white);
  };
  auto gearIcon = [](QPainter& p, double w, double h) {
    p.save();
    p.translate(w * 0.55, h / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Eight teeth, 45 degrees apart. They reach inwards to 8 from the centre, so the disc of
    // radius 13 painted next hides their inner ends.
    for (int i = 0; i < 8; ++i) {
      p.save();
      p.rotate(i * 45);
      p.drawRoundedRect(QRectF(-5, -18, 10, 10), 3, 3);
      p.restore();
    }
    p.drawEllipse(QPointF(0, 0), 13, 13);
    // The hub has the same blue as the active tab, so it looks like a hole in the gear.
    p.setBrush(rgb(0x7cc4ff));
    p.drawEllipse(QPointF(0, 0), 5, 5);
    p.restore();
  };
  add("tab_menu_01_h.png", tab(rgb(0xff9eb5), true, pawIcon));
  add("tab_menu_01_n.png", tab(rgb(0xff9eb5), false, pawIcon));
  add("tab_menu_04_h.png", tab(rgb(0x7cc4ff), true, gearIcon));
  add("tab_menu_04_n.png", tab(rgb(0x7cc4ff), false, gearIcon));

  // ---- Settings page ----
  auto iconTile = [](const QColor& c, const std::function<void(QPainter&)>& glyph) {
    // Keeps copies of colour and glyph and scales the 100 x 100 glyph space to the 48 pixel tile.
    // The restore keeps that scaling from leaking out of the glyph.
    return draw(48, 48, [c, glyph](QPainter& p, double w, double h) {
      softShape(p, roundRect(QRectF(3, 3, w - 6, h - 6), 12), c, 3, mix(c, kBrown, 0.6));
      p.save();
      p.scale(w / 100, h / 100);
      glyph(p);
      p.restore();
    });
  };
  auto noteGlyph = [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(26, 58, 24, 18));
    p.drawEllipse(QRectF(56, 52, 24, 18));
    p.drawRect(QRectF(44, 24, 6, 44));
    p.drawRect(QRectF(74, 18, 6, 44));
    p.drawPolygon(QPolygonF({QPointF(44, 24), QPointF(80, 16), QPointF(80, 28), QPointF(44, 36)}));
  };
  auto speakerGlyph = [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(22, 40), QPointF(38, 40), QPointF(56, 24), QPointF(56, 76),
                             QPointF(38, 60), QPointF(22, 60)}));
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Starts at -60 degrees and sweeps 120, so the wave is centred on the right, where the
    // speaker's cone opens.
    p.drawArc(QRectF(52, 34, 20, 32), -60 * 16, 120 * 16);
    p.drawArc(QRectF(50, 22, 34, 56), -60 * 16, 120 * 16);
  };
  auto globeGlyph = [](QPainter& p) {
    p.setPen(QPen(Qt::white, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 28, 28);
    p.drawEllipse(QRectF(38, 22, 24, 56));
    p.drawLine(QPointF(22, 50), QPointF(78, 50));
  };
  auto monitorGlyph = [](bool right) {
    // Builds a glyph with the choice stored inside, because iconTile expects a function that takes
    // only the painter. False writes 1 and true writes 2.
    return [right](QPainter& p) {
      p.setPen(QPen(Qt::white, 6));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(20, 24, 60, 40), 6, 6);
      p.drawLine(QPointF(50, 64), QPointF(50, 76));
      p.drawLine(QPointF(36, 78), QPointF(64, 78));
      drawText(p, QRectF(20, 24, 60, 40), right ? "2" : "1", 28, Qt::white);
    };
  };
  add("icon_set_01.png", iconTile(rgb(0xff9eb5), noteGlyph));
  add("icon_set_02.png", iconTile(rgb(0xffb070), speakerGlyph));
  add("icon_set_03.png", iconTile(rgb(0x7cc4ff), globeGlyph));
  add("icon_set_04.png", iconTile(rgb(0x8fdc9a), monitorGlyph(false)));
  add("icon_set_05.png", iconTile(rgb(0x8fdc9a), monitorGlyph(true)));
  auto bigButton = [](const QColor& c, const std::function<void(QPainter&)>& glyph) {
    return draw(140, 140, roundButton(c, glyph));
  };
  add("btn_manual_ye.png", bigButton(yellow, [](QPainter& p) {
        // Goes once round the open book, back to the top of the spine, and then down the spine to
        // (50, 74), so outline and fold are one stroke.
        QPainterPath book;
        book.moveTo(50, 34);
        book.quadTo(36, 26, 22, 30);
        book.lineTo(22, 70);
        book.quadTo(36, 66, 50, 74);
        book.quadTo(64, 66, 78, 70);
        book.lineTo(78, 30);
        book.quadTo(64, 26, 50, 34);
        book.lineTo(50, 74);
        glyphStroke(p, book, 7);
      }));
  add("btn_internet_os.png", bigButton(orange, [](QPainter& p) {
        // Circle, inner ellipse and middle line share one path. The white is therefore laid over
        // all the brown at once, and the lines join cleanly where they cross.
        QPainterPath g;
        g.addEllipse(QPointF(50, 50), 26, 26);
        g.addEllipse(QRectF(39, 24, 22, 52));
        g.moveTo(24, 50);
        g.lineTo(76, 50);
        glyphStroke(p, g, 6);
      }));
  add("btn_staff.png", bigButton(blue, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(roundedStarPath(QPointF(50, 52), 28, 13));
      }));
  add("btn_shutdown_vt.png", bigButton(violet, [](QPainter& p) {
        QPainterPath g;
        g.arcMoveTo(QRectF(26, 28, 48, 48), 60);
        g.arcTo(QRectF(26, 28, 48, 48), 60, 300);
        g.moveTo(50, 22);
        g.lineTo(50, 48);
        glyphStroke(p, g, 8);
      }));
  add("btn_internet_achv.png", draw(300, 100, [yellow](QPainter& p, double w, double h) {
        softShape(p, roundRect(QRectF(4, 4, w - 8, h - 12), (h - 12) / 2), yellow, 5,
                  mix(yellow, kBrown, 0.6));
        gloss(p, QRectF(w * 0.2, 10, w * 0.5, 24), 0.5);
        // A little trophy with laurels.
        p.save();
        // Moves the origin to the middle of the trophy, so the leaves on the two sides can be
        // mirrored by multiplying x with -1 or 1.
        p.translate(w / 2, h / 2 - 4);
        QPainterPath cup;
        cup.moveTo(-24, -28);
        cup.lineTo(24, -28);
        cup.quadTo(24, 8, 0, 12);
        cup.quadTo(-24, 8, -24, -28);
        softShape(p, cup, rgb(0xfff3a0), 4, kBrown);
        softShape(p, roundRect(QRectF(-16, 12, 32, 16), 4), rgb(0xffb45c), 3, kBrown);
        for (int side = -1; side <= 1; side += 2)
          for (int i = 0; i < 3; ++i)
            softShape(p, circle(QPointF(side * (44 + i * 4), -18 + i * 14), 7), rgb(0x8fdc9a), 2, kBrown);
        p.restore();
      }));
  add("img_title_01.png", draw(64, 64, [](QPainter& p, double w, double h) {
        softShape(p, roundedStarPath(QPointF(w / 2, h / 2 + 2), w * 0.46, w * 0.22), rgb(0xffd75e), 3,
                  kBrown);
      }));
  add("font_cretid_01_tw.png", draw(400, 560, [](QPainter& p, double w, double) {
        const char* lines[][2] = {{"企劃 Design", "Fluzz 小組"},
                                  {"美術 Art", "assetgen"},
                                  {"程式 Programming", "Fluzz 開發團隊"},
                                  {"音效 Sound", "合成小精靈"},
                                  {"感謝 Thanks", "每一位玩家"}};
        // An entry takes 40 for the role and 44 for the name, then 22 of space. Five entries start
        // at 20, 126, 232, 338 and 444, and the last ends at 528 of 560.
        double y = 20;
        for (const auto& l : lines) {
          drawText(p, QRectF(0, y, w, 40), QString::fromUtf8(l[0]), 24, rgb(0xa86a50));
          drawText(p, QRectF(0, y + 40, w, 44), QString::fromUtf8(l[1]), 30, rgb(0x5a3a3a));
          y += 106;
        }
      }));

  // ---- Tutorial ----
  const QColor guideColours[] = {rgb(0xffe3b8), rgb(0xbfe8d6)};
  for (int i = 0; i < 2; ++i) {
    const QColor c = guideColours[i];
    add(QString("avatar_fluzz_guide_0%1.png").arg(i + 1),
        draw(160, 160, [c](QPainter& p, double w, double h) {
          softShape(p, circle(QPointF(w / 2, h / 2), w / 2 - 6), rgb(0xfff7ea), 5, kBrown);
          littlePet(p, QPointF(w / 2, h * 0.82), 96, c);
        }));
  }
  add("img_guide_01.png", draw(420, 340, [](QPainter& p, double w, double h) {
        panel(rgb(0xfff7ea), 34)(p, w, h);
        p.save();
        // The scenery fills its whole rectangle, so this clip keeps it within the frame's rounded
        // inside. The restore below lifts the clip before the pets are drawn.
        p.setClipPath(roundRect(QRectF(22, 22, w - 44, h - 56), 24));
        skyBackground(p, w, h);
        hills(p, w, h);
        p.restore();
        littlePet(p, QPointF(w * 0.35, h * 0.82), 110, rgb(0xffe3b8));
        littlePet(p, QPointF(w * 0.66, h * 0.84), 80, rgb(0xd9ccf5));
      }));
  add("box_guide_02.png", draw(366, 184, panel(rgb(0xfff3d6), 30)));

  // ---- Instruction pages ----
  struct Manual {
    // Beginning of the file name; the loop appends "en" or "zh-tw" and the extension.
    QString file;
    QString en, zh;
  };
  const Manual manuals[] = {
      {"img_manual_01_", "Click the book to open your collection.", "點一下書本，打開你的圖鑑。"},
      {"pc_img_manual_02_", "Click a Fluzz in the book to bring it to your desktop.",
       "點選圖鑑中的 Fluzz，讓牠來到桌面。"},
      {"img_manual_03_", "Drag one Fluzz onto another to merge and meet a new friend.",
       "把 Fluzz 拖到另一隻身上合體，認識新朋友。"},
      {"img_manual_04_", "Feed hungry Fluzz and click droppings to clean them up.",
       "餵飽肚子餓的 Fluzz，點一下便便來清理。"}};
  // Makes eight pictures, four pages in two languages. Only the sentence differs between
  // languages; the scene depends on the page alone.
  for (int page = 0; page < 4; ++page) {
    for (int lang = 0; lang < 2; ++lang) {
      const QString text = lang == 0 ? manuals[page].en : manuals[page].zh;
      add(manuals[page].file + (lang == 0 ? "en" : "zh-tw") + ".png",
          draw(960, 540, [page, text](QPainter& p, double w, double h) {
            softShape(p, roundRect(QRectF(8, 8, w - 16, h - 16), 34), rgb(0xfffaf2), 5, kBrown);
            p.save();
            // The clip ends at 40 + 0.62 * 540 = 374.8. The sky is painted to 378 and the hills to
            // 388.8, just past it, so no bare strip remains at the bottom edge.
            p.setClipPath(roundRect(QRectF(40, 40, w - 80, h * 0.62), 26));
            skyBackground(p, w, h * 0.7);
            hills(p, w, h * 0.72);
            p.restore();
            drawText(p, QRectF(40, 40 + h * 0.62 + 10, w - 80, h * 0.3 - 20), text, 34, rgb(0x6a4a4a));
            drawText(p, QRectF(w - 110, 50, 60, 60), QString::number(page + 1), 40, Qt::white,
                     Qt::AlignCenter, true, kBrown, 6);
            // Common ground line for the pets: 40 + 297 = 337, about 38 above the lower edge of
            // the scenery.
            const double gy = 40 + h * 0.55;
            // `page` counts from 0, so case 0 is the picture that shows the number 1, and page 3
            // falls to the default.
            switch (page) {
              case 0: {
                littlePet(p, QPointF(w * 0.3, gy), 120, rgb(0xffe3b8));
                softShape(p, roundRect(QRectF(w * 0.55, gy - 190, 140, 180), 14), rgb(0xd98a6a), 5, kBrown);
                softShape(p, circle(QPointF(w * 0.55 + 78, gy - 110), 36), rgb(0xfff3e0), 4, kBrown);
                break;
              }
              case 1:
                for (int i = 0; i < 3; ++i)
                  littlePet(p, QPointF(w * (0.3 + i * 0.2), gy), 90 + i * 10,
                            i == 1 ? rgb(0xd9ccf5) : rgb(0xffd1dc));
                break;
              case 2:
                littlePet(p, QPointF(w * 0.3, gy), 100, rgb(0xbfe8d6));
                softShape(p, heartPath(QRectF(w * 0.45, gy - 140, 90, 80)), rgb(0xff8fb1), 4, kBrown);
                littlePet(p, QPointF(w * 0.7, gy), 100, rgb(0xffe3b8));
                break;
              default:
                littlePet(p, QPointF(w * 0.38, gy), 120, rgb(0xffd1dc));
                softShape(p, circle(QPointF(w * 0.6, gy - 40), 30), rgb(0xe8b070), 4, kBrown);
            }
          }));
    }
  }

  // ---- Frame sequences ----
  for (int i = 1; i <= 51; ++i) {
    // The first frame has t = 0 and the last 50/51, never 1. Frame 1 follows frame 51 as the next
    // even step, without showing the same pose twice.
    const double t = (i - 1) / 51.0;
    // Pads the number with zeros to four digits, from 0001 to 0051.
    add(QString("fluzz_loading/game_loading%1.png").arg(i, 4, 10, QChar('0')),
        draw(288, 162, [t](QPainter& p, double w, double h) {
          // Three pets hop one after the other along a soft ground line.
          p.setPen(Qt::NoPen);
          p.setBrush(QColor(200, 170, 150, 70));
          p.drawRoundedRect(QRectF(20, h - 26, w - 40, 10), 5, 5);
          const QColor colours[] = {rgb(0xffd1dc), rgb(0xbfe8d6), rgb(0xd9ccf5)};
          for (int k = 0; k < 3; ++k) {
            // Each pet goes through two whole cycles per loop, a third of a cycle apart. The whole
            // number is what makes the last frame lead back to the first.
            const double phase = std::fmod(t * 2 + k / 3.0, 1.0);
            // The first half of the cycle is the jump, highest at phase 0.25 with 34 pixels. In
            // the second half the sine is negative and the maximum with 0 keeps the pet on the
            // ground.
            const double hop = std::max(0.0, std::sin(phase * 2 * kPi)) * 34;
            // While on the ground the pet widens by up to 8 percent, most at phase 0.75, and
            // returns to 1 at both ends, so jump and landing join smoothly.
            const double squash = phase > 0.5 ? 1 + 0.08 * std::sin((phase - 0.5) * 2 * kPi) : 1;
            p.save();
            // Moves the origin to the feet before scaling, so the squash presses the pet against
            // the ground. Scaling height by 1 / squash keeps its area the same.
            p.translate(w * (0.28 + k * 0.22), h - 24 - hop);
            p.scale(squash, 1 / squash);
            littlePet(p, QPointF(0, 0), 54, colours[k]);
            p.restore();
          }
        }));
  }
  for (int i = 0; i < 8; ++i) {
    const double t = i / 8.0;
    add("big_gacha/efx_fluzz_get_03_start_" + two(i) + ".png",
        draw(120, 90, [t](QPainter& p, double w, double h) {
          // A glowing gift capsule that pulses and sparkles.
          const double pulse = 1 + 0.08 * std::sin(t * 2 * kPi);
          QRadialGradient g(QPointF(w / 2, h / 2), w * 0.5);
          // The glow's alpha swings between 90 and 210 in step with the capsule's size.
          g.setColorAt(0, QColor(255, 240, 160, int(150 + 60 * std::sin(t * 2 * kPi))));
          g.setColorAt(1, QColor(255, 240, 160, 0));
          p.setPen(Qt::NoPen);
          p.setBrush(g);
          p.drawEllipse(QRectF(0, 0, w, h));
          p.save();
          p.translate(w / 2, h / 2 + 4);
          p.scale(pulse, pulse);
          softShape(p, circle(QPointF(0, 0), 26), rgb(0xff9eb5), 3, kBrown);
          QPainterPath top;
          // Covers the upper half of the ball. The same circle is drawn again in cream within this
          // clip, which gives a two-coloured capsule with a straight join and a matching outline.
          top.addRect(QRectF(-30, -30, 60, 30));
          p.save();
          p.setClipPath(top);
          softShape(p, circle(QPointF(0, 0), 26), rgb(0xfff3e0), 3, kBrown);
          p.restore();
          p.restore();
          for (int k = 0; k < 3; ++k) {
            // A step of 2.1 radians is close to a third of a turn, so the three sparkles are
            // spread evenly. They go round once per loop.
            const double a = t * 2 * kPi + k * 2.1;
            // Sizes run between 2 and 10, twice per loop, and adding k makes the sparkles twinkle
            // at different moments.
            const double s = 6 + 4 * std::sin(t * 4 * kPi + k);
            softShape(
                p,
                roundedStarPath(QPointF(w / 2 + std::cos(a) * 42, h / 2 + std::sin(a) * 28), s, s * 0.35, 4),
                rgb(0xfff3a0), 1.5, rgb(0xd8a040));
          }
        }));
  }
  for (int i = 0; i < 9; ++i) {
    const double t = i / 9.0;
    add(QString("small_gacha/icon_fluzz_get_03_%1.png").arg(i),
        draw(48, 48, [t](QPainter& p, double w, double h) {
          p.save();
          p.translate(w / 2, h / 2 + 2);
          // Tilts the capsule up to 10 degrees either way. The clip is set after the turn, so the
          // line between the two colours tilts with it.
          p.rotate(10 * std::sin(t * 2 * kPi));
          softShape(p, circle(QPointF(0, 0), 16), rgb(0xff9eb5), 2, kBrown);
          QPainterPath top;
          top.addRect(QRectF(-20, -20, 40, 20));
          p.setClipPath(top);
          softShape(p, circle(QPointF(0, 0), 16), rgb(0xfff3e0), 2, kBrown);
          p.restore();
          softShape(p, roundedStarPath(QPointF(w * 0.8, h * 0.2), 4 + 3 * std::sin(t * 2 * kPi), 1.5, 4),
                    rgb(0xfff3a0), 1, rgb(0xd8a040));
        }));
  }
  for (int i = 0; i < 8; ++i) {
    add(QString("efx_loading_%1.png").arg(i), draw(170, 170, [i](QPainter& p, double w, double h) {
          for (int k = 0; k < 8; ++k) {
            const double a = (k * 45 - 90) * kPi / 180;
            // Steps since the bright dot passed position k: in frame 2, dot 2 has age 0 and dot 3
            // has age 7. Adding 8 keeps the value from going negative, as % would otherwise return
            // a negative remainder.
            const int age = (i - k + 8) % 8;
            // Older dots shrink from 14 to 5.6, and below their alpha falls from 255 to 87, which
            // draws the trail behind the leading dot.
            const double r = 14 - age * 1.2;
            QColor c = mix(rgb(0xff9eb5), rgb(0xffe3b8), age / 7.0);
            c.setAlpha(255 - age * 24);
            softShape(p, circle(QPointF(w / 2 + std::cos(a) * 56, h / 2 + std::sin(a) * 56), r), c, 2.5,
                      mix(c, kBrown, 0.4));
          }
        }));
  }
  auto emblem = [](QPainter& p, double w, double h, double scale, double angle, double shine, double glow) {
    // The glow is painted before the painter is moved, turned and scaled, so it keeps its size
    // while the medal changes. Zero or less leaves it out.
    if (glow > 0) {
      QRadialGradient g(QPointF(w / 2, h * 0.42), w * 0.6);
      g.setColorAt(0, QColor(255, 240, 170, int(200 * glow)));
      g.setColorAt(1, QColor(255, 240, 170, 0));
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawEllipse(QPointF(w / 2, h * 0.42), w * 0.6, w * 0.6);
    }
    p.save();
    p.translate(w / 2, h * 0.42);
    p.rotate(angle);
    p.scale(scale, scale);
    // Ribbon tails, then the medal.
    for (int side = -1; side <= 1; side += 2) {
      // `side` is -1 or 1 and mirrors the tail. Both tails are drawn before the medal, which
      // covers their upper ends.
      QPainterPath tail;
      tail.moveTo(side * 10, 20);
      tail.lineTo(side * 34, 78);
      tail.lineTo(side * 22, 70);
      tail.lineTo(side * 14, 84);
      tail.lineTo(side * 2, 24);
      tail.closeSubpath();
      softShape(p, tail, rgb(0xff8fb1), 3, kBrown);
    }
    softShape(p, circle(QPointF(0, 0), 46), rgb(0xffd75e), 4, kBrown);
    softShape(p, circle(QPointF(0, 0), 34), rgb(0xfff3a0), 3, mix(rgb(0xffd75e), kBrown, 0.4));
    softShape(p, roundedStarPath(QPointF(0, 2), 22, 10), rgb(0xff9eb5), 3, kBrown);
    // A negative shine switches the light band off. From 0 to 1 the band crosses the medal, and
    // the clip keeps it from spilling over the ribbon or background.
    if (shine >= 0) {
      QPainterPath clip = circle(QPointF(0, 0), 46);
      p.setClipPath(clip);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 150));
      p.rotate(25);
      // At shine 0 the band spans -60 to -46 and only touches the rim of radius 46; at 12/13 it
      // starts at about 51. It is out of sight at both ends, so the loop shows no jump.
      p.drawRect(QRectF(-60 + shine * 120, -60, 14, 120));
    }
    p.restore();
  };
  for (int i = 0; i < 9; ++i) {
    // Divides by 8 for nine frames, so the last one reaches exactly 1. This sequence ends in the
    // upright, full-size pose in which the stand sequence begins, whereas the looping sequences
    // stop short of 1.
    const double t = i / 8.0;
    // Grows past full size to 1.15 at t = 0.6 and then settles at 1: frame 4 has about 0.96, frame
    // 5 about 1.14 and frame 8 has 1.
    const double scale = t < 0.6 ? t / 0.6 * 1.15 : 1.15 - (t - 0.6) / 0.4 * 0.15;
    add("exf_emblem/exf_emblem_get_start_" + two(i) + ".png",
        draw(123, 177, [emblem, t, scale](QPainter& p, double w, double h) {
          // The first frame's scale is 0, which would flatten the drawing to nothing, so it is
          // held at 0.05. The medal turns from -30 degrees to upright while the glow grows with t.
          emblem(p, w, h, std::max(0.05, scale), (1 - t) * -30, -1, t);
        }));
  }
  for (int i = 0; i < 13; ++i) {
    const double t = i / 13.0;
    add("exf_emblem/exf_emblem_get_stand_" + two(i) + ".png",
        draw(123, 177, [emblem, t](QPainter& p, double w, double h) {
          // Sways by up to 8 degrees in the first half and 2.4 in the second. The change comes at
          // t = 0.5, where the sine is zero, so the medal does not jerk.
          emblem(p, w, h, 1, 8 * std::sin(t * 4 * kPi) * (t < 0.5 ? 1 : 0.3), t,
                 0.6 + 0.3 * std::sin(t * 2 * kPi));
        }));
  }
  return out;
}

}  // namespace assetgen
