#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "lib/achievement_page.h"
#include "lib/catalog.h"
#include "lib/content_host.h"
#include "lib/rate_limiter.h"
#include "lib/server_clock.h"
#include "lib/sms_sender.h"
#include "lib/store.h"

namespace fluzz::server {

// cpp-httplib's own binding sets SO_REUSEPORT (a second server on a taken port would share it)
// and a listen backlog of 5, so the server opens its listening socket itself (openListenSocket)
// and hands it to the library.
class HttpListener final : public httplib::Server {
 public:
  void adopt(int fd) { svr_sock_ = fd; }
};

// Everything `serve` can be told. Checked once by FluzzServer's constructor.
struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;        // 0: any free port (see FluzzServer::port)
  std::string database;   // a SQLite file path, or a postgresql:// URI
  int dbConnections = 8;  // PostgreSQL connections of this process (request threads share them)
  std::string contentDir;
  std::string publicUrl;                       // empty: http://<host>:<port>
  std::string settingsFile = "settings.json";  // inside contentDir
  std::string achievementKey;                  // HS256 key shared with the client's build setting
  std::string clockFile;                       // non-empty: server time is read from this file
  std::string starterPet = "fluzz_001";
  std::string smsSender = "outbox";  // "outbox" or "failing"
  int outboxMinutes = 30;            // how long an outbox message (a key in clear) is kept
  int housekeepingSeconds = 60;      // period of housekeeping() while serving
  int64_t tokenTtlSeconds = 30 * 24 * 3600;
  size_t maxBodyBytes = 16 * 1024;
  int threads = 64;                 // one per open connection: a kept-alive connection holds its worker
  int loginFailuresPerAccount = 5;  // per 15 minutes
  int requestsPerAddress = 60;      // sign-in and key-reminder requests per minute
  int remindersPerAccount = 3;      // per hour
  bool requestLog = true;
};

// The HTTP front of the server: the account paths, the game paths, the achievements page and
// the content host. Handlers run on cpp-httplib's worker threads and reach the database only
// through Store.
class FluzzServer {
 public:
  explicit FluzzServer(ServerOptions options);  // throws std::runtime_error on bad options
  ~FluzzServer();

  // Opens the listening socket; returns the port (useful with port 0). Throws
  // std::runtime_error naming the address and the reason (in use, not on this machine, ...).
  int bind();
  // Serves until stop(); returns when every worker is done: true after stop(), false when the
  // listener failed on its own.
  bool run();
  // Safe from any thread, including a signal-watching one.
  void stop();
  // Periodic upkeep: drops outbox messages past their time and idle rate-limit windows. Safe from any thread;
  // the caller decides the period (`serve` runs it once a minute).
  void housekeeping();

  int port() const { return _port; }
  const std::string& publicUrl() const { return _publicUrl; }
  const ServerOptions& options() const { return _options; }
  Store& store() { return *_store; }
  const Catalog& catalog() const { return _catalog; }

 private:
  void routes();
  void loginAppKey(const httplib::Request& req, httplib::Response& res);
  void verifyToken(const httplib::Request& req, httplib::Response& res);
  void sendAppKey(const httplib::Request& req, httplib::Response& res);
  void userInfo(const httplib::Request& req, httplib::Response& res);
  void userCount(const httplib::Request& req, httplib::Response& res);
  void userCollection(const httplib::Request& req, httplib::Response& res);
  void userGacha(const httplib::Request& req, httplib::Response& res);

  // The account of a "Bearer" token, or nullopt after writing the error answer.
  std::optional<AccountRecord> authorise(const httplib::Request& req, httplib::Response& res);
  nlohmann::json userInfoJson(const AccountRecord& account, const PlayState& state, int64_t lastUpdate) const;
  nlohmann::json accountJson(const AccountRecord& account, const std::string& token, int64_t expiresAt) const;

  ServerOptions _options;
  std::unique_ptr<ServerClock> _clock;
  Catalog _catalog;
  std::unique_ptr<Store> _store;
  std::unique_ptr<SmsSender> _sms;
  std::unique_ptr<ContentHost> _content;
  std::unique_ptr<AchievementPage> _achievements;
  // Held in the store's database when it shares them between processes (PostgreSQL), in this
  // process otherwise. Declared after _store, which they may use.
  std::unique_ptr<RateLimit> _accountFailures;  // sign-in attempts without the right key, per e-mail
  std::unique_ptr<RateLimit> _addressRequests;  // sign-in and key-reminder requests, per client address
  std::unique_ptr<RateLimit> _reminders;        // key reminders, per account
  HttpListener _http;
  int _listenFd = -1;    // handed to _http; closed by it once run() has started
  bool _served = false;  // run() was called
  int _port = 0;
  std::string _publicUrl;
};

// The error envelope: {"error_code": code, "error_message": message}.
void sendError(httplib::Response& res, int httpStatus, int code, const std::string& message);

}  // namespace fluzz::server
