// Painting the world frame after frame, only where something changed, must end with the picture
// a full repaint gives (old places cleared, every pet drawn), whether the fills are made on one
// thread or split between two.

#include <QImage>
#include <QPainter>
#include <climits>
#include <cstdlib>

#include "fluzz/fluzz_part_component.h"
#include "fluzz/state/idle_states.h"
#include "game_fixture.h"
#include "my_game/world_painter.h"
#include "skeleton/deferred_fills.h"
#include "skeleton/skeleton_drawable.h"

namespace fluzz::test {
namespace {

QImage transparent(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Pixels differing by more than `tolerance` in some channel.
long differing(const QImage& a, const QImage& b, int tolerance) {
  long n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((pa[x] >> shift) & 0xff) - int((pb[x] >> shift) & 0xff)) > tolerance) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

// Whether every pixel of `rect` lies in `region` (QRegion::contains only asks for an overlap).
bool covers(const QRegion& region, const QRect& rect) {
  return (QRegion(rect) - region).isEmpty();
}

long painted(const QImage& image) {
  return differing(image, transparent(image.size()), 0);
}

TEST_F(GameTest, PaintingWhatChangedMatchesAFullRepaintOnOneOrTwoThreads) {
  const QSize size(900, 600);
  QImage byThreads[2];
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    remakeWorld(size);
    Random::installSeed(7);
    const auto& designs = AllServices::instance().fluzzInfo.get().all();
    for (size_t i = 0; i < 6; ++i) viewModel->addFluzz(designs[i % designs.size()]);
    view->processLifecycle();
    const long before = skeleton::DeferredFills::setParallelFrom(threads == 2 ? 0 : LONG_MAX);
    QImage frames = transparent(size);
    DirtyRegionTracker dirty;
    long firstFrame = 0;
    // Appearing, falling from the start positions to the floor, idling and walking.
    for (int f = 0; f < 240; ++f) {
      step(1);
      QPainter painter(&frames);
      paintWorld(painter, *view, dirty.collect(*view));
      if (f == 0) firstFrame = painted(frames);
    }
    skeleton::DeferredFills::setParallelFrom(before);
    QImage full = transparent(size);
    {
      QPainter painter(&full);
      paintWorld(painter, *view, QRegion(full.rect()));
    }
    ASSERT_GT(painted(full), 6 * 3000) << "the pets were not drawn";
    ASSERT_GT(firstFrame, 0);
    // Starting a span at a clip edge rounds its texel steps slightly differently.
    EXPECT_EQ(differing(frames, full, 2), 0);
    EXPECT_LT(differing(frames, full, 0), painted(full) / 100);
    byThreads[threads - 1] = frames;
  }
  EXPECT_EQ(byThreads[0], byThreads[1]);
}

// Only pictures that changed are repainted: a frame in which no pet moved or changed its pose
// adds nothing; the next step (the pets animate) brings their boxes back.
TEST_F(GameTest, PetsWhosePictureHeldAreNotRepainted) {
  remakeWorld({900, 600});
  Random::installSeed(7);
  const auto& designs = AllServices::instance().fluzzInfo.get().all();
  for (size_t i = 0; i < 3; ++i) viewModel->addFluzz(designs[i % designs.size()]);
  view->processLifecycle();
  step(180);  // appeared and landed
  DirtyRegionTracker dirty;
  const QRegion first = dirty.collect(*view);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(dirty.collect(*view).isEmpty()) << "repainted without a change";
  // A step's motion may be too small to show (see below); a few steps' is not.
  bool repainted = false;
  for (int i = 0; i < 10 && !repainted; ++i) {
    step(1);
    repainted = !dirty.collect(*view).isEmpty();
  }
  EXPECT_TRUE(repainted) << "the animating pets were not repainted";
}

// A still pet whose parts moved too little to see since its picture was shown keeps that picture
// (nothing to repaint); once the motion adds up to something visible it is drawn again. A part
// moving alone repaints only its own box.
TEST_F(GameTest, StillPetsKeepTheirPictureThroughMotionTooSmallToSee) {
  makeWorld({900, 600});
  auto pet = addPetAt(QStringLiteral("fluzz_001"), {45, 40});
  ASSERT_TRUE(stepUntil([&] { return pet->isMounted() && !pet->drawnBox().isEmpty(); }, 3));
  step(180);  // landed
  pet->setCurrentState(std::make_shared<FakeIdleState>(*pet));
  // The animations stand still; the body skeleton (which the other parts follow) is moved by hand.
  for (auto* part : pet->partComponents()) {
    if (auto* drawable = part->drawable()) drawable->animationState().setTimeScale(0);
  }
  step(4);
  DirtyRegionTracker dirty;
  ASSERT_FALSE(dirty.collect(*view).isEmpty());
  skeleton::Skeleton& body = pet->bodySkeletonDrawable()->skeleton();
  const auto nudge = [&](double pixels) {
    body.x += static_cast<float>(pixels / Game::kZoom);
    step(2);
    return dirty.collect(*view);
  };
  const QRectF shown = pet->drawnBox();
  EXPECT_TRUE(nudge(0).isEmpty());
  EXPECT_TRUE(nudge(0.2).isEmpty()) << "repainted for a fifth of a pixel";
  EXPECT_TRUE(nudge(0.2).isEmpty()) << "repainted for two fifths of a pixel";
  EXPECT_EQ(pet->drawnBox(), shown);
  const QRegion moved = nudge(0.2);
  EXPECT_FALSE(moved.isEmpty()) << "three fifths of a pixel in all were never shown";
  EXPECT_NEAR(pet->drawnBox().left(), shown.left() + 0.6, 0.01);
  EXPECT_TRUE(covers(moved, shown.toAlignedRect())) << "the old picture was not cleared";
  EXPECT_TRUE(nudge(0).isEmpty());

  // One part moving on its own (the face) repaints where that part was and is, not the pet.
  FluzzPartComponent *face = nullptr, *bodyPart = nullptr;
  for (auto* part : pet->partComponents()) {
    if (part->part().type == FluzzPartType::face && part->drawable()) face = part;
    if (part->part().type == FluzzPartType::body) bodyPart = part;
  }
  ASSERT_NE(face, nullptr);
  ASSERT_NE(bodyPart, nullptr);
  const auto boxOf = [&](const void* key) {
    std::vector<BodyComponent::DrawnPiece> pieces;
    pet->drawnPieces(pieces);
    for (const auto& piece : pieces)
      if (piece.key == key) return piece.box.toAlignedRect().adjusted(-1, -1, 1, 1);
    return QRect();
  };
  const QRect faceWas = boxOf(face), bodyBox = boxOf(bodyPart);
  ASSERT_FALSE(faceWas.isEmpty());
  ASSERT_FALSE(bodyBox.isEmpty());
  face->drawable()->skeleton().x += static_cast<float>(2 / Game::kZoom);
  step(3);  // a still pet poses every third step
  const QRegion faceMoved = dirty.collect(*view);
  EXPECT_TRUE(covers(faceMoved, faceWas)) << "the face's old place was not cleared";
  EXPECT_EQ(faceMoved, QRegion(faceWas | boxOf(face))) << "more than the face was repainted";
  EXPECT_FALSE(covers(faceMoved, bodyBox));
  EXPECT_EQ(boxOf(bodyPart), bodyBox);
}

// A pet's parts pose once per drawn frame, at every third step of the game while it stands
// still, every second while it walks and at every step while it is held, with the time of the
// steps since: none is lost (nor when a part is taken off between two of them), and a frame
// ending on such a step shows the pose of its end. The game's frames follow the pace of its pets.
TEST_F(GameTest, PetsPoseTheirPartsAtThePaceOfTheirMotion) {
  makeWorld({900, 600});
  auto pet = addPetAt(QStringLiteral("fluzz_001"), {45, 40});
  ASSERT_TRUE(stepUntil([&] { return pet->isMounted() && !pet->drawnBox().isEmpty(); }, 3));
  step(180);                                                    // landed
  pet->setCurrentState(std::make_shared<FakeIdleState>(*pet));  // idles until dragged
  step(3);
  skeleton::SkeletonDrawable& body = *pet->bodySkeletonDrawable();
  const auto trackTime = [&] { return body.animationState().getCurrent(0)->trackTime(); };
  const auto entry = body.animationState().getCurrent(0);
  ASSERT_TRUE(entry);
  struct Case {
    const char* name;
    float speed;  // world units per second, kept up at every step
    bool held;
    int poseSteps;
  };
  const Case cases[] = {{"still", 0, false, Game::kStillStepsPerFrame},
                        {"walking", 5, false, Game::kCalmStepsPerFrame},
                        {"held", 0, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pet->isDragging = c.held;
    const auto keepPace = [&] { pet->body()->SetLinearVelocity({c.speed, 0}); };
    keepPace();
    while (view->stepNumber() % static_cast<uint64_t>(c.poseSteps) != 0) {
      step(1);
      keepPace();
    }
    EXPECT_EQ(view->stepsPerFrame(), c.poseSteps);
    const float start = trackTime();
    const uint64_t first = view->stepNumber();
    for (int i = 1; i <= 12; ++i) {
      step(1);
      keepPace();
      ASSERT_EQ(body.animationState().getCurrent(0), entry) << "the animation changed";
      const uint64_t now = view->stepNumber();
      const uint64_t posed = now - now % static_cast<uint64_t>(c.poseSteps);
      EXPECT_NEAR(trackTime(), start + static_cast<float>(posed - first) * Game::kStep, 1e-4) << "step " << i;
    }
  }
  pet->isDragging = false;

  // A part taken off between two posing steps: the parts left pose with all the time since.
  pet->body()->SetLinearVelocity({0, 0});
  while (view->stepNumber() % static_cast<uint64_t>(Game::kStillStepsPerFrame) != 0) step(1);
  const float before = trackTime();
  step(1);
  FluzzPartComponent* face = pet->getPartComponentByType(FluzzPartType::face);
  ASSERT_NE(face, nullptr);
  pet->remove(face);
  step(Game::kStillStepsPerFrame - 1);
  ASSERT_EQ(pet->getPartComponentByType(FluzzPartType::face), nullptr);
  EXPECT_NEAR(trackTime(), before + static_cast<float>(Game::kStillStepsPerFrame) * Game::kStep, 1e-4);
}

}  // namespace
}  // namespace fluzz::test
