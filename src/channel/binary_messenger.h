#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fluzz::channel {

using Bytes = std::vector<uint8_t>;

// Byte messages on named channels. `send` delivers to the handler on the other side of the
// channel; `reply` runs once with the answer (empty when nobody handles the channel).
class BinaryMessenger {
 public:
  using Reply = std::function<void(const Bytes&)>;
  using Handler = std::function<void(const Bytes& message, Reply respond)>;

  virtual ~BinaryMessenger() = default;
  virtual void send(const std::string& channel, const Bytes& message, Reply reply) = 0;
  // Replaces any handler of the channel; an empty handler removes it.
  virtual void setMessageHandler(const std::string& channel, Handler handler) = 0;
};

// The host's in-process switchboard: the application talks through `app()`, the plug-ins
// through `platform()`. A message sent on one side reaches the handler registered for the
// channel on the other side, synchronously.
class MessengerHub {
 public:
  MessengerHub();
  ~MessengerHub();
  MessengerHub(const MessengerHub&) = delete;
  MessengerHub& operator=(const MessengerHub&) = delete;

  BinaryMessenger& app();
  BinaryMessenger& platform();

 private:
  class Endpoint;
  std::unique_ptr<Endpoint> _app;
  std::unique_ptr<Endpoint> _platform;
};

}  // namespace fluzz::channel
