#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "skeleton/skeleton_drawable.h"
#include "skeleton/skeleton_error.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

using test::dataPath;

std::unique_ptr<SkeletonDrawable> loadPose() {
  auto d = SkeletonDrawable::load(dataPath("pose.atlas.txt"), dataPath("pose.json"));
  d->update(0);
  return d;
}

// The pose fixture drawn with its origin at (48, 40) of a 96 x 64 image.
QImage render(SkeletonDrawable& d, bool mirror, int* drawn = nullptr) {
  QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.translate(48, 40);
  const int n = d.draw(painter, mirror);
  if (drawn) *drawn = n;
  return image;
}

// Pixels whose largest channel difference exceeds `tolerance`.
int differingPixels(const QImage& a, const QImage& b, int tolerance) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int j = 0; j < x.height(); ++j) {
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
      const int diff = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      count += diff > tolerance;
    }
  }
  return count;
}

bool near(QRgb p, QColor expected) {
  return std::abs(qRed(p) - expected.red()) < 12 && std::abs(qGreen(p) - expected.green()) < 12 &&
         std::abs(qBlue(p) - expected.blue()) < 12 && qAlpha(p) > 240;
}

// Where each attachment lands, checked at pixels computed by hand from the fixture: the white
// quarter marks the top-left of the "sq" image, green the top of the rotated region.
TEST(RenderTest, AttachmentsLandWhereTheFileSays) {
  auto d = loadPose();
  const QImage plain = render(*d, false);
  const QColor white(250, 250, 250), red(220, 40, 40), green(40, 200, 40), dark(20, 20, 20);
  struct Probe {
    int x, y;
    QColor color;
    const char* what;
  };
  const Probe probes[] = {
      {34, 28, white, "region, top-left quarter"}, {34, 36, red, "region, bottom"},
      {28, 6, green, "rotated region, top half"},  {28, 14, dark, "rotated region, bottom half"},
      {57, 46, white, "mesh, top-left quarter"},   {57, 54, red, "mesh, bottom"},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(near(plain.pixel(p.x, p.y), p.color))
        << p.what << " at " << p.x << "," << p.y << ": " << std::hex << plain.pixel(p.x, p.y);
  }
  const QImage mirrored = render(*d, true);
  EXPECT_TRUE(near(mirrored.pixel(95 - 34, 28), white));
  EXPECT_TRUE(near(mirrored.pixel(95 - 57, 46), white));
  // Mirroring is a horizontal flip about the origin.
  EXPECT_LE(differingPixels(mirrored, plain.mirrored(true, false), 40), 20);
}

// A pet fading out: the pose (3072 pixels covered) drawn at half the painter's opacity by the
// software rasteriser (into premultiplied ARGB32, where the processor has AVX2) and by QPainter
// (into premultiplied RGBA8888, which the rasteriser does not write). Both multiply the painter's
// opacity into the colour's alpha: the body's opaque white texels come out at that alpha in
// both, and the pictures agree.
TEST(RenderTest, BothBackEndsFadeAPetAlike) {
  struct Case {
    const char* name;
    Color color;
    QColor body;  // premultiplied, at a white texel of the body
  };
  const Case cases[] = {
      {"plain", {1, 1, 1, 1}, QColor(125, 125, 125, 128)},  // the page's white is 250
      // 0.8 × 0.5 = 0.4 of (250, 188, 125) and of alpha 255.
      {"tinted, colour alpha 0.8", {1, 0.75f, 0.5f, 0.8f}, QColor(100, 75, 50, 102)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = loadPose();
    d->skeleton().color = c.color;
    const auto paint = [&](QImage::Format format) {
      QImage image(192, 128, format);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.translate(96, 80);
      painter.scale(2, 2);
      painter.setOpacity(0.5);
      d->draw(painter, false);
      painter.end();
      return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage raster = paint(QImage::Format_ARGB32_Premultiplied);
    const QImage painted = paint(QImage::Format_RGBA8888_Premultiplied);
    for (const QImage* image : {&raster, &painted}) {
      const QRgb p = image->pixel(68, 56);  // the body's top-left quarter
      EXPECT_LE(std::abs(qAlpha(p) - c.body.alpha()), 2) << std::hex << p;
      EXPECT_LE(std::abs(qRed(p) - c.body.red()), 2) << std::hex << p;
      EXPECT_LE(std::abs(qGreen(p) - c.body.green()), 2) << std::hex << p;
      EXPECT_LE(std::abs(qBlue(p) - c.body.blue()), 2) << std::hex << p;
    }
    // Elsewhere the two agree within 4 levels (Qt rounds where the rasteriser truncates, in
    // both filtering steps, the opacity and the blend), except along the mesh's outline (32 x 32
    // device pixels), where QPainter's texture brush also filters in texels outside the part.
    EXPECT_LE(differingPixels(raster, painted, 4), 4 * 32);
  }
}

TEST(RenderTest, MirroredGolden) {
  auto d = loadPose();
  const QImage image = render(*d, true);
  if (const char* out = std::getenv("FLUZZ_WRITE_GOLDEN")) {
    ASSERT_TRUE(image.save(out));
    GTEST_SKIP() << "golden written to " << out;
  }
  const QImage golden(QString::fromStdString(dataPath("pose_mirrored_golden.png")));
  ASSERT_FALSE(golden.isNull());
  ASSERT_EQ(golden.size(), image.size());
  // Small raster differences (filtering, Qt versions) are tolerated; a misplaced part is not.
  EXPECT_LE(differingPixels(image, golden, 16), image.width() * image.height() / 100);
}

// The draw list's stamp follows what is drawn: the same pose gives the same stamp, a bone moved
// by a fraction of a unit or a slot's colour changed gives another.
TEST(RenderTest, TheStampChangesWithThePictureOnly) {
  auto d = loadPose();
  Skeleton& skeleton = d->skeleton();
  const auto stampNow = [&] {
    skeleton.updateWorldTransform();
    DrawList list;
    buildDrawList(skeleton, list);
    return list.stamp();
  };
  const uint64_t first = stampNow();
  EXPECT_EQ(stampNow(), first);
  Bone* arm = skeleton.findBone("arm");
  ASSERT_NE(arm, nullptr);
  arm->rotation += 0.01f;
  const uint64_t turned = stampNow();
  EXPECT_NE(turned, first);
  arm->rotation -= 0.01f;
  EXPECT_EQ(stampNow(), first);
  Slot* body = skeleton.findSlot("body");
  ASSERT_NE(body, nullptr);
  body->color.a = 0.5f;
  EXPECT_NE(stampNow(), first);
}

// With nothing playing, a drawable keeps its setup pose from update to update; moving or scaling
// the skeleton, or an animation starting and ending, still shows at the next update.
TEST(RenderTest, ADrawableAtRestFollowsItsPlaceAndAnimations) {
  auto d = loadPose();
  Skeleton& skeleton = d->skeleton();
  const auto left = [&] { return d->buildDrawList().bounds().x; };
  const uint64_t rest = d->buildDrawList().stamp();
  const float x = left();
  d->update(0.1f);
  EXPECT_EQ(d->buildDrawList().stamp(), rest);
  skeleton.x += 5;
  d->update(0.1f);
  EXPECT_FLOAT_EQ(left(), x + 5);
  const uint64_t moved = d->buildDrawList().stamp();
  d->animationState().setAnimationByName(0, "wave", true);
  d->update(0.25f);
  EXPECT_NE(d->buildDrawList().stamp(), moved) << "the animation did not pose the skeleton";
  d->animationState().clearTracks();
  d->update(0.1f);
  EXPECT_EQ(d->buildDrawList().stamp(), moved) << "the setup pose did not come back";
  skeleton.setScale(2, 2);
  d->update(0.1f);
  EXPECT_NE(d->buildDrawList().stamp(), moved);
  skeleton.setScale(1, 1);
  skeleton.x -= 5;
  d->update(0.1f);
  EXPECT_EQ(d->buildDrawList().stamp(), rest);
}

TEST(RenderTest, SkipsWhatLiesOutsideTheClip) {
  auto d = loadPose();
  int drawn = 0;
  render(*d, false, &drawn);
  EXPECT_EQ(drawn, 4);

  QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setClipRect(20, 0, 16, 12);  // only the rotated region's box reaches here
  painter.translate(48, 40);
  EXPECT_EQ(d->draw(painter, false), 1);
  painter.setClipping(false);
  painter.translate(1000, 0);  // off the image
  EXPECT_EQ(d->draw(painter, false), 0);
}

TEST(RenderTest, FilesLoadOnceAndAreShared) {
  SkeletonCache& cache = SkeletonCache::instance();
  const auto first = SkeletonDrawable::load(dataPath("pose.atlas.txt"), dataPath("pose.json"));
  const int jsonLoads = cache.jsonLoads(), atlasLoads = cache.atlasLoads();
  const auto second = SkeletonDrawable::load(dataPath("pose.atlas.txt"), dataPath("pose.json"));
  EXPECT_EQ(&first->data(), &second->data());
  EXPECT_EQ(first->assets().textures, second->assets().textures);
  EXPECT_NE(&first->skeleton(), &second->skeleton());
  EXPECT_EQ(cache.jsonLoads(), jsonLoads);
  const auto scaled = SkeletonDrawable::load(dataPath("pose.atlas.txt"), dataPath("pose.json"), 2.0f);
  EXPECT_EQ(cache.jsonLoads(), jsonLoads + 1);
  EXPECT_EQ(cache.atlasLoads(), atlasLoads);  // page images shared across scales
  EXPECT_EQ(scaled->assets().textures, first->assets().textures);
  EXPECT_FLOAT_EQ(scaled->data().bones()[1].x, 40);
}

// A page image that is missing, or larger than the rasteriser can sample (even where the atlas
// declares a small page), is refused when the atlas is loaded, naming the atlas and the page.
TEST(RenderTest, PageImageErrorsNameAtlasAndPage) {
  struct Case {
    QSize image;  // written as page.png; none when empty
    const char* message;
  };
  const Case cases[] = {
      {QSize(), "'page.png' is missing"},
      {QSize(16385, 2), "'page.png' is 16385 x 2 pixels, more than 16384"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    QTemporaryDir dir;
    const std::string atlasPath = dir.path().toStdString() + "/bad.atlas.txt";
    std::ofstream(atlasPath) << "page.png\nsize: 4, 4\nr\nbounds: 0, 0, 4, 4\n";
    if (!c.image.isEmpty()) {
      QImage page(c.image, QImage::Format_ARGB32);
      page.fill(Qt::white);
      ASSERT_TRUE(page.save(dir.filePath("page.png")));
    }
    try {
      SkeletonCache::instance().load(atlasPath, dataPath("pose.json"));
      FAIL() << "no error";
    } catch (const SkeletonError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("bad.atlas.txt"), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

// "wave" moves the root 100 units right and turns the arm from 30° to 90°; the box is the
// union of the setup pose (left and top parts) and the end pose (arm at x 124). See the fixture.
TEST(RenderTest, AnimationBoundsAreSampledAndScaled) {
  auto d = loadPose();
  const Bounds b = d->animationBounds("wave");
  EXPECT_NEAR(b.x, -24, 1e-3);
  EXPECT_NEAR(b.y, -18, 1e-3);
  EXPECT_NEAR(b.width, 148, 1e-3);
  EXPECT_NEAR(b.height, 56, 1e-3);
  d->skeleton().setScale(0.5f, 0.5f);
  const Bounds half = d->animationBounds("wave");
  EXPECT_NEAR(half.x, -12, 1e-3);
  EXPECT_NEAR(half.width, 74, 1e-3);
  EXPECT_THROW(d->animationBounds("nope"), SkeletonError);
}

}  // namespace
}  // namespace fluzz::skeleton
