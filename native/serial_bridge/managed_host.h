#pragma once

// The managed side of the bridge: one call into PackHelper.BinaryFormatterHelper.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace serial_bridge {

enum class PackOperation { Serialize, Deserialize };

// Calls the conversion library's operation with a managed copy of `input`. Gives nothing when
// the runtime or the library cannot be loaded, or when the operation throws or returns no
// byte array. `helperPath` is the full path of PackHelper.dll.
std::optional<std::vector<std::uint8_t>> callPackHelper(PackOperation operation,
                                                        std::span<const std::uint8_t> input,
                                                        const std::filesystem::path& helperPath);

}  // namespace serial_bridge
