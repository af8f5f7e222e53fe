#include <cmath>

#include <gtest/gtest.h>

#include "skeleton/skeleton.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

struct WorldCase {
  const char* bone;
  float a, b, c, d, x, y;
};

void expectWorld(const Skeleton& skeleton, const WorldCase& e) {
  SCOPED_TRACE(e.bone);
  const Bone* bone = skeleton.findBone(e.bone);
  ASSERT_NE(bone, nullptr);
  EXPECT_NEAR(bone->a, e.a, 1e-5);
  EXPECT_NEAR(bone->b, e.b, 1e-5);
  EXPECT_NEAR(bone->c, e.c, 1e-5);
  EXPECT_NEAR(bone->d, e.d, 1e-5);
  EXPECT_NEAR(bone->worldX, e.x, 1e-4);
  EXPECT_NEAR(bone->worldY, e.y, 1e-4);
}

// Children of "parent" (at (10, 0), rotated 90°, scaleX 2: a=0 b=-1 c=2 d=0) under each mode,
// and children of a y-reflected parent; matrices computed by hand.
TEST(WorldTransformTest, InheritanceModes) {
  Skeleton skeleton(test::loadFixture("chain.json"));
  skeleton.updateWorldTransform();
  const float c30 = std::sqrt(3.0f) / 2, s30 = 0.5f;
  const WorldCase cases[] = {
      {"parent", 0, -1, 2, 0, 10, 0},
      {"normal", 0, -1, 2, 0, 10, 10},
      {"onlyTranslation", 1, 0, 0, 1, 10, 10},
      // The parent's scale stays along the world axis its x axis points to (up).
      {"noRotationOrReflection", 1, 0, 0, 2, 10, 10},
      {"noScale", 0, -1, 1, 0, 10, 10},
      {"noScaleOrReflection", 0, -1, 1, 0, 10, 10},
      {"mirror", 1, 0, 0, -1, 0, -20},
      {"mirrorNormal", c30, -s30, -s30, -c30, 0, -20},
      {"mirrorNoScale", c30, -s30, -s30, -c30, 0, -20},
      {"mirrorNoScaleOrReflection", c30, s30, -s30, c30, 0, -20},
  };
  for (const WorldCase& e : cases) expectWorld(skeleton, e);
}

// Rotation 45, scale (2, 3), shear (45, -45): both axes at 90° → a=0 c=2, b=0 d=3.
TEST(WorldTransformTest, ShearAndSkeletonScaleAndPosition) {
  Skeleton skeleton(test::loadFixture("chain.json"));
  skeleton.updateWorldTransform();
  expectWorld(skeleton, {"sheared", 0, 0, 2, 3, 1, 2});
  EXPECT_NEAR(skeleton.findBone("sheared")->worldRotationX(), 90, 1e-4);

  skeleton.setScale(2, -1);
  skeleton.x = 100;
  skeleton.y = 50;
  skeleton.updateWorldTransform();
  expectWorld(skeleton, {"sheared", 0, 0, -2, -3, 102, 48});
  expectWorld(skeleton, {"normal", 0, -2, -2, 0, 120, 40});
  expectWorld(skeleton, {"onlyTranslation", 2, 0, 0, -1, 120, 40});
  // A skeleton flip is not a parent reflection for noScale.
  expectWorld(skeleton, {"noScale", 0, -2, -1, 0, 120, 40});
}

TEST(WorldTransformTest, WorldRotationInDegrees) {
  Skeleton skeleton(test::loadFixture("chain.json"));
  skeleton.updateWorldTransform();
  EXPECT_NEAR(skeleton.findBone("parent")->worldRotationX(), 90, 1e-4);
  EXPECT_NEAR(skeleton.findBone("mirrorNormal")->worldRotationX(), -30, 1e-4);
  EXPECT_NEAR(skeleton.findBone("parent")->worldScaleX(), 2, 1e-5);
  EXPECT_EQ(skeleton.findBone("nope"), nullptr);
}

}  // namespace
}  // namespace fluzz::skeleton
