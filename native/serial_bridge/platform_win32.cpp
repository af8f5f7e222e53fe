#include <windows.h>

#include <string>

#include "platform.h"
#include "serial_bridge.h"

namespace serial_bridge {

// GMEM_FIXED: the handle is the block's address, which is what the caller receives.
void* allocateOutputBlock(std::size_t size) {
  return GlobalAlloc(GMEM_FIXED, size);
}

std::filesystem::path bridgeDirectory() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&Serialize), &self)) {
    return {};
  }
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(self, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace serial_bridge
