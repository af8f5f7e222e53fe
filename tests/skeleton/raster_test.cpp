// The software triangle rasteriser: exact coverage (no pixel filled twice or missed where
// triangles meet), sampling that stays inside its texel rectangle, clip and opacity, agreement
// between its eight-pixel and one-pixel paths, and with QPainter's filtered image drawing.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "skeleton/triangle_raster.h"

namespace fluzz::skeleton {
namespace {

struct WideSteps {
  explicit WideSteps(bool on, TriangleRaster::RowReads reads = TriangleRaster::RowReads::Fastest) {
    TriangleRaster::setWideSteps(on);
    TriangleRaster::setRowReads(reads);
  }
  ~WideSteps() {
    TriangleRaster::setWideSteps(true);
    TriangleRaster::setRowReads(TriangleRaster::RowReads::Fastest);
  }
};

QImage uniform(int w, int h, QRgb premultiplied) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(premultiplied);
  return image;
}

// The four corners of a w x h texel rectangle placed on the device by `toDevice`, filled as
// the triangles `fan` (corner indices; 4 is the centre).
struct Placement {
  const char* name;
  QTransform toDevice;
};

std::vector<Placement> placements() {
  return {
      {"upright, fractional offset", QTransform::fromTranslate(10.37, 12.61)},
      {"scaled 2.3 x 1.7", QTransform(2.3, 0, 0, 1.7, 8.21, 9.93)},
      {"turned 17.3 degrees", QTransform().translate(40.13, 8.77).rotate(17.3)},
      {"turned 45 degrees, scaled 1.9", QTransform().translate(44.29, 3.31).rotate(45).scale(1.9, 1.9)},
      {"turned 123 degrees, mirrored", QTransform().translate(70.41, 50.17).rotate(123).scale(-1.3, 1.1)},
  };
}

// Pixel centres strictly inside a convex polygon (none of the placements puts one exactly on
// an edge).
long centresInside(const QPolygonF& polygon, QSize size) {
  long n = 0;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (polygon.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill)) ++n;
    }
  }
  return n;
}

// Each pixel of `target` (drawn additively with value 1) covered at most once, and exactly the
// pixel centres inside `outline` covered.
void expectCoveredOnce(const QImage& target, const QPolygonF& outline) {
  long covered = 0;
  int most = 0;
  for (int y = 0; y < target.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(target.constScanLine(y));
    for (int x = 0; x < target.width(); ++x) {
      most = std::max(most, qAlpha(line[x]));
      if (qAlpha(line[x]) > 0) ++covered;
    }
  }
  EXPECT_EQ(most, 1) << "a pixel filled twice";
  EXPECT_EQ(covered, centresInside(outline, target.size()));
}

// Every placement, split into two triangles along a diagonal, into a fan of four around the
// centre, and drawn as one quadrilateral, additively with a texture of value 1: each pixel must be covered at
// most once, and exactly the pixel centres inside the rectangle must be covered.
TEST(TriangleRasterTest, TrianglesMeetWithoutGapsOrOverlaps) {
  const QImage texture = uniform(24, 16, 0x01010101);
  const QRectF rect(0, 0, 24, 16);
  for (const bool wide : {true, false}) {
    WideSteps steps(wide);
    for (const Placement& p : placements()) {
      SCOPED_TRACE(std::string(p.name) + (wide ? ", wide steps" : ", one pixel at a time"));
      const QPolygonF corners = p.toDevice.map(QPolygonF(rect));  // closed: 5 points
      const QPointF centre = p.toDevice.map(rect.center());
      const QTransform toTexel = p.toDevice.inverted();
      const QPointF pts[5] = {corners[0], corners[1], corners[2], corners[3], centre};
      // Polygons as corner indices: two triangles, a fan of four, the whole quadrilateral.
      const std::vector<std::vector<std::vector<int>>> splits = {
          {{0, 1, 2}, {0, 2, 3}}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}, {{0, 1, 2, 3}}};
      for (const auto& split : splits) {
        QImage target = uniform(128, 96, 0);
        const QRect all = target.rect();
        TriangleRaster raster(target, {&all, 1});
        for (const std::vector<int>& polygon : split) {
          std::vector<float> c;
          for (const int i : polygon) c.insert(c.end(), {float(pts[i].x()), float(pts[i].y())});
          raster.fill(c, toTexel, {&texture, texture.rect()}, 256, BlendMode::Additive);
        }
        expectCoveredOnce(target, corners);
      }
    }
  }
}

// A dart (one corner turned inwards, so rows below it cross four edges), in both windings and
// starting at each corner, drawn as one quadrilateral: covered exactly once inside, nothing in
// its notch.
TEST(TriangleRasterTest, ConcaveQuadrilateralsAreCoveredExactly) {
  const QImage texture = uniform(8, 8, 0x01010101);
  const QPolygonF dart({{10.3, 80.2}, {50.7, 8.1}, {90.9, 82.6}, {49.2, 45.3}});
  for (const bool reversed : {false, true}) {
    for (int first = 0; first < 4; ++first) {
      SCOPED_TRACE(testing::Message() << (reversed ? "reversed, " : "") << "from corner " << first);
      std::vector<float> c;
      for (int i = 0; i < 4; ++i) {
        const QPointF q = dart[(reversed ? first + 4 - i : first + i) % 4];
        c.insert(c.end(), {float(q.x()), float(q.y())});
      }
      QImage target = uniform(128, 96, 0);
      const QRect all = target.rect();
      TriangleRaster(target, {&all, 1})
          .fill(c, QTransform::fromScale(0.05, 0.05), {&texture, texture.rect()}, 256, BlendMode::Additive);
      expectCoveredOnce(target, QPolygonF(dart) << dart.first());
    }
  }
}

// A page where the rectangle (8, 8, 16, 16) is opaque white and everything around it opaque
// red; a quad showing only that rectangle, enlarged and turned, must never pick up red.
TEST(TriangleRasterTest, SamplesStayInsideTheirTexelRectangle) {
  QImage page = uniform(32, 32, qRgba(255, 0, 0, 255));
  QPainter(&page).fillRect(QRect(8, 8, 16, 16), Qt::white);
  const QRect inner(8, 8, 16, 16);
  const QTransform toDevice = QTransform().translate(50.3, 6.7).rotate(31).scale(3.7, 3.7).translate(-8, -8);
  const QPolygonF c = toDevice.map(QPolygonF(QRectF(inner)));
  QImage target = uniform(140, 120, 0);
  const QRect all = target.rect();
  TriangleRaster raster(target, {&all, 1});
  const float a[6] = {float(c[0].x()), float(c[0].y()), float(c[1].x()),
                      float(c[1].y()), float(c[2].x()), float(c[2].y())};
  const float b[6] = {float(c[0].x()), float(c[0].y()), float(c[2].x()),
                      float(c[2].y()), float(c[3].x()), float(c[3].y())};
  raster.fill(a, toDevice.inverted(), {&page, inner}, 256, BlendMode::Normal);
  raster.fill(b, toDevice.inverted(), {&page, inner}, 256, BlendMode::Normal);
  long white = 0;
  for (int y = 0; y < target.height(); ++y) {
    for (int x = 0; x < target.width(); ++x) {
      const QRgb p = target.pixel(x, y);
      if (qAlpha(p) == 0) continue;
      ASSERT_EQ(p, qRgba(255, 255, 255, 255)) << "at " << x << "," << y;
      ++white;
    }
  }
  EXPECT_GT(white, 16 * 16 * 3.7 * 3.7 * 0.95);
}

// Half-opaque white drawn over opaque blue through two clip rectangles: inside them the blend
// of the two, outside them the blue untouched.
TEST(TriangleRasterTest, ClipRectanglesAndOpacity) {
  const QImage texture = uniform(8, 8, qRgba(255, 255, 255, 255));
  QImage target = uniform(64, 64, qRgba(0, 0, 255, 255));
  const QRect clips[2] = {QRect(4, 4, 10, 10), QRect(30, 20, 100, 6)};
  TriangleRaster raster(target, clips);
  const QTransform toDevice = QTransform::fromScale(8, 8);  // covers the whole target
  const float a[6] = {0, 0, 64, 0, 64, 64}, b[6] = {0, 0, 64, 64, 0, 64};
  raster.fill(a, toDevice.inverted(), {&texture, texture.rect()}, 128, BlendMode::Normal);
  raster.fill(b, toDevice.inverted(), {&texture, texture.rect()}, 128, BlendMode::Normal);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const QRgb p = target.pixel(x, y);
      const bool inside = clips[0].contains(x, y) || clips[1].contains(x, y);
      SCOPED_TRACE(testing::Message() << x << "," << y);
      ASSERT_EQ(qAlpha(p), 255);
      if (inside) {
        EXPECT_NEAR(qRed(p), 128, 1);
        EXPECT_NEAR(qBlue(p), 255, 1);
      } else {
        ASSERT_EQ(p, qRgba(0, 0, 255, 255));
      }
    }
  }
}

// A degenerate map (10^11 texels per pixel) along a span of 10,000 pixels, once across the
// texture and once down it: from the second pixel on every sample lies past the texture's
// last column (row) and takes its colour. The fixed-point position must not wrap on the way.
TEST(TriangleRasterTest, HugeStepsAlongAVeryWideSpanStayOnTheFarEdge) {
  constexpr int kSpan = 10'000;
  constexpr double kStep = 1e11;
  // A 4 x 4 texel rectangle (with the column and row after it in memory, so the wide steps may
  // take the span): red, except blue in its last column and row.
  QImage texture = uniform(5, 5, qRgba(255, 0, 0, 255));
  const QRect area(0, 0, 4, 4);
  const QRgb blue = qRgba(0, 0, 255, 255);
  for (int i = 0; i < 5; ++i) {
    texture.setPixel(3, i, blue);
    texture.setPixel(i, 3, blue);
  }
  struct Case {
    const char* name;
    QTransform toTexel;  // the first pixel centre (0.5, 0.5) samples texel (0, 0)'s centre
  };
  const Case cases[] = {
      {"across", QTransform(kStep, 0, 0, 1, 0.5 - kStep / 2, 0)},
      {"down", QTransform(0, kStep, 0, 1, 0.5, -kStep / 2)},
  };
  const float corners[8] = {0, 0, kSpan, 0, kSpan, 1, 0, 1};
  for (const bool wide : {true, false}) {
    WideSteps steps(wide);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (wide ? ", wide steps" : ", one pixel at a time"));
      QImage target = uniform(kSpan, 1, 0);
      const QRect all = target.rect();
      EXPECT_EQ(TriangleRaster(target, {&all, 1})
                    .fill(corners, c.toTexel, {&texture, area}, 256, BlendMode::Normal),
                kSpan);
      const auto* line = reinterpret_cast<const QRgb*>(target.constScanLine(0));
      EXPECT_EQ(line[0], qRgba(255, 0, 0, 255));
      int off = 0, first = -1;
      for (int x = 1; x < kSpan; ++x) {
        if (line[x] != blue && off++ == 0) first = x;
      }
      EXPECT_EQ(off, 0) << "first at " << first << ": " << std::hex << line[first];
    }
  }
}

// Texel positions are 16.16 fixed point: a texture wider than the atlas reader allows is
// refused (nothing drawn, nothing read) rather than sampled through wrapped bounds.
TEST(TriangleRasterTest, RefusesTexturesBeyondThePageSizeLimit) {
  const QImage wide = uniform(40'000, 3, qRgba(0, 255, 0, 255));
  const QImage tall = uniform(3, 40'000, qRgba(0, 255, 0, 255));
  struct Case {
    const char* name;
    const QImage* texture;
    QTransform toTexel;  // onto texels near the far end
  };
  const Case cases[] = {
      {"wide", &wide, QTransform::fromTranslate(39'980, 0)},
      {"tall", &tall, QTransform::fromTranslate(0, 39'980)},
  };
  const float corners[8] = {0, 0, 16, 0, 16, 2, 0, 2};
  for (const bool on : {true, false}) {
    WideSteps steps(on);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (on ? ", wide steps" : ", one pixel at a time"));
      QImage target = uniform(16, 2, 0);
      const QRect all = target.rect();
      EXPECT_EQ(TriangleRaster(target, {&all, 1})
                    .fill(corners, c.toTexel, {c.texture, c.texture->rect()}, 256, BlendMode::Normal),
                0);
      EXPECT_EQ(target, uniform(16, 2, 0));
    }
  }
}

// A 40 x 30 texture of smooth colour and alpha ramps with a transparent margin.
QImage rampTexture() {
  QImage t(40, 30, QImage::Format_ARGB32);
  t.fill(Qt::transparent);
  for (int y = 3; y < 27; ++y) {
    for (int x = 3; x < 37; ++x) t.setPixel(x, y, qRgba(x * 6, y * 8, 255 - x * 5, 120 + y * 4));
  }
  return t.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage background() {
  QImage b(120, 100, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) b.setPixel(x, y, qRgba(x * 2, 90, y * 2, 200 + (x % 50)));
  }
  return b;
}

// `texture`'s texels in `area` (all of them by default) drawn as two triangles.
QImage rasterised(const QImage& texture, const QTransform& toDevice, int alpha, BlendMode mode,
                  QRect area = {}) {
  if (area.isNull()) area = texture.rect();
  QImage target = background();
  const QRect all = target.rect();
  TriangleRaster raster(target, {&all, 1});
  const QPolygonF c = toDevice.map(QPolygonF(QRectF(area)));
  const float a[6] = {float(c[0].x()), float(c[0].y()), float(c[1].x()),
                      float(c[1].y()), float(c[2].x()), float(c[2].y())};
  const float b[6] = {float(c[0].x()), float(c[0].y()), float(c[2].x()),
                      float(c[2].y()), float(c[3].x()), float(c[3].y())};
  raster.fill(a, toDevice.inverted(), {&texture, area}, alpha, mode);
  raster.fill(b, toDevice.inverted(), {&texture, area}, alpha, mode);
  return target;
}

// Uneven colours and alpha (rounding differences between ways of filtering show up here, where
// smooth ramps would hide them), one column wider and three rows taller than the area drawn: the
// wide steps read texels in pairs, and the row below, so they need those in memory; parts that
// are not turned are read sixteen texels at a time, which needs a little more.
QImage speckledTexture() {
  QImage t(41, 33, QImage::Format_ARGB32);
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      const int h = (x * 7919 + y * 104729) ^ (x * y * 31);
      t.setPixel(x, y, qRgba(h & 255, (h >> 8) & 255, (h >> 16) & 255, (h >> 3) & 255));
    }
  }
  return t.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(TriangleRasterTest, WideAndOnePixelStepsGiveTheSamePixels) {
  if (!TriangleRaster::wideStepsAvailable()) GTEST_SKIP() << "no AVX2 here";
  const QImage texture = speckledTexture();
  const Placement cases[] = {
      {"turned, enlarged", QTransform().translate(55.4, 7.9).rotate(38.5).scale(1.63, 2.07)},
      {"upright, enlarged", QTransform(1.63, 0, 0, 2.07, 20.3, 9.6)},
      {"upright, shrunk 0.6", QTransform(0.6, 0, 0, 0.6, 30.7, 40.2)},
      {"mirrored, shrunk 0.52", QTransform(-0.52, 0, 0, 0.55, 90.45, 20.8)},
      {"upright, shrunk 0.4", QTransform(0.4, 0, 0, 0.42, 30.3, 40.6)},
      {"mirrored, shrunk 0.34", QTransform(-0.34, 0, 0, 0.5, 95.2, 60.3)},
      {"upright, shrunk 0.15", QTransform(0.15, 0, 0, 0.7, 60.1, 70.4)},
      {"turned 3 degrees", QTransform().translate(20.6, 10.2).rotate(3).scale(1.2, 1.3)},
      {"turned -9 degrees, shrunk", QTransform().translate(50.3, 50.7).rotate(-9).scale(0.55, 0.6)},
      {"sheared a little", QTransform(0.93, 0.031, -0.02, 1.07, 12.5, 30.25)},
      // About a texel a pixel, where the steps slide along the rows.
      {"upright, one texel a pixel", QTransform(1, 0, 0, 1, 10.25, 5.5)},
      {"upright, shrunk 0.96", QTransform(0.96, 0, 0, 1.02, 20.3, 9.6)},
      {"upright, enlarged 1.1", QTransform(1.1, 0, 0, 0.9, 5.6, 12.35)},
      {"mirrored, enlarged 1.05", QTransform(-1.05, 0, 0, 0.98, 90.45, 20.8)},
      {"mirrored, shrunk 0.9", QTransform(-0.9, 0, 0, 1, 70.1, 3.7)},
  };
  // All of the texture, and an inner rectangle (its clamped edges have texels beyond them).
  for (const QRect area : {QRect(0, 0, 40, 30), QRect(5, 4, 29, 21)}) {
    for (const Placement& placement : cases) {
      for (const BlendMode mode : {BlendMode::Normal, BlendMode::Additive}) {
        for (const int alpha : {256, 153}) {
          SCOPED_TRACE(testing::Message() << placement.name << ", area " << area.x() << ", mode " << int(mode)
                                          << ", alpha " << alpha);
          QImage narrow;
          {
            WideSteps steps(false);
            narrow = rasterised(texture, placement.toDevice, alpha, mode, area);
          }
          EXPECT_NE(narrow, background()) << "nothing was drawn";
          for (const auto reads : {TriangleRaster::RowReads::Pairs, TriangleRaster::RowReads::Slides,
                                   TriangleRaster::RowReads::Windows}) {
            WideSteps steps(true, reads);
            EXPECT_EQ(rasterised(texture, placement.toDevice, alpha, mode, area), narrow)
                << (reads == TriangleRaster::RowReads::Pairs    ? "pairs"
                    : reads == TriangleRaster::RowReads::Slides ? "slides"
                                                                : "windows");
          }
        }
      }
    }
  }
}

// Away from the quad's edges (where QPainter's coverage rules may differ by a pixel) the
// filtered colours match QPainter's own transformed image drawing within rounding.
TEST(TriangleRasterTest, MatchesQPainterInsideTheQuad) {
  const QImage texture = rampTexture();
  for (const QTransform& toDevice : {QTransform().translate(20.3, 15.6).scale(1.45, 1.45),
                                     QTransform().translate(60.2, 4.4).rotate(33).scale(1.8, 1.6)}) {
    const QImage ours = rasterised(texture, toDevice, 256, BlendMode::Normal);
    QImage theirs = background();
    {
      QPainter painter(&theirs);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.setTransform(toDevice);
      painter.drawImage(QPointF(0, 0), texture);
    }
    const QTransform toTexel = toDevice.inverted();
    int worst = 0, compared = 0;
    for (int y = 0; y < ours.height(); ++y) {
      for (int x = 0; x < ours.width(); ++x) {
        const QPointF t = toTexel.map(QPointF(x + 0.5, y + 0.5));
        if (t.x() < 2 || t.y() < 2 || t.x() > texture.width() - 2 || t.y() > texture.height() - 2) continue;
        const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        ++compared;
      }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_LE(worst, 6);
  }
}

}  // namespace
}  // namespace fluzz::skeleton
