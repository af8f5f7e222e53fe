#include <gtest/gtest.h>

#include <string>

#include "lib/rate_limiter.h"

namespace fluzz::server {
namespace {

TEST(RateLimiter, RefusedCallsTakeNoSlotSoTheWindowStillSlides) {
  RateLimiter limiter(3, 60);
  struct Step {
    int64_t now;
    bool granted;
  };
  const Step steps[] = {
      {0, true},   {10, true},  {20, true},   // the limit
      {30, false}, {40, false}, {59, false},  // refused, and not counted
      {60, true},                             // the slot taken at 0 has left the window
      {61, false}, {70, true},  {71, false}, {80, true}, {81, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.now);
    EXPECT_EQ(limiter.tryAcquire("mia", step.now), step.granted);
  }
  // Other keys have their own windows; clearing gives every slot back.
  EXPECT_TRUE(limiter.tryAcquire("leo", 81));
  limiter.clear("mia");
  EXPECT_TRUE(limiter.tryAcquire("mia", 81));
}

TEST(RateLimiter, KeysSeenOnceDoNotPileUp) {
  RateLimiter limiter(5, 60);
  constexpr int kKeysPerWindow = 3000;
  size_t largest = 0;
  // Each minute brings only new keys (a spray of addresses or guessed e-mails); the old ones are
  // idle from then on.
  for (int minute = 0; minute < 20; ++minute) {
    for (int i = 0; i < kKeysPerWindow; ++i)
      ASSERT_TRUE(limiter.tryAcquire(std::to_string(minute) + "/" + std::to_string(i), minute * 61));
    largest = std::max(largest, limiter.size());
  }
  EXPECT_LE(largest, 3u * kKeysPerWindow);
  EXPECT_GE(limiter.size(), static_cast<size_t>(kKeysPerWindow));  // the active ones are all kept
}

}  // namespace
}  // namespace fluzz::server
