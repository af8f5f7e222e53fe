#pragma once

// Small painting helpers shared by the screens: cached pictures, nine-slice and cover fitting,
// and the colour filters that buttons draw their pictures through.

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <optional>

class QPainter;

namespace fluzz {

// The picture names prefix + first..last written with `digits` digits + ".png", e.g. the frames
// of a frame sequence ("assets/images/efx_loading_", 0, 7, 1 → "…_0.png" … "…_7.png").
QStringList numberedFrames(const QString& prefix, int first, int last, int digits);

// A bundled picture ("assets/images/x.png") through the process-wide pixmap cache: decoded once,
// shared by every view that shows it. A missing file gives a null pixmap (and is not cached).
// When a screen has a scale factor above 1 it is the picture drawn at twice the resolution
// ("x@2x.png", where there is one) with a device pixel ratio of 2: its logical size is
// deviceIndependentSize(), while size() counts its pixels.
QPixmap cachedPixmap(const QString& asset);
// Where cachedPixmap keeps `asset` at the current density and the files it reads it from, in
// order, the first that loads winning: "x@2x.png" then "x.png" on dense screens, else "x.png".
// For filling the cache ahead of time (ImageCacheService) exactly as a screen will read it.
struct PixmapSource {
  QString key;
  QStringList files;
};
PixmapSource pixmapSource(const QString& asset);
// Loads the picture into the cache if it is not there yet; answers whether it could be loaded.
bool warmPixmap(const QString& asset);

// How a picture is drawn through a colour filter.
struct ColorFilter {
  enum class Kind {
    greyscale,  // luminance (0.2126 R + 0.7152 G + 0.0722 B) in every channel, alpha kept
    modulate,   // each channel multiplied by the colour's (alpha included)
  };
  Kind kind = Kind::greyscale;
  QColor color;

  static ColorFilter grey() { return {Kind::greyscale, {}}; }
  static ColorFilter modulated(QColor c) { return {Kind::modulate, c}; }
  QImage apply(const QImage& source) const;
  bool operator==(const ColorFilter&) const = default;
};

// The picture through the filter, cached per (asset, filter) like cachedPixmap.
QPixmap filteredPixmap(const QString& asset, const std::optional<ColorFilter>& filter);

// The picture scaled to cover `target` (aspect kept, centred, the overflow cut off).
void drawCover(QPainter& painter, const QRectF& target, const QPixmap& pixmap);
// The picture scaled to fit inside `target` (aspect kept, centred).
void drawContain(QPainter& painter, const QRectF& target, const QPixmap& pixmap);
// Nine-slice: the corners of `slices` (logical pixels of the picture) drawn unscaled, edges
// stretched along one axis, the middle in both. Targets smaller than the corners shrink the
// corners evenly.
void drawNineSlice(QPainter& painter, const QRect& target, const QPixmap& pixmap, const QMargins& slices);

}  // namespace fluzz
