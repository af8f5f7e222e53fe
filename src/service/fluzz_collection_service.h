#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "api/collect.h"
#include "api/fluzz_collection_service_api.h"

namespace fluzz {

// The player's pet collection as the game server last reported it, the ordered display list of
// the collection book, and the per-user list of pets marked "new". Obtained from the registry.
class FluzzCollectionService {
 public:
  FluzzCollectionService();
  FluzzCollectionService(const FluzzCollectionService&) = delete;
  FluzzCollectionService& operator=(const FluzzCollectionService&) = delete;

  void setApi(std::unique_ptr<FluzzCollectionServiceApi> api) { _api = std::move(api); }

  // Stores every returned entry under its pet id (replacing one with the same id); entries
  // not in the answer stay; an answer without data changes nothing.
  QCoro::Task<> fetchCollection();
  // The tutorial's sample: the same request; without an error every entry is stored not
  // acquired, except "fluzz_001".
  QCoro::Task<> fetchFakeCollection();

  // Rebuilds the display list: the collection in map order, then a placeholder per catalog
  // pet not owned, the free pet "fluzz_031" shown as owned, then sorted.
  void updateShowCollects();
  const std::vector<Collect>& showCollects() const { return _showCollects; }
  const Collect* getShowCollect(const QString& id) const;
  // `played` when `count` of the pet are on screen; otherwise its display entry's state (an
  // acquired entry shown as `lock` becomes `unlock`). Throws std::out_of_range for a pet that
  // is not in the display list.
  CollectState getCollectState(int count, const QString& id);
  bool isContainsNewTalk(const QString& id) const;

  const QStringList& showNewFluzzIds() const { return _showNewFluzzIds; }
  void addShowNewFluzzId(const QString& id);
  void removeShowNewFluzzId(const QString& id);
  void resetShowNewFluzzIds();
  // Takes the key from the signed-in user's id and replaces the list by the stored one.
  QCoro::Task<> loadShowNewFluzzIds();
  const QString& userNewFluzzIdsPrefsKey() const { return _prefsKey; }

  // Marks the pet's entry acquired here, before the server's next answer says so (a drawn pet,
  // the tutorial's sample). An id without an entry is ignored.
  void markAcquired(const QString& id);

  // True when any entry of the collection is not acquired ("unlocked" = not yet unlocked).
  bool hasUnlockedFluzz() const;
  std::vector<Collect> unlockedCollects() const;

  // The collection in insertion order.
  const std::vector<Collect>& collects() const { return _collects; }
  const Collect* find(const QString& id) const;

  // The display order: rank (0 for played/unlock/lock, else the state's index), then pet id.
  static bool showOrder(const Collect& a, const Collect& b);

 private:
  void store(Collect entry);
  void save();

  std::unique_ptr<FluzzCollectionServiceApi> _api;
  std::vector<Collect> _collects;  // insertion-ordered map by collectId
  std::vector<Collect> _showCollects;
  QStringList _showNewFluzzIds;
  QString _prefsKey;
};

}  // namespace fluzz
