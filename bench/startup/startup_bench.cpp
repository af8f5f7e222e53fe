// Start-up time of the real program. Run from the build folder, with an X display (the
// benchmark starts its own Xvfb when DISPLAY is not set):
//   bench/startup/fluzz_startup_bench
// Each iteration launches `fluzz` with a fresh application support folder against one
// `fluzz-server demo` on 127.0.0.1 and stops the clock when the program reports the first
// frame of the logo splash ("LogoView first frame" on its console).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace {

// Measures launch time by running the program as a child process and watching its console output.
// The constructor of Environment gets a display and a running server ready, and its destructor
// stops what it started. The benchmark function keeps one Environment for the whole process and
// hands its display and settings address to each launched program through environment variables.
// The time it reports is its own wall-clock measurement.
struct Environment {
  QTemporaryDir dir;
  QProcess xvfb;
  QProcess server;
  QString display;
  QString settingsUrl;

  Environment() {
    display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
      // A socket file means that display number is taken: with X140 present, 141 is tried next.
      // Setting display ends the loop, so at most one Xvfb is started.
      for (int n = 140; n < 160 && display.isEmpty(); ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) continue;
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // Clients can connect only once the socket exists, so this waits up to 50 × 100 ms = 5 s.
        for (int i = 0; i < 50 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
          QThread::msleep(100);
        display = QStringLiteral(":%1").arg(n);
      }
    }
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 leaves the choice of a free port open, so the address has to be read from the
    // server's output.
    server.start(QStringLiteral(FLUZZ_BIN_DIR "/fluzz-server"),
                 {QStringLiteral("demo"), QStringLiteral("--port"), QStringLiteral("0"),
                  QStringLiteral("--db"), dir.filePath(QStringLiteral("bench.db")),
                  QStringLiteral("--content"), QStringLiteral(FLUZZ_CONTENT_DIR), QStringLiteral("--quiet")});
    QString out;
    QRegularExpression listening(QStringLiteral("listening on (http\\S+)"));
    // Output is accumulated because the line may arrive in pieces.
    for (int i = 0; i < 200 && !listening.match(out).hasMatch(); ++i) {
      server.waitForReadyRead(100);
      out += QString::fromUtf8(server.readAll());
    }
    // Without a match the capture is empty and this becomes "/settings.json"; the benchmark
    // recognises a failed start by that leading slash.
    settingsUrl = listening.match(out).captured(1) + QStringLiteral("/settings.json");
  }
  ~Environment() {
    server.terminate();
    server.waitForFinished(5000);
    // Not running when DISPLAY was already set; that display is left alone.
    if (xvfb.state() != QProcess::NotRunning) {
      xvfb.terminate();
      xvfb.waitForFinished(5000);
    }
  }
};

void BM_LaunchToFirstLogoFrame(benchmark::State& state) {
  static Environment env;
  if (env.settingsUrl.startsWith(QLatin1String("/"))) {
    state.SkipWithError("fluzz-server did not start");
    return;
  }
  for (auto _ : state) {
    QTemporaryDir support;
    QProcess app;
    QProcessEnvironment vars = QProcessEnvironment::systemEnvironment();
    vars.insert(QStringLiteral("DISPLAY"), env.display);
    vars.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    vars.insert(QStringLiteral("FLUZZ_APP_DIR"), support.path());
    vars.insert(QStringLiteral("FLUZZ_SETTINGS_URL"), env.settingsUrl);
    vars.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                QStringLiteral("unix:path=/nonexistent/bench-bus"));
    app.setProcessEnvironment(vars);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    // Started before the launch, so process creation counts.
    timer.start();
    app.start(QStringLiteral(FLUZZ_BIN_DIR "/fluzz"), {});
    QString out;
    bool seen = false;
    // Gives up after 20 s, or as soon as the program exits.
    while (!seen && timer.elapsed() < 20000 && app.state() != QProcess::NotRunning) {
      app.waitForReadyRead(5);
      out += QString::fromUtf8(app.readAll());
      seen = out.contains(QStringLiteral("LogoView first frame"));
    }
    // Read before terminate, so shutdown is not counted.
    const double seconds = timer.nsecsElapsed() / 1e9;
    app.terminate();
    app.waitForFinished(5000);
    if (!seen) {
      state.SkipWithError("the logo splash never showed");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
// Manual time makes the benchmark report the value given to SetIterationTime: 0.85 s shows as 850
// ms.
BENCHMARK(BM_LaunchToFirstLogoFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
