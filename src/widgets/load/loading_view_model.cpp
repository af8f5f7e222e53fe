/*
 * Runs the start-up checks as one chain of coroutines and ends in an exit, a closed window or a
 * change of page. The run first rules out a missing connection and maintenance, then compares
 * program versions, then brings the archive folder up to date, and only then navigates. Each step
 * hands its outcome to the next through its return value, while failures of the archive step
 * travel as exceptions up to the one place that shows them. All steps share a liveness flag,
 * tested after each await that is followed by use of the model.
 */
#include "widgets/load/loading_view_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "notifier/log_notifier.h"
#include "pane_control/pane_control.h"
#include "service/app_settings.h"
#include "service/conststring_service.h"
#include "service/setting_service.h"
#include "service/shared_preferences_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/error_record.h"
#include "utils/get_lang_text.h"
#include "utils/log.h"
#include "utils/singleton.h"
#include "utils/version_compare.h"
#include "utils/zip_archive.h"

#ifndef FLUZZ_DEFAULT_UPDATE_FEED
#define FLUZZ_DEFAULT_UPDATE_FEED "http://127.0.0.1:8080/update/appcast.xml"
#endif

namespace fluzz {

namespace {
// Holds the version of the last archive that was unpacked completely, not merely downloaded.
const QString kArchiveVersionKey = QStringLiteral("addressableVer");
}

QUrl LoadingViewModel::defaultUpdateFeed() {
  return QUrl(QStringLiteral(FLUZZ_DEFAULT_UPDATE_FEED));
}

QString LoadingViewModel::networkErrorMessage() {
  return QStringLiteral("網路連線異常，請確認網路狀況。\nNetwork disconnect");
}

LoadingViewModel::LoadingViewModel(Delegate delegate, QString supportDir, QString programVersion,
                                   AllServices& services)
    : FluzzViewModel(services),
      _delegate(std::move(delegate)),
      _supportDir(std::move(supportDir)),
      _programVersion(std::move(programVersion)),
      _startTime(Clock::instance().nowMs()),
      _conststringEmpty(Singleton::getInstance<ConststringService>().conststringIsEmpty()) {
  log(QStringLiteral("開始 Loading..."));
  std::weak_ptr<bool> alive = _alive;
  // The zero timer lets the owner finish building and subscribe before the first message changes.
  // The timer holds only a weak pointer, so a model destroyed before that turn never starts its
  // run.
  QTimer::singleShot(0, [this, alive] {
    if (auto flag = alive.lock()) fireAndForget(run(flag));
  });
}

LoadingViewModel::~LoadingViewModel() {
  *_alive = false;
}

void LoadingViewModel::log(const QString& line) {
  LogNotifier::instance().log(line);
}

void LoadingViewModel::setLoadingMessage(const QString& message) {
  // Setting the same text again must not wake the listeners, which lay out the screen anew.
  if (_loadingMessage == message) return;
  _loadingMessage = message;
  notifyListeners();
}

bool LoadingViewModel::shouldUpdateVersions(const QString& current, const QString& latest) {
  // Equal versions count as up to date: "1" against "2" gives true, "2" against "2" and "3"
  // against "2" give false.
  const int order = compareVersions(current, latest);
  if (order < 0) {
    logConsole(QStringLiteral("API 回傳的版本較新"));
    return true;
  }
  if (order > 0) {
    logConsole(QStringLiteral("目前應用程式版本較新"));
    return false;
  }
  logConsole(QStringLiteral("目前應用程式版本與 API 回傳的版本相同"));
  return false;
}

qint64 LoadingViewModel::remainingDisplayMs() {
  qint64 remaining = _minimumDisplayMs + _startTime - Clock::instance().nowMs();
  // Started at 10000 and asked at 15000, the minimum of 2000 leaves -3000; it grows to 4000
  // (-1000), then 6000, and 1000 ms is returned. The grown minimum is kept for later calls.
  while (remaining < 0) {
    log(QStringLiteral("正在讀取中...."));
    _minimumDisplayMs += kDisplayStepMs;
    remaining = _minimumDisplayMs + _startTime - Clock::instance().nowMs();
  }
  log(QStringLiteral("讀取結束"));
  return remaining;
}

QCoro::Task<> LoadingViewModel::calculateRecursiveDelay() {
  // The wait is at most one 2000 ms step as long as the clock does not run backwards, so it fits
  // an int.
  co_await delayMs(static_cast<int>(remainingDisplayMs()));
}

QCoro::Task<> LoadingViewModel::run(std::shared_ptr<bool> alive) {
  SettingService& settings = Singleton::getInstance<SettingService>();
  log(QStringLiteral("開始初始化"));
  // An empty account server address is read as a failed connection, as is the constant-string
  // state sampled at construction; a later load does not change that second answer.
  if (settings.accountServerUrl().isEmpty() || _conststringEmpty) {
    log(QStringLiteral("網路連線異常"));
    co_await _delegate.showLoadError(networkErrorMessage());
    if (!*alive) co_return;
    // Set before the callback, so isFinished() already holds when the window starts to close.
    _finished = true;
    _delegate.closeWindow();
    co_return;
  }
  if (settings.status() == 0) {
    log(QStringLiteral("伺服器維修"));
    co_await _delegate.showLoadError(getLangText(QStringLiteral("ServerMaintainAnnouncement")));
    if (!*alive) co_return;
    _finished = true;
    _delegate.exitProcess(0);
    co_return;
  }
  // Unlike the two cases above, an announcement does not end the start: once it is confirmed the
  // checks go on.
  if (!getLangText(QStringLiteral("NormalAnnouncement")).isEmpty()) {
    log(QStringLiteral("取得語系異常"));
    co_await _delegate.showLoadError(getLangText(QStringLiteral("NormalAnnouncementTitle")) +
                                     QStringLiteral("\n ") +
                                     getLangText(QStringLiteral("NormalAnnouncement")));
    if (!*alive) co_return;
  }
  const bool obsolete = co_await checkShouldUpgrade(alive);
  // The two results have opposite senses: true from the upgrade check stops the run, while true
  // from the archive step lets it continue. The flag is tested first, since a dead model's result
  // means nothing.
  if (!*alive || obsolete) co_return;
  const bool ready = co_await downloadSpines(alive);
  if (!*alive || !ready) co_return;
  toSelectLang();
}

QCoro::Task<bool> LoadingViewModel::checkShouldUpgrade(std::shared_ptr<bool> alive) {
  SettingService& settings = Singleton::getInstance<SettingService>();
  // Only the first component counts, so "0.1.0" is compared as "0" and a change in the later
  // components alone never forces an update.
  const QString local = _programVersion.section(QLatin1Char('.'), 0, 0);
  const QString remote = settings.codeVer();
  log(QStringLiteral("開始主程式更新檢查..."));
  log(QStringLiteral("目前程式版本號:") + local);
  log(QStringLiteral("最新程式版本號:") + remote);
  bool obsolete = false;
  try {
    obsolete = shouldUpdateVersions(local, remote);
  } catch (const std::invalid_argument& e) {
    // A version we cannot read must not lock anyone out: the check is skipped.
    recordError(e);
    co_return false;
  }
  if (!obsolete) co_return false;
  log(QStringLiteral("更新主程式"));
  const std::optional<QString> feed = settings.updateUrl();
  _delegate.checkForUpdates(feed && !feed->isEmpty() ? QUrl(*feed) : defaultUpdateFeed());
  try {
    // Lowered, so the update's browser window can come in front of ours.
    co_await PaneControl::setWindowLevelToHigh(false);
  } catch (...) {
    // Failing to lower the window is only recorded; the user must still get the message that this
    // version is too old.
    recordError(std::current_exception());
  }
  if (!*alive) co_return true;
  co_await _delegate.showLoadError(getLangText(QStringLiteral("ClientVersionObsoleteAnnouncement")));
  if (!*alive) co_return true;
  _finished = true;
  _delegate.exitProcess(0);
  co_return true;
}

QCoro::Task<bool> LoadingViewModel::downloadSpines(std::shared_ptr<bool> alive) {
  SettingService& settings = Singleton::getInstance<SettingService>();
  log(QStringLiteral("開始資料檔檢查..."));
  const QString folder = _supportDir + QStringLiteral("/spine");
  const bool folderExists = QFileInfo(folder).isDir();
  log(QStringLiteral("取得資料檔路徑:") + folder);
  log(QStringLiteral("己有此資料夾:") + (folderExists ? QStringLiteral("true") : QStringLiteral("false")));
  logConsole(QStringLiteral("Version:") + settings.clientVersion());
  // The try holds one await and no return: GCC 12 releases coroutine locals twice when a
  // coroutine returns from inside a try block that awaits.
  std::exception_ptr failure;
  try {
    co_await updateArchive(alive, folderExists);
  } catch (...) {
    failure = std::current_exception();
  }
  // The flag comes before the failure, because reporting the failure already touches the model.
  if (!*alive) co_return false;
  if (failure) {
    logConsole(QStringLiteral("下載和解壓縮過程中出現錯誤：") + errorText(failure));
    setLoadingMessage(QStringLiteral("下載和解壓縮過程中出現錯誤"));
    recordError(failure);
    co_await _delegate.showLoadError(networkErrorMessage());
    if (!*alive) co_return false;
    _finished = true;
    _delegate.closeWindow();
    co_return false;
  }
  setLoadingMessage(QStringLiteral("開始載入遊戲..."));
  // Only the successful path waits out the minimum display time; a failure shows its dialog at
  // once.
  co_await calculateRecursiveDelay();
  if (!*alive) co_return false;
  log(QStringLiteral("己完成下載"));
  co_return true;
}

QCoro::Task<> LoadingViewModel::updateArchive(std::shared_ptr<bool> alive, bool folderExists) {
  SettingService& settings = Singleton::getInstance<SettingService>();
  SharedPreferencesService& prefs = Singleton::getInstance<SharedPreferencesService>();
  const std::optional<QString> stored = co_await prefs.getString(kArchiveVersionKey);
  if (!*alive) co_return;
  const QString archiveVersion = settings.addressableVer();
  log(QStringLiteral("本地資料版號: ") + stored.value_or(QStringLiteral("null")));
  log(QStringLiteral("伺服器資料版號:") + archiveVersion);
  setLoadingMessage(QStringLiteral("檢查版號"));
  // Skipping the download needs all three: a stored version, one not older than the server's, and
  // an existing folder. With "3" stored and "3" on the server, a deleted folder still brings a new
  // download.
  if (stored && !shouldUpdateVersions(*stored, archiveVersion) && folderExists) co_return;
  log(QStringLiteral("開始下載資料"));
  setLoadingMessage(QStringLiteral("開始下載檔案..."));
  // A named callback: GCC 12 destroys a lambda temporary inside a co_await expression twice
  // (here it held a copy of the flag, which was then released twice).
  std::function<void(qint64, qint64)> progress = [this, alive](qint64 received, qint64 total) {
    if (!*alive) return;
    // Whole units of 1024 bytes are shown: 1536000 of 3072000 bytes reads "1500 / 3000 K". Without
    // a known total only the received part appears.
    setLoadingMessage(total > 0 ? QStringLiteral("%1 / %2 K").arg(received / 1024).arg(total / 1024)
                                : QStringLiteral("%1 K").arg(received / 1024));
  };
  const HttpBytesResponse response = co_await settings.downloadAndExtractZIP(progress);
  if (!*alive) co_return;
  extractArchive(response.data);
  // Must follow the extraction, which throws on failure: the old version then stays stored and the
  // next start tries again.
  prefs.setString(kArchiveVersionKey, archiveVersion);
  log(QStringLiteral("更新本地遊戲版號:") + archiveVersion);
}

void LoadingViewModel::extractArchive(const QByteArray& bytes) {
  const QString zipPath = _supportDir + QStringLiteral("/spine.zip");
  const QString target = _supportDir + QStringLiteral("/spine");
  try {
    QDir().mkpath(_supportDir);
    log(QStringLiteral("寫入zip:") + zipPath);
    {
      QFile out(zipPath);
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
          !out.flush()) {
        throw std::runtime_error(("cannot write " + zipPath).toStdString());
      }
    }
    log(QStringLiteral("寫入zip成功:") + zipPath);
    setLoadingMessage(QStringLiteral("下載完成..."));
    log(QStringLiteral("原資料夾位置:") + target);
    // Unpacked beside the old folder first, which is replaced only when everything is out: a
    // broken archive leaves the pets of the last good one.
    QTemporaryDir staging(_supportDir + QStringLiteral("/spine-unpacking-XXXXXX"));
    if (!staging.isValid())
      throw std::runtime_error(("cannot create a folder in " + _supportDir).toStdString());
    log(QStringLiteral("解壓縮 ZIP 檔案:") + zipEntryNames(zipPath).join(QStringLiteral(", ")));
    setLoadingMessage(QStringLiteral("處裡中..."));
    log(QStringLiteral("檔案寫入資料夾:") + _supportDir);
    const QStringList skipped = unpackZip(zipPath, staging.path(), UnsafeZipEntries::skip);
    for (const QString& name : skipped) log(QStringLiteral("略過資料夾外的項目:") + name);
    const QString unpacked = staging.path() + QStringLiteral("/spine");
    if (!QFileInfo(unpacked).isDir()) QDir().mkpath(unpacked);  // an archive without the folder
    // The old folder has to go first, since a rename onto an existing folder generally fails.
    if (QFileInfo::exists(target)) {
      log(QStringLiteral("刪除舊資源:") + target);
      if (!QDir(target).removeRecursively())
        throw std::runtime_error(("cannot delete " + target).toStdString());
    }
    if (!QDir().rename(unpacked, target))
      throw std::runtime_error(("cannot move the new " + target).toStdString());
    QFile::remove(zipPath);
    log(QStringLiteral("刪除zip檔完成"));
    logConsole(QStringLiteral("檔案下載並解壓縮完成"));
    setLoadingMessage(QStringLiteral("更新完成"));
  } catch (...) {
    const auto failure = std::current_exception();
    QFile::remove(zipPath);
    log(QStringLiteral("下載或壓縮過程失敗:") + errorText(failure));
    setLoadingMessage(QStringLiteral("更新失敗"));
    recordError(failure);
    // Rethrown so that updateArchive skips storing the version and downloadSpines shows the dialog
    // and ends the start.
    throw;
  }
}

void LoadingViewModel::toSelectLang() {
  const QString lang = Singleton::getInstance<AppSettings>().lang();
  log(QStringLiteral("開始選擇語系"));
  log(QStringLiteral("目前語系:") + lang);
  _finished = true;
  // An empty stored language means none was chosen yet, which leads to the language choice.
  _delegate.navigate(lang.isEmpty());
}

}  // namespace fluzz
