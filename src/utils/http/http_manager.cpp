/*
 * Carries out one HTTP exchange and sorts its outcome into a status with a decoded body, or a
 * transport error. send() builds the request, awaits the reply and fills an Exchange; the calling
 * template then turns that into data or, through the HttpError factories here, into an error.
 * Statuses outside 200–299 still count as responses, so their bodies are decoded as well.
 */
#include "utils/http/http_manager.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include "utils/log.h"

namespace fluzz {

namespace {
const char* methodName(HttpMethod m) {
  return m == HttpMethod::get ? "get" : "post";
}

QString jsonText(const nlohmann::json& j) {
  // dump() would wrap a plain string in quotes and escape it.
  if (j.is_string()) return QString::fromStdString(j.get<std::string>());
  return QString::fromStdString(j.dump());
}

nlohmann::json decodeBody(const QByteArray& bytes) {
  // An empty body becomes an empty JSON string, not null, so later checks treat it as text.
  if (bytes.isEmpty()) return std::string();
  // The last argument turns parse exceptions off; invalid JSON comes back as a discarded value and
  // is kept as text.
  auto parsed = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (parsed.is_discarded()) return bytes.toStdString();
  return parsed;
}
}  // namespace

HttpError HttpError::fromResponse(int status, const nlohmann::json& body) {
  HttpError e;
  if (body.is_object()) {
    auto code = body.find("error_code");
    // An object without an integer code leaves errorCode empty, even though the status is known. A
    // 404 with {"message":"gone"} gives codeText() "-1", while a 404 with the bare text gone gives
    // "404".
    if (code != body.end() && code->is_number_integer()) e.errorCode = code->get<int>();
  } else {
    e.errorCode = status;
  }
  if (body.is_string()) {
    e.message = QString::fromStdString(body.get<std::string>());
  } else if (body.is_object()) {
    auto msg = body.find("error_message");
    if (msg == body.end()) msg = body.find("message");
    if (msg != body.end()) e.message = jsonText(*msg);
  }
  logConsole(QStringLiteral("code:") +
             (e.errorCode ? QString::number(*e.errorCode) : QStringLiteral("null")));
  logConsole(QStringLiteral("message:") + e.message.value_or(QStringLiteral("null")));
  return e;
}

HttpError HttpError::fromTransportError(const QString& failure) {
  logConsole(QStringLiteral("code:null"));
  logConsole(QStringLiteral("message:") + failure);
  return {kTransport, failure};
}

// send() owns each reply through a unique_ptr, so the manager must not delete replies as well.
HttpManager::HttpManager() : _client(std::make_unique<QNetworkAccessManager>()) {
  // Certificates are validated by Qt's defaults; nothing here relaxes them.
  _client->setAutoDeleteReplies(false);
}

HttpManager::~HttpManager() = default;

// With id = 7, "/pets/:id" becomes "/pets/7"; keys that don't occur leave the path unchanged.
QString HttpManager::restfulUrl(QString path, const QMap<QString, QString>& params) {
  for (auto it = params.begin(); it != params.end(); ++it) {
    const QString placeholder = QLatin1Char(':') + it.key();
    if (path.contains(placeholder)) path.replace(placeholder, it.value());
  }
  return path;
}

QString HttpManager::msgCodeOf(const Json& body) {
  if (!body.is_object()) return {};
  auto it = body.find("msgCode");
  if (it == body.end()) return {};
  return QString::fromStdString(it->get<std::string>());  // a non-text msgCode is an unknown failure
}

// The reference parameters must outlive this coroutine. requestAsync awaits it within the calling
// expression, which keeps the temporary path alive.
QCoro::Task<HttpManager::Exchange> HttpManager::send(HttpMethod method, const QString& path,
                                                     const HttpOptions& options,
                                                     const QMap<QString, QString>& params,
                                                     const std::optional<QByteArray>& data) {
  QUrl url(_baseUrl + path);
  QUrlQuery query;
  for (auto it = params.begin(); it != params.end(); ++it) query.addQueryItem(it.key(), it.value());
  // setQuery replaces the whole query, so it is skipped without parameters to keep one already
  // written in the path.
  if (!params.isEmpty()) url.setQuery(query);

  logConsole(QStringLiteral("REQUEST[%1] => PATH: %2 %3 %4")
                 .arg(QString::fromLatin1(methodName(method)).toUpper(), _baseUrl, path, query.toString()));

  QNetworkRequest request(url);
  auto headers = HttpBaseOptions::headers();
  // Caller headers go in last and replace a base header with the same key.
  for (auto it = options.headers.begin(); it != options.headers.end(); ++it) headers[it.key()] = it.value();
  for (auto it = headers.begin(); it != headers.end(); ++it)
    request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
  // One timeout serves both limits, so the larger wins: 100 and 300 give 300 ms.
  request.setTransferTimeout(std::max(_connectTimeoutMs, _receiveTimeoutMs));

  std::unique_ptr<QNetworkReply> reply(method == HttpMethod::get
                                           ? _client->get(request)
                                           : _client->post(request, data.value_or(QByteArray())));
  co_await qCoro(reply.get()).waitForFinished();

  Exchange ex;
  QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // The status, not reply->error(), decides whether there was a response, because Qt also reports
  // 4xx and 5xx answers as errors.
  if (status.isValid()) {
    ex.status = status.toInt();
    ex.body = decodeBody(reply->readAll());
    if (*ex.status >= 200 && *ex.status <= 299) {
      logConsole(QStringLiteral("RESPONSE[%1] => PATH: %2 %3").arg(*ex.status).arg(_baseUrl, path));
    } else {
      logConsole(QStringLiteral("ERROR[%1] => PATH: %2 %3").arg(*ex.status).arg(_baseUrl, path));
    }
  } else {
    ex.transportError = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    logConsole(QStringLiteral("ERROR[null] => PATH: %1 %2").arg(_baseUrl, path));
  }
  co_return ex;
}

}  // namespace fluzz
