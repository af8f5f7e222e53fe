#include "service/all_services.h"

#include "api/backend_wiring.h"
#include "legacy/legacy_import.h"
#include "service/account_service.h"
#include "service/app_settings.h"
#include "service/audio_service.h"
#include "service/conststring_service.h"
#include "service/fluzz_action_service.h"
#include "service/fluzz_collection_service.h"
#include "service/fluzz_info_service.h"
#include "service/fluzz_name_service.h"
#include "service/fluzz_upgrade_set_service.h"
#include "service/game_achievement_service.h"
#include "service/game_parameter_service.h"
#include "service/game_restorer_service.h"
#include "service/game_service.h"
#include "service/game_time_service.h"
#include "service/language_service.h"
#include "service/setting_page_data_service.h"
#include "service/setting_service.h"
#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

namespace fluzz {

AllServices& AllServices::instance() {
  static AllServices* services = new AllServices();  // lives for the whole process, never destroyed
  return *services;
}

AllServices::AllServices() {
  bind();
  // Tests that replace the services get a registry of the new ones.
  Singleton::onResetForTests([this] {
    setting.forgetForTests();
    conststring.forgetForTests();
    language.forgetForTests();
    account.forgetForTests();
    game.forgetForTests();
    fluzzInfo.forgetForTests();
    fluzzName.forgetForTests();
    fluzzAction.forgetForTests();
    upgradeSet.forgetForTests();
    collection.forgetForTests();
    gameParams.forgetForTests();
    gameTime.forgetForTests();
    gameAchievement.forgetForTests();
    settingPageData.forgetForTests();
    sharedPreferences.forgetForTests();
    audio.forgetForTests();
    restorer.forgetForTests();
    bind();
  });
}

void AllServices::bind() {
  // The order is part of the start-up contract; constructors do no input or output.
  setting.set(Singleton::getInstance<SettingService>());
  conststring.set(Singleton::getInstance<ConststringService>());
  language.set(LanguageService::instance());
  account.set(Singleton::getInstance<AccountService>());
  game.set(Singleton::getInstance<GameService>());
  fluzzInfo.set(Singleton::getInstance<FluzzInfoService>());
  fluzzName.set(Singleton::getInstance<FluzzNameService>());
  fluzzAction.set(Singleton::getInstance<FluzzActionService>());
  upgradeSet.set(Singleton::getInstance<FluzzUpgradeSetService>());
  collection.set(Singleton::getInstance<FluzzCollectionService>());
  gameParams.set(Singleton::getInstance<GameParameterService>());
  gameTime.set(Singleton::getInstance<GameTimeService>());
  gameAchievement.set(Singleton::getInstance<GameAchievementService>());
  settingPageData.set(Singleton::getInstance<SettingPageDataService>());
  sharedPreferences.set(Singleton::getInstance<SharedPreferencesService>());
  audio.set(Singleton::getInstance<AudioService>());
  // The audio service reads the effect volume and the tutorial flag at each start.
  audio.get().setEffectVolumeSource([] {
    try {
      return Singleton::getInstance<SettingPageDataService>().intValue(SettingKey::soundEffect);
    } catch (const std::exception&) {
      return 100;  // not loaded yet: the first-run value
    }
  });
  audio.get().setTutorialCompletedSource(
      [] { return Singleton::getInstance<AppSettings>().completedTutorial(); });
  restorer.set(GameRestorerService::instance());
  // The earlier edition's tutorial flag, read when no flag of ours is stored.
  Singleton::getInstance<AppSettings>().setLegacyTutorialSource(
      std::make_shared<RegistryLegacyTutorialSource>());
}

QCoro::Task<> AllServices::init() {
  co_await setting.get().initialize();
  co_await initForWeb();
  // The account server's address, the game-server API, and the achievement and collection
  // APIs, each assigned once.
  wireBackendClient(*this);
}

QCoro::Task<HttpOptions> AllServices::tokenOption() {
  co_return co_await account.get().tokenOption();
}

QCoro::Task<> AllServices::initForWeb() {
  // One after the other, never in parallel; the first failure ("network error") stops the
  // sequence and the services after it stay empty.
  SettingService& urls = setting.get();
  co_await conststring.get().initializeWithUrl(urls.constStringUrl());
  co_await fluzzName.get().initializeWithUrl(urls.nameUrl());
  co_await fluzzInfo.get().initializeWithUrl(urls.infoUrl());
  co_await fluzzAction.get().initializeWithUrl(urls.actionUrl());
  co_await upgradeSet.get().initializeWithUrl(urls.upgradeSetUrl());
  co_await gameParams.get().initializeWithUrl(urls.gameParamsUrl());
  co_await gameTime.get().initializeWithUrl(urls.gameTimeUrl());
  co_await settingPageData.get().initialize();
  co_await language.get().initialize();
  co_await restorer.get().loadGameState();
}

}  // namespace fluzz
