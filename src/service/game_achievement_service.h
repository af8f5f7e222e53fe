#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class GameAchievementService {
 public:
  GameAchievementService() = default;
  GameAchievementService(const GameAchievementService&) = delete;
  GameAchievementService& operator=(const GameAchievementService&) = delete;
};

}  // namespace fluzz
