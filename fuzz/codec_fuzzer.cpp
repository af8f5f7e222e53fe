// Bytes from a plug-in through the standard method codec: a value, a method call or a reply
// envelope (the first byte picks which). Whatever decodes must encode again and decode to the
// same bytes; anything else must be refused with CodecError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "channel/standard_codec.h"

using namespace fluzz::channel;

namespace {

void expectStable(const std::vector<uint8_t>& encoded,
                  std::vector<uint8_t> (*recode)(const std::vector<uint8_t>&)) {
  // Encoding is canonical, so a second round trip must reproduce the first one byte for byte.
  if (recode(encoded) != encoded) std::abort();
}

std::vector<uint8_t> recodeMessage(const std::vector<uint8_t>& b) {
  return StandardCodec::encodeMessage(StandardCodec::decodeMessage(b));
}
std::vector<uint8_t> recodeCall(const std::vector<uint8_t>& b) {
  return StandardCodec::encodeMethodCall(StandardCodec::decodeMethodCall(b.data(), b.size()));
}
std::vector<uint8_t> recodeEnvelope(const std::vector<uint8_t>& b) {
  return StandardCodec::encodeResult(StandardCodec::decodeEnvelope(b.data(), b.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  try {
    switch (data[0] % 3) {
      case 0:
        expectStable(StandardCodec::encodeMessage(StandardCodec::decodeMessage(body, n)), recodeMessage);
        break;
      case 1:
        expectStable(StandardCodec::encodeMethodCall(StandardCodec::decodeMethodCall(body, n)), recodeCall);
        break;
      default:
        expectStable(StandardCodec::encodeResult(StandardCodec::decodeEnvelope(body, n)), recodeEnvelope);
        break;
    }
  } catch (const CodecError&) {
  }
  return 0;
}
