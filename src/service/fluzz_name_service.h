#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class FluzzNameService {
 public:
  FluzzNameService() = default;
  FluzzNameService(const FluzzNameService&) = delete;
  FluzzNameService& operator=(const FluzzNameService&) = delete;
};

}  // namespace fluzz
