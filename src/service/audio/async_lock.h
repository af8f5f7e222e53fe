#pragma once

#include <coroutine>
#include <deque>

namespace fluzz {

// A first-come, first-served lock for coroutines on one thread. A coroutine that finds it held
// suspends until the holder releases it; the release hands the lock straight to the oldest
// waiter and resumes it inside the release call, so no newcomer can overtake a waiter.
// Waiters still queued when the lock is destroyed are never resumed.
class AsyncLock {
 public:
  class Guard {
   public:
    explicit Guard(AsyncLock* lock) : _lock(lock) {}
    Guard(Guard&& other) noexcept : _lock(other._lock) { other._lock = nullptr; }
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    ~Guard() {
      if (_lock) _lock->_release();
    }

   private:
    AsyncLock* _lock;
  };

  struct Acquire {
    AsyncLock& lock;
    bool await_ready() noexcept {
      if (lock._held) return false;
      lock._held = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { lock._waiters.push_back(waiter); }
    Guard await_resume() noexcept { return Guard(&lock); }
  };

  // `auto guard = co_await lock.acquire();` — held until the guard goes away.
  Acquire acquire() { return Acquire{*this}; }
  bool isHeld() const { return _held; }
  std::size_t waiting() const { return _waiters.size(); }

 private:
  void _release() {
    if (_waiters.empty()) {
      _held = false;
      return;
    }
    auto next = _waiters.front();
    _waiters.pop_front();
    next.resume();  // the lock stays held: it now belongs to `next`
  }

  bool _held = false;
  std::deque<std::coroutine_handle<>> _waiters;
};

}  // namespace fluzz
