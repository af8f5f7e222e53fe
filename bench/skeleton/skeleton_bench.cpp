// Skeleton runtime benchmarks.
//
// BM_UpdateApply40Bones: update + apply + world transforms of a 40-bone skeleton with 3 looping
// tracks (all bones keyed with Bézier rotation and linear translation; 10 bones layered on
// track 1; colours, attachment switches and a mesh deform on track 2). The counter
// allocs_per_frame counts calls of the global operator new during the timed loop.
//
// BM_UpdateRig: update + apply + world transforms of a rig of 60-120 bones under one looping
// animation, with four two-bone IK legs, two one-bone IK aims, a tail of 16 bones on an open
// weighted path (chain rotation), treads of 24 bones on a closed path (tangent, percent spacing,
// keyed position) and the rest plain bones, every bone keyed with a Bézier rotation. Reported
// per frame with ns_per_bone and allocs_per_frame.
//
// BM_DrawPet256: draws a generated pet (26 region parts of 20-60 px, one 16-vertex weighted
// mesh) at half scale into a 256 x 256 ARGB image, including building the draw list. The
// Tinted / TintFading / TwoColour variants draw it under a steady tint, a tint that changes
// every frame, and a steady light + dark tint. With
// FLUZZ_BENCH_ATLAS and FLUZZ_BENCH_JSON (and FLUZZ_BENCH_ANIMATION) set, BM_DrawFile256 draws
// that skeleton instead.
//
// BM_FillQuad/N: the triangle rasteriser alone, filling 200 x 200 texels (a noisy opaque disc
// with a soft edge) as two triangles into a 256 x 256 image, placed as pet parts are: upright at
// 1.6 and 2.5 texels per pixel, turned 3 degrees, sheared a little (as weighted meshes are),
// turned 15 degrees, and near one texel a pixel as pets on the desktop mostly are: upright at
// 1.03, mirrored at 0.97. Reported with ns_per_pixel.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>
#include <nlohmann/json.hpp>

#include "skeleton/skeleton_drawable.h"
#include "skeleton/triangle_raster.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

namespace sk = fluzz::skeleton;
using Json = nlohmann::json;

constexpr int kBones = 40;
constexpr int kRegions = 8;

std::string atlasText() {
  std::string text = "pet.png\nsize: 512, 512\nfilter: Linear, Linear\n";
  for (int i = 0; i < kRegions; ++i) {
    text += "part" + std::to_string(i) + "\nbounds: " + std::to_string((i % 4) * 128) + ", " +
            std::to_string((i / 4) * 128) + ", 120, 100\n";
    if (i % 3 == 2) text += "rotate: 90\n";
  }
  text += "mesh\nbounds: 0, 256, 200, 200\n";
  return text;
}

QImage pageImage() {
  QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  for (int i = 0; i < kRegions; ++i) {
    p.setBrush(QColor::fromHsv(i * 40, 200, 220));
    p.drawEllipse((i % 4) * 128, (i / 4) * 128, 120, 120);
  }
  p.setBrush(QColor(240, 200, 160));
  p.drawRoundedRect(0, 256, 200, 200, 40, 40);
  return image;
}

Json curveKey(float time, const char* field, float value, bool bezier) {
  Json k = {{"time", time}, {field, value}};
  if (bezier) k["curve"] = {time + 0.1, value, time + 0.3, value + 10};
  return k;
}

std::string skeletonJson(bool constraints = false) {
  Json bones = Json::array({{{"name", "root"}}});
  for (int i = 1; i < kBones; ++i) {
    bones.push_back({{"name", "b" + std::to_string(i)},
                     {"parent", i == 1 ? "root" : "b" + std::to_string(i / 2)},
                     {"x", 12 + i % 5},
                     {"y", (i % 3) * 4},
                     {"rotation", (i * 37) % 360},
                     {"length", 20}});
  }
  Json slotArray = Json::array(), attachments = Json::object();
  for (int i = 0; i < 26; ++i) {
    const std::string name = "s" + std::to_string(i), part = "part" + std::to_string(i % kRegions);
    slotArray.push_back(
        {{"name", name}, {"bone", "b" + std::to_string(1 + i % (kBones - 1))}, {"attachment", part}});
    attachments[name][part] = {
        {"width", 20 + (i * 7) % 40}, {"height", 20 + (i * 11) % 40}, {"rotation", i * 13}};
    attachments[name]["part" + std::to_string((i + 1) % kRegions)] = {{"width", 30}, {"height", 30}};
  }
  // A 4 x 4 grid mesh weighted between two bones.
  Json uvs = Json::array(), vertices = Json::array(), triangles = Json::array();
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      uvs.push_back(x / 3.0);
      uvs.push_back(y / 3.0);
      const float w = x / 3.0f;
      for (const Json& v : Json::array({2, 1, x * 10, -y * 10, 1 - w, 2, x * 10 - 5, -y * 10, w}))
        vertices.push_back(v);
      if (x < 3 && y < 3) {
        const int i = y * 4 + x;
        for (int t : {i, i + 1, i + 5, i + 5, i + 4, i}) triangles.push_back(t);
      }
    }
  }
  slotArray.push_back({{"name", "face"}, {"bone", "root"}, {"attachment", "mesh"}});
  attachments["face"]["mesh"] = {
      {"type", "mesh"}, {"uvs", uvs}, {"vertices", vertices}, {"triangles", triangles}, {"hull", 12}};

  Json walk = Json::object(), wave = Json::object();
  for (int i = 1; i < kBones; ++i) {
    const std::string b = "b" + std::to_string(i);
    walk[b]["rotate"] = {curveKey(0, "value", 0, true), curveKey(0.5, "value", 20, true),
                         curveKey(1, "value", 0, false)};
    walk[b]["translate"] = {
        {{"time", 0}, {"x", 0}, {"y", 0}}, {{"time", 0.5}, {"x", 3}, {"y", 2}}, {{"time", 1}, {"x", 0}}};
    if (i % 4 == 0) {
      wave[b]["rotate"] = {curveKey(0, "value", 0, true),
                           {{"time", 0.4}, {"value", 30}, {"curve", "stepped"}},
                           curveKey(0.8, "value", 0, false)};
    }
  }
  Json blinkSlots = Json::object();
  for (int i = 0; i < 5; ++i) {
    blinkSlots["s" + std::to_string(i)]["rgba"] = {{{"time", 0}, {"color", "ffffffff"}},
                                                   {{"time", 0.5}, {"color", "ff8080c0"}}};
  }
  blinkSlots["s6"]["attachment"] = {{{"time", 0}, {"name", "part6"}}, {{"time", 0.3}, {"name", "part7"}}};
  Json deform = Json::array(
      {{{"time", 0}}, {{"time", 0.6}, {"offset", 0}, {"vertices", Json::array({3, 3, 3, 3, 3, 3})}}});
  Json animations = {{"walk", {{"bones", walk}}},
                     {"wave", {{"bones", wave}}},
                     {"blink",
                      {{"slots", blinkSlots},
                       {"attachments", {{"default", {{"face", {{"mesh", {{"deform", deform}}}}}}}}}}}};
  Json root = {{"skeleton", {{"spine", "4.2.0"}, {"width", 200}, {"height", 200}}},
               {"bones", bones},
               {"slots", slotArray},
               {"skins", Json::array({{{"name", "default"}, {"attachments", attachments}}})},
               {"animations", animations}};
  if (constraints) {
    // Two two-bone IK chains (b4 is a child of b2, b10 of b5) and a transform constraint.
    root["ik"] = Json::array({{{"name", "leg"}, {"bones", {"b2", "b4"}}, {"target", "b3"}},
                              {{"name", "arm"}, {"order", 1}, {"bones", {"b5", "b10"}}, {"target", "b7"}}});
    root["transform"] = Json::array(
        {{{"name", "copy"}, {"order", 2}, {"bones", {"b20"}}, {"target", "b6"}, {"mixRotate", 0.5}}});
  }
  return root.dump();
}

std::shared_ptr<const sk::SkeletonAssets> makePet(bool constraints) {
  auto a = std::make_shared<sk::SkeletonAssets>();
  a->atlas = sk::Atlas::parse(atlasText(), "pet.atlas.txt");
  a->data = sk::SkeletonData::parse(skeletonJson(constraints), "pet.json", a->atlas);
  a->textures = sk::AtlasTextures::fromImages(*a->atlas, {pageImage()});
  return a;
}

std::shared_ptr<const sk::SkeletonAssets> generatedPet() {
  static const auto assets = makePet(false);
  return assets;
}

void BM_UpdateApply40Bones(benchmark::State& state) {
  static const auto withConstraints = makePet(true);
  sk::SkeletonDrawable pet(state.range(0) ? withConstraints : generatedPet());
  auto& anim = pet.animationState();
  anim.setAnimationByName(0, "walk", true);
  anim.setAnimationByName(1, "wave", true);
  anim.setAnimationByName(2, "blink", true);
  for (int i = 0; i < 120; ++i) pet.update(1 / 60.0f);  // grow every buffer once
  long before = gAllocations.load();
  for (auto _ : state) {
    pet.update(1 / 60.0f);
    benchmark::DoNotOptimize(pet.skeleton().bones().back().worldX);
  }
  const long allocations = gAllocations.load() - before;
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["bones"] = static_cast<double>(pet.skeleton().bones().size());
}
// Argument 1: the same skeleton with two two-bone IK chains and a transform constraint.
BENCHMARK(BM_UpdateApply40Bones)->Arg(0)->Arg(1);

// A rig of `total` bones (at least 60): legs with two-bone IK, aims with one-bone IK, a tail on
// an open weighted path and treads on a closed path; the rest are plain bones under the body.
std::string rigJson(int total) {
  Json bones =
      Json::array({{{"name", "root"}}, {{"name", "body"}, {"parent", "root"}, {"y", 60}, {"length", 40}}});
  Json ik = Json::array(), path = Json::array();
  const auto bone = [&](const std::string& name, const std::string& parent, float x, float y, float rotation,
                        float length) {
    bones.push_back(
        {{"name", name}, {"parent", parent}, {"x", x}, {"y", y}, {"rotation", rotation}, {"length", length}});
  };
  for (int leg = 0; leg < 4; ++leg) {
    const std::string n = std::to_string(leg);
    bone("thigh" + n, "body", -30 + leg * 20, -5, -90, 30);
    bone("shin" + n, "thigh" + n, 30, 0, 10, 28);
    bone("foot" + n, "root", -30 + leg * 20 + 5, 8, 0, 0);
    ik.push_back({{"name", "leg" + n},
                  {"bones", {"thigh" + n, "shin" + n}},
                  {"target", "foot" + n},
                  {"bendPositive", leg % 2 == 0}});
  }
  for (int aim = 0; aim < 2; ++aim) {
    const std::string n = std::to_string(aim);
    bone("eye" + n, "body", 30, 10 + aim * 8, 0, 6);
    bone("look" + n, "root", 120, 90 + aim * 10, 0, 0);
    ik.push_back({{"name", "aim" + n}, {"order", 1}, {"bones", {"eye" + n}}, {"target", "look" + n}});
  }
  std::string parent = "body";
  for (int i = 0; i < 16; ++i) {
    bone("tail" + std::to_string(i), parent, i == 0 ? -40 : 8, 0, i == 0 ? 180 : 0, 8);
    parent = "tail" + std::to_string(i);
  }
  for (int i = 0; i < 24; ++i) bone("tread" + std::to_string(i), "root", 0, 0, 0, 6);
  Json tail = Json::array(), treads = Json::array();
  for (int i = 0; i < 16; ++i) tail.push_back("tail" + std::to_string(i));
  for (int i = 0; i < 24; ++i) treads.push_back("tread" + std::to_string(i));
  path.push_back(
      {{"name", "tail"}, {"order", 2}, {"bones", tail}, {"target", "tailPath"}, {"rotateMode", "chain"}});
  path.push_back({{"name", "treads"},
                  {"order", 3},
                  {"bones", treads},
                  {"target", "treadPath"},
                  {"spacingMode", "percent"},
                  {"spacing", 1.0 / 24}});
  const int fixed = static_cast<int>(bones.size());
  for (int i = fixed; i < total; ++i)
    bone("hair" + std::to_string(i),
         i == fixed || i % 3 == 0 ? std::string("body") : "hair" + std::to_string(i - 1), 6, 2, 15, 6);
  // Tail path: 6 points over the body's back, each vertex weighted to body (and its first hair).
  Json tailVertices = Json::array();
  for (int k = 0; k < 18; ++k) {
    const float x = -40 - k * 8.0f, y = 10 * std::sin(k * 0.7f);
    for (const Json& v : Json::array({1, 1, x, y - 60, 1})) tailVertices.push_back(v);
  }
  // Treads: a closed loop of 4 points around a 120 x 30 box, unweighted on root.
  const Json treadVertices = {-70, 0,  -60, -15, -50, -15, 50,  -15, 60,  -15, 70,  0,
                              70,  15, 60,  15,  50,  15,  -50, 15,  -60, 15,  -70, 0};
  Json slotList = Json::array({{{"name", "tailPath"}, {"bone", "root"}, {"attachment", "tailPath"}},
                               {{"name", "treadPath"}, {"bone", "root"}, {"attachment", "treadPath"}}});
  Json skin = {{"tailPath",
                {{"tailPath",
                  {{"type", "path"},
                   {"vertexCount", 18},
                   {"vertices", tailVertices},
                   {"lengths", Json::array({40, 80, 120, 160, 200})}}}}},
               {"treadPath",
                {{"treadPath",
                  {{"type", "path"},
                   {"closed", true},
                   {"vertexCount", 12},
                   {"vertices", treadVertices},
                   {"lengths", Json::array({60, 120, 180, 240})}}}}}};
  Json keyed = Json::object();
  for (size_t i = 1; i < bones.size(); ++i) {
    const std::string name = bones[i]["name"];
    if (name.rfind("foot", 0) == 0 || name.rfind("look", 0) == 0) {
      keyed[name]["translate"] = {
          {{"time", 0}, {"x", 0}, {"y", 0}, {"curve", {0.3, 0, 0.6, 0, 0.3, 0, 0.6, 10}}},
          {{"time", 0.6}, {"x", 10}, {"y", 10}},
          {{"time", 1.2}, {"x", 0}, {"y", 0}}};
    } else {
      keyed[name]["rotate"] = {curveKey(0, "value", 0, true), curveKey(0.6, "value", 12, true),
                               curveKey(1.2, "value", 0, false)};
    }
  }
  Json run = {
      {"bones", keyed},
      {"path", {{"treads", {{"position", {{{"time", 0}, {"value", 0}}, {{"time", 1.2}, {"value", 1}}}}}}}}};
  Json root = {{"skeleton", {{"spine", "4.2.0"}, {"width", 300}, {"height", 200}}},
               {"bones", bones},
               {"slots", slotList},
               {"ik", ik},
               {"path", path},
               {"skins", Json::array({{{"name", "default"}, {"attachments", skin}}})},
               {"animations", {{"run", run}}}};
  return root.dump();
}

void BM_UpdateRig(benchmark::State& state) {
  static const auto atlas = sk::Atlas::parse(atlasText(), "pet.atlas.txt");
  auto assets = std::make_shared<sk::SkeletonAssets>();
  assets->atlas = atlas;
  assets->data = sk::SkeletonData::parse(rigJson(static_cast<int>(state.range(0))), "rig.json", atlas);
  assets->textures = sk::AtlasTextures::fromImages(*atlas, {pageImage()});
  sk::SkeletonDrawable rig(assets);
  rig.animationState().setAnimationByName(0, "run", true);
  for (int i = 0; i < 120; ++i) rig.update(1 / 60.0f);  // grow every buffer once
  const long before = gAllocations.load();
  for (auto _ : state) {
    rig.update(1 / 60.0f);
    benchmark::DoNotOptimize(rig.skeleton().bones().back().worldX);
  }
  const long allocations = gAllocations.load() - before;
  const double bones = static_cast<double>(rig.skeleton().bones().size());
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["bones"] = bones;
  state.counters["ns_per_bone"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * bones,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Argument: the number of bones.
BENCHMARK(BM_UpdateRig)->Arg(64)->Arg(96)->Arg(120);

// tint: called before every frame (may change the skeleton's colour); null = none.
void drawLoop(benchmark::State& state, sk::SkeletonDrawable& pet, float scale,
              void (*tint)(sk::SkeletonDrawable&, long) = nullptr) {
  QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
  pet.skeleton().setScale(scale, scale);
  pet.update(0.25f);
  int drawn = 0;
  long frame = 0;
  for (auto _ : state) {
    if (tint) tint(pet, frame++);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(128, 200);
    drawn = pet.draw(painter, false);
  }
  state.counters["commands"] = drawn;
}

void BM_DrawPet256(benchmark::State& state) {
  sk::SkeletonDrawable pet(generatedPet());
  pet.animationState().setAnimationByName(0, "walk", true);
  drawLoop(state, pet, 0.5f);
}
BENCHMARK(BM_DrawPet256)->Unit(benchmark::kMicrosecond);

// The same pet under a steady non-white tint (every part tinted; tinted texels are reused).
void BM_DrawPet256Tinted(benchmark::State& state) {
  sk::SkeletonDrawable pet(generatedPet());
  pet.animationState().setAnimationByName(0, "walk", true);
  drawLoop(state, pet, 0.5f, [](sk::SkeletonDrawable& p, long) {
    p.skeleton().color = {1.0f, 0.6f, 0.6f, 1};
  });
}
BENCHMARK(BM_DrawPet256Tinted)->Unit(benchmark::kMicrosecond);

// A tint that changes every frame (a colour fade): every part's texels are tinted anew.
void BM_DrawPet256TintFading(benchmark::State& state) {
  sk::SkeletonDrawable pet(generatedPet());
  pet.animationState().setAnimationByName(0, "walk", true);
  drawLoop(state, pet, 0.5f, [](sk::SkeletonDrawable& p, long frame) {
    p.skeleton().color = {1.0f, static_cast<float>(frame % 256) / 255.0f,
                          static_cast<float>((frame / 256) % 256) / 255.0f, 1};
  });
}
BENCHMARK(BM_DrawPet256TintFading)->Unit(benchmark::kMicrosecond);

// Two-colour tint on every part (light and dark), steady.
void BM_DrawPet256TwoColour(benchmark::State& state) {
  sk::SkeletonDrawable pet(generatedPet());
  pet.animationState().setAnimationByName(0, "walk", true);
  drawLoop(state, pet, 0.5f, [](sk::SkeletonDrawable& p, long) {
    for (sk::Slot& s : p.skeleton().slotList()) s.darkColor = {0.2f, 0.1f, 0.3f, 1};
  });
}
BENCHMARK(BM_DrawPet256TwoColour)->Unit(benchmark::kMicrosecond);

void BM_DrawFile256(benchmark::State& state) {
  const char* atlas = std::getenv("FLUZZ_BENCH_ATLAS");
  const char* json = std::getenv("FLUZZ_BENCH_JSON");
  if (!atlas || !json) {
    state.SkipWithError("set FLUZZ_BENCH_ATLAS and FLUZZ_BENCH_JSON to draw a skeleton file");
    return;
  }
  auto pet = sk::SkeletonDrawable::load(atlas, json);
  if (const char* name = std::getenv("FLUZZ_BENCH_ANIMATION"))
    pet->animationState().trySetAnimation(0, name, true);
  const sk::Bounds b =
      pet->animationBounds(pet->data().animations().empty() ? "" : pet->data().animations()[0]->name());
  const float fit = b.empty() ? 1.0f : 200.0f / std::max(b.width, b.height);
  drawLoop(state, *pet, fit);
}
BENCHMARK(BM_DrawFile256)->Unit(benchmark::kMicrosecond);

QImage discTexture() {
  QImage t(232, 204, QImage::Format_ARGB32);  // room to the right and below, as atlas pages have
  unsigned noise = 12345;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      noise = noise * 1103515245u + 12345u;
      const double r = std::hypot(x - 99.5, y - 99.5);
      const int a = r < 90 ? 255 : r < 98 ? static_cast<int>((98 - r) * 32) : 0;
      t.setPixel(x, y, qRgba(120 + (noise >> 28), 80 + ((noise >> 20) & 15), 60, a));
    }
  }
  return t.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void BM_FillQuad(benchmark::State& state) {
  const QTransform placements[] = {
      QTransform().translate(128, 128).scale(1 / 1.6, 1 / 1.6).translate(-100, -100),
      QTransform().translate(128, 128).scale(1 / 2.5, 1 / 2.5).translate(-100, -100),
      QTransform().translate(128, 128).rotate(3).scale(1 / 1.6, 1 / 1.6).translate(-100, -100),
      QTransform(1 / 1.6, 0.02, -0.03, 1 / 1.6, 0, 0) * QTransform::fromTranslate(64, 64),
      QTransform().translate(128, 128).rotate(15).scale(1 / 1.6, 1 / 1.6).translate(-100, -100),
      QTransform().translate(128, 128).scale(1 / 1.03, 1 / 1.03).translate(-100, -100),
      QTransform().translate(128, 128).scale(-1 / 0.97, 1 / 0.97).translate(-100, -100),
  };
  const QTransform& toDevice = placements[state.range(0)];
  const QImage texture = discTexture();
  QImage target(256, 256, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::transparent);
  const QRect all = target.rect();
  const QRect area(0, 0, 200, 200);
  const QPolygonF c = toDevice.map(QPolygonF(QRectF(area)));
  const float a[6] = {float(c[0].x()), float(c[0].y()), float(c[1].x()),
                      float(c[1].y()), float(c[2].x()), float(c[2].y())};
  const float b[6] = {float(c[0].x()), float(c[0].y()), float(c[2].x()),
                      float(c[2].y()), float(c[3].x()), float(c[3].y())};
  const sk::RasterSource source{&texture, area};
  const QTransform toTexel = toDevice.inverted();
  long pixels = 0;
  for (auto _ : state) {
    sk::TriangleRaster raster(target, {&all, 1});
    pixels = raster.fill(a, toTexel, source, 256, sk::BlendMode::Normal) +
             raster.fill(b, toTexel, source, 256, sk::BlendMode::Normal);
    benchmark::DoNotOptimize(target.bits());
  }
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillQuad)->DenseRange(0, 6);

}  // namespace

BENCHMARK_MAIN();
