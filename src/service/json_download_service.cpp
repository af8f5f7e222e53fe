/*
 * Fetches one JSON document per call over a shared network client. Each call starts a GET, arms a
 * watchdog timer and suspends until the reply finishes, either by itself or because a handler
 * aborted it. The handlers leave their reason in local variables, which are examined before the
 * HTTP status. Only then is the body read and parsed.
 */
#include "service/json_download_service.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "utils/log.h"

namespace fluzz {
namespace {

const QString kLog = QStringLiteral("JsonDownloadService");

// The coroutine may resume from inside one of the reply's own signals, where a direct delete would
// destroy an object that is still emitting. deleteLater() waits for the event loop.
struct LaterDeleter {
  void operator()(QObject* o) const { o->deleteLater(); }
};

// Empty parts are skipped, so a trailing slash does not matter: "/data/list.json/" gives
// "list.json", and "/" gives an empty string.
QString lastPathSegment(const QUrl& url) {
  const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return segments.isEmpty() ? QString() : segments.last();
}

}  // namespace

JsonDownloadService& JsonDownloadService::instance() {
  // Lives for the whole process: its network client must not outlive the application object
  // in a static destructor.
  static JsonDownloadService* shared = new JsonDownloadService();
  return *shared;
}

JsonDownloadService::JsonDownloadService() = default;
JsonDownloadService::~JsonDownloadService() = default;

void JsonDownloadService::setMessage(QString message) {
  _message = std::move(message);
  notifyListeners();
}

QCoro::Task<std::optional<nlohmann::json>> JsonDownloadService::downloadJson(QString url,
                                                                             Progress onProgress) {
  if (!_client) _client = std::make_unique<QNetworkAccessManager>();
  const QUrl address(url);
  QNetworkRequest request(address);
  // The path alone is logged, which keeps a query string out of the log.
  logNamed(kLog, QStringLiteral("下載請求: GET ") + address.path());
  std::unique_ptr<QNetworkReply, LaterDeleter> reply(_client->get(request));

  // One timer watches both phases: until the request is on the wire it is the connection
  // time-out; afterwards it restarts on every received chunk and is the receive time-out.
  enum class Phase { connecting, receiving };
  Phase phase = Phase::connecting;
  // An aborted reply finishes like any other failed one; this remembers that the watchdog ended
  // it, and in which phase.
  std::optional<Phase> timedOutIn;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  watchdog.setInterval(_timeoutMs);
  QNetworkReply* r = reply.get();
  QObject::connect(&watchdog, &QTimer::timeout, r, [&, r] {
    timedOutIn = phase;
    r->abort();
  });
  // The watchdog is the context object of these connections. It is destroyed with the coroutine's
  // locals while the reply lives on until its deferred deletion, so no late signal reaches the
  // captured references.
  QObject::connect(r, &QNetworkReply::requestSent, &watchdog, [&] {
    phase = Phase::receiving;
    watchdog.start();
  });
  QObject::connect(r, &QNetworkReply::metaDataChanged, &watchdog, [&] {
    phase = Phase::receiving;
    watchdog.start();
  });
  bool tooLarge = false;
  QObject::connect(r, &QNetworkReply::downloadProgress, &watchdog, [&](qint64 received, qint64 total) {
    phase = Phase::receiving;
    watchdog.start();
    // Qt reports a total of -1 when the length is unknown, so the received count is needed as
    // well. A known total over the limit stops the transfer at the first report.
    if (received > _maxBytes || total > _maxBytes) {
      tooLarge = true;
      r->abort();
      return;
    }
    if (total > 0 && onProgress) onProgress(static_cast<double>(received) / static_cast<double>(total));
  });
  watchdog.start();
  if (!r->isFinished()) co_await qCoro(r).waitForFinished();
  watchdog.stop();

  // Both abort reasons come before the status check: an aborted reply can already carry status 200
  // from its headers, and its partial body would otherwise go to the parser.
  if (tooLarge) {
    logNamed(kLog, QStringLiteral("下載 JSON 文件時出錯: 文件超過 %1 bytes").arg(_maxBytes));
    throw NetworkError();
  }
  if (timedOutIn) {
    logNamed(kLog, QStringLiteral("下載 JSON 文件時出錯: ") + r->errorString());
    logNamed(kLog, *timedOutIn == Phase::connecting ? QStringLiteral("連接超時異常")
                                                    : QStringLiteral("接收超時異常"));
    throw NetworkError();
  }

  const QVariant statusAttr = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!statusAttr.isValid()) {
    // No answer at all: refused, unreachable, reset.
    logNamed(kLog, QStringLiteral("下載 JSON 文件時出錯: ") + r->errorString());
    throw NetworkError();
  }
  const int status = statusAttr.toInt();
  const QString reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  logNamed(kLog, QStringLiteral("下載響應: %1 %2").arg(status).arg(reason));

  if (status < 200 || status > 299) {
    setMessage(QStringLiteral("下載錯誤: ") + lastPathSegment(r->url()));
    logNamed(kLog, QStringLiteral("下載 JSON 文件時出錯: ") + r->errorString());
    logNamed(kLog, QStringLiteral("接收到無效的狀態碼: %1").arg(status));
    throw NetworkError();
  }
  // A 204, for example, passes the range check above and ends here without a document or a change
  // of `message()`.
  if (status != 200) {
    logNamed(kLog, QStringLiteral("下載 JSON 文件失敗。錯誤碼: %1").arg(status));
    co_return std::nullopt;
  }
  const QByteArray body = r->readAll();
  try {
    co_return nlohmann::json::parse(body.constData(), body.constData() + body.size());
  } catch (const std::exception& e) {
    logNamed(kLog, QStringLiteral("意外錯誤: ") + QString::fromUtf8(e.what()));
  }
  throw NetworkError();
}

}  // namespace fluzz
