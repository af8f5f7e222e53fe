#pragma once

// The real fluzz program under the test X server (FLUZZ_X_DISPLAY, started by scripts/test.sh),
// with its own application support directory.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>

namespace fluzz::test {

inline QString run(const QString& program, const QStringList& args, const QString& display) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  p.setProcessEnvironment(env);
  p.start(program, args);
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class FluzzProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    display = qEnvironmentVariable("FLUZZ_X_DISPLAY");
    if (display.isEmpty()) GTEST_SKIP() << "FLUZZ_X_DISPLAY is not set (scripts/test.sh starts Xvfb)";
    ASSERT_TRUE(appDir.isValid());
  }

  // Runs the program until the predicate over its output so far holds (at most `ms`).
  // Time is kept by the clock: a chatty program wakes the wait early and often.
  bool waitForOutput(const std::function<bool(const QString&)>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      output += QString::fromUtf8(process.readAll());
      if (done(output)) return true;
      if (!process.waitForReadyRead(100)) QThread::msleep(process.state() == QProcess::NotRunning ? 100 : 0);
    }
    output += QString::fromUtf8(process.readAll());
    return done(output);
  }

  // The last lines of the program's output up to now, for a failure message that fits in a log
  // excerpt.
  QString outputTail(int lines = 60) {
    if (process.state() != QProcess::NotRunning) output += QString::fromUtf8(process.readAll());
    const QStringList all = output.split(QLatin1Char('\n'));
    return all.mid(std::max(0, int(all.size()) - lines)).join(QLatin1Char('\n'));
  }

  // Starts the program; without a settings address no server is reachable.
  void start(const QString& settingsUrl = QStringLiteral("http://127.0.0.1:9/none")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("FLUZZ_APP_DIR"), appDir.path());
    env.insert(QStringLiteral("FLUZZ_SETTINGS_URL"), settingsUrl);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(FLUZZ_BIN_DIR "/fluzz"), {});
    ASSERT_TRUE(process.waitForStarted(5000));
  }

  // The X window ids of visible top-level windows named exactly "fluzz" (waits up to 10 s).
  QStringList fluzzWindows() {
    for (int i = 0; i < 100; ++i) {
      QString out = run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("^fluzz$")},
                        display);
      QStringList ids = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      if (!ids.isEmpty()) return ids;
      QThread::msleep(100);
    }
    return {};
  }

  // Keeps a picture of the whole test display as build/test-artifacts/<name>.png (the
  // artefact of a screen a test reached); answers its path, or "" when it could not be taken.
  QString screenshot(const QString& name) {
    const QString folder = QStringLiteral(FLUZZ_BIN_DIR "/../test-artifacts");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return path;
  }

  void TearDown() override {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }

  QString display;
  QTemporaryDir appDir;
  QProcess process;
  QString output;
};

}  // namespace fluzz::test
