#pragma once

// The game tests' world (manual clock, seeded randomness, generated pets) with the parts the
// plain game tests leave out: a sound output that is really open (SDL's dummy driver), and,
// for the draw tests, a signed-in player on a real fluzz-server with its own SQLite file.

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>
#include <memory>
#include <string>

#include "api/game_server_api.h"
#include "fluzz/fluzz_collision_handler.h"
#include "game_fixture.h"
#include "server_fixture.h"
#include "service/account_service.h"
#include "service/audio/sound_effect_players.h"
#include "service/audio_service.h"
#include "service/fluzz_collection_service.h"
#include "service/game_service.h"

namespace fluzz::test {

// Runs the event loop (real time; the game's clock does not move) until `done` holds or `ms`
// pass; answers `done()`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class SoundWorldTest : public GameTest {
 protected:
  static void SetUpTestSuite() {
    GameTest::SetUpTestSuite();
    // The audio service opens its output on the first frame after it is made, and the game
    // fixture drops pending frame work before each test: that first frame is run here.
    FrameScheduler::instance().runPostFrameCallbacks();
  }

  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(audio().isInitialized()) << "the sound output did not open (SDL_AUDIODRIVER=dummy expected)";
    // A quiet pool: nothing left sounding or marked as looping by an earlier test.
    for (const auto& player : audio().effectPool().soundEffectBuffer()) {
      player->stop();
      player->setReleaseMode(ReleaseMode::stop);
    }
  }

  static AudioService& audio() { return AllServices::instance().audio.get(); }

  // Effect players that are sounding in a loop right now.
  static int loopingPlayers() {
    int n = 0;
    for (const auto& player : audio().effectPool().soundEffectBuffer())
      if (player->isPlaying() && player->releaseMode() == ReleaseMode::loop) ++n;
    return n;
  }
};

class DrawWorldTest : public SoundWorldTest {
 protected:
  void SetUp() override {
    SoundWorldTest::SetUp();
    if (HasFatalFailure()) return;
    server = std::make_unique<server::testing::ServerProcess>();
    appKey = server->addAccount(email);
    ASSERT_FALSE(appKey.empty());
    const QString url = QString::fromStdString(server->url());
    account().init(url);
    account().http().setTimeoutsForTests(3000, 10000);
    auto api = std::make_unique<GameServerApi>(account());
    api->init(url);
    api->http().setTimeoutsForTests(3000, 10000);
    game().setApi(std::move(api));

    CollisionHandler::collisionNotify = &notify;
    _sub = notify.addListener([this] { fired.push_back(notify.flag()); });
  }

  void TearDown() override {
    CollisionHandler::collisionNotify = nullptr;
    _sub.cancel();
    if (server) {
      // Every game request starts a token check of its own; let them end before the server
      // goes, then drop the kept-alive connections the server would otherwise wait for.
      waitUntil([this] { return requests("/verify/token") >= _gameRequests; });
      account().http().closeIdleConnectionsForTests();
      game().api().http().closeIdleConnectionsForTests();
      waitUntil([] { return false; }, 20);
      server.reset();
    }
    SoundWorldTest::TearDown();
  }

  static AccountService& account() { return AllServices::instance().account.get(); }
  static GameService& game() { return AllServices::instance().game.get(); }
  static FluzzCollectionService& collection() { return AllServices::instance().collection.get(); }

  // The client signs in and reads what it reads at start: the user information (tickets) and
  // the collection. canUseGacha answers from these.
  void signInAndLoad() {
    auto login =
        QCoro::waitFor(account().fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)));
    ASSERT_FALSE(login.isFail()) << login.msgCode.toStdString();
    ASSERT_NO_FATAL_FAILURE(refresh());
  }
  void refresh() {
    auto info = QCoro::waitFor(game().fetchUserInfo());
    ASSERT_FALSE(info.isFail()) << info.msgCode.toStdString();
    QCoro::waitFor(collection().fetchCollection());
    _gameRequests += 2;
  }
  // The draw the home screen asks for after a merge.
  std::string draw() {
    auto result = QCoro::waitFor(game().fetchGacha());
    ++_gameRequests;
    if (result.isFail() || !result.data || !(*result.data)["success"].get<bool>()) return {};
    return (*result.data)["data"].get<std::string>();
  }

  // How many requests of `path` the server has logged.
  int requests(const std::string& path) const {
    const std::string log = server->log();
    const std::string needle = "\"path\":\"" + path + "\"";
    int count = 0;
    for (size_t pos = log.find(needle); pos != std::string::npos; pos = log.find(needle, pos + 1)) ++count;
    return count;
  }

  std::unique_ptr<server::testing::ServerProcess> server;
  std::string email = "mia@example.org";
  std::string appKey;
  CollisionNotify notify;
  std::vector<bool> fired;

 private:
  Subscription _sub;
  int _gameRequests = 0;
};

}  // namespace fluzz::test
