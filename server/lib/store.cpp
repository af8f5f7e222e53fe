/*
 * Picks the database backend from the form of the address and holds the token, collection and draw
 * rules that must answer alike on either one. Apart from openStore, the functions keep no state:
 * catalog, time and owned pets come in as arguments.
 */
#include "lib/store.h"

#include <algorithm>

#include "lib/pg_connection.h"
#include "lib/pg_store.h"
#include "lib/sqlite_store.h"

namespace fluzz::server {

std::unique_ptr<Store> openStore(const StoreDef& def) {
  // The SQLite store keeps references to both objects, so they must outlive the store returned
  // here.
  if (!def.catalog || !def.clock) throw std::logic_error("openStore needs a catalog and a clock");
  if (def.db.empty()) throw DatabaseError("no database given");
  if (isPostgresUri(def.db))
    return std::make_unique<PgStore>(def.db, std::max(1, def.connections), *def.catalog, *def.clock,
                                     def.starterPet);
  return std::make_unique<SqliteStore>(Database::open(def.db), *def.catalog, *def.clock, def.starterPet);
}

std::string pickStarterPet(const Catalog& catalog, const std::string& preferred, int64_t now) {
  auto released = catalog.releasedPetIds(now);
  if (std::find(released.begin(), released.end(), preferred) != released.end()) return preferred;
  return released.empty() ? std::string() : released.front();
}

TokenState tokenStateOf(bool replaced, int64_t expiresAt, int64_t now) {
  // Replacement is tested first, so a token both replaced and past its time reports replaced.
  if (replaced) return TokenState::replaced;
  // The end is exclusive: with expiresAt 100, a token is valid at 99 and expired at 100.
  return expiresAt <= now ? TokenState::expired : TokenState::valid;
}

std::vector<CollectionEntry> listCollection(const Catalog& catalog, int64_t now,
                                            const std::vector<CollectionEntry>& owned) {
  std::vector<CollectionEntry> out;
  std::set<std::string> listed;
  // Released {a, b} with owned {b, c} gives a as not acquired, b as owned, then c.
  for (const auto& id : catalog.releasedPetIds(now)) {
    auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& e) { return e.collectId == id; });
    out.push_back(it != owned.end() ? *it : CollectionEntry{id, false, 0, false});
    listed.insert(id);
  }
  for (const auto& e : owned)
    if (!listed.count(e.collectId)) out.push_back(e);
  return out;
}

std::string pickDrawnPet(const Catalog& catalog, int64_t now, const std::set<std::string>& owned,
                         std::mt19937_64& random) {
  std::vector<std::string> candidates;
  for (const auto& id : catalog.releasedPetIds(now))
    if (!owned.count(id)) candidates.push_back(id);
  // Without this return, size() - 1 would wrap around for an empty list and the index would run
  // past it.
  if (candidates.empty()) return {};
  std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
  return candidates[pick(random)];
}

}  // namespace fluzz::server
