#pragma once

#include <cxxabi.h>
#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

#include "service/backup/preferences_backup_manager.h"
#include "service/preferences/preferences_path_provider.h"
#include "service/preferences/preferences_store.h"

namespace fluzz {

// A stored preference of another kind than the getter asked for.
class PreferenceTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value type the preferences cannot hold; the message is "不支援的數據類型：" + the type name.
class UnsupportedOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// All state kept between runs, in the one preferences file (see PreferencesStore). A set takes
// effect in memory at once (every getter sees it) and goes into one first-in first-out queue
// for the file. The queue is worked off on the next turn of the event loop, so all the sets of
// one turn reach the file in ONE rewrite (with one backup): values reach the file in the order
// they were asked for and the last set of a key wins. After every successful rewrite, and once
// at start, the file is backed up. Setting is therefore cheap (no disk work on the caller's
// path); the rewrite, with its sync to the disk, runs once per turn that set anything.
//
// Nothing queued is lost at a normal exit: flush() writes at once, and it runs when the
// application is about to quit and when the service is destroyed. A crash or kill loses at most
// the sets not yet rewritten: those of the current turn (their rewrite is posted, not run), or
// those of the rewrite it interrupts. The file itself stays whole and holds the state after
// some prefix of the sets, as every rewrite replaces it atomically.
// Diagnostic lines go to the log name "SharedPreferences". Single-threaded (the event loop).
class SharedPreferencesService : public QObject {
  Q_OBJECT

 public:
  SharedPreferencesService();
  ~SharedPreferencesService() override;
  SharedPreferencesService(const SharedPreferencesService&) = delete;
  SharedPreferencesService& operator=(const SharedPreferencesService&) = delete;

  // Creates the backup and file directories, reads the file, makes the start backup. Must
  // complete before any other call. A file that is not JSON fails it (and it logs
  // "初始化失敗: " + error). Calling it again writes what is queued, then starts over from the
  // file (tests use this). Once initialised, the store flushes when the application quits.
  QCoro::Task<> initialize();
  bool isInitialized() const { return _store != nullptr; }

  // The stored value, or none when absent; a value of another kind throws PreferenceTypeError.
  QCoro::Task<std::optional<QString>> getString(QString key);
  QCoro::Task<std::optional<bool>> getBool(QString key);
  QCoro::Task<std::optional<qint64>> getInt(QString key);
  // A fresh copy.
  QCoro::Task<std::optional<QStringList>> getStringList(QString key);

  // Set the value in memory and queue the file write; returns at once. The write happens on a
  // later turn of the event loop (or at flush()), in queue order.
  void setString(const QString& key, const QString& value) { setValue(key, value); }
  void setBool(const QString& key, bool value) { setValue(key, value); }
  void setInt(const QString& key, qint64 value) { setValue(key, value); }
  void setStringList(const QString& key, const QStringList& value) { setValue(key, value); }

  // T is an integer type, bool, QString or QStringList; any other T throws UnsupportedOperation
  // at once and queues nothing.
  template <typename T>
  void setValue(const QString& key, const T& value);

  // Writes everything queued now, synchronously: one rewrite, its backup, one report per set.
  // Nothing to do when the queue is empty. Called inside a write (from the write observer) it
  // returns at once: the running write goes on with what was queued since before it returns.
  void flush();

  // Completes when the queue is empty and no write runs.
  QCoro::Task<> whenIdle();
  bool isProcessing() const { return _processing; }
  // Sets not yet taken by a write (a running write has taken its whole batch).
  size_t pendingWrites() const { return _queue.size(); }

  const PreferencesPathProviderBase& pathProvider() const { return *_pathProvider; }
  PreferencesBackupManager* backupManager() const { return _backupManager.get(); }

  // The result of every finished set (true, false or an error): each set of a coalesced batch is
  // reported, in queue order, with the result of the one rewrite that carried it. For tests and
  // diagnostics; not called from the destructor.
  using WriteObserver = std::function<void(const QString& key, bool ok, std::exception_ptr error)>;
  void setWriteObserver(WriteObserver observer) { _writeObserver = std::move(observer); }

 Q_SIGNALS:
  void idle();

 private:
  template <typename T>
  static QString typeName();

  void enqueue(const QString& key, nlohmann::json value);
  void scheduleWrite();
  void writeQueued();
  void writeQueuedGuarded();
  void backupAfterWrite();
  QCoro::Task<> createBackup();
  PreferencesStore& store() const;
  const nlohmann::json* lookup(const QString& key) const;

  std::unique_ptr<PreferencesPathProviderBase> _pathProvider;
  std::unique_ptr<PreferencesBackupManager> _backupManager;
  std::unique_ptr<PreferencesStore> _store;
  // The keys of the sets not yet written, in the order asked; the values are in the store.
  std::deque<QString> _queue;
  bool _processing = false;
  bool _writeScheduled = false;
  QPointer<QCoreApplication> _flushesOnQuitOf;
  WriteObserver _writeObserver;
};

template <typename T>
QString SharedPreferencesService::typeName() {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(T).name());
  std::free(demangled);
  return name;
}

template <typename T>
void SharedPreferencesService::setValue(const QString& key, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    enqueue(key, nlohmann::json(value));
  } else if constexpr (std::is_integral_v<T>) {
    enqueue(key, nlohmann::json(static_cast<std::int64_t>(value)));
  } else if constexpr (std::is_same_v<T, QString>) {
    enqueue(key, nlohmann::json(value.toStdString()));
  } else if constexpr (std::is_same_v<T, QStringList>) {
    nlohmann::json list = nlohmann::json::array();
    for (const QString& s : value) list.push_back(s.toStdString());
    enqueue(key, std::move(list));
  } else {
    throw UnsupportedOperation((QStringLiteral("不支援的數據類型：") + typeName<T>()).toStdString());
  }
}

}  // namespace fluzz
