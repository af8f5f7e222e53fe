/*
 * Backs the bridge's results with malloc and finds the library's folder from the address of its
 * own export.
 */
#include <dlfcn.h>

#include <cstdlib>

#include "platform.h"
#include "serial_bridge.h"

namespace serial_bridge {

void* allocateOutputBlock(std::size_t size) {
  return std::malloc(size);
}

std::filesystem::path bridgeDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Serialize), &info) == 0 || info.dli_fname == nullptr) return {};
  // Resolves symbolic links, so the folder is the real file's.
  std::error_code error;
  std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::filesystem::path{} : library.parent_path();
}

}  // namespace serial_bridge
