/*
 * Brings two pets into contact in a small world and checks the states they take, the joint between
 * them and the collision notices sent. Cases come as tables: each gets a new world, sets both
 * pets' states while they are apart, then makes them touch, either by a throw with a set velocity
 * or by moving a body onto the other. The fixture listens to the notifier that the collision
 * handler uses and collects its flags in a list, so a test can tell no notice from a true or a
 * false one.
 */
#include <cmath>
#include <numbers>

#include "fluzz/fluzz_collision_handler.h"
#include "fluzz/fluzz_stack_joint.h"
#include "fluzz/state/idle_states.h"
#include "fluzz/state/move_states.h"
#include "fluzz/state/needs_states.h"
#include "fluzz/state/pointer_states.h"
#include "fluzz/state/stack_states.h"
#include "game_fixture.h"
#include "service/fluzz_collection_service.h"
#include "service/game_service.h"

namespace fluzz::test {
namespace {

class CollisionTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The handler keeps a plain pointer to this fixture's member, so TearDown has to clear it
    // before the fixture is destroyed.
    CollisionHandler::collisionNotify = &notify;
    // Copies the flag at the moment of the notice; the notifier itself would later show just its
    // latest value.
    _sub = notify.addListener([this] { fired.push_back(notify.flag()); });
  }
  // Undoes SetUp in reverse, with the base class last. The tickets go back to 0 because they are
  // kept in a service, not in this fixture.
  void TearDown() override {
    CollisionHandler::collisionNotify = nullptr;
    _sub.cancel();
    setTickets(0);
    GameTest::TearDown();
  }

  // A new world for each case of a table.
  void freshWorld() {
    remakeWorld();
    // Cleared after the world is remade, so a notice sent while the old one is taken down does not
    // count for the next case.
    fired.clear();
  }

  // The draw tickets of the signed-in player.
  static void setTickets(qint64 tickets) { AllServices::instance().game.get().setGachaCount(tickets); }

  // `thrower` leaves the pointer towards `direction` (degrees, y downwards, 90 = straight down)
  // at `speed` world units/s.
  static void throwPet(Fluzz& thrower, double direction, float speed) {
    // The flag is what marks a throw: a pet in AirState without it counts as merely airborne,
    // which another test relies on.
    thrower.isThrown = true;
    thrower.setCurrentState(std::make_shared<AirState>());
    const double rad = direction * std::numbers::pi / 180;
    // Set after the state change, so nothing done on entering the state can replace it. At 45
    // degrees and speed 100 both parts are about 70.7; at 90 it all goes into y.
    thrower.body()->SetLinearVelocity({float(std::cos(rad)) * speed, float(std::sin(rad)) * speed});
  }

  // A pet placed `distance` widths away from `at` in the direction opposite to `direction`, so
  // that moving along `direction` takes it onto a pet at `at`.
  std::shared_ptr<Fluzz> addPetBefore(const QString& id, b2Vec2 at, double direction, double distance,
                                      double width) {
    // Steps back from the target along the direction of travel. For 90 degrees and a distance of
    // 1.4 the pet starts 1.4 widths above it, for 0 degrees as far to its left.
    const double rad = direction * std::numbers::pi / 180;
    const b2Vec2 from(at.x - float(std::cos(rad) * distance * width),
                      at.y - float(std::sin(rad) * distance * width));
    return addPetAt(id, from);
  }

  // Belongs to the fixture, so each test has a notifier of its own.
  CollisionNotify notify;
  // The flags of the notices in the order they came; an empty list means that none was sent.
  std::vector<bool> fired;

 private:
  Subscription _sub;
};

// The angle of approach decides between stacking and landing: 70 degrees still counts as from
// above, 45 does not, and coming from below does not either.
TEST_F(CollisionTest, AThrownPetStacksOnlyOnAPetRoughlyBelowIt) {
  struct Case {
    const char* name;
    double direction;  // of the throw; the resting pet lies that way
    bool stacks;
  } cases[] = {
      {"straight below", 90, true},
      {"steep from the left", 70, true},
      {"at 45 degrees", 45, false},
      {"from below", -90, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshWorld();
    const b2Vec2 restAt(96, 54);
    auto resting = addPetAt(QStringLiteral("fluzz_002"), restAt);
    // Distances are measured in widths of the resting pet, so the cases do not depend on the size
    // of the artwork.
    const double width = resting->properties().width();
    auto thrower = addPetBefore(QStringLiteral("fluzz_004"), restAt, c.direction, 1.4, width);
    resting->setCurrentState(std::make_shared<IdleState>(*resting));
    throwPet(*thrower, c.direction, 100);

    // At 100 units/s the thrower covers about 50 units in this half second. Stopping here on a
    // miss keeps a pet that is still flying from being judged as a collision result.
    ASSERT_TRUE(stepUntil([&] { return thrower->currentState()->kind() != StateKind::air; }, 0.5))
        << "the pets did not touch";
    if (c.stacks) {
      EXPECT_EQ(thrower->currentState()->kind(), StateKind::stackA1) << stateName(*thrower);
      EXPECT_EQ(resting->currentState()->kind(), StateKind::stackB1) << stateName(*resting);
      ASSERT_NE(thrower->jointBelow, nullptr);
      // Both pets must hold the very same joint object, with the thrown one as its upper pet; two
      // equal joints would not do.
      EXPECT_EQ(thrower->jointBelow, resting->jointAbove);
      EXPECT_EQ(thrower->jointBelow->upper(), thrower);
      // Made at the end of the frame of the touch, outside the physics step.
      EXPECT_NE(thrower->jointBelow->weldJoint(), nullptr);
      EXPECT_NE(thrower->jointBelow->revoluteJoint(), nullptr);
      // Exactly one notice with the flag false, although two pets changed state.
      EXPECT_EQ(fired, std::vector<bool>{false});
    } else {
      // It lands where it touched; the resting pet, bumped by an airborne one, is left alone.
      EXPECT_EQ(thrower->currentState()->kind(), StateKind::fall) << stateName(*thrower);
      EXPECT_EQ(resting->currentState()->kind(), StateKind::idle) << stateName(*resting);
      EXPECT_EQ(thrower->jointBelow, nullptr);
      EXPECT_EQ(resting->jointAbove, nullptr);
      EXPECT_TRUE(fired.empty());
    }
  }
}

// Without the game server this program has no collection, so no draw is ever possible here: a
// dragged pet bumps, and only the demonstration pet merges.
TEST_F(CollisionTest, ADraggedPetBumpsWhenNoDrawIsPossibleAndMergesWithTheDemonstrationPet) {
  // The table below rests on this: with something left to draw, the case with 3 tickets might end
  // differently.
  ASSERT_FALSE(AllServices::instance().collection.get().hasUnlockedFluzz());
  enum class Target { idle, hungry, fakeIdle };
  // A case names the state of the pet lying there, the player's tickets, and what both pets and
  // the notice list must be after the touch.
  struct Case {
    const char* name;
    Target target;
    qint64 tickets;
    StateKind dragged, other;
    std::vector<bool> fired;
  } cases[] = {
      {"idle, no ticket", Target::idle, 0, StateKind::drag, StateKind::dizzy, {false}},
      {"idle, tickets but nothing left to draw", Target::idle, 3, StateKind::drag, StateKind::dizzy, {false}},
      {"hungry", Target::hungry, 0, StateKind::drag, StateKind::dizzy, {false}},
      {"demonstration pet", Target::fakeIdle, 0, StateKind::fakeMerge, StateKind::fakeMerge, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshWorld();
    setTickets(c.tickets);
    const b2Vec2 at(96, 54);
    // The last argument makes the demonstration pet, the one target that merges without a draw.
    auto other = addPetAt(QStringLiteral("fluzz_002"), at, c.target == Target::fakeIdle);
    const float width = float(other->properties().width());
    // Two widths apart, so the pets do not touch while their states are being set.
    auto dragged = addPetAt(QStringLiteral("fluzz_004"), {at.x - 2 * width, at.y});
    switch (c.target) {
      case Target::idle:
        other->setCurrentState(std::make_shared<IdleState>(*other));
        break;
      case Target::hungry:
        other->setCurrentState(std::make_shared<HungryState>(*other));
        break;
      case Target::fakeIdle:
        other->setCurrentState(std::make_shared<FakeIdleState>(*other));
        break;
    }
    // The drag is set up by hand, as state and flag together, because no pointer events are sent
    // here.
    dragged->setCurrentState(std::make_shared<DragState>());
    dragged->isDragging = true;
    // The pointer moves the held pet onto the other one.
    dragged->body()->SetTransform({at.x - 0.8f * width, at.y}, 0);
    step(1);

    EXPECT_EQ(dragged->currentState()->kind(), c.dragged) << stateName(*dragged);
    EXPECT_EQ(other->currentState()->kind(), c.other) << stateName(*other);
    EXPECT_EQ(fired, c.fired);
  }
}

// The other pet is moving by itself, walking or in the air, so the thrown one just falls: the
// other keeps its state and no notice is sent.
TEST_F(CollisionTest, AThrownPetTouchingAMovingPetFallsAndLeavesItAlone) {
  struct Case {
    const char* name;
    StateKind other;
  } cases[] = {{"walking", StateKind::walk}, {"airborne, not thrown", StateKind::air}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshWorld();
    const b2Vec2 at(96, 54);
    auto other = addPetAt(QStringLiteral("fluzz_002"), at);
    const double width = other->properties().width();
    // Direction 0 is to the right, so the thrower starts 1.4 widths to the left, at the same
    // height.
    auto thrower = addPetBefore(QStringLiteral("fluzz_004"), at, 0, 1.4, width);
    if (c.other == StateKind::walk) {
      other->setCurrentState(std::make_shared<WalkState>(*other));
    } else {
      // Airborne with isThrown left as it was, which sets this pet apart from the thrower.
      other->setCurrentState(std::make_shared<AirState>());
    }
    throwPet(*thrower, 0, 100);

    ASSERT_TRUE(stepUntil([&] { return thrower->currentState()->kind() != StateKind::air; }, 0.5))
        << "the pets did not touch";
    EXPECT_EQ(thrower->currentState()->kind(), StateKind::fall) << stateName(*thrower);
    EXPECT_EQ(other->currentState()->kind(), c.other) << stateName(*other);
    EXPECT_TRUE(fired.empty());
  }
}

// The moving pet's place in a stack decides the result. One lying under another knocks an idle pet
// dizzy and stays as it is, while an upper pet that touches a free one just goes idle, without a
// notice.
TEST_F(CollisionTest, AStackedPetBumpsOthersAndAnUpperPetGetsOffAFreeOne) {
  enum class Kind { idle, stackA1, stackB2 };
  // Makes the state only when a case runs, because some states are built for a particular pet, and
  // the pets are new in each case.
  const auto make = [](Fluzz& pet, Kind kind) -> std::shared_ptr<FluzzState> {
    switch (kind) {
      case Kind::idle:
        return std::make_shared<IdleState>(pet);
      case Kind::stackA1:
        return std::make_shared<StackA1State>();
      case Kind::stackB2:
        return std::make_shared<StackB2State>();
    }
    return nullptr;
  };
  struct Case {
    const char* name;
    Kind mover, other;
    StateKind moverAfter, otherAfter;
    std::vector<bool> fired;
  } cases[] = {
      {"lying-under pet onto an idle pet",
       Kind::stackB2,
       Kind::idle,
       StateKind::stackB2,
       StateKind::dizzy,
       {false}},
      {"upper pet onto a free pet", Kind::stackA1, Kind::idle, StateKind::idle, StateKind::idle, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshWorld();
    const b2Vec2 at(96, 54);
    auto other = addPetAt(QStringLiteral("fluzz_002"), at);
    const float width = float(other->properties().width());
    auto mover = addPetAt(QStringLiteral("fluzz_004"), {at.x - 2 * width, at.y});
    // Both states are set by hand without a joint between the pets, so the outcome comes from the
    // states alone.
    other->setCurrentState(make(*other, c.other));
    mover->setCurrentState(make(*mover, c.mover));
    // As with the dragged pet, a jump to 0.8 widths makes the bodies overlap, and one frame is
    // enough for the touch to be handled.
    mover->body()->SetTransform({at.x - 0.8f * width, at.y}, 0);
    step(1);

    EXPECT_EQ(mover->currentState()->kind(), c.moverAfter) << stateName(*mover);
    EXPECT_EQ(other->currentState()->kind(), c.otherAfter) << stateName(*other);
    // Compares the whole list, so a second notice for the same touch would fail too.
    EXPECT_EQ(fired, c.fired);
  }
}

}  // namespace
}  // namespace fluzz::test
