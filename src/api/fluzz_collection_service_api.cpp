/*
 * Reaches the account and preferences services through the singleton registry on each call, so the
 * object holds no state of its own.
 */
#include "api/fluzz_collection_service_api.h"

#include "service/account_service.h"
#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

namespace fluzz {

QString FluzzCollectionServiceApi::getUserId() const {
  const auto& user = Singleton::getInstance<AccountService>().user();
  return user ? user->id : QString();
}

void FluzzCollectionServiceApi::saveShowNewFluzzIds(const QString& prefsKey, const QStringList& ids) {
  Singleton::getInstance<SharedPreferencesService>().setStringList(prefsKey, ids);
}

// The key is a by-value parameter because the coroutine may outlive the caller's string while it
// waits.
QCoro::Task<QStringList> FluzzCollectionServiceApi::loadShowNewFluzzIds(QString prefsKey) {
  auto stored = co_await Singleton::getInstance<SharedPreferencesService>().getStringList(prefsKey);
  co_return stored.value_or(QStringList());
}

}  // namespace fluzz
