#include "widgets/share/image_painting.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <algorithm>

#include "utils/asset_path.h"

namespace fluzz {

QStringList numberedFrames(const QString& prefix, int first, int last, int digits) {
  QStringList names;
  for (int i = first; i <= last; ++i) {
    names << prefix + QStringLiteral("%1").arg(i, digits, 10, QLatin1Char('0')) + QStringLiteral(".png");
  }
  return names;
}

namespace {

// Whether pictures are wanted at twice the resolution: some screen draws more than one device
// pixel per logical pixel (a scale factor above 1).
bool denseScreens() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && qGuiApp->devicePixelRatio() > 1.0;
}

// The cache key of a picture: the asset, marked when it is read at twice the resolution.
QString pixmapKey(const QString& asset, bool dense) {
  return dense ? asset + QStringLiteral("#2x") : asset;
}

}  // namespace

PixmapSource pixmapSource(const QString& asset) {
  const bool dense = denseScreens();
  PixmapSource source{pixmapKey(asset, dense), {}};
  // "NAME@2x.png" next to "NAME.png": Qt's image reader gives it a device pixel ratio of 2 from
  // its name, so it keeps the plain picture's logical size and is drawn without upscaling.
  const QString path = assetPath(asset);
  if (dense && path.endsWith(QLatin1String(".png")))
    source.files << path.chopped(4) + QStringLiteral("@2x.png");
  source.files << path;
  return source;
}

QPixmap cachedPixmap(const QString& asset) {
  // Looked up before the files are named: finding the asset folder asks the file system, and
  // widgets ask for their pictures at every paint.
  QPixmap pixmap;
  if (QPixmapCache::find(pixmapKey(asset, denseScreens()), &pixmap)) return pixmap;
  const PixmapSource source = pixmapSource(asset);
  for (const QString& file : source.files) {
    if (!pixmap.load(file)) continue;
    QPixmapCache::insert(source.key, pixmap);
    return pixmap;
  }
  return {};
}

bool warmPixmap(const QString& asset) {
  return !cachedPixmap(asset).isNull();
}

QImage ColorFilter::apply(const QImage& source) const {
  QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Premultiplied channels stay premultiplied under both filters: a weighted sum of
  // premultiplied channels, or a per-channel scale by at most 1, never exceeds alpha.
  const int mr = color.red(), mg = color.green(), mb = color.blue(), ma = color.alpha();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      const int a = qAlpha(p);
      if (kind == Kind::greyscale) {
        const int l = std::min(a, qRound(0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p)));
        row[x] = qRgba(l, l, l, a);
      } else {
        row[x] = qRgba(qRed(p) * mr / 255 * ma / 255, qGreen(p) * mg / 255 * ma / 255,
                       qBlue(p) * mb / 255 * ma / 255, a * ma / 255);
      }
    }
  }
  return image;
}

QPixmap filteredPixmap(const QString& asset, const std::optional<ColorFilter>& filter) {
  if (!filter) return cachedPixmap(asset);
  const QString key =
      pixmapKey(asset, denseScreens()) + QStringLiteral("#filter%1:%2")
                                             .arg(static_cast<int>(filter->kind))
                                             .arg(filter->color.rgba(), 8, 16, QLatin1Char('0'));
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  QPixmap plain = cachedPixmap(asset);
  if (plain.isNull()) return {};
  pixmap = QPixmap::fromImage(filter->apply(plain.toImage()));
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

void drawCover(QPainter& painter, const QRectF& target, const QPixmap& pixmap) {
  if (pixmap.isNull() || target.isEmpty()) return;
  const QSizeF source = pixmap.size();
  const double scale = std::max(target.width() / source.width(), target.height() / source.height());
  const QSizeF visible(target.width() / scale, target.height() / scale);
  const QRectF from((source.width() - visible.width()) / 2, (source.height() - visible.height()) / 2,
                    visible.width(), visible.height());
  painter.drawPixmap(target, pixmap, from);
}

void drawContain(QPainter& painter, const QRectF& target, const QPixmap& pixmap) {
  if (pixmap.isNull() || target.isEmpty()) return;
  const QSizeF size = QSizeF(pixmap.size()).scaled(target.size(), Qt::KeepAspectRatio);
  const QRectF to(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2,
                  size.width(), size.height());
  painter.drawPixmap(to, pixmap, QRectF(pixmap.rect()));
}

void drawNineSlice(QPainter& painter, const QRect& target, const QPixmap& pixmap, const QMargins& slices) {
  if (pixmap.isNull() || target.isEmpty()) return;
  // Sources in the pixmap's own pixels (twice the slices for an "@2x" picture), targets in logical
  // pixels.
  const double ratio = pixmap.devicePixelRatio();
  const int sw = pixmap.width(), sh = pixmap.height();
  // Corners larger than the target are shrunk in proportion so the two never overlap.
  const double fx = std::min(1.0, double(target.width()) / std::max(1, slices.left() + slices.right()));
  const double fy = std::min(1.0, double(target.height()) / std::max(1, slices.top() + slices.bottom()));
  const int l = qRound(slices.left() * fx), r = qRound(slices.right() * fx);
  const int t = qRound(slices.top() * fy), b = qRound(slices.bottom() * fy);
  const int sx[4] = {0, qRound(slices.left() * ratio), sw - qRound(slices.right() * ratio), sw};
  const int sy[4] = {0, qRound(slices.top() * ratio), sh - qRound(slices.bottom() * ratio), sh};
  const int tx[4] = {target.left(), target.left() + l, target.left() + target.width() - r,
                     target.left() + target.width()};
  const int ty[4] = {target.top(), target.top() + t, target.top() + target.height() - b,
                     target.top() + target.height()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QRect to(tx[col], ty[row], tx[col + 1] - tx[col], ty[row + 1] - ty[row]);
      const QRect from(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
      if (to.isEmpty() || from.isEmpty()) continue;
      painter.drawPixmap(to, pixmap, from);
    }
  }
}

}  // namespace fluzz
