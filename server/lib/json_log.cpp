#include "lib/json_log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace fluzz::server {

namespace {
std::mutex gLogMutex;
std::atomic<bool> gEnabled{true};
}  // namespace

void setLogEnabled(bool enabled) {
  gEnabled = enabled;
}

void logEvent(const std::string& event, nlohmann::json fields) {
  if (!gEnabled) return;
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  nlohmann::json line = {{"ts", stamp}, {"event", event}};
  if (fields.is_object()) line.update(fields);
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(gLogMutex);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace fluzz::server
