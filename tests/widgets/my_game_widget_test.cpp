#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "fluzz/game_fixture.h"
#include "widgets/game/my_game_widget.h"

namespace fluzz::test {
namespace {

// The widget's frame timer on the real event loop: it keeps arming itself for the next step
// until stopped, and a frame never runs more than the cap of steps.
class MyGameWidgetTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    makeWorld({400, 300});
    addPetAt(QStringLiteral("fluzz_002"), {20, 15});
  }
  // Runs the event loop until `done`, or for `ms` milliseconds at most.
  template <typename Pred>
  static void spinUntil(Pred done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
};

TEST_F(MyGameWidgetTest, FramesKeepComingUntilStopped) {
  MyGameWidget widget(*view);
  int frames = 0, steps = 0, mostSteps = 0;
  widget.afterFrame = [&] {
    ++frames;
    steps += view->lastStepCount();
    mostSteps = std::max(mostSteps, view->lastStepCount());
  };
  widget.start();
  spinUntil([&] { return steps >= 20; }, 20000);
  EXPECT_GE(steps, 20);
  EXPECT_LE(mostSteps, Game::kMaxStepsPerFrame);
  std::printf("%d frames ran %d steps\n", frames, steps);
  widget.stop();
  const int stoppedAt = frames;
  spinUntil([] { return false; }, 100);
  EXPECT_EQ(frames, stoppedAt);
}

TEST_F(MyGameWidgetTest, AFrameThatStopsTheLoopIsTheLast) {
  MyGameWidget widget(*view);
  int frames = 0;
  widget.afterFrame = [&] {
    if (++frames == 3) widget.stop();
  };
  widget.start();
  spinUntil([&] { return frames >= 3; }, 20000);
  spinUntil([] { return false; }, 100);
  EXPECT_EQ(frames, 3);
}

}  // namespace
}  // namespace fluzz::test
