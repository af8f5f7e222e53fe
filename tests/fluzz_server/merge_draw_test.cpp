// A pet dragged onto another merges with it only while the signed-in player can draw (a ticket
// on the game server and a pet not yet owned); otherwise it bumps the other pet dizzy. The
// player's state is arranged on a real fluzz-server and read by the client as at start.

#include "fluzz/state/idle_states.h"
#include "fluzz/state/move_states.h"
#include "fluzz/state/needs_states.h"
#include "fluzz/state/pointer_states.h"
#include "fluzz/state/stack_states.h"
#include "pet_world_fixture.h"

namespace fluzz::test {
namespace {

class MergeDrawTest : public DrawWorldTest {
 protected:
  // Before the client signs in, the player earns tickets by play time and spends them on
  // draws through the server's own endpoints (a sign-in of its own, which the client's
  // later sign-in replaces). Leaves `tickets` tickets, and every released pet owned when
  // `ownEverything`.
  void arrangePlayer(int tickets, bool ownEverything) {
    const std::string token = server->login(email, appKey);
    ASSERT_FALSE(token.empty());
    auto [status, info] = server->get("/fzmates/user/info", token);  // starts the play clock
    ASSERT_EQ(status, 200) << info;
    int held = 0;
    bool allOwned = false;
    for (int round = 0; round < 30; ++round) {
      if (!ownEverything || allOwned) {
        if (held >= tickets) break;
      }
      server->advanceMinutes(10);
      auto [code, counted] = server->post("/fzmates/user/count", "", token);
      ASSERT_EQ(code, 200) << counted;
      held = counted["data"]["gacha_count"].get<int>();
      while (ownEverything && !allOwned && held > 0) {
        auto [drawCode, drawn] = server->post("/fzmates/user/collection/gacha", "", token);
        ASSERT_EQ(drawCode, 200) << drawn;
        ASSERT_TRUE(drawn["success"].get<bool>()) << drawn;
        --held;
        auto [listCode, list] = server->get("/fzmates/user/collection", token);
        ASSERT_EQ(listCode, 200) << list;
        allOwned = true;
        for (const auto& entry : list["data"]) allOwned = allOwned && entry["acquired"].get<bool>();
      }
    }
    ASSERT_EQ(held, tickets);
    ASSERT_EQ(allOwned, ownEverything);
  }

  void freshWorld() {
    remakeWorld();
    fired.clear();
  }

  enum class Target { idle, idleFull, walking, dropped, hungry, lyingUnder, demonstration };
  static std::shared_ptr<FluzzState> stateFor(Fluzz& pet, Target target) {
    switch (target) {
      case Target::idle:
        return std::make_shared<IdleState>(pet);
      case Target::idleFull:
        return std::make_shared<IdleFullState>(pet);
      case Target::walking:
        return std::make_shared<WalkState>(pet);
      case Target::dropped:
        return std::make_shared<AirState>();
      case Target::hungry:
        return std::make_shared<HungryState>(pet);
      case Target::lyingUnder:
        return std::make_shared<StackB2State>();
      case Target::demonstration:
        return std::make_shared<FakeIdleState>(pet);
    }
    return nullptr;
  }

  struct Pair {
    std::shared_ptr<Fluzz> dragged, other;
  };
  // Two pets side by side, `other` in the given state, `dragged` held by the pointer.
  Pair pairWith(Target target) {
    const b2Vec2 at(96, 54);
    Pair pair;
    pair.other = addPetAt(QStringLiteral("fluzz_002"), at, target == Target::demonstration);
    const float width = float(pair.other->properties().width());
    pair.dragged = addPetAt(QStringLiteral("fluzz_004"), {at.x - 2 * width, at.y});
    pair.other->setCurrentState(stateFor(*pair.other, target));
    pair.dragged->setCurrentState(std::make_shared<DragState>());
    pair.dragged->isDragging = true;
    return pair;
  }
  // The pointer moves the held pet onto the other one; the touch is judged in that frame.
  void dragOnto(const Pair& pair) {
    const b2Vec2 at = pair.other->body()->GetPosition();
    const float width = float(pair.other->properties().width());
    pair.dragged->body()->SetTransform({at.x - 0.8f * width, at.y}, 0);
    step(1);
  }
};

TEST_F(MergeDrawTest, WithADrawPossibleADraggedPetMergesWithAnIdleMovingOrAirbornePet) {
  ASSERT_NO_FATAL_FAILURE(arrangePlayer(/*tickets=*/1, /*ownEverything=*/false));
  ASSERT_NO_FATAL_FAILURE(signInAndLoad());
  ASSERT_EQ(game().userInfo()->gachaCount, 1);
  ASSERT_TRUE(collection().hasUnlockedFluzz());
  ASSERT_TRUE(CollisionHandler::canUseGacha());

  struct Case {
    const char* name;
    Target target;
    StateKind dragged, other;
    std::vector<bool> fired;
  } cases[] = {
      {"idle", Target::idle, StateKind::merge, StateKind::merge, {true}},
      {"idle after a meal", Target::idleFull, StateKind::merge, StateKind::merge, {true}},
      {"walking", Target::walking, StateKind::merge, StateKind::merge, {true}},
      {"dropped, in the air", Target::dropped, StateKind::merge, StateKind::merge, {true}},
      // Not merge partners: the draw does not matter, the held pet bumps them.
      {"hungry", Target::hungry, StateKind::drag, StateKind::dizzy, {false}},
      {"lying under another pet", Target::lyingUnder, StateKind::drag, StateKind::dizzy, {false}},
      // The tutorial's demonstration pet merges its own way first, draw or not.
      {"demonstration pet", Target::demonstration, StateKind::fakeMerge, StateKind::fakeMerge, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshWorld();
    const Pair pair = pairWith(c.target);
    dragOnto(pair);
    EXPECT_EQ(pair.dragged->currentState()->kind(), c.dragged) << stateName(*pair.dragged);
    EXPECT_EQ(pair.other->currentState()->kind(), c.other) << stateName(*pair.other);
    EXPECT_EQ(fired, c.fired);
    if (c.dragged == StateKind::merge || c.dragged == StateKind::fakeMerge) {
      // The merge animation plays out and both pets idle, the held one released.
      ASSERT_TRUE(stepUntil(
          [&] {
            return pair.dragged->currentState()->kind() == StateKind::idle &&
                   pair.other->currentState()->kind() == StateKind::idle;
          },
          10))
          << stateName(*pair.dragged) << " / " << stateName(*pair.other);
      EXPECT_FALSE(pair.dragged->isDragging);
      EXPECT_FALSE(pair.dragged->isThrown);
      EXPECT_EQ(fired, c.fired);  // told once only
    }
  }
  // The pets only announce the merge; the draw itself is the home screen's request.
  EXPECT_EQ(requests("/fzmates/user/collection/gacha"), 0);
}

TEST_F(MergeDrawTest, EitherPetOfTheContactMayBeTheDraggedOne) {
  ASSERT_NO_FATAL_FAILURE(arrangePlayer(/*tickets=*/2, /*ownEverything=*/false));
  ASSERT_NO_FATAL_FAILURE(signInAndLoad());
  ASSERT_TRUE(CollisionHandler::canUseGacha());
  for (const bool draggedFirst : {true, false}) {
    SCOPED_TRACE(draggedFirst ? "dragged pet first" : "dragged pet second");
    freshWorld();
    const Pair pair = pairWith(Target::idle);
    if (draggedFirst) {
      CollisionHandler::onCollision(*pair.dragged, *pair.other);
    } else {
      CollisionHandler::onCollision(*pair.other, *pair.dragged);
    }
    EXPECT_EQ(pair.dragged->currentState()->kind(), StateKind::merge) << stateName(*pair.dragged);
    EXPECT_EQ(pair.other->currentState()->kind(), StateKind::merge) << stateName(*pair.other);
    EXPECT_EQ(fired, std::vector<bool>{true});
  }
}

struct NoDrawCase {
  const char* name;
  int tickets;
  bool ownEverything;
};

void PrintTo(const NoDrawCase& c, std::ostream* os) {
  *os << c.name;
}

class MergeWithoutDrawTest : public MergeDrawTest, public ::testing::WithParamInterface<NoDrawCase> {};

TEST_P(MergeWithoutDrawTest, TheDraggedPetBumpsTheOtherDizzy) {
  const NoDrawCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(arrangePlayer(c.tickets, c.ownEverything));
  ASSERT_NO_FATAL_FAILURE(signInAndLoad());
  ASSERT_EQ(game().userInfo()->gachaCount, c.tickets);
  ASSERT_EQ(collection().hasUnlockedFluzz(), !c.ownEverything);
  ASSERT_FALSE(CollisionHandler::canUseGacha());

  makeWorld();
  const Pair pair = pairWith(Target::idle);
  dragOnto(pair);
  EXPECT_EQ(pair.dragged->currentState()->kind(), StateKind::drag) << stateName(*pair.dragged);
  EXPECT_EQ(pair.other->currentState()->kind(), StateKind::dizzy) << stateName(*pair.other);
  EXPECT_EQ(fired, std::vector<bool>{false});
}

INSTANTIATE_TEST_SUITE_P(Player, MergeWithoutDrawTest,
                         ::testing::Values(NoDrawCase{"NoTicket", 0, false},
                                           NoDrawCase{"TicketButEveryPetOwned", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergeDrawTest, OnceTheLastTicketIsDrawnTheNextTouchBumps) {
  ASSERT_NO_FATAL_FAILURE(arrangePlayer(/*tickets=*/1, /*ownEverything=*/false));
  ASSERT_NO_FATAL_FAILURE(signInAndLoad());
  freshWorld();
  const Pair first = pairWith(Target::idle);
  dragOnto(first);
  ASSERT_EQ(first.other->currentState()->kind(), StateKind::merge) << stateName(*first.other);
  ASSERT_EQ(fired, std::vector<bool>{true});

  // What the home screen does on the merge: draw, then read the player and collection again.
  const std::string pet = draw();
  ASSERT_FALSE(pet.empty());
  ASSERT_NO_FATAL_FAILURE(refresh());
  ASSERT_NE(collection().find(QString::fromStdString(pet)), nullptr);
  EXPECT_TRUE(collection().find(QString::fromStdString(pet))->acquired);
  EXPECT_EQ(game().userInfo()->gachaCount, 0);
  EXPECT_FALSE(CollisionHandler::canUseGacha());

  freshWorld();
  const Pair second = pairWith(Target::idle);
  dragOnto(second);
  EXPECT_EQ(second.dragged->currentState()->kind(), StateKind::drag) << stateName(*second.dragged);
  EXPECT_EQ(second.other->currentState()->kind(), StateKind::dizzy) << stateName(*second.other);
  EXPECT_EQ(fired, std::vector<bool>{false});
}

}  // namespace
}  // namespace fluzz::test
