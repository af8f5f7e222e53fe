#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/database.h"  // DatabaseError

struct pg_conn;
struct pg_result;

namespace fluzz::server {

// One value bound to a `$n` placeholder, sent as text; the server parses it by the column's
// (or the cast's) type. Values are only ever bound, never spliced into the SQL text.
struct PgArg {
  PgArg(std::string_view text) : value(text) {}
  PgArg(const std::string& text) : value(text) {}
  PgArg(const char* text) : value(text) {}
  PgArg(int64_t number) : value(std::to_string(number)) {}
  PgArg(int number) : value(std::to_string(number)) {}
  PgArg(bool flag) : value(flag ? "t" : "f") {}
  std::string value;
};

// The rows of one statement, as text.
class PgResult {
 public:
  explicit PgResult(pg_result* result) : _result(result) {}
  PgResult(PgResult&& other) noexcept : _result(other._result) { other._result = nullptr; }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  ~PgResult();

  int rows() const;
  int columns() const;
  // Rows changed by an INSERT, UPDATE or DELETE.
  int affected() const;
  std::string text(int row, int column) const;
  int64_t int64(int row, int column) const;
  bool flag(int row, int column) const;
  bool isNull(int row, int column) const;

 private:
  pg_result* _result;
};

// One libpq connection. Not thread-safe: PgPool lends it to one caller at a time.
class PgConnection {
 public:
  // Connects to `uri` (a postgresql:// URI or libpq key=value string). Throws DatabaseError.
  explicit PgConnection(const std::string& uri);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Runs one statement with its arguments bound. The statement is prepared on this connection
  // the first time its text is seen and reused after that. Throws DatabaseError.
  PgResult exec(const std::string& sql, std::initializer_list<PgArg> args = {});
  PgResult exec(const std::string& sql, const std::vector<PgArg>& args);
  // Runs SQL text without arguments (transaction control, schema scripts of several statements).
  void script(const char* sql);

  // Runs `fn` between BEGIN and COMMIT; any exception rolls back and is rethrown. A transaction
  // the server aborted for a deadlock or a serialisation conflict is run again from the start
  // (a few times), so `fn` must do nothing but database work and pure computation.
  template <typename F>
  auto transaction(F&& fn) -> decltype(fn()) {
    for (int attempt = 1;; ++attempt) {
      _lastState.clear();
      script("BEGIN");
      try {
        if constexpr (std::is_void_v<decltype(fn())>) {
          fn();
          script("COMMIT");
          return;
        } else {
          auto result = fn();
          script("COMMIT");
          return result;
        }
      } catch (const DatabaseError&) {
        rollback();
        if (attempt >= kAttempts || !lastErrorIsRetryable()) throw;
      } catch (...) {
        rollback();
        throw;
      }
    }
  }

  // False once the link to the server is lost; the pool then replaces the connection.
  bool healthy() const;

 private:
  static constexpr int kAttempts = 4;
  void rollback();
  bool lastErrorIsRetryable() const { return _lastState == "40001" || _lastState == "40P01"; }
  [[noreturn]] void fail(const char* what, pg_result* result);

  pg_conn* _conn = nullptr;
  std::unordered_map<std::string, std::string> _prepared;  // SQL text → statement name
  std::string _lastState;                                  // SQLSTATE of the last failure
};

// A fixed number of connections shared by the request threads. `run` lends one connection for
// the call; while all are lent out, callers queue and are served first come, first served (a
// returned connection goes straight to the longest waiter, so no caller can be overtaken again
// and again). Connections are opened on first need and replaced when their link broke.
class PgPool {
 public:
  PgPool(std::string uri, int size);
  // Opens every connection now, so that a wrong address fails at start and the first burst of
  // requests does not wait for connections to be set up.
  void fill();

  template <typename F>
  auto run(F&& fn) -> decltype(fn(std::declval<PgConnection&>())) {
    Lease lease(*this);
    return fn(*lease.connection);
  }

 private:
  struct Waiter {
    std::condition_variable woken;
    bool served = false;
    std::unique_ptr<PgConnection> connection;  // null when served: open a new one in that place
  };
  struct Lease {
    explicit Lease(PgPool& pool);
    ~Lease();
    PgPool& pool;
    std::unique_ptr<PgConnection> connection;
  };
  // Hands a free place (with a connection, or without one to be opened) to the longest waiter,
  // or keeps it. Called under _mutex.
  void release(std::unique_ptr<PgConnection> connection);

  const std::string _uri;
  std::mutex _mutex;
  std::deque<Waiter*> _waiters;
  std::vector<std::unique_ptr<PgConnection>> _idle;
  int _open = 0;  // places taken: connections lent out or idle, and connections being opened
  const int _size;
};

// True for the addresses `--db` treats as a PostgreSQL server rather than a SQLite file.
bool isPostgresUri(std::string_view db);
// The URI with any password replaced by "***", for messages.
std::string redactUri(const std::string& uri);

}  // namespace fluzz::server
