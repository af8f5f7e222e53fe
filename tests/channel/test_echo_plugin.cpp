// A plug-in for the host tests: "echo" answers with its arguments, "fail" with an error,
// "notify" makes the plug-in call the application's "onPing" and reply with what it answered.
#include <memory>

#include "channel/method_channel.h"
#include "channel/plugin_registrar.h"
#include "channel/registrar_messenger.h"

using namespace fluzz::channel;

namespace {
struct EchoPlugin {
  explicit EchoPlugin(FluzzPluginRegistrarRef registrar)
      : messenger(registrar), channel(messenger, "test_echo") {
    channel.setMethodCallHandler([this](const MethodCall& call, MethodChannel::Result result) {
      if (call.method == "echo") {
        result(MethodResult::success(call.arguments));
      } else if (call.method == "fail") {
        result(MethodResult::error("E_TEST", std::string("failed on purpose"), call.arguments));
      } else if (call.method == "notify") {
        channel.invokeMethod("onPing", call.arguments).then([result](MethodResult answer) {
          result(MethodResult::success(answer.isSuccess() ? answer.value : EncodableValue("no answer")));
        });
      } else {
        result(MethodResult::notImplemented());
      }
    });
  }
  RegistrarMessenger messenger;
  MethodChannel channel;
};
}  // namespace

extern "C" FLUZZ_PLUGIN_EXPORT void TestEchoPluginCApiRegisterWithRegistrar(
    FluzzPluginRegistrarRef registrar) {
  auto* plugin = new EchoPlugin(registrar);
  registrar->api->addDestroyCallback(
      registrar, [](void* p) { delete static_cast<EchoPlugin*>(p); }, plugin);
}
