#pragma once

#include <cstdint>
#include <string>

namespace fluzz::server {

class Store;

// Delivers a text message. Implementations are called from worker threads and must be
// thread-safe; `send` answers false when the message could not be handed over.
class SmsSender {
 public:
  virtual ~SmsSender() = default;
  virtual bool send(const std::string& phone, const std::string& text) = 0;
};

// The local stand-in for an SMS gateway: the message goes into the database's outbox table,
// where the operator reads it with `fluzz-server outbox`, for `keepSeconds` only, since the
// text carries a key in clear. The log line names the outbox row and the last digits of the
// phone, never the text.
class OutboxSmsSender final : public SmsSender {
 public:
  OutboxSmsSender(Store& store, int64_t keepSeconds) : _store(store), _keepSeconds(keepSeconds) {}
  bool send(const std::string& phone, const std::string& text) override;

 private:
  Store& _store;
  const int64_t _keepSeconds;
};

// A gateway that is down: every message fails (used to exercise the failure answer).
class FailingSmsSender final : public SmsSender {
 public:
  bool send(const std::string&, const std::string&) override { return false; }
};

// "+886912345678" → "…5678" for log lines.
std::string maskPhone(const std::string& phone);

}  // namespace fluzz::server
