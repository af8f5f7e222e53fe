/*
 * Translates between EncodableValue trees and the bytes of the standard method codec, and wraps
 * them as method calls and reply envelopes. Writer appends tagged values to one growing buffer;
 * Reader walks a borrowed buffer with a position and throws CodecError on the first thing that
 * does not fit. Padding is counted from the start of the buffer, so a whole message, envelope flag
 * included, has to go through a single Writer or Reader. The two classes mirror each other, and a
 * change to the layout in one needs the same change in the other.
 */
#include "channel/standard_codec.h"

#include <cstring>
#include <string>

namespace fluzz::channel {
namespace {

// These numbers are the wire format itself, so they must not be renumbered. Booleans have no
// payload: the tag is the value.
enum Tag : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,  // legacy hex-string integers; decoded as a string
  kFloat64 = 6,
  kString = 7,
  kUInt8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Deeper nesting than this in received bytes is treated as garbage rather than recursed into.
constexpr int kMaxDepth = 256;

class Writer {
 public:
  std::vector<uint8_t> bytes;

  void byte(uint8_t b) { bytes.push_back(b); }
  void raw(const void* p, size_t n) {
    auto c = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), c, c + n);
  }
  // Copies the bytes as they lie in memory, which gives the little-endian format on a
  // little-endian machine.
  template <typename T>
  void scalar(T v) {
    raw(&v, sizeof v);
  }
  // Pads with zeros up to the next multiple of a. A double written first has its tag at offset 0,
  // seven zeros, and its data at 8; after an envelope flag the tag is at 1 and six zeros follow.
  void align(size_t a) {
    while (bytes.size() % a) bytes.push_back(0);
  }
  // Sizes below 254 take one byte; 254 and 255 are markers for a 16-bit or 32-bit size behind
  // them. So 253 is written as 253, 254 as 254 254 0, and 65536 as 255 0 0 1 0.
  void size(size_t n) {
    if (n < 254) {
      byte(static_cast<uint8_t>(n));
    } else if (n <= 0xffff) {
      byte(254);
      scalar(static_cast<uint16_t>(n));
    } else {
      byte(255);
      scalar(static_cast<uint32_t>(n));
    }
  }
  template <typename T>
  void typedList(Tag tag, const std::vector<T>& list) {
    byte(tag);
    size(list.size());
    // Padding comes after the size and is written for an empty list too, as the Reader expects it
    // there in either case.
    if (sizeof(T) > 1) align(sizeof(T));
    raw(list.data(), list.size() * sizeof(T));
  }

  void value(const EncodableValue& v) {
    std::visit(
        [this](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            byte(kNull);
          } else if constexpr (std::is_same_v<T, bool>) {
            byte(x ? kTrue : kFalse);
          } else if constexpr (std::is_same_v<T, int32_t>) {
            byte(kInt32);
            scalar(x);
          } else if constexpr (std::is_same_v<T, int64_t>) {
            // Unlike doubles, single integers are not aligned.
            byte(kInt64);
            scalar(x);
          } else if constexpr (std::is_same_v<T, double>) {
            byte(kFloat64);
            align(8);
            scalar(x);
          } else if constexpr (std::is_same_v<T, std::string>) {
            byte(kString);
            size(x.size());
            raw(x.data(), x.size());
          } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
            typedList(kUInt8List, x);
          } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
            typedList(kInt32List, x);
          } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
            typedList(kInt64List, x);
          } else if constexpr (std::is_same_v<T, std::vector<double>>) {
            typedList(kFloat64List, x);
          } else if constexpr (std::is_same_v<T, std::vector<float>>) {
            typedList(kFloat32List, x);
          } else if constexpr (std::is_same_v<T, EncodableList>) {
            byte(kList);
            size(x.size());
            for (const auto& e : x) value(e);
          } else if constexpr (std::is_same_v<T, EncodableMap>) {
            byte(kMap);
            size(x.size());
            for (const auto& [k, e] : x) {
              value(k);
              value(e);
            }
          }
        },
        v.variant());
  }
};

// Keeps _pos at or below _size at all times: each read checks the remaining bytes before it
// advances. The data is not copied, so the buffer must outlive the Reader.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : _data(data), _size(size) {}

  bool atEnd() const { return _pos == _size; }
  size_t position() const { return _pos; }

  [[noreturn]] void fail(const std::string& what) const {
    throw CodecError("malformed message at byte " + std::to_string(_pos) + ": " + what);
  }

  void need(size_t n, const char* what) const {
    // Compared with the remainder because _pos + n could wrap around for a huge n.
    if (n > _size - _pos) fail(std::string("truncated ") + what);
  }

  uint8_t byte(const char* what) {
    need(1, what);
    return _data[_pos++];
  }
  template <typename T>
  T scalar(const char* what) {
    need(sizeof(T), what);
    T v;
    // Copied with memcpy because the position may not be aligned for T.
    std::memcpy(&v, _data + _pos, sizeof v);
    _pos += sizeof v;
    return v;
  }
  void align(size_t a, const char* what) {
    // The outer remainder turns a full step into none: with a = 8, position 10 gives 6, and
    // position 16 gives 8 % 8 = 0.
    size_t pad = (a - _pos % a) % a;
    need(pad, what);
    _pos += pad;
  }
  size_t size(const char* what) {
    uint8_t b = byte(what);
    if (b < 254) return b;
    if (b == 254) return scalar<uint16_t>(what);
    return scalar<uint32_t>(what);
  }
  std::string string(const char* what) {
    size_t n = size(what);
    need(n, what);
    std::string s(reinterpret_cast<const char*>(_data + _pos), n);
    _pos += n;
    return s;
  }
  template <typename T>
  std::vector<T> typedList(const char* what) {
    size_t n = size(what);
    if (sizeof(T) > 1) align(sizeof(T), what);
    // Dividing the remainder avoids overflow in n * sizeof(T), and the check comes before the
    // allocation, so a false count cannot request more memory than the message has bytes.
    if (n > (_size - _pos) / sizeof(T)) fail(std::string("truncated ") + what);
    std::vector<T> list(n);
    if (n) std::memcpy(list.data(), _data + _pos, n * sizeof(T));
    _pos += n * sizeof(T);
    return list;
  }

  // Reads one value and, for containers, recurses with depth + 1. The outermost value has depth 0,
  // so depth 256 is still accepted and 257 fails.
  EncodableValue value(int depth = 0) {
    if (depth > kMaxDepth) fail("nesting too deep");
    uint8_t tag = byte("value tag");
    switch (tag) {
      case kNull:
        return {};
      case kTrue:
        return true;
      case kFalse:
        return false;
      case kInt32:
        return scalar<int32_t>("int32");
      case kInt64:
        return scalar<int64_t>("int64");
      case kLargeInt:
        // Becomes an ordinary string value, so encoding it again writes the string tag.
        return string("large integer");
      case kFloat64:
        align(8, "float64");
        return scalar<double>("float64");
      case kString:
        return string("string");
      case kUInt8List:
        return typedList<uint8_t>("uint8 list");
      case kInt32List:
        return typedList<int32_t>("int32 list");
      case kInt64List:
        return typedList<int64_t>("int64 list");
      case kFloat64List:
        return typedList<double>("float64 list");
      case kFloat32List:
        return typedList<float>("float32 list");
      case kList: {
        size_t n = size("list size");
        // Every element takes at least one byte, so a larger count is a lie.
        if (n > _size - _pos) fail("truncated list");
        EncodableList list;
        list.reserve(n);
        for (size_t i = 0; i < n; ++i) list.push_back(value(depth + 1));
        return list;
      }
      case kMap: {
        size_t n = size("map size");
        // Each entry needs at least two bytes, one tag for the key and one for the value; with 10
        // bytes left, 6 entries are refused.
        if (n > (_size - _pos) / 2) fail("truncated map");
        EncodableMap map;
        map.reserve(n);
        for (size_t i = 0; i < n; ++i) {
          // Read in two statements to fix the order; as arguments of one call, key and value could
          // be read in either order.
          EncodableValue k = value(depth + 1);
          EncodableValue v = value(depth + 1);
          map.emplace_back(std::move(k), std::move(v));
        }
        return map;
      }
      default:
        // Steps back so that the reported offset is that of the tag.
        --_pos;
        fail("unknown type tag " + std::to_string(tag));
    }
  }

  void expectEnd() const {
    if (!atEnd()) fail(std::to_string(_size - _pos) + " unexpected trailing bytes");
  }

 private:
  const uint8_t* _data;
  size_t _size;
  size_t _pos = 0;
};

}  // namespace

namespace StandardCodec {

std::vector<uint8_t> encodeMessage(const EncodableValue& value) {
  Writer w;
  w.value(value);
  // A member is not moved implicitly on return, so std::move saves copying the buffer.
  return std::move(w.bytes);
}

EncodableValue decodeMessage(const uint8_t* data, size_t size) {
  // Empty input reads as null, although encodeMessage writes null as one tag byte.
  if (size == 0) return {};
  Reader r(data, size);
  EncodableValue v = r.value();
  r.expectEnd();
  return v;
}

std::vector<uint8_t> encodeMethodCall(const MethodCall& call) {
  Writer w;
  w.value(call.method);
  w.value(call.arguments);
  return std::move(w.bytes);
}

// A call is two values in a row, the name and the arguments. Missing arguments are taken as null,
// while empty input throws because there is no name to read.
MethodCall decodeMethodCall(const uint8_t* data, size_t size) {
  Reader r(data, size);
  EncodableValue name = r.value();
  auto method = name.getIf<std::string>();
  if (!method) throw CodecError("malformed method call: the method name is not a string");
  MethodCall call{*method, {}};
  if (!r.atEnd()) call.arguments = r.value();
  r.expectEnd();
  return call;
}

std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue& result) {
  Writer w;
  w.byte(0);
  w.value(result);
  return std::move(w.bytes);
}

std::vector<uint8_t> encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                         const EncodableValue& details) {
  Writer w;
  w.byte(1);
  w.value(code);
  // An absent message is written as null, so the details remain the third value.
  w.value(message ? EncodableValue(*message) : EncodableValue());
  w.value(details);
  return std::move(w.bytes);
}

std::vector<uint8_t> encodeResult(const MethodResult& result) {
  switch (result.kind) {
    case MethodResult::Kind::success:
      return encodeSuccessEnvelope(result.value);
    case MethodResult::Kind::error:
      return encodeErrorEnvelope(result.errorCode, result.errorMessage, result.value);
    case MethodResult::Kind::notImplemented:
      break;
  }
  // Not implemented is sent as no bytes at all, which decodeEnvelope turns back into the same
  // kind.
  return {};
}

// Flag 0 is followed by one value, flag 1 by code, message and details. The layout is read to its
// end before the types of code and message are checked, so truncated or trailing bytes are
// reported ahead of a wrong type.
MethodResult decodeEnvelope(const uint8_t* data, size_t size) {
  if (size == 0) return MethodResult::notImplemented();
  Reader r(data, size);
  uint8_t flag = r.byte("envelope flag");
  if (flag == 0) {
    auto result = MethodResult::success(r.value());
    r.expectEnd();
    return result;
  }
  if (flag != 1) throw CodecError("malformed envelope: flag " + std::to_string(flag) + " is neither 0 nor 1");
  EncodableValue code = r.value();
  EncodableValue message = r.value();
  EncodableValue details = r.value();
  // Newer senders append a stack trace string; accept and drop it.
  if (!r.atEnd()) r.value();
  r.expectEnd();
  auto codeText = code.getIf<std::string>();
  if (!codeText) throw CodecError("malformed error envelope: the code is not a string");
  std::optional<std::string> messageText;
  if (auto m = message.getIf<std::string>()) {
    messageText = *m;
  } else if (!message.isNull()) {
    throw CodecError("malformed error envelope: the message is neither a string nor null");
  }
  return MethodResult::error(*codeText, messageText, std::move(details));
}

}  // namespace StandardCodec
}  // namespace fluzz::channel
