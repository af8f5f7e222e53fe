/*
 * Copies a preferences file into the backup directory under a time-stamped name, checks that the
 * copy is JSON, and then deletes the oldest copies beyond the limit. The public coroutines contain
 * no co_await, so their disk work runs on the calling thread and blocks it. The sorting and
 * deleting rely on the time stamp in the file name, not on file dates. Standard exceptions are
 * caught and end as log lines with a false or empty outcome.
 */
#include "service/backup/preferences_backup_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "service/preferences/preferences_store.h"
#include "utils/clock.h"
#include "utils/file_path.h"
#include "utils/log.h"

namespace fluzz {
namespace {

// Nothing is put between the time and the text, so callers begin their text with a space.
void line(const QString& text) {
  logNamed(QStringLiteral("SharedPreferences"),
           PreferencesBackupManager::_formatTime(Clock::instance().now()) + text);
}

// The suffix test also leaves out a leftover "backup_....json.tmp", so an unfinished copy is
// neither listed nor counted among the ten.
bool isBackupName(const QString& path) {
  return path.contains(QStringLiteral("backup_")) &&
         (path.endsWith(QStringLiteral(".plist")) || path.endsWith(QStringLiteral(".json")));
}

}  // namespace

QCoro::Task<bool> PreferencesBackupManager::createBackup(QString file) {
  try {
    if (!QFileInfo::exists(file)) {
      line(QStringLiteral(" 來源檔案不存在，跳過備份"));
      co_return false;
    }
    // Any source that does not end in .plist gets a .json copy, whatever its own suffix is.
    const QString ext =
        file.endsWith(QStringLiteral(".plist")) ? QStringLiteral(".plist") : QStringLiteral(".json");
    const QString backupPath =
        _backupDir + QStringLiteral("/backup_") + QString::number(Clock::instance().nowMs()) + ext;

    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) throw std::runtime_error(source.errorString().toStdString());
    const QByteArray bytes = source.readAll();
    source.close();
    // The copy goes through a temporary file and a rename too, so an interrupted copy never
    // leaves a half-written file under a backup's name. Unlike the preferences file itself it
    // is not synced to the disk: a backup lost to a power cut costs nothing, a sync per write
    // costs milliseconds.
    const QString temporary = backupPath + QStringLiteral(".tmp");
    {
      // The inner block closes the file before the rename, so buffered bytes are written out
      // first.
      QFile out(temporary);
      // A short write counts as a failure just like a failed open, and the partial temporary file
      // is removed.
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        out.remove();
        throw std::runtime_error("cannot write " + backupPath.toStdString());
      }
    }
    std::error_code renameError;
    // The temporary file lies in the same directory as its final name, so the rename need not
    // cross file systems. The error_code form does not throw on a failed rename, which leaves room
    // to delete the temporary file first.
    std::filesystem::rename(fileSystemPath(temporary), fileSystemPath(backupPath), renameError);
    if (renameError) {
      QFile::remove(temporary);
      throw std::runtime_error("cannot write " + backupPath.toStdString() + ": " + renameError.message());
    }

    // Old backups are cleared only once the new copy has proved valid, so a bad copy cannot push
    // out a good one.
    if (validate(backupPath)) {
      cleanOldBackups();
      line(QStringLiteral(" 備份成功: ") + backupPath);
      co_return true;
    }
    line(QStringLiteral(" 備份驗證失敗，刪除無效備份"));
    QFile::remove(backupPath);
    co_return false;
  } catch (const std::exception& e) {
    line(QStringLiteral(" 創建備份失敗: ") + QString::fromUtf8(e.what()));
    co_return false;
  }
}

QCoro::Task<bool> PreferencesBackupManager::isValidBackup(QString file) {
  co_return validate(file);
}

bool PreferencesBackupManager::validate(const QString& file) const {
  try {
    if (!QFileInfo::exists(file)) return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
      line(QStringLiteral(" JSON 格式無效: ") + f.errorString());
      return false;
    }
    const QByteArray text = f.readAll();
    // An empty file is rejected without a log line.
    if (text.isEmpty()) return false;
    // Checking without building the document is cheap; only a bad text is parsed again,
    // for the reason in the log line.
    if (nlohmann::json::accept(text.constData(), text.constData() + text.size())) return true;
    try {
      // Expected to throw, since accept() has just refused the same text; the exception supplies
      // the position and reason.
      const auto parsed = nlohmann::json::parse(text.constData(), text.constData() + text.size());
      (void)parsed;
    } catch (const nlohmann::json::exception& e) {
      line(QStringLiteral(" JSON 格式無效: ") + QString::fromUtf8(e.what()));
    }
    return false;
  } catch (const std::exception& e) {
    line(QStringLiteral(" 驗證備份失敗: ") + QString::fromUtf8(e.what()));
    return false;
  }
}

QCoro::Task<QStringList> PreferencesBackupManager::getBackupFiles() {
  co_return backupFiles();
}

QStringList PreferencesBackupManager::backupFiles() const {
  QDir dir(_backupDir);
  if (!dir.exists()) return {};
  QStringList found;
  // Symbolic links are left out, so cleaning never picks one for deletion; hidden files are
  // included.
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
    const QString path = info.filePath();
    if (isBackupName(path)) found << path;
  }
  // Descending text order means newest first as long as the stamps have equally many digits:
  // "backup_1700000000000" sorts ahead of "backup_1699999999999".
  std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a > b; });
  return found;
}

QCoro::Task<> PreferencesBackupManager::_cleanOldBackups() {
  cleanOldBackups();
  co_return;
}

void PreferencesBackupManager::cleanOldBackups() const {
  try {
    const QStringList files = backupFiles();
    if (files.size() <= kKeep) return;
    QStringList deleted;
    QStringList failed;
    // The list is newest first, so everything from index 10 on is surplus: of 12 backups, those at
    // 10 and 11 go.
    for (qsizetype i = kKeep; i < files.size(); ++i) {
      const QString& path = files[i];
      const std::filesystem::path fsPath = fileSystemPath(path);
      // With an error_code, trouble with one file is logged and the loop carries on with the next.
      std::error_code ec;
      const bool exists = std::filesystem::exists(fsPath, ec);
      if (ec) {
        line(QStringLiteral(" 檢查檔案存在性失敗: ") + path + QStringLiteral(", 錯誤: ") +
             QString::fromStdString(ec.message()));
        continue;
      }
      if (!exists) {
        line(QStringLiteral(" 跳過不存在的檔案: ") + path);
        continue;
      }
      // A false result without an error means the file vanished after the check above. That case,
      // like ENOENT, counts as neither deleted nor failed.
      const bool removed = std::filesystem::remove(fsPath, ec);
      if (!ec && removed) {
        deleted << path;
        line(QStringLiteral(" 成功刪除檔案: ") + path);
      } else if ((!ec && !removed) || ec.value() == ENOENT) {
        line(QStringLiteral(" 檔案在刪除時已不存在: ") + path);
      } else {
        failed << path;
        line(QStringLiteral(" 刪除檔案失敗: ") + path + QStringLiteral(", 錯誤: ") +
             QString::fromStdString(ec.message()));
      }
    }
    if (!deleted.isEmpty()) line(QStringLiteral(" 清理完成: 成功刪除 %1 個檔案").arg(deleted.size()));
    if (!failed.isEmpty()) line(QStringLiteral(" 清理完成: %1 個檔案刪除失敗").arg(failed.size()));
  } catch (const std::exception& e) {
    line(QStringLiteral(" 清理舊備份過程發生錯誤: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace fluzz
