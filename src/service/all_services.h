#pragma once

#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <string>

#include "utils/http/http_manager.h"

namespace fluzz {

class SettingService;
class ConststringService;
class LanguageService;
class AccountService;
class GameService;
class FluzzActionService;
class FluzzInfoService;
class FluzzNameService;
class FluzzUpgradeSetService;
class FluzzCollectionService;
class GameParameterService;
class GameTimeService;
class GameAchievementService;
class SettingPageDataService;
class SharedPreferencesService;
class AudioService;
class GameRestorerService;

// A field that may be assigned exactly once and must be assigned before it is read. Both
// misuses are programming errors; they throw std::logic_error naming the field.
template <typename T>
class SetOnce {
 public:
  explicit SetOnce(const char* name) : _name(name) {}
  void set(T& value) {
    if (_value) throw std::logic_error(std::string("AllServices.") + _name + " is already set");
    _value = &value;
  }
  T& get() const {
    if (!_value) throw std::logic_error(std::string("AllServices.") + _name + " is read before it is set");
    return *_value;
  }
  bool isSet() const { return _value != nullptr; }
  // Tests replace every service at once (Singleton::resetForTests).
  void forgetForTests() { _value = nullptr; }

 private:
  const char* _name;
  T* _value = nullptr;
};

// The record through which all code reaches a service. Created at its first use; the
// services are created and assigned in a fixed order, and nothing is ever replaced.
class AllServices {
 public:
  static AllServices& instance();

  SetOnce<SettingService> setting{"setting"};
  SetOnce<ConststringService> conststring{"conststring"};
  SetOnce<LanguageService> language{"language"};
  SetOnce<AccountService> account{"account"};
  SetOnce<GameService> game{"game"};
  SetOnce<FluzzActionService> fluzzAction{"fluzzAction"};
  SetOnce<FluzzInfoService> fluzzInfo{"fluzzInfo"};
  SetOnce<FluzzNameService> fluzzName{"fluzzName"};
  SetOnce<FluzzUpgradeSetService> upgradeSet{"upgradeSet"};
  SetOnce<FluzzCollectionService> collection{"collection"};
  SetOnce<GameParameterService> gameParams{"gameParams"};
  SetOnce<GameTimeService> gameTime{"gameTime"};
  SetOnce<GameAchievementService> gameAchievement{"gameAchievement"};
  SetOnce<SettingPageDataService> settingPageData{"settingPageData"};
  SetOnce<SharedPreferencesService> sharedPreferences{"sharedPreferences"};
  SetOnce<AudioService> audio{"audio"};
  SetOnce<GameRestorerService> restorer{"restorer"};

  // Loads the remote settings, then the catalogs one after the other, then the settings-page
  // values, the language and the pets to restore; fails with "network error" when a catalog
  // cannot be loaded.
  QCoro::Task<> init();

  // Request options carrying "Authorization: Bearer <stored token>".
  QCoro::Task<HttpOptions> tokenOption();

  AllServices(const AllServices&) = delete;
  AllServices& operator=(const AllServices&) = delete;

 private:
  AllServices();
  // Takes the services from the type registry, in the start-up order.
  void bind();
  QCoro::Task<> initForWeb();
};

}  // namespace fluzz
