#include <windows.h>

#include "platform.h"
#include "serial_bridge.h"
#include "win32_module.h"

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
  return moduleDirectory(self);
}

}  // namespace serial_bridge
