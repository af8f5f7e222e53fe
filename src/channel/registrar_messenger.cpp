/*
 * Lets plug-in code use the BinaryMessenger interface on top of the registrar's C functions. Since
 * C callbacks carry just a raw pointer, each handler lives in a heap slot owned by the map, and
 * each reply callback in a heap object owned by the call in flight.
 */
#include "channel/registrar_messenger.h"

namespace fluzz::channel {
namespace {

void onMessage(const char*, const uint8_t* message, size_t size, FluzzReplyHandle* reply, void* userData) {
  auto* slot = static_cast<RegistrarMessenger::Slot*>(userData);
  // Copied out of the slot so that a late answer does not depend on the slot, which may have been
  // replaced by then.
  FluzzPluginRegistrarRef registrar = slot->registrar;
  slot->handler(Bytes(message, message + size), [registrar, reply](const Bytes& answer) {
    registrar->api->sendReply(reply, answer.data(), answer.size());
  });
}

void onReply(const uint8_t* reply, size_t size, void* userData) {
  std::unique_ptr<BinaryMessenger::Reply> callback(static_cast<BinaryMessenger::Reply*>(userData));
  if (*callback) (*callback)(Bytes(reply, reply + size));
}

}  // namespace

RegistrarMessenger::~RegistrarMessenger() {
  // Unregistered before the map frees the slots that the registrar points to.
  for (auto& [name, slot] : _slots)
    _registrar->api->setMessageHandler(_registrar, name.c_str(), nullptr, nullptr);
}

void RegistrarMessenger::send(const std::string& channel, const Bytes& message, Reply reply) {
  auto callback = std::make_unique<Reply>(std::move(reply));  // onReply takes it back, exactly once
  _registrar->api->send(_registrar, channel.c_str(), message.data(), message.size(), onReply,
                        callback.release());
}

void RegistrarMessenger::setMessageHandler(const std::string& channel, Handler handler) {
  if (!handler) {
    _registrar->api->setMessageHandler(_registrar, channel.c_str(), nullptr, nullptr);
    _slots.erase(channel);
    return;
  }
  auto slot = std::make_unique<Slot>(Slot{_registrar, std::move(handler)});
  // The registrar is switched to the new slot first; the assignment below then destroys the old
  // one, which nothing refers to any more.
  _registrar->api->setMessageHandler(_registrar, channel.c_str(), onMessage, slot.get());
  _slots[channel] = std::move(slot);
}

}  // namespace fluzz::channel
