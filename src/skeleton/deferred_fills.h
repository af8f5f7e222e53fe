#pragma once

// Fills of a frame recorded first and made afterwards in two bands of rows at the same time.

#include <QImage>
#include <QRect>
#include <QTransform>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "skeleton/triangle_raster.h"

namespace fluzz::skeleton {

// While one is open on a thread, the fills drawSkeleton would make straight into an image on
// that thread are recorded instead; run() (or the destructor) makes them. When there is enough
// to fill and a second core to fill it on, the rows are split into two bands of about equal
// area, one filled on a helper thread while the calling thread fills the other. Each pixel gets
// the same fills in the same order as when drawn at once, so the result is identical. Drawing
// that has to go through QPainter runs what is recorded first, to keep the painting order.
// Open and run on the painting thread only; the target images must outlive run().
class DeferredFills {
 public:
  DeferredFills();
  ~DeferredFills();
  DeferredFills(const DeferredFills&) = delete;
  DeferredFills& operator=(const DeferredFills&) = delete;

  // The innermost one open on this thread, or null.
  static DeferredFills* current();

  // Starts the fills of one draw into `target`, limited to `clips` (its pixel rectangles).
  void begin(QImage& target, std::span<const QRect> clips);
  // Keeps `image` until the fills have been made; the pointer stays valid until then.
  const QImage* keep(QImage image);
  // Records one fill, as TriangleRaster::fill takes it, for the draw begun last.
  void add(std::span<const float> corners, const QTransform& deviceToTexel, const RasterSource& source,
           int alpha, BlendMode blend);

  // Makes the recorded fills and forgets them; returns the pixels covered.
  long run();

  // Pixels to fill (the clipped boxes of the recorded shapes) from which the fills are split
  // between two threads; tests lower it. Returns the previous value.
  static long setParallelFrom(long pixels);

 private:
  struct Fill {
    float corners[8];
    int numbers;
    QTransform toTexel;
    RasterSource source;
    int alpha;
    BlendMode blend;
    QRect box;  // clipped, for sharing the work out
  };
  struct Draw {
    QImage* target;
    size_t firstClip, endClip;  // in _clips
    QRect bounds;               // of the clips
    size_t first, end;          // its fills
  };
  std::span<const QRect> clipsOf(const Draw& d) const {
    return std::span<const QRect>(_s.clips).subspan(d.firstClip, d.endClip - d.firstClip);
  }
  long fillAll(std::vector<TriangleRaster>& rasters) const;

  // Kept from frame to frame (handed from one outermost DeferredFills to the next), so that a
  // frame's recording allocates nothing once they have grown.
  struct Storage {
    std::vector<Draw> draws;
    std::vector<QRect> clips;
    std::vector<Fill> fills;
  };
  static std::optional<Storage>& spareStorage();
  Storage _s;
  std::deque<QImage> _kept;
  long _work = 0;  // the fills' box areas
  DeferredFills* _outer;
};

}  // namespace fluzz::skeleton
