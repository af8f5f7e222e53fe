/*
 * Queues messages in the store's outbox and turns a standard exception into a false result.
 */
#include "lib/sms_sender.h"

#include "lib/json_log.h"
#include "lib/store.h"

namespace fluzz::server {

std::string maskPhone(const std::string& phone) {
  // A text of four characters or fewer would be shown whole, so none of it is kept.
  return phone.size() <= 4 ? std::string("…") : "…" + phone.substr(phone.size() - 4);
}

bool OutboxSmsSender::send(const std::string& phone, const std::string& text) {
  try {
    int64_t id = _store.addOutbox(phone, text, _keepSeconds);
    logEvent("sms_outbox", {{"outbox_id", id}, {"phone", maskPhone(phone)}, {"kept_seconds", _keepSeconds}});
    return true;
  } catch (const std::exception& e) {
    logEvent("sms_outbox_failed", {{"reason", e.what()}});
    return false;
  }
}

}  // namespace fluzz::server
