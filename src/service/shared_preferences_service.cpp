#include "service/shared_preferences_service.h"

#include <qcoro/qcorosignal.h>
#include <QDir>
#include <QFileInfo>

#include "utils/async.h"
#include "utils/error_record.h"
#include "utils/log.h"

namespace fluzz {
namespace {

void line(const QString& text) {
  logNamed(QStringLiteral("SharedPreferences"), text);
}

const char* kindOf(const nlohmann::json& v) {
  if (v.is_string()) return "String";
  if (v.is_boolean()) return "bool";
  if (v.is_number_integer()) return "int";
  if (v.is_number()) return "double";
  if (v.is_array()) return "List";
  if (v.is_object()) return "Map";
  return "Null";
}

[[noreturn]] void typeError(const QString& key, const nlohmann::json& v, const char* wanted) {
  throw PreferenceTypeError("preference \"" + key.toStdString() + "\": type '" + kindOf(v) +
                            "' is not a subtype of type '" + wanted + "'");
}

}  // namespace

SharedPreferencesService::SharedPreferencesService()
    : _pathProvider(std::make_unique<WindowsPreferencesPathProvider>()) {}

SharedPreferencesService::~SharedPreferencesService() {
  // The last chance for sets that no turn of the event loop and no quit has written (a program
  // that ends without running its loop, a service destroyed early). The observer and the idle
  // signal are not used from here. When the registry is torn down after main() has returned,
  // the application is gone and so may be the clock and the log categories the backup uses:
  // then only the file is written.
  _writeObserver = nullptr;
  if (!_store || _queue.empty() || _processing) return;
  _queue.clear();
  try {
    if (_store->save() && QCoreApplication::instance()) backupAfterWrite();
  } catch (...) {  // nobody is left to tell
  }
}

QCoro::Task<> SharedPreferencesService::initialize() {
  // A new start reads the file back, so what is still queued goes there first.
  flush();
  try {
    const QString backupDir = _pathProvider->getBackupDir();
    if (!QDir().mkpath(backupDir)) throw std::runtime_error("cannot create " + backupDir.toStdString());
    _backupManager = std::make_unique<PreferencesBackupManager>(backupDir);
    const QString file = _pathProvider->getPrefsFilePath();
    const QString fileDir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(fileDir)) throw std::runtime_error("cannot create " + fileDir.toStdString());
    _store.reset();
    _store = PreferencesStore::open(file);
    co_await createBackup();
    // Sets still queued when the application quits are written before it goes.
    if (auto* app = QCoreApplication::instance(); app && _flushesOnQuitOf != app) {
      connect(app, &QCoreApplication::aboutToQuit, this, [this] { writeQueuedGuarded(); });
      _flushesOnQuitOf = app;
    }
    line(QStringLiteral("初始化完成"));
  } catch (const std::exception& e) {
    line(QStringLiteral("初始化失敗: ") + QString::fromUtf8(e.what()));
    throw;
  }
}

PreferencesStore& SharedPreferencesService::store() const {
  if (!_store) throw std::logic_error("SharedPreferencesService is used before initialize()");
  return *_store;
}

const nlohmann::json* SharedPreferencesService::lookup(const QString& key) const {
  return store().get(key);
}

QCoro::Task<std::optional<QString>> SharedPreferencesService::getString(QString key) {
  const nlohmann::json* v = lookup(key);
  if (!v) co_return std::nullopt;
  if (!v->is_string()) typeError(key, *v, "String");
  co_return QString::fromStdString(v->get<std::string>());
}

QCoro::Task<std::optional<bool>> SharedPreferencesService::getBool(QString key) {
  const nlohmann::json* v = lookup(key);
  if (!v) co_return std::nullopt;
  if (!v->is_boolean()) typeError(key, *v, "bool");
  co_return v->get<bool>();
}

QCoro::Task<std::optional<qint64>> SharedPreferencesService::getInt(QString key) {
  const nlohmann::json* v = lookup(key);
  if (!v) co_return std::nullopt;
  if (!v->is_number_integer()) typeError(key, *v, "int");
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    typeError(key, *v, "int");
  co_return v->get<std::int64_t>();
}

QCoro::Task<std::optional<QStringList>> SharedPreferencesService::getStringList(QString key) {
  const nlohmann::json* v = lookup(key);
  if (!v) co_return std::nullopt;
  if (!v->is_array()) typeError(key, *v, "List<String>");
  QStringList list;
  for (const auto& item : *v) {
    if (!item.is_string()) typeError(key, *v, "List<String>");
    list << QString::fromStdString(item.get<std::string>());
  }
  co_return list;
}

void SharedPreferencesService::enqueue(const QString& key, nlohmann::json value) {
  store().put(key, std::move(value));  // throws before initialize(): a programming error
  _queue.push_back(key);
  scheduleWrite();
}

void SharedPreferencesService::scheduleWrite() {
  // The first set of a turn posts the write; later sets of the turn join its batch. A set made
  // inside a running write (from the observer) is taken by that write's loop.
  if (_writeScheduled || _processing) return;
  _writeScheduled = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        _writeScheduled = false;
        writeQueuedGuarded();
      },
      Qt::QueuedConnection);
}

void SharedPreferencesService::flush() {
  writeQueued();
}

void SharedPreferencesService::writeQueuedGuarded() {
  // From the event loop or a signal nobody can take an exception (only the observer throws).
  try {
    writeQueued();
  } catch (...) {
    handlePlatformError(errorText(std::current_exception()));
  }
}

void SharedPreferencesService::writeQueued() {
  if (_processing || _queue.empty()) return;
  _processing = true;
  try {
    while (!_queue.empty()) {
      std::deque<QString> batch;
      batch.swap(_queue);
      bool ok = false;
      std::exception_ptr error;
      try {
        ok = store().save();
      } catch (...) {
        error = std::current_exception();
      }
      if (!error && ok) backupAfterWrite();
      // A copy: the observer may replace itself.
      if (WriteObserver observer = _writeObserver) {
        for (const QString& key : batch) observer(key, ok && !error, error);
      }
    }
  } catch (...) {
    _processing = false;
    if (_queue.empty()) {
      Q_EMIT idle();
    } else {
      scheduleWrite();  // what was queued behind the failed report still goes out
    }
    throw;
  }
  _processing = false;
  Q_EMIT idle();
}

void SharedPreferencesService::backupAfterWrite() {
  // The backup is plain file work that never suspends, so its task has ended when this call
  // returns; flush() relies on that to have made the backup before it returns.
  fireAndForget(createBackup());
}

QCoro::Task<> SharedPreferencesService::whenIdle() {
  while (_processing || !_queue.empty()) co_await qCoro(this, &SharedPreferencesService::idle);
}

QCoro::Task<> SharedPreferencesService::createBackup() {
  try {
    const QString file = store().path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!QFileInfo::exists(file)) {
      store().clear();
      store().reload();
      line(QStringLiteral("創建新的偏好設定檔案"));
    }
    if (co_await _backupManager->createBackup(file)) {
      line(QStringLiteral("成功創建備份"));
    } else {
      line(QStringLiteral("創建備份失敗"));
    }
  } catch (const std::exception& e) {
    line(QStringLiteral("創建備份時發生錯誤: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace fluzz
