// The sign-in token in a real Secret Service: this program runs inside a private D-Bus
// session with an unlocked gnome-keyring (run_with_keyring.sh).

#include <gtest/gtest.h>

#include "api/secure_token_store.h"
#include "client_test_env.h"
#include "service/account_service.h"
#include "utils/singleton.h"

namespace fluzz::test {
namespace {

class SecureStorageTest : public ClientTest {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsSet("FLUZZ_NO_SECRET_SERVICE")) {
      GTEST_SKIP() << "no Secret Service: " << qgetenv("FLUZZ_NO_SECRET_SERVICE").toStdString();
    }
    ClientTest::SetUp();
  }
  AccountService& account() { return Singleton::getInstance<AccountService>(); }
  // What the platform store holds, read by a store of its own (nothing cached in memory).
  std::optional<QString> inKeyring() {
    SecureTokenStore fresh;
    return QCoro::waitFor(fresh.read(QStringLiteral("auth_token")));
  }
};

TEST_F(SecureStorageTest, SignInWritesTheTokenToTheKeyringAndARejectedCheckDeletesIt) {
  startServer();
  EXPECT_EQ(inKeyring(), std::nullopt);
  auto login =
      QCoro::waitFor(account().fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)));
  ASSERT_FALSE(login.isFail());
  EXPECT_FALSE(account().tokenStore().isRunOnly());
  EXPECT_EQ(inKeyring(), std::optional<QString>(login.data->token));

  server->login(email, appKey);  // signed in elsewhere
  auto check = QCoro::waitFor(account().verifyToken(login.data->token));
  EXPECT_EQ(check.msgCode, QStringLiteral("10006"));
  EXPECT_EQ(inKeyring(), std::nullopt);
}

TEST_F(SecureStorageTest, TokenSurvivesAnUnansweredCheckAndClearTokenRemovesIt) {
  startServer();
  auto login =
      QCoro::waitFor(account().fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)));
  ASSERT_FALSE(login.isFail());
  stopServer();
  auto check = QCoro::waitFor(account().verifyToken(login.data->token));
  EXPECT_EQ(check.msgCode, QStringLiteral("-3"));
  EXPECT_EQ(inKeyring(), std::optional<QString>(login.data->token));
  QCoro::waitFor(account().clearToken());
  EXPECT_EQ(inKeyring(), std::nullopt);
  EXPECT_EQ(QCoro::waitFor(account().getToken()), std::nullopt);
  // Deleting what is not there is ignored.
  QCoro::waitFor(account().clearToken());
}

}  // namespace
}  // namespace fluzz::test
