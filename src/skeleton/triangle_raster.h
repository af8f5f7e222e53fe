#pragma once

// A small software rasteriser for textured triangles and quadrilaterals, writing straight into
// a premultiplied ARGB32 image. It exists because QPainter's transformed image drawing costs
// several microseconds per quad (path setup, span generation, worker-thread hand-offs), which is
// most of a pet's frame; this one costs a few nanoseconds per covered pixel and nothing per call.
//
// Coverage follows pixel centres: a pixel is filled when its centre lies inside the shape, with
// half-open rules on both axes, so two shapes sharing an edge never both fill (or both miss) a
// pixel along it. Textures are sampled bilinearly with coordinates clamped to a texel
// rectangle, so neighbouring atlas regions never bleed in.

#include <QImage>
#include <QRect>
#include <QTransform>
#include <array>
#include <span>
#include <vector>

#include "skeleton/skeleton.h"

namespace fluzz::skeleton {

struct RasterSource {
  const QImage* image = nullptr;  // premultiplied ARGB32, at most kMaxPageSize (atlas.h) a side
  QRect clamp;                    // texels samples may read, inside the image
};

class TriangleRaster {
 public:
  // `target` must be premultiplied ARGB32; `clips` are device rectangles (they are intersected
  // with the image).
  TriangleRaster(QImage& target, std::span<const QRect> clips);

  // Fills the triangle or convex quadrilateral with device corners (x0, y0), (x1, y1), ... (6 or
  // 8 numbers; a concave quadrilateral is split into two triangles at its inward corner).
  // `deviceToTexel` maps a device position to the source image's texel space (texel i covers
  // [i, i + 1)). `alpha` is the opacity in 0..256. Returns the number of pixels whose centre was
  // covered (after clipping), for tests and statistics.
  long fill(std::span<const float> corners, const QTransform& deviceToTexel, const RasterSource& source,
            int alpha, BlendMode blend);

  // Eight pixels are filled per step where the processor has AVX2 (one at a time otherwise);
  // tests switch the wide steps off to compare both ways.
  static void setWideSteps(bool enabled);
  static bool wideStepsAvailable();

  // The wide steps read the texels of spans that stay on one texel row either in 64-bit pairs
  // or from windows of sixteen, whichever the processor is faster at, and where a span moves by
  // about a texel a pixel, pairs give way to three loads a row that slide by a texel. Tests try
  // each way: Pairs alone, Slides (pairs elsewhere), Windows.
  enum class RowReads { Fastest, Pairs, Slides, Windows };
  static void setRowReads(RowReads reads);

 private:
  uchar* _bits;
  qsizetype _stride;
  QRect _bounds;
  // The clips within the image: a few inline (a part's draw usually meets one to four), so
  // that a raster made for each draw allocates nothing; more in the vector.
  static constexpr int kInlineClips = 8;
  std::array<QRect, kInlineClips> _inline;
  int _inlineClips = 0;
  std::vector<QRect> _moreClips;
  std::span<const QRect> clips() const {
    return _moreClips.empty() ? std::span<const QRect>(_inline.data(), static_cast<size_t>(_inlineClips))
                              : std::span<const QRect>(_moreClips);
  }
};

}  // namespace fluzz::skeleton
