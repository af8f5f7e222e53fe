// The version-only plug-in: one channel, one method, no window calls.
#include <memory>

#include "channel/method_channel.h"
#include "channel/plugin_registrar.h"
#include "channel/registrar_messenger.h"
#include "platform_version.h"

namespace version_probe {
namespace {

using fluzz::channel::MethodCall;
using fluzz::channel::MethodChannel;
using fluzz::channel::MethodResult;

class VersionProbePlugin {
 public:
  // The messenger is initialised before the channel because the channel's constructor takes it;
  // members are built in declaration order, so the two fields must keep theirs.
  explicit VersionProbePlugin(FluzzPluginRegistrarRef registrar)
      : _messenger(registrar), _channel(_messenger, "version_probe") {
    _channel.setMethodCallHandler([](const MethodCall& call, MethodChannel::Result result) {
      if (call.method == "getPlatformVersion") {
        result(MethodResult::success(pane_control::platformVersion()));
      } else {
        result(MethodResult::notImplemented());
      }
    });
  }

 private:
  fluzz::channel::RegistrarMessenger _messenger;  // removes the handler when destroyed
  MethodChannel _channel;
};

// The registrar hands back an untyped pointer, so this must be registered with nothing but a
// VersionProbePlugin made by new.
void destroyPlugin(void* plugin) {
  delete static_cast<VersionProbePlugin*>(plugin);
}

}  // namespace
}  // namespace version_probe

extern "C" FLUZZ_PLUGIN_EXPORT void VersionProbePluginCApiRegisterWithRegistrar(
    FluzzPluginRegistrarRef registrar) {
  // A null registrar makes registration a no-op, since its api table is dereferenced below.
  if (!registrar) return;
  auto plugin = std::make_unique<version_probe::VersionProbePlugin>(registrar);
  // release() gives up the unique_ptr's ownership, leaving the deletion to destroyPlugin when the
  // registrar calls it.
  registrar->api->addDestroyCallback(registrar, version_probe::destroyPlugin, plugin.release());
}
