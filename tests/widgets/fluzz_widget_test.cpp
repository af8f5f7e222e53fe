/*
 * Checks the widget that lies over a pet: where it sits, how it follows the pet and what its
 * clickable areas do. Each test puts a pet into a 1000 by 800 pixel world, builds the overlay on a
 * layer of the same size, then drives the pet's state, the world or the mouse and reads back the
 * overlay's geometry or the pet's state. Positions are in world units of 10 pixels, widget
 * geometry in pixels.
 */
#include <QTest>
#include <QWidget>

#include "fluzz/game_fixture.h"
#include "fluzz/state/idle_states.h"
#include "fluzz/state/needs_states.h"
#include "widgets/fluzz_widget/fluzz_widget.h"

namespace fluzz::test {
namespace {

class FluzzWidgetTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    makeWorld({1000, 800});
    layer.resize(1000, 800);
    layer.show();
  }
  // Parent of each test's overlay. The overlays are locals of the test bodies, so they go before
  // this member does; a parent destroyed first would delete them itself.
  QWidget layer;
};

TEST_F(FluzzWidgetTest, NothingUntilLoadedThenTheBodyArea) {
  // Created without being added to the game, so that the overlay exists before the pet has loaded.
  auto pet = Fluzz::create(viewModel->actionCount(), info("fluzz_002"), false, {50, 40});
  FluzzWidget overlay(pet, &layer);
  EXPECT_TRUE(overlay.isHidden());
  EXPECT_TRUE(overlay.bodyArea().isNull());
  viewModel->game().addFluzz(pet);
  view->processLifecycle();
  QCoreApplication::processEvents();
  ASSERT_FALSE(overlay.isHidden());
  const QRectF bounds = pet->getBounds();
  EXPECT_EQ(overlay.bodyArea().size(), (bounds.size() * 10).toSize());
  // Centred on the body: the overlay's body area in window pixels.
  const QRect inWindow = overlay.bodyArea().translated(overlay.pos());
  // 50 units are 500 pixels and 40 units are 400; the tolerance of 1 absorbs rounding to whole
  // pixels.
  EXPECT_NEAR(inWindow.center().x(), 500, 1);
  EXPECT_NEAR(inWindow.center().y(), 400, 1);
  EXPECT_TRUE(overlay.bubbleArea().isNull());
}

TEST_F(FluzzWidgetTest, FollowsThePetInStepsOfTwentyPixels) {
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 40});
  FluzzWidget overlay(pet, &layer);
  pet->setCurrentState(std::make_shared<IdleState>(*pet));
  struct Case {
    float dxPixels;
    bool moves;
  } cases[] = {{15, false}, {25, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dxPixels);
    const QPoint before = overlay.pos();
    const b2Vec2 from = overlay.position();
    // Pixels become units here: 15 is 1.5 units, below the 20 pixel step, and 25 is 2.5 units,
    // above it.
    overlay.handlePosition({from.x + c.dxPixels / 10, from.y});
    EXPECT_EQ(overlay.pos() != before, c.moves);
    overlay.handlePosition(from);  // back where it was (a 15 px step back is ignored as well)
  }
  // Driven by the world: a walking pet's overlay catches up after 2 units.
  pet->body()->SetTransform({60, 40}, 0);
  // From 50 to 60 units is 100 pixels, well past the step, so the overlay must take the new place.
  step(1);
  EXPECT_NEAR(overlay.position().x, 60, 1e-4);
}

TEST_F(FluzzWidgetTest, AHungryPetsBubbleTakesTheClickAndFeedsIt) {
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 40});
  FluzzWidget overlay(pet, &layer);
  pet->setCurrentState(std::make_shared<HungryState>(*pet));
  step(1);
  ASSERT_FALSE(overlay.bubbleArea().isNull());
  const QSizeF half = pet->getTalkBounds().size() * 10 / 2;
  // Three quarters of the talk bounds each way: 8 units would be 80 pixels, halved to 40, times
  // 1.5 gives 60.
  EXPECT_EQ(overlay.bubbleArea().size(), (half * 1.5).toSize());
  QWidget* bubble = overlay.childAt(overlay.bubbleArea().topLeft() + QPoint(2, 2));
  ASSERT_NE(bubble, nullptr);
  // The press alone must feed the pet; no release follows.
  QTest::mousePress(bubble, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(pet->currentState()->kind(), StateKind::foodAppear);
}

TEST_F(FluzzWidgetTest, AShortClickOnTheBodyMakesThePetReact) {
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 40});
  FluzzWidget overlay(pet, &layer);
  pet->setCurrentState(std::make_shared<IdleState>(*pet));
  QWidget* body = overlay.childAt(overlay.bodyArea().center());
  ASSERT_NE(body, nullptr);
  const QPoint at = body->rect().center();
  QTest::mousePress(body, Qt::LeftButton, {}, at);
  // The test moves the clock itself, so the press lasts 120 ms without any waiting, and the
  // release at the same point makes it a click without movement.
  clock->advanceMs(120);
  QTest::mouseRelease(body, Qt::LeftButton, {}, at);
  EXPECT_EQ(pet->currentState()->kind(), StateKind::hit);
}

}  // namespace
}  // namespace fluzz::test
