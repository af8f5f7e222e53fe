// World benchmarks. Run from the build folder:
//   QT_QPA_PLATFORM=offscreen bench/game/fluzz_game_bench
// Frames run on a manual clock (60 frames per second of game time) with seeded randomness, so
// pets idle, walk, run and change states as they would on screen.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "fluzz/fluzz.h"
#include "my_game/dev_content.h"
#include "my_game/my_game_view.h"
#include "my_game/world_painter.h"
#include "service/all_services.h"
#include "service/fluzz_info_service.h"
#include "utils/clock.h"
#include "utils/random.h"

using namespace fluzz;

namespace {

// Holds one simulated screen and the image it is painted into. Members are built in declaration
// order, so screen must stay before viewModel and viewModel before view, since each is passed to
// the next.
struct World {
  explicit World(int pets)
      : viewModel(screen), view(viewModel), image(1920, 1080, QImage::Format_ARGB32_Premultiplied) {
    screen.updateRect({1920, 1080});
    view.updateScreenSize();
    const auto& designs = AllServices::instance().fluzzInfo.get().all();
    // The index wraps, so a pet count above the number of designs repeats them: with 8 designs,
    // pet 8 gets design 0 again.
    for (int i = 0; i < pets; ++i) viewModel.addFluzz(designs[static_cast<size_t>(i) % designs.size()]);
    view.processLifecycle();
    // A new QImage holds uninitialised pixels, and frame() hands the painter only the changed
    // region, so the image has to start out clear.
    image.fill(Qt::transparent);
  }
  void frame(ManualClock& clock) {
    clock.advanceMs(17);
    view.tick(1.0 / 60);
    QCoreApplication::processEvents();
    // Collected after the tick and the posted events, so that changes made by either are in this
    // frame's region.
    const QRegion region = dirty.collect(view);
    QPainter painter(&image);
    paintWorld(painter, view, region);
  }
  ScreenNotify screen;
  MyGameViewModel viewModel;
  MyGameView view;
  QImage image;
  DirtyRegionTracker dirty;
};

void BM_Frame(benchmark::State& state) {
  auto clock = std::make_shared<ManualClock>();
  Clock::install(clock);
  // Google Benchmark may call this function several times while settling the iteration count;
  // reseeding starts each call from the same random sequence.
  Random::installSeed(11);
  World world(static_cast<int>(state.range(0)));
  // Past the appearing effect: the pets idle and walk.
  for (int i = 0; i < 180; ++i) world.frame(*clock);
  for (auto _ : state) world.frame(*clock);
  Clock::install(nullptr);
}
// Process CPU time also counts work done on other threads.
BENCHMARK(BM_Frame)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_LoadCachedPet(benchmark::State& state) {
  ScreenNotify screen;
  MyGameViewModel viewModel(screen);
  MyGameView view(viewModel);
  screen.updateRect({1920, 1080});
  const FluzzInfo& design = AllServices::instance().fluzzInfo.get().all().front();
  viewModel.addFluzz(design);
  view.processLifecycle();  // parses the files once
  for (auto _ : state) {
    viewModel.addFluzz(design);
    view.processLifecycle();
    benchmark::DoNotOptimize(viewModel.fluzzs().back()->body());
    // Untimed reset: without it each iteration would add to the pets of the last one.
    state.PauseTiming();
    screen.updateRect({1920, 1080});  // empties the world
    view.processLifecycle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadCachedPet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this when the application object is constructed, so it must be set first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir scratch;
  qputenv("FLUZZ_APP_DIR", scratch.path().toUtf8());
  DevContent::install(QStringLiteral(FLUZZ_CONTENT_DIR));
  DevContent::startLocalAchievements();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
