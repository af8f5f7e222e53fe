#include <algorithm>
#include <vector>

#include "fluzz/state/idle_states.h"
#include "fluzz/state/move_states.h"
#include "game_fixture.h"

namespace fluzz::test {
namespace {

// Frames of any length drive the same fixed steps: the world after a run depends on the time
// played, not on how it was sliced into frames.
class FixedStepTest : public GameTest {
 protected:
  // Two columns of pets on a 1000 × 800 px screen: in each, an idle pet near the floor and two
  // pets thrown straight down onto it, which land and stack. The clock stands still, so the
  // pets' own timers never fire and every difference between runs comes from the stepping.
  void dropPets() {
    remakeWorld({1000, 800});
    Random::installSeed(11);
    const char* ids[] = {"fluzz_001", "fluzz_003", "fluzz_005", "fluzz_008", "fluzz_010", "fluzz_014"};
    for (int i = 0; i < 6; ++i) {
      const int column = i % 2, level = i / 2;  // level 0 rests, 1 and 2 are thrown
      auto pet = addPetAt(QString::fromLatin1(ids[i]), b2Vec2(column ? 70.0f : 30.0f, 62.0f - 22.0f * level));
      if (level == 0) {
        pet->setCurrentState(std::make_shared<IdleState>(*pet));
      } else {
        pet->isThrown = true;
        pet->setCurrentState(std::make_shared<AirState>());
        pet->body()->SetLinearVelocity({0, 40});
      }
    }
  }

  // Every body's position, angle and velocities, every joint, and every pet's state.
  uint64_t worldHash() {
    ByteHash hash;
    for (const b2Body* body = view->world().GetBodyList(); body; body = body->GetNext()) {
      const b2Transform t = body->GetTransform();
      const b2Vec2 v = body->GetLinearVelocity();
      const float w = body->GetAngularVelocity();
      hash.mix(&t, sizeof t);
      hash.mix(&v, sizeof v);
      hash.mix(&w, sizeof w);
    }
    const int joints = view->world().GetJointCount();
    hash.mix(&joints, sizeof joints);
    for (const auto& pet : viewModel->fluzzs()) {
      const StateKind kind = pet->currentState() ? pet->currentState()->kind() : StateKind{};
      hash.mix(&kind, sizeof kind);
    }
    return hash.value;
  }

  struct Run {
    int steps = 0;
    int mostStepsInAFrame = 0;
    uint64_t hash = 0;
  };
  // Frames repeating `pattern` (milliseconds) until `seconds` have passed; the last frame is cut
  // to end there.
  Run play(const std::vector<double>& pattern, double seconds) {
    dropPets();
    Run run;
    double played = 0;
    for (size_t i = 0; played < seconds; ++i) {
      const double frame = std::min(pattern[i % pattern.size()] / 1000.0, seconds - played);
      played += frame;
      view->tick(frame);
      run.steps += view->lastStepCount();
      run.mostStepsInAFrame = std::max(run.mostStepsInAFrame, view->lastStepCount());
      QCoreApplication::processEvents();
    }
    run.hash = worldHash();
    return run;
  }
};

TEST_F(FixedStepTest, AnyFrameRateGivesTheWorldOfFixedSteps) {
  constexpr double kSeconds = 3;
  const Run fixed = play({1000.0 / 60}, kSeconds);
  ASSERT_EQ(fixed.steps, 180);
  EXPECT_EQ(fixed.mostStepsInAFrame, 1);
  EXPECT_GT(view->world().GetJointCount(), 0) << "the pets were expected to stack";

  struct Case {
    const char* name;
    std::vector<double> pattern;  // frame lengths in milliseconds, repeated
    int mostStepsInAFrame;
  };
  const Case cases[] = {
      {"1 ms", {1}, 1},   {"7 ms", {7}, 1},   {"16 ms", {16}, 1},
      {"33 ms", {33}, 2}, {"50 ms", {50}, 3}, {"uneven", {5, 40, 16, 0, 1, 33, 12, 66}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Run run = play(c.pattern, kSeconds);
    EXPECT_EQ(run.steps, fixed.steps);
    EXPECT_EQ(run.mostStepsInAFrame, c.mostStepsInAFrame);
    EXPECT_EQ(run.hash, fixed.hash);
  }
}

TEST_F(FixedStepTest, AStallRunsAtMostTheCapAndTheWorldRunsSlow) {
  const double stalls[] = {0.1, 0.5, 2.0, 3600.0};  // seconds
  for (double stall : stalls) {
    SCOPED_TRACE(stall);
    dropPets();
    for (int i = 0; i < 30; ++i) view->tick(Game::kStep);
    view->tick(stall);
    EXPECT_EQ(view->lastStepCount(), Game::kMaxStepsPerFrame);
    // The time beyond the cap is dropped, not owed: the next frames run one step each.
    for (int i = 0; i < 3; ++i) {
      view->tick(Game::kStep);
      EXPECT_EQ(view->lastStepCount(), 1);
    }
  }
}

}  // namespace
}  // namespace fluzz::test
