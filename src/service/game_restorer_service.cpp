/*
 * Carries pet ids over a restart through one string preference. Loading fills the held list and
 * the generator drains it, so a loaded id is handed out once; saving writes the ids it is given
 * and leaves the held list alone.
 */
#include "service/game_restorer_service.h"

#include <nlohmann/json.hpp>

#include "model/json_rules.h"
#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

namespace fluzz {

QCoro::Task<> GameRestorerService::loadGameState() {
  const std::optional<QString> saved =
      co_await Singleton::getInstance<SharedPreferencesService>().getString(QStringLiteral("fluzzIds"));
  // A saved empty list is the text [], which is not empty, so it goes on and clears the held ids.
  if (!saved || saved->isEmpty()) co_return;
  const std::string text = saved->toStdString();
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw FormatError(std::string("\"fluzzIds\" is not JSON: ") + e.what());
  }
  if (!value.is_array()) throw FormatError("\"fluzzIds\" is not a JSON array");
  QStringList ids;
  for (const auto& id : value) {
    if (!id.is_string()) throw FormatError("\"fluzzIds\" holds a value that is not a string");
    ids << QString::fromStdString(id.get<std::string>());
  }
  // Assigned only after every element has passed the checks.
  _ids = std::move(ids);
}

QCoro::Task<> GameRestorerService::saveFluzzIds(QStringList ids) {
  nlohmann::json list = nlohmann::json::array();
  for (const QString& id : ids) list.push_back(id.toStdString());
  Singleton::getInstance<SharedPreferencesService>().setString(QStringLiteral("fluzzIds"),
                                                               QString::fromStdString(list.dump()));
  co_return;
}

QCoro::AsyncGenerator<QString> GameRestorerService::fluzzIds() {
  // Tested again after each id, so a consumer that stops early leaves the rest held.
  while (!_ids.isEmpty()) {
    co_yield _ids.takeFirst();
  }
}

}  // namespace fluzz
