/*
 * Fills the info, action and parameter services from JSON tables, unpacks the skeleton archive
 * behind a stamp file, and separately readies the achievement store. Both entry points work on the
 * shared AllServices instance and return only when their work is done, the second by spinning a
 * local event loop around a coroutine.
 */
#include "my_game/dev_content.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "service/all_services.h"
#include "service/fluzz_action_service.h"
#include "service/fluzz_info_service.h"
#include "service/game_achievement_service.h"
#include "service/game_parameter_service.h"
#include "service/shared_preferences_service.h"
#include "utils/app_dir.h"
#include "utils/zip_archive.h"

namespace fluzz {

namespace {
// A file that opens but holds malformed JSON throws nlohmann's parse_error, which is not a
// std::runtime_error.
nlohmann::json readJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing " + path.toStdString());
  return nlohmann::json::parse(file.readAll().toStdString());
}
}  // namespace

void DevContent::install(const QString& contentDir) {
  const QString tables = contentDir + QStringLiteral("/tables/1.0.0/");
  auto& services = AllServices::instance();
  services.fluzzInfo.get().initData(readJson(tables + QStringLiteral("Fluzz_Info.json")));
  services.fluzzAction.get().initData(readJson(tables + QStringLiteral("Fluzz_Action.json")));
  services.gameParams.get().initData(readJson(tables + QStringLiteral("Game_Parameter.json")));

  const QString support = applicationSupportDirectory();
  const QString stamp = support + QStringLiteral("/spine/.unpacked");
  // The stamp is written last, so an unpack that throws leaves none and the next run unpacks
  // again. While it exists, a changed archive goes unnoticed until the stamp is deleted.
  if (!QFile::exists(stamp)) {
    unpackZip(contentDir + QStringLiteral("/addressable/1.0.0/spine.zip"), support);
    QFile mark(stamp);
    if (!mark.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + stamp.toStdString());
  }
}

void DevContent::startLocalAchievements() {
  // Reached achievements are saved in the preferences: open them first.
  auto& prefs = AllServices::instance().sharedPreferences.get();
  if (!prefs.isInitialized()) {
    QEventLoop loop;
    bool done = false;
    // The coroutine reads its captures from the closure after it suspends: the closure is named,
    // so it lives until the loop below has run.
    auto open = [&]() -> QCoro::Task<> {
      try {
        co_await prefs.initialize();
      } catch (const std::exception&) {
        // Achievements then only count in memory.
      }
      done = true;
      loop.quit();
    };
    QCoro::Task<> opening = open();
    // A QCoro task starts running when called, so it may already have finished here; quitting a
    // loop that has not started does nothing, and exec would then never return.
    if (!done) loop.exec();
  }
  auto& store = AllServices::instance().gameAchievement.get().store();
  // An existing condition is kept, so calling this again does not reset progress.
  if (!store.condition()) store.condition() = GameAchievementCondition::fresh(store.definitions().size());
}

}  // namespace fluzz
