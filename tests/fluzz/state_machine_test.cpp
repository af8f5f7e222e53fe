/*
 * Checks when a pet's state is over and which state follows it, on a clock the tests move by hand.
 * Timed conditions are driven directly, successors are drawn from a state without running frames,
 * and the last test lets frames carry a pet from idling to walking and back. Tests that need their
 * own weights install them in the shared game parameters before making the world, pet and state.
 */
#include <map>

#include "fluzz/state/idle_states.h"
#include "fluzz/state/summon_states.h"
#include "game_fixture.h"

namespace fluzz::test {
namespace {

TEST_F(GameTest, TimedConditionsCompleteAtWholeSeconds) {
  makeWorld();
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 50});
  // Completion counts whole elapsed seconds: 1.5 s is still open at 1999 ms, which counts as 1,
  // and done at 2000 ms, which counts as 2.
  struct Case {
    double duration;
    qint64 notYetMs;
    qint64 doneMs;
  } cases[] = {{1.5, 1999, 2000}, {2.3, 2999, 3000}, {32, 31999, 32000}, {1.0, 999, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    const QDateTime start = clock->now();
    TimedCompletionCondition condition(c.duration, c.duration);
    clock->set(start.addMSecs(c.notYetMs));
    EXPECT_FALSE(condition.isComplete(*pet));
    clock->set(start.addMSecs(c.doneMs));
    EXPECT_TRUE(condition.isComplete(*pet));
  }
}

TEST_F(GameTest, RemainingDurationOfTimedAndOtherStates) {
  makeWorld();
  TimedCompletionCondition thirty(30, 30);
  clock->advanceMs(12500);
  EXPECT_DOUBLE_EQ(thirty.getRemainingDuration(), 17.5);
  // By now 42.5 s have passed; the answer stops at 0 instead of reaching -12.5.
  clock->advanceMs(30000);
  EXPECT_DOUBLE_EQ(thirty.getRemainingDuration(), 0);
  SummonAppearState appear;
  EXPECT_EQ(appear.remainingDuration(), 0);
}

TEST_F(GameTest, WeightedChoiceFollowsTheWeights) {
  GameParameter p = catalogParams();
  p.idleProbability = 0;
  p.walkProbability = 1;
  p.runProbability = 2;
  p.wildProbability = 1;
  p.hungryProbability = 4;
  p.pooProbability = 0;
  AllServices::instance().gameParams.get().setParams(p);
  makeWorld();
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 50});
  IdleState idle(*pet);
  std::map<StateKind, int> counts;
  // The weights add up to 8. Over 4000 draws a share of 1/8 has a standard deviation of about
  // 0.005, so a tolerance of 0.02 is a little under four deviations.
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) counts[idle.chooseNextState(*pet)->kind()]++;
  EXPECT_EQ(counts[StateKind::idle], 0);
  EXPECT_EQ(counts[StateKind::pooing], 0);
  EXPECT_NEAR(counts[StateKind::walk] / double(draws), 1 / 8.0, 0.02);
  EXPECT_NEAR(counts[StateKind::run] / double(draws), 2 / 8.0, 0.025);
  EXPECT_NEAR(counts[StateKind::wild] / double(draws), 1 / 8.0, 0.02);
  EXPECT_NEAR(counts[StateKind::hungry] / double(draws), 4 / 8.0, 0.03);

  // With the shared count at its limit only idle, walk, run and wild are offered.
  while (pet->actionCount().count() < pet->actionCount().limit()) pet->actionCount().incrementActionCount();
  // Idle is offered although its weight is 0: a weight steers the draw, not the list. The order is
  // compared too.
  std::vector<StateKind> offered;
  for (const auto& t : idle.nextStates(*pet)) offered.push_back(t.state->kind());
  EXPECT_EQ(offered,
            (std::vector<StateKind>{StateKind::idle, StateKind::walk, StateKind::run, StateKind::wild}));
}

TEST_F(GameTest, AllWeightsZeroIdlesAndNoCandidatesFails) {
  GameParameter p = catalogParams();
  p.idleProbability = p.walkProbability = p.runProbability = p.wildProbability = 0;
  p.hungryProbability = p.pooProbability = 0;
  AllServices::instance().gameParams.get().setParams(p);
  makeWorld();
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 50});
  IdleState idle(*pet);
  EXPECT_EQ(idle.chooseNextState(*pet)->kind(), StateKind::idle);
  RecycleState recycle({});
  try {
    recycle.chooseNextState(*pet);
    // FAIL() returns from the test rather than throwing the exception caught below, so a missing
    // throw cannot pass unnoticed.
    FAIL() << "no candidates must fail";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "nextStates 列表中必須至少包含一個狀態");
  }
}

TEST_F(GameTest, AnIdlePetMovesOnWhenItsTimeIsUp) {
  GameParameter p = catalogParams();
  // Equal bounds leave no randomness in the idle time, so 1.9 s must still be idle.
  p.idleTimeMin = p.idleTimeMax = 2;
  p.idleProbability = 0;
  p.walkProbability = 1;
  p.runProbability = p.wildProbability = p.hungryProbability = p.pooProbability = 0;
  AllServices::instance().gameParams.get().setParams(p);
  makeWorld();
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 50});
  pet->setCurrentState(std::make_shared<IdleState>(*pet));
  step(static_cast<int>(1.9 / kFrame));
  EXPECT_EQ(pet->currentState()->kind(), StateKind::idle);
  ASSERT_TRUE(stepUntil([&] { return pet->currentState()->kind() == StateKind::walk; }, 0.5))
      << stateName(*pet);
  // The walk ends (arrival or time-out) and the pet idles again, somewhere else.
  ASSERT_TRUE(stepUntil([&] { return pet->currentState()->kind() == StateKind::idle; }, 5))
      << stateName(*pet);
  EXPECT_GT(b2Distance(pet->body()->GetPosition(), b2Vec2(50, 50)), 1.0f);
}

}  // namespace
}  // namespace fluzz::test
