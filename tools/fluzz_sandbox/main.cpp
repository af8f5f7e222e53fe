// fluzz-sandbox: plays with the world and the generated pets without signing in.
//
//   fluzz-sandbox [--size WxH] [--pets N] [--content DIR]
//       a window with N pets; A adds a pet, R removes the designs of the newest pet, C clears,
//       Esc quits; press, click, drag, throw and hover the pets with the mouse (through the same
//       pointer overlays as the program).
//   fluzz-sandbox --offscreen --pets N --frames F [--size WxH] [--seed S]
//       F frames on a manual clock (one or two steps of 1/60 s each, as the game asks; with
//       --every-step always one), painted into an image (with --cold, 64 MB of other memory is
//       read before each frame, leaving the caches as a desktop's other programs leave them
//       between a window's frames); prints the mean and the
//       99th percentile of the frame cost split into physics, logic and painting (over all
//       frames, and over those after the first two seconds, when every pet has finished
//       appearing), the work of those later frames (pixels repainted, rectangles, pixels
//       filled: the same for a seed on any machine), and the resident memory; --image FILE
//       saves the last frame.
//   fluzz-sandbox --measure SECONDS [--warmup SECONDS] --pets N [--size WxH] [--seed S]
//       the window as above, left alone: after the warm-up (default 3 s, the pets have
//       appeared), the process's CPU time over SECONDS as a share of one core (from /proc:
//       utime + stime of /proc/self/stat, and the nanosecond run times of its threads from
//       /proc/self/task/*/schedstat), the game frames and the world's paints per second; then
//       it quits. The X server's own time is not counted. scripts/cpu-bench.sh runs it under
//       Xvfb for 0, 7 and 20 pets.
//
// The content tree defaults to ../content next to the executable (the build's generated
// content); skeletons are unpacked into the application support directory (FLUZZ_APP_DIR, or a
// temporary folder when unset).

#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "fluzz/fluzz_state.h"
#include "my_game/dev_content.h"
#include "my_game/my_game_view.h"
#include "my_game/units.h"
#include "my_game/world_painter.h"
#include "service/all_services.h"
#include "service/fluzz_info_service.h"
#include "utils/change_notifier.h"
#include "utils/clock.h"
#include "utils/random.h"
#include "widgets/fluzz_widget/fluzz_widget.h"
#include "widgets/game/my_game_widget.h"

using namespace fluzz;

namespace {

std::vector<const FluzzInfo*> designs() {
  std::vector<const FluzzInfo*> list;
  for (const auto& info : AllServices::instance().fluzzInfo.get().all()) list.push_back(&info);
  return list;
}

const FluzzInfo& designAt(int i) {
  static const auto all = designs();
  return *all[static_cast<size_t>(i) % all.size()];
}

long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// CPU time of the whole process so far, in seconds: from /proc/self/stat (clock ticks, every
// thread that ever ran) and from the threads' schedstat (nanoseconds, live threads only).
struct CpuTime {
  double ticks = 0;
  double threads = 0;
  static CpuTime now() {
    CpuTime t;
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
      const QByteArray text = stat.readAll();
      // Fields after the command name (which may hold spaces): state is field 3, utime 14, stime 15.
      const auto fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
      if (fields.size() > 12)
        t.ticks = (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile sched(tasks.filePath(id) + QStringLiteral("/schedstat"));
      if (sched.open(QIODevice::ReadOnly)) t.threads += sched.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return t;
  }
};

struct Stats {
  std::vector<double> values;
  void add(double ms) { values.push_back(ms); }
  double mean() const {
    double s = 0;
    for (double v : values) s += v;
    return values.empty() ? 0 : s / values.size();
  }
  double p99() const {
    if (values.empty()) return 0;
    auto sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(sorted.size() * 0.99))];
  }
};

int runOffscreen(QSize size, int pets, int frames, const QString& imagePath, bool everyStep, bool cold) {
  auto clock = std::make_shared<ManualClock>();
  Clock::install(clock);
  ScreenNotify screen;
  MyGameViewModel viewModel(screen);
  MyGameView view(viewModel);
  screen.updateRect(size);
  view.updateScreenSize();
  QElapsedTimer loadTimer;
  loadTimer.start();
  for (int i = 0; i < pets; ++i) viewModel.addFluzz(designAt(i));
  view.processLifecycle();
  const double loadMs = loadTimer.nsecsElapsed() / 1e6;

  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  DirtyRegionTracker dirty;
  Stats physics, logic, paint, total, settled;
  // The appearing effect (1.5 s, as much painting again as the pet itself) is over by then.
  const int settledFrom = 120;
  int steps = 0;
  long paintedFrames = 0;
  // What the frames after the first two seconds asked of the painter: the same for the same
  // seed and frames on any machine, so two builds can be compared without timing noise.
  struct {
    double repainted = 0, rectangles = 0, filled = 0;
    long frames = 0;
  } work;
  for (int f = 0; f < frames; ++f) {
    const int n = everyStep ? 1 : view.stepsPerFrame();
    for (int i = 0; i < n; ++i, ++steps) {
      clock->advanceMs(16);
      if (steps % 4 == 0) clock->advanceMs(1);  // 16.75 ms on average: close to 60 steps per second
    }
    view.tick(n * Game::kStep);
    QCoreApplication::processEvents();
    if (cold) {
      // What other programs do to the caches between two frames on a desktop.
      static std::vector<unsigned char> elsewhere(size_t{64} << 20);
      for (size_t i = 0; i < elsewhere.size(); i += 64) ++elsewhere[i];
    }
    QElapsedTimer t;
    t.start();
    const QRegion region = dirty.collect(view);
    if (!region.isEmpty()) ++paintedFrames;
    long filled = 0;
    {
      QPainter painter(&image);
      filled = paintWorld(painter, view, region);
    }
    const double p = view.lastPhysicsNs() / 1e6, l = view.lastLogicNs() / 1e6, d = t.nsecsElapsed() / 1e6;
    physics.add(p);
    logic.add(l);
    paint.add(d);
    total.add(p + l + d);
    if (steps > settledFrom) {
      settled.add(p + l + d);
      for (const QRect& r : region) work.repainted += static_cast<double>(r.width()) * r.height();
      work.rectangles += region.rectCount();
      work.filled += static_cast<double>(filled);
      ++work.frames;
    }
  }
  std::vector<int> states(32, 0);
  for (const auto& pet : viewModel.fluzzs())
    if (pet->currentState()) states[static_cast<int>(pet->currentState()->kind())]++;
  std::printf(
      "pets %d, frames %d (%ld painted) over %d steps, world %dx%d px, loading %.2f ms (%.2f ms per pet)\n",
      pets, frames, paintedFrames, steps, size.width(), size.height(), loadMs, pets ? loadMs / pets : 0.0);
  std::printf("frame cost ms   mean    p99\n");
  std::printf("  physics     %7.3f %7.3f\n", physics.mean(), physics.p99());
  std::printf("  logic       %7.3f %7.3f\n", logic.mean(), logic.p99());
  std::printf("  painting    %7.3f %7.3f\n", paint.mean(), paint.p99());
  std::printf("  total       %7.3f %7.3f\n", total.mean(), total.p99());
  if (!settled.values.empty())
    std::printf("  total after step %d %7.3f %7.3f\n", settledFrom, settled.mean(), settled.p99());
  if (work.frames > 0 && steps > settledFrom) {
    // Per second of the world's time (60 steps).
    const double seconds = (steps - settledFrom) * Game::kStep;
    std::printf(
        "work per second after step %d: %.1f frames repainting %.2f Mpx in %.0f rectangles, %.2f Mpx "
        "filled\n",
        settledFrom, work.frames / seconds, work.repainted / seconds / 1e6, work.rectangles / seconds,
        work.filled / seconds / 1e6);
  }
  std::printf("resident memory %.1f MB\n", residentKb() / 1024.0);
  if (!imagePath.isEmpty()) {
    // The last frame over a dark desktop.
    QImage shot(size, QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(40, 44, 52));
    QPainter(&shot).drawImage(0, 0, image);
    if (!shot.save(imagePath))
      std::fprintf(stderr, "fluzz-sandbox: cannot write %s\n", qPrintable(imagePath));
  }
  std::printf("states at the end:");
  for (int k = 0; k < 32; ++k)
    if (states[k]) std::printf(" %s=%d", stateKindName(static_cast<StateKind>(k)), states[k]);
  std::printf("\n");
  Clock::install(nullptr);
  return 0;
}

// The window: the world widget with one pointer overlay per pet on top, as in the program.
class SandboxWindow : public QWidget {
 public:
  SandboxWindow(QSize size, int pets) : _view(_viewModel), _widget(_view, this) {
    setWindowTitle(QStringLiteral("fluzz-sandbox"));
    resize(size);
    _widget.resize(size);
    _widget.setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(40, 44, 52));
    setPalette(pal);
    setAutoFillBackground(true);
    _added = _viewModel.addedFluzz().addListener([this] {
      if (auto pet = _viewModel.addedFluzz().value()) {
        auto* overlay = new FluzzWidget(pet, this);
        overlay->raise();
        _overlays.emplace_back(overlay);
      }
    });
    _screen.updateRect(size);
    _view.updateScreenSize();
    for (int i = 0; i < pets; ++i) addPet();
    // Overlays of pets that have left the roster (removed, or the screen changed) go too.
    _widget.afterFrame = [this] {
      const auto& roster = _viewModel.fluzzs();
      std::erase_if(_overlays, [&](const QPointer<FluzzWidget>& overlay) {
        if (!overlay) return true;
        if (std::find(roster.begin(), roster.end(), overlay->fluzz()) != roster.end()) return false;
        overlay->deleteLater();
        return true;
      });
      ++frames;
    };
    _widget.installEventFilter(this);
    _widget.start();
  }
  int frames = 0;  // game frames run
  int paints = 0;  // paint passes of the world widget

  // After `warmup` seconds, measures for `seconds`, prints the report and quits.
  void measure(double warmup, double seconds, int pets) {
    auto* start = new QTimer(this);
    start->setSingleShot(true);
    connect(start, &QTimer::timeout, this, [this, seconds, pets] {
      const CpuTime cpu0 = CpuTime::now();
      const int frames0 = frames, paints0 = paints;
      auto* wall = new QElapsedTimer;
      wall->start();
      QTimer::singleShot(static_cast<int>(seconds * 1000), this, [=, this] {
        const double elapsed = wall->nsecsElapsed() / 1e9;
        delete wall;
        const CpuTime cpu1 = CpuTime::now();
        std::printf(
            "pets %d  size %dx%d  %.1f s  cpu %.2f %% (threads %.3f %%)  frames/s %.1f  paints/s %.1f\n",
            pets, width(), height(), elapsed, 100 * (cpu1.ticks - cpu0.ticks) / elapsed,
            100 * (cpu1.threads - cpu0.threads) / elapsed, (frames - frames0) / elapsed,
            (paints - paints0) / elapsed);
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    });
    start->start(static_cast<int>(warmup * 1000));
  }
  // The overlays hold their pets: they go before the world does. (Not through findChildren: the
  // overlay class has no meta-object of its own, so that would find the world widget too.)
  ~SandboxWindow() override {
    for (const auto& overlay : _overlays) delete overlay.data();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == &_widget && e->type() == QEvent::Paint) ++paints;
    return QWidget::eventFilter(watched, e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_A:
        addPet();
        break;
      case Qt::Key_R:
        if (!_viewModel.fluzzs().empty()) _viewModel.removeFluzz(_viewModel.fluzzs().back()->info());
        break;
      case Qt::Key_C:
        _screen.updateRect(size());
        break;
      case Qt::Key_Escape:
        close();
        break;
      default:
        QWidget::keyPressEvent(e);
    }
  }
  void resizeEvent(QResizeEvent*) override {
    _widget.resize(size());
    if (_screen.rect().size() != QSizeF(size())) {
      _screen.updateRect(size());
      _view.updateScreenSize();
    }
  }

 private:
  void addPet() { _viewModel.addFluzz(designAt(_count++)); }

  ScreenNotify _screen;
  MyGameViewModel _viewModel{_screen};
  MyGameView _view;
  MyGameWidget _widget;
  Subscription _added;
  std::vector<QPointer<FluzzWidget>> _overlays;
  int _count = 0;
};

QSize parseSize(const QString& text) {
  const auto parts = text.split(QLatin1Char('x'));
  if (parts.size() != 2) return {};
  return {parts[0].toInt(), parts[1].toInt()};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The Fluzz world with generated pets."));
  parser.addHelpOption();
  QCommandLineOption offscreen(QStringLiteral("offscreen"),
                               QStringLiteral("Run without a window and report frame costs."));
  QCommandLineOption petsOpt(QStringLiteral("pets"), QStringLiteral("Pets to put on screen."),
                             QStringLiteral("N"), QStringLiteral("5"));
  QCommandLineOption framesOpt(QStringLiteral("frames"), QStringLiteral("Frames to run offscreen."),
                               QStringLiteral("F"), QStringLiteral("600"));
  QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("World size in logical pixels."),
                             QStringLiteral("WxH"), QStringLiteral("1280x720"));
  QCommandLineOption contentOpt(QStringLiteral("content"), QStringLiteral("Generated content folder."),
                                QStringLiteral("DIR"),
                                QCoreApplication::applicationDirPath() + QStringLiteral("/../content"));
  QCommandLineOption imageOpt(QStringLiteral("image"),
                              QStringLiteral("Offscreen: save the last frame as an image."),
                              QStringLiteral("FILE"));
  QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed for repeatable runs."),
                             QStringLiteral("S"));
  QCommandLineOption everyStepOpt(
      QStringLiteral("every-step"),
      QStringLiteral("Offscreen: draw a frame after every step, even for calm pets."));
  QCommandLineOption coldOpt(
      QStringLiteral("cold"),
      QStringLiteral("Offscreen: read through 64 MB before each frame, so it starts with cold caches."));
  QCommandLineOption measureOpt(
      QStringLiteral("measure"),
      QStringLiteral("Window: report the process's CPU over this many seconds, then quit."),
      QStringLiteral("SECONDS"));
  QCommandLineOption warmupOpt(QStringLiteral("warmup"), QStringLiteral("Seconds before --measure starts."),
                               QStringLiteral("SECONDS"), QStringLiteral("3"));
  parser.addOptions({offscreen, petsOpt, framesOpt, sizeOpt, contentOpt, seedOpt, imageOpt, measureOpt,
                     warmupOpt, everyStepOpt, coldOpt});
  parser.process(app);

  const QSize size = parseSize(parser.value(sizeOpt));
  const int pets = parser.value(petsOpt).toInt();
  const int frames = parser.value(framesOpt).toInt();
  if (size.isEmpty() || pets < 0 || frames < 0) {
    std::fprintf(stderr, "fluzz-sandbox: bad --size, --pets or --frames\n");
    return 2;
  }
  if (parser.isSet(seedOpt)) Random::installSeed(parser.value(seedOpt).toULongLong());

  QTemporaryDir scratch;
  if (qEnvironmentVariableIsEmpty("FLUZZ_APP_DIR")) qputenv("FLUZZ_APP_DIR", scratch.path().toUtf8());
  try {
    DevContent::install(parser.value(contentOpt));
    DevContent::startLocalAchievements();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fluzz-sandbox: %s\n", e.what());
    return 1;
  }

  if (parser.isSet(offscreen))
    return runOffscreen(size, pets, frames, parser.value(imageOpt), parser.isSet(everyStepOpt),
                        parser.isSet(coldOpt));
  SandboxWindow window(size, pets);
  window.show();
  if (parser.isSet(measureOpt)) {
    const double seconds = parser.value(measureOpt).toDouble(), warmup = parser.value(warmupOpt).toDouble();
    if (!(seconds > 0) || !(warmup >= 0)) {
      std::fprintf(stderr, "fluzz-sandbox: bad --measure or --warmup\n");
      return 2;
    }
    window.measure(warmup, seconds, pets);
  }
  return app.exec();
}
