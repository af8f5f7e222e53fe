// A skeleton from a downloaded archive: the input is atlas text, a NUL byte, then the skeleton
// JSON (without a NUL the whole input is the JSON, read without an atlas). What the reader
// accepts must be safe to pose and animate: every skin and animation is applied over a few
// frames and the draw list built, as a pet on screen would.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "skeleton/animation_state.h"
#include "skeleton/atlas.h"
#include "skeleton/draw_list.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_data.h"
#include "skeleton/skeleton_error.h"

using namespace fluzz::skeleton;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<const Atlas> atlas;
  std::string_view json = input;
  if (const auto nul = input.find('\0'); nul != std::string_view::npos) {
    json = input.substr(nul + 1);
    try {
      atlas = Atlas::parse(input.substr(0, nul), "fuzz.atlas.txt");
    } catch (const SkeletonError&) {
      return 0;
    }
  }
  std::shared_ptr<const SkeletonData> skeletonData;
  try {
    skeletonData = SkeletonData::parse(json, "fuzz.json", atlas, 0.5f);
  } catch (const SkeletonError&) {
    return 0;
  }

  Skeleton skeleton(skeletonData);
  AnimationState state(skeletonData);
  DrawList drawList;
  skeleton.updateWorldTransform();
  buildDrawList(skeleton, drawList);
  for (const auto& skin : skeletonData->skins()) {
    skeleton.setSkin(skin.get());
    skeleton.setToSetupPose();
    for (const auto& animation : skeletonData->animations()) {
      state.setAnimation(0, *animation, true);
      state.addAnimation(1, *animation, false, 0.05f);
      for (int frame = 0; frame < 4; ++frame) {
        state.update(0.07f);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        drawList.clear();
        buildDrawList(skeleton, drawList);
      }
      state.setEmptyAnimations(0.1f);
    }
  }
  return 0;
}
