// The sign-in model against the real server: the start-up check, sign-in error texts and the
// window placement on the fake window-control platform.

#include <gtest/gtest.h>

#include <map>

#include "client_test_env.h"
#include "service/account_service.h"
#include "service/app_settings.h"
#include "service/fluzz_collection_service.h"
#include "service/game_achievement_service.h"
#include "service/game_service.h"
#include "service/login_view_model.h"
#include "service/setting_page_data_service.h"
#include "service/setting_service.h"
#include "service/shared_preferences_service.h"
#include "support/log_capture.h"
#include "utils/singleton.h"

namespace fluzz::test {
namespace {

using server::testing::runServerCommand;

// Builds the sign-in model on the shared services and records what it asks the user interface to
// show. Its two callbacks write into the fixture, so a test reads the outcome from there once the
// model has finished checking. What the model finds at start-up depends on the state of the
// services, so sign-in, settings and addresses must be prepared before makeModel().
class LoginViewModelTest : public ClientTest {
 protected:
  LoginServices services() {
    // The list is filled by position, so its order has to match the members of LoginServices.
    return {
        Singleton::getInstance<AccountService>(),         Singleton::getInstance<GameService>(),
        Singleton::getInstance<FluzzCollectionService>(), Singleton::getInstance<GameAchievementService>(),
        Singleton::getInstance<SettingPageDataService>(), Singleton::getInstance<SettingService>()};
  }
  std::unique_ptr<LoginViewModel> makeModel() {
    auto model = std::make_unique<LoginViewModel>(
        appSettings, services(),
        [this](const std::optional<QString>& key, std::optional<int> code) { shown.emplace_back(key, code); },
        [this](const QString& key) { fatal.push_back(key); });
    // The start-up check is asynchronous; waiting here lets tests look at the model and the
    // recorded callbacks right after makeModel().
    QCoro::waitFor(model->whenChecked());
    return model;
  }

  AppSettings appSettings;
  // One entry per error shown: the text key, empty when the code has no text, and the code itself.
  std::vector<std::pair<std::optional<QString>, std::optional<int>>> shown;
  // Text keys of the dialogs that close the program, kept apart from ordinary sign-in errors.
  std::vector<QString> fatal;
};

struct SignInCase {
  const char* name;
  std::string email;
  bool rightKey;
  int code;
  std::optional<QString> key;  // none: not in the table
};

TEST_F(LoginViewModelTest, SignInErrorsShowTheirTextAtTheFollowingCheck) {
  // Two failures are allowed for an account before it is refused. The other limit is far above the
  // handful of requests made here, so that it does not get in the way of the expected codes.
  startServer({"--login-failures", "2", "--address-requests", "1000"});
  const std::string offKey = server->addAccount("off@example.org");
  // The account is disabled in the database of the running server. Its correct key is used below,
  // so 10009 comes from the disabled state and not from a wrong key.
  runServerCommand({"account", "disable", "--db", server->db(), "--email", "off@example.org"});
  server->addAccount("busy@example.org");
  // The right key of each account; unknown addresses get Mia's.
  const std::map<std::string, std::string> keys = {{"off@example.org", offKey}};
  auto model = makeModel();
  EXPECT_FALSE(model->isChecking());
  EXPECT_FALSE(model->isLoggedIn());
  EXPECT_TRUE(shown.empty());

  // The order of the last three rows matters: they are successive attempts on one account, giving
  // 10003, 10003 and then 10010 in place of a third 10003. The wrong key for Mia does not count
  // towards them because it belongs to another account.
  const std::vector<SignInCase> cases = {
      {"unknown e-mail", "nobody@example.org", true, 10002, QStringLiteral("LoginAccountIncorrect")},
      {"wrong key", email, false, 10003, QStringLiteral("LoginPasswordIncorrect")},
      {"empty e-mail", "", true, 10008, QStringLiteral("LoginInputIncorrect")},
      {"disabled account", "off@example.org", true, 10009, QStringLiteral("AccountDeactivatedHint")},
      {"first failure", "busy@example.org", false, 10003, QStringLiteral("LoginPasswordIncorrect")},
      {"second failure", "busy@example.org", false, 10003, QStringLiteral("LoginPasswordIncorrect")},
      {"third attempt: too many", "busy@example.org", false, 10010, QStringLiteral("RequestsOverloadHint")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries of the previous row would break the count of exactly one below.
    shown.clear();
    const auto own = keys.find(c.email);
    const std::string key = !c.rightKey ? "wrong-key" : own != keys.end() ? own->second : appKey;
    QCoro::waitFor(model->login(QString::fromStdString(key), QString::fromStdString(c.email)));
    EXPECT_EQ(model->errorCode(), std::optional<int>(c.code));
    EXPECT_EQ(model->errorMessage(), c.key);
    // login() records the error, and this check hands it to the callback. After both calls there
    // must be one entry, so the error is not shown twice.
    QCoro::waitFor(model->checkLoginStatus());
    EXPECT_FALSE(model->isLoggedIn());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, c.key);
    EXPECT_EQ(shown[0].second, std::optional<int>(c.code));
  }
}

TEST_F(LoginViewModelTest, AcceptedTokenSignsInAndLoadsTheCollectionAndAchievements) {
  startServer();
  // Not done first: completing the tutorial cannot be undone.
  for (bool tutorialDone : {false, true}) {
    SCOPED_TRACE(tutorialDone ? "tutorial done" : "tutorial not done");
    // The settings belong to the fixture, not to the model, so the model made below in this pass
    // sees the change.
    if (tutorialDone) appSettings.setCompletedTutorial(true);
    // The sign-in goes directly through AccountService. The new model is never asked to log in;
    // its start-up check has to find the token by itself.
    auto login = QCoro::waitFor(Singleton::getInstance<AccountService>().fetchLogin(
        QString::fromStdString(appKey), QString::fromStdString(email)));
    ASSERT_FALSE(login.isFail());
    if (tutorialDone) {
      // Earn a ticket and draw, so the real collection owns two pets. The first game request
      // starts the play clock.
      ASSERT_FALSE(QCoro::waitFor(Singleton::getInstance<GameService>().fetchUserInfo()).isFail());
      server->advanceMinutes(6);
      auto count = QCoro::waitFor(Singleton::getInstance<GameService>().fetchUserCount());
      ASSERT_FALSE(count.isFail());
      auto draw = QCoro::waitFor(Singleton::getInstance<GameService>().fetchGacha());
      ASSERT_FALSE(draw.isFail());
      ASSERT_EQ((*draw.data)["success"], true) << draw.data->dump();
    }
    auto model = makeModel();
    EXPECT_TRUE(model->isLoggedIn());
    EXPECT_TRUE(model->userInfoFetched());
    EXPECT_EQ(model->tutorialDone(), tutorialDone);
    EXPECT_TRUE(fatal.empty());
    int owned = 0;
    for (const auto& c : Singleton::getInstance<FluzzCollectionService>().collects())
      owned += c.acquired ? 1 : 0;
    // With the tutorial done, the starter pet and the drawn one make 2. The sample collection owns
    // just fluzz_001 and would give 1, so this also tells which collection was loaded.
    EXPECT_EQ(owned, tutorialDone ? 2 : 1);
    if (!tutorialDone) {
      const auto* sample = Singleton::getInstance<FluzzCollectionService>().find(QStringLiteral("fluzz_001"));
      ASSERT_NE(sample, nullptr);
      EXPECT_TRUE(sample->acquired);
    }
    auto& achievements = Singleton::getInstance<GameAchievementService>();
    ASSERT_TRUE(achievements.user());
    // The achievements must have been loaded for the account that signed in, since their saved
    // copy is kept under its id.
    EXPECT_EQ(achievements.user()->id, login.data->id);
    EXPECT_EQ(achievements.store().definitions().size(), 3u);
    // Preferences are written in the background; reading before the queue is empty could miss the
    // new entry.
    QCoro::waitFor(Singleton::getInstance<SharedPreferencesService>().whenIdle());
    EXPECT_TRUE(QCoro::waitFor(Singleton::getInstance<SharedPreferencesService>().getString(
        QStringLiteral("achievements_") + login.data->id)));
  }
}

TEST_F(LoginViewModelTest, UserInformationFailureShowsTheClosingDialog) {
  startServer();
  auto login = QCoro::waitFor(Singleton::getInstance<AccountService>().fetchLogin(
      QString::fromStdString(appKey), QString::fromStdString(email)));
  ASSERT_FALSE(login.isFail());
  // The game server is unreachable while the account server answers.
  Singleton::getInstance<GameService>().api().init(QStringLiteral("http://127.0.0.1:9"));
  // The account server still accepts the token, so the failure arises at the later step that
  // fetches the user information.
  auto model = makeModel();
  // An accepted token is not enough: without user information the model ends the check but stays
  // signed out.
  EXPECT_FALSE(model->isLoggedIn());
  EXPECT_FALSE(model->isChecking());
  EXPECT_FALSE(model->userInfoFetched());
  EXPECT_EQ(fatal, std::vector<QString>{QStringLiteral("AccountServerErrorCommonHint")});
  // The user information is present even after the failure, filled with defaults, so code that
  // reads the ticket count gets 0.
  ASSERT_TRUE(Singleton::getInstance<GameService>().userInfo());
  EXPECT_EQ(Singleton::getInstance<GameService>().userInfo()->gachaCount, 0);
}

TEST_F(LoginViewModelTest, OneDisplayWithSecondWantedMovesToTheFirst) {
  startServer();
  QCoro::waitFor(Singleton::getInstance<SettingPageDataService>().setScreenIndex(1));
  // The saved choice of the second display and the single display must both be in place before the
  // model is made, because the window is placed during start-up. No sign-in is needed for that.
  pane->dual = false;
  auto model = makeModel();
  // The platform calls arrive asynchronously. The result is not tested here, since the comparison
  // below fails with the full list if one is missing.
  waitUntil([&] { return pane->calls.size() >= 3; });
  EXPECT_EQ(pane->calls, (std::vector<std::string>{"hasDualScreen", "exitFullScreen", "moveToScreen:0"}));
  // The fallback is also saved, replacing the 1 set above, so the setting agrees with where the
  // window is.
  EXPECT_EQ(Singleton::getInstance<SettingPageDataService>().intValue(SettingKey::screenIndex), 0);

  // The plug-in reports display changes; both calls place the window again, others are refused.
  pane->dual = true;
  // The first half left the saved index at 0, so the second display has to be chosen again.
  QCoro::waitFor(Singleton::getInstance<SettingPageDataService>().setScreenIndex(1));
  for (const char* method : {"onDisplayChange", "changeScreenResolution", "somethingElse"}) {
    SCOPED_TRACE(method);
    // This drops the calls of the previous method and any made while the setting changed.
    pane->calls.clear();
    const bool known = std::string(method) != "somethingElse";
    std::optional<channel::MethodResult::Kind> kind;
    // The call comes from the plug-in's side of the channel. The reply is written to a local of
    // this iteration, so it has to be awaited before the iteration ends.
    pane->pluginSide.invokeMethod(method).then([&](channel::MethodResult r) { kind = r.kind; });
    ASSERT_TRUE(waitUntil([&] { return kind.has_value(); }));
    EXPECT_EQ(*kind,
              known ? channel::MethodResult::Kind::success : channel::MethodResult::Kind::notImplemented);
    // A known method ends the wait at its second call, with 5000 as the upper limit. For the
    // unknown one the wait runs its full 100, to show that no call follows.
    waitUntil([&] { return pane->calls.size() >= 2; }, known ? 5000 : 100);
    const std::vector<std::string> expected =
        known ? std::vector<std::string>{"hasDualScreen", "moveToScreen:1"} : std::vector<std::string>{};
    EXPECT_EQ(pane->calls, expected);
  }
}

}  // namespace
}  // namespace fluzz::test
