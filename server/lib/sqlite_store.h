#pragma once

#include <memory>
#include <random>

#include "lib/database.h"
#include "lib/store.h"

namespace fluzz::server {

// The store on one SQLite file: every call goes through the database's one connection and
// mutex (see Database), so calls never interleave inside this process, and write transactions
// (BEGIN IMMEDIATE) keep other processes on the same file out while they run. Request limits
// are kept in this process's memory.
class SqliteStore final : public Store {
 public:
  SqliteStore(std::unique_ptr<Database> db, const Catalog& catalog, const ServerClock& clock,
              std::string starterPet);

  std::optional<AccountRecord> findAccountByEmail(const std::string& email) override;
  std::optional<AccountRecord> findAccountById(const std::string& id) override;
  std::optional<AccountRecord> createAccount(const std::string& email, const std::string& phone,
                                             const std::string& nickname,
                                             const std::string& keyHash) override;
  bool setEnabled(const std::string& email, bool enabled) override;
  void setKeyHash(const std::string& accountId, const std::string& keyHash) override;
  bool replaceKeyHash(const std::string& accountId, const std::string& oldHash,
                      const std::string& newHash) override;
  void issueToken(const std::string& accountId, const std::string& tokenHash, int64_t expiresAt) override;
  TokenLookup findToken(const std::string& tokenHash) override;
  PlayState playState(const std::string& accountId, int64_t* lastUpdate = nullptr) override;
  CountResult count(const std::string& accountId) override;
  std::vector<CollectionEntry> collection(const std::string& accountId) override;
  DrawOutcome draw(const std::string& accountId) override;
  int64_t addOutbox(const std::string& phone, const std::string& body, int64_t keepSeconds) override;
  std::vector<OutboxMessage> outbox() override;
  int purgeOutbox() override;
  std::unique_ptr<RateLimit> rateLimit(const std::string& scope, int limit, int64_t windowSeconds) override;
  bool sharesRateLimits() const override { return false; }

  Database& database() { return *_db; }

 private:
  void ensureGameState(Connection& c, const std::string& accountId, int64_t now);

  std::unique_ptr<Database> _db;
  const Catalog& _catalog;
  const ServerClock& _clock;
  std::string _starterPet;
  std::mt19937_64 _random;  // used under the database lock only
};

}  // namespace fluzz::server
