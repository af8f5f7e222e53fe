// Atlas text from a downloaded archive: it parses, or it is refused with SkeletonError. A
// parsed atlas keeps its promises: every region has a size and names an existing page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "skeleton/atlas.h"
#include "skeleton/skeleton_error.h"

using namespace fluzz::skeleton;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto atlas =
        Atlas::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.atlas.txt");
    for (const AtlasRegion& r : atlas->regions()) {
      if (r.width <= 0 || r.height <= 0) std::abort();
      if (r.page < 0 || r.page >= static_cast<int>(atlas->pages().size())) std::abort();
      if (atlas->findRegion(r.name) == nullptr) std::abort();
      float x = 0, y = 0;
      r.pagePoint(0.5f, 0.5f, x, y);
    }
  } catch (const SkeletonError&) {
  }
  return 0;
}
