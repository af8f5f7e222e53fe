#pragma once

#include <memory>
#include <string>

#include "lib/pg_connection.h"
#include "lib/store.h"

namespace fluzz::server {

// The store on a PostgreSQL database, which several server processes may share. Each call
// borrows one pooled connection; a call that reads a row and then writes it locks the row first
// (SELECT ... FOR UPDATE) inside one transaction, and single-row changes are single statements,
// so no update is lost between processes. Request limits live in the database as well.
class PgStore final : public Store {
 public:
  // Connects (at least once, so a wrong address fails here) and brings the schema up to date.
  // Throws DatabaseError.
  PgStore(const std::string& uri, int connections, const Catalog& catalog, const ServerClock& clock,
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
  bool sharesRateLimits() const override { return true; }

  static constexpr int kSchemaVersion = 1;
  // Creates or upgrades the schema on one connection; safe while other processes do the same.
  static void migrate(PgConnection& c);

 private:
  void ensureGameState(PgConnection& c, const std::string& accountId, int64_t now);

  PgPool _pool;
  const Catalog& _catalog;
  const ServerClock& _clock;
  std::string _starterPet;
};

}  // namespace fluzz::server
