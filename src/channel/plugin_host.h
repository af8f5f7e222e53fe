#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/binary_messenger.h"
#include "channel/plugin_registrar.h"

namespace fluzz::channel {

// The host's side of the plug-in C ABI: hands out a registrar bound to a messenger, loads
// plug-in libraries by file name and calls their registration entry points.
class PluginHost {
 public:
  using Log = std::function<void(const std::string&)>;

  // `messenger` is the platform side of the host's MessengerHub; it must outlive the host.
  explicit PluginHost(BinaryMessenger& messenger, Log log = {});
  ~PluginHost();  // runs the plug-ins' destroy callbacks, drops unanswered replies, unloads
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  FluzzPluginRegistrarRef registrar();

  // Loads `folder/fileName` and calls `entryPoint` with the registrar. A missing library or
  // entry point is logged and answered false; the program carries on without the plug-in.
  bool loadPlugin(const std::string& folder, const std::string& fileName, const std::string& entryPoint);

  // Calls a registration function directly (for plug-ins linked into the executable).
  void registerStatic(FluzzRegisterWithRegistrarFn fn);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// The folder of the running executable.
std::string executableFolder();

}  // namespace fluzz::channel
