// Colour and coverage of what the QPainter back end draws: slot/attachment/skeleton tint, the
// two-colour (dark) tint, and meshes without seams between their triangles.

#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <nlohmann/json.hpp>

#include "skeleton/deferred_fills.h"
#include "skeleton/skeleton_drawable.h"

namespace fluzz::skeleton {
namespace {

using Json = nlohmann::json;

// A 64 x 64 page: region "white" (0,0 32x32) opaque white; region "ramp" (32,0 32x32) whose
// left half is black and right half white; region "half" (0,32 32x32) white at alpha 128.
QImage fixturePage() {
  QImage page(64, 64, QImage::Format_ARGB32);
  page.fill(Qt::transparent);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      page.setPixel(x, y, qRgba(255, 255, 255, 255));
      page.setPixel(32 + x, y, x < 16 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
      page.setPixel(x, 32 + y, qRgba(255, 255, 255, 128));
    }
  }
  return page;
}

const char* kAtlas =
    "page.png\nsize: 64, 64\n"
    "white\nbounds: 0, 0, 32, 32\n"
    "ramp\nbounds: 32, 0, 32, 32\n"
    "half\nbounds: 0, 32, 32, 32\n";

std::shared_ptr<const SkeletonAssets> assetsFor(const Json& skeleton) {
  auto a = std::make_shared<SkeletonAssets>();
  a->atlas = Atlas::parse(kAtlas, "paint.atlas.txt");
  a->data = SkeletonData::parse(skeleton.dump(), "paint.json", a->atlas);
  a->textures = AtlasTextures::fromImages(*a->atlas, {fixturePage()});
  return a;
}

// One slot on the root showing a 32 x 32 region `region` centred at the origin.
Json oneRegion(const std::string& region, const Json& slotExtra, const Json& attachmentExtra) {
  Json slot = {{"name", "s"}, {"bone", "root"}, {"attachment", region}};
  slot.update(slotExtra);
  Json att = {{"width", 32}, {"height", 32}};
  att.update(attachmentExtra);
  return {{"bones", Json::array({{{"name", "root"}}})},
          {"slots", Json::array({slot})},
          {"skins", Json::array({{{"name", "default"}, {"attachments", {{"s", {{region, att}}}}}}})}};
}

QImage draw(SkeletonDrawable& d, QColor background, int size = 64) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter painter(&image);
  painter.translate(size / 2.0, size / 2.0);
  d.update(0);
  d.draw(painter, false);
  return image;
}

bool close(QRgb p, QColor e, int tolerance = 3) {
  return std::abs(qRed(p) - e.red()) <= tolerance && std::abs(qGreen(p) - e.green()) <= tolerance &&
         std::abs(qBlue(p) - e.blue()) <= tolerance && std::abs(qAlpha(p) - e.alpha()) <= tolerance;
}

// A mesh of 8 x 8 cells (128 triangles) showing the opaque white region, turned by an odd angle
// and scaled so that triangle edges fall between pixel centres, drawn over black: every pixel
// well inside the mesh must be white. A seam between two triangles shows as darker pixels.
// A part is filled only over the texels that show, but every pixel that filtering reaches from
// them still is: a 4 x 4 red block inside a transparent region, enlarged three times and turned,
// must look the same as when faint corner texels make the whole region count.
TEST(PaintTest, TransparentMarginsAreLeftOutWithoutCuttingTheFilteredEdge) {
  QImage page(64, 32, QImage::Format_ARGB32);
  page.fill(Qt::transparent);
  for (const int left : {0, 32}) {
    for (int y = 14; y < 18; ++y)
      for (int x = 14; x < 18; ++x) page.setPixel(left + x, y, qRgba(255, 0, 0, 255));
  }
  for (const auto& [x, y] : {std::pair{32, 0}, {63, 0}, {32, 31}, {63, 31}})
    page.setPixel(x, y, qRgba(0, 0, 0, 1));
  const char* atlas = "page.png\nsize: 64, 32\ndot\nbounds: 0, 0, 32, 32\nframed\nbounds: 32, 0, 32, 32\n";
  QImage images[2];
  for (int i = 0; i < 2; ++i) {
    const std::string region = i == 0 ? "dot" : "framed";
    auto a = std::make_shared<SkeletonAssets>();
    a->atlas = Atlas::parse(atlas, "margin.atlas.txt");
    a->data = SkeletonData::parse(
        oneRegion(region, Json::object(), {{"scaleX", 3}, {"scaleY", 3}, {"rotation", 20}}).dump(),
        "margin.json", a->atlas);
    a->textures = AtlasTextures::fromImages(*a->atlas, {page});
    SkeletonDrawable d(a);
    images[i] = draw(d, Qt::transparent, 160);
  }
  int soft = 0, opaque = 0;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 160; ++x) {
      const QRgb p = images[1].pixel(x, y), q = images[0].pixel(x, y);
      soft += qAlpha(p) > 0 && qAlpha(p) < 255;
      opaque += qAlpha(p) == 255;
      ASSERT_LE(std::abs(qAlpha(p) - qAlpha(q)), 1) << x << ", " << y;
      ASSERT_LE(std::abs(qRed(p) - qRed(q)), 1) << x << ", " << y;
    }
  }
  EXPECT_GT(opaque, 40);  // the block, 12 x 12 pixels less its filtered rim
  EXPECT_GT(soft, 100);   // and the rim that filtering spreads around it
}

TEST(PaintTest, MeshHasNoSeamsBetweenTriangles) {
  constexpr int n = 8;
  Json uvs = Json::array(), vertices = Json::array(), triangles = Json::array();
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) {
      uvs.push_back(static_cast<double>(x) / n);
      uvs.push_back(static_cast<double>(y) / n);
      vertices.push_back(-20 + 40.0 * x / n);
      vertices.push_back(20 - 40.0 * y / n);
      if (x < n && y < n) {
        const int i = y * (n + 1) + x;
        // Alternate the diagonal so that edges run both ways.
        if ((x + y) % 2 == 0) {
          for (int t : {i, i + 1, i + n + 2, i + n + 2, i + n + 1, i}) triangles.push_back(t);
        } else {
          for (int t : {i, i + 1, i + n + 1, i + 1, i + n + 2, i + n + 1}) triangles.push_back(t);
        }
      }
    }
  }
  Json skeleton = {
      {"bones", Json::array({{{"name", "root"}, {"rotation", 17.3}, {"scaleX", 1.37}, {"scaleY", 1.21}}})},
      {"slots", Json::array({{{"name", "s"}, {"bone", "root"}, {"attachment", "m"}}})},
      {"skins", Json::array({{{"name", "default"},
                              {"attachments",
                               {{"s",
                                 {{"m",
                                   {{"type", "mesh"},
                                    {"path", "white"},
                                    {"uvs", uvs},
                                    {"triangles", triangles},
                                    {"vertices", vertices},
                                    {"hull", 4 * n}}}}}}}}})}};
  SkeletonDrawable d(assetsFor(skeleton));
  // Hosts may paint with antialiasing on (smooth outlines elsewhere in the same view).
  for (const bool mirror : {false, true}) {
    for (const bool smooth : {false, true}) {
      SCOPED_TRACE(std::string(mirror ? "mirrored" : "plain") + (smooth ? ", antialiased painter" : ""));
      QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::black);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, smooth);
      painter.translate(63.7, 64.2);
      d.update(0);
      d.draw(painter, mirror);
      painter.end();
      // The mesh spans ±20 units before scaling; test the points at least 3 px inside its edges.
      const float rad = 17.3f * 3.14159265f / 180, cs = std::cos(rad), sn = std::sin(rad);
      int inside = 0, seams = 0;
      for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
          // Device pixel centre back to mesh units (undo translation, y flip, mirror, rotation, scale).
          float wx = x + 0.5f - 63.7f, wy = -(y + 0.5f - 64.2f);
          if (mirror) wx = -wx;
          const float lx = (wx * cs + wy * sn) / 1.37f, ly = (-wx * sn + wy * cs) / 1.21f;
          if (std::fabs(lx) > 20 - 3 || std::fabs(ly) > 20 - 3) continue;
          ++inside;
          const QRgb p = image.pixel(x, y);
          if (qRed(p) < 250 || qGreen(p) < 250 || qBlue(p) < 250) ++seams;
        }
      }
      EXPECT_GT(inside, 1500);
      EXPECT_EQ(seams, 0) << "of " << inside << " inner pixels";
    }
  }
}

// Expected pixels are premultiplied, over a transparent background, computed by hand:
// light = skeleton × slot × attachment colour; a texel c (alpha a) becomes c × light + (a − c) × dark;
// the final alpha multiplies everything.
struct TintCase {
  const char* name;
  const char* region;
  Json slot;        // extra slot fields
  Json attachment;  // extra attachment fields
  Color skeleton;
  QPoint probe;  // device pixel (the 32 x 32 region covers 16..47)
  QColor expected;
};

class TintTest : public testing::TestWithParam<TintCase> {};

TEST_P(TintTest, PixelMatchesHandComputedColour) {
  const TintCase& c = GetParam();
  SkeletonDrawable d(assetsFor(oneRegion(c.region, c.slot, c.attachment)));
  d.skeleton().color = c.skeleton;
  const QImage image = draw(d, Qt::transparent);
  const QRgb p = image.pixel(c.probe);
  EXPECT_TRUE(close(p, c.expected)) << std::hex << "got " << p << " want " << c.expected.rgba();
}

const Color kWhite{1, 1, 1, 1};
INSTANTIATE_TEST_SUITE_P(
    Tints, TintTest,
    testing::Values(
        TintCase{"white", "white", Json::object(), Json::object(), kWhite, {30, 30}, QColor(255, 255, 255)},
        TintCase{
            "slot", "white", {{"color", "ff8040ff"}}, Json::object(), kWhite, {30, 30}, QColor(255, 128, 64)},
        // 0x80 × 0x80 / 255 = 64; 0x40 × 0xff = 64 of the blue.
        TintCase{"slot × attachment × skeleton",
                 "white",
                 {{"color", "ff8040ff"}},
                 {{"color", "80ffffff"}},
                 Color{1, 0.5f, 1, 1},
                 {30, 30},
                 QColor(128, 64, 64)},
        TintCase{"alpha",
                 "white",
                 {{"color", "ffffff80"}},
                 Json::object(),
                 kWhite,
                 {30, 30},
                 QColor(128, 128, 128, 128)},
        TintCase{"tinted half-transparent texels",
                 "half",
                 {{"color", "ff0000ff"}},
                 Json::object(),
                 kWhite,
                 {30, 30},
                 QColor(128, 0, 0, 128)},
        // Two colours on the ramp: its black half shows the dark colour, its white half the light.
        TintCase{"dark on black texels",
                 "ramp",
                 {{"color", "ff8000ff"}, {"dark", "0040ff"}},
                 Json::object(),
                 kWhite,
                 {20, 30},
                 QColor(0, 64, 255)},
        TintCase{"light on white texels",
                 "ramp",
                 {{"color", "ff8000ff"}, {"dark", "0040ff"}},
                 Json::object(),
                 kWhite,
                 {44, 30},
                 QColor(255, 128, 0)},
        // White texels at alpha 128 keep only the light colour: (a − c) = 0.
        TintCase{"dark leaves white texels",
                 "half",
                 {{"color", "00ff00ff"}, {"dark", "ff0000"}},
                 Json::object(),
                 kWhite,
                 {30, 30},
                 QColor(0, 128, 0, 128)},
        // Slot alpha 0x80 scales the dark part too: 0x40 / 2, 0xff / 2.
        TintCase{"dark with alpha",
                 "ramp",
                 {{"color", "ffffff80"}, {"dark", "0040ff"}},
                 Json::object(),
                 kWhite,
                 {20, 30},
                 QColor(0, 32, 128, 128)}),
    [](const testing::TestParamInfo<TintCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A mesh is tinted like a region, and a steady tint is computed once, not per frame; white
// draws straight from the page.
TEST(PaintTest, MeshTintAndTintStore) {
  Json skeleton = oneRegion("white", {{"color", "4080ffff"}}, Json::object());
  skeleton["skins"][0]["attachments"]["s"]["white"] = {{"type", "mesh"},
                                                       {"uvs", {0, 0, 1, 0, 1, 1, 0, 1}},
                                                       {"triangles", {0, 1, 2, 2, 3, 0}},
                                                       {"vertices", {-16, 16, 16, 16, 16, -16, -16, -16}},
                                                       {"hull", 4}};
  SkeletonDrawable d(assetsFor(skeleton));
  const AtlasTextures& textures = *d.assets().textures;
  const QImage first = draw(d, Qt::transparent);
  EXPECT_TRUE(close(first.pixel(30, 30), QColor(64, 128, 255))) << std::hex << first.pixel(30, 30);
  const int computed = textures.tintsComputed();
  EXPECT_GE(computed, 1);
  draw(d, Qt::transparent);
  EXPECT_EQ(textures.tintsComputed(), computed);
  SkeletonDrawable white(assetsFor(oneRegion("white", Json::object(), Json::object())));
  const QImage plain = draw(white, Qt::transparent);
  EXPECT_TRUE(close(plain.pixel(30, 30), QColor(255, 255, 255)));
  EXPECT_EQ(white.assets().textures->tintsComputed(), 0);
}

// The rgba2 timeline keys light and dark colours; halfway between black and red dark colours,
// the ramp's black texels show (128, 0, 0), while its white texels keep the (white) light colour.
TEST(PaintTest, TwoColourTimelineDrivesTheDarkColour) {
  Json skeleton = oneRegion("ramp", {{"color", "ffffffff"}, {"dark", "000000"}}, Json::object());
  skeleton["animations"]["glow"]["slots"]["s"]["rgba2"] = {
      {{"time", 0}, {"light", "ffffffff"}, {"dark", "000000"}},
      {{"time", 1}, {"light", "ffffffff"}, {"dark", "ff0000"}}};
  SkeletonDrawable d(assetsFor(skeleton));
  d.animationState().setAnimationByName(0, "glow", false);
  d.update(0.5f);
  const Color dark = d.skeleton().findSlot("s")->darkColor;
  EXPECT_NEAR(dark.r, 0.5f, 1e-4);
  EXPECT_NEAR(dark.g, 0, 1e-6);
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.translate(32, 32);
  d.draw(painter, false);
  painter.end();
  EXPECT_TRUE(close(image.pixel(20, 30), QColor(128, 0, 0))) << std::hex << image.pixel(20, 30);
  EXPECT_TRUE(close(image.pixel(44, 30), QColor(255, 255, 255))) << std::hex << image.pixel(44, 30);
}

// A widget at an offset in a translucent window: what it draws lands at its place in the
// window's pixels, identical to the same drawing into an image of its own (the fast path draws
// both; QPainter's would differ by a few levels).
TEST(PaintTest, DrawsIntoAWidgetAtItsPlaceInTheWindow) {
  SkeletonDrawable drawable(assetsFor(oneRegion("ramp", Json::object(), {{"rotation", 21}})));
  const QImage expected = draw(drawable, Qt::transparent);

  class Canvas : public QWidget {
   public:
    Canvas(SkeletonDrawable& d, QWidget* parent) : QWidget(parent), _d(d) {}

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setClipRect(rect());
      painter.translate(32, 32);
      _d.draw(painter, false);
    }

   private:
    SkeletonDrawable& _d;
  };
  QWidget window;
  window.setAttribute(Qt::WA_TranslucentBackground);
  window.resize(120, 100);
  Canvas canvas(drawable, &window);
  canvas.setGeometry(37, 23, 64, 64);
  const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(shot.copy(37, 23, 64, 64), expected);
  QImage untouched(37, 100, QImage::Format_ARGB32_Premultiplied);
  untouched.fill(Qt::transparent);
  EXPECT_EQ(shot.copy(0, 0, 37, 100), untouched) << "drawn outside the widget";
}

// Skeletons drawn through DeferredFills (split between two threads) and drawn at once give the
// same pixels: overlapping, turned, mirrored, tinted and half-transparent, under a clip of two
// rectangles, with a draw only QPainter can make (another composition mode) in between.
TEST(PaintTest, DeferredFillsInTwoBandsMatchDrawingAtOnce) {
  SkeletonDrawable ramp(
      assetsFor(oneRegion("ramp", Json::object(), {{"rotation", 21}, {"scaleX", 3}, {"scaleY", 2.5}})));
  SkeletonDrawable tinted(assetsFor(
      oneRegion("white", {{"color", "ff8040c0"}}, {{"rotation", -33}, {"scaleX", 2.2}, {"scaleY", 2.2}})));
  SkeletonDrawable half(assetsFor(oneRegion("half", Json::object(), {{"scaleX", 4}, {"scaleY", 1.5}})));
  for (SkeletonDrawable* d : {&ramp, &tinted, &half}) d->update(0);
  const auto paint = [&](bool deferred) {
    QImage image(200, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setClipRegion(QRegion(10, 5, 180, 70) + QRegion(30, 90, 150, 60));
    std::optional<DeferredFills> fills;
    if (deferred) fills.emplace();
    int k = 0;
    for (SkeletonDrawable* d : {&ramp, &tinted, &half, &ramp, &tinted, &half}) {
      painter.save();
      painter.translate(30 + 30 * k, 40 + 25 * (k % 4));
      if (k == 3) painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
      d->draw(painter, k % 2 == 1);
      painter.restore();
      ++k;
    }
    fills.reset();
    return image;
  };
  const long before = DeferredFills::setParallelFrom(0);
  const QImage deferred = paint(true);
  DeferredFills::setParallelFrom(before);
  const QImage atOnce = paint(false);
  EXPECT_EQ(deferred, atOnce);
  long painted = 0;
  for (int y = 0; y < atOnce.height(); ++y) {
    for (int x = 0; x < atOnce.width(); ++x) painted += qAlpha(atOnce.pixel(x, y)) > 0 ? 1 : 0;
  }
  EXPECT_GT(painted, 8000);
}

}  // namespace
}  // namespace fluzz::skeleton
