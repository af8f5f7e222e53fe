#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "channel/encodable_value.h"

namespace fluzz::channel {

// Raised for bytes that are not a well-formed message: truncated input, an unknown type tag,
// trailing bytes, or nesting deeper than the decoder accepts. The text names what was wrong
// and at which byte offset.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

// The reply to a method call: success with a value, an error with code/message/details, or
// "not implemented" (an empty reply on the wire).
struct MethodResult {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  EncodableValue value;  // success: the result; error: the details
  std::string errorCode;
  std::optional<std::string> errorMessage;

  static MethodResult success(EncodableValue v) { return {Kind::success, std::move(v), {}, {}}; }
  static MethodResult error(std::string code, std::optional<std::string> message = std::nullopt,
                            EncodableValue details = {}) {
    return {Kind::error, std::move(details), std::move(code), std::move(message)};
  }
  static MethodResult notImplemented() { return {}; }
  bool isSuccess() const { return kind == Kind::success; }
};

// The standard method codec's binary format (little-endian, with the 8-byte alignment of
// doubles and typed lists measured from the start of the message).
namespace StandardCodec {
std::vector<uint8_t> encodeMessage(const EncodableValue& value);
EncodableValue decodeMessage(const uint8_t* data, size_t size);
inline EncodableValue decodeMessage(const std::vector<uint8_t>& bytes) {
  return decodeMessage(bytes.data(), bytes.size());
}

std::vector<uint8_t> encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(const uint8_t* data, size_t size);

std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue& result);
std::vector<uint8_t> encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                         const EncodableValue& details);
std::vector<uint8_t> encodeResult(const MethodResult& result);
// An empty reply decodes as notImplemented.
MethodResult decodeEnvelope(const uint8_t* data, size_t size);
}  // namespace StandardCodec

}  // namespace fluzz::channel
