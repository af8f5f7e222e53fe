/*
 * Copies a SQLite store into PostgreSQL table by table, with copyTable as the shared row loop and
 * a matching SELECT and INSERT for each table. The target's transaction runs inside the source's,
 * so the source is still held when the target's ends. An exception during any table's copy leaves
 * through both.
 */
#include "lib/store_migration.h"

#include <filesystem>
#include <stdexcept>

#include "lib/database.h"
#include "lib/pg_connection.h"
#include "lib/pg_store.h"

namespace fluzz::server {

namespace {

// Copies the rows `select` reads (columns in the order of `insert`'s placeholders); `flags`
// marks the columns SQLite keeps as 0/1 and PostgreSQL as boolean.
int64_t copyTable(Connection& from, PgConnection& to, const std::string& select, const std::string& insert,
                  int columns, std::initializer_list<int> flags = {}) {
  int64_t copied = 0;
  auto st = from.prepare(select);
  while (st.step()) {
    std::vector<PgArg> values;
    for (int i = 0; i < columns; ++i) {
      // Flag positions count from 0 while placeholders count from 1, so flag 5 is the value for
      // $6.
      bool isFlag = std::find(flags.begin(), flags.end(), i) != flags.end();
      // Columns not flagged are read as text, numbers included; a flag becomes true for any
      // nonzero integer.
      values.emplace_back(isFlag ? PgArg(st.int64(i) != 0) : PgArg(st.text(i)));
    }
    to.exec(insert, values);
    ++copied;
  }
  return copied;
}

}  // namespace

CopyCounts copySqliteToPostgres(const std::string& sqlitePath, const std::string& postgresUri) {
  // Both addresses are checked before either database is opened, so swapped arguments fail without
  // touching anything.
  if (isPostgresUri(sqlitePath)) throw std::runtime_error("--from must be a SQLite file");
  if (!isPostgresUri(postgresUri)) throw std::runtime_error("--to must be a postgresql:// URI");
  // Opening a missing path would create an empty store and copy nothing, silently.
  if (!std::filesystem::is_regular_file(sqlitePath))
    throw std::runtime_error("no SQLite database at " + sqlitePath);
  auto source = Database::open(sqlitePath);
  PgConnection target(postgresUri);
  // This runs before the copy's transaction starts, so the schema stays in place even when the
  // copy is then refused.
  PgStore::migrate(target);
  CopyCounts counts;
  source->run([&](Connection& from) {
    from.transaction([&] {
      target.transaction([&] {
        // The check sits in the same transaction as the inserts, and throwing here ends the copy
        // before any row is written.
        if (target.exec("SELECT count(*) FROM accounts").int64(0, 0) > 0)
          throw DatabaseError("the target database already holds accounts; copy into an empty one");
        // Column order must agree in both statements, since values are bound by position alone;
        // position 5 is enabled.
        counts.accounts = copyTable(
            from, target,
            "SELECT id, email, phone, nickname, app, enabled, key_hash, created_at, updated_at FROM accounts",
            "INSERT INTO accounts (id, email, phone, nickname, app, enabled, key_hash, created_at, "
            "updated_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
            9, {5});
        counts.tokens =
            copyTable(from, target, "SELECT hash, account_id, created_at, expires_at, replaced FROM tokens",
                      "INSERT INTO tokens (hash, account_id, created_at, expires_at, replaced) "
                      "VALUES ($1, $2, $3, $4, $5)",
                      5, {4});
        counts.gameStates = copyTable(
            from, target,
            "SELECT account_id, gacha_count, accumulate_minutes, last_incr_gacha, last_accumulate_id, "
            "last_count_at, last_update, daily_reward FROM game_state",
            "INSERT INTO game_state (account_id, gacha_count, accumulate_minutes, last_incr_gacha, "
            "last_accumulate_id, last_count_at, last_update, daily_reward) VALUES ($1, $2, $3, $4, $5, $6, "
            "$7, $8)",
            8);
        counts.collection =
            copyTable(from, target, "SELECT account_id, collect_id, acquired_at, is_new FROM collection",
                      "INSERT INTO collection (account_id, collect_id, acquired_at, is_new) "
                      "VALUES ($1, $2, $3, $4)",
                      4, {3});
        // Rows keep their ids, and inserting explicit ids does not advance the sequence, hence the
        // setval afterwards. With a highest id of 42 the next row gets 43; with no rows, GREATEST
        // skips the null maximum and the false third argument makes the next id 1.
        counts.outbox =
            copyTable(from, target, "SELECT id, phone, body, created_at, expires_at FROM sms_outbox",
                      "INSERT INTO sms_outbox (id, phone, body, created_at, expires_at) "
                      "VALUES ($1, $2, $3, $4, $5)",
                      5);
        // New outbox rows continue after the copied ones.
        target.exec(
            "SELECT setval(pg_get_serial_sequence('sms_outbox', 'id'), GREATEST((SELECT max(id) FROM "
            "sms_outbox), "
            "1), (SELECT count(*) > 0 FROM sms_outbox))");
      });
    });
  });
  // Reached only once both transactions have returned, so a failed copy reports no counts.
  return counts;
}

}  // namespace fluzz::server
