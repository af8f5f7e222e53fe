#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "channel/standard_codec.h"

namespace pane_control {

// Reads the typed values of a call's argument map. The first argument that is missing, of
// another type, or out of range makes `failed()` true and `errorReply()` names it, so a bad call
// gets an error reply instead of reaching the window. Calls must be answered with that reply
// before any state changes.
class CallArguments {
 public:
  explicit CallArguments(const fluzz::channel::EncodableValue& arguments) : _arguments(arguments) {}

  std::optional<int32_t> int32(const char* key);
  // An int is accepted where a real is expected; both widen exactly.
  std::optional<double> real(const char* key);
  std::optional<bool> boolean(const char* key);
  // A flat list of 32-bit integers (a typed int32 list, or a list whose every element is an
  // int32-range integer).
  std::optional<std::vector<int32_t>> int32List(const char* key);

  bool failed() const { return _error.has_value(); }
  fluzz::channel::MethodResult errorReply() const;

 private:
  const fluzz::channel::EncodableValue* lookUp(const char* key, const char* expected);
  void fail(const char* key, const char* expected, const std::string& why);

  const fluzz::channel::EncodableValue& _arguments;
  std::optional<std::string> _error;
};

// The error code of every reply to malformed arguments.
inline constexpr const char* kBadArgumentsCode = "BAD_ARGUMENTS";

}  // namespace pane_control
