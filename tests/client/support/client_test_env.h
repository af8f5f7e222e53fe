#pragma once

// Shared set-up of the back-end client tests: a fresh registry of services, a temporary
// application support directory with its preferences store, and a real fluzz-server.

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"
#include "pane_control/pane_control_platform.h"
#include "server_fixture.h"
#include "support/test_http_server.h"

namespace fluzz::test {

// Runs the event loop until `done` holds or `ms` pass; answers `done()`.
bool waitUntil(const std::function<bool()>& done, int ms = 5000);

// How many requests of `path` the server has logged so far.
int countRequests(const server::testing::ServerProcess& server, const std::string& path);

// A window-control platform that answers from fields and records what it was asked.
class FakePanePlatform : public PaneControlPlatform {
 public:
  FakePanePlatform() : PaneControlPlatform(verificationToken()) {}
  bool dual = false;
  std::vector<std::string> calls;

  QCoro::Task<bool> hasDualScreen() override {
    calls.push_back("hasDualScreen");
    co_return dual;
  }
  QCoro::Task<> moveWindowToCenter() override { co_return; }
  QCoro::Task<> setFullScreen() override { co_return; }
  QCoro::Task<> exitFullScreen() override {
    calls.push_back("exitFullScreen");
    co_return;
  }
  QCoro::Task<> moveToScreen(int screenIndex) override {
    calls.push_back("moveToScreen:" + std::to_string(screenIndex));
    co_return;
  }
  QCoro::Task<> setWindowLevelToHigh(bool) override { co_return; }
  QCoro::Task<> setBackgroundTransparency() override { co_return; }
  QCoro::Task<> setTitleBarVisibility() override { co_return; }
  channel::MethodChannel& getMethodChannel() override { return appSide; }

  // Both ends of the window-control channel: the model installs its handler on the
  // application's end, the tests call it from the plug-in's end.
  channel::MessengerHub hub;
  channel::MethodChannel appSide{hub.app(), "pane_control"};
  channel::MethodChannel pluginSide{hub.platform(), "pane_control"};
};

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server (extra `serve` options allowed), points the account and game services
  // at it and loads the remote settings from it. Creates "mia@example.org" and keeps its key.
  void startServer(std::vector<std::string> extraArgs = {});

  // Stops the server as a crash would leave it: nothing answers any more. The clients drop
  // their idle connections first, which the server would otherwise wait for.
  void stopServer();

  QString appDir() const { return _dir.path(); }

  std::unique_ptr<server::testing::ServerProcess> server;
  // Serves the server's catalog documents (see startServer).
  std::unique_ptr<TestHttpServer> content;
  std::string email = "mia@example.org";
  std::string appKey;
  std::shared_ptr<FakePanePlatform> pane;

 private:
  QTemporaryDir _dir;
};

}  // namespace fluzz::test
