// The draw reveal: flash → pet shown → idle loop → tap → ending → shrink → finished, the
// delegate told at the end and when the reveal goes, taps during the ending, the tutorial step,
// and an id the catalog does not know.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "collection_fixture.h"
#include "pane_control/frame_service.h"
#include "utils/frame_scheduler.h"
#include "widgets/camera/camera_spine_view.h"

namespace fluzz::test {
namespace {

// What the home model would do, counted.
class RecordingDelegate : public CameraSpineViewModelDelegate {
 public:
  int cleared = 0;
  int next = 0;
  void clearUnlockFluzzID() override { ++cleared; }
  void toNextUnlockFluzzID() override { ++next; }
};

class CameraSpineViewTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    delegate = std::make_shared<RecordingDelegate>();
  }

  // A reveal whose skeletons have loaded; not shown, so only the test moves its clock.
  std::unique_ptr<CameraSpineView> reveal(const QString& id) {
    auto view = std::make_unique<CameraSpineView>(id, delegate);
    EXPECT_TRUE(spinUntil([&] { return view->cameraView()->isLoaded() && view->effectView()->isLoaded(); }));
    return view;
  }
  // Both skeletons `seconds` further, in frames of 1/30 s.
  static void play(CameraSpineView& view, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 30) {
      view.cameraView()->advance(1.0f / 30);
      view.effectView()->advance(1.0f / 30);
    }
    QCoreApplication::processEvents();
  }
  static std::string current(SkeletonView* v) {
    auto entry = v->controller().animationState().getCurrent(0);
    return entry ? entry->animation().name() : "";
  }

  std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(CameraSpineViewTest, FlashShowsThePetTapEndsAndTheDelegateHearsOfIt) {
  auto view = reveal(QStringLiteral("fluzz_002"));
  EXPECT_EQ(current(view->cameraView()), "start");
  EXPECT_EQ(view->effectView()->controller().skeleton().scaleX, CameraSpineViewModel::kEffectScale);
  play(*view, 0.5);
  EXPECT_FALSE(view->model().showFluzz());
  EXPECT_EQ(view->petView(), nullptr);
  play(*view, 0.5);  // past the flash
  EXPECT_TRUE(view->model().showFluzz());
  ASSERT_NE(view->petView(), nullptr);
  EXPECT_EQ(view->petView()->model().scale(), CameraSpineView::kPetScale);
  EXPECT_EQ(view->petView()->geometry(), QRect(-80, 400 - 166 - 500, 500, 500));
  play(*view, 0.6);  // "start" complete: both loop "stand"
  EXPECT_EQ(current(view->cameraView()), "stand");
  EXPECT_EQ(current(view->effectView()), "stand");

  view->tap();
  EXPECT_EQ(current(view->cameraView()), "end");
  EXPECT_EQ(current(view->effectView()), "end");
  play(*view, 0.2);  // the ending's event: the pet shrinks over 200 ms
  EXPECT_TRUE(view->model().shrink());
  ASSERT_TRUE(spinUntil(
      [&] { return std::abs(view->petView()->displayScale() - CameraSpineView::kShrunkScale) < 1e-9; },
      2000));
  EXPECT_EQ(delegate->cleared, 0);
  play(*view, 0.5);  // "end" complete
  EXPECT_TRUE(view->model().finished());
  EXPECT_TRUE(view->cameraView()->isHidden());
  EXPECT_TRUE(view->tapArea()->isHidden());
  ASSERT_TRUE(spinUntil([&] { return delegate->cleared == 1; }));
  EXPECT_EQ(delegate->next, 0);
  view.reset();  // the home screen takes the reveal away
  EXPECT_EQ(delegate->next, 1);
  EXPECT_EQ(delegate->cleared, 1);
}

TEST_F(CameraSpineViewTest, ASecondTapDuringTheEndingDoesNothing) {
  auto view = reveal(QStringLiteral("fluzz_002"));
  play(*view, 1.6);
  settings().setCompletedTutorial(true);
  settings().setTutorialStep(7);
  view->tap();
  EXPECT_EQ(settings().tutorialStep(), 8) << "the reveal of the tutorial's draw moves it on";
  play(*view, 0.3);
  const float trackTime = view->cameraView()->controller().animationState().getCurrent(0)->trackTime();
  view->tap();  // would restart "end" if it were taken
  settings().setTutorialStep(7);
  view->tap();
  EXPECT_EQ(settings().tutorialStep(), 7);
  EXPECT_EQ(view->cameraView()->controller().animationState().getCurrent(0)->trackTime(), trackTime);
  play(*view, 0.5);
  ASSERT_TRUE(spinUntil([&] { return delegate->cleared == 1; }));
  spinUntil([] { return false; }, 50);
  EXPECT_EQ(delegate->cleared, 1);
}

TEST_F(CameraSpineViewTest, AnIdWithoutRecordShowsTheCameraWithoutAPet) {
  auto view = reveal(QStringLiteral("fluzz_999"));
  EXPECT_EQ(view->model().info(), nullptr);
  play(*view, 1.6);
  EXPECT_TRUE(view->model().showFluzz());
  EXPECT_EQ(view->petView(), nullptr);
  EXPECT_EQ(current(view->cameraView()), "stand");
}

TEST_F(CameraSpineViewTest, AGoneDelegateIsSkipped) {
  auto view = reveal(QStringLiteral("fluzz_002"));
  std::weak_ptr<RecordingDelegate> watch = delegate;
  delegate.reset();
  ASSERT_TRUE(watch.expired());
  play(*view, 1.6);
  view->tap();
  play(*view, 0.7);
  EXPECT_TRUE(view->model().finished());
  spinUntil([] { return false; }, 30);
  view.reset();  // nothing to tell, nothing fails
}

// On the click-through layer only the tap area takes the pointer, until the reveal is over.
TEST_F(CameraSpineViewTest, TheTapAreaIsRegisteredWhileTheRevealRuns) {
  if (!FrameService::feedsInputRegion()) GTEST_SKIP() << "no input region on this platform";
  auto view = reveal(QStringLiteral("fluzz_002"));
  view->show();
  QCoreApplication::processEvents();
  FrameScheduler::instance().runPostFrameCallbacks();
  const QRect tapArea(view->tapArea()->mapToGlobal(QPoint(0, 0)), QSize(60, 60));
  EXPECT_EQ(view->tapArea()->geometry(), QRect(138, 400 - 96 - 60, 60, 60));
  auto registered = [&] {
    const auto rects = FrameService::instance().rects();
    return std::find(rects.begin(), rects.end(), tapArea) != rects.end();
  };
  EXPECT_TRUE(registered());
  view->tap();
  play(*view, 0.7);
  ASSERT_TRUE(view->model().finished());
  FrameScheduler::instance().runPostFrameCallbacks();
  EXPECT_FALSE(registered());
}

// On a screen, the reveal's square takes the pointer only at its tap area, above whatever the
// reveal is raised over; a press anywhere else reaches the widget beneath (the book, say).
TEST_F(CameraSpineViewTest, OnlyTheTapAreaTakesThePointerOnTheScreen) {
  class Beneath : public QWidget {
   public:
    using QWidget::QWidget;
    int presses = 0;

   protected:
    void mousePressEvent(QMouseEvent* e) override {
      ++presses;
      e->accept();
    }
  };
  QWidget screen;
  screen.resize(800, 600);
  auto* beneath = new Beneath(&screen);
  beneath->setGeometry(screen.rect());
  auto* reveal = new CameraSpineView(QStringLiteral("fluzz_002"), delegate, &screen);
  reveal->move(200, 100);
  ASSERT_TRUE(
      spinUntil([&] { return reveal->cameraView()->isLoaded() && reveal->effectView()->isLoaded(); }));
  screen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
  beneath->raise();  // the reveal goes over it again, and its tap area with it
  reveal->raise();
  const QPoint shutter = reveal->pos() + CameraSpineView::kTapArea.center();
  ASSERT_EQ(screen.childAt(shutter), reveal->tapArea());

  for (const QPoint inReveal : {QPoint(20, 20), QPoint(200, 200), QPoint(380, 380)}) {
    const int before = beneath->presses;
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, reveal->pos() + inReveal);
    EXPECT_EQ(beneath->presses, before + 1) << "a press at " << inReveal.x() << "," << inReveal.y();
  }
  EXPECT_FALSE(reveal->model().finished());
  play(*reveal, 1.6);
  const int before = beneath->presses;
  QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, shutter);
  EXPECT_EQ(beneath->presses, before) << "the shutter's press went through";
  EXPECT_EQ(current(reveal->cameraView()), "end");
  play(*reveal, 0.7);
  ASSERT_TRUE(reveal->model().finished());
  EXPECT_TRUE(reveal->tapArea()->isHidden());
  QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, shutter);
  EXPECT_EQ(beneath->presses, before + 1) << "a finished reveal still takes the pointer";
  delete reveal;
  EXPECT_EQ(screen.findChildren<QWidget*>().size(), 1) << "the tap area went with the reveal";
  // One still on the screen when the screen goes: its tap area, a later child of the screen,
  // goes with it (the sanitizer build would see it freed twice or used once freed).
  auto* left = new CameraSpineView(QStringLiteral("fluzz_002"), delegate, &screen);
  left->show();
  EXPECT_TRUE(left->tapArea()->isVisible());
}

// Two pets drawn together: each reveal's end lets the next one start, as the home model does.
TEST_F(CameraSpineViewTest, TwoRevealsInSequence) {
  class Queue : public CameraSpineViewModelDelegate {
   public:
    QStringList ids{QStringLiteral("fluzz_002"), QStringLiteral("fluzz_003")};
    QString current = ids.takeFirst();
    QStringList revealed;
    void clearUnlockFluzzID() override {
      revealed << current;
      current.clear();
    }
    void toNextUnlockFluzzID() override {
      if (!ids.isEmpty()) current = ids.takeFirst();
    }
  };
  auto queue = std::make_shared<Queue>();
  while (!queue->current.isEmpty()) {
    auto view = std::make_unique<CameraSpineView>(queue->current, queue);
    ASSERT_TRUE(spinUntil([&] { return view->cameraView()->isLoaded() && view->effectView()->isLoaded(); }));
    play(*view, 1.6);
    view->tap();
    play(*view, 0.7);
    ASSERT_TRUE(spinUntil([&] { return queue->current.isEmpty(); }));
    view.reset();  // the reveal leaves the screen: the next id becomes current
  }
  EXPECT_EQ(queue->revealed, (QStringList{QStringLiteral("fluzz_002"), QStringLiteral("fluzz_003")}));
}

}  // namespace
}  // namespace fluzz::test
