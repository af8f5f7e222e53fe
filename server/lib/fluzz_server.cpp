/*
 * Answers the HTTP requests of the account and game API, the achievements page and the static
 * content. The constructor checks the options and builds what the handlers share: clock, catalog,
 * store, rate limits and SMS sender. bind() then opens the socket, settles the public address and
 * registers the routes, and run() serves until stop(). Account handlers begin with readFields and
 * game handlers with authorise; both write the error answer themselves, so a handler returns at
 * once on nullopt. Exceptions that escape a handler become a 500 answer in routes().
 */
#include "lib/fluzz_server.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "lib/crypto.h"
#include "lib/json_log.h"
#include "lib/listen_socket.h"
#include "lib/pg_connection.h"

namespace fluzz::server {

using nlohmann::json;

namespace {

// Account server codes.
constexpr int kUnknownAccount = 10002;
constexpr int kWrongKey = 10003;
constexpr int kTokenReplaced = 10006;
// Covers a missing bearer header and an unknown token as well as an expired one.
constexpr int kTokenExpired = 10007;
constexpr int kMalformedInput = 10008;
constexpr int kAccountDisabled = 10009;
constexpr int kTooManyAttempts = 10010;
constexpr int kNoPhone = 10032;
constexpr int kPhoneMismatch = 10034;
constexpr int kNoKeyIssued = 10035;
// The reminder route reports an unknown account with this code, where sign-in uses 10002.
constexpr int kReminderUnknownAccount = 10037;
constexpr int kSmsFailed = 20019;

constexpr size_t kMaxEmail = 254;
// Bounds app keys and tokens alike, in request bodies and in the Authorization header. Secrets
// from crypto::newSecret have 43 characters.
constexpr size_t kMaxSecret = 512;
constexpr size_t kMaxPhone = 32;

// Written before routing and read by the logger. One pool thread carries a request through both,
// so requests running in parallel do not overwrite each other's start time.
thread_local std::chrono::steady_clock::time_point tRequestStart;

void sendJson(httplib::Response& res, const json& body) {
  res.status = 200;
  // By default dump() throws on invalid UTF-8. The replace handler writes a substitute character
  // instead, so a badly encoded stored text does not turn the answer into a 500.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

// The request body as a JSON object with the given string fields, each non-empty and at most
// `maxLength` bytes; nullopt (after answering 10008) otherwise.
std::optional<json> readFields(const httplib::Request& req, httplib::Response& res,
                               std::initializer_list<std::pair<const char*, size_t>> fields) {
  // The last argument makes bad JSON come back as a discarded value instead of an exception, which
  // would end as a 500 rather than a 400.
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    sendError(res, 400, kMalformedInput, "the request body must be a JSON object");
    return std::nullopt;
  }
  for (const auto& [name, maxLength] : fields) {
    auto it = body.find(name);
    // The order matters: get_ref throws on a value that is not a string, so is_string() has to be
    // tested before the length.
    if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().empty() ||
        it->get_ref<const std::string&>().size() > maxLength) {
      sendError(res, 400, kMalformedInput, std::string("\"") + name + "\" must be a non-empty text");
      return std::nullopt;
    }
  }
  return body;
}

// Folds the address for the sign-in limit's key. The SQLite schema compares e-mail addresses
// without case, so "AB" and "ab" must share one count of attempts. The unsigned char keeps bytes
// above 127 from reaching tolower as negative values.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Lets differently punctuated numbers compare equal: "+1 (23) 4-5" and "12345" both give "12345".
// A country code written in only one of them still makes them differ, and text without digits
// gives an empty string.
std::string digitsOf(const std::string& phone) {
  std::string out;
  for (char c : phone)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

}  // namespace

// This dump() is strict about UTF-8 and throws on invalid bytes, so messages should be fixed texts
// and not echo request data.
void sendError(httplib::Response& res, int httpStatus, int code, const std::string& message) {
  res.status = httpStatus;
  res.set_content(json{{"error_code", code}, {"error_message", message}}.dump(), "application/json");
}

// The option checks run before anything is opened, so a bad setting leaves no file or socket
// behind.
FluzzServer::FluzzServer(ServerOptions options) : _options(std::move(options)) {
  if (_options.database.empty()) throw std::runtime_error("--db is required");
  if (_options.contentDir.empty()) throw std::runtime_error("--content is required");
  if (_options.threads < 1) throw std::runtime_error("--threads must be at least 1");
  if (_options.outboxMinutes < 1) throw std::runtime_error("--outbox-minutes must be at least 1");
  if (_options.housekeepingSeconds < 1) throw std::runtime_error("--housekeeping-seconds must be at least 1");
  if (_options.dbConnections < 1) throw std::runtime_error("--db-connections must be at least 1");
  // Comes before the first logEvent call, so that the startup events below already follow the
  // option.
  setLogEnabled(_options.requestLog);
  _clock = _options.clockFile.empty() ? makeSystemClock() : makeFileClock(_options.clockFile);
  std::vector<std::string> warnings;
  // A temporary host is enough to find the catalog folder. Its public address stays empty because
  // the real one is known only after bind().
  auto tableDir = ContentHost(_options.contentDir, _options.settingsFile, "").tableDir();
  // A missing catalog is only a warning: loadCatalog still runs with the empty path, and startup
  // goes on.
  if (tableDir.empty()) warnings.push_back("no catalog found under " + _options.contentDir);
  _catalog = loadCatalog(tableDir, warnings);
  for (const auto& w : warnings) logEvent("content_warning", {{"message", w}});
  logEvent("catalog", {{"dir", tableDir.string()},
                       {"pets", _catalog.pets.size()},
                       {"game_times", _catalog.gameTimes.size()},
                       {"achievements", _catalog.achievements.size()}});

  // The store is given pointers to the catalog and the clock, so both have to exist before this
  // call and stay in place while the store uses them.
  _store =
      openStore({_options.database, &_catalog, _clock.get(), _options.starterPet, _options.dbConnections});
  // std::max turns a setting of 0 or less into 1, here and for the two limits below, so a limit
  // cannot be switched off that way.
  _accountFailures =
      _store->rateLimit("login_failures", std::max(1, _options.loginFailuresPerAccount), 15 * 60);
  _addressRequests = _store->rateLimit("address_requests", std::max(1, _options.requestsPerAddress), 60);
  _reminders = _store->rateLimit("reminders", std::max(1, _options.remindersPerAccount), 3600);
  logEvent("store", {{"kind", isPostgresUri(_options.database) ? "postgresql" : "sqlite"},
                     {"rate_limits", _store->sharesRateLimits() ? "shared" : "this process"}});
  // Uses the store, the clock and all three limits, so it cannot move above their creation.
  housekeeping();  // messages that expired while the server was down
  // An unknown name stops the startup here; otherwise _sms would stay null until sendAppKey used
  // it. The minutes are widened to 64 bits before the multiplication, because 35,791,395 * 60 no
  // longer fits a 32-bit int.
  if (_options.smsSender == "outbox")
    _sms = std::make_unique<OutboxSmsSender>(*_store, static_cast<int64_t>(_options.outboxMinutes) * 60);
  else if (_options.smsSender == "failing")
    _sms = std::make_unique<FailingSmsSender>();
  else
    throw std::runtime_error("unknown --sms sender: " + _options.smsSender);
  // Without a key the page object is still created below, so the /achievements route has something
  // to call.
  if (_options.achievementKey.empty())
    logEvent("config_warning", {{"message", "no achievement signing key set; the achievements page is off"}});
  _achievements = std::make_unique<AchievementPage>(_catalog, _options.achievementKey);

  // httplib calls this factory when it starts listening and takes ownership of the pool it
  // returns. The thread count is captured by value.
  _http.new_task_queue = [n = static_cast<size_t>(_options.threads)] { return new httplib::ThreadPool(n); };
  _http.set_payload_max_length(_options.maxBodyBytes);
  _http.set_keep_alive_max_count(1000);
}

FluzzServer::~FluzzServer() {
  stop();
  // Closes a socket that was bound but never served. Once run() has set _served, the descriptor is
  // left to the HTTP server; a second close could hit an unrelated file that was given the same
  // number.
  if (_listenFd >= 0 && !_served) ::close(_listenFd);
}

int FluzzServer::bind() {
  if (_listenFd >= 0) throw std::logic_error("the server is already bound");
  // Headers and body go out in separate writes; without TCP_NODELAY the body waits for the
  // client's delayed acknowledgement (about 40 ms per answer).
  ListenSocket listener = openListenSocket(_options.host, _options.port, true);
  _listenFd = listener.fd;
  _http.adopt(listener.fd);
  _port = listener.port;
  // Trailing slashes are stripped because paths that start with a slash are appended later: "X/"
  // would lead to "X//achievements". A setting made of slashes alone ends up empty and gets the
  // default below.
  _publicUrl = _options.publicUrl;
  while (!_publicUrl.empty() && _publicUrl.back() == '/') _publicUrl.pop_back();
  if (_publicUrl.empty()) {
    std::string host = _options.host == "0.0.0.0" ? "127.0.0.1" : _options.host;
    _publicUrl = "http://" + host + ":" + std::to_string(_port);
  }
  // The content host needs the final public address, which may contain the port just taken from
  // the listener. It has to exist before run(), because the catch-all route dereferences it.
  _content = std::make_unique<ContentHost>(_options.contentDir, _options.settingsFile, _publicUrl);
  routes();
  return _port;
}

bool FluzzServer::run() {
  if (_listenFd < 0) throw std::logic_error("bind() must come before run()");
  logEvent("listening", {{"url", _publicUrl}});
  // Set before the blocking call, so the destructor knows that the socket has been handed over,
  // however serving ends.
  _served = true;
  return _http.listen_after_bind();
}

void FluzzServer::stop() {
  // The check makes repeated calls harmless, which the destructor relies on when the server has
  // already been stopped.
  if (_http.is_running()) _http.stop();
}

void FluzzServer::housekeeping() {
  int dropped = _store->purgeOutbox();
  // Only a pass that removed something is logged, so idle passes add no lines.
  if (dropped > 0) logEvent("sms_outbox_expired", {{"rows", dropped}});
  int64_t now = _clock->nowSeconds();
  for (auto* limit : {_accountFailures.get(), _addressRequests.get(), _reminders.get()}) limit->sweep(now);
}

void FluzzServer::routes() {
  _http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    tRequestStart = std::chrono::steady_clock::now();
    // Unhandled lets the normal routing go on; Handled would end the request here.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // The path only: the query of the achievements page carries the player's token.
  _http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                    tRequestStart)
                  .count();
    logEvent("request", {{"method", req.method},
                         {"path", req.path},
                         {"status", res.status},
                         {"remote", req.remote_addr},
                         {"ms", static_cast<double>(us) / 1000.0}});
  });
  _http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown";
    try {
      // Rethrowing is the way to get at the message of an exception_ptr. The text goes to the log
      // only, while the client gets a fixed message, so internal details such as SQL errors stay
      // inside.
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    logEvent("handler_failed", {{"path", req.path}, {"reason", what}});
    sendError(res, 500, 500, "internal server error");
  });
  _http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // httplib also calls this for error statuses that a handler set itself. A filled body means
    // that sendError has already answered, and without this return its specific code would be
    // overwritten by a general one.
    if (!res.body.empty()) return;
    if (res.status == 413)
      sendError(res, 413, kMalformedInput, "the request body is too large");
    else if (res.status == 404)
      sendError(res, 404, 404, "not found");
    else if (res.status >= 400)
      sendError(res, res.status, res.status, "request failed");
  });

  // Wraps a member function as the callable httplib expects. The wrapper holds a plain this
  // pointer, so the server object must stay at its address while requests run.
  auto bindThis = [this](void (FluzzServer::*fn)(const httplib::Request&, httplib::Response&)) {
    return [this, fn](const httplib::Request& req, httplib::Response& res) { (this->*fn)(req, res); };
  };
  _http.Post("/login/appkey", bindThis(&FluzzServer::loginAppKey));
  _http.Post("/verify/token", bindThis(&FluzzServer::verifyToken));
  _http.Post("/account/sendappkey", bindThis(&FluzzServer::sendAppKey));
  _http.Get("/fzmates/user/info", bindThis(&FluzzServer::userInfo));
  _http.Post("/fzmates/user/count", bindThis(&FluzzServer::userCount));
  _http.Get("/fzmates/user/collection", bindThis(&FluzzServer::userCollection));
  _http.Post("/fzmates/user/collection/gacha", bindThis(&FluzzServer::userGacha));
  // Touches neither store nor content, so a good answer says only that the process is serving
  // HTTP.
  _http.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
    sendJson(res, {{"ok", true}});
  });
  _http.Get("/achievements",
            [this](const httplib::Request& req, httplib::Response& res) { _achievements->handle(req, res); });
  // httplib tries GET patterns in the order of registration. This one matches every path, so it
  // must stay last or it would hide the routes above. HEAD requests use the GET routes too.
  _http.Get(R"(/.*)",
            [this](const httplib::Request& req, httplib::Response& res) { _content->handle(req, res); });
}

// Shared by sign-in and token verification, so both answer in the same shape. The token comes in
// as a parameter because the store is only handed its hash; error_code 0 stands for success.
json FluzzServer::accountJson(const AccountRecord& account, const std::string& token,
                              int64_t expiresAt) const {
  return {{"id", account.id},
          {"user", account.email},
          {"enabled", account.enabled},
          {"create", account.createdAt},
          {"update", account.updatedAt},
          {"app", account.app},
          {"token", token},
          {"expires_at", isoUtc(expiresAt)},
          {"error_code", 0}};
}

void FluzzServer::loginAppKey(const httplib::Request& req, httplib::Response& res) {
  auto body = readFields(req, res, {{"user", kMaxEmail}, {"appkey", kMaxSecret}});
  if (!body) return;
  // One clock reading serves both rate limits and the token's expiry.
  int64_t now = _clock->nowSeconds();
  std::string email = (*body)["user"].get<std::string>();
  std::string accountKey = "login:" + lower(email);
  // Every attempt takes a slot of the account's limit before its key is checked, in the same
  // step as the check, so parallel attempts cannot all pass while the first is still hashing.
  // A right key gives the slots back.
  if (!_addressRequests->tryAcquire(req.remote_addr, now) || !_accountFailures->tryAcquire(accountKey, now)) {
    sendError(res, 429, kTooManyAttempts, "too many attempts; try again later");
    return;
  }
  auto account = _store->findAccountByEmail(email);
  // By now the attempt has taken its slots, so guesses at unknown accounts count against the
  // limits too.
  if (!account) {
    sendError(res, 401, kUnknownAccount, "unknown account");
    return;
  }
  const std::string& appKey = (*body)["appkey"].get_ref<const std::string&>();
  // An empty hash means that no key has been issued. It gets the same answer as a wrong key.
  if (account->keyHash.empty() || !crypto::verifyAppKey(appKey, account->keyHash)) {
    logEvent("login_rejected", {{"account_id", account->id}, {"remote", req.remote_addr}});
    sendError(res, 401, kWrongKey, "wrong app key");
    return;
  }
  // Runs before the check for a disabled account, so the right key frees the slots even when the
  // sign-in is then refused.
  _accountFailures->clear(accountKey);
  // The clear-text key is at hand only during sign-in, so this is the moment to move a
  // pbkdf2-sha256 hash to the current format. The store gets the verified hash along with the new
  // one, and the event is logged only when it reports success.
  if (crypto::appKeyHashIsOutdated(account->keyHash) &&
      _store->replaceKeyHash(account->id, account->keyHash, crypto::hashAppKey(appKey)))
    logEvent("key_hash_upgraded", {{"account_id", account->id}});
  // Checked after the key, so the disabled state is told only to someone who holds the right key.
  if (!account->enabled) {
    sendError(res, 403, kAccountDisabled, "account disabled");
    return;
  }
  std::string token = crypto::newSecret();
  int64_t expiresAt = now + _options.tokenTtlSeconds;
  // The store receives only the SHA-256 of the token. The token itself leaves in this answer, and
  // later requests are matched by hashing what they present.
  _store->issueToken(account->id, crypto::sha256Hex(token), expiresAt);
  logEvent("login", {{"account_id", account->id}, {"remote", req.remote_addr}});
  sendJson(res, accountJson(*account, token, expiresAt));
}

void FluzzServer::verifyToken(const httplib::Request& req, httplib::Response& res) {
  auto body = readFields(req, res, {{"token", kMaxSecret}});
  if (!body) return;
  std::string token = (*body)["token"].get<std::string>();
  auto lookup = _store->findToken(crypto::sha256Hex(token));
  switch (lookup.state) {
    // Unknown and expired tokens get one common answer. A replaced token has its own code, so a
    // client can tell a sign-in elsewhere from a session that ran out.
    case TokenState::unknown:
    case TokenState::expired:
      sendError(res, 401, kTokenExpired, "token expired or unknown");
      return;
    case TokenState::replaced:
      sendError(res, 401, kTokenReplaced, "signed in on another device");
      return;
    case TokenState::valid:
      break;
  }
  if (!lookup.account.enabled) {
    sendError(res, 403, kAccountDisabled, "account disabled");
    return;
  }
  // Sends back the caller's own token with the expiry the store reported; no new token is issued
  // here.
  sendJson(res, accountJson(lookup.account, token, lookup.expiresAt));
}

void FluzzServer::sendAppKey(const httplib::Request& req, httplib::Response& res) {
  auto body = readFields(req, res, {{"account", kMaxEmail}, {"phone", kMaxPhone}});
  if (!body) return;
  int64_t now = _clock->nowSeconds();
  // Only the address limit applies at this point. The account's own limit waits until the request
  // has passed the checks below.
  if (!_addressRequests->tryAcquire(req.remote_addr, now)) {
    sendError(res, 429, kTooManyAttempts, "too many attempts; try again later");
    return;
  }
  auto account = _store->findAccountByEmail((*body)["account"].get<std::string>());
  if (!account) {
    sendError(res, 404, kReminderUnknownAccount, "unknown account");
    return;
  }
  // Must come before the comparison: a stored number without digits and a request such as "abc"
  // both reduce to an empty string and would count as a match.
  if (digitsOf(account->phone).empty()) {
    sendError(res, 400, kNoPhone, "no phone number registered for this account");
    return;
  }
  if (digitsOf(account->phone) != digitsOf((*body)["phone"].get<std::string>())) {
    sendError(res, 400, kPhoneMismatch, "the phone number does not match the account");
    return;
  }
  if (account->keyHash.empty()) {
    sendError(res, 400, kNoKeyIssued, "no app key has been issued for this account");
    return;
  }
  if (!account->enabled) {
    sendError(res, 403, kAccountDisabled, "account disabled");
    return;
  }
  // Taken after the phone check, so requests with a wrong number cannot use up the owner's
  // reminders. A send that fails afterwards still costs a slot.
  if (!_reminders->tryAcquire(account->id, now)) {
    sendError(res, 429, kTooManyAttempts, "too many key reminders; try again later");
    return;
  }
  // Keys are stored only as hashes, so the reminder issues a new key. The old one stays valid
  // until the message has been handed over, so a failed send locks nobody out.
  std::string key = crypto::newSecret();
  // Hashing comes before sending, so a failing random source throws before any message has gone
  // out with a key that would never be stored.
  std::string hash = crypto::hashAppKey(key);
  // The message goes to the number on record, not to the text from the request, which only had to
  // match in its digits.
  if (!_sms->send(account->phone, "Your Fluzz app key: " + key)) {
    sendError(res, 502, kSmsFailed, "the SMS could not be sent");
    return;
  }
  _store->setKeyHash(account->id, hash);
  logEvent("key_reissued", {{"account_id", account->id}});
  sendJson(res, {{"success", true}, {"message", "a new app key was sent"}});
}

std::optional<AccountRecord> FluzzServer::authorise(const httplib::Request& req, httplib::Response& res) {
  const std::string header = req.get_header_value("Authorization");
  static const std::string kPrefix = "Bearer ";
  // The first test also refuses a bare "Bearer " with no token after it. The prefix has 7
  // characters and is compared with exact case, so the longest header accepted is 7 + 512 = 519
  // bytes.
  if (header.size() <= kPrefix.size() || header.compare(0, kPrefix.size(), kPrefix) != 0 ||
      header.size() > kPrefix.size() + kMaxSecret) {
    sendError(res, 401, kTokenExpired, "missing bearer token");
    return std::nullopt;
  }
  auto lookup = _store->findToken(crypto::sha256Hex(std::string_view(header).substr(kPrefix.size())));
  if (lookup.state == TokenState::replaced) {
    sendError(res, 401, kTokenReplaced, "signed in on another device");
    return std::nullopt;
  }
  if (lookup.state != TokenState::valid) {
    sendError(res, 401, kTokenExpired, "token expired or unknown");
    return std::nullopt;
  }
  if (!lookup.account.enabled) {
    sendError(res, 403, kAccountDisabled, "account disabled");
    return std::nullopt;
  }
  // lookup.account is a member, not a whole local variable, so it would be copied without the
  // explicit move.
  return std::move(lookup.account);
}

json FluzzServer::userInfoJson(const AccountRecord& account, const PlayState& s, int64_t lastUpdate) const {
  // Without a nickname the part before '@' is used, so "ab@cd" gives "ab". If there is no '@',
  // find returns npos and substr keeps the whole text.
  std::string nickname =
      account.nickname.empty() ? account.email.substr(0, account.email.find('@')) : account.nickname;
  return {{"account_id", account.id},
          {"nickname", nickname},
          {"gacha_count", s.gachaCount},
          {"lastUpdate", isoUtc(lastUpdate)},
          {"accumulateAttrCount", s.accumulateMinutes},
          {"last_incr_gacha", s.lastIncrGacha},
          {"lastAccumulateID", s.lastAccumulateId},
          {"daily_reward", ""}};
}

void FluzzServer::userInfo(const httplib::Request& req, httplib::Response& res) {
  auto account = authorise(req, res);
  if (!account) return;
  int64_t lastUpdate = 0;
  // The second argument is an output: the store writes the time of the last update there, next to
  // the state it returns.
  PlayState state = _store->playState(account->id, &lastUpdate);
  sendJson(res, {{"success", true}, {"data", userInfoJson(*account, state, lastUpdate)}});
}

void FluzzServer::userCount(const httplib::Request& req, httplib::Response& res) {
  auto account = authorise(req, res);
  if (!account) return;
  auto result = _store->count(account->id);
  // A count that is not credited is still an HTTP 200: success is false and the message tells why.
  // The data block carries the state the store returned, stamped with the current time.
  sendJson(res, {{"success", result.outcome.counted},
                 {"message", result.outcome.message},
                 {"added_minutes", result.outcome.addedMinutes},
                 {"granted_tickets", result.outcome.grantedTickets},
                 {"data", userInfoJson(*account, result.state, _clock->nowSeconds())}});
}

void FluzzServer::userCollection(const httplib::Request& req, httplib::Response& res) {
  auto account = authorise(req, res);
  if (!account) return;
  // Starts as an explicit array, so an empty collection is sent as [] and not as null.
  json data = json::array();
  for (const auto& e : _store->collection(account->id)) {
    // Entries not yet acquired are listed too, with an empty date and isLocked set to the opposite
    // of acquired.
    data.push_back({{"account_id", account->id},
                    {"collect_id", e.collectId},
                    {"cdt", e.acquired ? isoUtc(e.acquiredAt) : std::string()},
                    {"acquired", e.acquired},
                    {"isLocked", !e.acquired},
                    {"isNewGain", e.isNew}});
  }
  sendJson(res, {{"success", true}, {"data", data}});
}

void FluzzServer::userGacha(const httplib::Request& req, httplib::Response& res) {
  auto account = authorise(req, res);
  if (!account) return;
  auto outcome = _store->draw(account->id);
  // Only successful draws are logged. A refused draw is still answered with HTTP 200, and the
  // client has to look at success and message.
  if (outcome.success) logEvent("draw", {{"account_id", account->id}, {"pet", outcome.petId}});
  sendJson(res, {{"success", outcome.success}, {"data", outcome.petId}, {"message", outcome.message}});
}

}  // namespace fluzz::server
