/*
 * Keeps two lists of pets: the records the server returned, and a display copy derived from them,
 * the catalog and the unlock sets. Fetching fills only the first, so updateShowCollects() has to
 * run afterwards before display lookups see the new data. The separate list of new ids is written
 * through the API after an add, remove or reset, under the key that loadShowNewFluzzIds() sets.
 */
#include "service/fluzz_collection_service.h"

#include <QDateTime>
#include <algorithm>
#include <stdexcept>

#include "service/fluzz_info_service.h"
#include "service/fluzz_upgrade_set_service.h"
#include "service/game_service.h"
#include "utils/singleton.h"

namespace fluzz {

namespace {
const QString kFreePet = QStringLiteral("fluzz_031");
const QString kSamplePet = QStringLiteral("fluzz_001");

// Owned and locked pets share rank 0 and so mix by id alone. For the other states the enum's own
// values set the order, so renumbering them reorders the book.
int rank(CollectState s) {
  switch (s) {
    case CollectState::played:
    case CollectState::unlock:
    case CollectState::lock:
      return 0;
    default:
      return static_cast<int>(s);
  }
}
}  // namespace

FluzzCollectionService::FluzzCollectionService() : _api(std::make_unique<FluzzCollectionServiceApi>()) {}

// Replaces in place, so a refreshed pet keeps its position. Adding a new one may reallocate the
// vector, which invalidates pointers handed out by find().
void FluzzCollectionService::store(Collect entry) {
  for (auto& c : _collects) {
    if (c.collectId == entry.collectId) {
      c = std::move(entry);
      return;
    }
  }
  _collects.push_back(std::move(entry));
}

const Collect* FluzzCollectionService::find(const QString& id) const {
  for (const auto& c : _collects) {
    if (c.collectId == id) return &c;
  }
  return nullptr;
}

// Changes only the flag. An entry still at lock turns to unlock in getCollectState() or at the
// next updateShowCollects().
void FluzzCollectionService::markAcquired(const QString& id) {
  for (auto& c : _collects) {
    if (c.collectId == id) c.acquired = true;
  }
  // The shown entries are the same records: a pet just drawn shows as acquired in the book
  // without waiting for the next rebuild.
  for (auto& c : _showCollects) {
    if (c.collectId == id) c.acquired = true;
  }
}

QCoro::Task<> FluzzCollectionService::fetchCollection() {
  auto result = co_await Singleton::getInstance<GameService>().fetchCollection();
  if (!result.data) co_return;
  for (auto& entry : *result.data) store(std::move(entry));
}

QCoro::Task<> FluzzCollectionService::fetchFakeCollection() {
  auto result = co_await Singleton::getInstance<GameService>().fetchCollection();
  if (result.isFail() || !result.data) co_return;
  for (auto& entry : *result.data) {
    // Overwrites the server's flag, so a pet the player really owns counts as not acquired until a
    // later fetchCollection() replaces the entry.
    entry.acquired = entry.collectId == kSamplePet;
    store(std::move(entry));
  }
}

bool FluzzCollectionService::showOrder(const Collect& a, const Collect& b) {
  const int ra = rank(a.state);
  const int rb = rank(b.state);
  if (ra != rb) return ra < rb;
  // Ids compare as text, so the zero padding matters: fluzz_002 comes before fluzz_010, but
  // fluzz_10 would come before fluzz_2.
  return a.collectId < b.collectId;
}

void FluzzCollectionService::updateShowCollects() {
  // Pointers obtained from getShowCollect() are invalid from here on.
  _showCollects.clear();
  for (auto& c : _collects) {
    // Written to the stored record as well, so the copy pushed next already carries it.
    c.state = c.acquired ? CollectState::unlock : CollectState::lock;
    _showCollects.push_back(c);
  }
  const QDateTime now = QDateTime::currentDateTime();
  const auto& upgradeSets = Singleton::getInstance<FluzzUpgradeSetService>();
  for (const auto& info : Singleton::getInstance<FluzzInfoService>().all()) {
    // Looks in the stored collection, so a pet with a record gets no second entry even when it is
    // not acquired.
    if (find(info.id)) continue;
    Collect placeholder;
    placeholder.collectId = info.id;
    placeholder.acquired = false;
    placeholder.isLocked = true;
    placeholder.isNewGain = false;
    const auto* set = upgradeSets.setFor(info.id);
    // A pet without a set, or whose set has not started, gets none. The comparison is strict: with
    // a start at 10:00:00.000 that exact moment still gives none, and any later one gives unknown.
    placeholder.state = set && now > set->startTime ? CollectState::unknown : CollectState::none;
    _showCollects.push_back(std::move(placeholder));
  }
  for (auto& c : _showCollects) {
    // Must happen before the sort, because the state decides the rank. Only the display copy
    // changes, so hasUnlockedFluzz() still goes by the stored record.
    if (c.collectId == kFreePet) {
      c.acquired = true;
      c.isNewGain = false;
      c.isLocked = false;
      c.state = CollectState::unlock;
      break;
    }
  }
  std::stable_sort(_showCollects.begin(), _showCollects.end(), &FluzzCollectionService::showOrder);
}

const Collect* FluzzCollectionService::getShowCollect(const QString& id) const {
  for (const auto& c : _showCollects) {
    if (c.collectId == id) return &c;
  }
  return nullptr;
}

CollectState FluzzCollectionService::getCollectState(int count, const QString& id) {
  // Comes before the lookup, so a pet on screen needs no display entry and cannot cause the
  // exception below.
  if (count > 0) return CollectState::played;
  for (auto& c : _showCollects) {
    if (c.collectId != id) continue;
    if (c.acquired && c.state == CollectState::lock) c.state = CollectState::unlock;
    return c.state;
  }
  throw std::out_of_range("no display entry for " + id.toStdString());
}

bool FluzzCollectionService::isContainsNewTalk(const QString& id) const {
  if (_showNewFluzzIds.contains(id)) return true;
  const Collect* c = getShowCollect(id);
  return c && c->isNewGain;
}

void FluzzCollectionService::save() {
  // Before any user's list was loaded there is no key to keep it under.
  if (_prefsKey.isEmpty()) return;
  _api->saveShowNewFluzzIds(_prefsKey, _showNewFluzzIds);
}

void FluzzCollectionService::addShowNewFluzzId(const QString& id) {
  if (_showNewFluzzIds.contains(id)) return;
  _showNewFluzzIds.append(id);
  save();
}

void FluzzCollectionService::removeShowNewFluzzId(const QString& id) {
  const auto index = _showNewFluzzIds.indexOf(id);
  if (index < 0) return;
  _showNewFluzzIds.removeAt(index);
  save();
}

void FluzzCollectionService::resetShowNewFluzzIds() {
  _showNewFluzzIds.clear();
  save();
}

QCoro::Task<> FluzzCollectionService::loadShowNewFluzzIds() {
  // Kept as a member because save() writes under the same key; user id 42 gives
  // 42_showNewFluzzIds.
  _prefsKey = _api->getUserId() + QStringLiteral("_showNewFluzzIds");
  _showNewFluzzIds = co_await _api->loadShowNewFluzzIds(_prefsKey);
}

// An empty collection gives false, so GameService::canUseGacha() refuses a draw until entries have
// been fetched.
bool FluzzCollectionService::hasUnlockedFluzz() const {
  return std::any_of(_collects.begin(), _collects.end(), [](const Collect& c) { return !c.acquired; });
}

std::vector<Collect> FluzzCollectionService::unlockedCollects() const {
  std::vector<Collect> list;
  for (const auto& c : _collects) {
    if (!c.acquired) list.push_back(c);
  }
  return list;
}

}  // namespace fluzz
