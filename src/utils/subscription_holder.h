#pragma once

#include <vector>

#include "utils/change_notifier.h"

namespace fluzz {

// Keeps any number of subscriptions for an owner; all are cancelled with it.
class SubscriptionHolder {
 public:
  void add(Subscription s) { _subs.push_back(std::move(s)); }
  void clear() { _subs.clear(); }

 private:
  std::vector<Subscription> _subs;
};

}  // namespace fluzz
