/*
 * Drives a real server process over HTTP and checks the play loop: counted minutes earn tickets,
 * tickets are spent on draws, and draws unlock pets. Time moves when a test advances the fake
 * clock, so no test waits for real minutes. The expected numbers follow from the content tree that
 * the server fixture writes: periods of 5, 10 and 15 minutes, at most 10 minutes per count and at
 * most 3 tickets. The last test starts its own servers, because it stops one and opens the same
 * store with another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "server_fixture.h"

namespace fluzz::server::testing {
namespace {

// GoogleTest builds a new object for each TEST_F, so every test has its own server, player and
// token, and no play state passes from one test to the next.
class GameServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string key = server.addAccount("pat@example.org");
    token = server.login("pat@example.org", key);
    // A fatal failure in SetUp keeps the test body from running; with an empty token its requests
    // would go out without an Authorization header.
    ASSERT_FALSE(token.empty());
  }

  json info() {
    auto [status, body] = server.get("/fzmates/user/info", token);
    EXPECT_EQ(status, 200) << body;
    return body["data"];
  }
  // Gives back the whole answer rather than its data, as callers need the success flag.
  json count() {
    auto [status, body] = server.post("/fzmates/user/count", "", token);
    EXPECT_EQ(status, 200) << body;
    return body;
  }
  // Reading changes state on the server: a drawn pet is reported as new in one answer only, so
  // each call here can use that mark up.
  json collection() {
    auto [status, body] = server.get("/fzmates/user/collection", token);
    EXPECT_EQ(status, 200) << body;
    return body["data"];
  }
  // Reads through collection() and so uses up the new mark as well.
  std::set<std::string> owned() {
    std::set<std::string> ids;
    for (const auto& e : collection())
      if (e["acquired"] == true) ids.insert(e["collect_id"].get<std::string>());
    return ids;
  }
  // Plays until the player holds `tickets` (10 minutes per count: periods 5, 10, 15 give
  // tickets at 10, 20 and 30 minutes).
  void earnTickets(int tickets) {
    // The condition calls info() before the first advance, which starts the play clock of a fresh
    // player. At the limit of 3 tickets nothing more is counted, so a higher goal runs through all
    // ten rounds and fails at the assert below.
    for (int i = 0; i < 10 && info()["gacha_count"] < tickets; ++i) {
      server.advanceMinutes(10);
      count();
    }
    ASSERT_EQ(info()["gacha_count"], tickets);
  }

  ServerProcess server;
  std::string token;
};

TEST_F(GameServer, RequestsWithoutAValidBearerTokenAreRefused) {
  // The third case sends a valid token under another scheme, so the scheme itself has to be
  // checked. An empty name means that no header is sent at all.
  const std::vector<std::pair<std::string, std::string>> headers = {{"", ""},
                                                                    {"Authorization", "Bearer"},
                                                                    {"Authorization", "Basic " + token},
                                                                    {"Authorization", "Bearer nope"}};
  for (const auto& [name, value] : headers) {
    SCOPED_TRACE(value);
    // server.get() builds the header itself as "Bearer " plus the token and cannot send these
    // forms, so the client is used directly.
    auto c = server.client();
    httplib::Headers h;
    if (!name.empty()) h.emplace(name, value);
    auto res = c.Get("/fzmates/user/info", h);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    EXPECT_EQ(json::parse(res->body)["error_code"], 10007);
  }
}

TEST_F(GameServer, ANewPlayerHasTheStarterPetAndTheFirstPeriod) {
  json user = info();
  for (const char* field : {"account_id", "nickname", "gacha_count", "lastUpdate", "accumulateAttrCount",
                            "last_incr_gacha", "lastAccumulateID", "daily_reward"})
    EXPECT_TRUE(user.contains(field)) << field;
  EXPECT_EQ(user["gacha_count"], 0);
  EXPECT_EQ(user["accumulateAttrCount"], 0);
  EXPECT_EQ(user["last_incr_gacha"], 0);
  EXPECT_EQ(user["lastAccumulateID"], 1);

  json entries = collection();
  std::vector<std::string> ids;
  for (const auto& e : entries) {
    ids.push_back(e["collect_id"]);
    for (const char* field : {"account_id", "collect_id", "cdt", "acquired", "isLocked", "isNewGain"})
      EXPECT_TRUE(e.contains(field)) << field;
    bool starter = e["collect_id"] == "fluzz_001";
    EXPECT_EQ(e["acquired"], starter);
    // cdt must be filled for the starter and empty for every pet not yet acquired.
    EXPECT_EQ(e["cdt"] == "", !starter);
  }
  // Vectors compare element by element, so the order of the listing is checked too.
  EXPECT_EQ(ids, kReleasedPets);  // the pet of the unlock set starting in 2099 is not listed
}

TEST_F(GameServer, PlayTimeEarnsTicketsByTheGameTimePeriods) {
  info();  // the play clock starts with the first game request
  // The last four fields are the state expected after the count. Each row builds on the rows
  // before it, so none can be moved or dropped alone.
  struct Step {
    double minutes;  // advance before the count
    bool success;
    int accumulate, lastIncr, id, tickets;
  };
  const std::vector<Step> steps = {
      {3, true, 3, 0, 1, 0},      // 3 minutes counted
      {0.5, false, 3, 0, 1, 0},   // under a minute: nothing
      {2.5, true, 6, 5, 2, 1},    // the half minute carried over: 3 more; 6 ≥ 0 + 5 → ticket
      {60, true, 16, 15, 3, 2},   // capped at countGameTimeInterval (10); 16 ≥ 5 + 10 → ticket
      {14, true, 26, 15, 3, 2},   // 10 (cap); 26 < 15 + 15
      {10, true, 36, 30, 3, 3},   // 36 ≥ 30 → ticket; the last period repeats
      {30, false, 36, 30, 3, 3},  // at maxGachaCount nothing is counted
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Step& s = steps[i];
    server.advanceMinutes(s.minutes);
    json answer = count();
    EXPECT_EQ(answer["success"], s.success) << answer;
    json user = info();
    EXPECT_EQ(user["accumulateAttrCount"], s.accumulate);
    // The base moves by the length of the period, not to the current total: after 6 minutes it is
    // 5, so the extra minute already counts towards the next ticket at 15.
    EXPECT_EQ(user["last_incr_gacha"], s.lastIncr);
    EXPECT_EQ(user["lastAccumulateID"], s.id);
    EXPECT_EQ(user["gacha_count"], s.tickets);
  }
}

TEST_F(GameServer, ADrawSpendsATicketAndUnlocksANewPet) {
  // A draw without a ticket is still an HTTP 200; the refusal shows in success, and data is an
  // empty string.
  auto [status, none] = server.post("/fzmates/user/collection/gacha", "", token);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(none["success"], false);
  EXPECT_EQ(none["data"], "");
  EXPECT_FALSE(none["message"].get<std::string>().empty());

  earnTickets(2);
  // Must be read before the draw: owned() after it would use up the new mark that is checked
  // below.
  auto before = owned();
  json draw = server.post("/fzmates/user/collection/gacha", "", token).second;
  ASSERT_EQ(draw["success"], true) << draw;
  std::string pet = draw["data"];
  EXPECT_FALSE(before.count(pet));
  EXPECT_NE(std::find(kReleasedPets.begin(), kReleasedPets.end(), pet), kReleasedPets.end());
  EXPECT_EQ(info()["gacha_count"], 1);

  // The new pet is marked new once, then reported like any other.
  auto entry = [&](const json& entries) {
    for (const auto& e : entries)
      if (e["collect_id"] == pet) return e;
    return json();
  };
  json first = entry(collection());
  EXPECT_EQ(first["acquired"], true);
  EXPECT_EQ(first["isNewGain"], true);
  EXPECT_EQ(entry(collection())["isNewGain"], false);
}

TEST_F(GameServer, NoDrawOnceEveryReleasedPetIsOwned) {
  // Tickets stop at 3, so one round can buy at most three pets; the second buys the rest, and the
  // size check stops it once all are owned.
  for (int round = 0; round < 2; ++round) {
    earnTickets(3);
    for (int i = 0; i < 3 && owned().size() < kReleasedPets.size(); ++i)
      ASSERT_EQ(server.post("/fzmates/user/collection/gacha", "", token).second["success"], true);
  }
  ASSERT_EQ(owned().size(), kReleasedPets.size());
  // With at least one ticket in hand, the refusal below cannot come from a lack of tickets.
  earnTickets(static_cast<int>(info()["gacha_count"]) + 1);
  int tickets = info()["gacha_count"];
  json draw = server.post("/fzmates/user/collection/gacha", "", token).second;
  EXPECT_EQ(draw["success"], false);
  EXPECT_EQ(info()["gacha_count"], tickets);  // the ticket is kept
}

TEST_F(GameServer, ParallelDrawsNeverOverspendOrUnlockTwice) {
  // Three tickets face 32 requests, four from each of eight threads, so exactly three may succeed.
  earnTickets(3);
  std::atomic<int> successes{0};
  std::vector<std::string> pets;
  std::mutex petsMutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 4; ++i) {
        auto [status, body] = server.post("/fzmates/user/collection/gacha", "", token);
        EXPECT_EQ(status, 200);
        // is_object() comes first because indexing a body that did not parse would throw, and an
        // exception that leaves a thread ends the whole test program.
        if (body.is_object() && body["success"] == true) {
          ++successes;
          std::lock_guard lock(petsMutex);
          pets.push_back(body["data"]);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(successes.load(), 3);
  // The set drops repeats, so a size of 3 means that no pet was given out twice. The 4 owned pets
  // below are these and the starter.
  EXPECT_EQ(std::set<std::string>(pets.begin(), pets.end()).size(), 3u);
  EXPECT_EQ(info()["gacha_count"], 0);
  EXPECT_EQ(owned().size(), 4u);
}

TEST(GameServerShutdown, SigtermStopsCleanlyAndKeepsCommittedWrites) {
  TempDir keep;
  auto db = newDatabase(keep.path());
  std::string key, pet;
  {
    ServerProcess server({}, db);
    key = server.addAccount("sam@example.org");
    std::string token = server.login("sam@example.org", key);
    server.get("/fzmates/user/info", token);
    // Totals of 10 and 20 minutes pass the marks at 5 and 15, giving two tickets. One is drawn, so
    // the second server must still find one.
    for (int i = 0; i < 2; ++i) {
      server.advanceMinutes(10);
      server.post("/fzmates/user/count", "", token);
    }
    json draw = server.post("/fzmates/user/collection/gacha", "", token).second;
    ASSERT_EQ(draw["success"], true);
    pet = draw["data"];
    // After an explicit stop() the destructor has nothing left to do. The log has to be read
    // inside this block, while the server object and its directory still exist.
    EXPECT_EQ(server.stop(), 0);
    EXPECT_NE(server.log().find("SIGTERM"), std::string::npos);
  }
  ServerProcess again({}, db);
  std::string token = again.login("sam@example.org", key);
  auto [status, body] = again.get("/fzmates/user/collection", token);
  ASSERT_EQ(status, 200);
  bool found = false;
  for (const auto& e : body["data"])
    if (e["collect_id"] == pet) found = e["acquired"] == true;
  EXPECT_TRUE(found);
  EXPECT_EQ(again.get("/fzmates/user/info", token).second["data"]["gacha_count"], 1);
}

}  // namespace
}  // namespace fluzz::server::testing
