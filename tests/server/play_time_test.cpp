/*
 * Calls the play time rules and the app key hashing directly, without a server process. The play
 * time tests build a Catalog and a PlayState by hand, run a count at a chosen second, and check
 * both the returned outcome and the state, which applyCount changes in place. The hashing test
 * checks fresh hashes, a known PBKDF2 result and a table of stored forms, whole and broken.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/crypto.h"
#include "lib/play_time.h"

namespace fluzz::server {
namespace {

// Edge cases of the count rules that the integration tests cannot reach cheaply.
TEST(PlayTime, UnknownPeriodsAndBackwardClocksGrantNothing) {
  Catalog catalog;
  catalog.countGameTimeInterval = 10;
  catalog.maxGachaCount = 5;
  PlayState state;
  state.lastCountAt = 1000;
  state.lastAccumulateId = 9;  // not in the (empty) Game_Time table
  // 3600 seconds are 60 minutes, cut to the interval of 10. The time still counts although the
  // unknown period can grant no ticket.
  auto outcome = applyCount(state, 1000 + 3600, catalog);
  EXPECT_TRUE(outcome.counted);
  EXPECT_EQ(outcome.addedMinutes, 10);
  EXPECT_EQ(outcome.grantedTickets, 0);
  EXPECT_EQ(state.gachaCount, 0);

  state.lastCountAt = 5000;
  outcome = applyCount(state, 4000, catalog);  // the clock went back
  EXPECT_FALSE(outcome.counted);
  // The stored time follows the clock back; left at 5000, it would keep later counts from adding
  // anything until the clock had caught up.
  EXPECT_EQ(state.lastCountAt, 4000);
}

TEST(PlayTime, ShortPeriodsGrantSeveralTicketsUpToTheLimit) {
  Catalog catalog;
  catalog.countGameTimeInterval = 10;
  catalog.maxGachaCount = 2;
  catalog.gameTimes = {{1, 3}, {2, 3}};
  PlayState state;
  state.lastAccumulateId = 1;
  // 600 seconds are 10 minutes. 10 ≥ 0 + 3 gives the first ticket and 10 ≥ 3 + 3 the second,
  // leaving the base at 6. A third would be due at 9, but the limit of 2 stops it.
  auto outcome = applyCount(state, 600, catalog);
  EXPECT_EQ(outcome.grantedTickets, 2);
  EXPECT_EQ(state.gachaCount, 2);
  EXPECT_EQ(state.lastIncrGacha, 6);
  EXPECT_EQ(state.lastAccumulateId, 2);
}

TEST(Crypto, AppKeyHashesAreSaltedAndVerify) {
  std::string a = crypto::hashAppKey("key");
  std::string b = crypto::hashAppKey("key");
  EXPECT_NE(a, b);
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(a.rfind("sha256$", 0), 0u) << a;
  EXPECT_FALSE(crypto::appKeyHashIsOutdated(a));
  // PBKDF2-HMAC-SHA-256("passwd", "salt", 1) from RFC 7914, first 32 bytes.
  EXPECT_EQ(crypto::pbkdf2Hex("passwd", "salt", 1),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
  // Hashes of the older format, as an earlier server stored them, keep verifying.
  const std::string salt = "0123456789abcdef";
  const std::string old =
      "pbkdf2-sha256$1000$" + crypto::toHex(salt) + "$" + crypto::pbkdf2Hex("key", salt, 1000);
  EXPECT_TRUE(crypto::appKeyHashIsOutdated(old));

  struct Case {
    const char* name;
    std::string key;
    std::string stored;
    bool verifies;
  };
  // The rows with a bad or empty salt carry the hash of the bare key, so they would verify if such
  // a salt were taken as no bytes. In "other salt" the hex 00 is decoded to one zero byte that is
  // hashed ahead of the key.
  const std::vector<Case> cases = {
      {"current format, right key", "key", a, true},
      {"current format, wrong key", "Key", a, false},
      {"current format, other salt", "key", "sha256$00$" + crypto::sha256Hex(std::string(1, '\0') + "key"),
       true},
      {"older format, right key", "key", old, true},
      {"older format, wrong key", "kez", old, false},
      {"salt not hex", "key", "sha256$zz$" + crypto::sha256Hex("key"), false},
      {"empty salt", "key", "sha256$$" + crypto::sha256Hex("key"), false},
      {"missing field", "key", "sha256$" + crypto::sha256Hex("key"), false},
      {"older format, salt not hex", "key", "pbkdf2-sha256$1000$zz$00", false},
      {"older format, rounds not a number", "key", "pbkdf2-sha256$many$00$00", false},
      {"unknown scheme", "key", "md5$00$00", false},
      {"nothing stored", "key", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(crypto::verifyAppKey(c.key, c.stored), c.verifies);
  }
}

}  // namespace
}  // namespace fluzz::server
