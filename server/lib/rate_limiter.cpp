#include "lib/rate_limiter.h"

namespace fluzz::server {

void RateLimiter::prune(std::deque<int64_t>& events, int64_t now) const {
  while (!events.empty() && (events.front() <= now - _window || events.front() > now)) events.pop_front();
}

bool RateLimiter::isBlocked(const std::string& key, int64_t now) {
  std::lock_guard lock(_mutex);
  auto it = _events.find(key);
  if (it == _events.end()) return false;
  prune(it->second, now);
  return static_cast<int>(it->second.size()) >= _limit;
}

void RateLimiter::record(const std::string& key, int64_t now) {
  std::lock_guard lock(_mutex);
  // Keys seen once and never again would pile up; drop the idle ones now and then.
  if (_events.size() > 10000) {
    for (auto it = _events.begin(); it != _events.end();) {
      prune(it->second, now);
      it = it->second.empty() ? _events.erase(it) : std::next(it);
    }
  }
  auto& events = _events[key];
  prune(events, now);
  events.push_back(now);
}

bool RateLimiter::recordAndCheck(const std::string& key, int64_t now) {
  std::lock_guard lock(_mutex);
  auto& events = _events[key];
  prune(events, now);
  bool blocked = static_cast<int>(events.size()) >= _limit;
  events.push_back(now);
  return blocked;
}

void RateLimiter::clear(const std::string& key) {
  std::lock_guard lock(_mutex);
  _events.erase(key);
}

}  // namespace fluzz::server
