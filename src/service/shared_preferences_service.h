#pragma once

#include <cxxabi.h>
#include <qcoro/qcorotask.h>
#include <QObject>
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

// All state kept between runs, in the one preferences file (see PreferencesStore). Writes go
// into one first-in first-out queue and reach the file one after another in the order they
// were asked for; after every successful write, and once at start, the file is backed up.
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
  // "初始化失敗: " + error). Calling it again starts over from the file (tests use this).
  QCoro::Task<> initialize();
  bool isInitialized() const { return _store != nullptr; }

  // The stored value, or none when absent; a value of another kind throws PreferenceTypeError.
  QCoro::Task<std::optional<QString>> getString(QString key);
  QCoro::Task<std::optional<bool>> getBool(QString key);
  QCoro::Task<std::optional<qint64>> getInt(QString key);
  // A fresh copy.
  QCoro::Task<std::optional<QStringList>> getStringList(QString key);

  // Queue a write and return at once; the write happens in queue order.
  void setString(const QString& key, const QString& value) { setValue(key, value); }
  void setBool(const QString& key, bool value) { setValue(key, value); }
  void setInt(const QString& key, qint64 value) { setValue(key, value); }
  void setStringList(const QString& key, const QStringList& value) { setValue(key, value); }

  // T is an integer type, bool, QString or QStringList; any other T throws UnsupportedOperation
  // at once and queues nothing.
  template <typename T>
  void setValue(const QString& key, const T& value);

  // Completes when the queue is empty and no write runs.
  QCoro::Task<> whenIdle();
  bool isProcessing() const { return _processing; }
  size_t pendingWrites() const { return _queue.size(); }

  const PreferencesPathProviderBase& pathProvider() const { return *_pathProvider; }
  PreferencesBackupManager* backupManager() const { return _backupManager.get(); }

  // The result of every finished write (true, false or an error), for tests and diagnostics.
  using WriteObserver = std::function<void(const QString& key, bool ok, std::exception_ptr error)>;
  void setWriteObserver(WriteObserver observer) { _writeObserver = std::move(observer); }

 Q_SIGNALS:
  void idle();

 private:
  struct PendingOperation {
    QString key;
    std::function<bool()> write;
  };

  template <typename T>
  static QString typeName();

  void enqueue(const QString& key, nlohmann::json value);
  QCoro::Task<> processQueue();
  QCoro::Task<> createBackup();
  PreferencesStore& store() const;
  const nlohmann::json* lookup(const QString& key) const;

  std::unique_ptr<PreferencesPathProviderBase> _pathProvider;
  std::unique_ptr<PreferencesBackupManager> _backupManager;
  std::unique_ptr<PreferencesStore> _store;
  std::deque<PendingOperation> _queue;
  bool _processing = false;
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
