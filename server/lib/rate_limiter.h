#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace fluzz::server {

// Sliding-window event counter per key (an account or a client address), in server seconds.
// Thread-safe. Kept in memory: a restart forgets the windows, which only ever loosens a limit.
class RateLimiter {
 public:
  RateLimiter(int limit, int64_t windowSeconds) : _limit(limit), _window(windowSeconds) {}

  // True when `key` already has `limit` events inside the window ending at `now`.
  bool isBlocked(const std::string& key, int64_t now);
  void record(const std::string& key, int64_t now);
  // Records and answers whether the key was already blocked before this event.
  bool recordAndCheck(const std::string& key, int64_t now);
  void clear(const std::string& key);

 private:
  void prune(std::deque<int64_t>& events, int64_t now) const;

  const int _limit;
  const int64_t _window;
  std::mutex _mutex;
  std::unordered_map<std::string, std::deque<int64_t>> _events;
};

}  // namespace fluzz::server
