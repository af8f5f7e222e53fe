/*
 * Turns atlas text into pages and regions and maps points of a packed region to page pixels.
 * Loading reads the file and hands its text to the parser, which walks it line by line as a small
 * state machine: a page name, that page's keys, then region names with their own keys, until a
 * blank line ends the page. Each line is split into a key and values, and numeric values are
 * converted by a helper whose errors carry the file name and line number. Region sizes are checked
 * once the whole text has been read.
 */
#include "skeleton/atlas.h"

#include <charconv>

#include "skeleton/file_text.h"
#include "skeleton/skeleton_error.h"

namespace fluzz::skeleton {

namespace {

// Returns a view into the same characters, without copying; text that is all whitespace gives an
// empty view.
std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const auto first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(ws);
  return s.substr(first, last - first + 1);
}

// "key: a, b, c" split into key and trimmed values.
struct KeyLine {
  std::string_view key;
  std::vector<std::string_view> values;
};

// Splits at the first colon only, so a later colon stays in the values. "size: 64, 32" gives the
// key "size" and the values "64" and "32". On true, values holds at least one entry ("key:" gives
// one empty value), which is why parse reads values[0] unchecked. The results are views into line.
bool splitKeyLine(std::string_view line, KeyLine& out) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  out.key = trim(line.substr(0, colon));
  out.values.clear();
  std::string_view rest = line.substr(colon + 1);
  while (true) {
    const auto comma = rest.find(',');
    out.values.push_back(trim(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return true;
}

class Parser {
 public:
  Parser(const std::string& fileName) : _fileName(fileName) {}

  [[noreturn]] void fail(int lineNo, const std::string& what) const {
    throw SkeletonError(_fileName + ":" + std::to_string(lineNo) + ": " + what);
  }

  // The whole value must be consumed, so "12px" fails just as an empty value does.
  float number(int lineNo, const KeyLine& kl, size_t i) const {
    if (i >= kl.values.size()) {
      fail(lineNo, "'" + std::string(kl.key) + "' needs " + std::to_string(i + 1) + " values");
    }
    const std::string_view v = kl.values[i];
    float result = 0;
    const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), result);
    if (ec != std::errc() || ptr != v.data() + v.size()) {
      fail(lineNo,
           "'" + std::string(kl.key) + "' has a value that is not a number: '" + std::string(v) + "'");
    }
    return result;
  }

  int integer(int lineNo, const KeyLine& kl, size_t i) const {
    const float v = number(lineNo, kl, i);
    // Written as a negated range test so that NaN, which from_chars accepts, is refused too;
    // converting NaN or a value beyond int would be undefined. The cast below drops any fraction:
    // 3.7 becomes 3.
    if (!(v >= -1e9f && v <= 1e9f)) fail(lineNo, "'" + std::string(kl.key) + "' is out of range");
    return static_cast<int>(v);
  }

  int degrees(int lineNo, const KeyLine& kl) const {
    if (kl.values.empty()) fail(lineNo, "'rotate' needs a value");
    if (kl.values[0] == "true") return 90;
    if (kl.values[0] == "false") return 0;
    // Brings any multiple of 90 into 0..270: -90 becomes 270 and 450 becomes 90.
    int d = integer(lineNo, kl, 0) % 360;
    if (d < 0) d += 360;
    if (d % 90 != 0) fail(lineNo, "rotation " + std::to_string(d) + " is not a multiple of 90 degrees");
    return d;
  }

 private:
  // Held by reference, so the string given to the constructor must outlive the parser.
  const std::string& _fileName;
};

}  // namespace

void AtlasRegion::pagePoint(float u, float v, float& px, float& py) const {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  switch (degrees) {
    // For a 20 x 10 region at (0, 0), the image's top-left corner lands at (0, 20) and its
    // top-right at (0, 0): the top edge runs up the left side of a box 10 wide and 20 high.
    case 90:
      px = x + v * h;
      py = y + (1 - u) * w;
      break;
    case 180:
      px = x + (1 - u) * w;
      py = y + (1 - v) * h;
      break;
    case 270:
      px = x + (1 - v) * h;
      py = y + u * w;
      break;
    default:
      px = x + u * w;
      py = y + v * h;
      break;
  }
}

std::shared_ptr<const Atlas> Atlas::parse(std::string_view text, const std::string& fileName) {
  auto atlas = std::make_shared<Atlas>();
  atlas->_fileName = fileName;
  const auto slash = fileName.find_last_of('/');
  atlas->_directory = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);

  Parser parser(fileName);
  enum class Expect { Page, PageKeys, RegionKeys };
  Expect expect = Expect::Page;
  AtlasRegion* region = nullptr;
  bool regionHasOrig = false;
  KeyLine kl;
  int lineNo = 0;

  // Without an original size, the packed size stands in for it. This waits until the region ends
  // because its keys may come in any order.
  auto finishRegion = [&] {
    if (region && !regionHasOrig) {
      region->originalWidth = static_cast<float>(region->width);
      region->originalHeight = static_cast<float>(region->height);
    }
    region = nullptr;
    regionHasOrig = false;
  };

  size_t pos = 0;
  // The position size() + 1 marks the end, so a last line without a newline is still read, and
  // text ending in a newline yields one more, empty line.
  while (pos <= text.size()) {
    const auto end = text.find('\n', pos);
    const std::string_view raw =
        text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
    pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNo;
    const std::string_view line = trim(raw);
    if (line.empty()) {
      finishRegion();
      expect = Expect::Page;
      continue;
    }
    const bool isKey = splitKeyLine(line, kl);
    if (expect == Expect::Page) {
      if (isKey) parser.fail(lineNo, "expected a page image name, got '" + std::string(line) + "'");
      AtlasPage page;
      page.name = std::string(line);
      atlas->_pages.push_back(std::move(page));
      expect = Expect::PageKeys;
      continue;
    }
    // In either key state, a line without a colon starts a new region on the latest page.
    if (!isKey) {  // a region name
      // Must come before the push_back below, which may move the regions and leave the old pointer
      // dangling.
      finishRegion();
      AtlasRegion r;
      r.name = std::string(line);
      r.page = static_cast<int>(atlas->_pages.size()) - 1;
      atlas->_regions.push_back(std::move(r));
      region = &atlas->_regions.back();
      expect = Expect::RegionKeys;
      continue;
    }
    if (expect == Expect::PageKeys) {
      AtlasPage& page = atlas->_pages.back();
      if (kl.key == "size") {
        page.width = parser.integer(lineNo, kl, 0);
        page.height = parser.integer(lineNo, kl, 1);
        if (page.width > kMaxPageSize || page.height > kMaxPageSize) {
          parser.fail(lineNo, "page '" + page.name + "' is " + std::to_string(page.width) + " x " +
                                  std::to_string(page.height) + " pixels, more than " +
                                  std::to_string(kMaxPageSize) + " a side");
        }
      } else if (kl.key == "format") {
        page.format = std::string(kl.values[0]);
      } else if (kl.key == "filter") {
        page.minFilter = std::string(kl.values[0]);
        // A single filter value serves for both minifying and magnifying.
        page.magFilter = std::string(kl.values.size() > 1 ? kl.values[1] : kl.values[0]);
      } else if (kl.key == "repeat") {
        page.repeat = std::string(kl.values[0]);
      } else if (kl.key == "pma") {
        page.pma = kl.values[0] == "true";
      } else if (kl.key == "scale") {
        page.scale = parser.number(lineNo, kl, 0);
      }
      // Page keys not listed above are skipped without an error.
      continue;
    }
    // Region keys, both syntaxes.
    if (kl.key == "bounds") {
      // region is not null here: RegionKeys is entered only where it is set, and a blank line
      // resets both.
      region->x = parser.integer(lineNo, kl, 0);
      region->y = parser.integer(lineNo, kl, 1);
      region->width = parser.integer(lineNo, kl, 2);
      region->height = parser.integer(lineNo, kl, 3);
    } else if (kl.key == "offsets") {
      region->offsetX = parser.number(lineNo, kl, 0);
      region->offsetY = parser.number(lineNo, kl, 1);
      region->originalWidth = parser.number(lineNo, kl, 2);
      region->originalHeight = parser.number(lineNo, kl, 3);
      regionHasOrig = true;
    } else if (kl.key == "rotate") {
      region->degrees = parser.degrees(lineNo, kl);
    } else if (kl.key == "index") {
      region->index = parser.integer(lineNo, kl, 0);
    } else if (kl.key == "xy") {
      region->x = parser.integer(lineNo, kl, 0);
      region->y = parser.integer(lineNo, kl, 1);
    } else if (kl.key == "size") {
      region->width = parser.integer(lineNo, kl, 0);
      region->height = parser.integer(lineNo, kl, 1);
    } else if (kl.key == "orig") {
      region->originalWidth = parser.number(lineNo, kl, 0);
      region->originalHeight = parser.number(lineNo, kl, 1);
      regionHasOrig = true;
    } else if (kl.key == "offset") {
      region->offsetX = parser.number(lineNo, kl, 0);
      region->offsetY = parser.number(lineNo, kl, 1);
    }
  }
  // Completes the last region when the text does not end in a blank line; otherwise this changes
  // nothing.
  finishRegion();
  for (const AtlasRegion& r : atlas->_regions) {
    if (r.width <= 0 || r.height <= 0) {
      throw SkeletonError(fileName + ": region '" + r.name + "' has no size");
    }
  }
  return atlas;
}

std::shared_ptr<const Atlas> Atlas::load(const std::string& path) {
  const std::optional<std::string> text = readFileText(path);
  if (!text) throw SkeletonError(path + ": cannot read the atlas file");
  return parse(*text, path);
}

// A match with a negative index wins at once, even after indexed ones. Otherwise the lowest index
// wins, and the earlier region on a tie: indexes 2, 0, 1 give 0. The pointer refers into the
// atlas's own list, so it is valid only while the atlas lives.
const AtlasRegion* Atlas::findRegion(std::string_view name) const {
  const AtlasRegion* best = nullptr;
  for (const AtlasRegion& r : _regions) {
    if (r.name != name) continue;
    if (r.index < 0) return &r;
    if (!best || r.index < best->index) best = &r;
  }
  return best;
}

}  // namespace fluzz::skeleton
