// Path constraints against positions computed by hand from path.json: an open path of two
// straight curves, (0, 0) → (20, 0) → (20, 20), 40 long (handles at thirds, so distance along a
// curve is proportional to its parameter). Bones of length 5 start at 0.075 × 40 = 3 and are
// 5 + 6 apart: distances 3, 14, 25, i.e. (3, 0), (14, 0) and (20, 5).

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

constexpr float kTolerance = 1e-3f;

struct Expected {
  const char* bone;
  float x, y, rotation, scaleX;
};

void expectBones(const Skeleton& skeleton, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.bone);
    const Bone& b = *skeleton.findBone(e.bone);
    EXPECT_NEAR(b.worldX, e.x, kTolerance);
    EXPECT_NEAR(b.worldY, e.y, kTolerance);
    EXPECT_NEAR(b.worldRotationX(), e.rotation, kTolerance);
    EXPECT_NEAR(b.worldScaleX(), e.scaleX, kTolerance);
  }
}

TEST(PathConstraintTest, RotateModes) {
  const auto data = test::loadFixture("path.json");
  const float toCorner = std::atan2(5.0f, 6.0f) * 180 / 3.14159265f;  // from (14, 0) to (20, 5)
  Skeleton skeleton(data);
  using R = PathConstraintData::RotateMode;
  // The data is shared and immutable; the rotate mode is a setup value, so each case uses a copy.
  const std::pair<R, std::vector<Expected>> cases[] = {
      {R::Tangent, {{"b0", 3, 0, 0, 1}, {"b1", 14, 0, 0, 1}, {"b2", 20, 5, 90, 1}}},
      // Each bone points at the next one; the last at distance 36, (20, 16).
      {R::Chain, {{"b0", 3, 0, 0, 1}, {"b1", 14, 0, toCorner, 1}, {"b2", 20, 5, 90, 1}}},
      // ... and stretches to reach it: 11 / 5, √61 / 5, 11 / 5.
      {R::ChainScale,
       {{"b0", 3, 0, 0, 2.2f}, {"b1", 14, 0, toCorner, std::sqrt(61.0f) / 5}, {"b2", 20, 5, 90, 2.2f}}},
  };
  for (const auto& [mode, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(mode));
    auto copy = std::make_shared<PathConstraintData>(data->pathConstraints()[0]);
    copy->rotateMode = mode;
    PathConstraint& rail = skeleton.pathConstraints()[0];
    rail.data = copy.get();
    skeleton.setBonesToSetupPose();
    skeleton.updateWorldTransform();
    expectBones(skeleton, expected);
    rail.data = &data->pathConstraints()[0];
  }
}

TEST(PathConstraintTest, MixAndMirror) {
  Skeleton skeleton(test::loadFixture("path.json"));
  skeleton.findPathConstraint("rail")->mixX = 0.5f;
  skeleton.updateWorldTransform();
  EXPECT_NEAR(skeleton.findBone("b0")->worldX, 1.5f, kTolerance);  // halfway from 0 to 3
  EXPECT_NEAR(skeleton.findBone("b0")->worldY, 0, kTolerance);

  skeleton.setBonesToSetupPose();
  skeleton.setScale(-1, 1);
  skeleton.updateWorldTransform();
  expectBones(skeleton, {{"b0", -3, 0, 180, 1}, {"b1", -14, 0, 180, 1}, {"b2", -20, 5, 90, 1}});
}

// At 0.5 s "slide" has the position at 0.2 (distance 8: bones at 8, 19, 30) and the rotate mix
// at 0, so the bones move along the path without turning.
TEST(PathConstraintTest, Timelines) {
  const auto data = test::loadFixture("path.json");
  Skeleton skeleton(data);
  AnimationState state(data);
  state.setAnimationByName(0, "slide", false);
  state.update(0.5f);
  state.apply(skeleton);
  skeleton.updateWorldTransform();
  EXPECT_NEAR(skeleton.findPathConstraint("rail")->position, 0.2f, 1e-5);
  expectBones(skeleton, {{"b0", 8, 0, 0, 1}, {"b1", 19, 0, 0, 1}, {"b2", 20, 10, 0, 1}});
}

}  // namespace
}  // namespace fluzz::skeleton
