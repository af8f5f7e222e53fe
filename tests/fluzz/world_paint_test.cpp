// Painting the world frame after frame, only where something changed, must end with the picture
// a full repaint gives (old places cleared, every pet drawn), whether the fills are made on one
// thread or split between two.

#include <QImage>
#include <QPainter>
#include <climits>
#include <cstdlib>

#include "game_fixture.h"
#include "my_game/world_painter.h"
#include "skeleton/deferred_fills.h"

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
  step(1);
  EXPECT_FALSE(dirty.collect(*view).isEmpty()) << "the animating pets were not repainted";
}

}  // namespace
}  // namespace fluzz::test
