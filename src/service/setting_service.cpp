/*
 * Loads one settings document and builds the download addresses from it. initialize() fills
 * _setting from a local file or, without one, from the remote address; the accessors, codeVer()
 * and the address builders go through setting(), which throws until that has succeeded. The
 * archive download takes its address the same way, so it too must come after initialize().
 */
#include "service/setting_service.h"

#include <qcoro/qcoronetworkreply.h>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <stdexcept>

#include "model/json_rules.h"
#include "notifier/log_notifier.h"
#include "utils/app_dir.h"
#include "utils/json_utils.h"

namespace fluzz {

SettingServiceMode& settingMode() {
  static SettingServiceMode mode = SettingServiceMode::Public;
  return mode;
}

// FLUZZ_SETTINGS_URL in the environment replaces the built-in address, like FLUZZ_APP_DIR does
// for the support directory (side-by-side installs, tests that must not reach a local server).
SettingService::SettingService()
    : _remoteUrl(qEnvironmentVariable("FLUZZ_SETTINGS_URL", QStringLiteral(FLUZZ_SETTINGS_URL))) {}

const Setting& SettingService::setting() const {
  if (!_setting) throw std::logic_error("SettingService is read before initialize()");
  return *_setting;
}

QCoro::Task<> SettingService::initialize() {
  if (_setting) throw std::logic_error("SettingService.initialize: the settings are already loaded");
  (void)settingMode();  // the only mode reads the public document

  // Stays empty only when the file is missing or can't be opened or read by exception. An existing
  // but empty file gives an engaged, empty text, which fails to parse and throws instead of
  // starting the download.
  std::optional<QByteArray> localText;
  try {
    const QString path = applicationSupportDirectory() + QStringLiteral("/appsettings.json");
    LogNotifier::instance().log(path);
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly)) localText = file.readAll();
  } catch (...) {
    localText.reset();
  }

  if (localText) {
    nlohmann::json document;
    try {
      document = nlohmann::json::parse(localText->constData(), localText->constData() + localText->size());
    } catch (const nlohmann::json::exception& e) {
      throw FormatError(std::string("appsettings.json is not JSON: ") + e.what());
    }
    // Assigned only once fromDocument() has returned, so a rejected document leaves the service
    // uninitialized and initialize() may be called again.
    _setting = Setting::fromDocument(document);
    co_return;
  }

  const std::optional<nlohmann::json> remote = co_await JsonUtils::downloadJson(_remoteUrl);
  // The default Setting counts as loaded too: getters work from here on and another initialize()
  // throws.
  _setting = remote ? Setting::fromDocument(*remote) : Setting{};
}

QString SettingService::codeVer() const {
  const QString v = clientVersion();
  const qsizetype dot = v.indexOf(QLatin1Char('.'));
  // "3.12.1" gives "3", "3" stays "3", and ".5" gives an empty string.
  return dot < 0 ? v : v.left(dot);
}

QString SettingService::tableUrl(const char* file) const {
  return setting().tablePath + setting().tableVer + QString::fromLatin1(file);
}

QString SettingService::archiveUrl() const {
  return setting().addressablePath + setting().addressableVer + QStringLiteral("/spine.zip");
}

QCoro::Task<HttpBytesResponse> SettingService::downloadAndExtractZIP(
    std::function<void(qint64, qint64)> onProgress) {
  auto& log = LogNotifier::instance();
  log.log(QStringLiteral("開始下載遊戲資源..."));
  const QString url = archiveUrl();
  log.log(QStringLiteral("資源檔位址:") + url);

  QNetworkAccessManager client;
  QNetworkRequest request{QUrl(url)};
  // A server that stops sending does not hold the start-up forever.
  request.setTransferTimeout(_archiveStallMs);
  // Must be declared after client so that it is destroyed first: the manager is the reply's parent
  // and would otherwise delete it as well.
  std::unique_ptr<QNetworkReply> reply(client.get(request));
  const qint64 maxBytes = _maxArchiveBytes;
  bool tooLarge = false;
  QNetworkReply* r = reply.get();
  QObject::connect(r, &QNetworkReply::downloadProgress, r,
                   [&onProgress, &tooLarge, r, maxBytes](qint64 received, qint64 total) {
                     // total is -1 while the length is unknown, so the received count is tested
                     // too; an announced length over the limit ends the download early. Exactly
                     // maxBytes still passes.
                     if (received > maxBytes || total > maxBytes) {
                       tooLarge = true;
                       r->abort();
                       return;
                     }
                     if (onProgress) onProgress(received, total);
                   });
  if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();

  // Tested before the error code, because abort() also leaves OperationCanceledError and would be
  // reported as a stall.
  if (tooLarge) {
    log.log(QStringLiteral("下載遊戲資源失敗: 檔案過大"));
    throw std::runtime_error(
        QStringLiteral("the archive is larger than %1 MB").arg(maxBytes / (1024 * 1024)).toStdString());
  }
  if (reply->error() == QNetworkReply::OperationCanceledError ||
      reply->error() == QNetworkReply::TimeoutError) {
    log.log(QStringLiteral("下載遊戲資源失敗: 伺服器沒有回應"));
    // Dividing by 1000.0 keeps fractions: 250 ms reads as 0.25 s.
    throw std::runtime_error(QStringLiteral("the archive download stalled (nothing received for %1 s)")
                                 .arg(_archiveStallMs / 1000.0)
                                 .toStdString());
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a status no HTTP answer arrived, so only the transport error can explain the failure.
  if (!status.isValid()) throw std::runtime_error(reply->errorString().toStdString());
  const int code = status.toInt();
  if (code != 200) {
    log.log(QStringLiteral("下載遊戲資源失敗:%1").arg(code));
    throw std::runtime_error(QStringLiteral("下載失敗，HTTP 狀態碼：%1").arg(code).toStdString());
  }
  log.log(QStringLiteral("下載遊戲資源完成"));
  co_return HttpBytesResponse{code, reply->readAll()};
}

}  // namespace fluzz
