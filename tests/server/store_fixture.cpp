// The databases the server tests run on: SQLite files, or a private PostgreSQL cluster.

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "lib/pg_connection.h"
#include "server_fixture.h"

namespace fluzz::server::testing {

namespace fs = std::filesystem;

namespace {

// The newest PostgreSQL server binaries Debian installed; empty when there are none.
fs::path postgresBinaries() {
  fs::path best;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    fs::path bin = entry.path() / "bin";
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") &&
        (best.empty() || std::stoi(entry.path().filename()) > std::stoi(best.parent_path().filename())))
      best = bin;
  }
  return best;
}

// A cluster in a temporary folder, listening only on a Unix socket inside that folder, for this
// test program's lifetime. PostgreSQL refuses to run as root, so under root (as in CI) the
// cluster belongs to the `postgres` account the Debian package created (`nobody` otherwise).
// Durability settings are off: a test cluster never outlives a crash.
class PostgresCluster {
 public:
  explicit PostgresCluster(const fs::path& bin) : _bin(bin) {
    if (geteuid() == 0) {
      const passwd* user = getpwnam("postgres");
      if (!user) user = getpwnam("nobody");
      if (!user) throw std::runtime_error("no unprivileged account to run PostgreSQL as");
      _runAs = user->pw_name;
      if (chown(_dir.path().c_str(), user->pw_uid, user->pw_gid) != 0)
        throw std::runtime_error("cannot hand the cluster folder to " + _runAs);
    }
    fs::permissions(_dir.path(), fs::perms::owner_all, fs::perm_options::replace);
    auto init =
        run("initdb", {"-D", data(), "-U", "fluzz", "--auth=trust", "-E", "UTF8", "--locale=C", "-N"});
    if (init.exitCode != 0) throw std::runtime_error("initdb failed: " + init.out);
    {
      std::ofstream conf(data() + "/postgresql.conf", std::ios::app);
      conf << "listen_addresses = ''\n"
           << "unix_socket_directories = '" << _dir.path().string() << "'\n"
           << "port = 5432\nmax_connections = 300\nfsync = off\nsynchronous_commit = off\n"
           << "full_page_writes = off\n";
    }
    auto start =
        run("pg_ctl", {"-D", data(), "-l", (_dir.path() / "server.log").string(), "-w", "-t", "60", "start"});
    if (start.exitCode != 0)
      throw std::runtime_error("pg_ctl start failed: " + start.out + readFile(_dir.path() / "server.log"));
  }

  ~PostgresCluster() { run("pg_ctl", {"-D", data(), "-m", "immediate", "-w", "stop"}); }

  std::string uri(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + _dir.path().string() + "&port=5432&user=fluzz";
  }

  std::string createDatabase() {
    // The name is made here, never taken from outside.
    std::string name = "fluzz_test_" + std::to_string(++_databases);
    PgConnection admin(uri("postgres"));
    admin.script(("CREATE DATABASE " + name).c_str());
    return uri(name);
  }

 private:
  std::string data() const { return (_dir.path() / "data").string(); }

  CommandResult run(const std::string& tool, std::vector<std::string> args) const {
    std::string program = (_bin / tool).string();
    if (_runAs.empty()) return runCommand(program, args);
    args.insert(args.begin(), {"-u", _runAs, "--", program});
    return runCommand(fs::exists("/usr/sbin/runuser") ? "/usr/sbin/runuser" : "runuser", args);
  }

  fs::path _bin;
  TempDir _dir;
  std::string _runAs;  // empty: this process's own user
  int _databases = 0;
};

std::unique_ptr<PostgresCluster> gCluster;

class PostgresEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!testingPostgres()) return;
    fs::path bin = postgresBinaries();
    if (bin.empty())
      GTEST_SKIP() << "PostgreSQL server binaries (initdb, pg_ctl) are not installed under "
                      "/usr/lib/postgresql; the PostgreSQL run of the server tests is skipped "
                      "(scripts/bootstrap.sh installs them)";
    gCluster = std::make_unique<PostgresCluster>(bin);
  }
  void TearDown() override { gCluster.reset(); }
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

}  // namespace

bool testingPostgres() {
  const char* mode = std::getenv("FLUZZ_TEST_DB");
  return mode && std::string(mode) == "postgresql";
}

std::string newDatabase(const fs::path& dir) {
  if (!testingPostgres()) return (dir / "fluzz.db").string();
  if (!gCluster) throw std::runtime_error("the PostgreSQL cluster is not running");
  return gCluster->createDatabase();
}

std::vector<std::vector<std::string>> queryDatabase(const std::string& db, const std::string& sql,
                                                    const std::vector<std::string>& params) {
  std::vector<std::vector<std::string>> rows;
  if (isPostgresUri(db)) {
    PgConnection c(db);
    std::vector<PgArg> args(params.begin(), params.end());
    auto r = c.exec(sql, args);
    for (int i = 0; i < r.rows(); ++i) {
      rows.emplace_back();
      for (int j = 0; j < r.columns(); ++j) rows.back().push_back(r.text(i, j));
    }
    return rows;
  }
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    throw std::runtime_error("cannot open " + db);
  }
  sqlite3_busy_timeout(handle, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::string message = sqlite3_errmsg(handle);
    sqlite3_close(handle);
    throw std::runtime_error("prepare: " + message);
  }
  for (size_t i = 0; i < params.size(); ++i)
    sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ("$" + std::to_string(i + 1)).c_str()),
                      params[i].c_str(), -1, SQLITE_TRANSIENT);
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    rows.emplace_back();
    for (int j = 0; j < sqlite3_column_count(st); ++j) {
      const unsigned char* text = sqlite3_column_text(st, j);
      rows.back().push_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  std::string message = sqlite3_errmsg(handle);
  sqlite3_finalize(st);
  sqlite3_close(handle);
  if (rc != SQLITE_DONE) throw std::runtime_error("step: " + message);
  return rows;
}

}  // namespace fluzz::server::testing
