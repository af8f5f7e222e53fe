#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class FluzzActionService {
 public:
  FluzzActionService() = default;
  FluzzActionService(const FluzzActionService&) = delete;
  FluzzActionService& operator=(const FluzzActionService&) = delete;
};

}  // namespace fluzz
