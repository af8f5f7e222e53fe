/*
 * Keeps the language code in memory after the first read and passes changes on to the preferences.
 */
#include "service/language_service.h"

#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

namespace fluzz {

QCoro::Task<> LanguageService::initialize() {
  co_await getCurrentLanguage();
}

QCoro::Task<QString> LanguageService::getCurrentLanguage() {
  if (!_current) {
    const std::optional<QString> stored =
        co_await Singleton::getInstance<SharedPreferencesService>().getString(QStringLiteral("lang"));
    // Checked again because `setLanguage` may have run during the wait; its newer code must not be
    // replaced by the stored one.
    if (!_current) _current = stored.value_or(QStringLiteral("zhTw"));
  }
  const QString code = *_current;
  co_return code;
}

QCoro::Task<> LanguageService::setLanguage(QString code) {
  if (_current == code) co_return;
  Singleton::getInstance<SharedPreferencesService>().setString(QStringLiteral("lang"), code);
  _current = code;
}

}  // namespace fluzz
