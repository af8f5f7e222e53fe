#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fluzz::server {

// What the game server needs from the catalog documents of the content tree. Loaded once at
// start; read-only afterwards, so worker threads share it without locking.
struct Catalog {
  struct Pet {
    std::string id;
    // Unix seconds from which the pet may be drawn; 0 when no unlock set holds it back.
    int64_t releasedAt = 0;
  };
  struct Text {
    std::string en;
    std::string zhTw;
  };

  std::vector<Pet> pets;                                  // catalog order
  std::map<int64_t, int64_t> gameTimes;                   // Game_Time id → minutes of play per ticket
  int64_t countGameTimeInterval = 10;                     // minutes; the most one count request may add
  int64_t maxGachaCount = 3;                              // tickets a player may hold
  nlohmann::json achievements = nlohmann::json::array();  // elements of Game_Achievement.json
  std::map<std::string, Text> texts;                      // conststring id → texts
  std::filesystem::path tableDir;                         // where the documents were found; empty when none

  // Ids of the pets released at `now`, in catalog order.
  std::vector<std::string> releasedPetIds(int64_t now) const;
  // The period (minutes) of a Game_Time id; 0 when the id is unknown.
  int64_t periodOf(int64_t gameTimeId) const;
  // The Game_Time id that follows `id`; the last id stays the last.
  int64_t nextGameTimeId(int64_t id) const;
  int64_t firstGameTimeId() const { return gameTimes.empty() ? 0 : gameTimes.begin()->first; }
};

// Reads the catalog documents from `tableDir`. Missing or malformed documents leave the defaults
// of their part and add a line to `warnings`.
Catalog loadCatalog(const std::filesystem::path& tableDir, std::vector<std::string>& warnings);

// "yyyy/MM/dd:HH:mm:ss" in the server's local time to Unix seconds; -1 when it does not match.
int64_t parseUnlockTime(const std::string& text);

}  // namespace fluzz::server
