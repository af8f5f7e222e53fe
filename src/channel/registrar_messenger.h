#pragma once

#include <map>
#include <memory>

#include "channel/binary_messenger.h"
#include "channel/plugin_registrar.h"

namespace fluzz::channel {

// A plug-in's view of the host: a BinaryMessenger over the registrar's C function table, so
// plug-ins can use MethodChannel like the application does.
class RegistrarMessenger : public BinaryMessenger {
 public:
  explicit RegistrarMessenger(FluzzPluginRegistrarRef registrar) : _registrar(registrar) {}
  ~RegistrarMessenger() override;
  RegistrarMessenger(const RegistrarMessenger&) = delete;
  RegistrarMessenger& operator=(const RegistrarMessenger&) = delete;

  void send(const std::string& channel, const Bytes& message, Reply reply) override;
  void setMessageHandler(const std::string& channel, Handler handler) override;

  struct Slot {
    FluzzPluginRegistrarRef registrar;
    Handler handler;
  };

 private:
  FluzzPluginRegistrarRef _registrar;
  std::map<std::string, std::unique_ptr<Slot>> _slots;
};

}  // namespace fluzz::channel
