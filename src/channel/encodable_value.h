#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace fluzz::channel {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
// Maps keep their insertion order; keys may be any value, as the wire format allows.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

// One value of the standard method codec: null, bool, 32/64-bit integers, doubles, UTF-8
// strings, typed lists, lists and maps (nested to any depth).
class EncodableValue {
 public:
  using Variant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                               std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                               std::vector<double>, EncodableList, EncodableMap, std::vector<float>>;

  EncodableValue() = default;
  EncodableValue(std::nullptr_t) {}
  EncodableValue(bool v) : _v(v) {}
  EncodableValue(int32_t v) : _v(v) {}
  EncodableValue(int64_t v) : _v(v) {}
  EncodableValue(double v) : _v(v) {}
  EncodableValue(const char* v) : _v(std::string(v)) {}
  EncodableValue(std::string v) : _v(std::move(v)) {}
  EncodableValue(std::vector<uint8_t> v) : _v(std::move(v)) {}
  EncodableValue(std::vector<int32_t> v) : _v(std::move(v)) {}
  EncodableValue(std::vector<int64_t> v) : _v(std::move(v)) {}
  EncodableValue(std::vector<double> v) : _v(std::move(v)) {}
  EncodableValue(std::vector<float> v) : _v(std::move(v)) {}
  EncodableValue(EncodableList v) : _v(std::move(v)) {}
  EncodableValue(EncodableMap v) : _v(std::move(v)) {}

  const Variant& variant() const { return _v; }
  Variant& variant() { return _v; }

  bool isNull() const { return std::holds_alternative<std::monostate>(_v); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(_v);
  }
  template <typename T>
  const T& get() const {
    return std::get<T>(_v);
  }
  template <typename T>
  const T* getIf() const {
    return std::get_if<T>(&_v);
  }

  // Either integer width as int64; nullopt-like false when the value is not an integer.
  bool toInt64(int64_t& out) const;

  // Looks a string key up in a map value; nullptr when this is not a map or lacks the key.
  const EncodableValue* find(const std::string& key) const;

  friend bool operator==(const EncodableValue& a, const EncodableValue& b) { return a._v == b._v; }

 private:
  Variant _v;
};

// A short human-readable rendering, for logs and test failure messages.
std::string describe(const EncodableValue& value);

}  // namespace fluzz::channel
