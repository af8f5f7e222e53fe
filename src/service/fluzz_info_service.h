#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class FluzzInfoService {
 public:
  FluzzInfoService() = default;
  FluzzInfoService(const FluzzInfoService&) = delete;
  FluzzInfoService& operator=(const FluzzInfoService&) = delete;
};

}  // namespace fluzz
