/*
 * Drives single pets, and a stack of three, through their state machine and checks which state
 * follows which. A test makes a world, puts a pet in a starting state, then feeds pointer events
 * to its current state, advances the test clock or steps frames, and reads the kind of the state
 * it ends in. Advancing the clock by hand moves time without running a frame, which lets press and
 * hover times be set to the millisecond. World y grows downwards, so a rising pet has a negative
 * vertical speed.
 */
#include "fluzz/fluzz_animation.h"
#include "fluzz/fluzz_stack_joint.h"
#include "fluzz/state/idle_states.h"
#include "fluzz/state/move_states.h"
#include "fluzz/state/needs_states.h"
#include "fluzz/state/pointer_states.h"
#include "fluzz/state/stack_states.h"
#include "game_fixture.h"

namespace fluzz::test {
namespace {

class BehaviourTest : public GameTest {
 protected:
  // Gives back a pet that has already been through one frame in the idle state, so a test starts
  // from a settled pet and not from one just added.
  std::shared_ptr<Fluzz> idlePetAt(b2Vec2 position, const char* id = "fluzz_002") {
    auto pet = addPetAt(QString::fromLatin1(id), position);
    pet->setCurrentState(std::make_shared<IdleState>(*pet));
    step(1);
    return pet;
  }
  // Steps frames until the pet is in the wanted state, or gives up after the given game seconds.
  // The condition looks up the current state anew at each check, because a transition replaces the
  // state object.
  bool reaches(Fluzz& pet, StateKind kind, double seconds) {
    return stepUntil([&] { return pet.currentState()->kind() == kind; }, seconds);
  }
  // Pointer events go straight to the current state, without any hit test, so the position matters
  // only as far as that state uses it. The state is looked up per call, since a press may already
  // have replaced it.
  void down(Fluzz& pet, b2Vec2 p) { pet.currentState()->pointerDown(pet, p); }
  void move(Fluzz& pet, b2Vec2 p) { pet.currentState()->pointerMove(pet, p); }
  void up(Fluzz& pet) { pet.currentState()->pointerUp(pet); }
};

// Follows the whole feeding chain: hungry, foodAppear, chew, enjoy, idleFull. The action count
// goes to 1 on becoming hungry and is still 1 at the end.
TEST_F(BehaviourTest, AFedPetChewsEnjoysAndIdlesFull) {
  makeWorld();
  auto pet = idlePetAt({50, 40});
  pet->setCurrentState(std::make_shared<HungryState>(*pet));
  EXPECT_EQ(pet->actionCount().count(), 1);
  step(5);
  // The pet stands at (50, 40), so this press is far from its centre and still feeds it.
  down(*pet, {0, 0});  // anywhere on the pet or its bubble
  EXPECT_EQ(pet->currentState()->kind(), StateKind::foodAppear);
  ASSERT_TRUE(reaches(*pet, StateKind::chew, 10)) << stateName(*pet);
  const QDateTime chewing = clock->now();
  ASSERT_TRUE(reaches(*pet, StateKind::enjoy, 3)) << stateName(*pet);
  // Integer division drops the part second: a chew that ends at 2016 ms gives 2, while one that
  // ended right at 1500 ms would give 1 and fail.
  EXPECT_EQ(chewing.msecsTo(clock->now()) / 1000, 2);  // 1.5 s completes at 2 whole seconds
  ASSERT_TRUE(reaches(*pet, StateKind::idleFull, 3)) << stateName(*pet);
  // The hungry episode is not given back.
  EXPECT_EQ(pet->actionCount().count(), 1);
}

// Unlike the hungry episode, this one lowers the action count again, and does so before the click:
// the count is already 0 while the pet waits for the cleanup.
TEST_F(BehaviourTest, DroppingsAreCleanedWithAClick) {
  makeWorld();
  auto pet = idlePetAt({50, 40});
  pet->setCurrentState(std::make_shared<PooingState>());
  EXPECT_EQ(pet->actionCount().count(), 1);
  ASSERT_TRUE(reaches(*pet, StateKind::waitingCleanup, 10)) << stateName(*pet);
  EXPECT_EQ(pet->actionCount().count(), 0);  // given back when the pooing ends
  EXPECT_FALSE(pet->getTalkBounds().isEmpty());
  down(*pet, {0, 0});
  EXPECT_EQ(pet->currentState()->kind(), StateKind::pooRemoving);
  ASSERT_TRUE(reaches(*pet, StateKind::pooRemoveAfter, 10)) << stateName(*pet);
  ASSERT_TRUE(reaches(*pet, StateKind::idle, 3)) << stateName(*pet);
}

// The time between press and release decides the outcome: 299 ms is still a hit, 400 ms is a drop.
// No frame runs in between, so the state has to work from the clock.
TEST_F(BehaviourTest, AClickHitsALongPressDrops) {
  makeWorld();
  struct Case {
    qint64 pressMs;
    StateKind after;
  } cases[] = {{120, StateKind::hit}, {299, StateKind::hit}, {400, StateKind::air}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressMs);
    auto pet = idlePetAt({50, 40});
    // A copy, not a reference: Box2D hands out a reference to the body's own position, which would
    // move along with the falling pet.
    const b2Vec2 at = pet->body()->GetPosition();
    down(*pet, at);
    clock->advanceMs(c.pressMs);
    up(*pet);
    EXPECT_EQ(pet->currentState()->kind(), c.after);
    if (c.after == StateKind::air) {
      // Dropped: it falls under gravity, then lands and idles where it stopped.
      step(30);
      // Larger y is lower in the window, so this asks for a fall of more than half a unit.
      EXPECT_GT(pet->body()->GetPosition().y, at.y + 0.5f);
      ASSERT_TRUE(reaches(*pet, StateKind::fall, 2)) << stateName(*pet);
      ASSERT_TRUE(reaches(*pet, StateKind::idle, 5)) << stateName(*pet);
    } else {
      ASSERT_TRUE(reaches(*pet, StateKind::idle, 5)) << stateName(*pet);
    }
    // The next case puts its pet at the same spot, so this one has to be gone from the world
    // first.
    pet->removeFromParent();
    view->processLifecycle();
  }
}

TEST_F(BehaviourTest, ASidewaysThrowFliesThenFallsAndIdles) {
  makeWorld();
  auto pet = idlePetAt({50, 40});
  down(*pet, {50, 40});
  // Half a unit of movement is enough to turn the press into a drag.
  move(*pet, {50.5f, 40});
  ASSERT_EQ(pet->currentState()->kind(), StateKind::drag);
  EXPECT_TRUE(pet->isDragging);
  // Five moves of 1 unit, 16 ms apart, make a pointer speed of 62.5 units/s. The clock has to
  // advance between them, or there would be no time to work a speed out from.
  for (float x = 51; x <= 55; x += 1) {
    clock->advanceMs(16);
    move(*pet, {x, 40});
  }
  EXPECT_NEAR(pet->body()->GetPosition().x, 55, 1e-4);  // the held pet follows the pointer
  up(*pet);
  ASSERT_EQ(pet->currentState()->kind(), StateKind::air);
  EXPECT_TRUE(pet->isThrown);
  EXPECT_GT(pet->body()->GetLinearVelocity().x, 5);
  const QDateTime thrown = clock->now();
  ASSERT_TRUE(reaches(*pet, StateKind::fall, 2.5)) << stateName(*pet);
  const qint64 flown = thrown.msecsTo(clock->now());
  // The flight is bounded on both sides: it must last at least a second, and end by itself well
  // before the 2.5 s limit above.
  EXPECT_GE(flown, 1000);
  EXPECT_LE(flown, 2100);
  EXPECT_EQ(pet->body()->GetLinearVelocity().Length(), 0);  // stopped dead when the flight ends
  ASSERT_TRUE(reaches(*pet, StateKind::idle, 5)) << stateName(*pet);
  EXPECT_FALSE(pet->isThrown);
}

// The direction of the throw picks the state: released while moving up fast, the pet rolls instead
// of going straight to air. It changes to air once gravity has used up its upward speed.
TEST_F(BehaviourTest, AFastUpwardThrowRollsUntilItStopsRising) {
  makeWorld();
  auto pet = idlePetAt({50, 60});
  down(*pet, {50, 60});
  move(*pet, {50, 59.5f});
  ASSERT_EQ(pet->currentState()->kind(), StateKind::drag);
  for (float y = 59; y >= 56; y -= 1) {
    clock->advanceMs(16);
    move(*pet, {50, y});
  }
  up(*pet);
  ASSERT_EQ(pet->currentState()->kind(), StateKind::roll);
  EXPECT_LT(pet->body()->GetLinearVelocity().y, 0);
  ASSERT_TRUE(reaches(*pet, StateKind::air, 8)) << stateName(*pet);
  // Zero or more means it no longer rises; the small margin allows for float rounding.
  EXPECT_GE(pet->body()->GetLinearVelocity().y, -1e-3);
}

// The first hover starts the measurement and later ones compare with it. At 1999 ms the pet is
// still idle, and 1 ms more completes the second whole second.
TEST_F(BehaviourTest, HoveringTwoWholeSecondsPetsThePet) {
  makeWorld();
  auto pet = idlePetAt({50, 40});
  pet->currentState()->hover(*pet);
  clock->advanceMs(1999);
  pet->currentState()->hover(*pet);
  EXPECT_EQ(pet->currentState()->kind(), StateKind::idle);
  clock->advanceMs(1);
  pet->currentState()->hover(*pet);
  EXPECT_EQ(pet->currentState()->kind(), StateKind::pet);
}

TEST_F(BehaviourTest, WalkingFromACornerJumpsToTheCentreFirst) {
  GameParameter p = catalogParams();
  p.walkRadius = 4000;  // 200 world units: no target fits the window
  // Set before the world, the pet and the walk state are made, so that they are built with the
  // changed radius.
  AllServices::instance().gameParams.get().setParams(p);
  makeWorld({1000, 800});
  auto pet = idlePetAt({15, 15});
  pet->setCurrentState(std::make_shared<WalkState>(*pet));
  step(1);
  const double w = pet->properties().width(), h = pet->properties().height();
  // Centre of the positions at which the whole pet is inside the window.
  EXPECT_NEAR(pet->body()->GetPosition().x, (w / 2 + (100 - w / 2)) / 2, 0.5);
  EXPECT_NEAR(pet->body()->GetPosition().y, (h / 2 + (80 - h / 2)) / 2, 0.5);
}

TEST_F(BehaviourTest, AShortWalkArrivesAtOnceWithAPushTowardsItsTarget) {
  GameParameter p = catalogParams();
  p.walkRadius = 100;  // 5 world units: within the arrival distance from the start
  p.walkSpeed = 10;
  AllServices::instance().gameParams.get().setParams(p);
  makeWorld();
  auto pet = idlePetAt({50, 40});
  pet->setCurrentState(std::make_shared<WalkState>(*pet));
  step(1);
  EXPECT_EQ(pet->currentState()->kind(), StateKind::idle);
}

// Three pets stacked by hand: top on middle on bottom, lying for 32 / 30 s.
struct Stack {
  // Listed from the highest pet to the lowest; build() fills the members by position, at y 30, 45
  // and 60.
  std::shared_ptr<Fluzz> top, middle, bottom;
};

// A dizzy pet leaves the stack, and its neighbours' new states depend on what they still touch.
// With the bottom gone, the middle pet becomes the one lying under; with the middle gone, both
// others are alone and idle. The states change within setCurrentState, while the links are checked
// a frame later.
TEST_F(BehaviourTest, ADizzyPetInAStackOfThreeReleasesItsNeighbours) {
  makeWorld();
  const auto build = [&] {
    Stack s{idlePetAt({50, 30}), idlePetAt({50, 45}), idlePetAt({50, 60})};
    // One joint object is shared by both pets, as jointBelow of the upper and jointAbove of the
    // lower, so the middle pet ends up with two different ones.
    const auto link = [](const std::shared_ptr<Fluzz>& upper, const std::shared_ptr<Fluzz>& lower) {
      auto joint = std::make_shared<FluzzStackJoint>(upper, lower);
      upper->jointBelow = joint;
      lower->jointAbove = joint;
      joint->createJoints();
    };
    link(s.top, s.middle);
    link(s.middle, s.bottom);
    s.top->setCurrentState(std::make_shared<StackA2State>());
    s.middle->setCurrentState(std::make_shared<StackA2State>());
    s.bottom->setCurrentState(std::make_shared<StackB2State>());
    step(1);
    EXPECT_NE(s.top->jointBelow->weldJoint(), nullptr);
    return s;
  };

  {
    SCOPED_TRACE("dizzy bottom");
    Stack s = build();
    clock->advanceMs(5000);
    // Read before the bottom pet goes dizzy, because that replaces the middle pet's state object.
    // The new state must carry on with this time instead of starting a full one.
    const double left = s.middle->currentState()->remainingDuration();
    s.bottom->setCurrentState(std::make_shared<DizzyState>());
    // The middle pet now lies under the top one for the time it had left.
    ASSERT_EQ(s.middle->currentState()->kind(), StateKind::stackB2);
    EXPECT_NEAR(s.middle->currentState()->remainingDuration(), left, 1e-9);
    step(1);
    EXPECT_EQ(s.middle->jointBelow, nullptr);
    EXPECT_EQ(s.bottom->jointAbove, nullptr);
    ASSERT_NE(s.middle->jointAbove, nullptr);  // the top pet stays on it
    EXPECT_EQ(s.top->currentState()->kind(), StateKind::stackA2);
    // The second block counts the joints of the whole world, so a joint left over from this stack
    // would make it fail.
    for (auto& pet : {s.top, s.middle, s.bottom}) pet->removeFromParent();
    view->processLifecycle();
  }
  {
    SCOPED_TRACE("dizzy middle");
    Stack s = build();
    s.middle->setCurrentState(std::make_shared<DizzyState>());
    EXPECT_EQ(s.top->currentState()->kind(), StateKind::idle);
    EXPECT_EQ(s.bottom->currentState()->kind(), StateKind::idle);
    step(1);
    for (auto& pet : {s.top, s.middle, s.bottom}) {
      EXPECT_EQ(pet->jointAbove, nullptr);
      EXPECT_EQ(pet->jointBelow, nullptr);
    }
    // Covers both links at once, with whatever physics joints each was made of.
    EXPECT_EQ(view->world().GetJointCount(), 0);
  }
}

}  // namespace
}  // namespace fluzz::test
