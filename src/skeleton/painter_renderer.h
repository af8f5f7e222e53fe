#pragma once

// QPainter back end of the skeleton draw list.

#include <memory>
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

 private:
  struct Page {
    std::vector<QImage> levels;
    float pixelScaleX = 1, pixelScaleY = 1;
  };
  void addPage(const AtlasPage& page, QImage image);
  std::vector<Page> _pages;
};

// Draws the list with the skeleton origin at the painter's origin, y up in the list mapped to
// y down on screen; mirror flips it horizontally. Commands entirely outside the painter's clip
// (or device) are skipped; textures are sampled from the mip level nearest the on-screen scale.
// Tints: alpha is honoured; the rgb tint of slots and attachments is not drawn. Returns the
// number of commands drawn.
int drawSkeleton(QPainter& painter, const DrawList& list, const AtlasTextures& textures, bool mirror);

}  // namespace fluzz::skeleton
