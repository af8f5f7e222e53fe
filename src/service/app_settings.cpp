/*
 * Keeps the language, tutorial flag and tutorial step in memory and tells listeners when they
 * change. loadLang fills the first two from the preferences, and setCompletedTutorial is the one
 * setter here that writes back.
 */
#include "service/app_settings.h"

#include "service/shared_preferences_service.h"
#include "utils/error_record.h"
#include "utils/singleton.h"

namespace fluzz {

AppSettings::AppSettings() : _legacy(std::make_shared<NoLegacyTutorialSource>()) {}

QCoro::Task<> AppSettings::loadLang() {
  try {
    auto& prefs = Singleton::getInstance<SharedPreferencesService>();
    _lang = (co_await prefs.getString(QStringLiteral("lang"))).value_or(QString());
    const std::optional<bool> stored = co_await prefs.getBool(QStringLiteral("completedTutorial"));
    // A stored false is an answer too: the legacy source is asked only when the key is absent.
    if (stored) {
      _completedTutorial = *stored;
    } else {
      bool legacy = false;
      try {
        legacy = co_await _legacy->completedTutorial();
      } catch (...) {
        legacy = false;  // unreadable legacy data means "not completed"
      }
      _completedTutorial = legacy;
    }
  } catch (const std::exception& e) {
    recordError(e);
    // The language may already be assigned by now, but listeners are not told.
    throw std::runtime_error("load prefs error");
  }
  notifyListeners();
}

// Changes memory only, so a later loadLang puts the stored language back.
void AppSettings::setLang(const QString& lang) {
  _lang = lang;
  notifyListeners();
}

void AppSettings::setCompletedTutorial(bool) {
  _completedTutorial = true;
  Singleton::getInstance<SharedPreferencesService>().setBool(QStringLiteral("completedTutorial"), true);
  notifyListeners();
}

void AppSettings::setTutorialStep(int step) {
  _tutorialStep = step;
  notifyListeners();
}

}  // namespace fluzz
