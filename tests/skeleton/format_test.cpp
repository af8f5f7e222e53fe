// Constructs of the skeleton format that other tools write and we read: timelines of kinds we
// do not apply (physics), and deform keys on path and clipping attachments.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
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

}  // namespace
}  // namespace fluzz::skeleton
