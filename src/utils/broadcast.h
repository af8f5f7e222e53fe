#pragma once

#include <functional>
#include <optional>

#include "utils/change_notifier.h"

namespace fluzz {

// A broadcast stream of events: every subscriber gets every event emitted while it is
// subscribed, synchronously and in subscription order.
template <typename T>
class Broadcast {
 public:
  Subscription listen(std::function<void(const T&)> onEvent) {
    return _notifier.addListener([this, onEvent = std::move(onEvent)] {
      if (_current) onEvent(*_current);
    });
  }
  void add(const T& event) {
    auto previous = _current;
    _current = event;
    _notifier.notify();
    _current = previous;
  }

 private:
  struct Notifier : ChangeNotifier {
    void notify() { notifyListeners(); }
  } _notifier;
  std::optional<T> _current;
};

}  // namespace fluzz
