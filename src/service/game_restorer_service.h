#pragma once

namespace fluzz {

// Not kept in the type registry: the class holds its own process-wide instance.
class GameRestorerService {
 public:
  static GameRestorerService& instance() {
    static GameRestorerService shared;
    return shared;
  }
  GameRestorerService(const GameRestorerService&) = delete;
  GameRestorerService& operator=(const GameRestorerService&) = delete;

 private:
  GameRestorerService() = default;
};

}  // namespace fluzz
