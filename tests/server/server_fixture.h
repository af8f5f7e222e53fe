#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fluzz::server::testing {

using nlohmann::json;

// The pets of the test catalog: five released, "fluzz_006" held back by an unlock set that
// starts in 2099. Game_Time periods 5, 10, 15 minutes; countGameTimeInterval 10; maxGachaCount 3.
inline const std::vector<std::string> kReleasedPets = {"fluzz_001", "fluzz_002", "fluzz_003", "fluzz_004",
                                                       "fluzz_005"};
inline constexpr int64_t kStartTime = 1800000000;  // the fake clock's first reading (Unix seconds)
inline constexpr const char* kAchievementKey = "test-signing-key";

// A temporary folder removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

// The store a test program runs against: SQLite files, or, when the environment variable
// FLUZZ_TEST_DB is "postgresql", databases in a PostgreSQL cluster the program starts once in a
// temporary folder (from the Debian postgresql package's initdb and pg_ctl, as a user other
// than root) and stops at its end.
bool testingPostgres();
// A new, empty database for one test: a SQLite file inside `dir`, or a new database of the
// cluster (its postgresql:// URI).
std::string newDatabase(const std::filesystem::path& dir);
// Runs one statement straight on `db` (a SQLite file or a PostgreSQL URI), with `$1`, `$2`...
// bound to `params`; answers its rows as text (PostgreSQL booleans read "t"/"f").
std::vector<std::vector<std::string>> queryDatabase(const std::string& db, const std::string& sql,
                                                    const std::vector<std::string>& params = {});

void writeFile(const std::filesystem::path& path, const std::string& text);
std::string readFile(const std::filesystem::path& path);
void writeContentTree(const std::filesystem::path& root);

struct CommandResult {
  int exitCode = -1;
  std::string out;
};
// Runs the fluzz-server binary with `args` (no shell) and collects standard output.
CommandResult runServerCommand(const std::vector<std::string>& args);
// Runs any program found on PATH the same way.
CommandResult runCommand(const std::string& program, const std::vector<std::string>& args);

struct ExitResult {
  bool exited = false;  // false: still running after the time limit, then killed
  int exitCode = -1;
  std::string out;
  std::string err;
};
// Runs the fluzz-server binary with `args` and waits at most `limit` for it to end by itself.
ExitResult runServerUntilExit(const std::vector<std::string>& args, std::chrono::seconds limit);

// One running `fluzz-server serve` with its own content tree and fake clock, on a new database
// of the program's store unless given one (from newDatabase, to share it or keep it).
class ServerProcess {
 public:
  // `command` is "serve" or "demo"; what the process prints before its address is kept in banner().
  explicit ServerProcess(std::vector<std::string> extraArgs = {}, std::string db = {},
                         const std::string& command = "serve");
  ~ServerProcess();

  // SIGTERM; answers the exit status (0 for a clean stop).
  int stop();

  const std::string& url() const { return _url; }
  int port() const;
  int pid() const { return _pid; }
  const std::string& banner() const { return _banner; }
  const std::filesystem::path& dir() const { return _dir.path(); }
  // The --db value: a SQLite file or a postgresql:// URI.
  const std::string& db() const { return _db; }
  std::string log() const { return readFile(_dir.path() / "server.log"); }

  void setClock(int64_t seconds);
  void advanceMinutes(double minutes) { setClock(_now + static_cast<int64_t>(minutes * 60)); }
  int64_t now() const { return _now; }

  httplib::Client client() const;

  // Account helpers through the operator command line; return the app key.
  std::string addAccount(const std::string& email, const std::string& phone = "+886912345678",
                         bool withKey = true);
  // Signs in and returns the token; fails the test otherwise.
  std::string login(const std::string& email, const std::string& key);

  // POST with a JSON body; answers status and decoded body (null when not JSON).
  std::pair<int, json> post(const std::string& path, const std::string& body, const std::string& token = "");
  std::pair<int, json> get(const std::string& path, const std::string& token = "");

 private:
  TempDir _dir;
  std::string _db;
  std::string _url;
  std::string _banner;
  int _pid = -1;
  int64_t _now = kStartTime;
};

}  // namespace fluzz::server::testing
