#include <QElapsedTimer>
#include <QTest>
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

// With nothing to step the loop rests (no timer, no frames); a new pet wakes it, and once the
// pet has gone it rests again.
TEST_F(MyGameWidgetTest, TheLoopRestsWithNothingToStepAndWakesForANewPet) {
  makeWorld({400, 300});  // no pets
  MyGameWidget widget(*view);
  int frames = 0;
  widget.afterFrame = [&] { ++frames; };
  widget.start();
  spinUntil([&] { return widget.isResting(); }, 5000);
  ASSERT_TRUE(widget.isResting());
  int resting = frames;
  spinUntil([] { return false; }, 150);
  EXPECT_EQ(frames, resting) << "frames while nothing needs one";

  viewModel->addFluzz(info(QStringLiteral("fluzz_002")));
  spinUntil([&] { return frames >= resting + 20; }, 20000);
  EXPECT_GE(frames, resting + 20) << "a new pet did not wake the loop";
  EXPECT_FALSE(widget.isResting());

  ASSERT_EQ(viewModel->fluzzs().size(), 1u);
  viewModel->fluzzs().front()->removeFromParent();
  spinUntil([&] { return widget.isResting(); }, 5000);
  EXPECT_TRUE(widget.isResting()) << "the loop kept running after the pet left";
  resting = frames;
  spinUntil([] { return false; }, 150);
  EXPECT_EQ(frames, resting);
  EXPECT_TRUE(widget.isRunning());
}

// A frame shows what it changed before it returns, the world and whatever else the frame moved
// in the window, and leaves no update behind for the event loop to paint later.
TEST_F(MyGameWidgetTest, AFramePaintsWhatItChangedBeforeItReturns) {
  struct Counting : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  };
  QWidget window;
  window.resize(400, 300);
  auto* widget = new MyGameWidget(*view, &window);
  widget->setGeometry(window.rect());
  auto* sibling = new QWidget(&window);  // moved by every frame, as the pets' overlays are
  sibling->setGeometry(0, 0, 20, 20);
  Counting world, other;
  widget->installEventFilter(&world);
  sibling->installEventFilter(&other);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  spinUntil([] { return false; }, 100);

  widget->afterFrame = [&] { sibling->move((sibling->x() + 5) % 300, 0); };
  const auto drain = [] {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };
  // The pet is appearing; frames whose steps changed nothing visible paint nothing, and the
  // sibling's move is left to the event loop.
  int shown = 0;
  for (int frame = 0; frame < 60 && shown < 10; ++frame) {
    const int before = world.paints, otherBefore = other.paints;
    widget->frame(Game::kStep * 2);
    if (world.paints == before) {
      drain();
      continue;
    }
    ++shown;
    EXPECT_GT(other.paints, otherBefore) << "frame " << frame;
    const int painted = world.paints, otherPainted = other.paints;
    drain();
    EXPECT_EQ(world.paints, painted) << "frame " << frame << " left an update for the event loop";
    EXPECT_EQ(other.paints, otherPainted) << "frame " << frame;
  }
  EXPECT_EQ(shown, 10);
}

}  // namespace
}  // namespace fluzz::test
