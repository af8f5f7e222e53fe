/*
 * Stores accounts, sign-in tokens, play state, collections, outgoing text messages and rate-limit
 * windows in PostgreSQL. A public method that needs the time reads the clock once, borrows a
 * connection through `_pool.run`, and opens `c.transaction` on it where several statements must
 * succeed or fail together. The file-local helpers and `ensureGameState` take the borrowed
 * connection, so their statements join the caller's transaction. Game rules such as `applyCount`
 * and `pickDrawnPet` run in C++ on rows already read, and the results are written back before the
 * commit. A transaction body may be run again after a deadlock, so it builds its result from
 * scratch inside the lambda.
 */
#include "lib/pg_store.h"

#include <atomic>
#include <set>

#include "lib/crypto.h"

namespace fluzz::server {

namespace {

// Each entry moves the schema from version (index) to version (index + 1). E-mail addresses
// are unique and looked up without regard to the case of ASCII letters (lower() under the "C"
// collation folds nothing else), as the SQLite store's NOCASE does.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
  id text PRIMARY KEY,
  email text NOT NULL,
  phone text NOT NULL DEFAULT '',
  nickname text NOT NULL DEFAULT '',
  app text NOT NULL DEFAULT 'fluzz',
  enabled boolean NOT NULL DEFAULT true,
  key_hash text NOT NULL DEFAULT '',
  created_at text NOT NULL,
  updated_at text NOT NULL
);
CREATE UNIQUE INDEX accounts_by_email ON accounts (lower(email COLLATE "C"));
CREATE TABLE tokens (
  hash text PRIMARY KEY,
  account_id text NOT NULL REFERENCES accounts(id),
  created_at bigint NOT NULL,
  expires_at bigint NOT NULL,
  replaced boolean NOT NULL DEFAULT false
);
CREATE INDEX tokens_by_account ON tokens(account_id);
CREATE TABLE game_state (
  account_id text PRIMARY KEY REFERENCES accounts(id),
  gacha_count bigint NOT NULL DEFAULT 0,
  accumulate_minutes bigint NOT NULL DEFAULT 0,
  last_incr_gacha bigint NOT NULL DEFAULT 0,
  last_accumulate_id bigint NOT NULL DEFAULT 0,
  last_count_at bigint NOT NULL,
  last_update bigint NOT NULL,
  daily_reward text NOT NULL DEFAULT ''
);
CREATE TABLE collection (
  account_id text NOT NULL REFERENCES accounts(id),
  collect_id text NOT NULL,
  acquired_at bigint NOT NULL,
  is_new boolean NOT NULL DEFAULT false,
  PRIMARY KEY (account_id, collect_id)
);
CREATE TABLE sms_outbox (
  id bigserial PRIMARY KEY,
  phone text NOT NULL,
  body text NOT NULL,
  created_at bigint NOT NULL,
  expires_at bigint NOT NULL
);
CREATE INDEX sms_outbox_by_expiry ON sms_outbox(expires_at);
CREATE TABLE rate_limits (
  scope text NOT NULL,
  key text NOT NULL,
  events bigint[] NOT NULL,
  granted boolean NOT NULL DEFAULT true,
  idle_at bigint NOT NULL,
  PRIMARY KEY (scope, key)
);
CREATE INDEX rate_limits_by_idle ON rate_limits(scope, idle_at);
)sql",
};

// The column order is a contract with `readAccount`, which reads by position. The trailing space
// lets callers append a WHERE clause directly.
constexpr const char* kAccountColumns =
    "SELECT id, email, phone, nickname, app, enabled, key_hash, created_at, updated_at FROM accounts ";
// The address must be bound as `$1` in each statement that uses this. The left side repeats the
// expression of the `accounts_by_email` index, so the lookup can use that index and matches at
// most one row.
constexpr const char* kEmailMatches = "lower(email COLLATE \"C\") = lower($1::text COLLATE \"C\")";

// Reads only row 0, and only its columns 0 to 8. Columns after those are ignored, which lets
// `findToken` append token fields to the same row.
std::optional<AccountRecord> readAccount(const PgResult& r) {
  if (r.rows() == 0) return std::nullopt;
  AccountRecord a;
  a.id = r.text(0, 0);
  a.email = r.text(0, 1);
  a.phone = r.text(0, 2);
  a.nickname = r.text(0, 3);
  a.app = r.text(0, 4);
  a.enabled = r.flag(0, 5);
  a.keyHash = r.text(0, 6);
  a.createdAt = r.text(0, 7);
  a.updatedAt = r.text(0, 8);
  return a;
}

// `lock`: hold the row until the transaction ends, so a read-modify-write cannot interleave
// with another one (in this process or another).
PlayState readPlayState(PgConnection& c, const std::string& accountId, bool lock, int64_t* lastUpdate,
                        bool* found = nullptr) {
  // Built once, since the SQL text is also the key under which a connection remembers its prepared
  // statement. The plain and the locking form are therefore two separate statements.
  static const std::string kRead =
      "SELECT gacha_count, accumulate_minutes, last_incr_gacha, last_accumulate_id, last_count_at, "
      "last_update FROM game_state WHERE account_id = $1";
  static const std::string kReadLocked = kRead + " FOR UPDATE";
  auto r = c.exec(lock ? kReadLocked : kRead, {accountId});
  PlayState s;
  // Tells a missing row from a stored one whose counters are zero; the returned state alone
  // cannot. Without a row, `lastUpdate` is left untouched.
  if (found) *found = r.rows() > 0;
  if (r.rows() > 0) {
    s.gachaCount = r.int64(0, 0);
    s.accumulateMinutes = r.int64(0, 1);
    s.lastIncrGacha = r.int64(0, 2);
    s.lastAccumulateId = r.int64(0, 3);
    s.lastCountAt = r.int64(0, 4);
    if (lastUpdate) *lastUpdate = r.int64(0, 5);
  }
  return s;
}

// The expiry second itself counts as expired: a message with `expires_at` 1300 is deleted by a
// call at 1300, but kept at 1299.
int deleteExpiredOutbox(PgConnection& c, int64_t now) {
  return c.exec("DELETE FROM sms_outbox WHERE expires_at <= $1", {now}).affected();
}

// Each thread seeds and keeps its own engine, so draws on different threads need no lock. The
// reference must stay on the thread that asked for it.
std::mt19937_64& threadRandom() {
  thread_local std::mt19937_64 random(std::random_device{}());
  return random;
}

// Windows in the rate_limits table: one row per (scope, key) with the times of its slots. The
// check and the new slot are one INSERT ... ON CONFLICT DO UPDATE, which locks the row and
// computes from its latest version, so processes sharing the database cannot both take the
// last slot. A refused call leaves the slots as they were (apart from dropping stale ones).
class SharedRateLimit final : public RateLimit {
 public:
  // Holds a reference to the pool, so the pool must outlive this object. `scope` keeps equal keys
  // of different limits in separate rows.
  SharedRateLimit(PgPool& pool, std::string scope, int limit, int64_t window)
      : _pool(pool), _scope(std::move(scope)), _limit(limit), _window(window) {}

  // With limit 2 and window 60, calls at 100 and 130 are granted and leave slots {100, 130}. At
  // 150 both are inside the window (later than 90), so the call is refused and the slots stay. At
  // 160 the slot from 100 is no longer later than 160 - 60, one slot is kept, and the call is
  // granted with slots {130, 160}.
  bool tryAcquire(const std::string& key, int64_t now) override {
    // A sweep each few hundred calls keeps keys seen once (a spray of addresses) from piling
    // up between housekeeping runs.
    if (++_calls % kSweepEvery == 0) sweep(now);
    // $3 now, $4 the window, $5 the limit; `kept` counts the slots inside the window.
    static const std::string kKept =
        "(SELECT count(*) FROM unnest(r.events) AS e WHERE e > $3::bigint - $4::bigint AND e <= $3::bigint)";
    // All SET expressions see the row as it was before the update, so the three copies of the
    // count agree and `granted`, `events` and `idle_at` follow one decision. Slots later than now,
    // as after a clock set back, are dropped too. A grant moves `idle_at` to the moment the new
    // slot leaves the window; a refusal keeps the old value, so refused calls do not prolong the
    // row's life.
    static const std::string kTake =
        "INSERT INTO rate_limits AS r (scope, key, events, granted, idle_at) "
        "VALUES ($1, $2, ARRAY[$3::bigint], true, $3::bigint + $4::bigint) "
        "ON CONFLICT (scope, key) DO UPDATE SET granted = " +
        kKept +
        " < $5::bigint, "
        "events = ARRAY(SELECT e FROM unnest(r.events) AS e WHERE e > $3::bigint - $4::bigint "
        "AND e <= $3::bigint ORDER BY e) || CASE WHEN " +
        kKept +
        " < $5::bigint THEN ARRAY[$3::bigint] ELSE ARRAY[]::bigint[] END, "
        "idle_at = CASE WHEN " +
        kKept + " < $5::bigint THEN $3::bigint + $4::bigint ELSE r.idle_at END RETURNING granted";
    return _pool.run([&](PgConnection& c) {
      auto r = c.exec(kTake, {_scope, key, now, _window, static_cast<int64_t>(_limit)});
      // Both the insert and the update return the row as this very statement wrote it, so the flag
      // answers this call and not a concurrent one.
      return r.rows() == 1 && r.flag(0, 0);
    });
  }

  // Removing the row frees all slots at once; the next call for the key starts again from the
  // plain INSERT.
  void clear(const std::string& key) override {
    _pool.run([&](PgConnection& c) {
      c.exec("DELETE FROM rate_limits WHERE scope = $1 AND key = $2", {_scope, key});
    });
  }

  // Deletes only rows whose slots no longer count. A last slot at 100 with window 60 gives
  // `idle_at` 160, and at 160 the window test already rejects that slot, so the deletion changes
  // no answer.
  void sweep(int64_t now) override {
    _pool.run([&](PgConnection& c) {
      c.exec("DELETE FROM rate_limits WHERE scope = $1 AND idle_at <= $2", {_scope, now});
    });
  }

 private:
  static constexpr uint64_t kSweepEvery = 512;
  PgPool& _pool;
  const std::string _scope;
  const int _limit;
  const int64_t _window;
  // Atomic because request threads may call `tryAcquire` at the same time. It counts calls on this
  // object only, so the first sweep from there comes with call 512.
  std::atomic<uint64_t> _calls{0};
};

}  // namespace

PgStore::PgStore(const std::string& uri, int connections, const Catalog& catalog, const ServerClock& clock,
                 std::string starterPet)
    : _pool(uri, connections), _catalog(catalog), _clock(clock), _starterPet(std::move(starterPet)) {
  // The schema is brought up to date on one connection before the rest are opened. An exception
  // from either step leaves no store object behind.
  _pool.run([](PgConnection& c) { migrate(c); });
  _pool.fill();
}

// PostgreSQL runs table definitions inside transactions, so a failed step undoes the tables and
// the version number together. From version 0 with `kSchemaVersion` 1, the loop runs
// `kMigrations[0]` and stores 1. A new step goes at the end of the array, together with a raised
// `kSchemaVersion`; the loop relies on there being an entry for each version below it.
void PgStore::migrate(PgConnection& c) {
  c.transaction([&] {
    // Servers started together take turns: the first creates the tables, the others find them.
    c.script("SELECT pg_advisory_xact_lock(4242002601)");
    // Must follow the advisory lock: IF NOT EXISTS alone does not stop two sessions from colliding
    // while both create the table. The lock is released when the transaction ends.
    c.script("CREATE TABLE IF NOT EXISTS fluzz_schema (version integer NOT NULL)");
    auto r = c.exec("SELECT version FROM fluzz_schema");
    int version = r.rows() > 0 ? static_cast<int>(r.int64(0, 0)) : 0;
    // The UPDATE in the loop has no WHERE clause and needs a row to change, so an empty table
    // first gets its single row.
    if (r.rows() == 0) c.exec("INSERT INTO fluzz_schema (version) VALUES (0)");
    if (version > kSchemaVersion)
      throw DatabaseError("database schema version " + std::to_string(version) +
                          " is newer than this server understands");
    for (int v = version; v < kSchemaVersion; ++v) {
      // Goes through `script` because a migration holds several statements, which cannot be
      // prepared as one.
      c.script(kMigrations[v]);
      c.exec("UPDATE fluzz_schema SET version = $1", {v + 1});
    }
  });
}

std::optional<AccountRecord> PgStore::findAccountByEmail(const std::string& email) {
  return _pool.run([&](PgConnection& c) {
    return readAccount(c.exec(std::string(kAccountColumns) + "WHERE " + kEmailMatches, {email}));
  });
}

std::optional<AccountRecord> PgStore::findAccountById(const std::string& id) {
  return _pool.run([&](PgConnection& c) {
    return readAccount(c.exec(std::string(kAccountColumns) + "WHERE id = $1", {id}));
  });
}

// Call this inside a transaction, so that the state row and the starter pet are committed
// together. Otherwise a failure between them would leave a row that makes later calls skip the
// pet. Afterwards the row exists, which callers need before they lock it.
void PgStore::ensureGameState(PgConnection& c, const std::string& accountId, int64_t now) {
  // A player's first requests may run at once: the second INSERT waits for the first to commit
  // and then does nothing, so the starter pet is given once.
  auto created = c.exec(
      "INSERT INTO game_state (account_id, last_accumulate_id, last_count_at, last_update) "
      "VALUES ($1, $2, $3, $3) ON CONFLICT (account_id) DO NOTHING",
      {accountId, _catalog.firstGameTimeId(), now});
  if (created.affected() == 0) return;
  std::string starter = pickStarterPet(_catalog, _starterPet, now);
  // With no starter to give, the player keeps the new state row and begins with an empty
  // collection.
  if (starter.empty()) return;
  c.exec(
      "INSERT INTO collection (account_id, collect_id, acquired_at, is_new) VALUES ($1, $2, $3, false) "
      "ON CONFLICT DO NOTHING",
      {accountId, starter, now});
}

// Uniqueness is decided by the INSERT itself, not by a lookup beforehand, so two sign-ups with one
// address cannot both succeed. ON CONFLICT names no target and thus covers the id as well as the
// e-mail index; either clash gives `nullopt`.
std::optional<AccountRecord> PgStore::createAccount(const std::string& email, const std::string& phone,
                                                    const std::string& nickname, const std::string& keyHash) {
  std::string stamp = isoUtc(_clock.nowSeconds());
  std::string id = crypto::toHex(crypto::randomBytes(12));
  bool created = _pool.run([&](PgConnection& c) {
    return c.exec(
                "INSERT INTO accounts (id, email, phone, nickname, key_hash, created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $6) ON CONFLICT DO NOTHING",
                {id, email, phone, nickname, keyHash, stamp})
               .affected() > 0;
  });
  if (!created) return std::nullopt;
  // Reads the row back to pick up columns the database filled by default, such as `app` and
  // `enabled`. It runs after the first connection was returned: borrowing a second one while
  // holding the first could wait forever in a pool of one.
  return findAccountById(id);
}

// The result says whether the account exists, not whether the flag changed, since PostgreSQL
// counts matched rows even when the value stays the same.
bool PgStore::setEnabled(const std::string& email, bool enabled) {
  std::string stamp = isoUtc(_clock.nowSeconds());
  return _pool.run([&](PgConnection& c) {
    return c.exec(std::string("UPDATE accounts SET enabled = $2, updated_at = $3 WHERE ") + kEmailMatches,
                  {email, enabled, stamp})
               .affected() > 0;
  });
}

void PgStore::setKeyHash(const std::string& accountId, const std::string& keyHash) {
  std::string stamp = isoUtc(_clock.nowSeconds());
  _pool.run([&](PgConnection& c) {
    c.exec("UPDATE accounts SET key_hash = $1, updated_at = $2 WHERE id = $3", {keyHash, stamp, accountId});
  });
}

// Compare and swap: if the stored hash is no longer `oldHash`, no row matches, the newer hash
// stands and the result is false. Unlike `setKeyHash`, this leaves `updated_at` alone.
bool PgStore::replaceKeyHash(const std::string& accountId, const std::string& oldHash,
                             const std::string& newHash) {
  return _pool.run([&](PgConnection& c) {
    return c.exec("UPDATE accounts SET key_hash = $1 WHERE id = $2 AND key_hash = $3",
                  {newHash, accountId, oldHash})
               .affected() > 0;
  });
}

void PgStore::issueToken(const std::string& accountId, const std::string& tokenHash, int64_t expiresAt) {
  int64_t now = _clock.nowSeconds();
  _pool.run([&](PgConnection& c) {
    c.transaction([&] {
      // Sign-ins of one account take turns on its row: without this, two at once would each
      // replace the tokens they can see and both new tokens would stay valid. (NO KEY UPDATE
      // does not wait for game requests, which only hold a key-share lock on the row.)
      c.exec("SELECT 1 FROM accounts WHERE id = $1 FOR NO KEY UPDATE", {accountId});
      // Has to run before the INSERT below, or the new token would be marked as replaced too. Old
      // tokens are marked and not deleted here, so `findToken` can still tell a replaced token
      // from an unknown one.
      c.exec("UPDATE tokens SET replaced = true WHERE account_id = $1 AND NOT replaced", {accountId});
      // Tokens long past their expiry answer "unknown" just as well; keep the table small.
      c.exec("DELETE FROM tokens WHERE account_id = $1 AND expires_at < $2",
             {accountId, now - 30 * 24 * 3600});
      c.exec("INSERT INTO tokens (hash, account_id, created_at, expires_at) VALUES ($1, $2, $3, $4)",
             {tokenHash, accountId, now, expiresAt});
    });
  });
}

// The first nine columns repeat the order of `kAccountColumns` for `readAccount`; the token's own
// fields follow at positions 9 and 10. An unknown hash returns the default `TokenLookup`.
TokenLookup PgStore::findToken(const std::string& tokenHash) {
  int64_t now = _clock.nowSeconds();
  return _pool.run([&](PgConnection& c) {
    TokenLookup lookup;
    auto r = c.exec(
        "SELECT a.id, a.email, a.phone, a.nickname, a.app, a.enabled, a.key_hash, a.created_at, "
        "a.updated_at, "
        "t.expires_at, t.replaced FROM tokens t JOIN accounts a ON a.id = t.account_id WHERE t.hash = $1",
        {tokenHash});
    if (r.rows() == 0) return lookup;
    lookup.account = *readAccount(r);
    lookup.accountId = lookup.account.id;
    lookup.expiresAt = r.int64(0, 9);
    lookup.state = tokenStateOf(r.flag(0, 10), lookup.expiresAt, now);
    return lookup;
  });
}

PlayState PgStore::playState(const std::string& accountId, int64_t* lastUpdate) {
  int64_t now = _clock.nowSeconds();
  return _pool.run([&](PgConnection& c) {
    bool found = false;
    // A player who already has a row is served by this single read. Only a missing row leads to
    // the transaction below, which uses the same borrowed connection.
    PlayState state = readPlayState(c, accountId, false, lastUpdate, &found);
    if (found) return state;
    return c.transaction([&] {
      ensureGameState(c, accountId, now);
      return readPlayState(c, accountId, false, lastUpdate);
    });
  });
}

Store::CountResult PgStore::count(const std::string& accountId) {
  int64_t now = _clock.nowSeconds();
  return _pool.run([&](PgConnection& c) {
    return c.transaction([&] {
      ensureGameState(c, accountId, now);
      CountResult result;
      // The lock is needed because the UPDATE below writes absolute values computed from this
      // copy. Without it, a draw committed in between would have its spent ticket restored.
      result.state = readPlayState(c, accountId, true, nullptr);
      result.outcome = applyCount(result.state, now, _catalog);
      const PlayState& s = result.state;
      c.exec(
          "UPDATE game_state SET gacha_count = $1, accumulate_minutes = $2, last_incr_gacha = $3, "
          "last_accumulate_id = $4, last_count_at = $5, last_update = $6 WHERE account_id = $7",
          {s.gachaCount, s.accumulateMinutes, s.lastIncrGacha, s.lastAccumulateId, s.lastCountAt, now,
           accountId});
      return result;
    });
  });
}

std::vector<CollectionEntry> PgStore::collection(const std::string& accountId) {
  int64_t now = _clock.nowSeconds();
  return _pool.run([&](PgConnection& c) {
    return c.transaction([&] {
      ensureGameState(c, accountId, now);
      // Clearing first, under the rows' locks, hands each new-gain mark to exactly one listing
      // even when two run at once.
      std::set<std::string> fresh;
      // The SELECT below already sees the marks cleared, so the RETURNING ids are the only record
      // of what was new. If the transaction rolls back, the marks are still there for the next
      // listing.
      auto cleared =
          c.exec("UPDATE collection SET is_new = false WHERE account_id = $1 AND is_new RETURNING collect_id",
                 {accountId});
      for (int i = 0; i < cleared.rows(); ++i) fresh.insert(cleared.text(i, 0));
      std::vector<CollectionEntry> owned;
      auto r =
          c.exec("SELECT collect_id, acquired_at FROM collection WHERE account_id = $1 ORDER BY collect_id",
                 {accountId});
      for (int i = 0; i < r.rows(); ++i) {
        std::string id = r.text(i, 0);
        // Looked up before `id` is moved into the entry on the next line.
        bool isNew = fresh.count(id) > 0;
        owned.push_back({std::move(id), true, r.int64(i, 1), isNew});
      }
      return listCollection(_catalog, now, owned);
    });
  });
}

DrawOutcome PgStore::draw(const std::string& accountId) {
  int64_t now = _clock.nowSeconds();
  return _pool.run([&](PgConnection& c) {
    return c.transaction([&] {
      ensureGameState(c, accountId, now);
      DrawOutcome outcome;
      // The player's row stays locked until the ticket is spent and the pet recorded: draws of
      // one player take turns, whichever process serves them.
      PlayState state = readPlayState(c, accountId, true, nullptr);
      // With one ticket and two draws at once, the second waits for the row lock, then reads 0 and
      // stops here. This early return and the one below still commit, which keeps a state row just
      // created by `ensureGameState`.
      if (state.gachaCount < 1) {
        outcome.message = kNoTicket;
        return outcome;
      }
      std::set<std::string> owned;
      auto r = c.exec("SELECT collect_id FROM collection WHERE account_id = $1", {accountId});
      for (int i = 0; i < r.rows(); ++i) owned.insert(r.text(i, 0));
      std::string petId = pickDrawnPet(_catalog, now, owned, threadRandom());
      if (petId.empty()) {
        outcome.message = kAllCollected;
        return outcome;
      }
      auto spent = c.exec(
          "UPDATE game_state SET gacha_count = gacha_count - 1, last_update = $1 "
          "WHERE account_id = $2 AND gacha_count > 0",
          {now, accountId});
      if (spent.affected() != 1) throw DatabaseError("ticket vanished inside a transaction");
      // There is no ON CONFLICT here: a pet already owned would violate the primary key, and the
      // exception would roll back the ticket spent above.
      c.exec("INSERT INTO collection (account_id, collect_id, acquired_at, is_new) VALUES ($1, $2, $3, true)",
             {accountId, petId, now});
      outcome.success = true;
      outcome.petId = petId;
      return outcome;
    });
  });
}

// Each new message also clears expired ones, so the table shrinks without a separate purge. Kept
// for 300 seconds from 1000, a message gets `expires_at` 1300.
int64_t PgStore::addOutbox(const std::string& phone, const std::string& body, int64_t keepSeconds) {
  int64_t now = _clock.nowSeconds();
  return _pool.run([&](PgConnection& c) {
    return c.transaction([&] {
      deleteExpiredOutbox(c, now);
      return c
          .exec(
              "INSERT INTO sms_outbox (phone, body, created_at, expires_at) VALUES ($1, $2, $3, $4) "
              "RETURNING id",
              {phone, body, now, now + keepSeconds})
          .int64(0, 0);
    });
  });
}

std::vector<OutboxMessage> PgStore::outbox() {
  int64_t now = _clock.nowSeconds();
  return _pool.run([&](PgConnection& c) {
    // Deleting first means the listing needs no expiry condition of its own.
    deleteExpiredOutbox(c, now);
    std::vector<OutboxMessage> out;
    auto r = c.exec("SELECT id, phone, body, created_at, expires_at FROM sms_outbox ORDER BY id");
    for (int i = 0; i < r.rows(); ++i)
      out.push_back({r.int64(i, 0), r.text(i, 1), r.text(i, 2), r.int64(i, 3), r.int64(i, 4)});
    return out;
  });
}

int PgStore::purgeOutbox() {
  int64_t now = _clock.nowSeconds();
  return _pool.run([&](PgConnection& c) { return deleteExpiredOutbox(c, now); });
}

// The returned object refers to this store's pool and must not outlive the store. Objects made for
// the same scope work on the same rows, so they should be given the same limit and window.
std::unique_ptr<RateLimit> PgStore::rateLimit(const std::string& scope, int limit, int64_t windowSeconds) {
  return std::make_unique<SharedRateLimit>(_pool, scope, limit, windowSeconds);
}

}  // namespace fluzz::server
