#pragma once

#include <cstdint>
#include <string>

namespace fluzz::server {

struct CopyCounts {
  int64_t accounts = 0;
  int64_t tokens = 0;
  int64_t gameStates = 0;
  int64_t collection = 0;
  int64_t outbox = 0;
};

// Copies a SQLite store (accounts, tokens, play state, collections and the SMS outbox) into a
// PostgreSQL database whose store holds no account yet, creating its schema first. The copy is
// one transaction on each side: it lands whole or not at all, and the SQLite file takes no
// writes while it runs. Throws DatabaseError (or std::runtime_error for a wrong argument).
CopyCounts copySqliteToPostgres(const std::string& sqlitePath, const std::string& postgresUri);

}  // namespace fluzz::server
