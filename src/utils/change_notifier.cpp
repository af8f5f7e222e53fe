/*
 * Ties listeners to subscriptions through two shared records. The notifier owns the list of
 * entries, while each subscription holds its own entry and only a weak link to the list, so either
 * side may go first.
 */
#include "utils/change_notifier.h"

#include <algorithm>

namespace fluzz {

struct Subscription::Entry {
  ChangeNotifier::Listener listener;
  bool removed = false;
};

struct Subscription::State {
  std::vector<std::shared_ptr<Entry>> entries;
};

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    cancel();
    _state = std::move(other._state);
    _entry = std::move(other._entry);
  }
  return *this;
}

void Subscription::cancel() {
  if (!_entry) return;
  // Set before the erase because a running notification loops over its own copy of the list, where
  // this flag is the only sign of removal.
  _entry->removed = true;
  if (auto state = _state.lock()) {
    auto& list = state->entries;
    list.erase(std::remove(list.begin(), list.end(), _entry), list.end());
  }
  _entry.reset();
  _state.reset();
}

bool Subscription::active() const {
  return _entry && !_entry->removed && !_state.expired();
}

ChangeNotifier::ChangeNotifier() : _state(std::make_shared<Subscription::State>()) {}

ChangeNotifier::~ChangeNotifier() {
  // A running notification keeps the list alive past this destructor, so the flags are what stop
  // its remaining listeners.
  for (auto& e : _state->entries) e->removed = true;
}

Subscription ChangeNotifier::addListener(Listener listener) {
  auto entry = std::make_shared<Subscription::Entry>();
  entry->listener = std::move(listener);
  _state->entries.push_back(entry);
  return Subscription(_state, entry);
}

bool ChangeNotifier::hasListeners() const {
  return !_state->entries.empty();
}

void ChangeNotifier::notifyListeners() {
  // Work on a snapshot, holding the state and each entry, so listeners may add, remove or
  // destroy (including the notifier itself) without invalidating this loop.
  auto state = _state;
  auto snapshot = state->entries;
  for (auto& entry : snapshot) {
    if (!entry->removed && entry->listener) entry->listener();
  }
}

}  // namespace fluzz
