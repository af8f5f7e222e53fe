/*
 * Plays short animations on a small skeleton and checks both the resulting pose and the order of
 * the events. A test sets or queues entries on numbered tracks and then calls step(), which moves
 * the time on, applies the tracks and updates the skeleton. The fixture's listener turns each
 * event into a text such as "event:a:ping" and adds it to a shared log. Events are held back until
 * a step runs, so the log has to be read after one.
 */
#include <gtest/gtest.h>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_error.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

// There is no default branch, so a compiler can warn when a new event type is missing here. The
// last return covers values outside the enumeration.
const char* typeName(EventType t) {
  switch (t) {
    case EventType::Start:
      return "start";
    case EventType::Interrupt:
      return "interrupt";
    case EventType::End:
      return "end";
    case EventType::Complete:
      return "complete";
    case EventType::Dispose:
      return "dispose";
    case EventType::Event:
      return "event";
  }
  return "?";
}

// Durations in state.json: a 1 s (rotate 90, event "ping" at 0.5), b 1 s (rotate 0), move 2 s
// (x 0 → 40, attachment r2, event "fluzo" at 1), tilt 0 s (rotate 40).
class AnimationStateTest : public ::testing::Test {
 protected:
  AnimationStateTest() : data(test::loadFixture("state.json")), skeleton(data), state(data) {
    state.addListener([this](EventType t, TrackEntry& e, const Event* ev) {
      std::string s = std::string(typeName(t)) + ":" + e.animation().name();
      if (ev) s += ":" + ev->data->name;
      log.push_back(s);
    });
  }

  // The order matters: update() moves the entries' times, apply() writes the pose for those times
  // into the bones, and the world transform is computed from that pose.
  void step(float dt) {
    state.update(dt);
    state.apply(skeleton);
    skeleton.updateWorldTransform();
  }
  float rotation() { return skeleton.findBone("b")->rotation; }

  // Members are built in the order of their declaration, and the skeleton and the state are both
  // made from data, so it has to stay first.
  std::shared_ptr<const SkeletonData> data;
  Skeleton skeleton;
  AnimationState state;
  std::vector<std::string> log;
};

// The steps take "a" to 0.25, 0.75 and 1.25 s: the second passes the ping at 0.5, the third the
// end at 1. The track time runs on past the end. No mix is set, so "a" is interrupted, ended and
// disposed of in the same step that starts "b".
TEST_F(AnimationStateTest, OrderOfListenerCalls) {
  const TrackEntryPtr a = state.setAnimationByName(0, "a", false);
  EXPECT_TRUE(log.empty());  // delivered after update/apply, not during the call
  step(0.25f);
  EXPECT_FALSE(a->isComplete());
  step(0.5f);
  step(0.5f);
  EXPECT_TRUE(a->isComplete());
  EXPECT_NEAR(a->trackTime(), 1.25f, 1e-6);
  std::vector<std::string> own;
  const TrackEntryPtr b = state.setAnimationByName(0, "b", false);
  b->setListener([&](EventType t, TrackEntry&, const Event*) { own.push_back(typeName(t)); });
  step(0.1f);
  const std::vector<std::string> expected = {"start:a", "event:a:ping", "complete:a", "interrupt:a",
                                             "start:b", "end:a",        "dispose:a"};
  EXPECT_EQ(log, expected);
  // A listener on an entry hears of that entry alone; the end of "a" in the same step doesn't
  // reach it.
  EXPECT_EQ(own, std::vector<std::string>{"start"});
  EXPECT_TRUE(a->isDisposed());
  EXPECT_EQ(state.getCurrent(0), b);
}

TEST_F(AnimationStateTest, LoopingEntryCompletesEveryLoop) {
  const TrackEntryPtr a = state.setAnimationByName(0, "a", true);
  int completes = 0, pings = 0;
  bool completeAfterFirstLoop = false;
  // A quarter second is exact in binary, so the sums have no rounding error: after i = 2 the time
  // is 0.75, after i = 3 exactly 1, which already counts as complete. The loop ends at 2.5 s,
  // after two full rounds.
  for (int i = 0; i < 10; ++i) {  // 2.5 s
    step(0.25f);
    if (i == 2) {
      EXPECT_FALSE(a->isComplete());
    }
    if (i == 3) completeAfterFirstLoop = a->isComplete();
  }
  for (const auto& s : log) {
    completes += s == "complete:a";
    pings += s == "event:a:ping";
  }
  EXPECT_TRUE(completeAfterFirstLoop);
  EXPECT_EQ(completes, 2);
  EXPECT_EQ(pings, 3);  // at 0.5, 1.5 and 2.5
  EXPECT_TRUE(a->loop());
}

// The first step stops halfway, at x 20. The second goes to 5 s, far past the end at 2 s: the pose
// stays at 40, the entry stays current and completion is reported once.
TEST_F(AnimationStateTest, NonLoopingEntryHoldsItsLastPose) {
  const TrackEntryPtr move = state.setAnimationByName(0, "move", false);
  step(1);
  EXPECT_NEAR(skeleton.findBone("b")->x, 20, 1e-4);
  EXPECT_EQ(skeleton.findSlot("s")->attachment()->name, "r2");
  step(4);
  EXPECT_NEAR(skeleton.findBone("b")->x, 40, 1e-4);
  EXPECT_EQ(state.getCurrent(0), move);
  EXPECT_TRUE(move->isComplete());
  int completes = 0;
  for (const auto& s : log) completes += s == "complete:move";
  EXPECT_EQ(completes, 1);
}

// The old animation plays on while it fades: 24 at half weight gives 12. After 0.4 s the mix is
// over, the empty entry leaves the track too, and the bone and the attachment return to their
// set-up values.
TEST_F(AnimationStateTest, MixesOutToTheEmptyAnimation) {
  state.setAnimationByName(0, "move", true);
  step(1);  // x 20
  const TrackEntryPtr empty = state.setEmptyAnimation(0, 0.4f);
  EXPECT_FLOAT_EQ(empty->mixDuration(), 0.4f);
  step(0.2f);  // move at 1.2 s (x 24), weight 0.5
  EXPECT_NEAR(skeleton.findBone("b")->x, 12, 1e-4);
  EXPECT_EQ(skeleton.findSlot("s")->attachment()->name, "r2");  // kept while mixing out
  step(0.2f);
  EXPECT_EQ(state.getCurrent(0), nullptr);
  EXPECT_NEAR(skeleton.findBone("b")->x, 0, 1e-6);
  EXPECT_EQ(skeleton.findSlot("s")->attachment()->name, "r1");
  // The empty entry has duration 0, so it completes on its first apply.
  const std::vector<std::string> expected = {"start:move",    "event:move:fluzo", "interrupt:move",
                                             "start:<empty>", "complete:<empty>", "end:move",
                                             "dispose:move",  "end:<empty>",      "dispose:<empty>"};
  EXPECT_EQ(log, expected);
}

TEST_F(AnimationStateTest, CrossFadesPropertiesBothAnimationsSet) {
  // The mix from "a" to "b" takes 1 s, and both hold a fixed angle, 90 and 0. So the angle shows
  // the weight directly: 45 after 0.5 s and 22.5 after 0.75 s. Once the mix is over, "b" no longer
  // refers to the entry it came from.
  state.setMix("a", "b", 1);
  state.setAnimationByName(0, "a", true);
  step(0.1f);
  EXPECT_NEAR(rotation(), 90, 1e-4);
  const TrackEntryPtr b = state.setAnimationByName(0, "b", true);
  EXPECT_FLOAT_EQ(b->mixDuration(), 1);
  step(0.5f);
  EXPECT_NEAR(rotation(), 45, 1e-4);
  step(0.25f);
  EXPECT_NEAR(rotation(), 22.5f, 1e-4);
  step(0.5f);
  EXPECT_NEAR(rotation(), 0, 1e-4);
  EXPECT_EQ(b->mixingFrom(), nullptr);
}

// Restarting an animation every frame with a mix keeps at most three entries mixing.
TEST_F(AnimationStateTest, ReplacingEveryFrameKeepsTheMixChainShort) {
  state.setDefaultMix(1);
  TrackEntryPtr first = state.setAnimationByName(0, "a", true);
  // Fifty frames last about 0.83 s, less than the mix of 1 s, so no mix runs out by itself.
  // Without a limit the chain would grow to 51 entries, and the first could not be disposed of
  // yet.
  for (int i = 0; i < 50; ++i) {
    state.setAnimationByName(0, i % 2 ? "a" : "b", true);
    step(1 / 60.0f);
  }
  int depth = 0;
  for (TrackEntryPtr e = state.getCurrent(0); e; e = e->mixingFrom()) ++depth;
  EXPECT_LE(depth, 3);
  EXPECT_TRUE(first->isDisposed());
}

TEST_F(AnimationStateTest, HigherTracksLayerWithTheirAlpha) {
  state.setAnimationByName(0, "a", true);
  state.setAnimationByName(1, "tilt", true)->setAlpha(0.5f);
  step(0.1f);
  // Track 1 is applied over the result of track 0: from 90 halfway to 40 gives 65.
  EXPECT_NEAR(rotation(), 65, 1e-4);
  state.setEmptyAnimations(0);
  step(0.1f);
  step(0.1f);
  EXPECT_EQ(state.getCurrent(0), nullptr);
  EXPECT_EQ(state.getCurrent(1), nullptr);
  EXPECT_NEAR(rotation(), 0, 1e-6);
}

TEST_F(AnimationStateTest, QueuedEntriesStartAtTheEndOfThePrevious) {
  state.setAnimationByName(0, "a", false);
  const TrackEntryPtr b = state.addAnimationByName(0, "b", false, 0);
  // A delay of 0 asks for the end of the entry before, here 1 s. At 0.9 s "a" is still current; at
  // 1.1 s "b" is, and the surplus of 0.1 s has been passed on to it.
  EXPECT_FLOAT_EQ(b->delay(), 1);
  step(0.9f);
  EXPECT_EQ(state.getCurrent(0)->animation().name(), "a");
  step(0.2f);
  EXPECT_EQ(state.getCurrent(0), b);
  EXPECT_NEAR(b->trackTime(), 0.1f, 1e-5);

  // Looping: at the end of the current loop.
  state.clearTracks();
  state.setAnimationByName(1, "a", true);
  step(1.5f);
  // At 1.5 s the second loop is running, and it ends at 2 s.
  EXPECT_FLOAT_EQ(state.addAnimationByName(1, "b", true, 0)->delay(), 2);

  // On an empty track: like setAnimation, after the delay.
  const TrackEntryPtr late = state.addAnimationByName(2, "tilt", true, 0.5f);
  // While the delay of 0.5 s runs, the entry's own time stays at 0. After 0.6 s it has played for
  // 0.1 s.
  step(0.3f);
  EXPECT_FLOAT_EQ(late->trackTime(), 0);
  step(0.3f);
  EXPECT_NEAR(late->trackTime(), 0.1f, 1e-5);
}

TEST_F(AnimationStateTest, ListenerMayChangeTheState) {
  state.addListener([this](EventType t, TrackEntry& e, const Event*) {
    // The check of the name keeps the completion of "tilt" from setting it again. The new entry's
    // start event is still delivered in the same step, after the completion being handled.
    if (t == EventType::Complete && e.animation().name() == "a") state.setAnimationByName(0, "tilt", true);
  });
  state.setAnimationByName(0, "a", false);
  step(0.6f);
  step(0.6f);  // completes; the listener switches to tilt
  EXPECT_EQ(state.getCurrent(0)->animation().name(), "tilt");
  EXPECT_EQ(log.back(), "start:tilt");
  step(0.1f);
  EXPECT_NEAR(rotation(), 40, 1e-4);
}

// A name is looked up before the track is touched, so neither the exception nor the null result
// interrupts "a", and the log holds nothing but its start.
TEST_F(AnimationStateTest, LookupByNameThrowsOrSkips) {
  const TrackEntryPtr a = state.setAnimationByName(0, "a", true);
  EXPECT_THROW(state.setAnimationByName(0, "hand_prop_r_01", true), SkeletonError);
  EXPECT_THROW(state.addAnimationByName(0, "nope", true, 0), SkeletonError);
  EXPECT_EQ(state.trySetAnimation(0, "flip_h", true), nullptr);
  EXPECT_EQ(state.getCurrent(0), a);
  step(0.1f);
  EXPECT_EQ(log, std::vector<std::string>{"start:a"});
}

TEST_F(AnimationStateTest, ClearTracksStopsAtOnce) {
  const TrackEntryPtr a = state.setAnimationByName(0, "a", true);
  state.setAnimationByName(1, "tilt", true);
  step(0.1f);
  state.clearTracks();
  EXPECT_EQ(state.getCurrent(0), nullptr);
  EXPECT_EQ(state.getCurrent(1), nullptr);
  step(0.1f);
  EXPECT_NEAR(rotation(), 0, 1e-6);
  EXPECT_TRUE(a->isDisposed());
  // Each track ends and disposes of its entry before the next track's turn, lower track first. The
  // log may hold other events before these, so just the last four are compared.
  const std::vector<std::string> tail(log.end() - 4, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"end:a", "dispose:a", "end:tilt", "dispose:tilt"}));

  state.setAnimationByName(0, "a", true);
  state.clearTrack(0);
  state.clearTrack(7);  // no such track: nothing happens
  EXPECT_EQ(state.getCurrent(0), nullptr);
}

}  // namespace
}  // namespace fluzz::skeleton
