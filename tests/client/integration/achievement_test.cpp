// Achievement counting and tokens. The definitions come from the real server's catalog
// (Feed 10 and 50 with ids 1 and 2, WalkDistance 5 with id 3); tokens are checked with the
// openssl command line, an implementation independent of ours.

#include <gtest/gtest.h>
#include <QProcess>

#include "api/account.h"
#include "client_test_env.h"
#include "service/game_achievement_service.h"
#include "service/setting_service.h"
#include "service/shared_preferences_service.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "utils/jwt.h"
#include "utils/singleton.h"

namespace fluzz::test {
namespace {

using nlohmann::json;

// HMAC-SHA-256 by `openssl dgst`, base64url without padding.
std::string opensslSignature(const std::string& signingInput, const std::string& key) {
  // The input goes through standard input, and closing that channel tells openssl that the message
  // is complete; without it the process would keep waiting for more. If openssl cannot start, the
  // returned text contains a space, so it can never equal a base64url signature and the comparison
  // fails readably.
  QProcess p;
  p.start(QStringLiteral("openssl"),
          {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-hmac"),
           QString::fromStdString(key), QStringLiteral("-binary")});
  if (!p.waitForStarted(5000)) return "openssl missing";
  p.write(QByteArray::fromStdString(signingInput));
  p.closeWriteChannel();
  p.waitForFinished(10000);
  return p.readAllStandardOutput()
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}

// Splits at each dot and keeps empty pieces: "a..b" gives three parts, and a text without dots
// gives one. The result is never empty, but callers need three parts before they index the
// signature.
std::vector<std::string> parts(const std::string& token) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t dot; (dot = token.find('.', start)) != std::string::npos; start = dot + 1) {
    out.push_back(token.substr(start, dot - start));
  }
  out.push_back(token.substr(start));
  return out;
}

std::string unbase64(const std::string& part) {
  return QByteArray::fromBase64(QByteArray::fromStdString(part), QByteArray::Base64UrlEncoding).toStdString();
}

// Only the id is filled in, since it selects the storage key; the rest stays as in the empty
// account.
Account accountWithId(const QString& id) {
  Account a = Account::empty();
  a.id = id;
  return a;
}

class AchievementTest : public ClientTest {
 protected:
  // The base fixture comes first, then the server that supplies the definitions. The service is a
  // singleton, so its signing key and legacy counters are set again before each test; the fixed
  // key lets openssl reproduce the signatures.
  void SetUp() override {
    ClientTest::SetUp();
    startServer();
    service().store().setSigningKey("test-signing-key");
    service().setLegacyCounters({});
  }
  GameAchievementService& service() { return Singleton::getInstance<GameAchievementService>(); }
  SharedPreferencesService& prefs() { return Singleton::getInstance<SharedPreferencesService>(); }
  void init(const QString& userId) {
    // awaitTask: a failed start must come back here as the exception.
    awaitTask(service().initializeWithUrl(Singleton::getInstance<SettingService>().gameAchievementUrl(),
                                          accountWithId(userId)));
  }
  // Triggering does not wait for its write, so pending preference writes must finish before the
  // value is read. An absent entry gives an empty string.
  std::string stored(const QString& userId) {
    QCoro::waitFor(prefs().whenIdle());
    return QCoro::waitFor(prefs().getString(QStringLiteral("achievements_") + userId))
        .value_or(QString())
        .toStdString();
  }
};

TEST_F(AchievementTest, TokenHasTheExactHeaderCompactPayloadAndAnOpensslVerifiedSignature) {
  init(QStringLiteral("u1"));
  service().triggerAchievement(GameAchievementType::walkDistance, 2.7);
  service().triggerAchievement(GameAchievementType::feed);
  const std::string token = stored(QStringLiteral("u1"));
  auto p = parts(token);
  ASSERT_EQ(p.size(), 3u) << token;
  // The URL-safe alphabet uses neither "+" nor "/", and padding is left off, so none of the three
  // parts may contain those characters.
  for (const auto& part : p) {
    EXPECT_EQ(part.find('='), std::string::npos);
    EXPECT_EQ(part.find_first_of("+/"), std::string::npos);
  }
  EXPECT_EQ(unbase64(p[0]), R"({"alg":"HS256","typ":"JWT"})");
  const std::string payload = unbase64(p[1]);
  EXPECT_EQ(payload.find(' '), std::string::npos);
  // One feed sits at index 1 and the distance 2.7 at index 9. All three marks stay 0, because 1 is
  // below 10 and 2.7 is below 5. Only the start is compared, as the array goes on.
  const std::string prefix = R"({"Get":[0,0,0],"unlock_number":[0,1,0,0,0,0,0,0,0,2.7,0,)";
  EXPECT_EQ(payload.compare(0, prefix.size(), prefix), 0) << payload;
  EXPECT_EQ(opensslSignature(p[0] + "." + p[1], "test-signing-key"), p[2]);
  // The page's token truncates the distances; the stored one keeps the fraction.
  const std::string pageToken = QCoro::waitFor(service().getAchievementToken()).toStdString();
  auto q = parts(pageToken);
  ASSERT_EQ(q.size(), 3u);
  // Looks for the seven zeros at indexes 2 to 8, then the distance cut from 2.7 to 2 at index 9.
  EXPECT_NE(unbase64(q[1]).find("0,0,0,0,0,0,0,2,0,"), std::string::npos) << unbase64(q[1]);
  EXPECT_EQ(opensslSignature(q[0] + "." + q[1], "test-signing-key"), q[2]);
  // Read again after the page token was made, to show that truncating for the page did not change
  // what is stored.
  EXPECT_NE(unbase64(parts(stored(QStringLiteral("u1")))[1]).find("2.7"), std::string::npos);
}

TEST_F(AchievementTest, FeedThresholdsMarkOnceAndRaiseTheFlagOnce) {
  init(QStringLiteral("u1"));
  int raised = 0;
  // Counts the notifications that arrive while the flag is up. Lowering the flag may notify as
  // well, but is not counted.
  auto sub = service().addListener([&] {
    if (service().achievementAchieved()) ++raised;
  });
  for (int i = 1; i <= 50; ++i) {
    SCOPED_TRACE(i);
    service().triggerAchievement(GameAchievementType::feed);
    const auto& marks = service().store().condition()->get;
    EXPECT_EQ(marks[0], i >= 10 ? 1 : 0);
    EXPECT_EQ(marks[1], i >= 50 ? 1 : 0);
    if (i == 10) {
      EXPECT_EQ(raised, 1);
      // Without this reset the flag would still be up from the tenth feed, and reaching 50 could
      // not be told apart as a second raise. The total of 2 below stands for the two thresholds.
      service().setAchievementAchieved(false);  // the badge was shown
    }
  }
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(service().store().condition()->unlockNumber[1], json(50));
}

TEST_F(AchievementTest, FluzzCountIsSetAndOtherCountersAdd) {
  init(QStringLiteral("u1"));
  service().triggerAchievement(GameAchievementType::fluzzCount, 3);
  service().triggerAchievement(GameAchievementType::fluzzCount, 2);
  service().triggerAchievement(GameAchievementType::roll, 2);
  service().triggerAchievement(GameAchievementType::roll, 2);
  service().triggerAchievement(GameAchievementType::unknown);
  const auto& counters = service().store().condition()->unlockNumber;
  // The fluzz count is a current amount, so 3 followed by 2 leaves 2, whereas two rolls of 2 add
  // up to 4. The unknown type must not add a counter, so the array stays at 94.
  EXPECT_EQ(counters[15], json(2));
  EXPECT_EQ(counters[10], json(4));
  EXPECT_EQ(counters.size(), 94u);
}

TEST_F(AchievementTest, UsersKeepSeparateCountersAndAStoredConditionIsReloaded) {
  init(QStringLiteral("a"));
  for (int i = 0; i < 12; ++i) service().triggerAchievement(GameAchievementType::feed);
  init(QStringLiteral("b"));
  service().triggerAchievement(GameAchievementType::feed);
  // Returning to "a" must bring back its 12 feeds and the mark for 10 from storage, without the
  // feed made under "b". That one is read from its stored token, because the service now holds
  // "a".
  init(QStringLiteral("a"));
  EXPECT_EQ(service().store().condition()->unlockNumber[1], json(12));
  EXPECT_EQ(service().store().condition()->get, (std::vector<int>{1, 0, 0}));
  auto b = json::parse(unbase64(parts(stored(QStringLiteral("b")))[1]));
  EXPECT_EQ(b["unlock_number"][1], 1);
}

TEST_F(AchievementTest, ActionNamesMapToTheirCounters) {
  // Lookup is by action name, and "Roll" is spelled with a capital. "unknown" exists as a type but
  // is not an action, so it maps to nothing, just like names that are not listed.
  const std::vector<std::pair<QString, std::optional<GameAchievementType>>> cases = {
      {QStringLiteral("idle_idle1"), GameAchievementType::idleIdle1},
      {QStringLiteral("catch_up3"), GameAchievementType::catchUp3},
      {QStringLiteral("poo_remove_after"), GameAchievementType::pooRemoveAfter},
      {QStringLiteral("dizzy_soul"), GameAchievementType::dizzySoul},
      {QStringLiteral("Roll"), GameAchievementType::roll},
      {QStringLiteral("recycle"), std::nullopt},
      {QStringLiteral("unknown"), std::nullopt},
      {QStringLiteral("dance"), std::nullopt},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(gameAchievementTypeForAction(name), type);
  }
  // There are 94 counters, indexed 0 to 93 with dizzy4 last, and one more name than that for the
  // type without a counter.
  EXPECT_EQ(gameAchievementTypeNames().size(), 95u);
  EXPECT_EQ(gameAchievementTypeName(GameAchievementType::dizzy4), QStringLiteral("dizzy4"));
  EXPECT_EQ(static_cast<int>(GameAchievementType::dizzy4), 93);
}

TEST_F(AchievementTest, PlainJsonIsReadButRefusedAtStartAndGarbageIsLogged) {
  // Selects the user without running the start sequence, so loading can be tested by itself first.
  service().setUser(accountWithId(QStringLiteral("p")));
  prefs().setString(QStringLiteral("achievements_p"), QStringLiteral(R"({"unlock_number":[1,2],"Get":[1]})"));
  QCoro::waitFor(prefs().whenIdle());
  auto loaded = QCoro::waitFor(service().loadAchievementsData());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->get, std::vector<int>{1});
  // The same stored text that loading has just accepted must make initialisation fail; the
  // exception reaches the test through awaitTask.
  EXPECT_THROW(init(QStringLiteral("p")), std::exception);

  prefs().setString(QStringLiteral("achievements_p"), QStringLiteral("{{not json"));
  QCoro::waitFor(prefs().whenIdle());
  LogCapture log;
  // Unreadable text gives an empty result and a log line, not an exception.
  EXPECT_FALSE(QCoro::waitFor(service().loadAchievementsData()));
  EXPECT_TRUE(log.contains(QStringLiteral("GameAchievement"), QStringLiteral("無法解析成就數據: ")));
  EXPECT_EQ(QCoro::waitFor(service().getAchievementToken()), QString());
}

TEST_F(AchievementTest, StoredConditionWithFewerMarksGrowsWhenDefinitionsWereAdded) {
  // A condition stored when the catalog had one counted definition.
  prefs().setString(QStringLiteral("achievements_g"),
                    QString::fromStdString(
                        jwt::sign(json{{"unlock_number", json::array({0, 60})}, {"Get", {0}}}, "any-key")));
  QCoro::waitFor(prefs().whenIdle());
  init(QStringLiteral("g"));
  // The stored 60 feeds pass both 10 and 50, so initialisation sets the first mark and appends a
  // second one already set, plus an unset one for the distance. The two stored counters grow to
  // 94. Marks set this way raise the flag too, although nothing was triggered in this run.
  EXPECT_EQ(service().store().condition()->get, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(service().store().condition()->unlockNumber.size(), 94u);
  EXPECT_TRUE(service().achievementAchieved());
}

}  // namespace
}  // namespace fluzz::test
