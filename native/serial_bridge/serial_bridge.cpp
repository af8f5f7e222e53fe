#include "serial_bridge.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "managed_host.h"
#include "platform.h"

namespace serial_bridge {
namespace {

// Names the native side in the length lines of Deserialize.
constexpr const char* kNativeTag = "(C++)";

void writeLengthLine(const char* prefix, std::int64_t length) {
  std::printf("%s%s: %" PRId64 "\n", prefix, kNativeTag, length);
  std::fflush(stdout);
}

// The failure's own text stays inside: callers get the one fixed line.
std::int32_t fail(std::uint8_t** outArray) {
  if (outArray != nullptr) *outArray = nullptr;
  std::fputs("An exception occurred: \n", stderr);
  std::fflush(stderr);
  return -1;
}

// Copies, converts and hands over the result; nothing when any part fails. On success
// *outArray holds a block the caller owns.
std::optional<std::int32_t> convert(PackOperation operation, const std::uint8_t* byteArray,
                                    std::int32_t length, std::uint8_t** outArray) {
  if (outArray == nullptr || length < 0 || (byteArray == nullptr && length > 0)) return std::nullopt;
  std::span<const std::uint8_t> input(byteArray, static_cast<std::size_t>(length));
  std::optional<std::vector<std::uint8_t>> output =
      callPackHelper(operation, input, bridgeDirectory() / "PackHelper.dll");
  if (!output || output->size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;

  // A zero-length result still gets a real block, so the caller can release it alike.
  void* block = allocateOutputBlock(output->empty() ? 1 : output->size());
  if (block == nullptr) return std::nullopt;
  if (!output->empty()) std::memcpy(block, output->data(), output->size());
  *outArray = static_cast<std::uint8_t*>(block);
  return static_cast<std::int32_t>(output->size());
}

std::int32_t guardedConvert(PackOperation operation, const std::uint8_t* byteArray, std::int32_t length,
                            std::uint8_t** outArray) {
  try {
    std::optional<std::int32_t> size = convert(operation, byteArray, length, outArray);
    return size ? *size : fail(outArray);
  } catch (...) {
    // Nothing may unwind into a native caller of another language.
    return fail(outArray);
  }
}

}  // namespace
}  // namespace serial_bridge

extern "C" {

SERIAL_BRIDGE_API int32_t SERIAL_BRIDGE_CALL Serialize(const uint8_t* byteArray, int32_t length,
                                                       uint8_t** outArray) {
  return serial_bridge::guardedConvert(serial_bridge::PackOperation::Serialize, byteArray, length, outArray);
}

SERIAL_BRIDGE_API int32_t SERIAL_BRIDGE_CALL Deserialize(const uint8_t* byteArray, int32_t length,
                                                         uint8_t** outArray) {
  serial_bridge::writeLengthLine("Length of input bytes ", length);
  std::int32_t size =
      serial_bridge::guardedConvert(serial_bridge::PackOperation::Deserialize, byteArray, length, outArray);
  if (size >= 0) serial_bridge::writeLengthLine("Length of output bytes ", size);
  return size;
}

}  // extern "C"
