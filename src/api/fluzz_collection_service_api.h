#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

namespace fluzz {

// The collection's per-user data in the preferences store: the list of pet ids that carry a
// "new" marker. Writes are queued (not awaited).
class FluzzCollectionServiceApi {
 public:
  virtual ~FluzzCollectionServiceApi() = default;

  // The signed-in account's id; empty before the first sign-in or check.
  virtual QString getUserId() const;
  // Queues the whole list under `prefsKey`.
  virtual void saveShowNewFluzzIds(const QString& prefsKey, const QStringList& ids);
  // Queues an empty list under `prefsKey`.
  void resetShowNewFluzzIds(const QString& prefsKey) { saveShowNewFluzzIds(prefsKey, {}); }
  // The stored list, empty when none is stored.
  virtual QCoro::Task<QStringList> loadShowNewFluzzIds(QString prefsKey);
};

}  // namespace fluzz
