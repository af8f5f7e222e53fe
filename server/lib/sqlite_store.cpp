/*
 * Keeps accounts, tokens, play state, pets and outbox messages in SQLite. Each operation reads the
 * clock, where it needs the time, before it enters Database::run, so everything it writes there
 * carries one timestamp. Game requests make sure the player's game row exists before relying on
 * it, and counting and drawing then read, decide and write inside one transaction. Results travel
 * back as the return value of the nested callbacks. Rate limits are the exception: they stay in
 * process memory.
 */
#include "lib/sqlite_store.h"

#include <set>

#include "lib/crypto.h"

namespace fluzz::server {

namespace {

// Reads columns by position, so a query passed here must begin with the nine columns of
// kAccountColumns in that order. findToken appends its own two after them.
AccountRecord readAccount(const Statement& st) {
  AccountRecord a;
  a.id = st.text(0);
  a.email = st.text(1);
  a.phone = st.text(2);
  a.nickname = st.text(3);
  a.app = st.text(4);
  a.enabled = st.int64(5) != 0;
  a.keyHash = st.text(6);
  a.createdAt = st.text(7);
  a.updatedAt = st.text(8);
  return a;
}

// Ends in a space so that a WHERE clause can be appended directly.
constexpr const char* kAccountColumns =
    "SELECT id, email, phone, nickname, app, enabled, key_hash, created_at, updated_at FROM accounts ";

}  // namespace

SqliteStore::SqliteStore(std::unique_ptr<Database> db, const Catalog& catalog, const ServerClock& clock,
                         std::string starterPet)
    : _db(std::move(db)),
      _catalog(catalog),
      _clock(clock),
      _starterPet(std::move(starterPet)),
      _random(std::random_device{}()) {}

std::optional<AccountRecord> SqliteStore::findAccountByEmail(const std::string& email) {
  return _db->run([&](Connection& c) -> std::optional<AccountRecord> {
    auto st = c.prepare(std::string(kAccountColumns) + "WHERE email = ?1");
    st.bind(1, email);
    if (!st.step()) return std::nullopt;
    return readAccount(st);
  });
}

std::optional<AccountRecord> SqliteStore::findAccountById(const std::string& id) {
  return _db->run([&](Connection& c) -> std::optional<AccountRecord> {
    auto st = c.prepare(std::string(kAccountColumns) + "WHERE id = ?1");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return readAccount(st);
  });
}

// Creates the game row at the player's first game request and adds the starter pet only when that
// insert took effect, so repeat calls change nothing. Call it inside a transaction: if the second
// insert failed on its own, the row would remain and later calls would return early without giving
// the pet.
void SqliteStore::ensureGameState(Connection& c, const std::string& accountId, int64_t now) {
  auto st = c.prepare(
      "INSERT OR IGNORE INTO game_state (account_id, last_accumulate_id, last_count_at, last_update) "
      "VALUES (?1, ?2, ?3, ?3)");
  // Counting starts at now. A start of 0 would make the first count look like decades of play and
  // credit the full cap.
  st.bind(1, accountId).bind(2, _catalog.firstGameTimeId()).bind(3, now).run();
  // Refers to the insert just run, so no other write may come between them.
  if (c.changes() == 0) return;
  std::string starter = pickStarterPet(_catalog, _starterPet, now);
  // Without a starter to give, the game row still stands and the collection begins empty.
  if (starter.empty()) return;
  // Stored with is_new 0, unlike a drawn pet, which starts at 1.
  auto pet = c.prepare(
      "INSERT OR IGNORE INTO collection (account_id, collect_id, acquired_at, is_new) VALUES (?1, ?2, ?3, "
      "0)");
  pet.bind(1, accountId).bind(2, starter).bind(3, now).run();
}

// An insert ignored because of a conflict with an existing row changes nothing and becomes nullopt
// instead of an error. On success the account is read back, because app and enabled are not named
// in the insert and get their values from the table.
std::optional<AccountRecord> SqliteStore::createAccount(const std::string& email, const std::string& phone,
                                                        const std::string& nickname,
                                                        const std::string& keyHash) {
  int64_t now = _clock.nowSeconds();
  std::string stamp = isoUtc(now);
  // Twelve random bytes give an id of 24 hex digits.
  std::string id = crypto::toHex(crypto::randomBytes(12));
  bool created = _db->run([&](Connection& c) {
    return c.transaction([&] {
      auto st = c.prepare(
          "INSERT OR IGNORE INTO accounts (id, email, phone, nickname, key_hash, created_at, updated_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)");
      st.bind(1, id).bind(2, email).bind(3, phone).bind(4, nickname).bind(5, keyHash).bind(6, stamp).run();
      // The game state and starter pet come with the first game request, from the catalog the
      // serving process has loaded.
      return c.changes() > 0;
    });
  });
  if (!created) return std::nullopt;
  return findAccountById(id);
}

bool SqliteStore::setEnabled(const std::string& email, bool enabled) {
  std::string stamp = isoUtc(_clock.nowSeconds());
  return _db->run([&](Connection& c) {
    auto st = c.prepare("UPDATE accounts SET enabled = ?1, updated_at = ?2 WHERE email = ?3");
    st.bind(1, enabled ? 1 : 0).bind(2, stamp).bind(3, email).run();
    // SQLite counts matched rows even if the value stays the same, so enabling an enabled account
    // still answers true; false means no account has this email.
    return c.changes() > 0;
  });
}

void SqliteStore::setKeyHash(const std::string& accountId, const std::string& keyHash) {
  std::string stamp = isoUtc(_clock.nowSeconds());
  _db->run([&](Connection& c) {
    auto st = c.prepare("UPDATE accounts SET key_hash = ?1, updated_at = ?2 WHERE id = ?3");
    st.bind(1, keyHash).bind(2, stamp).bind(3, accountId).run();
  });
}

// Compares and swaps in a single statement. If two callers hold the same old hash, the one that
// comes after the other has stored a different hash matches no row and gets false. Unlike
// setKeyHash, this leaves updated_at alone.
bool SqliteStore::replaceKeyHash(const std::string& accountId, const std::string& oldHash,
                                 const std::string& newHash) {
  return _db->run([&](Connection& c) {
    auto st = c.prepare("UPDATE accounts SET key_hash = ?1 WHERE id = ?2 AND key_hash = ?3");
    st.bind(1, newHash).bind(2, accountId).bind(3, oldHash).run();
    return c.changes() > 0;
  });
}

// The old tokens are marked before the new one is inserted, otherwise the new one would be marked
// as replaced too. One transaction covers all three steps, so a failed insert does not cost the
// account its current token.
void SqliteStore::issueToken(const std::string& accountId, const std::string& tokenHash, int64_t expiresAt) {
  int64_t now = _clock.nowSeconds();
  _db->run([&](Connection& c) {
    c.transaction([&] {
      auto old = c.prepare("UPDATE tokens SET replaced = 1 WHERE account_id = ?1 AND replaced = 0");
      old.bind(1, accountId).run();
      // Tokens long past their expiry answer "unknown" just as well; keep the table small.
      auto purge = c.prepare("DELETE FROM tokens WHERE account_id = ?1 AND expires_at < ?2");
      // The margin is 30 days: a token that expired 29 days ago keeps its row, one that expired 31
      // days ago is deleted.
      purge.bind(1, accountId).bind(2, now - 30 * 24 * 3600).run();
      auto st =
          c.prepare("INSERT INTO tokens (hash, account_id, created_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
      st.bind(1, tokenHash).bind(2, accountId).bind(3, now).bind(4, expiresAt).run();
    });
  });
}

TokenLookup SqliteStore::findToken(const std::string& tokenHash) {
  int64_t now = _clock.nowSeconds();
  return _db->run([&](Connection& c) {
    TokenLookup lookup;
    auto st = c.prepare(
        "SELECT a.id, a.email, a.phone, a.nickname, a.app, a.enabled, a.key_hash, a.created_at, "
        "a.updated_at, "
        "t.expires_at, t.replaced FROM tokens t JOIN accounts a ON a.id = t.account_id WHERE t.hash = ?1");
    st.bind(1, tokenHash);
    // An unknown hash returns the lookup with its default values.
    if (!st.step()) return lookup;
    lookup.account = readAccount(st);
    lookup.accountId = lookup.account.id;
    // Columns 9 and 10 follow the nine that readAccount uses. The state is worked out from them at
    // each lookup, so no write is needed when a token expires.
    lookup.expiresAt = st.int64(9);
    lookup.state = tokenStateOf(st.int64(10) != 0, lookup.expiresAt, now);
    return lookup;
  });
}

// Without a row this returns a default PlayState and leaves lastUpdate untouched. Callers
// therefore either pass `found` or run ensureGameState first.
static PlayState readPlayState(Connection& c, const std::string& accountId, int64_t* lastUpdate,
                               bool* found = nullptr) {
  auto st = c.prepare(
      "SELECT gacha_count, accumulate_minutes, last_incr_gacha, last_accumulate_id, last_count_at, "
      "last_update "
      "FROM game_state WHERE account_id = ?1");
  st.bind(1, accountId);
  PlayState s;
  bool hasRow = st.step();
  if (found) *found = hasRow;
  if (hasRow) {
    s.gachaCount = st.int64(0);
    s.accumulateMinutes = st.int64(1);
    s.lastIncrGacha = st.int64(2);
    s.lastAccumulateId = st.int64(3);
    s.lastCountAt = st.int64(4);
    if (lastUpdate) *lastUpdate = st.int64(5);
  }
  return s;
}

PlayState SqliteStore::playState(const std::string& accountId, int64_t* lastUpdate) {
  int64_t now = _clock.nowSeconds();
  return _db->run([&](Connection& c) {
    bool found = false;
    PlayState state = readPlayState(c, accountId, lastUpdate, &found);
    // A known player is answered by the plain read, with no transaction or write. Only a missing
    // row leads to the insert, and the state is then read again to pick up the values the table
    // filled in.
    if (found) return state;
    return c.transaction([&] {
      ensureGameState(c, accountId, now);
      return readPlayState(c, accountId, lastUpdate, nullptr);
    });
  });
}

// Reading and writing in one transaction keeps two parallel requests from counting the same
// minutes twice.
Store::CountResult SqliteStore::count(const std::string& accountId) {
  int64_t now = _clock.nowSeconds();
  return _db->run([&](Connection& c) {
    return c.transaction([&] {
      ensureGameState(c, accountId, now);
      CountResult result;
      result.state = readPlayState(c, accountId, nullptr);
      result.outcome = applyCount(result.state, now, _catalog);
      const PlayState& s = result.state;
      // Written even when nothing was counted, because applyCount may still have moved
      // lastCountAt, as it does at the ticket limit or after the clock went back.
      auto st = c.prepare(
          "UPDATE game_state SET gacha_count = ?1, accumulate_minutes = ?2, last_incr_gacha = ?3, "
          "last_accumulate_id = ?4, last_count_at = ?5, last_update = ?6 WHERE account_id = ?7");
      st.bind(1, s.gachaCount)
          .bind(2, s.accumulateMinutes)
          .bind(3, s.lastIncrGacha)
          .bind(4, s.lastAccumulateId)
          .bind(5, s.lastCountAt)
          .bind(6, now)
          .bind(7, accountId)
          .run();
      return result;
    });
  });
}

std::vector<CollectionEntry> SqliteStore::collection(const std::string& accountId) {
  int64_t now = _clock.nowSeconds();
  return _db->run([&](Connection& c) {
    return c.transaction([&] {
      ensureGameState(c, accountId, now);
      std::vector<CollectionEntry> owned;
      {
        // The inner block ends this statement's life before the update below touches the same
        // table.
        auto st = c.prepare(
            "SELECT collect_id, acquired_at, is_new FROM collection WHERE account_id = ?1 ORDER BY "
            "collect_id");
        st.bind(1, accountId);
        while (st.step()) owned.push_back({st.text(0), true, st.int64(1), st.int64(2) != 0});
      }
      // Must come before the update: `owned` holds the flags as they were, so a newly drawn pet is
      // passed on as new once and as seen on the next call.
      auto out = listCollection(_catalog, now, owned);
      auto clear = c.prepare("UPDATE collection SET is_new = 0 WHERE account_id = ?1 AND is_new = 1");
      clear.bind(1, accountId).run();
      return out;
    });
  });
}

// Checks for a ticket, picks a pet, spends the ticket and adds the pet, all in one transaction, so
// a ticket and its pet change together.
DrawOutcome SqliteStore::draw(const std::string& accountId) {
  int64_t now = _clock.nowSeconds();
  return _db->run([&](Connection& c) {
    return c.transaction([&] {
      ensureGameState(c, accountId, now);
      DrawOutcome outcome;
      PlayState state = readPlayState(c, accountId, nullptr);
      if (state.gachaCount < 1) {
        outcome.message = kNoTicket;
        return outcome;
      }
      std::set<std::string> owned;
      {
        auto st = c.prepare("SELECT collect_id FROM collection WHERE account_id = ?1");
        st.bind(1, accountId);
        while (st.step()) owned.insert(st.text(0));
      }
      // Picked before the ticket is spent, so a player with nothing left to draw keeps the ticket.
      std::string petId = pickDrawnPet(_catalog, now, owned, _random);
      if (petId.empty()) {
        outcome.message = kAllCollected;
        return outcome;
      }
      auto spend = c.prepare(
          "UPDATE game_state SET gacha_count = gacha_count - 1, last_update = ?1 "
          "WHERE account_id = ?2 AND gacha_count > 0");
      spend.bind(1, now).bind(2, accountId).run();
      // The count was read as at least 1 in this same transaction, so exactly one row should
      // match. Throwing here keeps a pet from being added without payment.
      if (c.changes() != 1) throw DatabaseError("ticket vanished inside a transaction");
      // No OR IGNORE here, unlike the starter insert: a conflict must not pass silently once the
      // ticket is spent.
      auto add = c.prepare(
          "INSERT INTO collection (account_id, collect_id, acquired_at, is_new) VALUES (?1, ?2, ?3, 1)");
      add.bind(1, accountId).bind(2, petId).bind(3, now).run();
      outcome.success = true;
      outcome.petId = petId;
      return outcome;
    });
  });
}

// The expiry second itself counts as expired: a message stored at 1000 with keepSeconds 60 can be
// deleted from 1060 on.
static int deleteExpiredOutbox(Connection& c, int64_t now) {
  auto st = c.prepare("DELETE FROM sms_outbox WHERE expires_at <= ?1");
  st.bind(1, now).run();
  return c.changes();
}

int64_t SqliteStore::addOutbox(const std::string& phone, const std::string& body, int64_t keepSeconds) {
  int64_t now = _clock.nowSeconds();
  return _db->run([&](Connection& c) {
    return c.transaction([&] {
      // Clearing on each new message removes old texts even if nobody lists the outbox.
      deleteExpiredOutbox(c, now);
      auto st =
          c.prepare("INSERT INTO sms_outbox (phone, body, created_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
      st.bind(1, phone).bind(2, body).bind(3, now).bind(4, now + keepSeconds).run();
      // Read before any other insert on this connection can replace it.
      return c.lastInsertRowId();
    });
  });
}

std::vector<OutboxMessage> SqliteStore::outbox() {
  int64_t now = _clock.nowSeconds();
  return _db->run([&](Connection& c) {
    // Deletes first, so the list holds only messages whose time had not run out at `now`.
    deleteExpiredOutbox(c, now);
    std::vector<OutboxMessage> out;
    auto st = c.prepare("SELECT id, phone, body, created_at, expires_at FROM sms_outbox ORDER BY id");
    while (st.step()) out.push_back({st.int64(0), st.text(1), st.text(2), st.int64(3), st.int64(4)});
    return out;
  });
}

// Returns how many messages were removed.
int SqliteStore::purgeOutbox() {
  int64_t now = _clock.nowSeconds();
  return _db->run([&](Connection& c) { return deleteExpiredOutbox(c, now); });
}

// The scope is ignored: each call returns a separate limiter that starts empty, so callers that
// are to share a limit must share the object.
std::unique_ptr<RateLimit> SqliteStore::rateLimit(const std::string&, int limit, int64_t windowSeconds) {
  return std::make_unique<RateLimiter>(limit, windowSeconds);
}

}  // namespace fluzz::server
