#pragma once

// A one-shot completion without value: `complete()` once, and everyone waiting (callbacks or
// coroutines awaiting `future()`) goes on. Waiting after completion goes on at once.

#include <coroutine>
#include <functional>
#include <utility>
#include <vector>

namespace fluzz {

class Completer {
 public:
  bool isCompleted() const { return _completed; }
  void complete() {
    if (_completed) return;
    _completed = true;
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& w : waiting) w();
  }
  void whenComplete(std::function<void()> callback) {
    if (_completed) {
      callback();
    } else {
      _waiting.push_back(std::move(callback));
    }
  }

  struct Future {
    Completer* completer;
    bool await_ready() const noexcept { return completer->_completed; }
    void await_suspend(std::coroutine_handle<> h) const {
      completer->_waiting.push_back([h] { h.resume(); });
    }
    void await_resume() const noexcept {}
  };
  // Awaitable; the completer must outlive the wait.
  Future future() { return {this}; }

 private:
  bool _completed = false;
  std::vector<std::function<void()>> _waiting;
};

}  // namespace fluzz
