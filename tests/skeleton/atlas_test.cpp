/*
 * Checks that atlas text becomes the right pages and regions, that image coordinates map to the
 * right page points, and that bad input fails with a usable message. The layout tests load files
 * from the test data directory, while the error test mostly passes short texts straight to the
 * parser under a made-up file name. Each test walks a table of cases and traces the current one,
 * so a failure names the region or text that caused it.
 */
#include <gtest/gtest.h>

#include "skeleton/atlas.h"
#include "skeleton/skeleton_error.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

using test::dataPath;

class AtlasSyntaxTest : public ::testing::TestWithParam<const char*> {};

// Both region syntaxes describe the same atlas; every field must come out the same.
TEST_P(AtlasSyntaxTest, ReadsPagesAndRegions) {
  const auto atlas = Atlas::load(dataPath(GetParam()));
  // Must stop the test on a mismatch, since pages 0 and 1 are indexed below.
  ASSERT_EQ(atlas->pages().size(), 2u);
  const AtlasPage& p1 = atlas->pages()[0];
  EXPECT_EQ(p1.name, "page1.png");
  EXPECT_EQ(p1.width, 64);
  EXPECT_EQ(p1.height, 32);
  EXPECT_TRUE(p1.pma);
  EXPECT_FLOAT_EQ(p1.scale, 0.5f);
  EXPECT_EQ(p1.minFilter, "Linear");
  EXPECT_EQ(p1.magFilter, "Nearest");
  EXPECT_FALSE(atlas->pages()[1].pma);
  EXPECT_EQ(atlas->pages()[1].width, 16);

  struct Expected {
    const char* name;
    int page, x, y, w, h, degrees;
    float offX, offY, origW, origH;
    int index;
  };
  // Width and height are the size before rotation: head is 20 x 10 at 90 degrees, so on the page
  // it covers 10 across and 20 down. Head is also the one case whose original size (24 x 16) and
  // offsets differ from the packed rectangle.
  const Expected cases[] = {
      {"head", 0, 2, 4, 20, 10, 90, 1, 2, 24, 16, -1},
      {"arm", 0, 40, 2, 8, 6, 0, 0, 0, 8, 6, 1},  // the lowest index wins
      {"leg", 1, 0, 0, 4, 8, 90, 0, 0, 4, 8, -1},
      {"foot", 1, 5, 6, 3, 2, 270, 0, 0, 3, 2, -1},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.name);
    const AtlasRegion* r = atlas->findRegion(e.name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->page, e.page);
    EXPECT_EQ(r->x, e.x);
    EXPECT_EQ(r->y, e.y);
    EXPECT_EQ(r->width, e.w);
    EXPECT_EQ(r->height, e.h);
    EXPECT_EQ(r->degrees, e.degrees);
    EXPECT_FLOAT_EQ(r->offsetX, e.offX);
    EXPECT_FLOAT_EQ(r->offsetY, e.offY);
    EXPECT_FLOAT_EQ(r->originalWidth, e.origW);
    EXPECT_FLOAT_EQ(r->originalHeight, e.origH);
    EXPECT_EQ(r->index, e.index);
  }
  EXPECT_EQ(atlas->findRegion("missing"), nullptr);
  // The directory keeps its trailing slash.
  EXPECT_EQ(atlas->directory(), std::string(FLUZZ_TEST_DATA_DIR) + "/");
}

INSTANTIATE_TEST_SUITE_P(Syntaxes, AtlasSyntaxTest,
                         ::testing::Values("syntax_new.atlas.txt", "syntax_old.atlas.txt"));

// Corners of the packed image (u right, v down) land on the page according to the rotation.
TEST(AtlasRegionTest, PagePointFollowsRotation) {
  const auto atlas = Atlas::load(dataPath("syntax_new.atlas.txt"));
  struct Case {
    const char* region;
    float u, v, px, py;
  };
  // For head (x 2, y 4, 20 x 10, 90 degrees) u runs up the page and v to the right: (0, 0) gives x
  // 2 and y 4 + 20 = 24. For foot (x 5, y 6, 3 x 2, 270 degrees) u runs down and v to the left, so
  // (0, 0) gives x 5 + 2 = 7 and y 6.
  const Case cases[] = {
      {"arm", 0, 0, 40, 2},   {"arm", 1, 1, 48, 8},                         // unrotated
      {"head", 0, 0, 2, 24},  {"head", 1, 0, 2, 4}, {"head", 1, 1, 12, 4},  // 90: top edge on the left
      {"head", 0, 1, 12, 24}, {"foot", 0, 0, 7, 6}, {"foot", 1, 1, 5, 9},   // 270: top edge on the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + std::to_string(c.u) + "," + std::to_string(c.v));
    float px = 0, py = 0;
    atlas->findRegion(c.region)->pagePoint(c.u, c.v, px, py);
    EXPECT_FLOAT_EQ(px, c.px);
    EXPECT_FLOAT_EQ(py, c.py);
  }
}

TEST(AtlasErrorTest, NamesFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Line numbers count from 1 and point at the offending line. A region without a size is reported
  // with the file name and region but no line. One side over 16384 is enough to reject a page.
  const Case cases[] = {
      {"size: 4, 4\n", "bad.atlas.txt:1: expected a page image name"},
      {"p.png\nsize: 4, 4\nr\nbounds: 0, 0, x, 4\n",
       "bad.atlas.txt:4: 'bounds' has a value that is not a number"},
      {"p.png\nr\nbounds: 0, 0, 4\n", "bad.atlas.txt:3: 'bounds' needs 4 values"},
      {"p.png\nr\nbounds: 0, 0, 4, 4\nrotate: 45\n", "bad.atlas.txt:4: rotation 45"},
      {"p.png\nr\nindex: 2\n", "bad.atlas.txt: region 'r' has no size"},
      // Larger pages cannot be sampled (texel positions are 16.16 fixed point).
      {"p.png\nsize: 32768, 4\n", "bad.atlas.txt:2: page 'p.png' is 32768 x 4 pixels, more than 16384"},
      {"p.png\nsize: 4, 16385\n", "bad.atlas.txt:2: page 'p.png' is 4 x 16385 pixels, more than 16384"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Atlas::parse(c.text, "bad.atlas.txt");
      // Ends the whole test at the first text that parses without an error, so later cases do not
      // run.
      FAIL() << "no error";
    } catch (const SkeletonError& e) {
      // Matches a substring, so the message may carry more text around the expected part.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // An unreadable file raises the same exception type as bad syntax.
  EXPECT_THROW(Atlas::load(dataPath("no_such.atlas.txt")), SkeletonError);
}

}  // namespace
}  // namespace fluzz::skeleton
