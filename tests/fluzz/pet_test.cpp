/*
 * Checks one pet, or two touching ones, in a world driven by hand: appearing, part order, boxes,
 * facing, mass and the tracking of part animations. Each test calls makeWorld first, because
 * addPetAt and info-based creation use the view model it builds, and addPetAt then runs the
 * lifecycle so that the body and parts exist at once. States are set directly on the pet rather
 * than waited for, and frames run only where a test steps them, so many checks see the effect of
 * entering a state before any physics. Two helpers compare pictures of the parts, and a contact
 * listener reaches into the middle of a physics step.
 */
#include <QImage>
#include <QPainter>
#include <QTest>

#include "fluzz/fluzz_animation.h"
#include "fluzz/fluzz_part_component.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/state/idle_states.h"
#include "fluzz/state/move_states.h"
#include "fluzz/state/needs_states.h"
#include "game_fixture.h"

namespace fluzz::test {
namespace {

TEST_F(GameTest, ANewPetAppearsThenIdlesWhereItWasPlaced) {
  makeWorld({1000, 800});
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {10, 8});
  // addPetAt runs the lifecycle but no frame, so loading has to finish within that one pass for
  // the body to be there.
  EXPECT_TRUE(pet->loadCompleter().isCompleted());
  ASSERT_NE(pet->body(), nullptr);
  EXPECT_EQ(pet->currentState()->kind(), StateKind::summonAppear);
  EXPECT_TRUE(pet->body()->IsFixedRotation());
  EXPECT_TRUE(pet->body()->IsBullet());
  EXPECT_FLOAT_EQ(pet->body()->GetLinearDamping(), 0.2f);
  // The limit is game time on the manual clock, at 1/60 s a frame, not real waiting.
  ASSERT_TRUE(stepUntil([&] { return pet->currentState()->kind() == StateKind::idle; }, 5))
      << stateName(*pet);
  // Weightless: near the top of the screen it stays where it is.
  const b2Vec2 p = pet->body()->GetPosition();
  EXPECT_NEAR(p.x, 10, 1e-3);
  EXPECT_NEAR(p.y, 8, 1e-3);
  EXPECT_FALSE(pet->drawnBox().isEmpty());
}

TEST_F(GameTest, PartsAreDrawnInListOrderWithTheBackBehindOrInFront) {
  makeWorld();
  struct Case {
    const char* id;
    bool backBehindBody;
  } cases[] = {{"fluzz_005", true}, {"fluzz_010", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Both cases put their pet on the same spot; no frame is stepped, so the bodies never push
    // each other apart.
    auto pet = addPetAt(QString::fromLatin1(c.id), {50, 50});
    std::vector<FluzzPartType> order;
    for (auto* part : pet->partComponents()) order.push_back(part->part().type);
    ASSERT_EQ(order.size(), pet->parts().size());
    EXPECT_EQ(order.front(), FluzzPartType::efxBot);
    EXPECT_EQ(order.back(), FluzzPartType::food);
    // Index of the first part of this type in drawing order, a lower index being drawn earlier; a
    // type not in the list gives order.size(), past every real index.
    const auto at = [&](FluzzPartType t) { return std::find(order.begin(), order.end(), t) - order.begin(); };
    if (c.backBehindBody) {
      EXPECT_LT(at(FluzzPartType::back), at(FluzzPartType::body));
    } else {
      EXPECT_GT(at(FluzzPartType::back), at(FluzzPartType::face));
    }
  }
  // A design without a hat has no hat component.
  auto bare = addPetAt(QStringLiteral("fluzz_002"), {80, 50});
  EXPECT_EQ(bare->getPartComponentByType(FluzzPartType::hat), nullptr);
}

TEST_F(GameTest, TalkBoundsOnlyWhileHungryOrWaitingForCleanup) {
  makeWorld();
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 80});
  // Still in its appearing state here, which has no bubble.
  EXPECT_TRUE(pet->getTalkBounds().isEmpty());
  pet->setCurrentState(std::make_shared<HungryState>(*pet));
  const QRectF talk = pet->getTalkBounds();
  EXPECT_NEAR(talk.width(), 6.75, 1e-9);
  EXPECT_NEAR(talk.height(), 6.75, 1e-9);
  // The bubble sits up and to the left of the pet at (50, 80), y growing downwards: 50 - 8.91 =
  // 41.09 and 80 - 5.49 = 74.51.
  EXPECT_NEAR(talk.center().x(), 41.09, 1e-6);
  EXPECT_NEAR(talk.center().y(), 74.51, 1e-6);
  const QRectF bounds = pet->getBounds();
  EXPECT_NEAR(bounds.center().x(), 50, 1e-6);
  EXPECT_NEAR(bounds.width(), pet->properties().width(), 1e-9);
}

TEST_F(GameTest, BoundsAreEmptyUntilMounted) {
  makeWorld();
  // Created but never added to the game, so it has neither body nor part components to measure.
  auto pet = Fluzz::create(viewModel->actionCount(), info("fluzz_002"), false, {50, 50});
  EXPECT_TRUE(pet->getBounds().isEmpty());
  EXPECT_TRUE(pet->getTalkBounds().isEmpty());
  EXPECT_EQ(pet->getPartComponentByType(FluzzPartType::body), nullptr);
}

// Draws one part of the pet alone into an image centred on the pet.
QImage drawParts(Fluzz& pet, bool facesLeft, bool bubbleOnly) {
  QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // Translating before scaling puts the pet's origin on pixel (200, 200) with ten pixels to a
  // world unit: local (1, 0) lands on (210, 200).
  painter.translate(200, 200);
  painter.scale(10, 10);
  for (auto* part : pet.partComponents()) {
    // The facing must be set before the picture is prepared, as render draws what was last
    // prepared and shown.
    part->facesLeft = facesLeft;
    part->preparePicture();
    part->showPrepared();
    // With bubbleOnly set this passes the bubble alone, otherwise every part except it, so the two
    // pictures never share a part.
    if ((part->part().type == FluzzPartType::charTalk) == bubbleOnly) part->render(painter);
  }
  return image;
}

// Mean difference per channel on the 0 to 255 scale; both images must have the same size. A
// quarter of the pixels differing by 8 in one channel gives 0.25 × 8 / 4 = 0.5.
double meanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
             std::abs(qAlpha(p) - qAlpha(q));
    }
  return sum / (a.width() * a.height() * 4.0);
}

TEST_F(GameTest, FacingRightMirrorsEveryPartButTheBubble) {
  makeWorld();
  // Holds an item in its right hand: not symmetric.
  auto pet = addPetAt(QStringLiteral("fluzz_008"), {50, 50});
  // Hungry: the bubble shows its text.
  pet->setCurrentState(std::make_shared<HungryState>(*pet));
  step(20);
  const QImage left = drawParts(*pet, true, false);
  const QImage right = drawParts(*pet, false, false);
  ASSERT_GT(meanDifference(left, QImage(left.size(), left.format())), 1.0) << "nothing drawn";
  // Column x of left moves to 399 - x. With the shifted copies below, column 210 of right meets
  // mirrored column 209, which is column 190 of left: ten pixels either side of the centre.
  const QImage mirrored = left.mirrored(true, false);
  // The image centre is at x = 200, mirroring about x = 199.5: allow the one-pixel shift.
  EXPECT_LT(meanDifference(right.copy(1, 0, 399, 400), mirrored.copy(0, 0, 399, 400)), 2.0);
  // On a symmetric pet the mirror check would pass even if the parts never turned.
  EXPECT_GT(meanDifference(right, left), 0.5) << "the subject should not be symmetric";
  const QImage bubbleLeft = drawParts(*pet, true, true);
  const QImage bubbleRight = drawParts(*pet, false, true);
  ASSERT_GT(meanDifference(bubbleLeft, QImage(400, 400, QImage::Format_ARGB32_Premultiplied)), 0.01);
  // Exact equality: the bubble must ignore the facing, or its text would read backwards.
  EXPECT_EQ(bubbleLeft, bubbleRight);
}

TEST_F(GameTest, MovingRightTurnsThePetAndRestingKeepsTheFacing) {
  makeWorld();
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 50});
  pet->setCurrentState(std::make_shared<IdleState>(*pet));
  pet->body()->SetLinearVelocity({3, 0});
  step(1);
  for (auto* part : pet->partComponents()) EXPECT_FALSE(part->facesLeft);
  // At zero velocity there is no direction to follow, so the step must leave the last facing
  // alone.
  FluzzPhysics::stopBody(*pet->body());
  step(1);
  for (auto* part : pet->partComponents()) EXPECT_FALSE(part->facesLeft);
  pet->body()->SetLinearVelocity({-3, 0});
  step(1);
  for (auto* part : pet->partComponents()) EXPECT_TRUE(part->facesLeft);
}

TEST_F(GameTest, MassLevelsCompoundThroughMovementAndAirborneEntries) {
  makeWorld();
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 50});
  const float shapeMass = pet->body()->GetMass();
  ASSERT_GT(shapeMass, 0);
  pet->setCurrentState(std::make_shared<WalkState>(*pet));
  EXPECT_NEAR(pet->body()->GetMass() / shapeMass, 1e-4, 1e-9);
  pet->setCurrentState(std::make_shared<AirState>());
  // The airborne entry works on the mass the walk left, not on the shape's: 1e-4 × 1e-8 = 1e-12.
  EXPECT_NEAR(pet->body()->GetMass() / shapeMass, 1e-12, 1e-16);
  EXPECT_GT(pet->body()->GetGravityScale(), 0);
  // Gives the idle entry a motion to cancel; no frame runs in between, so the zero speed below
  // comes from the state change itself.
  pet->body()->SetLinearVelocity({2, 2});
  pet->setCurrentState(std::make_shared<IdleState>(*pet));
  EXPECT_FLOAT_EQ(pet->body()->GetMass(), shapeMass);
  EXPECT_EQ(pet->body()->GetGravityScale(), 0);
  EXPECT_EQ(pet->body()->GetLinearVelocity().Length(), 0);
}

// Runs onBegin inside the physics step, while Box2D has the world locked and ignores changes to a
// body's mass.
class MassInContact : public b2ContactListener {
 public:
  std::function<void()> onBegin;
  void BeginContact(b2Contact*) override {
    if (onBegin) onBegin();
  }
};

TEST_F(GameTest, AMassChangeInsideAContactCallbackWaitsForTheNextTurn) {
  makeWorld();
  auto a = addPetAt(QStringLiteral("fluzz_002"), {50, 50});
  auto b = addPetAt(QStringLiteral("fluzz_004"), {53, 50});
  const float shapeMass = a->body()->GetMass();
  MassInContact listener;
  // Stays negative if no contact begins, which the assertion after the tick reports.
  float massInsideStep = -1;
  listener.onBegin = [&] {
    a->physics().changeToHighMassData();
    massInsideStep = a->body()->GetMass();
  };
  view->world().SetContactListener(&listener);
  // A bare tick instead of step, because step also processes events and would let the postponed
  // change through before the checks.
  view->tick(kFrame);
  // The world holds a plain pointer and lives on until TearDown, longer than this local listener.
  view->world().SetContactListener(nullptr);
  ASSERT_GE(massInsideStep, 0) << "the pets did not touch";
  EXPECT_FLOAT_EQ(massInsideStep, shapeMass);
  EXPECT_FLOAT_EQ(a->body()->GetMass(), shapeMass);
  QCoreApplication::processEvents();
  EXPECT_FLOAT_EQ(a->body()->GetMass(), shapeMass * 10000);
}

TEST_F(GameTest, AnActionWithABlankPartLeavesThatPartPlaying) {
  makeWorld();
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 50});
  step(1);
  auto& animation = pet->animation();
  animation.clearTrackAnimation();
  // With nothing tracked, everything counts as complete.
  EXPECT_TRUE(animation.isAllAnimationComplete());
  auto action = animation.setExtraAnimations(QStringLiteral("idle_idle"));
  ASSERT_TRUE(action.has_value());
  // Every non-blank pair is tracked; the bubble twice.
  size_t expected = 0;
  // Talk is listed twice on purpose: an action naming all nine parts gives ten entries. A name of
  // spaces alone counts as blank.
  for (const PartAnimation* a :
       {&action->body, &action->face, &action->mood, &action->effectTop, &action->effectBot, &action->talk,
        &action->appear, &action->food, &action->poo, &action->talk}) {
    if (!a->animation.trimmed().isEmpty()) ++expected;
  }
  EXPECT_EQ(animation.trackedEntryCount(), expected);
  EXPECT_FALSE(animation.isAllAnimationComplete());
}

}  // namespace
}  // namespace fluzz::test
