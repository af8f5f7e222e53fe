/*
 * Turns counted pet activity into achievement marks. initializeWithUrl() puts the definitions and
 * the user's condition into the store, and triggerAchievement() throws while there is no
 * condition. A trigger updates its type's counter, compares it with the definitions of that type
 * and saves. The token is built from the stored text, not from the condition in memory.
 */
#include "service/game_achievement_service.h"

#include <cmath>
#include <stdexcept>

#include "legacy/legacy_import.h"
#include "utils/json_utils.h"
#include "utils/jwt.h"
#include "utils/log.h"

namespace fluzz {

namespace {
const QString kLogName = QStringLiteral("GameAchievement");

// Two integers are summed as 64-bit integers, which keeps the result exact; otherwise the sum is a
// double. So 2 + 3 gives 5 and 2 + 0.5 gives 2.5.
nlohmann::json add(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.is_number_integer() && b.is_number_integer()) return a.get<std::int64_t>() + b.get<std::int64_t>();
  return a.get<double>() + b.get<double>();
}

// Equality counts as reached: threshold 10 is met by counter 10. Integers are compared as integers
// because a double cannot hold every 64-bit value exactly.
bool atMost(const nlohmann::json& threshold, const nlohmann::json& counter) {
  if (threshold.is_number_integer() && counter.is_number_integer()) {
    return threshold.get<std::int64_t>() <= counter.get<std::int64_t>();
  }
  return threshold.get<double>() <= counter.get<double>();
}
}  // namespace

GameAchievementService::GameAchievementService()
    : _store(std::make_unique<GameAchievementServiceApi>()), _legacy(&legacy::getUnlockNumbers) {}

void GameAchievementService::setAchievementAchieved(bool value) {
  _achievementAchieved = value;
  notifyListeners();
}

void GameAchievementService::setUser(std::optional<Account> user) {
  _user = std::move(user);
  // The store gets the id before listeners are told, so a listener that reads the store finds the
  // new user there.
  _store->setUserId(_user ? std::optional<QString>(_user->id) : std::nullopt);
  notifyListeners();
}

QCoro::Task<> GameAchievementService::initializeWithUrl(QString url, Account account) {
  _store->definitions().clear();
  // The store must know the user before readStoredCondition() below. If the download fails, the
  // user is already switched and the definitions stay empty.
  setUser(account);
  auto document = co_await JsonUtils::downloadJson(url);
  if (!document) throw std::runtime_error("achievement list download failed");
  if (!document->is_array()) throw std::runtime_error("achievement list is not a JSON array");
  size_t marks = 0;
  for (const auto& element : *document) {
    _store->definitions().push_back(GameAchievement::fromJson(element));
    // Sizes the mark list by definitions with a nonzero threshold; checkReached() enlarges it when
    // an id lies beyond.
    if (element.at("unlock_number") != 0) ++marks;
  }
  auto stored = co_await _store->readStoredCondition();
  if (!stored) {
    // Has to be in place before the loop, because triggerAchievement() throws without a condition.
    _store->condition() = GameAchievementCondition::fresh(marks);
    const auto seed = _legacy ? _legacy(account.id) : std::vector<nlohmann::json>();
    // Values past the last slot have no counter to go to.
    for (size_t i = 0; i < seed.size() && i < static_cast<size_t>(kAchievementSlots); ++i) {
      triggerAchievement(gameAchievementTypeAt(static_cast<int>(i)), seed[i]);
    }
    // With an empty seed no trigger has saved, so the fresh condition is saved here.
    _store->saveCondition();
    co_return;
  }
  _store->condition() = std::move(*stored);
  auto& condition = *_store->condition();
  // Pads a shorter stored list with zeros, so that at() finds a counter for each slot.
  if (condition.unlockNumber.size() < static_cast<size_t>(kAchievementSlots)) {
    condition.unlockNumber.resize(kAchievementSlots, nlohmann::json(0));
  }
  // Definitions added after this condition was first stored get their marks.
  if (condition.get.size() < marks) condition.get.resize(marks, 0);
  // Checks the loaded counters again, since a definition may be new or its threshold lower than
  // when they were stored.
  for (size_t slot = 0; slot < condition.unlockNumber.size() && slot < static_cast<size_t>(kAchievementSlots);
       ++slot) {
    checkReached(gameAchievementTypeAt(static_cast<int>(slot)));
  }
}

void GameAchievementService::triggerAchievement(GameAchievementType type, nlohmann::json count) {
  auto& condition = _store->condition();
  if (!condition) throw std::logic_error("achievement triggered before initializeWithUrl");
  if (!count.is_number()) throw std::invalid_argument("achievement count must be a number");
  if (type != GameAchievementType::unknown) {
    auto& counter = condition->unlockNumber.at(static_cast<size_t>(type));
    // These two arrive as current totals: with a counter of 5, a count of 3 gives 3 here and 8 for
    // the other known types.
    if (type == GameAchievementType::fluzzCount || type == GameAchievementType::fluzzStack) {
      counter = count;
    } else {
      counter = add(counter, count);
    }
  }
  // Also runs for unknown, where it only logs and saves.
  checkReached(type);
}

void GameAchievementService::checkReached(GameAchievementType type) {
  auto& condition = *_store->condition();
  if (type != GameAchievementType::unknown) {
    const auto& counter = condition.unlockNumber.at(static_cast<size_t>(type));
    const auto& definitions = _store->definitions();
    for (auto it = definitions.rbegin(); it != definitions.rend(); ++it) {
      if (it->type != type || !atMost(it->unlockNumber, counter)) continue;
      // Ids must start at 1, as marks are indexed from 0: id 3 uses get[2], and a list of two
      // marks is first grown to three.
      const size_t mark = static_cast<size_t>(it->id - 1);
      if (mark >= condition.get.size()) condition.get.resize(mark + 1, 0);
      // Raises the flag only the first time a mark is set. A counter that falls later does not
      // clear the mark.
      if (condition.get[mark] != 1) {
        condition.get[mark] = 1;
        setAchievementAchieved(true);
      }
    }
  }
  logConsole(QStringLiteral("unlockNumber:") +
             QString::fromStdString(nlohmann::json(condition.unlockNumber).dump()));
  // Unconditional, because the counter may have changed without earning a mark.
  _store->saveCondition();
}

QCoro::Task<std::optional<GameAchievementCondition>> GameAchievementService::loadAchievementsData() {
  // The outer handler also covers the store read and fromJson(), so a caller gets an empty result
  // instead of an exception.
  try {
    auto text = co_await _store->readStoredText();
    if (!text) co_return std::nullopt;
    const std::string raw = text->toStdString();
    nlohmann::json object;
    try {
      object = jwt::decodePayload(raw);
    } catch (const std::exception&) {
      try {
        object = nlohmann::json::parse(raw);
      } catch (const std::exception& e) {
        logNamed(kLogName, QStringLiteral("無法解析成就數據: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
      }
    }
    co_return GameAchievementCondition::fromJson(object);
  } catch (const std::exception& e) {
    logNamed(kLogName, QStringLiteral("載入成就數據時發生錯誤: ") + QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
}

QCoro::Task<QString> GameAchievementService::getAchievementToken() {
  auto condition = co_await loadAchievementsData();
  if (!condition) co_return QString();
  for (auto type : {GameAchievementType::flyDistance, GameAchievementType::walkDistance}) {
    const auto slot = static_cast<size_t>(type);
    // This path reads the stored list without the padding done in initializeWithUrl(), so a slot
    // may be absent.
    if (slot >= condition->unlockNumber.size()) continue;
    auto& counter = condition->unlockNumber[slot];
    // Cuts toward zero, so 12.9 becomes 12. Only the local copy changes; the stored counter keeps
    // its fraction.
    counter = static_cast<std::int64_t>(std::trunc(counter.get<double>()));
  }
  co_return QString::fromStdString(_store->sign(*condition));
}

}  // namespace fluzz
