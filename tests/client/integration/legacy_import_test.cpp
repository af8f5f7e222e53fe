// The legacy import through a registry-reader library loaded by the dynamic loader, exactly as
// the real one is: values come from files of a temporary folder (fake_hive_reader).

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "client_test_env.h"
#include "legacy/legacy_import.h"
#include "legacy/registry_reader.h"
#include "service/game_achievement_service.h"
#include "service/setting_service.h"
#include "support/log_capture.h"
#include "utils/singleton.h"

namespace fluzz::test {
namespace {

using nlohmann::json;

// Gives each test an empty temporary folder in which a file stands for one registry value, named
// after it. The folder reaches the loaded library through an environment variable, and the reader
// is a process-wide singleton, so both settings have to be undone after a test.
class LegacyImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_hive.isValid());
    qputenv("FAKE_HIVE_DIR", _hive.path().toUtf8());
    RegistryReader::instance().setLibraryName(QStringLiteral(FAKE_HIVE_READER));
  }
  void TearDown() override {
    // Later tests in the same process would otherwise still load the fake reader and look for a
    // folder that is gone.
    RegistryReader::instance().setLibraryName(QStringLiteral("hive_reader"));
    qunsetenv("FAKE_HIVE_DIR");
  }
  // The stored data ends with a terminating byte, as the earlier edition wrote it.
  void writeValue(const char* name, const std::string& text, bool terminate = true) {
    QFile f(_hive.path() + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
    // The explicit length is needed: written as a C string, "\0" has length zero and would add
    // nothing.
    if (terminate) f.write("\0", 1);
  }

  QTemporaryDir _hive;
};

TEST_F(LegacyImportTest, OnlyTheSignedInAccountsCountersAreTakenWithDistancesInWholeMetres) {
  // The other account comes first and has different numbers, so taking the first entry instead of
  // the matching one would show up as 99.
  writeValue(legacy::kAchievementValue, R"([
    {"account":"other","achievements":{"CleanPoo":99,"Feed":99}},
    {"account":"me","achievements":{"CleanPoo":4,"Feed":7,"Collision":1,"Ghost":0,"Dizzy":2,"Recycle":3,
      "Touch":5,"Drag":6,"CallFluzz":8,"WalkDistance":10000,"Roll":9,"FlyDistance":3800}}])");
  const auto values = legacy::getUnlockNumbers(QStringLiteral("me"));
  // The order is fixed by position, with WalkDistance tenth and FlyDistance last. Distances are
  // scaled by 0.000265 and cut, not rounded: 10000 gives 2.65 and becomes 2, while 3800 gives
  // 1.007 and becomes 1.
  EXPECT_EQ(json(values), json::parse("[4,7,1,0,2,3,5,6,8,2,9,1]"));
  // An account without an entry gives an empty list, not twelve zeros, so callers can tell
  // "nothing to import" from "all counters at zero".
  EXPECT_TRUE(legacy::getUnlockNumbers(QStringLiteral("nobody")).empty());
}

TEST_F(LegacyImportTest, UnreadableValuesGiveNoCountersAndFalse) {
  struct Case {
    const char* name;
    std::string achievements;  // empty: absent
    std::string tutorial;
  };
  // In the "wrong types" row the JSON is valid and the account matches, yet one text in place of a
  // number leaves the whole list empty. The last row holds 9002 and 5002 bytes before the
  // terminating byte.
  const std::vector<Case> cases = {
      {"absent", "", ""},
      {"not JSON", "[{\"account\":", "tutorialIsDone"},
      {"wrong types", R"([{"account":"me","achievements":{"Feed":"many"}}])", R"({"tutorialIsDone":"yes"})"},
      {"larger than the buffer", "[" + std::string(9000, ' ') + "]", "{" + std::string(5000, ' ') + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one folder, so the files of the previous row must go first; an empty text
    // then really means that the value is absent.
    QFile::remove(_hive.path() + QLatin1Char('/') + QLatin1String(legacy::kAchievementValue));
    QFile::remove(_hive.path() + QLatin1Char('/') + QLatin1String(legacy::kTutorialValue));
    if (!c.achievements.empty()) writeValue(legacy::kAchievementValue, c.achievements);
    if (!c.tutorial.empty()) writeValue(legacy::kTutorialValue, c.tutorial);
    EXPECT_TRUE(legacy::getUnlockNumbers(QStringLiteral("me")).empty());
    EXPECT_FALSE(legacy::completedTutorialForWindows());
  }
}

TEST_F(LegacyImportTest, TutorialFlagIsRead) {
  writeValue(legacy::kTutorialValue, R"({"tutorialIsDone":true})");
  EXPECT_TRUE(legacy::completedTutorialForWindows());
  auto value =
      RegistryReader::instance().readRegistryValue(QString::fromLatin1(legacy::kTutorialValue), 4096);
  // The reader returns the parsed JSON, so the terminating byte in the file did not disturb
  // parsing.
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["tutorialIsDone"], true);
}

TEST(LegacyImportWithoutLibrary, MissingLibraryFallsBackAndIsRecorded) {
  RegistryReader::instance().setLibraryName(QStringLiteral("hive_reader"));  // not on Linux
  // The capture has to exist before the calls, since the missing library is reported through the
  // log while the callers just get an empty list and false.
  LogCapture log;
  EXPECT_TRUE(legacy::getUnlockNumbers(QStringLiteral("me")).empty());
  EXPECT_FALSE(legacy::completedTutorialForWindows());
  EXPECT_TRUE(log.contains(QStringLiteral("ErrorRecord"), QStringLiteral("hive_reader")));
}

// Seeding needs the server and the client services, so this builds on ClientTest and the test sets
// up the fake reader itself.
class LegacySeedTest : public ClientTest {};

TEST_F(LegacySeedTest, FirstSignInSeedsCountersFromTheEarlierEdition) {
  QTemporaryDir hive;
  qputenv("FAKE_HIVE_DIR", hive.path().toUtf8());
  RegistryReader::instance().setLibraryName(QStringLiteral(FAKE_HIVE_READER));
  {
    // The inner scope closes the file, and so flushes it, before the import reads it.
    QFile f(hive.path() + QLatin1Char('/') + QLatin1String(legacy::kAchievementValue));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Roll and FlyDistance are left out of this entry, which does not keep the other counters from
    // being taken.
    f.write(
        R"([{"account":"seeded","achievements":{"CleanPoo":1,"Feed":12,"Collision":0,"Ghost":0,"Dizzy":0,)"
        R"("Recycle":0,"Touch":0,"Drag":0,"CallFluzz":0,"WalkDistance":30000}}])");
    f.write("\0", 1);
  }
  startServer();
  auto& service = Singleton::getInstance<GameAchievementService>();
  Account account = Account::empty();
  // The id has to match the "account" field written above, because the import picks its entry by
  // it. No sign-in takes place; the account is made by hand.
  account.id = QStringLiteral("seeded");
  QCoro::waitFor(
      service.initializeWithUrl(Singleton::getInstance<SettingService>().gameAchievementUrl(), account));
  const auto& condition = *service.store().condition();
  // Positions follow the imported order: index 1 is Feed and index 9 is WalkDistance.
  EXPECT_EQ(condition.unlockNumber[1], json(12));
  EXPECT_EQ(condition.unlockNumber[9], json(7));          // 30000 px × 0.000265 = 7.95 → 7 m
  EXPECT_EQ(condition.get, (std::vector<int>{1, 0, 1}));  // Feed 10 and WalkDistance 5 reached
  // There is no tear-down for these two settings here, so they are restored by hand for the tests
  // that follow.
  RegistryReader::instance().setLibraryName(QStringLiteral("hive_reader"));
  qunsetenv("FAKE_HIVE_DIR");
}

}  // namespace
}  // namespace fluzz::test
