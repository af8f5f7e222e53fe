#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fluzz::skeleton {

// The largest page, in pixels a side, that we load: the rasteriser addresses texels in 16.16
// fixed point within 32 bits. Atlas files and page images beyond it are refused.
constexpr int kMaxPageSize = 16384;

// One image of a text atlas. Sizes are in page pixels.
struct AtlasPage {
  std::string name;  // image file name, relative to the atlas file's folder
  int width = 0;
  int height = 0;
  bool pma = false;  // colours in the image are premultiplied by alpha
  float scale = 1.0f;
  std::string format;
  std::string minFilter;
  std::string magFilter;
  std::string repeat;
};

// One packed image. x, y: top-left corner on the page (y down); width, height: the packed size
// before rotation (a region rotated by 90 or 270 degrees covers height x width page pixels).
// The original image is originalWidth x originalHeight; the packed part starts offsetX from its
// left and offsetY from its bottom.
struct AtlasRegion {
  std::string name;
  int page = 0;  // index into Atlas::pages()
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int degrees = 0;  // counter-clockwise rotation of the packed image on the page: 0, 90, 180, 270
  float offsetX = 0;
  float offsetY = 0;
  float originalWidth = 0;
  float originalHeight = 0;
  int index = -1;

  // Page pixel position of the point (u, v) of the packed, unrotated image; u runs left to
  // right and v top to bottom, both 0..1.
  void pagePoint(float u, float v, float& px, float& py) const;
};

// A parsed text atlas (NAME.atlas.txt). Immutable after parsing; share it by shared_ptr.
class Atlas {
 public:
  // Parses atlas text. fileName is used in error messages and to locate page images (the
  // folder of fileName). Throws SkeletonError on malformed input.
  static std::shared_ptr<const Atlas> parse(std::string_view text, const std::string& fileName);
  // Reads and parses the file; throws SkeletonError when it cannot be read or is malformed.
  static std::shared_ptr<const Atlas> load(const std::string& path);

  const std::vector<AtlasPage>& pages() const { return _pages; }
  const std::vector<AtlasRegion>& regions() const { return _regions; }
  // The first region with that name (index -1 or the lowest index), or nullptr.
  const AtlasRegion* findRegion(std::string_view name) const;
  const std::string& fileName() const { return _fileName; }
  // Folder of the atlas file, with a trailing '/' unless empty.
  const std::string& directory() const { return _directory; }

 private:
  std::vector<AtlasPage> _pages;
  std::vector<AtlasRegion> _regions;
  std::string _fileName;
  std::string _directory;
};

}  // namespace fluzz::skeleton
