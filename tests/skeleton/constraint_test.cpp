// IK and transform constraints against poses computed by hand from constraints.json:
//   arm: upper (origin, length 10) and lower (at 10 along upper, length 10) reach goal (10, 10);
//        the triangle is right-angled, so bending positive gives upper 0° / lower 90°, and
//        negative upper 90° / lower −90°.
//   point: aim (under "turned", rotated 90°) points at spot, 135° clockwise of world x.
//   copy: copier takes lower's world rotation, after arm (order 1 > 0; listed first in the file).
//   follow: follower moves halfway to leader's rotation + 15° and position, takes its x scale.

#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_error.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

constexpr float kTolerance = 1e-3f;

std::shared_ptr<const SkeletonData> fixture() {
  return test::loadFixture("constraints.json");
}

// Applied local rotation in (-180, 180].
float localRotation(const Bone& b) {
  return b.arotation - 360 * std::ceil(b.arotation / 360 - 0.5f);
}

// World position of the bone's tip (its length along its x axis).
std::pair<float, float> tip(const Bone& b) {
  const float l = b.data().length;
  return {b.a * l + b.worldX, b.c * l + b.worldY};
}

TEST(ConstraintTest, SetupPoseSolvesInOrder) {
  Skeleton skeleton(fixture());
  skeleton.updateWorldTransform();
  const Bone& upper = *skeleton.findBone("upper");
  const Bone& lower = *skeleton.findBone("lower");
  EXPECT_NEAR(localRotation(upper), 0, kTolerance);
  EXPECT_NEAR(localRotation(lower), 90, kTolerance);
  EXPECT_NEAR(tip(lower).first, 10, kTolerance);
  EXPECT_NEAR(tip(lower).second, 10, kTolerance);
  // The local pose animations write stays as it was.
  EXPECT_EQ(lower.rotation, 0);

  // copy ran after arm: lower points straight up.
  EXPECT_NEAR(skeleton.findBone("copier")->worldRotationX(), 90, kTolerance);
  EXPECT_NEAR(skeleton.findBone("copier")->worldX, -50, kTolerance);

  // follow: rotation 10 + (60 + 15 − 10) / 2, position halfway to (40, 20), x scale 2.
  const Bone& follower = *skeleton.findBone("follower");
  EXPECT_NEAR(follower.worldRotationX(), 42.5f, kTolerance);
  EXPECT_NEAR(follower.worldX, 45, kTolerance);
  EXPECT_NEAR(follower.worldY, 10, kTolerance);
  EXPECT_NEAR(follower.worldScaleX(), 2, kTolerance);
  EXPECT_NEAR(follower.worldScaleY(), 1, kTolerance);
  // Its applied pose says the same, and its child follows it.
  EXPECT_NEAR(follower.arotation, 42.5f, kTolerance);
  EXPECT_NEAR(follower.ascaleX, 2, kTolerance);
  EXPECT_NEAR(follower.ax, 45, kTolerance);
  const Bone& tail = *skeleton.findBone("tail");
  const float r = 42.5f * 3.14159265f / 180;
  EXPECT_NEAR(tail.worldX, 45 + 20 * std::cos(r), kTolerance);
  EXPECT_NEAR(tail.worldY, 10 + 20 * std::sin(r), kTolerance);

  // A second pass from the same local pose gives the same result (nothing accumulates).
  skeleton.updateWorldTransform();
  EXPECT_NEAR(localRotation(lower), 90, kTolerance);
  EXPECT_NEAR(follower.worldRotationX(), 42.5f, kTolerance);
}

struct IkCase {
  int bend;
  float mix;
  float upper, lower;  // expected applied local rotations
};

TEST(ConstraintTest, TwoBoneBendDirectionAndMix) {
  const IkCase cases[] = {{1, 1, 0, 90}, {1, 0.5f, 0, 45}, {-1, 1, 90, -90}, {-1, 0.5f, 45, -45}};
  Skeleton skeleton(fixture());
  for (const IkCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "bend " << c.bend << ", mix " << c.mix);
    skeleton.setBonesToSetupPose();
    IkConstraint& arm = *skeleton.findIkConstraint("arm");
    arm.bendDirection = c.bend;
    arm.mix = c.mix;
    skeleton.updateWorldTransform();
    EXPECT_NEAR(localRotation(*skeleton.findBone("upper")), c.upper, kTolerance);
    EXPECT_NEAR(localRotation(*skeleton.findBone("lower")), c.lower, kTolerance);
  }
}

// Mirrored or scaled skeletons reach the (mirrored, scaled) goal with the same local angles.
TEST(ConstraintTest, TwoBoneUnderSkeletonScaleAndMirror) {
  const std::pair<float, float> scales[] = {{-1, 1}, {1, -1}, {2, 2}, {-0.5f, 0.5f}};
  Skeleton skeleton(fixture());
  for (const auto& [sx, sy] : scales) {
    SCOPED_TRACE(testing::Message() << "scale " << sx << ", " << sy);
    skeleton.setScale(sx, sy);
    skeleton.updateWorldTransform();
    const Bone& lower = *skeleton.findBone("lower");
    EXPECT_NEAR(tip(lower).first, 10 * sx, kTolerance);
    EXPECT_NEAR(tip(lower).second, 10 * sy, kTolerance);
    EXPECT_NEAR(localRotation(*skeleton.findBone("upper")), 0, kTolerance);
    EXPECT_NEAR(localRotation(lower), 90, kTolerance);
  }
}

// Out of reach the chain points straight at the goal; with stretch the parent scales by
// distance / reach = 30 / 20.
TEST(ConstraintTest, TwoBoneOutOfReachAndStretch) {
  Skeleton skeleton(fixture());
  for (const bool stretch : {false, true}) {
    SCOPED_TRACE(stretch ? "stretch" : "no stretch");
    skeleton.setBonesToSetupPose();
    skeleton.findBone("goal")->y = -30;
    skeleton.findBone("goal")->x = 0;
    skeleton.findIkConstraint("arm")->stretch = stretch;
    skeleton.updateWorldTransform();
    const Bone& lower = *skeleton.findBone("lower");
    EXPECT_NEAR(skeleton.findBone("upper")->worldRotationX(), -90, kTolerance);
    EXPECT_NEAR(lower.worldRotationX(), -90, kTolerance);
    EXPECT_NEAR(tip(lower).first, 0, kTolerance);
    EXPECT_NEAR(tip(lower).second, stretch ? -30 : -20, kTolerance);
    EXPECT_NEAR(skeleton.findBone("upper")->ascaleX, stretch ? 1.5f : 1, kTolerance);
  }
}

// ik_frames.json: hip (scale set per case) > upper (length 10) > lower (at (10, y), length 10).
// Each goal is the tip of the chain posed by hand at the expected angles: in hip's frame the
// upper bone's axes are K = (scaleX along x turned by shearX, scaleY along y), the lower's
// origin is K (10, y) and its tip that plus 10 K (cos φ, sin φ), φ its local rotation, all
// turned by the upper's rotation; world = hip's scale times that. E.g. hip scale (1, 0.5),
// upper scale (1, 1.5), y = −2, angles 30° and 60°: K (10, −2) = (10, −3), 10 K (cos 60°,
// sin 60°) = (5, 12.990), sum (15, 9.990) turned by 30° = (7.995, 16.152), world (7.995, 8.076).
struct FrameCase {
  const char* name;
  float hipScaleY, upperScaleY, upperShearX, lowerY;
  int bend;
  float goalX, goalY;
  float upper, lower;  // expected applied local rotations
};

TEST(ConstraintTest, TwoBoneInNonUniformAndShearedFrames) {
  const FrameCase cases[] = {
      {"ancestor scaled", 0.5f, 1, 0, 0, 1, 10, 5, 0, 90},
      {"ancestor scaled, bent the other way", 0.5f, 1, 0, 0, -1, 10, -5, 0, -90},
      {"ancestor scaled, child off the axis", 0.5f, 1, 0, -2, 1, 10, 4, 0, 90},
      {"parent scaled, child off the axis", 1, 2, 0, -2, 1, 10, 16, 0, 90},
      {"parent scaled, bent the other way", 1, 2, 0, 2, -1, 10, -16, 0, -90},
      {"parent sheared", 1, 1, 20, -2, 1, 9.396926f, 11.420201f, 0, 90},
      {"everything at once", 0.5f, 1.5f, 0, -2, 1, 7.995191f, 8.075962f, 30, 60},
      {"slightly squashed ancestor", 0.97f, 1, 0, -0.42f, 1, 16.050728f, -1.697126f, -40, 70},
  };
  Skeleton skeleton(test::loadFixture("ik_frames.json"));
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    skeleton.setBonesToSetupPose();
    skeleton.findBone("hip")->scaleY = c.hipScaleY;
    Bone& upper = *skeleton.findBone("upper");
    upper.scaleY = c.upperScaleY;
    upper.shearX = c.upperShearX;
    Bone& lower = *skeleton.findBone("lower");
    lower.y = c.lowerY;
    skeleton.findBone("goal")->x = c.goalX;
    skeleton.findBone("goal")->y = c.goalY;
    skeleton.findIkConstraint("arm")->bendDirection = c.bend;
    skeleton.updateWorldTransform();
    EXPECT_NEAR(localRotation(upper), c.upper, kTolerance);
    EXPECT_NEAR(localRotation(lower), c.lower, kTolerance);
    EXPECT_NEAR(tip(lower).first, c.goalX, kTolerance);
    EXPECT_NEAR(tip(lower).second, c.goalY, kTolerance);
  }
}

// An upper bone flipped along x (scale −1) reaching (10, 10): its child's origin lies at
// (−10, 0) in its rotation frame, so it turns half a turn (180°) to put it at (10, 0); the
// lower bone, turned −90° under a parent whose axes are (1, 0) and (0, −1), points up. Bent the
// other way the upper bone turns to −90° (origin at (0, 10)) and the lower one points along x.
TEST(ConstraintTest, TwoBoneUnderAFlippedParent) {
  Skeleton skeleton(fixture());
  for (const auto& [bend, upper, lower] : {std::tuple{1, 180.0f, -90.0f}, std::tuple{-1, -90.0f, 90.0f}}) {
    SCOPED_TRACE(bend);
    skeleton.setBonesToSetupPose();
    skeleton.findBone("upper")->scaleX = -1;
    skeleton.findIkConstraint("arm")->bendDirection = bend;
    skeleton.updateWorldTransform();
    const Bone& l = *skeleton.findBone("lower");
    EXPECT_NEAR(localRotation(*skeleton.findBone("upper")), upper, kTolerance);
    EXPECT_NEAR(localRotation(l), lower, kTolerance);
    EXPECT_NEAR(tip(l).first, 10, kTolerance);
    EXPECT_NEAR(tip(l).second, 10, kTolerance);
  }
}

// A child that keeps only its parent's translation turns in skeleton space: bent negative
// towards (10, 10) the upper bone points up (90°) and the lower one, from (0, 10), along x: 0°
// world and local. Bent positive, the upper stays at 0° and the lower points up.
TEST(ConstraintTest, TwoBoneWithChildKeepingOnlyTranslation) {
  const auto data = SkeletonData::parse(R"({"bones":[{"name":"root"},
      {"name":"upper","parent":"root","length":10},
      {"name":"lower","parent":"upper","x":10,"length":10,"inherit":"onlyTranslation"},
      {"name":"goal","parent":"root","x":10,"y":10}],
      "ik":[{"name":"arm","bones":["upper","lower"],"target":"goal","bendPositive":false}]})",
                                        "only.json", nullptr);
  Skeleton skeleton(data);
  for (const int bend : {-1, 1}) {
    SCOPED_TRACE(bend);
    skeleton.findIkConstraint("arm")->bendDirection = bend;
    skeleton.updateWorldTransform();
    const Bone& lower = *skeleton.findBone("lower");
    EXPECT_NEAR(localRotation(*skeleton.findBone("upper")), bend < 0 ? 90 : 0, kTolerance);
    EXPECT_NEAR(localRotation(lower), bend < 0 ? 0 : 90, kTolerance);
    EXPECT_NEAR(tip(lower).first, 10, kTolerance);
    EXPECT_NEAR(tip(lower).second, 10, kTolerance);
  }
}

// One bone under a squashed, sheared parent still points its x axis at the target.
TEST(ConstraintTest, OneBoneInNonUniformFrame) {
  const auto data = SkeletonData::parse(R"({"bones":[{"name":"root"},
      {"name":"squash","parent":"root","scaleX":2,"scaleY":0.5,"shearY":15,"rotation":20},
      {"name":"aim","parent":"squash","x":3,"length":5},{"name":"spot","parent":"root","x":-4,"y":9}],
      "ik":[{"name":"look","bones":["aim"],"target":"spot"}]})",
                                        "one.json", nullptr);
  Skeleton skeleton(data);
  skeleton.updateWorldTransform();
  const Bone& aim = *skeleton.findBone("aim");
  const float angle = std::atan2(9 - aim.worldY, -4 - aim.worldX) * 180 / 3.14159265f;
  EXPECT_NEAR(aim.worldRotationX(), angle, kTolerance);
}

// Softness 2 on the arm (reach 20): past 18 the tip lags the goal, along a parabola that
// leaves with slope 1 and flattens to full reach at 22: goal 19 down → tip 18 + 1 − 1² / 8 =
// 18.875 down; goal 22 or further → 20. Closer than 18 the tip reaches the goal.
TEST(ConstraintTest, TwoBoneSoftness) {
  const std::pair<float, float> cases[] = {{17, 17}, {19, 18.875f}, {22, 20}, {30, 20}};
  Skeleton skeleton(fixture());
  for (const auto& [goal, reached] : cases) {
    SCOPED_TRACE(goal);
    skeleton.setBonesToSetupPose();
    skeleton.findIkConstraint("arm")->softness = 2;
    skeleton.findBone("goal")->x = 0;
    skeleton.findBone("goal")->y = -goal;
    skeleton.updateWorldTransform();
    const Bone& lower = *skeleton.findBone("lower");
    EXPECT_NEAR(tip(lower).first, 0, kTolerance);
    EXPECT_NEAR(tip(lower).second, -reached, kTolerance);
  }
}

// point only runs while the skin that lists it is shown. aim's world angle is −135°, i.e.
// 135° locally under its parent turned by 90°; compress shortens it to the target's distance.
TEST(ConstraintTest, OneBoneWithSkinMixAndCompress) {
  Skeleton skeleton(fixture());
  skeleton.updateWorldTransform();
  const Bone& aim = *skeleton.findBone("aim");
  EXPECT_NEAR(aim.worldRotationX(), 90, kTolerance);  // not solved: skin "aiming" not shown
  skeleton.setSkinByName("aiming");
  skeleton.updateWorldTransform();
  EXPECT_NEAR(aim.worldRotationX(), -135, kTolerance);
  EXPECT_NEAR(localRotation(aim), 135, kTolerance);

  IkConstraint& point = *skeleton.findIkConstraint("point");
  point.mix = 0.5f;
  skeleton.updateWorldTransform();
  EXPECT_NEAR(localRotation(aim), 67.5f, kTolerance);  // halfway from 0° the short way

  point.mix = 1;
  point.compress = true;
  skeleton.updateWorldTransform();
  EXPECT_NEAR(aim.ascaleX, std::sqrt(200.0f) / 20, kTolerance);
  EXPECT_NEAR(tip(aim).first, -10, kTolerance);
  EXPECT_NEAR(tip(aim).second, -30, kTolerance);
}

// Timelines: at 0.5 s "relax" has the arm's mix at 0.5 and follow's rotate and translate mixes
// at 0.25 (and its scale mix at 0); "flip" bends the arm the other way.
TEST(ConstraintTest, TimelinesDriveTheMixesAndBend) {
  const auto data = fixture();
  Skeleton skeleton(data);
  AnimationState state(data);
  state.setAnimationByName(0, "relax", false);
  state.update(0.5f);
  state.apply(skeleton);
  skeleton.updateWorldTransform();
  EXPECT_NEAR(skeleton.findIkConstraint("arm")->mix, 0.5f, 1e-5);
  EXPECT_NEAR(localRotation(*skeleton.findBone("lower")), 45, kTolerance);
  const Bone& follower = *skeleton.findBone("follower");
  EXPECT_NEAR(follower.worldRotationX(), 10 + 65 * 0.25f, kTolerance);
  EXPECT_NEAR(follower.worldX, 47.5f, kTolerance);
  EXPECT_NEAR(follower.worldY, 5, kTolerance);
  EXPECT_NEAR(follower.worldScaleX(), 1, kTolerance);

  state.setAnimationByName(0, "flip", false);
  state.update(0.1f);
  state.apply(skeleton);  // starts from the setup pose: mix 1 again
  skeleton.updateWorldTransform();
  EXPECT_EQ(skeleton.findIkConstraint("arm")->bendDirection, -1);
  EXPECT_NEAR(localRotation(*skeleton.findBone("upper")), 90, kTolerance);
  EXPECT_NEAR(localRotation(*skeleton.findBone("lower")), -90, kTolerance);
}

TEST(ConstraintTest, BadConstraintsNameTheElement) {
  const auto atlas = Atlas::parse("p.png\nsize: 4, 4\n", "c.atlas.txt");
  const std::string bones =
      R"("bones": [ { "name": "root" }, { "name": "a", "parent": "root" }, { "name": "b", "parent": "root" } ])";
  const std::pair<const char*, const char*> cases[] = {
      {R"("ik": [ { "name": "k", "bones": [ "a" ], "target": "nope" } ])",
       "IK constraint 'k': unknown bone 'nope'"},
      {R"("ik": [ { "name": "k", "bones": [ "a", "b" ], "target": "root" } ])",
       "IK constraint 'k': its second bone is not a child of the first"},
      {R"("ik": [ { "name": "k", "bones": [ "a" ], "target": "a" } ])", "constrains its own target 'a'"},
      {R"("transform": [ { "name": "t", "bones": [ ], "target": "a" } ])",
       "transform constraint 't': constrains no bones"},
      {R"("animations": { "x": { "ik": { "zz": [ { } ] } } })", "IK constraint 'zz': unknown IK constraint"},
      {R"("path": [ { "name": "p", "bones": [ "a" ], "target": "nope" } ])",
       "path constraint 'p': unknown slot 'nope'"},
      {R"("slots": [ { "name": "s", "bone": "a" } ],
          "skins": [ { "name": "default", "attachments": { "s": { "t": {
            "type": "path", "vertexCount": 3, "vertices": [ 0, 0, 1, 1, 2, 2 ] } } } } ])",
       "attachment 't': a path needs three vertices per point and at least two points"},
  };
  for (const auto& [section, message] : cases) {
    SCOPED_TRACE(section);
    try {
      SkeletonData::parse("{" + bones + ", " + section + "}", "c.json", atlas);
      ADD_FAILURE() << "no error";
    } catch (const SkeletonError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("c.json"), std::string::npos) << what;
      EXPECT_NE(what.find(message), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace fluzz::skeleton
