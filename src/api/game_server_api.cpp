/*
 * Sends the game server's requests through one HTTP manager. Each request first awaits the account
 * service for its token options, then awaits the call, so init must have set the base address
 * beforehand. The two GET requests convert the answer's "data" into structs, while the two POST
 * requests hand back the raw JSON.
 */
#include "api/game_server_api.h"

#include "model/json_rules.h"
#include "service/account_service.h"
#include "utils/async.h"

namespace fluzz {

namespace {
// Returns a reference into the body, which must stay alive while it is used. A missing "data" key
// throws.
const nlohmann::json& dataOf(const nlohmann::json& body) {
  json_rules::requireObject(body, "answer");
  return body.at("data");
}
}  // namespace

GameServerApi::GameServerApi(AccountService& account) : _account(account) {}

QCoro::Task<HttpResult<UserInfo>> GameServerApi::fetchUserInfo() {
  HttpOptions options = co_await _account.tokenOption();
  co_return co_await _http.getAsync<UserInfo>(
      QStringLiteral("/fzmates/user/info"),
      [](const nlohmann::json& body) { return UserInfo::fromJson(dataOf(body)); }, std::move(options));
}

QCoro::Task<HttpResult<nlohmann::json>> GameServerApi::fetchUserCount() {
  HttpOptions options = co_await _account.tokenOption();
  co_return co_await _http.postAsync(QStringLiteral("/fzmates/user/count"), std::nullopt, {},
                                     std::move(options));
}

QCoro::Task<HttpResult<std::vector<Collect>>> GameServerApi::fetchCollection() {
  HttpOptions options = co_await _account.tokenOption();
  co_return co_await _http.getAsync<std::vector<Collect>>(
      QStringLiteral("/fzmates/user/collection"),
      [](const nlohmann::json& body) {
        const nlohmann::json& data = dataOf(body);
        if (!data.is_array()) throw FormatError("\"data\" is not an array");
        std::vector<Collect> list;
        list.reserve(data.size());
        // One bad element throws and discards the whole list, so a caller does not get a partial
        // collection.
        for (const auto& element : data) list.push_back(Collect::fromJson(element));
        return list;
      },
      std::move(options));
}

QCoro::Task<HttpResult<nlohmann::json>> GameServerApi::fetchGacha() {
  HttpOptions options = co_await _account.tokenOption();
  co_return co_await _http.postAsync(QStringLiteral("/fzmates/user/collection/gacha"), std::nullopt, {},
                                     std::move(options));
}

void GameServerApi::verifyToken() {
  // Copied now, so a later change of account does not alter the token being checked; without an
  // account it is empty.
  const QString token = _account.user() ? _account.user()->token : QString();
  // The account and token are parameters, not captures: parameters live in the coroutine's frame,
  // while the lambda object is gone after this statement. The account is still a reference and
  // must outlive the check.
  fireAndForget([](AccountService& account, QString t) -> QCoro::Task<> {
    co_await account.verifyToken(std::move(t));
  }(_account, token));
}

}  // namespace fluzz
