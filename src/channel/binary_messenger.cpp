/*
 * Links two endpoints so that a message sent on one runs the handler registered on the other,
 * inside the send call itself. Each endpoint keeps its own handler map and send searches the
 * peer's, so a side never reaches its own handlers.
 */
#include "channel/binary_messenger.h"

namespace fluzz::channel {

class MessengerHub::Endpoint : public BinaryMessenger {
 public:
  Endpoint* peer = nullptr;
  std::map<std::string, std::shared_ptr<Handler>> handlers;

  void send(const std::string& channel, const Bytes& message, Reply reply) override {
    auto it = peer->handlers.find(channel);
    if (it == peer->handlers.end()) {
      // Without this empty answer, a sender waiting for its reply would wait forever.
      if (reply) reply({});
      return;
    }
    // Hold the handler so it survives being replaced from inside itself.
    std::shared_ptr<Handler> handler = it->second;
    (*handler)(message, reply ? std::move(reply) : Reply([](const Bytes&) {}));
  }

  void setMessageHandler(const std::string& channel, Handler handler) override {
    if (handler) {
      handlers[channel] = std::make_shared<Handler>(std::move(handler));
    } else {
      handlers.erase(channel);
    }
  }
};

MessengerHub::MessengerHub() : _app(std::make_unique<Endpoint>()), _platform(std::make_unique<Endpoint>()) {
  // Plain pointers suffice here, because the hub owns both ends and cannot be copied.
  _app->peer = _platform.get();
  _platform->peer = _app.get();
}

MessengerHub::~MessengerHub() = default;

BinaryMessenger& MessengerHub::app() {
  return *_app;
}
BinaryMessenger& MessengerHub::platform() {
  return *_platform;
}

}  // namespace fluzz::channel
