// Constructs of the skeleton format that other tools write and we read: timelines of kinds we
// do not apply (physics), and deform keys on path and clipping attachments.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "skeleton/animation_state.h"
#include "skeleton/draw_list.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_error.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

// physics.json: "sway" keys the hair's rotation 0 → 30 over 3 s and has physics keys up to a
// reset at 3.27 s; "plain" is the same rotation without them.
TEST(FormatTest, PhysicsKeysCountTowardsTheDurationAndChangeNothingElse) {
  const auto data = test::loadFixture("physics.json");
  EXPECT_FLOAT_EQ(data->findAnimation("sway")->duration(), 3.27f);
  EXPECT_FLOAT_EQ(data->findAnimation("plain")->duration(), 3);

  // Looping, 3.1 s is still the first pass: the rotation holds its last key (30), where a loop
  // at 3 s would have wrapped to 0.1 s (1°). At 3.37 s the second pass is 0.1 s in.
  const struct { float time, rotation; } cases[] = {{1.5f, 15}, {3.1f, 30}, {3.27f + 0.1f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    Skeleton skeleton(data);
    data->findAnimation("sway")->apply(skeleton, -1, c.time, true, 1, nullptr);
    EXPECT_NEAR(skeleton.findBone("hair")->rotation, c.rotation, 1e-3);
    // Within the first pass the physics keys change nothing "plain" does not.
    if (c.time <= 3.27f) {
      Skeleton plain(data);
      data->findAnimation("plain")->apply(plain, -1, c.time, false, 1, nullptr);
      plain.updateWorldTransform();
      skeleton.updateWorldTransform();
      EXPECT_EQ(skeleton.findBone("hair")->a, plain.findBone("hair")->a);
      EXPECT_EQ(skeleton.findBone("hair")->c, plain.findBone("hair")->c);
    }
  }

  // Played on a track, the entry completes at 3.27 s, not at 3 s.
  AnimationState state(data);
  state.setAnimationByName(0, "sway", true);
  state.update(3.2f);
  EXPECT_FALSE(state.getCurrent(0)->isComplete());
  state.update(0.1f);
  EXPECT_TRUE(state.getCurrent(0)->isComplete());
}

// deform.json: "rider" sits 5 along a straight path on root, (0, 0) → (20, 0); "lift" raises
// the whole path by 8 over 1 s, moves vertex 1 of the clipping polygon "mask" (on "holder" at
// (100, 0)) by (4, −2), and holds vertex 2's first influence of the weighted bounding box "hit"
// moved by (1, 1).
TEST(FormatTest, DeformKeysOnPathClippingAndBoundingBox) {
  const auto data = test::loadFixture("deform.json");
  const struct {
    float time;
    float riderY;
    float maskX, maskY;  // world position of the mask's vertex 1
  } cases[] = {{0, 0, 110, 0}, {0.5f, 4, 112, -1}, {1, 8, 114, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    Skeleton skeleton(data);
    data->findAnimation("lift")->apply(skeleton, -1, c.time, false, 1, nullptr);
    skeleton.updateWorldTransform();
    const Bone& rider = *skeleton.findBone("rider");
    EXPECT_NEAR(rider.worldX, 5, 1e-4);
    EXPECT_NEAR(rider.worldY, c.riderY, 1e-4);
    EXPECT_NEAR(rider.worldRotationX(), 0, 1e-3);

    const Slot& mask = *skeleton.findSlot("mask");
    std::vector<float> out;
    ASSERT_EQ(computeWorldVertices(skeleton, mask, *mask.attachment(), out), 3);
    EXPECT_NEAR(out[2], c.maskX, 1e-4);
    EXPECT_NEAR(out[3], c.maskY, 1e-4);

    // Vertex 2 of "hit": half of holder's (0, 10) + (1, 1), half of rider's (0, 10).
    const Slot& hit = *skeleton.findSlot("hit");
    out.clear();
    ASSERT_EQ(computeWorldVertices(skeleton, hit, *hit.attachment(), out), 3);
    EXPECT_NEAR(out[4], (101 + 5) / 2.0f, 1e-4);
    EXPECT_NEAR(out[5], (11 + 10 + c.riderY) / 2.0f, 1e-4);
  }
}

// A deform key for an attachment without vertices, or with more values than it has, is a
// clear load error.
TEST(FormatTest, DeformOfWrongAttachmentIsAnError) {
  std::string json = R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
    "skins":[{"name":"default","attachments":{"s":{
      "p":{"type":"point"},
      "c":{"type":"clipping","vertexCount":3,"vertices":[0,0,1,0,0,1]}}}}],
    "animations":{"a":{"attachments":{"default":{"s":{"NAME":{"deform":[{"vertices":VALUES}]}}}}}}})";
  const struct {
    const char *name, *values, *message;
  } cases[] = {{"p", "[1]", "'p' has no vertices to deform"},
               {"c", "[1,2,3,4,5,6,7]", "more vertices than the attachment"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = json;
    text.replace(text.find("NAME"), 4, c.name);
    text.replace(text.find("VALUES"), 6, c.values);
    try {
      SkeletonData::parse(text, "bad.json", nullptr);
      ADD_FAILURE() << "loaded";
    } catch (const SkeletonError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace fluzz::skeleton
