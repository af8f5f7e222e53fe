// Linux: the runtime is linked in (pkg-config mono-2), so its entry points are always there.

#include "mono_api.h"

namespace serial_bridge {

const MonoApi* monoApi(const std::filesystem::path&) {
  static const MonoApi api = [] {
    MonoApi table;
#define SERIAL_BRIDGE_MONO_LINK(name) table.name = &::name;
    SERIAL_BRIDGE_MONO_FUNCTIONS(SERIAL_BRIDGE_MONO_LINK)
#undef SERIAL_BRIDGE_MONO_LINK
    return table;
  }();
  return &api;
}

}  // namespace serial_bridge
