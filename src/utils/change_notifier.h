#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fluzz {

class ChangeNotifier;

// Keeps one listener registered for as long as it lives (RAII). Moving transfers the
// registration; `cancel()` removes it early. Safe to destroy after the notifier is gone.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept { *this = std::move(other); }
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel();
  bool active() const;

 private:
  friend class ChangeNotifier;
  struct Entry;
  struct State;
  Subscription(std::weak_ptr<State> state, std::shared_ptr<Entry> entry)
      : _state(std::move(state)), _entry(std::move(entry)) {}

  std::weak_ptr<State> _state;
  std::shared_ptr<Entry> _entry;
};

// An observable object: listeners run synchronously, in registration order, on every
// notification. A listener may remove itself or any other listener, add listeners (they are
// called from the next notification on), or destroy the notifier, while a notification runs.
class ChangeNotifier {
 public:
  using Listener = std::function<void()>;

  ChangeNotifier();
  virtual ~ChangeNotifier();
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;

  Subscription addListener(Listener listener);
  bool hasListeners() const;

 protected:
  void notifyListeners();

 private:
  std::shared_ptr<Subscription::State> _state;
};

// A notifier around one value; assigning notifies only when the value really changes.
template <typename T>
class ValueNotifier : public ChangeNotifier {
 public:
  explicit ValueNotifier(T initial = T{}) : _value(std::move(initial)) {}

  const T& value() const { return _value; }
  void setValue(T v) {
    if (_value == v) return;
    _value = std::move(v);
    notifyListeners();
  }
  // Sets the value, tells every listener, and puts `restingValue` back before returning, so
  // listeners see `v` only during this notification.
  void pulse(T v, T restingValue) {
    _value = std::move(v);
    notifyListeners();
    _value = std::move(restingValue);
  }
  // Changes the value without telling anyone.
  void setSilently(T v) { _value = std::move(v); }
  void notify() { notifyListeners(); }

 private:
  T _value;
};

}  // namespace fluzz
