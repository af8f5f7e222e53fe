/*
 * Reads values out of the channel variant and renders them as text. describe opens a stream and
 * describeInto picks a format by the held type, calling itself for nested lists and maps. For
 * example, a map from "a" to a list of 1 and true gives {"a": [1, true]}.
 */
#include "channel/encodable_value.h"

#include <sstream>

namespace fluzz::channel {

// Accepts both integer widths, so callers need not know which one is held. On false, out is
// unchanged.
bool EncodableValue::toInt64(int64_t& out) const {
  if (auto p = std::get_if<int32_t>(&_v)) {
    out = *p;
    return true;
  }
  if (auto p = std::get_if<int64_t>(&_v)) {
    out = *p;
    return true;
  }
  return false;
}

// Scans in order, so the first of two equal keys wins and non-string keys are passed over. The
// pointer refers into this map and lasts only while the map is unchanged.
const EncodableValue* EncodableValue::find(const std::string& key) const {
  auto map = std::get_if<EncodableMap>(&_v);
  if (!map) return nullptr;
  for (const auto& [k, v] : *map) {
    if (auto s = k.getIf<std::string>(); s && *s == key) return &v;
  }
  return nullptr;
}

namespace {
template <typename T>
void describeList(std::ostringstream& os, const std::vector<T>& list) {
  os << '[';
  // Unary plus promotes small integers, so a byte of 65 prints as 65, not as the letter A.
  for (size_t i = 0; i < list.size(); ++i) os << (i ? ", " : "") << +list[i];
  os << ']';
}

void describeInto(std::ostringstream& os, const EncodableValue& value) {
  std::visit(
      [&os](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          os << "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          // Handled before the arithmetic branch, which bool would also match and print as 1 or 0.
          os << (v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, std::string>) {
          os << '"' << v << '"';
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          os << '[';
          for (size_t i = 0; i < v.size(); ++i) {
            if (i) os << ", ";
            describeInto(os, v[i]);
          }
          os << ']';
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          os << '{';
          for (size_t i = 0; i < v.size(); ++i) {
            if (i) os << ", ";
            describeInto(os, v[i].first);
            os << ": ";
            describeInto(os, v[i].second);
          }
          os << '}';
        } else if constexpr (std::is_arithmetic_v<T>) {
          os << v;
        } else {
          describeList(os, v);
        }
      },
      value.variant());
}
}  // namespace

std::string describe(const EncodableValue& value) {
  std::ostringstream os;
  describeInto(os, value);
  return os.str();
}

}  // namespace fluzz::channel
