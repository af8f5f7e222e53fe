#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class GameParameterService {
 public:
  GameParameterService() = default;
  GameParameterService(const GameParameterService&) = delete;
  GameParameterService& operator=(const GameParameterService&) = delete;
};

}  // namespace fluzz
