// Home-screen benchmarks. Run from the build folder:
//   QT_QPA_PLATFORM=offscreen bench/home/fluzz_home_bench
// The real home view in a 1920 × 1080 top-level window; each iteration is one frame as the
// frame timer runs it (the world's step, then the repaint of what changed, through the window's
// backing store). Pets are generated designs on a manual clock with seeded randomness.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <memory>

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"
#include "my_game/dev_content.h"
#include "pane_control/pane_control_platform.h"
#include "service/all_services.h"
#include "service/app_settings.h"
#include "service/fluzz_info_service.h"
#include "service/game_service.h"
#include "service/setting_page_data_service.h"
#include "service/shared_preferences_service.h"
#include "utils/clock.h"
#include "utils/random.h"
#include "utils/singleton.h"
#include "widgets/draggable_book/draggable_book.h"
#include "widgets/game/my_game_widget.h"
#include "widgets/home/home_view.h"
#include "widgets/share/image_painting.h"

using namespace fluzz;

namespace {

// The window plug-in's answers for a single 1920 × 1080 display.
class BenchPanePlatform : public PaneControlPlatform {
 public:
  BenchPanePlatform() : PaneControlPlatform(verificationToken()) {}
  QCoro::Task<bool> hasDualScreen() override { co_return false; }
  QCoro::Task<> moveWindowToCenter() override { co_return; }
  QCoro::Task<> setFullScreen() override { co_return; }
  QCoro::Task<> exitFullScreen() override { co_return; }
  QCoro::Task<> moveToScreen(int) override { co_return; }
  QCoro::Task<> setWindowLevelToHigh(bool) override { co_return; }
  QCoro::Task<> setBackgroundTransparency() override { co_return; }
  QCoro::Task<> setTitleBarVisibility() override { co_return; }
  channel::MethodChannel& getMethodChannel() override { return appSide; }
  channel::MessengerHub hub;
  channel::MethodChannel appSide{hub.app(), "pane_control"};
};

long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Counts the window's paint passes.
class Window : public QWidget {
 public:
  Window() {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(1920, 1080);
  }
  int paints = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) ++paints;
    return QWidget::event(e);
  }
};

struct Home {
  explicit Home(int pets, bool bookOpen) {
    view = new HomeView(
        nullptr, [](int) {}, &window);
    view->setGeometry(window.rect());
    window.show();
    for (int i = 0; i < 50 && !view->model(); ++i) QCoreApplication::processEvents();
    home = view->model();
    QCoreApplication::processEvents();
    const auto& designs = AllServices::instance().fluzzInfo.get().all();
    for (int i = 0; i < pets; ++i)
      home->myGameViewModel().addFluzz(designs[static_cast<size_t>(i) % designs.size()]);
    if (bookOpen) {
      home->draggableBookViewModel().toggleIsOpen();
      view->draggableBook()->animation().finish();
    }
    view->gameWidget()->stop();
    // Past the appearing effect: the pets idle and walk.
    for (int i = 0; i < 180; ++i) frame();
  }
  ~Home() { delete view; }
  void frame() {
    clock->advanceMs(17);
    view->gameWidget()->frame(1.0 / 60);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  std::shared_ptr<ManualClock> clock = [] {
    auto c = std::make_shared<ManualClock>();
    Clock::install(c);
    return c;
  }();
  Window window;
  HomeView* view = nullptr;
  HomeViewModel* home = nullptr;
};

void BM_HomeFrame(benchmark::State& state) {
  Random::installSeed(11);
  Home home(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) home.frame();
  state.counters["resident_MB"] = residentKb() / 1024.0;
  state.SetLabel(state.range(1) ? "book open" : "book closed");
  Clock::install(nullptr);
}
BENCHMARK(BM_HomeFrame)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({20, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Nothing moving: no pets, the book closed and no draw at hand. Reports the window's paint
// passes per frame, which should be none.
void BM_HomeIdle(benchmark::State& state) {
  Singleton::getInstance<GameService>().setGachaCount(0);
  Home home(0, false);
  const int before = home.window.paints;
  int frames = 0;
  for (auto _ : state) {
    home.frame();
    ++frames;
  }
  state.counters["paints_per_frame"] = frames ? double(home.window.paints - before) / frames : 0;
  Clock::install(nullptr);
}
BENCHMARK(BM_HomeIdle)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A picture already in the cache, asked for as a widget does at every paint (the closed book
// repaints wherever pets pass under it).
void BM_CachedPixmap(benchmark::State& state) {
  const QString book = QStringLiteral("assets/images/btn_menu.png");
  if (!warmPixmap(book)) {
    state.SkipWithError("the book picture is missing");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(cachedPixmap(book));
}
BENCHMARK(BM_CachedPixmap)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  qputenv("FLUZZ_APP_DIR", dir.path().toUtf8());
  PaneControlPlatform::setInstance(std::make_shared<BenchPanePlatform>());
  QCoro::waitFor(Singleton::getInstance<SharedPreferencesService>().initialize());
  QCoro::waitFor(Singleton::getInstance<SettingPageDataService>().initialize());
  DevContent::install(QStringLiteral(FLUZZ_CONTENT_DIR));
  // A player past the tutorial.
  Singleton::getInstance<AppSettings>().setCompletedTutorial(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
