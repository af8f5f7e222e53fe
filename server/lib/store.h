#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lib/catalog.h"
#include "lib/database.h"
#include "lib/play_time.h"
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

// The server's data operations. Each public call is one trip through the database's serialised
// path; calls that change several rows do so in one transaction.
class Store {
 public:
  Store(Database& db, const Catalog& catalog, const ServerClock& clock, std::string starterPet);

  // --- accounts
  std::optional<AccountRecord> findAccountByEmail(const std::string& email);
  std::optional<AccountRecord> findAccountById(const std::string& id);
  // Creates the account; nullopt when the e-mail is taken.
  std::optional<AccountRecord> createAccount(const std::string& email, const std::string& phone,
                                             const std::string& nickname, const std::string& keyHash);
  bool setEnabled(const std::string& email, bool enabled);
  void setKeyHash(const std::string& accountId, const std::string& keyHash);
  // Rewrites the stored hash of the same key in a newer format: only while the account still
  // holds `oldHash` (a key reissued meanwhile stays), and without touching `updated_at`, since
  // the key itself did not change. True when the row was rewritten.
  bool replaceKeyHash(const std::string& accountId, const std::string& oldHash, const std::string& newHash);

  // --- tokens (only their SHA-256 hashes are stored)
  // Stores a new token and marks every older token of the account as replaced.
  void issueToken(const std::string& accountId, const std::string& tokenHash, int64_t expiresAt);
  TokenLookup findToken(const std::string& tokenHash);

  // --- game
  PlayState playState(const std::string& accountId, int64_t* lastUpdate = nullptr);
  struct CountResult {
    CountOutcome outcome;
    PlayState state;
  };
  CountResult count(const std::string& accountId);
  // Every released catalog pet with its acquired flag, then owned pets the catalog no longer
  // lists. New-gain marks are cleared once they have been reported.
  std::vector<CollectionEntry> collection(const std::string& accountId);
  DrawOutcome draw(const std::string& accountId);

  // --- SMS outbox (its messages hold clear-text keys, so each row lives `keepSeconds` only)
  // Stores a message until now + keepSeconds, dropping the expired ones; answers its row id.
  int64_t addOutbox(const std::string& phone, const std::string& body, int64_t keepSeconds);
  // The messages still within their time, after dropping the expired ones.
  std::vector<OutboxMessage> outbox();
  // Drops every message past its time; answers how many.
  int purgeOutbox();

 private:
  void ensureGameState(Connection& c, const std::string& accountId, int64_t now);
  std::string pickStarter(int64_t now) const;

  Database& _db;
  const Catalog& _catalog;
  const ServerClock& _clock;
  std::string _starterPet;
  std::mt19937_64 _random;  // used under the database lock only
};

}  // namespace fluzz::server
