// skeleton_probe --atlas A --json J [--skin S] --animation NAME --times 0,0.1,...
//                [--render OUT.png] [--mirror]
//
// For each time, plays NAME once (not looping) on track 0 of a fresh animation state over a
// fresh skeleton at the origin with scale 1, and prints one JSON line per bone:
//   {"bone":"root","time":0.1,"x":..,"y":..,"a":..,"b":..,"c":..,"d":..}
// in the format's own space (y up). --render draws the pose at the last time into a PNG just
// large enough to hold it. Exit status: 0 done, 1 bad input (message on stderr), 2 bad usage.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <nlohmann/json.hpp>

#include "skeleton/animation_state.h"
#include "skeleton/draw_list.h"
#include "skeleton/painter_renderer.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_error.h"

namespace sk = fluzz::skeleton;

namespace {

// Poses one skeleton at each requested time and reports where its bones end up. main fills an
// Options, loads the atlas first because the skeleton data is loaded against it, then walks the
// times in the order given. Each time gets its own skeleton and animation state, so no pose
// depends on an earlier one and times may repeat or go backwards. Bone lines go to stdout and
// messages to stderr, which keeps the output parseable. The skeleton of the last time outlives the
// loop, so render draws the very pose that was printed last.
struct Options {
  std::string atlas, json, skin, animation, render;
  std::vector<float> times;
  bool mirror = false;
};

int usage(const std::string& problem) {
  std::fprintf(stderr,
               "skeleton_probe: %s\nusage: skeleton_probe --atlas A --json J [--skin S] --animation NAME "
               "--times 0,0.1,... [--render OUT.png] [--mirror]\n",
               problem.c_str());
  return 2;
}

// Appends to out, so a repeated --times adds to the list. An empty item, as in "0,,1", makes stof
// throw and fails the parse, while a single trailing comma yields no extra item.
bool parseTimes(const std::string& text, std::vector<float>& out) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    try {
      size_t used = 0;
      const float t = std::stof(item, &used);
      // stof stops at the first character it can't use: "1x" gives used 1 against size 2 and is
      // refused. It also accepts "nan" and "inf", hence the finite check.
      if (used != item.size() || !std::isfinite(t) || t < 0) return false;
      out.push_back(t);
    } catch (const std::exception&) {
      return false;
    }
  }
  return !out.empty();
}

void pose(sk::Skeleton& skeleton, const sk::Animation& animation, float time) {
  sk::AnimationState state(skeleton.sharedData());
  state.setAnimation(0, animation, false);
  state.update(time);
  state.apply(skeleton);
  // Must come last: main prints the world values of the bones, which have to follow from the pose
  // just applied.
  skeleton.updateWorldTransform();
}

int render(const Options& o, const sk::Atlas& atlas, const sk::Skeleton& skeleton) {
  const auto textures = sk::AtlasTextures::load(atlas);
  sk::DrawList list;
  sk::buildDrawList(skeleton, list);
  sk::Bounds b = list.bounds();
  // A pose with nothing to draw still gives an image: 1 + 2 * 4 = 9 pixels each way.
  if (b.empty()) b = {0, 0, 1, 1};
  const int margin = 4;
  // Sizes are capped at 4096, so a larger drawing is cropped, not scaled.
  const int w = std::clamp(static_cast<int>(std::ceil(b.width)) + 2 * margin, 1, 4096);
  const int h = std::clamp(static_cast<int>(std::ceil(b.height)) + 2 * margin, 1, 4096);
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // This block ends the painter before the image is saved.
    QPainter painter(&image);
    // Skeleton origin placed so that the box (y up) fits; mirrored drawings flip around it.
    const double originX = o.mirror ? margin + b.x + b.width : margin - b.x;
    // With b.x = -30 and width 100, the plain origin is 34 and the left edge lands at 4; mirrored
    // it is 74, and the right edge, 70, lands at 4.
    painter.translate(originX, margin + b.y + b.height);
    sk::drawSkeleton(painter, list, *textures, o.mirror);
  }
  if (!image.save(QString::fromStdString(o.render), "PNG")) {
    std::fprintf(stderr, "skeleton_probe: cannot write %s\n", o.render.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the following argument and moves i past it; at the end of the line it returns false
    // and consumes nothing.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string times;
    if (arg == "--mirror") {
      o.mirror = true;
    } else if ((arg == "--atlas" && value(o.atlas)) || (arg == "--json" && value(o.json)) ||
               (arg == "--skin" && value(o.skin)) || (arg == "--animation" && value(o.animation)) ||
               (arg == "--render" && value(o.render))) {
    } else if (arg == "--times" && value(times)) {
      if (!parseTimes(times, o.times)) return usage("--times needs non-negative numbers separated by commas");
    } else {
      // An option whose value is missing also ends here, since value() returned false.
      return usage("unexpected argument '" + arg + "'");
    }
  }
  if (o.atlas.empty() || o.json.empty() || o.animation.empty() || o.times.empty()) {
    return usage("--atlas, --json, --animation and --times are required");
  }

  try {
    const auto atlas = sk::Atlas::load(o.atlas);
    const auto data = sk::SkeletonData::load(o.json, atlas, 1.0f);
    const sk::Animation* animation = data->findAnimation(o.animation);
    if (!animation) throw sk::SkeletonError(o.json + ": no animation named '" + o.animation + "'");
    const sk::Skin* skin = nullptr;
    if (!o.skin.empty()) {
      skin = data->findSkin(o.skin);
      if (!skin) throw sk::SkeletonError(o.json + ": no skin named '" + o.skin + "'");
    }
    auto fresh = [&] {
      auto s = std::make_unique<sk::Skeleton>(data);
      if (skin) s->setSkin(skin);
      return s;
    };
    // Never null at the render call, because an empty list of times was refused above.
    std::unique_ptr<sk::Skeleton> last;
    for (float t : o.times) {
      auto skeleton = fresh();
      pose(*skeleton, *animation, t);
      for (const sk::Bone& b : skeleton->bones()) {
        const nlohmann::ordered_json line = {{"bone", b.name()}, {"time", t}, {"x", b.worldX},
                                             {"y", b.worldY},    {"a", b.a},  {"b", b.b},
                                             {"c", b.c},         {"d", b.d}};
        std::cout << line.dump() << '\n';
      }
      last = std::move(skeleton);
    }
    std::cout.flush();
    if (!o.render.empty()) return render(o, *atlas, *last);
  } catch (const sk::SkeletonError& e) {
    std::fprintf(stderr, "skeleton_probe: %s\n", e.what());
    return 1;
  }
  return 0;
}
