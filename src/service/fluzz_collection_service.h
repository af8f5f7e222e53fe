#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class FluzzCollectionService {
 public:
  FluzzCollectionService() = default;
  FluzzCollectionService(const FluzzCollectionService&) = delete;
  FluzzCollectionService& operator=(const FluzzCollectionService&) = delete;
};

}  // namespace fluzz
