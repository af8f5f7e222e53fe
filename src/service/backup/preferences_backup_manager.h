#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace fluzz {

// Dated copies of the preferences file: "backup_<local ms since epoch>.json" (".plist" when
// the source is a .plist) directly in the backup directory. Every copy is checked right after
// it is made, an unusable one is deleted at once, and only the ten newest are kept. Nothing
// reads them back; they are for support and manual recovery. Never fails towards its caller:
// every problem becomes a "SharedPreferences" log line that starts with the local "HH:mm:ss".
class PreferencesBackupManager {
 public:
  static constexpr int kKeep = 10;

  explicit PreferencesBackupManager(QString backupDir) : _backupDir(std::move(backupDir)) {}

  // True when a valid copy of `file` was made.
  QCoro::Task<bool> createBackup(QString file);
  // True when `file` exists, is not empty and parses as JSON (any JSON value).
  QCoro::Task<bool> isValidBackup(QString file);
  // The backups, newest first (by full path, descending); empty when the directory is missing.
  QCoro::Task<QStringList> getBackupFiles();
  // Deletes all but the ten newest backups.
  QCoro::Task<> _cleanOldBackups();

  static QString _formatTime(const QDateTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

  const QString& backupDir() const { return _backupDir; }

 private:
  bool validate(const QString& file) const;
  QStringList backupFiles() const;
  void cleanOldBackups() const;

  QString _backupDir;
};

}  // namespace fluzz
