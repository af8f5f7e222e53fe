#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "model/setting.h"

// The fixed address of the remote settings document; a build setting. The default is the
// reference server on this machine, so a local set-up runs without editing anything.
#ifndef FLUZZ_SETTINGS_URL
#define FLUZZ_SETTINGS_URL "http://127.0.0.1:8080/settings.json"
#endif

namespace fluzz {

// The start mode; the settings service reads it when it initialises.
SettingServiceMode& settingMode();

// The answer to the skeleton archive request: HTTP status and the body bytes.
struct HttpBytesResponse {
  int statusCode = 0;
  QByteArray data;
};

// The remote settings: server addresses, catalog and archive locations and versions, client
// version, status and update address. Obtained from the type registry.
class SettingService {
 public:
  SettingService();
  SettingService(const SettingService&) = delete;
  SettingService& operator=(const SettingService&) = delete;

  // Uses <application support directory>/appsettings.json when it exists and can be read;
  // otherwise downloads the remote document; when that gives nothing, the default Setting.
  // A local text or downloaded document that is not JSON, has no "Public" array, or whose
  // first element breaks a rule throws that error (no fallback). A second successful load is
  // a programming error (std::logic_error).
  QCoro::Task<> initialize();
  bool isInitialized() const { return _setting.has_value(); }

  const Setting& setting() const;
  QString accountServerUrl() const { return setting().accountServerUrl; }
  QString gameServerUrl() const { return setting().gameServerUrl; }
  QString clientVersion() const { return setting().clientVersion; }
  QString addressableVer() const { return setting().addressableVer; }
  qint64 status() const { return setting().status; }
  std::optional<QString> updateUrl() const { return setting().updateUrl; }
  QString gameAchievementWebUrl() const { return setting().gameAchievementWebUrl; }
  // The part of the client version before its first ".".
  QString codeVer() const;

  // Catalog addresses: table path + table version + file name.
  QString constStringUrl() const { return tableUrl("/conststring.json"); }
  QString nameUrl() const { return tableUrl("/Fluzz_Name.json"); }
  QString infoUrl() const { return tableUrl("/Fluzz_Info.json"); }
  QString actionUrl() const { return tableUrl("/Fluzz_Action.json"); }
  QString upgradeSetUrl() const { return tableUrl("/Fluzz_UpgradeSet.json"); }
  QString gameParamsUrl() const { return tableUrl("/Game_Parameter.json"); }
  QString gameTimeUrl() const { return tableUrl("/Game_Time.json"); }
  QString gameAchievementUrl() const { return tableUrl("/Game_Achievement.json"); }
  // AddressablePath + AddressableVer + "/spine.zip".
  QString archiveUrl() const;

  // GETs the skeleton archive with a fresh client, reporting (received, total) bytes. Status
  // 200 gives the response; another status throws "下載失敗，HTTP 狀態碼：" + status; a
  // transport failure throws the client's error text. A server that sends nothing for
  // archiveStallMs(), or an archive larger than maxArchiveBytes(), ends the download with an
  // error saying so.
  QCoro::Task<HttpBytesResponse> downloadAndExtractZIP(std::function<void(qint64, qint64)> onProgress = {});
  static constexpr qint64 kMaxArchiveBytes = 256LL * 1024 * 1024;
  static constexpr int kArchiveStallMs = 30000;
  qint64 maxArchiveBytes() const { return _maxArchiveBytes; }
  int archiveStallMs() const { return _archiveStallMs; }
  // Tests use small limits.
  void setArchiveLimits(qint64 maxBytes, int stallMs) {
    _maxArchiveBytes = maxBytes;
    _archiveStallMs = stallMs;
  }

  // The remote document's address: the environment's FLUZZ_SETTINGS_URL, else the build
  // setting FLUZZ_SETTINGS_URL, unless replaced here (tests, tools).
  const QString& remoteSettingsUrl() const { return _remoteUrl; }
  void setRemoteSettingsUrl(QString url) { _remoteUrl = std::move(url); }

 private:
  QString tableUrl(const char* file) const;

  std::optional<Setting> _setting;
  QString _remoteUrl;
  qint64 _maxArchiveBytes = kMaxArchiveBytes;
  int _archiveStallMs = kArchiveStallMs;
};

}  // namespace fluzz
