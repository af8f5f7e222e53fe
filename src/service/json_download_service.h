#pragma once

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "utils/change_notifier.h"

namespace fluzz {

// The failure of a start-up download ("network error"): the start screen turns it into the
// network error message.
class NetworkError : public std::runtime_error {
 public:
  NetworkError() : std::runtime_error("network error") {}
};

// The shared downloader of JSON documents (remote settings, catalogs, achievement catalog),
// with its own HTTP client: 10 s to connect and 10 s without data while receiving, no base
// address, redirects followed. Observable: `message()` is empty until a download gets an error
// answer, then "下載錯誤: " + the last segment of the failed address's path; the start screen
// shows it.
class JsonDownloadService : public ChangeNotifier {
 public:
  using Progress = std::function<void(double fraction)>;

  static JsonDownloadService& instance();

  // GETs `url`. 200 → the decoded body. Another 2xx answer → logs "下載 JSON 文件失敗。錯誤碼: "
  // + status and gives none. An error status, a time-out, a transport failure or a body that
  // is not JSON → logs the cause and throws NetworkError. `onProgress` receives
  // received ÷ total whenever the total is known.
  QCoro::Task<std::optional<nlohmann::json>> downloadJson(QString url, Progress onProgress = {});

  const QString& message() const { return _message; }

  // Connection and receive time-out in milliseconds; the start-up value is 10000. Tests shorten it.
  void setTimeoutMs(int ms) { _timeoutMs = ms; }
  // Documents larger than this are refused (NetworkError); tests make it small.
  static constexpr qint64 kMaxDocumentBytes = 16LL * 1024 * 1024;
  void setMaxDocumentBytes(qint64 bytes) { _maxBytes = bytes; }
  int timeoutMs() const { return _timeoutMs; }

  JsonDownloadService();
  ~JsonDownloadService() override;

 private:
  void setMessage(QString message);

  std::unique_ptr<QNetworkAccessManager> _client;
  QString _message;
  int _timeoutMs = 10000;
  qint64 _maxBytes = kMaxDocumentBytes;
};

}  // namespace fluzz
