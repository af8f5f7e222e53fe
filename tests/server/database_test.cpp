#include <gtest/gtest.h>
#include <sqlite3.h>

#include "lib/database.h"
#include "server_fixture.h"

namespace fluzz::server::testing {
namespace {

// A file as the first schema left it: outbox rows without an end of life.
void writeFirstSchemaOutbox(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const char* sql =
      "CREATE TABLE sms_outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL, body TEXT NOT "
      "NULL, created_at INTEGER NOT NULL);"
      "INSERT INTO sms_outbox (phone, body, created_at) VALUES ('+886900000000', 'Your Fluzz app key: k1', "
      "1000), ('+886900000000', 'Your Fluzz app key: k2', 5000);"
      "PRAGMA user_version=1;";
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(Database, OutboxRowsOfTheFirstSchemaGetTheDefaultLifetime) {
  TempDir dir;
  const auto path = dir.path() / "old.db";
  writeFirstSchemaOutbox(path);
  auto database = Database::open(path.string());
  database->run([](Connection& c) {
    auto version = c.prepare("PRAGMA user_version");
    ASSERT_TRUE(version.step());
    EXPECT_EQ(version.int64(0), Database::kSchemaVersion);
    auto rows = c.prepare("SELECT created_at, expires_at FROM sms_outbox ORDER BY id");
    int seen = 0;
    while (rows.step()) {
      ++seen;
      EXPECT_EQ(rows.int64(1), rows.int64(0) + 30 * 60);
    }
    EXPECT_EQ(seen, 2);
  });
}

}  // namespace
}  // namespace fluzz::server::testing
