/*
 * Builds the in-memory catalog from a folder of JSON documents and answers lookups on it. Loading
 * reads one document after another into a shared buffer value, and a document that fails adds a
 * warning while the rest still load. Unlock sets come before the pet list, because a pet's release
 * time is looked up in the hold times they produce. The lookups afterwards work on the finished
 * vectors and maps without changing them.
 */
#include "lib/catalog.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

namespace fluzz::server {

using nlohmann::json;

namespace {

// On failure `out` may be left holding a discarded or non-array value, so callers use it just when
// this returns true.
bool readJson(const std::filesystem::path& path, json& out, std::vector<std::string>& warnings) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    warnings.push_back("catalog document missing: " + path.string());
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  out = json::parse(buffer.str(), nullptr, false);
  if (out.is_discarded() || !out.is_array()) {
    warnings.push_back("catalog document is not a JSON array: " + path.string());
    return false;
  }
  return true;
}

std::string stringOr(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

int64_t parseUnlockTime(const std::string& text) {
  std::tm tm{};
  int y, mo, d, h, mi, s;
  char tail;
  // The final %c detects trailing text: a clean match converts 6 fields, while one extra character
  // makes it 7 and is refused.
  if (std::sscanf(text.c_str(), "%4d/%2d/%2d:%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return -1;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value has mktime determine whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

std::vector<std::string> Catalog::releasedPetIds(int64_t now) const {
  std::vector<std::string> ids;
  for (const auto& pet : pets)
    if (pet.releasedAt <= now) ids.push_back(pet.id);
  return ids;
}

int64_t Catalog::periodOf(int64_t gameTimeId) const {
  auto it = gameTimes.find(gameTimeId);
  return it == gameTimes.end() ? 0 : it->second;
}

int64_t Catalog::nextGameTimeId(int64_t id) const {
  // The id need not exist: with ids 1, 2 and 5, both 2 and 3 lead to 5, and 5 stays 5.
  auto it = gameTimes.upper_bound(id);
  return it == gameTimes.end() ? id : it->first;
}

Catalog loadCatalog(const std::filesystem::path& tableDir, std::vector<std::string>& warnings) {
  Catalog catalog;
  catalog.tableDir = tableDir;
  json doc;

  // An unlock set that has not started yet holds its pets back until its start time.
  std::map<std::string, int64_t> holdUntil;
  if (readJson(tableDir / "Fluzz_UpgradeSet.json", doc, warnings)) {
    for (const auto& set : doc) {
      if (!set.is_object()) continue;
      int64_t start = parseUnlockTime(stringOr(set, "startTime"));
      std::stringstream ids(stringOr(set, "unlockFluzz"));
      std::string id;
      while (std::getline(ids, id, ',')) {
        if (id.empty() || start < 0) continue;
        auto [it, inserted] = holdUntil.emplace(id, start);
        // A pet listed in several sets is released by the earliest: starts of 2000 and 1000 give
        // 1000.
        if (!inserted) it->second = std::min(it->second, start);
      }
    }
  }

  if (readJson(tableDir / "Fluzz_Info.json", doc, warnings)) {
    std::set<std::string> seen;
    for (const auto& info : doc) {
      if (!info.is_object()) continue;
      std::string id = stringOr(info, "id");
      // The first entry with a given id wins, so a repeated pet cannot appear twice in the draw
      // list.
      if (id.empty() || !seen.insert(id).second) continue;
      auto hold = holdUntil.find(id);
      catalog.pets.push_back({id, hold == holdUntil.end() ? 0 : hold->second});
    }
  }

  // Here a repeated id overwrites the earlier period, unlike the pet list above.
  if (readJson(tableDir / "Game_Time.json", doc, warnings)) {
    for (const auto& entry : doc) {
      if (!entry.is_object()) continue;
      auto id = entry.find("id");
      auto minutes = entry.find("GameTime");
      if (id != entry.end() && id->is_number_integer() && minutes != entry.end() &&
          minutes->is_number_integer())
        catalog.gameTimes[id->get<int64_t>()] = minutes->get<int64_t>();
    }
  }

  // Parameters come from the first element alone. The interval must be positive, whereas a ticket
  // limit of 0 is accepted; refused values leave the defaults.
  if (readJson(tableDir / "Game_Parameter.json", doc, warnings) && !doc.empty() && doc[0].is_object()) {
    const json& p = doc[0];
    if (auto it = p.find("countGameTimeInterval");
        it != p.end() && it->is_number_integer() && it->get<int64_t>() > 0)
      catalog.countGameTimeInterval = it->get<int64_t>();
    if (auto it = p.find("maxGachaCount");
        it != p.end() && it->is_number_integer() && it->get<int64_t>() >= 0)
      catalog.maxGachaCount = it->get<int64_t>();
  }

  if (readJson(tableDir / "Game_Achievement.json", doc, warnings)) catalog.achievements = doc;

  if (readJson(tableDir / "conststring.json", doc, warnings)) {
    for (const auto& entry : doc) {
      if (!entry.is_object()) continue;
      std::string zh = stringOr(entry, "zh_tw");
      // Either spelling of the key is accepted, with "zh_tw" preferred when it is not empty.
      if (zh.empty()) zh = stringOr(entry, "zh-tw");
      catalog.texts[stringOr(entry, "id")] = {stringOr(entry, "en"), zh};
    }
  }
  return catalog;
}

}  // namespace fluzz::server
