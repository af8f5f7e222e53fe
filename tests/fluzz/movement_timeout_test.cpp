// A walk, run or wild run is over at its time limit (⌊radius / speed × 100⌋ ms after the
// state was built) even when the pet is still far from its target: the line "時間到結束移動"
// is written and the state's successor follows on that frame.

#include "fluzz/completion_condition/movement_completion_condition.h"
#include "fluzz/state/idle_states.h"
#include "fluzz/state/move_states.h"
#include "game_fixture.h"
#include "support/log_capture.h"

namespace fluzz::test {
namespace {

const QString kTimeUp = QStringLiteral("時間到結束移動");

int timeUpLines(const LogCapture& log) {
  int count = 0;
  for (const auto& line : log.lines())
    if (line == QStringLiteral("default|") + kTimeUp) ++count;
  return count;
}

class MovementTimeoutTest : public GameTest {};

TEST_F(MovementTimeoutTest, AMoveThatCannotArriveEndsAtItsTimeLimitAndGoesOn) {
  enum class Move { walk, run, wild };
  struct Case {
    const char* name;
    Move move;
    qint64 radius, speed;  // catalog units: world units × 20
    StateKind kind, next;
    qint64 limitMs;  // ⌊radius / speed × 100⌋
  } cases[] = {
      // 20 world units at speed 15 are out of reach within 133 ms.
      {"walk", Move::walk, 400, 300, StateKind::walk, StateKind::idle, 133},
      {"run", Move::run, 400, 300, StateKind::run, StateKind::idle, 133},
      {"wild run", Move::wild, 400, 300, StateKind::wild, StateKind::air, 133},
      // Farther and faster pushed: 30 units at speed 20, 150 ms.
      {"far walk", Move::walk, 600, 400, StateKind::walk, StateKind::idle, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameParameter p = catalogParams();
    p.walkRadius = p.runRadius = p.wildRadius = c.radius;
    p.walkSpeed = p.runSpeed = p.wildSpeed = c.speed;
    AllServices::instance().gameParams.get().setParams(p);
    remakeWorld();
    auto pet = addPetAt(QStringLiteral("fluzz_002"), {96, 54});
    pet->setCurrentState(std::make_shared<IdleState>(*pet));
    step(1);

    std::shared_ptr<FluzzState> moving;
    switch (c.move) {
      case Move::walk:
        moving = std::make_shared<WalkState>(*pet);
        break;
      case Move::run:
        moving = std::make_shared<RunState>(*pet);
        break;
      case Move::wild:
        moving = std::make_shared<WildState>(*pet);
        break;
    }
    auto& condition = dynamic_cast<MovementCompletionCondition&>(moving->completionCondition());
    ASSERT_EQ(condition.targetDurationMs(), c.limitMs);
    const QDateTime built = clock->now();
    pet->setCurrentState(moving);
    const b2Vec2 start = pet->body()->GetPosition();

    LogCapture log;
    qint64 endedAfterMs = -1;
    std::optional<b2Vec2> target;
    float lastDistance = 0;
    for (int frame = 0; frame < 200 && endedAfterMs < 0; ++frame) {
      step(1);
      if (!target && condition.target()) target = condition.target();
      ASSERT_TRUE(target.has_value());
      if (pet->currentState() != moving) {
        endedAfterMs = built.msecsTo(clock->now());
      } else {
        lastDistance = b2Distance(pet->body()->GetPosition(), *target);
        // Every frame before the limit is an ordinary pushing frame: no line yet.
        EXPECT_EQ(timeUpLines(log), 0) << "frame " << frame;
      }
    }
    // Ended on the first frame at or past the limit (frames are 16 ms apart), by the time-out.
    ASSERT_GE(endedAfterMs, c.limitMs);
    EXPECT_LT(endedAfterMs, c.limitMs + 16);
    EXPECT_EQ(timeUpLines(log), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pet->currentState()->kind(), c.next) << stateName(*pet);
    // It was on its way (pushed towards the target), but still out of the arrival distance.
    EXPECT_NEAR(b2Distance(start, *target), c.radius / 20.0, 1e-3);
    EXPECT_LT(lastDistance, b2Distance(start, *target));
    EXPECT_GT(lastDistance, MovementCompletionCondition::kArrivalDistance);
    EXPECT_FALSE(pet->isThrown);
  }
}

// The contrast: a move that arrives ends by arriving, without the time-out line.
TEST_F(MovementTimeoutTest, AWalkThatArrivesWritesNoTimeOutLine) {
  GameParameter p = catalogParams();
  p.walkRadius = 100;  // 5 world units: the target is within the arrival distance at once
  p.walkSpeed = 1;     // and the limit (500 ms) is far away
  AllServices::instance().gameParams.get().setParams(p);
  makeWorld();
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {96, 54});
  pet->setCurrentState(std::make_shared<IdleState>(*pet));
  step(1);
  LogCapture log;
  pet->setCurrentState(std::make_shared<WalkState>(*pet));
  step(1);
  EXPECT_EQ(pet->currentState()->kind(), StateKind::idle) << stateName(*pet);
  EXPECT_EQ(timeUpLines(log), 0);
}

}  // namespace
}  // namespace fluzz::test
