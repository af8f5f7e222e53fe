// Windows: the runtime library is loaded at the first call, first from the bridge's own
// folder (a runtime shipped with the application), then through the normal DLL search
// (a Mono installation whose bin folder is on PATH). The class libraries and the runtime's
// configuration are taken from beside the runtime's bin folder (..\lib and ..\etc), as a
// standard installation lays them out; left to itself the runtime would look beside the host
// program instead.

#include <windows.h>

#include <string>

#include "mono_api.h"
#include "win32_module.h"

namespace serial_bridge {
namespace {

constexpr const wchar_t* kRuntimeDll = L"mono-2.0-sgen.dll";

HMODULE loadRuntime(const std::filesystem::path& bridgeDir) {
  if (!bridgeDir.empty()) {
    std::filesystem::path local = bridgeDir / kRuntimeDll;
    // The altered search path lets the runtime's own dependencies come from its folder.
    if (HMODULE module = LoadLibraryExW(local.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) return module;
  }
  return LoadLibraryW(kRuntimeDll);
}

}  // namespace

const MonoApi* monoApi(const std::filesystem::path& bridgeDir) {
  // The library stays loaded for the life of the process: a started runtime cannot be unloaded.
  static const MonoApi* const api = [&]() -> const MonoApi* {
    HMODULE runtime = loadRuntime(bridgeDir);
    if (runtime == nullptr) return nullptr;
    static MonoApi table;
    bool complete = true;
#define SERIAL_BRIDGE_MONO_RESOLVE(name)                                                                    \
  table.name =                                                                                              \
      reinterpret_cast<decltype(table.name)>(reinterpret_cast<void (*)()>(GetProcAddress(runtime, #name))); \
  complete = complete && table.name != nullptr;
    SERIAL_BRIDGE_MONO_FUNCTIONS(SERIAL_BRIDGE_MONO_RESOLVE)
#undef SERIAL_BRIDGE_MONO_RESOLVE
    if (!complete) return nullptr;
    // Only a runtime this process has not started yet may be told where its files are.
    if (table.mono_get_root_domain() == nullptr) {
      std::filesystem::path root = moduleDirectory(runtime).parent_path();
      if (!root.empty()) {
        std::string libDir = (root / "lib").string();
        std::string etcDir = (root / "etc").string();
        table.mono_set_dirs(libDir.c_str(), etcDir.c_str());
      }
    }
    return &table;
  }();
  return api;
}

}  // namespace serial_bridge
