#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class FluzzUpgradeSetService {
 public:
  FluzzUpgradeSetService() = default;
  FluzzUpgradeSetService(const FluzzUpgradeSetService&) = delete;
  FluzzUpgradeSetService& operator=(const FluzzUpgradeSetService&) = delete;
};

}  // namespace fluzz
