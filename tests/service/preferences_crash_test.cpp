// Crash safety of the preferences file: a writer process is killed again and again in the
// middle of its writes; the file must always be valid JSON holding exactly the state after
// some prefix of the writes, never going backwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <random>
#include <thread>
#include "support/await_task.h"

#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

using nlohmann::json;

namespace fluzz {
namespace {

constexpr int kSlots = 8;
constexpr const char* kChildFlag = "FLUZZ_PREFS_CRASH_CHILD";

// Write n goes to slot n % 8 and is big enough that a kill often lands inside it.
std::string payload(long n) {
  return std::to_string(n) + ":" + std::string(24000, static_cast<char>('a' + n % 26));
}

std::string slotKey(long slot) {
  return std::string(PreferencesStore::kPrefix) + "w" + std::to_string(slot);
}

// The number of the last write the file holds, after checking that it holds exactly the state
// of writes 1..N. Fails the test (and gives -1) otherwise.
long lastWriteIn(const json& file) {
  long last = 0;
  for (int s = 0; s < kSlots; ++s) {
    auto it = file.find(slotKey(s));
    if (it == file.end()) continue;
    const std::string v = it->get<std::string>();
    last = std::max(last, std::stol(v.substr(0, v.find(':'))));
  }
  for (int s = 0; s < kSlots; ++s) {
    long expected = last - ((last - s) % kSlots + kSlots) % kSlots;  // latest write ≤ last on this slot
    auto it = file.find(slotKey(s));
    if (expected < 1) {
      EXPECT_EQ(it, file.end()) << "slot " << s << " written before its time";
      continue;
    }
    if (it == file.end()) {
      ADD_FAILURE() << "slot " << s << " lost write " << expected;
      return -1;
    }
    EXPECT_EQ(it->get<std::string>(), payload(expected)) << "slot " << s;
  }
  return last;
}

json readJsonFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return json();
  const QByteArray b = f.readAll();
  return json::parse(b.constData(), b.constData() + b.size());  // throws on a torn file
}

// The writer: run only when the parent test starts this binary with the flag.
TEST(PreferencesCrashChild, WriteUntilKilled) {
  if (qEnvironmentVariableIsEmpty(kChildFlag)) GTEST_SKIP() << "only run as the crash test's writer";
  auto& prefs = Singleton::getInstance<SharedPreferencesService>();
  test::awaitTask(prefs.initialize());
  long n = lastWriteIn(readJsonFile(qEnvironmentVariable("FLUZZ_APP_DIR") + "/shared_preferences.json"));
  ASSERT_GE(n, 0);
  std::printf("writing\n");
  std::fflush(stdout);
  for (int i = 0; i < 1000000; ++i) {
    ++n;
    prefs.setString(QString::fromStdString("w" + std::to_string(n % kSlots)),
                    QString::fromStdString(payload(n)));
    test::awaitTask(prefs.whenIdle());  // the write runs on the next turn of the event loop
  }
}

TEST(PreferencesCrashSafety, KilledWritersNeverLeaveATornFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.path() + "/shared_preferences.json";
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> killAfterMs(10, 150);
  long last = 0;
  int advanced = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFlag, "1");
    env.insert("FLUZZ_APP_DIR", dir.path());
    env.insert("QT_LOGGING_RULES", "*.info=false");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=PreferencesCrashChild.WriteUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Wait until the writer is past its start, then kill it at a random point of its writes.
    bool writing = false;
    for (int waited = 0; waited < 20000 && !writing; waited += 20) {
      child.waitForReadyRead(20);
      writing = child.readAllStandardOutput().contains("writing") || writing;
      if (child.state() == QProcess::NotRunning) break;
    }
    ASSERT_TRUE(writing) << child.readAllStandardError().toStdString();
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));

    json state;
    ASSERT_NO_THROW(state = readJsonFile(file)) << "torn preferences file";
    ASSERT_TRUE(state.is_object());
    const long now = lastWriteIn(state);
    ASSERT_GE(now, last) << "the file went back in time";
    if (now > last) ++advanced;
    last = now;
  }
  // The writers really wrote: many rounds got writes through before the kill.
  EXPECT_GT(advanced, 8);
}

}  // namespace
}  // namespace fluzz
