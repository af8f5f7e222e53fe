/*
 * Connects the account and game services to their servers in a fixed order: the account service
 * gets its address first, then an API built on that service is initialised and moved into the game
 * service.
 */
#include "api/backend_wiring.h"

#include <memory>
#include <stdexcept>

#include "api/game_server_api.h"
#include "service/account_service.h"
#include "service/all_services.h"
#include "service/game_service.h"
#include "service/setting_service.h"

namespace fluzz {

void wireBackendClient(AllServices& services) {
  SettingService& setting = services.setting.get();
  AccountService& account = services.account.get();
  account.init(setting.accountServerUrl());
  GameService& game = services.game.get();
  if (game.hasApi()) throw std::logic_error("the game-server API is already set");
  // The API keeps this reference, so the account service must outlive it.
  auto api = std::make_unique<GameServerApi>(account);
  api->init(setting.gameServerUrl());
  game.setApi(std::move(api));
}

}  // namespace fluzz
