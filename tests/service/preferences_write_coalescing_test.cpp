// The preferences write queue: the sets of one event-loop turn reach the file in one rewrite,
// in order, readers see them at once, and nothing queued is lost when the program quits right
// after a set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <vector>

#include "service/backup/preferences_backup_manager.h"
#include "service/shared_preferences_service.h"
#include "service_test_env.h"
#include "support/await_task.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/singleton.h"

using nlohmann::json;

namespace fluzz {
namespace {

constexpr const char* kExitChildFlag = "FLUZZ_PREFS_EXIT_CHILD";

// Every reading of the time moves it on by one millisecond, so two rewrites can never share a
// backup name and one backup per rewrite is a true count of the rewrites.
class SteppingClock : public Clock {
 public:
  QDateTime now() const override { return _start.addMSecs(_ticks++); }

 private:
  QDateTime _start{QDate(2026, 6, 1), QTime(8, 0)};
  mutable qint64 _ticks = 0;
};

json readJson(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return json();
  const QByteArray b = f.readAll();
  return json::parse(b.constData(), b.constData() + b.size());
}

std::string member(const QString& key) {
  return std::string(PreferencesStore::kPrefix) + key.toStdString();
}

class PreferencesQueueTest : public test::AppDirTest {
 protected:
  struct Report {
    QString key;
    bool ok;
    bool operator==(const Report&) const = default;
    friend void PrintTo(const Report& r, std::ostream* os) {
      *os << r.key.toStdString() << (r.ok ? "" : "!");
    }
  };

  void SetUp() override {
    AppDirTest::SetUp();
    Clock::install(std::make_shared<SteppingClock>());
  }
  void TearDown() override {
    Singleton::getInstance<SharedPreferencesService>().setWriteObserver({});
    Clock::install(nullptr);
    AppDirTest::TearDown();
  }

  void observe(SharedPreferencesService& p) {
    p.setWriteObserver([this](const QString& key, bool ok, std::exception_ptr) {
      reports.push_back({key, ok});
    });
  }
  QStringList backups() const {
    PreferencesBackupManager m(backupDir());
    return test::awaitTask(m.getBackupFiles());
  }

  std::vector<Report> reports;
};

TEST_F(PreferencesQueueTest, SetsOfOneTurnAreOneRewriteWithEveryLastValue) {
  auto& p = prefs();
  observe(p);
  ASSERT_EQ(backups().size(), 1);  // the start backup
  const json before = readJson(prefsPath());

  // Forty sets over five keys of every kind; the last set of each key must win.
  std::vector<Report> expected;
  for (int i = 0; i < 8; ++i) {
    p.setValue("volume", i);
    p.setString("lang", QStringLiteral("lang-%1").arg(i));
    p.setBool("autoOpenApp", i % 2 == 0);
    p.setStringList("ids", {QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i)});
    p.setString(QStringLiteral("only-%1").arg(i % 2), QStringLiteral("v%1").arg(i));
    for (const char* key : {"volume", "lang", "autoOpenApp", "ids"}) expected.push_back({key, true});
    expected.push_back({QStringLiteral("only-%1").arg(i % 2), true});
  }

  // Nothing has touched the disk yet, but readers see the newest values.
  EXPECT_EQ(p.pendingWrites(), 40u);
  EXPECT_EQ(readJson(prefsPath()), before);
  EXPECT_EQ(test::awaitTask(p.getInt("volume")), 7);
  EXPECT_EQ(test::awaitTask(p.getString("lang")), QStringLiteral("lang-7"));
  EXPECT_EQ(test::awaitTask(p.getBool("autoOpenApp")), false);
  EXPECT_EQ(test::awaitTask(p.getStringList("ids")), QStringList({"a7", "b7"}));
  EXPECT_TRUE(reports.empty());

  test::awaitTask(p.whenIdle());
  EXPECT_EQ(p.pendingWrites(), 0u);
  EXPECT_FALSE(p.isProcessing());
  EXPECT_EQ(reports, expected);  // every set reported, in order, with the one rewrite's result

  const json file = readJson(prefsPath());
  EXPECT_EQ(file[member("volume")], 7);
  EXPECT_EQ(file[member("lang")], "lang-7");
  EXPECT_EQ(file[member("autoOpenApp")], false);
  EXPECT_EQ(file[member("ids")], json::array({"a7", "b7"}));
  EXPECT_EQ(file[member("only-0")], "v6");
  EXPECT_EQ(file[member("only-1")], "v7");

  const QStringList b = backups();
  ASSERT_EQ(b.size(), 2) << "more than one rewrite for one turn";
  EXPECT_EQ(readJson(b.front()), file);
}

TEST_F(PreferencesQueueTest, OrderHoldsAcrossTurnsAndForSetsMadeDuringAWrite) {
  auto& p = prefs();
  bool setInside = false;
  p.setWriteObserver([&](const QString& key, bool ok, std::exception_ptr) {
    reports.push_back({key, ok});
    if (!setInside) {
      // Made while the first rewrite reports: it goes into a rewrite of its own, after it.
      setInside = true;
      EXPECT_TRUE(p.isProcessing());
      p.setString("lang", "fr");
      EXPECT_EQ(p.pendingWrites(), 1u);
    }
  });
  p.setString("lang", "en");
  p.setValue("volume", 1);
  test::awaitTask(p.whenIdle());
  p.setString("lang", "zhTw");
  p.setValue("volume", 2);
  test::awaitTask(p.whenIdle());

  EXPECT_EQ(reports,
            (std::vector<Report>{
                {"lang", true}, {"volume", true}, {"lang", true}, {"lang", true}, {"volume", true}}));
  // Newest first: second turn, the set made during the first write, first turn, start.
  const QStringList b = backups();
  ASSERT_EQ(b.size(), 4);
  EXPECT_EQ(readJson(b[0])[member("lang")], "zhTw");
  EXPECT_EQ(readJson(b[0])[member("volume")], 2);
  EXPECT_EQ(readJson(b[1])[member("lang")], "fr");
  EXPECT_EQ(readJson(b[1])[member("volume")], 1);
  EXPECT_EQ(readJson(b[2])[member("lang")], "en");
  EXPECT_EQ(readJson(b[2])[member("volume")], 1);
  EXPECT_FALSE(readJson(b[3]).contains(member("lang")));
  EXPECT_EQ(readJson(prefsPath()), readJson(b[0]));
}

TEST_F(PreferencesQueueTest, FlushWritesAtOnceAndLeavesNothingForTheNextTurn) {
  auto& p = prefs();
  observe(p);
  p.setString("lang", "en");
  p.setValue("volume", 3);
  p.flush();
  EXPECT_EQ(p.pendingWrites(), 0u);
  EXPECT_EQ(readJson(prefsPath())[member("lang")], "en");
  EXPECT_EQ(readJson(prefsPath())[member("volume")], 3);
  EXPECT_EQ(reports, (std::vector<Report>{{"lang", true}, {"volume", true}}));
  ASSERT_EQ(backups().size(), 2);

  // The write the sets had posted finds nothing left: no second rewrite, no second report.
  test::awaitTask([]() -> QCoro::Task<> { co_await nextTurn(); }());
  test::awaitTask(p.whenIdle());
  EXPECT_EQ(backups().size(), 2);
  EXPECT_EQ(reports.size(), 2u);
}

// The application quits in the very turn of the set: its queued write never gets a turn, so
// only the flush on quit can bring the value to the file before exec() returns.
TEST_F(PreferencesQueueTest, QuitRightAfterASetLeavesTheFileComplete) {
  auto& p = prefs();
  observe(p);
  size_t queuedAtQuit = 0;
  QTimer::singleShot(0, [&] {
    p.setString("lang", "en");
    p.setValue("volume", 9);
    queuedAtQuit = p.pendingWrites();
    QCoreApplication::exit(0);
  });
  ASSERT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(queuedAtQuit, 2u);
  EXPECT_EQ(p.pendingWrites(), 0u);
  const json file = readJson(prefsPath());
  EXPECT_EQ(file[member("lang")], "en");
  EXPECT_EQ(file[member("volume")], 9);
  EXPECT_EQ(reports, (std::vector<Report>{{"lang", true}, {"volume", true}}));
  EXPECT_EQ(readJson(backups().front()), file);
}

TEST_F(PreferencesQueueTest, DestroyingTheServiceWritesWhatIsQueued) {
  {
    SharedPreferencesService own;
    test::awaitTask(own.initialize());
    own.setString("lang", "en");
    own.setStringList("ids", {"fluzz_001"});
    ASSERT_EQ(own.pendingWrites(), 2u);
  }
  const json file = readJson(prefsPath());
  EXPECT_EQ(file[member("lang")], "en");
  EXPECT_EQ(file[member("ids")], json::array({"fluzz_001"}));
  EXPECT_EQ(backups().size(), 2);  // start, and the write at destruction
}

// Run only as the child of the test below: sets and returns without any event-loop turn, so the
// registry's store is destroyed after main() has returned, with the application gone.
TEST(PreferencesExitChild, SetAndReturn) {
  if (qEnvironmentVariableIsEmpty(kExitChildFlag)) GTEST_SKIP() << "only run as the exit test's child";
  auto& p = Singleton::getInstance<SharedPreferencesService>();
  test::awaitTask(p.initialize());
  for (int i = 0; i < 5; ++i) p.setValue(QStringLiteral("k%1").arg(i), i * 10);
  p.setString("k0", "last");
  ASSERT_EQ(p.pendingWrites(), 6u);
}

TEST(PreferencesExitSafety, AProgramEndingRightAfterItsSetsLeavesThemInTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kExitChildFlag, "1");
  env.insert("FLUZZ_APP_DIR", dir.path());
  env.insert("QT_LOGGING_RULES", "*.info=false");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PreferencesExitChild.SetAndReturn"});
  ASSERT_TRUE(child.waitForFinished(20000));
  const QString output = QString::fromUtf8(child.readAll());
  ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
  ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

  const json file = readJson(dir.path() + "/shared_preferences.json");
  EXPECT_EQ(file[member("k0")], "last");
  for (int i = 1; i < 5; ++i) EXPECT_EQ(file[member(QStringLiteral("k%1").arg(i))], i * 10) << i;
}

}  // namespace
}  // namespace fluzz
