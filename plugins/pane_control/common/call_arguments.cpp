/*
 * Turns the loosely typed values of a method call into checked C++ values. Each reader fetches its
 * value through lookUp, checks it, and on a mismatch records a message through fail and gives
 * nullopt. The readers share _error: once it is set, lookUp gives null, so later reads give
 * nullopt too. A caller can therefore read its arguments in a row and test failed() once before
 * using them.
 */
#include "call_arguments.h"

#include <cmath>
#include <limits>

namespace pane_control {

using fluzz::channel::EncodableList;
using fluzz::channel::EncodableMap;
using fluzz::channel::EncodableValue;
using fluzz::channel::MethodResult;

void CallArguments::fail(const char* key, const char* expected, const std::string& why) {
  if (_error) return;  // the first problem is the one reported
  _error = std::string("argument \"") + key + "\" (" + expected + ") " + why;
}

// Null means a problem is already recorded, here or by an earlier read, so the readers return
// without calling fail again.
const EncodableValue* CallArguments::lookUp(const char* key, const char* expected) {
  if (_error) return nullptr;
  if (!_arguments.is<EncodableMap>()) {
    fail(key, expected,
         "is missing: the arguments are " + fluzz::channel::describe(_arguments) + ", not a map");
    return nullptr;
  }
  const EncodableValue* value = _arguments.find(key);
  if (!value) fail(key, expected, "is missing");
  return value;
}

std::optional<int32_t> CallArguments::int32(const char* key) {
  const EncodableValue* value = lookUp(key, "int");
  if (!value) return std::nullopt;
  int64_t wide = 0;
  if (!value->toInt64(wide)) {
    fail(key, "int", "is " + fluzz::channel::describe(*value));
    return std::nullopt;
  }
  // Compared while still 64 bits wide: after the cast, 2147483648 could no longer be told from a
  // valid value.
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    fail(key, "int", "is out of the 32-bit range: " + std::to_string(wide));
    return std::nullopt;
  }
  return static_cast<int32_t>(wide);
}

std::optional<double> CallArguments::real(const char* key) {
  const EncodableValue* value = lookUp(key, "real");
  if (!value) return std::nullopt;
  int64_t wide = 0;
  if (value->toInt64(wide)) return static_cast<double>(wide);
  const double* d = value->getIf<double>();
  // NaN has to be stopped here, because the fabs comparison below is false for it and would let it
  // through.
  if (!d || !std::isfinite(*d)) {
    fail(key, "real", "is " + fluzz::channel::describe(*value));
    return std::nullopt;
  }
  // Positions are truncated to int later; anything beyond that range cannot be a position.
  if (std::fabs(*d) > static_cast<double>(std::numeric_limits<int32_t>::max())) {
    fail(key, "real", "is out of range: " + fluzz::channel::describe(*value));
    return std::nullopt;
  }
  return *d;
}

std::optional<bool> CallArguments::boolean(const char* key) {
  const EncodableValue* value = lookUp(key, "bool");
  if (!value) return std::nullopt;
  if (const bool* b = value->getIf<bool>()) return *b;
  fail(key, "bool", "is " + fluzz::channel::describe(*value));
  return std::nullopt;
}

std::optional<std::vector<int32_t>> CallArguments::int32List(const char* key) {
  const EncodableValue* value = lookUp(key, "int list");
  if (!value) return std::nullopt;
  if (const auto* typed = value->getIf<std::vector<int32_t>>()) return *typed;
  if (const auto* list = value->getIf<EncodableList>()) {
    std::vector<int32_t> out;
    out.reserve(list->size());
    // One bad element rejects the whole list, while an empty list passes and gives an empty
    // vector, not nullopt.
    for (const EncodableValue& element : *list) {
      int64_t wide = 0;
      if (!element.toInt64(wide) || wide < std::numeric_limits<int32_t>::min() ||
          wide > std::numeric_limits<int32_t>::max()) {
        fail(key, "int list", "holds " + fluzz::channel::describe(element));
        return std::nullopt;
      }
      out.push_back(static_cast<int32_t>(wide));
    }
    return out;
  }
  fail(key, "int list", "is " + fluzz::channel::describe(*value));
  return std::nullopt;
}

MethodResult CallArguments::errorReply() const {
  // The fallback text appears only if no read has failed.
  return MethodResult::error(kBadArgumentsCode, _error.value_or(std::string("bad arguments")));
}

}  // namespace pane_control
