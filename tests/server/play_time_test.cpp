#include <gtest/gtest.h>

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
  auto outcome = applyCount(state, 1000 + 3600, catalog);
  EXPECT_TRUE(outcome.counted);
  EXPECT_EQ(outcome.addedMinutes, 10);
  EXPECT_EQ(outcome.grantedTickets, 0);
  EXPECT_EQ(state.gachaCount, 0);

  state.lastCountAt = 5000;
  outcome = applyCount(state, 4000, catalog);  // the clock went back
  EXPECT_FALSE(outcome.counted);
  EXPECT_EQ(state.lastCountAt, 4000);
}

TEST(PlayTime, ShortPeriodsGrantSeveralTicketsUpToTheLimit) {
  Catalog catalog;
  catalog.countGameTimeInterval = 10;
  catalog.maxGachaCount = 2;
  catalog.gameTimes = {{1, 3}, {2, 3}};
  PlayState state;
  state.lastAccumulateId = 1;
  auto outcome = applyCount(state, 600, catalog);
  EXPECT_EQ(outcome.grantedTickets, 2);
  EXPECT_EQ(state.gachaCount, 2);
  EXPECT_EQ(state.lastIncrGacha, 6);
  EXPECT_EQ(state.lastAccumulateId, 2);
}

TEST(Crypto, AppKeyHashesAreSaltedAndVerify) {
  std::string a = crypto::hashAppKey("key", 1000);
  std::string b = crypto::hashAppKey("key", 1000);
  EXPECT_NE(a, b);
  EXPECT_TRUE(crypto::verifyAppKey("key", a));
  EXPECT_FALSE(crypto::verifyAppKey("Key", a));
  EXPECT_FALSE(crypto::verifyAppKey("key", "pbkdf2-sha256$1000$zz$00"));
  // PBKDF2-HMAC-SHA-256("passwd", "salt", 1) from RFC 7914, first 32 bytes.
  EXPECT_EQ(crypto::pbkdf2Hex("passwd", "salt", 1),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
}

}  // namespace
}  // namespace fluzz::server
