#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib/catalog.h"
#include "lib/database.h"
#include "lib/play_time.h"
#include "lib/rate_limiter.h"
#include "lib/server_clock.h"

namespace fluzz::server {

struct AccountRecord {
  std::string id;
  std::string email;
  std::string phone;
  std::string nickname;
  std::string app;
  bool enabled = true;
  std::string keyHash;  // empty when no key was ever issued
  std::string createdAt;
  std::string updatedAt;
};

enum class TokenState { unknown, valid, replaced, expired };

struct TokenLookup {
  TokenState state = TokenState::unknown;
  std::string accountId;
  int64_t expiresAt = 0;
  AccountRecord account;  // the token's account, read in the same step (unless unknown)
};

struct CollectionEntry {
  std::string collectId;
  bool acquired = false;
  int64_t acquiredAt = 0;
  bool isNew = false;
};

struct DrawOutcome {
  bool success = false;
  std::string petId;
  std::string message;
};

struct OutboxMessage {
  int64_t id = 0;
  std::string phone;
  std::string body;
  int64_t createdAt = 0;
  int64_t expiresAt = 0;
};

// The server's data operations, the same on every kind of database. Each call is one
// consistent step: calls that change several rows do so in one transaction, and calls that
// read and then write a row hold it against other callers (threads here or other server
// processes on the same database) in between. Thread-safe.
class Store {
 public:
  virtual ~Store() = default;

  // --- accounts
  virtual std::optional<AccountRecord> findAccountByEmail(const std::string& email) = 0;
  virtual std::optional<AccountRecord> findAccountById(const std::string& id) = 0;
  // Creates the account; nullopt when the e-mail is taken (ASCII letters compared without case).
  virtual std::optional<AccountRecord> createAccount(const std::string& email, const std::string& phone,
                                                     const std::string& nickname,
                                                     const std::string& keyHash) = 0;
  virtual bool setEnabled(const std::string& email, bool enabled) = 0;
  virtual void setKeyHash(const std::string& accountId, const std::string& keyHash) = 0;
  // Rewrites the stored hash of the same key in a newer format: only while the account still
  // holds `oldHash` (a key reissued meanwhile stays), and without touching `updated_at`, since
  // the key itself did not change. True when the row was rewritten.
  virtual bool replaceKeyHash(const std::string& accountId, const std::string& oldHash,
                              const std::string& newHash) = 0;

  // --- tokens (only their SHA-256 hashes are stored)
  // Stores a new token and marks every older token of the account as replaced. Sign-ins of one
  // account that run at once take turns, so exactly the last one's token stays valid.
  virtual void issueToken(const std::string& accountId, const std::string& tokenHash, int64_t expiresAt) = 0;
  // The token's state with its account, in one trip to the database (every game request asks).
  virtual TokenLookup findToken(const std::string& tokenHash) = 0;

  // --- game
  // The player's state, created with the starter pet on the first call.
  virtual PlayState playState(const std::string& accountId, int64_t* lastUpdate = nullptr) = 0;
  struct CountResult {
    CountOutcome outcome;
    PlayState state;
  };
  virtual CountResult count(const std::string& accountId) = 0;
  // Every released catalog pet with its acquired flag, then owned pets the catalog no longer
  // lists. New-gain marks are cleared once they have been reported.
  virtual std::vector<CollectionEntry> collection(const std::string& accountId) = 0;
  virtual DrawOutcome draw(const std::string& accountId) = 0;

  // --- SMS outbox (its messages hold clear-text keys, so each row lives `keepSeconds` only)
  // Stores a message until now + keepSeconds, dropping the expired ones; answers its row id.
  virtual int64_t addOutbox(const std::string& phone, const std::string& body, int64_t keepSeconds) = 0;
  // The messages still within their time, after dropping the expired ones.
  virtual std::vector<OutboxMessage> outbox() = 0;
  // Drops every message past its time; answers how many.
  virtual int purgeOutbox() = 0;

  // --- request limits
  // A sliding-window limit named `scope`. Whether it holds across server processes depends on
  // the store: see sharesRateLimits().
  virtual std::unique_ptr<RateLimit> rateLimit(const std::string& scope, int limit,
                                               int64_t windowSeconds) = 0;
  // True when the limits live in the database, so every process serving it shares them.
  virtual bool sharesRateLimits() const = 0;
};

// What `openStore` needs beyond the database address.
struct StoreDef {
  std::string db;  // a SQLite file path, or a postgresql:// URI
  const Catalog* catalog = nullptr;
  const ServerClock* clock = nullptr;
  std::string starterPet;
  int connections = 8;  // PostgreSQL connections held by this process
};

// Opens the store `def.db` names and brings its schema up to date. Throws DatabaseError.
std::unique_ptr<Store> openStore(const StoreDef& def);

// Rules both stores share, kept here so that their answers cannot drift apart.
inline constexpr const char* kNoTicket = "no draw ticket";
inline constexpr const char* kAllCollected = "every pet is already collected";
// A known token's state: replaced by a newer sign-in, else expired at `now`, else valid.
TokenState tokenStateOf(bool replaced, int64_t expiresAt, int64_t now);
// The collection answer from the owned pets (any order): released catalog pets in catalog
// order, then owned pets the catalog no longer lists, in the order given.
std::vector<CollectionEntry> listCollection(const Catalog& catalog, int64_t now,
                                            const std::vector<CollectionEntry>& owned);
// A random released pet outside `owned`; "" when the player owns every released pet.
std::string pickDrawnPet(const Catalog& catalog, int64_t now, const std::set<std::string>& owned,
                         std::mt19937_64& random);

// The starter pet for a new player: `preferred` when released at `now`, else the first released
// pet ("" when none is).
std::string pickStarterPet(const Catalog& catalog, const std::string& preferred, int64_t now);

}  // namespace fluzz::server
