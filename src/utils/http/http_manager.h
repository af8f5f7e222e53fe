#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "utils/http/http_result.h"

namespace fluzz {

enum class HttpMethod { get, post };

// Per-request options; callers use them to add headers ("Authorization").
struct HttpOptions {
  QMap<QString, QString> headers;
};

// The shared request options: JSON in both directions, 30 s to connect and 30 s to receive.
struct HttpBaseOptions {
  static constexpr int kConnectTimeoutMs = 30000;
  static constexpr int kReceiveTimeoutMs = 30000;
  static QMap<QString, QString> headers() {
    return {{QStringLiteral("Accept"), QStringLiteral("application/json")},
            {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
  }
};

// One HTTP client for one back end. Every outcome, transport failures included, comes back as
// an HttpResult; nothing throws to the caller. Each request, answer and failure is printed to
// the console (never a header value: they may carry the sign-in token).
class HttpManager {
 public:
  using Json = nlohmann::json;
  template <typename T>
  using JsonParse = std::function<T(const Json&)>;

  HttpManager();
  ~HttpManager();
  HttpManager(const HttpManager&) = delete;
  HttpManager& operator=(const HttpManager&) = delete;

  void init(const QString& baseUrl) { _baseUrl = baseUrl; }
  const QString& baseUrl() const { return _baseUrl; }
  // Tests shorten the time-outs; the program keeps the base options.
  void setTimeoutsForTests(int connectMs, int receiveMs) {
    _connectTimeoutMs = connectMs;
    _receiveTimeoutMs = receiveMs;
  }
  // Closes the idle kept-alive connections (tests stop the server while the client lives).
  void closeIdleConnectionsForTests() { _client->clearConnectionCache(); }

  template <typename T = Json>
  QCoro::Task<HttpResult<T>> getAsync(const QString& path, JsonParse<T> jsonParse = {},
                                      HttpOptions options = {}) {
    return requestAsync<T>(HttpMethod::get, path, std::move(options), {}, {}, std::move(jsonParse));
  }
  template <typename T = Json>
  QCoro::Task<HttpResult<T>> postAsync(const QString& path, std::optional<QByteArray> data = std::nullopt,
                                       JsonParse<T> jsonParse = {}, HttpOptions options = {}) {
    return requestAsync<T>(HttpMethod::post, path, std::move(options), {}, std::move(data),
                           std::move(jsonParse));
  }

  // Replaces every ":key" in the path by the value of each parameter whose key occurs in it.
  static QString restfulUrl(QString path, const QMap<QString, QString>& params);

  // The raw outcome of one exchange, before it becomes an HttpResult.
  struct Exchange {
    std::optional<int> status;  // absent without any response
    Json body;                  // decoded body: JSON when it parses, else its text
    QString transportError;     // set when there is no response
  };

 private:
  template <typename T>
  QCoro::Task<HttpResult<T>> requestAsync(HttpMethod method, QString path, HttpOptions options,
                                          QMap<QString, QString> params, std::optional<QByteArray> data,
                                          JsonParse<T> jsonParse) {
    HttpResult<T> result;
    try {
      Exchange ex = co_await send(method, restfulUrl(path, params), options, params, data);
      if (!ex.status) {
        co_return HttpResult<T>::failure(HttpError::fromTransportError(ex.transportError));
      }
      const int status = *ex.status;
      if (status < 200 || status > 299) {
        co_return HttpResult<T>::failure(HttpError::fromResponse(status, ex.body));
      }
      result.msgCode = msgCodeOf(ex.body);
      if (status == 200 && jsonParse) {
        result.data = jsonParse(ex.body);
      } else {
        result.data = rawBody<T>(ex.body);
      }
    } catch (...) {
      co_return HttpResult<T>::failure(HttpError::unknown());
    }
    co_return result;
  }

  template <typename T>
  static std::optional<T> rawBody(const Json& body) {
    if constexpr (std::is_same_v<T, Json>) {
      return body;
    } else {
      // A typed result without its parser (any 2xx but 200) carries no payload of its type.
      (void)body;
      return std::nullopt;
    }
  }

  static QString msgCodeOf(const Json& body);  // throws when "msgCode" is not a text
  QCoro::Task<Exchange> send(HttpMethod method, const QString& path, const HttpOptions& options,
                             const QMap<QString, QString>& params, const std::optional<QByteArray>& data);

  std::unique_ptr<QNetworkAccessManager> _client;
  QString _baseUrl;
  int _connectTimeoutMs = HttpBaseOptions::kConnectTimeoutMs;
  int _receiveTimeoutMs = HttpBaseOptions::kReceiveTimeoutMs;
};

}  // namespace fluzz
