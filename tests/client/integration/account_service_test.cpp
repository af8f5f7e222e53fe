// Sign-in, token check and key reminder against the real account server. No session bus is
// reachable in this program, so the token lives in memory for the run (the fallback path).

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "client_test_env.h"
#include "notifier/logout_notify.h"
#include "service/account_service.h"
#include "service/auth_notifier.h"
#include "support/log_capture.h"
#include "utils/singleton.h"

namespace fluzz::test {
namespace {

class AccountServiceTest : public ClientTest {
 protected:
  // Returns the process-wide instance, so a sign-in made through one call is visible to the later
  // calls in a test.
  AccountService& account() { return Singleton::getInstance<AccountService>(); }
};

TEST_F(AccountServiceTest, SignInKeepsTokenForTheRunWithOneWarningAndNeverLogsIt) {
  startServer();
  // The capture has to start before the first sign-in, because the storage warning is expected
  // only once and would otherwise be missed.
  LogCapture log;
  auto result =
      QCoro::waitFor(account().fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)));
  ASSERT_FALSE(result.isFail()) << result.msgCode.toStdString();
  ASSERT_TRUE(result.data);
  const QString token = result.data->token;
  EXPECT_FALSE(token.isEmpty());
  EXPECT_EQ(result.data->user, QString::fromStdString(email));
  ASSERT_TRUE(account().user());
  // Signing in also fills the service's current user, which must agree with the account in the
  // reply.
  EXPECT_EQ(account().user()->id, result.data->id);

  EXPECT_EQ(QCoro::waitFor(account().getToken()), std::optional<QString>(token));
  EXPECT_TRUE(account().tokenStore().isRunOnly());
  // A second sign-in in the same run warns no more.
  auto again =
      QCoro::waitFor(account().fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)));
  ASSERT_FALSE(again.isFail());
  // Counts over the lines of both sign-ins, so a warning repeated by the second would give 2. Both
  // tokens are searched for in every line.
  int warnings = 0;
  for (const auto& line : log.lines()) {
    if (line.contains(QStringLiteral("secure storage unavailable"))) ++warnings;
    EXPECT_FALSE(line.contains(token)) << line.toStdString();
    EXPECT_FALSE(line.contains(again.data->token)) << line.toStdString();
  }
  EXPECT_EQ(warnings, 1);

  // Uses the newer token, because the second sign-in has replaced the first one on the server. A
  // successful check must leave the stored token in place.
  auto check = QCoro::waitFor(account().verifyToken(again.data->token));
  EXPECT_FALSE(check.isFail());
  EXPECT_EQ(QCoro::waitFor(account().getToken()), std::optional<QString>(again.data->token));
}

TEST_F(AccountServiceTest, SecondSignInMakesTheFirstTokenAnswer10006AndSignsOut) {
  startServer();
  auto first =
      QCoro::waitFor(account().fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)));
  ASSERT_FALSE(first.isFail());
  // The same account signs in elsewhere.
  server->login(email, appKey);

  std::vector<bool> pulses;
  // Records the flag as it stands during each notification. The expectations below need exactly
  // one call that sees true, and a flag that is false again once the check has finished: sign-out
  // is a pulse, not a lasting state.
  auto sub =
      LogoutNotify::instance().addListener([&] { pulses.push_back(LogoutNotify::instance().logout()); });
  AuthNotifier auth(account());
  const bool ok = QCoro::waitFor(auth.verifyToken(first.data->token));
  EXPECT_FALSE(ok);
  EXPECT_EQ(pulses, std::vector<bool>{true});
  EXPECT_FALSE(LogoutNotify::instance().logout());
  EXPECT_EQ(auth.errorCode(), std::optional<int>(10006));
  EXPECT_EQ(auth.errorMessage(), std::optional<QString>(QStringLiteral("RepeatedlyLoggedInHint")));
  EXPECT_EQ(QCoro::waitFor(account().getToken()), std::nullopt);
  // After sign-out the user object is still present but its id is empty, so code that asks whether
  // someone is signed in cannot rely on the optional alone.
  ASSERT_TRUE(account().user());
  EXPECT_TRUE(account().user()->id.isEmpty());
}

TEST_F(AccountServiceTest, CheckWithoutAnyAnswerKeepsTheTokenAndDoesNotSignOut) {
  startServer();
  auto login =
      QCoro::waitFor(account().fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)));
  ASSERT_FALSE(login.isFail());
  // Stopping the server after sign-in leaves a token that was valid a moment ago and a check that
  // gets no reply. That failure has its own code, -3, and says nothing about the token, so neither
  // the token nor the session may be dropped.
  stopServer();

  int pulses = 0;
  auto sub = LogoutNotify::instance().addListener([&] { ++pulses; });
  AuthNotifier auth(account());
  EXPECT_FALSE(QCoro::waitFor(auth.verifyToken(login.data->token)));
  EXPECT_EQ(auth.errorCode(), std::optional<int>(-3));
  EXPECT_EQ(pulses, 0);
  EXPECT_EQ(QCoro::waitFor(account().getToken()), std::optional<QString>(login.data->token));
}

TEST_F(AccountServiceTest, UnknownTokenIsDeletedWithCode10007) {
  startServer();
  auto login =
      QCoro::waitFor(account().fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)));
  ASSERT_FALSE(login.isFail());
  int pulses = 0;
  auto sub = LogoutNotify::instance().addListener([&] { ++pulses; });
  // Goes straight to the service without an AuthNotifier, so the single pulse comes from the
  // service itself. The checked text is not the stored token, yet the stored one is removed too.
  auto result = QCoro::waitFor(account().verifyToken(QStringLiteral("not-a-token")));
  EXPECT_EQ(result.msgCode, QStringLiteral("10007"));
  EXPECT_EQ(pulses, 1);
  EXPECT_EQ(QCoro::waitFor(account().getToken()), std::nullopt);
}

// One request and its expected outcome. The key is the expected text name and is not looked at
// when code is empty.
struct ReminderCase {
  const char* name;
  std::string account;
  std::string phone;
  std::optional<int> code;  // none: success
  const char* key;
};

TEST_F(AccountServiceTest, KeyReminderCodesMapToTheirTexts) {
  startServer();
  server->addAccount("nophone@example.org", "");
  // The success case writes the phone with a space and dashes, which must not stop it from
  // matching. The other rows each break one condition: the account, the phone, or the account
  // having a phone at all.
  const std::vector<ReminderCase> cases = {
      {"success", email, "+886 912-345-678", std::nullopt, ""},
      {"unknown account", "ghost@example.org", "+886912345678", 10037, "AccountErrorHint"},
      {"phone differs", email, "+886900000001", 10034, "PhoneInconsistentHint"},
      {"no phone registered", "nophone@example.org", "+886912345678", 10032, "SetPhoneNumberHint"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = QCoro::waitFor(
        account().forgetKey(QString::fromStdString(c.account), QString::fromStdString(c.phone)));
    if (!c.code) {
      EXPECT_FALSE(result.isFail()) << result.msgCode.toStdString();
      ASSERT_TRUE(result.data);
      EXPECT_EQ((*result.data)["success"], true);
      // A successful reply has no error object, so the checks below must not run for it.
      continue;
    }
    ASSERT_TRUE(result.isFail());
    EXPECT_EQ(result.error->errorCode, c.code);
    auto it = errorMessagesForForgetKey().find(*c.code);
    // Stops the test before the iterator is dereferenced if the code has no entry in the table.
    ASSERT_NE(it, errorMessagesForForgetKey().end());
    EXPECT_EQ(it->second, QString::fromLatin1(c.key));
  }
}

}  // namespace
}  // namespace fluzz::test
