#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fluzz::server {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Connection;

// One prepared statement in use. Values are only ever bound, never spliced into the SQL text.
// The statement is reset when this object goes away, so a cached statement can be reused.
class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bindNull(int index);
  Statement& bind(int index, const std::optional<int64_t>& value) {
    return value ? bind(index, *value) : bindNull(index);
  }

  // Advances to the next row; false when there is none. Throws DatabaseError on failure.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  std::string text(int column) const;
  int64_t int64(int column) const;
  bool isNull(int column) const;

 private:
  sqlite3* _db;
  sqlite3_stmt* _stmt;
};

// The one SQLite connection of the process. It is not thread-safe by itself; Database hands it
// out to one caller at a time.
class Connection {
 public:
  explicit Connection(sqlite3* db) : _db(db) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void exec(const char* sql);
  Statement prepare(const std::string& sql);
  int64_t lastInsertRowId() const { return sqlite3_last_insert_rowid(_db); }
  int changes() const { return sqlite3_changes(_db); }

  // Runs `fn` inside BEGIN IMMEDIATE … COMMIT; any exception rolls back and is rethrown.
  template <typename F>
  auto transaction(F&& fn) -> decltype(fn()) {
    exec("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        exec("COMMIT");
      } else {
        auto result = fn();
        exec("COMMIT");
        return result;
      }
    } catch (...) {
      sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

 private:
  sqlite3* _db;
  std::unordered_map<std::string, sqlite3_stmt*> _cache;
};

// The serialised access path to the SQLite file: WAL journal, one connection, one mutex.
// Every read and write of the server goes through `run`, so writes never race and a transaction
// always sees a stable database.
class Database {
 public:
  // Opens (creating if needed) and migrates the file to the current schema. Throws DatabaseError.
  static std::unique_ptr<Database> open(const std::string& path);
  ~Database();

  template <typename F>
  auto run(F&& fn) -> decltype(fn(std::declval<Connection&>())) {
    std::lock_guard lock(_mutex);
    return fn(*_connection);
  }

  static constexpr int kSchemaVersion = 2;

 private:
  explicit Database(sqlite3* db);
  void migrate();

  std::mutex _mutex;
  sqlite3* _db;
  std::unique_ptr<Connection> _connection;
};

}  // namespace fluzz::server
