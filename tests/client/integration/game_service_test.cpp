// The game-server requests through GameService against the real server, and the result shapes
// of answers the real server does not give (204, a plain-text 500) against a local stub.

#include <gtest/gtest.h>

#include "client_test_env.h"
#include "service/account_service.h"
#include "service/fluzz_collection_service.h"
#include "service/game_service.h"
#include "support/test_http_server.h"
#include "utils/singleton.h"

namespace fluzz::test {
namespace {

// Short accessors reach the shared GameService and AccountService, so what one request stores
// there is seen by the next step of a test. Against the real server the order is startServer(),
// then signIn(), then game requests, because those requests depend on the token the sign-in
// obtained.
class GameServiceTest : public ClientTest {
 protected:
  GameService& game() { return Singleton::getInstance<GameService>(); }
  AccountService& account() { return Singleton::getInstance<AccountService>(); }
  void signIn() {
    auto login =
        QCoro::waitFor(account().fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)));
    ASSERT_FALSE(login.isFail());
  }
  // Every game request is followed by exactly one token check.
  void expectChecks(int n) {
    // The argument is the running total since the server started, not the number since the last
    // call. The check runs unawaited after the game request, so its arrival has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return countRequests(*server, "/verify/token") >= n; }));
    // The condition is never true, so this sits out its whole limit of 100 and gives a surplus
    // check time to arrive. Without the pause the exact comparison below could pass too early.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(countRequests(*server, "/verify/token"), n);
  }
};

TEST_F(GameServiceTest, InfoCountDrawAndCollectionEachEndWithOneTokenCheck) {
  startServer();
  signIn();
  std::vector<qint64> notified;
  auto sub = game().gachaCountNotifier().addListener(
      [&] { notified.push_back(game().gachaCountNotifier().value()); });

  auto info = QCoro::waitFor(game().fetchUserInfo());
  ASSERT_FALSE(info.isFail()) << info.msgCode.toStdString();
  EXPECT_EQ(info.data->gachaCount, 0);
  EXPECT_EQ(info.data->nickname, QStringLiteral("mia"));
  expectChecks(1);

  // Six minutes on the server's clock after the first game request earn one ticket, which takes
  // the count from 0 to 1.
  server->advanceMinutes(6);
  auto count = QCoro::waitFor(game().fetchUserCount());
  ASSERT_FALSE(count.isFail());
  EXPECT_EQ((*count.data)["success"], true);
  expectChecks(2);

  info = QCoro::waitFor(game().fetchUserInfo());
  ASSERT_FALSE(info.isFail());
  EXPECT_EQ(game().gachaCountNotifier().value(), 1);
  // The 0 in the first answer caused no notification; the single entry is the step from 0 to 1.
  EXPECT_EQ(notified, std::vector<qint64>{1});
  expectChecks(3);

  auto collection = QCoro::waitFor(game().fetchCollection());
  ASSERT_FALSE(collection.isFail());
  ASSERT_EQ(collection.data->size(), 5u);
  expectChecks(4);
  // This fetch goes through the collection service, whose find() is used after the draw. It still
  // counts as one game request and raises the total of checks from 4 to 5.
  auto& collects = Singleton::getInstance<FluzzCollectionService>();
  QCoro::waitFor(collects.fetchCollection());
  expectChecks(5);
  EXPECT_TRUE(game().canUseGacha());

  auto draw = QCoro::waitFor(game().fetchGacha());
  ASSERT_FALSE(draw.isFail());
  EXPECT_EQ((*draw.data)["success"], true);
  const QString pet = QString::fromStdString((*draw.data)["data"].get<std::string>());
  expectChecks(6);
  // Fetch once between the draw and the checks below: the server reports a gain in one answer, so
  // after a second fetch isNewGain would be false.
  QCoro::waitFor(collects.fetchCollection());
  ASSERT_NE(collects.find(pet), nullptr);
  EXPECT_TRUE(collects.find(pet)->acquired);
  EXPECT_TRUE(collects.find(pet)->isNewGain);
  EXPECT_TRUE(collects.find(pet)->cdt.has_value());

  // No ticket left: the server refuses and canUseGacha agrees after the next fetch.
  QCoro::waitFor(game().fetchUserInfo());
  EXPECT_EQ(game().userInfo()->gachaCount, 0);
  EXPECT_FALSE(game().canUseGacha());
  auto refused = QCoro::waitFor(game().fetchGacha());
  // A refused draw is still a proper answer: isFail() stays false and the refusal is in the
  // "success" field, so callers must look at both.
  ASSERT_FALSE(refused.isFail());
  EXPECT_EQ((*refused.data)["success"], false);
}

TEST_F(GameServiceTest, RejectedTokenGives401EnvelopeAndDefaultUserInformation) {
  startServer();
  signIn();
  QCoro::waitFor(game().fetchUserInfo());
  // User information must exist before the token is replaced, so that the checks below show a
  // failed request putting defaults in its place.
  ASSERT_TRUE(game().userInfo());
  server->login(email, appKey);  // replaces the client's token
  auto info = QCoro::waitFor(game().fetchUserInfo());
  ASSERT_TRUE(info.isFail());
  EXPECT_EQ(info.error->errorCode, std::optional<int>(10006));
  EXPECT_EQ(info.msgCode, QStringLiteral("10006"));
  EXPECT_TRUE(info.error->message.has_value());
  EXPECT_EQ(game().userInfo()->gachaCount, 0);
  // The count was 0 for this new account anyway, so the empty account id is the stronger sign that
  // defaults were stored.
  EXPECT_TRUE(game().userInfo()->accountId.isEmpty());
  // The token check that follows signs the user out and deletes the token.
  EXPECT_TRUE(waitUntil([&] { return !QCoro::waitFor(account().getToken()).has_value(); }));
}

TEST_F(GameServiceTest, UnreachableServerGivesTransportFailure) {
  startServer();
  signIn();
  stopServer();
  auto info = QCoro::waitFor(game().fetchUserInfo());
  ASSERT_TRUE(info.isFail());
  // No answer arrived, so the code is the client's own negative one, and msgCode carries the same
  // number as text.
  EXPECT_EQ(info.error->errorCode, std::optional<int>(-3));
  EXPECT_EQ(info.msgCode, QStringLiteral("-3"));
  // The token check found nobody to answer either, so the token stays.
  waitUntil([] { return false; }, 300);
  // Compare the rejected token above: the sign-out needs an answer from the server, and silence is
  // not enough.
  EXPECT_TRUE(QCoro::waitFor(account().getToken()).has_value());
}

TEST_F(GameServiceTest, NoContentAndPlainTextErrorAnswers) {
  TestHttpServer stub;
  stub.set("/fzmates/user/info", {204, "", "application/json"});
  stub.set("/fzmates/user/collection", {500, "database on fire", "text/plain"});
  // A separate api object is pointed at the stub, which leaves the address used by the shared
  // GameService alone.
  GameServerApi api(account());
  api.init(QString::fromStdString(stub.url()));

  auto info = QCoro::waitFor(api.fetchUserInfo());
  // Success does not promise data: after a 204 both isFail() and data.has_value() are false, so
  // test data before reading it.
  EXPECT_FALSE(info.isFail());
  EXPECT_FALSE(info.data.has_value());  // a 204 is not parsed
  EXPECT_TRUE(info.msgCode.isEmpty());

  auto collection = QCoro::waitFor(api.fetchCollection());
  ASSERT_TRUE(collection.isFail());
  // Without a JSON envelope the HTTP status becomes the error code and the raw body the message,
  // whereas the 401 above yields 10006 from its envelope.
  EXPECT_EQ(collection.error->errorCode, std::optional<int>(500));
  EXPECT_EQ(collection.error->message, std::optional<QString>(QStringLiteral("database on fire")));
  EXPECT_EQ(collection.msgCode, QStringLiteral("500"));
}

}  // namespace
}  // namespace fluzz::test
