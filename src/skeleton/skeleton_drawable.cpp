/*
 * Shares loaded skeleton files between animated instances and poses, draws and measures each
 * instance. The cache hands out reference-counted assets under one mutex; an instance keeps its
 * own skeleton, animation state and draw list over them. Each frame, update must come before draw,
 * because draw builds its list from whatever pose the skeleton holds.
 */
#include "skeleton/skeleton_drawable.h"

#include "skeleton/skeleton_error.h"

namespace fluzz::skeleton {

SkeletonCache& SkeletonCache::instance() {
  static SkeletonCache cache;
  return cache;
}

std::shared_ptr<const SkeletonAssets> SkeletonCache::load(const std::string& atlasPath,
                                                          const std::string& jsonPath, float scale) {
  // Held through the parsing too, so two threads asking for the same files cannot both load them;
  // other loads wait meanwhile.
  std::lock_guard lock(_mutex);
  const auto key = std::make_tuple(atlasPath, jsonPath, scale);
  if (const auto it = _assets.find(key); it != _assets.end()) return it->second;

  auto atlasIt = _atlases.find(atlasPath);
  if (atlasIt == _atlases.end()) {
    auto atlas = Atlas::load(atlasPath);
    auto textures = AtlasTextures::load(*atlas);
    ++_atlasLoads;
    // Stored before the JSON is parsed, so if that throws, a retry reuses this atlas.
    atlasIt = _atlases.emplace(atlasPath, std::make_pair(std::move(atlas), std::move(textures))).first;
  }
  auto assets = std::make_shared<SkeletonAssets>();
  assets->atlas = atlasIt->second.first;
  assets->textures = atlasIt->second.second;
  assets->data = SkeletonData::load(jsonPath, assets->atlas, scale);
  ++_jsonLoads;
  _assets.emplace(key, assets);
  return assets;
}

// Existing drawables keep their assets through their own shared pointers; the load counters are
// not reset.
void SkeletonCache::clear() {
  std::lock_guard lock(_mutex);
  _assets.clear();
  _atlases.clear();
}

int SkeletonCache::jsonLoads() const {
  std::lock_guard lock(_mutex);
  return _jsonLoads;
}

int SkeletonCache::atlasLoads() const {
  std::lock_guard lock(_mutex);
  return _atlasLoads;
}

// The skeleton and state read _assets, so it must stay declared before them.
SkeletonDrawable::SkeletonDrawable(std::shared_ptr<const SkeletonAssets> assets)
    : _assets(std::move(assets)), _skeleton(_assets->data), _state(_assets->data) {}

std::unique_ptr<SkeletonDrawable> SkeletonDrawable::load(const std::string& atlasPath,
                                                         const std::string& jsonPath, float scale) {
  return std::make_unique<SkeletonDrawable>(SkeletonCache::instance().load(atlasPath, jsonPath, scale));
}

void SkeletonDrawable::update(float dt) {
  _state.update(dt);
  if (_state.isIdle()) {
    const Resting now{_skeleton.x,      _skeleton.y,     _skeleton.scaleX,
                      _skeleton.scaleY, _skeleton.color, _skeleton.skin()};
    if (_resting == now) return;
    _resting = now;
  } else {
    // Forgetting the resting pose makes the next idle update pose the skeleton again.
    _resting.reset();
  }
  _state.apply(_skeleton);
  _skeleton.updateWorldTransform();
}

const DrawList& SkeletonDrawable::buildDrawList() {
  _drawList.clear();
  skeleton::buildDrawList(_skeleton, _drawList);
  return _drawList;
}

int SkeletonDrawable::draw(QPainter& painter, bool mirror) {
  buildDrawList();
  return drawSkeleton(painter, _drawList, *_assets->textures, mirror);
}

Bounds SkeletonDrawable::animationBounds(std::string_view animation) const {
  const Skin* skin = _skeleton.skin();
  Bounds b =
      _assets->data->animationBounds(skin ? std::string_view(skin->name()) : std::string_view(), animation);
  // Scaling an empty box (width -1) and swapping its edges would make it look non-empty.
  if (b.empty()) return b;
  float x0 = b.x * _skeleton.scaleX, x1 = (b.x + b.width) * _skeleton.scaleX;
  float y0 = b.y * _skeleton.scaleY, y1 = (b.y + b.height) * _skeleton.scaleY;
  // A negative scale reverses the edges: x 10, width 30 at scaleX -2 gives -20 and -80, swapped to
  // x -80, width 60.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace fluzz::skeleton
