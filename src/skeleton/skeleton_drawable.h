#pragma once

// Loading skeleton files once and drawing many animated instances of them.
//
//   auto drawable = SkeletonDrawable::load(atlasPath, jsonPath);   // shared, cached files
//   drawable->skeleton().setScale(0.03f, 0.03f);
//   drawable->animationState().setAnimationByName(0, "idle", true);
//   each frame: drawable->update(dt); drawable->draw(painter, mirror);

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include <QPainter>

#include "skeleton/animation_state.h"
#include "skeleton/draw_list.h"
#include "skeleton/painter_renderer.h"
#include "skeleton/skeleton.h"

namespace fluzz::skeleton {

// Everything loaded from one (atlas, skeleton JSON, scale): immutable and shared.
struct SkeletonAssets {
  std::shared_ptr<const Atlas> atlas;
  std::shared_ptr<const SkeletonData> data;
  std::shared_ptr<const AtlasTextures> textures;
};

// Process-wide cache: each (atlas path, json path, scale) is parsed once, and each atlas file's
// page images are loaded once whatever JSON uses them. Thread-safe.
class SkeletonCache {
 public:
  static SkeletonCache& instance();

  // Throws SkeletonError (naming the file and the element) when a file is missing or bad; a
  // failed load is not cached.
  std::shared_ptr<const SkeletonAssets> load(const std::string& atlasPath, const std::string& jsonPath,
                                             float scale = 1.0f);
  void clear();
  // Number of skeleton JSON files and atlas files parsed so far (for checking the sharing).
  int jsonLoads() const;
  int atlasLoads() const;

 private:
  mutable std::mutex _mutex;
  std::map<std::tuple<std::string, std::string, float>, std::shared_ptr<const SkeletonAssets>> _assets;
  std::map<std::string, std::pair<std::shared_ptr<const Atlas>, std::shared_ptr<const AtlasTextures>>>
      _atlases;
  int _jsonLoads = 0;
  int _atlasLoads = 0;
};

// One animated instance: its own skeleton and animation state over shared assets. Creating one
// costs a few small allocations (bones, slots).
class SkeletonDrawable {
 public:
  explicit SkeletonDrawable(std::shared_ptr<const SkeletonAssets> assets);
  // Through SkeletonCache::instance(); throws SkeletonError.
  static std::unique_ptr<SkeletonDrawable> load(const std::string& atlasPath, const std::string& jsonPath,
                                                float scale = 1.0f);

  Skeleton& skeleton() { return _skeleton; }
  const Skeleton& skeleton() const { return _skeleton; }
  AnimationState& animationState() { return _state; }
  const SkeletonData& data() const { return *_assets->data; }
  const SkeletonAssets& assets() const { return *_assets; }

  // Advances the animation state by dt seconds, applies it and updates world transforms. With
  // nothing playing the pose is the setup pose: once posed, it is kept until the skeleton's own
  // place, scale, colour or skin changes.
  void update(float dt);
  // Draws the current pose with the skeleton origin at the painter's origin (format y up shown
  // as y down); mirror flips horizontally. Returns the number of draw commands not clipped away.
  int draw(QPainter& painter, bool mirror = false);
  // The draw list of the current pose (valid until the next draw or buildDrawList call).
  const DrawList& buildDrawList();

  // Box (skeleton space, y up, including the skeleton's scale) of the named animation played
  // with the current skin; cached per file. Throws SkeletonError for an unknown animation.
  Bounds animationBounds(std::string_view animation) const;

 private:
  std::shared_ptr<const SkeletonAssets> _assets;
  Skeleton _skeleton;
  AnimationState _state;
  DrawList _drawList;
  // What the setup pose last posed with nothing playing depended on; empty while something plays.
  struct Resting {
    float x, y, scaleX, scaleY;
    Color color;
    const Skin* skin;
    bool operator==(const Resting&) const = default;
  };
  std::optional<Resting> _resting;
};

}  // namespace fluzz::skeleton
