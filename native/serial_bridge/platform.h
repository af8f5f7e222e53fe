#pragma once

// What differs between the Windows and the Linux build of the bridge.

#include <cstddef>
#include <filesystem>

namespace serial_bridge {

// A block the caller releases with the platform's function named in serial_bridge.h
// (GlobalFree, respectively free). Never asked for 0 bytes. Null when memory is exhausted.
void* allocateOutputBlock(std::size_t size);

// The folder the bridge library itself was loaded from; empty when it cannot be told.
std::filesystem::path bridgeDirectory();

}  // namespace serial_bridge
