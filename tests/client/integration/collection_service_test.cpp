// The player's collection against the real game server: the server's list, the display list
// built with the downloaded catalog, a draw that unlocks a pet and marks it new once, the
// per-user "new" list in the preferences store, and requests that fail.

#include <gtest/gtest.h>

#include "client_test_env.h"
#include "notifier/logout_notify.h"
#include "service/account_service.h"
#include "service/fluzz_collection_service.h"
#include "service/fluzz_info_service.h"
#include "service/fluzz_upgrade_set_service.h"
#include "service/game_service.h"
#include "service/setting_service.h"
#include "service/shared_preferences_service.h"
#include "support/log_capture.h"
#include "support/test_http_server.h"
#include "utils/singleton.h"

namespace fluzz::test {
namespace {

using nlohmann::json;
using server::testing::kReleasedPets;

// Passes every save on to the preferences store and remembers what was saved.
class RecordingCollectionApi : public FluzzCollectionServiceApi {
 public:
  explicit RecordingCollectionApi(std::vector<QStringList>& saves) : _saves(saves) {}
  void saveShowNewFluzzIds(const QString& prefsKey, const QStringList& ids) override {
    _saves.push_back(ids);
    FluzzCollectionServiceApi::saveShowNewFluzzIds(prefsKey, ids);
  }

 private:
  std::vector<QStringList>& _saves;
};

QStringList ids(const std::vector<Collect>& entries) {
  QStringList out;
  for (const auto& c : entries) out << c.collectId;
  return out;
}

QStringList released() {
  QStringList out;
  for (const auto& id : kReleasedPets) out << QString::fromStdString(id);
  return out;
}

std::string dump(const std::vector<Collect>& entries) {
  json out = json::array();
  for (const auto& c : entries) out.push_back(c.toJson());
  return out.dump();
}

class CollectionServiceTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    startServer();
    signIn(email, appKey);
    auto& setting = Singleton::getInstance<SettingService>();
    QCoro::waitFor(Singleton::getInstance<FluzzInfoService>().initializeWithUrl(setting.infoUrl()));
    QCoro::waitFor(
        Singleton::getInstance<FluzzUpgradeSetService>().initializeWithUrl(setting.upgradeSetUrl()));
  }

  FluzzCollectionService& collection() { return Singleton::getInstance<FluzzCollectionService>(); }
  GameService& game() { return Singleton::getInstance<GameService>(); }
  SharedPreferencesService& prefs() { return Singleton::getInstance<SharedPreferencesService>(); }

  void signIn(const std::string& who, const std::string& key) {
    auto login = QCoro::waitFor(Singleton::getInstance<AccountService>().fetchLogin(
        QString::fromStdString(key), QString::fromStdString(who)));
    ASSERT_FALSE(login.isFail()) << login.msgCode.toStdString();
  }

  // Plays six minutes on the server's clock for one ticket and spends it; answers the pet.
  QString drawOne() {
    EXPECT_FALSE(QCoro::waitFor(game().fetchUserInfo()).isFail());  // starts the play clock
    server->advanceMinutes(6);
    auto count = QCoro::waitFor(game().fetchUserCount());
    EXPECT_FALSE(count.isFail());
    auto draw = QCoro::waitFor(game().fetchGacha());
    if (draw.isFail() || !draw.data || (*draw.data)["success"] != true) {
      ADD_FAILURE() << "draw refused: " << (draw.data ? draw.data->dump() : draw.msgCode.toStdString());
      return {};
    }
    return QString::fromStdString((*draw.data)["data"].get<std::string>());
  }

  std::optional<QStringList> storedNewIds(const QString& key) {
    QCoro::waitFor(prefs().whenIdle());
    return QCoro::waitFor(prefs().getStringList(key));
  }
};

struct DisplayRow {
  const char* id;
  CollectState state;
  bool acquired;
};

TEST_F(CollectionServiceTest, DisplayListHoldsTheServerCollectionThenOfferedThenOtherCatalogPets) {
  // The client's catalog knows three pets the server does not list: the free "fluzz_031", one
  // whose unlock set has started ("fluzz_040") and one without a set ("fluzz_000").
  Singleton::getInstance<FluzzInfoService>().initData(json::array({{{"id", "fluzz_040"}, {"body", "b"}},
                                                                   {{"id", "fluzz_031"}, {"body", "b"}},
                                                                   {{"id", "fluzz_000"}, {"body", "b"}}}));
  Singleton::getInstance<FluzzUpgradeSetService>().initData(
      json::array({{{"productCode", "now"},
                    {"startTime", "2020/01/01:00:00:00"},
                    {"endTime", "2099/01/01:00:00:00"},
                    {"unlockFluzz", "fluzz_040"}}}));
  QCoro::waitFor(collection().fetchCollection());
  EXPECT_EQ(ids(collection().collects()), released());

  collection().updateShowCollects();
  const std::vector<DisplayRow> expected = {
      {"fluzz_001", CollectState::unlock, true},  // the server's starter pet
      {"fluzz_002", CollectState::lock, false},    {"fluzz_003", CollectState::lock, false},
      {"fluzz_004", CollectState::lock, false},    {"fluzz_005", CollectState::lock, false},
      {"fluzz_031", CollectState::unlock, true},  // free, though not in the collection
      {"fluzz_040", CollectState::unknown, false}, {"fluzz_000", CollectState::none, false},
      {"fluzz_006", CollectState::none, false},  // its set starts in 2099
  };
  const auto& shown = collection().showCollects();
  ASSERT_EQ(shown.size(), expected.size()) << ids(shown).join(QLatin1Char(',')).toStdString();
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(shown[i].collectId, QLatin1String(expected[i].id));
    EXPECT_EQ(shown[i].state, expected[i].state);
    EXPECT_EQ(shown[i].acquired, expected[i].acquired);
    EXPECT_EQ(collection().getCollectState(0, shown[i].collectId), expected[i].state);
    EXPECT_EQ(collection().getCollectState(2, shown[i].collectId), CollectState::played);
  }
  const Collect* placeholder = collection().getShowCollect(QStringLiteral("fluzz_040"));
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(placeholder->accountId.isEmpty());
  EXPECT_TRUE(placeholder->isLocked);
  EXPECT_FALSE(placeholder->cdt.has_value());
  EXPECT_EQ(collection().getShowCollect(QStringLiteral("fluzz_999")), nullptr);

  // The free pet is shown as owned but does not leave the draw pool.
  EXPECT_EQ(collection().find(QStringLiteral("fluzz_031")), nullptr);
  EXPECT_TRUE(collection().hasUnlockedFluzz());
  EXPECT_EQ(ids(collection().unlockedCollects()), released().mid(1));
}

TEST_F(CollectionServiceTest, DrawUnlocksAPetThatTheServerMarksNewOnce) {
  QCoro::waitFor(collection().fetchCollection());
  const QStringList before = ids(collection().unlockedCollects());
  const QString pet = drawOne();
  ASSERT_TRUE(before.contains(pet)) << pet.toStdString();

  QCoro::waitFor(collection().fetchCollection());
  const Collect* entry = collection().find(pet);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->acquired);
  EXPECT_FALSE(entry->isLocked);
  EXPECT_TRUE(entry->isNewGain);
  ASSERT_TRUE(entry->cdt.has_value());
  EXPECT_EQ(entry->cdt->toSecsSinceEpoch(), server->now());
  EXPECT_EQ(ids(collection().unlockedCollects()).size(), before.size() - 1);
  EXPECT_FALSE(ids(collection().unlockedCollects()).contains(pet));

  collection().updateShowCollects();
  EXPECT_EQ(collection().getCollectState(0, pet), CollectState::unlock);
  EXPECT_TRUE(collection().isContainsNewTalk(pet));
  EXPECT_FALSE(collection().isContainsNewTalk(QStringLiteral("fluzz_001")));

  // The server reports the gain once; afterwards only the local list keeps the marker.
  QCoro::waitFor(collection().fetchCollection());
  collection().updateShowCollects();
  EXPECT_FALSE(collection().find(pet)->isNewGain);
  EXPECT_FALSE(collection().isContainsNewTalk(pet));
  QCoro::waitFor(collection().loadShowNewFluzzIds());
  collection().addShowNewFluzzId(pet);
  EXPECT_TRUE(collection().isContainsNewTalk(pet));
}

TEST_F(CollectionServiceTest, SampleCollectionOwnsOnlyTheFirstPetWhateverTheServerSays) {
  const QString pet = drawOne();
  ASSERT_FALSE(pet.isEmpty());
  QCoro::waitFor(collection().fetchFakeCollection());
  for (const auto& c : collection().collects()) {
    SCOPED_TRACE(c.collectId.toStdString());
    EXPECT_EQ(c.acquired, c.collectId == QLatin1String("fluzz_001"));
  }
  EXPECT_EQ(collection().collects().size(), kReleasedPets.size());
}

TEST_F(CollectionServiceTest, NewListIsSavedOnlyWhenItChangesAndKeptPerUser) {
  std::vector<QStringList> saves;
  collection().setApi(std::make_unique<RecordingCollectionApi>(saves));
  QCoro::waitFor(collection().loadShowNewFluzzIds());
  const QString miaId = Singleton::getInstance<AccountService>().user()->id;
  const QString miaKey = miaId + QStringLiteral("_showNewFluzzIds");
  EXPECT_EQ(collection().userNewFluzzIdsPrefsKey(), miaKey);
  EXPECT_TRUE(collection().showNewFluzzIds().isEmpty());

  collection().addShowNewFluzzId(QStringLiteral("fluzz_002"));
  collection().addShowNewFluzzId(QStringLiteral("fluzz_003"));
  collection().addShowNewFluzzId(QStringLiteral("fluzz_002"));
  collection().removeShowNewFluzzId(QStringLiteral("fluzz_009"));
  const QStringList both = {QStringLiteral("fluzz_002"), QStringLiteral("fluzz_003")};
  EXPECT_EQ(saves, (std::vector<QStringList>{{QStringLiteral("fluzz_002")}, both}));
  EXPECT_EQ(storedNewIds(miaKey), std::optional<QStringList>(both));

  collection().removeShowNewFluzzId(QStringLiteral("fluzz_002"));
  EXPECT_EQ(storedNewIds(miaKey), std::optional<QStringList>(QStringList{QStringLiteral("fluzz_003")}));

  // Another user on this machine starts with an empty list under a key of their own.
  const std::string leo = "leo@example.org";
  const std::string leoKey = server->addAccount(leo);
  signIn(leo, leoKey);
  QCoro::waitFor(collection().loadShowNewFluzzIds());
  EXPECT_NE(collection().userNewFluzzIdsPrefsKey(), miaKey);
  EXPECT_TRUE(collection().showNewFluzzIds().isEmpty());
  collection().addShowNewFluzzId(QStringLiteral("fluzz_004"));
  collection().resetShowNewFluzzIds();
  EXPECT_EQ(storedNewIds(collection().userNewFluzzIdsPrefsKey()), std::optional<QStringList>(QStringList()));

  signIn(email, appKey);
  QCoro::waitFor(collection().loadShowNewFluzzIds());
  EXPECT_EQ(collection().showNewFluzzIds(), QStringList{QStringLiteral("fluzz_003")});
}

// A collection request that fails leaves the collection as it was; the token check that
// follows every game request signs the user out when the server says so.
struct FailureCase {
  const char* name;
  enum { unreachable, signedInElsewhere, brokenEntry } how;
  bool checkFails;  // the token check after the request fails too
  int logoutPulses;
  bool tokenKept;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// Token checks whose answer (or transport failure) the client has taken in.
int finishedTokenChecks(const LogCapture& log) {
  int n = 0;
  for (const auto& line : log.lines()) {
    if (line.contains(QStringLiteral(" /verify/token")) &&
        (line.contains(QStringLiteral("RESPONSE[")) || line.contains(QStringLiteral("ERROR["))))
      ++n;
  }
  return n;
}

class CollectionFailureTest : public CollectionServiceTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CollectionFailureTest, LeavesTheCollectionAsItWas) {
  const FailureCase& c = GetParam();
  LogCapture log;
  QCoro::waitFor(collection().fetchCollection());
  ASSERT_EQ(collection().collects().size(), kReleasedPets.size());
  const std::string before = dump(collection().collects());
  // The check that follows this first request runs unawaited; let it end before the server changes.
  ASSERT_TRUE(waitUntil([&] { return finishedTokenChecks(log) == 1; }));

  TestHttpServer stub;
  switch (c.how) {
    case FailureCase::unreachable:
      stopServer();
      break;
    case FailureCase::signedInElsewhere:
      server->login(email, appKey);
      break;
    case FailureCase::brokenEntry:
      // Answered by a stand-in game server: the element lacks "cdt", which fails the answer.
      stub.setJson(
          "/fzmates/user/collection",
          R"({"success":true,"data":[{"account_id":"a","collect_id":"fluzz_002","acquired":true}]})");
      game().api().init(QString::fromStdString(stub.url()));
      break;
  }
  int pulses = 0;
  auto sub =
      LogoutNotify::instance().addListener([&] { pulses += LogoutNotify::instance().logout() ? 1 : 0; });
  QCoro::waitFor(collection().fetchCollection());
  EXPECT_EQ(dump(collection().collects()), before);

  // A failed check ends with the sign-out decision line; a passed one with its answer.
  ASSERT_TRUE(waitUntil([&] {
    return c.checkFails ? log.lines().filter(QStringLiteral("checkResultIsLogout:")).size() == 1
                        : finishedTokenChecks(log) == 2;
  }));
  EXPECT_EQ(pulses, c.logoutPulses);
  EXPECT_EQ(QCoro::waitFor(Singleton::getInstance<AccountService>().getToken()).has_value(), c.tokenKept);
}

INSTANTIATE_TEST_SUITE_P(
    Collection, CollectionFailureTest,
    ::testing::Values(FailureCase{"ServerUnreachable", FailureCase::unreachable, true, 0, true},
                      FailureCase{"SignedInElsewhere", FailureCase::signedInElsewhere, true, 1, false},
                      FailureCase{"BrokenEntry", FailureCase::brokenEntry, false, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fluzz::test
