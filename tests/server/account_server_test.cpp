/*
 * Drives a real server process over HTTP and through its operator commands, and checks sign-in,
 * tokens, key reminders and limits from outside: by replies, exit codes, the log and the stored
 * rows. A typical test adds an account, trades its app key for a token, then presents that token
 * to the verify address or a game path. Rejections are told apart by error_code, since several
 * share one HTTP status. Limits given in minutes are tested by moving a fake clock, and commands
 * act on the running server through the shared database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include "lib/crypto.h"
#include "server_fixture.h"

namespace fluzz::server::testing {
namespace {

TEST(AccountServer, SignInAnswersTheAccountAndItsTokenChecks) {
  ServerProcess server;
  std::string key = server.addAccount("mia@example.org");
  auto [status, account] =
      server.post("/login/appkey", json{{"user", "mia@example.org"}, {"appkey", key}}.dump());
  ASSERT_EQ(status, 200) << account;
  for (const char* field :
       {"id", "user", "enabled", "create", "update", "app", "token", "expires_at", "error_code"})
    EXPECT_TRUE(account.contains(field)) << field;
  EXPECT_EQ(account["user"], "mia@example.org");
  EXPECT_EQ(account["enabled"], true);
  EXPECT_EQ(account["error_code"], 0);
  // Thirty days back from this value is 2027-01-15T08:00:00Z, so a change to the fake clock's
  // start or to the default token life has to change this text as well.
  EXPECT_EQ(account["expires_at"], "2027-02-14T08:00:00Z");  // fake clock start + 30 days

  auto [vStatus, verified] = server.post("/verify/token", json{{"token", account["token"]}}.dump());
  ASSERT_EQ(vStatus, 200) << verified;
  EXPECT_EQ(verified["id"], account["id"]);
  EXPECT_EQ(verified["token"], account["token"]);

  // E-mail addresses are matched without regard to case.
  EXPECT_FALSE(server.login("MIA@Example.org", key).empty());

  // The log has a line per request but neither the key nor the token.
  std::string log = server.log();
  // Finding the path shows that the log was read and has entries; without it the two searches that
  // must find nothing would also pass on an empty log.
  EXPECT_NE(log.find("\"path\":\"/verify/token\""), std::string::npos);
  EXPECT_EQ(log.find(key), std::string::npos);
  EXPECT_EQ(log.find(account["token"].get<std::string>()), std::string::npos);
}

// One request that must be refused, used by the sign-in and the key-reminder tables. The body is
// an owned string because the rows are filled from temporary dump() results.
struct BadRequest {
  const char* name;
  const char* path;
  std::string body;
  int httpStatus;
  int code;
};

// All rows run against one server, and a wrong key for leo counts towards the failure limit on
// that account. Adding more such rows can therefore make the sign-in at the end fail with 10010.
TEST(AccountServer, EveryRejectionCarriesItsCode) {
  ServerProcess server;
  std::string key = server.addAccount("leo@example.org");
  std::string offKey = server.addAccount("off@example.org");
  ASSERT_EQ(
      runServerCommand({"account", "disable", "--db", server.db(), "--email", "off@example.org"}).exitCode,
      0);
  // The unknown account is tried with leo's valid key and the disabled one with its own valid key,
  // so 10002 and 10009 cannot stem from a bad key. Code 10008 covers malformed input in general;
  // the huge body shares it but answers 413, its 65536-character key plus the JSON around it
  // taking it past 64 KiB.
  const std::vector<BadRequest> cases = {
      {"unknown account", "/login/appkey", json{{"user", "nobody@example.org"}, {"appkey", key}}.dump(), 401,
       10002},
      {"wrong key", "/login/appkey", json{{"user", "leo@example.org"}, {"appkey", "not-the-key"}}.dump(), 401,
       10003},
      {"disabled account", "/login/appkey", json{{"user", "off@example.org"}, {"appkey", offKey}}.dump(), 403,
       10009},
      {"not JSON", "/login/appkey", "user=leo", 400, 10008},
      {"array body", "/login/appkey", "[\"leo@example.org\"]", 400, 10008},
      {"missing key field", "/login/appkey", json{{"user", "leo@example.org"}}.dump(), 400, 10008},
      {"key of wrong type", "/login/appkey", json{{"user", "leo@example.org"}, {"appkey", 12345}}.dump(), 400,
       10008},
      {"empty body", "/login/appkey", "", 400, 10008},
      {"huge body", "/login/appkey",
       json{{"user", "leo@example.org"}, {"appkey", std::string(64 * 1024, 'k')}}.dump(), 413, 10008},
      {"unknown token", "/verify/token", json{{"token", "AAAA"}}.dump(), 401, 10007},
      {"token of wrong type", "/verify/token", json{{"token", json::array()}}.dump(), 400, 10008},
      {"SQL in the e-mail", "/login/appkey", json{{"user", "x' OR '1'='1"}, {"appkey", "' OR 1=1 --"}}.dump(),
       401, 10002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [status, body] = server.post(c.path, c.body);
    EXPECT_EQ(status, c.httpStatus) << body;
    ASSERT_TRUE(body.is_object()) << body;
    EXPECT_EQ(body["error_code"], c.code);
    EXPECT_TRUE(body["error_message"].is_string());
  }
  // None of the above disturbed the real account.
  EXPECT_FALSE(server.login("leo@example.org", key).empty());
}

TEST(AccountServer, SQLMetacharactersAreOrdinaryText) {
  ServerProcess server;
  const std::string email = "o'brien\"; DROP TABLE accounts;--@example.org";
  std::string key = server.addAccount(email);
  std::string token = server.login(email, key);
  ASSERT_FALSE(token.empty());
  auto [status, body] = server.post("/verify/token", json{{"token", token}}.dump());
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body["user"], email);
}

// The replaced token gets 10006 from the verify address and from a game path alike, which sets it
// apart from 10007 for an unknown or expired token.
TEST(AccountServer, ANewSignInReplacesOlderTokens) {
  ServerProcess server;
  std::string key = server.addAccount("ava@example.org");
  std::string first = server.login("ava@example.org", key);
  std::string second = server.login("ava@example.org", key);
  ASSERT_NE(first, second);

  auto [status, body] = server.post("/verify/token", json{{"token", first}}.dump());
  EXPECT_EQ(status, 401);
  EXPECT_EQ(body["error_code"], 10006);
  auto [gameStatus, gameBody] = server.get("/fzmates/user/info", first);
  EXPECT_EQ(gameStatus, 401);
  EXPECT_EQ(gameBody["error_code"], 10006);
  EXPECT_EQ(server.post("/verify/token", json{{"token", second}}.dump()).first, 200);
}

// With a life of 60 minutes the token passes at minute 59 and is refused at 59 + 2 = 61. The
// successful check at minute 59 must not renew it, or the later checks would pass too.
TEST(AccountServer, TokensExpireOnTheServerClock) {
  ServerProcess server({"--token-ttl-minutes", "60"});
  std::string key = server.addAccount("eli@example.org");
  std::string token = server.login("eli@example.org", key);
  server.advanceMinutes(59);
  EXPECT_EQ(server.post("/verify/token", json{{"token", token}}.dump()).first, 200);
  server.advanceMinutes(2);
  auto [status, body] = server.post("/verify/token", json{{"token", token}}.dump());
  EXPECT_EQ(status, 401);
  EXPECT_EQ(body["error_code"], 10007);
  EXPECT_EQ(server.get("/fzmates/user/info", token).second["error_code"], 10007);
}

// The token is issued before the account is disabled, so the account's state has to be looked at
// when a token is used and not just at sign-in.
TEST(AccountServer, DisablingAnAccountStopsItsTokens) {
  ServerProcess server;
  std::string key = server.addAccount("kim@example.org");
  std::string token = server.login("kim@example.org", key);
  runServerCommand({"account", "disable", "--db", server.db(), "--email", "kim@example.org"});
  EXPECT_EQ(server.post("/verify/token", json{{"token", token}}.dump()).second["error_code"], 10009);
  EXPECT_EQ(server.get("/fzmates/user/info", token).second["error_code"], 10009);
}

TEST(AccountServer, RepeatedFailuresAreRateLimited) {
  // Both limits answer 10010, so the one per address is raised out of the way to leave the three
  // failures as the only possible cause.
  ServerProcess server({"--login-failures", "3", "--address-requests", "1000"});
  std::string key = server.addAccount("zoe@example.org");
  for (int i = 0; i < 3; ++i) {
    auto body =
        server.post("/login/appkey", json{{"user", "zoe@example.org"}, {"appkey", "guess"}}.dump()).second;
    EXPECT_EQ(body["error_code"], 10003);
  }
  // Even the right key waits until the window has passed.
  auto [status, body] =
      server.post("/login/appkey", json{{"user", "zoe@example.org"}, {"appkey", key}}.dump());
  EXPECT_EQ(status, 429);
  EXPECT_EQ(body["error_code"], 10010);
  server.advanceMinutes(16);
  EXPECT_FALSE(server.login("zoe@example.org", key).empty());
}

// The limit is taken before the key is checked, in one step with the check: attempts that run
// at once cannot all pass while the first is still hashing.
TEST(AccountServer, ParallelWrongKeysGetNoMoreTriesThanTheLimit) {
  constexpr int kLimit = 3;
  constexpr int kAttempts = 24;
  ServerProcess server({"--login-failures", std::to_string(kLimit), "--address-requests", "1000"});
  std::string key = server.addAccount("pat@example.org");
  // Each thread writes only the element at its own index, so no lock is needed. An attempt that
  // gets no JSON object or no code leaves -1, which makes checked + refused fall short of 24.
  std::vector<int> codes(kAttempts, -1);
  // The count must equal the number of threads: they all wait here until the last one arrives, and
  // would wait for ever if fewer were started.
  std::latch ready(kAttempts);
  std::vector<std::thread> attempts;
  for (int i = 0; i < kAttempts; ++i) {
    // The index is copied because the loop goes on changing it while threads start; the objects
    // captured by reference stay alive until the joins below.
    attempts.emplace_back([&, i] {
      ready.arrive_and_wait();
      auto body = server.post("/login/appkey", json{{"user", "pat@example.org"}, {"appkey", "guess"}}.dump());
      if (body.second.is_object()) codes[i] = body.second.value("error_code", -1);
    });
  }
  for (auto& t : attempts) t.join();
  int checked = static_cast<int>(std::count(codes.begin(), codes.end(), 10003));
  int refused = static_cast<int>(std::count(codes.begin(), codes.end(), 10010));
  EXPECT_EQ(checked, kLimit);
  EXPECT_EQ(checked + refused, kAttempts);
  EXPECT_EQ(server.post("/login/appkey", json{{"user", "pat@example.org"}, {"appkey", key}}.dump())
                .second["error_code"],
            10010);
  server.advanceMinutes(16);
  EXPECT_FALSE(server.login("pat@example.org", key).empty());
}

std::string storedKeyHash(const std::string& db, const std::string& email) {
  auto rows = queryDatabase(db, "SELECT key_hash FROM accounts WHERE email = $1", {email});
  return rows.empty() ? std::string() : rows[0][0];
}

// Hashes written by earlier servers (many PBKDF2 rounds each) keep working, and the first sign-in
// with the right key rewrites them as a salted SHA-256; a wrong key changes nothing.
TEST(AccountServer, OlderKeyHashesMoveToTheCurrentFormatWhenNextVerified) {
  ServerProcess server({"--address-requests", "1000"});
  std::string key = server.addAccount("ned@example.org");
  const std::string salt = crypto::randomBytes(16);
  // Four fields parted by $: scheme, round count, salt in hex, derived key in hex. The derivation
  // takes the raw salt, and its round argument must equal the 1000 in the text, or the right key
  // would not verify.
  const std::string old =
      "pbkdf2-sha256$1000$" + crypto::toHex(salt) + "$" + crypto::pbkdf2Hex(key, salt, 1000);
  queryDatabase(server.db(), "UPDATE accounts SET key_hash = $1 WHERE email = $2", {old, "ned@example.org"});
  EXPECT_EQ(server.post("/login/appkey", json{{"user", "ned@example.org"}, {"appkey", "guess"}}.dump())
                .second["error_code"],
            10003);
  EXPECT_EQ(storedKeyHash(server.db(), "ned@example.org"), old);

  EXPECT_FALSE(server.login("ned@example.org", key).empty());
  std::string upgraded = storedKeyHash(server.db(), "ned@example.org");
  EXPECT_EQ(upgraded.rfind("sha256$", 0), 0u) << upgraded;
  EXPECT_TRUE(crypto::verifyAppKey(key, upgraded));
  EXPECT_FALSE(server.login("ned@example.org", key).empty());
  // A second rewrite with a fresh salt would give a different string for the same key, so equality
  // shows that the record was left alone.
  EXPECT_EQ(storedKeyHash(server.db(), "ned@example.org"), upgraded);  // rewritten once
  EXPECT_EQ(server.log().find(key), std::string::npos);
}

TEST(AccountServer, OneAddressCannotFloodSignIn) {
  ServerProcess server({"--address-requests", "4"});
  std::string key = server.addAccount("ian@example.org");
  // Each request names a different unknown account, so no account collects failures and only the
  // count for the sending address grows. The fifth request is then refused although its key is
  // right.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(server
                  .post("/login/appkey",
                        json{{"user", "x" + std::to_string(i) + "@example.org"}, {"appkey", "k"}}.dump())
                  .second["error_code"],
              10002);
  EXPECT_EQ(server.post("/login/appkey", json{{"user", "ian@example.org"}, {"appkey", key}}.dump())
                .second["error_code"],
            10010);
  server.advanceMinutes(1.5);
  EXPECT_FALSE(server.login("ian@example.org", key).empty());
}

TEST(AccountServer, KeyReminderIssuesANewKeyThroughTheOutbox) {
  ServerProcess server;
  // The phone is stored with a space and hyphens but sent below as +886912345678, so the
  // comparison has to ignore such separators. The account added with false has a phone but no key,
  // for the 10035 row.
  std::string oldKey = server.addAccount("amy@example.org", "+886 912-345-678");
  server.addAccount("nophone@example.org", "");
  server.addAccount("nokey@example.org", "+886900000001", false);

  const std::vector<BadRequest> cases = {
      {"unknown account", "/account/sendappkey",
       json{{"account", "who@example.org"}, {"phone", "+886912345678"}}.dump(), 404, 10037},
      {"no phone registered", "/account/sendappkey",
       json{{"account", "nophone@example.org"}, {"phone", "+886912345678"}}.dump(), 400, 10032},
      {"phone does not match", "/account/sendappkey",
       json{{"account", "amy@example.org"}, {"phone", "+886911111111"}}.dump(), 400, 10034},
      {"no key issued", "/account/sendappkey",
       json{{"account", "nokey@example.org"}, {"phone", "+886900000001"}}.dump(), 400, 10035},
      {"missing phone", "/account/sendappkey", json{{"account", "amy@example.org"}}.dump(), 400, 10008},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [status, body] = server.post(c.path, c.body);
    EXPECT_EQ(status, c.httpStatus) << body;
    EXPECT_EQ(body["error_code"], c.code);
  }

  auto [status, body] = server.post("/account/sendappkey",
                                    json{{"account", "amy@example.org"}, {"phone", "+886912345678"}}.dump());
  ASSERT_EQ(status, 200) << body;
  EXPECT_EQ(body["success"], true);

  auto outbox = runServerCommand({"outbox", "--db", server.db()});
  ASSERT_EQ(outbox.exitCode, 0);
  const std::string marker = "Your Fluzz app key: ";
  size_t pos = outbox.out.find(marker);
  ASSERT_NE(pos, std::string::npos) << outbox.out;
  // The key runs from the end of the marker to the end of that line. With the 20-character marker
  // at position 10 and the newline at 62, the length is 62 - 10 - 20 = 32.
  std::string newKey =
      outbox.out.substr(pos + marker.size(), outbox.out.find('\n', pos) - pos - marker.size());
  EXPECT_NE(newKey, oldKey);
  EXPECT_EQ(server.post("/login/appkey", json{{"user", "amy@example.org"}, {"appkey", oldKey}}.dump())
                .second["error_code"],
            10003);
  EXPECT_FALSE(server.login("amy@example.org", newKey).empty());

  // Neither key nor token ever reaches the log.
  std::string log = server.log();
  EXPECT_EQ(log.find(newKey), std::string::npos);
  EXPECT_EQ(log.find(oldKey), std::string::npos);
  EXPECT_NE(log.find("sms_outbox"), std::string::npos);
}

// The outbox table as it is on disk, read without the outbox reader's own clean-up.
struct OutboxRows {
  int count = 0;
  std::string bodies;
};
OutboxRows outboxRows(const std::string& db) {
  OutboxRows rows;
  for (const auto& row : queryDatabase(db, "SELECT body FROM sms_outbox")) {
    ++rows.count;
    rows.bodies += row[0] + "|";
  }
  return rows;
}

// Passes the server's clock file so that a message's age is judged by the fake time. Reading drops
// expired messages, so use outboxRows() to see what the server itself has removed.
std::string outboxListing(ServerProcess& server) {
  return runServerCommand({"outbox", "--db", server.db(), "--clock-file", (server.dir() / "clock").string()})
      .out;
}

// Asks for a key reminder and answers the key the outbox reader shows last, at the server's clock.
std::string remind(ServerProcess& server) {
  auto [status, body] = server.post("/account/sendappkey",
                                    json{{"account", "amy@example.org"}, {"phone", "+886912345678"}}.dump());
  // This check is not fatal because the ASSERT_ macros return without a value and do not compile
  // in a function returning a string; callers test for an empty key instead.
  EXPECT_EQ(status, 200) << body;
  const std::string listing = outboxListing(server);
  const std::string marker = "Your Fluzz app key: ";
  size_t pos = listing.rfind(marker);
  if (pos == std::string::npos) return {};
  return listing.substr(pos + marker.size(), listing.find('\n', pos) - pos - marker.size());
}

// An outbox message holds a key in clear, so it is kept for --outbox-minutes only: dropped when
// the next message is stored, when the server starts, every housekeeping period, and when the
// outbox is read; never written to the log.
TEST(AccountServer, OutboxMessagesLiveOnlyAsLongAsTheSettingSays) {
  TempDir keep;
  const auto db = newDatabase(keep.path());
  std::string first;
  std::string second;
  {
    ServerProcess server({"--outbox-minutes", "10"}, db);
    server.addAccount("amy@example.org");
    // Going back an hour leaves room for the restart below. The second message is stored 11
    // minutes after this point, 49 minutes before kStartTime, so its ten minutes are over by then.
    server.setClock(kStartTime - 3600);
    first = remind(server);
    ASSERT_FALSE(first.empty());
    server.advanceMinutes(9);
    EXPECT_NE(outboxListing(server).find(first), std::string::npos);
    EXPECT_EQ(outboxRows(db).count, 1);

    server.advanceMinutes(2);
    second = remind(server);
    ASSERT_FALSE(second.empty());
    OutboxRows rows = outboxRows(db);
    EXPECT_EQ(rows.count, 1);
    EXPECT_EQ(rows.bodies.find(first), std::string::npos);
    EXPECT_NE(rows.bodies.find(second), std::string::npos);
    EXPECT_EQ(server.log().find(first), std::string::npos);
    EXPECT_EQ(server.log().find(second), std::string::npos);
  }
  {
    // Restarted an hour later: the second message expired while the server was down.
    ServerProcess restarted({"--outbox-minutes", "10"}, db);
    EXPECT_EQ(outboxRows(db).count, 0);
    EXPECT_FALSE(restarted.login("amy@example.org", second).empty());
  }
  {
    // Left alone, the server drops a message once its time is up.
    ServerProcess idle({"--outbox-minutes", "10", "--housekeeping-seconds", "1"}, db);
    ASSERT_FALSE(remind(idle).empty());
    EXPECT_EQ(outboxRows(db).count, 1);
    idle.advanceMinutes(11);
    // Housekeeping runs in real time, once a second, while the message's age follows the fake
    // clock, so the test polls for up to 100 x 100 ms, about ten seconds. It counts rows directly
    // because the outbox reader would drop the message itself.
    int count = 1;
    for (int i = 0; i < 100 && count != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      count = outboxRows(db).count;
    }
    EXPECT_EQ(count, 0);
  }
}

TEST(OperatorCommands, OutboxRetentionMustBeAtLeastAMinute) {
  ServerProcess server;
  auto result = runServerUntilExit({"serve", "--port", "0", "--db", server.db(), "--content",
                                    (server.dir() / "content").string(), "--outbox-minutes", "0"},
                                   std::chrono::seconds(15));
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("--outbox-minutes must be at least 1"), std::string::npos) << result.err;
}

// The request is valid and only the sending fails. The old key must then still sign in, since the
// owner has never received another.
TEST(AccountServer, AFailedSmsKeepsTheOldKey) {
  ServerProcess server({"--sms", "failing"});
  std::string key = server.addAccount("bo@example.org");
  auto [status, body] = server.post("/account/sendappkey",
                                    json{{"account", "bo@example.org"}, {"phone", "+886912345678"}}.dump());
  EXPECT_EQ(status, 502);
  EXPECT_EQ(body["error_code"], 20019);
  EXPECT_FALSE(server.login("bo@example.org", key).empty());
}

// The second add differs only in letter case, so duplicates are found as case-blindly as accounts
// are at sign-in. Exit code 1 marks a known command that was refused, 2 a command that does not
// exist.
TEST(OperatorCommands, AccountCommandsRefuseDuplicatesAndUnknownAccounts) {
  ServerProcess server;
  server.addAccount("dup@example.org");
  auto again = runServerCommand({"account", "add", "--db", server.db(), "--email", "DUP@example.org"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.out.find("app key"), std::string::npos);
  EXPECT_EQ(runServerCommand({"account", "disable", "--db", server.db(), "--email", "none@x.y"}).exitCode, 1);
  EXPECT_EQ(runServerCommand({"bogus"}).exitCode, 2);
}

// Returns the rest of the line after the label, or an empty string if the label is absent. On a
// last line without a newline, find gives npos, the length becomes huge and substr stops at the
// end of the text.
std::string bannerValue(const std::string& banner, const std::string& label) {
  size_t pos = banner.find(label);
  if (pos == std::string::npos) return {};
  pos += label.size();
  return banner.substr(pos, banner.find('\n', pos) - pos);
}

// The first server is gone at the end of its block, before the second opens the same database. The
// second start meets an existing demo account and must replace its key, so the first key becomes a
// wrong one.
TEST(OperatorCommands, DemoServesItsAccountAndReKeysItOnEachStart) {
  TempDir keep;
  auto db = newDatabase(keep.path());
  std::string firstKey;
  {
    ServerProcess demo({}, db, "demo");
    EXPECT_EQ(bannerValue(demo.banner(), "demo e-mail: "), "demo@fluzz.local");
    firstKey = bannerValue(demo.banner(), "demo app key: ");
    ASSERT_FALSE(firstKey.empty()) << demo.banner();
    EXPECT_FALSE(demo.login("demo@fluzz.local", firstKey).empty());
    EXPECT_EQ(demo.log().find(firstKey), std::string::npos);
  }
  ServerProcess again({}, db, "demo");
  std::string secondKey = bannerValue(again.banner(), "demo app key: ");
  ASSERT_FALSE(secondKey.empty());
  EXPECT_NE(secondKey, firstKey);
  EXPECT_EQ(again.post("/login/appkey", json{{"user", "demo@fluzz.local"}, {"appkey", firstKey}}.dump())
                .second["error_code"],
            10003);
  EXPECT_FALSE(again.login("demo@fluzz.local", secondKey).empty());
}

}  // namespace
}  // namespace fluzz::server::testing
