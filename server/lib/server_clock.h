#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace fluzz::server {

// Server time in whole seconds since the Unix epoch. Play-time counting, token expiry and rate
// limits all read it, so tests can move time by replacing the clock.
class ServerClock {
 public:
  virtual ~ServerClock() = default;
  virtual int64_t nowSeconds() const = 0;
};

std::unique_ptr<ServerClock> makeSystemClock();

// Reads the time from a text file holding Unix seconds on every call; for tests and rehearsals
// that need to move time forward. An unreadable file falls back to the system time.
std::unique_ptr<ServerClock> makeFileClock(std::string path);

// ISO 8601 UTC text ("2026-12-14T10:00:00Z") of Unix seconds.
std::string isoUtc(int64_t seconds);

}  // namespace fluzz::server
