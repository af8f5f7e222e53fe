/*
 * Runs SQL on a single SQLite handle and turns SQLite's error codes into DatabaseError.
 * Database::open creates the handle, applies its settings and brings the schema up to date before
 * anyone receives the object; later work enters through Database::run, which holds the mutex.
 * Inside it, Connection::prepare lends out Statement objects over cached handles that the
 * connection owns, and the caller binds, steps and reads columns while the Statement lives.
 */
#include "lib/database.h"

namespace fluzz::server {

namespace {

// sqlite3_errmsg describes the latest call on the handle, so this must follow the failed call
// directly, with no other SQLite call between.
[[noreturn]] void fail(sqlite3* db, const char* what) {
  throw DatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

// Each entry moves the schema from version (index) to version (index + 1).
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  phone TEXT NOT NULL DEFAULT '',
  nickname TEXT NOT NULL DEFAULT '',
  app TEXT NOT NULL DEFAULT 'fluzz',
  enabled INTEGER NOT NULL DEFAULT 1,
  key_hash TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE tokens (
  hash TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  replaced INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX tokens_by_account ON tokens(account_id);
CREATE TABLE game_state (
  account_id TEXT PRIMARY KEY REFERENCES accounts(id),
  gacha_count INTEGER NOT NULL DEFAULT 0,
  accumulate_minutes INTEGER NOT NULL DEFAULT 0,
  last_incr_gacha INTEGER NOT NULL DEFAULT 0,
  last_accumulate_id INTEGER NOT NULL DEFAULT 0,
  last_count_at INTEGER NOT NULL,
  last_update INTEGER NOT NULL,
  daily_reward TEXT NOT NULL DEFAULT ''
);
CREATE TABLE collection (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  collect_id TEXT NOT NULL,
  acquired_at INTEGER NOT NULL,
  is_new INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, collect_id)
);
CREATE TABLE sms_outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  phone TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
)sql",
    // Outbox rows carry clear-text keys, so each one now has an end of life. Rows written before
    // get the default retention from their creation.
    R"sql(
ALTER TABLE sms_outbox ADD COLUMN expires_at INTEGER NOT NULL DEFAULT 0;
UPDATE sms_outbox SET expires_at = created_at + 1800;
CREATE INDEX sms_outbox_by_expiry ON sms_outbox(expires_at);
)sql",
};

}  // namespace

// The connection still owns the handle, so it is reset, not finalized. The reset ends a query that
// was not read to its end; bindings survive a reset and are cleared separately.
Statement::~Statement() {
  sqlite3_reset(_stmt);
  sqlite3_clear_bindings(_stmt);
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before step().
// Parameter indexes start at 1, unlike column numbers, which start at 0.
Statement& Statement::bind(int index, std::string_view text) {
  if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    fail(_db, "bind");
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) fail(_db, "bind");
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(_stmt, index) != SQLITE_OK) fail(_db, "bind");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(_db, "step");
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  const unsigned char* p = sqlite3_column_text(_stmt, column);
  // The length is asked after the text, because fetching the text may convert the value and change
  // its size. SQL NULL gives a null pointer and reads as an empty string; isNull tells the two
  // apart.
  int n = sqlite3_column_bytes(_stmt, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

int64_t Statement::int64(int column) const {
  return sqlite3_column_int64(_stmt, column);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

Connection::~Connection() {
  for (auto& [sql, stmt] : _cache) sqlite3_finalize(stmt);
}

void Connection::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "unknown";
    sqlite3_free(message);
    throw DatabaseError("exec: " + text);
  }
}

// The cache key is the exact SQL text. Two live Statements for the same text would share one
// handle and disturb each other's bindings and position, so the first must be gone before the text
// is prepared again.
Statement Connection::prepare(const std::string& sql) {
  auto it = _cache.find(sql);
  if (it == _cache.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
      fail(_db, "prepare");
    it = _cache.emplace(sql, stmt).first;
  }
  return Statement(_db, it->second);
}

std::unique_ptr<Database> Database::open(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still leaves a handle, which has to be closed. Its message is copied
    // first, since closing frees it.
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw DatabaseError("cannot open database " + path + ": " + message);
  }
  std::unique_ptr<Database> database(new Database(db));
  database->migrate();
  return database;
}

Database::Database(sqlite3* db) : _db(db), _connection(std::make_unique<Connection>(db)) {
  sqlite3_busy_timeout(_db, 5000);
  // WAL keeps readers of other processes (the operator command line) off the writer's back;
  // NORMAL synchronisation is durable across a process crash, which is the failure we guard.
  _connection->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Database::~Database() {
  // Destroying the connection finalizes its cached statements. With any of them left,
  // sqlite3_close would refuse and the handle would stay open.
  _connection.reset();
  sqlite3_close(_db);
}

void Database::migrate() {
  run([](Connection& c) {
    int version = 0;
    {
      // The inner scope resets this query before the migrations begin their transactions.
      auto st = c.prepare("PRAGMA user_version");
      if (st.step()) version = static_cast<int>(st.int64(0));
    }
    if (version > kSchemaVersion) {
      throw DatabaseError("database schema version " + std::to_string(version) +
                          " is newer than this server understands");
    }
    // A new file reports version 0 and runs entries 0 and 1; a file at version 1 runs only entry
    // 1. Each step commits together with its version number, so an interrupted upgrade resumes
    // after the last complete step.
    for (int v = version; v < kSchemaVersion; ++v) {
      c.transaction([&] {
        c.exec(kMigrations[v]);
        c.exec(("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
      });
    }
  });
}

}  // namespace fluzz::server
