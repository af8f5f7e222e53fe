#include "lib/pg_connection.h"

#include <libpq-fe.h>

#include <charconv>

namespace fluzz::server {

PgResult::~PgResult() {
  PQclear(_result);
}

int PgResult::rows() const {
  return PQntuples(_result);
}

int PgResult::columns() const {
  return PQnfields(_result);
}

int PgResult::affected() const {
  const char* n = PQcmdTuples(_result);
  return n && *n ? std::atoi(n) : 0;
}

std::string PgResult::text(int row, int column) const {
  return std::string(PQgetvalue(_result, row, column),
                     static_cast<size_t>(PQgetlength(_result, row, column)));
}

int64_t PgResult::int64(int row, int column) const {
  const char* p = PQgetvalue(_result, row, column);
  int64_t value = 0;
  std::from_chars(p, p + PQgetlength(_result, row, column), value);
  return value;
}

bool PgResult::flag(int row, int column) const {
  return PQgetvalue(_result, row, column)[0] == 't';
}

bool PgResult::isNull(int row, int column) const {
  return PQgetisnull(_result, row, column) != 0;
}

PgConnection::PgConnection(const std::string& uri) {
  _conn = PQconnectdb(uri.c_str());
  if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
    std::string reason = _conn ? PQerrorMessage(_conn) : "out of memory";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    PQfinish(_conn);
    _conn = nullptr;
    throw DatabaseError("cannot open database " + redactUri(uri) + ": " + reason);
  }
  // Notices (say, "relation already exists, skipping") would otherwise land on standard error
  // outside the JSON log.
  PQsetNoticeProcessor(
      _conn, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
  PQfinish(_conn);
}

void PgConnection::fail(const char* what, pg_result* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  _lastState = state ? state : "";
  std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(_conn);
  PQclear(result);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  throw DatabaseError(std::string(what) + ": " + message);
}

PgResult PgConnection::exec(const std::string& sql, std::initializer_list<PgArg> args) {
  return exec(sql, std::vector<PgArg>(args));
}

PgResult PgConnection::exec(const std::string& sql, const std::vector<PgArg>& args) {
  auto it = _prepared.find(sql);
  if (it == _prepared.end()) {
    std::string name = "s" + std::to_string(_prepared.size());
    PGresult* prepared = PQprepare(_conn, name.c_str(), sql.c_str(), 0, nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK) fail("prepare", prepared);
    PQclear(prepared);
    it = _prepared.emplace(sql, std::move(name)).first;
  }
  std::vector<const char*> values;
  values.reserve(args.size());
  for (const auto& a : args) values.push_back(a.value.c_str());
  PGresult* result = PQexecPrepared(_conn, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                    nullptr, nullptr, 0);
  ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail("statement", result);
  return PgResult(result);
}

void PgConnection::script(const char* sql) {
  PGresult* result = PQexec(_conn, sql);
  if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
    fail("statement", result);
  PQclear(result);
}

void PgConnection::rollback() {
  PQclear(PQexec(_conn, "ROLLBACK"));
}

bool PgConnection::healthy() const {
  return PQstatus(_conn) == CONNECTION_OK && PQtransactionStatus(_conn) == PQTRANS_IDLE;
}

PgPool::PgPool(std::string uri, int size) : _uri(std::move(uri)), _size(std::max(1, size)) {}

void PgPool::fill() {
  int missing = 0;
  {
    std::lock_guard lock(_mutex);
    missing = _size - _open;
    _open = _size;  // the places are taken now, so no caller opens a connection meanwhile
  }
  for (int i = 0; i < missing; ++i) {
    std::unique_ptr<PgConnection> opened;
    try {
      opened = std::make_unique<PgConnection>(_uri);
    } catch (...) {
      std::lock_guard lock(_mutex);
      for (int j = i; j < missing; ++j) release(nullptr);
      throw;
    }
    std::lock_guard lock(_mutex);
    release(std::move(opened));
  }
}

PgPool::Lease::Lease(PgPool& p) : pool(p) {
  std::unique_lock lock(pool._mutex);
  if (pool._waiters.empty() && !pool._idle.empty()) {
    connection = std::move(pool._idle.back());
    pool._idle.pop_back();
    return;
  }
  if (pool._waiters.empty() && pool._open < pool._size) {
    ++pool._open;
  } else {
    Waiter self;
    pool._waiters.push_back(&self);
    self.woken.wait(lock, [&] { return self.served; });
    connection = std::move(self.connection);
    if (connection) return;
  }
  // This caller holds a place without a connection: open one outside the lock.
  lock.unlock();
  try {
    connection = std::make_unique<PgConnection>(pool._uri);
  } catch (...) {
    lock.lock();
    pool.release(nullptr);
    throw;
  }
}

PgPool::Lease::~Lease() {
  std::lock_guard lock(pool._mutex);
  // A connection left inside a transaction or cut off from the server is not lent again.
  if (connection && !connection->healthy()) connection.reset();
  pool.release(std::move(connection));
}

void PgPool::release(std::unique_ptr<PgConnection> connection) {
  if (!_waiters.empty()) {
    Waiter* next = _waiters.front();
    _waiters.pop_front();
    next->connection = std::move(connection);
    next->served = true;
    next->woken.notify_one();
  } else if (connection) {
    _idle.push_back(std::move(connection));
  } else {
    --_open;
  }
}

bool isPostgresUri(std::string_view db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::string redactUri(const std::string& given) {
  // A password may come as a query parameter ...
  std::string uri = given;
  for (size_t at = uri.find("password="); at != std::string::npos; at = uri.find("password=", at + 1)) {
    size_t from = at + 9;
    size_t to = uri.find('&', from);
    uri.replace(from, (to == std::string::npos ? uri.size() : to) - from, "***");
  }
  // ... or as postgresql://user:password@host/...: between the first ':' after the scheme and
  // the last '@' of the authority.
  size_t start = uri.find("://");
  if (start == std::string::npos) return uri;
  start += 3;
  size_t end = uri.find_first_of("/?", start);
  std::string authority = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t at = authority.rfind('@');
  if (at == std::string::npos) return uri;
  size_t colon = authority.find(':');
  if (colon == std::string::npos || colon > at) return uri;
  std::string out = uri;
  out.replace(start + colon + 1, at - colon - 1, "***");
  return out;
}

}  // namespace fluzz::server
