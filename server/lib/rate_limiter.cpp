#include "lib/rate_limiter.h"

#include <algorithm>

namespace fluzz::server {

void RateLimiter::prune(std::deque<int64_t>& events, int64_t now) const {
  while (!events.empty() && (events.front() <= now - _window || events.front() > now)) events.pop_front();
}

// A full sweep costs the whole table, so the next one waits until the table has doubled: the
// cost per call stays constant however many keys are active.
void RateLimiter::evictIdle(int64_t now) {
  for (auto it = _events.begin(); it != _events.end();) {
    prune(it->second, now);
    it = it->second.empty() ? _events.erase(it) : std::next(it);
  }
  _sweepAt = std::max(kFirstSweep, 2 * _events.size());
}

bool RateLimiter::tryAcquire(const std::string& key, int64_t now) {
  std::lock_guard lock(_mutex);
  if (_events.size() >= _sweepAt && !_events.count(key)) evictIdle(now);
  auto& events = _events[key];
  prune(events, now);
  if (static_cast<int>(events.size()) >= _limit) return false;
  events.push_back(now);
  return true;
}

void RateLimiter::clear(const std::string& key) {
  std::lock_guard lock(_mutex);
  _events.erase(key);
}

void RateLimiter::sweep(int64_t now) {
  std::lock_guard lock(_mutex);
  evictIdle(now);
}

size_t RateLimiter::size() {
  std::lock_guard lock(_mutex);
  return _events.size();
}

}  // namespace fluzz::server
