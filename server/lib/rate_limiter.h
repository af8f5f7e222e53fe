#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace fluzz::server {

// Sliding-window limit per key (an account or a client address), in server seconds: at most
// `limit` slots per key inside any window of `windowSeconds` ending now. Implementations are
// thread-safe and take a slot in one step with the check, so parallel callers can never both
// take the last free slot.
class RateLimit {
 public:
  virtual ~RateLimit() = default;
  // Takes a slot for `key` at `now` and answers true, or answers false (taking nothing) when the
  // key already holds `limit` slots inside the window ending at `now`.
  virtual bool tryAcquire(const std::string& key, int64_t now) = 0;
  // Gives back every slot of `key`.
  virtual void clear(const std::string& key) = 0;
  // Drops the keys without a slot inside the window ending at `now`.
  virtual void sweep(int64_t now) = 0;
};

// The in-process limit: one table in memory, under one lock. A restart forgets the windows,
// which only ever loosens a limit; several processes each keep their own (see the store that
// hands these out).
class RateLimiter final : public RateLimit {
 public:
  RateLimiter(int limit, int64_t windowSeconds) : _limit(limit), _window(windowSeconds) {}

  // Since refused calls are not recorded, a key never holds more than `limit` entries.
  bool tryAcquire(const std::string& key, int64_t now) override;
  void clear(const std::string& key) override;
  void sweep(int64_t now) override;
  // Keys currently held. Keys without a slot inside the window are dropped as the table grows,
  // so this stays within a small multiple of the keys active in one window.
  size_t size();

 private:
  void prune(std::deque<int64_t>& events, int64_t now) const;
  void evictIdle(int64_t now);

  static constexpr size_t kFirstSweep = 1024;

  const int _limit;
  const int64_t _window;
  std::mutex _mutex;
  std::unordered_map<std::string, std::deque<int64_t>> _events;
  size_t _sweepAt = kFirstSweep;  // table size at which the next sweep of idle keys runs
};

}  // namespace fluzz::server
