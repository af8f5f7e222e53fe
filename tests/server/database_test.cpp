/*
 * Checks what becomes of a store when its schema or its database engine changes: rows of schema
 * version 1 are filled in on opening, a store with a newer version is refused at start, and a
 * SQLite store is copied whole to PostgreSQL. The first test opens the database inside the test
 * process; the others run the server binary against it and judge exit codes, output and HTTP
 * answers. In the copy test the old server's answers are recorded first and compared with the new
 * server's, so both must stand at the same fake time.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "lib/database.h"
#include "server_fixture.h"

namespace fluzz::server::testing {
namespace {

// A file as the first schema left it: outbox rows without an end of life.
void writeFirstSchemaOutbox(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // SQLite starts a new file at user_version 0, so the last statement is what marks these tables
  // as version 1.
  const char* sql =
      "CREATE TABLE sms_outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL, body TEXT NOT "
      "NULL, created_at INTEGER NOT NULL);"
      "INSERT INTO sms_outbox (phone, body, created_at) VALUES ('+886900000000', 'Your Fluzz app key: k1', "
      "1000), ('+886900000000', 'Your Fluzz app key: k2', 5000);"
      "PRAGMA user_version=1;";
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The lifetime counts from each row's own created_at, not from the moment of the upgrade: 1000
// must give 1000 + 1800 = 2800, and 5000 must give 6800.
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
    // Without the count, an upgrade that lost the rows would pass, as the loop body would never
    // run.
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

namespace fluzz::server::testing {
namespace {

// Both stores refuse a database whose schema is newer than the binary: it would run on tables
// it does not know.
TEST(Database, ASchemaNewerThanTheServerIsRefused) {
  TempDir dir;
  // The server in the braces below runs once and stops at the closing brace, which leaves a store
  // with its tables and version record in place to be overwritten.
  const std::string db = newDatabase(dir.path());
  { ServerProcess creator({}, db); }
  queryDatabase(db, testingPostgres() ? "UPDATE fluzz_schema SET version = 99" : "PRAGMA user_version = 99");
  // With a full content tree in place, a missing one cannot be the reason for the exit.
  writeContentTree(dir.path() / "content");
  auto result =
      runServerUntilExit({"serve", "--port", "0", "--db", db, "--content", (dir.path() / "content").string()},
                         std::chrono::seconds(15));
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("database schema version 99 is newer than this server understands"),
            std::string::npos)
      << result.err;
}

// The store read is `db`; clockOf lends just its clock file, so the command sees the time that
// server sees.
std::string outboxListing(const std::string& db, const ServerProcess& clockOf) {
  return runServerCommand({"outbox", "--db", db, "--clock-file", (clockOf.dir() / "clock").string()}).out;
}

// A SQLite store moves to PostgreSQL whole: its players keep signing in with their tokens, and
// find their play state, pets and pending key messages as they left them.
TEST(Migrate, ASqliteStoreMovesToPostgresWithEverythingItHolds) {
  if (!testingPostgres()) GTEST_SKIP() << "runs in the PostgreSQL pass (FLUZZ_TEST_DB=postgresql)";
  TempDir dir;
  const std::string sqlite = (dir.path() / "old.db").string();
  std::string key, offKey, token, outboxBefore;
  json infoBefore, collectionBefore;
  int64_t clock = 0;
  {
    ServerProcess old({}, sqlite);
    key = old.addAccount("mia@example.org");
    offKey = old.addAccount("off@example.org");
    ASSERT_EQ(runServerCommand({"account", "disable", "--db", sqlite, "--email", "off@example.org"}).exitCode,
              0);
    old.addAccount("amy@example.org", "+886912345678");
    token = old.login("mia@example.org", key);
    // This request starts the play clock, so it has to come before the clock is advanced.
    old.get("/fzmates/user/info", token);
    // Totals of 10, 20 and 30 minutes pass the marks at 5, 15 and 30, which gives three tickets.
    // The draw below spends one, so the copied play state is neither fresh nor full.
    for (int i = 0; i < 3; ++i) {
      old.advanceMinutes(10);
      old.post("/fzmates/user/count", "", token);
    }
    ASSERT_EQ(old.post("/fzmates/user/collection/gacha", "", token).second["success"], true);
    ASSERT_EQ(old.post("/account/sendappkey",
                       json{{"account", "amy@example.org"}, {"phone", "+886912345678"}}.dump())
                  .first,
              200);
    infoBefore = old.get("/fzmates/user/info", token).second["data"];
    old.get("/fzmates/user/collection", token);  // reports the drawn pet as new, once
    collectionBefore = old.get("/fzmates/user/collection", token).second["data"];
    outboxBefore = outboxListing(sqlite, old);
    clock = old.now();
  }
  // Two empty listings would also compare equal later, so the old one is first shown to hold the
  // message.
  ASSERT_NE(outboxBefore.find("Your Fluzz app key"), std::string::npos);

  const std::string pg = newDatabase(dir.path());
  auto copied = runServerCommand({"migrate", "--from", sqlite, "--to", pg});
  ASSERT_EQ(copied.exitCode, 0) << copied.out;
  // The accounts are mia, off and amy. Only mia signed in and played, hence one token and one play
  // state; the two pets are the starter and the drawn one.
  EXPECT_NE(
      copied.out.find("copied 3 accounts, 1 tokens, 1 play states, 2 collected pets, 1 outbox messages"),
      std::string::npos)
      << copied.out;

  ServerProcess moved({}, pg);
  // A new ServerProcess starts at kStartTime, half an hour behind the copied data, so its clock is
  // set before the first request.
  moved.setClock(clock);
  auto [status, info] = moved.get("/fzmates/user/info", token);
  ASSERT_EQ(status, 200) << info;
  EXPECT_EQ(info["data"], infoBefore);
  EXPECT_EQ(moved.get("/fzmates/user/collection", token).second["data"], collectionBefore);
  EXPECT_EQ(outboxListing(pg, moved), outboxBefore);
  EXPECT_EQ(moved.post("/login/appkey", json{{"user", "OFF@example.org"}, {"appkey", offKey}}.dump())
                .second["error_code"],
            10009);
  // The store goes on from there: new outbox rows, new sign-ins replacing the copied token.
  EXPECT_EQ(moved
                .post("/account/sendappkey",
                      json{{"account", "amy@example.org"}, {"phone", "+886912345678"}}.dump())
                .first,
            200);
  EXPECT_FALSE(moved.login("mia@example.org", key).empty());
  EXPECT_EQ(moved.get("/fzmates/user/info", token).second["error_code"], 10006);

  struct Refusal {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  // The first case relies on the copy above having filled the target. The second names a file that
  // nothing here creates.
  const std::vector<Refusal> refusals = {
      {"target not empty", {"migrate", "--from", sqlite, "--to", pg}, "already holds accounts"},
      {"no such source",
       {"migrate", "--from", (dir.path() / "none.db").string(), "--to", pg},
       "no SQLite database at"},
      {"target not PostgreSQL",
       {"migrate", "--from", sqlite, "--to", sqlite},
       "--to must be a postgresql:// URI"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    // runServerCommand drops stderr, where these messages are expected, so the variant that keeps
    // it is used.
    auto result = runServerUntilExit(r.args, std::chrono::seconds(15));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace fluzz::server::testing
