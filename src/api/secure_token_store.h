#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

namespace fluzz {

// One text entry in the platform's secure storage (Secret Service on Linux, Credential Manager
// on Windows, through QtKeychain). Values are secrets: nothing here prints or logs them.
//
// When no secure store can be reached, a written value is kept in memory for this run only
// (nothing is written in the clear anywhere) and one warning is logged under "AccountService".
class SecureTokenStore {
 public:
  explicit SecureTokenStore(QString serviceName = QStringLiteral("fluzz"));
  SecureTokenStore(const SecureTokenStore&) = delete;
  SecureTokenStore& operator=(const SecureTokenStore&) = delete;

  // The stored value, or none; a failure to read counts as none.
  QCoro::Task<std::optional<QString>> read(QString key);
  // True when the platform store holds the value; false when it is kept for this run only.
  QCoro::Task<bool> write(QString key, QString value);
  // Removes the value from memory and from the platform store; failures are ignored.
  QCoro::Task<> remove(QString key);

  // True once a write had to fall back to memory.
  bool isRunOnly() const { return _warned; }

 private:
  void warnRunOnly(const QString& cause);

  QString _serviceName;
  std::optional<std::pair<QString, QString>> _runOnly;  // key and value held for this run
  bool _warned = false;
};

}  // namespace fluzz
