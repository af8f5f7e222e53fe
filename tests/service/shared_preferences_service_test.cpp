// The preferences store: file format, typed getters, ordered queued writes, backups.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QVariantMap>
#include "support/await_task.h"

#include "service/backup/preferences_backup_manager.h"
#include "service/shared_preferences_service.h"
#include "service_test_env.h"
#include "support/log_capture.h"
#include "utils/clock.h"

using nlohmann::json;

namespace fluzz {
namespace {

// Every reading of the time moves it on by one millisecond, so back-to-back backups get
// distinct names the way they would on a real clock between two real writes.
class SteppingClock : public Clock {
 public:
  // The counter rises after it is read: the first call gives 09:30:00.000, the second
  // 09:30:00.001. It is mutable because now() is const.
  QDateTime now() const override { return _start.addMSecs(_ticks++); }

 private:
  QDateTime _start{QDate(2026, 5, 1), QTime(9, 30)};
  mutable qint64 _ticks = 0;
};

class PreferencesTest : public test::AppDirTest {
 protected:
  // The base class must set the application directory first. The clock has to be in place before a
  // test calls prefs(), because initialising the store already makes a backup named by the time.
  void SetUp() override {
    AppDirTest::SetUp();
    Clock::install(std::make_shared<SteppingClock>());
  }
  void TearDown() override {
    Clock::install(nullptr);
    AppDirTest::TearDown();
  }

  // Reads what is really on disk, past the store's own memory. EXPECT is used because ASSERT can't
  // be used in a function that returns a value; text that isn't JSON makes parse throw.
  json fileJson() const {
    QFile f(prefsPath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    return json::parse(b.constData(), b.constData() + b.size());
  }
  void writeFile(const QByteArray& bytes) const {
    QFile f(prefsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // Uses a manager of its own, so the list comes from the directory and not from the store. The
  // newest backup is first.
  QStringList backups() const {
    PreferencesBackupManager m(backupDir());
    return test::awaitTask(m.getBackupFiles());
  }
  static json readJson(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    return json::parse(b.constData(), b.constData() + b.size());
  }
  // Gives the name a preference has in the file. The store's methods take the bare key and the
  // prefix is added on the way to the file, so file checks go through this helper.
  std::string member(const char* key) const { return std::string(PreferencesStore::kPrefix) + key; }
};

TEST_F(PreferencesTest, FreshStartCreatesTheFileAndOneBackup) {
  // The capture must exist before prefs() is called, since that call runs the initialisation whose
  // lines are checked below.
  test::LogCapture log;
  auto& p = prefs();
  EXPECT_TRUE(QFile::exists(prefsPath()));
  EXPECT_EQ(fileJson(), json::object());
  EXPECT_EQ(backups().size(), 1);
  EXPECT_TRUE(log.contains("SharedPreferences", "創建新的偏好設定檔案"));
  EXPECT_TRUE(log.contains("SharedPreferences", "成功創建備份"));
  EXPECT_TRUE(log.contains("SharedPreferences", "初始化完成"));
  EXPECT_FALSE(test::awaitTask(p.getString("lang")).has_value());
}

TEST_F(PreferencesTest, ValuesRoundTripThroughTheFileWithTheirKinds) {
  auto& p = prefs();
  p.setString("lang", "en");
  p.setBool("completedTutorial", true);
  p.setValue("volume", 40);
  p.setStringList("u1_showNewFluzzIds", {"fluzz_001", "fluzz_002"});
  test::awaitTask(p.whenIdle());
  const json file = fileJson();
  EXPECT_EQ(file[member("lang")], "en");
  EXPECT_EQ(file[member("completedTutorial")], true);
  // The JSON library treats 40 and 40.0 as equal, so comparing values wouldn't show a change of
  // kind. The kind matters because getInt refuses a number with a fraction.
  EXPECT_TRUE(file[member("volume")].is_number_integer());
  EXPECT_EQ(file[member("u1_showNewFluzzIds")], json::array({"fluzz_001", "fluzz_002"}));

  test::awaitTask(p.initialize());  // a new run reads the file again
  EXPECT_EQ(test::awaitTask(p.getString("lang")), QStringLiteral("en"));
  EXPECT_EQ(test::awaitTask(p.getBool("completedTutorial")), true);
  EXPECT_EQ(test::awaitTask(p.getInt("volume")), 40);
  auto list = test::awaitTask(p.getStringList("u1_showNewFluzzIds"));
  ASSERT_TRUE(list.has_value());
  // The getter hands out a copy: appending to it must leave the stored list at two entries.
  list->append("changed");
  EXPECT_EQ(test::awaitTask(p.getStringList("u1_showNewFluzzIds"))->size(), 2);
}

TEST_F(PreferencesTest, GettersOfTheWrongKindFail) {
  // The file is written before the first prefs() call, so the store loads these values at its
  // start. Each has a kind close to the one asked for: 1.5 for an integer, 3 for a text, "true"
  // for a flag. None is converted, and one number among the texts spoils the list.
  writeFile(QByteArray("{\"") + PreferencesStore::kPrefix + "volume\": 1.5, \"" + PreferencesStore::kPrefix +
            "lang\": 3, \"" + PreferencesStore::kPrefix + "ids\": [\"a\", 1], \"" +
            PreferencesStore::kPrefix + "flag\": \"true\"}");
  auto& p = prefs();
  EXPECT_THROW(test::awaitTask(p.getInt("volume")), PreferenceTypeError);
  EXPECT_THROW(test::awaitTask(p.getString("lang")), PreferenceTypeError);
  EXPECT_THROW(test::awaitTask(p.getStringList("ids")), PreferenceTypeError);
  EXPECT_THROW(test::awaitTask(p.getBool("flag")), PreferenceTypeError);
  EXPECT_THROW(test::awaitTask(p.getBool("lang")), PreferenceTypeError);
}

// The type is checked inside setValue itself, so the caller gets the exception directly and not
// through the queue. Nothing may be left behind: no waiting write, no backup and no member in the
// file.
TEST_F(PreferencesTest, UnsupportedTypeFailsAtOnceAndQueuesNothing) {
  auto& p = prefs();
  const QStringList before = backups();
  try {
    p.setValue("map", QVariantMap{{"a", 1}});
    ADD_FAILURE() << "no error";
  } catch (const UnsupportedOperation& e) {
    EXPECT_TRUE(
        QString::fromUtf8(e.what()).startsWith(QStringLiteral("不支援的數據類型：QMap<QString, QVariant>")))
        << e.what();
  }
  EXPECT_THROW(p.setValue("real", 1.5), UnsupportedOperation);
  EXPECT_EQ(p.pendingWrites(), 0u);
  EXPECT_EQ(backups(), before);
  EXPECT_FALSE(fileJson().contains(member("map")));
}

TEST_F(PreferencesTest, WritesReachTheFileInOrderEachWithItsBackup) {
  auto& p = prefs();
  // A write queued while another is being worked off waits for it (the observer runs inside
  // the worker, with the processing flag set).
  std::vector<QString> finished;
  bool queuedInside = false;
  p.setWriteObserver([&](const QString& key, bool ok, std::exception_ptr) {
    finished.push_back(key + (ok ? "" : "!"));
    // Without this flag each finished write would queue another and whenIdle() would never be
    // reached. As it is, "inner" is queued once, during the first write, and is worked off before
    // whenIdle() returns.
    if (!queuedInside) {
      queuedInside = true;
      EXPECT_TRUE(p.isProcessing());
      p.setString("inner", "x");
      EXPECT_EQ(p.pendingWrites(), 1u);
    }
  });
  // Sets of one turn share a rewrite; these two are a turn apart, so each has its own.
  p.setString("lang", "en");
  test::awaitTask(p.whenIdle());
  p.setString("lang", "zhTw");
  test::awaitTask(p.whenIdle());
  p.setWriteObserver({});
  EXPECT_EQ(finished, (std::vector<QString>{"lang", "inner", "lang"}));
  EXPECT_EQ(fileJson()[member("lang")], "zhTw");

  const QStringList b = backups();  // newest first: start, en, inner, zhTw
  // One backup comes from the start and one from each of the three writes. Each holds the state
  // right after its write, so b[2] has "en" and b[0] already "zhTw".
  ASSERT_EQ(b.size(), 4);
  EXPECT_EQ(readJson(b[0])[member("lang")], "zhTw");
  EXPECT_EQ(readJson(b[1])[member("inner")], "x");
  EXPECT_EQ(readJson(b[2])[member("lang")], "en");
  EXPECT_FALSE(readJson(b[3]).contains(member("lang")));
}

// The start and eleven writes make twelve backups, of which ten are kept. The counter runs from 0
// to 10, so the oldest one left holds 1.
TEST_F(PreferencesTest, ElevenWritesLeaveTheTenNewestBackups) {
  auto& p = prefs();
  test::LogCapture log;
  for (int i = 0; i < 11; ++i) {
    p.setValue("counter", i);
    test::awaitTask(p.whenIdle());  // one turn, one rewrite, one backup each
  }
  const QStringList b = backups();
  ASSERT_EQ(b.size(), 10);
  EXPECT_EQ(readJson(b[0])[member("counter")], 10);
  EXPECT_EQ(readJson(b[9])[member("counter")], 1);  // the start backup and the first write's are gone
  EXPECT_TRUE(log.contains("SharedPreferences", " 清理完成: 成功刪除 1 個檔案"));
  // Every line of the backup manager starts with the local time.
  for (const QString& l : log.lines()) {
    // The capture puts the tag and a bar before each message, so the time is looked for right
    // after "SharedPreferences|".
    if (l.contains(QStringLiteral("備份成功: "))) {
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^SharedPreferences\\|\\d\\d:\\d\\d:\\d\\d 備份成功: "))
                      .match(l)
                      .hasMatch())
          << l.toStdString();
    }
  }
}

// The file may be shared with other programs. An unprefixed "lang" isn't seen by the getter, and a
// write must carry it over unchanged next to the prefixed member of the same name.
TEST_F(PreferencesTest, ForeignMembersStayAndUnprefixedKeysAreNotPreferences) {
  writeFile(R"({"lang": "foreign", "other.tool": {"x": [1, 2]}})");
  auto& p = prefs();
  EXPECT_FALSE(test::awaitTask(p.getString("lang")).has_value());
  p.setString("lang", "en");
  test::awaitTask(p.whenIdle());
  const json file = fileJson();
  EXPECT_EQ(file["lang"], "foreign");
  EXPECT_EQ(file["other.tool"]["x"], json::array({1, 2}));
  EXPECT_EQ(file[member("lang")], "en");
}

TEST_F(PreferencesTest, NonObjectRootReadsAsEmptyAndNonJsonFailsStart) {
  writeFile("[1, 2, 3]");
  auto& p = prefs();
  EXPECT_FALSE(test::awaitTask(p.getString("lang")).has_value());
  // Asks for "0" to make sure that a position in the list isn't taken for a key.
  EXPECT_FALSE(test::awaitTask(p.getInt("0")).has_value());
  p.setBool("completedTutorial", true);
  test::awaitTask(p.whenIdle());
  EXPECT_TRUE(fileJson().is_object());

  writeFile("{\"truncated\": ");
  test::LogCapture log;
  // Calls initialize() directly, because prefs() does so just once per test and would return the
  // store as it is.
  EXPECT_ANY_THROW(test::awaitTask(p.initialize()));
  EXPECT_TRUE(log.contains("SharedPreferences", "初始化失敗: "));
}

// The store writes from its memory and doesn't merge one value into the file, so values set before
// the file was deleted come back along with the new one.
TEST_F(PreferencesTest, DeletedFileIsRewrittenWholeByTheNextWrite) {
  auto& p = prefs();
  p.setString("lang", "en");
  p.setValue("volume", 70);
  test::awaitTask(p.whenIdle());
  ASSERT_TRUE(QFile::remove(prefsPath()));
  p.setBool("autoOpenApp", true);
  test::awaitTask(p.whenIdle());
  const json file = fileJson();
  EXPECT_EQ(file[member("lang")], "en");
  EXPECT_EQ(file[member("volume")], 70);
  EXPECT_EQ(file[member("autoOpenApp")], true);
  EXPECT_EQ(readJson(backups().front()), file);
}

TEST_F(PreferencesTest, FailedWriteIsReportedAndMakesNoBackup) {
  auto& p = prefs();
  const QStringList before = backups();
  // A directory in place of the file: the rename cannot replace it.
  ASSERT_TRUE(QFile::remove(prefsPath()));
  // The failure reaches the observer as false, while whenIdle() returns normally. The processing
  // flag must be cleared as well, or the queue would stay blocked.
  ASSERT_TRUE(QDir().mkpath(prefsPath()));
  std::vector<bool> results;
  p.setWriteObserver([&](const QString&, bool ok, std::exception_ptr) { results.push_back(ok); });
  p.setString("lang", "en");
  test::awaitTask(p.whenIdle());
  p.setWriteObserver({});
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(backups(), before);
  EXPECT_FALSE(p.isProcessing());
}

// A copy is checked after it is made: an empty file isn't valid JSON, so its backup is removed and
// the call gives false. Any valid JSON will do, even "[]"; the root need not be an object.
TEST_F(PreferencesTest, BackupValidationRules) {
  QDir().mkpath(backupDir());
  PreferencesBackupManager m(backupDir());
  test::LogCapture log;

  writeFile("");
  EXPECT_FALSE(test::awaitTask(m.createBackup(prefsPath())));
  EXPECT_TRUE(log.contains("SharedPreferences", " 備份驗證失敗，刪除無效備份"));
  EXPECT_TRUE(test::awaitTask(m.getBackupFiles()).isEmpty());

  writeFile("[]");
  EXPECT_TRUE(test::awaitTask(m.createBackup(prefsPath())));
  EXPECT_EQ(test::awaitTask(m.getBackupFiles()).size(), 1);

  EXPECT_FALSE(test::awaitTask(m.createBackup(appDir() + "/missing.json")));
  EXPECT_TRUE(log.contains("SharedPreferences", " 來源檔案不存在，跳過備份"));

  writeFile("{oops");
  EXPECT_FALSE(test::awaitTask(m.isValidBackup(prefsPath())));
  EXPECT_TRUE(log.contains("SharedPreferences", " JSON 格式無效: "));

  // A directory that doesn't exist gives an empty list and not an error.
  EXPECT_TRUE(test::awaitTask(PreferencesBackupManager(appDir() + "/none").getBackupFiles()).isEmpty());
}

TEST_F(PreferencesTest, OnlyBackupNamesAreCountedAndPruned) {
  QDir().mkpath(backupDir());
  auto touch = [&](const QString& name) {
    QFile f(backupDir() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
  };
  touch("notes.txt");
  touch("keep.json");
  // This file is written before the numbered ones but must be listed first, which shows that the
  // name decides the order and not the file's time.
  touch("backup_abcdefghijkl.json");  // letters sort after digits: counted, and newest
  // Pads the number to two digits, so 3 gives backup_1700000000003.json and the names sort in the
  // order of their numbers.
  for (int i = 0; i < 10; ++i)
    touch(QStringLiteral("backup_17000000000%1.json").arg(i, 2, 10, QLatin1Char('0')));
  PreferencesBackupManager m(backupDir());
  QStringList list = test::awaitTask(m.getBackupFiles());
  ASSERT_EQ(list.size(), 11);
  EXPECT_TRUE(list.front().endsWith("backup_abcdefghijkl.json"));
  // Eleven names match, one more than is kept, so the lowest, ending in 000, goes. The two other
  // files are neither counted nor deleted.
  test::awaitTask(m._cleanOldBackups());
  list = test::awaitTask(m.getBackupFiles());
  ASSERT_EQ(list.size(), 10);
  EXPECT_FALSE(QFile::exists(backupDir() + "/backup_1700000000000.json"));
  EXPECT_TRUE(QFile::exists(backupDir() + "/notes.txt"));
  EXPECT_TRUE(QFile::exists(backupDir() + "/keep.json"));
}

}  // namespace
}  // namespace fluzz
