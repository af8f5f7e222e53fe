#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class GameTimeService {
 public:
  GameTimeService() = default;
  GameTimeService(const GameTimeService&) = delete;
  GameTimeService& operator=(const GameTimeService&) = delete;
};

}  // namespace fluzz
