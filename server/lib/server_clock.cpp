/*
 * Supplies the system clock, the file-backed clock and the UTC text form of a timestamp.
 */
#include "lib/server_clock.h"

#include <chrono>
#include <ctime>
#include <fstream>

namespace fluzz::server {

namespace {

int64_t systemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class SystemClock final : public ServerClock {
 public:
  int64_t nowSeconds() const override { return systemSeconds(); }
};

class FileClock final : public ServerClock {
 public:
  explicit FileClock(std::string path) : _path(std::move(path)) {}
  int64_t nowSeconds() const override {
    // Opened anew on each call, so an edit to the file shows at the next reading.
    std::ifstream in(_path);
    long long value = 0;
    // Text that does not start with a number fails here just as a missing file does.
    if (in >> value) return value;
    return systemSeconds();
  }

 private:
  std::string _path;
};

}  // namespace

std::unique_ptr<ServerClock> makeSystemClock() {
  return std::make_unique<SystemClock>();
}

std::unique_ptr<ServerClock> makeFileClock(std::string path) {
  return std::make_unique<FileClock>(std::move(path));
}

std::string isoUtc(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // Fills the local tm rather than a shared static one, so threads can format times at once.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace fluzz::server
