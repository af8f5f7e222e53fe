#pragma once

#include "service/all_services.h"
#include "utils/change_notifier.h"

namespace fluzz {

// Base of every view model: change-notifying, with the service registry at hand.
class FluzzViewModel : public ChangeNotifier {
 public:
  explicit FluzzViewModel(AllServices& services = AllServices::instance()) : _services(services) {}
  AllServices& services() const { return _services; }
  // Other parts of a screen may tell a model's views to rebuild.
  using ChangeNotifier::notifyListeners;

 private:
  AllServices& _services;
};

}  // namespace fluzz
