#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class ConststringService {
 public:
  ConststringService() = default;
  ConststringService(const ConststringService&) = delete;
  ConststringService& operator=(const ConststringService&) = delete;
};

}  // namespace fluzz
