#pragma once

// QPainter back end of the skeleton draw list.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPainter>

#include "skeleton/atlas.h"
#include "skeleton/draw_list.h"

namespace fluzz::skeleton {

// The page images of one atlas, each with a mip chain (level k = 1 / 2^k of the page), as
// premultiplied ARGB32. Loaded once per atlas file and shared by every drawable using it.
class AtlasTextures {
 public:
  // Loads every page image from the atlas file's folder; throws SkeletonError naming the atlas
  // and the page when an image is missing or unreadable.
  static std::shared_ptr<const AtlasTextures> load(const Atlas& atlas);
  // From images already in memory, one per page (pma: the images hold premultiplied colour).
  static std::shared_ptr<const AtlasTextures> fromImages(const Atlas& atlas, std::vector<QImage> pages);

  int pageCount() const { return static_cast<int>(_pages.size()); }
  int levelCount(int page) const { return static_cast<int>(_pages[page].levels.size()); }
  const QImage& level(int page, int level) const { return _pages[page].levels[level]; }
  // Image pixels per atlas page pixel (1 unless the image's size differs from the atlas'
  // declared page size).
  float pixelScaleX(int page) const { return _pages[page].pixelScaleX; }
  float pixelScaleY(int page) const { return _pages[page].pixelScaleY; }

  // The part `rect` (level pixels) of a page level with every texel tinted: colour × light plus
  // (1 − colour) × dark, in premultiplied form (alpha unchanged). Colours are 0xRRGGBB. Results
  // are kept (up to a bounded number of bytes; the whole store is dropped when it is full), so a
  // steady tint costs one lookup per draw. Thread-safe.
  QImage tinted(int page, int level, const QRect& rect, uint32_t light, uint32_t dark) const;
  // The smallest rectangle within `rect` (level pixels) that holds every texel of the page
  // level that is not fully transparent; empty when there is none. Results are kept, so a part
  // drawn again costs one lookup. Thread-safe.
  QRect visibleTexels(int page, int level, const QRect& rect) const;

  // Bytes held by tinted images, and how many were computed so far (for tests and benchmarks).
  size_t tintedBytes() const;
  int tintsComputed() const;

 private:
  struct Page {
    std::vector<QImage> levels;
    float pixelScaleX = 1, pixelScaleY = 1;
  };
  void addPage(const AtlasPage& page, QImage image);
  std::vector<Page> _pages;

  using TintKey = std::tuple<int, int, int, int, int, int, uint32_t, uint32_t>;
  mutable std::mutex _tintMutex;
  mutable std::map<TintKey, QImage> _tinted;
  mutable size_t _tintedBytes = 0;
  mutable int _tintsComputed = 0;

  // By a digest of (page, level, rect); each entry keeps its rect, so a digest shared by two
  // rects only costs a recomputation.
  struct VisibleEntry {
    int page, level;
    QRect rect, visible;
  };
  mutable std::mutex _visibleMutex;
  mutable std::unordered_map<uint64_t, VisibleEntry> _visible;
};

// Applies light and dark colours (0xRRGGBB) to premultiplied ARGB32 pixels in place: each colour
// channel c (premultiplied, alpha a) becomes c × light + (a − c) × dark.
void tintImage(QImage& image, uint32_t light, uint32_t dark);

// Draws the list with the skeleton origin at the painter's origin, y up in the list mapped to
// y down on screen; mirror flips it horizontally. Commands entirely outside the painter's clip
// (or device) are skipped; textures are sampled from the mip level nearest the on-screen scale.
// Tints: the command's alpha multiplies the painter's opacity; its light and dark colours tint the
// texture (white light and black dark draw the texture as it is, without extra work). Mesh
// triangles are drawn without antialiasing from shared device-space vertices, so neighbouring
// triangles meet without seams even when the painter antialiases. Returns the number of
// commands drawn.
// When the painter writes into a premultiplied ARGB32 image (a frame buffer, or a widget's
// backing store) on a processor with AVX2, the list is drawn by TriangleRaster instead of
// QPainter, honouring the painter's transform, clip and opacity at a fraction of the cost; edges
// are then not antialiased (atlas regions have transparent margins, so the texture's own alpha
// gives the soft edge). Inside a DeferredFills scope those fills are recorded and made when it
// runs (the atlas textures must live until then); a draw through QPainter first runs what was
// recorded.
int drawSkeleton(QPainter& painter, const DrawList& list, const AtlasTextures& textures, bool mirror);

}  // namespace fluzz::skeleton
