/*
 * Pins the binary message format from both directions: values must survive encoding and decoding,
 * and chosen messages must match exact byte sequences. The same static codec functions are then
 * driven through method calls and reply envelopes, which build on the plain value encoding. The
 * last tests feed damaged input and expect a CodecError instead of a value, a crash or another
 * exception type. Most tests walk a table of named cases, with the name added to the failure
 * trace.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "channel/standard_codec.h"

using namespace fluzz::channel;
using Bytes = std::vector<uint8_t>;

namespace {

struct RoundTrip {
  const char* name;
  EncodableValue value;
};

// Mixes string, integer and null keys and puts a list inside a map inside a map, so one value
// covers recursion and keys that are not strings.
EncodableValue nestedMap() {
  EncodableMap inner{
      {EncodableValue("x"), EncodableValue(int32_t(-1))},
      {EncodableValue(int32_t(7)), EncodableValue(EncodableList{EncodableValue(), EncodableValue(true)})}};
  return EncodableMap{
      {EncodableValue("inner"), EncodableValue(inner)},
      {EncodableValue("list"), EncodableValue(EncodableList{EncodableValue(1.5), EncodableValue("é")})},
      {EncodableValue(), EncodableValue(false)}};
}

}  // namespace

TEST(StandardCodec, RoundTripsEveryType) {
  // The string lengths select the size encodings: 300 is too long for a single size byte, and
  // 70000 exceeds 65535, so it needs four bytes. The integer limits and the smallest denormal
  // double catch lost sign or precision.
  const std::vector<RoundTrip> cases = {
      {"null", EncodableValue()},
      {"true", EncodableValue(true)},
      {"false", EncodableValue(false)},
      {"int32 min", EncodableValue(std::numeric_limits<int32_t>::min())},
      {"int32 negative", EncodableValue(int32_t(-42))},
      {"int64 large", EncodableValue(int64_t(1) << 53)},
      {"int64 min", EncodableValue(std::numeric_limits<int64_t>::min())},
      {"double", EncodableValue(-3.25)},
      {"double denormal", EncodableValue(std::numeric_limits<double>::denorm_min())},
      {"empty string", EncodableValue("")},
      {"non-ASCII string", EncodableValue("網路連線異常 🐾")},
      {"long string (two-byte size)", EncodableValue(std::string(300, 'a'))},
      {"huge string (four-byte size)", EncodableValue(std::string(70000, 'b'))},
      {"uint8 list", EncodableValue(Bytes{0, 1, 255})},
      {"int32 list", EncodableValue(std::vector<int32_t>{-1, 0, 1 << 30})},
      {"int64 list", EncodableValue(std::vector<int64_t>{int64_t(1) << 40, -5})},
      {"float64 list", EncodableValue(std::vector<double>{0.5, -1e300})},
      {"float32 list", EncodableValue(std::vector<float>{1.25f})},
      {"empty list", EncodableValue(EncodableList{})},
      {"empty map", EncodableValue(EncodableMap{})},
      {"nested map", nestedMap()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = StandardCodec::encodeMessage(c.value);
    EXPECT_EQ(StandardCodec::decodeMessage(bytes), c.value) << describe(c.value);
    // Values nested after an odd-length prefix exercise the alignment padding.
    EncodableValue wrapped = EncodableList{EncodableValue("abc"), c.value};
    // The prefix takes 7 bytes: list tag, count, string tag, length and "abc". A wrapped double
    // therefore has its tag at offset 7 and its body at 8 with no padding, while alone it needs 7
    // padding bytes. An int32 list goes from 2 padding bytes to 3.
    EXPECT_EQ(StandardCodec::decodeMessage(StandardCodec::encodeMessage(wrapped)), wrapped);
  }
}

TEST(StandardCodec, ByteLayoutOfKnownMessages) {
  struct Layout {
    const char* name;
    EncodableValue value;
    Bytes bytes;
  };
  // Numbers are little-endian, so int64 -2 starts with 0xfe. Booleans have no payload: true is the
  // single tag 1. In the int32 list, tag and count fill offsets 0 and 1, and two zero bytes move
  // the first element to offset 4.
  const std::vector<Layout> cases = {
      {"int32", EncodableValue(int32_t(1)), {3, 1, 0, 0, 0}},
      {"int64 -2", EncodableValue(int64_t(-2)), {4, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
      // A double is aligned to 8 bytes from the start of the message: tag + 7 padding bytes.
      {"double 1.0", EncodableValue(1.0), {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
      {"string hi", EncodableValue("hi"), {7, 2, 'h', 'i'}},
      {"map {a: true}",
       EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue(true)}}),
       {13, 1, 7, 1, 'a', 1}},
      {"int32 list", EncodableValue(std::vector<int32_t>{5}), {9, 1, 0, 0, 5, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StandardCodec::encodeMessage(c.value), c.bytes);
  }
  Bytes longString = StandardCodec::encodeMessage(EncodableValue(std::string(300, 'x')));
  ASSERT_GE(longString.size(), 4u);
  // 300 is 0x012C. The marker 254 announces a two-byte size, which follows low byte first as 2C
  // 01.
  EXPECT_EQ((Bytes{longString[0], longString[1], longString[2], longString[3]}), (Bytes{7, 254, 0x2c, 0x01}));
}

TEST(StandardCodec, MethodCallsAndEnvelopes) {
  MethodCall call{"moveToScreen", EncodableMap{{EncodableValue("index"), EncodableValue(int32_t(5))}}};
  Bytes bytes = StandardCodec::encodeMethodCall(call);
  // A call is two encoded values back to back, with no outer wrapper: the 12-letter method name as
  // a string, then the arguments, here a map with one entry.
  EXPECT_EQ(bytes, (Bytes{7,  12, 'm', 'o', 'v', 'e', 'T', 'o', 'S', 'c', 'r', 'e', 'e', 'n',
                          13, 1,  7,   5,   'i', 'n', 'd', 'e', 'x', 3,   5,   0,   0,   0}));
  MethodCall back = StandardCodec::decodeMethodCall(bytes.data(), bytes.size());
  EXPECT_EQ(back.method, "moveToScreen");
  EXPECT_EQ(back.arguments, call.arguments);

  Bytes ok = StandardCodec::encodeSuccessEnvelope(EncodableValue(true));
  // A success envelope is the byte 0 followed by the encoded value, here the tag for true.
  EXPECT_EQ(ok, (Bytes{0, 1}));
  MethodResult success = StandardCodec::decodeEnvelope(ok.data(), ok.size());
  EXPECT_TRUE(success.isSuccess());
  EXPECT_EQ(success.value, EncodableValue(true));

  Bytes err =
      StandardCodec::encodeErrorEnvelope("NO_WINDOW", std::string("no window"), EncodableValue(int32_t(3)));
  MethodResult error = StandardCodec::decodeEnvelope(err.data(), err.size());
  EXPECT_EQ(error.kind, MethodResult::Kind::error);
  EXPECT_EQ(error.errorCode, "NO_WINDOW");
  EXPECT_EQ(error.errorMessage, "no window");
  EXPECT_EQ(error.value, EncodableValue(int32_t(3)));

  Bytes errNoMessage = StandardCodec::encodeErrorEnvelope("E", std::nullopt, {});
  // A missing message must come back as an absent optional, distinct from an empty text.
  EXPECT_FALSE(
      StandardCodec::decodeEnvelope(errNoMessage.data(), errNoMessage.size()).errorMessage.has_value());
  // A reply of zero bytes means that nobody handled the call, so it decodes without throwing and
  // the null pointer is acceptable with size 0.
  EXPECT_EQ(StandardCodec::decodeEnvelope(nullptr, 0).kind, MethodResult::Kind::notImplemented);
}

TEST(StandardCodec, MalformedInputGivesClearErrors) {
  struct Bad {
    const char* name;
    Bytes bytes;
    const char* expected;  // part of the error text
  };
  // The "lies" cases announce far more data than follows. The string claims 0x7fffffff bytes and
  // has none, and the int64 list claims 0x0fffffff elements while its two zeros only pad to offset
  // 8. The error text must name the type being read. In "trailing bytes" the first 0 is already a
  // complete null, so the second is the error.
  const std::vector<Bad> cases = {
      {"unknown tag", {99}, "unknown type tag 99"},
      {"truncated int32", {3, 1, 0}, "truncated int32"},
      {"truncated string", {7, 5, 'a'}, "truncated string"},
      {"string size lies", {7, 255, 0xff, 0xff, 0xff, 0x7f}, "truncated string"},
      {"list count lies", {12, 255, 0xff, 0xff, 0xff, 0xff, 0}, "truncated list"},
      {"map count lies", {13, 200, 0}, "truncated map"},
      {"typed list lies", {10, 255, 0xff, 0xff, 0xff, 0x0f, 0, 0}, "truncated int64 list"},
      {"trailing bytes", {0, 0}, "trailing"},
      {"missing size byte", {7}, "truncated string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      StandardCodec::decodeMessage(c.bytes);
      // Reached only if decoding returned normally. An exception of another type passes the
      // handler below and fails the test as well.
      ADD_FAILURE() << "decoded garbage";
    } catch (const CodecError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // Deep nesting is refused instead of exhausting the stack.
  Bytes deep(100000, 12);
  // Makes pairs of 12 and 1, each a list whose one element is the next list: 50000 levels from
  // 100000 bytes.
  for (size_t i = 1; i < deep.size(); i += 2) deep[i] = 1;
  EXPECT_THROW(StandardCodec::decodeMessage(deep), CodecError);

  // This is a well-formed message, but a call must begin with a string as its method name.
  Bytes notACall = StandardCodec::encodeMessage(EncodableValue(int32_t(1)));
  EXPECT_THROW(StandardCodec::decodeMethodCall(notACall.data(), notACall.size()), CodecError);
  Bytes badFlag{2, 0};
  EXPECT_THROW(StandardCodec::decodeEnvelope(badFlag.data(), badFlag.size()), CodecError);
}

TEST(StandardCodec, EveryTruncationOfAValidMessageFailsCleanly) {
  Bytes full = StandardCodec::encodeMethodCall({"m", nestedMap()});
  // The name "m" encodes to 3 bytes (tag, length, letter), so a cut at n = 3 leaves a complete
  // call. Every other length, including 0, must throw: entry counts precede their contents, so a
  // shortened map cannot pass for a smaller one.
  const size_t nameOnly = StandardCodec::encodeMessage(EncodableValue("m")).size();
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    if (n == nameOnly) continue;  // a call without arguments is well formed
    EXPECT_THROW(StandardCodec::decodeMethodCall(full.data(), n), CodecError);
  }
}
