#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class GameService {
 public:
  GameService() = default;
  GameService(const GameService&) = delete;
  GameService& operator=(const GameService&) = delete;
};

}  // namespace fluzz
