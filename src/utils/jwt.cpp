/*
 * Builds and reads compact tokens. sign() joins the encoded header and payload, runs that text
 * through hmacSha256() and appends the encoded result. decodePayload() goes the other way through
 * decodePart(), and both directions use the base64url alphabet without padding.
 */
#include "utils/jwt.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <QList>
#include <stdexcept>

namespace fluzz::jwt {

namespace {
constexpr auto kBase64UrlOptions = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The header never changes, so its encoded form is made once.
const QByteArray& encodedHeader() {
  static const QByteArray header = base64Url(QByteArrayLiteral("{\"alg\":\"HS256\",\"typ\":\"JWT\"}"));
  return header;
}

nlohmann::json decodePart(const QByteArray& part, const char* what) {
  // Without the abort option Qt skips illegal characters and returns whatever is left, so a
  // damaged part could still decode.
  auto decoded = QByteArray::fromBase64Encoding(
      part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw std::runtime_error(std::string("token ") + what + " is not base64url");
  const QByteArray& bytes = decoded.decoded;
  // The last argument turns parser exceptions off; bad text comes back as a discarded value, which
  // the next line tests.
  auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (json.is_discarded()) throw std::runtime_error(std::string("token ") + what + " is not JSON");
  return json;
}
}  // namespace

QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(kBase64UrlOptions);
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
  // Room for the longest digest OpenSSL knows; outLength then reports the 32 bytes SHA-256 fills.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int outLength = 0;
  if (!HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), out,
            &outLength)) {
    throw std::runtime_error("HMAC-SHA-256 failed");
  }
  return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outLength));
}

std::string sign(const nlohmann::json& payload, const QByteArray& key) {
  QByteArray signingInput = encodedHeader();
  signingInput += '.';
  signingInput += base64Url(QByteArray::fromStdString(payload.dump()));
  // The signature covers "header.payload" only, so it is taken before the second dot is added.
  const QByteArray signature = base64Url(hmacSha256(key, signingInput));
  signingInput += '.';
  signingInput += signature;
  return signingInput.toStdString();
}

nlohmann::json decodePayload(const std::string& token) {
  const QByteArray text = QByteArray::fromStdString(token);
  // Empty pieces are kept: "a.b." has three parts, "a.b" has two and is refused.
  const auto parts = text.split('.');
  if (parts.size() != 3) throw std::runtime_error("token is not three parts");
  const nlohmann::json header = decodePart(parts[0], "header");
  if (!header.is_object()) throw std::runtime_error("token header is not an object");
  return decodePart(parts[1], "payload");
}

}  // namespace fluzz::jwt
