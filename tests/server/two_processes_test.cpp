#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "server_fixture.h"

namespace fluzz::server::testing {
namespace {

// Two server processes on one database, as behind a load balancer: requests of one player land
// on either. Each process has its own fake clock; the tests move both together.
class TwoServers : public ::testing::Test {
 protected:
  void start(int loginFailures) {
    std::vector<std::string> options = {"--login-failures", std::to_string(loginFailures),
                                        "--address-requests", "100000"};
    _first = std::make_unique<ServerProcess>(options, db);
    _second = std::make_unique<ServerProcess>(options, db);
  }
  void advanceMinutes(double minutes) {
    first().advanceMinutes(minutes);
    second().advanceMinutes(minutes);
  }
  ServerProcess& first() { return *_first; }
  ServerProcess& second() { return *_second; }
  ServerProcess& either(int i) { return i % 2 == 0 ? first() : second(); }

  // Runs `work(i)` on `n` threads released at once.
  static void together(int n, const std::function<void(int)>& work) {
    std::latch start(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        work(i);
      });
    for (auto& t : threads) t.join();
  }

  TempDir shared;
  std::string db = newDatabase(shared.path());
  std::unique_ptr<ServerProcess> _first;
  std::unique_ptr<ServerProcess> _second;
};

// Counts and draws of the same players run at once on both processes: each interval of play is
// counted once, each ticket buys one pet, and no pet is handed out twice; meanwhile another
// account signs in on both processes over and over, and only its last token stays valid.
TEST_F(TwoServers, ParallelCountsDrawsAndSignInsLoseNothing) {
  constexpr int kPlayers = 4;
  constexpr int kSignIns = 12;
  start(kSignIns);  // a right key, too, holds a slot of the sign-in limit while it is checked
  std::vector<std::string> tokens;
  for (int p = 0; p < kPlayers; ++p) {
    std::string email = "p" + std::to_string(p) + "@example.org";
    std::string key = first().addAccount(email);
    tokens.push_back(either(p).login(email, key));
    ASSERT_FALSE(tokens.back().empty());
    ASSERT_EQ(either(p + 1).get("/fzmates/user/info", tokens.back()).first, 200);
  }
  const std::string roamerKey = first().addAccount("roamer@example.org");

  // Three rounds of ten minutes: 10, 20 and 30 minutes counted give a ticket each (periods 5,
  // 10 and 15), however many count requests race for each round.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    advanceMinutes(10);
    std::vector<int> added(kPlayers * 6, -1);
    together(kPlayers * 6, [&](int i) {
      auto [status, body] = either(i / kPlayers).post("/fzmates/user/count", "", tokens[i % kPlayers]);
      if (status == 200 && body.is_object()) added[i] = body["added_minutes"];
    });
    for (int p = 0; p < kPlayers; ++p) {
      int total = 0;
      for (size_t i = p; i < added.size(); i += kPlayers) {
        EXPECT_GE(added[i], 0) << "a count request failed";
        total += added[i];
      }
      EXPECT_EQ(total, 10) << "player " << p;
      json user = either(p).get("/fzmates/user/info", tokens[p]).second["data"];
      EXPECT_EQ(user["accumulateAttrCount"], 10 * round);
      EXPECT_EQ(user["gacha_count"], round);
    }
  }

  // Draws for every player (eight each, for three tickets) and sign-ins of another account,
  // all released at once across both processes.
  constexpr int kDraws = kPlayers * 8;
  std::mutex resultsMutex;
  std::map<int, std::vector<std::string>> drawn;  // player → pets
  std::vector<std::string> roamerTokens;
  together(kDraws + kSignIns, [&](int i) {
    if (i < kDraws) {
      auto [status, body] =
          either(i / kPlayers).post("/fzmates/user/collection/gacha", "", tokens[i % kPlayers]);
      EXPECT_EQ(status, 200) << body;
      if (body.is_object() && body["success"] == true) {
        std::lock_guard lock(resultsMutex);
        drawn[i % kPlayers].push_back(body["data"]);
      }
    } else {
      auto [status, body] =
          either(i).post("/login/appkey", json{{"user", "roamer@example.org"}, {"appkey", roamerKey}}.dump());
      EXPECT_EQ(status, 200) << body;
      if (body.is_object() && body.contains("token")) {
        std::lock_guard lock(resultsMutex);
        roamerTokens.push_back(body["token"]);
      }
    }
  });

  for (int p = 0; p < kPlayers; ++p) {
    SCOPED_TRACE("player " + std::to_string(p));
    const auto& pets = drawn[p];
    EXPECT_EQ(pets.size(), 3u);
    EXPECT_EQ(std::set<std::string>(pets.begin(), pets.end()).size(), pets.size());
    EXPECT_EQ(std::count(pets.begin(), pets.end(), "fluzz_001"), 0) << "the starter pet was drawn again";
    EXPECT_EQ(first().get("/fzmates/user/info", tokens[p]).second["data"]["gacha_count"], 0);
    int owned = 0;
    json collection = second().get("/fzmates/user/collection", tokens[p]).second["data"];
    for (const auto& e : collection) owned += e["acquired"] == true;
    EXPECT_EQ(owned, 4);
  }
  // In the database itself: one row per pet owned, no ticket count below zero.
  EXPECT_EQ(queryDatabase(
                db, "SELECT account_id FROM collection GROUP BY account_id, collect_id HAVING count(*) > 1")
                .size(),
            0u);
  EXPECT_EQ(queryDatabase(db, "SELECT account_id FROM game_state WHERE gacha_count < 0").size(), 0u);

  ASSERT_EQ(roamerTokens.size(), static_cast<size_t>(kSignIns));
  int valid = 0;
  for (const auto& token : roamerTokens) {
    auto [status, body] = either(valid).post("/verify/token", json{{"token", token}}.dump());
    if (status == 200)
      ++valid;
    else
      EXPECT_EQ(body["error_code"], 10006);
  }
  EXPECT_EQ(valid, 1) << "a sign-in must replace every token issued before it";
}

// Wrong keys sprayed at both processes at once. With the limits in the database (PostgreSQL)
// the account gets exactly its limit of tries in all; the SQLite store keeps them per process,
// so there each process grants its own limit: at most processes × limit tries.
TEST_F(TwoServers, SignInLimitsAcrossProcesses) {
  constexpr int kLimit = 3;
  constexpr int kAttempts = 24;
  start(kLimit);
  std::string key = first().addAccount("pat@example.org");
  std::vector<int> codes(kAttempts, -1);
  together(kAttempts, [&](int i) {
    auto body =
        either(i).post("/login/appkey", json{{"user", "pat@example.org"}, {"appkey", "guess"}}.dump());
    if (body.second.is_object()) codes[i] = body.second.value("error_code", -1);
  });
  int checked = static_cast<int>(std::count(codes.begin(), codes.end(), 10003));
  int refused = static_cast<int>(std::count(codes.begin(), codes.end(), 10010));
  EXPECT_EQ(checked + refused, kAttempts);
  if (testingPostgres()) {
    EXPECT_EQ(checked, kLimit);
    for (auto* server : {&first(), &second()})
      EXPECT_EQ(server->post("/login/appkey", json{{"user", "pat@example.org"}, {"appkey", key}}.dump())
                    .second["error_code"],
                10010);
  } else {
    EXPECT_EQ(checked, 2 * kLimit);
  }
  // A right key gives the slots back everywhere once the window has passed.
  advanceMinutes(16);
  EXPECT_FALSE(first().login("pat@example.org", key).empty());
  EXPECT_FALSE(second().login("pat@example.org", key).empty());
}

}  // namespace
}  // namespace fluzz::server::testing

namespace fluzz::server::testing {
namespace {

// The shared windows live in the database; once idle they are dropped by the housekeeping of
// whichever process runs it, so a spray of e-mails and addresses does not pile up there.
TEST(SharedLimits, IdleWindowsLeaveTheDatabase) {
  if (!testingPostgres()) GTEST_SKIP() << "SQLite keeps its windows in memory (see RateLimiter tests)";
  ServerProcess server({"--housekeeping-seconds", "1"});
  for (int i = 0; i < 5; ++i)
    server.post("/login/appkey",
                json{{"user", "x" + std::to_string(i) + "@example.org"}, {"appkey", "k"}}.dump());
  auto windows = [&] { return queryDatabase(server.db(), "SELECT key FROM rate_limits").size(); };
  EXPECT_EQ(windows(), 6u);  // five e-mails and one address
  server.advanceMinutes(16);
  size_t left = windows();
  for (int i = 0; i < 100 && left != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    left = windows();
  }
  EXPECT_EQ(left, 0u);
}

}  // namespace
}  // namespace fluzz::server::testing
